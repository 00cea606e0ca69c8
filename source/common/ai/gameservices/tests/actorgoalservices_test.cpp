// The seams answered through the actors' goal blocks, in a started game scene: a fall from the
// handlers requests the fall goal, and the level start's preparation holds the four players still on
// their idle goals.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/environmentmanager/smallrecords.h"
#include "source/common/ai/gameservices/handlerservices.h"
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

}  // namespace
