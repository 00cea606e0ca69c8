// The Grell battle on a game scene: the host makes the arena's eighteen zombies, poses them through its
// pose event (which the game's handler hands back to the running battle), sends nothing once they all
// stand posed, poses them again after the switch to co-op and fades them out when it is suspended; a
// client poses a zombie it already knows at once. Then the fight's hit rules, the machine-gun bursts,
// the players' streaks and the damage cap, each as a table of cases.
#include "source/common/ai/battlemanager/battlegrell.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// Drives the battle through the scene's battle manager, then checks the broadcasts it sends and
// the state it leaves behind. An observer appends the type of each sent event to one list shared
// by the whole process; a test clears the list before the step it measures and counts by type
// afterwards. The first fixture readies the level, the zombie pools and that observer, and the
// fight fixture derived from it adds a spawned boss, a started battle and a player. The
// two-machine test uses neither fixture: it installs no observer and reads both battles' places
// directly.
std::vector<int32_t>& Sent() {
    static std::vector<int32_t> sent;
    return sent;
}
// Only the event's type is kept and the scene is dropped, so the list can't tell which scene sent
// what. That is enough here because the observer is installed only where there is a single scene.
void RecordSent(cScene*, const cBroadcastEvent& event) { Sent().push_back(event.mBroadcastType); }
int32_t CountSent(int32_t type) {
    int32_t count = 0;
    for (int32_t sent : Sent()) count += sent == type ? 1 : 0;
    return count;
}

constexpr int32_t GRELL = 2;
constexpr int32_t GRELL_LEVEL = 46;
constexpr int32_t CREATE = cCreateZombieBroadcastEvent::TYPE;
constexpr int32_t POSE = cGrellPosedZombieBroadcastEvent::TYPE;
constexpr int32_t FADE = cZombieStartFadeOutBroadcastEvent::TYPE;

// A bare character definition with just what the spawn request and the battle's boss lookup are
// given here. Name and hash are set from the same string so that they agree.
class cBossCharacter : public cNPCItem {
public:
    explicit cBossCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
        mBossType = 1;
    }
};

// The battle under test; the hits carry their own special-hit mark.
class cMarkedGrell : public cBattleGrell {
public:
    using cBattleGrell::cBattleGrell;
};

class BattleGrellTest : public ::testing::Test {
protected:
    // The log is cleared and the observer installed last, so whatever is sent while the level and
    // pools are prepared never counts in a test. If the pools can't be prepared, the fatal
    // assertion keeps the test body from running.
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(GRELL_LEVEL, 0, 0, 0, 0);
        ASSERT_TRUE(testsupport::PrepareZombiePools(*mWorld.Scene().GetZombieManager()));
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    // The observer comes off while the world still exists, so nothing sent during its destruction
    // lands in the list that the next test shares.
    void TearDown() override { mWorld.Broadcasts().SetSendObserver(nullptr); }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    // The cast is unchecked: it holds only because the manager keeps the Grell battle at index
    // GRELL. Changing that constant alone would make each use of this reference undefined.
    cBattleGrell& Grell() { return *static_cast<cBattleGrell*>(Battles().mBattles[GRELL]); }
    // Returns null when the spawn fails, so callers assert on the result. Tests that need a
    // running battle call this before StartBattle, because the first frame readies the battle only
    // with its boss present.
    cNPCActor* SpawnBoss() {
        tSpawnNPCRequest request;
        request.mCharacter = &mBossDefinition;
        request.mRequestedSlot = 2;
        cNPCActor* boss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        if (boss != nullptr) boss->mControlState = 2;
        return boss;
    }
    // The scene clock moves first and the battles then get the same step, so code that reads the
    // clock and code that counts down by dt see the same time pass.
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
    }
    // Every made zombie takes its AI, as the zombie manager gives it once the zombie is near.
    void GiveZombiesTheirAI(const cBattleGrell& battle) {
        // Works from the battle's own places, so it has an effect only after the frame that made
        // the zombies; empty places are skipped.
        for (int32_t i = 0; i < cBattleGrell::NUM_POSED; ++i)
            if (cZombieInfo* zombie = battle.GetPosedEntry(i).mZombie.Get()) zombie->SetUpdating(true, &mWorld.Scene());
    }
    // A place without a zombie counts as unposed, so a battle that has made nothing gives 18 - 18
    // = 0 here.
    int32_t CountPosed(const cBattleGrell& battle) const {
        return cBattleGrell::NUM_POSED - battle.CountUnposed();
    }
    int32_t CountMade(const cBattleGrell& battle) const {
        int32_t count = 0;
        for (int32_t i = 0; i < cBattleGrell::NUM_POSED; ++i) count += battle.GetPosedEntry(i).mZombie.Get() ? 1 : 0;
        return count;
    }

    // Members are built in this order and destroyed in reverse. The factory scope must be there
    // before the world is made and must outlive it, and the services take the world's scene, so
    // they have to follow mWorld.
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cGameServices mServices{mWorld.Scene()};
    cBossCharacter mBossDefinition{"boss_grell"};
};

// The constant rows, the heading a row's zombie is made with, and the framing.
TEST(BattleGrellRows, RowsHeadingsAndFraming) {
    // Rows 0 to 5 are body type 27 and rows 6 to 17 are type 2. The live test compares the made
    // zombies with this same table, so a wrong row would pass there and is caught only here.
    for (int32_t i = 0; i < cBattleGrell::NUM_POSED; ++i)
        EXPECT_EQ(cBattleGrell::POSED_ROWS[i].mZombieType, i < 6 ? 27 : 2) << i;
    EXPECT_EQ(cBattleGrell::POSED_ROWS[0].mPoseKey, 0xAB0DC5C1u);
    EXPECT_EQ(cBattleGrell::POSED_ROWS[5].mPoseKey, 0x388E49DDu);
    EXPECT_EQ(cBattleGrell::POSED_ROWS[8].mPoseKey, 0x5D702DD4u);
    EXPECT_EQ(cBattleGrell::POSED_ROWS[17].mPoseKey, 0xBEA396BAu);
    EXPECT_NEAR(cBattleGrell::POSED_ROWS[17].mPosition.x, 212.629f, 1e-3f);
    EXPECT_NEAR(cBattleGrell::POSED_ROWS[4].mHeading, 5.396f, 1e-3f);
    // Each rotation is a turn about the y axis, with y = sin(angle / 2) and w = cos(angle / 2):
    // 0.7071 in both is a quarter turn, 1.5708. The sign matters too: the half turn must come out
    // as plus pi, and a negative y must give a negative heading.
    const struct {
        QUAT mRotation;
        float mHeading;
    } headings[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f},
        {{0.0f, 0.70710678f, 0.0f, 0.70710678f}, 1.5707963f},
        {{0.0f, 1.0f, 0.0f, 0.0f}, 3.1415927f},
        {{0.0f, -0.70710678f, 0.0f, 0.70710678f}, -1.5707963f},
    };
    for (const auto& c : headings) EXPECT_NEAR(cBattleGrell::CreationHeading(c.mRotation), c.mHeading, 1e-4f);

    // An empty record is enough, since the framing and the two timer lengths are read without a
    // scene or a started battle.
    cBattleGrell battle{tBattleRecord{}};
    EXPECT_TRUE(battle.UsesBattleCamera());
    tBattleCameraParams framing;
    // Set to the opposite of the expected value first, so the check proves the call writes the
    // field rather than leaving it alone.
    framing.mFixed = true;
    battle.GetBattleCameraSettings(&framing);
    EXPECT_FALSE(framing.mFixed);
    EXPECT_FLOAT_EQ(framing.mYawOffset, 0.3926991f);
    EXPECT_FLOAT_EQ(framing.mDistance, 8.75f);
    EXPECT_FLOAT_EQ(framing.mPitch, 0.0f);
    const COORD3 offsets[6] = {{1.5f, 0.4572f, 0.0f},  {-1.5f, 0.4572f, 0.0f}, {0.0f, 0.9144f, 0.0f},
                               {1.5f, 0.3048f, 0.0f},  {-1.5f, 0.3048f, 0.0f}, {0.0f, 0.9144f, 0.0f}};
    // The six expected offsets are two groups of three: indices 0 to 2 are the target offsets and
    // 3 to 5 the eye offsets, so i = 4 is compared with mEyeOffsets[1].
    for (int32_t i = 0; i < 6; ++i) {
        const COORD3& got = i < 3 ? framing.mTargetOffsets[i] : framing.mEyeOffsets[i - 3];
        EXPECT_FLOAT_EQ(got.x, offsets[i].x) << i;
        EXPECT_FLOAT_EQ(got.y, offsets[i].y) << i;
        EXPECT_FLOAT_EQ(got.z, offsets[i].z) << i;
    }
    // These two lengths are the windows behind the gaps in the burst and streak tables further
    // down; changing either one means working those tables out again.
    EXPECT_FLOAT_EQ(battle.mGunHitTimer.mLength, 1.5f);
    EXPECT_FLOAT_EQ(battle.mPlayerHitTimer.mLength, 4.0f);
}

// The host makes all eighteen once its boss is there, poses each once it has its AI (its own pose event,
// handed back by the game's handler), then sends nothing; the switch to co-op poses them again without
// making them again; the suspension fades every one out and forgets them.
TEST_F(BattleGrellTest, TheHostMakesPosesAndFadesTheEighteenZombies) {
    cBattleGrell& battle = Grell();
    ASSERT_NE(SpawnBoss(), nullptr);
    Battles().StartBattle(GRELL, 1);
    // One frame is enough to ready the battle and send all the create events. The poses need a
    // later frame, because none of the new zombies has its AI yet.
    Frame(0.1f);
    ASSERT_TRUE(battle.mReady);
    EXPECT_EQ(CountSent(CREATE), cBattleGrell::NUM_POSED);
    ASSERT_EQ(CountMade(battle), cBattleGrell::NUM_POSED);
    for (int32_t i = 0; i < cBattleGrell::NUM_POSED; ++i)
        EXPECT_EQ(battle.GetPosedEntry(i).mZombie.Get()->mBodyType, cBattleGrell::POSED_ROWS[i].mZombieType) << i;
    EXPECT_EQ(CountSent(POSE), 0) << "no zombie has its AI yet";
    EXPECT_EQ(CountPosed(battle), 0);

    GiveZombiesTheirAI(battle);
    Sent().clear();
    Frame(0.1f);
    EXPECT_EQ(CountSent(POSE), cBattleGrell::NUM_POSED);
    ASSERT_EQ(CountPosed(battle), cBattleGrell::NUM_POSED) << "the host's own events pose them here";
    // Place 8 stands for all: its key is the one checked in row 8 of the constant table, so this
    // shows that the row's pose and position really reach the zombie.
    const cZombieInfo* sample = battle.GetPosedEntry(8).mZombie.Get();
    EXPECT_NE(sample->mFlags & cBattleGrell::POSED_ZOMBIE_FLAG, 0u);
    EXPECT_EQ(sample->mAnimationState, cBattleGrell::POSED_ANIM_STATE);
    EXPECT_EQ(sample->mAnimationKey, 0x5D702DD4u);
    EXPECT_NEAR(sample->GetPosition().x, 223.02f, 1e-3f);
    EXPECT_NEAR(sample->GetPosition().z, -226.1f, 1e-3f);

    Sent().clear();
    Frame(0.1f);
    EXPECT_TRUE(Sent().empty()) << "all eighteen there and posed: nothing goes out";

    // The switch drops the ready mark and the posed marks but keeps the zombies in their places.
    // That is why the next frame sends eighteen poses and no create event.
    Battles().OnSinglePlayerToMultiPlayer(0);
    EXPECT_FALSE(battle.mReady);
    EXPECT_EQ(CountPosed(battle), 0);
    Frame(0.1f);
    EXPECT_EQ(CountSent(CREATE), 0);
    EXPECT_EQ(CountSent(POSE), cBattleGrell::NUM_POSED);
    EXPECT_EQ(CountPosed(battle), cBattleGrell::NUM_POSED);

    Sent().clear();
    // A profile reset suspends the running battle. Each zombie must get its fade event before its
    // place is emptied, since afterwards the battle no longer knows which zombies were its own.
    Battles().OnProfileReset();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED);
    EXPECT_EQ(CountSent(FADE), cBattleGrell::NUM_POSED);
    EXPECT_EQ(CountMade(battle), 0);
    EXPECT_EQ(CountPosed(battle), 0);
}

// A pose names a place and a zombie: outside the eighteen or without a zombie nothing changes; a zombie
// without its AI is kept but not posed.
TEST_F(BattleGrellTest, APoseNeedsAPlaceAZombieAndItsAI) {
    cBattleGrell& battle = Grell();
    cZombieInfo* zombie =
        testsupport::MakePoolZombie(*mWorld.Scene().GetZombieManager(), &mWorld.Scene(), COORD3(0, 0, 0), 2, false);
    ASSERT_NE(zombie, nullptr);
    // The two indices lie just outside the valid range 0 to 17. Both calls pass a real zombie, so
    // the index alone must cause the refusal; the call after them has a valid index and no zombie.
    for (int32_t index : {-1, cBattleGrell::NUM_POSED}) battle.PoseZombie(index, zombie);
    battle.PoseZombie(3, nullptr);
    EXPECT_EQ(CountMade(battle), 0);
    // The same call is made twice for the same place: the first keeps the zombie but leaves it
    // unposed, the second, once it has its AI, marks it posed. Posing must therefore stay
    // repeatable, as the host relies on sending again.
    battle.PoseZombie(3, zombie);
    EXPECT_EQ(battle.GetPosedEntry(3).mZombie.Get(), zombie);
    EXPECT_FALSE(battle.GetPosedEntry(3).mPosed) << "no AI yet: the host sends again";
    zombie->SetUpdating(true, &mWorld.Scene());
    battle.PoseZombie(3, zombie);
    EXPECT_TRUE(battle.GetPosedEntry(3).mPosed);
}

// A client makes nothing and sends nothing: the zombies it knows but has not posed (here after the
// switch to co-op) it poses at once.
TEST_F(BattleGrellTest, AClientPosesTheZombiesItKnowsAtOnceAndSendsNothing) {
    cBattleGrell& battle = Grell();
    ASSERT_NE(SpawnBoss(), nullptr);
    Battles().StartBattle(GRELL, 1);
    Frame(0.1f);
    GiveZombiesTheirAI(battle);
    Frame(0.1f);
    battle.OnSinglePlayerToMultiPlayer(0);
    // A null zombie must not empty a place that is already filled: all eighteen, place 0 included,
    // are posed further down.
    battle.PoseZombie(0, nullptr);
    ASSERT_EQ(CountPosed(battle), 0);
    // The session state is global, so it is put back at the end of the test. The checks in between
    // don't stop the test when they fail, so the restore is always reached.
    SetOnlineSessionState(false, nullptr);
    Sent().clear();
    battle.UpdateBattle(0.1f);
    EXPECT_EQ(CountPosed(battle), cBattleGrell::NUM_POSED);
    EXPECT_TRUE(Sent().empty());
    SetOnlineSessionState(true, nullptr);
}

// Two machines over loopback: the host makes the eighteen, which reach the client; each pose the host
// sends poses the client's own zombie; the suspension on the host fades them out on both.
TEST(BattleGrellSession, TheHostsZombiesArePosedAndFadedOnBothMachines) {
    using gametest::cTwoSceneSession;
    testsupport::tGameObjectFactoryScope factory;
    cTwoSceneSession session;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    // Held by pointer because each one is built inside the setup loop, while its own machine is
    // the current one. Declared after the session, they are destroyed before the scenes they refer
    // to.
    std::unique_ptr<cGameServices> services[2];
    cBossCharacter boss("boss_grell");
    const auto manager = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetBattleManager(); };
    const auto grell = [&](int32_t machine) -> cBattleGrell& {
        return *static_cast<cBattleGrell*>(manager(machine)->mBattles[GRELL]);
    };
    // The update runs as the given machine and the pump then delivers what was sent, so when this
    // returns the other machine has already handled the events.
    const auto frame = [&](int32_t machine) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            scene.SetElapsedSeconds(scene.GetElapsedSeconds() + 0.1f);
            manager(machine)->Update(0.1f);
        });
        session.Pump();
    };
    const auto posed = [&](int32_t machine) { return cBattleGrell::NUM_POSED - grell(machine).CountUnposed(); };
    const auto made = [&](int32_t machine) {
        int32_t count = 0;
        for (int32_t i = 0; i < cBattleGrell::NUM_POSED; ++i)
            count += grell(machine).GetPosedEntry(i).mZombie.Get() != nullptr ? 1 : 0;
        return count;
    };
    // Goes over each zombie in use in the manager, not over the battle's places: the client's
    // places are still empty at this point, as they are filled only when the host's poses arrive.
    const auto giveAI = [&](int32_t machine) {
        session.As(machine, [&] {
            cZombieManager& zombies = *session.Scene(machine).GetZombieManager();
            for (int32_t i = 0; i < zombies.GetNumZombies(); ++i)
                if (cZombieInfo* zombie = zombies.GetZombieInfo(i); zombie != nullptr && zombie->IsInUse())
                    zombie->SetUpdating(true, &session.Scene(machine));
        });
    };
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            services[machine] = std::make_unique<cGameServices>(scene);
            scene.GetAIManager()->GetLevel()->SetLevel(GRELL_LEVEL, 0, 0, 0, 0);
            ASSERT_TRUE(testsupport::PrepareZombiePools(*scene.GetZombieManager()));
            tSpawnNPCRequest request;
            request.mCharacter = &boss;
            request.mRequestedSlot = 2;
            cNPCActor* actor = scene.GetActorManager()->SpawnNPC(request);
            ASSERT_NE(actor, nullptr);
            actor->mControlState = 2;
            manager(machine)->StartBattle(GRELL, 1);
        });
    }
    // Each machine's notice of the boss's load reaches the other: the boss is loaded by both.
    session.Pump();
    frame(HOST);
    frame(CLIENT);
    ASSERT_TRUE(grell(HOST).mReady);
    EXPECT_EQ(made(HOST), cBattleGrell::NUM_POSED);
    EXPECT_EQ(made(CLIENT), 0) << "a client makes none of its own";
    // Both sides need this. The host poses only zombies that have their AI, and a pose reaching a
    // client zombie without one would fill the place but leave it unposed.
    giveAI(HOST);
    giveAI(CLIENT);
    // Only the host runs a frame here. The client's zombies are posed by the events that the pump
    // delivers, without an update of its own.
    frame(HOST);
    EXPECT_EQ(posed(HOST), cBattleGrell::NUM_POSED);
    EXPECT_EQ(made(CLIENT), cBattleGrell::NUM_POSED) << "each pose names the client's own zombie";
    EXPECT_EQ(posed(CLIENT), cBattleGrell::NUM_POSED);
    std::vector<cZombieInfo*> clientZombies;
    for (int32_t i = 0; i < cBattleGrell::NUM_POSED; ++i) {
        cZombieInfo* zombie = grell(CLIENT).GetPosedEntry(i).mZombie.Get();
        ASSERT_NE(zombie, nullptr);
        ASSERT_NE(zombie->mBodyPart, nullptr);
        // The timer is set away from zero so that the zero found after the suspension proves the
        // fade arrived. The pointers are collected now because the suspension empties the places
        // they come from.
        zombie->mBodyPart->mFadeTimer = 5.0f;
        clientZombies.push_back(zombie);
    }
    // Both battles are told, so each empties its own places; the pump then carries across whatever
    // fade events were sent.
    for (int32_t machine : {HOST, CLIENT}) session.As(machine, [&] { manager(machine)->OnProfileReset(); });
    session.Pump();
    EXPECT_EQ(made(HOST), 0);
    EXPECT_EQ(made(CLIENT), 0);
    for (const cZombieInfo* zombie : clientZombies) EXPECT_FLOAT_EQ(zombie->mBodyPart->mFadeTimer, 0.0f) << "faded";
    SetActiveOnlineUser(tOnlineUser{});
}

class BattleGrellFightTest : public BattleGrellTest {
protected:
    // Runs the base setup first, since spawning needs its level and observer in place. The one
    // frame registers the boss with the battle, which the hit rules need in order to recognise him
    // as attacker or victim.
    void SetUp() override {
        BattleGrellTest::SetUp();
        mBoss = SpawnBoss();
        ASSERT_NE(mBoss, nullptr);
        mBoss->GetStatusInfo().SetHealth(400.0f);
        Battles().StartBattle(GRELL, 1);
        Frame(0.1f);
        ASSERT_EQ(Grell().GetBossActor(0), mBoss);
        mPlayer = mWorld.ActivePlayer(0);
        ASSERT_NE(mPlayer, nullptr);
    }
    static void SetState(cGameActor* actor, int32_t state) {
        actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = state;
    }
    static tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }
    // Passes the float's bit pattern, not its value: 12.0f goes in as 0x41400000, not as 12. A
    // plain numeric cast would hand the receiver a different number.
    static tAIWord FloatWord(float value) { return static_cast<tAIWord>(std::bit_cast<uint32_t>(value)); }
    cNPCActor* mBoss = nullptr;
    cPlayerActor* mPlayer = nullptr;
};

// Each hit of 20 judged alone.
TEST_F(BattleGrellFightTest, TheFightsHitRules) {
    cBattleGrell& battle = Grell();
    cDynamicProp* grenade = mWorld.MakeProp("GrellGrenade");
    cDynamicProp* plank = mWorld.MakeProp("Plank");
    ASSERT_NE(grenade, nullptr);
    cZombieInfo* zombie =
        testsupport::MakePoolZombie(*mWorld.Scene().GetZombieManager(), &mWorld.Scene(), COORD3(0, 0, 0), 2, false);
    ASSERT_NE(zombie, nullptr);
    enum eBy { PLAYER, BOSS };
    enum eOn { ON_BOSS, ON_PLAYER, ON_ZOMBIE };
    // The weapon, type, victim state and shield describe the hit, and the last four fields are the
    // expected result. Each hit starts at 20 damage: type 4 on the boss leaves 18, a factor of
    // 0.9, and the same factor turns the grenade's 200 into 180.
    const struct tCase {
        const char* mWhat;
        eBy mBy;
        eOn mOn;
        cDynamicProp* mWeapon;
        int32_t mType;
        int32_t mVictimState;
        bool mShielded;
        float mDamage;
        bool mIgnored;
        bool mReaction;
        bool mGrenadeHit;
    } cases[] = {
        {"a player's grenade on the boss", PLAYER, ON_BOSS, grenade, 0, 0, false, 200.0f, false, true, true},
        {"a player's grenade of type 4", PLAYER, ON_BOSS, grenade, 4, 0, false, 180.0f, false, true, true},
        {"the boss's own grenade", BOSS, ON_BOSS, grenade, 0, 0, false, 0.0f, true, false, false},
        {"the boss on a zombie", BOSS, ON_ZOMBIE, plank, 0, 0, false, 5000.0f, false, true, false},
        {"a type-4 hit on the boss", PLAYER, ON_BOSS, nullptr, 4, 0, false, 18.0f, false, true, false},
        {"another hit on the boss", PLAYER, ON_BOSS, plank, 3, 0, false, 20.0f, false, true, false},
        {"the gun on a thrown player", BOSS, ON_PLAYER, nullptr, 4, 481, false, 20.0f, false, false, false},
        {"the gun on a player in 482", BOSS, ON_PLAYER, nullptr, 4, 482, false, 20.0f, false, false, false},
        {"the gun on a standing player", BOSS, ON_PLAYER, nullptr, 4, 100, false, 20.0f, false, true, false},
        {"a blow on a shielded player", BOSS, ON_PLAYER, nullptr, 3, 485, true, 20.0f, true, true, false},
        {"a type-13 blow on a shielded one", BOSS, ON_PLAYER, nullptr, 13, 485, true, 20.0f, false, true, false},
        {"a blow on a player unshielded", BOSS, ON_PLAYER, nullptr, 3, 485, false, 20.0f, false, true, false},
    };
    for (const tCase& c : cases) {
        // The battle sets this mark on a grenade hit and it would stay set for the next case, so
        // it is cleared before each one.
        battle.mGrenadeHitBoss = false;
        SetState(mPlayer, c.mVictimState);
        // The event count stays at 1 in each case and only the event itself changes, so the two
        // type-3 blows in state 485 differ in nothing but the shield.
        mPlayer->mActiveAnimEvents[0] = c.mShielded ? cBattleGrell::ANIM_EVENT_SHIELDED : 0u;
        mPlayer->mActiveAnimEventCount = 1;
        tHitInfo hit;
        hit.mAttacker = c.mBy == PLAYER ? static_cast<cGameActor*>(mPlayer) : mBoss;
        hit.mVictim = c.mOn == ON_BOSS ? static_cast<cGameActor*>(mBoss) : c.mOn == ON_PLAYER ? mPlayer : nullptr;
        // A zombie victim goes in its own field and mVictim stays null, so the battle must cope
        // with a hit that has no victim actor.
        hit.mVictimZombie = c.mOn == ON_ZOMBIE ? zombie : nullptr;
        hit.mWeaponProp = c.mWeapon;
        hit.mAttackType = c.mType;
        hit.mDamage = 20.0f;
        // Starts true, so a false afterwards can only mean that the battle took the reaction away.
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage) << c.mWhat;
        // Being ignored and losing the damage are separate results: the boss's own grenade is
        // ignored with its damage at 0, while the shielded player's blow is ignored with its 20
        // untouched.
        EXPECT_EQ(hit.mIgnored, c.mIgnored) << c.mWhat;
        EXPECT_EQ(hit.mCausesReaction, c.mReaction) << c.mWhat;
        EXPECT_EQ(battle.mGrenadeHitBoss, c.mGrenadeHit) << c.mWhat;
    }
    mPlayer->mActiveAnimEventCount = 0;
}

// While he reloads (his boss state 12) a gun hit does not stagger him, unless he plays state 40.
TEST_F(BattleGrellFightTest, AReloadingBossIsNotStaggeredByTheGun) {
    constexpr int32_t GRELL_KIND = 1;
    cNPCAIBossStateInfo& info = mBoss->GetNPCStatusInfo()->mBossStateInfo;
    // This is a reference into the global state table, so the test edits the shared definition in
    // place; the reset at the end undoes that for later tests.
    tBossStateDef& reload = BossStateDefTable[GRELL_KIND][cBattleGrell::BOSS_STATE_RELOAD];
    reload.mKind = GRELL_KIND;
    reload.mState = cBattleGrell::BOSS_STATE_RELOAD;
    const struct {
        bool mReloading;
        int32_t mAnimState;
        int32_t mType;
        bool mReaction;
    } cases[] = {{true, 0, 4, false}, {true, 40, 4, true}, {true, 0, 3, true}, {false, 0, 4, true}};
    for (const auto& c : cases) {
        // Each case starts from a fresh state record. Without this the last case, which is not
        // reloading, would inherit the reload state of the case before it.
        info.Reset(GRELL_KIND);
        if (c.mReloading) info.EnterState(&reload, 1.0f);
        SetState(mBoss, c.mAnimState);
        tHitInfo hit;
        hit.mAttacker = mPlayer;
        hit.mVictim = mBoss;
        hit.mAttackType = c.mType;
        hit.mDamage = 20.0f;
        hit.mCausesReaction = true;
        Grell().OnHit(hit);
        EXPECT_EQ(hit.mCausesReaction, c.mReaction) << c.mReloading << " " << c.mAnimState << " " << c.mType;
    }
    ResetBossDefinitionsForTest();
}

// The hit's special mark reaches Grell's logic, but a molotov's never does.
TEST_F(BattleGrellFightTest, TheSpecialHitMarkReachesTheLogicButAMolotovsDoesNot) {
    tBattleRecord record;
    record.mScene = &mWorld.Scene();
    // A battle of the test's own, not the manager's. No frame runs for it, so its bosses are
    // registered by hand; otherwise the hit would not be seen as one on its boss.
    cMarkedGrell battle(record);
    battle.RegisterBosses();
    ASSERT_EQ(battle.GetBossActor(0), mBoss);
    // The two hits differ only in the name of the weapon prop, so the name alone decides whether
    // the mark gets through.
    for (const auto& [name, expected] : {std::pair{"Plank", 1}, std::pair{"MolotovBottle", 0}}) {
        tHitInfo hit;
        hit.mFromObject = true;
        hit.mAttacker = mPlayer;
        hit.mVictim = mBoss;
        hit.mWeaponProp = mWorld.MakeProp(name);
        battle.OnHit(hit);
        EXPECT_EQ(battle.mFeed.mSpecialHit, expected) << name;
    }
}

// The boss's machine-gun hits on players while he fires (state 44): the fourth within 1.5 s of the
// one before asks the victim for reaction 7 and tells the logic; a gap of 1.5 s starts again at 1.
TEST_F(BattleGrellFightTest, TheFourthQuickGunHitIsABurst) {
    cBattleGrell& battle = Grell();
    // A hit of type 3, or one in boss state 10, leaves the count alone. The third counted hit
    // comes 0.2 + 0.2 + 0.4 = 0.8 s after the second, still inside the window. The fourth sets the
    // count back to 0, so the next hit is 1 again; a gap of exactly 1.5 s restarts at 1, while 1.4
    // s goes on to 2.
    const struct {
        float mGap;
        int32_t mType;
        int32_t mBossState;
        int32_t mCount;  // after the hit
        bool mBurst;
    } hits[] = {
        {0.0f, 4, 44, 1, false}, {0.5f, 4, 44, 2, false}, {0.2f, 3, 44, 2, false}, {0.2f, 4, 10, 2, false},
        {0.4f, 4, 44, 3, false}, {0.5f, 4, 44, 0, true},  {0.5f, 4, 44, 1, false}, {1.5f, 4, 44, 1, false},
        {1.4f, 4, 44, 2, false},
    };
    int32_t step = 0;
    for (const auto& h : hits) {
        if (h.mGap > 0.0f) Frame(h.mGap);
        SetState(mBoss, h.mBossState);
        // The reaction and both burst flags are wiped before each hit, so a burst from an earlier
        // row can't satisfy a later one; -1 stands for no reaction asked.
        mPlayer->GetStatusInfo().mRequestedReaction = -1;
        battle.mFeed.mBurstReaction[0] = battle.mFeed.mBurstReaction[1] = false;
        Battles().OnPlayerKnockedA(Word(mBoss), Word(mPlayer), 0, h.mType, FloatWord(12.0f), 0);
        EXPECT_EQ(battle.mGunHitCount, h.mCount) << step;
        EXPECT_EQ(mPlayer->GetStatusInfo().mRequestedReaction, h.mBurst ? 7 : -1) << step;
        EXPECT_EQ(battle.mFeed.mBurstReaction[0] && battle.mFeed.mBurstReaction[1], h.mBurst) << step;
        EXPECT_TRUE(battle.mFeed.mHitAPlayer);
        // The last hit type follows each hit, including those the burst count leaves out.
        EXPECT_EQ(battle.mFeed.mLastHitType, h.mType) << step;
        ++step;
    }
}

// The players' hits on the boss: types 2, 4, 7, 11 and 15 are not counted, the fourth counted one
// within 4 s of the one before sets the streak; a gap of 4 s starts again at 1.
TEST_F(BattleGrellFightTest, TheFourthQuickPlayerHitIsAStreak) {
    cBattleGrell& battle = Grell();
    // The five uncounted types and the next blow take 6 x 0.5 = 3.0 s from the first counted hit,
    // inside the 4 s window, so that blow makes 2. A gap of 4.0 s then restarts at 1, and 3.9, 1.0
    // and 1.0 s lead to the fourth, which sets the streak and returns the count to 0.
    const struct {
        float mGap;
        int32_t mType;
        int32_t mCount;
        bool mStreak;
    } hits[] = {
        {0.0f, 0, 1, false}, {0.5f, 2, 1, false}, {0.5f, 4, 1, false}, {0.5f, 7, 1, false}, {0.5f, 11, 1, false},
        {0.5f, 15, 1, false}, {0.5f, 3, 2, false}, {4.0f, 3, 1, false}, {3.9f, 3, 2, false}, {1.0f, 3, 3, false},
        {1.0f, 3, 0, true},
    };
    int32_t step = 0;
    for (const auto& h : hits) {
        if (h.mGap > 0.0f) Frame(h.mGap);
        battle.mFeed.mStreak = false;
        Battles().OnWeaponHitObjectB(mPlayer, mBoss, nullptr, h.mType, 0.0f, nullptr);
        EXPECT_EQ(battle.mPlayerHitCount, h.mCount) << step;
        EXPECT_EQ(battle.mFeed.mStreak, h.mStreak) << step;
        // The feed has a timer of its own for the players' hits, 7 s long, which is separate from
        // the 4 s window that decides the streak.
        EXPECT_FLOAT_EQ(battle.mFeed.mPlayerHitTimer.mLength, 7.0f);
        ++step;
    }
}

// The grenade the boss throws is in flight until an explosive of his goes off; another's changes nothing.
TEST_F(BattleGrellFightTest, TheBossesGrenadeIsInFlightUntilHisExplosiveGoesOff) {
    tGrellBattleFeed& feed = Grell().mFeed;
    cDynamicProp* grenade = mWorld.MakeProp("GrellGrenade");
    // The player's throw of the same prop comes first, while nothing is in flight, so the flag
    // staying false shows that the thrower decides and not the prop.
    Battles().OnPropThrown(Word(mPlayer), Word(grenade));
    EXPECT_FALSE(feed.mPropInFlight) << "not his throw";
    Battles().OnPropThrown(Word(mBoss), Word(grenade));
    EXPECT_TRUE(feed.mPropInFlight);
    EXPECT_TRUE(feed.mPropThrown);
    EXPECT_EQ(feed.mThrownProp.Get(), grenade);
    Battles().OnNotify132(Word(mPlayer), 0);
    EXPECT_TRUE(feed.mPropInFlight) << "not his explosive";
    Battles().OnNotify132(Word(mBoss), 0);
    EXPECT_FALSE(feed.mPropInFlight);
    EXPECT_EQ(feed.mThrownProp.Get(), nullptr);
}

// The end of the animation goal the boss's cue armed cuts the camera two frames later, unless the
// local player plays the event that keeps the camera, and tells the game the cue is done (the camera
// goes back to its default mode); an end without a cue does nothing. Both come through the game's events.
TEST_F(BattleGrellFightTest, TheCuedGoalsEndCutsTheCameraTwoFramesLater) {
    cBattleGrell& battle = Grell();
    cCameraDirector* director = mWorld.Scene().GetCameraDirector();
    ASSERT_NE(director, nullptr);
    ASSERT_NE(director->GetCameraManager(), nullptr);
    auto cue = [&](const cGameActor* actor) { Battles().OnNotify77(Word(actor), 0, 0); };
    auto goalDone = [&](const cGameActor* actor) { Battles().OnNotify186(Word(actor)); };
    // The camera starts in a mode other than its default, so the return to the default later on is
    // a visible sign that the cue was reported done.
    director->SetMode(cCameraDirector::MODE_WATCH);
    goalDone(mBoss);
    EXPECT_EQ(battle.mSnapCountdown, 0) << "no cue";
    cue(mPlayer);
    goalDone(mBoss);
    EXPECT_EQ(battle.mSnapCountdown, 0) << "not his cue";
    EXPECT_EQ(director->GetMode(), cCameraDirector::MODE_WATCH) << "no cue done";
    mPlayer->mActiveAnimEvents[0] = cBattleGrell::ANIM_EVENT_NO_SNAP;
    mPlayer->mActiveAnimEventCount = 1;
    cue(mBoss);
    goalDone(mBoss);
    EXPECT_EQ(battle.mSnapCountdown, 0) << "the player keeps the camera";
    // The goal's end uses up the cue even when the cut is held back, so a new cue is needed before
    // the next end can cut the camera.
    EXPECT_FALSE(battle.mCueArmed);
    EXPECT_EQ(director->GetMode(), director->GetDefaultMode()) << "the cue is done all the same";
    mPlayer->mActiveAnimEventCount = 0;
    cue(mBoss);
    goalDone(mBoss);
    // The count goes from 2 to 1 to 0, one step per frame, and the snap is asked for only in the
    // frame that reaches 0.
    EXPECT_EQ(battle.mSnapCountdown, 2);
    Frame(0.1f);
    EXPECT_EQ(battle.mSnapCountdown, 1);
    EXPECT_FALSE(director->GetCameraManager()->IsSnapPending());
    Frame(0.1f);
    EXPECT_EQ(battle.mSnapCountdown, 0);
    EXPECT_TRUE(director->GetCameraManager()->IsSnapPending());
}

// The damage the logic counts against its cap, and its window of recent damage.
TEST_F(BattleGrellFightTest, TheDamageCapCutsTheCountedDamage) {
    tGrellBattleFeed& feed = Grell().mFeed;
    // With a cap of 60 and 50 already counted there is room for 10: the first hit of 20 counts as
    // 10 and the second as 0. The window of recent damage still takes both in full, 20 + 20 = 40.
    feed.mDamageCap = 60.0f;
    feed.mDamageTotal = 50.0f;
    for (const auto& [damage, counted, total, windowHits] :
         {std::tuple{20.0f, 10.0f, 60.0f, 1}, std::tuple{20.0f, 0.0f, 60.0f, 2}}) {
        Battles().OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 3, damage, nullptr);
        EXPECT_FLOAT_EQ(feed.mLastDamage, counted);
        EXPECT_FLOAT_EQ(feed.mDamageTotal, total);
        EXPECT_EQ(feed.mWindowHitCount, windowHits);
    }
    EXPECT_FLOAT_EQ(feed.mWindowDamageSum, 40.0f) << "the hit itself is not cut";
    EXPECT_FLOAT_EQ(feed.mDamageWindow.mLength, 2.75f);
    EXPECT_FLOAT_EQ(feed.mDamageTimer.mLength, 3.0f);
    // A negative cap turns the limit off: the total already stands at 60, yet the next hit counts
    // with its whole 25.
    feed.mDamageCap = -1.0f;
    Battles().OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 3, 25.0f, nullptr);
    EXPECT_FLOAT_EQ(feed.mLastDamage, 25.0f) << "no cap";
}

}  // namespace
