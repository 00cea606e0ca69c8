// The hangman battle on a game scene: it waits only on its boss when the weapon props are missing, owns
// the noose from its first registration to its end or suspension and keeps it above the ground, follows
// the registered boss's noose grapple, reshapes the hits between the boss and the players, and performs
// the disarm its event carries (on both machines of a session too).
#include "source/common/ai/battlemanager/battlehangman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/particlechainobject.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/assignments/npcaihangmanlogic.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// What the scene's broadcast manager sent: the type, the detach's state, the disarm's impulse and flag.
struct tSent {
    int32_t mType;
    int32_t mState;
    COORD3 mImpulse;
    bool mWithImpulse;
};
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, -1, COORD3(0.0f, 0.0f, 0.0f), false};
    if (const auto* detach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        sent.mState = detach->mState;
    if (const auto* disarm = dynamic_cast<const cHangmanDisarmBroadcastEvent*>(&event)) {
        sent.mImpulse = disarm->mImpulseVelocity;
        sent.mWithImpulse = disarm->mPlayEffect;
    }
    Sent().push_back(sent);
}
int32_t CountSent(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : Sent()) count += sent.mType == type ? 1 : 0;
    return count;
}

constexpr int32_t HANGMAN = cBattleManager::BATTLE_HANGMAN;
constexpr int32_t HANGMAN_LEVEL = 42;

class cBossCharacter : public cNPCItem {
public:
    explicit cBossCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
        mBossType = 5;
    }
};

class BattleHangmanTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(HANGMAN_LEVEL, 0, 0, 0, 0);
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override { mWorld.Broadcasts().SetSendObserver(nullptr); }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    cBattleHangman& Hangman() { return *static_cast<cBattleHangman*>(Battles().mBattles[HANGMAN]); }
    cNPCActor* SpawnBoss(cNPCItem* definition = nullptr, int32_t slot = 2) {
        tSpawnNPCRequest request;
        request.mCharacter = definition != nullptr ? definition : &mBossDefinition;
        request.mRequestedSlot = slot;
        cNPCActor* boss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        if (boss != nullptr) boss->mControlState = 2;
        return boss;
    }
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
    }
    cDynamicProp* Hold(cGameActor& actor, const cBaseItem* item, const char* name) {
        cDynamicProp* prop = mWorld.MakeProp(name, item);
        if (prop != nullptr) actor.GetStatusInfo().SetHeldObjectByBone(prop, BONE_RIGHT_HAND_PROP);
        return prop;
    }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cGameServices mServices{mWorld.Scene()};
    cBossCharacter mBossDefinition{"boss_hangman"};
    std::unique_ptr<cPlayerWeaponItem> mBat = testsupport::MakeItem<cPlayerWeaponItem>("BaseballBat");
    std::unique_ptr<cUtilityItem> mCrate = testsupport::MakeItem<cUtilityItem>("Crate");
};

// Without the club's and the gun's props the battle waits on its boss alone, gives nothing to it and
// readies once it is there; the noose is made once, hidden, switched off, and goes with the end and
// with a suspension.
TEST_F(BattleHangmanTest, WaitsOnlyOnItsBossAndOwnsTheNooseFromItsFirstRegistrationToItsEnd) {
    cBattleHangman& battle = Hangman();
    EXPECT_TRUE(battle.UsesGrappleMeter());
    EXPECT_TRUE(battle.UsesBattleCamera());
    EXPECT_NEAR(battle.mPlayerStartPos[0].x, -203.6f, 1e-4f);
    EXPECT_NEAR(battle.mPlayerStartPos[0].y, gHangmanBossTuning.mHangmanGroundHeight, 1e-4f);
    EXPECT_NEAR(battle.mPlayerStartHeading[0], -2.7f, 1e-4f);
    Battles().StartBattle(HANGMAN, 1);
    cHangmanNooseRig* noose = battle.GetNooseRig();
    ASSERT_NE(noose, nullptr);
    EXPECT_EQ(noose->mHidden, 1);
    EXPECT_EQ(noose->mDisabled, 1);
    EXPECT_FLOAT_EQ(noose->mGroundHeight, -7.4f);
    Frame(0.1f);
    EXPECT_FALSE(battle.mReady) << "no boss yet";
    EXPECT_EQ(battle.GetNooseRig(), noose) << "made once";
    // Spawned before its AI takes it over, as the running game's are: its kind counts once it does.
    cNPCActor* boss = SpawnBoss();
    ASSERT_NE(boss, nullptr);
    boss->mControlState = 0;
    Frame(0.1f);
    EXPECT_EQ(battle.mBosses[0].mBossKind, tBattleBossSlot::KIND_NONE);
    EXPECT_FALSE(battle.mReady);
    boss->mControlState = 2;
    Frame(0.1f);
    EXPECT_TRUE(battle.mReady);
    EXPECT_EQ(battle.mBosses[0].mBossKind, 5);
    EXPECT_EQ(battle.GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED) << "the boss is alive";
    EXPECT_EQ(battle.GetWeapon(cBattleHangman::WEAPON_CLUB), nullptr);
    EXPECT_EQ(battle.GetWeapon(cBattleHangman::WEAPON_GUN), nullptr);
    Battles().OnProfileReset();
    EXPECT_EQ(battle.mState, cBattleInterface::STATE_SUSPENDED);
    EXPECT_EQ(battle.GetNooseRig(), nullptr) << "gone with the suspension";
    Battles().OnWorldReady();
    Frame(0.1f);
    ASSERT_NE(battle.GetNooseRig(), nullptr) << "made again by the next registration";
    Battles().EndBattleByIndex(HANGMAN);
    EXPECT_EQ(battle.GetNooseRig(), nullptr);
}

// A point pushed below the ground and left to fall is raised to it on the next step, on every rope.
TEST_F(BattleHangmanTest, TheNoosesPointsNeverFallBelowTheGround) {
    Battles().StartBattle(HANGMAN, 1);
    cHangmanNooseRig* noose = Hangman().GetNooseRig();
    ASSERT_NE(noose, nullptr);
    const float ground = noose->mGroundHeight;
    for (int32_t r = 0; r < cHangmanNooseRig::NUM_ROPES; ++r) {
        cParticleChainObject* rope = noose->GetRope(r);
        for (int32_t i = 0; i < rope->GetNumParticles(); ++i)
            if (!rope->IsPinned(i)) rope->SetParticlePosition(i, COORD3(0.0f, ground - 3.0f, 0.0f));
    }
    for (int32_t frame = 0; frame < 3; ++frame) noose->Step(1.0f / 30.0f);
    for (int32_t r = 0; r < cHangmanNooseRig::NUM_ROPES; ++r) {
        const cParticleChainObject* rope = noose->GetRope(r);
        for (int32_t i = 0; i < rope->GetNumParticles(); ++i) {
            COORD3 at;
            rope->GetParticlePosition(at, i);
            if (!rope->IsPinned(i)) { EXPECT_GE(at.y, ground - 1e-4f) << "rope " << r << " point " << i; }
        }
    }
    Battles().EndBattleByIndex(HANGMAN);
}

// The noose's drawing: the ropes each draw mode draws, with both ends or without the last links, as
// segments of the noose's width along each link; a hidden noose draws nothing.
TEST_F(BattleHangmanTest, TheNooseDrawsTheRopesOfItsDrawModeAsSegmentsOfItsWidth) {
    cBattleHangman& battle = Hangman();
    Battles().StartBattle(HANGMAN, 1);
    cHangmanNooseRig* noose = battle.GetNooseRig();
    ASSERT_NE(noose, nullptr);
    EXPECT_EQ(battle.DrawNoose(), 0) << "made hidden";
    noose->mHidden = 0;
    // Links: hands 41, loop 24, twirl 17, throw 119, bound 119, leash 17.
    struct tCase {
        int32_t mMode;
        bool mBothEnds;
        int32_t mSegments;
    } const cases[] = {
        {cHangmanNooseRig::MODE_IDLE, true, 65},       {cHangmanNooseRig::MODE_LAUNCHED, true, 184},
        {cHangmanNooseRig::MODE_TWIRLING, true, 82},   {cHangmanNooseRig::MODE_BOUND, true, 184},
        {cHangmanNooseRig::MODE_LEASHED, true, 82},    {cHangmanNooseRig::MODE_IDLE, false, 63},
        {cHangmanNooseRig::MODE_LAUNCHED, false, 181}, {cHangmanNooseRig::MODE_LEASHED, false, 79},
    };
    for (const tCase& c : cases) {
        noose->mMode = c.mMode;
        battle.mNooseDrawBothEnds = c.mBothEnds;
        EXPECT_EQ(battle.DrawNoose(), c.mSegments) << "mode " << c.mMode << ", both ends " << c.mBothEnds;
    }
    // The first segment lies along the hands rope's first link, 0.13 wide.
    battle.mNooseDrawBothEnds = true;
    ASSERT_GT(battle.DrawNoose(), 0);
    COORD3 from, to;
    noose->GetRope(0)->GetParticlePosition(from, 0);
    noose->GetRope(0)->GetParticlePosition(to, 1);
    const MATRIX44& first = battle.GetNooseSegments()[0];
    EXPECT_NEAR(first.TransformVector(COORD3(1.0f, 0.0f, 0.0f)).Length(), 0.13f, 1e-5f);
    EXPECT_NEAR(first.TransformVector(COORD3(0.0f, 1.0f, 0.0f)).Length(), 0.13f, 1e-5f);
    const COORD3 along = first.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR((along - (to - from)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((first.GetTranslation() - from).Length(), 0.0f, 1e-5f);
    noose->mHidden = 1;
    EXPECT_EQ(battle.DrawNoose(), 0);
    Battles().EndBattleByIndex(HANGMAN);
}

// The grapple events of the registered boss start and end the grapple; another boss's are ignored.
TEST_F(BattleHangmanTest, TheRegisteredBossesGrappleIsFollowedAndAnotherBossesIgnored) {
    cNPCActor* boss = SpawnBoss();
    ASSERT_NE(boss, nullptr);
    cBattleHangman& battle = Hangman();
    Battles().StartBattle(HANGMAN, 1);
    Frame(0.1f);
    ASSERT_EQ(battle.GetBossActor(0), boss);
    gametest::cTestActor victim(mWorld);
    gametest::cTestActor other(mWorld);
    const auto word = [](const void* actor) { return reinterpret_cast<tAIWord>(actor); };
    Battles().OnBossGrappleStart(word(&victim), word(&other));
    EXPECT_FALSE(battle.mGrappleActive);
    Battles().OnBossGrappleStart(word(&victim), word(boss));
    EXPECT_TRUE(battle.mGrappleActive);
    EXPECT_EQ(battle.GetGrappleVictim(), &victim);
    EXPECT_EQ(battle.mBossGrappleState, 1);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(battle.mGrappleFrames, 2);
    Battles().OnBossGrappleEnd(word(&victim), word(&other), 3);
    EXPECT_TRUE(battle.mGrappleActive);
    Battles().OnBossGrappleEnd(word(&victim), word(boss), 4);
    EXPECT_FALSE(battle.mGrappleActive);
    EXPECT_EQ(battle.mGrappleFrames, 0);
    EXPECT_EQ(battle.mBossGrappleState, 4);
    Battles().EndBattleByIndex(HANGMAN);
}

// The hit rules between the boss and the players, one hit each.
TEST_F(BattleHangmanTest, TheHitRulesBetweenTheBossAndThePlayers) {
    cNPCActor* boss = SpawnBoss();
    ASSERT_NE(boss, nullptr);
    boss->GetStatusInfo().SetHealth(100.0f);
    // Running, so that the disarm its event carries is performed here.
    cBattleHangman& battle = Hangman();
    Battles().StartBattle(HANGMAN, 1);
    ASSERT_EQ(battle.GetBossActor(0), boss);
    cPlayerActor& player = *mWorld.ActivePlayer(0);
    player.SetHeading(0.0f);
    cBossCharacter helper("helper");
    cNPCActor* npcActor = SpawnBoss(&helper, 3);
    ASSERT_NE(npcActor, nullptr);
    cNPCActor& npc = *npcActor;
    cDynamicProp* thrown = mWorld.MakeProp("Brick");
    enum eHeld { NOTHING, BAT, CRATE };
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        cProp* mSource;
        int32_t mType;
        eHeld mHeld;
        bool mCounts;
        int32_t mRecentHits;  // landed on the boss before the hit
        int32_t mVictimState;
        float mDamage;  // after the rules, of 20
        bool mReaction;
        bool mFirstFlag;
        bool mSecondFlag;
        int32_t mLastBossHitType;
        bool mDisarmed;
    } cases[] = {
        {"an object on the boss", &player, boss, thrown, 0, NOTHING, true, 0, 0, 20.0f, false, true, false, 36, false},
        {"the boss's grapple hit on a batsman", boss, &player, nullptr, 4, BAT, true, 0, 0, 0.0f, false, false, false,
         36, true},
        {"the boss's grapple hit on a crate carrier", boss, &player, nullptr, 4, CRATE, true, 0, 0, 20.0f, true, false,
         false, 36, false},
        {"the boss's grapple hit on empty hands", boss, &player, nullptr, 4, NOTHING, true, 0, 0, 20.0f, true, false,
         false, 36, false},
        {"the boss's other hit on a batsman", boss, &player, nullptr, 3, BAT, true, 0, 0, 20.0f, true, false, false, 36,
         false},
        {"a counted player hit on the boss", &player, boss, nullptr, 7, NOTHING, true, 0, 0, 20.0f, true, false, false,
         7, false},
        {"a repeated player hit on the boss", &player, boss, nullptr, 7, NOTHING, false, 0, 0, 20.0f, true, false,
         false, 36, false},
        {"an NPC's grapple hit on a boss hit twice", &npc, boss, nullptr, 4, NOTHING, true, 2, 0, 20.0f, false, false,
         false, 36, false},
        {"an NPC's grapple hit on a boss hit once", &npc, boss, nullptr, 4, NOTHING, true, 1, 0, 20.0f, true, false,
         false, 36, false},
        {"the boss on a victim in state 480", boss, &player, nullptr, 3, NOTHING, true, 0, 480, 10.0f, false, false,
         true, 36, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        battle.mLastBossHitType = cBattleHangman::NO_HIT_TYPE;
        battle.mLastObjectHitTime = -1.0f;
        mWorld.Scene().SetElapsedSeconds(10.0f);
        player.GetStatusInfo().ClearHandSlots();
        cDynamicProp* held = c.mHeld == BAT     ? Hold(player, mBat.get(), "BaseballBat")
                             : c.mHeld == CRATE ? Hold(player, mCrate.get(), "Crate")
                                                : nullptr;
        tTimedEntryList& landed = boss->GetNPCStatusInfo()->mBossStateInfo.mCandidates[0].mFirstList;
        landed = tTimedEntryList();
        for (int32_t i = 0; i < c.mRecentHits; ++i) landed.Add(9.5f, 5.0f, 3, 1.0f);
        // The recent hits are counted on the boss's own clock.
        boss->GetNPCStatusInfo()->mBossStateInfo.mClock = 10.0f;
        c.mVictim->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = c.mVictimState;
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mSource = c.mSource;
        hit.mAttackType = c.mType;
        hit.mDamage = 20.0f;
        hit.mCausesReaction = true;
        battle.mHitCounts = c.mCounts;
        Sent().clear();
        battle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage);
        EXPECT_EQ(hit.mCausesReaction, c.mReaction);
        EXPECT_EQ(hit.mReactionBlocked, c.mFirstFlag);
        EXPECT_EQ(hit.mForceDamage, c.mSecondFlag);
        EXPECT_EQ(battle.mLastBossHitType, c.mLastBossHitType);
        EXPECT_EQ(battle.mLastObjectHitTime, c.mSource != nullptr ? 10.0f : -1.0f);
        // Sent with the push along heading 0, and performed here: the weapon's detach follows.
        EXPECT_EQ(CountSent(cHangmanDisarmBroadcastEvent::TYPE), c.mDisarmed ? 1 : 0);
        EXPECT_EQ(CountSent(cPlayerAttachToObjectDataBroadcastEvent::TYPE), c.mDisarmed ? 1 : 0);
        if (c.mDisarmed && !Sent().empty()) {
            EXPECT_NEAR(Sent()[0].mImpulse.y, 4.0f, 1e-4f);
            EXPECT_NEAR(Sent()[0].mImpulse.z, 5.0f, 1e-4f);
            EXPECT_TRUE(Sent()[0].mWithImpulse);
        }
        player.GetStatusInfo().ClearHandSlots();
        (void)held;
        c.mVictim->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 0;
    }
    Battles().EndBattleByIndex(HANGMAN);
}

// The boss dying after a counted grapple hit of a player marks it once, until the next reset.
TEST_F(BattleHangmanTest, TheBossKilledAfterAPlayersGrappleHitIsMarkedUntilTheReset) {
    cNPCActor* boss = SpawnBoss();
    ASSERT_NE(boss, nullptr);
    boss->GetStatusInfo().SetHealth(100.0f);
    cBattleHangman battle(&mWorld.Scene());
    battle.mBosses[0] = {true, tActorHandle::Of(boss), 5};
    gametest::cTestActor player(mWorld);
    tHitInfo hit;
    hit.mAttacker = &player;
    hit.mVictim = boss;
    hit.mAttackType = 4;
    battle.mHitCounts = true;
    battle.OnHit(hit);
    battle.UpdateBattle(0.1f);
    EXPECT_FALSE(battle.mKilledByType4) << "alive";
    boss->GetStatusInfo().SetHealth(0.0f);
    battle.UpdateBattle(0.1f);
    EXPECT_TRUE(battle.mKilledByType4);
    battle.Reset();
    EXPECT_FALSE(battle.mKilledByType4);
    EXPECT_EQ(battle.mLastBossHitType, 36);
}

// The disarm as its event performs it: the weapon's detach and the victim's disarmed action; an actor
// out of play or a push that is no number is dropped with a log line. Without the impulse the disarm
// takes whatever is held; with nothing held there is none.
TEST_F(BattleHangmanTest, TheDisarmEventDetachesAndDropsWhatIsNotInPlay) {
    cBattleHangman& battle = Hangman();
    Battles().StartBattle(HANGMAN, 1);
    cPlayerActor* player = mWorld.ActivePlayer(0);
    cDynamicProp* bat = Hold(*player, mBat.get(), "BaseballBat");
    ASSERT_NE(bat, nullptr);
    gametest::cTestActor outside(mWorld);
    Hold(outside, mBat.get(), "BaseballBat");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Sent().clear();
    testing::internal::CaptureStdout();
    battle.PerformDisarm(&outside, COORD3(0.0f, 4.0f, 5.0f), true);
    battle.PerformDisarm(player, COORD3(nan, 4.0f, 5.0f), true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(log.find("HangmanDisarm: victim out of play or impulse not finite, dropped"), std::string::npos) << log;
    battle.PerformDisarm(player, COORD3(0.0f, 4.0f, 5.0f), true);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].mType, cPlayerAttachToObjectDataBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mState, 4) << "the detach";
    EXPECT_EQ(Sent()[1].mType, cActorScriptInfoBroadcastEvent::TYPE) << "the disarmed action";
    player->GetStatusInfo().ClearHandSlots();
    Hold(*player, mCrate.get(), "Crate");
    Sent().clear();
    EXPECT_FALSE(battle.RequestDisarm(player, true)) << "a crate is no weapon";
    EXPECT_TRUE(battle.RequestDisarm(player, false));
    ASSERT_GE(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cHangmanDisarmBroadcastEvent::TYPE);
    EXPECT_FALSE(Sent()[0].mWithImpulse);
    EXPECT_EQ(Sent()[0].mImpulse.y, 0.0f);
    player->GetStatusInfo().ClearHandSlots();
    EXPECT_FALSE(battle.RequestDisarm(player, false)) << "nothing held";
    Battles().EndBattleByIndex(HANGMAN);
}

// The noose holds its victim 0.25 back from the boss's hand against the pull; a pull of no length (or
// none that is a number) takes his facing. The victim's pending scripted action is placed there across
// the ground and turned to face it only from within 45 degrees.
TEST_F(BattleHangmanTest, TheNooseHoldsItsVictimBackFromTheHandAndTurnsItOnlyFromNearby) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const COORD3 hand(1.0f, 2.0f, 3.0f);
    struct tPointCase {
        const char* mWhat;
        COORD3 mPull;
        float mHeading;
        COORD3 mPoint;
    } const pointCases[] = {
        {"along the pull", {0.0f, 0.0f, 4.0f}, 0.0f, {1.0f, 2.0f, 2.75f}},
        {"a slanted pull", {3.0f, 0.0f, -4.0f}, 0.0f, {0.85f, 2.0f, 3.2f}},
        {"no pull: his facing", {0.0f, 0.0f, 0.0f}, 1.5707964f, {0.75f, 2.0f, 3.0f}},
        {"a pull of no number: his facing", {nan, 0.0f, 1.0f}, 3.1415927f, {1.0f, 2.0f, 3.25f}},
    };
    for (const tPointCase& c : pointCases) {
        const COORD3 at = cBattleHangman::NooseHoldPoint(hand, c.mPull, c.mHeading);
        EXPECT_NEAR(at.x, c.mPoint.x, 1e-4f) << c.mWhat;
        EXPECT_NEAR(at.y, c.mPoint.y, 1e-4f) << c.mWhat;
        EXPECT_NEAR(at.z, c.mPoint.z, 1e-4f) << c.mWhat;
    }

    cBattleHangman& battle = Hangman();
    gametest::cTestActor victim(mWorld);
    EXPECT_FALSE(battle.PositionVictimForNoose(&victim, COORD3(0.0f, 0.0f, 1.0f))) << "no boss";
    cNPCActor* boss = SpawnBoss();
    ASSERT_NE(boss, nullptr);
    Battles().StartBattle(HANGMAN, 1);
    Frame(0.1f);
    ASSERT_EQ(battle.GetBossActor(0), boss);
    boss->SetHeading(0.0f);
    const COORD3 point = cBattleHangman::NooseHoldPoint(
        BossUtilGetBonePosition(boss, cHangmanNooseRig::BONE_RIGHT_HAND), COORD3(0.0f, 0.0f, -1.0f), 0.0f);
    victim.SetPosition(point + COORD3(0.0f, 0.0f, 3.0f));
    EXPECT_FALSE(battle.PositionVictimForNoose(&victim, COORD3(0.0f, 0.0f, -1.0f))) << "no scripted action";
    struct tTurnCase {
        const char* mWhat;
        float mHeading;
        float mTurned;
    } const turnCases[] = {
        {"facing the point", 3.1415927f, 3.1415927f},
        {"40 degrees off", 3.1415927f - 0.6981317f, 3.1415927f},
        {"50 degrees off: not turned", 3.1415927f - 0.8726646f, -99999.0f},
        {"facing away: not turned", 0.0f, -99999.0f},
    };
    for (const tTurnCase& c : turnCases) {
        victim.SetHeading(c.mHeading);
        victim.GetStatusInfo().ClearAnimRequest();
        victim.GetStatusInfo().SetAnimRequest(480, nullptr, nullptr, 0, 0.0f, -99999.0f, 0.0f, -99999.0f, 0);
        ASSERT_TRUE(battle.PositionVictimForNoose(&victim, COORD3(0.0f, 0.0f, -1.0f))) << c.mWhat;
        const cAnimRequest& request = victim.GetStatusInfo().mAnimRequest;
        EXPECT_NEAR(request.mPosition.x, point.x, 1e-4f) << c.mWhat;
        EXPECT_NEAR(request.mPosition.z, point.z, 1e-4f) << c.mWhat;
        EXPECT_NEAR(request.mPosition.y, victim.GetPosition().y, 1e-4f) << "its own height: " << c.mWhat;
        if (c.mTurned == cAnimRequest::UNSET)
            EXPECT_EQ(request.mHeading, cAnimRequest::UNSET) << c.mWhat;
        else
            EXPECT_NEAR(std::fabs(WrapAngle(request.mHeading)), std::fabs(c.mTurned), 1e-3f) << c.mWhat;
    }
    victim.GetStatusInfo().ClearAnimRequest();
    Battles().EndBattleByIndex(HANGMAN);
}

// The pull above 50 lifts the held victim towards the gallows at the rope's drag speed and asks the boss
// for his pulling state; once risen more than 2 above him the victim is disarmed, once. A pull that ends
// restarts his shoot cool-down and hands the next state back to his logic.
TEST_F(BattleHangmanTest, ThePullLiftsTheVictimTowardsTheGallowsDisarmsItOnceAndRestartsTheShootCooldown) {
    cBattleHangman& battle = Hangman();
    cNPCActor* boss = SpawnBoss();
    ASSERT_NE(boss, nullptr);
    Battles().StartBattle(HANGMAN, 1);
    Frame(0.1f);
    ASSERT_EQ(battle.GetBossActor(0), boss);
    boss->GetNPCStatusInfo()->mBossStateInfo.Reset(cBattleHangman::BOSS_KIND);
    boss->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cPlayerActor* player = mWorld.ActivePlayer(0);
    player->SetPosition(COORD3(0.0f, 0.0f, 2.0f));
    ASSERT_NE(Hold(*player, mBat.get(), "BaseballBat"), nullptr);
    player->GetStatusInfo().SetAnimRequest(480, nullptr, nullptr, 0, 0.0f, 0.0f, 2.0f, 0.0f, 0);
    cDynamicProp* gallows = mWorld.MakeProp("Gallows", mCrate.get());
    ASSERT_NE(gallows, nullptr);
    gallows->mTransform->mPosition = COORD3(0.0f, 10.0f, 2.0f);
    battle.SetGallowsProp(gallows->GetInstanceId());
    const float dt = 2.0f / gHangmanBossTuning.mNooseRopeDragSpeed;  // two units a step

    EXPECT_EQ(battle.UpdateNoosePull(player, 50.0f, dt, false), cBattleHangman::PULL_NONE) << "50 is no pull";
    Sent().clear();
    struct tStep {
        float mPull;
        int32_t mResult;
        float mHeight;  // of the scripted position
        int32_t mDisarms;
    } const steps[] = {
        {60.0f, cBattleHangman::PULL_LIFTING, 2.0f, 0},  // risen 2: not more than 2
        {60.0f, cBattleHangman::PULL_LIFTING, 4.0f, 1}, {60.0f, cBattleHangman::PULL_LIFTING, 6.0f, 1},  // once a pull
        {10.0f, cBattleHangman::PULL_ENDED, 6.0f, 1},   {10.0f, cBattleHangman::PULL_NONE, 6.0f, 1},
    };
    for (const tStep& step : steps) {
        EXPECT_EQ(battle.UpdateNoosePull(player, step.mPull, dt, false), step.mResult) << step.mHeight;
        EXPECT_NEAR(player->GetStatusInfo().mAnimRequest.mPosition.y, step.mHeight, 1e-3f);
        EXPECT_EQ(CountSent(cHangmanDisarmBroadcastEvent::TYPE), step.mDisarms) << step.mHeight;
    }
    EXPECT_GE(CountSent(cActorScriptInfoBroadcastEvent::TYPE), 1) << "the boss's pulling state";
    const auto* block = static_cast<const cNPCAIHangmanStateData*>(
        boss->GetNPCStatusInfo()->mBossStateInfo.GetKindBlock(cBattleHangman::BOSS_KIND));
    ASSERT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(block->mShootCooldown.mElapsed, 0.0f);
    EXPECT_FLOAT_EQ(block->mShootCooldown.mLimit, 4.0f);
    // The logic may ask for the disarm before the rise.
    player->GetStatusInfo().mAnimRequest.mPosition.y = 0.0f;
    if (player->GetStatusInfo().GetHeldObject() == nullptr) Hold(*player, mBat.get(), "BaseballBat");
    Sent().clear();
    EXPECT_EQ(battle.UpdateNoosePull(player, 60.0f, 0.0f, true), cBattleHangman::PULL_LIFTING);
    EXPECT_EQ(CountSent(cHangmanDisarmBroadcastEvent::TYPE), 1);
    player->GetStatusInfo().ClearAnimRequest();
    player->GetStatusInfo().ClearHandSlots();
    Battles().EndBattleByIndex(HANGMAN);
}

// The two hangman events as a peer may send them, with the battle running: a noose action outside the
// seven or an attach without its actors changes nothing, a launch that is no number is refused and
// leaves every point finite; a disarm of an unresolved actor is dropped with its log line, and one
// whose push was sent as no number arrives finite and takes the weapon out of the hand as a sound one.
TEST_F(BattleHangmanTest, ThePeersNooseAndDisarmEventsAreBoundedResolvedAndFinite) {
    Battles().StartBattle(HANGMAN, 1);
    cHangmanNooseRig* noose = Hangman().GetNooseRig();
    ASSERT_NE(noose, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct tNooseCase {
        const char* mWhat;
        int32_t mAction;
        COORD3 mDirection;
        float mSpeed;
        int32_t mMode;
        float mHookSpeed;
    } const nooseCases[] = {
        {"an action past the seven", 7, {0.0f, 0.0f, 1.0f}, 5.0f, cHangmanNooseRig::MODE_IDLE, 0.0f},
        {"a negative action", -1, {0.0f, 0.0f, 1.0f}, 5.0f, cHangmanNooseRig::MODE_IDLE, 0.0f},
        {"an attach without its actors", cHangmanNooseRig::ACTION_ATTACH, {}, 0.0f, cHangmanNooseRig::MODE_IDLE, 0.0f},
        {"a launch towards no number",
         cHangmanNooseRig::ACTION_LAUNCH,
         {nan, 0.0f, 1.0f},
         5.0f,
         cHangmanNooseRig::MODE_IDLE,
         0.0f},
        {"a launch at an endless speed",
         cHangmanNooseRig::ACTION_LAUNCH,
         {0.0f, 0.0f, 1.0f},
         inf,
         cHangmanNooseRig::MODE_IDLE,
         0.0f},
        {"a sound launch",
         cHangmanNooseRig::ACTION_LAUNCH,
         {0.0f, 0.0f, 2.0f},
         5.0f,
         cHangmanNooseRig::MODE_LAUNCHED,
         5.0f},
    };
    for (const tNooseCase& c : nooseCases) {
        cHangmanNooseActionBroadcastEvent event;
        event.mAction = c.mAction;
        event.mLaunchDirection = c.mDirection;
        event.mLaunchSpeed = c.mSpeed;
        mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
        EXPECT_EQ(noose->mMode, c.mMode) << c.mWhat;
        EXPECT_EQ(noose->mHolder, nullptr) << c.mWhat;
        EXPECT_NEAR(noose->mHookVelocity.Length(), c.mHookSpeed, 1e-4f) << c.mWhat;
    }
    for (int32_t frame = 0; frame < 2; ++frame) Frame(1.0f / 30.0f);
    for (int32_t r = 0; r < cHangmanNooseRig::NUM_ROPES; ++r) {
        const cParticleChainObject* rope = noose->GetRope(r);
        for (int32_t i = 0; i < rope->GetNumParticles(); ++i) {
            COORD3 at;
            rope->GetParticlePosition(at, i);
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << r << "," << i;
        }
    }

    cPlayerActor* player = mWorld.ActivePlayer(0);
    player->mRole = ROLE_PLAYER;
    cDynamicProp* bat = mWorld.MakeProp("BaseballBat", mBat.get());
    ASSERT_NE(bat, nullptr);
    bat->mAttachBone = BONE_RIGHT_HAND_PROP;
    mWorld.Scene().GetAIManager()->GetAttachmentManager()->OnActorTakesObject(player, bat);
    ASSERT_EQ(player->GetStatusInfo().GetHeldObject(), bat);
    struct tDisarmCase {
        const char* mWhat;
        cGameActor* mVictim;
        COORD3 mImpulse;
        bool mDropped;
    } const disarmCases[] = {
        {"an actor that did not resolve", nullptr, {0.0f, 4.0f, 5.0f}, true},
        // The push travels packed, which carries only numbers: it arrives finite.
        {"a push sent as no number", player, {0.0f, nan, 5.0f}, false},
        {"a push sent endless", player, {inf, 4.0f, 5.0f}, false},
        {"a sound disarm", player, {0.0f, 4.0f, 5.0f}, false},
    };
    for (const tDisarmCase& c : disarmCases) {
        if (player->GetStatusInfo().GetHeldObject() == nullptr)
            mWorld.Scene().GetAIManager()->GetAttachmentManager()->OnActorTakesObject(player, bat);
        ASSERT_EQ(player->GetStatusInfo().GetHeldObject(), bat) << c.mWhat;
        cHangmanDisarmBroadcastEvent event;
        event.mActor = c.mVictim;
        event.mPlayEffect = true;
        event.mImpulseVelocity = c.mImpulse;
        testing::internal::CaptureStdout();
        mWorld.Broadcasts().Broadcast(event, __FILE__, __LINE__);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("HangmanDisarm: victim out of play or impulse not finite, dropped") != std::string::npos,
                  c.mDropped)
            << c.mWhat << "\n"
            << log;
        EXPECT_EQ(player->GetStatusInfo().GetHeldObject() == bat, c.mDropped) << c.mWhat;
    }
    Battles().EndBattleByIndex(HANGMAN);
}

// Both machines of a session run the battle: the boss's grapple hit on the host's player 0, who holds
// a bat on both, sends the disarm, and each machine performs it once on its own copy: the bat leaves
// the hand, with the effect at it.
TEST(BattleHangmanSession, TheBossesGrappleHitDisarmsThePlayerOnBothMachines) {
    using gametest::cTwoSceneSession;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    std::unique_ptr<cPlayerWeaponItem> batItem = testsupport::MakeItem<cPlayerWeaponItem>("BaseballBat");
    cBossCharacter definition{"boss_hangman"};
    gametest::cPropSession props({batItem.get()});
    cTwoSceneSession& session = props.Session();
    const int32_t batId = props.SpawnOnBoth("BaseballBat", COORD3(1.0f, 0.0f, 2.0f));
    ASSERT_GE(batId, 0);
    std::unique_ptr<cGameServices> services[2];
    cGameActor* players[2] = {};
    cNPCActor* boss = nullptr;
    auto battles = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetBattleManager(); };
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            services[machine] = std::make_unique<cGameServices>(scene);
            scene.GetAIManager()->GetLevel()->SetLevel(HANGMAN_LEVEL, 0, 0, 0, 0);
            battles(machine)->StartBattle(HANGMAN, 1);
            cPlayerActor* player = scene.GetActorManager()->GetPlayer(0);
            player->ResetForPlayer(0);
            player->mRole = ROLE_PLAYER;
            player->SetInactive(false);
            player->SetHeading(0.0f);
            if (machine == CLIENT) player->MarkRemote();
            players[machine] = player;
        });
    }
    session.As(HOST, [&] {
        tSpawnNPCRequest request;
        request.mCharacter = &definition;
        request.mRequestedSlot = 2;
        boss = session.Scene(HOST).GetActorManager()->SpawnNPC(request);
        ASSERT_NE(boss, nullptr);
        boss->mControlState = 2;
        battles(HOST)->Update(0.1f);
    });
    auto* hangman = static_cast<cBattleHangman*>(battles(HOST)->mBattles[HANGMAN]);
    ASSERT_EQ(hangman->GetBossActor(0), boss);
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            // Taken into the right hand, as a pickup gives it.
            cDynamicProp* bat = props.Prop(machine, batId);
            bat->mAttachBone = BONE_RIGHT_HAND_PROP;
            session.Scene(machine).GetAIManager()->GetAttachmentManager()->OnActorTakesObject(players[machine], bat);
        });
    }
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] {
            EXPECT_EQ(players[machine]->GetStatusInfo().GetHeldObject(), props.Prop(machine, batId)) << machine;
        });

    testing::internal::CaptureStdout();
    session.As(HOST, [&] {
        tHitInfo hit;
        hit.mAttacker = boss;
        hit.mVictim = players[HOST];
        hit.mAttackType = tHitInfo::HIT_TYPE_GRAPPLE;
        hit.mDamage = 20.0f;
        hit.mCausesReaction = true;
        hangman->OnHit(hit);
        EXPECT_EQ(hit.mDamage, 0.0f);
        EXPECT_FALSE(hit.mCausesReaction);
    });
    session.Pump();
    const std::string log = testing::internal::GetCapturedStdout();
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            cDynamicProp* bat = props.Prop(machine, batId);
            EXPECT_EQ(players[machine]->GetStatusInfo().GetHeldObject(), nullptr) << "out of the hand on " << machine;
            EXPECT_EQ(bat->GetParentAsActor(), nullptr) << machine;
        });
    }
    size_t disarms = 0;
    for (size_t at = log.find("disarmed actor 0 of BaseballBat, effect 43"); at != std::string::npos;
         at = log.find("disarmed actor 0 of BaseballBat, effect 43", at + 1))
        ++disarms;
    EXPECT_EQ(disarms, 2u) << "once on each machine\n" << log;
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] {
            battles(machine)->EndBattleByIndex(HANGMAN);
            services[machine].reset();
        });
}

}  // namespace

// The hangman's logic on the host drives the rope of both machines' battles through "HangmanNooseAction":
// in use (shown), launched along a direction and back at rest (hidden), each only when his own machine's
// rope is not in that state already.
TEST(BattleHangmanSession, TheRopeOfBothMachinesFollowsTheHangmansNooseActions) {
    using gametest::cTwoSceneSession;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    gametest::cNamed<cNPCItem> definition{"boss_hangman"};
    definition.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    definition.mBossType = cNPCAIHangmanLogic::KIND;
    gametest::cPropSession props({});
    cTwoSceneSession& session = props.Session();
    auto battles = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetBattleManager(); };
    auto rig = [&](int32_t machine) {
        return static_cast<cBattleHangman*>(battles(machine)->mBattles[HANGMAN])->GetNooseRig();
    };
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetLevel()->SetLevel(HANGMAN_LEVEL, 0, 0, 0, 0);
            battles(machine)->StartBattle(HANGMAN, 1);
        });
    cNPCActor* boss = nullptr;
    cNPCAIHangmanLogic logic(&session.Scene(HOST));
    session.As(HOST, [&] {
        tSpawnNPCRequest request;
        request.mCharacter = &definition;
        request.mRequestedSlot = 2;
        boss = session.Scene(HOST).GetActorManager()->SpawnNPC(request);
        ASSERT_NE(boss, nullptr);
        logic.SetKind(cNPCAIHangmanLogic::KIND);
        ASSERT_TRUE(logic.BindBoss(boss));
    });
    for (int32_t machine : {HOST, CLIENT}) {
        ASSERT_NE(rig(machine), nullptr) << machine;
        EXPECT_TRUE(rig(machine)->IsAtRest()) << machine;
    }
    session.As(HOST, [&] { logic.SetNooseInUse(); });
    session.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_FALSE(rig(machine)->IsAtRest()) << machine;
        EXPECT_EQ(rig(machine)->mHidden, 0) << "the rope in use shows on " << machine;
    }
    session.As(HOST, [&] {
        cHangmanNooseActionBroadcastEvent launch;
        launch.SetLaunch(COORD3(0.0f, 0.0f, 1.0f), 40.0f);
        session.Scene(HOST).GetAIManager()->GetBroadcastManager()->Broadcast(launch, __FILE__, __LINE__);
    });
    session.Pump();
    for (int32_t machine : {HOST, CLIENT}) EXPECT_EQ(rig(machine)->mMode, cHangmanNooseRig::MODE_LAUNCHED) << machine;
    session.As(HOST, [&] {
        logic.SetNooseAtRest();
        logic.SetNooseAtRest();  // at rest already on his machine: nothing more goes out
    });
    session.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_TRUE(rig(machine)->IsAtRest()) << machine;
        EXPECT_EQ(rig(machine)->mHidden, 1) << "at rest the rope hides again on " << machine;
    }
}
