// Two machines of a co-op session in one process: a host scene (user 0) and a client scene (user 1)
// over one game object, joined by a loopback mesh that carries every unit one machine's dispatch
// sends, and every prop state unit, animation goal unit and zombie dead-reckoning unit it sends, to the
// other's receive path. Only one machine runs at a time:
// running as a machine makes its scene the game scene and its session role and mesh the live ones.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace gametest {

class cTwoSceneSession {
public:
    static constexpr int32_t HOST = 0;
    static constexpr int32_t CLIENT = 1;
    // More units than any protocol exchanges in one test: a loop of answers stops here.
    static constexpr int32_t MAX_PUMPED_UNITS = 10000;

    cTwoSceneSession() {
        mScenes[HOST] = &mWorld.Scene();
        mClientScene = new cScene;
        mScenes[CLIENT] = mClientScene;
        for (int32_t machine : {HOST, CLIENT}) mMeshes[machine].Setup(this, machine);
        Become(CLIENT);
        mClientScene->Reset();
        mClientScene->SetLocalUserPlayer(UserOf(CLIENT));
        Become(HOST);
        mScenes[HOST]->SetLocalUserPlayer(UserOf(HOST));
    }
    ~cTwoSceneSession() {
        mWorld.Game().RemoveObject(mClientScene);
        mWorld.Game().SetObject(mScenes[HOST]);
        SetOnlineSessionState(true, nullptr);
        delete mClientScene;
    }
    cTwoSceneSession(const cTwoSceneSession&) = delete;
    cTwoSceneSession& operator=(const cTwoSceneSession&) = delete;

    static int32_t UserOf(int32_t machine) { return machine == HOST ? 0 : 1; }
    cGame& Game() { return mWorld.Game(); }
    cScene& Scene(int32_t machine) { return *mScenes[machine]; }
    cBroadcastManager& Broadcasts(int32_t machine) { return *mScenes[machine]->GetAIManager()->GetBroadcastManager(); }
    int32_t Current() const { return mCurrent; }

    // Runs the call as the machine, then goes back to the machine that ran before.
    template <typename F>
    void As(int32_t machine, F&& call) {
        const int32_t previous = mCurrent;
        Become(machine);
        call();
        Become(previous);
    }
    // The machine sends the event, as its game code would.
    void Send(int32_t machine, cBroadcastEvent& event) {
        As(machine, [&] { Broadcasts(machine).Broadcast(event, __FILE__, __LINE__); });
    }
    // Delivers the units in flight, and those their handling sends, each to the other machine;
    // answers how many were delivered.
    int32_t Pump() {
        int32_t delivered = 0;
        while (!mInFlight.empty() && delivered < MAX_PUMPED_UNITS) {
            tUnit unit = std::move(mInFlight.front());
            mInFlight.pop_front();
            As(1 - unit.mFrom, [&] {
                const int32_t length = static_cast<int32_t>(unit.mBytes.size());
                if (unit.mZombieDeadReckon)
                    ReceiveZombieDeadReckonUnit(unit.mBytes.data(), length, UserOf(unit.mFrom));
                else if (unit.mAnimGoal)
                    ReceiveAnimGoalUnit(unit.mBytes.data(), length, UserOf(unit.mFrom));
                else if (unit.mPropState)
                    ReceivePropStateUnit(unit.mBytes.data(), length, UserOf(unit.mFrom));
                else
                    ReceiveNetworkEvent(unit.mBytes.data(), length, UserOf(unit.mFrom));
            });
            ++delivered;
        }
        return delivered;
    }
    size_t InFlight() const { return mInFlight.size(); }
    // The first unit in flight once more, as a network that repeats a packet would send it.
    void RepeatFirstInFlight() {
        if (!mInFlight.empty()) mInFlight.push_back(mInFlight.front());
    }
    int32_t SentBy(int32_t machine) const { return mMeshes[machine].mSent; }
    int32_t PropStatesSentBy(int32_t machine) const { return mMeshes[machine].mSentPropStates; }
    int32_t AnimGoalsSentBy(int32_t machine) const { return mMeshes[machine].mSentAnimGoals; }
    int32_t ZombieDeadReckonsSentBy(int32_t machine) const { return mMeshes[machine].mSentZombieDeadReckons; }
    // The bytes of the first unit in flight, for a test that alters what the network carries.
    std::vector<uint8_t>* FirstInFlight() { return mInFlight.empty() ? nullptr : &mInFlight.front().mBytes; }

private:
    struct tUnit {
        int32_t mFrom;
        std::vector<uint8_t> mBytes;
        bool mPropState = false;  // a prop's motion, not an event
        bool mAnimGoal = false;   // an actor's animation goal record
        bool mZombieDeadReckon = false;  // a zombie's dead-reckoning message
    };
    class cLoopbackMesh : public cP2PConnMesh {
    public:
        void Setup(cTwoSceneSession* session, int32_t machine) {
            mSession = session;
            mMachine = machine;
        }
        void BroadcastEventCallback(const tBroadcastMessage& envelope, const uint8_t* bytes, int32_t length) override {
            (void)length;
            tUnit unit{mMachine, std::vector<uint8_t>(static_cast<size_t>(envelope.GetWireSize()))};
            const int32_t written =
                envelope.WriteToWire(bytes, unit.mBytes.data(), static_cast<int32_t>(unit.mBytes.size()));
            unit.mBytes.resize(static_cast<size_t>(written > 0 ? written : 0));
            ++mSent;
            mSession->mInFlight.push_back(std::move(unit));
        }
        bool SendPropStateUnit(const uint8_t* unit, int32_t length) override {
            ++mSentPropStates;
            mSession->mInFlight.push_back(tUnit{mMachine, std::vector<uint8_t>(unit, unit + length), true});
            return true;
        }
        bool SendAnimGoalUnit(const uint8_t* unit, int32_t length) override {
            ++mSentAnimGoals;
            tUnit sent{mMachine, std::vector<uint8_t>(unit, unit + length)};
            sent.mAnimGoal = true;
            mSession->mInFlight.push_back(std::move(sent));
            return true;
        }
        bool SendZombieDeadReckonUnit(const uint8_t* unit, int32_t length) override {
            ++mSentZombieDeadReckons;
            tUnit sent{mMachine, std::vector<uint8_t>(unit, unit + length)};
            sent.mZombieDeadReckon = true;
            mSession->mInFlight.push_back(std::move(sent));
            return true;
        }
        cTwoSceneSession* mSession = nullptr;
        int32_t mSentZombieDeadReckons = 0;
        int32_t mMachine = HOST;
        int32_t mSentAnimGoals = 0;
        int32_t mSentPropStates = 0;
        int32_t mSent = 0;
    };

    void Become(int32_t machine) {
        mCurrent = machine;
        mWorld.Game().SetObject(mScenes[machine]);
        SetOnlineSessionState(machine == HOST, &mMeshes[machine]);
    }

    cGameWorld mWorld;
    cScene* mClientScene = nullptr;
    cScene* mScenes[2] = {};
    cLoopbackMesh mMeshes[2];
    std::deque<tUnit> mInFlight;
    int32_t mCurrent = HOST;
};

}  // namespace gametest
