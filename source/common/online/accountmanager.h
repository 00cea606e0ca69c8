// The account manager: the local users, their count and the active one. Its least form until the
// platform's user list is built: the one local user, active from the start.
#pragma once

#include <cstdint>

class cAccountManager {
public:
    int32_t GetUserCount() const { return 1; }
    int32_t GetActiveUserIndex() const { return 0; }
};
