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
    EXPECT_EQ(hit.mTarget, player);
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

}  // namespace
