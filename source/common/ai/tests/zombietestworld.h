// A small world for the zombie tests: a game scene with its clock, local player and network game
// settable, a 16-record zombie array with its two parallel arrays that the scene's event references
// resolve, update infos to lend, recording handler stubs in the four state tables (scripted per
// state) and a recording snapshot writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace zombietest {

constexpr int32_t NUM_ZOMBIES = 16;
constexpr int32_t NO_SCRIPT = -1000;

// The scene's references resolving zombie indices into the world's array; a record not in use
// resolves to none.
class cZombieReferences : public cSceneEventReferences {
public:
    cZombieReferences(cScene* scene, cZombieRecordArray& zombies) : cSceneEventReferences(scene), mZombies(zombies) {}
    cZombieInfo* GetZombieInfo(int32_t index) override {
        cZombieInfo* zombie = mZombies.Find(index);
        return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
    }
    int32_t GetZombieIndex(const cZombieInfo* zombie) override {
        return zombie != nullptr && mZombies.Find(zombie->GetZombieIndex()) == zombie ? zombie->GetZombieIndex()
                                                                                      : 0xFFFF;
    }

private:
    cZombieRecordArray& mZombies;
};

class cZombieTestWorld {
public:
    // What the recording stubs and the snapshot writer saw, in order.
    struct tCall {
        std::string mWhat;  // "enter", "update", "exit", "canleave", "snapshot"
        int32_t mZombie = -1;
        int32_t mState = -1;    // the zombie's current state when the call came
        int32_t mDesired = -1;  // can-leave: the desired state it was given; snapshot: its sequence
        std::string Text() const {
            std::string text = mWhat + " " + std::to_string(mState);
            if (mWhat == "canleave") text += "->" + std::to_string(mDesired);
            return text;
        }
    };

    cZombieTestWorld() : mZombies(NUM_ZOMBIES, &mWorld.Scene()), mReferences(&mWorld.Scene(), mZombies) {
        gCurrent = this;
        mWorld.Scene().SetEventReferences(&mReferences);
        for (int32_t state = 0; state < ZOMBIESTATE_MAX; ++state) {
            mEnter[state] = RecordEnter;
            mUpdate[state] = RecordUpdate;
            mExit[state] = RecordExit;
            mCanLeave[state] = RecordCanLeave;
            mEnterScript[state] = mUpdateScript[state] = NO_SCRIPT;
            mRefuse[state] = false;
        }
        mHandlers = {mEnter, mUpdate, mExit, mCanLeave, RecordSnapshot};
    }
    ~cZombieTestWorld() {
        mWorld.Scene().SetEventReferences(nullptr);
        gCurrent = nullptr;
    }
    cZombieTestWorld(const cZombieTestWorld&) = delete;
    cZombieTestWorld& operator=(const cZombieTestWorld&) = delete;

    cScene& Scene() { return mWorld.Scene(); }
    cZombieRecordArray& Zombies() { return mZombies; }
    cZombieInfo& Zombie(int32_t index) { return mZombies[index]; }
    tZombieUpdateInfo& UpdateInfo(int32_t index) { return mUpdateInfos[index]; }
    const tZombieStateHandlers& Handlers() const { return mHandlers; }

    // A zombie of that BodyType in play, updating with an update info, owned by the local player.
    cZombieInfo& Spawn(int32_t index, int32_t bodyType = 0) {
        cZombieInfo& zombie = *mZombies.TakeInUse(index, bodyType);
        mUpdateInfos[index] = tZombieUpdateInfo();
        zombie.mUpdateInfo = &mUpdateInfos[index];
        zombie.MarkUpdating(true);
        zombie.SetOwner(Scene().GetLocalUserPlayer());
        return zombie;
    }
    void SetLocalPlayer(int32_t player) { Scene().SetLocalUserPlayer(player); }
    // A network game in which this machine is the host or a client; offline again with false, true.
    void SetNetworkGame(bool host) { SetOnlineSessionState(host, nullptr); }
    void AdvanceClock(float seconds) { Scene().SetElapsedSeconds(Scene().GetElapsedSeconds() + seconds); }

    // One frame of the driver for a zombie with the recording tables.
    void Run(int32_t index) { Zombie(index).UpdateStateMachine(&Scene(), mHandlers); }

    // Scripts: entering or updating a state asks the zombie for another; leaving a state is refused.
    void OnEnterAsk(int32_t state, int32_t desired) { mEnterScript[state] = desired; }
    void OnUpdateAsk(int32_t state, int32_t desired) { mUpdateScript[state] = desired; }
    void RefuseLeaving(int32_t state, bool refuse = true) { mRefuse[state] = refuse; }

    std::vector<tCall>& Calls() { return mCalls; }
    std::vector<std::string> CallTexts(const char* what = nullptr) const {
        std::vector<std::string> texts;
        for (const tCall& call : mCalls)
            if (what == nullptr || call.mWhat == what) texts.push_back(call.Text());
        return texts;
    }
    int32_t Count(const char* what) const {
        int32_t count = 0;
        for (const tCall& call : mCalls) count += call.mWhat == what ? 1 : 0;
        return count;
    }
    // The snapshot as the writer was handed it last.
    const tZombieDeadReckonSnapshot& LastSnapshot() const { return mLastSnapshot; }

private:
    static inline cZombieTestWorld* gCurrent = nullptr;

    void Note(const char* what, cZombieInfo* zombie, int32_t desired = -1) {
        mCalls.push_back({what, zombie->GetZombieIndex(), zombie->GetState(), desired});
    }
    static void Ask(cZombieInfo* zombie, int32_t desired) {
        if (desired != NO_SCRIPT) zombie->SetDesiredState(desired, false);
    }
    static void RecordEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
        gCurrent->Note("enter", zombie);
        Ask(zombie, gCurrent->mEnterScript[zombie->GetState()]);
    }
    static void RecordUpdate(cZombieInfo* zombie, cScene*) {
        gCurrent->Note("update", zombie);
        Ask(zombie, gCurrent->mUpdateScript[zombie->GetState()]);
    }
    static void RecordExit(cZombieInfo* zombie, cScene*) { gCurrent->Note("exit", zombie); }
    static bool RecordCanLeave(int32_t desired, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
        gCurrent->Note("canleave", zombie, desired);
        if (gCurrent->mRefuse[zombie->GetState()]) return false;
        transition->mFilled = 1;
        return true;
    }
    static void RecordSnapshot(tZombieDeadReckonSnapshot& snapshot, int32_t state, cZombieInfo* zombie, cScene*) {
        gCurrent->mCalls.push_back({"snapshot", zombie->GetZombieIndex(), state, snapshot.GetSequence()});
        gCurrent->mLastSnapshot = snapshot;
    }

    gametest::cGameWorld mWorld;
    cZombieRecordArray mZombies;
    cZombieReferences mReferences;
    tZombieUpdateInfo mUpdateInfos[NUM_ZOMBIES];
    tZombieStateEnter mEnter[ZOMBIESTATE_MAX];
    tZombieStateUpdate mUpdate[ZOMBIESTATE_MAX];
    tZombieStateExit mExit[ZOMBIESTATE_MAX];
    tZombieStateCanLeave mCanLeave[ZOMBIESTATE_MAX];
    int32_t mEnterScript[ZOMBIESTATE_MAX];
    int32_t mUpdateScript[ZOMBIESTATE_MAX];
    bool mRefuse[ZOMBIESTATE_MAX];
    tZombieStateHandlers mHandlers{};
    std::vector<tCall> mCalls;
    tZombieDeadReckonSnapshot mLastSnapshot;
};

}  // namespace zombietest
