// Particle hits: the kind of a spray or thrown liquid decides the "particle_blob" hit a zombie or a
// player takes, a push, or nothing; a player's own spray never strikes him.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Stands in for the last step of the combat manager's particle handling. The inherited handlers
// still choose the kind and fill in the hit, but their virtual call ends here, where the hit is
// kept and not carried out. A test can therefore read what was decided, and one case's hit does
// not change the actors for the next.
class cRecordingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    int32_t ProcessParticleHit(tHitInfo& hit) override {
        // The hit comes by reference, so a copy is stored that stays readable after the handler
        // has returned.
        mHits.push_back(hit);
        return 1;
    }
    std::vector<tHitInfo> mHits;
};

class ParticleHitsTest : public testsupport::cCombatWorldTest<cRecordingCombat> {
protected:
    // GoogleTest calls only the most derived SetUp, so the base version, which prepares the world
    // the tests use, has to be called by hand.
    void SetUp() override {
        cCombatWorldTest::SetUp();
        mSpray = MakeItem<cUtilityItem>("Spray");
    }
    // Gives a living zombie with health 100, or null when the pool yields none, so callers assert
    // the result before using it. The default body type in most tests is 0, an ordinary zombie.
    cZombieInfo* MakeZombie(int32_t bodyType, const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        cZombieInfo* zombie = testsupport::MakePoolZombie(*mZombies, &mWorld.Scene(), at, bodyType, true);
        if (zombie != nullptr) zombie->SetHealth(100.0f);
        return zombie;
    }
    // The prop is made from the fixture's one shared item, and its instance id is what a particle
    // later names as its source.
    cDynamicProp* Spray(const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        cDynamicProp* prop = mWorld.MakeProp("Spray", mSpray.get());
        prop->SetPosition(at);
        return prop;
    }

    // The definition behind the props from Spray; it is owned here, while the props are given a
    // plain pointer, so it must outlive their use.
    std::unique_ptr<cUtilityItem> mSpray;
};

// Three things must agree before a hit is made: the kind is in the table, the kind reaches that
// body, and the zombie is alive. Kind 14 strikes body 0 but not 5 or 23, while kind 23 strikes
// body 23 but not 22 or 28. A kind and a body type may share the number 23 without being related.
TEST_F(ParticleHitsTest, AZombieTakesTheStandardParticleHitOnlyForItsKindsAndBodies) {
    struct tCase {
        const char* mWhat;
        int32_t mKind;
        int32_t mBodyType;
        float mHealth;
        bool mHit;
    } cases[] = {
        {"kind 14 on an ordinary zombie", 14, 0, 100.0f, true},
        {"kind 92 on an ordinary zombie", 92, 0, 100.0f, true},
        {"kind 4 is no kind of the table", 4, 0, 100.0f, false},
        {"kind 14 passes a mercenary by", 14, 23, 100.0f, false},
        {"kind 23 reaches a mercenary", 23, 23, 100.0f, true},
        {"kind 23 passes the looter by", 23, 22, 100.0f, false},
        {"kind 23 passes a gas zombie by", 23, 28, 100.0f, false},
        {"kind 14 passes body kind 5 by", 14, 5, 100.0f, false},
        {"kind 14 on a dead zombie", 14, 0, 0.0f, false},
    };
    cDynamicProp* spray = Spray();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mHits.clear();
        cZombieInfo* zombie = MakeZombie(c.mBodyType);
        ASSERT_NE(zombie, nullptr);
        // Overrides the 100 that MakeZombie set; the last row's 0 makes the zombie dead before the
        // particle arrives.
        zombie->SetHealth(c.mHealth);
        cCombatManager::tParticleHit particle;
        particle.mKind = c.mKind;
        particle.mZombie = zombie;
        particle.mDirection = COORD3(1.0f, 0.0f, 0.0f);
        particle.mSourcePropId = spray->GetInstanceId();
        // The notification takes the particle's address as a plain word, so the local struct has
        // to stay alive for the length of the call. Most other tests call the handler directly.
        mCombat->OnNotify107(reinterpret_cast<tAIWord>(&particle));
        ASSERT_EQ(mCombat->mHits.size(), c.mHit ? 1u : 0u);
        if (!c.mHit) continue;
        const tHitInfo& hit = mCombat->mHits[0];
        EXPECT_EQ(hit.mVictimZombie, zombie);
        EXPECT_EQ(hit.mAttackType, tHitInfo::HIT_TYPE_BLOB);
        EXPECT_EQ(hit.mReaction, cCombatManager::PARTICLE_HIT_REACTION);
        // The hit carries a reaction but no damage of its own.
        EXPECT_EQ(hit.mDamage, 0.0f);
        EXPECT_EQ(hit.mSourcePropId, spray->GetInstanceId());
        EXPECT_FLOAT_EQ(hit.mImpactDirection.x, 1.0f);
    }
}

// No source prop id is set here, so the attacker can come only from mOwnerId. An id that finds no
// player still produces a hit, with a null attacker, so code that consumes the hit must allow for
// that.
TEST_F(ParticleHitsTest, WithoutASourcePropTheAttackerIsThePresentPlayerTheOwnerIdNames) {
    cGameActor* player = mWorld.ActivePlayer(0);
    struct tCase {
        const char* mWhat;
        int32_t mOwnerId;
        cGameActor* mAttacker;
    } cases[] = {
        {"player 0", 0, player},
        // Network ids run to 13; one that names no present player gives no attacker.
        {"an id naming nobody", 9, nullptr},
        {"an id out of every range", 99, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mHits.clear();
        cCombatManager::tParticleHit particle;
        particle.mKind = 15;
        particle.mZombie = MakeZombie(0);
        particle.mOwnerId = c.mOwnerId;
        mCombat->OnParticleHitZombie(particle);
        ASSERT_EQ(mCombat->mHits.size(), 1u);
        EXPECT_EQ(mCombat->mHits[0].mAttacker, c.mAttacker);
    }
}

// The push falls off linearly as 0.2 * (1 - distance / 3): 1.5 away gives 0.1 and 3.0 gives 0. At
// 4.0 the formula alone would turn negative and pull the zombie back, so the expected push stays
// at 0.
TEST_F(ParticleHitsTest, AKind32ParticlePushesTheZombieLessTheFartherItsSourceStands) {
    struct tCase {
        float mSourceDistance;
        float mPush;
    } cases[] = {{0.0f, 0.2f}, {1.5f, 0.1f}, {3.0f, 0.0f}, {4.0f, 0.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mSourceDistance);
        // A new zombie at the origin for each row, so that the pushes do not add up.
        cZombieInfo* zombie = MakeZombie(0, COORD3(0.0f, 0.0f, 0.0f));
        // The source stands off along x while the particle flies along z. Movement in z alone
        // shows that the particle's direction steers the push and the source's distance only
        // scales it.
        cDynamicProp* source = Spray(COORD3(-c.mSourceDistance, 0.0f, 0.0f));
        cCombatManager::tParticleHit particle;
        particle.mKind = 32;
        particle.mZombie = zombie;
        particle.mDirection = COORD3(0.0f, 0.0f, 1.0f);
        particle.mSourcePropId = source->GetInstanceId();
        mCombat->OnParticleHitZombie(particle);
        EXPECT_NEAR(zombie->GetPosition().z, c.mPush, 1e-5f);
        EXPECT_NEAR(zombie->GetPosition().x, 0.0f, 1e-5f);
    }
    // Checked after all the rows: this kind pushes instead of making a hit, even where the push is
    // 0.
    EXPECT_TRUE(mCombat->mHits.empty());
}

TEST_F(ParticleHitsTest, APlayerTakesASpraysHitWithBothResultFlagsButNeverFromHisOwnSpray) {
    cGameActor* player = mWorld.ActivePlayer(0);
    cDynamicProp* spray = Spray();
    struct tCase {
        const char* mWhat;
        int32_t mKind;
        int32_t mOwnerNetworkId;
        bool mHit;
    } cases[] = {
        {"kind 10 from another player", 10, 1, true},
        {"kind 102 from another player", 102, 1, true},
        {"kind 10 that the player sprayed himself", 10, 0, false},
        {"kind 47 makes no hit", 47, 1, false},
        {"kind 4 makes no hit", 4, 1, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mHits.clear();
        // The handler reports back through this caller-owned pair of bytes, zeroed for each case
        // so that a hit in one row cannot leave flags for the next.
        uint8_t result[2] = {0, 0};
        cCombatManager::tParticleHit particle;
        particle.mKind = c.mKind;
        particle.mActor = player;
        particle.mResult = result;
        particle.mSourcePropId = spray->GetInstanceId();
        // The own-spray rule compares this network id with the struck player's: 0 is player 0
        // himself and gives no hit, 1 is somebody else.
        particle.mOwnerNetworkId = c.mOwnerNetworkId;
        particle.mDamageReduction = 0.25f;
        mCombat->OnNotify108(reinterpret_cast<tAIWord>(&particle));
        ASSERT_EQ(mCombat->mHits.size(), c.mHit ? 1u : 0u);
        // Both flags must be 1 exactly when a hit is expected; for the other rows it is enough
        // that they are not both set.
        EXPECT_EQ(result[0] == 1 && result[1] == 1, c.mHit);
        if (!c.mHit) continue;
        EXPECT_EQ(mCombat->mHits[0].mVictim, player);
        EXPECT_EQ(mCombat->mHits[0].mAttackType, tHitInfo::HIT_TYPE_BLOB);
        // The particle's kind travels on in the hit, so later code can still tell kind 10 from
        // kind 102 though the attack type is the same.
        EXPECT_EQ(mCombat->mHits[0].mCollisionKind, c.mKind);
        EXPECT_FLOAT_EQ(mCombat->mHits[0].mDamageReduction, 0.25f);
    }
}

// The game's object services with zombies of a full skeleton, so that a prop can be held on a bone.
class cSkeletonServices : public cGameGameObjectServices {
public:
    int32_t GetZombieBoneCount(const cZombieInfo&) override { return 40; }
};

// A looter's spray (kind 23) reaches a player only from a prop a looter holds; kind 47 strikes nobody
// and holds the zombies' own events off for 5.0 s.
TEST_F(ParticleHitsTest, ALooterSprayStrikesOnlyFromALootersHandsAndKind47HoldsTheZombieEventsOff) {
    cGameObjectServices* installed = &GetGameObjectServices();
    cSkeletonServices skeletons;
    // The services are global and skeletons is a local object, so the installed ones are put back
    // below, once the cases that attach props are done.
    SetGameObjectServices(&skeletons);
    cGameActor* player = mWorld.ActivePlayer(0);
    auto can = MakeItem<cPlayerWeaponItem>("LooterSpray");
    cZombieInfo* looter = MakeZombie(cCombatManager::LOOTER_BODY_TYPE);
    cZombieInfo* walker = MakeZombie(0);
    ASSERT_NE(looter, nullptr);
    ASSERT_NE(walker, nullptr);
    struct tCase {
        const char* mWhat;
        cZombieInfo* mHolder;
        bool mHit;
    } cases[] = {
        {"held by a looter", looter, true},
        {"held by an ordinary zombie", walker, false},
        {"held by no zombie", nullptr, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mHits.clear();
        // Each case gets its own prop, so the last one has never been held and cannot pass on an
        // earlier holder.
        cDynamicProp* spray = mWorld.MakeProp("LooterSpray", can.get());
        ASSERT_NE(spray->GetExtension(), nullptr);
        cPortableProp* portable = spray->GetExtension()->AsPortableProp();
        ASSERT_NE(portable, nullptr);
        if (c.mHolder != nullptr) {
            tPortableAttachInfo attach;
            attach.mZombie = c.mHolder;
            attach.mAttachPoint = 0;
            ASSERT_TRUE(portable->AttachToZombie(attach));
        }
        cCombatManager::tParticleHit particle;
        particle.mKind = cCombatManager::PARTICLE_KIND_LOOTER_SPRAY;
        particle.mActor = player;
        particle.mSourcePropId = spray->GetInstanceId();
        // An owner other than the struck player keeps the own-spray rule out of play, leaving the
        // holder to decide the outcome.
        particle.mOwnerNetworkId = 1;
        mCombat->OnParticleHitActor(particle);
        ASSERT_EQ(mCombat->mHits.size(), c.mHit ? 1u : 0u);
        // The particle itself names no zombie; the attacker is found through the source prop and
        // whoever holds it.
        if (c.mHit) { EXPECT_EQ(mCombat->mHits[0].mAttackerZombie, looter); }
        if (c.mHolder != nullptr) portable->DetachFromZombie();
    }
    SetGameObjectServices(installed);
    cZombieEventsManager* events = mWorld.Scene().GetAIManager()->GetZombieEventsManager();
    ASSERT_NE(events, nullptr);
    mWorld.Scene().SetElapsedSeconds(100.0f);
    // The cooldown must be over beforehand, or the false result after the particle would prove
    // nothing.
    ASSERT_TRUE(events->IsAttackCooldownOver());
    cCombatManager::tParticleHit particle;
    particle.mKind = cCombatManager::PARTICLE_KIND_ZOMBIE_EVENTS;
    particle.mActor = player;
    // No source prop is given, so this kind takes effect without one.
    mCombat->OnParticleHitActor(particle);
    EXPECT_FALSE(events->IsAttackCooldownOver());
    // The hold starts at 100.0 and lasts 5.0 s, so it ends at 105.0; 105.5 is clearly past it.
    mWorld.Scene().SetElapsedSeconds(105.5f);
    EXPECT_TRUE(events->IsAttackCooldownOver());
}

// A freezing spray (kinds 55 and 56) freezes an ordinary zombie a step further at each hit.
TEST_F(ParticleHitsTest, AFreezingSprayBuildsAnOrdinaryZombiesFrostStepByStep) {
    // One zombie takes both hits, unlike the tests that make a new one for each case, because the
    // second level builds on the first.
    cZombieInfo* zombie = MakeZombie(0);
    ASSERT_NE(zombie, nullptr);
    ASSERT_NE(zombie->GetUpdateInfo(), nullptr);
    cDynamicProp* spray = Spray();
    // The first hit jumps straight to the minimum level, and the second adds one step to it.
    const float levels[] = {cCombatManager::PARTICLE_FREEZE_MINIMUM,
                            cCombatManager::PARTICLE_FREEZE_MINIMUM + cCombatManager::PARTICLE_FREEZE_STEP};
    for (int32_t n = 0; n < 2; ++n) {
        cCombatManager::tParticleHit particle;
        // Kind 55 comes first and 56 second, which also shows that both kinds raise the same level
        // and do not each keep their own.
        particle.mKind = 55 + n;
        particle.mZombie = zombie;
        particle.mSourcePropId = spray->GetInstanceId();
        mCombat->OnParticleHitZombie(particle);
        EXPECT_EQ(zombie->GetUpdateInfo()->mFreezeState, tZombieUpdateInfo::FREEZE_STATE_BUILDING);
        EXPECT_FLOAT_EQ(zombie->GetUpdateInfo()->mTargetFreezeLevel, levels[n]);
        // The zombie remembers the item definition of the prop that froze it, not the prop.
        EXPECT_EQ(zombie->GetUpdateInfo()->mFreezeItem, spray->mItemDef);
    }
    // Freezing changes the zombie's state directly and sends no hit to ProcessParticleHit.
    EXPECT_TRUE(mCombat->mHits.empty());
}

}  // namespace
