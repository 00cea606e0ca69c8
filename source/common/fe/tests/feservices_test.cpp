// The front end's shared services: the peer's display name and the rating restriction.
#include "source/common/fe/feservices.h"

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/common/ratingsystem.h"
#include "source/common/core/enginestartup.h"

namespace {

class cTwoPeers : public cFEServicesWorld {
public:
    const char* GetSessionPeerName(int32_t slot) override { return slot == 0 ? mFirst : slot == 1 ? mSecond : nullptr; }
    const char* mFirst = nullptr;
    const char* mSecond = nullptr;
};

TEST(FEServices, APeersNameShowsOnlyWhenItIsShorterThanTheMaximum) {
    cTwoPeers peers;
    feservices::SetWorld(&peers);
    struct tCase {
        const char* mName;
        const char* mFirst;
        const char* mSecond;
        int32_t mMaximum;
        bool mFirstSlot;
        const char* mExpected;
    };
    const tCase cases[] = {
        {"slot 1 by default", "Host", "Guest77", 16, false, "Guest77"},
        {"slot 0 with the flag", "Host", "Guest77", 16, true, "Host"},
        {"a seven-character name under a limit of five", "Host", "Guest77", 5, false, "Player"},
        {"a name as long as the limit", "Host", "Guest77", 7, false, "Player"},
        {"one shorter than the limit", "Host", "Guest77", 8, false, "Guest77"},
        {"no peer in the slot", "Host", nullptr, 16, false, "Player"},
        {"no room at all", "Host", "Guest77", 0, false, "Player"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        peers.mFirst = c.mFirst;
        peers.mSecond = c.mSecond;
        EXPECT_STREQ(feservices::GetPeerDisplayName(c.mMaximum, c.mFirstSlot), c.mExpected);
    }
    feservices::SetWorld(nullptr);
    EXPECT_STREQ(feservices::GetPeerDisplayName(16, false), "Player") << "no session";
}

TEST(FEServices, TheRatingRestrictionIsTheRatingSystemsContentVariant) {
    cRatingSystem* kept = gRatingSystem;
    cRatingSystem rating;
    gRatingSystem = &rating;
    struct tCase {
        const char* mCountry;
        bool mRestricted;
    };
    const tCase cases[] = {{"JP", true}, {"DE", false}, {"", false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mCountry);
        rating.SetFromCountry(c.mCountry);
        EXPECT_EQ(feservices::IsRatingRestricted(), c.mRestricted);
    }
    gRatingSystem = nullptr;
    EXPECT_FALSE(feservices::IsRatingRestricted());
    gRatingSystem = kept;
}

}  // namespace
