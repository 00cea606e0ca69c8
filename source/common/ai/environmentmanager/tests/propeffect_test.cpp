// The prop's own effect record: a fresh and a reset record are the same empty state.
#include "source/common/ai/environmentmanager/propeffect.h"

#include <gtest/gtest.h>

namespace {

// Holds the one definition of an empty record that both a fresh and a reset one are measured
// against. Indices are empty at -1, since 0 could be a real index, while the count and the byte
// are empty at 0.
void ExpectEmpty(const tPropEffect& effect) {
    for (int32_t word : effect.mWords) EXPECT_EQ(word, 0);
    EXPECT_EQ(effect.mPosition, COORD3(0.0f, 0.0f, 0.0f));
    for (const void* reference : effect.mReferences) EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(effect.mIndex, -1);
    EXPECT_EQ(effect.mCount, 0);
    EXPECT_EQ(effect.mSecondIndex, -1);
    // The empty transform is the identity: of the sixteen elements, 0, 5, 10 and 15 are multiples
    // of 5 and hold 1.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(effect.mTransform.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    for (const COORD3& vector : effect.mVectors) EXPECT_EQ(vector, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(effect.mByte, 0);
    EXPECT_EQ(effect.mLastIndex, -1);
    EXPECT_EQ(effect.mExtraVector, COORD3(0.0f, 0.0f, 0.0f));
}

TEST(PropEffect, ResetAndInitLeaveNothingOfAnEarlierEffect) {
    // The record is made anew in each pass, so the second function cannot pass on the first one's
    // work.
    for (void (*empty)(tPropEffect&) : {ResetPropEffect, InitPropEffect}) {
        tPropEffect effect;
        int32_t something = 0;
        effect.mWords[1] = 5;
        effect.mPosition = COORD3(1.0f, 2.0f, 3.0f);
        effect.mReferences[2] = &something;
        effect.mIndex = 4;
        effect.mCount = 2;
        effect.mSecondIndex = 6;
        effect.mTransform.SetTranslation(COORD3(1.0f, 1.0f, 1.0f));
        effect.mVectors[1] = COORD3(0.0f, 1.0f, 0.0f);
        effect.mByte = 1;
        effect.mLastIndex = 3;
        effect.mExtraVector = COORD3(2.0f, 0.0f, 0.0f);
        empty(effect);
        ExpectEmpty(effect);
    }
    ExpectEmpty(tPropEffect{});
}

}  // namespace
