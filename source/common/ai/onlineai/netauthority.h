// Who decides a networked record: the authority user in bits 0-2 of its flags word (0 to 3, 4 none),
// with the back-off bit that keeps a machine from claiming it while another machine's claim runs.
#pragma once

#include <cstdint>

constexpr uint32_t NET_AUTHORITY_MASK = 0x7;
constexpr int32_t NET_AUTHORITY_NONE = 4;
constexpr uint32_t NET_AUTHORITY_BACKOFF = 1u << 9;

// Stores the user (0 to 4; anything else is none); setting none clears the back-off bit. True when the
// authority changed hands, so that the owner can refresh what marks it as owned.
inline bool SetNetAuthority(uint32_t& flags, int32_t user) {
    const uint32_t authority = user >= 0 && user <= NET_AUTHORITY_NONE ? static_cast<uint32_t>(user) : NET_AUTHORITY_NONE;
    const bool changed = (flags & NET_AUTHORITY_MASK) != authority;
    flags = (flags & ~NET_AUTHORITY_MASK) | authority;
    if (authority == static_cast<uint32_t>(NET_AUTHORITY_NONE)) flags &= ~NET_AUTHORITY_BACKOFF;
    return changed;
}
