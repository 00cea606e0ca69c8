// The Mascot battle registers the mascot and its seven weapons (the two preloads grabbable) and hands
// five of them to it on the host, in its own order and with their flags; it burns the players in its
// flame's zone, tells its logic the side of a counted blow, and puts its hat on whom the mask lands (the
// broadcasts from the host alone), taking a masked NPC's off again after five seconds.
#include "source/common/ai/battlemanager/battlemascot.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/core/scene.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/core/actormanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// The broadcasts seen by Record, in sending order. The list is static and outlives a test, so a
// test must clear it before it installs the observer. The bool is true when the event's bitfield
// was not zero.
std::vector<std::pair<const cDynamicProp*, bool>>& Given() {
    static std::vector<std::pair<const cDynamicProp*, bool>> given;
    return given;
}
// The observer installed by the first test. The dynamic_cast yields null for other kinds of event,
// so these leave no entry and the list can be compared whole.
void Record(cScene*, const cBroadcastEvent& event) {
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        Given().emplace_back(attach->mProp, attach->mBitfield != 0);
}

// Registration is run twice, with weapon 6 absent the first time. The same battle object is then
// taken through its end, a new ready call, the host's hand-over and a table of hits, so each part
// starts from the state the one before left.
TEST(BattleMascotTest, TheMascotTakesItsWeaponsInItsOwnOrderWithTheirFlags) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition(cBattleMascot::BOSS_NAME, 0);
    cGameActor* mascot = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(mascot, nullptr);
    // Null at the start, so that props[6] stays null until make(6) has run.
    cDynamicProp* props[cBattleMascot::NUM_WEAPONS] = {};
    // The water gun preload is not in the world at first: it is looked for again on the next call.
    auto make = [&](int32_t i) {
        props[i] = world.MakeProp(cBattleMascot::WEAPON_NAMES[i]);
        // The usable flag is cleared by hand so that its later state comes from RegisterBosses and
        // not from how the prop was made.
        if (props[i] != nullptr && props[i]->mTransform != nullptr)
            props[i]->mTransform->mFlag &= ~cDynamicProp::FLAG_USABLE_BY_ACTORS;
    };
    // Stops one short of NUM_WEAPONS: indices 0 to 5 exist for the first registration and index 6
    // does not.
    for (int32_t i = 0; i < cBattleMascot::NUM_WEAPONS - 1; ++i) make(i);
    cBattleMascot battle(tBattleRecord{&world.Scene(), "Mascot", cBattleMascot::INDEX, 12});
    battle.RegisterBosses();
    EXPECT_EQ(battle.GetWeapon(6), nullptr);
    make(6);
    // The second call has to pick up weapon 6 and still leave the six found earlier in their
    // slots.
    battle.RegisterBosses();
    for (int32_t i = 0; i < cBattleMascot::NUM_WEAPONS; ++i) {
        ASSERT_EQ(battle.GetWeapon(i), props[i]) << i;
        ASSERT_NE(props[i]->mTransform, nullptr);
        // The flag must be set for indices 5 and 6 and stay clear for 0 to 4, all of which make()
        // had cleared.
        EXPECT_EQ((props[i]->mTransform->mFlag & cDynamicProp::FLAG_USABLE_BY_ACTORS) != 0, i >= 5) << i;
    }
    // The sprays, the mask and the launcher are the partners its animation events use, until the end.
    for (int32_t i = 0; i < cBattleInterface::NUM_PARTNERS; ++i) EXPECT_EQ(battle.mPartners[i].Get(), props[i]) << i;
    battle.OnEnd();
    for (const tPropHandle& partner : battle.mPartners) EXPECT_EQ(partner.Get(), nullptr);
    // OnReady fills the partner handles again from the weapons already registered, with no further
    // RegisterBosses call after OnEnd emptied them.
    battle.OnReady();
    EXPECT_EQ(battle.mPartners[3].Get(), props[3]);
    EXPECT_TRUE(battle.UsesGrappleMeter());
    EXPECT_FLOAT_EQ(battle.GetEndDelay(), 2.0f);
    Given().clear();
    // The observer is in place for the OnReadyHost call alone, so nothing sent during registration
    // or by OnReady gets into the list.
    world.Broadcasts().SetSendObserver(Record);
    battle.OnReadyHost();
    world.Broadcasts().SetSendObserver(nullptr);
    // Comparing whole vectors checks order, flags and count together: weapon 1 goes before 0 and 4
    // before 3, the first two with a zero bitfield, and weapons 5 and 6 must not appear.
    const std::vector<std::pair<const cDynamicProp*, bool>> expected = {
        {props[1], false}, {props[0], false}, {props[2], true}, {props[4], true}, {props[3], true}};
    EXPECT_EQ(Given(), expected);

    // Hits on the boss: its own are ignored; fire of the fire-proof attack codes does nothing to it.
    cGameActor* other = world.ActivePlayer(0);
    // Codes 11, 14, 19 and 56 turn type 16 into 13 and drop the reaction; 12 and 20 leave both
    // alone. The first row also has code 11 but comes from the boss himself: it is marked ignored
    // and keeps its type and reaction, so the code rule is not applied to it. The last row shows
    // that the rule needs the boss as victim.
    struct tCase {
        const char* mWhat;
        bool mFromBoss, mOnBoss;
        int32_t mType, mCode;
        bool mIgnored;
        int32_t mTypeAfter;
        bool mReaction;
    } cases[] = {
        {"its own blow", true, true, 16, 11, true, 16, true},
        {"fire, code 11", false, true, 16, 11, false, 13, false},
        {"fire, code 14", false, true, 16, 14, false, 13, false},
        {"fire, code 19", false, true, 16, 19, false, 13, false},
        {"fire, code 56", false, true, 16, 56, false, 13, false},
        {"fire, code 20", false, true, 16, 20, false, 16, true},
        {"fire, code 12", false, true, 16, 12, false, 16, true},
        {"fire on another", true, false, 16, 11, false, 16, true},
    };
    for (const tCase& c : cases) {
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = c.mFromBoss ? mascot : other;
        hit.mVictim = c.mOnBoss ? mascot : other;
        hit.mAttackType = c.mType;
        hit.mAttackId = c.mCode;
        // Starts true so that a false afterwards can only have been written by OnHit.
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored) << c.mWhat;
        EXPECT_EQ(hit.mAttackType, c.mTypeAfter) << c.mWhat;
        EXPECT_EQ(hit.mCausesReaction, c.mReaction) << c.mWhat;
    }
    // None of these hits lands a mask, so the entries must still be in their free form: no actor
    // and an expiry of -1.
    for (const cBattleMascot::tMaskedActor& entry : battle.mMaskedActors) {
        EXPECT_EQ(entry.mActor.Get(), nullptr);
        EXPECT_FLOAT_EQ(entry.mExpiry, -1.0f);
    }
}

// The real battle with two seams. The host question is answered by a flag that a test can flip,
// and a hit the battle produces is stored instead of processed, so it can be examined as it was
// built and harms no one's health.
class cScriptedMascot : public cBattleMascot {
public:
    using cBattleMascot::cBattleMascot;
    bool IsHostOrOffline() const override { return mHost; }
    // Stored by value, since the reference need not outlive the call. Tests clear the list before
    // each case and then count on it holding that case's hits alone.
    void ProcessBattleHit(tHitInfo& hit) override { mHits.push_back(hit); }
    bool mHost = true;
    std::vector<tHitInfo> mHits;
};

// The type of every broadcast seen by RecordType, in sending order. Static like Given, so the
// fixture clears it, and tests clear it again before a step whose broadcasts they count.
std::vector<int32_t>& SentTypes() {
    static std::vector<int32_t> types;
    return types;
}
// The minigame states out of the same stream, kept apart so that a test can check the hat game's
// start or end without regard to other broadcasts.
std::vector<int32_t>& GameStates() {
    static std::vector<int32_t> states;
    return states;
}
// The fixture's observer. Besides logging, it checks the rules carried by every minigame event, so
// any fixture test that sends one verifies them: 30 wiggles and 5 seconds with GAME_START, zero
// for both with any other state.
void RecordType(cScene*, const cBroadcastEvent& event) {
    SentTypes().push_back(event.mBroadcastType);
    if (const auto* game = dynamic_cast<const cBossMinigameBroadcastEvent*>(&event)) {
        GameStates().push_back(game->mMiniGameState);
        const bool start = game->mMiniGameState == cBattleMascot::GAME_START;
        EXPECT_EQ(game->mGameRuleWiggles, start ? 30 : 0);
        EXPECT_FLOAT_EQ(game->mGameRuleTime, start ? 5.0f : 0.0f);
    }
}

// Common ground for the rule tests: a mascot, a second NPC, the first player and a battle set
// straight to running. Tests write the battle's feed and state directly and call its callbacks by
// hand, so no AI has to run to reach a situation.
class BattleMascotRulesTest : public ::testing::Test {
protected:
    // The observer is installed last, after both lists are cleared, so broadcasts from spawning
    // and registration are not counted. No weapon props exist yet when RegisterBosses runs; a test
    // that needs one makes it and registers again.
    BattleMascotRulesTest() : mDefinition(cBattleMascot::BOSS_NAME, 8), mExtra("SampleFan") {
        mMascot = battletest::SpawnNPC(mWorld, mDefinition, 2, 2);
        mNPC = battletest::SpawnNPC(mWorld, mExtra, 3, 2);
        mPlayer = mWorld.ActivePlayer(0);
        mBattle = std::make_unique<cScriptedMascot>(tBattleRecord{&mWorld.Scene(), "Mascot", cBattleMascot::INDEX, 12});
        mBattle->RegisterBosses();
        // Set by hand instead of going through the ready calls. The flame and the contact rules do
        // nothing in a suspended battle, so the tests depend on this state.
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        SentTypes().clear();
        GameStates().clear();
        mWorld.Broadcasts().SetSendObserver(RecordType);
    }
    // The mascot in its boss state since the given scene time.
    void EnterBossState(int32_t state, float since) {
        cNPCAIBossStateInfo& info = static_cast<cNPCActor*>(mMascot)->GetNPCStatusInfo()->mBossStateInfo;
        info.Reset(MASCOT_KIND);
        // The row is filled in before EnterState gets its address. The table is global, so what is
        // written here remains for later tests.
        BossStateDefTable[MASCOT_KIND][state].mKind = MASCOT_KIND;
        BossStateDefTable[MASCOT_KIND][state].mState = state;
        info.EnterState(&BossStateDefTable[MASCOT_KIND][state], since);
    }
    static constexpr int32_t MASCOT_KIND = 8;
    // Runs before the members are destroyed, so broadcasts sent while the world is torn down no
    // longer reach the static lists.
    ~BattleMascotRulesTest() override { mWorld.Broadcasts().SetSendObserver(nullptr); }
    // The feed the battle shares with its logic, by reference, so tests can both set and read it.
    // Within the fixture this name hides the free observer function Record.
    tMascotBattleFeed& Record() { return mBattle->mFeed; }

    // Declaration order matters: the factory scope is built before the world and outlives it, and
    // the battle, declared last, is destroyed first, while its scene still exists.
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    battletest::cCharacter mDefinition, mExtra;
    cGameActor* mMascot = nullptr;
    cGameActor* mNPC = nullptr;
    cGameActor* mPlayer = nullptr;
    std::unique_ptr<cScriptedMascot> mBattle;
};

TEST_F(BattleMascotRulesTest, ThePlayersInTheFlamesSectorBurnAndNoOneElse) {
    ASSERT_NE(mMascot, nullptr);
    Record().mFlamePoint = COORD3(10.0f, 0.0f, 10.0f);
    // The flame point is (10, 0, 10). The rim lies between 0.69 and 0.75 from it, and the
    // half-angle between 0.38 and 0.41 radians. The two arc cases stand at the same distance of
    // 0.5, so that only the angle decides; the sideways case moves flame and player together and
    // must burn again.
    struct tCase {
        const char* mWhat;
        COORD3 mDirection, mAt;
        bool mDead, mBurns;
    } cases[] = {
        {"straight ahead", {0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 10.5f}, false, true},
        {"at the rim", {0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 10.69f}, false, true},
        {"past the rim", {0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 10.75f}, false, false},
        {"just inside the arc", {0.0f, 0.0f, 1.0f}, {10.0f + 0.5f * std::sin(0.38f), 0.0f, 10.0f + 0.5f * std::cos(0.38f)},
         false, true},
        {"outside the arc", {0.0f, 0.0f, 1.0f}, {10.0f + 0.5f * std::sin(0.41f), 0.0f, 10.0f + 0.5f * std::cos(0.41f)},
         false, false},
        {"behind", {0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 9.5f}, false, false},
        {"turned to the side", {1.0f, 0.0f, 0.0f}, {10.5f, 0.0f, 10.0f}, false, true},
        {"dead", {0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 10.5f}, true, false},
    };
    for (const tCase& c : cases) {
        Record().mFlameDirection = c.mDirection;
        mPlayer->SetPosition(c.mAt);
        // Zero health is what makes the player dead here; his position is that of the first case,
        // which burns.
        mPlayer->GetStatusInfo().SetHealth(c.mDead ? 0.0f : 100.0f);
        mBattle->mHits.clear();
        mBattle->UpdateBattle(1.0f / 30.0f);
        ASSERT_EQ(mBattle->mHits.size(), c.mBurns ? 1u : 0u) << c.mWhat;
        // A case without a burn has no hit to look at, and mHits[0] would be out of range.
        if (!c.mBurns) continue;
        const tHitInfo& hit = mBattle->mHits[0];
        EXPECT_EQ(hit.mAttackType, cBattleMascot::HIT_FIRE) << c.mWhat;
        EXPECT_EQ(hit.mVictim, mPlayer) << c.mWhat;
        // The flame's hit names no attacker, not even the mascot. The session test at the end
        // relies on this: such a burn carries no damage.
        EXPECT_EQ(hit.mAttacker, nullptr) << c.mWhat;
        // The hit points along the flame, as an angle from +z towards +x: direction (0, 0, 1)
        // gives 0 and (1, 0, 0) gives about 1.5708.
        EXPECT_FLOAT_EQ(hit.mHitDirection, std::atan2(c.mDirection.x, c.mDirection.z)) << c.mWhat;
    }
    // Nothing burns while the battle is not running.
    mPlayer->GetStatusInfo().SetHealth(100.0f);
    mPlayer->SetPosition(COORD3(10.0f, 0.0f, 10.5f));
    Record().mFlameDirection = COORD3(0.0f, 0.0f, 1.0f);
    mBattle->mState = cBattleInterface::STATE_SUSPENDED;
    mBattle->mHits.clear();
    mBattle->UpdateBattle(1.0f / 30.0f);
    EXPECT_TRUE(mBattle->mHits.empty());
}

// The same player stays in the same flame throughout. First no flamethrower is registered and he
// burns; then one is registered whose effect is not running, and he must not.
TEST_F(BattleMascotRulesTest, ARegisteredRightFlamethrowerWhoseFlameIsOutBurnsNoOne) {
    Record().mFlamePoint = COORD3(10.0f, 0.0f, 10.0f);
    Record().mFlameDirection = COORD3(0.0f, 0.0f, 1.0f);
    mPlayer->SetPosition(COORD3(10.0f, 0.0f, 10.5f));
    mPlayer->GetStatusInfo().SetHealth(100.0f);
    mBattle->UpdateBattle(1.0f / 30.0f);
    // The baseline: without this burn the empty list at the end would prove nothing.
    ASSERT_EQ(mBattle->mHits.size(), 1u) << "without the flamethrower registered the flame point burns";
    cDynamicProp* flamethrower = mWorld.MakeProp(cBattleMascot::WEAPON_NAMES[cBattleMascot::WEAPON_FLAME_RIGHT]);
    ASSERT_NE(flamethrower, nullptr);
    mBattle->RegisterBosses();
    ASSERT_EQ(mBattle->GetWeapon(cBattleMascot::WEAPON_FLAME_RIGHT), flamethrower);
    ASSERT_FALSE(flamethrower->IsCode5EffectRunning());
    mBattle->mHits.clear();
    mBattle->UpdateBattle(1.0f / 30.0f);
    EXPECT_TRUE(mBattle->mHits.empty());
    // Called directly as well, so the check on the flamethrower has to hold in the burn itself and
    // not just in UpdateBattle. The result is the number of players burned.
    EXPECT_EQ(mBattle->BurnPlayersInFlame(), 0);
}

TEST_F(BattleMascotRulesTest, ACountedBlowTellsTheLogicItsSideAndTheBossesOwnBlowsAreJudged) {
    // The boss faces +z at the origin and the player stands on +x, so the side of the blow is
    // atan2(1, 0), about 1.5708. It differs from the 0 that the hit and the feed start with, so an
    // untouched value cannot pass for a computed one.
    mMascot->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    mMascot->SetHeading(0.0f);
    mPlayer->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    // The notice needs both conditions: the blow counts and its type is 9. Each of the other two
    // rows breaks one of them, and then the feed's angle and the hit's own direction must keep
    // their 0.
    struct tCase {
        const char* mWhat;
        bool mCounts;
        int32_t mType;
        bool mNotice;
    } cases[] = {
        {"a counted blow of type 9", true, 9, true},
        {"a repeat of type 9", false, 9, false},
        {"a counted blow of another type", true, 5, false},
    };
    for (const tCase& c : cases) {
        Record().mHitNotice = false;
        Record().mHitAngle = 0.0f;
        // Set by hand, as the battle would have judged the blow before OnHit: true for a new blow,
        // false for a repeat.
        mBattle->mHitCounts = c.mCounts;
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = mPlayer;
        hit.mVictim = mMascot;
        hit.mAttackType = c.mType;
        hit.mHitDirection = 0.0f;
        mBattle->OnHit(hit);
        EXPECT_EQ(Record().mHitNotice, c.mNotice) << c.mWhat;
        EXPECT_NEAR(Record().mHitAngle, c.mNotice ? 1.5707963f : 0.0f, 1e-4f) << c.mWhat;
        EXPECT_NEAR(hit.mHitDirection, c.mNotice ? 1.5707963f : 0.0f, 1e-4f) << c.mWhat;
    }
    // A grapple from a player carrying a water gun does nothing to the boss.
    cDynamicProp* gun = mWorld.MakeProp("SampleWaterGun");
    ASSERT_NE(gun, nullptr);
    // The prop's own name is not WaterGun, so its item definition hash is set to the hash of that
    // name.
    gun->mItemDefHash = HashName("WaterGun");
    // Empty hands come first, to show that the grapple keeps its type without the gun. The second
    // pass puts the gun in attachment entry 0 and the same grapple becomes HIT_NO_EFFECT.
    for (bool carries : {false, true}) {
        mPlayer->GetStatusInfo().mAttachments.mEntries[0].mProp = carries ? tPropHandle::Of(gun) : tPropHandle();
        mPlayer->GetStatusInfo().mAttachments.mEntries[0].mKind = carries ? tActorAttachments::KIND_PROP : 0;
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = mPlayer;
        hit.mVictim = mMascot;
        hit.mAttackType = tHitInfo::HIT_TYPE_GRAPPLE;
        mBattle->OnHit(hit);
        EXPECT_EQ(hit.mAttackType, carries ? cBattleMascot::HIT_NO_EFFECT : tHitInfo::HIT_TYPE_GRAPPLE) << carries;
    }
    // The mask's own blow deals nothing and knocks no one down.
    tHitInfo mask;
    mask.Clear();
    mask.mAttacker = mMascot;
    mask.mVictim = mPlayer;
    mask.mAttackType = cBattleMascot::HIT_NO_EFFECT;
    // Damage and reaction start out set, so that the zero and the false below are OnHit's work.
    mask.mDamage = 20.0f;
    mask.mCausesReaction = true;
    mBattle->OnHit(mask);
    EXPECT_FLOAT_EQ(mask.mDamage, 0.0f);
    EXPECT_FALSE(mask.mCausesReaction);
}

TEST_F(BattleMascotRulesTest, TheMaskPutsOneHatOnFromTheHostAndTheMaskedNPCLosesItAfterFiveSeconds) {
    const COORD3 point(1.0f, 1.5f, 2.0f);
    // Lands a blow the way the game reports it: through OnPlayerKnockedA for a player, with actors
    // and point passed as words, and through OnBossDamagedNPC for an NPC. Both lead to the same
    // hat rules, and the type decides whether it is a mask.
    auto land = [&](cGameActor* victim, int32_t type) {
        if (victim->IsPlayer())
            mBattle->OnPlayerKnockedA(reinterpret_cast<tAIWord>(mMascot), reinterpret_cast<tAIWord>(victim), 0,
                                      static_cast<tAIWord>(type), 0, reinterpret_cast<tAIWord>(&point));
        else
            mBattle->OnBossDamagedNPC(mMascot, victim, nullptr, type, 0.0f, &point);
    };
    // Another blow type lands no mask.
    land(mPlayer, 12);
    EXPECT_TRUE(SentTypes().empty());
    EXPECT_FALSE(Record().mHatLanded);
    // On a client the player gets its requests, and the broadcasts come from the host.
    mBattle->mHost = false;
    land(mPlayer, cBattleMascot::HIT_NO_EFFECT);
    EXPECT_TRUE(SentTypes().empty());
    EXPECT_FALSE(Record().mHatLanded);
    EXPECT_EQ(mPlayer->GetStatusInfo().mAnimRequest.mState, cBattleMascot::REQUEST_HAT_ON);
    EXPECT_EQ(mPlayer->GetStatusInfo().mAnimRequest.mSecondState, cBattleMascot::REQUEST_HAT_WORN);
    mBattle->mHost = true;
    land(mPlayer, cBattleMascot::HIT_NO_EFFECT);
    EXPECT_TRUE(Record().mHatLanded);
    const std::vector<int32_t> sent = {cPlayerAttachToObjectDataBroadcastEvent::TYPE,
                                       cPlayerPutOnClothingBroadcastEvent::TYPE, cBossMinigameBroadcastEvent::TYPE};
    // Guards begin() + 3 below. The first three broadcasts must be these in this order; later ones
    // are allowed.
    ASSERT_GE(SentTypes().size(), sent.size());
    EXPECT_EQ(std::vector<int32_t>(SentTypes().begin(), SentTypes().begin() + 3), sent);
    // A player is not listed for the five-second removal; that list is for masked NPCs.
    for (const cBattleMascot::tMaskedActor& entry : mBattle->mMaskedActors) EXPECT_FALSE(entry.mActor.IsSet());

    // A dead victim gets no hat; the notice is still given.
    ASSERT_NE(mNPC, nullptr);
    mNPC->GetStatusInfo().SetHealth(0.0f);
    SentTypes().clear();
    // Cleared because the player's mask left it true; otherwise the check below would pass without
    // a new notice.
    Record().mHatLanded = false;
    land(mNPC, cBattleMascot::HIT_NO_EFFECT);
    EXPECT_TRUE(Record().mHatLanded);
    EXPECT_TRUE(SentTypes().empty());

    // A live NPC is listed for five seconds; at its expiry the hat it wears is thrown and broken.
    mNPC->GetStatusInfo().SetHealth(100.0f);
    // The expiry is the scene time of the blow plus five seconds: 10 + 5 = 15.
    mWorld.Scene().SetElapsedSeconds(10.0f);
    land(mNPC, cBattleMascot::HIT_NO_EFFECT);
    EXPECT_EQ(mBattle->mMaskedActors[0].mActor.Get(), mNPC);
    EXPECT_FLOAT_EQ(mBattle->mMaskedActors[0].mExpiry, 15.0f);
    cDynamicProp* hat = mWorld.MakeProp(cBattleMascot::HAT_NAME);
    ASSERT_NE(hat, nullptr);
    // The hat is put into the head slot by hand, as the expiry acts on what the NPC wears there.
    mNPC->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_HEAD] = tPropHandle::Of(hat);
    SentTypes().clear();
    // Exactly at the expiry the entry must still be held, so the comparison is strict: 15.0 keeps
    // it and 15.01 frees it.
    mWorld.Scene().SetElapsedSeconds(15.0f);
    mBattle->UpdateBattle(0.0f);
    EXPECT_EQ(mBattle->mMaskedActors[0].mActor.Get(), mNPC) << "not before the five seconds are over";
    mWorld.Scene().SetElapsedSeconds(15.01f);
    mBattle->UpdateBattle(0.0f);
    EXPECT_FALSE(mBattle->mMaskedActors[0].mActor.IsSet());
    EXPECT_FLOAT_EQ(mBattle->mMaskedActors[0].mExpiry, -1.0f);
    // The whole list is compared: one throw and no second broadcast.
    EXPECT_EQ(SentTypes(), std::vector<int32_t>{cPropThrownBroadcastEvent::TYPE});
    EXPECT_EQ(mNPC->GetStatusInfo().mAnimRequest.mState, cBattleMascot::REQUEST_HAT_OFF);

    // One that died meanwhile is freed without a throw; one not yet expired stays through the end.
    land(mNPC, cBattleMascot::HIT_NO_EFFECT);
    mNPC->GetStatusInfo().SetHealth(0.0f);
    SentTypes().clear();
    mWorld.Scene().SetElapsedSeconds(21.0f);
    mBattle->UpdateBattle(0.0f);
    EXPECT_FALSE(mBattle->mMaskedActors[0].mActor.IsSet());
    EXPECT_TRUE(SentTypes().empty());
    mNPC->GetStatusInfo().SetHealth(100.0f);
    land(mNPC, cBattleMascot::HIT_NO_EFFECT);
    SentTypes().clear();
    // Listed at 21, the NPC would expire at 26. Ending the battle neither frees the entry nor
    // sends anything.
    mBattle->OnEnd();
    EXPECT_EQ(mBattle->mMaskedActors[0].mActor.Get(), mNPC);
    EXPECT_TRUE(SentTypes().empty());

    // With every entry taken a further masked NPC is not listed.
    for (cBattleMascot::tMaskedActor& entry : mBattle->mMaskedActors) {
        entry.mActor = tActorHandle::Of(mPlayer);
        entry.mExpiry = 100.0f;
    }
    land(mNPC, cBattleMascot::HIT_NO_EFFECT);
    for (const cBattleMascot::tMaskedActor& entry : mBattle->mMaskedActors) EXPECT_EQ(entry.mActor.Get(), mPlayer);
}

TEST_F(BattleMascotRulesTest, TheChargeKnocksDownWhomItRunsIntoOnceItsFirstHalfSecondIsOver) {
    ASSERT_NE(mMascot, nullptr);
    ASSERT_NE(mNPC, nullptr);
    // The player stands on +z and the NPC on +x of the mascot, so the two knockdowns must point in
    // different directions: 0 and about 1.5708.
    mMascot->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    mPlayer->SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    mNPC->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    // Proxies stand in for what the physics would report touching. The owner is what leads from a
    // proxy back to the actor to be struck; the wall and the zombie proxy are given none.
    cActorProxyObject playerProxy(PLAYER_PROXY_TYPE, PLAYER_PROXY_MASK, 0);
    playerProxy.mProxyOwner = mPlayer;
    cActorProxyObject npcProxy(NPC_PROXY_TYPE, NPC_PROXY_MASK, 0);
    npcProxy.mProxyOwner = mNPC;
    cPhysicsObject wall(cBattleMascot::CONTACT_WORLD, 0, 0);
    cActorProxyObject zombieProxy(ZOMBIE_PROXY_TYPE, ZOMBIE_PROXY_MASK, 0);
    enum { NOTHING, PLAYER, NPC };
    // The result stays -1 when the contact means nothing to the charge, becomes 0 for a wall and 1
    // for a struck actor. Contacts count from exactly 0.5 seconds in state 22, as the 0.4 and 0.5
    // rows show. The same world object is floor at a height of 0.1 and a wall at 0.5.
    struct tCase {
        const char* mWhat;
        int32_t mState;
        float mCharging;
        cPhysicsObject* mContact;
        float mHeight;
        bool mInHatGame;
        int32_t mResult;
        int32_t mStruck;
    } cases[] = {
        {"in the first half second", 22, 0.4f, &playerProxy, 0.5f, false, -1, NOTHING},
        {"not charging", 16, 2.0f, &playerProxy, 0.5f, false, -1, NOTHING},
        {"the floor", 22, 1.0f, &wall, 0.1f, false, -1, NOTHING},
        {"a wall above its feet", 22, 1.0f, &wall, 0.5f, false, 0, NOTHING},
        {"a zombie", 22, 1.0f, &zombieProxy, 0.5f, false, -1, NOTHING},
        {"a player without a hat", 22, 0.5f, &playerProxy, 0.5f, false, 1, PLAYER},
        {"a player in the hat game", 22, 1.0f, &playerProxy, 0.5f, true, 1, PLAYER},
        {"an NPC", 22, 1.0f, &npcProxy, 0.5f, false, 1, NPC},
    };
    mWorld.Scene().SetElapsedSeconds(10.0f);
    for (const tCase& c : cases) {
        EnterBossState(c.mState, 10.0f - c.mCharging);
        // Reset for every case, so that a result from the row before cannot be taken for this one.
        mBattle->mFeed.mChargeContactResult = -1;
        mBattle->mHits.clear();
        SentTypes().clear();
        GameStates().clear();
        mPlayer->GetStatusInfo().mButtonMinigame.mBossGame = c.mInHatGame;
        // The hat request is planted in every case so that its removal can be seen: a struck
        // player must end up with NO_ANIM_STATE, whether or not he is in the hat game.
        mPlayer->GetStatusInfo().mAnimRequest.mState = cBattleMascot::REQUEST_HAT_WORN;
        const COORD3 at(0.0f, c.mHeight, 0.5f);
        const COORD3 normal(0.0f, 0.0f, -1.0f);
        mBattle->OnBossContact(mMascot, reinterpret_cast<tAIWord>(c.mContact), &at, &normal);
        EXPECT_EQ(mBattle->mFeed.mChargeContactResult, c.mResult) << c.mWhat;
        // Also guards mHits[0] below, which is read when someone was struck.
        ASSERT_EQ(mBattle->mHits.size(), c.mStruck == NOTHING ? 0u : 1u) << c.mWhat;
        // The hat game ends by its own event, local to each machine; a player without a hat only falls.
        EXPECT_EQ(GameStates(), c.mInHatGame ? std::vector<int32_t>{cBattleMascot::GAME_END} : std::vector<int32_t>{})
            << c.mWhat;
        if (c.mStruck == NOTHING) continue;
        const tHitInfo& hit = mBattle->mHits[0];
        cGameActor* victim = c.mStruck == PLAYER ? static_cast<cGameActor*>(mPlayer) : mNPC;
        EXPECT_EQ(hit.mVictim, victim) << c.mWhat;
        EXPECT_EQ(hit.mAttacker, mMascot) << c.mWhat;
        EXPECT_EQ(hit.mAttackType, cBattleMascot::HIT_KNOCKDOWN) << c.mWhat;
        EXPECT_TRUE(hit.mCausesReaction) << c.mWhat;
        EXPECT_TRUE(hit.mReactionBlocked) << c.mWhat;
        EXPECT_NEAR(hit.mRerodiHitDistance, 15.0f * 0.3048037f, 1e-4f) << c.mWhat;
        EXPECT_FLOAT_EQ(hit.mRerodiHitAirTime, 0.7f) << c.mWhat;
        // The knockdown pushes from the mascot towards the victim, not along the contact normal,
        // which is the same for both victims.
        EXPECT_NEAR(hit.mHitDirection, c.mStruck == PLAYER ? 0.0f : 1.5707963f, 1e-4f) << c.mWhat;
        EXPECT_FLOAT_EQ(hit.mContactPoint.y, c.mHeight) << c.mWhat;
        if (c.mStruck == PLAYER) {
            EXPECT_EQ(mPlayer->GetStatusInfo().mAnimRequest.mState, cActorStatusInfo::NO_ANIM_STATE) << c.mWhat;
        }
    }
    // Another actor's contacts and a suspended battle strike no one.
    EnterBossState(22, 5.0f);
    mBattle->mHits.clear();
    const COORD3 at(0.0f, 0.5f, 0.5f);
    mBattle->OnBossContact(mNPC, reinterpret_cast<tAIWord>(&playerProxy), &at, &at);
    mBattle->mState = cBattleInterface::STATE_SUSPENDED;
    mBattle->OnBossContact(mMascot, reinterpret_cast<tAIWord>(&playerProxy), &at, &at);
    EXPECT_TRUE(mBattle->mHits.empty());
}

TEST_F(BattleMascotRulesTest, TheStandAndBurnFlameHoldsItsVictimOnlyWhenItHurtsEnough) {
    mWorld.Scene().SetElapsedSeconds(10.0f);
    // A held victim needs all three: state 16, enough damage and no hat game. The row with 40 in
    // state 16 meets them and each other row breaks one. In mState 16 is a boss state, whereas in
    // mTypeAfter it is an attack type.
    struct tCase {
        const char* mWhat;
        int32_t mState;
        float mDamage;
        bool mInHatGame;
        int32_t mTypeAfter;
    } cases[] = {
        {"a lick of 0.5", 16, 0.5f, false, 16},
        {"a burn above the stand-and-burn damage", 16, 40.0f, false, cBattleMascot::HIT_HELD},
        {"a burn below it", 16, 20.0f, false, 16},
        {"a burn while not standing", 22, 40.0f, false, 16},
        {"a burn in the hat game", 16, 40.0f, true, 16},
    };
    for (const tCase& c : cases) {
        // The scene is at 10, so the state has lasted one second when the burn arrives.
        EnterBossState(c.mState, 9.0f);
        mPlayer->GetStatusInfo().mButtonMinigame.mBossGame = c.mInHatGame;
        mBattle->mHitCounts = true;
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = mMascot;
        hit.mVictim = mPlayer;
        hit.mAttackType = cBattleMascot::HIT_FIRE;
        hit.mDamage = c.mDamage;
        mBattle->OnHit(hit);
        EXPECT_EQ(hit.mAttackType, c.mTypeAfter) << c.mWhat;
    }
    // The last row left the hat game on, and that alone would keep the victim from being held
    // below.
    mPlayer->GetStatusInfo().mButtonMinigame.mBossGame = false;

    // The boss's targeting record counts what he dealt the victim since the stand began: one earlier
    // burn is enough, one from before the stand is not.
    const cActorManager* actors = mWorld.Scene().GetActorManager();
    ASSERT_NE(actors, nullptr);
    const int32_t slot = actors->GetActorIndex(mPlayer);
    ASSERT_GE(slot, 0);
    // The stand begins at 9.0. A burn recorded at 9.5 belongs to it and lets a blow of 20 hold the
    // victim, though 20 alone was too little in the table above; one at 8.5 came before it and
    // changes nothing.
    for (const auto& [when, expected] : {std::pair{9.5f, cBattleMascot::HIT_HELD}, std::pair{8.5f, 16}}) {
        EnterBossState(16, 9.0f);
        tBossTargetCandidate* candidate =
            static_cast<cNPCActor*>(mMascot)->GetNPCStatusInfo()->mBossStateInfo.GetCandidate(slot);
        ASSERT_NE(candidate, nullptr);
        // The record is fetched by the player's actor index and must name that same index as its
        // identity to stand for him.
        candidate->mIdentity = slot;
        candidate->mSecondList.Add(when, 5.0f, cBattleMascot::HIT_FIRE, 0.0f);
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = mMascot;
        hit.mVictim = mPlayer;
        hit.mAttackType = cBattleMascot::HIT_FIRE;
        hit.mDamage = 20.0f;
        mBattle->OnHit(hit);
        EXPECT_EQ(hit.mAttackType, expected) << "an earlier burn at " << when;
    }
}

// A thrown weapon's blow on the boss is noticed (no reaction, the logic told) unless the weapon is hidden
// or was just hit itself.
TEST_F(BattleMascotRulesTest, AThrownWeaponsBlowIsNoticedUnlessItIsHiddenOrWasJustHit) {
    cWeaponItem thing;
    cDynamicProp* thrown = mWorld.MakeProp("SampleCrate", &thing);
    ASSERT_NE(thrown, nullptr);
    ASSERT_NE(thrown->mTransform, nullptr);
    const struct {
        const char* mWhat;
        uint32_t mFlag;
        uint8_t mStateBits;
        bool mNoticed;
    } cases[] = {
        {"a thrown crate", 0, 0, true},
        {"a hidden one", cBattleMascot::THROWN_HIDDEN_FLAG, 0, false},
        {"one just hit", 0, cDynamicProp::STATE_RECENTLY_HIT, false},
    };
    // Not one to pick up (the pick-up bit 0x80000 clear), so no item kind is needed.
    thrown->mTransform->mFlag &= ~0x80000u;
    for (const auto& c : cases) {
        // The hidden bit is cleared before the case's own flag is put in, or the third case would
        // still be hidden from the second.
        thrown->mTransform->mFlag = (thrown->mTransform->mFlag & ~cBattleMascot::THROWN_HIDDEN_FLAG) | c.mFlag;
        thrown->mStateBits = c.mStateBits;
        Record().mHitNotice = false;
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = mPlayer;
        hit.mVictim = mMascot;
        hit.mAttackType = tHitInfo::HIT_TYPE_BLOCKABLE;
        hit.mWeaponProp = thrown;
        // Starts true: a noticed blow must turn it off and an unnoticed one must leave it, which
        // is why the two checks below are opposites.
        hit.mCausesReaction = true;
        mBattle->OnHit(hit);
        EXPECT_EQ(Record().mHitNotice, c.mNoticed) << c.mWhat;
        EXPECT_EQ(hit.mCausesReaction, !c.mNoticed) << c.mWhat;
    }
    thrown->mStateBits = 0;
}

TEST_F(BattleMascotRulesTest, OnlyThePaintballKnocksDownTheActorsItStruck) {
    ASSERT_NE(mNPC, nullptr);
    cWeaponItem paint;
    paint.mMaxDamageDealtPerAttack = 12.0f;
    cDynamicProp* ball = mWorld.MakeProp(cBattleMascot::PAINTBALL_NAME, &paint);
    // The crate shares the paintball's weapon item, so the damage value cannot be what tells the
    // two apart.
    cDynamicProp* crate = mWorld.MakeProp("SampleCrate", &paint);
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(crate, nullptr);
    // The null in the middle must be skipped without ending the walk: a count of 3 gives two hits,
    // in array order. With a count of 0 the array is still full, so the count has to be respected.
    cGameActor* struck[3] = {mPlayer, nullptr, mNPC};
    struct tCase {
        const char* mWhat;
        cDynamicProp* mProp;
        int32_t mCount;
        std::vector<cGameActor*> mVictims;
    } cases[] = {
        {"the paintball on two actors", ball, 3, {mPlayer, mNPC}},
        {"the paintball on none", ball, 0, {}},
        {"another prop", crate, 3, {}},
    };
    for (const tCase& c : cases) {
        mBattle->mHits.clear();
        mBattle->OnPropHitActors(mMascot, c.mProp, struck, c.mCount, 1.0f);
        ASSERT_EQ(mBattle->mHits.size(), c.mVictims.size()) << c.mWhat;
        for (size_t i = 0; i < c.mVictims.size(); ++i) {
            const tHitInfo& hit = mBattle->mHits[i];
            EXPECT_EQ(hit.mVictim, c.mVictims[i]) << c.mWhat;
            EXPECT_EQ(hit.mAttacker, mMascot) << c.mWhat;
            EXPECT_EQ(hit.mAttackType, cBattleMascot::HIT_KNOCKDOWN) << c.mWhat;
            EXPECT_TRUE(hit.mCausesReaction) << c.mWhat;
            // The damage is the item's mMaxDamageDealtPerAttack, set to 12 above.
            EXPECT_FLOAT_EQ(hit.mDamage, 12.0f) << c.mWhat;
        }
    }
}

// Two machines over loopback, the mask landing on the client's player as both machines see it: the host
// alone sends the hat, so one hat reaches both, and only the client, whose player it is, plays the
// wiggle game.
int32_t gHatsSent[2] = {};
void CountHostHats(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cCreatePropAndAttachToPlayerBroadcastEvent::TYPE) ++gHatsSent[0];
}
void CountClientHats(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cCreatePropAndAttachToPlayerBroadcastEvent::TYPE) ++gHatsSent[1];
}

TEST(BattleMascotSession, TheMaskMakesOneHatOnBothMachinesAndTheVictimsOwnWiggleGame) {
    using gametest::cTwoSceneSession;
    testsupport::tGameObjectFactoryScope factory;
    cTwoSceneSession session;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    cGameServices hostServices{session.Scene(HOST)};
    cGameServices clientServices{session.Scene(CLIENT)};
    battletest::cCharacter definition(cBattleMascot::BOSS_NAME, 8);
    const std::unique_ptr<cUtilityItem> hat = testsupport::MakeItem<cUtilityItem>(cBattleMascot::HAT_NAME);
    testsupport::cBorrowedItems items;
    items.AddTopLevel(hat.get());
    // The manager keeps pointing at this local object, which knows the hat's item, so it must be
    // set back to null before the test returns.
    cItemManager::SetInstance(&items);
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    cBattleMascot* battles[2] = {};
    cGameActor* victims[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            tSpawnNPCRequest request;
            request.mCharacter = &definition;
            request.mRequestedSlot = 2;
            cNPCActor* mascot = scene.GetActorManager()->SpawnNPC(request);
            ASSERT_NE(mascot, nullptr);
            mascot->mControlState = 2;
            mascot->GetStatusInfo().SetHealth(100.0f);
            // Player 1 is the client's own player; each machine has its own actor for him, and
            // both are kept to compare the two views.
            victims[machine] = scene.GetActorManager()->GetPlayer(1);
            ASSERT_NE(victims[machine], nullptr);
            victims[machine]->GetStatusInfo().SetHealth(100.0f);
            battles[machine] = static_cast<cBattleMascot*>(
                scene.GetAIManager()->GetBattleManager()->mBattles[cBattleMascot::INDEX]);
            battles[machine]->RegisterBosses();
            battles[machine]->mState = cBattleInterface::STATE_RUNNING;
        });
        // An ASSERT inside the lambda leaves only the lambda, so the result is checked again out
        // here before the test goes on to use the pointer.
        ASSERT_NE(battles[machine], nullptr);
        ASSERT_NE(battles[machine]->GetBossActor(cBattleMascot::BOSS_SLOT), nullptr) << machine;
    }
    gHatsSent[0] = gHatsSent[1] = 0;
    session.Broadcasts(HOST).SetSendObserver(CountHostHats);
    session.Broadcasts(CLIENT).SetSendObserver(CountClientHats);
    const COORD3 point(0.0f, 1.5f, 0.0f);
    // Both machines report the blow themselves, as each sees the mask land, and nothing has been
    // pumped yet. The client therefore acts on its own view before the host's broadcasts reach it.
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            battles[machine]->OnPlayerKnockedA(
                reinterpret_cast<tAIWord>(battles[machine]->GetBossActor(cBattleMascot::BOSS_SLOT)),
                reinterpret_cast<tAIWord>(victims[machine]), 0, static_cast<tAIWord>(cBattleMascot::HIT_NO_EFFECT), 0,
                reinterpret_cast<tAIWord>(&point));
        });
    }
    // Delivers the host's broadcasts. The observers stay on during the pump, so a hat sent by the
    // client in answer would be counted too.
    session.Pump();
    session.Broadcasts(HOST).SetSendObserver(nullptr);
    session.Broadcasts(CLIENT).SetSendObserver(nullptr);
    EXPECT_EQ(gHatsSent[0], 1) << "the host sends the hat";
    EXPECT_EQ(gHatsSent[1], 0) << "the client sends none of its own";
    EXPECT_TRUE(battles[HOST]->mFeed.mHatLanded);
    EXPECT_FALSE(battles[CLIENT]->mFeed.mHatLanded);
    for (int32_t machine : {HOST, CLIENT}) {
        const cEnvironmentManager* environment = session.Scene(machine).GetAIManager()->GetEnvironmentManager();
        EXPECT_NE(environment->FindPropByName(HashName(cBattleMascot::HAT_NAME)), nullptr) << machine;
        // The victim is marked as being in the hat game on both machines, while the interface that
        // plays it runs on the client alone.
        EXPECT_TRUE(victims[machine]->GetStatusInfo().mButtonMinigame.mBossGame) << machine;
    }
    const cBossMinigameInterface* games[2] = {session.Scene(HOST).GetBossMinigameInterface(),
                                              session.Scene(CLIENT).GetBossMinigameInterface()};
    ASSERT_NE(games[CLIENT], nullptr);
    EXPECT_TRUE(games[CLIENT]->IsRunning());
    EXPECT_EQ(games[CLIENT]->GetPlayer(), victims[CLIENT]);
    EXPECT_EQ(games[CLIENT]->GetWiggles(), 30);
    // The host need not have made an interface at all, so null is accepted as well as one that is
    // not running.
    EXPECT_TRUE(games[HOST] == nullptr || !games[HOST]->IsRunning()) << "not the host's game";
    for (int32_t machine : {HOST, CLIENT}) battles[machine]->mState = cBattleInterface::STATE_IDLE;
    // The online user is global and would otherwise carry over into later tests.
    SetActiveOnlineUser(tOnlineUser{});
    cItemManager::SetInstance(nullptr);
}

// Two machines over loopback, both players in the flame on both: the burn runs on every machine, and
// each player's health comes out the same on both machines, no burn taken twice.
TEST(BattleMascotSession, TheFlameBurnsEveryPlayerOnEveryMachineAndNoOneTwice) {
    using gametest::cTwoSceneSession;
    testsupport::tGameObjectFactoryScope factory;
    cTwoSceneSession session;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    cGameServices hostServices{session.Scene(HOST)};
    cGameServices clientServices{session.Scene(CLIENT)};
    battletest::cCharacter definition(cBattleMascot::BOSS_NAME, 8);
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    cBattleMascot* battles[2] = {};
    cGameActor* players[2][2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            tSpawnNPCRequest request;
            request.mCharacter = &definition;
            request.mRequestedSlot = 2;
            cNPCActor* mascot = scene.GetActorManager()->SpawnNPC(request);
            ASSERT_NE(mascot, nullptr);
            mascot->mControlState = 2;
            for (int32_t i = 0; i < 2; ++i) {
                players[machine][i] = scene.GetActorManager()->GetPlayer(i);
                ASSERT_NE(players[machine][i], nullptr);
                players[machine][i]->GetStatusInfo().SetHealth(100.0f);
                // Both stand inside the flame. Player 1, at (10.1, 10.5), is about 0.51 from the
                // flame point and 0.2 radians off its axis, well within the rim and arc found in
                // the sector test.
                players[machine][i]->SetPosition(COORD3(10.0f + 0.1f * static_cast<float>(i), 0.0f, 10.5f));
            }
            battles[machine] = static_cast<cBattleMascot*>(
                scene.GetAIManager()->GetBattleManager()->mBattles[cBattleMascot::INDEX]);
            battles[machine]->RegisterBosses();
            battles[machine]->mState = cBattleInterface::STATE_RUNNING;
            // No flamethrower is made here, so the flame point burns without a running effect.
            battles[machine]->mFeed.mFlamePoint = COORD3(10.0f, 0.0f, 10.0f);
            battles[machine]->mFeed.mFlameDirection = COORD3(0.0f, 0.0f, 1.0f);
        });
        ASSERT_NE(battles[machine], nullptr);
    }
    // The burn is called once per machine before anything is exchanged, and each must find both
    // players, its own and the remote one.
    for (int32_t machine : {HOST, CLIENT})
        session.As(machine, [&] { EXPECT_EQ(battles[machine]->BurnPlayersInFlame(), 2) << machine; });
    // Anything the burns sent now arrives. If one machine's burn were applied again on the other,
    // the health values compared below could differ.
    session.Pump();
    for (int32_t i = 0; i < 2; ++i) {
        const float host = players[HOST][i]->GetStatusInfo().GetHealth();
        const float client = players[CLIENT][i]->GetStatusInfo().GetHealth();
        EXPECT_FLOAT_EQ(host, client) << "player " << i;
        EXPECT_FLOAT_EQ(host, 100.0f) << "player " << i << ": a burn without an attacker carries no damage";
    }
    for (int32_t machine : {HOST, CLIENT}) battles[machine]->mState = cBattleInterface::STATE_IDLE;
    SetActiveOnlineUser(tOnlineUser{});
}

}  // namespace
