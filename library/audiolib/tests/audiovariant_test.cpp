// Variant conversions, comparisons, crossings, the change detector and the variant map.
#include "library/audiolib/common/audiovariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"

namespace {

// The scope is declared first and so destroyed last, after the variants that hold records of the
// message string pool. Conversion starts from the type the variant holds, and a value outside the
// target's range ends at a limit instead of in an undefined cast.
TEST(AudioVariantTest, ConvertsByItsOwnTypeAndNeverUndefined) {
    cAudioMessagingScope scope;
    // Truncation is toward zero, so -2.7 gives -2 and not the -3 that rounding down would give.
    EXPECT_EQ(cAudioVariant::Float(2.7f).AsInt(), 2);
    EXPECT_EQ(cAudioVariant::Float(-2.7f).AsInt(), -2);
    // A vector turns into a number by its length: sqrt(9 + 16) = 5.
    EXPECT_EQ(cAudioVariant::Coord3(COORD3(3, 4, 0)).AsInt(), 5);
    EXPECT_FLOAT_EQ(cAudioVariant::Coord3(COORD3(3, 4, 0)).AsFloat(), 5.0f);
    EXPECT_FLOAT_EQ(cAudioVariant::Bool(false).AsFloat(), 0.0f);
    EXPECT_FLOAT_EQ(cAudioVariant::Bool(true).AsFloat(), 1.0f);
    EXPECT_EQ(cAudioVariant::String("Footstep").AsHash(), HashName("Footstep"));
    EXPECT_EQ(cAudioVariant::Hash(77u).AsHash(), 77u);
    // A number fills x alone; y and z stay 0. Adding a number to a vector relies on this.
    const COORD3 v = cAudioVariant::Int(7).AsVector();
    EXPECT_EQ(v.x, 7.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(cAudioVariant::Coord3(COORD3(0, 0, 0)).AsBool(), false);
    // A length of 0.5 is true although AsInt would truncate it to 0, so the bool conversion must
    // not go through the integer one.
    EXPECT_EQ(cAudioVariant::Coord3(COORD3(0, 0, 0.5f)).AsBool(), true);
    // Types without a conversion give 0 or (0, 0, 0).
    int object = 0;
    EXPECT_EQ(cAudioVariant::Object(&object).AsInt(), 0);
    EXPECT_EQ(cAudioVariant::String("x").AsInt(), 0);
    EXPECT_EQ(cAudioVariant::Hash(5).AsVector().x, 0.0f);
    EXPECT_EQ(cAudioVariant().AsFloat(), 0.0f);
    // Values from data and messages that no integer holds.
    EXPECT_EQ(cAudioVariant::Float(std::numeric_limits<float>::quiet_NaN()).AsInt(), 0);
    // Casting a float beyond the int32 range is undefined in C++, so the value has to be limited
    // before the cast.
    EXPECT_EQ(cAudioVariant::Float(1e20f).AsInt(), INT32_MAX);
    EXPECT_EQ(cAudioVariant::Float(-1e20f).AsInt(), INT32_MIN);
    // The square of 1e30 is beyond the float range, so a length worked out in float is infinite.
    // It must still end at the upper limit.
    EXPECT_EQ(cAudioVariant::Coord3(COORD3(1e30f, 1e30f, 0)).AsInt(), INT32_MAX);
}

TEST(AudioVariantTest, AddsAndSubtractsInItsOwnType) {
    cAudioMessagingScope scope;
    // The left operand sets the type: 2.9 becomes 2, and 5 + 2 = 7. Truncating 7.9 would also give
    // 7, so the type is checked separately.
    EXPECT_EQ(cAudioVariant::Int(5).Add(cAudioVariant::Float(2.9f)).AsInt(), 7);
    EXPECT_EQ(cAudioVariant::Int(5).Add(cAudioVariant::Float(2.9f)).GetType(), AUDIO_TYPE_INT);
    EXPECT_FLOAT_EQ(cAudioVariant::Float(1.5f).Subtract(cAudioVariant::Int(2)).AsFloat(), -0.5f);
    // The float becomes (1, 0, 0) before the addition, so x goes from 1 to 2 while y keeps its 2.
    const COORD3 sum = cAudioVariant::Coord3(COORD3(1, 2, 3)).Add(cAudioVariant::Float(1.0f)).AsVector();
    EXPECT_EQ(sum.x, 2.0f);
    EXPECT_EQ(sum.y, 2.0f);
    // Strings have no addition; the result keeps the left text. The null check stops the test
    // before the text is compared.
    const cAudioVariant text = cAudioVariant::String("a").Add(cAudioVariant::Int(1));
    ASSERT_NE(text.GetText(), nullptr);
    EXPECT_STREQ(text.GetText(), "a");
}

TEST(AudioVariantTest, ComparesAValueAgainstAConstantConvertedToItsType) {
    cAudioMessagingScope scope;
    struct tCase {
        cAudioVariant mValue;
        // As the rows use them: 0 equal, 1 greater, 2 less, 3 greater or equal, 4 less or equal, 5
        // not equal.
        int32_t mOp;
        cAudioVariant mConstant;
        bool mExpected;
    };
    // Both hold 0, yet the rows expect &a and &b to differ: objects compare by address, not by
    // content.
    int a = 0, b = 0;
    // Vectors are ordered by length but equal by component: (0, 2, 0) and (2, 0, 0) fail operator
    // 0 and still pass operator 3, since both lengths are 2. A hash matches an integer of the same
    // value but has no order, so 9 is not greater than 1.
    const tCase cases[] = {
        // The constant becomes the float 0, and 0.5 differs from it by more than 1e-20.
        {cAudioVariant::Float(0.5f), 0, cAudioVariant::Int(0), false},
        {cAudioVariant::Float(0.5f), 5, cAudioVariant::Int(0), true},
        {cAudioVariant::Int(3), 1, cAudioVariant::Float(2.9f), true},  // 2.9 becomes 2
        {cAudioVariant::Int(2), 0, cAudioVariant::Float(2.9f), true},
        {cAudioVariant::Coord3(COORD3(0, 3, 0)), 1, cAudioVariant::Coord3(COORD3(2, 0, 0)), true},
        {cAudioVariant::Coord3(COORD3(0, 2, 0)), 0, cAudioVariant::Coord3(COORD3(2, 0, 0)), false},
        {cAudioVariant::Coord3(COORD3(0, 2, 0)), 3, cAudioVariant::Coord3(COORD3(2, 0, 0)), true},
        {cAudioVariant::Bool(true), 1, cAudioVariant::Bool(false), true},
        {cAudioVariant::Bool(false), 4, cAudioVariant::Bool(false), true},
        {cAudioVariant::Bool(false), 3, cAudioVariant::Bool(true), false},
        {cAudioVariant::String("b"), 1, cAudioVariant::String("a"), true},
        {cAudioVariant::String("a"), 1, cAudioVariant::String("b"), false},
        {cAudioVariant::String("a"), 2, cAudioVariant::String("b"), true},
        {cAudioVariant::String("b"), 2, cAudioVariant::String("a"), false},
        {cAudioVariant::String("ab"), 1, cAudioVariant::String("abc"), true},  // a start of a longer text is after it
        {cAudioVariant::String("abc"), 1, cAudioVariant::String("ab"), true},
        {cAudioVariant::String("ab"), 3, cAudioVariant::String("ab"), true},
        {cAudioVariant::String("ab"), 0, cAudioVariant::String("ab"), true},
        {cAudioVariant::String("ab"), 0, cAudioVariant::String("abc"), false},
        // A string against a non-string constant is false for every operator, not-equal included.
        {cAudioVariant::String("ab"), 5, cAudioVariant::Int(1), false},
        {cAudioVariant::String("ab"), 0, cAudioVariant::Int(1), false},
        {cAudioVariant::Hash(9), 0, cAudioVariant::Int(9), true},
        {cAudioVariant::Hash(9), 1, cAudioVariant::Int(1), false},
        {cAudioVariant::Object(&a), 0, cAudioVariant::Object(&a), true},
        {cAudioVariant::Object(&a), 5, cAudioVariant::Object(&b), true},
        // Against a constant that is not an object only a null pointer is equal.
        {cAudioVariant::Object(&a), 0, cAudioVariant::Int(0), false},
        {cAudioVariant::Object(nullptr), 0, cAudioVariant::Int(5), true},
        {cAudioVariant::Object(nullptr), 5, cAudioVariant::Int(5), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].mValue.Compare(cases[i].mOp, cases[i].mConstant), cases[i].mExpected) << "case " << i;

    // A string without its record (the pool empty) compares false under every operator.
    cAudioVariant first = cAudioVariant::String("a");
    // The variant above took its record before the pool is drained here, so it keeps its text and
    // can stand on either side of the comparisons below.
    tAudioStringPool& strings = *GetMessageStringPool();
    std::vector<tAudioStringRecord*> taken;
    while (tAudioStringRecord* record = strings.Allocate()) taken.push_back(record);
    // With no record left the variant is still of string type, so code that reads its text has to
    // check for the record and not just the type.
    cAudioVariant missing = cAudioVariant::String("a");
    ASSERT_FALSE(missing.HasStringRecord());
    EXPECT_EQ(missing.GetType(), AUDIO_TYPE_STRING);
    for (int32_t op = 0; op <= 5; ++op) {
        EXPECT_FALSE(missing.Compare(op, first)) << op;
        EXPECT_FALSE(first.Compare(op, missing)) << op;
    }
    // These records were taken straight from the pool and no variant owns them, so the test has to
    // hand them back itself.
    for (tAudioStringRecord* record : taken) strings.Free(record);
}

// A crossing depends on the evaluations before it, so the caller keeps a state byte per operator
// and passes the same one each time. The steps must run in order: 1.5 fires above at step 5
// because 0.5 and 0.2 came in between, and not at step 6.
TEST(AudioVariantTest, CrossingOperatorsFireOncePerCrossing) {
    cAudioMessagingScope scope;
    const cAudioVariant limit = cAudioVariant::Float(1.0f);
    struct tStep {
        float mValue;
        bool mAbove;  // operator 6
        bool mBelow;  // operator 7
    };
    // Both state bits start clear: the first evaluation above fires above; one below does not fire below.
    const tStep steps[] = {{2.0f, true, false},  {3.0f, false, false}, {1.0f, false, false}, {0.5f, false, true},
                           {0.2f, false, false}, {1.5f, true, false},  {1.5f, false, false}};
    // Each operator gets its own byte, so that the two calls of a step cannot disturb each other's
    // state.
    uint8_t above = 0, below = 0;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        const cAudioVariant v = cAudioVariant::Float(steps[i].mValue);
        EXPECT_EQ(v.Compare(AUDIO_COMPARE_CROSSES_ABOVE, limit, &above), steps[i].mAbove) << "step " << i;
        // A value equal to the limit is not below it: 1.0 at step 2 does not fire, 0.5 at step 3
        // does.
        EXPECT_EQ(v.Compare(AUDIO_COMPARE_CROSSES_BELOW, limit, &below), steps[i].mBelow) << "step " << i;
    }
    // Step 3 could fire because earlier values were not below the limit. A clear byte has no such
    // past, so 0.0 is no crossing.
    uint8_t fresh = 0;
    EXPECT_FALSE(cAudioVariant::Float(0.0f).Compare(AUDIO_COMPARE_CROSSES_BELOW, limit, &fresh));
}

TEST(AudioVariantTest, ChangeDetectorCountsByTypeAndThreshold) {
    cAudioMessagingScope scope;
    cAudioChangeDetector detector(2.5f);
    EXPECT_TRUE(detector.Update(cAudioVariant::Float(1.0f)));  // nothing stored yet
    EXPECT_FALSE(detector.Update(cAudioVariant::Float(3.4f)));
    // The difference is taken from the last value that counted: 3.5 - 1.0 reaches 2.5. Had the
    // rejected 3.4 been stored, the difference would be 0.1, and a slow drift would go unnoticed.
    EXPECT_TRUE(detector.Update(cAudioVariant::Float(3.5f)));
    EXPECT_TRUE(detector.Update(cAudioVariant::Int(3)));   // a type change always counts
    EXPECT_FALSE(detector.Update(cAudioVariant::Int(4)));  // |1| below 2 (2.5 truncated)
    // Measured from 3, not from the rejected 4: 5 - 3 = 2 reaches the truncated threshold.
    EXPECT_TRUE(detector.Update(cAudioVariant::Int(5)));
    detector.SetThreshold(1.0f);
    // Counts by its change of type and makes (0, 0, 0) the reference for the next two vectors.
    EXPECT_TRUE(detector.Update(cAudioVariant::Coord3(COORD3(0, 0, 0))));
    EXPECT_FALSE(detector.Update(cAudioVariant::Coord3(COORD3(0.6f, 0.6f, 0))));  // 0.72 below 1
    EXPECT_TRUE(detector.Update(cAudioVariant::Coord3(COORD3(0.8f, 0.6f, 0))));   // 1.0 reaches 1
    EXPECT_TRUE(detector.Update(cAudioVariant::String("a")));
    // Strings have no distance: the same text is no change, and a different one counts whatever
    // the threshold.
    EXPECT_FALSE(detector.Update(cAudioVariant::String("a")));
    EXPECT_TRUE(detector.Update(cAudioVariant::String("b")));
}

TEST(AudioVariantMapTest, SetsGetsCopiesAndRemovesFromTheSharedNodePool) {
    tAudioTestPools pools;
    // Set before the scope is built, since its constructor takes the sizes. Six nodes are just
    // enough for a map of three and one copy of it.
    pools.mNodes = 6;
    cAudioMessagingScope scope(pools);
    tAudioFieldPool& nodes = *GetVariantMapNodePool();
    {
        cAudioVariantMap map;
        // Set tells whether the map changed: true for a new key or a new value, false for the
        // value already held or when no node is left.
        EXPECT_TRUE(map.Set(1, cAudioVariant::Int(10)));
        EXPECT_FALSE(map.Set(1, cAudioVariant::Int(10)));  // the value it holds
        EXPECT_EQ(map.Count(), 1);
        EXPECT_TRUE(map.Set(1, cAudioVariant::Int(11)));
        EXPECT_TRUE(map.Set(2, cAudioVariant::String("two")));
        EXPECT_TRUE(map.Set(3, cAudioVariant::Float(3.0f)));
        uint32_t key = 0;
        ASSERT_TRUE(map.GetAt(0, &key, nullptr));
        EXPECT_EQ(key, 3u);  // a new key goes first
        // Key 1 was written twice with different values but still uses one node, so three keys
        // make three live nodes.
        EXPECT_EQ(nodes.GetLiveCount(), 3);

        cAudioVariantMap copy;
        // Nodes are read from the front and each goes to the front of the copy, so 3, 2, 1 becomes
        // 1, 2, 3.
        copy.CopyFrom(map);
        ASSERT_EQ(copy.Count(), 3);
        // The copy holds the nodes in reverse order.
        for (int32_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(copy.GetAt(i, &key, nullptr));
            EXPECT_EQ(key, static_cast<uint32_t>(i + 1));
        }
        // The six nodes are taken: a further copy logs and stops, and so does a new key.
        cAudioVariantMap none;
        none.CopyFrom(map);
        EXPECT_EQ(none.Count(), 0);
        // One line for three nodes that could not be copied: the copy stops at the first failure.
        EXPECT_EQ(scope.Log().CountOf("Out of Variant Map Nodes! Increase pool size."), 1);
        EXPECT_FALSE(none.Set(9, cAudioVariant::Int(9)));
        EXPECT_EQ(scope.Log().CountOf("Out of Variant Map Nodes! Increase pool size."), 2);
        copy.Clear();

        cAudioVariant out;
        ASSERT_TRUE(map.Get(2, out));
        EXPECT_STREQ(out.GetText(), "two");
        EXPECT_EQ(map.Value(3).AsFloat(), 3.0f);
        EXPECT_EQ(map.Value(7).GetType(), AUDIO_TYPE_NONE);
        // Key 1 holds an integer, so asking for an object gives null, not the value read as a
        // pointer.
        EXPECT_EQ(map.FindObject(1), nullptr);

        // Removing gives the node and its string back.
        tAudioStringPool& strings = *GetMessageStringPool();
        // Counted after out took its copy, so the drop of one below is the map's own record.
        const int32_t liveStrings = strings.GetLiveCount();
        map.Remove(2);
        EXPECT_FALSE(map.Has(2));
        EXPECT_EQ(strings.GetLiveCount(), liveStrings - 1);  // out keeps a record of its own
    }
    // The maps ended with the block above, and their destructors gave the remaining nodes back.
    EXPECT_EQ(nodes.GetLiveCount(), 0);
}

TEST(AudioVariantMapTest, RemovesEveryNodeEqualToAValue) {
    cAudioMessagingScope scope;
    int handler = 0, other = 0;
    cAudioVariantMap map;
    map.Set(1, cAudioVariant::Object(&handler));
    map.Set(2, cAudioVariant::Object(&other));
    map.Set(3, cAudioVariant::Object(&handler));
    EXPECT_EQ(map.FindObject(1), &handler);
    // New keys go first, so the list runs 3, 2, 1 and the two matches are its head and its tail.
    // Both ends have to be unlinked without losing the node between them.
    EXPECT_EQ(map.RemoveEqual(cAudioVariant::Object(&handler)), 2);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.FindObject(2), &other);
}

}  // namespace
