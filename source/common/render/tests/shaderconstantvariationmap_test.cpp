// The zombie texture variation map read from text, over textures of the null device's texture table,
// and the zombie part table through the model's name matcher.
#include "source/common/render/shaderconstantvariationmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"

namespace {

// Checks how variation text becomes groups of records, how a texture handle turns into a marker
// and back, and which bits a zombie mesh name earns. The fixture starts a null render object,
// allocates eight named textures and keeps their handles in mTextures, where T looks them up. A
// test feeds text to Build, fetches a group by set and level, and passes a base handle to
// Register, which must come before Resolve because it supplies both the marker and the base to
// fall back on. The part table tests at the end use no fixture and ask the table directly.
class VariationMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRender = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(mRender->IsCreated());
        // These are the names that exist when Build runs. A value outside the list, such as
        // "missing" or "late_c", finds no texture, and the tests below rely on that.
        for (const char* name : {"shirt", "shirt_b", "shirt_c", "shirt_d", "face", "face_b", "other", "pants"}) {
            const int32_t handle = cSubmitRender::Instance().GetTextureManager()->AllocateTexture(name, 0);
            ASSERT_GE(handle, 0) << name;
            mTextures[name] = handle;
        }
    }
    // The order matters: the map lets go of its handles first, then the textures are released
    // through the texture manager, and the render object goes last because those releases still
    // need the manager.
    void TearDown() override {
        mMap.Clear();
        for (auto& [name, handle] : mTextures) cSubmitRender::Instance().GetTextureManager()->ReleaseTexture(handle, true);
        mRender.reset();
    }
    void Build(const std::string& text) { mMap.Build(text.data(), text.size()); }
    // at() throws for a name SetUp did not allocate, so a mistyped name fails the test instead of
    // quietly adding handle 0 to the map.
    int32_t T(const char* name) { return mTextures.at(name); }

    std::unique_ptr<rendertesting::cNullRenderObject> mRender;
    std::map<std::string, int32_t> mTextures;
    cShaderConstantVariationMap mMap;
};

TEST_F(VariationMapTest, SectionsOpenTheirSetsGroupsAndUnknownOrBrokenLinesAreSkipped) {
    Build("a comment line: neither of the two signs\n"
          "[zombie_fat_2]\n"
          "shirt=shirt_b\n"
          "[pro_zombie_cop_4\n"  // no "]": ignored, the open section goes on
          "pants=shirt_b,shirt_c\n"
          "[zombie_fat_3]\n"
          "face=face_b\n"
          "[pro_zombie_cop_4]\n"
          "face=face_b,face_b,face_b\n");
    // Only zombie_fat_2 and the second, well-formed pro_zombie_cop_4 count. The three records are
    // shirt and pants in the first and face in the second.
    EXPECT_EQ(mMap.GetSectionCount(), 2);
    EXPECT_EQ(mMap.GetRecordCount(), 3) << "the unknown section's entry is not read";
    const tVariationGroup* fat = mMap.GetGroup(0, 1);
    ASSERT_NE(fat, nullptr);
    EXPECT_EQ(fat->mRecordCount, 2);
    EXPECT_EQ(mMap.GetGroup(0, 2), fat) << "levels 1 and 2 share a group";
    EXPECT_EQ(mMap.GetGroup(0, 3)->mRecordCount, 0);
    // Set 31 is pro_zombie_cop, and level 3 reaches the group filled by the "_4" section, while
    // levels 1 and 2 reach the "_2" one.
    const tVariationGroup* cop = mMap.GetGroup(31, 3);
    EXPECT_EQ(cop->mRecordCount, 1);
    // The count is the longest value list plus one for the base texture: three values give 4.
    // Repeated values are not merged, so face_b three times still counts as three.
    EXPECT_EQ(cop->GetVariationCount(), 4);
    // A group without records still has one variation, the base itself.
    EXPECT_EQ(mMap.GetGroup(31, 1)->GetVariationCount(), 1);
    EXPECT_EQ(mMap.GetGroup(0, 1)->GetVariationCount(), 2 + 1) << "the broken section line left the entry to fat";
    EXPECT_EQ(mMap.GetGroup(32, 1), nullptr);
    EXPECT_EQ(mMap.GetGroup(-1, 1), nullptr);
}

TEST_F(VariationMapTest, KeysAndValuesAreCutAsWritten) {
    Build("[zombie_skinny_2]\n"
          "shirt =shirt_b\n"                               // the blank stays in the key
          "face=  shirt_b,\tshirt_c, shirt_d ,face,face,other\n"  // a sixth value is ignored
          "other=shirt_b\r\n");                            // the carriage return stays part of the value
    // This and the writable reference below name the same group, so what Register changes through
    // one is seen by Resolve through the other.
    const tVariationGroup& group = *mMap.GetGroup(2, 1);
    ASSERT_EQ(group.mRecordCount, 3);
    EXPECT_EQ(group.mRecords[1].mValueCount, 5);
    // The pool holds one entry per kept value: one for "shirt ", five for face, one for other. The
    // duplicate "face" takes its own entry and the sixth value takes none.
    EXPECT_EQ(mMap.GetPoolSize(), 1 + 5 + 1);
    tVariationGroup& writable = *mMap.GetGroup(2, 1);
    EXPECT_EQ(writable.Register(T("shirt")), T("shirt")) << "no key is \"shirt\"";
    const int32_t face = writable.Register(T("face"));
    // A marker is the record's index within its group combined with MARKER_BIT. The face line is
    // the second record, hence index 1.
    ASSERT_EQ(face, 1 | tVariationGroup::MARKER_BIT);
    EXPECT_EQ(group.Resolve(face, 1), T("shirt_b")) << "leading blanks are skipped";
    EXPECT_EQ(group.Resolve(face, 2), T("shirt_c"));
    EXPECT_EQ(group.Resolve(face, 3), T("face")) << "\" shirt_d\" keeps its trailing blank and names nothing";
    // The fourth value is "face" itself, so the result equals the base here whether the value is
    // found or not.
    EXPECT_EQ(group.Resolve(face, 4), T("face"));
    const int32_t other = writable.Register(T("other"));
    EXPECT_EQ(group.Resolve(other, 1), T("other")) << "\"shirt_b\\r\" names no texture";
}

TEST_F(VariationMapTest, MarkersResolveByVariation) {
    Build("[zombie_fat_2]\nshirt=shirt_b,missing,shirt_d\nface=face_b\n");
    tVariationGroup& group = *mMap.GetGroup(0, 1);
    const int32_t marker = group.Register(T("shirt"));
    ASSERT_TRUE(tVariationGroup::IsMarker(marker));
    struct tCase {
        int32_t mMarker;
        int32_t mVariation;
        int32_t mExpected;
    };
    // Variation v picks value v - 1 of the record, so with three values 1 to 3 are in range, and
    // 0, 4 and -1 give the base. The group has two records, so index 5 has no base to fall back on
    // and gives -1. Plain -1 also comes back as -1, although its bits include MARKER_BIT.
    const tCase cases[] = {
        {marker, 0, T("shirt")},     {marker, 1, T("shirt_b")},
        {marker, 2, T("shirt")},  // a value not loaded draws the base
        {marker, 3, T("shirt_d")},   {marker, 4, T("shirt")},    {marker, -1, T("shirt")},
        {T("pants"), 2, T("pants")},  // no marker: unchanged
        {-1, 1, -1},                  {5 | tVariationGroup::MARKER_BIT, 1, -1},  // out of range
    };
    for (const tCase& c : cases)
        EXPECT_EQ(group.Resolve(c.mMarker, c.mVariation), c.mExpected) << c.mMarker << " v" << c.mVariation;
    // The value that names no texture keeps its place in the list, so shirt still counts three
    // values plus the base.
    EXPECT_EQ(group.GetVariationCount(), 4);
    // The second list is never filled: outside 1..count its default, inside it the base.
    EXPECT_EQ(group.ResolveSecond(marker, 0), -1);
    EXPECT_EQ(group.ResolveSecond(marker, 1), T("shirt"));
    EXPECT_EQ(group.ResolveSecond(5 | tVariationGroup::MARKER_BIT, 1), -1);
}

TEST_F(VariationMapTest, RegisteringKeepsTheLaterBaseAndUnregisteringGivesItBack) {
    Build("[zombie_fat_2]\nshirt=shirt_b\n");
    tVariationGroup& group = *mMap.GetGroup(0, 1);
    const int32_t first = group.Register(T("shirt"));
    EXPECT_EQ(group.Register(first), first) << "a marker stays as it is";
    EXPECT_EQ(group.Register(-1), -1);
    // A second texture of the same name: the later handle is the base.
    const int32_t again = cSubmitRender::Instance().GetTextureManager()->AllocateTexture("shirt", 7);
    ASSERT_GE(again, 0);
    // Registration goes by the texture's name, so the second "shirt" lands on the same record and
    // gets the same marker; only the base behind it changes.
    EXPECT_EQ(group.Register(again), first);
    EXPECT_EQ(group.Resolve(first, 0), again);
    EXPECT_EQ(group.Unregister(first), again);
    // Unregistering hands the base back and clears it to -1, while the record itself stays in the
    // group.
    EXPECT_EQ(group.mRecords[0].mBaseHandle, -1);
    EXPECT_EQ(group.Unregister(T("pants")), T("pants"));
    EXPECT_EQ(group.Unregister(-1), -1);
    EXPECT_EQ(group.Unregister(3 | tVariationGroup::MARKER_BIT), -1);
    // This handle is not in mTextures, so TearDown would not release it.
    cSubmitRender::Instance().GetTextureManager()->ReleaseTexture(again, true);
}

TEST_F(VariationMapTest, LimitsCutTheFileAtTwoHundredEntriesAndSixtyFourSections) {
    std::string text = "[zombie_fat_2]\n";
    // Entries with the same key are not merged: each line makes its own record with one value, so
    // 210 lines run into the limit and leave 200 records and 200 pool entries.
    for (int32_t i = 0; i < 210; ++i) text += "shirt=shirt_b\n";
    Build(text);
    EXPECT_EQ(mMap.GetRecordCount(), 200);
    EXPECT_EQ(mMap.GetPoolSize(), 200);

    text.clear();
    for (int32_t i = 0; i < 64; ++i) text += "[zombie_cop_2]\n";
    // The 65th section is not read, and its entries do not fall to the section before it.
    text += "[zombie_fat_2]\nshirt=shirt_b\n";
    // Build replaces what the map held, so the 200 records of the first text must be gone as well.
    // A repeated section name counts again each time, which is how one name reaches 64.
    Build(text);
    EXPECT_EQ(mMap.GetSectionCount(), 64);
    EXPECT_EQ(mMap.GetRecordCount(), 0);
    EXPECT_EQ(mMap.GetGroup(0, 1)->mRecordCount, 0);

    Build("");
    EXPECT_EQ(mMap.GetRecordCount(), 0);
    EXPECT_EQ(mMap.GetGroup(0, 1)->GetVariationCount(), 1);
}

// A set's alternatives that were not loaded at start come with its texture set: its group takes them
// from that set only, keeps what it found at start, and lets them go before the set does.
TEST_F(VariationMapTest, AGroupTakesItsMissingValuesFromTheSetsTextureSetAndDropsThem) {
    // The empty first value of face still takes position 1, which makes late_c its variation 2.
    Build("[zombie_fat_2]\nshirt=shirt_b,late_c,late_d\nface=,late_c\n[zombie_fat_4]\nshirt=late_c\n");
    tVariationGroup& group = *mMap.GetGroup(0, 1);
    const int32_t marker = group.Register(T("shirt"));
    const int32_t face = group.Register(T("face"));
    ASSERT_TRUE(tVariationGroup::IsMarker(marker));
    cTextureManager& textures = *cSubmitRender::Instance().GetTextureManager();
    cTextureSetManager& sets = *cSubmitRender::Instance().GetTextureSetManager();
    const int32_t handle = sets.AllocateTextureSet("zombie_fat_2", 4);
    ASSERT_GE(handle, 0);
    // The set's own "shirt_b" does not replace the one found at start; "late_d" is in no set.
    const int32_t lateC = textures.AllocateTexture("late_c", 0);
    const int32_t ownShirtB = textures.AllocateTexture("shirt_b", 0);
    sets.GetTextureSet(handle)->AddTexture(lateC);
    sets.GetTextureSet(handle)->AddTexture(ownShirtB);

    EXPECT_EQ(group.Resolve(marker, 2), T("shirt")) << "not loaded at start";
    // The result counts values filled, not textures: late_c fills variation 2 of shirt and
    // variation 2 of face, giving 2.
    EXPECT_EQ(mMap.TakeSetTextures(0, 2, handle), 2) << "levels 1 and 2 share the group";
    EXPECT_EQ(mMap.TakeSetTextures(0, 1, handle), 0) << "nothing left to take";
    // A texture set handle of -1 and a set index past the last are both accepted and take nothing.
    EXPECT_EQ(mMap.TakeSetTextures(0, 1, -1), 0);
    EXPECT_EQ(mMap.TakeSetTextures(32, 1, handle), 0);
    struct tCase {
        int32_t mMarker;
        int32_t mVariation;
        int32_t mTaken;    // after the take
        int32_t mDropped;  // after the drop
    };
    const tCase cases[] = {
        {marker, 1, T("shirt_b"), T("shirt_b")},  // found at start: kept through both
        {marker, 2, lateC, T("shirt")},
        {marker, 3, T("shirt"), T("shirt")},      // in no set
        {face, 1, T("face"), T("face")},          // an empty value names nothing
        {face, 2, lateC, T("face")},
    };
    for (const tCase& c : cases) EXPECT_EQ(group.Resolve(c.mMarker, c.mVariation), c.mTaken) << c.mVariation;
    tVariationGroup& coarse = *mMap.GetGroup(0, 3);
    const int32_t coarseMarker = coarse.Register(T("shirt"));
    EXPECT_EQ(coarse.Resolve(coarseMarker, 1), T("shirt")) << "the level-3 group takes from its own set only";

    // Another texture set going takes none of these with it.
    mMap.DropSetTextures(0, 1, handle + 1);
    for (const tCase& c : cases) EXPECT_EQ(group.Resolve(c.mMarker, c.mVariation), c.mTaken) << c.mVariation;
    mMap.DropSetTextures(0, 1, handle);
    // Only the values taken from this texture set fall back to the base; shirt_b was found by
    // Build and stays.
    for (const tCase& c : cases) EXPECT_EQ(group.Resolve(c.mMarker, c.mVariation), c.mDropped) << c.mVariation;
    EXPECT_EQ(mMap.TakeSetTextures(0, 1, handle), 2) << "the set loaded again gives them again";
    mMap.DropSetTextures(0, 1, handle);
    sets.Release(handle);
}

TEST_F(VariationMapTest, AMissingFileGivesAnEmptyMap) {
    mMap.LoadFile("data/models/zombies/no_such_variations.txt");
    // With no file to read, the sets still have their groups, so GetGroup gives a usable pointer
    // and a single variation.
    for (int32_t set = 0; set < cShaderConstantVariationMap::NUM_SETS; ++set)
        EXPECT_EQ(mMap.GetGroup(set, 3)->GetVariationCount(), 1) << set;
}

// The table is first asked for while a level's zombie sets load, inside the level's memory region: it
// was made with the program, so the region's end finds nothing of it.
TEST(ZombiePartTable, TheFirstAskInsideALevelsRegionLeavesNothingInIt) {
    // The heap is declared first so that it outlives the Reset at the end of the test.
    memtest::cScopedPrimaryHeap heap(1 << 20);
    cMemoryNanny::Init();
    const int32_t level = cMemoryNanny::RegisterRegion("Level", false);
    // Clearing the recorder here makes the count checked below cover only what happens from
    // entering the region to ending it.
    testsupport::cAssertRecorder::Clear();
    cMemoryNanny::EnterGlobalRegion(level);
    const tNamePatternMask* table = GetZombiePartTable();
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table[16].mPattern, nullptr);
    EXPECT_EQ(cMemoryNanny::GetRegionAllocated(level), 0u);
    cMemoryNanny::EndGlobalRegion(level);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    cMemoryNanny::Reset();
}

TEST(ZombiePartTable, RowsMatchTheirPrefixesAndAnUnmatchedMeshGetsTheFallback) {
    const tNamePatternMask* table = GetZombiePartTable();
    for (int32_t row = 0; row < NUM_ZOMBIE_PART_ROWS; ++row) {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. Row n must carry bit n: row 40, for example, is bit 8 of mMaskHigh.
        const uint64_t mask = (static_cast<uint64_t>(table[row].mMaskHigh) << 32) | table[row].mMaskLow;
        EXPECT_EQ(mask, uint64_t{1} << row) << row;
        EXPECT_NE(table[row].mPattern, nullptr) << row;
    }
    // The one is 64 bits wide because the expected rows go up to 52.
    auto bits = [](std::initializer_list<int32_t> rows) {
        uint64_t mask = 0;
        for (int32_t row : rows) mask |= uint64_t{1} << row;
        return mask;
    };
    struct tCase {
        const char* mMesh;
        uint64_t mBits;
    };
    // A mesh collects the bits of all the rows it matches, a general part plus its numbered look:
    // "head3_face" gives row 0 and row 18, the third row of the group starting at 16. A cap piece
    // can belong to two parts, as "cap_neckchest5" does with rows 0 and 1. Row 12 is the fallback
    // and appears only when nothing else matched.
    const tCase cases[] = {
        {"head3_face", bits({0, 18})},
        {"head2_head_tumour4a", bits({0, 17, 24})},
        {"cap_neckchest5", bits({0, 1, 20})},
        {"headwear2_hat", bits({0, 8, 26})},
        {"headwear_acc_bow", bits({0, 8, 26})},
        {"geo_head5", bits({29})},
        {"chest_shirt6_tumour1x", bits({2, 35, 36})},
        {"larm_shirt3_tumour1", bits({4, 32, 36})},
        {"cap_chestlarm4", bits({1, 2, 33})},
        {"pants_pants7", bits({3, 43})},
        {"cap_hiplleg1", bits({1, 2, 37})},
        {"lleg_lfoot7", bits({6, 51})},
        {"rleg_tallboot1_l", bits({7, 52})},
        {"skirt_skirt1", bits({3, 44})},
        {"cap_skirt_hiprleg1", bits({1, 2, 44})},
        {"chest_acc_bkpc", bits({2, 10, 11})},
        {"Head1_face", bits({12})},  // case-sensitive
        {"geo_wheel", bits({12})},
        {"eyewear_acc1", bits({9})},
    };
    for (const tCase& c : cases) EXPECT_EQ(GetZombiePartBits(c.mMesh), c.mBits) << c.mMesh;
    // Pairs of first row and row count: {16, 5} covers rows 16 to 20. The ranges do not overlap,
    // and rows 21 to 24 and 36 lie in no group; the tumour meshes above set bits 24 and 36.
    const int32_t groupRows[NUM_ZOMBIE_APPEARANCE_GROUPS][2] = {{16, 5}, {25, 5}, {30, 6}, {37, 7},
                                                                 {44, 1}, {45, 7}, {52, 1}};
    for (int32_t g = 0; g < NUM_ZOMBIE_APPEARANCE_GROUPS; ++g) {
        EXPECT_EQ(ZOMBIE_APPEARANCE_GROUPS[g].mFirstRow, groupRows[g][0]) << g;
        EXPECT_EQ(ZOMBIE_APPEARANCE_GROUPS[g].mRowCount, groupRows[g][1]) << g;
    }
}

}  // namespace
