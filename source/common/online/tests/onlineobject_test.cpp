// The online object: its heap from the primary heap with the dumps before and after, its broadcaster and
// timer manager, the frame tick and the release that leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/online/service.h"
#include "source/common/core/config.h"
#include "source/common/core/telemetry.h"
#include "source/common/flow/flow.h"
#include "source/common/online/accountmanager.h"
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_modules/netcfg.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/p2pmodule.h"
#include "source/common/online/p2p/topologymanager.h"
#include "source/common/online/tests/onlinetestsupport.h"
#include "source/common/online/user.h"

namespace {

// A temporary working folder and the dump switch for one test, both restored after.
class OnlineObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        ResetConfiguration();
        // The network configuration starts its lookup thread, as the engine's start-up lets it.
        InitThreads();
    }
    void TearDown() override {
        DestroyOnline();
        ShutdownThreads();
        ResetConfiguration();
        std::filesystem::current_path(mSaved);
    }
    bool Dumped(const char* name) const { return std::filesystem::exists(mFolder.File("memdumps/") + name); }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
};

TEST_F(OnlineObjectTest, TheHeapTheObjectAndItsTimersLiveFromCreationToDestruction) {
    gConfig.do_online_mem_dumps_on_create_destroy = 1;
    CreateOnline(ONLINE_HEAP_SIZE);
    cOnline* online = cOnline::Instance();
    ASSERT_NE(online, nullptr);
    const int32_t heap = GetOnlineHeap();
    ASSERT_GT(heap, 0);
    EXPECT_STREQ(cMemSystem::GetHeapName(heap), "Online heap");
    EXPECT_EQ(cMemSystem::GetHeapSize(heap), ONLINE_HEAP_SIZE);
    EXPECT_TRUE(cMemSystem::IsInHeap(heap, online));
    EXPECT_TRUE(Dumped(ONLINE_BASELINE_DUMP));
    EXPECT_FALSE(Dumped(ONLINE_AFTERWARDS_DUMP));
    // A second creation keeps the first object.
    CreateOnline(ONLINE_HEAP_SIZE);
    EXPECT_EQ(cOnline::Instance(), online);

    InitOnline();
    EXPECT_NE(cTelemetry::Instance(), nullptr);
    cTimerManager* timers = online->GetTimerManager();
    ASSERT_NE(timers, nullptr);
    EXPECT_EQ(timers->GetCapacity(), ONLINE_TIMER_CAPACITY);
    EXPECT_EQ(timers->GetIdBase(), 300);
    EXPECT_TRUE(cMemSystem::IsInHeap(heap, timers));
    // The broadcaster made its own timer, the first of the manager's.
    ASSERT_NE(online->GetEventBroadcaster(), nullptr);
    EXPECT_EQ(online->GetEventBroadcaster()->GetTimer(), timers->Find(300));
    EXPECT_STREQ(timers->GetEntryName(300), "event broadcaster");
    // The network configuration over the sockets, with its lookup thread, on the online heap.
    ASSERT_NE(online->GetNetCfg(), nullptr);
    EXPECT_TRUE(cMemSystem::IsInHeap(heap, online->GetNetCfg()));
    EXPECT_TRUE(online->GetNetCfg()->HasLookupThread());
    EXPECT_EQ(online->GetNetCfg()->IsInitialised(), 0u) << "the socket form keeps no platform state";
    // The console sink carries the online log's lines to the game's log.
    EXPECT_EQ(cOnlineLog::Get().GetTarget(0), &cConsoleSink::Get());

    // The endpoint pool of the reliable layers, allocated on the heap: four timers for each endpoint.
    ASSERT_NE(online->GetEndPointPool(), nullptr);
    EXPECT_TRUE(cMemSystem::IsInHeap(heap, online->GetEndPointPool()));
    EXPECT_EQ(online->GetEndPointPool()->GetNumUsed(), 0);
    const int32_t used = 1 + 4 * cEndPointPool::NUM_SLOTS;
    EXPECT_EQ(timers->GetNumUsed(), used);

    // The frame tick updates the timers: one given back goes at the next tick.
    cNetTimer* timer = timers->CreateTimer(cTimerManager::KIND_TIMER, "given back");
    ASSERT_NE(timer, nullptr);
    const std::string line = "TmrMan: deleting timer (" + std::to_string(timer->GetId()) + " - given back)\n";
    SafeRelease(&timer);
    testing::internal::CaptureStdout();
    online->Update(0.016f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(line), std::string::npos);
    EXPECT_EQ(timers->GetNumUsed(), used);

    DestroyOnline();
    EXPECT_EQ(cOnline::Instance(), nullptr);
    EXPECT_EQ(GetOnlineHeap(), 0);
    EXPECT_EQ(cTelemetry::Instance(), nullptr);
    EXPECT_EQ(cOnlineLog::Get().GetTarget(0), nullptr);
    EXPECT_TRUE(Dumped(ONLINE_AFTERWARDS_DUMP));
    // Nothing is left to release: a second destruction writes no dump.
    std::filesystem::remove(mFolder.File("memdumps/") + ONLINE_AFTERWARDS_DUMP);
    DestroyOnline();
    EXPECT_FALSE(Dumped(ONLINE_AFTERWARDS_DUMP));
}

// The sockets' registry lives on the online heap and is ticked with the object; the online service's
// local network follows its setting, off unless it is set.
TEST_F(OnlineObjectTest, TheSocketManagerLivesOnTheOnlineHeapAndTheLocalNetworkFollowsItsSetting) {
    for (uint8_t allowed : {0, 1, 0}) {
        gConfig.online_allow_local_network = allowed;
        CreateOnline(ONLINE_HEAP_SIZE);
        InitOnline();
        cOnline* online = cOnline::Instance();
        ASSERT_NE(online, nullptr);
        EXPECT_EQ(online::IsLocalNetworkAllowed(), allowed != 0);
        cSocketManager* sockets = online->GetSocketManager();
        ASSERT_NE(sockets, nullptr);
        EXPECT_EQ(sockets->GetIdBase(), 200);
        EXPECT_EQ(sockets->GetCapacity(), ONLINE_SOCKET_CAPACITY);
        EXPECT_TRUE(cMemSystem::IsInHeap(GetOnlineHeap(), sockets));
        cSocket* socket = sockets->CreateSocket(SOCKET_TYPE_INSECURE_DGRAM, "given back", tNetSimRecord());
        ASSERT_NE(socket, nullptr);
        EXPECT_TRUE(cMemSystem::IsInHeap(GetOnlineHeap(), socket));
        EXPECT_EQ(socket->GetContext(), online);
        socket->Release();
        online->Update(0.016f);
        EXPECT_EQ(sockets->GetNumUsed(), 0);
        DestroyOnline();
    }
}

// A user the online service does not know plays under its local identity only with system link or the
// loopback test; the on-screen log and the overlay live with the object.
TEST_F(OnlineObjectTest, CreateUsersGivesTheLocalIdentityOnlyUnderSystemLinkOrTheLoopbackTest) {
    const struct {
        bool mSystemLink, mTesting, mIdentity;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        gConfig.online_is_enable_systemlink = c.mSystemLink;
        gConfig.is_testing_p2p = c.mTesting;
        cUser* user = GetActiveUser();
        ASSERT_NE(user, nullptr);
        user->SetProfile(tUserProfile{});
        CreateOnline(ONLINE_HEAP_SIZE);
        InitOnline();
        cOnline* online = cOnline::Instance();
        ASSERT_NE(online, nullptr);
        uint32_t address = 0;
        ASSERT_TRUE(online->GetNetCfg() != nullptr && online->GetNetCfg()->QueryLocalAddress(&address));
        const tUserProfile want = c.mIdentity ? MakeLocalProfile(address, 0) : tUserProfile{};
        EXPECT_STREQ(user->GetProfile().mName, want.mName) << c.mSystemLink << c.mTesting;
        EXPECT_EQ(user->GetProfile().mId, want.mId);
        ASSERT_NE(online->GetStatsOverlay(), nullptr);
        EXPECT_TRUE(cMemSystem::IsInHeap(GetOnlineHeap(), online->GetStatsOverlay()));
        // The least session members are made and started; the account manager holds the one user.
        ASSERT_TRUE(online->GetTopologyManager() != nullptr && online->GetP2PModule() != nullptr);
        EXPECT_TRUE(online->GetTopologyManager()->IsStarted());
        EXPECT_TRUE(online->GetP2PModule()->IsStarted());
        ASSERT_NE(online->GetAccountManager(), nullptr);
        EXPECT_EQ(online->GetAccountManager()->GetUserCount(), 1);
        DestroyOnline();
        user->SetProfile(tUserProfile{});
    }
}

TEST_F(OnlineObjectTest, TheOnScreenLogTakesTheOnlineLogsLinesFromInitToShutdown) {
    gConfig.online_display_log = true;
    CreateOnline(ONLINE_HEAP_SIZE);
    InitOnline();
    cTextLog& log = cOnline::Instance()->GetTextLog();
    cOnlineLog::Get().Print("shown\n");
    ASSERT_EQ(log.GetShownCount(), 1);
    EXPECT_STREQ(log.GetShown(0)->mText, "shown");
    // The frame's tick counts the line down.
    cOnline::Instance()->Update(cTextLog::LIFETIME);
    EXPECT_EQ(log.GetShownCount(), 0);
    DestroyOnline();
    for (int32_t place = 0; place < cOnlineLog::NUM_TARGETS; ++place)
        EXPECT_NE(cOnlineLog::Get().GetTarget(place), static_cast<cOnlineLogSink*>(&log));
}

TEST_F(OnlineObjectTest, WithoutTheDumpSwitchNoDumpIsWritten) {
    CreateOnline(ONLINE_HEAP_SIZE);
    ASSERT_NE(cOnline::Instance(), nullptr);
    DestroyOnline();
    EXPECT_FALSE(std::filesystem::exists(mFolder.File("memdumps")));
}

// With every heap index taken the online heap cannot be registered: the online side would spill into
// the primary heap, so no object is made and nothing starts.
TEST_F(OnlineObjectTest, AHeapThatCannotBeRegisteredLeavesNoObjectAndStartsNothing) {
    std::vector<std::unique_ptr<testsupport::cTestHeap>> heaps;
    for (int32_t i = 0; i < MAX_HEAPS; ++i) {
        heaps.push_back(std::make_unique<testsupport::cTestHeap>(4096, "filler"));
        if (heaps.back()->Index() <= 0) break;
    }
    CreateOnline(ONLINE_HEAP_SIZE);
    EXPECT_EQ(cOnline::Instance(), nullptr);
    EXPECT_EQ(GetOnlineHeap(), 0);
    InitOnline();
    EXPECT_EQ(cTelemetry::Instance(), nullptr);
    heaps.clear();
    // Once an index is free again the heap is made.
    CreateOnline(ONLINE_HEAP_SIZE);
    EXPECT_NE(cOnline::Instance(), nullptr);
}

}  // namespace

namespace {

TEST(OnlineSettings, TheHeartbeatsAndTheSimulatorFollowTheConfiguration) {
    const struct {
        float mNormal, mExtended;
        bool mDisabled, mNetSim;
        int32_t mConsecutive;
        float mWantNormal, mWantExtended;
        int32_t mWantConsecutive;
    } cases[] = {
        {0.0f, 0.0f, false, false, 5, 4700.0f, 15000.0f, 0},
        {2.5f, 30.0f, false, false, 5, 2500.0f, 30000.0f, 0},
        {-1.0f, -1.0f, false, true, 0, 4700.0f, 15000.0f, 1},
        {2.5f, 30.0f, true, true, 3, ONLINE_HEARTBEAT_DISABLED, ONLINE_HEARTBEAT_DISABLED, 3},
    };
    for (const auto& c : cases) {
        ResetConfiguration();
        gConfig.online_normal_heart_beat = c.mNormal;
        gConfig.online_extended_heart_beat = c.mExtended;
        gConfig.online_disable_heartbeat = c.mDisabled;
        gConfig.online_enable_net_sim = c.mNetSim;
        gConfig.online_net_sim_lost_type = 2;
        gConfig.online_net_sim_latency = 120;
        gConfig.online_net_sim_lost_rate = 25;
        gConfig.online_net_sim_consecutive_lost = c.mConsecutive;
        const tOnlineSettings settings = MakeOnlineSettings(7);
        EXPECT_EQ(settings.mHeap, 7);
        EXPECT_FLOAT_EQ(settings.mNormalHeartbeat, c.mWantNormal) << c.mNormal;
        EXPECT_FLOAT_EQ(settings.mExtendedHeartbeat, c.mWantExtended) << c.mExtended;
        EXPECT_EQ(settings.mNetSimConsecutiveLosses, c.mWantConsecutive);
        EXPECT_EQ(settings.mNetSimLossType, c.mNetSim ? 2 : 0);
        EXPECT_FLOAT_EQ(settings.mNetSimLatency, c.mNetSim ? 120.0f : 0.0f);
        EXPECT_FLOAT_EQ(settings.mNetSimLossRate, c.mNetSim ? 0.25f : 0.0f);
    }
    ResetConfiguration();
}

TEST(OnlineSettings, AZeroVoiceSendBufferBecomesAHundredMilliseconds) {
    const struct { int32_t mSet, mWant; } cases[] = {{0, 100}, {40, 40}};
    for (const auto& c : cases) {
        ResetConfiguration();
        gConfig.online_voip_send_buffer_ms = c.mSet;
        MakeOnlineSettings(1);
        EXPECT_EQ(gConfig.online_voip_send_buffer_ms, c.mWant);
    }
    ResetConfiguration();
}

TEST(OnlineLocalIdentity, TheIdAndNameComeFromTheAddressBytesAndTheUserIndex) {
    const struct {
        uint32_t mAddress;
        int32_t mUser;
        uint64_t mId;
        const char* mName;
    } cases[] = {
        {0x7F000002u, 0, 2, "a02_0"},
        {0x7F000003u, 0, 3, "a03_0"},
        {0x7F000003u, 1, 0x100003u, "a03_1"},
        {0xC0A8010Au, 0, 0xA8010Au, "a110_0"},
        // The id is the 32-bit word sign-extended.
        {0x0A800000u, 2048, 0xFFFFFFFF80800000ull, "a00_2048"},
    };
    for (const auto& c : cases) {
        const tUserProfile profile = MakeLocalProfile(c.mAddress, c.mUser);
        EXPECT_EQ(profile.mId, c.mId) << c.mName;
        EXPECT_STREQ(profile.mName, c.mName);
    }
}

// The session module's client plays for the active user: after the users are made and whenever the
// active user changes. The user the client had loses it; without the online object, the module's
// client or an active user nothing changes.
TEST_F(OnlineObjectTest, TheSessionModulesClientIsAttachedToTheActiveUser) {
    cP2PClient client;
    cGenericUser other(1);
    AttachActiveUser();  // no online object: nothing
    EXPECT_EQ(client.GetUser(), nullptr);
    CreateOnline(ONLINE_HEAP_SIZE);
    InitOnline();
    cOnline* online = cOnline::Instance();
    ASSERT_TRUE(online != nullptr && online->GetP2PModule() != nullptr);
    cUser* active = GetActiveUser();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetP2PClient(), nullptr);  // the module has no client yet
    AttachActiveUser();
    EXPECT_EQ(active->GetP2PClient(), nullptr);
    client.AttachUser(&other);
    ASSERT_EQ(other.GetP2PClient(), &client);
    online->GetP2PModule()->SetClient(&client);
    // The users' step attaches it, as the active user's change does.
    for (const bool users : {true, false}) {
        client.AttachUser(&other);
        if (users)
            online->CreateUsers();
        else
            AttachActiveUser();
        EXPECT_EQ(client.GetUser(), active) << users;
        EXPECT_EQ(active->GetP2PClient(), &client) << users;
        EXPECT_EQ(other.GetP2PClient(), nullptr) << users;
    }
    client.AttachUser(nullptr);
    EXPECT_EQ(client.GetUser(), nullptr);
    active->SetP2PClient(nullptr);
    online->GetP2PModule()->SetClient(nullptr);
}

}  // namespace
