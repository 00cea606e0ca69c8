// The network configuration's lookup table and thread, and its form over the system's sockets.
#include "source/common/online/on_modules/netcfg.h"

#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/online/service.h"
#include "platform/sockets/sockets.h"
#include "source/common/online/on_modules/peeraddress.h"

namespace {
constexpr int32_t LOOKUP_THREAD_PRIORITY = 2;
constexpr uint32_t LOOKUP_THREAD_STACK = 32768;
constexpr uint32_t LOOKUP_PAUSE_MILLISECONDS = 100;

// Index 0 is the most significant byte: for 0x01020304, index 1 shifts by 16 and keeps the low
// byte, 2.
uint8_t Byte(uint32_t address, int32_t index) { return static_cast<uint8_t>(address >> (24 - 8 * index)); }
}  // namespace

cNetCfg::cNetCfg(const tCreateInfo& info)
    : mHeap(info.mHeap),
      mEventBroadcaster(info.mEventBroadcaster),
      mTimerManager(info.mTimerManager),
      mFlags(info.mFlags) {
    (void)mTimerManager;
    if (mEventBroadcaster != nullptr) mListenerIndex = mEventBroadcaster->AddListener(&mListener);
    // Only the low eight bits count. Flags of 0x100 give the same as 0: the constructor ends here
    // without making a table or a thread.
    if ((mFlags & 0xFF) == 0) return;
    // The gate is held from here on; a request releases it for one lookup.
    mThreadGate.Lock();
    // Records that the requesting side has the gate, so that each Unlock outside the worker is
    // paired with one Lock.
    mGateHeld = true;
    mDnsLookupTable = new (MAP_NETWORK, mHeap, MEM_PERM) tLookupEntry;
    mLookupThread =
        CreateThreadWrapper(LookupThread, LOOKUP_THREAD_PRIORITY, this, "DnsLookupThread", LOOKUP_THREAD_STACK);
    if (mLookupThread == -1) dbLog("cNetCfg: the DnsLookupThread cannot be started, no host names are looked up\n");
}

cNetCfg::~cNetCfg() {
    StopLookupThread();
    if (mEventBroadcaster != nullptr && mListenerIndex != -1) mEventBroadcaster->RemoveListener(mListenerIndex);
    mListenerIndex = -1;
    delete mDnsLookupTable;
    mDnsLookupTable = nullptr;
}

// The thread has no stop request of its own: it is asked here, the gate let go so that it sees the
// request, and joined, so no thread outlives the object.
void cNetCfg::StopLookupThread() {
    if (mLookupThread != -1) {
        // The request is stored before the gate opens, so a worker waiting there sees it at once.
        // If a lookup is running, the worker first ends that pass and its pause, and the join
        // waits for both.
        mStopLookups.store(true);
        if (mGateHeld) {
            mGateHeld = false;
            mThreadGate.Unlock();
        }
        JoinThread(mLookupThread);
        CloseThread(mLookupThread);
        mLookupThread = -1;
    }
    // Reached with the gate still held when there was no thread to stop, as after a failed thread
    // start. A second call finds neither thread nor gate and does nothing.
    if (mGateHeld) {
        mGateHeld = false;
        mThreadGate.Unlock();
    }
}

int32_t cNetCfg::Describe(char*, int32_t) const { return 0; }

// The table has a single entry, so the 0 returned is also the index that IsLookupDone and
// TakeLookupResult accept. While the entry is in use, a different name gets -1 until the result
// has been taken.
int32_t cNetCfg::RequestLookup(const char* hostName) {
    if (mDnsLookupTable == nullptr || mLookupThread == -1 || hostName == nullptr) return -1;
    // The terminator needs a place too, so the longest accepted name has MAX_HOST_NAME - 1
    // characters. The strcpy below relies on this test.
    if (std::strlen(hostName) >= static_cast<size_t>(MAX_HOST_NAME)) {
        dbLog("cNetCfg::RequestLookup - the host name %.20s... is longer than %d characters, not looked up\n", hostName,
              MAX_HOST_NAME - 1);
        return -1;
    }
    cMutexLock table(mTableLock);
    tLookupEntry& entry = *mDnsLookupTable;
    if (entry.mState == LOOKUP_FREE) {
        entry.mState = LOOKUP_REQUESTED;
        std::strcpy(entry.mHostName, hostName);
        entry.mResult = 0;
        dbLog("DNS Lookup thread: awake = %s\n", hostName);
        // The gate opens after the entry is filled in. The worker may pass it at once, but then
        // waits for the table lock until this method returns.
        if (mGateHeld) {
            mGateHeld = false;
            mThreadGate.Unlock();
        }
        return 0;
    }
    // The same name is under way or done already.
    return std::strcmp(entry.mHostName, hostName) == 0 ? 0 : -1;
}

bool cNetCfg::IsLookupDone(int32_t index) {
    if (mDnsLookupTable == nullptr || index != 0) return false;
    cMutexLock table(mTableLock);
    return mDnsLookupTable->mState == LOOKUP_RESOLVED;
}

// To be called once IsLookupDone gives true: the state is not tested here, and the entry is freed
// whatever it holds. An address of 0 means that the name was not resolved or the index was not
// valid.
void cNetCfg::TakeLookupResult(int32_t& index, uint32_t* address) {
    if (mDnsLookupTable == nullptr || index != 0) {
        if (address != nullptr) *address = 0;
        index = -1;
        return;
    }
    uint32_t result;
    {
        // The table lock must be dropped before the gate is taken below. The worker takes the gate
        // first and the table second, so waiting for the gate with the table locked could leave
        // both sides stuck.
        cMutexLock table(mTableLock);
        result = mDnsLookupTable->mResult;
        *mDnsLookupTable = tLookupEntry();
    }
    if (address != nullptr) *address = result;
    dbLog("DNS Lookup thread: sleep = %d.%d.%d.%d\n", Byte(result, 0), Byte(result, 1), Byte(result, 2),
          Byte(result, 3));
    // Waits for the worker's pass to end; from then on it waits again.
    if (!mGateHeld) {
        mThreadGate.Lock();
        mGateHeld = true;
    }
    index = -1;
}

uint32_t* cNetCfg::GetPeerInAddr(uint32_t* out, const cPeerAddress* peer, uint64_t sessionKeyId) {
    if (out == nullptr) return out;
    *out = 0;
    if (peer == nullptr) return out;
    online::tPlatformAddress platform;
    std::memcpy(platform.mBytes, peer->mHwPeer, sizeof(platform.mBytes));
    // Without secure addresses the platform call is skipped, and the first four bytes of the
    // peer's address are read as the result, the first one highest.
    if (UsesSecureAddresses()) {
        uint8_t key[online::SESSION_ID_SIZE];
        // Writes the key with its most significant byte first: i = 0 takes bits 56 to 63, i = 1
        // bits 48 to 55.
        for (size_t i = 0; i < sizeof(key); ++i) key[i] = static_cast<uint8_t>(sessionKeyId >> (56 - 8 * i));
        uint32_t converted = 0;
        const int32_t result = online::PlatformAddressToInAddr(platform, key, &converted);
        if (result == 0) {
            *out = converted;
            dbLog("XNetXnAddrToInAddr result: %d%d%d%d\n", Byte(converted, 0), Byte(converted, 1), Byte(converted, 2),
                  Byte(converted, 3));
        } else {
            dbLog("XNetXnAddrToInAddr failed: err code: %x\n", static_cast<uint32_t>(result));
        }
        return out;
    }
    *out = (uint32_t{platform.mBytes[0]} << 24) | (uint32_t{platform.mBytes[1]} << 16) |
           (uint32_t{platform.mBytes[2]} << 8) | platform.mBytes[3];
    return out;
}

// Gives 0 for text it rejects, so an address of all zeros cannot be told from a failure.
uint32_t cNetCfg::ReadDottedQuad(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    uint32_t address = 0;
    int32_t groups = 0;
    const char* cursor = text;
    while (groups < 4) {
        int32_t digits = 0;
        uint32_t value = 0;
        while (*cursor >= '0' && *cursor <= '9') {
            // The limit of three digits keeps the value at 999 or less, so it cannot overflow
            // before the test against 255.
            if (++digits > 3) return 0;
            value = value * 10 + static_cast<uint32_t>(*cursor++ - '0');
        }
        if (digits == 0 || value > 255) return 0;
        // The first group goes into the top byte: a second group of 2 is shifted by 24 - 8 = 16
        // bits and adds 0x00020000.
        address |= value << (24 - 8 * groups);
        ++groups;
        if (*cursor == '\0') return address;
        if (*cursor != '.') return 0;
        ++cursor;
    }
    // Reached when a dot follows the fourth group, which rejects the text.
    return 0;
}

uint32_t cNetCfg::LookupThread(void* parameter) {
    static_cast<cNetCfg*>(parameter)->RunLookups();
    return 0;
}

void cNetCfg::RunLookups() {
    dbLog("DNS Lookup thread started\n");
    for (;;) {
        mThreadGate.Lock();
        if (mStopLookups.load()) {
            mThreadGate.Unlock();
            return;
        }
        // The name is copied so that the table lock is not held during the resolving, which can
        // take long; IsLookupDone can answer meanwhile. The gate stays locked for the whole pass.
        char name[MAX_HOST_NAME] = {};
        bool found = false;
        {
            cMutexLock table(mTableLock);
            if (mDnsLookupTable->mState == LOOKUP_REQUESTED) {
                std::memcpy(name, mDnsLookupTable->mHostName, sizeof(name));
                found = true;
            }
        }
        if (found) {
            uint32_t address = 0;
            // A failed lookup is stored as address 0 and still marked resolved, so a caller
            // waiting on IsLookupDone does not wait for ever.
            if (!ResolveHostName(name, &address)) address = 0;
            cMutexLock table(mTableLock);
            // The result is written before the state that lets a reader look at it.
            mDnsLookupTable->mResult = address;
            mDnsLookupTable->mState = LOOKUP_RESOLVED;
        }
        mThreadGate.Unlock();
        // The pause comes after the gate is released, which gives TakeLookupResult time to take it
        // back. Until that happens the worker makes a pass about every 100 milliseconds and finds
        // nothing requested.
        SleepMs(LOOKUP_PAUSE_MILLISECONDS, false);
    }
}

// ---- The form over the system's sockets ----

cWinsockNetCfg::cWinsockNetCfg(const tCreateInfo& info) : cNetCfg(info) {
    mWinsockState = WINSOCK_NOT_STARTED;
    Init();
}

cWinsockNetCfg::~cWinsockNetCfg() {
    // The worker calls ResolveHostName, which this class supplies, so it has to end before this
    // part of the object is gone. The base destructor's own call would come too late.
    StopLookupThread();
    mWinsockState = WINSOCK_NOT_STARTED;
}

bool cWinsockNetCfg::StartStack() { return true; }

// A failed start is not tried again.
bool cWinsockNetCfg::Init() {
    if (mWinsockState == WINSOCK_NOT_STARTED) mWinsockState = StartStack() ? WINSOCK_STARTED : WINSOCK_FAILED;
    return mWinsockState == WINSOCK_STARTED;
}

// Going back to the unstarted state lets a later Init try again, even after a failed start.
void cWinsockNetCfg::Shutdown() { mWinsockState = WINSOCK_NOT_STARTED; }

bool cWinsockNetCfg::QueryLocalAddress(uint32_t* address) {
    if (address == nullptr) return false;
    *address = sockets::GetInstanceAddress();
    return *address != 0;
}

uint32_t* cWinsockNetCfg::MapInAddr(uint32_t* out, uint32_t address, uint64_t) {
    if (out != nullptr) *out = address;
    return out;
}

bool cWinsockNetCfg::ResolveHostName(const char* hostName, uint32_t* address) {
    if (address == nullptr) return false;
    *address = 0;
    sockets::cNameLookup* lookup = sockets::StartNameLookup(hostName);
    if (lookup != nullptr) {
        uint32_t found[sockets::MAX_LOOKUP_ADDRESSES] = {};
        // A lookup that does not finish in time counts as no addresses found and falls through to
        // the numeric reading below.
        const int32_t count = sockets::WaitNameLookup(lookup, RESOLVE_MILLISECONDS)
                                  ? sockets::GetNameLookupAddresses(lookup, found, sockets::MAX_LOOKUP_ADDRESSES)
                                  : 0;
        // Released before the count is looked at, so the handle is freed on success, on failure
        // and after a time-out alike.
        sockets::ReleaseNameLookup(lookup);
        if (count > 0) {
            *address = found[0];
            dbLog("Host name resolved: %s -> %d.%d.%d.%d\n", hostName, Byte(*address, 0), Byte(*address, 1),
                  Byte(*address, 2), Byte(*address, 3));
            return true;
        }
    }
    *address = ReadDottedQuad(hostName);
    return *address != 0;
}
