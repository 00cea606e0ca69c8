// The clothing model slots' release: every piece of every slot of the tree once, the first child's
// subtree only when asked, and each heap only after its own pieces and its children's heaps.
#include "source/common/ai/clothingmanager/clothingmodelslots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

constexpr uint32_t HEAP_BYTES = 0x8000;

class ClothingModelSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mSavedFinal = gFinal;
        gFinal = 0;
    }
    void TearDown() override {
        gFinal = mSavedFinal;
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        EXPECT_TRUE(cAssertRecorder::Take().empty());
    }
    // Piece 0 of the slot gets a model and a texture set, each with a second reference held by the test,
    // so that one release leaves exactly one.
    void LoadPiece(tClothingModelSlot& slot, const std::string& name) {
        cSubmitRender& render = cSubmitRender::Instance();
        slot.mModels[0] = render.GetModelRecordManager().Allocate(("m_" + name).c_str());
        slot.mTextureSets[0] = render.GetTextureSetManager()->AllocateTextureSet(("t_" + name).c_str(), 0);
        ASSERT_NE(slot.mModels[0], -1);
        ASSERT_NE(slot.mTextureSets[0], -1);
        render.AddReference(slot.mModels[0]);
        render.AddTextureSetReference(slot.mTextureSets[0]);
        mModels.push_back(slot.mModels[0]);
        mSets.push_back(slot.mTextureSets[0]);
    }
    // The test's own references: each handle must have been released once by the slots.
    void ExpectReleasedOnceAndDrop(size_t first, size_t count) {
        cSubmitRender& render = cSubmitRender::Instance();
        for (size_t i = first; i < first + count; ++i) {
            EXPECT_EQ(render.GetReferences(mModels[i]), 1) << "model " << i;
            EXPECT_EQ(render.GetTextureSetReferences(mSets[i]), 1) << "texture set " << i;
        }
    }
    void DropAll() {
        cSubmitRender& render = cSubmitRender::Instance();
        for (int32_t model : mModels) render.ReleaseModel(model);
        for (int32_t set : mSets) render.ReleaseTextureSet(set, true);
    }
    // A heap on a block of the parent heap (or of the default heap for the root), a quarter of the
    // parent's size so that it fits with the heap's overhead.
    static void MakeHeap(tClothingModelSlot& slot, const char* name, const tClothingModelSlot* parent) {
        const uint32_t bytes = parent != nullptr ? parent->mHeapSize / 4 : HEAP_BYTES;
        slot.mHeapBlock =
            parent != nullptr ? new (MAP_RENDER, parent->mHeap, MEM_PERM, 16) uint8_t[bytes] : new uint8_t[bytes];
        ASSERT_NE(slot.mHeapBlock, nullptr);
        slot.mHeapBlockSize = bytes;
        slot.mHeap = cMemSystem::RegisterHeap(slot.mHeapBlock, bytes, name, 0);
        ASSERT_GT(slot.mHeap, 0);
        slot.mHeapSize = bytes;
        slot.mHeapState = 0;
    }
    static void ExpectEmpty(const tClothingModelSlot& slot) {
        for (int32_t piece = 0; piece < tClothingModelSlot::NUM_PIECES; ++piece) {
            EXPECT_EQ(slot.mModels[piece], -1);
            EXPECT_EQ(slot.mTextureSets[piece], -1);
            EXPECT_EQ(slot.mInstances[piece], nullptr);
        }
        EXPECT_EQ(slot.mHeapBlock, nullptr);
        EXPECT_EQ(slot.mHeapBlockSize, 0u);
        EXPECT_EQ(slot.mHeapSize, 0u);
        EXPECT_EQ(slot.mHeapState, 13);
        EXPECT_EQ(slot.mHeap, -1);
    }

    uint8_t mSavedFinal = 0;
    std::vector<int32_t> mModels;
    std::vector<int32_t> mSets;
};

TEST_F(ClothingModelSlotTest, ReleasesEverySlotOfTheTreeOnce) {
    // root holds a and b (siblings); b holds c. The root's own sibling s is released too.
    tClothingModelSlot root, a, b, c, s;
    root.mFirstChild = &a;
    root.mNext = &s;
    a.mNext = &b;
    b.mFirstChild = &c;
    for (auto [slot, name] : {std::pair{&root, "root"}, {&a, "a"}, {&b, "b"}, {&c, "c"}, {&s, "s"}})
        LoadPiece(*slot, name);
    // The slots own their instances: the release deletes them (a leak would be reported at exit).
    a.mInstances[0] = new cModel();
    c.mInstances[15] = new cModel();

    ReleaseClothingModelSlot(&root, true);
    ExpectReleasedOnceAndDrop(0, mModels.size());
    for (const tClothingModelSlot* slot : {&root, &a, &b, &c, &s}) ExpectEmpty(*slot);
    // A second release finds nothing left to release.
    ReleaseClothingModelSlot(&root, true);
    ExpectReleasedOnceAndDrop(0, mModels.size());
    DropAll();
}

TEST_F(ClothingModelSlotTest, ChildrenStayUnlessAsked) {
    tClothingModelSlot root, child, sibling;
    root.mFirstChild = &child;
    root.mNext = &sibling;
    LoadPiece(root, "root");
    LoadPiece(child, "child");
    LoadPiece(sibling, "sibling");

    ReleaseClothingModelSlot(&root, false);
    cSubmitRender& render = cSubmitRender::Instance();
    EXPECT_EQ(root.mModels[0], -1);
    EXPECT_EQ(sibling.mModels[0], -1);
    EXPECT_EQ(render.GetReferences(mModels[0]), 1);
    EXPECT_EQ(render.GetReferences(mModels[2]), 1);
    // The child keeps its pieces and both references.
    EXPECT_EQ(child.mModels[0], mModels[1]);
    EXPECT_EQ(render.GetReferences(mModels[1]), 2);
    EXPECT_EQ(render.GetTextureSetReferences(mSets[1]), 2);

    ReleaseClothingModelSlot(&child, false);
    EXPECT_EQ(render.GetReferences(mModels[1]), 1);
    DropAll();
}

TEST_F(ClothingModelSlotTest, HeapsGoAfterTheirChildrenAndOnlyLeftoversAreDumped) {
    tClothingModelSlot root, child, leaf;
    root.mFirstChild = &child;
    child.mFirstChild = &leaf;
    MakeHeap(root, "Clothing heap root", nullptr);
    MakeHeap(child, "Clothing heap child", &root);
    MakeHeap(leaf, "Clothing heap leaf", &child);
    LoadPiece(leaf, "leaf");
    const int32_t leafHeap = leaf.mHeap;
    const int32_t rootHeap = root.mHeap;
    // A load the leaf never gave back.
    void* leak = cMemSystem::Allocate(64, MEM_PERM, leaf.mHeap, MAP_RENDER, "leaked piece");
    ASSERT_NE(leak, nullptr);

    testing::internal::CaptureStdout();
    ReleaseClothingModelSlot(&root, true);
    const std::string log = testing::internal::GetCapturedStdout();

    // The child and leaf blocks lived in the root's and the child's heaps: they were freed first, so only
    // the leaf's leftover is dumped.
    EXPECT_NE(log.find("Begin Mem Dump, Heap " + std::to_string(leafHeap) + " (Clothing heap leaf)"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("(Clothing heap child)"), std::string::npos) << log;
    EXPECT_EQ(log.find("(Clothing heap root)"), std::string::npos) << log;
    EXPECT_EQ(cMemSystem::GetHeapSize(rootHeap), 0u);
    EXPECT_EQ(cMemSystem::GetHeapSize(leafHeap), 0u);
    for (const tClothingModelSlot* slot : {&root, &child, &leaf}) ExpectEmpty(*slot);
    ExpectReleasedOnceAndDrop(0, 1);
    DropAll();
}

TEST_F(ClothingModelSlotTest, HeapStaysWhileChildrenLiveInIt) {
    // The child's heap is a block of the root's: freeing the root's block while the child stays would
    // leave the child's heap in freed memory.
    tClothingModelSlot root, child;
    root.mFirstChild = &child;
    MakeHeap(root, "Clothing heap root", nullptr);
    MakeHeap(child, "Clothing heap child", &root);
    LoadPiece(root, "root");
    LoadPiece(child, "child");
    const int32_t rootHeap = root.mHeap;
    const int32_t childHeap = child.mHeap;
    uint8_t* const rootBlock = root.mHeapBlock;

    testing::internal::CaptureStdout();
    ReleaseClothingModelSlot(&root, false);
    std::string log = testing::internal::GetCapturedStdout();
    // The root's pieces went; its heap stayed, and one line says why.
    EXPECT_EQ(root.mModels[0], -1);
    EXPECT_EQ(cSubmitRender::Instance().GetReferences(mModels[0]), 1);
    EXPECT_EQ(root.mHeap, rootHeap);
    EXPECT_EQ(root.mHeapBlock, rootBlock);
    EXPECT_EQ(root.mHeapState, 0);
    EXPECT_GT(cMemSystem::GetHeapSize(rootHeap), 0u);
    const std::string kept = "Clothing slot heap " + std::to_string(rootHeap) + " kept";
    const size_t first = log.find(kept);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(kept, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Begin Mem Dump"), std::string::npos) << log;
    // The child is whole and its heap still takes loads.
    EXPECT_EQ(child.mModels[0], mModels[1]);
    void* load = cMemSystem::Allocate(64, MEM_PERM, childHeap, MAP_RENDER, "child load");
    ASSERT_NE(load, nullptr);
    cMemSystem::Free(load);

    // The child goes, then the root's heap with it: nothing is left in either to dump.
    testing::internal::CaptureStdout();
    ReleaseClothingModelSlot(&child, false);
    ReleaseClothingModelSlot(&root, true);
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Begin Mem Dump"), std::string::npos) << log;
    EXPECT_EQ(log.find("kept"), std::string::npos) << log;
    EXPECT_EQ(cMemSystem::GetHeapSize(rootHeap), 0u);
    EXPECT_EQ(cMemSystem::GetHeapSize(childHeap), 0u);
    for (const tClothingModelSlot* slot : {&root, &child}) ExpectEmpty(*slot);
    ExpectReleasedOnceAndDrop(0, 2);
    DropAll();
}

}  // namespace
