// The portable prop stuck on a zombie (the checks of what sticks it, the knock-off delay, letting
// go), broken into pieces (groups by mesh name, the checks of a peer's break, the pieces' generation,
// masks, collision groups and launch), its part mask in the save and its physics failure log.
#include "source/common/ai/environmentmanager/portableprop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/spawnitemenvironment.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// A body that keeps the velocities it is given.
class cFakeBody : public cPhysicsObject {
public:
    void SetLinearVelocity(const COORD3& v) override { mLinear = v; }
    void SetAngularVelocity(const COORD3& v) override { mAngular = v; }
    COORD3 GetLinearVelocity() const override { return mLinear; }
    COORD3 GetAngularVelocity() const override { return mAngular; }
    // Counts the calls and ignores the flag, so a test can tell that the filter was refreshed
    // without fixing how often.
    void UpdateCollisionFilter(bool) override { ++mFilterUpdates; }
    COORD3 mLinear{0.0f, 0.0f, 0.0f};
    COORD3 mAngular{0.0f, 0.0f, 0.0f};
    int32_t mFilterUpdates = 0;
};

// Answers a prop's questions from public fields that a test sets, and logs its requests in
// vectors. Requests are recorded, not carried out: after a detach event has been "sent" the prop
// is still attached, which is why many tests call DetachFromZombie themselves at the end.
class cRecordingServices : public cGameObjectServices {
public:
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        mSent.push_back(event.mBroadcastType);
        // The type number is compared before the downcast, and the event is copied whole, so a
        // test can read its pieces after the sender's own event is gone. Other events leave just
        // their type in mSent.
        if (event.mBroadcastType == cPropBreakageBroadcastEvent::TYPE)
            mBreakage = static_cast<cPropBreakageBroadcastEvent&>(event);
    }
    // One registry serves every prop, so its count covers all the props of a test.
    cZombiePropRegistry* GetZombiePropRegistry(cDynamicProp&) override { return &mRegistry; }
    // Bones 0 to 39 exist. The attach tests lean on both sides of this limit: 39 is taken, 40 is
    // refused.
    int32_t GetZombieBoneCount(const cZombieInfo&) override { return 40; }
    bool IsZombieLocallyOwned(const cZombieInfo&) override { return mLocallyOwned; }
    bool IsMinigameRunning() override { return mMinigame; }
    bool CanZombieHoldProps(const cZombieInfo&) override { return mZombieHolds; }
    // Copies the hit, since the caller's record may be a local, and reports it as handled.
    bool ProcessHit(cDynamicProp&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return true;
    }
    // A budget that counts down with each question. At 100 the first hundred calls are granted; at
    // 0 the first call is refused already and the counter runs on below zero, so later calls are
    // refused as well.
    bool CanCreateDebris(cDynamicProp&) override { return mDebrisAllowed-- > 0; }
    void SetGravityFactor(cPhysicsObject&, uint16_t factor) override { mGravity = factor; }
    void OnPropHit(cDynamicProp& prop, float value) override { mPropHits.push_back({&prop, value}); }
    void SetCollisionLayer(cPhysicsObject&, int32_t layer) override { mLayer = layer; }
    void SwapHeldProp(cGameActor& holder, cDynamicProp& held, cDynamicProp* replacement) override {
        mSwaps.push_back({&holder, &held, replacement});
    }
    // Half the range: every random offset is 0 and every random index is the scripted one.
    uint32_t Random() override { return mRandom.empty() ? RANDOM_MAX / 2 : Next(); }
    // Takes the scripted values first in, first out. The list must not be empty; Random() checks
    // that before it calls here.
    uint32_t Next() {
        const uint32_t value = mRandom.front();
        mRandom.erase(mRandom.begin());
        return value;
    }

    // One request to change what a holder carries. A null mReplacement means that the holder lets
    // go without getting anything instead.
    struct tSwap {
        cGameActor* mHolder;
        cDynamicProp* mHeld;
        cDynamicProp* mReplacement;
    };
    std::vector<tSwap> mSwaps;
    std::vector<int32_t> mSent;
    cPropBreakageBroadcastEvent mBreakage;
    cZombiePropRegistry mRegistry;
    std::vector<tHitInfo> mHits;
    std::vector<std::pair<cDynamicProp*, float>> mPropHits;
    std::vector<uint32_t> mRandom;
    bool mLocallyOwned = true;
    bool mMinigame = false;
    bool mZombieHolds = true;
    int32_t mDebrisAllowed = 100;
    // Wider than the 16-bit factor it stores, so -1 can stand for "not set yet" without clashing
    // with a real factor.
    int32_t mGravity = -1;
    int32_t mLayer = -1;
};

// The world that the tests share: the recording services, the collision groups, the item
// environment, a scene that supplies the clock and one lone zombie. Props are made through Make,
// which lists them so that TearDown can unhook their model instances.
class cPortablePropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder is static, so asserts counted by an earlier test would otherwise show up in
        // this one's count.
        testsupport::cAssertRecorder::Clear();
        cGameObjectFactory::CreateInstance();
        // The services and the group manager are reached through globals that point at members of
        // this fixture. TearDown has to clear them before those members are destroyed.
        SetGameObjectServices(&mServices);
        gCollisionGroupManager = &mGroups;
        mCrate = testsupport::MakeItem<cPortableItem>("Crate");
        // Without spread the pieces' launch speeds can be compared with exact numbers.
        mCrate->mBreakSpread = 0.0f;
        // The environment looks items up by name and borrows the pointer; mCrate stays the owner.
        mManager.mItems["Crate"] = mCrate.get();
        // The ordinary body type of the knock-off table below. Types 22 and 26 there do not let a
        // hit free the prop.
        mZombie.mBodyType = 3;
    }
    void TearDown() override {
        // The instances belong to mInstances, and the props merely point at them. Unhooking them
        // first keeps the destruction of the props away from objects they do not own.
        for (cDynamicProp* prop : mProps) prop->mModelInstance = nullptr;
        mManager.DestroyAllObjects();
        // Instances go before the models they count themselves on.
        mInstances.clear();
        // The globals are withdrawn after the props are destroyed, so a prop that calls its
        // services while it goes still finds them.
        gCollisionGroupManager = nullptr;
        SetGameObjectServices(nullptr);
        cGameObjectFactory::DestroyInstance();
        testsupport::cAssertRecorder::Clear();
    }
    // A prop of the item made as a creation request would make it, drawn with the model when given.
    cDynamicProp* Make(const cBaseItem* item, const cModel* model = nullptr) {
        cPropCreationRequestBroadcastEvent request;
        // Each prop takes the next raw number under player 1, so no two props of a test made here
        // share an instance id.
        request.mParams.mInstanceId = MakePropInstanceId(1, mNextRaw++);
        request.mParams.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
        request.mParams.mItemDefinition = const_cast<cBaseItem*>(item);
        cDynamicProp* prop = mManager.HandleItemCreationRequestEx(request);
        // A refused request is handed on as null and is not listed in mProps; callers check for it
        // with ASSERT_NE.
        if (prop == nullptr) return nullptr;
        // The prop reads its time from the scene, so SetElapsedSeconds controls when it stuck and
        // for how long.
        prop->mScene = &mScene;
        if (model != nullptr) {
            // The fixture owns the instance and the prop borrows it. The model itself is borrowed
            // too, and must outlive the instance; Keep, or a member of the fixture, sees to that.
            mInstances.push_back(std::make_unique<cTransModel>(&*model));
            prop->mModelInstance = mInstances.back().get();
        }
        mProps.push_back(prop);
        return prop;
    }
    // A valid attachment that tests alter in one respect at a time. The rotation has length 2 on
    // purpose: a w of 1 read back afterwards proves that it was normalised.
    tPortableAttachInfo Info(int32_t bone = 14) {
        tPortableAttachInfo info;
        info.mZombie = &mZombie;
        info.mAttachPoint = bone;
        info.mRotation = QUAT(0.0f, 0.0f, 0.0f, 2.0f);
        return info;
    }

    cRecordingServices mServices;
    cCollisionGroupManager mGroups;
    testsupport::cSpawnItemEnvironment mManager{nullptr};
    cScene mScene;
    testsupport::cLoneZombie mZombie;
    std::unique_ptr<cPortableItem> mCrate;
    // A model the test made, kept until its instances are gone.
    const cModel& Keep(cModel model) { return mKeptModels.emplace_back(std::move(model)); }
    // A deque, because emplace_back leaves the existing elements where they are. A growing vector
    // would move the models, and the references from Keep and the pointers in the instances would
    // dangle.
    std::deque<cModel> mKeptModels;
    // Declared after mKeptModels and therefore destroyed before it; TearDown empties it earlier
    // still.
    std::vector<std::unique_ptr<cTransModel>> mInstances;
    std::vector<cDynamicProp*> mProps;
    int32_t mNextRaw = 1;
};

// ---- Stuck on a zombie ----

TEST_F(cPortablePropTest, AnEventsBoneAndRotationAreCheckedBeforeThePropSticks) {
    cDynamicProp* prop = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // NaN and infinity are tried in different fields, so both the rotation and the offset need a
    // finite check of their own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* mWhat;
        int32_t mBone;
        QUAT mRotation;
        COORD3 mOffset;
    } refused[] = {
        {"negative bone", -1, QUAT(0.0f, 0.0f, 0.0f, 1.0f), COORD3(0.0f, 0.0f, 0.0f)},
        {"bone past the skeleton", 40, QUAT(0.0f, 0.0f, 0.0f, 1.0f), COORD3(0.0f, 0.0f, 0.0f)},
        {"rotation not finite", 14, QUAT(nan, 0.0f, 0.0f, 1.0f), COORD3(0.0f, 0.0f, 0.0f)},
        {"rotation of no length", 14, QUAT(0.0f, 0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f)},
        {"offset not finite", 14, QUAT(0.0f, 0.0f, 0.0f, 1.0f), COORD3(0.0f, inf, 0.0f)},
    };
    // The same prop goes through every row. Each refusal must leave it unattached and unlisted, or
    // the next row, and the valid attachment at the end, would start from a half-made state.
    for (const auto& c : refused) {
        tPortableAttachInfo info = Info(c.mBone);
        info.mRotation = c.mRotation;
        info.mOffset = c.mOffset;
        EXPECT_FALSE(portable->AttachToZombie(info)) << c.mWhat;
        EXPECT_FALSE(portable->IsAttachedToZombie()) << c.mWhat;
        EXPECT_EQ(mServices.mRegistry.GetCount(), 0) << c.mWhat;
    }
    // With everything else valid, a null zombie alone is enough for a refusal.
    tPortableAttachInfo none = Info();
    none.mZombie = nullptr;
    EXPECT_FALSE(portable->AttachToZombie(none));

    // A time other than zero shows that the attach time is read from the scene's clock and is not
    // just a default.
    mScene.SetElapsedSeconds(3.0f);
    cFakeBody body;
    // The body is moving when the prop sticks, so the zero speed checked below must come from the
    // attachment.
    body.mLinear = COORD3(1.0f, 2.0f, 3.0f);
    prop->mPhysicsObject = &body;
    // Bone 39 is the last of the 40, the highest index that is accepted.
    ASSERT_TRUE(portable->AttachToZombie(Info(39)));
    EXPECT_FLOAT_EQ(portable->GetAttachInfo().mRotation.w, 1.0f) << "the rotation is kept normalised";
    EXPECT_FLOAT_EQ(portable->GetAttachInfo().mTime, 3.0f);
    EXPECT_EQ(mServices.mRegistry.Find(prop), &mZombie);
    // The zero factor takes the prop's weight away while it is stuck; ReleaseFromZombie sets
    // another one.
    EXPECT_EQ(mServices.mGravity, 0);
    EXPECT_EQ(mServices.mLayer, 129);
    EXPECT_EQ(body.mLinear.x, 0.0f) << "the body stops on the zombie";
    EXPECT_GE(body.mFilterUpdates, 1);
    // The body is a local of this test, so the prop has to forget it before the scope ends and
    // TearDown destroys the prop.
    prop->mPhysicsObject = nullptr;
    portable->DetachFromZombie();
}

TEST_F(cPortablePropTest, AStuckPropFollowsItsPlaceOnTheZombieAndKeepsItsRotationWithoutALocator) {
    cDynamicProp* prop = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // The prop gets a rotation of its own before it sticks, different from the identity in the
    // attachment, so the check below can tell which of the two survives.
    const QUAT turned = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), 0.5f, false);
    prop->mTransform->mRotation = turned;
    tPortableAttachInfo info = Info();
    info.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    info.mOffset = COORD3(0.0f, 1.0f, 0.5f);
    ASSERT_TRUE(portable->AttachToZombie(info));
    // No pose for the bone here: the zombie's place and heading (a quarter turn) stand in.
    mZombie.StorePosition(COORD3(2.0f, 0.0f, 3.0f));
    mZombie.mHeading = 1.5707964f;
    // The offset (0, 1, 0.5) is turned a quarter about the vertical axis, so its 0.5 along z
    // becomes 0.5 along x. Added to the zombie's place (2, 0, 3) this gives (2.5, 1, 3).
    portable->FollowAttachPoint(1.0f / 30.0f);
    const COORD3 at = prop->mTransform->mPosition;
    EXPECT_NEAR(at.x, 2.5f, 1e-4f) << "the offset turns with the zombie";
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, 3.0f, 1e-4f);
    // The rotation is still the half radian about x from before the attachment, neither the
    // attachment's identity nor the zombie's heading.
    EXPECT_FLOAT_EQ(prop->mTransform->mRotation.x, turned.x);
    EXPECT_FLOAT_EQ(prop->mTransform->mRotation.w, turned.w);
    portable->ReleaseFromZombie();
    // Had the prop gone on following, its x would now be near 9.5. The follow call after a release
    // must leave it alone.
    mZombie.StorePosition(COORD3(9.0f, 0.0f, 9.0f));
    portable->FollowAttachPoint(1.0f / 30.0f);
    EXPECT_NEAR(prop->mTransform->mPosition.x, 2.5f, 1e-4f) << "let go, it stays where it was";
}

TEST_F(cPortablePropTest, TheEnvironmentFindsThePropAZombieHoldsByTheZombiesIndex) {
    // Gives the zombie index 7, the number by which the environment's lookups name it below.
    mZombie.Renew(nullptr, 7, 3);
    cDynamicProp* loose = Make(mCrate.get());
    cDynamicProp* held = Make(mCrate.get());
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(held, nullptr);
    // -1 means that no zombie holds the prop; the reverse lookup answers null for the same state.
    EXPECT_EQ(mManager.GetPropHolderZombieId(*held), -1);
    EXPECT_EQ(mManager.FindPropHeldBy(7), nullptr);
    ASSERT_TRUE(GetPortableProp(held)->AttachToZombie(Info()));
    EXPECT_EQ(mManager.GetPropHolderZombieId(*held), 7);
    // The second, loose prop shows that the answer depends on the prop asked about and not on
    // whether anything is held at all.
    EXPECT_EQ(mManager.GetPropHolderZombieId(*loose), -1);
    EXPECT_EQ(mManager.FindPropHeldBy(7), held);
    // A neighbouring index finds nothing, so the lookup has to compare the holder's index.
    EXPECT_EQ(mManager.FindPropHeldBy(6), nullptr);
    GetPortableProp(held)->DetachFromZombie();
    EXPECT_EQ(mManager.FindPropHeldBy(7), nullptr) << "a prop let go is held by nobody";
}

// The prestige rules read who holds the prop: the killer's own hands, a zombie it sticks on, and
// either for a hit that did not kill.
TEST_F(cPortablePropTest, APrestigeAwardReadsThePropsHolderAndTheZombieItIsAttachedTo) {
    auto pp = testsupport::MakeItem<cPrestigePointInfoItem>("PP");
    // Each condition pays a different number of points, so the award alone tells which rule was
    // met. Both arrays must have an entry for each of the NUM_RULES rules the loop fills.
    const int32_t conditions[] = {5, 11, 2, 4};  // hit while held, kill attached, kill, melee kill
    const int32_t points[] = {30, 40, 20, 50};
    for (int32_t rule = 0; rule < cPrestigePointInfoItem::NUM_RULES; ++rule) {
        pp->mRewardCondition[rule] = conditions[rule];
        pp->mPoints[rule] = points[rule];
    }
    cDynamicProp* prop = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    cPlayerActor killer(&mScene, 0, 0);
    tHitInfo hit;
    hit.mAttackType = 3;
    tAttackAward award;
    // Health 0 makes the zombie a kill, anything above it a mere hit. The award record is reused
    // between calls, so the 0 points expected after the 50 also show that old points do not
    // linger.
    auto awardFor = [&](float health) {
        mZombie.mHealth = health;
        pp->GetAttackAward(&award, &killer, &mZombie, &hit, prop, nullptr, nullptr);
        return award.mPoints;
    };
    EXPECT_FALSE(prop->IsHeldOrAttached());
    EXPECT_EQ(awardFor(0.0f), 50) << "a melee kill with a prop nobody holds";
    EXPECT_EQ(awardFor(10.0f), 0) << "a hit with a loose prop meets no rule";

    // Sets the parent link directly instead of going through a pickup; that link is enough for the
    // prop to count as held.
    prop->GetExtension()->mParentLink.mParent.SetActor(&killer);
    EXPECT_TRUE(prop->IsHeldOrAttached());
    // The attack type is still the melee one that paid 50 a moment ago. The held prop alone moves
    // the kill to the plain kill rule with its 20.
    EXPECT_EQ(awardFor(0.0f), 20) << "the killer's own held prop turns a melee kill into a held one";
    EXPECT_EQ(awardFor(10.0f), 30) << "a hit while the prop is held";
    prop->GetExtension()->mParentLink.mParent.Clear();

    // The attachment has two sides here: the prop's own record, and the zombie's list of attached
    // props in its update info. The test sets both, and undoes both below.
    ASSERT_TRUE(GetPortableProp(prop)->AttachToZombie(Info()));
    tZombieUpdateInfo attachedList;  // the attached props are listed in the update info
    // The list has to be in place before AttachProp, which enters the prop in it.
    mZombie.mUpdateInfo = &attachedList;
    ASSERT_TRUE(mZombie.AttachProp(prop));
    EXPECT_TRUE(prop->IsHeldOrAttached());
    hit.mAttackType = 1;
    EXPECT_EQ(awardFor(0.0f), 40) << "a kill with a prop the zombie has attached";
    EXPECT_EQ(awardFor(10.0f), 30) << "a hit while the prop is attached";
    // The prop leaves the list while the list is still hooked up. The pointer is cleared next,
    // because the list is a local of this test.
    mZombie.DetachProp(prop);
    mZombie.mUpdateInfo = nullptr;
    GetPortableProp(prop)->DetachFromZombie();
    EXPECT_FALSE(prop->IsHeldOrAttached());
    // With nobody holding the prop and the attack type no longer melee, the kill pays the plain 20
    // and not the 50 from the start.
    EXPECT_EQ(awardFor(0.0f), 20);
}

TEST_F(cPortablePropTest, FiveAttachmentSlotsCarryChildrenAndTheirMaskSaysWhichHoldOne) {
    cDynamicProp* prop = Make(mCrate.get());
    cDynamicProp* child = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(child, nullptr);
    cPortableProp* portable = GetPortableProp(prop);
    EXPECT_EQ(portable->GetNumAttachSlots(), 5);
    EXPECT_FALSE(portable->MovesChildren());
    // Slot 1 sets bit 1, which is 0x2. Slots 5 and -1 lie just outside the range on either side
    // and must be ignored without touching the mask.
    portable->AttachProp(1, child);
    portable->AttachProp(5, child);
    portable->AttachProp(-1, child);
    EXPECT_EQ(portable->GetAttachSlotMask(), 0x2u) << "slots outside 0..4 take nothing";
    EXPECT_EQ(portable->GetAttachSlots()[1].mChild.GetProp(), child);
    EXPECT_TRUE(portable->MovesChildren());
    // Slot 4, the last one, adds bit 4: 0x2 + 0x10 = 0x12. A pushable child shares the slots and
    // the mask with ordinary props.
    portable->AttachPushable(4, GetPortableProp(child));
    EXPECT_EQ(portable->GetAttachSlotMask(), 0x12u);
    // The detach calls are crossed on purpose: slot 1 was filled by AttachProp and slot 4 by
    // AttachPushable, yet the actor and vehicle versions clear them.
    portable->DetachActor(1);
    portable->DetachVehicle(4);
    EXPECT_EQ(portable->GetAttachSlotMask(), 0u) << "every detach clears its slot whatever the kind";
    EXPECT_EQ(portable->GetAttachSlots()[1].mChild.GetProp(), nullptr);
    EXPECT_FALSE(portable->MovesChildren());
}

TEST_F(cPortablePropTest, ThePortableDefinitionComesWithTheItemAndAResetKeepsIt) {
    cDynamicProp* prop = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    cPortableProp* portable = GetPortableProp(prop);
    EXPECT_EQ(portable->GetPortableItem(), mCrate.get());
    cDynamicProp* child = Make(mCrate.get());
    // Fills a slot first, so that the empty mask after the reset means something.
    portable->AttachProp(0, child);
    portable->Reset();
    EXPECT_EQ(portable->GetAttachSlotMask(), 0u) << "a reset empties the slots";
    EXPECT_EQ(portable->GetAttachSlots()[0].mChild.GetProp(), nullptr);
    EXPECT_EQ(portable->GetPortableItem(), mCrate.get()) << "the item stays, so its definition does";
    // This item has the crate's name but is only a base item. The null portable definition below
    // therefore has to come from the item's type and not from its name.
    const std::unique_ptr<cBaseItem> plain = testsupport::MakeItem<cBaseItem>("Crate");
    portable->SetItemDefinition(plain.get());
    EXPECT_EQ(portable->GetPortableItem(), nullptr);
}

// A keyed animation remembers where its root joint was from its first animated frame; a new animation
// (or a forced one) and a weapon that starts animating start from rest, one already running keeps it.
TEST_F(cPortablePropTest, ANewAnimationStartsItsRootMotionFromRest) {
    testsupport::cTestHeap heap{1u << 20, "Level"};
    cLevel level;
    ASSERT_TRUE(level.InitModelPools(heap.Index(), 0, 0, 0, 2));
    // Root motion records come from the level's pool, so a level instance has to be in place
    // before an animation runs its first frame.
    cLevel::SetInstance(&level);
    testsupport::cPropModelBuilder builder;
    builder.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f)).Mesh("blade", false).Animation(3, 3, 1);
    builder.Flags(cModel::FLAG_ANIMATION_PLAYER);
    const cModel& model = Keep(builder.Build());
    const std::unique_ptr<cPlayerWeaponItem> saw = testsupport::MakeItem<cPlayerWeaponItem>("Chainsaw");
    cDynamicProp* prop = Make(saw.get(), &model);
    ASSERT_NE(prop, nullptr);
    cPlayerWeapon* weapon = prop->GetExtension()->AsPlayerWeapon();
    ASSERT_NE(weapon, nullptr);
    prop->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_LOADED;
    // A unit quaternion, since 0.6 squared plus 0.8 squared is 1. It differs clearly from rest in
    // y and w.
    const QUAT turned(0.0f, 0.6f, 0.0f, 0.8f);
    const COORD3 moved(1.0f, 0.0f, 2.0f);
    // Puts the root joint and the record away from rest together, so a later check can tell a
    // record that was kept from one that was reset. It needs an existing record, so it is not used
    // before the first animated frame.
    auto moveRoot = [&] {
        prop->mModelInstance->GetJoints()[0] = tModelPoseJoint{turned, moved};
        tPropRotTransInfo* record = prop->GetRootMotion();
        record->mRotation = turned;
        record->mTranslation = moved;
    };
    // Compares exactly, since rest is set and not computed. It looks at the four components in
    // which the turned pose differs from rest.
    auto atRest = [&] {
        const tPropRotTransInfo* record = prop->GetRootMotion();
        return record->mRotation.w == 1.0f && record->mRotation.y == 0.0f && record->mTranslation.x == 0.0f &&
               record->mTranslation.z == 0.0f;
    };

    EXPECT_TRUE(prop->PlayAnimation(3, 1, 0, 1, false));
    EXPECT_EQ(prop->GetRootMotion(), nullptr) << "taken on the first animated frame, not before";
    // The joint gets a known pose before the first update, and the record is expected to copy
    // exactly that.
    prop->mModelInstance->GetJoints()[0] = tModelPoseJoint{turned, moved};
    prop->UpdateModelAnimation(0.1f);
    ASSERT_NE(prop->GetRootMotion(), nullptr);
    EXPECT_FLOAT_EQ(prop->GetRootMotion()->mRotation.y, 0.6f) << "filled from the root joint";
    EXPECT_FLOAT_EQ(prop->GetRootMotion()->mTranslation.z, 2.0f);
    // One record has left the pool: it belongs to the prop and is reused by the animations that
    // follow.
    EXPECT_EQ(level.GetPropRotTransInfoPool().GetCurrent(), 1);

    // The same animation again. The last argument, false here and true two lines on, decides
    // whether the running root motion is kept or starts anew.
    prop->PlayAnimation(3, 1, 0, 1, false);
    EXPECT_FALSE(atRest()) << "already running and not forced: kept";
    prop->PlayAnimation(3, 1, 0, 1, true);
    EXPECT_TRUE(atRest()) << "forced: from rest";

    // The forced start has just put the record at rest, so it must be moved again, or the next
    // check could not tell "kept" from "reset".
    moveRoot();
    weapon->Activate();
    EXPECT_FALSE(atRest()) << "the weapon was animating already";
    moveRoot();
    // Clearing the flag makes the next Activate a real start, in contrast to the previous one on a
    // weapon that was animating already.
    prop->mTransform->mFlag &= ~tPropFlags::FLAG_ANIMATING;
    weapon->Activate();
    EXPECT_TRUE(atRest()) << "a weapon that starts animating starts from rest";
    EXPECT_NE(prop->mTransform->mFlag & tPropFlags::FLAG_ANIMATING, 0u);

    // The record goes back to the level's pool with the prop.
    for (cDynamicProp* made : mProps) made->mModelInstance = nullptr;
    // The props are destroyed here and not in TearDown, so the list must be emptied; otherwise
    // TearDown would write through pointers to props that are gone.
    mProps.clear();
    mManager.DestroyAllObjects();
    // The count falls back to 0 while the level is still the current instance. The instance is
    // cleared and the pools are shut down after that, since the props return their records to
    // them.
    EXPECT_EQ(level.GetPropRotTransInfoPool().GetCurrent(), 0);
    cLevel::SetInstance(nullptr);
    level.ShutdownModelPools();
}

// The attach event's handler reaches the prop through the handler seam; what is not a portable prop
// is left alone.
TEST_F(cPortablePropTest, TheAttachEventsSeamSticksOnlyAPortableProp) {
    cDynamicProp* prop = Make(mCrate.get());
    ASSERT_NE(prop, nullptr);
    cHandlerServices seam;
    // A null prop is ignored, while the second call names a real prop with a bone one past the
    // skeleton. The registry count covers both.
    seam.AttachPropToZombie(nullptr, &mZombie, 14, COORD3(0.0f, 0.0f, 0.0f), QUAT(0.0f, 0.0f, 0.0f, 1.0f), -1);
    seam.AttachPropToZombie(prop, &mZombie, 40, COORD3(0.0f, 0.0f, 0.0f), QUAT(0.0f, 0.0f, 0.0f, 1.0f), -1);
    EXPECT_EQ(mServices.mRegistry.GetCount(), 0) << "a bone past the skeleton is refused through the seam too";
    seam.AttachPropToZombie(prop, &mZombie, 14, COORD3(0.0f, 0.1f, 0.0f), QUAT(0.0f, 0.0f, 0.0f, 1.0f), -1);
    EXPECT_EQ(mServices.mRegistry.Find(prop), &mZombie);
    EXPECT_EQ(GetPortableProp(prop)->GetAttachInfo().mAttachPoint, 14);
    GetPortableProp(prop)->DetachFromZombie();
}

TEST_F(cPortablePropTest, AHitKnocksThePropOffOnlyOnceItHasStuckForATenthOfASecond) {
    cDynamicProp* prop = Make(mCrate.get());
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // The prop sticks at 1.0, which is the start of the delay measured below.
    mScene.SetElapsedSeconds(1.0f);
    ASSERT_TRUE(portable->AttachToZombie(Info()));

    // Only 0.05 seconds after sticking, both the question and the blow itself are turned down, and
    // no event is sent.
    mScene.SetElapsedSeconds(1.05f);
    EXPECT_FALSE(portable->ShouldDropOnHit(&mZombie));
    EXPECT_FALSE(portable->OnDamage(COORD3(1.0f, 1.0f, 1.0f), COORD3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(mServices.mSent.empty()) << "the blow that stuck it does not knock it off";

    // A tenth of a second after sticking is already enough; the limit itself counts as passed.
    mScene.SetElapsedSeconds(1.1f);
    // One accepted blow does two things: it broadcasts the detach event and passes a hit on to the
    // zombie. The first argument becomes the contact point of that hit.
    EXPECT_TRUE(portable->OnDamage(COORD3(1.0f, 2.0f, 3.0f), COORD3(0.0f, 0.0f, 1.0f)));
    ASSERT_EQ(mServices.mSent.size(), 1u);
    EXPECT_EQ(mServices.mSent[0], cDetachPropFromZombieBroadcastEvent::TYPE);
    ASSERT_EQ(mServices.mHits.size(), 1u);
    const tHitInfo& hit = mServices.mHits[0];
    EXPECT_EQ(hit.mVictimZombie, &mZombie);
    // The hit names the zombie as victim but nobody as attacker, so code that handles such hits
    // must cope with a null attacker.
    EXPECT_EQ(hit.mAttacker, nullptr);
    EXPECT_EQ(hit.mAttackType, 5);
    EXPECT_FLOAT_EQ(hit.mContactPoint.y, 2.0f);

    // A zombie already reeling takes no second blow: the answer is that it is reeling.
    mZombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_TAKINGDAMAGE);
    EXPECT_TRUE(portable->OnDamage(COORD3(), COORD3()));
    // The call above returned true, yet the hit list has not grown. The return value alone does
    // not tell whether a hit was passed on.
    EXPECT_EQ(mServices.mHits.size(), 1u);
    mZombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    // The services merely recorded the detach event, so the prop is still stuck and has to be let
    // go by hand.
    portable->DetachFromZombie();
}

TEST_F(cPortablePropTest, SomeZombiesAndAttachmentsNeverLetAHitKnockThePropOff) {
    cDynamicProp* prop = Make(mCrate.get());
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // The first row is the case in which the prop drops. Each following row changes one condition
    // against it, so a row that fails points at a single check.
    const struct {
        const char* mWhat;
        int32_t mBodyType;
        bool mKeyframed;
        bool mFrozen;
        bool mLocal;
        bool mMinigame;
        bool mDrops;
    } cases[] = {
        {"plain zombie", 3, false, false, true, false, true},
        {"looter", 22, false, false, true, false, false},
        {"mercenary", 26, false, false, true, false, false},
        {"keyframed", 3, true, false, true, false, false},
        {"frozen", 3, false, true, true, false, false},
        {"owned elsewhere", 3, false, false, false, false, false},
        {"minigame running", 3, false, false, true, true, false},
    };
    for (const auto& c : cases) {
        mZombie.mBodyType = c.mBodyType;
        mServices.mLocallyOwned = c.mLocal;
        mServices.mMinigame = c.mMinigame;
        // The clock is turned back before each attachment and then set to 5 seconds. That is far
        // beyond the tenth of a second, so the delay cannot be the reason for a refusal.
        mScene.SetElapsedSeconds(0.0f);
        tPortableAttachInfo info = Info();
        info.mKeyframed = c.mKeyframed ? 1 : 0;
        info.mFrozen = c.mFrozen ? 1 : 0;
        ASSERT_TRUE(portable->AttachToZombie(info)) << c.mWhat;
        mScene.SetElapsedSeconds(5.0f);
        EXPECT_EQ(portable->ShouldDropOnHit(&mZombie), c.mDrops) << c.mWhat;
        // Each row must end detached, since the next one attaches the same prop afresh.
        portable->DetachFromZombie();
    }
    EXPECT_FALSE(portable->ShouldDropOnHit(nullptr));
}

TEST_F(cPortablePropTest, LettingGoRestoresGravityAndKeepsThePropClearOfItsZombie) {
    cDynamicProp* prop = Make(mCrate.get());
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // The prop and its zombie both get a body, because the group that keeps them apart after the
    // release is made of these two.
    cFakeBody body;
    cFakeBody zombieBody;
    prop->mPhysicsObject = &body;
    mZombie.mPhysicsObject = &zombieBody;
    ASSERT_TRUE(portable->AttachToZombie(Info()));
    // The dynamic record's bit 0x200 says the prop is stuck on a zombie.
    EXPECT_NE(prop->GetDynamicTransform()->mFlag3 & 0x200u, 0u);
    portable->ReleaseFromZombie();
    EXPECT_EQ(prop->GetDynamicTransform()->mFlag3 & 0x200u, 0u);
    // The factor replaces the 0 set when the prop stuck. The layer likewise goes from its attached
    // value back to the prop's own carry kind.
    EXPECT_EQ(mServices.mGravity, 0x3F80);
    EXPECT_EQ(mServices.mLayer, prop->mCarryKind);
    // One group with both bodies lasts ten seconds, so the prop does not collide with the zombie
    // it has just left.
    ASSERT_EQ(mGroups.mNumGroups, 1);
    EXPECT_EQ(mGroups.mGroups[0].mCount, 2);
    EXPECT_FLOAT_EQ(mGroups.mGroups[0].mLifetime, 10.0f);
    EXPECT_FALSE(portable->IsAttachedToZombie());
    EXPECT_EQ(mServices.mRegistry.GetCount(), 0);
    // After the release the attach point holds 30, which is also a valid bone index here. Ask
    // IsAttachedToZombie, not the index, whether the prop is stuck.
    EXPECT_EQ(portable->GetAttachInfo().mAttachPoint, 30);
    // The bodies are locals, so the pointers to them are cleared and the group that lists them is
    // released before they go out of scope.
    prop->mPhysicsObject = nullptr;
    mZombie.mPhysicsObject = nullptr;
    mGroups.ReleaseGroup(0, true);

    // A registry entry that outlived its attachment is a fault worth an assertion.
    mServices.mRegistry.Add(&mZombie, prop);
    // The registry was given an entry by hand while the prop's own record says it is loose.
    // Detaching notices the mismatch and asserts exactly once.
    portable->DetachFromZombie();
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    // Empties the registry, so the entry added by hand cannot reach the attachments below.
    mServices.mRegistry.Clear();

    // A freed weapon whose stay ends soon after it leaves a zombie (lifetime modifier 0) goes to the
    // environment's hit reaction; a plain prop and a weapon of the default lifetime do not.
    EXPECT_TRUE(mServices.mPropHits.empty());
    auto spear = testsupport::MakeItem<cPlayerWeaponItem>("Spear");
    auto dart = testsupport::MakeItem<cPlayerWeaponItem>("Dart");
    auto shortLife = testsupport::MakeItem<cPropLifetimeInfoItem>("ShortLife");
    // The modifier travels as a child item: it is set first, then added to the dart, and the dart
    // is finalised last. The spear gets no such child and keeps the default lifetime.
    shortLife->mLifetimeModifier = 0;
    dart->AddChild(shortLife.get());
    dart->Finalise();
    // The spear goes first on purpose, while the list of prop hits is still empty; after the dart
    // has added its entry the check for the spear could no longer ask for an empty list.
    for (const cPlayerWeaponItem* item : {spear.get(), dart.get()}) {
        cDynamicProp* weapon = Make(item);
        cPortableProp* weaponObject = GetPortableProp(weapon);
        ASSERT_NE(weaponObject, nullptr);
        ASSERT_TRUE(weaponObject->AttachToZombie(Info()));
        weaponObject->ReleaseFromZombie();
        if (item == spear.get()) {
            EXPECT_TRUE(mServices.mPropHits.empty()) << "the default lifetime";
            continue;
        }
        ASSERT_EQ(mServices.mPropHits.size(), 1u);
        EXPECT_EQ(mServices.mPropHits[0].first, weapon);
        // The reaction is called with the value 2, once, for the freed dart.
        EXPECT_FLOAT_EQ(mServices.mPropHits[0].second, 2.0f);
    }
}

TEST_F(cPortablePropTest, ReleasingAStuckPropFreesItUnlessItIsDrivenToTheBone) {
    cDynamicProp* prop = Make(mCrate.get());
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // The zombie's body part has its own pointer to the prop it holds. The test provides one to
    // see whether Release clears that side as well.
    tZombieBodyPart body;
    mZombie.mBodyPart = &body;
    tPortableAttachInfo keyframed = Info();
    keyframed.mKeyframed = 1;
    ASSERT_TRUE(portable->AttachToZombie(keyframed));
    // Release leaves a keyframed attachment alone, whereas DetachFromZombie below ends it
    // regardless. Code that must free the prop in every case needs the latter.
    portable->Release();
    EXPECT_TRUE(portable->IsAttachedToZombie());
    portable->DetachFromZombie();

    ASSERT_TRUE(portable->AttachToZombie(Info()));
    // Attaching does not set this pointer in the test, so it is filled by hand; the null expected
    // below is then the work of Release.
    body.mHeldProp = prop;
    portable->Release();
    EXPECT_FALSE(portable->IsAttachedToZombie());
    EXPECT_EQ(body.mHeldProp, nullptr);
    EXPECT_EQ(mServices.mRegistry.GetCount(), 0);
    // The body part is a local, so the zombie must not keep pointing at it.
    mZombie.mBodyPart = nullptr;
}

TEST_F(cPortablePropTest, AZombieThatMayNoLongerHoldPropsLetsGoOfItsProp) {
    cDynamicProp* prop = Make(mCrate.get());
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    ASSERT_TRUE(portable->AttachToZombie(Info()));
    // The control run: the same update with a zombie that may hold props sends nothing.
    portable->Update(0.0f);
    EXPECT_TRUE(mServices.mSent.empty());
    mServices.mZombieHolds = false;
    portable->Update(0.0f);
    // Compared as a whole list, so a second detach event or an event of another kind would fail as
    // well. The event is a request; the prop comes off when it is handled.
    EXPECT_EQ(mServices.mSent, std::vector<int32_t>{cDetachPropFromZombieBroadcastEvent::TYPE});
    portable->DetachFromZombie();
}

TEST_F(cPortablePropTest, TheAnimationPausesOnceWhenAFramePassesItsPauseTime) {
    testsupport::cPropModelBuilder builder;
    builder.Mesh("lid", false).Animation(1, 3, 1).Flags(cModel::FLAG_ANIMATION_PLAYER);
    const cModel& model = Keep(builder.Build());
    cDynamicProp* prop = Make(mCrate.get(), &model);
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    tModelAnimationPlayer* player = prop->mModelInstance->GetAnimationPlayer();
    ASSERT_NE(player, nullptr);
    player->mTime = 1.0f;
    portable->SetAnimPauseTime(1.5f);
    // The update looks ahead by its own step: 1.0 + 0.25 = 1.25 lies before 1.5, so nothing
    // happens and the timer stays set.
    portable->Update(0.25f);
    EXPECT_EQ(prop->mTransform->mFlag & tPropFlags::FLAG_ANIM_PAUSED, 0u) << "not reached in this frame";
    EXPECT_FLOAT_EQ(portable->GetAnimPauseTime(), 1.5f);
    player->mTime = 1.4f;
    // Now 1.4 + 0.25 = 1.65 passes 1.5 within this frame, although the player's time itself has
    // not reached it. The animation pauses and the timer goes to -1, so it fires once.
    portable->Update(0.25f);
    EXPECT_NE(prop->mTransform->mFlag & tPropFlags::FLAG_ANIM_PAUSED, 0u);
    EXPECT_FLOAT_EQ(portable->GetAnimPauseTime(), -1.0f);
    // Without an animation player the timer is dropped.
    cDynamicProp* still = Make(mCrate.get());
    // This prop has no model and so no player to compare with. One update drops the timer instead
    // of keeping it for later.
    GetPortableProp(still)->SetAnimPauseTime(2.0f);
    GetPortableProp(still)->Update(0.1f);
    EXPECT_FLOAT_EQ(GetPortableProp(still)->GetAnimPauseTime(), -1.0f);
}

TEST_F(cPortablePropTest, TheZombiePropRegistryHoldsAHundredAndTwentyPropsEachWithOneZombie) {
    testsupport::cLoneZombie zombies[2];
    static_assert(cZombiePropRegistry::MAX_ENTRIES == 120);
    std::vector<cDynamicProp*> props;
    cZombiePropRegistry registry;
    // One prop more than the registry has room for, so the refusal at the limit can be shown.
    for (int32_t i = 0; i < 121; ++i) props.push_back(Make(mCrate.get()));
    for (int32_t i = 0; i < 120; ++i) EXPECT_TRUE(registry.Add(&zombies[0], props[i]));
    // The registry is full and the prop is new to it, so it is refused and the count stays at 120.
    EXPECT_FALSE(registry.Add(&zombies[0], props[120]));
    EXPECT_EQ(registry.GetCount(), 120);
    // Works although the registry is full, because the prop's entry is changed in place and no new
    // one is taken. The count of 119 after one removal confirms it.
    EXPECT_TRUE(registry.Add(&zombies[1], props[7])) << "a listed prop moves to its new zombie";
    EXPECT_EQ(registry.Find(props[7]), &zombies[1]);
    EXPECT_TRUE(registry.Remove(props[7]));
    EXPECT_FALSE(registry.Remove(props[7]));
    EXPECT_EQ(registry.Find(props[7]), nullptr);
    EXPECT_EQ(registry.GetCount(), 119);
    // There is room again, 119 of 120, so this refusal is due to the null zombie and not to the
    // limit.
    EXPECT_FALSE(registry.Add(nullptr, props[120]));
}

// ---- Breaking ----

TEST_F(cPortablePropTest, MeshesAreGroupedByTheirNamesUpToTheGenerationsUnderscore) {
    // Meshes are numbered in the order they are listed, render and collision meshes together. In
    // "two doors" the doors are 0 and 1 and the shapes 2 and 3, so the left door gives shape 2
    // with mask 0x1 (bit 0) and the right one shape 3 with mask 0x2 (bit 1).
    const struct {
        const char* mWhat;
        std::vector<std::pair<const char*, bool>> mMeshes;
        int32_t mGeneration;
        std::vector<std::pair<int32_t, int32_t>> mPieces;  // shape, mask
    } cases[] = {
        {"two doors",
         {{"door_left", false}, {"door_right", false}, {"COL_left", true}, {"COL_right", true}},
         0,
         {{2, 0x1}, {3, 0x2}}},
        {"a mesh without an underscore", {{"door", false}, {"door_left", false}, {"COL_left", true}}, 0, {{2, 0x2}}},
        {"no shape of the name", {{"door_left", false}, {"door_up", false}, {"COL_left", true}}, 0, {{2, 0x1}}},
        {"second generation joins the halves",
         {{"box_lid_a_1", false},
          {"box_lid_a_2", false},
          {"box_base_b", false},
          {"COL_lid_a", true},
          {"COL_base_b", true}},
         1,
         {{3, 0x3}, {4, 0x4}}},
    };
    for (const auto& c : cases) {
        testsupport::cPropModelBuilder builder;
        for (const auto& [name, collision] : c.mMeshes) builder.Mesh(name, collision);
        const cModel& model = Keep(builder.Build());
        cDynamicProp* prop = Make(mCrate.get(), &model);
        cPortableProp* portable = GetPortableProp(prop);
        ASSERT_NE(portable, nullptr) << c.mWhat;
        // The generation sets how much of the name counts. At 1, "box_lid_a_1" and "box_lid_a_2"
        // both match "COL_lid_a", so meshes 0 and 1 form one piece with mask 0x3; "box_base_b",
        // mesh 2, stays alone with 0x4.
        portable->SetBreakGeneration(c.mGeneration);
        cPropBreakageBroadcastEvent event;
        // A wanted count of -1 sets no limit: every group that has a shape of its name becomes a
        // piece. Groups without one, like "door_up", are dropped.
        ASSERT_EQ(portable->BuildBreakPieces(event, -1), static_cast<int32_t>(c.mPieces.size())) << c.mWhat;
        for (size_t i = 0; i < c.mPieces.size(); ++i) {
            EXPECT_EQ(event.mPieces[i].mCollisionMeshIndexToEnable, c.mPieces[i].first) << c.mWhat;
            EXPECT_EQ(event.mPieces[i].mEnableMeshBits, c.mPieces[i].second) << c.mWhat;
        }
        prop->mModelInstance = nullptr;
    }
}

TEST_F(cPortablePropTest, APieceCountLeavesRandomMeshesOut) {
    testsupport::cPropModelBuilder builder;
    // The parts are meshes 0 to 2 and their shapes 3 to 5. A random index can land on a shape,
    // which is not a part that could be left out.
    builder.Mesh("pot_a", false).Mesh("pot_b", false).Mesh("pot_c", false);
    builder.Mesh("COL_a", true).Mesh("COL_b", true).Mesh("COL_c", true);
    const cModel& model = Keep(builder.Build());
    cDynamicProp* prop = Make(mCrate.get(), &model);
    cPortableProp* portable = GetPortableProp(prop);
    ASSERT_NE(portable, nullptr);
    // Three parts, two pieces wanted: one left out, from index 4 on (the shapes 4 and 5 are no parts:
    // the search wraps to 0).
    mServices.mRandom = {4};
    cPropBreakageBroadcastEvent two;
    ASSERT_EQ(portable->BuildBreakPieces(two, 2), 2);
    // Starting from 4, the search passes 4 and 5, wraps round and leaves mesh 0 out. Meshes 1 and
    // 2 remain, with the masks 0x2 and 0x4.
    EXPECT_EQ(two.mPieces[0].mEnableMeshBits, 0x2);
    EXPECT_EQ(two.mPieces[1].mEnableMeshBits, 0x4);
    // One wanted: index 1, then 1 again, taken already, so the next free one, 2.
    mServices.mRandom = {1, 1};
    cPropBreakageBroadcastEvent one;
    ASSERT_EQ(portable->BuildBreakPieces(one, 1), 1);
    // Meshes 1 and 2 have been left out, so mesh 0 is the one piece left, with mask 0x1.
    EXPECT_EQ(one.mPieces[0].mEnableMeshBits, 0x1);
    // More wanted than there are: every part is a piece.
    cPropBreakageBroadcastEvent all;
    EXPECT_EQ(portable->BuildBreakPieces(all, 9), 3);
}

// Adds a prop that is ready to break: a model with two doors (meshes 0 and 1) and their shapes (2
// and 3), the flags a break asks for, and a place away from the origin.
class cPortablePropBreakTest : public cPortablePropTest {
protected:
    void SetUp() override {
        cPortablePropTest::SetUp();
        mBuilder.Mesh("door_left", false).Mesh("door_right", false).Mesh("COL_left", true).Mesh("COL_right", true);
        // The model is a member and is built before Make, which takes its address for the
        // instance. TearDown drops the instances before the members are destroyed.
        mModel = mBuilder.Build();
        mProp = Make(mCrate.get(), &mModel);
        ASSERT_NE(mProp, nullptr);
        mPortable = GetPortableProp(mProp);
        ASSERT_NE(mPortable, nullptr);
        // Sets the five lowest bits. With 0x10 among them cleared, Expire lets the prop go without
        // breaking it, as a test below shows.
        mProp->mTransform->mFlag2 |= 0x1F;
        mProp->mTransform->mPosition = COORD3(4.0f, 0.0f, -1.0f);
    }
    // The valid event that tests then spoil in one place. Its pieces match what the model yields:
    // shape 2 for mesh 0 and shape 3 for mesh 1.
    cPropBreakageBroadcastEvent TwoPieces() {
        cPropBreakageBroadcastEvent event;
        event.Set(mProp, 0, 2);
        event.AddPiece(2, 0x1, 0);
        event.AddPiece(3, 0x2, 1);
        return event;
    }
    // The pieces made of the prop, lowest slot first.
    std::vector<cDynamicProp*> Pieces(const cDynamicProp* of) const {
        // Pieces are found through the parent id they carry, not through a list on the broken
        // prop. Empty slots and props that are not dynamic are skipped.
        std::vector<cDynamicProp*> pieces;
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = mManager.GetPropInSlot(slot);
            auto* dynamic = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
            if (dynamic != nullptr && dynamic->mParentPropId == of->GetInstanceId()) pieces.push_back(dynamic);
        }
        return pieces;
    }
    // Counts occupied slots whether or not the prop in them is hidden. A broken prop hides but
    // keeps its slot, so a break adds exactly the number of its pieces.
    int32_t NumProps() const {
        int32_t count = 0;
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            count += mManager.GetPropInSlot(slot) != nullptr ? 1 : 0;
        return count;
    }

    testsupport::cPropModelBuilder mBuilder;
    cModel mModel;
    cDynamicProp* mProp = nullptr;
    cPortableProp* mPortable = nullptr;
};

TEST_F(cPortablePropBreakTest, APeersBreakIsCheckedWholeBeforeAnythingHidesOrIsMade) {
    // The model has meshes 0 to 3. Mask 0x12 is bits 1 and 4, so it mixes a real mesh with one
    // past the end, and the whole mask must be refused. Shape 0 exists but is a render mesh, so a
    // range check alone would not catch it.
    const struct {
        const char* mWhat;
        int32_t mPiece;
        int32_t mShape;
        int32_t mMask;
    } cases[] = {
        {"no meshes", 1, 3, 0},
        {"a mesh past the model", 1, 3, 0x12},
        {"a render mesh as shape", 1, 0, 0x2},
        {"a shape past the model", 0, 9, 0x1},
        {"a negative shape", 0, -1, 0x1},
    };
    const int32_t before = NumProps();
    for (const auto& c : cases) {
        // Each row starts from a fresh valid event with one piece spoilt. In the first three rows
        // that is the second piece, so a check made piece by piece while spawning would already
        // have made the first.
        cPropBreakageBroadcastEvent event = TwoPieces();
        event.mPieces[c.mPiece].mCollisionMeshIndexToEnable = c.mShape;
        event.mPieces[c.mPiece].mEnableMeshBits = c.mMask;
        EXPECT_FALSE(mPortable->SpawnPieces(event)) << c.mWhat;
        EXPECT_EQ(mProp->IsHidden(), 0) << c.mWhat;
        EXPECT_EQ(NumProps(), before) << c.mWhat;
    }
    // The count is judged on its own: the pieces in the event stay valid, but 1 is too few and 33
    // too many.
    cPropBreakageBroadcastEvent one = TwoPieces();
    one.mNumPiecesAvailable = 1;
    EXPECT_FALSE(mPortable->SpawnPieces(one)) << "one piece is no break";
    cPropBreakageBroadcastEvent many = TwoPieces();
    many.mNumPiecesAvailable = 33;
    EXPECT_FALSE(mPortable->SpawnPieces(many));
    // The owning player names whose ids the pieces take: only players 0 to 4 exist.
    *mProp->mControl = (*mProp->mControl & ~0x7u) | 5u;
    // The event is valid this time; the owner number 5, written into the low three bits of the
    // control word, is what gets it refused.
    EXPECT_FALSE(mPortable->SpawnPieces(TwoPieces()));
    EXPECT_EQ(NumProps(), before);
}

TEST_F(cPortablePropBreakTest, TheBreakEventsSeamBreaksThePropTheEventNames) {
    cHandlerServices seam;
    // The seam finds the prop through the event, so an event without a prop breaks nothing and
    // answers false.
    cPropBreakageBroadcastEvent nothing = TwoPieces();
    nothing.mProp = nullptr;
    EXPECT_FALSE(seam.BreakPortableProp(nothing));
    EXPECT_TRUE(seam.BreakPortableProp(TwoPieces()));
    EXPECT_NE(mProp->IsHidden(), 0);
    EXPECT_EQ(Pieces(mProp).size(), 2u);
}

TEST_F(cPortablePropBreakTest, APropWithFewerThanTwoVisibleMeshesNeverBreaks) {
    // Bit 1 hides the right door. One visible mesh is left, and that cannot fall into two pieces.
    mProp->mModelInstance->mHiddenMeshes = 0x2;
    EXPECT_FALSE(mPortable->Break(0, 0, -1));
    EXPECT_TRUE(mServices.mSent.empty());

    mProp->mModelInstance->mHiddenMeshes = 0;
    // The first argument arrives in the event as the cause of the break. The prop itself is not
    // yet broken by this call; the pieces come from SpawnPieces when the event is handled.
    ASSERT_TRUE(mPortable->Break(4, 0, -1));
    ASSERT_EQ(mServices.mSent.size(), 1u);
    EXPECT_EQ(mServices.mSent[0], cPropBreakageBroadcastEvent::TYPE);
    EXPECT_EQ(mServices.mBreakage.mProp, mProp);
    EXPECT_EQ(mServices.mBreakage.mCauseOfBreak, 4);
    EXPECT_EQ(mServices.mBreakage.mMaxNumPiecesAvailable, 2);
    EXPECT_EQ(mServices.mBreakage.mNumPiecesAvailable, 2);

    // A thrown prop does not break.
    mServices.mSent.clear();
    // The same prop broke a moment ago, so the throw kind alone stops it now.
    mProp->mThrowKind = 1;
    EXPECT_FALSE(mPortable->Break(0, 0, -1));
    EXPECT_TRUE(mServices.mSent.empty());
    mProp->mThrowKind = 0;
}

TEST_F(cPortablePropBreakTest, AStuckPropAtTheEndOfItsLifeLeavesItsZombieAndBreaks) {
    ASSERT_TRUE(mPortable->AttachToZombie(Info()));
    // Clears one readiness bit while the others stay set.
    mProp->mTransform->mFlag2 &= ~0x10u;
    mPortable->Expire();
    EXPECT_EQ(mServices.mSent, std::vector<int32_t>{cDetachPropFromZombieBroadcastEvent::TYPE})
        << "a prop not yet ready does not break";
    mServices.mSent.clear();
    mProp->mTransform->mFlag2 |= 0x1F;
    mPortable->Expire();
    // The order matters: the prop first leaves the zombie and then breaks, so the break finds it
    // loose.
    EXPECT_EQ(mServices.mSent,
              (std::vector<int32_t>{cDetachPropFromZombieBroadcastEvent::TYPE, cPropBreakageBroadcastEvent::TYPE}));
    mPortable->DetachFromZombie();

    // A prop whose replacement waits hidden swaps to it instead of breaking.
    cDynamicProp* replacement = Make(mCrate.get());
    // The prop could still break here, as all its flags are set. The hidden linked prop takes
    // precedence, and a single swap event is sent.
    replacement->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    mProp->SetLinked(replacement);
    mServices.mSent.clear();
    mPortable->Expire();
    EXPECT_EQ(mServices.mSent, std::vector<int32_t>{cSwapPropStateBroadcastEvent::TYPE});
    // The link is undone by hand, because the swap event was merely recorded.
    mProp->SetLinked(nullptr);

    // Nothing to swap to and nothing to break into: the prop just goes, through the hit reaction.
    cDynamicProp* plain = Make(mCrate.get());
    // This prop has no model and hence no meshes to break into, nor a linked prop. No event is
    // sent, and the services' hit reaction is called once instead.
    mServices.mSent.clear();
    mServices.mPropHits.clear();
    GetPortableProp(plain)->Expire();
    EXPECT_TRUE(mServices.mSent.empty());
    ASSERT_EQ(mServices.mPropHits.size(), 1u);
    EXPECT_EQ(mServices.mPropHits[0].first, plain);
}

TEST_F(cPortablePropBreakTest, PiecesAreTheNextGenerationShowingOnlyTheirMeshes) {
    // Both values are chosen to show a change: generation 2 must become 3 in the pieces, and paint
    // 3.0 must be cut to 1.0.
    mPortable->SetBreakGeneration(2);
    mProp->mPaint = 3.0f;
    const int32_t before = NumProps();
    ASSERT_TRUE(mPortable->SpawnPieces(TwoPieces()));
    EXPECT_NE(mProp->IsHidden(), 0) << "the broken prop hides";
    const std::vector<cDynamicProp*> pieces = Pieces(mProp);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(NumProps(), before + 2);
    // Pieces come back in slot order, which here matches the order in the event, so piece i has
    // mask i.
    const uint32_t masks[2] = {0x1, 0x2};
    for (int32_t i = 0; i < 2; ++i) {
        cDynamicProp* piece = pieces[i];
        cPortableProp* portable = GetPortableProp(piece);
        ASSERT_NE(portable, nullptr);
        EXPECT_EQ(piece->mItemDef, mCrate.get());
        EXPECT_EQ(piece->mParentPropId, mProp->GetInstanceId());
        EXPECT_EQ(portable->GetBreakGeneration(), 3);
        EXPECT_EQ(portable->GetPartMask(), masks[i]);
        EXPECT_FLOAT_EQ(piece->mPaint, 1.0f) << "paint is carried over, at most 1";
        EXPECT_NE(piece->mStateBits & 0x80, 0) << "recently hit";
        EXPECT_FLOAT_EQ(piece->mTransform->mPosition.x, 4.0f);
        // Once its model stands, the piece shows only its own meshes.
        cTransModel instance(&mModel);
        piece->mModelInstance = &instance;
        // The piece was made before it had a model, so its mask could not be shown then.
        // OnModelReady applies it: for mask 0x1 the hidden bits are 0xE, for 0x2 they are 0xD,
        // which hides the shape meshes as well.
        portable->OnModelReady();
        EXPECT_EQ(instance.mHiddenMeshes & 0xF, 0xFu & ~masks[i]);
        // The instance is a local of the loop, so the piece must drop it before the next round.
        piece->mModelInstance = nullptr;
    }

    // No piece without the debris budget: the prop still hides, but nothing is made.
    cDynamicProp* second = Make(mCrate.get(), &mModel);
    second->mTransform->mFlag2 |= 0x1F;
    mServices.mDebrisAllowed = 0;
    const int32_t now = NumProps();
    cPropBreakageBroadcastEvent event = TwoPieces();
    event.mProp = second;
    // The break still counts as done and returns true, although the budget of 0 let no piece be
    // made. Callers cannot take true to mean that pieces exist.
    EXPECT_TRUE(GetPortableProp(second)->SpawnPieces(event));
    EXPECT_EQ(NumProps(), now);
}

// A portable prop whose pieces are another item, as the weapons name them.
class cNamedPiecesProp : public cPortableProp {
public:
    cNamedPiecesProp(cDynamicProp* owner, const cBaseItem* item) : cPortableProp(owner), mItem(item) {}
    // Returning true says that the piece is made of the item named here and not of the prop's own.
    // The value ends up as the piece's attach locator name and the flag as its state bit 0x4; both
    // differ by part, so a mix-up would show.
    bool GetPieceItem(int32_t part, const cBaseItem*& item, uint32_t& value, bool& flag) override {
        item = mItem;
        value = 0x70u + static_cast<uint32_t>(part);
        flag = part == 1;
        return true;
    }

private:
    const cBaseItem* mItem;
};

TEST_F(cPortablePropBreakTest, PiecesOfANamedItemTakeTheBreakingPlayersNextIdsOnEveryMachine) {
    auto hinge = testsupport::MakeItem<cPortableItem>("Hinge");
    mManager.mItems["Hinge"] = hinge.get();
    // The prop's own extension is remembered and put back at the end, because the replacement is a
    // local object.
    cDynamicPropExtension* own = mProp->GetExtension();
    cNamedPiecesProp named(mProp, hinge.get());
    mProp->SetExtension(&named);
    *mProp->mControl = (*mProp->mControl & ~0x7u) | 2u;
    // Read before the break, so the ids can be foretold: the pieces must take raw and raw + 1
    // under player 2. Machines whose counters agree thus give the pieces the same ids without
    // sending them.
    const int32_t raw = mManager.GetNextRawInstanceId(2);
    // Not copies of the prop's own item: the debris budget does not hold them back.
    mServices.mDebrisAllowed = 0;
    ASSERT_TRUE(named.SpawnPieces(TwoPieces()));
    const std::vector<cDynamicProp*> pieces = Pieces(mProp);
    ASSERT_EQ(pieces.size(), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pieces[i]->mItemDef, hinge.get());
        EXPECT_EQ(pieces[i]->GetInstanceId(), MakePropInstanceId(2, raw + i));
        EXPECT_EQ(pieces[i]->mAttachLocatorName, 0x70u + static_cast<uint32_t>(i));
        EXPECT_EQ((pieces[i]->mStateBits & 0x4) != 0, i == 1);
    }
    mProp->SetExtension(own);
}

TEST_F(cPortablePropBreakTest, PiecesShareACollisionGroupBrieflyAndLongerWithDebris) {
    ASSERT_TRUE(mPortable->SpawnPieces(TwoPieces()));
    EXPECT_EQ(mGroups.mNumGroups, 0) << "pieces without bodies are not grouped";
    const std::vector<cDynamicProp*> pieces = Pieces(mProp);
    ASSERT_EQ(pieces.size(), 2u);
    cFakeBody bodies[2];
    for (int32_t i = 0; i < 2; ++i) pieces[i]->mPhysicsObject = &bodies[i];
    // Bodies alone are not enough: a group needs at least two of them.
    cPortableProp::GroupPieces(pieces.data(), 1, nullptr, 0);
    EXPECT_EQ(mGroups.mNumGroups, 0) << "one piece has nothing to fly apart from";
    cPortableProp::GroupPieces(pieces.data(), 2, nullptr, 0);
    ASSERT_EQ(mGroups.mNumGroups, 1);
    EXPECT_EQ(mGroups.mGroups[0].mCount, 2);
    // Without debris the group lasts 0.3 seconds. The second call adds one debris body, which
    // makes three members and stretches the time to a full second.
    EXPECT_FLOAT_EQ(mGroups.mGroups[0].mLifetime, 0.3f);
    cFakeBody debris;
    cPhysicsObject* debrisBodies[1] = {&debris};
    cPortableProp::GroupPieces(pieces.data(), 2, debrisBodies, 1);
    ASSERT_EQ(mGroups.mNumGroups, 2);
    EXPECT_EQ(mGroups.mGroups[1].mCount, 3);
    EXPECT_FLOAT_EQ(mGroups.mGroups[1].mLifetime, 1.0f);
    // The later group goes first, so index 0 still names the earlier one whatever the release does
    // to the order.
    mGroups.ReleaseGroup(1, true);
    mGroups.ReleaseGroup(0, true);
    for (cDynamicProp* piece : pieces) piece->mPhysicsObject = nullptr;
}

TEST_F(cPortablePropBreakTest, APieceHangingAsThePropHungStaysInItsHoldersHandsTheRestFlyForItsThrower) {
    cGameActor holder(&mScene);
    cGameActor thrower(&mScene);
    // The prop has a holder and an owner who are two different actors, so the checks can tell who
    // gets a piece in hand and who gets the credit for the flying ones.
    mPortable->mParentLink.mParent.SetActor(&holder);
    mProp->SetOwnerActor(&thrower);
    cDynamicProp* pieces[3] = {Make(mCrate.get()), Make(mCrate.get()), Make(mCrate.get())};
    pieces[0]->mAttachLocatorName = mProp->mAttachLocatorName + 1;  // hangs elsewhere: flies
    // Piece 0 has another locator, so piece 1 is the first match and is handed over. Piece 2
    // matches as well but flies, since the holder takes just one.
    mPortable->LaunchPieces(pieces, 3);
    ASSERT_EQ(mServices.mSwaps.size(), 1u);
    EXPECT_EQ(mServices.mSwaps[0].mHolder, &holder);
    EXPECT_EQ(mServices.mSwaps[0].mHeld, mProp);
    EXPECT_EQ(mServices.mSwaps[0].mReplacement, pieces[1]) << "the first that hangs alike, and only it";
    EXPECT_EQ(pieces[1]->mStateBits & 0x80, 0) << "a handed piece is not thrown";
    for (cDynamicProp* flown : {pieces[0], pieces[2]}) {
        EXPECT_EQ(flown->GetOwnerActor(), &thrower) << "a flying piece is its thrower's";
        EXPECT_NE(flown->mStateBits & 0x80, 0);
    }

    // No piece hangs alike: the holder lets go of the broken prop.
    mServices.mSwaps.clear();
    // Piece 0 differs by its locator already; the throw kind now rules out the other two, so a
    // match needs both to agree.
    for (cDynamicProp* piece : pieces) piece->mThrowKind = 1;
    mPortable->LaunchPieces(pieces, 3);
    // The swap is still requested, but with a null replacement, which frees the holder's hands.
    ASSERT_EQ(mServices.mSwaps.size(), 1u);
    EXPECT_EQ(mServices.mSwaps[0].mReplacement, nullptr);

    // The thrower's body flies apart from the pieces too.
    cFakeBody bodies[2];
    cFakeBody throwerBody;
    for (int32_t i = 0; i < 2; ++i) pieces[i]->mPhysicsObject = &bodies[i];
    cPortableProp::GroupPieces(pieces, 2, nullptr, 0, &throwerBody);
    ASSERT_EQ(mGroups.mNumGroups, 1);
    // Two pieces and the thrower's body make three members.
    EXPECT_EQ(mGroups.mGroups[0].mCount, 3);
    mGroups.ReleaseGroup(0, true);
    // The bodies and actors are locals, while the props live until TearDown. Every pointer to them
    // is cleared here, on the pieces and on the broken prop.
    for (cDynamicProp* piece : pieces) {
        piece->mPhysicsObject = nullptr;
        piece->SetOwnerActor(nullptr);
    }
    mProp->SetOwnerActor(nullptr);
    mPortable->mParentLink.mParent.Clear();
}

TEST_F(cPortablePropBreakTest, AVinylSinglesPiecesFlyAtAThirdOfItsSpeedButItsDisc) {
    // The special treatment goes by item name, so these two names must stay as they are. The crate
    // piece below is the ordinary one.
    auto single = testsupport::MakeItem<cPortableItem>("VinylRecord_Single");
    auto disc = testsupport::MakeItem<cPortableItem>("VinylRecord_disc");
    single->mBreakSpread = 0.0f;
    cDynamicProp* record = Make(single.get());
    cDynamicProp* pieces[2] = {Make(mCrate.get()), Make(disc.get())};
    cFakeBody recordBody;
    cFakeBody pieceBodies[2];
    // The factor is 0.3, applied to both velocities: 10 becomes 3, -20 becomes -6 and the spin of
    // 5 becomes 1.5. With no spread and a random offset of 0, nothing else is added.
    recordBody.mLinear = COORD3(10.0f, 0.0f, -20.0f);
    recordBody.mAngular = COORD3(0.0f, 5.0f, 0.0f);
    record->mPhysicsObject = &recordBody;
    for (int32_t i = 0; i < 2; ++i) pieces[i]->mPhysicsObject = &pieceBodies[i];
    GetPortableProp(record)->LaunchPieces(pieces, 2);
    EXPECT_FLOAT_EQ(pieceBodies[0].mLinear.x, 3.0f);
    EXPECT_FLOAT_EQ(pieceBodies[0].mLinear.z, -6.0f);
    EXPECT_FLOAT_EQ(pieceBodies[0].mAngular.y, 1.5f);
    EXPECT_FLOAT_EQ(pieceBodies[1].mLinear.x, 10.0f) << "the disc keeps the record's speed";

    // Any other prop's pieces keep its whole speed.
    mProp->mPhysicsObject = &recordBody;
    // The same body now belongs to a crate. Piece 0, left at 3 by the first launch, must come out
    // at the full 10.
    mPortable->LaunchPieces(pieces, 1);
    EXPECT_FLOAT_EQ(pieceBodies[0].mLinear.x, 10.0f);
    mProp->mPhysicsObject = nullptr;
    record->mPhysicsObject = nullptr;
    for (cDynamicProp* piece : pieces) piece->mPhysicsObject = nullptr;
}

// ---- The part mask in the save, and the physics failure ----

TEST_F(cPortablePropBreakTest, ThePartMaskTravelsInTheSaveAndIsShownOnRead) {
    // Four different values (mask 2, count 4, generation 1, mesh 3) make a swapped order in the
    // save visible.
    mPortable->ApplyPartMask(0x2, 4);
    mPortable->SetBreakGeneration(1);
    mPortable->SetMeshIndexToEnable(3);
    uint8_t area[64] = {};
    cSaveStream writing = cSaveStream::Writing(area, sizeof(area));
    uint32_t cursor = 0;
    ASSERT_TRUE(mPortable->SerializeChildren(writing, cursor, 0));
    ASSERT_EQ(writing.GetPosition(), 17u) << "the children's count (none), then four 4-byte values";
    // Each 4-byte value is stored with its lowest byte first. After the children's count come
    // mask, part count, generation and mesh index; reordering them would break the reading of
    // existing saves.
    const uint8_t expected[17] = {0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(area, expected, sizeof(expected)), 0);

    // The copy gets the same model, so the mask can be shown as soon as it is read.
    cDynamicProp* copy = Make(mCrate.get(), &mModel);
    cPortableProp* portable = GetPortableProp(copy);
    cSaveStream reading = cSaveStream::Reading(area, 17);
    cursor = 0;
    ASSERT_TRUE(portable->SerializeChildren(reading, cursor, 0));
    EXPECT_EQ(portable->GetPartMask(), 0x2u);
    EXPECT_EQ(portable->GetPartCount(), 4);
    EXPECT_EQ(portable->GetBreakGeneration(), 1);
    EXPECT_EQ(portable->GetMeshIndexToEnable(), 3);
    // Mask 0x2 shows mesh 1 alone, which leaves 0xF without 0x2, or 0xD, hidden.
    EXPECT_EQ(copy->mModelInstance->mHiddenMeshes & 0xF, 0xDu);

    // What a save or a peer cannot mean is held to the model or refused.
    const uint8_t wild[17] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 40, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
    cSaveStream wildStream = cSaveStream::Reading(wild, 17);
    cursor = 0;
    ASSERT_TRUE(portable->SerializeChildren(wildStream, cursor, 0));
    // The count of 40 is cut to the model's 4 meshes. Mesh index 9 does not exist and becomes -1,
    // while the read as a whole still succeeds.
    EXPECT_EQ(portable->GetPartCount(), 4) << "no more than the model's meshes";
    EXPECT_EQ(portable->GetMeshIndexToEnable(), -1);
    // Here the generation is -1. Unlike the count or the mesh index it is not adjusted: the read
    // fails, and the generation of 0 from the read before stays.
    const uint8_t negative[17] = {0, 0, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    cSaveStream negativeStream = cSaveStream::Reading(negative, 17);
    cursor = 0;
    EXPECT_FALSE(portable->SerializeChildren(negativeStream, cursor, 0));
    EXPECT_EQ(portable->GetBreakGeneration(), 0);
    // Thirteen bytes end before the fourth value, so the read has to report failure.
    cSaveStream shortStream = cSaveStream::Reading(area, 13);
    cursor = 0;
    EXPECT_FALSE(portable->SerializeChildren(shortStream, cursor, 0));
}

TEST_F(cPortablePropBreakTest, APiecesNetworkInformationShowsItsMeshesOnTheOtherMachine) {
    mPortable->SetGivenPartMask(0x2);
    mPortable->SetBreakGeneration(1);
    mPortable->SetMeshIndexToEnable(1);
    cDynamicPropExtension::tNetworkInfo info;
    // The network record carries the same values as the save but is a separate path, so a new
    // field has to be added to both.
    mPortable->FillNetworkInfo(info);
    cDynamicProp* copy = Make(mCrate.get(), &mModel);
    cPortableProp* portable = GetPortableProp(copy);
    ASSERT_TRUE(portable->ApplyNetworkInfo(info));
    // ApplyNetworkInfo shows the mask at once when the model is already there; mesh 1 alone stays
    // visible.
    EXPECT_EQ(copy->mModelInstance->mHiddenMeshes & 0xF, 0xDu);
    EXPECT_EQ(portable->GetBreakGeneration(), 1);
    EXPECT_EQ(portable->GetMeshIndexToEnable(), 1);
    // The mask is changed along with the bad generation. It must still be 0x2 afterwards, so the
    // record has to be checked before any of it is taken over.
    info.mBreakGeneration = -3;
    info.mPartMask = 0;
    EXPECT_FALSE(portable->ApplyNetworkInfo(info));
    EXPECT_EQ(portable->GetPartMask(), 0x2u) << "a refused record changes nothing";
}

TEST_F(cPortablePropBreakTest, MeshesFromThirtyTwoUpAreNeverTrackedByThePartMask) {
    testsupport::cPropModelBuilder builder;
    // Two meshes more than the mask has bits.
    for (int32_t i = 0; i < 34; ++i) builder.Mesh("part", false);
    const cModel& model = Keep(builder.Build());
    cDynamicProp* prop = Make(mCrate.get(), &model);
    cPortableProp* portable = GetPortableProp(prop);
    // A mask of 0 hides all tracked meshes. The count of 34 is cut to 32, so the hidden bits are
    // the low 32, and meshes 32 and 33 stay visible.
    portable->ApplyPartMask(0, 34);
    EXPECT_EQ(portable->GetPartCount(), 32);
    EXPECT_EQ(prop->mModelInstance->mHiddenMeshes, 0xFFFFFFFFull);
    // The hidden bits are wider than the mask and would have room for these meshes. The calls must
    // be ignored all the same, so the upper half stays 0.
    portable->SetPartHidden(32);
    portable->SetPartHidden(33);
    EXPECT_EQ(prop->mModelInstance->mHiddenMeshes >> 32, 0u);
    // Mesh 31 is the last one tracked; its bit is the top one of the mask, 0x80000000.
    portable->SetPartVisible(31);
    EXPECT_EQ(portable->GetPartMask(), 0x80000000u);
}

TEST_F(cPortablePropBreakTest, AFailedPhysicsBuildIsLoggedWithTheItemAndTheModel) {
    // Without a model there is nothing to build a body from.
    cDynamicProp* bare = Make(mCrate.get());
    cPortableProp* portable = GetPortableProp(bare);
    testsupport::cFinalSwitch final(false);
    // The failure is logged to standard output. The capture spans both attempts, so their messages
    // end up in one string.
    testing::internal::CaptureStdout();
    EXPECT_EQ(portable->CreatePhysicsObject(nullptr, "crate_model", 0, false), nullptr);
    // Without an item and a model name the log has to fall back on placeholders instead of reading
    // through null pointers.
    bare->mItemDef = nullptr;
    EXPECT_EQ(portable->CreatePhysicsObject(nullptr, nullptr, 0, false), nullptr);
    // The definition is put back before the prop is destroyed in TearDown.
    bare->mItemDef = mCrate.get();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[cPortableProp::CreatePhysicsObject] Physic objects creation failed. Item : Crate, modelname : "
                       "crate_model"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Item : [def nil], modelname : [model nil]"), std::string::npos) << log;
}

}  // namespace
