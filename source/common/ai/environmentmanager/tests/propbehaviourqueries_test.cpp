// What other subsystems ask of a prop's game object: the answers of the objects attached to it, its
// movement track as an AI target's path, its link, a vehicle weapon's speed factor, and a held prop
// following its holder's bone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/weaponmanager/heldweaponprops.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cTestGameObject;
using testsupport::MakeItem;

// A game object that answers the behaviour queries with what the test gives it.
class cAnsweringObject : public cTestGameObject {
public:
    using cTestGameObject::cTestGameObject;
    tPathRecord* GetTrack() override { return mTrack; }
    const void* GetLink() const override { return mLink; }
    int32_t GetAttachedValue() const override { return mValue; }
    const cPrestigePointInfoItem* GetPrestigeRule() const override { return mRule; }
    const tElementRecord* GetElementRecord() const override { return mElement; }

    tPathRecord* mTrack = nullptr;
    const void* mLink = nullptr;
    int32_t mValue = 0;
    const cPrestigePointInfoItem* mRule = nullptr;
    const tElementRecord* mElement = nullptr;
};

class PropBehaviourQueries : public ::testing::Test {
protected:
    void TearDown() override {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
    }
    cDynamicProp* Make(const cBaseItem* item = nullptr) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item != nullptr ? nullptr : "Crate";
        mProps.push_back(mManager.CreateDynamicProp(params));
        return mProps.back();
    }
    // A prop with an answering game object of that many attachment slots.
    cAnsweringObject& MakeObject(int32_t slots = 0) {
        cDynamicProp* prop = Make();
        mObjects.push_back(std::make_unique<cAnsweringObject>(prop, GAMEOBJECT_NONE, slots));
        prop->SetExtension(mObjects.back().get());
        return *mObjects.back();
    }

    gametest::cGameWorld mWorld;
    cEnvironmentManager mManager{&mWorld.Scene()};
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cAnsweringObject>> mObjects;
};

TEST_F(PropBehaviourQueries, TheFirstOfTheFourSlotsWhoseAttachedObjectAnswersGivesTheAnswer) {
    const cPrestigePointInfoItem rule;
    const tElementRecord fire{3}, ice{5};
    cAnsweringObject& owner = MakeObject(5);
    cAnsweringObject& silent = MakeObject();
    cAnsweringObject& first = MakeObject();
    cAnsweringObject& second = MakeObject();
    cAnsweringObject& fifth = MakeObject();
    first.mValue = 4;
    first.mElement = &fire;
    second.mValue = 9;
    second.mRule = &rule;
    second.mElement = &ice;
    fifth.mValue = 77;
    // Slot 0 empty, slot 1 a prop without a game object, slot 2 an object that answers nothing.
    owner.mSlots[1].mChild.SetProp(Make());
    owner.mSlots[2].mChild.SetProp(silent.GetOwner());
    owner.mSlots[4].mChild.SetProp(fifth.GetOwner());
    EXPECT_EQ(cProp::QueryAttachedObjects(owner.GetOwner()), 0) << "the fifth slot is never asked";
    EXPECT_EQ(cProp::FindAttachedPrestigeRule(owner.GetOwner()), nullptr);
    EXPECT_EQ(cProp::FindAttachedElementRecord(owner.GetOwner()).mElementKind, 0);

    owner.mSlots[3].mChild.SetProp(second.GetOwner());
    owner.mSlots[2].mChild.SetProp(first.GetOwner());
    EXPECT_EQ(cProp::QueryAttachedObjects(owner.GetOwner()), 4);
    EXPECT_EQ(&cProp::FindAttachedElementRecord(owner.GetOwner()), &fire);
    // Each query goes on to the first slot that answers it.
    EXPECT_EQ(cProp::FindAttachedPrestigeRule(owner.GetOwner()), &rule);

    // Without a prop, a game object or attachment slots, the answers are none and no element.
    const cAnsweringObject& slotless = MakeObject();
    for (const cProp* object : {static_cast<const cProp*>(nullptr), static_cast<const cProp*>(Make()),
                                static_cast<const cProp*>(slotless.GetOwner())}) {
        EXPECT_EQ(cProp::QueryAttachedObjects(object), 0);
        EXPECT_EQ(cProp::FindAttachedPrestigeRule(object), nullptr);
        EXPECT_EQ(cProp::FindAttachedElementRecord(object).mElementKind, 0);
    }
}

TEST_F(PropBehaviourQueries, APropTargetFollowsItsGameObjectsTrackWhileThePropExists) {
    tPathRecord track;
    track.mCount = 2;
    track.mEnd = COORD3(4.0f, 0.0f, 6.0f);
    cAnsweringObject& mover = MakeObject();
    mover.mTrack = &track;
    mover.GetOwner()->mTransform->mPosition = COORD3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(cProp::GetBehaviourTrack(mover.GetOwner()), &track);
    EXPECT_EQ(cProp::GetBehaviourTrack(Make()), nullptr) << "no game object";
    EXPECT_EQ(cProp::GetBehaviourTrack(nullptr), nullptr);

    tAITarget target = tAITarget::OfProp(mover.GetOwner());
    EXPECT_EQ(target.mKind, tAITarget::KIND_OBJECT);
    EXPECT_TRUE(target.IsValid());
    EXPECT_EQ(target.GetTrack(), &track);
    EXPECT_TRUE(target.HasTrack());
    EXPECT_EQ(target.GetTrackEnd(), track.mEnd);
    EXPECT_EQ(target.GetPosition(), COORD3(1.0f, 2.0f, 3.0f));
    // A prop without a track, and a prop gone from the world, give no path.
    mover.mTrack = nullptr;
    EXPECT_EQ(target.GetTrack(), nullptr);
    mover.mTrack = &track;
    cDynamicProp* gone = mover.GetOwner();
    gone->SetExtension(nullptr);
    ASSERT_TRUE(mManager.DestroyProp(gone->GetSlot()));
    std::erase(mProps, gone);
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.GetTrack(), nullptr);
    EXPECT_EQ(target.GetPosition(), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(tAITarget::OfProp(nullptr).mKind, tAITarget::KIND_NONE);
}

TEST_F(PropBehaviourQueries, APropIsBehaviourLinkedWhenItsGameObjectAnswersALink) {
    int32_t linked = 0;
    cAnsweringObject& object = MakeObject();
    EXPECT_FALSE(IsBehaviourLinkedProp(*object.GetOwner()));
    object.mLink = &linked;
    EXPECT_TRUE(IsBehaviourLinkedProp(*object.GetOwner()));
    EXPECT_FALSE(IsBehaviourLinkedProp(*Make()));
}

// A kit whose wheels all touch the ground or none does.
class cGroundKit : public cVehicleKit {
public:
    bool IsWheelInContact(int32_t) const override { return mOnGround; }
    bool mOnGround = true;
};

TEST_F(PropBehaviourQueries, AVehicleWeaponsFactorIsItsShareOfTheTopSpeedWhileAWheelTouches) {
    auto item = MakeItem<cVehicleItem>("Car");
    item->mVehicleTopSpeed = 100.0f;
    cDynamicProp* car = Make(item.get());
    cVehicle vehicle(car);
    cGroundKit kit;
    vehicle.SetKit(&kit);
    vehicle.mNumWheels = 4;
    const struct {
        const char* mWhat;
        float mKmh;
        bool mOnGround;
        float mSpeedValue;
        float mFactor;
    } cases[] = {
        {"half the speed value", 50.0f, true, 100.0f, 0.5f},  {"standing", 0.0f, true, 100.0f, 0.0f},
        {"past the speed value", 150.0f, true, 100.0f, 1.0f}, {"in the air", 50.0f, false, 100.0f, 0.0f},
        {"no speed value", 50.0f, true, 0.0f, 0.0f},          {"a negative speed value", 50.0f, true, -10.0f, 0.0f},
    };
    for (const auto& c : cases) {
        vehicle.mLinearVelocity = COORD3(c.mKmh / 3.6f, 0.0f, 0.0f);
        kit.mOnGround = c.mOnGround;
        EXPECT_NEAR(VehicleWeaponSpeedFactor(&vehicle, c.mSpeedValue), c.mFactor, 1e-5f) << c.mWhat;
    }
    // The prop's own factor takes the speed value from its vehicle record's top speed.
    vehicle.mLinearVelocity = COORD3(25.0f / 3.6f, 0.0f, 0.0f);
    kit.mOnGround = true;
    EXPECT_NEAR(cProp::GetVehicleWeaponSpeedFactor(&vehicle), 0.25f, 1e-5f);
    // Not a vehicle, or a vehicle whose prop has no vehicle record: no factor.
    cAnsweringObject& crate = MakeObject();
    EXPECT_EQ(VehicleWeaponSpeedFactor(&crate, 100.0f), 0.0f);
    EXPECT_EQ(cProp::GetVehicleWeaponSpeedFactor(&crate), 0.0f);
    EXPECT_EQ(cProp::GetVehicleWeaponSpeedFactor(nullptr), 0.0f);
    cVehicle bare(Make());
    bare.SetKit(&kit);
    bare.mNumWheels = 4;
    bare.mLinearVelocity = vehicle.mLinearVelocity;
    EXPECT_EQ(cProp::GetVehicleWeaponSpeedFactor(&bare), 0.0f);
}

class HeldPropAlignment : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mWorld = std::make_unique<gametest::cGameWorld>();
        mActor = std::make_unique<cPlayerActor>(&mWorld->Scene(), 0, 1);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld->Scene());
        tDynamicPropParams params;
        params.mName = "Bat";
        mProp = mManager->CreateDynamicProp(params);
        mObject = std::make_unique<cTestGameObject>(mProp);
        mProp->SetExtension(mObject.get());
        // The bat's grip node hangs on its root bone off its origin and turned, so only a placement
        // through the grip puts it on the bone.
        mLocator = GetHoldLocatorType(0, mProp->mCarryKind);
        mBuilder.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f))
            .Locator(mLocator, 0, GRIP_OFFSET, 0, "", QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 0.4f, false))
            .Flags(cModel::FLAG_AXES);
        mModel = mBuilder.Build();
        mInstance = std::make_unique<cTransModel>(&mModel);
        mProp->mModelInstance = mInstance.get();
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    }
    void TearDown() override {
        mProp->mModelInstance = nullptr;
        mProp->SetExtension(nullptr);
        mObject.reset();
        mManager.reset();
        mActor.reset();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // The pose the actor shows is the one stored: each hand its own place and turn.
    void PoseHands() {
        MATRIX44 unused;
        mActor->GetObjectNodeWorldMatrix(unused, mActor->FindBoneIndex(BONE_ROOT), false, 0);
        mActor->mUseStoredPose = true;
        const COORD3 up(0.0f, 1.0f, 0.0f);
        for (const auto& [bone, angle, place] : {std::tuple{BONE_RIGHT_HAND_PROP, 0.5f, COORD3(3.5f, 1.2f, -2.0f)},
                                                 std::tuple{BONE_LEFT_HAND_PROP, -0.9f, COORD3(2.5f, 1.1f, -2.0f)}}) {
            MATRIX44 matrix = MatrixFromAxisAngle(up, angle);
            matrix.SetTranslation(place);
            const int32_t index = mActor->FindBoneIndex(bone);
            ASSERT_NE(mActor->FindBoneMatrix(index), nullptr);
            mActor->GetPoseBuffer()->GetMatrices()[index] = matrix;
        }
    }
    MATRIX44 BoneWorld(int32_t boneId) {
        MATRIX44 world;
        mActor->GetObjectNodeWorldMatrix(world, mActor->FindBoneIndex(boneId), false, 0);
        return world;
    }

    static inline const COORD3 GRIP_OFFSET{0.3f, -0.1f, 0.05f};
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cPlayerActor> mActor;
    std::unique_ptr<cEnvironmentManager> mManager;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cTestGameObject> mObject;
    int32_t mLocator = 0;
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel;
    std::unique_ptr<cTransModel> mInstance;
};

TEST_F(HeldPropAlignment, AHeldPropsGripMeetsItsHoldersBoneForItsHoldBone) {
    PoseHands();
    const COORD3 start(9.0f, 9.0f, 9.0f);
    mProp->SetPosition(start);
    // Not held by an actor: the prop stays.
    mProp->mAttachBone = BONE_RIGHT_HAND_PROP;
    mProp->AlignToHolder();
    EXPECT_EQ(mProp->mTransform->mPosition, start);

    mObject->mParentLink.mParent.SetActor(mActor.get());
    for (int32_t bone : {BONE_RIGHT_HAND_PROP, BONE_LEFT_HAND_PROP}) {
        SCOPED_TRACE(bone);
        mProp->mAttachBone = bone;
        mProp->AlignToHolder();
        // The grip node stands on the bone, and the prop is turned as the bone less the node's own turn.
        const MATRIX44 hand = BoneWorld(bone);
        const COORD3 grip = mProp->GetNodeWorldPosition(mLocator, cProp::ANY_NAME);
        const COORD3 want = hand.GetTranslation();
        EXPECT_NEAR(grip.x, want.x, 1e-4f);
        EXPECT_NEAR(grip.y, want.y, 1e-4f);
        EXPECT_NEAR(grip.z, want.z, 1e-4f);
        float rotation[9];
        ASSERT_TRUE(mProp->GetNodeWorldRotation(mLocator, cProp::ANY_NAME, rotation));
        // The node's world rotation, its rows as columns, is the bone's.
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
                EXPECT_NEAR(rotation[3 * row + column], hand.At(column, row), 1e-4f) << row << column;
    }
    // A hold bone the holder's skeleton lacks leaves the prop where it is.
    const COORD3 held = mProp->mTransform->mPosition;
    mProp->mAttachBone = 999;
    mProp->AlignToHolder();
    EXPECT_EQ(mProp->mTransform->mPosition, held);
}

TEST_F(HeldPropAlignment, TheHoldLocatorIsTheKeyOrTheCarryLayersAndAMissingOneGivesThePropsOwnMatrix) {
    // One locator of each hold kind on the root bone, each at its own offset, all of name 5.
    testsupport::cPropModelBuilder builder;
    builder.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f))
        .Locator(LOCATORTYPE_RIGHT_HAND_HOLD_POSITION, 5, COORD3(1.0f, 0.0f, 0.0f), 0)
        .Locator(LOCATORTYPE_LEFT_HAND_HOLD_POSITION, 5, COORD3(2.0f, 0.0f, 0.0f), 0)
        .Locator(LOCATORTYPE_HEADWEAR_POSITION, 5, COORD3(3.0f, 0.0f, 0.0f), 0)
        .Locator(LOCATORTYPE_WEAPON_ATTACHMENT_POSITION, 5, COORD3(4.0f, 0.0f, 0.0f), 0)
        .Flags(cModel::FLAG_AXES);
    cModel model = builder.Build();
    cTransModel instance(&model);
    mProp->mModelInstance = &instance;
    mProp->mAttachLocatorName = 5;
    mProp->SetPosition(COORD3(20.0f, 0.0f, 0.0f));
    const struct {
        int32_t mKey, mLayer;
        float mX;
    } cases[] = {
        {0, 15, 2.0f}, {0, 8, 3.0f}, {0, 22, 1.0f}, {0, 0, 1.0f},
        // A key is used whatever the layer.
        {LOCATORTYPE_WEAPON_ATTACHMENT_POSITION, 15, 4.0f}, {LOCATORTYPE_WEAPON_ATTACHMENT_POSITION, 8, 4.0f},
        // A locator the model lacks: the prop's own matrix.
        {LOCATORTYPE_DOOR_HANDLE, 22, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mKey << " " << c.mLayer);
        mProp->mAttachLocatorType = c.mKey;
        mProp->mCarryKind = c.mLayer;
        // The grip undoes the locator's placing: the locator it was taken from is its inverse.
        MATRIX44 hold = mProp->GetHoldGripMatrix();
        hold.Invert();
        EXPECT_NEAR(hold.GetTranslation().x, c.mX, 1e-5f);
    }
    mProp->mModelInstance = mInstance.get();
}

}  // namespace
