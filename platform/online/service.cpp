// The online service's calls, addresses, random bytes, sockets and identity.
#include "platform/online/service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace online {

namespace {

// Answers the game's online calls from one process-wide state record and publishes this process's
// identity to others through small record files in a shared folder. Callers name an operation; a
// failure injected under that name is taken once, under the state's mutex, and replaces the normal
// answer. SetOnlineFolder writes this process's record and remembers the folder, which
// ReadPeerIdentities later scans for the records of other instance addresses. Two locks are at
// work: the mutex guards memory between threads, the folder lock guards the files between
// processes. Neither is held while the other is being taken.
constexpr uint32_t IDENTITY_MAGIC = 0x44494D47u;  // "GMID" read as a little-endian word
constexpr uint32_t IDENTITY_VERSION = 1;
constexpr const char* LOCK_FILE = "online.lock";
constexpr const char* IDENTITY_PREFIX = "identity-";
constexpr const char* IDENTITY_SUFFIX = ".rec";

struct tService {
    // Guards the plain fields below. It is not recursive, so a function holding it must not call
    // another that takes it, such as IsLocalNetworkAllowed or GetOwnIdentity.
    std::mutex mLock;
    // Operation name to the code its next call answers with. An entry is erased when taken, so one
    // injection affects one call.
    std::map<std::string, uint32_t> mFailures;
    bool mLocalNetwork = false;
    bool mNetStarted = false;
    // Empty until an identity record has been stored; ReadPeerIdentities then finds no peers.
    std::string mFolder;
    // An empty gamer tag marks an identity that has not been set yet; GetOwnIdentity fills in a
    // default on that sign.
    tIdentity mIdentity;
    // The render call comes from the draw thread.
    std::atomic<int32_t> mOverlayRenders{0};
    tOverlayCalls mOverlay;
};

tService& Service() {
    // Built on first use, which the language makes safe between threads, so no start-up order
    // between source files matters.
    static tService service;
    return service;
}

bool IsLoopback(uint32_t address) { return (address >> 24) == 127u; }

// Copying bytes avoids an unaligned access. The word keeps the machine's own byte order, which
// GetWord reads back the same way.
void PutWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof(value)); }
uint32_t GetWord(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The folder's lock, held while a record is written or the records are read.
class cFolderLock {
public:
    explicit cFolderLock(const std::string& folder) {
        // The lock sits on a file of its own because the records are replaced by renaming, and a
        // lock on a replaced file would no longer exclude anyone. Its name lacks the identity
        // prefix, so the peer scan passes over it.
        mFile = ::open((folder + "/" + LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the present holder lets go. Each object opens the file anew, so two threads
        // of one process exclude each other as well.
        if (mFile >= 0) flock(mFile, LOCK_EX);
    }
    ~cFolderLock() {
        if (mFile < 0) return;
        flock(mFile, LOCK_UN);
        ::close(mFile);
    }
    bool Held() const { return mFile >= 0; }

private:
    int mFile = -1;
};

std::string AddressText(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFFu, (address >> 8) & 0xFFu,
                  address & 0xFFu);
    return text;
}

// The profile's name as a gamer tag: printable characters only, cut to 15.
void CopyGamerTag(const char* profile, char tag[MAX_GAMER_TAG]) {
    // Zeroing the whole tag supplies the terminator, since the loop stops at 15 characters.
    std::memset(tag, 0, MAX_GAMER_TAG);
    size_t used = 0;
    // Bytes outside printable ASCII are dropped, not replaced, and do not count towards the 15: a
    // name with a two-byte UTF-8 letter loses both bytes.
    for (const char* p = profile; p != nullptr && *p != '\0' && used + 1 < MAX_GAMER_TAG; ++p)
        if (*p >= 0x20 && *p < 0x7F) tag[used++] = *p;
    // Null, empty and wholly unprintable names end here, so the tag is never empty.
    // ParseIdentityRecord refuses an empty one.
    if (used == 0) std::strcpy(tag, "Player");
}

bool WriteRecordFile(const std::string& path, const uint8_t* record, size_t size) {
    // The record is written beside its final name and then renamed over it, so a crash midway
    // leaves the earlier record whole. A leftover ends in ".rec.new" and fails the suffix test of
    // the peer scan.
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(record, 1, size, file) == size;
    // Buffered data may reach the disk only at the close, so a failed close counts as a failed
    // write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// At most one record's size and a byte more, so that a longer file is seen as malformed.
size_t ReadRecordFile(const std::string& path, uint8_t* buffer, size_t capacity) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A missing file reads as 0 bytes, which ParseIdentityRecord refuses by its size, so callers
    // need no separate check.
    if (file == nullptr) return 0;
    const size_t got = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    return got;
}

}  // namespace

// ---- Configuration ----

void InjectCallFailure(const char* operation, uint32_t code) {
    if (operation == nullptr) return;
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    // A second injection for the same operation replaces the first; they do not queue up.
    if (code == 0)
        service.mFailures.erase(operation);
    else
        service.mFailures[operation] = code;
}

void SetLocalNetworkAllowed(bool allowed) {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    service.mLocalNetwork = allowed;
}

bool IsLocalNetworkAllowed() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    return service.mLocalNetwork;
}

void ResetService() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    // The network-started flag, the folder and the identity are left as they are.
    service.mFailures.clear();
    service.mLocalNetwork = false;
    service.mOverlay = tOverlayCalls();
    service.mOverlayRenders = 0;
}

namespace {

// The failure injected for the operation, taken; 0 when none.
uint32_t TakeInjectedFailure(tService& service, const char* operation) {
    // The caller must hold the service's lock, as the map is searched and changed here.
    auto found = service.mFailures.find(operation);
    if (found == service.mFailures.end()) return 0;
    const uint32_t code = found->second;
    service.mFailures.erase(found);
    return code;
}

}  // namespace

// ---- Calls ----

uint32_t StartCall(const char* operation, tOverlapped* overlapped, uint32_t result, uint32_t items) {
    // A bad argument is the one error returned at once; an injected failure shows up in the record
    // instead, when the caller polls it. With 5 injected, a call made with result 0 and 3 items
    // still returns ERROR_IO_PENDING, but its record holds result 5 and 0 items.
    if (overlapped == nullptr || operation == nullptr) return ERROR_INVALID_PARAMETER;
    uint32_t injected = 0;
    {
        // The lock is held just for the lookup; the record belongs to the caller and is filled in
        // after the lock is released.
        tService& service = Service();
        std::lock_guard<std::mutex> guard(service.mLock);
        auto found = service.mFailures.find(operation);
        if (found != service.mFailures.end()) {
            injected = found->second;
            service.mFailures.erase(found);
        }
    }
    overlapped->mItems = 0;
    // Tested before the general case, because this code is a marker and must not be stored as a
    // result.
    if (injected == INJECT_NO_ANSWER) {
        overlapped->mState = OVERLAPPED_NO_ANSWER;
        overlapped->mResult = ERROR_IO_INCOMPLETE;
        return ERROR_IO_PENDING;
    }
    overlapped->mState = 1;
    overlapped->mResult = injected != 0 ? injected : result;
    overlapped->mItems = injected != 0 ? 0 : items;
    return ERROR_IO_PENDING;
}

// ---- Start-up ----

int32_t NetStartup() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    service.mNetStarted = true;
    return 0;
}

int32_t NetCleanup() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    service.mNetStarted = false;
    return 0;
}

bool IsNetStarted() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    return service.mNetStarted;
}

// ---- The overlay ----

int32_t OverlayInitialise(const tOverlayInitRecord& record, uint32_t version) {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    // Counted before the checks, so refused and failed starts are included.
    ++service.mOverlay.mInitialise;
    // An injected failure wins over the record checks. The codes have their top bit set, so they
    // come out negative as int32_t: 0x80070057 becomes -2147024809.
    if (const uint32_t injected = TakeInjectedFailure(service, "overlay initialise"))
        return static_cast<int32_t>(injected);
    if (record.mSize != OVERLAY_INIT_RECORD_SIZE || version != OVERLAY_VERSION || record.mDevice == nullptr)
        return static_cast<int32_t>(ERROR_INVALID_ARGUMENT);
    // Reached on success alone, so a failed start leaves the values of the last good one in place.
    service.mOverlay.mDevice = record.mDevice;
    service.mOverlay.mPresentParameters = record.mPresentParameters;
    service.mOverlay.mLanguage = record.mLanguage;
    return 0;
}

int32_t OverlayRender() {
    tService& service = Service();
    // The counter is atomic and kept apart from mOverlay, so it can be raised before the lock is
    // taken.
    ++service.mOverlayRenders;
    std::lock_guard<std::mutex> guard(service.mLock);
    return static_cast<int32_t>(TakeInjectedFailure(service, "overlay render"));
}

int32_t OverlayDeviceReset(const void* presentParameters) {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    ++service.mOverlay.mDeviceReset;
    if (const uint32_t injected = TakeInjectedFailure(service, "overlay device reset"))
        return static_cast<int32_t>(injected);
    return presentParameters != nullptr ? 0 : static_cast<int32_t>(ERROR_INVALID_ARGUMENT);
}

tOverlayCalls GetOverlayCalls() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    tOverlayCalls calls = service.mOverlay;
    // The copied mRender is not the running count; that lives in the atomic and is put in here.
    calls.mRender = service.mOverlayRenders;
    return calls;
}

// ---- Addresses ----

uint32_t GetOwnAddress(tPlatformAddress* address) {
    if (address != nullptr) {
        *address = tPlatformAddress();
        // The address is a host-order word, split from its top byte down: 0x7F000001 gives the
        // bytes 127, 0, 0, 1. Null skips this, and the link status is still returned.
        const uint32_t own = sockets::GetInstanceAddress();
        address->mBytes[0] = static_cast<uint8_t>(own >> 24);
        address->mBytes[1] = static_cast<uint8_t>(own >> 16);
        address->mBytes[2] = static_cast<uint8_t>(own >> 8);
        address->mBytes[3] = static_cast<uint8_t>(own);
    }
    return LINK_STATUS_ALL;
}

int32_t PlatformAddressToInAddr(const tPlatformAddress& address, const uint8_t*, uint32_t* inAddress) {
    if (inAddress == nullptr) return -1;
    const uint32_t value = (static_cast<uint32_t>(address.mBytes[0]) << 24) |
                           (static_cast<uint32_t>(address.mBytes[1]) << 16) |
                           (static_cast<uint32_t>(address.mBytes[2]) << 8) | address.mBytes[3];
    if (!IsLoopback(value) && !IsLocalNetworkAllowed()) return -1;
    *inAddress = value;
    return 0;
}

int32_t InAddrToPlatformAddress(uint32_t inAddress, tPlatformAddress* address, uint8_t sessionKeyId[SESSION_ID_SIZE]) {
    if (address == nullptr) return -1;
    if (!IsLoopback(inAddress) && !IsLocalNetworkAllowed()) return -1;
    *address = tPlatformAddress();
    address->mBytes[0] = static_cast<uint8_t>(inAddress >> 24);
    address->mBytes[1] = static_cast<uint8_t>(inAddress >> 16);
    address->mBytes[2] = static_cast<uint8_t>(inAddress >> 8);
    address->mBytes[3] = static_cast<uint8_t>(inAddress);
    if (sessionKeyId != nullptr) std::memset(sessionKeyId, 0, SESSION_ID_SIZE);
    return 0;
}

bool RandomBytes(void* buffer, size_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        // getrandom may give fewer bytes than asked, hence the loop. A signal's interruption is
        // retried; another error returns false with the buffer perhaps partly filled.
        const ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// ---- Socket layer ----

int32_t NetSocket(sockets::eSocketKind kind, int32_t protocol) {
    // The default protocol goes with either kind of socket, the voice-and-data protocol with
    // datagrams alone.
    if (protocol != PROTOCOL_DEFAULT && !(protocol == PROTOCOL_VDP && kind == sockets::eSocketKind::Datagram))
        return sockets::INVALID_SOCKET;
    return sockets::CreateSocket(kind);
}

int32_t NetSelect(sockets::tPollEntry* entries, int32_t count, uint32_t milliseconds) {
    return sockets::Select(entries, count, milliseconds);
}

// ---- Identity ----

void WriteIdentityRecord(const tIdentity& identity, uint8_t record[IDENTITY_RECORD_SIZE]) {
    // Clears the last word too, bytes 44 to 47, which ParseIdentityRecord requires to be zero.
    std::memset(record, 0, IDENTITY_RECORD_SIZE);
    PutWord(record + 0, IDENTITY_MAGIC);
    PutWord(record + 4, IDENTITY_VERSION);
    PutWord(record + 8, identity.mSigninState);
    std::memcpy(record + 12, identity.mGamerTag, MAX_GAMER_TAG);
    // Ends the tag within its 16 bytes even if the given one was not terminated.
    record[12 + MAX_GAMER_TAG - 1] = 0;
    // The 8-byte id starts at offset 28, which is not a multiple of 8, so it has to be copied
    // bytewise.
    std::memcpy(record + 28, &identity.mUserId, sizeof(identity.mUserId));
    PutWord(record + 36, identity.mPrivileges);
    PutWord(record + 40, identity.mInstanceAddress);
}

bool ParseIdentityRecord(const uint8_t* data, size_t size, tIdentity* identity) {
    // The exact size is checked before any word is read, so the fixed offsets below stay within
    // the data.
    if (data == nullptr || identity == nullptr || size != IDENTITY_RECORD_SIZE) return false;
    if (GetWord(data) != IDENTITY_MAGIC || GetWord(data + 4) != IDENTITY_VERSION) return false;
    // Fields gather in a local copy and reach the caller after the last check, so a refused record
    // changes nothing.
    tIdentity read;
    read.mSigninState = GetWord(data + 8);
    if (read.mSigninState > 2) return false;
    const uint8_t* tag = data + 12;
    size_t length = 0;
    while (length < MAX_GAMER_TAG && tag[length] != 0) {
        if (tag[length] < 0x20 || tag[length] >= 0x7F) return false;
        ++length;
    }
    if (length == 0 || length == MAX_GAMER_TAG) return false;  // empty, or not terminated
    // The terminator is not copied; the zeroed array of the new tIdentity provides it.
    std::memcpy(read.mGamerTag, tag, length);
    std::memcpy(&read.mUserId, data + 28, sizeof(read.mUserId));
    read.mPrivileges = GetWord(data + 36);
    read.mInstanceAddress = GetWord(data + 40);
    if (GetWord(data + 44) != 0) return false;
    *identity = read;
    return true;
}

bool SetOnlineFolder(const char* folder, const char* profile) {
    tService& service = Service();
    tIdentity identity;
    identity.mSigninState = 1;
    CopyGamerTag(profile, identity.mGamerTag);
    identity.mPrivileges = PRIVILEGES_DEFAULT;
    identity.mInstanceAddress = sockets::GetInstanceAddress();
    uint64_t random = 0;
    // Without random bytes the process id stands in, which still tells running processes apart.
    if (!RandomBytes(&random, sizeof(random))) random = static_cast<uint64_t>(::getpid());
    // The class bits make 0x0049000000000000, and the low 32 bits are random: 0x1122334455667788
    // gives the id 0x0049000055667788.
    identity.mUserId = USER_ID_CLASS | (random & 0xFFFFFFFFull);
    bool stored = false;
    std::string path = folder != nullptr ? folder : "";
    if (!path.empty()) {
        std::error_code error;
        // The error is not looked at here: if the folder is unusable, the lock file cannot be
        // opened and nothing is stored.
        std::filesystem::create_directories(path, error);
        cFolderLock lock(path);
        if (lock.Held()) {
            // One file per instance address, such as "identity-127.0.0.1.rec", so a later run at
            // that address replaces its own record.
            const std::string own = path + "/" + IDENTITY_PREFIX + AddressText(identity.mInstanceAddress) + IDENTITY_SUFFIX;
            // A profile of the same name keeps the id it had.
            uint8_t earlier[IDENTITY_RECORD_SIZE + 1];
            tIdentity before;
            // The read fills the buffer while the arguments are evaluated, before the parser's
            // body looks at it. One spare byte makes a longer file read as 49 bytes, which the
            // size check refuses.
            if (ParseIdentityRecord(earlier, ReadRecordFile(own, earlier, sizeof(earlier)), &before) &&
                std::strcmp(before.mGamerTag, identity.mGamerTag) == 0)
                identity.mUserId = before.mUserId;
            uint8_t record[IDENTITY_RECORD_SIZE];
            WriteIdentityRecord(identity, record);
            stored = WriteRecordFile(own, record, sizeof(record));
        }
    }
    // Taken after the file work, so a wait for another process's folder lock does not block
    // threads that need the service.
    std::lock_guard<std::mutex> guard(service.mLock);
    // A failed store clears an earlier folder as well, while the new identity is kept in memory.
    service.mFolder = stored ? path : "";
    service.mIdentity = identity;
    return stored;
}

static std::string OnlineFolder() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    return service.mFolder;
}

tIdentity GetOwnIdentity() {
    tService& service = Service();
    std::lock_guard<std::mutex> guard(service.mLock);
    // Before any folder is set: the local profile "Player", signed in locally.
    if (service.mIdentity.mGamerTag[0] == '\0') {
        service.mIdentity.mSigninState = 1;
        CopyGamerTag(nullptr, service.mIdentity.mGamerTag);
        service.mIdentity.mPrivileges = PRIVILEGES_DEFAULT;
        // A fixed id, unlike the random one of SetOnlineFolder. The result is stored, so later
        // calls return the same identity.
        service.mIdentity.mUserId = USER_ID_CLASS | 1u;
        service.mIdentity.mInstanceAddress = sockets::GetInstanceAddress();
    }
    return service.mIdentity;
}

int32_t ReadPeerIdentities(tIdentity* identities, int32_t capacity) {
    // The folder and the own address are fetched first; both calls take and release the service's
    // mutex before the folder lock is awaited.
    const std::string folder = OnlineFolder();
    if (folder.empty() || identities == nullptr || capacity <= 0) return 0;
    const uint32_t own = GetOwnIdentity().mInstanceAddress;
    cFolderLock lock(folder);
    std::error_code error;
    int32_t count = 0;
    // A folder error ends the scan with the records found so far. Skipped files do not use up
    // capacity, and the order is whatever the file system gives.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end && count < capacity;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The length test keeps the subtraction in the comparison below from wrapping around on
        // short names.
        if (name.rfind(IDENTITY_PREFIX, 0) != 0 || name.size() <= std::strlen(IDENTITY_SUFFIX) ||
            name.compare(name.size() - std::strlen(IDENTITY_SUFFIX), std::string::npos, IDENTITY_SUFFIX) != 0)
            continue;
        uint8_t record[IDENTITY_RECORD_SIZE + 1];
        tIdentity read;
        if (!ParseIdentityRecord(record, ReadRecordFile(entry->path().string(), record, sizeof(record)), &read)) {
            std::fprintf(stderr, "online: the record %s of the online folder is malformed, skipped\n", name.c_str());
            continue;
        }
        // The own record is known by the address inside it, not by its file name.
        if (read.mInstanceAddress == own) continue;
        identities[count++] = read;
    }
    return count;
}

}  // namespace online
