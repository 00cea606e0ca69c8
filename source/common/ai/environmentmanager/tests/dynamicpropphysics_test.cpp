// Dynamic prop physics against a recording kit: the filter table and collision modes, freezing and
// unfreezing under the world lock, hiding, detaching with a push, throwing and the out-of-wall cast.
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cTestGameObject;

// Every kit operation, with whether the world lock was held.
class cRecordingKit : public cPropPhysicsKit {
public:
    // Velocities start at 1 rather than 0, so a freeze that forgets to zero them shows up in the
    // tests. The other fields start at zero or false, so a recorded call can be told from no call
    // as long as it passes something else.
    struct tBody {
        int32_t mMotion = PROP_MOTION_DYNAMIC;
        int32_t mSavedMotion = PROP_MOTION_DYNAMIC;
        int32_t mQuality = 0;
        uint32_t mFilter = 0;
        COORD3 mLinear{1.0f, 1.0f, 1.0f};
        COORD3 mAngular{1.0f, 1.0f, 1.0f};
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mImpulse{0.0f, 0.0f, 0.0f};
        COORD3 mAngularImpulse{0.0f, 0.0f, 0.0f};
        int32_t mFilterUpdates = 0;
        bool mActivated = false;
        float mMaxLinear = 0.0f;
        float mMaxAngular = 0.0f;
    };
    // A depth count instead of a flag lets locks nest. A test can also check for 0 at the end to
    // prove that each lock was matched by an unlock.
    void LockWorld() override { ++mDepth; }
    void UnlockWorld() override { --mDepth; }
    bool HasEntity(const cPhysicsObject&) override { return true; }
    void SetMotionType(cPhysicsObject& o, int32_t type) override {
        Locked("motion");
        tBody& body = mBodies[&o];
        // The motion is saved only when leaving dynamic. A body that goes from dynamic to
        // keyframed and then to fixed still restores to dynamic, because the second change does
        // not overwrite the saved value.
        if (body.mMotion == PROP_MOTION_DYNAMIC) body.mSavedMotion = body.mMotion;
        body.mMotion = type;
    }
    void RestoreMotionType(cPhysicsObject& o) override {
        Locked("restore");
        mBodies[&o].mMotion = mBodies[&o].mSavedMotion;
    }
    // Filter changes are recorded without looking at the lock. An empty mUnlocked therefore speaks
    // for motion changes and restores, the two operations that call Locked.
    void SetFilter(cPhysicsObject& o, uint32_t filter) override { mBodies[&o].mFilter = filter; }
    uint32_t GetFilter(const cPhysicsObject& o) override { return mBodies[&o].mFilter; }
    // Updates are counted, so a test can show that a repeated operation did nothing by comparing
    // the count before and after it.
    void UpdateFilter(cPhysicsObject& o) override { ++mBodies[&o].mFilterUpdates; }
    void SetQuality(cPhysicsObject& o, int32_t quality) override { mBodies[&o].mQuality = quality; }
    void SetLinearVelocity(cPhysicsObject& o, const COORD3& v) override { mBodies[&o].mLinear = v; }
    void SetAngularVelocity(cPhysicsObject& o, const COORD3& v) override { mBodies[&o].mAngular = v; }
    // The last impulse replaces the earlier one instead of adding to it, so a test sees the exact
    // vector of the latest call.
    void ApplyLinearImpulse(cPhysicsObject& o, const COORD3& v) override { mBodies[&o].mImpulse = v; }
    void ApplyAngularImpulse(cPhysicsObject& o, const COORD3& v) override { mBodies[&o].mAngularImpulse = v; }
    void Activate(cPhysicsObject& o) override { mBodies[&o].mActivated = true; }
    // One answer serves every body. Tests switch mActive to choose between an asleep and an awake
    // world.
    bool IsActive(const cPhysicsObject&) override { return mActive; }
    void SetWorldActivation(cPhysicsObject&, int32_t state) override { mWorldActivation.push_back(state); }
    void SetMaxAngularSpeed(cPhysicsObject& o, float speed) override { mBodies[&o].mMaxAngular = speed; }
    void SetMaxLinearSpeed(cPhysicsObject& o, float speed) override { mBodies[&o].mMaxLinear = speed; }
    COORD3 GetPosition(const cPhysicsObject& o) override { return mBodies[&o].mPosition; }
    void SetPosition(cPhysicsObject& o, const COORD3& p) override { mBodies[&o].mPosition = p; }
    // The pair is written down and has no effect on later casts. The time of the call is kept as
    // well, so a test can check which clock the caller used.
    void IgnoreCollisions(cPhysicsObject& a, cPhysicsObject& b, float seconds, float now) override {
        mIgnored.push_back({&a, &b, seconds, now});
    }
    // The start of the cast is taken from the body's recorded position, so the caller has to move
    // the body there before casting. Hits are copied in the order the test gave them, cut to
    // maxHits, with no sorting by distance.
    int32_t CastBody(cPhysicsObject& o, const COORD3& to, tPropCastHit* hits, int32_t maxHits) override {
        mCastFrom = mBodies[&o].mPosition;
        mCastTo = to;
        const int32_t count = std::min(maxHits, static_cast<int32_t>(mCastHits.size()));
        for (int32_t i = 0; i < count; ++i) hits[i] = mCastHits[i];
        return count;
    }
    // The answer is whatever mClear says. The centre and radius are kept so that a test can check
    // where the probe was placed.
    bool IsSphereClear(const COORD3& centre, float radius) override {
        mProbeCentre = centre;
        mProbeRadius = radius;
        return mClear;
    }
    // A call made outside the lock is noted by name instead of failing at once, so the test can
    // finish and then report the first offender.
    void Locked(const char* what) {
        if (mDepth <= 0) mUnlocked.push_back(what);
    }
    struct tIgnore {
        cPhysicsObject* mA;
        cPhysicsObject* mB;
        float mSeconds;
        float mNow;
    };
    // Entries are made on first access, by the getters too. A body that was not set up by hand
    // reads as dynamic with filter 0 at the origin.
    std::map<const cPhysicsObject*, tBody> mBodies;
    std::vector<std::string> mUnlocked;
    std::vector<tIgnore> mIgnored;
    std::vector<tPropCastHit> mCastHits;
    COORD3 mCastFrom, mCastTo, mProbeCentre;
    float mProbeRadius = 0.0f;
    bool mClear = true;
    int32_t mDepth = 0;
    bool mActive = false;
    std::vector<int32_t> mWorldActivation;
};

// A pushable whose push body is the one given.
class cPushableObject : public cTestGameObject {
public:
    // The push body is borrowed, not owned. It has to outlive this object, and the test keeps it
    // in its own list of bodies.
    cPushableObject(cDynamicProp* owner, cPhysicsObject* pushBody)
        : cTestGameObject(owner, GAMEOBJECT_PUSHABLE), mPushBody(pushBody) {}
    cPhysicsObject* GetPushableBody() const override { return mPushBody; }
    cPhysicsObject* mPushBody;
};

// The recorders are plain functions and have no fixture to write to, so they use these globals. A
// test clears the list before it starts recording, as entries from an earlier test would still be
// there.
std::vector<tPropThrowSound> gThrowSounds;
void RecordThrowSound(const tPropThrowSound& sound) { gThrowSounds.push_back(sound); }
std::vector<std::pair<COORD3, COORD3>> gDebugLines;
void RecordDebugLine(const COORD3& from, const COORD3& to, float seconds) {
    // The duration is checked here for each line drawn, because the recorded pair keeps just the
    // two end points.
    EXPECT_FLOAT_EQ(seconds, 5.0f);
    gDebugLines.push_back({from, to});
}

// Fixture for props on the recording kit: bodies, game objects and props are tied together by raw
// pointers, and the fixture owns the first two while the manager makes the props. No simulation
// step moves a body here, so every change a test sees comes from a prop call or from the test
// itself.
class DynamicPropPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit goes in before the manager is made, and TearDown takes it out after the manager
        // is gone. Prop code that runs during either step still finds this kit.
        SetPropPhysicsKit(&mKit);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    void TearDown() override {
        for (cDynamicProp* prop : mProps) {
            // The bodies and game objects belong to the fixture. The props let go of them first,
            // so that destroying the manager does not work on objects it does not own.
            prop->mPhysicsObject = nullptr;
            prop->mNumPhysicsObjects = 0;
            prop->SetExtension(nullptr);
        }
        mManager.reset();
        SetPropPhysicsKit(nullptr);
    }
    // A ready prop with one recorded body.
    cDynamicProp* Make(const char* name = "Crate") {
        tDynamicPropParams params;
        params.mName = name;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // The flag is set by hand because no assets are loaded here that could make the prop
        // ready.
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mBodies.push_back(std::make_unique<cPhysicsObject>(cPhysicsObjectFactory::TYPE_DYNAMIC_PROP, 0x13CDBFB, 0));
        prop->mPhysicsObject = mBodies.back().get();
        prop->mNumPhysicsObjects = 1;
        // The kit's record does not read the mask of the physics object and would start at filter
        // 0, so the same mask is entered here.
        mKit.mBodies[prop->mPhysicsObject].mFilter = 0x13CDBFB;
        mProps.push_back(prop);
        return prop;
    }
    // The record is looked up through the prop's single body pointer. A test that moves the prop
    // to an array of bodies has to index the kit's map by body instead.
    cRecordingKit::tBody& Body(cDynamicProp* prop) { return mKit.mBodies[prop->mPhysicsObject]; }

    gametest::cGameWorld mWorld;
    cRecordingKit mKit;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::vector<std::unique_ptr<cPhysicsObject>> mBodies;
    std::vector<std::unique_ptr<cTestGameObject>> mObjects;
    std::vector<cDynamicProp*> mProps;
};

// The last two masks pin down details. The variant without bullets differs from the plain dynamic
// prop in bit 0x80 alone (0xFB against 0x7B in the low byte), and an unknown name gives 0, which
// is no filter, instead of a default.
TEST(WorldCollisionFilters, NamesGiveTheirMasksAndUnknownNamesNothing) {
    EXPECT_EQ(GetWorldCollisionFilter(HashName("WORLDCOLLISIONFILTER_DYNAMIC_PROP")), 0x13CDBFBu);
    EXPECT_EQ(GetWorldCollisionFilter(HashName("WORLDCOLLISIONFILTER_STATIC_PROP")), 0x288DB3Eu);
    EXPECT_EQ(GetWorldCollisionFilter(HashName("WORLDCOLLISIONFILTER_EDGEDETECTOR")), 0x41u);
    EXPECT_EQ(GetWorldCollisionFilter(HashName("WORLDCOLLISIONFILTER_DYNAMIC_PROP_NO_BULLETS")), 0x13CDB7Bu);
    EXPECT_EQ(GetWorldCollisionFilter(HashName("WORLDCOLLISIONFILTER_NOT_A_FILTER")), 0u);
}

// Mode 1 sets bit 0x400000 and mode 2 sets bit 0x400. Mode 0 and the out-of-range mode 3 clear
// both, so 0x17CDFFB comes back to 0x13CDBFB. Starting from mask 0 shows that a mode adds its bit
// even when nothing else collides.
TEST(WorldCollisionFilters, CollisionModesMoveTheCameraBits) {
    const struct {
        uint32_t mMask;
        int32_t mMode;
        uint32_t mExpected;
    } cases[] = {{0x13CDBFB, 0, 0x13CDBFB}, {0x13CDBFB, 1, 0x17CDBFB}, {0x13CDBFB, 2, 0x13CDFFB},
                 {0x17CDFFB, 0, 0x13CDBFB}, {0x0, 1, 0x400000},        {0x0, 2, 0x400},
                 {0x17CDFFB, 3, 0x13CDBFB}};
    for (const auto& c : cases) EXPECT_EQ(ApplyCollisionMode(c.mMask, c.mMode), c.mExpected) << c.mMode;
}

// The name is looked up first and the mode is applied to the result. A missing name gives 0, and
// mode 1 turns that into 0x400000. A null item skips both steps and gives 0.
TEST(WorldCollisionFilters, AnItemWithAnUnknownFilterCollidesOnlyByItsMode) {
    cPhysicsItem item;
    item.mCollisionBits = HashName("WORLDCOLLISIONFILTER_MISSING");
    item.mCameraInteractionMode = 1;
    EXPECT_EQ(GetItemCollisionFilter(&item), 0x400000u);
    item.mCollisionBits = HashName("WORLDCOLLISIONFILTER_DYNAMIC_PROP");
    item.mCameraInteractionMode = 2;
    EXPECT_EQ(GetItemCollisionFilter(&item), 0x13CDFFBu);
    EXPECT_EQ(GetItemCollisionFilter(nullptr), 0u);
}

TEST_F(DynamicPropPhysicsTest, FreezeMakesTheBodyStillAndUnfreezeGivesItBack) {
    cDynamicProp* prop = Make();
    // Mode 2 is chosen before the freeze so that the unfreeze has something to give back: the
    // freeze wipes the filter, and the mode has to be remembered by the prop itself.
    prop->SetCollisionMode(2);
    const uint32_t itemFilter = Body(prop).mFilter;
    prop->FreezeAll(&mWorld.Scene());
    EXPECT_EQ(Body(prop).mMotion, PROP_MOTION_KEYFRAMED);
    EXPECT_EQ(Body(prop).mLinear, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Body(prop).mAngular, COORD3(0.0f, 0.0f, 0.0f));
    // The body's filter carried the mode 2 bit 0x400 at this point, and the freeze drops it along
    // with the rest.
    EXPECT_EQ(Body(prop).mFilter, 0u);
    EXPECT_EQ(Body(prop).mQuality, 0);  // no camera-transparent bit and no keep-quality request
    EXPECT_NE(prop->mTransform->mFlag & cDynamicProp::FLAG_FROZEN, 0u);
    EXPECT_NE(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_FROZEN_ONCE, 0u);
    // A second freeze of a frozen prop does nothing.
    const int32_t updates = Body(prop).mFilterUpdates;
    // The arguments differ from those of the first freeze on purpose. If the frozen flag did not
    // stop the call, filter 0x1 would be written and the update count would rise.
    prop->Freeze(&mWorld.Scene(), prop->mPhysicsObject, true, 0x1);
    EXPECT_EQ(Body(prop).mFilterUpdates, updates);

    prop->UnfreezeAll(&mWorld.Scene());
    EXPECT_EQ(Body(prop).mMotion, PROP_MOTION_DYNAMIC);
    // Without an item the item filter is 0; the prop's mode 2 is applied again.
    EXPECT_EQ(Body(prop).mFilter, ApplyCollisionMode(0, 2));
    EXPECT_TRUE(Body(prop).mActivated);
    EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_FROZEN, 0u);
    EXPECT_EQ(prop->mUnfrozenWord, -1);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(mKit.mUnlocked.empty()) << mKit.mUnlocked.front();
    EXPECT_EQ(mKit.mDepth, 0);
    (void)itemFilter;
}

TEST_F(DynamicPropPhysicsTest, FreezeKeepsTheCameraTransparentBitAndPlayerWeaponsAddTheirs) {
    cDynamicProp* prop = Make();
    // This is the usual mask with bit 0x400000 added. The freeze has to keep that one bit and drop
    // the others.
    Body(prop).mFilter = 0x17CDBFB;  // collision mode 1
    // The third argument is false here, so the frozen quality in the next check does not come from
    // a request by the caller. In the test above the same bit was absent and the quality stayed 0.
    prop->Freeze(&mWorld.Scene(), prop->mPhysicsObject, false, 0);
    EXPECT_EQ(Body(prop).mQuality, FROZEN_QUALITY);
    EXPECT_EQ(Body(prop).mFilter, 0x400000u);

    cDynamicProp* weapon = Make("Bat");
    mObjects.push_back(std::make_unique<cTestGameObject>(weapon, GAMEOBJECT_PLAYER_WEAPON));
    // The prop is treated as a player weapon because of the type of its game object, so the
    // extension has to be in place before the freeze.
    weapon->SetExtension(mObjects.back().get());
    weapon->Freeze(&mWorld.Scene(), weapon->mPhysicsObject, true, 0);
    EXPECT_EQ(Body(weapon).mQuality, FROZEN_QUALITY);
    EXPECT_EQ(Body(weapon).mFilter, cDynamicProp::PLAYER_WEAPON_FREEZE_FILTER);
}

// Follows one prop through hiding, an attempted unfreeze, showing, and a hide without physics. The
// order matters, since each step starts from the motion and flags left by the one before.
TEST_F(DynamicPropPhysicsTest, HiddenPropsAreFixedWithoutCollisionsAndStayFrozen) {
    cDynamicProp* prop = Make();
    prop->SetHidden(true, &mWorld.Scene(), 1);
    EXPECT_EQ(prop->IsHidden(), 1);
    EXPECT_EQ(Body(prop).mMotion, PROP_MOTION_FIXED);
    EXPECT_EQ(Body(prop).mFilter, HIDDEN_PROP_FILTER);
    // A hidden prop is not unfrozen.
    prop->mTransform->mFlag |= cDynamicProp::FLAG_FROZEN;
    prop->Unfreeze(&mWorld.Scene(), prop->mPhysicsObject);
    EXPECT_EQ(Body(prop).mMotion, PROP_MOTION_FIXED);
    // The flag is cleared again so that showing the prop is tested on its own, without the frozen
    // state taking part.
    prop->mTransform->mFlag &= ~cDynamicProp::FLAG_FROZEN;
    // Shown again the body takes its saved motion and the item's filter.
    prop->SetHidden(false, &mWorld.Scene(), 1);
    EXPECT_EQ(prop->IsHidden(), 0);
    // Hiding saved the dynamic motion before fixing the body, and showing restores it through
    // RestoreMotionType.
    EXPECT_EQ(Body(prop).mMotion, PROP_MOTION_DYNAMIC);
    // Without physics allowed only the flag changes.
    prop->SetHidden(true, &mWorld.Scene(), 0);
    EXPECT_EQ(Body(prop).mMotion, PROP_MOTION_DYNAMIC);
    EXPECT_TRUE(mKit.mUnlocked.empty());
}

// The push is 2 units away from the parent in the horizontal plane plus 2 upwards. With the prop
// at the origin and the parent at (-3, 5, 0), the offset (3, -5, 0) loses its height and becomes
// the direction (1, 0, 0), so the impulse is (2, 2, 0). When both stand at the same point there is
// no direction to normalise and +z is used.
TEST_F(DynamicPropPhysicsTest, DetachPushesAwayFromTheParentAndAlongZWhenTheyCoincide) {
    const struct {
        COORD3 mParent;
        COORD3 mImpulse;
    } cases[] = {{{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 2.0f}},
                 {{-3.0f, 5.0f, 0.0f}, {2.0f, 2.0f, 0.0f}},
                 {{0.0f, 0.0f, 4.0f}, {0.0f, 2.0f, -2.0f}}};
    for (const auto& c : cases) {
        cDynamicProp* prop = Make();
        cDynamicProp* parent = Make("Parent");
        mObjects.push_back(std::make_unique<cTestGameObject>(prop));
        prop->SetExtension(mObjects.back().get());
        parent->mTransform->mPosition = c.mParent;
        // The attachment fields get values other than zero first, otherwise the checks that they
        // were cleared would pass without any work being done.
        prop->mAttachLocatorType = 9;
        prop->mAttachLocatorName = 7;
        prop->mTransform->mFlag |= cDynamicProp::FLAG_ATTACHED_AT_CREATION;
        prop->DetachFromParent(parent);
        EXPECT_EQ(Body(prop).mImpulse, c.mImpulse);
        // The spin is checked against limits and not against fixed values. The limit about y is a
        // fifth of the one about x and z.
        const COORD3 spin = Body(prop).mAngularImpulse;
        EXPECT_LE(std::fabs(spin.x), 0.1f);
        EXPECT_LE(std::fabs(spin.y), 0.02f);
        EXPECT_LE(std::fabs(spin.z), 0.1f);
        EXPECT_EQ(prop->mAttachLocatorType, 0);
        EXPECT_EQ(prop->mAttachLocatorName, 0u);
        EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_ATTACHED_AT_CREATION, 0u);
    }
}

TEST_F(DynamicPropPhysicsTest, ThrowIgnoresTheThrowerForAMomentAndStampsTheFrame) {
    cDynamicProp* prop = Make();
    cGameActor thrower(&mWorld.Scene());
    cActorProxyObject proxy(8, 0x131F9DB, 0);
    // The proxy is a local declared after the thrower and is destroyed before it. The pointer is
    // taken back at the end of the test so that the thrower's destructor does not see a dead
    // object.
    thrower.mProxy = &proxy;
    // The clock is set before the throw because both the start time of the ignore pair and the
    // throw frame are taken from it.
    mWorld.Scene().SetElapsedSeconds(2.0f);
    prop->Throw(&thrower, COORD3(0.0f, 0.0f, 9.0f), COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(mKit.mIgnored.size(), 1u);
    EXPECT_EQ(mKit.mIgnored[0].mA, prop->mPhysicsObject);
    EXPECT_EQ(mKit.mIgnored[0].mB, &proxy);
    EXPECT_FLOAT_EQ(mKit.mIgnored[0].mSeconds, 0.4f);
    EXPECT_FLOAT_EQ(mKit.mIgnored[0].mNow, 2.0f);
    EXPECT_EQ(prop->mThrowFrame, 60);  // 2 s x 30 + 0.5, truncated
    thrower.mProxy = nullptr;
}

// The recorded states are 1 when a body is taken out of play and 0 when it is given back. The four
// calls freeze, unfreeze, hide and show give 1, 0, 1, 0.
TEST_F(DynamicPropPhysicsTest, AwakeBodiesWakeTheirNeighboursWhenFrozenOrHiddenAndLetThemSettleAfter) {
    cDynamicProp* prop = Make();
    // An asleep body leaves the world alone.
    prop->FreezeAll(&mWorld.Scene());
    prop->UnfreezeAll(&mWorld.Scene());
    // The first freeze and unfreeze ran with mActive false. Checking the list here, before it is
    // switched on, separates the two halves of the test.
    EXPECT_TRUE(mKit.mWorldActivation.empty());
    mKit.mActive = true;
    prop->FreezeAll(&mWorld.Scene());
    prop->UnfreezeAll(&mWorld.Scene());
    prop->SetHidden(true, &mWorld.Scene(), 1);
    prop->SetHidden(false, &mWorld.Scene(), 1);
    EXPECT_EQ(mKit.mWorldActivation, (std::vector<int32_t>{1, 0, 1, 0}));
}

// The freeze stops both bodies of the cart, but the unfreeze wakes just the one that
// GetPushableBody returns. The prop counts as unfrozen after that even though its main body is
// still keyframed.
TEST_F(DynamicPropPhysicsTest, APushableUnfreezesOnlyTheBodyItIsPushedBy) {
    cDynamicProp* prop = Make("Cart");
    cPhysicsObject* main = prop->mPhysicsObject;
    mBodies.push_back(std::make_unique<cPhysicsObject>(cPhysicsObjectFactory::TYPE_DYNAMIC_PROP, 0x13CDBFB, 0));
    cPhysicsObject* push = mBodies.back().get();
    cPhysicsObject* bodies[2] = {main, push};
    // With more than one body the prop works through the array, so the single pointer is emptied
    // and the count is set to match the array.
    prop->mPhysicsObject = nullptr;
    prop->mPhysicsObjects = bodies;
    prop->mNumPhysicsObjects = 2;
    auto item = testsupport::MakeItem<cPhysicsItem>("Cart");
    // This filter lacks the player bit 0x8, so the unfrozen push body ends with 0x13CDBF3 instead
    // of 0x13CDBFB. That shows the filter comes from the item and not from the mask the body was
    // made with.
    item->mCollisionBits = HashName("WORLDCOLLISIONFILTER_DYNAMIC_PROP_NO_PLAYER");
    prop->mItemDef = item.get();
    mObjects.push_back(std::make_unique<cPushableObject>(prop, push));
    prop->SetExtension(mObjects.back().get());
    prop->FreezeAll(&mWorld.Scene());
    EXPECT_EQ(mKit.mBodies[main].mMotion, PROP_MOTION_KEYFRAMED);
    EXPECT_EQ(mKit.mBodies[push].mMotion, PROP_MOTION_KEYFRAMED);
    prop->UnfreezeAll(&mWorld.Scene());
    EXPECT_EQ(mKit.mBodies[main].mMotion, PROP_MOTION_KEYFRAMED);
    EXPECT_EQ(mKit.mBodies[push].mMotion, PROP_MOTION_DYNAMIC);
    EXPECT_EQ(mKit.mBodies[push].mFilter, 0x13CDBF3u);
    EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_FROZEN, 0u);
    EXPECT_TRUE(mKit.mUnlocked.empty());
    // The array is a local of this test and the fixture's TearDown does not reset this pointer, so
    // it is cleared here. The item below also dies with the test.
    prop->mPhysicsObjects = nullptr;
    prop->mItemDef = nullptr;
}

// The event is the item's audio name with Throw added, and the bank is its audio file name. The
// sound sits at the prop, and its front is the throw velocity scaled to length 1, so (0, 0, 9)
// becomes (0, 0, 1).
TEST_F(DynamicPropPhysicsTest, AThrowPlaysTheItemsThrowSoundFacingAlongTheThrow) {
    SetPropThrowSoundSink(RecordThrowSound);
    gThrowSounds.clear();
    cDynamicProp* prop = Make("Bat");
    auto item = testsupport::MakeItem<cPhysicsItem>("Bat");
    // These names are allocated by the test. It deletes them at the end and sets the pointers to
    // null, so that the item does not keep dangling names when it is destroyed.
    item->mAudioItemName = new cStringName("BaseballBat");
    item->mAudioFilename = new cStringName("props_bat");
    prop->mItemDef = item.get();
    prop->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    cGameActor thrower(&mWorld.Scene());
    prop->Throw(&thrower, COORD3(0.0f, 0.0f, 9.0f), COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(gThrowSounds.size(), 1u);
    EXPECT_STREQ(gThrowSounds[0].mEvent, "BaseballBatThrow");
    EXPECT_STREQ(gThrowSounds[0].mBank, "props_bat");
    EXPECT_STREQ(gThrowSounds[0].mSubMixPostfix, "Default");
    EXPECT_EQ(gThrowSounds[0].mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(gThrowSounds[0].mFront, COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(gThrowSounds[0].mUp, COORD3(0.0f, 1.0f, 0.0f));
    // Without a thrower, or with the sounds switched off, nothing plays.
    prop->Throw(nullptr, COORD3(0.0f, 0.0f, 9.0f), COORD3(0.0f, 0.0f, 0.0f));
    gPropThrowSoundsOff = true;
    prop->Throw(&thrower, COORD3(0.0f, 0.0f, 9.0f), COORD3(0.0f, 0.0f, 0.0f));
    // The switch is global, so it is put back at once and later tests hear their throws again.
    gPropThrowSoundsOff = false;
    // Still one sound, the one from the first throw: the throw without a thrower and the throw
    // with sounds off added nothing.
    EXPECT_EQ(gThrowSounds.size(), 1u);
    delete item->mAudioItemName;
    delete item->mAudioFilename;
    item->mAudioItemName = nullptr;
    item->mAudioFilename = nullptr;
    prop->mItemDef = nullptr;
    SetPropThrowSoundSink(nullptr);
}

// The up vector has to be at right angles to the front. For (0, 1, 1) the front is (0, 0.707,
// 0.707) and the up (0, 0.707, -0.707), whose dot product is 0.5 - 0.5 = 0. A zero vector cannot
// be normalised and a vertical one leaves no sideways direction to derive the up from, so these
// cases need fixed answers.
TEST(ThrowSoundBasis, DropsAndVerticalThrowsGetAFixedBasis) {
    const struct {
        COORD3 mDirection, mFront, mUp;
    } cases[] = {
        {{3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},    // a drop
        {{0.0f, -4.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // straight down
        {{0.0f, 1.0f, 1.0f}, {0.0f, 0.70710677f, 0.70710677f}, {0.0f, 0.70710677f, -0.70710677f}},
    };
    for (const auto& c : cases) {
        COORD3 front, up;
        GetThrowSoundBasis(c.mDirection, front, up);
        EXPECT_NEAR(front.x, c.mFront.x, 1e-6f);
        EXPECT_NEAR(front.y, c.mFront.y, 1e-6f);
        EXPECT_NEAR(front.z, c.mFront.z, 1e-6f);
        EXPECT_NEAR(up.x, c.mUp.x, 1e-6f);
        EXPECT_NEAR(up.y, c.mUp.y, 1e-6f);
        EXPECT_NEAR(up.z, c.mUp.z, 1e-6f);
        EXPECT_TRUE(std::isfinite(up.x) && std::isfinite(up.y) && std::isfinite(up.z));
    }
    // With no actor the audio role falls back to Zombie, so a caller may pass null.
    EXPECT_STREQ(GetActorAudioRole(nullptr), "Zombie");
}

TEST_F(DynamicPropPhysicsTest, ALetGoPropTakesTheUsualLimitsAndItsCarryLayerBack) {
    cDynamicProp* prop = Make();
    // The carry kind, the locator and the frozen flag all start away from their resting values, so
    // each check below sees a real change.
    prop->mCarryKind = 8;
    prop->mAttachLocatorType = 9;
    prop->mTransform->mFlag |= cDynamicProp::FLAG_FROZEN;
    mWorld.Scene().SetElapsedSeconds(3.0f);
    prop->ResetCarryState(nullptr);
    EXPECT_FLOAT_EQ(Body(prop).mMaxLinear, 100.0f);
    EXPECT_FLOAT_EQ(Body(prop).mMaxAngular, 6.2831855f);
    EXPECT_EQ(prop->mCarryKind, cDynamicProp::LAYER_DEFAULT);
    EXPECT_EQ(prop->mAttachLocatorType, 0);
    // Without a game object the prop's own release runs: stamped and unfrozen.
    EXPECT_FLOAT_EQ(prop->mResetTime, 3.0f);
    EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_FROZEN, 0u);
}

// The node is placed in the world through the prop's pose, then pushed outwards from the prop and
// raised by 0.1. For the node at x = 2 and the prop at x = 5 this gives 7 + 0.3048 = 7.3048. A
// node on the prop itself has no outward direction, so only the height is added.
TEST_F(DynamicPropPhysicsTest, TheStandProbeLiesAFootBeyondTheStandNodeOrAtANodeOnTheProp) {
    const struct {
        COORD3 mNode;  // in the model
        COORD3 mProbe;
    } cases[] = {{{2.0f, 0.0f, 0.0f}, {7.3048037f, 0.1f, 5.0f}},
                 {{0.0f, 0.0f, 0.0f}, {5.0f, 0.1f, 5.0f}}};  // no direction: the node itself
    cComboStationItem station;
    station.mPropType = 1;
    for (const auto& c : cases) {
        testsupport::cPropModelBuilder builder;
        builder.Locator(LOCATORTYPE_COMBOSTATION_STAND_POS, HashName("Stand"), c.mNode);
        const cModel model = builder.Build();
        // The instance points at the model, and both live for one pass of the loop. The prop's
        // pointer is therefore cleared before the pass ends.
        cTransModel instance(&model);
        cDynamicProp* prop = Make("Station");
        prop->mPhysicsObject = nullptr;  // the probe needs no body, and the pose is the record's
        prop->mNumPhysicsObjects = 0;
        prop->mModelInstance = &instance;
        prop->mItemDef = &station;
        prop->mTransform->mPosition = COORD3(5.0f, 0.0f, 5.0f);
        // With the kit reporting a blocked sphere the prop has to answer false. The recorded
        // centre then shows where it looked.
        mKit.mClear = false;
        EXPECT_FALSE(prop->IsStandPositionClear(nullptr));
        EXPECT_NEAR(mKit.mProbeCentre.x, c.mProbe.x, 1e-5f);
        EXPECT_NEAR(mKit.mProbeCentre.y, c.mProbe.y, 1e-5f);
        EXPECT_NEAR(mKit.mProbeCentre.z, c.mProbe.z, 1e-5f);
        // Guards the case without a direction, where dividing by a length of zero would give a
        // value that is not a number.
        EXPECT_TRUE(std::isfinite(mKit.mProbeCentre.x));
        prop->mModelInstance = nullptr;
        // The station item is a local of this test and is gone before TearDown destroys the props.
        prop->mItemDef = nullptr;
    }
    mKit.mClear = true;
}

TEST_F(DynamicPropPhysicsTest, TheManagersFrameEndsIgnorePairsOnTheSceneClock) {
    cCollisionIgnorePairs& pairs = GetCollisionIgnorePairs();
    // The pairs live in one shared object, so the test empties it at the start and again at the
    // end. The second time also removes what might still refer to the two bodies on this stack.
    pairs.Clear();
    cPhysicsObject thrown(2, 0x13CDBFB, 0), thrower(8, 0x131F9DB, 0);
    mWorld.Scene().SetElapsedSeconds(1.0f);
    // Added at 1.0 for 0.4 seconds, the pair runs out at 1.4. The update at 1.3 has to leave it in
    // place and the one at 1.5 has to remove it.
    ASSERT_TRUE(pairs.Add(&thrown, &thrower, 0.4f, 1.0f));
    mWorld.Scene().SetElapsedSeconds(1.3f);
    mManager->Update(0.3f);
    EXPECT_TRUE(pairs.IsIgnored(&thrown, &thrower));
    mWorld.Scene().SetElapsedSeconds(1.5f);
    mManager->Update(0.2f);
    EXPECT_FALSE(pairs.IsIgnored(&thrown, &thrower));
    EXPECT_EQ(pairs.GetCount(), 0);
    pairs.Clear();
}

// Adds an actor, a wall and a prop whose body and record lie apart. The gap of 0.5 shows whether
// the code keeps the offset between the two when it moves the prop.
class CastOutOfWallTest : public DynamicPropPhysicsTest {
protected:
    // A prop whose body sits 0.5 above its record, at (10, 0.5, 0), dropped by an actor at the origin.
    cDynamicProp* Dropped(const char* name) {
        cDynamicProp* prop = Make(name);
        prop->mTransform->mPosition = COORD3(10.0f, 0.0f, 0.0f);
        Body(prop).mPosition = COORD3(10.0f, 0.5f, 0.0f);
        mActor = std::make_unique<cGameActor>(&mWorld.Scene());
        return prop;
    }
    std::unique_ptr<cGameActor> mActor;
    cPhysicsObject mWall{cPhysicsObjectFactory::TYPE_STATIC, 0x288DB3E, 0};
};

// The hit lies at 0.05 of the way but the prop is placed at 0.1, which gives x = 1.0 on a path 10
// long. The record follows the body and stays 0.5 below it.
TEST_F(CastOutOfWallTest, AHitCloserThanATenthStopsAtATenth) {
    cDynamicProp* prop = Dropped("Crate");
    mKit.mCastHits = {tPropCastHit{&mWall, 0.05f, COORD3(1.0f, 0.0f, 0.0f)}};
    EXPECT_TRUE(prop->CastOutOfWall(mActor.get()));
    const COORD3 start(0.0f, cDynamicProp::ACTOR_HEIGHT, 0.0f);
    // The body was moved to the actor's height above its feet before the cast, which the kit noted
    // as the start.
    EXPECT_EQ(mKit.mCastFrom, start);
    // The cast aims at the body's old position, height 0.5 included, and not at the record's
    // position at height 0.
    EXPECT_EQ(mKit.mCastTo, COORD3(10.0f, 0.5f, 0.0f));
    const COORD3 placed = start + (COORD3(10.0f, 0.5f, 0.0f) - start) * 0.1f;
    EXPECT_NEAR(Body(prop).mPosition.x, placed.x, 1e-5f);
    EXPECT_NEAR(Body(prop).mPosition.y, placed.y, 1e-5f);
    EXPECT_NEAR(prop->mTransform->mPosition.y, placed.y - 0.5f, 1e-5f);
}

// A hit on a loose dynamic prop does not stop the cast. Because the body was moved to the start of
// the cast, both body and record have to be put back where they were, and the result is false.
TEST_F(CastOutOfWallTest, WithoutAStoppingHitThePropGoesBack) {
    cDynamicProp* prop = Dropped("Crate");
    cPhysicsObject inactiveProp(cPhysicsObjectFactory::TYPE_DYNAMIC_PROP, 0x13CDBFB, 0);
    mKit.mCastHits = {tPropCastHit{&inactiveProp, 0.5f, COORD3(0.0f, 1.0f, 0.0f)}};
    EXPECT_FALSE(prop->CastOutOfWall(mActor.get()));
    EXPECT_EQ(prop->mTransform->mPosition, COORD3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(Body(prop).mPosition, COORD3(10.0f, 0.5f, 0.0f));
    // Without an actor there is no start point, so the call gives up and returns false.
    EXPECT_FALSE(prop->CastOutOfWall(nullptr));
}

// The saw takes a path of its own when the hit normal is close to vertical. It is placed at the
// hit, turned and raised, yet the call returns false, so a false result does not always mean that
// the prop stayed where it was.
TEST_F(CastOutOfWallTest, TheOarsawIsTurnedAndLiftedOffAFloor) {
    cDynamicProp* prop = Dropped("Combo_Oarsaw");
    prop->mItemDefHash = HashName("Combo_Oarsaw");
    mKit.mCastHits = {tPropCastHit{&mWall, 0.5f, COORD3(0.0f, -0.95f, 0.0f)}};
    EXPECT_FALSE(prop->CastOutOfWall(mActor.get()));
    // The values 0.141067 and 0.99 square to about 0.0199 and 0.9801, which add up to 1. This
    // leaves nothing for y and z, so it is a turn about x of roughly 16 degrees.
    EXPECT_FLOAT_EQ(prop->mTransform->mRotation.x, 0.141067f);
    EXPECT_FLOAT_EQ(prop->mTransform->mRotation.w, 0.99f);
    // A hit at 0.5 puts the body halfway between the actor's height and 0.5. Taking off the 0.5
    // offset gives the record's height, and the lift is added on top.
    const float placedY = cDynamicProp::ACTOR_HEIGHT + (0.5f - cDynamicProp::ACTOR_HEIGHT) * 0.5f;
    EXPECT_NEAR(prop->mTransform->mPosition.y, placedY - 0.5f + cDynamicProp::OARSAW_FLOOR_LIFT, 1e-5f);
}

// ---- The same operations on the physics library's world ----

namespace bullet {

// Runs props on real bodies in the physics library instead of recorded ones. The library has to
// exist before the world physics and the shapes, and TearDown takes things apart in the reverse
// direction, with the props letting go of their bodies before the manager dies.
class DynamicPropOnKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorldPhysics = new cWorldPhysics();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        // The sizes are half extents, so the wall is 1 thick along x. Centred at x = 5 it reaches
        // from 4.5 to 5.5, the range the tests below count on.
        mWallShape = physics::CreateBoxShape({0.5f, 4.0f, 4.0f});
    }
    void TearDown() override {
        for (cDynamicProp* prop : mProps) {
            prop->mPhysicsObject = nullptr;
            prop->mNumPhysicsObjects = 0;
        }
        mManager.reset();
        // Every entity is released while all the physics objects still exist, and only then are
        // the objects deleted. The shapes follow last, since the bodies were built on them.
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        physics::DestroyShape(mBox);
        physics::DestroyShape(mWallShape);
        delete mWorldPhysics;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // Type 1 gets the static mask and other types the dynamic prop mask. A fixed body is given
    // mass 0, any other body mass 1. The object is put in mObjects, which hands its release to
    // TearDown.
    cPhysicsObject* Add(physics::cShape* shape, const COORD3& position, uint32_t type, eMotionType motion) {
        auto* object = new cPhysicsObject(type, type == 1 ? 0x288DB3E : 0x13CDBFB, 0);
        gLibPhysics->CreateRigidBody(shape, position, QUAT(), motion, motion == MOTION_FIXED ? 0.0f : 1.0f, object,
                                     true, false);
        mObjects.push_back(object);
        return object;
    }
    cDynamicProp* MakeOnBody(const COORD3& position) {
        tDynamicPropParams params;
        params.mName = "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mTransform->mPosition = position;
        prop->mPhysicsObject = Add(mBox, position, cPhysicsObjectFactory::TYPE_DYNAMIC_PROP, MOTION_DYNAMIC);
        // The owner is passed as the cProp part of the prop, so that code reading it back as a
        // cProp gets the right address.
        prop->mPhysicsObject->SetOwner(static_cast<cProp*>(prop));
        prop->mNumPhysicsObjects = 1;
        mProps.push_back(prop);
        return prop;
    }

    gametest::cGameWorld mWorld;
    cWorldPhysics* mWorldPhysics = nullptr;
    std::unique_ptr<cEnvironmentManager> mManager;
    physics::cShape* mBox = nullptr;
    physics::cShape* mWallShape = nullptr;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<cDynamicProp*> mProps;
};

TEST_F(DynamicPropOnKitTest, FrozenBodiesAreKeyframedAndStillUntilUnfrozen) {
    cDynamicProp* prop = MakeOnBody(COORD3(0.0f, 5.0f, 0.0f));
    physics::cBody* body = prop->mPhysicsObject->GetEntity();
    // The body is falling when it is frozen, so the zero velocity below is the work of the freeze
    // and not the starting state.
    physics::SetLinearVelocity(body, {0.0f, -3.0f, 0.0f});
    prop->FreezeAll(&mWorld.Scene());
    EXPECT_EQ(physics::GetMotion(body), physics::eMotion::KEYFRAMED);
    EXPECT_FLOAT_EQ(physics::GetLinearVelocity(body).y, 0.0f);
    EXPECT_EQ(physics::cWorld::Get()->GetLockDepth(), 0);
    gLibPhysics->Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(physics::GetTransform(body).position.y, 5.0f);  // a still keyframed body stays
    prop->UnfreezeAll(&mWorld.Scene());
    EXPECT_EQ(physics::GetMotion(body), physics::eMotion::DYNAMIC);
    gLibPhysics->Update(1.0f / 30.0f);
    EXPECT_LT(physics::GetTransform(body).position.y, 5.0f);  // it falls again
}

TEST_F(DynamicPropOnKitTest, ALaunchStartsAFlightAndDrawsItsPath) {
    SetPropDebugLineSink(RecordDebugLine);
    gDebugLines.clear();
    cDynamicProp* prop = MakeOnBody(COORD3(0.0f, 5.0f, 0.0f));
    // The prop is frozen first, so a launch that did not unfreeze it would leave the body
    // keyframed and fail the next check.
    prop->FreezeAll(&mWorld.Scene());
    prop->Launch(COORD3(2.0f, 0.0f, 0.0f), COORD3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(physics::GetMotion(prop->mPhysicsObject->GetEntity()), physics::eMotion::DYNAMIC);
    EXPECT_FLOAT_EQ(physics::GetLinearVelocity(prop->mPhysicsObject->GetEntity()).x, 2.0f);
    EXPECT_NE(prop->mTransform->mFlag & cDynamicProp::FLAG_LAUNCHED, 0u);
    EXPECT_EQ(prop->mFlightBits & 0x1, 0x1);
    ASSERT_EQ(gDebugLines.size(), 1u);
    EXPECT_EQ(gDebugLines[0].first, COORD3(0.0f, 5.0f, 0.0f));
    // The line ends at the start position plus the launch velocity: (0, 5, 0) + (2, 0, 0) = (2, 5,
    // 0).
    EXPECT_EQ(gDebugLines[0].second, COORD3(2.0f, 5.0f, 0.0f));
    SetPropDebugLineSink(nullptr);
}

// The cast goes from the actor at x = 0 towards x = 10 and meets the wall's near face at 4.5. The
// box is half a metre deep in front of its centre, so the centre has to stop before that face but
// still in front of the actor.
TEST_F(DynamicPropOnKitTest, CastOutOfWallStopsInFrontOfAWall) {
    Add(mWallShape, COORD3(5.0f, 0.0f, 0.0f), cPhysicsObjectFactory::TYPE_STATIC, MOTION_FIXED);
    cDynamicProp* prop = MakeOnBody(COORD3(10.0f, 1.0f, 0.0f));
    cGameActor actor(&mWorld.Scene());
    EXPECT_TRUE(prop->CastOutOfWall(&actor));
    const COORD3 placed = prop->mPhysicsObject->GetPosition();
    EXPECT_LT(placed.x, 4.5f);
    EXPECT_GT(placed.x, 0.0f);
    // Body and record started at the same point here, so they must still agree after the move.
    EXPECT_NEAR(prop->mTransform->mPosition.x, placed.x, 1e-4f);
}

TEST_F(DynamicPropOnKitTest, TheSphereProbeSeesWhatItOverlaps) {
    Add(mWallShape, COORD3(5.0f, 0.0f, 0.0f), cPhysicsObjectFactory::TYPE_STATIC, MOTION_FIXED);
    EXPECT_FALSE(GetPropPhysicsKit().IsSphereClear(COORD3(5.0f, 1.0f, 0.0f), 0.5f));
    // The sphere reaches x = 4.2 + 0.5 = 4.7, past the wall's face at 4.5, although its centre is
    // outside. In the next line it reaches just 2.5 and is clear.
    EXPECT_FALSE(GetPropPhysicsKit().IsSphereClear(COORD3(4.2f, 1.0f, 0.0f), 0.5f));
    EXPECT_TRUE(GetPropPhysicsKit().IsSphereClear(COORD3(2.0f, 1.0f, 0.0f), 0.5f));
}


// The ray runs from 0.35 above the actor's feet to the point itself: a prop short of the point is
// between even when the point is near, one beyond the point never is.
TEST_F(DynamicPropOnKitTest, APropIsBetweenAnActorAndAPointOnlyUpToThePoint) {
    // The near case is the tight one. The crate at 1.2 begins at x = 0.7, just short of the point
    // at 0.8, so it counts as between even though its centre lies beyond the point. The crate at 5
    // begins at 4.5, well past the point at 3.
    const struct {
        const char* mWhat;
        float mPropX;  // the crate's centre; it is a metre wide
        float mPointX;
        bool mBetween;
    } cases[] = {
        {"a crate short of a far point", 2.0f, 3.0f, true},
        {"a crate beyond the point", 5.0f, 3.0f, false},
        {"a crate short of a point under a metre away", 1.2f, 0.8f, true},
        {"nothing on the way", -1.0f, 3.0f, false},
    };
    cGameActor actor(nullptr);
    float lane = 0.0f;
    for (const auto& c : cases) {
        // Each case in a lane of its own, far from the others' crates.
        lane += 10.0f;
        // A negative x stands for a case without a crate.
        if (c.mPropX >= 0.0f) MakeOnBody(COORD3(c.mPropX, PROP_BETWEEN_RAY_HEIGHT, lane));
        actor.SetPosition(COORD3(0.0f, 0.0f, lane));
        // The point's height of 7 must not matter. A ray climbing from 0.35 to 7 over 3 metres
        // would be at about 3.7 when it reaches the first crate at x = 1.5, far above the crate's
        // top at 0.85, and would miss it.
        EXPECT_EQ(IsPropBetweenActorAndPoint(&actor, COORD3(c.mPointX, 7.0f, lane)), c.mBetween) << c.mWhat;
    }
    EXPECT_FALSE(IsPropBetweenActorAndPoint(nullptr, COORD3(3.0f, 0.0f, 10.0f)));
}

}  // namespace bullet

}  // namespace

namespace {

// Here the bodies come from the world's object factory, without the physics library being set up
// and without a scene. The tests can therefore check counts, masks and flags, but nothing that
// needs a simulated body.
class DynamicPropBodiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWorldPhysics = std::make_unique<cWorldPhysics>();
        mManager = std::make_unique<cEnvironmentManager>(nullptr);
        // Each definition uses the same array of shapes but a different count, so entry i
        // describes a prop with i + 1 shapes.
        for (int32_t i = 0; i < 10; ++i) mDefinitions[i] = tCollisionDefinition{mShapes, i + 1};
    }
    void TearDown() override {
        // The manager and its props go first, while the world physics that holds the object
        // factory is still there.
        mManager.reset();
        mWorldPhysics.reset();
    }
    cDynamicProp* Make(int32_t shapes) {
        tDynamicPropParams params;
        params.mName = "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // The index is one less than the count, so shapes has to lie between 1 and 10.
        prop->mCollisionDef = &mDefinitions[shapes - 1];
        return prop;
    }
    std::unique_ptr<cWorldPhysics> mWorldPhysics;
    std::unique_ptr<cEnvironmentManager> mManager;
    tCollisionShape mShapes[10];
    tCollisionDefinition mDefinitions[10];
};

// Ten shapes are offered and the number of bodies is cut to the limit. The factory's live count is
// compared as well, so bodies made beyond the limit and dropped without release would be noticed.
TEST_F(DynamicPropBodiesTest, AtMostEightBodiesAreMadeAndTheirCreationIsRecorded) {
    cDynamicProp* prop = Make(10);
    cPhysicsObject* first = prop->CreateDynamicPhysics(nullptr, "Crate", 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(prop->mNumPhysicsObjects, cDynamicProp::MAX_DYNAMIC_BODIES);
    EXPECT_EQ(first, prop->mPhysicsObjects[0]);
    for (int32_t i = 0; i < prop->mNumPhysicsObjects; ++i) EXPECT_EQ(prop->mPhysicsObjects[i]->mMask, 0x13CDBFBu);
    EXPECT_EQ(mWorldPhysics->GetObjectFactory()->GetLiveCount(), cDynamicProp::MAX_DYNAMIC_BODIES);
    EXPECT_NE(prop->mTransform->mFlag2 & tPropFlags::FLAG2_PHYSICS_CREATED, 0u);
    EXPECT_NE(prop->GetDynamicTransform()->mFlag3 & cDynamicProp::FLAG3_PHYSICS_PRESENT, 0u);
    // A second creation hands back the bodies that exist.
    EXPECT_EQ(prop->CreateDynamicPhysics(nullptr, "Crate", 0, false), first);
    prop->ReleasePhysicsAndEffects(nullptr, true);
    EXPECT_EQ(mWorldPhysics->GetObjectFactory()->GetLiveCount(), 0);
}

TEST_F(DynamicPropBodiesTest, AHiddenPropsNewBodyLeavesTheWorldAtOnce) {
    cDynamicProp* shown = Make(1);
    ASSERT_NE(shown->CreatePhysicsObject(nullptr, "Crate", 0, false), nullptr);
    EXPECT_EQ(shown->mPhysicsObject->mMask, 0x13CDBFBu);
    cDynamicProp* hidden = Make(1);
    // The flag is set before any body exists. Creation has to look at it and apply the hidden
    // filter itself, since SetHidden is not called here.
    hidden->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    ASSERT_NE(hidden->CreatePhysicsObject(nullptr, "Crate", 1, false), nullptr);
    EXPECT_EQ(hidden->mPhysicsObject->mMask, HIDDEN_PROP_FILTER);
    shown->ReleasePhysicsAndEffects(nullptr, true);
    hidden->ReleasePhysicsAndEffects(nullptr, true);
}

// The last argument of the creation call forces the keyframed state. The body comes out with mask
// 0 and both frozen flags set, without a separate call to freeze it.
TEST_F(DynamicPropBodiesTest, AForcedKeyframedPropIsFrozenWithoutCollisions) {
    cDynamicProp* prop = Make(1);
    cPhysicsObject* body = prop->CreateDynamicPhysics(nullptr, "Crate", 0, true);
    ASSERT_NE(body, nullptr);
    // A prop with a single shape keeps its body in mPhysicsObject, while the prop with ten shapes
    // above keeps its bodies in the array.
    EXPECT_EQ(body, prop->mPhysicsObject);
    EXPECT_EQ(prop->mNumPhysicsObjects, 1);
    EXPECT_EQ(body->mMask, 0u);
    EXPECT_NE(prop->mTransform->mFlag & cDynamicProp::FLAG_FROZEN, 0u);
    EXPECT_NE(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_FROZEN_ONCE, 0u);
    prop->ReleasePhysicsAndEffects(nullptr, true);
}

// ---- Descriptions and bodies from the model's meshes ----

// A game object of a kind that enables a mesh of its own.
class cPieceObject : public cTestGameObject {
public:
    cPieceObject(cDynamicProp* owner, int32_t type, int32_t mesh) : cTestGameObject(owner, type), mMesh(mesh) {}
    int32_t GetMeshIndexToEnable() const override { return mMesh; }
    void OnRollRadius(float radius) override { mRollRadius = radius; }
    int32_t mMesh;
    // A negative start value tells a hook that was not called from one called with radius 0.
    float mRollRadius = -1.0f;
};

class DynamicPropMeshesTest : public DynamicPropBodiesTest {
protected:
    void TearDown() override {
        // The models, instances, game objects and items belong to the tests. The props drop them
        // before the base class destroys the manager and the props with it.
        for (cDynamicProp* prop : mMade) {
            prop->mModelInstance = nullptr;
            prop->SetExtension(nullptr);
            prop->mItemDef = nullptr;
        }
        DynamicPropBodiesTest::TearDown();
    }
    // A prop over a model of the builder's meshes, with a game object of the kind.
    cDynamicProp* MakeModelled(const testsupport::cPropModelBuilder& builder, int32_t kind = GAMEOBJECT_NONE,
                               int32_t mesh = -1) {
        tDynamicPropParams params;
        params.mName = "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        mModels.push_back(std::make_unique<cModel>(builder.Build()));
        // The instance keeps the address of the model, which stays valid when the vector grows
        // because each model has its own allocation.
        mInstances.push_back(std::make_unique<cTransModel>(&*mModels.back()));
        prop->mModelInstance = mInstances.back().get();
        // A prop gets a game object only when a kind or a mesh is asked for. The plain cases
        // therefore run with no extension at all.
        if (kind != GAMEOBJECT_NONE || mesh >= 0) {
            mObjects.push_back(std::make_unique<cPieceObject>(prop, kind, mesh));
            prop->SetExtension(mObjects.back().get());
        }
        mMade.push_back(prop);
        return prop;
    }
    // Reduces the descriptions to their mesh indices in the order they were gathered, since that
    // order is part of what the tests check.
    std::vector<int32_t> Meshes(const cDynamicProp* prop) {
        tCollisionDescription descriptions[cProp::MAX_COLLISION_DESCRIPTIONS];
        const int32_t count = prop->GatherDynamicCollisionDescriptions(descriptions, cProp::MAX_COLLISION_DESCRIPTIONS);
        std::vector<int32_t> meshes;
        for (int32_t i = 0; i < count; ++i) meshes.push_back(descriptions[i].mMeshIndex);
        return meshes;
    }
    std::vector<std::unique_ptr<cModel>> mModels;
    std::vector<std::unique_ptr<cTransModel>> mInstances;
    std::vector<std::unique_ptr<cPieceObject>> mObjects;
    std::vector<cDynamicProp*> mMade;
};

// A plain prop takes COL_MAINShape, then the name with the mesh prefix, then mesh 0. A pushable
// needs its push shape and lists the main mesh first, giving 2 and then 0; without the push shape
// it gets nothing, even though a main shape is there. The helicopter takes the meshes marked true,
// and an active prop takes them all.
TEST_F(DynamicPropMeshesTest, TheGameObjectAndTheMeshesChooseTheDescriptions) {
    using testsupport::cPropModelBuilder;
    cPropModelBuilder three, fallback, unnamed, one, none, pushable, unpushable, collision;
    three.Mesh("Wheel", false).Mesh("COL_MAINShape", true).Mesh("Lid", false);
    fallback.Mesh("Wheel", false).Mesh("meshCOL_MAINShape", true);
    unnamed.Mesh("Wheel", false).Mesh("Lid", false);
    one.Mesh("Anything", false);
    pushable.Mesh("COL_PUSHShape", true).Mesh("Body", false).Mesh("COL_MAINShape", true);
    unpushable.Mesh("Body", false).Mesh("COL_MAINShape", true);
    collision.Mesh("Rotor", true).Mesh("Glass", false).Mesh("Hull", true);
    const struct {
        const char* mWhat;
        const cPropModelBuilder* mModel;
        int32_t mKind;
        std::vector<int32_t> mMeshes;
    } cases[] = {
        {"main shape", &three, GAMEOBJECT_NONE, {1}},
        {"second name", &fallback, GAMEOBJECT_NONE, {1}},
        {"no main shape", &unnamed, GAMEOBJECT_NONE, {0}},
        {"one mesh", &one, GAMEOBJECT_NONE, {0}},
        {"no meshes", &none, GAMEOBJECT_NONE, {}},
        {"pushable", &pushable, GAMEOBJECT_PUSHABLE, {2, 0}},
        {"pushable without its push shape", &unpushable, GAMEOBJECT_PUSHABLE, {}},
        {"helicopter", &collision, GAMEOBJECT_HELICOPTER, {0, 2}},
        {"appliance", &collision, GAMEOBJECT_APPLIANCE, {0, 1, 2}},  // active: every mesh
    };
    for (const auto& c : cases) EXPECT_EQ(Meshes(MakeModelled(*c.mModel, c.mKind)), c.mMeshes) << c.mWhat;
    // A prop whose item's flag was copied is active too.
    cDynamicProp* active = MakeModelled(collision);
    active->mTransform->mFlag |= cDynamicProp::FLAG_ITEM_ACTIVE;
    EXPECT_EQ(Meshes(active), (std::vector<int32_t>{0, 1, 2}));
    // A piece of another prop is the mesh its game object enables, and none without one.
    cDynamicProp* piece = MakeModelled(three, GAMEOBJECT_PORTABLE_PROP, 2);
    cPhysicsItem parent;
    // A parent item marks the prop as a piece. The choice then depends on the game object alone
    // and the names of the meshes no longer count.
    piece->mParentItemDef = &parent;
    EXPECT_EQ(piece->FindMainCollisionMesh(), 2);
    cDynamicProp* loose = MakeModelled(three);
    loose->mParentItemDef = &parent;
    // The model does have a COL_MAINShape, yet a piece without a game object does not fall back to
    // it.
    EXPECT_EQ(loose->FindMainCollisionMesh(), -1);
    EXPECT_TRUE(Meshes(loose).empty());
    // The parent item is a local, so the links to it are cut before it goes out of scope.
    piece->mParentItemDef = nullptr;
    loose->mParentItemDef = nullptr;
}

TEST_F(DynamicPropMeshesTest, TheItemGivesTheShapeKindAndASphereReportsItsRadius) {
    testsupport::cPropModelBuilder one;
    one.Mesh("Ball", true);
    // Types 0, 3 and 11 pass through unchanged, while 21 and -1 both end up as shape kind 3.
    const struct { int32_t mCollisionType, mShapeKind; } cases[] = {{21, 3}, {0, 0}, {3, 3}, {11, 11}, {-1, 3}};
    for (const auto& c : cases) {
        cDynamicProp* prop = MakeModelled(one, GAMEOBJECT_ROLLABLE);
        auto item = testsupport::MakeItem<cPhysicsItem>("Ball");
        item->mCollisionType = c.mCollisionType;
        prop->mItemDef = item.get();
        tCollisionDescription description;
        ASSERT_EQ(prop->GatherDynamicCollisionDescriptions(&description, 1), 1);
        EXPECT_EQ(description.mShapeKind, c.mShapeKind) << c.mCollisionType;
        ASSERT_NE(prop->CreateDynamicPhysics(nullptr, "Ball", 0, false), nullptr);
        // A mesh without vertices gives a sphere of radius 0; other shapes never reach the hook.
        EXPECT_FLOAT_EQ(mObjects.back()->mRollRadius, c.mShapeKind == 11 ? 0.0f : -1.0f);
        prop->ReleasePhysicsAndEffects(nullptr, true);
        prop->mItemDef = nullptr;
    }
}

// The appliance turns both meshes into bodies in mesh order, so the tread is body 0. Its name has
// the form Mixer, the hash of the mesh name in eight hex digits, 3 and then the prop's name Crate;
// the main body's name stops after the 3. The hash of that name is what the body stores as value
// 0.
TEST_F(DynamicPropMeshesTest, AnAppliancesTreadBodyIsNamedAfterThePropToo) {
    testsupport::cPropModelBuilder tread;
    tread.Mesh("meshCOL_tred", true).Mesh("COL_MAINShape", true);
    cDynamicProp* appliance = MakeModelled(tread, GAMEOBJECT_APPLIANCE);
    ASSERT_NE(appliance->CreateDynamicPhysics(nullptr, "Mixer", 3, false), nullptr);
    ASSERT_EQ(appliance->mNumPhysicsObjects, 2);
    char treadName[96], mainName[96];
    std::snprintf(treadName, sizeof(treadName), "Mixer@%08x@3@Crate", HashName("meshCOL_tred"));
    std::snprintf(mainName, sizeof(mainName), "Mixer@%08x@3", HashName("COL_MAINShape"));
    EXPECT_EQ(*appliance->mPhysicsObjects[0]->GetValue(0), HashName(treadName));
    EXPECT_EQ(*appliance->mPhysicsObjects[1]->GetValue(0), HashName(mainName));
    appliance->ReleasePhysicsAndEffects(nullptr, true);
}

// Minigames are told apart by the services.
class cMinigameServices : public cDynamicPropServices {
public:
    bool IsMinigameRunning() override { return mRunning; }
    bool mRunning = false;
};

namespace bullet {

// The global mass of 40 applies when the prop has an item and no minigame runs. If either
// condition fails the body weighs 100. The donuts still take the global mass, but get fixed
// inertia values of their own.
TEST_F(DynamicPropOnKitTest, BodiesTakeTheGlobalMassOutsideMinigamesAndTheDonutsItsOwnInertia) {
    cMinigameServices services;
    SetDynamicPropServices(&services);
    // The global mass and the services are shared by the whole program. Both are put back at the
    // end, and the services have to be, because the object is a local of this test.
    const float savedMass = gGlobalPropMass;
    gGlobalPropMass = 40.0f;
    tCollisionShape shape;
    shape.mShape = mBox;
    tCollisionDefinition definition{&shape, 1};
    auto item = testsupport::MakeItem<cPhysicsItem>("Crate");
    const struct {
        const char* mName;
        bool mItem, mMinigame;
        float mMass;
    } cases[] = {{"Crate", true, false, 40.0f},
                 {"Crate", true, true, 100.0f},
                 {"Crate", false, false, 100.0f},
                 {"donuts", true, false, 40.0f}};
    for (const auto& c : cases) {
        tDynamicPropParams params;
        params.mName = c.mName;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mCollisionDef = &definition;
        prop->mItemDef = c.mItem ? item.get() : nullptr;
        // The minigame state is set before the body is created, as the mass is chosen during
        // creation.
        services.mRunning = c.mMinigame;
        cPhysicsObject* body = prop->CreateDynamicPhysics(&mWorld.Scene(), c.mName, 0, false);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->GetEntity(), nullptr);
        EXPECT_FLOAT_EQ(physics::GetMass(body->GetEntity()), c.mMass) << c.mName << c.mMinigame;
        // Compared as a string, because comparing two character pointers would compare addresses
        // and not text.
        if (std::string(c.mName) == "donuts") {
            EXPECT_FLOAT_EQ(physics::GetLocalInertia(body->GetEntity()).y, 0.0018342823f);
            EXPECT_FLOAT_EQ(physics::GetLocalInertia(body->GetEntity()).x, 0.0010270092f);
        }
        // This prop is not in mProps and its body is not in mObjects, so TearDown would not take
        // care of them. The body is released here, before the shape it uses is destroyed.
        prop->ReleasePhysicsAndEffects(&mWorld.Scene(), true);
        prop->mItemDef = nullptr;
        // The definition and its shape are locals, so the prop must not keep pointing at them when
        // the manager is destroyed later.
        prop->mCollisionDef = nullptr;
    }
    gGlobalPropMass = savedMass;
    SetDynamicPropServices(nullptr);
}

}  // namespace bullet

}  // namespace
