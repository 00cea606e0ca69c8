// The interaction overlays HUD on the null device, read from its sample layout: the prompt's four cases
// in order, its colour rules, price and stock, the knocked-out dim and the appear animation's restart;
// the money pop-ups' running gain; the markers over the nine nearest, the target left out, the
// combining ingredient, the occluded item and the prologue frame; the scene's proximity tracker.
#include "source/common/fe/screen/custom/ig/feighudoverlays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/proximitytracker.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// These entries are what the expected texts are built from: 21 separates the thousands, 3100
// formats prices and gains and 3111 losses. The amount goes in already grouped, so 1234 ends up as
// $1,234.
const tFEStringEntry STRINGS[] = {{21, ","}, {3100, "$%s"}, {3111, "-$%s"}};

// Feeds the HUD a prompt and a marker list that the tests fill in, and keeps what it reports back.
// Both are copied out on each request, so whatever the HUD does to its copy leaves the script
// untouched.
class cScriptedOverlaysWorld : public cHudOverlaysWorld {
public:
    void Listen(cAVListener*, bool) override {}
    bool GetPrompt(tPrompt* out) override {
        *out = mPrompt;
        return true;
    }
    bool GetMarkers(tMarkers* out) override {
        *out = mMarkers;
        return true;
    }
    // mToldMode starts at -1, which isn't a mode the tests expect, so a reported 0 can be told
    // from no report at all.
    void NotifyPromptState(int32_t markerMode) override { mToldMode = markerMode; }
    bool ShowsStrugglePrompt() override { return mStruggle; }
    bool SafeHouseBusy() override { return false; }
    // Counted rather than flagged, so a test can show that the end of a gain clears the queue once
    // and a second end clears it once more.
    void ClearQueueWaiting() override { ++mQueueCleared; }
    tPrompt mPrompt;
    tMarkers mMarkers;
    int32_t mToldMode = -1;
    bool mStruggle = false;
    int32_t mQueueCleared = 0;
};

// Lets the screen run without the game's menu flow: each destination is allowed, and going there
// does nothing.
class cNoFlow : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    void GoTo(uint32_t, const tFENavParams*) override {}
};

// Things to point at: their addresses are all the HUD compares.
int gObjects[40];

const float RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Loads the layout and attaches the HUD by hand, without a screen manager. Its helpers script a
// situation, run a frame and read the resulting widgets.
class FEIGHudOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The string table and the world must both be set before Open, as the HUD starts working
        // with them once its screen is activated.
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        cFEIGHudOverlays::SetDefaultWorld(&mWorld);
        Open();
    }
    void TearDown() override {
        // The screen is deleted while its world and string table are still set, so nothing it does
        // on the way out meets a missing one.
        delete mScreen;
        cFEIGHudOverlays::SetDefaultWorld(nullptr);
        festringtesting::SetTable(nullptr, 0);
    }
    void Open() {
        const std::string layout = samplelayouts::Read("hud_overlays.txt");
        cFEWidget* root =
            LoadLayoutText(layout.c_str(), static_cast<int32_t>(layout.size()), "hud_overlays.txt", 0, MEM_TEMP);
        // An ASSERT leaves just Open, not SetUp. That is enough because Open is the last step
        // there, and the fatal failure keeps the test body from running on a null screen.
        ASSERT_NE(root, nullptr);
        mScreen = static_cast<cFEScreen*>(root);
        mHud = new cFEIGHudOverlays;
        // The HUD and the navigation handler are attached before Activate, which is the point
        // where the custom screen comes into use. TearDown later deletes mScreen alone.
        mScreen->SetCustomScreen(mHud, cFEIGHudOverlays::SCREEN_ID);
        mScreen->SetNavigationHandler(&mFlow);
        ASSERT_TRUE(mScreen->Activate(nullptr, nullptr, nullptr));
    }
    // One drawn frame: the screen's update, then the placement before the draw.
    void Frame() {
        // The order matters: animations advance in the update, and the placement that follows may
        // start one. An animation started in this frame is therefore still at its beginning when
        // the test looks at it.
        mScreen->Update(1.0f / 30.0f);
        mHud->PreRender();
    }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    cFEWidget* Prompt() const { return Widget("w_closest_item"); }
    // Reads the widget's own flag and doesn't look at its parents. A missing widget counts as
    // hidden, so a check for hidden alone doesn't prove that the name exists.
    bool Shown(cFEWidget* widget) const { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }
    std::string Text(cFEWidget* parent, const char* name) const {
        auto* text = static_cast<cFEText*>(parent->FindChildByNameAndType(HashName(name), FE_TYPE_TEXT));
        // The placeholder makes a missing text widget fail even where an empty string is expected,
        // with a readable message instead of a crash.
        return text != nullptr ? text->GetText() : "<none>";
    }
    const float* Colour(cFEWidget* parent, const char* name) const {
        return parent->FindChild(HashName(name))->mColour;
    }
    int32_t PromptFrame() const {
        auto* icon = static_cast<cFEBitmapList*>(Prompt()->FindChild(HashName("w_icon1")));
        return icon->GetSelection().GetIndex();
    }
    static cFEAnim* Anim(cFEWidget* parent, const char* name) {
        return static_cast<cFEAnim*>(parent->FindChildByNameAndType(HashName(name), FE_TYPE_ANIM));
    }
    // The appear animation runs (its trigger set and not yet at its end).
    bool Appearing() const {
        cFEAnim* anim = Anim(Prompt(), "Appear");
        return anim != nullptr && anim->IsBusy();
    }
    // The highlight's pulse plays (state 0x10).
    static bool Lit(cFEWidget* icon) {
        cFEAnim* anim = Anim(icon, "Lit");
        return anim != nullptr && anim->IsPlaying();
    }
    // Markers are looked up inside w_icons by a name built from the slot number, so slot 0 is
    // w_marker0.
    cFEWidget* Slot(int32_t n) const {
        return Widget("w_icons")->FindChild(HashName(("w_marker" + std::to_string(n)).c_str()));
    }
    cFEBitmapList* SlotIcon(int32_t n) const {
        return static_cast<cFEBitmapList*>(Slot(n)->FindChild(HashName("w_icon1")));
    }
    void AV(int32_t id, int32_t value) {
        tAVEventData event(id);
        event.mValues[0] = value;
        mHud->OnAVEvent(&event);
    }
    // A usable target in front of the camera with the prompt's text.
    void Target(const void* object, const char* text = "Use") {
        // Writes just the text, the target, its usable flag and its point. Other prompt fields
        // keep their values, so a test resets mPrompt first when it needs a clean start.
        std::snprintf(mWorld.mPrompt.mText, sizeof(mWorld.mPrompt.mText), "%s", text);
        mWorld.mPrompt.mTarget = object;
        mWorld.mPrompt.mTargetUsable = true;
        mWorld.mPrompt.mTargetPoint = {0.0f, 0.0f, 0.5f};
    }
    // The distance goes into the world position along x, while the screen point is the same for
    // each entry. Sorting can thus be tested without any marker falling outside the view.
    static cHudOverlaysWorld::tMarkerEntry Item(int32_t n, float distance) {
        cHudOverlaysWorld::tMarkerEntry entry;
        entry.mObject = &gObjects[n];
        entry.mPosition = {distance, 0.0f, 0.0f};
        entry.mPoint = {0.1f, 0.1f, 0.5f};
        entry.mMarkable = true;
        entry.mFrame = 3;
        return entry;
    }

    cScriptedOverlaysWorld mWorld;
    cNoFlow mFlow;
    cFEScreen* mScreen = nullptr;
    cFEIGHudOverlays* mHud = nullptr;
};

void ExpectColour(const float* actual, const float* expected, const std::string& what) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " component " << i;
}

}  // namespace

TEST_F(FEIGHudOverlaysTest, ThePromptTakesTheFirstOfItsFourCasesThatApplies) {
    struct tCase {
        bool mPartner, mLinked, mTarget, mLocation;
        // The kind picks the location's icon: 4 gives frame 6, and the 0 used elsewhere in the
        // table gives frame 5.
        int32_t mLocationKind;
        const void* mShows;  // null: no prompt
        int32_t mFrame;
    };
    const void* partner = &gObjects[0];
    const void* linked = &gObjects[1];
    const void* target = &gObjects[2];
    const void* location = &gObjects[3];
    // The flags drop away one by one from the left, which proves the order partner, linked,
    // target, location. The target alone shows the frame of its own marker record, here 3.
    const tCase cases[] = {
        {true, true, true, true, 0, partner, 5},     {false, true, true, true, 0, linked, 5},
        {false, false, true, true, 0, target, 3},    {false, false, false, true, 0, location, 5},
        {false, false, false, true, 4, location, 6}, {false, false, false, false, 0, nullptr, 0},
    };
    for (const tCase& c : cases) {
        mWorld.mPrompt = cHudOverlaysWorld::tPrompt();
        std::snprintf(mWorld.mPrompt.mText, sizeof(mWorld.mPrompt.mText), "Act");
        // The four pointers are set in each case and just the flags differ, so a pointer without
        // its flag must not bring up a prompt. In the last case all four are set and nothing
        // shows.
        mWorld.mPrompt.mPartner = partner;
        mWorld.mPrompt.mPartnerPossible = c.mPartner;
        mWorld.mPrompt.mLinked = linked;
        mWorld.mPrompt.mLinkedUsable = c.mLinked;
        mWorld.mPrompt.mTarget = target;
        mWorld.mPrompt.mTargetUsable = c.mTarget;
        mWorld.mPrompt.mTargetMarker.mFrame = 3;
        mWorld.mPrompt.mLocation = location;
        mWorld.mPrompt.mLocationPrompt = c.mLocation;
        mWorld.mPrompt.mLocationKind = c.mLocationKind;
        Frame();
        SCOPED_TRACE(::testing::Message()
                     << c.mPartner << c.mLinked << c.mTarget << c.mLocation << " kind " << c.mLocationKind);
        EXPECT_EQ(Shown(Prompt()), c.mShows != nullptr);
        EXPECT_EQ(mHud->GetPromptTarget(), c.mShows);
        if (c.mShows != nullptr) {
            EXPECT_EQ(PromptFrame(), c.mFrame);
            EXPECT_EQ(Text(Prompt(), "w_text"), "Act");
        }
        // The mode is reported even when no prompt is up. With no combining ingredient about, it
        // stays 0.
        EXPECT_EQ(mWorld.mToldMode, 0);
    }
}

TEST_F(FEIGHudOverlaysTest, TheNamesColourFollowsTheCaseTheRecordAndTheArea) {
    enum eCase { TARGET, LINKED, PARTNER, LOCATION };
    struct tCase {
        const char* mWhat;
        int32_t mCase;
        void (*mSet)(cHudOverlaysWorld::tPrompt&);
        bool mRed;
    };
    // Pairs on both sides of a limit pin each rule down: 499 against a price of 500 is red, while
    // exactly 500 is enough. Areas turn red when a player is away if they are for all or of kind
    // 3, and kind 55 is red in any event. Colour mode 1 counts for a target but not for a
    // location.
    const tCase cases[] = {
        {"plain target", TARGET, [](cHudOverlaysWorld::tPrompt&) {}, false},
        {"record's colour mode 1", TARGET, [](cHudOverlaysWorld::tPrompt& p) { p.mColourMode = 1; }, true},
        {"players apart", TARGET,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mNeedsTogether = true;
             p.mTogether = false;
         },
         true},
        {"players together", TARGET, [](cHudOverlaysWorld::tPrompt& p) { p.mNeedsTogether = true; }, false},
        {"shared use not ready", TARGET, [](cHudOverlaysWorld::tPrompt& p) { p.mSharedUse = true; }, true},
        {"survivor too dear", LINKED,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mLinkedPrice = 500;
             p.mMoney = 499;
         },
         true},
        {"survivor affordable", LINKED,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mLinkedPrice = 500;
             p.mMoney = 500;
         },
         false},
        {"partner refused", PARTNER, [](cHudOverlaysWorld::tPrompt& p) { p.mPartnerAllowed = false; }, true},
        {"partner allowed", PARTNER, [](cHudOverlaysWorld::tPrompt&) {}, false},
        {"area kind 55", LOCATION,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mArea = true;
             p.mAreaKind = 55;
         },
         true},
        {"area for all, one away", LOCATION,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mArea = true;
             p.mAreaAllPlayers = true;
             p.mPlayersInRange = false;
         },
         true},
        {"area kind 3, one away", LOCATION,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mArea = true;
             p.mAreaKind = 3;
             p.mPlayersInRange = false;
         },
         true},
        {"area for all, all near", LOCATION,
         [](cHudOverlaysWorld::tPrompt& p) {
             p.mArea = true;
             p.mAreaAllPlayers = true;
         },
         false},
        {"location colour mode 1 ignored", LOCATION, [](cHudOverlaysWorld::tPrompt& p) { p.mColourMode = 1; }, false},
    };
    for (const tCase& c : cases) {
        // The white cases rely on this reset: players together, players in range and partner
        // allowed are the defaults, and a value left over from a red case would colour the next
        // one.
        mWorld.mPrompt = cHudOverlaysWorld::tPrompt();
        std::snprintf(mWorld.mPrompt.mText, sizeof(mWorld.mPrompt.mText), "Act");
        cHudOverlaysWorld::tPrompt& p = mWorld.mPrompt;
        switch (c.mCase) {
            case TARGET: Target(&gObjects[0], "Act"); break;
            case LINKED:
                p.mLinked = &gObjects[1];
                p.mLinkedUsable = true;
                break;
            case PARTNER:
                p.mPartner = &gObjects[2];
                p.mPartnerPossible = true;
                break;
            case LOCATION:
                p.mLocation = &gObjects[3];
                p.mLocationPrompt = true;
                break;
        }
        // Runs after the switch, so the case's change is applied on top of a prompt that already
        // shows. Done the other way round, the switch could overwrite it.
        c.mSet(p);
        Frame();
        ASSERT_TRUE(Shown(Prompt())) << c.mWhat;
        // The sample layout's name is white, the default colour.
        ExpectColour(Colour(Prompt(), "w_text"), c.mRed ? RED : WHITE, c.mWhat);
    }
}

TEST_F(FEIGHudOverlaysTest, APriceShowsGroupedRedWhenUnaffordableAndASoldOutShopNamesItself) {
    struct tCase {
        int32_t mPrice, mMoney;
        bool mShop;
        int32_t mStock;
        const char* mPriceText;  // null: the price is hidden
        bool mRed;
        const char* mName;
    };
    // Red has two separate causes: 49 doesn't cover 50, and a shop with no stock turns it red even
    // though 100 would. Stock 0 means nothing outside a shop, as the first row shows, and a price
    // of 0 hides the price altogether.
    const tCase cases[] = {
        {50, 100, false, 0, "$50", false, "Use"},       {50, 49, false, 0, "$50", true, "Use"},
        {1234, 5000, false, 0, "$1,234", false, "Use"}, {50, 100, true, 2, "$50", false, "Use"},
        {50, 100, true, 0, "$50", true, "Sold out"},    {0, 100, false, 0, nullptr, false, "Use"},
    };
    for (const tCase& c : cases) {
        mWorld.mPrompt = cHudOverlaysWorld::tPrompt();
        Target(&gObjects[0]);
        mWorld.mPrompt.mPrice = c.mPrice;
        mWorld.mPrompt.mMoney = c.mMoney;
        mWorld.mPrompt.mShop = c.mShop;
        mWorld.mPrompt.mStock = c.mStock;
        // The name is supplied in each case, so it must be the empty stock of a shop that puts it
        // on the prompt, not the mere presence of the text.
        mWorld.mPrompt.mSoldOutName = "Sold out";
        Frame();
        SCOPED_TRACE(::testing::Message() << "price " << c.mPrice << " money " << c.mMoney << " stock " << c.mStock);
        cFEWidget* price = Prompt()->FindChild(HashName("w_text2"));
        // The price is hidden through its parent, so that is the widget whose flag is read. The
        // text's own flag would say nothing here.
        EXPECT_EQ(Shown(price->mParent), c.mPriceText != nullptr);
        EXPECT_EQ(Text(Prompt(), "w_text"), c.mName);
        if (c.mPriceText == nullptr) continue;
        EXPECT_EQ(Text(Prompt(), "w_text2"), c.mPriceText);
        ExpectColour(price->mColour, c.mRed ? RED : WHITE, "price");
    }
}

TEST_F(FEIGHudOverlaysTest, AKnockedOutOrDimmedPlayerSeesThePromptAtHalfAlphaWithoutItsTrigger) {
    struct tCase {
        bool mKnockedOut, mSpecialStatus, mNeedsTogether;
        float mAlpha;
    };
    // Being knocked out or having the special status halves the alpha. In the last row a target
    // that needs the players together lifts the dimming caused by the special status.
    const tCase cases[] = {
        {false, false, false, 1.0f}, {true, false, false, 0.5f}, {false, true, false, 0.5f}, {false, true, true, 1.0f}};
    for (const tCase& c : cases) {
        mWorld.mPrompt = cHudOverlaysWorld::tPrompt();
        Target(&gObjects[0]);
        mWorld.mPrompt.mKnockedOut = c.mKnockedOut;
        mWorld.mPrompt.mSpecialStatus = c.mSpecialStatus;
        mWorld.mPrompt.mNeedsTogether = c.mNeedsTogether;
        Frame();
        SCOPED_TRACE(::testing::Message() << c.mKnockedOut << c.mSpecialStatus << c.mNeedsTogether);
        EXPECT_TRUE(Shown(Prompt()));
        EXPECT_FLOAT_EQ(Prompt()->mColour[3], c.mAlpha);
        // The target is the same in all four cases, so this isn't the restart on a new target: the
        // playing state goes away with the dimming and is back in the last row at full alpha.
        EXPECT_EQ(Anim(Prompt(), "Appear")->IsPlaying(), c.mAlpha == 1.0f);
    }
}

TEST_F(FEIGHudOverlaysTest, TheAppearAnimationRestartsOnlyWhenTheTargetChanges) {
    Target(&gObjects[0]);
    Frame();
    EXPECT_TRUE(Appearing());
    // Ten frames are more than the animation's six, so it has surely ended before the test asks
    // whether the same target starts it again.
    for (int32_t i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(Appearing()) << "six frames long";
    Frame();
    EXPECT_FALSE(Appearing()) << "the same target does not restart it";
    Target(&gObjects[1]);
    Frame();
    EXPECT_TRUE(Appearing()) << "a new target restarts it";
    EXPECT_EQ(mHud->GetPromptTarget(), &gObjects[1]);
    // The grapple's end forgets the target: the same one appears again.
    for (int32_t i = 0; i < 10; ++i) Frame();
    // Target 1 is still set and was just shown not to restart by itself. The event must therefore
    // have cleared the remembered target for the next frame to treat it as new.
    AV(155, 0);
    Frame();
    EXPECT_TRUE(Appearing());
    // No case: the targets are forgotten and the prompt hidden.
    mWorld.mPrompt = cHudOverlaysWorld::tPrompt();
    Frame();
    EXPECT_FALSE(Shown(Prompt()));
    // The remembered target is dropped along with the prompt, so the same object counts as new
    // when it comes back.
    EXPECT_EQ(mHud->GetPromptTarget(), nullptr);
}

TEST_F(FEIGHudOverlaysTest, GainsAddUpUntilGainMoneyEndAndALossShowsOnlyItsOwnAmount) {
    cFEWidget* gain = Widget("get_money");
    cFEWidget* loss = Widget("lose_money");
    EXPECT_EQ(Text(gain, "w_money"), "");
    // A change of 0 is neither a gain nor a loss and must not bring up $0.
    AV(97, 0);
    EXPECT_EQ(Text(gain, "w_money"), "") << "nothing for no change";
    AV(97, 1200);
    AV(97, 300);
    EXPECT_TRUE(Shown(gain));
    // Gains add up while the pop-up is open: 1200 + 300 = 1500, grouped by the table's comma.
    EXPECT_EQ(Text(gain, "w_money"), "$1,500");
    EXPECT_EQ(mHud->GetMoneyGainTotal(), 1500);
    AV(97, -40);
    EXPECT_FALSE(Shown(gain));
    EXPECT_TRUE(Shown(loss));
    // The loss is shown without its sign, because the format 3111 already puts the minus in front:
    // -40 becomes -$40.
    EXPECT_EQ(Text(loss, "w_money"), "-$40");
    EXPECT_TRUE(mHud->HandleEvent({3, HashName("gain_money_end"), 0, 0}, 0));
    EXPECT_EQ(mWorld.mQueueCleared, 1);
    // Had the total survived the end event, the text would read $1,505. The new gain also takes
    // the loss off the screen again.
    AV(97, 5);
    EXPECT_EQ(Text(gain, "w_money"), "$5") << "a new total after the end";
    EXPECT_FALSE(Shown(loss));
    // The pop-up's own animation ends the total.
    for (int32_t i = 0; i < 70; ++i) Frame();
    // No end event is sent by hand this time. Over 70 frames, a little more than two seconds, the
    // animation reaches its own end, which zeroes the total and clears the queue a second time.
    EXPECT_EQ(mHud->GetMoneyGainTotal(), 0);
    EXPECT_EQ(mWorld.mQueueCleared, 2);
}

TEST_F(FEIGHudOverlaysTest, TheStrugglePromptAndItsStickFollowTheGrappleAndItsEvents) {
    cFEWidget* grapple = Widget("w_zombie_grapple");
    Frame();
    EXPECT_FALSE(Shown(grapple));
    EXPECT_FALSE(Shown(grapple->FindChild(HashName("w_attack"))));
    // The prompt follows what the world answers in each frame, so setting this flag is enough and
    // no event is needed.
    mWorld.mStruggle = true;
    Frame();
    EXPECT_TRUE(Shown(grapple));
    auto* stick = static_cast<cFEBitmapList*>(grapple->FindChild(HashName("w_joystick")));
    const char* events[] = {"g_right", "g_left", "g_center"};
    // The stick's pictures run left, centre, right as 0, 1, 2. The events are sent in another
    // order so that simply counting up would fail.
    const int32_t indices[] = {2, 0, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(mHud->HandleEvent({3, HashName(events[i]), 0, 0}, 0));
        EXPECT_EQ(stick->GetSelection().GetIndex(), indices[i]) << events[i];
    }
    mWorld.mStruggle = false;
    Frame();
    EXPECT_FALSE(Shown(grapple));
}

TEST_F(FEIGHudOverlaysTest, TheNineNearestAreMarkedButNotTheTargetAndTheFarthestOfTenIsLeftOut) {
    struct tCase {
        const char* mWhat;
        int32_t mItems;
        int32_t mLocations;
        int32_t mTarget;    // -1: none
        int32_t mUnmarked;  // the object left out, -1: none
    };
    // Items 0..n-1 lie 1, 2, .. units away; locations beyond them.
    const tCase cases[] = {
        {"nine items", 9, 0, -1, -1},
        {"nine items and a farther location", 9, 1, -1, 20},
        {"five items and five locations", 5, 5, -1, 24},
        {"the target among them", 9, 0, 4, 4},
    };
    for (const tCase& c : cases) {
        mWorld.mPrompt = cHudOverlaysWorld::tPrompt();
        if (c.mTarget >= 0) Target(&gObjects[c.mTarget]);
        mWorld.mMarkers = cHudOverlaysWorld::tMarkers();
        // Listed farthest first: the HUD sorts them.
        for (int32_t i = 0; i < c.mItems; ++i) mWorld.mMarkers.mItems[i] = Item(c.mItems - 1 - i, float(c.mItems - i));
        // Locations also come farthest first. Five of them are objects 24 down to 20 at distances
        // 25 down to 21, each beyond the farthest item.
        for (int32_t i = 0; i < c.mLocations; ++i) {
            cHudOverlaysWorld::tMarkerEntry location = Item(20 + c.mLocations - 1 - i, float(20 + c.mLocations - i));
            mWorld.mMarkers.mLocations[i] = location;
        }
        mWorld.mMarkers.mItemCount = c.mItems;
        mWorld.mMarkers.mLocationCount = c.mLocations;
        Frame();
        SCOPED_TRACE(c.mWhat);
        int32_t shown = 0;
        bool unmarkedShown = false;
        for (int32_t slot = 0; slot < cFEIGHudOverlays::NUM_MARKERS; ++slot) {
            const void* object = mHud->GetMarkedObject(slot);
            // A slot is visible exactly when it holds an object, so a slot used in one case must
            // be hidden again when the next case leaves it empty.
            EXPECT_EQ(Shown(Slot(slot)), object != nullptr) << "slot " << slot;
            if (object == nullptr) continue;
            ++shown;
            if (c.mUnmarked >= 0 && object == &gObjects[c.mUnmarked]) unmarkedShown = true;
            EXPECT_FLOAT_EQ(Slot(slot)->mColour[3], 0.5f);
        }
        EXPECT_FALSE(unmarkedShown);
        const int32_t total = c.mItems + c.mLocations;
        // The target takes one marker away without another filling in for it: nine items with a
        // target among them give 9 - 1 = 8.
        EXPECT_EQ(shown, (total > 9 ? 9 : total) - (c.mTarget >= 0 ? 1 : 0));
        // Past nine the kept are sorted, nearest first, items before locations; up to nine keep the
        // lists' order.
        if (total > 9) {
            EXPECT_EQ(mHud->GetMarkedObject(0), &gObjects[0]);
        } else if (c.mTarget < 0) {
            // Without sorting, slot 0 holds the first entry of the list, which is the farthest
            // item: object 8 when there are nine.
            EXPECT_EQ(mHud->GetMarkedObject(0), &gObjects[c.mItems - 1]);
        }
    }
}

TEST_F(FEIGHudOverlaysTest, ACombiningIngredientIsLitAtItsScaleAndTheOccludedAndPrologueItemsShowSo) {
    struct tCase {
        const char* mWhat;
        bool mSkill, mIngredient, mCombines, mLineOfSight, mOccluded, mPrologue;
        int32_t mFrame;
        float mScale, mAlpha;
        bool mLit;
        int32_t mMode;
    };
    // An ingredient gets frame 9 and scale 1.35 just with the skill, and it is lit, with mode 2,
    // when it also combines. The row after the lit one uses the same slot, so pulse and scale must
    // be taken back. A line-of-sight item is at full alpha unless it is occluded.
    const tCase cases[] = {
        {"plain item", false, false, false, false, false, false, 3, 1.0f, 0.5f, false, 0},
        {"ingredient without the skill", false, true, true, false, false, false, 3, 1.0f, 0.5f, false, 0},
        {"ingredient not combining", true, true, false, false, false, false, 9, 1.35f, 0.5f, false, 0},
        {"ingredient combining", true, true, true, false, false, false, 9, 1.35f, 0.5f, true, 2},
        {"seen line-of-sight item", false, false, false, true, false, false, 3, 1.0f, 1.0f, false, 0},
        {"occluded line-of-sight item", false, false, false, true, true, false, 3, 1.0f, 0.5f, false, 0},
        {"prologue item", false, false, false, false, false, true, 14, 1.0f, 0.5f, false, 0},
    };
    for (const tCase& c : cases) {
        mWorld.mMarkers = cHudOverlaysWorld::tMarkers();
        mWorld.mMarkers.mSpecialSkill = c.mSkill;
        // Set in each case, so the level alone doesn't give frame 14: the item's own prologue flag
        // has to be set as well.
        mWorld.mMarkers.mPrologue = true;
        cHudOverlaysWorld::tMarkerEntry item = Item(0, 1.0f);
        item.mIngredient = c.mIngredient;
        item.mCombines = c.mCombines;
        item.mLineOfSight = c.mLineOfSight;
        item.mOccluded = c.mOccluded;
        item.mPrologueItem = c.mPrologue;
        mWorld.mMarkers.mItems[0] = item;
        mWorld.mMarkers.mItemCount = 1;
        Frame();
        SCOPED_TRACE(c.mWhat);
        ASSERT_TRUE(Shown(Slot(0)));
        EXPECT_EQ(SlotIcon(0)->GetSelection().GetIndex(), c.mFrame);
        EXPECT_FLOAT_EQ(SlotIcon(0)->mScaleX, c.mScale);
        EXPECT_FLOAT_EQ(SlotIcon(0)->mScaleY, c.mScale);
        EXPECT_FLOAT_EQ(Slot(0)->mColour[3], c.mAlpha);
        EXPECT_EQ(Lit(SlotIcon(0)), c.mLit);
        EXPECT_EQ(mHud->GetMarkerMode(), c.mMode);
    }
    // The target itself combining: the prompt plays its highlight with its trigger (state 0x90).
    mWorld.mMarkers = cHudOverlaysWorld::tMarkers();
    // The marker list is left without items here, so the mode of 2 can come from nothing but the
    // target's own marker record.
    mWorld.mMarkers.mSpecialSkill = true;
    Target(&gObjects[5]);
    mWorld.mPrompt.mTargetMarker.mIngredient = true;
    mWorld.mPrompt.mTargetMarker.mCombines = true;
    Frame();
    EXPECT_EQ(mWorld.mToldMode, 2);
    EXPECT_EQ(PromptFrame(), 9);
    EXPECT_TRUE(Anim(Prompt(), "Appear")->IsPlaying());
    // Both animations run at once: the highlight belongs to the icon inside the prompt and the
    // appear animation to the prompt itself, so neither replaces the other.
    EXPECT_TRUE(Lit(Prompt()->FindChild(HashName("w_icon1"))));
}

// The tracker keeps the nine nearest in range of each list, nearest first, and a new frame starts empty.
TEST(ProximityTrackerTest, TheNineNearestInRangeAreKeptNearestFirst) {
    cProximityTracker tracker;
    tracker.Begin(1, {0.0f, 0.0f, 0.0f});
    // Ten items 1..10 units away offered in a shuffled order, one out of range.
    const int32_t order[] = {4, 9, 0, 7, 2, 8, 1, 6, 3, 5};
    // Object n lies at (n + 1) * 0.9. Object 9, the farthest at 9.0, is offered second and gets in
    // at first; the tenth offer, object 5 at 5.4, must then push it out of the full list and land
    // in its sorted place.
    for (int32_t n : order) tracker.Offer(1, cProximityTracker::ITEMS, &gObjects[n], {float(n + 1) * 0.9f, 0.0f, 0.0f});
    tracker.Offer(1, cProximityTracker::ITEMS, &gObjects[30], {cProximityTracker::RANGE + 0.1f, 0.0f, 0.0f});
    // This goes into another list of the same player, with a key wider than 32 bits, so a key cut
    // short on the way would come back wrong.
    tracker.Offer(1, cProximityTracker::MARKER_PROPS, &gObjects[31], {0.0f, 0.0f, 1.0f}, 0x500000007ull);
    ASSERT_EQ(tracker.GetCount(1, cProximityTracker::ITEMS), cProximityTracker::LIST_LENGTH);
    for (int32_t i = 0; i < cProximityTracker::LIST_LENGTH; ++i)
        EXPECT_EQ(tracker.GetEntry(1, cProximityTracker::ITEMS, i), &gObjects[i]) << i;
    // Index 9 is one past the last entry and gives null, just as the key past the end below gives
    // 0. A reader can thus walk on until nothing comes back.
    EXPECT_EQ(tracker.GetEntry(1, cProximityTracker::ITEMS, 9), nullptr);
    EXPECT_EQ(tracker.GetCount(1, cProximityTracker::MARKER_PROPS), 1);
    // The offerer's key comes back with its entry, so a reader can tell a gone object.
    EXPECT_EQ(tracker.GetKey(1, cProximityTracker::MARKER_PROPS, 0), 0x500000007ull);
    EXPECT_EQ(tracker.GetKey(1, cProximityTracker::MARKER_PROPS, 1), 0u);
    // Player 0 was never begun or offered anything, so the lists of player 1 must not show through
    // here.
    EXPECT_EQ(tracker.GetCount(0, cProximityTracker::ITEMS), 0);
    EXPECT_EQ(tracker.GetCount(4, cProximityTracker::ITEMS), 0);
    tracker.Begin(1, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(tracker.GetCount(1, cProximityTracker::ITEMS), 0);
}
