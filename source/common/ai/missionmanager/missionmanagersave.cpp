// The mission manager's story record for save games and joining players, the co-op sync block, the
// door memory and the radio queues the record carries. A read record is outside input: it is read
// whole into a staging record and checked before anything of it is applied.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionpropactions.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Carries the mission manager's story state to and from a stream, using one field order for both
// directions. Serialise lends a temporary staging record to SerialiseRecord, which fills it from
// the manager when writing and from the stream when reading. A read record then goes through
// CheckRecord and, if the apply flag is set, ApplyRecord, which wipes the old story before copying
// the new one in. Missions, phone calls and doors are stored as indices, names and ids and looked
// up again on load. With the sync flag, SerialiseSync follows and handles pending actions,
// spawners and watched props in the same staged way.
constexpr int32_t EMPTY_SLOT_WORDS = 4;
// Written as the state of a door slot whose id is 0, so an empty slot gives the same bytes
// whatever mDoorStates still holds.
constexpr int32_t EMPTY_DOOR_STATE = 13;
constexpr int32_t SAVED_RADIO_LEVELS = 2;  // levels 1 and 2
// The record holds this many entries for each saved level whatever the queue's count, so the
// length of the radio part doesn't depend on how many calls wait.
constexpr int32_t RADIO_RECORD_ENTRIES = cMissionManager::RADIO_QUEUE_SLOTS;

// The fields of a record in their stream order; the chain of successes stops at the first failure.
class cRecordIO {
public:
    // The cursor is held by reference because missions and actions serialise themselves through
    // the same cursor between calls to this class. A private copy would fall behind after the
    // first of them.
    cRecordIO(cSerializeStream& stream, uint32_t& cursor, uint32_t flags)
        : mStream(stream), mCursor(cursor), mFlags(flags) {}
    // After one failure no later call touches the stream, so a caller can run a row of fields and
    // test Ok() once at the end. Data whose read is skipped keeps the value it had.
    bool Bytes(void* data, uint32_t size) {
        if (mOk) mOk = mStream.SerializeBlock(mCursor, static_cast<uint8_t*>(data), size, mFlags);
        return mOk;
    }
    // 32-bit values travel little-endian.
    bool Word(uint32_t& value) {
        // The bytes are packed before the direction is known: a write sends them, a read
        // overwrites them. Unpacking afterwards gives a writer its own value back. For example,
        // 0x00012345 travels as 45 23 01 00 on every machine, whatever its byte order.
        uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        if (!Bytes(bytes, 4)) return false;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }
    // The sign survives the trip through the unsigned word: -1 travels as four FF bytes and comes
    // back as -1. On failure the word is unchanged, so the value is too.
    bool Int(int32_t& value) {
        uint32_t word = static_cast<uint32_t>(value);
        const bool ok = Word(word);
        value = static_cast<int32_t>(word);
        return ok;
    }
    // The bit pattern is copied, not the number converted, so the value returns exactly. 1.0f is
    // 0x3F800000 and travels as 00 00 80 3F.
    bool Float(float& value) {
        uint32_t word = 0;
        std::memcpy(&word, &value, 4);
        const bool ok = Word(word);
        std::memcpy(&value, &word, 4);
        return ok;
    }
    bool Byte(uint8_t& value) { return Bytes(&value, 1); }
    bool Ok() const { return mOk; }
    cSerializeStream& Stream() { return mStream; }

private:
    cSerializeStream& mStream;
    uint32_t& mCursor;
    uint32_t mFlags;
    bool mOk = true;
};

// Looks for the terminator inside the buffer only. Names from a stream must pass this before a
// string function gets them, since such a function would otherwise run on past the end of the
// array.
bool IsTerminated(const char* text, int32_t size) {
    return std::memchr(text, '\0', static_cast<size_t>(size)) != nullptr;
}

// The bytes an object's run-time state takes: the count of a write, which a read takes as well.
template <typename T>
uint32_t StateSize(T& object, uint32_t flags) {
    // The stream carries no length for an object's state, so the length is measured on this game's
    // own object. The apply flag is taken out for the counting pass, and the other flags stay
    // because they also go to the real read and may decide what is included.
    cAICountingStream counter;
    uint32_t cursor = 0;
    object.Serialise(&counter, &cursor, flags & ~cMission::SERIALISE_APPLY);
    return static_cast<uint32_t>(counter.mTotal);
}

// The classes that enter the pending-action table, whose state a joining player takes over.
bool IsPendingClass(uint32_t type) {
    // The reader of the sync block refuses any hash whose object is of another class. A class that
    // starts to use the pending table has to be added here too, or the block that names it is
    // refused as a whole.
    return type == cMissionSpawnItem::TYPE || type == cMissionSpawnNPC::TYPE ||
           type == cMissionSpawnZombieCrate::TYPE || type == cMissionTimer::TYPE ||
           type == cMissionOnZombieEnterArea::TYPE || type == cMissionNPCAmbientDialogSequencer::TYPE ||
           type == cMissionBossBattle::TYPE || type == cMissionSetVardoState::TYPE;
}

// Staged bytes of one object, read whole before anything is applied; the buffer lives in the AI heap.
struct tStagedState {
    // Owned by this struct and freed in its destructor. Don't copy a filled instance: both copies
    // would free the same buffer.
    uint8_t* mBytes = nullptr;
    uint32_t mSize = 0;
    ~tStagedState() { delete[] mBytes; }
    // Drops an earlier buffer first, so an instance can be used again. A size of 0 allocates
    // nothing and only reports whether the stream is still good.
    bool Read(cRecordIO& io, uint32_t size) {
        delete[] mBytes;
        mBytes = nullptr;
        mSize = size;
        if (size == 0) return io.Ok();
        mBytes = new (MAP_AI, 0, MEM_TEMP) uint8_t[size];
        if (mBytes == nullptr) return false;
        return io.Bytes(mBytes, size);
    }
    // Applies the staged state to the object as its reader.
    template <typename T>
    bool ApplyTo(T& object, uint32_t flags) {
        cAIMemoryStream reader(mBytes, mSize, true);
        uint32_t cursor = 0;
        // Success needs the object to accept the bytes and to use exactly mSize of them, so its
        // read path must take as many bytes as StateSize counted on its write path.
        return object.Serialise(&reader, &cursor, flags) && cursor == mSize;
    }
};

}  // namespace

// ---- The radio queues ----

bool cMissionManager::PushRadioCall(int32_t level, const tRadioCall& entry) {
    // The level is tested before it is used as an index. A full queue turns the new entry away and
    // keeps the ones it has.
    if (level < 0 || level >= NUM_RADIO_LEVELS || mRadioQueues[level].Full()) return false;
    return mRadioQueues[level].Enqueue(entry);
}

// A level outside the range counts as empty, so callers can ask without testing the level
// themselves.
int32_t cMissionManager::GetRadioCallCount(int32_t level) const {
    return level >= 0 && level < NUM_RADIO_LEVELS ? mRadioQueues[level].Used() : 0;
}

// A missing entry comes back as a default tRadioCall, which can't be told from a real one by its
// type. Callers that care ask GetRadioCallCount first.
cMissionManager::tRadioCall cMissionManager::GetRadioCall(int32_t level, int32_t n) const {
    if (level < 0 || level >= NUM_RADIO_LEVELS || n < 0 || n >= mRadioQueues[level].Used()) return tRadioCall();
    return mRadioQueues[level].At(n);
}

void cMissionManager::ClearRadioQueues() {
    // Clears all levels, including those the save record doesn't carry, so after a load only
    // restored calls are waiting.
    for (cQueue<tRadioCall>& queue : mRadioQueues) queue.Clear();
    mPlayingRadioLevel = 0;
}

int32_t cMissionManager::FrontLevelInState(int32_t state) const {
    // Goes from the highest level down, and looks only at the front entry of each. If the fronts
    // of levels 1 and 3 are both in the state, the answer is 3. The count is tested first because
    // the default entry of an empty queue could match the state by chance. Level 0 is not
    // searched, and 0 means none.
    for (int32_t level = 3; level >= 1; --level)
        if (GetRadioCallCount(level) > 0 && GetRadioCall(level, 0).mState == state) return level;
    return 0;
}

bool cMissionManager::HasQueuedEntries() const {
    // Starts at level 0, which FrontLevelInState leaves out, so this can be true while that finds
    // nothing in any state.
    for (int32_t level = 0; level < NUM_RADIO_LEVELS; ++level)
        if (GetRadioCallCount(level) > 0) return true;
    return false;
}

cMissionAction* cMissionManager::FindPhoneCall(const char* callName, const char* missionName) {
    // ApplyRecord hands over names straight from the record, where an empty text stands for no
    // call or no mission. Both end here with null.
    if (callName == nullptr || callName[0] == '\0' || missionName == nullptr || missionName[0] == '\0') return nullptr;
    cMission* mission = FindMission(missionName);
    if (mission == nullptr || mission->mDefinition == nullptr) return nullptr;
    const uint32_t callHash = HashName(callName);
    // Depth first through the mission's tree; a name two calls share names none.
    cMissionAction* found = nullptr;
    // The walk doesn't stop at the first match, because only the full count shows whether the name
    // is unique.
    int32_t count = 0;
    cAssetFactoryObject* object = mission->mDefinition->GetFirstChild();
    while (object != nullptr) {
        cMissionAction* action = cMissionAction::AsAction(object);
        if (action->GetType() == cMissionPhoneCall::TYPE && action->GetNameHash() == callHash) {
            found = action;
            ++count;
        }
        // Children come before siblings. With children A and B under the definition and A1 under
        // A, the order is A, A1, B.
        if (object->GetFirstChild() != nullptr) {
            object = object->GetFirstChild();
            continue;
        }
        // At a leaf, climbs until a node has a next sibling. In the example above, A1 has none, so
        // the walk goes up to A and across to B. After B it climbs to the definition and ends.
        while (object != nullptr && object != mission->mDefinition && object->GetNextSibling() == nullptr)
            object = object->GetParent();
        // The definition is the limit of the climb. Stepping to its sibling instead would carry
        // the search out of this mission's tree.
        if (object == nullptr || object == mission->mDefinition) break;
        object = object->GetNextSibling();
    }
    return count == 1 ? found : nullptr;
}

// ---- The door memory ----

int32_t cMissionManager::GetCurrentLevelId() const {
    // The level the AI manager has loaded comes first, and mCurrentLevel answers only when there
    // is no scene, AI manager or level. Door records and spawner entries are both keyed by this
    // id.
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr) return level->GetLevelId();
    return mCurrentLevel;
}

void cMissionManager::ClearDoorMemory() {
    // An id of 0 marks a free slot; RememberDoorState searches for it, and the writer treats such
    // a slot as empty.
    for (int32_t i = 0; i < NUM_DOOR_RECORDS; ++i) {
        mDoorIds[i] = 0;
        mDoorStates[i] = DOOR_STATE_RESET;
        mDoorLevels[i] = 0;
    }
}

void cMissionManager::RememberDoorState(uint32_t doorId, int32_t state) {
    if (doorId == 0) return;
    const int32_t level = GetCurrentLevelId();
    // The table stores ids as signed words. A hash with its top bit set becomes negative here,
    // which does no harm as long as lookups make the same cast and FindDoor gets it cast back.
    const int32_t id = static_cast<int32_t>(doorId);
    // The whole table is searched for the door before a free slot is taken. A loaded table may
    // have a gap ahead of the door's own entry, and taking the gap first would leave two records
    // for one door.
    for (int32_t i = 0; i < NUM_DOOR_RECORDS; ++i) {
        if (mDoorIds[i] != id || mDoorLevels[i] != level) continue;
        mDoorStates[i] = state;
        return;
    }
    // The first free slot takes a new door. When the table is full the state isn't remembered, and
    // the records already there stay.
    for (int32_t i = 0; i < NUM_DOOR_RECORDS; ++i) {
        if (mDoorIds[i] != 0) continue;
        mDoorIds[i] = id;
        mDoorLevels[i] = level;
        mDoorStates[i] = state;
        return;
    }
}

// Gives -1 for a door with no record on the current level and for id 0. The same id remembered on
// another level doesn't count.
int32_t cMissionManager::GetRememberedDoorState(uint32_t doorId) const {
    if (doorId == 0) return -1;
    const int32_t level = GetCurrentLevelId();
    for (int32_t i = 0; i < NUM_DOOR_RECORDS; ++i)
        if (mDoorIds[i] == static_cast<int32_t>(doorId) && mDoorLevels[i] == level) return mDoorStates[i];
    return -1;
}

cDoor* cMissionManager::FindDoor(uint32_t doorId) const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || doorId == 0) return nullptr;
    // A door on its way out may still hold its slot: the one that stays is the one meant.
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cProp* prop = environment->GetPropInSlot(slot);
        if (prop == nullptr || prop->mNameHash != doorId || prop->mTransform == nullptr) continue;
        if ((prop->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) != 0) continue;
        // The lookup by instance id has to lead back to the same prop; that confirms the slot
        // holds a dynamic prop before its extension is used. A prop with the right name that is no
        // door is passed over and the search goes on.
        cDynamicProp* dynamic = environment->GetDynamicPropByInstanceId(prop->GetInstanceId());
        cDynamicPropExtension* extension = dynamic == prop && dynamic != nullptr ? dynamic->GetExtension() : nullptr;
        if (cDoor* door = extension != nullptr ? extension->AsDoor() : nullptr) return door;
    }
    return nullptr;
}

void cMissionManager::ClearSpawners() {
    for (tSpawnerEntry& entry : mSpawners) entry = tSpawnerEntry();
}

// The sync writer sends this count and then gathers the ids with the same test on each handle. If
// the two tests differed, the count would no longer match the ids that follow it.
int32_t cMissionManager::GetWatchedPropCount() const {
    int32_t count = 0;
    for (const tPropHandle& slot : mWatchedProps)
        if (slot.Get() != nullptr) ++count;
    return count;
}

// ---- The save record ----

struct cMissionManager::tSaveRecord {
    // Holds names instead of pointers, because an address means nothing in another run or on
    // another machine. ApplyRecord looks both names up again.
    struct tRadio {
        char mMission[RADIO_NAME_LENGTH];
        char mCall[RADIO_NAME_LENGTH];
        int32_t mState;
    };
    uint32_t mStartGuard = 0;
    int32_t mCount = 0;
    // 1 says that a mission's state follows in the stream, 0 that the filler words of an empty
    // slot do.
    uint8_t mPresent[MAX_MISSIONS] = {};
    tStagedState mMissionStates[MAX_MISSIONS];
    // An index into the mission list, with -1 for no mission. It only has a meaning between games
    // whose lists agree, and CheckRecord compares the mission counts for that.
    int32_t mCurrentStory = -1;
    int32_t mLastFinishedStory = -1;
    char mStartLocation[START_LOCATION_LENGTH] = {};
    int32_t mLevelFlags[NUM_LEVEL_FLAGS] = {};
    uint8_t mStoryIntact = 1;
    uint8_t mStoryBytes[3] = {};
    uint8_t mSavedByte = 0;
    int32_t mSentEventLog[SENT_EVENT_LOG_SIZE] = {};
    int32_t mSentEventIndex = 0;
    int32_t mStoryInt = 0;
    int32_t mRadioCounts[SAVED_RADIO_LEVELS] = {};
    tRadio mRadio[SAVED_RADIO_LEVELS][RADIO_RECORD_ENTRIES] = {};
    int32_t mPlayingRadioLevel = 0;
    // Starts at 0 and stays so when the read of the count fails, so the loop over the doors then
    // does nothing.
    int32_t mDoorCount = 0;
    int32_t mDoorLevels[NUM_DOOR_RECORDS] = {};
    int32_t mDoorIds[NUM_DOOR_RECORDS] = {};
    int32_t mDoorStates[NUM_DOOR_RECORDS] = {};
    float mSavedPosition[3] = {};
    uint32_t mEndGuard = 0;
};

namespace {

// Returns -1 both for a null mission and for one that isn't in the list.
int32_t IndexOf(const cMissionManager& manager, const cMission* mission) {
    for (int32_t i = 0; mission != nullptr && i < manager.GetMissionRecordCount(); ++i)
        if (manager.GetMissionRecord(i) == mission) return i;
    return -1;
}

}  // namespace

bool cMissionManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    // The staging record lives for this call only. Deleting it also frees the staged mission bytes
    // it owns.
    auto* record = new (MAP_AI, 0, MEM_TEMP) tSaveRecord;
    if (record == nullptr) return false;
    bool ok = SerialiseRecord(stream, cursor, flags, *record);
    delete record;
    // The sync block comes directly after the record in the stream, so it can only be read once
    // the record has been read to its end. By then an applied record is already in force, and a
    // false from here may concern the sync block alone.
    if (ok && (flags & SERIALISE_SYNC) != 0) ok = SerialiseSync(stream, cursor, flags);
    return ok;
}

bool cMissionManager::SerialiseRecord(cSerializeStream* stream, uint32_t* cursor, uint32_t flags, tSaveRecord& record) {
    cRecordIO io(*stream, *cursor, flags);
    const bool reading = stream->IsReading();
    if (!reading) {
        // The writer fills the staging record from the manager and writes it in the same order.
        record.mStartGuard = START_GUARD;
        record.mEndGuard = END_GUARD;
        record.mCount = mMissionCount;
    }
    io.Word(record.mStartGuard);
    // The guard is tested before any other field is read. A wrong word here means the stream was
    // out of step before this record began, while a wrong end guard points to the record itself.
    if (reading && io.Ok() && record.mStartGuard != START_GUARD) {
        dbAssert(record.mStartGuard == START_GUARD && "start_sentinal == 0x3579");
        dbLog("[MISSION] serialization is messed before missionmanager\n");
        return false;
    }
    io.Int(record.mCount);
    // Always runs over MAX_MISSIONS slots, not over the mission count, so writer and reader step
    // through the same slots.
    for (int32_t i = 0; i < MAX_MISSIONS && io.Ok(); ++i) {
        cMission* mission = i < mMissionCount ? mMissions[i] : nullptr;
        if (!reading) {
            uint8_t present = mission != nullptr ? 1 : 0;
            io.Byte(present);
            if (mission != nullptr) {
                if (!mission->Serialise(stream, cursor, flags)) return false;
            } else {
                // An empty slot still takes up its present byte and four words, 17 bytes in all.
                // The reader below skips the same amount.
                for (int32_t w = 0; w < EMPTY_SLOT_WORDS; ++w) {
                    uint32_t zero = 0;
                    io.Word(zero);
                }
            }
            continue;
        }
        io.Byte(record.mPresent[i]);
        if (!io.Ok()) break;
        // A slot marked present needs a mission at the same index here, because its length is
        // measured on that mission. Without one there is no way to tell where the next slot
        // starts.
        if (record.mPresent[i] > 1 || (record.mPresent[i] == 1 && mission == nullptr)) {
            dbLog("[MISSION] Save record: slot %d names a mission this game does not have\n", i);
            return false;
        }
        if (record.mPresent[i] == 1) {
            // The bytes are only set aside. The mission itself stays as it is until the full
            // record has passed its checks.
            if (!record.mMissionStates[i].Read(io, StateSize(*mission, flags))) break;
        } else {
            for (int32_t w = 0; w < EMPTY_SLOT_WORDS; ++w) {
                uint32_t ignored = 0;
                io.Word(ignored);
            }
        }
    }
    if (!reading) {
        record.mCurrentStory = IndexOf(*this, mCurrentStoryMission);
        record.mLastFinishedStory = IndexOf(*this, mLastFinishedStoryMission);
        std::memcpy(record.mStartLocation, mStartLocationName, START_LOCATION_LENGTH);
        // Guarantees a terminator, since CheckRecord refuses a start location without one.
        record.mStartLocation[START_LOCATION_LENGTH - 1] = '\0';
        std::memcpy(record.mLevelFlags, mLevelFlags, sizeof(mLevelFlags));
        record.mStoryIntact = mStoryIntact ? 1 : 0;
        std::memcpy(record.mStoryBytes, mStoryBytes, sizeof(mStoryBytes));
        record.mSavedByte = mSavedByte;
        std::memcpy(record.mSentEventLog, mSentEventLog, sizeof(mSentEventLog));
        record.mSentEventIndex = mSentEventIndex;
        record.mStoryInt = mStoryInt;
        for (int32_t q = 0; q < SAVED_RADIO_LEVELS; ++q) {
            // Index 0 of the record is queue level 1, and index 1 is level 2. ApplyRecord makes
            // the same shift with q + 1.
            const int32_t level = q + 1;
            record.mRadioCounts[q] = GetRadioCallCount(level);
            for (int32_t e = 0; e < record.mRadioCounts[q]; ++e) {
                const tRadioCall call = GetRadioCall(level, e);
                tSaveRecord::tRadio& out = record.mRadio[q][e];
                SafeStrCopy(out.mMission, call.mMission != nullptr ? call.mMission->mName.GetText() : "",
                            RADIO_NAME_LENGTH);
                SafeStrCopy(out.mCall,
                            call.mCall != nullptr && call.mCall->GetName() != nullptr ? call.mCall->GetName() : "",
                            RADIO_NAME_LENGTH);
                out.mState = call.mState;
            }
        }
        record.mPlayingRadioLevel = mPlayingRadioLevel;
        // The writer sends every slot, so a full-size table is the normal case. Empty slots go out
        // with level 0, id 0 and the empty state.
        record.mDoorCount = NUM_DOOR_RECORDS;
        for (int32_t d = 0; d < NUM_DOOR_RECORDS; ++d) {
            const bool empty = mDoorIds[d] == 0;
            record.mDoorLevels[d] = empty ? 0 : mDoorLevels[d];
            record.mDoorIds[d] = mDoorIds[d];
            record.mDoorStates[d] = empty ? EMPTY_DOOR_STATE : mDoorStates[d];
        }
        record.mSavedPosition[0] = mSavedPosition.x;
        record.mSavedPosition[1] = mSavedPosition.y;
        record.mSavedPosition[2] = mSavedPosition.z;
    }
    io.Int(record.mCurrentStory);
    io.Int(record.mLastFinishedStory);
    io.Bytes(record.mStartLocation, START_LOCATION_LENGTH);
    for (int32_t& value : record.mLevelFlags) io.Int(value);
    io.Byte(record.mStoryIntact);
    // The three bytes travel in the order 1, 2, 0. Both directions run through these lines, so a
    // new order would still match itself but would mix up records already written.
    io.Byte(record.mStoryBytes[1]);
    io.Byte(record.mStoryBytes[2]);
    io.Byte(record.mStoryBytes[0]);
    io.Byte(record.mSavedByte);
    for (int32_t& value : record.mSentEventLog) io.Int(value);
    io.Int(record.mSentEventIndex);
    io.Int(record.mStoryInt);
    for (int32_t q = 0; q < SAVED_RADIO_LEVELS; ++q) {
        io.Int(record.mRadioCounts[q]);
        // Entries past the count are sent as well. The record starts zeroed, so they go out with
        // empty names and state 0.
        for (tSaveRecord::tRadio& entry : record.mRadio[q]) {
            io.Bytes(entry.mMission, RADIO_NAME_LENGTH);
            io.Bytes(entry.mCall, RADIO_NAME_LENGTH);
            io.Int(entry.mState);
        }
    }
    io.Int(record.mPlayingRadioLevel);
    io.Int(record.mDoorCount);
    // A count from the stream is checked before it sizes a read.
    if (reading && io.Ok() && (record.mDoorCount < 0 || record.mDoorCount > NUM_DOOR_RECORDS)) {
        dbLog("[MISSION] Save record: %d door records, at most %d\n", record.mDoorCount, NUM_DOOR_RECORDS);
        return false;
    }
    for (int32_t d = 0; d < record.mDoorCount; ++d) {
        io.Int(record.mDoorLevels[d]);
        io.Int(record.mDoorIds[d]);
        io.Int(record.mDoorStates[d]);
    }
    for (float& value : record.mSavedPosition) io.Float(value);
    io.Word(record.mEndGuard);
    // One test covers all the fields above, since a failed io stays failed.
    if (!io.Ok()) return false;
    if (reading && record.mEndGuard != END_GUARD) {
        dbAssert(record.mEndGuard == END_GUARD && "end_sentinal == 0x9753");
        dbLog("[MISSION] serialization is messed during missionmanager\n");
        return false;
    }
    if (!reading) return true;
    // Runs even when nothing will be applied, so a caller that only reads past a record still
    // learns that it would be refused.
    if (!CheckRecord(record)) return false;
    // Without the apply flag the record is only read past.
    if ((flags & SERIALISE_APPLY) != 0) ApplyRecord(record, flags);
    return true;
}

// Keeps the first fault it finds and skips the remaining tests. ApplyRecord uses the record's
// indices and counts without testing them again, so a new field used that way needs its range test
// here.
bool cMissionManager::CheckRecord(const tSaveRecord& record) const {
    const char* fault = nullptr;
    if (record.mCount != mMissionCount) fault = "its mission count is not this game's";
    for (int32_t i = 0; fault == nullptr && i < MAX_MISSIONS; ++i) {
        if (record.mPresent[i] != 1) continue;
        const tStagedState& staged = record.mMissionStates[i];
        if (staged.mSize < 4) {
            fault = "a mission's record is short";
            break;
        }
        // A mission's state is the first word of its bytes, put together low byte first as
        // cRecordIO::Word does. This looks at the state without applying the mission.
        const uint32_t state = uint32_t(staged.mBytes[0]) | uint32_t(staged.mBytes[1]) << 8 |
                               uint32_t(staged.mBytes[2]) << 16 | uint32_t(staged.mBytes[3]) << 24;
        // The comparison is unsigned, so a negative state such as -1 becomes 0xFFFFFFFF and is
        // refused along with those that are too large.
        if (state > static_cast<uint32_t>(MISSION_STATE_FAILED)) fault = "a mission's state is not one of the four";
    }
    for (int32_t index : {record.mCurrentStory, record.mLastFinishedStory})
        if (fault == nullptr && (index < -1 || index >= mMissionCount)) fault = "a story mission index is out of range";
    if (fault == nullptr && !IsTerminated(record.mStartLocation, START_LOCATION_LENGTH))
        fault = "the start location's name is not terminated";
    if (fault == nullptr && (record.mSentEventIndex < 0 || record.mSentEventIndex >= SENT_EVENT_LOG_SIZE))
        fault = "the sent-event index is out of range";
    for (int32_t q = 0; fault == nullptr && q < SAVED_RADIO_LEVELS; ++q) {
        if (record.mRadioCounts[q] < 0 || record.mRadioCounts[q] > RADIO_QUEUE_ENTRIES) {
            fault = "a radio queue's count is out of range";
            break;
        }
        for (int32_t e = 0; fault == nullptr && e < RADIO_RECORD_ENTRIES; ++e) {
            const tSaveRecord::tRadio& entry = record.mRadio[q][e];
            if (!IsTerminated(entry.mMission, RADIO_NAME_LENGTH) || !IsTerminated(entry.mCall, RADIO_NAME_LENGTH))
                fault = "a radio entry's name is not terminated";
            else if (entry.mState < 0 || entry.mState > RADIO_STATE_MAX)
                fault = "a radio entry's state is out of range";
        }
    }
    if (fault == nullptr && (record.mPlayingRadioLevel < 0 || record.mPlayingRadioLevel >= NUM_RADIO_LEVELS))
        fault = "the playing radio level is out of range";
    // Level 0 has to pass, since empty slots are written with it. LEVEL_COUNT itself is allowed
    // too.
    for (int32_t d = 0; fault == nullptr && d < record.mDoorCount; ++d)
        if (record.mDoorLevels[d] < 0 || record.mDoorLevels[d] > LEVEL_COUNT) fault = "a door's level is out of range";
    if (fault == nullptr) return true;
    dbLog("[MISSION] Save record refused: %s; nothing of it is applied\n", fault);
    return false;
}

void cMissionManager::ClearForLoad() {
    // Resets every mission, also those the record holds no state for, so none keeps progress from
    // the story that was running before.
    for (int32_t i = 0; i < mMissionCount; ++i) {
        mMissions[i]->mState = MISSION_STATE_INACTIVE;
        mMissions[i]->mActive = false;
        mMissions[i]->mFlags &= ~cMission::FLAG_ANNOUNCED;
        mMissions[i]->mLevelReadyState = cMission::LEVEL_READY_UNDECIDED;
    }
    // The lists must be empty before ApplyRecord inserts into them. Otherwise missions of the old
    // story would stay listed after their state was reset.
    mActiveList.Clear();
    mPrerequisiteList.Clear();
    mAnnouncedList.Clear();
    mCurrentStoryMission = mLastFinishedStoryMission = mLastAnnouncedMission = nullptr;
    mStartLocationName[0] = '\0';
    mStartQueueCount = 0;
    ClearSpawners();
    ClearDoorMemory();
    mStoryInt = 0;
    ClearRadioQueues();
    // Restarts the radio pause at the scene's present time, because the old start time belongs to
    // the story being dropped.
    mRadioPauseTime = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
    mSavedPosition = COORD3{0.0f, 0.0f, 0.0f};
    mStoryAbandoned = false;
    mDirty = true;
}

void cMissionManager::ApplyRecord(const tSaveRecord& record, uint32_t flags) {
    // Has to come first: it clears the queues, the door table and the start location that the
    // lines below fill.
    ClearForLoad();
    for (int32_t i = 0; i < mMissionCount && i < MAX_MISSIONS; ++i) {
        if (record.mPresent[i] != 1) continue;
        cMission* mission = mMissions[i];
        const_cast<tStagedState&>(record.mMissionStates[i]).ApplyTo(*mission, flags);
        // The record doesn't store the lists. They are built again from each mission's restored
        // state: active missions go to the active list, and announced ones among them to the
        // announced list too.
        if (mission->mState == MISSION_STATE_ACTIVE) {
            mission->mActive = mActiveList.InsertSorted(mission, true);
            if ((mission->mFlags & cMission::FLAG_ANNOUNCED) != 0) mAnnouncedList.InsertSorted(mission, true);
        } else if ((!mission->IsFinished() || mission->IsCinematicPlaying()) && mission->HasPrerequisiteBlock()) {
            // Of the missions that aren't active, those with a prerequisite block wait here if
            // they are unfinished, or finished with their cinematic still playing.
            mPrerequisiteList.InsertSorted(mission, false);
        }
    }
    SafeStrCopy(mStartLocationName, record.mStartLocation, START_LOCATION_LENGTH);
    std::memcpy(mLevelFlags, record.mLevelFlags, sizeof(mLevelFlags));
    mStoryIntact = record.mStoryIntact != 0;
    std::memcpy(mStoryBytes, record.mStoryBytes, sizeof(mStoryBytes));
    mSavedByte = record.mSavedByte;
    std::memcpy(mSentEventLog, record.mSentEventLog, sizeof(mSentEventLog));
    mSentEventIndex = record.mSentEventIndex;
    mStoryInt = record.mStoryInt;
    for (int32_t q = 0; q < SAVED_RADIO_LEVELS; ++q) {
        // Pushed in record order, so the call that was at the front of the queue is at the front
        // again.
        for (int32_t e = 0; e < record.mRadioCounts[q]; ++e) {
            const tSaveRecord::tRadio& entry = record.mRadio[q][e];
            tRadioCall call;
            // An unknown mission or call name leaves the entry without it.
            call.mMission = entry.mMission[0] != '\0' ? FindMissionByHash(HashName(entry.mMission)) : nullptr;
            call.mCall = FindPhoneCall(entry.mCall, entry.mMission);
            call.mState = entry.mState;
            PushRadioCall(q + 1, call);
        }
    }
    mPlayingRadioLevel = record.mPlayingRadioLevel;
    const int32_t level = GetCurrentLevelId();
    for (int32_t d = 0; d < record.mDoorCount; ++d) {
        mDoorLevels[d] = record.mDoorLevels[d];
        mDoorIds[d] = record.mDoorIds[d];
        mDoorStates[d] = record.mDoorStates[d];
        // A door of this level that stands already takes its state at once.
        if (mDoorIds[d] == 0 || mDoorLevels[d] != level) continue;
        if (cDoor* door = FindDoor(static_cast<uint32_t>(mDoorIds[d]))) door->GoToState(mDoorStates[d]);
    }
    mSavedPosition = COORD3{record.mSavedPosition[0], record.mSavedPosition[1], record.mSavedPosition[2]};
    // The index was range-checked in CheckRecord; -1 becomes a null pointer.
    mCurrentStoryMission = record.mCurrentStory >= 0 ? mMissions[record.mCurrentStory] : nullptr;
    mLastFinishedStoryMission = record.mLastFinishedStory >= 0 ? mMissions[record.mLastFinishedStory] : nullptr;
}

// ---- The co-op sync block ----

bool cMissionManager::SerialiseSync(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    cRecordIO io(*stream, *cursor, flags);
    const bool reading = stream->IsReading();
    cMissionObjectManager* objects = mScene != nullptr ? mScene->GetMissionObjectManager() : nullptr;
    // Hash 0 stands for no action, and gives null just as an unknown hash or a missing object
    // manager does.
    const auto find = [objects](uint32_t hash) -> cMissionAction* {
        cAssetFactoryObject* object = objects != nullptr && hash != 0 ? objects->FindByHash(hash, nullptr) : nullptr;
        return object != nullptr ? cMissionAction::AsAction(object) : nullptr;
    };
    // The pending actions: a read names each by hash, and the bytes that follow belong to it, so a
    // hash that names no pending class of this game ends the block.
    cMissionAction* pending[MAX_PENDING_ACTIONS] = {};
    auto* staged = new (MAP_AI, 0, MEM_TEMP) tStagedState[MAX_PENDING_ACTIONS];
    if (staged == nullptr) return false;
    int32_t taken = 0;
    bool ok = true;
    for (int32_t i = 0; i < MAX_PENDING_ACTIONS && ok; ++i) {
        cMissionAction* action = reading ? nullptr : mPendingActions[i];
        uint32_t hash = action != nullptr ? action->GetNameHash() : 0;
        // An empty place in the table is sent as hash 0 with nothing after it.
        ok = io.Word(hash);
        if (!ok || hash == 0) continue;
        if (!reading) {
            ok = action->Serialise(stream, cursor, flags);
            continue;
        }
        action = find(hash);
        // This test must come before the size is measured, because StateSize needs the action to
        // know how many bytes belong to it.
        if (action == nullptr || !IsPendingClass(action->GetType())) {
            dbLog("[MISSION] Sync block refused: pending action %08x is no pending mission object here\n", hash);
            ok = false;
            break;
        }
        ok = staged[taken].Read(io, StateSize(*action, flags));
        // Read actions are packed from index 0. Hashes A, 0, B fill pending[0] and pending[1],
        // with their bytes at the same two places in staged.
        pending[taken++] = action;
    }
    tSpawnerEntry spawners[NUM_SPAWNER_ENTRIES];
    for (int32_t i = 0; i < NUM_SPAWNER_ENTRIES && ok; ++i) {
        uint32_t hash = !reading && mSpawners[i].mAction != nullptr ? mSpawners[i].mAction->GetNameHash() : 0;
        int32_t level = reading ? 0 : mSpawners[i].mLevel;
        ok = io.Word(hash) && io.Int(level);
        if (!reading || !ok) continue;
        if (level < 0 || level > LEVEL_COUNT) {
            dbLog("[MISSION] Sync block refused: a spawner's level %d is out of range\n", level);
            ok = false;
            break;
        }
        cMissionAction* action = find(hash);
        // An action this game doesn't have, or one of another class, leaves a gap in place of an
        // entry. The entries after it keep their position, which matters because a later position
        // means a later spawn.
        spawners[i].mAction = action != nullptr && action->GetType() == cMissionSpawnNPC::TYPE ? action : nullptr;
        spawners[i].mLevel = level;
    }
    // Works on a copy, so mSyncByte keeps its value if the rest of the block is refused.
    uint8_t syncByte = mSyncByte;
    if (ok) ok = io.Byte(syncByte);
    // Watched props travel by instance id, never by address.
    int32_t count = reading ? 0 : GetWatchedPropCount();
    if (ok) ok = io.Int(count);
    // Tested before the loop below uses the count to index ids.
    if (ok && reading && (count < 0 || count > NUM_WATCHED_PROPS)) {
        dbAssert(count <= NUM_WATCHED_PROPS && "num_props_we_care_about <= MAX_PROPS_MISSIONS_CARE_ABOUT");
        dbLog("[MISSION] Apparently we care about more than the max number of props we can care about.\n");
        ok = false;
    }
    int32_t ids[NUM_WATCHED_PROPS] = {};
    if (!reading) {
        int32_t n = 0;
        for (const tPropHandle& slot : mWatchedProps)
            if (cDynamicProp* prop = slot.Get()) ids[n++] = prop->GetInstanceId();
    }
    for (int32_t i = 0; i < count && ok; ++i) ok = io.Int(ids[i]);
    // The manager is changed only from here on, when the full block has been read. A refusal
    // further up leaves its tables as they were.
    if (ok && reading) {
        for (cMissionAction*& entry : mPendingActions) entry = nullptr;
        for (int32_t i = 0; i < taken; ++i) {
            staged[i].ApplyTo(*pending[i], flags);
            mPendingActions[i] = pending[i];
        }
        for (int32_t i = 0; i < NUM_SPAWNER_ENTRIES; ++i) mSpawners[i] = spawners[i];
        mSyncByte = syncByte;
        // At 0 the old handles are dropped, otherwise they are kept. The value is 0 while the
        // events below go out and 1 afterwards, so the next read keeps the handles unless
        // something resets it in between.
        if (mKeepWatchedProps == 0) {
            for (tPropHandle& slot : mWatchedProps) slot.Clear();
        } else {
            mKeepWatchedProps = 0;
        }
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            // An id with no prop on this machine is passed over, and the other props are still
            // handled.
            cDynamicProp* prop = environment != nullptr ? environment->GetDynamicPropByInstanceId(ids[i]) : nullptr;
            if (prop == nullptr || broadcasts == nullptr) continue;
            // The joining machine watches the prop as the host does, through its own handler.
            cDynamicPropBroadcastEvent watch(BROADCAST_TYPE_PROP_WE_CARE_ABOUT, prop);
            watch.mRoutingMode = BROADCAST_LOCAL_ONLY;
            broadcasts->Broadcast(watch, __FILE__, __LINE__);
        }
        mKeepWatchedProps = 1;
    }
    // Reached after a refusal too, since the loops above clear ok and don't return. The array
    // delete runs each destructor and so frees the staged bytes.
    delete[] staged;
    return ok;
}
