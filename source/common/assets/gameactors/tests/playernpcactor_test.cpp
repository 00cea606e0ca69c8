// The player and NPC actors: identity, ownership, remote and active rules, the character definition's
// scale and height, the online user's network id and the aiming player's turn.
#include <gtest/gtest.h>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

constexpr float PI_F = 3.14159265f;

TEST(PlayerActor, APlayerAnswersItsIndexAndIsItsOwnPlayerActorWithoutADefinition) {
    cPlayerActor player(nullptr, 0, 2);
    EXPECT_EQ(player.GetPlayerIndex(), 2);
    EXPECT_EQ(player.GetOwnerIndex(), 2);
    EXPECT_TRUE(player.IsPlayer());
    EXPECT_FALSE(player.IsNPC());
    EXPECT_EQ(player.AsPlayerActor(), &player);
    EXPECT_EQ(player.GetCharacterDefinition(), nullptr);
    ASSERT_NE(player.GetComponents(), nullptr);
    EXPECT_NE(player.GetComponents()->AsPlayerComponents(), nullptr);
    EXPECT_EQ(player.GetComponents()->GetIdleGoal()->GetActor(), &player);
    EXPECT_FLOAT_EQ(player.GetHeight(), cHumanActor::DEFAULT_HEIGHT);
    // Without a scene there is no clothing manager to take a slot.
    EXPECT_EQ(player.GetClothingSlot(), -1);
    // Through the ownership interface, as the session asks it.
    const cActorOwnership& ownership = player;
    EXPECT_EQ(ownership.GetOwnerIndex(), 2);
    player.ResetForPlayer(1);
    EXPECT_EQ(player.GetPlayerIndex(), 1);
}

// A player actor built while online takes the session client's next actor number; offline, or
// without a client, it keeps -1 and the counter does not move.
TEST(PlayerActor, TheNetworkIdNeedsASignedInUserWithASession) {
    class cClient : public cP2PClient {};
    cClient client;
    struct tCase {
        bool mSignedIn;
        bool mHasSession;
        bool mClient;
        int32_t mExpected;
        int32_t mCounterAfter;
    };
    for (const tCase& c : {tCase{false, false, true, -1, 0}, tCase{true, false, true, -1, 0},
                           tCase{false, true, true, -1, 0}, tCase{true, true, true, 0, 1}, tCase{true, true, true, 1, 2},
                           tCase{true, true, false, -1, 2}}) {
        SetActiveOnlineUser(tOnlineUser{c.mSignedIn, c.mHasSession, 77});
        SetActiveSessionClient(c.mClient ? &client : nullptr);
        cPlayerActor player(nullptr, 0, 0);
        EXPECT_EQ(player.GetNetworkId(), c.mExpected) << c.mSignedIn << c.mHasSession << c.mClient;
        EXPECT_EQ(client.PeekNextActorNumber(), c.mCounterAfter);
    }
    SetActiveSessionClient(nullptr);
    SetActiveOnlineUser(tOnlineUser{});
}

TEST(PlayerActor, ARemotePlayerIsActiveEvenWhileInactiveAndMakeLocalEndsIt) {
    cPlayerActor player(nullptr, 0, 1);
    player.SetInactive(false);
    EXPECT_FALSE(player.IsRemote());
    EXPECT_TRUE(player.IsActive());
    player.SetInactive(true);
    EXPECT_FALSE(player.IsActive());
    player.mRole = ROLE_PLAYER;
    player.MarkRemote();
    EXPECT_TRUE(player.IsRemote());
    EXPECT_TRUE(player.IsInactive());
    EXPECT_TRUE(player.IsActive());
    player.MakeLocal();
    EXPECT_FALSE(player.IsRemote());
    EXPECT_FALSE(player.IsActive());  // reset: inactive until spawned again
    EXPECT_EQ(player.mRole, ROLE_PLAYER);
    EXPECT_EQ(player.GetPlayerIndex(), 1);
}

TEST(PlayerActor, TheAimingPlayerTurnsTowardsTheAimOnlyWhileAlive) {
    struct tCase {
        float mHeading, mAim, mSmoothing, mHealth, mExpected;
    };
    for (const tCase& c : {
             tCase{0.5f, 0.2f, 0.25f, 100.0f, 0.5f + 0.75f * (0.2f + PI_F - 0.5f)},
             tCase{0.5f, 0.2f, 0.0f, 1.0f, 0.2f + PI_F},
             tCase{0.5f, 0.2f, 1.0f, 1.0f, 0.5f},
             // The turn goes the short way round.
             tCase{-3.0f, 0.5f, 0.0f, 1.0f, -3.0f + (0.5f + PI_F + 3.0f - 2.0f * PI_F)},
             tCase{0.5f, 0.2f, 0.0f, 0.0f, 0.5f},
             tCase{0.5f, 0.2f, 0.0f, -5.0f, 0.5f},
         }) {
        EXPECT_NEAR(cPlayerActor::AimedHeading(c.mHeading, c.mAim, c.mSmoothing, c.mHealth), c.mExpected, 1.0e-5f)
            << c.mHeading << " " << c.mAim << " " << c.mSmoothing << " " << c.mHealth;
    }
}

// The player's frame runs its status info's frame, as an NPC's does: the zombies' chase reports of a
// frame are counted afresh, so a player chased once is not full of pursuers for good.
TEST(PlayerActor, APlayersFrameClearsTheZombiesChasingIt) {
    cPlayerActor player(nullptr, 0, 0);
    player.SetInactive(false);
    for (int32_t n = 0; n < 12; ++n) player.GetStatusInfo().AddChaser(nullptr);
    player.Update(0.1f);
    EXPECT_EQ(player.GetStatusInfo().mChaserCount, 0);
}

TEST(NPCActor, AnNPCIsRemoteExactlyWhenAnotherPlayerOwnsItAndActiveByItsFlagAlone) {
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    EXPECT_TRUE(npc.IsNPC());
    EXPECT_FALSE(npc.IsPlayer());
    EXPECT_EQ(npc.AsPlayerActor(), nullptr);
    ASSERT_NE(npc.GetComponents(), nullptr);
    EXPECT_NE(npc.GetComponents()->AsNPCComponents(), nullptr);
    EXPECT_EQ(npc.GetComponents()->GetIdleGoal()->GetActor(), &npc);
    EXPECT_EQ(npc.GetCombinedIndex(), -1);
    EXPECT_EQ(npc.GetOwnerIndex(), 0);
    EXPECT_TRUE(npc.IsOwnedLocally());
    EXPECT_FALSE(npc.IsRemote());
    EXPECT_FALSE(npc.IsActive());
    cPlayerActor other(nullptr, 0, 3);
    npc.SetOwner(other);
    EXPECT_EQ(npc.GetPlayerIndex(), 3);
    EXPECT_TRUE(npc.IsRemote());
    EXPECT_FALSE(npc.IsActive());  // remote, yet only the inactive flag counts
    npc.SetInactive(false);
    EXPECT_TRUE(npc.IsActive());
    cPlayerActor local(nullptr, 0, 0);
    npc.SetOwner(local);
    EXPECT_FALSE(npc.IsRemote());
    // The reset gives the NPC back to player 0.
    npc.SetOwner(other);
    npc.Reset();
    EXPECT_EQ(npc.GetOwnerIndex(), 0);
}

TEST(NPCActor, AnNPCCarriedByAnotherActorKeepsItsOwner) {
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    EXPECT_TRUE(npc.CanChangeOwner());
    cPlayerActor carrier(nullptr, 0, 0);
    npc.GetStatusInfo().mPartner = tActorHandle::Of(&carrier);
    EXPECT_FALSE(npc.CanChangeOwner());
    const cNPCOwnership& ownership = npc;
    EXPECT_FALSE(ownership.CanChangeOwner());
}

TEST(NPCActor, TheDefinitionFillsTheSlotWithItsScaleAndHeightAndNullFreesIt) {
    cNPCActor npc(nullptr, 112, 48, 2, 32, 28);
    EXPECT_EQ(npc.GetScale(), COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(npc.GetHeight(), cHumanActor::DEFAULT_HEIGHT);
    cSurvivorItem survivor;
    survivor.mHeight = 0.9144f;
    for (float& factor : survivor.mScaleFactors) factor = 0.5f;
    npc.SetCharacterDefinition(&survivor);
    EXPECT_EQ(npc.GetCharacterDefinition(), &survivor);
    EXPECT_TRUE(npc.IsActive());
    EXPECT_FALSE(npc.mDormant);
    EXPECT_EQ(npc.GetScale(), COORD3(0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(npc.GetHeight(), 0.9144f);
    npc.SetCharacterDefinition(nullptr);
    EXPECT_EQ(npc.GetCharacterDefinition(), nullptr);
    EXPECT_FALSE(npc.IsActive());
    EXPECT_TRUE(npc.mDormant);
    EXPECT_EQ(npc.GetScale(), COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(npc.GetHeight(), cHumanActor::DEFAULT_HEIGHT);
}

}  // namespace
