// Actions: the firing sequence every action shares (trigger, condition, playback percentage, effect,
// "action" to the children), the polled crossing conditions, and the keyword action that turns one
// event into another.
#include <cstring>

#include "library/audiolib/common/audiobehaviour.h"
#include "library/audiolib/common/audioconditions.h"
#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiokeywords.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/audioserialiser.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textscan.h"
#include "library/systemlib/common/timer.h"

namespace {

// The kind of the message that carries a fired keyword to the main thread; the keyword itself
// travels inside it as a field.
constexpr uint32_t SUBMIT_KEYWORD = HashName("SubmitKeyword");
constexpr const char PARENT_PREFIX[] = "Parent:";
// Must equal the length of the prefix without its terminator: it bounds the compare and is also
// the offset where the parameter's name starts.
constexpr int32_t PARENT_PREFIX_LENGTH = 7;

// Keeps the bits and changes only the sign reading, for integer message fields and for %d in the
// log: 0xFFFFFFFF becomes -1.
int32_t AsId(uint32_t hash) { return static_cast<int32_t>(hash); }

// How deep keywords delivered at once are nested now, and whether the current outermost delivery ran
// into the limit (every nested delivery is then dropped until it returns).
int32_t gNestedDeliveries = 0;
bool gNestingCut = false;

// An always active scene object takes events even while it is not active.
bool TakesEvents(const cAudioSceneObject& scene) { return scene.IsAlwaysActive() || scene.IsActive(); }

// "true" in any case, and nothing else.
bool IsTrueText(const cTextSpan& value) {
    return value.GetText() != nullptr && value.GetLength() == 4 &&
           CompareTokenNoCase(value.GetText(), value.GetLength(), "true") == 0;
}

}  // namespace

// ---- The action base ----

void cAudioAction::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"TriggerEvent", "ConditionOperator", "ConditionValue", "PlaybackPercentage"};
    static const uint32_t CONDITION_VARIABLE_NO_CASE = HashNameNoCase("ConditionVariable");
    static constexpr uint32_t CONDITION_VARIABLE = HashName("ConditionVariable");
    // The case numbers follow the order of the names in KEYS, so a name inserted in the middle
    // shifts every case after it.
    switch (KEYS.Find(key)) {
        case 0: mTriggerEvent = value.ToHash(); return;
        case 1: mConditionOperator = value.ToInt(); return;
        case 2: mConditionValue = value.ToFloat(); return;
        case 3: mPlaybackPercentage = value.ToInt(); return;
        default: break;
    }
    // The base class gets every key not matched above, ConditionVariable included, before that one
    // is also handled here.
    cAudioObject::SetValueForKey(key, value);
    if (key.mNoCaseHash != CONDITION_VARIABLE_NO_CASE && key.mHash != CONDITION_VARIABLE) return;
    const char* text = value.GetText();
    if (text != nullptr && value.GetLength() >= PARENT_PREFIX_LENGTH &&
        std::strncmp(text, PARENT_PREFIX, PARENT_PREFIX_LENGTH) == 0) {
        // For "Parent:Volume" (13 characters) the last 6, "Volume", are hashed and looked up in
        // the parent.
        const uint32_t name = cTextSpan(text + PARENT_PREFIX_LENGTH, value.GetLength() - PARENT_PREFIX_LENGTH).ToHash();
        cAudioObjectLoader* loader = cAudioObjectLoader::Current();
        // The parent is known only through the loader, so this form of the key resolves while an
        // object is being loaded. Without a loader or parent the lookup fails like an unknown
        // name: the parameter is cleared and a warning logged.
        cAudioObject* parent = loader != nullptr ? loader->GetLoadingParent() : nullptr;
        mConditionParam = parent != nullptr ? parent->FindParam(name) : nullptr;
        mConditionParamName = mConditionParam != nullptr ? name : 0;
        if (mConditionParam == nullptr)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                        "cAudioAction::SetValueForKey - ConditionParam not found in parent - #%d", AsId(name));
        return;
    }
    mConditionVariable = value.ToHash();
}

// Not a pure query: the two crossing operators store the value they read, so each call moves the
// state the next one compares against. Without a condition the answer is false, which is why
// HandleEvent asks HasCondition first and lets such an action through.
bool cAudioAction::TestCondition() {
    if (!HasCondition()) return false;
    float v = 0.0f;
    // A parameter found in the parent takes precedence over the global variable, which is then not
    // read.
    if (mConditionParam != nullptr) {
        v = mConditionParam->GetParamValue(mConditionParamName);
    } else if (GetGlobalParam(mConditionVariable, &v) != 0) {
        v = 0.0f;  // a parameter that cannot be read compares as 0
    }
    const float c = mConditionValue;
    switch (mConditionOperator) {
        case EQUAL: return v == c;
        case GREATER: return v > c;
        case LESS: return v < c;
        case GREATER_EQUAL: return v >= c;
        case LESS_EQUAL: return v <= c;
        case NOT_EQUAL: return v != c;
        case CROSSES_ABOVE: {
            // True only on the step over the threshold. With c = 0.5, going from 0.4 to 0.6 fires,
            // and a following 0.7 does not because the last value is already above c. Resting
            // exactly on 0.5 counts as not yet above, so 0.5 to 0.6 fires too.
            const bool crossed = v > c && c >= mLastConditionValue;
            mLastConditionValue = v;
            if (crossed) AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioAction - CROSSES_ABOVE (%.3f)", v);
            return crossed;
        }
        case CROSSES_BELOW: {
            // The mirror case: with c = 0.5, going from 0.5 or higher down to 0.4 fires once, and
            // a further drop to 0.3 does not.
            const bool crossed = v < c && c <= mLastConditionValue;
            mLastConditionValue = v;
            if (crossed) AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioAction - CROSSES_BELOW (%.3f)", v);
            return crossed;
        }
        default: return false;
    }
}

bool cAudioAction::TestPlaybackPercentage() const {
    // At 100 or more nothing is drawn, so an action that always plays leaves the random stream
    // where it was.
    if (mPlaybackPercentage >= 100) return true;
    const int32_t draw = static_cast<int32_t>(Rand(RANDOM_STREAM));
    return mPlaybackPercentage >= draw % 100;
}

void cAudioAction::HandleEvent(const cAudioMessage& event) {
    // Tested first, so an unrelated event neither moves the crossing state nor uses up a random
    // draw.
    if (event.GetKind() != mTriggerEvent) return;
    if (HasCondition() && !TestCondition()) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "cAudioAction::HandleEvent - Condition Failed Keyword = %s",
                    event.GetDisplayName());
        return;
    }
    if (!TestPlaybackPercentage()) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "cAudioAction::HandleEvent - Playback Percentage Failed Keyword = %s", event.GetDisplayName());
        return;
    }
    Execute(event);
    // The children get a new message of kind ACTION, not the triggering event, so the event's own
    // fields reach Execute but not them.
    const cAudioMessage action(AudioKeyword::ACTION);
    SendToChildren(this, action);
}

void cAudioAction::Update(float /*seconds*/) {
    // Only crossings are polled. A level test such as GREATER stays true for as long as the value
    // is high and would fire on every update, so those operators are tested only when the trigger
    // event arrives.
    if (!HasCondition() || (mConditionOperator != CROSSES_ABOVE && mConditionOperator != CROSSES_BELOW)) return;
    if (!TestCondition()) return;
    // The crossing has already been recorded by TestCondition, so a failed draw here is not tried
    // again on the next update; the value must go back and cross once more.
    if (!TestPlaybackPercentage()) return;
    const cAudioMessage action(AudioKeyword::ACTION);
    Execute(action);
    SendToChildren(this, action);
}

// ---- The keyword action ----

void cAudioActionKeyword::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const cAudioKeyNames KEYS{"EventToFire", "TargetHandler", "InheritBoundVars", "SendTo"};
    switch (KEYS.Find(key)) {
        case 0: mEventToFire = value.ToHash(); break;
        case 1: mTargetHandler = value.ToHash(); break;
        case 2: mInheritBoundVars = IsTrueText(value); break;
        case 3: mSendTo = value.ToInt(); break;
        default: cAudioAction::SetValueForKey(key, value); break;
    }
}

void cAudioActionKeyword::Execute(const cAudioMessage& event) {
    if (mEventToFire == 0) return;
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "cAudioActionKeyword - Fire Event = #%d, Keyword = #%d",
                AsId(mEventToFire), AsId(event.GetKind()));
    // This route delivers within the call and sends the bare keyword: the field children, the
    // target handler and the inherited fields are used only by the posted message below.
    if (mSendTo == SEND_TO_CURRENT_HANDLER) {
        DeliverToCurrentHandler();
        return;
    }
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine == nullptr) return;
    cAudioMessage message(SUBMIT_KEYWORD);
    BuildSubmitKeyword(event, message);
    engine->PostToMainThread(message, 0);
}

void cAudioActionKeyword::DeliverToCurrentHandler() {
    cAudioSceneObject* handler = GetCurrentHandler();
    if (handler == nullptr || !TakesEvents(*handler)) return;
    // Data can make a keyword fire itself again through its siblings: the nesting is bounded so no such
    // loop can exhaust the stack, and once cut the rest of the loop is cut too, so it cannot multiply.
    if (gNestingCut) return;
    // With a limit of 3, three deliveries may be open at once; a fourth is dropped and sets the
    // cut, which also stops the siblings still to come at every level.
    if (gNestedDeliveries >= MAX_NESTED_DELIVERIES) {
        gNestingCut = true;
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR,
                    "cAudioActionKeyword - Keyword #%d dropped: keywords nested more than %d deep", AsId(mEventToFire),
                    MAX_NESTED_DELIVERIES);
        return;
    }
    // Raised before delivering, since the handler or its children may come back into this method.
    // Nothing may return between here and the decrement, or the count would never get back to 0
    // and a cut would stay set.
    ++gNestedDeliveries;
    const cAudioMessage fired(mEventToFire);
    DeliverEvent(handler, fired);
    SendToChildren(handler, fired);
    if (--gNestedDeliveries == 0) gNestingCut = false;
}

void cAudioActionKeyword::BuildSubmitKeyword(const cAudioMessage& event, cAudioMessage& message) const {
    static constexpr uint32_t KEYWORD = HashName("Keyword");
    static constexpr uint32_t TARGET_HANDLER = HashName("TargetHandler");
    static constexpr uint32_t SEND_TO = HashName("SendTo");
    message.SetInt(KEYWORD, AsId(mEventToFire));
    for (cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        // The class hash decides which cast is valid, so a new field class needs its own branch
        // here; it adds nothing to the message otherwise.
        const uint32_t kind = child->GetClassNameHash();
        if (kind == cAudioEventFieldFloat::CLASS_HASH) {
            const auto* field = static_cast<const cAudioEventFieldFloat*>(child);
            message.SetFloat(field->mEventField, field->mEventValue);
        } else if (kind == cAudioEventFieldInt::CLASS_HASH) {
            const auto* field = static_cast<const cAudioEventFieldInt*>(child);
            message.SetInt(field->mEventField, field->mEventValue);
        } else if (kind == cAudioEventFieldCoord3::CLASS_HASH) {
            // This field is filed under the child object's own name, unlike the float, int and
            // variant fields, which carry a separate field hash.
            message.SetCoord3(child->GetNameHash(), static_cast<const cAudioEventFieldCoord3*>(child)->mFieldValue);
        } else if (kind == cAudioEventFieldVariant::CLASS_HASH) {
            const auto* field = static_cast<const cAudioEventFieldVariant*>(child);
            message.SetVariant(field->mEventField, field->mEventValue);
        } else if (kind == cAudioObjectProxy::CLASS_HASH) {
            // The proxy's target answers a query of the proxy's name with a field of that name.
            const uint32_t name = child->GetNameHash();
            cAudioMessage scratch;
            // A negative result means the query failed; the field is then left out of the message.
            if (child->Query(cAudioMessage(name), scratch) < 0) continue;
            cAudioVariant value;
            scratch.FindVariant(name, value);
            message.SetVariant(name, value);
        }
        // Any other child (emitters among them, until they write their fields) adds nothing.
    }
    // The target field is present only when a target was set, while SendTo is always written.
    if (mTargetHandler != 0) {
        const cAudioEngine* engine = cAudioEngine::Instance();
        message.SetInt(TARGET_HANDLER, engine != nullptr ? AsId(engine->ResolveHandler(mTargetHandler)) : 0);
    }
    message.SetInt(SEND_TO, mSendTo);
    if (mInheritBoundVars) message.CopyFields(event);
}
