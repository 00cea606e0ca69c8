// The radar's blip list as the AI manager keeps it: every entry starts hidden, and each update writes the
// scene's players into the player entries, an index without a player (or without a scene) hidden.
#include "source/common/ai/hudbliplist.h"

#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

void ExpectScenePlayers(const cHudBlipList& list, const cScene& scene) {
    for (int32_t j = 0; j < cHudBlipList::NUM_PLAYERS; ++j) {
        SCOPED_TRACE(j);
        const cGameActor* player = scene.GetPlayer(j);
        EXPECT_EQ(list.mPlayers[j].mActor, player);
        EXPECT_EQ(list.mPlayers[j].mKind, player != nullptr ? cHudBlipList::KIND_PLAYER : cHudBlipList::KIND_HIDDEN);
    }
}

TEST(HudBlipList, TheAIManagersUpdateWritesTheScenesPlayersAndLeavesTheOtherListsHidden) {
    gametest::cGameWorld world;
    cAIManager& ai = *world.Scene().GetAIManager();
    cHudBlipList& list = ai.GetHudBlipList();
    for (const auto& entry : list.mObjects) EXPECT_EQ(entry.mKind, cHudBlipList::KIND_HIDDEN);
    for (const auto& entry : list.mZombies) EXPECT_EQ(entry.mKind, cHudBlipList::KIND_HIDDEN);
    for (const auto& entry : list.mPlayers) EXPECT_EQ(entry.mActor, nullptr);
    ASSERT_NE(world.Scene().GetPlayer(0), nullptr);
    ai.Update(1.0f / 30.0f);
    ExpectScenePlayers(list, world.Scene());
    // Without a scene every player entry goes.
    list.WritePlayers(nullptr);
    for (const auto& entry : list.mPlayers) {
        EXPECT_EQ(entry.mActor, nullptr);
        EXPECT_EQ(entry.mKind, cHudBlipList::KIND_HIDDEN);
    }
}

}  // namespace
