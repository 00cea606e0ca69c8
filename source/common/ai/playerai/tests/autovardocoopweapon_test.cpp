// The automated player's co-op weapon test: the weapon cycle over the item table, its telemetry, the
// attach wait and the expiry, the zombie supply, the prop-sync handshake as a table of states, and the
// handshake between the two machines of an in-process session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/online.h"

namespace {

// The automated player with the weapon test's world in the test's hands.
class cWeaponTestVardo : public AutoVardo {
public:
    using AutoVardo::AutoVardo;
    using AutoVardo::Execute;

    // Off, a wrap of the weapon cycle sends its mission event and UpdatePropSync falls back to
    // state 0. On, the wrap sends nothing and the handshake may run.
    bool mOnlineCoop = false;
    // Compared with mPropSyncTurn to tell whose turn it is: with index 0, turn 0 is ours and turn
    // 1 is the peer's.
    int32_t mLocalIndex = 0;
    std::vector<std::string> mMissionEvents;
    std::vector<std::string> mLogs;
    // Sync points sent: true for the turn callback.
    std::vector<bool> mSyncPoints;
    // Requests are counted but no check runs, so a test moves mCheckPending and mFailed by hand to
    // act out the tracker's answer.
    int32_t mChecksRequested = 0;
    bool mCheckPending = false;
    bool mFailed = false;
    // Results sent to the peer, in sending order, true for a match.
    std::vector<bool> mSentChecks;
    int32_t mMismatchSignals = 0;
    bool mTelemetry = false;
    // Off, reports are packed into mReports. On, they pass to the base class, so the telemetry
    // manager's poster sees them.
    bool mRealReports = false;
    std::vector<std::string> mReports;
    // Spawns: the items asked for; each gets the next id, or -1 when refused.
    std::vector<std::string> mSpawned;
    std::vector<std::string> mSpawnNames;
    bool mRefuseSpawn = false;
    // A refused request uses up no id, because the increment is evaluated only when the spawn is
    // granted.
    int32_t mNextId = 100;
    // Returned for every id except -1, so a test may set mSpawnedPropId to any number and still
    // reach this prop. While it is null, an id leads to no prop.
    cDynamicProp* mSpawnedProp = nullptr;
    // Each prop with the value sent along: the telemetry test sees 0 when the weapon is attached
    // and 4 when it is let go.
    std::vector<std::pair<cDynamicProp*, int32_t>> mAttaches;
    std::vector<cDynamicProp*> mDestroyed;
    int32_t mExpired = 0;
    // The default lets an attach through, as the telemetry test shows; a test puts 27 here to hold
    // the attach back.
    int32_t mUpperBody = 891;
    bool mPartPending = false;
    // Holds the amount asked for by the latest call, not a number of calls, so 4 means that the
    // supply asked to fade out up to four.
    int32_t mFadeOuts = 0;
    // Read through ZombiePoolFreeCount and lowered by CreateSupplyZombie, so the supply sees its
    // own creations when it reads the count again.
    int32_t mFree = 0;
    std::vector<COORD3> mCreated;

protected:
    bool IsOnlineCoopGame() const override { return mOnlineCoop; }
    void SendMissionEvent(const char* name) override { mMissionEvents.emplace_back(name); }
    void Log(const char* text) override { mLogs.emplace_back(text); }
    int32_t LocalPlayerIndex() const override { return mLocalIndex; }
    void SendSyncPoint(bool turn) override { mSyncPoints.push_back(turn); }
    void RequestPropSyncCheck() override { ++mChecksRequested; }
    bool IsPropSyncCheckPending() const override { return mCheckPending; }
    bool HasPropSyncFailed() const override { return mFailed; }
    void SendPropSyncCheckEvent(bool match) override { mSentChecks.push_back(match); }
    void SignalPropSyncMismatch() override { ++mMismatchSignals; }
    bool IsTelemetryOn() const override { return mTelemetry; }
    // The three flags are packed behind the name in the order spawned, attached, completed: a bat
    // that has only spawned becomes "BaseballBat 100".
    void ReportWeapon(const char* item, bool spawned, bool attached, bool completed) override {
        if (mRealReports) return AutoVardo::ReportWeapon(item, spawned, attached, completed);
        mReports.push_back(std::string(item) + (spawned ? " 1" : " 0") + (attached ? "1" : "0") +
                           (completed ? "1" : "0"));
    }
    // The item and name are recorded before the refusal is decided, so a test can tell a refused
    // request, which grows mSpawned, from one that was not made, which leaves it alone.
    int32_t RequestWeaponProp(cGameActor&, const char* item, const char* name, const COORD3&) override {
        mSpawned.emplace_back(item);
        mSpawnNames.emplace_back(name);
        return mRefuseSpawn ? -1 : mNextId++;
    }
    cDynamicProp* PropByInstanceId(int32_t id) const override { return id != -1 ? mSpawnedProp : nullptr; }
    void SendAttachToObject(cGameActor&, cDynamicProp& prop, int32_t value) override {
        mAttaches.emplace_back(&prop, value);
    }
    void SendDestroyProp(cGameActor&, cDynamicProp& prop) override { mDestroyed.push_back(&prop); }
    void HandleExpiredProp(cGameActor&, cDynamicProp&) override { ++mExpired; }
    int32_t UpperBodyAnimState(const cGameActor&) const override { return mUpperBody; }
    bool IsWeaponPartPending(const cDynamicProp&) const override { return mPartPending; }
    // Nothing is freed here: mFree stays as the test set it, whatever amount is asked for.
    int32_t FadeOutDeadZombies(int32_t most) override {
        mFadeOuts = most;
        return 0;
    }
    int32_t ZombiePoolFreeCount(int32_t) const override { return mFree; }
    // Lowering mFree on success is what makes the supply's re-reading of the count visible. An
    // empty pool refuses and records no position.
    bool CreateSupplyZombie(int32_t, const COORD3& at, float) override {
        if (mFree <= 0) return false;
        --mFree;
        mCreated.push_back(at);
        return true;
    }
};

// Drives one machine without a session. Frame runs a whole Execute, for tests of the weapon's life
// over time, while the other tests call single steps such as SpawnNextWeapon or UpdatePropSync on
// mVardo.
class CoopWeaponTest : public ::testing::Test {
protected:
    CoopWeaponTest() {
        mPlayer = mWorld.ActivePlayer(0);
        // The origin makes expected positions readable as plain offsets from the player.
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mVardo.Reset();
        // Set after Reset, so that nothing Reset does to the follower can undo the choice of the
        // co-op weapon test.
        mVardo.mMode = AutoVardo::MODE_COOP_PLAYER;
        gZombieCalm = false;
    }
    // gZombieCalm is a global that a handshake step can raise, so it is cleared at both ends of a
    // test to keep one test's calm out of the next.
    ~CoopWeaponTest() override { gZombieCalm = false; }
    // Puts the prop straight into the right hand's slot. SendAttachToObject only records here, so
    // a test must call this itself before the follower sees the weapon as held; null empties the
    // hand.
    void Hold(cDynamicProp* prop) {
        mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    }
    // The command starts out reset each time, so the type a test reads comes from this frame
    // alone.
    tActorCommand Frame() {
        tActorCommand command;
        command.Reset();
        mVardo.Execute(*mPlayer, command);
        return command;
    }
    // A prop of the item's name whose in-world bits (the transform's second word) are these.
    cDynamicProp* Weapon(const char* name, uint32_t inWorldBits) {
        cDynamicProp* prop = mWorld.MakeProp(name);
        if (prop != nullptr && prop->mTransform != nullptr) {
            // Replaces the low five bits and keeps the others. 0x1f sets all five, which the
            // attach accepts, and 0 clears them, which leaves the weapon waiting. The value is not
            // masked, so it must fit in five bits.
            prop->mTransform->mFlag2 = (prop->mTransform->mFlag2 & ~0x1Fu) | inWorldBits;
            prop->mItemDefHash = HashName(name);
        }
        // May be null when the world makes no prop, so a test that dereferences the result should
        // assert it first.
        return prop;
    }

    // Declared before mVardo because members are built in declaration order and mVardo's
    // initializer takes this world's scene.
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cWeaponTestVardo mVardo{&mWorld.Scene(), AutoVardo::LOGIC_ID};
};

// Scans from the end of the table, so the first hit is the last weapon; -1 if no entry carries the
// weapon category. Computing it keeps the tests right when items are added to the table.
int32_t LastWeaponIndex() {
    for (int32_t index = ITEM_KIND_COUNT - 1; index >= 0; --index)
        if (gItemKinds[index].mCategories & ITEM_CATEGORY_WEAPON) return index;
    return -1;
}

// ---- The weapon cycle ----

TEST_F(CoopWeaponTest, TheCycleSkipsUnflaggedEntriesAndWrapsBeforeTheEndIndexWithTestDoneOnlyOffline) {
    // Index 1 is what the expected spawn name "BaseballBat_ac1" below ends in.
    mVardo.mLocalIndex = 1;
    // The three requests take entries 0, 1 and 3. Entry 2 lacks the weapon category and is stepped
    // over within the third call, which leaves the next index at 4.
    for (int32_t i = 0; i < 3; ++i) mVardo.SpawnNextWeapon(*mPlayer);
    ASSERT_EQ(mVardo.mSpawned.size(), 3u);
    EXPECT_EQ(mVardo.mSpawned[0], "BaseballBat");
    EXPECT_EQ(mVardo.mSpawned[1], "BaseballBat_Metal");
    EXPECT_EQ(mVardo.mSpawned[2], "Broadsword") << "entry 2 \"Baseball\" is never spawned";
    EXPECT_EQ(mVardo.mSpawnNames[0], "BaseballBat_ac1");
    EXPECT_EQ(mVardo.mNextWeaponIndex, 4);

    struct tCase {
        bool mOnline;
        size_t mTestDone;
    };
    for (const tCase c : {tCase{false, 1u}, tCase{true, 0u}}) {
        // An end index at Broadsword wraps when the cycle reaches it, before spawning it.
        mVardo.mSpawned.clear();
        mVardo.mMissionEvents.clear();
        mVardo.mOnlineCoop = c.mOnline;
        mVardo.mFirstWeaponIndex = 0;
        mVardo.mLastWeaponIndex = 3;
        // Starting on the unflagged entry 2 covers skip and wrap in one call: the cycle steps to
        // 3, meets the end index, returns to 0 and spawns the bat.
        mVardo.mNextWeaponIndex = 2;
        mVardo.SpawnNextWeapon(*mPlayer);
        ASSERT_EQ(mVardo.mSpawned.size(), 1u);
        EXPECT_EQ(mVardo.mSpawned[0], "BaseballBat") << "back to the first weapon";
        // Offline the wrap sends one event, online none; the weapon that follows and the log line
        // are the same in both cases.
        EXPECT_EQ(mVardo.mMissionEvents.size(), c.mTestDone);
        EXPECT_EQ(mVardo.mLogs.back(),
                  "AutoVardo: Asking for a weapon outside our range, start at the beginning again.\n");
    }
    // Without an end index the cycle runs to the last weapon of the table, then wraps.
    mVardo.mOnlineCoop = false;
    // An end index of 0 means no end, not an empty range.
    mVardo.mLastWeaponIndex = 0;
    // The first call spawns this last weapon, and the second finds none after it and wraps to
    // entry 0.
    mVardo.mNextWeaponIndex = LastWeaponIndex();
    mVardo.mSpawned.clear();
    // Emptied so that the single TESTDONE expected below can come only from the wrap at the
    // table's end.
    mVardo.mMissionEvents.clear();
    mVardo.SpawnNextWeapon(*mPlayer);
    mVardo.SpawnNextWeapon(*mPlayer);
    ASSERT_EQ(mVardo.mSpawned.size(), 2u);
    EXPECT_EQ(mVardo.mSpawned[0], GetItemKindName(LastWeaponIndex()));
    EXPECT_EQ(mVardo.mSpawned[1], "BaseballBat");
    EXPECT_EQ(mVardo.mMissionEvents, std::vector<std::string>{"TESTDONE"});
    // A refused spawn still moves the cycle on; a destroyed prop still in the world holds it back.
    mVardo.mRefuseSpawn = true;
    EXPECT_EQ(mVardo.SpawnNextWeapon(*mPlayer), -1);
    // The wrap spawned entry 0 and left the next index at 1. The refused request was for entry 1,
    // and the index moves to 2 all the same, so an item that can't spawn does not stall the cycle.
    EXPECT_EQ(mVardo.mNextWeaponIndex, 2);
    cDynamicProp* gone = Weapon("Broadsword", 0);
    mVardo.mLastDestroyedProp = tPropHandle::Of(gone);
    mVardo.mRefuseSpawn = false;
    // An unchanged count shows that the call returned -1 before asking for a prop, unlike the
    // refused spawn, which did ask.
    const size_t asked = mVardo.mSpawned.size();
    EXPECT_EQ(mVardo.SpawnNextWeapon(*mPlayer), -1);
    EXPECT_EQ(mVardo.mSpawned.size(), asked);
    // Forgetting the prop lifts the hold, and the next call gets a real id.
    mVardo.ForgetProp(gone);
    EXPECT_NE(mVardo.SpawnNextWeapon(*mPlayer), -1);
}

TEST_F(CoopWeaponTest, TheSettingsCountWeaponsOnlyAndOneBeyondTheLastStartsAtTheFirst) {
    struct tCase {
        int32_t mSetting;
        int32_t mItemIndex;
    };
    // Settings number the weapons, not the table entries: setting 2 is the third weapon and lies
    // at entry 3, because entry 2 is no weapon. ITEM_KIND_WEAPON_COUNT - 1 is the last setting in
    // range, and the count itself already falls back to entry 0.
    for (const tCase c : {tCase{0, 0}, tCase{1, 1}, tCase{2, 3}, tCase{ITEM_KIND_WEAPON_COUNT - 1, LastWeaponIndex()},
                          tCase{ITEM_KIND_WEAPON_COUNT, 0}, tCase{100000, 0}})
        EXPECT_EQ(AutoVardo::WeaponItemIndex(c.mSetting), c.mItemIndex) << c.mSetting;
    gConfig.autovardo_weapon_index = 2;
    gConfig.autovardo_weapon_end_index = 5;
    // Reset is where the settings are turned into table indices, so a changed setting needs
    // another Reset to take effect.
    mVardo.Reset();
    EXPECT_EQ(mVardo.mFirstWeaponIndex, 3);
    EXPECT_EQ(mVardo.mNextWeaponIndex, 3);
    EXPECT_EQ(mVardo.mLastWeaponIndex, AutoVardo::WeaponItemIndex(5));
    // A negative start is treated like one beyond the last weapon and gives entry 0.
    gConfig.autovardo_weapon_index = -4;
    // Setting 0 yields end index 0, which the cycle reads as having no end.
    gConfig.autovardo_weapon_end_index = 0;
    mVardo.Reset();
    EXPECT_EQ(mVardo.mFirstWeaponIndex, 0);
    EXPECT_EQ(mVardo.mLastWeaponIndex, 0);
}

// ---- Telemetry, attach, expiry ----

struct tPosted {
    std::string mPage;
    std::vector<std::string> mValues;
};
// The poster is a free function that can't reach the fixture, so the records gather in this
// global, and the test empties it before use.
std::vector<tPosted> gPosted;
// Keeps the values in posting order and leaves the field names unread. The texts are copied into
// strings, so the records don't depend on the caller's array after the call returns.
void RecordPost(const char* page, int32_t count, const cStringName*, const cStringName* values) {
    tPosted posted{page, {}};
    for (int32_t i = 0; i < count; ++i) posted.mValues.emplace_back(values[i].GetText());
    gPosted.push_back(posted);
}

// A weapon's life through the telemetry poster: spawned, attached, then reported completed by name
// when the next one is asked for, also across a wrap of the cycle.
TEST_F(CoopWeaponTest, EachWeaponPostsItsSpawnAttachAndCompletionAsKindEighteen) {
    cTelemetryManager* telemetry = mWorld.Scene().GetAIManager()->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    telemetry->SetPoster(RecordPost);
    gPosted.clear();
    mVardo.mTelemetry = true;
    // Without this the double would keep the reports in mReports and the poster would receive none
    // of them.
    mVardo.mRealReports = true;
    cDynamicProp* bat = Weapon("BaseballBat", 0x1f);
    ASSERT_NE(bat, nullptr);
    // Set before the first frame, so the id handed out by the spawn already leads to a whole prop,
    // and one Frame can both ask for the weapon and attach it.
    mVardo.mSpawnedProp = bat;
    // After the bat at entry 0 the next index is 1, which is the end index, so the next request
    // wraps to the bat again.
    mVardo.mLastWeaponIndex = 1;  // one weapon a pass
    Frame();                      // asks for the bat and attaches it
    ASSERT_EQ(mVardo.mAttaches.size(), 1u);
    EXPECT_EQ(mVardo.mAttaches[0].second, 0);
    EXPECT_EQ(mVardo.mLogs.back(), "AutoVardo: Attaching 'BaseballBat' to Vardo.\n");
    EXPECT_FLOAT_EQ(mVardo.mChargeToggleTimer, 20.0f);
    Hold(bat);
    Frame();  // held: the wait is over
    // Seeing the weapon in the hand clears the pending id; until then later frames go on waiting
    // for the attach.
    EXPECT_EQ(mVardo.mSpawnedPropId, -1);
    // One short of the limit, so the very next frame is the one on which the weapon expires.
    mVardo.mItemUsageFrames = AutoVardo::ITEM_USAGE_FRAMES - 1;
    Frame();  // expires: let go, destroyed
    EXPECT_EQ(mVardo.mExpired, 1);
    ASSERT_FALSE(mVardo.mDestroyed.empty());
    EXPECT_EQ(mVardo.mDestroyed[0], bat);
    EXPECT_EQ(mVardo.mAttaches.back().second, 4);
    // The hand must be empty and the destroyed prop forgotten before the next frame. A destroyed
    // prop still in the world would hold the cycle back, and no completion would be posted.
    Hold(nullptr);
    mVardo.ForgetProp(bat);
    Frame();  // the next request: the bat completed, the cycle wraps to the bat again
    // The name and the three flags lead each record; the poster adds the session's own fields.
    std::vector<std::vector<std::string>> weapons;
    // Takes the first four posts to the weapon page and their first four values. Posts to other
    // pages, later posts and the session's added fields stay out of the comparison.
    for (const tPosted& posted : gPosted)
        if (posted.mPage == "gravemarch/coopweapons.php" && posted.mValues.size() >= 4 && weapons.size() < 4)
            weapons.emplace_back(posted.mValues.begin(), posted.mValues.begin() + 4);
    // Columns are name, spawned, attached, completed. The third and fourth records both come from
    // the last frame: the old weapon is reported completed before the new spawn is reported.
    const std::vector<std::vector<std::string>> expected = {{"BaseballBat", "1", "0", "0"},
                                                            {"BaseballBat", "0", "1", "0"},
                                                            {"BaseballBat", "0", "0", "1"},
                                                            {"BaseballBat", "1", "0", "0"}};
    EXPECT_EQ(weapons, expected);
    telemetry->SetPoster(nullptr);
}

TEST_F(CoopWeaponTest, AWeaponNotAttachedWithin130CountedFramesIsDestroyedAndAskedForAgain) {
    cDynamicProp* bat = Weapon("BaseballBat", 0);  // never whole in the world: not ready
    mVardo.mSpawnedProp = bat;
    // The first frame makes the only request and moves the next index to 1. The rest wait with an
    // idle command, and even after 130 counted frames nothing is destroyed.
    for (int32_t frame = 0; frame < 130; ++frame) {
        const tActorCommand command = Frame();
        ASSERT_EQ(command.mType, GOAL_IDLE);
    }
    EXPECT_EQ(mVardo.mSpawned.size(), 1u);
    EXPECT_TRUE(mVardo.mDestroyed.empty());
    EXPECT_EQ(mVardo.mNextWeaponIndex, 1);
    Frame();  // the 131st counted frame
    ASSERT_EQ(mVardo.mDestroyed.size(), 1u);
    EXPECT_EQ(mVardo.mLogs.back(),
              "AutoVardo: Destroying newly spawned 'BaseballBat' (time allowed to attach prop expired)\n");
    // The index is set back from 1 to 0, so the weapon that failed to attach is the next one asked
    // for instead of being skipped.
    EXPECT_EQ(mVardo.mNextWeaponIndex, 0);
    EXPECT_EQ(mVardo.mSpawnedPropId, -1);
    EXPECT_EQ(mVardo.mAttachWaitFrames, 0);
    Frame();  // the destroyed prop is still in the world: no new request
    EXPECT_EQ(mVardo.mSpawned.size(), 1u);
    mVardo.ForgetProp(bat);
    // With no prop behind the new id the next frame can only ask, so the test sees the request
    // without an attach.
    mVardo.mSpawnedProp = nullptr;
    Frame();
    ASSERT_EQ(mVardo.mSpawned.size(), 2u);
    EXPECT_EQ(mVardo.mSpawned[1], "BaseballBat") << "the same weapon again";
}

TEST_F(CoopWeaponTest, ALoadingWeaponFarAwayComesBackAboveThePlayerAndWaits) {
    cDynamicProp* bat = Weapon("BaseballBat", 0x1f);
    mVardo.mSpawnedProp = bat;
    // Set by hand in place of a spawn request; the double returns the bat for it.
    mVardo.mSpawnedPropId = 7;
    mVardo.mPartPending = true;
    // Twenty units from the player, who stands at the origin. The weapon is then put at (0, 1, 0),
    // one unit above the player, and no attach is sent while its part is pending.
    bat->SetPosition(COORD3(20.0f, 0.0f, 0.0f));
    mVardo.AttachSpawnedProp(*mPlayer);
    EXPECT_FLOAT_EQ(bat->mTransform->mPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(bat->mTransform->mPosition.y, 1.0f);
    EXPECT_TRUE(mVardo.mAttaches.empty());
    // Cleared before the upper body state is changed, so that the state is the one thing left to
    // stop the attach.
    mVardo.mPartPending = false;
    mVardo.mUpperBody = 27;  // a charge being released holds the attach back
    mVardo.AttachSpawnedProp(*mPlayer);
    EXPECT_TRUE(mVardo.mAttaches.empty());
    // The id is kept, so the weapon still counts as waiting and a later frame can attach it.
    EXPECT_EQ(mVardo.mSpawnedPropId, 7);
}

// ---- The zombie supply ----

TEST_F(CoopWeaponTest, TheSupplyComesOnTheSixtiethFrameAndReadsTheFreeCountBeforeEachCreation) {
    struct tCase {
        int32_t mFree;
        size_t mCreated;
    };
    // The rows show that the count is read again after a creation. With 3 free, the first zombie
    // leaves 2 and no more follow; with 4 free, the first leaves 3 and the other three are made.
    for (const tCase c : {tCase{0, 0u}, tCase{1, 1u}, tCase{3, 1u}, tCase{4, 4u}, tCase{9, 4u}}) {
        mVardo.mCreated.clear();
        mVardo.mFadeOuts = 0;
        mVardo.mNoTargetFrames = 0;
        mVardo.mFree = c.mFree;
        // Fifty-nine calls only count. The sixtieth acts and sets the counter back to 0, so the
        // next supply is another sixty frames away.
        for (int32_t frame = 0; frame < 59; ++frame) mVardo.SupplyZombies(*mPlayer);
        EXPECT_TRUE(mVardo.mCreated.empty());
        EXPECT_EQ(mVardo.mFadeOuts, 0);
        mVardo.SupplyZombies(*mPlayer);
        // The fade-out of up to four is asked for in every row, including the one with no free
        // zombie, where nothing is created.
        EXPECT_EQ(mVardo.mFadeOuts, 4);
        EXPECT_EQ(mVardo.mNoTargetFrames, 0);
        ASSERT_EQ(mVardo.mCreated.size(), c.mCreated) << c.mFree << " free";
        // The player stands at the origin, so these are offsets of one unit, in the order -x, +x,
        // +z, -z. A supply cut short after one zombie has only the -x place.
        if (c.mCreated > 0) { EXPECT_FLOAT_EQ(mVardo.mCreated[0].x, -1.0f); }
        if (c.mCreated == 4) {
            EXPECT_FLOAT_EQ(mVardo.mCreated[1].x, 1.0f);
            EXPECT_FLOAT_EQ(mVardo.mCreated[2].z, 1.0f);
            EXPECT_FLOAT_EQ(mVardo.mCreated[3].z, -1.0f);
        }
    }
}

// ---- The handshake ----

// One step of the handshake from each state, on a machine of local index 0 in an online co-op game.
TEST_F(CoopWeaponTest, EachHandshakeStateMovesOnAsTabled) {
    // The setting and the online co-op flag must both be on, or each step would return to state 0
    // whatever row is being tested.
    gConfig.autovardo_enable_propsync = 1;
    mVardo.mOnlineCoop = true;
    cDynamicProp* bat = Weapon("BaseballBat", 0x1f);
    struct tCase {
        const char* mName;
        int32_t mState;
        // Turn 0 is this machine's, as its local index is 0, and turn 1 is the peer's.
        int32_t mTurn;
        bool mHeld;
        // The pending prop id, where -1 means that no spawn is under way. An id of 5 keeps the
        // idle machine from starting a handshake, because its weapon has not arrived yet.
        int32_t mSpawned;
        bool mPending;
        int32_t mExpected;
        std::vector<bool> mSyncPoints;
        int32_t mChecks;
        bool mCalm;
    };
    // The double only records sync points and check requests and answers none of them. That is why
    // "start" ends in 2 and "check done, our turn" in 6: the callbacks that would move them on do
    // not run here.
    const tCase cases[] = {
        {"idle, empty hands", 0, 0, false, -1, false, 1, {}, 0, true},
        {"idle, a spawn pending", 0, 0, false, 5, false, 0, {}, 0, false},
        {"idle, holding", 0, 0, true, -1, false, 0, {}, 0, false},
        {"start", 1, 0, false, -1, false, 2, {false}, 0, false},
        {"waiting for the point", 2, 0, false, -1, false, 2, {}, 0, false},
        {"checking, our turn", 3, 0, false, -1, false, 4, {}, 1, false},
        {"checking, the peer's turn", 3, 1, false, -1, false, 4, {true}, 0, false},
        {"check done, our turn", 4, 0, false, -1, false, 6, {true}, 0, false},
        {"check pending", 4, 0, false, -1, true, 4, {}, 0, false},
        {"the peer's turn", 4, 1, false, -1, false, 4, {}, 0, false},
        {"mismatch stands", 5, 0, true, -1, false, 5, {}, 0, false},
        {"waiting for the result", 6, 0, false, -1, false, 6, {}, 0, false},
        {"matched, empty hands", 7, 0, false, -1, false, 7, {}, 0, false},
        {"matched, holding", 7, 0, true, -1, false, 0, {}, 0, false},
    };
    for (const tCase& c : cases) {
        // Lowered before each row, so the last column tells whether this one step raised it. Only
        // the step out of idle with empty hands does.
        gZombieCalm = false;
        mVardo.mSyncPoints.clear();
        mVardo.mChecksRequested = 0;
        mVardo.mPropSyncState = c.mState;
        mVardo.mPropSyncTurn = c.mTurn;
        mVardo.mSpawnedPropId = c.mSpawned;
        mVardo.mCheckPending = c.mPending;
        Hold(c.mHeld ? bat : nullptr);
        mVardo.UpdatePropSync(*mPlayer);
        EXPECT_EQ(mVardo.mPropSyncState, c.mExpected) << c.mName;
        EXPECT_EQ(mVardo.mSyncPoints, c.mSyncPoints) << c.mName;
        EXPECT_EQ(mVardo.mChecksRequested, c.mChecks) << c.mName;
        EXPECT_EQ(gZombieCalm, c.mCalm) << c.mName;
    }
    // Outside the handshake's conditions every state goes back to 0.
    for (int32_t gate = 0; gate < 2; ++gate) {
        // State 5 stands by itself while the handshake is enabled, so a return to 0 can come only
        // from the closed gate.
        mVardo.mPropSyncState = 5;
        // Gate 0 turns the setting off in an online co-op game; gate 1 turns it on in a game that
        // is not one. Each condition is thus shown to be enough by itself.
        gConfig.autovardo_enable_propsync = gate == 0 ? 0 : 1;
        mVardo.mOnlineCoop = gate == 1 ? false : true;
        mVardo.UpdatePropSync(*mPlayer);
        EXPECT_EQ(mVardo.mPropSyncState, 0) << gate;
    }
}

TEST_F(CoopWeaponTest, CallbacksAndThePeersResultActOnlyInTheStatesThatWaitForThem) {
    gConfig.autovardo_enable_propsync = 1;
    // mOnlineCoop stays false in this test. Unlike UpdatePropSync, the callbacks and
    // ReceivePropSyncCheck act without an online co-op game.
    for (int32_t state = 0; state <= 7; ++state) {
        mVardo.mPropSyncState = state;
        AutoVardo::OnSyncPointReached(1, &mVardo);
        EXPECT_EQ(mVardo.mPropSyncState, state == 2 ? 3 : state) << state;
        // The state is put back before each of the three probes, because the one before may have
        // moved it.
        mVardo.mPropSyncState = state;
        // Turn 0 matches the local index, which SendPropSyncCheck needs before it sends.
        mVardo.mPropSyncTurn = 0;
        mVardo.mSentChecks.clear();
        AutoVardo::OnPropSyncTurn(1, &mVardo);
        // In these states the turn callback sends one result, moves to 7 because the tracker has
        // not failed, and passes the turn from 0 to 1.
        const bool checks = state >= 3 && state <= 6;
        EXPECT_EQ(mVardo.mSentChecks.size(), checks ? 1u : 0u) << state;
        EXPECT_EQ(mVardo.mPropSyncState, checks ? 7 : state) << state;
        EXPECT_EQ(mVardo.mPropSyncTurn, checks ? 1 : 0) << state;
        mVardo.mPropSyncState = state;
        mVardo.mPropSyncTurn = 0;
        // The peer's result is taken from 4 on, one state later than the turn callback. A mismatch
        // leads to 5 but passes the turn just as a match does.
        const bool takes = state >= 4 && state <= 6;
        EXPECT_EQ(mVardo.ReceivePropSyncCheck(false), takes) << state;
        EXPECT_EQ(mVardo.mPropSyncState, takes ? 5 : state) << state;
        EXPECT_EQ(mVardo.mPropSyncTurn, takes ? 1 : 0) << state;
    }
    // n outside 1 to 4, or no automated player, does nothing.
    mVardo.mPropSyncState = 2;
    // 0 and 5 are the nearest values outside the range. State 2 is used because a valid call would
    // visibly move it to 3.
    AutoVardo::OnSyncPointReached(0, &mVardo);
    AutoVardo::OnSyncPointReached(5, &mVardo);
    AutoVardo::OnSyncPointReached(1, nullptr);
    EXPECT_EQ(mVardo.mPropSyncState, 2);
    // Not our turn: no check is sent.
    mVardo.mPropSyncState = 6;
    // Turn 1 against local index 0 makes it the peer's turn.
    mVardo.mPropSyncTurn = 1;
    mVardo.mSentChecks.clear();
    mVardo.SendPropSyncCheck();
    EXPECT_TRUE(mVardo.mSentChecks.empty());
    // A failed tracker sends the mismatch and stands in 5; the game hears of it.
    mVardo.mMismatchSignals = 0;
    // The turn goes back to this machine, otherwise the failed tracker would not lead to any
    // result being sent.
    mVardo.mPropSyncTurn = 0;
    mVardo.mFailed = true;
    mVardo.SendPropSyncCheck();
    EXPECT_EQ(mVardo.mSentChecks, std::vector<bool>{false});
    EXPECT_EQ(mVardo.mPropSyncState, 5);
    EXPECT_EQ(mVardo.mMismatchSignals, 1);
    // Outside the weapon test, or with the handshake off, the peer's result is not taken.
    for (int32_t gate = 0; gate < 2; ++gate) {
        // State 4 would take a result, so a refusal can come only from the mode in gate 0 or from
        // the setting in gate 1.
        mVardo.mPropSyncState = 4;
        mVardo.mMode = gate == 0 ? AutoVardo::MODE_COOP_VEHICLE : AutoVardo::MODE_COOP_PLAYER;
        gConfig.autovardo_enable_propsync = gate == 0 ? 1 : 0;
        EXPECT_FALSE(mVardo.ReceivePropSyncCheck(true)) << gate;
        EXPECT_EQ(mVardo.mPropSyncState, 4) << gate;
    }
}

// While the handshake runs the weapon test stands; in a mismatch it stands for good.
TEST_F(CoopWeaponTest, AMismatchKeepsThePlayerStandingWithoutNewWeapons) {
    gConfig.autovardo_enable_propsync = 1;
    mVardo.mOnlineCoop = true;
    // Without a handshake, the first frame with empty hands would ask for a weapon. In this state
    // five frames give idle commands and no request.
    mVardo.mPropSyncState = 5;
    for (int32_t frame = 0; frame < 5; ++frame) {
        const tActorCommand command = Frame();
        EXPECT_EQ(command.mType, GOAL_IDLE);
    }
    EXPECT_EQ(mVardo.mPropSyncState, 5);
    EXPECT_TRUE(mVardo.mSpawned.empty());
}

// ---- The handshake between two machines ----

class CoopWeaponSession : public ::testing::Test {
protected:
    // Uses the real AutoVardo of each machine instead of the recording double, so sync points,
    // checks and events take their actual path between the two scenes.
    CoopWeaponSession() {
        gConfig.autovardo_enable_propsync = 1;
        gAutomatedPlayerEnabled = true;
        for (int32_t machine : {HOST, CLIENT}) {
            mSession.As(machine, [&] {
                cScene& scene = mSession.Scene(machine);
                cPlayerAI* players = cPlayerAI::Of(*scene.GetAIManager());
                // May stay null if the scene has no player AI. Step and State dereference it
                // unchecked, so a test must assert the pointers first.
                mVardos[machine] = players != nullptr ? AutoVardoOf(*players) : nullptr;
                mPlayers[machine] = scene.GetActorManager()->GetPlayer(gametest::cTwoSceneSession::UserOf(machine));
                if (mPlayers[machine] != nullptr) {
                    mPlayers[machine]->ResetForPlayer(gametest::cTwoSceneSession::UserOf(machine));
                    mPlayers[machine]->SetInactive(false);
                }
                if (mVardos[machine] != nullptr) {
                    mVardos[machine]->Reset();
                    mVardos[machine]->mMode = AutoVardo::MODE_COOP_PLAYER;
                }
            });
        }
        // The tracker hangs off the active online user, not this fixture, so what an earlier test
        // left in it must be cleared before and after.
        Tracker().SetPropSyncFailed(false);
        Tracker().SetPropSyncCheckPending(false);
    }
    // The enabling flag, the calm and the tracker's failure all outlive the fixture and would
    // change later tests.
    ~CoopWeaponSession() override {
        gAutomatedPlayerEnabled = false;
        gZombieCalm = false;
        Tracker().SetPropSyncFailed(false);
    }
    static cSyncTracker& Tracker() { return cOnline::GetActiveUser()->GetSyncTracker(); }
    // One handshake step on the machine; its state after it.
    int32_t Step(int32_t machine) {
        // Runs a single UpdatePropSync as that machine. A sync point it raises may complete within
        // the call, so one step can pass through more than one state.
        mSession.As(machine, [&] { mVardos[machine]->UpdatePropSync(*mPlayers[machine]); });
        return mVardos[machine]->mPropSyncState;
    }
    int32_t State(int32_t machine) const { return mVardos[machine]->mPropSyncState; }

    // HOST and CLIENT also index the two-element arrays below, so they must be 0 and 1; turn 0 is
    // then the host's.
    static constexpr int32_t HOST = gametest::cTwoSceneSession::HOST;
    static constexpr int32_t CLIENT = gametest::cTwoSceneSession::CLIENT;
    gametest::cTwoSceneSession mSession;
    AutoVardo* mVardos[2] = {};
    cPlayerActor* mPlayers[2] = {};
};

TEST_F(CoopWeaponSession, BothMachinesMatchTakeTurnsAndStandInAMismatchWhileLateResultsChangeNothing) {
    ASSERT_NE(mVardos[HOST], nullptr);
    ASSERT_NE(mVardos[CLIENT], nullptr);
    ASSERT_NE(mPlayers[HOST], nullptr);
    ASSERT_NE(mPlayers[CLIENT], nullptr);
    // Round one, the host's turn: each machine's sync point completes where it was raised.
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(Step(machine), 1);
        // The step raises the sync point and passes through 2, and the callback moves it to 3
        // before the step returns. On the recording double the same step stops at 2.
        EXPECT_EQ(Step(machine), 3) << "the first sync point reached";
        EXPECT_EQ(Step(machine), 4);
    }
    EXPECT_TRUE(gZombieCalm);
    // Delivers what the machines have sent each other. The client still waits afterwards, because
    // the host has sent no result yet.
    mSession.Pump();
    EXPECT_EQ(Step(CLIENT), 4) << "the client waits for the host's result";
    // It is the host's turn, so it goes from 4 through the turn callback to 7 in one step and
    // sends its result. The client learns of it only after the next Pump.
    EXPECT_EQ(Step(HOST), 7) << "the host's own check matched";
    mSession.Pump();
    EXPECT_EQ(State(CLIENT), 7) << "the host's result reached the client";
    EXPECT_EQ(mVardos[HOST]->mPropSyncTurn, 1);
    EXPECT_EQ(mVardos[CLIENT]->mPropSyncTurn, 1);
    // The step out of idle raised the calm, and the match ends it.
    EXPECT_FALSE(gZombieCalm);
    // A result that comes once the handshake is over changes nothing.
    cAutoVardoPropSyncCheckBroadcastEvent late;
    // A mismatch would drive a machine that takes it to 5, so the client staying in 7 proves that
    // the result was ignored.
    late.mSyncSuccesful = false;
    late.mRoutingMode = BROADCAST_NET_ONLY;
    mSession.Send(HOST, late);
    mSession.Pump();
    EXPECT_EQ(State(CLIENT), 7);
    EXPECT_EQ(mVardos[CLIENT]->mPropSyncTurn, 1);

    // Round two, the client's turn, with the props differing: both stand in 5.
    for (int32_t machine : {HOST, CLIENT}) mVardos[machine]->mPropSyncState = 0;  // the next weapon's turn
    // Makes the next check fail. The first round left the turn at 1, so it is the client that
    // checks and reports.
    Tracker().SetPropSyncFailed(true);
    // Three steps take each machine from 0 to 4, as in round one: into 1, through the sync point
    // to 3, then to 4.
    for (int32_t machine : {HOST, CLIENT}) {
        Step(machine);
        Step(machine);
        EXPECT_EQ(Step(machine), 4);
    }
    mSession.Pump();
    // The client finds the mismatch on its own turn and stands in 5 at once; the host follows
    // after the Pump that brings the result.
    EXPECT_EQ(Step(CLIENT), 5);
    mSession.Pump();
    EXPECT_EQ(State(HOST), 5);
    for (int32_t machine : {HOST, CLIENT}) {
        // The turn passes from 1 to 0 on both machines even though the result was a mismatch, so
        // they stay agreed on whose turn it is.
        EXPECT_EQ(mVardos[machine]->mPropSyncTurn, 0);
        EXPECT_EQ(Step(machine), 5) << "a mismatch stands";
    }

    // A result for a machine that is not in the weapon test changes nothing.
    mVardos[HOST]->mPropSyncState = 4;
    // State 4 would take a result in the weapon test, so the mode is the one reason left to refuse
    // it.
    mVardos[HOST]->mMode = AutoVardo::MODE_EXPLORER;
    cAutoVardoPropSyncCheckBroadcastEvent foreign;
    // A match would move the host to 7 and pass its turn, and neither happens.
    foreign.mSyncSuccesful = true;
    foreign.mRoutingMode = BROADCAST_NET_ONLY;
    mSession.Send(CLIENT, foreign);
    mSession.Pump();
    EXPECT_EQ(State(HOST), 4);
    EXPECT_EQ(mVardos[HOST]->mPropSyncTurn, 0);
}

}  // namespace
