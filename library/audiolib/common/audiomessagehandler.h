// Message handlers and dispatchers. A dispatcher owns a fixed ring of queued messages with their
// destination tokens, a lock and a registry of handlers by token; the thread that owns it drains the
// ring and hands each message to its handler. A handler's token is a 28-bit id with the index of the
// dispatcher it is registered with in the top 4 bits; only dispatchers 1 and 2 can be addressed.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/sortedpairarray.h"  // INVALID_HANDLE

constexpr int32_t AUDIO_NO_TIME_LIMIT = 0x7fffffff;
constexpr int32_t AUDIO_DISPATCHER_TABLE_SIZE = 3;

class cAudioMessagingTestReset;

class cAudioMessageHandler {
public:
    cAudioMessageHandler();
    // Leaves the dispatcher it is registered with.
    virtual ~cAudioMessageHandler();
    cAudioMessageHandler(const cAudioMessageHandler&) = delete;
    cAudioMessageHandler& operator=(const cAudioMessageHandler&) = delete;

    virtual void HandleMessage(cAudioMessage& /*message*/) {}

    int32_t GetToken() const { return mTokenBits; }
    void SetToken(int32_t token) { mTokenBits = token; }
    // The index of the dispatcher the token names: its top 4 bits.
    static int32_t DispatcherIndexOf(int32_t token) { return static_cast<int32_t>(static_cast<uint32_t>(token) >> 28); }
    // True on the owner thread of the dispatcher (1 or 2) this handler is registered with.
    bool IsOnOwnerThread() const;

protected:
    int32_t mTokenBits;

private:
    friend class cAudioMessagingTestReset;
    static std::atomic<uint32_t> sHandlerIdCounter;
};

// A handler token read back from a message field.
struct tAudioHandlerToken {
    int32_t mTokenBits = INVALID_HANDLE;

    tAudioHandlerToken() = default;
    explicit tAudioHandlerToken(int32_t token) : mTokenBits(token) {}
    // The index-th field of the name, converted to an integer whatever its type; -1 when absent.
    void Read(const cAudioMessage& message, const char* name, int32_t index = 0);
    // False, after the assertion, for INVALID_HANDLE: nothing is looked up or called through it.
    bool IsValid() const;
};

// A fixed ring of message copies (each sharing its poster's field list) and their destinations. One
// slot always stays empty: a ring of N slots holds N - 1 messages.
class cAudioQueue {
public:
    cAudioQueue() = default;
    ~cAudioQueue() { Free(); }
    cAudioQueue(const cAudioQueue&) = delete;
    cAudioQueue& operator=(const cAudioQueue&) = delete;

    // No slots when the allocation fails.
    bool Init(int32_t capacity, eMemAnalysisPool pool, int32_t heap, uint32_t mode, const char* name);
    // Releases the queued messages and the slots; the capacity becomes 0.
    void Free();
    // False, after "Error: Audio message pool exhausted.  Dropping message.", when the ring is full.
    bool Push(const cAudioMessage& message, int32_t destination, int32_t requestId);
    bool Pop(cAudioMessage& message, int32_t& destination);
    int32_t Count() const;
    int32_t GetCapacity() const { return mCapacity; }
    const char* GetName() const { return mName; }

private:
    struct tSlot {
        cAudioMessage mMessage;
        int32_t mDestination = 0;
    };
    tSlot* mSlots = nullptr;
    int32_t mCapacity = 0;
    int32_t mRead = 0;
    int32_t mWrite = 0;
    const char* mName = "";
};

class cAudioMessageDispatcher : public cAudioMessageHandler {
public:
    static constexpr int32_t BATCH_SIZE = 64;

    cAudioMessageDispatcher();
    ~cAudioMessageDispatcher() override;

    // Hands the message to the forward target unless that is the dispatcher itself.
    void HandleMessage(cAudioMessage& message) override;
    virtual bool InitQueue(int32_t capacity);
    // Frees the queue (releasing the messages in it) and refuses posts from then on.
    virtual void Stop();
    // The calling thread becomes the owner that drains the queue; posts are accepted.
    virtual void Start();
    // Decides on the posting thread whether a message is queued; the result is the post's answer.
    virtual bool AcceptPost(cAudioMessage& message, int32_t& result, cAudioMessage* reply);

    void RegisterHandler(cAudioMessageHandler* handler);
    void UnregisterHandler(cAudioMessageHandler* handler);
    // The one posting operation. With a reply message the poster waits up to the time-out for the answer.
    int32_t Post(const cAudioMessage& message, int32_t destination, cAudioMessage* reply, int32_t timeoutMs);
    // Drains on the owner thread one message at a time, or in batches of 64; messages posted meanwhile
    // wait for the next drain.
    void Dispatch();
    void DispatchBatched();

    void SetForwardTarget(cAudioMessageHandler* target) { mForwardTarget = target; }
    int32_t GetOwnerThread() const { return mOwnerThread; }
    bool IsRunning();
    int32_t GetIndex() const { return mIndex; }
    int32_t GetPostedCount() const { return mPostedCount.load(std::memory_order_relaxed); }
    int32_t GetDispatchedCount() const { return mDispatchedCount.load(std::memory_order_relaxed); }
    int32_t GetQueuedCount();
    int32_t GetQueueCapacity();
    bool IsRegistered(int32_t token);

    // The dispatcher table: entries 1 and 2 are the first two dispatchers made; entry 0 the engine's own.
    static cAudioMessageDispatcher* GetDispatcher(int32_t index);
    static void SetDispatcher(int32_t index, cAudioMessageDispatcher* dispatcher);

protected:
    // Hands one popped message to its destination: 0 this dispatcher, else a registered handler.
    void Deliver(cAudioMessage& message, int32_t destination);

    cMutex mMutexMsgQueue{"cAudioMessageDispatcher::mMutexMsgQueue"};
    cAudioQueue mMsgQueue;
    cAudioVariantMap mRegistry;
    cAudioMessageHandler* mForwardTarget;
    std::atomic<int32_t> mOwnerThread{-1};
    uint8_t mRunning = 0;
    std::atomic<int32_t> mPostedCount{0};
    std::atomic<int32_t> mDispatchedCount{0};
    uint8_t mIndex;

private:
    friend class cAudioMessagingTestReset;
    static std::atomic<int32_t> sDispatcherCounter;
    static std::atomic<cAudioMessageDispatcher*> sDispatchers[AUDIO_DISPATCHER_TABLE_SIZE];
};

// Posts to the dispatcher that owns a token (its top 4 bits, 1 or 2), with the token as destination,
// no reply and no time limit; nothing when that dispatcher does not exist.
int32_t PostToHandler(const cAudioMessage& message, int32_t token);
int32_t PostToHandler(const cAudioMessage& message, const tAudioHandlerToken& token);

// The streaming system the waiting posters and the audio thread pump; none until the audio stream
// manager makes one.
class cStreamingSystem;
void SetAudioStreamingSystem(cStreamingSystem* system);
cStreamingSystem* GetAudioStreamingSystem();
