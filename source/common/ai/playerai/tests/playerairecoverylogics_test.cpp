// The recovery, grapple-turn and used-prop logics over player 0 of a game scene: the recovery's states
// and the pending knock-down it plays through the shared on-foot step, the grapple turn's facing rule
// for front and back grapples and the kinds that may hold the turn, and the operated object's
// interaction kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/playerai/playeraigrappleturnlogic.h"
#include "source/common/ai/playerai/playerairecoverylogic.h"
#include "source/common/ai/playerai/playeraiusedproplogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Radians per degree, so the tables can be written in degrees: 30 * DEGREES is about 0.5236.
constexpr float DEGREES = 0.017453292f;

std::vector<int32_t> gSent;
void Record(const cGameActor&, cBroadcastEvent& event, const char*, int32_t) { gSent.push_back(event.mBroadcastType); }

// Base of both the plain tests and the grapple fixture. The player starts alive at the origin with
// heading 0, and the grapple bearings count on that: a bearing then equals the angle the actor is
// off by.
class PlayerLogics : public ::testing::Test {
protected:
    PlayerLogics() {
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        Status().SetHealth(100.0f);
        // 62 is the state the recovery table calls standing, so a test starts on foot unless it
        // sets another state.
        PutInAnimState(mPlayer, 62);
        gSent.clear();
    }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }

    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
};

// ---- Recovery ----

TEST_F(PlayerLogics, RecoveryKeepsTheKnockDownGoingAndPlaysAPendingKnockDown) {
    cPlayerAIRecoveryLogic logic(&mWorld.Scene(), 15);
    logic.SetSender(Record);
    // The answer and the command type are separate columns because they can disagree: in state 173
    // the hit reaction is written into the command and Execute still returns false.
    struct tCase {
        const char* mName;
        int32_t mState;
        // Whether a reaction is queued through RequestReaction before the frame. Kind and value
        // are stored in the status either way.
        bool mPending;
        int32_t mKind;
        float mHealth;
        bool mAnswer;
        int32_t mType;
        int32_t mReaction;  // the command's reaction kind
        bool mDrop;
    };
    // With nothing pending the state alone decides. States 376 and 380 give kind 14 although 11
    // was requested, while 306 and 307 give 36, so the request is not copied there. With a hit
    // pending, kind 11 plays from 62 but kind 14 does not.
    const tCase cases[] = {
        {"the rerodi hit: kind 11", 594, false, 11, 100.0f, true, GOAL_HITREACTION, 11, false},
        {"the rerodi hit at no health drops what is held", 594, false, 11, 0.0f, true, GOAL_HITREACTION, 11, true},
        {"a knock-back bounce: kind 14", 376, false, 11, 100.0f, true, GOAL_HITREACTION, 14, false},
        {"a knock-back launch: kind 14", 380, false, 11, 100.0f, true, GOAL_HITREACTION, 14, false},
        {"the landing 378 is outside the set", 378, false, 11, 100.0f, false, GOAL_NONE, 0, false},
        {"in the air: the block as the reset left it", 306, false, 11, 100.0f, true, GOAL_HITREACTION, 36, false},
        {"falling in the air: the same", 307, false, 11, 100.0f, true, GOAL_HITREACTION, 36, false},
        {"standing: nothing", 62, false, 11, 100.0f, false, GOAL_NONE, 0, false},
        {"standing, a pending knock-down plays", 62, true, 11, 100.0f, true, GOAL_HITREACTION, 11, false},
        {"standing, another pending kind is the on-foot logic's", 62, true, 14, 100.0f, false, GOAL_NONE, 0, false},
        {"getting up (173), the knock-down is written but the frame is left", 173, true, 11, 100.0f, false,
         GOAL_HITREACTION, 11, false},
        {"in the rerodi hit a pending knock-down plays over it", 594, true, 11, 100.0f, true, GOAL_HITREACTION, 11,
         false},
    };
    // One logic and one player serve the whole table, so each row sets state, health and the
    // pending flag again before it runs.
    for (const tCase& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        Status().SetHealth(c.mHealth);
        Status().mPendingHit = false;
        if (c.mPending) Status().RequestReaction(c.mKind, 0.0f, 7.5f);
        // Written after the optional request so that rows without a pending hit carry the values
        // too. The first row needs this: it expects the 7.5 as its facing offset with nothing
        // queued.
        Status().mRequestedReaction = c.mKind;
        Status().mRequestedReactionValue = 7.5f;
        // A new command for each row, so a row expecting GOAL_NONE cannot pass or fail on what an
        // earlier row wrote.
        tActorCommand command;
        ASSERT_EQ(logic.Execute(mPlayer, &command), c.mAnswer) << c.mName;
        EXPECT_EQ(command.mType, c.mType) << c.mName;
        if (c.mType != GOAL_HITREACTION) continue;
        EXPECT_EQ(command.mHitReaction.mReactionValue, c.mReaction) << c.mName;
        // Kind 36 marks the rows whose block is not filled from the request, so the requested 7.5
        // is not expected in them.
        if (c.mReaction != 36) {
            EXPECT_FLOAT_EQ(command.mHitReaction.mFacingOffset, 7.5f) << c.mName;
        }
        EXPECT_EQ(command.mHitReaction.mDropHeld, c.mDrop) << c.mName;
    }
}

// ---- Grapple turn ----

class cTestGrappleTurn : public cPlayerAIGrappleTurnLogic {
public:
    using cPlayerAIGrappleTurnLogic::cPlayerAIGrappleTurnLogic;
    bool mAutomated = false;
    // The actions whose time the logic cleared, in call order. Tests compare the whole list, so a
    // second clear in one frame would fail them as well.
    std::vector<int32_t> mCleared;

protected:
    bool IsAutomatedPlayerOn() const override { return mAutomated; }
    void ClearActionTime(const cGameActor&, int32_t action) override { mCleared.push_back(action); }
};

// Puts player 0 in a front grapple with a zombie the fixture owns. Tests then change the grapple
// block, the bearing or the switches from there.
class GrappleTurn : public PlayerLogics {
protected:
    GrappleTurn() : mZombie(&mWorld.Scene(), 3) {
        // gConfig is global and outlives the fixture, so the value found here is put back in the
        // destructor.
        mSavedDisabled = gConfig.zombie_grapples_disabled;
        gConfig.zombie_grapples_disabled = 0;
        Grapple().mZombie = tGrappleZombieRef::Of(&mZombie);
        Grapple().mState = 0;
        Grapple().mOpeningAngle = 3.0f;  // the zombie faced the actor: a front grapple
    }
    ~GrappleTurn() override {
        gConfig.zombie_grapples_disabled = mSavedDisabled;
        // This body runs before mZombie is destroyed, so the player's status drops its reference
        // while the zombie still exists.
        Grapple() = tGrappleInfo{};
    }
    // Returns a reference into the player's own status, so what a test assigns here is what the
    // logic reads.
    tGrappleInfo& Grapple() { return Status().mGrapple.mInfo; }
    // The zombie 2 units away at the bearing (degrees from the actor's +z toward +x).
    void ZombieAt(float bearing) {
        // Sine goes to x and cosine to z because bearing 0 is +z: 90 gives (2, 0, 0) and 30 gives
        // about (1, 0, 1.73).
        mZombie.SetPosition(COORD3(2.0f * std::sin(bearing * DEGREES), 0.0f, 2.0f * std::cos(bearing * DEGREES)),
                            false);
    }

    testsupport::cLoneZombie mZombie;
    uint8_t mSavedDisabled = 0;
    cTestGrappleTurn mLogic{&mWorld.Scene(), 9};
};

TEST_F(GrappleTurn, TheActorTurnsToAZombieMoreThan25DegreesOff) {
    struct tCase {
        const char* mName;
        int32_t mKind;
        bool mTurnHeld;
        // Only the size of the angle counts, against pi/2 (about 1.571): -2.0 is still a front
        // grapple, and -1.0 is one from behind.
        float mOpeningAngle;
        float mBearing;
        bool mTurn;
        float mHeading;  // degrees
    };
    // From behind, the wanted heading is the bearing turned by 180 degrees: 150 - 180 = -30, which
    // is past the 25 degree limit and turns, while 180 - 180 = 0 does not. The held flag stops the
    // turn for kinds 1 and 24, but not for 8 and 27.
    const tCase cases[] = {
        {"20 degrees off: no turn", 0, false, 3.0f, 20.0f, false, 0.0f},
        {"30 degrees off: turn to it", 0, false, 3.0f, 30.0f, true, 30.0f},
        {"-30 degrees off: turn the other way", 4, false, -2.0f, -30.0f, true, -30.0f},
        {"from behind (angle below pi/2): face away, 180 is straight ahead", 4, false, 0.2f, 180.0f, false, 0.0f},
        {"from behind at 150: face -30", 4, false, -1.0f, 150.0f, true, -30.0f},
        {"a later kind holding the turn: no turn", 1, true, 3.0f, 90.0f, false, 0.0f},
        {"a later kind not holding it: turn", 1, false, 3.0f, 90.0f, true, 90.0f},
        {"an opening kind never holds it", 8, true, 3.0f, 90.0f, true, 90.0f},
        {"a gas opening neither", 27, true, 3.0f, 90.0f, true, 90.0f},
        {"the gas front's idle holds it", 24, true, 3.0f, 90.0f, false, 0.0f},
    };
    // No row resets the actor's heading, so the rows after a turn hold only if Execute puts the
    // new heading in the command and leaves the actor's own at 0.
    for (const tCase& c : cases) {
        Grapple().mState = c.mKind;
        Grapple().mTurnHeld = c.mTurnHeld;
        Grapple().mOpeningAngle = c.mOpeningAngle;
        ZombieAt(c.mBearing);
        mLogic.mCleared.clear();
        tActorCommand command;
        // The logic takes the frame in every row, turn or no turn; only mUseHeading tells the two
        // apart.
        ASSERT_TRUE(mLogic.Execute(mPlayer, &command)) << c.mName;
        EXPECT_EQ(command.mType, GOAL_ZOMBIEGRAPPLE) << c.mName;
        EXPECT_EQ(command.mZombieGrapple.mUseHeading, c.mTurn) << c.mName;
        if (c.mTurn) {
            EXPECT_NEAR(command.mZombieGrapple.mHeading, c.mHeading * DEGREES, 1e-4f) << c.mName;
        }
        // Action 0 is cleared exactly once a frame, also when no turn is due.
        EXPECT_EQ(mLogic.mCleared, std::vector<int32_t>{0}) << c.mName;
    }
}

TEST_F(GrappleTurn, TheTurnIsOffWithoutAZombieWithGrapplesOffOrForTheAutomatedPlayer) {
    // At 90 degrees a turn would be due, so each refusal below comes from the one condition being
    // tested.
    ZombieAt(90.0f);
    // The same command goes through all four refusals, so the single GOAL_NONE check after them
    // shows that none wrote to it.
    tActorCommand command;
    gConfig.zombie_grapples_disabled = 1;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "grapples switched off";
    gConfig.zombie_grapples_disabled = 0;
    mLogic.mAutomated = true;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "the automated player";
    mLogic.mAutomated = false;
    Grapple().mZombie.Clear();
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "no zombie";
    mZombie.TakeOutOfPlay();
    Grapple().mZombie = tGrappleZombieRef::Of(&mZombie);
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "a zombie given back to the pool";
    EXPECT_EQ(command.mType, GOAL_NONE);
    EXPECT_TRUE(mLogic.mCleared.empty());
    // A remote actor turns too, but its action time is its own machine's.
    mZombie.Renew(&mWorld.Scene(), 3);
    // The reference is taken anew after the renewal, not kept from when the zombie was out of
    // play.
    Grapple().mZombie = tGrappleZombieRef::Of(&mZombie);
    mPlayer->mNotLocallyControlled = true;
    EXPECT_TRUE(mLogic.Execute(mPlayer, &command));
    EXPECT_TRUE(mLogic.mCleared.empty());
    mPlayer->mNotLocallyControlled = false;
}

// ---- Used prop ----

TEST_F(PlayerLogics, TheOperatedObjectsInteractionKindChoosesRideUseOrWalk) {
    cPlayerAIUsedPropLogic logic(&mWorld.Scene(), 16);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Lever", COORD3(0.0f, 0.0f, 1.0f));
    std::unique_ptr<cPortableItem> item = testsupport::MakeItem<cPortableItem>("Lever");
    // The prop holds a plain pointer to an item this test owns. The last step sets it to null,
    // which also keeps it from pointing at the item after the test ends.
    prop->mItemDef = item.get();
    testsupport::cTestGameObject extension(prop);
    tActorCommand none;
    EXPECT_FALSE(logic.Execute(mPlayer, &none)) << "no operated object";
    // The status points at the extension, not at the prop itself; the commands below must still
    // carry the prop.
    Status().mInteractionProp = &extension;
    struct tCase {
        int32_t mKind;
        bool mAnswer;
        int32_t mType;
    };
    // Kind 7 rides the object and kinds 0 and 3 use it. Kind 6 declines the frame and leaves the
    // command untouched.
    const tCase cases[] = {
        {7, true, GOAL_ROLLABLE}, {6, false, GOAL_NONE}, {0, true, GOAL_MICROGAME}, {3, true, GOAL_MICROGAME}};
    for (const tCase& c : cases) {
        // The item is changed in place, and the logic sees each new kind through the prop's
        // definition pointer.
        item->mInventoryInteractionType = c.mKind;
        // Checked apart from the command, so a wrongly read kind can be told from a wrong choice
        // made on a right one.
        EXPECT_EQ(GetOperatedObjectKind(Status()), c.mKind);
        tActorCommand command;
        ASSERT_EQ(logic.Execute(mPlayer, &command), c.mAnswer) << c.mKind;
        EXPECT_EQ(command.mType, c.mType) << c.mKind;
        if (c.mType == GOAL_ROLLABLE) {
            EXPECT_EQ(command.mRollable.mRollable, prop);
        }
        if (c.mType == GOAL_MICROGAME) {
            EXPECT_EQ(command.mMicrogame.mProp, prop);
        }
    }
    // An object whose item is no portable item uses kind 0.
    prop->mItemDef = nullptr;
    tActorCommand command;
    ASSERT_TRUE(logic.Execute(mPlayer, &command));
    EXPECT_EQ(command.mType, GOAL_MICROGAME);
    // The extension is a local of this test while the player lives on with the fixture's world, so
    // the pointer is cleared before the extension goes.
    Status().mInteractionProp = nullptr;
}

}  // namespace
