// The small record operations the AI managers share: the ring of timed samples, the boss's target
// candidates, the bulk AI's awareness slots and hit history, the effect spawner's variants and the
// prestige rules.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/npcai/bosstargetcandidate.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/timedentrylist.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// An empty entry is marked by a time of -1 and a kind of 36, not by zeros. The boss candidate's
// lists and the bulk AI's hit history are checked against the same values, so a change to what
// InitEntry writes must be matched here.
void ExpectEmptyEntry(const tTimedEntryList::tEntry& entry) {
    EXPECT_FLOAT_EQ(entry.mTime, -1.0f);
    EXPECT_FLOAT_EQ(entry.mAmount, 0.0f);
    EXPECT_FLOAT_EQ(entry.mDistance, 0.0f);
    EXPECT_EQ(entry.mKind, 36);
}

TEST(TimedEntryList, AddWritesTheNextEntryAndWrapsAfterTheTwentieth) {
    tTimedEntryList list;
    for (const tTimedEntryList::tEntry& entry : list.mEntries) ExpectEmptyEntry(entry);
    // The nth Add carries the amount n, so the total is n(n+1)/2: 190 after 19, 210 after 20 and
    // 231 after 21. The next index is n modulo 20, which puts the 20th sample in entry 19 and the
    // 21st over the first one in entry 0.
    const struct {
        int32_t mAdds;
        int32_t mNextIndex;
        float mTotal;
    } cases[] = {{1, 1, 1.0f}, {19, 19, 190.0f}, {20, 0, 210.0f}, {21, 1, 231.0f}};
    for (const auto& c : cases) {
        tTimedEntryList ring;
        for (int32_t n = 1; n <= c.mAdds; ++n)
            ring.Add(static_cast<float>(n) * 0.5f, static_cast<float>(n), n % 7, 2.0f);
        EXPECT_EQ(ring.mNextIndex, c.mNextIndex) << c.mAdds;
        EXPECT_FLOAT_EQ(ring.mTotal, c.mTotal) << "the total keeps growing past the ring, " << c.mAdds;
        EXPECT_FLOAT_EQ(ring.mLastTime, static_cast<float>(c.mAdds) * 0.5f) << c.mAdds;
        // The newest entry lies one behind the next index. Adding 19 instead of subtracting 1
        // keeps the sum from going negative: a next index of 0 gives entry 19.
        const tTimedEntryList::tEntry& last = ring.mEntries[(c.mNextIndex + 19) % 20];
        EXPECT_FLOAT_EQ(last.mAmount, static_cast<float>(c.mAdds)) << c.mAdds;
        EXPECT_EQ(last.mKind, c.mAdds % 7) << c.mAdds;
        EXPECT_FLOAT_EQ(last.mDistance, 2.0f) << c.mAdds;
    }
    // Clearing the list as a whole leaves its samples; clearing an entry empties it.
    list.Add(3.0f, 4.0f, 5, 6.0f);
    // Init takes the total and the next index back to 0 but leaves entry 0 with its amount of 4. A
    // reader that walks the entries after Init would still meet old samples unless InitEntry is
    // called on them.
    list.Init();
    EXPECT_FLOAT_EQ(list.mTotal, 0.0f);
    EXPECT_EQ(list.mNextIndex, 0);
    EXPECT_FLOAT_EQ(list.mEntries[0].mAmount, 4.0f);
    tTimedEntryList::InitEntry(list.mEntries[0]);
    ExpectEmptyEntry(list.mEntries[0]);
    // An index from elsewhere that lies past the ring writes entry 0, never past the end.
    list.mNextIndex = 57;
    // The next index ends at 1, so Add restarts the ring at entry 0. Wrapping 57 by modulo would
    // have written entry 17 and left 18.
    list.Add(1.0f, 1.0f, 1, 1.0f);
    EXPECT_EQ(list.mNextIndex, 1);
    EXPECT_FLOAT_EQ(list.mEntries[0].mAmount, 1.0f);
}

// The score starts at -1 while its terms start at 0, so a candidate that was never scored differs
// from one that scored nothing.
TEST(BossTargetCandidate, IsBuiltEmptyAndResetKeepsOnlyTheScoreAndItsTerms) {
    tBossTargetCandidate candidate;
    EXPECT_EQ(candidate.mIdentity, -1);
    EXPECT_EQ(candidate.mScore, -1);
    for (const tTimedEntryList* list : {&candidate.mFirstList, &candidate.mSecondList}) {
        EXPECT_EQ(list->mNextIndex, 0);
        for (const tTimedEntryList::tEntry& entry : list->mEntries) ExpectEmptyEntry(entry);
    }
    tBossTargetCandidate::EachClock(candidate, [](const tBossConditionClock& clock) {
        EXPECT_FLOAT_EQ(clock.mTrueTime, 0.0f);
        EXPECT_FLOAT_EQ(clock.mFalseTime, 0.0f);
    });
    tBossTargetCandidate::EachScoreTerm(candidate, [](int32_t term) { EXPECT_EQ(term, 0); });

    candidate.mIdentity = 3;
    candidate.mCounter = 9;
    candidate.mRelativeAngle = 2.0f;
    candidate.mFirstList.Add(1.0f, 5.0f, 2, 3.0f);
    candidate.mSecondList.Add(1.0f, 7.0f, 2, 3.0f);
    candidate.mInClearoutRange.mFalseTime = 4.0f;
    candidate.mScore = 11;
    candidate.mVisibilityScore = 12;
    // Reset takes the identity, counter, angle, lists and clocks back to their built values, but
    // the score of 11 and the visibility score of 12 survive. Code that reuses a candidate must
    // therefore write a new score before reading it, as the old target's score is still there.
    candidate.Reset();
    EXPECT_EQ(candidate.mIdentity, -1);
    EXPECT_EQ(candidate.mCounter, 0);
    EXPECT_FLOAT_EQ(candidate.mRelativeAngle, 0.0f);
    EXPECT_FLOAT_EQ(candidate.mFirstList.mTotal, 0.0f);
    EXPECT_EQ(candidate.mSecondList.mNextIndex, 0);
    EXPECT_FLOAT_EQ(candidate.mInClearoutRange.mFalseTime, 0.0f);
    EXPECT_EQ(candidate.mScore, 11);
    EXPECT_EQ(candidate.mVisibilityScore, 12);
}

// Answers the looter's behaviour, post and the actors' places as a test sets them.
class cPostWorld : public cBulkActorWorld {
public:
    const cZombieBehaviourItem* GetBehaviour(const cZombieInfo*) override { return &mBehaviour; }
    COORD3 GetHomePoint(const cZombieInfo*) override { return mPost; }
    // Indexing the map adds a default place for an actor the test never placed, so a forgotten
    // actor is answered without any failure.
    COORD3 GetActorPosition(const cGameActor* actor) override { return mPlaces[actor]; }
    cZombieBehaviourItem mBehaviour;
    COORD3 mPost{0.0f, 0.0f, 0.0f};
    std::map<const cGameActor*, COORD3> mPlaces;
};

// The post stays at the origin, so an actor's distance on the ground can be read straight from its
// x and z.
TEST(BulkActorAI, AnAwarenessSlotIsValidWithATargetAFlagAndALooterWithinItsChaseRange) {
    cPostWorld world;
    world.mBehaviour.mRangeChase = 10.0f;
    cBulkActorAIManager manager(nullptr);
    manager.SetWorld(&world);
    testsupport::cLoneZombie looter(nullptr, 0, cBulkActorAIManager::BODY_TYPE_LOOTER);
    testsupport::cLoneZombie mercenary(nullptr, 1, cBulkActorAIManager::FIRST_MERCENARY_BODY_TYPE);
    cGameActor near(nullptr), far(nullptr);
    world.mPlaces[&near] = COORD3(6.0f, 40.0f, 8.0f);  // 10 away on the ground, however high
    // 36 + 65.61 is 101.61, whose root is about 10.08, just past the range of 10. The near actor
    // at exactly 10 still counts as inside, so the limit is inclusive.
    world.mPlaces[&far] = COORD3(6.0f, 0.0f, 8.1f);
    testsupport::cLoneZombie other(nullptr, 2, 0);
    // The far actor is refused only when the holder is a looter: the same slot passes for the
    // mercenary and for a record with no zombie. A zombie target passes for the looter without any
    // place being set for it.
    const struct {
        const char* mWhat;
        cZombieInfo* mHolder;
        cGameActor* mActor;
        cZombieInfo* mZombie;
        bool mAware;
        bool mValid;
    } cases[] = {
        {"a looter's actor within the range", &looter, &near, nullptr, true, true},
        {"a looter's actor beyond the range", &looter, &far, nullptr, true, false},
        {"a mercenary's actor beyond the range", &mercenary, &far, nullptr, true, true},
        {"a looter's zombie target, never ranged", &looter, nullptr, &other, true, true},
        {"a slot with no flag up", &looter, &near, nullptr, false, false},
        {"a slot naming nothing", &looter, nullptr, nullptr, true, false},
        {"a record without a zombie", nullptr, &far, nullptr, true, true},
    };
    for (const auto& c : cases) {
        cBulkActorAIManager::tBulkActor record;
        record.mZombie = c.mHolder;
        tBulkTargetCandidate slot;
        slot.mActor = c.mActor;
        slot.mZombie = c.mZombie;
        slot.mAware = c.mAware;
        EXPECT_EQ(manager.IsAwarenessSlotValid(slot, record), c.mValid) << c.mWhat;
    }
    // Any one of the flags will do.
    cBulkActorAIManager::tBulkActor record;
    record.mZombie = &looter;
    // Each pass raises one flag alone through a pointer to member. With mAware from the table
    // above, that makes five flags, each enough by itself.
    for (bool tBulkTargetCandidate::*flag :
         {&tBulkTargetCandidate::mAlerted, &tBulkTargetCandidate::mInView, &tBulkTargetCandidate::mCanHear,
          &tBulkTargetCandidate::mImmediateThreat}) {
        tBulkTargetCandidate slot;
        slot.mActor = &near;
        slot.*flag = true;
        EXPECT_TRUE(manager.IsAwarenessSlotValid(slot, record));
    }
}

TEST(BulkActorAI, TheHitHistoryIsARingOfTheLatestTwentyHitsWithTheirTotal) {
    cPostWorld world;
    cBulkActorAIManager manager(nullptr);
    manager.SetWorld(&world);
    testsupport::cLoneZombie mercenary(nullptr, 0, cBulkActorAIManager::FIRST_MERCENARY_BODY_TYPE);
    mercenary.mHealth = 100.0f;
    ASSERT_TRUE(manager.AddBulkActor(&mercenary));
    // The record is looked up once and read again after 22 hits, so its address has to hold while
    // hits are added.
    cBulkActorAIManager::tBulkActor* record = manager.FindBulkActor(&mercenary);
    ASSERT_NE(record, nullptr);
    for (const tTimedEntryList::tEntry& entry : record->mHits.mEntries) ExpectEmptyEntry(entry);
    cGameActor shooter(nullptr);
    // The 3 and the 4 on the ground give a distance of 5. If the height of 5 counted as well, the
    // result would be about 7.07.
    world.mPlaces[&shooter] = COORD3(3.0f, 5.0f, 4.0f);
    // Twenty-one hits of 1.0 go once round the ring: the last lands in entry 0, the next index is
    // 1, and the total of 21 still includes the overwritten first hit.
    for (int32_t n = 1; n <= 21; ++n) manager.OnMeleeHit(&shooter, &mercenary, nullptr, 5, 1.0f, 0);
    // Had this hit been recorded, the next index would be 2 and the total 71.
    manager.OnMeleeHit(&shooter, &mercenary, nullptr, 17, 50.0f, 0);  // a hit kind the history ignores
    EXPECT_EQ(record->mHits.mNextIndex, 1);
    EXPECT_FLOAT_EQ(record->mHits.mTotal, 21.0f);
    EXPECT_FLOAT_EQ(record->mHits.mEntries[0].mDistance, 5.0f) << "on the ground only";
    EXPECT_EQ(record->mHits.mEntries[0].mKind, 5);
}

// The variants themselves are the effect spawner's tests; here, that each call draws once, and that
// without the hook a spray paint asks the game's props, so a spawner without a scene keeps every id.
TEST(EffectVariant, EachFireworkOrLightSwordCallDrawsOnceAndSprayPaintWithoutAPropStays) {
    // The counter is static so that the random hook can reach it without a capture. It therefore
    // outlives the loop passes and has to be zeroed before each group of calls.
    static int32_t drawn = 0;
    cEffectSpawner spawner(nullptr);
    tEffectAttachHooks hooks;
    hooks.mRandom = [] {
        ++drawn;
        return 0.6f;
    };
    spawner.SetAttachHooks(hooks);
    for (int32_t id : {173, 189}) {
        drawn = 0;
        EXPECT_EQ(spawner.ChooseEffectVariant(id, -1), id == 173 ? 175 : 196);
        EXPECT_EQ(drawn, 1) << id;
    }
    drawn = 0;
    // None of these ids is changed, whether the second argument is -1 or 77, and none of them uses
    // up a random draw.
    for (int32_t id : {269, 271, 273, 1, 190}) {
        EXPECT_EQ(spawner.ChooseEffectVariant(id, -1), id);
        EXPECT_EQ(spawner.ChooseEffectVariant(id, 77), id);
    }
    EXPECT_EQ(drawn, 0);
}

TEST(PrestigeRule, TheFirstOfTheHighestApplyingRulesWinsAndNothingBelowOnePoint) {
    // Rule n: condition, chooser, button and combo-counter requirements, points, delay.
    struct tRuleRow {
        int32_t mKey, mFirst, mSecond, mThird, mPoints;
        float mMultiplier;
    };
    auto make = [](std::vector<tRuleRow> rows) {
        auto rules = std::make_unique<cPrestigePointInfoItem>();
        // An item holds four rules, so further rows are dropped. Slots without a row keep the
        // values the item was built with.
        for (size_t n = 0; n < rows.size() && n < 4; ++n) {
            rules->mRewardCondition[n] = rows[n].mKey;
            rules->mChooserRequired[n] = rows[n].mFirst;
            rules->mButtonRequired[n] = rows[n].mSecond;
            rules->mComboSeqCounterRequired[n] = rows[n].mThird;
            rules->mPoints[n] = rows[n].mPoints;
            rules->mDelay[n] = rows[n].mMultiplier;
        }
        return rules;
    };
    // A requirement of -1 accepts anything. On equal points the first rule stays, so a later rule
    // has to be strictly higher to replace it. The rules worth 0 and -5 both lose, which shows
    // that a rule needs at least one point.
    const struct {
        const char* mWhat;
        std::vector<tRuleRow> mRules;
        int32_t mPoints;
        float mMultiplier;  // 9 when none is written
    } cases[] = {
        {"one rule, any filter", {{7, -1, -1, -1, 30, 1.5f}}, 30, 1.5f},
        {"another key", {{8, -1, -1, -1, 30, 1.5f}}, 0, 9.0f},
        {"a filter that fails", {{7, 1, -1, -1, 30, 1.5f}}, 0, 9.0f},
        {"filters that match", {{7, 2, 3, 4, 30, 1.5f}}, 30, 1.5f},
        {"the higher of two", {{7, -1, -1, -1, 10, 1.1f}, {7, -1, -1, -1, 20, 1.2f}}, 20, 1.2f},
        {"a tie keeps the first", {{7, -1, -1, -1, 20, 1.1f}, {7, -1, -1, -1, 20, 1.2f}}, 20, 1.1f},
        {"no points never win", {{7, -1, -1, -1, 0, 1.1f}, {7, -1, -1, -1, -5, 1.2f}}, 0, 9.0f},
        {"the last of four",
         {{1, -1, -1, -1, 5, 1.0f}, {2, -1, -1, -1, 5, 1.0f}, {3, -1, -1, -1, 5, 1.0f}, {7, -1, 3, -1, 40, 2.0f}},
         40,
         2.0f},
    };
    for (const auto& c : cases) {
        // The 9 is a marker that no rule uses. Finding it afterwards proves that Match leaves the
        // output alone when no rule wins, so a caller has to set its own default first.
        float multiplier = 9.0f;
        // The call offers condition 7, chooser 2, button 3 and combo counter 4. The row that
        // requires chooser 1 therefore fails, and the last of the four rules passes on its button
        // requirement of 3.
        EXPECT_EQ(make(c.mRules)->Match(7, &multiplier, 2, 3, 4), c.mPoints) << c.mWhat;
        EXPECT_FLOAT_EQ(multiplier, c.mMultiplier) << c.mWhat;
    }
}

// An item definition that carries prestige rules, or none.
class cRuleCarryingItem : public cWeaponInfoExtensionItem {
public:
    // The item only keeps the pointer, so the rules must outlive it. The tests declare the rules
    // before the items for that reason.
    explicit cRuleCarryingItem(const cPrestigePointInfoItem* rule) : mRule(rule) {}
    const cPrestigePointInfoItem* GetPrestigeRule() const override { return mRule; }
    const cPrestigePointInfoItem* mRule;
};

TEST(PrestigeRule, AChildWalkFindsTheFirstChildCarryingRulesInSiblingOrder) {
    // Only the addresses of these two matter: the walk is checked by which object it returns, not
    // by what the rules contain.
    const cPrestigePointInfoItem first, second;
    cRuleCarryingItem parent(&first);  // the record's own rules are not a child's
    cRuleCarryingItem bare(nullptr), carrying(&first), later(&second);
    EXPECT_EQ(FindChildPrestigeRule(nullptr), nullptr);
    EXPECT_EQ(FindChildPrestigeRule(&parent), nullptr) << "no children";
    parent.AddChild(&bare);
    EXPECT_EQ(FindChildPrestigeRule(&parent), nullptr) << "no child carries rules";
    parent.AddChild(&carrying);
    parent.AddChild(&later);
    // The parent itself carries the same rules, but the two null results above rule it out as the
    // source. The answer comes from the second child, ahead of the third child's rules.
    EXPECT_EQ(FindChildPrestigeRule(&parent), &first);
    // Only the direct children are walked: a grandchild's rules are not the record's.
    cRuleCarryingItem top(nullptr), middle(nullptr), deep(&second);
    top.AddChild(&middle);
    middle.AddChild(&deep);
    EXPECT_EQ(FindChildPrestigeRule(&top), nullptr);
}

TEST(PrestigeTally, AddsToTheEntryOfTheKeyAndToTheTotalOnly) {
    tPrestigeTally tally;
    tally.mEntries[0].mKey = 11;
    tally.mEntries[1].mKey = 12;
    tally.mNumEntries = 2;
    tally.Add(12, 5);
    tally.Add(12, 3);
    // If an unknown key counted towards the total, it would end at 58 instead of 8.
    tally.Add(99, 50);  // no entry: nothing
    EXPECT_EQ(tally.mEntries[1].mCount, 8);
    EXPECT_EQ(tally.mEntries[0].mCount, 0);
    EXPECT_EQ(tally.mTotal, 8);
}

}  // namespace
