// Conditions, event filters and event fields: tests of one variable against a value under the operator
// codes shared with actions, the filters that pass events to their children, and the field
// descriptions a keyword action copies into the keyword it fires.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioconfig.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiovariant.h"

// A test of a global parameter (or "Random100", a draw of random stream 2 from 0 to 99) against a typed
// value. "ConditionOperator" stores its code with the armed bit, so every load re-arms a crossing.
class cAudioCondition : public cAudioObject {
public:
    AUDIO_OBJECT_CLASS(cAudioCondition, cAudioObject)
    static constexpr uint32_t ARMED = 0x1000000u;
    static constexpr uint32_t ABOVE = 0x2000000u;
    static constexpr uint32_t OPERATOR_MASK = 0xFFFFFFu;

    void ResetForLoad() override;
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    // v op c; false when the variable cannot be read (the flags then stay as they were).
    bool Evaluate();

    uint32_t mConditionVariable = 0;
    cAudioVariant mConditionValue;
    uint32_t mConditionFlags = ARMED;
};

// Whether every child of the object that is a condition holds (true without any).
bool AllConditionsHold(cAudioObject* object);

// Passes events to its children while the trigger matches and a global parameter passes a float test
// (codes 0 to 5); "exit" and "Deactivate" always pass.
class cAudioEventFilter : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioEventFilter, cAudioSceneObject)
    static constexpr float NO_VALUE = -1e20f;

    cAudioEventFilter() : cAudioSceneObject(ALWAYS_ACTIVE) {}
    bool IsActive() const final { return true; }
    void ResetForLoad() override;
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool Test(const cAudioMessage& event) const;
    void HandleEvent(const cAudioMessage& event) override;
    // The smallest answer of the children (2147483647 without any) when the trigger matches and the
    // variable (the event's field of that name, else the global parameter) passes; ERROR_FAILED_CONDITION
    // (-22) otherwise, so a refusal is never read as a choice.
    int32_t Query(const cAudioMessage& event, cAudioMessage& reply) override;

    uint32_t mTriggerEvent = AudioKeyword::ANY;
    uint32_t mConditionVariable = 0;
    int32_t mConditionOperator = 0;
    float mConditionValue = NO_VALUE;
};

class cAudioEventFieldCoord3 : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioEventFieldCoord3, cAudioSceneObject)
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    COORD3 mFieldValue{0.0f, 0.0f, 0.0f};
};

class cAudioEventFieldFloat : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioEventFieldFloat, cAudioSceneObject)
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t mEventField = 0;
    float mEventValue = 0.0f;
};

class cAudioEventFieldInt : public cAudioSceneObject {
public:
    AUDIO_OBJECT_CLASS(cAudioEventFieldInt, cAudioSceneObject)
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t mEventField = 0;
    int32_t mEventValue = 0;
};
