// An exclusive cinematic on a game scene takes the world's NPCs off and gives them back: the living
// NPCs are saved and removed at the start, respawned after the end, waited for (a respawn that never
// comes for ten seconds is given up), and written back as they were; the AI managers' snapshot of the
// scene reads back to the same bytes. The moving props and the props made to be hidden for cinematics
// are hidden for its length and shown after it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kernel/kernel.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

int64_t gCounter = 1000;
int64_t Counter() { return gCounter; }
void AdvanceSeconds(double seconds) {
    gCounter += static_cast<int64_t>(seconds * static_cast<double>(kernel::GetPerformanceFrequency()));
}

bool SerialiseScene(void* context, cSerializeStream* stream, uint32_t* position) {
    const uint32_t flags = stream->IsReading() ? cCinematicManager::SNAPSHOT_RESTORE_FLAGS : 0;
    return static_cast<cAIManager*>(context)->SerialiseSnapshot(stream, position, flags);
}

class CinematicWorldSnapshot : public ::testing::Test {
protected:
    void SetUp() override { kernel::SetPerformanceCounterSource(Counter); }
    void TearDown() override { kernel::SetPerformanceCounterSource(nullptr); }

    cNPCActor* Spawn(cNPCItem* character, int32_t slot, float health) {
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        cNPCActor* npc = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        if (npc != nullptr) npc->GetStatusInfo().SetHealth(health);
        return npc;
    }

    gametest::cGameWorld mWorld;
};

TEST_F(CinematicWorldSnapshot, TheLivingNPCsAreSavedRemovedWaitedForAndWrittenBack) {
    cCinematicManager& cinematics = *mWorld.Scene().GetCinematicManager();
    cActorManager& actors = *mWorld.Scene().GetActorManager();
    cNPCPartyManager* party = mWorld.Scene().GetAIManager()->GetNPCPartyManager();
    gametest::cNamed<cSurvivorItem> stuart("srv_stuart");
    stuart.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    gametest::cNamed<cSurvivorItem> dead("srv_dead");
    dead.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    cNPCActor* npc = Spawn(&stuart, 2, 60.0f);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(Spawn(&dead, 5, 0.0f), nullptr);
    npc->SetPosition(COORD3(3.0f, 0.0f, 4.0f));
    npc->SetHeading(1.25f);
    if (party != nullptr) party->AddMember(npc);
    const bool inParty = party != nullptr && party->IsMember(npc);

    gametest::cTestCinematics files(mWorld, {{"scene.txt", "cCinematic cinematic { Duration = 1 }\n"}});
    ASSERT_TRUE(cinematics.StartCinematic(0, "scene"));
    // Only the living NPC is saved, with what it is respawned with.
    ASSERT_EQ(cinematics.GetSavedNPCCount(), 1);
    const tCineSavedNPC& saved = cinematics.GetSavedNPC(0);
    EXPECT_STREQ(saved.mName.GetText(), "srv_stuart");
    EXPECT_EQ(saved.mHealth, 60.0f);
    EXPECT_EQ(saved.mPosition, COORD3(3.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(saved.mHeading, 1.25f);
    EXPECT_EQ(saved.mInParty, inParty);
    EXPECT_EQ(saved.mPokerSeat, -1);
    EXPECT_EQ(saved.mAttachedPlayer, 4);
    EXPECT_EQ(actors.FindNPCByName("srv_stuart", false), nullptr) << "removed for the cinematic";
    EXPECT_NE(actors.FindNPCByName("srv_dead", false), nullptr) << "a dead NPC is neither saved nor removed";
    EXPECT_EQ(cinematics.GetLoadState(), 1);
    EXPECT_TRUE(cinematics.IsReadyToPlay());
    cinematics.BeginExclusivePlayback();

    // The end: the sync point resumes the world, the NPC's respawn is asked for and waited for.
    cinematics.StopCinematic();
    EXPECT_FALSE(cinematics.IsRestoreReady());
    EXPECT_EQ(cinematics.GetLoadState(), 0);
    EXPECT_FALSE(cinematics.IsWorldSaved());
    if (actors.FindNPCByName("srv_stuart", false) == nullptr) {
        EXPECT_FALSE(cinematics.IsRestoreReady()) << "the respawn has not arrived";
        AdvanceSeconds(5.0);
        EXPECT_FALSE(cinematics.IsRestoreReady());
        // It arrives (as the spawn event's handler would make it), fresh.
        npc = Spawn(&stuart, 3, 100.0f);
        ASSERT_NE(npc, nullptr);
    } else {
        npc = actors.FindNPCByName("srv_stuart", false);
    }
    EXPECT_TRUE(cinematics.IsRestoreReady());
    cinematics.RestoreWorld();
    cinematics.NotifyCinematicEnd();
    EXPECT_EQ(npc->GetStatusInfo().GetHealth(), 60.0f);
    EXPECT_EQ(npc->GetPosition(), COORD3(3.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(npc->GetHeading(), 1.25f);
    if (party != nullptr) { EXPECT_EQ(party->IsMember(npc), inParty); }
    EXPECT_EQ(cinematics.GetSavedNPCCount(), 0);
}

TEST_F(CinematicWorldSnapshot, ARespawnThatNeverComesIsGivenUpAfterTenSeconds) {
    cCinematicManager& cinematics = *mWorld.Scene().GetCinematicManager();
    cActorManager& actors = *mWorld.Scene().GetActorManager();
    gametest::cNamed<cSurvivorItem> lost("srv_lost");
    lost.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    ASSERT_NE(Spawn(&lost, 0, 50.0f), nullptr);
    gametest::cTestCinematics files(mWorld, {{"scene.txt", "cCinematic cinematic { Duration = 1 }\n"}});
    ASSERT_TRUE(cinematics.StartCinematic(0, "scene"));
    ASSERT_EQ(cinematics.GetSavedNPCCount(), 1);
    ASSERT_TRUE(cinematics.IsReadyToPlay());
    cinematics.BeginExclusivePlayback();
    cinematics.StopCinematic();
    EXPECT_FALSE(cinematics.IsRestoreReady());
    if (actors.FindNPCByName("srv_lost", false) != nullptr)
        GTEST_SKIP() << "the spawn event's handler made the NPC at once";
    struct tStep {
        double mSeconds;
        bool mReady;
    };
    const tStep steps[] = {{0.0, false}, {9.9, false}, {0.2, true}};
    for (const tStep& step : steps) {
        AdvanceSeconds(step.mSeconds);
        EXPECT_EQ(cinematics.IsRestoreReady(), step.mReady) << step.mSeconds;
    }
    cinematics.RestoreWorld();
    cinematics.NotifyCinematicEnd();
    EXPECT_EQ(cinematics.GetEndedCinematic(), nullptr);
}

TEST_F(CinematicWorldSnapshot, TheAIManagersSnapshotReadsBackToTheSameBytes) {
    cAIManager* ai = mWorld.Scene().GetAIManager();
    ASSERT_NE(ai, nullptr);
    // A cinematic plays in a level: a snapshot of no level (id 0) would not read back.
    ASSERT_NE(ai->GetLevel(), nullptr);
    ASSERT_TRUE(ai->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0));
    cCineWorldSnapshot first;
    ASSERT_TRUE(first.Take(SerialiseScene, ai));
    const std::vector<uint8_t> before(first.GetBytes(), first.GetBytes() + first.GetSize());
    // The cinematic disturbs a manager: the game clock moves on.
    ASSERT_NE(ai->GetTimeManager(), nullptr);
    const int32_t hours = ai->GetTimeManager()->mHours;
    ai->GetTimeManager()->mHours += 5;
    cCineWorldSnapshot disturbed;
    ASSERT_TRUE(disturbed.Take(SerialiseScene, ai));
    const bool changed = disturbed.GetSize() != before.size() ||
                         std::memcmp(disturbed.GetBytes(), before.data(), before.size()) != 0;
    EXPECT_TRUE(changed) << "the disturbance shows in the snapshot";
    EXPECT_TRUE(first.Restore(SerialiseScene, ai));
    cCineWorldSnapshot second;
    ASSERT_TRUE(second.Take(SerialiseScene, ai));
    ASSERT_EQ(second.GetSize(), before.size());
    EXPECT_EQ(std::memcmp(second.GetBytes(), before.data(), before.size()), 0);
    EXPECT_EQ(ai->GetTimeManager()->mHours, hours) << "the clock is as it was";
}

// Plays an exclusive cinematic through the game state manager's steps: the start, the wait, the
// playback, the end and the restore; hidden[i] is whether props[i] was hidden while it played.
void PlayExclusive(cCinematicManager& cinematics, const char* name, const std::vector<cDynamicProp*>& props,
                   std::vector<bool>& hidden) {
    ASSERT_TRUE(cinematics.StartCinematic(0, name));
    ASSERT_TRUE(cinematics.IsReadyToPlay());
    cinematics.BeginExclusivePlayback();
    hidden.clear();
    for (const cDynamicProp* prop : props) hidden.push_back(prop->IsHidden() != 0);
    cinematics.StopCinematic();
    bool ready = false;
    for (int32_t frame = 0; frame < 3 && !ready; ++frame) ready = cinematics.IsRestoreReady();
    ASSERT_TRUE(ready);
    cinematics.RestoreWorld();
    cinematics.NotifyCinematicEnd();
}

TEST_F(CinematicWorldSnapshot, MovingAndHideablePropsAreHiddenForTheCinematicAndShownAfterIt) {
    cCinematicManager& cinematics = *mWorld.Scene().GetCinematicManager();
    gametest::cNamed<cCinematicsItem> lampItem("SampleStageLamp");
    cDynamicProp* plain = mWorld.MakeProp("plain");
    cDynamicProp* mover = mWorld.MakeProp("mover");
    cDynamicProp* lamp = mWorld.MakeProp("lamp", &lampItem);
    cDynamicProp* stowed = mWorld.MakeProp("stowed_mover");
    ASSERT_TRUE(plain && mover && lamp && stowed);
    mover->mStateBits |= cDynamicProp::STATE_ACTIVE_AT_PHYSICS;
    stowed->mStateBits |= cDynamicProp::STATE_ACTIVE_AT_PHYSICS;
    stowed->SetHidden(true, &mWorld.Scene(), 0);
    const std::vector<cDynamicProp*> props = {plain, mover, lamp, stowed};
    gametest::cTestCinematics files(mWorld, {{"scene.txt", "cCinematic cinematic { Duration = 1 }\n"},
                                             {"mirel_recieve_gift.txt", "cCinematic cinematic { Duration = 1 }\n"}});
    struct tCase {
        const char* mCinematic;
        std::vector<bool> mHiddenDuring;
    };
    // The prop hidden before stays hidden and is not the cinematic's to show; a gift cinematic leaves
    // the moving props alone.
    const tCase cases[] = {{"scene", {false, true, true, true}}, {"mirel_recieve_gift", {false, false, true, true}}};
    for (const tCase& c : cases) {
        std::vector<bool> during;
        PlayExclusive(cinematics, c.mCinematic, props, during);
        EXPECT_EQ(during, c.mHiddenDuring) << c.mCinematic;
        const std::vector<bool> after = {plain->IsHidden() != 0, mover->IsHidden() != 0, lamp->IsHidden() != 0,
                                         stowed->IsHidden() != 0};
        EXPECT_EQ(after, (std::vector<bool>{false, false, false, true})) << c.mCinematic;
        EXPECT_EQ(mover->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_CINEMATIC_HIDDEN, 0u) << c.mCinematic;
    }
}

}  // namespace

// An NPC at the poker table keeps its place across an exclusive cinematic: the seat it held as the
// seat's actor, and the one it held as a seat's second actor, go to its respawn.
TEST_F(CinematicWorldSnapshot, AnNPCAtThePokerTableGetsItsSeatsBackAfterTheCinematic) {
    cCinematicManager& cinematics = *mWorld.Scene().GetCinematicManager();
    cActorManager& actors = *mWorld.Scene().GetActorManager();
    cPokerGameManager* poker = mWorld.Scene().GetAIManager()->GetPokerGameManager();
    ASSERT_NE(poker, nullptr);
    gametest::cNamed<cSurvivorItem> dealer("srv_dealer");
    dealer.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    cNPCActor* npc = Spawn(&dealer, 1, 80.0f);
    ASSERT_NE(npc, nullptr);
    poker->GetTableGame().SetSeatActor(2, npc);
    poker->GetTableGame().SetSeatOpponent(4, npc);

    gametest::cTestCinematics files(mWorld, {{"scene.txt", "cCinematic cinematic { Duration = 1 }\n"}});
    ASSERT_TRUE(cinematics.StartCinematic(0, "scene"));
    ASSERT_EQ(cinematics.GetSavedNPCCount(), 1);
    EXPECT_EQ(cinematics.GetSavedNPC(0).mPokerSeat, 2);
    EXPECT_EQ(cinematics.GetSavedNPC(0).mPokerSecondSeat, 4);
    ASSERT_TRUE(cinematics.IsReadyToPlay());
    cinematics.BeginExclusivePlayback();
    cinematics.StopCinematic();
    EXPECT_FALSE(cinematics.IsRestoreReady());
    npc = actors.FindNPCByName("srv_dealer", false);
    if (npc == nullptr) npc = Spawn(&dealer, 3, 100.0f);
    ASSERT_NE(npc, nullptr);
    ASSERT_TRUE(cinematics.IsRestoreReady());
    cinematics.RestoreWorld();
    cinematics.NotifyCinematicEnd();
    EXPECT_EQ(poker->GetTableGame().GetSeatActor(2), npc);
    EXPECT_EQ(poker->GetTableGame().GetSeatOpponent(4), npc);
    poker->GetTableGame().SetSeatActor(2, nullptr);
    poker->GetTableGame().SetSeatOpponent(4, nullptr);
}
