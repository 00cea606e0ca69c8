// The reticle and the radar on the null device, read from their sample layouts: the reticle's shape by
// aim mode, its place (the raised circle, the sniper scope at the centre), colour and the crosshair's
// spread by accuracy, the effect parameters around its draw; the radar's corners, the blip kinds'
// states, the object list before the zombies and the player blips.
#include "source/common/fe/screen/custom/ig/feighudreticle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/screen/custom/ig/feighudradar.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Reads the sample text, builds the widget tree and starts it with the custom screen already
// attached. The root is cast without a look at its type, so the layout's outermost widget must be
// a cFEScreen. A text that does not load and a refused activation both give null, which the
// fixtures turn into a failed SetUp.
cFEScreen* OpenLayout(const char* file, cFECustomScreen* custom, int32_t id) {
    const std::string layout = samplelayouts::Read(file);
    cFEWidget* root = LoadLayoutText(layout.c_str(), static_cast<int32_t>(layout.size()), file, 0, MEM_TEMP);
    if (root == nullptr) return nullptr;
    auto* screen = static_cast<cFEScreen*>(root);
    screen->SetCustomScreen(custom, id);
    return screen->Activate(nullptr, nullptr, nullptr) ? screen : nullptr;
}

// A missing widget counts as not shown, so a misspelt name fails an EXPECT_TRUE but passes an
// EXPECT_FALSE. The flag is the widget's own and says nothing about its parents.
bool Shown(const cFEWidget* widget) { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }

// ---- The reticle ----

class cScriptedReticleWorld : public cHudReticleWorld {
public:
    bool GetAim(tAim* out) override {
        *out = mAim;
        return mHasAim;
    }
    // Notes the value whether or not the push succeeds. The result stands for the shader constants
    // being there, and the reticle must remember it, since it decides whether PostRender may pop.
    bool PushEffectParams(float value) override {
        mPushed.push_back(value);
        return mConstants;
    }
    void PopEffectParams() override { ++mPops; }
    tAim mAim;
    bool mHasAim = true;
    bool mConstants = true;
    std::vector<float> mPushed;
    int32_t mPops = 0;
};

class FEIGHudReticleTest : public ::testing::Test {
protected:
    // The scripted world becomes the default before the reticle is built and activated. The widest
    // spread of 8 set at the end is what the arm numbers in the tests are worked out from.
    void SetUp() override {
        cFEIGHudReticle::SetDefaultWorld(&mWorld);
        mHud = new cFEIGHudReticle;
        mScreen = OpenLayout("hud_reticle.txt", mHud, cFEIGHudReticle::SCREEN_ID);
        ASSERT_NE(mScreen, nullptr);
        mWorld.mAim.mAiming = true;
        mWorld.mAim.mX = 0.4f;
        mWorld.mAim.mY = 0.6f;
        mWorld.mAim.mMaxSpread = 8;
    }
    // The screen goes first, while the world it may still call is the default. The sniper mode is
    // a static of the front end, so one left on would carry over into the next test.
    void TearDown() override {
        delete mScreen;
        cFEIGHudReticle::SetDefaultWorld(nullptr);
        cFESystem::mSniperMode = false;
    }
    void Frame() { mScreen->Update(1.0f / 30.0f); }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    int32_t ArmIndex(const char* arm) const {
        return static_cast<cFEMeter*>(Widget(arm))->GetSelection().GetIndex();
    }
    cScriptedReticleWorld mWorld;
    cFEIGHudReticle* mHud = nullptr;
    cFEScreen* mScreen = nullptr;
};

// The cases run through one screen in order, so each also shows that the reticle of the case
// before was put away. In mode 2 the aim's y of 0.6 less 0.17 gives 0.43. Mode 7 comes right after
// the sniper and so proves that the front end's mode is switched off again when the scope goes.
TEST_F(FEIGHudReticleTest, EachAimModeShowsItsOneReticleAtItsPlaceAndOnlyTheSniperSetsTheFrontEndsMode) {
    const char* names[] = {"reticle_crosshair", "reticle_circle", "reticle_shotgun", "reticle_sniper"};
    struct tCase {
        int32_t mMode;
        const char* mShown;
        float mX, mY;
        bool mSniper;
    } cases[] = {
        {0, "reticle_crosshair", 0.4f, 0.6f, false},
        {1, "reticle_circle", 0.4f, 0.6f, false},
        // The raised circle draws 0.17 of the screen above the aim point.
        {2, "reticle_circle", 0.4f, 0.43f, false},
        {3, "reticle_shotgun", 0.4f, 0.6f, false},
        // The scope ignores the aim point.
        {4, "reticle_sniper", 0.5f, 0.5f, true},
        // A mode the reticle does not know shows the circle at the aim point.
        {7, "reticle_circle", 0.4f, 0.6f, false},
        {-1, "reticle_circle", 0.4f, 0.6f, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mMode);
        mWorld.mAim.mMode = c.mMode;
        Frame();
        for (const char* name : names) EXPECT_EQ(Shown(Widget(name)), std::string(name) == c.mShown) << name;
        const cFEWidget* reticle = Widget(c.mShown);
        EXPECT_FLOAT_EQ(reticle->mX, c.mX);
        EXPECT_FLOAT_EQ(reticle->mY, c.mY);
        EXPECT_TRUE(reticle->HasFlag(cFEWidget::TRANSFORM_DIRTY));
        EXPECT_EQ(cFESystem::mSniperMode, c.mSniper);
    }
}

// There are two ways to have no aim: the world reports one that is not aiming, or it reports none.
// The sniper mode is switched on first, because otherwise its being off at the end would prove
// nothing.
TEST_F(FEIGHudReticleTest, NoAimHidesEveryReticleAndClearsTheSniperMode) {
    mWorld.mAim.mMode = 4;
    Frame();
    ASSERT_TRUE(cFESystem::mSniperMode);
    for (bool hasAim : {true, false}) {
        SCOPED_TRACE(hasAim);
        mWorld.mHasAim = hasAim;
        mWorld.mAim.mAiming = false;
        Frame();
        for (const char* name : {"reticle_crosshair", "reticle_circle", "reticle_shotgun", "reticle_sniper"})
            EXPECT_FALSE(Shown(Widget(name))) << name;
        EXPECT_FALSE(cFESystem::mSniperMode);
    }
}

// The spread is the lost accuracy times the widest spread, cut to a whole step: 0.9 loses 0.1,
// which is 0.8 of a step and gives 0, and 0.3 gives 5.6 and so 5. Accuracies outside 0 to 1 end at
// the widest on both sides: -0.5 would give 12 and 2.0 would give -8, and 8 is expected for both.
TEST_F(FEIGHudReticleTest, TheCrosshairsArmsSpreadByTheLostAccuracyWithinTheTuningsWidest) {
    struct tCase {
        float mAccuracy;
        int32_t mSpread;
    } cases[] = {{1.0f, 0}, {0.0f, 8}, {0.5f, 4}, {0.9f, 0}, {0.3f, 5}, {-0.5f, 8}, {2.0f, 8}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mAccuracy);
        mWorld.mAim.mMode = 0;
        mWorld.mAim.mAccuracy = c.mAccuracy;
        Frame();
        EXPECT_EQ(cFEIGHudReticle::Spread(c.mAccuracy, 8), c.mSpread);
        for (const char* arm : {"left", "right", "up", "down"}) EXPECT_EQ(ArmIndex(arm), c.mSpread) << arm;
    }
    // Another mode leaves the arms as they were.
    mWorld.mAim.mMode = 1;
    // The last case left the arms at 8, and full accuracy would close them to 0 in mode 0. That
    // they still stand at 8 shows that mode 1 did not touch them.
    mWorld.mAim.mAccuracy = 1.0f;
    Frame();
    EXPECT_EQ(ArmIndex("left"), 8);
    EXPECT_EQ(cFEIGHudReticle::Spread(0.0f, 0), 0) << "no tuning, no spread";
}

TEST_F(FEIGHudReticleTest, TheReticleTakesTheAimsColour) {
    mWorld.mAim.mMode = 3;
    const float colour[4] = {1.0f, 0.2f, 0.1f, 0.75f};
    std::copy(colour, colour + 4, mWorld.mAim.mColour);
    Frame();
    const float* shown = Widget("reticle_shotgun")->mColour;
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(shown[i], colour[i]) << i;
}

TEST_F(FEIGHudReticleTest, TheDrawIsWrappedInTwiceTheReticleDepthAndOnlyAPushIsPopped) {
    mHud->PreRender();
    mHud->PostRender();
    ASSERT_EQ(mWorld.mPushed.size(), 1u);
    EXPECT_FLOAT_EQ(mWorld.mPushed[0], 13.0f);
    EXPECT_EQ(mWorld.mPops, 1);
    // Without the shader constants nothing was pushed, so nothing is popped.
    mWorld.mConstants = false;
    mHud->PreRender();
    mHud->PostRender();
    // Pops are counted over the whole test, so a count still at 1 means that the second pair of
    // calls added none.
    EXPECT_EQ(mWorld.mPops, 1);
}

// ---- The radar ----

class cScriptedRadarWorld : public cHudRadarWorld {
public:
    struct tEntry {
        bool mPresent = false;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        int32_t mKind = KIND_HIDDEN;
    };
    // The index goes into the arrays unchecked: the caller must keep it below 40 for objects, 100
    // for zombies and 4 for players. On false the position and kind are left as they were, so they
    // must not be used.
    bool GetBlip(eList list, int32_t index, COORD3* position, int32_t* kind) override {
        const tEntry& entry = list == eList::OBJECTS ? mObjects[index] : list == eList::ZOMBIES ? mZombies[index] : mPlayers[index];
        if (!entry.mPresent) return false;
        *position = entry.mPosition;
        *kind = entry.mKind;
        return true;
    }
    tEntry mObjects[40];
    tEntry mZombies[100];
    tEntry mPlayers[4];
};

class FEIGHudRadarTest : public ::testing::Test {
protected:
    void SetUp() override {
        cFEIGHudRadar::SetDefaultWorld(&mWorld);
        mHud = new cFEIGHudRadar;
        mScreen = OpenLayout("hud_radar.txt", mHud, cFEIGHudRadar::SCREEN_ID);
        ASSERT_NE(mScreen, nullptr);
    }
    void TearDown() override {
        delete mScreen;
        cFEIGHudRadar::SetDefaultWorld(nullptr);
    }
    void Frame() { mScreen->Update(1.0f / 30.0f); }
    cFEWidget* Object(int32_t i) const { return mScreen->FindChild(HashName(("o" + std::to_string(i)).c_str())); }
    cFEWidget* Player(int32_t j) const { return mScreen->FindChild(HashName(("p" + std::to_string(j)).c_str())); }
    int32_t ShownObjects() const {
        int32_t shown = 0;
        for (int32_t i = 0; i < 100; ++i) shown += Shown(Object(i)) ? 1 : 0;
        return shown;
    }
    int32_t ShownPlayers() const {
        int32_t shown = 0;
        for (int32_t j = 0; j < 4; ++j) shown += Shown(Player(j)) ? 1 : 0;
        return shown;
    }
    static cFEAnim* Anim(cFEWidget* parent, const char* name) {
        return static_cast<cFEAnim*>(parent->FindChildByNameAndType(HashName(name), FE_TYPE_ANIM));
    }
    // The height of 3 is there to be ignored: the radar works from x and z, and a blip that took
    // the height over would miss the expected mZ of 0.
    static cScriptedRadarWorld::tEntry At(float x, float z, int32_t kind) { return {true, {x, 3.0f, z}, kind}; }
    cScriptedRadarWorld mWorld;
    cFEIGHudRadar* mHud = nullptr;
    cFEScreen* mScreen = nullptr;
};

// The area runs from -46 to 46 in x and from -69 to 69 in z. The expected places follow u = 0.5 -
// x / 92 and v = 0.5 + z / 138, so x 23 and z -34.5 both give 0.25. The minus in u is the
// mirroring, and the last case, away from the corners and the centre, checks the scale in between.
TEST_F(FEIGHudRadarTest, TheAreasCornersAndCentreMapOntoTheRadarMirroredAcross) {
    struct tCase {
        float mX, mZ;
        float mU, mV;
    } cases[] = {{-46.0f, -69.0f, 1.0f, 0.0f}, {46.0f, 69.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 0.5f},
                 {-46.0f, 69.0f, 1.0f, 1.0f}, {23.0f, -34.5f, 0.25f, 0.25f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mX << ", " << c.mZ);
        mWorld.mPlayers[0] = At(c.mX, c.mZ, 0);
        Frame();
        const cFEWidget* blip = Player(0);
        ASSERT_TRUE(Shown(blip));
        EXPECT_FLOAT_EQ(blip->mX, c.mU);
        EXPECT_FLOAT_EQ(blip->mY, c.mV);
        EXPECT_FLOAT_EQ(blip->mZ, 0.0f);
        EXPECT_TRUE(blip->HasFlag(cFEWidget::TRANSFORM_DIRTY));
    }
}

TEST_F(FEIGHudRadarTest, AllBlipsStartHiddenAndEachKindShowsItsState) {
    for (int32_t i = 0; i < 100; ++i) ASSERT_FALSE(Shown(Object(i))) << i;
    for (int32_t j = 0; j < 4; ++j) ASSERT_FALSE(Shown(Player(j))) << j;
    // Kind 1 disables the blip (it fades), kind 3 focuses it (it grows), any other is normal.
    struct tCase {
        int32_t mKind;
        bool mFaint, mLit;
    } cases[] = {{1, true, false}, {3, false, true}, {0, false, false}, {5, false, false}};
    for (int32_t j = 0; j < 4; ++j) mWorld.mPlayers[j] = At(0.0f, 0.0f, cases[j].mKind);
    Frame();
    for (int32_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(cases[j].mKind);
        cFEWidget* blip = Player(j);
        ASSERT_TRUE(Shown(blip));
        EXPECT_EQ(Anim(blip, "Faint")->IsPlaying(), cases[j].mFaint);
        EXPECT_EQ(Anim(blip, "Lit")->IsPlaying(), cases[j].mLit);
    }
    EXPECT_EQ(ShownPlayers(), 4);
}

// The place tells which list was used: an object at x -46 lands at 1.0 and a zombie at x 46 at
// 0.0. Kind 2 is the hidden one. Hiding an object frees its blip for the zombie of the same index,
// while hiding the zombie leaves the blip empty.
TEST_F(FEIGHudRadarTest, AnObjectBlipShowsItsListedObjectElseTheZombieOfItsIndex) {
    struct tCase {
        const char* mName;
        int32_t mIndex;
        cScriptedRadarWorld::tEntry mObject;
        cScriptedRadarWorld::tEntry mZombie;
        bool mShown;
        float mU;
    } cases[] = {
        {"a listed object", 0, At(-46.0f, 0.0f, 0), At(46.0f, 0.0f, 0), true, 1.0f},
        {"a hidden object gives way to the zombie", 1, At(-46.0f, 0.0f, 2), At(46.0f, 0.0f, 0), true, 0.0f},
        {"an empty entry gives way to the zombie", 2, {}, At(46.0f, 0.0f, 0), true, 0.0f},
        {"a hidden zombie", 3, {}, At(46.0f, 0.0f, 2), false, 0.0f},
        {"no entry at all", 4, {}, {}, false, 0.0f},
        {"past the object list only zombies count", 70, {}, At(0.0f, 0.0f, 0), true, 0.5f},
        {"the last blip", 99, {}, At(-46.0f, 0.0f, 3), true, 1.0f},
    };
    for (const tCase& c : cases) {
        if (c.mIndex < 40) mWorld.mObjects[c.mIndex] = c.mObject;
        mWorld.mZombies[c.mIndex] = c.mZombie;
    }
    Frame();
    int32_t shown = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const cFEWidget* blip = Object(c.mIndex);
        EXPECT_EQ(Shown(blip), c.mShown);
        if (c.mShown) EXPECT_FLOAT_EQ(blip->mX, c.mU);
        shown += c.mShown ? 1 : 0;
    }
    // Five of the cases show a blip, and the total over all hundred must be the same five, so no
    // blip outside the table may be on.
    EXPECT_EQ(ShownObjects(), shown);
    // A blip whose entry went is hidden again the next frame.
    mWorld.mZombies[70] = {};
    Frame();
    EXPECT_FALSE(Shown(Object(70)));
    EXPECT_EQ(ShownObjects(), shown - 1);
}

// Players have no second list to fall back on: an absent entry or kind 2 leaves the blip off.
// Removing the first entry afterwards shows that an entry is not remembered from the frame before.
TEST_F(FEIGHudRadarTest, APlayerWithoutAnEntryOrHiddenShowsNoBlip) {
    mWorld.mPlayers[0] = At(1.0f, 1.0f, 0);
    mWorld.mPlayers[1] = At(1.0f, 1.0f, 2);
    Frame();
    EXPECT_TRUE(Shown(Player(0)));
    EXPECT_FALSE(Shown(Player(1)));
    EXPECT_FALSE(Shown(Player(2)));
    mWorld.mPlayers[0] = {};
    Frame();
    EXPECT_FALSE(Shown(Player(0)));
    EXPECT_EQ(ShownPlayers(), 0);
}

}  // namespace
