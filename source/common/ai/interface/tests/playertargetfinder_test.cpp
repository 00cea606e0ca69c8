// The target finder over scripted props, usable objects, NPCs and rays: the pick-up radius, the
// cooldowns, the angle and sight rules of usable objects, the value choice among props, the tracked
// NPC's claim, the list limits and the announcement the player AI stores.
#include "source/common/ai/interface/playertargetfinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// Factor that turns degrees into the radians std::sin, std::cos and the finder's angle fields
// take: 180 * DEGREES is pi.
constexpr float DEGREES = 3.14159265f / 180.0f;

// A point at the distance and the angle off the facing of a player at the origin facing +z.
COORD3 At(float distance, float degrees) {
    // Angle 0 lies on +z and 90 on +x, so At(2, 0) is (0, 0, 2) and At(1, 90) is about (1, 0, 0).
    // The height stays 0, which keeps the distance purely horizontal.
    return COORD3(distance * std::sin(degrees * DEGREES), 0.0f, distance * std::cos(degrees * DEGREES));
}

// Replaces the finder's reads of the world with plain members, so a test sets up a frame by
// filling vectors and flags. The members are public because tests change them between frames, and
// the finder sees the change at its next read.
class cScriptedFinder : public cPlayerTargetFinder {
public:
    explicit cScriptedFinder(cScene* scene = nullptr) : cPlayerTargetFinder(scene) {
        // Any non-null actor: the scripted readers never look at it.
        mPlayer.mActor = reinterpret_cast<cGameActor*>(&mActorStandIn);
        mPlayer.mHasInterfaceSlot = true;
    }
    // The score is given by hand and is not derived from the position, so a test has to keep the
    // two plausible itself. The returned reference points into mProps and is lost once a later
    // AddProp makes the vector grow.
    tPropView& AddProp(const void* object, const COORD3& at, float score, float radius = 2.0f) {
        tPropView view;
        view.mObject = object;
        view.mEligible = true;
        view.mReference = at;
        view.mPickupRadius = radius;
        view.mScore = score;
        mProps.push_back(view);
        return mProps.back();
    }
    // The view starts live and interactive, so only the type, the angle, the sight need and the
    // score decide what becomes of it. The returned reference lasts until the next AddUsable.
    tUsableView& AddUsable(const void* object, const COORD3& at, float score, int32_t type, bool sight) {
        tUsableView view;
        view.mObject = object;
        view.mLive = view.mInteractive = true;
        view.mPoint = at;
        view.mScore = score;
        view.mType = type;
        view.mNeedsSight = sight;
        mUsables.push_back(view);
        return mUsables.back();
    }
    // One frame; the announcements land in the player's current target as the player AI keeps it.
    void Frame() {
        // Emptied before the update, so mAnnounced holds the last frame's announcements only.
        // mReleased and mStepBacks are not reset and add up over the frames of one finder.
        mAnnounced.clear();
        Update(0.0f);
    }

    tPlayerView mPlayer;
    std::vector<tPropView> mProps;
    std::vector<tUsableView> mUsables;
    std::vector<tActorView> mActors;
    // Decides what ReadTracked answers; mTracked is copied out in either case.
    bool mHasTracked = false;
    tTrackedView mTracked;
    int32_t mStepBacks = 0;
    // One answer for all free-path rays and, in the next flag, one for all rays towards an actor.
    // A test cannot block a single object, only the whole frame.
    bool mRayFree = true;
    bool mRayReaches = true;
    // When false, Announce runs the base class's code instead of recording, which needs a real
    // actor in mPlayer.
    bool mScripted = true;
    // The one prop that IsLiveProp reports as gone. While it is null, every real prop counts as
    // live.
    const void* mGone = nullptr;
    std::vector<const void*> mReleased;
    std::vector<std::pair<const void*, const void*>> mAnnounced;

protected:
    bool IsSearchAllowed() const override { return true; }
    bool ReadPlayer(tPlayerView& out) const override {
        // A copy of mPlayer, including the current target that Announce wrote in the frame before.
        // That round trip is how the finder knows what the player already has.
        out = mPlayer;
        return true;
    }
    bool ReadProp(int32_t slot, const tPlayerView&, const COORD3&, tPropView& out) const override {
        // A slot past the end reads as empty, so the vectors may be shorter than the number of
        // slots the finder walks.
        if (slot >= static_cast<int32_t>(mProps.size())) return false;
        out = mProps[slot];
        return true;
    }
    bool ReadUsable(int32_t slot, const tPlayerView&, tUsableView& out) const override {
        if (slot >= static_cast<int32_t>(mUsables.size())) return false;
        out = mUsables[slot];
        return true;
    }
    bool ReadActor(int32_t slot, const tPlayerView&, tActorView& out) const override {
        if (slot >= static_cast<int32_t>(mActors.size())) return false;
        out = mActors[slot];
        return true;
    }
    bool ReadTracked(const tPlayerView&, tTrackedView& out) const override {
        out = mTracked;
        return mHasTracked;
    }
    void StepTrackerBack() override { ++mStepBacks; }
    void SetInteractionActor(const tPlayerView&, cGameActor*) override {}
    bool IsRayFree(const COORD3&, const COORD3&) const override { return mRayFree; }
    bool RayReachesActor(const COORD3&, const COORD3&, const void*) const override { return mRayReaches; }
    bool IsLiveProp(const void* prop) const override { return prop != mGone; }
    void ReleaseTargeted(const void* prop) override { mReleased.push_back(prop); }
    void Announce(cGameActor* actor, const void* prop, const void* object) override {
        if (!mScripted) return cPlayerTargetFinder::Announce(actor, prop, object);
        mAnnounced.emplace_back(prop, object);
        // Stored as the player's current target, so the next frame compares its choice with this
        // one. Without it an unchanged target would look new in each frame.
        mPlayer.mCurrentProp = prop;
        mPlayer.mCurrentObject = object;
    }

private:
    // Only its address is used, as a non-null actor pointer. Code that follows the pointer needs a
    // real actor, as the use-target test supplies.
    int32_t mActorStandIn = 0;
};

// The objects are identities only: tests compare their addresses and never their values. The
// list-limit test alone uses indices 0 to 24, so the array must not shrink below that.
int gObjects[32];

TEST(PlayerTargetFinder, APropExactlyAtItsPickupRadiusIsOutAndBeesAreNeverTargets) {
    cScriptedFinder finder;
    // At 0 degrees the sine is 0 and the cosine 1 without rounding, so the squared distance is
    // exactly 1.0 against a squared radius of 1.0. At another angle rounding could tip the
    // boundary either way.
    finder.AddProp(&gObjects[0], At(1.0f, 0.0f), 0.5f, 1.0f);
    finder.Frame();
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_PROP).mCount, 0) << "the squared distance must be below";
    EXPECT_EQ(finder.mPlayer.mCurrentProp, nullptr);

    // 0.99 squared is 0.9801, just below 1.0, so the same prop now enters the list.
    finder.mProps[0].mReference = At(0.99f, 0.0f);
    finder.Frame();
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_PROP).mCount, 1);
    EXPECT_EQ(finder.mPlayer.mCurrentProp, &gObjects[0]);

    // The prop is the current target by now, so this frame has to take a target away and not
    // merely decline a new one.
    finder.mProps[0].mNameHash = HashName("QueenBee");
    finder.Frame();
    EXPECT_EQ(finder.mPlayer.mCurrentProp, nullptr) << "the target is cleared when nothing is left";
    // Clearing counts as an announcement too: exactly one, with neither a prop nor an object.
    ASSERT_EQ(finder.mAnnounced.size(), 1u);
    EXPECT_EQ(finder.mAnnounced[0], (std::pair<const void*, const void*>(nullptr, nullptr)));
}

TEST(PlayerTargetFinder, ANegativeScoreSkipsTheObjectForItsCooldown) {
    struct tCase {
        float mScore;
        int32_t mFrames;  // before the frame counter's share
    };
    // The frame counter's share is added in full for 0 to 3: a score of -4 gives 2, 3, 4 and 5. A
    // score of -100 starts at 10 and -1 starts at 0, so a slight refusal in frame 0 costs no wait.
    for (const tCase& c : {tCase{-4.0f, 2}, tCase{-100.0f, 10}, tCase{-1.0f, 0}}) {
        for (uint32_t frame = 0; frame < 4; ++frame)
            EXPECT_EQ(cPlayerTargetFinder::CooldownAfter(c.mScore, frame), c.mFrames + static_cast<int32_t>(frame))
                << c.mScore;
    }
    // In the frame: a refused prop is not asked again until its cooldown has run down.
    cScriptedFinder finder;
    finder.AddProp(&gObjects[0], At(0.5f, 0.0f), -4.0f);
    finder.Frame();  // frame 0: refused, 2 frames
    EXPECT_EQ(finder.GetPropCooldown(0, 0), 2);
    // The score is good from here on, so only the cooldown can keep the prop out. Two frames run
    // it down from 2, and the one after them asks the prop again and takes it.
    finder.mProps[0].mScore = 0.5f;
    finder.Frame();
    finder.Frame();
    EXPECT_EQ(finder.mPlayer.mCurrentProp, nullptr) << "still cooling down";
    finder.Frame();
    EXPECT_EQ(finder.mPlayer.mCurrentProp, &gObjects[0]);

    // The listed usable types clear their cooldown instead.
    for (int32_t type : {7, 9, 10, 11, 23, 28, 3, 0}) {
        // A new finder for each type starts at frame 0, where the counter adds nothing, so a score
        // of -4 leaves exactly 2 unless the type clears its cooldown.
        cScriptedFinder usables;
        usables.AddUsable(&gObjects[1], At(1.0f, 0.0f), -4.0f, type, false);
        usables.Frame();
        // The expected value comes from ClearsCooldownOnRefusal itself, so this checks that the
        // frame follows that rule for listed and unlisted types alike.
        EXPECT_EQ(usables.GetUsableCooldown(0, 0), cPlayerTargetFinder::ClearsCooldownOnRefusal(type) ? 0 : 2) << type;
    }
}

TEST(PlayerTargetFinder, UsableObjectsNeedTheirAngleAndSight) {
    struct tCase {
        const char* mWhat;
        int32_t mType;
        bool mSight;
        float mDegrees;
        bool mHolding;
        bool mRayFree;
        // In radians, unlike mDegrees. Zero means no limit of its own and not a limit of zero
        // degrees: the door at 50 degrees is chosen with it.
        float mOwnLimit;
        bool mChosen;
    };
    // The rows come in pairs around a limit, differing in one value where possible: a door fails
    // at 70 degrees and passes at 50, while a level change passes at 70 and fails at 95. The
    // holding row sits at 0 degrees, so the angle cannot be what refuses it.
    const tCase cases[] = {
        {"a door at 70 degrees", 0, true, 70.0f, false, true, 0.0f, false},
        {"a door at 50 degrees", 0, true, 50.0f, false, true, 0.0f, true},
        {"a level change at 70 degrees", 3, true, 70.0f, false, true, 0.0f, true},
        {"a level change at 95 degrees", 3, true, 95.0f, false, true, 0.0f, false},
        {"an own limit of 30 at 40", 29, true, 40.0f, false, true, 30.0f * DEGREES, false},
        {"an own limit of 45 at 40", 29, true, 40.0f, false, true, 45.0f * DEGREES, true},
        {"a sight ray that is blocked", 39, true, 10.0f, false, false, 0.0f, false},
        {"a sight ray that is free", 39, true, 80.0f, false, true, 0.0f, true},
        {"sight while holding a prop", 3, true, 0.0f, true, true, 0.0f, false},
        {"no sight needed, behind the side", 9, false, 170.0f, true, true, 0.0f, true},
    };
    for (const tCase& c : cases) {
        cScriptedFinder finder;
        finder.mPlayer.mHoldingProp = c.mHolding;
        finder.mRayFree = c.mRayFree;
        cPlayerTargetFinder::tUsableView& usable =
            finder.AddUsable(&gObjects[2], At(1.0f, c.mDegrees), 1.0f, c.mType, c.mSight);
        // Set before the frame runs, because ReadUsable hands the finder a copy of the view. The
        // reference is still good as no second usable was added.
        usable.mAngleLimit = c.mOwnLimit;
        finder.Frame();
        EXPECT_EQ(finder.mPlayer.mCurrentObject == &gObjects[2], c.mChosen) << c.mWhat;
    }
}

TEST(PlayerTargetFinder, AmongPropsTheBestAlignedWinsAndAPropStraightAheadIsBestOfAll) {
    EXPECT_FLOAT_EQ(
        [] {
            bool best = false;
            return cPlayerTargetFinder::PropChoiceValue(2.0f, 0.5f, &best);
        }(),
        157.91368f);
    // Only the flag is checked; the returned value is ignored for a prop with no angle off the
    // facing.
    bool best = false;
    cPlayerTargetFinder::PropChoiceValue(0.5f, 0.0f, &best);
    EXPECT_TRUE(best) << "a zero denominator is the best value, not a division";

    // Two props off the facing: the one nearer the facing at a little more distance wins.
    cScriptedFinder finder;
    // The first prop is nearer, 0.8 against 1.0, but 40 degrees off instead of 10. Choosing the
    // second shows that alignment outweighs this much distance.
    finder.AddProp(&gObjects[3], At(0.8f, 40.0f), 0.8f);
    finder.AddProp(&gObjects[4], At(1.0f, 10.0f), 1.0f);
    finder.Frame();
    EXPECT_EQ(finder.mPlayer.mCurrentProp, &gObjects[4]);

    // Two props straight ahead: the first of them stays.
    cScriptedFinder ahead;
    // The nearest prop of the three is 30 degrees off and loses to both at 0 degrees. Between
    // those two the later one does not replace the first.
    ahead.AddProp(&gObjects[5], At(0.5f, 30.0f), 0.5f);
    ahead.AddProp(&gObjects[6], At(1.2f, 0.0f), 1.2f);
    ahead.AddProp(&gObjects[7], At(1.5f, 0.0f), 1.5f);
    ahead.Frame();
    EXPECT_EQ(ahead.mPlayer.mCurrentProp, &gObjects[6]);

    // A prop whose behaviour refuses the player never replaces the best.
    ahead.mProps[1].mAcceptsPlayer = false;
    ahead.Frame();
    EXPECT_EQ(ahead.mPlayer.mCurrentProp, &gObjects[7]);
}

TEST(PlayerTargetFinder, ATrackedNPCWinsUnlessTheCandidateIsClearlyNearer) {
    int npc = 0;
    struct tCase {
        const char* mWhat;
        float mWeight;
        float mDegrees;
        bool mProp;
        float mCandidateScore;
        bool mTrackedWins;
    };
    // A tracked NPC yields to a prop only by a clear margin: 1.5 against 1.0 keeps the NPC, 1.7
    // against 1.0 does not. A usable object gets no such margin and wins with 1.2 against 1.0.
    // Weight 0 and 61 degrees lose the claim even without a rival.
    const tCase cases[] = {
        {"no candidate", 1.0f, 10.0f, true, -1.0f, true},
        {"a farther prop", 1.0f, 10.0f, true, 1.5f, true},
        {"a prop 0.5 nearer", 1.5f, 10.0f, true, 1.0f, true},
        {"a prop 0.7 nearer", 1.7f, 10.0f, true, 1.0f, false},
        {"a nearer usable object", 1.2f, 10.0f, false, 1.0f, false},
        {"a weight of 0", 0.0f, 10.0f, true, -1.0f, false},
        {"at 61 degrees", 1.0f, 61.0f, true, -1.0f, false},
    };
    for (const tCase& c : cases) {
        cScriptedFinder finder;
        finder.mHasTracked = true;
        finder.mTracked.mActor = reinterpret_cast<cGameActor*>(&npc);
        finder.mTracked.mWeight = c.mWeight;
        finder.mTracked.mAngle = c.mDegrees * DEGREES;
        // A target other than the candidate is already held, so a winning NPC has something to
        // clear and the null below cannot be a mere starting value.
        finder.mPlayer.mCurrentProp = &gObjects[8];
        // A negative score in the table means that no candidate is added at all, not one that the
        // finder refuses.
        if (c.mCandidateScore >= 0.0f) {
            if (c.mProp)
                finder.AddProp(&gObjects[9], At(0.5f, 0.0f), c.mCandidateScore);
            else
                finder.AddUsable(&gObjects[9], At(0.5f, 0.0f), c.mCandidateScore, 9, false);
        }
        finder.Frame();
        EXPECT_EQ(finder.mStepBacks, c.mTrackedWins ? 1 : 0) << c.mWhat;
        if (c.mTrackedWins) {
            EXPECT_EQ(finder.mPlayer.mCurrentProp, nullptr) << c.mWhat << ": the held target is cleared";
        }
    }
}

TEST(PlayerTargetFinder, EveryListRefusesATwentyFirstEntry) {
    cScriptedFinder finder;
    // 25 of each kind is more than MAX_ENTRIES, so the surplus must be turned away. The props'
    // scores rise with i, which makes gObjects[0] the expected first entry.
    for (int32_t i = 0; i < 25; ++i) {
        finder.AddProp(&gObjects[i], At(0.5f, 0.0f), 0.1f * static_cast<float>(i));
        finder.AddUsable(&gObjects[i], At(0.5f, 0.0f), 1.0f, 9, false);
    }
    for (int32_t i = 0; i < cPlayerTargetFinder::NUM_NPC_SLOTS; ++i) {
        cPlayerTargetFinder::tActorView actor;
        actor.mObject = &gObjects[i];
        actor.mEligible = true;
        finder.mActors.push_back(actor);
    }
    finder.Frame();
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_PROP).mCount, cPlayerTargetFinder::MAX_ENTRIES);
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_USABLE).mCount, cPlayerTargetFinder::MAX_ENTRIES);
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_ACTOR).mCount, cPlayerTargetFinder::NUM_NPC_SLOTS);
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_PROP).mEntries[0].mObject, &gObjects[0]) << "sorted by score";

    // An NPC out of sight, or beyond 4.5, is no candidate.
    finder.mRayReaches = false;
    finder.Frame();
    EXPECT_EQ(finder.GetList(cPlayerTargetFinder::KIND_ACTOR).mCount, 0);
}

TEST(PlayerTargetFinder, AHeldScriptedTargetIsAnnouncedUntilItLeavesTheWorld) {
    cScriptedFinder finder;
    finder.AddProp(&gObjects[11], At(0.5f, 0.0f), 0.5f);
    // gObjects[12] is not among the scripted props, so only the hold can make it the target.
    finder.HoldScriptedTarget(&gObjects[12]);
    finder.Frame();
    finder.Frame();
    EXPECT_EQ(finder.mPlayer.mCurrentProp, &gObjects[12]) << "held over the finder's own choice";
    EXPECT_TRUE(finder.mAnnounced.empty()) << "announced once";
    // In the frame that finds the held prop gone, the hold ends and the finder's own choice is
    // announced, with no empty frame between them.
    finder.mGone = &gObjects[12];
    finder.Frame();
    EXPECT_EQ(finder.GetScriptedTarget(), nullptr);
    EXPECT_EQ(finder.mPlayer.mCurrentProp, &gObjects[11]);
}

TEST(PlayerTargetFinder, TheAnnouncedTargetBecomesThePlayersUseTarget) {
    cGameWorld world;
    cScriptedFinder finder(&world.Scene());
    finder.mScripted = false;
    cGameActor* player = world.Scene().GetPlayer(0);
    finder.mPlayer.mActor = player;
    finder.AddProp(&gObjects[10], At(0.5f, 0.0f), 0.5f);
    finder.Frame();
    EXPECT_EQ(static_cast<const void*>(player->GetStatusInfo().mUseTarget), &gObjects[10]);
    EXPECT_EQ(player->GetStatusInfo().mUseTargetObject, nullptr);
    player->GetStatusInfo().mUseTarget = nullptr;  // the object is no prop
}

}  // namespace

// A chosen prop that this player may not target and that refuses the second question too loses its
// targeted state, and is still the one announced; answering either question keeps it as it is.
TEST(PlayerTargetFinder, APropThePlayerMayNotTargetIsReleasedUnlessItAnswersTheSecondQuestion) {
    struct tCase {
        bool mTargetable;
        bool mKeepsTargeted;
        size_t mReleased;
    };
    // Either answer alone keeps the targeted state; only a prop that gives neither is released,
    // and then exactly once.
    for (const tCase& c : {tCase{true, false, 0}, tCase{false, true, 0}, tCase{false, false, 1}}) {
        cScriptedFinder finder;
        cPlayerTargetFinder::tPropView& view = finder.AddProp(&gObjects[3], At(0.5f, 10.0f), 0.5f);
        view.mTargetable = c.mTargetable;
        view.mKeepsTargeted = c.mKeepsTargeted;
        finder.Frame();
        ASSERT_EQ(finder.mReleased.size(), c.mReleased) << c.mTargetable << c.mKeepsTargeted;
        if (c.mReleased != 0) {
            EXPECT_EQ(finder.mReleased[0], &gObjects[3]);
        }
        // Checked in each case, the released one included: the release does not change the choice.
        EXPECT_EQ(finder.mPlayer.mCurrentProp, &gObjects[3]);
    }
}
