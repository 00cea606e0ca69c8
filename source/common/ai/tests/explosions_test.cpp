// Explosives and their explosions: the detonation's lure of the zombies around, the explosion's one
// hit per zombie by its distance from the centre, the freezer bomb's shatter, and an explosive going
// off in a scene reaching the combat manager through the AI manager.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"
#include "source/common/online/p2p/p2pbuffer.h"

namespace {

using testsupport::MakeItem;

// The combat manager with its draws, rays and hits in the test's hands.
class cRecordingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    // Queued draws are handed out in order, and 0.99 once they run out, so a case that lists none
    // still has a fixed outcome.
    float DrawUnit() override {
        if (mDraws.empty()) return 0.99f;
        const float draw = mDraws.front();
        mDraws.pop_front();
        return draw;
    }
    // One answer serves all lines of sight, so a test can wall off the whole blast but not a
    // single victim.
    bool IsBlastLineClear(const COORD3&, const COORD3&) const override { return !mBlocked; }
    // The hit is copied and not applied, so victims keep their health. Hits on actors go to a list
    // of their own, so they can't disturb the counts for zombies. The callback runs before this
    // returns, hence before the blast looks at its next zombie.
    int32_t ProcessBlastHit(tHitInfo& hit) override {
        (hit.mVictimZombie != nullptr ? mHits : mActorHits).push_back(hit);
        if (hit.mVictimZombie != nullptr && mOnZombieHit) mOnZombieHit();
        return 1;
    }
    // Records the zombie without passing the shatter on, so anything else that changes on the
    // zombie was done by the explosion code itself.
    void SendBlastShatter(cGameActor*, cZombieInfo* zombie, cDynamicProp*, const COORD3&) override {
        mShattered.push_back(zombie);
    }
    std::deque<float> mDraws;
    bool mBlocked = false;
    std::vector<tHitInfo> mHits;  // on zombies
    std::vector<tHitInfo> mActorHits;
    std::vector<cZombieInfo*> mShattered;
    // What a zombie's hit sends, in a test that follows it.
    std::function<void()> mOnZombieHit;
};

class ExplosionsTest : public testsupport::cCombatWorldTest<cRecordingCombat> {
protected:
    cZombieInfo* MakeZombie(const COORD3& position, bool updating = true, int32_t bodyType = 0) {
        return testsupport::MakePoolZombie(*mZombies, &mWorld.Scene(), position, bodyType, updating);
    }
    // An explosive of the item at the point.
    cExplosive* MakeExplosive(const cExplosiveItem& item, const COORD3& at) {
        // The item is passed by address, and the freezer test finds that same address on the
        // zombie, so the caller has to keep the item alive as long as the explosive is used. Null
        // comes back when there is no prop or it has no extension.
        cDynamicProp* prop = mWorld.MakeProp(item.GetName(), &item);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        prop->SetPosition(at);
        return prop->GetExtension()->AsExplosive();
    }
    // The radii 6, 4 and 2 and the damage of 80 are what the expected values in the tests are
    // worked out from. The name matters too: some tests pass another one to get a freezer bomb, a
    // rocket or an explosive arrow.
    std::unique_ptr<cExplosiveItem> Firework(const char* name = "Firework") {
        auto item = MakeItem<cExplosiveItem>(name);
        item->mExplodeRadius = 6.0f;
        item->mMediumDamageRadius = 4.0f;
        item->mHeavyDamageRadius = 2.0f;
        item->mMaxDamage = 80.0f;
        return item;
    }

};

TEST_F(ExplosionsTest, EachZombieTakesTheHitItsDistanceFromTheCentreGives) {
    auto item = Firework();
    struct tCase {
        const char* mWhat;
        float mDistance;
        float mHealth;
        int32_t mBodyType;
        bool mBlocked;
        std::vector<float> mDraws;
        bool mHit;
        float mDamage;
        uint32_t mLimbs;
    };
    // Damage falls off linearly to nothing at the outer radius, 80 * (6 - distance) / 6. At 5 that
    // is 13.3, at 3 it is 40 and at 1 it is 66.7. The radius itself is outside, so a zombie at
    // exactly 6 takes no hit. In the leg case the 40 is raised to 100, which is the zombie's
    // health. In the last case 66.7 exceeds a health of 50, and the kill sets the mask 0x80.
    const tCase cases[] = {
        {"exactly at the outer radius", 6.0f, 100.0f, 0, false, {}, false, 0.0f, 0},
        {"between the medium and outer radii", 5.0f, 100.0f, 0, false, {}, true, 80.0f / 6.0f, 0},
        {"behind a wall", 5.0f, 100.0f, 0, true, {}, false, 0.0f, 0},
        {"of a body type the blast passes by", 5.0f, 100.0f, 9, false, {}, false, 0.0f, 0},
        // Inside the medium radius a surviving zombie that draws a leg is killed.
        {"a leg drawn inside the medium radius", 3.0f, 100.0f, 0, false, {0.9f, 0.2f, 0.7f}, true, 100.0f, 1u << 4},
        {"an arm drawn inside the medium radius", 3.0f, 100.0f, 0, false, {0.2f, 0.2f, 0.9f}, true, 40.0f, 1u << 1},
        // A kill inside the heavy radius loses the whole body.
        {"killed inside the heavy radius", 1.0f, 50.0f, 0, false, {}, true, 80.0f * 5.0f / 6.0f, 0x80},
    };
    for (const tCase& c : cases) {
        // Drops the zombies of earlier rounds, which would otherwise stand in this blast as well
        // and add hits.
        mZombies->ClearUpdatingZombies();
        cZombieInfo* zombie = MakeZombie(COORD3(c.mDistance, 0.0f, 0.0f), true, c.mBodyType);
        ASSERT_NE(zombie, nullptr);
        ASSERT_NE(zombie->GetUpdateInfo(), nullptr);
        zombie->mHealth = c.mHealth;
        // The centre is half a unit up, level with a point on the zombie's upright segment. The
        // distance is then purely horizontal and equals the case's mDistance.
        cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.5f, 0.0f));
        ASSERT_NE(explosive, nullptr);
        mCombat->mHits.clear();
        mCombat->mBlocked = c.mBlocked;
        mCombat->mDraws.assign(c.mDraws.begin(), c.mDraws.end());
        mCombat->OnExplosion(nullptr, explosive);
        // An assertion and not an expectation, since the first hit is read just below.
        ASSERT_EQ(mCombat->mHits.size(), c.mHit ? 1u : 0u) << c.mWhat;
        EXPECT_EQ(mCombat->GetLastExplosionCount(), c.mHit ? 1 : 0) << c.mWhat;
        if (!c.mHit) continue;
        const tHitInfo& hit = mCombat->mHits[0];
        EXPECT_EQ(hit.mVictimZombie, zombie) << c.mWhat;
        EXPECT_EQ(hit.mAttackType, cCombatManager::EXPLOSION_ATTACK_TYPE) << c.mWhat;
        EXPECT_TRUE(hit.mFromObject) << c.mWhat;
        EXPECT_EQ(hit.mSource, explosive->GetOwner()) << c.mWhat;
        EXPECT_EQ(hit.mReaction, 34) << c.mWhat;
        EXPECT_EQ(hit.mDeathReaction, 34) << c.mWhat;
        EXPECT_NEAR(hit.mDamage, c.mDamage, 1e-3f) << c.mWhat;
        EXPECT_EQ(hit.mLimbMask, c.mLimbs) << c.mWhat;
        // The nearest point of the zombie's upright segment is at the centre's height.
        EXPECT_NEAR(hit.mContactPoint.x, c.mDistance, 1e-4f) << c.mWhat;
        EXPECT_NEAR(hit.mContactPoint.y, 0.5f, 1e-4f) << c.mWhat;
        // The impact points away from the centre. The zombie stands on the positive x side, so it
        // is pushed along x.
        EXPECT_NEAR(hit.mImpactDirection.x, 1.0f, 1e-4f) << c.mWhat;
    }
}

TEST_F(ExplosionsTest, AFreezerBombShattersOnlyInsideItsHeavyRadiusAndFreezesBeyond) {
    auto item = Firework("FreezerBomb");
    cGameActor thrower(&mWorld.Scene());
    // At distance 1 this one is inside the heavy radius of 2; the other, at 3, is beyond it but
    // within the outer 6.
    cZombieInfo* near = MakeZombie(COORD3(1.0f, 0.0f, 0.0f));
    cZombieInfo* far = MakeZombie(COORD3(0.0f, 0.0f, 3.0f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.5f, 0.0f));
    ASSERT_NE(explosive, nullptr);
    mCombat->OnExplosion(&thrower, explosive);
    ASSERT_EQ(mCombat->mShattered.size(), 1u);
    EXPECT_EQ(mCombat->mShattered[0], near);
    // The shatter call is only recorded here, so the frozen state and the freezing item were set
    // by the explosion itself.
    EXPECT_EQ(near->GetUpdateInfo()->mFreezeState, tZombieUpdateInfo::FREEZE_STATE_FROZEN);
    EXPECT_EQ(near->GetUpdateInfo()->mFreezeItem, item.get());
    // The shattered zombie takes no hit; the farther one freezes by its falloff.
    ASSERT_EQ(mCombat->mHits.size(), 1u);
    const tHitInfo& hit = mCombat->mHits[0];
    EXPECT_EQ(hit.mVictimZombie, far);
    // The falloff at 3 of 6 is (6 - 3) / 6 = 0.5, and it scales both the rate and the time.
    EXPECT_NEAR(hit.mFreezeRate, 0.5f * cCombatManager::FREEZER_RATE_FACTOR, 1e-4f);
    EXPECT_NEAR(hit.mFreezeTime, 0.5f * cCombatManager::FREEZER_TIME_FACTOR, 1e-4f);
    // The shattered zombie counts as well, although it has no entry among the hits.
    EXPECT_EQ(mCombat->GetLastExplosionCount(), 2);
}

TEST_F(ExplosionsTest, AnActorInsideTheBlastTakesTheItemsAttackTypeUnlessTheItemSparesActors) {
    auto item = Firework();
    item->mAttackType = 7;
    cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(explosive, nullptr);
    cGameActor near(&mWorld.Scene());
    near.SetPosition(COORD3(0.0f, 0.0f, 3.0f));
    cGameActor far(&mWorld.Scene());
    // Exactly at the outer radius, which is outside for actors just as it is for zombies.
    far.SetPosition(COORD3(0.0f, 0.0f, 6.0f));
    EXPECT_TRUE(mCombat->ExplodeOnActor(nullptr, explosive, &near));
    EXPECT_FALSE(mCombat->ExplodeOnActor(nullptr, explosive, &far));
    ASSERT_EQ(mCombat->mActorHits.size(), 1u);
    const tHitInfo& hit = mCombat->mActorHits[0];
    EXPECT_EQ(hit.mVictim, &near);
    // Actors receive the item's own attack type, where zombies receive EXPLOSION_ATTACK_TYPE.
    EXPECT_EQ(hit.mAttackType, 7);
    EXPECT_TRUE(hit.mFromObject);
    EXPECT_EQ(hit.mSource, explosive->GetOwner());
    mCombat->mBlocked = true;
    EXPECT_FALSE(mCombat->ExplodeOnActor(nullptr, explosive, &near));
    // The wall is taken away again so that the item's flag is the sole reason for the next
    // refusal.
    mCombat->mBlocked = false;
    item->mCannotHitActors = true;
    EXPECT_FALSE(mCombat->ExplodeOnActor(nullptr, explosive, &near));
    // None of the three refusals recorded a hit.
    EXPECT_EQ(mCombat->mActorHits.size(), 1u);
}

TEST_F(ExplosionsTest, TheLureKeepsTheFiveNearestOfTheFirstTwentyFiveAndBlocksTheRest) {
    auto item = Firework();
    // Thirty zombies inside the radius, the first in the array the farthest; the eighth is dead and
    // the eleventh a kind that is never blocked.
    std::vector<cZombieInfo*> made;
    // Distances run from 5.0 for the first down to 2.1 for the last, all inside the radius of 6.
    // The five nearest zombies thus come after the first 25 in the array, which separates the
    // nearest of the candidates from the nearest of all.
    for (int32_t n = 0; n < 30; ++n) {
        cZombieInfo* zombie =
            MakeZombie(COORD3(5.0f - 0.1f * static_cast<float>(n), 0.0f, 0.0f), false, n == 10 ? 23 : 0);
        ASSERT_NE(zombie, nullptr);
        made.push_back(zombie);
    }
    made[24]->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
    // One zombie outside the lure already asks to keep updating: the explosion leaves it so.
    cZombieInfo* outside = MakeZombie(COORD3(30.0f, 0.0f, 0.0f), false);
    // The same flag that the lure sets, but set by someone else, so it can be seen whether the
    // explosion clears more than it set.
    outside->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST, true);
    cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(explosive, nullptr);
    const auto lured = [](cZombieInfo* zombie) {
        return zombie->GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST);
    };
    const auto blocked = [](cZombieInfo* zombie) { return zombie->mDesiredState == ZOMBIESTATE_BLOCKED; };

    // The first call reports 0 and the second, further down, FUSE_DETONATING; a caller can tell
    // from this whether the detonation had already begun.
    EXPECT_EQ(explosive->Detonate(), 0);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_DETONATING);
    ASSERT_EQ(explosive->GetLuredCount(), 5);
    // The nearest of the first 25 are 24 (dead, passed over), 23, 22, 21, 20 and 19.
    for (int32_t n = 0; n < 30; ++n) {
        // Zombie 24 is the nearest candidate at 2.6 but dead, so the five places go to 23 down to
        // 19, at 2.7 to 3.1.
        const bool shouldLure = n >= 19 && n <= 23;
        // Blocking starts after the last candidate the lure looked at, so no lured zombie is blocked.
        const bool shouldBlock = n < 19 && n != 10;
        EXPECT_EQ(lured(made[n]), shouldLure) << n;
        EXPECT_EQ(blocked(made[n]), shouldBlock) << n;
    }
    EXPECT_FALSE(blocked(made[24]));  // dead
    // The five beyond the twenty-fifth were never candidates.
    for (int32_t n = 25; n < 30; ++n) EXPECT_FALSE(lured(made[n]) || blocked(made[n])) << n;

    // A second detonation lures nothing more.
    EXPECT_EQ(explosive->Detonate(), cExplosive::FUSE_DETONATING);
    EXPECT_EQ(explosive->GetLuredCount(), 5);
    // Exploding releases the lured zombies by withdrawing their requests and emptying the list.
    // The outside zombie was not on that list, so its request remains.
    explosive->Explode();
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_EXPLODED);
    EXPECT_EQ(explosive->GetLuredCount(), 0);
    for (cZombieInfo* zombie : made) EXPECT_FALSE(lured(zombie));
    EXPECT_TRUE(lured(outside));
}

TEST_F(ExplosionsTest, DisarmAndTheSetOffTestsFollowTheStateAndTheHolder) {
    auto item = Firework();
    item->mCanExplodeInExplosion = true;
    item->mCanExplodeOnCollision = true;
    cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(explosive, nullptr);
    tPropTransform& transform = *explosive->GetOwner()->mTransform;
    // Besides the item's two permissions, the prop is marked as in the world and given the
    // collision fuse, so that being held is the only thing that changes in the checks that follow.
    transform.mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
    transform.mFlag |= cExplosive::FLAG_COLLISION_FUSE;
    EXPECT_TRUE(explosive->CanExplodeInExplosion());
    EXPECT_TRUE(explosive->CanExplodeOnCollision());
    cGameActor holder(&mWorld.Scene());
    explosive->mHolder.SetActor(&holder);
    EXPECT_FALSE(explosive->CanExplodeInExplosion());
    EXPECT_FALSE(explosive->CanExplodeOnCollision());
    // The holder goes first, so that the refusal after Ignite is due to the burning fuse alone.
    explosive->mHolder.Clear();

    explosive->Ignite(5.0f);
    EXPECT_FALSE(explosive->CanExplodeInExplosion());  // already burning
    // A burning fuse can be put out: the state returns to idle and the lit flag goes with it.
    explosive->Disarm();
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_IDLE);
    EXPECT_EQ(transform.mFlag2 & cExplosive::FLAG2_LIT, 0u);
    explosive->Detonate();
    // Once detonation has begun, disarming changes nothing.
    explosive->Disarm();
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_DETONATING);
    // The update is what carries a detonating explosive on to exploded, and that state can't be
    // disarmed either.
    explosive->Update(0.1f);
    explosive->Disarm();
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_EXPLODED);
}

// A contact sets off an explosive that goes off on impact while it lies free and is not going off yet.
TEST_F(ExplosionsTest, AContactSetsOffAnExplosiveThatGoesOffOnImpact) {
    // The first row meets all the conditions and the last three each break one: the item's
    // permission, the prop's fuse flag, or lying free. The lit row shows that a burning fuse
    // doesn't prevent it.
    const struct {
        const char* mName;
        bool mOnCollision;
        bool mFuseFlag;
        bool mHeld;
        bool mLit;
        bool mDetonated;
    } cases[] = {
        {"goes off on impact", true, true, false, false, true},
        {"lit, still goes off", true, true, false, true, true},
        {"the item does not", false, true, false, false, false},
        {"no impact fuse", true, false, false, false, false},
        {"held", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        auto item = Firework();
        item->mCanExplodeOnCollision = c.mOnCollision;
        cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(explosive, nullptr) << c.mName;
        if (c.mFuseFlag) explosive->GetOwner()->mTransform->mFlag |= cExplosive::FLAG_COLLISION_FUSE;
        cGameActor holder(&mWorld.Scene());
        if (c.mHeld) explosive->mHolder.SetActor(&holder);
        // The fuse has 5 s to run and no update follows, so a detonation here can't come from the
        // fuse running out.
        if (c.mLit) explosive->Ignite(5.0f);
        // The contact arrives through the base type, so the call has to reach the explosive's own
        // handling.
        cDynamicPropExtension* object = explosive;
        object->OnContact(nullptr, nullptr);
        EXPECT_EQ(explosive->GetFuseState() == cExplosive::FUSE_DETONATING, c.mDetonated) << c.mName;
        // The actor ends with this round of the loop while the explosive still refers to it, so
        // the reference is dropped here.
        explosive->mHolder.Clear();
    }
}

TEST_F(ExplosionsTest, AnExplosiveGoingOffInTheSceneReachesTheCombatManagersExplosion) {
    auto item = Firework();
    cZombieInfo* zombie = MakeZombie(COORD3(2.5f, 0.0f, 0.0f));
    ASSERT_NE(zombie, nullptr);
    cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.5f, 0.0f));
    ASSERT_NE(explosive, nullptr);
    // Taken from the scene's AI manager, because that is the route an explosive uses when it goes
    // off by itself.
    cCombatManager* combat = mWorld.Scene().GetAIManager()->GetCombatManager();
    ASSERT_NE(combat, nullptr);
    explosive->Detonate();
    // Detonate only changes the state and lures; the blast comes with this update. The zombie at
    // 2.5 is within the outer radius of 6, which gives the count of 1.
    explosive->Update(0.1f);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_EXPLODED);
    EXPECT_EQ(combat->GetLastExplosionCount(), 1);
}

}  // namespace

namespace {

// A rocket that strikes an actor goes off; an explosive arrow only when it strikes a boss; any other
// explosive only hits.
TEST_F(ExplosionsTest, ARocketGoesOffOnAnyActorItStrikesAndAnExplosiveArrowOnlyOnABoss) {
    // The item's name decides the kind. The arrow appears with and without a boss because that
    // alone changes its result, while the firework stays intact even on a boss.
    const struct {
        const char* mName;
        bool mBoss;
        bool mDetonated;
    } cases[] = {
        {"BazookaRocket", false, true}, {"BazookaRocket", true, true},  {"Arrow_explosive", false, false},
        {"Arrow_explosive", true, true}, {"Firework", true, false},
    };
    for (const auto& c : cases) {
        auto item = Firework(c.mName);
        cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 1.0f, 0.0f));
        ASSERT_NE(explosive, nullptr) << c.mName;
        cGameActor actor(&mWorld.Scene());
        actor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // A boss is recognised by the role and the control state together; a plain actor keeps its
        // defaults.
        if (c.mBoss) {
            actor.mRole = ROLE_NPC;
            actor.mControlState = 2;
        }
        mCombat->OnObjectHitActor(&actor, explosive->GetOwner(), COORD3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(explosive->GetFuseState() == cExplosive::FUSE_DETONATING, c.mDetonated)
            << c.mName << (c.mBoss ? " on a boss" : " on an actor");
    }
}

// A connected session whose event ring the room check reads: each zombie the blast hits sends its
// events into the ring, as the hit's broadcasts do through the session.
class cRoomedHitServices : public cHitServices {
public:
    // The buffer is borrowed, not owned, and has to outlive this object.
    explicit cRoomedHitServices(cP2PBuffer* buffer) : mBuffer(buffer) {}
    // The blast asks this before each zombie, so the answer reflects the events that earlier hits
    // have already stored.
    bool HasEventRoom(int32_t units) override { return mBuffer->HasEventRoom(units); }
    cP2PBuffer* mBuffer;
};

class cAnyMesh : public cP2PConnMesh {
public:
    // The session only needs a mesh to be present. The events of this test go straight into the
    // buffer, so there is nothing to broadcast.
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

// With room for 50 events in a ring of 160, a blast over five zombies hits two (20 events each), stops
// at the third with its log line, and every event it sent found a slot.
TEST_F(ExplosionsTest, InACoopSessionTheBlastStopsAtTheFirstZombieWhoseEventsWouldOverrunTheRing) {
    // The buffer keeps pointers to these two, so they are declared before it and are destroyed
    // after it.
    cLinkManager links;
    cNetworkFileSystem files;
    cP2PBuffer::tInit init;
    init.mHeap = 0;
    init.mZombieCapacity = 300;
    init.mEventCapacity = 160;
    init.mPlayerCapacity = 14;
    init.mPropCapacity = 300;
    init.mNFSCapacity = 200;
    init.mVoiceCapacity = 50;
    init.mLinkManager = &links;
    init.mNetworkFileSystem = &files;
    cP2PBuffer buffer(init);
    buffer.Start();
    tSendDestinations to;
    to.mAddrs[to.mCount++] = tUnitAddress{0x7F000003u, 4000};
    tBroadcastMessage message;
    message.mFlags = tBroadcastMessage::FLAG_NO_POSITION | 1u;
    const uint8_t byte[1] = {0x42};
    int32_t refused = 0;
    const auto send = [&](int32_t events) {
        // StoreEvent answers null when it finds no slot. Counting these shows afterwards whether
        // anything was lost.
        for (int32_t n = 0; n < events; ++n) refused += buffer.StoreEvent(message, byte, to) == nullptr ? 1 : 0;
    };
    // Fills 110 of the 160 slots. Nothing in this test empties the ring, so exactly 50 stay free.
    send(160 - 50);
    ASSERT_EQ(refused, 0);
    // The zombies stand in a row at x = 3 with z from -2 to 2. The farthest is about 3.6 away,
    // well inside the radius of 6, so distance spares none of them.
    for (int32_t n = 0; n < 5; ++n) ASSERT_NE(MakeZombie(COORD3(3.0f, 0.0f, -2.0f + n)), nullptr);
    auto item = Firework();
    cExplosive* explosive = MakeExplosive(*item, COORD3(0.0f, 0.5f, 0.0f));
    ASSERT_NE(explosive, nullptr);
    mCombat->mDraws.assign(64, 0.99f);
    // Each hit's events go out before the next zombie is weighed.
    mCombat->mOnZombieHit = [&] { send(cCombatManager::EXPLOSION_EVENT_UNITS); };
    cRoomedHitServices services(&buffer);
    mWorld.Scene().GetAIManager()->SetHitServices(&services);
    cAnyMesh mesh;
    // The session state is global and now points at a local mesh. No assertion that could leave
    // the test stands between here and the two calls that undo it.
    SetOnlineSessionState(false, &mesh);
    testing::internal::CaptureStdout();
    mCombat->OnExplosion(nullptr, explosive);
    const std::string log = testing::internal::GetCapturedStdout();
    // The mesh and the services are both locals, so the session and the AI manager let go of them
    // before the checks and before they are destroyed.
    SetOnlineSessionState(true, nullptr);
    mWorld.Scene().GetAIManager()->SetHitServices(nullptr);
    EXPECT_EQ(mCombat->mHits.size(), 2u);
    EXPECT_EQ(mCombat->GetLastExplosionCount(), 2);
    EXPECT_NE(log.find("Limiting zombies affected by explosion to 2 to avoid event buffer overrun\n"), std::string::npos)
        << log;
    EXPECT_EQ(refused, 0) << "the ring never overran";
    // 110 + 2 * 20 = 150 events are queued, within the capacity.
    EXPECT_LE(buffer.GetEventSendInfo().mQueued, 160);
}

}  // namespace
