// The battles' shared helpers: the seen table, the candidates' order, the polygon test, the heading's
// side and transform, reach and facing, the prop marks and the rope's segments.
#include "source/common/ai/battlemanager/battleutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "library/physicslib/common/particlechainobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/navmeshwrite/navmeshwrite.h"
#include "tools/renderdata/renderdata.h"

namespace {

TEST(BattleUtil, TheSeenTableRemembersEightIdsAndRefusesAFullOne) {
    gametest::cGameWorld world;
    world.Scene().SetElapsedSeconds(4.0f);
    tSeenTable seen(&world.Scene());
    EXPECT_FALSE(seen.TryAdd(-1));
    for (int32_t id = 10; id < 18; ++id) EXPECT_TRUE(seen.TryAdd(id)) << id;
    EXPECT_EQ(seen.mEntries[0].mTime, 4.0f);
    world.Scene().SetElapsedSeconds(9.0f);
    EXPECT_TRUE(seen.TryAdd(12)) << "present already";
    EXPECT_EQ(seen.mEntries[2].mTime, 4.0f) << "keeps its first time";
    const tSeenTable before = seen;
    EXPECT_FALSE(seen.TryAdd(99)) << "full";
    for (int32_t i = 0; i < tSeenTable::NUM_ENTRIES; ++i) EXPECT_EQ(seen.mEntries[i].mId, before.mEntries[i].mId);
    seen.mEntries[5].mId = -1;
    EXPECT_TRUE(seen.TryAdd(99));
    EXPECT_EQ(seen.mEntries[5].mId, 99) << "the first free entry";
    EXPECT_EQ(seen.mEntries[5].mTime, 9.0f);
}

TEST(BattleUtil, CandidatesSortByKeyThenIdBothDescending) {
    tKeyedId list[] = {{1, 2.0f}, {7, 5.0f}, {3, 2.0f}, {2, 9.0f}, {5, 5.0f}};
    std::sort(std::begin(list), std::end(list), CompareByKeyDescending);
    const int32_t ids[] = {2, 7, 5, 3, 1};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list[i].mId, ids[i]) << i;
}

// Even-odd over (x, z) pairs: an edge holds the point's z from its lower end up to, not including,
// its upper end; a concave corner is outside.
TEST(BattleUtil, ThePolygonTestCountsCrossingsInTheHorizontalPlane) {
    const float square[] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float notch[] = {0, 0, 4, 0, 4, 4, 2, 2, 0, 4};
    struct tCase {
        const float* mVertices;
        int32_t mCount;
        COORD3 mPoint;
        bool mInside;
    } cases[] = {
        {square, 4, {2, 9, 2}, true},   {square, 4, {5, 0, 2}, false}, {square, 4, {2, 0, 0}, true},
        {square, 4, {2, 0, 4}, false},  {notch, 5, {2, 0, 3}, false},  {notch, 5, {1, 0, 1}, true},
        {square, 2, {2, 0, 2}, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(IsPointInPolygonXZ(c.mPoint, c.mVertices, c.mCount), c.mInside)
            << c.mPoint.x << "," << c.mPoint.z << " of " << c.mCount;
}

// The side vector is at right angles to the heading's direction, and the heading's transform turns
// local forward into that direction, as the battle frame does.
TEST(BattleUtil, AHeadingsSideVectorAndTransform) {
    for (float heading : {0.0f, 0.7f, 1.5707964f, -2.5f}) {
        const COORD3 side = HeadingSideVector(heading);
        EXPECT_NEAR(side.x, -std::cos(heading), 1e-6f);
        EXPECT_NEAR(side.z, std::sin(heading), 1e-6f);
        const COORD3 direction(std::sin(heading), 0.0f, std::cos(heading));
        EXPECT_NEAR(Dot(side, direction), 0.0f, 1e-6f);
        const TRANSFORM transform = MakeTransformFromHeading(COORD3(1.0f, 2.0f, 3.0f), heading);
        const COORD3 forward = MATRIX44::FromTransform(transform).TransformPoint(COORD3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(forward.x, 1.0f + direction.x, 1e-5f) << heading;
        EXPECT_NEAR(forward.y, 2.0f, 1e-5f);
        EXPECT_NEAR(forward.z, 3.0f + direction.z, 1e-5f) << heading;
        const COORD3 turned = RotateByHeading(COORD3(0.5f, 0.0f, 2.0f), heading);
        const COORD3 same = MATRIX44::FromTransform(transform).TransformVector(COORD3(0.5f, 0.0f, 2.0f));
        EXPECT_NEAR(turned.x, same.x, 1e-5f);
        EXPECT_NEAR(turned.z, same.z, 1e-5f);
    }
}

// In reach and faced within 60 degrees (exactly 60 is not); no actor, no target or no reach is never;
// with the flag the actor must be alive.
TEST(BattleUtil, ReachAndFacingHoldsStrictlyWithinSixtyDegrees) {
    gametest::cGameWorld world;
    gametest::cTestActor actor(world);
    gametest::cTestActor target(world);
    actor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    actor.SetHeading(0.0f);
    actor.GetStatusInfo().SetHealth(10.0f);
    const float sixty = 1.0471976f;
    struct tCase {
        const char* mWhat;
        COORD3 mTarget;
        float mReach;
        bool mInReach;
    } cases[] = {
        {"ahead", {0.0f, 5.0f, 2.0f}, 3.0f, true},
        {"beyond the reach", {0.0f, 0.0f, 3.0f}, 3.0f, false},
        {"no reach", {0.0f, 0.0f, 1.0f}, 0.0f, false},
        {"59 degrees", {2.0f * std::sin(sixty - 0.02f), 0.0f, 2.0f * std::cos(sixty - 0.02f)}, 3.0f, true},
        {"exactly 60 degrees", {2.0f * std::sin(sixty), 0.0f, 2.0f * std::cos(sixty)}, 3.0f, false},
        {"behind", {0.0f, 0.0f, -1.0f}, 3.0f, false},
    };
    for (const tCase& c : cases) {
        target.SetPosition(c.mTarget);
        EXPECT_EQ(IsInReachAndFacing(&actor, &target, c.mReach, false), c.mInReach) << c.mWhat;
    }
    target.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(IsInReachAndFacing(nullptr, &target, 3.0f, false));
    EXPECT_FALSE(IsInReachAndFacing(&actor, nullptr, 3.0f, false));
    EXPECT_TRUE(IsInReachAndFacing(&actor, &target, 3.0f, true));
    actor.GetStatusInfo().SetHealth(0.0f);
    EXPECT_EQ(IsInReachAndFacing(&actor, &target, 3.0f, true), actor.GetStatusInfo().IsAlive());
}

TEST(BattleUtil, TheBattleMarksOfAProp) {
    gametest::cGameWorld world;
    cDynamicProp* prop = testsupport::MakeNamedProp(*world.Scene().GetAIManager()->GetEnvironmentManager(), "Bat",
                                                    COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(prop, nullptr);
    prop->mTransform->mFlag2 = 0x3;
    EXPECT_EQ(MarkPropItemFlag(prop), 0x43u);
    EXPECT_EQ(MarkPropItemFlag(nullptr), 0u);
    SetActorFixedRenderClass(prop);
    EXPECT_EQ(prop->mRenderClass, FIXED_RENDER_CLASS);
}

// A rope of one point has no link to draw; a rope that hangs straight down runs along the roll axis,
// and still every link is placed along itself at its length with no number lost.
TEST(BattleUtil, TheRopePlacesEachLinkAlongItselfEvenAlongTheRollAxis) {
    cBattleRope single(1.0f, 0);
    EXPECT_EQ(single.GetNumLinks(), 0);
    EXPECT_EQ(single.Draw(true), 0);
    cBattleRope rope(1.8f, 3);
    ASSERT_EQ(rope.GetNumLinks(), 3);
    EXPECT_EQ(rope.Draw(false), 2) << "the last link only when asked";
    EXPECT_EQ(rope.Draw(true), 3);
    for (int32_t i = 0; i < rope.GetNumLinks(); ++i) {
        COORD3 from, to;
        rope.GetChain().GetParticlePosition(from, i);
        rope.GetChain().GetParticlePosition(to, i + 1);
        const MATRIX44& link = rope.GetLinkMatrix(i);
        for (float value : link.m) EXPECT_TRUE(std::isfinite(value)) << i;
        const COORD3 end = link.TransformPoint(COORD3(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(end.x, to.x, 1e-5f) << i;
        EXPECT_NEAR(end.y, to.y, 1e-5f) << i;
        EXPECT_NEAR(end.z, to.z, 1e-5f) << i;
    }
    COORD3 second;
    rope.GetChain().GetParticlePosition(second, 1);
    rope.GetChain().SetParticlePosition(0, second);
    int32_t longLinks = 0;
    for (int32_t i = 0; i < rope.GetNumLinks(); ++i) {
        COORD3 from, to;
        rope.GetChain().GetParticlePosition(from, i);
        rope.GetChain().GetParticlePosition(to, i + 1);
        longLinks += (to - from).Length() > 0.0f ? 1 : 0;
    }
    ASSERT_EQ(longLinks, 2);
    EXPECT_EQ(rope.Draw(true), 2) << "a link of no length is not drawn";
}

// The nearest mesh point: a point within a walkable polygon's bounds is itself; one beside the mesh
// goes to the nearest edge point within the limit; a blocked polygon (mask bit 128) and one past the
// limit give none.
TEST(BattleUtil, TheNearestMeshPointKeepsToWalkablePolygonsWithinTheLimit) {
    navmeshwrite::tMesh text;
    navmeshwrite::AddPolygon(text, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, 1);
    navmeshwrite::AddPolygon(text, {{20, 0, 0}, {24, 0, 0}, {24, 0, 4}, {20, 0, 4}}, 0x81);
    auto mesh = std::make_unique<cNavMesh>();
    testing::internal::CaptureStdout();
    mesh->LoadFromText("nm_test.txt", navmeshwrite::MeshText(text).c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(mesh->GetNumPolyhedra(), 2);
    struct tCase {
        COORD3 mPoint;
        bool mFound;
        COORD3 mNearest;
    } cases[] = {
        {{2, 1, 2}, true, {2, 1, 2}},
        {{7, 0, 2}, true, {4, 0, 2}},
        {{2, 0, -3}, true, {2, 0, 0}},
        {{22, 0, 2}, false, {}},
        {{13, 0, 2}, false, {}},
    };
    for (const tCase& c : cases) {
        COORD3 nearest(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(FindNearestMeshPoint(*mesh, c.mPoint, &nearest), c.mFound) << c.mPoint.x << "," << c.mPoint.z;
        if (!c.mFound) continue;
        EXPECT_NEAR(nearest.x, c.mNearest.x, 1e-4f);
        EXPECT_NEAR(nearest.y, c.mNearest.y, 1e-4f);
        EXPECT_NEAR(nearest.z, c.mNearest.z, 1e-4f);
    }
}

// A bone's world matrix comes from the model's pose; a model without a skeleton, and a bone outside
// the skeleton, give the identity.
TEST(BattleUtil, ABonesMatrixComesFromThePoseAndIsTheIdentityOutsideIt) {
    cSubmitRender::Instance().Clear();
    renderdata::tBytes image;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleZombieRig(), &image));
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "rig.big", 0, 0);
    std::unique_ptr<cModel> rigged(cSubmitRender::Instance().CreateModelInstance(handle));
    ASSERT_NE(rigged, nullptr);
    ASSERT_NE(rigged->GetPoseBuffer(), nullptr);
    const int32_t bones = rigged->GetPoseBuffer()->GetNumBones();
    ASSERT_GT(bones, 2);
    const MATRIX44 placed = MATRIX44::MakeTranslation(COORD3(3.0f, 1.5f, 4.0f));
    rigged->GetPoseBuffer()->GetMatrices()[2] = placed;
    const cModel bare;
    const MATRIX44 identity;
    struct tCase {
        const char* mWhat;
        const cModel* mModel;
        int32_t mBone;
        const MATRIX44& mExpected;
    } cases[] = {
        {"a posed bone", rigged.get(), 2, placed}, {"past the skeleton", rigged.get(), bones, identity},
        {"before it", rigged.get(), -1, identity}, {"no skeleton", &bare, 2, identity},
        {"no model", nullptr, 2, identity},
    };
    for (const tCase& c : cases) {
        MATRIX44 out = MATRIX44::MakeTranslation(COORD3(9.0f, 9.0f, 9.0f));
        GetBoneMatrix(c.mModel, out, c.mBone);
        EXPECT_EQ(std::memcmp(&out, &c.mExpected, sizeof(MATRIX44)), 0) << c.mWhat;
    }
    rigged.reset();
    cSubmitRender::Instance().Clear();
}

// The path display's path runs over the mesh from the player's nearest mesh point to the target's,
// at most the record's 20 points, lifted off the plan's height; an end off the mesh gives none.
TEST(BattleUtil, ThePathDisplaysPathJoinsTheNearestMeshPointsLiftedAboveThePlan) {
    navmeshwrite::tMesh text;
    navmeshwrite::AddGrid(text, 0.0f, 0.0f, 0.0f, 2.0f, 8, 1);
    auto mesh = std::make_unique<cNavMesh>();
    auto finder = std::make_unique<cPathFinder>("Everyone else", false);
    auto space = std::make_unique<cWorkSpace>();
    testing::internal::CaptureStdout();
    mesh->LoadFromText("nm_test.txt", navmeshwrite::MeshText(text).c_str());
    testing::internal::GetCapturedStdout();
    finder->SetWorld(nullptr, mesh.get());
    tPathRecord path;
    // The target stands 2 past the mesh's end: the path ends at the edge.
    const int32_t count = FindDebugPath(*finder, *space, COORD3(1.0f, 0.0f, 1.0f), COORD3(18.0f, 0.0f, 1.0f), &path);
    ASSERT_GE(count, 2);
    EXPECT_LE(count, tPathRecord::MAX_POINTS);
    EXPECT_EQ(path.mCount, count);
    EXPECT_NEAR(path.GetPoint(0).x, 1.0f, 1e-3f);
    EXPECT_NEAR(path.GetPoint(count - 1).x, 16.0f, 1e-3f);
    // The same search's plan, unlifted.
    tPathRecord plan;
    tPathRequest request;
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    space->Init();
    ASSERT_EQ(
        FindPathForAgent(nullptr, *finder, *space, COORD3(1.0f, 0.0f, 1.0f), COORD3(16.0f, 0.0f, 1.0f), request, &plan),
        cPathFinder::FOUND);
    ASSERT_EQ(plan.mCount, count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_NEAR(path.GetPoint(i).y, plan.GetPoint(i).y + DEBUG_PATH_LIFT, 1e-5f) << i;
    EXPECT_EQ(FindDebugPath(*finder, *space, COORD3(1.0f, 0.0f, 1.0f), COORD3(60.0f, 0.0f, 1.0f), &path), 0);
    EXPECT_EQ(path.mCount, 0) << "emptied";
    EXPECT_EQ(FindDebugPath(*finder, *space, COORD3(-30.0f, 0.0f, 1.0f), COORD3(5.0f, 0.0f, 1.0f), &path), 0);
}

}  // namespace
