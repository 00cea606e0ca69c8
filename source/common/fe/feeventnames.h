// The front end's event and screen names: the names inside the named front-end events (kind 3) that
// screens compare with, the screens' names that navigation and the game ask for, and the front-end
// core's smaller sets (text sections, friends and leaderboard columns, storage notices, the flows).
#pragma once

#include "source/common/fe/fenames.h"

// The event set, 207 names in groups. A text may appear twice as two constants (the pause menu's pages
// are named again after the case files'); the copies are equal.
// Dialog buttons and navigation.
#define GM_FE_EVENTS_DIALOG_BUTTONS_AND_NAVIGATION(X) \
    X(HASH_OK, "OK")                                  \
    X(HASH_CANCEL, "Cancel")                          \
    X(HASH_YES, "Yes")                                \
    X(HASH_NO, "No")                                  \
    X(HASH_TRY_QUIT, "TryQuit")                       \
    X(HASH_FOCUS_CHANGE, "FocusChange")               \
    X(HASH_NEXT, "Next")                              \
    X(HASH_PREV, "Prev")                              \
    X(HASH_SCROLL_UP, "ScrollUp")                     \
    X(HASH_SCROLL_DOWN, "ScrollDown")                 \
    X(HASH_TEXT, "text")                              \
    X(HASH_NOT_IMPLEMENTED, "NotImplemented")         \
    X(HASH_TABLE, "table")                            \
    X(HASH_IMAGE, "image")                            \
    X(HASH_UP, "up")                                  \
    X(HASH_DOWN, "down")                              \
    X(HASH_LEFT, "left")                              \
    X(HASH_RIGHT, "right")                            \
    X(HASH_NAV_NEXT, "NavNext")                       \
    X(HASH_NAV_PREV, "NavPrev")                       \
    X(HASH_NAV_BACK, "NavBack")

// Save and load progress.
#define GM_FE_EVENTS_SAVE_AND_LOAD_PROGRESS(X) \
    X(HASH_SL_DATA_UPDATED, "SL_data_updated") \
    X(HASH_SAVE_DONE, "Save_Done")             \
    X(HASH_BOOTUP_DONE, "Bootup_Done")         \
    X(HASH_CHAR_LOAD_DONE, "Char_Load_Done")   \
    X(HASH_FULL_LOAD_DONE, "Full_Load_Done")   \
    X(HASH_SL_DLG_DOWN, "SL_Dlg_down")

// New game and commit requests.
#define GM_FE_EVENTS_NEW_GAME_AND_COMMIT_REQUESTS(X)   \
    X(HASH_START_NEW_GAME, "StartNewGame")             \
    X(HASH_START_NEW_GAME_PLUS, "StartNewGamePlus")    \
    X(HASH_QUICK_NEW_GAME_PLUS, "QuickNewGamePlus")    \
    X(HASH_COMMIT_NEW_GAME_PLUS, "CommitNewGamePlus")  \
    X(HASH_COMMIT_CLIENT_RELOAD, "CommitClientReload") \
    X(HASH_COMMIT_RESUME_GAME, "CommitResumeGame")     \
    X(HASH_COMMIT_SAVE_GAME, "CommitSaveGame")         \
    X(HASH_COMMIT_CLOSE_SCREEN, "CommitCloseScreen")   \
    X(HASH_COMMIT_MAP_SCREEN, "CommitMapScreen")       \
    X(HASH_DLC_MOUNT_COMPLETE, "DLC_Mount_Complete")

// Title menu choices and options pages.
#define GM_FE_EVENTS_TITLE_MENU_CHOICES_AND_OPTIONS_PAGES(X) \
    X(HASH_DEBUG_ENTER, "DebugEnter")                        \
    X(HASH_OFFLINE_GAME, "OfflineGame")                      \
    X(HASH_ONLINE_GAME, "OnlineGame")                        \
    X(HASH_ON_START_SCREEN, "OnStartScreen")                 \
    X(HASH_PC_QUIT, "PCQuit")                                \
    X(HASH_OPTIONS, "Options")                               \
    X(HASH_OPTIONS_GAMEPLAY, "OptionsGameplay")              \
    X(HASH_OPTIONS_CONTROLS, "OptionsControls")              \
    X(HASH_OPTIONS_VISUAL, "OptionsVisual")                  \
    X(HASH_OPTIONS_AUDIO, "OptionsAudio")                    \
    X(HASH_OPTIONS_PC, "OptionsPC")

// Pause and HUD tallies.
#define GM_FE_EVENTS_PAUSE_AND_HUD_TALLIES(X)      \
    X(HASH_PAUSE, "Pause")                         \
    X(HASH_START_TALLY, "start_tally")             \
    X(HASH_GAIN_MONEY_END, "gain_money_end")       \
    X(HASH_TALLY_END, "tally_end")                 \
    X(HASH_HEALTH_BAR_EXPAND, "health_bar_expand") \
    X(HASH_W_TEXT, "w_text")                       \
    X(HASH_ON_PAUSE_OPTION, "OnPauseOption")

// Case files and pause-menu pages.
#define GM_FE_EVENTS_CASE_FILES_AND_PAUSE_MENU_PAGES(X) \
    X(HASH_FAILED, "failed")                            \
    X(HASH_TIME, "time")                                \
    X(HASH_DATE, "date")                                \
    X(HASH_CASE, "case")                                \
    X(HASH_CASE_FILES, "CaseFiles")                     \
    X(HASH_QUELLIX_CASE_FILES, "QuellixCaseFiles")      \
    X(HASH_COMBO_CARDS, "ComboCards")                   \
    X(HASH_CASE_FILES_HUD, "CaseFilesHud")              \
    X(HASH_CASE_FILES_HUD_POKER, "CaseFilesHudPoker")   \
    X(HASH_CASE_FILES_PAUSE, "CaseFilesPause")          \
    X(HASH_QUELLIX_CASE_FILES_COPY, "QuellixCaseFiles") \
    X(HASH_COMBO_CARDS_COPY, "ComboCards")              \
    X(HASH_STATUS, "Status")                            \
    X(HASH_NOTEBOOK, "Notebook")                        \
    X(HASH_SUCCESS_ANIM_END, "SuccessAnimEnd")          \
    X(HASH_FAILED_ANIM_END, "FailedAnimEnd")            \
    X(HASH_CHAPTER_SUMMARY_END, "ChapterSummaryEnd")    \
    X(HASH_ANIM_END, "AnimEnd")                         \
    X(HASH_SFX_TRIGGER, "SfxTrigger")                   \
    X(HASH_RESUME, "Resume")                            \
    X(HASH_NOTEBOOK_COPY, "Notebook")                   \
    X(HASH_STATUS_COPY, "Status")                       \
    X(HASH_LEAVE_OPTIONS, "LeaveOptions")               \
    X(HASH_LEAVE_COMBO_CARD, "LeaveComboCard")          \
    X(HASH_LEAVE_BIKE_PARTS, "LeaveBikeParts")

// Map.
#define GM_FE_EVENTS_MAP(X)                      \
    X(HASH_VIEW_MAP, "ViewMap")                  \
    X(HASH_MAP_LOADING, "MapLoading")            \
    X(HASH_MAP_HUD, "MapHud")                    \
    X(HASH_MAP_PAUSE, "MapPause")                \
    X(HASH_MAP_WATCH, "MapWatch")                \
    X(HASH_MAP_RESET, "map_reset")               \
    X(HASH_SNAP_TO_WAYPOINT, "snap_to_waypoint") \
    X(HASH_SWAP_MAP, "swap_map")                 \
    X(HASH_PAWN_SHOP_SCOOP, "PawnShopScoop")

// Messages, clock and mission HUD.
#define GM_FE_EVENTS_MESSAGES_CLOCK_AND_MISSION_HUD(X) \
    X(HASH_MSG_END, "MsgEnd")                          \
    X(HASH_DIALOG_END, "DialogEnd")                    \
    X(HASH_DAY_NIGHT_TRANSITION, "DayNightTransition") \
    X(HASH_DONE_DAY_NIGHT, "done_day_night")           \
    X(HASH_PROLOGUE_CASE0_2, "PrologueCase0-2")        \
    X(HASH_PHONE_HUD, "PhoneHud")                      \
    X(HASH_ACTIVATE_MISSION, "ActivateMission")        \
    X(HASH_VIEW_MISSION_DETAIL, "ViewMissionDetail")   \
    X(HASH_UPDATE_TICKER, "UpdateTicker")              \
    X(HASH_INDEX0, "Index0")                           \
    X(HASH_INDEX1, "Index1")                           \
    X(HASH_INDEX2, "Index2")                           \
    X(HASH_INDEX3, "Index3")                           \
    X(HASH_INDEX4, "Index4")                           \
    X(HASH_SCOOP_DONE, "scoop_done")

// Tutorials.
#define GM_FE_EVENTS_TUTORIALS(X)                            \
    X(HASH_TUT_BIKE_MOD, "tut_bike_mod")                     \
    X(HASH_TUT_CASES, "tut_cases")                           \
    X(HASH_TUT_CLOSEGATE, "tut_closegate")                   \
    X(HASH_TUT_COMBO_CARD, "tut_combo_card")                 \
    X(HASH_TUT_COMBO_ROOM_KEY, "tut_combo_room_key")         \
    X(HASH_TUT_SCRATCH_CARD, "tut_scratch_card")             \
    X(HASH_TUT_ESCORTINGSURVIVORS, "tut_escortingsurvivors") \
    X(HASH_TUT_JUICE, "tut_juice")                           \
    X(HASH_TUT_LVLING, "tut_lvling")                         \
    X(HASH_TUT_MAGAZINES, "tut_magazines")                   \
    X(HASH_TUT_SAVING, "tut_saving")                         \
    X(HASH_TUT_SCOOP, "tut_scoop")                           \
    X(HASH_TUT_TIME, "tut_time")                             \
    X(HASH_TUT_QUELLIX, "tut_quellix")                       \
    X(HASH_TUT_QUELLIX2, "tut_quellix2")                     \
    X(HASH_COMBO_CARD_TUTORIAL, "Combo_Card_tutorial")       \
    X(HASH_EXIT_COMBO_CARD_TUT, "Exit_Combo_Card_Tut")       \
    X(HASH_TUT_RUINEDBIKE, "tut_ruinedbike")                 \
    X(HASH_TUT_BIKEPARTS, "tut_bikeparts")                   \
    X(HASH_TUT_GUIDEARROW, "tut_guidearrow")                 \
    X(HASH_TUT_COOP, "tut_coop")                             \
    X(HASH_TUTORIALS, "Tutorials")

// Watch, medicine, combo items, ending.
#define GM_FE_EVENTS_WATCH_MEDICINE_COMBO_ITEMS_ENDING(X) \
    X(HASH_WATCH_HUD, "WatchHud")                         \
    X(HASH_ENABLE_SCROLL, "enable_scroll")                \
    X(HASH_HIDE_QUELLIX, "HideQuellix")                   \
    X(HASH_SHOW_QUELLIX, "ShowQuellix")                   \
    X(HASH_FIRST_QUELLIX, "FirstQuellix")                 \
    X(HASH_ADDITIONAL_QUELLIX, "AdditionalQuellix")       \
    X(HASH_QUELLIX_DONE, "QuellixDone")                   \
    X(HASH_QUELLIX1, "Quellix1")                          \
    X(HASH_QUEEN_BEE_JAR, "QueenBeeJar")                  \
    X(HASH_NECTAR_JUICE, "NectarJuice")                   \
    X(HASH_THANKS_FOR_PLAYING, "ThanksForPlaying")

// Game show. Its "Start_Tally" is another text than the HUD tallies' "start_tally".
#define GM_FE_EVENTS_GAME_SHOW(X)                    \
    X(HASH_END_COUNTDOWN, "EndCountdown")            \
    X(HASH_RESULT_MESSAGE_END, "ResultMessageEnd")   \
    X(HASH_END_SPLASH, "EndSplash")                  \
    X(HASH_GS_START_TALLY, "Start_Tally")            \
    X(HASH_PYLON_PICK_UP, "PylonPickUp")             \
    X(HASH_SHOW_HUD, "ShowHUD")                      \
    X(HASH_HIDE_HUD, "HideHUD")                      \
    X(HASH_FADE_IN, "FadeIn")                        \
    X(HASH_SHOW_NOW, "ShowNow")                      \
    X(HASH_COUNTDOWN_TICK, "CountdownTick")          \
    X(HASH_UPDATE_WIDGET_RANKS, "UpdateWidgetRanks") \
    X(HASH_PIKE_SUCCESS, "PikeSuccess")              \
    X(HASH_UPDATE_PIKE_BUTTONS, "UpdatePikeButtons") \
    X(HASH_JAMMED_SUCCESS, "JammedSuccess")          \
    X(HASH_UPDATE_JAMMED_BUTTONS, "UpdateJammedButtons")

// Poker and pause.
#define GM_FE_EVENTS_POKER_AND_PAUSE(X)          \
    X(HASH_POKER_TABLE_HUD, "PokerTableHud")     \
    X(HASH_POKER_BOSS_BATTLE, "PokerBossBattle") \
    X(HASH_POKER_SURVIVOR, "PokerSurvivor")      \
    X(HASH_POKER_STRIP, "PokerStrip")            \
    X(HASH_POKER_CANCEL, "PokerCancel")          \
    X(HASH_SHOW_PAUSE_MENU, "ShowPauseMenu")     \
    X(HASH_EXIT_PAUSE_MENU, "ExitPauseMenu")     \
    X(HASH_HACK_HASH_ID, "HackHashID")

// Mission names.
#define GM_FE_EVENTS_MISSION_NAMES(X) \
    X(HASH_CASE7_1, "Case7-1")        \
    X(HASH_THE_FACTS, "TheFacts")     \
    X(HASH_CASE6_1, "Case6-1")

// Pause-menu choices.
#define GM_FE_EVENTS_PAUSE_MENU_CHOICES(X)  \
    X(HASH_RESTART, "Restart")              \
    X(HASH_QUIT, "Quit")                    \
    X(HASH_CONTINUE, "Continue")            \
    X(HASH_AUTOSAVE, "Autosave")            \
    X(HASH_LAUNCH_FRIENDS, "LaunchFriends") \
    X(HASH_SET_TO_PRIVATE, "SetToPrivate")  \
    X(HASH_COOP_CALL, "CoopCall")           \
    X(HASH_MISSION_DIALOG, "MissionDialog")

// Movies, loading and flow.
#define GM_FE_EVENTS_MOVIES_LOADING_AND_FLOW(X)      \
    X(HASH_MOVIE_STARTED, "MovieStarted")            \
    X(HASH_MOVIE_STOPPED, "MovieStopped")            \
    X(HASH_BLACK_LOAD, "BlackLoad")                  \
    X(HASH_HIDE_BLACK, "HideBlack")                  \
    X(HASH_FLOW_CHANGE, "FlowChange")                \
    X(HASH_LEVEL_CHANGE, "LevelChange")              \
    X(HASH_CINE_START, "CineStart")                  \
    X(HASH_CINE_FINISH, "CineFinish")                \
    X(HASH_TIME_SLATE, "TimeSlate")                  \
    X(HASH_FE_HIDE_HUD, "FEHideHud")                 \
    X(HASH_FE_SHOW_HUD, "FEShowHud")                 \
    X(HASH_FE_HIDE_PLACEHOLDER, "FEHidePlaceholder") \
    X(HASH_FE_SHOW_PLACEHOLDER, "FEShowPlaceholder")

// Cinematic HUD.
#define GM_FE_EVENTS_CINEMATIC_HUD(X)                                                   \
    X(HASH_CINEMATIC_DIALOG_START, "CinematicDialogStart")                              \
    X(HASH_CINEMATIC_DIALOG_END, "CinematicDialogEnd")                                  \
    X(HASH_CINEMATIC_SUBTITLE_START, "CinematicSubtitleStart")                          \
    X(HASH_CINEMATIC_SUBTITLE_END, "CinematicSubtitleEnd")                              \
    X(HASH_CINEMATIC_BINOCULAR_START, "CinematicBinocularStart")                        \
    X(HASH_CINEMATIC_BINOCULAR_END, "CinematicBinocularEnd")                            \
    X(HASH_CINEMATIC_SNIPER_START, "CinematicSniperStart")                              \
    X(HASH_CINEMATIC_SNIPER_END, "CinematicSniperEnd")                                  \
    X(HASH_CINEMATIC_VIDEO_CAMERA_START, "CinematicVideoCameraStart")                   \
    X(HASH_CINEMATIC_VIDEO_CAMERA_END, "CinematicVideoCameraEnd")                       \
    X(HASH_CINEMATIC_TITLE_CARD_START, "CinematicTitleCardStart")                       \
    X(HASH_CINEMATIC_TITLE_CARD_END, "CinematicTitleCardEnd")                           \
    X(HASH_CINEMATIC_TITLE_CARD_START_VARIATION1, "CinematicTitleCardStart_variation1") \
    X(HASH_CINEMATIC_TITLE_CARD_END_VARIATION1, "CinematicTitleCardEnd_variation1")     \
    X(HASH_CINEMATIC_TITLE_CARD_START_VARIATION2, "CinematicTitleCardStart_variation2") \
    X(HASH_CINEMATIC_TITLE_CARD_END_VARIATION2, "CinematicTitleCardEnd_variation2")     \
    X(HASH_CINEMATIC_TITLE_CARD_START_VARIATION3, "CinematicTitleCardStart_variation3") \
    X(HASH_CINEMATIC_TITLE_CARD_END_VARIATION3, "CinematicTitleCardEnd_variation3")     \
    X(HASH_CINEMATIC_SKIP_REQUEST, "CinematicSkipRequest")                              \
    X(HASH_CINEMATIC_SKIP_WAIT, "CinematicSkipWait")

// Screen life.
#define GM_FE_EVENTS_SCREEN_LIFE(X)                    \
    X(HASH_SETUP_LOADING_SCREEN, "SetupLoadingScreen") \
    X(HASH_SCREEN_SUSPENDED, "ScreenSuspended")        \
    X(HASH_SCREEN_RESUMED, "ScreenResumed")

// Joins the groups into one list by handing the same X to each of them, so a group left out here
// has neither constants nor table entries. The rows follow one another with no separator: X has to
// bring its own semicolon or comma. The order of the groups and of the rows inside them is the
// order of NAMES. For example, the five groups before the case files hold 21 + 6 + 10 + 11 + 7 =
// 55 rows, so "failed" stands at index 55. A line comment cannot go between these lines, as the
// trailing backslash would pull the next group into it.
#define GM_FE_EVENT_NAMES(X)                             \
    GM_FE_EVENTS_DIALOG_BUTTONS_AND_NAVIGATION(X)        \
    GM_FE_EVENTS_SAVE_AND_LOAD_PROGRESS(X)               \
    GM_FE_EVENTS_NEW_GAME_AND_COMMIT_REQUESTS(X)         \
    GM_FE_EVENTS_TITLE_MENU_CHOICES_AND_OPTIONS_PAGES(X) \
    GM_FE_EVENTS_PAUSE_AND_HUD_TALLIES(X)                \
    GM_FE_EVENTS_CASE_FILES_AND_PAUSE_MENU_PAGES(X)      \
    GM_FE_EVENTS_MAP(X)                                  \
    GM_FE_EVENTS_MESSAGES_CLOCK_AND_MISSION_HUD(X)       \
    GM_FE_EVENTS_TUTORIALS(X)                            \
    GM_FE_EVENTS_WATCH_MEDICINE_COMBO_ITEMS_ENDING(X)    \
    GM_FE_EVENTS_GAME_SHOW(X)                            \
    GM_FE_EVENTS_POKER_AND_PAUSE(X)                      \
    GM_FE_EVENTS_MISSION_NAMES(X)                        \
    GM_FE_EVENTS_PAUSE_MENU_CHOICES(X)                   \
    GM_FE_EVENTS_MOVIES_LOADING_AND_FLOW(X)              \
    GM_FE_EVENTS_CINEMATIC_HUD(X)                        \
    GM_FE_EVENTS_SCREEN_LIFE(X)

namespace feevents {
// Turns each row into a uint32_t constant, so HASH_OK becomes HashName("OK"), worked out at
// compile time. It must stand before the table, whose entries take the hash from the constant and
// do not hash the text again. Two rows may share a text but not a constant, since that would be a
// redefinition; hence the _COPY names. A copy has the value of its twin, so a switch with both
// HASH_STATUS and HASH_STATUS_COPY as cases does not compile. The macro supplies the semicolons,
// which is why none follows here.
GM_FE_EVENT_NAMES(GM_FE_NAME_CONSTANT)
inline constexpr tFEName NAMES[] = {GM_FE_EVENT_NAMES(GM_FE_NAME_ENTRY)};
// Counts rows, not different texts: "QuellixCaseFiles", "ComboCards", "Status" and "Notebook" are
// each in the list twice, which leaves 203 texts. A lookup in NAMES stops at the first match, so
// the hash of HASH_QUELLIX_CASE_FILES_COPY, the row at index 65, is found at index 60, where
// HASH_QUELLIX_CASE_FILES stands. Valid indices run from 0 to 206, and 207 is what FindFEName
// gives for a hash that is not in the set.
inline constexpr int32_t NUM_NAMES = 207;
// The array takes its size from its rows, and the division gives their number, so a row or a whole
// group added or dropped stops the build until the count above is changed with it. It checks the
// number only: a changed text, two rows swapped, or one row put in place of another still
// compiles, and so would two different texts that happened to share a hash.
static_assert(sizeof(NAMES) / sizeof(NAMES[0]) == NUM_NAMES, "the event set holds 207 names");
}  // namespace feevents

// The sections of a dialog's text block; a name outside the five gives NUM_SECTIONS.
#define GM_FE_TEXT_SECTIONS(X) \
    X(HASH_TEXT, "Text")       \
    X(HASH_HEADER1, "Header1") \
    X(HASH_HEADER2, "Header2") \
    X(HASH_HEADER3, "Header3") \
    X(HASH_CUSTOM_ACTION, "CustomAction")

namespace fetextsections {
// The namespace keeps these constants apart from the event set, which has a HASH_TEXT of its own
// made from "text" in small letters, while this one is made from "Text". Code that opens both
// namespaces with using directives makes the bare HASH_TEXT ambiguous, so qualify it. The row
// order is the section index that GetSectionIndex returns: Text 0, Header1 1, Header2 2, Header3 3
// and CustomAction 4. Moving a row therefore renumbers sections, though each hash stays the same.
GM_FE_TEXT_SECTIONS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName SECTIONS[] = {GM_FE_TEXT_SECTIONS(GM_FE_NAME_ENTRY)};
// Serves both as the number of sections and as the answer for an unknown name. Compare a result of
// GetSectionIndex with it before using that result as an index: an array of NUM_SECTIONS elements
// ends at 4, and an unknown name gives 5.
inline constexpr int32_t NUM_SECTIONS = 5;
// Ties the handwritten count to the table, because FindFEName answers "none" with the table's own
// size and not with NUM_SECTIONS. Were a sixth row added and the count left at 5, the new section
// would get index 5 and be taken for "none", while an unknown name would give 6 and pass for a
// section.
static_assert(sizeof(SECTIONS) / sizeof(SECTIONS[0]) == NUM_SECTIONS, "five text sections");
// The section's index, NUM_SECTIONS for a name that is none of them.
constexpr int32_t GetSectionIndex(uint32_t nameHash) { return FindFEName(SECTIONS, nameHash); }
}  // namespace fetextsections

// The friends list's columns.
#define GM_FE_FRIENDS_COLUMNS(X)        \
    X(HASH_INDEX, "Index")              \
    X(HASH_ID, "ID")                    \
    X(HASH_NAME, "Name")                \
    X(HASH_STATUS, "Status")            \
    X(HASH_INVITE_SENT, "InviteSent")   \
    X(HASH_MESSAGE_SENT, "MessageSent") \
    X(HASH_VOICE_SENT, "VoiceSent")

namespace fefriendcolumns {
// "Index", "Name" and "Status" are texts of other sets too. Since the hash depends on the text,
// HASH_NAME here equals the leaderboard's HASH_NAME, and HASH_STATUS equals the one in feevents.
// The positions do not carry over: Name is at index 2 in this table and at 0 in the leaderboard's.
// Compare columns by hash across sets, and use an index only with the table it came from. A name
// that is no column here gives 7 from FindFEName.
GM_FE_FRIENDS_COLUMNS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName COLUMNS[] = {GM_FE_FRIENDS_COLUMNS(GM_FE_NAME_ENTRY)};
}  // namespace fefriendcolumns

// The leaderboard's columns.
#define GM_FE_LEADERBOARD_COLUMNS(X) \
    X(HASH_NAME, "Name")             \
    X(HASH_RANK, "Rank")             \
    X(HASH_SCORE, "Score")           \
    X(HASH_INDEX, "Index")           \
    X(HASH_P_POINT, "PPoint")

namespace feleaderboardcolumns {
// The row order gives Name 0, Rank 1, Score 2, Index 3 and PPoint 4, and 5 is the lookup's answer
// for any other name. The column called Index is thus not the first one here, as it is in the
// friends list. No handwritten count goes with this table or with the friends' one, so a row can
// be added without a second edit, but code that relies on positions gets no compile-time check
// from this header.
GM_FE_LEADERBOARD_COLUMNS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName COLUMNS[] = {GM_FE_LEADERBOARD_COLUMNS(GM_FE_NAME_ENTRY)};
}  // namespace feleaderboardcolumns

// The named event by which the online service passes storage-device notices to the synchroniser (told
// apart from "SaveFile" and "LoadFile"); the copy and "NONE" are not read.
#define GM_FE_STORAGE_NAMES(X)      \
    X(HASH_STORAGE, "STORAGE")      \
    X(HASH_STORAGE_COPY, "STORAGE") \
    X(HASH_NONE, "NONE")

namespace festorage {
// HASH_STORAGE and HASH_STORAGE_COPY have one value, so a comparison with either accepts the same
// event, and a lookup of that value stops at index 0 and does not reach the copy at index 1.
// HASH_NONE is the hash of the text "NONE", an ordinary name like the others. It is not how a
// failed lookup is told: FindFEName gives 3 for that, and FindFENameText gives null.
GM_FE_STORAGE_NAMES(GM_FE_NAME_CONSTANT)
inline constexpr tFEName NAMES[] = {GM_FE_STORAGE_NAMES(GM_FE_NAME_ENTRY)};
}  // namespace festorage

// The ten flows, in screen-set order: a flow's index here is its screen set's number less one.
#define GM_FE_FLOW_NAMES(X)                 \
    X(HASH_STARTUP, "Startup")              \
    X(HASH_LEGAL_SCREEN, "LegalScreen")     \
    X(HASH_ZQT_INTRO, "ZQTIntro")           \
    X(HASH_FRONT_END, "FrontEnd")           \
    X(HASH_FE_TO_GAME, "FEToGame")          \
    X(HASH_LOADING, "Loading")              \
    X(HASH_IN_GAME, "InGame")               \
    X(HASH_IN_GAME_TUT1, "InGameTut1")      \
    X(HASH_FE_TO_GAME_SHOW, "FEToGameShow") \
    X(HASH_GAME_SHOW, "GameShow")

namespace feflows {
// The constants only identify a flow; its number comes from its place in the table. InGame is at
// index 6 and so has screen set 7, and GameShow at index 9 has screen set 10. A row inserted in
// the middle moves every later flow to the next number, so the rows have to change together with
// the screen sets. InGame and InGameTut1 are separate flows with separate hashes: a test for the
// first does not cover the second.
GM_FE_FLOW_NAMES(GM_FE_NAME_CONSTANT)
inline constexpr tFEName FLOWS[] = {GM_FE_FLOW_NAMES(GM_FE_NAME_ENTRY)};
// Flow indices run from 0 to 9, and 10 is what a lookup in FLOWS gives for a name that is no flow.
// Test for it before adding one to get a screen set: an unknown name would otherwise turn into 11,
// past the last set.
inline constexpr int32_t NUM_FLOWS = 10;
// Guards the number of flows, not their order. With two rows exchanged the build still succeeds,
// yet each of the two flows then gets the other's screen set number.
static_assert(sizeof(FLOWS) / sizeof(FLOWS[0]) == NUM_FLOWS, "ten flows");
}  // namespace feflows
