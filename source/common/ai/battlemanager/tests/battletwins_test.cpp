// The twins battle: beating either twin wins it, the missions hear which twin fell (gold first) with
// whether player 0 scored below player 1, and hits between the twins are ignored.
#include "source/common/ai/battlemanager/battletwins.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using battletest::cCharacter;

// The fixture spawns both twins and puts them into the battle's boss slots by hand, silver in slot
// 0 and gold in slot 1, and the tests then call the battle's hooks directly. That index order is
// shared by the definitions, the actors, the slots and the twin numbers passed to the battle, so
// it must stay the same in all of them. The battle is declared last because its record takes a
// pointer to the world's scene.
class BattleTwinsTest : public testing::Test {
protected:
    void SetUp() override {
        for (int32_t i = 0; i < 2; ++i) {
            mTwins[i] = battletest::SpawnNPC(mWorld, mDefinitions[i], 2 + i, 2);
            ASSERT_NE(mTwins[i], nullptr);
            mTwins[i]->GetStatusInfo().SetHealth(100.0f);
            // Silver gets kind 12 and gold kind 13, in step with the slot index.
            mBattle.mBosses[i] = {true, tActorHandle::Of(mTwins[i]), 12 + i};
            // The slot keeps a health value of its own beside the actor's, so both are set to 100.
            mBattle.mBosses[i].mHealth = 100.0f;
        }
        // Readiness is set by hand because most of the tests never call OnReady.
        mBattle.mReady = true;
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cCharacter mDefinitions[2] = {cCharacter{"boss_twinsilver"}, cCharacter{"boss_twingold"}};
    cNPCActor* mTwins[2] = {};
    cBattleTwins mBattle{tBattleRecord{&mWorld.Scene(), "Twins", cBattleTwins::INDEX, 47}};
};

// The same battle runs through all the rows, so each row writes both dead flags and both scores
// before it asks for the outcome.
TEST_F(BattleTwinsTest, EitherTwinBeatenWinsAndTheMissionsHearWhichFell) {
    struct tCase {
        const char* mWhat;
        bool mSilverBeaten;
        bool mGoldBeaten;
        int32_t mScores[2];
        int32_t mOutcome;
        const char* mEvent;  // null: none sent
        int32_t mValue;
    };
    // The value sent is 1 only when player 0 is strictly behind: scores of 1 and 3 give 1, 3 and 1
    // give 0, and a tie at 2 gives 0.
    const tCase cases[] = {
        {"both standing", false, false, {0, 0}, cBattleInterface::OUTCOME_UNDECIDED, nullptr, 0},
        {"silver beaten, player 0 behind", true, false, {1, 3}, cBattleInterface::OUTCOME_WON, "TwinsSilverKilled", 1},
        {"gold beaten, player 0 ahead", false, true, {3, 1}, cBattleInterface::OUTCOME_WON, "TwinsGoldKilled", 0},
        {"both beaten: gold is named", true, true, {2, 2}, cBattleInterface::OUTCOME_WON, "TwinsGoldKilled", 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The flags are written straight into the slots while the actors stay at full health, so
        // the result rests on the slot's record.
        mBattle.mBosses[0].mDead = c.mSilverBeaten;
        mBattle.mBosses[1].mDead = c.mGoldBeaten;
        mBattle.mPlayerScore[0] = c.mScores[0];
        mBattle.mPlayerScore[1] = c.mScores[1];
        EXPECT_EQ(mBattle.GetPlayersOutcome(), c.mOutcome);
        const int32_t before = Missions().GetMissionEventCount();
        mBattle.OnEnd();
        EXPECT_EQ(Missions().GetMissionEventCount(), before + (c.mEvent != nullptr ? 1 : 0));
        // With no event sent, the last hash and value say nothing about this row, so they are not
        // compared.
        if (c.mEvent == nullptr) continue;
        EXPECT_EQ(Missions().GetLastMissionEventHash(), HashName(c.mEvent));
        EXPECT_EQ(Missions().GetLastMissionEventValue(), c.mValue);
    }
    // A twin never registered is not beaten.
    mBattle.mBosses[0] = tBattleBossSlot();
    // The last row left both twins dead, so the false answer here comes from the emptied slot.
    EXPECT_FALSE(mBattle.IsTwinBeaten(0));
    // An index past the two twins is answered with false.
    EXPECT_FALSE(mBattle.IsTwinBeaten(2));
}

// Each debug switch belongs to one twin, black to silver and white to gold, and raises the damage
// of a hit on that twin from 20 to 10000.
TEST_F(BattleTwinsTest, HitsBetweenTheTwinsAreIgnoredAndTheDebugSwitchesKill) {
    gametest::cTestActor player(mWorld);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        bool mKillBlack;
        bool mKillWhite;
        bool mIgnored;
        float mDamage;
    };
    // The last row has both switches on and a twin as the attacker, yet the damage stays at 20:
    // the switches go by the victim, and a twin's hit is ignored only when the other twin takes
    // it.
    const tCase cases[] = {
        {"silver on gold", mTwins[0], mTwins[1], false, false, true, 20.0f},
        {"gold on silver", mTwins[1], mTwins[0], false, false, true, 20.0f},
        {"a player on silver", &player, mTwins[0], false, false, false, 20.0f},
        {"kill black: silver", &player, mTwins[0], true, false, false, 10000.0f},
        {"kill black spares gold", &player, mTwins[1], true, false, false, 20.0f},
        {"kill white: gold", &player, mTwins[1], false, true, false, 10000.0f},
        {"a twin on the player", mTwins[0], &player, true, true, false, 20.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The tuning is global, so both switches are written in every row and none carries over to
        // the next.
        gTwinsBossTuning.mDebugKillBlack = c.mKillBlack;
        gTwinsBossTuning.mDebugKillWhite = c.mKillWhite;
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mDamage = 20.0f;
        hit.mCausesReaction = true;
        mBattle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage);
    }
    // Switching both off again keeps the raised damage out of tests that run later in the same
    // process.
    gTwinsBossTuning.mDebugKillBlack = false;
    gTwinsBossTuning.mDebugKillWhite = false;
}

// A victim lying down (and not getting up) is guarded from any blow; one getting up, standing or
// inactive is not.
TEST_F(BattleTwinsTest, AVictimLyingDownIsGuardedFromBlows) {
    // The guard depends on the victim's animation state and on whether he is inactive, not on
    // which twin strikes.
    gametest::cTestActor victim(mWorld);
    struct tCase {
        const char* mWhat;
        int32_t mVictimState;
        bool mInactive;
        cGameActor* mAttacker;
        bool mIgnored;
    };
    // State 853 appears twice with only the inactive flag changed, which shows that the flag alone
    // lifts the guard. States 848 and 847 lie side by side but give opposite results, so the guard
    // cannot be a plain range that takes in both.
    const tCase cases[] = {
        {"standing", 0, false, mTwins[0], false},
        {"on his back", 848, false, mTwins[0], true},
        {"stomped, by the other twin", 853, false, mTwins[1], true},
        {"stomped, inactive", 853, true, mTwins[0], false},
        {"getting up", 847, false, mTwins[0], false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The state is written straight into the main animation controller, so no animation has to
        // be played to bring the victim into it.
        victim.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = c.mVictimState;
        victim.SetInactive(c.mInactive);
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = &victim;
        hit.mDamage = 20.0f;
        // The reaction starts out as true so that a guarded blow can be seen to clear it along
        // with setting the ignored flag.
        hit.mCausesReaction = true;
        mBattle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored);
        EXPECT_EQ(hit.mCausesReaction, !c.mIgnored);
    }
}

}  // namespace

namespace {

// Once ready both paintings are thrown as their own kind; the katanas keep theirs.
TEST_F(BattleTwinsTest, ThePaintingsAreThrownAsTheirOwnKind) {
    // The props are made under the battle's own weapon names and are in the scene before either
    // hook runs.
    cDynamicProp* props[cBattleTwins::NUM_TWIN_WEAPONS] = {};
    for (int32_t i = 0; i < cBattleTwins::NUM_TWIN_WEAPONS; ++i)
        props[i] = mWorld.MakeProp(cBattleTwins::WEAPON_NAMES[i]);
    mBattle.RegisterBosses();
    mBattle.OnReady();
    for (int32_t i = 0; i < cBattleTwins::NUM_TWIN_WEAPONS; ++i) {
        // The weapon names must keep the paintings at the end, since every index from the first
        // painting on is taken as one. Those get throw kind 34 and value 10, while the others stay
        // at 0.
        const bool painting = i >= cBattleTwins::WEAPON_FIRST_PAINTING;
        EXPECT_EQ(props[i]->mThrowKind, painting ? 34 : 0) << i;
        EXPECT_EQ(props[i]->mThrowValueB, painting ? 10 : 0) << i;
    }
}

}  // namespace

namespace {

// A player's blow with the painting on a twin is remembered for that twin with the time; a thrown
// painting, another prop, a blow without damage or one on someone else is not, and a later blow
// takes the place of an earlier one.
TEST_F(BattleTwinsTest, APaintingBlowOnATwinIsRememberedForThatTwin) {
    gametest::cTestActor player(mWorld);
    gametest::cTestActor other(mWorld);
    cDynamicProp* painting = mWorld.MakeProp("Painting3");
    cDynamicProp* bat = mWorld.MakeProp("BaseballBat");
    ASSERT_NE(painting, nullptr);
    ASSERT_NE(bat, nullptr);
    float seconds = 0.0f;
    // With no blow recorded the answer is null, but the seconds are still written: they go from 0
    // to 1.0e20, so a caller comparing times sees a blow endlessly long ago.
    EXPECT_EQ(mBattle.GetPaintingHit(0, &seconds), nullptr) << "none yet";
    EXPECT_FLOAT_EQ(seconds, 1.0e20f);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        cDynamicProp* mProp;
        int32_t mType;
        float mDamage;
        cGameActor* mSilverHitBy;  // what each twin's record names afterwards
        cGameActor* mGoldHitBy;
    };
    // The last two columns build up from row to row, because the battle is not reset between them.
    // After the blow on gold, silver's record still names the first player, and only the last row
    // replaces it. Types 2 and 5 are remembered while type 3, the throw, is not, so the order of
    // the rows matters.
    const tCase cases[] = {
        {"thrown at silver", &player, mTwins[0], painting, 3, 20.0f, nullptr, nullptr},
        {"a bat on silver", &player, mTwins[0], bat, 2, 20.0f, nullptr, nullptr},
        {"no damage on silver", &player, mTwins[0], painting, 2, 0.0f, nullptr, nullptr},
        {"on someone else", &player, &other, painting, 2, 20.0f, nullptr, nullptr},
        {"a blow on silver", &player, mTwins[0], painting, 2, 20.0f, &player, nullptr},
        {"a blow on gold", &other, mTwins[1], painting, 2, 20.0f, &player, &other},
        {"a later blow on silver", &other, mTwins[0], painting, 5, 20.0f, &other, &other},
    };
    float now = 1.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The clock is set before the blow because the battle records the scene's time with it.
        // The blow on gold, in the sixth row, lands at 6.0 and is read at 6.5, which gives 0.5
        // seconds.
        mWorld.Scene().SetElapsedSeconds(now);
        const COORD3 point(0.0f, 1.0f, 0.0f);
        mBattle.OnWeaponHitObjectB(c.mAttacker, c.mVictim, c.mProp, c.mType, c.mDamage, &point);
        mWorld.Scene().SetElapsedSeconds(now + 0.5f);
        for (int32_t twin = 0; twin < 2; ++twin) {
            cGameActor* expected = twin == 0 ? c.mSilverHitBy : c.mGoldHitBy;
            EXPECT_EQ(mBattle.GetPaintingHit(twin, &seconds), expected) << twin;
            // The time is checked only for the twin struck in this row, since the other twin's
            // record may be older. In the sixth row silver's blow dates from 5.0 and is already
            // 1.5 seconds old.
            if (expected != nullptr && c.mVictim == mTwins[twin] && c.mAttacker == expected) {
                EXPECT_FLOAT_EQ(seconds, 0.5f) << twin;
            }
        }
        now += 1.0f;
    }
    EXPECT_EQ(mBattle.GetPaintingHit(2, &seconds), nullptr) << "no third twin";
}

}  // namespace
