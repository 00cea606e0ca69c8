// A scripted squad for the mercenary and looter tests: the zombie test world with a bulk actor AI
// manager of its own, fake squad, state and mercenary services, a target actor, and members made in a
// state with their records. Tests script the member records and the actor's view, run the squad step
// and the state handlers, and read keys, states and barks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/mercstates.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiesquad.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"

namespace squadtest {

// Answers the squad code from fields a test fills in beforehand, and keeps what it was asked, so a
// test sets mView, mBattle or mLineClear, runs a step, then reads mLineQueries, mShown and mHides.
class cFakeSquadServices : public cZombieSquadServices {
public:
    cBulkActorAIManager* GetSquadManager(cScene*) override { return mSquad; }
    bool DescribeActor(const cGameActor* actor, tSquadActorView* view) override {
        // A null actor fails and leaves the view unwritten. Otherwise the scripted view is copied
        // first and then its validity and position are overwritten, so values a test puts in
        // mView.mValid or mView.mPosition have no effect; move the actor instead.
        if (actor == nullptr) return false;
        *view = mView;
        view->mValid = true;
        view->mPosition = actor->GetPosition();
        return true;
    }
    // With the defaults no index finds a battle: -1 matches mBattleIndex, but mBattle is still
    // null. A test has to set both.
    const cBattleInterface* GetBattle(cScene*, int32_t index) override { return index == mBattleIndex ? mBattle : nullptr; }
    bool IsLineClear(const cZombieInfo&, const COORD3&, const COORD3&) override {
        ++mLineQueries;
        return mLineClear;
    }
    void SetPropHidden(cScene*, const void* prop, bool hidden) override {
        // Erasing before adding keeps a prop in mShown at most once, however often it is shown.
        // mHides still gains an entry for each call, so repeated calls can be seen there.
        mShown.erase(std::remove(mShown.begin(), mShown.end(), prop), mShown.end());
        if (!hidden) mShown.push_back(prop);
        mHides.push_back(hidden ? "hide" : "show");
    }
    // A prop counts as ready as soon as it has been shown, with no loading delay in between.
    bool IsPropReady(const void* prop) override { return IsShown(prop); }
    bool GetPropPosition(const void*, COORD3* position) override {
        *position = mPropPosition;
        return true;
    }
    bool IsShown(const void* prop) const { return std::find(mShown.begin(), mShown.end(), prop) != mShown.end(); }

    cBulkActorAIManager* mSquad = nullptr;
    tSquadActorView mView;
    int32_t mBattleIndex = -1;
    const cBattleInterface* mBattle = nullptr;
    bool mLineClear = true;
    int32_t mLineQueries = 0;
    std::vector<const void*> mShown;
    std::vector<std::string> mHides;
    COORD3 mPropPosition{0.0f, 1.5f, 0.0f};
};

class cFakeSquadRules : public cZombieStateServices {
public:
    // mRandom is a fraction of the range, not a result: 0.25 with a range of 8 gives 2, and the
    // default 0 gives the low end.
    float RandomFloat(float range) override { return range * mRandom; }
    // Caps the scripted value to the last valid choice: mRandomInt 5 with n 3 gives 2, while 1
    // with n 3 stays 1. An n of 0 gives -1 for the default value.
    int32_t RandomInt(int32_t n) override { return mRandomInt < n ? mRandomInt : n - 1; }
    bool IsZombieCalm() override { return false; }
    bool FollowRemoteState(cZombieInfo&, cScene*, int32_t* state) override {
        ++mFollows;
        *state = mRemoteState;
        return true;
    }
    float mRandom = 0.0f;
    int32_t mRandomInt = 0;
    int32_t mFollows = 0;
    int32_t mRemoteState = ZOMBIESTATE_NONE;
};

class cFakeMercServices : public cMercStateServices {
public:
    bool IsExclusiveCinematicPlaying(cScene*) override { return mCinematic; }
    // The text is copied into a std::string, so the caller's buffer may go away afterwards, but
    // the name must not be null.
    void PostBark(cZombieInfo&, const char* name) override { mBarks.push_back(name); }
    void BroadcastPropThrown(cScene*, cPropThrownBroadcastEvent& event) override { mThrown.push_back(event.mVelocity); }
    void BroadcastCreateAndThrow(cScene*, cCreateAndThrowPropBroadcastEvent& event) override {
        mCreated.push_back(event.mRequest.mParams.mName.GetText());
        // The fuse and velocity keep just the latest throw, while mCreated grows with each one.
        // The fuse starts at -1, which tells "nothing created" from a delay of zero.
        mFuse = event.mDetonationDelay;
        mVelocity = event.mDirection;
    }
    bool mCinematic = false;
    std::vector<std::string> mBarks;
    std::vector<COORD3> mThrown;
    std::vector<std::string> mCreated;
    float mFuse = -1.0f;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// The states a zombie entered, in order: the game's handlers, each enter noted first.
inline std::vector<int32_t> gEnteredStates;
// Stands in for each enter handler, so it looks the real one up by the zombie's state, which must
// already be the new one when this runs. Noting comes before the call, so an enter triggered from
// inside a handler is listed after its cause.
inline void RecordingEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition* transition) {
    gEnteredStates.push_back(zombie->GetState());
    ZombieStateEnterTable[zombie->GetState()](zombie, scene, transition);
}

// Use one world at a time: the constructor installs its fakes as the global services and clears
// gEnteredStates, and the destructor sets the services back to null. Tests normally call Make,
// then Order, then Step, and read the results through Key, Flags and the fakes.
class cSquadTestWorld {
public:
    class cTargetActor : public cPlayerActor {
    public:
        explicit cTargetActor(cScene* scene) : cPlayerActor(scene, 0, 0) { SetInactive(false); }
    };

    // The squad and the actor take their scene from mWorld, so mWorld has to stay declared ahead
    // of them. Members are built in declaration order, not in the order of this list.
    cSquadTestWorld() : mSquad(&mWorld.Scene()), mActor(&mWorld.Scene()) {
        mSquad.Init();
        mSquadServices.mSquad = &mSquad;
        SetZombieSquadServices(&mSquadServices);
        SetZombieStateServices(&mRules);
        SetMercStateServices(&mMerc);
        mAnimation.mDuration = 1.0f;
        // All the animation infos share one animation of one second, so a slot's time is also the
        // fraction played. Finish depends on that length.
        for (tZombieAnimInfo& anim : mAnimInfos) anim.mSlots[0].mResource = &mAnimation;
        // Eight units along +z, which is straight ahead of a member made at the default point with
        // heading 0.
        mActor.SetPosition(COORD3(0.0f, 0.0f, 8.0f));
        mBehaviour.mPivotTurnLimit = 10.0f;
        mBehaviour.mMinTimeIdle = 2.0f;
        mBehaviour.mMaxTimeIdle = 6.0f;
        // Just the enter table is replaced; update, exit and can-leave go directly to the game's
        // own tables.
        for (tZombieStateEnter& enter : mEnter) enter = RecordingEnter;
        mHandlers = {mEnter, ZombieStateUpdateTable, ZombieStateExitTable, ZombieStateCanLeaveTable, nullptr};
        gEnteredStates.clear();
    }
    ~cSquadTestWorld() {
        // The pose buffer and animation infos are declared after mWorld and so are destroyed
        // before it. Clearing these pointers keeps the zombies from holding dead addresses while
        // mWorld is torn down.
        for (int32_t i = 0; i < zombietest::NUM_ZOMBIES; ++i) {
            mWorld.Zombie(i).mPoseBuffer = nullptr;
            mWorld.Zombie(i).mAnimInfo = nullptr;
        }
        SetMercStateServices(nullptr);
        SetZombieStateServices(nullptr);
        SetZombieSquadServices(nullptr);
    }
    // A copy would share the global services, and its mHandlers would still refer to the mEnter
    // table of the source world.
    cSquadTestWorld(const cSquadTestWorld&) = delete;
    cSquadTestWorld& operator=(const cSquadTestWorld&) = delete;

    // A locally owned member of the squad at the point facing +z in the state, with a pose buffer.
    cZombieInfo& Make(int32_t index, int32_t bodyType, int32_t state, const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        // The index also selects the entry in mAnimInfos, so it must be below NUM_ZOMBIES, and
        // each live member needs its own.
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.StorePosition(at);
        zombie.mHeading = 0.0f;
        zombie.mAnimInfo = &mAnimInfos[index];
        zombie.mPoseBuffer = &mPose;
        zombie.mBehaviourItem = &mBehaviour;
        zombie.mAnimSetItem = &mAnimSet;
        // The state is written directly and the desired state made equal to it, without going
        // through mHandlers, so making a member adds nothing to gEnteredStates.
        zombie.GetPriorityCalcInfo()->SetState(state);
        zombie.mDesiredState = static_cast<int8_t>(state);
        // Comes after the state, position and item pointers are set, because the reset is given
        // the zombie itself and should find it complete.
        cZombieInfo::ResetUpdateInfo(*zombie.GetUpdateInfo(), &zombie);
        mSquad.AddBulkActor(&zombie);
        Finish(zombie, false);
        return zombie;
    }
    // The lookup result is dereferenced unchecked, so pass a zombie that Make has added to the
    // squad.
    cBulkActorAIManager::tBulkActor& Member(const cZombieInfo& zombie) { return *mSquad.FindBulkActor(&zombie); }
    // The member orders its target: the actor, aware of it and seeing it.
    void Order(const cZombieInfo& zombie, bool aware = true, bool inView = true) {
        // Writes the current candidate slot directly, without asking the squad to choose a target.
        // The last known position is the actor's position at this moment; after moving mActor,
        // call Order again to bring it up to date.
        tBulkTargetCandidate& current = Member(zombie).mCandidates[cBulkActorAIManager::CURRENT];
        current.mActor = &mActor;
        current.mAware = aware;
        current.mInView = inView;
        current.mLastKnownPosition = mActor.GetPosition();
    }
    void Finish(cZombieInfo& zombie, bool finished) {
        // 1.0 equals the duration given to mAnimation, so the slot stands at its end; 0.5 is
        // halfway. Change both places together.
        mAnimInfos[zombie.GetZombieIndex()].mSlots[0].mTime = finished ? 1.0f : 0.5f;
    }
    static uint32_t Key(const cZombieInfo& zombie) { return zombie.GetUpdateInfo()->mCurrentAnimation; }
    static uint32_t Flags(const cZombieInfo& zombie) { return zombie.GetUpdateInfo()->mSquadFlags; }
    cScene* Scene() { return &mWorld.Scene(); }
    // One driver frame with the game's handlers after the squad step; the squad's tokens refill by the
    // scene clock.
    void Step(cZombieInfo& zombie) {
        // The order matters: the refill goes by the time just set, and the member is synced before
        // the state machine runs so that the handlers see this frame's squad data. The time is
        // read from the scene, so a test that needs tokens back must move the scene clock between
        // steps.
        mSquad.SetNow(Scene()->GetElapsedSeconds());
        mSquad.RefillTokens();
        zombie.SyncSquadMember(Scene());
        zombie.UpdateStateMachine(Scene(), mHandlers);
    }

    zombietest::cZombieTestWorld mWorld;
    cBulkActorAIManager mSquad;
    cTargetActor mActor;
    cFakeSquadServices mSquadServices;
    cFakeSquadRules mRules;
    cFakeMercServices mMerc;
    tAnimation mAnimation;
    // One per zombie, so that Finish can end one member's animation without touching the others.
    // The pose buffer and the two items below are shared by all members.
    tZombieAnimInfo mAnimInfos[zombietest::NUM_ZOMBIES];
    cAnimationPoseBuffer mPose;
    cZombieAnimSetItem mAnimSet;
    cZombieBehaviourItem mBehaviour;
    tZombieStateEnter mEnter[ZOMBIESTATE_MAX];
    tZombieStateHandlers mHandlers{};
};

}  // namespace squadtest
