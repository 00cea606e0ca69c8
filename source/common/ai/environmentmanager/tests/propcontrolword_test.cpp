// The control word: owners follow the marks, and owners are taken only from 0 to 4.
#include <gtest/gtest.h>

#include <vector>

#include "source/common/ai/environmentmanager/propcontrolword.h"

namespace {

// Checks how a packed control word keeps its owner in step with the players' marks, and which
// owner numbers a control record takes. The first test works on a bare word. The second hangs a
// recording link on a record, so that each highlight refresh leaves its player number in a list to
// compare.
class cRecordingLink : public cControlRenderLink {
public:
    void RefreshHighlight(int32_t player) override { mPlayers.push_back(player); }
    std::vector<int32_t> mPlayers;
};

TEST(PropControlWord, TheOwnerIsTheLowestPlayerWithTheHighestMark) {
    uint32_t word = CONTROL_NOBODY_PLAYER;
    SetRenderLayerBits(word, 1, 2, false);
    SetRenderLayerBits(word, 2, 1, false);
    SetRenderLayerBits(word, 3, 2, false);
    EXPECT_EQ(word & CONTROL_OWNER_BITS, 1u);
    EXPECT_EQ(GetControlMark(word, 3), 2u);
    // Clearing keeps only the new mark.
    EXPECT_NE(SetRenderLayerBits(word, 2, 1, true), 0u);
    EXPECT_EQ(word & CONTROL_OWNER_BITS, 2u);
    EXPECT_EQ(GetControlMark(word, 1), 0u);
    // Player 2 held the last mark, so the owner falls to 4, which stands for nobody, and
    // recomputing the settled word returns 0.
    SetRenderLayerBits(word, 2, 0, false);
    EXPECT_EQ(word & CONTROL_OWNER_BITS, 4u);
    EXPECT_EQ(RecomputeDominantPlayer(word), 0u);
}

TEST(PropControlWord, OwnersComeOnlyFromZeroToFourAndNobodyClearsBitNine) {
    cRecordingLink link;
    tControlRecord record;
    record.mRenderLink = &link;
    EXPECT_TRUE(SetControlOwnerPlayerQuiet(record, 2));
    EXPECT_EQ(record.mWord, 2u);
    EXPECT_TRUE(SetControlOwnerPlayer(record, 2));  // the same owner refreshes nothing
    EXPECT_EQ(record.mWord, 2u | CONTROL_ASSIGNED);
    EXPECT_EQ(link.mPlayers, std::vector<int32_t>{2});
    // Bit 9 is set by hand so the exact compare below proves that owner 4 drops it.
    record.mWord |= 0x200;
    EXPECT_TRUE(SetControlOwnerPlayer(record, 4));
    EXPECT_EQ(record.mWord, 4u | CONTROL_ASSIGNED);
    for (int32_t bad : {5, 7, -1, 1000}) {
        EXPECT_FALSE(SetControlOwnerPlayer(record, bad)) << bad;
        EXPECT_EQ(record.mWord, 4u | CONTROL_ASSIGNED);
    }
    EXPECT_EQ(link.mPlayers, (std::vector<int32_t>{2, 4}));
}

}  // namespace
