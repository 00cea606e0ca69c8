// Render meshes on the null device: the strip list check and patch, loading from archives our writer
// makes, copies, combined buffers and the texture operations.
#include "library/renderlib/nextgen/nextgenmesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using renderdata::tModelFile;
using testsupport::cAssertRecorder;

// RET and END are complete list words without an argument. In the lists below RET closes a
// single-section list at its block entry, while END closes the main entry of a multi-section list,
// whose block part then ends with a jump.
constexpr uint32_t RET = CMD_RET;
constexpr uint32_t END = CMD_END;
// The distance is signed and counted in words. The mask cuts it to 24 bits, so -4 becomes 0xFFFFFC
// and its sign bits cannot run beyond the argument field.
uint32_t Ref(int32_t words) { return MakeCommand(CMD_REF, static_cast<uint32_t>(words) & 0xFFFFFFu); }
// A draw command takes two more words after this one, which is why the lists below follow it with
// 0 and 3, and why a list that ends after one of them is refused.
uint32_t Draw() { return MakeCommand(CMD_DRAW, PRIM_TRIANGLE_LIST); }

// ---- The list check ----

TEST(MeshCommandListTest, ShapesAndRefusals) {
    // The command is in the low byte, the stream number in bits 8 to 15 and the buffer number
    // above them. One further word, the offset, follows this command in a list.
    const uint32_t offsetStream5 = (1u << 16) | (5u << 8) | SET_OFFSET_VERTEX_BUFFER;
    // One list, the index of its block entry and the expected verdict. The last two fields
    // describe the shape and are compared only for lists that should be accepted. For a
    // single-section list the copied words are the block entry plus one: an entry at 4 gives 5
    // words.
    struct tCase {
        const char* mName;
        std::vector<uint32_t> mWords;
        uint32_t mBlockEntry;
        bool mValid;
        bool mMultiSection;
        uint32_t mCopiedWords;
    } cases[] = {
        // Main entry closed by the CMD_RET at the block entry: single-section, copied through that word.
        {"single", {SET_VERTEX_DECL, Draw(), 0, 3, RET}, 4, true, false, 5},
        // Main entry, then a block entry whose closing jump leads back into the main entry's draw.
        {"multi", {SET_VERTEX_DECL, Draw(), 0, 3, END, SET_INDEX_BUFFER, Ref(-4) | 0x80000000u}, 5, true, true, 7},
        // A jump inside the main entry of a single-section list is stepped over.
        {"single with a jump", {Ref(2), CMD_NOP, SET_VERTEX_DECL, RET}, 3, true, false, 4},
        {"unknown opcode", {0x70u, RET}, 1, false, false, 0},
        {"an address word", {SET_VS_CONST, 0x01000000u, RET}, 2, false, false, 0},
        {"no closing word", {SET_VERTEX_DECL, SET_INDEX_BUFFER}, 1, false, false, 0},
        {"a command cut by the end", {Draw(), 0}, 1, false, false, 0},
        {"block entry outside", {RET}, 1, false, false, 0},
        {"block entry inside a command", {END, Draw(), 0, 3, Ref(-2) | 0x80000000u}, 2, false, false, 0},
        {"block entry before the closing word", {SET_VERTEX_DECL, CMD_NOP, RET}, 1, false, false, 0},
        {"jump to an extra word", {END, Draw(), 0, 3, Ref(-3) | 0x80000000u}, 1, false, false, 0},
        {"closing jump forward", {END, CMD_NOP, Ref(1)}, 1, false, false, 0},
        {"jump past the list", {Ref(9), RET}, 1, false, false, 0},
        {"stream 5", {offsetStream5, 0, RET}, 2, false, false, 0},
        {"a jump in the main entry of a multi-section list",
         {Ref(1), END, CMD_NOP, Ref(-2) | 0x80000000u},
         2,
         false,
         false,
         0},
    };
    for (const tCase& c : cases) {
        tCommandListShape shape;
        const char* why = nullptr;
        const bool valid = ValidateMeshCommandList(c.mWords.data(), static_cast<uint32_t>(c.mWords.size()),
                                                   c.mBlockEntry, &shape, &why);
        EXPECT_EQ(valid, c.mValid) << c.mName << ": " << (why ? why : "");
        // The shape means something only for an accepted list, and a wrong verdict has already
        // been reported above, so the remaining checks are skipped in both cases.
        if (!valid || !c.mValid) continue;
        EXPECT_EQ(shape.mMultiSection, c.mMultiSection) << c.mName;
        EXPECT_EQ(shape.mWords, c.mCopiedWords) << c.mName;
    }
}

// A list from the archive names its resources by their number in the mesh's tables; the patch
// swaps each number for the runtime handle found there. Every handle here differs from its number,
// so a word left unpatched would show.
TEST(MeshCommandListTest, PatchTurnsNumbersIntoHandles) {
    cAssertRecorder::Clear();
    const int32_t declarations[] = {7, 8};
    tBufferDescription vertexBuffers[2];
    vertexBuffers[0].mHandle = 11;
    vertexBuffers[1].mHandle = 57;
    tBufferDescription indexBuffers[1];
    indexBuffers[0].mHandle = 3;
    // Combined buffers are found by element size instead of by number: 24 bytes leads to handle
    // 90, 32 bytes to 91, and index elements of 2 bytes to 44.
    tBufferDescription combinedVertices[2];
    combinedVertices[0].mElementSize = 24;
    combinedVertices[0].mHandle = 90;
    combinedVertices[1].mElementSize = 32;
    combinedVertices[1].mHandle = 91;
    tBufferDescription combinedIndices[1];
    combinedIndices[0].mElementSize = 2;
    combinedIndices[0].mHandle = 44;
    tMeshModelContext model;
    model.mCombinedVertexBuffers = combinedVertices;
    model.mNumCombinedVertexBuffers = 2;
    model.mCombinedIndexBuffers = combinedIndices;
    model.mNumCombinedIndexBuffers = 1;
    const tMeshResourceHandles handles{declarations, 2, vertexBuffers, 2, indexBuffers, 1};
    std::vector<uint32_t> words = {
        MakeCommand(SET_VERTEX_DECL, 1),
        (1u << 16) | (2u << 8) | SET_VERTEX_BUFFER,
        (9u << 16) | SET_VERTEX_BUFFER,  // no buffer 9: none
        MakeCommand(SET_INDEX_BUFFER, 0),
        MakeCommand(SET_INDEX_BUFFER, 4),  // none
        0x80000000u | (32u << 16) | (1u << 8) | SET_OFFSET_VERTEX_BUFFER,
        16,
        0x80000000u | (40u << 16) | SET_OFFSET_VERTEX_BUFFER,  // no combined buffer of 40 bytes
        0,
        MakeCommand(SET_OFFSET_INDEX_BUFFER, 0x8000u | 2u),
        6,
        MakeCommand(SET_TEXTURE_STATE, 0),  // no material: none
        RET,
    };
    tCommandListShape shape;
    // The patch receives no length of its own. It works from the shape filled in here, so a list
    // has to pass the check first. The block entry 12 is the index of the closing RET, the last of
    // the 13 words.
    ASSERT_TRUE(ValidateMeshCommandList(words.data(), static_cast<uint32_t>(words.size()), 12, &shape));
    PatchMeshCommandList(words.data(), shape, handles, model, nullptr, nullptr, nullptr);
    EXPECT_EQ(words[0], MakeCommand(SET_VERTEX_DECL, 8));
    // Buffer number 1 becomes handle 57, while the stream number 2 in bits 8 to 15 is kept.
    EXPECT_EQ(words[1], (57u << 16) | (2u << 8) | 10u);
    // 0xFFFF is -1 in the 16-bit handle field. A number outside the table ends up as no buffer
    // instead of staying in the list, where it would be taken for a handle.
    EXPECT_EQ(words[2], (0xFFFFu << 16) | SET_VERTEX_BUFFER);
    EXPECT_EQ(words[3], MakeCommand(SET_INDEX_BUFFER, 3));
    EXPECT_EQ(CommandHandle(CommandArgument(words[4])), -1);
    // The word asked for a combined buffer with its top bit set and the element size 32 where the
    // handle belongs. After the patch that bit is gone and handle 91 stands in the field, with
    // stream 1 kept.
    EXPECT_EQ(words[5], (91u << 16) | (1u << 8) | SET_OFFSET_VERTEX_BUFFER);
    // The word after an offset command is data. The patch must step over it and not read it as a
    // command, so 16 here and 6 further down come out unchanged.
    EXPECT_EQ(words[6], 16u);
    EXPECT_EQ(CommandSlotHandleValue(words[7]), -1);
    EXPECT_EQ(words[9], MakeCommand(SET_OFFSET_INDEX_BUFFER, 44));
    EXPECT_EQ(words[10], 6u);
    EXPECT_EQ(CommandSlotHandleValue(words[11]), -1);
    EXPECT_EQ(words[12], RET);
    // Missing buffers and a missing material are ordinary input for the patch: they give empty
    // handles and raise no assertion.
    EXPECT_TRUE(cAssertRecorder::Take().empty());
}

// ---- Meshes loaded from our writer's archives ----

tModelFile OneMeshModel() {
    // Builds one mesh with three strips: the first has a proper list, the second none and the
    // third a list the check refuses. The tests rely on this order and on the single material with
    // its single texture slot.
    tModelFile file;
    renderdata::tModelMaterialFile material;
    renderdata::tModelTextureSlotFile slot;
    slot.mName = "crate_diffuse";
    slot.mTextureState[0] = 3;  // address U: clamp
    slot.mTextureState[6] = 0x3F800000u;
    material.mSlots.push_back(slot);
    file.mMaterials.push_back(material);
    renderdata::tModelMeshFile mesh;
    mesh.mName = "crate";
    // With this flag the vertex buffer manager keeps a copy in system memory, which the load test
    // reads back.
    mesh.mFlags = tMeshHeader::FLAG_KEEP_VERTICES;
    mesh.mDeclarations.push_back(renderdata::StaticVertexDeclaration());
    // Four vertices of 32 bytes, the same size that the static vertex declaration describes.
    mesh.mVertexBuffers.push_back({32, tBytes(32 * 4, 0x11)});
    mesh.mIndexBuffers.push_back({2, tBytes(2 * 6, 0x01)});
    renderdata::tModelStripFile strip;
    strip.mCommands = renderdata::StripCommands(0, 0, 0, 4, 6);
    // These two go to the front so that their places are fixed: the tests find the texture in word
    // 0 and its state in word 1. Together with the 10 words from the helper they make the list's
    // 12.
    strip.mCommands.insert(strip.mCommands.begin(), {MakeCommand(SET_TEXTURE, 0), MakeCommand(SET_TEXTURE_STATE, 0)});
    mesh.mStrips.push_back(strip);
    renderdata::tModelStripFile bare;  // no list
    mesh.mStrips.push_back(bare);
    renderdata::tModelStripFile broken;
    // 0x70 is no known opcode. The whole strip list is dropped because of it, but the strip itself
    // stays and still counts.
    broken.mCommands = {MakeCommand(SET_VERTEX_DECL, 0), 0x70u, RET};
    mesh.mStrips.push_back(broken);
    file.mMeshes.push_back(mesh);
    return file;
}

class NextGenMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears assertions left by earlier tests, so that those TearDown reports belong to this
        // one.
        cAssertRecorder::Clear();
        InitRenderLibraryPools();
    }
    void TearDown() override {
        // The model goes first, because its meshes hand their buffers and states back while they
        // are destroyed, and the pools must still exist then. The assertions are collected last,
        // so those raised by either shutdown step fail the test as well.
        mModel = cModel{};
        ShutdownRenderLibraryPools();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // The model with its meshes, as the model loader makes them; its first mesh.
    cNextGenMesh* Load(const tModelFile& file, uint32_t flags = modelarchive::LOAD_CALLER_KEEPS_MEMORY) {
        // These are EXPECT checks because the ASSERT forms return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(renderdata::MakeModelImage(file, &mImage));
        EXPECT_TRUE(mOuter.SetBuffer("crate.big", mImage.data(), mImage.size(), false, false));
        EXPECT_TRUE(LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, flags));
        tModelArchiveData& data = *mModel.GetArchiveData();
        // Kept as a copy, so a test can pass it to mesh calls or change its own without touching
        // the model's.
        mContext = data.mMeshContext;
        // A mesh that could not be loaded is left out of the model, so null here is also a result
        // that a test may expect.
        return data.mNumMeshes > 0 ? data.mRenderMeshes[0] : nullptr;
    }
    // A strip's commands are held as a region reference with the region number in the top byte,
    // not as a pointer, and have to be resolved before they can be read. The size is passed in
    // bytes, four to a word.
    const uint32_t* Words(const tHWDrawInfo& info, uint32_t count) const {
        return static_cast<const uint32_t*>(ResolveCommandReference(info.mCommands, count * 4u));
    }

    // Members are destroyed in reverse order, so the render object, declared first, outlives the
    // model and archives that follow. The image likewise outlives the archive that is set on it.
    rendertesting::cNullRenderObject mRender;
    tBytes mImage;
    cBigFile mOuter;
    cModel mModel;
    tMeshModelContext mContext;
};

TEST_F(NextGenMeshTest, LoadMakesBuffersDeclarationsAndPatchedLists) {
    ASSERT_TRUE(mRender.IsCreated());
    // The dropped list is reported on standard output, so the load runs under capture and its text
    // is checked below.
    testing::internal::CaptureStdout();
    cNextGenMesh* loaded = Load(OneMeshModel());
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(log.find("strip 2's command list is dropped: an unknown opcode"), std::string::npos) << log;
    cNextGenMesh& mesh = *loaded;
    EXPECT_EQ(mesh.GetStripCount(), 3);

    // One buffer of each kind, the index buffer named after the mesh; the vertices kept on the CPU.
    const tBufferDescription* vertices = mesh.GetVertexBuffer(0);
    ASSERT_NE(vertices, nullptr);
    const rendertesting::tDeviceVertexBuffer device = rendertesting::ReadVertexBuffer(vertices->mHandle);
    ASSERT_TRUE(device.mValid);
    EXPECT_EQ(device.mBytes, tBytes(32 * 4, 0x11));
    // After the upload the mesh's description no longer points at the source bytes. The copy kept
    // for the CPU belongs to the vertex buffer manager and is reached through the handle.
    EXPECT_EQ(vertices->mData, nullptr);
    cVertexBufferManager& vertexBuffers = *cSubmitRender::Instance().GetVertexBufferManager();
    ASSERT_NE(vertexBuffers.GetObject(vertices->mHandle).mSystemCopy, nullptr);
    EXPECT_EQ(vertexBuffers.GetObject(vertices->mHandle).mSystemCopy[0], 0x11);
    const int32_t indexHandle = mesh.GetIndexBuffer(0)->mHandle;
    ASSERT_NE(indexHandle, -1);
    EXPECT_STREQ(cSubmitRender::Instance().GetIndexBufferManager()->GetObject(indexHandle).mName, "crate 0");
    ASSERT_NE(mesh.GetDeclaration(0), -1);
    EXPECT_EQ(cSubmitRender::Instance().GetVertexDeclarationSize(mesh.GetDeclaration(0)), 32);
    EXPECT_TRUE(mesh.UsesVertexBuffer(vertices->mHandle));
    EXPECT_TRUE(mesh.UsesIndexBuffer(indexHandle));
    // -1 is what an empty handle holds, so it must not count as a buffer in use.
    EXPECT_FALSE(mesh.UsesVertexBuffer(-1));

    // Strip 0's list names the runtime handles and the slot's texture state; the others draw nothing.
    const tHWDrawInfo* info = mesh.GetDrawInfo(0);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(mesh.GetStripShape(0), nullptr);
    EXPECT_EQ(mesh.GetStripShape(0)->mWords, 12u);
    EXPECT_EQ(info->mBlockEntry, 11u);
    const uint32_t* words = Words(*info, 12);
    ASSERT_NE(words, nullptr);
    // The list named material 0's slot state; after the patch it holds the handle of a state made
    // at load time. Its first code is the 3 that the model file gave to the slot.
    const int32_t state = CommandSlotHandleValue(words[1]);
    ASSERT_NE(state, -1);
    ASSERT_NE(cSubmitRender::Instance().GetTextureState(state), nullptr);
    EXPECT_EQ(cSubmitRender::Instance().GetTextureState(state)->mCodes[0], 3);
    EXPECT_EQ(words[2], MakeCommand(SET_VERTEX_DECL, static_cast<uint32_t>(mesh.GetDeclaration(0))));
    EXPECT_EQ(words[3], (static_cast<uint32_t>(vertices->mHandle) << 16) | SET_VERTEX_BUFFER);
    EXPECT_EQ(words[4], MakeCommand(SET_INDEX_BUFFER, static_cast<uint32_t>(indexHandle)));
    // Neither strip draws, but for different reasons: strip 1 came without a list, and strip 2's
    // was refused. Both keep their place, so the strip numbers still match the file, and the total
    // below is strip 0's 12 words alone.
    EXPECT_EQ(mesh.GetDrawInfo(1)->mCommands, NO_COMMAND_REFERENCE);
    EXPECT_EQ(mesh.GetDrawInfo(2)->mCommands, NO_COMMAND_REFERENCE);
    EXPECT_EQ(mesh.GetCommandWordCount(), 12);

    // The mesh gives back everything it made when its model goes.
    mModel = cModel{};
    EXPECT_EQ(vertexBuffers.GetCount(), 0);
    EXPECT_EQ(cSubmitRender::Instance().GetIndexBufferManager()->GetCount(), 0);
    EXPECT_EQ(cSubmitRender::Instance().GetTextureState(state), nullptr);
}

TEST_F(NextGenMeshTest, ListsStayInPlaceInTheModelsCommandRegion) {
    // The model registers its copy of "persistent.big": the lists are patched where they lie.
    testing::internal::CaptureStdout();
    cNextGenMesh* mesh = Load(OneMeshModel());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(mesh, nullptr);
    const cBigFile& persistent = mModel.GetArchiveData()->mPersistent;
    const uint32_t region = FindCommandReference(persistent.GetImage());
    ASSERT_NE(region, NO_COMMAND_REFERENCE);
    const uint32_t* words = Words(*mesh->GetDrawInfo(0), 12);
    ASSERT_NE(words, nullptr);
    // The top byte is the region number, so this compares regions and leaves the differing offsets
    // aside.
    EXPECT_EQ(mesh->GetDrawInfo(0)->mCommands >> 24, region >> 24);
    const auto* at = reinterpret_cast<const uint8_t*>(words);
    // Goes further than the region number: the words themselves lie within the archive's image, so
    // the strip has no separate copy of its list.
    EXPECT_TRUE(at > persistent.GetImage() && at < persistent.GetImage() + persistent.GetImageSize());
}

TEST_F(NextGenMeshTest, MalformedMeshesAreNotLoaded) {
    // Each function spoils a fresh model by adding one entry under a name that the mesh loader
    // reads. The lambdas capture nothing, so they convert to plain function pointers.
    struct tCase {
        const char* mName;
        void (*mBreak)(tModelFile&);
    } cases[] = {
        {"strip table shorter than its count",
         [](tModelFile& file) {
             // 28 bytes are too few for the three strips that the mesh header counts.
             file.mEntries.push_back({"crate RenderStrip", tBytes(28, 0), true});
         }},
        {"no header",
         [](tModelFile& file) {
             file.mEntries.push_back({"crate", tBytes(), true});
         }},
        {"a header cut short",
         [](tModelFile& file) {
             file.mEntries.push_back({"crate", tBytes(20, 0), true});
         }},
    };
    for (const tCase& c : cases) {
        tModelFile file = OneMeshModel();
        c.mBreak(file);
        // The model leaves the mesh out; the mesh's own load refuses it as well.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Load(file), nullptr) << c.mName;
        // The same archives are loaded once more straight through the mesh, because the null above
        // shows only that the model left it out. The model itself did load, so its persistent
        // archive is there to be used.
        cNextGenMesh mesh;
        EXPECT_FALSE(mesh.Load(mOuter, mModel.GetArchiveData()->mPersistent, "crate", &mModel, mContext, 0)) << c.mName;
        testing::internal::GetCapturedStdout();
        // A refused load must leave nothing half made: no strips in the mesh, and no vertex buffer
        // in the manager from either attempt.
        EXPECT_EQ(mesh.GetStripCount(), 0) << c.mName;
        EXPECT_EQ(cSubmitRender::Instance().GetVertexBufferManager()->GetCount(), 0) << c.mName;
        // Releases this case's model before the next Load overwrites the image and the archive it
        // was loaded from.
        mModel = cModel{};
    }
}

TEST_F(NextGenMeshTest, CopiesRestoreAndRepatchTextures) {
    testing::internal::CaptureStdout();
    cNextGenMesh* loaded = Load(OneMeshModel());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(loaded, nullptr);
    cNextGenMesh& mesh = *loaded;
    // Room for 64 words, of which the one list takes 12. The storage is registered as a command
    // region because draw infos refer to their commands by region and not by address.
    std::vector<uint32_t> storage(64, 0);
    const int32_t region = RegisterCommandRegion(storage.data(), static_cast<uint32_t>(storage.size()));
    ASSERT_NE(region, -1);
    tHWDrawInfo copies[3];
    EXPECT_EQ(mesh.CopyCommandLists(copies, storage.data()), 12);
    // The first list starts at offset 0 of the new region, so the reference is just the region
    // number in the top byte. A strip without a list gets no reference and takes no room.
    EXPECT_EQ(copies[0].mCommands, static_cast<uint32_t>(region) << 24);
    EXPECT_EQ(copies[1].mCommands, NO_COMMAND_REFERENCE);
    EXPECT_EQ(std::memcmp(storage.data(), Words(*mesh.GetDrawInfo(0), 12), 12 * 4), 0);

    // A texture by name hash reaches the copy's SET_TEXTURE and leaves the mesh's own list alone.
    const uint32_t hash = mContext.GetMaterial(0)->mTextureSlots[0].mNameHash;
    EXPECT_TRUE(mesh.SetTextureByHash(copies, hash, 5, mContext));
    EXPECT_EQ(storage[0], (5u << 16) | SET_TEXTURE);
    EXPECT_NE(Words(*mesh.GetDrawInfo(0), 1)[0], (5u << 16) | SET_TEXTURE);
    // No slot has this hash, so the call reports false.
    EXPECT_FALSE(mesh.SetTextureByHash(copies, hash + 1, 6, mContext));
    // Writes the mesh's own lists over the copies again, which undoes the texture 5 set above.
    mesh.RestoreCommandLists(copies);
    EXPECT_EQ(std::memcmp(storage.data(), Words(*mesh.GetDrawInfo(0), 12), 12 * 4), 0);

    // The state of a sampler bound to a texture is replaced.
    mesh.SetStripTexture(copies, 0, 9, mContext, 0);
    EXPECT_EQ(storage[0], (9u << 16) | SET_TEXTURE);
    // The sampler is found by the texture bound to it: word 0 binds texture 9, so the state word
    // for that sampler, word 1, changes to state 2.
    mesh.ReplaceTextureState(copies, 9, 2);
    EXPECT_EQ(storage[1], (2u << 16) | SET_TEXTURE_STATE);
    mesh.SetStripTexture(copies, 0, 10, mContext, 1);  // no slot 1: nothing changes
    EXPECT_EQ(storage[0], (9u << 16) | SET_TEXTURE);
    // This changes the material's slot alone, so slot and copied list disagree for now: the slot
    // has 12 and the list still 9. The resolve by name below brings them together by patching the
    // list from the slot.
    mesh.SetTextureSlotHandle(0, 12, mContext);  // no re-patch
    EXPECT_EQ(storage[0], (9u << 16) | SET_TEXTURE);
    EXPECT_EQ(mContext.GetMaterial(0)->mTextureSlots[0].mTexture, 12);

    // By name: a slot keeps its texture when the texture manager has none of that name.
    mesh.ResolveTexturesByName(copies, mContext, 0, 0);
    EXPECT_EQ(mContext.GetMaterial(0)->mTextureSlots[0].mTexture, 12);
    EXPECT_EQ(storage[0], (12u << 16) | SET_TEXTURE);
    // Every strip has the one material; the array's room ends the search.
    const tRenderStrip* found[4] = {};
    // All three strips are found, including the two that draw nothing, since the search goes by
    // material and not by command list. The name has to match as a whole: the shorter "crate"
    // finds none.
    EXPECT_EQ(mesh.FindStripsWithTexture("crate_diffuse", found, 4), 3);
    EXPECT_EQ(mesh.FindStripsWithTexture("crate_diffuse", found, 2), 2);
    EXPECT_EQ(found[1], mesh.GetStrip(1));
    EXPECT_EQ(mesh.FindStripsWithTexture("crate", found, 4), 0);
    // The region refers to the vector's memory, so it is removed before the vector goes out of
    // scope.
    UnregisterCommandRegion(region);
}

TEST_F(NextGenMeshTest, CombinedBuffersByElementSize) {
    tModelFile file = OneMeshModel();
    // Each buffer is filled with a byte of its own, so contents that ended up in the wrong buffer
    // would show.
    file.mCombinedVertexBuffers.push_back({24, tBytes(24 * 3, 0x24)});
    file.mCombinedVertexBuffers.push_back({32, tBytes(32 * 2, 0x32)});
    file.mCombinedIndexBuffers.push_back({2, tBytes(2 * 3, 0x02)});
    // The model loader makes them through the mesh's combined buffer loads.
    testing::internal::CaptureStdout();
    // The returned mesh is not needed: the combined buffers belong to the model and are read from
    // its archive data.
    Load(file);
    testing::internal::GetCapturedStdout();
    tModelArchiveData& data = *mModel.GetArchiveData();
    ASSERT_EQ(data.mNumCombinedVertexBuffers, 2);
    const rendertesting::tDeviceVertexBuffer small =
        rendertesting::ReadVertexBuffer(data.mCombinedVertexBuffers[0].mHandle);
    const rendertesting::tDeviceVertexBuffer large =
        rendertesting::ReadVertexBuffer(data.mCombinedVertexBuffers[1].mHandle);
    EXPECT_EQ(small.mBytes, tBytes(24 * 3, 0x24));
    EXPECT_EQ(large.mBytes, tBytes(32 * 2, 0x32));
    const int32_t index = data.mCombinedIndexBuffers[0].mHandle;
    ASSERT_NE(index, -1);
    // The name is built from the model's name, "/C" and the element size, here 2.
    EXPECT_STREQ(cSubmitRender::Instance().GetIndexBufferManager()->GetObject(index).mName,
                 (std::string(data.mMeshContext.mName) + "/C2").c_str());
    // Works on a copy and points it at the model's buffers, so the lookup by element size can be
    // tried by itself: 32 finds the second buffer, and 40 finds none.
    tMeshModelContext context = mContext;
    context.mCombinedVertexBuffers = data.mCombinedVertexBuffers;
    context.mNumCombinedVertexBuffers = 2;
    EXPECT_EQ(context.FindCombinedVertexBuffer(32), data.mCombinedVertexBuffers[1].mHandle);
    EXPECT_EQ(context.FindCombinedVertexBuffer(40), -1);
    // Released by hand while the model is still alive. The handles are set to -1 afterwards, so
    // the descriptions hold nothing when the model is destroyed in TearDown.
    cNextGenMesh::ReleaseCombinedVertexBuffers(data.mCombinedVertexBuffers, 2);
    cNextGenMesh::ReleaseCombinedIndexBuffers(data.mCombinedIndexBuffers, 1);
    EXPECT_EQ(data.mCombinedVertexBuffers[0].mHandle, -1);
    EXPECT_EQ(data.mCombinedIndexBuffers[0].mHandle, -1);
}

}  // namespace

namespace {

TEST_F(NextGenMeshTest, DrawStaticAddsANodePerDrawnStripBackToFront) {
    cSubmitRender& render = cSubmitRender::Instance();
    // Drawing needs the viewport pools, a target with a viewport, a begun frame and a render pass,
    // set up in this order. Target 2 and viewport 0 recur in the pass and in the lookup below,
    // since the node is expected on that viewport's list.
    ASSERT_TRUE(render.InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
    render.InitRenderTarget(2, 1, "target");
    render.SetViewportInfo(2, 0, 4, "view");
    render.BeginFrame(0.0f);
    ASSERT_TRUE(render.SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    testing::internal::CaptureStdout();
    const cNextGenMesh* mesh = Load(OneMeshModel());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(mesh, nullptr);
    // Remembers where the command buffer stands, so that the first word DrawStatic writes can be
    // found at this position afterwards.
    const uint32_t start = render.GetCommandBuffer()->GetWritePosition();
    const int32_t before = render.GetDrawNodeCount();
    mesh->DrawStatic();
    // Strips 1 and 2 have no list: one node, keyed for the origin's depth (0 here: the farthest key).
    EXPECT_EQ(render.GetDrawNodeCount(), before + 1);
    const cViewportInfo* viewport = render.GetViewportInfo(2, 0);
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(viewport->mLastNode, nullptr);
    // 134217712 is 0x7FFFFF0; with bit 0x8000000 set it becomes 0xFFFFFF0, of which the mask keeps
    // the part that belongs to the sort key.
    EXPECT_EQ(DrawNodeSortKey(*viewport->mLastNode), (134217712u | 0x8000000u) & DRAW_NODE_SORT_KEY_MASK);
    // The identity matrix went up from register 8 before the node's commands.
    const uint32_t* words = render.GetCommandBuffer()->GetSubmitBuffer();
    EXPECT_EQ(words[start], MakeCommand(SET_VS_CONST, PackRegisters(8, 3)));
    // DrawStatic puts its depth key in the top layer entry while it adds nodes. If it did not
    // restore the entry, later draws would be sorted by this mesh's depth.
    EXPECT_EQ(render.GetLayerStackTop().mSortKey, 0u);  // the layer entry is back
}

}  // namespace
