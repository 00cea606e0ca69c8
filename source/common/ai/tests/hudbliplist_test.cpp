// The radar's blip list as the AI manager keeps it: every entry starts hidden, and each update writes the
// scene's local player into its player entry (offline, the partner's stays hidden), and none without a
// scene.
#include "source/common/ai/hudbliplist.h"

#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

TEST(HudBlipList, TheAIManagersUpdateWritesTheScenesPlayersAndLeavesTheOtherListsHidden) {
    gametest::cGameWorld world;
    cAIManager& ai = *world.Scene().GetAIManager();
    cHudBlipList& list = ai.GetHudBlipList();
    for (const auto& entry : list.mObjects) EXPECT_EQ(entry.mKind, cHudBlipList::KIND_HIDDEN);
    for (const auto& entry : list.mZombies) EXPECT_EQ(entry.mKind, cHudBlipList::KIND_HIDDEN);
    for (const auto& entry : list.mPlayers) EXPECT_EQ(entry.mActor, nullptr);
    ASSERT_NE(world.Scene().GetPlayer(0), nullptr);
    ai.Update(1.0f / 30.0f);
    // Offline only the local player shows: the other player actors stand unused.
    const int32_t local = world.Scene().GetLocalUserPlayer();
    for (int32_t j = 0; j < cHudBlipList::NUM_PLAYERS; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(list.mPlayers[j].mActor, j == local ? world.Scene().GetPlayer(j) : nullptr);
        EXPECT_EQ(list.mPlayers[j].mKind, j == local ? cHudBlipList::KIND_PLAYER : cHudBlipList::KIND_HIDDEN);
    }
    // Without a scene every player entry goes.
    list.WritePlayers(nullptr);
    for (const auto& entry : list.mPlayers) {
        EXPECT_EQ(entry.mActor, nullptr);
        EXPECT_EQ(entry.mKind, cHudBlipList::KIND_HIDDEN);
    }
}

TEST(HudBlipList, EachListsEntryIsNoneAtOrAboveItsBound) {
    const cHudBlipList list;
    const struct {
        const char* mList;
        int32_t mIndex;
        const void *mGot, *mExpected;
    } cases[] = {
        {"objects last", 39, list.GetObjectEntry(39), &list.mObjects[39]},
        {"objects bound", 40, list.GetObjectEntry(40), nullptr},
        {"objects negative", -1, list.GetObjectEntry(-1), nullptr},
        {"players last", 3, list.GetPlayerEntry(3), &list.mPlayers[3]},
        {"players bound", 4, list.GetPlayerEntry(4), nullptr},
        {"zombies first", 0, list.GetZombieEntry(0), &list.mZombies[0]},
        {"zombies last", 99, list.GetZombieEntry(99), &list.mZombies[99]},
        {"zombies bound", 100, list.GetZombieEntry(100), nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mGot, c.mExpected) << c.mList << " " << c.mIndex;
}

}  // namespace
