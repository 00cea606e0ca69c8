// The health plates on the null device, made by the screen factory from the sample layout and placed
// by the layout root's pre-draw over a scripted world whose camera maps a point's x, y and z straight
// to the screen: the edge markers, the distance rules, the drains, the type rules, the props and the
// partner's revive display.
#include "source/common/fe/screen/custom/ig/feighudnpc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/levelnames.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Takes the place of the game: it feeds the HUD a frame, a camera and a clock that the tests set,
// and records the calls the HUD makes back. The recorded lists only grow, so a test that counts
// calls over several draws has to clear its list between them.
class cScriptedNpcWorld : public cHudNpcWorld {
public:
    void Listen(cAVListener* listener, bool on) override { mListens.emplace_back(listener, on); }
    // Hands out the address of mFrame rather than a copy, so an edit a test makes between two
    // draws is what the next draw reads. With mHaveGame false the result is null.
    const tFrame* GetFrame() override { return mHaveGame ? &mFrame : nullptr; }
    // The fourth component stays 1, so a division by it leaves the point as it is and expected
    // screen positions can be read straight off the world coordinates. In these tests a z of 0.5
    // lies in front of the camera and 2.0 behind it.
    void Project(const COORD3& point, float out[4]) override {
        out[0] = point.x;
        out[1] = point.y;
        out[2] = point.z;
        out[3] = 1.0f;
    }
    // Time stands still until a test moves mNow, which makes the timed fall of the red meter exact
    // and independent of how fast the test runs.
    float GetSeconds() override { return mNow; }
    int32_t SetPortrait(int32_t view, const void* subject, const COORD3& lookAt) override {
        mPortraits.push_back({view, subject, lookAt});
        return -1;
    }
    // Of the four floats just the second, the height on the screen, is kept, because it is the one
    // the distance lift changes.
    void SetHudMarker(const void* partner, const float position[4]) override {
        mMarkers.push_back({partner, position[1]});
    }
    void ClearHudMarker(const void* partner) override { mCleared.push_back(partner); }
    void MarkSeenOnHud(const void* npc, int32_t level) override { mSeen.emplace_back(npc, level); }

    struct tPortrait {
        int32_t mView;
        const void* mSubject;
        COORD3 mLookAt;
    };
    tFrame mFrame;
    bool mHaveGame = true;
    float mNow = 10.0f;
    std::vector<std::pair<cAVListener*, bool>> mListens;
    std::vector<tPortrait> mPortraits;
    std::vector<std::pair<const void*, float>> mMarkers;
    std::vector<const void*> mCleared;
    std::vector<std::pair<const void*, int32_t>> mSeen;
};

// Stand-ins for the targets: only their addresses are compared.
const int gTargets[16] = {};
// The index must lie in 0 to 15. Index 15 goes to the partner and the low ones to NPCs and props,
// so an address that turns up on the wrong plate can be told apart.
const void* Target(int32_t n) { return &gTargets[n]; }

// An NPC in view in the middle of the screen, near the player, at full health of 150.
cHudNpcWorld::tNpc NpcInView(int32_t n) {
    cHudNpcWorld::tNpc npc;
    npc.mActor = Target(n);
    npc.mPresent = npc.mActive = npc.mInView = true;
    // Ids from 60000 up, for the small n used here, stay clear of the ids with rules of their own,
    // such as 50051, 50310, 50508, 67729 and 67863, so the NPC counts as ordinary until a test
    // changes it.
    npc.mTypeId = 60000 + n;
    npc.mName = "Survivor";
    npc.mPosition = COORD3(0.5f, 0.5f, 0.5f);
    npc.mHead = COORD3(0.5f, 0.5f, 0.5f);
    // A maximum of 150 keeps health and percentage apart: 120 has to read as 80, 60 as 40 and 30
    // as 20, so a meter that showed raw health would fail.
    npc.mHealth = npc.mMaxHealth = 150.0f;
    return npc;
}

// Builds the HUD the way the game does, through the screen manager, and gives access to its plates
// by name or position. mWorld is a member, so it outlives the manager that TearDown deletes.
class FEIGHudNPCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here leaves SetUp early. The test body is then skipped but TearDown
        // still runs, which is why the pointers start as null: deleting a null manager does
        // nothing.
        ASSERT_TRUE(samplelayouts::Install({"hud_npc.txt"}));
        // The world has to be in place before the screen is made and added, because the HUD
        // registers as a listener while it is entered and that call must land in mWorld.
        cFEIGHudNPC::SetDefaultWorld(&mWorld);
        mWorld.mFrame.mLevel = LEVEL_NONE;
        mManager = new cFEScreenManager(0);
        mScreen = mManager->CreateScreen("hud_npc.txt");
        ASSERT_NE(mScreen, nullptr);
        // The id is checked before the static_cast below, which checks nothing itself: with
        // another kind of custom screen the cast would give a pointer of the wrong type.
        ASSERT_EQ(mScreen->GetScreenId(), cFEIGHudNPC::SCREEN_ID);
        mManager->AddScreen(mScreen, nullptr);
        mHud = static_cast<cFEIGHudNPC*>(mScreen->GetCustomScreen());
        ASSERT_NE(mHud, nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the world is still set, since a HUD that is being left
        // calls Listen once more to sign off.
        delete mManager;
        cFEIGHudNPC::SetDefaultWorld(nullptr);
        samplelayouts::Remove();
    }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    // Plates are found by their order among the children of the group, counted from 0. The result
    // is null when the group has too few children, but the group itself must exist in the layout.
    cFEWidget* Plate(const char* group, int32_t n) const {
        cFEWidget* widget = Widget(group)->FirstWidgetChild();
        for (int32_t i = 0; i < n && widget != nullptr; ++i) widget = cFEWidget::NextWidget(widget);
        return widget;
    }
    cFEWidget* NpcPlate(int32_t n) const { return Plate("w_npc_health", n); }
    cFEWidget* PropPlate(int32_t n) const { return Plate("w_prop_health", n); }
    static bool Shown(const cFEWidget* widget) { return widget->HasFlag(cFEWidget::VISIBLE); }
    // A meter shows its value as the selected frame, numbered in percent: 300 of 600 health gives
    // frame 50. The lookup starts at the plate because the meters of different plates share their
    // names.
    static int32_t Frame(cFEWidget* plate, const char* meter) {
        return static_cast<cFEMeter*>(plate->FindChild(HashName(meter)))->GetSelection().GetIndex();
    }
    // Gives the index of the single visible arrow, -1 when none shows and 99 when several do. With
    // arrows 1 and 3 visible, shown becomes 1 and then 99, so a stray second arrow can't pass for
    // a right answer.
    static int32_t ShownArrow(cFEWidget* plate) {
        cFEWidget* arrows = plate->FindChild(HashName("w_arrows"));
        int32_t shown = -1;
        int32_t i = 0;
        for (cFEWidget* arrow = arrows->FirstWidgetChild(); arrow != nullptr; arrow = cFEWidget::NextWidget(arrow), ++i)
            if (Shown(arrow)) shown = shown == -1 ? i : 99;
        return shown;
    }
    // Runs the placement step alone, without a screen update, so between two draws nothing changes
    // but what the test changed in the world.
    void Draw() { mHud->PreRender(); }
    cHudNpcWorld::tFrame& Frame() { return mWorld.mFrame; }
    // The frame's first NPCs, each in view (NpcInView); the frame's other NPC records stay as they are.
    void NpcsInView(int32_t count) {
        Frame().mNpcCount = count;
        for (int32_t i = 0; i < count; ++i) Frame().mNpcs[i] = NpcInView(i);
    }
    // Fills the one partner record at half health, 300 of 600. Fields it doesn't name, such as
    // mDowned and mRevive, keep their values, so a test sets those after this call.
    void OnlinePartner(const COORD3& at, const COORD3& head) {
        Frame().mOnlineCoop = true;
        Frame().mPartnerCount = 1;
        cHudNpcWorld::tPartner& partner = Frame().mPartners[0];
        partner.mActor = Target(15);
        partner.mName = "Partner";
        partner.mPosition = at;
        partner.mHead = head;
        partner.mInView = true;
        partner.mHealth = 300.0f;
        partner.mMaxHealth = 600.0f;
    }

    cScriptedNpcWorld mWorld;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
    cFEIGHudNPC* mHud = nullptr;
};

}  // namespace

TEST_F(FEIGHudNPCTest, EnteringListensAndEverythingRestsHidden) {
    // The HUD pointer is converted to its listener base first, as a base pointer may hold another
    // address than the object, and the pairs compared below need this exact type.
    cAVListener* listener = mHud;
    // Comparing the whole list proves that entering the screen registers once, with no draw needed
    // and no second registration.
    EXPECT_EQ(mWorld.mListens, (std::vector<std::pair<cAVListener*, bool>>{{listener, true}}));
    Draw();
    EXPECT_FALSE(Shown(Widget("w_coop_health")));
    for (int32_t i = 0; i < cFEIGHudNPC::NUM_NPC_PLATES; ++i) EXPECT_FALSE(Shown(NpcPlate(i))) << i;
    for (int32_t i = 0; i < cFEIGHudNPC::NUM_PROP_PLATES; ++i) EXPECT_FALSE(Shown(PropPlate(i))) << i;
    EXPECT_FLOAT_EQ(mHud->GetPlateHeight(), NpcPlate(0)->mHeight);
    mManager->UnloadScreen(mScreen);
    // The pointer is cleared because the screen must not be used after unloading. What is checked
    // next lives in mWorld, not in the HUD.
    mScreen = nullptr;
    EXPECT_EQ(mWorld.mListens.back(), std::make_pair(listener, false));
}

// ClampToEdge is static and works on plain numbers, so this test needs neither a layout nor a
// world.
TEST(FEIGHudNPCEdge, ClampsToTheBorderWithTheArrowTowardsTheTarget) {
    struct tCase {
        const char* mWhat;
        float mX, mY, mZ;
        float mOutX, mOutY;
        int32_t mArrow;
    };
    // The border runs from 0.15 to 0.85 across and from 0.2 to 0.85 down, and the arrows are 0
    // bottom, 1 right, 2 left and 3 top. Behind the camera x is mirrored before it is clamped: 2.0
    // gives 1 - (2.0 + 1) / 2 = -0.5, which then becomes 0.15. A point inside is pushed out to its
    // nearest side.
    const tCase cases[] = {
        {"behind the camera: mirrored onto the bottom", 0.4f, 0.5f, 2.0f, 0.3f, 0.85f, 0},
        {"behind the camera far left: x clamped too, vertical wins", 2.0f, 0.5f, 2.0f, 0.15f, 0.85f, 0},
        {"left", -0.5f, 0.5f, 0.5f, 0.15f, 0.5f, 2},
        {"right", 1.2f, 0.5f, 0.5f, 0.85f, 0.5f, 1},
        {"top", 0.5f, 0.1f, 0.5f, 0.5f, 0.2f, 3},
        {"bottom", 0.5f, 0.95f, 0.5f, 0.5f, 0.85f, 0},
        {"top left corner: |x| <= |y| gives the vertical arrow", -0.2f, -0.3f, 0.5f, 0.15f, 0.2f, 3},
        {"inside, nearer the top than the sides", 0.5f, 0.3f, 0.5f, 0.5f, 0.2f, 3},
        {"inside, nearer the bottom than the sides", 0.5f, 0.8f, 0.5f, 0.5f, 0.85f, 0},
        {"inside, nearer the left", 0.2f, 0.5f, 0.5f, 0.15f, 0.5f, 2},
        {"inside, nearer the right", 0.8f, 0.5f, 0.5f, 0.85f, 0.5f, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const cFEIGHudNPC::tEdgePoint edge = cFEIGHudNPC::ClampToEdge(c.mX, c.mY, c.mZ);
        EXPECT_NEAR(edge.mX, c.mOutX, 1e-5f);
        EXPECT_NEAR(edge.mY, c.mOutY, 1e-5f);
        EXPECT_EQ(edge.mArrow, c.mArrow);
    }
}

TEST(FEIGHudNPCDistance, AlphaFadesToHalfAndLiftRisesToItsTop) {
    struct tCase {
        // This is a squared distance, as both functions take it, so no square root is needed: 150
        // means a little over 12 units.
        float mD2;
        float mAlpha;
        float mLift;
        float mPropLift;
    };
    // The lift is 0 up to 10 and full from 150, with a straight rise between: 80 gives (80 - 10) /
    // (150 - 10) = 0.5, thus 0.015 of 0.03. Alpha is still 1 at 334.45905, then falls and stops at
    // 0.5.
    const tCase cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f},       {10.0f, 1.0f, 0.0f, 0.0f},         {80.0f, 1.0f, 0.015f, 0.0075f},
        {150.0f, 1.0f, 0.03f, 0.015f},  {334.45905f, 1.0f, 0.03f, 0.015f}, {600.0f, 0.5534f, 0.03f, 0.015f},
        {1000.0f, 0.5f, 0.03f, 0.015f}, {5000.0f, 0.5f, 0.03f, 0.015f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mD2);
        EXPECT_NEAR(cFEIGHudNPC::DistanceAlpha(c.mD2), c.mAlpha, 1e-3f);
        // The second argument is the height the lift ends at. Partners use 0.03 and protected
        // props 0.015, so a prop rises half as far at the same distance.
        EXPECT_NEAR(cFEIGHudNPC::DistanceLift(c.mD2, 0.03f), c.mLift, 1e-5f);
        EXPECT_NEAR(cFEIGHudNPC::DistanceLift(c.mD2, 0.015f), c.mPropLift, 1e-5f);
    }
}

TEST_F(FEIGHudNPCTest, APartnerBehindTheCameraIsAnEdgeMarkerOnTheBottomWithItsPortrait) {
    OnlinePartner(COORD3(0.4f, 0.5f, 2.0f), COORD3(0.4f, 0.5f, 2.0f));
    Draw();
    cFEWidget* plate = Widget("w_coop_health");
    ASSERT_TRUE(Shown(plate));
    // The marker point is the position plus the up vector, mirrored across: x = 1 - (0.4 + 1) / 2.
    EXPECT_NEAR(plate->mX, 0.3f, 1e-5f);
    EXPECT_NEAR(plate->mY, 0.85f, 1e-5f);
    EXPECT_EQ(ShownArrow(plate), 0);
    EXPECT_FLOAT_EQ(plate->mColour[3], 1.0f);
    EXPECT_TRUE(Shown(plate->FindChild(HashName("w_svr_icon"))));
    EXPECT_TRUE(Shown(plate->FindChild(HashName("w_frame"))));
    // This has to be an ASSERT, because the lines below index the first portrait and would read
    // past an empty list.
    ASSERT_EQ(mWorld.mPortraits.size(), 1u);
    EXPECT_EQ(mWorld.mPortraits[0].mView, cFEIGHudNPC::FIRST_PORTRAIT_VIEW);
    EXPECT_EQ(mWorld.mPortraits[0].mSubject, Target(15));
    // The portrait looks at the same raised point as the marker, the position's 0.5 plus the up
    // vector's 1.
    EXPECT_NEAR(mWorld.mPortraits[0].mLookAt.y, 1.5f, 1e-5f);
    // An edge marker withdraws the stored HUD marker instead of setting one, so a position from an
    // earlier draw isn't left behind for a partner who is now off the screen.
    EXPECT_EQ(mWorld.mCleared, std::vector<const void*>{Target(15)});
    EXPECT_TRUE(mWorld.mMarkers.empty());
    EXPECT_EQ(Frame(plate, "w_meter"), 50);
}

TEST_F(FEIGHudNPCTest, APartnerOnScreenFadesByDistanceAndStoresItsMarker) {
    struct tCase {
        float mD2;
        float mAlpha;
    };
    // The nearest distance comes last, so the alpha has to climb from 0.5 back to 1 and can't
    // merely sink from draw to draw.
    for (const tCase& c : {tCase{600.0f, 0.5534f}, tCase{1000.0f, 0.5f}, tCase{100.0f, 1.0f}}) {
        SCOPED_TRACE(c.mD2);
        mWorld.mMarkers.clear();
        OnlinePartner(COORD3(0.5f, 0.5f, 0.5f), COORD3(0.5f, 0.5f, 0.5f));
        // The player stands off along x by the root of mD2, which makes the squared distance over
        // the ground mD2. The difference in height is left out of the expected values.
        Frame().mPlayerPosition = COORD3(0.5f + std::sqrt(c.mD2), 0.0f, 0.5f);
        Draw();
        cFEWidget* plate = Widget("w_coop_health");
        ASSERT_TRUE(Shown(plate));
        EXPECT_NEAR(plate->mColour[3], c.mAlpha, 1e-3f);
        EXPECT_EQ(ShownArrow(plate), -1);
        ASSERT_EQ(mWorld.mMarkers.size(), 1u);
        // Smaller y is higher on the screen, so the lift is subtracted. At 100 it is 90 / 140 *
        // 0.03, about 0.0193, and the marker lies near 0.4807.
        EXPECT_NEAR(mWorld.mMarkers[0].second, 0.5f - cFEIGHudNPC::DistanceLift(c.mD2, 0.03f), 1e-5f);
    }
    // Outside an online co-op session there is no partner plate.
    Frame().mOnlineCoop = false;
    Draw();
    EXPECT_FALSE(Shown(Widget("w_coop_health")));
}

TEST_F(FEIGHudNPCTest, TheRedMeterHoldsHalfASecondThenFallsFiftyASecond) {
    NpcsInView(1);
    Frame().mNpcs[0].mHealth = 120.0f;  // 80 %
    Draw();
    cFEWidget* plate = NpcPlate(0);
    ASSERT_TRUE(Shown(plate));
    EXPECT_EQ(Frame(plate, "w_meter"), 80);
    EXPECT_EQ(Frame(plate, "w_red_meter"), 80);
    Frame().mNpcs[0].mHealth = 60.0f;  // 40 %
    struct tStep {
        float mAfter;
        int32_t mRed;
    };
    // The draw at 0.0 sees the loss and starts the hold. After 0.5 s the red meter drops by 50 a
    // second: at 0.7 it has lost 0.2 * 50 = 10 and reads 70, at 1.3 it meets the health at 40 and
    // stays there. The uneven steps show that elapsed time counts, not the number of draws.
    const tStep steps[] = {{0.0f, 80}, {0.3f, 80}, {0.5f, 80}, {0.7f, 70}, {1.0f, 55}, {1.3f, 40}, {1.6f, 40}};
    const float start = mWorld.mNow;
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.mAfter);
        mWorld.mNow = start + step.mAfter;
        Draw();
        EXPECT_EQ(Frame(plate, "w_meter"), 40);
        EXPECT_EQ(Frame(plate, "w_red_meter"), step.mRed);
    }
    // A new target on the plate starts both meters at its value.
    Frame().mNpcs[0].mHealth = 120.0f;
    Draw();
    // The changed address is what makes this a new target. The same fall from 120 to 30 on the old
    // one would hold the red meter at first instead of putting it at 20 at once.
    Frame().mNpcs[0].mActor = Target(7);
    Frame().mNpcs[0].mHealth = 30.0f;
    Draw();
    EXPECT_EQ(Frame(plate, "w_red_meter"), 20);
}

TEST_F(FEIGHudNPCTest, TheTypeRulesDecideWhichNpcsGetAPlate) {
    struct tCase {
        const char* mWhat;
        int32_t mLevel;
        // A plain function pointer is enough since the lambdas capture nothing. It gets the frame
        // too, because some rules read state outside the NPC, such as mBattleState.
        void (*mSet)(cHudNpcWorld::tNpc&, cHudNpcWorld::tFrame&);
        bool mShown;
    };
    // Rules that lift another rule come with their counterpart: 50051 shows in the two safe houses
    // but not elsewhere, 50508 may be out of view in its own level alone, and 50310 may be
    // screened just while its battle runs. Being a party member also outweighs being screened.
    const tCase cases[] = {
        {"an ordinary NPC in view", LEVEL_NONE, [](cHudNpcWorld::tNpc&, cHudNpcWorld::tFrame&) {}, true},
        {"survivor 50051 outside the safe house", LEVEL_NONE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 50051; }, false},
        {"survivor 50051 in the safe house", LEVEL_SAFEHOUSE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 50051; }, true},
        {"survivor 50051 in the prologue's safe house", LEVEL_PROLOGUE_SAFEHOUSE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 50051; }, true},
        {"67729 never", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 67729; }, false},
        {"67863 never", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 67863; }, false},
        {"dead", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mDead = true; }, false},
        {"status state 17", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mStatusState = 17; },
         false},
        {"base alpha 0", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mBaseAlpha = 0.0f; }, false},
        {"no health left", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mHealth = 0.0f; }, false},
        {"inactive", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mActive = false; }, false},
        {"screened", LEVEL_NONE, [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mScreened = true; }, false},
        {"beyond its fade-out distance", LEVEL_NONE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mFadeStart = 0.1f, n.mFadeOut = 0.2f; }, false},
        {"a screened party member", LEVEL_NONE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mScreened = n.mPartyMember = true; }, true},
        {"a special NPC of its level outside the camera's view", LEVEL_GLIMMER_EXTERIOR,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 50508, n.mInView = false; }, true},
        {"the same NPC in another level", LEVEL_NONE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 50508, n.mInView = false; }, false},
        {"50310 screened while its battle runs", LEVEL_NONE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame& f) {
             n.mTypeId = 50310, n.mScreened = true, f.mBattleState = 1;
         },
         true},
        {"50310 screened without its battle", LEVEL_NONE,
         [](cHudNpcWorld::tNpc& n, cHudNpcWorld::tFrame&) { n.mTypeId = 50310, n.mScreened = true; }, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A fresh frame for each case keeps flags such as mBattleState from leaking into the next.
        // The case's own change must come last, as NpcsInView overwrites the whole NPC record.
        Frame() = cHudNpcWorld::tFrame();
        Frame().mLevel = c.mLevel;
        NpcsInView(1);
        c.mSet(Frame().mNpcs[0], Frame());
        mWorld.mSeen.clear();
        Draw();
        EXPECT_EQ(Shown(NpcPlate(0)), c.mShown);
        // The world is told of an NPC once per draw and just when its plate shows, so an NPC
        // refused by a rule isn't marked as seen.
        EXPECT_EQ(mWorld.mSeen.size(), c.mShown ? 1u : 0u);
    }
}

TEST_F(FEIGHudNPCTest, APartyMemberOutOfViewIsAnEdgeMarkerAndOneWithoutANameReadsMissingName) {
    NpcsInView(2);
    Frame().mNpcs[0].mName = nullptr;
    Frame().mNpcs[1].mPartyMember = true;
    Frame().mNpcs[1].mAtPartyExit = true;
    // An x of 1.5 is past the right border, so a party member is clamped to 0.85 with arrow 1,
    // where an ordinary NPC would have no edge marker.
    Frame().mNpcs[1].mPosition = Frame().mNpcs[1].mHead = COORD3(1.5f, -0.5f, 0.5f);
    Draw();
    cFEWidget* named = NpcPlate(0);
    ASSERT_TRUE(Shown(named));
    EXPECT_STREQ(static_cast<cFEText*>(named->FindChildByNameAndType(HashName("w_name"), FE_TYPE_TEXT))->GetText(),
                 "Missing Name");
    // Over the head, moved up by the plate's half-height and left by its quarter-width.
    EXPECT_NEAR(named->mY, 0.5f - named->mHeight * 0.5f, 1e-5f);
    EXPECT_NEAR(named->mX, 0.5f - named->mWidth * 0.25f, 1e-5f);
    cFEWidget* member = NpcPlate(1);
    ASSERT_TRUE(Shown(member));
    EXPECT_NEAR(member->mX, 0.85f, 1e-5f);
    EXPECT_EQ(ShownArrow(member), 1);
    EXPECT_TRUE(Shown(member->FindChild(HashName("w_door_icon"))));
    // Only the edge marker uses a portrait. The count is made anew in each draw and falls back to
    // 0 once the member's plate sits over its head.
    EXPECT_EQ(mHud->GetPortraitCount(), 1);
    // The party member that follows the player keeps its plate over its head wherever it is.
    Frame().mNpcs[1].mFollowsPlayer = true;
    Draw();
    EXPECT_TRUE(Shown(member));
    EXPECT_EQ(ShownArrow(member), -1);
    EXPECT_EQ(mHud->GetPortraitCount(), 0);
}

TEST_F(FEIGHudNPCTest, PartyPropsStackInTheCornerAfterTheNpcsAndATenthFindsNoPlate) {
    NpcsInView(1);
    Frame().mPartyPropCount = 10;
    for (int32_t i = 0; i < 10; ++i) {
        // Starting at 1 leaves address 0 to the NPC on plate 0, and it makes the target expected
        // on plate n simply Target(n).
        Frame().mPartyProps[i].mProp = Target(i + 1);
        Frame().mPartyProps[i].mHealth = 50.0f;
        Frame().mPartyProps[i].mMaxHealth = 100.0f;
    }
    Draw();
    for (int32_t plate = 1; plate < cFEIGHudNPC::NUM_NPC_PLATES; ++plate) {
        SCOPED_TRACE(plate);
        ASSERT_TRUE(Shown(NpcPlate(plate)));
        EXPECT_EQ(mHud->GetNpcTarget(plate), Target(plate));
        EXPECT_NEAR(NpcPlate(plate)->mX, 0.2f, 1e-5f);
        // The stack grows upwards from 0.775 in steps of a plate height plus 0.01, so plate 3 sits
        // two steps above the first prop.
        EXPECT_NEAR(NpcPlate(plate)->mY, 0.775f - (mHud->GetPlateHeight() + 0.01f) * static_cast<float>(plate - 1),
                    1e-5f);
        EXPECT_EQ(Frame(NpcPlate(plate), "w_meter"), 50);
    }
    EXPECT_EQ(mHud->GetCornerCount(), 9);
    for (int32_t plate = 0; plate < cFEIGHudNPC::NUM_NPC_PLATES; ++plate)
        EXPECT_NE(mHud->GetNpcTarget(plate), Target(10)) << "the tenth prop has no plate";
}

TEST_F(FEIGHudNPCTest, ProtectedPropsShowNearAndInSightWithTheVansStagesSharingOneBar) {
    struct tCase {
        const char* mWhat;
        const char* mItem;
        float mHealth;
        float mD2;
        bool mSight;
        bool mShown;
        int32_t mFrame;
    };
    // The van's two stages share one bar: the first fills the upper half, 50 + 40 / 2 = 70, and
    // the damaged one the lower half, 40 / 2 = 20. Any health left shows at least 2 frames, while
    // zero hides the plate. A squared distance of 900 still counts as in range and 901 doesn't.
    const tCase cases[] = {
        {"the van at 40 % in its first stage", "merc_van", 40.0f, 100.0f, true, true, 70},
        {"the damaged van at 40 %", "merc_van_dmg", 40.0f, 100.0f, true, true, 20},
        {"a plain prop at 40 %", "crate", 40.0f, 100.0f, true, true, 40},
        {"a scratched prop keeps two frames", "crate", 0.5f, 100.0f, true, true, 2},
        {"at the edge of its range", "crate", 40.0f, 900.0f, true, true, 40},
        {"beyond it", "crate", 40.0f, 901.0f, true, false, 0},
        {"out of sight", "crate", 40.0f, 100.0f, false, false, 0},
        {"broken", "crate", 0.0f, 100.0f, true, false, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Frame().mPropCount = 1;
        cHudNpcWorld::tProp& prop = Frame().mProps[0];
        prop.mProp = Target(3);
        prop.mItemName = c.mItem;
        prop.mName = "Van";
        prop.mPosition = COORD3(0.5f, -0.3f, 0.5f);
        prop.mHeight = 1.0f;
        prop.mHealth = c.mHealth;
        prop.mMaxHealth = 100.0f;
        prop.mSightClear = c.mSight;
        Frame().mPlayerPosition = COORD3(0.5f + std::sqrt(c.mD2), 0.0f, 0.5f);
        Draw();
        ASSERT_EQ(Shown(PropPlate(0)), c.mShown);
        if (!c.mShown) continue;
        EXPECT_EQ(Frame(PropPlate(0), "w_meter"), c.mFrame);
        // Raised by its height and 0.3 above its position, then lifted by distance.
        EXPECT_NEAR(PropPlate(0)->mY, -0.3f + 1.3f - cFEIGHudNPC::DistanceLift(c.mD2, 0.015f), 1e-5f);
    }
}

TEST_F(FEIGHudNPCTest, ThePartnersReviveRunsItsCountDownAndEndsWithItsEvent) {
    OnlinePartner(COORD3(0.5f, 0.5f, 0.5f), COORD3(0.5f, 0.5f, 0.5f));
    Frame().mPartners[0].mDowned = true;
    Frame().mPartners[0].mRevive = 95.0f;
    Draw();
    cFEWidget* plate = Widget("w_coop_health");
    EXPECT_TRUE(mHud->IsDowned());
    // The threshold is the multiple of ten below the value: 95 gives 90, 85 gives 80 and 79 gives
    // 70. It moves when a tens step is crossed, so 84 leaves it at 80.
    EXPECT_FLOAT_EQ(mHud->GetReviveThreshold(), 90.0f);
    EXPECT_TRUE(Shown(plate->FindChild(HashName("w_revive_icon"))));
    // While the partner is down the health of 300 isn't shown: the main meter is empty and the red
    // one carries the revive value.
    EXPECT_EQ(Frame(plate, "w_meter"), 0);
    EXPECT_EQ(Frame(plate, "w_red_meter"), 95);
    struct tStep {
        int32_t mValue;
        float mThreshold;
    };
    for (const tStep& step : {tStep{92, 90.0f}, tStep{85, 80.0f}, tStep{84, 80.0f}, tStep{79, 70.0f}}) {
        SCOPED_TRACE(step.mValue);
        tAVEventData revive(132);
        revive.mValues[0] = step.mValue;
        mHud->OnAVEvent(&revive);
        // Checked before the next draw, as the event itself sets the meter. The frame's mRevive
        // stays at 95, so the check after the draw would fail if drawing wrote that value back.
        EXPECT_EQ(Frame(plate, "w_red_meter"), step.mValue);
        EXPECT_FLOAT_EQ(mHud->GetReviveThreshold(), step.mThreshold);
        Draw();
        EXPECT_EQ(Frame(plate, "w_red_meter"), step.mValue) << "the meters stay while the partner is down";
    }
    tAVEventData over(136);
    mHud->OnAVEvent(&over);
    EXPECT_FLOAT_EQ(mHud->GetReviveThreshold(), 0.0f);
    // The event ends the countdown, but being down is read from the frame: IsDowned changes with
    // the draw after this flag is cleared.
    Frame().mPartners[0].mDowned = false;
    Draw();
    EXPECT_FALSE(mHud->IsDowned());
    EXPECT_FALSE(Shown(plate->FindChild(HashName("w_revive_icon"))));
    EXPECT_EQ(Frame(plate, "w_meter"), 50);
}

TEST_F(FEIGHudNPCTest, HidingEventHidesEveryNpcPlateUntilTheNextDraw) {
    NpcsInView(2);
    Draw();
    ASSERT_TRUE(Shown(NpcPlate(0)));
    tAVEventData hide(65);
    mHud->OnAVEvent(&hide);
    // No draw lies between the event and these checks, because a draw would place the plates again
    // from the unchanged frame.
    EXPECT_FALSE(Shown(NpcPlate(0)));
    EXPECT_FALSE(Shown(NpcPlate(1)));
}

TEST(ActorStatusHudMarker, KeepsTheFourFloatsAndSetsItsFlag) {
    cActorStatusInfo status;
    EXPECT_EQ(status.mHudMarkerValid, 0);
    // Four different values expose a swapped or skipped component. The last one is 3, so the test
    // would also notice if the position were divided by it on the way in.
    const float position[4] = {0.25f, 0.5f, 0.75f, 3.0f};
    status.SetHudMarker(position);
    EXPECT_EQ(status.mHudMarkerValid, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(status.mHudMarker[i], position[i]) << i;
}
