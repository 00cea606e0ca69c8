// The teardown rows, one per layout, run as the screen goes.
#include "source/common/fe/feteardown.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/feservices.h"
#include "source/common/fe/gameoptions.h"

namespace {

using tTeardown = void (*)(cFEServicesWorld& world, const tFETeardownState& state);

// Carries out what a screen leaves to be done when it goes, chosen by the hash of its layout name.
// RunTeardown finds the row, logs its name and calls its function with the services world and the
// state the screen passed in. The functions keep nothing between calls: they turn that state into
// requests to the world, and those that need none of it ignore it.
struct tTeardownRow {
    const char* mLayout;
    uint32_t mLayoutHash;
    tTeardown mRun;
};

void LockerRoom(cFEServicesWorld& world, const tFETeardownState&) {
    world.PostAudioEvent("LockerRoomScreenExit");
    world.MarkLockerRoomLeft();
    world.StopScoreboardMovie();
    world.ClearProfileGameShowFlag();
}

void Notebook(cFEServicesWorld& world, const tFETeardownState&) { world.DeferViewportResume("NotebookScreen"); }

// Leaving for the watch keeps the map's target: the watch shows it.
void Map(cFEServicesWorld& world, const tFETeardownState& state) {
    // The hash is compared, so the caller must fill mLeavingFor with HashName of the next screen;
    // the default 0 counts as leaving for elsewhere and drops the target.
    if (state.mLeavingFor != HashName("WatchHud")) world.ForgetMapTarget();
    world.StoreMapPage(state.mPage);
    world.PostAudioEvent("MapScreenExit");
    world.DeferViewportResume("MAP");
    world.ReleaseControllerOverride("MAP");
}

void GameEnd(cFEServicesWorld& world, const tFETeardownState&) { world.DeferViewportResume("gameend"); }

void ComboCard(cFEServicesWorld& world, const tFETeardownState& state) {
    world.PostAudioEvent("HudComboCardExit");
    // One request either way: 14 when the screen closed after a combo, 2 otherwise.
    world.RequestTutorial(state.mAfterCombo ? feteardown::TUTORIAL_AFTER_COMBO : feteardown::TUTORIAL_COMBO_CARD);
}

void ComboRoomKey(cFEServicesWorld& world, const tFETeardownState&) {
    world.RequestTutorial(feteardown::TUTORIAL_COMBO_ROOM_KEY);
    world.SetControllerState(feteardown::CONTROLLER_STATE_GAMEPLAY);
    world.DeferViewportResume("ComboRoomKeyHud");
}

void BikePartsHud(cFEServicesWorld& world, const tFETeardownState&) {
    // Set whatever mPausedGame says, unlike the Bike_parts row below.
    world.SetControllerState(feteardown::CONTROLLER_STATE_GAMEPLAY);
    world.DeferViewportResume("BikePartsHud");
}

void BikeParts(cFEServicesWorld& world, const tFETeardownState& state) {
    // The gameplay state is handed back only by a screen that had paused the game; the viewport
    // resume is requested in both cases.
    if (state.mPausedGame) world.SetControllerState(feteardown::CONTROLLER_STATE_GAMEPLAY);
    world.DeferViewportResume("BikeParts");
}

void Splash(cFEServicesWorld& world, const tFETeardownState&) { world.PostAudioEvent("SplashScreenExit"); }

void LeaderBoard(cFEServicesWorld& world, const tFETeardownState&) { world.ReleaseLeaderboardRead(); }

// The pause menu lets the pads rumble while it shows; with the vibration option off they stop again.
void Pause(cFEServicesWorld& world, const tFETeardownState&) {
    world.DeferViewportResume("PauseMenu");
    const cGameOptions* options = cGameOptions::Instance();
    // Without an options record the rumble is left as it is.
    if (options != nullptr && options->mVibration == 0) world.SuspendRumble();
}

// Name and hash come from the same literal, so they cannot drift apart. The table is constexpr, so
// the hashes are worked out at compile time.
#define GM_TEARDOWN_ROW(layout, run) \
    tTeardownRow { layout, HashName(layout), run }
constexpr tTeardownRow ROWS[] = {
    GM_TEARDOWN_ROW("OnLockerRoom", LockerRoom),
    GM_TEARDOWN_ROW("Notebook", Notebook),
    GM_TEARDOWN_ROW("map_all", Map),
    GM_TEARDOWN_ROW("game_end", GameEnd),
    GM_TEARDOWN_ROW("hud_combo_card", ComboCard),
    GM_TEARDOWN_ROW("hud_comboroomkey", ComboRoomKey),
    GM_TEARDOWN_ROW("hud_bikeparts", BikePartsHud),
    GM_TEARDOWN_ROW("Bike_parts", BikeParts),
    GM_TEARDOWN_ROW("GSSplash", Splash),
    GM_TEARDOWN_ROW("OnLeaderBoard", LeaderBoard),
    GM_TEARDOWN_ROW("IGPause", Pause),
};
#undef GM_TEARDOWN_ROW
// A new row needs NUM_ROWS raised with it, or the build stops here.
static_assert(sizeof(ROWS) / sizeof(ROWS[0]) == feteardown::NUM_ROWS, "one row per layout");

// Only hashes are compared, and the first match wins, so two layouts must not share a hash.
const tTeardownRow* FindRow(uint32_t layoutHash) {
    for (const tTeardownRow& row : ROWS)
        if (row.mLayoutHash == layoutHash) return &row;
    return nullptr;
}

}  // namespace

namespace feteardown {

bool RunTeardown(uint32_t layoutHash, const tFETeardownState& state) {
    const tTeardownRow* row = FindRow(layoutHash);
    // Not an error: a layout without a row has nothing run for it, and the caller learns so from
    // the false.
    if (row == nullptr) return false;
    dbLog("[FE] %s torn down\n", row->mLayout);
    row->mRun(feservices::GetWorld(), state);
    return true;
}

}  // namespace feteardown
