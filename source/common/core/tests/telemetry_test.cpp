// Telemetry reporting: escaping, the queue and its counters, the statistics schedule, the changelist,
// and the requests as they arrive at a loopback server started by the test.
#include "source/common/core/telemetry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/sockets/sockets.h"
#include "source/common/core/config.h"

namespace {

// Runs the telemetry code against a small HTTP server on the loopback address and compares the
// requests that arrive byte for byte. The fixture points the configuration at that address, swaps
// in a clock the test moves by hand, and rebuilds the telemetry instance for each test. The worker
// connects once as a probe and then once per record, so tests wait for a count or a state to
// appear instead of sleeping. This limit bounds those waits; they end as soon as the condition
// holds, so its length costs time in a failing run alone.
constexpr auto WAIT_LIMIT = std::chrono::seconds(10);

// Polls a condition until it holds or the wait limit passes.
template <typename F>
bool WaitUntil(F condition) {
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A loopback HTTP server that reads each connection to its end and keeps what arrived, one text per
// connection. The first connection can be taken as the worker's probe and left out.
class cLoopbackServer {
public:
    cLoopbackServer() {
        mListener = sockets::CreateSocket(sockets::eSocketKind::Stream);
        // Port 0 lets the system choose a free port, which GetLocalAddress then reads back. Tests
        // so don't collide with a port already in use.
        sockets::Bind(mListener, {sockets::ADDRESS_LOOPBACK, 0});
        sockets::Listen(mListener, 16);
        sockets::tSocketAddress address;
        sockets::GetLocalAddress(mListener, &address);
        mPort = address.mPort;
        // The thread starts last because Run uses the listener straight away.
        mThread = std::thread([this] { Run(); });
    }
    // Run reads and may close the listener without a lock, so the thread is joined before the
    // socket is looked at here.
    ~cLoopbackServer() {
        mStop = true;
        mThread.join();
        if (mListener != sockets::INVALID_SOCKET) sockets::Close(mListener);
    }
    uint16_t Port() const { return mPort; }
    // After the next accepted connection (the probe), refuse everything.
    void CloseAfterProbe() { mCloseAfterFirst = true; }

    // Returns a copy made under the lock, since the server thread may be appending at the same
    // moment.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> guard(mLock);
        return mRequests;
    }
    int32_t Connections() { return mConnections; }

private:
    void Run() {
        while (!mStop) {
            sockets::tPollEntry entry;
            entry.mSocket = mListener;
            entry.mWantRead = true;
            // The short timeout brings the loop back to test mStop, so the destructor isn't held
            // up when nobody connects.
            if (sockets::Select(&entry, 1, 20) != 1) continue;
            const int32_t connection = sockets::Accept(mListener, nullptr);
            if (connection < 0) continue;
            // The connection is read to its end before it is counted, so a counted connection has
            // been fully received.
            std::string text = ReadAll(connection);
            sockets::Close(connection);
            // This thread alone raises the count, so zero means that the connection in hand is the
            // first.
            const bool probe = mConnections == 0;
            if (probe && mCloseAfterFirst) {
                // Counted only once the listener is gone: a record sent before that would still be
                // taken into the backlog and seem delivered.
                sockets::Close(mListener);
                // Tells the destructor that the socket is closed already.
                mListener = sockets::INVALID_SOCKET;
                ++mConnections;
                return;
            }
            // Counted before the text is stored: a test that sees the last request can rely on the
            // connection count including it.
            ++mConnections;
            if (!probe && !text.empty()) {
                std::lock_guard<std::mutex> guard(mLock);
                mRequests.push_back(text);
            }
        }
    }
    // A request may come in several pieces, so reading goes on until the other side closes or an
    // error is returned. The deadline ends it if neither happens.
    static std::string ReadAll(int32_t connection) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (std::chrono::steady_clock::now() < deadline) {
            sockets::tPollEntry entry;
            entry.mSocket = connection;
            entry.mWantRead = true;
            if (sockets::Select(&entry, 1, 100) < 1) continue;
            char buffer[2048];
            const int32_t received = sockets::Receive(connection, buffer, sizeof(buffer));
            if (received <= 0) break;
            // The length is passed because the received bytes have no terminator.
            text.append(buffer, static_cast<size_t>(received));
        }
        return text;
    }

    int32_t mListener = sockets::INVALID_SOCKET;
    uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mCloseAfterFirst{false};
    std::atomic<int32_t> mConnections{0};
    std::mutex mLock;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

// Seconds as the telemetry code sees them; a test sets the value directly to reach the statistics
// schedule.
float gFakeNow = 0.0f;
float FakeClock() { return gFakeNow; }

class TelemetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedConfig = gConfig;
        // Start-up made by another test may have left its own, idle instance.
        cTelemetry::Destroy();
        InitThreads();
        gConfig.enable_telemetry = 1;
        std::strcpy(gConfig.telemetry_server, "127.0.0.1");
        gConfig.telemetry_changelist_prefix[0] = '\0';
        gFakeNow = 0.0f;
        cTelemetry::SetClock(FakeClock);
        testsupport::cAssertRecorder::Clear();
    }
    void TearDown() override {
        // The instance goes first, while the clock, the port and the thread system it may be using
        // are still in place.
        cTelemetry::Destroy();
        cTelemetry::SetClock(nullptr);
        cTelemetry::SetPortOverride(0);
        ShutdownThreads();
        gConfig = mSavedConfig;
    }
    // The port has to be set before the start, because the worker's probe is sent on its own soon
    // after.
    void StartWith(cLoopbackServer& server) {
        cTelemetry::SetPortOverride(server.Port());
        cTelemetry::Create();
        cTelemetry::Start();
    }
    // The exact text expected on the wire, including the space between the version and the line
    // end.
    static std::string Get(const std::string& record) { return "GET " + record + " HTTP/1.0 \r\n\r\n"; }

    // Holds the switch at 0 during each test; with it at 1 reports are dropped before they are
    // counted.
    testsupport::cFinalSwitch mFinal{0};
    tConfig mSavedConfig;
};

TEST(TelemetryEscaping, BytesOutsideTheSafeSetBecomeLowerCaseHex) {
    // The byte 0xE9 shows that characters are treated as unsigned, giving two digits and no sign
    // extension. 0x7f passes through although it is a control character.
    const struct {
        const char* mText;
        const char* mExpected;
    } cases[] = {
        {"a b", "a%20b"},
        {"1&2", "1%262"},
        {"~", "%7e"},
        {"\xE9", "%e9"},
        {"!'()*-._\x7f", "!'()*-._\x7f"},
        {"AZaz09", "AZaz09"},
        {"\"#$%+,/:;<=>?@[\\]^`{|}", "%22%23%24%25%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
        {"\x01\x1f", "%01%1f"},
        {"", ""},
    };
    char out[TELEMETRY_ESCAPED_SIZE];
    for (const auto& c : cases) {
        EscapeUrlText(c.mText, out);
        EXPECT_STREQ(out, c.mExpected) << c.mText;
    }
}

TEST(TelemetryEscaping, StopsOnceOneHundredEightyEightCharactersAreWritten) {
    char out[TELEMETRY_ESCAPED_SIZE];
    EscapeUrlText(std::string(300, 'a').c_str(), out);
    // The limit is tested against the escaped length, so 300 plain letters stop at 188.
    EXPECT_EQ(std::strlen(out), 188u);
    // 187 characters written, then one more escape of three: the most there can be.
    EscapeUrlText(("a" + std::string(100, ' ')).c_str(), out);
    // One letter and 62 escaped spaces make 1 + 62 * 3 = 187, still under 188, so one more escape
    // goes in whole and ends at 190. An escape is not cut in the middle.
    EXPECT_EQ(std::strlen(out), 190u);
}

TEST_F(TelemetryTest, RequestsArriveByteForByteOneConnectionEach) {
    cLoopbackServer server;
    StartWith(server);
    cTelemetry::Report("gravemarch/levels.php", "?level=MAIN_MENU");
    const cStringName names[] = {cStringName("a b")};
    const cStringName values[] = {cStringName("1&2")};
    cTelemetry::ReportFields("gravemarch/test.php", 1, names, values, false, false);
    cTelemetry::ReportFields("gravemarch/test.php", 0, nullptr, nullptr, true, true);

    // Records are sent by the worker, so the test waits until all three have arrived before it
    // compares them.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 3; }));
    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(requests[0], Get("/gravemarch/levels.php?level=MAIN_MENU"));
    // Names and values are escaped, while the "=" between them is not.
    EXPECT_EQ(requests[1], Get("/gravemarch/test.php?a%20b=1%262"));
    EXPECT_EQ(requests[2], Get("/gravemarch/test.php&sku=pc&changelist=INVALID_CHANGELIST"));
    EXPECT_EQ(server.Connections(), 4);  // the probe and one per record
    EXPECT_EQ(cTelemetry::Instance()->GetWorkerState(), cTelemetry::WORKER_RUNNING);
}

TEST_F(TelemetryTest, RecordIsCutAtOneThousandTwentyThreeCharacters) {
    cLoopbackServer server;
    StartWith(server);
    const std::string query = "?" + std::string(2000, 'q');
    cTelemetry::Report("p", query.c_str());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    // The leading slash counts towards the 1023 characters, and the "GET" and version text around
    // the record doesn't.
    EXPECT_EQ(server.Requests()[0], Get(("/p" + query).substr(0, 1023)));
}

TEST_F(TelemetryTest, SixtyFourthWaitingRecordIsDiscardedCountedAndLogged) {
    cTelemetry::Create();  // no worker: records wait
    // The queue holds 63 records, so this fills it exactly.
    for (int i = 0; i < 63; ++i) cTelemetry::Report("p", "?q=1");
    // Capturing starts after the queue is full, so the log holds the output of the one report that
    // is discarded.
    testing::internal::CaptureStdout();
    cTelemetry::Report("p", "?q=64");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cTelemetry::Report(): Queue is full, discarding telemetry data:\n/p?q=64\n"), std::string::npos)
        << log;
    const cTelemetry::tCounters counters = cTelemetry::Instance()->GetCounters();
    // A report is counted before the queue is tried: 64 made, split into 63 queued and 1
    // discarded.
    EXPECT_EQ(counters.mReports, 64);
    EXPECT_EQ(counters.mEnqueued, 63);
    EXPECT_EQ(counters.mQueueFullDiscards, 1);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(TelemetryTest, NothingIsQueuedWhileDisabledOrInTheDeliveredConfiguration) {
    gConfig.enable_telemetry = 0;
    // The instance is created even while telemetry is off; the report then returns before the
    // counter is raised.
    cTelemetry::Create();
    cTelemetry::Report("p", "?q=1");
    EXPECT_EQ(cTelemetry::Instance()->GetCounters().mReports, 0);
    gConfig.enable_telemetry = 1;
    {
        // The switch lasts until the closing brace, so the report after the block is counted
        // again.
        testsupport::cFinalSwitch final(1);
        cTelemetry::Report("p", "?q=1");
    }
    EXPECT_EQ(cTelemetry::Instance()->GetCounters().mReports, 0);
    cTelemetry::Report("p", "?q=1");
    EXPECT_EQ(cTelemetry::Instance()->GetCounters().mReports, 1);
}

TEST_F(TelemetryTest, StatisticsGoOutAfterThreeHundredSecondsThenEveryEighteenHundred) {
    cTelemetry::Create();
    const auto reports = [] { return cTelemetry::Instance()->GetCounters().mReports; };
    gFakeNow = 300.0f;  // not yet: the interval must be exceeded
    cTelemetry::ReportFields("p", 0, nullptr, nullptr, false, false);
    EXPECT_EQ(reports(), 1);
    gFakeNow = 301.0f;
    cTelemetry::ReportFields("p", 0, nullptr, nullptr, false, false);
    // 301 is past the first limit of 300, so the call queues the statistics ahead of its own
    // record and the count rises by two.
    EXPECT_EQ(reports(), 3);  // the statistics record and the record
    gFakeNow = 2000.0f;
    cTelemetry::ReportFields("p", 0, nullptr, nullptr, false, false);
    // The next limit runs from the last statistics at 301 and lies at 301 + 1800 = 2101. At 2000
    // just the record is added, and 2102 brings both again.
    EXPECT_EQ(reports(), 4);
    gFakeNow = 2102.0f;
    cTelemetry::ReportFields("p", 0, nullptr, nullptr, false, false);
    EXPECT_EQ(reports(), 6);
}

TEST_F(TelemetryTest, StatisticsRecordCarriesTheCounters) {
    cLoopbackServer server;
    StartWith(server);
    cTelemetry::Report("p", "?q=1");
    // The first record has to be sent before the clock moves, or the dequeue count in the
    // statistics would depend on the worker's timing.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    gFakeNow = 400.0f;
    cTelemetry::ReportFields("p", 0, nullptr, nullptr, false, false);
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 3; }));
    // The counters are taken before the statistics record counts itself, so they still show the
    // one earlier report. The 400 seconds run from the fake clock's zero.
    EXPECT_EQ(server.Requests()[1], Get("/gravemarch/telemetrystats.php?sku=pc&changelist=INVALID_CHANGELIST"
                                        "&secondssincelastreport=400&reportcount=1&enqueuecount=1&dequeuecount=1"
                                        "&queuefulldiscardcount=0&errordiscardcount=0"));
    EXPECT_EQ(server.Requests()[2], Get("/p"));
}

TEST_F(TelemetryTest, ChangelistIsSetOnceWithItsPrefix) {
    std::strcpy(gConfig.telemetry_changelist_prefix, "pc_");
    cTelemetry::Create();
    EXPECT_STREQ(cTelemetry::GetChangeList(), "INVALID_CHANGELIST");
    cTelemetry::SetChangeList("");
    // An empty text leaves the placeholder as it was and does not assert, yet it uses up the one
    // permitted call.
    EXPECT_STREQ(cTelemetry::GetChangeList(), "INVALID_CHANGELIST");
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    // A second call asserts and still replaces the text, cut to 63 characters.
    cTelemetry::SetChangeList(std::string(100, '7').c_str());
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("should never be called more than once"));
    // The prefix is part of the 63 characters: three for "pc_" and 60 digits.
    EXPECT_EQ(std::string(cTelemetry::GetChangeList()), "pc_" + std::string(60, '7'));
}

TEST_F(TelemetryTest, RefusedSendStopsSendingForTheRun) {
    cLoopbackServer server;
    // Set before the worker starts, since the probe is the connection after which the server
    // closes.
    server.CloseAfterProbe();
    StartWith(server);
    ASSERT_TRUE(WaitUntil([] { return cTelemetry::Instance()->GetWorkerState() == cTelemetry::WORKER_RUNNING; }));
    // The running state alone is not enough: the server raises this count after closing its
    // listener, so from here on a send is sure to be refused.
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() == 1; }));
    cTelemetry::Report("p", "?q=1");
    // The failure has to be seen before more is reported, so that the next two records meet a
    // client that has already failed.
    ASSERT_TRUE(
        WaitUntil([] { return cTelemetry::Instance()->GetClient()->GetState() == cTelemetryClient::STATE_FAILED; }));
    cTelemetry::Report("p", "?q=2");
    cTelemetry::Report("p", "?q=3");
    ASSERT_TRUE(WaitUntil([] { return cTelemetry::Instance()->GetCounters().mErrorDiscards == 2; }));
    const cTelemetry::tCounters counters = cTelemetry::Instance()->GetCounters();
    // The first record alone counts as dequeued. The two after the failure are taken out as error
    // discards and are not sent.
    EXPECT_EQ(counters.mDequeued, 1);
    EXPECT_EQ(cTelemetry::Instance()->GetClient()->GetLastError(), sockets::SOCKET_ERROR_CONNECTION_RESET);
}

TEST_F(TelemetryTest, UnreachableServerEndsTheWorkerAndReportsStillQueue) {
    // A port nobody listens on: the probe is refused.
    uint16_t port;
    {
        // The server binds a port and gives it up at the end of the block, which leaves a number
        // that was free a moment ago and has no listener.
        cLoopbackServer gone;
        port = gone.Port();
    }
    cTelemetry::SetPortOverride(port);
    cTelemetry::Create();
    cTelemetry::Start();
    ASSERT_TRUE(
        WaitUntil([] { return cTelemetry::Instance()->GetClient()->GetState() == cTelemetryClient::STATE_FAILED; }));
    cTelemetry::Report("p", "?q=1");
    // The queue takes records without a running worker; they just stay there.
    EXPECT_EQ(cTelemetry::Instance()->GetCounters().mEnqueued, 1);
    // The probe failed, so the worker never reached its running state.
    EXPECT_EQ(cTelemetry::Instance()->GetWorkerState(), cTelemetry::WORKER_NOT_STARTED);
}

TEST_F(TelemetryTest, EmptyServerSettingSendsNothingAndShutsDown) {
    gConfig.telemetry_server[0] = '\0';
    cTelemetry::Create();
    // With no server to name, the client fails by itself and needs no connection. TearDown then
    // destroys an instance in that state, which has to finish without hanging.
    cTelemetry::Start();
    ASSERT_TRUE(
        WaitUntil([] { return cTelemetry::Instance()->GetClient()->GetState() == cTelemetryClient::STATE_FAILED; }));
}

TEST_F(TelemetryTest, CrashFormQueuesWhileEnabledOnly) {
    cTelemetry::Create();
    // Unlike Report, this form tells its caller whether the record was taken.
    EXPECT_TRUE(cTelemetry::TryReport("gravemarch/crashes.php", "?x=1", 0));
    EXPECT_EQ(cTelemetry::Instance()->GetCounters().mEnqueued, 1);
    gConfig.enable_telemetry = 0;
    EXPECT_FALSE(cTelemetry::TryReport("gravemarch/crashes.php", "?x=1", 0));
}

}  // namespace
