// The downloadable state-graph reader and the insertion of its records into the main state graph.
//
// The file's text follows the main state graph's grammar with a closed set of 23 classes, no size
// directives and no lookups: every object in the text is new, made in the game object factory. The
// text comes from a downloaded package, so it is checked here once: bounded nesting and work, a
// failed read releases everything it made, and insertion never links an object twice.
#include "source/common/animation/dlcstategraphmanager.h"

#include <algorithm>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/animation/stategraphclasstypes.h"
#include "source/common/animation/stategraphtokens.h"

namespace {

// ---- The class table ----

// A new object of the type from the game object factory; the class index is the state-graph class it
// reads as (-1 for the insertion record, which has none).
template <typename tObject, int32_t CLASS_INDEX>
cStateGraphObject* CreateDLCObject() {
    // Without a factory, or when it has no room, this gives null, which Create passes on and
    // ParseBlock reports as a read error. The class index is written here because a derived type
    // such as cDLCAnimRef must carry the index of the class it reads as.
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    tObject* object = factory != nullptr ? factory->Create<tObject>() : nullptr;
    if (object != nullptr) object->mClassIndex = CLASS_INDEX;
    return object;
}

// The type is looked up from the index, so the two cannot disagree. Classes read into a special
// type, such as cDLCChooserEntryInt, name both through CreateDLCObject instead.
template <int32_t CLASS_INDEX>
cStateGraphObject* CreateTableObject() {
    return CreateDLCObject<typename tStateGraphClassType<CLASS_INDEX>::tType, CLASS_INDEX>();
}

// The order must match CLASS_CREATORS: FindClass returns a position in this table and Create uses
// it in the other. "cAnimEvent" sits at position 6 in both. Each name must begin with 'c', or
// FindClass would turn it away before comparing.
const char* const CLASS_NAMES[cDLCStateGraphManager::NUM_CLASSES] = {
    "cInsertStategraphAnimation",
    "cDLCAnimRef",
    "cCategoryChooser",
    "cDLCChooserEntryInt",
    "cDLCChooserEntryFloat",
    "cChooserEntryInt",
    "cAnimEvent",
    "cAudioAnimEvent",
    "cAttackEvent",
    "cTurnOnWeaponEvent",
    "cComboAcceptEvent",
    "cAutoAimEvent",
    "cReleaseEvent",
    "cSpawnDynamicPropEvent",
    "cCameraEvent",
    "cZombieSyncAnimEvent",
    "cAnimationPartnerEvent",
    "cFireShotEvent",
    "cCanTurnEvent",
    "cSetDurabilityEvent",
    "cSliceLimbEvent",
    "cBodyEffectsEvent",
    "cAwardPPEvent",
};

// A position here is not the object's mClassIndex. Positions 3 and 5 make different types, yet
// both objects carry CLASS_cChooserEntryInt and count as one class in GetDLCClassObject.
const tDLCObjectCreator CLASS_CREATORS[cDLCStateGraphManager::NUM_CLASSES] = {
    &CreateDLCObject<cInsertStategraphAnimation, -1>,
    &CreateDLCObject<cDLCAnimRef, CLASS_cAnimRef>,
    &CreateTableObject<CLASS_cCategoryChooser>,
    &CreateDLCObject<cDLCChooserEntryInt, CLASS_cChooserEntryInt>,
    &CreateDLCObject<cDLCChooserEntryFloat, CLASS_cChooserEntryFloat>,
    &CreateTableObject<CLASS_cChooserEntryInt>,
    &CreateTableObject<CLASS_cAnimEvent>,
    &CreateTableObject<CLASS_cAudioAnimEvent>,
    &CreateTableObject<CLASS_cAttackEvent>,
    &CreateTableObject<CLASS_cTurnOnWeaponEvent>,
    &CreateTableObject<CLASS_cComboAcceptEvent>,
    &CreateTableObject<CLASS_cAutoAimEvent>,
    &CreateTableObject<CLASS_cReleaseEvent>,
    &CreateTableObject<CLASS_cSpawnDynamicPropEvent>,
    &CreateTableObject<CLASS_cCameraEvent>,
    &CreateTableObject<CLASS_cZombieSyncAnimEvent>,
    &CreateTableObject<CLASS_cAnimationPartnerEvent>,
    &CreateTableObject<CLASS_cFireShotEvent>,
    &CreateTableObject<CLASS_cCanTurnEvent>,
    &CreateTableObject<CLASS_cSetDurabilityEvent>,
    &CreateTableObject<CLASS_cSliceLimbEvent>,
    &CreateTableObject<CLASS_cBodyEffectsEvent>,
    &CreateTableObject<CLASS_cAwardPPEvent>,
};

// ---- Tokens ----

using namespace stategraphtokens;

// Whether the object is in the chain that begins with first.
bool IsInChain(const cStateGraphObject* first, const cStateGraphObject* object) {
    for (const cStateGraphObject* link = first; link != nullptr; link = link->mNextSibling)
        if (link == object) return true;
    return false;
}

// Appends the object, unlinked from where it came from, at the end of the parent's children, unless
// it is among them already. True when it was appended.
bool AppendOnce(cStateGraphObject* parent, cStateGraphObject* object) {
    // This test has to come before the link is cleared: clearing mNextSibling of an object already
    // in the chain would cut off every sibling behind it.
    if (IsInChain(parent->mFirstChild, object)) return false;
    // The object's former siblings can no longer be reached through it after this, so a caller
    // walking them must have saved the next one first, as Insert does.
    object->mNextSibling = nullptr;
    if (parent->mFirstChild == nullptr) {
        parent->mFirstChild = object;
    } else {
        cStateGraphObjectFactory::AppendChild(parent->mFirstChild, object);
    }
    return true;
}

// The animation-reference name of the reference being read; the references are read one at a time.
cStringName& AnimRefNameScratch() {
    // One string serves every cDLCAnimRef: the constructor empties it, RegisterProperties offers
    // it as the property's target, and Finish turns it into a hash and empties it again. Making
    // another reference before Finish therefore discards the name.
    static cStringName scratch;
    return scratch;
}

}  // namespace

// ---- The insertion record ----

void cInsertStategraphAnimation::RegisterProperties() {
    RegisterAnimProperty("AnimStateName", ANIM_PROPERTY_STRING, &mStateName);
    RegisterAnimProperty("InsertUnderAnimGroup", ANIM_PROPERTY_BOOL, &mInsertUnderAnimGroup);
    RegisterAnimProperty("ParentNodeId", ANIM_PROPERTY_INT, &mParentNodeId);
}

// Turns the state's name into its index by an exact, case-sensitive comparison. An unknown name
// leaves ANIMSTATE_MAX and still returns true, so one such record does not refuse the whole file;
// LoadText logs it instead.
bool cInsertStategraphAnimation::Finish() {
    mState = ANIMSTATE_MAX;
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        if (std::strcmp(ANIMSTATE_NAMES[state], mStateName.GetText()) == 0) {
            mState = state;
            break;
        }
    }
    return true;
}

// Moves the record's children into the main graph: references go under the state, chooser entries
// under the state's chooser. Returns how many were linked. Objects that are moved still belong to
// the manager that made them, so they must be unlinked before that manager releases them.
int32_t cInsertStategraphAnimation::Insert() {
    if (mApplied) return 0;
    // Set before the state is looked up, so a record whose state has no node counts as applied
    // too, and a later call returns 0 without trying again.
    mApplied = true;
    cAnimationManager* manager = cAnimationManager::Instance();
    cStateGraphObject* node = manager != nullptr ? manager->GetStateNode(mState) : nullptr;
    if (node == nullptr) return 0;
    auto* state = static_cast<cAnimState*>(node);
    cAnimChooser* chooser = state->mChooser;
    int32_t inserted = 0;
    cStateGraphObject* child = mFirstChild;
    mFirstChild = nullptr;  // the children move to the main graph
    // The bound counts every child visited, also those that link nothing. Children beyond it stay
    // out of the main graph but remain in the manager's list and are released with it.
    for (int32_t walked = 0; child != nullptr && walked < MAX_INSERTED_CHILDREN; ++walked) {
        // Read before the switch because AppendOnce clears the child's sibling link.
        cStateGraphObject* next = child->mNextSibling;
        switch (child->GetCategory()) {
            case CATEGORY_CHOOSERENTRY:
                // The comma keeps both increments under the condition, so an entry that was
                // already in the chain raises neither count.
                if (chooser != nullptr && AppendOnce(chooser, child)) ++mInsertedEntries, ++inserted;
                break;
            case CATEGORY_CHOOSER: {
                // Only the first entry of a nested chooser moves. With entries A, B and C, A joins
                // the state's chooser while B and C stay under the nested one, which itself is not
                // linked anywhere.
                cStateGraphObject* entry = child->mFirstChild;
                if (chooser != nullptr && entry != nullptr && entry->GetCategory() == CATEGORY_CHOOSERENTRY) {
                    // The nested chooser has to let go of the entry before AppendOnce clears the
                    // entry's sibling link. In the other order B and C would be lost to it, and
                    // its first child would be an entry of the main graph.
                    child->mFirstChild = entry->mNextSibling;
                    if (AppendOnce(chooser, entry)) ++mInsertedEntries, ++inserted;
                }
                break;
            }
            case CATEGORY_ANIMREF:
                if (AppendOnce(state, child)) ++mInsertedRefs, ++inserted;
                break;
            // A child of any other category is left out of the main graph without failing the
            // record; the manager still owns it.
            default: break;
        }
        child = next;
    }
    // Called once after the whole walk, not for each entry, and skipped when the chooser's list
    // did not change.
    if (chooser != nullptr && mInsertedEntries > 0) chooser->OnEntriesChanged();
    // An entry can be chosen once its animation is among the state's references.
    mChoosableEntries = 0;
    // Runs after the walk because an entry may stand before its reference in the record. It counts
    // over the chooser's whole list, so entries that were there before the insertion are included.
    // The category test protects the cast below it.
    for (const cStateGraphObject* entry = chooser != nullptr ? chooser->mFirstChild : nullptr; entry != nullptr;
         entry = entry->mNextSibling) {
        if (entry->GetCategory() != CATEGORY_CHOOSERENTRY) continue;
        const auto number = static_cast<uint32_t>(static_cast<const cChooserEntry*>(entry)->mAnim);
        mChoosableEntries += FindAnimRefById(state, number) != nullptr ? 1 : 0;
    }
    return inserted;
}

// ---- The reference named by text ----

cDLCAnimRef::cDLCAnimRef() { AnimRefNameScratch().Set(""); }

cDLCAnimRef::~cDLCAnimRef() {
    // The events live in the object: the base must not free them.
    if (mEvents == mFixedEvents) mEvents = nullptr;
}

// The base registers the ordinary reference properties first. The added name is written to the
// shared scratch string rather than to a member, so it has no effect until Finish hashes it.
void cDLCAnimRef::RegisterProperties() {
    cAnimRef::RegisterProperties();
    RegisterAnimProperty("AnimRefName", ANIM_PROPERTY_STRING, &AnimRefNameScratch());
}

bool cDLCAnimRef::Finish() {
    cStringName& name = AnimRefNameScratch();
    // A name given in the text replaces whatever hash the reference had; without one, mAnimHash
    // stays as it was. This precedes the base's Finish so that the base works with the final hash.
    if (name.GetLength() > 0) mAnimHash = HashName(name.GetText());
    name.Set("");
    int32_t events = 0;
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling)
        events += IsEventCategory(child->GetCategory()) ? 1 : 0;
    // Checked before the base gathers the events, since the copy into mFixedEvents has no bound of
    // its own. Exactly MAX_DLC_EVENTS still fits; one more makes ParseBlock fail and the whole
    // file is refused.
    if (events > MAX_DLC_EVENTS) return false;
    // If Finish runs a second time, mEvents still points into the object, and the base must not
    // take that for an array it may free.
    if (mEvents == mFixedEvents) mEvents = nullptr;
    const bool finished = cAnimRef::Finish();
    // The base keeps the events sorted in an array of its own; they move into the object.
    std::copy(mEvents, mEvents + mEventCount, mFixedEvents);
    delete[] mEvents;
    // Null stands for no events, so the pointer is either null or the object's own array, which
    // the destructor tests for. The move is done even when the base's Finish failed, so no
    // separate array is left behind.
    mEvents = mEventCount > 0 ? mFixedEvents : nullptr;
    return finished;
}

// ---- The manager ----

cDLCStateGraphManager::cDLCStateGraphManager()
    : mAssetFactoryObjectCreators(CLASS_CREATORS),
      mAssetFactoryObjectNames(CLASS_NAMES),
      mAssetFactoryObjectCount(NUM_CLASSES) {
    // FindClass rejects any token that does not begin with 'c' without searching, so a class named
    // otherwise could not be found.
    for (int32_t i = 0; i < mAssetFactoryObjectCount; ++i)
        dbAssert(mAssetFactoryObjectNames[i][0] == 'c' &&
                 "Class names must start with 'c' to give us massive optimizations");
}

cDLCStateGraphManager::~cDLCStateGraphManager() {
    // This does not take the objects out of the main graph.
    // cAnimationManager::ReleaseDLCStateGraphs has to run first if any were inserted, or the
    // states would keep pointers to released objects.
    ReleaseObjects();
    delete[] mOwned;
}

const char* cDLCStateGraphManager::GetClassName(int32_t index) const {
    return index >= 0 && index < mAssetFactoryObjectCount ? mAssetFactoryObjectNames[index] : nullptr;
}

// The token points into the text and has no terminating zero, so lengths are compared first and
// then the bytes. "cAnim" has length 5 and does not match "cAnimEvent" with 10. A property such as
// "AnimStateName" fails on its first letter, which spares it the search.
int32_t cDLCStateGraphManager::FindClass(const char* token, int32_t length) const {
    if (token == nullptr || length <= 0 || token[0] != 'c') return -1;
    for (int32_t i = 0; i < mAssetFactoryObjectCount; ++i) {
        const char* name = mAssetFactoryObjectNames[i];
        if (std::strlen(name) == static_cast<size_t>(length) && std::memcmp(name, token, length) == 0) return i;
    }
    return -1;
}

cStateGraphObject* cDLCStateGraphManager::Create(int32_t classIndex) {
    // Room in the list is made before the object is created, so every object made can be recorded
    // and later released. The capacity goes from 0 to 64, then 128, 256 and so on. If the larger
    // array cannot be had, the old one stays intact. The caller must pass an index from FindClass,
    // as it is not checked.
    if (mOwnedCount == mOwnedCapacity) {
        const int32_t capacity = std::max(64, mOwnedCapacity * 2);
        auto** grown = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cStateGraphObject*[capacity];
        if (grown == nullptr) return nullptr;
        std::copy(mOwned, mOwned + mOwnedCount, grown);
        delete[] mOwned;
        mOwned = grown;
        mOwnedCapacity = capacity;
    }
    cStateGraphObject* object = mAssetFactoryObjectCreators[classIndex]();
    // Recorded before the parser links it or reads its block, so a failure at any later token
    // still releases it.
    if (object != nullptr) mOwned[mOwnedCount++] = object;
    return object;
}

void cDLCStateGraphManager::ReleaseObjects() {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    if (factory == nullptr && mOwnedCount > 0)
        dbLog("[ANIM] %d downloaded state-graph objects of %s outlived the game object factory\n", mOwnedCount, mPath);
    // Runs backwards: a parent is created before the objects in its block, so children are
    // destroyed before their parents. Without a factory the loop does not run, and the objects are
    // merely forgotten.
    for (int32_t i = mOwnedCount - 1; factory != nullptr && i >= 0; --i) {
        cStateGraphObject* object = mOwned[i];
        // The factory knows the start of the complete object, which can differ from the address of
        // its cStateGraphObject base. The cast needs a live object, so it must come before the
        // destructor call.
        void* slot = dynamic_cast<void*>(object);
        if (!factory->Owns(slot)) continue;
        object->~cStateGraphObject();
        factory->ReleaseMemory(slot);
    }
    // The list's array is kept for reuse and freed in the destructor; just the count returns to 0.
    mOwnedCount = 0;
    mObjects = mLastTopLevel = nullptr;
}

bool cDLCStateGraphManager::Owns(const cStateGraphObject* object) const {
    return object != nullptr && std::find(mOwned, mOwned + mOwnedCount, object) != mOwned + mOwnedCount;
}

// Returning false in every case lets the parser log and fail in one statement. The token is cut to
// LOGGED_TOKEN_LENGTH and printed by length, as it has no terminating zero. The line number is
// worked out from mText, which ParseBlock sets at depth 0.
bool cDLCStateGraphManager::ReadError(const char* token, int32_t length, const char* what) {
    const int32_t shown = std::min(length, LOGGED_TOKEN_LENGTH);
    dbLog("[ANIM] %s(%d): %s \"%.*s\"\n", mReadPath, LineOf(mText, token), what, shown, token);
    return false;
}

// The budget covers the whole file, not one block: each token costs 1, and each append adds the
// steps it took along the sibling chain. A total equal to MAX_READ_WORK still passes.
bool cDLCStateGraphManager::Spend(int64_t steps, const char* token, int32_t length) {
    mWork += steps;
    if (mWork <= cAnimationManager::MAX_READ_WORK) return true;
    return ReadError(token, length, "the text takes too long to read; stopped at");
}

bool cDLCStateGraphManager::ParseDLCObjects(const char* text, const char** cursor, cStateGraphObject* parent,
                                            int32_t depth, const char* path) {
    return ParseBlock(text, cursor, parent, nullptr, 0, depth, path);
}

// Reads one block as a small state machine and calls itself for each nested one. For cAnimEvent
// Hit { X = 1 } the outer call goes from Item through ObjectName to OpenBrace; the inner call goes
// through Equals and Value back to Item, then finishes the object at the brace. The cursor is
// shared, so the outer call resumes right after that brace. A null parent means the top level.
bool cDLCStateGraphManager::ParseBlock(const char* text, const char** cursor, cStateGraphObject* parent,
                                       const char* parentToken, int32_t parentLength, int32_t depth,
                                       const char* path) {
    enum class eExpect { Item, ObjectName, OpenBrace, Equals, Value };
    eExpect expect = eExpect::Item;
    int32_t classIndex = -1;
    cStateGraphObject* object = nullptr;
    const char* objectToken = nullptr;
    int32_t objectLength = 0;
    cStateGraphObject* lastChild = nullptr;
    const char* property = nullptr;
    int32_t propertyLength = 0;
    const char* token = *cursor;
    int32_t length = 0;
    // Nested calls must keep these values: the work adds up over the file, and ReadError counts
    // lines from the start of the text.
    if (depth == 0) {
        mText = text;
        mReadPath = path != nullptr ? path : "";
        mWork = 0;
    }
    while (**cursor != '\0') {
        *cursor = NextToken(*cursor, &token, &length);
        if (!Spend(1, token, length)) return false;
        switch (expect) {
            case eExpect::Item:
                if (length == 0) break;
                if (IsWord(token, length)) {
                    // Classes are tried before properties, so inside a block a word that names a
                    // class begins a nested object and cannot serve as a property name.
                    classIndex = FindClass(token, length);
                    if (classIndex >= 0) {
                        expect = eExpect::ObjectName;
                    } else if (parent != nullptr) {
                        property = token;
                        propertyLength = length;
                        expect = eExpect::Equals;
                    } else {
                        return ReadError(token, length, "a word at the top level that names no class:");
                    }
                } else if (IsChar(token, length, '}')) {
                    if (parent == nullptr) return ReadError(token, length, "a closing brace outside any block:");
                    // By now the object's properties are set and its nested objects have finished,
                    // which cDLCAnimRef::Finish relies on when it counts its events. Returning
                    // hands control back to the enclosing block.
                    if (parent->Finish()) return true;
                    // An object that keeps no name is named by its name token as the file gives it.
                    if (const char* name = parent->GetName(); name != nullptr && name[0] != '\0') {
                        dbLog("Something has gone wrong parsing [%s] in file %s\n", name, mReadPath);
                    } else {
                        dbLog("Something has gone wrong parsing [%.*s] in file %s\n",
                              std::min(parentLength, LOGGED_TOKEN_LENGTH), parentToken != nullptr ? parentToken : "",
                              mReadPath);
                    }
                    return false;
                } else if (IsChar(token, length, '#')) {
                    return ReadError(token, length, "a downloaded state graph takes no size directive:");
                } else {
                    return ReadError(token, length, "unexpected");
                }
                break;
            case eExpect::ObjectName: {
                const bool named = IsWord(token, length);
                if (!named && !IsValue(token, length))
                    return ReadError(token, length, "an object needs a name or a number, not");
                object = Create(classIndex);
                if (object == nullptr) return ReadError(token, length, "no room for the object");
                objectToken = token;
                objectLength = length;
                // Both kinds of name share one unsigned word: a word is hashed, a number is stored
                // by its bits, so -1 becomes 4294967295.
                object->mNameOrNumber =
                    named ? HashName(token, length) : static_cast<uint32_t>(ParseAnimInt(token, length));
                object->SetName(token, length);
                // SetAnimProperty is not told which object it writes to; this registration gives
                // it the targets. It must therefore be renewed for each object before its block is
                // read.
                ResetPropertyRegistry(object->mClassIndex);
                object->RegisterProperties();
                if (parent != nullptr) {
                    if (parent->mFirstChild == nullptr) {
                        parent->mFirstChild = object;
                    } else if (!Spend(cStateGraphObjectFactory::AppendChild(
                                          lastChild != nullptr ? lastChild : parent->mFirstChild, object),
                                      token, length)) {
                        return false;
                    }
                    // Remembering the last child lets the next append start there instead of at
                    // the first child, which keeps long lists from using up the work budget.
                    lastChild = object;
                } else if (named) {
                    // A numbered object at the top level is linked nowhere; it is released with the rest.
                    if (mLastTopLevel == nullptr) {
                        mObjects = object;
                    } else {
                        mLastTopLevel->mNextSibling = object;
                    }
                    // LoadText walks this list to find the insertion records, so a record needs a
                    // word as its name to be applied; one with a number is read but inserts
                    // nothing.
                    mLastTopLevel = object;
                }
                expect = eExpect::OpenBrace;
                break;
            }
            case eExpect::OpenBrace:
                if (!IsChar(token, length, '{'))
                    return ReadError(token, length, "\"{\" must follow an object's name, not");
                // Checked before the recursion, so the text cannot drive the call stack deeper
                // than the limit. Blocks may nest exactly MAX_NESTING_DEPTH deep.
                if (depth >= cAnimationManager::MAX_NESTING_DEPTH)
                    return ReadError(token, length, "objects nest too deep at");
                if (!ParseBlock(text, cursor, object, objectToken, objectLength, depth + 1, path)) return false;
                expect = eExpect::Item;
                break;
            case eExpect::Equals:
                if (!IsChar(token, length, '='))
                    return ReadError(token, length, "\"=\" must follow a property name, not");
                expect = eExpect::Value;
                break;
            case eExpect::Value: {
                if (!IsValue(token, length)) return ReadError(token, length, "a value must be a number or quoted, not");
                const char* word = token;
                int32_t wordLength = length;
                // Works on copies of the pointer and length, so token still shows the value as
                // written, quotes included.
                StripQuotes(&word, &wordLength);
                for (int32_t i = 0; i < wordLength; ++i)
                    dbAssert(word[i] != '\\' && "backslashes are not allowed, use a forward slash");
                SetAnimProperty(property, propertyLength, word, wordLength);
                expect = eExpect::Item;
                break;
            }
        }
    }
    // A nested block leaves through its closing brace, so getting here below the top level means
    // the brace is missing. At the top level, a text that stops after "cAnimEvent Hit" ends in the
    // state OpenBrace and fails the next check.
    if (depth > 0) return ReadError(token, 0, "the text ends inside a block");
    if (expect != eExpect::Item) return ReadError(token, 0, "the text ends inside an object or a property");
    return true;
}

// Reads the whole text before inserting any of it, so a refused file leaves the main graph
// untouched. The parser stops at a zero byte, so the text needs one after its size bytes.
bool cDLCStateGraphManager::LoadText(const char* text, uint32_t size, const char* path) {
    if (text == nullptr) return false;
    // A manager reads one file: a failure would release what the main graph now holds of the first.
    if (mLoaded) {
        dbLog("[ANIM] %s is loaded already; %s goes to another manager\n", mPath, path != nullptr ? path : "");
        return false;
    }
    // Copied because later messages, such as the one in ReleaseObjects, still need the path after
    // the caller's string may be gone.
    SafeStrCopy(mPath, path != nullptr ? path : "", sizeof(mPath));
    // A zero inside the text would end the parse early and pass off a cut file as a complete one,
    // so it is refused instead.
    bool parsed = std::memchr(text, '\0', size) == nullptr;
    if (!parsed) dbLog("[ANIM] %s: the downloaded state graph holds a zero byte\n", mPath);
    const char* cursor = text;
    if (parsed) parsed = ParseDLCObjects(text, &cursor, nullptr, 0, mPath);
    if (!parsed) {
        // Nothing of a file that does not read stays: the next file starts from an empty manager.
        ReleaseObjects();
        dbLog("[ANIM] The downloaded state graph %s was refused; nothing of it is inserted\n", mPath);
        return false;
    }
    int32_t records = 0, refs = 0, entries = 0;
    for (cStateGraphObject* object = mObjects; object != nullptr; object = object->mNextSibling) {
        // Other classes may stand at the top level too; they are read and kept by the manager but
        // not inserted.
        if (object->GetCategory() != CATEGORY_INSERTSTATEGRAPHOBJECT) continue;
        auto* record = static_cast<cInsertStategraphAnimation*>(object);
        if (record->mApplied) continue;
        record->Insert();
        ++records;
        refs += record->mInsertedRefs;
        entries += record->mInsertedEntries;
        // Guards the table access: a record with an unknown state name holds ANIMSTATE_MAX, which
        // is past the end of ANIMSTATE_NAMES.
        if (IsAnimStateId(record->mState)) {
            dbLog("[ANIM] %s: state %d %s takes %d animation references and %d chooser entries; %d entries of its "
                  "chooser name its references\n",
                  mPath, record->mState, ANIMSTATE_NAMES[record->mState], record->mInsertedRefs,
                  record->mInsertedEntries, record->mChoosableEntries);
        } else {
            dbLog("[ANIM] %s: no state is named \"%s\"; its record inserts nothing\n", mPath,
                  record->mStateName.GetText());
        }
    }
    // Set only on success, so after a refused file LoadDLCStateGraph can offer the same manager to
    // the next one. A file whose records matched no state still counts as loaded.
    mLoaded = true;
    dbLog("[ANIM] Downloaded state graph %s: %d objects, %d records, %d animation references and %d chooser "
          "entries inserted\n",
          mPath, mOwnedCount, records, refs, entries);
    return true;
}

bool cDLCStateGraphManager::Load(const char* path) {
    if (path == nullptr) return false;
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_ANIMATION_CORE, 0, MEM_TEMP, 4, &size);
    if (text == nullptr) {
        dbLog("[ANIM] The downloaded state graph %s could not be read\n", path);
        return false;
    }
    const bool loaded = LoadText(text, size, path);
    // The text is freed whether or not it was accepted.
    operator delete[](text);
    return loaded;
}

// ---- The animation manager's side ----

void cAnimationManager::ReleaseDLCStateGraphs() {
    // All managers are asked, because the list of one state can hold objects from several files.
    const auto downloaded = [this](const cStateGraphObject* object) {
        for (const cDLCStateGraphManager& manager : mDLCStateGraphManagers)
            if (manager.Owns(object)) return true;
        return false;
    };
    // Out of the lists they joined first, so that the main graph points at none of them.
    const auto unlink = [&downloaded](cStateGraphObject* parent) {
        // Holding the address of the link rather than the object lets the first child be removed
        // like any other. After a removal the link stays put, so neighbours are caught too: A, D1,
        // D2, B with D1 and D2 downloaded becomes A, B.
        cStateGraphObject** link = &parent->mFirstChild;
        while (*link != nullptr) {
            if (downloaded(*link)) {
                *link = (*link)->mNextSibling;
            } else {
                link = &(*link)->mNextSibling;
            }
        }
    };
    bool any = false;
    for (const cDLCStateGraphManager& manager : mDLCStateGraphManagers) any = any || manager.GetObjectCount() > 0;
    if (!any) return;
    // The state's own children and its chooser's children are the two lists Insert appends to, so
    // looking at direct children is enough.
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state) {
        cStateGraphObject* node = GetStateNode(state);
        if (node == nullptr) continue;
        unlink(node);
        if (cAnimChooser* chooser = static_cast<cAnimState*>(node)->mChooser) unlink(chooser);
    }
    for (cDLCStateGraphManager& manager : mDLCStateGraphManagers) manager.ReleaseObjects();
}

// Numbers the objects of one class across all managers, in manager order and then creation order.
// The index is lowered only on a class match, because && skips the second test otherwise. If two
// managers hold 2 and 3 such objects, index 3 gives the second one of the second manager.
cStateGraphObject* cAnimationManager::GetDLCClassObject(int32_t classIndex, int32_t index) const {
    if (classIndex < 0 || index < 0) return nullptr;
    for (const cDLCStateGraphManager& manager : mDLCStateGraphManagers) {
        for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
            cStateGraphObject* object = manager.GetObject(i);
            if (object->mClassIndex == classIndex && index-- == 0) return object;
        }
    }
    return nullptr;
}

// The reverse of GetDLCClassObject, with the same order: the second match of the second manager,
// after 2 in the first, gives 2 + 1 = 3. Insertion records have class index -1 and so get no
// number, like objects that no manager owns.
int32_t cAnimationManager::GetDLCClassIndex(const cStateGraphObject* object) const {
    if (object == nullptr || object->mClassIndex < 0) return -1;
    int32_t index = 0;
    for (const cDLCStateGraphManager& manager : mDLCStateGraphManagers) {
        for (int32_t i = 0; i < manager.GetObjectCount(); ++i) {
            const cStateGraphObject* owned = manager.GetObject(i);
            if (owned == object) return index;
            index += owned->mClassIndex == object->mClassIndex ? 1 : 0;
        }
    }
    return -1;
}

// Takes the first manager that has no file yet and returns its result; a failure is not tried
// again with another manager.
bool cAnimationManager::LoadDLCStateGraph(const char* path) {
    for (cDLCStateGraphManager& manager : mDLCStateGraphManagers)
        if (!manager.IsLoaded()) return manager.Load(path);
    dbLog("[ANIM] All %d downloaded state graphs are loaded; %s is refused\n", NUM_DLC_STATE_GRAPHS,
          path != nullptr ? path : "");
    return false;
}
