/*
 * Checks how a material gets the constant set for its environment value: it shares a preset when
 * the four floats compare equal to one, and otherwise gets a set of its own that points at the
 * material's memory. The fixture builds the presets on a fresh render object, and the tests then
 * build materials directly or through the queue and read back handles and reference counts.
 * mConstants packs two indices into one word, the bound set in the high half and the environment
 * set in the low half. Sets and queue entries hold pointers to the records, so a material's
 * constants are released before its memory goes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// A fresh render object with the preset sets built, as graphics start-up leaves it.
class MaterialConstantsTest : public ::testing::Test {
protected:
    // The recorder is emptied first, so that TearDown counts only assertions raised by this test.
    // The presets come last because the managers that hold them arrive with the render object.
    void SetUp() override {
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(CreateRenderObject());
        mRender = &cSubmitRender::Instance();
        mRender->BuildPresetMaterialSets();
    }
    // The assertions are taken after the render object is destroyed, so one raised during
    // destruction fails the test too.
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        EXPECT_TRUE(cAssertRecorder::Take().empty());
    }
    cShaderConstantSetManager& Sets() { return *mRender->GetShaderConstantSetManager(); }
    int32_t RefCount(int32_t set) { return Sets().GetObject(set).GetRefCount(); }
    // Only the environment is filled in. The defaults leave both halves of mConstants at none, so
    // both indices read as -1 until a build.
    static tHWMaterial Material(const COORD4& environment) {
        tHWMaterial material;
        material.mEnvironment = environment;
        return material;
    }

    cSubmitRender* mRender = nullptr;
};

TEST_F(MaterialConstantsTest, PresetsHoldGEnvVarWithTheirExactValues) {
    // Bit patterns, because a float comparison would accept -0.0 for 0.0. As examples, 0x41200000
    // is 10.0 and 0x49741780 is 999800.0.
    const uint32_t bits[cSubmitRender::NUM_PRESET_MATERIAL_SETS][4] = {
        {0x00000000u, 0x00000000u, 0x00000000u, 0x3F800000u}, {0x41200000u, 0x00000000u, 0x3F000000u, 0x3F800000u},
        {0x41200000u, 0x00000000u, 0x3F800000u, 0x3F800000u}, {0x4463C71Au, 0x3F333333u, 0x3F000000u, 0x3F800000u},
        {0x49741780u, 0x00000000u, 0x00000000u, 0x3F800000u},
    };
    const int32_t envVar = mRender->GetShaderConstantNameRegistry()->FindConstantIndex(HashTextCrc("gEnvVar"));
    ASSERT_NE(envVar, -1);
    for (int32_t i = 0; i < cSubmitRender::NUM_PRESET_MATERIAL_SETS; ++i) {
        const cShaderConstantSet* set = Sets().GetSet(mRender->GetPresetMaterialSet(i));
        ASSERT_NE(set, nullptr) << i;
        ASSERT_EQ(set->mCount, 1) << i;
        EXPECT_EQ(set->mPairs[0].mConstant, envVar);
        const COORD4& value = *set->mPairs[0].mData;
        EXPECT_EQ(std::bit_cast<uint32_t>(value.x), bits[i][0]) << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(value.y), bits[i][1]) << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(value.z), bits[i][2]) << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(value.w), bits[i][3]) << i;
    }
    // The last valid index is 4. One past it gives -1, the same answer as for no set.
    EXPECT_EQ(mRender->GetPresetMaterialSet(5), -1);
    // Built once: a second start-up call makes no more sets.
    mRender->BuildPresetMaterialSets();
    EXPECT_EQ(Sets().GetCount(), cSubmitRender::NUM_PRESET_MATERIAL_SETS);
}

TEST_F(MaterialConstantsTest, AnExactPresetValueSharesThePresetAndAnyOtherGetsASetOverTheMaterial) {
    struct tCase {
        COORD4 mEnvironment;
        int32_t mPreset;  // -1: a set of the material's own
    };
    const tCase cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, 0},
        {{-0.0f, 0.0f, -0.0f, 1.0f}, 0},  // -0.0 equals 0.0
        {{10.0f, 0.0f, 0.5f, 1.0f}, 1},
        {{10.0f, -0.0f, 1.0f, 1.0f}, 2},
        {{std::bit_cast<float>(0x4463C71Au), 0.7f, 0.5f, 1.0f}, 3},
        {{911.111f, 0.7f, 0.5f, 1.0f}, -1},  // the nearest float is one step above the preset's
        {{999800.0f, 0.0f, 0.0f, 1.0f}, 4},
        {{10.0f, 0.0f, 0.5f, 0.0f}, -1},
        {{1.0f, 2.0f, 3.0f, 4.0f}, -1},
    };
    for (const tCase& c : cases) {
        tHWMaterial material = Material(c.mEnvironment);
        // The low half starts at none and the high half holds 7, a marker to show that the build
        // writes the low half only.
        material.mConstants = (7u << 16) | tHWMaterial::NO_SET;
        const int32_t preset = mRender->GetPresetMaterialSet(c.mPreset);
        // Read afresh for each case, since references to a preset add up: the first two cases both
        // take preset 0 and neither gives it back.
        const int32_t before = c.mPreset >= 0 ? RefCount(preset) : 0;
        material.BuildEnvironmentSet();
        const int32_t handle = material.GetEnvironmentSet();
        ASSERT_NE(handle, -1);
        EXPECT_EQ(GetMaterialConstantSetIndex(material), 7);  // the high half is left alone
        if (c.mPreset >= 0) {
            EXPECT_EQ(handle, preset) << c.mPreset;
            EXPECT_EQ(RefCount(preset), before + 1);
        } else {
            // Exactly one more than the presets, which holds because each case with a set of its
            // own releases it before the next case runs.
            EXPECT_EQ(Sets().GetCount(), cSubmitRender::NUM_PRESET_MATERIAL_SETS + 1);
            // The set reads the material's own value, so a later change shows.
            EXPECT_EQ(Sets().GetSet(handle)->mPairs[0].mData, &material.mEnvironment);
            material.mEnvironment.x = 5.0f;
            EXPECT_EQ(Sets().GetSet(handle)->mPairs[0].mData->x, 5.0f);
            // Released by handle and not through ReleaseConstants, which would also give up the
            // high half, and this test never took a reference on set 7.
            Sets().Release(handle);
        }
    }
}

TEST_F(MaterialConstantsTest, ReleasingDropsBothHalvesOnceAndAMissingBoundSetHasNeither) {
    cBoundShaderConstantSetManager& bound = mRender->GetShaderArchives()->GetBoundConstantSets();
    const int32_t boundSet = bound.AllocateHandle(0xB0B0u);  // the archive's reference
    ASSERT_NE(boundSet, -1);
    bound.AddReference(boundSet);  // the material's, as the model loader counts it
    tHWMaterial material = Material({1.0f, 2.0f, 3.0f, 4.0f});
    material.mConstants = (static_cast<uint32_t>(boundSet) << 16) | tHWMaterial::NO_SET;
    EXPECT_EQ(GetMaterialConstantSetIndex(material), boundSet);
    EXPECT_EQ(material.GetEnvironmentSet(), -1);  // not drawn with one before it is built
    material.BuildEnvironmentSet();
    ASSERT_NE(material.GetEnvironmentSet(), -1);

    cShaderConstantSetStack& stack = *mRender->GetShaderConstantSetStack();
    // The second pass releases a material that has nothing left. The release count stays at 1 and
    // the bound set keeps the archive's reference, its count having gone from 2 to 1 in the first
    // pass.
    for (int32_t pass = 0; pass < 2; ++pass) {
        material.ReleaseConstants();
        EXPECT_EQ(material.mConstants, tHWMaterial::NO_CONSTANTS) << pass;
        EXPECT_EQ(stack.GetReleaseCount(), 1) << pass;
        EXPECT_EQ(bound.GetObject(boundSet).GetRefCount(), 1) << pass;
    }

    tHWMaterial notFound;  // the loader's -1 for a hash the table does not have
    EXPECT_EQ(GetMaterialConstantSetIndex(notFound), -1);
    EXPECT_EQ(notFound.GetEnvironmentSet(), -1);
    notFound.ReleaseConstants();
    EXPECT_EQ(stack.GetReleaseCount(), 1);
    EXPECT_EQ(bound.GetObject(boundSet).GetRefCount(), 1);

    // A variant's index replaces the high half and keeps the low one.
    notFound.mConstants = (3u << 16) | 9u;
    // The halves are plain numbers here with no reference behind them: 0x00030009 becomes
    // 0x000C0009. An index of -1 then turns the high half back to none while the 9 stays.
    notFound.SetMaterialShaderIndex(12);
    EXPECT_EQ(notFound.mConstants, (12u << 16) | 9u);
    notFound.SetMaterialShaderIndex(-1);
    EXPECT_EQ(GetMaterialConstantSetIndex(notFound), -1);
    EXPECT_EQ(notFound.GetEnvironmentSet(), 9);
}

TEST_F(MaterialConstantsTest, EveryQueuedMaterialIsBuiltAtEndFrame) {
    // More than the 4096 a fixed queue would hold: none is dropped.
    constexpr int32_t COUNT = 5000;
    // Sized once and never grown, because the queue keeps pointers to the elements.
    std::vector<tHWMaterial> materials(COUNT);
    for (int32_t i = 0; i < COUNT; ++i) {
        // x runs from 100 to 5099 with y and z at 0, which equals no preset, so each material must
        // get a set pointing at its own value.
        materials[static_cast<size_t>(i)].mEnvironment = {static_cast<float>(i + 100), 0.0f, 0.0f, 1.0f};
        mRender->QueueMaterialBuild(&materials[static_cast<size_t>(i)]);
    }
    mRender->QueueMaterialBuild(&materials[0]);  // queued already: once is enough
    EXPECT_EQ(mRender->GetQueuedMaterialCount(), COUNT);
    // Queueing alone builds nothing; the handle stays -1 until the frame ends.
    EXPECT_EQ(materials[0].GetEnvironmentSet(), -1);
    mRender->EndFrame();
    EXPECT_EQ(mRender->GetQueuedMaterialCount(), 0);
    for (int32_t i = 0; i < COUNT; ++i) {
        const tHWMaterial& material = materials[static_cast<size_t>(i)];
        ASSERT_NE(material.GetEnvironmentSet(), -1) << i;
        EXPECT_EQ(Sets().GetSet(material.GetEnvironmentSet())->mPairs[0].mData, &material.mEnvironment);
    }
    for (tHWMaterial& material : materials) material.ReleaseConstants();
}

TEST_F(MaterialConstantsTest, AReleasedMaterialLeavesTheQueueBeforeItsModelGoes) {
    // On the heap so that it can be freed while the others wait, and queued between them so that
    // it leaves from the middle.
    auto deleted = std::make_unique<tHWMaterial>(Material({1.0f, 0.0f, 0.0f, 1.0f}));
    tHWMaterial first = Material({2.0f, 0.0f, 0.0f, 1.0f});
    tHWMaterial last = Material({0.0f, 0.0f, 0.0f, 1.0f});
    mRender->QueueMaterialBuild(&first);
    mRender->QueueMaterialBuild(deleted.get());
    mRender->QueueMaterialBuild(&last);
    // A copy of a queued record (a material-copy instance's) is a material of its own, not queued.
    tHWMaterial copy = first;
    // If the copy had taken over the queued state of first, this call would pass for a repeat and
    // the count would be 3.
    mRender->QueueMaterialBuild(&copy);
    EXPECT_EQ(mRender->GetQueuedMaterialCount(), 4);

    // The model goes before the queue is drained; the build must not reach its material.
    deleted->ReleaseConstants();
    deleted.reset();
    EXPECT_EQ(mRender->GetQueuedMaterialCount(), 3);
    // The result tells whether the material was queued, so the second call gives false. A removed
    // material can be queued again.
    EXPECT_TRUE(mRender->RemoveQueuedMaterial(&first));
    EXPECT_FALSE(mRender->RemoveQueuedMaterial(&first));
    mRender->QueueMaterialBuild(&first);
    // Waiting for the draws drains the queue just as the end of a frame does.
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_EQ(mRender->GetQueuedMaterialCount(), 0);
    EXPECT_NE(first.GetEnvironmentSet(), -1);
    EXPECT_NE(copy.GetEnvironmentSet(), -1);
    EXPECT_EQ(last.GetEnvironmentSet(), mRender->GetPresetMaterialSet(0));
    first.ReleaseConstants();
    copy.ReleaseConstants();
    last.ReleaseConstants();
}

}  // namespace
