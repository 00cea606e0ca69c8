// What the game's managers read of a spawned NPC, in a started game scene with nothing faked: the go-to
// point its spawn names reaches its logic, a scripted action links its partner and a later one lets go,
// the safe house reads its actor kind, and the poker table knows a high roller by its definition's
// full name.
#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class NPCAnswers : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so the world and the definition exist
    // before the spawn uses them. A constructor cannot use ASSERT, which is why each test first
    // checks mNPC itself.
    NPCAnswers() : mDefinition("srv_high_roller") { mNPC = battletest::SpawnNPC(mWorld, mDefinition, 2, 0); }
    cAIManager& AI() { return *mWorld.Scene().GetAIManager(); }

    gametest::cGameWorld mWorld;
    battletest::cCharacter mDefinition;
    cGameActor* mNPC = nullptr;
};

TEST_F(NPCAnswers, ASpawnsGoToPointBecomesItsLogicsScriptedPoint) {
    ASSERT_NE(mNPC, nullptr);
    auto* npcAI = static_cast<cNPCAI*>(AI().GetMember(AI_MEMBER_NPC_AI));
    ASSERT_NE(npcAI, nullptr);
    AI().GetHandlerServices().PrepareNPCStatus(mNPC, COORD3(3.0f, 0.5f, -7.0f));
    // The pointer is kept past the second call on purpose, so the last check reads the same logic
    // entry again and not a copy.
    const tNPCMissionLogic* logic = npcAI->FindMissionLogic(mNPC);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->mGotoPoint, COORD3(3.0f, 0.5f, -7.0f));
    AI().GetHandlerServices().PrepareNPCStatus(nullptr, COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(logic->mGotoPoint, COORD3(3.0f, 0.5f, -7.0f)) << "no NPC changes nothing";
}

TEST_F(NPCAnswers, AScriptedActionLinksItsPartnerAndKindSixLetsGo) {
    ASSERT_NE(mNPC, nullptr);
    battletest::cCharacter partnerDefinition("srv_partner");
    cGameActor* partner = battletest::SpawnNPC(mWorld, partnerDefinition, 3, 0);
    ASSERT_NE(partner, nullptr);
    cSetNPCLogicBroadcastEvent scripted;
    // The NPC is the one that acts and the partner comes last. The link is written on the
    // partner's side alone and points back to the NPC.
    scripted.SetScripted(mNPC, 12, COORD3(1.0f, 0.0f, 2.0f), 0.5f, 0, partner);
    mWorld.Broadcasts().Broadcast(scripted, __FILE__, __LINE__);
    // A reference, so the checks after the release see the current values without fetching the
    // status again.
    const cActorStatusInfo& status = partner->GetStatusInfo();
    EXPECT_EQ(status.mAnimPartner.Get(), mNPC);
    // The link starts with no animation state; only the partner and the flag are set by the
    // action.
    EXPECT_EQ(status.mAnimPartnerState, cActorStatusInfo::NO_ANIM_STATE);
    EXPECT_TRUE(status.mAnimPartnerFlag);
    EXPECT_EQ(mNPC->GetStatusInfo().mAnimPartner.Get(), nullptr) << "only the partner links";
    cSetNPCLogicBroadcastEvent release;
    // The release names the partner, since that is the actor holding the link. It undoes the
    // pointer and the flag together.
    release.SetKind6(partner);
    mWorld.Broadcasts().Broadcast(release, __FILE__, __LINE__);
    EXPECT_EQ(status.mAnimPartner.Get(), nullptr);
    EXPECT_EQ(status.mAnimPartnerState, cActorStatusInfo::NO_ANIM_STATE);
    EXPECT_FALSE(status.mAnimPartnerFlag);
}

TEST_F(NPCAnswers, TheSafeHouseReadsTheActorKind) {
    ASSERT_NE(mNPC, nullptr);
    cSafeHouseManager* safeHouse = AI().GetSafeHouseManager();
    ASSERT_NE(safeHouse, nullptr);
    cSafeHouseWorld* world = safeHouse->GetWorld();
    ASSERT_NE(world, nullptr);
    // The kind is written straight to the actor and must come back unchanged, so the safe house
    // reads it at each call and keeps no copy from the spawn.
    for (int32_t kind : {0, 8, 9}) {
        mNPC->mActorKind = kind;
        EXPECT_EQ(world->GetActorKind(mNPC), kind);
    }
    // No actor answers 0, which is also a real kind, so a caller cannot tell the two apart by this
    // value.
    EXPECT_EQ(world->GetActorKind(nullptr), 0);
}

TEST_F(NPCAnswers, ThePokerTableKnowsAnOpponentByItsFullName) {
    ASSERT_NE(mNPC, nullptr);
    cPokerGameManager* poker = AI().GetPokerGameManager();
    ASSERT_NE(poker, nullptr);
    cPokerGameServices& services = poker->GetTableGame().Services();
    // The name is changed after the spawn and still found, so the table reads it through the NPC's
    // definition at the time of the call.
    mDefinition.mFullName = 81727;
    EXPECT_EQ(services.GetCharacterId(mNPC), 81727);
    mDefinition.mFullName = 0;
    EXPECT_EQ(services.GetCharacterId(mNPC), 0);
    // An unnamed definition and a missing actor both give 0.
    EXPECT_EQ(services.GetCharacterId(nullptr), 0);
}

}  // namespace
