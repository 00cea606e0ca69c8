// The state-graph objects' property registry, the transitioner and blender bases and the float entry.
#include "source/common/animation/stategraphobjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"
#include "platform/kernel/kernel.h"
#include "source/common/animation/animpools.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/stategraphclasses.h"

namespace {

constexpr int32_t NUM_LOGGED_CLASSES = NUM_STATE_GRAPH_CLASSES;
// A value longer than this many characters cannot change what the integer reader gives.
constexpr int32_t INT_TEXT_LENGTH = 127;

// Entries at or past mCount are leftovers of earlier objects. Lookups stop at mCount, so a reset
// only has to set the count back to 0.
struct tRegistry {
    tAnimProperty mEntries[MAX_ANIM_PROPERTIES];
    int32_t mCount = 0;
    int32_t mHighMark = 0;
    int32_t mOwnerClass = -1;
    uint32_t mThread = 0;
    bool mFullLogged[NUM_LOGGED_CLASSES + 1] = {};  // the last one for objects of no class
};

tRegistry& Registry() {
    static tRegistry registry;
    return registry;
}

}  // namespace

void ResetPropertyRegistry(int32_t classIndex) {
    tRegistry& registry = Registry();
    // The registry and the classes' scratch values hold one object at a time: one thread only.
    const uint32_t thread = kernel::GetCurrentThreadId();
    // A thread id of 0 means nobody has claimed the registry yet: the first thread to reset it
    // becomes its owner.
    if (registry.mThread == 0) registry.mThread = thread;
    dbAssert(registry.mThread == thread && "the state-graph property registry is used on the main thread only");
    // mHighMark and mFullLogged are not cleared here, so both cover the whole run rather than one
    // object.
    registry.mCount = 0;
    registry.mOwnerClass = classIndex;
}

void RegisterAnimProperty(const char* name, int32_t type, void* destination) {
    tRegistry& registry = Registry();
    if (registry.mCount < MAX_ANIM_PROPERTIES) {
        tAnimProperty& entry = registry.mEntries[registry.mCount++];
        // A null name is stored as empty text. It still takes up an entry, but SetAnimProperty
        // refuses a name length of 0 and so cannot reach it.
        entry.mName.Set(name != nullptr ? name : "");
        entry.mType = type;
        entry.mDestination = destination;
    } else {
        const int32_t owner = registry.mOwnerClass;
        // An owner outside the class range, such as the default -1, shares the extra last flag, so
        // the index stays inside the array.
        const int32_t slot = owner >= 0 && owner < NUM_LOGGED_CLASSES ? owner : NUM_LOGGED_CLASSES;
        if (!registry.mFullLogged[slot]) {
            registry.mFullLogged[slot] = true;
            const char* className = GetStateGraphClassName(owner);
            dbLog("[ANIM] The property registry is full (%d): %s drops its property \"%s\" and those after it\n",
                  MAX_ANIM_PROPERTIES, className != nullptr ? className : "an object", name != nullptr ? name : "");
        }
    }
    if (registry.mCount > registry.mHighMark) registry.mHighMark = registry.mCount;
}

// The value is a slice of a larger text with no terminator of its own, so a terminated copy is
// what ParseInt gets to read. Null or empty input gives 0.
int32_t ParseAnimInt(const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return 0;
    char copy[INT_TEXT_LENGTH + 1];
    const int32_t kept = length < INT_TEXT_LENGTH ? length : INT_TEXT_LENGTH;
    std::memcpy(copy, text, static_cast<size_t>(kept));
    copy[kept] = '\0';
    return ParseInt(copy);
}

bool SetAnimProperty(const char* name, int32_t nameLength, const char* value, int32_t valueLength) {
    if (name == nullptr || nameLength <= 0 || value == nullptr || valueLength < 0) return false;
    tRegistry& registry = Registry();
    for (int32_t i = 0; i < registry.mCount; ++i) {
        tAnimProperty& entry = registry.mEntries[i];
        // The lengths are compared first, so "Des" does not match "Dest", and the text comparison
        // is limited to nameLength characters of a name that need not be terminated.
        if (entry.mName.GetLength() != nameLength || CompareTextNoCase(name, entry.mName.GetText(), nameLength) != 0)
            continue;
        // A property registered without a destination counts as known: its value is dropped and
        // the caller still gets true.
        if (entry.mDestination == nullptr) return true;
        // The casts below rely on the type given at registration. A destination of another type or
        // size would be overwritten wrongly, with no check to catch it.
        switch (entry.mType) {
            case ANIM_PROPERTY_STRING: static_cast<cStringName*>(entry.mDestination)->Set(value, valueLength); break;
            case ANIM_PROPERTY_FLOAT:
                // An empty value reads as 0 rather than whatever text follows it.
                *static_cast<float*>(entry.mDestination) = valueLength > 0 ? ParseFloatN(value, valueLength) : 0.0f;
                break;
            case ANIM_PROPERTY_INT:
            case ANIM_PROPERTY_ENUM:
            case ANIM_PROPERTY_ID: *static_cast<int32_t*>(entry.mDestination) = ParseAnimInt(value, valueLength); break;
            case ANIM_PROPERTY_BOOL:
                *static_cast<bool*>(entry.mDestination) = valueLength == 4 && CompareTextNoCase(value, "true", 4) == 0;
                break;
            case ANIM_PROPERTY_HASHED_TEXT:
                // HashName reads a length of 0 as "up to the terminator", which is not this value.
                *static_cast<uint32_t*>(entry.mDestination) = valueLength > 0 ? HashName(value, valueLength) : 0u;
                break;
            default: break;
        }
        // The search ends at the first match, so a second entry of the same name never receives a
        // value. An entry of an unknown type also ends here, with nothing stored.
        return true;
    }
    return false;
}

int32_t GetAnimPropertyCount() { return Registry().mCount; }
int32_t GetAnimPropertyHighMark() { return Registry().mHighMark; }

// The pointer leads into the shared registry, so its contents hold only until the next object
// registers its properties.
const tAnimProperty* GetAnimProperty(int32_t index) {
    tRegistry& registry = Registry();
    return index >= 0 && index < registry.mCount ? &registry.mEntries[index] : nullptr;
}

// One "Dest" entry serves the transitioners and the blenders alike.
void cAnimStateTransitioner::RegisterProperties() { RegisterAnimProperty("Dest", ANIM_PROPERTY_INT, &mDest); }

void cAnimStateBlender::RegisterProperties() { RegisterAnimProperty("Dest", ANIM_PROPERTY_INT, &mDest); }

// Only the first layer decides. A looping animation has no end to wait for, so it lets go at once.
// Otherwise a source at time 0.6 that has not wrapped holds the change back, and one at 1.0 allows
// it.
bool cAnimStateTransitioner::CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace*) {
    if (source == nullptr || source->mLayerCount <= 0) return true;
    const cAnimRef* first = source->mLayers[0].mAnimRef;
    if (first != nullptr && first->IsLooping()) return true;
    return source->mTime >= 1.0f || source->HasWrapped();
}

// With the default duration of a sixth of a second, an elapsed time of 0.05 gives the destination
// a weight of 0.3 and the source 0.7. A duration of 0 makes BlendWorkspaces finish on the first
// call.
bool cAnimStateBlender::Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
                              const tAnimBlendSettings&) {
    // A source that plays no state has nothing to blend out of.
    const float duration = source != nullptr && source->mState == ANIMSTATE_MAX ? 0.0f : DEFAULT_DURATION;
    return BlendWorkspaces(elapsed, duration, false, source, destination);
}

int32_t cAnimStateBlender::GetYTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                               const tAnimBlendSettings&) const {
    return 0;
}

int32_t cAnimStateBlender::GetXZTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                                const tAnimBlendSettings&) const {
    return 1;
}

float WindowProgress(float value, float start, float length) {
    // Written as a negation so that a length that is not a number is caught along with 0 and
    // negative ones.
    if (!(length > 0.0f)) return 0.0f;
    const float progress = (value - start) / length;
    // The result is not clamped: with start 0.25 and length 0.5, a value of 1.0 gives 1.5. Callers
    // that need 0 to 1 clamp it themselves, as BlendWorkspaces does.
    return std::isfinite(progress) ? progress : 0.0f;
}

bool BlendWorkspaces(float elapsed, float duration, bool stopSource, cAnimStateWorkspace* source,
                     cAnimStateWorkspace* destination) {
    // The negated comparisons also end the blend when elapsed or duration is not a number.
    // Whichever workspace exists still gets its final weight.
    if (source == nullptr || destination == nullptr || !(duration > 0.0f) || !(elapsed < duration)) {
        if (source != nullptr) source->mBlendWeight = 0.0f;
        if (destination != nullptr) destination->mBlendWeight = 1.0f;
        return true;
    }
    // Elapsed is below duration here, so the clamp matters for a negative elapsed time, which
    // gives a weight of 0.
    const float w = std::clamp(WindowProgress(elapsed, 0.0f, duration), 0.0f, 1.0f);
    // Setting the time back to the previous one leaves no step between the two, which is what
    // holds the source still.
    if (stopSource) source->mTime = source->mPreviousTime;
    source->mBlendWeight = 1.0f - w;
    destination->mBlendWeight = w;
    return false;
}

void cChooserEntry::RegisterProperties() { RegisterAnimProperty("Anim", ANIM_PROPERTY_ENUM, &mAnim); }

namespace {
// Entries are read one at a time, so one scratch value serves them all.
float gChooserEntryFloatValue = 0.0f;
}  // namespace

void cChooserEntryFloat::RegisterProperties() {
    cChooserEntry::RegisterProperties();
    // The scratch value starts as the entry's present one, so an entry whose file text has no
    // "Value" gets its own value back in Finish and not the one of the entry read before it.
    gChooserEntryFloatValue = mValue;
    RegisterAnimProperty("Value", ANIM_PROPERTY_FLOAT, &gChooserEntryFloatValue);
}

// Must run before another entry registers its properties, since that overwrites the scratch value.
// A refused value does not make the entry incomplete: it keeps its old value and the answer is
// still true.
bool cChooserEntryFloat::Finish() {
    ReadValue(gChooserEntryFloatValue);
    return true;
}

bool cChooserEntryFloat::ReadValue(float value) {
    // Infinities pass this test, because they still have a place in the order.
    if (std::isnan(value)) {
        dbLog("cChooserEntryFloat: a \"Value\" that is not a number is refused\n");
        return false;
    }
    mValue = value;
    return true;
}

// Equality is exact: 0.0 and -0.0 tie, while values that differ in the last bit do not.
int32_t CompareChooserEntryKey(const cChooserEntryFloat& a, const cChooserEntryFloat& b) {
    if (a.mValue < b.mValue) return -1;
    if (a.mValue == b.mValue) return 0;
    return 1;
}
