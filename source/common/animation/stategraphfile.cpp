// The state-graph file reader behind the animation manager's loads, and the one-object writer.
//
// A file is a sequence of size directives ("#cAnimRef 4000") and objects ("cAnimRef Walk { ... }");
// a block holds properties ("Dest = 636") and nested objects. The text is read in one pass, tokens as
// pointer and length, each property applied to the object whose properties were registered last.
// Malformed text ends the read with one logged line naming the file, the line and the token.
#include "source/common/animation/stategraphfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/stategraphtokens.h"

namespace {

using namespace stategraphtokens;

// The capacity counts the terminator, so the longest object text that can be written is 16383
// characters.
constexpr int32_t WRITER_TEXT_SIZE = 16384;
// One formatted piece with its terminator. The header piece is the class name, a space, the name
// and the opening brace with two line ends, so class name and name together may take at most 251
// characters.
constexpr int32_t WRITER_LINE_SIZE = 256;

}  // namespace

// ---- Reading ----

bool cAnimationManager::ReadError(const char* token, int32_t length, const char* what) {
    // Returns false in every case so that a caller can log and fail in one statement. The token
    // must point into the text being read, since the line number is worked out from its position
    // there.
    mRead.mFailed = true;
    // Tokens are not zero-terminated, so the length has to go to the log call, and the cap keeps a
    // very long token from flooding the line.
    const int32_t shown = std::min(length, LOGGED_TOKEN_LENGTH);
    dbLog("[ANIM] %s(%d): %s \"%.*s\"\n", mRead.mPath, LineOf(mRead.mText, token), what, shown, token);
    return false;
}

// Adds to a running total that covers the whole read, nested blocks included, and fails the read
// once it passes MAX_READ_WORK. Costs are added for tokens, for name lookups and for walks along
// child lists, so the limit holds for texts that are short but expensive to link.
bool cAnimationManager::Spend(int64_t steps, const char* token, int32_t length) {
    mRead.mWork += steps;
    if (mRead.mWork <= MAX_READ_WORK) return true;
    return ReadError(token, length, "the text takes too long to read; stopped at");
}

// A small state machine: expect says which kind of token must come next, and each token moves it
// on or ends the read. Each block is read by a recursive call that shares the cursor, so the
// caller goes on right after the block's closing brace. The top level has a null parent and depth
// 0. A failure does not undo objects already created or properties already set.
bool cAnimationManager::ParseObjects(const char** cursor, cStateGraphObject* parent, int32_t depth) {
    enum class eExpect { Item, ObjectName, OpenBrace, Equals, Value };
    eExpect expect = eExpect::Item;
    int32_t classIndex = -1;
    cStateGraphObject* object = nullptr;     // the object whose block comes next
    cStateGraphObject* lastChild = nullptr;  // where appending to the parent's children starts walking
    // Points into the text and is not copied, so the text must stay in place until the value has
    // been applied.
    const char* property = nullptr;
    int32_t propertyLength = 0;
    const char* token = *cursor;
    int32_t length = 0;
    while (**cursor != '\0') {
        *cursor = NextToken(*cursor, &token, &length);
        if (!Spend(1, token, length)) return false;
        switch (expect) {
            case eExpect::Item:
                if (length == 0) break;  // only blanks and comments were left
                if (IsWord(token, length)) {
                    // Class names are tried first, so inside a block a word that is also a class
                    // name starts a nested object and can't be used as a property name.
                    classIndex = ClassIndexFromName(token, length);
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
                    // This is the only successful way out of a block. The top level has no parent
                    // to finish, so a brace there is an error.
                    if (parent == nullptr) return ReadError(token, length, "a closing brace outside any block:");
                    parent->Finish();
                    parent->IsIncomplete();
                    return true;
                } else if (IsChar(token, length, '#')) {
                    *cursor = NextToken(*cursor, &token, &length);
                    if (!Spend(1, token, length)) return false;
                    const int32_t arrayClass = IsWord(token, length) ? ClassIndexFromName(token, length) : -1;
                    if (arrayClass < 0) return ReadError(token, length, "a size directive names no class:");
                    *cursor = NextToken(*cursor, &token, &length);
                    if (!Spend(1, token, length)) return false;
                    if (!IsValue(token, length)) return ReadError(token, length, "a size directive needs a count, not");
                    // Copies are stripped of their quotes, so a quoted count reads like a bare one
                    // while the messages still show the token as it stands in the text.
                    const char* count = token;
                    int32_t countLength = length;
                    StripQuotes(&count, &countLength);
                    if (!AllocateClassArray(arrayClass, ParseAnimInt(count, countLength)))
                        return ReadError(token, length, "the size directive is refused:");
                } else {
                    return ReadError(token, length, "unexpected");
                }
                break;
            case eExpect::ObjectName: {
                const tStateGraphClass& entry = *GetStateGraphClass(classIndex);
                // Charged before the lookup and in proportion to the category's size: with 500
                // objects in the category, one more name costs 500 steps on top of the one for its
                // token.
                if (!Spend(GetCategoryCount(entry.mLookupCategory), token, length)) return false;
                cStateGraphObject* created = nullptr;
                if (IsWord(token, length)) {
                    object = FindObjectByName(entry.mLookupCategory, token, length);
                    // A name that is already known reopens that object: created stays null, so it
                    // is neither renamed nor linked again, and its block sets properties on the
                    // existing object.
                    if (object == nullptr) {
                        object = created = CreateObject(classIndex);
                        if (created != nullptr) created->mNameOrNumber = HashName(token, length);
                    }
                } else if (IsValue(token, length)) {
                    // A negative number wraps to unsigned, so -5 is kept as 4294967291. The writer
                    // casts it back to signed and prints -5, which finds the same number when read
                    // again.
                    const uint32_t number = static_cast<uint32_t>(ParseAnimInt(token, length));
                    object = FindObjectById(entry.mLookupCategory, number);
                    if (object == nullptr) {
                        object = created = CreateObject(classIndex);
                        if (created != nullptr) created->mNameOrNumber = number;
                    }
                } else {
                    return ReadError(token, length, "an object needs a name or a number, not");
                }
                if (object == nullptr) return ReadError(token, length, "no room for the object");
                if (created != nullptr) created->SetName(token, length);
                // Uses the object's own class index and not the one just read, because the lookup
                // goes by category and may return an object of another class. From here on,
                // properties land in this object. A parent is not registered again after a nested
                // block, so its own properties have to come before its nested objects.
                ResetPropertyRegistry(object->mClassIndex);
                object->RegisterProperties();
                if (created != nullptr && parent != nullptr) {
                    // Only new objects are linked, so the child lists never loop.
                    if (parent->mFirstChild == nullptr) {
                        // Appending resumes from the last child added in this block, so a long
                        // list is not walked from its head each time. A reopened parent may
                        // already have children, so its first append starts at the head. The steps
                        // walked are charged to the read.
                        parent->mFirstChild = created;
                    } else if (!Spend(AppendChild(lastChild != nullptr ? lastChild : parent->mFirstChild, created),
                                      token, length)) {
                        return false;
                    }
                    lastChild = created;
                } else if (created != nullptr) {
                    // Here only new top-level objects are added to their category; nested ones are
                    // linked into the parent's child list instead.
                    AddToCategory(created);
                }
                expect = eExpect::OpenBrace;
                break;
            }
            case eExpect::OpenBrace:
                if (!IsChar(token, length, '{'))
                    return ReadError(token, length, "\"{\" must follow an object's name, not");
                // Each level of nesting is one more recursive call, so this limit also bounds the
                // stack. The top level is depth 0, which allows MAX_NESTING_DEPTH blocks inside
                // one another.
                if (depth >= MAX_NESTING_DEPTH) return ReadError(token, length, "objects nest too deep at");
                if (!ParseObjects(cursor, object, depth + 1)) return false;
                expect = eExpect::Item;
                break;
            case eExpect::Equals:
                if (!IsChar(token, length, '='))
                    return ReadError(token, length, "\"=\" must follow a property name, not");
                expect = eExpect::Value;
                break;
            case eExpect::Value: {
                if (!IsValue(token, length)) return ReadError(token, length, "a value must be a number or quoted, not");
                const char* value = token;
                int32_t valueLength = length;
                StripQuotes(&value, &valueLength);
                SetAnimProperty(property, propertyLength, value, valueLength);
                expect = eExpect::Item;
                break;
            }
        }
    }
    // A block returns at its closing brace, so running out of text at a depth above zero means
    // that a brace is missing.
    if (depth > 0) return ReadError(token, 0, "the text ends inside a block");
    // A text cut in the middle of an object or a property is not a whole file.
    if (expect != eExpect::Item) return ReadError(token, 0, "the text ends inside an object or a property");
    return true;
}

// The text must be zero-terminated at text[size], because parsing stops at the terminator and not
// at the size. The size must leave the terminator out, or the check below would find it and refuse
// the text.
bool cAnimationManager::LoadObjectText(const char* text, uint32_t size, const char* path) {
    if (text == nullptr) return false;
    // Clears the work total and the failure flag of the previous read. The path is only borrowed,
    // and LoadStateGraphText still uses it after this returns.
    mRead = tRead{};
    mRead.mText = text;
    mRead.mPath = path != nullptr ? path : "";
    // A zero byte would end the text early and leave what follows it unread.
    if (const void* zero = std::memchr(text, '\0', size)) {
        dbLog("[ANIM] %s(%d): the text holds a zero byte\n", mRead.mPath, LineOf(text, static_cast<const char*>(zero)));
        return false;
    }
    const char* cursor = text;
    return ParseObjects(&cursor, nullptr, 0);
}

// The caller owns the returned text and frees it with operator delete[]. On failure the result is
// null and the size is 0.
char* cAnimationManager::LoadFileText(const char* path, uint32_t* size) {
    *size = 0;
    if (path == nullptr) return nullptr;
    // The data file manager serves the file when one exists; otherwise it comes straight from the
    // file system, with the same arguments.
    char* text = cDataFileManager::HasInstance()
                     ? cDataFileManager::Instance()->LoadFile(path, MAP_ANIMATION_STATEGRAPH, 0, MEM_TEMP, 4, size)
                     : cFileSystem::LoadTextFile(path, MAP_ANIMATION_STATEGRAPH, 0, MEM_TEMP, 4, size);
    if (text == nullptr) dbLog("[ANIM] The state-graph file %s could not be read\n", path);
    return text;
}

bool cAnimationManager::LoadObjectFile(const char* path) {
    uint32_t size = 0;
    char* text = LoadFileText(path, &size);
    if (text == nullptr) return false;
    // The log gives the growth in the object count, so reopened objects do not add to it.
    const int64_t before = GetObjectCount();
    const bool read = LoadObjectText(text, size, path);
    operator delete[](text);
    if (read) dbLog("[ANIM] Read %s: %lld objects\n", path, static_cast<long long>(GetObjectCount() - before));
    return read;
}

bool cAnimationManager::LoadStateGraph(const char* path) {
    uint32_t size = 0;
    char* text = LoadFileText(path, &size);
    // A null text skips the call, and freeing null below does nothing. The table is therefore
    // built once on either path.
    const bool read = text != nullptr && LoadStateGraphText(text, size, path);
    operator delete[](text);
    // The text's read builds the table; without a text the table is built all the same, empty.
    if (text == nullptr) BuildTransitionTable();
    return read;
}

bool cAnimationManager::LoadStateGraphText(const char* text, uint32_t size, const char* path) {
    const int64_t before = GetObjectCount();
    const bool read = LoadObjectText(text, size, path);
    // Nodes have to be filled before the table is built, since the table takes its routes from
    // them.
    if (read) FillStateNodes(mRead.mPath);
    // Built whatever the read gave: a failed read leaves states without nodes, which route nowhere.
    BuildTransitionTable();
    if (!read) return false;
    dbLog("[ANIM] State graph %s: %d states, %lld objects, %d transition pairs\n", mRead.mPath, GetStateNodeCount(),
          static_cast<long long>(GetObjectCount() - before), mTransitionTable.GetTotal());
    return true;
}

// ---- Writing ----

int32_t FormatStateGraphObject(cStateGraphObject& object, char* text, int32_t capacity) {
    const char* className = GetStateGraphClassName(object.mClassIndex);
    if (className == nullptr || text == nullptr || capacity <= 0) {
        dbLog("[ANIM] Only an object of a state-graph class can be written\n");
        return -1;
    }
    // The property registry is shared with the reader, and this replaces its contents. Formatting
    // an object in the middle of a read would send the read's next properties to this object.
    ResetPropertyRegistry(object.mClassIndex);
    object.RegisterProperties();

    int32_t used = 0;
    char line[WRITER_LINE_SIZE];
    // Takes the result of the snprintf that has just filled line. A result of 256 or more means
    // the piece was cut short. The capacity test keeps one place for the terminator: with capacity
    // 10 and 4 used, 5 more characters fit and 6 do not.
    auto append = [&](int32_t written) {
        if (written < 0 || written >= WRITER_LINE_SIZE || used + written >= capacity) {
            used = -1;
            return false;
        }
        std::memcpy(text + used, line, static_cast<size_t>(written));
        used += written;
        text[used] = '\0';
        return true;
    };
    // An object that keeps no name text is written under its name or number, as a signed number, so
    // that it reads back with the same one.
    const char* name = object.GetName();
    const bool appended = name != nullptr && name[0] != '\0'
                              ? append(std::snprintf(line, sizeof(line), "%s %s\n{\n", className, name))
                              : append(std::snprintf(line, sizeof(line), "%s %d\n{\n", className,
                                                     static_cast<int32_t>(object.mNameOrNumber)));
    bool fits = appended;
    for (int32_t i = 0; fits && i < GetAnimPropertyCount(); ++i) {
        const tAnimProperty& entry = *GetAnimProperty(i);
        const char* key = entry.mName.GetText();
        // The registry holds pointers to the object's own fields, so the values written are the
        // current ones.
        const void* value = entry.mDestination;
        if (value == nullptr) continue;
        switch (entry.mType) {
            case ANIM_PROPERTY_STRING:
                fits = append(std::snprintf(line, sizeof(line), "\t%s = \"%s\"\n", key,
                                            static_cast<const cStringName*>(value)->GetText()));
                break;
            case ANIM_PROPERTY_FLOAT:
                // Six decimals are written, so a value such as 0.1234567 comes out as 0.123457 and
                // reads back slightly changed.
                fits = append(std::snprintf(line, sizeof(line), "\t%s = \"%f\"\n", key,
                                            static_cast<double>(*static_cast<const float*>(value))));
                break;
            case ANIM_PROPERTY_INT:
            case ANIM_PROPERTY_ENUM:
            case ANIM_PROPERTY_ID:
                fits = append(
                    std::snprintf(line, sizeof(line), "\t%s = \"%d\"\n", key, *static_cast<const int32_t*>(value)));
                break;
            case ANIM_PROPERTY_BOOL:
                fits = append(std::snprintf(line, sizeof(line), "\t%s = \"%s\"\n", key,
                                            *static_cast<const bool*>(value) ? "true" : "false"));
                break;
            default: break;  // hashed texts keep no text to write
        }
    }
    if (fits) fits = append(std::snprintf(line, sizeof(line), "}\n"));
    if (!fits) {
        dbLog("[ANIM] The text of %s %s does not fit in %d characters\n", className, name != nullptr ? name : "",
              capacity);
        return -1;
    }
    return used;
}

bool WriteStateGraphObject(cStateGraphObject& object, const char* path) {
    if (path == nullptr) return false;
    char* text = new (MAP_TEMP, 0, MEM_TEMP) char[WRITER_TEXT_SIZE];
    if (text == nullptr) {
        dbLog("[ANIM] No memory to write %s\n", path);
        return false;
    }
    const int32_t length = FormatStateGraphObject(object, text, WRITER_TEXT_SIZE);
    // A length of -1 skips the write. The formatter has already logged that case, so the message
    // below is left for failures of the write itself. The terminator is not part of the length and
    // does not reach the file.
    const bool written = length >= 0 && WriteWholeFile(path, text, static_cast<uint32_t>(length), "wb");
    if (length >= 0 && !written) dbLog("[ANIM] Could not write %s\n", path);
    delete[] text;
    return written;
}
