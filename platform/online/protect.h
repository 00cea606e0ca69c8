// The online service's users and protected data: user 0's sign-in state, name and sign-in record, and
// the protection of small values (save checksums) as an HMAC under a per-user key kept in a key file.
// The key file is made once from the system's random source; the key is never logged or returned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace online {

constexpr int32_t MAX_USER_NAME = 16;  // bytes, terminator included
// The protected form of a value: the context's flags (4 bytes), the value, and a 32-byte HMAC-SHA-256
// of both under the user's key.
constexpr size_t PROTECTION_FLAGS_SIZE = 4;
constexpr size_t PROTECTION_MAC_SIZE = 32;
constexpr size_t MAX_PROTECTED_VALUE = 64;

// The sign-in record: the word at byte offset 8 is 1 when the user is signed in to the live service
// (not only locally).
struct tSigninInfo {
    uint64_t mUserId;
    uint32_t mSigninState;  // 0 not signed in, 1 signed in locally, 2 signed in online
    uint32_t mFlags;
};

// ---- Configuration of the stand-in (the game itself never calls these) ----
// Signs user 0 in under the name (cut to 15 bytes) or, with null, signs the user out.
void SetSignedInUser(const char* name);
// The folder that holds the per-user key files; null or empty restores the default (the user's
// configuration folder for the game, "$XDG_CONFIG_HOME/gravemarch2" or "$HOME/.config/gravemarch2").
void SetProtectionKeyFolder(const char* path);
// Makes the next protect ("protect") or unprotect ("unprotect") fail; false clears.
void InjectProtectionFailure(const char* operation, bool fail);
// User 0 signed in as "Player", the default key folder, no injected failures.
void ResetUsers();

// ---- The service ----
bool IsUserSignedIn(int32_t user);
// The user's name, terminated, in a buffer of at least MAX_USER_NAME bytes; false when not signed in.
bool GetUserName(int32_t user, char* name, size_t size);
// False when the user is not signed in (the record is then zeroed).
bool GetSigninInfo(int32_t user, uint32_t requestFlags, tSigninInfo* info);

// HMAC-SHA-256 of the data under a key of any length: the MAC of the protected form.
void HmacSha256(const void* key, size_t keySize, const void* data, size_t size, uint8_t mac[PROTECTION_MAC_SIZE]);

// The size of the protected form of a value of the given size.
size_t GetProtectedSize(size_t valueSize);
// Protects the value under the flags. With a null output only the needed size is reported (true).
// False when the key cannot be had, the value is too large, or the output is too small.
bool ProtectData(uint32_t flags, const void* value, size_t valueSize, void* output, size_t capacity,
                 size_t* protectedSize);
// Checks the protected form and gives back the value (exactly valueSize bytes) and its flags; false when
// the form is damaged, of another size, or made under another key.
bool UnprotectData(const void* input, size_t inputSize, void* value, size_t valueSize, uint32_t* flags);

}  // namespace online
