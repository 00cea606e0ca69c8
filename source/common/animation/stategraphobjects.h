// The objects read from state-graph files: their common base and its categories, the property
// registry through which an object shows its properties to the file reader and writer, the
// transitioner and blender bases that the manager's lookups answer with, and the float chooser entry.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"

class cDebugMenu;
class cGameActor;
struct tAnimWorkspace;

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
    virtual void LateUpdate(tAnimWorkspace*, cGameActor*) {}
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

// A transitioner lets its state change towards the state `Dest`.
class cAnimStateTransitioner : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_TRANSITIONER; }
    void RegisterProperties() override;
    bool Finish() override { return mDest != -1; }

    int32_t mDest = 0;
};

// A blender moves the weight from the old state to `Dest` over a change. No destination until the
// file gives one, so that a blender without "Dest" serves no change.
class cAnimStateBlender : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_BLENDER; }
    void RegisterProperties() override;

    int32_t mDest = -1;
};

class cChooserEntryFloat : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_CHOOSERENTRY; }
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
