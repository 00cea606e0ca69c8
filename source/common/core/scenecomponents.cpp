// The game scene's small components: input snapshots per device slot, the level-start trigger, the
// keyed record cursor, the frame clock, the zone flags and the flow path file names.
#include "source/common/core/scenecomponents.h"

#include <algorithm>
#include <cstring>

#include "library/renderlib/common/asyncloadmanager.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/smallrecords.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/online/onlinesession.h"

// ---- Input snapshots ----

namespace {

// Both modes of the snapshot update read A, B, E, F and G. X is read only in split-axis mode, and
// C, D and their two flags only outside it.
enum eSnapshotAction : int32_t {
    ACTION_A = 162,
    ACTION_B = 163,
    ACTION_FLAG_C = 164,
    ACTION_FLAG_D = 165,
    ACTION_C = 166,
    ACTION_D = 167,
    ACTION_E = 168,
    ACTION_F = 169,
    ACTION_G = 171,
    ACTION_X = 172,
};

}  // namespace

// Whole slots are replaced by default ones, so the mode and the overrides go back to their
// defaults along with the readings and must be set again afterwards.
void cSlotInputSnapshot::Reset() {
    for (tSlot& slot : mSlots) slot = tSlot{};
    for (float& value : mSharedValues) value = 0.0f;
    for (tSlotFlags& flags : mFlags) flags = tSlotFlags{};
}

float cSlotInputSnapshot::ReadAnalog(int32_t action, int32_t slot) const {
    return cController::GetAnalog(action, slot, nullptr);
}

bool cSlotInputSnapshot::ReadDigital(int32_t action, int32_t slot) const {
    return cController::GetDigital(action, slot);
}

// Takes no account of the time step: each call overwrites the readings with what the controller
// reports now. The slot's mode decides where B, C, D and X come from.
void cSlotInputSnapshot::Update(float) {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        tSlot& slot = mSlots[i];
        slot.mA = ReadAnalog(ACTION_A, i);
        if (slot.mMode == MODE_SPLIT_AXIS) {
            // One axis split into its two directions.
            const float axis = ReadAnalog(ACTION_B, i);
            slot.mB = 0.0f;
            // At most one direction is non-zero. An axis of -0.6 gives C 0.6 with its flag set and
            // D 0 with its flag clear; an axis of 0 clears both. The overrides are not applied in
            // this mode.
            slot.mC = std::max(0.0f, -axis);
            slot.mFlagC = slot.mC > 0.0f;
            slot.mD = std::max(0.0f, axis);
            slot.mFlagD = slot.mD > 0.0f;
            slot.mFlagX = ReadDigital(ACTION_X, i);
        } else {
            slot.mB = ReadAnalog(ACTION_B, i);
            slot.mFlagC = ReadDigital(ACTION_FLAG_C, i);
            slot.mFlagD = ReadDigital(ACTION_FLAG_D, i);
            slot.mC = ReadAnalog(ACTION_C, i);
            slot.mD = ReadAnalog(ACTION_D, i);
            // X keeps the reading taken before the override.
            slot.mFlagX = slot.mFlagD;
            // The overrides come after the readings because they replace them; applied earlier,
            // the controller's values would overwrite them.
            if (slot.mOverrideA) slot.mA = slot.mOverrideValueA;
            if (slot.mOverrideD) {
                slot.mFlagD = 1;
                slot.mD = slot.mOverrideValueD;
            }
        }
        mFlags[i].mE = ReadDigital(ACTION_E, i);
        mFlags[i].mF = ReadDigital(ACTION_F, i);
        mFlags[i].mG = ReadDigital(ACTION_G, i);
    }
}

// ---- Level start ----

int32_t gStartLevelId = 0;
char gStartLevelName[64] = {};

// Does nothing without an owner. The services object lives only for the duration of the call.
void cLevelStartTrigger::Prepare() {
    if (mOwner == nullptr) return;
    cLevelTransitionServices services;
    PrepareLevelTransition(*mOwner, *this, services);
}

void cLevelStartTrigger::ChangeState(int32_t state) {
    mPreviousState = mState;
    mState = state;
}

void cLevelStartTrigger::OnNetworkWaitComplete(int32_t result) {
    if (result != 1) return;
    // Changing to the state it is already in would overwrite the previous state with the current
    // one.
    if (mState != STATE_START_LEVEL) ChangeState(STATE_START_LEVEL);
    Step();
}

// A pending start is handled once and leaves the state idle, so the second block runs in the same
// call and the async loads are updated at once. Further calls while idle only update the loads.
void cLevelStartTrigger::Step() {
    if (mState == STATE_START_LEVEL) {
        int32_t level;
        tLocalUserRecord* user = GetLocalUserRecord(0);
        if (user && user->mHasStartLevel) {
            // Taken once: a later start goes where it is sent.
            level = user->mStartLevel;
            user->mHasStartLevel = false;
        } else {
            // An id at or below LEVEL_CORVANE_CASINO is raised to it. The raised value is stored
            // in the global, so later starts see it too.
            if (gStartLevelId <= LEVEL_CORVANE_CASINO) gStartLevelId = LEVEL_CORVANE_CASINO;
            level = gStartLevelId;
        }
        cLevelTransitionBroadcastEvent event;
        const bool flags[4] = {false, true, false, false};
        event.Set(level, flags, 0);
        // The name is applied whichever source the level came from, and it is not cleared after
        // use as the user's start level is.
        if (gStartLevelName[0] != '\0') event.SetName(gStartLevelName);
        if (cGame* game = cGame::Instance()) game->QueueLevelStart(mOwner, event);
        if (mOwner) mOwner->RefreshPlayerOwnership();
        if (mState != STATE_IDLE) ChangeState(STATE_IDLE);
    }
    if (mState == STATE_IDLE) {
        TraceServiceCall("UpdateAsyncLoadManager");
        UpdateAsyncLoadManager();
    }
}

// ---- Keyed records ----

cKeyedRecordCursor::cKeyedRecordCursor(const uint8_t* chain, uint32_t size) : mChain(chain), mSize(chain ? size : 0) {
    ReadAt(0);
}

// Clears the current record first, so a failed read leaves none. It succeeds only if a whole
// header fits at the offset; a null chain has size 0 and therefore always fails. The header is
// copied out with memcpy, so the chain needs no particular alignment.
bool cKeyedRecordCursor::ReadAt(uint64_t offset) {
    mHasCurrent = false;
    mPayload = nullptr;
    if (offset + HEADER_SIZE > mSize) return false;
    std::memcpy(&mCurrent, mChain + offset, HEADER_SIZE);
    mHasCurrent = true;
    mPayload = mChain + offset + HEADER_SIZE;
    return true;
}

// Always searches from the start and stops at the first record matching both keys. Without a match
// the cursor rests on the last record reached, not on none, so a caller has to compare the keys
// itself.
void cKeyedRecordCursor::Seek(uint32_t firstKey, uint32_t secondKey) {
    uint64_t offset = 0;
    if (!ReadAt(offset)) return;
    // Each step moves forward by at least the header, so the walk ends within the chain's bytes.
    while (!(mCurrent.mFirstKey == firstKey && mCurrent.mSecondKey == secondKey) && mCurrent.mLink > 0) {
        // The link counts from the end of the header: at offset 0, a link of 8 leads to
        // HEADER_SIZE + 8. A link of 0 or less ends the chain.
        const uint64_t next = offset + HEADER_SIZE + static_cast<uint64_t>(mCurrent.mLink);
        if (next + HEADER_SIZE > mSize) break;
        offset = next;
        ReadAt(offset);
    }
}

// ---- Clocks and flags ----

int32_t cPlayerContext::GetTimeInFrames() const {
    // Thirty frames a second, rounded to the nearest: 0.99 seconds is 29.7, plus 0.5 is 30.2,
    // giving frame 30.
    return mScene ? static_cast<int32_t>(mScene->GetElapsedSeconds() * 30.0f + 0.5f) : 0;
}

// Flags are counted: after two additions of 1, one subtraction still leaves the flag set. An index
// out of range stays false even when sAllSet is on.
bool cZoneFlags::IsSet(int32_t index) const {
    if (index < 0 || index >= NUM_INDICES) return false;
    return sAllSet || mCounters[index] > 0;
}

void cZoneFlags::Add(int32_t index, int32_t delta) {
    if (index >= 0 && index < NUM_INDICES) mCounters[index] += delta;
}

// ---- Flow path files ----

void GetFlowPathFileName(int32_t flowMode, char* out, int32_t size) {
    if (!out || size <= 0) return;
    const char* name = nullptr;
    switch (flowMode) {
        case 4: name = "path_fe.txt"; break;
        case 7: name = "path_ig.txt"; break;
        case 8: name = "path_tut1.txt"; break;
        case 10: name = "path_gs.txt"; break;
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 9: name = ""; break;
        // A mode outside 1 to 10 leaves the caller's buffer untouched, so it should hold something
        // valid beforehand.
        default: return;
    }
    SafeStrCopy(out, name, size);
}

uint32_t GetFlowChangeHash() { return feevents::HASH_FLOW_CHANGE; }
