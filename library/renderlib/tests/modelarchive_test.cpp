/*
 * Builds model archives in memory from sample models, often with one entry replaced or broken,
 * loads them into a cModel and checks what became of each part. An archive has outer entries and
 * an inner persistent.big, and the last argument of Override picks which of the two a test
 * changes. The model works over an image the fixture keeps, so it is reset before another Load
 * writes that image again. In the malformed cases a part whose sizes, counts or indices do not fit
 * is left out, and the parts that do not depend on it still load. Tests that need buffers or bound
 * sets create the render object themselves.
 */
#include "library/renderlib/common/modelarchive.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/tests/memtestheap.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"

namespace {

using namespace modelarchive;
using renderdata::tBytes;
using renderdata::tModelFile;
using testsupport::cAssertRecorder;

// Writes the low byte first, so 5 becomes 05 00 00 00. The four bytes at the offset must exist
// already; nothing is resized here.
void PutWord(tBytes& bytes, size_t offset, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
// Builds the raw bytes of an entry from 32-bit words. Floats go in as their bit patterns and an
// index of none as 0xFFFFFFFF.
tBytes Words(std::initializer_list<uint32_t> words) {
    tBytes bytes(words.size() * 4);
    size_t offset = 0;
    for (uint32_t word : words) PutWord(bytes, (offset++) * 4, word);
    return bytes;
}

// A loaded model over an archive image the test keeps.
class ModelArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        // The pools must be up before the first load and stay up until the model is gone, which is
        // why TearDown resets the model first and shuts them down after that.
        InitRenderLibraryPools();
    }
    void TearDown() override {
        mModel = cModel{};
        cSubmitRender::Instance().Clear();
        ShutdownRenderLibraryPools();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // Builds the image into a member, since the caller must keep the memory for as long as the
    // model lives. The reference returned belongs to mModel and ends when mModel is reset. The
    // checks are EXPECT because the fatal ASSERT forms need a function that returns void.
    const tModelArchiveData& Load(const tModelFile& file, const char* prefix = nullptr) {
        EXPECT_TRUE(renderdata::MakeModelImage(file, &mImage));
        cBigFile archive;
        EXPECT_TRUE(archive.SetBuffer("model.big", mImage.data(), mImage.size(), false, false));
        EXPECT_TRUE(LoadModelResource(mModel, archive, MAP_RENDER, nullptr, 0, prefix, LOAD_CALLER_KEEPS_MEMORY));
        return *mModel.GetArchiveData();
    }
    // Uses a second buffer, so the image under the loaded model stays intact when the reload is
    // refused. The result is handed back unchecked because a refusal is one of the outcomes under
    // test.
    bool Reload(const tModelFile& file, const char* prefix = nullptr) {
        EXPECT_TRUE(renderdata::MakeModelImage(file, &mReloadImage));
        cBigFile archive;
        EXPECT_TRUE(archive.SetBuffer("model.big", mReloadImage.data(), mReloadImage.size(), false, false));
        return ReloadModelResource(mModel, archive, nullptr, 0, prefix);
    }
    // The entry's bytes replaced (empty: left out).
    static void Override(tModelFile& file, const std::string& name, tBytes bytes, bool persistent) {
        file.mEntries.push_back({name, std::move(bytes), persistent});
    }

    tBytes mImage;
    tBytes mReloadImage;
    // Declared after the images, so it is destroyed before the bytes it reads from.
    cModel mModel;
};

// A model made inside a model heap scope (a clothing part in its slot's heap) takes all of its archive
// data from that heap, its one-node record too.
TEST_F(ModelArchiveTest, AModelMadeInAHeapOfItsOwnKeepsItsNodeRecordThere) {
    memtest::cTestHeap heap(1 << 20);
    ASSERT_GT(heap.Index(), 0);
    const cModelHeapScope scope(heap.Index(), MEM_TEMP);
    const tModelArchiveData& data = Load(renderdata::SampleTranslucentModel());
    ASSERT_NE(data.mOneNode, nullptr);
    // Checked before the header is read, as only a block from the memory system has a header in
    // front of it.
    ASSERT_TRUE(cMemSystem::OwnsAddress(data.mOneNode));
    EXPECT_EQ(cMemSystem::GetBlockHeader(data.mOneNode)->mHeap, heap.Index());
    // The heap ends with this test's body, before TearDown runs, so the model has to give its
    // blocks back here.
    mModel = cModel{};
}

TEST_F(ModelArchiveTest, SampleModelsLoadEveryPart) {
    const tModelArchiveData& data = Load(renderdata::SampleTranslucentModel());
    ASSERT_EQ(data.mNumMaterials, 2);
    for (int32_t slot = 0; slot < 2; ++slot) {
        const tHWMaterial* material = mModel.GetHWMaterial(slot);
        ASSERT_NE(material, nullptr);
        // Numbers in the archive count from 1 and slots from 0, so slot 0 holds material 1.
        EXPECT_EQ(material->mNumber, slot + 1);
        // No bound set registered and no constant set built yet: both halves none.
        EXPECT_EQ(material->mConstants, 0xFFFFFFFFu);
        EXPECT_EQ(GetMaterialConstantSetIndex(*material), -1);
        ASSERT_EQ(material->mNumTextureSlots, 1);
        EXPECT_STREQ(material->mTextureSlots[0].mName, slot == 0 ? "zone_floor" : "zone_wall");
        EXPECT_EQ(material->mTextureSlots[0].mNameHash, HashTextCrc(material->mTextureSlots[0].mName));
    }
    // Loading only queues the two materials. No frame ends in this test, which is why their
    // constants are still none above.
    EXPECT_EQ(cSubmitRender::Instance().GetQueuedMaterialCount(), 2);
    ASSERT_EQ(mModel.GetNumMeshes(), 2);
    EXPECT_STREQ(mModel.GetMesh(1)->mName, "glasscase_glass");
    EXPECT_EQ(mModel.GetMesh(1)->mNameHash, HashName("glasscase_glass"));
    EXPECT_EQ(mModel.GetMesh(0)->mNumStrips, 1);
    EXPECT_FLOAT_EQ(mModel.GetMesh(1)->mBoxMax.y, 1.2f);
    // Totals over the whole model: mesh 0 has one of the two strips, which leaves the other to the
    // glass mesh.
    EXPECT_EQ(data.mTotalStrips, 2);
    EXPECT_EQ(data.mTotalCommandWords, 20);
    EXPECT_NE(data.mOwnership & OWNS_TRANSLUCENT_GROUP, 0);
    ASSERT_EQ(mModel.GetNumNodes(), 1);
    EXPECT_EQ(mModel.GetNode(0)->mNameHash, HashName("glasscase_root"));
}

TEST_F(ModelArchiveTest, SceneTypesAboveThirtyOneAreIgnoredAndEffectsAreRegistered) {
    // The effect manager is a singleton that the fixture does not clear, so the test empties it
    // before and after.
    cParticleEffectManager::Instance().Clear();
    tModelFile file = renderdata::SampleStaticProp();
    file.mSceneRecords.push_back({"spark_fx", SCENE_PARTICLE_EFFECT});
    file.mSceneRecords.push_back({"crate", 32});  // a mesh's name under a type no loader reads
    file.mSceneRecords.push_back({"no_entry_fx", SCENE_PARTICLE_EFFECT});
    renderdata::tParticleEffectFile spark;
    spark.mName = "spark_fx";
    spark.mEmitters.resize(1);
    Override(file, "spark_fx", renderdata::ParticleEffectRecord(spark), false);
    // A record that does not hold its header is refused and names no definition.
    file.mSceneRecords.push_back({"broken_fx", SCENE_PARTICLE_EFFECT});
    Override(file, "broken_fx", Words({1, 2, 3}), false);
    const tModelArchiveData& data = Load(file);
    EXPECT_EQ(data.mSceneTypeCounts[SCENE_MESH], 1);
    // Counts the scene records of the type, not the effects that loaded: three are listed, and
    // only spark_fx ends up registered.
    EXPECT_EQ(data.mSceneTypeCounts[SCENE_PARTICLE_EFFECT], 3);
    // Still one, so the crate record under type 32 did not load the mesh a second time.
    EXPECT_EQ(data.mNumMeshes, 1);
    EXPECT_NE(cParticleEffectManager::Instance().FindEffect("spark_fx"), -1);
    EXPECT_EQ(cParticleEffectManager::Instance().FindEffect("no_entry_fx"), -1);
    EXPECT_EQ(cParticleEffectManager::Instance().FindEffect("broken_fx"), -1);
    cParticleEffectManager::Instance().Clear();
}

TEST_F(ModelArchiveTest, NodesComeFromTheirEntriesWithTheHierarchyMap) {
    const tModelArchiveData& data = Load(renderdata::SampleCharacter());
    ASSERT_EQ(data.mNumNodes, 3);
    EXPECT_STREQ(data.mNodes[2].mName, "head");
    EXPECT_EQ(data.mNodes[2].mParent, 1);
    EXPECT_FLOAT_EQ(data.mNodes[1].mBindTranslation.y, 0.4f);
    EXPECT_FLOAT_EQ(data.mNodes[1].mScale.x, 1.0f);
    EXPECT_FLOAT_EQ(data.mNodes[1].mBindRotation.w, 1.0f);
    // The bone map is the inverse of the hierarchy: entry i names a node, and the map takes that
    // node back to i.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(data.mBoneMap[data.mHierarchy[i].mNode], i);
    // The writer gives room for the records in persistent.big: nothing is allocated for them.
    EXPECT_EQ(data.mOwnership & (OWNS_NODE_RECORDS | OWNS_BONE_MAP | OWNS_BONE_HIERARCHY), 0);
    const uint8_t* image = data.mPersistent.GetImage();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(data.mNodes), image);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(data.mNodes), image + data.mPersistent.GetImageSize());
    ASSERT_EQ(mModel.GetNumLocators(), 1);
    EXPECT_EQ(mModel.GetLocator(0)->mBone, 2);
    EXPECT_STREQ(mModel.GetLocator(0)->mStoredName, "head_locator");
}

TEST_F(ModelArchiveTest, OneNodeLivesInsideTheModel) {
    tModelFile file = renderdata::SampleStaticProp();
    // Without room from the writer the records need another home, and for a single node that is
    // the model's own one-element storage.
    file.mNodeStorage = false;
    // The hierarchy from the outer archive, copied into the model's own entry.
    Override(file, "_BONEHIERARCHY_", {}, true);
    // One pair of node and parent: node 0 with no parent. The empty override before it takes the
    // entry out of persistent.big, so only the outer copy can be found.
    Override(file, "_BONEHIERARCHY_", Words({0, 0xFFFFFFFFu}), false);
    const tModelArchiveData& data = Load(file);
    ASSERT_EQ(data.mNumNodes, 1);
    EXPECT_EQ(data.mHierarchy, &data.mOneHierarchyEntry);
    EXPECT_EQ(data.mBoneMap, &data.mOneBoneMapEntry);
    EXPECT_EQ(data.mNodes, data.mOneNode);
    EXPECT_EQ(data.mOwnership & (OWNS_NODE_RECORDS | OWNS_BONE_MAP | OWNS_BONE_HIERARCHY), 0);
}

TEST_F(ModelArchiveTest, ShortRenderTransformsAreIgnored) {
    tModelFile file = renderdata::SampleCharacter();
    // One byte less than three records. The table is passed over whole, so the loader allocates
    // the records, as the ownership flag shows, and fills them from the node entries.
    Override(file, "mRenderTransforms", tBytes(3 * NODE_RECORD_BYTES - 1, 0), true);
    const tModelArchiveData& data = Load(file);
    EXPECT_NE(data.mOwnership & OWNS_NODE_RECORDS, 0);
    EXPECT_STREQ(data.mNodes[0].mName, "pelvis");
}

TEST_F(ModelArchiveTest, TexturePrefixRenamesAllButSparedNames) {
    // A renamed texture is the prefix plus the last three characters of the old name, so
    // wall_diffuse becomes zb_use. A leading tilde, the spared text anywhere in the name, or a
    // name as short as ab keeps it unchanged. The spared text must match in full: generic_skin is
    // renamed when generic_eye is spared.
    const struct {
        const char* mName;
        const char* mSpared;
        const char* mExpected;
    } cases[] = {
        {"wall_diffuse", "generic", "zb_use"},
        {"~wall_diffuse", "generic", "~wall_diffuse"},
        {"my_generic_tile", "generic", "my_generic_tile"},
        {"generic_skin", "generic_eye", "zb_kin"},
        {"generic_eye_l", "generic_eye", "generic_eye_l"},
        {"ab", "generic", "ab"},
    };
    for (const auto& c : cases) {
        char name[tTextureSlot::NAME_LENGTH] = {};
        std::strcpy(name, c.mName);
        RenameTextureSlot(name, "zb_", c.mSpared);
        EXPECT_STREQ(name, c.mExpected) << c.mName;
    }
    // A prefix past the field is cut to 47 characters and the rest of the field is zero.
    char name[tTextureSlot::NAME_LENGTH];
    // Filled with x so that no old zero can end the string at 47. The only terminator before the
    // call is the one after texture.
    std::memset(name, 'x', sizeof(name));
    std::strcpy(name, "texture");
    RenameTextureSlot(name, std::string(60, 'p').c_str(), "generic");
    EXPECT_EQ(std::strlen(name), 47u);
    const tModelArchiveData& data = Load(renderdata::SampleStaticProp(), "zb_");
    EXPECT_STREQ(data.mTextureSlots[0].mName, "zb_oor");
}

TEST_F(ModelArchiveTest, CombinedBuffersReadOneDataEntryPerElementSize) {
    // The vertex and index buffer managers come with the render object, and without them there
    // would be no handles to check.
    ASSERT_TRUE(CreateRenderObject());
    tModelFile file = renderdata::SampleStaticProp();
    file.mCombinedVertexBuffers.push_back({24, tBytes(24 * 3, 0)});
    file.mCombinedVertexBuffers.push_back({32, tBytes(32 * 2, 0)});
    file.mCombinedIndexBuffers.push_back({2, tBytes(12, 0)});
    {
        const tModelArchiveData& data = Load(file);
        ASSERT_EQ(data.mNumCombinedVertexBuffers, 2);
        EXPECT_EQ(data.mCombinedVertexBuffers[0].mElementSize, 24);
        // The count is the entry's size divided by the element size: 72 / 24 is 3 here, 64 / 32 is
        // 2 for the next buffer and 12 / 2 is 6 for the indices.
        EXPECT_EQ(data.mCombinedVertexBuffers[0].mCount, 3);
        EXPECT_EQ(data.mCombinedVertexBuffers[1].mElementSize, 32);
        EXPECT_EQ(data.mCombinedVertexBuffers[1].mCount, 2);
        EXPECT_NE(data.mCombinedVertexBuffers[0].mHandle, -1);
        EXPECT_NE(data.mCombinedVertexBuffers[1].mHandle, -1);
        ASSERT_EQ(data.mNumCombinedIndexBuffers, 1);
        EXPECT_EQ(data.mCombinedIndexBuffers[0].mCount, 6);
        const int32_t indices = data.mCombinedIndexBuffers[0].mHandle;
        ASSERT_NE(indices, -1);
        // The buffer is named after the archive, then /C and the element size, so each size within
        // a model has a name of its own.
        EXPECT_STREQ(cSubmitRender::Instance().GetIndexBufferManager()->GetObject(indices).mName, "model.big/C2");
    }
    // The model gives its buffers back with itself.
    mModel = cModel{};
    EXPECT_EQ(cSubmitRender::Instance().GetVertexBufferManager()->GetCount(), 0);
    EXPECT_EQ(cSubmitRender::Instance().GetIndexBufferManager()->GetCount(), 0);
    // Last, because the managers read just above go with the render object.
    DestroyRenderObject();
}

TEST_F(ModelArchiveTest, LocatorsWithoutNamesAndMirrors) {
    tModelFile file = renderdata::SampleZoneModel();
    renderdata::tModelLocatorFile unnamed;
    // With no name in the archive the stored name is null, and the locator can be found only by
    // its type and hash.
    unnamed.mNameHash = 77;
    unnamed.mType = 4;
    file.mLocators.push_back(unnamed);
    renderdata::tModelLocatorFile high = unnamed;
    high.mNameHash = 78;
    // Past 31, yet such a locator is still found by its type, unlike a scene record of type 32,
    // which is ignored.
    high.mType = 35;
    file.mLocators.push_back(high);
    // The sample brings two locators of its own, so the added ones take indices 2 and 3.
    const tModelArchiveData& data = Load(file);
    ASSERT_EQ(data.mNumLocators, 4);
    EXPECT_EQ(data.mLocators[2].mStoredName, nullptr);
    EXPECT_EQ(mModel.FindLocatorIndex(4, 77), 2);
    EXPECT_EQ(mModel.FindLocatorIndex(35, 78), 3);
    EXPECT_EQ(mModel.FindLocatorIndex(3, HashName("spawn_b")), 1);
    ASSERT_EQ(data.mNumMirrors, 1);
    EXPECT_FLOAT_EQ(data.mMirrors[0].mWidth, 3.0f);
    EXPECT_EQ(data.mMirrors[0].mIdentifier, 1u);
}

TEST_F(ModelArchiveTest, MalformedPartsAreAbsentAndTheRestLoads) {
    // One way to break the character sample and the counts that must be left. Unbroken it loads 1
    // material, 3 nodes, 1 mesh and 1 locator, so a smaller number shows what the damage took
    // along.
    struct tCase {
        const char* mWhat;
        void (*mBreak)(tModelFile&);
        int32_t mMaterials, mNodes, mMeshes, mLocators;
        // Set where the hierarchy itself is dropped, which the four counts cannot show because
        // they stay at their full values.
        bool mHierarchyRefused = false;
    };
    // Parts fall with what they need: when the material is refused, the mesh whose strip uses it
    // goes as well, while the nodes and the locator stay. Without persistent.big the mesh and the
    // locator are lost, but the material and the nodes still load.
    const tCase cases[] = {
        {"material number past the count", [](tModelFile& f) { f.mMaterials[0].mNumber = 2; }, 0, 3, 0, 1},
        {"material number twice",
         [](tModelFile& f) {
             f.mMaterials.push_back(f.mMaterials[0]);
             f.mMaterials[0].mNumber = 1;
             f.mMaterials[1].mNumber = 1;
         },
         0, 3, 0, 1},
        {"slots past their entry",
         [](tModelFile& f) { Override(f, "MatTextureInfoArray", tBytes(TEXTURE_SLOT_BYTES - 1, 0), false); }, 0, 3, 0,
         1},
        {"parent listed later",
         [](tModelFile& f) {
             // Pairs of node and parent. Node 0 names parent 1, which is listed only in the second
             // pair, and a parent has to come before its children.
             Override(f, "_BONEHIERARCHY_", Words({0, 1, 1, 0xFFFFFFFFu, 2, 1}), true);
         },
         1, 3, 1, 1, true},
        {"hierarchy node twice",
         [](tModelFile& f) {
             // Node 0 takes the first two pairs and node 1 has none, so the map from node to place
             // would be left with a hole.
             Override(f, "_BONEHIERARCHY_", Words({0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 2, 0}), true);
         },
         1, 3, 1, 1, true},
        {"strip material out of range", [](tModelFile& f) { f.mMeshes[0].mStrips[0].mMaterial = 1; }, 1, 3, 0, 1},
        {"strip nodes past the table", [](tModelFile& f) { f.mMeshes[0].mStrips[0].mNodeCount = 4; }, 1, 3, 0, 1},
        {"mesh node past the table", [](tModelFile& f) { f.mMeshes[0].mNode = 3; }, 1, 3, 0, 1},
        {"strip records short",
         [](tModelFile& f) { Override(f, "zombie_body RenderStrip", tBytes(RENDER_STRIP_BYTES - 4, 0), true); }, 1, 3,
         0, 1},
        {"no mesh header", [](tModelFile& f) { Override(f, "zombie_body", {}, true); }, 1, 3, 0, 1},
        {"locator array short", [](tModelFile& f) { Override(f, "LocatorArray", tBytes(LOCATOR_BYTES - 1, 0), true); },
         1, 3, 1, 0},
        {"locator name outside the strings",
         [](tModelFile& f) { Override(f, "__STRING_STORAGE__", Words({0x41414141u}), true); }, 1, 3, 1, 0},
        {"scene count past the records",
         [](tModelFile& f) {
             // Materials, nodes and meshes are found through the scene records and vanish with
             // them. The locator has its own array in persistent.big and stays.
             Override(f, "SceneHeader", Words({0, 0, 0, 5, 1}), false);
         },
         0, 0, 0, 1},
        {"no persistent.big", [](tModelFile& f) { Override(f, "persistent.big", {}, false); }, 1, 3, 0, 0},
    };
    for (const tCase& c : cases) {
        tModelFile file = renderdata::SampleCharacter();
        c.mBreak(file);
        const tModelArchiveData& data = Load(file);
        EXPECT_EQ(data.mNumMaterials, c.mMaterials) << c.mWhat;
        EXPECT_EQ(data.mNumNodes, c.mNodes) << c.mWhat;
        EXPECT_EQ(data.mNumMeshes, c.mMeshes) << c.mWhat;
        EXPECT_EQ(data.mNumLocators, c.mLocators) << c.mWhat;
        if (c.mHierarchyRefused) {
            EXPECT_EQ(data.mHierarchy, nullptr) << c.mWhat;
            // Each node entry carries its parent too, so the parent link survives without the
            // hierarchy.
            EXPECT_EQ(data.mNodes[2].mParent, 1) << c.mWhat;
        }
        // The next Load writes over mImage, so the model over it must go first.
        mModel = cModel{};
    }
}

TEST_F(ModelArchiveTest, TheBoundingBoxRecordGivesTheModelItsCollisionBox) {
    // The record is three floats, the half extents of a box about the model's origin; anything else
    // leaves the model without a box, so its props fall back to their meshes.
    auto floats = [](float x, float y, float z) {
        return Words({std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), std::bit_cast<uint32_t>(z)});
    };
    struct tCase {
        const char* mWhat;
        tBytes mRecord;
        bool mBox;
    };
    // A box needs three finite extents, all above zero. One bad value refuses the whole record,
    // and both the flag and the extents then stay clear.
    const tCase cases[] = {
        {"three half extents", floats(0.9f, 0.3f, 2.0f), true},
        {"absent", {}, false},
        {"short", Words({std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f)}), false},
        {"not a number", floats(1.0f, std::nanf(""), 1.0f), false},
        {"infinite", floats(1.0f, 1.0f, INFINITY), false},
        {"flat", floats(1.0f, 0.0f, 1.0f), false},
        {"negative", floats(-1.0f, 1.0f, 1.0f), false},
    };
    for (const tCase& c : cases) {
        tModelFile file = renderdata::SampleStaticProp();
        // An empty record is not passed on, because Override takes empty bytes to mean that the
        // entry is left out. The sample has no box record to begin with.
        if (!c.mRecord.empty()) Override(file, "_BOUNDINGBOX_", c.mRecord, true);
        const tModelArchiveData& data = Load(file);
        EXPECT_EQ(data.mNumMeshes, 1) << c.mWhat << ": the rest of the model loads";
        EXPECT_EQ((mModel.mFlags & cModel::FLAG_BOUNDING_BOX) != 0, c.mBox) << c.mWhat;
        if (c.mBox) {
            EXPECT_EQ(mModel.mBoxHalfExtents, COORD3(0.9f, 0.3f, 2.0f)) << c.mWhat;
            // An instance carries the loaded model's box.
            cModel instance(&mModel, false, false);
            EXPECT_NE(instance.mFlags & cModel::FLAG_BOUNDING_BOX, 0u) << c.mWhat;
            EXPECT_EQ(instance.mBoxHalfExtents, COORD3(0.9f, 0.3f, 2.0f)) << c.mWhat;
        } else {
            EXPECT_EQ(mModel.mBoxHalfExtents, COORD3(0.0f, 0.0f, 0.0f)) << c.mWhat;
        }
        // The instance made from this model has already ended with its block, so nothing made from
        // it remains at the reset.
        mModel = cModel{};
    }
}

TEST_F(ModelArchiveTest, CountedPartsMustFitTheirEntries) {
    tModelFile file = renderdata::SampleCharacter();
    // Four counts, one per kind, then the primitives themselves. The counts add up to 3, so the
    // entry needs exactly 16 bytes plus three primitives, which the resize gives it.
    tBytes primitives = Words({1, 0, 2, 0});
    primitives.resize(16 + 3 * COLLISION_PRIMITIVE_BYTES, 0x5A);
    Override(file, "_COLLPRIMS_", primitives, false);
    // Two records of three nodes and three weights. The first names nodes 0 to 2 and is valid; the
    // second names node 3, and that one bad record drops both.
    Override(file, "_MATRIXBLENDINFO_", Words({0, 1, 2, 0, 0, 0, 1, 2, 3, 0, 0, 0}), false);
    const tModelArchiveData& good = Load(file);
    EXPECT_EQ(good.mCollisionPrimitiveCounts[0], 1);
    EXPECT_EQ(good.mCollisionPrimitiveCounts[2], 2);
    EXPECT_EQ(good.mCollisionPrimitives[2][0], 0x5A);
    EXPECT_EQ(good.mNumMatrixBlends, 0);  // node 3 is past the three nodes

    // One byte short for three primitives. Every kind is dropped, even the first, whose single
    // primitive would still fit.
    primitives.pop_back();
    // Removes the earlier overrides, so each entry name appears once with its new bytes.
    file.mEntries.clear();
    Override(file, "_COLLPRIMS_", primitives, false);
    Override(file, "_MATRIXBLENDINFO_", Words({0, 1, 2, 0, 0, 0}), false);
    // The reference good ends here, since it points into the model being reset.
    mModel = cModel{};
    const tModelArchiveData& bad = Load(file);
    EXPECT_EQ(bad.mCollisionPrimitiveCounts[2], 0);
    EXPECT_EQ(bad.mCollisionPrimitives[0], nullptr);
    EXPECT_EQ(bad.mNumMatrixBlends, 1);

    // A weight that is not a number drops the blends as a node past the table does.
    file.mEntries.clear();
    // 0x7FC00000 is a quiet NaN in the place of the first weight; the three nodes before it are
    // valid.
    Override(file, "_MATRIXBLENDINFO_", Words({0, 1, 2, 0x7FC00000u, 0, 0}), false);
    mModel = cModel{};
    EXPECT_EQ(Load(file).mNumMatrixBlends, 0);
}

TEST_F(ModelArchiveTest, CollisionMeshesPastThirtyTwoAreLeftOut) {
    tModelFile file = renderdata::SampleStaticProp();
    const renderdata::tModelMeshFile collision = file.mMeshes[1];
    // With the sample's own there are 35 collision meshes for 32 places. The sample's takes place
    // 0 and hull0 place 1, so place 31 holds hull30, and hull31 to hull33 are left out.
    for (int32_t i = 0; i < 34; ++i) {
        renderdata::tModelMeshFile mesh = collision;
        mesh.mName = "hull" + std::to_string(i);
        file.mMeshes.push_back(mesh);
    }
    const tModelArchiveData& data = Load(file);
    EXPECT_EQ(data.mNumCollisionMeshes, MAX_COLLISION_MESHES);
    EXPECT_EQ(data.mCollisionEnabled[31], 1);
    EXPECT_STREQ(data.mCollisionMeshes[31].mName, "hull30");
}

TEST_F(ModelArchiveTest, ReloadKeepsMaterialStorageAndRefusesOtherCounts) {
    tModelFile file = renderdata::SampleTranslucentModel();
    Load(file);
    // Kept across both reloads, because a pointer to a material must stay good while its contents
    // are replaced in place.
    const tHWMaterial* before = mModel.GetHWMaterial(1);
    // Contains the spared text, so this name comes through the prefix unchanged while zone_floor
    // of the other material becomes zb_oor.
    file.mMaterials[1].mSlots[0].mName = "generic_eye_glass";
    file.mMaterials[1].mEnvironment[0] = 10.0f;
    ASSERT_TRUE(Reload(file, "zb_"));
    EXPECT_EQ(mModel.GetHWMaterial(1), before);
    EXPECT_STREQ(before->mTextureSlots[0].mName, "generic_eye_glass");
    EXPECT_FLOAT_EQ(before->mEnvironment.x, 10.0f);
    EXPECT_STREQ(mModel.GetHWMaterial(0)->mTextureSlots[0].mName, "zb_oor");
    // Still two and not four: the materials were waiting from the first load, and a material is
    // queued once.
    EXPECT_EQ(cSubmitRender::Instance().GetQueuedMaterialCount(), 2);

    file.mMaterials.pop_back();
    // Moves the strip to the material that remains, so the archive is valid in itself and the
    // changed count is the only ground for refusal.
    file.mMeshes[1].mStrips[0].mMaterial = 0;
    EXPECT_FALSE(Reload(file));
    // A refused reload leaves the loaded model whole, with its old materials, their addresses and
    // its meshes.
    EXPECT_EQ(mModel.GetNumHWMaterials(), 2);
    EXPECT_EQ(mModel.GetHWMaterial(1), before);
    EXPECT_EQ(mModel.GetNumMeshes(), 2);
}

TEST_F(ModelArchiveTest, NameHashIsTheLowerCasedFileName) {
    // Both kinds of slash end a folder, and case is folded before hashing. The 9 is the length of
    // crate.big without its terminator.
    EXPECT_EQ(GetModelNameHash("data\\Models/props/Crate.BIG"), HashDataCrc("crate.big", 9));
    EXPECT_EQ(GetModelNameHash("crate.big"), HashDataCrc("crate.big", 9));
}

TEST_F(ModelArchiveTest, TheRenderObjectLoadsModelsFromBuffersAndArchiveEntries) {
    tBytes model;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleStaticProp(), &model));
    tBytes level;
    // The model archive becomes one entry of a level archive, so the first load reads an archive
    // inside an archive and the second takes the same bytes straight from memory.
    ASSERT_TRUE(bigpack::MakeArchiveImage({{"crate.big", model, 0}}, &level));
    cBigFile archive(level.data(), level.size(), false);
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t fromEntry = render.LoadModel(archive, "crate.big", 0);
    const int32_t fromBuffer =
        render.CreateModel(model.data(), static_cast<uint32_t>(model.size()), "bucket.big", 3, 0);
    for (int32_t handle : {fromEntry, fromBuffer}) {
        ASSERT_GE(handle, 0);
        const cModel* loaded = render.GetModel(handle);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetNumMeshes(), 1);
        EXPECT_EQ(loaded->GetArchiveData()->mNumCollisionMeshes, 1);
        EXPECT_EQ(loaded->FindLocatorIndex(1, HashName("effect_top")), 0);
    }
    EXPECT_EQ(render.GetQueuedMaterialCount(), 2);
    render.ReleaseModel(fromEntry);
    render.ReleaseModel(fromBuffer);
    // Releasing a model takes its material out of the queue, so no entry is left pointing at a
    // record that is gone.
    EXPECT_EQ(render.GetQueuedMaterialCount(), 0);
}

TEST_F(ModelArchiveTest, MaterialsTakeTheirBoundSetFromTheModelsValueSets) {
    const int32_t heapBytes = gRenderCapacities.mBoundShaderConstantSetHeapBytes;
    gRenderCapacities.mBoundShaderConstantSetHeapBytes = 4096;
    const bool created = CreateRenderObject();
    // Put back before the assertion, so a failed creation does not leave the changed global
    // capacity to later tests.
    gRenderCapacities.mBoundShaderConstantSetHeapBytes = heapBytes;
    ASSERT_TRUE(created);
    cBoundShaderConstantSetManager& sets = cSubmitRender::Instance().GetShaderArchives()->GetBoundConstantSets();
    shaderbuild::tBoundConstantSet set;
    set.mName = "glass";
    shaderbuild::tBoundConstantPair tint;
    tint.mNameHash = HashTextCrc("gTint");
    tint.mValue.mWords = {1, 2, 3, 4};
    set.mPairs = {tint};
    tBytes valueSets;
    // The entry is named from the key 0x5000, the same key the first material carries, and that is
    // how the two are matched.
    ASSERT_TRUE(bigpack::MakeArchiveImage(
        {{shaderbuild::HashEntryName(0x5000), shaderbuild::BoundConstantSetBytes(set), 0}}, &valueSets));
    tModelFile file = renderdata::SampleTranslucentModel();
    file.mMaterials[0].mBoundSetKey = 0x5000;
    file.mMaterials[1].mBoundSetKey = 0x6000;  // not among the value sets
    Override(file, "valuesets.big", valueSets, false);
    Load(file);
    const int32_t handle = sets.FindHandle(0x5000);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(GetMaterialConstantSetIndex(*mModel.GetHWMaterial(0)), handle);
    // The low half is still none, as the environment set waits for the queue to be built.
    EXPECT_EQ(mModel.GetHWMaterial(0)->mConstants & 0xFFFFu, 0xFFFFu);
    EXPECT_EQ(GetMaterialConstantSetIndex(*mModel.GetHWMaterial(1)), -1);
    // The load's own reference went at its end: the material holds the only one.
    EXPECT_EQ(sets.GetObject(handle).GetRefCount(), 1);
    // The material held the last reference, so the set goes with the model and its key is no
    // longer found.
    mModel = cModel{};
    EXPECT_EQ(sets.FindHandle(0x5000), -1);
    DestroyRenderObject();
}

}  // namespace
