// The asset factory's forest and the definition parser.
#include "source/common/assets/assetfactory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"

namespace {

// ASCII ranges only, whatever the locale. An underscore is not a letter here, so the parser
// refuses an object or property name that starts with one.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives an object's memory back to the game object factory after its destructor.
void DestroyObject(cAssetFactoryObject* object) {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    if (factory != nullptr && factory->Owns(object)) {
        factory->Free(object);
        return;
    }
    // Without an owning factory there is no pool to return the memory to, so just the destructor
    // runs and the storage itself is not released.
    dbAssert(0 && "Asset objects come from the game object factory");
    object->~cAssetFactoryObject();
}

}  // namespace

// ---- cAssetFactoryObject ----

cAssetFactoryObject::~cAssetFactoryObject() { ForgetAssetPropertiesOf(this); }

// Walks the whole child chain to find its end, so adding n children this way costs on the order of
// n squared steps. A null child is ignored.
void cAssetFactoryObject::AddChild(cAssetFactoryObject* child) {
    if (child == nullptr) return;
    child->mParent = this;
    if (mFirstChild == nullptr) {
        mFirstChild = child;
        return;
    }
    cAssetFactoryObject* last = mFirstChild;
    while (last->mNextSibling != nullptr) last = last->mNextSibling;
    last->mNextSibling = child;
}

// The walk starts at this object, so any member of the chain can be used to append. At the top
// level this leaves the factory's mLastTopLevel behind, and AddTopLevel catches up with it on its
// next call.
void cAssetFactoryObject::AddSibling(cAssetFactoryObject* object) {
    if (object == nullptr) return;
    object->mParent = mParent;
    cAssetFactoryObject* last = this;
    while (last->mNextSibling != nullptr) last = last->mNextSibling;
    last->mNextSibling = object;
}

// The search begins at the object after this one, so this object itself is not tested; Remove
// checks the root separately for that reason. Objects without a name are passed over. The unlinked
// object keeps its mParent, and the caller becomes responsible for destroying it.
cAssetFactoryObject* cAssetFactoryObject::UnlinkSiblingByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (cAssetFactoryObject* previous = this; previous->mNextSibling != nullptr; previous = previous->mNextSibling) {
        cAssetFactoryObject* candidate = previous->mNextSibling;
        const char* candidateName = candidate->GetName();
        if (candidateName != nullptr && std::strcmp(candidateName, name) == 0) {
            // Close the gap first, then cut the candidate's own link; in the other order the rest
            // of the chain would be lost.
            previous->mNextSibling = candidate->mNextSibling;
            candidate->mNextSibling = nullptr;
            return candidate;
        }
    }
    return nullptr;
}

// ---- cProtoAssetFactory ----

cProtoAssetFactory::cProtoAssetFactory(const tAssetClass* classes, int32_t count)
    : mClasses(classes), mCount(classes != nullptr && count > 0 ? count : 0), mGeneration(0) {
    // Takes a first generation number at once, so that a holder comparing numbers can tell this
    // factory's empty forest from another factory's.
    NextGeneration();
    for (int32_t i = 0; i < mCount; ++i) {
        const char* name = mClasses[i].mName;
        // The parser looks classes up only for tokens that begin with 'c'.
        if (name == nullptr || name[0] != 'c')
            dbAssertFailed(
                "mAssetFactoryObjectNames[i][0] == 'c' && \"Class names must start with 'c' to give us massive "
                "optimizations\"",
                __FILE__, __LINE__);
    }
}

// A linear search in which the first matching entry wins. The token points into the text and need
// not be terminated, hence the length. On failure the index is still written, as 0, so callers
// must go by the return value.
bool cProtoAssetFactory::FindClassIndex(const char* token, int32_t length, int32_t* index) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mClasses[i].mName != nullptr && CompareToken(token, length, mClasses[i].mName) == 0) {
            *index = i;
            return true;
        }
    }
    // Every family builds this name as its first class.
    *index = 0;
    return mCount > 0 && CompareToken(token, length, "cZombieSpawnRegion") == 0;
}

// Null has three causes that the caller cannot tell apart: an unknown name, a table entry with a
// null creator, or a creator that could not make the object.
cAssetFactoryObject* cProtoAssetFactory::CreateByClassName(const char* token, int32_t length) const {
    int32_t index = 0;
    if (!FindClassIndex(token, length, &index)) return nullptr;
    tAssetCreator creator = mClasses[index].mCreator;
    return creator != nullptr ? creator() : nullptr;
}

// Appends to the root chain from the cached last object. The loop normally takes no step; it moves
// on when siblings were linked behind the cache, and starts from the root after Remove has cleared
// it.
void cProtoAssetFactory::AddTopLevel(cAssetFactoryObject* object) {
    object->mParent = nullptr;
    if (mRoot == nullptr) {
        mRoot = object;
    } else {
        if (mLastTopLevel == nullptr) mLastTopLevel = mRoot;
        while (mLastTopLevel->mNextSibling != nullptr) mLastTopLevel = mLastTopLevel->mNextSibling;
        mLastTopLevel->mNextSibling = object;
    }
    mLastTopLevel = object;
}

cAssetFactoryObject* cProtoAssetFactory::Create(const char* objectName, const char* className) {
    if (className == nullptr) className = "cApplianceItem";
    cAssetFactoryObject* object = CreateByClassName(className, static_cast<int32_t>(std::strlen(className)));
    if (object == nullptr) return nullptr;
    const int32_t nameLength = objectName != nullptr ? static_cast<int32_t>(std::strlen(objectName)) : 0;
    // The hash is what FindByHash searches by, while Remove compares the text from GetName, so
    // both are set before the object joins the forest.
    object->mNameHash = HashName(objectName);
    object->SetName(objectName, nameLength);
    AddTopLevel(object);
    return object;
}

// Looks at the top-level chain alone and takes the first exact match; a nested object of the same
// name is not found. Returns false when nothing matched, with forest and generation unchanged.
bool cProtoAssetFactory::Remove(const char* objectName) {
    if (mRoot == nullptr || objectName == nullptr) return false;
    cAssetFactoryObject* removed = nullptr;
    // The root can be removed too: a manager may have found it by hash.
    const char* rootName = mRoot->GetName();
    if (rootName != nullptr && std::strcmp(rootName, objectName) == 0) {
        removed = mRoot;
        mRoot = mRoot->mNextSibling;
        removed->mNextSibling = nullptr;
    } else {
        removed = mRoot->UnlinkSiblingByName(objectName);
    }
    if (removed == nullptr) return false;
    // The cached last object may be the one just removed, and keeping it would let the next
    // AddTopLevel write into freed memory.
    mLastTopLevel = nullptr;
    NextGeneration();
    DestroyTree(removed);
    return true;
}

void cProtoAssetFactory::NextGeneration() {
    // One count for every factory, so that a factory made where a former one lay reads as new too.
    static std::atomic<uint32_t> last{0};
    // fetch_add returns the value before the addition, so the first factory gets 1 and the next
    // change gets 2. Relaxed order is enough because the numbers need to be distinct, not to order
    // other memory accesses.
    mGeneration = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Pre-order step: first child, else next sibling, else the sibling of the nearest ancestor that
// has one. For A with children B and C, followed by D, the order is A, B, C, D. The climb ends at
// the boundary, so its own siblings are not visited.
cAssetFactoryObject* cProtoAssetFactory::NextInWalk(const cAssetFactoryObject* object,
                                                    const cAssetFactoryObject* boundary) {
    if (object->mFirstChild != nullptr) return object->mFirstChild;
    while (object != nullptr && object != boundary) {
        if (object->mNextSibling != nullptr) return object->mNextSibling;
        object = object->mParent;
    }
    return nullptr;
}

// The walk has no boundary: after the start's descendants it goes on through later siblings and
// the ancestors' siblings to the end of the forest. A result therefore need not lie below the
// start.
cAssetFactoryObject* cProtoAssetFactory::FindByHash(uint32_t nameHash, cAssetFactoryObject* start) {
    for (cAssetFactoryObject* object = start != nullptr ? start : mRoot; object != nullptr;
         object = NextInWalk(object, nullptr)) {
        if (object->mNameHash == nameHash) return object;
    }
    return nullptr;
}

// To iterate, pass null first and then each result in turn; previous itself is skipped. The
// previous object must still be alive and linked, since the step follows its links.
cAssetFactoryObject* cProtoAssetFactory::GetNextObject(uint32_t type, cAssetFactoryObject* previous) const {
    cAssetFactoryObject* object = previous != nullptr ? NextInWalk(previous, nullptr) : mRoot;
    for (; object != nullptr; object = NextInWalk(object, nullptr))
        if (object->GetType() == type) return object;
    return nullptr;
}

// Adds to the count without resetting it, so the caller sets it to 0 first. While storing, the
// count is also the next write index, and the array must have room for every match.
void cProtoAssetFactory::CountObjectsOfType(uint32_t type, cAssetFactoryObject* first, cAssetFactoryObject** out,
                                            int32_t* count, bool store) const {
    if (first == nullptr) return;
    // The parent of the first object is the boundary, which confines the walk to that chain and
    // its descendants. For top-level objects the parent is null and the walk runs to the forest's
    // end.
    for (cAssetFactoryObject* object = first; object != nullptr; object = NextInWalk(object, first->mParent)) {
        if (object->GetType() != type) continue;
        if (store && out != nullptr) out[*count] = object;
        ++*count;
    }
}

cAssetFactoryObject** cProtoAssetFactory::CollectObjectsOfType(uint32_t type, int32_t heap,
                                                               cAssetFactoryObject* parent) const {
    cAssetFactoryObject* first = parent != nullptr ? parent->mFirstChild : mRoot;
    int32_t count = 0;
    CountObjectsOfType(type, first, nullptr, &count, false);
    // One extra entry holds the terminating null: three matches allocate four pointers. With no
    // matches, or a parent without children, the result is still an array, holding just the null.
    const size_t entries = static_cast<size_t>(count) + 1;
    cAssetFactoryObject** array = new (MAP_TEMP, heap, MEM_TEMP) cAssetFactoryObject*[entries];
    if (array == nullptr) return nullptr;  // nothing to fill
    int32_t stored = 0;
    // The second pass repeats the same walk with the same type test, so it stores as many objects
    // as the first pass counted. The forest must not change between them.
    CountObjectsOfType(type, first, array, &stored, true);
    array[stored] = nullptr;
    return array;
}

void cProtoAssetFactory::DestroyTree(cAssetFactoryObject* object) {
    // Without recursion, so that no forest is too long or too deep: each chain is reversed in place
    // (its last object first) and the parent links lead back up, which gives the order "the rest of
    // the chain, then the object's children, then the object".
    if (object == nullptr) return;
    const cAssetFactoryObject* stop = object->mParent;
    // Cuts the object from any later siblings, so that they are not taken for part of the tree
    // being destroyed.
    object->mNextSibling = nullptr;
    auto reverse = [](cAssetFactoryObject* head) {
        cAssetFactoryObject* reversed = nullptr;
        while (head != nullptr) {
            cAssetFactoryObject* next = head->mNextSibling;
            head->mNextSibling = reversed;
            reversed = head;
            head = next;
        }
        return reversed;
    };
    cAssetFactoryObject* node = object;
    while (node != nullptr) {
        if (node->mFirstChild != nullptr) {
            cAssetFactoryObject* children = reverse(node->mFirstChild);
            // Clearing the child link marks the children as handled: when the climb returns to
            // this node it is destroyed rather than descended into again. Take A with children B
            // and C, where C has child D: the order is D, C, B, A.
            node->mFirstChild = nullptr;
            node = children;
            continue;
        }
        // The links and the comparison are read before DestroyObject, because the node's memory
        // may not be touched afterwards.
        cAssetFactoryObject* next = node->mNextSibling;
        cAssetFactoryObject* parent = node->mParent;
        const bool last = node == object;
        DestroyObject(node);
        if (last) break;
        node = next != nullptr ? next : (parent != stop ? parent : nullptr);
    }
}

void cProtoAssetFactory::DeleteAll() {
    cAssetFactoryObject* object = mRoot;
    // The forest is detached and the generation changed before the first destructor runs, so code
    // reached from a destructor sees an empty forest. An already empty forest keeps its
    // generation.
    mRoot = nullptr;
    mLastTopLevel = nullptr;
    if (object != nullptr) NextGeneration();
    while (object != nullptr) {
        // Each top-level object is cut from the chain before DestroyTree takes it, so the next one
        // has to be remembered first.
        cAssetFactoryObject* next = object->mNextSibling;
        object->mNextSibling = nullptr;
        DestroyTree(object);
        object = next;
    }
}

bool cProtoAssetFactory::LoadFile(const char* path, int32_t heap, bool fromArchive, bool wholeFile) {
    (void)wholeFile;  // the loaders always read whole files
    if (path == nullptr) return false;
    uint32_t size = 0;
    char* text = nullptr;
    if (fromArchive) {
        if (cDataFileManager::HasInstance())
            text = cDataFileManager::Instance()->LoadFile(path, MAP_TEMP, heap, MEM_TEMP, 4, &size);
    } else {
        text = cFileSystem::LoadTextFile(path, MAP_TEMP, heap, MEM_TEMP, 4, &size);
    }
    // Covers both a failed read and an archive load while no data file manager exists.
    if (text == nullptr) return false;
    // A zero byte would end the text early and pass what follows it over unread.
    if (std::strlen(text) != size) {
        dbLog("Error: definition file %s holds a zero byte at offset %u\n", path,
              static_cast<uint32_t>(std::strlen(text)));
        operator delete[](text);
        return false;
    }
    // ParseFile advances this cursor while text stays at the start, which is needed for line
    // numbers and for freeing the buffer.
    const char* cursor = text;
    const bool result = ParseFile(text, &cursor, nullptr, 0, path);
    operator delete[](text);
    return result;
}

void cProtoAssetFactory::ReportParseError(const char* message, const char* textStart, const char* errorPosition,
                                          const char* path) {
    int32_t line = 1;
    for (const char* c = textStart; c != nullptr && c < errorPosition && *c != '\0'; ++c)
        if (*c == '\n') ++line;
    dbLog("Error: %s in file %s, line %d\n", message, path != nullptr ? path : "", line);
    dbAssert(0 && "Please look at your debug output for the name of the bogus file.");
}

void cProtoAssetFactory::ReportRefusedValue(const char* key, int32_t keyLength, const char* textStart,
                                            const char* valuePosition, const char* path) {
    int32_t line = 1;
    for (const char* c = textStart; c != nullptr && c < valuePosition && *c != '\0'; ++c)
        if (*c == '\n') ++line;
    // The key points into the text and is not terminated there, so the precision bounds it, to at
    // most 100 characters.
    dbLog("Warning: refused %.*s in file %s, line %d: not a finite number; the default is kept\n",
          keyLength < 100 ? keyLength : 100, key, path != nullptr ? path : "", line);
}

namespace {
// The file a parse reads, for the objects' range checks, put back when the parse ends.
class cParsePathScope {
public:
    // Nested blocks each open a scope with the same path, and each restores what it found, so the
    // outer value comes back on every return path. The string is held by pointer and must outlive
    // the scope.
    explicit cParsePathScope(const char* path) : mPrevious(GetAssetParsePath()) { SetAssetParsePath(path); }
    ~cParsePathScope() { SetAssetParsePath(mPrevious); }
    cParsePathScope(const cParsePathScope&) = delete;
    cParsePathScope& operator=(const cParsePathScope&) = delete;

private:
    const char* mPrevious;
};
}  // namespace

// A state machine that reads one token per round and calls itself for each block. The cursor is
// shared by all levels, so the outer level resumes after the inner closing brace. On failure it
// returns false at once; objects already linked stay in the forest.
bool cProtoAssetFactory::ParseFile(const char* textStart, const char** cursor, cAssetFactoryObject* parent,
                                   int32_t depth, const char* path) {
    if (textStart == nullptr || cursor == nullptr || *cursor == nullptr) return false;
    const cParsePathScope pathScope(path);
    if (depth > 0 && parent == nullptr) {
        dbAssert(parent != nullptr && "A nested block needs the object it belongs to");
        return false;
    }
    enum eState { STATE_OBJECT_OR_PROPERTY, STATE_OBJECT_NAME, STATE_OPENING_BRACE, STATE_EQUALS, STATE_VALUE };
    eState state = STATE_OBJECT_OR_PROPERTY;
    const char* classToken = nullptr;
    int32_t classLength = 0;
    const char* propertyName = nullptr;
    int32_t propertyLength = 0;
    cAssetFactoryObject* object = nullptr;
    // The parent's last child, so that a block with many children does not walk its chain each time.
    cAssetFactoryObject* lastChild = nullptr;

    // Returns false so that an error can be reported and the parse left in one statement.
    auto fail = [&](const char* message, const char* position) {
        ReportParseError(message, textStart, position, path);
        return false;
    };

    for (;;) {
        const char* token = nullptr;
        int32_t length = 0;
        *cursor = NextToken(*cursor, &token, &length);
        // An empty token marks the end of the text.
        if (length == 0) break;
        const char first = token[0];
        switch (state) {
            case STATE_OBJECT_OR_PROPERTY: {
                int32_t index = 0;
                // Classes are tried before properties, so inside a block a word that starts with
                // 'c' but names no class is still read as a property. At depth 0 the same word is
                // an error.
                if (first == 'c' && FindClassIndex(token, length, &index)) {
                    classToken = token;
                    classLength = length;
                    state = STATE_OBJECT_NAME;
                } else if (depth > 0 && IsLetter(first)) {
                    propertyName = token;
                    propertyLength = length;
                    state = STATE_EQUALS;
                } else if (depth > 0 && length == 1 && first == '}') {
                    // The closing brace ends this level's call. The object is complete by now,
                    // nested children included, so Finalise can check it as a whole.
                    if (parent->Finalise()) return true;
                    char message[256];
                    const char* name = parent->GetName();
                    std::snprintf(message, sizeof(message), "Something has gone wrong parsing [%s] in file %s",
                                  name != nullptr ? name : "", path != nullptr ? path : "");
                    return fail(message, token);
                } else {
                    return fail(depth > 0 ? "Expected valid object type, valid variable name, or a closing brace"
                                          : "Expected valid object type",
                                token);
                }
                break;
            }
            case STATE_OBJECT_NAME: {
                // Names starting with a quote, minus sign or digit take their hash from ParseInt;
                // names starting with a letter are hashed as text. A parsed 42 gives hash 42, and
                // a parsed -1 becomes 4294967295 in the unsigned cast.
                const bool numeric = first == '"' || first == '-' || IsDigit(first);
                if (!numeric && !IsLetter(first)) return fail("Expected a valid object name", token);
                object = CreateByClassName(classToken, classLength);
                if (object == nullptr) {
                    // The pool is exhausted or the class is not built: nothing to fill.
                    char message[160];
                    std::snprintf(message, sizeof(message), "Could not create an object of class %.*s",
                                  classLength < 100 ? classLength : 100, classToken);
                    return fail(message, classToken);
                }
                object->mNameHash = numeric ? static_cast<uint32_t>(ParseInt(token)) : HashName(token, length);
                object->SetName(token, length);
                // SetAssetProperty is given no object, so the registry has to describe this one
                // before the lines of its block are read.
                BeginAssetProperties(object);
                object->RegisterProperties();
                if (parent == nullptr) {
                    AddTopLevel(object);
                } else if (lastChild == nullptr) {
                    parent->AddChild(object);
                } else {
                    // Does by hand what AddChild would do, without walking the chain from its
                    // first object.
                    object->mParent = parent;
                    lastChild->mNextSibling = object;
                }
                if (parent != nullptr) lastChild = object;
                state = STATE_OPENING_BRACE;
                break;
            }
            case STATE_OPENING_BRACE:
                if (length != 1 || first != '{') return fail("Expected an opening brace", token);
                // A block at depth 64 is still parsed and one inside it fails. This bounds the
                // recursion, and with it the stack that a deeply nested file can use.
                if (depth + 1 > MAX_PARSE_DEPTH) return fail("Blocks are nested too deeply", token);
                // The inner call has already reported its error, so the failure is passed up
                // without a second message.
                if (!ParseFile(textStart, cursor, object, depth + 1, path)) return false;
                // Lines after a nested block belong to this block's object again.
                if (parent != nullptr) {
                    // The nested object replaced the parent in the registry. Without registering
                    // the parent again, its remaining properties would be looked up among those of
                    // the child.
                    BeginAssetProperties(parent);
                    parent->RegisterProperties();
                }
                state = STATE_OBJECT_OR_PROPERTY;
                break;
            case STATE_EQUALS:
                if (length != 1 || first != '=') return fail("Expected an equals sign", token);
                state = STATE_VALUE;
                break;
            case STATE_VALUE: {
                // A value starts with a quote, a minus sign or a digit, so bare words such as
                // true, and numbers written as .5 or +3, fail the parse.
                if (first != '"' && first != '-' && !IsDigit(first))
                    return fail("Expected a valid variable value", token);
                const char* word = token;
                int32_t wordLength = length;
                // Strips one quote from each end: "abc" with its quotes has length 5, drops to 4,
                // then to 3 as the start moves on. The trailing quote goes first, so a lone quote
                // becomes empty and the second test leaves it alone.
                if (wordLength > 0 && word[wordLength - 1] == '"') --wordLength;
                if (wordLength > 0 && word[0] == '"') {
                    ++word;
                    --wordLength;
                }
                for (int32_t i = 0; i < wordLength; ++i)
                    if (word[i] == '\\')
                        dbAssert(word[i] != '\\' && "backslashes are not allowed, use a forward slash");
                // The name is hashed without regard to case, so its spelling in the file may
                // differ in case from the registered one. A refused value is a warning and does
                // not stop the parse.
                if (!SetAssetProperty(HashNameNoCase(propertyName, propertyLength), word, wordLength))
                    ReportRefusedValue(propertyName, propertyLength, textStart, token, path);
                state = STATE_OBJECT_OR_PROPERTY;
                break;
            }
        }
    }
    // Below the top level the text must not end before the block's closing brace. The line
    // reported is where the text ran out, which can be far from the block that was left open.
    if (depth > 0) return fail("Missing closing brace?", *cursor);
    return true;
}
