// The save-slot screen every purpose goes through: starting or continuing the story, choosing the
// character to join or host a co-op game with, saving and loading from the game, cashing out and
// merging the other edition's data. The purpose is the entry mode of the navigation block {1, mode}.
// Its small sibling lists the other edition's three saves and hands the chosen one to it.
#pragma once

#include <cstdint>

#include "source/common/fe/fesynchronizer.h"

class cFEWidget;
class cFEText;
struct tSaveSlotSummaryEntry;

// What the slot screens ask of the game beyond the synchroniser's services: the save wrapper, the
// player record, the new game, the editions and the co-op client's received data. The game's one form
// answers over the built objects; the tests give a recording one.
class cFEGameSelectServices : public cFESyncServices {
public:
    // ---- The save wrapper ----
    virtual bool StartOperation(int32_t operation, bool retry);
    virtual void EndOperation();
    virtual void CheckDevice();
    virtual bool IsDeviceMissing();
    // ---- The player record and the new game ----
    virtual void ResetPlayerRecord();
    virtual void PostLeaderboardValue();
    virtual int32_t GetCashInHand();
    virtual void SetCashInHand(int32_t cash);
    virtual void SetupNewGame();
    virtual void SetNewGameMarker();
    virtual void BroadcastNegotiate(int32_t kind, int32_t operation);
    // Whether the game state manager's player flag 16 is set for the local player.
    virtual bool LocalPlayerFlag16();
    virtual bool IsPrologueEdition();
    virtual bool IsDemoEdition();
    // ---- The online side ----
    virtual bool IsActiveUserSignedIn();
    virtual bool IsNetworkGameConnected() { return false; }  // neutral until online sessions
    virtual bool IsMeshUp() { return false; }                // neutral until online sessions
    virtual void StartJoinStep() {}                          // neutral until online sessions
    virtual void EnableOnlineLogging() {}                    // neutral until online sessions
    // The game data the peer-to-peer client received for a joining player (its state 2), null while it
    // holds none; DropReceivedGameData frees its buffers.
    virtual const uint8_t* GetReceivedGameData(int32_t*) { return nullptr; }  // neutral until online sessions
    virtual void DropReceivedGameData() {}                                    // neutral until online sessions
    // The received game data taken as the player's: false (nothing replaced) when it is not whole.
    virtual bool TakeReceivedGameData(const uint8_t* data, int32_t size);
    virtual void PlayFESound(const char* name);
};

namespace fegameselect {
// The slot layouts that choose the first focus.
constexpr int32_t LAYOUT_SAVE = 0;
constexpr int32_t LAYOUT_LOAD = 1;
constexpr int32_t LAYOUT_OTHER = 2;
constexpr int32_t FOCUS_NEW_SAVE = 3;
constexpr int32_t FOCUS_NONE = 4;
constexpr int32_t CASE_BASE_ID = 81551;
constexpr int32_t CASE_NOT_LOADABLE_CONNECTED = 442;
constexpr int32_t FRAME_NO_CASE = 22;
constexpr int32_t FRAME_PROLOGUE_NOT_RESUMABLE = 5;
constexpr int32_t TEXT_LENGTH = 128;
constexpr float JOIN_WAIT_SECONDS = 30.0f;
// The largest game data a peer hands a joining player.
constexpr int32_t MAX_RECEIVED_DATA = 262144;
constexpr int32_t JOIN_FAILED_TIMEOUT = 15;
constexpr uint32_t WIDGET_DISABLED = 8;
constexpr uint32_t CONTROLLER_STATE_GAME_SELECT = 4;
constexpr uint32_t CONTROLLER_STATE_ALWAYS_SHOW_MOUSE = 1;
// The front-end input codes the screens take.
constexpr int32_t INPUT_BACK = 20;
constexpr int32_t INPUT_NEW_GAME_PLUS = 22;
constexpr int32_t INPUT_NEW_GAME_PLUS_KEY = 52;
constexpr int32_t INPUT_SWALLOWED = 23;

// The folded mode of an entry parameter, with the two flags 11..13 carry.
struct tEntryMode {
    int32_t mMode = 0;
    bool mNegotiate = false;
    bool mQuitAfterSave = false;
};
tEntryMode FoldEntryMode(int32_t parameter);
int32_t SlotLayoutOf(int32_t parameter);
// The retry operation of a mode; 13 (none) above 13.
int32_t ModeToRetryOperation(int32_t mode);
// The case image frame of a used, resumable slot (the edition's rule), always inside 0..frameCount-1
// for a positive frame count.
int32_t CaseImageFrame(int32_t caseId, bool failed, bool blacked, bool prologueEdition, int32_t frameCount);
// Line A of a used, resumable slot: the day and the clock on the 12-hour dial through string 428 (morning)
// or 429; an hour outside 0..24 or a minute outside 0..59 gives the empty line.
void FormatDayAndTime(char* out, int32_t outSize, int32_t day, int32_t hour, int32_t minute);
// The text of a string id cut to the buffer and always terminated (" " for an id that misses).
void CopyStringText(char* out, int32_t outSize, int32_t id);
}  // namespace fegameselect

// The widgets of one slot entry.
struct tFEGameSelectSlotWidgets {
    cFEWidget* mEntry = nullptr;
    cFEText* mCase = nullptr;
    cFEWidget* mCaseImage = nullptr;
    cFEWidget* mCaseFail = nullptr;
    cFEWidget* mCaseBlacked = nullptr;
    cFEText* mDay = nullptr;
    cFEText* mTime = nullptr;
};

// The profile box both screens show.
struct tFEGameSelectProfileWidgets {
    cFEText* mGamerTag = nullptr;
    cFEText* mLevel = nullptr;
    cFEText* mPrestigePoints = nullptr;
    cFEText* mMoney = nullptr;
};

class cFEMMGameSelect : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 15;  // layout "GameSelect"
    // The game's services unless given; they outlive the screen.
    explicit cFEMMGameSelect(cFEGameSelectServices* services = nullptr);
    ~cFEMMGameSelect() override;
    // The services the screens the factory makes use (both slot screens); null gives the game's back.
    static void SetDefaultServices(cFEGameSelectServices* services);

    bool Init() override { return true; }
    bool Enter(const tFENavParams* params) override;
    void Reset() override;
    bool Update() override;
    bool HandleInput(int32_t code, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    bool OnOnlineNotification(int32_t kind, const void* data) override;

    // The steps the events and the update run, public for the tests.
    void RefreshSlots();
    void RefreshProfile();
    void SlotPressed(int32_t slot);
    void SlotChosen(int32_t slot);
    void Back();
    void StartOrJoin();
    void JoinFailed(int32_t code);
    bool AcceptsSyncQuery(const tOnlineNotification& note);
    // The join wait's clock, in seconds; the update advances it by the front end's step.
    void AdvanceClock(float seconds) { mNow += seconds; }

    int32_t GetFocusedIndex() const { return mFocusedIndex; }
    bool IsJoinWaiting() const { return mJoinWaiting; }
    bool IsStarting() const { return mStarting; }
    bool AreAllSlotsUsed() const { return mAllSlotsUsed; }
    int32_t GetPendingSlot() const { return mPendingSlot; }
    const char* GetProfileText(int32_t which) const { return which >= 0 && which < 3 ? mProfileText[which] : ""; }

private:
    void BindWidgets();
    void OfferNewGamePlus();
    void QuitGame();
    void ShowDialog(uint32_t key, int32_t textId = 0);
    void FinishOperation();
    void EndRemoteWait();
    bool IsLoadLayoutMode() const;
    bool IsSearching();
    void OnDeviceDialog(uint32_t answer);
    bool OnEvent(uint32_t name, int32_t value);

    cFEGameSelectServices* mServices;
    tFEGameSelectSlotWidgets mSlots[3];
    cFEWidget* mSlotList = nullptr;
    cFEWidget* mNewSave = nullptr;
    cFEText* mNewSaveText = nullptr;
    cFEWidget* mNewGamePlusHint = nullptr;
    cFEWidget* mTitle = nullptr;
    cFEText* mScreenTitle = nullptr;
    tFEGameSelectProfileWidgets mProfile;
    cFEWidget* mBackground = nullptr;
    cFEWidget* mDeviceButton = nullptr;
    char mLineA[3][fegameselect::TEXT_LENGTH] = {};
    char mLineB[3][fegameselect::TEXT_LENGTH] = {};
    char mProfileText[3][fegameselect::TEXT_LENGTH] = {};
    int32_t mFocusedIndex = 0;
    int32_t mCaseBaseId = fegameselect::CASE_BASE_ID;
    bool mAllSlotsUsed = false;
    bool mAutoDialogPending = false;
    bool mSignedIn = false;
    int32_t mMode = 0;
    int32_t mSlotLayout = fegameselect::LAYOUT_LOAD;
    int32_t mPendingSlot = 3;
    float mJoinWaitStart = 0.0f;
    float mNow = 0.0f;
    bool mJoinWaiting = false;
    bool mNegotiate = false;
    bool mQuitAfterSave = false;
    bool mStarting = false;
    bool mInPlay = false;
};

class cFEMMPrologueGameSelect : public cFECustomScreen {
public:
    static constexpr int32_t SCREEN_ID = 19;  // layout "PrologueGameSelect"
    explicit cFEMMPrologueGameSelect(cFEGameSelectServices* services = nullptr);

    bool Init() override;
    void Reset() override;
    bool HandleInput(int32_t code, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

    void RefreshSlots();
    void RefreshProfile();

private:
    cFEGameSelectServices* mServices;
    tFEGameSelectSlotWidgets mSlots[3];
    tFEGameSelectProfileWidgets mProfile;
    char mLineA[3][fegameselect::TEXT_LENGTH] = {};
    char mLineB[3][fegameselect::TEXT_LENGTH] = {};
    char mProfileText[3][fegameselect::TEXT_LENGTH] = {};
    int32_t mFocusedIndex = 0;
    bool mSignedIn = false;
};
