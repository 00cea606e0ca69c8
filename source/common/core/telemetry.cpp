// The telemetry queue, its worker thread and the HTTP client that sends one record per connection.
#include "source/common/core/telemetry.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "platform/sockets/sockets.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"

// Queues text records from game threads and sends them from one worker thread, each as an HTTP GET
// on a connection of its own. Report and TryReport build the record on the caller's stack, copy it
// into mQueue under mQueueMutex and release mWakeUp once per record; the worker handles at most
// one record per wake. Create comes first, then Start, which launches the worker only while
// sending is enabled. Destroy sets the stop state, wakes the worker and joins it before the object
// is deleted. ReportFields escapes names and values on the way in and also triggers the periodic
// statistics record.
cTelemetry* cTelemetry::mInstance = nullptr;

namespace {

const char* const INVALID_CHANGELIST = "INVALID_CHANGELIST";
const char* const STATISTICS_PAGE = "gravemarch/telemetrystats.php";
bool gChangeListSet = false;
// Zero means no override. The worker reads it once, when it opens the client, so a value set after
// that has no effect on the running worker.
uint16_t gPortOverride = 0;
cTelemetry::tClock gClock = nullptr;

float Now() { return gClock ? gClock() : GetSecondsSinceStart(); }

// The sender is only ever on while the key asks for it, and never in the delivered configuration.
bool IsSendingEnabled() { return gConfig.enable_telemetry && !gFinal; }

// Appends text to a terminated buffer of `size` bytes, cutting at the end.
void Append(char* buffer, size_t size, const char* text) {
    // The buffer must already be terminated, since the new text starts at its current end. One
    // byte stays reserved for the terminator: a 1024-byte record holds at most 1023 characters,
    // and a full buffer is left as it is.
    size_t used = std::strlen(buffer);
    while (*text && used + 1 < size) buffer[used++] = *text++;
    buffer[used] = '\0';
}

bool PassesUnescaped(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '-':
        case '.':
        case '_':
        case 127: return true;
        // The characters that structure a query, such as '&', '=', '%' and the space, end up here,
        // so a value cannot split into extra fields: "a b&c" becomes "a%20b%26c".
        default: return false;
    }
}

}  // namespace

void EscapeUrlText(const char* text, char* out) {
    static const char HEX[] = "0123456789abcdef";
    size_t written = 0;
    if (text) {
        // The limit is tested before a whole character or escape is written, so an escape is never
        // cut in half. The last pass can start at 187 and end at 190, which leaves room for the
        // terminator.
        for (; *text && written < TELEMETRY_ESCAPED_SIZE - 4; ++text) {
            // Where char is signed, a byte above 127 would be negative and c >> 4 would index
            // before HEX. As unsigned, the byte 0xe9 gives "%e9".
            const unsigned char c = static_cast<unsigned char>(*text);
            if (PassesUnescaped(c)) {
                out[written++] = static_cast<char>(c);
            } else {
                out[written++] = '%';
                out[written++] = HEX[c >> 4];
                out[written++] = HEX[c & 15];
            }
        }
    }
    out[written] = '\0';
}

const char* GetSkuName() { return "pc"; }

// Not the same gate as IsSendingEnabled. Reporting code asks this one before it builds an event,
// while ReportFields and Report check the other, so with this true and the key off an event is
// formatted and then dropped.
bool IsTelemetryEnabled() {
    return gChangelistRead || gConfig.soak_test_timer_expired_DONT_USE || gConfig.enable_kxr_soak_test;
}

// ---- cTelemetryClient ----

bool cTelemetryClient::Open(const char* host, uint16_t port) {
    mPort = port;
    mHost[0] = '\0';
    // Only the name is stored here, without network traffic. A null host becomes the empty string,
    // for which Probe finds no address and fails.
    Append(mHost, sizeof(mHost), host ? host : "");
    mState = STATE_IDLE;
    return true;
}

// Nothing is held between requests: Probe and SendBuffer each close the socket they create.
void cTelemetryClient::Close() {}

// Tries the host as a numeric address first and looks it up by name only if that fails, then
// connects to the addresses in turn. The first one that accepts is kept in mServerAddress, which
// later sends use without another lookup.
bool cTelemetryClient::Probe(const volatile int32_t* stop) {
    uint32_t addresses[sockets::MAX_LOOKUP_ADDRESSES];
    int32_t count = 0;
    if (sockets::ParseAddress(mHost, &addresses[0])) {
        count = 1;
    } else if (mHost[0]) {
        sockets::cNameLookup* lookup = sockets::StartNameLookup(mHost);
        if (lookup && sockets::WaitNameLookup(lookup, TELEMETRY_LOOKUP_TIMEOUT_MS))
            count = sockets::GetNameLookupAddresses(lookup, addresses, sockets::MAX_LOOKUP_ADDRESSES);
        else
            mLastError = sockets::SOCKET_ERROR_TIMED_OUT;
        sockets::ReleaseNameLookup(lookup);
    }
    // A stop seen here ends the loop like a failed probe, so the worker returns without entering
    // its send loop. Shutdown then waits for at most the connect already in progress.
    for (int32_t i = 0; i < count && !(stop && *stop == cTelemetry::WORKER_STOP); ++i) {
        const int32_t socket = sockets::CreateSocket(sockets::eSocketKind::Stream);
        if (socket == sockets::INVALID_SOCKET) {
            mLastError = sockets::GetLastError();
            break;
        }
        const bool connected =
            sockets::ConnectWithTimeout(socket, {addresses[i], mPort}, TELEMETRY_CONNECT_TIMEOUT_MS) == 0;
        // The error is read before the socket is closed, so that the close cannot replace it.
        if (!connected) mLastError = sockets::GetLastError();
        // Nothing is sent on the probe's connection; every record gets its own.
        sockets::Close(socket);
        if (connected) {
            mServerAddress = addresses[i];
            return true;
        }
    }
    mState = STATE_FAILED;
    return false;
}

bool cTelemetryClient::SendRequest(const char* host, const char* record) {
    if (mState == STATE_SENDING) return false;
    mState = STATE_SENDING;
    // The longest record has 1023 characters; with 4 before it and 14 after it the request has
    // 1041, which fits the 1537-byte buffer. BuildRecord has already put the leading "/" in front.
    std::snprintf(mSendBuffer, sizeof(mSendBuffer), "GET %s HTTP/1.0 \r\n\r\n", record);
    // Compares pointers, not text: if the caller passed mHost itself, clearing it would erase the
    // source before the copy.
    if (host != mHost) {
        mHost[0] = '\0';
        Append(mHost, sizeof(mHost), host);
    }
    return SendBuffer();
}

bool cTelemetryClient::SendBuffer() {
    const int32_t socket = sockets::CreateSocket(sockets::eSocketKind::Stream);
    bool sent = false;
    if (socket != sockets::INVALID_SOCKET) {
        const size_t length = std::strlen(mSendBuffer);
        // The && keeps anything from being sent without a connection, and a partial send counts as
        // a failure because the result must equal the full length.
        sent = sockets::ConnectWithTimeout(socket, {mServerAddress, mPort}, TELEMETRY_CONNECT_TIMEOUT_MS) == 0 &&
               sockets::SendAll(socket, mSendBuffer, length, TELEMETRY_SEND_TIMEOUT_MS) == static_cast<int32_t>(length);
        if (!sent) mLastError = sockets::GetLastError();
        // The reply is not read, so success means that the request was handed over, not that the
        // server accepted it.
        sockets::Shutdown(socket, sockets::eShutdown::Both);
        sockets::Close(socket);
    } else {
        mLastError = sockets::GetLastError();
    }
    // A failure lasts: the worker calls SendRequest only while the state is not failed, so after
    // one failed send it discards the records that follow.
    mState = sent ? STATE_SUCCEEDED : STATE_FAILED;
    return sent;
}

// ---- cTelemetry ----

cTelemetry::cTelemetry() {
    mQueue.Init(TELEMETRY_QUEUE_SLOTS, MAP_NETWORK, 0, MEM_PERM);
    // The client exists only if sending was enabled at creation. Start checks for it, so turning
    // the key on later does not start a worker.
    if (IsSendingEnabled()) mClient = new (MAP_NETWORK, 0, MEM_PERM) cTelemetryClient;
    Append(mChangeList, sizeof(mChangeList), INVALID_CHANGELIST);
    mStatisticsClock = Now();
    mStatisticsInterval = TELEMETRY_FIRST_STATISTICS_INTERVAL;
}

cTelemetry::~cTelemetry() { delete mClient; }

void cTelemetry::Create() {
    if (mInstance) return;
    mInstance = new (MAP_NETWORK, 0, MEM_PERM) cTelemetry;
}

void cTelemetry::Start() {
    cTelemetry* self = mInstance;
    if (!self || !IsSendingEnabled() || !self->mClient) return;
    // A negative index means no thread. A second Start keeps the running worker and only restarts
    // the statistics interval.
    if (self->mWorker < 0)
        self->mWorker = CreateThreadWrapper(TelemetryWorker, kernel::THREAD_PRIORITY_NORMAL, self,
                                            "cTelemetryWorkerThread", 0x8000);
    self->mStatisticsClock = Now();
    self->mStatisticsInterval = TELEMETRY_FIRST_STATISTICS_INTERVAL;
}

void cTelemetry::Destroy() {
    cTelemetry* self = mInstance;
    if (!self) return;
    self->mChangeList[0] = '\0';
    {
        cMutexLock lock(self->mStateMutex);
        self->mWorkerState = WORKER_STOP;
    }
    // Released after the stop state is set, because the worker reads the state once per wake;
    // woken earlier, it could see the old state and wait again. It checks for the stop before
    // taking a record, so records still queued are dropped.
    self->mWakeUp.Release(1);
    // The worker's lookup, connects and sends are all bounded, so this join is too.
    if (self->mWorker >= 0) {
        // The join gives the index back: closing it as well could close a thread started since.
        JoinThread(self->mWorker);
        self->mWorker = -1;
    }
    if (self->mClient) self->mClient->Close();
    // The once-only rule of the changelist belongs to one telemetry lifetime.
    gChangeListSet = false;
    mInstance = nullptr;
    delete self;
}

void cTelemetry::SetChangeList(const char* text) {
    dbAssert(!gChangeListSet && "cTelemetry::SetChangeList() should never be called more than once");
    // Set before the checks below, so a call without an instance or with empty text also counts as
    // the one allowed call and leaves INVALID_CHANGELIST in place.
    gChangeListSet = true;
    cTelemetry* self = mInstance;
    if (!self || !text || !text[0]) return;
    self->mChangeList[0] = '\0';
    Append(self->mChangeList, sizeof(self->mChangeList), gConfig.telemetry_changelist_prefix);
    Append(self->mChangeList, sizeof(self->mChangeList), text);
}

const char* cTelemetry::GetChangeList() { return mInstance ? mInstance->mChangeList : INVALID_CHANGELIST; }

// Touches no shared state, so callers run it before taking the queue lock. The query is appended
// as it is; escaping is the caller's task.
void cTelemetry::BuildRecord(const char* page, const char* query, tTelemetryRecord& record) const {
    record.mText[0] = '/';
    record.mText[1] = '\0';
    Append(record.mText, sizeof(record.mText), page ? page : "");
    Append(record.mText, sizeof(record.mText), query ? query : "");
}

// The caller holds mQueueMutex. A full queue drops the new record and keeps the older ones, and
// mReports stays the sum of mEnqueued and mQueueFullDiscards.
void cTelemetry::Enqueue(const char* record) {
    ++mCounters.mReports;
    if (mQueue.Full()) {
        ++mCounters.mQueueFullDiscards;
        dbLog("cTelemetry::Report(): Queue is full, discarding telemetry data:\n");
        dbLog("%s\n", record);
        return;
    }
    ++mCounters.mEnqueued;
    tTelemetryRecord copy;
    // Copies all 1024 bytes whatever the text length, so the pointer must refer to the text of a
    // whole tTelemetryRecord, not to a shorter string.
    std::memcpy(copy.mText, record, TELEMETRY_RECORD_SIZE);
    mQueue.Enqueue(copy);
    mWakeUp.Release(1);
}

void cTelemetry::Report(const char* page, const char* query) {
    cTelemetry* self = mInstance;
    if (!self || !IsSendingEnabled()) return;
    tTelemetryRecord record;
    self->BuildRecord(page, query, record);
    cMutexLock lock(self->mQueueMutex);
    self->Enqueue(record.mText);
}

bool cTelemetry::TryReport(const char* page, const char* query, uint32_t milliseconds) {
    cTelemetry* self = mInstance;
    if (!self || !IsSendingEnabled()) return false;
    tTelemetryRecord record;
    self->BuildRecord(page, query, record);
    // Counts sleeps, not measured time: with 5 the lock is tried six times with five sleeps
    // between, and with 0 it is tried once.
    for (uint32_t waited = 0;; ++waited) {
        if (self->mQueueMutex.TryLock()) break;
        if (waited >= milliseconds) return false;
        kernel::Sleep(1);
    }
    // The full-queue log line formats text, which a crash handler must not do.
    ++self->mCounters.mReports;
    bool queued = false;
    if (self->mQueue.Full()) {
        ++self->mCounters.mQueueFullDiscards;
    } else {
        ++self->mCounters.mEnqueued;
        self->mQueue.Enqueue(record);
        queued = true;
    }
    self->mQueueMutex.Unlock();
    if (queued) self->mWakeUp.Release(1);
    return queued;
}

void cTelemetry::ReportStatistics() {
    cTelemetry* self = mInstance;
    if (!self) return;
    const float now = Now();
    const float since = now - self->mStatisticsClock;
    if (!(since > self->mStatisticsInterval)) return;
    // A copy taken under the lock, which is released before Report takes it again. The figures
    // therefore do not include the statistics record itself.
    tCounters counters = self->GetCounters();
    char query[TELEMETRY_RECORD_SIZE];
    std::snprintf(query, sizeof(query),
                  "?sku=%s&changelist=%s&secondssincelastreport=%d&reportcount=%d&enqueuecount=%d&dequeuecount=%d"
                  "&queuefulldiscardcount=%d&errordiscardcount=%d",
                  GetSkuName(), self->mChangeList, static_cast<int32_t>(since), counters.mReports, counters.mEnqueued,
                  counters.mDequeued, counters.mQueueFullDiscards, counters.mErrorDiscards);
    // Goes to Report directly, because ReportFields calls this method first and the clock moves on
    // only below.
    Report(STATISTICS_PAGE, query);
    self->mStatisticsClock = now;
    self->mStatisticsInterval = TELEMETRY_STATISTICS_INTERVAL;
}

void cTelemetry::ReportFields(const char* page, int32_t count, const cStringName* names, const cStringName* values,
                              bool addSku, bool addChangelist) {
    cTelemetry* self = mInstance;
    if (!self || !IsSendingEnabled()) return;
    ReportStatistics();
    char query[TELEMETRY_RECORD_SIZE] = {};
    char escaped[TELEMETRY_ESCAPED_SIZE];
    if (count > 0 && (!names || !values)) {
        dbAssert(names && values);
        count = 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        // The first field opens the query and the others extend it: a field "level" with the value
        // "a b" gives "?level=a%20b".
        Append(query, sizeof(query), i == 0 ? "?" : "&");
        EscapeUrlText(names[i].GetText(), escaped);
        Append(query, sizeof(query), escaped);
        Append(query, sizeof(query), "=");
        EscapeUrlText(values[i].GetText(), escaped);
        Append(query, sizeof(query), escaped);
    }
    if (addSku) {
        Append(query, sizeof(query), "&sku=");
        Append(query, sizeof(query), GetSkuName());
    }
    if (addChangelist) {
        Append(query, sizeof(query), "&changelist=");
        Append(query, sizeof(query), self->mChangeList);
    }
    Report(page, query);
}

cTelemetry::tCounters cTelemetry::GetCounters() {
    cMutexLock lock(mQueueMutex);
    return mCounters;
}

int32_t cTelemetry::GetWorkerState() {
    cMutexLock lock(mStateMutex);
    return mWorkerState;
}

void cTelemetry::SetPortOverride(uint16_t port) { gPortOverride = port; }
void cTelemetry::SetClock(tClock clock) { gClock = clock; }

void cTelemetry::SendNext() {
    tTelemetryRecord record;
    {
        cMutexLock lock(mQueueMutex);
        if (mQueue.Empty()) return;
        ++mCounters.mDequeued;
        record = mQueue.Dequeue();
    }
    // Runs after the lock is released, since a connect and a send can each take up to three
    // seconds and reporting threads would wait that long. A key turned off meanwhile drops the
    // record, which still counts as dequeued.
    if (IsSendingEnabled()) mClient->SendRequest(gConfig.telemetry_server, record.mText);
}

uint32_t cTelemetry::TelemetryWorker(void* parameter) {
    cTelemetry* self = static_cast<cTelemetry*>(parameter);
    cTelemetryClient* client = self->mClient;
    client->Open(gConfig.telemetry_server, gPortOverride ? gPortOverride : TELEMETRY_PORT);
    if (!client->Probe(&self->mWorkerState)) {
        dbLog("cTelemetry: no telemetry server at \"%s\" (error %d); nothing will be sent\n", gConfig.telemetry_server,
              client->GetLastError());
        return 0;
    }
    {
        cMutexLock lock(self->mStateMutex);
        // A stop requested during the probe stays requested.
        if (self->mWorkerState != WORKER_STOP) self->mWorkerState = WORKER_RUNNING;
    }
    for (;;) {
        // The semaphore keeps its count, so records queued during the probe each get their own
        // pass once the loop starts.
        self->mWakeUp.Wait();
        int32_t state;
        {
            cMutexLock lock(self->mStateMutex);
            state = self->mWorkerState;
        }
        if (state == WORKER_STOP) break;
        if (client->GetState() != cTelemetryClient::STATE_FAILED) {
            self->SendNext();
        } else {
            cMutexLock lock(self->mQueueMutex);
            if (!self->mQueue.Empty()) {
                // After a failed send, each wake discards one record, so the queue does not fill
                // up; these count as error discards and not as dequeued.
                ++self->mCounters.mErrorDiscards;
                self->mQueue.Dequeue();
            }
        }
    }
    return 0;
}
