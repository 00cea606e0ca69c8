// The magicians' battle on a game scene: its framing by the trick stage, the weapons' throw kinds and
// the hand-over once both magicians are ready, the boss-on-boss record, the bazooka's hit sound, and the
// fight's hit rules as a table of cases (zombie hits, self hits, thrown knock-downs, the bomber's last
// stand, sneak attacks and the chaser's vulnerable window).
#include "source/common/ai/battlemanager/battlehighrollers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One broadcast as the send observer saw it. The tests read these records instead of the events,
// so what a rule sent can be counted and its health checked after the event is gone.
struct tSent {
    int32_t mType;
    float mHealth;
};
// The observer is a plain function with no object behind it, so the list is a static shared by the
// tests in this program. It keeps its entries from test to test until someone clears it, as the
// fixture does before it sets the observer.
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
// Records whatever is broadcast, not only health changes. A record of another type keeps -1 as its
// health, so check the type before reading the value.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, -1.0f};
    if (const auto* health = dynamic_cast<const cPlayerHealthChangeBroadcastEvent*>(&event))
        sent.mHealth = health->mCurrentHealth;
    Sent().push_back(sent);
}
int32_t CountSent(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : Sent()) count += sent.mType == type ? 1 : 0;
    return count;
}

// Index of this battle in the manager's table, and the number that starts it.
constexpr int32_t MAGICIANS = 8;
constexpr int32_t MAGICIANS_LEVEL = 6;
// The two kinds pick the row of the boss state table and are what each boss's state info is reset
// to, so they must agree with the definitions the actors are spawned from.
constexpr int32_t BOMBER_KIND = 6;
constexpr int32_t CHASER_KIND = 7;

// A minimal character definition to spawn a boss from. Name and hash are set from the same string,
// so a lookup by either agrees.
class cBossCharacter : public cNPCItem {
public:
    cBossCharacter(const char* name, int32_t kind) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
        mBossType = kind;
    }
};

// The battle under test; the hits carry their own marks.
class cMarkedHighRollers : public cBattleHighRollers {
public:
    using cBattleHighRollers::cBattleHighRollers;
};

// The framing by trick stage: the heading and the side offsets.
TEST(BattleHighRollersFraming, TheTrickStageTurnsTheFraming) {
    // The tuning is global and outlives this test. The checks up to the restoring line are
    // EXPECTs, which carry on after a failure, so a failed stage does not leave its value behind
    // for other tests.
    const int32_t saved = gMagicianOneBossTuning.mTrickStage;
    // Turn and side do not change together: stage 4 turns like 0 and 3 but is offset like 1 and 2.
    // A rule that derived one from the other would fail on that row.
    const struct {
        int32_t mStage;
        float mDegrees;
        float mSide;
    } stages[] = {{0, -10.0f, 1.5f}, {3, -10.0f, 1.5f}, {4, -10.0f, -1.5f}, {2, 10.0f, -1.5f}, {1, 10.0f, -1.5f}};
    // Built from an empty record, without a scene: the framing depends on the tuning alone and can
    // be asked for before the battle starts.
    cBattleHighRollers battle{tBattleRecord{}};
    EXPECT_FALSE(battle.UsesBattleCamera());
    for (const auto& s : stages) {
        gMagicianOneBossTuning.mTrickStage = s.mStage;
        tBattleCameraParams framing;
        battle.GetBattleCameraSettings(&framing);
        // The table is in degrees and the framing in radians: -10 becomes about -0.1745. The pitch
        // is the same angle, positive, at every stage.
        EXPECT_NEAR(framing.mYawOffset, s.mDegrees * 0.017453292f, 1e-6f) << s.mStage;
        EXPECT_NEAR(framing.mPitch, 0.1745329f, 1e-6f);
        EXPECT_FLOAT_EQ(framing.mDistance, 6.0f);
        // The first two targets move by the same amount along x and z, while the third stays at x
        // 0 whatever the stage.
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(framing.mTargetOffsets[i].x, s.mSide) << s.mStage;
            EXPECT_FLOAT_EQ(framing.mTargetOffsets[i].y, 1.5f);
            EXPECT_FLOAT_EQ(framing.mTargetOffsets[i].z, s.mSide) << s.mStage;
        }
        EXPECT_FLOAT_EQ(framing.mTargetOffsets[2].x, 0.0f);
        EXPECT_FLOAT_EQ(framing.mTargetOffsets[2].y, 1.5f);
        for (const COORD3& eye : framing.mEyeOffsets) EXPECT_FLOAT_EQ(eye.y, 3.0f);
    }
    gMagicianOneBossTuning.mTrickStage = saved;
    // -1 means that no zombie hit has been noted; a noted time is 0 or more.
    EXPECT_FLOAT_EQ(battle.mZombieHitTime[0], -1.0f);
    EXPECT_FLOAT_EQ(battle.mZombieHitTime[1], -1.0f);
    EXPECT_EQ(battle.mLastAttacker[0].Get(), nullptr);
}

// Members are built in the order they are declared, so the world must stand before the services,
// which take its scene.
class BattleHighRollersTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(MAGICIANS_LEVEL, 0, 0, 0, 0);
        ASSERT_TRUE(testsupport::PrepareZombiePools(*mWorld.Scene().GetZombieManager()));
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        // The bomber is boss 0 of the battle and the chaser boss 1, though their actor slots are 2
        // and 3. The battle's arrays in these tests are indexed by the boss number, not by the
        // slot.
        mBomber = Spawn(mBomberDefinition, 2);
        mChaser = Spawn(mChaserDefinition, 3);
        ASSERT_NE(mBomber, nullptr);
        ASSERT_NE(mChaser, nullptr);
        mPlayer = mWorld.ActivePlayer(0);
        ASSERT_NE(mPlayer, nullptr);
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        // EnterBossState writes into the global state table, so the table is put back here to keep
        // those entries from reaching other tests.
        ResetBossDefinitionsForTest();
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    // The cast is unchecked: it holds only while the manager keeps the magicians' battle at this
    // index.
    cBattleHighRollers& Magicians() { return *static_cast<cBattleHighRollers*>(Battles().mBattles[MAGICIANS]); }
    cNPCActor* Spawn(cNPCItem& definition, int32_t slot) {
        tSpawnNPCRequest request;
        request.mCharacter = &definition;
        request.mRequestedSlot = slot;
        cNPCActor* boss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        if (boss != nullptr) boss->mControlState = 2;
        return boss;
    }
    // The scene's clock moves before the battle updates, so the time the battle reads already
    // includes this step.
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
    }
    // Writes the current state straight into the controller, with no request and no transition, so
    // a rule that looks at the animation sees it at once.
    static void SetState(cGameActor* actor, int32_t state) {
        actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = state;
    }
    // Resets the info to the boss's kind, then marks the table entry with its own kind and state
    // before entering it. The info is given the address of that entry, so it has to be the lasting
    // global one and not a local copy.
    static void EnterBossState(cNPCActor* boss, int32_t kind, int32_t state) {
        cNPCAIBossStateInfo& info = boss->GetNPCStatusInfo()->mBossStateInfo;
        info.Reset(kind);
        BossStateDefTable[kind][state].mKind = kind;
        BossStateDefTable[kind][state].mState = state;
        info.EnterState(&BossStateDefTable[kind][state], 1.0f);
    }
    // The manager's boss-on-boss call takes its actors as integer words, with 0 for a missing one.
    static tAIWord Word(const void* pointer) { return reinterpret_cast<tAIWord>(pointer); }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cGameServices mServices{mWorld.Scene()};
    cBossCharacter mBomberDefinition{"boss_magician1", BOMBER_KIND};
    cBossCharacter mChaserDefinition{"boss_magician2", CHASER_KIND};
    cNPCActor* mBomber = nullptr;
    cNPCActor* mChaser = nullptr;
    cPlayerActor* mPlayer = nullptr;
};

// Once both are ready the host hands the bomber his weapon and the chaser both knives, and the knives'
// throw kinds are set; the chaser's logic gets its index value.
TEST_F(BattleHighRollersTest, TheMagiciansAreArmedOnceBothAreReady) {
    // The order matters: the battle's weapon index is compared with the place in this array.
    cDynamicProp* weapons[3] = {mWorld.MakeProp("HighBomberWeapon"), mWorld.MakeProp("HighChaserKnife1"),
                                mWorld.MakeProp("HighChaserKnife2")};
    for (cDynamicProp* weapon : weapons) {
        ASSERT_NE(weapon, nullptr);
        // Made whole, as a weapon from its item's model is.
        weapon->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
    }
    cBattleHighRollers& battle = Magicians();
    // Both magicians were spawned in the set-up, so a single frame is enough for the battle to
    // become ready and do the arming.
    Battles().StartBattle(MAGICIANS, 1);
    Frame(0.1f);
    ASSERT_TRUE(battle.mReady);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(battle.GetWeapon(i), weapons[i]) << i;
    EXPECT_EQ(weapons[0]->mThrowKind, 22);
    EXPECT_EQ(weapons[1]->mThrowKind, 22);
    // The two knives differ: the second has its own throw kind and a second value with it.
    EXPECT_EQ(weapons[2]->mThrowKind, 15);
    EXPECT_EQ(weapons[2]->mThrowValueB, 9);
    EXPECT_EQ(battle.mChaserIndexValue, -1);
}

// One boss hurting the other is remembered by the victim's slot; a self-hit or a missing actor is not.
TEST_F(BattleHighRollersTest, TheDamagedMagicianRemembersWhoHurtHim) {
    cBattleHighRollers& battle = Magicians();
    Battles().StartBattle(MAGICIANS, 1);
    // A time that is not 0, so that the time stored below is seen to come from the scene's clock.
    mWorld.Scene().SetElapsedSeconds(12.0f);
    // The attacker comes first and the victim second. Both calls name the chaser as victim, so a
    // wrong record would show in entry 1.
    Battles().OnBossHitByBoss(Word(mChaser), Word(mChaser), 0, 0, 0, 0);
    Battles().OnBossHitByBoss(0, Word(mChaser), 0, 0, 0, 0);
    EXPECT_EQ(battle.mLastAttacker[1].Get(), nullptr);
    // The bomber hurts the chaser: entry 1, the victim's, gets the bomber and the time 12, while
    // entry 0 stays empty because nobody hurt the bomber.
    Battles().OnBossHitByBoss(Word(mBomber), Word(mChaser), 0, 0, 0, 0);
    EXPECT_EQ(battle.mLastAttacker[1].Get(), mBomber);
    EXPECT_FLOAT_EQ(battle.mLastAttackTime[1], 12.0f);
    EXPECT_EQ(battle.mLastAttacker[0].Get(), nullptr);
}

// Each hit judged alone.
TEST_F(BattleHighRollersTest, TheFightsHitRules) {
    tBattleRecord record;
    record.mScene = &mWorld.Scene();
    // A battle of the test's own, apart from the manager's and never started. It needs the scene
    // in its record to find the two spawned bosses when it registers them.
    cMarkedHighRollers battle(record);
    battle.RegisterBosses();
    ASSERT_EQ(battle.GetBossActor(0), mBomber);
    ASSERT_EQ(battle.GetBossActor(1), mChaser);
    std::unique_ptr<cPlayerWeaponItem> bottleItem = testsupport::MakeItem<cPlayerWeaponItem>("Bottle");
    // The hits in the table carry their own damage, so these item values matter only where a rule
    // looks at the weapon. A thrown feather is expected to end at 0 although its hit carries 20:
    // the item's value decides there.
    bottleItem->mMaxDamageDealtPerAttack = 40.0f;
    std::unique_ptr<cPlayerWeaponItem> featherItem = testsupport::MakeItem<cPlayerWeaponItem>("Feather");
    featherItem->mMaxDamageDealtPerAttack = 0.0f;
    cDynamicProp* bottle = mWorld.MakeProp("Bottle", bottleItem.get());
    cDynamicProp* feather = mWorld.MakeProp("Feather", featherItem.get());
    cDynamicProp* chair = mWorld.MakeProp("Chair_10");
    cZombieInfo* zombie =
        testsupport::MakePoolZombie(*mWorld.Scene().GetZombieManager(), &mWorld.Scene(), COORD3(0, 0, 0), 2, false);
    ASSERT_NE(zombie, nullptr);
    // The player is at the origin with the bomber 5 away along z and the chaser 5 away along x.
    // The sneak attack cases rely on the bomber's place.
    mPlayer->GetStatusInfo().mPosition = COORD3(0.0f, 0.0f, 0.0f);
    mBomber->GetStatusInfo().mPosition = COORD3(0.0f, 0.0f, 5.0f);
    mChaser->GetStatusInfo().mPosition = COORD3(5.0f, 0.0f, 0.0f);
    enum eWho { NONE, PLAYER, BOMBER, CHASER, ZOMBIE };
    enum eBossState { NO_STATE, IDLE_FACING_AWAY, IDLE_FACING, VULNERABLE };
    // Gives null for a zombie, which is no game actor and goes into the hit through a field of its
    // own. The cast on the first branch gives the player and the bosses a common pointer type.
    const auto actor = [&](eWho who) -> cGameActor* {
        return who == PLAYER ? static_cast<cGameActor*>(mPlayer) : who == BOMBER ? mBomber : who == CHASER ? mChaser
                                                                                                             : nullptr;
    };
    const struct tCase {
        const char* mWhat;
        eWho mBy;
        eWho mOn;
        cDynamicProp* mWeapon;
        // Not 0 marks the hit as coming from an object. That is what makes the bottle a thrown
        // one; with 0 the same prop is a weapon in the hand.
        uint8_t mMark;
        bool mBlast;
        float mDamage;
        float mVictimHealth;
        int32_t mVictimState;  // its current animation state; the bomber's queued one
        eBossState mBossState;
        // The damage left in the hit after the rules. An ignored hit may still carry some: the
        // zombie's keeps its 20.
        float mExpected;
        bool mIgnored;
        bool mReaction;
        // Whether the rules answer with a health broadcast of their own. In those cases the hit
        // itself is ignored.
        bool mKnockedDown;
    } cases[] = {
        {"a zombie on the bomber", ZOMBIE, BOMBER, nullptr, 0, false, 20, 300, 0, NO_STATE, 20, true, false, false},
        {"the chaser on himself", CHASER, CHASER, nullptr, 0, false, 20, 300, 0, NO_STATE, 0, true, false, false},
        {"a thrown bottle on a player", BOMBER, PLAYER, bottle, 1, false, 20, 100, 0, NO_STATE, 30, true, false, true},
        {"a thrown weapon worth nothing", BOMBER, PLAYER, feather, 1, false, 20, 100, 0, NO_STATE, 0, true, false,
         true},
        {"a thrown bottle that kills anyway", BOMBER, PLAYER, bottle, 1, false, 40, 40, 0, NO_STATE, 40, false, true,
         false},
        {"a thrown bottle on a lying player", BOMBER, PLAYER, bottle, 1, false, 20, 100, 78, NO_STATE, 30, false, true,
         false},
        {"a blow on a knocked-down player", CHASER, PLAYER, nullptr, 0, false, 20, 100, 268, NO_STATE, 30, false, true,
         false},
        {"a blow on a standing player", CHASER, PLAYER, nullptr, 0, false, 20, 100, 0, NO_STATE, 20, false, true,
         false},
        {"the bomber's last stand", PLAYER, BOMBER, nullptr, 0, false, 500, 100, 264, NO_STATE, 99, false, false,
         false},
        {"the bomber's last stand, a small hit", PLAYER, BOMBER, nullptr, 0, false, 20, 100, 265, NO_STATE, 20, false,
         false, false},
        {"a chair on the unaware bomber", PLAYER, BOMBER, chair, 0, false, 20, 300, 0, IDLE_FACING_AWAY, 150, false,
         true, false},
        {"a bottle on the unaware bomber", PLAYER, BOMBER, bottle, 0, false, 20, 300, 0, IDLE_FACING_AWAY, 60, false,
         true, false},
        {"an empty-handed sneak hit", PLAYER, BOMBER, nullptr, 0, false, 20, 300, 0, IDLE_FACING_AWAY, 60, false, true,
         false},
        {"a chair on the bomber who sees it", PLAYER, BOMBER, chair, 0, false, 20, 300, 0, IDLE_FACING, 20, false, true,
         false},
        {"a blast on the unaware bomber", PLAYER, BOMBER, chair, 0, true, 20, 300, 0, IDLE_FACING_AWAY, 20, false, true,
         false},
        {"a player on the vulnerable chaser", PLAYER, CHASER, nullptr, 0, false, 20, 300, 0, VULNERABLE, 60, false,
         true, false},
        {"the bomber on the vulnerable chaser", BOMBER, CHASER, nullptr, 0, false, 20, 300, 0, VULNERABLE, 20, true,
         true, false},
        {"a player on the chaser", PLAYER, CHASER, nullptr, 0, false, 20, 300, 0, NO_STATE, 20, false, true, false},
    };
    // The cases share one battle and the same actors, so each turn must first put back whatever an
    // earlier one changed.
    for (const tCase& c : cases) {
        cGameActor* victim = actor(c.mOn);
        // The victim is a player or a boss in each row, so it is not null here.
        victim->GetStatusInfo().SetHealth(c.mVictimHealth);
        // The last case's knock-down asked the player for an action.
        mPlayer->GetStatusInfo().mAnimRequest.mState = cActorStatusInfo::NO_ANIM_STATE;
        SetState(mPlayer, 0);
        SetState(mBomber, 0);
        mBomber->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mDesiredState = 0;
        // For the bomber the state goes into the desired field and his current one stays 0. The
        // last-stand rows thus pass only if the rule reads the queued state.
        if (c.mOn == BOMBER)
            mBomber->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mDesiredState = c.mVictimState;
        else
            SetState(victim, c.mVictimState);
        // Without this a boss state would last into the next case: the closing row expects a plain
        // 20 on the chaser, right after rows that made him vulnerable.
        for (cNPCActor* boss : {mBomber, mChaser}) boss->GetNPCStatusInfo()->mBossStateInfo.Reset(boss == mBomber ? 6 : 7);
        // Both cases enter the same idle state and differ only in heading. At 0 the bomber looks
        // along z, away from the player, and a chair does 150; turned by half a circle he faces
        // the player and the same chair does 20.
        if (c.mBossState == IDLE_FACING_AWAY || c.mBossState == IDLE_FACING) {
            EnterBossState(mBomber, BOMBER_KIND, cBattleHighRollers::BOSS_STATE_IDLE);
            // The player stands at the origin, the bomber 5 ahead of it along z.
            mBomber->SetHeading(c.mBossState == IDLE_FACING ? 3.1415927f : 0.0f);
        }
        if (c.mBossState == VULNERABLE) EnterBossState(mChaser, CHASER_KIND, cBattleHighRollers::BOSS_STATE_VULNERABLE);
        // Cleared after the preparation, so only what the judged hit sends is counted.
        Sent().clear();
        battle.mZombieHitTime[0] = -1.0f;
        tHitInfo hit;
        hit.mAttacker = actor(c.mBy);
        hit.mAttackerZombie = c.mBy == ZOMBIE ? zombie : nullptr;
        hit.mVictim = victim;
        hit.mWeaponProp = c.mWeapon;
        hit.mDamage = c.mDamage;
        // Starts as true, so a false afterwards means that the rules took the reaction away.
        hit.mCausesReaction = true;
        hit.mFromObject = c.mMark != 0;
        // A default projectile is enough to mark a blast. It lives to the end of this turn, so the
        // pointer in the hit stays valid through the call.
        const tHitProjectile blast;
        hit.mShot = c.mBlast ? &blast : nullptr;
        // The rules rewrite the hit in place; the checks below read the same object.
        battle.OnHit(hit);
        // In the bomber's last stand a hit of 500 on 100 health is cut to 99, leaving him 1, while
        // one of 20 passes unchanged. On a player already down, a blow of 20 becomes 30.
        EXPECT_FLOAT_EQ(hit.mDamage, c.mExpected) << c.mWhat;
        EXPECT_EQ(hit.mIgnored, c.mIgnored) << c.mWhat;
        EXPECT_EQ(hit.mCausesReaction, c.mReaction) << c.mWhat;
        // Exactly one broadcast for a knock-down. A thrown bottle of 40 on a player with 40 health
        // kills, so it passes as an ordinary hit and sends none.
        EXPECT_EQ(CountSent(cPlayerHealthChangeBroadcastEvent::TYPE), c.mKnockedDown ? 1 : 0) << c.mWhat;
        // The health sent is 50 for the bottle and the feather alike, though their hits end at 30
        // and 0. It therefore cannot be worked out from the damage left in the hit.
        if (c.mKnockedDown && !Sent().empty()) {
            for (const tSent& sent : Sent())
                if (sent.mType == cPlayerHealthChangeBroadcastEvent::TYPE) { EXPECT_FLOAT_EQ(sent.mHealth, 50.0f); }
        }
        if (c.mBy == ZOMBIE) { EXPECT_GE(battle.mZombieHitTime[0], 0.0f) << c.mWhat; }
    }
}

}  // namespace
