/*
 * Checks the reference-counted model records behind Render() and the instances built on their
 * models. Record tests load through Create or an archive, then look at handles, reference counts
 * and name lookup after each step. The asynchronous ones drive two stages by hand: ProcessQueue on
 * the creation helper reports completion, and ProcessReleaseLists afterwards drops the reference
 * that was held for it. Instance tests put cTransModel objects on one model built in SetUp. Both
 * fixtures share the one singleton, so they clear it before and after each test, and an assertion
 * still recorded at the end fails the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/modelmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using testsupport::cAssertRecorder;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

class ModelRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        Render().Clear();
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleStaticProp(), &mProp));
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleTranslucentModel(), &mTranslucent));
    }
    void TearDown() override {
        Render().Clear();
        // Take empties the recorder, and whatever is left in it becomes a failure. A test that
        // provokes an assertion on purpose must therefore Take or Clear it before it ends.
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // Each call takes one reference for the caller, even when the name is already loaded and the
    // existing handle comes back. LOAD_ASYNCHRONOUS in flags adds a second reference, held until
    // completion has been reported and the release lists have run.
    int32_t Create(const tBytes& image, const char* name, uint32_t flags = 0) {
        return Render().CreateModel(image.data(), static_cast<uint32_t>(image.size()), name, 3, flags);
    }

    // The images are members so that they outlive the Clear in TearDown: a loaded model goes on
    // using the bytes it was created from.
    tBytes mProp;
    tBytes mTranslucent;
};

TEST_F(ModelRecordTest, OneFileLoadedTwiceIsOneRecordWithTwoReferences) {
    tBytes level;
    ASSERT_TRUE(bigpack::MakeArchiveImage({{"crate.big", mProp, 0}}, &level));
    cBigFile archive(level.data(), level.size(), false);
    const int32_t first = Render().LoadModel(archive, "crate.big", 0);
    ASSERT_GE(first, 0);
    // Another directory and another case name the same file.
    EXPECT_EQ(Create(mProp, "data/models/CRATE.Big"), first);
    EXPECT_EQ(Render().GetReferences(first), 2);
    EXPECT_EQ(Render().GetLiveResourceCount(eRenderResourceKind::Model), 1);
    EXPECT_EQ(Render().GetQueuedMaterialCount(), 1);  // loaded once
    const int32_t other = Create(mTranslucent, "glass.big");
    EXPECT_NE(other, first);
    EXPECT_EQ(Render().FindModel("Glass.BIG", nullptr), other);

    // Two loads need two releases: the count goes from 2 to 1 with the model still usable, then to
    // 0, which frees the record and takes its name out of the lookup. The other record keeps its
    // handle throughout.
    Render().ReleaseModel(first);
    ASSERT_NE(Render().GetModel(first), nullptr);
    EXPECT_EQ(Render().GetModel(first)->GetNumMeshes(), 1);
    Render().ReleaseModel(first);
    EXPECT_EQ(Render().GetModel(first), nullptr);
    EXPECT_EQ(Render().FindModel("crate.big", nullptr), -1);
    EXPECT_EQ(Render().FindModel("glass.big", nullptr), other);
}

// Find needs both the hash and the stored name to agree. Directory and letter case do not count,
// so "props/crate.big" answers to "CRATE.BIG", but a shortened name such as "crate.bi" does not
// match. The test uses a manager of its own, apart from the singleton's records.
TEST_F(ModelRecordTest, AHashAloneFindsNoRecord) {
    cModelRecordManager records(4);
    const int32_t crate = records.Allocate("props/crate.big");
    ASSERT_GE(crate, 0);
    EXPECT_EQ(records.Find("CRATE.BIG"), crate);
    EXPECT_EQ(records.Find("crate.bi"), -1);
    // A record whose stored name is not the asked one is not taken even under the asked name's hash.
    records.Rekey(crate, "barrel.big");
    EXPECT_EQ(records.Find("crate.big"), -1);
    EXPECT_EQ(records.Find("Barrel.big"), crate);
    tModelRecord& record = *records.GetRecord(crate);
    // Writing mName directly bypasses Rekey, so hash and name now disagree and a lookup of
    // "barrel.big" has to fail on the string comparison.
    SafeStrCopy(record.mName, "drum.big", tModelRecord::NAME_LENGTH);  // the hash still says barrel
    EXPECT_EQ(records.Find("barrel.big"), -1);
    // Release goes by handle, so the mismatched name does not matter. It returns the references
    // left, here none.
    EXPECT_EQ(records.Release(crate), 0);
    EXPECT_EQ(records.GetCount(), 0);
}

TEST_F(ModelRecordTest, AsynchronousCreationHoldsTheRecordUntilTheQueueReports) {
    const int32_t model = Create(mProp, "crate.big", modelarchive::LOAD_ASYNCHRONOUS);
    ASSERT_GE(model, 0);
    bool complete = true;
    EXPECT_EQ(Render().FindModel("crate.big", &complete), model);
    EXPECT_FALSE(complete);
    // One reference is the caller's and one belongs to the pending completion. This form of
    // FindModel only looks up and adds none, otherwise the count would be 3.
    EXPECT_EQ(Render().GetReferences(model), 2);
    GetGPUAssetCreationHelper().ProcessQueue();
    EXPECT_EQ(Render().FindModel("crate.big", &complete), model);
    EXPECT_TRUE(complete);
    EXPECT_EQ(Render().GetReferences(model), 2);  // its reference goes at the end of the frame
    Render().ProcessReleaseLists(true);
    EXPECT_EQ(Render().GetReferences(model), 1);
    Render().ReleaseModel(model);
    EXPECT_EQ(Render().GetResource(model), nullptr);
}

TEST_F(ModelRecordTest, TheLastReleaseOfARecordStillCompletingIsReportedAndFreesIt) {
    // The first release below gives up the caller's reference and the second the one held for the
    // completion. The count reaches zero while the record is still marked not completed, which is
    // reported, but the record is freed all the same.
    const int32_t model = Create(mProp, "crate.big", modelarchive::LOAD_ASYNCHRONOUS);
    Render().ReleaseModel(model);
    Render().ReleaseModel(model);
    EXPECT_EQ(Render().GetResource(model), nullptr);
    const std::vector<std::string> assertions = cAssertRecorder::Take();
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_NE(assertions[0].find("false == model_record.mNotCompleted"), std::string::npos);
    // The queue's late report finds no record.
    GetGPUAssetCreationHelper().ProcessQueue();
    Render().ProcessReleaseLists(true);
}

TEST_F(ModelRecordTest, ALateCompletionDoesNotReachTheRecordThatTookItsHandle) {
    const int32_t old = Create(mProp, "crate.big", modelarchive::LOAD_ASYNCHRONOUS);
    ASSERT_GE(old, 0);
    // The old record goes with its completion still queued; a new load takes the same handle.
    Render().Clear();
    const int32_t model = Create(mTranslucent, "glass.big", modelarchive::LOAD_ASYNCHRONOUS);
    // The test proves something only if the handle is reused, hence the ASSERT.
    ASSERT_EQ(model, old);
    EXPECT_EQ(Render().GetReferences(model), 2);
    // Both completions are in the queue now, the old load's and the new one's. If each were
    // matched by handle alone, the count would fall from 2 to 0 and the caller would lose its
    // model.
    GetGPUAssetCreationHelper().ProcessQueue();
    Render().ProcessReleaseLists(true);
    // Only the new load's own completion counted: one reference left, the caller's.
    EXPECT_EQ(Render().GetReferences(model), 1);
    bool complete = false;
    EXPECT_EQ(Render().FindModel("glass.big", &complete), model);
    EXPECT_TRUE(complete);
    Render().ReleaseModel(model);
    EXPECT_EQ(Render().GetResource(model), nullptr);
}

TEST_F(ModelRecordTest, DeferredReleasesWaitForTheirFrames) {
    const int32_t soon = Create(mProp, "crate.big");
    const int32_t later = Create(mTranslucent, "glass.big");
    // A delay of 0 still waits for the next ProcessReleaseLists instead of releasing at the call.
    // A delay of 2 goes in the second pass, so one pass separates the two models.
    Render().ReleaseModelDeferred(soon, 0);
    Render().ReleaseModelDeferred(later, 2);
    EXPECT_NE(Render().GetResource(soon), nullptr);
    Render().ProcessReleaseLists(false);
    EXPECT_EQ(Render().GetResource(soon), nullptr);
    EXPECT_NE(Render().GetResource(later), nullptr);
    Render().ProcessReleaseLists(false);
    EXPECT_EQ(Render().GetResource(later), nullptr);
}

TEST_F(ModelRecordTest, AReloadTakesTheArchivesNameAndARefusedOneKeepsTheModel) {
    const int32_t model = Create(mProp, "crate.big");
    ASSERT_GE(model, 0);
    cBigFile same;
    ASSERT_TRUE(same.SetBuffer("props/crate_b.big", mProp.data(), mProp.size(), false, false));
    // An accepted reload keeps the handle but files the record under the archive's name without
    // its directory, so the old name stops resolving.
    EXPECT_TRUE(Render().ReloadModel(model, same));
    EXPECT_EQ(Render().FindModel("crate_b.big", nullptr), model);
    EXPECT_EQ(Render().FindModel("crate.big", nullptr), -1);

    cBigFile different;
    ASSERT_TRUE(different.SetBuffer("glass.big", mTranslucent.data(), mTranslucent.size(), false, false));
    // A refused reload must leave the record as it was: still found as "crate_b.big", and still
    // with the crate's one mesh instead of the two in the other image.
    EXPECT_FALSE(Render().ReloadModel(model, different));
    EXPECT_EQ(Render().FindModel("crate_b.big", nullptr), model);
    EXPECT_EQ(Render().GetModel(model)->GetNumMeshes(), 1);
    EXPECT_FALSE(Render().ReloadModelFromFile(model, "no/such/model.big"));
    // Drops whatever the refused reloads recorded, so that TearDown does not count it as a
    // failure.
    cAssertRecorder::Clear();

    // Live instances point at the loaded data: the reload is refused until they go.
    std::unique_ptr<cModel> instance(Render().CreateModelInstance(model));
    ASSERT_NE(instance, nullptr);
    // Kept to show that the refused reload did not rebuild the meshes: the same pointer must come
    // back afterwards.
    const cNextGenMesh* mesh = instance->GetDrawMesh(0);
    cBigFile again;
    ASSERT_TRUE(again.SetBuffer("props/crate_c.big", mProp.data(), mProp.size(), false, false));
    EXPECT_FALSE(Render().ReloadModel(model, again));
    EXPECT_EQ(Render().FindModel("crate_b.big", nullptr), model);
    EXPECT_EQ(Render().GetModel(model)->GetDrawMesh(0), mesh);
    instance.reset();
    // The same archive is accepted once the instance is gone, so it was the live instance and not
    // the data that caused the refusal.
    EXPECT_TRUE(Render().ReloadModel(model, again));
}

// ---- Instances ----

// An instance of a model our writer made: two named meshes and a chain of three named nodes.
class ModelInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        Render().Clear();
        InitRenderLibraryPools();
        renderdata::tModelFile file = renderdata::SampleTranslucentModel();
        // Each row is a minimum corner followed by a maximum corner. Together they span (-3, 0,
        // -1) to (1, 2, 1); that minimum corner belongs to neither mesh alone, so the local box
        // can only be right if both were merged.
        const float boxes[2][6] = {{-1.0f, 0.0f, -1.0f, 1.0f, 2.0f, 1.0f}, {-3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f}};
        // The second name begins with "shadow", so a prefix pattern can pick it out, while "body"
        // at its end must not make it match a search for the first mesh.
        const char* names[2] = {"body", "shadow_body"};
        for (int32_t i = 0; i < 2; ++i) {
            file.mMeshes[i].mName = names[i];
            for (int32_t k = 0; k < 3; ++k) {
                file.mMeshes[i].mBoxMin[k] = boxes[i][k];
                file.mMeshes[i].mBoxMax[k] = boxes[i][3 + k];
            }
        }
        file.mNodes.resize(3);
        const char* nodes[3] = {"root", "spine", "head"};
        for (int32_t i = 0; i < 3; ++i) {
            file.mNodes[i].mName = nodes[i];
            // Gives parents -1, 0 and 1: the root has none, and every other node comes after its
            // parent.
            file.mNodes[i].mParent = i - 1;
        }
        ASSERT_TRUE(renderdata::MakeModelImage(file, &mImage));
        const int32_t handle =
            Render().CreateModel(mImage.data(), static_cast<uint32_t>(mImage.size()), "case.big", 0, 0);
        mModel = Render().GetModel(handle);
        ASSERT_NE(mModel, nullptr);
        // The tests below rely on these sizes: 2 is the first mesh index out of range and 3 the
        // first such node index.
        ASSERT_EQ(mModel->GetNumMeshes(), 2);
        ASSERT_EQ(mModel->GetNumNodes(), 3);
    }
    void TearDown() override {
        // The models go before the pools are shut down, the reverse of SetUp.
        Render().Clear();
        ShutdownRenderLibraryPools();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    tBytes mImage;
    // Borrowed from the singleton; it dangles once Render().Clear() has run.
    cModel* mModel = nullptr;
};

TEST_F(ModelInstanceTest, MeshVisibilityAndPassMasksAreBoundedPerMesh) {
    cTransModel instance(mModel);
    for (int32_t bad : {-1, 2, 1000}) {
        instance.HideMesh(bad);
        instance.ShowMesh(bad);
        EXPECT_FALSE(instance.IsMeshHidden(bad));
    }
    EXPECT_EQ(instance.mHiddenMeshes, 0u);
    instance.HideMesh(1);
    EXPECT_TRUE(instance.IsMeshHidden(1));
    // A hidden mesh is skipped whatever the pass, even with a pass mask of 0.
    EXPECT_TRUE(instance.IsMeshSkipped(1, 0));
    EXPECT_FALSE(instance.IsMeshSkipped(0, 0));
    const tNamePatternMask table[] = {{0x4u, 0, "shadow"}, {0x2u, 0, "*"}};
    // "body" matches no pattern and gets the star entry's 0x2, while "shadow_body" gets 0x4.
    // Setting pass masks leaves the HIDDEN bit alone.
    instance.SetMeshPassMasksByName(table, 2);
    EXPECT_EQ(instance.GetMeshEntry(0)->mFlags, 0x2u);  // the default
    EXPECT_EQ(instance.GetMeshEntry(1)->mFlags, 0x4u | tMeshInstanceEntry::HIDDEN);
    // A mesh's mask names the passes that leave it out: 0x2 & 0x2 is not zero, so mesh 0 is
    // skipped there, and 0x2 & 0x4 is zero, so it is drawn.
    EXPECT_TRUE(instance.IsMeshSkipped(0, 0x2u));
    EXPECT_FALSE(instance.IsMeshSkipped(0, 0x4u));
    instance.ShowMesh(1);
    EXPECT_FALSE(instance.IsMeshSkipped(1, 0x2u));
    instance.ClearMeshPassMasks();
    EXPECT_EQ(instance.GetMeshEntry(1)->mFlags, 0u);
    EXPECT_EQ(instance.GetMeshEntry(0)->mUVMode, static_cast<uint32_t>(tMeshInstanceEntry::UV_NONE));
    EXPECT_TRUE(instance.GetMeshEntry(0)->mWorldBox.IsEmpty());
}

TEST(NamePatternMask, ItemsPrefixMatchAndTheLastStarEntryIsTheDefault) {
    // The first two numbers are the low and high halves of a 64-bit mask, which is why "tors"
    // yields 1 << 32. Commas separate items, and a star ends the prefix, so "he*ad" matches
    // "helmet" on "he" alone. An entry that starts with a star is a default, used only when
    // nothing else matches: "*x" comes after "*" and wins with 0x20.
    const tNamePatternMask table[] = {
        {0x1u, 0, "arm,leg"}, {0x2u, 0, "he*ad"}, {0x10u, 0, "*"}, {0x0u, 0x1u, "tors"}, {0x20u, 0, "*x"},
    };
    struct tCase {
        const char* mName;
        uint64_t mMask;
    } cases[] = {
        {"leg_left", 0x1u}, {"armour", 0x1u}, {"helmet", 0x2u}, {"torso", uint64_t{1} << 32},
        {"foot", 0x20u},  // nothing matched: the last default
        {"", 0x20u},
    };
    for (const tCase& c : cases) EXPECT_EQ(GetNamePatternMask(table, 5, c.mName), c.mMask) << c.mName;
    // The trailing comma leaves an empty item, which is a prefix of every name.
    const tNamePatternMask emptyItem[] = {{0x8u, 0, "zz,"}};
    EXPECT_EQ(GetNamePatternMask(emptyItem, 1, "anything"), 0x8u);
    EXPECT_EQ(GetNamePatternMask(table, 2, "foot"), 0u);  // no default entry
}

TEST_F(ModelInstanceTest, TheWorldBoxFollowsTheRootMatrixOnlyWhenItChanges) {
    cTransModel instance(mModel);
    // Before a root matrix is set the world box is inverted, with its minimum far above its
    // maximum, and so counts as empty.
    EXPECT_FLOAT_EQ(instance.GetWorldBox().mMin.x, 3.3e33f);
    EXPECT_FLOAT_EQ(instance.GetWorldBox().mMax.z, -3.3e33f);
    EXPECT_FLOAT_EQ(instance.GetLocalBox().mMin.x, -3.0f);
    EXPECT_FLOAT_EQ(instance.GetLocalBox().mMax.y, 2.0f);
    MATRIX44 root;
    root.SetTranslation({10.0f, 0.0f, -5.0f});
    const tModelBox box = instance.SetRootMatrix(root, false);
    // The same matrix again is not a change, so the computation count stays at 1. Only the forced
    // call further down raises it to 2.
    instance.SetRootMatrix(root, false);
    EXPECT_EQ(instance.GetWorldBoxComputations(), 1);
    // The matrix only translates, so the expected corner is (-3 + 10, 0, -1 - 5) = (7, 0, -6).
    const COORD3 moved = root.TransformPoint({-3.0f, 0.0f, -1.0f});
    EXPECT_FLOAT_EQ(box.mMin.x, moved.x);
    EXPECT_FLOAT_EQ(box.mMin.z, moved.z);
    instance.SetRootMatrix(root, true);
    EXPECT_EQ(instance.GetWorldBoxComputations(), 2);

    // A model without meshes has nothing to bound, so its box stays empty under any root. It is
    // declared before the instance so that it is destroyed after it.
    const cModel nothing;
    cTransModel empty(&nothing);
    EXPECT_TRUE(empty.SetRootMatrix(root, false).IsEmpty());
}

TEST_F(ModelInstanceTest, NodeChainsRunToTheRootWithinTheirCapacity) {
    cTransModel instance(mModel);
    int32_t chain[3] = {};
    int32_t count = 0;
    EXPECT_TRUE(instance.GetNodeChain(0, 3, chain, &count));
    EXPECT_EQ(count, 1);
    // The chain starts at the asked node and ends at the root: 2, 1, 0.
    EXPECT_TRUE(instance.GetNodeChain(2, 3, chain, &count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(chain[0], 2);
    EXPECT_EQ(chain[2], 0);
    // Three nodes do not fit a capacity of two. The call fails and sets the count to -1, so a
    // caller cannot take a partly filled chain for a complete one.
    EXPECT_FALSE(instance.GetNodeChain(2, 2, chain, &count));
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(instance.GetNodeChain(3, 3, chain, &count));
    // A parent that is not listed earlier cannot make the walk loop. The loader refuses such a hierarchy,
    // so only a builder's model can hold one.
    tModelNode loop[3];
    // From node 2 the parents run 2, 1, 0 and back to 2, never reaching a node without a parent.
    loop[0].mParent = 2;
    loop[1].mParent = 0;
    loop[2].mParent = 1;
    cModel built(0, 3);
    built.SetNodes(loop, 3);
    cTransModel looped(&built);
    EXPECT_FALSE(looped.GetNodeChain(2, 3, chain, &count));
}

TEST_F(ModelInstanceTest, NodesAndMeshesAreFoundByName) {
    EXPECT_EQ(mModel->FindNode("spine"), 1);
    // A name that is not there gives -1 from the index lookups and null from FindMesh.
    EXPECT_EQ(mModel->FindNode("neck"), -1);
    EXPECT_EQ(mModel->FindMeshIndex("shadow_body"), 1);
    EXPECT_EQ(mModel->FindMesh("body"), mModel->GetMesh(0));
    EXPECT_EQ(mModel->FindMesh("legs"), nullptr);
    // The instance answers from its copy of the description.
    cTransModel instance(mModel);
    EXPECT_EQ(instance.FindMeshIndex("body"), 0);
    EXPECT_EQ(instance.FindNode("head"), 2);
}

}  // namespace
