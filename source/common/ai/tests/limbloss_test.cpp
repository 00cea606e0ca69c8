// Limb loss: which limb explosion a zombie damage event sends on which machine, the frozen zombie's
// shatter sent by the machine that drives it only, and the pieces a limb explosion spawns.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <memory>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

// The limb decisions run in cCombatManager's own code, while the overridden hooks at their end
// only record what they were asked to do. The tests feed in a damage event or a limb explosion and
// then read the recorded events, pieces and removals. The recordings pile up across calls, so a
// test that loops over rows clears the ones it reads.
class cRecordingCombat : public cCombatManager {
public:
    using cCombatManager::cCombatManager;
    struct tPiece {
        int32_t mLimb;
        COORD3 mVelocity;
        bool mFrozen;
    };
    // Null is also what the real method returns when the debris budget is spent, so the callers
    // run their path for a piece that was not made.
    cDynamicProp* SpawnLimbPiece(cZombieInfo*, int32_t limb, const COORD3& velocity, int32_t, bool frozen) override {
        mPieces.push_back({limb, velocity, frozen});
        return nullptr;
    }
    // Keeps a copy, which outlives the caller's event. The event goes no further, so a damage
    // event does not reach the explosion handler from here; the second test calls that handler
    // itself.
    void SendLimbEvent(cZombieExplodeLimbsBroadcastEvent& event) override { mEvents.push_back(event); }
    void RemoveZombieBody(cZombieInfo* zombie) override { mRemoved.push_back(zombie); }
    std::vector<tPiece> mPieces;
    std::vector<cZombieInfo*> mRemoved;
    std::vector<cZombieExplodeLimbsBroadcastEvent> mEvents;
};

using tFactoryScope = testsupport::tGameObjectFactoryScope;

class LimbLossTest : public testsupport::cCombatWorldTest<cRecordingCombat> {
protected:
    // Can return null, so the callers assert on it before they use the zombie.
    cZombieInfo* MakeZombie(int32_t bodyType = 0) {
        cZombieInfo* zombie =
            testsupport::MakePoolZombie(*mZombies, &mWorld.Scene(), COORD3(0.0f, 0.0f, 0.0f), bodyType, true);
        if (zombie != nullptr) zombie->SetHealth(100.0f);
        return zombie;
    }
    static void Freeze(cZombieInfo& zombie) {
        zombie.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
        zombie.GetUpdateInfo()->mTargetFreezeLevel = 1.0f;
    }
    // The limb mask travels as the hit flags and comes back as mLimbsToExplode: 0x8 in, 0x8 out.
    // The 2.0f comes back as the limb event's hit magnitude. The packed zombie index is left alone
    // because the tests using this hand the zombie over directly.
    static cZombieTakingDamageBroadcastEvent Damage(uint32_t limbs) {
        cZombieTakingDamageBroadcastEvent::tPacked packed;
        packed.mHitFlags = static_cast<int32_t>(limbs);
        packed.mHitType = 7;
        cZombieTakingDamageBroadcastEvent event;
        event.Set(packed, -1, 0, COORD3(0, 0, 0), COORD3(0, 0, 1), 50.0f, 0.0f, 2.0f, -1, 0.0f, 0.0f, nullptr, 255);
        return event;
    }

};

TEST_F(LimbLossTest, ADamageEventSendsItsLimbsOnThisMachineAndAFrozenZombieShattersFromItsDriverOnly) {
    struct tCase {
        const char* mWhat;
        uint32_t mLimbs;
        bool mFrozen;
        bool mRemote;
        // The events in order: a limb mask sent locally, then the shatter.
        bool mLimbEvent;
        bool mShatter;
    } cases[] = {
        {"an arm", 0x2, false, false, true, false},
        {"no limbs", 0x0, false, false, false, false},
        {"a frozen zombie struck with no limbs still shatters", 0x0, true, false, false, true},
        {"a frozen zombie losing a leg", 0x8, true, false, true, true},
        // Every machine applies the damage event: only the one that drives the zombie shatters it.
        {"a frozen zombie another machine drives", 0x0, true, true, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mEvents.clear();
        cZombieInfo* zombie = MakeZombie();
        ASSERT_NE(zombie, nullptr);
        if (c.mFrozen) Freeze(*zombie);
        // Has to come before the damage call: owner 0 is this machine's player, and with owner 1
        // the same frozen zombie must send no shatter.
        zombie->SetOwner(c.mRemote ? 1 : 0);
        const cZombieTakingDamageBroadcastEvent damage = Damage(c.mLimbs);
        mCombat->OnZombieDamagedByActor(mWorld.ActivePlayer(0), zombie, nullptr, damage);
        // Index of the next event to check. A frozen zombie losing a leg has its limb event at 0
        // and its shatter at 1; struck with no limbs, its shatter is at 0.
        size_t next = 0;
        if (c.mLimbEvent) {
            ASSERT_GT(mCombat->mEvents.size(), next);
            const cZombieExplodeLimbsBroadcastEvent& limbs = mCombat->mEvents[next++];
            EXPECT_EQ(limbs.mLimbsToExplode, static_cast<int32_t>(c.mLimbs));
            // Each machine that applies the damage makes this event for itself, so sending it on
            // would explode the same limbs again elsewhere.
            EXPECT_EQ(limbs.mRoutingMode, BROADCAST_LOCAL_ONLY);
            EXPECT_FALSE(limbs.mFlags[1]);
            EXPECT_FLOAT_EQ(limbs.mHitMagnitude, 2.0f);
        }
        if (c.mShatter) {
            ASSERT_GT(mCombat->mEvents.size(), next);
            const cZombieExplodeLimbsBroadcastEvent& shatter = mCombat->mEvents[next++];
            EXPECT_TRUE(shatter.mFlags[0] && shatter.mFlags[1]);
            // Unlike the limb event, this one must travel: the machines that don't drive the
            // zombie send no shatter of their own.
            EXPECT_EQ(shatter.mRoutingMode, BROADCAST_NORMAL);
        }
        // Also catches surplus events; where neither is expected, next is still 0 and the list
        // must be empty.
        EXPECT_EQ(mCombat->mEvents.size(), next);
    }
}

TEST_F(LimbLossTest, ALimbExplosionLaunchesItsPiecesByItsStrengthAndTheWholeBodyShattersIntoFrozenPieces) {
    // Comparisons with NaN are false, so limiting the strength to a range need not stop it from
    // reaching a velocity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        const char* mWhat;
        int32_t mLimbs;
        float mStrength;
        int32_t mAttackType;
        bool mWholeBody;
        int32_t mBodyType;
        // Limb numbers in spawn order. Each is a bit position in the mask, so 0x2 gives limb 1 and
        // 0x8 gives limb 3. A shatter doesn't follow the mask: 0x1 still gives 3, 4 and 5.
        std::vector<int32_t> mPieces;
        // Strength 1 gives 3 and strength 50 gives 10, but in a shatter strength 1 stays 1.
        float mSpeedAlong;  // the pieces' velocity along the direction (+z)
        float mLift;
        bool mFrozen;
        bool mRemoved;
    } cases[] = {
        {"strength 1 launches at 3", 0x2, 1.0f, 7, false, 0, {1}, 3.0f, 1.0f, false, false},
        {"strength 50 launches at 10, lifted more by an explosion", 0x8, 50.0f, 15, false, 0, {3}, 10.0f, 5.0f, false,
         false},
        {"the whole-body bit alone removes the body without a piece", 0x80, 5.0f, 7, false, 0, {}, 0.0f, 0.0f, false, true},
        {"a special zombie loses nothing", 0x2, 5.0f, 7, false, 23, {}, 0.0f, 0.0f, false, false},
        {"a shatter makes the legs and upper body frozen", 0x1, 1.0f, 15, true, 0, {3, 4, 5}, 1.0f, 0.0f, true, true},
        {"a received strength that is no number", 0x2, nan, 7, false, 0, {}, 0.0f, 0.0f, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mCombat->mPieces.clear();
        mCombat->mRemoved.clear();
        cZombieInfo* zombie = MakeZombie(c.mBodyType);
        ASSERT_NE(zombie, nullptr);
        cZombieExplodeLimbsBroadcastEvent event;
        event.Set(&mWorld.Scene(), c.mAttackType, c.mStrength, COORD3(0.0f, 0.0f, 1.0f), c.mLimbs, zombie, nullptr,
                  nullptr);
        // Written after Set, so these values are the ones the handler sees. Both flags together
        // mean the whole body, as in the shatter event of the test above.
        event.mFlags[0] = event.mFlags[1] = c.mWholeBody;
        // The handler receives the event's address as an integer word, so the event must stay
        // alive until the call returns.
        mCombat->OnNotify63(nullptr, zombie, nullptr, reinterpret_cast<tAIWord>(&event));
        // Stops the test on a mismatch, because the loop below indexes the recorded pieces by the
        // expected count.
        ASSERT_EQ(mCombat->mPieces.size(), c.mPieces.size());
        for (size_t n = 0; n < c.mPieces.size(); ++n) {
            const cRecordingCombat::tPiece& piece = mCombat->mPieces[n];
            EXPECT_EQ(piece.mLimb, c.mPieces[n]);
            EXPECT_FLOAT_EQ(piece.mVelocity.z, c.mSpeedAlong);
            EXPECT_FLOAT_EQ(piece.mVelocity.y, c.mLift);
            EXPECT_EQ(piece.mFrozen, c.mFrozen);
        }
        EXPECT_EQ(mCombat->mRemoved.size(), c.mRemoved ? 1u : 0u);
        // Losing a leg makes a crawler.
        EXPECT_EQ((zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0,
                  !c.mWholeBody && (c.mLimbs & 0x18) != 0 && !c.mPieces.empty());
    }
}

TEST_F(LimbLossTest, APieceIsRefusedWithTheLogLineOnceTheDebrisBudgetIsSpent) {
    cZombieInfo* zombie = MakeZombie();
    ASSERT_NE(zombie, nullptr);
    cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    // Filling the count to its limit spends the budget without spawning any debris.
    environment->GetDebris().mLiveCount = cAIManager::MAX_LIVE_DEBRIS;
    // A plain manager is needed here, since the fixture's override returns null without looking at
    // the budget.
    cCombatManager combat(&mWorld.Scene());
    testing::internal::CaptureStdout();
    EXPECT_EQ(combat.SpawnLimbPiece(zombie, 1, COORD3(0, 0, 0), environment->AllocateLocalInstanceId(), false),
              nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Debris Manager Full - we won't be spawning zombie limbs right now.\n"), std::string::npos)
        << log;
}

}  // namespace

namespace {

using gametest::cTwoSceneSession;

// Both machines apply the same damage event to their own copies of a frozen zombie that the host
// drives: the zombie shatters once on each machine, from the one shatter the host sends.
TEST(LimbLossSession, AFrozenZombieStruckOnBothMachinesShattersOnceOnEach) {
    tFactoryScope factory;
    cTwoSceneSession session;
    cZombieInfo* zombies[2] = {};
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            cZombieManager& manager = *session.Scene(machine).GetZombieManager();
            ASSERT_TRUE(testsupport::PrepareZombiePools(manager));
            manager.ClearUpdatingZombies();
            zombies[machine] =
                testsupport::MakePoolZombie(manager, &session.Scene(machine), COORD3(0.0f, 0.0f, 0.0f), 0, true);
            ASSERT_NE(zombies[machine], nullptr);
            zombies[machine]->SetHealth(100.0f);
            // Both copies name the host's user as owner, so the client holds a zombie it does not
            // drive.
            zombies[machine]->SetOwner(cTwoSceneSession::UserOf(cTwoSceneSession::HOST));
            zombies[machine]->GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
            zombies[machine]->GetUpdateInfo()->mTargetFreezeLevel = 1.0f;
        });
    }
    // The damage event and the expected log line identify the zombie by index, so one index has to
    // mean the same zombie on both machines.
    ASSERT_EQ(zombies[0]->mZombieIndex, zombies[1]->mZombieIndex);
    cZombieTakingDamageBroadcastEvent::tPacked packed;
    packed.mZombieIndex = zombies[0]->mZombieIndex;
    packed.mHitType = 7;
    cZombieTakingDamageBroadcastEvent damage;
    damage.Set(packed, -1, 0, COORD3(0, 0, 0), COORD3(0, 0, 1), 50.0f, 0.0f, 2.0f, -1, 0.0f, 0.0f, nullptr, 255);
    // Capturing starts before the damage, so a shatter logged during the damage call counts as
    // well as one logged while pumping.
    testing::internal::CaptureStdout();
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            cCombatManager* combat = session.Scene(machine).GetAIManager()->GetCombatManager();
            ASSERT_NE(combat, nullptr);
            combat->OnZombieDamagedByActor(nullptr, zombies[machine], nullptr, damage);
        });
    }
    // Delivers the host's shatter to the client; the log and the health are only meaningful after
    // this.
    session.Pump();
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string shatters = "[COMBAT] Zombie " + std::to_string(zombies[0]->mZombieIndex) + " shatters\n";
    int32_t count = 0;
    for (size_t at = log.find(shatters); at != std::string::npos; at = log.find(shatters, at + 1)) ++count;
    // One line per machine. The total alone can't tell one on each from two on the same machine,
    // which the health check on both copies helps to settle.
    EXPECT_EQ(count, 2) << log;
    EXPECT_EQ(session.SentBy(cTwoSceneSession::CLIENT), 0);
    // The shatter's handler kills each machine's copy.
    for (cZombieInfo* zombie : zombies) EXPECT_FALSE(zombie->mHealth > 0.0f);
}

}  // namespace
