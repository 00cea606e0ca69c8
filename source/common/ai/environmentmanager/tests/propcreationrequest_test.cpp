// The creation request's receiving step: its request flags, the checks of what a peer sends, the
// mirrored parent's mesh, the local road for a prop hanging on another, and the portable prop's part mask.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/spawnitemenvironment.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Sends creation requests through the environment manager and checks the props that come out, or
// that none does. A fixture builds each request from an item, an owner and a raw id, and the tests
// then vary its flags, prop state, placement or mirrored parent before handing it over.
// Replacement props, which the manager makes from a reference prop, are checked with the same
// fixture. The last test needs no manager and covers the rotation angle of the creation parameters
// alone.
class cRequestItem : public cBaseItem {
public:
    cRequestItem(const char* name, std::initializer_list<const char*> classes, int32_t subType = 0)
        : mName(name), mSubType(subType) {
        // Classes are kept as name hashes in the order given. The first one doubles as the item's
        // type, and an item without classes has type 0.
        for (const char* c : classes) mClasses.push_back(HashName(c));
    }
    uint32_t GetType() const override { return mClasses.empty() ? 0 : mClasses.front(); }
    const char* GetName() const override { return mName; }
    bool IsOfClass(uint32_t hash) const override {
        for (uint32_t c : mClasses)
            if (c == hash) return true;
        return false;
    }
    int32_t GetTextureSubType() const override { return mSubType; }

private:
    const char* mName;
    std::vector<uint32_t> mClasses;
    int32_t mSubType;
};

class cCreationRequestTest : public ::testing::Test {
protected:
    // The factory gives the pieces their portable prop.
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        cGameObjectFactory::CreateInstance();
    }
    void TearDown() override {
        // The props go before the factory does, because the portable props of the pieces came from
        // it.
        mManager.DestroyAllObjects();
        cGameObjectFactory::DestroyInstance();
        testsupport::cAssertRecorder::Clear();
    }
    cPropCreationRequestBroadcastEvent Request(cBaseItem* item, int32_t owner, int32_t raw, uint32_t flags = 0) {
        cPropCreationRequestBroadcastEvent request;
        request.mParams.mInstanceId = MakePropInstanceId(owner, raw);
        // The identity rotation is needed for a request to pass: an all-zero quaternion cannot be
        // normalised and would be refused.
        request.mParams.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
        request.mParams.mItemDefinition = item;
        request.mParams.mFlags = flags;
        return request;
    }
    testsupport::cSpawnItemEnvironment mManager{nullptr};
    cRequestItem mCrate{"Crate", {}};
};

TEST_F(cCreationRequestTest, RequestFlagsMarkTheNewProp) {
    const struct {
        uint32_t mFlags;
        uint32_t mFlag;
        uint32_t mFlag2;
        uint8_t mStateBits;
        bool mDispensed;
    } cases[] = {
        {0x1, cDynamicProp::FLAG_NO_FADE_IN, 0, 0, false},
        {0x1000, 0, 0, 0x20, false},
        {0x4000, cDynamicProp::FLAG_LAUNCHED, 0, 0, false},
        {0x8000, 0, 0, 0x40, false},
        {0x10000, 0, cDynamicProp::FLAG2_WAKES_ON_MOMENTUM, 0, false},
        {0x20000, 0, 0, 0, true},
        {0x40000, cDynamicProp::FLAG_FROZEN, cDynamicProp::FLAG2_NO_SPAWN_ATTACHMENTS | tPropFlags::FLAG2_HIDDEN, 0,
         false},
    };
    // The raw id rises with each request, so no two props in this test ask for the same instance
    // id.
    int32_t raw = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mFlags);
        // The count runs on from row to row, so each row compares the difference and not the
        // total.
        const int32_t dispensed = mManager.GetNumDispensedItems();
        cDynamicProp* prop = mManager.HandleItemCreationRequestEx(Request(&mCrate, 2, raw++, c.mFlags));
        ASSERT_NE(prop, nullptr);
        // Only the bits a row names are compared here, so a row with 0 passes whatever else the
        // prop has set.
        EXPECT_EQ(prop->mTransform->mFlag & c.mFlag, c.mFlag);
        EXPECT_EQ(prop->mTransform->mFlag2 & c.mFlag2, c.mFlag2);
        // The mask 0x60 covers both state bits of the table, so this also proves that the other
        // rows set neither of them.
        EXPECT_EQ(prop->mStateBits & 0x60, c.mStateBits);
        EXPECT_EQ(prop->IsHidden() != 0, c.mFlags == 0x40000);
        EXPECT_EQ(mManager.GetNumDispensedItems() - dispensed, c.mDispensed ? 1 : 0);
    }
    // A velvet rope always wakes on momentum and stands loose, whatever its flags.
    cRequestItem rope("VelvetRope", {});
    // The rope has no class and its request no flags, so only its name tells it from a plain item.
    cDynamicProp* prop = mManager.HandleItemCreationRequestEx(Request(&rope, 2, raw++));
    ASSERT_NE(prop, nullptr);
    EXPECT_NE(prop->mTransform->mFlag2 & cDynamicProp::FLAG2_WAKES_ON_MOMENTUM, 0u);
    EXPECT_EQ(prop->mTransform->mFlag & cDynamicProp::FLAG_STATIC, 0u);
    EXPECT_EQ(prop->mParentValue, -1);
}

// The request's prop state is the prop's creation flags: bit 0 keeps it loose in the world (a level
// placement's default state -1 does), bit 2 protects it.
TEST_F(cCreationRequestTest, TheRequestsPropStateBecomesThePropsCreationFlags) {
    // The state -1 has every bit set, so bit 0 keeps the prop from being static and bit 2 keeps it
    // protected. With 0x4 only bit 2 is set: the prop is static and still protected.
    const struct {
        int32_t mPropState;
        bool mStatic;
        bool mUnprotected;
    } cases[] = {{-1, false, false}, {0, true, true}, {0x1, false, true}, {0x4, true, false}};
    int32_t raw = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mPropState);
        cPropCreationRequestBroadcastEvent request = Request(&mCrate, 2, raw++);
        request.mPropState = c.mPropState;
        cDynamicProp* prop = mManager.HandleItemCreationRequestEx(request);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->mCreationFlags, static_cast<uint32_t>(c.mPropState));
        EXPECT_EQ((prop->mTransform->mFlag & cDynamicProp::FLAG_STATIC) != 0, c.mStatic);
        EXPECT_EQ((prop->mTransform->mFlag & cDynamicProp::FLAG_UNPROTECTED) != 0, c.mUnprotected);
    }
}

TEST_F(cCreationRequestTest, APeersPlacementMustBeFiniteWithARotationThatNormalises) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // All three ask for the same id, which the good request below uses again, so a refusal must
    // leave nothing behind.
    cPropCreationRequestBroadcastEvent bad[3] = {Request(&mCrate, 1, 5), Request(&mCrate, 1, 5),
                                                 Request(&mCrate, 1, 5)};
    bad[0].mParams.mPosition.y = nan;
    bad[1].mParams.mRotation = QUAT(0.0f, inf, 0.0f, 1.0f);
    bad[2].mParams.mRotation = QUAT(0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto& request : bad) {
        EXPECT_EQ(mManager.HandleItemCreationRequestEx(request), nullptr);
        EXPECT_EQ(mManager.GetNextRawInstanceId(1), 0) << "no id is claimed for a refused request";
    }
    cPropCreationRequestBroadcastEvent good = Request(&mCrate, 1, 5);
    // A rotation of the wrong length is not refused but scaled: a w of 3 over a length of 3 gives
    // 1.
    good.mParams.mRotation = QUAT(0.0f, 0.0f, 0.0f, 3.0f);
    cDynamicProp* prop = mManager.HandleItemCreationRequestEx(good);
    ASSERT_NE(prop, nullptr);
    EXPECT_FLOAT_EQ(prop->mTransform->mRotation.w, 1.0f);
}

TEST_F(cCreationRequestTest, APeerNamesOnlyItsOwnOrTheSharedOwner) {
    // The owner sits above the 13 bits of the raw id, so owner 4 with raw id 9 is 32777. Owner 4
    // is the shared one, which sender 2 may name, while sender 1 may name neither 2 nor 5. Sender
    // -1 is held to no owner, not even to those above 4.
    const struct {
        int32_t mOwner;
        int32_t mSender;
        bool mAllowed;
    } cases[] = {{1, 1, true}, {4, 2, true}, {2, 1, false}, {5, 1, false}, {3, -1, true}, {7, -1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(cEnvironmentManager::IsCreationOwnerAllowed((c.mOwner << 13) | 9, c.mSender), c.mAllowed)
            << c.mOwner << " from " << c.mSender;
}

TEST_F(cCreationRequestTest, APiecesMeshToEnableMustBeAMeshOfItsModel) {
    cRequestItem piece("CratePiece", {"cPortableItem"});
    testsupport::cPropModelBuilder builder;
    builder.Mesh("door_left", false).Mesh("COL_left", true).Mesh("door_right", false);
    const cModel model = builder.Build();
    cTransModel instance(&model);
    // The model has meshes 0 to 2, so 1 is a mesh, 3 is one past the last and -7 is below the
    // first. The offsets in the raw id keep it positive and distinct: 31, 33 and 23.
    for (int32_t index : {1, 3, -7}) {
        cPropCreationRequestBroadcastEvent request = Request(&piece, 0, 20 + index + 10);
        request.SetMirror(&mCrate, MakePropInstanceId(0, 3), 0, index);
        cDynamicProp* prop = mManager.HandleItemCreationRequestEx(request);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->mParentItemDef, &mCrate);
        EXPECT_EQ(prop->mParentPropId, MakePropInstanceId(0, 3));
        cPortableProp* portable = GetPortableProp(prop);
        ASSERT_NE(portable, nullptr);
        // The model must be in place before the index is set, since the index is checked against
        // its meshes. An index outside them becomes -1, though the request itself was accepted.
        prop->mModelInstance = &instance;
        portable->SetMeshIndexToEnable(request.mMirroredMeshIndexToEnable);
        EXPECT_EQ(portable->GetMeshIndexToEnable(), index == 1 ? 1 : -1);
        // A part count from a peer or a save stops at the model's meshes.
        portable->ApplyPartMask(0x5, 40);
        EXPECT_EQ(portable->GetPartCount(), 3);
        // Mask 0x5 has bits 0 and 2 set, which keeps those meshes shown, so mesh 1 alone is
        // hidden, as 0x2.
        EXPECT_EQ(instance.mHiddenMeshes, 0x2u);
        // The instance is local to this test while the prop lives until TearDown, so the prop must
        // let go of it. The hidden meshes are cleared because the next round uses the same
        // instance.
        prop->mModelInstance = nullptr;
        instance.mHiddenMeshes = 0;
    }
}

TEST_F(cCreationRequestTest, AReplacementPropIsMadeHereHiddenAndFrozenAtItsReference) {
    cRequestItem handle("Handle", {});
    mManager.mItems["Handle"] = &handle;
    cDynamicProp* reference = mManager.HandleItemCreationRequestEx(Request(&mCrate, 4, 70));
    ASSERT_NE(reference, nullptr);
    reference->mSubType = 6;
    reference->mTransform->mPosition = COORD3(3.0f, 1.0f, -2.0f);

    // Starting from the reference rather than null makes it visible whether a failed spawn writes
    // to the pointer.
    cDynamicProp* out = reference;
    EXPECT_EQ(mManager.SpawnReplacementProp(out, "NoSuchItem", reference, true, false), nullptr);
    EXPECT_EQ(out, reference) << "an unknown item leaves out as it was";

    // The next raw id of owner 4 is read before the spawn, so the new prop's id can be foretold
    // exactly.
    const int32_t shared = mManager.GetNextRawInstanceId(4);
    cDynamicProp* made = mManager.SpawnReplacementProp(out, "Handle", reference, true, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(out, made);
    EXPECT_EQ(made->GetInstanceId(), MakePropInstanceId(4, shared));
    EXPECT_EQ(made->mSubType, 6) << "no alternate texture: the reference's sub type";
    EXPECT_FLOAT_EQ(made->mTransform->mPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(made->mTransform->mPosition.z, -2.0f);
    EXPECT_EQ(made->IsHidden(), 1);
    EXPECT_NE(made->mTransform->mFlag & cDynamicProp::FLAG_NO_FADE_IN, 0u);
    ASSERT_NE(made->mControl, nullptr);
    EXPECT_NE(*made->mControl & cEnvironmentManager::NET_CONTEXT_LINKED_HIDDEN, 0u);

    // This item has a texture sub type of its own, 3, which the prop takes in place of the
    // reference's 6.
    cRequestItem painted("Painted", {}, 3);
    mManager.mItems["Painted"] = &painted;
    cDynamicProp* own = mManager.SpawnReplacementProp(out, "Painted", reference, false, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->mSubType, 3);
    // Bits 13 to 15 of the id hold the owner, here the local player and not the reference's owner
    // 4.
    EXPECT_EQ((own->GetInstanceId() >> 13) & 7, mManager.GetLocalPlayerIndex());
}

}  // namespace

TEST(PropPlacementAngle, TheAngleIsTwiceTheArcCosineOfW) {
    struct {
        float halfAngle;  // about the vertical axis
        float angle;
    } const cases[] = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.5707964f, 3.1415927f}};
    for (const auto& c : cases) {
        tDynamicPropParams params;
        // A quaternion stores the cosine of half the angle in w: a half angle of 0.5 gives w of
        // about 0.878, whose arc cosine doubled is 1.0. At a quarter turn w is about 0 and the
        // angle is pi.
        params.mRotation = QUAT(0.0f, std::sin(c.halfAngle), 0.0f, std::cos(c.halfAngle));
        EXPECT_NEAR(params.GetQuaternionAngle(), c.angle, 1e-5f) << c.halfAngle;
    }
}
