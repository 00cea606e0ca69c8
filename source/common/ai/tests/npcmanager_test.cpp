// The NPC manager: its registry of the level's NPCs, filled and emptied as NPCs spawn and go, and the
// survivor notifications it passes on to the behaviours of every registered survivor.
#include "source/common/ai/npcmanager/npcmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using testsupport::cAssertRecorder;

using gametest::cNamed;

// One notification as one behaviour heard it. The defaulted comparison covers all four members, so
// comparing two lists checks the receiver, the kind, the actor, the values and the order together.
struct tHeard {
    std::string mBehaviour;
    int32_t mSlot;
    cGameActor* mActor;
    std::vector<tAIWord> mValues;
    bool operator==(const tHeard&) const = default;
};

// Records the notifications it is handed, with the values as they came.
class cRecordingBehaviour : public cSurvivorBehaviourItem {
public:
    // All recorders of a test write to the same vector, which shows the order across behaviours.
    // It is held by reference and must outlive them, so the test declares it first.
    cRecordingBehaviour(const char* name, std::vector<tHeard>& heard) : mName(name), mHeard(heard) {}
    void OnSurvivorKilled(cGameActor* killer, cGameActor* victim) override {
        // The slot is the number of the OnNotify call that leads here. The victim is stored as a
        // word, like every other value, so one vector type fits all four kinds.
        mHeard.push_back({mName, 119, killer, {reinterpret_cast<tAIWord>(victim)}});
    }
    void OnSurvivorAngered(cGameActor* actor, int32_t value) override {
        mHeard.push_back({mName, 120, actor, {value}});
    }
    void OnSurvivorEvent(cGameActor* actor, int32_t value) override { mHeard.push_back({mName, 117, actor, {value}}); }
    void OnSurvivorNotification(cGameActor* actor, tAIWord a, tAIWord b, tAIWord c, tAIWord d, tAIWord e) override {
        mHeard.push_back({mName, 67, actor, {a, b, c, d, e}});
    }

private:
    std::string mName;
    std::vector<tHeard>& mHeard;
};

class NPCManager : public ::testing::Test {
protected:
    cNPCManager& Manager() {
        return *static_cast<cNPCManager*>(mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_MANAGER));
    }
    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    // The request only points at the caller's definition, and the spawned NPC hands it out again
    // through GetSpawnCharacter, so the definition has to stay alive while the NPC is used.
    cNPCActor* Spawn(cNPCItem& character) {
        tSpawnNPCRequest request;
        request.mCharacter = &character;
        return Actors().SpawnNPC(request);
    }
    cGameWorld mWorld;
};

TEST_F(NPCManager, RegistryKeepsOrderAndFlagsAndClosesGaps) {
    // A separate manager with no scene, filled by hand, so the registry is tested apart from the
    // spawning that fills the world's own.
    cNPCManager manager(nullptr);
    manager.Init();
    cGameActor a(nullptr), b(nullptr), c(nullptr);
    manager.RegisterNPC(&a);
    manager.RegisterNPC(&b);
    manager.RegisterNPC(&a);  // already there: still one entry
    manager.RegisterNPC(&c);
    ASSERT_EQ(manager.GetCount(), 3);
    // The flags go to b (index 1) and c (index 2). Once b is removed, c and its flag move to index
    // 1, while a keeps 0. Had only the entries moved, the flag would belong to the wrong NPC.
    manager.SetOcclusionFlag(1, 1);
    manager.SetOcclusionFlag(2, 1);
    manager.UnregisterNPC(&b);
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetEntry(0), &a);
    EXPECT_EQ(manager.GetEntry(1), &c);
    // An index past the last entry answers null, and 0 for its flag, so a caller may ask without
    // checking the count.
    EXPECT_EQ(manager.GetEntry(2), nullptr);
    EXPECT_EQ(manager.GetOcclusionFlag(0), 0);
    EXPECT_EQ(manager.GetOcclusionFlag(1), 1);  // the flag moved down with its entry
    EXPECT_EQ(manager.GetOcclusionFlag(2), 0);
    manager.UnregisterNPC(&b);  // not registered: nothing
    EXPECT_EQ(manager.GetCount(), 2);

    // The level's end makes every registered actor rebuild its surroundings.
    manager.OnLevelTransitionFinishing();
    EXPECT_FLOAT_EQ(a.mSurroundingsTimer, -12345.0f);
    EXPECT_FLOAT_EQ(c.mSurroundingsTimer, -12345.0f);
    // b was unregistered before the transition, so its timer is left alone.
    EXPECT_FLOAT_EQ(b.mSurroundingsTimer, 0.0f);

    // The registry never grows past the ten NPC slots.
    cGameActor more[cNPCManager::MAX_ENTRIES - 1] = {cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr),
                                                     cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr),
                                                     cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr)};
    // The recorder is shared, so it is emptied first to count only the assertions raised by this
    // loop.
    cAssertRecorder::Clear();
    // Two entries are in place and nine more are offered. The first eight fill the registry to
    // ten, which makes more[7] the last entry, and the ninth raises the one assertion and is
    // dropped.
    for (cGameActor& actor : more) manager.RegisterNPC(&actor);
    EXPECT_EQ(manager.GetCount(), cNPCManager::MAX_ENTRIES);
    EXPECT_EQ(manager.GetEntry(cNPCManager::MAX_ENTRIES - 1), &more[7]);
    EXPECT_EQ(cAssertRecorder::Count(), 1u);
    cAssertRecorder::Clear();

    // Init also works on a full registry and empties it, so a manager can be used again.
    manager.Init();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.GetEntry(0), nullptr);
    EXPECT_EQ(manager.GetOcclusionFlag(1), 0);
}

TEST_F(NPCManager, SpawnedNPCsAreRegisteredAndDespawnedOnesLeave) {
    cNamed<cNPCItem> alice("cast_alice"), bob("cast_bob");
    cNPCActor* first = Spawn(alice);
    cNPCActor* second = Spawn(bob);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(Manager().GetCount(), 2);
    EXPECT_EQ(Manager().GetEntry(0), first);
    EXPECT_EQ(Manager().GetEntry(1), second);
    // Despawning unregisters the NPC without a call from the test, and the second one closes the
    // gap by moving to index 0.
    EXPECT_TRUE(Actors().DespawnNPC(first, 0));
    ASSERT_EQ(Manager().GetCount(), 1);
    EXPECT_EQ(Manager().GetEntry(0), second);
}

TEST_F(NPCManager, SurvivorNotificationsReachEveryBehaviourOfEveryRegisteredSurvivorUnchanged) {
    std::vector<tHeard> heard;
    cNamed<cSurvivorItem> ann("srv_ann"), boss("srv_boss"), bea("srv_bea");
    cNamed<cNPCItem> extra("npc_extra");
    cRecordingBehaviour ann1("ann1", heard), ann2("ann2", heard), bossOwn("boss", heard), bea1("bea1", heard);
    ann.AddChild(&ann1);
    ann.AddChild(&ann2);
    boss.AddChild(&bossOwn);
    // The boss has a survivor's definition with a behaviour of its own, but this type stops it
    // from counting as a survivor. Its recorder must therefore stay silent throughout.
    boss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    bea.AddChild(&bea1);
    cNPCActor* annNPC = Spawn(ann);
    cNPCActor* bossNPC = Spawn(boss);
    cNPCActor* extraNPC = Spawn(extra);
    cNPCActor* beaNPC = Spawn(bea);
    ASSERT_TRUE(annNPC && bossNPC && extraNPC && beaNPC);
    ASSERT_EQ(Manager().GetCount(), 4);
    EXPECT_TRUE(annNPC->IsSurvivorNPC());
    EXPECT_FALSE(bossNPC->IsSurvivorNPC());
    EXPECT_TRUE(extraNPC->IsSurvivorNPC());  // a survivor kind of NPC, but its definition holds no behaviours
    // The spawn handler sets each survivor up, which lists its behaviours.
    for (cNPCActor* npc : {annNPC, bossNPC, beaNPC})
        npc->GetSpawnCharacter()->As<cSurvivorItem>()->SetUpBehaviours(npc);

    cAIManager& ai = *mWorld.Scene().GetAIManager();
    // Words as wide as a pointer come through whole; the victim of a hit is an actor, which the
    // player AI reads.
    const tAIWord wide = reinterpret_cast<tAIWord>(annNPC);
    // The first argument is the actor the notification is about and need not be a survivor itself:
    // the boss and the extra both appear here without hearing anything.
    ai.OnNotify67(reinterpret_cast<tAIWord>(bossNPC), wide, 3, 4, -5, 6);
    ai.OnNotify117(reinterpret_cast<tAIWord>(beaNPC), 1);
    // The extra is the killer and ann the victim, so the behaviours get the extra as the actor and
    // ann as the only value.
    ai.OnNotify119(reinterpret_cast<tAIWord>(extraNPC), annNPC);
    ai.OnNotify120(annNPC, 77);
    auto in = [](tAIWord value) { return std::vector<tAIWord>{value}; };
    const std::vector<tAIWord> hit = {wide, 3, 4, -5, 6};
    // Four notifications times three behaviours make twelve entries. Within each notification the
    // order is that of registration, ann before bea, and then that of the children, ann1 before
    // ann2.
    const std::vector<tHeard> expected = {
        {"ann1", 67, bossNPC, hit},
        {"ann2", 67, bossNPC, hit},
        {"bea1", 67, bossNPC, hit},
        {"ann1", 117, beaNPC, in(1)},
        {"ann2", 117, beaNPC, in(1)},
        {"bea1", 117, beaNPC, in(1)},
        {"ann1", 119, extraNPC, in(reinterpret_cast<tAIWord>(annNPC))},
        {"ann2", 119, extraNPC, in(reinterpret_cast<tAIWord>(annNPC))},
        {"bea1", 119, extraNPC, in(reinterpret_cast<tAIWord>(annNPC))},
        {"ann1", 120, annNPC, in(77)},
        {"ann2", 120, annNPC, in(77)},
        {"bea1", 120, annNPC, in(77)},
    };
    EXPECT_EQ(heard, expected);

    // A survivor that has gone hears nothing more.
    heard.clear();
    // The despawn takes ann out of the registry, and the next notification must not reach either
    // of her behaviours, though both objects still exist in this test.
    EXPECT_TRUE(Actors().DespawnNPC(annNPC, 0));
    ai.OnNotify117(reinterpret_cast<tAIWord>(beaNPC), 0);
    const std::vector<tHeard> afterwards = {{"bea1", 117, beaNPC, in(0)}};
    EXPECT_EQ(heard, afterwards);
}

}  // namespace
