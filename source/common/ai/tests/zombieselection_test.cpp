// The zombie update and render selection on scattered fake worlds: priorities, budgets, thresholds
// and their tie rule, the four lists, the zombies that are no candidate and the fall out of the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/zombierenderer.h"

namespace {

using tInputs = cZombieManager::tSelectionInputs;

// Four places of the engine maximum are held back. The budget table further down expects 146 as
// the default, so counts of 146 and 147 lie on either side of this limit.
constexpr int32_t UPDATE_BUDGET = gMaxUpdatingZombies - 4;
const int32_t RENDER_BUDGET = gMaxRenderingZombies - 4;

// The camera at the origin looking along +z with a square 90 degree view, the local player beside it.
tInputs OpenView() {
    // Half of 90 degrees has a tangent of 1, so with aspect 1 the view is as wide to each side as
    // it is deep: at z = 50 the edge is at x = 50. The expected priorities below measure the
    // player's distance from the origin.
    tInputs inputs;
    inputs.mFieldOfView = 90.0f;
    inputs.mAspect = 1.0f;
    inputs.mHasPlayer[0] = true;
    return inputs;
}

// A level whose zombies all come from the shared pool.
class cSelectionWorld {
public:
    // An ASSERT_ macro cannot be used in a constructor because it returns from the function, so
    // the result of the allocation is kept in mReady for the test to assert before it adds
    // zombies.
    explicit cSelectionWorld(int32_t total = 2500) {
        // The body types are marked as loaded by flag alone, ahead of the allocation and of the
        // first creation; no asset is read here.
        for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) mZombies.SetBodyTypeLoaded(set, true);
        tZombiePoolConfig config;
        config.mTotal = total;
        config.mPoolCount = cZombieManager::NUM_POOLS;
        // The whole total goes to the shared pool, which is also the pool that Add requests from.
        // A request for another pool would need its own fraction here.
        config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
        mReady = mZombies.AllocateZombies(config);
    }
    // The result is the manager's own record, not a copy, so a test can move the zombie or set its
    // flags between two selections. Several callers use it without a null check and rely on a
    // total that is larger than their crowd.
    cZombieInfo* Add(float x, float y, float z) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mPosition = COORD3(x, y, z);
        return mZombies.CreateZombie(request);
    }
    // Zombies in view at depths from 11 to 70 m, no nearer than 10 m to the player, none at the same depth.
    std::vector<cZombieInfo*> Scatter(int32_t count, uint32_t seed) {
        // The seed makes a run repeatable, but the standard leaves the algorithm of
        // uniform_real_distribution open, so positions can differ between standard libraries.
        // Tests should compare with the priorities the manager reports, not with fixed
        // coordinates.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> depth(11.0f, 70.0f), side(-0.5f, 0.5f);
        std::vector<cZombieInfo*> made;
        for (int32_t n = 0; n < count; ++n) {
            // The depth is drawn first because it scales the sideways offset: x stays within half
            // the depth, well inside the edge of the view. At z = 40 the offset is at most 20
            // while the edge is at 40.
            const float z = depth(random);
            made.push_back(Add(side(random) * z, 0.0f, z));
        }
        return made;
    }
    // One call stands for one frame. The lists, counts and thresholds read afterwards belong to
    // the latest call, and a change to a zombie shows in them after the next one.
    void Select(const tInputs& inputs) { mZombies.BuildZombieUpdateList(inputs); }
    // A linear search by zombie index, since the candidates are not looked up by zombie. Null
    // means that the zombie is no candidate; callers that use the result directly first assert the
    // candidate count or know that the zombie is in view.
    const cZombieManager::tZombieUpdateCandidate* CandidateOf(const cZombieInfo* zombie) const {
        for (int32_t c = 0; c < mZombies.GetCandidateCount(); ++c)
            if (mZombies.GetCandidate(c)->mZombieIndex == zombie->GetZombieIndex()) return mZombies.GetCandidate(c);
        return nullptr;
    }
    // Searches the list itself instead of reading the zombie's rendered flag, so that a test can
    // hold the list and the flag against each other.
    bool IsRendering(const cZombieInfo* zombie) const {
        for (int32_t n = 0; n < mZombies.GetRenderingCount(); ++n)
            if (mZombies.GetRenderingZombie(n) == zombie->GetZombieIndex()) return true;
        return false;
    }
    bool IsSprite(const cZombieInfo* zombie) const {
        for (int32_t n = 0; n < mZombies.GetSpriteCount(); ++n)
            if (mZombies.GetSpriteZombie(n) == zombie->GetZombieIndex()) return true;
        return false;
    }
    cZombieManager mZombies;
    bool mReady = false;
};

// Each row puts one zombie into a fresh world, so the forced and not-candidate counts speak of
// that zombie alone.
TEST(ZombieSelection, PrioritiesAreForcedNearOrTheViewDepth) {
    // Priorities in the table start at 1, so -1 cannot be mistaken for one. The constant is copied
    // unchanged into the rows, which makes the exact comparison further down reliable.
    constexpr float NONE = -1.0f;  // no candidate
    struct tCase {
        const char* mName;
        COORD3 mAt;
        uint32_t mFlags;
        int32_t mState;
        bool mAiming;
        // Forced zombies get 1. Near ones get 1 plus the squared distance over the squared near
        // radius, 10 m or 5 m while aiming: (3, 0, 4) is 5 m away and gives 1 + 25 / 100 = 1.25.
        // The others get their depth in front of the eye.
        float mPriority;
        // Expected to be set just for a priority that comes from the view depth. The near row at
        // (3, 0, 4) lies inside the frustum and still expects false, because the near rule settles
        // it first.
        bool mInView;
    };
    // The forced rows stand 50 m behind the camera, where the row "behind" expects no candidate,
    // so their flag or state alone must bring them in. While aiming, the eye moves to z = 5: a
    // zombie at z = 30 has depth 25, and one at (3, 0, 4) is neither nearer than 5 m nor in front
    // of the eye.
    const tCase cases[] = {
        {"ragdoll pose", {0.0f, 0.0f, -50.0f}, tZombiePriorityCalcInfo::RAGDOLL_POSE, ZOMBIESTATE_NONE, false, 1.0f, false},
        {"keep-updating request", {0.0f, 0.0f, -50.0f}, tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST, ZOMBIESTATE_NONE,
         false, 1.0f, false},
        {"burning", {0.0f, 0.0f, -50.0f}, tZombiePriorityCalcInfo::BURNING, ZOMBIESTATE_NONE, false, 1.0f, false},
        {"keep updating", {0.0f, 0.0f, -50.0f}, tZombiePriorityCalcInfo::KEEP_UPDATING, ZOMBIESTATE_NONE, false, 1.0f, false},
        {"ragdoll state", {0.0f, 0.0f, -50.0f}, 0, ZOMBIESTATE_RAGDOLL, false, 1.0f, false},
        {"frozen ragdoll state", {0.0f, 0.0f, -50.0f}, 0, ZOMBIESTATE_FROZENRAGDOLL, false, 1.0f, false},
        {"near", {3.0f, 0.0f, 4.0f}, 0, ZOMBIESTATE_NONE, false, 1.25f, false},
        {"on the player", {0.0f, 0.0f, 0.0f}, 0, ZOMBIESTATE_NONE, false, 1.0f, false},
        {"near but 3 m above", {3.0f, 3.0f, 4.0f}, 0, ZOMBIESTATE_NONE, false, 4.0f, true},
        {"near behind", {0.0f, 0.0f, -5.0f}, 0, ZOMBIESTATE_NONE, false, 1.25f, false},
        {"in view", {10.0f, 0.0f, 50.0f}, 0, ZOMBIESTATE_NONE, false, 50.0f, true},
        {"behind", {0.0f, 0.0f, -50.0f}, 0, ZOMBIESTATE_NONE, false, NONE, false},
        {"outside the frustum", {80.0f, 0.0f, 50.0f}, 0, ZOMBIESTATE_NONE, false, NONE, false},
        {"beyond the far view distance", {0.0f, 0.0f, 201.0f}, 0, ZOMBIESTATE_NONE, false, NONE, false},
        // Aiming: near within 5 m, the eye 5 m ahead.
        {"aiming, near", {0.0f, 0.0f, 4.5f}, 0, ZOMBIESTATE_NONE, true, 1.0f + 20.25f / 25.0f, false},
        {"aiming, at 5 m and behind the eye", {3.0f, 0.0f, 4.0f}, 0, ZOMBIESTATE_NONE, true, NONE, false},
        {"aiming, in view", {0.0f, 0.0f, 30.0f}, 0, ZOMBIESTATE_NONE, true, 25.0f, true},
    };
    for (const tCase& each : cases) {
        cSelectionWorld world(10);
        ASSERT_TRUE(world.mReady);
        cZombieInfo* zombie = world.Add(each.mAt.x, each.mAt.y, each.mAt.z);
        ASSERT_NE(zombie, nullptr);
        // Flags and state have to be in place before Select, which derives the priority from them.
        zombie->GetPriorityCalcInfo()->Set(each.mFlags, true);
        zombie->GetPriorityCalcInfo()->SetState(each.mState);
        tInputs inputs = OpenView();
        inputs.mAimingKind4 = each.mAiming;
        world.Select(inputs);
        const cZombieManager::tZombieUpdateCandidate* candidate = world.CandidateOf(zombie);
        if (each.mPriority == NONE) {
            EXPECT_EQ(candidate, nullptr) << each.mName;
            // The lone zombie must turn up in this count, which shows that it was looked at and
            // turned down and not merely skipped.
            EXPECT_EQ(world.mZombies.GetNotCandidateCount(), 1) << each.mName;
            EXPECT_FALSE(zombie->GetUpdating()) << each.mName;
            continue;
        }
        // A fatal check, because the lines below read through the pointer. It ends the whole test,
        // so later rows do not run after a failure here.
        ASSERT_NE(candidate, nullptr) << each.mName;
        EXPECT_NEAR(candidate->mPriority, each.mPriority, 1e-4f) << each.mName;
        EXPECT_EQ(candidate->mInView != 0, each.mInView) << each.mName;
        // The row "on the player" has neither flag nor state, but distance 0 gives 1 + 0 = 1, the
        // forced priority, and it is expected in the forced count as well.
        EXPECT_EQ(world.mZombies.GetForcedCount(), each.mPriority == 1.0f ? 1 : 0) << each.mName;
        EXPECT_TRUE(zombie->GetUpdating() && zombie->GetRendered()) << each.mName;
    }
}

// Everything stands 100 m behind the camera and far from the player, so the focus is the one
// reason for a zombie to become a candidate.
TEST(ZombieSelection, TheFocusActorForcesFourZombiesAround) {
    cSelectionWorld world(20);
    // Made first and directly above the focus, so neither a late place nor sideways distance can
    // explain why it is left out, just its height of 2.5 m.
    cZombieInfo* high = world.Add(0.0f, 2.5f, -100.0f);
    std::vector<cZombieInfo*> around;
    // The zombies stand at 0, 0.2, 0.4, 0.6, 0.8 and 1 m from the focus. The first four made are
    // also the four nearest, and the last two must stay out although they are close.
    for (int32_t n = 0; n < 6; ++n) around.push_back(world.Add(0.2f * static_cast<float>(n), 0.0f, -100.0f));
    tInputs inputs = OpenView();
    inputs.mHasFocus = true;
    inputs.mFocus = COORD3(0.0f, 0.0f, -100.0f);
    world.Select(inputs);
    EXPECT_EQ(world.mZombies.GetForcedCount(), 4);
    for (int32_t n = 0; n < 6; ++n) EXPECT_EQ(world.CandidateOf(around[n]) != nullptr, n < 4) << n;
    EXPECT_EQ(world.CandidateOf(high), nullptr) << "2 m above the focus is too high";
}

// The lists against a full sort of the same priorities: the update threshold is the U-th smallest and
// only priorities strictly below it update, the R smallest render, and the next S at most are sprites.
TEST(ZombieSelection, BudgetsAndThresholdsMatchAFullSortOnScatteredWorlds) {
    struct tCase {
        int32_t mCount;
        uint32_t mSeed;
    };
    // The sizes run from below the update budget, through 146 and 147 on its two sides, to crowds
    // larger than can update at once. Each has its own seed.
    for (const tCase& each : {tCase{100, 1}, tCase{146, 2}, tCase{147, 3}, tCase{300, 4}, tCase{496, 5}, tCase{497, 6},
                              tCase{600, 7}}) {
        cSelectionWorld world;
        ASSERT_TRUE(world.mReady);
        const std::vector<cZombieInfo*> zombies = world.Scatter(each.mCount, each.mSeed);
        // Twice: the second frame starts from the first frame's flags.
        for (int32_t frame = 0; frame < 2; ++frame) {
            world.Select(OpenView());
            const cZombieManager& manager = world.mZombies;
            // Fatal on purpose: with the full count each scattered zombie has a candidate, so the
            // lookups below cannot return null.
            ASSERT_EQ(manager.GetCandidateCount(), each.mCount);
            std::vector<float> sorted;
            for (const cZombieInfo* zombie : zombies) sorted.push_back(world.CandidateOf(zombie)->mPriority);
            std::sort(sorted.begin(), sorted.end());
            const bool overUpdate = each.mCount > UPDATE_BUDGET;
            // Index U - 1 holds the U-th smallest priority. While the crowd fits the budget, 1e20
            // stands for no limit, since a depth in this view cannot reach it.
            const float updateThreshold = overUpdate ? sorted[UPDATE_BUDGET - 1] : 1e20f;
            EXPECT_EQ(manager.GetUpdateThreshold(), updateThreshold) << each.mCount;
            EXPECT_EQ(manager.GetSpriteThreshold(), 1e20f) << each.mCount;
            // The strict comparison leaves out the zombie that sets the threshold. With 146
            // zombies all 146 update; with 147 the threshold is the 146th smallest priority, and
            // 145 update.
            EXPECT_EQ(manager.GetUpdatingCount(), overUpdate ? UPDATE_BUDGET - 1 : each.mCount) << each.mCount;
            const int32_t rendering = std::min(each.mCount, RENDER_BUDGET);
            EXPECT_EQ(manager.GetRenderingCount(), rendering) << each.mCount;
            EXPECT_EQ(manager.GetSpriteCount(), each.mCount - rendering) << each.mCount;
            // Rendering takes exactly the nearest ones up to its budget, so the last one taken is
            // included, unlike the update rule. The index needs at least one zombie, and the
            // smallest crowd here has 100.
            const float renderLimit = sorted[rendering - 1];
            int32_t flaggedUpdating = 0;
            for (const cZombieInfo* zombie : zombies) {
                const float priority = world.CandidateOf(zombie)->mPriority;
                EXPECT_EQ(zombie->GetUpdating(), priority < updateThreshold) << each.mCount;
                EXPECT_EQ(world.IsRendering(zombie), priority <= renderLimit) << each.mCount;
                EXPECT_EQ(zombie->GetRendered(), world.IsRendering(zombie)) << each.mCount;
                // For two bools, not equal means that exactly one is true: in these crowds a
                // zombie is either rendered in full or drawn as a sprite, neither both nor none.
                EXPECT_NE(world.IsRendering(zombie), world.IsSprite(zombie)) << each.mCount;
                flaggedUpdating += zombie->GetUpdating() ? 1 : 0;
            }
            // Adding up the flags and comparing with the manager's count would reveal a flag left
            // over from the first frame on a zombie that no longer updates.
            EXPECT_EQ(flaggedUpdating, manager.GetUpdatingCount());
        }
    }
}

// The crowd has to be larger than the rendering and sprite budgets together; otherwise the sprite
// threshold would stay at its no-limit value and the index below would run past the end.
TEST(ZombieSelection, BeyondTheSpriteBudgetTheFarthestAreDropped) {
    cSelectionWorld world;
    const std::vector<cZombieInfo*> zombies = world.Scatter(1200, 11);
    world.Select(OpenView());
    const cZombieManager& manager = world.mZombies;
    const int32_t sprites = manager.GetMaxSpriteZombies();
    std::vector<float> sorted;
    for (const cZombieInfo* zombie : zombies) sorted.push_back(world.CandidateOf(zombie)->mPriority);
    std::sort(sorted.begin(), sorted.end());
    // The rendered zombies fill the first R places in the sorted order and the sprites the next S,
    // so the last place within both budgets is R + S - 1. Only priorities strictly below that
    // value become sprites, which leaves S - 1 of them.
    EXPECT_EQ(manager.GetSpriteThreshold(), sorted[RENDER_BUDGET + sprites - 1]);
    EXPECT_EQ(manager.GetRenderingCount(), RENDER_BUDGET);
    EXPECT_EQ(manager.GetSpriteCount(), sprites - 1) << "the sprite threshold's own zombie is dropped";
    for (const cZombieInfo* zombie : zombies) {
        // Zombies nearer than the threshold are skipped. What remains, the threshold's own zombie
        // included, must be in neither list and must have its rendered flag cleared.
        if (world.CandidateOf(zombie)->mPriority < manager.GetSpriteThreshold()) continue;
        EXPECT_FALSE(world.IsRendering(zombie) || world.IsSprite(zombie) || zombie->GetRendered());
    }
}

// The world holds no zombies: the forced count is handed straight to the budget choice, so a row
// needs no crowd and one world serves them all.
TEST(ZombieSelection, TheUpdatingBudgetFollowsTheMissionTheCoopHeightsAndTheForcedCount) {
    cSelectionWorld world(10);
    struct tCase {
        const char* mName;
        int32_t mMission;
        bool mDisabled;
        // Measured against the first player's height of 0. A gap of 7 m sets the mission's limit
        // aside, while 6 m keeps it.
        float mSecondPlayerHeight;  // co-op only when not 0
        int32_t mForced;
        // A mission limit of 50 leaves 46, four fewer. A limit of 8 would leave 4 and is raised to
        // 10, 500 is cut to 146, and -1 stands for no mission limit. With 46 forced zombies the
        // limit of 46 is reached and the budget goes up to 146.
        int32_t mBudget;
    };
    for (const tCase& each : {tCase{"default", -1, false, 0.0f, 0, 146}, tCase{"mission", 50, false, 0.0f, 0, 46},
                              tCase{"mission, at least 10", 8, false, 0.0f, 0, 10},
                              tCase{"mission, at most 146", 500, false, 0.0f, 0, 146},
                              tCase{"mission switched off", 50, true, 0.0f, 0, 146},
                              tCase{"co-op heights apart", 50, false, 7.0f, 0, 146},
                              tCase{"co-op heights close", 50, false, 6.0f, 0, 46},
                              tCase{"forced below", 50, false, 0.0f, 45, 46},
                              tCase{"forced reach the budget", 50, false, 0.0f, 46, 146}}) {
        tInputs inputs = OpenView();
        inputs.mMissionMaxUpdating = each.mMission;
        inputs.mMissionOverrideDisabled = each.mDisabled;
        // Zero marks a row without a second player, so a co-op row with both players at the same
        // height cannot be written in this table.
        if (each.mSecondPlayerHeight != 0.0f) {
            inputs.mOnlineCoop = true;
            inputs.mHasPlayer[1] = true;
            inputs.mPlayers[1] = COORD3(0.0f, each.mSecondPlayerHeight, 0.0f);
        }
        // googletest allows one capture of stdout at a time, so the capture must be ended by
        // GetCapturedStdout before the next row starts another.
        testing::internal::CaptureStdout();
        EXPECT_EQ(world.mZombies.ChooseUpdateBudget(inputs, each.mForced), each.mBudget) << each.mName;
        const std::string log = testing::internal::GetCapturedStdout();
        // The row is recognised by its name; renaming it in the table means changing this text
        // too.
        const bool bumped = std::string(each.mName) == "forced reach the budget";
        EXPECT_EQ(log.find("We are force updating(46) more zombies than allowed(46) - temporarily bumping this up... "
                           "frame rate is going to take a hit...\n") != std::string::npos,
                  bumped)
            << each.mName << log;
    }
}

// More forced zombies than the budget: the budget becomes 146, the threshold is the forced priority
// itself, and a priority equal to the threshold does not update.
TEST(ZombieSelection, ForcedZombiesBeyondTheBudgetMeetTheThresholdAndDoNotUpdate) {
    cSelectionWorld world;
    for (int32_t n = 0; n < 150; ++n)
        world.Add(0.1f * static_cast<float>(n), 0.0f, -60.0f)->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::BURNING, true);
    testing::internal::CaptureStdout();
    world.Select(OpenView());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("We are force updating(150) more zombies than allowed(146)"), std::string::npos) << log;
    EXPECT_EQ(world.mZombies.GetUpdateBudget(), 146);
    // With 150 priorities of 1, the 146th smallest is also 1. None is strictly below it, so the
    // updating count is 0, while rendering, which goes by count, still takes all 150.
    EXPECT_EQ(world.mZombies.GetUpdateThreshold(), 1.0f);
    EXPECT_EQ(world.mZombies.GetUpdatingCount(), 0);
    EXPECT_EQ(world.mZombies.GetRenderingCount(), 150);
}

// The crowd of 200 is there to exceed the update budget. With the three single zombies alone there
// would be no update threshold, and the far one would update.
TEST(ZombieSelection, FarSpritesZombiesOutOfViewAndTheFallOutOfTheWorld) {
    cSelectionWorld world;
    const std::vector<cZombieInfo*> crowd = world.Scatter(200, 21);
    cZombieInfo* far = world.Add(0.0f, 0.0f, 150.0f);
    cZombieInfo* wanderer = world.Add(0.0f, 0.0f, 30.0f);
    cZombieInfo* fallen = world.Add(1.0f, 0.0f, 20.0f);
    tInputs inputs = OpenView();
    world.Select(inputs);
    // Sets the starting point: the wanderer at depth 30 must update and render now, or the cleared
    // flags checked later would prove nothing.
    ASSERT_TRUE(wanderer->GetUpdating() && wanderer->GetRendered());
    EXPECT_TRUE(far->GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::FAR));
    EXPECT_FALSE(far->GetUpdating());
    EXPECT_TRUE(world.IsSprite(far)) << "far, in view and not updating";
    EXPECT_FALSE(world.IsRendering(far));

    // Out of view 150 m away: no candidate, it stops updating and rendering and counts as unseen.
    wanderer->StorePosition(COORD3(0.0f, 0.0f, -150.0f));
    // Below y = -40 outside a cinematic: destroyed (kind 1), no part in the frame's selection.
    fallen->StorePosition(COORD3(1.0f, -41.0f, 20.0f));
    // The cinematic frame comes first, with the same positions as the frame after it, so the flag
    // is the one difference between no destroy request and one.
    inputs.mCinematicRunning = true;
    world.Select(inputs);
    EXPECT_EQ(world.mZombies.GetDestroyRequestCount(), 0) << "not during a cinematic";
    inputs.mCinematicRunning = false;
    world.Select(inputs);
    EXPECT_EQ(world.CandidateOf(wanderer), nullptr);
    EXPECT_FALSE(wanderer->GetUpdating() || wanderer->GetRendered() || world.IsSprite(wanderer));
    // Just the wanderer is counted here. The fallen zombie is taken out before the candidates are
    // sorted out, so it belongs to neither count.
    EXPECT_EQ(world.mZombies.GetNotCandidateCount(), 1);
    ASSERT_EQ(world.mZombies.GetDestroyRequestCount(), 1);
    EXPECT_EQ(world.mZombies.GetDestroyRequest(0)->mIndex, fallen->GetZombieIndex());
    EXPECT_EQ(world.mZombies.GetDestroyRequest(0)->mKind, 1);
    EXPECT_EQ(world.CandidateOf(fallen), nullptr);
    // The 200 of the crowd and the far zombie; the wanderer and the fallen one are gone from the
    // list.
    EXPECT_EQ(world.mZombies.GetCandidateCount(), 201);
    EXPECT_EQ(crowd.size(), 200u);
}

TEST(ZombieSelection, OneCountSphereIsCountedAFrameInTurn) {
    cSelectionWorld world(10);
    world.Add(0.0f, 0.0f, 20.0f);
    world.Add(0.5f, 0.0f, 20.0f);
    world.Add(0.0f, 0.0f, 40.0f)->SetHealth(0.0f);  // the dead do not count
    cZombieManager::tZombieCountSphere first, second;
    first.mCentre = COORD3(0.0f, 0.0f, 20.0f);
    // The square of the radius, so 4 means 2 m. The two living zombies, at 0 and 0.5 m from the
    // first centre, are inside; the second sphere holds just the dead one.
    first.mRadiusSq = 4.0f;
    second.mCentre = COORD3(0.0f, 0.0f, 40.0f);
    second.mRadiusSq = 4.0f;
    world.mZombies.RegisterCountSphere(&first);
    world.mZombies.RegisterCountSphere(&second);
    // Set after registering, so that a sphere whose turn has not come would still show -1. Two
    // selections give both spheres their turn.
    first.mCount = second.mCount = -1;
    world.Select(OpenView());
    world.Select(OpenView());
    EXPECT_EQ(first.mCount, 2);
    EXPECT_EQ(second.mCount, 0);
    // The manager works on these local objects through their addresses, and the world, declared
    // earlier, outlives them. Without unregistering it would be left with pointers to destroyed
    // spheres.
    world.mZombies.UnregisterCountSphere(&first);
    world.mZombies.UnregisterCountSphere(&second);
}

// Each rendering zombie keeps its candidate's in-view byte, also when a zombie leaves the list
// between the selection and the draw.
TEST(ZombieSelection, TheInViewBytesFollowTheRenderingList) {
    cSelectionWorld world(10);
    // Two metres behind the camera: the near rule makes it a candidate, but its in-view byte is 0.
    // The other two are in view, which gives the list a mix of bytes.
    cZombieInfo* near = world.Add(0.0f, 0.0f, -2.0f);
    cZombieInfo* ahead = world.Add(0.0f, 0.0f, 20.0f);
    cZombieInfo* further = world.Add(0.0f, 0.0f, 30.0f);
    world.Select(OpenView());
    ASSERT_EQ(world.mZombies.GetRenderingCount(), 3);
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_EQ(world.mZombies.IsRenderingZombieInView(n), world.mZombies.GetRenderingZombie(n) != near->GetZombieIndex());
    // Freeing takes the zombie out of the rendering list at once, without a new selection. The
    // bytes must move up with the entries; if they stayed in place, a remaining zombie would read
    // the removed one's 0.
    world.mZombies.FreeZombie(near->GetZombieIndex());
    ASSERT_EQ(world.mZombies.GetRenderingCount(), 2);
    for (int32_t n = 0; n < 2; ++n) EXPECT_TRUE(world.mZombies.IsRenderingZombieInView(n)) << n;
    EXPECT_TRUE(world.IsRendering(ahead) && world.IsRendering(further));
}

// The level's renderer takes the rendering list once per rendered frame, for the main view and each
// other view that draws zombies.
TEST(ZombieSelection, TheRenderingListReachesTheLevelsRenderer) {
    cSelectionWorld world;
    // More zombies than the rendering budget, so that the list is full and its last record, read
    // below, exists.
    world.Scatter(600, 31);
    world.mZombies.CreateRenderer(nullptr, false);
    cZombieRenderer* renderer = world.mZombies.GetRenderer();
    ASSERT_NE(renderer, nullptr);
    world.Select(OpenView());
    cRenderView main(cRenderView::MAIN_VIEW, false);
    main.SetSuspended(false);
    cRenderView mirror(3, false);
    mirror.SetSuspended(false);
    mirror.mFlags = cRenderView::FLAG_DRAWS_ZOMBIES;
    cRenderView plain(4, false);
    plain.SetSuspended(false);
    // The view that draws no zombies comes first. The two accepted views must still be reported at
    // places 0 and 1, in the order given, with no gap for the skipped one.
    cRenderView* views[] = {&plain, &main, &mirror};
    world.mZombies.Render(views, 3);
    const cZombieAssetRenderManager* pass = world.mZombies.GetRenderManager();
    ASSERT_EQ(pass->GetLastViewCount(), 2);
    EXPECT_EQ(pass->GetLastView(0), cRenderView::MAIN_VIEW);
    EXPECT_EQ(pass->GetLastView(1), 3);
    EXPECT_EQ(renderer->GetMainPassCount(), 2);
    // The budget's zombies, each with its record.
    EXPECT_EQ(pass->GetRecords()[RENDER_BUDGET - 1].mZombie,
              world.mZombies.GetZombieInfo(world.mZombies.GetRenderingZombie(RENDER_BUDGET - 1)));
    // Once the level is unloaded its renderer is gone and the pass draws nothing.
    world.mZombies.UnloadLevel();
    EXPECT_EQ(world.mZombies.GetRenderer(), nullptr);
    EXPECT_FALSE(world.mZombies.HasRenderer());
    // Nothing is checked after this call; the point is that it returns normally with the same
    // views and no renderer.
    world.mZombies.Render(views, 3);
}

}  // namespace
