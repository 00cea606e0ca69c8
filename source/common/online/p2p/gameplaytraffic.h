// The gameplay traffic: the bridge between the reliable layer and the game. On the way out the session
// stores typed data as units in the P2P buffer and the game client connection hands them to the layer by
// priority; on the way in each unit the layer delivers goes to its consumer with the player slot of the
// peer that sent it, and each consumer keeps its own sender rule.
#pragma once

#include <cstdint>

#include "library/systemlib/common/timedcounter.h"

#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/p2p/p2pbuffer.h"
#include "source/common/online/p2p/traffic.h"

class cLinkManager;
class cNetworkFileSystem;
struct tAnimGoalRecord;

// The actor state a player unit carries and the animation goal record the actors keep, one onto the
// other. The unit's state from the record:
//   mRotation            <- mHeading               mPosition        <- mPosition
//   mDesiredHeading      <- mDesiredHeading        mPackedInfo 0-18 <- mGoalWord 0-18 (state, marker, session)
//   mAnimHashName        <- mGoalWordAfter         mFrameTime       <- mGoalTime
//   mUpperBody           <- mSecondGoalWord        (sent while it names a state: UPPER_BODY)
//   mUpperAnimHashName   <- mSecondGoalWordAfter   mUpperFrameTime  <- mSecondGoalTime
//   mLinearVelocity      <- mVelocity              (left out while zero: LINEAR_VELOCITY_ZERO)
//   mRotationAxis        <- mUp                    (sent unless straight up: ROTATION_AXIS)
// The record's other fields (the send sequence, the status values and flags, the target, the replicated
// sub-record, the NPC and rerodipath blocks, the presence words) are not carried: the receiver keeps what
// its record holds.
void WritePlayerUnitState(const tAnimGoalRecord& record, tPlayerUnitState* state);
void ReadPlayerUnitState(const tPlayerUnitState& state, tAnimGoalRecord* record);
// The combined actor slot of an animation goal's sender (players 0 to 3, NPCs 4 to 13) and back; -1 and
// false outside them.
int32_t ActorSlotOfAnimGoalSender(int32_t senderKind, int32_t senderIndex);
bool AnimGoalSenderOfActorSlot(int32_t slot, int32_t* senderKind, int32_t* senderIndex);

class cP2PGameplayTraffic2 : public cTraffic2 {
public:
    static constexpr int32_t RESOURCE_KIND = 39;

    struct tInit {
        int32_t mType = TYPE_P2P;
        int32_t mMaxNetPacketSize = 1264;
        int32_t mWords[3] = {};
        int32_t mFifthWord = -1;
        int32_t mMaxEventSize = 256;
        int32_t mMoreWords[3] = {-1, -1, -1};
        cLinkManager* mLinkManager = nullptr;
        cP2PBuffer* mP2PBuffer = nullptr;
        cNetworkFileSystem* mNetworkFileSystem = nullptr;
    };

    // Units and bytes by kind and direction, kept while a metrics option is on: the bytes in all and in
    // the latest sample (a timed counter of 100 ms with a peak over 10 s), and a stopwatch from the
    // block's start.
    struct tStats {
        static constexpr int32_t SAMPLE_MS = 100;
        static constexpr int32_t PEAK_MS = 10000;
        tStats();
        int32_t mUnits[2][NUM_DATA_UNIT_KINDS] = {};
        int64_t mBytes[2][NUM_DATA_UNIT_KINDS] = {};
        Stopwatch mStopwatches[2][NUM_DATA_UNIT_KINDS];
        cTimedCounter mCounters[2][NUM_DATA_UNIT_KINDS];
        // The clock's reading at the last advance of the counters.
        float mLastUpdate = 0.0f;
    };
    enum eDirection : int32_t { DIRECTION_SEND = 0, DIRECTION_RECEIVE = 1 };

    cP2PGameplayTraffic2(int32_t heap, int32_t id, void* context, const char* name);
    ~cP2PGameplayTraffic2() override;
    int32_t GetResourceKind() const override { return RESOURCE_KIND; }
    void Describe(char* text, int32_t size) const override;

    bool Init(const tInit& init);
    bool Start() override;
    bool Stop() override;
    void Shutdown() override;
    bool HasDataToSend() const override;
    bool CanReceive() const override { return IsWorking(); }
    bool IsWorking() const { return mTrafficState == STATE_WORKING; }
    void UpdateStats();

    bool SendToEvent(const tSendDestinations& to, const tBroadcastMessage& message, const uint8_t* data);
    bool SendToPlayer(const tSendDestinations& to, int32_t actorIndex, const tPlayerUnitState* state);
    bool SendToProp(const tSendDestinations& to, const tPropSendRecord* record, const uint8_t* data);
    bool SendToZombie(const tSendDestinations& to, int32_t zombieId, const tZombieDeadReckonSnapshot& record);
    bool SendToVoice(const tSendDestinations& to, const tVoiceRecord* record, int32_t dataSize);
    // True outside a connected session, as the buffer then holds nothing; asserted without a buffer.
    bool HasEventRoom(int32_t count) const;

    bool GetSendData(int32_t kind, int32_t bufferSize, cDataUnit** unit, int32_t* size);
    // One received unit from the peer of the player slot (cLinkManager::NO_SLOT for a stranger).
    bool UnPackDataFromRecv(int32_t size, cDataUnit* unit, int32_t senderSlot);
    // The same with the sender's address, for the log of a stranger's unit.
    bool UnPackDataFromRecv(int32_t size, cDataUnit* unit, int32_t senderSlot, const tUnitAddress& sender);

    const tInit& GetInit() const { return mInitInfo; }
    cP2PBuffer* GetP2PBuffer() const { return mInitInfo.mP2PBuffer; }
    const tStats* GetStats() const { return mStats; }
    int32_t GetDroppedUnits() const { return mDropped; }
    // Units of the kind dropped (a stranger's units count under their own kind too).
    int32_t GetDroppedUnits(int32_t kind) const {
        return kind >= 0 && kind < NUM_DATA_UNIT_KINDS ? mDroppedOf[kind] : 0;
    }
    // Units of the kind handed on to their consumer (whatever it made of them).
    int32_t GetUnitsHandedOn(int32_t kind) const {
        return kind >= 0 && kind < NUM_DATA_UNIT_KINDS ? mHandedOn[kind] : 0;
    }

private:
    void LogLevelled(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void Count(int32_t direction, const cDataUnit& unit);
    void Drop(int32_t kind);
    bool WarnNotWorking() const;

    tInit mInitInfo;
    tStats* mStats = nullptr;
    int32_t mDropped = 0;
    int32_t mDroppedOf[NUM_DATA_UNIT_KINDS] = {};
    int32_t mHandedOn[NUM_DATA_UNIT_KINDS] = {};
};
