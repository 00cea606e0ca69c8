// Whether the session's players stand together: every present player near the point, none busy, and
// only in an online co-op game; the range test whatever the session.
#include <gtest/gtest.h>

#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// Feeds a fixed table of players to the session through a replaceable source function and checks
// the two proximity questions that read it. The fixture installs TestPlayers before each test, and
// the test fills the table and its count, then asks. The table is shared by the tests and not
// reset between them, so a test has to set the count and the entries it relies on.
tSessionPlayer gPlayers[MAX_SESSION_PLAYERS];
int32_t gPlayerCount = 0;

int32_t TestPlayers(tSessionPlayer* out, int32_t capacity) {
    int32_t count = 0;
    for (; count < gPlayerCount && count < capacity; ++count) out[count] = gPlayers[count];
    return count;
}

class cAnyMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

class SessionPlayers : public ::testing::Test {
protected:
    SessionPlayers() { SetSessionPlayerSource(TestPlayers); }
    // The source and the session state outlive a test. The state may still point at mMesh, so it
    // is cleared here, before that member is destroyed.
    ~SessionPlayers() override {
        SetSessionPlayerSource(nullptr);
        SetOnlineSessionState(true, nullptr);
    }
    cAnyMesh mMesh;
};

TEST_F(SessionPlayers, TogetherMeansAllWithinThreeUnitsAndNoneBusyInAnOnlineGame) {
    const COORD3 door(10.0f, 0.0f, 0.0f);
    // From the door at x 10, a partner at 12.9 is 2.9 units away and together, one at 13.1 is 3.1
    // away and not.
    const struct {
        const char* mName;
        bool mOnline;
        COORD3 mSecond;
        bool mSecondBusy;
        bool mTogether;
    } cases[] = {
        {"both near", true, COORD3(12.9f, 0.0f, 0.0f), false, true},
        {"the partner away", true, COORD3(13.1f, 0.0f, 0.0f), false, false},
        {"the partner busy", true, COORD3(11.0f, 0.0f, 0.0f), true, false},
        {"offline, away and busy", false, COORD3(30.0f, 0.0f, 0.0f), true, true},
    };
    gPlayerCount = 2;
    gPlayers[0] = tSessionPlayer{COORD3(10.0f, 0.0f, 1.0f), false};
    for (const auto& c : cases) {
        SetOnlineSessionState(true, c.mOnline ? &mMesh : nullptr);
        gPlayers[1] = tSessionPlayer{c.mSecond, c.mSecondBusy};
        EXPECT_EQ(ArePlayersTogether(door), c.mTogether) << c.mName;
    }
}

TEST_F(SessionPlayers, TheRangeTestCountsEveryPresentPlayer) {
    const COORD3 table(0.0f, 0.0f, 0.0f);
    gPlayerCount = 1;
    // Busy on purpose: at 9 of 10 units the player still passes.
    gPlayers[0] = tSessionPlayer{COORD3(9.0f, 0.0f, 0.0f), true};
    EXPECT_TRUE(ArePlayersWithinRange(table, 10.0f));
    gPlayerCount = 2;
    gPlayers[1] = tSessionPlayer{COORD3(0.0f, 0.0f, 10.5f), false};
    EXPECT_FALSE(ArePlayersWithinRange(table, 10.0f));
    // Without a source no player is present, and nobody is out of range.
    SetSessionPlayerSource(nullptr);
    EXPECT_TRUE(ArePlayersWithinRange(table, 1.0f));
}

}  // namespace
