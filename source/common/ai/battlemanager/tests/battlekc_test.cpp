// The KC Overtime battle on a game scene with its sounds, HUD records, movies, missions and effects
// scripted: the hang timer's heights and crank bonuses, drops and the screen movies, the crank's
// events and trigger, the camera modes, the hit rules, the outcome and its end, and the firework
// groups with their launchers' states.
#include "source/common/ai/battlemanager/battlekc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

// Stands in for the battle's links to the rest of the game: calls that would play sounds, post HUD
// records, drive movies or spawn effects are only recorded or answered from a flag. The timer,
// movie choice, hit rules and firework states still run in cBattleKC, so the tests read the
// recorded lists to see what that logic asked for.
class cScriptedKC : public cBattleKC {
public:
    explicit cScriptedKC(cScene* scene) : cBattleKC(scene) {}
    void PlaySound(const char* name) override { mSounds.emplace_back(name); }
    void PostAV(const tAVEvent& event) override {
        // Only events that carry data are kept, so the size of mAV counts value records and an
        // event without data leaves no trace. The first two values are stored as state and value.
        if (const tAVEventData* data = event.GetData()) mAV.push_back({event.mId, data->mValues[0], data->mValues[1]});
    }
    void SendCrankStart(cGameActor* actor) override { mCrankStarts.push_back(actor); }
    int32_t OpenMovie(const char* path) override {
        mOpened.emplace_back(path);
        // Handles start at 21 (20 plus the one path recorded so far) and so never equal a movie's
        // slot index. Code that mixed up slot and handle would show in mStarted. A refused open
        // gives -1.
        return mMovieOpens ? static_cast<int32_t>(mOpened.size()) + 20 : -1;
    }
    bool StartMovie(int32_t movie) override {
        mStarted.push_back(movie);
        // The start is recorded even when no texture is given, so a test can tell a movie that was
        // tried from one that counts as playing.
        return mGivesTexture;
    }
    void StopMovie(int32_t movie) override { mStopped.push_back(movie); }
    void CloseMovie(int32_t movie) override { mClosed.push_back(movie); }
    void SendMissionEvent(const char* name) override { mMissionEvents.emplace_back(name); }
    // With no trigger in the scene, the tests call the battle's trigger handlers directly.
    cTriggerVolumeProp* FindCrankTrigger() override { return nullptr; }
    int32_t StartSpray(const tKCFirework&) override { return ++mSprays; }
    // The base version is not called, so the override has to clear the item's effect handle
    // itself.
    void StopSpray(tKCFirework& item) override { item.mEffect = -1; }
    void SpawnExplosion(const COORD3&) override { ++mExplosions; }
    bool IsHostOrOffline() const override { return mHost; }
    bool KCKeepsFireworks() const override { return mKeeps; }
    // The qualified call goes past the counting override above, so one test can spawn the actual
    // prop while the others just count.
    void SpawnRealExplosion(const COORD3& point) { cBattleKC::SpawnExplosion(point); }

    int32_t Count(const char* sound) const {
        int32_t n = 0;
        for (const std::string& s : mSounds) n += s == sound ? 1 : 0;
        return n;
    }
    struct tAV {
        int32_t mId, mState, mValue;
    };
    std::vector<std::string> mSounds;
    std::vector<tAV> mAV;
    std::vector<cGameActor*> mCrankStarts;
    std::vector<std::string> mOpened, mMissionEvents;
    std::vector<int32_t> mStarted, mStopped, mClosed;
    // The defaults describe a host whose movies open and give a texture, and a KC who does not
    // keep his fireworks when he lands a hit. A test flips one flag to reach the other branch.
    bool mMovieOpens = true, mGivesTexture = true, mHost = true, mKeeps = false;
    int32_t mSprays = 0, mExplosions = 0;
};

class BattleKCTest : public ::testing::Test {
protected:
    // The global tuning is copied before it is reset, and the battle is built after the reset.
    // Each test therefore starts from default tuning, and the destructor puts the copy back for
    // whatever runs next.
    BattleKCTest() : mSaved(gKCBossTuning) {
        gKCBossTuning = tKCBossTuning{};
        mBattle = std::make_unique<cScriptedKC>(&mWorld.Scene());
        mKC = mWorld.ActivePlayer(1);
        mPlayer = mWorld.ActivePlayer(0);
    }
    ~BattleKCTest() override { gKCBossTuning = mSaved; }
    // At the default step 30 frames make one second. The time is added up in floats, which is why
    // the timer checks after a run use a tolerance.
    void Frames(int32_t count, float dt = 1.0f / 30.0f) {
        for (int32_t i = 0; i < count; ++i) mBattle->UpdateBattle(dt);
    }

    // Declared before mBattle, so the world is destroyed after it and the scene the battle points
    // to outlives the battle.
    gametest::cGameWorld mWorld;
    tKCBossTuning mSaved;
    std::unique_ptr<cScriptedKC> mBattle;
    cPlayerActor* mKC = nullptr;
    cPlayerActor* mPlayer = nullptr;
};

TEST_F(BattleKCTest, TheHangHeightAndTheCrankBonusFollowTheTimer) {
    // The rows sit on both sides of each step. Heights fit one unit per 60 s above the first 60,
    // held within 0 and 5: 300 gives (300 - 60) / 60 = 4. The bonus is 4 below 60, 2 from 60 up to
    // just under 420, and 0.5 from 420 on, so the limits belong to the upper band.
    struct tCase {
        float hang, height, bonus;
    } cases[] = {
        {300.0f, 4.0f, 2.0f}, {59.9f, 0.0f, 4.0f}, {60.0f, 0.0f, 2.0f},  {0.0f, 0.0f, 4.0f},
        {360.0f, 5.0f, 2.0f}, {419.9f, 5.0f, 2.0f}, {420.0f, 5.0f, 0.5f}, {1000.0f, 5.0f, 0.5f},
    };
    for (const tCase& c : cases) {
        EXPECT_NEAR(cBattleKC::HangHeight(c.hang), c.height, 1e-4f) << c.hang;
        EXPECT_FLOAT_EQ(cBattleKC::CrankBonus(c.hang), c.bonus) << c.hang;
        mBattle->mHangTime = c.hang;
        mBattle->OnKCTimeLeft(mPlayer, 0);
        // The bonus is chosen from the time before the press: 59.9 gains 4 and becomes 63.9,
        // although that result lies in the band that gains 2. At 1000 the half second is still
        // added, so no cap cuts it there.
        EXPECT_FLOAT_EQ(mBattle->mHangTime, c.hang + c.bonus) << c.hang;
    }
}

TEST_F(BattleKCTest, TheTimerFallsUnlessSomeoneCranksAndItsHudShowsTheShareLeft) {
    mBattle->OnStart();
    EXPECT_FLOAT_EQ(mBattle->mHangTime, 300.0f);
    EXPECT_NEAR(mBattle->mHangPoint.y, 4.0f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(mBattle->mHangTime, 299.0f, 1e-3f);
    ASSERT_FALSE(mBattle->mAV.empty());
    EXPECT_EQ(mBattle->mAV.back().mId, cBattleKC::AV_HANG_TIME);
    EXPECT_EQ(mBattle->mAV.back().mState, 0);
    EXPECT_EQ(mBattle->mAV.back().mValue, 49);
    // A set crank user is what stops the fall. The next 30 frames would otherwise take the timer
    // to 298.
    mBattle->OnKCStarted(mPlayer);
    Frames(30);
    EXPECT_NEAR(mBattle->mHangTime, 299.0f, 1e-3f) << "cranking holds the timer";
    mBattle->OnKCStopped(mPlayer);
    EXPECT_FALSE(mBattle->mCrankUser.IsSet());
    // The crank user has just been cleared, so the tuning switch alone holds the timer through
    // these 30 frames.
    gKCBossTuning.mDisableTimerChanging = true;
    Frames(30);
    EXPECT_NEAR(mBattle->mHangTime, 299.0f, 1e-3f);
    // Past the end the HUD says nothing more.
    gKCBossTuning.mDisableTimerChanging = false;
    // 0.01 s is less than one frame of about 0.033 s, so the first frame already takes the timer
    // below zero. The count is read after the second frame, and two more frames must add no
    // record.
    mBattle->mHangTime = 0.01f;
    Frames(2);
    const size_t posted = mBattle->mAV.size();
    Frames(2);
    EXPECT_EQ(mBattle->mAV.size(), posted);
}

TEST_F(BattleKCTest, ADropPlaysTheFallingMovieOnceAndTheLoweredOneLoopsAgain) {
    mBattle->OnStart();
    ASSERT_EQ(mBattle->mOpened.size(), 3u);
    EXPECT_EQ(mBattle->mOpened[1], "data/movies/battle/kc_women_falling.bik");
    Frames(1);
    EXPECT_EQ(mBattle->mMovie, cBattleKC::MOVIE_LOWERED);
    EXPECT_TRUE(mBattle->mMovieLoops);
    mBattle->AddHangTime(-20.0f);
    // One frame ran before the drop, so the sum is 300 - 1/30 - 20, not a round 280.
    EXPECT_NEAR(mBattle->mHangTime, 280.0f - 1.0f / 30.0f, 1e-3f);
    EXPECT_EQ(mBattle->Count("ExternalGirlsScream"), 1);
    EXPECT_EQ(mBattle->mMovie, cBattleKC::MOVIE_FALLING);
    EXPECT_FALSE(mBattle->mMovieLoops);
    EXPECT_FLOAT_EQ(mBattle->mDropTimer, 2.5f);
    // 150 frames would land right on 5 s, where float rounding could go either way. 151 frames
    // make about 5.03 s.
    Frames(151);  // past the movie's 5 s
    EXPECT_EQ(mBattle->mMovie, cBattleKC::MOVIE_LOWERED);
    EXPECT_TRUE(mBattle->mMovieLoops);
    int32_t falling = 0;
    // The starts are matched by handle through mMovies, because mStarted holds handles and not
    // slot numbers. A falling movie that looped, or was started afresh on later frames, would
    // raise the count above one.
    for (int32_t movie : mBattle->mStarted) falling += movie == mBattle->mMovies[cBattleKC::MOVIE_FALLING] ? 1 : 0;
    EXPECT_EQ(falling, 1);
    // A gain is no drop; a movie that gives no texture is not taken as playing.
    mBattle->AddHangTime(5.0f);
    EXPECT_EQ(mBattle->Count("ExternalGirlsScream"), 1);
    cScriptedKC dark(&mWorld.Scene());
    dark.mGivesTexture = false;
    dark.OnStart();
    dark.UpdateBattle(0.1f);
    EXPECT_FALSE(dark.mMoviePlaying);
    cScriptedKC closed(&mWorld.Scene());
    closed.mMovieOpens = false;
    closed.OnStart();
    closed.UpdateBattle(0.1f);
    // A movie that failed to open must not reach StartMovie, so the list stays empty even after an
    // update.
    EXPECT_TRUE(closed.mStarted.empty());
}

TEST_F(BattleKCTest, TheCrankEventsMoveTheScreensAndTheTriggerIgnoresABusyActor) {
    mBattle->OnStart();
    mBattle->OnKCStarted(mPlayer);
    EXPECT_EQ(mBattle->mMovie, cBattleKC::MOVIE_RAISED);
    EXPECT_EQ(mBattle->mCrankUser.Get(), mPlayer);
    // Set by hand, because the scripted battle only records the crank start. It gives the stop
    // event something to clear.
    mPlayer->GetStatusInfo().mButtonMinigame.mAtCrank = true;
    mBattle->OnKCStopped(mPlayer);
    EXPECT_EQ(mBattle->mMovie, cBattleKC::MOVIE_LOWERED);
    EXPECT_FALSE(mPlayer->GetStatusInfo().mButtonMinigame.mAtCrank);
    EXPECT_FLOAT_EQ(mBattle->mCrankResetTime, 0.0f);
    // The trigger: a free actor starts the crank game with the crank camera; a busy one is ignored.
    mBattle->OnTriggerVolume(reinterpret_cast<tAIWord>(mPlayer), 0);
    ASSERT_EQ(mBattle->mCrankStarts.size(), 1u);
    EXPECT_EQ(mBattle->mCrankStarts[0], mPlayer);
    EXPECT_EQ(mBattle->mCameraMode, cBattleKC::CAMERA_CRANK);
    // A nonzero animation request marks the actor as busy. The crank start count must then stay at
    // the one from the free actor above.
    mPlayer->GetStatusInfo().mAnimRequest.mState = 5;
    mBattle->OnCrankTriggerUsed(mPlayer);
    EXPECT_EQ(mBattle->mCrankStarts.size(), 1u) << "a pending request";
    mBattle->OnCrankTriggerUsed(nullptr);
    EXPECT_EQ(mBattle->mCrankStarts.size(), 1u);
}

TEST_F(BattleKCTest, TheCameraHasItsThreeModes) {
    // Mode 0 leaves the camera unfixed and is checked by its offsets instead. In mode 1 the flag
    // moves only the eye, from x -2.25 to 1.76, while the target stays. Mode 2 has its own eye and
    // target.
    struct tCase {
        int32_t mode;
        bool flag, fixed;
        COORD3 eye, target;
    } cases[] = {
        {0, false, false, {0, 0, 0}, {0, 0, 0}},
        {1, true, true, {-2.25f, 13.3f, -34.8f}, {0.65f, 13.5f, -16.2f}},
        {1, false, true, {1.76f, 13.3f, -34.56f}, {0.65f, 13.5f, -16.2f}},
        {2, false, true, {-4.14f, 12.96f, -34.59f}, {-2.5f, 13.89f, -31.37f}},
    };
    EXPECT_TRUE(mBattle->UsesBattleCamera());
    for (const tCase& c : cases) {
        mBattle->mCameraMode = c.mode;
        mBattle->mFeed.mCameraFlag = c.flag;
        // Fresh settings for each row, so a value left by the row before cannot satisfy a check.
        tBattleCameraParams settings;
        mBattle->GetBattleCameraSettings(&settings);
        EXPECT_EQ(settings.mFixed, c.fixed) << c.mode;
        if (!c.fixed) {
            EXPECT_FLOAT_EQ(settings.mYawOffset, 2.0944f);
            EXPECT_FLOAT_EQ(settings.mDistance, 2.4384f);
            EXPECT_FLOAT_EQ(settings.mEyeOffsets[1].y, 2.06f);
            continue;
        }
        EXPECT_FLOAT_EQ(settings.mFixedEye.x, c.eye.x) << c.mode;
        EXPECT_FLOAT_EQ(settings.mFixedEye.z, c.eye.z) << c.mode;
        EXPECT_FLOAT_EQ(settings.mFixedTarget.y, c.target.y) << c.mode;
    }
}

// A firework's spray ends in its explosion prop, spawned where the spray lands, kept alike on every
// machine, hidden, and set off at once.
TEST_F(BattleKCTest, AFireworksSprayEndsInAHiddenExplosionSetOffWhereItLands) {
    testsupport::tGameObjectFactoryScope factory;
    auto item = testsupport::MakeItem<cExplosiveItem>(cBattleKC::FIREWORK_EXPLOSION_NAME);
    // Only lends the item to the manager; the unique_ptr above still owns it.
    testsupport::cBorrowedItems items;
    items.AddTopLevel(item.get());
    cItemManager* saved = cItemManager::Instance();
    cItemManager::SetInstance(&items);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    const COORD3 point(2.0f, 13.0f, -20.0f);
    // No update runs between this call and the checks, so the fuse state, the hidden flag and the
    // sync flag must already be set when the spawn returns.
    mBattle->SpawnRealExplosion(point);
    cDynamicProp* prop = environment.FindPropByName(HashName(cBattleKC::FIREWORK_EXPLOSION_NAME));
    ASSERT_NE(prop, nullptr);
    cExplosive* explosive = prop->GetExtension() != nullptr ? prop->GetExtension()->AsExplosive() : nullptr;
    ASSERT_NE(explosive, nullptr);
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_DETONATING);
    EXPECT_EQ(prop->IsHidden(), 1);
    EXPECT_NE(prop->mTransform->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC, 0u);
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.z, point.z);
    // The prop was made from an item that is local to this test, so it is destroyed while that
    // item and its manager are still in place. Only then does the previous manager return.
    environment.DestroyAllObjects();
    cItemManager::SetInstance(saved);
}

TEST_F(BattleKCTest, HitsOnAndByKCFollowTheirRules) {
    // The battle tells KC from the players by this slot, so it must be filled before OnHit can
    // sort out who struck whom.
    mBattle->mBosses[cBattleKC::SLOT_KC].mActor = tActorHandle::Of(mKC);
    // The first row carries the mark as well, yet neither the attack type nor the fireworks
    // change: a blow by KC on himself is voided before the other rules apply. In the other rows
    // damage stays at 25, and the mark decides whether the feed is told. KC's marked blow on a
    // player also turns attack type 0 into 2, and stops the fireworks unless mKeeps is set.
    struct tCase {
        const char* what;
        bool fromKC, onKC, flag, keeps;
        float damage;
        bool ignored, hitThePlayer, fireworksStopped, wasHit;
        int32_t attackType;
    } cases[] = {
        {"KC on himself", true, true, true, false, 0.0f, true, false, false, false, 0},
        {"a player's blow on KC", false, true, false, false, 25.0f, false, false, false, false, 0},
        {"a marked blow on KC", false, true, true, false, 25.0f, false, false, false, true, 0},
        {"KC's marked blow on a player", true, false, true, false, 25.0f, false, true, true, false, 2},
        {"KC's marked blow while he retreats", true, false, true, true, 25.0f, false, true, false, false, 2},
        {"KC's plain blow", true, false, false, false, 25.0f, false, false, false, false, 0},
    };
    for (const tCase& c : cases) {
        // OnHit writes its findings into the feed, so it is cleared for each row; otherwise a flag
        // raised by one row would still stand in the next.
        mBattle->mFeed = tKCBattleFeed{};
        mBattle->mFeed.mFireworkModeLength = 8.0f;
        mBattle->mFireworksActive = true;
        mBattle->mKeeps = c.keeps;
        tHitInfo hit{};
        hit.mAttacker = c.fromKC ? mKC : mPlayer;
        hit.mVictim = c.onKC ? mKC : mPlayer;
        hit.mDamage = 25.0f;
        hit.mAttackType = 0;
        hit.mFromObject = c.flag;
        // The hit is passed as a variable because the battle edits it in place: damage, ignored
        // mark and attack type are read back from the same object.
        mBattle->OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, c.damage) << c.what;
        EXPECT_EQ(hit.mIgnored, c.ignored) << c.what;
        EXPECT_EQ(hit.mAttackType, c.attackType) << c.what;
        EXPECT_EQ(mBattle->mFeed.mHitThePlayer, c.hitThePlayer) << c.what;
        EXPECT_EQ(!mBattle->mFireworksActive, c.fireworksStopped) << c.what;
        EXPECT_EQ(mBattle->mFeed.mWasHit, c.wasHit) << c.what;
        // Stopping by a hit also pushes the elapsed time past the mode's length of 8, so anything
        // comparing the two finds the firework mode over.
        if (c.fireworksStopped) { EXPECT_GT(mBattle->mFeed.mFireworkModeElapsed, 8.0f) << c.what; }
    }
    // No attacker: nothing.
    tHitInfo lone{};
    lone.mVictim = mKC;
    lone.mDamage = 3.0f;
    mBattle->OnHit(lone);
    EXPECT_FLOAT_EQ(lone.mDamage, 3.0f);
}

TEST_F(BattleKCTest, ARunOutTimerLosesAndTheEndTellsTheMissions) {
    // An outcome of -1 here means only "not lost". The time must be below zero to lose: exactly 0
    // neither loses nor sends the mission event. With losing disabled, the event is still sent at
    // the end for -0.1, so the two decisions are separate.
    struct tCase {
        float hang;
        bool disabled;
        int32_t outcome;
        size_t events;
    } cases[] = {{-0.1f, false, cBattleInterface::OUTCOME_LOST, 1},
                 {-0.1f, true, -1, 1},
                 {0.0f, false, -1, 0}};
    for (const tCase& c : cases) {
        cScriptedKC battle(&mWorld.Scene());
        gKCBossTuning.mDisableLoseBattleFromTimer = c.disabled;
        battle.OnStart();
        // Set after OnStart, which puts the timer at 300 and would overwrite it.
        battle.mHangTime = c.hang;
        const int32_t outcome = battle.GetPlayersOutcome();
        if (c.outcome >= 0)
            EXPECT_EQ(outcome, c.outcome) << c.hang;
        else
            EXPECT_NE(outcome, cBattleInterface::OUTCOME_LOST) << c.hang << " " << c.disabled;
        battle.OnEnd();
        EXPECT_EQ(battle.mMissionEvents.size(), c.events) << c.hang;
        if (c.events > 0) { EXPECT_EQ(battle.mMissionEvents[0], "Mirel_Ravede_Eaten"); }
        // The end posts two closing records in a fixed order, the hang time with state 1 and then
        // the crank, so they are read from the back of the list. While the battle runs, the hang
        // time record carries state 0.
        ASSERT_GE(battle.mAV.size(), 2u);
        EXPECT_EQ(battle.mAV[battle.mAV.size() - 2].mId, cBattleKC::AV_HANG_TIME);
        EXPECT_EQ(battle.mAV[battle.mAV.size() - 2].mState, 1);
        EXPECT_EQ(battle.mAV.back().mId, cBattleKC::AV_CRANK);
        // As many closes as the three movies opened at the start.
        EXPECT_EQ(battle.mClosed.size(), 3u);
    }
}

class KCFireworksTest : public BattleKCTest {
protected:
    // Launchers of these group numbers, written out of order so that the sort puts them back.
    void Place(const std::vector<int32_t>& groups, bool damaging = false) {
        const int32_t n = static_cast<int32_t>(groups.size());
        ASSERT_LE(n, MAX_NODES);
        mLevelNodes.clear();
        for (int32_t k = 0; k < n; ++k) {
            mNodes[k].mId = k;
            mNodes[k].mSubId = groups[k];
            mNodes[k].mIsMadShootNode = damaging;
            mNodes[k].mLocation = COORD3(static_cast<float>(k), 0.0f, 0.0f);
            mNodes[k].mTargetLocation = COORD3(0.0f, 1.0f, 0.0f);
        }
        // Each level node only points at its entry in mNodes, and the battle only points at the
        // level nodes, so both containers have to stay unchanged while the battle runs.
        for (int32_t i = 0; i < n; ++i) mLevelNodes.push_back(std::make_unique<cLevelBossNode>(&mNodes[n - 1 - i]));
        for (int32_t i = 0; i < n; ++i) mBattle->mLaunchers[i] = mLevelNodes[i].get();
        cBattleKC::SortByOrder(mBattle->mLaunchers, n);
        mBattle->mLauncherCount = n;
    }
    static constexpr int32_t MAX_NODES = 8;
    cBossNode mNodes[MAX_NODES];
    std::vector<std::unique_ptr<cLevelBossNode>> mLevelNodes;
};

TEST_F(KCFireworksTest, AnAttackRunsItsGroupsThroughTheLaunchersStatesAndStopsThemAll) {
    Place({1, 1, 0, 0, 4, 2, 3, 7});
    // One update is needed to build the groups before their counts can be read or an attack
    // started.
    Frames(1);
    ASSERT_TRUE(mBattle->mNodesAssigned);
    EXPECT_EQ(mBattle->Group(1).mCount, 2);
    EXPECT_EQ(mBattle->Group(0).mCount, 2);
    EXPECT_EQ(mBattle->Group(4).mCount, 1);
    EXPECT_EQ(mBattle->Group(3).mCount, 1);
    // Node 0 was put into the launcher list last, so finding it first shows that the sort ran on
    // the order number.
    EXPECT_EQ(mBattle->mFireworks[0].mNode->mObject->mId, 0) << "sorted by order number";
    // Type 0, the burst: three bursts of both launchers, each spraying then cooling to an explosion.
    mBattle->OnFireworks(0, 0);
    EXPECT_TRUE(mBattle->mFireworksActive);
    // Type 1 would start group 0. That group staying inactive shows that the request was dropped,
    // not queued or merged.
    mBattle->OnFireworks(1, 0);
    EXPECT_FALSE(mBattle->Group(0).mActive) << "nothing while an attack runs";
    Frames(1);
    EXPECT_EQ(mBattle->mFireworks[0].mState, tKCFirework::SPRAYING);
    // Within these 30 frames the first burst finishes: both launchers of group 1 return to idle,
    // each having made one explosion.
    Frames(30);
    EXPECT_EQ(mBattle->mFireworks[0].mState, tKCFirework::IDLE);
    EXPECT_EQ(mBattle->mExplosions, 2);
    // The limit of 300 frames, 10 s, makes an attack that never ends fail the next check instead
    // of hanging the test.
    for (int32_t i = 0; i < 300 && mBattle->mFireworksActive; ++i) Frames(1);
    EXPECT_FALSE(mBattle->mFireworksActive);
    EXPECT_FALSE(mBattle->mFeed.mFireworksActive);
    // Three bursts of two launchers make 6. Ending the attack as soon as the last spray began
    // would lose the final two explosions.
    EXPECT_EQ(mBattle->mExplosions, 6) << "every burst's launchers explode, the last too";
    EXPECT_EQ(mBattle->mSprays, 6);
    // Type 1: the sweep of group 0 and the spray of group 4, one launcher at a time; a stop ends all.
    mBattle->OnFireworks(1, 0);
    EXPECT_TRUE(mBattle->Group(0).mActive);
    EXPECT_TRUE(mBattle->Group(4).mActive);
    // Five frames bring the attack under way, so the stop has to reset running launchers and not
    // merely untouched ones.
    Frames(5);
    mBattle->StopFireworks();
    for (int32_t g = 0; g < cBattleKC::NUM_GROUPS; ++g) EXPECT_FALSE(mBattle->Group(g).mActive) << g;
    for (const tKCFirework& item : mBattle->mFireworks) EXPECT_EQ(item.mState, tKCFirework::IDLE);
    // Types past 2 are ignored.
    mBattle->OnFireworks(3, 0);
    EXPECT_FALSE(mBattle->mFireworksActive);
}

TEST_F(KCFireworksTest, AClientMakesNoExplosionAndADamagingLauncherNone) {
    // An explosion needs both a host and a launcher that is not marked as damaging; the second and
    // third rows each take away one of the two.
    struct tCase {
        bool host, damaging;
        int32_t explosions;
    } cases[] = {{true, false, 2}, {false, false, 0}, {true, true, 0}};
    for (const tCase& c : cases) {
        // A new battle for each row, so neither the explosion count nor the groups built from the
        // previous launchers carry over.
        mBattle = std::make_unique<cScriptedKC>(&mWorld.Scene());
        mBattle->mHost = c.host;
        Place({1, 1}, c.damaging);
        Frames(1);
        mBattle->StartFireworks(0);
        // 40 frames cover the first burst's two explosions but end before the second burst adds
        // its own, hence 2 and not 4 in the first row.
        Frames(40);
        EXPECT_EQ(mBattle->mExplosions, c.explosions) << c.host << c.damaging;
    }
}

// Two machines over loopback, the battle running on both: a good crank press sent on one adds the
// same hang time on both.
TEST(BattleKCSession, ACrankPressOnOneMachineAddsTheSameHangTimeOnBoth) {
    gametest::cTwoSceneSession session;
    constexpr int32_t MACHINES[2] = {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT};
    cBattleKC* battles[2] = {};
    for (int32_t machine : MACHINES) {
        // The work runs in the context of the given machine. A failed ASSERT inside leaves only
        // the lambda, which is why a pointer is checked again outside before the test goes on. The
        // machine constants also serve as array indexes, so they must stay 0 and 1.
        session.As(machine, [&] {
            cBattleManager* manager = session.Scene(machine).GetAIManager()->GetBattleManager();
            battles[machine] = static_cast<cBattleKC*>(manager->GetBattle(cBattleManager::BATTLE_KC));
            ASSERT_NE(battles[machine], nullptr);
            // The state is set by hand instead of through OnStart, and both timers start from the
            // same 100 s.
            battles[machine]->mState = cBattleInterface::STATE_RUNNING;
            battles[machine]->mHangTime = 100.0f;
        });
    }
    ASSERT_NE(battles[1], nullptr);
    cKCBroadcastEvent press;
    press.SetKind1(session.Scene(gametest::cTwoSceneSession::CLIENT).GetPlayer(1), 3, 0.3f);
    session.Send(gametest::cTwoSceneSession::CLIENT, press);
    session.Pump();
    for (int32_t machine : MACHINES) {
        // 100 s lies in the band that gains 2, so one press gives 102 on both machines. A sender
        // that skipped its own event would show 100, and one that counted it twice 104.
        EXPECT_FLOAT_EQ(battles[machine]->mHangTime, 102.0f) << machine;
        battles[machine]->mState = cBattleInterface::STATE_IDLE;
    }
}

// The same attack run on two loopback machines: only the host makes the launchers' explosions.
TEST(BattleKCSession, OnlyTheHostMakesAnAttacksExplosions) {
    // IsHostOrOffline is left alone here, so the host decision comes from the running session and
    // not from a scripted flag. Only the spawn is counted and the spray effect left out.
    class cCountedKC : public cBattleKC {
    public:
        using cBattleKC::cBattleKC;
        void SpawnExplosion(const COORD3&) override { ++mExplosions; }
        int32_t StartSpray(const tKCFirework&) override { return -1; }
        int32_t mExplosions = 0;
    };
    gametest::cTwoSceneSession session;
    constexpr int32_t MACHINES[2] = {gametest::cTwoSceneSession::HOST, gametest::cTwoSceneSession::CLIENT};
    // Both battles use the same nodes. They are declared before the battles and so outlive them,
    // and they are already in order, so no sort is needed.
    cBossNode nodes[2];
    std::unique_ptr<cLevelBossNode> levelNodes[2];
    for (int32_t k = 0; k < 2; ++k) {
        nodes[k].mId = k;
        nodes[k].mSubId = 1;
        nodes[k].mTargetLocation = COORD3(0.0f, 1.0f, 0.0f);
        levelNodes[k] = std::make_unique<cLevelBossNode>(&nodes[k]);
    }
    std::unique_ptr<cCountedKC> battles[2];
    for (int32_t machine : MACHINES) {
        session.As(machine, [&] {
            battles[machine] = std::make_unique<cCountedKC>(&session.Scene(machine));
            for (int32_t k = 0; k < 2; ++k) battles[machine]->mLaunchers[k] = levelNodes[k].get();
            battles[machine]->mLauncherCount = 2;
            // This first update assigns the launchers to their groups; the attack started on the
            // next line depends on it.
            battles[machine]->UpdateBattle(1.0f / 30.0f);
            battles[machine]->StartFireworks(0);
            for (int32_t frame = 0; frame < 40; ++frame) battles[machine]->UpdateBattle(1.0f / 30.0f);
        });
    }
    EXPECT_EQ(battles[gametest::cTwoSceneSession::HOST]->mExplosions, 2);
    // The client ran the same attack for the same 40 frames, so the zero comes from its role
    // alone.
    EXPECT_EQ(battles[gametest::cTwoSceneSession::CLIENT]->mExplosions, 0);
}

}  // namespace
