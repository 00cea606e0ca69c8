// The network configuration: brings the network stack up and down, tells this machine's own address
// and a host name's, converts peer addresses for the session, and resolves one host name at a time on
// its own "DnsLookupThread" so that a slow resolver never holds up the game.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/thread.h"
#include "source/common/online/on_events/eventbroadcaster.h"

class cPeerAddress;
class cTimerManager;

class cNetCfg {
public:
    static constexpr int32_t RESOURCE_KIND = 10;
    static constexpr uint32_t LISTENER_MASK = 36;
    // The host name of a lookup: 49 characters and its terminator.
    static constexpr int32_t MAX_HOST_NAME = 50;
    // The first byte of the flags asks for the lookup thread, the second says that the platform
    // secures peer addresses.
    static constexpr uint32_t FLAG_LOOKUP_THREAD = 0x0001;
    static constexpr uint32_t FLAG_SECURE_ADDRESSES = 0x0100;
    static constexpr uint32_t LOOKUP_FREE = 0;
    static constexpr uint32_t LOOKUP_REQUESTED = 1;
    static constexpr uint32_t LOOKUP_RESOLVED = 2;

    struct tCreateInfo {
        int32_t mHeap = 0;
        cEventBroadcaster* mEventBroadcaster = nullptr;
        // Kept, not used.
        cTimerManager* mTimerManager = nullptr;
        uint32_t mFlags = 0;
    };
    struct tLookupEntry {
        uint32_t mState = LOOKUP_FREE;
        char mHostName[MAX_HOST_NAME] = {};
        uint32_t mResult = 0;
    };

    explicit cNetCfg(const tCreateInfo& info);
    virtual ~cNetCfg();
    cNetCfg(const cNetCfg&) = delete;
    cNetCfg& operator=(const cNetCfg&) = delete;

    virtual int32_t GetResourceKind() const { return RESOURCE_KIND; }
    virtual int32_t Describe(char* text, int32_t size) const;
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual void Update() {}
    virtual uint32_t IsInitialised() const { return mState; }
    virtual bool QueryLocalAddress(uint32_t* address) = 0;
    virtual uint32_t GetValueA() const { return mValueA; }
    virtual uint32_t GetValueB() const { return mValueB; }
    // The entry's index (0), or -1 while another name is looked up, for a name that does not fit or
    // on an object without the lookup thread.
    virtual int32_t RequestLookup(const char* hostName);
    virtual bool IsLookupDone(int32_t index);
    // The result (0.0.0.0 when the name did not resolve) and the entry freed; the index becomes -1.
    virtual void TakeLookupResult(int32_t& index, uint32_t* address);
    virtual bool UsesSecureAddresses() const { return (mFlags & 0xFF00) != 0; }
    virtual uint32_t* GetPeerInAddr(uint32_t* out, const cPeerAddress* peer, uint64_t sessionKeyId);
    virtual uint32_t* MapInAddr(uint32_t* out, uint32_t address, uint64_t sessionKeyId) = 0;
    virtual bool ResolveHostName(const char* hostName, uint32_t* address) = 0;

    // A dotted-quad text: up to four groups of at most three digits; 0.0.0.0 for anything else.
    static uint32_t ReadDottedQuad(const char* text);
    bool HasLookupThread() const { return mLookupThread != -1; }

protected:
    // Ends the lookup thread and joins it. Each form calls it first in its destructor, while the
    // resolver the thread calls still exists.
    void StopLookupThread();

private:
    class cListener : public cEventListener {
    public:
        cListener() : cEventListener(LISTENER_MASK) {}
        void HandleEvent(cNetEvent&) override {}
    };
    static uint32_t LookupThread(void* parameter);
    void RunLookups();

    cListener mListener;
    int32_t mHeap;
    cEventBroadcaster* mEventBroadcaster;
    cTimerManager* mTimerManager;
    uint32_t mFlags;
    uint32_t mValueA = 0;
    uint32_t mValueB = 0;

protected:
    uint32_t mState = 0;

private:
    tLookupEntry* mDnsLookupTable = nullptr;
    cMutex mTableLock{"cNetCfg::mDnsLookupTable"};
    // Held by the game thread while no lookup is wanted: the worker waits on it.
    cMutex mThreadGate{"cNetCfg::mDnsLookupThread"};
    bool mGateHeld = false;
    std::atomic<bool> mStopLookups{false};
    int32_t mLookupThread = -1;
    int32_t mListenerIndex = -1;
};

// The form over the system's sockets: its stack needs no start on this system, its own address is the
// instance address every copy of the game on the machine is told apart by, and names resolve through
// the sockets' name lookup.
class cWinsockNetCfg : public cNetCfg {
public:
    static constexpr uint32_t WINSOCK_NOT_STARTED = 0;
    static constexpr uint32_t WINSOCK_STARTED = 1;
    static constexpr uint32_t WINSOCK_FAILED = 2;
    // How long a name may take to resolve.
    static constexpr uint32_t RESOLVE_MILLISECONDS = 5000;

    explicit cWinsockNetCfg(const tCreateInfo& info);
    ~cWinsockNetCfg() override;

    bool Init() override;
    void Shutdown() override;
    bool QueryLocalAddress(uint32_t* address) override;
    uint32_t* MapInAddr(uint32_t* out, uint32_t address, uint64_t sessionKeyId) override;
    bool ResolveHostName(const char* hostName, uint32_t* address) override;
    uint32_t GetWinsockState() const { return mWinsockState; }

protected:
    // The stack's start; true on this system.
    virtual bool StartStack();

private:
    uint32_t mWinsockState = WINSOCK_NOT_STARTED;
};
