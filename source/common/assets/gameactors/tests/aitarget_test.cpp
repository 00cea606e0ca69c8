// The AI target: positions by kind, the path queries on a scripted ring of 20 points, the use rules in
// their order and the gone test of a zombie-or-actor reference.
#include "source/common/assets/gameactors/aitarget.h"

#include <gtest/gtest.h>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"

namespace {

// Compares the components one by one within 1e-4, because predictions and directions come out of
// float arithmetic. The checks do not abort, so one failure still shows the other two components,
// and the label tells which table row or step it belongs to.
void ExpectNear(const COORD3& got, const COORD3& expected, const char* what) {
    EXPECT_NEAR(got.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, expected.z, 1e-4f) << what;
}

// Gives each test its own actor and two zombie records. Record 0 is the live zombie at (4, 0, 2);
// record 1 stays free for the gone test, which takes it again and again without disturbing
// mZombie.
class AITarget : public ::testing::Test {
protected:
    void SetUp() override {
        mActor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mZombie = mZombies.TakeInUse(0);
        mZombie->StorePosition(COORD3(4.0f, 0.0f, 2.0f));
        mZombie->MarkUpdating(true);
    }
    // A ring of points n along the x axis at x = n + 1, written so that the ring start is not slot 0.
    tPathRecord& ScriptRing(int32_t count, int32_t cursor, bool finished = false) {
        // This is the path inside the actor's own status info, so a target made from mActor reads
        // whatever is written through the returned reference, and later edits by a test take
        // effect at once.
        tPathRecord& path = mActor.GetStatusInfo().mPath;
        path.Clear();
        // Has to be set before the points are added, since their slots are counted from it. With
        // 20 slots, point i lands in slot (13 + i) % 20: point 6 is in slot 19, point 7 in slot 0
        // and point 19 in slot 12.
        path.mStart = 13;
        for (int32_t i = 0; i < count; ++i) path.AddPoint(COORD3(static_cast<float>(i + 1), 0.0f, 0.0f));
        // Written after the points, so the test gets exactly this cursor. It may be at or beyond
        // the count, which some cases use to script a path that has run out.
        path.mCursor = cursor;
        path.mFinished = finished;
        return path;
    }

    cNPCActor mActor{nullptr, 112, 48, 2, 32, 28};
    cZombieRecordArray mZombies{2};
    // Points into mZombies and owns nothing. Taking record 0 again reuses the same memory, so this
    // pointer stays non-null although a target made earlier from it no longer counts.
    cZombieInfo* mZombie = nullptr;
};

TEST_F(AITarget, EachKindAnswersItsPositionAndAnyOtherKindZero) {
    ExpectNear(tAITarget::OfActor(&mActor).GetPosition(), COORD3(0.0f, 0.0f, 0.0f), "actor");
    mActor.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    ExpectNear(tAITarget::OfActor(&mActor).GetPosition(), COORD3(1.0f, 2.0f, 3.0f), "actor moved");
    ExpectNear(tAITarget::OfZombie(mZombie).GetPosition(), COORD3(4.0f, 0.0f, 2.0f), "zombie");
    ExpectNear(tAITarget::OfZombie(nullptr).GetPosition(), COORD3(0.0f, 0.0f, 0.0f), "no zombie");
    ExpectNear(tAITarget::OfObject(nullptr).GetPosition(), COORD3(0.0f, 0.0f, 0.0f), "no object");
    tAITarget other;
    // A kind that none of the factories used here produces; the query has to fall through to zero
    // and not read one of the references.
    other.mKind = 7;
    ExpectNear(other.GetPosition(), COORD3(0.0f, 0.0f, 0.0f), "kind 7");
    EXPECT_EQ(tAITarget::OfActor(&mActor).mKind, 1);
    EXPECT_EQ(tAITarget::OfZombie(mZombie).mKind, 2);
    EXPECT_EQ(tAITarget::OfLocalPlayer(nullptr).mKind, 0);
    // A zombie given back and reused is none, not a dangling reference.
    tAITarget held = tAITarget::OfZombie(mZombie);
    // Taking the record again starts a new use at the same address. The held target must then
    // answer null, so it cannot rest on the address alone: it has to notice that the record has
    // changed hands.
    mZombies.TakeInUse(0);
    EXPECT_EQ(held.GetZombie(), nullptr);
    EXPECT_FALSE(held.IsValid());
}

TEST_F(AITarget, ThePredictionUsesTheCurveInsideThePathAndTheCursorPointOtherwise) {
    const struct {
        const char* mWhat;
        int32_t mCount, mCursor, mMode;
        bool mFinished;
        // On an evenly spaced straight line the curve passes through the cursor point, (5 + 2 * 6
        // + 7) / 4 = 6, so modes 1 and 2 agree inside the path. The end rows show that no
        // neighbour is taken around the ring: at cursor 0 that would give (20 + 2 * 1 + 2) / 4 = 6
        // instead of 1.
        COORD3 mExpected;
    } cases[] = {
        {"mode 2 inside: the curve", 20, 5, 2, false, COORD3(6.0f, 0.0f, 0.0f)},
        {"mode 2 at the first point", 20, 0, 2, false, COORD3(1.0f, 0.0f, 0.0f)},
        {"mode 2 at the last point", 20, 19, 2, false, COORD3(20.0f, 0.0f, 0.0f)},
        {"mode 1: the cursor point", 20, 5, 1, false, COORD3(6.0f, 0.0f, 0.0f)},
        {"a finished path: the position", 20, 5, 1, true, COORD3(0.5f, 0.0f, 0.5f)},
        {"the cursor past the count: the position", 4, 4, 1, false, COORD3(0.5f, 0.0f, 0.5f)},
        {"an empty path: the position", 0, 0, 2, false, COORD3(0.5f, 0.0f, 0.5f)},
    };
    // Lies off the scripted line, so falling back to the actor's position cannot be mistaken for
    // any path point.
    mActor.SetPosition(COORD3(0.5f, 0.0f, 0.5f));
    for (const auto& c : cases) {
        ScriptRing(c.mCount, c.mCursor, c.mFinished);
        ExpectNear(tAITarget::OfActor(&mActor).PredictPosition(c.mMode), c.mExpected, c.mWhat);
    }
    // The curve smooths a corner: with the point before and after off the line it moves towards them.
    tPathRecord& path = ScriptRing(3, 1);
    // The points are replaced in place, through the same slot formula the ring uses, which leaves
    // count, start and cursor as scripted. The expected result weights the points before, at and
    // after the cursor by 1/4, 1/2 and 1/4: x = 0 + 2 + 1 = 3 and z = 0 + 0 + 1 = 1.
    path.mPoints[(path.mStart + 0) % 20] = COORD3(0.0f, 0.0f, 0.0f);
    path.mPoints[(path.mStart + 1) % 20] = COORD3(4.0f, 0.0f, 0.0f);
    path.mPoints[(path.mStart + 2) % 20] = COORD3(4.0f, 0.0f, 4.0f);
    ExpectNear(tAITarget::OfActor(&mActor).PredictPosition(2), COORD3(3.0f, 0.0f, 1.0f), "the corner");
}

TEST_F(AITarget, TheRingWrapsModuloTwentyAndAFullRingDropsItsOldestPoint) {
    tPathRecord& path = ScriptRing(20, 0);
    EXPECT_EQ(path.mStart, 13);
    ExpectNear(path.GetPoint(0), COORD3(1.0f, 0.0f, 0.0f), "the first point");
    ExpectNear(path.GetPoint(19), COORD3(20.0f, 0.0f, 0.0f), "the last point sits in slot 12");
    ExpectNear(path.mPoints[12], COORD3(20.0f, 0.0f, 0.0f), "slot 12");
    ExpectNear(path.GetPoint(20), path.GetPoint(0), "index 20 wraps");
    ExpectNear(path.GetPoint(-1), path.GetPoint(19), "index -1 wraps");
    path.mCursor = 3;
    // The ring is full, so this 21st point replaces the one at x = 1 and every remaining point
    // moves down one index. The cursor has to go from 3 to 2 with them; left at 3 it would skip
    // from the point at x = 4 to the one at x = 5.
    path.AddPoint(COORD3(21.0f, 0.0f, 0.0f));
    EXPECT_EQ(path.mCount, 20);
    ExpectNear(path.GetPoint(0), COORD3(2.0f, 0.0f, 0.0f), "the oldest went");
    ExpectNear(path.GetPoint(path.mCursor), COORD3(4.0f, 0.0f, 0.0f), "the cursor keeps its point");
    ExpectNear(path.mEnd, COORD3(21.0f, 0.0f, 0.0f), "the end point");
}

TEST_F(AITarget, AdvancingStopsAtTheLastPointAndWaitsWhileThePredictionIsOutOfReach) {
    tPathRecord& path = ScriptRing(20, 0);
    tAITarget target = tAITarget::OfActor(&mActor);
    mActor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    // The second argument is the reach. The predicted point is 1 away and the reach is 0.5, so the
    // call reports that there is more to walk but leaves the cursor alone.
    EXPECT_TRUE(target.AdvanceTrack(2, 0.5f)) << "the first point is 1 m away: keep walking";
    EXPECT_EQ(path.mCursor, 0);
    int32_t moves = 0;
    for (int32_t step = 0; step < 40; ++step) {
        // Puts the actor right on the predicted point, so the distance is 0 and the cursor may
        // move on. From 0 to 19 takes 19 moves of one point each; the limit of 40 steps only keeps
        // a cursor that fails to stop from looping on.
        mActor.SetPosition(target.PredictPosition(2));
        const int32_t before = path.mCursor;
        const bool more = target.AdvanceTrack(2, 0.5f);
        moves += path.mCursor != before ? 1 : 0;
        if (!more) break;
    }
    EXPECT_EQ(path.mCursor, 19);
    EXPECT_EQ(moves, 19);
    EXPECT_FALSE(target.AdvanceTrack(2, 0.5f));
    EXPECT_EQ(path.mCursor, 19) << "never past count - 1";
    // Without a path nothing moves.
    path.Clear();
    EXPECT_FALSE(target.HasTrack());
    EXPECT_FALSE(target.AdvanceTrack(2, 0.5f));
    EXPECT_EQ(path.mCursor, 0);
}

TEST_F(AITarget, TheDirectionsPointAtTheCursorPointAndFallBackToForward) {
    tAITarget target = tAITarget::OfActor(&mActor);
    mActor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    ScriptRing(0, 0);
    ExpectNear(target.GetTrackDirectionFlat(), COORD3(0.0f, 0.0f, 1.0f), "empty path, flat");
    ExpectNear(target.GetTrackDirectionRaised(), COORD3(0.0f, 0.0f, 1.0f), "empty path, raised");
    tPathRecord& path = ScriptRing(3, 1);
    path.mPoints[(path.mStart + 1) % 20] = COORD3(3.0f, 5.0f, 4.0f);
    // The height is dropped before normalizing: (3, 0, 4) has length 5, which gives (0.6, 0, 0.8).
    ExpectNear(target.GetTrackDirectionFlat(), COORD3(0.6f, 0.0f, 0.8f), "flat");
    // The raised direction adds 1 to the height of the cursor point before normalizing, so (3, 5,
    // 4) becomes (3, 6, 4). A finished path leaves that out, as the next check shows.
    COORD3 raised(3.0f, 6.0f, 4.0f);
    raised.Normalize();
    ExpectNear(target.GetTrackDirectionRaised(), raised, "raised by 1");
    path.mFinished = true;
    COORD3 unraised(3.0f, 5.0f, 4.0f);
    unraised.Normalize();
    ExpectNear(target.GetTrackDirectionRaised(), unraised, "finished: not raised");
    path.mFinished = false;
    path.mCursor = 7;  // past the count: the last point
    // Moves the last point onto the actor. The offset is then zero and has no direction to
    // normalize, so the answer must be forward, as for an empty path.
    path.mPoints[(path.mStart + 2) % 20] = COORD3(0.0f, 0.0f, 0.0f);
    ExpectNear(target.GetTrackDirectionFlat(), COORD3(0.0f, 0.0f, 1.0f), "on the point itself");
    ExpectNear(target.GetPointAhead(2.0f), COORD3(0.0f, 0.0f, 0.0f), "ahead of the end");
}

TEST_F(AITarget, TheUseRulesApplyInOrder) {
    cNPCActor survivor{nullptr, 112, 48, 2, 32, 28};
    cSurvivorItem survivorItem;
    survivor.SetCharacterDefinition(&survivorItem);
    // The objects below are copies that differ in few fields, so that neighbouring rows of the
    // table isolate one rule. Existence comes first: the default object in the first row is
    // refused for any other reason being absent.
    tAIUseObject loose;
    loose.mExists = true;
    tAIUseObject heldByZombieProof = loose;
    heldByZombieProof.mHeldAsItem = heldByZombieProof.mHolderHasRecord = true;
    // Bit 13 of the holder's flags is what bars a zombie. The same zombie may use heldKind18,
    // which is held too but has no such bit set here.
    heldByZombieProof.mHolderFlags = 1u << 13;
    tAIUseObject refused = loose;
    refused.mSceneRefusesUse = true;
    tAIUseObject refusedButSlot15 = refused;
    // Own kind 2 together with slot-15 mode 3 overrides the scene's refusal for an actor. A zombie
    // needs no such exception, because the scene's refusal does not bar it at all.
    refusedButSlot15.mOwnKind = 2;
    refusedButSlot15.mSlot15Mode = 3;
    tAIUseObject heldKind18 = loose;
    heldKind18.mHeldAsItem = heldKind18.mHolderHasRecord = true;
    heldKind18.mHolderKind = 18;
    tAIUseObject heldOther = heldKind18;
    // Only the survivor cares about this kind: it accepts a holder of kind 18 and refuses 5, while
    // mActor, which has no survivor definition, accepts 5.
    heldOther.mHolderKind = 5;
    const struct {
        const char* mWhat;
        tAITarget mTarget;
        tAIUseObject mObject;
        bool mExpected;
    } cases[] = {
        {"no object", tAITarget::OfActor(&mActor), tAIUseObject{}, false},
        {"a zombie and a holder with bit 13", tAITarget::OfZombie(mZombie), heldByZombieProof, false},
        {"a zombie and a holder without it", tAITarget::OfZombie(mZombie), heldKind18, true},
        {"a zombie and a loose object the scene refuses", tAITarget::OfZombie(mZombie), refused, true},
        {"an actor and a loose object the scene refuses", tAITarget::OfActor(&mActor), refused, false},
        {"unless its slot-15 mode allows it", tAITarget::OfActor(&mActor), refusedButSlot15, true},
        {"a survivor and a holder of kind 18", tAITarget::OfActor(&survivor), heldKind18, true},
        {"a survivor and a holder of another kind", tAITarget::OfActor(&survivor), heldOther, false},
        {"any other actor and that holder", tAITarget::OfActor(&mActor), heldOther, true},
        {"an actor and a loose object", tAITarget::OfActor(&mActor), loose, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mTarget.CanUse(c.mObject), c.mExpected) << c.mWhat;
}

TEST_F(AITarget, AReferenceIsGoneWhenItsZombieOrActorIsNoLongerThere) {
    tZombieOrActorRef ref;
    // A reference that names nothing is not gone; there was nothing to lose.
    EXPECT_FALSE(ZombieRefIsGone(ref));
    ref.mZombie = tGrappleZombieRef::Of(mZombie);
    EXPECT_FALSE(ZombieRefIsGone(ref));
    const struct {
        const char* mWhat;
        void (*mChange)(cZombieInfo&);
    } zombieCases[] = {
        {"not updating", [](cZombieInfo& z) { z.MarkUpdating(false); }},
        {"no health", [](cZombieInfo& z) { z.mHealth = 0.0f; }},
        {"flagged gone", [](cZombieInfo& z) { z.mFlags |= cZombieInfo::FLAG_DEAD; }},
    };
    for (const auto& c : zombieCases) {
        // Each case takes record 1 afresh and restores updating, health and flags, then makes the
        // reference, so it belongs to the current use. The check before the change proves that
        // this one change alone makes the zombie count as gone.
        cZombieInfo* zombie = mZombies.TakeInUse(1);
        zombie->MarkUpdating(true);
        zombie->mHealth = 100.0f;
        zombie->mFlags = 0;
        ref.mZombie = tGrappleZombieRef::Of(zombie);
        EXPECT_FALSE(ZombieRefIsGone(ref)) << c.mWhat;
        c.mChange(*zombie);
        EXPECT_TRUE(ZombieRefIsGone(ref)) << c.mWhat;
    }
    mZombies.TakeInUse(1);
    EXPECT_TRUE(ZombieRefIsGone(ref)) << "reused since";
    // The zombie part still names an ended use, which would keep the answer true; it has to go
    // before the actor part can decide.
    ref.mZombie.Clear();
    ref.mActor = tActorHandle::Of(&mActor);
    EXPECT_TRUE(ZombieRefIsGone(ref)) << "an actor not spawned";
    mActor.SetInactive(false);
    mActor.GetStatusInfo().SetHealth(10.0f);
    EXPECT_FALSE(ZombieRefIsGone(ref));
    mActor.GetStatusInfo().SetHealth(0.0f);
    EXPECT_TRUE(ZombieRefIsGone(ref)) << "no health";
    // Health is restored first, so that the inactive flag alone explains the last result.
    mActor.GetStatusInfo().SetHealth(10.0f);
    mActor.SetInactive(true);
    EXPECT_TRUE(ZombieRefIsGone(ref)) << "flagged";
}

TEST_F(AITarget, WithTheSettingTheTrackDebugDrawsTheLineToTheEndThenThePath) {
    cDebugRender* debug = CreateDebugRender();
    // The setting is global, so the whole configuration is kept here and put back at the end for
    // the tests that follow.
    const tConfig saved = gConfig;
    // Reads the current count at each call. The checks compare differences, so lines already in
    // the block do not matter, and the old count is also the index of the first new line.
    const auto lines = [&] { return debug->GetBlock(0).mLineCount; };
    const auto texts = [&] { return debug->GetBlock(0).mTextCount; };
    ScriptRing(4, 1);
    const tAITarget target = tAITarget::OfActor(&mActor);
    gConfig.pathfinding_draw_solution = false;
    int32_t lineCount = lines(), textCount = texts();
    target.DrawTrackDebug(0.1f, 0.2f);
    EXPECT_EQ(lines(), lineCount);
    EXPECT_EQ(texts(), textCount);
    gConfig.pathfinding_draw_solution = true;
    target.DrawTrackDebug(0.1f, 0.2f);
    // Four points make three segments, plus the line to the end. This has to stop the test on
    // failure, because the record at lineCount is read next.
    ASSERT_EQ(lines() - lineCount, 4) << "the line to the end and the path's three segments";
    EXPECT_EQ(texts() - textCount, 1);
    const tDebugLineRecord& toEnd = debug->GetBlock(0).mLines[lineCount];
    ExpectNear(toEnd.mEnd, COORD3(4.0f, 0.0f, 0.0f), "the line ends at the path's end");
    EXPECT_FLOAT_EQ(toEnd.mStartColour[1], 1.0f) << "green while the path has points";
    ScriptRing(0, 0);
    lineCount = lines();
    target.DrawTrackDebug(0.1f, 0.2f);
    ASSERT_EQ(lines() - lineCount, 1);
    EXPECT_FLOAT_EQ(debug->GetBlock(0).mLines[lineCount].mStartColour[0], 1.0f) << "red for an empty path";
    EXPECT_FLOAT_EQ(debug->GetBlock(0).mLines[lineCount].mStartColour[1], 0.0f);
    gConfig = saved;
    DestroyDebugRender();
}

}  // namespace
