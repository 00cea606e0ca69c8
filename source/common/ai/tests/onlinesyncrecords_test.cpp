// The small records of the co-op synchronisation: the online AI's zombie candidate lists, the zombie
// dead-reckoning record's copy and its double-buffered store on reception, the prop state word's
// header, and the player AI's text of the remote players' positions.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// The list holds thirty entries but goes on counting offers, so the thirty-first candidate leaves
// mStoredCount at 30 and takes mOfferedCount to 31. The list pointer is fetched once and read
// again after the clear and after the update, so both must empty the list in place.
TEST(OnlineSyncRecords, TheThirtyFirstCandidateIsOnlyCountedAndAClearEmptiesEveryPlayer) {
    cGameWorld world;
    cOnlineAI online(&world.Scene());
    cZombieInfo zombies[31];
    // Scores run from 0.5 to 30.5, each different, so entry 29 with 29.5 shows that the late
    // candidate did not displace the last stored one, even with a higher score.
    for (int32_t i = 0; i < 31; ++i) online.AddZombieCandidate(&zombies[i], static_cast<float>(i) + 0.5f);
    const int32_t local = world.Scene().GetLocalUserPlayer();
    const tZombieCandidateList* list = online.GetZombieCandidates(local);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mStoredCount, 30);
    EXPECT_EQ(list->mOfferedCount, 31);
    EXPECT_EQ(list->mEntries[29].mZombie, &zombies[29]);
    EXPECT_FLOAT_EQ(list->mEntries[29].mScore, 29.5f);
    // An index without a list gives null, so a caller with an unchecked index has to test the
    // pointer. The loop below stays under NUM_PLAYERS and dereferences directly.
    EXPECT_EQ(online.GetZombieCandidates(4), nullptr);
    online.ClearZombieCandidates();
    for (int32_t player = 0; player < cOnlineAI::NUM_PLAYERS; ++player) {
        EXPECT_EQ(online.GetZombieCandidates(player)->mStoredCount, 0) << player;
        EXPECT_EQ(online.GetZombieCandidates(player)->mOfferedCount, 0) << player;
    }
    // Zero counts alone would not show this: the clear also nulls the stored pointer, so no entry
    // goes on naming a zombie from before.
    EXPECT_EQ(list->mEntries[0].mZombie, nullptr);
    // The lists are empty at this point, so one candidate must go in first; otherwise the checks
    // after Update would pass even if Update cleared nothing.
    online.AddZombieCandidate(&zombies[0], 1.0f);
    online.Update(1.0f / 30.0f);
    EXPECT_EQ(list->mOfferedCount, 0) << "a new frame starts with empty lists";
    EXPECT_EQ(list->mEntries[0].mZombie, nullptr);
}

TEST(OnlineSyncRecords, ACopiedDeadReckoningRecordKeepsEveryBitOfItsPackedWord) {
    tZombieDeadReckonSnapshot source;
    source.mAnimation = 0xDEADBEEF;
    source.mHeading = -1.25f;
    source.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    // With all 32 bits set, a copy that went field by field and missed a bit would show up as a
    // zero in the destination.
    source.mPacked = 0xFFFFFFFFu;
    tZombieDeadReckonSnapshot destination;
    // The copy returns its destination by reference, hence the comparison of addresses and not of
    // contents.
    EXPECT_EQ(&CopyZombieSyncRecord(destination, source), &destination);
    EXPECT_EQ(destination.mPacked, 0xFFFFFFFFu);
    EXPECT_EQ(destination.mAnimation, 0xDEADBEEFu);
    EXPECT_FLOAT_EQ(destination.mHeading, -1.25f);
    EXPECT_FLOAT_EQ(destination.mPosition.z, 3.0f);
}

// Bit 0x1000 chooses the slot (set: the first), a second record before the zombie reads the first
// overwrites it there, and 0x400 marks an arrival.
TEST(OnlineSyncRecords, ReceivedRecordsFillTheSlotTheFlagChoosesAndTheLaterOverwrites) {
    const struct {
        uint32_t mFlags;
        int32_t mSlot;
    } cases[] = {{tZombieDeadReckonInfo::CURRENT_SNAPSHOT, 0}, {0u, 1}};
    for (const auto& c : cases) {
        // A fresh holder for each case keeps the unchosen slot at its default animation 0, which
        // the check on the other slot relies on.
        tZombieDeadReckonInfo holder;
        holder.mFlags = c.mFlags;
        tZombieDeadReckonSnapshot first, second;
        first.mAnimation = 1;
        second.mAnimation = 2;
        // The highest and the lowest bit are set, so a word cut at either end on its way into the
        // slot would be noticed.
        second.mPacked = 0x80000001u;
        StoreReceivedZombieSyncRecord(holder, first);
        tZombieDeadReckonSnapshot& stored = StoreReceivedZombieSyncRecord(holder, second);
        EXPECT_EQ(&stored, &holder.mSnapshots[c.mSlot]) << c.mFlags;
        EXPECT_EQ(holder.mSnapshots[c.mSlot].mAnimation, 2u) << c.mFlags;
        EXPECT_EQ(holder.mSnapshots[c.mSlot].mPacked, 0x80000001u) << c.mFlags;
        // 1 - mSlot names the other of the two slots: 0 gives 1 and 1 gives 0.
        EXPECT_EQ(holder.mSnapshots[1 - c.mSlot].mAnimation, 0u) << "the other slot is left alone";
        EXPECT_NE(holder.mFlags & tZombieDeadReckonInfo::NETWORK_DATA, 0u);
        // Storing must not flip the slot bit. If it did, the second record would land beside the
        // first instead of on top of it.
        EXPECT_EQ(holder.mFlags & tZombieDeadReckonInfo::CURRENT_SNAPSHOT, c.mFlags);
    }
}

// Each refused row spoils just one of the four floats, so a check that forgot one field fails on
// that field's row. NaN and both infinities occur among them.
TEST(OnlineSyncRecords, ARecordWithANonFiniteHeadingOrPositionIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float mHeading, mX, mY, mZ;
        bool mFinite;
    } cases[] = {
        {1.5f, 1.0f, -2.0f, 3.0f, true}, {nan, 0.0f, 0.0f, 0.0f, false}, {-inf, 0.0f, 0.0f, 0.0f, false},
        {0.0f, nan, 0.0f, 0.0f, false},  {0.0f, 0.0f, inf, 0.0f, false}, {0.0f, 0.0f, 0.0f, -inf, false},
    };
    for (const auto& c : cases) {
        tZombieDeadReckonSnapshot record;
        record.mHeading = c.mHeading;
        record.mPosition = COORD3(c.mX, c.mY, c.mZ);
        EXPECT_EQ(IsZombieSyncRecordFinite(record), c.mFinite) << c.mHeading << " " << c.mX << " " << c.mY << " " << c.mZ;
    }
}

// The low eleven bits take A in 3 bits, B in 2, C in 5 and D in 1, from the lowest up. In the last
// row 2 + (1 << 3) + (1 << 5) + 0 is 0x2A, and the kept top five bits 0xF800 make it 0xF82A.
TEST(OnlineSyncRecords, TheStateHeaderCutsEachValueToItsBitsAndKeepsTheTopFive) {
    const struct {
        uint16_t mBefore;
        int32_t mA, mB, mC, mD;
        uint16_t mAfter;
    } cases[] = {
        {0x0000, 9, 0, 0, 0, 0x0001},
        {0xF800, 0, 0, 0, 0, 0xF800},
        {0x5FFF, 7, 3, 31, 1, 0x5FFF},
        {0xFFFF, 2, 5, 33, 2, 0xF82A},  // 5 -> 1, 33 -> 1, 2 -> 0
    };
    for (const auto& c : cases) {
        cPropNetState state;
        // The word is filled beforehand to show that old header bits are replaced: merely OR-ing
        // the new values into 0xFFFF would leave 0xFFFF.
        state.mWord = c.mBefore;
        state.SetHeader(c.mA, c.mB, c.mC, c.mD);
        EXPECT_EQ(state.mWord, c.mAfter) << std::hex << c.mBefore;
    }
}

// Only player 2 remote: one green line at the first row; none behind the switch.
TEST(OnlineSyncRecords, ARemotePlayersPositionIsOneGreenLineAtTheFirstRow) {
    cGameWorld world;
    // Later tests see neither the switch nor the debug render left behind, even after a failed assert.
    struct tRestore {
        // Read when restore is constructed, so it holds the value from before the test first
        // writes the switch.
        decltype(gConfig.RenderRemotePlayerPosition) mSwitch = gConfig.RenderRemotePlayerPosition;
        ~tRestore() {
            gConfig.RenderRemotePlayerPosition = mSwitch;
            DestroyDebugRender();
        }
    } restore;
    cDebugRender* render = CreateDebugRender();
    ASSERT_NE(render, nullptr);
    cAIManager* ai = world.Scene().GetAIManager();
    auto* players = static_cast<cPlayerAI*>(ai->GetMember(AI_MEMBER_PLAYER_AI));
    ASSERT_NE(players, nullptr);
    cPlayerActor* remote = world.Scene().GetActorManager()->GetPlayer(2);
    ASSERT_NE(remote, nullptr);
    // This flag is what makes player 2 count as remote.
    remote->mNotLocallyControlled = true;
    remote->GetController().Warp(COORD3(1.25f, -2.0f, 30.04f), 0.0f);
    gConfig.RenderRemotePlayerPosition = 0;
    EXPECT_EQ(players->RenderRemotePlayerPositions(), 0);
    gConfig.RenderRemotePlayerPosition = 1;
    // The block may already hold text, so the new line is looked for at the old count and not at
    // index 0.
    const int32_t before = render->GetBlock(0).mTextCount;
    EXPECT_EQ(players->RenderRemotePlayerPositions(), 1);
    const tDebugPrimitiveBlock& block = render->GetBlock(0);
    // This has to be an ASSERT: without a new record, mTexts[before] below would not be the line
    // under test.
    ASSERT_EQ(block.mTextCount, before + 1);
    const tDebugTextRecord& text = block.mTexts[before];
    // The expected text is built from the position the actor reports after the warp, with the same
    // one-decimal format, so rounding of values such as 30.04 cannot make the two differ.
    const COORD3 at = remote->GetPosition();
    char expected[64];
    std::snprintf(expected, sizeof(expected), "REMOTE PLAYER POS (2): %.1f, %.1f, %.1f", at.x, at.y, at.z);
    EXPECT_STREQ(text.mText, expected);
    EXPECT_FLOAT_EQ(text.mX, 0.04f);
    EXPECT_FLOAT_EQ(text.mY, 0.215f);
    EXPECT_FLOAT_EQ(text.mColour[0], 0.0f);
    EXPECT_FLOAT_EQ(text.mColour[1], 1.0f);
    EXPECT_FLOAT_EQ(text.mColour[2], 0.0f);
    EXPECT_FLOAT_EQ(text.mColour[3], 1.0f);
    remote->mNotLocallyControlled = false;
}

}  // namespace
