// The combat events: how attack windows finish their names and magnitudes and hand their record to
// the combat operations, health changes, the shooting window's cadence, auto-aim's finishing and
// turn steps, and the limbs a slice takes.
#include "source/common/animation/events/combatevents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/events/attackevent.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/eventtestworld.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/meleesweep.h"

namespace {

using eventtest::cEventWorld;
using eventtest::Sent;

// Adds nothing to the base and exists so these tests run under their own suite name. The actors
// mLocal and mRemote, the recording mAI, the scene and the list of sent messages all come from
// cEventWorld.
class CombatEvents : public cEventWorld {};

// Each row goes through the event loader as property text, so the parsing, the name lookup and the
// range corrections are tested together on the finished record.
TEST_F(CombatEvents, AttackWindowsFinishTheirNamesAndMagnitudes) {
    struct tCase {
        const char* mProperties;
        bool mFinished;
        // Expected table indexes. A name that is not found gives 36 for the attack and 87 for the
        // hit reaction, while a missing or unknown fatal reaction gives 7.
        int32_t mAttackType, mHitReaction, mFatalReaction;
        float mMin, mMax, mEffectiveness;
    };
    // Effectiveness follows its own rule: -2 is replaced by 1, but 0.25 is kept, so a fraction
    // below 1 is valid and only the negative value is corrected here.
    const tCase cases[] = {
        {"AttackName = \"JumpKick\"\nHitReactionName = \"drillbucket\"\nFatalReactionName = \"fatalthrown\"", true, 35,
         86, 80, 1.0f, 1.0f, 1.0f},
        // A misspelt reaction fails the event and leaves it with no reaction, not the first one.
        {"AttackName = \"meleelight\"\nHitReactionName = \"lightreacton1\"", false, 0, 87, 7, 1.0f, 1.0f, 1.0f},
        // No fatal reaction, or an unknown one, keeps the first fatal reaction and does not fail.
        {"AttackName = \"stomp\"\nHitReactionName = \"none\"\nFatalReactionName = \"nosuch\"", true, 10, 62, 7, 1.0f,
         1.0f, 1.0f},
        {"AttackName = \"nosuch\"\nHitReactionName = \"onass\"", false, 36, 57, 7, 1.0f, 1.0f, 1.0f},
        // The minimum is raised to 1, then the maximum follows it.
        {"AttackName = \"door\"\nHitReactionName = \"door\"\nMinHitMagnitude = \"0\"\nMaxHitMagnitude = \"0.5\"", true,
         33, 73, 7, 1.0f, 1.0f, 1.0f},
        {"AttackName = \"door\"\nHitReactionName = \"door\"\nMinHitMagnitude = \"3\"\nMaxHitMagnitude = \"2\"", true,
         33, 73, 7, 3.0f, 3.0f, 1.0f},
        {"AttackName = \"door\"\nHitReactionName = \"door\"\nAttackEffectiveness = \"-2\"", true, 33, 73, 7, 1.0f, 1.0f,
         1.0f},
        {"AttackName = \"door\"\nHitReactionName = \"door\"\nAttackEffectiveness = \"0.25\"", true, 33, 73, 7, 1.0f,
         1.0f, 0.25f},
    };
    for (const tCase& c : cases) {
        // Adds the row's property text to the message of any check that fails inside this pass of
        // the loop.
        SCOPED_TRACE(c.mProperties);
        cAttackEvent* event = LoadEvent<cAttackEvent>(CLASS_cAttackEvent, c.mProperties);
        ASSERT_NE(event, nullptr);
        // The reader ignores the answer; asking again over empty names answers for an unnamed event.
        const tAttackInfo& attack = event->GetAttackInfo();
        // Both names must have resolved for the event to count as finished. Index 0 is a real
        // attack type, as the meleelight row shows, so the flags are asked rather than the number
        // compared with zero.
        EXPECT_EQ(attack.HasAttackType() && attack.HasHitReaction(), c.mFinished);
        EXPECT_EQ(attack.mAttackType, c.mAttackType);
        EXPECT_EQ(attack.mHitReaction, c.mHitReaction);
        EXPECT_EQ(attack.mFatalReaction, c.mFatalReaction);
        EXPECT_FLOAT_EQ(attack.mMinHitMagnitude, c.mMin);
        EXPECT_FLOAT_EQ(attack.mMaxHitMagnitude, c.mMax);
        EXPECT_FLOAT_EQ(attack.mAttackEffectiveness, c.mEffectiveness);
        // No row sets the radius or the angle window, so these two checks pin the defaults: 1000
        // and a full circle.
        EXPECT_FLOAT_EQ(attack.mAttackRadius, 1000.0f);
        EXPECT_FLOAT_EQ(attack.mAngleWindowSize, 360.0f);
        // The record points back at the event that owns it, so whoever receives the record can
        // reach its event.
        EXPECT_EQ(attack.mEvent, event);
    }
}

// The melee sweep asks the event that opens a window whether it sweeps: an attack window answers with
// its hand-to-hand and weapon kinds; an event of another class does not answer.
TEST_F(CombatEvents, AnAttackWindowTellsTheMeleeSweepItsAttackKinds) {
    // The query is a hook that may be unset, so it is checked before the calls below go through
    // it.
    ASSERT_NE(meleesweep::gSweepEventQuery, nullptr);
    const struct {
        const char* mProperties;
        bool mHandToHand, mWeapon;
    } cases[] = {
        {"AttackName = \"meleelight\"\nHitReactionName = \"lightreaction1\"\nHandToHandAttack = \"true\"", true, false},
        {"AttackName = \"weaponlight\"\nHitReactionName = \"weaponlight\"\nWeaponAttack = \"true\"", false, true},
        {"AttackName = \"stomp\"\nHitReactionName = \"none\"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mProperties);
        const cAttackEvent* event = LoadEvent<cAttackEvent>(CLASS_cAttackEvent, c.mProperties);
        ASSERT_NE(event, nullptr);
        // A fresh record for each row keeps an answer left by the previous row from passing the
        // checks.
        meleesweep::tSweepEventInfo info;
        // The return value says whether this class of event answers at all. The stomp row still
        // returns true although both of its attack kinds are false.
        ASSERT_TRUE(meleesweep::gSweepEventQuery(*event, info));
        EXPECT_EQ(info.mHandToHand, c.mHandToHand);
        EXPECT_EQ(info.mWeapon, c.mWeapon);
        EXPECT_EQ(info.mHoldSlot, 1);
    }
    const cAnimEvent* other = LoadEvent<cAnimEvent>(CLASS_cAnimEvent, "");
    ASSERT_NE(other, nullptr);
    meleesweep::tSweepEventInfo info;
    EXPECT_FALSE(meleesweep::gSweepEventQuery(*other, info));
}

TEST_F(CombatEvents, AnAttackThatLeavesItsNamesOutDoesNotTakeThePreviousOnes) {
    // Two events in one graph, the second with no properties. If finishing kept names from the
    // event before, the second would also come out as attack type 24.
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cAttackEvent, {"AttackName = \"haymaker\"\nHitReactionName = \"shoved\"", ""})));
    const cAttackEvent* named = Object<cAttackEvent>(CLASS_cAttackEvent, 0);
    const cAttackEvent* unnamed = Object<cAttackEvent>(CLASS_cAttackEvent, 1);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(named->GetAttackInfo().mAttackType, 24);
    EXPECT_EQ(unnamed->GetAttackInfo().mAttackType, tAttackInfo::NO_ATTACK_TYPE);
    EXPECT_EQ(unnamed->GetAttackInfo().mHitReaction, tAttackInfo::NO_HIT_REACTION);
}

TEST_F(CombatEvents, AttackWindowsHandTheirRecordToTheCombatOperationsOfTheDrivingMachine) {
    cAttackEvent* event = LoadEvent<cAttackEvent>(CLASS_cAttackEvent,
                                                  "AttackName = \"dropkick\"\nHitReactionName = \"shoved\"\n"
                                                  "RightFoot = \"true\"\nWeaponAttack = \"true\"");
    ASSERT_NE(event, nullptr);
    mLocal.mRole = ROLE_PLAYER;
    // Raised beforehand so that the check after the window can show the attack has cleared it.
    mLocal.GetStatusInfo().mAnimEvents.mThrowPending = true;
    // The clock is set before the window opens because the attack time is taken from it: 2.0
    // seconds at 30 frames a second is 60.
    mWorld.Scene().SetElapsedSeconds(2.0f);
    event->OnActorGainFocus(&mLocal);
    event->OnActorUpdate(&mLocal);
    event->OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mLocal.GetStatusInfo().mAnimEvents.mAttackTime, 60) << "the scene clock in 30 Hz frames";
    // One entry for each of the three focus calls, in the same order, so a call that is doubled or
    // lost shows up here.
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"begin", "update", "end"}));
    EXPECT_EQ(mAI->mLastAttack.mAttackType, 22);
    // Only RightFoot is set in the text, so the left foot checked next must stay 0.
    EXPECT_EQ(mAI->mLastAttack.mActiveLimbs[tAttackInfo::LIMB_RIGHT_FOOT], 1);
    EXPECT_EQ(mAI->mLastAttack.mActiveLimbs[tAttackInfo::LIMB_LEFT_FOOT], 0);
    EXPECT_FALSE(mLocal.GetStatusInfo().mAnimEvents.mThrowPending);

    // Another machine's actor only mirrors the attack each frame.
    mAI->mCalls.clear();
    // The same three calls as for the local actor, yet a single entry is expected, so opening and
    // closing the window stay silent for a remote actor.
    event->OnActorGainFocus(&mRemote);
    event->OnActorUpdate(&mRemote);
    event->OnActorLoseFocus(&mRemote);
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"remote weapon"}));
    EXPECT_TRUE(event->Query());
}

TEST_F(CombatEvents, AGrappleAttackHitsOnlyTheActorAnNPCGrapples) {
    cAttackEvent* event = LoadEvent<cAttackEvent>(
        CLASS_cAttackEvent,
        "AttackName = \"meleeheavy\"\nHitReactionName = \"grappleenter\"\nGrappleAttack = \"true\"");
    ASSERT_NE(event, nullptr);
    cGameActor npc(&mWorld.Scene(), ROLE_NPC, 112, 48, 2, 32, 28, false);
    npc.mRole = ROLE_NPC;
    cGameActor victim(&mWorld.Scene());
    // The tally is compared with its value at this point, so hits counted earlier do not disturb
    // the test.
    const int64_t hitsBefore = GetAnimEventTally().mHits;

    // A player starts an ordinary attack; an NPC that grapples no one does nothing.
    event->OnActorGainFocus(&mLocal);
    event->OnActorGainFocus(&npc);
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(GetAnimEventTally().mHits, hitsBefore);

    // The same NPC and the same event as before; only the grappled actor is new, so the hit that
    // follows must come from this handle.
    npc.GetStatusInfo().mAnimEvents.mGrappledActor = tActorHandle::Of(&victim);
    // Set so that the check below can see the grapple's hit clear it on the victim.
    victim.GetStatusInfo().mPendingHit = true;
    event->OnActorGainFocus(&npc);
    EXPECT_EQ(GetAnimEventTally().mHits, hitsBefore + 1);
    EXPECT_FALSE(victim.GetStatusInfo().mPendingHit);
    EXPECT_EQ(mAI->mCalls.size(), 1u) << "the grapple's hit starts no attack";
}

TEST_F(CombatEvents, AnimationsNeverBringAPlayerBelowOneAndKeepHealthInItsRange) {
    // The floor depends on who loses health and from where. 20 - 50 stops at 1 for a player and at
    // 0 for anyone else, but a player who already stands at 1 goes to 0. Gains stop at the
    // maximum: 350 + 100 gives 400.
    struct tCase {
        float mHealth, mDelta, mMaximum;
        bool mPlayer;
        float mExpected;
    };
    const tCase cases[] = {
        {20.0f, -50.0f, 400.0f, true, 1.0f},    {20.0f, -50.0f, 400.0f, false, 0.0f},
        {1.0f, -50.0f, 400.0f, true, 0.0f},     {350.0f, 100.0f, 400.0f, true, 400.0f},
        {100.0f, -30.0f, 400.0f, false, 70.0f}, {0.5f, 10.0f, 400.0f, true, 10.5f},
    };
    for (const tCase& c : cases)
        EXPECT_FLOAT_EQ(cHealthEvent::ApplyDelta(c.mHealth, c.mDelta, c.mMaximum, c.mPlayer), c.mExpected)
            << c.mHealth << " " << c.mDelta << " player " << c.mPlayer;
}

TEST_F(CombatEvents, HealthWindowsSendTheChangeOnlyForLocalActorsAndZombiesOnlyLoseHealth) {
    cHealthEvent* event = LoadEvent<cHealthEvent>(CLASS_cHealthEvent, "DeltaHealth = \"-30\"");
    ASSERT_NE(event, nullptr);
    mLocal.GetStatusInfo().SetHealth(100.0f);
    // The remote actor goes first; the single message naming mLocal then proves that it sent
    // nothing.
    event->OnActorGainFocus(&mRemote);
    event->OnActorGainFocus(&mLocal);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cPlayerHealthChangeBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mActor, &mLocal);
    // For an actor the delta is added: 100 + (-30) = 70.
    EXPECT_FLOAT_EQ(Sent()[0].mHealth, 70.0f);
    EXPECT_TRUE(Sent()[0].mFlag);

    // For a zombie the delta is an amount to take away, the opposite sign to an actor's. 30 off 60
    // leaves 30, 80 off 60 stops at 0 and marks it dead, and -10 changes nothing instead of
    // healing.
    struct tCase {
        float mDelta, mHealth, mExpected;
        bool mDead;
    } cases[] = {{-10.0f, 60.0f, 60.0f, false}, {30.0f, 60.0f, 30.0f, false}, {80.0f, 60.0f, 0.0f, true}};
    for (const tCase& c : cases) {
        cHealthEvent zombieEvent;
        zombieEvent.mDeltaHealth = c.mDelta;
        testsupport::cLoneZombie zombie;
        zombie.mHealth = c.mHealth;
        zombieEvent.OnZombieBegin(&zombie);
        EXPECT_FLOAT_EQ(zombie.mHealth, c.mExpected) << c.mDelta;
        EXPECT_EQ((zombie.mFlags & cZombieInfo::FLAG_DEAD) != 0, c.mDead) << c.mDelta;
    }
}

TEST_F(CombatEvents, AMealRaisesHealthToTheMaximumAndItsFractionsNeedAMaximum) {
    cEnvironmentManager environment(&mWorld.Scene());
    cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Juice", COORD3(0.0f, 0.0f, 0.0f));
    cFoodItem juice;
    juice.mHealthBoost = 30.0f;
    juice.mFoodEffect = 5;
    // The prop holds a plain pointer to this local item, which is why it is reset at the end of
    // the meal.
    prop->mItemDef = &juice;
    const int32_t role = mLocal.mRole;
    mLocal.mRole = ROLE_PLAYER;
    mLocal.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    cHealthEvent meal;
    meal.mBooseHealthFromFood = true;
    // 100 + 30 gives 130, while 390 + 30 would be 420 and is held at 400.
    for (const float health : {100.0f, 390.0f}) {
        mLocal.GetStatusInfo().SetHealth(health);
        meal.OnActorGainFocus(&mLocal);
        // Each meal sends two messages in a fixed order: the new health, then the release of the
        // held prop.
        ASSERT_EQ(Sent().size(), 2u);
        EXPECT_FLOAT_EQ(Sent()[0].mHealth, std::min(health + 30.0f, 400.0f));
        EXPECT_EQ(Sent()[1].mType, cPlayerAttachToObjectDataBroadcastEvent::TYPE);
        EXPECT_EQ(Sent()[1].mState, 4) << "the food is let go";
        // Emptied so that the second meal is again counted from zero.
        Sent().clear();
    }
    // The juice's effect runs once, however often it is drunk, for its base time.
    const tStatusEffect* effects = mLocal.GetStatusInfo().mStatusEffects;
    // After two meals the effect fills one slot with its time still at 60, so the second meal
    // neither took another slot nor added time.
    EXPECT_EQ(effects[0].mId, 5);
    EXPECT_FLOAT_EQ(effects[0].mTime, 60.0f);
    EXPECT_EQ(effects[1].mId, tStatusEffect::FREE);
    mLocal.mRole = role;
    mLocal.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    // The environment was declared before the juice and so is destroyed after it; without this
    // reset its prop would still point at an item that is gone.
    prop->mItemDef = nullptr;

    struct tCase {
        // With a maximum of 100, going from 50 to 80 gives 80 / 100 = 0.8 for health and 30 / 100
        // = 0.3 for the gain. A zero or negative maximum gives 0 for both, with no division by it.
        float mBefore, mAfter, mMaximum, mHealth, mGain;
    } cases[] = {
        {50.0f, 80.0f, 100.0f, 0.8f, 0.3f}, {50.0f, 80.0f, 0.0f, 0.0f, 0.0f}, {50.0f, 80.0f, -5.0f, 0.0f, 0.0f}};
    for (const tCase& c : cases) {
        // Starting at -1 shows that both outputs are written even when the answer is 0.
        float health = -1.0f, gain = -1.0f;
        cHealthEvent::FoodFractions(c.mBefore, c.mAfter, c.mMaximum, &health, &gain);
        EXPECT_FLOAT_EQ(health, c.mHealth) << c.mMaximum;
        EXPECT_FLOAT_EQ(gain, c.mGain) << c.mMaximum;
    }
}

TEST_F(CombatEvents, ANonStopShootingWindowFiresAtItsDelayAfterItsFirstFrame) {
    cEnvironmentManager environment(&mWorld.Scene());
    cDynamicProp* prop = testsupport::MakeNamedProp(environment, "Pistol", COORD3(0.0f, 0.0f, 0.0f));
    cGun gun(prop);
    gun.mTotalAmmunition = 10;
    prop->SetExtension(&gun);
    cHumanStatusInfo& status = mLocal.GetStatusInfo();
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    float now = 0.0f;
    status.mClock = nullptr;
    // Static so that the clock's lambda can read it without a capture.
    static float sNow;
    status.mClock = [](const cActorStatusInfo&) { return sNow; };

    cFireShotEvent event;
    event.mNonStopFiringForDurationOfEvent = true;
    // Ten frames reach 0.33 seconds, which holds three delays of 0.1; a fourth shot would need
    // 0.4.
    event.mDelayBetweenShots = 0.1f;
    sNow = now;
    event.OnActorGainFocus(&mLocal);
    event.OnActorUpdate(&mLocal);
    EXPECT_TRUE(Sent().empty()) << "no shot in the window's first frame";
    for (int32_t frame = 1; frame <= 10; ++frame) {  // 30 frames a second to 0.33 s
        sNow = static_cast<float>(frame) / 30.0f;
        event.OnActorUpdate(&mLocal);
    }
    // Taking the types also empties the list, so the single shots below are counted on their own.
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>(3, cGunShotFiredBroadcastEvent::TYPE)));

    // A single shot needs ammunition; another machine's actor fires nothing.
    cFireShotEvent single;
    single.OnActorGainFocus(&mRemote);
    single.OnActorGainFocus(&mLocal);
    // Of the three single-shot calls only the middle one may send: the first actor is remote and
    // the last finds the gun empty.
    gun.mTotalAmmunition = 0;
    single.OnActorGainFocus(&mLocal);
    EXPECT_EQ(TakeSentTypes(), (std::vector<int32_t>{cGunShotFiredBroadcastEvent::TYPE}));
    // The handle and the extension refer to objects local to this test, so both are dropped before
    // those go out of scope.
    status.mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    prop->SetExtension(nullptr);
    status.mClock = nullptr;
}

TEST_F(CombatEvents, AutoAimTurnsItsAnglesToRadiansAndBuildsItsPostureMask) {
    cAutoAimEvent* event =
        LoadEvent<cAutoAimEvent>(CLASS_cAutoAimEvent,
                                 "MaxSteering = \"-5\"\nIncludeStanding = \"true\"\nIncludeDead = \"true\"\n"
                                 "DistHasPriorityRange = \"0.0005\"");
    ASSERT_NE(event, nullptr);
    // The text sets neither angle, so this and the next line check defaults after the
    // multiplication by 0.017453292, the radians in one degree.
    EXPECT_FLOAT_EQ(event->mMaxIdleAngleDiff, 0.05483113f);
    EXPECT_FLOAT_EQ(event->mMaxSteerAngleDiff, 0.7853982f * 0.017453292f);
    // The negative steering of -5 is raised to 0, and the tiny priority range of 0.0005 is
    // replaced by -1.
    EXPECT_FLOAT_EQ(event->mMaxSteering, 0.0f);
    EXPECT_FLOAT_EQ(event->mDistHasPriorityRange, -1.0f);
    EXPECT_EQ(event->mPostureMask, cAutoAimEvent::POSTURE_STANDING | cAutoAimEvent::POSTURE_DEAD);

    // The turn spreads over the frames left and gives nothing, never a NaN, once none are left.
    struct tCase {
        // The turn is divided by the frames left and scaled by the seconds: 1 / (10 - 5) * 0.5 =
        // 0.1. The rate caps the result, so a rate of 0.1 allows only 0.1 * 0.5 = 0.05. The sign
        // is kept: -1 / (3 - 1) * 0.5 = -0.25.
        float mTurn, mDuration, mFrame, mSeconds, mRate, mExpected;
    } cases[] = {
        {1.0f, 10.0f, 5.0f, 0.5f, 100.0f, 0.1f},
        {-1.0f, 3.0f, 1.0f, 0.5f, 100.0f, -0.25f},
        {1.0f, 10.0f, 5.0f, 0.5f, 0.1f, 0.05f},
        {1.0f, 4.0f, 4.0f, 0.5f, 100.0f, 0.0f},
        {1.0f, 0.0f, 0.0f, 0.5f, 100.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 10.0f, 0.0f, 0.5f, 1.0f, 0.0f},
    };
    for (const tCase& c : cases)
        EXPECT_FLOAT_EQ(cAutoAimEvent::StepTurn(c.mTurn, c.mDuration, c.mFrame, c.mSeconds, c.mRate), c.mExpected)
            << c.mTurn << " " << c.mDuration << " " << c.mFrame;
}

TEST_F(CombatEvents, SlicesMarkTheirLimbsAndPickTheFlightByTheZombiesAnimation) {
    cSliceLimbEvent* event =
        LoadEvent<cSliceLimbEvent>(CLASS_cSliceLimbEvent, "Head = \"true\"\nRightArm = \"true\"\nPants = \"true\"");
    ASSERT_NE(event, nullptr);
    testsupport::cLoneZombie zombie;
    event->OnZombieUpdate(&zombie);
    // Three properties give exactly three bits; comparing the whole mask also shows that no other
    // limb was marked.
    EXPECT_EQ(zombie.mRemovedLimbs, 0x1 | 0x4 | 0x40);

    // Several animations may share one flight, as the first four rows do with 1. An animation
    // outside the table gets 0, which the last row checks.
    struct tCase {
        uint32_t mAnimation;
        int32_t mFlight;
    } cases[] = {{0x2794F8Au, 1},  {0xB17AC81u, 1},  {0x257A8A95u, 1}, {0xD9F6473Eu, 1},
                 {0x2D0ABE45u, 2}, {0x63F4486Fu, 3}, {0xFE72AACEu, 4}, {0x12345678u, 0}};
    for (const tCase& c : cases) EXPECT_EQ(cSliceLimbEvent::FlightBehaviourOf(c.mAnimation), c.mFlight) << c.mAnimation;
}

}  // namespace
