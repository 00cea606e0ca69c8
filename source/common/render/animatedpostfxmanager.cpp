// Animated post effects: the events file's six object classes, the four play slots with their
// generation handles, the per-frame evaluation of the key-framed tracks and the colour matrix.
#include "source/common/render/animatedpostfxmanager.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/timer.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/lightingsettings.h"

// Reads key-framed effects from a text file and blends the playing ones over the current lighting
// and vignette settings. LoadText builds a chain of events, each with tracks of junctures, and
// marks the tracks that pass the checks as playable. Play puts an event in a slot and returns a
// handle; the slot points straight into the chain, so slots are emptied before the chain is
// destroyed. Evaluate starts again from the base values, applies the slots in order and clamps the
// sums. BuildColourMatrix and the getters then read the results.
bool gFixedCombinedCameraBlur = true;
// Source of the vignette's base values; RestoreBaseValues reads it again at each evaluation, so a
// change shows from the next one on.
tVignetteSettings gVignetteSettings;
cAnimatedPostFXManager* cAnimatedPostFXManager::mInstance = nullptr;

namespace {

// A name's place here is the index of its variable in mFloats, so the order has to match the
// constants such as SATURATION and CONTRAST.
constexpr const char* FLOAT_VARIABLE_NAMES[cAnimatedPostFXManager::NUM_FLOAT_VARIABLES] = {
    "saturation",      "contrast",       "contrast_midpoint",         "vignette_power",
    "vignette_radius", "vignette_alpha", "combined_camera_blur_scale"};
constexpr const char* COORD3_VARIABLE_NAMES[cAnimatedPostFXManager::NUM_COORD3_VARIABLES] = {"tint", "vignette_tint"};

// Stands in for the lighting settings' own blur scale while gFixedCombinedCameraBlur is set.
constexpr float FIXED_CAMERA_BLUR_SCALE = 0.2f;
// The colour matrix's luminance weights (the blue one as the game grades).
constexpr float SATURATION_WEIGHTS[3] = {0.299f, 0.587f, 0.184f};

// Values read from the file stay finite: anything else keeps the default.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
// One component that is not finite rejects all three, so a colour is never half read.
COORD3 Finite(const COORD3& value, const COORD3& fallback) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) ? value : fallback;
}

bool KeyIs(const cTextKey& key, const char* name) { return key.mNoCaseHash == HashNameNoCase(name, 0); }

// Written so that a value no number (tracks of values at the float's limits can sum to one) ends at a
// bound too.
float ClampTo(float value, float minimum, float maximum) {
    // A NaN fails the comparison and becomes the maximum. The minimum is tested last, so it wins
    // if the two bounds are crossed.
    if (!(value <= maximum)) value = maximum;
    if (!(value >= minimum)) value = minimum;
    return value;
}

// The scene clock the plays start on: the active scene's clock in seconds.
float SceneClockSeconds() {
    cGame* game = cGame::Instance();
    const cSceneBase* scene = game != nullptr ? game->GetActiveScene() : nullptr;
    // Without a game or an active scene the clock reads 0, which is a valid start time.
    return scene != nullptr ? TicksToSeconds(scene->GetClock()) : 0.0f;
}

}  // namespace

// ---- The events file's objects ----

// Every object of the file knows its class, so that a child of the wrong class is never read as
// another.
class cPostFXNode : public cTextNode {
public:
    // The tag is what makes the static casts in the loading and evaluation code valid: test the
    // kind first, then cast.
    enum class eKind : uint8_t { Event, Track, FloatJuncture, COORD3Juncture, FloatClamp, COORD3Clamp };
    explicit cPostFXNode(eKind kind) : mKind(kind) {}
    const eKind mKind;
};

// An event is a top-level object whose children are its tracks. Its name and held section come
// from the file, its length is worked out after parsing.
class cAnimatedPostFXEvent : public cPostFXNode {
public:
    cAnimatedPostFXEvent() : cPostFXNode(eKind::Event) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "decode_name")) {
            value.ToStringName(&mName);
            // Play looks the event up by this hash, not by the text, which serves messages.
            mNameHash = value.ToHash();
        } else if (KeyIs(key, "held_start_time")) {
            // Both held times default to 0, and EvaluateSlot loops only when the end is greater
            // than the start, so an event without these keys never holds.
            mHeldStartTime = Finite(value.ToFloat(), 0.0f);
        } else if (KeyIs(key, "held_end_time")) {
            mHeldEndTime = Finite(value.ToFloat(), 0.0f);
        }
    }
    cStringName mName;
    float mHeldStartTime = 0.0f;
    float mHeldEndTime = 0.0f;
    // Filled by LoadText once the junctures are in place; a play ends when its elapsed time passes
    // it.
    float mLength = 0.0f;
};

// A track animates one variable. Its children are the junctures, in time order, and CheckTrack
// decides whether they fit together.
class cAnimatedPostFXTrack : public cPostFXNode {
public:
    cAnimatedPostFXTrack() : cPostFXNode(eKind::Track) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "absolute")) mAbsolute = value.ToBool();
    }
    // An absolute track replaces its variable's value and shuts out additive tracks evaluated
    // after it; otherwise the track's value is added.
    bool mAbsolute = false;
    bool mPlayable = false;  // set by the load's checks
};

// The part both juncture types share, so that the checks and the search for an interval can work
// on time and slot without knowing the value's type.
class cPostFXJuncture : public cPostFXNode {
public:
    using cPostFXNode::cPostFXNode;
    int32_t GetVariableSlot() const { return mSlot; }
    float mTime = 0.0f;
    // Stays invalid when the name is absent or unknown; CheckTrack refuses a track with such a
    // slot, because the slot later indexes an array.
    int32_t mSlot = cAnimatedPostFXManager::INVALID_HANDLE;
};

class cFloatJuncture : public cPostFXJuncture {
public:
    cFloatJuncture() : cPostFXJuncture(eKind::FloatJuncture) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "time")) {
            mTime = Finite(value.ToFloat(), 0.0f);
        } else if (KeyIs(key, "decode_name")) {
            mSlot = cAnimatedPostFXManager::FindFloatVariable(value.ToHash());
        } else if (KeyIs(key, "value")) {
            // A value that is not finite becomes 1 here, whereas a bad time becomes 0.
            mValue = Finite(value.ToFloat(), 1.0f);
        }
    }
    float mValue = 1.0f;
};

class cCOORD3Juncture : public cPostFXJuncture {
public:
    cCOORD3Juncture() : cPostFXJuncture(eKind::COORD3Juncture) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "time")) {
            mTime = Finite(value.ToFloat(), 0.0f);
        } else if (KeyIs(key, "decode_name")) {
            mSlot = cAnimatedPostFXManager::FindCOORD3Variable(value.ToHash());
        } else if (KeyIs(key, "value")) {
            COORD3 read;
            value.ToCOORD3(&read);
            // The whole colour falls back to zero if one component is not finite.
            mValue = Finite(read, COORD3(0.0f, 0.0f, 0.0f));
        }
    }
    COORD3 mValue{0.0f, 0.0f, 0.0f};
};

// The clamp objects narrow their variable's range as they are read: for every event alike.
class cAnimatedPostFXFloatClampValues : public cPostFXNode {
public:
    // The manager is the target of the range this object reads; the object itself is deleted at
    // the end of the load.
    explicit cAnimatedPostFXFloatClampValues(cAnimatedPostFXManager* manager)
        : cPostFXNode(eKind::FloatClamp), mManager(manager) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        if (KeyIs(key, "decode_name")) {
            mSlot = cAnimatedPostFXManager::FindFloatVariable(value.ToHash());
        } else if (KeyIs(key, "min")) {
            // A bad number keeps the bound held so far, which is the default 0 if no other was
            // read.
            mMin = Finite(value.ToFloat(), mMin);
        } else if (KeyIs(key, "max")) {
            mMax = Finite(value.ToFloat(), mMax);
        }
    }
    // The range is handed over at the end of the block because the name, min and max may come in
    // any order. A bound the block leaves out is applied with its default, 0 or 1.
    bool OnBlockEnd() override {
        if (mManager != nullptr && mSlot >= 0) mManager->SetFloatClamp(mSlot, mMin, mMax);
        return true;
    }
    cAnimatedPostFXManager* mManager;
    int32_t mSlot = cAnimatedPostFXManager::INVALID_HANDLE;
    float mMin = 0.0f;
    float mMax = 1.0f;
};

class cAnimatedPostFXCOORD3ClampValues : public cPostFXNode {
public:
    explicit cAnimatedPostFXCOORD3ClampValues(cAnimatedPostFXManager* manager)
        : cPostFXNode(eKind::COORD3Clamp), mManager(manager) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        // Shared by both bounds, each of which fills it before use.
        COORD3 read;
        if (KeyIs(key, "decode_name")) {
            mSlot = cAnimatedPostFXManager::FindCOORD3Variable(value.ToHash());
        } else if (KeyIs(key, "min")) {
            value.ToCOORD3(&read);
            mMin = Finite(read, mMin);
        } else if (KeyIs(key, "max")) {
            value.ToCOORD3(&read);
            mMax = Finite(read, mMax);
        }
    }
    // Works as in the float version, but with a separate range for each component.
    bool OnBlockEnd() override {
        if (mManager != nullptr && mSlot >= 0) mManager->SetCOORD3Clamp(mSlot, mMin, mMax);
        return true;
    }
    cAnimatedPostFXManager* mManager;
    int32_t mSlot = cAnimatedPostFXManager::INVALID_HANDLE;
    COORD3 mMin{0.0f, 0.0f, 0.0f};
    COORD3 mMax{1.0f, 1.0f, 1.0f};
};

namespace {

// The cast holds because each creator in NODE_TYPES makes a class derived from cPostFXNode. A type
// added to that table must derive from it too.
cPostFXNode::eKind KindOf(const cTextNode* node) { return static_cast<const cPostFXNode*>(node)->mKind; }
bool IsJuncture(const cTextNode* node) {
    const cPostFXNode::eKind kind = KindOf(node);
    return kind == cPostFXNode::eKind::FloatJuncture || kind == cPostFXNode::eKind::COORD3Juncture;
}

cTextNode* CreateEvent(void*, int32_t, int32_t, int32_t) { return new (MAP_RENDER, 0, MEM_PERM) cAnimatedPostFXEvent; }
cTextNode* CreateTrack(void*, int32_t, int32_t, int32_t) { return new (MAP_RENDER, 0, MEM_PERM) cAnimatedPostFXTrack; }
cTextNode* CreateFloatJuncture(void*, int32_t, int32_t, int32_t) {
    return new (MAP_RENDER, 0, MEM_PERM) cFloatJuncture;
}
cTextNode* CreateCOORD3Juncture(void*, int32_t, int32_t, int32_t) {
    return new (MAP_RENDER, 0, MEM_PERM) cCOORD3Juncture;
}
// The pointer is the context LoadText gives the reader, its own this, so casting it back to the
// manager type is valid.
cTextNode* CreateFloatClamp(void* manager, int32_t, int32_t, int32_t) {
    return new (MAP_RENDER, 0, MEM_PERM) cAnimatedPostFXFloatClampValues(static_cast<cAnimatedPostFXManager*>(manager));
}
cTextNode* CreateCOORD3Clamp(void* manager, int32_t, int32_t, int32_t) {
    return new (MAP_RENDER, 0, MEM_PERM)
        cAnimatedPostFXCOORD3ClampValues(static_cast<cAnimatedPostFXManager*>(manager));
}

// The classes a file may name, each with the function that makes it. LoadText hands the table to
// the reader before parsing.
const tTextNodeType NODE_TYPES[] = {
    {&CreateEvent, HashName("cAnimatedPostFXEvent"), "cAnimatedPostFXEvent"},
    {&CreateTrack, HashName("cAnimatedPostFXTrack"), "cAnimatedPostFXTrack"},
    {&CreateFloatJuncture, HashName("cFloatJuncture"), "cFloatJuncture"},
    {&CreateCOORD3Juncture, HashName("cCOORD3Juncture"), "cCOORD3Juncture"},
    {&CreateFloatClamp, HashName("cAnimatedPostFXFloatClampValues"), "cAnimatedPostFXFloatClampValues"},
    {&CreateCOORD3Clamp, HashName("cAnimatedPostFXCOORD3ClampValues"), "cAnimatedPostFXCOORD3ClampValues"},
};

// The largest juncture time of the event's tracks.
float EventLength(const cAnimatedPostFXEvent& event) {
    // Tracks ending at 1.5 and 2 seconds give a length of 2. An event without junctures keeps 0
    // and is over as soon as time moves on.
    float length = 0.0f;
    for (const cTextNode* track = event.mFirstChild; track != nullptr; track = track->mNextSibling) {
        if (KindOf(track) != cPostFXNode::eKind::Track) continue;
        for (const cTextNode* juncture = track->mFirstChild; juncture != nullptr; juncture = juncture->mNextSibling)
            if (IsJuncture(juncture)) length = std::fmax(length, static_cast<const cPostFXJuncture*>(juncture)->mTime);
    }
    return length;
}

// Whether the track's junctures can play, with the load-time checks' messages.
bool CheckTrack(const cAnimatedPostFXTrack& track, const cAnimatedPostFXEvent& event) {
    // The junctures are compared in pairs, each with the one before it, so a single pass proves
    // the whole chain uniform and ordered.
    const cTextNode* first = track.mFirstChild;
    // An empty track is refused without a message; EvaluateSlot reads the first juncture of a
    // playable track without a null test.
    if (first == nullptr) return false;
    if (!IsJuncture(first)) {
        dbPrintf("cAnimatedPostFXManager::UpdateForRender, these junctures are not compatible.\n");
        dbAssertFailed("false", __FILE__, __LINE__);
        return false;
    }
    const cPostFXJuncture* juncture_a = static_cast<const cPostFXJuncture*>(first);
    // Only the first slot needs this test, since the loop below demands that the others equal it.
    if (juncture_a->GetVariableSlot() == cAnimatedPostFXManager::INVALID_HANDLE) {
        dbPrintf("Error: Variable slot is invalid. Binding failed.\n");
        dbAssertFailed("juncture_a->GetVariableSlot() != INVALID_HANDLE", __FILE__, __LINE__);
        return false;
    }
    for (const cTextNode* node = first->mNextSibling; node != nullptr; node = node->mNextSibling) {
        // TrackValue casts each juncture to the type chosen from the first one, so a mixed track
        // would be read as the wrong class.
        if (!IsJuncture(node) || KindOf(node) != KindOf(juncture_a)) {
            dbPrintf("cAnimatedPostFXManager::UpdateForRender, these junctures are not compatible.\n");
            dbAssertFailed("false", __FILE__, __LINE__);
            return false;
        }
        const cPostFXJuncture* juncture_b = static_cast<const cPostFXJuncture*>(node);
        if (juncture_b->GetVariableSlot() != juncture_a->GetVariableSlot()) {
            dbPrintf(
                "Error: Variable slots didn't match. All junctures in a single track must be of the same type and "
                "bind to the same variable.\n");
            dbAssertFailed("juncture_a->GetVariableSlot() == juncture_b->GetVariableSlot()", __FILE__, __LINE__);
            return false;
        }
        // The evaluation finds its interval by walking forwards in time.
        if (juncture_b->mTime < juncture_a->mTime) {
            // Equal times pass and make a sudden step: times 0, 1, 1 are accepted, while 0, 2, 1
            // drop the track.
            dbLog("cAnimatedPostFXManager: a track of \"%s\" goes back in time (%g after %g); it is dropped\n",
                  event.mName.GetText(), juncture_b->mTime, juncture_a->mTime);
            return false;
        }
        juncture_a = juncture_b;
    }
    return true;
}

// The value a juncture stands for: its own while another follows it, else the base.
template <typename tValue>
tValue JunctureValue(const cTextNode* juncture, const tValue& base) {
    // The value written in the file for a last juncture is thus not used, only its time. An
    // additive track ends at 0 and an absolute one at the value below it, so the effect leaves
    // without a jump.
    if (juncture->mNextSibling == nullptr) return base;
    if constexpr (std::is_same_v<tValue, float>)
        return static_cast<const cFloatJuncture*>(juncture)->mValue;
    else
        return static_cast<const cCOORD3Juncture*>(juncture)->mValue;
}

// The track's value at e: the first juncture weighted in before its time, the two around e
// interpolated, the last one (the base) after it.
template <typename tValue>
tValue TrackValue(const cTextNode* first, float e, const tValue& base) {
    const cPostFXJuncture* j0 = static_cast<const cPostFXJuncture*>(first);
    if (e < j0->mTime) {
        // With a base of 1 and a first value of 5 at 2 seconds, e = 0.5 gives weight 0.25 and the
        // result 1 + 4 * 0.25 = 2.
        const float weight = j0->mTime > 0.0f ? e / j0->mTime : 1.0f;
        return base + (JunctureValue(first, base) - base) * weight;
    }
    for (const cTextNode* node = first; node->mNextSibling != nullptr; node = node->mNextSibling) {
        const float start = static_cast<const cPostFXJuncture*>(node)->mTime;
        const float end = static_cast<const cPostFXJuncture*>(node->mNextSibling)->mTime;
        // Times do not decrease, so the first interval that ends after e is the one containing it.
        // Intervals of no length are passed over here.
        if (e >= end) continue;
        // Between value 2 at 1 second and value 6 at 3 seconds, with another juncture following, e
        // = 1.5 gives u = 0.25 and the result 3.
        const float u = end > start ? (e - start) / (end - start) : 1.0f;
        const tValue from = JunctureValue(node, base);
        const tValue to = JunctureValue(node->mNextSibling, base);
        return from + (to - from) * u;
    }
    // Reached when e is at or past the last juncture.
    return base;
}

}  // namespace

// ---- cAnimatedPostFXManager ----

int32_t cAnimatedPostFXManager::FindFloatVariable(uint32_t nameHash) {
    // The caller's hash has to match HashName of the table's text. The index returned is used
    // directly as the variable's slot.
    for (int32_t i = 0; i < NUM_FLOAT_VARIABLES; ++i)
        if (HashName(FLOAT_VARIABLE_NAMES[i]) == nameHash) return i;
    return INVALID_HANDLE;
}

int32_t cAnimatedPostFXManager::FindCOORD3Variable(uint32_t nameHash) {
    for (int32_t i = 0; i < NUM_COORD3_VARIABLES; ++i)
        if (HashName(COORD3_VARIABLE_NAMES[i]) == nameHash) return i;
    return INVALID_HANDLE;
}

cAnimatedPostFXManager* cAnimatedPostFXManager::Create() {
    // Later calls return the same object, so repeated creation is harmless.
    if (mInstance == nullptr) mInstance = new (MAP_RENDER, 0, MEM_PERM) cAnimatedPostFXManager;
    return mInstance;
}

void cAnimatedPostFXManager::Destroy() {
    delete mInstance;
    // Cleared so that a later Create makes a new manager instead of returning a deleted one.
    mInstance = nullptr;
}

// Gives the getters and the colour matrix usable values before the first Evaluate.
cAnimatedPostFXManager::cAnimatedPostFXManager() { RestoreBaseValues(); }

cAnimatedPostFXManager::~cAnimatedPostFXManager() {
    // The slots hold plain pointers to events, so they are emptied before the events go.
    StopAllEvents();
    DestroyEvents();
}

// Does not look at the slots: a caller empties them first with StopAllEvents.
void cAnimatedPostFXManager::DestroyEvents() {
    DeleteTextNodeChain(mEvents);
    mEvents = nullptr;
}

void cAnimatedPostFXManager::CollectNode(void* manager, cTextNode* node, int32_t depth) {
    // Only top-level objects are gathered; tracks and junctures are reached through their parents'
    // child lists.
    if (depth != 0 || node == nullptr) return;
    cAnimatedPostFXManager& self = *static_cast<cAnimatedPostFXManager*>(manager);
    // Kept until the whole file is read: the reader still fills the object after announcing it.
    if (self.mParsed == nullptr)
        self.mParsed = node;
    else
        self.mParsed->AppendSibling(node);
}

bool cAnimatedPostFXManager::Load(const char* path) {
    char* text = nullptr;
    uint32_t size = 0;
    if (path != nullptr && cDataFileManager::HasInstance())
        text = cDataFileManager::Instance()->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 4, &size);
    if (text == nullptr) {
        // A file that cannot be read still clears the earlier events, just as a successful load
        // replaces them.
        StopAllEvents();
        DestroyEvents();
        dbLog("cAnimatedPostFXManager: %s could not be read; no post effects\n", path != nullptr ? path : "");
        return false;
    }
    const bool loaded = LoadText(text, static_cast<int32_t>(size), path);
    // The buffer belongs to this function and is released once parsing is over, whatever the
    // result was.
    operator delete[](text);
    return loaded;
}

bool cAnimatedPostFXManager::LoadText(const char* text, int32_t length, const char* path) {
    // No slot may keep an event about to be destroyed.
    StopAllEvents();
    DestroyEvents();
    // The reader of the file's extension: definition files are ".txt".
    const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
    cTextFileReader* reader = cTextFileReader::Create(dot != nullptr ? dot : "", 0, 0, &CollectNode, 0, this);
    // The old events are already gone here, so the manager is left with none.
    if (reader == nullptr) return false;
    reader->SetNodeTypes(static_cast<int32_t>(sizeof(NODE_TYPES) / sizeof(NODE_TYPES[0])), NODE_TYPES);
    // A null text counts as a failed parse, but the steps below still run and leave the lists in
    // order.
    const bool parsed = text != nullptr && reader->Parse(text, length, path);
    delete reader;
    if (!parsed) dbLog("cAnimatedPostFXManager: %s has a syntax error\n", path != nullptr ? path : "");

    // Events join the list; the clamp objects did their work as they were read.
    cAnimatedPostFXEvent* last = nullptr;
    // Runs after a syntax error as well: events gathered before the error stay usable although the
    // result is false.
    for (cTextNode* node = mParsed; node != nullptr;) {
        cTextNode* next = node->mNextSibling;
        // Unlinked first, because the next object may be of another kind and be deleted; next was
        // saved for that reason.
        node->mNextSibling = nullptr;
        if (KindOf(node) == cPostFXNode::eKind::Event) {
            cAnimatedPostFXEvent* event = static_cast<cAnimatedPostFXEvent*>(node);
            // Possible only now, when the event's tracks and junctures have all been read.
            event->mLength = EventLength(*event);
            if (last == nullptr)
                mEvents = event;
            else
                last->mNextSibling = event;
            last = event;
        } else {
            // Clamp objects end here, and so does a track or juncture written outside an event.
            delete node;
        }
        node = next;
    }
    // The gathered objects are now events or deleted, so the next load must not append to them.
    mParsed = nullptr;
    // Has to follow each load: tracks start as not playable, and EvaluateSlot skips them until
    // they are checked.
    UpdateForRender();
    dbLog("cAnimatedPostFXManager: %d events read from %s\n", GetEventCount(), path != nullptr ? path : "");
    return parsed;
}

// Renews the playable mark of each track from CheckTrack. It evaluates nothing and needs no slot.
void cAnimatedPostFXManager::UpdateForRender() {
    for (cTextNode* event = mEvents; event != nullptr; event = event->mNextSibling) {
        for (cTextNode* track = event->mFirstChild; track != nullptr; track = track->mNextSibling) {
            if (KindOf(track) != cPostFXNode::eKind::Track) continue;
            auto* playable = static_cast<cAnimatedPostFXTrack*>(track);
            playable->mPlayable = CheckTrack(*playable, *static_cast<const cAnimatedPostFXEvent*>(event));
        }
    }
}

int32_t cAnimatedPostFXManager::GetEventCount() const {
    int32_t count = 0;
    for (const cTextNode* event = mEvents; event != nullptr; event = event->mNextSibling) ++count;
    return count;
}

uint32_t cAnimatedPostFXManager::GetEventName(int32_t n) const {
    // Counts n down along the chain; an n outside the list gives 0.
    for (const cTextNode* event = mEvents; event != nullptr; event = event->mNextSibling, --n)
        if (n == 0) return event->mNameHash;
    return 0;
}

// Already released at the start, so the play runs through the held section once without looping.
int32_t cAnimatedPostFXManager::PlayEvent(uint32_t nameHash) { return Play(nameHash, true); }
// Loops over the held section until StopEvent releases it.
int32_t cAnimatedPostFXManager::PlayEventHeld(uint32_t nameHash) { return Play(nameHash, false); }

// Two different failures come back: INVALID_HANDLE when no event has the name, NO_SLOT when all
// slots are busy. If several events share a name, the first in file order is played.
int32_t cAnimatedPostFXManager::Play(uint32_t nameHash, bool released) {
    const cAnimatedPostFXEvent* event = nullptr;
    for (const cTextNode* node = mEvents; node != nullptr && event == nullptr; node = node->mNextSibling)
        if (node->mNameHash == nameHash) event = static_cast<const cAnimatedPostFXEvent*>(node);
    if (event == nullptr) return INVALID_HANDLE;
    // The last free slot in the order 0 to 3. A slot is free when it holds no event: a play that starts
    // at clock 0 is playing all the same.
    for (int32_t index = NUM_SLOTS; index-- > 0;) {
        tSlot& slot = mSlots[index];
        if (slot.mEvent != nullptr) continue;
        slot.mEvent = event;
        // Evaluate subtracts this from the time it is given, so that time must be in seconds of
        // the same scene clock.
        slot.mStartTime = SceneClockSeconds();
        slot.mReleased = released ? 1 : 0;
        // A new generation for each play makes handles of earlier plays in this slot stale. It is
        // kept to 16 bits to fit the handle's upper half.
        slot.mGeneration = (slot.mGeneration + 1) & 0xFFFF;
        // Generation 1 in slot 3 gives 65536 + 3 = 65539.
        return static_cast<int32_t>((static_cast<uint32_t>(slot.mGeneration) << 16) | static_cast<uint32_t>(index));
    }
    return NO_SLOT;
}

// Splits a handle into slot and generation and returns -1 if they do not match the present state.
// The generation moves on in Play, not in FreeSlot, so a handle goes stale when its slot is taken
// again.
int32_t cAnimatedPostFXManager::SlotOf(int32_t handle) const {
    const int32_t index = handle & 0xFFFF;
    if (index >= NUM_SLOTS) return -1;
    // Shifted as unsigned, so that a handle with its top bit set is not filled with ones.
    const int32_t generation = static_cast<int32_t>((static_cast<uint32_t>(handle) >> 16) & 0xFFFF);
    return mSlots[index].mGeneration == generation ? index : -1;
}

void cAnimatedPostFXManager::StopEvent(int32_t handle) {
    const int32_t index = SlotOf(handle);
    // Nothing is cut off: the play stops looping and runs on from where it is to the event's end.
    if (index >= 0) mSlots[index].mReleased = 1;
}

// The callback is called once, when the play passes its length. A stale handle changes nothing.
void cAnimatedPostFXManager::SetCompletionCallback(int32_t handle, tCompletionCallback callback, void* argument) {
    const int32_t index = SlotOf(handle);
    if (index < 0) return;
    mSlots[index].mCallback = callback;
    mSlots[index].mArgument = argument;
}

// The generation is left alone on purpose: resetting it would let the next play repeat an old
// handle.
void cAnimatedPostFXManager::FreeSlot(tSlot& slot) {
    slot.mEvent = nullptr;
    slot.mStartTime = 0.0f;
    slot.mCallback = nullptr;
    slot.mArgument = nullptr;
    slot.mReleased = 0;
}

// Pending completion callbacks are dropped without being called.
void cAnimatedPostFXManager::StopAllEvents() {
    for (tSlot& slot : mSlots) FreeSlot(slot);
}

const cAnimatedPostFXEvent* cAnimatedPostFXManager::GetSlotEvent(int32_t slot) const {
    return slot >= 0 && slot < NUM_SLOTS ? mSlots[slot].mEvent : nullptr;
}

// An empty slot and a slot number out of range both give 0.
uint32_t cAnimatedPostFXManager::GetSlotEventName(int32_t slot) const {
    const cAnimatedPostFXEvent* event = GetSlotEvent(slot);
    return event != nullptr ? event->mNameHash : 0;
}

bool cAnimatedPostFXManager::IsSlotReleased(int32_t slot) const {
    return slot >= 0 && slot < NUM_SLOTS && mSlots[slot].mReleased != 0;
}

// Discards the last evaluation's results, so additive tracks do not pile up from frame to frame
// and changed settings are picked up.
void cAnimatedPostFXManager::RestoreBaseValues() {
    const cLightingSettings& settings = gCurrentLightingSettings;
    mFloats[SATURATION].mValue = settings.mSaturation;
    mFloats[CONTRAST].mValue = settings.mContrast;
    mFloats[CONTRAST_MIDPOINT].mValue = settings.mContrastMidpoint;
    mFloats[VIGNETTE_POWER].mValue = gVignetteSettings.mPower;
    mFloats[VIGNETTE_RADIUS].mValue = gVignetteSettings.mRadius;
    // The vignette colour is split in two: w is animated as the alpha, x, y and z as the tint.
    mFloats[VIGNETTE_ALPHA].mValue = gVignetteSettings.mColour.w;
    mFloats[COMBINED_CAMERA_BLUR_SCALE].mValue =
        gFixedCombinedCameraBlur ? FIXED_CAMERA_BLUR_SCALE : settings.mCombinedCameraBlurScale;
    mCOORD3s[TINT].mValue = settings.mTintColour;
    mCOORD3s[VIGNETTE_TINT].mValue =
        COORD3(gVignetteSettings.mColour.x, gVignetteSettings.mColour.y, gVignetteSettings.mColour.z);
    // No absolute track has run yet in this evaluation.
    for (tFloatVariable& variable : mFloats) variable.mSet = 0;
    for (tCOORD3Variable& variable : mCOORD3s) variable.mSet = 0;
}

// Applies one play to the variables and ends it when its time is up. The result depends on what
// earlier slots have already written.
void cAnimatedPostFXManager::EvaluateSlot(tSlot& slot, float time) {
    const cAnimatedPostFXEvent& event = *slot.mEvent;
    float e = time - slot.mStartTime;
    // A held play repeats its held section until it is released.
    if (!slot.mReleased && event.mHeldEndTime > event.mHeldStartTime && e > event.mHeldEndTime) {
        // With a held section from 1 to 3 seconds, an elapsed 3.2 moves the start so that this
        // frame, and those after it, count on from 1.
        slot.mStartTime = time - event.mHeldStartTime;
        e = event.mHeldStartTime;
    }
    // A time before the start applies nothing and also keeps the slot, since the length is never
    // negative.
    if (e >= 0.0f) {
        for (const cTextNode* node = event.mFirstChild; node != nullptr; node = node->mNextSibling) {
            if (KindOf(node) != cPostFXNode::eKind::Track) continue;
            const auto& track = static_cast<const cAnimatedPostFXTrack&>(*node);
            // A playable track has a first juncture, one value type and a valid slot; the casts
            // and array indexing below rest on that.
            if (!track.mPlayable) continue;
            const cTextNode* first = track.mFirstChild;
            const int32_t variable = static_cast<const cPostFXJuncture*>(first)->mSlot;
            if (KindOf(first) == cPostFXNode::eKind::FloatJuncture) {
                tFloatVariable& target = mFloats[variable];
                // An absolute track fades from the variable's present value to its keys and back,
                // an additive one from zero and back to zero.
                const float value = TrackValue(first, e, track.mAbsolute ? target.mValue : 0.0f);
                if (track.mAbsolute) {
                    target.mValue = value;
                    // Additive tracks after this one are ignored for the variable, but another
                    // absolute track can still take over from the new value.
                    target.mSet = 1;
                } else if (!target.mSet) {
                    // A base of 1 and a track value of 0.25 make 1.25; the range is enforced only
                    // after all slots have run.
                    target.mValue += value;
                }
            } else {
                tCOORD3Variable& target = mCOORD3s[variable];
                // Same rules as for floats, with the whole colour blended by one weight.
                const COORD3 value = TrackValue(first, e, track.mAbsolute ? target.mValue : COORD3(0.0f, 0.0f, 0.0f));
                if (track.mAbsolute) {
                    target.mValue = value;
                    target.mSet = 1;
                } else if (!target.mSet) {
                    target.mValue += value;
                }
            }
        }
    }
    // Tested after the tracks: past the length they return their base, so the last pass leaves no
    // trace.
    if (e > event.mLength) {
        tCompletionCallback callback = slot.mCallback;
        void* argument = slot.mArgument;
        // Freed before the call, so the callback can start a new play, even in this slot. The
        // callback and its argument are copied first because freeing clears them.
        FreeSlot(slot);
        if (callback != nullptr) callback(argument);
    }
}

void cAnimatedPostFXManager::Evaluate(float time) {
    // Must come first: the tracks add to or blend from these values.
    RestoreBaseValues();
    for (tSlot& slot : mSlots)
        if (slot.mEvent != nullptr) EvaluateSlot(slot, time);
    // Clamped once at the end, so a sum may leave the range in between: 0.8 + 0.5 - 0.4 gives 0.9,
    // not 0.6.
    for (tFloatVariable& variable : mFloats) variable.mValue = ClampTo(variable.mValue, variable.mMin, variable.mMax);
    for (tCOORD3Variable& variable : mCOORD3s) {
        variable.mValue.x = ClampTo(variable.mValue.x, variable.mMin.x, variable.mMax.x);
        variable.mValue.y = ClampTo(variable.mValue.y, variable.mMin.y, variable.mMax.y);
        variable.mValue.z = ClampTo(variable.mValue.z, variable.mMin.z, variable.mMax.z);
    }
}

// Joins contrast, saturation and tint into one matrix from the values the last Evaluate left.
void cAnimatedPostFXManager::BuildColourMatrix(MATRIX44& out) const {
    const float s = mFloats[SATURATION].mValue;
    const float c = mFloats[CONTRAST].mValue;
    const float m = mFloats[CONTRAST_MIDPOINT].mValue;
    const COORD3 tint = mCOORD3s[TINT].mValue;
    // Contrast about the midpoint: c (x - m) + m.
    MATRIX44 contrast;
    for (int32_t i = 0; i < 3; ++i) {
        contrast.At(i, i) = c;
        // Column 3 carries the offset. With c = 2 and m = 0.5 it is -0.5, so 0.75 becomes 1 and
        // the midpoint 0.5 stays 0.5.
        contrast.At(i, 3) = m * (1.0f - c);
    }
    MATRIX44 saturation;
    // With s = 1 this is the identity; with s = 0 each row is the weights, so the three channels
    // become equal, a grey.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            saturation.At(row, column) = SATURATION_WEIGHTS[column] * (1.0f - s) + (row == column ? s : 0.0f);
    MATRIX44 tinted;
    tinted.At(0, 0) = tint.x;
    tinted.At(1, 1) = tint.y;
    tinted.At(2, 2) = tint.z;
    MATRIX44 graded;
    // The operand order matters: the contrast offset would come out differently if it were not
    // weighted by saturation and tint.
    MATRIX44::Multiply(saturation, contrast, graded);
    MATRIX44::Multiply(tinted, graded, out);
}

float cAnimatedPostFXManager::GetFloat(int32_t variable) const {
    // An index out of range reads as 0, which cannot be told from a real value of 0.
    return variable >= 0 && variable < NUM_FLOAT_VARIABLES ? mFloats[variable].mValue : 0.0f;
}

COORD3 cAnimatedPostFXManager::GetCOORD3(int32_t variable) const {
    return variable >= 0 && variable < NUM_COORD3_VARIABLES ? mCOORD3s[variable].mValue : COORD3(0.0f, 0.0f, 0.0f);
}

// Takes effect at the next Evaluate; the current value is not touched. The bounds are stored
// without comparing them.
void cAnimatedPostFXManager::SetFloatClamp(int32_t variable, float minimum, float maximum) {
    if (variable < 0 || variable >= NUM_FLOAT_VARIABLES) return;
    mFloats[variable].mMin = minimum;
    mFloats[variable].mMax = maximum;
}

// The bounds apply to x, y and z separately, so clamping can shift a colour's hue.
void cAnimatedPostFXManager::SetCOORD3Clamp(int32_t variable, const COORD3& minimum, const COORD3& maximum) {
    if (variable < 0 || variable >= NUM_COORD3_VARIABLES) return;
    mCOORD3s[variable].mMin = minimum;
    mCOORD3s[variable].mMax = maximum;
}
