// Small services the front end's screens share: the name shown for the session's other player, the
// machine's rating restriction, the front end's game-side state flag that the story clock clears, and the
// profile's per-player values.
#pragma once

#include <cstdint>

// What these services ask of the game: the online session's peers and quit, and the parts of the game
// that a quit to the title stops. The game answers what is built; the session's parts wait for it.
class cFEServicesWorld {
public:
    virtual ~cFEServicesWorld() = default;
    // The name of the session peer in that slot; null when the client has none there.
    virtual const char* GetSessionPeerName(int32_t) { return nullptr; }  // neutral until online sessions
    // The client's session flag and the synchroniser's pending-recreate flag cleared.
    virtual void ClearSessionFlags() {}                    // neutral until online sessions
    virtual int32_t GetSessionPlayerCount() { return 1; }  // a player alone when nothing answers
    virtual bool IsCoopSessionReady() { return false; }    // neutral until online sessions
    // The online object asked to quit (3 as host or offline, 7 as client); its answer, 0 without one.
    virtual int32_t RequestOnlineQuit(int32_t) { return 0; }
    virtual bool HasOnlineObject() { return false; }
    virtual bool IsHostOrOffline() { return true; }
    virtual void FlushZombieAmbience() {}
    virtual void PostAudioEvent(const char*) {}
    virtual void RefreshPlayerData() {}
    // The loading screen of that kind ("BlackLoad", "HideBlack") with its fade.
    virtual void ShowLoading(uint32_t, bool) {}
    // The game's pending mission name emptied.
    virtual void ClearPendingName() {}
    virtual bool IsDialogOpen() { return false; }
    virtual void DismissDialogs() {}
    // The front end's navigation target with its two parameters.
    virtual void SetNavigationTarget(uint32_t, int32_t, int32_t) {}
    virtual void ClearSceneHudFlag() {}  // neutral until in-game screens
    virtual void StopBackendMovies() {}
    // The demo's ending screen instead of the title: the setting, no invite in progress and the profile's
    // wish.
    virtual bool WantsThanksForPlaying() { return false; }  // neutral until menus
    virtual void GoToScreen(const char*) {}
    virtual void SetFlow(int32_t) {}

    // What the teardown rows of the screens ask for.
    virtual void SetControllerState(int32_t) {}
    virtual void RequestTutorial(int32_t) {}
    // The name handed to the screen manager, which resumes the viewports on its next update.
    virtual void DeferViewportResume(const char*) {}
    virtual void SuspendRumble() {}
    virtual void StopScoreboardMovie() {}
    virtual void MarkLockerRoomLeft() {}        // neutral until menus
    virtual void ClearProfileGameShowFlag() {}  // neutral until menus
    virtual void ForgetMapTarget() {}           // neutral until in-game screens
    virtual void StoreMapPage(int32_t) {}       // neutral until in-game screens
    // The pads' state the map screen held, given back.
    virtual void ReleaseControllerOverride(const char*) {}  // neutral until in-game screens
    virtual void ReleaseLeaderboardRead() {}                // neutral until online sessions
    // One of the profile's four per-player values.
    virtual void StoreProfilePlayerValue(int32_t, int32_t) {}  // neutral until menus
};

namespace feservices {

// The world the services read; null puts back the neutral one (no peers).
void SetWorld(cFEServicesWorld* world);
cFEServicesWorld& GetWorld();

// The peer of slot 1 (slot 0 with the flag) when the co-op client has one and its name is shorter than
// the maximum; "Player" otherwise, so a name that would not fit is never shown cut.
constexpr const char* DEFAULT_PEER_NAME = "Player";
const char* GetPeerDisplayName(int32_t maxLength, bool firstSlot);

// A game-show session's start-up overrides ("override_minigame_events" with its four events,
// "override_gameshow_round" with "current_gameshow_round" and the four players' scores) applied to the
// profile's game-show record for the session's game mode.
void ApplyGameShowOverrides(int32_t gameMode);

// Leaving a game for the title from a pause menu. With other players in the session the online object
// quits it and a loading screen shows while it does; alone, the game's sounds and progress are settled
// first. The title comes through ReturnToTitle.
constexpr int32_t QUIT_AS_HOST = 3;
constexpr int32_t QUIT_AS_CLIENT = 7;
constexpr int32_t LOAD_FE_FLOW = 2;
void QuitOnlineGame();
// Dialogs dismissed, the title screen made the navigation target, the scene's HUD and the movies
// stopped, then the flow that loads the front end (or the demo's ending screen).
void ReturnToTitle();

// The restriction byte of the machine's game-rating system; false without one.
bool IsRatingRestricted();

// One byte of the front end's game-side state: the story clock clears it when a game ends outside a
// network game; the in-game screens set it and read it.
void SetGameStateFlag(bool on);
bool IsGameStateFlagSet();

// A per-player value kept in the profile for player 0 to 3; any other index is ignored.
constexpr int32_t NUM_PLAYERS = 4;
void SetPlayerValue(int32_t player, int32_t value);

// The screen of that layout name's hash through the front-end manager, with no parameters.
bool FEGoToScreen(uint32_t layoutHash);

}  // namespace feservices
