// The in-game pause menu over the suspended game: its entries open a sub-screen inside the menu (case
// files, combo cards, status, notebook, options and, in the prologue, the bike parts), go to the map or
// the tutorials, or start the quit, load, new-game-plus and boot dialogs. It never ends the pause itself:
// resuming asks the co-op negotiation, and the game side closes the menu on every machine.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fesynchronizer.h"

class cFEText;
class cFEWidget;
class cFESubScreenManager;

// What the pause menu and the game-over and save menu ask of the game.
class cIGPauseWorld {
public:
    enum class eSetting { PAUSE_MENU_CASE_FILES, PROLOG_EXPERIENCE, E3_DEMO_EXPERIENCE };
    virtual ~cIGPauseWorld() = default;
    // ---- Holds ----
    virtual void SuspendViewports(const char* name) = 0;
    virtual void ResumeViewports(const char* name) = 0;
    virtual void ClearViewportSuspends() = 0;
    virtual void SetGameInputPaused(bool paused) = 0;
    // The save/load wrapper's state flag: a save or load is under way.
    virtual bool IsSaveLoadWorking() = 0;
    virtual void SetControllerState(int32_t state) = 0;
    virtual void PostAudioEvent(const char* name) = 0;
    virtual void PlayFESound(const char* name) = 0;
    virtual void HideGuideArrow() = 0;
    virtual void HideBlackUnderlay() = 0;
    virtual float GetSecondsSinceStart() = 0;
    // ---- Progress, settings and the clock ----
    virtual bool IsMapUnlocked() = 0;
    virtual bool IsCaseFilesUnlocked() = 0;
    virtual bool IsSettingOn(eSetting setting) = 0;
    virtual bool IsTutorialRequested(int32_t message) = 0;
    virtual void SetDemoQuitFlag() = 0;
    // The mission's state, -1 when there is no such mission.
    virtual int32_t GetMissionState(const char* name) = 0;
    // The time manager's two count-down flags are both set.
    virtual bool IsTimeUp() = 0;
    // The AV manager's partner and game-over flags.
    virtual bool IsPartnerFlagSet() = 0;
    virtual void ClearGameOverFlag() = 0;
    virtual void ReportPosition(const char* name) = 0;
    // ---- The session ----
    virtual int32_t GetSessionPlayerCount() = 0;
    virtual bool IsHostOrOffline() = 0;
    virtual bool IsOnlineCoop() = 0;
    virtual bool IsNetworkGameConnected() = 0;
    virtual bool IsSessionFullyConnected() = 0;
    // The partner's name, cut to maxLength: "Player" when there is none.
    virtual const char* GetPeerDisplayName(int32_t maxLength) = 0;
    // The other player's network name, null when there is none.
    virtual const char* GetNetPlayerName() = 0;
    virtual bool HasActiveUserList() = 0;
    virtual bool IsActiveUserSignedIn() = 0;
    virtual void StartSignIn() = 0;
    // The co-op client's quitting flag set; false without a co-op client.
    virtual bool MarkClientQuitting() = 0;
    // The local player's co-op record carries the flag.
    virtual bool HasLocalCoopRecordFlag(uint32_t flag) = 0;
    virtual bool ShowPeerGamerCard() = 0;
    virtual void QuitOnlineGame() = 0;
    // ---- Events ----
    // A negotiation for the local player (routing mode 0 normal, 3 host only).
    virtual void BroadcastNegotiation(int32_t operation, int32_t kind, int32_t mode) = 0;
    virtual void BroadcastQuitOnline(int32_t reason, bool boot) = 0;
    virtual void SendSyncMessage(uint32_t name) = 0;
    virtual bool ShowDialog(uint32_t key, cFEEventHandler* owner, const char* text) = 0;
    virtual bool ShowSafeWaitForRemote(cFEEventHandler* owner) = 0;
    virtual void GoToScreen(const char* layout) = 0;
    virtual const char* GetString(int32_t id) = 0;
};

class cFEIGPauseMaster : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 32;  // layout "IGPause"
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr const char* VIEWPORT_NAME = "PauseMenu";
    static constexpr int32_t CONTROLLER_STATE_FRONT_END = 4;
    static constexpr int32_t INPUT_BACK = 20;
    static constexpr int32_t INPUT_GAMER_CARD = 23;
    static constexpr int32_t INPUT_START = 35;
    static constexpr int32_t BOOT_TEXT = 0xDB;
    static constexpr int32_t BOOT_DIALOG_TEXT = 0x2D06;
    static constexpr int32_t SAVE_CONFIRM_TEXT = 0x7DC8;
    static constexpr int32_t WAIT_FOR_REMOTE_TEXT = 0x9B2B;
    static constexpr int32_t BIKE_PARTS_TUTORIAL = 17;
    // The open sub-screen; STATE_MENU is the entry list itself.
    enum eState : int32_t {
        STATE_CASE_FILES = 0,
        STATE_COMBO_CARDS = 1,
        STATE_STATUS = 2,
        STATE_NOTEBOOK = 3,
        STATE_MAP = 4,
        STATE_OPTIONS = 5,
        STATE_BIKE_PARTS = 6,
        STATE_MENU = 7
    };
    // The negotiation that asks to resume: operation 6 of the menu negotiation (kind 5).
    static constexpr int32_t RESUME_OPERATION = 6;
    static constexpr int32_t MENU_KIND = 5;

    static void SetDefaultWorld(cIGPauseWorld* world) { sDefaultWorld = world; }

    // Suspends the viewports under "PauseMenu" and pauses the game's input.
    cFEIGPauseMaster();
    // The suspension goes to the deferred resumption (the teardown row of the layout); the game's input
    // stays paused only while a save or load runs.
    ~cFEIGPauseMaster() override;

    bool Init() override { return true; }
    bool Enter(const tFENavParams* params) override;
    bool Update() override { return true; }
    bool HandleInput(int32_t code, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool SetInitialFocus() override;
    // The synchroniser's query: first field 0, kind 2, while the online service has its user list.
    bool OnOnlineNotification(int32_t kind, const void* data) override;

    void OnBack(int32_t slot);
    void Resume();
    void CloseSubScreen();
    void RefreshBootEntry(bool moveFocus, bool force);
    void RefreshGamerCardButton();
    void BroadcastBootPeer();
    bool ShowPeerGamerCard();

    int32_t GetState() const { return mState; }
    int32_t GetEntryMode() const { return mEntryMode; }
    bool IsCaseFilesAvailable() const { return mCaseFilesAvailable; }
    const char* GetBootText() const { return mBootText; }
    const char* GetBootDialogText() const { return mBootDialogText; }

    // One sub-screen entry: its event and sub-screen, the parameters it opens with, the three widgets
    // whose animations light it and the state it leaves the menu in.
    struct tSubScreen {
        const char* mEvent;
        const char* mSubScreen;
        bool mHasParams;
        tFENavParams mParams;
        const char* mAnims[3];
        int32_t mState;
    };

private:
    void BindWidgets();
    bool OpenSubScreen(const tSubScreen& entry);
    bool IsSubScreenBusy() const;
    bool OnOptionsEvent(uint32_t name, int32_t answer);
    void Navigate(const char* target, int32_t a, int32_t b);
    void ShowDialog(uint32_t key, const char* text = nullptr);
    void FocusWidget(cFEWidget* widget);
    void FocusFirstEntry();
    void StepRoot();
    void SetBootLabel();
    bool IsPrologue() const;
    bool IsDemo() const;

    cIGPauseWorld* mWorld = nullptr;
    bool mCaseFilesAvailable = true;
    int32_t mEntryMode = 6;
    int32_t mState = STATE_MENU;
    cFEWidget* mMain = nullptr;
    cFESubScreenManager* mSubScreens = nullptr;
    cFEWidget* mBoot = nullptr;
    cFEText* mBootLabel = nullptr;
    cFEWidget* mChangeStorage = nullptr;
    cFEWidget* mGamerCard = nullptr;
    char mBootText[TEXT_LENGTH] = {};
    char mBootDialogText[TEXT_LENGTH] = {};

    static inline cIGPauseWorld* sDefaultWorld = nullptr;
};
