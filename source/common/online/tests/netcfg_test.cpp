// The network configuration: the one-entry lookup table resolving on its thread, refusing a second
// name and names that do not fit, stopping with the object; the dotted-quad reading, the start that
// is not tried again, and the peer address conversions.
#include "source/common/online/on_modules/netcfg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "library/systemlib/common/thread.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_modules/peeraddress.h"

namespace {

cNetCfg::tCreateInfo Info(cEventBroadcaster* broadcaster, uint32_t flags) {
    cNetCfg::tCreateInfo info;
    info.mEventBroadcaster = broadcaster;
    info.mFlags = flags;
    return info;
}

// The lookup thread is made through the system library's thread table.
class NetCfg : public ::testing::Test {
protected:
    void SetUp() override { InitThreads(); }
    void TearDown() override { ShutdownThreads(); }
};

// Polls the entry the way the game does, once a frame, for at most ten seconds.
bool WaitDone(cNetCfg& config, int32_t index) {
    for (int32_t frame = 0; frame < 1000; ++frame) {
        if (config.IsLookupDone(index)) return true;
        SleepMs(10, false);
    }
    return false;
}

TEST_F(NetCfg, LookupResolvesOnItsThreadOneNameAtATime) {
    cEventBroadcaster broadcaster;
    cWinsockNetCfg config(Info(&broadcaster, cNetCfg::FLAG_LOOKUP_THREAD));
    ASSERT_TRUE(config.HasLookupThread());
    EXPECT_EQ(config.GetWinsockState(), cWinsockNetCfg::WINSOCK_STARTED);
    int32_t index = config.RequestLookup("localhost");
    ASSERT_EQ(index, 0);
    EXPECT_EQ(config.RequestLookup("example.invalid"), -1) << "another name while one is pending";
    EXPECT_EQ(config.RequestLookup("localhost"), 0) << "the same name is already under way";
    ASSERT_TRUE(WaitDone(config, index));
    uint32_t address = 1;
    config.TakeLookupResult(index, &address);
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_EQ(index, -1);
    // The entry is free again; a numeric name resolves as well.
    index = config.RequestLookup("10.0.0.5");
    ASSERT_EQ(index, 0);
    ASSERT_TRUE(WaitDone(config, index));
    config.TakeLookupResult(index, &address);
    EXPECT_EQ(address, 0x0A000005u);
    EXPECT_EQ(config.RequestLookup(std::string(cNetCfg::MAX_HOST_NAME, 'a').c_str()), -1)
        << "a name of 50 characters does not fit its entry";
    EXPECT_EQ(config.RequestLookup(std::string(cNetCfg::MAX_HOST_NAME - 1, 'a').c_str()), 0);
    // Destroyed with that lookup pending: the thread is stopped and joined by the destructor.
}

TEST_F(NetCfg, WithoutTheThreadNothingIsLookedUp) {
    cEventBroadcaster broadcaster;
    cWinsockNetCfg config(Info(&broadcaster, 0));
    EXPECT_FALSE(config.HasLookupThread());
    EXPECT_EQ(config.RequestLookup("localhost"), -1);
    EXPECT_FALSE(config.IsLookupDone(0));
    uint32_t address = 0;
    EXPECT_TRUE(config.QueryLocalAddress(&address));
    EXPECT_NE(address, 0u);
    EXPECT_TRUE(config.ResolveHostName("localhost", &address));
    EXPECT_EQ(address, 0x7F000001u);
}

TEST_F(NetCfg, DottedQuadReading) {
    const struct {
        const char* mText;
        uint32_t mAddress;
    } cases[] = {{"10.0.0.5", 0x0A000005u},
                 {"192.168.1.20", 0xC0A80114u},
                 {"1.2.3.4.5", 0},
                 {"1234.0.0.1", 0},
                 {"10.a.0.1", 0},
                 {"", 0},
                 {"10..0.1", 0},
                 {"256.0.0.1", 0}};
    for (const auto& c : cases) EXPECT_EQ(cNetCfg::ReadDottedQuad(c.mText), c.mAddress) << c.mText;
}

class cFailingStart : public cWinsockNetCfg {
public:
    explicit cFailingStart(const tCreateInfo& info) : cWinsockNetCfg(info) {}

protected:
    bool StartStack() override {
        ++gStarts;
        return false;
    }

public:
    static inline int32_t gStarts = 0;
};

TEST_F(NetCfg, FailedStartIsNotTriedAgain) {
    cFailingStart::gStarts = 0;
    cFailingStart config(Info(nullptr, 0));
    // The construction's start ran the base form's; asked again it stays failed without a new start.
    const int32_t before = cFailingStart::gStarts;
    config.Shutdown();
    EXPECT_FALSE(config.Init());
    EXPECT_EQ(cFailingStart::gStarts, before + 1);
    EXPECT_EQ(config.GetWinsockState(), cWinsockNetCfg::WINSOCK_FAILED);
    EXPECT_FALSE(config.Init());
    EXPECT_EQ(cFailingStart::gStarts, before + 1) << "a failed start is not tried again";
}

TEST_F(NetCfg, PeerAddressConversions) {
    cPeerAddress peer;
    const uint8_t loopback[] = {127, 0, 0, 3};
    std::memcpy(peer.mHwPeer, loopback, sizeof(loopback));
    cWinsockNetCfg plain(Info(nullptr, 0));
    uint32_t out = 5;
    EXPECT_EQ(*plain.GetPeerInAddr(&out, nullptr, 0), 0u) << "no record, no address";
    EXPECT_EQ(*plain.GetPeerInAddr(&out, &peer, 0), 0x7F000003u);
    EXPECT_EQ(*plain.MapInAddr(&out, 0x0A000001u, 7), 0x0A000001u);
    cWinsockNetCfg secure(Info(nullptr, cNetCfg::FLAG_SECURE_ADDRESSES));
    EXPECT_TRUE(secure.UsesSecureAddresses());
    EXPECT_EQ(*secure.GetPeerInAddr(&out, &peer, 0x1122334455667788ull), 0x7F000003u);
}

}  // namespace
