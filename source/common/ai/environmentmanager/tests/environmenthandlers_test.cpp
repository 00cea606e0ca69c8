// The environment manager's notification handlers: a leaving player's marks, the reset of every
// prop, region, hook and highlight handlers, and the theatre's showings, sign and clock step.
#include "source/common/ai/environmentmanager/environmenthandlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/recordingaiinterface.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Answers the handlers' queries from plain fields and logs most of their side effects in mCalls as
// short texts in call order. Tests compare the whole vector, so a missing, extra or reordered call
// fails. The trigger prompt is the exception: it lands in mPrompt.
class cRecordingEventServices : public cEnvironmentEventServices {
public:
    explicit cRecordingEventServices(cEnvironmentManager& environment) : mEnvironment(environment) {}
    // Player 1 alone has an actor. GetPlayerIndex is the inverse and gives -1 for an actor other
    // than mActor.
    cGameActor* GetPlayerActor(int32_t player) override { return player == 1 ? &mActor : nullptr; }
    void EndComboStationUse(cGameActor&) override { mCalls.push_back("end station"); }
    cGameActor* GetHolder(const cDynamicProp& prop) override { return &prop == mHeld ? &mActor : nullptr; }
    void ForgetHolder(cDynamicProp& prop) override { mCalls.push_back("forget " + std::string(prop.GetName())); }
    // The suffix captures mResettingAllProps at the moment of the call, which a check made after
    // the reset could not see.
    void ResetGameObject(cDynamicProp& prop) override {
        mCalls.push_back("reset " + std::string(prop.GetName()) + (mEnvironment.mResettingAllProps ? " busy" : ""));
    }
    void RestoreZoneInstances() override { mCalls.push_back("restore zones"); }
    void RefreshVisibility(cDynamicProp& prop) override { mCalls.push_back("see " + std::string(prop.GetName())); }
    cDynamicProp* GetHighlightedProp(int32_t player) override { return player == 2 ? mHighlighted : nullptr; }
    int32_t GetLocalTriggerAction() override { return mAction; }
    void SetLocalTriggerPrompt(int32_t text) override { mPrompt = text; }
    void SendExtensionCommand(cDynamicProp&, int32_t player, int32_t flag) override {
        mCalls.push_back("tell " + std::to_string(player) + " " + std::to_string(flag));
    }
    int32_t GetPlayerIndex(const cGameActor* actor) override { return actor == &mActor ? 1 : -1; }
    // A negative mHour means there is no clock. The outputs are written either way, so the caller
    // has to go by the return value.
    bool GetStoryClock(int32_t& hour, int32_t& minute) override {
        hour = mHour, minute = mMinute;
        return mHour >= 0;
    }
    void AdvanceStoryClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) override {
        mCalls.push_back("clock " + std::to_string(days) + " " + std::to_string(hours) + " " +
                         std::to_string(minutes) + " " + std::to_string(seconds));
    }
    // Coordinates are cut to whole numbers to keep the log short: x 7.0 with heading 2.0 becomes
    // "place 7 2".
    void PlaceActor(cGameActor&, const COORD3& position, float heading) override {
        mCalls.push_back("place " + std::to_string(static_cast<int>(position.x)) + " " +
                         std::to_string(static_cast<int>(heading)));
    }
    void RecordMovieWatched(cGameActor&, const tMovieShowing& showing) override {
        mCalls.push_back(std::string("watched ") + showing.mCinematic);
    }
    bool IsIncapacitated(const cGameActor&) override { return mIncapacitated; }
    // std::to_string prints a float with six decimals, so a pitch of 0.5 is logged as "camera
    // 0.500000".
    void SnapCamera(float, float pitch) override { mCalls.push_back("camera " + std::to_string(pitch)); }
    int32_t GetCameraListenerKind() override { return mListenerKind; }
    int32_t GetCameraListenerMode() override { return mListenerMode; }
    // The change is only logged; mListenerMode keeps its value, so later queries still report the
    // mode the test set.
    void SetCameraListenerMode(int32_t mode, int32_t previous) override {
        mCalls.push_back("listener " + std::to_string(mode) + " was " + std::to_string(previous));
    }
    void DispatchAVEvent(int32_t event) override { mCalls.push_back("av " + std::to_string(event)); }

    cEnvironmentManager& mEnvironment;
    cGameActor mActor{nullptr};
    cDynamicProp* mHeld = nullptr;
    cDynamicProp* mHighlighted = nullptr;
    int32_t mAction = THEATRE_ACTION_KIND;
    // -1 is none of the text ids the tests expect, so finding it afterwards shows that the prompt
    // was not written.
    int32_t mPrompt = -1;
    int32_t mHour = -1;
    int32_t mMinute = 0;
    bool mIncapacitated = false;
    int32_t mListenerKind = 11;
    int32_t mListenerMode = 1;
    std::vector<std::string> mCalls;
};

class EnvironmentHandlers : public ::testing::Test {
protected:
    // The services are installed globally, so each test puts its own in and TearDown takes them
    // out before the fixture that owns them is destroyed.
    void SetUp() override { SetEnvironmentEventServices(&mServices); }
    void TearDown() override { SetEnvironmentEventServices(nullptr); }
    cDynamicProp* Make(const char* name, COORD3 at = {0, 0, 0}) {
        cDynamicProp* prop = testsupport::MakeNamedProp(mManager, name, at);
        // Region changes pass over props without this bit, so it is set here and a test that wants
        // an unplaced prop clears it again.
        prop->mTransform->mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
        return prop;
    }

    // Declared before mServices, which keeps a reference to it: members are built in this order
    // and destroyed in reverse.
    cEnvironmentManager mManager{nullptr};
    cRecordingEventServices mServices{mManager};
};

TEST_F(EnvironmentHandlers, ALeavingPlayersMarksGoAndTheOwnerFollowsTheRest) {
    cDynamicProp* crate = Make("Crate");
    cDynamicProp* barrel = Make("Barrel");
    mServices.mHeld = barrel;
    // Players 1 and 3 at mark 2, player 2 at mark 1: the lowest of the highest owns it.
    *crate->mControl = (2u << 5) | (1u << 7) | (2u << 9);
    // The word was written with owner 0, so the recomputation has to supply the owner. Each
    // player's mark takes two bits from bit 3 + 2 * player (player 1 at 5, player 3 at 9), below
    // them sits the owner. Players 1 and 3 tie at mark 2 and the lower index wins.
    RecomputeDominantPlayer(*crate->mControl);
    EXPECT_EQ(*crate->mControl & CONTROL_OWNER_BITS, 1u);
    ClearPlayerMarks(mManager, 1);
    EXPECT_EQ(GetControlMark(*crate->mControl, 1), 0u);
    // Left are player 2 at mark 1 and player 3 at mark 2, so the higher mark decides and not the
    // lower index.
    EXPECT_EQ(*crate->mControl & CONTROL_OWNER_BITS, 3u);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"end station", "forget Barrel"}));
    ClearPlayerMarks(mManager, 3);
    ClearPlayerMarks(mManager, 2);
    // With no marks left the owner field reads 4, one past the last player index 3, which stands
    // for nobody.
    EXPECT_EQ(*crate->mControl & CONTROL_OWNER_BITS, 4u);
    ClearPlayerMarks(mManager, 9);  // no such player: nothing breaks
}

TEST_F(EnvironmentHandlers, ResettingAllPropsSkipsKeptPropsAndDebrisThenRestoresTheZones) {
    Make("Crate");
    cDynamicProp* kept = Make("Kept");
    // This bit is the only difference between Kept and Crate, so it alone accounts for Kept
    // missing from the log.
    kept->mTransform->mFlag |= 0x200000;
    cDynamicProp* piece = Make("Piece");
    // Piece has no keep bit; being on the debris list is enough to exempt it.
    mManager.GetDebris().Add(piece);
    ResetAllProps(mManager);
    // "busy" shows that the flag was already up when the prop was reset, and the zones come after
    // the props.
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"reset Crate busy", "restore zones"}));
    EXPECT_FALSE(mManager.mResettingAllProps);
}

TEST_F(EnvironmentHandlers, RegionsHooksAndHighlightsReachTheirProps) {
    cDynamicProp* inside = Make("Inside", {1.0f, 0.0f, 0.0f});
    // The centre lies outside the box, but with radius 0.5 the cube starts at 5.1 - 0.5 = 4.6,
    // which is below the limit of 5.
    cDynamicProp* touching = Make("Touching", {5.1f, 0.0f, 0.0f});  // its cube reaches the box
    Make("Outside", {9.0f, 0.0f, 0.0f});
    cDynamicProp* unplaced = Make("Unplaced", {1.0f, 0.0f, 0.0f});
    // It shares its position with Inside, so only the cleared bit can keep it out of the result.
    unplaced->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_IN_WORLD;
    inside->GetDynamicTransform()->mBoundingRadius = 0.5f;
    touching->GetDynamicTransform()->mBoundingRadius = 0.5f;
    OnRegionChanged(mManager, COORD3(-5.0f, -5.0f, -5.0f), COORD3(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"see Inside", "see Touching"}));

    // The highlighted prop shows its player's mark alone, unless nobody owns it.
    mServices.mHighlighted = inside;
    *inside->mControl = (3u << 3) | (1u << 9) | 0u;
    // The word starts with owner 0, mark 3 for player 0 and mark 1 for player 3. Both marks are
    // wiped, player 2 gets mark 2 at bit 7 and also becomes the owner.
    RefreshHighlight(mManager, 2);
    EXPECT_EQ(*inside->mControl & CONTROL_MARK_BITS, 2u << 7);
    EXPECT_EQ(*inside->mControl & CONTROL_OWNER_BITS, 2u);
    *inside->mControl = (3u << 3) | 4u;
    // Owner 4 means nobody, so the word comes back unchanged, player 0's mark included.
    RefreshHighlight(mManager, 2);
    EXPECT_EQ(*inside->mControl, (3u << 3) | 4u);
}

TEST(MovieSchedule, ShowingsAndTheSignFollowTheClock) {
    // Each row is a clock time and the index of the showing expected then, with -1 for a time when
    // nothing plays.
    const struct {
        int32_t mHour;
        int32_t mMinute;
        int32_t mShowing;
    } times[] = {{13, 0, 0},  {14, 29, 0}, {14, 30, -1}, {15, 0, 1},   {22, 29, 4},
                 {23, 0, -1}, {0, 0, 5},   {24, 45, 5},  {25, 30, -1}, {12, 59, -1}};
    // The rows sit on both sides of the limits: showing 0 covers 13:00 to 14:29, and 14:30 already
    // falls in the gap before showing 1 at 15:00. Showing 5 is found both at 0:00 and at 24:45, so
    // hours past midnight may be counted on from 24.
    for (const auto& t : times)
        EXPECT_EQ(FindPlayingMovie(t.mHour, t.mMinute), t.mShowing) << t.mHour << ":" << t.mMinute;
    EXPECT_EQ(GetMovieSignTextId(0), 2973);
    // One text id per showing: 2973 + 5 = 2978. The indices 6 and -1 fall outside that run and get
    // two different ids.
    EXPECT_EQ(GetMovieSignTextId(5), 2978);
    EXPECT_EQ(GetMovieSignTextId(6), 50733);
    EXPECT_EQ(GetMovieSignTextId(-1), 50764);
}

TEST_F(EnvironmentHandlers, TheSignShowsTheShowingOnlyAtTheEntranceAndNotDuringAMovie) {
    UpdateMovieSign(14, 29, false);
    EXPECT_EQ(mServices.mPrompt, 2973);
    UpdateMovieSign(14, 30, false);
    // 14:30 is in the gap, so the sign gets the same text as GetMovieSignTextId(-1).
    EXPECT_EQ(mServices.mPrompt, 50764);
    UpdateMovieSign(14, 29, true);
    EXPECT_EQ(mServices.mPrompt, 50764);
    // An action other than THEATRE_ACTION_KIND means the player is not at the entrance, so 14:29
    // no longer brings up showing 0.
    mServices.mAction = 35;
    UpdateMovieSign(14, 29, false);
    EXPECT_EQ(mServices.mPrompt, 50764);
}

TEST(MovieSchedule, TheClockMovesOnToTheEndOfTheMovieAndNeverBack) {
    const struct {
        int32_t mShowing;
        int32_t mHour;
        int32_t mMinute;
        int32_t mMinutes;
    } cases[] = {
        {0, 13, 10, 80}, {0, 14, 29, 1}, {5, 24, 45, 45},  // the timeshare after midnight: the clock reads 24:45
        {5, 0, 15, 75},  {0, 15, 0, 0},                    // already past the end
    };
    // Showing 0 ends at 14:30, so 13:10 leaves 80 minutes and 15:00 gives 0 instead of a negative
    // count. Showing 5 ends at 25:30: 24:45 leaves 45, and 0:15 is taken as 24:15 and leaves 75.
    for (const auto& c : cases)
        EXPECT_EQ(GetMinutesToMovieEnd(MOVIE_SCHEDULE[c.mShowing], c.mHour, c.mMinute), c.mMinutes)
            << c.mHour << ":" << c.mMinute;
}

TEST_F(EnvironmentHandlers, TheManagersUpdateKeepsTheSignToTheStoryClock) {
    // mHour is still -1, so GetStoryClock returns false and not even the nothing-playing text is
    // written.
    mManager.Update(0.0f);  // no clock yet: the sign is left alone
    EXPECT_EQ(mServices.mPrompt, -1);
    mServices.mHour = 14, mServices.mMinute = 29;
    mManager.Update(0.0f);
    EXPECT_EQ(mServices.mPrompt, 2973);
    // Back to -1, so that the next check can tell an untouched sign from one rewritten with the
    // same text.
    mServices.mPrompt = -1;
    // A set mShowing marks a visit in progress. Update then leaves the prompt alone altogether,
    // whereas UpdateMovieSign with true writes 50764.
    mManager.mTheatre.mShowing = &MOVIE_SCHEDULE[0];
    mManager.Update(0.0f);
    EXPECT_EQ(mServices.mPrompt, -1);
}

TEST_F(EnvironmentHandlers, EndingAMovieRestoresTheActorAndMovesTheClockOnOnlyWhenFinished) {
    // 45 minutes before showing 5 ends at 25:30, which is where "clock 0 0 45 0" below comes from.
    mServices.mHour = 24, mServices.mMinute = 45;
    // Holds the showing, the actor, and the heading and position to put the actor back to. It is
    // const and copied for each case because EndMovie empties the visit it is given.
    const tTheatreVisit visit{&MOVIE_SCHEDULE[5], &mServices.mActor, 2.0f, COORD3(7.0f, 0.0f, 0.0f)};
    mManager.mTheatre = visit;
    EndMovie(mManager.mTheatre, true);
    // The watched record, the clock step and event 109 belong to a finished movie; the two early
    // exits below log none of them.
    EXPECT_EQ(mServices.mCalls,
              (std::vector<std::string>{"place 7 2", "watched watch_movie_timeshare", "camera 0.500000",
                                        "clock 0 0 45 0", "av 109"}));
    // An empty mShowing also lets the manager's Update write the sign again.
    EXPECT_EQ(mManager.mTheatre.mShowing, nullptr);
    EXPECT_EQ(mManager.mTheatre.mActor, nullptr);

    // Left early, by an actor who is down, with a listener of another kind: no clock, no camera.
    mServices.mCalls.clear();
    mServices.mIncapacitated = true;
    tTheatreVisit early = visit;
    EndMovie(early, false);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"place 7 2"}));
    mServices.mCalls.clear();
    mServices.mIncapacitated = false;
    // Kind 4 in place of 11 adds the listener call: mode 3 is set, and the 1 passed as previous is
    // the current mListenerMode.
    mServices.mListenerKind = 4;
    early = visit;
    EndMovie(early, false);
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"place 7 2", "camera 0.500000", "listener 3 was 1"}));
}

// The notifications reach the handlers through the AI interface, as the AI manager raises them.
TEST_F(EnvironmentHandlers, TheAINotificationsReachTheirHandlers) {
    cAIInterface& ai = mManager;
    cDynamicProp* wall = Make("WallOfFire");
    wall->mDurability = 2.0f;
    tPropHitRecord hit;
    hit.mVictim = wall;
    hit.mHitType = 11;
    // The record travels as a plain integer word, so it has to outlive the call. This one hit
    // takes 1 off the durability, from 2 to 1.
    ai.OnNotify109(reinterpret_cast<tAIWord>(&hit));
    EXPECT_FLOAT_EQ(wall->mDurability, 1.0f);
    ai.OnNotify109(0);  // no record: nothing
    ai.OnNotify110(0);
    ai.OnNotify132(0, 0);
    ai.OnRopeAttach(0, true);

    cDynamicProp* crate = Make("Crate");
    *crate->mControl = (2u << 5) | 1u;
    // Player 1 held the crate's only mark, so clearing it leaves nobody as owner, which is 4.
    ai.OnNotify214(1);
    EXPECT_EQ(*crate->mControl & CONTROL_OWNER_BITS, 4u);

    // Clearing player 1's marks logged "end station", which would otherwise show up in the next
    // comparison.
    mServices.mCalls.clear();
    ai.OnActorTookObject(reinterpret_cast<tAIWord>(&mServices.mActor), reinterpret_cast<tAIWord>(crate));
    ai.OnActorTookObject(0, reinterpret_cast<tAIWord>(crate));
    // The 1 is the index GetPlayerIndex gives for mActor. The second call had no actor and added
    // nothing.
    EXPECT_EQ(mServices.mCalls, (std::vector<std::string>{"tell 1 0"}));

    // mHighlight is set on the prop beforehand; taking the prop then raises the bit in its
    // transform and OnNotify23 lowers it again.
    crate->mHighlight = true;
    ai.OnPlayerTookObject(&mServices.mActor, crate);
    EXPECT_NE(crate->mTransform->mFlag & cProp::FLAG_HIGHLIGHTED, 0u);
    ai.OnNotify23(&mServices.mActor, crate);
    EXPECT_EQ(crate->mTransform->mFlag & cProp::FLAG_HIGHLIGHTED, 0u);
    ai.OnPlayerTookObject(&mServices.mActor, nullptr);
}

TEST_F(EnvironmentHandlers, AZombiesListFollowsThePropsStuckIntoItAndLeavingIt) {
    cAIInterface& ai = mManager;
    testsupport::cLoneZombie zombie;
    tZombieUpdateInfo body;
    // The zombie reaches its held prop through this body, so it needs one before props can leave
    // it.
    zombie.mUpdateInfo = &body;
    zombie.mBodyPart = &body;
    // One prop more than the list can hold, so that the last one meets a full list.
    cDynamicProp* props[cZombieInfo::MAX_ATTACHED_PROPS + 1];
    for (int32_t i = 0; i <= cZombieInfo::MAX_ATTACHED_PROPS; ++i) props[i] = Make(("Knife" + std::to_string(i)).c_str());
    for (int32_t i = 0; i < cZombieInfo::MAX_ATTACHED_PROPS; ++i) ai.OnNotify20(nullptr, props[i], &zombie);
    ai.OnNotify20(nullptr, props[0], &zombie);  // listed once only
    ai.OnNotify20(nullptr, nullptr, &zombie);
    ai.OnNotify20(nullptr, props[0], nullptr);
    // Confirms that the repeated and null notifications left entry 0 alone, so its later change is
    // due to the overflow.
    ASSERT_EQ(zombie.GetAttachedProp(0), props[0]);
    ai.OnNotify20(nullptr, props[cZombieInfo::MAX_ATTACHED_PROPS], &zombie);
    ASSERT_EQ(zombie.GetAttachedPropCount(), cZombieInfo::MAX_ATTACHED_PROPS);
    // The list was full: the newest took entry 0.
    EXPECT_TRUE(zombie.HasAttachedProp(props[cZombieInfo::MAX_ATTACHED_PROPS]));
    EXPECT_FALSE(zombie.HasAttachedProp(props[0]));
    EXPECT_EQ(zombie.GetAttachedProp(0), props[cZombieInfo::MAX_ATTACHED_PROPS]);

    // The leaving prop is also the held one, so the held pointer has to be cleared along with the
    // list entry.
    body.mHeldProp = props[1];
    ai.OnPropLeftZombie(props[1], &zombie);
    EXPECT_EQ(body.mHeldProp, nullptr);
    EXPECT_FALSE(zombie.HasAttachedProp(props[1]));
    // Removal fills the hole with the last entry instead of shifting the rest. The order is not
    // kept, so an index remembered from before a removal may name another prop.
    EXPECT_EQ(zombie.GetAttachedProp(1), props[cZombieInfo::MAX_ATTACHED_PROPS - 1]);  // the last moved in
    EXPECT_EQ(zombie.GetAttachedPropCount(), cZombieInfo::MAX_ATTACHED_PROPS - 1);
    ai.OnPropLeftZombie(props[1], &zombie);  // no longer listed: nothing
    ai.OnPropLeftZombie(props[0], nullptr);
    EXPECT_EQ(zombie.GetAttachedPropCount(), cZombieInfo::MAX_ATTACHED_PROPS - 1);
    // A free entry exists now, so the prop is added without pushing another one out.
    ai.OnNotify20(nullptr, props[0], &zombie);  // room again
    EXPECT_TRUE(zombie.HasAttachedProp(props[0]));
    EXPECT_EQ(zombie.GetAttachedPropCount(), cZombieInfo::MAX_ATTACHED_PROPS);
}

TEST_F(EnvironmentHandlers, AZombieCoversThePartsOfItsPropsAndLetsThemGoFreely) {
    cRecordingAIInterface ai;
    testsupport::cLoneZombie zombie;
    zombie.mBodyType = 23;  // a mercenary
    tZombieUpdateInfo body;
    zombie.mUpdateInfo = &body;
    zombie.mBodyPart = &body;
    cDynamicProp* mask = Make("ZombieMask");  // head and both arms
    cDynamicProp* pylon = Make("Pylon");      // the top of the head
    cDynamicProp* crate = Make("Crate");      // nothing
    EXPECT_TRUE(zombie.AttachProp(mask, &ai));
    EXPECT_FALSE(zombie.AttachProp(mask, &ai));  // listed already: no second announcement
    EXPECT_TRUE(zombie.AttachProp(pylon, nullptr));
    EXPECT_TRUE(zombie.AttachProp(crate, &ai));
    // The covered parts are combined by OR into bits 0, 8 and 9. The crate covers nothing but is
    // still attached and counted.
    EXPECT_EQ(zombie.mPartMask, 0x301u);
    // Three props were attached but only two announced: the pylon came without an interface, and
    // the repeated mask was turned down.
    ASSERT_EQ(ai.CountCalls(33), 2);
    EXPECT_EQ(ai.Calls()[0].mArguments[0], AIArgumentWord(&zombie));
    // The cast matters because the announced word is the address of the cProp base, which need not
    // equal that of the cDynamicProp.
    EXPECT_EQ(ai.Calls()[0].mArguments[1], AIArgumentWord(static_cast<cProp*>(mask)));

    // The head is gone: the mask's other parts show again, but the head stays hidden.
    zombie.mRemovedLimbs = cZombieInfo::REMOVED_HEAD;
    // Set by hand, so that its clearing by DetachProp can be seen.
    mask->mTransform->mFlag |= 0x1000000;
    body.mHeldProp = mask;
    zombie.DetachProp(mask);
    // Of 0x301 the detach gives back 0x201; bit 0x100 stays set.
    EXPECT_EQ(zombie.mPartMask, 0x100u);
    EXPECT_EQ(mask->mTransform->mFlag & 0x1000000u, 0u);  // a mercenary no longer carries it
    EXPECT_NE(mask->mTransform->mFlag & 0x10u, 0u);       // let go
    EXPECT_EQ(body.mHeldProp, nullptr);
    EXPECT_FALSE(zombie.HasAttachedProp(mask));
    EXPECT_EQ(zombie.GetAttachedPropCount(), 2);

    // An ordinary zombie leaves the carried bit alone.
    zombie.mBodyType = 0;
    // With no limb missing, nothing holds bit 0x100 any longer once the pylon goes, and the mask
    // can drop to 0.
    zombie.mRemovedLimbs = 0;
    pylon->mTransform->mFlag |= 0x1000000;
    zombie.DetachProp(pylon);
    EXPECT_EQ(zombie.mPartMask, 0u);
    EXPECT_NE(pylon->mTransform->mFlag & 0x1000000u, 0u);
    // A null prop is ignored: the count stays at 1, which is the crate.
    zombie.DetachProp(nullptr);
    EXPECT_EQ(zombie.GetAttachedPropCount(), 1);
}

}  // namespace
