// Users and protected data of the online stand-in. The HMAC key is 32 random bytes in a file readable
// by its owner only, one file per user name, made on first use.
#include "platform/online/protect.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace online {

namespace {

constexpr size_t KEY_SIZE = 32;

// ---- SHA-256 and HMAC ----
struct tSha256 {
    uint32_t mState[8];
    uint64_t mLength;
    uint8_t mBlock[64];
    size_t mUsed;
};

constexpr uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t RotateRight(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

void ShaCompress(tSha256& sha, const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[i * 4]) << 24) | (uint32_t(block[i * 4 + 1]) << 16) | (uint32_t(block[i * 4 + 2]) << 8) |
               uint32_t(block[i * 4 + 3]);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = sha.mState[0], b = sha.mState[1], c = sha.mState[2], d = sha.mState[3];
    uint32_t e = sha.mState[4], f = sha.mState[5], g = sha.mState[6], h = sha.mState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choose = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choose + ROUND_CONSTANTS[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    sha.mState[0] += a;
    sha.mState[1] += b;
    sha.mState[2] += c;
    sha.mState[3] += d;
    sha.mState[4] += e;
    sha.mState[5] += f;
    sha.mState[6] += g;
    sha.mState[7] += h;
}

void ShaStart(tSha256& sha) {
    static constexpr uint32_t INITIAL[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(sha.mState, INITIAL, sizeof(INITIAL));
    sha.mLength = 0;
    sha.mUsed = 0;
}

void ShaAdd(tSha256& sha, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    sha.mLength += size;
    while (size > 0) {
        const size_t take = std::min(size, sizeof(sha.mBlock) - sha.mUsed);
        std::memcpy(sha.mBlock + sha.mUsed, bytes, take);
        sha.mUsed += take;
        bytes += take;
        size -= take;
        if (sha.mUsed == sizeof(sha.mBlock)) {
            ShaCompress(sha, sha.mBlock);
            sha.mUsed = 0;
        }
    }
}

void ShaFinish(tSha256& sha, uint8_t digest[32]) {
    const uint64_t bits = sha.mLength * 8;
    const uint8_t pad = 0x80;
    ShaAdd(sha, &pad, 1);
    const uint8_t zero = 0;
    while (sha.mUsed != 56) ShaAdd(sha, &zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
    ShaAdd(sha, length, 8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = uint8_t(sha.mState[i] >> (24 - 8 * j));
}

void Hmac(const uint8_t key[KEY_SIZE], const uint8_t* data, size_t size, uint8_t mac[32]) {
    uint8_t inner[64] = {}, outer[64] = {};
    std::memcpy(inner, key, KEY_SIZE);
    std::memcpy(outer, key, KEY_SIZE);
    for (int i = 0; i < 64; ++i) {
        inner[i] ^= 0x36;
        outer[i] ^= 0x5c;
    }
    uint8_t innerDigest[32];
    tSha256 sha;
    ShaStart(sha);
    ShaAdd(sha, inner, sizeof(inner));
    ShaAdd(sha, data, size);
    ShaFinish(sha, innerDigest);
    ShaStart(sha);
    ShaAdd(sha, outer, sizeof(outer));
    ShaAdd(sha, innerDigest, sizeof(innerDigest));
    ShaFinish(sha, mac);
}

// ---- State ----
struct tState {
    std::mutex mLock;
    bool mSignedIn = true;
    char mName[MAX_USER_NAME] = "Player";
    std::string mKeyFolder;
    bool mFailProtect = false;
    bool mFailUnprotect = false;
};

tState& State() {
    static tState state;
    return state;
}

std::string DefaultKeyFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/gravemarch2";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/gravemarch2";
    return std::string();
}

bool MakeFolders(const std::string& path) {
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
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

bool WriteAll(int descriptor, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(descriptor, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

bool FillRandom(uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = getrandom(data + done, size - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

// The user's key, made on first use. The file name is derived from a hash of the user name, so no
// name can choose a path. Called with the state locked.
bool LoadKey(tState& state, uint8_t key[KEY_SIZE]) {
    const std::string folder = state.mKeyFolder.empty() ? DefaultKeyFolder() : state.mKeyFolder;
    if (folder.empty() || !MakeFolders(folder)) return false;
    uint32_t nameHash = 2166136261u;
    for (const char* p = state.mName; *p != '\0'; ++p) nameHash = (nameHash ^ uint8_t(*p)) * 16777619u;
    char file[32];
    std::snprintf(file, sizeof(file), "/protect-%08x.key", nameHash);
    const std::string path = folder + file;
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor >= 0) {
        const bool read = ReadAll(descriptor, key, KEY_SIZE);
        close(descriptor);
        return read;
    }
    if (errno != ENOENT) return false;
    uint8_t fresh[KEY_SIZE];
    if (!FillRandom(fresh, sizeof(fresh))) return false;
    // Made under a temporary name and linked into place, so that a reader never sees half a key and
    // two processes making the key at once agree on one of them.
    const std::string temporary = path + ".new" + std::to_string(getpid());
    descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return false;
    const bool written = WriteAll(descriptor, fresh, sizeof(fresh)) && fsync(descriptor) == 0;
    close(descriptor);
    const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
    unlink(temporary.c_str());
    if (!linked && (!written || errno != EEXIST)) return false;
    if (linked) {
        std::memcpy(key, fresh, KEY_SIZE);
        return true;
    }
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
    state.mKeyFolder.clear();
    state.mFailProtect = false;
    state.mFailUnprotect = false;
}

bool IsUserSignedIn(int32_t user) {
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    return user == 0 && state.mSignedIn;
}

bool GetUserName(int32_t user, char* name, size_t size) {
    if (name == nullptr || size < size_t(MAX_USER_NAME)) return false;
    tState& state = State();
    std::lock_guard<std::mutex> lock(state.mLock);
    if (user != 0 || !state.mSignedIn) return false;
    std::memcpy(name, state.mName, MAX_USER_NAME);
    return true;
}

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

size_t GetProtectedSize(size_t valueSize) { return PROTECTION_FLAGS_SIZE + valueSize + PROTECTION_MAC_SIZE; }

bool ProtectData(uint32_t flags, const void* value, size_t valueSize, void* output, size_t capacity,
                 size_t* protectedSize) {
    if (valueSize > MAX_PROTECTED_VALUE) return false;
    const size_t needed = GetProtectedSize(valueSize);
    if (protectedSize != nullptr) *protectedSize = needed;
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
    for (size_t i = 0; i < PROTECTION_FLAGS_SIZE; ++i) bytes[i] = uint8_t(flags >> (8 * i));
    std::memcpy(bytes + PROTECTION_FLAGS_SIZE, value, valueSize);
    Hmac(key, bytes, PROTECTION_FLAGS_SIZE + valueSize, bytes + PROTECTION_FLAGS_SIZE + valueSize);
    std::memset(key, 0, sizeof(key));
    return true;
}

bool UnprotectData(const void* input, size_t inputSize, void* value, size_t valueSize, uint32_t* flags) {
    if (input == nullptr || value == nullptr || valueSize > MAX_PROTECTED_VALUE) return false;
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
    uint8_t mac[PROTECTION_MAC_SIZE];
    Hmac(key, bytes, PROTECTION_FLAGS_SIZE + valueSize, mac);
    std::memset(key, 0, sizeof(key));
    // Compared in full whatever differs first, so the time taken tells nothing of the MAC.
    uint8_t difference = 0;
    for (size_t i = 0; i < PROTECTION_MAC_SIZE; ++i)
        difference |= mac[i] ^ bytes[PROTECTION_FLAGS_SIZE + valueSize + i];
    if (difference != 0) return false;
    std::memcpy(value, bytes + PROTECTION_FLAGS_SIZE, valueSize);
    if (flags != nullptr) {
        *flags = 0;
        for (size_t i = 0; i < PROTECTION_FLAGS_SIZE; ++i) *flags |= uint32_t(bytes[i]) << (8 * i);
    }
    return true;
}

}  // namespace online
