// The tracker's statistics row carries the platform's id of the signed-in local user, and no id once
// that user signed out.
#include "source/common/ai/gameservices/playerdatatrackerservices.h"

#include <gtest/gtest.h>

#include "platform/online/protect.h"

namespace {

TEST(PlayerDataTrackerServices, TheActiveUsersIdIsTheSignedInUsersAndNoneSignedOut) {
    cGamePlayerDataTrackerServices services;
    const struct {
        const char* mUser;
        uint64_t mId;
    } cases[] = {{"Player", 1}, {nullptr, 0}};
    for (const auto& c : cases) {
        online::SetSignedInUser(c.mUser);
        EXPECT_EQ(services.GetActiveUserId(), c.mId) << (c.mUser != nullptr ? c.mUser : "signed out");
    }
    online::ResetUsers();
}

}  // namespace
