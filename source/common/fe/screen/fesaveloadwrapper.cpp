// The save and load wrapper: its operations over the save device, step by step.
#include "source/common/fe/screen/fesaveloadwrapper.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// HandleEvent tells its events apart by these name hashes alone. Update posts the last three to
// the wrapper itself, so a renamed string must change on both sides.
constexpr uint32_t HASH_STORAGE = HashName("STORAGE");
constexpr uint32_t HASH_SAVE_FILE = HashName("SaveFile");
constexpr uint32_t HASH_LOAD_FILE = HashName("LoadFile");
constexpr uint32_t HASH_SL_DLG_DOWN = HashName("SL_Dlg_down");

// The device's result codes as the operations read them.
constexpr uint32_t CODE_DONE = 0;
// OnStorage meets these in the low 16 bits of a status. Refused, failed and missing share one
// branch, where the step decides what happens; no space and cancelled have their own.
constexpr uint32_t CODE_REFUSED = 2;
constexpr uint32_t CODE_FAILED = 3;
constexpr uint32_t CODE_NO_SPACE = 5;
constexpr uint32_t CODE_CANCELLED = 6;
constexpr uint32_t CODE_MISSING = 11;

// Null when the game data, its mode manager or the current mode is absent, so callers test the
// result before touching the mode.
cGameMode* CurrentGameMode() {
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    return modes != nullptr ? modes->GetCurrentGameMode() : nullptr;
}

bool IsGameplayFlowRunning() {
    cFlow* flow = cFlow::Instance();
    return flow != nullptr && flow->IsGameplayFlowActive();
}

// The flow's game-state manager takes precedence. The game data writes the slot directly when
// there is no flow or no manager, and without either the step answers false, which Write treats as
// a failed save.
bool GameSaveStep(uint8_t* payload, int32_t size, int32_t slot) {
    cFlow* flow = cFlow::Instance();
    GamestateMan* manager = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    if (manager != nullptr) return manager->SaveGame(payload, size_t(size), slot);
    cGameData* data = cGameData::Instance();
    return data != nullptr && data->WriteSlot(payload, size_t(size), slot);
}

void ResetGameButtons() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    if (cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        buttons->ResetControllerRecords();
}

// This hook leaves a log line and does nothing else; the post-load states move on without waiting
// for an answer from it.
void LogRespawn() { dbLog("[SAVE] The local player is asked to respawn after the load\n"); }

void ShowFrontEndDialog(cFESaveLoadWrapper* owner, uint32_t key, const char* text) {
    ShowDialog(key, owner, text, nullptr, 0);
}

bool IsFrontEndDialogOpen(uint32_t key) {
    cFEManager* manager = cFEManager::Instance();
    return manager != nullptr && manager->GetDialogManager().IsDialogOpen(key);
}

void CloseFrontEndDialog(cFESaveLoadWrapper* owner, uint32_t key) {
    if (cFEManager* manager = cFEManager::Instance()) manager->CloseDialogByKey(key, owner);
}

// The event goes straight to the active screen's HandleEvent and its result is dropped. With no
// manager or no active screen the event is lost, not queued.
void SendToActiveFrontEndScreen(const tFEEventRecord& event) {
    cFEScreenManager* screens = cFEScreenManager::Get();
    cFEScreen* screen = screens != nullptr ? screens->GetActiveScreen() : nullptr;
    if (screen != nullptr) screen->HandleEvent(event, 0);
}

void ReplyToTestInterpreter(const char* name) { GetCustomTestManager().OnSaveLoadDone(name); }

// Every use of a hook in the wrapper tests it for null first, so one left unset switches its step
// off. mSaveGame is the exception in effect: without it a slot save counts as failed.
cFESaveLoadWrapper::tWorld MakeGameWorld() {
    cFESaveLoadWrapper::tWorld world;
    world.mSaveGame = GameSaveStep;
    world.mResetButtons = ResetGameButtons;
    world.mRespawnPlayer = LogRespawn;
    world.mShowDialog = ShowFrontEndDialog;
    world.mIsDialogOpen = IsFrontEndDialogOpen;
    world.mCloseDialog = CloseFrontEndDialog;
    world.mSendToActiveScreen = SendToActiveFrontEndScreen;
    world.mDone = ReplyToTestInterpreter;
    world.mIsGameplayFlowRunning = IsGameplayFlowRunning;
    // The player's carry slots, the scene's reload step with its renderer flushes and the scene's state
    // value have no form in the game yet: those hooks stay empty until their owners grow them.
    return world;
}

const cFESaveLoadWrapper::tWorld gGameWorld = MakeGameWorld();

// A character load takes the slot's first part and ends at once, while a game load takes the whole
// slot and goes on through the post-load states. Both need a save to be present.
bool IsLoad(int32_t operation) {
    return operation == cFESaveLoadWrapper::OP_LOAD_CHARACTER || operation == cFESaveLoadWrapper::OP_LOAD_GAME;
}

// The range leans on the order of the operation values: OP_BOOT is the lowest StartOperation
// accepts and the probes run up to 2. An operation inserted among them would be handled as a
// probe.
bool IsProbe(int32_t operation) { return operation >= cFESaveLoadWrapper::OP_BOOT && operation <= 2; }

// The index comes back unchecked, so callers test it against 0 and NUM_SLOTS before using it as an
// offset. The merge gives NO_SLOT a meaning of its own: carry over every slot.
int32_t CurrentSlot(const cGameOptions* options) {
    return options != nullptr ? options->mSlotHeaders.mCurrentIndex : cGameOptions::NO_SLOT;
}

}  // namespace

cFESaveLoadWrapper::cFESaveLoadWrapper() : cFESaveLoadWrapper(gGameWorld) {}

// Registering here lets the device report to this wrapper from the start. StartOperation registers
// again, because the destructor of another wrapper clears the listener.
cFESaveLoadWrapper::cFESaveLoadWrapper(const tWorld& world) : mWorld(world) {
    SafeStrCopy(mContainerName, cSaveDevice::GetSaveKindString(CONTAINER_FULL), sizeof(mContainerName));
    cSaveDevice::SetListener(this);
}

// The listener is taken away so that no device status reaches a destroyed wrapper. The shared
// instance pointer is cleared only if it names this object, so a separately built wrapper leaves
// it alone.
cFESaveLoadWrapper::~cFESaveLoadWrapper() {
    cSaveDevice::SetListener(nullptr);
    if (sInstance == this) sInstance = nullptr;
}

// Sizes the save's areas by running the serialisers over counting streams, so the offsets follow
// the serialised fields without a table to maintain. The sizes are taken once and kept, so the
// game data has to exist at the first call. Readers and writers call this first because their
// offsets are sums of these sizes.
void cFESaveLoadWrapper::MeasureLayout() {
    if (mLayoutMeasured) return;
    cGameOptions measured;
    cGuardedStream options = cGuardedStream::Counting();
    measured.Serialize(options);
    cGuardedStream table = cGuardedStream::Counting();
    measured.SerializeSlotTable(table, false);
    mOptionsSize = int32_t(options.GetPosition());
    mHeaderTableSize = int32_t(table.GetPosition());
    cGameData* data = cGameData::Instance();
    mProfileSize = data != nullptr ? data->GetUnlocksSize(cGameData::MODE_WRITE) : 0;
    mSlotFirstPartSize = data != nullptr ? data->GetSlotCharacterSize(cGameData::MODE_WRITE) : 0;
    // The profile's second part is the tracker's second record group: its progress flags and lifetime
    // statistics, which the game's statistics section carries.
    mSecondProfilePartSize = data != nullptr ? data->GetStatisticsSize(cGameData::MODE_WRITE) : 0;
    mLayoutMeasured = true;
    dbLog("[SAVE] Save layout: options %d, slot headers %d, profile %d and %d, slot first part %d\n", mOptionsSize,
          mHeaderTableSize, mProfileSize, mSecondProfilePartSize, mSlotFirstPartSize);
}

// Starts one operation and returns; the work goes on through Update and the device's statuses.
// True means started, not succeeded: the outcome arrives as a dialog or a ReportDone event. A
// second start is refused while one is active, and that includes the post-load wait of a game
// load.
bool cFESaveLoadWrapper::StartOperation(int32_t operation, bool value) {
    if (mActive || operation < OP_BOOT || operation >= OP_NONE) return false;
    // The game is the full edition alone: no other edition's container is on its device.
    if (operation >= OP_CONVERT_OTHER_EDITION && !HasContainer(CONTAINER_PROLOGUE)) {
        dbLog("[SAVE] Operation %d needs another edition's save; none exists in this build\n", operation);
        return false;
    }
    // A merge is the second half of a pair: an OP_READ_OTHER_EDITION has to finish first and leave
    // the carried slots in the transfer buffer.
    if (operation == OP_MERGE_OTHER_EDITION && !HasTransferData()) {
        dbLog("[SAVE] No other edition's save has been read to merge\n");
        return false;
    }
    // No press made before the operation carries into the game after it.
    if (mWorld.mResetButtons != nullptr) mWorld.mResetButtons();
    // The operation is recorded before the layout check because FailOperation chooses its response
    // by mOperation and mValue.
    mActive = true;
    mOperation = operation;
    mValue = value;
    mProbeCount = 0;
    mHeldSave = false;
    mWriteRequested = mReadRequested = false;
    MeasureLayout();
    // The four front parts lie back to back from offset 0 and must end at or before SLOT_BASE, or
    // writing them would run into slot 0. A first part larger than a slot would likewise run into
    // the next one.
    if (mOptionsSize + mHeaderTableSize + mProfileSize + mSecondProfilePartSize > SLOT_BASE ||
        mSlotFirstPartSize <= 0 || mSlotFirstPartSize > SLOT_SIZE) {
        dbLog("[SAVE] The save's parts do not fit their areas; nothing is saved or loaded\n");
        FailOperation();
        return false;
    }
    cSaveDevice::SetListener(this);
    cSaveDevice::CreateSaveFolder();
    dbLog("[SAVE] Operation %d starts (value %d)\n", operation, value ? 1 : 0);
    // Probes choose a device first, and the select status then opens the containers. The other
    // operations go directly to one container: the conversion and the transfer read open the
    // prologue's, while saves, loads and the merge open the full edition's.
    if (IsProbe(operation)) {
        mOptionsApplied = false;
        mProbe = 0;
        // The step is named before the device is called, since Update drives the device only while
        // mStep is something other than STEP_NONE.
        mStep = STEP_SELECT;
        cSaveDevice::SelectDevice();
    } else if (operation == OP_CONVERT_OTHER_EDITION || operation == OP_READ_OTHER_EDITION) {
        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS, TEXT_TRANSFERRING);
        OpenContainer(CONTAINER_PROLOGUE);
    } else {
        OpenContainer(CONTAINER_FULL);
    }
    return true;
}

// Starts listing a container; OnContainerOpened carries on with the answer. The container is
// remembered in mOpenContainer because the device's status holds just a step and a code.
void cFESaveLoadWrapper::OpenContainer(int32_t container) {
    if (mProbeCount < MAX_PROBES) mProbes[mProbeCount++] = container;
    mOpenContainer = container;
    mStep = STEP_OPEN;
    // An absent container is answered on the spot, without the device. In a probe that answer
    // opens the full container from inside this call, and the nesting stops there because
    // HasContainer is always true for the full one.
    if (!HasContainer(container)) {
        // A container the device does not hold: the probe finds no save.
        OnContainerOpened(container, false);
        return;
    }
    cSaveDevice::BeginEnumerate(0, cSaveDevice::GetSaveKindString(container));
}

bool cFESaveLoadWrapper::HasContainer(int32_t container) const {
    return container == CONTAINER_FULL || (mWorld.mHasContainer != nullptr && mWorld.mHasContainer(container));
}

// A status packs the device's step in the high 16 bits and the result in the low 16: 0x00030002 is
// step 3 with code 2, which is CODE_REFUSED. Progress reports are dropped here, so OnStorage sees
// finished steps alone.
void cFESaveLoadWrapper::OnSaveDeviceStatus(uint32_t status) {
    if ((status & 0xffff) == cSaveDevice::RESULT_IN_PROGRESS) return;
    tFEEventRecord event;
    event.mKind = tFEEventRecord::KIND_NAMED;
    event.mNameHash = HASH_STORAGE;
    event.mValue = int32_t(status);
    HandleEvent(event, 0);
}

// The single entry for device statuses, Update's own requests and the dialog's close. The event
// kind is not looked at, and a known name answers true even when there was nothing to do.
bool cFESaveLoadWrapper::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mNameHash == HASH_STORAGE) {
        const uint32_t status = uint32_t(event.mValue);
        // A status that arrives after Cancel or after the operation's end finds mActive false and
        // is ignored, so it cannot restart a dropped operation.
        if (mActive) OnStorage(status >> 16, status & 0xffff);
        return true;
    }
    if (event.mNameHash == HASH_SAVE_FILE) {
        Write();
        return true;
    }
    if (event.mNameHash == HASH_LOAD_FILE) {
        Read();
        return true;
    }
    // The closed dialog means two things. In a game load still at POST_LOAD_READ it leads to the
    // respawn step; otherwise it sets mContinueBoot, which lets Update report a waiting character
    // load.
    if (event.mNameHash == HASH_SL_DLG_DOWN) {
        if (mPostLoadState == POST_LOAD_READ)
            mPostLoadState = POST_LOAD_DIALOG_CLOSED;
        else
            mContinueBoot = true;
        return true;
    }
    return false;
}

// Turns a finished device step into the next one. A finished OP_WRITE needs nothing here, because
// a save counts as done at OP_FINISH_WRITE.
void cFESaveLoadWrapper::OnStorage(uint32_t step, uint32_t code) {
    if (code == CODE_DONE) {
        switch (step) {
            case cSaveDevice::OP_SELECT: OpenContainer(CONTAINER_PROLOGUE); break;
            // One file or more in the listing counts as a held save; the contents are not checked
            // until they are read.
            case cSaveDevice::OP_ENUMERATE: OnContainerOpened(mOpenContainer, cSaveDevice::GetFileCount() > 0); break;
            case cSaveDevice::OP_READ: OnReadDone(); break;
            case cSaveDevice::OP_FINISH_WRITE: {
                if (mOperation != OP_SAVE_PROFILE_QUIET)
                    ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_SAVE_DONE,
                               IsTransfer() ? TEXT_TRANSFER_DONE : TEXT_SAVE_DONE);
                // The done event goes out while the operation is still active, so a screen that
                // calls StartOperation from its handler for this event is refused.
                ReportDone("SaveDone");
                EndOperation();
                break;
            }
            default: break;
        }
        return;
    }
    // A failed read goes to FailOperation, since the response depends on the operation. A failed
    // write goes to WriteFailed, and a device choice that did not succeed ends quietly.
    if (code == CODE_REFUSED || code == CODE_MISSING || code == CODE_FAILED) {
        if (step == cSaveDevice::OP_ENUMERATE && code != CODE_FAILED) {
            ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FILE, 0);
            EndOperation();
        } else if (step == cSaveDevice::OP_READ) {
            FailOperation();
        } else if (step == cSaveDevice::OP_WRITE || step == cSaveDevice::OP_FINISH_WRITE) {
            WriteFailed();
        } else if (step == cSaveDevice::OP_SELECT) {
            EndOperation();
        }
        return;
    }
    if (code == CODE_NO_SPACE) {
        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FREESPACE_PC, 0);
        EndOperation();
        return;
    }
    // During a game load's post-load states a cancel is ignored, because the data has been taken
    // and the operation has to run on to its end.
    if (code == CODE_CANCELLED && mPostLoadState == POST_LOAD_IDLE) EndOperation();
}

// Chooses what follows once it is known whether the container holds a save. Reads and writes are
// only flagged here; Update starts them once the device's own update has returned.
void cFESaveLoadWrapper::OnContainerOpened(int32_t container, bool holdsSave) {
    cGameOptions* options = cGameOptions::Instance();
    if (IsProbe(mOperation)) {
        // The full game probes the prologue's container first, then its own, whose save it reads.
        if (container == CONTAINER_PROLOGUE) {
            // The flag is raised when a save is found and is not lowered here when none is. The
            // probe goes on to the full container either way.
            if (holdsSave && options != nullptr) options->mPrologueFound = 1;
            OpenContainer(CONTAINER_FULL);
            return;
        }
        mProbe = MAX_PROBES - 1;
        if (holdsSave && options != nullptr) options->mFullFound = 1;
        if (holdsSave)
            mReadRequested = true;
        else
            FinishOperation();
        return;
    }
    // Write uses this to decide between changing the payload that was read and starting from a new
    // buffer.
    mHeldSave = holdsSave;
    if (mOperation == OP_CONVERT_OTHER_EDITION || mOperation == OP_READ_OTHER_EDITION) {
        if (!holdsSave) {
            ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FILE, 0);
            EndOperation();
            return;
        }
        mReadRequested = true;
        return;
    }
    // Both ways through the merge meet in FinishOperation: with a save after its headers are read,
    // without one right away on a new buffer.
    if (mOperation == OP_MERGE_OTHER_EDITION) {
        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS, TEXT_TRANSFERRING);
        if (holdsSave) {
            mReadRequested = true;
            return;
        }
        // No save of this edition yet: the carried slots go into a fresh one.
        cSaveDevice::AllocateBuffer(FILE_SIZE);
        FinishOperation();
        return;
    }
    if (IsLoad(mOperation)) {
        if (!holdsSave) {
            ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FILE, 0);
            EndOperation();
            return;
        }
        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS, TEXT_LOADING);
        mReadRequested = true;
        return;
    }
    ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS, TEXT_SAVING);
    // A save over an existing file reads it first, because the file is written whole and the slots
    // not being saved have to be in the buffer. With no file it goes straight to the write.
    if (holdsSave)
        mReadRequested = true;
    else
        mWriteRequested = true;
}

// Starts the read into a buffer of exactly FILE_SIZE, reusing one that already has that size. The
// result comes back as an OP_READ status and continues in OnReadDone.
void cFESaveLoadWrapper::Read() {
    mReadRequested = false;
    if (!mActive) return;
    if (cSaveDevice::GetPayloadSize() != FILE_SIZE) cSaveDevice::AllocateBuffer(FILE_SIZE);
    // The other edition's save is read under its own file name; everything else under this edition's.
    const bool other = mOperation == OP_CONVERT_OTHER_EDITION || mOperation == OP_READ_OTHER_EDITION;
    SafeStrCopy(mTitle, cSaveDevice::GetSaveKindString(other ? TITLE_PROLOGUE : TITLE_FULL), sizeof(mTitle));
    SafeStrCopy(mDescription, cSaveDevice::GetSaveKindString(other ? DESCRIPTION_PROLOGUE : DESCRIPTION_FULL),
                sizeof(mDescription));
    mStep = STEP_READ;
    ++mReadCount;
    if (!cSaveDevice::BeginRead(mTitle)) {
        dbLog("[SAVE] The save could not be read\n");
        FailOperation();
    }
}

bool cFESaveLoadWrapper::ReadSlotHeaders(const uint8_t* payload, int32_t size, cGameOptions& options) {
    return ReadHeaders(payload, size, options, false);
}

// Reads the header table from the front area, then the extra record at the start of each slot, for
// example at SLOT_BASE + 2 * SLOT_SIZE for slot 2. The transfer flag selects which set of headers
// is filled.
bool cFESaveLoadWrapper::ReadHeaders(const uint8_t* payload, int32_t size, cGameOptions& options, bool transfer) {
    MeasureLayout();
    if (payload == nullptr || size < FILE_SIZE) return false;
    // Everything is read into a copy, so one damaged record leaves the caller's options untouched.
    cGameOptions read(options);
    cGuardedStream table = cGuardedStream::Reading(payload + mOptionsSize, size_t(mHeaderTableSize));
    bool whole = read.SerializeSlotTable(table, transfer);
    for (int32_t slot = 0; whole && slot < NUM_SLOTS; ++slot) {
        cGuardedStream extra =
            cGuardedStream::Reading(payload + SLOT_BASE + SLOT_SIZE * slot, size_t(cGameOptions::SLOT_EXTRA_SIZE));
        whole = read.SerializeSlotExtra(extra, slot, transfer);
    }
    if (!whole) {
        dbLog(transfer ? "[SAVE] The other edition's slot headers are damaged\n"
                       : "[SAVE] The save's slot headers are damaged\n");
        return false;
    }
    // Another edition's headers are held apart until a merge takes them.
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        if (transfer)
            options.mTransferHeaders[slot] = read.mTransferHeaders[slot];
        else
            options.mSlotHeaders.mEntries[slot] = read.mSlotHeaders.mEntries[slot];
    }
    if (transfer) return true;
    options.mSlotUsedAny = read.mSlotUsedAny;
    options.mLastSlot = read.mLastSlot;
    return true;
}

// Takes the options, the headers and, if asked, the profile. The options stay in a copy until
// every requested part has been read. The profile parts go directly into the game data, so they
// come last, after the options and headers have proved whole.
bool cFESaveLoadWrapper::ReadFrontArea(const uint8_t* payload, int32_t size, cGameOptions& options, bool withProfile) {
    MeasureLayout();
    if (payload == nullptr || size < FILE_SIZE) return false;
    cGameOptions read(options);
    cGuardedStream record = cGuardedStream::Reading(payload, size_t(mOptionsSize));
    bool whole = read.Serialize(record) && ReadSlotHeaders(payload, size, read);
    cGameData* data = cGameData::Instance();
    if (whole && withProfile && data != nullptr)
        whole =
            data->ReadUnlocks(payload + mOptionsSize + mHeaderTableSize, size_t(mProfileSize), cGameData::MODE_READ) &&
            ReadSecondProfilePart(payload, size);
    if (!whole) {
        dbLog("[SAVE] The save's front area is damaged; the options stay as they were\n");
        return false;
    }
    options = read;
    return true;
}

// The part follows the options, the header table and the first profile part. With sizes of, say,
// 100, 60 and 40 bytes it would start at offset 200.
bool cFESaveLoadWrapper::ReadSecondProfilePart(const uint8_t* payload, int32_t size) {
    MeasureLayout();
    cGameData* data = cGameData::Instance();
    if (payload == nullptr || size < FILE_SIZE || data == nullptr) return false;
    // Read within its measured size: a part that would run on is damaged.
    const uint8_t* part = payload + mOptionsSize + mHeaderTableSize + mProfileSize;
    if (data->ReadStatistics(part, size_t(mSecondProfilePartSize), cGameData::MODE_READ)) return true;
    dbLog("[SAVE] The save's second profile part is damaged\n");
    return false;
}

// The counterpart of ReadFrontArea and ReadHeaders; the order of the parts must match theirs. It
// also writes the extra record at the start of every slot, so it has to run after the slots'
// contents are in place or those would overwrite the records.
bool cFESaveLoadWrapper::WriteFrontArea(uint8_t* payload, int32_t size, cGameOptions& options) {
    MeasureLayout();
    if (payload == nullptr || size < FILE_SIZE) return false;
    cGuardedStream record = cGuardedStream::Writing(payload, size_t(mOptionsSize));
    cGuardedStream table = cGuardedStream::Writing(payload + mOptionsSize, size_t(mHeaderTableSize));
    bool whole = options.Serialize(record) && options.SerializeSlotTable(table, false);
    cGameData* data = cGameData::Instance();
    if (whole && data != nullptr) {
        uint8_t* profile = payload + mOptionsSize + mHeaderTableSize;
        whole = data->WriteUnlocks(profile, size_t(mProfileSize), cGameData::MODE_WRITE) &&
                data->WriteStatistics(profile + mProfileSize, size_t(mSecondProfilePartSize), cGameData::MODE_WRITE);
    }
    for (int32_t slot = 0; whole && slot < NUM_SLOTS; ++slot) {
        cGuardedStream extra =
            cGuardedStream::Writing(payload + SLOT_BASE + SLOT_SIZE * slot, size_t(cGameOptions::SLOT_EXTRA_SIZE));
        whole = options.SerializeSlotExtra(extra, slot, false);
    }
    return whole;
}

// Builds the file in the buffer and starts the device's write. Success is not known here: it comes
// as the OP_FINISH_WRITE status, and any part that cannot be built ends in WriteFailed before the
// device is asked to write.
void cFESaveLoadWrapper::Write() {
    mWriteRequested = false;
    if (!mActive) return;
    cGameOptions* options = cGameOptions::Instance();
    if (options == nullptr) {
        WriteFailed();
        return;
    }
    options->mLastSlot = CurrentSlot(options);
    // A converted or merged save becomes this edition's: it is written under this edition's file name,
    // so the other edition's own save is left as it was.
    SafeStrCopy(mTitle, cSaveDevice::GetSaveKindString(TITLE_FULL), sizeof(mTitle));
    SafeStrCopy(mDescription, cSaveDevice::GetSaveKindString(DESCRIPTION_FULL), sizeof(mDescription));
    if (IsTransfer()) {
        // The finish of the transfer laid the buffer out whole: it is written as it is.
        mStep = STEP_WRITE;
        ++mWriteCount;
        if (cSaveDevice::GetPayloadSize() != FILE_SIZE || !cSaveDevice::BeginWrite(mTitle)) WriteFailed();
        return;
    }
    // A payload that was read is kept, so the slots not written now stay in the file.
    // FailOperation clears mHeldSave when that payload is unreadable, which leads to a new buffer
    // here.
    if (!mHeldSave || cSaveDevice::GetPayloadSize() != FILE_SIZE) cSaveDevice::AllocateBuffer(FILE_SIZE);
    uint8_t* payload = cSaveDevice::GetPayload(0);
    bool written = payload != nullptr;
    if (mOperation == OP_SAVE_SLOT || mOperation == OP_SAVE_GAME) {
        // The slot is held in a local because the header reset may touch the current index. With
        // slot 1 current and mValue set, the headers are reset, index 1 is put back, and slot 1 is
        // then saved and marked filled.
        const int32_t slot = CurrentSlot(options);
        if (mValue) options->ResetSlotHeaders();
        options->mSlotHeaders.mCurrentIndex = slot;
        options->mLastSlot = slot;
        // The game's save step fills the slot's header from the story state and writes the slot whole.
        written = written && slot >= 0 && slot < NUM_SLOTS && mWorld.mSaveGame != nullptr &&
                  mWorld.mSaveGame(payload, FILE_SIZE, slot);
        if (written) {
            options->mSlotHeaders.mEntries[slot].mFilled = 1;
            options->mSlotUsedAny = 1;
        }
    } else if (mValue || !mHeldSave) {
        // A save without a slot keeps the headers OnReadDone took from the file. They start afresh
        // when the caller asked for it through mValue or when there was no file to keep them from.
        options->ResetSlotHeaders();
    }
    // This follows the slot save because the slot's header was filled by that step, and the table
    // and extra records written here must carry it.
    written = written && WriteFrontArea(payload, FILE_SIZE, *options);
    if (!written) {
        dbLog("[SAVE] A part of the save could not be written\n");
        WriteFailed();
        return;
    }
    mStep = STEP_WRITE;
    ++mWriteCount;
    if (!cSaveDevice::BeginWrite(mTitle)) WriteFailed();
}

// Continues each operation once the file is in the buffer. Probes take the front area, transfers
// and the merge go to FinishOperation, saves go on to their write, and loads take their slot here.
void cFESaveLoadWrapper::OnReadDone() {
    cGameOptions* options = cGameOptions::Instance();
    uint8_t* payload = cSaveDevice::GetPayload(0);
    if (options == nullptr || payload == nullptr) {
        FailOperation();
        return;
    }
    if (IsProbe(mOperation)) {
        // Only the boot takes the profile as well; the device choices read the options and headers
        // and leave the player's progress alone.
        if (!ReadFrontArea(payload, cSaveDevice::GetPayloadSize(), *options, mOperation == OP_BOOT)) {
            FailOperation();
            return;
        }
        FinishOperation();
        return;
    }
    if (mOperation == OP_CONVERT_OTHER_EDITION || mOperation == OP_READ_OTHER_EDITION) {
        FinishOperation();
        return;
    }
    if (!IsLoad(mOperation)) {
        // The save's own headers are kept: the slots not written now keep their summaries, whose values
        // the write puts back at the start of each slot.
        if (!ReadSlotHeaders(payload, cSaveDevice::GetPayloadSize(), *options)) {
            FailOperation();
            return;
        }
        if (mOperation == OP_MERGE_OTHER_EDITION)
            FinishOperation();
        else
            mWriteRequested = true;
        return;
    }
    const int32_t slot = CurrentSlot(options);
    cGameData* data = cGameData::Instance();
    // Nothing the player carried before the load stays in his hands after it.
    if (mWorld.mIsGameplayFlowRunning != nullptr && mWorld.mIsGameplayFlowRunning()) {
        for (int32_t carry = 0; carry < NUM_CARRY_SLOTS && mWorld.mResetCarrySlot != nullptr; ++carry)
            mWorld.mResetCarrySlot(carry);
        // A character load keeps the running scene, so only a game load asks for the reload.
        if (mOperation == OP_LOAD_GAME && mWorld.mReloadScene != nullptr) mWorld.mReloadScene();
    }
    // While this differs from POST_LOAD_IDLE a cancel status is ignored and EndOperation would
    // keep the operation active. The failure path below therefore sets it back to idle before
    // calling FailOperation.
    mPostLoadState = POST_LOAD_READING;
    // The options and the slot are each checked whole before either is taken.
    cGameOptions read(*options);
    cGuardedStream record = cGuardedStream::Reading(payload, size_t(mOptionsSize));
    bool whole = read.Serialize(record) && slot >= 0 && slot < NUM_SLOTS && data != nullptr &&
                 ReadSecondProfilePart(payload, cSaveDevice::GetPayloadSize());
    const uint8_t* start = payload + SLOT_BASE + SLOT_SIZE * slot;
    // The game load passes the whole payload and the slot number, and the game data finds the slot
    // itself. The character load passes a pointer to the slot and the size of its first part, so
    // the rest of the slot is not read.
    if (whole && mOperation == OP_LOAD_GAME)
        whole = data->ReadSlot(payload, size_t(cSaveDevice::GetPayloadSize()), slot);
    else if (whole)
        whole = data->ReadSlotCharacter(start, size_t(mSlotFirstPartSize), cGameData::MODE_READ);
    if (!whole) {
        mPostLoadState = POST_LOAD_IDLE;
        FailOperation();
        return;
    }
    *options = read;
    // The options just taken may carry the index stored in the file, so the slot that was actually
    // loaded is put back.
    options->mSlotHeaders.mCurrentIndex = slot;
    if (cGameMode* mode = CurrentGameMode()) mode->mLoadedFromSave = 1;
    // Set before the close is requested. EndOperation then does not ask for it again, and Update
    // watches for the dialog to go and sends the closed event.
    mDialogClosedWanted = true;
    if (mWorld.mCloseDialog != nullptr) mWorld.mCloseDialog(this, fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS);
    if (cPlayerDataTracker* tracker = data->GetTracker()) tracker->ReportStatistics();
    if (mOperation == OP_LOAD_GAME) {
        // A game load stops here with the operation still active; RunPostLoad finishes it after
        // the game is up. FinishOperation is not called on this path.
        mPostLoadState = POST_LOAD_READ;
        return;
    }
    if (mWorld.mSetSceneState != nullptr) mWorld.mSetSceneState(SCENE_STATE_CHARACTER_LOADED);
    // A character load keeps the level's derived value and only the skills the progress carries over.
    if (cPlayerDataTracker* tracker = data->GetTracker()) tracker->RefreshDerived();
    // Back to idle before finishing, or EndOperation would return early and the wrapper would
    // refuse further operations.
    mPostLoadState = POST_LOAD_IDLE;
    FinishOperation();
}

// Completes an operation whose data is ready. The conversion and the merge return with a write
// requested and end when that write does; the other cases fall through to EndOperation.
void cFESaveLoadWrapper::FinishOperation() {
    cGameOptions* options = cGameOptions::Instance();
    switch (mOperation) {
        case OP_BOOT:
            if (options != nullptr) {
                // The platform's settings are read after the save's options and before Apply, so
                // the values applied include them.
                options->ReadPlatformSettings();
                options->Apply(false);
            }
            mOptionsApplied = true;
            ReportDone("Bootup_Done");
            break;
        case OP_CHOOSE_SAVE_DEVICE:
        case OP_CHOOSE_LOAD_DEVICE: ReportDone("DeviceDone"); break;
        // The report is put off until the loading dialog has closed; Update then sends
        // Char_Load_Done, after the operation itself has ended.
        case OP_LOAD_CHARACTER: mCharacterLoadWaiting = true; break;
        case OP_CONVERT_OTHER_EDITION:
            if (!ConvertOtherEdition(cSaveDevice::GetPayload(0), cSaveDevice::GetPayloadSize())) {
                FailOperation();
                return;
            }
            mWriteRequested = true;
            return;
        case OP_READ_OTHER_EDITION:
            if (!TakeTransferSlots(cSaveDevice::GetPayload(0), cSaveDevice::GetPayloadSize())) {
                FailOperation();
                return;
            }
            ReportDone("PrologueLoaded");
            break;
        case OP_MERGE_OTHER_EDITION:
            if (!MergeTransferSlots(cSaveDevice::GetPayload(0), cSaveDevice::GetPayloadSize())) {
                FailOperation();
                return;
            }
            mWriteRequested = true;
            return;
        default: break;
    }
    EndOperation();
}

// Brings one header within the carried-over limits. A level above the limit is lowered to the cap
// and gets the points for it; a level of 0 marks an unused slot, which is not flagged as filled.
// The money is set in either case.
void cFESaveLoadWrapper::AdjustCarriedHeader(tSaveSlotSummaryEntry& header) {
    if (header.mLevel > CARRIED_LEVEL_LIMIT) {
        header.mLevel = CARRIED_LEVEL_CAP;
        header.mPrestigePoints = CARRIED_POINTS_AT_CAP;
    }
    if (header.mLevel > 0) {
        header.mFilled = 1;
        header.mTitle = TEXT_CARRIED_OVER;
    }
    header.mMoney = CARRIED_MONEY;
}

// Writes the flags straight into the tracker. It has to run after the other edition's profile is
// read, which brings in its own progress flags, and before WriteFrontArea, which stores them.
void cFESaveLoadWrapper::RaiseCarriedProgressFlags() {
    cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (tracker == nullptr) return;
    // The missions' setter holds these flags clear: only a carried-over save raises them.
    for (int32_t flag = FIRST_CARRIED_FLAG; flag <= LAST_CARRIED_FLAG; ++flag) tracker->mProgressFlags[flag] = 1;
}

// Rewrites the other edition's payload in place: the front area is read into the live options and
// game data, the slots are trimmed and the headers adjusted, and the front area is written back.
// Write then sends the buffer out as it stands.
bool cFESaveLoadWrapper::ConvertOtherEdition(uint8_t* payload, int32_t size) {
    MeasureLayout();
    cGameOptions* options = cGameOptions::Instance();
    if (payload == nullptr || size < FILE_SIZE || options == nullptr || mSlotFirstPartSize <= 0 ||
        mSlotFirstPartSize > SLOT_SIZE)
        return false;
    // The other edition's options, headers and profile are checked whole before any is taken.
    if (!ReadFrontArea(payload, size, *options, true)) return false;
    RaiseCarriedProgressFlags();
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        // Only the slot's first part carries over; the rest of its 100,000 bytes is cleared.
        uint8_t* start = payload + SLOT_BASE + SLOT_SIZE * slot;
        // With a first part of 30,000 bytes, for example, the remaining 70,000 would be zeroed.
        // StartOperation's size limits are tested again above because a larger first part would
        // make this length wrap round to a huge one.
        std::memset(start + mSlotFirstPartSize, 0, size_t(SLOT_SIZE - mSlotFirstPartSize));
        AdjustCarriedHeader(options->mSlotHeaders.mEntries[slot]);
    }
    return WriteFrontArea(payload, size, *options);
}

// Keeps the other edition's slots in memory for a later merge. Its headers go into the transfer
// headers, so this edition's own stay unchanged until the merge takes them.
bool cFESaveLoadWrapper::TakeTransferSlots(const uint8_t* payload, int32_t size) {
    cGameOptions* options = cGameOptions::Instance();
    if (options == nullptr || mSlotFirstPartSize <= 0 || mSlotFirstPartSize > SLOT_SIZE ||
        !ReadHeaders(payload, size, *options, true))
        return false;
    // make_unique zeroes the array, and only the first part of each slot is copied in. The merge
    // copies whole slots from here, so the zeros also clear whatever the target slot held beyond
    // its first part.
    mTransferBuffer = std::make_unique<uint8_t[]>(size_t(SLOT_SIZE) * NUM_SLOTS);
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        std::memcpy(mTransferBuffer.get() + size_t(SLOT_SIZE) * size_t(slot), payload + SLOT_BASE + SLOT_SIZE * slot,
                    size_t(mSlotFirstPartSize));
    return true;
}

// Lays the carried slots over this edition's payload, then writes the front area with the adjusted
// headers. Slots outside the loop keep the contents and headers read from the file.
bool cFESaveLoadWrapper::MergeTransferSlots(uint8_t* payload, int32_t size) {
    cGameOptions* options = cGameOptions::Instance();
    if (payload == nullptr || size < FILE_SIZE || options == nullptr || !HasTransferData()) return false;
    const int32_t current = CurrentSlot(options);
    // One chosen slot into the current one, or with no current slot all three into their own.
    const bool all = current == cGameOptions::NO_SLOT;
    const int32_t chosen = options->mTransferSlot;
    if (!all && (current < 0 || current >= NUM_SLOTS || chosen < 0 || chosen >= NUM_SLOTS)) {
        dbLog("[SAVE] The merge names no slot to carry over (current %d, chosen %d)\n", current, chosen);
        return false;
    }
    RaiseCarriedProgressFlags();
    // With current slot 0 and chosen slot 2 the loop runs once and copies transfer slot 2 into
    // slot 0. With no current slot it runs over every slot and source equals slot.
    for (int32_t slot = all ? 0 : current; slot < (all ? NUM_SLOTS : current + 1); ++slot) {
        const int32_t source = all ? slot : chosen;
        std::memcpy(payload + SLOT_BASE + SLOT_SIZE * slot, mTransferBuffer.get() + size_t(SLOT_SIZE) * size_t(source),
                    size_t(SLOT_SIZE));
        options->mSlotHeaders.mEntries[slot] = options->mTransferHeaders[source];
        AdjustCarriedHeader(options->mSlotHeaders.mEntries[slot]);
        if (options->mSlotHeaders.mEntries[slot].mFilled != 0) options->mSlotUsedAny = 1;
    }
    return WriteFrontArea(payload, size, *options);
}

// Chooses the response to a failure by operation. Cases that reach the end inform the player by a
// dialog and send no done event, so a screen waiting for one must also cope with its absence.
void cFESaveLoadWrapper::FailOperation() {
    dbLog("[SAVE] Operation %d failed\n", mOperation);
    switch (mOperation) {
        case OP_BOOT:
            ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_BOOTUP_LOAD_FAILED, 0);
            // A failed boot still counts as having its options settled: the defaults take the
            // place of the unreadable ones.
            mOptionsApplied = true;
            if (cGameOptions* options = cGameOptions::Instance()) options->SetDefaults();
            break;
        case OP_CHOOSE_SAVE_DEVICE: ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_SAVE_FLOW, 0); break;
        case OP_CHOOSE_LOAD_DEVICE: ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_LOAD_FLOW, 0); break;
        case OP_LOAD_CHARACTER:
        case OP_LOAD_GAME: ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_SAVE_FLOW, 0); break;
        case OP_MERGE_OTHER_EDITION: ReleaseTransferBuffer(); [[fallthrough]];
        case OP_CONVERT_OTHER_EDITION:
        case OP_READ_OTHER_EDITION: ShowDialog(fedialogkeys::HASH_DLG_TRANSFER_FAILED, TEXT_TRANSFER_FAILED); break;
        default:
            cSaveDevice::ClearBuffer();
            // mValue is the caller's leave to discard the old save. The operation stays active and
            // the write follows from Update; without that leave the player gets the dialog
            // instead.
            if (mValue) {
                // The unreadable save is replaced by fresh data.
                mHeldSave = false;
                mWriteRequested = true;
                return;
            }
            ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL, 0);
            break;
    }
    EndOperation();
}

// Ends the operation after a write that failed to start or to finish; there is no retry from here.
void cFESaveLoadWrapper::WriteFailed() {
    if (mOperation == OP_CONVERT_OTHER_EDITION || mOperation == OP_READ_OTHER_EDITION)
        ShowDialog(fedialogkeys::HASH_DLG_TRANSFER_FAILED, TEXT_TRANSFER_WRITE_FAILED);
    else
        ShowDialog(fedialogkeys::HASH_DLG_SAVE_LOAD_GAME_DATA_SAVE_FAIL, TEXT_SAVE_FAILED);
    EndOperation();
}

// The common end of operations. It always drops pending requests and the device step, but the
// operation itself is released only when no post-load state is under way.
void cFESaveLoadWrapper::EndOperation() {
    if (mWorld.mCloseDialog != nullptr && !mDialogClosedWanted)
        mWorld.mCloseDialog(this, fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS);
    // The buffers are kept during the middle of a game load and freed once it is idle or ready.
    if (mPostLoadState == POST_LOAD_IDLE || mPostLoadState == POST_LOAD_READY) cSaveDevice::FreeBuffers();
    mReadRequested = mWriteRequested = false;
    mStep = STEP_NONE;
    // The merge is the transfer buffer's last use; the read keeps it for the merge.
    if (mOperation == OP_MERGE_OTHER_EDITION) ReleaseTransferBuffer();
    if (mPostLoadState != POST_LOAD_IDLE) return;
    mActive = false;
    mOperation = OP_NONE;
}

// Drops whatever is running, post-load states included, without a done event. The transfer buffer
// is dealt with first because the test needs the operation that is about to be cleared.
void cFESaveLoadWrapper::Cancel() {
    if (mOperation == OP_READ_OTHER_EDITION || mOperation == OP_MERGE_OTHER_EDITION) ReleaseTransferBuffer();
    mPostLoadState = POST_LOAD_IDLE;
    mCharacterLoadWaiting = false;
    mDialogClosedWanted = false;
    cSaveDevice::FreeBuffers();
    mReadRequested = mWriteRequested = false;
    mActive = false;
    mOperation = OP_NONE;
}

// Announces a result twice: as an action event with the name's hash to the active screen, and as
// plain text to the done hook. Both run immediately, so state their handlers read must be set
// before the call.
void cFESaveLoadWrapper::ReportDone(const char* name) {
    dbLog("[SAVE] %s\n", name);
    tFEEventRecord event;
    event.mKind = tFEEventRecord::KIND_ACTION;
    event.mNameHash = HashName(name);
    if (mWorld.mSendToActiveScreen != nullptr) mWorld.mSendToActiveScreen(event);
    if (mWorld.mDone != nullptr) mWorld.mDone(name);
}

// Text id 0 stands for no text and is passed on as null instead of being looked up in the string
// table.
void cFESaveLoadWrapper::ShowDialog(uint32_t key, int32_t textId) {
    if (mWorld.mShowDialog == nullptr) return;
    mWorld.mShowDialog(this, key, textId != 0 ? cFEStringTable::GetString(textId) : nullptr);
}

// Moves a loaded game from the read to play, at most one state per Update. POST_LOAD_READ can be
// left here, when the front end's screen set is up, or in HandleEvent, when the loading dialog
// closes. Both ways meet in POST_LOAD_WAIT_FOR_GAME.
void cFESaveLoadWrapper::RunPostLoad() {
    switch (mPostLoadState) {
        case POST_LOAD_READ:
            if (cFESystem::GetScreenSet() == cFESystem::SCREEN_SET_FRONT_END) {
                cFESystem::SetScreenSet(cFESystem::SCREEN_SET_FE_TO_GAME);
                mPostLoadState = POST_LOAD_WAIT_FOR_GAME;
            }
            break;
        case POST_LOAD_DIALOG_CLOSED:
            if (mWorld.mRespawnPlayer != nullptr) mWorld.mRespawnPlayer();
            mPostLoadState = POST_LOAD_RESPAWNED;
            break;
        // Gives the respawn request one Update of its own before the wait for the game begins.
        case POST_LOAD_RESPAWNED: mPostLoadState = POST_LOAD_WAIT_FOR_GAME; break;
        case POST_LOAD_WAIT_FOR_GAME:
            // Both conditions are needed: the in-game screen set may be current while loading
            // still blocks.
            if (cFESystem::GetScreenSet() == cFESystem::SCREEN_SET_IN_GAME && !cFESystem::IsLoadingBlocking())
                mPostLoadState = POST_LOAD_READY;
            break;
        case POST_LOAD_READY: {
            // Idle is set first so that the EndOperation below releases the operation instead of
            // returning early.
            mPostLoadState = POST_LOAD_IDLE;
            if (cGameMode* mode = CurrentGameMode()) mode->mLoadedFromSave = 0;
            ReportDone("Full_Load_Done");
            EndOperation();
            break;
        }
        default: break;
    }
}

// The order matters. The device is driven first, so a read or write flagged by its status starts
// in the same pass; the dialog's close is noticed next, so RunPostLoad can already act on it; the
// character report comes last.
void cFESaveLoadWrapper::Update() {
    // The device's step under way; its finished status comes back through the listener.
    if (mActive && mStep != STEP_NONE) cSaveDevice::Update();
    tFEEventRecord event;
    // Each handler clears its own request flag before it does anything else, so a request runs
    // once even if its start fails.
    if (mWriteRequested) {
        event.mNameHash = HASH_SAVE_FILE;
        HandleEvent(event, 0);
    }
    if (mReadRequested) {
        event.mNameHash = HASH_LOAD_FILE;
        HandleEvent(event, 0);
    }
    // The save dialog that was asked to close has gone: its close reaches the wrapper.
    if (mDialogClosedWanted &&
        (mWorld.mIsDialogOpen == nullptr || !mWorld.mIsDialogOpen(fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS))) {
        // Cleared before the event is sent, so the close is reported once.
        mDialogClosedWanted = false;
        event.mNameHash = HASH_SL_DLG_DOWN;
        HandleEvent(event, 0);
    }
    RunPostLoad();
    if (mContinueBoot) {
        mContinueBoot = false;
        // A closed dialog with no character load waiting just clears mContinueBoot. With one
        // waiting, the operation has already ended, so the screen may start another from its
        // handler for this event.
        if (mCharacterLoadWaiting) {
            mCharacterLoadWaiting = false;
            ReportDone("Char_Load_Done");
        }
    }
}
