/*
 * Holds a boss's AI state, changes it on state change events, passes it through a replay stream
 * and draws debug pictures for some bosses. ApplyBossStateChange checks an event and then stores a
 * target, swaps back to the previous state or enters a new one, with entry and exit times stamped
 * on the way. WriteReplay lays the state out without field marks, and Sync reads it in the same
 * order into a scratch frame, copied over the live state only once the whole frame holds. Writers,
 * readers and byte counts must therefore change together. Data peculiar to a boss kind sits in
 * blocks found through KIND_BLOCKS.
 */
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The source the state info's events are sent from.
constexpr const char* STATE_INFO_SOURCE = "npc/bossstates/npcaibossstateinfo";

// Yields 0 when the actor or its scene is missing, so EnterStateOfKind can stamp a time without
// tests of its own. A 0 may therefore mean no scene rather than the scene's start.
float SceneClockOf(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// A record's state is its column in the table, whether or not the loader has stamped it yet.
int32_t StateIdOf(const tBossStateDef* def) {
    if (def == nullptr) return -1;
    const tBossStateDef* first = &BossStateDefTable[0][0];
    // The record of kind 2, state 7 lies at 2 * 52 + 7 = 111, and 111 % 52 gives 7 back. A null
    // record has already answered -1, which EnterState and SwapWithPreviousState skip when they
    // stamp times. A record outside the table falls back on its own mState.
    const ptrdiff_t index = def - first;
    if (index >= 0 && index < static_cast<ptrdiff_t>(NUM_BOSS_KINDS) * NUM_BOSS_STATES)
        return static_cast<int32_t>(index % NUM_BOSS_STATES);
    return def->mState;
}

}  // namespace

// Writes into a ring in which mNext is the slot to fill and mOldest the first one held; equal
// indices mean empty. When the write catches up with mOldest, the oldest entry is given up by
// moving mOldest on, so at most NUM_SLOTS - 1 entries are held. With 32 slots, mOldest 0 and mNext
// 31, the entry lands in slot 31, mNext wraps to 0 and mOldest moves to 1.
void tDamageHistory::Add(float amount, float distance) {
    // A stray index is pulled back to 0 before mEntries is addressed with it.
    if (mNext < 0 || mNext >= NUM_SLOTS) mNext = 0;
    if (mOldest < 0 || mOldest >= NUM_SLOTS) mOldest = 0;
    // The time stamp is mCurrentTime, which is only read here; whoever feeds the history has to
    // bring it up to date first, or the entry gets an old time.
    mEntries[mNext] = {amount, mCurrentTime, distance};
    mNext = (mNext + 1) % NUM_SLOTS;
    if (mNext == mOldest) mOldest = (mOldest + 1) % NUM_SLOTS;
    // Entries that drop out of the ring are not subtracted, so mSum runs on over past amounts,
    // while SumInWindow adds up only what the ring still holds.
    mSum += amount;
}

namespace {

// Calls the visit with every held entry inside the window and the band; nothing for a ring whose
// indices a replay left outside it.
template <typename tVisit>
void ForEachInWindow(const tDamageHistory& history, float window, float minDistance, float maxDistance,
                     tVisit&& visit) {
    const int32_t slots = tDamageHistory::NUM_SLOTS;
    if (history.mNext < 0 || history.mNext >= slots || history.mOldest < 0 || history.mOldest >= slots) return;
    // Runs from the oldest entry to the write position, wrapping at the end. The start of the
    // window and the near distance are included, the far distance is not: at time 20 with a window
    // of 5 an entry stamped 15 counts, and in a band of 3 to 10 a distance of 3 counts but 10 does
    // not. Two bands that meet at 10 thus never count one entry twice.
    for (int32_t i = history.mOldest; i != history.mNext; i = (i + 1) % slots) {
        const tDamageHistory::tEntry& entry = history.mEntries[i];
        if (history.mCurrentTime - window <= entry.mTime && minDistance <= entry.mDistance &&
            entry.mDistance < maxDistance)
            visit(entry);
    }
}

}  // namespace

int32_t tDamageHistory::CountInWindow(float window, float minDistance, float maxDistance) const {
    int32_t count = 0;
    ForEachInWindow(*this, window, minDistance, maxDistance, [&](const tEntry&) { ++count; });
    return count;
}

float tDamageHistory::TimeSinceLastInRange(float minDistance, float maxDistance) const {
    // There are two answers for no hit: -1 for an empty ring, and 1.0e20 when entries are held but
    // none lies in the band. A caller that asks whether the last hit was recent has to deal with
    // the negative value first, as it compares smaller than any real age.
    if (mNext == mOldest) return -1.0f;
    float latest = -1.0f;
    bool found = false;
    // A window of 1.0e30 takes in entries of any age, so only the distance band filters. The first
    // match is taken whatever its time, and later ones must be newer to replace it.
    ForEachInWindow(*this, 1.0e30f, minDistance, maxDistance, [&](const tEntry& entry) {
        if (!found || entry.mTime > latest) latest = entry.mTime;
        found = true;
    });
    return found ? mCurrentTime - latest : 1.0e20f;
}

float tDamageHistory::SumInWindow(float window, float minDistance, float maxDistance) const {
    float sum = 0.0f;
    ForEachInWindow(*this, window, minDistance, maxDistance, [&](const tEntry& entry) { sum += entry.mAmount; });
    return sum;
}

void tBossFoodTracker::Clear() {
    for (int32_t& id : mIds) id = NO_PROP;
    mCount = 0;
    mLocked = false;
}

// Takes an id only if it is ready, not NO_PROP, not yet listed and there is room; otherwise the
// call does nothing and the caller is not told. The tests on mCount also keep a stray count from
// addressing memory outside mIds.
void tBossFoodTracker::Add(int32_t id, bool ready) {
    if (!ready || id == NO_PROP || mCount < 0 || mCount >= CAPACITY) return;
    for (int32_t i = 0; i < mCount; ++i)
        if (mIds[i] == id) return;
    mIds[mCount++] = id;
}

void tBossFoodTracker::Remove(int32_t id) {
    // A count outside the array is treated as an empty list, since the entries it claims cannot be
    // trusted as indices for the swap below.
    if (mCount < 0 || mCount > CAPACITY) mCount = 0;
    // The index stays put after a removal, because the entry moved in from the end has not been
    // looked at yet. Removing 7 from 7, 4, 7 moves the last 7 to the front, finds it again at
    // index 0, moves 4 there and ends with 4 alone.
    for (int32_t i = 0; i < mCount;) {
        if (mIds[i] != id) {
            ++i;
            continue;
        }
        // The list is unordered: the last entry fills the gap, and its old slot is freed.
        mIds[i] = mIds[mCount - 1];
        mIds[mCount - 1] = NO_PROP;
        --mCount;
    }
}

cNPCAIBossStateInfo::cNPCAIBossStateInfo() {
    // The blocks have to exist before Reset runs, as it calls Reset on each of them without a null
    // test.
    for (int32_t i = 0; i < NUM_BOSS_KIND_BLOCKS; ++i) mKindBlocks[i] = MakeBossKindBlock(i);
    // Never left: a new boss in the slot inherits nothing of its predecessor's exit times.
    for (float& time : mExitTimes) time = BOSS_NEVER_LEFT;
    for (float& time : mEnterTimes) time = BOSS_NEVER_LEFT;
    mPreviousEnterTime = 0.0f;
    // Reset does not touch mClock, so it gets its first value here.
    mClock = 0.0f;
    Reset();
}

// Returns the info to that of a boss that has entered no state yet. A kind outside the table
// becomes BOSS_KIND_NONE rather than being refused. mClock keeps its value over a reset.
void cNPCAIBossStateInfo::Reset(int32_t kind) {
    mKind = kind >= 0 && kind < NUM_BOSS_KINDS ? kind : BOSS_KIND_NONE;
    mCurrentState = nullptr;
    mPreviousState = nullptr;
    mCurrentEnterTime = 0.0f;
    mPreviousEnterTime = 0.0f;
    for (float& time : mExitTimes) time = BOSS_NEVER_LEFT;
    for (float& time : mEnterTimes) time = BOSS_NEVER_LEFT;
    mStateChanged = true;
    mNextState = 0;
    mChosenVariant = 0;
    mDefaultState = 0;
    mSecondVariant = 0;
    for (tBossArmAim& aim : mArmAims) aim = tBossArmAim();
    mTargeting = cBossTargeting();
    // Assigning a fresh cBossTargeting has just wiped the back pointer, so it is set again.
    // Without an owner the counts and sums over candidates all answer 0.
    mTargeting.mOwner = this;
    mMover.Clear();
    mMover.mKind = mKind;
    mLocoWarp = tBossLocoWarpRecord();
    mTuning = tBossTargetingTuning();
    for (tBossTargetCandidate& candidate : mCandidates) candidate.Reset();
    mTimedList.Init();
    mAccumulator = 0.0f;
    mHeldActor.Clear();
    mLogicRecords = cBossLogic(mKind);
    mLogicRecords.mThrow.Reset();
    for (std::unique_ptr<cBossKindBlock>& block : mKindBlocks) block->Reset();
    mEventsApplied = 0;
}

// Moves the current state and its entry time into the previous pair before overwriting them, which
// is what SwapWithPreviousState goes back to. Only one step is remembered: after A, B, C the
// previous state is B and A is forgotten. The exit of the old state and the entry of the new one
// get the same time. Entering the state that is already current stamps both and makes it its own
// predecessor. A null state is accepted and stamps no entry.
void cNPCAIBossStateInfo::EnterState(const tBossStateDef* state, float time) {
    if (const int32_t left = StateIdOf(mCurrentState); left >= 0 && left < NUM_BOSS_STATE_SLOTS)
        mExitTimes[left] = time;
    mPreviousEnterTime = mCurrentEnterTime;
    mPreviousState = mCurrentState;
    mCurrentState = state;
    mCurrentEnterTime = time;
    if (const int32_t entered = StateIdOf(state); entered >= 0 && entered < NUM_BOSS_STATE_SLOTS)
        mEnterTimes[entered] = time;
    mStateChanged = true;
}

// Trades the current and previous states together with their entry times, so a second swap
// restores the first order. The state returned to keeps its original entry time: entered at 10,
// left at 14 and swapped back at 20, it counts as running since 10, while the state now left gets
// 20 as its exit time. Without a previous state nothing changes, mStateChanged included.
void cNPCAIBossStateInfo::SwapWithPreviousState(float time, bool changed) {
    if (mPreviousState == nullptr) return;
    if (const int32_t left = StateIdOf(mCurrentState); left >= 0 && left < NUM_BOSS_STATE_SLOTS)
        mExitTimes[left] = time;
    std::swap(mCurrentState, mPreviousState);
    std::swap(mCurrentEnterTime, mPreviousEnterTime);
    if (const int32_t back = StateIdOf(mCurrentState); back >= 0 && back < NUM_BOSS_STATE_SLOTS)
        mEnterTimes[back] = mCurrentEnterTime;
    // Here the caller decides whether the return counts as a change, whereas EnterState raises the
    // flag in every case.
    mStateChanged = changed;
}

// Looks the record up under the boss's own kind, so one state number leads to a different record
// for each kind. If the status info, the character definition or the record is missing, the
// current state stays. The entry time is the scene clock at the moment of the call, not a time
// carried by an event.
void cNPCAIBossStateInfo::EnterStateOfKind(cGameActor* boss, int32_t state) {
    if (boss == nullptr || boss->GetNPCStatusInfo() == nullptr) return;
    const cNPCItem* definition = boss->GetCharacterDefinition();
    if (definition == nullptr) return;
    const tBossStateDef* def = GetBossStateDef(definition->mBossType, state);
    if (def == nullptr) return;
    EnterState(def, SceneClockOf(boss));
}

void cNPCAIBossStateInfo::StoreTarget(cGameActor* target, float time) {
    mTargeting.mTarget = tActorHandle::Of(target);
    mTargeting.mTimeChosen = time;
}

// Asks for the return instead of making it: the method is const and sends an event with
// BOSS_STATE_NONE, the number that ApplyBossStateChange answers with a swap. The result is the id
// of the state such a swap leads to, or of the current one if there is no previous. It is 0 when
// neither is set, so 0 alone does not tell that case from state 0.
int32_t cNPCAIBossStateInfo::RevertState(cGameActor* boss, float time, bool bits) const {
    const tBossStateDef* answer = mPreviousState != nullptr ? mPreviousState : mCurrentState;
    if (answer == nullptr) return 0;
    cScene* scene = boss != nullptr ? boss->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // With no scene, AI manager or broadcast manager nothing is sent, but the id is still
    // returned.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cBossStateChangeBroadcastEvent change;
        change.Set(boss, BOSS_STATE_NONE);
        change.SetTime(boss, time, bits);
        broadcasts->Broadcast(change, STATE_INFO_SOURCE, __LINE__);
    }
    return StateIdOf(answer);
}

tBossTargetCandidate* cNPCAIBossStateInfo::GetCandidate(int32_t slot) {
    return slot >= 0 && slot < NUM_BOSS_CANDIDATES ? &mCandidates[slot] : nullptr;
}

// Both ids are -1 while there is no such state.
int32_t cNPCAIBossStateInfo::GetCurrentStateId() const { return StateIdOf(mCurrentState); }
int32_t cNPCAIBossStateInfo::GetPreviousStateId() const { return StateIdOf(mPreviousState); }

// Checks the whole event before touching the boss, so a refused one leaves nothing but a log line.
// A target goes first: when one is given, it alone is stored and newState is ignored, though it
// must still be in range. Otherwise BOSS_STATE_NONE asks for a swap and a lower number enters that
// state. The time and bits arguments act only on the swap, sceneTime only on the target.
eBossStateChangeResult ApplyBossStateChange(cGameActor* boss, cGameActor* target, int32_t newState, float time,
                                            bool bits, float sceneTime) {
    cNPCStatusInfo* status = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    const cNPCItem* definition = boss != nullptr ? boss->GetCharacterDefinition() : nullptr;
    const char* refusal = nullptr;
    // This test has to lead the chain: the next one reads the definition, and a null boss ends
    // here through its null status. Once refusal is still null further down, boss may be used
    // freely.
    if (status == nullptr || definition == nullptr || !boss->IsRerodipathNPC())
        refusal = "its boss is no boss NPC";
    else if (definition->mBossType < 0 || definition->mBossType >= NUM_BOSS_KINDS)
        refusal = "its boss has no boss kind";
    else if (newState < 0 || newState > BOSS_STATE_NONE)
        refusal = "its state is none of 0 to 52";
    else if (!std::isfinite(time))
        refusal = "its time is not finite";
    if (refusal == nullptr && target != nullptr) {
        cScene* scene = boss->GetGameScene();
        const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
        // Candidates are addressed by actor slot, so the target's slot must be a valid index into
        // them. A missing scene or actor manager leaves the slot at -1, which refuses the target
        // as well.
        const int32_t slot = actors != nullptr ? actors->GetActorIndex(target) : -1;
        if (slot < 0 || slot >= NUM_BOSS_CANDIDATES) refusal = "its target is no actor a boss may target";
    }
    if (refusal != nullptr) {
        dbLog("BossStateChange: %s; dropped\n", refusal);
        return eBossStateChangeResult::REFUSED;
    }
    cNPCAIBossStateInfo& info = status->mBossStateInfo;
    // Counts each event that passed the checks, even if the swap then finds no previous state to
    // go to.
    ++info.mEventsApplied;
    if (target != nullptr) {
        info.StoreTarget(target, sceneTime);
        return eBossStateChangeResult::STORED_TARGET;
    }
    if (newState == BOSS_STATE_NONE) {
        info.SwapWithPreviousState(time, bits);
        return eBossStateChangeResult::SWAPPED;
    }
    info.EnterStateOfKind(boss, newState);
    return eBossStateChangeResult::ENTERED;
}

// ---- The boss replay record ----

void cBossReplayStream::WriteU32(uint32_t value) {
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01. PeekU32 puts the bytes together in the same way.
    for (int32_t i = 0; i < 4; ++i) mBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void cBossReplayStream::WriteFloat(float value) {
    uint32_t bits = 0;
    // Copies the bit pattern instead of converting, so the value comes back exactly, and NaN or
    // infinity would pass too. Turning those away is the work of cBossFrameReader::Float.
    std::memcpy(&bits, &value, sizeof(bits));
    WriteU32(bits);
}

void cBossReplayStream::WriteZeros(size_t count) { mBytes.insert(mBytes.end(), count, 0); }

// Leaves the cursor where it is, which lets Sync look for the guard in a stream that may hold no
// boss data without using up any of it.
bool cBossReplayStream::PeekU32(uint32_t* value) const {
    // The second test is needed for a cursor past the end, where the unsigned difference wraps to
    // a huge number and passes the first one.
    if (Size() - mCursor < 4 || mCursor > Size()) return false;
    const uint8_t* at = Data() + mCursor;
    *value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
             static_cast<uint32_t>(at[3]) << 24;
    return true;
}

bool cBossReplayStream::ReadU32(uint32_t* value) {
    if (!PeekU32(value)) return false;
    mCursor += 4;
    return true;
}

bool cBossReplayStream::ReadI32(int32_t* value) {
    uint32_t bits = 0;
    if (!ReadU32(&bits)) return false;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool cBossReplayStream::ReadFloat(float* value) {
    uint32_t bits = 0;
    if (!ReadU32(&bits)) return false;
    std::memcpy(value, &bits, sizeof(bits));
    return true;
}

bool cBossReplayStream::Skip(size_t count) {
    // Testing the cursor first keeps the subtraction from wrapping, and comparing count with what
    // is left avoids an overflow in mCursor + count. On failure the cursor does not move.
    if (mCursor > Size() || Size() - mCursor < count) return false;
    mCursor += count;
    return true;
}

namespace {

constexpr int32_t NUM_STATE_RECORDS = NUM_BOSS_KINDS * NUM_BOSS_STATES;
constexpr int32_t NO_RECORD = -1;
// Actor identities name actor-manager slots.
constexpr int32_t NUM_IDENTITIES = NUM_BOSS_CANDIDATES;

// A state record travels as its table index, kind x 52 + state: the same on every machine.
int32_t StateRecordIndex(const tBossStateDef* def) {
    if (def == nullptr) return NO_RECORD;
    // Unlike StateIdOf this keeps the kind: kind 3, state 5 travels as 3 * 52 + 5 = 161.
    // cBossFrameReader::State splits it again into 161 / 52 = 3 and 161 % 52 = 5. A record outside
    // the table travels as NO_RECORD, the same as none.
    const ptrdiff_t index = def - &BossStateDefTable[0][0];
    return index >= 0 && index < NUM_STATE_RECORDS ? static_cast<int32_t>(index) : NO_RECORD;
}

// All entries go out, used or not, so a list has a fixed length: three words for the head and four
// for each entry. cBossFrameReader::TimedList reads them in this order.
void WriteTimedList(cBossReplayStream& out, const tTimedEntryList& list) {
    out.WriteFloat(list.mTotal);
    out.WriteFloat(list.mLastTime);
    out.WriteI32(list.mNextIndex);
    for (const tTimedEntryList::tEntry& entry : list.mEntries) {
        out.WriteFloat(entry.mTime);
        out.WriteFloat(entry.mAmount);
        out.WriteFloat(entry.mDistance);
        out.WriteI32(entry.mKind);
    }
}

// The clocks and score terms go through the same walks that the reader uses, so both sides meet
// them in one order. The plain fields have to be kept in step with cBossFrameReader::Candidate by
// hand.
void WriteCandidate(cBossReplayStream& out, const tBossTargetCandidate& candidate) {
    out.WriteI32(candidate.mIdentity);
    out.WriteI32(candidate.mCounter);
    out.WriteFloat(candidate.mDistanceSq);
    out.WriteFloat(candidate.mRelativeAngle);
    WriteTimedList(out, candidate.mFirstList);
    WriteTimedList(out, candidate.mSecondList);
    tBossTargetCandidate::EachClock(candidate, [&out](const tBossConditionClock& clock) {
        out.WriteFloat(clock.mTrueTime);
        out.WriteFloat(clock.mFalseTime);
    });
    out.WriteI32(candidate.mScore);
    tBossTargetCandidate::EachScoreTerm(candidate, [&out](int32_t term) { out.WriteI32(term); });
}

// Packs up to three flags into one word, a byte for each from the lowest up: true, false, true
// becomes 0x00010001. The top byte stays 0, and cBossFrameReader::Bytes unpacks the same layout.
void WriteByteWord(cBossReplayStream& out, bool a, bool b = false, bool c = false) {
    out.WriteU32(static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16);
}

void WriteLocoWarp(cBossReplayStream& out, const tBossLocoWarpRecord& record) {
    for (float value : {record.mHeading, record.mSteeringHeading, record.mWarpValue, record.mTolerance,
                        record.mWarpValues[0], record.mWarpValues[1]})
        out.WriteFloat(value);
    WriteByteWord(out, record.mFlags[0], record.mFlags[1], record.mFlags[2]);
    for (const COORD3& vector : record.mVectors)
        for (float value : {vector.x, vector.y, vector.z}) out.WriteFloat(value);
    out.WriteI32(record.mWord);
}

// The plan's points, its cursor words, its goals and its flags; the work space is this machine's own.
void WritePlan(cBossReplayStream& out, const tPathRecord& path) {
    // Every point is written, also those beyond mCount, so that a plan takes the same number of
    // bytes however many points it holds.
    for (const COORD3& point : path.mPoints)
        for (float value : {point.x, point.y, point.z}) out.WriteFloat(value);
    out.WriteI32(path.mStart);
    out.WriteI32(path.mCursor);
    out.WriteI32(path.mCount);
    WriteByteWord(out, path.mFinished);
    for (const COORD3* point : {&path.mEnd, &path.mRequestedGoal, &path.mPlanGoal})
        for (float value : {point->x, point->y, point->z}) out.WriteFloat(value);
    // mJobPending takes its place in the record, but Sync puts the receiving machine's own value
    // back after loading.
    WriteByteWord(out, path.mOnTrack, path.mJobPending);
    // A filler word, which cBossFrameReader::Plan steps over with Skip(4).
    out.WriteU32(0);
}

void WriteVector(cBossReplayStream& out, const COORD3& v) {
    for (float value : {v.x, v.y, v.z}) out.WriteFloat(value);
}

// The mover's plain values in its field order; the boss it is bound to, its query volume and its plan
// link are this machine's own. The record ends in zeros up to its size.
void WriteMover(cBossReplayStream& out, const cBossMover& m) {
    // Nothing in the stream marks where a field begins, so cBossFrameReader::Mover must read in
    // exactly this order. A value added or moved on one side alone shifts the meaning of all that
    // follow it.
    out.WriteI32(m.mCurrentLocoDef);
    out.WriteI32(m.mPreviousLocoDef);
    WriteVector(out, m.mTarget);
    for (float value : {m.mMoveSpeed, m.mTurnSpeed, m.mSteeringHeading, m.mHeading, m.mTargetHeading})
        out.WriteFloat(value);
    out.WriteI32(m.mApproachMode);
    WriteVector(out, m.mPathStart);
    WriteVector(out, m.mPathGoal);
    for (float value : {m.mArrivalDistance, m.mStopTurnAngle, m.mPivotAngle, m.mRunningTurnAngle, m.mStuckTime,
                        m.mStuckRadius, m.mCornerFactor})
        out.WriteFloat(value);
    // The flags are packed in groups, and the groups matter as much as the order: the reader
    // unpacks the same flags from the same words.
    WriteByteWord(out, m.mPathActive, m.mArrived, m.mStopLocked);
    WriteByteWord(out, m.mStationary, m.mStopTriggered, m.mRunningTurn);
    WriteByteWord(out, m.mFinalApproachAtChoice);
    WriteVector(out, m.mSteerPoint);
    WriteVector(out, m.mPositionAtChoice);
    out.WriteFloat(m.mHeadingAtChoice);
    const tBossLocoNeed& need = m.mNeed;
    for (const COORD3* v : {&need.mStartPosition, &need.mSteerPoint, &need.mTarget, &need.mToSteer,
                            &need.mSteerToTarget, &need.mToTarget})
        WriteVector(out, *v);
    for (float value : {need.mCurrentSpeed, need.mStartHeading, need.mCurrentRelativeFacing, need.mCurrentMoveHeading,
                        need.mTargetSpeed, need.mTargetMoveHeading, need.mTargetFacing, need.mTargetRelativeFacing,
                        need.mTurn})
        out.WriteFloat(value);
    WriteByteWord(out, need.mFinalApproach);
    WriteVector(out, m.mSteerDirection);
    WriteVector(out, m.mProbeSteer);
    WriteVector(out, m.mAvoidance);
    out.WriteFloat(m.mLookAheadDistance);
    WriteByteWord(out, m.mAvoidPlayers, m.mAvoidBosses, m.mAvoidNPCs);
    WriteVector(out, m.mProbeStart);
    WriteVector(out, m.mProbeVector);
    for (float value : m.mProbeResults) out.WriteFloat(value);
    WriteByteWord(out, m.mStuck, m.mStuckRecovery, m.mNavMeshSnapping);
    WriteVector(out, m.mProgressPosition);
    out.WriteFloat(m.mProgressTime);
    WriteVector(out, m.mRememberedSteerPoint);
    out.WriteFloat(m.mBestDistance);
    out.WriteI32(m.mCategory);
    WriteByteWord(out, m.mBossMode);
    WriteVector(out, m.mStartPosition);
    out.WriteFloat(m.mStartHeading);
    WriteVector(out, m.mLookPoint);
    out.WriteFloat(m.mLookWeight);
    WriteVector(out, m.mSidestepForward);
    WriteVector(out, m.mArrivedPoint);
    out.WriteI32(m.mPathRequests);
    // The filler holds the record at BOSS_REPLAY_MOVER_BYTES. When a four-byte value is added
    // above, BOSS_REPLAY_MOVER_VALUE_BYTES has to grow by 4, so that the zeros shrink by as much
    // and everything after the mover keeps its offset.
    out.WriteZeros(BOSS_REPLAY_MOVER_BYTES - BOSS_REPLAY_MOVER_VALUE_BYTES);
}

// The motion of the logic's scripted moves: its line-up and its warp switches.
struct tBossReplayMotion {
    tBossLineUp mLineUp;
    bool mJumpWarp = false;
    bool mWarpStartSet = false;
    bool mWarpTurn = false;
};

// Takes the live values straight from cBossLogic. The reader fills a tBossReplayMotion instead, so
// that a frame refused later on has not touched the logic.
void WriteMotion(cBossReplayStream& out, const cBossLogic& logic) {
    WriteVector(out, logic.mLineUp.mStart);
    out.WriteFloat(logic.mLineUp.mStartHeading);
    WriteVector(out, logic.mLineUp.mTarget);
    out.WriteFloat(logic.mLineUp.mTargetHeading);
    WriteByteWord(out, logic.mJumpWarp, logic.mWarpStartSet, logic.mWarpTurn);
}

void WriteThrow(cBossReplayStream& out, const tBossThrowDescription& record) {
    for (int32_t id : record.mPropIds) out.WriteI32(id);
    out.WriteI32(record.mPropsToCreate);
    out.WriteI32(record.mPropsCreated);
    for (float value : record.mValues) out.WriteFloat(value);
    out.WriteU32(0);  // the prop name: a text each machine keeps for itself
    WriteByteWord(out, record.mCreationDone);
    out.WriteI32(record.mHoldBone);
    for (float value : {record.mRotation.x, record.mRotation.y, record.mRotation.z, record.mRotation.w})
        out.WriteFloat(value);
    for (float value : {record.mTarget.x, record.mTarget.y, record.mTarget.z}) out.WriteFloat(value);
    WriteByteWord(out, record.mArc);
    out.WriteFloat(record.mPitch);
    // Sets only the lowest byte, which is the one cBossFrameReader::Bytes looks at when it reads
    // this flag back.
    out.WriteU32(record.mSpin ? 1u : 0u);
    for (float value : {record.mSpinVector.x, record.mSpinVector.y, record.mSpinVector.z}) out.WriteFloat(value);
    WriteByteWord(out, record.mFixedSpeed);
    out.WriteFloat(record.mSpeed);
    WriteByteWord(out, record.mSetFlag4000, record.mCollisionCallback, record.mSetWeaponValue);
    // An integer sent as a float is exact up to 16777216. Above that, neighbouring values merge:
    // 16777217 arrives as 16777216.
    out.WriteFloat(static_cast<float>(record.mCollisionValue));
    out.WriteFloat(record.mValueFive);
    WriteByteWord(out, record.mByteAfterFive);
    out.WriteFloat(record.mValueThirty);
}

}  // namespace

// Reads a frame into plain values, each checked; the first failure names itself.
class cBossFrameReader {
public:
    // The reading methods answer true when a value was there and passed its check, and callers
    // chain them with &&, so reading stops at the first false. A value is stored before it is
    // checked, so the targets should be scratch objects and not live state.
    explicit cBossFrameReader(cBossReplayStream& in) : mIn(in) {}
    const char* mFailure = nullptr;

    // Answers false in every case, so a check can end in || Fail(...) and give its reason and its
    // result at once. Later failures do not replace the first reason.
    bool Fail(const char* what) {
        if (mFailure == nullptr) mFailure = what;
        return false;
    }
    // Both bounds are allowed values. Anything outside is refused rather than clamped, which in
    // turn refuses the whole frame.
    bool Int(int32_t* value, int32_t min, int32_t max, const char* what) {
        if (!mIn.ReadI32(value)) return Fail("the frame ends early");
        return (*value >= min && *value <= max) || Fail(what);
    }
    bool AnyInt(int32_t* value) { return mIn.ReadI32(value) || Fail("the frame ends early"); }
    bool Float(float* value) {
        if (!mIn.ReadFloat(value)) return Fail("the frame ends early");
        return std::isfinite(*value) || Fail("a time or value is not finite");
    }
    // Any non-zero byte counts as true, and the fourth byte is ignored. Words with fewer flags
    // leave out b and c, whose bytes are then not looked at.
    bool Bytes(bool* a, bool* b = nullptr, bool* c = nullptr) {
        uint32_t word = 0;
        if (!mIn.ReadU32(&word)) return Fail("the frame ends early");
        *a = (word & 0xFF) != 0;
        if (b != nullptr) *b = (word >> 8 & 0xFF) != 0;
        if (c != nullptr) *c = (word >> 16 & 0xFF) != 0;
        return true;
    }
    bool Skip(size_t count) { return mIn.Skip(count) || Fail("the frame ends early"); }
    bool Word(uint32_t* value) { return mIn.ReadU32(value) || Fail("the frame ends early"); }
    bool Vector(COORD3* value) { return Float(&value->x) && Float(&value->y) && Float(&value->z); }
    bool LocoWarp(tBossLocoWarpRecord& record) {
        bool ok = Float(&record.mHeading) && Float(&record.mSteeringHeading) && Float(&record.mWarpValue) &&
                  Float(&record.mTolerance) && Float(&record.mWarpValues[0]) && Float(&record.mWarpValues[1]) &&
                  Bytes(&record.mFlags[0], &record.mFlags[1], &record.mFlags[2]);
        for (COORD3& vector : record.mVectors) ok = ok && Vector(&vector);
        return ok && AnyInt(&record.mWord);
    }

    bool TimedList(tTimedEntryList& list) {
        bool ok = Float(&list.mTotal) && Float(&list.mLastTime) &&
                  Int(&list.mNextIndex, 0, tTimedEntryList::NUM_ENTRIES - 1, "a hit log's next index is past 19");
        // After a failure the loop still runs to its end, but ok keeps it from reading any
        // further. The other loops in this class work the same way.
        for (tTimedEntryList::tEntry& entry : list.mEntries)
            ok = ok && Float(&entry.mTime) && Float(&entry.mAmount) && Float(&entry.mDistance) && AnyInt(&entry.mKind);
        return ok;
    }
    bool Candidate(tBossTargetCandidate& candidate) {
        // NO_RECORD, -1, is let through here: it marks a candidate without an actor.
        bool ok = Int(&candidate.mIdentity, NO_RECORD, NUM_IDENTITIES - 1, "a candidate names no actor slot") &&
                  AnyInt(&candidate.mCounter) && Float(&candidate.mDistanceSq) && Float(&candidate.mRelativeAngle) &&
                  TimedList(candidate.mFirstList) && TimedList(candidate.mSecondList);
        // The walk cannot be broken off from inside the lambda, so ok is captured by reference and
        // turns the remaining calls into empty ones.
        tBossTargetCandidate::EachClock(candidate, [this, &ok](tBossConditionClock& clock) {
            ok = ok && Float(&clock.mTrueTime) && Float(&clock.mFalseTime);
        });
        // A score is any value a scoring gave (-1: not a target).
        ok = ok && AnyInt(&candidate.mScore);
        tBossTargetCandidate::EachScoreTerm(candidate, [this, &ok](int32_t& term) { ok = ok && AnyInt(&term); });
        return ok;
    }
    bool Mover(cBossMover& m) {
        // Follows WriteMover field by field. The two locomotion indices, the approach mode and the
        // category are held to a range, floats need only be finite, and mPathRequests may be any
        // number. The boss, the kind, the query volume and the plan link are not in the stream;
        // Sync puts them back after the copy.
        bool ok = Int(&m.mCurrentLocoDef, 0, NUM_BOSS_LOCODEFS - 1, "a locomotion index is past 31") &&
                  Int(&m.mPreviousLocoDef, 0, NUM_BOSS_LOCODEFS - 1, "a locomotion index is past 31") &&
                  Vector(&m.mTarget) && Float(&m.mMoveSpeed) && Float(&m.mTurnSpeed) && Float(&m.mSteeringHeading) &&
                  Float(&m.mHeading) && Float(&m.mTargetHeading) &&
                  Int(&m.mApproachMode, 0, 2, "the mover's approach mode is none of 0 to 2") &&
                  Vector(&m.mPathStart) && Vector(&m.mPathGoal) && Float(&m.mArrivalDistance) &&
                  Float(&m.mStopTurnAngle) && Float(&m.mPivotAngle) && Float(&m.mRunningTurnAngle) &&
                  Float(&m.mStuckTime) && Float(&m.mStuckRadius) && Float(&m.mCornerFactor) &&
                  Bytes(&m.mPathActive, &m.mArrived, &m.mStopLocked) &&
                  Bytes(&m.mStationary, &m.mStopTriggered, &m.mRunningTurn) && Bytes(&m.mFinalApproachAtChoice) &&
                  Vector(&m.mSteerPoint) && Vector(&m.mPositionAtChoice) && Float(&m.mHeadingAtChoice);
        tBossLocoNeed& need = m.mNeed;
        for (COORD3* v : {&need.mStartPosition, &need.mSteerPoint, &need.mTarget, &need.mToSteer, &need.mSteerToTarget,
                          &need.mToTarget})
            ok = ok && Vector(v);
        for (float* value : {&need.mCurrentSpeed, &need.mStartHeading, &need.mCurrentRelativeFacing,
                             &need.mCurrentMoveHeading, &need.mTargetSpeed, &need.mTargetMoveHeading,
                             &need.mTargetFacing, &need.mTargetRelativeFacing, &need.mTurn})
            ok = ok && Float(value);
        ok = ok && Bytes(&need.mFinalApproach) && Vector(&m.mSteerDirection) && Vector(&m.mProbeSteer) &&
             Vector(&m.mAvoidance) && Float(&m.mLookAheadDistance) &&
             Bytes(&m.mAvoidPlayers, &m.mAvoidBosses, &m.mAvoidNPCs) && Vector(&m.mProbeStart) &&
             Vector(&m.mProbeVector);
        for (float& value : m.mProbeResults) ok = ok && Float(&value);
        return ok && Bytes(&m.mStuck, &m.mStuckRecovery, &m.mNavMeshSnapping) && Vector(&m.mProgressPosition) &&
               Float(&m.mProgressTime) && Vector(&m.mRememberedSteerPoint) && Float(&m.mBestDistance) &&
               Int(&m.mCategory, 0, NUM_LOCO_CATEGORIES - 1, "the mover's locomotion category is unknown") &&
               Bytes(&m.mBossMode) && Vector(&m.mStartPosition) && Float(&m.mStartHeading) &&
               Vector(&m.mLookPoint) && Float(&m.mLookWeight) && Vector(&m.mSidestepForward) &&
               Vector(&m.mArrivedPoint) && AnyInt(&m.mPathRequests) &&
               Skip(BOSS_REPLAY_MOVER_BYTES - BOSS_REPLAY_MOVER_VALUE_BYTES);
    }
    bool Motion(tBossReplayMotion& motion) {
        return Vector(&motion.mLineUp.mStart) && Float(&motion.mLineUp.mStartHeading) &&
               Vector(&motion.mLineUp.mTarget) && Float(&motion.mLineUp.mTargetHeading) &&
               Bytes(&motion.mJumpWarp, &motion.mWarpStartSet, &motion.mWarpTurn);
    }
    bool Throw(tBossThrowDescription& record) {
        bool ok = true;
        for (int32_t& id : record.mPropIds) ok = ok && AnyInt(&id);
        const int32_t most = tBossThrowDescription::NUM_PROP_IDS;
        // Both counts may equal NUM_PROP_IDS, a full throw. The Skip(4) further along passes the
        // word that WriteThrow leaves in place of the prop's name.
        ok = ok && Int(&record.mPropsToCreate, 0, most, "the throw's prop count is past 16") &&
             Int(&record.mPropsCreated, 0, most, "the throw's prop count is past 16") && Float(&record.mValues[0]) &&
             Float(&record.mValues[1]) && Skip(4) && Bytes(&record.mCreationDone) && AnyInt(&record.mHoldBone) &&
             Float(&record.mRotation.x) && Float(&record.mRotation.y) && Float(&record.mRotation.z) &&
             Float(&record.mRotation.w) && Float(&record.mTarget.x) && Float(&record.mTarget.y) &&
             Float(&record.mTarget.z) && Bytes(&record.mArc) && Float(&record.mPitch) && Bytes(&record.mSpin) &&
             Float(&record.mSpinVector.x) && Float(&record.mSpinVector.y) && Float(&record.mSpinVector.z) &&
             Bytes(&record.mFixedSpeed) && Float(&record.mSpeed) &&
             Bytes(&record.mSetFlag4000, &record.mCollisionCallback, &record.mSetWeaponValue);
        // The clamp bounds are 2^31 - 128, the largest float below 2^31, so the cast to an integer
        // cannot overflow. A larger finite value is pulled to the bound and not refused: 3.0e9
        // becomes 2147483520.
        float value = 0.0f;
        ok = ok && Float(&value) && Float(&record.mValueFive) && Bytes(&record.mByteAfterFive) &&
             Float(&record.mValueThirty);
        // The value travels as a float: only a finite one within the integer range is taken.
        if (ok) record.mCollisionValue = static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
        return ok;
    }
    bool Plan(tPathRecord& path) {
        bool ok = true;
        for (COORD3& point : path.mPoints) ok = ok && Vector(&point);
        const int32_t most = tPathRecord::MAX_POINTS;
        // mStart must name a point that fits the array, whereas the cursor may also stand one past
        // the last.
        ok = ok && Int(&path.mStart, 0, most - 1, "the plan's first point lies outside it") &&
             Int(&path.mCursor, 0, most, "the plan's cursor lies outside it") &&
             Int(&path.mCount, 0, most, "the plan holds more than 20 points");
        // Runs only once both numbers have been read and found in range. A plan of 5 points takes
        // a cursor from 0 to 5, and 6 is refused.
        ok = ok && (path.mCursor <= path.mCount || Fail("the plan's cursor lies outside it"));
        return ok && Bytes(&path.mFinished) && Vector(&path.mEnd) && Vector(&path.mRequestedGoal) &&
               Vector(&path.mPlanGoal) && Bytes(&path.mOnTrack, &path.mJobPending) && Skip(4);
    }
    // A state record of the boss's own kind, or none.
    bool State(const tBossStateDef** def, int32_t kind) {
        // A table index is read instead of an address, since addresses differ between machines and
        // runs. The pointer handed out is built from the index and points into this machine's own
        // BossStateDefTable.
        int32_t index = NO_RECORD;
        if (!Int(&index, NO_RECORD, NUM_STATE_RECORDS - 1, "a state record lies outside the table")) return false;
        if (index == NO_RECORD) {
            *def = nullptr;
            return true;
        }
        // Index 161 belongs to kind 161 / 52 = 3, so a boss of kind 2 refuses it. Sync picks the
        // kind block to load from the current state's record, and a record of another kind would
        // lead it to another boss's data.
        if (index / NUM_BOSS_STATES != kind) return Fail("a state record belongs to another kind");
        *def = &BossStateDefTable[index / NUM_BOSS_STATES][index % NUM_BOSS_STATES];
        return true;
    }

private:
    cBossReplayStream& mIn;
};

namespace {

// What a frame holds, read whole before anything of the state info changes.
struct tBossReplayFrame {
    // Only the first two candidates travel, and the others keep this machine's values. The
    // rankings below cover every candidate slot.
    tBossTargetCandidate mCandidates[2];
    // The four are damage received, damage dealt, distance and score. WriteReplay and Sync each
    // spell that order out, and the two lists must agree.
    tBossRankEntry mRankings[4][NUM_BOSS_CANDIDATES];
    tTimedEntryList mTimedList;
    cBossMover mMover;
    tBossReplayMotion mMotion;
    tBossLocoWarpRecord mLocoWarp;
    tBossThrowDescription mThrow;
    // The current state, then the previous one; null stands for none.
    const tBossStateDef* mStates[2] = {};
    float mClock = 0.0f;
    int32_t mNextState = 0;
    bool mStateChanged = false;
    tPathRecord mPlan;
};

}  // namespace

// ---- The per-kind blocks ----

namespace {

// The three walks of a block's codec over its fields: writing, counting and checked reading.
class cBlockWriter {
public:
    // A block's Fields function hands its fields to the walker one by one, and overloading picks
    // the layout by type. A field type added to a block therefore needs an overload here, in
    // cBlockSizer and in cBlockReader, all three agreeing in bytes and order.
    explicit cBlockWriter(cBossReplayStream& out) : mOut(out) {}
    void operator()(float value) { mOut.WriteFloat(value); }
    void operator()(int32_t value) { mOut.WriteI32(value); }
    void operator()(bool value) { WriteByteWord(mOut, value); }
    // For exactly four flags this overload is preferred to the array template below, and they
    // share one word: true, false, true, true becomes 0x01010001. A bool array of another length
    // goes through the template with a word for each flag, so eight flags take 32 bytes.
    void operator()(const bool (&flags)[4]) {
        uint32_t word = 0;
        for (int32_t i = 0; i < 4; ++i) word |= static_cast<uint32_t>(flags[i]) << (8 * i);
        mOut.WriteU32(word);
    }
    void operator()(const COORD3& value) {
        for (float component : {value.x, value.y, value.z}) mOut.WriteFloat(component);
    }
    void operator()(const tBossTimer& timer) {
        mOut.WriteFloat(timer.mElapsed);
        mOut.WriteFloat(timer.mLimit);
    }
    void operator()(const tSectorZone& sector) {
        for (float value : {sector.mInnerRadius, sector.mOuterRadius, sector.mArcWidth, sector.mHeadingOffset})
            mOut.WriteFloat(value);
        // mUnused is sent as well, to keep the zone at the nine words that cBlockSizer counts.
        mOut.WriteI32(sector.mUnused);
        for (float value : {sector.mHeading, sector.mCentreX, sector.mBaseHeight, sector.mCentreZ})
            mOut.WriteFloat(value);
    }
    void operator()(const tBossTimeRecord& record) {
        for (float value : record.mValues) mOut.WriteFloat(value);
    }
    void operator()(const tDamageHistory& history) {
        for (const tDamageHistory::tEntry& entry : history.mEntries)
            for (float value : {entry.mAmount, entry.mTime, entry.mDistance}) mOut.WriteFloat(value);
        mOut.WriteFloat(history.mCurrentTime);
        mOut.WriteFloat(history.mSum);
        mOut.WriteI32(history.mOldest);
        mOut.WriteI32(history.mNext);
    }
    void operator()(const tBossFoodTracker& food) {
        for (int32_t id : food.mIds) mOut.WriteI32(id);
        mOut.WriteI32(food.mCount);
        WriteByteWord(mOut, food.mLocked);
    }
    // A text each machine keeps for itself.
    void operator()(const cStringName&) { mOut.WriteU32(0); }
    // The value goes out unchecked; its bounds are applied when cBlockReader takes it in.
    void operator()(tBossRanged<const int32_t> value) { mOut.WriteI32(*value.mValue); }
    void operator()(tBossReserved reserved) { mOut.WriteZeros(reserved.mBytes); }
    template <class T, size_t N>
    void operator()(const T (&values)[N]) {
        for (const T& value : values) (*this)(value);
    }

private:
    cBossReplayStream& mOut;
};

class cBlockSizer {
public:
    // The sum has to match what cBlockWriter writes byte for byte, because LoadReplay and Sync use
    // it to move the other stream past the block.
    size_t mBytes = 0;
    void operator()(float) { mBytes += 4; }
    void operator()(int32_t) { mBytes += 4; }
    void operator()(bool) { mBytes += 4; }
    void operator()(const bool (&)[4]) { mBytes += 4; }
    void operator()(const COORD3&) { mBytes += 12; }
    void operator()(const tBossTimer&) { mBytes += 8; }
    // Four floats, one integer and four more floats: 9 * 4 = 36.
    void operator()(const tSectorZone&) { mBytes += 36; }
    void operator()(const tBossTimeRecord&) { mBytes += 12; }
    // Each slot holds three floats, 12 bytes, and the 16 are the current time, the sum and the two
    // indices. With 32 slots that makes 32 * 12 + 16 = 400.
    void operator()(const tDamageHistory&) { mBytes += tDamageHistory::NUM_SLOTS * 12 + 16; }
    // One word for each id, then the count and the lock flag with a word each: for 30 ids 30 * 4 +
    // 8 = 128.
    void operator()(const tBossFoodTracker&) { mBytes += tBossFoodTracker::CAPACITY * 4 + 8; }
    void operator()(const cStringName&) { mBytes += 4; }
    void operator()(tBossRanged<const int32_t>) { mBytes += 4; }
    void operator()(tBossReserved reserved) { mBytes += reserved.mBytes; }
    template <class T, size_t N>
    void operator()(const T (&values)[N]) {
        for (const T& value : values) (*this)(value);
    }
};

class cBlockReader {
public:
    explicit cBlockReader(cBossFrameReader& in) : mIn(in) {}
    // Once false it stays false: the remaining fields keep what the copy already had, and the
    // stream is not read any further. ReadReplayCopy looks at it after the walk.
    bool mOk = true;
    void operator()(float& value) { mOk = mOk && mIn.Float(&value); }
    void operator()(int32_t& value) { mOk = mOk && mIn.AnyInt(&value); }
    void operator()(bool& value) { mOk = mOk && mIn.Bytes(&value); }
    void operator()(bool (&flags)[4]) {
        uint32_t word = 0;
        mOk = mOk && mIn.Word(&word);
        // Without this return a word that could not be read would still be unpacked, as 0, and
        // clear all four flags.
        if (!mOk) return;
        for (int32_t i = 0; i < 4; ++i) flags[i] = (word >> (8 * i) & 0xFF) != 0;
    }
    void operator()(COORD3& value) { mOk = mOk && mIn.Vector(&value); }
    void operator()(tBossTimer& timer) { mOk = mOk && mIn.Float(&timer.mElapsed) && mIn.Float(&timer.mLimit); }
    void operator()(tSectorZone& sector) {
        for (float* value : {&sector.mInnerRadius, &sector.mOuterRadius, &sector.mArcWidth, &sector.mHeadingOffset})
            (*this)(*value);
        (*this)(sector.mUnused);
        for (float* value : {&sector.mHeading, &sector.mCentreX, &sector.mBaseHeight, &sector.mCentreZ})
            (*this)(*value);
    }
    void operator()(tBossTimeRecord& record) {
        for (float& value : record.mValues) (*this)(value);
    }
    void operator()(tDamageHistory& history) {
        for (tDamageHistory::tEntry& entry : history.mEntries)
            mOk = mOk && mIn.Float(&entry.mAmount) && mIn.Float(&entry.mTime) && mIn.Float(&entry.mDistance);
        constexpr int32_t last = tDamageHistory::NUM_SLOTS - 1;
        // The indices are refused outside the ring, as they address mEntries later. Any pair
        // inside it is a valid ring, and an equal pair means an empty one.
        mOk = mOk && mIn.Float(&history.mCurrentTime) && mIn.Float(&history.mSum) &&
              mIn.Int(&history.mOldest, 0, last, "a damage history's index is past 31") &&
              mIn.Int(&history.mNext, 0, last, "a damage history's index is past 31");
    }
    void operator()(tBossFoodTracker& food) {
        for (int32_t& id : food.mIds) (*this)(id);
        mOk = mOk && mIn.Int(&food.mCount, 0, tBossFoodTracker::CAPACITY, "the food tracker holds more than 30") &&
              mIn.Bytes(&food.mLocked);
    }
    // The name stays this machine's own.
    void operator()(cStringName&) { mOk = mOk && mIn.Skip(4); }
    void operator()(tBossRanged<int32_t> value) {
        // The bounds come with the value, set where the block lists its fields. The argument
        // itself is a copy, but it holds a pointer, so the number lands in the block's own field.
        mOk = mOk && mIn.Int(value.mValue, value.mMin, value.mMax, "a block's value is out of its range");
    }
    void operator()(tBossReserved reserved) { mOk = mOk && mIn.Skip(reserved.mBytes); }
    template <class T, size_t N>
    void operator()(T (&values)[N]) {
        for (T& value : values) (*this)(value);
    }

private:
    cBossFrameReader& mIn;
};

}  // namespace

template <class T, bool REPLAYED>
void tBossKindBlock<T, REPLAYED>::WriteReplay(cBossReplayStream& stream) const {
    // A block whose REPLAYED is false writes nothing here, counts as 0 bytes in GetReplayBytes and
    // reads nothing in ReadReplayCopy. The three have to agree, or the streams would drift apart
    // after the block. Since the branch is dropped at compile time, such a type needs no Fields
    // function.
    if constexpr (REPLAYED) {
        cBlockWriter writer(stream);
        T::Fields(static_cast<const T&>(*this), writer);
    }
}

template <class T, bool REPLAYED>
size_t tBossKindBlock<T, REPLAYED>::GetReplayBytes() const {
    if constexpr (REPLAYED) {
        cBlockSizer sizer;
        T::Fields(static_cast<const T&>(*this), sizer);
        return sizer.mBytes;
    }
    return 0;
}

template <class T, bool REPLAYED>
std::unique_ptr<cBossKindBlock> tBossKindBlock<T, REPLAYED>::ReadReplayCopy(cBossFrameReader& reader) const {
    // Starts from this block's present values, so whatever the stream does not carry, such as a
    // name, stays as this machine has it. If a field fails, null is returned and the half-read
    // copy is dropped without the block having changed.
    auto copy = std::make_unique<T>(static_cast<const T&>(*this));
    if constexpr (REPLAYED) {
        cBlockReader walk(reader);
        T::Fields(*copy, walk);
        if (!walk.mOk) return nullptr;
    }
    return copy;
}

bool cBossKindBlock::LoadReplay(cBossReplayStream& a, cBossReplayStream& b) {
    // The values come from b, while a is only moved on by the same number of bytes. Assign runs
    // last, so a failure on either stream leaves the block as it was, though the cursor of b may
    // already have moved.
    cBossFrameReader reader(b);
    const std::unique_ptr<cBossKindBlock> copy = ReadReplayCopy(reader);
    if (copy == nullptr || !a.Skip(GetReplayBytes())) return false;
    Assign(*copy);
    return true;
}

// The members are defined in this source file, so they are instantiated here for other files to
// link against. The second argument tells whether that block travels in a replay.
template class tBossKindBlock<cNPCAIBastienStateData, false>;
template class tBossKindBlock<cNPCAIGrellStateData, false>;
template class tBossKindBlock<cNPCAIHelicopterStateData, true>;
template class tBossKindBlock<cNPCAITundraStateData, true>;
template class tBossKindBlock<cNPCAIProtesterStateData, false>;
template class tBossKindBlock<cNPCAIHangmanStateData, false>;
template class tBossKindBlock<cBomberBossData, true>;
template class tBossKindBlock<cChaserBossData, true>;
template class tBossKindBlock<cDeviantBossData, true>;
template class tBossKindBlock<cNPCAIPostmanStateData, true>;
template class tBossKindBlock<cNPCAIMilitiaStateData, true>;
template class tBossKindBlock<cNPCAITwinsStateData, false>;
template class tBossKindBlock<cNPCAIVodevidaStateData, true>;
template class tBossKindBlock<cNPCAITrainStateData, true>;
template class tBossKindBlock<cNPCAIThugStateData, false>;
template class tBossKindBlock<cNPCAIKCStateData, false>;
template class tBossKindBlock<cNPCAIDivaStateData, true>;
template class tBossKindBlock<cNPCAIUltimateFanStateData, true>;
template class tBossKindBlock<cNPCAIMascotStateData, true>;
template class tBossKindBlock<cNPCAIArmyStateData, true>;

namespace {

// Gives all block types a maker of one and the same function type, which is what lets KIND_BLOCKS
// hold them in one table.
template <class T>
std::unique_ptr<cBossKindBlock> MakeBlock() {
    return std::make_unique<T>();
}

// A block's index is its position in KIND_BLOCKS, not its kind: kind 9 is found at index 8 and
// kind 8 at index 18. The twins and the army serve two kinds with one block, while kinds 20 and 21
// have no entry.
struct tKindBlockEntry {
    const char* mName;
    int32_t mKinds[2];  // the second -1 unless the block is shared
    std::unique_ptr<cBossKindBlock> (*mMake)();
};

// The blocks in the state info's order.
constexpr tKindBlockEntry KIND_BLOCKS[NUM_BOSS_KIND_BLOCKS] = {
    {"chef", {0, -1}, MakeBlock<cNPCAIBastienStateData>},
    {"Grell", {1, -1}, MakeBlock<cNPCAIGrellStateData>},
    {"helicopter", {2, -1}, MakeBlock<cNPCAIHelicopterStateData>},
    {"tundra", {3, -1}, MakeBlock<cNPCAITundraStateData>},
    {"protester", {4, -1}, MakeBlock<cNPCAIProtesterStateData>},
    {"hangman", {5, -1}, MakeBlock<cNPCAIHangmanStateData>},
    {"bomber", {6, -1}, MakeBlock<cBomberBossData>},
    {"chaser", {7, -1}, MakeBlock<cChaserBossData>},
    {"deviant", {9, -1}, MakeBlock<cDeviantBossData>},
    {"postman", {10, -1}, MakeBlock<cNPCAIPostmanStateData>},
    {"militia", {11, -1}, MakeBlock<cNPCAIMilitiaStateData>},
    {"twins", {12, 13}, MakeBlock<cNPCAITwinsStateData>},
    {"Vodevida", {14, -1}, MakeBlock<cNPCAIVodevidaStateData>},
    {"train", {15, -1}, MakeBlock<cNPCAITrainStateData>},
    {"thug", {16, -1}, MakeBlock<cNPCAIThugStateData>},
    {"KC", {17, -1}, MakeBlock<cNPCAIKCStateData>},
    {"diva", {18, -1}, MakeBlock<cNPCAIDivaStateData>},
    {"ultimate fan", {19, -1}, MakeBlock<cNPCAIUltimateFanStateData>},
    {"mascot", {8, -1}, MakeBlock<cNPCAIMascotStateData>},
    {"army", {22, 23}, MakeBlock<cNPCAIArmyStateData>},
};

}  // namespace

const char* GetTrainPositionModeName(int32_t mode) {
    // The position in the list is the mode's number, so mode 5 gives VERY_FAR_BEHIND. A new mode
    // has to be inserted at its own number, and the count follows from the array.
    static constexpr const char* NAMES[] = {"DEFAULT",         "LOSE",       "IN_AIR", "FAR_FRONT", "IN_FRONT",
                                            "VERY_FAR_BEHIND", "FAR_BEHIND", "BEHIND", "SLOWDOWN",  "RAMP"};
    constexpr int32_t count = static_cast<int32_t>(sizeof(NAMES) / sizeof(NAMES[0]));
    return mode >= 0 && mode < count ? NAMES[mode] : "UNKNOWN";
}

int32_t GetBossKindBlockIndex(int32_t kind) {
    // Unused second kinds are filled with -1, so without this test a kind of -1 would match the
    // very first entry.
    if (kind < 0) return -1;
    for (int32_t i = 0; i < NUM_BOSS_KIND_BLOCKS; ++i)
        if (KIND_BLOCKS[i].mKinds[0] == kind || KIND_BLOCKS[i].mKinds[1] == kind) return i;
    return -1;
}

// A new block is made on each call and belongs to the caller. An index outside the table gives
// null.
std::unique_ptr<cBossKindBlock> MakeBossKindBlock(int32_t blockIndex) {
    if (blockIndex < 0 || blockIndex >= NUM_BOSS_KIND_BLOCKS) return nullptr;
    return KIND_BLOCKS[blockIndex].mMake();
}

const char* GetBossKindBlockName(int32_t blockIndex) {
    return blockIndex >= 0 && blockIndex < NUM_BOSS_KIND_BLOCKS ? KIND_BLOCKS[blockIndex].mName : "";
}

// Null for a kind without a block, such as 20. Kinds 12 and 13 get the same object, so what is
// stored through one is seen through the other.
cBossKindBlock* cNPCAIBossStateInfo::GetKindBlock(int32_t kind) {
    const int32_t index = GetBossKindBlockIndex(kind);
    return index >= 0 ? mKindBlocks[index].get() : nullptr;
}

const cBossKindBlock* cNPCAIBossStateInfo::GetKindBlock(int32_t kind) const {
    const int32_t index = GetBossKindBlockIndex(kind);
    return index >= 0 ? mKindBlocks[index].get() : nullptr;
}

void cNPCAIBossStateInfo::WriteReplay(cBossReplayStream& stream) const {
    // With replay switched off not even the guard is written, and Sync takes a stream without the
    // guard as one that has no boss data.
    if (gConfig.enable_boss_replay == 0) return;
    // The order from here on is the format that Sync relies on: guard, two candidates, rankings,
    // hit list, mover, warp record, motion, throw, states, clock and flags, and last the plan and
    // the kind block if there are any.
    stream.WriteU32(BOSS_KIND_TABLE_GUARD);
    WriteCandidate(stream, mCandidates[0]);
    WriteCandidate(stream, mCandidates[1]);
    for (const tBossRankEntry* ranking : {mDamageReceivedRanking, mDamageDealtRanking, mDistanceRanking, mScoreRanking})
        for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
            stream.WriteI32(ranking[i].mIndex);
            stream.WriteFloat(ranking[i].mValue);
        }
    WriteTimedList(stream, mTimedList);
    WriteMover(stream, mMover);
    WriteLocoWarp(stream, mLocoWarp);
    WriteMotion(stream, mLogicRecords);
    WriteThrow(stream, mLogicRecords.mThrow);
    stream.WriteI32(StateRecordIndex(mCurrentState));
    stream.WriteI32(StateRecordIndex(mPreviousState));
    stream.WriteFloat(mClock);
    stream.WriteI32(mNextState);
    stream.WriteU32(mStateChanged ? 1u : 0u);
    // The stream does not say whether a plan follows. Sync decides that by its own mover's link,
    // so the writing and the reading side must both have one or both have none.
    if (mMover.mPathLink != nullptr) WritePlan(stream, mMover.mPathLink->GetPath());
    // The block is chosen by the kind of the current state's record, so with no current state none
    // is written. Sync applies the same rule to the state it has just read.
    if (const int32_t current = StateRecordIndex(mCurrentState); current != NO_RECORD)
        if (const cBossKindBlock* block = GetKindBlock(current / NUM_BOSS_STATES)) block->WriteReplay(stream);
}

// Loads the frame from b and moves a past a frame of the same length. The result is also true when
// neither stream starts with boss data, and then neither moves. On false the state info is
// unchanged and a still stands at its start, but b may have been read part of the way.
bool cNPCAIBossStateInfo::Sync(cBossReplayStream& a, cBossReplayStream& b) {
    uint32_t guardA = 0, guardB = 0;
    const bool inA = a.PeekU32(&guardA) && guardA == BOSS_KIND_TABLE_GUARD;
    const bool inB = b.PeekU32(&guardB) && guardB == BOSS_KIND_TABLE_GUARD;
    if (!inA && !inB) return true;
    if (inA != inB) {
        dbLog(
            "%s(%d): false && \"one stream contains boss data the other does not so we are about to corrupt the "
            "loads!\"\n",
            STATE_INFO_SOURCE, __LINE__);
        return false;
    }
    auto frame = std::make_unique<tBossReplayFrame>();
    // The reader and b share one cursor, so the direct b.ReadU32 further down carries on right
    // where the reader stopped.
    cBossFrameReader reader(b);
    // The guard has only been peeked at, so it has to be stepped over before the first candidate.
    bool ok = reader.Skip(BOSS_REPLAY_GUARD_BYTES) && reader.Candidate(frame->mCandidates[0]) &&
              reader.Candidate(frame->mCandidates[1]);
    for (auto& ranking : frame->mRankings)
        for (tBossRankEntry& entry : ranking)
            ok = ok && reader.Int(&entry.mIndex, 0, NUM_BOSS_CANDIDATES - 1, "a ranking names no candidate") &&
                 reader.Float(&entry.mValue);
    ok = ok && reader.TimedList(frame->mTimedList);
    ok = ok && reader.Mover(frame->mMover) && reader.LocoWarp(frame->mLocoWarp) && reader.Motion(frame->mMotion) &&
         reader.Throw(frame->mThrow) &&
         reader.State(&frame->mStates[0], mKind) && reader.State(&frame->mStates[1], mKind) &&
         reader.Float(&frame->mClock) &&
         reader.Int(&frame->mNextState, NO_RECORD, BOSS_STATE_NONE, "the stored next state is none of 0 to 52");
    uint32_t flag = 0;
    ok = ok && (b.ReadU32(&flag) || reader.Fail("the frame ends early"));
    // Any non-zero word counts as true here, though WriteReplay sends 1 or 0.
    frame->mStateChanged = flag != 0;
    // The plan travels while this machine's mover links one, as it did when the frame was written.
    const bool hasPlan = mMover.mPathLink != nullptr;
    if (ok && hasPlan) ok = reader.Plan(frame->mPlan);
    const size_t planBytes = hasPlan ? BOSS_REPLAY_PLAN_BYTES : 0;
    // The block of the frame's current state's kind, read into a copy until the whole frame holds.
    cBossKindBlock* block = nullptr;
    std::unique_ptr<cBossKindBlock> blockCopy;
    size_t blockBytes = 0;
    if (ok && frame->mStates[0] != nullptr) {
        // State has let through only records of this boss's own kind, so this is the block that
        // belongs to mKind, or null if that kind has none.
        block = GetKindBlock(StateRecordIndex(frame->mStates[0]) / NUM_BOSS_STATES);
        if (block != nullptr) {
            blockBytes = block->GetReplayBytes();
            blockCopy = block->ReadReplayCopy(reader);
            ok = blockCopy != nullptr;
        }
    }
    // The cursor of a still stands at the guard, so this one skip covers its whole frame. It is
    // made only after b has passed every check, which is why a stays put when a frame is refused.
    if (ok && !a.Skip(BOSS_REPLAY_FRAME_BYTES + planBytes + blockBytes))
        ok = reader.Fail("the other stream ends early");
    if (!ok) {
        dbLog("Boss replay: a frame is refused, %s; nothing loaded\n", reader.mFailure);
        return false;
    }
    // From here on the steps only copy, and the frame is taken over as a whole. The entry and exit
    // times are not part of it and stay as they were.
    mCandidates[0] = frame->mCandidates[0];
    mCandidates[1] = frame->mCandidates[1];
    tBossRankEntry* rankings[] = {mDamageReceivedRanking, mDamageDealtRanking, mDistanceRanking, mScoreRanking};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) rankings[r][i] = frame->mRankings[r][i];
    mTimedList = frame->mTimedList;
    {
        // The boss, the kind, the query volume and the plan link stay this machine's own.
        cGameActor* actor = mMover.mActor;
        const int32_t kind = mMover.mKind;
        std::shared_ptr<cPhysicsPhantomObject> phantom = mMover.mQueryPhantom;
        cNPCPathFollowingPlan* link = mMover.mPathLink;
        // The assignment replaces the whole mover, the saved members with it, so they have to be
        // fetched before and put back after. Otherwise the mover would lose its boss, its query
        // volume and its link to the plan, which is used again below.
        mMover = frame->mMover;
        mMover.mActor = actor;
        mMover.mKind = kind;
        mMover.mQueryPhantom = std::move(phantom);
        mMover.mPathLink = link;
    }
    mLocoWarp = frame->mLocoWarp;
    mLogicRecords.mLineUp = frame->mMotion.mLineUp;
    mLogicRecords.mJumpWarp = frame->mMotion.mJumpWarp;
    mLogicRecords.mWarpStartSet = frame->mMotion.mWarpStartSet;
    mLogicRecords.mWarpTurn = frame->mMotion.mWarpTurn;
    // The prop name and the prop handle are this machine's own.
    const cStringName name = mLogicRecords.mThrow.mItemName;
    const tPropHandle prop = mLogicRecords.mThrow.mProp;
    mLogicRecords.mThrow = frame->mThrow;
    mLogicRecords.mThrow.mItemName = name;
    mLogicRecords.mThrow.mProp = prop;
    mCurrentState = frame->mStates[0];
    mPreviousState = frame->mStates[1];
    mClock = frame->mClock;
    mNextState = frame->mNextState;
    mStateChanged = frame->mStateChanged;
    if (hasPlan) {
        // The plan's work space and its pending job are this machine's own.
        tPathRecord& path = mMover.mPathLink->GetPath();
        cWorkSpace* workSpace = path.mWorkSpace;
        const bool jobPending = path.mJobPending;
        // Replaces the record as a whole, which is why the two members were saved first. The
        // frame's own mJobPending is dropped: a job belongs to the machine that started it.
        path = frame->mPlan;
        path.mWorkSpace = workSpace;
        path.mJobPending = jobPending;
    }
    // The copy cannot be null when block is set, since a failed copy has already ended in the
    // refusal above.
    if (block != nullptr) block->Assign(*blockCopy);
    return true;
}

// ---- The candidate of an actor ----

tBossTargetCandidate* cNPCAIBossStateInfo::FindCandidate(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const int32_t slot = actors != nullptr ? actors->GetActorIndex(actor) : -1;
    // A candidate counts only while its identity names the very slot it sits in, so an unused
    // entry, whose identity is -1, is not handed out. A slot past the candidates, or an actor
    // without a scene, gives null too.
    if (slot < 0 || slot >= NUM_BOSS_CANDIDATES || mCandidates[slot].mIdentity != slot) return nullptr;
    return &mCandidates[slot];
}

// ---- The hits on the boss over all candidates ----

int32_t cBossTargeting::CountRecentHitsAll(float window, float minDistance, float maxDistance) const {
    if (mOwner == nullptr) return 0;
    // The window ends at the owner's mClock: with a clock of 30 and a window of 5, hits stamped 25
    // to 30 are asked for. The hits come from each candidate's mFirstList, whereas the methods
    // that take an actor read mSecondList.
    const float now = mOwner->mClock;
    int32_t count = 0;
    for (const tBossTargetCandidate& candidate : mOwner->mCandidates)
        count += candidate.mFirstList.CountInRange(now - window, now, minDistance, maxDistance);
    return count;
}

float cBossTargeting::SumRecentAll(float window, float minDistance, float maxDistance) const {
    if (mOwner == nullptr) return 0.0f;
    const float now = mOwner->mClock;
    float sum = 0.0f;
    for (const tBossTargetCandidate& candidate : mOwner->mCandidates)
        sum += candidate.mFirstList.SumInRange(now - window, now, minDistance, maxDistance);
    return sum;
}

int32_t cBossTargeting::CountRecentHitsOn(const cGameActor* actor, float window) const {
    const tBossTargetCandidate* candidate = mOwner != nullptr && actor != nullptr ? mOwner->FindCandidate(actor) : nullptr;
    if (candidate == nullptr) return 0;
    const cScene* scene = actor->GetGameScene();
    // Uses the clock of the actor's scene, not the owner's mClock that CountRecentHitsAll goes by.
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : mOwner->mClock;
    // The band from -1 to 1e20 is wide enough that distance plays no part in the count. The two
    // methods below use it for the same purpose.
    return candidate->mSecondList.CountInRange(now - window, now, -1.0f, 1e20f);
}

// The bounds are points in time, not a length reaching back from now, unlike the window of
// CountRecentHitsOn. An actor that is no candidate gives 0, the same as one without hits in that
// span.
float cBossTargeting::SumRecentDamage(const cGameActor* actor, float from, float to) const {
    const tBossTargetCandidate* candidate = mOwner != nullptr && actor != nullptr ? mOwner->FindCandidate(actor) : nullptr;
    return candidate != nullptr ? candidate->mSecondList.SumInRange(from, to, -1.0f, 1e20f) : 0.0f;
}

int32_t cBossTargeting::CountRecentDamage(const cGameActor* actor, float from, float to) const {
    const tBossTargetCandidate* candidate = mOwner != nullptr && actor != nullptr ? mOwner->FindCandidate(actor) : nullptr;
    return candidate != nullptr ? candidate->mSecondList.CountInRange(from, to, -1.0f, 1e20f) : 0;
}

// ---- The blocks' debug pictures ----

namespace {

// Draws one line along each axis through the point. Size is the reach to each side, so a line is
// twice that long.
void DrawCross(const COORD3& at, float size, uint32_t colour, cZoneDebugDrawer& drawer) {
    drawer.DrawLine(at - COORD3(size, 0.0f, 0.0f), at + COORD3(size, 0.0f, 0.0f), colour);
    drawer.DrawLine(at - COORD3(0.0f, size, 0.0f), at + COORD3(0.0f, size, 0.0f), colour);
    drawer.DrawLine(at - COORD3(0.0f, 0.0f, size), at + COORD3(0.0f, 0.0f, size), colour);
}

}  // namespace

int32_t cBomberBossData::DrawVisionCone(float heading, int32_t animState, cZoneDebugDrawer& drawer) const {
    // The tuning value is the full width of the cone in degrees. At 90 it becomes about 1.571
    // radians and the edges lie 45 degrees to each side of the heading; in NARROW_CONE_ANIM_STATE
    // the width is halved and they lie at 22.5. The result is the number of lines drawn.
    float width = gMagicianOneBossTuning.mPeripheralVision * (3.14159265f / 180.0f);
    if (animState == NARROW_CONE_ANIM_STATE) width *= 0.5f;
    const uint32_t colour = mTargetNoticed ? CONE_ALERT_COLOUR : CONE_CALM_COLOUR;
    const float headings[3] = {heading - width * 0.5f, heading, heading + width * 0.5f};
    for (float edge : headings)
        drawer.DrawLine(mHeadPosition, mHeadPosition + COORD3::FromHeadingPitch(edge, 0.0f) * CONE_LENGTH, colour);
    return 3;
}

int32_t cChaserBossData::DrawAmbushNodes(const COORD3& boss, cZoneDebugDrawer& drawer) const {
    if (!gMagicianTwoBossTuning.mRenderAmbushNodes) return 0;
    DrawCross(boss, MARKER_SIZE, BOSS_MARKER_COLOUR, drawer);
    // The clamp keeps a stray count from reading past mAmbushNodes. The result counts crosses and
    // not lines: one for each node and one for the boss.
    const int32_t count = std::clamp(mAmbushNodeCount, 0, MAX_AMBUSH_NODES);
    for (int32_t i = 0; i < count; ++i) DrawCross(mAmbushNodes[i], MARKER_SIZE, NODE_MARKER_COLOUR, drawer);
    return count + 1;
}

int32_t cNPCAIPostmanStateData::DrawThrow(cZoneDebugDrawer& drawer) const {
    if (!gPostmanBossTuning.mDebugRender) return 0;
    // Each line starts at the throw's origin, with the last angle growing by THROW_POINT_STEP from
    // 0. The result counts these lines and leaves out the text.
    for (int32_t i = 0; i < THROW_POINTS; ++i) {
        const COORD3 point =
            RotateDirectionByAngles(mAimDirection, mAimElevation, THROW_POINT_STEP * static_cast<float>(i));
        drawer.DrawLine(mThrowOrigin, mThrowOrigin + point, THROW_COLOUR);
    }
    char text[32];
    // A very large mPrep would need more than 32 characters, in which case snprintf cuts the text
    // off and still ends it with a zero.
    std::snprintf(text, sizeof(text), "Prep: %.3f", mPrep);
    drawer.DrawText(mThrowOrigin, text, THROW_COLOUR);
    return THROW_POINTS;
}

uint32_t cNPCAIUltimateFanStateData::ForceColour(float magnitude) {
    // The limits themselves belong to the weaker side: a magnitude of exactly STRONG_FORCE is not
    // drawn as strong.
    if (magnitude > STRONG_FORCE) return STRONG_COLOUR;
    return magnitude > MEDIUM_FORCE ? MEDIUM_COLOUR : WEAK_COLOUR;
}

int32_t cNPCAIUltimateFanStateData::DrawForces(cZoneDebugDrawer& drawer) const {
    if (!gUltimateFanBossTuning.mUfDebugRender) return 0;
    for (const tForce& force : mForces) {
        // The length of the line shows the magnitude. A force of 0 has its tip at its origin, so
        // its line has no length, but its label is still drawn there.
        const COORD3 tip = force.mOrigin + force.mDirection * force.mMagnitude;
        const uint32_t colour = ForceColour(force.mMagnitude);
        drawer.DrawLine(force.mOrigin, tip, colour);
        drawer.DrawText(tip, force.mLabel != nullptr ? force.mLabel : "", colour);
    }
    for (const auto& line : mLines) drawer.DrawLine(line[0], line[1], LINE_COLOUR);
    return NUM_FORCES + 2;
}
