// The eighty dialog keys: the first argument of ShowDialog, IsDialogOpen and CloseDialog. ShowDialog
// tests a key against them in this order and fills the dialog request from the row that matches, so
// the order is part of the set.
#pragma once

#include "source/common/fe/fenames.h"

// One list feeds both the constants and the array below: the macro passed as X is expanded once
// per row with an identifier and its dialog name. Rows have no separator between them, so X has to
// bring its own semicolon or comma. Each row but the last ends in a backslash; a row added at the
// end needs one put on the row before it. A // comment inside the list would swallow the rows
// after it, because lines are joined before comments are removed. Edit both columns together:
// capitals such as those in "DlgGSPause" cannot be worked out from HASH_DLG_GS_PAUSE.
#define GM_FE_DIALOG_KEYS(X)                                                               \
    X(HASH_DLG_PROGRESS, "DlgProgress")                                                    \
    X(HASH_DLG_SYSTEM_BUSY, "DlgSystemBusy")                                               \
    X(HASH_DLG_GENERIC_OK, "DlgGenericOk")                                                 \
    X(HASH_DLG_GENERIC_YES_NO, "DlgGenericYesNo")                                          \
    X(HASH_DLG_QUIT, "DlgQuit")                                                            \
    X(HASH_DLG_BOOT_PLAYER, "DlgBootPlayer")                                               \
    X(HASH_DLG_GENERIC_OK_CANCEL, "DlgGenericOkCancel")                                    \
    X(HASH_DLG_BUY, "DlgBuy")                                                              \
    X(HASH_DLG_SELL, "DlgSell")                                                            \
    X(HASH_DLG_POKER_GAMETYPE, "DlgPokerGametype")                                         \
    X(HASH_DLG_KEYBOARD, "DlgKeyboard")                                                    \
    X(HASH_DLG_GS_PAUSE, "DlgGSPause")                                                     \
    X(HASH_DLG_PAUSE_MENU_AUTO_SAVE, "DlgPauseMenuAutoSave")                               \
    X(HASH_DLG_SKIP_TIME, "DlgSkipTime")                                                   \
    X(HASH_DLG_PC_OPTION_TIMER, "DlgPCOptionTimer")                                        \
    X(HASH_DLG_NEW_GAME_PLUS_CONFIRM, "DlgNewGamePlusConfirm")                             \
    X(HASH_DLG_LOAD_GAME_CONFIRM, "DlgLoadGameConfirm")                                    \
    X(HASH_DLG_QUIT_GAME_CONFIRM, "DlgQuitGameConfirm")                                    \
    X(HASH_DLG_QUIT_KXR_RANKED_CONFIRM, "DlgQuitKXRRankedConfirm")                         \
    X(HASH_DLG_CASH_OUT_CONFIRM, "DlgCashOutConfirm")                                      \
    X(HASH_DLG_TRANSFER_DEVICE_CHANGED, "DlgTransferDeviceChanged")                        \
    X(HASH_DLG_TRANSFER_FAILED, "DlgTransferFailed")                                       \
    X(HASH_DLG_PROLOGUE_DETECTED, "DlgPrologueDetected")                                   \
    X(HASH_DLG_PROLOGUE_MERGE, "DlgPrologueMerge")                                         \
    X(HASH_DLG_PROLOGUE_CANCEL, "DlgPrologueCancel")                                       \
    X(HASH_DLG_SAVE_LOAD_IN_PROGRESS, "DlgSaveLoadInProgress")                             \
    X(HASH_DLG_SAVE_LOAD_NO_FILE, "DlgSaveLoadNoFile")                                     \
    X(HASH_DLG_SAVE_LOAD_SAVE_DONE, "DlgSaveLoadSaveDone")                                 \
    X(HASH_DLG_SAVE_LOAD_GAME_DATA_SAVE_FAIL, "DlgSaveLoadGameDataSaveFail")               \
    X(HASH_DLG_SAVE_LOAD_LOAD_FAILED, "DlgSaveLoadLoadFailed")                             \
    X(HASH_DLG_SAVE_LOAD_BOOTUP_LOAD_FAILED, "DlgSaveLoadBootupLoadFailed")                \
    X(HASH_DLG_SAVE_LOAD_NO_FREESPACE_PC, "DlgSaveLoadNoFreespacePC")                      \
    X(HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN, "DlgSaveLoadAutoDlgNotSignIn")              \
    X(HASH_DLG_SAVE_CONFIRM, "DlgSaveConfirm")                                             \
    X(HASH_DLG_SAVE_LOAD_NEW_GAME, "DlgSaveLoadNewGame")                                   \
    X(HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS, "DlgSaveLoadNewGamePlus")                          \
    X(HASH_DLG_SAVE_LOAD_NEW_CHAR, "DlgSaveLoadNewChar")                                   \
    X(HASH_DLG_SAVE_LOAD_DEVICE_SAVE_FLOW, "DlgSaveLoadDeviceSaveFlow")                    \
    X(HASH_DLG_SAVE_LOAD_DEVICE_LOAD_FLOW, "DlgSaveLoadDeviceLoadFlow")                    \
    X(HASH_DLG_SAVE_LOAD_DEVICE_NOT_PRESENT, "DlgSaveLoadDeviceNotPresent")                \
    X(HASH_DLG_SAVE_LOAD_DEVICE_CHANGED, "DlgSaveLoadDeviceChanged")                       \
    X(HASH_DLG_SAVE_LOAD_NO_FREESPACE, "DlgSaveLoadNoFreespace")                           \
    X(HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL, "DlgSaveLoadOverwriteLoadFail")              \
    X(HASH_DLG_SAVE_LOAD_OVERWRITE, "DlgSaveLoadOverwrite")                                \
    X(HASH_DLG_SAVE_LOAD_CONFIRM, "DlgSaveLoadConfirm")                                    \
    X(HASH_DLG_SAVE_LOAD_NOT_SIGN_IN, "DlgSaveLoadNotSignIn")                              \
    X(HASH_DLG_SAVE_LOAD_STORAGE_CANCEL, "DlgSaveLoadStorageCancel")                       \
    X(HASH_DLG_SAVE, "DlgSave")                                                            \
    X(HASH_DLG_ON_FRIENDS, "DlgOnFriends")                                                 \
    X(HASH_DLG_MOVIE_SEARCH, "DlgMovieSearch")                                             \
    X(HASH_DLG_CONNECTING, "DlgConnecting")                                                \
    X(HASH_DLG_ESTABLISHING_CONN_MESH, "DlgEstablishingConnMesh")                          \
    X(HASH_DLG_EXCHANGING_GAME_DATA, "DlgExchangingGameData")                              \
    X(HASH_DLG_INVITE_FAILED, "DlgInviteFailed")                                           \
    X(HASH_DLG_INSUFFICIENT_LIVE_PRIVILEGES, "DlgInsufficientLivePrivileges")              \
    X(HASH_DLG_INSUFFICIENT_ONLINE_PRIVILEGES, "DlgInsufficientOnlinePrivileges")          \
    X(HASH_DLG_INSUFFICIENT_ONLINE_CHAT_PRIVILEGES, "DlgInsufficientOnlineChatPrivileges") \
    X(HASH_DLG_CONNECTION_FAILED, "DlgConnectionFailed")                                   \
    X(HASH_DLG_WAIT, "DlgWait")                                                            \
    X(HASH_DLG_SEARCHING_FOR_GAME, "DlgSearchingForGame")                                  \
    X(HASH_DLG_HOST_LEAVE, "DlgHostLeave")                                                 \
    X(HASH_DLG_NO_ACCOUNT_SIGN_IN, "DlgNoAccountSignIn")                                   \
    X(HASH_DLG_MATCHMAKING_IN_PROGRESS, "DlgMatchmakingInProgress")                        \
    X(HASH_DLG_ON_HOST_LOST_CONN, "DlgOnHostLostConn")                                     \
    X(HASH_DLG_ON_CLIENT_LOST_CONN, "DlgOnClientLostConn")                                 \
    X(HASH_DLG_ON_SIGNED_OUT, "DlgOnSignedOut")                                            \
    X(HASH_DLG_ON_DLC_INSTALLED, "DlgOnDLCInstalled")                                      \
    X(HASH_DLG_ON_DLC_REMOVED, "DlgOnDLCRemoved")                                          \
    X(HASH_DLG_ON_DLC_CORRUPT, "DlgOnDLCCorrupt")                                          \
    X(HASH_DLG_ON_MATCHMAKING_ERROR, "DlgOnMatchmakingError")                              \
    X(HASH_DLG_ON_MATCHMAKING_DECLINED, "DlgOnMatchmakingDeclined")                        \
    X(HASH_DLG_NO_PROFILE_SIGN_IN, "DlgNoProfileSignIn")                                   \
    X(HASH_DLG_NO_MATCHES_FOUND, "DlgNoMatchesFound")                                      \
    X(HASH_DLG_ON_HOST_CONFIRM_COOP_JOIN, "DlgOnHostConfirmCOOPJoin")                      \
    X(HASH_DLG_LOST_PROGRESS, "DlgLostProgress")                                           \
    X(HASH_DLG_ON_CLIENT_JOIN, "DlgOnClientJoin")                                          \
    X(HASH_DLG_NO_MATCHES_FOUND_QUIT_ONLY, "DlgNoMatchesFoundQuitOnly")                    \
    X(HASH_DLG_ON_MINI_PAUSE_MENU, "DlgOnMiniPauseMenu")                                   \
    X(HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, "DlgOnSafeWaitForRemote")                          \
    X(HASH_DLG_ON_LEADER_BOARD_ERROR, "DlgOnLeaderBoardError")

namespace fedialogkeys {
// The first expansion works on the identifiers row by row, and the next line expands the same rows
// into KEYS, so an element's index is its row's position counted from 0: "DlgProgress" gives
// KEYS[0], "DlgPokerGametype" KEYS[9] and "DlgOnLeaderBoardError" KEYS[79]. Moving a row moves its
// index in KEYS with it. Being inline, KEYS is one array shared by the sources that include this
// header, not a copy in each. The namespace holds what is declared here but not the list macro,
// which the preprocessor leaves visible after the closing brace.
GM_FE_DIALOG_KEYS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName KEYS[] = {GM_FE_DIALOG_KEYS(GM_FE_NAME_ENTRY)};
// Written out by hand and not computed from KEYS, so that the check below compares two independent
// numbers. Valid indices into KEYS run from 0 to NUM_KEYS - 1, that is 0 to 79. Adding or removing
// a row means changing this number and the wording of the message below in the same edit.
inline constexpr int32_t NUM_KEYS = 80;
// The size of the array divided by the size of one element is the number of rows, worked out at
// compile time, so an 81st row stops the build until NUM_KEYS follows. Only the number is
// compared: swapping two rows, or replacing one row with another, still gives 80 and passes, so
// the order has to be kept by hand.
static_assert(sizeof(KEYS) / sizeof(KEYS[0]) == NUM_KEYS, "the dialog keys are eighty");
}  // namespace fedialogkeys
