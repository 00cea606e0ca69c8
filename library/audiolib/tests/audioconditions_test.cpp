/*
 * Loads conditions, event filters, logic filters and event fields from small text blocks, then
 * checks what they decide. LoadInto wraps a test's keys in a block and runs it through the object
 * loader, while tGlobals supplies the global parameters that the loaded objects compare against.
 * The tests then call Evaluate, Test, Query or DeliverEvent, and cAnswering children record what
 * got through a filter. A cAudioMessagingScope is made first in each test, before any parameter or
 * audio object. Crossing operators carry state from one call to the next, so in those tests the
 * order of calls is part of what is checked.
 */
#include "library/audiolib/common/audioconditions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {

// The block's class name comes from the static type of the pointer, so pass a pointer to the
// concrete class. The ASSERT needs a void function and returns from this helper alone: after a
// failed load the calling test goes on with an object that was not fully read.
template <typename tObject>
void LoadInto(const std::string& keys, tObject* object) {
    const std::string text = std::string(tObject::CLASS_NAME) + " T\n{\n" + keys + "\n}\n";
    ASSERT_TRUE(cAudioObjectLoader().Load(text.data(), static_cast<int32_t>(text.size()), object)) << keys;
}

// Global parameters the tests set: a store behind the one reader.
struct tGlobals {
    // The reader is built from the address of mStore. Members are constructed in declaration
    // order, so mStore has to stay declared above mReader.
    tGlobals() : mReader(&mStore) {}
    void Set(const char* name, float value) { mStore.Set(HashName(name), value); }
    cAudioParamStore mStore;
    cAudioGlobalParams mReader;
};

// A child that answers queries with a fixed value and counts the events it is given.
class cAnswering : public cAudioSceneObject {
public:
    explicit cAnswering(int32_t answer) : mAnswer(answer) {}
    bool IsActive() const override { return true; }
    // The count lets a test see how far a filter walked through its children, which the returned
    // answer alone does not show.
    int32_t Query(const cAudioMessage&, cAudioMessage&) override {
        ++mAsked;
        return mAnswer;
    }
    void HandleEvent(const cAudioMessage&) override { ++mEvents; }
    int32_t mAnswer;
    int32_t mAsked = 0;
    int32_t mEvents = 0;
};

TEST(AudioConditions, ValuesAreTypedByTheirTextAndTheVariablesTypeWins) {
    cAudioMessagingScope scope;
    tGlobals globals;
    globals.Set("Speed", 2.0f);
    const struct {
        const char* mValue;
        uint32_t mType;
        int32_t mOperator;
        bool mHolds;  // against Speed 2.0
    } cases[] = {
        {"2", AUDIO_TYPE_INT, AUDIO_COMPARE_EQUAL, true},  // the float 2 against the integer 2, as floats
        {"2.5", AUDIO_TYPE_FLOAT, AUDIO_COMPARE_LESS, true},
        {"true", AUDIO_TYPE_BOOL, AUDIO_COMPARE_EQUAL, false},
        {"fast", AUDIO_TYPE_HASH, AUDIO_COMPARE_EQUAL, false},
        {"1", AUDIO_TYPE_INT, 9, false},  // an unknown code is false
    };
    // Row two traces as 2.0 less than 2.5, which holds. The rows "true" and "fast" load as a bool
    // and a hash and do not equal the float 2.0.
    for (const auto& c : cases) {
        cAudioCondition condition;
        LoadInto("ConditionVariable = Speed\nConditionOperator = " + std::to_string(c.mOperator) +
                     "\nConditionValue = " + c.mValue,
                 &condition);
        EXPECT_EQ(condition.mConditionValue.GetType(), c.mType) << c.mValue;
        EXPECT_EQ(condition.Evaluate(), c.mHolds) << c.mValue;
    }
    // A parameter that does not exist is false every time and leaves the flags.
    cAudioCondition missing;
    // The flags word holds the operator code together with the ARMED bit, so 6 | ARMED after three
    // evaluations shows that a missing parameter does not use up the crossing.
    LoadInto("ConditionVariable = NoSuch\nConditionOperator = 6\nConditionValue = 0", &missing);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(missing.Evaluate());
    EXPECT_EQ(missing.mConditionFlags, 6u | cAudioCondition::ARMED);
    // Every condition child must hold; none at all holds.
    cAudioObject parent;
    EXPECT_TRUE(AllConditionsHold(&parent));
    auto* holds = new cAudioCondition;
    // No operator key is given, so the default comparison applies, and Speed 2.0 against 2 holds
    // under it.
    LoadInto("ConditionVariable = Speed\nConditionValue = 2", holds);
    parent.AddChild(holds);
    EXPECT_TRUE(AllConditionsHold(&parent));
    auto* fails = new cAudioCondition;
    LoadInto("ConditionVariable = NoSuch", fails);
    parent.AddChild(fails);
    EXPECT_FALSE(AllConditionsHold(&parent));
}

TEST(AudioConditions, CrossingsFireOnThePassAndReloadingRearms) {
    cAudioMessagingScope scope;
    tGlobals globals;
    const struct {
        int32_t mOperator;
        std::vector<float> mValues;
        std::vector<bool> mResults;
    } cases[] = {
        {AUDIO_COMPARE_CROSSES_ABOVE, {0.7f, 0.8f, 0.2f, 0.9f}, {true, false, false, true}},
        {AUDIO_COMPARE_CROSSES_BELOW, {0.2f, 0.3f, 0.7f, 0.1f}, {true, false, false, true}},  // armed at first
        {AUDIO_COMPARE_CROSSES_BELOW, {0.7f, 0.2f, 0.1f}, {false, true, false}},
    };
    // Row one against 0.5: 0.7 fires because the condition starts armed, 0.8 is still above and
    // gives false, 0.2 arms it again without firing, and 0.9 fires. Row three starts on the far
    // side at 0.7, so its first true comes with the drop to 0.2.
    for (const auto& c : cases) {
        cAudioCondition condition;
        const std::string keys =
            "ConditionVariable = Level\nConditionOperator = " + std::to_string(c.mOperator) + "\nConditionValue = 0.5";
        LoadInto(keys, &condition);
        for (size_t i = 0; i < c.mValues.size(); ++i) {
            globals.Set("Level", c.mValues[i]);
            EXPECT_EQ(condition.Evaluate(), c.mResults[i]) << c.mOperator << " at " << i;
        }
        // A reload re-arms: the first evaluation beyond c is true again.
        LoadInto(keys, &condition);
        // Each row ends beyond 0.5 with its crossing already fired, so the bit seen here comes
        // from the reload and not from the last value.
        EXPECT_EQ(condition.mConditionFlags & cAudioCondition::ARMED, cAudioCondition::ARMED);
    }
}

TEST(AudioConditions, Random100DrawsStreamTwoAsIntegers) {
    cAudioMessagingScope scope;
    SeedRand(2, 12345);
    cAudioCondition quarter;
    LoadInto("ConditionVariable = Random100\nConditionOperator = 2\nConditionValue = 25", &quarter);
    int32_t held = 0;
    for (int32_t i = 0; i < 4000; ++i) held += quarter.Evaluate() ? 1 : 0;
    // A quarter of 4000 draws is 1000, and the bounds leave 200 on either side. The seed is fixed,
    // so the count does not change from run to run.
    EXPECT_GT(held, 800);
    EXPECT_LT(held, 1200);
    // The same draws: seeded again, the answers repeat.
    SeedRand(2, 12345);
    std::vector<bool> first;
    for (int32_t i = 0; i < 8; ++i) first.push_back(quarter.Evaluate());
    SeedRand(2, 12345);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(quarter.Evaluate(), first[static_cast<size_t>(i)]);
}

TEST(AudioConditions, EventFiltersPassExitAndAnswerMinusTwentyTwoWhenTheyRefuse) {
    cAudioMessagingScope scope;
    tGlobals globals;
    globals.Set("Danger", 0.2f);
    cAudioEventFilter filter;
    LoadInto("TriggerEvent = Hit\nConditionVariable = Danger\nConditionOperator = 1\nConditionValue = 0.5", &filter);
    auto* child = new cAnswering(3);
    filter.AddChild(child);
    const cAudioMessage hit(HashName("Hit"));
    EXPECT_FALSE(filter.Test(hit));
    DeliverEvent(&filter, hit);
    DeliverEvent(&filter, cAudioMessage(AudioKeyword::EXIT));
    // Danger is 0.2, so Hit was refused. Exit got through although it is not the trigger keyword
    // and the comparison fails.
    EXPECT_EQ(child->mEvents, 1) << "only exit passed";
    cAudioMessage reply;
    EXPECT_EQ(filter.Query(hit, reply), AudioResult::ERROR_FAILED_CONDITION);
    // The query reads the event's own field before the global parameter.
    cAudioMessage withField(HashName("Hit"));
    withField.SetFloat("Danger", 0.9f);
    // The global Danger is still 0.2 here, so the child's answer 3 can come only from the 0.9
    // carried by the message.
    EXPECT_EQ(filter.Query(withField, reply), 3);
    globals.Set("Danger", 0.9f);
    DeliverEvent(&filter, hit);
    EXPECT_EQ(child->mEvents, 2);
    // Danger is 0.9 by now and the comparison would pass, which leaves the keyword as the reason
    // for the refusal.
    EXPECT_FALSE(filter.Test(cAudioMessage(HashName("Other"))));
    // "*" passes every keyword; the test knows codes 0 to 5 only.
    cAudioEventFilter any;
    LoadInto("TriggerEvent = *\nConditionVariable = Danger\nConditionOperator = 6\nConditionValue = 0.5", &any);
    // 0.9 lies above 0.5, yet code 6 is refused here, while the logic filter below accepts the
    // same code as a crossing.
    EXPECT_FALSE(any.Test(hit));
    any.mConditionOperator = 3;
    EXPECT_TRUE(any.Test(cAudioMessage(HashName("Other"))));
}

TEST(AudioConditions, LogicFiltersChooseByTheirChildOperator) {
    cAudioMessagingScope scope;
    tGlobals globals;
    globals.Set("Go", 1.0f);
    const cAudioMessage event(HashName("Step"));
    cAudioMessage reply;
    const struct {
        int32_t mOperator;
        std::vector<int32_t> mAnswers;
        int32_t mExpected;
        int32_t mAsked;
    } cases[] = {
        {1, {-5, 4, 7}, 4, 2},    // OR: the first child that chooses
        {0, {4, -5, 7}, -5, 2},   // AND: the first refusal
        {0, {4, 6, 7}, 7, 3},     // AND, all choose: the last answer
        {2, {4, -5, 7}, 7, 3},    // every child
        {1, {}, 2147483647, 0},
    };
    // A negative answer counts as a refusal. In the OR row -5 is passed over and 4 ends the walk,
    // so two of three children are asked. With no children the answer is 2147483647, the largest
    // int32_t.
    for (const auto& c : cases) {
        cAudioLogicFilter filter;
        LoadInto("ConditionVariable = Go\nConditionValue = 1\nChildBooleanOperator = " + std::to_string(c.mOperator),
                 &filter);
        std::vector<cAnswering*> children;
        for (int32_t answer : c.mAnswers) {
            children.push_back(new cAnswering(answer));
            filter.AddChild(children.back());
        }
        EXPECT_EQ(filter.Query(event, reply), c.mExpected) << c.mOperator;
        int32_t asked = 0;
        for (cAnswering* child : children) asked += child->mAsked;
        EXPECT_EQ(asked, c.mAsked) << c.mOperator;
    }
    // A failed test answers -22; the event's own field keeps its type; "enter" and Activate re-arm.
    cAudioLogicFilter crossing;
    LoadInto("TriggerEvent = Step\nConditionVariable = Depth\nConditionOperator = 6\nConditionValue = 2", &crossing);
    cAudioMessage deep(HashName("Step"));
    deep.SetInt("Depth", 3);
    EXPECT_TRUE(crossing.Test(deep));
    EXPECT_FALSE(crossing.Test(deep));
    // The crossing fired in the first Test and the depth is still 3, so the query is refused as
    // well.
    EXPECT_EQ(crossing.Query(deep, reply), AudioResult::ERROR_FAILED_CONDITION);
    DeliverEvent(&crossing, cAudioMessage(AudioKeyword::ENTER));
    EXPECT_TRUE(crossing.Test(deep));
    crossing.Activate();
    // The Test above fired again and used up the crossing, so the armed flag must come from
    // Activate.
    EXPECT_EQ(crossing.mCrossFlags, cAudioLogicFilter::CROSS_ARMED);
    EXPECT_EQ(crossing.Query(cAudioMessage(HashName("Other")), reply), AudioResult::ERROR_FAILED_CONDITION);
}

TEST(AudioConditions, EventFieldsReadTheirKeys) {
    cAudioMessagingScope scope;
    cAudioEventFieldFloat speed;
    LoadInto("EventFieldFloat = Speed\nEventValue = 2.5", &speed);
    EXPECT_EQ(speed.mEventField, HashName("Speed"));
    // Exact comparison is fine because 2.5 has an exact binary form.
    EXPECT_EQ(speed.mEventValue, 2.5f);
    cAudioEventFieldInt count;
    LoadInto("EventFieldInt = Count\nEventValue = 7", &count);
    EXPECT_EQ(count.mEventField, HashName("Count"));
    EXPECT_EQ(count.mEventValue, 7);
    cAudioEventFieldCoord3 where;
    LoadInto("FieldValue = 1, 2, 3", &where);
    EXPECT_EQ(where.mFieldValue, COORD3(1.0f, 2.0f, 3.0f));
}

}  // namespace
