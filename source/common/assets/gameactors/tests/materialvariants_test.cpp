/*
 * Checks how applying a variant rebinds a model's materials through global tables: a match per
 * kind and index, and a replacement per index. The fixture loads sample models, binds each
 * material to a chosen set and reads the binding back after the call. The tables outlive a test,
 * so they are reset on both sides of it.
 */
#include "source/common/assets/gameactors/materialvariants.h"

#include <gtest/gtest.h>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "tools/renderdata/renderdata.h"

namespace {

class MaterialVariantTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMaterialVariants();
        cSubmitRender::Instance().Clear();
    }
    void TearDown() override {
        mPair = cModel{};
        mSingle = cModel{};
        ResetMaterialVariants();
        cSubmitRender::Instance().Clear();
    }
    // A loaded sample model whose materials are bound to the given sets.
    void Load(const renderdata::tModelFile& file, cModel& model, renderdata::tBytes& image,
              std::initializer_list<int32_t> sets) {
        // The ASSERT macros return from the function they stand in, so a failure ends Load and the
        // calling test goes on.
        ASSERT_TRUE(renderdata::MakeModelImage(file, &image));
        cBigFile archive;
        ASSERT_TRUE(archive.SetBuffer("model.big", image.data(), image.size(), false, false));
        ASSERT_TRUE(LoadModelResource(model, archive, MAP_RENDER, nullptr, 0, nullptr,
                                      modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        ASSERT_EQ(model.GetNumHWMaterials(), static_cast<int32_t>(sets.size()));
        int32_t slot = 0;
        // Sets go to slots in list order: {5, 6} binds slot 0 to 5 and slot 1 to 6.
        for (int32_t set : sets) model.GetHWMaterial(slot++)->SetMaterialShaderIndex(set);
    }
    int32_t Bound(const cModel& model, int32_t slot) { return GetMaterialConstantSetIndex(*model.GetHWMaterial(slot)); }

    // Declared before the models and so destroyed after them, because the models are loaded with
    // the flag that leaves the memory with the caller.
    renderdata::tBytes mPairImage;
    renderdata::tBytes mSingleImage;
    cModel mPair;
    cModel mSingle;
};

TEST_F(MaterialVariantTest, TheTablesStartEmptyAndChangeNothing) {
    Load(renderdata::SampleTranslucentModel(), mPair, mPairImage, {5, 6});
    for (int32_t index = 0; index < materialvariants::NUM_MATCHES; ++index) ApplyMaterialVariant(0, index, mPair);
    EXPECT_EQ(Bound(mPair, 0), 5);
    EXPECT_EQ(Bound(mPair, 1), 6);
    EXPECT_FALSE(gVelocitySkinningMode);
    EXPECT_FALSE(gVelocityMatrixMode);
}

TEST_F(MaterialVariantTest, MatchingMaterialsTakeTheReplacementOfTheirIndex) {
    Load(renderdata::SampleTranslucentModel(), mPair, mPairImage, {5, 6});
    // Only slot 1 holds the 6 that kind 1, index 2 looks for, so it becomes 9 and slot 0 keeps 5.
    gMaterialVariantMatches[1][2] = 6;
    gMaterialVariantReplacements[2] = 9;
    ApplyMaterialVariant(1, 2, mPair);
    EXPECT_EQ(Bound(mPair, 0), 5);
    EXPECT_EQ(Bound(mPair, 1), 9);
    // Outside the tables nothing is read.
    for (auto [kind, index] : {std::pair{-1, 2}, {materialvariants::NUM_KINDS, 2}, {1, -1}, {1, 7}})
        ApplyMaterialVariant(kind, index, mPair);
    EXPECT_EQ(Bound(mPair, 0), 5);
}

TEST_F(MaterialVariantTest, ThePairIndexNeedsTwoMaterialsAndPicksBySelector) {
    Load(renderdata::SampleTranslucentModel(), mPair, mPairImage, {5, 5});
    Load(renderdata::SampleStaticProp(), mSingle, mSingleImage, {5});
    gMaterialVariantMatches[0][materialvariants::PAIR_INDEX] = 5;
    gMaterialVariantReplacements[materialvariants::PAIR_INDEX] = 11;
    gMaterialVariantReplacements[7] = 12;
    // Both slots match 5, yet slot 0 takes 11 and slot 1 takes 12 from entry 7. The one-material
    // model stays at 5.
    gMaterialVariantSelector = 1;
    ApplyMaterialVariant(0, materialvariants::PAIR_INDEX, mSingle);
    EXPECT_EQ(Bound(mSingle, 0), 5);
    ApplyMaterialVariant(0, materialvariants::PAIR_INDEX, mPair);
    EXPECT_EQ(Bound(mPair, 0), 11);
    EXPECT_EQ(Bound(mPair, 1), 12);
}

}  // namespace
