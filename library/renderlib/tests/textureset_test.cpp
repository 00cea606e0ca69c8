/*
 * Loads small texture archives through a render object on the null device and checks the set
 * handles, reference counts and textures that come back, with further tests of the set table, base
 * names and shared texture states. A fixture test typically builds an archive image in memory,
 * loads it by Load and follows the returned handle through lookups and releases. The set reads the
 * image in place, so the vector has to outlive the set. Deferred loads go through the one asset
 * creation queue, which TearDown empties while the render object still exists. Tests of the bare
 * managers and of the name function create their own objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

using tBytes = std::vector<uint8_t>;
using tEntries = std::vector<std::pair<std::string, tBytes>>;

// An archive image of the entries, written by the archive writer; entries named in emptied come back
// with size 0, as an empty entry of a set archive is.
tBytes MakeArchive(const tEntries& entries, const std::vector<int32_t>& emptied = {}) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("set.big");
    // These pointers refer into entries, which outlives the construction. The writer wants every
    // name at the start, and the data follows entry by entry under the same names.
    std::vector<const char*> names;
    for (const auto& entry : entries) names.push_back(entry.first.c_str());
    tBigFileConstruction* construction =
        BeginBigFileConstruction(path.c_str(), static_cast<int32_t>(names.size()), names.data());
    EXPECT_NE(construction, nullptr);
    for (const auto& entry : entries)
        EXPECT_TRUE(AddDataToBigFile(construction, entry.first.c_str(), static_cast<int32_t>(entry.second.size()),
                                     entry.second.data(), 16, 0));
    // Has to come before the read below, because the archive is complete only once its
    // construction has ended.
    EXPECT_TRUE(EndBigFileConstruction(construction, nullptr));
    std::ifstream file(path, std::ios::binary);
    tBytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Entries of seven words from the entry table on: stored and unpacked sizes are words 2 and 3.
    uint32_t table = 0;
    // The word at byte 16 of the archive is the byte offset of the entry table.
    std::memcpy(&table, image.data() + 16, 4);
    for (int32_t index : emptied) {
        // An entry is 7 * 4 = 28 bytes. With a table at byte 64, index 1 starts at 64 + 28 = 92
        // and the eight bytes from 100 on are cleared. Name and place in the table stay as they
        // were.
        const size_t entry = table + static_cast<size_t>(index) * 28;
        std::memset(image.data() + entry + 8, 0, 8);
    }
    return image;
}

// A small .qzt image of our texture writer.
const tBytes kTexel = renderdata::QztBytes(
    renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF336699u)));

// Gives each test its own null render object and remembers how many textures existed at its start,
// so that a test can show that its sets gave back all they made.
class TextureSetTest : public ::testing::Test {
protected:
    // The render object is a member and so already constructed here: textures it has by now belong
    // to the starting count and are not taken for a set's.
    void SetUp() override {
        ASSERT_TRUE(mRenderObject.IsCreated());
        cAssertRecorder::Clear();
        mTexturesAtStart = Textures();
    }
    // GoogleTest calls this before the fixture's members are destroyed, so uploads and completions
    // still queued run while the render object is there.
    void TearDown() override {
        GetGPUAssetCreationHelper().ProcessQueue();
        cAssertRecorder::Clear();
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
    static cTextureSetManager& Sets() { return *Render().GetTextureSetManager(); }
    // The caller keeps the image: the set reads it in place.
    int32_t Load(tBytes& image, const char* name, uint32_t flags = 0) {
        return Render().LoadTextureSet(image.data(), image.size(), name, MAP_RENDER_MISC_TEX, 0,
                                       flags | cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
    }
    // A handle without a record gives an empty string, so a wrong handle shows up as a failed
    // comparison and not as a crash.
    static std::string TextureName(int32_t texture) {
        const tTexture* record = Render().GetTexture(texture);
        return record != nullptr ? record->mName : "";
    }
    static int32_t References(int32_t texture) {
        const tTexture* record = Render().GetTexture(texture);
        return record != nullptr ? record->GetRefCount() : 0;
    }
    static int32_t Textures() { return Render().GetTextureManager()->GetCount(); }
    // Every texture the sets made is gone again.
    void ExpectNoSetTextures() const { EXPECT_EQ(Textures(), mTexturesAtStart); }

    rendertesting::cNullRenderObject mRenderObject;
    int32_t mTexturesAtStart = 0;
};

TEST_F(TextureSetTest, OneSetFileLoadedTwiceIsOneSetFoundWithOrWithoutFoldersAndExtension) {
    tBytes image = MakeArchive({{"brick_diffuse.qzt", kTexel}, {"brick_normal.qzt", kTexel}});
    const int32_t set = Load(image, "data/levels/a/wall.tex");
    ASSERT_GE(set, 0);
    // Both paths reduce to the base name wall, so the second load gives the existing set another
    // reference: the count is 2 and the handle the same.
    EXPECT_EQ(Load(image, "other\\folder\\wall.tex"), set);
    EXPECT_EQ(Render().GetTextureSetReferences(set), 2);
    EXPECT_STREQ(Sets().GetName(set), "wall");
    // The hash covers just the four letters of the base name, without folder or extension.
    EXPECT_EQ(Sets().GetObject(set).mNameHash, ComputeCrcBits("wall", 4, 0x00020225u, 0xEDB88320u));
    for (const char* name : {"wall", "wall.tex", "x/y/wall.tex", "z\\wall.big.tex"}) {
        // Starts as true so that the false checked below must have been written by the lookup.
        bool notCompleted = true;
        EXPECT_EQ(Render().FindTextureSet(name, false, &notCompleted), set) << name;
        EXPECT_FALSE(notCompleted);
    }
    EXPECT_EQ(Render().FindTextureSet("walls", true, nullptr), -1);
    // With true as second argument a hit adds a reference, taking the 2 of the loads to 3. The
    // null pointer shows that the completion flag may be left out.
    EXPECT_EQ(Render().FindTextureSet("wall", true, nullptr), set);
    EXPECT_EQ(Render().GetTextureSetReferences(set), 3);
    // The textures are named by their entries' base names, in archive order.
    ASSERT_EQ(Render().GetTextureSetTextureCount(set), 2);
    EXPECT_EQ(TextureName(Render().GetTextureSetTexture(set, 0)), "brick_diffuse");
    EXPECT_EQ(Sets().GetTextureSet(set)->FindTexture("brick_normal"), Render().GetTextureSetTexture(set, 1));
    // ReleaseTextureSet returns the references that remain: 3 becomes 2, 1 and 0. At 0 the handle
    // stops being valid and the textures go with the set.
    EXPECT_EQ(Render().ReleaseTextureSet(set), 2);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 1);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 0);
    EXPECT_FALSE(Sets().IsValid(set));
    ExpectNoSetTextures();
    EXPECT_EQ(Render().ReleaseTextureSet(-1), 0);
}

TEST_F(TextureSetTest, AnEmptyEntryKeepsItsPlaceAsMinusOneAndIsNotFoundByName) {
    tBytes image = MakeArchive({{"first.qzt", kTexel}, {"second.qzt", kTexel}, {"third.qzt", kTexel}}, {1});
    {
        // Confirms that MakeArchive patched the entry it meant to. If the table layout differed,
        // the test would stop here and not go on to judge an archive without an empty entry.
        cBigFile check(image.data(), image.size(), false);
        ASSERT_EQ(check.GetFileInfo(1).mUncompressedSize, 0u);
    }
    const int32_t set = Load(image, "three.tex");
    ASSERT_GE(set, 0);
    ASSERT_EQ(Render().GetTextureSetTextureCount(set), 3);
    // Textures are addressed by archive position, so the third one has to stay at index 2 and not
    // move up into the gap at 1.
    const int32_t t0 = Render().GetTextureSetTexture(set, 0);
    const int32_t t2 = Render().GetTextureSetTexture(set, 2);
    EXPECT_GE(t0, 0);
    EXPECT_EQ(Render().GetTextureSetTexture(set, 1), -1);
    EXPECT_GE(t2, 0);
    cTextureSet& textures = *Sets().GetTextureSet(set);
    EXPECT_EQ(textures.FindTexture("second"), -1);
    EXPECT_EQ(textures.FindTexture("first"), t0);
    EXPECT_EQ(textures.FindTexture("third"), t2);
    EXPECT_EQ(textures.FindTextureByHash(HashTextCrc("third")), t2);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 0);
    ExpectNoSetTextures();
}

// The reference count runs 2 after the load, 1 after the caller's release, still 1 after the
// refused one, 2 with the caller's again, 2 after ProcessQueue, 1 after EndFrame and 0 after the
// final release.
TEST_F(TextureSetTest, ADeferredSetCompletesBehindItsUploadsAndDropsTheQueuesReferenceAfterTheFrame) {
    tBytes image = MakeArchive({{"a.qzt", kTexel}, {"b.qzt", kTexel}});
    const int32_t set = Load(image, "deferred.tex", cSubmitRender::TEXTURE_SET_DEFERRED);
    ASSERT_GE(set, 0);
    bool notCompleted = false;
    EXPECT_EQ(Render().FindTextureSet("deferred", false, &notCompleted), set);
    EXPECT_TRUE(notCompleted);
    EXPECT_EQ(Render().GetTextureSetReferences(set), 2);  // the caller and the queue
    // The queue still writes its textures: the last reference is kept, with an assertion.
    EXPECT_EQ(Render().ReleaseTextureSet(set), 1);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 1);
    EXPECT_TRUE(cAssertRecorder::Saw("false == texture_set.GetNotCompleted()"));
    EXPECT_TRUE(Sets().IsValid(set));
    Render().AddTextureSetReference(set);  // the caller's again

    GetGPUAssetCreationHelper().ProcessQueue();
    EXPECT_EQ(Render().FindTextureSet("deferred", false, &notCompleted), set);
    EXPECT_FALSE(notCompleted);
    EXPECT_EQ(Render().GetTextureSetReferences(set), 2);  // until the drawn frame is over
    // The completion only schedules the drop of the queue's reference; the end of the frame
    // carries it out.
    Render().EndFrame();
    EXPECT_EQ(Render().GetTextureSetReferences(set), 1);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 0);
}

// A deferred set goes with its completion still queued and another set takes its handle: the late
// completion neither marks the new set nor drops the new set's reference.
TEST_F(TextureSetTest, ALateCompletionDoesNotReachTheSetThatTookItsHandle) {
    tBytes image = MakeArchive({{"a.qzt", kTexel}});
    const int32_t old = Load(image, "old.tex", cSubmitRender::TEXTURE_SET_DEFERRED);
    ASSERT_GE(old, 0);
    // Empties the table whatever the reference counts are, while the completion of the old set is
    // still waiting in the queue.
    Sets().ReleaseAll();
    cAssertRecorder::Clear();
    tBytes other = MakeArchive({{"b.qzt", kTexel}});
    const int32_t set = Load(other, "new.tex");
    // A precondition of the test: only when the new set gets the same handle can the late
    // completion mistake one for the other.
    ASSERT_EQ(set, old);
    ASSERT_EQ(Render().GetTextureSetReferences(set), 1);
    // The old completion runs here, and a release it scheduled would run in EndFrame. Had it gone
    // by the handle alone, the new set's count would fall from 1 to 0 and the set would be gone.
    GetGPUAssetCreationHelper().ProcessQueue();
    Render().EndFrame();
    EXPECT_EQ(Render().GetTextureSetReferences(set), 1);
    EXPECT_TRUE(Sets().IsValid(set));
    EXPECT_EQ(Render().ReleaseTextureSet(set), 0);
}

TEST_F(TextureSetTest, ADeferredLoadThatTheQueueCannotHoldIsUploadedAtOnce) {
    cGpuAssetCreationHelper& queue = GetGPUAssetCreationHelper();
    // Copies of size 0 fill the queue until four entries are left, which the test relies on being
    // too few for the uploads of this set.
    const uint8_t block = 0;
    while (queue.GetQueuedCount() < queue.GetCapacity() - 4) ASSERT_TRUE(queue.QueueCopy(nullptr, &block, 0));
    tBytes image = MakeArchive({{"a.qzt", kTexel}, {"b.qzt", kTexel}});
    const int32_t set = Load(image, "full.tex", cSubmitRender::TEXTURE_SET_DEFERRED);
    ASSERT_GE(set, 0);
    bool notCompleted = true;
    Render().FindTextureSet("full", false, &notCompleted);
    EXPECT_FALSE(notCompleted);
    // No completion was queued, so the queue holds no reference and the caller's is the only one.
    EXPECT_EQ(Render().GetTextureSetReferences(set), 1);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 0);
}

TEST_F(TextureSetTest, DeferredReleasesTakeTheHandleListFromTwoFramesAndTheSetListBelow) {
    tBytes image = MakeArchive({{"a.qzt", kTexel}});
    const int32_t set = Load(image, "later.tex");
    // One reference for each of the two deferred releases below, so that their effects can be told
    // apart.
    Render().AddTextureSetReference(set);
    const int32_t handles = Render().GetHandleReleaseCount();
    Render().ReleaseTextureSetDeferred(set, 2);
    ASSERT_EQ(Render().GetHandleReleaseCount(), handles + 1);
    const cSubmitRender::tDeferredRelease* queued = Render().GetDeferredRelease(0);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->mKind, eRenderResourceKind::TextureSet);
    EXPECT_EQ(queued->mFrames, 2);
    const int32_t pending = Render().GetPendingReleaseCount();
    // A delay of one frame goes to the other list: the handle list keeps its length and the
    // pending count grows by one.
    Render().ReleaseTextureSetDeferred(set, 1);
    EXPECT_EQ(Render().GetHandleReleaseCount(), handles + 1);
    EXPECT_EQ(Render().GetPendingReleaseCount(), pending + 1);
    // The first frame end runs the one-frame release, 2 to 1; the second one runs the two-frame
    // release, 1 to 0, and the set goes.
    Render().EndFrame();
    EXPECT_EQ(Render().GetTextureSetReferences(set), 1);  // the set list's release ran
    Render().EndFrame();
    EXPECT_FALSE(Sets().IsValid(set));
}

TEST_F(TextureSetTest, ACombinedSetHoldsEveryTextureOfItsPartsInOrder) {
    tBytes first = MakeArchive({{"a.qzt", kTexel}, {"b.qzt", kTexel}});
    tBytes second = MakeArchive({{"c.qzt", kTexel}});
    const int32_t parts[2] = {Load(first, "part0"), Load(second, "part1")};
    // The parts are put one after the other, 2 + 1 = 3 textures, so index 2 of the combined set is
    // index 0 of the second part.
    const int32_t combined = Render().CreateCombinedTextureSet("zone^CommonTex", parts, 2);
    ASSERT_GE(combined, 0);
    ASSERT_EQ(Render().GetTextureSetTextureCount(combined), 3);
    EXPECT_EQ(Render().GetTextureSetTexture(combined, 0), Render().GetTextureSetTexture(parts[0], 0));
    EXPECT_EQ(Render().GetTextureSetTexture(combined, 2), Render().GetTextureSetTexture(parts[1], 0));
    EXPECT_EQ(Sets().GetTextureSet(combined)->FindTexture("c"), Render().GetTextureSetTexture(parts[1], 0));
    // This is texture b, held by the first part and by the combined set. The combined set has
    // references of its own, so the parts may be released before it.
    const int32_t texture = Render().GetTextureSetTexture(combined, 1);
    EXPECT_EQ(References(texture), 2);
    Render().ReleaseTextureSet(parts[0]);
    Render().ReleaseTextureSet(parts[1]);
    EXPECT_EQ(References(texture), 1);
    EXPECT_EQ(Render().FindTextureSet("zone^CommonTex", false, nullptr), combined);
    Render().ReleaseTextureSet(combined);
    ExpectNoSetTextures();
}

TEST_F(TextureSetTest, NamesSharingAHashAreTwoSets) {
    // Two ten-letter names with one set-name hash.
    ASSERT_EQ(HashTextureSetName("AAAAAAAAAA"), HashTextureSetName("@FOANGDAAA"));
    tBytes image = MakeArchive({{"a.qzt", kTexel}});
    const int32_t first = Load(image, "AAAAAAAAAA.tex");
    // A search by hash alone would take this load for another one of the first set and return its
    // handle, so the names have to be compared too.
    const int32_t second = Load(image, "@FOANGDAAA.tex");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Sets().FindByName("@FOANGDAAA"), second);
    EXPECT_EQ(Sets().FindByName("AAAAAAAAAA"), first);
    Render().ReleaseTextureSet(first);
    Render().ReleaseTextureSet(second);
}

TEST_F(TextureSetTest, TexturesSharingANameHashAreEachFoundByTheirName) {
    // Two twelve-letter names with one texture-name hash.
    ASSERT_EQ(HashTextCrc("tex_isarvnix"), HashTextCrc("tex_khaxwsuz"));
    tBytes image = MakeArchive({{"tex_isarvnix.qzt", kTexel}, {"tex_khaxwsuz.qzt", kTexel}});
    const int32_t set = Load(image, "colliding.tex");
    ASSERT_GE(set, 0);
    const int32_t first = Render().GetTextureSetTexture(set, 0);
    const int32_t second = Render().GetTextureSetTexture(set, 1);
    ASSERT_NE(first, second);
    cTextureSet& textures = *Sets().GetTextureSet(set);
    // A search that stopped at the first equal hash would give the first texture for both names.
    EXPECT_EQ(textures.FindTexture("tex_khaxwsuz"), second);
    EXPECT_EQ(textures.FindTexture("tex_isarvnix"), first);
    EXPECT_EQ(Render().ReleaseTextureSet(set), 0);
    ExpectNoSetTextures();
}

TEST_F(TextureSetTest, AMalformedArchiveLoadsNothingAndFreesWhatItWasGiven) {
    tBytes image = MakeArchive({{"a.qzt", kTexel}});
    image.resize(image.size() / 2);
    EXPECT_EQ(Load(image, "cut.tex"), -1);
    // Given up by the caller: freed here.
    uint8_t* given = new uint8_t[8]();
    // With flags of 0 the array passes to the loader even though the load fails, so deleting it
    // here as well would free it twice.
    EXPECT_EQ(Render().LoadTextureSet(given, 8, "garbage.tex", MAP_RENDER_MISC_TEX, 0, 0), -1);
    EXPECT_EQ(Render().LoadTextureSetByName("data/nothere.tex", MAP_RENDER_MISC_TEX, 0, 0), -1);
    // None of the three failures may leave a half-made set in the table.
    EXPECT_EQ(Sets().GetCount(), 0);
}

TEST(TextureSetManager, AFullTableAssertsAndGivesMinusOne) {
    cAssertRecorder::Clear();
    // Room for a single set, so the second allocation already finds the table full.
    cTextureSetManager sets(1);
    EXPECT_EQ(sets.AllocateTextureSet("one", 2), 0);
    EXPECT_EQ(sets.AllocateTextureSet("two", 2), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("Handle != INVALID_HANDLE"));
    // No name: an empty name under hash -1.
    EXPECT_EQ(sets.Release(0), 0);
    // The release has freed the only place, so handle 0 is given out again.
    EXPECT_EQ(sets.AllocateTextureSet(nullptr, 0), 0);
    EXPECT_STREQ(sets.GetName(0), "");
    EXPECT_EQ(sets.GetObject(0).mNameHash, 0xFFFFFFFFu);
    cAssertRecorder::Clear();
}

TEST(TextureSetNames, TheBaseNameEndsAtTheFirstDotAfterTheLastSeparator) {
    // The dot in dir.x stands before the last separator and is passed over, while c.d.e is cut at
    // its first dot. The size counts the terminator: 4 leaves room for three letters of abcdefgh.
    const struct {
        const char* mPath;
        int32_t mSize;
        const char* mName;
    } cases[] = {
        {"data/a/wall.tex", 64, "wall"},
        {"a\\b/c.d.e", 64, "c"},
        {"plain", 64, "plain"},
        {"dir.x/name", 64, "name"},
        {"folder/", 64, ""},
        {"abcdefgh.tex", 4, "abc"},
        {".hidden", 64, ""},
    };
    for (const auto& c : cases) {
        char name[64];
        GetFileBaseNameNoPath(c.mPath, name, c.mSize);
        EXPECT_STREQ(name, c.mName) << c.mPath;
    }
}

// ---- Texture states ----

TEST(TextureStateManager, EqualStatesShareAHandleAndTheFourthFloatMakesADifference) {
    // Three places, which first, second and third take up, so that the fourth distinct state is
    // refused.
    cTextureStateManager states(3);
    tTextureState state;
    const int32_t first = states.Acquire(state);
    EXPECT_EQ(states.Acquire(state), first);
    EXPECT_EQ(states.GetObject(first).GetRefCount(), 2);
    tTextureState other = state;
    other.mFloats[3] = 0.5f;
    const int32_t second = states.Acquire(other);
    EXPECT_NE(second, first);
    EXPECT_EQ(states.FindState(other), second);
    tTextureState sixth = state;
    sixth.mCodes[5] = 7;
    const int32_t third = states.Acquire(sixth);
    EXPECT_NE(third, first);
    // Full: nothing is stored.
    tTextureState fourth = state;
    fourth.mCodes[0] = 0;
    EXPECT_EQ(states.Acquire(fourth), -1);
    EXPECT_EQ(states.FindState(fourth), -1);
    // The second state was acquired once and looked up once; that one release gives 0 shows that
    // FindState adds no reference. The place it leaves then takes the state refused before.
    EXPECT_EQ(states.Release(second), 0);
    EXPECT_EQ(states.GetState(second), nullptr);
    EXPECT_NE(states.Acquire(fourth), -1);
}

TEST_F(TextureSetTest, TheRenderObjectsStatesComeFromItsStackAndAreReleasedByHandle) {
    tTextureState& top = Render().PushTextureState();
    top.mFloats[3] = 0.25f;
    int32_t handle = Render().AcquireTextureStateAndPop();
    ASSERT_GE(handle, 4);  // after the four default states
    EXPECT_EQ(Render().GetTextureState(handle)->mFloats[3], 0.25f);
    // Finds the same handle only if this push starts from the same values as the first one did, so
    // the earlier change must not remain on the stack.
    Render().PushTextureState().mFloats[3] = 0.25f;
    EXPECT_EQ(Render().AcquireTextureStateAndPop(), handle);
    int32_t copy = handle;
    // Drops one of the two references and sets the variable passed to -1, which is why the test
    // keeps the handle in two variables.
    Render().ReleaseTextureState(&copy);
    EXPECT_EQ(copy, -1);
    EXPECT_NE(Render().GetTextureState(handle), nullptr);
    Render().ReleaseTextureState(&handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(Render().GetTextureState(4), nullptr);
}

}  // namespace
