// Conditions, the event and logic filters, and the event fields.
#include "library/audiolib/common/audioconditions.h"

#include <initializer_list>

#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioparams.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {

// Tests a variable against a constant taken from definition keys and uses the result to gate
// events and queries on their way to child objects. Conditions read a global parameter or a random
// draw, while the logic filter and the event filter's query look in the event's own fields first.
// Conditions and the logic filter keep crossing state between calls, so testing one can change its
// next answer; the event filter keeps none.
constexpr uint32_t RANDOM100 = HashName("Random100");
constexpr int32_t NO_CHILDREN_ANSWER = 2147483647;
constexpr int32_t RANDOM_STREAM = 2;

// An empty value becomes 0, the same value ResetForLoad gives the variable names.
uint32_t HashOrNone(const cTextSpan& value) { return value.IsEmpty() ? 0u : value.ToHash(); }

// The float test of the event filter: codes 0 to 5 only.
bool CompareFloats(int32_t op, float v, float c) {
    // Other codes are refused here because the comparison below is called without any crossing
    // state.
    if (op < AUDIO_COMPARE_EQUAL || op > AUDIO_COMPARE_NOT_EQUAL) return false;
    cAudioVariant value;
    value.SetFloat(v);
    cAudioVariant constant;
    constant.SetFloat(c);
    return value.Compare(op, constant);
}

bool MatchesTrigger(uint32_t trigger, const cAudioMessage& event) {
    return trigger == AudioKeyword::ANY || trigger == event.GetKind();
}

// These two kinds skip the filters' tests, so children that received earlier events still hear the
// end when the condition no longer holds.
bool PassesAlways(const cAudioMessage& event) {
    return event.GetKind() == AudioKeyword::EXIT || event.GetKind() == AudioKeyword::DEACTIVATE;
}

// The event's field of that name as a float, else the global parameter.
bool ReadFloatVariable(const cAudioMessage& event, uint32_t name, float* v) {
    // A field carried by the event hides a global parameter of the same name.
    cAudioVariant field;
    if (event.FindVariant(name, field)) {
        *v = field.AsFloat();
        return true;
    }
    return GetGlobalParam(name, v) == 0;
}

}  // namespace

// ---- Conditions ----

void cAudioCondition::ResetForLoad() {
    mConditionVariable = 0;
    mConditionFlags = ARMED;
    mConditionValue.Clear();
}

void cAudioCondition::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    // Find's result is the position in this list, so the order of the names must match the case
    // labels.
    static const cAudioKeyNames KEYS{"ConditionVariable", "ConditionValue", "ConditionOperator"};
    switch (KEYS.Find(key)) {
        case 0: mConditionVariable = HashOrNone(value); break;
        case 1: ReadTypedValue(value, &mConditionValue); break;
        // Operator 3 is stored as 0x1000003: the mask keeps a stray high bit, as in a negative
        // number, out of the crossing state, and the above bit starts cleared.
        case 2: mConditionFlags = (static_cast<uint32_t>(value.ToInt()) & OPERATOR_MASK) | ARMED; break;
        default: cAudioObject::SetValueForKey(key, value); break;
    }
}

bool cAudioCondition::Evaluate() {
    cAudioVariant v;
    if (mConditionVariable == RANDOM100) {
        // Each evaluation draws again, so two conditions on one object test different numbers. A
        // test for values below 30 holds for 30 of the 100 possible draws.
        v.SetInt(static_cast<int32_t>(Rand(RANDOM_STREAM) % 100u));
    } else {
        float value = 0.0f;
        if (GetGlobalParam(mConditionVariable, &value) != 0) return false;
        v.SetFloat(value);
    }
    // The variant keeps the crossing state in its own two bits; the flags hold them at bits 24 and 25.
    uint8_t state = static_cast<uint8_t>(((mConditionFlags & ARMED) != 0 ? AUDIO_CROSSING_ARMED : 0) |
                                         ((mConditionFlags & ABOVE) != 0 ? AUDIO_CROSSING_ABOVE : 0));
    const bool holds = v.Compare(static_cast<int32_t>(mConditionFlags & OPERATOR_MASK), mConditionValue, &state);
    // The state bits are rebuilt, not merged, so a bit the comparison cleared is cleared here too:
    // 0x1000003 coming back with only the above state becomes 0x2000003.
    mConditionFlags = (mConditionFlags & OPERATOR_MASK) | ((state & AUDIO_CROSSING_ARMED) != 0 ? ARMED : 0u) |
                      ((state & AUDIO_CROSSING_ABOVE) != 0 ? ABOVE : 0u);
    return holds;
}

// Stops at the first condition that fails, so later ones neither draw a random number nor update
// their crossing state; the order of the children matters. Only direct children whose class hash
// is exactly the condition's are tested.
bool AllConditionsHold(cAudioObject* object) {
    if (object == nullptr) return true;
    for (cAudioObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->GetClassNameHash() == cAudioCondition::CLASS_HASH && !static_cast<cAudioCondition*>(child)->Evaluate())
            return false;
    return true;
}

// ---- The event filter ----

void cAudioEventFilter::ResetForLoad() {
    mTriggerEvent = AudioKeyword::ANY;
    mConditionVariable = 0;
    mConditionOperator = 0;
    mConditionValue = NO_VALUE;
}

void cAudioEventFilter::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"TriggerEvent", "ConditionVariable", "ConditionOperator", "ConditionValue"};
    switch (KEYS.Find(key)) {
        case 0: mTriggerEvent = HashOrNone(value); break;
        case 1: mConditionVariable = HashOrNone(value); break;
        case 2: mConditionOperator = value.ToInt(); break;
        case 3: mConditionValue = value.ToFloat(); break;
        default: cAudioSceneObject::SetValueForKey(key, value); break;
    }
}

// Looks at the global parameter alone, unlike Query, so an event field of the same name has no
// influence on whether HandleEvent forwards.
bool cAudioEventFilter::Test(const cAudioMessage& event) const {
    if (!MatchesTrigger(mTriggerEvent, event)) return false;
    float v = 0.0f;
    if (GetGlobalParam(mConditionVariable, &v) != 0) return false;
    return CompareFloats(mConditionOperator, v, mConditionValue);
}

void cAudioEventFilter::HandleEvent(const cAudioMessage& event) {
    if (PassesAlways(event) || Test(event)) SendToChildren(this, event);
}

int32_t cAudioEventFilter::Query(const cAudioMessage& event, cAudioMessage& reply) {
    float v = 0.0f;
    if (!MatchesTrigger(mTriggerEvent, event) || !ReadFloatVariable(event, mConditionVariable, &v) ||
        !CompareFloats(mConditionOperator, v, mConditionValue))
        return AudioResult::ERROR_FAILED_CONDITION;
    // Starts at the largest int32 so that any child's answer can replace it. Answers 7, 0 and 3
    // give 0, and a negative code from one child outranks every choice. All children are asked,
    // and they share one reply.
    int32_t answer = NO_CHILDREN_ANSWER;
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const int32_t childAnswer = child->Query(event, reply);
        if (childAnswer < answer) answer = childAnswer;
    }
    return answer;
}

// ---- The logic filter ----

void cAudioLogicFilter::ResetForLoad() {
    mConditionVariable = 0;
    mConditionOperator = 0;
    mConditionValue.Clear();
    mTriggerEvent = AudioKeyword::ANY;
    mChildBooleanOperator = 0;
}

// Not const, because the comparison updates mCrossFlags. HandleEvent and Query share those flags,
// so a query can use up a crossing that the next event would have seen. A trigger mismatch or an
// unreadable variable returns before the flags are touched.
bool cAudioLogicFilter::Test(const cAudioMessage& event) {
    if (!MatchesTrigger(mTriggerEvent, event)) return false;
    cAudioVariant v;
    if (!event.FindVariant(mConditionVariable, v)) {
        float value = 0.0f;
        if (GetGlobalParam(mConditionVariable, &value) != 0) return false;
        v.SetFloat(value);
    }
    return v.Compare(mConditionOperator, mConditionValue, &mCrossFlags);
}

void cAudioLogicFilter::HandleEvent(const cAudioMessage& event) {
    // Must come before Test, which reads and updates the same flags for this very event.
    if (event.GetKind() == AudioKeyword::ENTER) mCrossFlags |= CROSS_ARMED;
    if (PassesAlways(event) || Test(event)) SendToChildren(this, event);
}

int32_t cAudioLogicFilter::Query(const cAudioMessage& event, cAudioMessage& reply) {
    if (!Test(event)) return AudioResult::ERROR_FAILED_CONDITION;
    int32_t answer = NO_CHILDREN_ANSWER;
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        answer = child->Query(event, reply);
        // Operator 1 behaves as "or" and 0 as "and". With child answers -22, 4 and 7, operator 1
        // returns 4 without asking the third child, operator 0 returns -22 after the first, and
        // any other code asks all and returns 7.
        if (mChildBooleanOperator == 1 && answer >= 0) break;
        if (mChildBooleanOperator == 0 && answer < 0) break;
    }
    return answer;
}

// ---- Event fields ----

void cAudioEventFieldCoord3::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"FieldValue"};
    if (KEYS.Find(key) == 0)
        value.ToCOORD3(&mFieldValue);
    else
        cAudioSceneObject::SetValueForKey(key, value);
}

// The name is kept only as a hash, and the two keys may arrive in either order since each fills
// its own field.
void cAudioEventFieldFloat::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"EventFieldFloat", "EventValue"};
    const int32_t which = KEYS.Find(key);
    if (which == 0)
        mEventField = HashOrNone(value);
    else if (which == 1)
        mEventValue = value.ToFloat();
    else
        cAudioSceneObject::SetValueForKey(key, value);
}

// Differs from the float reader only in converting the value to an integer.
void cAudioEventFieldInt::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"EventFieldInt", "EventValue"};
    const int32_t which = KEYS.Find(key);
    if (which == 0)
        mEventField = HashOrNone(value);
    else if (which == 1)
        mEventValue = value.ToInt();
    else
        cAudioSceneObject::SetValueForKey(key, value);
}
