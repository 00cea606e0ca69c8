// The handler services' game answers about carried survivors and the session's own records, in a
// started game scene with nothing faked: a survivor a player takes along carries the pick-up request
// against it and the carrier link the attachment manager gave it; letting it go reads that link and the
// character's carry kind; a grabbing blob makes the player hand its survivor over; the player data, the
// status's combo flag and the actor's busy state answer the handlers' queries; both co-op players down
// end the game on the story clock of each machine; a grapple blow names the actor as the zombie's last
// attacker; exploding limbs end a zombie's latch; a grappled player is too busy for a table; a partner's
// revival heals by the revive item's food.
#include <gtest/gtest.h>

#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/core/tests/testcharacter.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr int32_t ANIM_STATE_PICK_UP = 171;
constexpr int32_t BLOB_TYPE_GRAB = 23;

void SendLocal(gametest::cGameWorld& world, cBroadcastEvent& event) {
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    world.Broadcasts().Broadcast(event, __FILE__, __LINE__);
}

cGameActor* SpawnSurvivor(gametest::cGameWorld& world, cNPCItem& character) {
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    request.mRequestedSlot = 0;
    return world.Scene().GetActorManager()->SpawnNPC(request);
}

// A player slot in play, with the role a level's start gives it.
cGameActor* PlayerInPlay(gametest::cGameWorld& world) {
    cPlayerActor* player = world.ActivePlayer(0);
    player->mRole = ROLE_PLAYER;
    return player;
}

void TakeAlong(gametest::cGameWorld& world, cGameActor* player, cGameActor* npc) {
    cAttachToNPCBroadcastEvent take;
    take.Set(player, npc, false, false);
    SendLocal(world, take);
}

// Only a survivor whose character is led beside its carrier counts as dropped when it is let go.
TEST(HandlerActors, LettingASurvivorGoReadsItsCarrierAndItsCharactersCarryKind) {
    struct tCase {
        int32_t mCarryKind;
        bool mDropped;
    };
    for (const tCase& c : {tCase{0, false}, tCase{1, false}, tCase{2, true}}) {
        SCOPED_TRACE(c.mCarryKind);
        gametest::cGameWorld world;
        gametest::cTestCharacter character("srv_carried");
        character.mCarryKind = c.mCarryKind;
        cGameActor* player = PlayerInPlay(world);
        cGameActor* npc = SpawnSurvivor(world, character);
        ASSERT_TRUE(player && npc);
        ASSERT_TRUE(npc->IsPlayerControlState0());
        cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();

        // Letting go of a survivor nobody carries changes nothing.
        cAttachToNPCBroadcastEvent early;
        early.SetKind1(player, npc);
        SendLocal(world, early);
        EXPECT_FALSE(player->GetStatusInfo().mCarriedSurvivorDropped);

        TakeAlong(world, player, npc);
        for (cGameActor* actor : {player, npc}) {
            const cAnimRequest& request = actor->GetStatusInfo().mAnimRequest;
            EXPECT_EQ(request.mState, ANIM_STATE_PICK_UP);
            EXPECT_EQ(request.mTarget, npc) << "the pick-up's object is the survivor";
        }
        EXPECT_EQ(services.GetCarrier(npc), player);

        cAttachToNPCBroadcastEvent letGo;
        letGo.SetKind1(player, npc);
        SendLocal(world, letGo);
        EXPECT_EQ(player->GetStatusInfo().mCarriedSurvivorDropped, c.mDropped);
        EXPECT_EQ(services.GetCarrier(npc), nullptr);
    }
}

// A grabbing blob on a player makes it hand over the survivor it carries; any other blob does not.
TEST(HandlerActors, AGrabbingBlobMakesThePlayerHandOverItsSurvivor) {
    gametest::cGameWorld world;
    gametest::cTestCharacter character("srv_carried");
    cGameActor* player = PlayerInPlay(world);
    cGameActor* npc = SpawnSurvivor(world, character);
    ASSERT_TRUE(player && npc);
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    TakeAlong(world, player, npc);
    ASSERT_EQ(services.GetCarrier(npc), player);

    cBlobHitActorBroadcastEvent splash;
    splash.mActor = player;
    splash.mBlobType = BLOB_TYPE_GRAB + 1;
    SendLocal(world, splash);
    EXPECT_EQ(services.GetCarrier(npc), player);

    cBlobHitActorBroadcastEvent grab;
    grab.mActor = player;
    grab.mBlobType = BLOB_TYPE_GRAB;
    SendLocal(world, grab);
    EXPECT_EQ(services.GetCarrier(npc), nullptr);
    EXPECT_FALSE(player->GetStatusInfo().mCarriedActor.IsSet());
}

// The handlers' queries of the session read this machine's player data and the status's combo flag.
TEST(HandlerActors, ThePlayersDataAndStatusAnswerTheSessionsQueries) {
    constexpr int32_t SKILL = 85001;
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const cPlayerDataTracker::tSkillSlot saved = tracker->mSkillSlots[0];
    {
        gametest::cGameWorld world;
        cGameActor* player = PlayerInPlay(world);
        cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();

        tracker->mSkillSlots[0] = {0, 0};
        EXPECT_FALSE(services.HasSkill(0, SKILL));
        tracker->mSkillSlots[0] = {SKILL, 0};
        EXPECT_TRUE(services.HasSkill(0, SKILL));

        EXPECT_FALSE(services.HasComboFlag(player));
        player->GetStatusInfo().mComboHudFlag = true;
        EXPECT_TRUE(services.HasComboFlag(player));
        EXPECT_FALSE(services.HasComboFlag(nullptr));

        // A controller is free while its actor is not busy with a special state.
        EXPECT_TRUE(services.HasIdleController(player));
        player->mBusy = true;
        EXPECT_FALSE(services.HasIdleController(player));
        EXPECT_FALSE(services.HasIdleController(nullptr));
    }
    tracker->mSkillSlots[0] = saved;
    if (ownGameData) cGameData::Destroy();
}

// An actor's blow in a grapple leaves the actor on the zombie's body as its last attacker.
TEST(HandlerActors, AGrappleBlowMakesTheActorTheZombiesLastAttacker) {
    gametest::cGameWorld world;
    cGameActor* player = PlayerInPlay(world);
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 2));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    cZombieInfo* zombie = zombies.CreateZombie(request);
    ASSERT_TRUE(player && zombie);
    tZombieBodyPart body;
    zombie->mBodyPart = &body;
    cZombieActorInteractBroadcastEvent blow;
    blow.SetKind4(zombie, player, nullptr);
    SendLocal(world, blow);
    EXPECT_EQ(body.mLastAttackerKind, tZombieBodyPart::ATTACKER_ACTOR);
    EXPECT_EQ(body.mLastAttacker, player);
    zombie->mBodyPart = nullptr;
}

// The limbs of a latched zombie explode: its body lets go of the latch, whatever it had latched onto.
TEST(HandlerActors, AZombieWhoseLimbsExplodeEndsItsLatch) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 2));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    cZombieInfo* zombie = zombies.CreateZombie(request);
    ASSERT_NE(zombie, nullptr);
    tZombieBodyPart body;
    body.mLatched = true;
    zombie->mBodyPart = &body;
    cZombieExplodeLimbsBroadcastEvent explode;
    explode.mZombie = zombie;
    SendLocal(world, explode);
    EXPECT_FALSE(body.mLatched);
    EXPECT_EQ(body.mLatchProp, nullptr);
    zombie->mBodyPart = nullptr;
}

// The tables ask whether the player is busy: a grappled one is, a free one is not.
TEST(HandlerActors, AGrappledPlayerIsTooBusyForATable) {
    gametest::cGameWorld world;
    cGameActor* player = PlayerInPlay(world);
    ASSERT_NE(player, nullptr);
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    EXPECT_FALSE(services.IsPlayerBusy(player));
    player->GetStatusInfo().mGrappled = true;
    EXPECT_TRUE(services.IsPlayerBusy(player));
    player->GetStatusInfo().mGrappled = false;
    EXPECT_FALSE(services.IsPlayerBusy(nullptr));
}

// A co-op player killed while the partner is down ends the game on both machines' story clocks.
TEST(HandlerActors, BothCoopPlayersDownEndsTheGameOnBothClocks) {
    using gametest::cTwoSceneSession;
    cTwoSceneSession session;
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        session.As(machine, [&] {
            for (int32_t index : {0, 1}) {
                cPlayerActor* player = session.Scene(machine).GetPlayer(index);
                ASSERT_NE(player, nullptr);
                player->ResetForPlayer(index);
                player->SetInactive(false);
            }
            session.Scene(machine).GetPlayer(1)->GetStatusInfo().mDowned = true;
            ASSERT_FALSE(session.Scene(machine).GetAIManager()->GetTimeManager()->mGameOver);
        });
    cPlayerKilledBroadcastEvent killed;
    killed.mKiller = session.Scene(cTwoSceneSession::HOST).GetPlayer(0);
    killed.mFlag = true;
    session.Send(cTwoSceneSession::HOST, killed);
    session.Pump();
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        SCOPED_TRACE(machine);
        cScene& scene = session.Scene(machine);
        EXPECT_TRUE(scene.GetAIManager()->GetTimeManager()->mGameOver);
        EXPECT_FALSE(scene.GetPlayer(1)->GetStatusInfo().mDowned);
    }
}

// A prop put into a player's hands without the take-object notices counts as a use: the on-foot
// logic's use record holds the scene time from then. Only the players keep one.
TEST(HandlerActors, APropMadeTheUsedPropWithoutNoticesNotesTheUseTime) {
    gametest::cGameWorld world;
    cGameActor* player = PlayerInPlay(world);
    cDynamicProp* crate = world.MakeProp("crate");
    cPlayerAI* players = cPlayerAI::Of(*world.Scene().GetAIManager());
    cPlayerAIOnFootLogic* onFoot = players != nullptr ? players->GetOnFootLogic() : nullptr;
    ASSERT_TRUE(player && crate && onFoot);
    world.Scene().SetElapsedSeconds(42.5f);
    const float now = world.Scene().GetElapsedSeconds();
    ASSERT_GT(now, 0.0f);
    onFoot->Memory(*player).mLastUseTime = tOnFootPlayerMemory::UNSET_TIME;

    struct tCase {
        bool mNotices;
        float mNoted;
    };
    for (const tCase& c : {tCase{true, tOnFootPlayerMemory::UNSET_TIME}, tCase{false, now}}) {
        SCOPED_TRACE(c.mNotices);
        cCreatePropAndAttachToPlayerBroadcastEvent create;
        create.mActor = player;
        create.mUseExistingProp = true;
        create.mCreatedProp = crate;
        create.mAttachOptions[2] = c.mNotices;
        SendLocal(world, create);
        EXPECT_EQ(player->GetStatusInfo().mUseTarget, crate);
        EXPECT_EQ(onFoot->Memory(*player).mLastUseTime, c.mNoted);
    }
}

// The animation controllers' step reaches the face and hand controllers of every player and NPC, and
// no other controller.
TEST(HandlerActors, TheAnimationControllersStepIsTheFaceAndHandsOfEveryActor) {
    gametest::cGameWorld world;
    gametest::cTestCharacter character("srv_stepped");
    cGameActor* player = PlayerInPlay(world);
    cGameActor* npc = SpawnSurvivor(world, character);
    ASSERT_TRUE(player && npc);
    auto counts = [](cGameActor* actor) {
        std::vector<int32_t> updates;
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) {
            const cAnimStateController* controller = actor->GetAnimController(i);
            updates.push_back(controller != nullptr ? controller->GetUpdateCount() : -1);
        }
        return updates;
    };
    const std::vector<int32_t> playerBefore = counts(player), npcBefore = counts(npc);
    world.Scene().GetAIManager()->GetHandlerServices().UpdateAnimationControllers();
    for (cGameActor* actor : {player, npc}) {
        SCOPED_TRACE(actor == player ? "player" : "npc");
        const std::vector<int32_t>& before = actor == player ? playerBefore : npcBefore;
        const std::vector<int32_t> after = counts(actor);
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) {
            if (before[i] < 0) continue;
            EXPECT_EQ(after[i] - before[i], (i == 1 || i == 2) ? 1 : 0) << "controller " << i;
        }
        EXPECT_GE(before[1], 0);
        EXPECT_GE(before[2], 0);
    }
}

// A partner's revival heals by the revive item's food: a health boost of 150 brings the player back with
// 200 health, an item that is no food with 100.
TEST(HandlerActors, ARevivalByAPartnerHealsByTheReviveFoodsHealthBoost) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        auto food = testsupport::MakeItem<cFoodItem>("Soda");
        food->mHealthBoost = 150.0f;
        auto crate = testsupport::MakeItem<cPortableItem>("Crate");
        testsupport::cBorrowedItems items;
        items.AddTopLevel(food.get());
        items.AddTopLevel(crate.get());
        cItemManager::SetInstance(&items);
        {
            gametest::cGameWorld world;
            cGameActor* player = PlayerInPlay(world);
            cGameActor* partner = world.ActivePlayer(1);
            ASSERT_TRUE(player && partner);
            cEnvironmentManager* environment = world.Scene().GetAIManager()->GetEnvironmentManager();
            struct tCase {
                const cBaseItem* mItem;
                float mHealth;
            };
            int32_t raw = 1;
            for (const tCase& c : {tCase{food.get(), 200.0f}, tCase{crate.get(), 100.0f}}) {
                SCOPED_TRACE(c.mItem->GetName());
                tDynamicPropParams params;
                params.mItem = c.mItem;
                params.mName = c.mItem->GetName();
                // The event names its item by instance id.
                params.mInstanceId = MakePropInstanceId(0, raw++);
                cDynamicProp* item = environment->CreateDynamicProp(params);
                ASSERT_NE(item, nullptr);
                player->GetStatusInfo().SetHealth(0.0f);
                cPlayerRevivalBroadcastEvent revival(partner, item, player);
                SendLocal(world, revival);
                EXPECT_EQ(player->GetStatusInfo().GetHealth(), c.mHealth);
            }
            environment->DestroyAllObjects();
        }
        cItemManager::SetInstance(nullptr);
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

}  // namespace
