// The controller state packet: its little-endian layout, the remote index table, and packets with a
// bad index or a short state dropped before any device reads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "source/common/core/controller.h"
#include "source/common/core/tests/testinputdevice.h"

namespace {

// Builds a packet byte by byte: one flag byte and six floats make a header of 25 bytes, and each
// device record adds 10 more.
class cPacketWriter {
public:
    explicit cPacketWriter(uint8_t flag) {
        mBytes.push_back(flag);
        // The first three floats are the camera's forward vector and the last three its side
        // vector; the opposite signs show at once if the two are swapped.
        for (float value : {1.0f, 2.0f, 3.0f, -1.0f, -2.0f, -3.0f}) Float(value);
    }
    void Word(uint32_t value) {
        // Shifting writes the low byte first on any machine: 0x01020304 goes out as 04 03 02 01.
        for (int32_t i = 0; i < 4; ++i) mBytes.push_back(uint8_t(value >> (8 * i)));
    }
    void Float(float value) {
        uint32_t bits;
        // Copies the bit pattern; a cast to an integer would convert the value instead.
        std::memcpy(&bits, &value, sizeof(bits));
        Word(bits);
    }
    // A base device record: connected, no tag, the connection state.
    void Device(int32_t index, int32_t connectionState) {
        // Four bytes of index, one for connected, one for no tag and four of state make the 10
        // bytes on which the cut cases below rely.
        Word(uint32_t(index));
        mBytes.push_back(1);
        mBytes.push_back(0);
        Word(uint32_t(connectionState));
    }
    std::vector<uint8_t> mBytes;
};

class ControllerPacket : public ::testing::Test {
protected:
    void SetUp() override {
        // The controller keeps these pointers in static state, beyond the life of the fixture.
        // TearDown must therefore clear the same three slots before the devices are destroyed.
        for (int32_t slot : {3, 8, 12}) cController::SetDeviceInSlot(slot, &mDevices[slot]);
    }
    void TearDown() override {
        for (int32_t slot : {3, 8, 12}) cController::SetDeviceInSlot(slot, nullptr);
    }
    bool Read(const cPacketWriter& packet, bool remote) {
        return cController::ReadStatePacket(packet.mBytes.data(), int32_t(packet.mBytes.size()), remote);
    }
    cTestInputDevice mDevices[16];
};

TEST_F(ControllerPacket, RemoteIndicesMapToTheUpperSlotsAndSixteen) {
    // Indices 0 to 7 move up by eight, and 8 to 15 give 16, which means no slot. That differs from
    // -1: an index with no slot is passed over, while -1 makes the whole packet fail.
    const int32_t expected[16] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 16, 16, 16, 16, 16, 16};
    for (int32_t index = 0; index < 16; ++index) EXPECT_EQ(cController::MapRemotePacketIndex(index), expected[index]);
    EXPECT_EQ(cController::MapRemotePacketIndex(12), cController::NO_SLOT);
    EXPECT_EQ(cController::MapRemotePacketIndex(16), -1);
    EXPECT_EQ(cController::MapRemotePacketIndex(-1), -1);
}

TEST_F(ControllerPacket, EachNamedDeviceReadsItsStateAndTheVectors) {
    cPacketWriter packet(7);
    packet.Device(3, 5);
    ASSERT_TRUE(Read(packet, false));
    EXPECT_EQ(cController::GetStatePacketFlag(), 7);
    EXPECT_EQ(mDevices[3].GetFrameStatus().mConnectionState, 5);
    EXPECT_FLOAT_EQ(mDevices[3].GetCameraForward()[2], 3.0f);
    EXPECT_FLOAT_EQ(mDevices[3].GetCameraSide()[0], -1.0f);
    // Remote: index 0 is slot 8; index 12 names no device and its state is passed over.
    cPacketWriter remote(1);
    // The record without a device comes first, so the reader must step over exactly its 10 bytes
    // to find the one for slot 8.
    remote.Device(12, 9);
    remote.Device(0, 6);
    ASSERT_TRUE(Read(remote, true));
    EXPECT_EQ(mDevices[8].GetFrameStatus().mConnectionState, 6);
    // Remote index 12 must not be taken for local slot 12, although a device is registered there;
    // its state stays at 1.
    EXPECT_EQ(mDevices[12].GetFrameStatus().mConnectionState, 1);
}

TEST_F(ControllerPacket, ABadIndexOrAShortStateDropsThePacketWhole) {
    struct tCase {
        const char* mName;
        bool mRemote;
        int32_t mIndex;
        int32_t mCut;  // bytes taken off the end
    } cases[] = {
        {"local index 16", false, 16, 0}, {"negative index", false, -1, 0}, {"remote index 16", true, 16, 0},
        {"short state", false, 12, 1},    {"short index", false, 12, 7},
    };
    for (const tCase& c : cases) {
        cPacketWriter packet(9);
        packet.Device(3, 42);  // a good record first: it must not be applied either
        packet.Device(c.mIndex, 43);
        packet.mBytes.resize(packet.mBytes.size() - size_t(c.mCut));
        EXPECT_FALSE(Read(packet, c.mRemote)) << c.mName;
        // The devices are shared by all cases, and no case may ever write 42. The reader must
        // therefore check the whole packet before it applies the first record.
        EXPECT_NE(mDevices[3].GetFrameStatus().mConnectionState, 42) << c.mName;
    }
    // Ten bytes are fewer than the 25 of the header. A null pointer is refused too, whatever size
    // is given with it.
    const uint8_t header[10] = {};
    EXPECT_FALSE(cController::ReadStatePacket(header, sizeof(header), false));
    EXPECT_FALSE(cController::ReadStatePacket(nullptr, 40, true));
}

}  // namespace
