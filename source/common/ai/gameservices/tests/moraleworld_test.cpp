// The game's answers to the morale rules: the party and the survivors come from the scene, a
// player's blow on a survivor reaches the morale manager, and its commands are written on the
// survivors' command record.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/moraleworld.h"
#include "source/common/ai/moralemanager/moralemanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

TEST(MoraleWorld, APlayersBlowOnASurvivorTurnsItAndTellsTheParty) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    cAIManager& ai = *scene.GetAIManager();
    cNPCActor* survivor = scene.GetNPC(0);
    cNPCActor* friendly = scene.GetNPC(1);
    ASSERT_NE(survivor, nullptr);
    ASSERT_NE(friendly, nullptr);
    cSurvivorItem definition;
    definition.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    survivor->SetCharacterDefinition(&definition);
    friendly->SetCharacterDefinition(&definition);
    survivor->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cPlayerActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    player->SetPosition(COORD3(0.0f, 0.0f, 4.0f));
    ASSERT_TRUE(ai.GetNPCPartyManager()->AddMember(survivor));
    ASSERT_TRUE(ai.GetNPCPartyManager()->AddMember(friendly));

    cGameMoraleWorld game;
    cGameActor* party[4] = {};
    EXPECT_EQ(game.GetPartyMembers(party, 4), 2);
    EXPECT_TRUE(game.IsSurvivor(survivor));
    EXPECT_FALSE(game.IsSurvivor(player));

    cMoraleManager morale(&scene);
    morale.SetWorld(&game);
    const tAIWord damage = static_cast<tAIWord>(std::bit_cast<uint32_t>(15.0f));
    morale.OnWeaponHitObjectA(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(survivor), 0, 3, damage, 0);
    const tSurvivorCommandRecord& hit = survivor->GetNPCStatusInfo()->mSurvivor.mMoraleCommand;
    EXPECT_EQ(hit.mCode, cMoraleManager::COMMAND_HIT);
    EXPECT_EQ(hit.mTarget.Get(), player);
    EXPECT_NEAR(hit.mHeading, 0.0f, 1e-5f) << "the player stands ahead";
    EXPECT_EQ(hit.mWritten, 1);
    const tSurvivorCommandRecord& told = friendly->GetNPCStatusInfo()->mSurvivor.mMoraleCommand;
    EXPECT_EQ(told.mCode, cMoraleManager::COMMAND_PARTY_HIT);
    EXPECT_EQ(told.mWritten, 1);

    // A blow on the player is nobody's morale.
    morale.OnWeaponHitObjectA(reinterpret_cast<tAIWord>(survivor), reinterpret_cast<tAIWord>(player), 0, 3, damage, 0);
    EXPECT_EQ(hit.mWritten, 1);
    survivor->SetCharacterDefinition(nullptr);
    friendly->SetCharacterDefinition(nullptr);
}

// The morale rules read the survivor's status: its record only with a definition that enables morale,
// the test only while it is in the party and not taken over, the reaction flag with the membership, the
// nearest perceived target, and the hit-by record and state word they write.
TEST(MoraleWorld, TheSurvivorsStatusHoldsItsMoraleAndTheFlagsTheRulesRead) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    cNPCPartyManager& party = *scene.GetAIManager()->GetNPCPartyManager();
    cNPCActor* survivor = scene.GetNPC(0);
    ASSERT_NE(survivor, nullptr);
    cSurvivorItem definition;
    definition.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    survivor->SetCharacterDefinition(&definition);
    cNPCStatusInfo& status = *survivor->GetNPCStatusInfo();
    cPlayerActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    cGameMoraleWorld game;

    EXPECT_EQ(game.GetMorale(survivor), nullptr) << "morale is off by default";
    definition.mMoraleEnabled = true;
    EXPECT_EQ(game.GetMorale(survivor), &status.mSurvivor.mMorale);
    EXPECT_FALSE(game.IsMoraleActive(survivor));
    EXPECT_FALSE(game.HasReactionFlag(survivor));
    ASSERT_TRUE(party.AddMember(survivor));
    EXPECT_TRUE(game.IsMoraleActive(survivor));
    EXPECT_TRUE(game.HasReactionFlag(survivor));
    status.mSurvivor.mTakenOver = true;
    EXPECT_FALSE(game.IsMoraleActive(survivor)) << "a taken-over survivor keeps its morale";
    status.mSurvivor.mTakenOver = false;

    EXPECT_FALSE(game.ExcludesReactions(survivor));
    status.mAIPart.mSurvivorLogicSuspended = true;
    EXPECT_TRUE(game.ExcludesReactions(survivor));
    status.mAIPart.mSurvivorLogicSuspended = false;

    EXPECT_GT(game.GetNearestTargetDistance(survivor), cMoraleManager::NEAR_TARGET);
    const COORD3 there(0.0f, 0.0f, 0.0f);
    status.GetPerceptionList().AddActor(player, 400.0f, 1.0f, there);
    status.GetPerceptionList().AddActor(player, 16.0f, 1.0f, there);
    EXPECT_FLOAT_EQ(game.GetNearestTargetDistance(survivor), 4.0f);
    status.GetPerceptionList().Clear();

    game.SetHitBy(survivor, player, 12.0f, 0.5f);
    EXPECT_EQ(status.mSurvivor.mHitBy.mAttacker.Get(), player);
    EXPECT_FLOAT_EQ(status.mSurvivor.mHitBy.mDistance, 12.0f);
    EXPECT_FLOAT_EQ(status.mSurvivor.mHitBy.mWeight, 0.5f);
    status.mAIPart.mSurvivorStateFlag = true;
    game.SetStateValue(survivor, cMoraleManager::FOLLOWER_STRUCK_STATE);
    EXPECT_EQ(status.mAIPart.mSurvivorState, cMoraleManager::FOLLOWER_STRUCK_STATE);
    EXPECT_FALSE(status.mAIPart.mSurvivorStateFlag);
    EXPECT_EQ(game.GetHeldItemWorth(survivor), 0) << "empty hands";

    // A hit builds hurt and anger on the record, and the survivor remembers who struck it.
    cMoraleManager morale(&scene);
    morale.SetWorld(&game);
    survivor->GetStatusInfo().SetHealth(100.0f);
    morale.OnMoraleHit(player, survivor, 3, 10.0f);
    const tSurvivorMorale& record = status.mSurvivor.mMorale;
    EXPECT_EQ(record.mHitCount, 1);
    EXPECT_NEAR(record.mHurt, 0.11f, 1e-5f);
    EXPECT_NEAR(record.mAnger, 0.03f, 1e-5f);
    EXPECT_EQ(status.mSurvivor.mHitBy.mAttacker.Get(), player);
    EXPECT_FLOAT_EQ(status.mSurvivor.mHitBy.mDistance, cMoraleManager::HIT_BY_DISTANCE);

    // Out of the party the flags drop and a hit leaves the record as it was.
    ASSERT_TRUE(party.RemoveMember(survivor, 0));
    EXPECT_FALSE(game.IsMoraleActive(survivor));
    EXPECT_FALSE(game.HasReactionFlag(survivor));
    morale.OnMoraleHit(player, survivor, 3, 10.0f);
    EXPECT_EQ(record.mHitCount, 1);
    survivor->SetCharacterDefinition(nullptr);
}

}  // namespace
