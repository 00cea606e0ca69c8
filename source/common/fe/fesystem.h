// The game side of the front end: one object, made at start-up in the first of its three heaps, that
// owns the front-end manager's game objects (screen manager, screen factory, sound player, record pool,
// synchroniser, save and load wrapper), loads the resident packs, picks the display language and drives
// the front end once a frame: its movie, its manager, the wrapper and the synchroniser.
#pragma once

#include <cstdint>

constexpr uint32_t FE_STRUCTURES_HEAP_SIZE = 0x29e000;
constexpr uint32_t FE_ASSETS_HEAP_SIZE = 0x7a0800;
constexpr uint32_t FE_MG_ASSETS_HEAP_SIZE = 204800;

class cFEScreenManager;
class cFEScreenFactory;
class cFESoundPlayer;
class cFESynchronizer;
class cFESaveLoadWrapper;
class cFEDelayedCommandQueue;

class cFESystem {
public:
    static cFESystem* Instance();

    // The five start-up words the front-end manager is made from.
    struct tSettings {
        int32_t mDrawParameter = 6;
        int32_t mStructuresHeap = 0;
        int32_t mAssetsHeap = 0;
        int32_t mMiniGameAssetsHeap = 0;
        int32_t mSwapButtons = 0;
    };
    cFESystem(void* structuresBlock, void* assetsBlock, const tSettings& settings);
    virtual ~cFESystem();
    cFESystem(const cFESystem&) = delete;
    cFESystem& operator=(const cFESystem&) = delete;

    // The game's objects exist: the front-end manager takes its four slots and the synchroniser attaches.
    void AttachToManager();
    // Before the online system goes.
    void DetachOnline();
    // The front end's frame, frame time in seconds.
    void UpdateFrame(float seconds);
    // The structures heap's index.
    int32_t GetHeap() const;
    void Shutdown();
    bool GetSwapButtons() const { return mSwapButtons; }

    // A front-end pack by name: the archive whole, the texture set asynchronously; it stays until it is
    // unloaded by name. False when it could not be recorded.
    static bool LoadPack(const char* name);
    // The front-end movie queue is stopped and the movie flag cleared (a cinematic ends or is cut).
    static void StopFrontEndMovies();

    bool IsMovieActive() const { return mMovieActive; }
    // The movie queue told of a waiting movie.
    void NoteMovieQueued();
    // A front-end sound cue ("FESelect", "FEScroll", "FEDialogShow"); flag bit 0 plays it whatever
    // played during the input. True when it was posted.
    bool PlaySound(const char* cue, uint32_t flags);
    // The sound player around an action the event manager dispatches.
    void BeginInput(int32_t action);
    void EndInput();
    // The screens' frame as the front-end manager's update runs it: the set the flows name, then the
    // screen manager with its event manager.
    void UpdateScreens(float timeStep, bool runEvents);
    // The front end's screens drawn through its camera (the front-end scene's render).
    static void Render();
    // A front-end action given by the test interpreter, as if pressed on the first pad; false when no
    // screen took it.
    static bool OfferFrontEndCommand(int32_t command);
    // The front end at rest, as a picture of it wants it: no loading screen, an active screen, no
    // navigation waiting or screen leaving, no modal animation or busy screen, no dialog closing and no
    // save or load running (the screen it ends on is not up yet).
    static bool IsSettled();
    // A front-end dialog that takes the pads, or a front-end movie, holds the game: the missions stand.
    static bool IsGameHeld();
    // The front end's events taken before the screens see them (the dialogs raised by name); the hook
    // answers true for an event it took.
    using tEventHook = bool (*)(int32_t kind, uint32_t name, int32_t value);
    static void SetDialogEventHook(tEventHook hook) { mDialogEventHook = hook; }
    // The test interpreter's "navigate": the current screen asked to navigate to that node; false when
    // there is no screen or the request fails.
    static bool NavigateCurrentScreen(const char* node);
    // The test interpreter's "CustomAction": the event {3, action, argument} for the active user,
    // queued as the game's own are and delivered with them.
    static bool SendCustomAction(uint32_t action, uint32_t argument);
    bool mHudActive = false;
    bool mLobbyFlag = false;
    // The sniper scope's mode: set by the reticle while it shows the sniper reticle.
    static inline bool mSniperMode = false;

    // The screen sets: each groups the screens of one phase of the game with its path files. 0 is no
    // set.
    static constexpr int32_t NO_SCREEN_SET = -1;
    static constexpr int32_t SCREEN_SET_NONE = 0;
    static constexpr int32_t SCREEN_SET_STARTUP = 1;
    static constexpr int32_t SCREEN_SET_LEGAL_SCREEN = 2;
    static constexpr int32_t SCREEN_SET_ZQT_INTRO = 3;
    static constexpr int32_t SCREEN_SET_FRONT_END = 4;
    static constexpr int32_t SCREEN_SET_FE_TO_GAME = 5;
    static constexpr int32_t SCREEN_SET_LOADING = 6;
    static constexpr int32_t SCREEN_SET_IN_GAME = 7;
    static constexpr int32_t SCREEN_SET_KXR_MATCH = 8;
    static constexpr int32_t SCREEN_SET_FE_TO_GAME_SHOW = 9;
    static constexpr int32_t SCREEN_SET_GAME_SHOW = 10;
    static constexpr int32_t NUM_SCREEN_SETS = 10;
    // The set's name ("Startup" ... "GameShow"), "" for none; its global path file, "" for a set
    // without path files.
    static const char* GetScreenSetName(int32_t screenSet);
    static const char* GetScreenSetGlobalPathFile(int32_t screenSet);
    // Makes the set the front end's root; its change is handled on the front end's next update.
    static void SetScreenSet(int32_t screenSet);
    // The same, with the change handled at once.
    static void SwitchScreenSet(int32_t screenSet);
    // The current set, 0 for none.
    static int32_t GetScreenSet() { return mScreenSet; }
    // The set whose change waits for the next update, NO_SCREEN_SET for none.
    static int32_t GetPendingScreenSet() { return mPendingScreenSet; }
    // The sets that lead out of the front end hand over to their game flow.
    static void RunScreenSetFlow(int32_t screenSet);
    // The front end's frame: a set change left for it runs here, then the front end's own frame.
    static void Update(float seconds);
    // Every screen of the screen list exited and deleted, and both flows of the navigation gone (the
    // missions do it before they load other in-game packs).
    static void UnloadAllScreens();
    // The screen manager's loading screen, for the flows (whose front-end flow state shares its name
    // with the flow file's class and so does not see the screen manager); nothing without one.
    static bool HasScreenManager();
    static void ActivateLoading(uint32_t kind, bool fade);
    static bool BeginLoading();
    static bool IsLoadingBlocking();
    static void SetLoadingMessage(int32_t priority, const char* text, int32_t first, int32_t second);
    static void ClearLoadingMessage();

private:
    // The set's change: the screen manager's start-up work for it, or only its flow without one.
    static void OnScreenSetChanged();
    void UpdateMovie(float seconds);

    cFEScreenManager* mScreenManager = nullptr;
    cFEScreenFactory* mScreenFactory = nullptr;
    cFESoundPlayer* mSoundPlayer = nullptr;
    void* mRecordPool = nullptr;
    cFESynchronizer* mSynchroniser = nullptr;
    cFESaveLoadWrapper* mSaveLoadWrapper = nullptr;
    cFEDelayedCommandQueue* mCommandQueue = nullptr;
    void* mStructuresBlock = nullptr;
    bool mEnabled = false;
    bool mMovieActive = false;
    bool mMovieStartedSent = false;
    bool mSwapButtons = false;
    int32_t mHeap = 0;

    static inline int32_t mScreenSet = SCREEN_SET_NONE;
    static inline int32_t mPendingScreenSet = NO_SCREEN_SET;
    static inline int32_t mScreenCloses = 0;
    static inline tEventHook mDialogEventHook = nullptr;
};

// The front end's set-up step of start-up: its three heaps, then the front-end system in the first;
// the system stays null when that fails (no front end then).
void CreateFESystem();
void DestroyFrontEnd();
int32_t GetFrontEndHeap(int32_t index);  // 0 structures, 1 assets, 2 minigame assets; -1 when absent

// The pack names of the front end's pack types 0 to 4, with a "p" under the prologue; "" for another.
const char* GetFEPackName(int32_t type);
// The display language index 0 to 7: the "display_language" setting, else the registry stand-in's
// "Language" value, else the user's language.
int32_t GetFELanguage();
// The primary-language id (its low 10 bits) as the index.
int32_t GetLanguageFromLanguageId(uint32_t languageId);
// The region of the "region" setting: its index in the region table, 1 for an unknown name.
int32_t GetRegionIndex();
// The fonts of the current language made again (the render device was reset).
void ReloadFEFonts();
