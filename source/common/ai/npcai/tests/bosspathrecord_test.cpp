// The patrol path record's steps on one-, three- and four-point paths, its binding and searches, and
// the line and node searches beside it.
#include "source/common/ai/npcai/util/bosspathrecord.h"

#include "source/common/ai/npcai/util/bossnodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void MakePath(cPatrolPath& path, const std::vector<COORD3>& points, bool cycle, float radius = 0.0f) {
    for (size_t i = 0; i < points.size(); ++i) path.mPoints[i] = points[i];
    path.mNumPoints = static_cast<int32_t>(points.size());
    path.mCycle = cycle;
    path.mRadius = radius;
}

TEST(PatrolPathRecord, StepsTurnBackOnceAndNeverRecurse) {
    cPatrolPath one, three, loop;
    MakePath(one, {{1, 0, 1}}, false);
    MakePath(three, {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, false);
    MakePath(loop, {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {0, 0, 5}}, true);
    struct tCase {
        const char* mWhat;
        const cPatrolPath* mPath;
        int32_t mPoint, mDirection;
        int32_t mNext, mPrevious;
        int32_t mAdvancedTo, mDirectionAfter;
        bool mTurned;
    };
    const tCase cases[] = {
        {"three points forward at the end turn back", &three, 2, 1, 1, 1, 1, 2, true},
        {"three points backward at the start turn back", &three, 0, 2, 1, 1, 1, 1, true},
        {"three points forward in the middle", &three, 1, 1, 2, 0, 2, 1, false},
        {"a loop of four wraps forward", &loop, 3, 1, 0, 2, 0, 1, false},
        {"a loop of four wraps backward", &loop, 0, 2, 1, 3, 3, 2, false},
        {"one point stays at it", &one, 0, 1, 0, 0, 0, 1, false},
        {"one point backward stays at it", &one, 0, 2, 0, 0, 0, 2, false},
    };
    for (const tCase& c : cases) {
        tPatrolPathRecord record;
        ASSERT_EQ(record.Bind(c.mPath), c.mPath->mNumPoints) << c.mWhat;
        record.mCurrentPoint = c.mPoint;
        record.mDirection = c.mDirection;
        EXPECT_EQ(record.NextIndex(nullptr), c.mNext) << c.mWhat;
        EXPECT_EQ(record.PreviousIndex(), c.mPrevious) << c.mWhat;
        EXPECT_EQ(record.Advance(), c.mTurned) << c.mWhat;
        EXPECT_EQ(record.mCurrentPoint, c.mAdvancedTo) << c.mWhat;
        EXPECT_EQ(record.mDirection, c.mDirectionAfter) << c.mWhat;
    }
}

TEST(PatrolPathRecord, BindingSearchesAndTheCorridor) {
    cPatrolPath three, other;
    MakePath(three, {{0, 0, 0}, {0, 0, 5}, {0, 0, 10}}, false, 1.0f);
    MakePath(other, {{50, 0, 0}, {60, 0, 0}}, false);
    tPatrolPathRecord record;
    EXPECT_EQ(record.Bind(nullptr), 0);
    EXPECT_EQ(record.Bind(&three), 3);
    EXPECT_EQ(record.mCentroid, COORD3(0, 0, 5));
    EXPECT_EQ(record.Bind(&other), 0) << "a held record keeps its path";
    EXPECT_EQ(record.mPath, &three);
    EXPECT_EQ(record.mCentroid, COORD3(0, 0, 5));
    // The nearest point horizontally, the lower index on ties.
    record.FindNearestPoint(COORD3(0, 9, 2.5f));
    EXPECT_EQ(record.mCurrentPoint, 0);
    record.FindNearestPoint(COORD3(0, 0, 9));
    EXPECT_EQ(record.mCurrentPoint, 2);
    // A level's NumPoints past the 24 points is bounded where it is read.
    three.mNumPoints = 99;
    EXPECT_EQ(record.GetPointCount(), cPatrolPath::MAX_POINTS);
    three.mNumPoints = 3;
    // Heading on from point 1 toward point 2 continues forward.
    record.mCurrentPoint = 1;
    EXPECT_EQ(record.ChooseDirection(COORD3(0, 0, 2)), tPatrolPathRecord::FORWARD);
    EXPECT_EQ(record.ChooseDirection(COORD3(0, 0, 8)), tPatrolPathRecord::BACKWARD);

    struct tNear {
        const char* mWhat;
        COORD3 mPoint;
        bool mNear;
    };
    const tNear near[] = {
        {"beside a segment", {0.5f, 0, 3}, true},
        {"outside the radius", {1.5f, 0, 3}, false},
        {"too far above", {0, 1.0f, 3}, false},
        {"behind the first segment's start", {0, 0, -0.5f}, false},
    };
    for (const tNear& c : near) EXPECT_EQ(record.IsNearPath(c.mPoint), c.mNear) << c.mWhat;
}

TEST(BossLineAndNodeSearches, DistanceToLineAndTheFarthestNode) {
    EXPECT_FLOAT_EQ(DistanceToLine(COORD3(0, 3, 0), COORD3(0, 0, 0), COORD3(10, 0, 0)), 3.0f);
    EXPECT_FLOAT_EQ(DistanceToLine(COORD3(3, 4, 0), COORD3(0, 0, 0), COORD3(0, 0, 0)), 5.0f)
        << "coincident points: the distance to the first";
    cBossNode a, b, c, d;
    a.mLocation = COORD3(2, 0, 0);
    b.mLocation = COORD3(0, 0, 4);
    c.mLocation = COORD3(-4, 0, 0);  // as far as b: the earlier stays
    d.mLocation = COORD3(5, 0, 0);   // exactly at the band's end: out
    const cBossNode* nodes[] = {&a, nullptr, &b, &c, &d};
    EXPECT_EQ(FindFarthestNode(COORD3(0, 0, 0), nodes, 5, 1.0f, 5.0f), &b);
    EXPECT_EQ(FindFarthestNode(COORD3(0, 0, 0), nodes, 5, 4.0f, 5.0f), nullptr) << "4 is excluded as well";
}

TEST(BossZones, QuadHeightIsHalfOpenAndTheCylinderTakesItsTop) {
    cMarkedZone quad;
    const COORD3 corners[] = {{0, 1, 0}, {4, 1, 0}, {4, 1, 4}, {0, 1, 4}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) quad.mPoints[i] = corners[i];
    quad.mHeight = 2.0f;
    quad.mCircleRadius = 0.0f;
    cMarkedZone cylinder;
    for (COORD3& point : cylinder.mPoints) point = COORD3(0, 1, 0);
    cylinder.mHeight = 2.0f;
    cylinder.mCircleRadius = 3.0f;
    struct tCase {
        const char* mWhat;
        const cMarkedZone* mZone;
        COORD3 mPoint;
        bool mCheckHeight;
        bool mQuad, mMarked;
    };
    const tCase cases[] = {
        {"inside the quad", &quad, {2, 2, 2}, true, true, true},
        {"the quad's top is outside", &quad, {2, 3, 2}, true, false, false},
        {"the quad's base is inside", &quad, {2, 1, 2}, true, true, true},
        {"beside the quad", &quad, {5, 2, 2}, false, false, false},
        {"above without the height test", &quad, {2, 9, 2}, false, true, true},
        {"the cylinder's top is inside", &cylinder, {1, 3, 0}, true, true, true},
        {"above the cylinder", &cylinder, {1, 3.5f, 0}, true, false, false},
        {"no zone", nullptr, {0, 0, 0}, false, false, false},
    };
    for (const tCase& c : cases) {
        if (c.mZone != &cylinder) EXPECT_EQ(IsPointInQuadZone(c.mZone, c.mPoint, c.mCheckHeight), c.mQuad) << c.mWhat;
        EXPECT_EQ(IsPointInMarkedZone(c.mZone, c.mPoint, c.mCheckHeight), c.mMarked) << c.mWhat;
    }
}

}  // namespace
