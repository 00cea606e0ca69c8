// Instances of models our writer made: the three kinds, their strips, pose, boxes, commands and the
// order in which they and their model go.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/nextgen/hwinstancemanager.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using testsupport::cAssertRecorder;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

// The strip's command words as the draw infos name them.
const uint32_t* StripWords(const tHWDrawInfo* info) {
    if (info == nullptr || info->mCommands == NO_COMMAND_REFERENCE) return nullptr;
    return static_cast<const uint32_t*>(ResolveCommandReference(info->mCommands, 4));
}

// The handle of the list's first SET_VERTEX_BUFFER of stream 0, -2 when it has none.
int32_t StreamZeroBuffer(const tHWDrawInfo* info) {
    const uint32_t* words = StripWords(info);
    for (uint32_t at = 0; words != nullptr && at < 64; at += GetCommandLength(words[at])) {
        const uint32_t opcode = CommandOpcode(words[at]);
        if (opcode == CMD_END || opcode == CMD_RET) break;
        if (opcode == SET_VERTEX_BUFFER && CommandSlot(words[at]) == 0) {
            const uint32_t handle = CommandSlotHandle(words[at]);
            return handle == 0xFFFFu ? -1 : static_cast<int32_t>(handle);
        }
    }
    return -2;
}

class ModelInstanceKinds : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        Render().Clear();
        InitRenderLibraryPools();
    }
    void TearDown() override {
        Render().Clear();
        ShutdownRenderLibraryPools();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    int32_t Load(const renderdata::tModelFile& file, const char* name) {
        tBytes image;
        EXPECT_TRUE(renderdata::MakeModelImage(file, &image));
        mImages.push_back(std::make_unique<tBytes>(std::move(image)));
        const tBytes& kept = *mImages.back();
        return Render().CreateModel(kept.data(), static_cast<uint32_t>(kept.size()), name, 0, 0);
    }
    std::vector<std::unique_ptr<tBytes>> mImages;
};

TEST_F(ModelInstanceKinds, APlainInstanceDrawsTheMeshesOwnDrawInfosWithAPoseBufferAndNoPoserForOneIdentityNode) {
    const int32_t handle = Load(renderdata::SampleTranslucentModel(), "glass.big");
    const cModel* model = Render().GetModel(handle);
    ASSERT_NE(model, nullptr);
    SeedRand(1, 1234);
    SeedRenderRand(77);
    std::unique_ptr<cModel> instance(model->CreateInstance(true));
    std::unique_ptr<cModel> second(model->CreateInstance(false));
    // Render work leaves the gameplay stream alone and draws from its own.
    EXPECT_EQ(GetRandState(1), 1234u);
    EXPECT_EQ(instance->GetRandomValue(), RandomStep(77));
    EXPECT_EQ(second->GetRandomValue(), RandomStep(RandomStep(77)));
    EXPECT_EQ(model->GetInstanceCount(), 2);

    ASSERT_EQ(instance->GetNumDrawMeshes(), 2);
    ASSERT_EQ(instance->GetStripCount(), 2);
    EXPECT_EQ(instance->GetFirstStripOfMesh(1), 1);
    for (int32_t mesh = 0; mesh < 2; ++mesh)
        EXPECT_EQ(instance->GetStripDrawInfo(mesh), model->GetDrawMesh(mesh)->GetDrawInfo(0));
    EXPECT_EQ(instance->GetStripDrawInfo(2), nullptr);
    EXPECT_TRUE(instance->IsTranslucentGroup());
    EXPECT_EQ(instance->GetMeshEntry(1)->mUVMode, static_cast<uint32_t>(tMeshInstanceEntry::UV_NONE));
    EXPECT_FLOAT_EQ(instance->mFade, 1.0f);
    EXPECT_EQ(instance->GetPoser(), nullptr);
    ASSERT_NE(instance->GetPoseBuffer(), nullptr);
    EXPECT_EQ(instance->GetPoseBuffer()->GetNumBones(), 1);
    EXPECT_EQ(second->GetPoseBuffer(), nullptr);
    EXPECT_FLOAT_EQ(instance->GetLocalBox().mMax.y, 1.2f);

    instance.reset();
    second.reset();
    EXPECT_EQ(model->GetInstanceCount(), 0);
}

TEST_F(ModelInstanceKinds, ASkinnedInstanceAtItsBindPoseSkinsEveryNodeByTheRoot) {
    const int32_t handle = Load(renderdata::SampleCharacter(), "zombie.big");
    cModel* model = Render().GetModel(handle);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->AllocateNodeMatrices(0));
    std::unique_ptr<cModel> instance(model->CreateInstance(true));
    ASSERT_NE(instance->GetPoser(), nullptr);
    cAnimationPoseBuffer* pose = instance->GetPoseBuffer();
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->GetNumBones(), 3);

    MATRIX44 root;
    root.SetTranslation({4.0f, 0.0f, -2.0f});
    instance->UpdatePose(root, true);
    for (int32_t node = 0; node < 3; ++node) {
        const MATRIX44 skin = pose->GetRenderMatrix44(node);
        for (int32_t e = 0; e < 16; ++e) EXPECT_NEAR(skin.m[e], root.m[e], 1e-5f) << node << " " << e;
    }
    // The head sits 1.9 above the root in model space.
    EXPECT_NEAR(pose->GetBonePosition(2).y, 1.9f, 1e-5f);

    // Once a frame unless forced.
    MATRIX44 elsewhere;
    elsewhere.SetTranslation({0.0f, 9.0f, 0.0f});
    instance->UpdatePose(elsewhere, false);
    EXPECT_NEAR(pose->GetRenderMatrix44(0).m[3], 4.0f, 1e-5f);

    // The world box follows the render matrix of the box node, and per mesh that of each mesh's node;
    // it is computed again only when the pose buffer's stamp moved or when forced.
    const int32_t computed = instance->GetWorldBoxComputations();
    const tModelBox box = instance->GetWorldBox(pose, false);
    EXPECT_NEAR(box.mMin.x, 4.0f - 0.3f, 1e-5f);
    EXPECT_NEAR(box.mMax.z, -2.0f + 0.2f, 1e-5f);
    instance->GetWorldBox(pose, false);
    EXPECT_EQ(instance->GetWorldBoxComputations(), computed + 1);
    instance->SetPerMeshBoxes(true);
    const tModelBox& mesh = instance->GetMeshWorldBox(0, pose);
    EXPECT_EQ(instance->GetWorldBoxComputations(), computed + 1);
    instance->GetWorldBox(pose, true);
    EXPECT_NEAR(mesh.mMax.y, 1.8f, 1e-5f);
    EXPECT_TRUE(instance->GetMeshWorldBox(5, pose).IsEmpty());
    // A mesh out of range gives the matrix back.
    EXPECT_EQ(instance->SetNodeMatrix(root, 7)->m[3], 4.0f);
    EXPECT_FALSE(instance->PlayOwnAnimation(false));

    // The joints the game turns are the poser's: the next pose shows them.
    ASSERT_EQ(instance->GetJoints(), instance->GetPoser()->GetJoints());
    instance->GetJoints()[1].mRotation = QUAT::FromAxisAngle({0.0f, 0.0f, 1.0f}, 1.5707964f, false);
    instance->UpdatePose(root, true);
    // The head, half a unit above the spine, now lies half a unit to its side.
    EXPECT_NEAR(pose->GetBonePosition(2).x, 4.0f - 0.5f, 1e-4f);
    EXPECT_NEAR(pose->GetBonePosition(2).y, 1.4f, 1e-4f);
}

TEST_F(ModelInstanceKinds, ANodeOfZeroScaleGetsAnIdentityInverseBindMatrix) {
    // Zero, and a scale whose determinant is not zero but whose inverse overflows.
    const struct {
        float mScale;
        const char* mName;
    } cases[] = {{0.0f, "flat.big"}, {1e-13f, "tiny.big"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mName);
        renderdata::tModelFile file = renderdata::SampleCharacter();
        file.mNodes[1].mScale[0] = file.mNodes[1].mScale[1] = file.mNodes[1].mScale[2] = row.mScale;
        cModel* model = Render().GetModel(Load(file, row.mName));
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(model->AllocateNodeMatrices(0));
        const MATRIX44* matrices = model->GetNodeMatrices();
        for (int32_t e = 0; e < 16; ++e) {
            EXPECT_EQ(matrices[1].m[e], MATRIX44{}.m[e]);
            EXPECT_TRUE(std::isfinite(matrices[2].m[e]));
        }
        EXPECT_NEAR(matrices[0].m[7], -1.0f, 1e-6f);  // the pelvis one above the origin
    }
}

// A skinned model is bound with its inverse bind pose, which its instances share; a one-node model has
// no bones to skin and none.
TEST_F(ModelInstanceKinds, ASkinnedModelIsBoundWithItsInverseBindPose) {
    const cModel* skinned = Render().GetModel(Load(renderdata::SampleCharacter(), "character.big"));
    ASSERT_NE(skinned, nullptr);
    const MATRIX44* matrices = skinned->GetNodeMatrices();
    ASSERT_NE(matrices, nullptr);
    EXPECT_NEAR(matrices[0].m[7], -1.0f, 1e-6f);  // the pelvis one above the origin
    std::unique_ptr<cModel> instance(skinned->CreateInstance(true));
    EXPECT_EQ(instance->GetNodeMatrices(), matrices);
    const cModel* rigid = Render().GetModel(Load(renderdata::SampleStaticProp(), "crate.big"));
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(rigid->GetNodeMatrices(), nullptr);
}

TEST_F(ModelInstanceKinds, NodeMatricesAreNotMadeAgainUnderLiveInstances) {
    cModel* model = Render().GetModel(Load(renderdata::SampleCharacter(), "zombie.big"));
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->AllocateNodeMatrices(0));
    const MATRIX44* matrices = model->GetNodeMatrices();
    std::unique_ptr<cModel> instance(model->CreateInstance(true));
    EXPECT_FALSE(model->AllocateNodeMatrices(0));
    EXPECT_EQ(model->GetNodeMatrices(), matrices);
    EXPECT_EQ(instance->GetNodeMatrices(), matrices);
    instance.reset();
    EXPECT_TRUE(model->AllocateNodeMatrices(0));
}

TEST_F(ModelInstanceKinds, ACommandCopyKeepsItsStreamChangesToItselfAndAPlainInstanceSharesThem) {
    const int32_t handle = Load(renderdata::SampleStaticProp(), "crate.big");
    const cModel* model = Render().GetModel(handle);
    ASSERT_NE(model, nullptr);
    std::unique_ptr<cModel> plain(model->CreateInstance(true));
    std::unique_ptr<cModel> other(model->CreateInstance(true));
    std::unique_ptr<cModel> copy(model->CreateCommandCopyInstance(true));
    int32_t copied = 0;
    ASSERT_NE(copy->GetCopiedDrawInfos(&copied), nullptr);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(plain->GetCopiedDrawInfos(&copied), nullptr);
    EXPECT_NE(copy->GetStripDrawInfo(0), plain->GetStripDrawInfo(0));

    // Without a device the buffer is none (-1); the swap works on whatever handle the list names.
    const int32_t buffer = StreamZeroBuffer(plain->GetStripDrawInfo(0));
    ASSERT_NE(buffer, -2);
    ASSERT_EQ(StreamZeroBuffer(copy->GetStripDrawInfo(0)), buffer);
    const int32_t swap[] = {buffer, 321};
    copy->ReplaceStreamBuffers(0, 0, swap, 2);
    EXPECT_EQ(StreamZeroBuffer(copy->GetStripDrawInfo(0)), 321);
    EXPECT_EQ(StreamZeroBuffer(other->GetStripDrawInfo(0)), buffer);
    // Another stream, or a list whose last entry is the only match, changes nothing.
    const int32_t back[] = {321, buffer};
    copy->ReplaceStreamBuffers(0, 1, back, 2);
    copy->ReplaceStreamBuffers(0, 0, swap + 1, 1);
    EXPECT_EQ(StreamZeroBuffer(copy->GetStripDrawInfo(0)), 321);

    plain->ReplaceStreamBuffers(0, 0, swap, 2);
    EXPECT_EQ(StreamZeroBuffer(other->GetStripDrawInfo(0)), 321);
    plain->ReplaceStreamBuffers(0, 0, back, 2);

    // The copy's lists outlive the frame being drawn and the one queued behind it: two EndFrames.
    const uint32_t words = copy->GetStripDrawInfo(0)->mCommands;
    const int32_t queued = Render().GetHandleReleaseCount();
    copy.reset();
    EXPECT_EQ(model->GetInstanceCount(), 2);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued + 1);
    Render().ProcessReleaseLists(false);
    EXPECT_NE(ResolveCommandReference(words, 4), nullptr);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued + 1);
    Render().ProcessReleaseLists(false);
    EXPECT_EQ(ResolveCommandReference(words, 4), nullptr);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued);
}

TEST_F(ModelInstanceKinds, HardwareInstancingMakesItsInstanceModelsAsCommandCopies) {
    const cModel* model = Render().GetModel(Load(renderdata::SampleStaticProp(), "crate.big"));
    cInstanceModelMaker& maker = GetModelInstanceMaker();
    cModel* copy = maker.CreateCommandCopy(*const_cast<cModel*>(model));
    ASSERT_NE(copy, nullptr);
    int32_t count = 0;
    const tHWDrawInfo* infos = maker.GetCopiedDrawInfos(*copy, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(infos, copy->GetStripDrawInfo(0));
    EXPECT_NE(infos, model->GetDrawMesh(0)->GetDrawInfo(0));
    maker.ResolveTexturesByName(*copy);
    EXPECT_EQ(model->GetInstanceCount(), 1);
    maker.Destroy(copy);
    EXPECT_EQ(model->GetInstanceCount(), 0);
    Render().ProcessReleaseLists(true);
}

TEST_F(ModelInstanceKinds, AMaterialInstanceHasItsOwnMaterialsAndRefusesRebind) {
    const int32_t crate = Load(renderdata::SampleStaticProp(), "crate.big");
    const int32_t glass = Load(renderdata::SampleTranslucentModel(), "glass.big");
    const cModel* model = Render().GetModel(crate);
    const int32_t queued = Render().GetQueuedMaterialCount();
    std::unique_ptr<cModel> instance(model->CreateMaterialInstance(true));
    ASSERT_NE(instance->GetHWMaterial(0), nullptr);
    // The model's material still waits for its environment set, and so does the copy.
    EXPECT_EQ(Render().GetQueuedMaterialCount(), queued + 1);
    EXPECT_NE(instance->GetHWMaterial(0), model->GetHWMaterial(0));
    EXPECT_EQ(instance->GetHWMaterial(0)->mConstants, model->GetHWMaterial(0)->mConstants);
    instance->Rebind(Render().GetModel(glass));
    const std::vector<std::string> assertions = cAssertRecorder::Take();
    ASSERT_EQ(assertions.size(), 1u) << (assertions.empty() ? "" : assertions[0]);
    EXPECT_NE(assertions[0].find("Not implemented for cMaterialModel."), std::string::npos);
    EXPECT_EQ(instance->GetModel(), model);
    EXPECT_EQ(instance->GetStripCount(), 1);
    // Its destruction waits for every draw, which builds what was queued; the freed copy is in no queue.
    instance.reset();
    EXPECT_EQ(Render().GetQueuedMaterialCount(), 0);
}

TEST_F(ModelInstanceKinds, RebindTakesTheNewSourcesStripsAndCounts) {
    const cModel* crate = Render().GetModel(Load(renderdata::SampleStaticProp(), "crate.big"));
    const cModel* glass = Render().GetModel(Load(renderdata::SampleTranslucentModel(), "glass.big"));
    std::unique_ptr<cModel> instance(crate->CreateInstance(true));
    MATRIX44 root;
    instance->SetRootMatrix(root, false);
    instance->Rebind(glass);
    EXPECT_EQ(crate->GetInstanceCount(), 0);
    EXPECT_EQ(glass->GetInstanceCount(), 1);
    ASSERT_EQ(instance->GetStripCount(), 2);
    EXPECT_EQ(instance->GetStripDrawInfo(1), glass->GetDrawMesh(1)->GetDrawInfo(0));
    EXPECT_EQ(instance->GetNumMeshEntries(), 2);
    EXPECT_TRUE(instance->GetWorldBox().IsEmpty());
    EXPECT_EQ(instance->GetBoxStamp(), -1);
    EXPECT_FLOAT_EQ(instance->GetLocalBox().mMin.x, -0.6f);

    // A command copy takes the new source's lists into its copies.
    std::unique_ptr<cModel> copy(glass->CreateCommandCopyInstance(false));
    copy->Rebind(crate);
    EXPECT_EQ(copy->GetStripCount(), 1);
    EXPECT_EQ(StreamZeroBuffer(copy->GetStripDrawInfo(0)), StreamZeroBuffer(crate->GetDrawMesh(0)->GetDrawInfo(0)));
    copy.reset();
    Render().ProcessReleaseLists(true);

    // One rebound to a source with more strips gets copies of the new size; the old ones are deferred.
    std::unique_ptr<cModel> grown(crate->CreateCommandCopyInstance(false));
    const int32_t queued = Render().GetHandleReleaseCount();
    grown->Rebind(glass);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued + 1);
    int32_t copied = 0;
    const tHWDrawInfo* copies = grown->GetCopiedDrawInfos(&copied);
    ASSERT_EQ(copied, 2);
    for (int32_t strip = 0; strip < copied; ++strip) {
        EXPECT_EQ(grown->GetStripDrawInfo(strip), &copies[strip]);
        EXPECT_NE(copies[strip].mCommands, NO_COMMAND_REFERENCE);
    }
    EXPECT_EQ(StreamZeroBuffer(&copies[1]), StreamZeroBuffer(glass->GetDrawMesh(1)->GetDrawInfo(0)));
    grown.reset();
    Render().ProcessReleaseLists(true);
}

TEST_F(ModelInstanceKinds, TheLastReleaseUnderALiveInstanceIsReportedAndLeavesTheModelToTheInstance) {
    const int32_t handle = Load(renderdata::SampleStaticProp(), "crate.big");
    std::unique_ptr<cModel> instance(Render().CreateModelInstance(handle));
    ASSERT_NE(instance, nullptr);
    Render().ReleaseModel(handle);
    EXPECT_EQ(Render().GetModel(handle), nullptr);
    const std::vector<std::string> assertions = cAssertRecorder::Take();
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_NE(assertions[0].find("mInstanceCount"), std::string::npos);
    // The model and its data are still there for the instance, and go with it.
    ASSERT_NE(instance->GetModel(), nullptr);
    EXPECT_EQ(instance->GetModel()->GetNumMeshes(), 1);
    EXPECT_NE(instance->GetDrawMesh(0), nullptr);
    // The orphan outlives its last instance by the frames the draw thread may still draw it in.
    const int32_t queued = Render().GetHandleReleaseCount();
    instance.reset();
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued + 1);
    Render().ProcessReleaseLists(false);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued + 1);
    Render().ProcessReleaseLists(false);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued);
}

TEST_F(ModelInstanceKinds, ARebindAwayFromAnOrphanedModelReleasesIt) {
    const int32_t crate = Load(renderdata::SampleStaticProp(), "crate.big");
    const cModel* glass = Render().GetModel(Load(renderdata::SampleTranslucentModel(), "glass.big"));
    std::unique_ptr<cModel> instance(Render().CreateModelInstance(crate));
    ASSERT_NE(instance, nullptr);
    Render().ReleaseModel(crate);
    cAssertRecorder::Clear();
    const int32_t queued = Render().GetHandleReleaseCount();
    instance->Rebind(glass);
    EXPECT_EQ(instance->GetModel(), glass);
    EXPECT_EQ(Render().GetHandleReleaseCount(), queued + 1);
    Render().ProcessReleaseLists(true);
    instance.reset();
}

TEST_F(ModelInstanceKinds, FindModelAddsAReferenceWhenAskedAndAnArchiveLoadIsNeverShared) {
    // Each load keeps its archive's image: the meshes patch it in place.
    tBytes images[2];
    cBigFile archives[2];
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleStaticProp(), &images[i]));
        ASSERT_TRUE(archives[i].SetBuffer("props/crate.big", images[i].data(), images[i].size(), false, false));
    }
    const int32_t first = Render().LoadModelFromArchive(archives[0], "zz", MAP_RENDER);
    const int32_t second = Render().LoadModelFromArchive(archives[1], nullptr, MAP_RENDER);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_STREQ(Render().GetModel(first)->GetName(), "crate.big");
    // The prefix renamed the slot: the prefix and the name's last three characters.
    const tHWMaterial* material = Render().GetModel(first)->GetHWMaterial(0);
    ASSERT_NE(material, nullptr);
    ASSERT_GT(material->mNumTextureSlots, 0);
    EXPECT_STREQ(material->mTextureSlots[0].mName, "zzoor");
    const tHWMaterial* unprefixed = Render().GetModel(second)->GetHWMaterial(0);
    ASSERT_NE(unprefixed, nullptr);
    EXPECT_STREQ(unprefixed->mTextureSlots[0].mName, "zone_floor");

    bool notCompleted = true;
    const int32_t found = Render().FindModel("CRATE.big", true, &notCompleted);
    ASSERT_TRUE(found == first || found == second);
    EXPECT_FALSE(notCompleted);
    EXPECT_EQ(Render().GetReferences(found), 2);
    EXPECT_EQ(Render().FindModel("crate.big", false, nullptr), found);
    EXPECT_EQ(Render().GetReferences(found), 2);
    EXPECT_EQ(Render().FindModel("barrel.big", true, &notCompleted), -1);
}

}  // namespace
