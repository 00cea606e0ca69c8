// Handlers, the message queue and the dispatcher.
#include "library/audiolib/common/audiomessagehandler.h"

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/streamingsystem.h"
#include "library/systemlib/common/timer.h"

// Carries audio messages from posting threads to the thread that runs a dispatcher. Registering a
// handler puts the dispatcher's index into its token, and that token later serves both to choose
// the dispatcher and to look the handler up in its registry. Post copies a message into a ring
// queue, and Dispatch or DispatchBatched takes it out and hands it to the handler, or to the
// dispatcher itself for destination 0. One mutex guards the queue, the registry and the running
// flag, and it is released before a handler runs. A dispatcher needs InitQueue and Start before it
// can take posts.
std::atomic<uint32_t> cAudioMessageHandler::sHandlerIdCounter{0};
std::atomic<int32_t> cAudioMessageDispatcher::sDispatcherCounter{0};
std::atomic<cAudioMessageDispatcher*> cAudioMessageDispatcher::sDispatchers[AUDIO_DISPATCHER_TABLE_SIZE] = {};

namespace {
// A token is a handler id in the low 28 bits and a dispatcher index in the top 4: id 5 on
// dispatcher 2 is 0x20000005.
constexpr uint32_t HANDLER_ID_MASK = 0x0fffffffu;
std::atomic<cStreamingSystem*> gAudioStreamingSystem{nullptr};

int32_t NowMs() { return static_cast<int32_t>(GetSecondsSinceStart() * 1000.0f); }

// Only dispatchers 1 and 2 can be named by a token.
cAudioMessageDispatcher* DispatcherOfToken(int32_t token) {
    // An unregistered handler has zero top bits, so its token finds no dispatcher here even when
    // table entry 0 is filled.
    const int32_t index = cAudioMessageHandler::DispatcherIndexOf(token);
    return index == 1 || index == 2 ? cAudioMessageDispatcher::GetDispatcher(index) : nullptr;
}
}  // namespace

void SetAudioStreamingSystem(cStreamingSystem* system) { gAudioStreamingSystem.store(system); }
cStreamingSystem* GetAudioStreamingSystem() { return gAudioStreamingSystem.load(); }

// ---- Handlers ----

cAudioMessageHandler::cAudioMessageHandler()
    : mTokenBits(static_cast<int32_t>((sHandlerIdCounter.fetch_add(1) + 1) & HANDLER_ID_MASK)) {}

cAudioMessageHandler::~cAudioMessageHandler() {
    if (cAudioMessageDispatcher* dispatcher = DispatcherOfToken(mTokenBits)) dispatcher->UnregisterHandler(this);
}

// The owner is the thread that called Start on the handler's dispatcher; an unregistered handler
// gets false on any thread.
bool cAudioMessageHandler::IsOnOwnerThread() const {
    const cAudioMessageDispatcher* dispatcher = DispatcherOfToken(mTokenBits);
    return dispatcher != nullptr && dispatcher->GetOwnerThread() == GetCurrentThreadIndex();
}

void tAudioHandlerToken::Read(const cAudioMessage& message, const char* name, int32_t index) {
    cAudioVariant value;
    // A missing field gives INVALID_HANDLE, so a token left from an earlier Read does not survive.
    mTokenBits = message.FindVariant(name, value, index) ? value.AsInt() : INVALID_HANDLE;
}

bool tAudioHandlerToken::IsValid() const {
    dbAssert(mTokenBits != INVALID_HANDLE);
    return mTokenBits != INVALID_HANDLE;
}

// ---- The queue ----

bool cAudioQueue::Init(int32_t capacity, eMemAnalysisPool pool, int32_t heap, uint32_t mode, const char* name) {
    // Initialising a queue again drops what it still holds. Capacity stays 0 until the slots
    // exist, so after a failed Init both Push and Pop refuse.
    Free();
    mName = name != nullptr ? name : "";
    if (capacity <= 0) return false;
    mSlots = new (pool, heap, mode) tSlot[static_cast<size_t>(capacity)];
    if (mSlots == nullptr) return false;
    mCapacity = capacity;
    return true;
}

void cAudioQueue::Free() {
    // Destroying the slots also drops the field references of messages that were never delivered.
    delete[] mSlots;
    mSlots = nullptr;
    mCapacity = mRead = mWrite = 0;
}

bool cAudioQueue::Push(const cAudioMessage& message, int32_t destination, int32_t requestId) {
    // One slot stays empty so that equal indices can mean an empty queue: a capacity of 8 holds 7
    // messages.
    if (mCapacity == 0 || (mWrite + 1) % mCapacity == mRead) {
        AudioLibLog(AUDIOLOG_MESSAGING, AUDIOLOG_ERROR, "Error: Audio message pool exhausted.  Dropping message.");
        return false;
    }
    tSlot& slot = mSlots[mWrite];
    slot.mMessage = message;
    // The id is stored in the field list, which the slot shares with the poster's copy; a message
    // without a list carries no id.
    if (requestId != -1) slot.mMessage.SetReqID(requestId);
    slot.mDestination = destination;
    mWrite = (mWrite + 1) % mCapacity;
    return true;
}

bool cAudioQueue::Pop(cAudioMessage& message, int32_t& destination) {
    if (mCapacity == 0 || mRead == mWrite) return false;
    tSlot& slot = mSlots[mRead];
    message = slot.mMessage;
    destination = slot.mDestination;
    // Without this the slot would hold on to the field list until a later Push overwrote it,
    // keeping its fields out of the pool.
    slot.mMessage.ReleaseFields();
    mRead = (mRead + 1) % mCapacity;
    return true;
}

int32_t cAudioQueue::Count() const {
    if (mCapacity == 0) return 0;
    // The difference is negative once the write index has wrapped: read 6, write 1 and capacity 8
    // give -5, hence 3 messages.
    int32_t count = mWrite - mRead;
    return count < 0 ? count + mCapacity : count;
}

// ---- The dispatcher ----

cAudioMessageDispatcher::cAudioMessageDispatcher() : mForwardTarget(this) {
    // Indices start at 1, and the first two dispatchers made enter themselves in the table. Entry
    // 0 is filled only through SetDispatcher.
    const int32_t index = sDispatcherCounter.fetch_add(1) + 1;
    mIndex = static_cast<uint8_t>(index);
    if (index == 1 || index == 2) sDispatchers[index].store(this);
}

cAudioMessageDispatcher::~cAudioMessageDispatcher() {
    for (std::atomic<cAudioMessageDispatcher*>& entry : sDispatchers) {
        // A failed exchange overwrites its expected value, so it is set afresh for each entry.
        // Comparing first leaves entries that name another dispatcher alone.
        cAudioMessageDispatcher* self = this;
        entry.compare_exchange_strong(self, nullptr);
    }
    cMutexLock hold(mMutexMsgQueue);
    mRunning = 0;
    mRegistry.Clear();
    mMsgQueue.Free();
}

cAudioMessageDispatcher* cAudioMessageDispatcher::GetDispatcher(int32_t index) {
    return index >= 0 && index < AUDIO_DISPATCHER_TABLE_SIZE ? sDispatchers[index].load() : nullptr;
}

void cAudioMessageDispatcher::SetDispatcher(int32_t index, cAudioMessageDispatcher* dispatcher) {
    if (index >= 0 && index < AUDIO_DISPATCHER_TABLE_SIZE) sDispatchers[index].store(dispatcher);
}

void cAudioMessageDispatcher::HandleMessage(cAudioMessage& message) {
    // The target starts as the dispatcher itself, which means no forwarding; without the second
    // test the call would recurse forever.
    if (mForwardTarget != nullptr && mForwardTarget != this) mForwardTarget->HandleMessage(message);
}

bool cAudioMessageDispatcher::InitQueue(int32_t capacity) {
    cMutexLock hold(mMutexMsgQueue);
    return mMsgQueue.Init(capacity, MAP_AUDIO, GetAudioHeap(), MEM_PERM, "cAudioMessageDispatcher::mMsgQueue");
}

void cAudioMessageDispatcher::Stop() {
    cMutexLock hold(mMutexMsgQueue);
    // Stop frees the slots as well as the messages, so InitQueue must run again before a restarted
    // dispatcher can queue anything.
    mMsgQueue.Free();
    mRunning = 0;
}

void cAudioMessageDispatcher::Start() {
    // Call Start on the thread that will dispatch, because Post compares against this index to
    // decide whether to drain the queue itself. It is stored before the running flag, so a poster
    // that sees the flag also sees the owner.
    mOwnerThread.store(GetCurrentThreadIndex());
    cMutexLock hold(mMutexMsgQueue);
    mRunning = 1;
}

// This version accepts any message and leaves the result at the -1 that Post set; returning false
// would make Post end at once with the result.
bool cAudioMessageDispatcher::AcceptPost(cAudioMessage&, int32_t&, cAudioMessage*) { return true; }

bool cAudioMessageDispatcher::IsRunning() {
    cMutexLock hold(mMutexMsgQueue);
    return mRunning == 1;
}

int32_t cAudioMessageDispatcher::GetQueuedCount() {
    cMutexLock hold(mMutexMsgQueue);
    return mMsgQueue.Count();
}

int32_t cAudioMessageDispatcher::GetQueueCapacity() {
    cMutexLock hold(mMutexMsgQueue);
    return mMsgQueue.GetCapacity();
}

bool cAudioMessageDispatcher::IsRegistered(int32_t token) {
    cMutexLock hold(mMutexMsgQueue);
    return mRegistry.FindObject(static_cast<uint32_t>(token)) != nullptr;
}

void cAudioMessageDispatcher::RegisterHandler(cAudioMessageHandler* handler) {
    // A handler whose token already names a live dispatcher keeps it; to move it, unregister it
    // first.
    if (handler == nullptr || DispatcherOfToken(handler->GetToken()) != nullptr) return;
    cMutexLock hold(mMutexMsgQueue);
    const uint32_t id = static_cast<uint32_t>(handler->GetToken()) & HANDLER_ID_MASK;
    const uint32_t token = id | (static_cast<uint32_t>(mIndex & 0x0f) << 28);
    handler->SetToken(static_cast<int32_t>(token));
    mRegistry.Set(token, cAudioVariant::Object(handler));
}

void cAudioMessageDispatcher::UnregisterHandler(cAudioMessageHandler* handler) {
    if (handler == nullptr) return;
    cMutexLock hold(mMutexMsgQueue);
    // The id survives and only the dispatcher bits go, so registering again with the same
    // dispatcher yields the same token.
    handler->SetToken(static_cast<int32_t>(static_cast<uint32_t>(handler->GetToken()) & HANDLER_ID_MASK));
    mRegistry.RemoveEqual(cAudioVariant::Object(handler));
}

int32_t cAudioMessageDispatcher::Post(const cAudioMessage& message, int32_t destination, cAudioMessage* reply,
                                      int32_t timeoutMs) {
    {
        cMutexLock hold(mMutexMsgQueue);
        // An early way out before the message is copied. The flag is tested again at the push,
        // since the lock is not held in between and Stop may run meanwhile.
        if (mRunning != 1) return -1;
    }
    cAudioMessage copy(message);
    int32_t result = -1;
    if (!AcceptPost(copy, result, reply)) return result;
    // The target must be set before the push, because another thread may deliver the message as
    // soon as it is queued.
    if (reply != nullptr) copy.SetReplyTarget(reply);
    {
        cMutexLock hold(mMutexMsgQueue);
        if (mRunning == 1) {
            if (mMsgQueue.Push(copy, destination, result)) mPostedCount.fetch_add(1, std::memory_order_relaxed);
        } else {
            AudioLibLog(AUDIOLOG_MESSAGING, AUDIOLOG_WARNING, "Warning: Message dropped (dispatcher is not running).");
        }
    }
    if (reply == nullptr) return result;

    const int32_t self = GetCurrentThreadIndex();
    const int32_t start = NowMs();
    bool replied = false;
    for (int32_t now = start;; now = NowMs()) {
        {
            cMutexLock hold(GetReplyMutex());
            // The copy shares its field list with the queued message, so a reply made through that
            // one shows up here.
            cAudioFieldList* list = copy.GetFieldList();
            replied = list != nullptr && list->mReplied != 0;
        }
        // The reply is tested before the clock, so an answer found at the deadline still counts. A
        // limit of 0 checks once and never dispatches; with 50, a wait begun at 1000 ends at the
        // first check at 1050 or later.
        if (replied || now - start >= timeoutMs) break;
        if (self == mOwnerThread.load()) {
            // A handler that posts to its own dispatcher and waits drains the queue itself.
            Dispatch();
        } else {
            if (cStreamingSystem* streaming = GetAudioStreamingSystem()) streaming->DeliverFinished(0, true);
            // File and decompression completions are delivered only by the owner thread of
            // dispatcher 0; other waiting threads skip them.
            const cAudioMessageDispatcher* own = GetDispatcher(0);
            if (own != nullptr && own->GetOwnerThread() == self) {
                if (cAsyncFileSystemWithCallbacks* files = GetAsyncFileSystemWithCallbacks()) files->Update(0, true);
                if (cAsyncDecompressQueue* decompress = GetAsyncDecompressQueue())
                    decompress->DispatchCompleted(0, true);
            }
            SleepMs(1, false);
        }
    }
    // The queued copy still names the reply message, which lives on this stack: forget it before
    // returning, so that a late answer (or a later post of the same fields) writes into nothing.
    copy.ClearReplyTarget();
    if (!replied) {
        copy.ReleaseFields();
        return AudioResult::ERROR_MSG_TIMEOUT;
    }
    return result;
}

void cAudioMessageDispatcher::Deliver(cAudioMessage& message, int32_t destination) {
    if (destination == 0) {
        HandleMessage(message);
        return;
    }
    cAudioMessageHandler* handler = nullptr;
    {
        cMutexLock hold(mMutexMsgQueue);
        // The lock covers just the lookup, so the handler can post to this dispatcher in turn. A
        // message whose handler has been unregistered is dropped silently.
        handler = static_cast<cAudioMessageHandler*>(mRegistry.FindObject(static_cast<uint32_t>(destination)));
    }
    if (handler != nullptr) handler->HandleMessage(message);
}

void cAudioMessageDispatcher::Dispatch() {
    int32_t total = 0;
    {
        cMutexLock hold(mMutexMsgQueue);
        // The count is taken once, so handlers that keep posting cannot prolong the pass without
        // end: with 3 queued and one more posted by the first handler, 3 are delivered and 1
        // waits.
        total = mMsgQueue.Count();
    }
    int32_t delivered = 0;
    while (delivered < total) {
        cAudioMessage message;
        int32_t destination = 0;
        {
            cMutexLock hold(mMutexMsgQueue);
            // The queue can run dry early, through Stop or through a handler that waits. If A of
            // A, B, C posts D and waits for its reply, the nested Dispatch may take B, C and D,
            // and this loop ends after A.
            if (!mMsgQueue.Pop(message, destination)) break;
        }
        Deliver(message, destination);
        ++delivered;
    }
    mDispatchedCount.fetch_add(delivered, std::memory_order_relaxed);
}

void cAudioMessageDispatcher::DispatchBatched() {
    int32_t total = 0;
    {
        cMutexLock hold(mMutexMsgQueue);
        total = mMsgQueue.Count();
    }
    cAudioMessage batch[BATCH_SIZE];
    int32_t destinations[BATCH_SIZE];
    int32_t taken = 0;
    while (taken < total) {
        int32_t count = 0;
        {
            cMutexLock hold(mMutexMsgQueue);
            // Taking several messages under one lock saves locking per message. If BATCH_SIZE were
            // 4, 10 messages would go as 4, 4 and 2. Messages already taken are still delivered
            // when Stop empties the queue.
            const int32_t wanted = total - taken < BATCH_SIZE ? total - taken : BATCH_SIZE;
            while (count < wanted && mMsgQueue.Pop(batch[count], destinations[count])) ++count;
        }
        if (count == 0) break;  // the queue was stopped meanwhile
        for (int32_t i = 0; i < count; ++i) {
            Deliver(batch[i], destinations[i]);
            // Returns this message's reference before the next handler runs rather than when the
            // slot is refilled.
            batch[i].ReleaseFields();
        }
        taken += count;
    }
    mDispatchedCount.fetch_add(total, std::memory_order_relaxed);
}

int32_t PostToHandler(const cAudioMessage& message, int32_t token) {
    cAudioMessageDispatcher* dispatcher = DispatcherOfToken(token);
    if (dispatcher == nullptr) return -1;
    // No reply is asked for, so Post returns without waiting and the time limit plays no part.
    return dispatcher->Post(message, token, nullptr, AUDIO_NO_TIME_LIMIT);
}

int32_t PostToHandler(const cAudioMessage& message, const tAudioHandlerToken& token) {
    if (!token.IsValid()) return -1;
    return PostToHandler(message, token.mTokenBits);
}
