// The actor manager: slot arithmetic, the three update passes, spawning and despawning in the pool,
// lookups, the pools' capacities and the audio context query.
#include "source/common/core/actormanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/allocationcount.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/testing/audiotesting.h"
#include "source/common/audio/audiocontextlocator.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/testcharacter.h"
#include "source/common/render/renderview.h"

namespace {

using gametest::cGameWorld;
using testsupport::cAssertRecorder;

using gametest::cTestCharacter;

// Every test gets a freshly built game world of its own, so it starts with all ten NPC slots
// dormant and no slot taken, whatever ran before. The tests drive the manager through the world's
// scene, as the game would, and read the results back from the actors.
class ActorManager : public ::testing::Test {
protected:
    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    // Places the character at (1, 2, 3), which the distance and position checks below count on. A
    // slot of -1 leaves the choice to the manager. The NPC keeps the pointer to the character, so
    // the character has to stay alive for as long as the NPC is used.
    cNPCActor* Spawn(cNPCItem& character, int32_t slot) {
        tSpawnNPCRequest request;
        request.mX = 1.0f;
        request.mY = 2.0f;
        request.mZ = 3.0f;
        request.mHeading = 0.5f;
        request.mCharacter = &character;
        request.mRequestedSlot = slot;
        return Actors().SpawnNPC(request);
    }
    cGameWorld mWorld;
};

// NPC slots 0 to 9 map to combined indices 4 to 13, after the four players; anything outside gives
// -1. Lookups by combined index must step over the count that sits between the two groups, or
// index 4 would hand out that number as a pointer.
TEST_F(ActorManager, CombinedIndicesSkipTheCountWord) {
    EXPECT_EQ(ActorSlotIndex(0), 4);
    EXPECT_EQ(ActorSlotIndex(9), 13);
    EXPECT_EQ(ActorSlotIndex(10), -1);
    EXPECT_EQ(ActorSlotIndex(-1), -1);
    Actors().ActivateNextPlayer();
    ASSERT_EQ(Actors().GetOccupiedPlayerCount(), 4);      // the word between the groups holds a count...
    EXPECT_EQ(Actors().GetActor(4), Actors().GetNPC(0));  // ...which combined index 4 never reads
    EXPECT_EQ(Actors().GetActor(13), Actors().GetNPC(9));
    EXPECT_EQ(Actors().GetActor(3), Actors().GetPlayer(3));
    // Four players and ten NPCs end at index 13, so 14 is the first one past the end.
    EXPECT_EQ(Actors().GetActor(14), nullptr);
    EXPECT_EQ(Actors().GetActor(-1), nullptr);
    EXPECT_EQ(Actors().GetNPC(10), nullptr);
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        EXPECT_EQ(Actors().GetNPC(i)->mActorIndex, i + 4);
        EXPECT_EQ(Actors().GetNPC(i)->mRole, ROLE_NPC);
        EXPECT_TRUE(Actors().GetNPC(i)->mDormant);
        EXPECT_EQ(Actors().GetNPCIndex(Actors().GetNPC(i)), i);
    }
    // The two reverse lookups differ: GetNPCIndex searches the NPC slots alone but finds dormant
    // ones too, while GetActorIndex covers players as well and answers -1 for a dormant actor.
    EXPECT_EQ(Actors().GetNPCIndex(Actors().GetPlayer(0)), -1);
    EXPECT_EQ(Actors().GetActorIndex(Actors().GetPlayer(2)), 2);
    EXPECT_EQ(Actors().GetActorIndex(Actors().GetNPC(0)), -1);  // dormant
    // GetActor(4) gives this same slot's NPC, but the active lookup withholds it while it is
    // dormant.
    EXPECT_EQ(Actors().GetActiveActor(4), nullptr);
}

// The fourteen actors once built: players by index, free NPC slots with no definition, and a spawn
// that gives the slot its definition and the definition's skeleton kind.
TEST_F(ActorManager, PlayersAndNPCSlotsAnswerTheirIdentityAndASpawnGivesTheDefinitionsSkeleton) {
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        cPlayerActor* player = Actors().GetPlayer(i);
        EXPECT_EQ(player->GetPlayerIndex(), i);
        EXPECT_EQ(player->AsPlayerActor(), player);
        EXPECT_TRUE(player->IsActive());
        EXPECT_FALSE(player->IsRemote());
    }
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        cNPCActor* npc = Actors().GetNPC(i);
        EXPECT_EQ(npc->GetCombinedIndex(), i + 4);
        EXPECT_EQ(npc->GetCharacterDefinition(), nullptr);
        EXPECT_FALSE(npc->IsActive());
        EXPECT_FALSE(npc->IsRemote());
        EXPECT_EQ(npc->GetScale(), COORD3(1.0f, 1.0f, 1.0f));
    }
    // The skeleton slot and height are set before the spawn, because the NPC is checked for having
    // taken both over from its definition.
    cTestCharacter child("srv_child");
    child.mSkeletonSlot = 7;
    child.mHeight = 1.2f;
    cNPCActor* npc = Spawn(child, 2);
    ASSERT_EQ(npc, Actors().GetNPC(2));
    EXPECT_EQ(npc->GetCharacterDefinition(), &child);
    EXPECT_EQ(npc->mSkeletonKind, 7);
    EXPECT_TRUE(npc->IsActive());
    EXPECT_FLOAT_EQ(npc->GetHeight(), 1.2f);
    EXPECT_EQ(npc->GetCombinedIndex(), 6);
    // The generation has to change when the slot is given up, so that a later user of the same
    // slot can be told from this one although the actor object is the same.
    const uint32_t generation = npc->mGeneration;
    EXPECT_TRUE(Actors().DespawnNPC(npc, 0));
    EXPECT_EQ(npc->GetCharacterDefinition(), nullptr);
    EXPECT_FALSE(npc->IsActive());
    EXPECT_NE(npc->mGeneration, generation);
}

TEST_F(ActorManager, OutOfRangePlayersAssertAndGiveNull) {
    testsupport::cFinalSwitch final(1);  // even with assertions silent, nothing outside the slots is read
    EXPECT_EQ(Actors().GetPlayer(4), nullptr);
    EXPECT_EQ(Actors().GetPlayer(-1), nullptr);
    // The recorder is static, so whatever it holds is dropped here rather than carried on into
    // later tests.
    cAssertRecorder::Clear();
}

// Each call wakes into play the next player whose role is still none: the first call takes player
// 0 and leaves player 1 alone, the second takes player 1.
TEST_F(ActorManager, PlayersActivateInOrderFromRoleNone) {
    EXPECT_EQ(Actors().GetPlayer(0)->mRole, ROLE_NONE);
    Actors().ActivateNextPlayer();
    EXPECT_EQ(Actors().GetPlayer(0)->mRole, ROLE_PLAYER);
    // Activation also leaves 62 and 3 in the first two words of the player's last message.
    EXPECT_EQ(Actors().GetPlayer(0)->mLastMessage[0], 62);
    EXPECT_EQ(Actors().GetPlayer(0)->mLastMessage[1], 3);
    EXPECT_EQ(Actors().GetPlayer(1)->mRole, ROLE_NONE);
    Actors().ActivateNextPlayer();
    EXPECT_EQ(Actors().GetPlayer(1)->mRole, ROLE_PLAYER);
}

// A spawn goes through three steps in order: an NPC already using the character is returned, then
// a requested slot is tried alone, and only a request of -1 searches for the lowest free slot.
TEST_F(ActorManager, SpawnTakesTheRequestedOrLowestFreeSlotAndNeverTwice) {
    cTestCharacter alice("cast_alice");
    cTestCharacter bob("cast_bob");
    cTestCharacter carol("cast_carol");
    cNPCActor* first = Spawn(alice, 3);
    ASSERT_EQ(first, Actors().GetNPC(3));
    EXPECT_FALSE(first->mDormant);
    EXPECT_EQ(first->GetSpawnCharacter(), &alice);
    EXPECT_EQ(first->GetPosition(), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Spawn(alice, -1), first);  // the same character again: the existing NPC
    EXPECT_EQ(Spawn(bob, 3), nullptr);   // slot 3 is awake: no other slot is tried
    // Slot 0 is still empty, which shows that the refused request for slot 3 did not fall back to
    // a free one.
    EXPECT_EQ(Actors().GetNPC(0)->GetSpawnCharacter(), nullptr);
    EXPECT_EQ(Spawn(bob, -1), Actors().GetNPC(0));
    EXPECT_EQ(Spawn(carol, -1), Actors().GetNPC(1));
    EXPECT_EQ(Spawn(carol, 12), Actors().GetNPC(1));  // found by name before any slot is looked at
    cTestCharacter dave("cast_dave");
    // Slot 10 is one past the last. Unlike carol with slot 12, dave has no NPC yet, so the request
    // gets as far as the slot check and fails.
    EXPECT_EQ(Spawn(dave, 10), nullptr);
    tSpawnNPCRequest none;
    EXPECT_EQ(Actors().SpawnNPC(none), nullptr);
    // Slots 0, 1 and 3 are taken by bob, carol and alice, which leaves 2 as the lowest free one.
    EXPECT_EQ(Actors().FindFreeNPCSlot(), 2);
    EXPECT_EQ(Actors().FindNPCByName("cast_bob", true), Actors().GetNPC(0));
    EXPECT_EQ(Actors().FindNPCByName(nullptr, true), nullptr);
    EXPECT_EQ(Actors().FindNPCByObject(&carol), Actors().GetNPC(1));
    EXPECT_EQ(Actors().FindNPCByObject(nullptr), nullptr);
    // Slot 3 is combined index 7, and the active lookup answers now that its NPC is awake.
    EXPECT_EQ(Actors().GetActiveActor(ActorSlotIndex(3)), first);
}

TEST_F(ActorManager, TheSpawnCharacterWakesTheActorAtItsScale) {
    // A local subclass is enough to reach the scale kept in the actor's first record.
    class cScaledActor : public cGameActor {
    public:
        using cGameActor::cGameActor;
        COORD3 GetScale() const { return mRecords[0].mScale; }
    };
    cScaledActor actor(nullptr);
    cTestCharacter tiger("srv_tiger");
    // The loop variable is a reference, so the character's own factors are halved and not copies
    // of them.
    for (float& factor : tiger.mScaleFactors) factor = 0.5f;
    actor.SetSpawnCharacter(&tiger);
    EXPECT_FALSE(actor.mDormant);
    EXPECT_EQ(actor.GetScale(), COORD3(0.5f, 0.5f, 0.5f));
    // Taking the character away must undo both effects: the actor sleeps again and its scale
    // returns to 1, or the next character in the slot would start from the old scale.
    actor.SetSpawnCharacter(nullptr);
    EXPECT_TRUE(actor.mDormant);
    EXPECT_EQ(actor.GetScale(), COORD3(1.0f, 1.0f, 1.0f));
}

// A despawn gives back everything the spawn took: the character, the registration with the
// character manager and the slot. The actor object itself stays and is parked far from play at
// (900, 900, 900).
TEST_F(ActorManager, DespawnParksTheNPCDormantAndItIsSkippedByUpdateAndRender) {
    cTestCharacter alice("cast_alice");
    cNPCActor* npc = Spawn(alice, -1);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(cAssetManager::GetCharacterManager()->GetCount(), 1);
    EXPECT_TRUE(Actors().DespawnNPC(npc, 0));
    EXPECT_TRUE(npc->mDormant);
    EXPECT_EQ(npc->GetSpawnCharacter(), nullptr);
    EXPECT_EQ(npc->GetPosition(), COORD3(900.0f, 900.0f, 900.0f));
    EXPECT_EQ(cAssetManager::GetCharacterManager()->GetCount(), 0);
    EXPECT_FALSE(Actors().DespawnNPC(nullptr, 0));
    // The counts are taken after the despawn, so any change from here on could only come from
    // updating or drawing a dormant NPC.
    int32_t updates = npc->mUpdateCount;
    int32_t renders = npc->mRenderCount;
    Actors().Update(0.1f);
    Actors().Render(nullptr);
    EXPECT_EQ(npc->mUpdateCount, updates);
    EXPECT_EQ(npc->mRenderCount, renders);
    EXPECT_EQ(Actors().FindFreeNPCSlot(), 0);
}

TEST_F(ActorManager, FullCharacterManagerLeavesTheSlotFree) {
    cTestCharacter characters[11] = {cTestCharacter("c0"), cTestCharacter("c1"), cTestCharacter("c2"),
                                     cTestCharacter("c3"), cTestCharacter("c4"), cTestCharacter("c5"),
                                     cTestCharacter("c6"), cTestCharacter("c7"), cTestCharacter("c8"),
                                     cTestCharacter("c9"), cTestCharacter("c10")};
    // Another scene's actors hold every registration.
    cGameActor* strangers[cCharacterManager::MAX_REGISTRATIONS];
    // Filling the manager to its limit makes the next registration fail while all ten NPC slots
    // are still free, so the failure below cannot come from a lack of slots.
    for (int32_t i = 0; i < cCharacterManager::MAX_REGISTRATIONS; ++i) {
        strangers[i] = new cGameActor(nullptr);
        ASSERT_TRUE(cAssetManager::GetCharacterManager()->RegisterActor(strangers[i], nullptr, COORD3(), 0.0f, 0));
    }
    // A spawn needs a registration as well as a slot. When it gets none it must leave the slot as
    // it found it, dormant and without a character, or the slot would be lost to later spawns.
    EXPECT_EQ(Spawn(characters[0], -1), nullptr);
    EXPECT_TRUE(Actors().GetNPC(0)->mDormant);
    EXPECT_EQ(Actors().GetNPC(0)->GetSpawnCharacter(), nullptr);
    // The registrations refer to the strangers, so they are cleared before those actors are
    // deleted.
    cAssetManager::GetCharacterManager()->Clear();
    for (cGameActor* actor : strangers) delete actor;
}

// With player 0 riding on player 2 and NPC 0 in control state 2, the expected order of combined
// indices is 2, 0, 3, 5, 6, 4. A carrier goes first so that its rider can follow this frame's
// position, not the last one's.
TEST_F(ActorManager, UpdatePassesParentsFirstThenOthersThenControlStateTwo) {
    for (int32_t i = 0; i < 4; ++i) Actors().ActivateNextPlayer();
    cTestCharacter a("cast_a"), b("cast_b"), c("cast_c");
    cNPCActor* npc0 = Spawn(a, 0);
    cNPCActor* npc1 = Spawn(b, 1);
    cNPCActor* npc2 = Spawn(c, 2);
    ASSERT_TRUE(npc0 && npc1 && npc2);
    // Control state 2 moves NPC 0 behind the other NPCs although it has the lowest slot.
    npc0->mControlState = 2;
    // Player 0 rides on player 2, player 1 is dormant.
    Actors().GetPlayer(0)->GetStatusInfo().mPartner = tActorHandle::Of(Actors().GetPlayer(2));
    Actors().GetPlayer(1)->SetDormant(true);

    // Only differences are compared, since actors may have been updated before this frame.
    std::vector<int32_t> before(NUM_ACTORS);
    for (int32_t i = 0; i < NUM_ACTORS; ++i) before[i] = Actors().GetActor(i)->mUpdateCount;
    Actors().Update(0.016f);
    // Each awake actor exactly once; the dormant player and the free NPC slots not at all.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        // Index 1 is the dormant player and 7 to 13 are NPC slots 3 to 9, which nobody was spawned
        // into.
        int32_t expected = (i == 1 || i >= 7) ? 0 : 1;
        EXPECT_EQ(Actors().GetActor(i)->mUpdateCount - before[i], expected) << i;
    }
    // The serial marks when an actor was last updated, so the smaller of two serials belongs to
    // the actor that went first.
    auto serial = [&](int32_t index) { return Actors().GetActor(index)->mLastUpdateSerial; };
    EXPECT_LT(serial(2), serial(0));  // the carrying player first
    EXPECT_LT(serial(0), serial(3));
    EXPECT_LT(serial(3), serial(5));  // every player before the NPCs
    EXPECT_LT(serial(5), serial(6));
    EXPECT_LT(serial(6), serial(4));  // the control-state-2 NPC last
}

TEST_F(ActorManager, NearestPlayerAndItsSentinel) {
    float distance = 0.0f;
    for (int32_t i = 0; i < 4; ++i) Actors().GetPlayer(i)->SetDormant(true);
    EXPECT_EQ(Actors().FindNearestPlayer(COORD3(0.0f, 0.0f, 0.0f), distance), nullptr);
    // With no player awake the distance is set to this large value instead of being left at the 0
    // it came in with, which would read as a player on the spot.
    EXPECT_EQ(distance, 10000000.0f);
    Actors().GetPlayer(1)->SetDormant(false);
    Actors().GetPlayer(1)->SetPosition(COORD3(3.0f, 0.0f, 4.0f));
    Actors().GetPlayer(3)->SetDormant(false);
    Actors().GetPlayer(3)->SetPosition(COORD3(0.0f, 0.0f, -5.0f));
    // Both awake players are 5 away, as 3 and 4 give 9 + 16 = 25 and -5 gives 25. The distance
    // returned is therefore the square, and on a tie the lower index is kept.
    EXPECT_EQ(Actors().FindNearestPlayer(COORD3(0.0f, 0.0f, 0.0f), distance), Actors().GetPlayer(1));  // tie: first
    EXPECT_FLOAT_EQ(distance, 25.0f);
}

TEST_F(ActorManager, PoolsHoldTheirCapacitiesAndNeverOverrun) {
    EXPECT_EQ(Actors().GetJointPool().mCapacity, 46940);
    EXPECT_EQ(Actors().GetWorkspacePool().mCapacity, 224);
    EXPECT_EQ(Actors().GetPoseTagPool().mCapacity, 224);
    // Four workspaces a controller: the players have four controllers, the NPCs three (no upper-body
    // layer). The posers' joints are sized by the rigs and never run past the pool.
    EXPECT_EQ(Actors().GetWorkspacePool().mUsed, 4 * 4 * 4 + 10 * 3 * 4);
    EXPECT_EQ(Actors().GetPoseTagPool().mUsed, 4 * 4 * 4 + 10 * 3 * 4);
    // The default skeleton size for fourteen actors is only a lower bound, because other rigs draw
    // on the same pool.
    EXPECT_GT(Actors().GetJointPool().mUsed, 14 * cGameActor::DEFAULT_RIG_SIZES[cGameActor::RIG_SKELETON]);
    EXPECT_LE(Actors().GetJointPool().mUsed, Actors().GetJointPool().mCapacity);
    // The globals that name the pools being drawn from are null again once the manager is built,
    // so they do not go on pointing into it.
    EXPECT_EQ(gCurrentJointPool, nullptr);
    EXPECT_EQ(gCurrentWorkspacePool, nullptr);
    EXPECT_EQ(gCurrentPoseTagPool, nullptr);

    // Pools too small for fourteen actors: what does not fit comes from the heap.
    cActorManager::tPoolSizes small;
    small.mWorkspaces = 20;
    small.mPoseTags = 10;
    cActorManager tight(&mWorld.Scene(), small);
    EXPECT_LE(tight.GetJointPool().mUsed, tight.GetJointPool().mCapacity);
    EXPECT_LE(tight.GetWorkspacePool().mUsed, 20);
    // A single actor needs 12 or 16 tags, so ten cannot serve even one. Use stops exactly at the
    // capacity and does not run past it.
    EXPECT_EQ(tight.GetPoseTagPool().mUsed, 10);
    // The shortage falls on the actors built late: the last NPC has its records on the heap while
    // player 0 still has its own from the pool.
    EXPECT_TRUE(tight.GetNPC(9)->UsesHeapRecords());
    EXPECT_FALSE(tight.GetPlayer(0)->UsesHeapRecords());
}

// Each human actor builds its eject body with itself: a rigid object of the eject type and mask on
// the one cached "EJECT_PROXY" shape, owned by the actor and out of the world until it is thrown; it
// goes, with its user of the shape, when the actor goes.
TEST(ActorManagerBodies, EveryActorHasItsEjectBodyOutOfTheWorldUntilTheActorGoes) {
    // The physics library has to be up before the world is built, because the scene's physics and
    // the actors' bodies are created along with it.
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    // The world is held by a pointer here, not by the fixture, so that the test can destroy it
    // while the physics library is still running.
    auto world = std::make_unique<cGameWorld>();
    cWorldPhysics* physics = world->Scene().GetWorldPhysics();
    ASSERT_NE(physics, nullptr);
    cPhysicsObjectFactory& factory = *physics->GetObjectFactory();
    cActorManager& manager = *world->Scene().GetActorManager();
    std::vector<cHumanActor*> actors;
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) actors.push_back(manager.GetPlayer(i));
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) actors.push_back(manager.GetNPC(i));
    for (cHumanActor* actor : actors) {
        ASSERT_NE(actor, nullptr);
        cPhysicsObject* body = actor->GetEjectBody();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(factory.IsLive(body));
        EXPECT_FALSE(body->IsInWorld());
        EXPECT_EQ(body->mType, EJECT_BODY_TYPE);
        EXPECT_EQ(body->mMask, EJECT_BODY_MASK);
        EXPECT_EQ(body->mOwner, actor);
        EXPECT_EQ(actor->mBodyObject, body);
    }
    tCollisionShape* shape = physics->GetShapeFactory()->Find(HashName(EJECT_BODY_SHAPE_NAME));
    ASSERT_NE(shape, nullptr);
    // The shape is shared and counted once for each actor, so fourteen actors give fourteen
    // references to one shape.
    EXPECT_EQ(shape->mRefCount, NUM_ACTORS);
    const int32_t live = factory.GetLiveCount();
    {
        // An actor built outside the manager gets a body of its own and one more reference to the
        // shape. Both must be gone when the scope ends, which the two counts after it check.
        cPlayerActor extra(&world->Scene(), 0, 1);
        EXPECT_NE(extra.GetEjectBody(), nullptr);
        EXPECT_NE(extra.GetEjectBody(), actors[0]->GetEjectBody());
        EXPECT_EQ(factory.GetLiveCount(), live + 1);
        EXPECT_EQ(shape->mRefCount, NUM_ACTORS + 1);
    }
    EXPECT_EQ(factory.GetLiveCount(), live);
    EXPECT_EQ(shape->mRefCount, NUM_ACTORS);
    // The order matters: the world's bodies belong to the physics library, so they go first and
    // the library after them.
    world.reset();
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

// Everything an actor uses is built with the actor manager: a frame of fourteen active actors (their
// update, render copies and render poses) allocates nothing.
TEST_F(ActorManager, AFrameOfFourteenActiveActorsAllocatesNothing) {
    // The test creates the animation manager and destroys it at the end, so there must not be one
    // already.
    ASSERT_EQ(cAnimationManager::Instance(), nullptr);
    cAnimationManager* graph = cAnimationManager::Create();
    // Two empty states are all the graph needs: 62, which is forced on every actor, and 677, which
    // the NPCs are found in afterwards.
    const char* text = "#cGenericAnimState 2\ncGenericAnimState 62 { }\ncGenericAnimState 677 { }\n";
    ASSERT_TRUE(graph->LoadStateGraphText(text, static_cast<uint32_t>(std::strlen(text)), "actors.txt"));
    std::vector<std::unique_ptr<cTestCharacter>> characters;
    // The NPCs keep pointers to their characters, so each character is allocated on its own and
    // does not move when the vector grows.
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i)
        characters.push_back(std::make_unique<cTestCharacter>(("cast_" + std::to_string(i)).c_str()));
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) ASSERT_NE(Spawn(*characters[static_cast<size_t>(i)], i), nullptr);
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = Actors().GetActor(i);
        ASSERT_FALSE(actor->mDormant);
        ASSERT_FALSE(actor->IsInactive()) << i;
        actor->ForceAnimState(62, cGameActor::MAIN_ANIM_CONTROLLER);
    }
    const auto frame = [&] {
        Actors().Update(1.0f / 60.0f);
        Actors().PreRender(nullptr, false);
        Actors().Render(nullptr);
    };
    // The first frame is left out of the count, so that work done only once does not hide what an
    // ordinary frame costs.
    frame();
    const uint64_t before = GetAllocationCount();
    frame();
    EXPECT_EQ(GetAllocationCount() - before, 0u);
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        EXPECT_EQ(Actors().GetActor(i)->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER), i < 4 ? 62 : 677) << i;
        // Poses really were built, so the count of zero does not come from frames that did no
        // work.
        EXPECT_GT(Actors().GetActor(i)->GetPoseBuildCount(), 0) << i;
    }
    // The NPCs are released while their characters and the animation graph still exist.
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) Actors().DespawnNPC(Actors().GetNPC(i), 0);
    cAnimationManager::Destroy();
}

TEST_F(ActorManager, DrawActorsSwitchStopsEveryRenderPass) {
    int32_t before = Actors().GetPlayer(0)->mRenderCount;
    // The switch is global and would outlast the test, so it is turned on again straight after the
    // one call.
    gDrawActors = false;
    Actors().Render(nullptr);
    gDrawActors = true;
    EXPECT_EQ(Actors().GetPlayer(0)->mRenderCount, before);
    Actors().Render(nullptr);
    EXPECT_EQ(Actors().GetPlayer(0)->mRenderCount, before + 1);
}

TEST_F(ActorManager, AudioContextQueryAnswers) {
    EXPECT_TRUE(Actors().IsRegisteredWithLocator());
    cAudioMessagingScope pools(GameEventTestPools());
    cAudioContextResult result;
    cAudioMessage reply;
    // Only message 0x700 is taken as a query. 0x701 is refused with -3, and a 0x700 that names no
    // context gets -4.
    EXPECT_EQ(Actors().HandleQuery(cAudioMessage(0x701), reply), -3);
    EXPECT_EQ(Actors().HandleQuery(cAudioMessage(0x700), reply), -4);
    cAudioContextQuery unknown;
    unknown.Add(HashName("ContextInstance"), HashName("cast_nobody"));
    // A well-formed query for a character that is not in play has its own answer, -7.
    EXPECT_EQ(Actors().QueryAudioContext(unknown, result), -7);

    cTestCharacter alice("cast_alice");
    alice.mAudioTauntThreshold = 2.0f;
    alice.mAudioTauntInterval = 7.5f;
    alice.mVoiceType = 42;
    ASSERT_NE(Spawn(alice, -1), nullptr);
    Actors().GetPlayer(0)->SetPosition(COORD3(1.0f, 2.0f, 13.0f));  // 10 from the NPC at (1, 2, 3)
    // The other three players are moved far away, so that player 0 is surely the nearest and its
    // distance is the one reported.
    for (int32_t i = 1; i < 4; ++i) Actors().GetPlayer(i)->SetPosition(COORD3(500.0f, 0.0f, 0.0f));
    cAudioContextQuery query;
    query.Add(HashName("ContextInstance"), HashName("cast_alice"));
    // The same key is added once for each property, and a query keeps them all instead of
    // replacing the earlier one.
    for (const char* name : {"Position", "DistanceToPlayerSq", "characterNameID", "Health",
                             "DistanceToTauntThresholdSq", "TauntInterval", "Unknown"}) {
        query.Add(HashName("ContextPropertyName"), HashName(name));
    }
    EXPECT_EQ(Actors().QueryAudioContext(query, result), 0);
    EXPECT_EQ(result.Find(HashName("Position"))->mVector, COORD3(1.0f, 2.0f, 3.0f));
    // The distance is squared, 10 * 10 = 100. The threshold is squared too before it is taken off,
    // so the taunt answer below is 100 - 2 * 2 = 96.
    EXPECT_FLOAT_EQ(result.Find(HashName("DistanceToPlayerSq"))->mFloat, 100.0f);
    EXPECT_EQ(result.Find(HashName("characterNameID"))->mNameId, 42u);
    EXPECT_FLOAT_EQ(result.Find(HashName("DistanceToTauntThresholdSq"))->mFloat, 96.0f);
    EXPECT_FLOAT_EQ(result.Find(HashName("TauntInterval"))->mFloat, 7.5f);
    EXPECT_NE(result.Find(HashName("Health")), nullptr);
    // A property nobody knows is left out of the result and does not fail the query, so callers
    // must check Find for null.
    EXPECT_EQ(result.Find(HashName("Unknown")), nullptr);

    // The same questions as a query message: the answer comes back as the reply's fields.
    cAudioMessage message(0x700);
    message.SetString("ContextInstance", "cast_alice");
    message.SetHash("ContextPropertyName", HashName("Position"));
    message.SetHash("ContextPropertyName", HashName("TauntInterval"));
    cAudioMessage answer(0x701);
    EXPECT_EQ(Actors().HandleQuery(message, answer), 0);
    // The default given here differs from the expected position, so a missing field could not pass
    // for an answer.
    EXPECT_EQ(answer.GetCoord3("Position", COORD3(0.0f, 0.0f, 0.0f)), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(answer.GetFloat("TauntInterval", 0.0f), 7.5f);
    EXPECT_EQ(Actors().GetId(), HashName("ActorManager"));
}

// Voice types 36 to 39 each belong to one level, and the distance to the taunt threshold is
// answered only there. The query itself still returns 0, so silence shows as a missing property
// and not as an error.
TEST_F(ActorManager, RooftopBossesTauntOnlyOnTheirOwnRooftop) {
    cLevel level;
    cLevel::SetInstance(&level);
    cTestCharacter boss("cast_rooftop_boss");
    boss.mAudioTauntThreshold = 2.0f;
    boss.mBossType = 11;
    ASSERT_NE(Spawn(boss, -1), nullptr);
    Actors().GetPlayer(0)->SetPosition(COORD3(1.0f, 2.0f, 13.0f));  // 10 from the NPC at (1, 2, 3)
    for (int32_t i = 1; i < 4; ++i) Actors().GetPlayer(i)->SetPosition(COORD3(500.0f, 0.0f, 0.0f));
    struct tCase {
        int32_t mVoiceType;
        int32_t mLevel;
        bool mAnswers;
    };
    // The first four pair each voice with its own level. Then come a voice on another's rooftop, a
    // voice with no level running and voice 40, which gets no answer even on a rooftop.
    const tCase cases[] = {
        {36, LEVEL_ROOFTOP_MAREMONT, true},  {37, LEVEL_GLIMMER_EXTERIOR, true}, {38, LEVEL_ROOFTOP_THEATER, true},
        {39, LEVEL_ROOFTOP_CROWN, true},     {36, LEVEL_ROOFTOP_CROWN, false},   {39, LEVEL_NONE, false},
        {40, LEVEL_ROOFTOP_MAREMONT, false},
    };
    for (const tCase& c : cases) {
        // The NPC is spawned once and the definition is changed under it, which works because the
        // query reads the voice type through the character pointer each time.
        boss.mVoiceType = c.mVoiceType;
        level.SetLevel(c.mLevel, 1, 0, -1, 0);
        cAudioContextQuery query;
        query.Add(HashName("ContextInstance"), HashName("cast_rooftop_boss"));
        query.Add(HashName("ContextPropertyName"), HashName("DistanceToTauntThresholdSq"));
        cAudioContextResult result;
        EXPECT_EQ(Actors().QueryAudioContext(query, result), 0);
        const auto* answer = result.Find(HashName("DistanceToTauntThresholdSq"));
        EXPECT_EQ(answer != nullptr, c.mAnswers) << c.mVoiceType << " on " << c.mLevel;
        if (answer != nullptr) {
            EXPECT_FLOAT_EQ(answer->mFloat, 96.0f);
        }
    }
    // The level is a local of this test, so the global pointer to it is taken back before it goes
    // out of scope.
    cLevel::SetInstance(nullptr);
}

}  // namespace

namespace {

TEST_F(ActorManager, MainCameraViewAndBoxInvalidation) {
    cCameraRecord& camera = cGame::Instance()->GetViewport(14)->GetCamera();
    camera.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    camera.mLook = COORD3(0.0f, 0.0f, 1.0f);
    camera.mFieldOfView = 60.0f;
    camera.mNear = 0.1f;
    camera.mFar = 100.0f;
    cGameActor* player = Actors().GetPlayer(0);
    struct tCase {
        COORD3 mPosition;
        bool mVisible;
    };
    // The test allows for the body's size: a player at 100.5 is past the far distance and one at
    // -0.5 is behind the camera, yet both still count as in view, while 102 and -10 are too far
    // out.
    const tCase cases[] = {
        {COORD3(0.0f, 0.0f, 10.0f), true},   {COORD3(0.0f, 0.0f, -10.0f), false}, {COORD3(0.0f, 0.0f, 100.5f), true},
        {COORD3(0.0f, 0.0f, 102.0f), false}, {COORD3(60.0f, 0.0f, 10.0f), false}, {COORD3(0.0f, 0.0f, -0.5f), true},
    };
    for (const tCase& entry : cases) {
        player->SetPosition(entry.mPosition);
        EXPECT_EQ(Actors().IsInMainCameraView(player), entry.mVisible) << entry.mPosition.x << " " << entry.mPosition.z;
    }
    EXPECT_FALSE(Actors().IsInMainCameraView(nullptr));
    player->SetDormant(true);
    // This position was visible in the first case, so only dormancy can make the answer false. The
    // player then stays here for the box checks.
    player->SetPosition(COORD3(0.0f, 0.0f, 10.0f));
    EXPECT_FALSE(Actors().IsInMainCameraView(player));
    player->SetDormant(false);

    // Size 1: a half-extent of 0.5 around (0, 0, 10).
    float before = player->mSurroundingsTimer;
    // The player reaches from -0.5 to 0.5 in x, so a box starting at 0.4 touches it and its timer
    // is lowered by 12345. The box starting at 0.6 misses it, and the timer must not drop a second
    // time.
    Actors().InvalidateActorsInBox(COORD3(0.4f, -1.0f, 9.0f), COORD3(2.0f, 1.0f, 11.0f));
    EXPECT_FLOAT_EQ(player->mSurroundingsTimer, before - 12345.0f);
    Actors().InvalidateActorsInBox(COORD3(0.6f, -1.0f, 9.0f), COORD3(2.0f, 1.0f, 11.0f));
    EXPECT_FLOAT_EQ(player->mSurroundingsTimer, before - 12345.0f);
}

TEST_F(ActorManager, FocusPointOfTheLocalPlayer) {
    cScene& scene = mWorld.Scene();
    scene.SetLocalUserPlayer(2);
    Actors().GetPlayer(2)->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    // With argument 0 the focus point is the origin, wherever the local player stands.
    EXPECT_EQ(scene.GetFocusPoint(0), COORD3(0.0f, 0.0f, 0.0f));
    COORD3 focus = scene.GetFocusPoint(1);
    // The point lies above the player's position: 2 + 0.6 = 2.6, and while the viewport is paused
    // 2 + 1.54 = 3.54.
    EXPECT_FLOAT_EQ(focus.y, 2.6f);
    cGame::Instance()->SetViewportPause(true, false);
    EXPECT_FLOAT_EQ(scene.GetFocusPoint(1).y, 3.54f);
    // The pause is held by the game and not by this scene, so it is switched off again.
    cGame::Instance()->SetViewportPause(false, false);
}

}  // namespace
