// Spawn requests: the defaults, the name cut, the id settled and the creation event built from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

namespace {

// An item whose props default to a texture variant.
class cVariantItem : public cPhysicsItem {
public:
    // The sub type a request falls back on when it asks for 0. Tests set it to 0 to keep the sub
    // type bit out of the event.
    int32_t GetTextureSubType() const override { return mDefaultSubType; }
    int32_t mDefaultSubType = 0;
};

// Looks items up in a plain list and keeps the creation events instead of sending them, so the
// tests see exactly what a request turned into and no prop is made.
class cSpawnEnvironment : public cEnvironmentManager {
public:
    cSpawnEnvironment() : cEnvironmentManager(nullptr) {}
    // Null for an unknown name is what makes the request fail.
    cBaseItem* FindSpawnItem(const char* name) const override {
        for (cBaseItem* item : mItems)
            if (std::string(item->GetName()) == name) return item;
        return nullptr;
    }
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char* file, int32_t line) override {
        // The event is copied because the caller's one need not outlive the call. Growing the
        // vector may move the earlier copies, so a reference into it holds only until the next
        // request.
        mSent.push_back(event);
        mLines.push_back(std::string(file) + ":" + std::to_string(line));
    }
    std::vector<cBaseItem*> mItems;
    std::vector<cPropCreationRequestBroadcastEvent> mSent;
    std::vector<std::string> mLines;
};

class PropSpawnRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        mItem.SetName("Pylon", 5);
        mItem.SetNameHash(HashName("Pylon"));
        mItem.mDefaultSubType = 3;
        mMirror.SetName("Bench", 5);
        mManager.mItems = {&mItem, &mMirror};
        mManager.Init();
    }
    // The items are declared before the manager, which keeps bare pointers to them, and so they
    // outlive it.
    cVariantItem mItem;
    cVariantItem mMirror;
    cSpawnEnvironment mManager;
};

TEST_F(PropSpawnRequestTest, InitSetsTheDefaultsAndSetCutsTheName) {
    tPropSpawnRequest request;
    EXPECT_EQ(request.mOwner, 4);
    EXPECT_EQ(request.mRawInstanceId, -1);
    EXPECT_EQ(request.mBreakableSpawnCategory, -1);
    EXPECT_EQ(request.mPropState, -1);
    EXPECT_EQ(request.mMirroredParentPropId, -1);
    EXPECT_EQ(request.mRoutingMode, BROADCAST_NORMAL);
    EXPECT_STREQ(request.mItemName, "");
    // 70 characters are cut to 63 and the text stays terminated, as the conversion to std::string
    // needs.
    const std::string longName(70, 'x');
    request.mFlags = 0x1;
    request.Set(longName.c_str(), COORD3(1, 2, 3), 0x4, 7);
    EXPECT_EQ(std::string(request.mItemName), std::string(63, 'x'));
    // Set replaces the flags instead of adding to them: 0x1 from before is gone.
    EXPECT_EQ(request.mFlags, 0x4u);
    EXPECT_EQ(request.mSubType, 7);
    // The id packs the owner above 13 bits of raw id: (2 << 13) | 99 is 16483, which splits back
    // into 2 and 99.
    request.SetFromInstanceId((2 << 13) | 99);
    EXPECT_EQ(request.mOwner, 2);
    EXPECT_EQ(request.mRawInstanceId, 99);
    // A mirrored parent needs both an item and a prop id. With the id -1 here, or the null item
    // below, the call leaves the flags as they were.
    request.SetMirroredParent(&mMirror, -1, 1, 1);
    EXPECT_EQ(request.mFlags, 0x4u);
    request.SetMirroredParent(nullptr, 5, 1, 1);
    EXPECT_EQ(request.mFlags, 0x4u);
}

TEST_F(PropSpawnRequestTest, AnUnknownNameSendsNothingAndUsesNoId) {
    tPropSpawnRequest request;
    request.Set("Nothing", COORD3(0, 0, 0), 0, 0);
    // Peeking does not use the id up, so the same value after the failed request proves that the
    // name is looked up before an id is taken.
    const int32_t next = mManager.PeekNextInstanceId(mManager.GetLocalPlayerIndex());
    EXPECT_EQ(mManager.RequestSpawnProp(request, "here", 1), -1);
    EXPECT_TRUE(mManager.mSent.empty());
    EXPECT_EQ(mManager.PeekNextInstanceId(mManager.GetLocalPlayerIndex()), next);
}

TEST_F(PropSpawnRequestTest, AnAllocatedIdGoesWithTheRequestsRoutingAGivenOneLocalOnly) {
    tPropSpawnRequest request;
    request.Set("Pylon", COORD3(1, 2, 3), 0, 0);
    request.mRoutingMode = BROADCAST_NET_ONLY;
    // The raw id is still -1, so the manager allocates one under the local player's index and
    // leaves the request itself unchanged. Sending the same request again therefore gives a
    // different id.
    const int32_t id = mManager.RequestSpawnProp(request, "spawner", 42);
    ASSERT_EQ(mManager.mSent.size(), 1u);
    const cPropCreationRequestBroadcastEvent& event = mManager.mSent[0];
    EXPECT_EQ(event.mParams.mInstanceId, id);
    // The owner sits in the three bits above the low 13.
    EXPECT_EQ((id >> 13) & 0x7, mManager.GetLocalPlayerIndex());
    EXPECT_EQ(event.mRoutingMode, BROADCAST_NET_ONLY);
    EXPECT_EQ(event.mParams.mPosition, COORD3(1, 2, 3));
    EXPECT_EQ(event.mParams.mItemDefinition, &mItem);
    EXPECT_STREQ(event.mParams.mName.GetText(), "Pylon");
    EXPECT_EQ(mManager.mLines[0], "spawner:42");
    EXPECT_NE(mManager.RequestSpawnProp(request, "spawner", 42), id);

    // The id is now 32768 + 77 = 32845. The request still says BROADCAST_NET_ONLY, but a given id
    // overrides that routing.
    request.SetInstanceId(4, 77);
    EXPECT_EQ(mManager.RequestSpawnProp(request, "spawner", 43), (4 << 13) | 77);
    EXPECT_EQ(mManager.mSent.back().mRoutingMode, BROADCAST_LOCAL_ONLY);
}

TEST_F(PropSpawnRequestTest, RequestFlagsAndOptionalFieldsBecomeEventFlags) {
    using tEvent = cPropCreationRequestBroadcastEvent;
    // Creation bit 0x1 is set unless the request has 0x4. Request bit 0x1 adds 0x2, bit 0x20 adds
    // 0x44000, and bit 0x2 changes nothing. So 0x5 gives 0x2 alone: its 0x4 drops the base bit and
    // its 0x1 adds the other.
    struct tCase {
        uint32_t mRequestFlags;
        uint32_t mCreationFlags;
    } cases[] = {{0x0, 0x1}, {0x1, 0x3}, {0x4, 0x0}, {0x2, 0x1}, {0x24, 0x44000}, {0x5, 0x2}};
    for (const tCase& c : cases) {
        tPropSpawnRequest request;
        request.Set("Pylon", COORD3(0, 0, 0), c.mRequestFlags, 0);
        // With a default other than 0 the sub type bit would appear in each result and hide the
        // mapping tested here.
        mItem.mDefaultSubType = 0;
        mManager.RequestSpawnProp(request, "f", 1);
        EXPECT_EQ(mManager.mSent.back().mParams.mFlags, c.mCreationFlags) << c.mRequestFlags;
    }
    // Sub type 0 takes the definition's default; the optional fields mark their bits.
    mItem.mDefaultSubType = 3;
    tPropSpawnRequest request;
    // Request flag 0x4 keeps the base bit out, so the sum below holds only the bits of the
    // optional fields.
    request.Set("Pylon", COORD3(0, 0, 0), 0x4, 0);
    request.mBreakableSpawnCategory = 2;
    request.mPropState = 5;
    request.mOpCode = 9;
    mManager.RequestSpawnProp(request, "f", 1);
    const tEvent& event = mManager.mSent.back();
    EXPECT_EQ(event.mParams.mFlags, tEvent::FLAG_BREAKABLE_SPAWN_CATEGORY | tEvent::FLAG_SUB_TYPE |
                                        tEvent::FLAG_PROP_STATE | tEvent::FLAG_OP_CODE);
    EXPECT_EQ(event.mSubType, 3);
    EXPECT_EQ(event.mBreakableSpawnCategory, 2);
    EXPECT_EQ(event.mPropState, 5);
    EXPECT_EQ(event.mOpCode, 9);
    // A mirrored parent overrides the sub type.
    request.Set("Pylon", COORD3(0, 0, 0), 0x4, 6);
    // Set comes first because it replaces the flags. The sub type it gives is 6, but the event
    // carries the 8 from here.
    request.SetMirroredParent(&mMirror, 123, 8, 2);
    mManager.RequestSpawnProp(request, "f", 1);
    const tEvent& mirrored = mManager.mSent.back();
    EXPECT_EQ(mirrored.mSubType, 8);
    EXPECT_NE(mirrored.mParams.mFlags & tEvent::FLAG_MIRROR, 0u);
    EXPECT_EQ(mirrored.mMirroredItemDefinition, &mMirror);
    EXPECT_EQ(mirrored.mMirroredParentPropId, 123);
    EXPECT_EQ(mirrored.mMirroredMeshIndexToEnable, 2);
}

// Keeps the base class's sending, unlike the environment above. With no scene to broadcast
// through, the creation is carried out within the call, so the prop can be looked up by its id as
// soon as the request returns.
TEST(PropSpawnAlone, WithoutABroadcastManagerTheRequestIsHandledHere) {
    class cAloneEnvironment : public cEnvironmentManager {
    public:
        cAloneEnvironment() : cEnvironmentManager(nullptr) {}
        // Any name finds the one item, so this test does not depend on the lookup.
        cBaseItem* FindSpawnItem(const char*) const override { return mItem; }
        cBaseItem* mItem = nullptr;
    } manager;
    cVariantItem item;
    item.SetName("Pylon", 5);
    manager.mItem = &item;
    manager.Init();
    tPropSpawnRequest request;
    request.Set("Pylon", COORD3(4, 0, 0), 0, 0);
    const int32_t id = manager.RequestSpawnProp(request, "f", 1);
    cProp* prop = manager.GetPropByInstanceId(id);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->mTransform->mPosition, COORD3(4, 0, 0));
}

}  // namespace
