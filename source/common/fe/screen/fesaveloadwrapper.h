// The one object through which the front end reads and writes the save file: the options record with
// the slot headers, the player's profile and three slots of game progress. It drives the save device one
// step a frame, shows the save dialogs and tells the active screen when a load or save is done.
#pragma once

#include <cstdint>
#include <memory>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/storage/savedevice.h"

class cGameOptions;
struct tSaveSlotSummaryEntry;

class cFESaveLoadWrapper : public cFEEventHandler, public cSaveDeviceListener {
public:
    enum eOperation : int32_t {
        OP_BOOT = 0,
        OP_CHOOSE_SAVE_DEVICE = 1,
        OP_CHOOSE_LOAD_DEVICE = 2,
        OP_SAVE_PROFILE = 3,
        OP_SAVE_SLOT = 4,
        OP_LOAD_CHARACTER = 5,
        OP_SAVE_GAME = 6,
        OP_LOAD_GAME = 7,
        OP_SAVE_PROFILE_QUIET = 8,
        OP_SAVE_GAME_DATA = 9,
        OP_CONVERT_OTHER_EDITION = 10,
        OP_READ_OTHER_EDITION = 11,
        OP_MERGE_OTHER_EDITION = 12,
        OP_NONE = 13,
    };
    // The edition containers' name strings; the full game's is the save device's first kind.
    static constexpr int32_t CONTAINER_FULL = 31900;
    static constexpr int32_t CONTAINER_PROLOGUE = 31901;
    static constexpr int32_t CONTAINER_EPILOGUE = 31902;
    static constexpr int32_t TITLE_FULL = 31903;
    static constexpr int32_t TITLE_PROLOGUE = 31904;
    static constexpr int32_t DESCRIPTION_FULL = 31906;
    static constexpr int32_t DESCRIPTION_PROLOGUE = 31907;
    // A carried-over slot's header shows this text as its title.
    static constexpr int32_t TEXT_CARRIED_OVER = 31907;
    static constexpr int32_t TEXT_TRANSFER_DONE = 31955;
    static constexpr int32_t TEXT_TRANSFERRING = 31956;
    static constexpr int32_t TEXT_TRANSFER_FAILED = 31957;
    static constexpr int32_t TEXT_TRANSFER_WRITE_FAILED = 31959;
    static constexpr int32_t TEXT_SAVE_DONE = 32019;
    static constexpr int32_t TEXT_SAVE_FAILED = 32020;
    static constexpr int32_t TEXT_SAVING = 32003;
    static constexpr int32_t TEXT_LOADING = 32029;
    static constexpr int32_t SLOT_BASE = 3000;
    static constexpr int32_t SLOT_SIZE = 100000;
    static constexpr int32_t FILE_SIZE = cSaveDevice::FRONT_END_PAYLOAD_SIZE;
    static constexpr int32_t NUM_SLOTS = 3;
    static constexpr int32_t MAX_PROBES = 4;
    static constexpr int32_t NAME_LENGTH = 16;
    static constexpr int32_t TEXT_LENGTH = 260;
    // A carried-over header: a first value above this becomes the cap, with the cap's second value.
    static constexpr int32_t CARRIED_LEVEL_LIMIT = 4;
    static constexpr int32_t CARRIED_LEVEL_CAP = 5;
    static constexpr int32_t CARRIED_POINTS_AT_CAP = 80000;
    static constexpr int32_t CARRIED_MONEY = 2000;
    // The progress flags a carried-over save raises.
    static constexpr int32_t FIRST_CARRIED_FLAG = 1;
    static constexpr int32_t LAST_CARRIED_FLAG = 4;

    // Post-load states.
    static constexpr int32_t POST_LOAD_IDLE = 0;
    static constexpr int32_t POST_LOAD_READING = 1;
    static constexpr int32_t POST_LOAD_READ = 2;
    static constexpr int32_t POST_LOAD_DIALOG_CLOSED = 3;
    static constexpr int32_t POST_LOAD_RESPAWNED = 4;
    static constexpr int32_t POST_LOAD_WAIT_FOR_GAME = 5;
    static constexpr int32_t POST_LOAD_READY = 6;

    // What it asks of the game; each stays null where there is none (the tests give their own).
    struct tWorld {
        // The game written into a slot of the payload through the save step that fills its header.
        bool (*mSaveGame)(uint8_t* payload, int32_t size, int32_t slot) = nullptr;
        // The player's button records cleared as an operation starts.
        void (*mResetButtons)() = nullptr;
        // The broadcast that respawns the local player after a load.
        void (*mRespawnPlayer)() = nullptr;
        // A dialog by key with its text, and whether one is open; a dialog closed.
        void (*mShowDialog)(cFESaveLoadWrapper* owner, uint32_t key, const char* text) = nullptr;
        bool (*mIsDialogOpen)(uint32_t key) = nullptr;
        void (*mCloseDialog)(cFESaveLoadWrapper* owner, uint32_t key) = nullptr;
        // A front-end event for the active screen.
        void (*mSendToActiveScreen)(const tFEEventRecord& event) = nullptr;
        // Told of each done event by name (the test interpreter's reply).
        void (*mDone)(const char* name) = nullptr;
        // Whether the device holds another edition's container (string id 31901 or 31902) as its save
        // kind of the same offset. The game is one edition: null there, so only the full game's is probed.
        bool (*mHasContainer)(int32_t container) = nullptr;
        // Whether the gameplay flow runs: a load into it empties the player's carry slots first, and a
        // full load reloads the scene between two renderer flushes.
        bool (*mIsGameplayFlowRunning)() = nullptr;
        void (*mResetCarrySlot)(int32_t slot) = nullptr;
        void (*mReloadScene)() = nullptr;
        // The scene's state value a character load leaves.
        void (*mSetSceneState)(int32_t value) = nullptr;
    };
    static constexpr int32_t NUM_CARRY_SLOTS = 7;
    static constexpr int32_t SCENE_STATE_CHARACTER_LOADED = 17;
    // Over the game's own answers.
    cFESaveLoadWrapper();
    explicit cFESaveLoadWrapper(const tWorld& world);
    ~cFESaveLoadWrapper() override;

    // The front end's one wrapper, null before the front end exists.
    static cFESaveLoadWrapper* Get() { return sInstance; }
    static void SetInstance(cFESaveLoadWrapper* wrapper) { sInstance = wrapper; }
    // An operation runs: the game keeps the other player's ride out of what it saves meanwhile.
    static bool IsSaveFlagSet() { return sInstance != nullptr && sInstance->mActive; }

    // An operation (0 to 12) with the caller's value; false while one runs or for an operation this
    // edition has no data for.
    bool StartOperation(int32_t operation, bool value);
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnSaveDeviceStatus(uint32_t status) override;
    // The frame: the device's step, the requested read or write, the post-load state, the start-up.
    void Update();
    bool IsBusy() const { return mBusy || (mActive && !mDeviceForgotten); }
    void ForgetDevice() { mDeviceForgotten = true; }
    void Cancel();

    int32_t GetOperation() const { return mOperation; }
    int32_t GetPostLoadState() const { return mPostLoadState; }
    bool IsActive() const { return mActive; }
    // The measured layout: options, slot-header table, profile, a slot's first part.
    int32_t GetOptionsSize() const { return mOptionsSize; }
    int32_t GetHeaderTableSize() const { return mHeaderTableSize; }
    int32_t GetProfileSize() const { return mProfileSize; }
    int32_t GetSecondProfilePartSize() const { return mSecondProfilePartSize; }
    int32_t GetSlotFirstPartSize() const { return mSlotFirstPartSize; }
    // The containers opened by the last operation, in order (string ids).
    int32_t GetProbeCount() const { return mProbeCount; }
    int32_t GetProbe(int32_t index) const { return index >= 0 && index < mProbeCount ? mProbes[index] : 0; }
    int32_t GetReadCount() const { return mReadCount; }
    int32_t GetWriteCount() const { return mWriteCount; }

    // The front area's parts read from a payload into a copy of the options; the options are replaced
    // only when every part is whole and in range. With the profile the unlock and statistics sections are
    // read too. False for a damaged part.
    bool ReadFrontArea(const uint8_t* payload, int32_t size, cGameOptions& options, bool withProfile);
    // The stored slot-header table and each slot's header values alone, checked whole.
    bool ReadSlotHeaders(const uint8_t* payload, int32_t size, cGameOptions& options);
    // The profile's second part (the tracker's progress flags and lifetime statistics) read from a
    // payload; a load of a slot takes it with the slot. False for a damaged part.
    bool ReadSecondProfilePart(const uint8_t* payload, int32_t size);
    // The front area and each slot's header values written into a payload.
    bool WriteFrontArea(uint8_t* payload, int32_t size, cGameOptions& options);
    // Another edition's save taken as this edition's, in place: its front area read and checked, the
    // carried progress flags raised, each slot cleared past its first part and its header adjusted, the
    // front area written back. Nothing is written outside the payload's size; false for a damaged or
    // short payload.
    bool ConvertOtherEdition(uint8_t* payload, int32_t size);
    // A carried-over header: a first value above 4 becomes 5 with 80,000 as second value, a positive
    // first value marks the slot used with its title text, the third value becomes 2000.
    static void AdjustCarriedHeader(tSaveSlotSummaryEntry& header);
    // The other edition's slots read by operation 11, held for the merge of operation 12.
    bool HasTransferData() const { return mTransferBuffer != nullptr; }

private:
    enum eStep : int32_t { STEP_NONE, STEP_SELECT, STEP_OPEN, STEP_READ, STEP_WRITE };
    void MeasureLayout();
    void OpenContainer(int32_t container);
    void OnContainerOpened(int32_t container, bool holdsSave);
    void OnStorage(uint32_t step, uint32_t code);
    void OnReadDone();
    void Read();
    void Write();
    void FinishOperation();
    void FailOperation();
    void WriteFailed();
    void EndOperation();
    void ReportDone(const char* name);
    void ShowDialog(uint32_t key, int32_t textId);
    void RunPostLoad();
    bool HasContainer(int32_t container) const;
    bool IsTransfer() const { return mOperation >= OP_CONVERT_OTHER_EDITION && mOperation <= OP_MERGE_OTHER_EDITION; }
    bool ReadHeaders(const uint8_t* payload, int32_t size, cGameOptions& options, bool transfer);
    bool TakeTransferSlots(const uint8_t* payload, int32_t size);
    bool MergeTransferSlots(uint8_t* payload, int32_t size);
    void RaiseCarriedProgressFlags();
    void ReleaseTransferBuffer() { mTransferBuffer.reset(); }

    static inline cFESaveLoadWrapper* sInstance = nullptr;
    tWorld mWorld;
    bool mActive = false;
    bool mBusy = false;
    int32_t mOperation = OP_NONE;
    char mTitle[TEXT_LENGTH] = {};
    char mDescription[TEXT_LENGTH] = {};
    char mContainerName[NAME_LENGTH] = {};
    bool mLayoutMeasured = false;
    int32_t mOptionsSize = 0;
    int32_t mHeaderTableSize = 0;
    int32_t mProfileSize = 0;
    int32_t mSlotFirstPartSize = 0;
    int32_t mSecondProfilePartSize = 0;
    bool mDeviceBusy = false;
    bool mWriteRequested = false;
    bool mReadRequested = false;
    bool mValue = false;
    bool mContinueBoot = false;
    bool mFirstBoot = true;
    bool mDialogClosedWanted = false;
    int32_t mPostLoadState = POST_LOAD_IDLE;
    int32_t mProbe = MAX_PROBES - 1;
    bool mOptionsApplied = false;
    bool mDeviceForgotten = false;
    // Three slots' first parts of another edition's save, each zero past its part.
    std::unique_ptr<uint8_t[]> mTransferBuffer;
    // The container of the step under way, whether this edition's held a save, and the load that waits
    // for its dialog to close.
    eStep mStep = STEP_NONE;
    int32_t mOpenContainer = 0;
    bool mHeldSave = false;
    bool mCharacterLoadWaiting = false;
    int32_t mProbes[MAX_PROBES] = {};
    int32_t mProbeCount = 0;
    int32_t mReadCount = 0;
    int32_t mWriteCount = 0;
};
