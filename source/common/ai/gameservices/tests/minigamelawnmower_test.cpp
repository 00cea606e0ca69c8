// The lawnmower and the bike tutorial in a started game scene over a fixture arena: 36 droppers in a
// row along x (props 100..135), four gates (200..203) and four bikes (300..303); players stand and
// ride where the tests put them, and zombies are the indices the arena hands out as it makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamebiketutorial.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"

namespace {

using cMower = cMiniGameLawnmower;
using cTutorial = cMiniGameBikeTutorial;

// The three ranges share the same maps in the fixture, so they must stay apart: the 36 droppers
// end at 135, below the first gate at 200.
constexpr int32_t DROPPERS = 100, GATES = 200, BIKES = 300;

// Answers the minigame's questions about the world from plain public fields and records what it is
// told to do, so a test sets the fields first and reads the records after. Apart from mMade and
// mFlowered, nothing remembers the scene, which lets two scenes share one arena but mixes their
// other records.
class cFixtureLawn : public cLawnmowerWorld {
public:
    struct tPlayer {
        bool mPresent = false;
        COORD3 mAt;
        float mHeading = 0.0f;
        bool mRiding = false;
        float mSpeed = 0.0f;
        bool mRemote = false;
    };
    // The scene is kept so that a test with two machines on one arena can tell whose zombie this
    // was.
    struct tMade {
        cScene* mScene;
        COORD3 mAt;
        float mHeading;
        int32_t mBody;
    };
    // Dropper i starts at x = 10 * i and height 4, so dropper 5 is at x = 50. The gates get no
    // position, and GetPropPosition returns false for them until one is set.
    cFixtureLawn() {
        for (int32_t i = 0; i < cMower::NUM_DROPPERS; ++i) mPositions[DROPPERS + i] = COORD3(10.0f * i, 4.0f, 0.0f);
        for (int32_t n = 0; n < 4; ++n) mPositions[BIKES + n] = COORD3(0.0f, 0.0f, 0.0f);
    }
    // Keeps the pointer and not a copy of the text, so the name must live as long as a test may
    // read mWarehouse.
    void CreatePopulation(cScene*, int32_t, const char* warehouse, int32_t count) override {
        mWarehouse = warehouse;
        mPopulation = count;
    }
    // Droppers are numbered from 0 in their names, gates and bikes from 1: "zombiedropper7" gives
    // 107, "gate1" gives 200 and "ChainsawBike4" gives 303. A name that matches no pattern, or
    // lacks its number, gives -1.
    int32_t FindProp(cScene*, const char* name) override {
        int32_t n = -1;
        if (std::sscanf(name, "zombiedropper%d", &n) == 1) return DROPPERS + n;
        if (std::sscanf(name, "gate%d", &n) == 1) return GATES + n - 1;
        if (std::sscanf(name, "ChainsawBike%d", &n) == 1) return BIKES + n - 1;
        return -1;
    }
    // An unknown prop leaves the caller's position untouched.
    bool GetPropPosition(cScene*, int32_t prop, COORD3* position) override {
        auto found = mPositions.find(prop);
        if (found == mPositions.end()) return false;
        *position = found->second;
        return true;
    }
    void SetPropPosition(cScene*, int32_t prop, const COORD3& position) override { mPositions[prop] = position; }
    void SetPropRotation(cScene*, int32_t prop, const QUAT& rotation) override { mRotations[prop] = rotation; }
    void SetPropHidden(cScene*, int32_t prop, bool hidden) override { mHidden[prop] = hidden; }
    // Changes just the given bits. A prop without an entry starts from 0, because the map's
    // operator[] makes a zeroed value.
    void SetPropFlag(cScene*, int32_t prop, uint32_t flag, bool on) override {
        mFlags[prop] = on ? mFlags[prop] | flag : mFlags[prop] & ~flag;
    }
    void SetPropColour(cScene*, int32_t prop, int32_t colour) override { mColours[prop] = colour; }
    void RemoveProp(cScene*, int32_t prop) override { mRemoved.push_back(prop); }
    // Prop and kind are packed into one number, so kind 3 on prop 107 is recorded as 10703; kinds
    // must stay below 100 to be read back.
    void ActOnProp(cScene*, int32_t prop, int32_t kind) override { mActions.push_back(prop * 100 + kind); }
    void PrepareFlowers(cScene*) override { ++mFlowersPrepared; }
    // The mask keeps the index inside the four players for whatever number comes in: 4 wraps to 0
    // and -1 to 3.
    bool HasPlayer(cScene*, int32_t player) override { return mPlayers[player & 3].mPresent; }
    bool IsRemotePlayer(cScene*, int32_t player) override { return mPlayers[player & 3].mRemote; }
    // Position and heading are written for an absent player too; the return value alone tells
    // whether they count.
    bool GetPlayer(cScene*, int32_t player, COORD3* position, float* heading) override {
        const tPlayer& p = mPlayers[player & 3];
        *position = p.mAt;
        *heading = p.mHeading;
        return p.mPresent;
    }
    bool GetRiddenSpeed(cScene*, int32_t player, float* speed) override {
        *speed = mPlayers[player & 3].mSpeed;
        return mPlayers[player & 3].mRiding;
    }
    // The bike has no place of its own and stands where its rider does. For a player on foot the
    // && stops before GetPlayer, so the outputs stay as they were.
    bool GetRiddenBike(cScene* scene, int32_t player, COORD3* position, float* heading) override {
        return mPlayers[player & 3].mRiding && GetPlayer(scene, player, position, heading);
    }
    // Packs the call as player, prop + 1 and kind: player 1 on bike 301 with kind 0 becomes 10000
    // + 3020 + 0 = 13020. The + 1 keeps a prop of -1 from making the middle part negative.
    void EnterExitVehicle(cScene*, int32_t player, int32_t prop, int32_t kind) override {
        mBoarding.push_back(player * 10000 + (prop + 1) * 10 + kind);
    }
    void StandPlayer(cScene*, int32_t player) override { mStood.push_back(player); }
    int32_t CountZombies(cScene*) override { return mZombieCount; }
    // The crowd is looked up by the rounded x alone, which is enough because the droppers stand 10
    // apart along x. The range plays no part, so a test decides the count outright; a place
    // without an entry has 0 zombies.
    int32_t CountZombiesNear(cScene*, const COORD3& position, float range) override {
        auto found = mCrowds.find(static_cast<int32_t>(std::lround(position.x)));
        (void)range;
        return found != mCrowds.end() ? found->second : 0;
    }
    // The zombie's index is its place in mMade, so indices start at 0 and run on across groups and
    // scenes.
    int32_t CreateZombie(cScene* scene, const COORD3& position, float heading, int32_t body) override {
        mMade.push_back({scene, position, heading, body});
        return static_cast<int32_t>(mMade.size()) - 1;
    }
    bool AttachFlower(cScene* scene, int32_t zombie) override {
        mFlowered.push_back({scene, zombie});
        return true;
    }
    // Asks count first, because operator[] alone would add an entry with flower 0 for each zombie
    // asked about.
    int32_t FindFlower(cScene*, int32_t zombie) override { return mFlowerOf.count(zombie) ? mFlowerOf[zombie] : -1; }
    // Every zombie is a corpse unless it has an entry in mAlive. The stored bool is not read, so
    // an entry of false would count as alive too.
    bool IsCorpse(cScene*, int32_t zombie) override { return mAlive.count(zombie) == 0; }
    void FadeOut(cScene*, int32_t zombie) override { mFaded.push_back(zombie); }
    // Flower and effect share one number; dividing by 1000 gives the flower back.
    void PopFlower(cScene*, int32_t flower, int32_t effect) override { mPops.push_back(flower * 1000 + effect); }
    void TellFlowerGroup(cScene*) override { ++mFlowerGroups; }
    void SetZoneMask(cScene*, uint32_t mask) override { mZoneMask = mask; }

    tPlayer mPlayers[4];
    std::map<int32_t, COORD3> mPositions;
    std::map<int32_t, QUAT> mRotations;
    std::map<int32_t, bool> mHidden;
    std::map<int32_t, uint32_t> mFlags;
    std::map<int32_t, int32_t> mColours;
    std::map<int32_t, int32_t> mCrowds;  // by the dropper's x
    std::map<int32_t, int32_t> mFlowerOf;
    std::map<int32_t, bool> mAlive;
    std::vector<int32_t> mRemoved, mActions, mBoarding, mStood, mFaded, mPops;
    std::vector<tMade> mMade;
    std::vector<std::pair<cScene*, int32_t>> mFlowered;
    const char* mWarehouse = "";
    int32_t mPopulation = 0;
    int32_t mFlowersPrepared = 0;
    // Starts far above the seven zombies below which the midgame comes early, so a test that wants
    // the early midgame has to lower it.
    int32_t mZombieCount = 100;
    int32_t mFlowerGroups = 0;
    uint32_t mZoneMask = 0;
};

// Settings the minigames change, put back after each test.
struct tSavedSettings {
    // The values are read when the object is made, so it has to exist before anything changes a
    // setting.
    uint32_t mController = cController::GetState();
    uint8_t mPaused = gConfig.pause_minigame_timer;
    int32_t mUniform = gConfig.use_nth_uniform;
    ~tSavedSettings() {
        cController::SetState(mController);
        gConfig.pause_minigame_timer = mPaused;
        gConfig.use_nth_uniform = mUniform;
    }
};

// Puts the arena in place of the game's lawnmower world for one test and gives all four players a
// presence. gtest makes a new object for each test, so records and minigame state in its members
// start afresh.
class LawnArena : public ::testing::Test {
protected:
    LawnArena() {
        // Has to be asked before Create, after which the instance exists in either case. The
        // destructor then destroys the game data only if it was not there before.
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetLawnmowerWorld();
        SetLawnmowerWorld(&mArena);
        for (int32_t p = 0; p < 4; ++p) mArena.mPlayers[p].mPresent = true;
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        gConfig.pause_minigame_timer = 1;
    }
    ~LawnArena() override {
        // A minigame still running is reset while the arena is installed, so world calls made by
        // the reset reach the arena and not the world put back below.
        if (mMiniGames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE) mMiniGames->OnLevelReset();
        SetLawnmowerWorld(mGameWorld);
        if (mOwnGameData) cGameData::Destroy();
    }
    // The game must be made current through the manager before StartPlay is called on it. The cast
    // is not checked, so a manager without this type would crash the test here.
    cMower* StartMower() {
        mMiniGames->StartMiniGame(cMower::TYPE);
        auto* mower = dynamic_cast<cMower*>(mMiniGames->GetMiniGameByType(cMower::TYPE));
        mower->StartPlay();
        return mower;
    }
    cTutorial* StartTutorial() {
        // The mode is switched on before the start, so that it already holds when StartMiniGame
        // runs.
        mMiniGames->SetBikeTutorialMode(true);
        mMiniGames->StartMiniGame(cTutorial::TYPE);
        auto* tutorial = dynamic_cast<cTutorial*>(mMiniGames->GetMiniGameByType(cTutorial::TYPE));
        tutorial->StartPlay();
        return tutorial;
    }
    // Each record is allocated separately, so pointers given out earlier stay valid when the
    // vector grows. The fixture owns them until the test ends.
    cZombieInfo* Zombie(int32_t index) {
        mZombies.push_back(std::make_unique<cZombieInfo>());
        mZombies.back()->mZombieIndex = index;
        return mZombies.back().get();
    }

    // Declared first on purpose of order: it is built before the constructor body changes the
    // timer setting, and destroyed last, so the settings go back after the world and the arena are
    // gone.
    tSavedSettings mSettings;
    bool mOwnGameData = false;
    cFixtureLawn mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cLawnmowerWorld* mGameWorld = nullptr;
    std::vector<std::unique_ptr<cZombieInfo>> mZombies;
};

TEST_F(LawnArena, SetupRaisesTheDroppersFindsThePensAndPutsTheLocalPlayerOnHisBike) {
    cMower* mower = StartMower();
    EXPECT_STREQ(mArena.mWarehouse, "Lawnmower_Warehouse");
    EXPECT_EQ(mArena.mPopulation, 100);
    EXPECT_FLOAT_EQ(mower->mTimeLimit, 120.0f);
    EXPECT_FLOAT_EQ(mower->mMidgameMark, 60.0f);
    EXPECT_FLOAT_EQ(mower->mExtraTime, 3.0f);
    // The fixture placed the droppers at height 4, so setup lifted this one by 30.
    EXPECT_FLOAT_EQ(mArena.mPositions[DROPPERS + 5].y, 34.0f);
    EXPECT_EQ(mower->mPens[3].mGate, GATES + 3);
    EXPECT_EQ(mArena.mFlags[BIKES + 2] & 0x10000u, 0x10000u);
    // By the packing of EnterExitVehicle this is player 0, prop 300 and kind 0. The + 1 belongs to
    // the packing and does not mean the second bike.
    EXPECT_EQ(mArena.mBoarding, (std::vector<int32_t>{(BIKES + 1) * 10 + 0})) << "only the local player boards";
    EXPECT_EQ(mArena.mFlowersPrepared, 1);
    EXPECT_TRUE(mower->KeepsPlayerInVehicle());
}

TEST_F(LawnArena, TheHostChoosesTheFarthestQualifyingDropperAwayFromThePlayers) {
    cMower* mower = StartMower();
    for (cMower::tDropper& dropper : mower->mDroppers) dropper.mCooldown = 5.0f;
    // Droppers 0..5 stand at x = 0, 10, .. 50; the players at the origin unless a case moves them.
    struct tCase {
        const char* name;
        float playerX, heading, speed;
        bool riding;
        int32_t open[3];  // droppers off cooldown, -1 for none
        int32_t crowded;  // a dropper with 9 zombies, -1 for none
        int32_t expected;
    } const cases[] = {
        {"the farther of two wins", 0, 0, 0, false, {2, 4, -1}, -1, 4},
        {"within 18 m of a player", 0, 0, 0, false, {1, -1, -1}, -1, -1},
        {"just beyond 18 m", -8.9f, 0, 0, false, {1, -1, -1}, -1, 1},
        {"nine zombies stand there", 0, 0, 0, false, {2, 4, -1}, 4, 2},
        {"a rider reaches it within 2 s", 0, 1.5707964f, 100.0f, true, {5, 3, -1}, -1, -1},
        {"a rider heading away", 0, -1.5707964f, 100.0f, true, {5, 3, -1}, -1, 5},
        {"a standing bike", 0, 1.5707964f, 0.0f, true, {5, -1, -1}, -1, 5},
        {"a reversing bike", 0, 1.5707964f, -40.0f, true, {5, -1, -1}, -1, 5},
        {"a slow rider needs more than 2 s", 0, 1.5707964f, 20.0f, true, {3, -1, -1}, -1, 3},
    };
    // Distances follow from x = 10 * i. From x = -8.9, dropper 1 is 18.9 m off and just qualifies;
    // from the origin it is 10 m off and does not. The rider cases work out with speeds in km/h:
    // 100 is 27.8 m/s and covers the 50 m to dropper 5 in 1.8 s, while 20 is 5.6 m/s and needs 5.4
    // s for the 30 m to dropper 3.
    for (const tCase& c : cases) {
        // The previous case left its own droppers open, so all are closed again before this case
        // opens its own.
        for (cMower::tDropper& dropper : mower->mDroppers) dropper.mCooldown = 5.0f;
        for (int32_t open : c.open)
            if (open >= 0) mower->mDroppers[open].mCooldown = -1.0f;
        mArena.mCrowds.clear();
        // The key is the dropper's x, so a crowd at dropper 4 is stored under 40.
        if (c.crowded >= 0) mArena.mCrowds[c.crowded * 10] = 9;
        // All four players stand, face and ride alike, so whichever of them the choice looks at
        // gives the same answer.
        for (cFixtureLawn::tPlayer& player : mArena.mPlayers) {
            player.mAt = COORD3(c.playerX, 0.0f, 0.0f);
            player.mHeading = c.heading;
            player.mSpeed = c.speed;
            player.mRiding = c.riding;
        }
        EXPECT_EQ(mower->ChooseDropper(), c.expected) << c.name;
    }
}

TEST_F(LawnArena, ALoweredDropperGoesDownSetsItsGroupRisesAndWaitsFifteenSeconds) {
    cMower* mower = StartMower();
    // With the midgame marked as sent, the next frame starts the bonus round although 100 zombies
    // are left and the clock has barely run.
    mower->mMidgameSent = 1;
    // The host's own choice waits: every dropper cools down.
    for (cMower::tDropper& dropper : mower->mDroppers) dropper.mCooldown = 100.0f;
    mower->UpdateFrame(0.01f);  // the bonus round arms the droppers at height 4
    EXPECT_TRUE(mower->mBonusRoundStarted);
    EXPECT_FLOAT_EQ(mArena.mPositions[DROPPERS + 7].y, 4.0f);
    // Indices just outside 0..35 must be ignored. Nothing is checked after them; the point is that
    // they do no harm to the array.
    for (int32_t index : {-1, 36}) mower->OnLawnmowerEvent(cMower::EVENT_LOWER_DROPPER, index);
    mower->OnLawnmowerEvent(cMower::EVENT_LOWER_DROPPER, 7);
    EXPECT_EQ(mower->mDroppers[7].mState, cMower::DROPPER_GOING_DOWN);
    EXPECT_FLOAT_EQ(mower->mDroppers[7].mCooldown, 15.0f);
    // A value other than 15 is planted so that a second lowering, if it restarted the cooldown,
    // would show.
    mower->mDroppers[7].mCooldown = 3.0f;
    mower->OnLawnmowerEvent(cMower::EVENT_LOWER_DROPPER, 7);  // not up: no new cooldown
    EXPECT_FLOAT_EQ(mower->mDroppers[7].mCooldown, 3.0f);

    // The heights of the way down and up.
    struct {
        float t, down, up;
    } const heights[] = {{0.25f, 4.0f, -4.5f}, {0.125f, -0.25f, -0.25f}, {0.0f, -4.5f, 4.0f}, {-1.0f, -4.5f, 4.0f}};
    for (const auto& h : heights) {
        EXPECT_NEAR(cMower::DropHeight(h.t), h.down, 1e-5f) << h.t;
        EXPECT_NEAR(cMower::RiseHeight(h.t), h.up, 1e-5f) << h.t;
    }
    // Down after 0.25 s: the host's group event makes nine zombies here (offline, its own handler).
    for (int32_t n = 0; n < 6; ++n) mower->UpdateFrame(0.05f);
    EXPECT_EQ(mower->mDroppers[7].mState, cMower::DROPPER_DOWN);
    EXPECT_FLOAT_EQ(mArena.mPositions[DROPPERS + 7].y, -4.5f);
    EXPECT_EQ(mArena.mMade.size(), 9u);
    for (const cFixtureLawn::tMade& made : mArena.mMade) {
        // Dropper 7 stands at x = 70 and z = 0; the zombies spread around it by up to 1.8, with
        // 0.01 to spare for rounding.
        EXPECT_NEAR(made.mAt.x, 70.0f, 1.81f);
        EXPECT_NEAR(made.mAt.z, 0.0f, 1.81f);
        EXPECT_FLOAT_EQ(made.mAt.y, -2.3f);
    }
    // Another 0.6 s takes in both the stay at the bottom and the 0.25 s rise.
    for (int32_t n = 0; n < 12; ++n) mower->UpdateFrame(0.05f);
    EXPECT_EQ(mower->mDroppers[7].mState, cMower::DROPPER_UP);
    EXPECT_FLOAT_EQ(mArena.mPositions[DROPPERS + 7].y, 4.0f);
    // Time up and finished games lower nothing.
    for (int32_t state : {cMower::STATE_TIME_UP, cMower::STATE_FINISHED}) {
        mower->mState = state;
        mower->LowerDropper(8);
        EXPECT_EQ(mower->mDroppers[8].mState, cMower::DROPPER_UP) << state;
    }
}

TEST_F(LawnArena, FlowerGroupsHoldAtMostFourFlowersAndTheChanceCarriesOver) {
    cMower* mower = StartMower();
    int32_t flowerGroups = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // A fixed seed for each round makes the run repeatable, so the bounds on the number of
        // flower groups below cannot fail by chance.
        SeedRand(0, seed * 7919u);
        // mFlowered grows through the whole test, so the flowers of one group are the difference
        // in size.
        const size_t before = mArena.mFlowered.size();
        mower->CreateGroup(3);
        const size_t flowers = mArena.mFlowered.size() - before;
        EXPECT_LE(flowers, 4u) << seed;
        EXPECT_GE(mower->mFlowerChance, 0.0f);
        EXPECT_LE(mower->mFlowerChance, 1.0f);
        if (flowers > 0) ++flowerGroups;
    }
    // Between 51 and 159 of the 300 groups must carry flowers, roughly one in six to one in two.
    EXPECT_GT(flowerGroups, 50);
    EXPECT_LT(flowerGroups, 160);
    // The group is announced once however many flowers it has, and not at all when it has none.
    EXPECT_EQ(mArena.mFlowerGroups, flowerGroups);
    // The same stream state gives the same group, flowers and chance on any machine.
    cMower other(&mWorld.Scene(), cMower::TYPE, 3);
    other.Reset();
    // The chance carries over from group to group, so equal seeds alone would not give equal
    // groups.
    other.mFlowerChance = mower->mFlowerChance = 0.5f;
    other.mDroppers[9].mProp = mower->mDroppers[9].mProp;
    const size_t first = mArena.mMade.size();
    SeedRand(0, 4242u);
    mower->CreateGroup(9);
    // The first group used up numbers from the stream, so it is set back before the second.
    SeedRand(0, 4242u);
    other.CreateGroup(9);
    // Each group has nine zombies and the two were made back to back, so zombie i of the second is
    // nine entries after zombie i of the first.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(mArena.mMade[first + i].mAt.x, mArena.mMade[first + 9 + i].mAt.x);
        EXPECT_FLOAT_EQ(mArena.mMade[first + i].mHeading, mArena.mMade[first + 9 + i].mHeading);
        EXPECT_EQ(mArena.mMade[first + i].mBody, mArena.mMade[first + 9 + i].mBody);
    }
    EXPECT_FLOAT_EQ(other.mFlowerChance, mower->mFlowerChance);
}

TEST_F(LawnArena, KillsScoreTwentyOrFiveHundredAndCorpsesFadeAfterTwoSecondsOrAtTheHundredAndFirst) {
    cMower* mower = StartMower();
    cGameActor* local = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(local, nullptr);
    // Zombie 1 carries a flower and zombie 0 does not, so the two kills below score 500 + 20 =
    // 520.
    mArena.mFlowerOf[1] = 777;
    mower->OnZombieKilled(local, nullptr, nullptr, Zombie(0), 0);
    mower->OnZombieKilled(local, nullptr, nullptr, Zombie(1), 0);
    EXPECT_EQ(mower->GetScore(local->GetPlayerIndex()), 520);
    ASSERT_EQ(mArena.mPops.size(), 1u);
    EXPECT_EQ(mArena.mPops[0] / 1000, 777);
    // Outside play a kill neither scores nor enters the ring.
    mower->mState = cMower::STATE_TIME_UP;
    mower->OnZombieKilled(local, nullptr, nullptr, Zombie(2), 0);
    EXPECT_EQ(mower->GetScore(local->GetPlayerIndex()), 520);
    mower->mState = cMower::STATE_RUNNING;
    // 98 more fill the ring; the 101st kill fades zombie 0 at once.
    for (int32_t z = 10; z < 108; ++z) mower->OnZombieKilled(nullptr, nullptr, nullptr, Zombie(z), 0);
    EXPECT_TRUE(mArena.mFaded.empty());
    mower->OnZombieKilled(nullptr, nullptr, nullptr, Zombie(200), 0);
    EXPECT_EQ(mArena.mFaded, (std::vector<int32_t>{0}));
    // A zombie that stood up again leaves the ring unfaded; the others fade after 2 s.
    mArena.mAlive[1] = true;
    // Stops short of the 2 s; the next 0.2 s brings the corpses to 2.1 s.
    mower->UpdateFrame(1.9f);
    EXPECT_EQ(mArena.mFaded.size(), 1u);
    mower->UpdateFrame(0.2f);
    // The ring held zombie 1, 10..107 and 200, which is 100. Without zombie 1, 99 fade now, and
    // zombie 0 faded earlier.
    EXPECT_EQ(mArena.mFaded.size(), 100u) << "zombie 1 stood up and is out of the ring";
    // Any damaging hit with an attacker kills.
    struct {
        bool attacker;
        float damage, expected;
    } const hits[] = {{true, 3.0f, 5000.0f}, {true, 0.0f, 0.0f}, {false, 3.0f, 3.0f}};
    // OnHit changes the damage in place: 3 from an attacker becomes 5000, while a hit of 0, or one
    // without an attacker, stays as it is.
    for (const auto& h : hits) {
        tHitInfo hit;
        hit.mAttacker = h.attacker ? local : nullptr;
        hit.mDamage = h.damage;
        mower->OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, h.expected) << h.attacker << " " << h.damage;
    }
}

TEST_F(LawnArena, GatesOpenOnceTheStartDelayIsDownToOneSecondAndTheControlsWaitUntilThen) {
    cGameModeGameShow* show = MiniGameShowMode();
    ASSERT_NE(show, nullptr);
    // The bonuses are set before the start because they decide how long each player waits in his
    // pen. Player 0 waits 3 s, and since the gate opens with 1 s left, the hold value begins at 2.
    show->mBonus[0] = 3;
    show->mBonus[1] = 0;
    cMower* mower = StartMower();
    EXPECT_EQ(cController::GetState(), 4u);
    EXPECT_FLOAT_EQ(mower->GetHoldValue(), 2.0f) << "the game-show player waits with the pen";
    mower->UpdateFrame(0.125f);
    EXPECT_EQ(mower->mPens[1].mState, cMower::GATE_OPENING) << "no delay: the gate opens at once";
    EXPECT_EQ(mower->mPens[0].mState, cMower::GATE_CLOSED);
    // With the step above this makes 16 steps of 0.125 s, exactly 2 s. The step is a power of two,
    // so the sum has no rounding error; steps of 0.1 s could miss the moment by a frame.
    for (int32_t n = 0; n < 15; ++n) mower->UpdateFrame(0.125f);
    EXPECT_EQ(mower->mPens[0].mState, cMower::GATE_OPENING);
    EXPECT_EQ(cController::GetState(), 1u);
    EXPECT_FLOAT_EQ(mower->GetHoldValue(), 0.0f);
    mower->UpdateFrame(0.125f);
    const QUAT part = mArena.mRotations[GATES];
    // The lower bound is a little over half of the final 0.647, so a gate that merely had half of
    // the final x at this point would fail.
    EXPECT_GT(part.x, 0.324f);
    EXPECT_LT(part.x, 0.647f);
    mower->UpdateFrame(0.125f);
    EXPECT_EQ(mower->mPens[0].mState, cMower::GATE_OPEN);
    EXPECT_NEAR(mArena.mRotations[GATES].x, 0.647f, 1e-3f);
    EXPECT_NEAR(mArena.mRotations[GATES].w, 0.772f, 1e-3f);
    // tSavedSettings does not cover the show's bonuses, so player 0's is cleared by hand for later
    // tests.
    show->mBonus[0] = 0;
}

TEST_F(LawnArena, FewerThanSevenZombiesBringTheMidgameEarlyAndTheBonusRoundStartsOnce) {
    cMower* mower = StartMower();
    mower->UpdateFrame(0.1f);
    EXPECT_EQ(mower->mMidgameSent, 0);
    // Six is the largest count below the limit of seven.
    mArena.mZombieCount = 6;
    mower->UpdateFrame(0.1f);
    EXPECT_EQ(mower->mMidgameSent, 1) << "the host's midgame came round through its handler";
    mower->UpdateFrame(0.1f);
    EXPECT_TRUE(mower->mBonusRoundStarted);
    // Used as a marker: arming the droppers a second time would show them and clear it.
    mArena.mHidden[DROPPERS] = true;
    mower->UpdateFrame(0.1f);
    EXPECT_TRUE(mArena.mHidden[DROPPERS]) << "the droppers are armed once only";
}

TEST(BikeTutorialDrivers, SteeringSaturatesBehindBrakesSharpTurnsAndGoesGentleFarAway) {
    struct {
        const char* name;
        COORD3 target;
        float heading, steer, brake;
    } const cases[] = {
        {"straight ahead", {0, 0, 20}, 0.0f, 0.0f, 0.0f},
        {"below 0.03 rad", {0.4f, 0, 20}, 0.0f, 0.0f, 0.0f},
        {"gentle far away", {0, 0, 20}, 0.2f, 0.2f * 1.2732395f, 0.0f},
        {"sharp when near", {0, 0, 5}, 0.2f, 1.0f, 0.0f},
        {"target behind", {0, 0, -20}, 0.0f, -1.0f, 0.5f},
        {"behind the other way", {-0.5f, 0, -20}, 0.0f, 1.0f, 0.5f},
        {"wide turn", {20, 0, 0}, 0.0f, -1.0f, 0.5f},
        {"just below the brake", {0, 0, 20}, -0.85f, -1.0f, 0.0f},
    };
    // The steering follows heading minus the bearing of the target, with heading 0 along +z. Far
    // away it is the angle times 4 / pi, cut off at 1: 0.2 rad gives 0.2546, and -0.85 rad would
    // give -1.08 and becomes -1. At 5 m the same 0.2 rad already gives full lock. A target 0.4
    // aside at 20 m is 0.02 rad off and is ignored.
    for (const auto& c : cases) {
        const cTutorial::tSteering s = cTutorial::Steer(COORD3(0, 0, 0), c.heading, c.target);
        EXPECT_NEAR(s.mSteer, c.steer, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(s.mBrake, c.brake) << c.name;
    }
}

TEST(BikeTutorialDrivers, RoutesMirrorSweepAndZigzagWithTheSharedStep) {
    // The step is static and shared by all drivers, and its sign is the direction of travel, so
    // the test has to set it to get a known start.
    cTutorial::mZigzagStep = 8.0f;
    cTutorial::tDriver mirror{1, cTutorial::ROUTE_BACK_AND_FORTH, COORD3(10, 0, 25)};
    cTutorial::NextTarget(mirror);
    EXPECT_FLOAT_EQ(mirror.mTarget.x, -10.0f);
    EXPECT_FLOAT_EQ(mirror.mTarget.z, -25.0f);
    cTutorial::tDriver sweep{2, cTutorial::ROUTE_SWEEP, COORD3(-10, 0, 17)};
    // x grows by 4 at each target and jumps back to -10 once past 10, while z changes sign every
    // time.
    const float sweepX[] = {-6, -2, 2, 6, 10, -10};
    for (float x : sweepX) {
        const float z = -sweep.mTarget.z;
        cTutorial::NextTarget(sweep);
        EXPECT_FLOAT_EQ(sweep.mTarget.x, x);
        EXPECT_FLOAT_EQ(sweep.mTarget.z, z);
    }
    cTutorial::tDriver zigzag{3, cTutorial::ROUTE_ZIGZAG, COORD3(-6, 0, -20)};
    // z moves by the step and x changes sides. After 28 the step turns negative, so the next
    // targets are 20 and 12.
    const float zigzagZ[] = {-12, -4, 4, 12, 20, 28, 20, 12};
    for (float z : zigzagZ) {
        const float x = -zigzag.mTarget.x;
        cTutorial::NextTarget(zigzag);
        EXPECT_FLOAT_EQ(zigzag.mTarget.z, z);
        EXPECT_FLOAT_EQ(zigzag.mTarget.x, x);
    }
    // The run ended with the step at -8, which would otherwise carry into later tests.
    cTutorial::mZigzagStep = 8.0f;
}

TEST_F(LawnArena, TheTutorialShadesTheDriversPointsToKeepTheRaceClose) {
    cTutorial* tutorial = StartTutorial();
    struct tCase {
        const char* name;
        int32_t scores[4];
        int32_t remote;  // a remote player, -1 for none
        int32_t player, points, expected;
    } const cases[] = {
        {"player 0 keeps", {0, 5000, 0, 0}, -1, 0, 20, 20},
        {"a remote player keeps", {0, 0, 0, 0}, 3, 3, 500, 500},
        {"player 2 leading keeps", {0, 0, 100, 0}, -1, 2, 20, 20},
        {"player 2 behind a driver is boosted", {0, 300, 100, 0}, -1, 2, 20, 100},
        {"player 2 behind player 0 keeps", {300, 0, 100, 0}, -1, 2, 500, 500},
        {"player 2 behind two, none remote, keeps", {300, 400, 100, 0}, -1, 2, 20, 20},
        {"player 2 behind two with a remote leader", {0, 300, 100, 400}, 3, 2, 500, 1000},
        {"player 2 behind all three", {200, 300, 100, 400}, -1, 2, 20, 100},
        {"a driver overtaking by less than 1000 is reduced", {0, 200, 100, 0}, -1, 1, 500, 100},
        {"a driver just behind is reduced", {0, 50, 100, 0}, -1, 3, 20, 20},
        {"a driver far behind keeps", {0, 0, 1500, 0}, -1, 3, 500, 500},
        {"a driver far behind at the wrong place is reduced", {0, 0, 1500, 0}, -1, 1, 500, 100},
    };
    // Boosted points go from 20 to 100 and from 500 to 1000; reduced ones go from 500 to 100, and
    // 20 stays 20. The last two cases have the same scores and differ only in the player: 0, 1 and
    // 3 tie at 0, so the place in the ranking decides and not the gap of 1500 alone.
    for (const tCase& c : cases) {
        for (int32_t p = 0; p < 4; ++p) {
            tutorial->mScores[p] = c.scores[p];
            mArena.mPlayers[p].mRemote = p == c.remote;
        }
        // The scores were written directly, so the ranking must be worked out again before the
        // points are adjusted.
        cMiniGameInterface::RankScores(tutorial->mScores, tutorial->mRanking);
        EXPECT_EQ(tutorial->AdjustKillPoints(c.player, c.points), c.expected) << c.name;
    }
    for (cFixtureLawn::tPlayer& player : mArena.mPlayers) player.mRemote = false;
}

TEST_F(LawnArena, TheTutorialRunsItsDriversOnTheInputTableFromTheStartAndPutsTheColoursBack) {
    // A known value other than the tutorial's 3, so that both the change and the return at Finish
    // can be seen.
    gConfig.use_nth_uniform = 0;
    for (int32_t p = 1; p < 4; ++p) mArena.mPlayers[p].mRiding = true;
    mArena.mPlayers[1].mAt = COORD3(10.0f, 0.0f, 24.0f);  // within 2 m of its first target
    cTutorial* tutorial = StartTutorial();
    EXPECT_EQ(gConfig.use_nth_uniform, 3);
    EXPECT_FLOAT_EQ(tutorial->mTimeLimit, 60.0f);
    EXPECT_FLOAT_EQ(tutorial->mExtraTime, 0.0f);
    EXPECT_EQ(mArena.mPopulation, 0) << "the tutorial has no population of its own";
    EXPECT_EQ(mArena.mBoarding.size(), 4u) << "every player boards in the tutorial";
    tVehicleInputTable& inputs = mWorld.Scene().GetVehicleInputTable();
    // Emptied after the start, so the throttles checked below come from the one frame that
    // follows.
    inputs = tVehicleInputTable{};
    tutorial->UpdateFrame(0.05f);
    EXPECT_TRUE(tutorial->mBonusRoundStarted);
    for (int32_t p = 1; p < 4; ++p) EXPECT_FLOAT_EQ(inputs.mPlayerThrottle[p], 1.0f) << p;
    EXPECT_FLOAT_EQ(inputs.mPlayerThrottle[0], 0.0f) << "the local player drives himself";
    // Driver 0 steers player 1, who began within reach of the target at x = 10.
    EXPECT_FLOAT_EQ(tutorial->GetDriver(0).mTarget.x, -10.0f) << "reached: mirrored";
    tHitInfo hit;
    hit.mAttacker = mWorld.Scene().GetPlayer(0);
    // In the tutorial a hit of 0 is raised to 5000 as well, whereas the lawnmower leaves it at 0.
    hit.mDamage = 0.0f;
    tutorial->OnHit(hit);
    EXPECT_FLOAT_EQ(hit.mDamage, 5000.0f);
    tutorial->OnCinematicStart(nullptr);
    EXPECT_EQ(mArena.mZoneMask, 0xFFFF0110u);
    EXPECT_TRUE(mArena.mHidden[DROPPERS + 35]);
    tutorial->Finish();
    EXPECT_EQ(gConfig.use_nth_uniform, 0) << "the later minigames keep their colours";
}

TEST_F(LawnArena, AJoiningMachineTakesTheRunningClockAndScoresAndRefusesABadTime) {
    auto* tutorial = dynamic_cast<cTutorial*>(mMiniGames->GetMiniGameByType(cTutorial::TYPE));
    const int32_t scores[4] = {100, 200, 300, 400};
    // Just outside 0..60 on either side, and NaN, for which every ordered comparison is false, so
    // a check written as "below 0 or above 60" would let it through.
    for (float bad : {-1.0f, 61.0f, std::nanf("")}) {
        mMiniGames->JoinMiniGame(cTutorial::TYPE, bad, scores);
        EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), cMiniGameManager::MINIGAME_NONE) << bad;
    }
    // The join record arrives as the lawnmower event of kind 2: the ride's start step, then the join.
    mArena.mFlags[BIKES + 3] = 0x100000u;
    cLawnmowerBroadcastEvent record(cMower::EVENT_JOIN, 30.0f, scores);
    BroadcastMiniGameEvent(&mWorld.Scene(), record, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    EXPECT_EQ(mMiniGames->GetCurrentMiniGame(), cTutorial::TYPE);
    EXPECT_EQ(mArena.mZoneMask, 0xFFFF0210u);
    EXPECT_EQ(mArena.mFlags[BIKES + 3] & 0x100000u, 0u) << "the bikes are shown";
    EXPECT_FLOAT_EQ(tutorial->mClock, 30.0f);
    EXPECT_EQ(tutorial->GetScore(3), 400);
    // Player 3 has the highest of the joined scores, so the ranking was worked out from them and
    // not left at its start order.
    EXPECT_EQ(tutorial->GetPlayerSlot(0), 3);
    EXPECT_EQ(tutorial->mDroppers[12].mProp, DROPPERS + 12);
    EXPECT_EQ(tutorial->mPens[2].mGate, GATES + 2);
    EXPECT_EQ(mArena.mFlags[BIKES + 1] & 0x10000u, 0x10000u);
    EXPECT_EQ(gConfig.use_nth_uniform, 3);
    // Stop has to put the colours back just as Finish does, for a game that ends before its time.
    tutorial->Stop();
    EXPECT_EQ(gConfig.use_nth_uniform, mSettings.mUniform);
}

// Global because the observer is a plain function and has no object to write to; each case must
// clear it first.
std::vector<std::pair<int32_t, int32_t>> gBladcycleKills;
void NoteBladcycleKill(cScene*, const cBroadcastEvent& event) {
    // The observer sees other events as well. The cast below is valid only after this check of the
    // type.
    if (event.mBroadcastType != cZombieKilledByBladcycleBroadcastEvent::TYPE) return;
    const auto& killed = static_cast<const cZombieKilledByBladcycleBroadcastEvent&>(event);
    EXPECT_EQ(killed.mRoutingMode, BROADCAST_NET_ONLY);
    gBladcycleKills.push_back({killed.mPlayerIndex, killed.mZombieIndex});
}

// A sliced zombie of the chainsaw-bike games goes to the peers as a bladcycle kill and stays local.
TEST_F(LawnArena, ASlicedZombieOfTheBikeGamesIsABladcycleKillForThePeers) {
    cBroadcastManager* broadcasts = mWorld.Scene().GetAIManager()->GetBroadcastManager();
    broadcasts->SetSendObserver(NoteBladcycleKill);
    struct {
        int32_t type;
        bool sliced;
        int32_t routing;
        size_t kills;
    } const cases[] = {
        {cMower::TYPE, true, BROADCAST_LOCAL_ONLY, 1},      {cTutorial::TYPE, true, BROADCAST_LOCAL_ONLY, 1},
        {cMower::TYPE, false, BROADCAST_NORMAL, 0},         {4, true, BROADCAST_NORMAL, 0},
        {cMiniGameManager::MINIGAME_NONE, true, BROADCAST_NORMAL, 0},
    };
    for (const auto& c : cases) {
        // Sets the current type without starting a game, which is enough for the decision tested
        // here.
        mMiniGames->SetCurrentMiniGame(c.type);
        gBladcycleKills.clear();
        cZombieTakingDamageBroadcastEvent damage;
        cZombieTakingDamageBroadcastEvent::tPacked packed;
        packed.mZombieIndex = 42;
        packed.mAttackerIndex = 2;
        packed.mAttackerKind = 0;
        // The argument that is 7 or -1 marks the slice, with -1 for a zombie left whole.
        damage.Set(packed, -1, -1, COORD3(0, 0, 0), COORD3(1, 0, 0), 10.0f, 0.0f, 1.0f, c.sliced ? 7 : -1, 0.0f, 0.0f,
                   nullptr, 255);
        // CanSend may rewrite the routing, so it starts from the normal value and is compared
        // afterwards.
        damage.mRoutingMode = BROADCAST_NORMAL;
        // The answer is true even for a sliced zombie: the event still goes ahead, but on this
        // machine alone, and the peers get the bladcycle kill sent during this call.
        EXPECT_TRUE(damage.CanSend(&mWorld.Scene())) << c.type;
        EXPECT_EQ(damage.mRoutingMode, c.routing) << c.type << " " << c.sliced;
        ASSERT_EQ(gBladcycleKills.size(), c.kills) << c.type << " " << c.sliced;
        if (c.kills > 0) { EXPECT_EQ(gBladcycleKills[0], std::make_pair(2, 42)); }
    }
    // Without this the fixture's destructor would take the last type for a running game and reset
    // it.
    mMiniGames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    broadcasts->SetSendObserver(nullptr);
}

// Two machines over loopback: the host lowers a dropper, and both make the same group from the seeds
// its events carry; a kill by the client's player scores on the client.
TEST(LawnmowerSession, BothMachinesMakeTheHostsGroupAndTheClientScoresItsKill) {
    tSavedSettings settings;
    const bool ownGameData = cGameData::Instance() == nullptr;
    cGameData::Create();
    cFixtureLawn arena;
    for (int32_t p = 0; p < 4; ++p) arena.mPlayers[p].mPresent = true;
    cLawnmowerWorld* gameWorld = GetLawnmowerWorld();
    {
        // The session lives in an inner scope so that it is torn down while the arena is still
        // installed and the game data still exists.
        gametest::cTwoSceneSession session;
        SetLawnmowerWorld(&arena);
        cMower* games[2] = {};
        for (int32_t machine : {0, 1}) {
            // Whatever belongs to one machine runs inside As, so that it acts as that machine and
            // not as the other.
            session.As(machine, [&] {
                cMiniGameManager* minigames = session.Scene(machine).GetAIManager()->GetMiniGameManager();
                minigames->StartMiniGame(cMower::TYPE);
                games[machine] = dynamic_cast<cMower*>(minigames->GetMiniGameByType(cMower::TYPE));
                games[machine]->StartPlay();
                // Set on both machines, so each starts its bonus round in its first frame without
                // a midgame event.
                games[machine]->mMidgameSent = 1;
            });
        }
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        gConfig.pause_minigame_timer = 1;
        // Far from the players, dropper 35 (x = 350) is the host's choice.
        for (int32_t n = 0; n < 12; ++n) {
            // Both machines advance by the same step before Pump carries the events across, so the
            // client acts on the host's event in a later frame. Twelve steps, 0.6 s, leave time
            // for one group.
            for (int32_t machine : {0, 1}) session.As(machine, [&] { games[machine]->UpdateFrame(0.05f); });
            session.Pump();
        }
        EXPECT_EQ(games[1]->mDroppers[35].mCooldown > 0.0f, true) << "the client lowered the host's dropper";
        std::vector<cFixtureLawn::tMade> made[2];
        // Both machines write to the one arena, so their zombies are mixed in mMade and are told
        // apart by scene, keeping their order.
        for (const cFixtureLawn::tMade& m : arena.mMade) made[m.mScene == &session.Scene(0) ? 0 : 1].push_back(m);
        ASSERT_EQ(made[0].size(), 9u);
        ASSERT_EQ(made[1].size(), 9u);
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_FLOAT_EQ(made[0][i].mAt.x, made[1][i].mAt.x) << i;
            EXPECT_FLOAT_EQ(made[0][i].mAt.z, made[1][i].mAt.z) << i;
            EXPECT_FLOAT_EQ(made[0][i].mHeading, made[1][i].mHeading) << i;
            EXPECT_NEAR(made[0][i].mAt.x, 350.0f, 1.81f);
        }
        // The client's player kills: the client scores it, the host hears it through the points.
        cGameActor* clientPlayer = session.Scene(1).GetPlayer(session.Scene(1).GetLocalUserPlayer());
        ASSERT_NE(clientPlayer, nullptr);
        cZombieInfo zombie;
        zombie.mZombieIndex = 5;
        // The same kill is reported on both machines, as each would see it; only the killer's own
        // machine may score it, or it would count twice.
        session.As(0, [&] { games[0]->OnZombieKilled(clientPlayer, nullptr, nullptr, &zombie, 0); });
        session.As(1, [&] { games[1]->OnZombieKilled(clientPlayer, nullptr, nullptr, &zombie, 0); });
        EXPECT_EQ(games[1]->GetScore(1), 20);
        EXPECT_EQ(games[0]->GetScore(1), 0) << "the host leaves the client's kill to the client";
        // 1.5 s of frames gives the client time to send its collected points and the host time to
        // take them in.
        for (int32_t n = 0; n < 30; ++n) {
            for (int32_t machine : {0, 1}) session.As(machine, [&] { games[machine]->UpdateFrame(0.05f); });
            session.Pump();
        }
        EXPECT_EQ(games[0]->GetScore(1), 20) << "the batched points reached the host";
    }
    SetLawnmowerWorld(gameWorld);
    if (ownGameData) cGameData::Destroy();
}

}  // namespace
