// The props' join stream pieces: an empty world's layout, the id queues from a host to a fresh
// manager, values that do not fit and short streams refused, the checksum's sum and its mismatch.
#include "source/common/ai/environmentmanager/propjoinstream.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class PropJoinStreamTest : public ::testing::Test {
protected:
    gametest::cGameWorld mWorld;
    cEnvironmentManager mHost{&mWorld.Scene()};
    cEnvironmentManager mJoining{&mWorld.Scene()};
};

// The layout an empty world writes: three zero counts, the checksum of nothing and the two queues.
uint32_t WriteEmptyWorld(cEnvironmentManager& manager, std::vector<uint8_t>& buffer) {
    cAIMemoryStream stream(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    uint32_t cursor = 0;
    int32_t zero = 0;
    cPropStateChecksum checksum;
    EXPECT_TRUE(SerialiseJoinCount(stream, cursor, zero, MAX_JOIN_VOLUMES));
    EXPECT_TRUE(SerialiseJoinCount(stream, cursor, zero, MAX_JOIN_VOLUMES));
    EXPECT_TRUE(SerialiseJoinCount(stream, cursor, zero, MAX_JOIN_PROPS));
    EXPECT_TRUE(SerialiseJoinChecksum(stream, cursor, checksum.mHash));
    EXPECT_TRUE(SerialiseJoinQueues(manager, stream, cursor));
    return cursor;
}

TEST_F(PropJoinStreamTest, AnEmptyWorldWritesThreeZeroCountsANullChecksumAndTwoQueues) {
    std::vector<uint8_t> buffer(4096, 0xAB);
    const uint32_t size = WriteEmptyWorld(mHost, buffer);
    EXPECT_EQ(JOIN_QUEUE_BYTES, 692u);
    EXPECT_EQ(size, 12u + 8u + 2u * JOIN_QUEUE_BYTES);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], 0) << i;
}

TEST_F(PropJoinStreamTest, TheQueuesOfPlayersZeroAndOneTravelToAFreshManager) {
    for (int32_t i = 0; i < 20; ++i) mHost.AllocateDynamicInstanceId(0);
    mHost.InstanceIDRecycleQueuePush((0 << 13) | 5);
    mHost.InstanceIDRecycleQueuePush((1 << 13) | 9);
    for (int32_t i = 0; i < 3; ++i) mHost.AllocateDynamicInstanceId(2);
    std::vector<uint8_t> buffer(2 * JOIN_QUEUE_BYTES);
    uint32_t cursor = 0;
    cAIMemoryStream writer(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    ASSERT_TRUE(SerialiseJoinQueues(mHost, writer, cursor));
    EXPECT_EQ(cursor, 2 * JOIN_QUEUE_BYTES);

    cursor = 0;
    cAIMemoryStream reader(buffer.data(), static_cast<uint32_t>(buffer.size()), true);
    ASSERT_TRUE(SerialiseJoinQueues(mJoining, reader, cursor));
    for (int32_t player : {0, 1}) {
        EXPECT_EQ(mJoining.GetNextRawInstanceId(player), mHost.GetNextRawInstanceId(player)) << player;
        EXPECT_EQ(mJoining.GetRecycleBackIndex(player), mHost.GetRecycleBackIndex(player)) << player;
        EXPECT_EQ(mJoining.GetRecycleEntry(player, 0), mHost.GetRecycleEntry(player, 0)) << player;
    }
    EXPECT_EQ(mJoining.GetNextRawInstanceId(2), 0);  // players 2 and 3 stay as they were
}

TEST_F(PropJoinStreamTest, AQueueThatDoesNotFitOrEndsEarlyChangesNothing) {
    mHost.AllocateDynamicInstanceId(0);
    std::vector<uint8_t> buffer(2 * JOIN_QUEUE_BYTES);
    uint32_t cursor = 0;
    cAIMemoryStream writer(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    ASSERT_TRUE(SerialiseJoinQueues(mHost, writer, cursor));
    const struct {
        uint32_t mOffset;
        uint32_t mValue;
    } corruptions[] = {{0, 170}, {0, 0xFFFFFFFF}, {4, 200}, {8, 8192}, {12 + 4 * 17, 9000}};
    for (const auto& c : corruptions) {
        std::vector<uint8_t> bad = buffer;
        for (int32_t b = 0; b < 4; ++b) bad[c.mOffset + b] = static_cast<uint8_t>(c.mValue >> (8 * b));
        cEnvironmentManager fresh(&mWorld.Scene());
        cursor = 0;
        cAIMemoryStream reader(bad.data(), static_cast<uint32_t>(bad.size()), true);
        EXPECT_FALSE(SerialiseJoinQueues(fresh, reader, cursor)) << c.mOffset;
        EXPECT_EQ(fresh.GetNextRawInstanceId(0), 0) << c.mOffset;
    }
    cEnvironmentManager fresh(&mWorld.Scene());
    cursor = 0;
    cAIMemoryStream shortReader(buffer.data(), JOIN_QUEUE_BYTES + 100, true);
    EXPECT_FALSE(SerialiseJoinQueues(fresh, shortReader, cursor));
    EXPECT_EQ(fresh.GetNextRawInstanceId(0), 1);  // player 0's whole queue came first
    EXPECT_LE(cursor, JOIN_QUEUE_BYTES + 100);
}

TEST_F(PropJoinStreamTest, CountsAboveTheSlotsAreRefused) {
    uint8_t bytes[4] = {0x4C, 0, 0, 0};  // 76
    uint32_t cursor = 0;
    int32_t count = -7;
    cAIMemoryStream reader(bytes, sizeof(bytes), true);
    EXPECT_FALSE(SerialiseJoinCount(reader, cursor, count, MAX_JOIN_VOLUMES));
    EXPECT_EQ(count, -7);
    cursor = 0;
    EXPECT_TRUE(SerialiseJoinCount(reader, cursor, count, MAX_JOIN_PROPS));
    EXPECT_EQ(count, 76);
}

TEST_F(PropJoinStreamTest, TheChecksumSumsSignExtendedHashesAndAMismatchFails) {
    uint8_t a[3] = {1, 2, 3};
    uint8_t b[5] = {9, 8, 7, 6, 5};
    cPropStateChecksum checksum;
    uint32_t cursor = 0;
    checksum.SerializeBlock(cursor, a, sizeof(a), 0);
    checksum.SerializeBlock(cursor, b, sizeof(b), 0);
    const uint64_t expected = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(HashDataCrc(a, 3)))) +
                              static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(HashDataCrc(b, 5))));
    EXPECT_EQ(checksum.mHash, expected);

    uint8_t stored[8] = {};
    cursor = 0;
    cAIMemoryStream writer(stored, sizeof(stored), false);
    ASSERT_TRUE(SerialiseJoinChecksum(writer, cursor, checksum.mHash));
    EXPECT_EQ(stored[0], static_cast<uint8_t>(checksum.mHash));  // low word first
    cursor = 0;
    cAIMemoryStream reader(stored, sizeof(stored), true);
    EXPECT_TRUE(SerialiseJoinChecksum(reader, cursor, checksum.mHash));
    testsupport::cAssertRecorder::Clear();
    cursor = 0;
    EXPECT_FALSE(SerialiseJoinChecksum(reader, cursor, checksum.mHash + 1));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Error in prop serialization."));
    testsupport::cAssertRecorder::Clear();
}

}  // namespace
