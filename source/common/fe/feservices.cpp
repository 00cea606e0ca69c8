// The front end's shared services.
#include "source/common/fe/feservices.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/ratingsystem.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"
#include "source/common/storage/gamedata.h"

namespace {
// Screens reach the session, audio, navigation and profile through one replaceable world object,
// which gWorld points at. It starts on a neutral world that answers with the base class defaults,
// so these functions can be called before SetWorld. QuitOnlineGame either covers a quit in
// progress with a loading screen or goes straight on to ReturnToTitle.
cFEServicesWorld gNeutralWorld;
cFEServicesWorld* gWorld = &gNeutralWorld;
bool gGameStateFlag = false;
}  // namespace

namespace feservices {

// The pointer is kept without ownership, so a world must outlive its use here or be replaced
// first, with null for example. gWorld itself is never null, which is why callers use it
// unchecked.
void SetWorld(cFEServicesWorld* world) { gWorld = world != nullptr ? world : &gNeutralWorld; }
cFEServicesWorld& GetWorld() { return *gWorld; }

const char* GetPeerDisplayName(int32_t maxLength, bool firstSlot) {
    const char* name = gWorld->GetSessionPeerName(firstSlot ? 0 : 1);
    if (name == nullptr || maxLength <= 0) return DEFAULT_PEER_NAME;
    // Shorter than the maximum: the name is looked at no further than that.
    const void* end = std::memchr(name, '\0', static_cast<size_t>(maxLength));
    // With a maximum of 8, a 7-character name has its terminator at index 7 and is returned; an
    // 8-character one gives the default. An empty name passes and is returned empty.
    return end != nullptr ? name : DEFAULT_PEER_NAME;
}

void ApplyGameShowOverrides(int32_t gameMode) {
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    if (modes == nullptr) return;
    cGameModeGameShow::tOverrides overrides;
    overrides.mEvents = gConfig.override_minigame_events != 0;
    const int32_t events[] = {gConfig.override_minigame_event_1, gConfig.override_minigame_event_2,
                              gConfig.override_minigame_event_3, gConfig.override_minigame_event_4};
    const int32_t scores[] = {gConfig.player1_score, gConfig.player2_score, gConfig.player3_score,
                              gConfig.player4_score};
    // The local arrays hold four entries each, so MAX_EVENTS and NUM_PLAYERS must not exceed four.
    // Values are copied even when their override flag is off.
    for (int32_t i = 0; i < cGameModeGameShow::MAX_EVENTS; ++i) overrides.mEventTypes[i] = events[i];
    overrides.mRound = gConfig.override_gameshow_round != 0;
    overrides.mRoundCount = gConfig.current_gameshow_round;
    for (int32_t i = 0; i < cGameModeGameShow::NUM_PLAYERS; ++i) overrides.mScores[i] = scores[i];
    modes->GetGameModeGameShow()->ApplyGameShowOverrides(gameMode, overrides);
}

namespace {
// The quit's answers that mean the session is going down and the loading screen covers it.
bool IsQuitting(int32_t answer) { return answer == 2 || answer == 3; }
}  // namespace

void QuitOnlineGame() {
    cFEServicesWorld& world = *gWorld;
    world.ClearSessionFlags();
    if (world.GetSessionPlayerCount() > 1) {
        // Any answer but 2 or 3, including the neutral world's 0, goes to the title at once.
        if (IsQuitting(world.RequestOnlineQuit(world.IsHostOrOffline() ? QUIT_AS_HOST : QUIT_AS_CLIENT)))
            world.ShowLoading(HashName("HideBlack"), true);
        else
            ReturnToTitle();
    } else {
        world.FlushZombieAmbience();
        world.PostAudioEvent("QuitGame");
        world.RefreshPlayerData();
        // The order matters: the quit is requested only when an online object exists and no co-op
        // session is ready.
        if (!world.HasOnlineObject() || world.IsCoopSessionReady() ||
            !IsQuitting(world.RequestOnlineQuit(QUIT_AS_HOST)))
            ReturnToTitle();
        else
            world.ShowLoading(HashName("BlackLoad"), true);
    }
    world.ClearPendingName();
}

void ReturnToTitle() {
    cFEServicesWorld& world = *gWorld;
    if (world.IsDialogOpen()) world.DismissDialogs();
    // The target is set before the flow changes below.
    world.SetNavigationTarget(HashName("TitleScreen"), 1, 0);
    world.ClearSceneHudFlag();
    world.StopBackendMovies();
    if (world.WantsThanksForPlaying())
        world.GoToScreen("ThanksForPlaying");
    else
        world.SetFlow(LOAD_FE_FLOW);
}

bool IsRatingRestricted() { return gRatingSystem != nullptr && gRatingSystem->GetContentVariant(); }

void SetGameStateFlag(bool on) { gGameStateFlag = on; }
bool IsGameStateFlagSet() { return gGameStateFlag; }

void SetPlayerValue(int32_t player, int32_t value) {
    // Players -1 and 4 are both dropped before the world is asked.
    if (player < 0 || player >= NUM_PLAYERS) return;
    GetWorld().StoreProfilePlayerValue(player, value);
}

bool FEGoToScreen(uint32_t layoutHash) { return cFEManager::GoToScreen(layoutHash, nullptr); }

}  // namespace feservices
