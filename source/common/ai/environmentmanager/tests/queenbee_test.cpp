// Queen bees: the jar an ordinary bee carries and the wingman that has none, the behaviour changes
// every machine applies, the wingman table of five, the vent a bee ends in, the hover leash and drift,
// the follow trigger, the hunt and its sting, and the bee's record in a save.
#include "source/common/ai/environmentmanager/queenbee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// A body that keeps the velocity it is given.
class cVelocityBody : public cPhysicsObject {
public:
    // Setting and getting meet in one member with no simulation between them, so a test reads back
    // exactly the last velocity the bee asked for, and the bee never moves unless its own code or
    // the test places it.
    void SetLinearVelocity(const COORD3& velocity) override { mVelocity = velocity; }
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity;
};

// One raised change, copied out of the event so that it can be checked after the event object is
// gone. The actor pointer is borrowed, and null means the change names nobody.
struct tRaised {
    int32_t mKind;
    cGameActor* mActor;
    COORD3 mPosition;
};

// The game around the bees: events raised are recorded and handed back as every machine would take
// them, random values are the middle of their range, and the zombies are this test's own.
class cBeeWorld : public cQueenBeeServices {
public:
    // Time stands still at 10 until a test moves mNow, so deadlines such as the next path search
    // or the next sting come out as exact sums.
    float GetTime(const cDynamicProp&) override { return mNow; }
    // mRandom is a fraction of the range: at the default 0.5 a range of 4 gives 2, at 0.9 it gives
    // 3.6.
    float Random(float range) override { return range * mRandom; }
    cZombieBeeMaggotManager* GetBeeManager(const cDynamicProp&) override { return mManager; }
    cGameActor* GetLocalPlayer(const cDynamicProp&) override { return mLocal; }
    bool IsHostOrOffline() override { return mHost; }
    // The comparison is by address, so one actor at most has the effect, and with mEffectHolder
    // null nobody has it.
    bool HasBeeEffect(const cGameActor& actor) override { return &actor == mEffectHolder; }
    bool QueryNoAnimState(const cGameActor&) override { return mSettled; }
    // Breaking only makes a note. The prop and its extension stay readable afterwards, and a prop
    // broken twice is listed twice, which is how Count can prove that a bee ends just once.
    void BreakProp(cDynamicProp& prop) override { mBroken.push_back(&prop); }
    // Hands out the jar that MakeBee prepared and creates nothing itself; null leaves the bee
    // without a jar.
    cDynamicProp* SpawnJar(cDynamicProp&) override { return mJarToSpawn; }
    bool IsHeldByActor(const cDynamicProp& jar) override { return &jar == mHeldJar; }
    void ClaimProp(cDynamicProp& prop, const cGameActor& actor) override { mClaims.push_back({&prop, actor.mIndex}); }
    cZombieManager* GetZombieManager(const cDynamicProp&) override { return &mZombies; }
    // The bounds are tested before the indexing, so a negative or too large index reads as null.
    // An entry inside the bounds may be null as well, as entry 0 is in the save test.
    cZombieInfo* GetZombieByIndex(const cDynamicProp&, int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(mZombieRecords.size()) ? mZombieRecords[index] : nullptr;
    }
    bool HasLeavePropFlag(const cZombieInfo& zombie) override { return &zombie == mLeaving; }
    bool MarkBeeZombie(cZombieInfo& zombie) override {
        mMarked.push_back(&zombie);
        return true;
    }
    // Players take the indices 0 to 3; anything outside finds nobody.
    cGameActor* GetActorByIndex(const cDynamicProp&, int32_t index) override {
        return index >= 0 && index < 4 ? mPlayers[index] : nullptr;
    }
    // The hit is copied, because the caller's structure need not outlive the call. No damage is
    // dealt, so a stung zombie stays a fitting prey for the next sting.
    int32_t ProcessHit(cDynamicProp&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return 1;
    }
    // The event is noted first and then, while mDeliver is set, applied to the same bee before
    // this returns, so the caller goes on with a bee whose state has already changed. Applying one
    // change can raise another, as letting go of a following bee does, and noting first keeps the
    // outer event ahead of the inner one in mRaised.
    void Broadcast(cDynamicProp& bee, cQueenBeeBehaviourChangeBroadcastEvent& event) override {
        mRaised.push_back({event.mBehaviour, event.mActor, event.mPosition});
        if (mDeliver) mHandlers.ApplyQueenBeeChange(&bee, event.mBehaviour, event.mActor, event.mPosition);
    }
    int32_t Count(const cDynamicProp* prop) const {
        int32_t count = 0;
        for (const cDynamicProp* broken : mBroken) count += broken == prop ? 1 : 0;
        return count;
    }

    float mNow = 10.0f;
    float mRandom = 0.5f;
    // The pointers from here on are borrowed: the fixture or the test body owns what they point
    // to, and null stands for something that is not there.
    cZombieBeeMaggotManager* mManager = nullptr;
    cGameActor* mLocal = nullptr;
    cGameActor* mEffectHolder = nullptr;
    cGameActor* mPlayers[4] = {};
    bool mHost = true;
    bool mSettled = false;
    bool mDeliver = true;
    cDynamicProp* mJarToSpawn = nullptr;
    cDynamicProp* mHeldJar = nullptr;
    const cZombieInfo* mLeaving = nullptr;
    std::vector<cDynamicProp*> mBroken;
    std::vector<std::pair<cDynamicProp*, int32_t>> mClaims;
    std::vector<cZombieInfo*> mZombieRecords;
    std::vector<cZombieInfo*> mMarked;
    std::vector<tHitInfo> mHits;
    std::vector<tRaised> mRaised;
    cZombieManager mZombies;
    cHandlerServices mHandlers;
};

// Bees reach the world around them through the one pointer that SetQueenBeeServices installs, so
// SetUp puts it in place before any prop exists and TearDown takes it away after both managers are
// gone.
class QueenBeeTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetQueenBeeServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mBees = std::make_unique<cZombieBeeMaggotManager>(&mWorld.Scene());
        // Bees find the table of wingmen, the vents and the path records through GetBeeManager, so
        // the pointer has to be here before the first bee is made.
        mServices.mManager = mBees.get();
        mBeeItem = MakeItem<cQueenBeeItem>("QueenBee");
        mWingmanItem = MakeItem<cQueenBeeItem>("WingmanBee");
        mJarItem = MakeItem<cPhysicsItem>("QueenBeeJar");
        mOtherItem = MakeItem<cPhysicsItem>("Crate");
        for (int32_t i = 0; i < 4; ++i) {
            // The index equals the place in the array, so mPlayers[2] is also the player of claim
            // index 2 and of row 2 in the wingman table.
            mPlayers[i] = std::make_unique<cPlayerActor>(nullptr, 0, i);
            mServices.mPlayers[i] = mPlayers[i].get();
        }
        mServices.mLocal = mPlayers[0].get();
    }
    void TearDown() override {
        // The bodies belong to mBodies and not to the props, so the link is cut before the manager
        // destroys the props and their teardown finds no body that they do not own.
        for (cQueenBee* bee : mBeesMade) bee->GetOwner()->mPhysicsObject = nullptr;
        mBeesMade.clear();
        // The props go first, while the bee manager and the services still stand, so that a bee
        // being destroyed can still reach both.
        mManager.reset();
        mBees.reset();
        cGameObjectFactory::DestroyInstance();
        SetQueenBeeServices(nullptr);
    }
    // The environment manager makes the prop and keeps it, so callers hold a borrowed pointer that
    // is good until TearDown. Position and ready flag are written straight into the transform
    // after creation.
    cDynamicProp* MakeProp(const cBaseItem* item, const COORD3& at = COORD3()) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item->GetName();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mPosition = at;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        return prop;
    }
    // A bee whose model is ready, spawned at a point with its attachments.
    cQueenBee* MakeBee(const cBaseItem* item, const COORD3& at = COORD3(), bool withJar = false) {
        cDynamicProp* prop = MakeProp(item, at);
        prop->mModelInstance = &mInstances.emplace_back();
        prop->mPhysicsObject = &mBodies.emplace_back();
        // Above zero, because a bee without durability counts as dead, as the end of the hunt test
        // shows. In the wingman table this 10 also makes a new bee stronger than the five with
        // lowered health.
        prop->mDurability = 10.0f;
        cQueenBee* bee = prop->GetExtension() != nullptr ? prop->GetExtension()->AsQueenBee() : nullptr;
        if (bee == nullptr) return nullptr;
        // Set anew for each bee, to null if need be, so that a jar made for an earlier bee is not
        // handed out a second time.
        mServices.mJarToSpawn = withJar ? MakeProp(mJarItem.get(), at) : nullptr;
        if (mServices.mJarToSpawn != nullptr) mServices.mJarToSpawn->mModelInstance = &mInstances.emplace_back();
        bee->SpawnAttachments(0);
        mBeesMade.push_back(bee);
        return bee;
    }
    static COORD3 At(const cQueenBee& bee) { return bee.GetOwner()->mTransform->mPosition; }

    gametest::cGameWorld mWorld;
    cBeeWorld mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cZombieBeeMaggotManager> mBees;
    std::unique_ptr<cQueenBeeItem> mBeeItem, mWingmanItem;
    std::unique_ptr<cPhysicsItem> mJarItem, mOtherItem;
    std::unique_ptr<cPlayerActor> mPlayers[4];
    // A deque leaves its elements where they are when it grows at the end, so the addresses given
    // to earlier props stay valid; a vector could move them.
    std::deque<cTransModel> mInstances;
    std::deque<cVelocityBody> mBodies;
    std::vector<cQueenBee*> mBeesMade;
};

TEST_F(QueenBeeTest, AnOrdinaryBeeCarriesAJarAndAWingmanHasNoneAndHunts) {
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(), true);
    ASSERT_NE(bee, nullptr);
    EXPECT_STREQ(bee->GetTypeName(), "QueenBee");
    EXPECT_EQ(bee->GetOwner()->GetExtension()->AsQueenBee(), bee);
    EXPECT_EQ(bee->GetJar(), mServices.mJarToSpawn);
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER);

    // A jar is on offer here too, so the null below shows that the wingman takes none and not that
    // none was to be had.
    cQueenBee* wingman = MakeBee(mWingmanItem.get(), COORD3(), true);
    ASSERT_NE(wingman, nullptr);
    EXPECT_EQ(wingman->GetJar(), nullptr);
    EXPECT_EQ(wingman->GetBehaviour(), cQueenBee::BEHAVIOUR_HUNT);
}

// Every machine applies the same change; 2 and the kinds past 7, a position that is not finite and a
// wingman for an NPC change nothing.
TEST_F(QueenBeeTest, BehaviourChangesTakeTheirPartsAndRefuseWhatNoBeeSends) {
    cQueenBee* bee = MakeBee(mBeeItem.get());
    ASSERT_NE(bee, nullptr);
    const COORD3 point(1.0f, 2.0f, 3.0f);
    cHandlerServices& handlers = mServices.mHandlers;

    // This change goes in through the handler, which is given the prop, and the next ones go
    // straight to the bee; both ways return whether the change was taken.
    EXPECT_TRUE(handlers.ApplyQueenBeeChange(bee->GetOwner(), 1, nullptr, point));
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_RETURN_TO_VENT);
    EXPECT_EQ(bee->mTargetPos, point);

    // Any value but 0, so that the 0 checked below can only come from the start of flight.
    bee->mWanderTime = 3.0f;
    EXPECT_TRUE(bee->ApplyBehaviourChange(6, nullptr, point));
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_RETURN_TO_VENT) << "flying keeps the behaviour";
    EXPECT_NE(bee->mBeeFlags & cQueenBee::FLYING, 0);
    EXPECT_EQ(At(*bee), point);
    EXPECT_EQ(bee->mWanderTime, 0.0f);
    // Kinds 6 and 7 switch the FLYING flag on and off and leave the behaviour alone; 6 also places
    // the bee at the position and restarts its wander time.
    EXPECT_TRUE(bee->ApplyBehaviourChange(7, nullptr, point));
    EXPECT_EQ(bee->mBeeFlags & cQueenBee::FLYING, 0);

    EXPECT_TRUE(bee->ApplyBehaviourChange(3, mPlayers[1].get(), point));
    EXPECT_EQ(bee->GetTarget(), mPlayers[1].get());

    // One bad coordinate is enough for a refusal, whether it is not a number or infinite. That the
    // bee still follows after both loops shows that a refused change leaves no trace.
    const COORD3 bad[] = {COORD3(NAN, 0.0f, 0.0f), COORD3(0.0f, INFINITY, 0.0f)};
    for (const COORD3& position : bad) EXPECT_FALSE(bee->ApplyBehaviourChange(0, nullptr, position));
    // 2 lies inside the accepted range and is refused all the same, 8 is the first kind past it,
    // and -1 needs a check at the lower end too.
    for (int32_t kind : {2, 8, 255, -1}) EXPECT_FALSE(bee->ApplyBehaviourChange(kind, nullptr, point)) << kind;
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_FOLLOW);

    // An actor that is no player has no row in the wingman table, so the change is turned down
    // before anything is claimed.
    cNPCActor npc(nullptr, 0, nullptr, nullptr, nullptr, 0);
    EXPECT_FALSE(bee->ApplyBehaviourChange(4, &npc, point));
    EXPECT_TRUE(mServices.mClaims.empty());
    // The bee comes from the ordinary item, yet this kind makes it a wingman of player 2: the prop
    // is claimed once for that player and the bee takes the first entry of the row.
    EXPECT_TRUE(bee->ApplyBehaviourChange(4, mPlayers[2].get(), point));
    ASSERT_EQ(mServices.mClaims.size(), 1u);
    EXPECT_EQ(mServices.mClaims[0].second, 2);
    EXPECT_EQ(mBees->GetPlayerBee(2, 0), bee);

    // The following bee let go hovers, and starts flying with it.
    EXPECT_TRUE(bee->ApplyBehaviourChange(3, mPlayers[1].get(), point));
    bee->mBeeFlags &= ~cQueenBee::FLYING;
    // Emptied after the bee was set to follow, so that the first event noted below belongs to the
    // letting go.
    mServices.mRaised.clear();
    EXPECT_TRUE(bee->ApplyBehaviourChange(0, nullptr, COORD3(5.0f, 0.0f, 0.0f)));
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER);
    EXPECT_EQ(bee->mTargetPos, COORD3(5.0f, 0.0f, 0.0f));
    ASSERT_FALSE(mServices.mRaised.empty());
    EXPECT_EQ(mServices.mRaised[0].mKind, cQueenBee::BEHAVIOUR_START_FLYING);

    EXPECT_FALSE(handlers.ApplyQueenBeeChange(MakeProp(mOtherItem.get()), 1, nullptr, point)) << "no bee";
}

TEST_F(QueenBeeTest, ASixthWingmanReplacesTheWeakestOfFive) {
    // The lowest health sits in the middle, at entry 2, so a rule that gave up the first or the
    // last entry would fail the test.
    const float healths[] = {5.0f, 3.0f, 1.0f, 4.0f, 2.0f};
    std::vector<cQueenBee*> wingmen;
    for (float health : healths) {
        cQueenBee* bee = MakeBee(mWingmanItem.get());
        ASSERT_NE(bee, nullptr);
        bee->GetOwner()->mDurability = health;
        // Naming a player as target is what enters a wingman in that player's row. The entries
        // fill in the order of the calls, from 0 to 4.
        bee->SetTarget(mPlayers[1].get());
        wingmen.push_back(bee);
    }
    for (int32_t entry = 0; entry < 5; ++entry) EXPECT_EQ(mBees->GetPlayerBee(1, entry), wingmen[entry]);
    cQueenBee* sixth = MakeBee(mWingmanItem.get());
    // The row is full, so the bee with health 1 has to give way, and the newcomer takes over its
    // entry instead of moving the others up.
    sixth->SetTarget(mPlayers[1].get());
    EXPECT_EQ(mBees->GetPlayerBee(1, 2), sixth) << "the entry of health 1";
    EXPECT_EQ(mServices.Count(wingmen[2]->GetOwner()), 1) << "dismissed";
    // The dismissed bee was only noted as broken, so its flags can still be read.
    EXPECT_NE(wingmen[2]->mBeeFlags & cQueenBee::RELEASED, 0);
    // Rows run from 0 to 3 and entries from 0 to 4. One past either end is refused, with -1 for an
    // addition and null for a lookup.
    EXPECT_EQ(mBees->AddPlayerBee(4, sixth), -1);
    EXPECT_EQ(mBees->GetPlayerBee(1, 5), nullptr);
}

// A bee flies home to the nearest vent and goes in strictly closer than 0.3; without a path record
// it flies where it is.
TEST_F(QueenBeeTest, ABeeEntersItsVentOnlyCloserThanThreeTenths) {
    // The far vent is announced first, so a bee that picks the near one has gone by distance and
    // not by order.
    cDynamicProp* far = MakeProp(mOtherItem.get(), COORD3(20.0f, 0.0f, 0.0f));
    cDynamicProp* near = MakeProp(mOtherItem.get(), COORD3(0.0f, 0.0f, 0.0f));
    // The item is a plain crate and the prop's own name says GasVent, so the name is set before
    // the manager is told of the prop.
    far->SetName("GasVent");
    near->SetName("GasVent");
    mBees->OnPropCreated(reinterpret_cast<tAIWord>(far), 0);
    mBees->OnPropCreated(reinterpret_cast<tAIWord>(near), 0);
    ASSERT_EQ(mBees->GetGasVentCount(), 2);

    // At 0.3 from the near vent and 19.7 from the far one, the bee stands exactly on the limit,
    // which does not yet count as inside.
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(0.3f, 0.0f, 0.0f), true);
    ASSERT_NE(bee, nullptr);
    ASSERT_TRUE(bee->ApplyBehaviourChange(1, nullptr, COORD3()));
    bee->Update(0.1f);
    EXPECT_EQ(bee->GetVent(), near);
    ASSERT_NE(bee->GetPathSlot(), nullptr);
    EXPECT_EQ(bee->GetPathSlot()->mBee, bee);
    EXPECT_EQ(bee->mBeeFlags & cQueenBee::DYING, 0) << "exactly 0.3 away";
    EXPECT_GT(bee->GetLinearVelocity().LengthSquared(), 0.0f) << "straight at the vent without a path";
    // The clock stands at 10, 0.2 is the fixed wait and 0.025 the random part at the middle of its
    // range, so the next path search is due at 10.225.
    EXPECT_FLOAT_EQ(bee->mNextPathTime, 10.0f + 0.2f + 0.025f);

    // A hundredth closer is enough. The clock has not moved since the last update, so going into
    // the vent does not wait for the next path search.
    bee->GetOwner()->SetPosition(COORD3(0.29f, 0.0f, 0.0f));
    // Fetched before the update, because a bee that has ended may no longer name its jar.
    cDynamicProp* jar = bee->GetJar();
    bee->Update(0.1f);
    EXPECT_NE(bee->mBeeFlags & cQueenBee::DYING, 0);
    EXPECT_EQ(mServices.Count(bee->GetOwner()), 1);
    EXPECT_EQ(mServices.Count(jar), 1);

    // The path records run out after ten.
    for (int32_t i = 0; i < cZombieBeeMaggotManager::NUM_PATH_RECORDS; ++i)
        mBees->AcquirePathSlot(reinterpret_cast<cQueenBee*>(&mBees) + i + 1);
    // With all the records held under other keys this bee gets none. That must not stop it: it
    // still starts to fly.
    cQueenBee* late = MakeBee(mBeeItem.get(), COORD3(5.0f, 0.0f, 0.0f));
    late->ApplyBehaviourChange(1, nullptr, COORD3());
    late->Update(0.1f);
    EXPECT_EQ(late->GetPathSlot(), nullptr);
    EXPECT_NE(late->mBeeFlags & cQueenBee::FLYING, 0) << "flies where it is";
    for (int32_t i = 0; i < cZombieBeeMaggotManager::NUM_PATH_RECORDS; ++i)
        mBees->ReleasePathSlot(reinterpret_cast<cQueenBee*>(&mBees) + i + 1);

    // A vent that goes takes the bee's hold and its path with it.
    cQueenBee* homing = MakeBee(mBeeItem.get(), COORD3(5.0f, 0.0f, 0.0f));
    homing->ApplyBehaviourChange(1, nullptr, COORD3());
    homing->Update(0.1f);
    ASSERT_EQ(homing->GetVent(), near);
    // One call clears three things: the bee's vent, its path record and the manager's own entry,
    // which takes the vent count from 2 to 1.
    homing->OnPropRemoved(near);
    EXPECT_EQ(homing->GetVent(), nullptr);
    EXPECT_EQ(homing->GetPathSlot(), nullptr);
    EXPECT_EQ(mBees->GetGasVentCount(), 1);
}

TEST_F(QueenBeeTest, AHoveringBeeSnapsBackBeyondItsLeashAndDriftStaysWithinTwo) {
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(1.0f, 1.0f, 1.0f));
    ASSERT_NE(bee, nullptr);
    ASSERT_TRUE(bee->ApplyBehaviourChange(0, nullptr, COORD3(1.0f, 1.0f, 1.0f)));
    bee->Update(0.1f);
    ASSERT_NE(bee->mBeeFlags & cQueenBee::FLYING, 0);
    // The bee is 0.76 from its hover point, beyond the leash. It does not fly back but is put on
    // the point within one update, and the wander time set next starts again from 0.
    bee->GetOwner()->SetPosition(COORD3(1.0f, 1.0f, 1.76f));
    bee->mWanderTime = 0.5f;
    bee->Update(0.1f);
    EXPECT_EQ(At(*bee), COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(bee->mWanderTime, 0.0f);

    mServices.mRandom = 0.9f;  // every drift step upwards
    // One component just below 2, which drift can carry over the limit, and one far beyond it on
    // the negative side, so the limit has to hold in both directions.
    bee->SetLinearVelocity(COORD3(1.99f, -5.0f, 0.0f));
    // Eight short frames draw the same upward step, so the drift piles up in one direction until
    // the clamp holds it at 1.
    for (int32_t frame = 0; frame < 8; ++frame) bee->Update(0.01f);
    EXPECT_FLOAT_EQ(bee->mDrift.x, 1.0f) << "clamped to 1";
    const COORD3 velocity = bee->GetLinearVelocity();
    EXPECT_LE(std::fabs(velocity.x), 2.0f);
    EXPECT_LE(std::fabs(velocity.y), 2.0f);
    EXPECT_LE(std::fabs(velocity.z), 2.0f);
}

// The local player with the bee effect within 15 draws a hovering bee after it (host or offline), and
// the bee hovers over the player once within 1.2192; the effect ended, it hovers where it is.
TEST_F(QueenBeeTest, TheFollowTriggerAndTheArrival) {
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(bee, nullptr);
    // Player 0 is also mLocal, so the holder of the effect is the local player, as the trigger
    // demands.
    mServices.mEffectHolder = mPlayers[0].get();
    // The same bee goes through all the cases, so their order counts: the first fails by distance
    // although this is the host, the second is near enough but not the host, and only the last
    // sets the bee following, which the checks after the loop build on.
    struct tCase {
        float mDistance;
        bool mHost;
        bool mFollows;
    } cases[] = {{15.1f, true, false}, {14.9f, false, false}, {14.9f, true, true}};
    for (const tCase& c : cases) {
        mPlayers[0]->SetPosition(COORD3(c.mDistance, 1.0f, 0.0f));
        mServices.mHost = c.mHost;
        bee->Update(0.1f);
        EXPECT_EQ(bee->GetBehaviour() == cQueenBee::BEHAVIOUR_FOLLOW, c.mFollows) << c.mDistance << c.mHost;
    }
    EXPECT_EQ(bee->GetTarget(), mPlayers[0].get());
    EXPECT_FALSE(mServices.mClaims.empty());

    // The distance is unchanged at 14.9; the settled player alone takes the bee on to the closing
    // state.
    mServices.mSettled = true;
    bee->Update(0.1f);
    EXPECT_EQ(bee->mFollowState, cQueenBee::FOLLOW_CLOSING);
    // The player is 1.2 away horizontally, just within 1.2192, but 4 above the height the bee
    // started at. Arriving shows that height is left out of the distance.
    mPlayers[0]->SetPosition(COORD3(1.2f, 5.0f, 0.0f));
    bee->Update(0.1f);
    EXPECT_EQ(bee->mFollowState, cQueenBee::FOLLOW_ARRIVED);
    EXPECT_FLOAT_EQ(bee->mTargetPos.y, 5.0f + 1.2192f);

    // With no holder the effect is over, and the very next update lets go without waiting for a
    // new event from outside.
    mServices.mEffectHolder = nullptr;
    bee->Update(0.1f);
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER);
}

// A wingman stings the first fitting zombie within 3 horizontally, never a mercenary or looter kind,
// one taking damage, nor one farther; it flies at the prey first, then stings with hit type 46.
TEST_F(QueenBeeTest, AWingmanHuntsOnlyZombiesItMaySting) {
    cQueenBee* bee = MakeBee(mWingmanItem.get(), COORD3(0.0f, 1.5240f, 0.0f));
    ASSERT_NE(bee, nullptr);
    testsupport::cLoneZombie looter, hurt, far, prey;
    looter.mBodyType = 24;
    hurt.GetPriorityCalcInfo()->SetState(MERCSTATE_TAKINGDAMAGE);
    far.StorePosition(COORD3(5.1f, 0.0f, 0.0f));  // 3.1 from where the bee stings
    prey.StorePosition(COORD3(2.0f, 0.0f, 0.0f));
    // The prey is added last. Since the first fitting zombie is taken, reaching it means that the
    // others were passed over, one for its body type, one for its state and one for its distance.
    for (cZombieInfo* zombie : {&looter, &hurt, &far, &prey}) mServices.mZombies.AddUpdatingZombie(zombie);
    bee->Update(0.1f);
    // A wingman without a target takes the local player, and being given that target also enters
    // it in row 0 of the table.
    EXPECT_EQ(bee->GetTarget(), mPlayers[0].get());
    EXPECT_EQ(mBees->GetPlayerBee(0, 0), bee);
    // From 2 away the bee only flies; a sting needs it to be nearly at the prey's place.
    EXPECT_TRUE(mServices.mHits.empty());
    EXPECT_NEAR(bee->GetLinearVelocity().x, 3.0f, 1e-4f) << "towards the prey at hunt speed";

    // Straight over the prey and 0.15 above the riding height of 1.5240, which is close enough.
    // From here the far zombie is 3.1 away, past the limit of 3.
    bee->GetOwner()->SetPosition(COORD3(2.0f, 1.5240f + 0.15f, 0.0f));
    bee->Update(0.1f);
    ASSERT_EQ(mServices.mHits.size(), 1u);
    EXPECT_EQ(mServices.mHits[0].mAttackType, 46);
    EXPECT_EQ(mServices.mHits[0].mVictimZombie, &prey);
    // The hit is credited to the player the wingman serves, while the source names the bee's own
    // prop.
    EXPECT_EQ(mServices.mHits[0].mAttacker, mPlayers[0].get());
    EXPECT_EQ(mServices.mHits[0].mSource, bee->GetOwner());
    // The clock goes from 10 to 10.5, both exact as floats, so this is precisely half a second and
    // still too early. The wait has to be exceeded, which the next 0.01 does.
    mServices.mNow += 0.5f;
    bee->Update(0.1f);
    EXPECT_EQ(mServices.mHits.size(), 1u) << "half a second between stings";
    mServices.mNow += 0.01f;
    bee->Update(0.1f);
    EXPECT_EQ(mServices.mHits.size(), 2u);

    bee->GetOwner()->mDurability = 0.0f;
    bee->Update(0.1f);
    EXPECT_EQ(mBees->GetPlayerBee(0, 0), nullptr) << "a dead wingman leaves the table";
}

// A riding bee sits on its zombie's head, hovers over the zombie that leaves it and ends with the
// zombie that dies.
TEST_F(QueenBeeTest, ARidingBeeHoversWhenItsZombieLeavesAndEndsWhenItDies) {
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(), true);
    ASSERT_NE(bee, nullptr);
    testsupport::cLoneZombie zombie;
    tZombieBodyPart body;
    // A body part with nothing set offers no seat, so the bee falls back on the zombie's position
    // raised by 1.5240: (4, 0, 1) becomes (4, 1.5240, 1).
    zombie.mBodyPart = &body;
    zombie.StorePosition(COORD3(4.0f, 0.0f, 1.0f));
    bee->SetZombie(&zombie);
    bee->SetBehaviour(cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
    bee->Update(0.1f);
    EXPECT_EQ(At(*bee), COORD3(4.0f, 1.5240f, 1.0f)) << "five feet over a zombie without a seat";
    // The zombie stands still, so a second update lets the jar catch up with the place the bee
    // took in the first.
    bee->Update(0.1f);
    EXPECT_EQ(bee->GetJar()->mTransform->mPosition, At(*bee)) << "the jar follows the bee a frame later";

    mServices.mLeaving = &zombie;
    bee->Update(0.1f);
    EXPECT_EQ(bee->GetBehaviour(), cQueenBee::BEHAVIOUR_HOVER);
    EXPECT_EQ(bee->GetZombie(), nullptr);
    // The hover point is 1.2192 above the zombie's own height of 0, not above the 1.5240 at which
    // the bee was riding.
    EXPECT_FLOAT_EQ(bee->mTargetPos.y, 1.2192f);
    EXPECT_EQ(mServices.Count(bee->GetOwner()), 0);

    cQueenBee* rider = MakeBee(mBeeItem.get(), COORD3(), true);
    // The leaving mark has to go first, or this second bee would let go and hover like the one
    // before instead of ending.
    mServices.mLeaving = nullptr;
    rider->SetZombie(&zombie);
    rider->SetBehaviour(cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
    cDynamicProp* jar = rider->GetJar();
    zombie.SetHealth(0.0f);
    rider->Update(0.1f);
    // The ended bee is still there to be updated, because breaking is only noted. The second
    // update must not break it or its jar again.
    rider->Update(0.1f);
    EXPECT_EQ(mServices.Count(rider->GetOwner()), 1) << "once";
    EXPECT_EQ(mServices.Count(jar), 1);
}

TEST_F(QueenBeeTest, ARidingBeeWhoseZombieWasFreedOrReusedEndsAsIfItDied) {
    cQueenBee* rider = MakeBee(mBeeItem.get(), COORD3(), true);
    ASSERT_NE(rider, nullptr);
    testsupport::cLoneZombie zombie;
    tZombieBodyPart body;
    zombie.mBodyPart = &body;
    rider->SetZombie(&zombie);
    rider->SetBehaviour(cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
    // The same object is freed and taken in use again, so the bee's old pointer still leads to a
    // living zombie. The link has to notice by something other than the address that this is no
    // longer its zombie.
    zombie.MarkFree();
    zombie.TakeInUse(0, 0);
    // Asked before any update, so the lookup itself turns the outdated link into null.
    EXPECT_EQ(rider->GetZombie(), nullptr);
    rider->Update(0.1f);
    rider->Update(0.1f);
    EXPECT_EQ(mServices.Count(rider->GetOwner()), 1) << "once";
}

TEST_F(QueenBeeTest, PickingUpTheJarEndsTheBee) {
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(), true);
    ASSERT_NE(bee, nullptr);
    // Kept aside, because the bee gives up its link to the jar when it ends and the checks after
    // that still need the jar.
    cDynamicProp* jar = bee->GetJar();
    ASSERT_NE(jar, nullptr);
    ASSERT_TRUE(bee->ApplyBehaviourChange(0, nullptr, COORD3(0.0f, 2.0f, 0.0f)));
    bee->Update(0.1f);
    EXPECT_EQ(jar->mTransform->mPosition, COORD3(0.0f, 2.0f, 0.0f)) << "the jar hangs at the hover point";
    // All four low bits set means that these meshes of the jar are hidden while it hangs from the
    // bee.
    EXPECT_EQ(jar->mModelInstance->mHiddenMeshes & 0xF, 0xFu);
    EXPECT_NE(jar->mTransform->mFlag & cDynamicProp::FLAG_FROZEN, 0u);

    mServices.mHeldJar = jar;
    bee->Update(0.1f);
    ASSERT_FALSE(mServices.mRaised.empty());
    // The end travels as an event like the other changes. It is applied as soon as it is raised,
    // so flags, broken props and the jar's meshes are already settled when this one update
    // returns.
    EXPECT_EQ(mServices.mRaised.back().mKind, cQueenBee::BEHAVIOUR_END);
    EXPECT_NE(bee->mBeeFlags & cQueenBee::DYING, 0);
    EXPECT_EQ(mServices.Count(bee->GetOwner()), 1);
    EXPECT_EQ(jar->mModelInstance->mHiddenMeshes & 0xF, 0u) << "shown again";
    EXPECT_EQ(bee->GetJar(), nullptr);
}

TEST_F(QueenBeeTest, APeersStateMovesTheBeeOnlyWhenFinite) {
    cQueenBee* bee = MakeBee(mBeeItem.get());
    ASSERT_NE(bee, nullptr);
    EXPECT_TRUE(bee->HandlesNetworkApply());
    // A unit quaternion, since 0.6 squared and 0.8 squared add up to 1, so it can be compared for
    // equality afterwards.
    const QUAT turned(0.0f, 0.6f, 0.0f, 0.8f);
    bee->GetOwner()->mNetBuffers.Next().Fill(4, 0, 0, 0, COORD3(3.0f, 1.0f, 2.0f), turned, COORD3(), COORD3());
    // This call takes the buffered state up into the transform; filling the buffer alone moves
    // nothing.
    bee->SendNetState();
    EXPECT_EQ(At(*bee), COORD3(3.0f, 1.0f, 2.0f));
    EXPECT_EQ(bee->GetOwner()->mTransform->mRotation, turned);
    // A single coordinate that is not a number is enough to have the whole state passed over.
    bee->GetOwner()->mNetBuffers.Next().Fill(4, 0, 0, 0, COORD3(NAN, 1.0f, 2.0f), turned, COORD3(), COORD3());
    bee->SendNetState();
    EXPECT_EQ(At(*bee), COORD3(3.0f, 1.0f, 2.0f));
}

TEST_F(QueenBeeTest, TheSaveRecordRoundTripsAndRefusesWhatIsNotThere) {
    cQueenBee* bee = MakeBee(mBeeItem.get(), COORD3(), true);
    ASSERT_NE(bee, nullptr);
    cDynamicProp* jar = bee->GetJar();
    // The record names the jar by its instance id and not by pointer, so the jar needs one that
    // loading can look up.
    jar->mTransform->mInstanceId = 0x42;
    testsupport::cLoneZombie zombie;
    // The index has to match the place in mZombieRecords, because loading turns the saved index
    // back into a zombie through GetZombieByIndex.
    zombie.mZombieIndex = 1;
    mServices.mZombieRecords = {nullptr, &zombie};
    bee->SetZombie(&zombie);
    bee->SetBehaviour(cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
    bee->SetTarget(mPlayers[3].get());
    bee->mFollowState = cQueenBee::FOLLOW_CLOSING;

    // Larger than the record, so the cursor of 20 shows the real size and not the end of the
    // buffer.
    uint8_t buffer[32] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(bee->SerializeChildren(writer, cursor, 0));
    EXPECT_EQ(cursor, 20u) << "five 32-bit fields";

    // Made without a jar, so the jar it has after loading can only come from the record.
    cQueenBee* copy = MakeBee(mBeeItem.get());
    // The stream is given the 20 bytes written as its size, so this has to come before the cursor
    // is set back to 0.
    cAIMemoryStream reader(buffer, cursor, true);
    cursor = 0;
    ASSERT_TRUE(copy->SerializeChildren(reader, cursor, 0));
    EXPECT_EQ(copy->mFollowState, cQueenBee::FOLLOW_CLOSING);
    EXPECT_EQ(copy->GetZombie(), &zombie);
    EXPECT_EQ(copy->GetBehaviour(), cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
    EXPECT_EQ(copy->GetTarget(), mPlayers[3].get());
    EXPECT_EQ(copy->GetJar(), jar);
    // One mark over writing and reading together: loading a ride marks its zombie, saving does
    // not.
    EXPECT_EQ(mServices.mMarked.size(), 1u);

    // The fields at 4-byte offsets: the zombie, the actor, the jar, the behaviour.
    auto refused = [&](int32_t field, int32_t value) {
        uint8_t bytes[20];
        // Each call starts from the good record and changes one field, so a refusal can only come
        // from that one. The low byte goes first: 0x43 in field 3 puts 0x43 at byte 12 and zeros
        // at 13 to 15.
        std::copy(buffer, buffer + 20, bytes);
        for (int32_t i = 0; i < 4; ++i)
            bytes[field * 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        cQueenBee* target = MakeBee(mBeeItem.get());
        cAIMemoryStream stream(bytes, sizeof(bytes), true);
        uint32_t at = 0;
        const bool ok = target->SerializeChildren(stream, at, 0);
        // Refusing is not enough, nothing may be half loaded either. With a bad behaviour in field
        // 4 the four fields before it are good, and a loader that stored as it read would already
        // hold them.
        return !ok && target->GetZombie() == nullptr && target->GetJar() == nullptr && target->mFollowState == 0;
    };
    EXPECT_TRUE(refused(1, 2)) << "a zombie index outside the records";
    EXPECT_TRUE(refused(2, 14)) << "an actor index past the NPCs";
    EXPECT_TRUE(refused(4, 5)) << "no behaviour of a save";
    EXPECT_TRUE(refused(0, 4)) << "no follow state";
    // The crate has an id of its own to be found by, so it is turned down for what it is and not
    // for being absent.
    cDynamicProp* crate = MakeProp(mOtherItem.get());
    crate->mTransform->mInstanceId = 0x43;
    EXPECT_TRUE(refused(3, 0x43)) << "a jar that is no QueenBeeJar";
    EXPECT_EQ(mBees->GetGasVentCount(), 0);
}

}  // namespace
