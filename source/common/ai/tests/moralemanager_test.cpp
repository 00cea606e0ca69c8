// The survivors' morale over a scripted party: the hit's gates, the leave decision, the morale
// arithmetic with the diva's scaling, the fading anger and the reaction table.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/moralemanager/moralemanager.h"
#include "source/common/assets/levelnames.h"

namespace {

// Stands in for the game world behind the manager: queries answer from plain fields that a test
// sets beforehand, and orders are recorded in vectors and pairs to be read afterwards. Actor
// pointers are just identities: a survivor's is the address of its tSurvivor, the attacker's and
// the player's are addresses of two integers, so no real actor exists and nothing may be read
// through them as one.
class cScriptedMoraleWorld : public cMoraleWorld {
public:
    struct tSurvivor {
        tSurvivorMorale mMorale;
        // The defaults describe an unhurt, living survivor that takes part in everything, with its
        // nearest target at 50, well outside the near range. A test therefore sets just the fields
        // its case is about.
        bool mHasMorale = true, mActive = true, mSteadied = false, mDead = false, mSpecial = false;
        bool mExcluded = false, mReactions = true, mDiva = false;
        float mHealth = 100.0f, mMaxHealth = 100.0f, mNearest = 50.0f;
        COORD3 mAt{0.0f, 0.0f, 0.0f};
    };
    cGameActor* Actor(int32_t n) { return reinterpret_cast<cGameActor*>(&mSurvivors[n]); }
    // Undoes the cast in Actor(). It doesn't check the pointer, so it is valid for the three
    // survivors alone; for the attacker or the player it would read an integer as a tSurvivor.
    tSurvivor& Of(const cGameActor* actor) {
        return *reinterpret_cast<tSurvivor*>(const_cast<cGameActor*>(actor));
    }
    // Compares addresses without reading through the pointer, which makes it usable on the
    // attacker, the player or null. Queries that may be asked about such actors call it before
    // Of().
    bool Known(const cGameActor* actor) const {
        for (const tSurvivor& survivor : mSurvivors)
            if (reinterpret_cast<const cGameActor*>(&survivor) == actor) return true;
        return false;
    }
    // Fills in array order and stops at the capacity, so a caller with room for two gets survivors
    // 0 and 1 and a count of 2. The tests' expected command order rests on this order.
    int32_t GetSurvivors(cGameActor** out, int32_t capacity) override {
        int32_t n = 0;
        for (; n < 3 && n < capacity; ++n) out[n] = Actor(n);
        return n;
    }
    // Party and survivors are the same three here, so these tests can't tell which of the two
    // lists a rule walks.
    int32_t GetPartyMembers(cGameActor** out, int32_t capacity) override { return GetSurvivors(out, capacity); }
    bool IsSurvivor(const cGameActor* actor) override { return Known(actor); }
    bool IsDead(const cGameActor* actor) override { return Of(actor).mDead; }
    bool IsInSpecialState(const cGameActor* actor) override { return Of(actor).mSpecial; }
    bool ExcludesReactions(const cGameActor* actor) override { return Of(actor).mExcluded; }
    // A null result stands for a survivor without a morale record. Otherwise the manager gets the
    // record itself and its changes show up directly in mSurvivors.
    tSurvivorMorale* GetMorale(cGameActor* actor) override { return Of(actor).mHasMorale ? &Of(actor).mMorale : nullptr; }
    bool IsMoraleActive(const cGameActor* actor) override { return Of(actor).mActive; }
    bool PlaysSteadyingEvent(const cGameActor* actor) override { return Of(actor).mSteadied; }
    float GetHealth(const cGameActor* actor) override { return Of(actor).mHealth; }
    float GetMaxHealth(const cGameActor* actor) override { return Of(actor).mMaxHealth; }
    // Known() has to come first: the short circuit keeps Of() from being applied to a pointer that
    // is no survivor.
    bool IsNamed(const cGameActor* actor, const char* name) override {
        return Known(actor) && Of(actor).mDiva && std::strcmp(name, "srv_diva") == 0;
    }
    float GetNearestTargetDistance(const cGameActor* actor) override { return Of(actor).mNearest; }
    bool HasReactionFlag(const cGameActor* actor) override { return Of(actor).mReactions; }
    int32_t GetHeldItemWorth(const cGameActor*) override { return mWorth; }
    // The fallback places the local player at z -1. With survivors at the origin by default, the
    // attacker, the player and the zombie lie in three different directions, so a heading shows
    // which of them a command was turned to.
    COORD3 GetPosition(const cGameActor* actor) override {
        return Known(actor) ? Of(actor).mAt : actor == Attacker() ? mAttackerAt : COORD3(0.0f, 0.0f, -1.0f);
    }
    cGameActor* GetLocalPlayer() override { return reinterpret_cast<cGameActor*>(&mPlayer); }
    // A fixed roll makes the chance rules repeatable. The default of 0.9 lies outside the range in
    // which the tests expect a survivor to leave.
    float Random() override { return mRandom; }
    void SendCommand(const tMoraleCommand& command) override { mCommands.push_back(command); }
    void SendLeave(cGameActor* survivor) override { mLeft.push_back(survivor); }
    // Keeps the latest call alone, unlike the vectors, so a test that looks for the absence of a
    // call must reset mHitBy to nulls first.
    void SetHitBy(cGameActor* npc, cGameActor* attacker, float distance, float weight) override {
        mHitBy = {npc, attacker};
        mHitByDistance = distance;
        mHitByWeight = weight;
    }
    void ClearHitBy(cGameActor* npc, int32_t value) override { mCleared.push_back({npc, value}); }
    // Ignores its argument, which lets the tests pass the address of mZombieAt as the zombie
    // pointer.
    COORD3 GetZombiePosition(const cZombieInfo*) override { return mZombieAt; }
    bool FollowsOtherThan(const cGameActor*, const cGameActor*) override { return mFollowsOther; }
    void SetStateValue(cGameActor* npc, int32_t value) override { mStateValues.push_back({npc, value}); }
    int32_t GetCurrentLevel() override { return mLevel; }
    cGameActor* Attacker() { return reinterpret_cast<cGameActor*>(&mAttacker); }
    COORD3 mZombieAt{0.0f, 0.0f, 1.0f};
    bool mFollowsOther = false;
    std::vector<std::pair<cGameActor*, int32_t>> mStateValues;
    std::vector<std::pair<cGameActor*, int32_t>> mCleared;
    int32_t mLevel = 1;

    tSurvivor mSurvivors[3];
    // Their values don't matter; they exist to give the attacker and the player distinct
    // addresses.
    int32_t mAttacker = 0, mPlayer = 0;
    COORD3 mAttackerAt{1.0f, 0.0f, 0.0f};
    float mRandom = 0.9f;
    int32_t mWorth = 0;
    std::vector<tMoraleCommand> mCommands;
    std::vector<cGameActor*> mLeft;
    std::pair<cGameActor*, cGameActor*> mHitBy{nullptr, nullptr};
    float mHitByDistance = 0.0f, mHitByWeight = 0.0f;
};

class MoraleManager : public ::testing::Test {
protected:
    // The manager is built with a null argument and gets its world here, before the test body
    // makes its first call.
    void SetUp() override { mManager.SetWorld(&mWorld); }
    // Declared before the manager so that it is destroyed after it, as the manager is handed its
    // address.
    cScriptedMoraleWorld mWorld;
    cMoraleManager mManager{nullptr};
};

TEST_F(MoraleManager, AHitTurnsTheSurvivorTellsThePartyAndCountsItsMorale) {
    cGameActor* survivor = mWorld.Actor(0);
    mManager.OnMoraleHit(mWorld.Attacker(), survivor, 3, 20.0f);
    // An ASSERT rather than an EXPECT, because the lines below index the vector and a shorter one
    // would be read out of bounds.
    ASSERT_EQ(mWorld.mCommands.size(), 3u);
    EXPECT_EQ(mWorld.mCommands[0].mCode, 4);
    EXPECT_EQ(mWorld.mCommands[0].mSurvivor, survivor);
    // Survivor at (0, 0, 0), attacker at (1, 0, 0): atan2(1, 0) is half of pi.
    EXPECT_NEAR(mWorld.mCommands[0].mHeading, 1.5707963f, 1e-5f) << "atan2 of the x and z differences";
    EXPECT_EQ(mWorld.mCommands[1].mCode, 17);
    EXPECT_EQ(mWorld.mCommands[1].mSurvivor, mWorld.Actor(1));
    EXPECT_EQ(mWorld.mCommands[2].mSurvivor, mWorld.Actor(2));
    const tSurvivorMorale& morale = mWorld.mSurvivors[0].mMorale;
    EXPECT_EQ(morale.mHitCount, 1);
    // 20 damage on 100 health is 0.2, raised by a tenth to 0.22. The nearest target at 50 is too
    // far to halve it.
    EXPECT_FLOAT_EQ(morale.mHurt, 0.2f * 1.1f);
    // Anger grows from the hurt just added: 0.22 less 0.01, times 0.3, gives 0.063.
    EXPECT_FLOAT_EQ(morale.mAnger, (0.22f - 0.01f) * 0.3f);
    EXPECT_EQ(mWorld.mHitBy.first, survivor);
    EXPECT_EQ(mWorld.mHitBy.second, mWorld.Attacker());
    EXPECT_FLOAT_EQ(mWorld.mHitByDistance, 100000.0f);
    EXPECT_FLOAT_EQ(mWorld.mHitByWeight, 1.0f);

    // Hits that change nothing at all.
    struct tCase {
        const char* mWhat;
        int32_t mKind;
        float mDamage;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*mSet)(cScriptedMoraleWorld::tSurvivor&);
    };
    const tCase cases[] = {
        {"damage 0", 3, 0.0f, [](cScriptedMoraleWorld::tSurvivor&) {}},
        {"hit kind 29", 29, 20.0f, [](cScriptedMoraleWorld::tSurvivor&) {}},
        {"a dead survivor", 3, 20.0f, [](cScriptedMoraleWorld::tSurvivor& s) { s.mDead = true; }},
        {"in its special state", 3, 20.0f, [](cScriptedMoraleWorld::tSurvivor& s) { s.mSpecial = true; }},
        {"excluded from reactions", 3, 20.0f, [](cScriptedMoraleWorld::tSurvivor& s) { s.mExcluded = true; }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A new world and manager per case, so a flag set for one case can't be what silences the
        // next.
        cScriptedMoraleWorld world;
        c.mSet(world.mSurvivors[0]);
        cMoraleManager manager(nullptr);
        manager.SetWorld(&world);
        manager.OnMoraleHit(world.Attacker(), world.Actor(0), c.mKind, c.mDamage);
        EXPECT_TRUE(world.mCommands.empty());
        EXPECT_EQ(world.mSurvivors[0].mMorale.mHitCount, 0);
        // The hit-by record is checked as well, since a gate placed after SetHitBy would still
        // leave commands and hit count untouched.
        EXPECT_EQ(world.mHitBy.first, nullptr);
    }
}

// Each case starts from a given morale record and applies one hit of 10. The stay cases pin the
// borders: a roll must lie strictly between 0.02 and 0.5 to make a survivor leave, and a healthy
// one with hurt 0.6 needs four earlier hits, while the diva needs none.
TEST_F(MoraleManager, TheLeaveDecisionAndTheMoraleArithmetic) {
    struct tCase {
        const char* mWhat;
        float mHealth, mHurt, mAnger;
        int32_t mHits;
        float mRandom;
        bool mDiva, mActive, mSteadied, mNear;
        bool mLeaves;
        // For a survivor that stays, the hit is divided by its current health, not its maximum: 10
        // on 90 gives 1.1 * 10 / 90, about 0.122, and 10 on 30 about 0.367. At 0 health the
        // expected addition is exactly 1, with no division and no extra tenth.
        float mHurtAdded;  // when it stays
    };
    const tCase cases[] = {
        {"30 % health, anger 0.5, r 0.3", 30.0f, 0.1f, 0.5f, 0, 0.3f, false, true, false, false, true, 0.0f},
        {"r at 0.5 is no leave", 30.0f, 0.1f, 0.5f, 0, 0.5f, false, true, false, false, false, 1.1f * 10.0f / 30.0f},
        {"r at 0.02 is no leave", 30.0f, 0.1f, 0.5f, 0, 0.02f, false, true, false, false, false, 1.1f * 10.0f / 30.0f},
        {"healthy with three hits", 90.0f, 0.6f, 0.0f, 3, 0.3f, false, true, false, false, false, 1.1f * 10.0f / 90.0f},
        {"healthy with four hits", 90.0f, 0.6f, 0.0f, 4, 0.3f, false, true, false, false, true, 0.0f},
        {"the diva tolerates none", 90.0f, 0.6f, 0.0f, 0, 0.3f, true, true, false, false, true, 0.0f},
        {"the diva counts a hit of 10 double", 90.0f, 0.0f, 0.0f, 0, 0.3f, true, true, false, false, false,
         1.1f * 20.0f / 90.0f},
        {"a near target halves it", 90.0f, 0.0f, 0.0f, 0, 0.3f, false, true, false, true, false, 0.5f * 1.1f * 10.0f / 90.0f},
        {"morale not active", 30.0f, 0.1f, 0.5f, 9, 0.3f, false, false, false, false, false, 0.0f},
        {"steadied while it lives", 30.0f, 0.1f, 0.5f, 9, 0.3f, false, true, true, false, false, 0.0f},
        {"no health left: the whole hit", 0.0f, 0.0f, 0.0f, 0, 0.9f, false, true, false, false, false, 1.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cScriptedMoraleWorld world;
        cScriptedMoraleWorld::tSurvivor& s = world.mSurvivors[0];
        s.mHealth = c.mHealth;
        // Aggregate initialisation in field order: hurt, anger, hit count. Reordering
        // tSurvivorMorale would silently mix up the values here.
        s.mMorale = {c.mHurt, c.mAnger, c.mHits};
        s.mDiva = c.mDiva;
        s.mActive = c.mActive;
        s.mSteadied = c.mSteadied;
        // The two distances bracket the limit: 8.9 counts as near and halves the hurt, 9.0 already
        // counts as far.
        s.mNearest = c.mNear ? 8.9f : 9.0f;
        world.mRandom = c.mRandom;
        cMoraleManager manager(nullptr);
        manager.SetWorld(&world);
        manager.OnMoraleHit(world.Attacker(), world.Actor(0), 3, 10.0f);
        EXPECT_EQ(world.mLeft.size(), c.mLeaves ? 1u : 0u);
        // Compared as a difference, which also proves that a leaving, inactive or steadied
        // survivor gains no hurt. The tolerance absorbs the rounding of adding to 0.6 and
        // subtracting it again.
        EXPECT_NEAR(s.mMorale.mHurt - c.mHurt, c.mHurtAdded, 1e-5f);
        // The hit that makes a survivor leave isn't counted: the case with four hits ends with
        // four, the one with three ends with four because it stays.
        const bool counted = !c.mLeaves && c.mActive && !c.mSteadied;
        EXPECT_EQ(s.mMorale.mHitCount, c.mHits + (counted ? 1 : 0));
    }
    // Pairs of damage and the diva's scaled damage on both sides of the steps: doubled up to 55,
    // fourfold from 56 to 100, tenfold at 101. Larger hits thus weigh more than in proportion.
    const float scaled[][2] = {{10.0f, 20.0f}, {55.0f, 110.0f}, {56.0f, 224.0f}, {100.0f, 400.0f}, {101.0f, 1010.0f}};
    for (const auto& row : scaled) EXPECT_FLOAT_EQ(cMoraleManager::ScaleDamage(row[0], true), row[1]) << row[0];
    // Without the diva flag the same 101 passes through unchanged.
    EXPECT_FLOAT_EQ(cMoraleManager::ScaleDamage(101.0f, false), 101.0f);
}

TEST_F(MoraleManager, AngerFadesAtEachSurvivorsRate) {
    mWorld.mSurvivors[0].mMorale.mAnger = 0.5f;
    mWorld.mSurvivors[1].mMorale.mAnger = 0.5f;
    mWorld.mSurvivors[1].mDiva = true;
    mWorld.mSurvivors[2].mMorale.mAnger = 0.001f;
    // Over a step of 10 an ordinary survivor loses 0.05 and the diva 0.02. The third starts at
    // 0.001, less than its loss, and must stop at 0 instead of going negative; a fade by a
    // constant factor would leave it above 0.
    mManager.Update(10.0f);
    EXPECT_FLOAT_EQ(mWorld.mSurvivors[0].mMorale.mAnger, 0.45f);
    EXPECT_FLOAT_EQ(mWorld.mSurvivors[1].mMorale.mAnger, 0.48f);
    EXPECT_FLOAT_EQ(mWorld.mSurvivors[2].mMorale.mAnger, 0.0f);
}

// The debug bar's three parts always make one bar of height 1, whatever the record holds.
TEST(MoraleBars, TheBarSplitsIntoHurtTheLargerOfHurtAndAngerAndTheRest) {
    struct tCase {
        // Hurt and anger are limited to the range 0 to 1 first. The middle part is what anger has
        // beyond hurt: 0.25 and 0.5 give 0.25, while 0.5 and 0.25 give 0. With 0.3 and 2.0 anger
        // counts as 1, leaving 0.7 and no rest.
        float mHurt, mAnger, mBars[3];
    } cases[] = {
        {0.0f, 0.0f, {0.0f, 0.0f, 1.0f}},  {0.25f, 0.5f, {0.25f, 0.25f, 0.5f}}, {0.5f, 0.25f, {0.5f, 0.0f, 0.5f}},
        {1.5f, 0.2f, {1.0f, 0.0f, 0.0f}},  {0.3f, 2.0f, {0.3f, 0.7f, 0.0f}},    {-1.0f, -1.0f, {0.0f, 0.0f, 1.0f}},
    };
    for (const tCase& c : cases) {
        tSurvivorMorale morale;
        morale.mHurt = c.mHurt;
        morale.mAnger = c.mAnger;
        const tMoraleBars bars = cMoraleManager::GetBars(morale);
        EXPECT_FLOAT_EQ(bars.mHurt, c.mBars[0]) << c.mHurt << " " << c.mAnger;
        EXPECT_FLOAT_EQ(bars.mStanding, c.mBars[1]) << c.mHurt << " " << c.mAnger;
        EXPECT_FLOAT_EQ(bars.mRest, c.mBars[2]) << c.mHurt << " " << c.mAnger;
    }
}

TEST_F(MoraleManager, TheReactionTableSendsItsCommandsTowardsTheLocalPlayer) {
    struct tCase {
        // Different types may share a command: 4 and 22 both send 0, 14 and 15 both send 3. The
        // type can't be recovered from the command code.
        int32_t mType, mCommand, mValue;
    };
    const tCase cases[] = {{0, 10, 250}, {1, 14, 0},  {2, 1, 0},   {3, 2, 0},   {4, 0, 0},   {5, 4, 0},
                           {9, 11, 1},   {10, 12, 0}, {12, 8, 0},  {13, 17, 0}, {14, 3, 0},  {15, 3, 0},
                           {16, 15, 0},  {17, 18, 0}, {18, 7, 0},  {19, 5, 0},  {21, 23, 0}, {22, 0, 0}};
    tMoraleReactionValues values;
    // These two ratios make type 9 send the value 1 in the table; the other types listed ignore
    // them.
    values.mRatios[0] = 1.0f;
    values.mRatios[1] = 0.1f;
    // Shows up as the value of type 0, which reports the worth of the held item.
    mWorld.mWorth = 250;
    for (const tCase& c : cases) {
        // Cleared per case so that index 0 is the command of the type being tested.
        mWorld.mCommands.clear();
        ASSERT_TRUE(mManager.SendReaction(c.mType, mWorld.Actor(0), values)) << c.mType;
        ASSERT_EQ(mWorld.mCommands.size(), 1u);
        EXPECT_EQ(mWorld.mCommands[0].mCode, c.mCommand) << c.mType;
        EXPECT_EQ(mWorld.mCommands[0].mValue, c.mValue) << c.mType;
        EXPECT_EQ(mWorld.mCommands[0].mTarget, mWorld.GetLocalPlayer()) << c.mType;
        // The survivor is at the origin and the player at z -1, so atan2(0, -1) gives pi. The
        // expected sign is positive, which holds because the x difference is a positive zero.
        EXPECT_NEAR(mWorld.mCommands[0].mHeading, 3.1415927f, 1e-5f) << "the local player stands behind";
    }
    // Type 9's value by the record's ratios; 11 and 20 take the record's angle, 11 its actor too.
    mWorld.mCommands.clear();
    // Raising the second ratio from 0.1 to 0.15 lifts type 9's value from 1 to 2; lowering the
    // first to 0.5 then brings it to 0, even with the second unchanged.
    values.mRatios[1] = 0.15f;
    mManager.SendReaction(9, mWorld.Actor(0), values);
    values.mRatios[0] = 0.5f;
    mManager.SendReaction(9, mWorld.Actor(0), values);
    values.mAngle = 0.75f;
    values.mActor = mWorld.Actor(2);
    mManager.SendReaction(11, mWorld.Actor(0), values);
    mManager.SendReaction(20, mWorld.Actor(0), values);
    ASSERT_EQ(mWorld.mCommands.size(), 4u);
    EXPECT_EQ(mWorld.mCommands[0].mValue, 2);
    EXPECT_EQ(mWorld.mCommands[1].mValue, 0);
    EXPECT_EQ(mWorld.mCommands[2].mTarget, mWorld.Actor(2));
    EXPECT_FLOAT_EQ(mWorld.mCommands[2].mHeading, 0.75f);
    // Type 20 keeps the local player as its target although the record names an actor; it takes
    // the angle alone.
    EXPECT_EQ(mWorld.mCommands[3].mTarget, mWorld.GetLocalPlayer());
    EXPECT_FLOAT_EQ(mWorld.mCommands[3].mHeading, 0.75f);

    // Without the reaction flag only type 10 goes out.
    mWorld.mCommands.clear();
    mWorld.mSurvivors[0].mReactions = false;
    EXPECT_FALSE(mManager.SendReaction(1, mWorld.Actor(0), values));
    EXPECT_TRUE(mManager.SendReaction(10, mWorld.Actor(0), values));
    // Type 10 skips the reaction flag but not the survivor check. That check must precede the flag
    // query, since the world can't look up flags for the attacker.
    EXPECT_FALSE(mManager.SendReaction(10, mWorld.Attacker(), values)) << "no survivor";
    // One command from three calls: a false result also means that nothing was sent.
    EXPECT_EQ(mWorld.mCommands.size(), 1u);
}

// The party's reactions to blows: who gets which command, turned which way, and the hit-by record.
TEST_F(MoraleManager, BlowsOnZombiesAndOnNPCsTurnTheStruckAndTellTheParty) {
    // Captures by reference and reads the commands at the moment of the call, so the same lambda
    // serves after each clear. Headings and targets are dropped and checked separately.
    auto codes = [&] {
        std::vector<std::pair<int32_t, cGameActor*>> out;
        for (const tMoraleCommand& command : mWorld.mCommands) out.push_back({command.mCode, command.mSurvivor});
        return out;
    };
    // A survivor's blow on a zombie: it turns to the zombie, the others take note.
    mManager.OnActorStruckZombie(mWorld.Actor(1), reinterpret_cast<cZombieInfo*>(&mWorld.mZombieAt));
    using tCodes = std::vector<std::pair<int32_t, cGameActor*>>;
    // The striker comes first, then the others in party order with the striker left out.
    EXPECT_EQ(codes(), (tCodes{{9, mWorld.Actor(1)}, {19, mWorld.Actor(0)}, {19, mWorld.Actor(2)}}));
    // The zombie is at (0, 0, 1) and the striker at the origin: atan2(0, 1) is 0.
    EXPECT_NEAR(mWorld.mCommands[0].mHeading, 0.0f, 1e-5f) << "the zombie stands ahead";
    mWorld.mCommands.clear();
    mManager.OnActorStruckZombie(mWorld.Attacker(), reinterpret_cast<cZombieInfo*>(&mWorld.mZombieAt));
    EXPECT_TRUE(mWorld.mCommands.empty()) << "no survivor struck";

    // An NPC's blow on a survivor: 20 to the victim, 21 to the rest but the striker.
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        int32_t mKind;
        bool mFollowsOther;
        float mRandom;
        tCodes mCodes;
        // mStateSet expects one state value of 3 on the attacker, which takes both kind 4 and a
        // followed actor other than the victim. mHitBy expects the record set, which takes a
        // survivor as striker and a roll above 0.4; the outsider's roll of 0.9 doesn't do it.
        bool mStateSet, mHitBy;
    };
    cGameActor* a0 = mWorld.Actor(0);
    cGameActor* a1 = mWorld.Actor(1);
    cGameActor* a2 = mWorld.Actor(2);
    const tCase cases[] = {
        {"an outsider's blow", mWorld.Attacker(), 3, false, 0.9f, {{20, a0}, {21, a1}, {21, a2}}, false, false},
        {"kind 4 on another than it follows", mWorld.Attacker(), 4, true, 0.9f, {{20, a0}, {21, a1}, {21, a2}}, true, false},
        {"kind 3 on another than it follows", mWorld.Attacker(), 3, true, 0.9f, {{20, a0}, {21, a1}, {21, a2}}, false, false},
        {"a survivor's blow above 0.4", a2, 3, false, 0.41f, {{20, a0}, {21, a1}}, false, true},
        {"a survivor's blow at 0.4", a2, 3, false, 0.4f, {{20, a0}, {21, a1}}, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // These cases share the fixture's world, so the recordings are wiped before each blow; a
        // leftover hit-by record would otherwise pass for a new one.
        mWorld.mCommands.clear();
        mWorld.mStateValues.clear();
        mWorld.mHitBy = {nullptr, nullptr};
        mWorld.mFollowsOther = c.mFollowsOther;
        mWorld.mRandom = c.mRandom;
        mManager.OnReactionHit(c.mAttacker, a0, c.mKind);
        EXPECT_EQ(codes(), c.mCodes);
        // The first command goes to the victim and must be aimed at whoever struck it.
        EXPECT_EQ(mWorld.mCommands[0].mTarget, c.mAttacker);
        EXPECT_EQ(mWorld.mStateValues.size(), c.mStateSet ? 1u : 0u);
        if (c.mStateSet) {
            EXPECT_EQ(mWorld.mStateValues[0], std::make_pair(c.mAttacker, 3));
        }
        EXPECT_EQ(mWorld.mHitBy.second, c.mHitBy ? c.mAttacker : nullptr);
    }
    mWorld.mCommands.clear();
    // A dead victim silences the whole party, not just itself: the two living members get no 21
    // either.
    mWorld.mSurvivors[0].mDead = true;
    mManager.OnReactionHit(mWorld.Attacker(), a0, 3);
    EXPECT_TRUE(mWorld.mCommands.empty()) << "a dead victim";
}

TEST_F(MoraleManager, CuesMakeSurvivorsReact) {
    // Cues 53 and 59 on a survivor: reaction 10 (command 12) for 2 s, even without the reaction flag.
    mWorld.mSurvivors[0].mReactions = false;
    // Cue 52 lies just below the first accepted one and must do nothing, so these three calls
    // leave two commands.
    for (int32_t cue : {52, 53, 59}) mManager.OnAnimationCue(cue, mWorld.Actor(0));
    // The same cue on an actor that is no survivor adds no third command.
    mManager.OnAnimationCue(53, mWorld.Attacker());
    ASSERT_EQ(mWorld.mCommands.size(), 2u);
    EXPECT_EQ(mWorld.mCommands[0].mCode, 12);
    EXPECT_FLOAT_EQ(mWorld.mCommands[0].mSeconds, 2.0f);

    // The party cues go to the member nearest the local player (at the origin); reactions 15 and 14
    // both send command 3.
    mWorld.mCommands.clear();
    // Restored because the party cues use reactions that, unlike type 10, need the flag.
    mWorld.mSurvivors[0].mReactions = true;
    // GetPosition puts the player at (0, 0, -1), so the members are about 5.1, 3 and 3.16 away.
    // Member 1 wins narrowly and isn't first in the list, so taking the first member would fail.
    mWorld.mSurvivors[0].mAt = COORD3(5.0f, 0.0f, 0.0f);
    mWorld.mSurvivors[1].mAt = COORD3(0.0f, 0.0f, 2.0f);
    mWorld.mSurvivors[2].mAt = COORD3(3.0f, 0.0f, 0.0f);
    mManager.OnPartyCue(false);
    mManager.OnPartyCue(true);
    ASSERT_EQ(mWorld.mCommands.size(), 2u);
    for (const tMoraleCommand& command : mWorld.mCommands) {
        EXPECT_EQ(command.mSurvivor, mWorld.Actor(1));
        EXPECT_EQ(command.mCode, 3);
    }

    // The party-wide cue: every member (16: command 15), none in the two safe houses.
    const struct {
        int32_t mLevel;
        size_t mCommands;
    } levels[] = {{1, 3u}, {LEVEL_SAFEHOUSE, 0u}, {LEVEL_PROLOGUE_SAFEHOUSE, 0u}};
    for (const auto& c : levels) {
        mWorld.mCommands.clear();
        mWorld.mLevel = c.mLevel;
        mManager.OnPartyWideCue();
        EXPECT_EQ(mWorld.mCommands.size(), c.mCommands) << c.mLevel;
    }
}

// The game's events reach the rules: a player's blow on a survivor is a morale hit (damage as a
// float word), on anyone else nothing; an NPC's blow a reaction hit; a kill the struck-zombie reaction;
// a zombie's blow clears the hit-by record, and the cue events make the survivors react.
TEST_F(MoraleManager, TheGamesHitEventsReachTheRules) {
    // The event carries the float's bits, not its number: a plain conversion of 20.0f would give
    // the integer 20, which read back as a float is almost zero.
    const tAIWord damage = static_cast<tAIWord>(std::bit_cast<uint32_t>(20.0f));
    mManager.OnWeaponHitObjectA(reinterpret_cast<tAIWord>(mWorld.Attacker()),
                                reinterpret_cast<tAIWord>(mWorld.GetLocalPlayer()), 0, 3, damage, 0);
    // The local player is the one struck here; not being a survivor, it must cause no command.
    EXPECT_TRUE(mWorld.mCommands.empty());
    mManager.OnWeaponHitObjectA(reinterpret_cast<tAIWord>(mWorld.Attacker()), reinterpret_cast<tAIWord>(mWorld.Actor(0)),
                                0, 3, damage, 0);
    EXPECT_EQ(mWorld.mSurvivors[0].mMorale.mHitCount, 1);
    // The morale hit has sent its own commands, which would otherwise sit at index 0 in the next
    // check.
    mWorld.mCommands.clear();
    mManager.OnNotify66(mWorld.Attacker(), mWorld.Actor(0), nullptr, 3, 5.0f, nullptr);
    ASSERT_FALSE(mWorld.mCommands.empty());
    EXPECT_EQ(mWorld.mCommands[0].mCode, 20);
    mWorld.mCommands.clear();
    mManager.OnNotify61(mWorld.Actor(1), reinterpret_cast<cZombieInfo*>(&mWorld.mZombieAt), nullptr, nullptr, 0);
    ASSERT_FALSE(mWorld.mCommands.empty());
    EXPECT_EQ(mWorld.mCommands[0].mCode, 9);

    // A zombie's blow clears the victim's hit-by record with the blow's kind.
    mManager.OnNPCHurt(nullptr, mWorld.Actor(2), 7);
    // The blow came with a null zombie, so the record has to be cleared from the victim and the
    // kind alone.
    ASSERT_EQ(mWorld.mCleared.size(), 1u);
    EXPECT_EQ(mWorld.mCleared[0], std::make_pair(mWorld.Actor(2), 7));

    // The cues' events, each with the command it ends in: a decal ray's hit of kind 53 on a survivor
    // (12), of another kind nothing; the follow and go-to orders (3 to the nearest member); the
    // level-up (15 to every member).
    const auto codesAfter = [this](auto raise) {
        mWorld.mCommands.clear();
        raise();
        std::vector<int32_t> codes;
        for (const tMoraleCommand& command : mWorld.mCommands) codes.push_back(command.mCode);
        return codes;
    };
    cCombatManager::tParticleHit ray;
    // The event passes this object's address as a word, so it must stay alive during the call;
    // changing mKind between calls reuses it.
    ray.mActor = mWorld.Actor(0);
    ray.mKind = cMoraleManager::CUE_FIRST;
    EXPECT_EQ(codesAfter([&] { mManager.OnNotify108(reinterpret_cast<tAIWord>(&ray)); }), std::vector<int32_t>{12});
    ray.mKind = 1;
    EXPECT_TRUE(codesAfter([&] { mManager.OnNotify108(reinterpret_cast<tAIWord>(&ray)); }).empty());
    // A zero word means no ray and has to be caught before the hit is read.
    EXPECT_TRUE(codesAfter([&] { mManager.OnNotify108(0); }).empty());
    // The members all stand at the origin here and tie for nearest, so the check covers the code
    // and not who received it.
    EXPECT_EQ(codesAfter([&] { mManager.OnNotify112(nullptr); }), std::vector<int32_t>{3});
    EXPECT_EQ(codesAfter([&] { mManager.OnNotify113(nullptr, 0); }), std::vector<int32_t>{3});
    // The world's default level 1 isn't a safe house, so all three members answer.
    EXPECT_EQ(codesAfter([&] { mManager.OnNotify211(); }), (std::vector<int32_t>{15, 15, 15}));
}

}  // namespace
