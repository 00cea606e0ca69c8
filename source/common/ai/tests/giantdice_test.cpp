// The giant dice watch: the face table, the rest test, a throw from pick-up to rest, the one-time
// seven, and the events that end or restart the watch.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "source/common/ai/prestigepointsmanager/giantdicethrownforpp.h"
#include "source/common/assets/levelnames.h"

namespace {

// Dice scripted by the test: where each one is, how it moves and which way up it lies.
class cScriptedDiceWorld : public cGiantDiceWorld {
public:
    // The defaults describe a die lying still and untouched inside the play area with face 6 up,
    // so a test sets just the fields its case needs. Two default dice read 6 and 6, which does not
    // pay.
    struct tDie {
        bool mHeld = false, mFlying = false, mInside = true, mHasBody = true;
        float mLinear = 0.0f, mAngular = 0.0f;
        float mUp[3] = {0.0f, 1.0f, 0.0f};  // face 6
    };
    int32_t GetCurrentLevel() override { return mLevel; }
    // The pointer handed out is the address of a scripted tDie in disguise. With mSecondDieMissing
    // set the second name gives null, which is how a test keeps the watch from initialising.
    cDynamicProp* FindDie(const char* name) override {
        if (std::strcmp(name, "giantdie_1") == 0) return Die(0);
        if (std::strcmp(name, "giantdie_2") == 0) return mSecondDieMissing ? nullptr : Die(1);
        return nullptr;
    }
    // Records the name asked for, then answers with one of two addresses that serve as identities
    // and are not volumes to read. Slot 1 is the valid play area and any other name gets slot 0.
    const cTriggerVolumeProp* FindVolume(const char* name) override {
        mVolumesAsked[name] = true;
        return reinterpret_cast<const cTriggerVolumeProp*>(&mVolumes[std::strcmp(name, "GiantDiceValidPlayArea") == 0 ? 1 : 0]);
    }
    bool HasLocalPlayer() override { return true; }
    bool IsHeld(const cDynamicProp* die) override { return Of(die).mHeld; }
    bool IsInFlight(const cDynamicProp* die) override { return Of(die).mFlying; }
    bool GetSpeeds(const cDynamicProp* die, float* linear, float* angular) override {
        *linear = Of(die).mLinear;
        *angular = Of(die).mAngular;
        return Of(die).mHasBody;
    }
    bool GetUpComponents(const cDynamicProp* die, float up[3]) override {
        for (int32_t i = 0; i < 3; ++i) up[i] = Of(die).mUp[i];
        return Of(die).mHasBody;
    }
    // True for the play area volume alone, so a question about the throw area gets false wherever
    // the die is.
    bool IsInside(const cTriggerVolumeProp* volume, const cDynamicProp* die) override {
        return volume == reinterpret_cast<const cTriggerVolumeProp*>(&mVolumes[1]) && Of(die).mInside;
    }
    bool AwardGiantDice() override {
        ++mAwards;
        return true;
    }

    cDynamicProp* Die(int32_t n) { return reinterpret_cast<cDynamicProp*>(&mDice[n]); }
    // Undoes the cast made by Die(), so it may be given only pointers that came from there. A null
    // pointer or a foreign prop would be read as a tDie.
    tDie& Of(const cDynamicProp* die) { return *reinterpret_cast<tDie*>(const_cast<cDynamicProp*>(die)); }
    void Show(int32_t n, float x, float y, float z) {
        mDice[n].mUp[0] = x;
        mDice[n].mUp[1] = y;
        mDice[n].mUp[2] = z;
    }

    tDie mDice[2];
    int32_t mVolumes[2] = {};
    std::map<std::string, bool> mVolumesAsked;
    int32_t mLevel = LEVEL_CROWN_POINT;
    bool mSecondDieMissing = false;
    int32_t mAwards = 0;
};

class GiantDice : public ::testing::Test {
protected:
    // The watch works on the scripted world from here on, and since mWorld is declared before
    // mWatch it is destroyed after it.
    void SetUp() override { mWatch.SetWorld(&mWorld); }
    // Die 0 picked up, thrown and come to rest on the table over the frames it needs.
    void Throw(int32_t die) {
        // Each phase gets its own Update because the watch moves one state per call: held gives
        // picked up, flying gives thrown, and no longer flying gives tumbling.
        auto& d = mWorld.mDice[die];
        d.mHeld = true;
        mWatch.Update();
        d.mHeld = false;
        d.mFlying = true;
        mWatch.Update();
        d.mFlying = false;
        // The speed is set before the landing Update, so neither of the next two calls can count
        // as a still check and the settling loop below starts from nothing.
        d.mLinear = 2.0f;
        mWatch.Update();  // landed: tumbling
        mWatch.Update();  // still moving
        d.mLinear = 0.0f;
        // Exactly as many still checks as the watch asks for, so the last Update of the loop is
        // the one that reads the faces, pays if they make seven, and starts over.
        for (int32_t n = 0; n < cGiantDiceThrownForPP::SETTLE_CHECKS; ++n) mWatch.Update();
    }

    cScriptedDiceWorld mWorld;
    cGiantDiceThrownForPP mWatch;
};

TEST(GiantDiceFaces, EachAxisUpOrDownGivesItsFaceAndAnEdgeGivesNone) {
    struct tCase {
        float mUp[3];
        int32_t mFace;
    };
    // Opposite directions carry opposite faces, which add up to 7: 3 and 4, 6 and 1, 5 and 2. The
    // last four cases bound the tilt allowed: a component of 0.9 still names a face, while 0.89 or
    // the 0.7071 of a die on its edge gives 0.
    const tCase cases[] = {
        {{1.0f, 0.0f, 0.0f}, 3},   {{-1.0f, 0.0f, 0.0f}, 4}, {{0.0f, 1.0f, 0.0f}, 6},  {{0.0f, -1.0f, 0.0f}, 1},
        {{0.0f, 0.0f, 1.0f}, 5},   {{0.0f, 0.0f, -1.0f}, 2}, {{0.0f, 0.9f, 0.1f}, 6},  {{0.0f, -0.9f, 0.1f}, 1},
        {{0.7071f, 0.7071f, 0.0f}, 0}, {{0.0f, 0.89f, 0.45f}, 0},
    };
    for (const tCase& c : cases) EXPECT_EQ(cGiantDiceThrownForPP::ReadFace(c.mUp), c.mFace) << c.mUp[0] << c.mUp[1];
}

TEST_F(GiantDice, AThrowOfOneDieBesideTheOtherPaysSevenOnceAndALaterSevenNothing) {
    mWorld.Show(0, 1.0f, 0.0f, 0.0f);   // 3
    mWorld.Show(1, -1.0f, 0.0f, 0.0f);  // 4, lying untouched
    mWatch.Update();
    EXPECT_TRUE(mWatch.IsInitialised());
    EXPECT_TRUE(mWorld.mVolumesAsked["GiantDiceThrowArea"]);
    // Only die 0 goes through the states. Die 1 was never picked up, yet its 4 counts with the
    // thrown 3 to make 7.
    Throw(0);
    EXPECT_EQ(mWorld.mAwards, 1);
    EXPECT_TRUE(mWatch.IsAwarded());
    EXPECT_EQ(mWatch.GetFace(0), 3);
    EXPECT_EQ(mWatch.GetFace(1), 4);
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_NONE);
    // The faces are unchanged, so this throw makes 7 again, and only the memory of the first award
    // keeps the count at 1.
    Throw(0);
    EXPECT_EQ(mWorld.mAwards, 1) << "the feat pays once";
}

TEST_F(GiantDice, TheStatesFollowTheThrowAndRestNeedsFourStillChecks) {
    auto& die = mWorld.mDice[0];
    mWorld.Show(1, 0.0f, 1.0f, 0.0f);
    die.mHeld = true;
    mWatch.Update();
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_PICKED_UP);
    die.mHeld = false;
    die.mFlying = true;
    mWatch.Update();
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_THROWN);
    die.mFlying = false;
    mWatch.Update();
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_TUMBLING);
    struct tStep {
        float mLinear, mAngular;
        int32_t mState;
    };
    // Two still checks, then an angular speed of 0.0002 that counts as movement and clears the
    // count. The linear 0.009 counts as still, so it and the two zeros after it make three, one
    // short of rest. Had the 0.0002 passed as still, the fourth step would already have ended the
    // throw.
    const tStep steps[] = {
        {0.0f, 0.0f, cGiantDiceThrownForPP::STATE_TUMBLING},    {0.0f, 0.0f, cGiantDiceThrownForPP::STATE_TUMBLING},
        {0.0f, 0.0002f, cGiantDiceThrownForPP::STATE_TUMBLING}, {0.009f, 0.0f, cGiantDiceThrownForPP::STATE_TUMBLING},
        {0.0f, 0.0f, cGiantDiceThrownForPP::STATE_TUMBLING},    {0.0f, 0.0f, cGiantDiceThrownForPP::STATE_TUMBLING},
    };
    for (const tStep& step : steps) {
        die.mLinear = step.mLinear;
        die.mAngular = step.mAngular;
        mWatch.Update();
        EXPECT_EQ(mWatch.GetState(0), step.mState);
    }
    mWatch.Update();  // the fourth still check in a row
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_NONE) << "both stopped or untouched: read, start over";
    EXPECT_EQ(mWatch.GetFace(0), 6);
    EXPECT_EQ(mWorld.mAwards, 0) << "6 and 6";
}

TEST_F(GiantDice, AnEdgeADieOffTheTableAndADroppedDieRestartTheWatchWithoutPay) {
    mWorld.Show(0, 0.7071f, 0.7071f, 0.0f);  // on an edge
    mWorld.Show(1, -1.0f, 0.0f, 0.0f);
    // The edge reads as face 0, so with the 4 of the other die there is no seven to pay.
    Throw(0);
    EXPECT_EQ(mWatch.GetFace(0), 0);
    EXPECT_EQ(mWorld.mAwards, 0);

    // Now the faces are 3 and 4, a paying seven, so the position of die 1 is the only thing left
    // that can withhold the award.
    mWorld.Show(0, 1.0f, 0.0f, 0.0f);
    mWorld.mDice[1].mInside = false;
    Throw(0);
    EXPECT_EQ(mWorld.mAwards, 0) << "a die outside the play area";
    mWorld.mDice[1].mInside = true;

    // The die goes from held to not held without being in flight in between, so the watch drops
    // back to no state instead of passing through thrown.
    mWorld.mDice[0].mHeld = true;
    mWatch.Update();
    mWorld.mDice[0].mHeld = false;
    mWatch.Update();  // let go without a throw
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_NONE);
}

TEST_F(GiantDice, OnlyTheCasinoLevelsWithEverythingFoundStartTheWatch) {
    mWorld.mLevel = LEVEL_SAFEHOUSE;
    mWatch.Update();
    EXPECT_FALSE(mWatch.IsInitialised());
    // This level is accepted, so the missing second die is now the only obstacle.
    mWorld.mLevel = LEVEL_X_CROWN_POINT;
    mWorld.mSecondDieMissing = true;
    mWatch.Update();
    EXPECT_FALSE(mWatch.IsInitialised());
    mWorld.mSecondDieMissing = false;
    // The watch looks for the dice again on a later Update after a failed try, so props that turn
    // up late are still found.
    mWatch.Update();
    EXPECT_TRUE(mWatch.IsInitialised());
    EXPECT_EQ(mWatch.GetDie(1), mWorld.Die(1));
}

TEST_F(GiantDice, DieEventsRestartBothDiceAndADestroyedDieEndsTheFeat) {
    mWatch.Update();
    // The dice are picked up one after the other and both stay held, which shows that the two
    // states are kept separately.
    mWorld.mDice[1].mHeld = true;
    mWatch.Update();
    mWorld.mDice[0].mHeld = true;
    mWatch.Update();
    ASSERT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_PICKED_UP);
    ASSERT_EQ(mWatch.GetState(1), cGiantDiceThrownForPP::STATE_PICKED_UP);
    int32_t other = 0;
    // The stranger is the address of a local integer and stands for no prop. The events must
    // therefore be settled by comparing addresses, without reading through the pointer.
    const cProp* stranger = reinterpret_cast<const cProp*>(&other);
    const cProp* die0 = reinterpret_cast<const cProp*>(mWorld.Die(0));
    const cProp* die1 = reinterpret_cast<const cProp*>(mWorld.Die(1));
    mWatch.OnDieDisturbed(stranger);
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_PICKED_UP);
    // Dice touching each other is part of a normal throw, so a pair made of both dice changes
    // nothing.
    mWatch.OnDiceDisturbedPair(die0, die1);
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_PICKED_UP) << "both objects dice";
    // One die with a foreign object restarts the watch for both dice, including die 1, which had
    // no part in the event.
    mWatch.OnDiceDisturbedPair(die0, stranger);
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_NONE);
    EXPECT_EQ(mWatch.GetState(1), cGiantDiceThrownForPP::STATE_NONE);
    // Both dice are still held, so this Update picks them up again and the next event has
    // something to reset.
    mWatch.Update();
    mWatch.OnDieDisturbed(die1);
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_NONE);

    // Losing a die clears its pointer and ends the watch for good, so later Updates no longer
    // follow the die that is left.
    mWatch.OnPropDestroyed(die1);
    EXPECT_TRUE(mWatch.IsDieDestroyed());
    EXPECT_EQ(mWatch.GetDie(1), nullptr);
    mWorld.mDice[0].mHeld = false;
    mWatch.Update();
    EXPECT_EQ(mWatch.GetState(0), cGiantDiceThrownForPP::STATE_NONE) << "the watch has ended";
    char page[256];
    mWatch.FormatDebugPage(page, sizeof(page));
    EXPECT_STREQ(page, "One or more giant dice props have been destroyed.");
}

TEST_F(GiantDice, TheDebugPageNamesTheStatesAndWhetherTheDiceAreOnTheTable) {
    char page[256];
    // Before the first Update no dice have been looked up, and the page holds just the waiting
    // line.
    mWatch.FormatDebugPage(page, sizeof(page));
    EXPECT_STREQ(page, "Waiting to initialize all cGiantDiceThrownForPP variables...");
    mWatch.Update();
    mWorld.mDice[1].mHeld = true;
    mWatch.Update();
    mWatch.Update();
    mWatch.FormatDebugPage(page, sizeof(page));
    // The page numbers the dice from 1, so index 1 appears as die 2. STATE_NONE is printed as
    // "invalid", and the thrown numbers stay 0 because no throw has been read.
    EXPECT_STREQ(page, "Die 1 State: invalid\nDie 2 State: picked up\nDice are on the table [success]\n\n"
                       "Prev numbers thrown: 0 0");
}

}  // namespace
