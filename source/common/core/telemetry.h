// Telemetry reports: small fire-and-forget records (a page and a query) queued by any thread and sent
// by a worker thread, one HTTP/1.0 GET each, to the server named by "telemetry_server".
// The requests are plain, unauthenticated HTTP and carry the changelist, session ids (which hold the
// machine's address), player names, assertions and crash stacks: telemetry is off unless
// "enable_telemetry" is set, and always off while gFinal is on (the delivered configuration).
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/queue.h"

class cStringName;

constexpr uint16_t TELEMETRY_PORT = 4401;
constexpr int32_t TELEMETRY_RECORD_SIZE = 1024;  // "/" + page + query and the terminator
constexpr int32_t TELEMETRY_QUEUE_SLOTS = 64;    // one stays free: 63 records wait at most
constexpr int32_t TELEMETRY_SEND_BUFFER_SIZE = 1537;
constexpr int32_t TELEMETRY_HOST_SIZE = 128;
constexpr int32_t TELEMETRY_CHANGELIST_SIZE = 64;
constexpr int32_t TELEMETRY_ESCAPED_SIZE = 192;
constexpr float TELEMETRY_FIRST_STATISTICS_INTERVAL = 300.0f;
constexpr float TELEMETRY_STATISTICS_INTERVAL = 1800.0f;
// Every wait of the worker is bounded, so that shutdown never waits for ever on it.
constexpr uint32_t TELEMETRY_LOOKUP_TIMEOUT_MS = 5000;
constexpr uint32_t TELEMETRY_CONNECT_TIMEOUT_MS = 3000;
constexpr uint32_t TELEMETRY_SEND_TIMEOUT_MS = 3000;

// Escapes a text for a query: letters, digits, ! ' ( ) * - . _ and the byte 127 pass; every other byte
// becomes "%" and two lower-case hex digits. Escaping stops once 188 characters are written, so the
// result holds at most 190 characters; `out` has TELEMETRY_ESCAPED_SIZE bytes.
void EscapeUrlText(const char* text, char* out);
const char* GetSkuName();  // "pc"

// Telemetry reporting is wanted: "cl.txt" was read, or a soak test runs.
bool IsTelemetryEnabled();

struct tTelemetryRecord {
    char mText[TELEMETRY_RECORD_SIZE];
};

class cTelemetryClient {
public:
    enum eState : int32_t { STATE_IDLE = 0, STATE_SENDING = 1, STATE_SUCCEEDED = 2, STATE_FAILED = 3 };

    bool Open(const char* host, uint16_t port);
    void Close();
    // Finds the server and checks that it accepts a connection; false sets the state to failed.
    // `stop` is read between attempts so that a shutdown cuts a long probe short.
    bool Probe(const volatile int32_t* stop);
    // One GET of the record on a connection of its own; false sets the state to failed.
    bool SendRequest(const char* host, const char* record);

    int32_t GetState() const { return mState; }
    int32_t GetLastError() const { return mLastError; }

private:
    bool SendBuffer();

    volatile int32_t mState = STATE_IDLE;
    char mSendBuffer[TELEMETRY_SEND_BUFFER_SIZE] = {};
    char mHost[TELEMETRY_HOST_SIZE] = {};
    uint16_t mPort = TELEMETRY_PORT;
    int32_t mLastError = 0;
    uint32_t mServerAddress = 0;  // host order
};

class cTelemetry {
public:
    enum eWorkerState : int32_t { WORKER_NOT_STARTED = 0, WORKER_RUNNING = 1, WORKER_STOP = 2 };

    struct tCounters {
        int32_t mReports = 0;
        int32_t mEnqueued = 0;
        int32_t mDequeued = 0;
        int32_t mQueueFullDiscards = 0;
        int32_t mErrorDiscards = 0;
    };

    static void Create();
    static void Start();
    static void Destroy();
    static cTelemetry* Instance() { return mInstance; }

    static void SetChangeList(const char* text);
    static const char* GetChangeList();

    // Callable from any thread.
    static void Report(const char* page, const char* query);
    static void ReportFields(const char* page, int32_t count, const cStringName* names, const cStringName* values,
                             bool addSku, bool addChangelist);
    // The crash handler's form: the queue lock is only tried for at most the time-out, and nothing is
    // allocated, so a crash that happened under the lock skips the post instead of deadlocking.
    static bool TryReport(const char* page, const char* query, uint32_t milliseconds);
    static void ReportStatistics();

    tCounters GetCounters();
    int32_t GetWorkerState();
    const cTelemetryClient* GetClient() const { return mClient; }

    // For tests: the server port (4401 is fixed in the game) and the statistics clock.
    static void SetPortOverride(uint16_t port);
    using tClock = float (*)();
    static void SetClock(tClock clock);

private:
    cTelemetry();
    ~cTelemetry();
    static uint32_t TelemetryWorker(void* parameter);
    void SendNext();
    void Enqueue(const char* record);
    void BuildRecord(const char* page, const char* query, tTelemetryRecord& record) const;

    static cTelemetry* mInstance;

    cMutex mQueueMutex{"cTelemetry::mTelemetryQueueMutex"};
    cTelemetryClient* mClient = nullptr;
    cQueue<tTelemetryRecord> mQueue;
    cSemaphore mWakeUp{0};
    int32_t mWorker = -1;
    cMutex mStateMutex{"cTelemetry::mTelemetryStateMutex"};
    volatile int32_t mWorkerState = WORKER_NOT_STARTED;
    char mChangeList[TELEMETRY_CHANGELIST_SIZE] = {};
    float mStatisticsClock = 0.0f;
    float mStatisticsInterval = TELEMETRY_FIRST_STATISTICS_INTERVAL;
    tCounters mCounters;
};
