// What the game-show frame screens (the wrapper, the subtitles, the sync warning, the splash and the
// pause menu) read and ask of the game: the level's minigame, the minigame manager's pending syncs, the
// show's movies and sounds, the broadcasts to the other machines and the front end's dialogs. The game's
// answers are these; the tests give their own.
#pragma once

#include <cstdint>

class cFEEventHandler;
class cMiniGameInterface;

namespace fegs {

constexpr int32_t NUM_TYPES = 11;
constexpr int32_t TYPE_BIKE_TUTORIAL = 5;
// The show's short name of a minigame type, used in its movie and texture names; null outside 0..10.
const char* ShortName(int32_t type);
// "gameshow/<short>intro.bik": the intro movie as the video action carries it (a name in the show's
// movie folder). False for a type outside 0..10.
bool IntroMovieName(int32_t type, char* out, int32_t size);
// "data/movies/gameshow/<short>intro_text.bik".
bool IntroTextMoviePath(int32_t type, char* out, int32_t size);
// "kxr_instruction_<short>.qzt"; the hamstro ball's page for a type outside 0..10.
void InstructionTextureName(int32_t type, char* out, int32_t size);

constexpr const char* BANTER_MOVIE = "203_kc_banter_05.bik";
constexpr const char* CASH_PRIZE_TEXTURE = "kxr_instruction_cashprizes.qzt";
constexpr const char* SPLASH_PACK = "data/frontend/gssplash.tex";

}  // namespace fegs

class cAVListener;
class cFEScreen;

// A local integer variable an audio event carries.
struct tGSAudioVariable {
    const char* mName;
    int32_t mValue;
};

class cFEGSWorld {
public:
    using tSyncCallback = void (*)(int32_t syncPoint, void* context);

    virtual ~cFEGSWorld() = default;
    // The world the screens read; null puts back the game's.
    static void Set(cFEGSWorld* world);
    static cFEGSWorld& Get();

    // The scene exists and runs its frames.
    virtual bool IsSceneReady();
    virtual float GetFrameTime();
    // The front-end manager's real frame time, which runs while the game is paused.
    virtual float GetRealFrameTime();
    // The minigame of the current level; null in the minigame arena and outside a level.
    virtual cMiniGameInterface* GetLevelMiniGame();
    // The minigame of the arena level the minigames asset manager chose (the arena's own when it has none).
    virtual cMiniGameInterface* GetArenaMiniGame();
    virtual bool IsGameShowFlow();
    virtual int32_t GetGameShowEventIndex();
    virtual int32_t GetGameShowEventCount();
    // The game data's match kind: 1 a ranked match.
    virtual int32_t GetMatchKind() { return 0; }  // neutral until online sessions

    virtual void AddPendingSync();
    virtual void RemovePendingSync();
    virtual int32_t GetPendingSyncs();
    virtual float GetPendingSyncTime();

    // Every machine plays the movie of the bare name (or "gameshow/" name) through the video action.
    virtual void BroadcastVideo(const char* name, bool playOnFrontEnd);
    // Queues a movie on the front-end movie queue at the cinematics volume.
    virtual bool QueueFrontEndMovie(const char* path);
    // The playing front-end movie's file name ("" for none) and frame (-1 for none).
    virtual const char* GetMovieName();
    virtual int32_t GetMovieFrame();
    virtual void StartScoreboard();
    virtual void StopScoreboard();

    virtual void PlaySound(const char* name);
    // "MinigameGameIntro" with the local variable "minigameGameType".
    virtual void PostIntroAudio(int32_t type);
    virtual void FlushZombiance();
    virtual void SetCameraIntroMode(int32_t type);
    // The environment manager's render switch.
    virtual void SetRenderSwitch(bool on);
    virtual bool GoToScreen(uint32_t nameHash);

    // A sync point every machine must reach; false when nothing broadcast it (the callback is not called).
    virtual bool BroadcastSyncPoint(int32_t syncPoint, tSyncCallback callback, void* context);
    // The sync point's callback is no longer wanted (its screen goes).
    virtual void CancelSyncPoint(int32_t syncPoint);
    virtual void BroadcastQuit(int32_t reason);
    // The online game's network session is not ready for co-op.
    virtual bool IsSessionNotReadyForCoop() { return false; }  // neutral until online sessions
    // Back to the show's lobby with the minigame, staying in the network game.
    virtual void ReturnToGameShowLobby(cMiniGameInterface*) {}  // neutral until menus
    virtual bool ShowDialog(uint32_t key, cFEEventHandler* owner);
    virtual bool ShowKeyboardPrompts();
    // The controller slot of the local player's actor; 16 (every slot) without one.
    virtual int32_t GetLocalControllerSlot();

    // The splash's texture pack: opened, a texture of it by name (-1 when none), released.
    virtual bool OpenSplashPack();
    virtual int32_t LoadSplashTexture(const char* name);
    virtual void ReleaseTexture(int32_t* handle);
    virtual void CloseSplashPack();

    virtual const char* GetString(int32_t id);

    // ---- What the event HUD asks ----
    virtual void AddAVListener(cAVListener* listener);
    virtual void RemoveAVListener(cAVListener* listener);
    virtual void PostAVEvent(int32_t id);
    // The minigame is ready: the minigame manager raises its intro.
    virtual void NotifyMiniGameReady();
    // The event is played inside a story mission's televised match.
    virtual bool IsMissionMatch();
    // An audio event with its local variables.
    virtual void PostAudio(const char* name, const tGSAudioVariable* variables, int32_t count);
    virtual void SetGlobalAudioParam(const char* name, float value);
    virtual void SetControllerState(uint32_t state);
    virtual void SetCameraPlayMode(int32_t type);
    virtual void SetCameraResultsMode();
    virtual void PlayMiniGameStart();
    virtual bool RequestNavigation(cFEScreen* screen, uint32_t target, int32_t a, int32_t b);
    virtual void SendEventToMissions(uint32_t eventHash);
    // The game-show record's rank of a player in the event.
    virtual int32_t GetGameShowRank(int32_t player);
    // The local machine's player number.
    virtual int32_t GetLocalPlayer() { return 0; }  // neutral until online sessions
    // The active user's peer client exists and has its start flag set.
    virtual bool IsPeerStarted() { return false; }  // neutral until online sessions
    // The player has a peer in the active user's online client.
    virtual bool HasPeer(int32_t) { return false; }  // neutral until online sessions
    // The shooting gallery's jammed flag of a player.
    virtual bool IsPlayerJammed(int32_t) { return false; }  // neutral until online sessions
    // Kind 5 of the negotiation broadcast for the player, operation 0.
    virtual void BroadcastNegotiation(int32_t player);
};
