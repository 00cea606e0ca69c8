// The online service stand-in: calls pend and complete on a later poll or fail as injected, the own
// address and its link status, the address conversions, random bytes, and the identities that the
// processes of one online folder publish to each other.
#include "platform/online/service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Drives the service from one process, which also plays several machines by switching its instance
// address and online folder. A started call only becomes pending, and its outcome, injected or
// not, is read by polling its overlapped structure. Identities travel as record files in the
// online folder, so what one role published is still there to read after the switch to another.
// The instance address belongs to the sockets layer, so the fixture saves and restores it
// separately from the service reset.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("gm-service-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mFolder);
        // Must be read before a test sets its own address, or TearDown would restore the wrong
        // one.
        mSavedAddress = sockets::GetInstanceAddress();
        online::ResetService();
    }
    void TearDown() override {
        online::ResetService();
        sockets::SetInstanceAddress(mSavedAddress);
        std::filesystem::remove_all(mFolder);
    }
    // Gives a path only. The fixture never creates these folders, so SetOnlineFolder has to make
    // them, parents included.
    std::string Folder(const char* name) const { return (mFolder / name).string(); }

    std::filesystem::path mFolder;
    uint32_t mSavedAddress = 0;
};

TEST_F(ServiceTest, ACallPendsCompletesOnALaterPollAndFailsOnceAsInjected) {
    struct tCase {
        uint32_t mInjected;
        uint32_t mResult;  // of the second poll
    };
    for (const tCase& test : {tCase{0, 0}, tCase{online::ERROR_SESSION_FULL, online::ERROR_SESSION_FULL},
                              tCase{online::ERROR_CALL_FAILED, online::ERROR_CALL_FAILED}}) {
        // Injecting 0 means no failure, which lets the plain case run through the same steps.
        online::InjectCallFailure("session create", test.mInjected);
        online::tOverlapped overlapped;
        // A call that is going to fail still starts as pending. The error shows only on the second
        // poll.
        EXPECT_EQ(online::StartCall("session create", &overlapped, 0, 1), online::ERROR_IO_PENDING);
        // Neither outcome gives 9, so a poll that never writes the count is noticed: success must
        // report 1 item and failure 0.
        uint32_t items = 9;
        EXPECT_EQ(online::GetOverlappedResult(&overlapped, &items), online::ERROR_IO_INCOMPLETE)
            << "never done inside the call's own frame";
        EXPECT_EQ(online::GetOverlappedResult(&overlapped, &items), test.mResult);
        EXPECT_EQ(items, test.mInjected == 0 ? 1u : 0u);
        // The failure was for one call only.
        online::tOverlapped next;
        online::StartCall("session create", &next, 0, 1);
        // The first poll is always incomplete, so its result is dropped and the second one is
        // checked.
        online::GetOverlappedResult(&next, &items);
        EXPECT_EQ(online::GetOverlappedResult(&next, &items), 0u) << test.mInjected;
    }
    // No answer: pending for as long as anyone polls; another operation is not touched.
    online::InjectCallFailure("session join", online::INJECT_NO_ANSWER);
    online::tOverlapped other, silent;
    // Started while the join has its injection waiting. It must complete as usual, because
    // injections go by the name of the operation.
    online::StartCall("session search", &other, 0, 0);
    EXPECT_EQ(online::StartCall("session join", &silent, 0, 0), online::ERROR_IO_PENDING);
    for (int32_t poll = 0; poll < 100; ++poll)
        ASSERT_EQ(online::GetOverlappedResult(&silent, nullptr), online::ERROR_IO_INCOMPLETE);
    // The item count is optional: null is accepted while pending and on completion.
    online::GetOverlappedResult(&other, nullptr);
    EXPECT_EQ(online::GetOverlappedResult(&other, nullptr), 0u);
}

TEST_F(ServiceTest, TheOwnAddressIsTheInstanceAddressAndTheConversionsAreTheIdentity) {
    // 0x7F000003 is 127.0.0.3. The number has its first octet in the highest byte, and the
    // platform address stores the octets in that same order.
    sockets::SetInstanceAddress(0x7F000003u);
    online::tPlatformAddress own;
    // Compares the whole set of status bits, so an extra bit fails just like a missing one.
    EXPECT_EQ(online::GetOwnAddress(&own), 0x80u | 0x40u | 0x20u | 0x08u | 0x02u);
    const uint8_t expected[4] = {127, 0, 0, 3};
    EXPECT_EQ(std::memcmp(own.mBytes, expected, 4), 0);
    for (size_t i = 4; i < online::PLATFORM_ADDRESS_SIZE; ++i) EXPECT_EQ(own.mBytes[i], 0) << i;
    uint8_t key[online::SESSION_ID_SIZE] = {};
    uint32_t in = 0;
    ASSERT_EQ(online::PlatformAddressToInAddr(own, key, &in), 0);
    EXPECT_EQ(in, 0x7F000003u);
    online::tPlatformAddress back;
    ASSERT_EQ(online::InAddrToPlatformAddress(0x7F000004u, &back, key), 0);
    EXPECT_EQ(back.mBytes[3], 4);
    // Off this machine only when the local network is allowed.
    EXPECT_NE(online::InAddrToPlatformAddress(0xC0A80002u, &back, key), 0);
    online::SetLocalNetworkAllowed(true);
    EXPECT_EQ(online::InAddrToPlatformAddress(0xC0A80002u, &back, key), 0);
    ASSERT_EQ(online::PlatformAddressToInAddr(back, key, &in), 0);
    EXPECT_EQ(in, 0xC0A80002u);
    // Session ids and keys: random bytes, never twice the same.
    uint8_t first[online::SESSION_KEY_SIZE] = {}, second[online::SESSION_KEY_SIZE] = {};
    ASSERT_TRUE(online::RandomBytes(first, sizeof(first)));
    ASSERT_TRUE(online::RandomBytes(second, sizeof(second)));
    EXPECT_NE(std::memcmp(first, second, sizeof(first)), 0);
    // The voice-and-data protocol is a datagram socket; on a stream it is refused.
    const int32_t vdp = online::NetSocket(sockets::eSocketKind::Datagram, online::PROTOCOL_VDP);
    EXPECT_GE(vdp, 0);
    // Closes the socket only if it was opened, so that a failed expectation above does not close
    // an invalid one.
    if (vdp >= 0) sockets::Close(vdp);
    EXPECT_EQ(online::NetSocket(sockets::eSocketKind::Stream, online::PROTOCOL_VDP), sockets::INVALID_SOCKET);
}

TEST_F(ServiceTest, ProcessesOfOneOnlineFolderSeeEachOthersIdentityAndOfAnotherNone) {
    sockets::SetInstanceAddress(0x7F000002u);
    ASSERT_TRUE(online::SetOnlineFolder(Folder("shared").c_str(), "Host"));
    // A copy, needed because the later SetOnlineFolder calls replace the process's own identity.
    const online::tIdentity host = online::GetOwnIdentity();
    EXPECT_EQ(host.mSigninState, 1u);
    EXPECT_STREQ(host.mGamerTag, "Host");
    // The class bits must all be set in the id. Beside them, the four bits from bit 48 up must
    // hold 9.
    EXPECT_EQ(host.mUserId & online::USER_ID_CLASS, online::USER_ID_CLASS);
    EXPECT_EQ((host.mUserId >> 48) & 0xFu, 9u);
    sockets::SetInstanceAddress(0x7F000003u);
    // The process now acts as the guest. What it learns of the host can come only from the record
    // left in the shared folder.
    ASSERT_TRUE(online::SetOnlineFolder(Folder("shared").c_str(), "Guest"));
    online::tIdentity peers[4];
    // The answer is one, the host: the reader's own identity is not among its peers.
    ASSERT_EQ(online::ReadPeerIdentities(peers, 4), 1);
    EXPECT_STREQ(peers[0].mGamerTag, "Host");
    EXPECT_EQ(peers[0].mUserId, host.mUserId);
    EXPECT_EQ(peers[0].mInstanceAddress, 0x7F000002u);
    // A bad record of the folder is skipped; the good one is still seen.
    std::ofstream(Folder("shared") + "/identity-127.0.0.4.rec", std::ios::binary) << "not a record";
    // The 12 bytes of text are shorter than a record. They sit under an address nobody uses here,
    // so no good record is overwritten.
    EXPECT_EQ(online::ReadPeerIdentities(peers, 4), 1);
    // The same profile on the same address keeps its id across runs.
    sockets::SetInstanceAddress(0x7F000002u);
    ASSERT_TRUE(online::SetOnlineFolder(Folder("shared").c_str(), "Host"));
    // The id must not be drawn anew on each start, or peers would take a returning player for a
    // stranger.
    EXPECT_EQ(online::GetOwnIdentity().mUserId, host.mUserId);
    // Another folder: nobody.
    sockets::SetInstanceAddress(0x7F000003u);
    ASSERT_TRUE(online::SetOnlineFolder(Folder("other").c_str(), "Guest"));
    EXPECT_EQ(online::ReadPeerIdentities(peers, 4), 0);
    EXPECT_FALSE(online::SetOnlineFolder("/proc/no-such-folder", "Guest")) << "a folder that cannot be written";
}

TEST(IdentityRecord, AMalformedRecordIsRefusedAndLeavesTheIdentityAlone) {
    online::tIdentity identity;
    identity.mSigninState = 2;
    std::strcpy(identity.mGamerTag, "Survivor");
    identity.mUserId = online::USER_ID_CLASS | 77u;
    identity.mPrivileges = online::PRIVILEGES_DEFAULT;
    identity.mInstanceAddress = 0x7F000002u;
    uint8_t good[online::IDENTITY_RECORD_SIZE];
    online::WriteIdentityRecord(identity, good);
    online::tIdentity read;
    ASSERT_TRUE(online::ParseIdentityRecord(good, sizeof(good), &read));
    EXPECT_STREQ(read.mGamerTag, "Survivor");
    EXPECT_EQ(read.mUserId, identity.mUserId);
    // Each case changes one byte of a good record, or the length passed in, so a refusal can be
    // traced to a single rule.
    struct tCase {
        const char* mFault;
        size_t mOffset;
        uint8_t mValue;
        size_t mSize;
    };
    // The offsets show the layout: magic at 0, version at 4, sign-in state at 8, tag from 12 and a
    // reserved word at 44. State 3 is refused, while 1 and 2 are in use above.
    const tCase cases[] = {{"magic", 0, 0, sizeof(good)},          {"version", 4, 2, sizeof(good)},
                           {"sign-in state", 8, 3, sizeof(good)},  {"empty tag", 12, 0, sizeof(good)},
                           {"control character", 13, 7, sizeof(good)}, {"unterminated tag", 27, 'x', sizeof(good)},
                           {"reserved word", 44, 1, sizeof(good)}, {"short", 0, 'G', sizeof(good) - 1}};
    for (const tCase& test : cases) {
        uint8_t bad[online::IDENTITY_RECORD_SIZE];
        std::memcpy(bad, good, sizeof(bad));
        // One changed byte would not do here. "Survivor" fills offsets 12 to 19 and ends with a
        // zero at 20, so the whole field is overwritten to leave no terminator.
        if (test.mFault == std::string("unterminated tag")) std::memset(bad + 12, 'x', online::MAX_GAMER_TAG);
        bad[test.mOffset] = test.mValue;
        online::tIdentity untouched;
        // A marker that the good record does not hold. If parsing wrote its output before
        // finishing the checks, the marker would be lost.
        untouched.mPrivileges = 12345;
        EXPECT_FALSE(online::ParseIdentityRecord(bad, test.mSize, &untouched)) << test.mFault;
        EXPECT_EQ(untouched.mPrivileges, 12345u) << test.mFault;
    }
}

}  // namespace
