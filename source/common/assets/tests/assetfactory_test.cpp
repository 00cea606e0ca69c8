// The asset factory's forest: class lookup, creation, walks, lookups, collection, removal and
// destruction, over the test family on real game object factory pools.
#include "source/common/assets/assetfactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/systemlib/common/memory.h"

#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

using namespace testfamily;
using testsupport::cAssertRecorder;

// The forest under test is built fresh for each test, either by parsing a text or by calling
// Create. Checks on destruction read the family's Destroyed() record and the pools' use counts, so
// a test sees both the order of destruction and whether anything stayed behind.
class AssetFactoryTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the objects go back while the factory and the
    // family still exist. Tests that empty the forest themselves reach this as a second call, so
    // DeleteAll has to accept an empty forest.
    void TearDown() override { mFactory.DeleteAll(); }

    // Parses a text into the forest and expects it to succeed.
    void Parse(const char* text) {
        const char* cursor = text;
        // A failed ASSERT returns from this helper only. The calling test goes on with whatever
        // was parsed, so later failures in it may just follow from this one.
        ASSERT_TRUE(mFactory.ParseFile(text, &cursor, nullptr, 0, "test.txt"));
    }
    // Collects names in walk order by handing each object found back as the position to continue
    // from; a null position starts at the root.
    std::vector<std::string> NamesOfType(uint32_t type) {
        std::vector<std::string> names;
        for (cAssetFactoryObject* o = mFactory.GetNextObject(type, nullptr); o; o = mFactory.GetNextObject(type, o))
            names.push_back(o->GetName() ? o->GetName() : "(none)");
        return names;
    }

    // Declared before the factory, so it is built first and destroyed last.
    cFamilyFixture mFamily;
    cProtoAssetFactory mFactory{TEST_CLASSES, TEST_CLASS_COUNT};
};

TEST_F(AssetFactoryTest, ClassLookupComparesTheWholeTokenCaseSensitively) {
    struct tCase {
        const char* token;
        bool found;
        int32_t index;
    };
    // A miss sets the index to 0, which is also the index of a real class, as cZombieSpawnRegion
    // shows; only the returned bool tells them apart. The misses cover a prefix, an extension and
    // a change of case of cTestValues.
    const tCase cases[] = {
        {"cTestValues", true, 1},   {"cTestDerived", true, 2}, {"cTestVal", false, 0},
        {"cTestValuesX", false, 0}, {"ctestvalues", false, 0}, {"cZombieSpawnRegion", true, 0},
        {"cZombieSpawn", false, 0}, {"cTestUnbuilt", true, 4},
    };
    for (const tCase& c : cases) {
        int32_t index = -1;  // whatever the caller held: every answer sets it
        EXPECT_EQ(mFactory.FindClassIndex(c.token, static_cast<int32_t>(strlen(c.token)), &index), c.found) << c.token;
        EXPECT_EQ(index, c.index) << c.token;
    }
    // The token need not be terminated: only its length counts.
    int32_t index = -1;
    // The first 11 characters spell cTestMarker, so the text after them must not matter.
    EXPECT_TRUE(mFactory.FindClassIndex("cTestMarkerAndMore", 11, &index));
    EXPECT_EQ(index, 0);
}

TEST_F(AssetFactoryTest, ZombieSpawnRegionBuildsTheFirstClass) {
    cAssetFactoryObject* object = mFactory.CreateByClassName("cZombieSpawnRegion", 18);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), cTestMarker::TYPE);
    // The object was never linked into the forest, so DeleteAll in TearDown would not reach it and
    // the test frees it itself.
    cGameObjectFactory::Instance()->Free(object);
    // A class without a creator yet is known but builds nothing.
    EXPECT_EQ(mFactory.CreateByClassName("cTestUnbuilt", 12), nullptr);
}

TEST_F(AssetFactoryTest, ClassNameWithoutLeadingCAssertsAndConstructionGoesOn) {
    const tAssetClass classes[] = {{"cTestValues", &CreateAssetObject<cTestValues>},
                                   {"TestBad", &CreateAssetObject<cTestValues>}};
    cProtoAssetFactory factory(classes, 2);
    // The recorder is asked for the assert's own condition and message, so a change to either in
    // the factory has to be made here too. The badly named class still counts and keeps its name.
    EXPECT_TRUE(cAssertRecorder::Saw(
        "mAssetFactoryObjectNames[i][0] == 'c' && \"Class names must start with 'c' to give us massive "
        "optimizations\""));
    EXPECT_EQ(factory.GetClassCount(), 2);
    EXPECT_STREQ(factory.GetClassName(1), "TestBad");
}

// With a null class name the outcome depends on the class table: the plain family gives null and
// leaves the forest empty, while the item-like table builds a container and makes it the root.
TEST_F(AssetFactoryTest, CreateWithoutClassNameMakesAnApplianceOnlyWhereTheFamilyHasOne) {
    EXPECT_EQ(mFactory.Create("Toaster", nullptr), nullptr);
    EXPECT_EQ(mFactory.GetRoot(), nullptr);

    // This factory is local, and TearDown clears only mFactory, hence the DeleteAll at the end of
    // the test.
    cProtoAssetFactory items(ITEM_LIKE_CLASSES, 2);
    cAssetFactoryObject* toaster = items.Create("Toaster", nullptr);
    ASSERT_NE(toaster, nullptr);
    EXPECT_EQ(toaster->GetType(), cTestContainer::TYPE);
    EXPECT_EQ(toaster->GetNameHash(), HashName("Toaster"));
    EXPECT_STREQ(toaster->GetName(), "Toaster");
    EXPECT_EQ(items.GetRoot(), toaster);
    // Nothing was registered: the object keeps its constructor's values.
    EXPECT_EQ(GetAssetPropertyCount(), 0);
    EXPECT_FLOAT_EQ(static_cast<cTestValues*>(toaster)->mRadius, 1.5f);
    EXPECT_STREQ(static_cast<cTestValues*>(toaster)->mLabel.GetText(), "unlabelled");
    items.DeleteAll();
}

TEST_F(AssetFactoryTest, CreatedObjectTakesPropertiesThroughTheRegistry) {
    auto* object = static_cast<cTestValues*>(mFactory.Create("Lamp", "cTestValues"));
    ASSERT_NE(object, nullptr);
    int32_t count = 0;
    // Registration has to come first: the two set calls take no object and write into whichever
    // one is registered. Names and values are passed with their lengths, such as 6 for RADIUS and
    // 3 for 2.5.
    RegisterObjectProperties(object, &count);
    EXPECT_EQ(count, 16);
    SetAssetPropertyByName("RADIUS", 6, "2.5", 3);
    SetAssetPropertyByName("Label", 5, "bright", 6);
    EXPECT_FLOAT_EQ(object->mRadius, 2.5f);
    EXPECT_STREQ(object->mLabel.GetText(), "bright");
}

TEST_F(AssetFactoryTest, WalkIsDepthFirstParentsFirstInFileOrder) {
    Parse(R"(cTestContainer A { cTestValues A1 { } cTestContainer A2 { cTestValues A21 { } } }
             cTestValues B { }
             cTestContainer C { cTestValues C1 { } })");
    // The whole walk is A, A1, A2, A21, B, C, C1. Each type query filters that order by exact
    // type, so the containers do not turn up among the cTestValues.
    EXPECT_EQ(NamesOfType(cTestValues::TYPE), (std::vector<std::string>{"A1", "A21", "B", "C1"}));
    EXPECT_EQ(NamesOfType(cTestContainer::TYPE), (std::vector<std::string>{"A", "A2", "C"}));
    // GetNextObject from nothing includes the root.
    EXPECT_EQ(mFactory.GetNextObject(cTestContainer::TYPE, nullptr), mFactory.GetRoot());

    cAssetFactoryObject* a2 = mFactory.FindByName("A2", nullptr);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->GetParent(), mFactory.GetRoot());
    EXPECT_EQ(mFactory.FindByName("A21", nullptr)->GetParent(), a2);
    // The start object is tested first; a later start does not find earlier objects.
    EXPECT_EQ(mFactory.FindByHash(HashName("A2"), a2), a2);
    EXPECT_EQ(mFactory.FindByName("A1", a2), nullptr);
    // The search from A2 does not stop at its subtree: it goes on through B and C to C1. The
    // std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(mFactory.FindByName("C1", a2)->GetName(), std::string("C1"));
    EXPECT_EQ(mFactory.FindByName("Nobody", nullptr), nullptr);
}

// For a numeric name the hash is the number itself, so these lookups pass plain numbers where
// others pass HashName, while the name keeps the text as written.
TEST_F(AssetFactoryTest, NumericNameIsFoundByItsNumber) {
    Parse(R"(cTestValues 42 { } cTestValues -7 { } cTestValues "9" { } cTestValues 99999999999 { })");
    // A number beyond 32 bits saturates rather than wrapping.
    EXPECT_STREQ(mFactory.FindByHash(2147483647u, nullptr)->GetName(), "99999999999");
    cAssetFactoryObject* object = mFactory.FindByHash(42, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetName(), "42");
    // The hash is unsigned, so -7 is looked up as 4294967289.
    EXPECT_STREQ(mFactory.FindByHash(static_cast<uint32_t>(-7), nullptr)->GetName(), "-7");
    // A quoted name reads as no digits: its hash is 0, and its name keeps the quotes.
    EXPECT_STREQ(mFactory.FindByHash(0, nullptr)->GetName(), "\"9\"");
}

TEST_F(AssetFactoryTest, CountsAndCollectsObjectsOfATypeInWalkOrder) {
    Parse(R"(cTestContainer A { cTestValues A1 { } cTestValues A2 { } } cTestValues B { })");
    // Heap 0 and a null start collect from the whole forest. The result is an array ended by a
    // null pointer, which the caller releases with delete[].
    cAssetFactoryObject** all = mFactory.CollectObjectsOfType(cTestValues::TYPE, 0, nullptr);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(all[0], nullptr);
    EXPECT_STREQ(all[0]->GetName(), "A1");
    EXPECT_STREQ(all[1]->GetName(), "A2");
    EXPECT_STREQ(all[2]->GetName(), "B");
    EXPECT_EQ(all[3], nullptr);
    delete[] all;

    // With a start object only its own subtree is collected: A1 and A2 are there, but B, a sibling
    // of A, is not.
    cAssetFactoryObject** under =
        mFactory.CollectObjectsOfType(cTestValues::TYPE, 0, mFactory.FindByName("A", nullptr));
    ASSERT_NE(under, nullptr);
    EXPECT_STREQ(under[1]->GetName(), "A2");
    EXPECT_EQ(under[2], nullptr);
    delete[] under;

    int32_t count = 0;
    mFactory.CountObjectsOfType(cTestContainer::TYPE, mFactory.GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 1);
}

// An empty result is still an allocated array holding one null pointer, and it must be deleted. A
// null return is kept for the case where the array could not be allocated.
TEST_F(AssetFactoryTest, CollectingFromAnEmptyForestGivesOnlyTheTerminator) {
    cAssetFactoryObject** none = mFactory.CollectObjectsOfType(cTestValues::TYPE, 0, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr);
    delete[] none;
}

TEST_F(AssetFactoryTest, CollectingIntoAHeapWithoutRoomGivesNullAndWritesNothing) {
    for (int32_t i = 0; i < 200; ++i) mFactory.Create(("Item" + std::to_string(i)).c_str(), "cTestValues");
    // With 8-byte pointers the array needs 201 * 8 = 1608 bytes. The size is also a multiple of
    // the alignment of 64, which aligned_alloc asks for.
    constexpr size_t HEAP_SIZE = 1024;  // far less than 201 pointers
    void* block = std::aligned_alloc(64, HEAP_SIZE);
    const int32_t heap = cMemSystem::RegisterHeap(block, HEAP_SIZE, "Tiny", 0);
    // Without this check a failed registration could send the collection to another heap, where
    // there would be room.
    ASSERT_GT(heap, 0);
    EXPECT_EQ(mFactory.CollectObjectsOfType(cTestValues::TYPE, heap, nullptr), nullptr);
    // The heap is unregistered while its memory still exists; the block is freed only afterwards.
    cMemSystem::UnregisterHeap(heap);
    std::free(block);
    cAssertRecorder::Clear();
}

// The marker type stores no name, only the hash. FindByName succeeds because it compares hashes,
// whereas Remove compares the names themselves and so finds nothing.
TEST_F(AssetFactoryTest, BaseOperationsOfAnObjectThatKeepsOnlyItsHash) {
    cAssetFactoryObject* marker = mFactory.Create("Marker", "cTestMarker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetName(), nullptr);
    EXPECT_EQ(marker->GetNameHash(), HashName("Marker"));
    EXPECT_TRUE(marker->Finalise());
    EXPECT_FALSE(marker->ReservedQuery());
    EXPECT_EQ(RegisterObjectProperties(marker), 0);
    // Without a name it can be found by hash but never removed by name.
    EXPECT_EQ(mFactory.FindByName("Marker", nullptr), marker);
    EXPECT_FALSE(mFactory.Remove("Marker"));
}

TEST_F(AssetFactoryTest, RemoveTakesTopLevelObjectsWithTheirDescendants) {
    Parse(R"(cTestContainer A { cTestValues A1 { } } cTestContainer B { cTestValues B1 { } } cTestValues C { })");
    // Taken after the parse, so the count includes all five objects; removing B takes B and B1 and
    // lowers it by 2.
    const int32_t before = cGameObjectFactory::Instance()->GetTotalNumUsed();
    // A child is not a top-level object: Remove leaves it, FindByName still finds it.
    EXPECT_FALSE(mFactory.Remove("B1"));
    EXPECT_NE(mFactory.FindByName("B1", nullptr), nullptr);
    EXPECT_FALSE(mFactory.Remove("Nobody"));

    EXPECT_TRUE(mFactory.Remove("B"));
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"B1", "B"}));
    EXPECT_EQ(mFactory.FindByName("B1", nullptr), nullptr);
    EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), before - 2);

    // The root can be removed too; the next top-level object becomes the root.
    EXPECT_TRUE(mFactory.Remove("A"));
    ASSERT_NE(mFactory.GetRoot(), nullptr);
    EXPECT_STREQ(mFactory.GetRoot()->GetName(), "C");
    EXPECT_EQ(mFactory.FindByName("A1", nullptr), nullptr);
}

TEST_F(AssetFactoryTest, DeleteAllDestroysChildrenBeforeParentsAndEmptiesTheForest) {
    Parse(R"(cTestContainer A { cTestValues A1 { } cTestValues A2 { } } cTestValues B { })");
    mFactory.DeleteAll();
    // Top-level objects in chain order; within a chain the rest first, then children, then the object.
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"A2", "A1", "A", "B"}));
    EXPECT_EQ(mFactory.GetRoot(), nullptr);
    EXPECT_EQ(mFactory.FindByName("A1", nullptr), nullptr);
    EXPECT_EQ(mFactory.GetNextObject(cTestValues::TYPE, nullptr), nullptr);
    EXPECT_TRUE(cGameObjectFactory::Instance()->IsEmpty());
}

TEST_F(AssetFactoryTest, DestroysLongChainsAndDeepTreesWithoutRecursion) {
    // A deep child chain and a long top-level chain: the pools hold about 20000 small objects.
    constexpr int32_t DEPTH = 9000;
    cAssetFactoryObject* parent = mFactory.Create("Top", "cTestMarker");
    ASSERT_NE(parent, nullptr);
    // Each new marker becomes the child of the one before, which puts the last one 9000 levels
    // below Top. One stack frame per level would make the destruction depend on the stack size.
    for (int32_t i = 0; i < DEPTH; ++i) {
        cAssetFactoryObject* child = mFactory.CreateByClassName("cTestMarker", 11);
        ASSERT_NE(child, nullptr);
        parent->AddChild(child);
        parent = child;
    }
    for (int32_t i = 0; i < DEPTH; ++i) mFactory.GetRoot()->AddSibling(mFactory.CreateByClassName("cTestMarker", 11));
    // Top, 9000 descendants and 9000 siblings make 18001 objects, which stays below the pools'
    // limit.
    EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), 2 * DEPTH + 1);
    mFactory.DeleteAll();
    EXPECT_TRUE(cGameObjectFactory::Instance()->IsEmpty());
}

TEST_F(AssetFactoryTest, DestroyingTheRegisteredObjectClearsTheRegistry) {
    cAssetFactoryObject* object = mFactory.Create("Lamp", "cTestValues");
    RegisterObjectProperties(object);
    EXPECT_EQ(GetAssetPropertyOwner(), object);
    EXPECT_GT(GetAssetPropertyCount(), 0);
    // The registry points into the registered object, so destroying the object must empty it;
    // otherwise the set call below would write into freed memory.
    EXPECT_TRUE(mFactory.Remove("Lamp"));
    EXPECT_EQ(GetAssetPropertyCount(), 0);
    EXPECT_EQ(GetAssetPropertyOwner(), nullptr);
    SetAssetPropertyByName("Radius", 6, "3", 1);  // nothing left to write into
}

}  // namespace
