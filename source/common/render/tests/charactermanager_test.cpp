// Character slots: finding a slot by its heap within one tier, emptying it, and finishing a character
// (its heap measured and logged against its budget, its load buffer given back).
#include "source/common/render/charactermanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

class CharacterSlotTest : public ::testing::Test {
protected:
    void SetUp() override { Manager().ResetSlots(); }
    void TearDown() override { Manager().ResetSlots(); }
    static cCharacterManager& Manager() { return cCharacterManager::Instance(); }
};

TEST_F(CharacterSlotTest, FindSlotSearchesOnlyTheAskedTier) {
    cCharacterManager& manager = Manager();
    ASSERT_EQ(manager.GetSlot(2, cCharacterManager::NUM_TIER2_SLOTS), nullptr);
    ASSERT_EQ(manager.GetSlot(3, 0), nullptr);
    manager.GetSlot(1, 2)->mHeapIndex = 40;
    manager.GetSlot(2, cCharacterManager::NUM_TIER2_SLOTS - 1)->mHeapIndex = 41;
    EXPECT_EQ(manager.FindSlot(1, 40), manager.GetSlot(1, 2));
    EXPECT_EQ(manager.FindSlot(2, 41), manager.GetSlot(2, cCharacterManager::NUM_TIER2_SLOTS - 1));
    EXPECT_EQ(manager.FindSlot(1, 41), nullptr) << "tier 1 never finds a tier-2 slot";
    EXPECT_EQ(manager.FindSlot(0, 41), nullptr) << "any tier but 2 is tier 1";
    EXPECT_EQ(manager.FindSlot(2, 40), nullptr);
    EXPECT_EQ(manager.FindSlot(0, 40), manager.GetSlot(1, 2));
}

TEST_F(CharacterSlotTest, ResetEmptiesTheSlotButKeepsItsHeap) {
    tCharacterSlot& slot = *Manager().GetSlot(2, 0);
    slot.mHeapIndex = 12;
    slot.mName = "zombie_cop";
    slot.mModelHandle = 3;
    slot.mTextureSetHandle = 4;
    slot.mInstanceInUse[5] = 1;
    slot.mBytesUsed = 99;
    slot.mFinished = 1;
    slot.Reset();
    EXPECT_EQ(slot.mHeapIndex, 12);
    EXPECT_EQ(slot.mName, nullptr);
    EXPECT_EQ(slot.mModelHandle, -1);
    EXPECT_EQ(slot.mTextureSetHandle, -1);
    EXPECT_EQ(slot.mInstanceInUse[5], 0);
    EXPECT_EQ(slot.mBytesUsed, 0u);
    EXPECT_EQ(slot.mFinished, 0);
}

TEST_F(CharacterSlotTest, FinishingMeasuresTheHeapAndFreesTheLoadBuffer) {
    testsupport::cTestHeap heap(1 << 20, "NPC heap");
    ASSERT_GT(heap.Index(), 0);
    cCharacterManager& manager = Manager();
    tCharacterSlot& slot = *manager.GetSlot(1, 0);
    slot.mHeapIndex = heap.Index();
    slot.mName = "survivor_nurse";
    EXPECT_FALSE(manager.FinishCharacter(1, heap.Index())) << "no handles yet";
    slot.mModelHandle = 7;
    EXPECT_FALSE(manager.FinishCharacter(1, heap.Index())) << "no texture set yet";
    EXPECT_FALSE(manager.FinishCharacter(2, heap.Index())) << "not a tier-2 heap";
    slot.mTextureSetHandle = 8;

    uint8_t* model = new (MAP_RENDER, heap.Index(), MEM_PERM) uint8_t[300000];
    ASSERT_NE(model, nullptr);
    slot.mLoadBuffer = new (MAP_TEMP, heap.Index(), MEM_TEMP) uint8_t[6144];
    slot.mLoadBufferSize = 6144;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager.FinishCharacter(1, heap.Index()));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slot.mLoadBuffer, nullptr);
    EXPECT_EQ(slot.mFinished, 1);

    // The heap's whole size is its budget; the model and the buffer (measured before it goes) are used.
    const uint32_t budget = cMemSystem::GetHeapSize(heap.Index());
    EXPECT_GE(slot.mBytesUsed, 300000u + 6144u);
    EXPECT_LT(slot.mBytesUsed, budget);
    const uint32_t free = budget - slot.mBytesUsed;
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "Rendering: NPC character \"survivor_nurse\" is using %.1fK of its budget of %.1fK, leaving "
                  "%.1fK unused.\n",
                  slot.mBytesUsed / 1024.0, budget / 1024.0, free / 1024.0);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    delete[] model;
}

TEST_F(CharacterSlotTest, AnActorsCharacterMemoryComesFromItsRegistrationsSlot) {
    testsupport::cTestHeap heap(1 << 18, "NPC heap");
    ASSERT_GT(heap.Index(), 0);
    cCharacterManager& manager = Manager();
    cGameActor drawn(nullptr);
    cGameActor unslotted(nullptr);
    cGameActor stranger(nullptr);
    ASSERT_TRUE(manager.RegisterActor(&drawn, nullptr, COORD3(), 0.0f, 0));
    ASSERT_TRUE(manager.RegisterActor(&unslotted, nullptr, COORD3(), 0.0f, 0));
    tCharacterSlot& slot = *manager.GetSlot(2, 1);
    slot.mHeapIndex = heap.Index();
    slot.mBytesUsed = 123456;
    EXPECT_TRUE(manager.AssignSlot(&drawn, 2, 1));
    EXPECT_FALSE(manager.AssignSlot(&stranger, 2, 1)) << "no registration";
    EXPECT_EQ(manager.GetActorCharacterMemory(&drawn), 123456u);
    EXPECT_EQ(manager.GetActorCharacterBudget(&drawn), cMemSystem::GetHeapSize(heap.Index()));
    EXPECT_GT(manager.GetActorCharacterBudget(&drawn), 0u);
    for (const cGameActor* actor : {&unslotted, &stranger}) {
        EXPECT_EQ(manager.GetActorCharacterMemory(actor), 0u);
        EXPECT_EQ(manager.GetActorCharacterBudget(actor), 0u);
    }
    manager.DeregisterActor(&drawn, 0);
    EXPECT_EQ(manager.GetActorCharacterMemory(&drawn), 0u);
    manager.Clear();
}

}  // namespace
