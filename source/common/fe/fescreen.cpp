// The front end's screen factory as the game side drives it.
#include "source/common/fe/fescreen.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/feteardown.h"
#include "source/common/fe/screen/custom/gs/fegscommon.h"
#include "source/common/fe/screen/custom/gs/fegsmoviesubtitles.h"
#include "source/common/fe/screen/custom/gs/fegspause.h"
#include "source/common/fe/screen/custom/gs/fegssplash.h"
#include "source/common/fe/screen/custom/gs/fegssyncwarning.h"
#include "source/common/fe/screen/custom/gs/fegswrapper.h"
#include "source/common/fe/screen/custom/ig/feigautosave.h"
#include "source/common/fe/screen/custom/ig/feigemhugeblackjack.h"
#include "source/common/fe/screen/custom/ig/feigemhugeroulette.h"
#include "source/common/fe/screen/custom/ig/feigemhugeslots.h"
#include "source/common/fe/screen/custom/ig/feigemhugevideopoker.h"
#include "source/common/fe/screen/custom/ig/feighudbossbattle.h"
#include "source/common/fe/screen/custom/ig/feighudcinematic.h"
#include "source/common/fe/screen/custom/ig/feighudinfobar.h"
#include "source/common/fe/screen/custom/ig/feighudnpc.h"
#include "source/common/fe/screen/custom/ig/feighudmessages.h"
#include "source/common/fe/screen/custom/ig/feighudinventory.h"
#include "source/common/fe/screen/custom/ig/feighudoverlays.h"
#include "source/common/fe/screen/custom/ig/feighudplayer.h"
#include "source/common/fe/screen/custom/ig/feighudradar.h"
#include "source/common/fe/screen/custom/ig/feighudreticle.h"
#include "source/common/fe/screen/custom/ig/feighudwatch.h"
#include "source/common/fe/screen/custom/ig/feigmicrogamehud.h"
#include "source/common/fe/screen/custom/ig/feigoverlay.h"
#include "source/common/fe/screen/custom/ig/feigpausemaster.h"
#include "source/common/fe/screen/custom/ig/feigscreenfade.h"
#include "source/common/fe/screen/custom/ig/feigslotmachine.h"
#include "source/common/fe/screen/custom/mainmenu/femmgameselect.h"
#include "source/common/fe/screen/custom/mainmenu/femmmainmenu.h"

namespace {

// The screen table: X(id, root screen name, custom screen class). The ids run from 1 to 99 in table
// order after "title_background", whose custom screen has no id. A class is written in its row once it
// is built; until then the row's class is void and its layout runs with its id and no custom screen, as
// "map_prologue" always does. Rows of one class ("IGAutoSave" and "IGGameOver", "OnKXRStats" and
// "OnKXRChallenges") name it twice.
#define GM_FE_SCREEN_ROWS(X)              \
    X(0, "title_background", cFEMMTitleBackground) \
    X(1, "Startup", void)                 \
    X(2, "IntroMovies", void)             \
    X(3, "LoadingScreen", void)           \
    X(4, "Options", void)                 \
    X(5, "OptionsGameplay", void)         \
    X(6, "OptionsControls", void)         \
    X(7, "OptionsVisual", void)           \
    X(8, "OptionsAudio", void)            \
    X(9, "OptionsPC", void)               \
    X(10, "Credits", void)                \
    X(11, "ControllerDisconnected", void) \
    X(12, "DebugJump", void)              \
    X(13, "PressStart", cFEMMPressStart)  \
    X(14, "TitleScreen", cFEMMMainMenu)   \
    X(15, "GameSelect", cFEMMGameSelect)  \
    X(16, "JoinGame", cFEMMJoinGame)      \
    X(17, "FontTest", void)               \
    X(18, "OnSLHosts", void)              \
    X(19, "PrologueGameSelect", cFEMMPrologueGameSelect) \
    X(20, "IGOverlay", cFEIGOverlay)      \
    X(21, "ScreenFade", cFEIGScreenFade)  \
    X(22, "hud_player", cFEIGHudPlayer)   \
    X(23, "hud_inventory", cFEIGHudInventory) \
    X(24, "hud_missions", void)           \
    X(25, "hud_messages", cFEIGHudMessages)  \
    X(26, "hud_overlays", cFEIGHudOverlays) \
    X(27, "hud_online", cFEIGHudOnline)   \
    X(28, "hud_cinematic", cFEIGHudCinematic) \
    X(29, "hud_reticle", cFEIGHudReticle) \
    X(30, "hud_radar", cFEIGHudRadar)     \
    X(31, "IGTransition", cFEIGTransition)\
    X(32, "IGPause", cFEIGPauseMaster)    \
    X(33, "IGAutoSave", cFEIGAutoSave)    \
    X(34, "IGGameOver", cFEIGAutoSave)    \
    X(35, "CaseFiles", void)              \
    X(36, "ig_combocards", void)          \
    X(37, "Status", void)                 \
    X(38, "Notebook", void)               \
    X(39, "pokertable", void)             \
    X(40, "em_hugeblackjack", cFEIGEMHugeBlackjack) \
    X(41, "em_hugevideopoker", cFEIGEMHugeVideoPoker) \
    X(42, "em_hugeroulette", cFEIGEMHugeRoulette) \
    X(43, "em_hugeslots", cFEIGEMHugeSlots)  \
    X(44, "slot_machine", cFEIGSlotMachine)  \
    X(45, "video_slots", cFEIGSlotMachine)   \
    X(46, "hud_npc", cFEIGHudNPC)         \
    X(47, "map_all", void)                \
    X(48, "map_prologue", void)           \
    X(49, "map_loading", void)            \
    X(50, "hud_missions_paper", void)     \
    X(51, "hud_missions_paper_pro", void) \
    X(52, "hud_infobar", cFEIGHudInfoBar) \
    X(53, "Tutorials", void)              \
    X(54, "hud_watch", cFEIGHudWatch)     \
    X(55, "watch_face", cFEIGWatchFace)   \
    X(56, "hud_timeslate", cFEIGHudTimeSlate) \
    X(57, "game_end", void)               \
    X(58, "hud_combo_card", void)         \
    X(59, "IGClothing", void)             \
    X(60, "hud_quellix", void)            \
    X(61, "hud_bossbattle", cFEIGHudBossBattle) \
    X(62, "hud_comboroomkey", void)       \
    X(63, "hud_bikeparts", void)          \
    X(64, "Bike_parts", void)             \
    X(65, "thanks_for_playing", void)     \
    X(66, "tut_quellix2", void)           \
    X(67, "OnStartScreen", void)          \
    X(68, "OnEventSetup", void)           \
    X(69, "OnLeaderBoard", void)          \
    X(70, "OnCustomMatch", void)          \
    X(71, "OnGameSearch", void)           \
    X(72, "OnKXRStats", void)             \
    X(73, "OnKXRChallenges", void)        \
    X(74, "OnLockerRoom", void)           \
    X(75, "OnDebugGameSetup", void)       \
    X(76, "GSChallengeResults", void)     \
    X(77, "GSWrapper", cFEGSWrapper)      \
    X(78, "GSMovieSubtitles", cFEGSMovieSubtitles) \
    X(79, "GSSyncWarning", cFEGSSyncWarning) \
    X(80, "GSSplash", cFEGSSplash)        \
    X(81, "GSPause", cFEGSPause)          \
    X(82, "GSHamstroBall", cFEGSCommon)   \
    X(83, "GSHatTrick", cFEGSCommon)      \
    X(84, "GSShootingGallery", cFEGSCommon) \
    X(85, "GSPike", cFEGSCommon)          \
    X(86, "GSStickIt", cFEGSCommon)       \
    X(87, "GSElkhorn", cFEGSCommon)       \
    X(88, "GSLawnmower", cFEGSCommon)     \
    X(89, "GSBikeTutorial", cFEGSCommon)  \
    X(90, "GSBountyHunter", cFEGSCommon)  \
    X(91, "GSWheelBarrow", cFEGSCommon)   \
    X(92, "GSTank", cFEGSCommon)          \
    X(93, "MGMechanicalBull", cFEIGMicroGameHud) \
    X(94, "MGMoneyBooth", cFEIGMicroGameHud) \
    X(95, "MGGolfBooth", cFEIGMicroGameHud) \
    X(96, "MGGateHack", cFEIGMicroGameHud) \
    X(97, "MGEMGolfBooth", cFEIGMGEMGolfBooth) \
    X(98, "MGGyroscope", cFEIGMicroGameHud) \
    X(99, "MGFitnessBike", cFEIGMicroGameHud)

// Turns a row's class into a plain function pointer at compile time, so the table can be constexpr
// and needs no start-up code. A row with class void gets a null maker, which CreateOwnedScreen
// reads as "no custom screen built".
template <class T>
constexpr tFECustomScreenMaker MakerOf() {
    // The branch has to be if constexpr: the one not taken is discarded, so "new T" is never
    // compiled with T as void.
    if constexpr (std::is_void_v<T>) {
        return nullptr;
    } else {
        // The lambda captures nothing, which lets it convert to tFECustomScreenMaker; the heap
        // arrives only when the maker is called.
        return [](int32_t heap) -> cFECustomScreen* { return new (MAP_FE, heap, MEM_PERM) T; };
    }
}

// The values follow the member order of tFEScreenRow: name, hash, maker, id. The hash is worked
// out from the same string as the name, so the two can't drift apart when a row is renamed.
#define GM_FE_SCREEN_ROW(id, name, screenClass) tFEScreenRow{name, HashName(name), MakerOf<screenClass>(), id},
constexpr tFEScreenRow SCREEN_ROWS[] = {GM_FE_SCREEN_ROWS(GM_FE_SCREEN_ROW)};
#undef GM_FE_SCREEN_ROW

// Compares each row's id with its position while compiling. If the rows with ids 13 and 14 were
// swapped, position 13 would hold id 14 and the build would stop at the assert below.
constexpr bool RowsAreInIdOrder() {
    for (int32_t i = 0; i < cFEScreenFactory::NUM_ROWS; ++i)
        if (SCREEN_ROWS[i].mId != i) return false;
    return true;
}
// The order check looks at the first NUM_ROWS rows only, so a row added past the end is caught by
// this count. Adding a screen means changing the table and NUM_ROWS together.
static_assert(sizeof(SCREEN_ROWS) / sizeof(SCREEN_ROWS[0]) == cFEScreenFactory::NUM_ROWS, "the table has 100 rows");
static_assert(RowsAreInIdOrder(), "the screen ids run in table order");

}  // namespace

// A linear search by hash alone, where the first match wins. The result points into the constant
// table, so a caller may keep it but must not free it.
const tFEScreenRow* cFEScreenFactory::FindRow(uint32_t nameHash) {
    for (const tFEScreenRow& row : SCREEN_ROWS)
        if (row.mNameHash == nameHash) return &row;
    return nullptr;
}

// Compares ids instead of indexing with the argument, so an id outside 0 to 99, such as -1, needs
// no range check and simply gives null.
const tFEScreenRow* cFEScreenFactory::FindRowById(int32_t id) {
    for (const tFEScreenRow& row : SCREEN_ROWS)
        if (row.mId == id) return &row;
    return nullptr;
}

// Adds the live count to what CreateOwnedScreen does. Only a screen that was really made is
// counted, so a failed load leaves nothing for DestroyScreen to balance.
cFEScreen* cFEScreenFactory::CreateScreen(const char* layout, int32_t heap, uint32_t mode) {
    cFEScreen* screen = CreateOwnedScreen(layout, heap, mode);
    if (screen != nullptr) ++mLiveScreens;
    return screen;
}

// Loads the layout, checks its root, then looks up the root's name hash for the custom screen and
// id. The row depends on the name inside the layout, not on the layout argument, so a file called
// one thing can still get another row's class.
cFEScreen* cFEScreenFactory::CreateOwnedScreen(const char* layout, int32_t heap, uint32_t mode) {
    if (layout == nullptr || layout[0] == '\0') return nullptr;
    // A negative heap means the front end's own heap 0; if that is negative as well, plain heap 0
    // is used. The custom screen below is made in the heap settled here.
    if (heap < 0) heap = GetFrontEndHeap(0) >= 0 ? GetFrontEndHeap(0) : 0;
    // A test's text comes first. When the hook is unset or returns null for this layout, the
    // layout is loaded by its name as usual.
    const char* text = mTestHooks.mLayoutText != nullptr ? mTestHooks.mLayoutText(layout) : nullptr;
    cFEWidget* root = text != nullptr
                          ? LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), layout, heap, mode)
                          : LoadLayout(layout, heap, mode);
    if (root == nullptr) {
        dbLog("[FE] Layout %s could not be loaded\n", layout);
        return nullptr;
    }
    // The type is checked before the static_cast below, which checks nothing itself. The widget
    // tree already belongs to this function at this point, so it has to be deleted before null is
    // returned.
    if (root->GetType() != FE_TYPE_SCREEN) {
        dbLog("[FE] Layout %s has no screen at its root\n", layout);
        delete root;
        return nullptr;
    }
    cFEScreen* screen = static_cast<cFEScreen*>(root);
    // These defaults stand when the root's name is in no row: no custom screen and id 0. The row
    // of "title_background" has id 0 too, so the id alone doesn't tell the two cases apart.
    cFECustomScreen* custom = nullptr;
    int32_t id = 0;
    // The root's name hash is of the whole name; the screen's name text keeps only its first 15
    // characters, which would miss the rows of longer names ("title_background", "hud_missions_paper").
    if (const tFEScreenRow* row = FindRow(screen->mNameHash)) {
        id = row->mId;
        // The hook is asked for rows without a maker, and for the others only with mEveryRow.
        // "Options" has class void, so a set hook is asked at once; "IGPause" has a class, so it
        // is asked only when mEveryRow is true.
        if (mTestHooks.mCustomScreen != nullptr && (row->mMake == nullptr || mTestHooks.mEveryRow))
            custom = mTestHooks.mCustomScreen(row->mName);
        // Reached with null when no hook was asked or the hook declined; a row with a class then
        // makes its own.
        if (custom == nullptr && row->mMake != nullptr) custom = row->mMake(heap);
    }
    // Called even with a null custom screen, because the id has to be given to layouts that run
    // without one.
    screen->SetCustomScreen(custom, id);
    dbLog("[FE] Loaded layout %s (%d widgets)\n", layout, CountWidgets(screen));
    return screen;
}

// The order matters: the screen leaves the manager first, then its teardown runs while it is still
// whole, and it is deleted last. Null is accepted and changes nothing, including the count.
void cFEScreenFactory::DestroyScreen(cFEScreen* screen) {
    if (screen == nullptr) return;
    cFEScreenManagerBase::RemoveScreen(screen);
    // A layout's teardown row runs as its screen goes, before the custom screen's own teardown.
    feteardown::RunTeardown(screen->mNameHash, tFETeardownState());
    // The name is copied out because the log line comes after the delete, when the screen's own
    // text is gone.
    char name[cFEScreen::NAME_LENGTH];
    SafeStrCopy(name, screen->GetName(), sizeof(name));
    delete screen;
    // Balances the increment in CreateScreen. A screen from CreateOwnedScreen never raised the
    // count, so it goes with the tree that refers to it and not through here.
    --mLiveScreens;
    dbLog("[FE] Destroyed screen %s (%d live)\n", name, mLiveScreens);
}
