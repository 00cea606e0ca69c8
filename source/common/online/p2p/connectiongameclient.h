// The game client connection: the connection that carries a co-op session between peers. It owns a
// reliable layer, which owns the endpoints, and a gameplay traffic over the session's P2P buffer; once a
// frame it receives, dispatches what arrived, feeds the layer by priority and sends.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/p2p/gameplaytraffic.h"
#include "source/common/online/p2p/managers.h"

class cConnectionGameClient : public cConnection {
public:
    enum eState : int32_t {
        STATE_CONSTRUCTED = 0,
        STATE_INITIALIZED,
        STATE_CONNECTING,
        STATE_CONNECTED,
        STATE_ERROR,
        NUM_STATES,
    };
    // The largest unit handed to the layer at once.
    static constexpr int32_t MAX_UNIT_SIZE = 1090;
    static constexpr int32_t RECV_SCRATCH_SIZE = 1500;
    static constexpr int32_t RECV_BUDGET = 2528;
    // The code of the connection event an endpoint in Error raises.
    static constexpr int32_t CONNECTION_ERROR_CODE = 5;

    struct tInit {
        int32_t mConnectionType = TYPE_GAME_CLIENT;
        char mName[32] = {};
        int32_t mSocketKind = 0;
        float mRetransmitTime = 0.0f;
        float mHeartBeatExpireTime = 0.0f;
        float mTimeBtwRTTProbeMS = 1000.0f;
        float mMaxConnectionTime = 0.0f;
        uint8_t mSocketOption = 0;
        cLinkManager* mLinkManager = nullptr;
        cP2PBuffer* mP2PBuffer = nullptr;
        cNetworkFileSystem* mNetworkFileSystem = nullptr;
    };

    explicit cConnectionGameClient(const tConnectionCreateInfo& info);
    ~cConnectionGameClient() override;
    int32_t GetConnectionType() const override { return TYPE_GAME_CLIENT; }
    void Describe(char* text, int32_t size) const override;

    static const char* GetStateName(int32_t state);
    bool Init(const tInit& init);
    void Update(float seconds) override;
    bool Stop();
    void Shutdown();
    bool ProcessSends();
    bool ProcessRecvs();
    // Each kind of the class in its order, each drained before the next, up to the unit budget; false
    // when the send round must stop.
    bool SendDataType(int32_t reliable, int32_t budget);
    bool Listen(cEndPointAcceptor* acceptor, uint16_t localPort);
    bool Connect(uint16_t localPort, const uint8_t peerAddress[4], uint16_t peerPort);
    bool Accept(const uint8_t peerAddress[4], uint16_t dataPort, cEndPoint2* endpoint);
    void RemovePeerEndpoint(const tUnitAddress& address);
    // The player, prop and zombie states not sent this frame, and the endpoints' unsent unreliable units.
    void ResetUnreliableSendData();
    void SetError();

    bool SendToEvent(const tSendDestinations& to, const tBroadcastMessage& message, const uint8_t* data);
    bool SendToPlayer(const tSendDestinations& to, int32_t actorIndex, const tPlayerUnitState* state);
    bool SendToProp(const tSendDestinations& to, const tPropSendRecord* record, const uint8_t* data);
    bool SendToZombie(const tSendDestinations& to, int32_t zombieId, const tZombieDeadReckonSnapshot& record);
    bool SendToVoice(const tSendDestinations& to, const tVoiceRecord* record, int32_t dataSize);

    bool HasOpenEndpoint() const { return mLayer != nullptr && mLayer->IsAnyFullyOpen(); }
    bool IsOpenPeer(const uint8_t address[4], uint16_t port) const {
        return mLayer != nullptr && mLayer->HasFullyOpenPeer(address, port);
    }
    float GetHeartbeatTimeLeft() const { return mLayer != nullptr ? mLayer->GetLeastHeartbeatTimeLeft() : 0.0f; }
    bool IsInitialized() const { return mConnectionState == STATE_INITIALIZED; }
    bool IsInError() const { return mConnectionState == STATE_ERROR; }
    bool IsNotFailed() const { return mConnectionState != STATE_ERROR && GetState() == STATE_SAFE_TO_USE; }
    int32_t GetConnectionState() const { return mConnectionState; }
    cReliableLayer* GetReliableLayer() const { return mLayer; }
    cP2PGameplayTraffic2* GetGameplayTraffic() const { return mTraffic; }
    int32_t GetConnectionEventsRaised() const { return mEventsRaised; }
    // Units taken from the layer and handed to the traffic.
    int32_t GetUnitsReceived() const { return mUnitsReceived; }

private:
    void SetConnectionState(int32_t state);
    void LogLevelled(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // The player slot of the peer that sent a unit: the link manager's entry for its address.
    int32_t SlotOfSender(const tUnitAddress& sender) const;

    tInit mInit;
    int32_t mConnectionState = STATE_CONSTRUCTED;
    cReliableLayer* mLayer = nullptr;
    cP2PGameplayTraffic2* mTraffic = nullptr;
    tReceivedUnitStorage mRecvScratch;
    int32_t mEventsRaised = 0;
    // The layer's endpoints after this connection's last look: fewer at the next is an endpoint lost.
    int32_t mEndPointsKept = 0;
    int32_t mUnitsReceived = 0;
};
