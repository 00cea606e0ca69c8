// An NPC's character load between the two machines of a co-op session: the machine that loads it keeps
// its own slot of the NPC's loaded flags and tells the other, so that both know when every player has
// the NPC loaded.
#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"

namespace {

using gametest::cTwoSceneSession;

TEST(CharacterLoadingSession, EachMachinesLoadOfAnNPCReachesTheOtherAndBothSeeWhenAllHaveIt) {
    cTwoSceneSession session;
    cNPCActor* npcs[2] = {};
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        npcs[machine] = session.Scene(machine).GetActorManager()->GetNPC(0);
        ASSERT_NE(npcs[machine], nullptr);
        npcs[machine]->mRole = ROLE_NPC;
        npcs[machine]->mDormant = false;  // a spawned NPC, which the events can name
        npcs[machine]->ClearAllLoaded();
    }
    auto load = [&](int32_t machine, bool finished) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetOnlineAI()->NoteCharacterLoading(npcs[machine], finished);
        });
        session.Pump();
    };
    auto loadedByAll = [&](int32_t machine) {
        bool all = false;
        session.As(machine, [&] { all = IsActorLoadedByAllPlayers(npcs[machine]); });
        return all;
    };
    // The host has it: its own slot on both machines, but the client has not loaded it yet.
    load(cTwoSceneSession::HOST, true);
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        EXPECT_TRUE(npcs[machine]->IsLoadedFor(cTwoSceneSession::UserOf(cTwoSceneSession::HOST))) << machine;
        EXPECT_FALSE(loadedByAll(machine)) << machine;
    }
    // The client finishes: every player has it.
    load(cTwoSceneSession::CLIENT, true);
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        EXPECT_TRUE(loadedByAll(machine)) << machine;
    // The client loads it again: until it finishes, neither machine counts it as loaded by all.
    load(cTwoSceneSession::CLIENT, false);
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        EXPECT_FALSE(npcs[machine]->IsLoadedFor(cTwoSceneSession::UserOf(cTwoSceneSession::CLIENT))) << machine;
        EXPECT_FALSE(loadedByAll(machine)) << machine;
    }
}

}  // namespace
