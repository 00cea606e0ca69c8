// The seams answered through the actors' goal blocks, in a started game scene: a fall from the
// handlers requests the fall goal, the level start's preparation holds the four players still on
// their idle goals, and a pending hit becomes an NPC's hit reaction goal.
#include <gtest/gtest.h>

#include <memory>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/environmentmanager/smallrecords.h"
#include "source/common/ai/gameservices/cannonservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/gameservices/rollableservices.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scenecomponents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

TEST(ActorGoalServices, AFallRequestsTheFallGoalAndTheLevelStartHoldsThePlayersOnTheirIdleGoals) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    cPlayerActor* player = scene.GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cActorComponents* goals = player->GetComponents();
    ASSERT_NE(goals, nullptr);

    cGameHandlerServices handlers;
    handlers.Fall(player);
    EXPECT_EQ(goals->mRequestedGoal, GOAL_FALL);
    handlers.Fall(nullptr);  // no actor: nothing to ask

    cLevelStartTrigger trigger(&scene);
    cLevelTransitionServices transition;
    PrepareLevelTransition(scene, trigger, transition);
    for (int32_t index = 0; index < 4; ++index) {
        cPlayerActor* each = scene.GetPlayer(index);
        ASSERT_NE(each, nullptr) << index;
        EXPECT_EQ(each->GetComponents()->mRequestedGoal, GOAL_IDLE) << index;
    }
}

TEST(ActorGoalServices, APendingHitBecomesTheHitReactionGoalOfAnNPCThatCanPlayIt) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    cNPCActor* npc = scene.GetNPC(0);
    ASSERT_NE(npc, nullptr);
    cSurvivorItem survivor;
    npc->SetCharacterDefinition(&survivor);
    ASSERT_TRUE(npc->IsActive());
    cActorComponents& goals = *npc->GetComponents();
    cHumanStatusInfo& status = npc->GetStatusInfo();

    // The handlers ask, set and drop the pending hit through the status.
    cGameHandlerServices handlers;
    EXPECT_FALSE(handlers.HasPendingHit(npc));
    handlers.RequestReaction(npc, 2, 0.5f, 20.0f);
    EXPECT_TRUE(handlers.HasPendingHit(npc));
    EXPECT_EQ(status.mRequestedReaction, 2);
    // The NPC AI's frame pass runs the on-foot step and hands the hit to the goal block.
    cNPCAI ai(&scene);
    ai.Update(0.033f);
    EXPECT_EQ(goals.mRequestedGoal, GOAL_HITREACTION);
    EXPECT_EQ(goals.GetHitReactionGoal()->mParams.mReactionValue, 2);
    handlers.ClearPendingHit(npc);
    EXPECT_FALSE(handlers.HasPendingHit(npc));

    npc->SetCharacterDefinition(nullptr);
}

}  // namespace

// The rolling ball, the pushable and the cannon ask their rider through the game's services: the
// rider's stick through the player interface, the pushable goal's push and the proxy's switch while
// mounted.
TEST(ActorGoalServices, TheMountedPropsQuestionsAnswerFromTheRidersGoalsAndProxy) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    cPlayerActor* player = scene.GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cActorComponents& goals = *player->GetComponents();

    cGameRollableServices rollable;
    COORD3 direction;
    float weight = 0.0f;
    player->mControllerIndex = 0;
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    scene.GetPlayerInterface()->SetTargetB(0, forward, 0.25f);
    EXPECT_FALSE(rollable.GetMovementInput(*player, direction, weight)) << "not at a quarter stick";
    scene.GetPlayerInterface()->SetTargetB(0, forward, 0.5f);
    ASSERT_TRUE(rollable.GetMovementInput(*player, direction, weight));
    EXPECT_FLOAT_EQ(weight, 0.5f);
    EXPECT_FLOAT_EQ(direction.z, 1.0f);

    cGamePushableServices pushable;
    EXPECT_FALSE(pushable.IsPushing(*player));
    goals.mCurrentGoal = GOAL_PUSHABLE;
    EXPECT_FALSE(pushable.IsPushing(*player)) << "no pushable attached";

    // The filter word is set and the proxy re-evaluates it, mounting and leaving (the motion type is the
    // kit's, which a proxy without a body does not hold).
    struct cCountingProxy : cActorProxyObject {
        cCountingProxy() : cActorProxyObject(0, 0, 0) {}
        void UpdateCollisionFilter(bool) override { ++mRefilters; }
        int32_t mRefilters = 0;
    } proxy;
    cPhysicsProxyObject* const kept = player->mProxy;
    player->mProxy = &proxy;
    cGameCannonServices cannon;
    struct tCase {
        cCannonServices* mCannon;
        cRollableServices* mRollable;
        uint32_t mFilter;
        bool mMounting;
    } cases[] = {{&cannon, nullptr, 0x1234u, true},
                 {&cannon, nullptr, 0x5678u, false},
                 {nullptr, &rollable, 0x9u, true},
                 {nullptr, &rollable, 0xAu, false}};
    int32_t refilters = 0;
    for (const tCase& c : cases) {
        if (c.mCannon != nullptr) c.mCannon->SetProxyCollision(*player, c.mFilter, c.mMounting);
        if (c.mRollable != nullptr) c.mRollable->SetProxyCollision(*player, c.mFilter, c.mMounting);
        EXPECT_EQ(proxy.mMask, c.mFilter);
        EXPECT_EQ(proxy.mRefilters, ++refilters);
    }
    player->mProxy = kept;
}
