// The account manager: the local users, their count and the active one. Its least form until the
// platform's user list is built: the one local user.
#pragma once

#include <cstdint>

class cAccountManager {
public:
    int32_t GetUserCount() const { return 1; }
};
