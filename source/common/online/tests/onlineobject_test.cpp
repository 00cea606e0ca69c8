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
#include "source/common/online/on_core/timermanager.h"
#include "source/common/online/on_events/eventbroadcaster.h"
#include "source/common/online/on_modules/netcfg.h"
#include "source/common/online/on_resources/reliablelayer.h"
#include "source/common/online/on_resources/socketmanager.h"
#include "source/common/online/online.h"
#include "source/common/online/tests/onlinetestsupport.h"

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
