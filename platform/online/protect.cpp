// Users and protected data of the online stand-in. The HMAC key is 32 random bytes in a file readable
// by its owner only, one file per user name, made on first use. The cryptography is libsodium's.
#include "platform/online/protect.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace online {

namespace {

// Keeps one local user and seals values with that user's key. A sealed block is the flags, the
// value in plain bytes, then a MAC over both: it shows changes but hides nothing. ProtectData and
// UnprotectData check their arguments, take the state lock, fetch the key through LoadKey and wipe
// it after use. The user name picks the key file, so a block sealed under one name normally fails
// to open under another. The setters and the injected failures change the same locked state.
constexpr size_t KEY_SIZE = 32;

// ---- State ----
struct tState {
    // Also held while the key file is read or made, so threads of one process never make a key at
    // the same time.
    std::mutex mLock;
    bool mSignedIn = true;
    char mName[MAX_USER_NAME] = "Player";
    // Empty means the default folder.
    std::string mKeyFolder;
    // Works once: the next call that reaches the flag fails and clears it.
    bool mFailProtect = false;
    bool mFailUnprotect = false;
};

tState& State() {
    static tState state;
    return state;
}

std::string DefaultKeyFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over in favour of HOME. With neither usable the empty answer
    // makes LoadKey fail.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/gravemarch2";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/gravemarch2";
    return std::string();
}

bool MakeFolders(const std::string& path) {
    // Makes each leading part in turn: for "/a/b" first "/a", then "/a/b". Starting at 1 skips the
    // leading slash, and a part that already exists is no error.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool ReadAll(int descriptor, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(descriptor, data + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended early, so a key file that is too short is a failure, not a
        // shorter key.
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

bool WriteAll(int descriptor, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        // One write may take only part of the data, so the loop goes on from what was taken. An
        // interrupted call is repeated.
        const ssize_t put = write(descriptor, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

// The user's key, made on first use. The file name is derived from a hash of the user name, so no
// name can choose a path. Called with the state locked.
bool LoadKey(tState& state, uint8_t key[KEY_SIZE]) {
    // The random source must be set up before its first use; later calls only report it is.
    if (sodium_init() < 0) return false;
    const std::string folder = state.mKeyFolder.empty() ? DefaultKeyFolder() : state.mKeyFolder;
    if (folder.empty() || !MakeFolders(folder)) return false;
    uint32_t nameHash = 2166136261u;
    // The cast gives the same hash whether char is signed or not. Changing this hash or the file
    // name would orphan existing keys, and data sealed with them would no longer verify.
    for (const char* p = state.mName; *p != '\0'; ++p) nameHash = (nameHash ^ uint8_t(*p)) * 16777619u;
    char file[32];
    std::snprintf(file, sizeof(file), "/protect-%08x.key", nameHash);
    const std::string path = folder + file;
    // O_NOFOLLOW refuses a symbolic link in the key's place, and O_CLOEXEC keeps the descriptor
    // from programs this process starts.
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor >= 0) {
        const bool read = ReadAll(descriptor, key, KEY_SIZE);
        close(descriptor);
        // An existing file that cannot be read in full is not replaced, since a new key would make
        // all data sealed with the old one fail.
        return read;
    }
    // Only a missing file leads to a new key; a denied permission, for one, must not.
    if (errno != ENOENT) return false;
    uint8_t fresh[KEY_SIZE];
    randombytes_buf(fresh, sizeof(fresh));
    // Made under a temporary name and linked into place, so that a reader never sees half a key and
    // two processes making the key at once agree on one of them.
    const std::string temporary = path + ".new" + std::to_string(getpid());
    descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return false;
    // Flushed before it gets its final name, so a crash does not leave that name on a key that
    // never reached the disk.
    const bool written = WriteAll(descriptor, fresh, sizeof(fresh)) && fsync(descriptor) == 0;
    close(descriptor);
    // A link fails when the name exists, where a rename would replace the other process's key.
    const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
    // Must come before the unlink, which may change errno.
    const bool lostRace = written && !linked && errno == EEXIST;
    // Removes only the temporary name; a linked key lives on under its final one.
    unlink(temporary.c_str());
    if (linked) std::memcpy(key, fresh, KEY_SIZE);
    sodium_memzero(fresh, sizeof(fresh));
    if (linked) return true;
    if (!lostRace) return false;
    // The other process linked a complete file, so its key is read and the fresh one dropped.
    descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) return false;
    const bool read = ReadAll(descriptor, key, KEY_SIZE);
    close(descriptor);
    return read;
}

}  // namespace

void SetSignedInUser(const char* name) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    state.mSignedIn = name != nullptr;
    // GetUserName copies the whole array, so no tail of a longer earlier name may remain. The zero
    // in the last byte also ends a name cut short by the copy.
    std::memset(state.mName, 0, sizeof(state.mName));
    if (name != nullptr) std::strncpy(state.mName, name, sizeof(state.mName) - 1);
}

void SetProtectionKeyFolder(const char* path) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    state.mKeyFolder = path ? path : "";
}

void InjectProtectionFailure(const char* operation, bool fail) {
    if (operation == nullptr) return;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (std::strcmp(operation, "protect") == 0) state.mFailProtect = fail;
    if (std::strcmp(operation, "unprotect") == 0) state.mFailUnprotect = fail;
}

void ResetUsers() {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    state.mSignedIn = true;
    std::memset(state.mName, 0, sizeof(state.mName));
    std::strcpy(state.mName, "Player");
    // Later calls go back to the default folder; key files already made stay on disk.
    state.mKeyFolder.clear();
    state.mFailProtect = false;
    state.mFailUnprotect = false;
}

bool IsUserSignedIn(int32_t user) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    // User 0 is the only one there is.
    return user == 0 && state.mSignedIn;
}

bool GetUserName(int32_t user, char* name, size_t size) {
    // The full MAX_USER_NAME is asked for however short the name, because that many bytes are
    // copied.
    if (name == nullptr || size < size_t(MAX_USER_NAME)) return false;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (user != 0 || !state.mSignedIn) return false;
    std::memcpy(name, state.mName, MAX_USER_NAME);
    return true;
}

// The record is reset before the sign-in check, so a false answer for want of a user leaves
// defaults in it, not old values. The second argument is ignored.
bool GetSigninInfo(int32_t user, uint32_t, tSigninInfo* info) {
    if (info == nullptr) return false;
    *info = tSigninInfo{};
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (user != 0 || !state.mSignedIn) return false;
    // A local service: the user is signed in locally, never to the live service.
    info->mUserId = 1;
    info->mSigninState = 1;
    return true;
}

void HmacSha256(const void* key, size_t keySize, const void* data, size_t size, uint8_t mac[PROTECTION_MAC_SIZE]) {
    static_assert(crypto_auth_hmacsha256_BYTES == PROTECTION_MAC_SIZE);
    crypto_auth_hmacsha256_state state;
    // The init, update and final form takes a key of any length.
    crypto_auth_hmacsha256_init(&state, static_cast<const unsigned char*>(key), keySize);
    crypto_auth_hmacsha256_update(&state, static_cast<const unsigned char*>(data), size);
    crypto_auth_hmacsha256_final(&state, mac);
    // The state is derived from the key, so it is wiped too.
    sodium_memzero(&state, sizeof(state));
}

size_t GetProtectedSize(size_t valueSize) { return PROTECTION_FLAGS_SIZE + valueSize + PROTECTION_MAC_SIZE; }

bool ProtectData(uint32_t flags, const void* value, size_t valueSize, void* output, size_t capacity,
                 size_t* protectedSize) {
    if (valueSize > MAX_PROTECTED_VALUE) return false;
    // The size is stored before the later checks, so a caller whose buffer was too small learns
    // what is needed.
    const size_t needed = GetProtectedSize(valueSize);
    if (protectedSize != nullptr) *protectedSize = needed;
    // A null output only asks for the size: no key is made and no injected failure is used up.
    if (output == nullptr) return true;
    if (valueSize > 0 && value == nullptr) return false;
    if (capacity < needed) return false;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (state.mFailProtect) {
        state.mFailProtect = false;
        return false;
    }
    uint8_t key[KEY_SIZE];
    if (!LoadKey(state, key)) return false;
    uint8_t* bytes = static_cast<uint8_t*>(output);
    // Lowest byte first on any machine: flags of 0x0102 start with 02, then 01.
    for (size_t i = 0; i < PROTECTION_FLAGS_SIZE; ++i) bytes[i] = uint8_t(flags >> (8 * i));
    std::memcpy(bytes + PROTECTION_FLAGS_SIZE, value, valueSize);
    // The flags lie under the MAC as well, so altering them is noticed like altering the value.
    // The MAC goes directly behind the bytes it covers.
    HmacSha256(key, sizeof(key), bytes, PROTECTION_FLAGS_SIZE + valueSize, bytes + PROTECTION_FLAGS_SIZE + valueSize);
    sodium_memzero(key, sizeof(key));
    return true;
}

bool UnprotectData(const void* input, size_t inputSize, void* value, size_t valueSize, uint32_t* flags) {
    if (input == nullptr || value == nullptr || valueSize > MAX_PROTECTED_VALUE) return false;
    // The caller must know the value's exact size; a block that is longer or shorter is refused
    // before the key is loaded.
    if (inputSize != GetProtectedSize(valueSize)) return false;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (state.mFailUnprotect) {
        state.mFailUnprotect = false;
        return false;
    }
    uint8_t key[KEY_SIZE];
    if (!LoadKey(state, key)) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    // Computed apart from the input. The value and flags are written only after the comparison, so
    // a block that does not match leaves the caller's memory unchanged.
    uint8_t mac[PROTECTION_MAC_SIZE];
    HmacSha256(key, sizeof(key), bytes, PROTECTION_FLAGS_SIZE + valueSize, mac);
    sodium_memzero(key, sizeof(key));
    // Compared in constant time, so the time taken tells nothing of the MAC.
    if (crypto_verify_32(mac, bytes + PROTECTION_FLAGS_SIZE + valueSize) != 0) return false;
    std::memcpy(value, bytes + PROTECTION_FLAGS_SIZE, valueSize);
    if (flags != nullptr) {
        *flags = 0;
        // Undoes the byte order of ProtectData: 02, 01 gives 0x0102 again.
        for (size_t i = 0; i < PROTECTION_FLAGS_SIZE; ++i) *flags |= uint32_t(bytes[i]) << (8 * i);
    }
    return true;
}

}  // namespace online
