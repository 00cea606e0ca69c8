// The choosers' facts as the game answers them in a started game scene: a player's and a survivor's
// goals, status, definition and the scene's minigames reach the category and random choosers.
#include "source/common/ai/gameservices/chooserservices.h"

#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/animation/animchoosers.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/goals/fallgoal.h"
#include "source/common/assets/gameactors/goals/hitreactiongoal.h"
#include "source/common/assets/gameactors/goals/pivotgoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

int32_t Category(const char* type, cGameActor* actor) {
    cCategoryChooser chooser;
    chooser.mCategoryType = FindChooserCategory(type);
    cAnimStateWorkspace workspace;
    return chooser.ComputeValue(actor, &workspace).mValue;
}

TEST(ChooserServices, TheGameAnswersThePlayersAndSurvivorsFacts) {
    auto world = std::make_unique<gametest::cGameWorld>();
    cScene& scene = world->Scene();
    ASSERT_NE(dynamic_cast<cGameChooserQuery*>(&GetChooserActorQuery()), nullptr);
    cPlayerActor* player = scene.GetPlayer(0);
    cNPCActor* npc = scene.GetNPC(0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(npc, nullptr);
    cSurvivorItem survivor;
    survivor.mNature = 4;
    npc->SetCharacterDefinition(&survivor);
    cActorComponents& goals = *player->GetComponents();
    goals.GetHitReactionGoal()->mParams.mReactionValue = 6;
    goals.GetPivotGoal()->mParams.mWord = 3;
    goals.GetFallGoal()->mParams.mStartHeight = player->GetPosition().y + 2.0f;
    cNPCStatusInfo& npcStatus = *npc->GetNPCStatusInfo();
    npcStatus.mSurvivor.mEventReaction = 4;
    npcStatus.mFollowValue = 0.75f;
    npc->mSkeletonKind = 7;

    const struct {
        const char* mType;
        cGameActor* mActor;
        int32_t mValue;
    } cases[] = {
        {"HITREACTIONTYPE", player, 1}, {"PIVOTTYPE", player, 3},       {"LANDINGTYPE", player, 1},
        {"CLOTHING", player, 1},        {"CLOTHING", npc, 1},           {"IDLEHOLDTYPE", player, -1},
        {"SURVIVORORHUMAN", npc, 1},    {"SURVIVORORHUMAN", player, 0}, {"SURVIVORCLASS", npc, 4},
        {"SURVIVORDEFECT", npc, 2},     {"SKELETON", npc, 3},           {"HUGPARENTCHILD", player, 1},
        {"PLANT_PIKE", player, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Category(c.mType, c.mActor), c.mValue) << c.mType;

    // The reaction is taken: cleared once its type has read it.
    EXPECT_EQ(Category("SURVIVOREVENTREACTION", npc), 4);
    EXPECT_EQ(npcStatus.mSurvivor.mEventReaction, -1);
    // The pike minigame's result pose of the player, for an index inside its table.
    cMiniGameManager* minigames = scene.GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    auto* pike = dynamic_cast<cMiniGamePike*>(minigames->GetMiniGameByType(cMiniGameManager::MINIGAME_PIKE));
    ASSERT_NE(pike, nullptr);
    pike->mResultPoses[2] = 5;
    minigames->GetPikeMinigame().mPlayerBytes[2] = 1;
    npc->mActorIndex = 2;
    EXPECT_EQ(Category("PLANT_PIKE", npc), 5);
    npc->mActorIndex = 9;
    EXPECT_EQ(Category("PLANT_PIKE", npc), 0);
    // A per-NPC random chooser draws the NPC's follow value.
    float follow = 0.0f;
    EXPECT_TRUE(GetChooserActorQuery().GetFloat(npc, CHOOSER_FLOAT_FOLLOW_VALUE, &follow));
    EXPECT_FLOAT_EQ(follow, 0.75f);
    // The two boss animation words are the NPC status info's, which the boss logics set.
    npcStatus.mBossAnim = 5;
    npcStatus.mBossAnimSecondary = 2;
    EXPECT_EQ(Category("BOSSANIM", npc), 5);
    EXPECT_EQ(Category("BOSSANIM_SECONDARY", npc), 2);
    EXPECT_FALSE(GetChooserActorQuery().GetFloat(player, CHOOSER_FLOAT_FOLLOW_VALUE, &follow));
    // A boss's locomotion type is the id of the definition its mover chooses: running on the kind's
    // first record with nothing ahead, it stops on the record nearest to standing, whose speed warp goes
    // to the status info.
    EXPECT_EQ(Category("BOSSLOCOMOTION", npc), 0);
    cBossMover mover;
    survivor.mBossType = 3;
    ASSERT_TRUE(ParseBossDefinitionText(
        "bossdef boss_tundra_t1 { locodef { id = 4 in_speed = 2 out_speed = 2 } "
        "locodef { chooser_value = 7 speed_warp = 1.5 } }"));
    npcStatus.mBossMover = &mover;
    EXPECT_EQ(Category("BOSSLOCOMOTION", npc), 7);
    EXPECT_EQ(mover.mCurrentLocoDef, 1);
    EXPECT_EQ(mover.mCategory, LOCO_STOP);
    EXPECT_FLOAT_EQ(npc->GetStatusInfo().mWarp.mBossRunSpeedFactor, 1.5f);
    npcStatus.mBossMover = nullptr;
    ResetBossDefinitionsForTest();
    npc->SetCharacterDefinition(nullptr);
}

}  // namespace
