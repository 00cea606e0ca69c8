// The pushable: its two bodies while pushed and free, the damping after a release, quick releases,
// claims, the damage divisor, the grab test, keyframing, the peer's hand-over; and its motion: steering,
// the probes, letting go on steps and slopes, the lift ramp, contacts, impacts and wheel spin; the
// riding zombie and its sync, the wheel and bracket nodes, and the zombies' seat animations and places.
#include "source/common/ai/environmentmanager/pushable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Fake physics kit that simulates nothing: it keeps the last value written for a body, keyed by
// the body's address, so a test can read back what the pushable asked for. The fixture gives the
// same two bodies to every pushable it makes, so values written for one pushable are still there
// when the next one in the same test runs.
class cBodyKit : public cPropPhysicsKit {
public:
    struct tBody {
        int32_t mMotion = 0;
        uint32_t mFilter = 0;
        // Starts at a non-zero speed, so a body that was explicitly stopped can be told from one
        // that was not touched.
        COORD3 mLinear{1.0f, 1.0f, 1.0f};
        float mMaxLinear = 0.0f;
        // Counts the calls, because writing the same limit twice leaves mMaxLinear unchanged. The
        // idle-timer check needs to know that no call came at all.
        int32_t mMaxLinearSets = 0;
    };
    void LockWorld() override { ++mLocks; }
    void UnlockWorld() override {}
    void SetMotionType(cPhysicsObject& o, int32_t type) override { mBodies[&o].mMotion = type; }
    // Recorded as -1, which differs both from the 0 of an untouched body and from the 3 that a
    // keyframed body gets.
    void RestoreMotionType(cPhysicsObject& o) override { mBodies[&o].mMotion = -1; }
    void SetFilter(cPhysicsObject& o, uint32_t filter) override { mBodies[&o].mFilter = filter; }
    // The map lookup inserts a default entry for a body it has not met, so asking for the filter
    // of a fresh body answers 0 and does not fail.
    uint32_t GetFilter(const cPhysicsObject& o) override { return mBodies[&o].mFilter; }
    void UpdateFilter(cPhysicsObject&) override {}
    void SetLinearVelocity(cPhysicsObject& o, const COORD3& v) override { mBodies[&o].mLinear = v; }
    void SetAngularVelocity(cPhysicsObject&, const COORD3&) override {}
    void SetMaxLinearSpeed(cPhysicsObject& o, float speed) override {
        mBodies[&o].mMaxLinear = speed;
        ++mBodies[&o].mMaxLinearSets;
    }
    std::map<const cPhysicsObject*, tBody> mBodies;
    int32_t mLocks = 0;
};

// Fake object services that record instead of act. A broadcast is noted but delivered to nobody,
// and a hit is noted without hurting its zombie. A test that expects an event to change the
// pushable must therefore make that change itself, either directly or through cHandlerServices.
class cRecordingObjectServices : public cGameObjectServices {
public:
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        mSent.push_back(event.mBroadcastType);
        // The type number has to be tested before the static cast, since the cast itself checks
        // nothing. The attach kind is copied out at once because the event is only borrowed for
        // the duration of the call.
        if (event.mBroadcastType == 20)
            mAttachKinds.push_back(static_cast<cAttachPropToPlayerBroadcastEvent&>(event).mAttachType);
        // Keeps the action and the zombie of an interaction event. The sync test reads them to see
        // which rider a received stream announced.
        if (event.mBroadcastType == cZombieInteractWithObjectBroadcastEvent::TYPE) {
            const auto& interact = static_cast<cZombieInteractWithObjectBroadcastEvent&>(event);
            mInteractions.push_back({interact.mAction, interact.mZombie});
        }
    }
    // One registry serves all props of a test, so a pair that the pushable adds can be looked up,
    // or replaced, through mObjects.mRegistry.
    cZombiePropRegistry* GetZombiePropRegistry(cDynamicProp&) override { return &mRegistry; }
    cZombiePropRegistry mRegistry;
    std::vector<std::pair<int32_t, cZombieInfo*>> mInteractions;
    void SetGravityFactor(cPhysicsObject& body, uint16_t factor) override { mGravity[&body] = factor; }
    // The hit is stored by value, so it can be examined after the pushable's own record is gone.
    // Returning true reports it as handled.
    bool ProcessHit(cDynamicProp&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return true;
    }
    std::vector<tHitInfo> mHits;
    std::vector<int32_t> mSent;
    std::vector<int32_t> mAttachKinds;
    std::map<const cPhysicsObject*, uint16_t> mGravity;
};

// One keyframe request. The target position and rotation are dropped; the tests check which body
// was driven, in what order, and with what inverse time.
struct tKeyFrame {
    const cPhysicsObject* mBody;
    float mInverseTime;
};
// One request to group two bodies, with its lifetime. The order of the two is kept, because the
// tests look for the pusher's or the rider's body in second place.
struct tGroupPair {
    const cPhysicsObject* mA;
    const cPhysicsObject* mB;
    float mLifetime;
};

// Flat ground at mGroundHeight, with an optional step from x >= mStepX up to mStepHeight.
class cRecordingPushableServices : public cPushableServices {
public:
    // Compares addresses with one pointer, so at most one actor pushes at a time. Setting mPushing
    // to null ends the pushing without telling the pushable, which is why tests follow it with a
    // release call or an update.
    bool IsPushing(const cGameActor& actor) override { return &actor == mPushing; }
    bool IsRemote(const cGameActor&) override { return mRemote; }
    COORD3 GetHandPosition(const cGameActor&) override { return mHand; }
    COORD3 GetForwardVector(const cGameActor&) override { return {0.0f, 0.0f, 1.0f}; }
    void KnockBack(cGameActor&, const COORD3& velocity) override { mKnockBacks.push_back(velocity); }
    cPhysicsObject* GetProxyBody(const cGameActor&) override { return &mProxy; }
    bool IsMinigameArena() override { return mArena; }
    // Multiplies whatever divisor it is given, so repeated folds compound: with a bonus of 3 a
    // divisor of 1 becomes 3 after one fold and 9 after two.
    float FoldDamageBonus(const cGameActor&, int32_t, float divisor) override { return divisor * mBonus; }
    // Treats the ray as vertical: the ground height is picked from the start point's x alone and
    // the end point supplies just its y. On a miss it returns false and leaves fraction and normal
    // untouched, so the caller must supply its own level-ground values.
    bool CastGround(const COORD3& from, const COORD3& to, float& fraction, COORD3& normal) override {
        mCasts.push_back({from, to});
        if (!mGround) return false;
        const float height = from.x >= mStepX ? mStepHeight : mGroundHeight;
        // Ground above the start or below the end is out of the ray's reach. This also keeps the
        // fraction between 0 and 1: from y = 1 down to y = -1, ground at 0.5 gives (1 - 0.5) / 2 =
        // 0.25.
        if (height > from.y || height < to.y) return false;
        fraction = (from.y - height) / (from.y - to.y);
        normal = from.x >= mStepX ? mStepNormal : COORD3{0.0f, 1.0f, 0.0f};
        return true;
    }
    void ApplyHardKeyFrame(cPhysicsObject& body, const COORD3&, const QUAT&, float inverseTime) override {
        mKeyFrames.push_back({&body, inverseTime});
    }
    void GroupPair(cPhysicsObject& a, cPhysicsObject& b, float lifetime) override {
        mGroups.push_back({&a, &b, lifetime});
    }
    void GiveToPlayer(int32_t player, cPushable&) override { mGiven.push_back(player); }
    void ChipZombie(cZombieInfo& zombie, int32_t player) override { mChipped.push_back({&zombie, player}); }
    int32_t FindNearestLimb(const cZombieInfo&, const COORD3&, float) override { return mLimb; }
    void CreateGroup(cPhysicsObject* const*, int32_t count, float lifetime) override {
        mCreatedGroups.push_back({count, lifetime});
    }
    // A key of 0 means there is no hold set. The key is written even then, so callers have to go
    // by the return value.
    bool GetHoldAnimationSet(uint32_t& key) override {
        key = mHoldSet;
        return mHoldSet != 0;
    }
    // Only bones that a test has put into mBones exist. For others the answer is false and the
    // output stays as it was, which drives the pushable onto its fallback position.
    bool GetZombieBonePosition(const cZombieInfo&, int32_t bone, COORD3& out) override {
        const auto found = mBones.find(bone);
        if (found == mBones.end()) return false;
        out = found->second;
        return true;
    }
    // Knows one zombie under one index. Any other index gives null, which is how a test presents a
    // zombie that does not exist on the receiving side.
    cZombieInfo* FindZombie(cScene*, int32_t index) override { return index == mZombieIndex ? mZombie : nullptr; }
    bool IsInAnimState602(const cGameActor&) override { return mIn602; }
    // Ignores the requested range and returns the preset value, so a random decision can be forced
    // either way.
    float RandomFloat(float) override { return mRandom; }
    bool HasRagdoll(const cZombieInfo&) override { return mRagdoll; }
    // Also moves bone 2 to the target, so a later bone query finds the ragdoll where it was just
    // placed. Tests that repeat a placement must set bone 2 again first.
    void PlaceRagdoll(cZombieInfo&, const QUAT&, const COORD3& at) override {
        mRagdollTargets.push_back(at);
        mBones[2] = at;
    }
    float GetZombieRootHeight(const cZombieInfo&) override { return 0.9f; }
    void SubmitZombieCount(int32_t count, int32_t player) override { mCounts.push_back({count, player}); }
    std::vector<std::pair<cZombieInfo*, int32_t>> mChipped;
    std::vector<std::pair<int32_t, float>> mCreatedGroups;
    int32_t mLimb = 3;
    uint32_t mHoldSet = 0;
    std::map<int32_t, COORD3> mBones;
    int32_t mZombieIndex = -1;
    cZombieInfo* mZombie = nullptr;
    bool mIn602 = false;
    float mRandom = 0.0f;
    bool mRagdoll = false;
    std::vector<COORD3> mRagdollTargets;
    std::vector<std::pair<int32_t, int32_t>> mCounts;

    const cGameActor* mPushing = nullptr;
    bool mRemote = false;
    bool mArena = false;
    bool mGround = true;
    float mGroundHeight = 0.0f;
    // So far out that no probe meets the step unless a test moves it nearer.
    float mStepX = 1e9f;
    float mStepHeight = 0.0f;
    COORD3 mStepNormal{0.0f, 1.0f, 0.0f};
    float mBonus = 1.0f;
    COORD3 mHand{0.0f, 1.0f, 0.0f};
    cPhysicsObject mProxy;
    std::vector<std::pair<COORD3, COORD3>> mCasts;
    std::vector<COORD3> mKnockBacks;
    std::vector<tKeyFrame> mKeyFrames;
    std::vector<tGroupPair> mGroups;
    std::vector<int32_t> mGiven;
};

// Fixture that makes pushables on real props from a real environment manager, while physics,
// broadcasts and player queries go to the recording fakes. The fakes are installed through global
// setters, so SetUp and TearDown have to stay paired: a pointer left behind would refer to a
// destroyed fixture. Bodies, items, model and zombies are fixture members shared by the pushables
// of one test.
class PushableTest : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        // The three services go in before the manager and the pushables are made, and come out in
        // TearDown after both are gone, so that code running during creation or destruction still
        // finds them.
        SetPropPhysicsKit(&mKit);
        SetGameObjectServices(&mObjects);
        SetPushableServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&Scene());
        mItem = MakeItem<cPushableItem>("DrinkCart");
        mItem->mPushableType = 1;
        mItem->mAngleForPushDegrees = 100.0f;
        mLawnmower = MakeItem<cPushableItem>("Lawnmower");
        mLawnmower->mPushableType = 1;
        mItem->mNumberOfZombiesAttachable = 8;
        mDorid = MakeItem<cPushableItem>("DoridOvoravu");
        mDorid->mPushableType = 1;
        mDorid->mNumberOfZombiesAttachable = 8;
        // A seated zombie without this flag is dropped at the next UpdateZombies, so it is set on
        // the whole pool up front. Tests that create their own zombie have to set it themselves.
        for (cZombieInfo& zombie : mZombies) zombie.mFlags |= cPushable::ZOMBIE_RIDING;
        for (int32_t i = 0; i < 2; ++i) mPlayers.push_back(std::make_unique<cPlayerActor>(&Scene(), 0, i));
        // A cart 1 m wide and 1 m long: front wheels at z = 1, back wheels at z = 0, the handle behind.
        mBuilder.Locator(cPushable::LOCATOR_HANDLE, cPushable::HANDLE_INDEX, {0.0f, 1.0f, -0.5f})
            .Locator(cPushable::LOCATOR_LEFT_FRONT, 0, {-0.5f, 0.0f, 1.0f})
            .Locator(cPushable::LOCATOR_RIGHT_FRONT, 0, {0.5f, 0.0f, 1.0f})
            .Locator(cPushable::LOCATOR_LEFT_BACK, 0, {-0.5f, 0.0f, 0.0f})
            .Locator(cPushable::LOCATOR_RIGHT_BACK, 0, {0.5f, 0.0f, 0.0f});
        mModel = std::make_unique<cModel>(mBuilder.Build());
    }
    void TearDown() override {
        // The props hold raw pointers to the fixture's bodies and model instance, which the
        // manager does not own. They are unhooked while the props still exist, then the pushables
        // go, and the manager with its props goes last.
        for (auto& pushable : mPushables) {
            cDynamicProp* prop = pushable->GetOwner();
            prop->mModelInstance = nullptr;
            prop->mPhysicsObjects = nullptr;
            prop->mNumPhysicsObjects = 0;
            // Clears the extension only when it is still this pushable, so an extension that
            // something else has since installed is left in place.
            if (prop->GetExtension() == pushable.get()) prop->SetExtension(nullptr);
        }
        mPushables.clear();
        mManager.reset();
        SetPushableServices(nullptr);
        SetGameObjectServices(nullptr);
        SetPropPhysicsKit(nullptr);
    }
    cScene& Scene() { return mWorld.Scene(); }
    // Builds a prop through the manager, marks it ready, and gives it a pushable, an item, two
    // bodies and a model instance. Without an argument the item is the DrinkCart. Each call
    // replaces mInstance, so a test should work with the pushable it made last wherever the model
    // matters.
    cPushable& Make(const cPushableItem* item = nullptr) {
        tDynamicPropParams params;
        params.mItem = item != nullptr ? item : mItem.get();
        params.mName = item != nullptr ? item->GetName() : "DrinkCart";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        // Supplies a control word only when the prop came without one. The fallback word belongs
        // to the fixture, so claims written to it carry over to a later pushable that also uses
        // it.
        if (prop->mControl == nullptr) prop->mControl = &mControl;
        mPushables.push_back(std::make_unique<cPushable>(prop));
        cPushable& pushable = *mPushables.back();
        prop->SetExtension(&pushable);
        // The item definition is given after the pushable has become the prop's extension, and it
        // is the same item that the prop was created from.
        pushable.SetItemDefinition(params.mItem);
        // Index 0 is the body that is in charge while the pushable is free, index 1 the one that
        // is in charge while it is pushed. Both must be present for taking and letting go to swap
        // between them.
        prop->mPhysicsObjects = mBodyList;
        prop->mNumPhysicsObjects = 2;
        // Taken from mModel as it is now. A test that adds locators or bones must rebuild mModel
        // before calling Make, or the pushable will not see them.
        mInstance = std::make_unique<cTransModel>(&*mModel);
        prop->mModelInstance = mInstance.get();
        return pushable;
    }
    cGameActor& Player(int32_t index) { return *mPlayers[static_cast<size_t>(index)]; }
    // The player holds the pushable and pushes it.
    void Push(cPushable& pushable, cGameActor& actor) {
        // The parent link and the pushing state are set before SetPusher, so that both already
        // name the actor when the pushable takes its bodies and claims the prop.
        pushable.mParentLink.mParent.SetActor(&actor);
        mServices.mPushing = &actor;
        pushable.SetPusher(&actor, true);
    }

    gametest::cGameWorld mWorld;
    cBodyKit mKit;
    cRecordingObjectServices mObjects;
    cRecordingPushableServices mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cPushableItem> mItem;
    std::unique_ptr<cPushableItem> mLawnmower;
    std::unique_ptr<cPushableItem> mDorid;
    // Two more zombies than the eight seats, so the capacity test can show a full pushable turning
    // zombies away.
    testsupport::cLoneZombie mZombies[10];
    cPhysicsObject mZombieBodies[10];
    std::vector<std::unique_ptr<cPlayerActor>> mPlayers;
    std::vector<std::unique_ptr<cPushable>> mPushables;
    // Kept after SetUp so that a test can add to the cart's locators and build a richer model,
    // without describing the cart again.
    testsupport::cPropModelBuilder mBuilder;
    std::unique_ptr<cModel> mModel;
    std::unique_ptr<cTransModel> mInstance;
    cPhysicsObject mBody0;
    cPhysicsObject mBody1;
    cPhysicsObject* mBodyList[2] = {&mBody0, &mBody1};
    uint32_t mControl = CONTROL_NOBODY_PLAYER;
};

// ---- Bodies ----

TEST_F(PushableTest, TakingKeyframesTheSecondBodyAndMovesAFarPropToThePusher) {
    struct {
        COORD3 mPusherAt;
        COORD3 mExpected;
    } cases[] = {
        {{3.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 0.0f}},  // 3 m away: moved, 1 m up
        {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // 2 m: stays
    };
    // Taking leaves a prop 2 m away where it is, and brings one 3 m away to the pusher's position
    // raised by 1 m. The body set-up checked below has to be the same in both cases.
    for (const auto& c : cases) {
        cPushable& pushable = Make();
        pushable.GetOwner()->mTransform->mPosition = {0.0f, 0.0f, 0.0f};
        // Each pass adds one grouping request, so the list is emptied to let the size check mean
        // this pass alone.
        mServices.mGroups.clear();
        pushable.AttachBodies(&mServices.mProxy, c.mPusherAt);
        const COORD3 at = pushable.GetOwner()->mTransform->mPosition;
        EXPECT_NEAR(at.x, c.mExpected.x, 1e-5f);
        EXPECT_NEAR(at.y, c.mExpected.y, 1e-5f);
        EXPECT_EQ(mKit.mBodies[&mBody1].mFilter, ApplyCollisionMode(0x13CDBFB, GetItemCollisionMode(mItem.get())));
        EXPECT_EQ(mKit.mBodies[&mBody1].mMotion, 3);
        ASSERT_EQ(mServices.mGroups.size(), 1u);
        EXPECT_EQ(mServices.mGroups[0].mB, &mServices.mProxy);
        EXPECT_EQ(mServices.mGroups[0].mLifetime, -1.0f);
        EXPECT_EQ(mObjects.mGravity[&mBody0], cPortableProp::GRAVITY_FACTOR_NONE);
        EXPECT_EQ(mKit.mBodies[&mBody0].mMaxLinear, 10.0f);
        // While held, the second body answers for the prop; the first has lost its gravity and is
        // limited to a speed of 10.
        EXPECT_EQ(pushable.GetMainPhysicsObject(), &mBody1);
    }
}

TEST_F(PushableTest, LettingGoRestoresTheFreeBodyAndItsSpeedLimitTwoSecondsLater) {
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    mServices.mPushing = nullptr;
    // Called directly, with the pushing state already cleared, so the test covers the body swap
    // without the bookkeeping that SetPusher does around it.
    pushable.DetachBodies();
    EXPECT_EQ(pushable.GetMainPhysicsObject(), &mBody0);
    EXPECT_EQ(mObjects.mGravity[&mBody0], cPortableProp::GRAVITY_FACTOR_ONE);
    EXPECT_EQ(mKit.mBodies[&mBody0].mFilter, ApplyCollisionMode(0x13CDBFB, GetItemCollisionMode(mItem.get())));
    // Nineteen steps of 0.1 s make 1.9 s, still inside the two seconds, so the limit has to be 10.
    // The next step is 0.11 s and ends at 2.01 s, which puts the check clearly past the boundary
    // despite rounding.
    for (int32_t frame = 0; frame < 19; ++frame) pushable.Update(0.1f);
    EXPECT_EQ(mKit.mBodies[&mBody0].mMaxLinear, 10.0f);
    pushable.Update(0.11f);
    EXPECT_EQ(mKit.mBodies[&mBody0].mMaxLinear, 100.0f);

    // An idle timer (-1) never touches the limit.
    cPushable& idle = Make();
    // The new pushable shares the first body with the one before it, so the count is already above
    // zero. The test compares against this starting value over 4 s of updates.
    const int32_t sets = mKit.mBodies[&mBody0].mMaxLinearSets;
    for (int32_t frame = 0; frame < 40; ++frame) idle.Update(0.1f);
    EXPECT_EQ(mKit.mBodies[&mBody0].mMaxLinearSets, sets);
}

TEST_F(PushableTest, BothBodiesAreKeyframedWhileDrivenAndNotForAZeroStep) {
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    // The keyframe needs the inverse of the time step, which has no finite value for a step of
    // zero, so such an update must drive nothing.
    pushable.Update(0.0f);
    EXPECT_TRUE(mServices.mKeyFrames.empty());
    pushable.Update(0.05f);
    ASSERT_EQ(mServices.mKeyFrames.size(), 2u);
    // The body in charge is driven first and the free body follows it. A step of 0.05 s gives an
    // inverse time of 1 / 0.05 = 20.
    EXPECT_EQ(mServices.mKeyFrames[0].mBody, &mBody1);
    EXPECT_EQ(mServices.mKeyFrames[1].mBody, &mBody0);
    EXPECT_FLOAT_EQ(mServices.mKeyFrames[0].mInverseTime, 20.0f);
}

// ---- Taking and letting go ----

TEST_F(PushableTest, AQuickReleaseBlocksTheNextGrabOutsideTheArena) {
    for (const bool arena : {false, true}) {
        mServices.mArena = arena;
        cPushable& pushable = Make();
        Push(pushable, Player(0));
        // Held for 0.2 s, which counts as a quick release outside the arena. The second half of
        // the test holds for six steps of 0.1 s, and 0.6 s is long enough to clear it.
        pushable.Update(0.2f);
        pushable.SetPusher(&Player(0), false);
        EXPECT_EQ(pushable.mQuickRelease, !arena);
        // The holder is dropped however short the hold was; the quick release is an extra mark and
        // does not stop the player from letting go.
        EXPECT_EQ(pushable.GetHolder(), cPushable::HOLDER_NONE);
    }
    mServices.mArena = false;
    cPushable& slow = Make();
    Push(slow, Player(0));
    for (int32_t frame = 0; frame < 6; ++frame) slow.Update(0.1f);
    slow.SetPusher(&Player(0), false);
    EXPECT_FALSE(slow.mQuickRelease);
}

TEST_F(PushableTest, TakingClaimsThePropForThePusherAloneAndLettingGoDropsTheClaim) {
    cPushable& pushable = Make();
    uint32_t& word = *pushable.GetOwner()->mControl;
    // Gives the control word a known start for player 0, so that the zero expected for that
    // player's mark below does not depend on how the prop was created.
    SetRenderLayerBits(word, 0, 1, false);
    Push(pushable, Player(1));
    EXPECT_EQ(GetControlMark(word, 1), 2u);
    EXPECT_EQ(GetControlMark(word, 0), 0u);
    // The owner bits hold the player's index, so taking by Player(1) leaves 1 there, matching the
    // holder.
    EXPECT_EQ(word & CONTROL_OWNER_BITS, 1u);
    EXPECT_EQ(pushable.GetHolder(), 1);
    pushable.SetPusher(&Player(1), false);
    EXPECT_EQ(GetControlMark(word, 1), 0u);
}

// With bonus b the expected value is b times b, which means that the bonus is folded in twice from
// a start of 1: 3 gives 9, and 10 would give 100 but stops at 27. The result is stored in the 16
// bits above the lowest ten of mReaction.
TEST_F(PushableTest, TheDamageDivisorIsCappedAtTwentySeven) {
    struct {
        float mBonus;
        uint32_t mExpected;
    } cases[] = {{1.0f, 1u}, {3.0f, 9u}, {10.0f, 27u}};
    for (const auto& c : cases) {
        mServices.mBonus = c.mBonus;
        cPushable& pushable = Make();
        // Fills the low ten bits with ones, so that a write of the divisor which spills over or
        // clears them shows up in the last check.
        pushable.GetOwner()->mReaction = 0x3FFu;  // the money bits stay
        Push(pushable, Player(0));
        EXPECT_EQ((pushable.GetOwner()->mReaction >> 10) & 0xFFFFu, c.mExpected) << c.mBonus;
        EXPECT_EQ(pushable.GetOwner()->mReaction & 0x3FFu, 0x3FFu);
    }
}

TEST_F(PushableTest, TheGrabTestWantsReachHeightASideOtherThanTheFrontAndAnUprightProp) {
    // The prop faces +z; the player stands behind it unless a case says otherwise.
    const float tilted = 0.4f;  // about z, more than 20 degrees
    // Each refused row differs from the accepted "behind" row in a single value, so a failure
    // points at one rule. Reach ends somewhere between 1 and 1.6 m, a height difference of 0.5 m
    // is already too much, and the 0.4 rad tilt is about 23 degrees.
    struct {
        const char* mName;
        COORD3 mActorAt;
        float mTilt;
        bool mQuick;
        bool mExpected;
    } cases[] = {
        {"behind", {0.0f, 0.0f, -1.0f}, 0.0f, false, true},
        {"too far", {0.0f, 0.0f, -1.6f}, 0.0f, false, false},
        {"too high", {0.0f, 0.5f, -1.0f}, 0.0f, false, false},
        {"in front", {0.0f, 0.0f, 1.0f}, 0.0f, false, false},
        {"tipped over", {0.0f, 0.0f, -1.0f}, tilted, false, false},
        {"just let go", {0.0f, 0.0f, -1.0f}, 0.0f, true, false},
    };
    for (const auto& c : cases) {
        cPushable& pushable = Make();
        pushable.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle({0.0f, 0.0f, 1.0f}, c.mTilt, false);
        pushable.mQuickRelease = c.mQuick;
        // Overrides nothing but the actor's position, so a row can place the player without moving
        // a real actor.
        class cAt : public cPlayerWeaponServices {
        public:
            COORD3 GetActorPosition(const cGameActor&) override { return mAt; }
            COORD3 mAt;
        } at;
        at.mAt = c.mActorAt;
        // The services object lives for one pass of the loop, so the global pointer is set after
        // it is filled and cleared before it goes out of scope.
        SetPlayerWeaponServices(&at);
        EXPECT_EQ(pushable.CanGrab(Player(0)), c.mExpected) << c.mName;
        SetPlayerWeaponServices(nullptr);
    }
}

// ---- Network ----

TEST_F(PushableTest, APeerHandsThePushableOnlyToARealPlayerAndOnlyAsItsOwner) {
    cPushable& pushable = Make();
    uint32_t& word = *pushable.GetOwner()->mControl;
    word = (word & ~CONTROL_OWNER_BITS) | 2u;  // player 2 owns the prop
    // Values 5 and -1 name no player and are refused even from the owner, while player 1 is
    // accepted from owner 2 but not from 3. The value 4 is accepted from a sender who is not the
    // owner, and hands the prop to nobody.
    struct {
        int32_t mOwner;
        int32_t mSender;
        bool mAccepted;
    } cases[] = {{5, 2, false}, {-1, 2, false}, {1, 3, false}, {1, 2, true}, {4, 3, true}};
    for (const auto& c : cases) {
        mServices.mGiven.clear();
        cDynamicPropExtension::tNetworkInfo info;
        // Starts from a record that the pushable filled in itself, so that acceptance depends on
        // the two fields changed afterwards.
        pushable.FillNetworkInfo(info);
        info.mOwner = c.mOwner;
        info.mSender = c.mSender;
        EXPECT_EQ(pushable.ApplyNetworkInfo(info), c.mAccepted) << c.mOwner << " from " << c.mSender;
        EXPECT_EQ(mServices.mGiven.size(), c.mAccepted && c.mOwner != 4 ? 1u : 0u);
    }
    // Still player 1, named by the fourth row: the accepted message with the value 4 did not
    // replace the owner.
    EXPECT_EQ(pushable.GetOwningPlayer(), 1);
    pushable.SetOwner(0);
    EXPECT_TRUE(pushable.IsOwnedLocally());
    EXPECT_TRUE(pushable.MayPassOwnership());
}

// ---- Motion rules ----

TEST(PushableMotionRules, SteeringTurnsAtSixtyNineDegreesASecond) {
    // The remaining 0.01 rad is less than one frame's step of about 0.040, so the result is the
    // target itself and does not overshoot.
    EXPECT_FLOAT_EQ(TurnTowards(0.0f, 0.01f, 1.2042773f / 30.0f), 0.01f);
    float angle = 0.0f;
    int32_t frames = 0;
    // The loop can compare floats for equality because the last step lands exactly on the target.
    // One step is 1.2042773 / 30 = 0.0401, and 1 / 0.0401 = 24.9, hence 25 frames. The limit of
    // 100 keeps a broken turn from looping forever.
    while (angle != 1.0f && frames < 100) {
        angle = TurnTowards(angle, 1.0f, 1.2042773f / 30.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 25);  // about 0.83 s
    // The shorter way round: from 3 rad to -3 rad goes up through pi.
    EXPECT_GT(TurnTowards(3.0f, -3.0f, 0.1f), 3.0f);
}

// A low hand gives the full lift of -0.75 and a high hand none. At 1.05 the lift is half of the
// full amount, so the angle changes gradually between the two.
TEST(PushableMotionRules, TheNoFrontWheelsRampFollowsTheHand) {
    EXPECT_FLOAT_EQ(NoFrontWheelsLiftAngle(0.95f), -0.75f);
    EXPECT_NEAR(NoFrontWheelsLiftAngle(1.05f), -0.375f, 1e-5f);
    EXPECT_NEAR(NoFrontWheelsLiftAngle(1.2f), 0.0f, 1e-6f);
}

TEST(PushableMotionRules, StepsAboveOneFootAndSlopesLetGo) {
    const COORD3 up{0.0f, 1.0f, 0.0f};
    // The step limit lies between 0.30 and 0.31 m and applies whichever sample is the higher one.
    // A height of 0 stands for a probe that hit nothing, so it is left out of the comparison. A
    // first normal of 0.88 is steep enough to let go by itself, whereas 0.95 is not, but it does
    // stop its height from counting as a step.
    struct {
        const char* mName;
        float mHeights[4];
        float mFirstUp;
        bool mLetGo;
    } cases[] = {
        {"level", {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, false},
        {"0.30 step", {1.3f, 1.0f, 1.0f, 1.0f}, 1.0f, false},
        {"0.31 step", {1.31f, 1.0f, 1.0f, 1.0f}, 1.0f, true},
        {"step against the last sample", {1.0f, 1.0f, 1.0f, 1.31f}, 1.0f, true},
        {"no hit counts as no step", {0.0f, 1.0f, 1.0f, 1.0f}, 1.0f, false},
        {"slope", {1.0f, 1.0f, 1.0f, 1.0f}, 0.88f, true},
        {"a sloped step is no step", {1.31f, 1.0f, 1.0f, 1.0f}, 0.95f, false},
    };
    for (const auto& c : cases) {
        tPushableGroundSample samples[4];
        for (int32_t i = 0; i < 4; ++i) {
            samples[i].mHitHeight = c.mHeights[i];
            samples[i].mNormal = up;
        }
        // The x part completes the normal to unit length: for an upward part of 0.88 it is the
        // root of 1 - 0.7744, about 0.475. With 1.0 the normal is straight up.
        samples[0].mNormal = {std::sqrt(1.0f - c.mFirstUp * c.mFirstUp), c.mFirstUp, 0.0f};
        EXPECT_EQ(IsGroundTooRough(samples), c.mLetGo) << c.mName;
    }
}

TEST(PushableMotionRules, ContactsTiltsAndWheelSpin) {
    // A contact 0.4 m below the origin counts at the front half only.
    EXPECT_TRUE(IsContactCounted(-0.4f, 0.5f));
    // The same depth behind the origin is ignored, so something low at the pusher's end does not
    // act as a collision.
    EXPECT_FALSE(IsContactCounted(-0.4f, -0.5f));
    // Hardpoints the model puts together tilt nothing rather than dividing by zero.
    EXPECT_EQ(TiltFromOffset(0.2f, 0.0f), 0.0f);
    EXPECT_NEAR(TiltFromOffset(1.0f, 1.0f), 0.7853982f, 1e-6f);
    // The spin is the distance rolled divided by the radius, 0.5 / 0.25 = 2 rad, with the sign of
    // the travel along the heading. A radius of zero gives no spin, which avoids the division for
    // a wheel whose size is not known.
    EXPECT_NEAR(WheelSpinAngle({0.0f, 0.0f, 0.5f}, 0.25f, 0.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(WheelSpinAngle({0.0f, 0.0f, -0.5f}, 0.25f, 0.0f), -2.0f, 1e-6f);
    EXPECT_EQ(WheelSpinAngle({0.0f, 0.0f, 0.5f}, 0.0f, 0.0f), 0.0f);
}

// ---- Motion on the prop ----

TEST_F(PushableTest, TheSteeringStepAndTheImpactTurn) {
    cPushable& pushable = Make();
    // Both the steering target and the impact turn are set, so one update shows how they combine.
    // With a step of 0.1 s neither movement reaches its goal, so both rates can be read off the
    // result.
    pushable.mTargetHeadingOffset = 0.5f;
    pushable.mImpactTurn = 0.5f;
    pushable.UpdateSteering(0.1f);
    // 0.12 toward the target, then 0.227 toward target + turn; the turn wears off by 0.0698.
    EXPECT_NEAR(pushable.mHeadingOffset, 0.12042773f + 0.2268928f, 1e-5f);
    EXPECT_NEAR(pushable.mImpactTurn, 0.5f - 0.069813174f, 1e-5f);
    // The push-back grows toward its limit and recovers once the impact is spent.
    pushable.mImpactDistance = 0.2f;
    // The push-back grows by 3 m a second: 0.05 s gives 0.15 m, and the same amount is taken from
    // the impact distance, leaving 0.05.
    pushable.UpdateSteering(0.05f);
    EXPECT_NEAR(pushable.mPushBack, 0.15f, 1e-5f);
    EXPECT_NEAR(pushable.mImpactDistance, 0.05f, 1e-5f);
    // A full step would add 0.3 m, but the item's limit stops the push-back at 0.25. What is left
    // of the impact distance is used up and stops at zero, not below it.
    pushable.UpdateSteering(0.1f);
    EXPECT_NEAR(pushable.mPushBack, 0.25f, 1e-5f);  // the item's MaxOffset_Metres
    EXPECT_EQ(pushable.mImpactDistance, 0.0f);
    // With no impact distance left the push-back shrinks at 1.1 m a second, so 0.1 s takes 0.25
    // down to 0.14.
    pushable.UpdateSteering(0.1f);
    EXPECT_NEAR(pushable.mPushBack, 0.14f, 1e-5f);
}

TEST_F(PushableTest, ProbesAreLongerForTheLawnmowerAndAMissIsLevelGround) {
    for (const bool mower : {false, true}) {
        // Passing null makes the default cart, so the two passes differ in the item and in the
        // ground depth chosen to suit it.
        cPushable& pushable = Make(mower ? mLawnmower.get() : nullptr);
        mServices.mCasts.clear();
        tPushableGroundSample sample;
        mServices.mGroundHeight = mower ? -1.3f : -1.0f;
        pushable.ProbeGround({0.0f, 0.0f, 0.0f}, sample);
        ASSERT_EQ(mServices.mCasts.size(), 1u);
        EXPECT_NEAR(mServices.mCasts[0].first.y - mServices.mCasts[0].second.y, mower ? 2.8f : 2.2f, 1e-5f);
        // The offset is how far the ground lies below the probed point and is positive downward,
        // while mHitHeight is the ground's own height. With the point at 0 and the ground at -1.3
        // they are 1.3 and -1.3.
        EXPECT_NEAR(sample.mHeightOffset, mower ? 1.3f : 1.0f, 1e-5f);
        EXPECT_NEAR(sample.mHitHeight, mower ? -1.3f : -1.0f, 1e-5f);
    }
    mServices.mGround = false;
    tPushableGroundSample sample;
    // A leftover value from an earlier probe. A miss has to overwrite it, or the wheel would go on
    // following ground that is no longer under it.
    sample.mHeightOffset = 5.0f;
    Make().ProbeGround({0.0f, 0.0f, 0.0f}, sample);
    EXPECT_EQ(sample.mHeightOffset, 0.0f);
    EXPECT_EQ(sample.mNormal, (COORD3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(sample.mHitHeight, 0.0f);
}

TEST_F(PushableTest, PlacementPutsTheHandleInTheHandAndTheWheelsOnTheGround) {
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    mServices.mGroundHeight = -0.2f;
    mServices.mHand = {0.0f, 1.0f, 0.0f};
    // The hand decides where the prop stands horizontally and the probes decide its height. The
    // handle is at (0, 1, -0.5) in the model and the hand at (0, 1, 0); matching heights as well
    // would give y = 0, but the ground at -0.2 wins.
    pushable.PlaceForPusher(1.0f / 30.0f, Player(0));
    const COORD3 at = pushable.GetOwner()->mTransform->mPosition;
    // The handle is 0.5 m behind the origin, so the origin stands 0.5 m ahead of the hand, on the ground.
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, -0.2f, 1e-4f);
    EXPECT_NEAR(at.z, 0.5f, 1e-4f);
    // Level ground must not make the player let go, so no event may have been sent.
    EXPECT_TRUE(mObjects.mSent.empty());
}

TEST_F(PushableTest, TheSideOverLowerGroundRollsDown) {
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    // The right-hand wheels stand over ground 0.2 m lower: not a step, the cart rolls to the right.
    mServices.mGroundHeight = 0.2f;
    // The edge at 0.25 lies between the wheels at -0.5 and 0.5. The left side stands on 0.2 and
    // the right on 0, a difference that stays below the step limit.
    mServices.mStepX = 0.25f;
    mServices.mStepHeight = 0.0f;
    mServices.mStepNormal = {0.0f, 1.0f, 0.0f};
    pushable.PlaceForPusher(1.0f / 30.0f, Player(0));
    const MATRIX44 world = pushable.GetWorldMatrix();
    const COORD3 right = world.TransformPoint({0.5f, 0.0f, 0.0f});
    const COORD3 left = world.TransformPoint({-0.5f, 0.0f, 0.0f});
    EXPECT_LT(right.y, left.y);
    // A drop of 0.2 over the 1 m between the wheels is a slope with tangent 0.2. Two points 1 m
    // apart on the tilted cart then differ in height by the sine of that angle, 0.2 / sqrt(1 +
    // 0.04), about 0.196.
    EXPECT_NEAR(left.y - right.y, 0.2f / std::sqrt(1.04f), 1e-3f);
}

TEST_F(PushableTest, AStepUnderAFrontWheelLetsGoAndTellsTheRightSide) {
    // A local pusher is told through event 20 with attach kind 2, a remote one through event 61.
    // In both cases a single event goes out.
    struct {
        bool mRemote;
        int32_t mEvent;
    } cases[] = {{false, 20}, {true, 61}};
    for (const auto& c : cases) {
        mObjects.mSent.clear();
        mObjects.mAttachKinds.clear();
        mServices.mRemote = c.mRemote;
        cPushable& pushable = Make();
        Push(pushable, Player(0));
        pushable.GetOwner()->mTransform->mPosition = {5.0f, 0.0f, 0.0f};
        // The previous position is 0.1 m behind the present one and the step is 0.1 s, so the
        // prop's own motion is 1 m a second along x. That is the speed the body must be given when
        // the prop is let go.
        pushable.mLastPosition = {4.9f, 0.0f, 0.0f};
        // The right-hand wheels (x = 0.5 of the hand's line) meet a 0.4 m step.
        mServices.mGroundHeight = 0.1f;
        mServices.mStepX = 0.25f;
        // The rise from 0.1 to 0.5 is 0.4 m, above the limit of about 0.30. The lower ground is
        // not put at 0, because a hit height of 0 counts as no hit and the step would go
        // unnoticed.
        mServices.mStepHeight = 0.5f;
        pushable.PlaceForPusher(0.1f, Player(0));
        ASSERT_EQ(mObjects.mSent.size(), 1u);
        EXPECT_EQ(mObjects.mSent[0], c.mEvent);
        if (!c.mRemote) {
            EXPECT_EQ(mObjects.mAttachKinds[0], 2);
        }
        // The prop stays where it was and leaves with its last motion.
        EXPECT_EQ(pushable.GetOwner()->mTransform->mPosition, (COORD3{5.0f, 0.0f, 0.0f}));
        EXPECT_NEAR(mKit.mBodies[&mBody1].mLinear.x, 1.0f, 1e-4f);
    }
}

TEST_F(PushableTest, AHeadOnContactKnocksThePusherBackOutsideTheArena) {
    for (const bool arena : {false, true}) {
        mServices.mArena = arena;
        mServices.mKnockBacks.clear();
        cPushable& pushable = Make();
        Push(pushable, Player(0));
        // A wall ahead of the prop, its normal facing back at the pusher.
        const bool knocked = pushable.OnContact({0.0f, 0.2f, 1.0f}, {0.0f, 0.0f, -1.0f}, 0.1f);
        EXPECT_EQ(knocked, !arena);
        if (!arena) {
            ASSERT_EQ(mServices.mKnockBacks.size(), 1u);
            // The knock-back follows the wall's normal, (0, 0, -1), at 8 m a second, so it sends
            // the pusher away from the wall.
            EXPECT_NEAR(mServices.mKnockBacks[0].z, -8.0f, 1e-5f);
        } else {
            EXPECT_TRUE(mServices.mKnockBacks.empty());
            // In the arena the pusher keeps hold and the contact is turned into an impact on the
            // heading instead. The size is checked without its sign, so the test does not fix
            // which way the prop swings on a dead-centre hit.
            EXPECT_NEAR(std::fabs(pushable.mImpactHeading), 1.7f, 1e-5f);
            EXPECT_NEAR(pushable.mImpactStrength, 0.5f, 1e-5f);
        }
    }
    // A floor-like normal and a contact low at the back do not count.
    cPushable& pushable = Make();
    EXPECT_FALSE(pushable.OnContact({0.0f, 0.2f, 1.0f}, {0.0f, 0.9f, -0.3f}, 1.0f));
    EXPECT_FALSE(pushable.OnContact({0.0f, -0.4f, -0.5f}, {0.0f, 0.0f, 1.0f}, 1.0f));
}

TEST_F(PushableTest, AnImpactTurnsThePropAwayAndAHitOnTheCentreLineOnlyPushesBack) {
    cPushable& pushable = Make();
    // The limit is given in degrees; 10 degrees is the 0.174533 rad expected below.
    mItem->mMaxRotFromImpactDegrees = 10.0f;
    pushable.ApplyImpact({0.0f, 0.0f, 1.0f});
    // On the centre line x is 0, which gives no side to turn to and would be a division by zero in
    // the turn formula. The distance is still set, so the prop is pushed back.
    EXPECT_EQ(pushable.mImpactTurn, 0.0f);
    EXPECT_FLOAT_EQ(pushable.mImpactDistance, mItem->mDistFromImpactMetres);
    pushable.ApplyImpact({0.5f, 0.0f, 1.0f});
    EXPECT_NEAR(pushable.mImpactTurn, 0.174533f, 1e-5f);  // m / x x 0.5 = m, at the limit
    // So near the centre the formula gives 50 times the limit, to the other side, and is cut to
    // the limit. A hit just off centre therefore turns the prop as far as the item allows.
    pushable.ApplyImpact({-0.01f, 0.0f, 1.0f});
    EXPECT_NEAR(pushable.mImpactTurn, -0.174533f, 1e-5f);
}

// ---- Zombies on the seats ----

TEST_F(PushableTest, AttachingTogglesAndTheSeatsStayAtTheFront) {
    cPushable& pushable = Make();
    for (int32_t i = 0; i < 3; ++i) {
        // Gives the zombie a body. Only bodies can be grouped, and the group count checked at the
        // end depends on them.
        mZombies[i].mPhysicsObject = &mZombieBodies[i];
        EXPECT_TRUE(pushable.AttachZombie(&mZombies[i]));
    }
    EXPECT_EQ(pushable.GetNumZombiesAttached(), 3);
    // The zombie in seat 0 lets go: seats 1 and 2 move to 0 and 1.
    EXPECT_TRUE(pushable.AttachZombie(&mZombies[0]));
    EXPECT_EQ(pushable.GetNumZombiesAttached(), 2);
    EXPECT_EQ(pushable.GetAttachedZombie(0), &mZombies[1]);
    EXPECT_EQ(pushable.GetAttachedZombie(1), &mZombies[2]);
    EXPECT_EQ(pushable.GetAttachedZombie(2), nullptr);
    // No zombie: all let go and the two with bodies fly apart for 3 s.
    mServices.mCreatedGroups.clear();
    EXPECT_TRUE(pushable.AttachZombie(nullptr));
    EXPECT_EQ(pushable.GetNumZombiesAttached(), 0);
    ASSERT_EQ(mServices.mCreatedGroups.size(), 1u);
    // Two zombies were still seated and both have bodies, so the group holds two. The one that
    // left earlier is not part of it.
    EXPECT_EQ(mServices.mCreatedGroups[0].first, 2);
    EXPECT_EQ(mServices.mCreatedGroups[0].second, 3.0f);
}

// The zombie events reach the seats through the handler seam.
TEST_F(PushableTest, TheZombieEventsSeamAnswersForThePushablesSeats) {
    cPushable& pushable = Make();
    cDynamicProp* prop = pushable.GetOwner();
    cHandlerServices seam;
    EXPECT_EQ(seam.GetExtension(prop), ePropExtension::PUSHABLE);
    EXPECT_FALSE(seam.PushableCarriesAny(prop));
    seam.AttachZombieToPushable(prop, &mZombies[0]);
    // Broadcasts are only recorded in these tests, so the seam is called the way an event handler
    // would call it.
    seam.AttachZombieToPushable(prop, &mZombies[1]);
    EXPECT_TRUE(seam.PushableCarries(prop, &mZombies[1]));
    EXPECT_FALSE(seam.PushableCarries(prop, &mZombies[2]));
    // An empty seat reads as null, so a null zombie has to be refused outright or it would match
    // the first free seat.
    EXPECT_FALSE(seam.PushableCarries(prop, nullptr));
    seam.DetachZombieFromPushable(prop, &mZombies[0]);
    EXPECT_FALSE(seam.PushableCarries(prop, &mZombies[0]));
    EXPECT_TRUE(seam.PushableCarriesAny(prop));
    EXPECT_EQ(seam.GetPushableUser(prop), nullptr) << "nobody pushes it";
    // A missing prop carries nobody; the question is answered without looking for an extension.
    EXPECT_FALSE(seam.PushableCarriesAny(nullptr));
}

TEST_F(PushableTest, AFullPushableRefusesTheNextZombieAndTheItemCountIsHeldToEightSeats) {
    // The item's number is held between 0 and 8: 20 gives eight seats, and -3 gives none, so that
    // even the first zombie is refused.
    struct {
        int32_t mAttachable;
        int32_t mSeats;
    } cases[] = {{1, 1}, {8, 8}, {20, 8}, {-3, 0}};
    for (const auto& c : cases) {
        mItem->mNumberOfZombiesAttachable = c.mAttachable;
        cPushable& pushable = Make();
        EXPECT_EQ(pushable.GetNumZombiesAttachable(), c.mSeats);
        for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(pushable.AttachZombie(&mZombies[i]), i < c.mSeats) << i;
        EXPECT_EQ(pushable.GetNumZombiesAttached(), c.mSeats);
    }
}

TEST_F(PushableTest, ZombiesAreDrawnOntoTheirSeatsAndLetGoWhenTheyStopRiding) {
    cPushable& pushable = Make();
    pushable.AttachZombie(&mZombies[0]);
    pushable.AttachZombie(&mZombies[1]);
    // Puts the zombie 1 m from its seat by hand, so that the approach can be measured without
    // bones or locators.
    pushable.mZombieSlots[0].mDistance = 1.0f;
    pushable.UpdateZombies(0.1f);
    // The blend rises by 3 a second and the distance falls by 8 m a second: 0.1 s gives 0.3 and 1
    // - 0.8 = 0.2. The next step would pass zero and has to stop there.
    EXPECT_NEAR(pushable.GetZombieSlot(0).mBlend, 0.3f, 1e-6f);
    EXPECT_NEAR(pushable.GetZombieSlot(0).mDistance, 0.2f, 1e-6f);
    pushable.UpdateZombies(0.1f);
    EXPECT_EQ(pushable.GetZombieSlot(0).mDistance, 0.0f);
    // Two steps made 0.6, and five more would add 1.5. The blend must stop at exactly 1.
    for (int32_t frame = 0; frame < 5; ++frame) pushable.UpdateZombies(0.1f);
    EXPECT_EQ(pushable.GetZombieSlot(0).mBlend, 1.0f);
    // The zombie ends the ride on its own side by losing the flag. The pushable notices at its
    // next update and closes the gap, so the other zombie moves to seat 0.
    mZombies[0].mFlags &= ~cPushable::ZOMBIE_RIDING;
    pushable.UpdateZombies(0.1f);
    EXPECT_EQ(pushable.GetNumZombiesAttached(), 1);
    EXPECT_EQ(pushable.GetAttachedZombie(0), &mZombies[1]);
}

TEST_F(PushableTest, TheDoridOvoravuChipsAZombieThatSinksBelowOneMetre) {
    cPushable& pushable = Make(mDorid.get());
    Push(pushable, Player(1));
    pushable.AttachZombie(&mZombies[0]);
    pushable.AttachZombie(&mZombies[1]);
    mObjects.mSent.clear();
    // The zombie sinks 0.06 m in each step. Sixteen steps give 0.96 m, just short of the limit,
    // and the seventeenth gives 1.02.
    for (int32_t frame = 0; frame < 16; ++frame) pushable.UpdateZombies(0.1f);  // sunk to -0.96
    EXPECT_TRUE(mServices.mChipped.empty());
    EXPECT_EQ(pushable.GetZombieSlot(0).mDirection, (COORD3{0.0f, 1.0f, 0.0f}));
    pushable.UpdateZombies(0.1f);
    // One zombie is chipped although two are seated, and the chip is credited to player 1, who is
    // pushing.
    ASSERT_EQ(mServices.mChipped.size(), 1u);
    EXPECT_EQ(mServices.mChipped[0].first, &mZombies[0]);
    EXPECT_EQ(mServices.mChipped[0].second, 1);
    EXPECT_EQ(mObjects.mSent, (std::vector<int32_t>{cAttachZombieToMoveableBroadcastEvent::TYPE}));
}

TEST_F(PushableTest, DumpingSpreadsTheZombiesAboutTheForwardAxisAndThrowsThemUp) {
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    for (int32_t i = 0; i < 3; ++i) pushable.AttachZombie(&mZombies[i]);
    mObjects.mSent.clear();
    // A hard dump without a named attacker. The hits are expected to name the current pusher, so
    // the pushable fills in the attacker itself.
    pushable.DumpZombies(true, nullptr, -1, false);
    ASSERT_EQ(mObjects.mHits.size(), 3u);
    // The angles are (k - 3 / 2) times 0.1496 rad for k = 0, 1, 2. The fan is centred by the count
    // divided by two, so with three zombies it leans to one side and the last one is not the
    // mirror of the first.
    const float expected[] = {-0.22439948f, -0.07479983f, 0.07479983f};
    for (int32_t k = 0; k < 3; ++k) {
        const tHitInfo& hit = mObjects.mHits[static_cast<size_t>(k)];
        EXPECT_NEAR(std::atan2(hit.mImpactDirection.x, hit.mImpactDirection.z), expected[k], 1e-5f) << k;
        // The upward part is the sine of 1 rad, about 0.84, and is the same for every zombie; only
        // the horizontal direction differs.
        EXPECT_NEAR(hit.mImpactDirection.y, std::sin(1.0f), 1e-6f);
        EXPECT_EQ(hit.mAttackType, 11);
        EXPECT_FLOAT_EQ(hit.mHitMagnitude, 3.5f);
        EXPECT_FLOAT_EQ(hit.mDamage, mItem->mHardDumpDamage);
        EXPECT_EQ(hit.mAttacker, &Player(0));
    }
    // One event covers the whole dump. It is not repeated for the single zombies.
    EXPECT_EQ(mObjects.mSent, (std::vector<int32_t>{cAttachZombieToMoveableBroadcastEvent::TYPE}));
    struct {
        bool mHard, mHarmless, mArena;
        int32_t mType;
    } types[] = {{false, false, false, 55}, {true, false, false, 11}, {false, true, false, 84}, {true, true, true, 54}};
    // The last row sets all three conditions and yields the arena's 54, so the arena outranks the
    // other two.
    for (const auto& t : types) EXPECT_EQ(DumpHitType(t.mHard, t.mHarmless, t.mArena), t.mType);
}

TEST_F(PushableTest, OnlyTheControllingMachineDumps) {
    // With the pusher controlled elsewhere, dumping here must do nothing: no hits, and the zombie
    // keeps its seat.
    mServices.mRemote = true;
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    pushable.AttachZombie(&mZombies[0]);
    pushable.DumpZombies(false, nullptr, -1, false);
    EXPECT_TRUE(mObjects.mHits.empty());
    EXPECT_EQ(pushable.GetNumZombiesAttached(), 1);
}

TEST_F(PushableTest, ATearingPushableTakesOneLimbAtATime) {
    mItem->mAlternateMode = 2;
    cPushable& pushable = Make();
    Push(pushable, Player(0));
    tZombieBodyPart part;
    cZombieInfo& zombie = mZombies[0];
    // The body part lives on this test's stack while the zombie belongs to the fixture, so the
    // pointer is cleared again at the end.
    zombie.mBodyPart = &part;
    zombie.mKind = 1;
    mObjects.mSent.clear();
    EXPECT_TRUE(pushable.TearLimb(zombie, {0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mObjects.mSent, (std::vector<int32_t>{cZombieExplodeLimbsBroadcastEvent::TYPE}));
    EXPECT_FALSE(pushable.TearLimb(zombie, {0.0f, 0.0f, 0.0f}));  // within 0.5 s
    // Six steps of 0.1 s take the pushable past the half second during which it refuses another
    // limb.
    for (int32_t frame = 0; frame < 6; ++frame) pushable.Update(0.1f);
    mServices.mLimb = 8;
    // Limb 8 is refused while 7 is accepted, so 7 is the highest number that can be torn. The
    // success straight afterwards also shows that a refused attempt does not start the waiting
    // time again.
    EXPECT_FALSE(pushable.TearLimb(zombie, {0.0f, 0.0f, 0.0f}));
    mServices.mLimb = 7;
    EXPECT_TRUE(pushable.TearLimb(zombie, {0.0f, 0.0f, 0.0f}));
    zombie.mBodyPart = nullptr;
}

// ---- The riding zombie ----

TEST_F(PushableTest, ARiderTakesTheBodiesOnceItIsReadyAndLetsGoThroughItsEvents) {
    cPushable& pushable = Make();
    cDynamicProp* prop = pushable.GetOwner();
    cZombieInfo& rider = mZombies[0];
    rider.mPhysicsObject = &mZombieBodies[0];
    cHandlerServices seam;
    seam.SetPusher(prop, &rider);  // ZombieInteractWithObject, action 0
    // The rider is set, and registered with the prop, before it is able to hold anything. Taking
    // the bodies comes later, in Update.
    EXPECT_EQ(pushable.GetRider(), &rider);
    EXPECT_EQ(mObjects.mRegistry.Find(prop), &rider);
    // Without its character record the rider waits, and the prop stays free.
    pushable.Update(0.1f);
    EXPECT_TRUE(pushable.mRiderWaiting);
    EXPECT_NE(pushable.GetMainPhysicsObject(), &mBody1);
    tZombieBodyPart part;
    rider.mBodyPart = &part;
    mServices.mHoldSet = 0x1234u;
    // With a body part and a hold animation set available, the waiting ends in this update: the
    // second body takes over, the zombie is told which prop it holds, and it gets the set's key.
    pushable.Update(0.1f);
    EXPECT_FALSE(pushable.mRiderWaiting);
    EXPECT_EQ(pushable.GetMainPhysicsObject(), &mBody1);
    EXPECT_EQ(part.mHeldProp, prop);
    EXPECT_EQ(rider.mAnimationState, cPushable::RIDE_ANIM_STATE);
    EXPECT_EQ(rider.mAnimationKey, 0x1234u);
    ASSERT_FALSE(mServices.mGroups.empty());
    // The prop is grouped with the rider's own body, just as it is with a player's proxy body when
    // a player pushes it.
    EXPECT_EQ(mServices.mGroups.back().mB, &mZombieBodies[0]);

    // Another zombie letting go frees nothing; the rider's drop, or the detach event, frees the prop.
    seam.DropPushable(&mZombies[1], prop);
    EXPECT_EQ(pushable.GetRider(), &rider);
    seam.ReleaseAttachments(prop);  // DetachPropFromZombie
    EXPECT_EQ(pushable.GetRider(), nullptr);
    EXPECT_EQ(mObjects.mRegistry.Find(prop), nullptr);
    EXPECT_EQ(pushable.GetMainPhysicsObject(), &mBody0);
    // The same zombie takes the prop again after the release, so that the other way of letting go
    // can be tested from a fresh start.
    seam.SetPusher(prop, &rider);
    seam.DropPushable(&rider, prop);
    EXPECT_EQ(pushable.GetRider(), nullptr);
    rider.mBodyPart = nullptr;
}

TEST_F(PushableTest, TheRiderHoldsThePushableAtItsBoneOrFourFeetUp) {
    struct {
        bool mBone;
        int32_t mBodyType;
        uint32_t mKey;
        COORD3 mExpected;
    } cases[] = {
        {true, 1, 0x67B8A04Fu, {0.0f, 0.0f, 0.5f}},   // bone 29 at (0, 1, 0): the handle is there
        {false, 3, 0xDA164D7Au, {2.0f, 0.0f, 0.5f}},  // 1.2192148 m above the rider at (2, 0, 0)
    };
    // The model's handle is 1 m up and 0.5 m behind the origin, so wherever the handle is held,
    // the prop stands 0.5 m further along z. Its height comes from the ground, which is why both
    // rows expect y = 0 although the held points differ in height.
    for (const auto& c : cases) {
        cPushable& pushable = Make();
        testsupport::cLoneZombie rider;
        tZombieBodyPart part;
        rider.mBodyPart = &part;
        rider.mBodyType = c.mBodyType;
        rider.StorePosition({2.0f, 0.0f, 0.0f});
        // The first row stores bone 29, and the second row depends on its absence, so the bones
        // are cleared on each pass.
        mServices.mBones.clear();
        if (c.mBone) mServices.mBones[29] = {0.0f, 1.0f, 0.0f};
        mServices.mHoldSet = 7u;
        mServices.mGroundHeight = 0.0f;
        pushable.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        pushable.SetRider(&rider);
        pushable.PostPhysicsUpdate(1.0f / 30.0f);
        const COORD3 at = pushable.GetOwner()->mTransform->mPosition;
        EXPECT_NEAR(at.x, c.mExpected.x, 1e-4f);
        EXPECT_NEAR(at.y, c.mExpected.y, 1e-4f);
        EXPECT_NEAR(at.z, c.mExpected.z, 1e-4f);
        EXPECT_EQ(part.mHeldProp, pushable.GetOwner());
        // The key expected here is not the 7 of the hold set; it differs between the rows together
        // with the body type.
        EXPECT_EQ(rider.mAnimationKey, c.mKey);
        // The rider and its body part are local to the pass, so the pushable has to forget them
        // before they are destroyed.
        pushable.ReleaseRider();
    }
}

// An impact's turn wears off through the rider: its heading grows by each frame's step.
TEST_F(PushableTest, AnImpactTurnsTheRiderAsItWearsOff) {
    cPushable& pushable = Make();
    testsupport::cLoneZombie rider;
    tZombieBodyPart part;
    rider.mBodyPart = &part;
    rider.StorePosition({2.0f, 0.0f, 0.0f});
    mServices.mHoldSet = 7u;
    mServices.mGroundHeight = 0.0f;
    pushable.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    pushable.SetRider(&rider);
    // Read after the rider has been set, so the difference measured below belongs to the impact
    // alone.
    const float before = rider.GetHeading();
    pushable.mImpactHeading = 1.0f;
    pushable.mImpactStrength = 0.5f;
    pushable.PostPhysicsUpdate(0.1f);
    // step = (0.5 x 4 + 1.8) x 0.1
    EXPECT_NEAR(pushable.mImpactHeading, 0.62f, 1e-5f);
    // What the impact heading loses, 1 - 0.62 = 0.38, the rider's heading gains, so the turn is
    // passed on and not lost.
    EXPECT_NEAR(rider.GetHeading() - before, 0.38f, 1e-5f);
    pushable.ReleaseRider();
}

TEST_F(PushableTest, AnExpiringRiddenPushableSendsItsRiderOffWithAHarmlessHit) {
    cPushable& pushable = Make();
    cZombieInfo& rider = mZombies[0];
    rider.StorePosition({0.0f, 0.0f, 2.0f});
    pushable.SetRider(&rider);
    mObjects.mSent.clear();
    pushable.Expire();
    // The detach event must come first among the broadcasts; others may follow it.
    ASSERT_FALSE(mObjects.mSent.empty());
    EXPECT_EQ(mObjects.mSent[0], cDetachPropFromZombieBroadcastEvent::TYPE);
    ASSERT_EQ(mObjects.mHits.size(), 1u);
    EXPECT_EQ(mObjects.mHits[0].mVictimZombie, &rider);
    EXPECT_EQ(mObjects.mHits[0].mAttackType, 52);
    EXPECT_EQ(mObjects.mHits[0].mDamage, 0.0f);
    // The hit points from the prop toward the rider, who stands 2 m along z, so the direction is
    // normalised to 1.
    EXPECT_NEAR(mObjects.mHits[0].mImpactDirection.z, 1.0f, 1e-6f);
}

TEST_F(PushableTest, AZombieLettingGoOfARiddenPushableFreesOnlyItsOwnPair) {
    cPushable& pushable = Make();
    cDynamicProp* prop = pushable.GetOwner();
    pushable.SetRider(&mZombies[0]);
    // Meanwhile the registry gave the prop to another zombie: the late detach leaves that pair.
    mObjects.mRegistry.Add(&mZombies[1], prop);
    pushable.DetachFromZombie();
    EXPECT_EQ(mObjects.mRegistry.Find(prop), &mZombies[1]);
    // Giving the prop back to the first zombie replaces the second one's pair. The same call now
    // finds its own rider in the registry and removes the pair.
    mObjects.mRegistry.Add(&mZombies[0], prop);
    pushable.DetachFromZombie();
    EXPECT_EQ(mObjects.mRegistry.Find(prop), nullptr);
}

// ---- Sync of the rider ----

class cSyncStream : public cSaveStream {
public:
    // Copies a plain save stream, so that writing works exactly as for a save and the two kinds
    // differ in a single answer.
    explicit cSyncStream(const cSaveStream& stream) : cSaveStream(stream) {}
    // A sync carries the rider's event and a save does not. This answer decides which of the two
    // layouts SerializeChildren writes.
    bool CarriesChildEvents(int32_t) const override { return true; }
};

TEST_F(PushableTest, TheRiderTravelsAsAnInteractionEventThatMustNameThisPropAndAZombieHere) {
    cPushable& pushable = Make();
    pushable.GetOwner()->mTransform->mInstanceId = 0x321;
    cZombieInfo& rider = mZombies[0];
    rider.mZombieIndex = 5;
    pushable.SetRider(&rider);
    mServices.mZombie = &rider;
    struct {
        const char* mName;
        bool mCarry;
        int32_t mPropId;
        int32_t mZombieIndex;
        bool mAccepted;
        size_t mEvents;
    } cases[] = {
        {"a peer's sync", true, 0x321, 5, true, 1},
        {"a save carries no event", false, 0x321, 5, true, 0},
        {"another prop's event", true, 0x322, 5, false, 0},
        {"a zombie not here", true, 0x321, 6, true, 0},
    };
    for (const auto& c : cases) {
        uint8_t area[64] = {};
        uint32_t cursor = 0;
        cSaveStream save = cSaveStream::Writing(area, sizeof(area));
        cSyncStream sync(cSaveStream::Writing(area, sizeof(area)));
        // Both streams cover the same buffer, but a row writes through just one of them.
        cSerializeStream& writer = c.mCarry ? static_cast<cSerializeStream&>(sync) : save;
        // Writing happens with the row's prop id and zombie index, as if by the sender. Both are
        // put back before reading, so a row with other ids shows what the receiver does with an
        // event that does not fit.
        rider.mZombieIndex = c.mZombieIndex;
        pushable.GetOwner()->mTransform->mInstanceId = c.mPropId;
        ASSERT_TRUE(pushable.SerializeChildren(writer, cursor, 0)) << c.mName;
        const uint32_t written = cursor;
        // The two flags, the event when carried, then the player weapon's record: the portable prop's
        // (its children's count byte and four words) and its three linked prop ids.
        EXPECT_EQ(written, c.mCarry ? 2u + 8u + 17u + 12u : 2u + 17u + 12u) << c.mName;
        // From here on the same pushable plays the receiver: prop 0x321, which knows a zombie
        // under index 5. An event for prop 0x322 is refused, whereas zombie 6 is merely not found,
        // so the stream is accepted and no interaction is sent.
        pushable.GetOwner()->mTransform->mInstanceId = 0x321;
        rider.mZombieIndex = 5;
        mServices.mZombieIndex = 5;
        mObjects.mInteractions.clear();
        // The reader gets only the bytes that were written, so the length read has to agree with
        // the length written.
        cSaveStream reader = cSaveStream::Reading(area, written);
        cursor = 0;
        EXPECT_EQ(pushable.SerializeChildren(reader, cursor, 0), c.mAccepted) << c.mName;
        ASSERT_EQ(mObjects.mInteractions.size(), c.mEvents) << c.mName;
        if (c.mEvents != 0) {
            EXPECT_EQ(mObjects.mInteractions[0].first, 2);
            EXPECT_EQ(mObjects.mInteractions[0].second, &rider);
        }
    }
}

TEST_F(PushableTest, ABrokenPushableNamesTheHotelLampForItsPieces) {
    cPushable& pushable = Make();
    const cBaseItem* item = nullptr;
    // Set to values that differ from the expected results, so the checks show that a successful
    // call fills in both.
    uint32_t value = 1;
    bool flag = true;
    // Without a registered lamp there is no piece item, and the call says so instead of returning
    // an empty one.
    EXPECT_FALSE(pushable.GetPieceItem(0, item, value, flag));
    auto lamp = MakeItem<cPushableItem>("HotelLamp");
    mManager->RegisterItemDefinition(lamp.get());
    EXPECT_TRUE(pushable.GetPieceItem(3, item, value, flag));
    EXPECT_EQ(item, lamp.get());
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(flag);
}

// ---- Wheels and brackets ----

TEST_F(PushableTest, WheelsSpinTheirNodesAndBracketsSteerOrHang) {
    // These switches and the bone names together decide what SetUpWheels can find, so both are in
    // place before the pushable is made.
    mItem->mHasParametricWheels = true;
    mItem->mHasFrontWheelBracket = true;
    // The front wheels turn in brackets 0.1 m up, their centres 0.15 m above that; the back wheels' 0.3 m up.
    mBuilder.Bone("DrinkCart.car_frontwheelleft", 4, {0.0f, 0.15f, 0.0f})
        .Bone("DrinkCart.car_frontwheelright", 5, {0.0f, 0.15f, 0.0f})
        .Bone("DrinkCart.car_rearwheelleft", -1, {-0.5f, 0.3f, 0.0f})
        .Bone("DrinkCart.car_rearwheelright", -1, {0.5f, 0.3f, 0.0f})
        .Bone("DrinkCart.wc_bracketleft", -1, {-0.5f, 0.1f, 1.0f})
        .Bone("DrinkCart.wc_bracketright", -1, {0.5f, 0.1f, 1.0f});
    // The front wheels name bones 4 and 5 as parents, which are the two brackets in the order
    // added above. Their positions are therefore relative to a bracket and turn with it.
    mModel = std::make_unique<cModel>(mBuilder.Build());
    cPushable& pushable = Make();
    cDynamicProp* prop = pushable.GetOwner();
    prop->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_LOADED;
    Push(pushable, Player(0));
    pushable.SetUpWheels();
    // The radius is the height of the wheel's centre above the ground. A front wheel adds its
    // bracket, 0.1 + 0.15 = 0.25, while a back wheel has its own 0.3.
    EXPECT_NEAR(pushable.GetWheelRadius(0), 0.25f, 1e-6f);
    EXPECT_NEAR(pushable.GetWheelRadius(2), 0.3f, 1e-6f);
    const tModelPoseJoint* joints = mInstance->GetJoints();
    // Measures a joint's turn by rotating a vector at right angles to the axis and taking its
    // angle afterwards. For the wheels that vector points up; when the wheel rolls forward its top
    // moves toward +z, which reads as a negative angle.
    auto turnOf = [&](int32_t node, const COORD3& axis) {
        const COORD3 probe = axis.y != 0.0f ? COORD3{0.0f, 0.0f, 1.0f} : COORD3{0.0f, 1.0f, 0.0f};
        const COORD3 turned = joints[node].mRotation.RotateVector(probe);
        return axis.y != 0.0f ? std::atan2(turned.x, turned.z) : std::atan2(-turned.z, turned.y);
    };
    const COORD3 right{1.0f, 0.0f, 0.0f};
    const COORD3 up{0.0f, 1.0f, 0.0f};
    // Straight ahead 0.3 m: the back wheels turn a radian, the bracketed front wheels 1.2.
    prop->mTransform->mPosition.z += 0.3f;
    pushable.AnimateWheels(&Player(0));
    // Each wheel turns by the distance over its radius: 0.3 / 0.3 = 1 at the back and 0.3 / 0.25 =
    // 1.2 at the front. Travel straight ahead leaves the bracket at zero.
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_REAR_WHEEL_RIGHT), right), -1.0f, 1e-4f);
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_FRONT_WHEEL_LEFT), right), -1.2f, 1e-4f);
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_BRACKET_RIGHT), up), 0.0f, 1e-5f);
    // Sideways: the brackets turn toward the travel by one step a frame.
    prop->mTransform->mPosition.x += 0.3f;
    pushable.AnimateWheels(&Player(0));
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_BRACKET_RIGHT), up), cPushable::BRACKET_STEP, 1e-5f);
    // Let go and tipped onto its left side, the brackets swing the other way; upright they stay.
    mServices.mPushing = nullptr;
    // Both the pushing state and the parent link are cleared, so neither source still names a
    // pusher when the brackets switch to hanging.
    pushable.mParentLink.mParent.SetActor(nullptr);
    pushable.AnimateWheels(nullptr);
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_BRACKET_RIGHT), up), cPushable::BRACKET_STEP, 1e-5f);
    prop->mTransform->mRotation = QUAT::FromAxisAngle({0.0f, 0.0f, 1.0f}, 0.6f, false);
    pushable.AnimateWheels(nullptr);
    // The tilt of 0.6 rad is about 34 degrees. Unlike steering, which goes by one step a frame,
    // both brackets reach the quarter turn in a single call.
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_BRACKET_RIGHT), up), PI * 0.5f, 1e-4f);
    EXPECT_NEAR(turnOf(pushable.GetWheelNode(cPushable::NODE_BRACKET_LEFT), up), PI * 0.5f, 1e-4f);
}

// ---- The seats ----

TEST_F(PushableTest, TheSeatAnimationFollowsTheItemAndThePusher) {
    auto chair = MakeItem<cPushableItem>("ElectrocutionChair");
    chair->mNumberOfZombiesAttachable = 8;
    struct {
        const cPushableItem* mItem;
        bool mPushed;
        bool mIn602;
        uint32_t mExpected;
    } cases[] = {
        {chair.get(), true, false, cPushable::SEAT_ANIM_ELECTROCUTION},
        {mDorid.get(), true, false, cPushable::SEAT_ANIM_DORID},
        {nullptr, false, false, cPushable::SEAT_ANIM_IDLE},
        {nullptr, true, false, cPushable::SEAT_ANIM_PUSHED},
        {nullptr, true, true, cPushable::SEAT_ANIM_IDLE},
    };
    // The item decides first: the chair and the DoridOvoravu have an animation of their own. For
    // other items the zombie uses the pushed animation only while somebody pushes and the pusher
    // is not in state 602.
    for (const auto& c : cases) {
        mServices.mPushing = nullptr;
        mServices.mIn602 = c.mIn602;
        cPushable& pushable = Make(c.mItem);
        if (c.mPushed) Push(pushable, Player(0));
        testsupport::cLoneZombie zombie;
        zombie.mFlags |= cPushable::ZOMBIE_RIDING;
        pushable.AttachZombie(&zombie);
        pushable.UpdateZombieSeats(0.1f);
        EXPECT_EQ(zombie.GetGenericAnim(), c.mExpected);
        EXPECT_EQ(zombie.mDesiredState, ZOMBIESTATE_RIDINGPUSHABLE);
        // The zombie is local to this pass, so it must be off its seat before it is destroyed.
        pushable.AttachZombie(nullptr);
    }
    // A zombie taking damage finishes that first.
    cPushable& pushable = Make();
    cZombieInfo& hurt = mZombies[0];
    hurt.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_TAKINGDAMAGE);
    pushable.AttachZombie(&hurt);
    pushable.UpdateZombieSeats(0.1f);
    // An animation of 0 shows that the pushable left the zombie alone, although it keeps its seat.
    EXPECT_EQ(hurt.GetGenericAnim(), 0u);
    hurt.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_NONE);
}

TEST_F(PushableTest, AnIdleRideThatRunsOutMayThrowEveryoneOff) {
    // While pushed, this state selects the idle ride, the animation whose end can throw the
    // zombies off.
    mServices.mIn602 = true;
    for (const float random : {0.5f, 0.7f}) {
        mObjects.mHits.clear();
        mServices.mRandom = random;
        cPushable& pushable = Make();
        Push(pushable, Player(0));
        pushable.AttachZombie(&mZombies[0]);
        pushable.AttachZombie(&mZombies[1]);
        pushable.UpdateZombieSeats(0.1f);
        // The first update started the animation, and this marks it as run out. The next update
        // has to notice that, start it again, and make the random decision.
        mZombies[0].mAnimSlotFinished = true;
        pushable.UpdateZombieSeats(0.1f);
        EXPECT_FALSE(mZombies[0].IsAnimSlotFinished()) << "started again";
        if (random > 0.6f) {
            ASSERT_EQ(mObjects.mHits.size(), 2u);
            // Throwing off uses the harmless kind of dump, so both zombies are hit without losing
            // health. With 0.5 nobody is thrown, with 0.7 everybody is.
            EXPECT_EQ(mObjects.mHits[0].mAttackType, 84);  // harmless
            EXPECT_EQ(mObjects.mHits[0].mDamage, 0.0f);
        } else {
            EXPECT_TRUE(mObjects.mHits.empty());
        }
        pushable.AttachZombie(nullptr);
    }
}

TEST_F(PushableTest, ASeatedZombieIsPlacedOnItsSeatAndFacesForward) {
    mBuilder.Locator(23, 0, {0.0f, 0.5f, 0.0f});
    mModel = std::make_unique<cModel>(mBuilder.Build());
    for (const bool arena : {false, true}) {
        mServices.mArena = arena;
        mServices.mRagdoll = true;
        mServices.mRagdollTargets.clear();
        cPushable& pushable = Make();
        // The seat lies on the axis of this turn, so the rotation does not move it. It shows up in
        // the zombie's heading and leaves the expected target position simple.
        pushable.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle({0.0f, 1.0f, 0.0f}, 0.5f, false);
        cZombieInfo& zombie = mZombies[0];
        // Set again on each pass, because placing the ragdoll overwrites bone 2. The zombie is
        // first placed where this bone already was, so it does not jump onto the seat.
        mServices.mBones[2] = {0.0f, 0.5f, 1.0f};
        pushable.AttachZombie(&zombie);
        pushable.UpdateZombieSeats(0.1f);
        ASSERT_EQ(mServices.mRagdollTargets.size(), 1u);
        // Seat (0, 0.5, 0), the zombie's bone 1 m ahead of it, 0.1 m up outside the arena.
        const COORD3 target = mServices.mRagdollTargets[0];
        EXPECT_NEAR(target.y, arena ? 0.5f : 0.6f, 1e-5f);
        EXPECT_NEAR(target.z, 1.0f, 1e-5f);
        // The root lies 0.9 m above the zombie's position, so the position is the target height
        // less 0.9.
        EXPECT_NEAR(zombie.GetPosition().y, target.y - 0.9f, 1e-5f);
        EXPECT_NEAR(zombie.mHeading, 0.5f, 1e-5f);
        // Frees the zombie for the next pass, which seats the same one on another pushable.
        pushable.AttachZombie(nullptr);
    }
    // Without a ragdoll the zombie stands at the prop.
    mServices.mRagdoll = false;
    cPushable& pushable = Make();
    pushable.GetOwner()->mTransform->mPosition = {3.0f, 0.0f, 0.0f};
    pushable.AttachZombie(&mZombies[1]);
    pushable.UpdateZombieSeats(0.1f);
    EXPECT_EQ(mZombies[1].GetPosition(), (COORD3{3.0f, 0.0f, 0.0f}));
}

TEST_F(PushableTest, TheArenaCountsTheZombiesOnAPushedPushable) {
    for (const bool arena : {false, true}) {
        mServices.mArena = arena;
        mServices.mCounts.clear();
        cPushable& pushable = Make();
        Push(pushable, Player(1));
        pushable.AttachZombie(&mZombies[0]);
        pushable.AttachZombie(&mZombies[1]);
        if (!arena) {
            EXPECT_TRUE(mServices.mCounts.empty());
            continue;
        }
        // A count is submitted at each attachment, so two zombies give two entries, and the second
        // says two zombies for player 1.
        ASSERT_EQ(mServices.mCounts.size(), 2u);
        EXPECT_EQ(mServices.mCounts[1], (std::pair<int32_t, int32_t>{2, 1}));
    }
    // The audio event itself.
    cAudioManager& audio = cAudioManager::Instance();
    audio.ClearPostedEvents();
    // Called on the base class and not on the recording one, so this runs the real posting code.
    // The audio manager is a shared instance, which is why its events are cleared before and
    // after.
    cPushableServices().SubmitZombieCount(3, 1);
    ASSERT_EQ(audio.GetPostedEventCount(), 1);
    const cAudioEvent* event = audio.GetPostedEvent(0);
    EXPECT_STREQ(event->GetName(), "SubmitZombieCount");
    EXPECT_EQ(event->FindVariable("NumZombies")->AsInt(), 3);
    EXPECT_EQ(event->FindVariable("minigamePlayer")->AsInt(), 1);
    audio.ClearPostedEvents();
}

TEST_F(PushableTest, ThePlayerEventsSeamTakesAndLetsGoOfThePushable) {
    cPushable& pushable = Make();
    cDynamicProp* prop = pushable.GetOwner();
    cHandlerServices seam;
    EXPECT_FALSE(seam.IsPushableLinkedToActor(prop));
    pushable.mParentLink.mParent.SetActor(&Player(1));
    EXPECT_TRUE(seam.IsPushableLinkedToActor(prop));
    // The pushing state is set before the seam is called, in the same order as in Push, so that
    // the player already counts as pushing when the pushable is taken.
    mServices.mPushing = &Player(1);
    seam.SetPushableUser(prop, &Player(1));  // AttachPushableToPlayer, kind 0
    EXPECT_EQ(pushable.GetHolder(), 1);
    EXPECT_EQ(pushable.GetMainPhysicsObject(), &mBody1);
    // A null user means letting go: the holder is dropped and the first body takes over again,
    // even though mPushing still names the player.
    seam.SetPushableUser(prop, nullptr);  // kind 1 or 2 from the user
    EXPECT_EQ(pushable.GetHolder(), cPushable::HOLDER_NONE);
    EXPECT_EQ(pushable.GetMainPhysicsObject(), &mBody0);
}

}  // namespace
