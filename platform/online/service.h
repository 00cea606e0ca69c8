// The platform online service as the game calls it: asynchronous calls over the overlapped record
// (pending when made, done on a later poll, failures injected per operation), this process's address and
// link status, the address conversions, random bytes, the socket layer with the voice-and-data protocol,
// and the process's identity kept in the machine's online folder, which every copy of the game shares.
//
// The local network stays off: the stand-in reaches loopback addresses only unless the local network is
// allowed, and then its datagrams and its "secure" addresses are plain and unauthenticated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/online/content.h"
#include "platform/sockets/sockets.h"

namespace online {

// The call model's codes are the content service's: ERROR_IO_PENDING (997) when a call is made,
// ERROR_IO_INCOMPLETE (996) while it is polled incomplete.
constexpr uint32_t ERROR_CALL_FAILED = 0x80004005u;
constexpr uint32_t ERROR_SESSION_FULL = 0x80155202u;
// Injected: the call stays pending until its caller's own timer gives up on it.
constexpr uint32_t INJECT_NO_ANSWER = 0xFFFFFFFFu;

// ---- Configuration of the stand-in ----
// Makes the next call of the operation complete with the code, or never complete (INJECT_NO_ANSWER);
// 0 clears.
void InjectCallFailure(const char* operation, uint32_t code);
// Whether addresses off this machine may be reached (off by default; unauthenticated when on).
void SetLocalNetworkAllowed(bool allowed);
bool IsLocalNetworkAllowed();
// Forgets injected failures, the local network setting and the overlay's counts.
void ResetService();

// ---- Calls ----
// Starts an asynchronous call of the operation on the record: ERROR_IO_PENDING, done with its result on
// a later poll (GetOverlappedResult); an injected failure becomes the result instead, once.
uint32_t StartCall(const char* operation, tOverlapped* overlapped, uint32_t result, uint32_t items);

// ---- Start-up and clean-up ----
int32_t NetStartup();
int32_t NetCleanup();
bool IsNetStarted();

// ---- Addresses ----
constexpr size_t PLATFORM_ADDRESS_SIZE = 36;
constexpr size_t SESSION_ID_SIZE = 8;
constexpr size_t SESSION_KEY_SIZE = 16;
// The link status of the own address: up, at 100 Mbit/s, full duplex, address known, online.
constexpr uint32_t LINK_STATUS_ALL = 0x80u | 0x40u | 0x20u | 0x08u | 0x02u;
// The platform address: the IPv4 address (network order) in its first four bytes, the rest zero.
struct tPlatformAddress {
    uint8_t mBytes[PLATFORM_ADDRESS_SIZE] = {};
};
// This process's address (its instance address); the answer is the link status.
uint32_t GetOwnAddress(tPlatformAddress* address);
// The conversions are the identity: the IPv4 address is the platform address's first four bytes.
// 0 on success; an address off this machine fails while the local network is off.
int32_t PlatformAddressToInAddr(const tPlatformAddress& address, const uint8_t sessionKeyId[SESSION_ID_SIZE],
                                uint32_t* inAddress);
int32_t InAddrToPlatformAddress(uint32_t inAddress, tPlatformAddress* address, uint8_t sessionKeyId[SESSION_ID_SIZE]);
// Bytes from the system's random source; false when it cannot give them.
bool RandomBytes(void* buffer, size_t size);

// ---- Socket layer ----
constexpr int32_t PROTOCOL_DEFAULT = 0;
constexpr int32_t PROTOCOL_VDP = 254;  // voice and data: a plain datagram socket here
int32_t NetSocket(sockets::eSocketKind kind, int32_t protocol);
int32_t NetSelect(sockets::tPollEntry* entries, int32_t count, uint32_t milliseconds);

// ---- The overlay ----
// The service's overlay over the game's rendering device: started once the device exists, drawn every
// presented frame, told of every reset. The stand-in draws nothing; it checks what it is given and
// counts the calls. A failure injected under "overlay initialise", "overlay render" or "overlay device
// reset" is the next such call's answer.
constexpr uint32_t OVERLAY_VERSION = 0x32000300u;
constexpr uint32_t ERROR_DEBUGGER_PRESENT = 0x80040317u;
constexpr uint32_t ERROR_INVALID_ARGUMENT = 0x80070057u;
// The initialisation record; its size word is the platform's 28 bytes, whatever the pointers take here.
constexpr uint32_t OVERLAY_INIT_RECORD_SIZE = 28;
struct tOverlayInitRecord {
    uint32_t mSize = OVERLAY_INIT_RECORD_SIZE;
    uint32_t mReserved = 0;
    void* mDevice = nullptr;
    void* mPresentParameters = nullptr;
    uint16_t mLanguage = 0;
    uint16_t mUnused[3] = {};
};
// 0 once started; ERROR_INVALID_ARGUMENT for a record of another size, another version or no device.
int32_t OverlayInitialise(const tOverlayInitRecord& record, uint32_t version);
int32_t OverlayRender();
int32_t OverlayDeviceReset(const void* presentParameters);
struct tOverlayCalls {
    int32_t mInitialise = 0;
    int32_t mRender = 0;
    int32_t mDeviceReset = 0;
    // What the last successful start was given.
    const void* mDevice = nullptr;
    const void* mPresentParameters = nullptr;
    uint16_t mLanguage = 0;
};
tOverlayCalls GetOverlayCalls();

// ---- Identity ----
constexpr size_t MAX_GAMER_TAG = 16;  // terminator included
// The privileges a local profile is granted: play online, talk, and play with others.
constexpr uint32_t PRIVILEGES_DEFAULT = 0x7u;
struct tIdentity {
    uint32_t mSigninState = 0;  // 0 not signed in, 1 locally, 2 online
    char mGamerTag[MAX_GAMER_TAG] = {};
    uint64_t mUserId = 0;
    uint32_t mPrivileges = 0;
    uint32_t mInstanceAddress = 0;  // host order
};
// The user id's class bits: 9 in bits 48 to 51 and bit 54.
constexpr uint64_t USER_ID_CLASS = (uint64_t{9} << 48) | (uint64_t{1} << 54);

// The machine's online folder (made when missing) and this process's identity in it: the profile's name
// signed in locally, with an id kept from an earlier run of the same name. False when the folder cannot be
// written (the identity then lives only in this process).
bool SetOnlineFolder(const char* folder, const char* profile);
tIdentity GetOwnIdentity();
// The identities the other processes of the folder published; bad records are logged and skipped.
int32_t ReadPeerIdentities(tIdentity* identities, int32_t capacity);

// A published identity record read back: false (and the record untouched) for anything malformed.
constexpr size_t IDENTITY_RECORD_SIZE = 48;
bool ParseIdentityRecord(const uint8_t* data, size_t size, tIdentity* identity);
void WriteIdentityRecord(const tIdentity& identity, uint8_t record[IDENTITY_RECORD_SIZE]);

}  // namespace online
