// The development displays of the status info and of the actors: each block's texts with its switch
// on, nothing with every switch off, placeholders for names outside their tables, the damage log's
// fading, the buff list, the two probes over a small world, and the settings keys they read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/statusinfodebug.h"
#include "source/common/assets/gameactors/bufftable.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/config.h"
#include "source/common/debugmenu/debugswitches.h"

namespace {

// Holds a copy of one drawn text, so a test can keep its results after the render is reset or
// redrawn. The alpha is the fourth colour component, the only one the tests look at.
struct tText {
    float mX;
    float mY;
    float mAlpha;
    std::string mText;
};

// Gives each test a fresh debug render, cleared switches and a clock it controls. The switches,
// the settings and the final flag are globals, so the settings and the flag are saved in SetUp and
// put back in TearDown, while the switches are cleared on both sides. Otherwise one test's
// switches would draw extra lines in the next.
class DebugDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedConfig = gConfig;
        mSavedFinal = gFinal;
        // The displays draw nothing while this flag is 1, so it has to be 0 for any test that
        // expects text.
        gFinal = 0;
        ASSERT_NE(CreateDebugRender(), nullptr);
        gStatusInfoDebug = {};
        gDebugGodMode = false;
        // Replaces the player's clock with a value the test holds still, so the ages in the damage
        // log come out exact. The clock value is a static member, which lets the lambda read it
        // without capturing anything.
        Player().mClock = [](const cActorStatusInfo&) { return sNow; };
        sNow = 10.0f;
    }
    void TearDown() override {
        DestroyDebugRender();
        gStatusInfoDebug = {};
        gDebugGodMode = false;
        gConfig = mSavedConfig;
        gFinal = mSavedFinal;
        // The buff tables are reached through a static call and outlive the fixture. Without this,
        // levels set by one test would still be listed in another.
        for (int32_t i = 0; i < 4; ++i) cBuffTable::ForPlayer(i)->Clear();
    }
    cHumanStatusInfo& Player() { return mPlayer.GetStatusInfo(); }
    // Copies the texts of block 0 in the order they were recorded. Tests compare by index, so this
    // order is part of what they check. Texts pile up over several draws, which is why tests reset
    // the render between steps.
    static std::vector<tText> Texts() {
        std::vector<tText> texts;
        const tDebugPrimitiveBlock& block = GetDebugRender()->GetBlock(0);
        for (int32_t i = 0; i < block.mTextCount; ++i) {
            const tDebugTextRecord& record = block.mTexts[i];
            texts.push_back({record.mX, record.mY, record.mColour[3], record.mText});
        }
        return texts;
    }
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const tText& text : Texts()) lines.push_back(text.mText);
        return lines;
    }
    // Compares the whole text, not a part of it: "    ---> both" is not found when only "    --->
    // both (left hand)" was drawn. The negative checks below depend on that.
    static bool Has(const std::string& line) {
        for (const std::string& text : Lines())
            if (text == line) return true;
        return false;
    }
    // Counts the line primitives of block 0, not the lines of text.
    static int32_t LineCount() { return GetDebugRender()->GetBlock(0).mLineCount; }

    static inline float sNow = 10.0f;
    tConfig mSavedConfig;
    uint8_t mSavedFinal = 0;
    cPlayerActor mPlayer{nullptr, 0, 0};
    cNPCActor mNPC{nullptr, 112, 48, 2, 32, 28};
};

// Checks both ways to silence the displays: all switches off, and the final flag over switches
// that are on. The position must stay as it was too, since a caller stacking several displays
// would otherwise leave gaps for blocks that drew nothing.
TEST_F(DebugDisplay, EverySwitchOffOrFinalDrawsNothingAndKeepsThePosition) {
    float position[2] = {0.5f, 0.2f};
    Player().DrawDebug(position, 0.02f);
    mPlayer.DrawDebug(position, 0.02f);
    mNPC.DrawDebug(position, 0.02f);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(LineCount(), 0);
    EXPECT_FLOAT_EQ(position[0], 0.5f);
    EXPECT_FLOAT_EQ(position[1], 0.2f);
    // Every switch and key on, but logging silenced: still nothing.
    gFinal = 1;
    gStatusInfoDebug = {true, true, true, true, true, true, true, true, true, true, true};
    gDebugGodMode = true;
    gConfig.player_render_position = gConfig.animation_show_states = gConfig.animation_show_info = 1;
    gConfig.npc_show_debug_info = gConfig.show_active_buffs = gConfig.render_props_info = 1;
    mPlayer.DrawDebug(position, 0.02f);
    mNPC.DrawDebug(position, 0.02f);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FLOAT_EQ(position[1], 0.2f);
}

TEST_F(DebugDisplay, DamageLogShowsThreeEntriesInTableOrderFadingOverFiveSeconds) {
    tHitEntry* entries = Player().mDamageLog.mEntries;
    // Entry 1 is empty and entry 3 lies ahead of the clock: both are passed over.
    entries[0] = {0, 9.0f, 0, 0, nullptr, &mNPC, -1, 5.0f};
    // The only drawn entry without the NPC pointer, and the only one whose text begins with "TO
    // ZOMBIE". Its age sits exactly on the five second limit, so it also shows that the limit
    // itself is included.
    entries[2] = {35, 5.0f, 0, 0, nullptr, nullptr, -1, 2.5f};
    entries[3] = {0, 12.0f, 0, 0, nullptr, &mNPC, -1, 1.0f};
    entries[4] = {891, 8.0f, 0, 0, nullptr, &mNPC, 7, 1.0f};
    // At 3 seconds old this entry would qualify with an alpha of 0.4. It is left out because
    // entries 0, 2 and 4 have already filled the three places.
    entries[5] = {1, 7.0f, 0, 0, nullptr, &mNPC, -1, 1.0f};
    gStatusInfoDebug.mDamageLog = true;
    float position[2] = {0.5f, 0.2f};
    Player().DrawDebug(position, 0.03f);
    const std::vector<tText> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].mText, "damage log 10.00");
    EXPECT_EQ(texts[1].mText, "< 5.00 > at < 9.00 > from < NULL PROP > < meleelight > ");
    EXPECT_EQ(texts[2].mText, "TO ZOMBIE < 2.50 > at < 5.00 > from < NULL PROP > < jumpkick > ");
    // A kind outside the 36 names, and a weapon id that resolves to no prop.
    EXPECT_EQ(texts[3].mText, "< 1.00 > at < 8.00 > from < DESTROYED > < ? > ");
    // The first value belongs to the heading, which does not fade. The others follow the ages 1, 5
    // and 2 seconds.
    const float alphas[4] = {1.0f, 0.8f, 0.0f, 0.6f};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NEAR(texts[i].mAlpha, alphas[i], 1e-5f) << i;
        // The log is drawn 0.05 to the left of the position passed in, 0.5 - 0.05 = 0.45, while
        // the position's own x is what the caller gave.
        EXPECT_FLOAT_EQ(texts[i].mX, 0.45f) << i;
        EXPECT_NEAR(texts[i].mY, 0.2f + 0.03f * static_cast<float>(i), 1e-6f) << i;
    }
    // Four texts at a step of 0.03 move y from 0.2 to 0.32. The heading takes a step as well, but
    // entries passed over take none.
    EXPECT_NEAR(position[1], 0.32f, 1e-6f);
}

// Tests each name table at its last valid index and at the first one past it, such as 35 and 36
// for the damage kinds. Negative values are tried as well, because a check against the upper end
// alone would let them index in front of the table.
TEST_F(DebugDisplay, DamageKindAndStateNamesFallBackOutsideTheirTables) {
    struct tCase {
        int32_t mKind;
        const char* mName;
    } kinds[] = {{0, "meleelight"}, {17, "zombiehitzombie"}, {35, "jumpkick"}, {36, "?"}, {-1, "?"}, {1 << 30, "?"}};
    for (const tCase& c : kinds) EXPECT_STREQ(GetDamageKindName(c.mKind), c.mName) << c.mKind;
    EXPECT_STREQ(GetAnimStateDebugName(62), "CasualIdle");
    EXPECT_STREQ(GetAnimStateDebugName(891), "?");
    EXPECT_STREQ(GetAnimStateDebugName(-5), "?");
    EXPECT_STREQ(GetLeanStateName(0), "Wheelie");
    EXPECT_STREQ(GetLeanStateName(4), "Brake");
    EXPECT_STREQ(GetLeanStateName(5), "?");
    EXPECT_STREQ(GetNPCActionStatusName(25), "NPC_ACTION_JUMPLANDING");
    EXPECT_STREQ(GetNPCActionStatusName(26), "?");
    // Id 0 has a placeholder of its own, "Missing Name" or "Missing description". An id that is
    // not 0 but has no string reads as a single blank instead, so the two cases can be told apart
    // on screen.
    EXPECT_STREQ(GetActorDisplayName(0), "Missing Name");
    EXPECT_STREQ(GetItemDisplayName(0), "Missing Name");
    EXPECT_STREQ(GetItemDescription(0), "Missing description");
    EXPECT_STREQ(GetItemDescription(123456), " ") << "an id without a string reads as the tables' blank";
}

// Compares the full list of lines, so an added, missing or reordered line in these blocks fails
// here. The attachments, grapple, weapon and carried actor switches are all on together to fix the
// order between blocks as well.
TEST_F(DebugDisplay, StatusBlocksDrawTheirTextsInOrder) {
    gStatusInfoDebug.mAttachments = gStatusInfoDebug.mGrapple = gStatusInfoDebug.mWeapon = true;
    gStatusInfoDebug.mCarriedActor = true;
    // Entries 3 and 7 are filled and those around them left empty. The expected output has just
    // one "    |" connector for each filled entry, so gaps in the table leave no trace in the
    // display.
    Player().mAttachments.mEntries[3].mKind = tActorAttachments::KIND_ACTOR;
    Player().mAttachments.mEntries[3].mActor = tActorHandle::Of(&mNPC);
    Player().mAttachments.mEntries[7].mKind = tActorAttachments::KIND_CANNON;
    Player().mAttachments.mEntries[7].mActor = tActorHandle::Of(&mNPC);
    Player().mChaserCount = 3;
    // A local that the player only points at. The pointer is set back to null further down, which
    // both produces the "None" case and keeps the player from pointing at it after the test ends.
    tItemAction action;
    action.mDesiredState = 891;  // often no state at all
    Player().mItemAction = &action;
    Player().mComboSeqCounter = 2;
    cNPCItem carried;
    // The second argument is the length of the name without its terminator, here 11 characters.
    carried.SetName("srv_carried", 11);
    // The definition is a local too, while the NPC belongs to the fixture and lives longer. It is
    // taken off again at the end of the test for that reason.
    mNPC.SetCharacterDefinition(&carried);
    Player().mCarriedActor = tActorHandle::Of(&mNPC);
    float position[2] = {0.5f, 0.2f};
    Player().DrawDebug(position, 0.02f);
    // The grapple switch is on, yet no "Grapple :" line appears: a grapple in its starting state
    // draws nothing. The weapon's pending state 891 has no name and reads as "?".
    const std::vector<std::string> expected = {"PLAYER 1",
                                               "    |",
                                               "--> Actor",
                                               "    |",
                                               "    --> Cannon",
                                               "Zombies Attacking :0",
                                               "Zombies Chasing :3",
                                               "Weapon Current Combo Sequence :",
                                               "2",
                                               "Button press :",
                                               "Register",
                                               "Combo Window :",
                                               "Inactive",
                                               "Pending Attack :",
                                               "To: [?]",
                                               "Attached Actor:",
                                               "srv_carried"};
    EXPECT_EQ(Lines(), expected);
    // Every text takes one step, connectors included: 17 lines at 0.02 move y from 0.2 to 0.54.
    EXPECT_NEAR(position[1], 0.2f + 0.02f * static_cast<float>(expected.size()), 1e-5f);

    // A named state, no pending action, and a grapple in a state outside the table.
    GetDebugRender()->Reset();
    action.mDesiredState = 62;
    gStatusInfoDebug = {};
    gStatusInfoDebug.mWeapon = gStatusInfoDebug.mGrapple = true;
    Player().mGrapple.mInfo.mState = 50;
    Player().DrawDebug(position, 0.02f);
    EXPECT_TRUE(Has("To: [CasualIdle]"));
    EXPECT_TRUE(Has("Grapple :"));
    EXPECT_TRUE(Has("Sequence :?"));
    // Draws add to the block, so without this reset the texts of the earlier draws would still be
    // found and the checks below could pass on them.
    GetDebugRender()->Reset();
    // State 0 is a real grapple state with a name, not the idle one, so it does draw its sequence
    // line.
    Player().mGrapple.mInfo.mState = 0;
    Player().mItemAction = nullptr;
    Player().DrawDebug(position, 0.02f);
    EXPECT_TRUE(Has(std::string("Sequence :") + GetGrappleStateName(0)));
    EXPECT_TRUE(Has("None"));
    mNPC.SetCharacterDefinition(nullptr);
}

// One prop is in both hands, one starts in neither and is later moved to the right hand, and one
// is never held. A held prop gets a single suffix, and the left hand is looked at first, so the
// prop in both hands reads "(left hand)".
TEST_F(DebugDisplay, AttachedPropsNameTheLeftHandFirst) {
    // This manager owns the props and is a local, so it goes before the fixture's player does. The
    // player's attachments and hold slots are emptied at the end of the test, while the manager is
    // still there.
    cEnvironmentManager props{nullptr};
    cDynamicProp* both = testsupport::MakeNamedProp(props, "both", COORD3(0.0f, 0.0f, 0.0f));
    cDynamicProp* right = testsupport::MakeNamedProp(props, "right", COORD3(0.0f, 0.0f, 0.0f));
    cDynamicProp* loose = testsupport::MakeNamedProp(props, "loose", COORD3(0.0f, 0.0f, 0.0f));
    cDynamicProp* each[3] = {both, right, loose};
    for (int32_t i = 0; i < 3; ++i) {
        Player().mAttachments.mEntries[i].mKind = tActorAttachments::KIND_PROP;
        Player().mAttachments.mEntries[i].mProp = tPropHandle::Of(each[i]);
    }
    Player().mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND] = tPropHandle::Of(both);
    Player().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(both);
    gStatusInfoDebug.mAttachments = true;
    float position[2] = {0.5f, 0.2f};
    Player().DrawDebug(position, 0.02f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"PLAYER 1", "    |", "    ---> both (left hand)", "    |",
                                                 "    ---> right", "    |", "    ---> loose"}));
    GetDebugRender()->Reset();
    // With the left slot emptied and the right one moved to another prop, "both" is in no hand any
    // more and loses its suffix although it is still attached.
    Player().mHoldSlots[cActorStatusInfo::HOLD_LEFT_HAND].Clear();
    Player().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(right);
    Player().DrawDebug(position, 0.02f);
    EXPECT_TRUE(Has("    ---> right (right hand)"));
    EXPECT_TRUE(Has("    ---> both"));
    // A prop destroyed since leaves no line.
    GetDebugRender()->Reset();
    // The attachment entry keeps its kind and its handle here. Only the prop behind the handle is
    // gone, so the display has to resolve the handle on each draw and skip the entry when that
    // fails.
    props.DestroyProp(loose->GetSlot());
    Player().DrawDebug(position, 0.02f);
    EXPECT_FALSE(Has("    ---> loose"));
    Player().mAttachments.Clear();
    for (tPropHandle& slot : Player().mHoldSlots) slot.Clear();
}

// These two blocks ignore the position given, (0.3, 0.4), and both draw at (0.5, 0.5). As they
// take no room in the column, they must leave y at 0.4.
TEST_F(DebugDisplay, ComboAndHealthLinesSitAtTheScreenCentreWithoutMovingThePosition) {
    gStatusInfoDebug.mCombo = gStatusInfoDebug.mHealth = true;
    Player().mComboCount = 4;
    Player().SetHealth(250.0f);
    float position[2] = {0.3f, 0.4f};
    Player().DrawDebug(position, 0.02f);
    const std::vector<tText> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].mText, "COMBO SEQ: 4");
    char health[64];
    // The expected text is built from the health read back, not from the 250 passed in, so the
    // test holds whatever value the setter keeps.
    std::snprintf(health, sizeof(health), "vardo health: %f", static_cast<double>(Player().GetHealth()));
    EXPECT_EQ(texts[1].mText, health);
    for (const tText& text : texts) {
        EXPECT_FLOAT_EQ(text.mX, 0.5f);
        EXPECT_FLOAT_EQ(text.mY, 0.5f);
    }
    EXPECT_FLOAT_EQ(position[1], 0.4f);
}

// The survivor's display name id is 0, so the line reads "Missing Name" and not the internal name
// "srv_bob". Once the NPC is flagged the whole block disappears, heading included.
TEST_F(DebugDisplay, SurvivorInteractionNamesTheSurvivorUnlessItIsFlagged) {
    cSurvivorItem survivor;
    survivor.SetName("srv_bob", 7);
    survivor.mDisplayName = 0;
    mNPC.SetCharacterDefinition(&survivor);
    Player().mInteractionSurvivor = &mNPC;
    gStatusInfoDebug.mSurvivorInteraction = true;
    float position[2] = {0.5f, 0.2f};
    Player().DrawDebug(position, 0.02f);
    const std::vector<std::string> lines = Lines();
    // Stops the test before the two indexed reads if there are fewer lines. More lines may follow
    // the name, and the test leaves them open.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Survivor Interaction");
    EXPECT_EQ(lines[1], "Missing Name");
    GetDebugRender()->Reset();
    mNPC.mFlagged = true;
    Player().DrawDebug(position, 0.02f);
    EXPECT_TRUE(Texts().empty());
    mNPC.SetCharacterDefinition(nullptr);
}

// Labels stand 0.05 left of the position's x and values 0.15 right of it, giving 0.45 and 0.65. In
// steps of 0.02, y runs from 0.1 to 0.12 for the rotation, 0.18 for the current state, 0.22 for
// the destination state, and ends at 0.26.
TEST_F(DebugDisplay, ActorSectionsDrawLabelsAndValues) {
    mPlayer.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    // The heading is set in radians and shown in degrees: 1.5707964 reads as " 90.00".
    mPlayer.SetHeading(1.5707964f);
    PutInAnimState(mPlayer, 62);
    // Makes the desired state differ from the current one, so the two state lines cannot pass by
    // showing the same value. It has no name, hence the "?".
    mPlayer.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->SetDesiredState(891);
    gConfig.player_render_position = 1;
    gConfig.animation_show_states = 1;
    gDebugGodMode = true;
    float position[2] = {0.5f, 0.1f};
    const float s = 0.02f;
    mPlayer.DrawDebug(position, s);
    const std::vector<tText> texts = Texts();
    struct tExpected {
        float mX, mY;
        const char* mText;
    } expected[] = {
        {0.45f, 0.1f, "Position:"},   {0.65f, 0.1f, " 1.00, 2.00, 3.00 "}, {0.45f, 0.12f, "Rotation:"},
        {0.65f, 0.12f, " 90.00"},     {0.06f, 0.26f, "God Mode:ON"},       {0.45f, 0.18f, "Current Anim State:"},
        {0.65f, 0.18f, "CasualIdle"}, {0.45f, 0.22f, "Dest Anim State:"},  {0.65f, 0.22f, "?"}};
    ASSERT_EQ(texts.size(), std::size(expected));
    // The god mode text comes third in drawing order but at x 0.06 and y 0.26, away from the
    // column. The state lines after it carry on at 0.18, so it takes no step from the running
    // position.
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].mText, expected[i].mText) << i;
        EXPECT_NEAR(texts[i].mX, expected[i].mX, 1e-5f) << i;
        EXPECT_NEAR(texts[i].mY, expected[i].mY, 1e-5f) << i;
    }
    EXPECT_NEAR(position[1], 0.26f, 1e-5f);

    // Every controller with its label, and one step more at the end.
    GetDebugRender()->Reset();
    gConfig.player_render_position = gConfig.animation_show_states = 0;
    gDebugGodMode = false;
    gConfig.animation_show_info = 1;
    // The first draw moved y to 0.26, so it is put back before the next one.
    position[1] = 0.1f;
    mPlayer.DrawDebug(position, s);
    std::vector<std::string> labels;
    // Picks the controller headings out of all texts by two signs: they stand in the label column
    // at 0.45 and end in a colon.
    for (const tText& text : Texts())
        if (std::fabs(text.mX - 0.45f) < 1e-5f && text.mText.back() == ':') labels.push_back(text.mText);
    EXPECT_EQ(labels, (std::vector<std::string>{"UPPER:", "FACIAL:", "HAND:", "MAIN:"}));
    // The main controller only.
    GetDebugRender()->Reset();
    gConfig.animation_show_info = 0;
    // A second key limits the display to the main controller. The full key is turned off first, or
    // the other controllers would still be listed.
    gConfig.animation_show_main_info = 1;
    mPlayer.DrawDebug(position, s);
    EXPECT_TRUE(Has("MAIN:"));
    EXPECT_FALSE(Has("UPPER:"));
}

// The NPC's own block comes first and the lines of its status info after it. Both contain the
// display name, so they are told apart by exact text: "Missing Name" alone against "Missing Name
// (boss_a) ".
TEST_F(DebugDisplay, NPCShowsMissingNameBehaviourAndActionStatus) {
    cNPCItem boss;
    boss.SetName("boss_a", 6);
    boss.mDisplayName = 0;
    mNPC.SetCharacterDefinition(&boss);
    mNPC.GetStatusInfo().mNPCActionStatus = 99;  // outside the 26
    gConfig.npc_show_debug_info = 1;
    float position[2] = {0.5f, 0.1f};
    mNPC.DrawDebug(position, 0.02f);
    const std::vector<tText> texts = Texts();
    // The NPC's three lines at x, each a step below the one before.
    bool found = false;
    // The block is searched for instead of expected at a fixed index, so texts in front of it do
    // no harm. The bound i + 2 keeps the two lines read after the match inside the vector.
    for (size_t i = 0; i + 2 < texts.size(); ++i) {
        if (texts[i].mText != "Missing Name") continue;
        found = true;
        EXPECT_FLOAT_EQ(texts[i].mX, 0.5f);
        EXPECT_EQ(texts[i + 1].mText, "Behaviour : boss_a");
        EXPECT_EQ(texts[i + 2].mText, "Action Status: ?");
        EXPECT_NEAR(texts[i + 2].mY - texts[i].mY, 0.04f, 1e-5f);
    }
    EXPECT_TRUE(found);
    // The NPC status info's own lines follow once.
    int32_t statusLines = 0;
    for (const tText& text : texts) statusLines += text.mText == "Missing Name (boss_a) " ? 1 : 0;
    EXPECT_EQ(statusLines, 1);
    // With a start of 0, rfind matches at the very beginning or not at all, so this tests that the
    // last text starts with "Position: " whatever the coordinates are.
    EXPECT_EQ(texts.back().mText.rfind("Position: ", 0), 0u);
    mNPC.SetCharacterDefinition(nullptr);
}

// First checks the factor for sample buff ids, then the list itself. The number in brackets is the
// factor alone and not multiplied by the level: buff 0 at level 0 shows [0.100000], and melee
// attack at level 2 shows [1.000000]. Some buffs, such as survivor nature, show no bracket.
TEST_F(DebugDisplay, BuffsListLevelsAboveZeroOrEveryBuffWhenEverythingIsUnlocked) {
    struct tUnit {
        int32_t mBuff;
        float mUnit;
    } units[] = {{0, 0.1f},   {4, 1.0f},  {7, 2.0f},  {8, 3.0f}, {15, 0.5f},
                 {19, 0.25f}, {24, 0.1f}, {25, 1.0f}, {-1, 1.0f}};
    for (const tUnit& u : units) EXPECT_FLOAT_EQ(GetStatusFactorForKind(u.mBuff), u.mUnit) << u.mBuff;

    cBuffTable& buffs = *cBuffTable::ForPlayer(0);
    // Melee attack is set first but listed second, which shows that the rows follow the order of
    // the buff ids and not the order of setting.
    buffs.SetLevel(BUFF_MELEE_ATTACK, 2);
    buffs.SetLevel(BUFF_SURVIVOR_NATURE, 1);
    gConfig.show_active_buffs = 1;
    float position[2] = {0.5f, 0.1f};
    mPlayer.DrawDebug(position, 0.02f);
    std::vector<tText> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].mText, "Buffs:");
    EXPECT_FLOAT_EQ(texts[0].mX, 0.8f);
    // The list has its own place and spacing, apart from the position and step passed in: heading
    // at 0.27, first row 0.03 below it at 0.3, and then rows 0.015 apart.
    EXPECT_FLOAT_EQ(texts[0].mY, 0.27f);
    EXPECT_EQ(texts[1].mText, "BUFF_SURVIVOR_NATURE: 1");
    EXPECT_FLOAT_EQ(texts[1].mY, 0.3f);
    EXPECT_EQ(texts[2].mText, "BUFF_MELEE_ATTACK: 2 [1.000000]");
    EXPECT_NEAR(texts[2].mY, 0.315f, 1e-6f);

    GetDebugRender()->Reset();
    gConfig.missions_everything_unlocked = 1;
    mPlayer.DrawDebug(position, 0.02f);
    texts = Texts();
    // One heading plus a row for each buff, those at level 0 included. The row of a buff is
    // therefore at 1 plus its id, which the checks below use.
    ASSERT_EQ(texts.size(), 1u + NUM_BUFFS);
    EXPECT_EQ(texts[1].mText, "BUFF_GAMBLING_POKER_LUCK: 0 [0.100000]");
    EXPECT_EQ(texts[1 + BUFF_ALCOHOL_SICKNESS_IMMUNITIY].mText, "BUFF_ALCOHOL_SICKNESS_IMMUNITIY: 0");
    EXPECT_EQ(texts[1 + BUFF_SKATEBOARD_TRICK].mText, "BUFF_SKATEBOARD_TRICK: 0");
    EXPECT_EQ(texts[1 + BUFF_MELEE_ATTACK].mText, "BUFF_MELEE_ATTACK: 2 [1.000000]");
}

// Only the word "true" turns a key on. "1", "yes" and "false" read as off, and "truth" is there to
// catch a comparison that looks at the first letters only. The last two keys are not in the text
// at all and must be off as well.
TEST_F(DebugDisplay, SettingsKeysAreOnOnlyWhenTheyReadTrue) {
    ASSERT_NE(CreateSettings(MEM_TEMP, 64, 256), nullptr);
    const std::string text =
        "player_render_position = true\nanimation_show_states = 1\nanimation_show_info = yes\n"
        "npc_show_debug_info = true\nshow_active_buffs = false\nrender_props_info = truth\n";
    // Parse takes the address of this pointer, so the text needs a variable of its own to be read
    // through.
    const char* cursor = text.c_str();
    cIniFile* settings = GetSettings();
    settings->Parse("master.ini", &cursor);
    tConfigSource source;
    // The reading code sees the settings only through this untyped context and the callbacks, each
    // of which casts it back to cIniFile. Context and callbacks must therefore agree on the type.
    source.mContext = settings;
    source.mGetFloat = [](void* c, const char* k) { return static_cast<cIniFile*>(c)->GetFloat(k); };
    source.mGetInt = [](void* c, const char* k) { return static_cast<cIniFile*>(c)->GetInt(k); };
    source.mGetBool = [](void* c, const char* k) { return static_cast<cIniFile*>(c)->GetBool(k); };
    source.mGetText = [](void* c, const char* k) { return static_cast<cIniFile*>(c)->GetValue(k); };
    ReadConfigurationKeys(source);
    DestroySettings();
    // The table copies the values when it is built, so it has to come after the keys have been
    // read.
    struct tCase {
        uint8_t mValue;
        uint8_t mExpected;
    } cases[] = {{gConfig.player_render_position, 1}, {gConfig.animation_show_states, 0},
                 {gConfig.animation_show_info, 0},    {gConfig.npc_show_debug_info, 1},
                 {gConfig.show_active_buffs, 0},      {gConfig.render_props_info, 0},
                 {gConfig.vehicle_show_info, 0},      {gConfig.missions_everything_unlocked, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].mValue, cases[i].mExpected) << i;
}

// The world's static geometry: its kind and collision mask.
constexpr uint32_t STATIC_TYPE = 1;
constexpr uint32_t STATIC_MASK = 0x288DB3E;

// Sets up a real physics world so that the probes cast against actual bodies. The fixture owns the
// shapes and objects it adds and keeps them in lists for the teardown.
class DebugProbes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = new cWorldPhysics();
        ASSERT_TRUE(mWorld->GetShapeFactory()->Init());
    }
    // The order matters: bodies are released from the world first, then their objects deleted,
    // then the shapes those bodies used, and the library goes last since the earlier steps still
    // call into it. Resetting the object ids lets each test start from the same numbering.
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        delete mWorld;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // A box whose top face is at the height, under the point (x, z).
    void AddFloor(float x, float z, float top) {
        // The values are half extents, so the box is one unit wide. Its centre is placed 0.5 below
        // the requested height to bring the top face level with it.
        physics::cShape* shape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        auto* object = new cPhysicsObject(STATIC_TYPE, STATIC_MASK, 0);
        gLibPhysics->CreateRigidBody(shape, COORD3(x, top - 0.5f, z), QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mShapes.push_back(shape);
        mObjects.push_back(object);
    }
    cWorldPhysics* mWorld = nullptr;
    std::vector<physics::cShape*> mShapes;
    std::vector<cPhysicsObject*> mObjects;
    cPlayerActor mPlayer{nullptr, 0, 0};
    cNPCActor mNPC{nullptr, 112, 48, 2, 32, 28};
};

// The ray starts 0.2 above the actor's position. The probe takes that off the distance travelled
// and adds the actor's height: 2.2 - 0.2 gives 2.0 above the floor, plus the height.
TEST_F(DebugProbes, GroundAndSurfaceAheadAnswerTheHitDistancePlusHeightOrTheirNoHitValues) {
    const float height = mPlayer.GetHeight();
    cHumanStatusInfo& status = mPlayer.GetStatusInfo();
    mPlayer.SetPosition(COORD3(0.0f, 3.0f, 0.0f));
    mPlayer.SetHeading(0.0f);
    // Nothing under the actor or ahead of it.
    EXPECT_FLOAT_EQ(status.ProbeGround(), 99999.0f);
    // The two probes have different values for no hit, 99999 for the ground and 999999 ahead, so a
    // caller must compare with the right one.
    EXPECT_FLOAT_EQ(status.ProbeSurfaceAhead(), 999999.0f);
    // A floor at y 1 under the actor: the ray from 3.2 travels 2.2.
    AddFloor(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(status.ProbeGround(), 2.2f - 0.2f + height, 1e-3f);
    EXPECT_NEAR(status.mGroundProbe.mPoint.y, 1.0f, 1e-3f);
    EXPECT_NEAR(status.mGroundProbe.mNormal.y, 1.0f, 1e-3f);
    // The surface probe looks 0.2 ahead along +z; the box reaches 0.5, so it hits too.
    EXPECT_NEAR(status.ProbeSurfaceAhead(), 2.2f - 0.2f + height, 1e-3f);
    // Turned to face away from a floor that lies only behind the actor's feet: no hit ahead.
    mPlayer.SetPosition(COORD3(0.0f, 3.0f, 0.65f));
    mPlayer.SetHeading(0.0f);
    EXPECT_FLOAT_EQ(status.ProbeSurfaceAhead(), 999999.0f);
}

// Reaches the probe through the frame's update instead of calling it directly, and checks that the
// result is stored for others to read.
TEST_F(DebugProbes, TheFramesUpdateProbesTheGroundUnderTheActorAndKeepsItsPointAndPlane) {
    AddFloor(0.0f, 0.0f, 1.0f);
    cHumanStatusInfo& status = mPlayer.GetStatusInfo();
    mPlayer.SetPosition(COORD3(0.0f, 3.0f, 0.0f));
    status.Update(1.0f / 30.0f);
    EXPECT_TRUE(status.mGroundProbe.mProbed);
    EXPECT_NEAR(status.mGroundProbe.mAnswer, 2.0f + mPlayer.GetHeight(), 1e-3f);
    EXPECT_NEAR(status.mGroundProbe.mPoint.y, 1.0f, 1e-3f);
    // The plane is kept as normal and distance with normal · point + distance = 0. For an upward
    // normal and a floor at y 1 the distance is -1.
    EXPECT_NEAR(status.mGroundProbe.mPlaneDistance, -1.0f, 1e-3f);
}

// The skipping goes by calls to the probe: the first casts, the second returns the kept answer
// even though the NPC has moved, and the third casts again. The player is not held back this way,
// as its probe above finds a new floor on the very next call.
TEST_F(DebugProbes, AnNPCProbesEverySecondFrameAndKeepsItsAnswerBetween) {
    AddFloor(0.0f, 0.0f, 0.0f);
    cHumanStatusInfo& status = mNPC.GetStatusInfo();
    mNPC.SetPosition(COORD3(0.0f, 1.0f, 0.0f));
    const float first = status.ProbeGround();
    EXPECT_NEAR(first, 1.0f + mNPC.GetHeight(), 1e-3f);
    mNPC.SetPosition(COORD3(0.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(status.ProbeGround(), first);  // the kept value
    // The NPC has been at y 2 since before the previous call, and only now does the answer catch
    // up.
    EXPECT_NEAR(status.ProbeGround(), 2.0f + mNPC.GetHeight(), 1e-3f);
}

}  // namespace
