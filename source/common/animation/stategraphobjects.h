// The objects read from state-graph files: their common base and its categories, the property
// registry through which an object shows its properties to the file reader and writer, the
// transitioner and blender bases that the manager's lookups answer with, the least forms of the warper
// and chooser families, and the chooser entries. The event base is in events/animevent.h.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"

class cDebugMenu;
class cGameActor;
class cAnimStateWorkspace;
struct tAnimBlendSettings;

// Every object reports one of these; the category decides where the reader files a top-level object
// and how states, groups and choosers find their children.
enum eStateGraphCategory : int32_t {
    CATEGORY_ANIMREF,
    CATEGORY_ANIMEVENT,
    CATEGORY_AUDIOEVENT,
    CATEGORY_HASHAUDIOEVENT,
    CATEGORY_ANIMSTATE,
    CATEGORY_ANIMGROUP,
    CATEGORY_TRANSITIONER,
    CATEGORY_BLENDER,
    CATEGORY_TRANSITIONHINT,
    CATEGORY_TIMEWARPER,
    CATEGORY_POSITIONWARPER,
    CATEGORY_POSEWARPER,
    CATEGORY_CHOOSER,
    CATEGORY_VIEWPORT,
    CATEGORY_TESTSTATE,
    CATEGORY_CHOOSERENTRY,
    CATEGORY_POSSIBLEUPPERBODYSTATE,
    CATEGORY_ACTIONTREATMENT,
    CATEGORY_INSERTSTATEGRAPHOBJECT,
    NUM_STATE_GRAPH_CATEGORIES,
};

inline constexpr const char* STATE_GRAPH_CATEGORY_NAMES[NUM_STATE_GRAPH_CATEGORIES] = {
    "AnimRef",
    "AnimEvent",
    "AudioEvent",
    "HashAudioEvent",
    "AnimState",
    "AnimGroup",
    "AnimStateTransitioner",
    "AnimStateBlender",
    "TransitionHint",
    "TimeWarper",
    "PositionWarper",
    "PoseWarper",
    "Chooser",
    "Viewport",
    "TestState",
    "ChooserEntry",
    "PossibleUpperBodyState",
    "ActionTreatment",
    "InsertStategraphObject",
};

// The base of every state-graph object. Objects live in their class's array in the animation manager
// for the whole run; a parent reaches its children through the first-child and next-sibling links.
class cStateGraphObject {
public:
    cStateGraphObject() = default;
    virtual ~cStateGraphObject() = default;
    cStateGraphObject(const cStateGraphObject&) = delete;
    cStateGraphObject& operator=(const cStateGraphObject&) = delete;

    virtual int32_t GetCategory() const = 0;
    // Registers the object's properties in the shared registry; the reader and the writer reset the
    // registry just before.
    virtual void RegisterProperties() {}
    // Called once the object's closing brace has been read: true when the object is complete.
    virtual bool Finish() { return true; }
    // The post-load check the reader makes right after Finish; its answer is not used.
    virtual bool IsIncomplete() const { return false; }
    // Whether the object keeps its name text (found again by name, written under it).
    virtual bool HasName() const { return false; }
    virtual const char* GetName() const { return nullptr; }
    // The reader calls it right after making the object, with the name token as the file gives it.
    virtual void SetName(const char*, int32_t) {}
    // The late per-frame step of the main controller, for the warpers that act in it.
    virtual void LateUpdate(cAnimStateWorkspace*, cGameActor*) {}
    virtual void AddDebugMenuItems(cDebugMenu*) {}

    // For an object named by a word the word's HashName (case kept); for one named by a number the
    // number itself (for states, the state id).
    uint32_t mNameOrNumber = 0;
    int32_t mClassIndex = -1;  // 0 to 156 once the factory has made the object
    cStateGraphObject* mFirstChild = nullptr;
    cStateGraphObject* mNextSibling = nullptr;
};

// A class whose own properties and operations are not built yet: it reports its category, registers
// nothing and is complete as read, so files that use it load and keep its place in the tree.
template <int32_t CATEGORY>
class cPlainStateGraphObject : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY; }
};

// ---- The property registry ----
// One registry of 50 entries shared by every object, reused for one object at a time: reading and
// writing are strictly one object after another, on the main thread.

enum eAnimPropertyType : int32_t {
    ANIM_PROPERTY_STRING = 0,       // a cStringName
    ANIM_PROPERTY_FLOAT = 1,        // a 32-bit float in the "C" text form
    ANIM_PROPERTY_INT = 2,          // a 32-bit integer
    ANIM_PROPERTY_ENUM = 3,         // as 2: enumerations and animation ids
    ANIM_PROPERTY_BOOL = 4,         // one byte, true exactly for "true" in any case
    ANIM_PROPERTY_ID = 5,           // as 2: event hashes and other 32-bit ids written as numbers
    ANIM_PROPERTY_HASHED_TEXT = 6,  // the HashName of the text; never written back
};

struct tAnimProperty {
    cStringName mName;
    int32_t mType = ANIM_PROPERTY_STRING;
    void* mDestination = nullptr;
};

constexpr int32_t MAX_ANIM_PROPERTIES = 50;

// Empties the registry for the next object; the class index (-1 for none) names the class in the
// one log line a full registry gives per class.
void ResetPropertyRegistry(int32_t classIndex = -1);
// Fills the next entry while fewer than 50 are in use; the highest number in use follows.
void RegisterAnimProperty(const char* name, int32_t type, void* destination);
// Converts the value by the type of the first entry of that name (letters compared without regard to
// case, lengths equal) and stores it at the entry's destination; false for a name no entry has.
bool SetAnimProperty(const char* name, int32_t nameLength, const char* value, int32_t valueLength);
int32_t GetAnimPropertyCount();
int32_t GetAnimPropertyHighMark();
const tAnimProperty* GetAnimProperty(int32_t index);  // null outside the entries in use

// A decimal integer as the registry reads it: an optional minus sign and the digits up to the first
// other character (0 when none); more than 11 digits or a value outside 32 bits give 2147483647, or
// -2147483648 with the sign. Only the first length characters are looked at.
int32_t ParseAnimInt(const char* text, int32_t length);

// ---- The families the manager's lookups answer with ----

// A transitioner lets its state change towards the state `Dest`. The base class is the manager's
// default transitioner, offered when a state has none towards the wanted state.
class cAnimStateTransitioner : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_TRANSITIONER; }
    void RegisterProperties() override;
    bool Finish() override { return mDest != -1; }

    // Whether the change may happen now, the source workspace playing the state being left. The
    // default waits for the end of a non-looping animation.
    virtual bool CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace* other);
    // Starts the destination workspace (time and previous time alike) or leaves it; the default
    // leaves it.
    virtual void SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) {
        (void)source, (void)destination;
    }

    int32_t mDest = 0;
};

// A blender moves the weight from the old state to `Dest` over a change. No destination until the
// file gives one, so that a blender without "Dest" serves no change. The base class is the manager's
// default blender: a sixth of a second, Y translation mode 0 and XZ mode 1.
class cAnimStateBlender : public cStateGraphObject {
public:
    static constexpr float DEFAULT_DURATION = 0.16666667f;

    int32_t GetCategory() const override { return CATEGORY_BLENDER; }
    void RegisterProperties() override;

    // The start of a blend for the actor: what the blender takes from the actor goes into the
    // controller's settings, which every later call of the blend is handed.
    virtual void Prepare(cGameActor* actor, tAnimBlendSettings& settings) { (void)actor, (void)settings; }
    // Sets the two workspaces' blend weights for the time since the change began; true when the
    // blend is over.
    virtual bool Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
                       const tAnimBlendSettings& settings);
    virtual void EndBlend(cGameActor* actor) { (void)actor; }
    virtual int32_t GetYTranslationMode(const cAnimStateWorkspace* outgoing, const cAnimStateWorkspace* current,
                                        const tAnimBlendSettings& settings) const;
    virtual int32_t GetXZTranslationMode(const cAnimStateWorkspace* outgoing, const cAnimStateWorkspace* current,
                                         const tAnimBlendSettings& settings) const;

    int32_t mDest = -1;
};

// Progress through a window of that length from its start, (value - start) / length; 0 when the
// length is not above 0 or the progress is not a number, so that no window or duration read from a
// file divides by 0.
float WindowProgress(float value, float start, float length);

// The common blend over a duration: at or past its end (or for a duration not above 0) the source
// weight is 0, the destination's 1, and the blend is over (true); before it the weights are 1 - w and
// w for w the clamped progress, the source standing still when it is stopped. Missing workspaces end
// the blend at once.
bool BlendWorkspaces(float elapsed, float duration, bool stopSource, cAnimStateWorkspace* source,
                     cAnimStateWorkspace* destination);

// ---- Least forms of the families whose own classes are not built yet ----

// A warper of a state hears when the state becomes and stops being a workspace's state; its three
// kinds are in animwarpers.h.
class cAnimWarper : public cStateGraphObject {
public:
    virtual void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) { (void)workspace, (void)actor; }
    virtual void OnLoseFocus(cAnimStateWorkspace* workspace, cGameActor* actor) { (void)workspace, (void)actor; }
};

// One output of a chooser: the number of an animation reference or group, and its weight.
struct tChooserOutput {
    int32_t mAnim = 0;
    float mWeight = 0.0f;
};
constexpr int32_t NUM_CHOOSER_OUTPUTS = 4;
// A weight at or below this plays nothing.
constexpr float CHOOSER_WEIGHT_EPSILON = 1e-20f;

// A chooser picks what its state or group plays. Until the choosers' own rules are built every chooser
// leaves the outputs empty, so its state plays nothing.
class cAnimChooser : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_CHOOSER; }
    // Fills NUM_CHOOSER_OUTPUTS outputs, which the caller has cleared.
    virtual void Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) {
        (void)actor, (void)outputs, (void)workspace, (void)flag;
    }
    // Entries were added after the chooser was read: what it worked out from them in Finish is worked
    // out again.
    virtual void OnEntriesChanged() {}
};

// A chooser entry names the animation reference or group it stands for by its number ("Anim").
class cChooserEntry : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_CHOOSERENTRY; }
    void RegisterProperties() override;

    int32_t mAnim = 0;
};

class cChooserEntryFloat : public cChooserEntry {
public:
    // "Value" is read into a scratch value that Finish takes, so that a value that is not a number
    // never reaches the entry.
    void RegisterProperties() override;
    bool Finish() override;

    // The entry's "Value" as the file gives it. A value that is not a number is refused (false, the
    // value kept): it has no place in the chooser's order.
    bool ReadValue(float value);

    float mValue = 0.0f;
};

// The chooser's ascending order of its entries: -1 when a's value is smaller, 0 when equal, else 1
// (also for values without an order, which the reader keeps out).
int32_t CompareChooserEntryKey(const cChooserEntryFloat& a, const cChooserEntryFloat& b);
