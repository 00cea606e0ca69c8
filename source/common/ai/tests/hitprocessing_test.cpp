// Hit processing: the damage rules, the reaction conversions and the events each kind of hit sends,
// observed through a recording broadcast sink.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// One broadcast flattened to the few values the tests compare. RecordSent copies them out while it
// still holds the event reference, so no test keeps a pointer into an event. The -1 defaults let
// an untouched record stand out from a filled one.
struct tSent {
    int32_t mType = -1;
    float mValue = 0.0f;  // the damage or the remaining health the event carries
    int32_t mHitType = -1;
};
// Lives at file scope because RecordSent is a plain function with no fixture to write to. It
// outlasts a test, so SetUp clears it, and the loops clear it again per case so that counts refer
// to one hit.
std::vector<tSent> gSent;

// Runs for the events the world sends while the observer is set. The casts are unchecked, so a
// case label must name the same class that its cast uses. A type without a case is still recorded,
// with value 0 and hit type -1, so an unexpected extra event shows up in the counts.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    // What a hit player hears goes out from the AV manager's reaction, not from the hit itself.
    if (event.mBroadcastType == cAudioOnVardoBroadcastEvent::TYPE) return;
    tSent sent;
    sent.mType = event.mBroadcastType;
    switch (event.mBroadcastType) {
        case cZombieHitActorBroadcastEvent::TYPE: {
            const auto& e = static_cast<const cZombieHitActorBroadcastEvent&>(event);
            sent.mValue = e.mDamage;
            sent.mHitType = e.mAttackType;
            break;
        }
        case cActorHitActorBroadcastEvent::TYPE: {
            const auto& e = static_cast<const cActorHitActorBroadcastEvent&>(event);
            sent.mValue = e.mDamage;
            sent.mHitType = e.mAttackType;
            break;
        }
        case cBlobHitActorBroadcastEvent::TYPE:
            sent.mValue = static_cast<const cBlobHitActorBroadcastEvent&>(event).mDamage;
            break;
        case cZombieTakingDamageBroadcastEvent::TYPE: {
            const auto& e = static_cast<const cZombieTakingDamageBroadcastEvent&>(event);
            sent.mValue = e.mCurrentZombieHealth;
            // The hit type is read from the event's unpacked form, while the health can be taken
            // from the event directly.
            sent.mHitType = e.Unpack().mHitType;
            break;
        }
        // From here on the value is what remains after the hit, not what the hit took. Expected
        // figures in the tests have to be read with that in mind: 30 lost from 80 would appear
        // here as 50.
        case cZombieHealthChangeBroadcastEvent::TYPE:
            sent.mValue = static_cast<const cZombieHealthChangeBroadcastEvent&>(event).mCurrentHealth;
            break;
        case cPlayerHealthChangeBroadcastEvent::TYPE:
            sent.mValue = static_cast<const cPlayerHealthChangeBroadcastEvent&>(event).mCurrentHealth;
            break;
        default: break;
    }
    gSent.push_back(sent);
}

// Answers as the tests set; the names it holds are the props' definition names.
class cTestHitServices : public cHitServices {
public:
    // The prop pointer is ignored: whichever prop is asked about carries the one name the test has
    // set.
    bool IsPropNamed(const cProp*, const char* name) override { return mPropName == name; }
    int32_t GetMinigameKind() override { return mMinigameKind; }
    // Counts the offer before answering, so a test can see that the hit was offered even when the
    // battle declines it.
    bool OfferHitToBattle(tHitInfo&) override {
        ++mBattleOffers;
        return mBattleTakes;
    }
    bool OfferHitToMinigame(tHitInfo&) override {
        ++mMinigameOffers;
        return false;
    }
    // A fixed number in place of chance, so that an outcome depending on it repeats from run to
    // run.
    float RandomUnit() override { return mRandom; }
    int32_t GetNPCPartySize() override { return mPartySize; }

    std::string mPropName;
    int32_t mMinigameKind = -1;
    bool mBattleTakes = false;
    int32_t mBattleOffers = 0;
    int32_t mMinigameOffers = 0;
    float mRandom = 0.0f;
    int32_t mPartySize = 0;
};

// The fixture lends its own members to the world: the services, the observer and the zombie's
// update record are plain pointers. Tests set the state they need, call ProcessHit on the AI
// manager and read the result back from gSent.
class HitProcessing : public ::testing::Test {
protected:
    void SetUp() override {
        gSent.clear();
        Ai().SetHitServices(&mServices);
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        // The zombie keeps a pointer, so a later change to mZombieUpdate, such as its mReaction
        // flag, is seen without attaching it again.
        mZombie.mUpdateInfo = &mZombieUpdate;
    }
    // The unarmed damage is a global and would carry over into the next test. The services must be
    // detached here because mServices is declared after mWorld and is therefore destroyed first,
    // which would leave the manager holding a dead pointer.
    void TearDown() override {
        gUnarmedMoveDamage = 20.0f;
        mWorld.Broadcasts().SetSendObserver(nullptr);
        Ai().SetHitServices(nullptr);
    }
    cAIManager& Ai() { return *mWorld.Scene().GetAIManager(); }
    // A bare-handed player's blow deals the unarmed move's power at combat rank 1.
    static void SetUnarmedDamage(float damage) { gUnarmedMoveDamage = damage; }
    cPlayerActor& Player(int32_t index = 0) { return *mWorld.Scene().GetPlayer(index); }
    // A zombie's bite on player 0.
    tHitInfo ZombieBite(float health, float damage, int32_t kind = 1, int32_t hitType = 0) {
        // Building the bite also changes the fixture: the player's health and the zombie's kind
        // are set here, so a second call alters the conditions of a hit made earlier but not yet
        // processed.
        Player().GetStatusInfo().SetHealth(health);
        mZombie.mKind = kind;
        tHitInfo hit;
        hit.mVictim = &Player();
        hit.mAttackerZombie = &mZombie;
        hit.mAttackType = hitType;
        hit.mDamage = damage;
        return hit;
    }
    tSent OnlySent() {
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
        // form. The check below then keeps back() off an empty vector and yields a default record
        // with type -1.
        EXPECT_EQ(gSent.size(), 1u);
        return gSent.empty() ? tSent{} : gSent.back();
    }

    // Declared first so that it exists before mNPC takes its scene's address, and is destroyed
    // after the members that refer to it.
    cGameWorld mWorld;
    testsupport::cFinalSwitch mLogging{0};
    cTestHitServices mServices;
    testsupport::cLoneZombie mZombie;
    tZombieUpdateInfo mZombieUpdate;
    cNPCActor mNPC{&mWorld.Scene(), 0, nullptr, nullptr, nullptr, 0};
    tPropTransform mPropTransform;
    cProp mProp{&mPropTransform};
    tHitProjectile mProjectile{5.0f, nullptr, COORD3(0.0f, 0.0f, 0.0f)};
};

TEST_F(HitProcessing, AZombieBiteLeavesAPlayerOneHealthButTakesTheLastOne) {
    // The remaining health is written in the table, and the event's damage is derived from it. A
    // bite of 50 on 30 health must carry 29, leaving 1; the same bite on 1 health must carry 1,
    // leaving 0. The three-quarter rule needs both kind 24 and hit type 4: 40 becomes 30 there,
    // and stays 40 when either one differs.
    struct tCase {
        float mHealth;
        float mDamage;
        int32_t mKind;
        int32_t mHitType;
        int32_t mMinigameKind;
        float mRemaining;
    } cases[] = {
        {30.0f, 50.0f, 1, 0, -1, 1.0f},    {1.0f, 50.0f, 1, 0, -1, 0.0f},
        {30.0f, 50.0f, 1, 0, 5, 0.0f},      // minigame 5 lets the hit kill
        {100.0f, 40.0f, 24, 4, -1, 70.0f},  // a grapple deals three quarters
        {100.0f, 40.0f, 24, 0, -1, 60.0f}, {100.0f, 40.0f, 22, 4, -1, 60.0f},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        mServices.mMinigameKind = c.mMinigameKind;
        tHitInfo hit = ZombieBite(c.mHealth, c.mDamage, c.mKind, c.mHitType);
        EXPECT_EQ(Ai().ProcessHit(hit), 1);
        const tSent sent = OnlySent();
        EXPECT_EQ(sent.mType, cZombieHitActorBroadcastEvent::TYPE);
        // The handlers lower the health by the event's damage: it is what leaves the remaining health.
        EXPECT_FLOAT_EQ(sent.mValue, c.mHealth - c.mRemaining) << c.mHealth << " " << c.mKind;
    }
    // The counters are not reset in the loop, so six means that each of the six cases was offered
    // once to the battle and once to the minigame, the grapples included.
    EXPECT_EQ(mServices.mBattleOffers, 6);
    EXPECT_EQ(mServices.mMinigameOffers, 6);
}

TEST_F(HitProcessing, KnockBackReactionsBecomeStaggersOrKnockBacksByDamage) {
    struct tCase {
        bool mDisabled;
        float mDamage;
        // The dividing line is 100 damage: 99 gives type 2 and 100 gives type 14. With the
        // reaction disabled, damage no longer matters and both become 15.
        int32_t mHitType;
    } cases[] = {{false, 99.0f, 2}, {false, 100.0f, 14}, {true, 99.0f, 15}, {true, 100.0f, 15}};
    for (const tCase& c : cases) {
        gSent.clear();
        gConfig.diable_knockback_reaction = c.mDisabled;
        // With 500 health neither 99 nor 100 comes near the rule that leaves a player one health,
        // so the damage reaches the conversion unchanged.
        tHitInfo hit = ZombieBite(500.0f, c.mDamage, 1, tHitInfo::HIT_TYPE_KNOCKBACK_REACTION);
        Ai().ProcessHit(hit);
        EXPECT_EQ(OnlySent().mHitType, c.mHitType) << c.mDamage << " " << c.mDisabled;
    }
}

TEST_F(HitProcessing, PlayersDealSurvivorsAndOtherPlayersCappedDamage) {
    mNPC.mControlState = 0;  // a survivor
    // The survivor rows fit the smallest of the blow, 125 and a fifth of the victim's maximum
    // health. A 500 blow gives 125 at maximum 1000, where a fifth is 200, and 80 at maximum 400; a
    // 50 blow passes whole. The other player's cap is 100, and his maximum of 0 shows that it
    // plays no part.
    struct tCase {
        bool mSurvivorVictim;
        float mMelee;
        float mMaxHealth;
        float mExpected;
    } cases[] = {
        {true, 500.0f, 1000.0f, 125.0f},
        {true, 500.0f, 400.0f, 80.0f},
        {true, 50.0f, 1000.0f, 50.0f},
        {false, 180.0f, 0.0f, 100.0f},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        SetUnarmedDamage(c.mMelee);
        // The cast gives both arms of the conditional the common base type; an NPC and a player
        // reference would not otherwise combine.
        cGameActor& victim = c.mSurvivorVictim ? static_cast<cGameActor&>(mNPC) : Player(1);
        victim.GetStatusInfo().mMaxHealth = c.mMaxHealth;
        victim.GetStatusInfo().SetHealth(1000.0f);
        tHitInfo hit;
        // No damage is put in the record: the blow's strength comes from the unarmed move set
        // above.
        hit.mAttacker = &Player(0);
        hit.mVictim = &victim;
        Ai().ProcessHit(hit);
        const tSent sent = OnlySent();
        EXPECT_EQ(sent.mType, cActorHitActorBroadcastEvent::TYPE);
        EXPECT_FLOAT_EQ(sent.mValue, c.mExpected) << c.mMelee << " " << c.mMaxHealth;
    }
}

TEST_F(HitProcessing, MassiveDamageHitsBossesAndZombiesUnlessBossDamageIsIgnored) {
    mNPC.mControlState = 2;  // a boss
    SetUnarmedDamage(10.0f);
    mZombie.mHealth = 10000.0f;
    // The two 5000s mean different things. For the boss it is the damage carried, raised from 10;
    // for the zombie it is the health left, 10000 less 5000. Ignoring boss damage still sends the
    // boss's event, but with 0.
    struct tCase {
        bool mIgnoreBoss;
        float mBoss;
        float mZombie;
    } cases[] = {{false, 5000.0f, 5000.0f}, {true, 0.0f, 5000.0f}};
    gConfig.massive_boss_damage = 1;
    for (const tCase& c : cases) {
        gConfig.ignore_boss_damage = c.mIgnoreBoss;
        gSent.clear();
        tHitInfo boss;
        boss.mAttacker = &Player();
        boss.mVictim = &mNPC;
        Ai().ProcessHit(boss);
        EXPECT_FLOAT_EQ(OnlySent().mValue, c.mBoss);

        gSent.clear();
        tHitInfo zombie;
        zombie.mAttacker = &Player();
        zombie.mVictimZombie = &mZombie;
        zombie.mDamage = 10.0f;
        // The second case expects 5000 again without restoring the zombie's 10000, so processing
        // the hit must report the new health in the event and leave mHealth itself alone.
        Ai().ProcessHit(zombie);
        const tSent sent = OnlySent();
        EXPECT_EQ(sent.mType, cZombieTakingDamageBroadcastEvent::TYPE);
        EXPECT_FLOAT_EQ(sent.mValue, c.mZombie);
    }
}

TEST_F(HitProcessing, AVictimInTheProtectedStatesIgnoresTheHitUnlessForced) {
    mNPC.mControlState = 1;  // neither a survivor nor a boss: a projectile hurts it without a reaction
    PutInAnimState(mNPC, 380);
    mProjectile.mBaseDamage = 20.0f;
    // The unforced hit has to come first: it checks that the damage log's first entry is still
    // empty, and the forced hit then fills it.
    for (bool forced : {false, true}) {
        gSent.clear();
        tHitInfo hit;
        hit.mVictim = &mNPC;
        hit.mAttackerZombie = &mZombie;
        hit.mShot = &mProjectile;
        hit.mFromObject = forced;
        EXPECT_EQ(Ai().ProcessHit(hit), forced ? 1 : 0);
        // ProcessHit takes the record by reference and writes its verdict back, so the flag is
        // read from the same object after the call.
        EXPECT_EQ(hit.mIgnored, !forced);
        EXPECT_EQ(gSent.size(), forced ? 1u : 0u);
        EXPECT_EQ(mNPC.GetStatusInfo().mDamageLog.mEntries[0].mVictim, forced ? &mNPC : nullptr);
    }
}

TEST_F(HitProcessing, EachKindOfHitSendsItsEventFromItsLine) {
    // The trace text compared below is only printed with logging on.
    gConfig.online_enable_logging = 1;
    struct tCase {
        const char* mName;
        std::function<tHitInfo()> mMake;
        std::vector<int32_t> mTypes;
        float mValue;
        const char* mTrace;
    };
    auto zombieHit = [this](bool reaction, cDynamicProp* slotMachine) {
        // The health of 30 set here is less than the 40 damage, so the expected remaining health
        // is 0 and not -10.
        mZombieUpdate.mReaction = !reaction;  // a zombie already reacting shrugs off this hit
        mZombie.mSlotMachine = slotMachine;
        mZombie.mHealth = 30.0f;
        tHitInfo hit;
        hit.mAttacker = &Player();
        hit.mVictimZombie = &mZombie;
        hit.mDamage = 40.0f;
        return hit;
    };
    cDynamicProp* slotMachine = reinterpret_cast<cDynamicProp*>(&mPropTransform);
    // Each row holds a function rather than a finished hit, because making the hit also sets
    // shared state such as health, animation state and prop name. Built up front, the rows would
    // overwrite one another's setup.
    const tCase cases[] = {
        {"actor",
         [this] {
             SetUnarmedDamage(7.0f);
             tHitInfo hit;
             hit.mAttacker = &Player();
             hit.mVictim = &Player(1);
             return hit;
         },
         {69},
         7.0f,
         "ActorHitActor (Normal): aimanager:6812"},
        {"blob",
         [this] {
             tHitInfo hit;
             hit.mVictim = &Player();
             hit.mAttackType = tHitInfo::HIT_TYPE_BLOB;
             hit.mCollisionKind = 46;
             hit.mDamageReduction = 0.2f;
             return hit;
         },
         {70},
         20.0f,
         "BlobHitActor (Normal): aimanager:6823"},
        {"zombie reacts", [&] { return zombieHit(true, nullptr); }, {11}, 0.0f, "aimanager:6839"},
        {"zombie health", [&] { return zombieHit(false, nullptr); }, {106}, 0.0f, "aimanager:6849"},
        {"slot machine", [&] { return zombieHit(false, slotMachine); }, {150, 106}, 0.0f, "aimanager:6831"},
        // The bite carries its damage: every machine's handler lowers the health by it.
        {"zombie bite", [this] { return ZombieBite(100.0f, 25.0f); }, {1}, 25.0f, "aimanager:6864"},
        {"quiet bite",
         [this] {
             mNPC.mControlState = 1;
             // The NPC starts at 100 and the fixture's projectile deals 5, which gives the 95
             // expected as remaining health.
             PutInAnimState(mNPC, 286);  // a hit reaction: it takes no other
             mNPC.GetStatusInfo().SetHealth(100.0f);
             tHitInfo hit;
             hit.mVictim = &mNPC;
             hit.mAttackerZombie = &mZombie;
             hit.mShot = &mProjectile;
             return hit;
         },
         {16},
         95.0f,
         "aimanager:6870"},
        {"wall of fire",
         [this] {
             // The name stays set afterwards, so a row added below this one with a source prop
             // would be taken for fire too. The fire costs 50: the player goes from 80 to the
             // expected 30.
             mServices.mPropName = "WallOfFire";
             tHitInfo hit;
             hit.mVictim = &Player();
             hit.mSource = &mProp;
             Player().GetStatusInfo().SetHealth(80.0f);
             return hit;
         },
         {16},
         30.0f,
         "aimanager:6886"},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        tHitInfo hit = c.mMake();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Ai().ProcessHit(hit), 1) << c.mName;
        const std::string trace = testing::internal::GetCapturedStdout();
        std::vector<int32_t> types;
        for (const tSent& sent : gSent) types.push_back(sent.mType);
        EXPECT_EQ(types, c.mTypes) << c.mName;
        // Only the last event's value is compared. For the slot machine that is the health change
        // 106, not the 150 sent before it.
        if (!gSent.empty()) {
            EXPECT_FLOAT_EQ(gSent.back().mValue, c.mValue) << c.mName;
        }
        EXPECT_NE(trace.find(c.mTrace), std::string::npos) << c.mName << "\n" << trace;
        // Undoes the animation state a row may have given the NPC, so it cannot shield or silence
        // the next row's victim.
        PutInAnimState(mNPC, cActorStatusInfo::NO_ANIM_STATE);
    }
}

TEST_F(HitProcessing, TheTestInterpretersZombieHitComesFromTheFirstUpdatingZombie) {
    cCustomTestManager& interpreter = GetCustomTestManager();
    // Default hooks send the command's hit down the ordinary path, where the observer can see its
    // event.
    interpreter.SetHooks(tCustomTestHooks{});
    interpreter.HandleLine("zombie-damages-player");
    EXPECT_TRUE(gSent.empty());  // no zombie updates

    mZombie.mZombieIndex = 7;
    mZombie.StorePosition(COORD3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(mWorld.Scene().GetZombieManager()->AddUpdatingZombie(&mZombie));
    Player().GetStatusInfo().SetHealth(60.0f);
    interpreter.HandleLine("zombie-damages-player");
    // The manager's list points at the fixture's zombie, so it is emptied before anything is
    // checked.
    mWorld.Scene().GetZombieManager()->ClearUpdatingZombies();
    const tSent sent = OnlySent();
    EXPECT_EQ(sent.mType, cZombieHitActorBroadcastEvent::TYPE);
    EXPECT_FLOAT_EQ(sent.mValue, 0.0f);  // the record deals no damage: the health stays at 60

    // The record is the zombie-attack one: the local player, the zombie, hit type 0, direction 0.5.
    tHitInfo seen;
    // The hook lambda captures nothing, and a static can be named without a capture, so it reaches
    // the local record through this pointer.
    static tHitInfo* sSeen = nullptr;
    sSeen = &seen;
    tCustomTestHooks hooks;
    hooks.mProcessHit = [](tHitInfo& hit) { *sSeen = hit; };
    ASSERT_TRUE(mWorld.Scene().GetZombieManager()->AddUpdatingZombie(&mZombie));
    interpreter.SetHooks(hooks);
    interpreter.HandleLine("zombie-damages-player");
    // The hook writes through a pointer to a local, so it is removed before that local goes out of
    // scope.
    interpreter.SetHooks(tCustomTestHooks{});
    mWorld.Scene().GetZombieManager()->ClearUpdatingZombies();
    EXPECT_EQ(seen.mVictim, &Player());
    EXPECT_EQ(seen.mAttackerZombie, &mZombie);
    EXPECT_EQ(seen.mAttackType, 0);
    EXPECT_FLOAT_EQ(seen.mHitDirection, 0.5f);
    EXPECT_EQ(seen.mSource, nullptr);
}

// No reaction travels as itself: a reaction outside the table becomes no reaction (87), never the
// first light reaction, and 87 stays 87 wherever a hit record is made.
TEST(HitInfo, TypesOutsideTheReactionsAreNoReactionAndNoReactionStays) {
    // Pairs of input and expected result. 86 is the last value kept as a reaction; 88, -1 and 1000
    // all turn into 87.
    const int32_t cases[][2] = {{0, 0}, {1, 1}, {86, 86}, {87, 87}, {88, 87}, {-1, 87}, {1000, 87}};
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    for (const auto& c : cases) {
        EXPECT_EQ(tHitInfo::ClampHitType(c[0]), c[1]) << c[0];
        // The same type is passed as the reaction and as the death reaction, so one construction
        // checks that both are clamped.
        const tHitInfo hit(nullptr, nullptr, nullptr, 0.0f, nullptr, 0, c[0], c[0], 0, zero, zero, 1, zero, 1.0f,
                           nullptr, false, false);
        EXPECT_EQ(hit.mReaction, c[1]) << c[0];
        EXPECT_EQ(hit.mDeathReaction, c[1]) << c[0];
        EXPECT_EQ(tHitInfo::IsReaction(hit.mReaction), c[1] != tHitInfo::NO_HIT_TYPE) << c[0];
    }
}

}  // namespace
