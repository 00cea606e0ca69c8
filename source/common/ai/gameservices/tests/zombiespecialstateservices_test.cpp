// What the game answers from the zombie side to the props and handlers that tie zombies to actors,
// machines and places: the holder link, forced states, the slot seat's leave test, the zombie volume's
// held pose and the lure's state requests, which the special states then play.
#include <gtest/gtest.h>

#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/ai/gameservices/triggervolumeservices.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombiespecialstates.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

// Calls the handler, slot machine, trigger volume and lure services on one spawned zombie per test
// and checks what they leave in its records. Make starts the zombie with equal current and desired
// states; a service then usually changes only the desired one. The lure test goes a step further
// and runs the state machine, which turns the request into a state and an animation. The push-off
// test calls the hit reaction selection directly, with and without a grapple on the player.
class ZombieSpecialStateServicesTest : public ::testing::Test {
protected:
    cZombieInfo& Make(int32_t state) {
        cZombieInfo& zombie = mWorld.Spawn(1);
        zombie.mBodyPart = zombie.GetUpdateInfo();
        zombie.GetPriorityCalcInfo()->SetState(state);
        // The desired state is stored in eight signed bits, hence the cast; the current state goes
        // through SetState at full width.
        zombie.mDesiredState = static_cast<int8_t>(state);
        return zombie;
    }
    zombietest::cZombieTestWorld mWorld;
};

TEST_F(ZombieSpecialStateServicesTest, TheHolderLinkForcedStatesAndTheSlotSeatAnswerFromTheRecord) {
    cGameHandlerServices handlers;
    cPlayerActor holder(&mWorld.Scene(), 0, 0);
    cPlayerActor other(&mWorld.Scene(), 1, 1);
    cZombieInfo& zombie = Make(ZOMBIESTATE_IDLE);
    EXPECT_EQ(handlers.GetZombieHoldingActor(&zombie), nullptr);
    // With only the grappling link set, that actor is the answer. Once mHoldingActor is set too,
    // it takes precedence, although the grappling link is still there.
    zombie.GetUpdateInfo()->mGrapplingActor = &other;
    EXPECT_EQ(handlers.GetZombieHoldingActor(&zombie), &other);
    zombie.GetUpdateInfo()->mHoldingActor = &holder;
    EXPECT_EQ(handlers.GetZombieHoldingActor(&zombie), &holder);

    handlers.LockZombieDesiredState(&zombie, ZOMBIESTATE_GRAPPLE);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_GRAPPLE);
    // ZOMBIESTATE_MAX is not a state: the call must be ignored and leave the grapple set above in
    // force, not clear it.
    handlers.LockZombieDesiredState(&zombie, ZOMBIESTATE_MAX);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_GRAPPLE);

    cGameSlotMachineServices slots;
    // The zombie leaves only when neither its current nor its desired state is the slot one. Idle
    // but wanting the slot means it is still on its way in, and the slot state with damage wanted
    // means the change has not happened yet.
    const struct {
        int32_t mState, mDesired;
        bool mLeaves;
    } cases[] = {{ZOMBIESTATE_SLOTFONDLING, ZOMBIESTATE_SLOTFONDLING, false},
                 {ZOMBIESTATE_IDLE, ZOMBIESTATE_SLOTFONDLING, false},
                 {ZOMBIESTATE_SLOTFONDLING, ZOMBIESTATE_TAKINGDAMAGE, false},
                 {ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_TAKINGDAMAGE, true}};
    for (const auto& c : cases) {
        zombie.GetPriorityCalcInfo()->SetState(c.mState);
        zombie.mDesiredState = static_cast<int8_t>(c.mDesired);
        EXPECT_EQ(slots.WantsToLeaveProp(zombie), c.mLeaves) << c.mState << " " << c.mDesired;
    }
}

TEST_F(ZombieSpecialStateServicesTest, AVolumesHeldZombieTakesThePoseWithoutLosingItsHealth) {
    cGameTriggerVolumeServices volumes;
    cZombieInfo& zombie = Make(ZOMBIESTATE_IDLE);
    // A distinct value set before the hold, so that a hold which took health or reset it would
    // show.
    zombie.mHealth = 80.0f;
    volumes.HoldZombie(&zombie, COORD3(3.0f, 0.0f, 4.0f), 1.0f, 0x1234);
    EXPECT_FLOAT_EQ(zombie.GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(zombie.GetPosition().z, 4.0f);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_POSE);
    // 0x1234 is just a recognisable animation key; it has to arrive in the update record
    // unchanged.
    EXPECT_EQ(zombie.GetUpdateInfo()->mCurrentAnimation, 0x1234u);
    // The grappling flag marks the zombie as held, and ReleaseZombie has to take it off again.
    EXPECT_NE(zombie.mFlags & cZombieInfo::FLAG_GRAPPLING, 0u);
    EXPECT_FLOAT_EQ(zombie.mHealth, 80.0f);
    EXPECT_FALSE(zombie.IsDead());
    volumes.ReleaseZombie(&zombie);
    EXPECT_EQ(zombie.mFlags & cZombieInfo::FLAG_GRAPPLING, 0u);
}

TEST_F(ZombieSpecialStateServicesTest, ALuresFeastingRequestRunsTheFeastingHandlers) {
    cGameZombieLureServices lures;
    cZombieInfo& zombie = Make(ZOMBIESTATE_IDLE);
    EXPECT_TRUE(lures.HasAIRecord(zombie));
    EXPECT_TRUE(lures.IsActive(zombie));
    lures.SetGoal(zombie, COORD3(5.0f, 0.0f, 6.0f));
    EXPECT_TRUE(zombie.GetUpdateInfo()->mHasWanderTarget);
    // This only records the wish. The state and its feasting animation are checked after
    // UpdateStateMachine, which carries out the change and runs the handlers.
    lures.SetDesiredState(zombie, ZOMBIESTATE_FEASTING);
    zombie.UpdateStateMachine(&mWorld.Scene());
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_FEASTING);
    EXPECT_EQ(zombie.GetUpdateInfo()->mCurrentAnimation, zombiespecial::FEAST_APPROACH_KEY);
}

// A zombie pushed off by the actor it grapples plays the zombie's animation of the actor's grapple state.
TEST_F(ZombieSpecialStateServicesTest, APushOffPlaysTheZombieAnimationOfTheGrapplersState) {
    cZombieInfo& zombie = Make(ZOMBIESTATE_IDLE);
    cGameActor* player = mWorld.Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cZombieGrapple& grapple = player->GetStatusInfo().mGrapple;
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    tHitInfo hit(nullptr, &zombie, player, 0.0f, nullptr, 0, 0, tHitInfo::DEFAULT_DEATH_REACTION, 0, zero, zero,
                 tHitInfo::NO_BONE, COORD3(1.0f, 0.0f, 0.0f), 1.0f, nullptr, false, false);
    constexpr int32_t PUSH_OFF_REACTION = 27;
    float heading = 0.0f;
    // Asked before any grapple is set: with no row to look up, the selection falls back to the
    // general push-off animation.
    EXPECT_EQ(SelectZombieHitReaction(hit, PUSH_OFF_REACTION, &heading), ZombieHitAnimKey(eZombieHitAnim::PUSH_OFF_GRAPPLE))
        << "no grapple state";
    grapple.SetGrapplingZombie(&zombie);
    const int32_t state = grapple.GetState();
    // A negative state means no grapple, so it must be ruled out before the state is used to find
    // a table row.
    ASSERT_GE(state, 0);
    const tGrappleTableRow* row = GetGrappleTableRow(state);
    ASSERT_NE(row, nullptr);
    // The expected key is read from the same table row rather than written out, so the test keeps
    // holding when the table's animations change.
    EXPECT_EQ(SelectZombieHitReaction(hit, PUSH_OFF_REACTION, &heading), row->mZombieHash);
    // The player belongs to the scene and outlives this test's locals, so the link to the zombie
    // is undone here.
    grapple.SetGrapplingZombie(nullptr);
}

}  // namespace
