// The zombie queries of the player side over a small update list: reaches, angles, heights, the
// candidate exclusions and ties in list order; the melee swing's choice; the grab chance; weak
// references and point distances.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

using namespace zombiequeries;

namespace {

// As a float this lies a hair above pi, so a heading of PI_F is opposite to +z only to within
// rounding. Cases use it well away from the angle limits they test.
constexpr float PI_F = 3.14159265f;

// The defaults give a live, standing, idle zombie at the origin, facing +z with no limb removed,
// so a case names just what differs. The cases use designated initializers, which C++ accepts only
// in declaration order: moving a field here, such as mRemovedLimbs before mAnimEventKind, stops
// them compiling.
struct tZombieSetup {
    float mX = 0.0f;
    float mZ = 0.0f;
    float mY = 0.0f;
    float mHeading = 0.0f;
    // The cases below use 0 for a standing zombie, 1 for one lying on its back and 2 for one lying
    // the other way up. The two lying kinds differ in which way a given heading counts as facing.
    int32_t mAnimEventKind = 0;
    // One bit per limb index: 0x1 is the head in the cases below, 0x2 and 0x4 are arms. Limb 2 is
    // therefore tested by 1 << 2 = 0x4.
    uint8_t mRemovedLimbs = 0;
    int32_t mState = ZOMBIESTATE_IDLE;
    bool mDead = false;
    float mHealth = 100.0f;
    // Handed to the zombie's constructor rather than set afterwards like the other values.
    int32_t mBodyType = 0;
    bool mGrabbed = false;
    bool mOnFire = false;
};

// Owns the zombies and their update infos, and keeps a plain pointer list in the order of the Add
// calls. That order is what the searches see, so it decides the ties.
class cQueryWorld {
public:
    cZombieInfo& Add(const tZombieSetup& setup) {
        // Each info is a heap object of its own, so the pointer a zombie keeps to it stays good
        // when the vector grows.
        mInfos.push_back(std::make_unique<tZombieUpdateInfo>());
        // The argument is evaluated before the push, so the zombies are numbered 0, 1, 2 in the
        // order they are added, the same as their index in mList.
        mZombies.push_back(std::make_unique<testsupport::cLoneZombie>(nullptr, static_cast<int32_t>(mZombies.size()),
                                                                      setup.mBodyType));
        cZombieInfo& zombie = *mZombies.back();
        zombie.mUpdateInfo = mInfos.back().get();
        // COORD3 takes x, y, z, while the setup declares its height after x and z.
        zombie.GetPriorityCalcInfo()->mPosition = COORD3(setup.mX, setup.mY, setup.mZ);
        zombie.GetPriorityCalcInfo()->SetState(setup.mState);
        zombie.GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, setup.mDead);
        zombie.mHeading = setup.mHeading;
        zombie.mHealth = setup.mHealth;
        zombie.mRemovedLimbs = setup.mRemovedLimbs;
        zombie.mUpdateInfo->mAnimEventKind = setup.mAnimEventKind;
        zombie.mUpdateInfo->mOnFire = setup.mOnFire;
        // The address of an int is no real actor. It can be compared or tested for null, but code
        // that reads through it would break the test.
        if (setup.mGrabbed) zombie.mUpdateInfo->mGrabbingActor = reinterpret_cast<cGameActor*>(&mActorStandIn);
        mList.push_back(&zombie);
        // The reference survives later Add calls, since growing the vector moves the owning
        // pointers and not the zombies.
        return zombie;
    }
    // A search that found nothing returns null, which is not in the list, so it comes out as -1
    // and can be compared with mExpected like any index.
    int32_t IndexOf(const cZombieInfo* zombie) const {
        for (size_t i = 0; i < mList.size(); ++i)
            if (mList[i] == zombie) return static_cast<int32_t>(i);
        return -1;
    }
    // Declared before mZombies on purpose of lifetime: members are destroyed in reverse order, so
    // the zombies go first and their update infos outlive them.
    std::vector<std::unique_ptr<tZombieUpdateInfo>> mInfos;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    std::vector<cZombieInfo*> mList;
    // Its address serves as an actor's identity; the value is not used.
    int32_t mActorStandIn = 0;
};

using tSearch = cZombieInfo* (*)(const tZombieQueryActor&, cZombieInfo* const*, int32_t);

// The actor stands at the origin facing +z.
struct tSearchCase {
    const char* mName;
    // The five searches tested share this signature, so one loop can run them all.
    tSearch mSearch;
    std::vector<tZombieSetup> mZombies;
    int32_t mExpected;  // index in the list, -1 none
    // Copied to the actor of the query. When it is set, the grab search must find nothing even
    // with a zombie in perfect reach.
    bool mHoldsGrabbedZombie = false;
};

TEST(ZombieSkillMoveSearches, ReachesAnglesHeightsAndTies) {
    // About 0.849, so (side, side) and (-side, side) both lie 1.2 m from the actor. Mirroring x
    // leaves the squared distance bit for bit the same, and list order alone can decide between
    // them.
    const float side = 1.2f * std::sin(PI_F / 4.0f);
    // The tie cases set distance against angle. For the grab, (0.5, 0.8) is nearer at 0.94 m but
    // 32 degrees off, and loses to (0.1, 1.1) at 1.10 m and 5 degrees. In front, the zombie 1 m to
    // the side beats the one 1.3 m straight ahead. For the cone, (1.0, 0.9) lies at 48 degrees and
    // (0.8, 1.0) at 39, on either side of the 45 degree limit. At the head, turning the zombie
    // round moves its head from z 1 to z 2.5, out of reach.
    const std::vector<tSearchCase> cases = {
        {"grab reach: exactly 1.2 m straight ahead", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = 1.2f}}, 0, false},
        {"grab reach: a missing arm", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = 1.0f, .mRemovedLimbs = 0x2}}, -1, false},
        {"grab reach: too high", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = 1.0f, .mY = 0.2f}}, -1, false},
        {"grab reach: taking damage", FindZombieInGrabReach,
         {{.mX = 0.0f, .mZ = 1.0f, .mState = ZOMBIESTATE_TAKINGDAMAGE}}, -1, false},
        {"grab reach: the smaller angle wins", FindZombieInGrabReach, {{.mX = 0.5f, .mZ = 0.8f}, {.mX = 0.1f, .mZ = 1.1f}}, 1, false},
        {"grab reach: behind", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = -1.0f}}, -1, false},
        {"grab reach: grabbed already", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = 1.0f}}, -1, true},
        {"grab reach: held by an actor", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = 1.0f, .mGrabbed = true}}, -1, false},
        {"grab reach: a mercenary", FindZombieInGrabReach, {{.mX = 0.0f, .mZ = 1.0f, .mBodyType = 23}}, -1, false},
        {"in front: equal distances keep the first", FindNearestZombieInFront, {{.mX = side, .mZ = side}, {.mX = -side, .mZ = side}}, 0, false},
        {"in front: the nearer wins", FindNearestZombieInFront, {{.mX = 0.0f, .mZ = 1.3f}, {.mX = 1.0f, .mZ = 0.0f}}, 1, false},
        {"in front: beyond 1.35 m", FindNearestZombieInFront, {{.mX = 0.0f, .mZ = 1.36f}}, -1, false},
        {"in front: lying", FindNearestZombieInFront, {{.mX = 0.0f, .mZ = 1.0f, .mAnimEventKind = 1}}, -1, false},
        {"cone: outside pi/4", FindNearestZombieInCone, {{.mX = 1.0f, .mZ = 0.9f}}, -1, false},
        {"cone: inside pi/4", FindNearestZombieInCone, {{.mX = 0.8f, .mZ = 1.0f}}, 0, false},
        {"cone: burning", FindNearestZombieInCone, {{.mX = 0.0f, .mZ = 1.0f, .mOnFire = true}}, -1, false},
        // The zombie lies north of the actor, facing north (away): the actor stands behind it.
        {"from behind: lying facing away", FindDownedZombieFromBehind,
         {{.mX = 0.0f, .mZ = 1.0f, .mHeading = 0.0f, .mAnimEventKind = 2}}, 0, false},
        {"from behind: facing the actor", FindDownedZombieFromBehind,
         {{.mX = 0.0f, .mZ = 1.0f, .mHeading = PI_F, .mAnimEventKind = 2}}, -1, false},
        {"from behind: on its back turns the facing", FindDownedZombieFromBehind,
         {{.mX = 0.0f, .mZ = 1.0f, .mHeading = PI_F, .mAnimEventKind = 1}}, 0, false},
        {"from behind: standing", FindDownedZombieFromBehind, {{.mX = 0.0f, .mZ = 1.0f}}, -1, false},
        {"from behind: out of reach", FindDownedZombieFromBehind,
         {{.mX = 0.0f, .mZ = 1.9f, .mHeading = 0.0f, .mAnimEventKind = 2}}, -1, false},
        // The head lies 0.75 m along the facing: a zombie at z 1.75 facing south has its head at z 1.
        {"at the head: head towards the actor", FindDownedZombieAtHead,
         {{.mX = 0.0f, .mZ = 1.75f, .mHeading = PI_F, .mAnimEventKind = 2}}, 0, false},
        {"at the head: head missing", FindDownedZombieAtHead,
         {{.mX = 0.0f, .mZ = 1.75f, .mHeading = PI_F, .mAnimEventKind = 2, .mRemovedLimbs = 0x1}}, -1, false},
        {"at the head: head away", FindDownedZombieAtHead,
         {{.mX = 0.0f, .mZ = 1.75f, .mHeading = 0.0f, .mAnimEventKind = 2}}, -1, false},
    };
    // Each case gets a world of its own, so indexes start at 0 and no zombie carries over.
    for (const tSearchCase& c : cases) {
        cQueryWorld world;
        for (const tZombieSetup& setup : c.mZombies) world.Add(setup);
        // Position and heading keep their defaults, which put the actor at the origin facing +z.
        tZombieQueryActor actor;
        actor.mHoldsGrabbedZombie = c.mHoldsGrabbedZombie;
        cZombieInfo* found = c.mSearch(actor, world.mList.data(), static_cast<int32_t>(world.mList.size()));
        EXPECT_EQ(world.IndexOf(found), c.mExpected) << c.mName;
    }
}

// A sight test answers true when the line is clear. This one refuses every line, so a zombie that
// is otherwise a perfect choice must be dropped.
bool BlockEverything(const COORD3&, const COORD3&, float, void*) { return false; }
bool ClearSight(const COORD3&, const COORD3&, float, void*) { return true; }

// One query object serves all the cases. What varies between them, the close range and the sight
// check, is written again in each round, so no case inherits it from the one before.
TEST(ZombieMeleeSearch, CloseRangeAngleChoiceFiltersAndSight) {
    tZombieMeleeQuery query;
    query.mFullReach = 2.0f;
    // With both reaches equal the limit is 2 m whichever of them applies, which keeps the zombie's
    // facing out of these cases.
    query.mShortReach = 2.0f;
    query.mMaxActorAngle = PI_F / 2.0f;
    // Only standing zombies are let through: without further flags a lying or a dead zombie in
    // reach is passed over.
    query.mFilterFlags = FILTER_STANDING;
    struct tCase {
        const char* mName;
        std::vector<tZombieSetup> mZombies;
        // Within this distance nearness counts before angle; 0 leaves the choice to the angle.
        float mCloseRange;
        // Null means that the case runs with the sight check switched off.
        tSightRayTest mSight;
        int32_t mExpected;
    };
    // With no close range, (0.3, 1.5) at 11 degrees beats (1, 1) at 45 degrees although it is
    // slightly farther, 1.53 m against 1.41 m. With a close range of 1 m, (0.5, 0.3) lies 0.58 m
    // away and wins at 59 degrees over a zombie dead ahead at 1.8 m. Two zombies at angle 0 keep
    // the first in the list, here also the nearer one.
    const std::vector<tCase> cases = {
        {"the smaller angle wins outside the close range", {{.mX = 1.0f, .mZ = 1.0f}, {.mX = 0.3f, .mZ = 1.5f}}, 0.0f, nullptr, 1},
        {"a close zombie beats a straighter one", {{.mX = 0.0f, .mZ = 1.8f}, {.mX = 0.5f, .mZ = 0.3f}}, 1.0f, nullptr, 1},
        {"out of reach", {{.mX = 0.0f, .mZ = 2.1f}}, 0.0f, nullptr, -1},
        {"a lying zombie needs the low flag", {{.mX = 0.0f, .mZ = 1.0f, .mAnimEventKind = 1}}, 0.0f, nullptr, -1},
        {"a dead zombie needs the dead flag", {{.mX = 0.0f, .mZ = 1.0f, .mDead = true}}, 0.0f, nullptr, -1},
        {"sight blocked", {{.mX = 0.0f, .mZ = 1.0f}}, 0.0f, BlockEverything, -1},
        {"sight clear", {{.mX = 0.0f, .mZ = 1.0f}}, 0.0f, ClearSight, 0},
        {"equal angles keep the first", {{.mX = 0.0f, .mZ = 1.0f}, {.mX = 0.0f, .mZ = 1.5f}}, 0.0f, nullptr, 0},
    };
    for (const tCase& c : cases) {
        cQueryWorld world;
        for (const tZombieSetup& setup : c.mZombies) world.Add(setup);
        query.mCloseRange = c.mCloseRange;
        // The flag and the function go together: the check is switched on exactly when there is a
        // function to ask.
        query.mCheckSight = c.mSight != nullptr;
        cZombieInfo* found = FindZombieInCone(tZombieQueryActor(), query, world.mList.data(),
                                              static_cast<int32_t>(world.mList.size()), c.mSight, nullptr);
        EXPECT_EQ(world.IndexOf(found), c.mExpected) << c.mName;
    }
}

// The zombie stands at 1.5 m, between the short reach of 1 m and the full reach of 2 m, so whether
// it is found tells which reach its heading gave. It is straight ahead of the actor both times,
// which leaves its own heading as the one difference.
TEST(ZombieMeleeSearch, WideningReachesFartherAlongTheZombiesFacing) {
    tZombieMeleeQuery query;
    query.mFullReach = 2.0f;
    query.mShortReach = 1.0f;
    query.mWidenByFacing = true;
    query.mFilterFlags = FILTER_STANDING;
    for (const float heading : {PI_F, PI_F / 2.0f}) {
        cQueryWorld world;
        world.Add({.mX = 0.0f, .mZ = 1.5f, .mHeading = heading});
        cZombieInfo* found = FindZombieInCone(tZombieQueryActor(), query, world.mList.data(), 1);
        // Seen along its facing line the zombie is reached at 1.5 m; seen side-on only within 1 m.
        EXPECT_EQ(found != nullptr, heading == PI_F) << heading;
    }
}

// A series of small checks that share one zombie 3 m north of the origin. Later steps change that
// zombie, marking it as not updating, then giving it animations and a missing limb, so the order
// of the steps matters.
TEST(ZombieQueries, GrabChanceSightRayReferencesAndDistances) {
    struct tChance {
        bool mSet298, mGas, mControl0;
        float mReduction, mExpected;
    };
    // The full chance is 1. In set 298 it falls to 0.2, unless mGas is set, which keeps it at 1.
    // The reduction is subtracted and the result stops at 0: 0.2 - 0.5 gives 0, and 1 - 0.25 gives
    // 0.75. With mControl0 the set gives 0.1; outside the set the result is 0.4 even with a
    // reduction of 0.9, where plain subtraction would leave 0.1.
    for (const tChance& c : {tChance{false, false, false, 0.0f, 1.0f}, tChance{true, false, false, 0.0f, 0.2f},
                             tChance{true, true, false, 0.0f, 1.0f}, tChance{true, false, false, 0.5f, 0.0f},
                             tChance{false, false, false, 0.25f, 0.75f}, tChance{true, false, true, 0.0f, 0.1f},
                             tChance{false, false, true, 0.9f, 0.4f}})
        EXPECT_FLOAT_EQ(GetGrabChance(c.mSet298, c.mGas, c.mReduction, c.mControl0), c.mExpected);

    cQueryWorld world;
    cZombieInfo& zombie = world.Add({.mX = 0.0f, .mZ = 3.0f});
    COORD3 from, to;
    // The ray runs from 1.7 above the actor's feet to 1.3 above the zombie's, and stops 0.3 m
    // short of the zombie: 3.0 - 0.3 = 2.7.
    GetSightRay(COORD3(0.0f, 0.0f, 0.0f), zombie, &from, &to);
    EXPECT_FLOAT_EQ(from.y, 1.7f);
    EXPECT_FLOAT_EQ(to.y, 1.3f);
    EXPECT_NEAR(to.z, 2.7f, 1e-5f);

    // The third argument is a plain distance while the result is squared. The zombie is exactly 2
    // m from the point, so the limit is inclusive and the answer is 2 * 2 = 4.
    EXPECT_FLOAT_EQ(DistanceSqToPoint(zombie, COORD3(0.0f, 0.0f, 1.0f), 2.0f), 4.0f);
    // At 3 m the zombie is beyond the limit. The answer is -1, which no squared distance can be,
    // so callers must check the sign before comparing distances.
    EXPECT_FLOAT_EQ(DistanceSqToPoint(zombie, COORD3(0.0f, 0.0f, 0.0f), 2.0f), -1.0f);

    EXPECT_TRUE(tZombieRef::Zombie(&zombie).IsActive());
    // A reference holds either a zombie or an actor; asking one kind for the other gives null.
    EXPECT_EQ(tZombieRef::Zombie(&zombie).GetActor(), nullptr);
    EXPECT_FALSE(tZombieRef().IsActive());
    EXPECT_TRUE(tZombieRef::Actor(reinterpret_cast<cGameActor*>(&world.mActorStandIn)).IsActive());
    // The zombie still exists, but a reference to it counts as active only while it is updating. A
    // kept reference must therefore be asked again before each use.
    world.mZombies[0]->MarkUpdating(false);
    EXPECT_FALSE(tZombieRef::Zombie(&zombie).IsActive());

    // The two flags are the expected answers of the two animation tests for this key.
    struct tKey {
        uint32_t mKey;
        bool mYawOnly, mLaunch;
    };
    // The first two keys belong to one group and the next two to the other, with no overlap
    // between the groups; the last belongs to neither and must fail both tests.
    for (const tKey& k : {tKey{0x6CCEF107, true, false}, tKey{0xFB6276AB, true, false},
                          tKey{0x2AB8EEE8, false, true}, tKey{0x51EB84E2, false, true}, tKey{0x12345678, false, false}}) {
        zombie.mUpdateInfo->mCurrentAnimation = k.mKey;
        EXPECT_EQ(IsYawOnlyLookAnimation(zombie), k.mYawOnly) << k.mKey;
        EXPECT_EQ(IsPlayingHashSet(zombie), k.mLaunch) << k.mKey;
    }
    // The zombie stands 3 m north: facing east the actor looks 90 degrees away from it.
    EXPECT_TRUE(IsActorLookingAway(COORD3(0.0f, 0.0f, 0.0f), PI_F / 2.0f, zombie, PI_F / 4.0f));
    // The bearing to the zombie is 0, so a heading of 0.1 is about 6 degrees off, well inside the
    // 45 degree limit.
    EXPECT_FALSE(IsActorLookingAway(COORD3(0.0f, 0.0f, 0.0f), 0.1f, zombie, PI_F / 4.0f));
    EXPECT_TRUE(IsActorFacingZombie(0.5f, COORD3(0.0f, 0.0f, 0.0f), 0.1f, zombie));
    // The actor looks straight at the zombie here and still does not count as facing it: a limit
    // of 0 switches the test off instead of demanding a perfect aim.
    EXPECT_FALSE(IsActorFacingZombie(0.0f, COORD3(0.0f, 0.0f, 0.0f), 0.0f, zombie)) << "no facing limit";

    // Without a pose no limb lies near anything.
    float distances[8];
    // The point is right at the zombie, 1 m up, so only the absence of a pose can explain the
    // distances. Each of the eight entries is filled with the large value rather than left unset.
    ZombieLimbDistances(zombie, COORD3(0.0f, 1.0f, 3.0f), distances, false);
    for (float distance : distances) EXPECT_FLOAT_EQ(distance, 9999.0f);
    // Limb indexes run from 0 to 7, so 8 means none. Callers must check for it before using the
    // result as an index, even with a range as wide as 100.
    EXPECT_EQ(FindNearestLimb(zombie, COORD3(0.0f, 1.0f, 3.0f), 100.0f, true), 8);
    zombie.mRemovedLimbs = 0x4;
    EXPECT_TRUE(IsLimbMissing(zombie, 2));
    EXPECT_FALSE(IsLimbMissing(zombie, 1));
}

// The zombie stands 0.8 m south of the grabbed actor, facing it, idle, with the actor as its target.
TEST(ZombieGrappleJoin, AtMostTwoNearFacingAndTargetingZombiesJoin) {
    // The defaults describe a zombie that joins, and each row changes one condition, so a failing
    // row points at the rule it names.
    struct tCase {
        const char* mName;
        float mZ = -0.8f;
        float mHeading = 0.0f;
        // The draw must not exceed 0.1: the default of exactly 0.1 still joins and 0.11 does not.
        float mRandom = 0.1f;
        int32_t mState = ZOMBIESTATE_IDLE;
        int32_t mBodyType = 0;
        uint8_t mAttackEnabled = 1;
        bool mTargetsActor = true;
        // How many joined before. Two is the most a grapple takes.
        int32_t mAlreadyJoined = 0;
        bool mFrozen = false;
        bool mJoins = true;
    };
    const tCase cases[] = {
        {.mName = "joins"},
        {.mName = "the draw is above 0.1", .mRandom = 0.11f, .mJoins = false},
        {.mName = "beyond 1 m", .mZ = -1.01f, .mJoins = false},
        {.mName = "facing away", .mHeading = PI_F, .mJoins = false},
        {.mName = "not idle", .mState = ZOMBIESTATE_TAKINGDAMAGE, .mJoins = false},
        {.mName = "a gas zombie", .mBodyType = 28, .mJoins = false},
        {.mName = "attacks disabled", .mAttackEnabled = 0, .mJoins = false},
        {.mName = "another target", .mTargetsActor = false, .mJoins = false},
        {.mName = "two joined already", .mAlreadyJoined = 2, .mJoins = false},
        {.mName = "one joined already", .mAlreadyJoined = 1},
        {.mName = "frozen joins without the state", .mFrozen = true},
    };
    for (const tCase& c : cases) {
        cQueryWorld world;
        // The zombie that has the actor in its grip. It stands far off at (5, 5), and also serves
        // as the other target in the case that needs one.
        cZombieInfo& held = world.Add({.mX = 5.0f, .mZ = 5.0f});
        cZombieInfo& zombie = world.Add({.mX = 0.0f, .mZ = c.mZ, .mHeading = c.mHeading, .mState = c.mState,
                                         .mBodyType = c.mBodyType});
        const void* actor = &world.mActorStandIn;
        tZombieUpdateInfo& info = *zombie.mUpdateInfo;
        info.mAttackEnabled = c.mAttackEnabled;
        // The kind stays KIND_ACTOR even when the pointer is the held zombie's, so it is the
        // comparison of pointers that tells the targets apart. The count and the current index set
        // below make this entry the current target.
        info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_ACTOR, c.mTargetsActor ? actor : &held, 1.0f);
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        if (c.mFrozen) {
            // The freeze state is set together with a full freeze level, as in the frozen case of
            // the grab test further down.
            info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
            info.mTargetFreezeLevel = 1.0f;
        }
        tGrappleInfo grapple;
        grapple.mZombie = tGrappleZombieRef::Of(&held);
        // Only the count is raised; the slots below it stay empty. That is enough, because the
        // next free slot is taken from the count.
        grapple.mExtraCount = c.mAlreadyJoined;
        // Kept because a refused zombie, and a frozen one that joins, must leave with the desired
        // state it came with.
        const int32_t desiredBefore = zombie.GetDesiredState();
        EXPECT_EQ(TryJoinGrapple(zombie, actor, COORD3(0.0f, 0.0f, 0.0f), grapple, c.mRandom), c.mJoins) << c.mName;
        EXPECT_EQ(grapple.mExtraCount, c.mAlreadyJoined + (c.mJoins ? 1 : 0)) << c.mName;
        // A frozen zombie takes its place in the grapple and raises the count, but is not asked to
        // change state.
        const bool asked = c.mJoins && !c.mFrozen;
        EXPECT_EQ(zombie.GetDesiredState(), asked ? ZOMBIESTATE_GRAPPLESECONDARY : desiredBefore) << c.mName;
        if (c.mJoins) {
            // The newcomer goes into the slot numbered by the old count: with one joined already
            // it lands in slot 1.
            EXPECT_EQ(grapple.mExtraZombies[c.mAlreadyJoined].Get(), &zombie) << c.mName;
        }
        // The target test must give the same answer whether or not the zombie joined.
        EXPECT_EQ(IsTargetingActor(zombie, actor), c.mTargetsActor) << c.mName;
    }
}

// The grabbed player's grapple step offers the grapple down the update list: two idle zombies that
// target the player join, the third finds the grapple full, a mercenary and a zombie without the
// player as its target are passed; a held zombie or a gas grappler offers nothing.
class cLowDraw : public cZombieStateServices {
public:
    // For a range of 1 this gives 0.05, below the 0.1 that joining allows, so chance refuses no
    // zombie in the next test.
    float RandomFloat(float range) override { return 0.05f * range; }
};

// Here the recruiting runs through the player's own grapple update instead of a direct call, with
// real scene objects. It checks who is picked from the list and that nobody else is asked for the
// state.
TEST(SecondaryGrapplers, TheGrappleStepRecruitsIdleZombiesThatTargetTheGrabbedPlayer) {
    struct tCase {
        const char* mName;
        int32_t mGrapplerBodyType;
        bool mHoldsZombie;
        int32_t mJoined;
    };
    const tCase cases[] = {
        {"two join", 0, false, 2},
        {"a gas zombie grapples", 28, false, 0},
        {"the player holds a zombie", 0, true, 0},
    };
    cLowDraw draw;
    // The services are installed by pointer for the whole program, so draw must stay alive until
    // they are taken out again at the end of the test.
    SetZombieStateServices(&draw);
    for (const tCase& c : cases) {
        gametest::cGameWorld world;
        cPlayerActor& player = *world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer());
        const COORD3 at = player.GetPosition();
        cZombieManager& manager = *world.Scene().GetZombieManager();
        testsupport::cLoneZombie grappler(nullptr, 0, c.mGrapplerBodyType);
        testsupport::cLoneZombie held(nullptr, 1);
        // Read together with targets below. Zombie 0 lacks the player as its target, zombie 1 is a
        // mercenary, 2 and 3 qualify and fill the grapple, and 4 qualifies too but comes too late.
        const int32_t bodyTypes[] = {0, 22, 0, 0, 0};
        const bool targets[] = {false, true, true, true, true};
        std::vector<std::unique_ptr<testsupport::cLoneZombie>> zombies;
        tZombieUpdateInfo infos[5];
        // The grappler heads the update list. It must be passed over as a helper, or the slots
        // checked below would not hold zombies 2 and 3.
        manager.AddUpdatingZombie(&grappler);
        for (int32_t i = 0; i < 5; ++i) {
            // Numbers 0 and 1 belong to the grappler and the held zombie, so these start at 2.
            zombies.push_back(std::make_unique<testsupport::cLoneZombie>(nullptr, 2 + i, bodyTypes[i]));
            cZombieInfo& zombie = *zombies.back();
            zombie.mUpdateInfo = &infos[i];
            // All five stand within the 1 m limit: the farthest, at 0.4 across and 0.5 south, is
            // 0.64 m away. Distance therefore excludes none of them.
            zombie.GetPriorityCalcInfo()->mPosition = COORD3(at.x + 0.1f * static_cast<float>(i), at.y, at.z - 0.5f);
            zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
            infos[i].mAttackEnabled = 1;
            // The cast gives both arms of the conditional one pointer type.
            infos[i].mTargets[0] = tZombieTarget(tZombieTarget::KIND_ACTOR, targets[i] ? static_cast<const void*>(&player) : &held, 1.0f);
            infos[i].mNumTargets = 1;
            infos[i].mCurrentTarget = 0;
            // The order of these calls is the order in which the grapple is offered, which is why
            // 2 and 3 win over 4.
            manager.AddUpdatingZombie(&zombie);
        }
        cZombieGrapple& grapple = player.GetStatusInfo().mGrapple;
        // The grapple is put in place directly, without playing the grab that leads to it.
        grapple.mInfo.mZombie = tGrappleZombieRef::Of(&grappler);
        if (c.mHoldsZombie) grapple.mHeldZombie = tGrappleZombieRef::Of(&held);
        // A single step must recruit both helpers; the count is checked straight after it.
        grapple.Update(0.016f);
        EXPECT_EQ(grapple.mInfo.mExtraCount, c.mJoined) << c.mName;
        // Slot 0 holds zombie 2 and slot 1 zombie 3, so list order is kept in the slots as well.
        for (int32_t i = 0; i < c.mJoined; ++i)
            EXPECT_EQ(grapple.mInfo.mExtraZombies[i].Get(), zombies[static_cast<size_t>(2 + i)].get()) << c.mName;
        for (int32_t i = 0; i < 5; ++i) {
            const bool asked = zombies[static_cast<size_t>(i)]->GetDesiredState() == ZOMBIESTATE_GRAPPLESECONDARY;
            // Also checks those who did not join: a zombie passed over must not be left asking for
            // the grapple state.
            EXPECT_EQ(asked, c.mJoined > 0 && (i == 2 || i == 3)) << c.mName << " " << i;
        }
        // The zombies and infos are declared after the world and so are destroyed before it. The
        // player and the manager have to let go of them first, or they would point at dead objects
        // while the world is torn down.
        grapple.mInfo = tGrappleInfo();
        grapple.mHeldZombie.Clear();
        manager.ClearUpdatingZombies();
    }
    // draw is about to go out of scope, and later tests must not call into it.
    SetZombieStateServices(nullptr);
}

}  // namespace

namespace {

// The grab test's scripted world: the ray answers as told and records what it was asked; the notices
// are counted.
struct tGrabScript {
    // The answer the ray gives; false stands for a blocked line.
    bool mClear = true;
    int32_t mRays = 0;
    COORD3 mFrom{0.0f, 0.0f, 0.0f};
    COORD3 mTo{0.0f, 0.0f, 0.0f};
    // Starts at -1, which is no real radius, so a value that was not recorded cannot pass for one.
    float mRadius = -1.0f;
    int32_t mTold = 0;
    const void* mToldActor = nullptr;
};
// The context must be the tGrabScript that the case put in mContext, since the cast is unchecked.
// Only the last ray's values are kept, with the count telling how many there were.
bool ScriptedRay(const COORD3& from, const COORD3& to, float radius, void* context) {
    tGrabScript& script = *static_cast<tGrabScript*>(context);
    ++script.mRays;
    script.mFrom = from;
    script.mTo = to;
    script.mRadius = radius;
    return script.mClear;
}
// Notes which actor the grab was reported for, so that a case can check both that the notice came
// and whom it named.
void CountNotice(const void* actor, cZombieInfo&, void* context) {
    tGrabScript& script = *static_cast<tGrabScript*>(context);
    ++script.mTold;
    script.mToldActor = actor;
}

// The actor 1 m from the zombie at the origin, the bearing in degrees from +z.
void PlaceAtBearing(tZombieGrabActor& actor, float degrees) {
    // Sine goes to x and cosine to z, so 0 degrees is +z and 90 is +x: 44 degrees gives about
    // (0.69, 0, 0.72). The distance stays 1 m, which matches the squared distance of 1 that the
    // test passes separately.
    const float a = degrees * PI_F / 180.0f;
    actor.mPosition = COORD3(std::sin(a), 0.0f, std::cos(a));
}

}  // namespace

// The zombie stands at the origin facing +z; the actor stands 1 m ahead, its feet level with the
// zombie's, and is its target. Each case changes one thing of that grab, which passes.
TEST(ZombieGrabTest, EachStepRefusesAndTheLineToTheTargetDecidesLast) {
    struct tGrabCase {
        const char* mName;
        // Plain function pointers suffice because the lambdas capture nothing. The last argument
        // is the squared distance handed to CanGrabPlayer, which a change may overwrite without
        // moving the actor.
        void (*mChange)(cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&);
        bool mExpected;
        // A refusal before the last step expects 0, which shows that the costly line test is not
        // reached. The default of 1 fits a grab that passes and one that the line itself refuses.
        int32_t mRays = 1;  // how often the line was asked
    };
    // Pairs of rows pin down the limits: 1.3 m itself is refused and just inside it passes, a draw
    // equal to the chance is refused, and 0.1524 above passes where 0.1525 does not. Being far
    // below passes, since only height above the zombie counts.
    const tGrabCase cases[] = {
        {"the grab", [](cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) {}, true},
        // Step 1: the actor.
        {"not ready", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mReady = false; }, false, 0},
        {"grabbed already", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mGrabbedByZombie = true; }, false, 0},
        {"dead", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mAlive = false; }, false, 0},
        {"incapacitated", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mIncapacitated = true; }, false, 0},
        {"state 158", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mAnimState = 158; }, false, 0},
        {"state 160", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mAnimState = 160; }, false, 0},
        {"state 163", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mAnimState = 163; }, false, 0},
        {"state 161 is free", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mAnimState = 161; }, true},
        // Step 2: the zombie.
        {"an arm missing", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) { z.mRemovedLimbs = 0x4; }, false, 0},
        {"burning", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) { z.mUpdateInfo->mOnFire = true; }, false, 0},
        {"electrified", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) { z.mElectrifyActive = true; }, false, 0},
        {"frozen", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) {
             z.mUpdateInfo->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
             z.mUpdateInfo->mTargetFreezeLevel = 1.0f;
         }, false, 0},
        {"its freeze timer runs", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) {
             z.mFireFlags |= cZombieInfo::FIRE_FREEZE_TIMER;
         }, false, 0},
        {"the hit window closed", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) {
             // Clears just this bit, which the set-up of each case has switched on.
             z.mUpdateInfo->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_HIT_WINDOW);
         }, false, 0},
        {"the refused animation", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float&) {
             z.mUpdateInfo->mCurrentAnimation = GRAB_REFUSED_ANIMATION;
         }, false, 0},
        // Step 3: the reach and the hold.
        {"at 1.3 m", [](cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float& d) { d = 1.3f * 1.3f; }, false, 0},
        {"just inside 1.3 m", [](cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript&, float& d) { d = 1.3f * 1.3f - 0.01f; }, true},
        {"a hold reported", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mHoldReported = true; }, false, 0},
        // Step 4: the grab chance (0.2 in set 298).
        {"draw below the chance", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld& w, tGrabScript&, float&) {
             a.mInAnimStateSet298 = true;
             w.mRandom01 = 0.19f;
         }, true},
        {"draw at the chance", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld& w, tGrabScript&, float&) {
             a.mInAnimStateSet298 = true;
             w.mRandom01 = 0.2f;
         }, false, 0},
        {"the grapple reduction", [](cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld& w, tGrabScript&, float&) {
             // The full chance of 1 less 0.5 leaves 0.5. The draw has to be below the chance, so
             // an equal draw of 0.5 is refused.
             w.mRandom01 = 0.5f;
             w.mGrappleReduction = 0.5f;
         }, false, 0},
        // Step 5: the actor's height is signed, its facing, its action and its pushable.
        {"0.1524 above", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mPosition.y = 0.1524f; }, true},
        {"0.1525 above", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mPosition.y = 0.1525f; }, false, 0},
        {"far below", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mPosition.y = -2.0f; }, true},
        {"faces the zombie off", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) {
             // The actor stands at z 1, so the zombie lies towards -z and a heading of PI_F looks
             // straight at it. With a limit set, that is enough to ward off the grab.
             a.mFacingLimit = 0.5f;
             a.mHeading = PI_F;
         }, false, 0},
        {"a facing limit, turned away", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) {
             // The heading stays at its default of 0, away from the zombie, so the limit gives no
             // protection.
             a.mFacingLimit = 0.5f;
         }, true},
        {"action mode 3", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mActionMode3 = true; }, false, 0},
        {"holds a pushable", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { a.mHoldsPushable = true; }, false, 0},
        {"holds a pushable, pushers grabbed", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld& w, tGrabScript&, float&) {
             a.mHoldsPushable = true;
             w.mPushersGrabbed = true;
         }, true},
        // Step 6: within 45 degrees of the zombie's heading.
        {"44 degrees", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { PlaceAtBearing(a, 44.0f); }, true},
        {"46 degrees", [](cZombieInfo&, tZombieGrabActor& a, tZombieGrabWorld&, tGrabScript&, float&) { PlaceAtBearing(a, -46.0f); }, false, 0},
        // Step 7: the line, beyond the touching distance (0.35 + 0.36) squared - 0.1.
        {"the line blocked", [](cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript& s, float&) { s.mClear = false; }, false},
        {"touching, the line not asked", [](cZombieInfo&, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript& s, float& d) {
             // 0.71 squared less 0.1 is 0.4041, and the case sits 0.001 below it. The line is set
             // to blocked, so the grab can pass only if the line is not asked.
             s.mClear = false;
             d = 0.71f * 0.71f - 0.1f - 0.001f;
         }, true, 0},
        {"no physics body: clear", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript& s, float&) {
             s.mClear = false;
             z.mPhysicsProxy = nullptr;
         }, true, 0},
        {"a prop target: clear", [](cZombieInfo& z, tZombieGrabActor&, tZombieGrabWorld&, tGrabScript& s, float&) {
             s.mClear = false;
             // Only the kind changes; the pointer still names the player. The line test is meant
             // for actor targets and is skipped for this one.
             z.mUpdateInfo->mTargets[0].mKind = tZombieTarget::KIND_PROP;
         }, true, 0},
    };
    // One game world serves all the cases, because the changes touch the zombie, the view of the
    // actor and the script, not the player.
    gametest::cGameWorld game;
    cPlayerActor& player = *game.Scene().GetPlayer(game.Scene().GetLocalUserPlayer());
    for (const tGrabCase& c : cases) {
        cQueryWorld world;
        cZombieInfo& zombie = world.Add({});
        // Only whether there is a body counts.
        zombie.mPhysicsProxy = reinterpret_cast<tZombiePhysicsEntry*>(&world.mActorStandIn);
        // Needed for the base case to pass: with the hit window closed the grab is refused in step
        // 2.
        zombie.mUpdateInfo->mFlagByte2 = tZombieUpdateInfo::FLAG2_HIT_WINDOW;
        tZombieGrabActor actor;
        actor.mActor = &player;
        actor.mPosition = COORD3(0.0f, 0.0f, 1.0f);
        actor.mReady = true;
        actor.mAlive = true;
        // The first term of the touching distance in step 7, 0.35 + 0.36 = 0.71.
        actor.mScaledRadius = 0.35f;
        // The target has to be the very actor of the view, since the line is tested towards the
        // zombie's current target.
        zombie.mUpdateInfo->mTargets[0] = tZombieTarget(tZombieTarget::KIND_ACTOR, actor.mActor, 1.0f);
        zombie.mUpdateInfo->mNumTargets = 1;
        zombie.mUpdateInfo->mCurrentTarget = 0;
        tGrabScript script;
        tZombieGrabWorld grab;
        // Passes against the full chance of 1, and fails once a case lowers the chance to 0.5 or
        // less.
        grab.mRandom01 = 0.5f;
        grab.mRay = ScriptedRay;
        grab.mTellGrabbed = CountNotice;
        grab.mContext = &script;
        // The square of the 1 m between the two. It is passed on its own, so it has to be kept in
        // step with the positions by hand.
        float distanceSq = 1.0f;
        // Applied after the whole set-up, so that a case can override any part of it.
        c.mChange(zombie, actor, grab, script, distanceSq);
        EXPECT_EQ(CanGrabPlayer(zombie, actor, distanceSq, grab), c.mExpected) << c.mName;
        EXPECT_EQ(script.mRays, c.mRays) << c.mName;
        // The notice goes out once for a grab that passes and not at all for a refused one.
        EXPECT_EQ(script.mTold, c.mExpected ? 1 : 0) << c.mName;
        if (c.mExpected) {
            EXPECT_EQ(script.mToldActor, actor.mActor) << c.mName;
        }
        // The zombie is marked as blocked only when the line was asked and refused. A refusal in
        // an earlier step must leave the mark off.
        const bool blocked = (zombie.mUpdateInfo->mStatusBytes[1] & tZombieUpdateInfo::STATUS_GRAB_BLOCKED) != 0;
        EXPECT_EQ(blocked, c.mRays == 1 && !script.mClear) << c.mName;
        // If the line was not asked, the script still holds its starting values and there is
        // nothing to compare.
        if (c.mRays == 1) {
            EXPECT_FLOAT_EQ(script.mFrom.y, TARGET_RAY_HEIGHT) << c.mName;
            EXPECT_FLOAT_EQ(script.mRadius, TARGET_RAY_RADIUS) << c.mName;
            // The ray ends at the height of the real player and not at that of the view's
            // mPosition, which some cases change.
            EXPECT_FLOAT_EQ(script.mTo.y, player.GetPosition().y + TARGET_RAY_HEIGHT) << c.mName;
        }
    }

    // The view of a real actor comes from its status.
    cQueryWorld world;
    cZombieInfo& zombie = world.Add({});
    tZombieGrabActor view;
    DescribeGrabActor(zombie, player, &view);
    EXPECT_EQ(view.mActor, &player);
    EXPECT_TRUE(view.mAlive);
    EXPECT_FALSE(view.mGrabbedByZombie);
    EXPECT_FALSE(view.mHoldReported);
    EXPECT_FLOAT_EQ(view.mPosition.z, player.GetPosition().z);
    EXPECT_FLOAT_EQ(view.mScaledRadius, 0.35f);
    cHumanStatusInfo& status = player.GetStatusInfo();
    // Hold and grapple are set together, and the second view must report both. The view object is
    // used again, so this also shows that the old answers are overwritten.
    status.mHoldMode = 1;
    status.mGrapple.mInfo.mZombie = tGrappleZombieRef::Of(&zombie);
    DescribeGrabActor(zombie, player, &view);
    EXPECT_TRUE(view.mHoldReported);
    EXPECT_TRUE(view.mGrabbedByZombie);
    // The zombie belongs to the local world, which is destroyed before the game world, so the
    // player must drop its reference here.
    status.mGrapple.mInfo.mZombie.Clear();
    status.mHoldMode = 0;
}

// The lookup goes from key to shape, from shape to bone and from bone to region row. A failure at
// any of these steps must end in the default region.
TEST(ZombieHitRegion, AKeyFindsTheFirstRegionRowOfItsBoneAndAnyOtherHitIsTheDefault) {
    cPhysicsObject body;
    // Keys 40 to 44 name shapes 0 to 4; shapes 1 to 4 are mapped to bones 5, 7, 3 and 8; shape 0 is not.
    body.mShapeKeys = {40, 41, 42, 43, 44};
    // mMappedShapes and mMappedShapeBones are parallel, entry by entry, while a shape's number is
    // the place of its key in mShapeKeys. Key 42 is thus shape 2, found at entry 1, which gives
    // bone 7.
    body.mMappedShapes = {1, 2, 3, 4};
    body.mMappedShapeBones = {5, 7, 3, 8};
    tZombieHitRegion regions[NUM_ZOMBIE_HIT_REGIONS];
    // Bone 5 appears in these two rows alone, so key 41, which leads to bone 5, must still get the
    // default.
    regions[0] = {5, ZOMBIE_HIT_REGION_TYPE};  // rows 0 and 1 are never regions
    regions[1] = {5, ZOMBIE_HIT_REGION_TYPE};
    // Comes before row 6 with the same bone, so key 42 gives 6 only if the row's type is checked
    // as well as its bone.
    regions[4] = {7, 1};  // another row type
    regions[6] = {7, ZOMBIE_HIT_REGION_TYPE};
    regions[9] = {7, ZOMBIE_HIT_REGION_TYPE};  // a later row of the same bone
    regions[31] = {8, ZOMBIE_HIT_REGION_TYPE};
    struct tCase {
        int32_t mKey;
        int32_t mRegion;
    };
    // The last three rows fail at different steps: key 43 leads to bone 3, which has no row, key
    // 40 names a shape without a bone, and key 99 names no shape.
    const tCase cases[] = {
        {42, 6},
        {44, 31},
        {41, ZOMBIE_HIT_REGION_DEFAULT},
        {43, ZOMBIE_HIT_REGION_DEFAULT},
        {40, ZOMBIE_HIT_REGION_DEFAULT},
        {99, ZOMBIE_HIT_REGION_DEFAULT},
    };
    for (const tCase& c : cases) EXPECT_EQ(FindZombieHitRegion(body, c.mKey, regions), c.mRegion) << c.mKey;
    // A row of type 2 whose bone is still unset is no match for a key that maps no bone.
    regions[2] = {-1, ZOMBIE_HIT_REGION_TYPE};
    // Key 40 has no bone. If a missing bone were looked up as -1, it would match row 2 and wrongly
    // return 2, so the lookup has to stop before the rows are searched.
    EXPECT_EQ(FindZombieHitRegion(body, 40, regions), ZOMBIE_HIT_REGION_DEFAULT);
}
