// Hardware instancing on the null device: instance types, the instancing declaration, section loading
// with its checks, the per-instance buffers, the instance models and the instancing patch.
#include "library/renderlib/nextgen/hwinstancemanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"

namespace {

using graphics::tVertexElement;
using renderdata::tBytes;
using testsupport::cAssertRecorder;

TEST(InstanceTypeTest, FlagsAndSizes) {
    // Type 1 is the only type without the flags, which agrees with its vertex size of 0 below.
    for (int32_t type = 0; type < NUM_INSTANCE_TYPES; ++type)
        for (int32_t flag = 0; flag < NUM_INSTANCE_FLAGS; ++flag)
            EXPECT_EQ(GetInstanceTypeFlag(type, flag), type != 1) << type << " " << flag;
    const int32_t sizes[] = {80, 0, 80, 80};
    for (int32_t type = 0; type < NUM_INSTANCE_TYPES; ++type) EXPECT_EQ(GetInstanceVertexSize(type), sizes[type]);
    // Types outside the table, above or below, give 0 or false instead of reading past its ends.
    EXPECT_EQ(GetInstanceVertexSize(4), 0);
    EXPECT_EQ(GetInstanceVertexSize(-1), 0);
    EXPECT_FALSE(GetInstanceTypeFlag(7, 0));
}

TEST(InstanceTypeTest, InstancingElementsFollowTheDeclaration) {
    using namespace graphics;
    // The helper's list carries no end marker, so one is appended after the extra element. That
    // element uses texture coordinate index 2, which makes 3 the first free index for the
    // instancing elements.
    std::vector<tVertexElement> elements = renderdata::StaticVertexDeclaration();
    elements.push_back({0, 32, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 2});
    elements.push_back(D3DDECL_END);
    // Seven places beyond the largest declaration: six for the per-instance elements and one for
    // the end marker.
    tVertexElement out[cHWInstanceManager::MAX_DECLARATION_ELEMENTS + 7];
    // The result counts elements without the end marker: 4 copied from the source and 6 added.
    ASSERT_EQ(cHWInstanceManager::BuildInstancingElements(0, elements.data(), out), 10);
    // The added elements go on the stream after the last used one and continue its texture
    // coordinate indices. Four 16-byte vectors fill 0 to 63, the colour 64 to 67 and the last pair
    // 68 to 75. That makes 76 bytes, 4 fewer than the 80-byte instance vertex.
    const tVertexElement expected[] = {
        {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 3},
        {1, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 4},
        {1, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 5},
        {1, 48, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 6},
        {1, 64, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 4},
        {1, 68, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 7},
    };
    // The first four places hold the source's own elements, so the added ones start at index 4.
    for (int32_t i = 0; i < 6; ++i) {
        const tVertexElement& got = out[4 + i];
        EXPECT_EQ(got.mStream, expected[i].mStream) << i;
        EXPECT_EQ(got.mOffset, expected[i].mOffset) << i;
        EXPECT_EQ(got.mType, expected[i].mType) << i;
        EXPECT_EQ(got.mUsage, expected[i].mUsage) << i;
        EXPECT_EQ(got.mUsageIndex, expected[i].mUsageIndex) << i;
    }
    EXPECT_TRUE(IsDeclarationEnd(out[10]));
    // Type 1 adds nothing; a declaration already on the last stream takes no more.
    EXPECT_EQ(cHWInstanceManager::BuildInstancingElements(1, elements.data(), out), 4);
    // The new elements would need the stream after 3, so the result is -1 instead of a count.
    std::vector<tVertexElement> last = {{3, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
    EXPECT_EQ(cHWInstanceManager::BuildInstancingElements(0, last.data(), out), -1);
    EXPECT_EQ(cHWInstanceManager::BuildInstancingElements(4, elements.data(), out), -1);
}

// A maker that copies a source model's one strip list into storage of its own.
class cTestMaker : public cInstanceModelMaker {
public:
    explicit cTestMaker(std::vector<uint32_t> list) : mList(std::move(list)) {}
    // The words are registered as a command region before a reference to them is made. The vector
    // must not be resized afterwards, because the region and the draw info depend on where its
    // data lies.
    cModel* CreateCommandCopy(cModel&) override {
        mCopies.push_back(std::make_unique<tCopy>());
        tCopy& copy = *mCopies.back();
        copy.mWords = mList;
        copy.mRegion = RegisterCommandRegion(copy.mWords.data(), static_cast<uint32_t>(copy.mWords.size()));
        copy.mInfo.mCommands = MakeCommandReference(copy.mWords.data());
        ++mLive;
        return &copy.mModel;
    }
    tHWDrawInfo* GetCopiedDrawInfos(cModel& model, int32_t* count) override {
        *count = 1;
        return &Find(model).mInfo;
    }
    void ResolveTexturesByName(cModel& model) override { ++Find(model).mResolved; }
    // Ends the region and lowers the live count but keeps the entry in mCopies. Compare mLive, not
    // the size of mCopies, to see what is still alive.
    void Destroy(cModel* model) override {
        UnregisterCommandRegion(Find(*model).mRegion);
        --mLive;
    }
    struct tCopy {
        cModel mModel;
        std::vector<uint32_t> mWords;
        int32_t mRegion = -1;
        tHWDrawInfo mInfo;
        int32_t mResolved = 0;
    };
    // Copies are recognised by the address of their model. An address that matches none yields the
    // first copy, so mCopies must not be empty.
    tCopy& Find(cModel& model) {
        for (auto& copy : mCopies)
            if (&copy->mModel == &model) return *copy;
        return *mCopies.front();
    }
    std::vector<uint32_t> mList;
    // Held by pointer so that a growing vector does not move the models whose addresses have been
    // handed out.
    std::vector<std::unique_ptr<tCopy>> mCopies;
    int32_t mLive = 0;
};

// Writes the lowest byte first, so 0x1234 becomes 34 12 00 00. The vector must already reach
// offset + 4, as nothing is appended.
void PutWord(tBytes& bytes, size_t offset, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One 116-byte section record.
tBytes Section(int32_t type, int32_t first, int32_t second, uint32_t offset) {
    // Starts from zeros, so only the type, the two list counts and the data offset are set. The
    // casts let negative values through bit by bit: -1 is stored as four FF bytes.
    tBytes record(tInstanceSection::BYTES, 0);
    PutWord(record, 4, static_cast<uint32_t>(type));
    PutWord(record, 8, static_cast<uint32_t>(first));
    PutWord(record, 12, static_cast<uint32_t>(second));
    PutWord(record, 40, offset);
    return record;
}

class HWInstanceManagerTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    // Releases before taking the assertions, so those raised by the release also fail the test.
    // Tests that have already released their sections pass through here a second time.
    void TearDown() override {
        mManager.Release(mInstancing);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // Archives with the sections, "_INSTANCEDATA_" of the given bytes; then the load.
    bool Load(const std::vector<tBytes>& sections, const tBytes& data, int32_t count = -1) {
        tBytes headers(4, 0);
        // A negative count means the real number of sections. Any other value is written as given,
        // which lets a test announce more sections than it supplies.
        PutWord(headers, 0, static_cast<uint32_t>(count >= 0 ? count : static_cast<int32_t>(sections.size())));
        tBytes records;
        for (const tBytes& section : sections) records.insert(records.end(), section.begin(), section.end());
        // The count and the section records go into the persistent archive, the vertex data into
        // the model's own. Load needs both.
        const std::vector<bigpack::tEntry> persistent = {{"_INSTANCEHEADERS_", headers, 0},
                                                         {"_INSTANCESECTIONDATA_", records, 0}};
        const std::vector<bigpack::tEntry> outer = {{"_INSTANCEDATA_", data, 0}};
        EXPECT_TRUE(bigpack::MakeArchiveImage(persistent, &mPersistentImage));
        EXPECT_TRUE(bigpack::MakeArchiveImage(outer, &mOuterImage));
        EXPECT_TRUE(
            mPersistent.SetBuffer("persistent.big", mPersistentImage.data(), mPersistentImage.size(), false, false));
        EXPECT_TRUE(mOuter.SetBuffer("model.big", mOuterImage.data(), mOuterImage.size(), false, false));
        return mManager.Load(mOuter, mPersistent, mInstancing);
    }
    static tBytes Pattern(size_t size) {
        tBytes bytes(size);
        // The step of 7 runs through all 256 byte values before it repeats, so slices from
        // different offsets differ: byte 80 is 49 and byte 240 is 145.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        return bytes;
    }

    // Declared first, so it is built before the manager and destroyed after it.
    rendertesting::cNullRenderObject mRender;
    cHWInstanceManager mManager;
    tModelInstancing mInstancing;
    // Members and not locals of Load, so the bytes handed to SetBuffer outlive that call.
    tBytes mPersistentImage;
    tBytes mOuterImage;
    cBigFile mPersistent;
    cBigFile mOuter;
};

TEST_F(HWInstanceManagerTest, SectionsGetTheirListBuffers) {
    const tBytes data = Pattern(80 * 5);
    // The first section has 2 instances in list 0 and 1 in list 1, starting at byte 80. At 80
    // bytes an instance, list 0 covers bytes 80 to 239 and list 1 follows directly with 240 to
    // 319.
    ASSERT_TRUE(Load({Section(0, 2, 1, 80), Section(1, 3, 0, 0), Section(3, 0, 0, 0)}, data));
    ASSERT_EQ(mInstancing.mNumSections, 3);
    const tInstanceSection& first = mInstancing.mSections[0];
    const rendertesting::tDeviceVertexBuffer list0 = rendertesting::ReadVertexBuffer(first.mVertexBuffers[0]);
    const rendertesting::tDeviceVertexBuffer list1 = rendertesting::ReadVertexBuffer(first.mVertexBuffers[1]);
    ASSERT_TRUE(list0.mValid);
    ASSERT_TRUE(list1.mValid);
    // The record keeps the first 31 characters of "cHWInstanceManager::BuildSectionVertexBuffer".
    EXPECT_EQ(list0.mName, "cHWInstanceManager::BuildSectio");
    EXPECT_EQ(list0.mBytes, tBytes(data.begin() + 80, data.begin() + 240));
    EXPECT_EQ(list1.mBytes, tBytes(data.begin() + 240, data.begin() + 320));
    // Type 1 has no per-instance data and no buffers; an empty section none either.
    EXPECT_EQ(mInstancing.mSections[1].mVertexBuffers[0], -1);
    EXPECT_EQ(mInstancing.mSections[2].mVertexBuffers[0], -1);
    // A second load of the model's sections releases the first ones.
    ASSERT_TRUE(Load({Section(2, 1, 0, 0)}, data));
    EXPECT_EQ(mInstancing.mNumSections, 1);
    // One buffer remains, for the single instance of the new section. The two of the first load
    // would make it three.
    EXPECT_EQ(cSubmitRender::Instance().GetVertexBufferManager()->GetCount(), 1);
    mManager.Release(mInstancing);
    EXPECT_EQ(cSubmitRender::Instance().GetVertexBufferManager()->GetCount(), 0);
}

TEST_F(HWInstanceManagerTest, MalformedSectionsLoadNone) {
    // Each row breaks one rule against 160 bytes of data. A count of 2^30 times 80 bytes is a
    // multiple of 2^32, so a 32-bit product would wrap to 0 and seem to fit. Two instances from
    // offset 80 end at 240, past the entry. The last row announces 2 sections but supplies one
    // record.
    struct tCase {
        const char* mName;
        std::vector<tBytes> mSections;
        int32_t mCount;
    } cases[] = {
        {"type 4", {Section(4, 1, 0, 0)}, -1},
        {"negative type", {Section(-1, 1, 0, 0)}, -1},
        {"count of 2^30", {Section(0, 1 << 30, 0, 0)}, -1},
        {"negative count", {Section(0, -1, 0, 0)}, -1},
        {"data past the entry", {Section(0, 1, 1, 80)}, -1},
        {"more sections than records", {Section(0, 1, 0, 0)}, 2},
    };
    for (const tCase& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Load(c.mSections, Pattern(160), c.mCount)) << c.mName;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Instance sections refused"), std::string::npos) << c.mName;
        // A refusal leaves neither sections nor vertex buffers, so callers have no partial load to
        // undo.
        EXPECT_EQ(mInstancing.mNumSections, 0) << c.mName;
        EXPECT_EQ(cSubmitRender::Instance().GetVertexBufferManager()->GetCount(), 0) << c.mName;
    }
}

TEST_F(HWInstanceManagerTest, InstanceModelsDrawWithStreamFrequencies) {
    // The static vector keeps the elements alive after the lambda has returned the pointer to
    // them.
    const int32_t declaration = cSubmitRender::Instance().CreateVertexDeclaration([] {
        static std::vector<tVertexElement> elements = renderdata::StaticVertexDeclaration();
        elements.push_back(graphics::D3DDECL_END);
        return elements.data();
    }());
    ASSERT_NE(declaration, -1);
    const uint32_t shaderWord = MakeCommand(SET_SHADER, 2);
    // Vertex buffer 5, the shader words and the frequency of 1 are there to be overwritten by the
    // patch. The second frequency command stands behind CMD_RET to show where patching stops.
    cTestMaker maker({MakeCommand(SET_VERTEX_DECL, static_cast<uint32_t>(declaration)),
                      (5u << 16) | (1u << 8) | SET_VERTEX_BUFFER, MakeCommand(SET_STREAM_FREQ, 0), 1, shaderWord,
                      0x1234u, CMD_RET, MakeCommand(SET_STREAM_FREQ, 0), 1});
    cModel source;
    // The maker and the source model must be set before Load, which creates the instance models.
    mManager.SetInstanceModelMaker(&maker);
    mManager.SetSourceModel(2, 1, 3, &source);
    mManager.SetSourceModel(9, 0, 0, &source);  // outside the table: ignored
    EXPECT_EQ(mManager.GetSourceModel(2, 1, 3), &source);
    EXPECT_EQ(mManager.GetSourceModel(9, 0, 0), nullptr);
    // The first section needs 2 + 3 instances, which is exactly the 400 bytes given. The second
    // starts at offset 0 as well, so sections may share data.
    ASSERT_TRUE(Load({Section(2, 2, 3, 0), Section(0, 1, 0, 0)}, Pattern(400)));
    // Only the type 2 section has a source model, in list 1 slot 3.
    ASSERT_EQ(maker.mLive, 1);
    const tInstanceSection& section = mInstancing.mSections[0];
    // List 1, slot 3 is entry 7, as each list takes four entries: 1 * 4 + 3.
    EXPECT_EQ(section.mModels[7], &maker.mCopies[0]->mModel);
    EXPECT_EQ(mInstancing.mSections[1].mModels[0], nullptr);
    EXPECT_EQ(maker.mCopies[0]->mResolved, 1);
    const std::vector<uint32_t>& words = maker.mCopies[0]->mWords;
    ASSERT_EQ(mInstancing.mNumDeclarations, 1);
    // The source's declaration has been replaced by the one with the per-instance elements added.
    EXPECT_EQ(words[0], MakeCommand(SET_VERTEX_DECL, static_cast<uint32_t>(mInstancing.mDeclarations[0])));
    // The vertex's 32 bytes and the 76 bytes of per-instance elements.
    EXPECT_EQ(cSubmitRender::Instance().GetVertexDeclarationSize(mInstancing.mDeclarations[0]), 32 + 76);
    // Only the upper half, the buffer handle, changes from 5 to the buffer of list 1. The lower
    // half with the command stays as it was.
    EXPECT_EQ(words[1], (static_cast<uint32_t>(section.mVertexBuffers[1]) << 16) | (1u << 8) | SET_VERTEX_BUFFER);
    // The 3 is the number of instances in list 1, combined with the flag for indexed data.
    EXPECT_EQ(words[3], 3u | graphics::D3DSTREAMSOURCE_INDEXEDDATA);
    // The shader command's operand goes from 2 to 0 and the word after it from 0x1234 to all ones,
    // so the copy no longer carries the source's shader values.
    EXPECT_EQ(words[4], MakeCommand(SET_SHADER, 0));
    EXPECT_EQ(words[5], 0xFFFFFFFFu);
    EXPECT_EQ(words[8], 1u);  // past the CMD_RET: untouched
    mManager.Release(mInstancing);
    EXPECT_EQ(maker.mLive, 0);
    EXPECT_EQ(mInstancing.mNumDeclarations, 0);
    // The release call takes a pointer to the handle, hence the copy of the const value. This is
    // the source declaration the test made itself, which the manager's release does not cover.
    int32_t own = declaration;
    cSubmitRender::Instance().ReleaseVertexDeclaration(&own);
    // The maker is local to this test while the manager belongs to the fixture, whose TearDown
    // still calls Release, so the pointer is taken back first.
    mManager.SetInstanceModelMaker(nullptr);
}

}  // namespace
