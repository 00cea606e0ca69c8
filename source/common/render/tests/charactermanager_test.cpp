// Character slots: finding a slot by its heap within one tier, emptying it, and marking a slot loaded
// (its heap measured and logged against its budget, its load scratch given back).
#include "source/common/render/charactermanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Gives each test a fresh pair of managers over one slot table: the character manager is built on
// the address of the slot manager, so a field a test writes through Manager() is what Characters()
// then reads. The tests fill slot fields by hand instead of loading characters, run an operation
// and check what it left in the fields and the log.
class CharacterSlotTest : public ::testing::Test {
protected:
    // The slot tables without heaps: the tests give slots the heaps they need.
    cCharacterSlotManager mSlots{false};
    // Must stay below mSlots. Members are built in declaration order and destroyed in reverse, so
    // the slot table exists before its address is taken and outlives the manager that points to
    // it.
    cCharacterManager mCharacters{&mSlots};
    cCharacterSlotManager& Manager() { return mSlots; }
    cCharacterManager& Characters() { return mCharacters; }
};

TEST_F(CharacterSlotTest, FindSlotSearchesOnlyTheAskedTier) {
    cCharacterSlotManager& manager = Manager();
    // The count is one past the last index, so asking for it gives null, and a tier number of 3
    // gives null even at index 0. GetSlot() is stricter here than FindSlot(), which takes tier 0
    // below.
    ASSERT_EQ(manager.GetSlot(2, manager.GetNumTier2Slots()), nullptr);
    ASSERT_EQ(manager.GetSlot(3, 0), nullptr);
    // One heap index per tier, so a search that strayed into the other tier would return a slot
    // instead of null. Using the last tier-2 slot also shows that the search runs to the end of
    // that table.
    manager.GetSlot(1, 2)->mHeapIndex = 40;
    manager.GetSlot(2, manager.GetNumTier2Slots() - 1)->mHeapIndex = 41;
    EXPECT_EQ(manager.FindSlot(1, 40), manager.GetSlot(1, 2));
    EXPECT_EQ(manager.FindSlot(2, 41), manager.GetSlot(2, manager.GetNumTier2Slots() - 1));
    EXPECT_EQ(manager.FindSlot(1, 41), nullptr) << "tier 1 never finds a tier-2 slot";
    EXPECT_EQ(manager.FindSlot(0, 41), nullptr) << "any tier but 2 is tier 1";
    EXPECT_EQ(manager.FindSlot(2, 40), nullptr);
    // The other half of the tier 0 check: the null for heap 41 could also come from a search that
    // rejects tier 0 outright, but finding heap 40 shows that tier 1 was searched.
    EXPECT_EQ(manager.FindSlot(0, 40), manager.GetSlot(1, 2));
}

TEST_F(CharacterSlotTest, ResetEmptiesTheSlotButKeepsItsHeap) {
    tCharacterSlot& slot = *Manager().GetSlot(2, 0);
    // Each field gets a value other than its empty one, so a field that Reset() skipped would show
    // up below.
    slot.mHeapIndex = 12;
    slot.mName = "zombie_cop";
    slot.mModelHandle = 3;
    slot.mTextureSetHandle = 4;
    slot.mInstanceInUse[5] = 1;
    slot.mBytesUsed = 99;
    slot.mLoaded = 1;
    slot.Reset();
    // The heap belongs to the slot rather than to the character in it, so it outlasts the
    // character. The handles go back to -1, while the byte count and flags go back to 0.
    EXPECT_EQ(slot.mHeapIndex, 12);
    EXPECT_EQ(slot.mName, nullptr);
    EXPECT_EQ(slot.mModelHandle, -1);
    EXPECT_EQ(slot.mTextureSetHandle, -1);
    EXPECT_EQ(slot.mInstanceInUse[5], 0);
    EXPECT_EQ(slot.mBytesUsed, 0u);
    EXPECT_EQ(slot.mLoaded, 0);
}

TEST_F(CharacterSlotTest, MarkingLoadedMeasuresTheHeapAndFreesTheLoadScratch) {
    testsupport::cTestHeap heap(1 << 20, "NPC heap");
    ASSERT_GT(heap.Index(), 0);
    cCharacterSlotManager& manager = Manager();
    tCharacterSlot& slot = *manager.GetSlot(1, 0);
    // MarkSlotLoaded() is given a tier and a heap index, not a slot, so the slot must carry the
    // heap's index before the calls below can find it.
    slot.mHeapIndex = heap.Index();
    slot.mName = "survivor_nurse";
    EXPECT_FALSE(manager.MarkSlotLoaded(1, heap.Index())) << "no handles yet";
    slot.mModelHandle = 7;
    EXPECT_FALSE(manager.MarkSlotLoaded(1, heap.Index())) << "no texture set yet";
    EXPECT_FALSE(manager.MarkSlotLoaded(2, heap.Index())) << "not a tier-2 heap";
    slot.mTextureSetHandle = 8;

    // Both blocks come from the slot's own heap, so both count in its usage. The scratch block
    // passes to the slot, which gives it back when marked loaded; the model block stays with the
    // test.
    uint8_t* model = new (MAP_RENDER, heap.Index(), MEM_PERM) uint8_t[300000];
    ASSERT_NE(model, nullptr);
    slot.mLoadScratch = new (MAP_TEMP, heap.Index(), MEM_TEMP) uint8_t[6144];
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager.MarkSlotLoaded(1, heap.Index()));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slot.mLoadScratch, nullptr);
    EXPECT_EQ(slot.mLoaded, 1);

    // The heap's whole size is its budget; the model and the buffer (measured before it goes) are used.
    const uint32_t budget = cMemSystem::GetHeapSize(heap.Index());
    // The lower bound is the 306144 bytes asked for, not an exact figure, because a heap may also
    // count its own bookkeeping and alignment.
    EXPECT_GE(slot.mBytesUsed, 300000u + 6144u);
    EXPECT_LT(slot.mBytesUsed, budget);
    const uint32_t free = budget - slot.mBytesUsed;
    char expected[256];
    // The expected line is built from the measured figures, since the exact usage is not fixed. If
    // 306144 bytes were used of 1048576, it would read 299.0K of 1024.0K, leaving 725.0K.
    std::snprintf(expected, sizeof(expected),
                  "Rendering: NPC character \"survivor_nurse\" is using %.1fK of its budget of %.1fK, leaving "
                  "%.1fK unused.\n",
                  slot.mBytesUsed / 1024.0, budget / 1024.0, free / 1024.0);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // The slot knows the model only by the made-up handle 7, so the test frees the block itself,
    // while the heap it came from still exists.
    delete[] model;
}

TEST_F(CharacterSlotTest, AnActorsCharacterMemoryComesFromItsRegistrationsSlot) {
    testsupport::cTestHeap heap(1 << 18, "NPC heap");
    ASSERT_GT(heap.Index(), 0);
    cCharacterManager& manager = Characters();
    // Three actors for three cases: one registered and given a slot, one registered without a
    // slot, and one never registered.
    cGameActor drawn(nullptr);
    cGameActor unslotted(nullptr);
    cGameActor stranger(nullptr);
    ASSERT_TRUE(manager.RegisterActor(&drawn, nullptr, COORD3(), 0.0f, 0));
    ASSERT_TRUE(manager.RegisterActor(&unslotted, nullptr, COORD3(), 0.0f, 0));
    tCharacterSlot& slot = *Manager().GetSlot(2, 1);
    slot.mHeapIndex = heap.Index();
    // Nothing is allocated from this heap, so the 123456 expected below can only be the figure
    // stored in the slot, not a new measurement.
    slot.mBytesUsed = 123456;
    slot.mGeometryBytes = 4321;
    slot.mLoaded = 1;
    EXPECT_TRUE(manager.AssignSlot(&drawn, 2, 1));
    EXPECT_FALSE(manager.AssignSlot(&stranger, 2, 1)) << "no registration";
    uint32_t budget = 0, geometry = 0;
    EXPECT_EQ(manager.GetRegisteredSlotUsage(&drawn, &budget, &geometry), 123456u);
    EXPECT_EQ(budget, cMemSystem::GetHeapSize(heap.Index()));
    EXPECT_GT(budget, 0u);
    EXPECT_EQ(geometry, 4321u);
    // On the first pass budget and geometry still hold the values of the drawn actor, so the zeros
    // show that the call writes its outputs even when there is no slot to report.
    for (const cGameActor* actor : {&unslotted, &stranger}) {
        EXPECT_EQ(manager.GetRegisteredSlotUsage(actor, &budget, &geometry), 0u);
        EXPECT_EQ(budget, 0u);
        EXPECT_EQ(geometry, 0u);
    }
    manager.DeregisterActor(&drawn, 0);
    // The null arguments show that both outputs are optional.
    EXPECT_EQ(manager.GetRegisteredSlotUsage(&drawn, nullptr, nullptr), 0u);
    // One actor is still registered, and the actors are locals that go before the fixture's
    // managers. Clearing here keeps the table from outliving an actor it points to.
    manager.Clear();
}

TEST_F(CharacterSlotTest, FindSlotByNameIgnoresCaseAndSearchesTier1First) {
    cCharacterSlotManager& manager = Manager();
    manager.GetSlot(2, 0)->mName = "Zombie_Cop";
    EXPECT_EQ(manager.FindSlotByName("zombie_cop"), manager.GetSlot(2, 0));
    // Now both tiers hold the name, each in a different case from the one asked for, and the
    // tier-1 slot wins over the tier-2 slot found a moment ago.
    manager.GetSlot(1, 2)->mName = "ZOMBIE_COP";
    EXPECT_EQ(manager.FindSlotByName("zombie_cop"), manager.GetSlot(1, 2));
    EXPECT_EQ(manager.FindSlotByName("nurse"), nullptr);
    // A null name matches nothing, although an emptied slot has a null name too.
    EXPECT_EQ(manager.FindSlotByName(nullptr), nullptr);
}

// A tier-1 slot split into two tier-2 slots: each child's release frees its assets, the last child's
// gives the tier-2 heaps back; a release past zero frees nothing.
TEST_F(CharacterSlotTest, ReleasingSlotsFreesAssetsAtZeroAndConvertsTheLastChildBack) {
    cCharacterSlotManager& manager = Manager();
    tCharacterSlot& parent = *manager.GetSlot(1, 0);
    // The parent is put by hand into the state of a split slot: marked converted, with a count of
    // the children in use that each child's last release lowers by one.
    parent.mChildrenInUse = 2;
    parent.mConverted = 1;
    tCharacterSlot* children[2] = {manager.GetSlot(2, 4), manager.GetSlot(2, 5)};
    for (int32_t n = 0; n < 2; ++n) {
        tCharacterSlot& child = *children[n];
        child.mParent = &parent;
        // The child owns this block from here on. The test never deletes it; the conversion back
        // clears both the pointer and the heap index.
        child.mHeapMemory = new uint8_t[1 << 16];
        child.mHeapIndex = cMemSystem::RegisterHeap(child.mHeapMemory, 1 << 16, "tier 2", 0);
        ASSERT_GT(child.mHeapIndex, 0);
        child.mLoadRefCount = 1;
        child.mName = "zombie_cop";
        child.mModelHandle = 40 + n;
    }
    // Two load references make the first release below an ordinary one (2 to 1, assets kept) and
    // the second the freeing one (1 to 0).
    children[0]->mLoadRefCount = 2;
    children[0]->mInstances[1] = nullptr;

    testing::internal::CaptureStdout();
    manager.ReleaseSlot(children[0], -1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CharacterManager:    Load refcount at 1, NOT freeing assets\n"), std::string::npos) << log;
    EXPECT_EQ(children[0]->mModelHandle, 40);

    testing::internal::CaptureStdout();
    manager.ReleaseSlot(children[0], -1);
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CharacterManager:    Refcount zero, freeing assets\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Converting back"), std::string::npos) << "the other child still uses the tier-1 slot";
    EXPECT_EQ(children[0]->mModelHandle, -1);
    EXPECT_EQ(children[0]->mName, nullptr);
    EXPECT_EQ(parent.mChildrenInUse, 1);
    EXPECT_GT(children[0]->mHeapIndex, 0) << "heaps stay until the last child goes";

    // Cleared so that the count of 1 below comes from this release alone. The load count has to
    // stay at 0 and the parent's at 1: lowering the parent again would convert it back while the
    // other child still uses its heap.
    testsupport::cAssertRecorder::Clear();
    manager.ReleaseSlot(children[0], -1);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u) << "a count below zero is asserted";
    EXPECT_EQ(parent.mChildrenInUse, 1) << "and frees nothing";
    EXPECT_EQ(children[0]->mLoadRefCount, 0);

    testing::internal::CaptureStdout();
    // This child holds a single reference, so one release frees it, takes the parent's count from
    // 1 to 0 and triggers the conversion. The loop below checks both children, since the first one
    // kept its heap until now.
    manager.ReleaseSlot(children[1], -1);
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CharacterManager:    Converting back to tier 1 slot\n"), std::string::npos) << log;
    EXPECT_EQ(parent.mChildrenInUse, 0);
    EXPECT_EQ(parent.mConverted, 0);
    for (tCharacterSlot* child : children) {
        EXPECT_EQ(child->mHeapIndex, -1);
        EXPECT_EQ(child->mHeapMemory, nullptr);
        EXPECT_EQ(child->mParent, nullptr);
    }
}

TEST_F(CharacterSlotTest, DeregisteringAnActorReleasesItsSlot) {
    cCharacterManager& manager = Characters();
    cGameActor actor(nullptr);
    ASSERT_TRUE(manager.RegisterActor(&actor, nullptr, COORD3(), 0.0f, 0));
    tCharacterSlot& slot = *Manager().GetSlot(1, 1);
    // The load reference is set by hand, as no load ran. Deregistering has to drop it from 1 to 0,
    // which frees the assets and resets the model handle.
    slot.mLoadRefCount = 1;
    slot.mModelHandle = 5;
    slot.mLoaded = 1;
    ASSERT_TRUE(manager.AssignSlot(&actor, 1, 1));
    EXPECT_EQ(manager.GetActorSlot(&actor), &slot);
    testing::internal::CaptureStdout();
    manager.DeregisterActor(&actor, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slot.mLoadRefCount, 0);
    EXPECT_EQ(slot.mModelHandle, -1);
    EXPECT_NE(log.find("Refcount zero, freeing assets"), std::string::npos) << log;
    EXPECT_EQ(manager.GetActorSlot(&actor), nullptr);
    manager.Clear();
}

// A load that cannot be asked for (here: no level streams) takes no slot, and a tier-1 slot carved for
// it alone is whole again, so it is not lost to tier-1 loads.
TEST(CharacterSlotHeaps, ALoadThatCannotBeAskedForLeavesNoSlotCarved) {
    // Built with true, so the slots have real heaps, unlike those of the fixture above. Carving a
    // tier-1 slot needs its memory.
    cCharacterSlotManager slots(true);
    for (int32_t i = 0; i < cCharacterSlotManager::NUM_STANDALONE_TIER2_SLOTS; ++i) {
        ASSERT_GT(slots.GetSlot(2, i)->mHeapIndex, 0) << i;
        // A name is enough to mark a slot as in use. With the standalone tier-2 slots taken, the
        // load below can get a tier-2 slot only by splitting a tier-1 slot.
        slots.GetSlot(2, i)->mName = "taken";
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(slots.LoadIntoSlot("npc_a", 2, false));
    const std::string log = testing::internal::GetCapturedStdout();
    // Both lines are needed: without proof that the split took place, the zeros checked below
    // would also hold for a load that gave up before carving anything.
    EXPECT_NE(log.find("Converting tier 1 slot into three tier 2s"), std::string::npos) << log;
    EXPECT_NE(log.find("Converting back to tier 1 slot"), std::string::npos) << log;
    EXPECT_EQ(slots.GetSlot(1, 0)->mConverted, 0);
    EXPECT_EQ(slots.GetSlot(1, 0)->mChildrenInUse, 0);
    // The slots after the standalone ones have a heap only while a tier-1 slot is split, so each
    // must be without heap and name again.
    for (int32_t i = cCharacterSlotManager::NUM_STANDALONE_TIER2_SLOTS; i < slots.GetNumTier2Slots(); ++i) {
        EXPECT_EQ(slots.GetSlot(2, i)->mHeapIndex, -1) << i;
        EXPECT_EQ(slots.GetSlot(2, i)->mName, nullptr) << i;
    }
    EXPECT_EQ(slots.GetSlot(1, 0)->mLoadScratch, nullptr);
    EXPECT_EQ(cMemSystem::GetTotalUsed(slots.GetSlot(1, 0)->mHeapIndex), 0u);
    for (int32_t i = 0; i < cCharacterSlotManager::NUM_STANDALONE_TIER2_SLOTS; ++i) slots.GetSlot(2, i)->mName = nullptr;
}

}  // namespace
