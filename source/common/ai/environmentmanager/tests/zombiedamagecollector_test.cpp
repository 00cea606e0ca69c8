// The bullet damage collector's stream record: the count, then the collected prop's id, which a reader
// looks up and takes out of play; a count the collector cannot hold refuses the record.
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"

#include <gtest/gtest.h>

#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"

namespace {

// The fixture's manager has no scene; it is there to hold the props and to turn an id read from a
// record back into a prop.
class ZombieDamageCollector : public ::testing::Test {
protected:
    // Overwrites the id the prop came with, so the tables can expect a fixed number; the reading
    // test finds the prop by it.
    cDynamicProp* Make(int32_t id) {
        cDynamicProp* prop = testsupport::MakeNamedProp(mManager, "Gun", COORD3(0, 0, 0));
        prop->mTransform->mInstanceId = id;
        return prop;
    }
    // Lays each word out low byte first, whatever the machine's own order: 4242, which is 0x1092,
    // becomes 92 10 00 00.
    static std::vector<uint8_t> Words(std::vector<int32_t> words) {
        std::vector<uint8_t> bytes;
        for (int32_t word : words)
            for (int32_t shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
        return bytes;
    }

    cEnvironmentManager mManager{nullptr};
};

TEST_F(ZombieDamageCollector, WritesTheCountAndOnlyThenTheCollectedPropsId) {
    cDynamicProp* prop = Make(4242);
    const struct {
        const char* mWhat;
        int32_t mCount;
        cDynamicProp* mProp;
        std::vector<int32_t> mWritten;
    } cases[] = {
        {"nothing collected", 0, prop, {0}},
        {"a prop collected", 3, prop, {3, 4242}},
        {"no prop", 3, nullptr, {3, -1}},
    };
    for (const auto& c : cases) {
        cZombieDamageCollector collector;
        collector.mCount = c.mCount;
        collector.mProp = tPropHandle::Of(c.mProp);
        // The buffer is longer than the longest record, eight bytes, and filled with a value no
        // expected byte has, so a cursor that moved past bytes never written shows up.
        std::vector<uint8_t> bytes(16, 0xEE);
        cAIMemoryStream writer(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        uint32_t cursor = 0;
        EXPECT_TRUE(collector.Serialise(writer, cursor, &mManager)) << c.mWhat;
        // Cutting to the cursor makes the comparison cover the length too: with a count of 0 just
        // four bytes may be left, though a prop is set.
        bytes.resize(cursor);
        EXPECT_EQ(bytes, Words(c.mWritten)) << c.mWhat;
    }
}

TEST_F(ZombieDamageCollector, ReadingStashesAFoundPropAndRefusesACountPastSixteen) {
    cDynamicProp* prop = Make(4242);
    const struct {
        const char* mWhat;
        std::vector<int32_t> mRead;
        bool mAccepted;
        int32_t mCount;  // after the read; 5 is the count before
        bool mStashed;
    } cases[] = {
        {"a count of 0 passes alone", {0, 4242}, true, 0, false},
        {"a found prop is stashed", {2, 4242}, true, 2, true},
        {"an id naming no prop stashes nothing", {2, 777}, true, 2, false},
        {"the most entries", {16, -1}, true, 16, false},
        {"one entry too many", {17, 4242}, false, 5, false},
        {"a negative count", {-1, 4242}, false, 5, false},
        {"a record cut before its id", {2}, false, 5, false},
    };
    for (const auto& c : cases) {
        // All cases share one prop; bits left by the stashing case would fail the ones after it.
        prop->mTransform->mFlag = 0;
        cZombieDamageCollector collector;
        // No record in the table carries 5, so a refused read that had already stored its count
        // would show, as with the record that ends after its count of 2.
        collector.mCount = 5;
        std::vector<uint8_t> bytes = Words(c.mRead);
        cAIMemoryStream reader(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
        uint32_t cursor = 0;
        EXPECT_EQ(collector.Serialise(reader, cursor, &mManager), c.mAccepted) << c.mWhat;
        EXPECT_EQ(collector.mCount, c.mCount) << c.mWhat;
        EXPECT_EQ(collector.mProp.Get(), c.mStashed ? prop : nullptr) << c.mWhat;
        const uint32_t stashed = cZombieDamageCollector::STASHED_FLAGS | cZombieDamageCollector::STASHED_LET_GO;
        EXPECT_EQ(prop->mTransform->mFlag & stashed, c.mStashed ? stashed : 0u) << c.mWhat;
    }
}

}  // namespace
