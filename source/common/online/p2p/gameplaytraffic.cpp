// The gameplay traffic's stores, hand-out and dispatch.
#include "source/common/online/p2p/gameplaytraffic.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"

namespace {

// Stands between the game's state and the session's P2P buffer. Outgoing data is stored in the
// buffer by the SendTo methods and handed to the connection one kind at a time by GetSendData;
// received units go through UnPackDataFromRecv to the link manager, the file system, or the
// actors, props and zombies. Player units carry a compact form of the animation goal record,
// converted by the two functions at the top. The traffic needs Init and then Start; outside its
// working state, sends and received units are dropped without counting as failures.
constexpr int32_t NUM_PLAYER_SLOTS = 4;
constexpr int32_t SENDER_PLAYER = 0;
constexpr int32_t SENDER_NPC = 1;
// The animation goal unit the actors' receive path takes: sender kind, sender index, the record.
constexpr int32_t ANIM_GOAL_HEADER = 2;
// The unit is 2 + 316 = 318 bytes. The dispatch writes a record of WIRE_SIZE bytes behind the
// header, so the 316 has to stay in step with that size.
constexpr int32_t ANIM_GOAL_UNIT = ANIM_GOAL_HEADER + 316;

// An exact comparison: a very small velocity is not zero and is sent in full.
bool IsZero(const COORD3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

// ---- The player unit's state and the animation goal record ----

void WritePlayerUnitState(const tAnimGoalRecord& record, tPlayerUnitState* state) {
    if (state == nullptr) return;
    using S = tPlayerUnitState;
    // Fields left out below keep their reset values; the flags in the packed word tell the reader
    // which ones to use.
    state->Reset();
    state->mRotation = record.mHeading;
    state->mPosition[0] = record.mPosition.x;
    state->mPosition[1] = record.mPosition.y;
    state->mPosition[2] = record.mPosition.z;
    state->mDesiredHeading = record.mDesiredHeading;
    // The state id takes the masked bits of the word, and the flags are added around it, so no
    // flag may fall inside STATE_ID_MASK.
    uint32_t info = record.mGoalWord & S::STATE_ID_MASK;
    state->mAnimHashName = record.mGoalWordAfter;
    state->mFrameTime = record.mGoalTime;
    // A record without a second animation leaves the flag off, and the reader then puts
    // NO_ANIM_STATE back.
    if (tAnimGoalRecord::StateOf(record.mSecondGoalWord) != static_cast<int32_t>(tAnimGoalRecord::NO_ANIM_STATE)) {
        info |= S::UPPER_BODY;
        state->mUpperBody = record.mSecondGoalWord & S::STATE_ID_MASK;
        state->mUpperAnimHashName = record.mSecondGoalWordAfter;
        state->mUpperFrameTime = record.mSecondGoalTime;
    }
    if (IsZero(record.mVelocity)) {
        info |= S::LINEAR_VELOCITY_ZERO;
    } else {
        state->mLinearVelocity[0] = record.mVelocity.x;
        state->mLinearVelocity[1] = record.mVelocity.y;
        state->mLinearVelocity[2] = record.mVelocity.z;
    }
    // Straight up, (0, 1, 0), is the default and is not stored; any other axis is stored with its
    // flag.
    if (!(record.mUp.x == 0.0f && record.mUp.y == 1.0f && record.mUp.z == 0.0f)) {
        info |= S::ROTATION_AXIS;
        state->mRotationAxis[0] = record.mUp.x;
        state->mRotationAxis[1] = record.mUp.y;
        state->mRotationAxis[2] = record.mUp.z;
    }
    state->mPackedInfo = info;
}

void ReadPlayerUnitState(const tPlayerUnitState& state, tAnimGoalRecord* record) {
    if (record == nullptr) return;
    using S = tPlayerUnitState;
    const uint32_t info = state.mPackedInfo;
    record->mHeading = state.mRotation;
    record->mPosition = COORD3(state.mPosition[0], state.mPosition[1], state.mPosition[2]);
    record->mDesiredHeading = state.mDesiredHeading;
    // Only the state id is replaced. The other bits of the goal word stay as the caller had them,
    // so a fresh record keeps its defaults there.
    record->mGoalWord = (record->mGoalWord & ~S::STATE_ID_MASK) | (info & S::STATE_ID_MASK);
    record->mGoalWordAfter = state.mAnimHashName;
    record->mGoalTime = state.mFrameTime;
    if (info & S::UPPER_BODY) {
        record->mSecondGoalWord = (record->mSecondGoalWord & ~S::STATE_ID_MASK) | (state.mUpperBody & S::STATE_ID_MASK);
        record->mSecondGoalWordAfter = state.mUpperAnimHashName;
        record->mSecondGoalTime = state.mUpperFrameTime;
    } else {
        // Marks the second animation as absent. Its hash and time are left as they were, so they
        // mean nothing in this case.
        record->mSecondGoalWord = tAnimGoalRecord::NO_ANIM_STATE;
    }
    // The flag works the other way round from the two others: set, it means that the field was
    // left out.
    record->mVelocity = (info & S::LINEAR_VELOCITY_ZERO)
                            ? COORD3(0.0f, 0.0f, 0.0f)
                            : COORD3(state.mLinearVelocity[0], state.mLinearVelocity[1], state.mLinearVelocity[2]);
    record->mUp = (info & S::ROTATION_AXIS)
                      ? COORD3(state.mRotationAxis[0], state.mRotationAxis[1], state.mRotationAxis[2])
                      : COORD3(0.0f, 1.0f, 0.0f);
}

int32_t ActorSlotOfAnimGoalSender(int32_t senderKind, int32_t senderIndex) {
    if (senderKind == SENDER_PLAYER && senderIndex >= 0 && senderIndex < NUM_PLAYER_SLOTS) return senderIndex;
    // NPC indices start behind the player slots: NPC 0 gets slot 4. The bound takes those 4 slots
    // off, so the result stays below NUM_ACTOR_SLOTS.
    if (senderKind == SENDER_NPC && senderIndex >= 0 &&
        senderIndex < cDataUnitPlayer::NUM_ACTOR_SLOTS - NUM_PLAYER_SLOTS)
        return NUM_PLAYER_SLOTS + senderIndex;
    // An unknown sender kind or an index out of range has no slot.
    return -1;
}

// The reverse of ActorSlotOfAnimGoalSender: slot 2 is player 2, and slot 4 is NPC 0. Either output
// may be null, and both stay untouched when the slot is out of range.
bool AnimGoalSenderOfActorSlot(int32_t slot, int32_t* senderKind, int32_t* senderIndex) {
    if (slot < 0 || slot >= cDataUnitPlayer::NUM_ACTOR_SLOTS) return false;
    if (senderKind != nullptr) *senderKind = slot < NUM_PLAYER_SLOTS ? SENDER_PLAYER : SENDER_NPC;
    if (senderIndex != nullptr) *senderIndex = slot < NUM_PLAYER_SLOTS ? slot : slot - NUM_PLAYER_SLOTS;
    return true;
}

// ---- The traffic ----

cP2PGameplayTraffic2::cP2PGameplayTraffic2(int32_t heap, int32_t id, void* context, const char* name)
    : cTraffic2(TYPE_P2P, heap, id, context, name) {
    // Decided once, at construction. If the metrics are switched on later there is still no
    // tStats, and Count and UpdateStats leave without doing anything.
    if (gConfig.online_display_type_metrics || gConfig.online_display_event_metrics)
        mStats = new (MAP_NETWORK, heap, MEM_PERM) tStats;
}

cP2PGameplayTraffic2::~cP2PGameplayTraffic2() { delete mStats; }

void cP2PGameplayTraffic2::Describe(char* text, int32_t size) const {
    if (text != nullptr && size > 0) std::snprintf(text, static_cast<size_t>(size), "[p2ptraffic]");
}

void cP2PGameplayTraffic2::LogLevelled(int32_t level, const char* format, ...) const {
    if (gFinal || level > cOnlineLog::Get().GetVerboseLevel() || !cOnlineLog::Get().WantsLines()) return;
    va_list arguments;
    va_start(arguments, format);
    PrintObjectLineV("[p2ptraffic]", format, arguments);
    va_end(arguments);
}

bool cP2PGameplayTraffic2::Init(const tInit& init) {
    // A second Init in this state succeeds but ignores its argument; the first settings stay.
    if (mTrafficState == STATE_INITIALIZED) return true;
    mInitInfo = init;
    // A wrong type is only asserted; unlike the null pointers below, it does not make Init fail.
    if (init.mType != TYPE_P2P) dbAssertFailed("traffic type is incorrect", __FILE__, __LINE__);
    if (init.mNetworkFileSystem == nullptr) dbAssertFailed("mInitInfo.mNetworkFileSystem", __FILE__, __LINE__);
    if (init.mLinkManager == nullptr) dbAssertFailed("mInitInfo.mLinkManager", __FILE__, __LINE__);
    if (init.mP2PBuffer == nullptr) dbAssertFailed("mInitInfo.mP2PBuffer", __FILE__, __LINE__);
    // Tested again after the asserts, so that a build that runs on past them still refuses to
    // initialize.
    if (init.mNetworkFileSystem == nullptr || init.mLinkManager == nullptr || init.mP2PBuffer == nullptr) return false;
    SetTrafficState(STATE_INITIALIZED);
    return true;
}

bool cP2PGameplayTraffic2::Start() {
    // The buffer is started before the state lets the first send or received unit through.
    if (mInitInfo.mP2PBuffer != nullptr) mInitInfo.mP2PBuffer->Start();
    SetTrafficState(STATE_WORKING);
    return true;
}

bool cP2PGameplayTraffic2::Stop() {
    // A second Stop returns here, so the buffer is not flushed twice.
    if (mTrafficState == STATE_INACTIVE) return true;
    if (mInitInfo.mP2PBuffer != nullptr) mInitInfo.mP2PBuffer->Flush();
    SetTrafficState(STATE_INACTIVE);
    return true;
}

void cP2PGameplayTraffic2::Shutdown() {
    LogLevelled(2, "Shutdown\n");
    // Must come before the settings are cleared, because Stop reaches the buffer through them.
    Stop();
    mInitInfo = tInit();
    std::memset(mInitInfo.mMoreWords, 0, sizeof(mInitInfo.mMoreWords));
    mInitInfo.mMaxNetPacketSize = 0;
    mInitInfo.mMaxEventSize = 0;
}

bool cP2PGameplayTraffic2::HasDataToSend() const {
    return IsWorking() && mInitInfo.mP2PBuffer != nullptr && mInitInfo.mP2PBuffer->HasAnyData();
}

cP2PGameplayTraffic2::tStats::tStats() {
    for (int32_t direction = 0; direction < 2; ++direction)
        for (int32_t kind = 0; kind < NUM_DATA_UNIT_KINDS; ++kind) {
            mStopwatches[direction][kind].Start();
            mCounters[direction][kind].Reset(SAMPLE_MS, PEAK_MS);
        }
    // The first UpdateStats measures its time from here.
    mLastUpdate = GetSecondsSinceStart();
}

void cP2PGameplayTraffic2::UpdateStats() {
    if (!IsWorking()) {
        LogLevelled(2, "Warning: Call UpdateStats in %s\n", GetStateName(mTrafficState));
        return;
    }
    if (mStats == nullptr) return;
    const float now = GetSecondsSinceStart();
    // Time comes from the traffic's own clock, not from the frame: a last update at 10.0 and one
    // now at 10.5 tick each counter by 0.5 seconds.
    const float seconds = now - mStats->mLastUpdate;
    mStats->mLastUpdate = now;
    for (int32_t direction = 0; direction < 2; ++direction)
        for (cTimedCounter& counter : mStats->mCounters[direction]) counter.Tick(seconds);
}

void cP2PGameplayTraffic2::Count(int32_t direction, const cDataUnit& unit) {
    const int32_t kind = unit.GetType();
    // The kind is used as an index into the arrays below, so one out of range has to be turned
    // away first.
    if (mStats == nullptr || kind < 0 || kind >= NUM_DATA_UNIT_KINDS) return;
    ++mStats->mUnits[direction][kind];
    // Bytes are added up beside the units: two units of 100 bytes give 2 units and 200 bytes.
    mStats->mBytes[direction][kind] += unit.GetTotalSize();
    mStats->mCounters[direction][kind].Add(unit.GetTotalSize());
}

bool cP2PGameplayTraffic2::WarnNotWorking() const {
    // True tells the caller to leave. The SendTo methods then answer true themselves, so data sent
    // too early or too late is dropped without being reported as an error.
    if (IsWorking()) return false;
    LogLevelled(2, "Warning: Call SendTo in %s\n", GetStateName(mTrafficState));
    return true;
}

bool cP2PGameplayTraffic2::SendToEvent(const tSendDestinations& to, const tBroadcastMessage& message,
                                       const uint8_t* data) {
    if (WarnNotWorking()) return true;
    // The buffer answers null when it could not store the event, and only then does the caller get
    // false.
    if (mInitInfo.mP2PBuffer->StoreEvent(message, data, to) != nullptr) return true;
    LogLevelled(1, "p2pbuffer SendTo for event failed\n");
    return false;
}

bool cP2PGameplayTraffic2::SendToPlayer(const tSendDestinations& to, int32_t actorIndex,
                                        const tPlayerUnitState* state) {
    if (WarnNotWorking()) return true;
    if (mInitInfo.mP2PBuffer->StorePlayer(actorIndex, state, to) != nullptr) return true;
    LogLevelled(1, "p2pbuffer SendTo for player failed\n");
    return false;
}

bool cP2PGameplayTraffic2::SendToProp(const tSendDestinations& to, const tPropSendRecord* record, const uint8_t* data) {
    if (WarnNotWorking()) return true;
    // A missing record fails in the same way as a buffer that does not take the prop.
    return record != nullptr && mInitInfo.mP2PBuffer->StoreProp(*record, data, to) != nullptr;
}

bool cP2PGameplayTraffic2::SendToZombie(const tSendDestinations& to, int32_t zombieId,
                                        const tZombieDeadReckonSnapshot& record) {
    if (WarnNotWorking()) return true;
    if (mInitInfo.mP2PBuffer->StoreZombie(zombieId, record, to) != nullptr) return true;
    LogLevelled(1, "p2pbuffer SendTo for zombie failed\n");
    return false;
}

bool cP2PGameplayTraffic2::SendToVoice(const tSendDestinations& to, const tVoiceRecord* record, int32_t dataSize) {
    if (WarnNotWorking()) return true;
    // As with props, a null record gives false without a log line.
    return record != nullptr && mInitInfo.mP2PBuffer->StoreVoice(*record, dataSize, to) != nullptr;
}

bool cP2PGameplayTraffic2::HasEventRoom(int32_t count) const {
    if (mInitInfo.mP2PBuffer == nullptr) {
        dbAssertFailed("p2p_buffer", __FILE__, __LINE__);
        return true;
    }
    return mInitInfo.mP2PBuffer->HasEventRoom(count);
}

bool cP2PGameplayTraffic2::GetSendData(int32_t kind, int32_t bufferSize, cDataUnit** unit, int32_t* size) {
    // The outputs are cleared first, so a caller never reads old values.
    if (unit != nullptr) *unit = nullptr;
    if (size != nullptr) *size = 0;
    cP2PBuffer* buffer = mInitInfo.mP2PBuffer;
    // No data is a success with a null unit and size 0, which SendDataType reads as the sign to go
    // on to the next kind.
    const bool available = buffer != nullptr && buffer->HasData(kind);
    bool ok = true;
    cDataUnit* found = nullptr;
    int32_t total = 0;
    if (available) {
        ok = buffer->GetSendData(kind, bufferSize, &found, &total);
        // The range test relies on the order of the kinds in their enum: a kind placed outside NFS
        // to ZOMBIE is not counted.
        if (ok && found != nullptr && kind >= DATA_UNIT_NFS && kind <= DATA_UNIT_ZOMBIE) Count(DIRECTION_SEND, *found);
    }
    if (unit != nullptr) *unit = found;
    if (size != nullptr) *size = total;
    LogLevelled(4, "GetSendData %s is_data_avail %s data size %d\n", GetDataUnitKindName(kind),
                available ? "true" : "false", total);
    return ok;
}

void cP2PGameplayTraffic2::Drop(int32_t kind) {
    ++mDropped;
    // The total rises for each drop, but a kind out of range has no counter of its own.
    if (kind >= 0 && kind < NUM_DATA_UNIT_KINDS) ++mDroppedOf[kind];
}

bool cP2PGameplayTraffic2::UnPackDataFromRecv(int32_t size, cDataUnit* unit, int32_t senderSlot) {
    // For callers without the sender's address. The address is used only in the log line for a
    // peer without a link, so the dispatch itself does not change.
    return UnPackDataFromRecv(size, unit, senderSlot, tUnitAddress());
}

bool cP2PGameplayTraffic2::UnPackDataFromRecv(int32_t size, cDataUnit* unit, int32_t senderSlot,
                                              const tUnitAddress& sender) {
    (void)size;
    if (unit == nullptr) return false;
    // A unit that arrives while the traffic is not working is passed over; true lets the
    // connection go on to the next one.
    if (!IsWorking()) return true;
    const int32_t kind = unit->GetType();
    // Counted before the sender is checked, so the receive metrics include units that are dropped
    // below.
    if (kind >= DATA_UNIT_NFS && kind <= DATA_UNIT_ZOMBIE) Count(DIRECTION_RECEIVE, *unit);
    // Whoever the link manager does not know speaks for no one: nothing of theirs is applied.
    if (senderSlot == cLinkManager::NO_SLOT && kind != DATA_UNIT_PADDING) {
        Drop(kind);
        LogLevelled(1, "UnPackDataFromRecv a %s unit from %u.%u.%u.%u:%u, a peer of no link, dropped\n",
                    GetDataUnitKindName(kind), sender.mAddress >> 24, (sender.mAddress >> 16) & 0xFF,
                    (sender.mAddress >> 8) & 0xFF, sender.mAddress & 0xFF, sender.mPort);
        return true;
    }
    // Counts units that reach the dispatch, not those accepted: a player unit its actor refuses is
    // counted here and again in Drop.
    if (kind >= 0 && kind < NUM_DATA_UNIT_KINDS) ++mHandedOn[kind];
    switch (kind) {
        case DATA_UNIT_EVENT: {
            // False makes the connection leave its receive loop for this frame.
            if (mInitInfo.mLinkManager == nullptr) return false;
            mInitInfo.mLinkManager->ReceiveEvent(*static_cast<cDataUnitEvent*>(unit), senderSlot);
            return true;
        }
        case DATA_UNIT_NFS: {
            if (mInitInfo.mNetworkFileSystem == nullptr) return false;
            const cDataUnitNFSRecv& segment = *static_cast<cDataUnitNFSRecv*>(unit);
            // The file system's answer is passed on, so a refused segment ends this frame's
            // receive loop. A refused player, prop or zombie unit is only counted as dropped, and
            // the loop goes on.
            return mInitInfo.mNetworkFileSystem->ReceiveSegment(
                segment.GetUnit().GetHeaderWord(), segment.GetSegmentData(), segment.GetUnit().GetSegmentSize());
        }
        case DATA_UNIT_PLAYER: {
            const cDataUnitPlayer& player = *static_cast<cDataUnitPlayer*>(unit);
            int32_t senderKind = 0, senderIndex = 0;
            // The unit names an actor slot, while the actors' receive path takes a sender kind and
            // index, so slot 4 is passed on as NPC 0.
            if (!AnimGoalSenderOfActorSlot(player.GetPlayerId(), &senderKind, &senderIndex)) {
                Drop(kind);
                LogLevelled(1, "UnPackDataFromRecv player unit for actor %d dropped\n", player.GetPlayerId());
                return true;
            }
            tAnimGoalRecord record;
            ReadPlayerUnitState(player.GetState(), &record);
            uint8_t goal[ANIM_GOAL_UNIT];
            goal[0] = static_cast<uint8_t>(senderKind);
            goal[1] = static_cast<uint8_t>(senderIndex);
            // Write takes a reference to an array of exactly WIRE_SIZE bytes, so the part of the
            // buffer behind the header is viewed as one.
            uint8_t(&wire)[tAnimGoalRecord::WIRE_SIZE] =
                *reinterpret_cast<uint8_t(*)[tAnimGoalRecord::WIRE_SIZE]>(goal + ANIM_GOAL_HEADER);
            record.Write(wire);
            // The actor takes it only from the peer that drives it (its owner's slot).
            if (!ReceiveAnimGoalUnit(goal, ANIM_GOAL_UNIT, senderSlot)) {
                Drop(kind);
                LogLevelled(1, "UnPackDataFromRecv player unit for actor %d from slot %d dropped\n",
                            player.GetPlayerId(), senderSlot);
            }
            return true;
        }
        case DATA_UNIT_PROP: {
            const cDataUnitProp& prop = *static_cast<cDataUnitProp*>(unit);
            // Sized for the header and the largest prop data together.
            uint8_t bytes[tPropNetHeader::WIRE_SIZE + cDataUnitProp::MAX_PROP_DATA_SIZE];
            tPropNetHeader header;
            header.mKind = prop.GetPropType();
            header.mInstanceId = prop.GetPropId();
            if (header.Write(bytes, sizeof(bytes)) < 0) return true;
            // The data follows the header without a gap, and the length passed on is the sum of
            // both.
            std::memcpy(bytes + tPropNetHeader::WIRE_SIZE, prop.GetData(), static_cast<size_t>(prop.GetDataSize()));
            if (!ReceivePropStateUnit(bytes, tPropNetHeader::WIRE_SIZE + prop.GetDataSize(), senderSlot)) {
                Drop(kind);
                LogLevelled(3, "prop id %d is not a dynamic prop\n", prop.GetPropId());
            }
            return true;
        }
        case DATA_UNIT_ZOMBIE: {
            uint8_t bytes[64];
            // The zombie's receiver takes packed bytes, so the unit is packed again. A length of
            // zero or less means that packing failed, and the receiver is then not called.
            const int32_t length = unit->Pack(tUnitAddress(), bytes, sizeof(bytes));
            if (length <= 0 || !ReceiveZombieDeadReckonUnit(bytes, length, senderSlot)) {
                Drop(kind);
                LogLevelled(1,
                            "cP2PGameplayTraffic2::UnPackDataFromRecv CacheZombieDeadReckonInfoFromNetwork "
                            "Failed!!!!!!!!!!!!!! "
                            "Is it bad?\n");
            }
            return true;
        }
        case DATA_UNIT_PADDING: return true;
        case DATA_UNIT_VOICE:
            // The active user's voice receipt is the online sessions' (chat): counted until it takes them.
            return GetActiveOnlineUser().mSignedIn;
        // An unknown kind is ignored, and the units behind it are still handled.
        default: return true;
    }
}
