// The cinematic and online HUDs on the null device, made by the screen factory from the sample layouts:
// the cinematics' pictures, cards and masks by their events, the co-op skip banners once each with the
// partner's name, the black underlay's switches, and the partner's kill count only while connected.
#include "source/common/fe/screen/custom/ig/feighudcinematic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Stands in for the game behind both HUDs: the tests set a public field and the HUD reads it the
// next time it asks. Only Listen and SetBlackUnderlay keep a record, in call order, so a test can
// compare the whole sequence and catch an extra call as well as a missing one.
class cScriptedCinematicWorld : public cHudCinematicWorld {
public:
    void Listen(cAVListener* listener, bool on) override { mListens.emplace_back(listener, on); }
    bool AreSubtitlesDisabled() override { return mSubtitlesDisabled; }
    bool IsStereoscopicActive() override { return mStereo; }
    bool AreBothSkipFlagsSet() override { return mBothSkip; }
    // Null comes back only when mPeer is empty and mHasPeer is false; with mHasPeer set, an empty
    // mPeer comes back as an empty string. The pointer is into mPeer, so it holds only until a
    // test assigns a new name.
    const char* GetPartnerPeerName() override { return mPeer.empty() && !mHasPeer ? nullptr : mPeer.c_str(); }
    void SetBlackUnderlay(bool visible, bool lock) override { mUnderlay.emplace_back(visible, lock); }
    bool IsNetworkGameConnected() override { return mConnected; }
    // The count is written even when there is no partner and the result is false. That lets a test
    // prove that the HUD goes by the result and not by the number.
    bool GetPartnerKillCount(int32_t* count) override {
        *count = mKills;
        return mHasPartner;
    }

    std::vector<std::pair<cAVListener*, bool>> mListens;
    std::vector<std::pair<bool, bool>> mUnderlay;
    bool mSubtitlesDisabled = false;
    bool mStereo = false;
    bool mBothSkip = false;
    bool mHasPeer = false;
    std::string mPeer;
    bool mConnected = false;
    bool mHasPartner = true;
    int32_t mKills = 0;
};

// Strings 17 and 19 take the partner's name in place of %s; 700 and 701 are the ids the tests pass
// as event values for cards and subtitles.
const tFEStringEntry STRINGS[] = {
    {17, "%s wants to skip"},
    {19, "Waiting for %s"},
    {700, "The mall, day one"},
    {701, "Subtitle line"},
};

class FEIGHudCinematicTest : public ::testing::Test {
protected:
    // The layouts, the strings and both default worlds are in place before the screen is created,
    // because the HUD already calls its world while the screen is being set up: the first test
    // finds a Listen and an underlay call without doing anything itself.
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install({"hud_cinematic.txt", "hud_online.txt"}));
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        cFEIGHudCinematic::SetDefaultWorld(&mWorld);
        cFEIGHudOnline::SetDefaultWorld(&mWorld);
        mManager = new cFEScreenManager(0);
        mScreen = Open("hud_cinematic.txt", cFEIGHudCinematic::SCREEN_ID);
        mHud = static_cast<cFEIGHudCinematic*>(mScreen->GetCustomScreen());
    }
    // The manager goes first, while the worlds, strings and layouts its screens may use are still
    // installed. GoogleTest also runs this after a failed assertion in SetUp, where mManager may
    // still be null and the delete does nothing.
    void TearDown() override {
        delete mManager;
        cFEIGHudCinematic::SetDefaultWorld(nullptr);
        cFEIGHudOnline::SetDefaultWorld(nullptr);
        festringtesting::SetTable(nullptr, 0);
        samplelayouts::Remove();
    }
    // Uses EXPECT with an early return, since GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value. The caller gets null when the layout made no screen.
    cFEScreen* Open(const char* layout, int32_t id) {
        cFEScreen* screen = mManager->CreateScreen(layout);
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        EXPECT_EQ(screen->GetScreenId(), id);
        mManager->AddScreen(screen, nullptr);
        return screen;
    }
    // Goes straight to the HUD's handler, past the manager, and returns whether the HUD took the
    // event. The value carries a string id for cards and subtitles, or a hashed widget name for
    // dialogue pictures.
    bool Named(const char* name, int32_t value = 0) {
        return mHud->HandleEvent({tFEEventRecord::KIND_NAMED, HashName(name), value, 0}, 0);
    }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    // Reads the widget's own flag only, without looking at its parents. A name the layout lacks
    // counts as not shown.
    bool Shown(const char* name) const { return Widget(name) != nullptr && Widget(name)->HasFlag(cFEWidget::VISIBLE); }
    std::string Text(const char* panel) const {
        cFEWidget* text = Widget(panel)->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT);
        return text != nullptr ? static_cast<cFEText*>(text)->GetText() : "<none>";
    }
    bool Playing(const char* widget, const char* anim) const {
        cFEWidget* found = Widget(widget)->FindChildByNameAndType(HashName(anim), FE_TYPE_ANIM);
        return found != nullptr && static_cast<cFEAnim*>(found)->IsPlaying();
    }

    cScriptedCinematicWorld mWorld;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
    cFEIGHudCinematic* mHud = nullptr;
};

}  // namespace

TEST_F(FEIGHudCinematicTest, StartsHiddenListeningAndWithTheUnderlayOff) {
    ASSERT_NE(mHud, nullptr);
    // Comparing the whole list checks that the HUD registered exactly once, and with its own
    // address.
    EXPECT_EQ(mWorld.mListens, (std::vector<std::pair<cAVListener*, bool>>{{mHud, true}}));
    for (const char* name :
         {"w_subtitles", "w_title_card", "w_title_card_variation1", "w_title_card_variation2",
          "w_title_card_variation3", "w_skip_request", "w_skip_wait", "w_fadetoblack", "dialog_sample"})
        EXPECT_FALSE(Shown(name)) << name;
    // One call only: not visible and not locked. The cut-scene's start later differs from this in
    // the lock.
    EXPECT_EQ(mWorld.mUnderlay, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

TEST_F(FEIGHudCinematicTest, EachCinematicEventShowsOrHidesItsPart) {
    struct tCase {
        const char* mStart;
        const char* mEnd;
        const char* mWidget;
    };
    const tCase cases[] = {{"CinematicBinocularStart", "CinematicBinocularEnd", "w_binocular"},
                           {"CinematicSniperStart", "CinematicSniperEnd", "w_sniper"},
                           {"CinematicVideoCameraStart", "CinematicVideoCameraEnd", "w_videocamera"},
                           {"CinematicSubtitleStart", "CinematicSubtitleEnd", "w_subtitles"}};
    for (const tCase& c : cases) {
        EXPECT_TRUE(Named(c.mStart, 701)) << c.mStart;
        EXPECT_TRUE(Shown(c.mWidget)) << c.mStart;
        EXPECT_TRUE(Named(c.mEnd)) << c.mEnd;
        EXPECT_FALSE(Shown(c.mWidget)) << c.mEnd;
    }
    // An unknown name must come back as not taken, unlike a known event that is merely ignored.
    EXPECT_FALSE(Named("CinematicSomethingElse"));
}

TEST_F(FEIGHudCinematicTest, SubtitlesShowTheirTextUnlessSwitchedOffAndTheBackgroundOnlyInStereo) {
    EXPECT_TRUE(Named("CinematicSubtitleStart", 701));
    EXPECT_EQ(Text("w_subtitles"), "Subtitle line");
    EXPECT_FALSE(Shown("w_subtitle_background"));
    mWorld.mStereo = true;
    // The start is sent again without an end between, so the background is decided anew at each
    // start and not just at the first.
    Named("CinematicSubtitleStart", 701);
    EXPECT_TRUE(Shown("w_subtitle_background"));
    Named("CinematicSubtitleEnd");
    mWorld.mSubtitlesDisabled = true;
    EXPECT_TRUE(Named("CinematicSubtitleStart", 700)) << "taken, and ignored";
    EXPECT_FALSE(Shown("w_subtitles"));
    // The old line is still there: had the ignored event set the text before hiding the panel,
    // this would read "The mall, day one".
    EXPECT_EQ(Text("w_subtitles"), "Subtitle line");
}

TEST_F(FEIGHudCinematicTest, EveryTitleCardShowsItsTextAndPlaysItsEntrance) {
    const char* cards[] = {"", "_variation1", "_variation2", "_variation3"};
    const char* widgets[] = {"w_title_card", "w_title_card_variation1", "w_title_card_variation2",
                             "w_title_card_variation3"};
    for (int32_t n = 0; n < 4; ++n) {
        const std::string start = std::string("CinematicTitleCardStart") + cards[n];
        EXPECT_TRUE(Named(start.c_str(), 700)) << start;
        EXPECT_TRUE(Shown(widgets[n])) << start;
        EXPECT_EQ(Text(widgets[n]), "The mall, day one") << start;
        EXPECT_TRUE(Playing(widgets[n], "Enter")) << start;
        EXPECT_TRUE(Named((std::string("CinematicTitleCardEnd") + cards[n]).c_str())) << start;
    }
    // No update runs in this test, so the exit begun by the first pass of the loop is still
    // playing, and starting the other three cards has not stopped it.
    EXPECT_TRUE(Playing("w_title_card", "Leave"));
}

TEST_F(FEIGHudCinematicTest, ADialogueNameTheLayoutLacksShowsNothingButStillRestartsTheEntrance) {
    // The value is the hash of a widget's name, cast because the event carries a signed number. A
    // hash that matches nothing leaves the current dialogue null, while the shared w_dialogs panel
    // still plays its entrance.
    EXPECT_TRUE(Named("CinematicDialogStart", static_cast<int32_t>(HashName("no_such_picture"))));
    EXPECT_EQ(mHud->GetCurrentDialog(), nullptr);
    EXPECT_FALSE(Shown("dialog_sample"));
    EXPECT_TRUE(Playing("w_dialogs", "Enter"));
    // The same event ends both animations: after the entrance the panel stays, and after the exit
    // further down the picture is hidden.
    EXPECT_TRUE(Named("cine_anim_over"));
    EXPECT_TRUE(Shown("w_dialogs"));

    EXPECT_TRUE(Named("CinematicDialogStart", static_cast<int32_t>(HashName("dialog_sample"))));
    EXPECT_EQ(mHud->GetCurrentDialog(), Widget("dialog_sample"));
    EXPECT_TRUE(Shown("dialog_sample"));
    EXPECT_TRUE(Named("CinematicDialogEnd"));
    EXPECT_TRUE(Playing("w_dialogs", "Leave"));
    // Switched on by hand, so that the check below sees the end of the exit switch it off.
    Widget("w_tgs_hack")->SetFlag(cFEWidget::VISIBLE, true);
    EXPECT_TRUE(Named("cine_anim_over"));
    EXPECT_FALSE(Shown("dialog_sample"));
    EXPECT_FALSE(Shown("w_tgs_hack"));
}

TEST_F(FEIGHudCinematicTest, TheSkipWaitBannerShowsOnceUntilTheCinematicEnds) {
    mWorld.mHasPeer = true;
    mWorld.mPeer = "Frank";
    EXPECT_TRUE(Named("CinematicSkipWait"));
    EXPECT_TRUE(Shown("w_skip_wait"));
    EXPECT_EQ(Text("w_skip_wait"), "Waiting for Frank");
    // Changing the name between the two waits shows that the second one leaves the banner alone;
    // with the same name a rewrite would go unnoticed.
    mWorld.mPeer = "Chuck";
    EXPECT_TRUE(Named("CinematicSkipWait"));
    EXPECT_EQ(Text("w_skip_wait"), "Waiting for Frank") << "the second wait is not shown";
    // The cut-scene's end resets the HUD: the banner may come again.
    const tAVEvent end(cFEIGHudCinematic::AV_CUTSCENE_END);
    mHud->OnAVEvent(&end);
    EXPECT_FALSE(Shown("w_skip_wait"));
    EXPECT_FALSE(mHud->IsSkipBannerShown());
    EXPECT_TRUE(Named("CinematicSkipWait"));
    EXPECT_EQ(Text("w_skip_wait"), "Waiting for Chuck");
}

TEST_F(FEIGHudCinematicTest, BothPlayersSkippingRaisesTheRequestOnceAndKeepsTheWaitAway) {
    mWorld.mHasPeer = true;
    mWorld.mPeer = "Frank";
    mWorld.mBothSkip = true;
    // No event asks for this banner: the HUD finds both flags set during its update.
    mManager->Update(0.1f, false);
    EXPECT_TRUE(Shown("w_skip_request"));
    EXPECT_EQ(Text("w_skip_request"), "Frank wants to skip");
    // The wait event is still taken, but with the request already raised its own banner stays
    // hidden.
    EXPECT_TRUE(Named("CinematicSkipWait"));
    EXPECT_FALSE(Shown("w_skip_wait"));
}

TEST_F(FEIGHudCinematicTest, APartnerNameTooLongForTheBannerOrNoPartnerShowsPlayer) {
    struct tCase {
        bool mHasPeer;
        size_t mLength;
        const char* mExpected;
    };
    // A name of 127 characters is the longest accepted; from 128 on, the whole name is replaced by
    // "Player" rather than cut. The null expectation marks the row whose text is worked out in the
    // loop.
    const tCase cases[] = {{false, 0, "Waiting for Player"},
                           {true, 127, nullptr},
                           {true, 128, "Waiting for Player"},
                           {true, 300, "Waiting for Player"}};
    for (const tCase& c : cases) {
        mWorld.mHasPeer = c.mHasPeer;
        mWorld.mPeer = std::string(c.mLength, 'n');
        // Without the reset the banner of the first row would block those of the following rows.
        mHud->Reset();
        Named("CinematicSkipWait");
        // A name that fits is shown, cut by the banner's 128-character text.
        const std::string expected =
            c.mExpected != nullptr ? c.mExpected : ("Waiting for " + mWorld.mPeer).substr(0, 127);
        EXPECT_EQ(Text("w_skip_wait"), expected) << c.mLength;
    }
}

TEST_F(FEIGHudCinematicTest, TheUnderlayGoesOffWithTheLockWhenTheCutSceneStartsAndTheFinishLeavesIt) {
    // Drops the call recorded while the screen was set up, leaving only what the events below
    // cause.
    mWorld.mUnderlay.clear();
    EXPECT_TRUE(Named("CineFinish"));
    EXPECT_TRUE(mWorld.mUnderlay.empty()) << "nothing would switch it off again";
    const tAVEvent start(cFEIGHudCinematic::AV_CUTSCENE_START);
    mHud->OnAVEvent(&start);
    // An event of another id must add no further underlay call.
    const tAVEvent other(5);
    mHud->OnAVEvent(&other);
    EXPECT_EQ(mWorld.mUnderlay, (std::vector<std::pair<bool, bool>>{{false, true}}));
}

TEST_F(FEIGHudCinematicTest, ThePartnersKillCountShowsOnlyWhileTheNetworkGameIsConnected) {
    cFEScreen* online = Open("hud_online.txt", cFEIGHudOnline::SCREEN_ID);
    ASSERT_NE(online, nullptr);
    cFEWidget* kills = online->FindChild(HashName("remote_kills"));
    auto* text =
        static_cast<cFEText*>(online->FindChildByNameAndType(HashName("remote_zombies_killed_text"), FE_TYPE_TEXT));
    ASSERT_NE(kills, nullptr);
    ASSERT_NE(text, nullptr);
    struct tCase {
        bool mConnected;
        bool mHasPartner;
        int32_t mKills;
        bool mShown;
        const char* mText;
    };
    // The rows build on each other, as the text is left alone while the count is hidden. Row three
    // offers 3 without a partner and still reads "12"; the last offers 99 while disconnected and
    // still reads "4053".
    const tCase cases[] = {{false, true, 12, false, ""},
                           {true, true, 12, true, "12"},
                           {true, false, 3, false, "12"},
                           {true, true, 4053, true, "4053"},
                           {false, true, 99, false, "4053"}};
    for (const tCase& c : cases) {
        mWorld.mConnected = c.mConnected;
        mWorld.mHasPartner = c.mHasPartner;
        mWorld.mKills = c.mKills;
        // The count is polled in the update, so each row needs one frame before its checks.
        mManager->Update(0.1f, false);
        EXPECT_EQ(kills->HasFlag(cFEWidget::VISIBLE), c.mShown) << c.mKills;
        EXPECT_EQ(std::string(text->GetText()), c.mText) << c.mKills;
    }
}
