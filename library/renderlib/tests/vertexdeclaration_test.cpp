// Vertex declarations: sharing by elements, sizes, the fixed-function twins and refused lists.
#include "library/renderlib/common/vertexdeclaration.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/systemlib/common/hash.h"
#include "platform/graphics/graphics.h"

namespace {

using namespace graphics;

// Exercises the declaration manager against a null device that counts creation calls and live
// objects and can be told to fail, so sharing and release are checked on both sides. Each test
// starts with an empty manager, creates declarations from element lists, and reads back the
// record, vertex size or remap behind the returned handle. Releasing goes through a pointer to the
// handle and overwrites it, so tests copy a handle first when they need it afterwards.
constexpr tVertexElement Element(uint16_t offset, uint8_t type, uint8_t usage, uint8_t index = 0) {
    return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// Position, blend weights, blend indices, normal and colour: 48 bytes.
const tVertexElement SKINNED[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                  Element(12, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT),
                                  Element(28, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES),
                                  Element(32, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                                  Element(44, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                  D3DDECL_END};
const tVertexElement PACKED[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                 Element(12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), D3DDECL_END};

class VertexDeclarationTest : public ::testing::Test {
protected:
    // Declared before mManager, which takes its address: members are built in this order and
    // destroyed in reverse, so the device outlives the manager.
    cNullDevice mDevice;
    cVertexDeclarationManager mManager{&mDevice};
};

TEST_F(VertexDeclarationTest, IdenticalElementsShareOneRecordAndReleaseClearsTheHandle) {
    int32_t first = mManager.CreateVertexDeclaration(PACKED);
    int32_t second = mManager.CreateVertexDeclaration(PACKED);
    ASSERT_NE(first, -1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(mManager.GetObject(first).GetRefCount(), 2);
    // The hash covers the two real elements and leaves out the end marker.
    EXPECT_EQ(mManager.GetObject(first).mHash, ComputeCrcBits(PACKED, 2 * sizeof(tVertexElement), 0, 0xEDB88320u));
    EXPECT_EQ(mManager.GetVertexSize(first), 20);
    // One device call for two creates: the second only raised the reference count, and no separate
    // twin was made.
    EXPECT_EQ(mDevice.CountCalls(eCall::CreateVertexDeclaration), 1);
    // A packed layout without blend data is its own twin and holds no reference on itself.
    EXPECT_EQ(mManager.GetRemap(first).mHandle, first);
    EXPECT_EQ(mManager.GetRemap(first).mVertexSize, 20);

    // Handle and device object are read now, because the releases below write -1 into the
    // variables and the last one drops the record.
    const int32_t kept = first;
    const tObject object = mManager.GetDeviceDeclaration(kept);
    mManager.ReleaseVertexDeclaration(&first);
    EXPECT_EQ(first, -1);
    mManager.ReleaseVertexDeclaration(&first);  // through the same variable: nothing
    // Still 1: the call with -1 did not take away the reference that second holds.
    EXPECT_EQ(mManager.GetObject(kept).GetRefCount(), 1);
    mManager.ReleaseVertexDeclaration(&second);
    EXPECT_FALSE(mManager.IsValid(kept));
    EXPECT_FALSE(mDevice.IsLive(object));
}

TEST_F(VertexDeclarationTest, TheTwinDropsBlendDataAndPacksTheRest) {
    int32_t skinned = mManager.CreateVertexDeclaration(SKINNED);
    ASSERT_NE(skinned, -1);
    EXPECT_EQ(mManager.GetVertexSize(skinned), 48);
    const tVertexDeclRemap& remap = mManager.GetRemap(skinned);
    ASSERT_NE(remap.mHandle, -1);
    ASSERT_NE(remap.mHandle, skinned);
    // Position 12, normal 12 and colour 4 make 28; the 16 bytes of weights and 4 of indices are
    // gone from the 48.
    EXPECT_EQ(remap.mVertexSize, 28);
    EXPECT_EQ(remap.mFlags, tVertexDeclRemap::HAS_NORMAL | tVertexDeclRemap::HAS_COLOUR);
    const tVertexDeclarationRecord& twin = mManager.GetObject(remap.mHandle);
    // Position, normal, colour and the end marker, which mElementCount includes.
    ASSERT_EQ(twin.mElementCount, 4);
    EXPECT_EQ(twin.mElements[0].mOffset, 0);
    // Normal moves from offset 32 to 12 and colour from 44 to 24, closing the gap the blend data
    // left.
    EXPECT_EQ(twin.mElements[1].mOffset, 12);
    EXPECT_EQ(twin.mElements[1].mUsage, D3DDECLUSAGE_NORMAL);
    EXPECT_EQ(twin.mElements[2].mOffset, 24);
    EXPECT_EQ(twin.mElements[2].mUsage, D3DDECLUSAGE_COLOR);
    EXPECT_EQ(mManager.GetFixedFunctionDeclaration(skinned), twin.mDeclaration);
    // The twin goes with the declaration it was made for.
    const int32_t twinHandle = remap.mHandle;
    mManager.ReleaseVertexDeclaration(&skinned);
    EXPECT_FALSE(mManager.IsValid(twinHandle));
    EXPECT_EQ(mManager.GetCount(), 0);
}

TEST_F(VertexDeclarationTest, AHashMatchSharesOnlyEqualElements) {
    // Two lists with one hash: the second must get a record of its own.
    const int32_t first = mManager.CreateVertexDeclaration(PACKED);
    ASSERT_NE(first, -1);
    tVertexDeclarationRecord* record = mManager.GetRecord(first);
    const tVertexElement other[] = {Element(0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION), D3DDECL_END};
    // Forces the collision: the record of PACKED now carries the hash of other, so a lookup by
    // hash alone would return first. The 1 leaves out the end marker.
    record->mHash = cVertexDeclarationManager::HashElements(other, 1);
    const int32_t second = mManager.CreateVertexDeclaration(other);
    EXPECT_NE(second, -1);
    EXPECT_NE(second, first);
    EXPECT_EQ(mManager.GetVertexSize(second), 16);
}

TEST_F(VertexDeclarationTest, RefusedListsAndAFullTableGiveMinusOne) {
    // D3D9 numbers its data types 0 to 16 and its usages 0 to 13, so 17 here and 14 below are each
    // the first value past the end.
    const tVertexElement badType[] = {Element(0, 17, D3DDECLUSAGE_POSITION), D3DDECL_END};
    const tVertexElement badUsage[] = {Element(0, D3DDECLTYPE_FLOAT3, 14), D3DDECL_END};
    // Every entry is an element, so the search for the marker has to stop at
    // MAX_NUM_VERTEX_ELEMENTS; the vector holds nothing beyond that.
    std::vector<tVertexElement> noEnd(MAX_NUM_VERTEX_ELEMENTS, Element(0, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD));
    std::vector<tVertexElement> justFits(MAX_NUM_VERTEX_ELEMENTS - 1,
                                         Element(0, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD));
    justFits.push_back(D3DDECL_END);
    testing::internal::CaptureStdout();
    EXPECT_EQ(mManager.CreateVertexDeclaration(badType), -1);
    EXPECT_EQ(mManager.CreateVertexDeclaration(badUsage), -1);
    EXPECT_EQ(mManager.CreateVertexDeclaration(noEnd.data()), -1);
    EXPECT_EQ(mManager.CreateVertexDeclaration(nullptr), -1);
    EXPECT_EQ(cVertexDeclarationManager::CountElements(justFits.data()), MAX_NUM_VERTEX_ELEMENTS - 1);
    // The device refuses more than it can hold: no record is kept.
    EXPECT_EQ(mManager.CreateVertexDeclaration(justFits.data()), -1);
    EXPECT_EQ(mManager.GetCount(), 0);
    // Makes the next device creation fail; the count of 0 afterwards shows that no record was left
    // behind.
    mDevice.ScriptCreationFailures(1);
    EXPECT_EQ(mManager.CreateVertexDeclaration(PACKED), -1);
    EXPECT_EQ(mManager.GetCount(), 0);

    // Each offset differs, up to 127 * 4 = 508, so no list shares the record of another and the
    // table fills up.
    for (int32_t i = 0; i < cVertexDeclarationManager::CAPACITY; ++i) {
        const tVertexElement one[] = {Element(static_cast<uint16_t>(i * 4), D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD),
                                      D3DDECL_END};
        mManager.CreateVertexDeclaration(one);
    }
    // Differs from each list created in the loop, so it needs a new record and cannot succeed by
    // sharing.
    const tVertexElement more[] = {Element(0, D3DDECLTYPE_SHORT2, D3DDECLUSAGE_TEXCOORD, 3), D3DDECL_END};
    EXPECT_EQ(mManager.CreateVertexDeclaration(more), -1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("all 128 records are taken"), std::string::npos);
    EXPECT_NE(log.find("no end marker"), std::string::npos);
    mManager.ReleaseEverything();
    EXPECT_EQ(mManager.GetCount(), 0);
    EXPECT_EQ(mDevice.GetLiveObjectCount(), 0);
}

}  // namespace
