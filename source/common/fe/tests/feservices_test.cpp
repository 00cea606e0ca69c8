// The front end's shared services: the peer's display name, the rating restriction and the per-player value.
#include "source/common/fe/feservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/ratingsystem.h"
#include "source/common/core/enginestartup.h"
#include "source/common/fe/gameshowscreens.h"

namespace {

// A slot other than 0 and 1 answers null, and so does a slot whose pointer was left unset. That
// null is how the test presents a session with nobody in the slot.
class cTwoPeers : public cFEServicesWorld {
public:
    const char* GetSessionPeerName(int32_t slot) override { return slot == 0 ? mFirst : slot == 1 ? mSecond : nullptr; }
    const char* mFirst = nullptr;
    const char* mSecond = nullptr;
};

// The limit is strict and the name is replaced whole, not cut. "Guest77" has seven characters, so
// a maximum of 8 shows it while 7 and 5 both give "Player". The flag moves the lookup from slot 1
// to slot 0.
TEST(FEServices, APeersNameShowsOnlyWhenItIsShorterThanTheMaximum) {
    cTwoPeers peers;
    // The services are given the address of a local object, so the pointer has to be set back to
    // null before this test returns. Otherwise a later call would reach a destroyed world.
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
        // The comparison is by contents, so it does not matter whether the returned pointer is the
        // peer's own string or the fallback's literal.
        EXPECT_STREQ(feservices::GetPeerDisplayName(c.mMaximum, c.mFirstSlot), c.mExpected);
    }
    feservices::SetWorld(nullptr);
    EXPECT_STREQ(feservices::GetPeerDisplayName(16, false), "Player") << "no session";
}

// Every step a quit takes, in order, with the values it was given.
class cQuitRecorder : public cFEServicesWorld {
public:
    // The methods that act push a step, while the queries answer from the fields below without
    // leaving a trace. An expected list therefore shows the effects and their order, not which
    // questions were asked in between.
    void ClearSessionFlags() override { mSteps.push_back("session flags"); }
    int32_t GetSessionPlayerCount() override { return mPlayers; }
    bool IsCoopSessionReady() override { return mCoopReady; }
    // The answer steers what follows the request. In the cases below, 2 and 3 bring up a loading
    // screen and 0 and 1 go on to the title.
    int32_t RequestOnlineQuit(int32_t code) override {
        mSteps.push_back("quit " + std::to_string(code));
        return mAnswer;
    }
    bool HasOnlineObject() override { return mOnline; }
    bool IsHostOrOffline() override { return mHost; }
    void FlushZombieAmbience() override { mSteps.push_back("zombiance"); }
    void PostAudioEvent(const char* name) override { mSteps.push_back(std::string("cue ") + name); }
    void RefreshPlayerData() override { mSteps.push_back("refresh"); }
    void ShowLoading(uint32_t kind, bool fade) override {
        // The kind arrives as a hash and is turned back into a name by comparing hashes. An
        // unknown kind is recorded as "?", which matches no expected list and so fails the case.
        mSteps.push_back(std::string("loading ") +
                         (kind == HashName("BlackLoad")   ? "BlackLoad"
                          : kind == HashName("HideBlack") ? "HideBlack"
                                                          : "?") +
                         (fade ? " fade" : ""));
    }
    void ClearPendingName() override { mSteps.push_back("pending name"); }
    bool IsDialogOpen() override { return mDialog; }
    void DismissDialogs() override { mSteps.push_back("dialogs"); }
    void SetNavigationTarget(uint32_t node, int32_t first, int32_t second) override {
        mSteps.push_back(std::string(node == HashName("TitleScreen") ? "target TitleScreen " : "target ? ") +
                         std::to_string(first) + "," + std::to_string(second));
    }
    void ClearSceneHudFlag() override { mSteps.push_back("hud"); }
    void StopBackendMovies() override { mSteps.push_back("movies"); }
    bool WantsThanksForPlaying() override { return mDemo; }
    void GoToScreen(const char* name) override { mSteps.push_back(std::string("screen ") + name); }
    void SetFlow(int32_t flow) override { mSteps.push_back("flow " + std::to_string(flow)); }

    int32_t mPlayers = 1;
    bool mCoopReady = false;
    int32_t mAnswer = 0;
    bool mOnline = true;
    bool mHost = true;
    bool mDialog = false;
    bool mDemo = false;
    std::vector<std::string> mSteps;
};

// With two players the quit is requested straight after the flags are cleared, with code 3 for the
// host and 7 for a client. A player alone first goes through the ambience, the cue and the
// refresh, and requests the quit only with an online object and no co-op session ready. The
// pending name is cleared last on each path.
TEST(FEServices, QuittingTheGameGoesToTheTitleOrShowsTheLoadingScreenWhileTheSessionQuits) {
    // These are the steps of a return to the title with no dialog open and no demo. The last part
    // of the test checks the same steps with both switched on.
    const std::vector<std::string> TITLE = {"target TitleScreen 1,0", "hud", "movies", "flow 2"};
    // The head is taken by value, so appending changes a copy and leaves ALONE and TITLE intact
    // for the next case. Nested calls read from the inside out: ALONE, then "quit 3", then TITLE,
    // then "pending name".
    auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<std::string> ALONE = {"session flags", "zombiance", "cue QuitGame", "refresh"};
    struct tCase {
        const char* mName;
        int32_t mPlayers;
        bool mHost, mOnline, mCoopReady;
        int32_t mAnswer;
        std::vector<std::string> mSteps;
    };
    // In the two lone cases without an online object or with a ready co-op session, the answer is
    // 2 but no quit step is expected, so that answer plays no part. The loading screen also
    // differs: HideBlack with two players, BlackLoad for a player alone.
    const tCase cases[] = {
        {"two players, the host's quit answers 2",
         2,
         true,
         true,
         false,
         2,
         {"session flags", "quit 3", "loading HideBlack fade", "pending name"}},
        {"two players, a client's quit answers 3",
         2,
         false,
         true,
         false,
         3,
         {"session flags", "quit 7", "loading HideBlack fade", "pending name"}},
        {"two players, the quit answers 1", 2, true, true, false, 1,
         with(with({"session flags", "quit 3"}, TITLE), {"pending name"})},
        {"alone with no online object", 1, true, false, false, 2, with(with(ALONE, TITLE), {"pending name"})},
        {"alone with a co-op session ready", 1, true, true, true, 2, with(with(ALONE, TITLE), {"pending name"})},
        {"alone, quit 3 answers 3", 1, true, true, false, 3,
         with(ALONE, {"quit 3", "loading BlackLoad fade", "pending name"})},
        {"alone, quit 3 answers 0", 1, true, true, false, 0,
         with(with(with(ALONE, {"quit 3"}), TITLE), {"pending name"})},
    };
    // One recorder serves the whole table, so each case clears the steps and sets each of the five
    // inputs again. The dialog and demo flags stay false until the table is done.
    cQuitRecorder world;
    feservices::SetWorld(&world);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        world.mSteps.clear();
        world.mPlayers = c.mPlayers;
        world.mHost = c.mHost;
        world.mOnline = c.mOnline;
        world.mCoopReady = c.mCoopReady;
        world.mAnswer = c.mAnswer;
        feservices::QuitOnlineGame();
        EXPECT_EQ(world.mSteps, c.mSteps);
    }
    // The title from an open dialog dismisses it first; the demo shows its ending screen instead of the
    // front end's flow.
    world.mSteps.clear();
    world.mDialog = true;
    world.mDemo = true;
    // Called directly, the return to the title leaves the pending name alone, because clearing it
    // belongs to the quit. Compared with TITLE, "dialogs" comes in front and the ending screen
    // stands where "flow 2" was.
    feservices::ReturnToTitle();
    EXPECT_EQ(world.mSteps, (std::vector<std::string>{"dialogs", "target TitleScreen 1,0", "hud", "movies",
                                                      "screen ThanksForPlaying"}));
    feservices::SetWorld(nullptr);
}

TEST(FEServices, TheRatingRestrictionIsTheRatingSystemsContentVariant) {
    // The rating system is a global pointer. The old value is put back at the end, because the
    // local object it points to meanwhile is gone once the test returns.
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
    // Without a rating system the question is still answered, and the answer is unrestricted.
    gRatingSystem = nullptr;
    EXPECT_FALSE(feservices::IsRatingRestricted());
    gRatingSystem = kept;
}

class cPlayerValues : public cFEServicesWorld {
public:
    // The player and the value are kept as one row, so a single comparison checks both, along with
    // the number of calls.
    void StoreProfilePlayerValue(int32_t player, int32_t value) override { mStored.push_back({player, value}); }
    std::vector<std::vector<int32_t>> mStored;
};

// The accepted range includes both ends. Players 0 and 3 are stored, while their neighbours -1 and
// 4 must leave the profile untouched rather than be clamped into the range.
TEST(FEServices, APlayerValueReachesTheProfileOnlyForPlayersZeroToThree) {
    cPlayerValues world;
    feservices::SetWorld(&world);
    struct tCase {
        int32_t mPlayer;
        bool mStored;
    };
    for (const tCase& c : {tCase{0, true}, tCase{3, true}, tCase{4, false}, tCase{-1, false}}) {
        SCOPED_TRACE(c.mPlayer);
        world.mStored.clear();
        feservices::SetPlayerValue(c.mPlayer, 77);
        // An accepted player gives exactly one row, for example {3, 77}. A refused one gives an
        // empty list, so a call with a changed index would fail too.
        const std::vector<std::vector<int32_t>> expected =
            c.mStored ? std::vector<std::vector<int32_t>>{{c.mPlayer, 77}} : std::vector<std::vector<int32_t>>{};
        EXPECT_EQ(world.mStored, expected);
    }
    feservices::SetWorld(nullptr);
}

}  // namespace

// The controllers' screen state: each change keeps the one it leaves; state 5 is refused while the
// show is paused, and state 7 ends a pending render effect.
TEST(FEServices, TheControllersScreenStateKeepsThePreviousOneAndState5WaitsForTheShowsPause) {
    tControllerScreenState screen;
    // The effect is pending from the start, so the final check can only pass if one of the steps
    // ended it.
    screen.mRenderEffectPending = true;
    // One object goes through the rows in order, so each row depends on the one before. Entering 8
    // after 6 gives state 8 with previous 6. The paused attempt at 5 changes none of the four
    // values, and the next attempt then records 8 as the previous state.
    const struct {
        int32_t mEnter;
        bool mPaused;
        int32_t mState, mPrevious, mMode, mSubState;
    } steps[] = {{6, false, 6, 0, 1, 6}, {8, false, 8, 6, 1, 6},  {5, true, 8, 6, 1, 6},
                 {5, false, 5, 8, 11, 6}, {7, false, 7, 5, 3, 6}};
    for (const auto& step : steps) {
        screen.mShowPaused = step.mPaused;
        switch (step.mEnter) {
            case 6: screen.EnterState6(); break;
            case 8: screen.EnterState8(); break;
            // The return value tells whether the state was entered, so it must be the opposite of
            // the pause flag.
            case 5: EXPECT_EQ(screen.EnterState5(), !step.mPaused); break;
            default: screen.EnterState7(3); break;
        }
        EXPECT_EQ(screen.mState, step.mState) << step.mEnter;
        EXPECT_EQ(screen.mPreviousState, step.mPrevious) << step.mEnter;
        EXPECT_EQ(screen.mMode, step.mMode) << step.mEnter;
        EXPECT_EQ(screen.mSubState, step.mSubState) << step.mEnter;
    }
    EXPECT_FALSE(screen.mRenderEffectPending);
}
