// Guard values between stream blocks, the 21-bit float packing, and the player attributes with the
// party event of attribute 14.
#include "source/common/core/serializeguard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cAssertRecorder;

// A stream over a byte vector: writing appends, reading copies out and fails past the end.
class cVectorStream : public cSerializeStream {
public:
    explicit cVectorStream(bool reading) : mReading(reading) {}
    // The fourth argument is ignored. The bounds test comes before the copy, so a read that would
    // run past the end returns false with the data and the cursor untouched, though mBlocks has
    // already counted the call.
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t) override {
        ++mBlocks;
        if (!mReading) {
            mBytes.insert(mBytes.end(), data, data + size);
            cursor += size;
            return true;
        }
        if (cursor + size > mBytes.size()) return false;
        std::memcpy(data, mBytes.data() + cursor, size);
        cursor += size;
        return true;
    }
    // Selects the direction SerializeBlock takes: false appends to mBytes, true copies out of it.
    bool mReading;
    std::vector<uint8_t> mBytes;
    int32_t mBlocks = 0;
};

TEST(SerializeGuard, EachModeWritesItsValueAndSize) {
    struct tCase {
        int32_t mMode;
        std::vector<uint8_t> mBytes;
    };
    // Guard bytes lie lowest first, so mode 0 is the word 0xdeadbeef and mode 1 the word
    // 0x0000abcd, still four bytes wide. Mode 2 takes a single byte, and the unlisted mode -3
    // behaves like mode 2.
    const tCase cases[] = {
        {0, {0xef, 0xbe, 0xad, 0xde}},
        {1, {0xcd, 0xab, 0x00, 0x00}},
        {2, {0xf2}},
        {-3, {0xf2}},
    };
    for (const tCase& entry : cases) {
        cVectorStream writer(false);
        uint32_t cursor = 0;
        EXPECT_TRUE(cSerializeGuard::Check(writer, cursor, entry.mMode)) << entry.mMode;
        EXPECT_EQ(writer.mBytes, entry.mBytes) << entry.mMode;
        EXPECT_EQ(writer.mNesting, 0);
        cVectorStream reader(true);
        reader.mBytes = writer.mBytes;
        // The writer's pass moved the cursor to the end; reading has to begin at zero again.
        cursor = 0;
        EXPECT_TRUE(cSerializeGuard::Check(reader, cursor, entry.mMode)) << entry.mMode;
        // Reading must consume exactly the guard, or the block after it would start at the wrong
        // byte.
        EXPECT_EQ(cursor, entry.mBytes.size());
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST(SerializeGuard, ModeZeroReadAsModeOneIsAGuaranteedDesync) {
    cVectorStream writer(false);
    uint32_t cursor = 0;
    cSerializeGuard::Check(writer, cursor, 0);
    cVectorStream reader(true);
    reader.mBytes = writer.mBytes;
    cursor = 0;
    // Both modes are four bytes wide, so the block itself reads well and the failure comes from
    // comparing 0xdeadbeef with 0x0000abcd. That is the case that asserts.
    EXPECT_FALSE(cSerializeGuard::Check(reader, cursor, 1));
    EXPECT_TRUE(cAssertRecorder::Saw("oh oh, the guard doesn't match, guaranteed desync!"));
    // The expected assertion is dropped so that it isn't counted by a later test that expects
    // none.
    cAssertRecorder::Clear();
    // The nesting count must come back to zero on the failing path too, since a count left above
    // zero would make later guards be skipped.
    EXPECT_EQ(reader.mNesting, 0);
}

TEST(SerializeGuard, FailedBlockFailsWithoutAssertionAndNestedGuardsAreSkipped) {
    cVectorStream empty(true);
    uint32_t cursor = 0;
    // With no bytes to read the stream returns false, and Check passes that on without asserting:
    // running out of data is told apart from a wrong value.
    EXPECT_FALSE(cSerializeGuard::Check(empty, cursor, 0));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    cVectorStream writer(false);
    writer.mNesting = 1;  // inside a guarded block
    // A non-zero nesting count makes Check report success without calling the stream, so nothing
    // is written and the count stays at 1.
    EXPECT_TRUE(cSerializeGuard::Check(writer, cursor, 0));
    EXPECT_TRUE(writer.mBytes.empty());
    EXPECT_EQ(writer.mBlocks, 0);
    EXPECT_EQ(writer.mNesting, 1);
}

TEST(PackFloat21, SignExponentAndMantissaFields) {
    struct tCase {
        float mValue;
        uint32_t mPacked;
    };
    // The exponent plus 15 sits in bits 15 to 19, the top 15 mantissa bits below it. For example
    // 3.0 is 1.5 x 2^1: the exponent field is 16 and the half sets 0x4000. An exponent clamped to
    // -15 gives field 0, so 2^-20 packs to the same bits as 0.0.
    const tCase cases[] = {
        {0.0f, 0x00000},
        {1.0f, 15u << 15},                   // e = 0
        {1.5f, (15u << 15) | 0x4000u},       // top mantissa bit
        {0.75f, (14u << 15) | 0x4000u},      // 1.5 x 2^-1
        {-1.0f, 0xFFF00000u | (15u << 15)},  // the sign fills every bit from 20 up
        {1048576.0f, 30u << 15},             // 2^20: exponent clamped to 15
        {9.5367431640625e-07f, 0u},          // 2^-20: clamped to -15
        {3.0f, (16u << 15) | 0x4000u},
    };
    for (const tCase& entry : cases) {
        EXPECT_EQ(static_cast<uint32_t>(PackFloat21(entry.mValue)), entry.mPacked) << entry.mValue;
    }
}

struct tPartyEvent {
    bool mOn;
};
// The list outlives a single test, so a test that reads it clears it first.
std::vector<tPartyEvent>& PartyEvents() {
    static std::vector<tPartyEvent> events;
    return events;
}
// The downcast has no run-time check; it relies on the handler being set for
// BROADCAST_TYPE_NPC_PARTY alone.
void RecordParty(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    auto* party = static_cast<cNPCPartyBroadcastEvent*>(event);
    EXPECT_EQ(party->mAction, cNPCPartyBroadcastEvent::ACTION_PARTY_BUFF);
    PartyEvents().push_back({party->mIsPartyBuff});
}

TEST(PlayerAttributes, UnitValuesScaleTheLevels) {
    // Units are listed by attribute index, 0 to 24.
    const float units[cPlayerAttributes::NUM_ATTRIBUTES] = {0.1f, 0.1f,  0.1f,  0.1f,  1.0f, 0.5f, 1.0f, 2.0f, 3.0f,
                                                            3.0f, 3.0f,  3.0f,  3.0f,  3.0f, 1.0f, 0.5f, 3.0f, 3.0f,
                                                            3.0f, 0.25f, 0.25f, 0.25f, 0.1f, 0.1f, 0.1f};
    cPlayerAttributes attributes;
    attributes.Init();
    for (int32_t i = 0; i < cPlayerAttributes::NUM_ATTRIBUTES; ++i) {
        attributes.SetLevel(i, 3);
        EXPECT_FLOAT_EQ(attributes.GetScaledAttribute(i), units[i] * 3.0f) << i;
        attributes.SetLevel(i, 0);
        EXPECT_EQ(attributes.GetScaledAttribute(i), 0.0f) << i;
    }
    // Index 25 is one past the units listed above and yields zero.
    EXPECT_EQ(attributes.GetScaledAttribute(25), 0.0f);
}

TEST(PlayerAttributes, AttributeFourteenAnnouncesItsFirstLevelAndItsLastRemoval) {
    gametest::cGameWorld world;
    PartyEvents().clear();
    world.Broadcasts().SetHandler(BROADCAST_TYPE_NPC_PARTY, RecordParty);
    cPlayerAttributes& attributes = *world.Scene().GetPlayerAttributes(0);
    RaisePlayerAttribute(attributes, 14, &world.Scene());
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(PartyEvents().size(), 1u);
    EXPECT_TRUE(PartyEvents()[0].mOn);
    RaisePlayerAttribute(attributes, 14, &world.Scene());
    RaisePlayerAttribute(attributes, 14, &world.Scene());
    RaisePlayerAttribute(attributes, 13, &world.Scene());
    // Raising attribute 14 from 1 to 2 and 3 sends nothing, and neither does attribute 13: the
    // event belongs to the step from 0 to 1.
    EXPECT_EQ(PartyEvents().size(), 1u);
    EXPECT_EQ(attributes.GetLevel(14), 3);
    ResetPlayerAttributes(attributes, &world.Scene());
    // The reset drops attribute 14 from 3 to 0 at once and sends one event, not one per level.
    ASSERT_EQ(PartyEvents().size(), 2u);
    EXPECT_FALSE(PartyEvents()[1].mOn);
    EXPECT_EQ(attributes.GetLevel(14), 0);
    EXPECT_EQ(attributes.GetLevel(13), 0);
}

TEST(PlayerAttributes, EverythingUnlockedCountsLevelZeroAsOneAndSendsNothing) {
    gametest::cGameWorld world;
    PartyEvents().clear();
    world.Broadcasts().SetHandler(BROADCAST_TYPE_NPC_PARTY, RecordParty);
    gConfig.missions_everything_unlocked = 1;
    cPlayerAttributes& attributes = *world.Scene().GetPlayerAttributes(1);
    // Attribute 7 has the unit 2.0, and its level 0 counts as 1, which gives 2.0 where the normal
    // rule would give 0.
    EXPECT_FLOAT_EQ(attributes.GetScaledAttribute(7), 2.0f);
    // A negative level is raised to 1 as well.
    attributes.SetLevel(7, -2);
    EXPECT_FLOAT_EQ(attributes.GetScaledAttribute(7), 2.0f);
    RaisePlayerAttribute(attributes, 14, &world.Scene());
    ResetPlayerAttributes(attributes, &world.Scene());
    // Neither the raise nor the reset announces anything, as the attribute already counts as held
    // at level 0.
    EXPECT_TRUE(PartyEvents().empty());
}

}  // namespace
