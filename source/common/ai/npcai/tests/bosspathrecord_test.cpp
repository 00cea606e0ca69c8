// The patrol path record's steps on one-, three- and four-point paths, its binding and searches, and
// the line and node searches beside it.
#include "source/common/ai/npcai/util/bosspathrecord.h"

#include "source/common/ai/npcai/util/bossnodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"

namespace {

// A battle whose list of patrol paths the test fills; no level is loaded.
class cPathListBattle : public cBattleAssetManager {
public:
    cPathListBattle() : cBattleAssetManager(nullptr) {}
    // Gives back the entry's position in the list, which is the index Bind takes. The two agree as
    // long as Add alone fills the list; after Empty the entries stay here while the list starts
    // again at 0.
    int32_t Add(cPatrolPath* path) {
        mEntries.push_back(std::make_unique<cLevelPatrolPath>(path));
        AddSpawned(SPAWNED_PATROL_PATHS, mEntries.back().get());
        return static_cast<int32_t>(mEntries.size()) - 1;
    }
    // What an unload leaves: the list empty.
    void Empty() { const_cast<tSpawnedList&>(GetList(SPAWNED_PATROL_PATHS)).mCount = 0; }
    // Owns the list's entries. AddSpawned is handed a raw pointer, so each entry sits behind its
    // own unique_ptr and keeps its address when the vector grows.
    std::vector<std::unique_ptr<cLevelPatrolPath>> mEntries;
};

// Writes the points without a bound check, so callers must stay within cPatrolPath::MAX_POINTS. An
// empty list leaves a path of zero points.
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
    // Direction 1 steps up the indices and 2 steps down. At point 2 of three going forward, index
    // 3 does not exist, so the direction flips to 2 and the step lands on 1. The loop wraps
    // instead and keeps its direction: 3 goes to 0, and 0 backward goes to 3. The previous index
    // is the one against the travel, so backward at 0 it is 1.
    const tCase cases[] = {
        {"three points forward at the end turn back", &three, 2, 1, 1, 1, 1, 2, true},
        {"three points backward at the start turn back", &three, 0, 2, 1, 1, 1, 1, true},
        {"three points forward in the middle", &three, 1, 1, 2, 0, 2, 1, false},
        {"a loop of four wraps forward", &loop, 3, 1, 0, 2, 0, 1, false},
        {"a loop of four wraps backward", &loop, 0, 2, 1, 3, 3, 2, false},
        {"one point stays at it", &one, 0, 1, 0, 0, 0, 1, false},
        {"one point backward stays at it", &one, 0, 2, 0, 0, 0, 2, false},
    };
    cPathListBattle battle;
    battle.Add(&one);
    battle.Add(&three);
    battle.Add(&loop);
    for (const tCase& c : cases) {
        // A new record for each case, because a record that already holds a path refuses another
        // Bind.
        tPatrolPathRecord record;
        // The index follows the order of the Add calls above.
        const int32_t index = c.mPath == &one ? 0 : (c.mPath == &three ? 1 : 2);
        ASSERT_EQ(record.Bind(&battle, index), c.mPath->mNumPoints) << c.mWhat;
        record.mCurrentPoint = c.mPoint;
        record.mDirection = c.mDirection;
        // Both neighbours are read before Advance, which moves the current point and may flip the
        // direction they are worked out from.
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
    cPatrolPath empty;
    MakePath(empty, {}, false);
    cPathListBattle battle;
    battle.Add(&three);
    battle.Add(&other);
    battle.Add(&empty);
    tPatrolPathRecord record;
    // The three binds that fail must leave the record free, or the fourth could not take the path.
    EXPECT_EQ(record.Bind(nullptr, 0), 0);
    EXPECT_EQ(record.Bind(&battle, 7), 0) << "no path of that index";
    EXPECT_EQ(record.Bind(&battle, 2), 0) << "an empty path";
    EXPECT_EQ(record.Bind(&battle, battle.mEntries[0].get()), 3) << "a path of the list, as the searches give it";
    // The mean of z = 0, 5 and 10.
    EXPECT_EQ(record.mCentroid, COORD3(0, 0, 5));
    EXPECT_EQ(record.Bind(&battle, 1), 0) << "a held record keeps its path";
    EXPECT_EQ(record.GetPath(), &three);
    EXPECT_EQ(record.mCentroid, COORD3(0, 0, 5));
    // The nearest point horizontally, the lower index on ties.
    record.FindNearestPoint(COORD3(0, 9, 2.5f));
    // Points 0 and 1 both lie 2.5 away along z, so the tie goes to 0.
    EXPECT_EQ(record.mCurrentPoint, 0);
    record.FindNearestPoint(COORD3(0, 0, 9));
    EXPECT_EQ(record.mCurrentPoint, 2);
    // A level's NumPoints past the 24 points is bounded where it is read.
    three.mNumPoints = 99;
    EXPECT_EQ(record.GetPointCount(), cPatrolPath::MAX_POINTS);
    // The record reads the count from the path itself, so it has to be put back before the
    // searches below, which would otherwise run over 24 points.
    three.mNumPoints = 3;
    // Heading on from point 1 toward point 2 continues forward.
    record.mCurrentPoint = 1;
    // From z = 2 the way to point 1 at z = 5 runs towards +z, where point 2 follows. From z = 8 it
    // runs towards -z, where point 0 follows.
    EXPECT_EQ(record.ChooseDirection(COORD3(0, 0, 2)), tPatrolPathRecord::FORWARD);
    EXPECT_EQ(record.ChooseDirection(COORD3(0, 0, 8)), tPatrolPathRecord::BACKWARD);

    struct tNear {
        const char* mWhat;
        COORD3 mPoint;
        bool mNear;
    };
    // The radius is 1. The last point is just 0.5 from the path's start yet counts as outside, so
    // the corridor ends flat there and has no rounded cap.
    const tNear near[] = {
        {"beside a segment", {0.5f, 0, 3}, true},
        {"outside the radius", {1.5f, 0, 3}, false},
        {"too far above", {0, 1.0f, 3}, false},
        {"behind the first segment's start", {0, 0, -0.5f}, false},
    };
    for (const tNear& c : near) EXPECT_EQ(record.IsNearPath(c.mPoint), c.mNear) << c.mWhat;

    // The battle's list emptied under the record (an unload): the record holds no path any more.
    battle.Empty();
    // mEntries still owns the entry, so the null answer comes from the list's count and not from a
    // freed path.
    EXPECT_EQ(record.GetPath(), nullptr);
    EXPECT_EQ(record.GetPointCount(), 0);
    // The same offset counted as near while the path was listed.
    EXPECT_FALSE(record.IsNearPath(COORD3(0.5f, 0, 3)));
    EXPECT_EQ(record.NextIndex(nullptr), 0);
}

// The path's lines, the loop's closing line, the lines to the activate point and the name.
class cLineCounter : public cZoneDebugDrawer {
public:
    // Keeps the colour of the last line alone, so a draw that mixes colours reports its final one.
    void DrawLine(const COORD3&, const COORD3&, uint32_t colour) override {
        ++mLines;
        mColour = colour;
    }
    void DrawText(const COORD3& at, const char*, uint32_t) override {
        ++mTexts;
        mTextAt = at;
    }
    int32_t mLines = 0, mTexts = 0;
    uint32_t mColour = 0;
    COORD3 mTextAt;
};

TEST(PatrolPathRecord, DebugDrawShowsTheLinesTheReferenceLinesAndTheName) {
    cPatrolPath loop;
    MakePath(loop, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true);
    loop.mUseActivatePoint = true;
    cPathListBattle battle;
    battle.Add(&loop);
    tPatrolPathRecord record;
    ASSERT_EQ(record.Bind(&battle, 0), 4);
    struct tCase {
        bool mReference, mHighlighted;
        // Four points give three lines and the closing one, 4 in all; the reference lines add four
        // more, making 8.
        int32_t mLines;
    } cases[] = {{false, false, 4}, {true, false, 8}, {false, true, 4}};
    uint32_t colours[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        // A new drawer for each case, so the counts start from zero.
        cLineCounter drawer;
        record.DebugDraw(cases[i].mReference, cases[i].mHighlighted, drawer);
        EXPECT_EQ(drawer.mLines, cases[i].mLines) << i;
        EXPECT_EQ(drawer.mTexts, 1) << i;
        EXPECT_EQ(drawer.mTextAt, COORD3(2, 0, 2)) << "the name at the centroid";
        colours[i] = drawer.mColour;
    }
    // Cases 0 and 2 both draw without reference lines, so the highlight is the one difference
    // between them.
    EXPECT_NE(colours[0], colours[2]) << "the highlight shows";
    cLineCounter none;
    // A record that was never bound draws nothing, even with both flags set.
    tPatrolPathRecord().DebugDraw(true, true, none);
    EXPECT_EQ(none.mLines + none.mTexts, 0);
}

TEST(BossLineAndNodeSearches, DistanceToLineAndTheFarthestNode) {
    EXPECT_FLOAT_EQ(DistanceToLine(COORD3(0, 3, 0), COORD3(0, 0, 0), COORD3(10, 0, 0)), 3.0f);
    // With both ends equal the line has no direction to project on; the 3-4-5 triangle gives 5.
    EXPECT_FLOAT_EQ(DistanceToLine(COORD3(3, 4, 0), COORD3(0, 0, 0), COORD3(0, 0, 0)), 5.0f)
        << "coincident points: the distance to the first";
    cBossNode a, b, c, d;
    a.mLocation = COORD3(2, 0, 0);
    b.mLocation = COORD3(0, 0, 4);
    c.mLocation = COORD3(-4, 0, 0);  // as far as b: the earlier stays
    d.mLocation = COORD3(5, 0, 0);   // exactly at the band's end: out
    // The null entry must be skipped, not end the search, since the expected node comes after it.
    const cBossNode* nodes[] = {&a, nullptr, &b, &c, &d};
    // The distances are 2, 4, 4 and 5, and the band leaves out both its ends: b beats a, c only
    // ties with b, and d at 5 is out.
    EXPECT_EQ(FindFarthestNode(COORD3(0, 0, 0), nodes, 5, 1.0f, 5.0f), &b);
    EXPECT_EQ(FindFarthestNode(COORD3(0, 0, 0), nodes, 5, 4.0f, 5.0f), nullptr) << "4 is excluded as well";
}

TEST(BossZones, QuadHeightIsHalfOpenAndTheCylinderTakesItsTop) {
    cMarkedZone quad;
    const COORD3 corners[] = {{0, 1, 0}, {4, 1, 0}, {4, 1, 4}, {0, 1, 4}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) quad.mPoints[i] = corners[i];
    quad.mHeight = 2.0f;
    // A zero radius makes IsPointInMarkedZone treat the zone as a quad; the positive radius below
    // selects the cylinder.
    quad.mCircleRadius = 0.0f;
    cMarkedZone cylinder;
    // All corners share one spot, so the cylinder's base centre is (0, 1, 0) however it is taken
    // from them.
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
    // Both zones start at y = 1 and are 2 high, so their top is y = 3: outside for the quad,
    // inside for the cylinder. Without the height test, y = 9 still counts as inside the quad.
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
        // The quad test is not run on the cylinder, so mQuad in its rows is never read. The null
        // zone does go through both functions, and each must answer false.
        if (c.mZone != &cylinder) { EXPECT_EQ(IsPointInQuadZone(c.mZone, c.mPoint, c.mCheckHeight), c.mQuad) << c.mWhat; }
        EXPECT_EQ(IsPointInMarkedZone(c.mZone, c.mPoint, c.mCheckHeight), c.mMarked) << c.mWhat;
    }
}

}  // namespace
