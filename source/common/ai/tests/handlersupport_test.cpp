// The AI frame phase, the late frame step's order, hit arbitration over the hit memory, and the
// timed and inherited values the handlers lean on.
#include "source/common/ai/handlersupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// Checks the AI's timing and hit rules by setting a state by hand, running one step and comparing
// the outcome with worked numbers. The late-step tests swap three AI members for recorders that
// write to one shared list, so the order of calls can be compared as text. The hit tests share a
// fixture whose scene clock, attack counter and hand-written memory entries decide whether a blow
// is new. State that outlives a test, such as the frame phase and the story halt, has to be put
// back before the test ends.
TEST(AIFramePhase, RunsZeroToNineAndKeysEachSlotToOneFrameInTen) {
    // The phase is a global, so its value is kept here and written back at the end; otherwise this
    // test would shift the phase seen by tests that run after it.
    const int32_t savedPhase = gAIFramePhase;
    gAIFramePhase = 0;
    std::vector<int32_t> phases;
    int32_t slotSevenFrames = 0;
    for (int32_t frame = 0; frame < 20; ++frame) {
        AdvanceAIFramePhase();
        phases.push_back(gAIFramePhase);
        // Twenty frames are two full rounds of ten phases, so a slot that owns one phase must
        // answer true exactly twice.
        slotSevenFrames += IsSlotsFramePhase(17) ? 1 : 0;
    }
    // The phase is stored after the advance, so the first stored value is 1 rather than 0. The
    // ninth advance gives 9 and the tenth wraps to 0.
    EXPECT_EQ(phases[0], 1);
    EXPECT_EQ(phases[8], 9);
    EXPECT_EQ(phases[9], 0);
    EXPECT_EQ(phases[19], 0);
    EXPECT_EQ(slotSevenFrames, 2);
    // EXPECT failures do not leave the test, so this restore runs even when a check above has
    // failed.
    gAIFramePhase = savedPhase;
}

// ---- The late frame step ----

std::vector<std::string>& Steps() {
    // One list serves the recorders in this test program and lives until exit, so a test has to
    // clear it just before the step it wants to look at.
    static std::vector<std::string> steps;
    return steps;
}

// A prop that reports which of its two updates ran. The base gets the address of mRecord, a member
// that is built after it, so the flags are written from the constructor body, when the record
// exists.
class cLateProp : public cProp {
public:
    cLateProp(uint32_t flag2, const char* name) : cProp(&mRecord), mName(name) { mRecord.mFlag2 = flag2; }
    // The prop's name goes in front of the kind of update, so "both physics" tells which prop ran
    // and by which path.
    void PostPhysicsUpdate(float) override { Steps().push_back(mName + " physics"); }
    void UpdateEffects(float) override { Steps().push_back(mName + " animated"); }
    tPropTransform mRecord;
    std::string mName;
};

class cSlotEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    // Puts a prop straight into the slot table without creating it. The test still owns the prop
    // and has to empty the slot before the prop goes away.
    void Place(int32_t slot, cProp* prop) { mProps[slot] = prop; }
};

class cSyncingOnlineAI : public cOnlineAI {
public:
    using cOnlineAI::cOnlineAI;
    // Records without calling the base, so no real synchronising takes place during the step.
    void SyncEnvironment(cEnvironmentManager&) override { Steps().push_back("online"); }
    // A queued contact becomes visible here, when the manager passes it on to its members.
    void OnNotify147(cPhysicsObject*, cPhysicsObject*, const tPhysicsContact*) override {
        Steps().push_back("contact");
    }
};

class cSteppingBattles : public cBattleManager {
public:
    using cBattleManager::cBattleManager;
    void PostPhysicsStep(float) override { Steps().push_back("battles"); }
};

// The game's members, with the three the late step uses replaced by recording ones.
class cLateStepMembers : public cAIMemberFactory {
public:
    // Keeps a borrowed pointer to the environment manager, because the tests need its slot table.
    // Members other than the three recorders come from the game's own factory, with the arguments
    // passed on as they are.
    cAIInterface* Create(eAIMember member, int32_t index, cScene* scene, cAIInterface* const* made) override {
        if (member == AI_MEMBER_ENVIRONMENT_MANAGER) return mEnvironment = new cSlotEnvironment(scene);
        if (member == AI_MEMBER_ONLINE_AI) return new cSyncingOnlineAI(scene);
        if (member == AI_MEMBER_BATTLE_MANAGER) return new cSteppingBattles(scene);
        return GetGameAIMemberFactory().Create(member, index, scene, made);
    }
    // Has to mirror Create: the three members made with new above are deleted here, and the rest
    // go back to the factory that made them. A member added to one list must be added to the
    // other.
    void Destroy(eAIMember member, cAIInterface* object) override {
        if (member == AI_MEMBER_ENVIRONMENT_MANAGER || member == AI_MEMBER_ONLINE_AI ||
            member == AI_MEMBER_BATTLE_MANAGER) {
            delete object;
            return;
        }
        GetGameAIMemberFactory().Destroy(member, object);
    }
    bool MakesGameClasses() const override { return true; }
    // Null until the manager's constructor asks for this member, hence the asserts in the tests.
    // Destroy does not clear it, so it must not be used once the manager is gone.
    cSlotEnvironment* mEnvironment = nullptr;
};

TEST(AILateFrameStep, ContactsThenPropsInSlotOrderThenTheSessionThenTheBattles) {
    cGameWorld world;
    cLateStepMembers members;
    // The factory is declared before the manager, so it is still alive when the manager hands its
    // members back for destruction.
    auto manager = std::make_unique<cAIManager>(&world.Scene(), members);
    ASSERT_NE(members.mEnvironment, nullptr);
    members.mEnvironment->Init();
    const uint32_t late = cProp::FLAG2_LATE_UPDATE;
    // Four flag mixes cover the choices of the late step. Late with animated runs the effects
    // update; late with both flags runs the physics step alone; without the late flag nothing
    // runs, whatever else is set; late on its own has nothing to run.
    cLateProp animated(late | cProp::FLAG2_ANIMATED, "animated");
    cLateProp both(late | cProp::FLAG2_PHYSICS_DRIVEN | cProp::FLAG2_ANIMATED, "both");
    cLateProp outOfWorld(cProp::FLAG2_PHYSICS_DRIVEN | cProp::FLAG2_ANIMATED, "out");
    cLateProp resting(late, "resting");
    members.mEnvironment->Place(0, &animated);
    members.mEnvironment->Place(5, &both);
    members.mEnvironment->Place(6, &outOfWorld);
    members.mEnvironment->Place(2047, &resting);
    // Bodies of no prop: the environment manager's contact answer finds nothing to tell.
    cPhysicsObject first(1, 0, 0), second(2, 0, 0);
    // The contact is held back until the late step. Clearing the list afterwards drops whatever
    // was recorded during setup and queueing.
    ASSERT_TRUE(manager->QueueContact(&first, &second, tPhysicsContact{}));
    Steps().clear();
    manager->PostPhysicsUpdate(0.016f);
    // Slot 0 comes before slot 5 among the props. Slots 6 and 2047 leave no trace, and the prop in
    // slot 5 appears once although it is also animated.
    const std::vector<std::string> expected = {"contact", "animated animated", "both physics", "online", "battles"};
    EXPECT_EQ(Steps(), expected);
    // The props were declared after the manager and live on the stack, so they leave the table
    // before the manager is destroyed.
    for (int32_t slot : {0, 5, 6, 2047}) members.mEnvironment->Place(slot, nullptr);
    manager.reset();
}

// A ready dynamic prop the physics drives gets its own after-physics step from the late step: its
// default update refreshes the light box around it.
TEST(AILateFrameStep, APhysicsDrivenDynamicPropRunsItsOwnAfterPhysicsStep) {
    cGameWorld world;
    cLateStepMembers members;
    auto manager = std::make_unique<cAIManager>(&world.Scene(), members);
    ASSERT_NE(members.mEnvironment, nullptr);
    members.mEnvironment->Init();
    tDynamicPropParams params;
    params.mName = "late_prop";
    cDynamicProp* prop = members.mEnvironment->CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    prop->mTransform->mPosition = COORD3(4.0f, 1.0f, -2.0f);
    prop->GetDynamicTransform()->mBoundingRadius = 0.5f;
    // The flags are added to those the creation set. The ready bit is needed here on top of the
    // other two, while the recording props above ran their step without it.
    prop->mTransform->mFlag2 |= cProp::FLAG2_LATE_UPDATE | cProp::FLAG2_PHYSICS_DRIVEN | cProp::FLAG2_READY;
    manager->PostPhysicsUpdate(0.016f);
    // With the centre at (4, 1, -2) and a radius of 0.5, the low x is 4 - 0.5 = 3.5, the high y is
    // 1 + 0.5 = 1.5 and the high z is -2 + 0.5 = -1.5.
    EXPECT_FLOAT_EQ(prop->mLightBox[0], 3.5f);
    EXPECT_FLOAT_EQ(prop->mLightBox[4], 1.5f);
    EXPECT_FLOAT_EQ(prop->mLightBox[5], -1.5f);
    manager.reset();
}

// ---- Hit arbitration ----

class HitArbitration : public ::testing::Test {
protected:
    // The actors take the scene of mWorld, so mWorld has to stay declared ahead of them; members
    // are built in order of declaration.
    HitArbitration() : mPlayer(&mWorld.Scene(), 0, 0), mNPC(&mWorld.Scene()), mAttacker(&mWorld.Scene()) {}
    void SetTime(float seconds) { mWorld.Scene().SetElapsedSeconds(seconds); }
    // Two hits made with the same arguments describe the same blow. What then tells them apart is
    // the key, taken from the counter, the weapon or the frame.
    tHitInfo Hit(int32_t kind, cGameActor* victim, int32_t attackId = 7) {
        tHitInfo hit;
        hit.mAttackType = kind;
        hit.mVictim = victim;
        hit.mAttacker = &mAttacker;
        hit.mAttackId = attackId;
        return hit;
    }
    // Writes an entry directly, so a test can choose its index, key and age without going through
    // the recording rules. The trailing -1 is fixed, and members after it take their defaults.
    static void Remember(tHitMemory& memory, int32_t index, const tHitInfo& hit, int32_t key, float time) {
        memory.mEntries[index] = {key, time, hit.mAttackType, hit.mAttackId, hit.mAttacker, hit.mVictim, -1};
    }

    cGameWorld mWorld;
    cPlayerActor mPlayer;
    cGameActor mNPC;
    cGameActor mAttacker;
    tHitMemory mMemory;
};

TEST_F(HitArbitration, TheWindowAndKeyFollowTheHitKind) {
    SetTime(10.02f);
    // The counter is 12 and the weapon's key 99, so a key taken from the wrong source shows up as
    // the wrong number.
    mAttacker.GetStatusInfo().mAttackCounter = 12;
    tPropTransform weaponRecord;
    cProp weapon(&weaponRecord);
    weapon.mHitKey = 99;
    struct tCase {
        int32_t mKind;
        float mWindow;
        int32_t mKey;
    } cases[] = {
        {3, 5.0f, 99}, {15, 5.0f, 99}, {28, 5.0f, 99}, {4, 0.0f, 301}, {9, 1.0f, 301}, {16, 0.3f, 301},
        {32, 5.0f, 0}, {34, 5.0f, 0},  {36, 5.0f, 0},  {-1, 5.0f, 0},  {5, 5.0f, 12},  {35, 5.0f, 12},
    };
    for (const tCase& c : cases) {
        tHitInfo hit = Hit(c.mKind, &mNPC);
        // The weapon is attached to each case, although only kinds 3, 15 and 28 take its key. The
        // other kinds thereby show that they ignore it.
        hit.mWeaponProp = &weapon;
        EXPECT_FLOAT_EQ(GetHitWindow(hit), c.mWindow) << c.mKind;
        EXPECT_EQ(GetHitKey(hit), c.mKey) << c.mKind;
    }
    // Without a victim or weapon the frame key is -1 and the weapon key 0.
    EXPECT_EQ(GetHitKey(Hit(16, nullptr)), -1);
    EXPECT_EQ(GetHitKey(Hit(3, &mNPC)), 0);
}

TEST_F(HitArbitration, AKindFiveHitWithoutAnExactMatchIsNew) {
    tHitInfo hit = Hit(5, &mNPC);
    mAttacker.GetStatusInfo().mAttackCounter = 3;
    // Everything but the key agrees: the entry has 2 and the hit's counter is 3. For this kind
    // that makes a new blow, even though no time has passed between them.
    Remember(mMemory, 4, hit, 2, 0.0f);
    EXPECT_TRUE(IsNewHit(mMemory, hit));
    // The entry with key 3 is the exact match, and the search has to pass the near match in slot 4
    // to reach slot 9.
    Remember(mMemory, 9, hit, 3, 0.0f);
    EXPECT_FALSE(IsNewHit(mMemory, hit));
    EXPECT_EQ(FindHitEntry(mMemory, hit, 3), 9);
}

TEST_F(HitArbitration, TheDamageLogFillsAMatchARepeatAnEmptyAStaleThenTheOldestEntry) {
    cHumanStatusInfo& log = mNPC.GetStatusInfo();
    // A time of zero marks an unused entry, which is why the clock is moved to 10 s before
    // anything is recorded.
    auto used = [&] {
        int32_t count = 0;
        for (const tHitEntry& entry : log.mDamageLog.mEntries) count += entry.mTime != 0.0f ? 1 : 0;
        return count;
    };
    // Checks neighbours for newest first, with unused entries at the end. Times of 11.5, 10.5, 10,
    // 0 pass; an entry in use after an unused one, or after an older one, fails. Equal times are
    // accepted.
    auto sorted = [&] {
        for (int32_t i = 1; i < tDamageLog::NUM_ENTRIES; ++i) {
            const float before = log.mDamageLog.mEntries[i - 1].mTime, time = log.mDamageLog.mEntries[i].mTime;
            if (time != 0.0f && (before == 0.0f || before < time)) return false;
        }
        return true;
    };
    SetTime(10.0f);
    mAttacker.GetStatusInfo().mAttackCounter = 1;
    tHitInfo hit = Hit(5, &mNPC);
    hit.mDamage = 4.0f;
    log.RecordDamage(hit);
    hit.mDamage = 6.0f;
    // The counter and attack id have not changed, so the entry is reused and its amount replaced:
    // 6, not 4 + 6 = 10.
    log.RecordDamage(hit);  // the same blow again
    EXPECT_EQ(used(), 1);
    EXPECT_FLOAT_EQ(log.mDamageLog.mEntries[0].mAmount, 6.0f);
    EXPECT_EQ(log.mDamageLog.mEntries[0].mVictim, &mNPC);
    EXPECT_EQ(log.mDamageLog.mEntries[0].mWeaponId, -1);

    // A continuous contact within 0.75 s reuses its entry; later it takes an empty one.
    log.RecordDamage(Hit(9, &mNPC));
    // The contact at 10.5 s comes 0.5 s after the first and shares its entry, giving two in use
    // with the melee hit. At 11.5 s at least 1 s has passed, so a third is taken.
    SetTime(10.5f);
    log.RecordDamage(Hit(9, &mNPC));
    EXPECT_EQ(used(), 2);
    SetTime(11.5f);
    log.RecordDamage(Hit(9, &mNPC));
    EXPECT_EQ(used(), 3);
    EXPECT_TRUE(sorted());

    // A full log: the first entry older than 5 s goes, else the oldest.
    for (int32_t i = 0; i < tDamageLog::NUM_ENTRIES; ++i)
        Remember(log.mDamageLog, i, Hit(5, &mNPC, 100 + i), 50 + i, 40.0f - static_cast<float>(i));
    SetTime(40.5f);
    // The new counter and attack id 1, outside the ids from 100 up that fill the log, keep this
    // hit from matching an entry. It has to push one out.
    mAttacker.GetStatusInfo().mAttackCounter = 2;
    log.RecordDamage(Hit(5, &mNPC, 1));
    EXPECT_EQ(used(), tDamageLog::NUM_ENTRIES);
    // At 40.5 s the first entry older than 5 s is number 5, stored at 35 s. The one stored at 9 s
    // is far older but comes later in the table, so it must survive. Whole and half seconds are
    // exact in a float, so comparing with == works.
    bool stalest = false, newest = false;
    for (const tHitEntry& entry : log.mDamageLog.mEntries) {
        stalest |= entry.mTime == 9.0f;
        newest |= entry.mTime == 40.5f;
    }
    EXPECT_TRUE(newest);
    EXPECT_TRUE(stalest) << "the first stale entry in table order went, not the oldest";
    EXPECT_TRUE(sorted());
    for (int32_t i = 0; i < tDamageLog::NUM_ENTRIES; ++i)
        Remember(log.mDamageLog, i, Hit(5, &mNPC, 100 + i), 50 + i, 40.0f - 0.1f * static_cast<float>(i));
    mAttacker.GetStatusInfo().mAttackCounter = 3;
    log.RecordDamage(Hit(5, &mNPC, 2));
    for (const tHitEntry& entry : log.mDamageLog.mEntries) EXPECT_GT(entry.mTime, 36.85f) << "the oldest went";
}

TEST_F(HitArbitration, AContinuousContactRepeatsWithinItsWindow) {
    // A non-player victim's window is 0.75 s; a player's the hit's own (0.3 s for kind 16).
    SetTime(20.0f);
    // At 20 s the gaps are 0.5 and 0.8 s for the NPC, on either side of 0.75, and 0.2 and 0.4 s
    // for the player, on either side of 0.3. The 0.4 s case would still be a repeat for the NPC.
    struct tCase {
        cGameActor* mVictim;
        float mEntryTime;
        bool mNew;
    } cases[] = {
        {&mNPC, 19.5f, false},
        {&mNPC, 19.2f, true},
        {&mPlayer, 19.8f, false},
        {&mPlayer, 19.6f, true},
    };
    for (const tCase& c : cases) {
        // A fresh memory for each case keeps an earlier case's entry from matching.
        tHitMemory memory;
        const tHitInfo hit = Hit(16, c.mVictim);
        Remember(memory, 0, hit, -5, c.mEntryTime);  // another frame's key: no exact match
        EXPECT_EQ(IsNewHit(memory, hit), c.mNew) << c.mEntryTime;
    }
    // Another attack id or victim never matches; of two matches the latest wins, the earlier on a tie.
    tHitMemory memory;
    const tHitInfo hit = Hit(16, &mNPC);
    // These two entries are the most recent, at 19.9 s, yet differ in attack id or victim. They
    // stay in the memory to show that being latest does not make up for that.
    Remember(memory, 0, Hit(16, &mNPC, 8), -5, 19.9f);
    Remember(memory, 1, Hit(16, &mPlayer), -5, 19.9f);
    EXPECT_EQ(FindHitEntry(memory, hit, 1), -1);
    // Entry 2 is older than the tied entries 3 and 4, so the answer is 3. The key 1 asked for is
    // in no entry, which leaves the time window to decide.
    Remember(memory, 2, hit, -5, 19.6f);
    Remember(memory, 3, hit, -5, 19.7f);
    Remember(memory, 4, hit, -5, 19.7f);
    EXPECT_EQ(FindHitEntry(memory, hit, 1), 3);
}

// Lets a test choose whether the battle claims to be ending, and counts the hits that reach it.
class cRecordingBattle : public cBattleInterface {
public:
    using cBattleInterface::cBattleInterface;
    bool IsEnding() const override { return mHandles; }
    void OnHit(tHitInfo&) override { ++mHits; }
    bool mHandles = false;
    int32_t mHits = 0;
};

TEST_F(HitArbitration, TheBattleCheckMarksRepeatsHandledAndAZeroWindowFresh) {
    cBattleManager battles(&mWorld.Scene());
    tHitInfo none;
    EXPECT_FALSE(battles.ProcessHit(none));
    // The idle battle keeps its initial state and sits in the lower slot, so the check has to pass
    // over it to find the running one.
    cRecordingBattle idle(&mWorld.Scene());
    cRecordingBattle battle(&mWorld.Scene());
    battle.mState = cBattleInterface::STATE_RUNNING;
    battles.mBattles[3] = &idle;
    battles.mBattles[7] = &battle;
    SetTime(10.0f);
    mAttacker.GetStatusInfo().mAttackCounter = 2;
    // A repeat of a remembered melee hit within 5 s: not fresh, so handled.
    tHitInfo repeat = Hit(5, &mNPC);
    // The entry goes into the victim's own damage log, the memory the battle check consults. Its
    // key equals the counter, 2, and its age is 10 - 8 = 2 s.
    Remember(mNPC.GetStatusInfo().mDamageLog, 0, repeat, 2, 8.0f);
    EXPECT_TRUE(battles.ProcessHit(repeat));
    EXPECT_FALSE(battle.mHitCounts);
    EXPECT_TRUE(repeat.mHandled);
    // A repeat still reaches the running battle; it arrives with mHitCounts cleared rather than
    // being held back.
    EXPECT_EQ(battle.mHits, 1);
    EXPECT_EQ(idle.mHits, 0);
    // Kind 4 has a window of 0: fresh whatever the memory says.
    tHitInfo contact = Hit(4, &mNPC);
    EXPECT_TRUE(battles.ProcessHit(contact));
    EXPECT_TRUE(battle.mHitCounts);
    EXPECT_FALSE(contact.mHandled);
    // ... unless it has no attacker at all and its second kind is not 16.
    tHitInfo orphan = Hit(4, &mNPC);
    orphan.mAttacker = nullptr;
    EXPECT_TRUE(battles.ProcessHit(orphan));
    EXPECT_FALSE(battle.mHitCounts);
    // A hit the battle has handled goes no further.
    battle.mHandles = true;
    tHitInfo handled = Hit(4, &mNPC);
    EXPECT_TRUE(battles.ProcessHit(handled));
    EXPECT_TRUE(handled.mHandled);
    // The repeat, the contact and the hit without an attacker were counted; the fourth stopped
    // before OnHit.
    EXPECT_EQ(battle.mHits, 3);
}

// ---- Small values ----

TEST(HandlerSupport, AZombiesHeadDependsOnItsPosture) {
    const COORD3 position(1.0f, 2.0f, 3.0f);
    // The head is 0.0762 above the given position when crawling and 1.3716 above it otherwise,
    // while x stays as it was.
    EXPECT_FLOAT_EQ(GetZombieHeadPosition(position, ZOMBIE_FLAG_CRAWLING).y, 2.0762f);
    EXPECT_FLOAT_EQ(GetZombieHeadPosition(position, 0).y, 3.3716f);
    EXPECT_FLOAT_EQ(GetZombieHeadPosition(position, 0).x, 1.0f);
}

TEST(HandlerSupport, TheRepeatRuleStartsTheTimedStateOnlyWithinThirtySeconds) {
    struct tCase {
        float mGap;
        bool mTimed;
    } cases[] = {{30.0f, true}, {30.1f, false}, {5.0f, true}};
    for (const tCase& c : cases) {
        // The first event only sets the starting point; the second starts the state if it follows
        // by 30 s or less. With a gap of 5 s it comes at 105 s and the state expires 17 s later,
        // at 122 s.
        tRepeatRule rule;
        rule.OnEvent(1, 100.0f);
        EXPECT_FALSE(rule.IsTimedStateActive(100.0f));
        rule.OnEvent(1, 100.0f + c.mGap);
        EXPECT_EQ(rule.IsTimedStateActive(100.0f + c.mGap), c.mTimed) << c.mGap;
        if (c.mTimed) {
            EXPECT_FLOAT_EQ(rule.mTimedStateExpiry, 117.0f + c.mGap);
        }
    }
    // Two events one second apart would start the state for an ordinary kind.
    tRepeatRule exempt;
    exempt.OnEvent(tRepeatRule::EXEMPT_KIND, 1.0f);
    exempt.OnEvent(tRepeatRule::EXEMPT_KIND, 2.0f);
    EXPECT_FALSE(exempt.IsTimedStateActive(2.0f));
    // A later expiry already set is kept.
    tRepeatRule kept;
    kept.mTimedStateExpiry = 500.0f;
    // The second event would set an expiry of 11 + 17 = 28 s, which must not shorten the 500 s
    // already there.
    kept.OnEvent(1, 10.0f);
    kept.OnEvent(1, 11.0f);
    EXPECT_FLOAT_EQ(kept.mTimedStateExpiry, 500.0f);
}

TEST(HandlerSupport, ReviveDurationIsOnePointEightSecondsPerReviveAfterTheFirst) {
    tReviveDuration duration;
    duration.Set(4);
    EXPECT_EQ(duration.mRevives, 4);
    // Four revives leave three that count, and 3 * 1.8 = 5.4 s.
    EXPECT_NEAR(duration.mSeconds, 5.4f, 1e-5f);
}

TEST(HandlerSupport, AnInheritedValueComesFromTheFirstParentWithOneAndALoopGivesZero) {
    tInheritedValue root{2.5f, nullptr};
    tInheritedValue middle{0.0f, &root};
    // A negative value counts as having none, just like zero, so the search goes from the leaf
    // past the middle to the root.
    tInheritedValue leaf{-1.0f, &middle};
    EXPECT_FLOAT_EQ(ResolveInheritedValue(leaf), 2.5f);
    // The value found is also written back into the leaf.
    EXPECT_FLOAT_EQ(leaf.mValue, 2.5f);
    tInheritedValue a{0.0f, nullptr};
    tInheritedValue b{0.0f, &a};
    // The loop can be closed only now, since b had to exist before a could point to it. The
    // resolver must end by itself here.
    a.mParent = &b;
    EXPECT_FLOAT_EQ(ResolveInheritedValue(a), 0.0f);
    tInheritedValue orphan{0.0f, nullptr};
    EXPECT_FLOAT_EQ(ResolveInheritedValue(orphan), 0.0f);
}

TEST(HandlerSupport, AnEmptyObjectReferenceIsMinusTwoMinusOne) {
    // Starts from values other than the empty ones, so a reset that did nothing would fail.
    tObjectRef reference{3, 4};
    InitObjectRef(reference);
    EXPECT_EQ(reference.mKind, -2);
    EXPECT_EQ(reference.mIndex, -1);
    EXPECT_EQ(InitObjectRef().mKind, -2);
    // The pick is random, so the draws check that it stays within the three values, not that all
    // three turn up.
    for (int32_t i = 0; i < 30; ++i) {
        const int32_t pick = RandomPick();
        EXPECT_TRUE(pick == 2 || pick == 0 || pick == 15) << pick;
    }
}

}  // namespace

namespace {

// The arena as a test sets it.
struct cArenaServices : public cHandlerServices {
    // The one answer replaced here; the query under test is the base class's own.
    bool IsInMinigameArena() override { return mArena; }
    bool mArena = false;
};

// A held object that is no pickup candidate counts outside the arena and while the story runs.
TEST(HandlerServicesQueries, HoldingANonPickupObjectCountsOnlyOutsideTheArenaWhileTheStoryRuns) {
    cGameWorld world;
    cPlayerActor* player = world.ActivePlayer(0);
    cDynamicProp* crate = world.MakeProp("crate");
    ASSERT_NE(crate, nullptr);
    cArenaServices services;
    // Asked before the slot is filled, so the later true answer is known to come from the held
    // crate.
    EXPECT_FALSE(services.HoldsNonPickupObject(player)) << "nothing held";
    EXPECT_FALSE(services.HoldsNonPickupObject(nullptr));
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(crate);
    // The four mixes of arena and halt; just the one with both off lets the held crate count.
    const struct {
        bool mArena, mHalted, mHolds;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        services.mArena = c.mArena;
        cTimeManager::SetTestStoryHalt(c.mHalted);
        EXPECT_EQ(services.HoldsNonPickupObject(player), c.mHolds) << c.mArena << c.mHalted;
    }
    // The halt is set through a static function and would carry over into other tests. The hand is
    // emptied as well, so the player no longer refers to the crate when the world is taken down.
    cTimeManager::SetTestStoryHalt(false);
    player->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle();
}

}  // namespace
