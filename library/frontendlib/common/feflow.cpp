// The flow path files: their reader and the queries over their nodes.
#include "library/frontendlib/common/feflow.h"

#include <cstring>
#include <new>

#include "library/frontendlib/common/fepackmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// Reads flow text into a linked list of nodes and answers questions about them. LoadFile hands the
// text to ParseFlow, which draws tokens from cFlowTokens, fills a node through SetEntry and
// appends it once its block closes. Names, keys and targets are kept as hashes, so lookups compare
// numbers and walk the list from mHead. FindNode and GoToNode move mCurrent along that list, and
// ClearFlow frees the nodes and resets the pointers into it.
constexpr uint32_t FILE_KEY = HashName("File");
constexpr uint32_t ASSETS_KEY = HashName("Assets");
constexpr uint32_t MODE_KEY = HashName("Mode");
constexpr uint32_t ANIMATE_MODE = HashName("Animate");

constexpr cFETransitionStyle NORMAL_STYLE(false);
constexpr cFETransitionStyle ANIMATE_STYLE(true);

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The tokens of a flow text: runs of characters between white space, with "{", "}" and "=" tokens of
// their own and a quoted value running to its closing quote. The reader never goes past the length.
class cFlowTokens {
public:
    cFlowTokens(const char* text, int32_t length) : mText(text), mEnd(text + length) {}

    // False at the end of the text. A quoted token without its closing quote is marked unclosed.
    bool Next(const char** token, int32_t* length, bool* quoted, bool* unclosed) {
        while (mAt < mEnd && *mAt != '\0' && IsSpace(*mAt)) ++mAt;
        // A zero byte ends the text just as the length does, so whichever comes first stops the
        // reader.
        if (mAt >= mEnd || *mAt == '\0') return false;
        const char* start = mAt;
        *quoted = false;
        *unclosed = false;
        if (*mAt == '"') {
            *quoted = true;
            // The opening quote is stepped over before the search, or it would be taken for the
            // closing one. The token keeps both quotes: \"ab\" has length 4.
            ++mAt;
            while (mAt < mEnd && *mAt != '\0' && *mAt != '"') ++mAt;
            if (mAt >= mEnd || *mAt != '"') {
                *unclosed = true;
            } else {
                ++mAt;
            }
        } else if (*mAt == '{' || *mAt == '}' || *mAt == '=') {
            ++mAt;
        } else {
            while (mAt < mEnd && *mAt != '\0' && !IsSpace(*mAt) && *mAt != '{' && *mAt != '}' && *mAt != '=') ++mAt;
        }
        *token = start;
        *length = static_cast<int32_t>(mAt - start);
        return true;
    }
    // The line of the text's position, for messages.
    int32_t Line() const {
        // Lines are counted afresh from the start of the text, which is cheap enough as it is done
        // only for a fault. The position is after the last token, so an unclosed quote is reported
        // where the reading stopped.
        int32_t line = 1;
        for (const char* c = mText; c < mAt; ++c)
            if (*c == '\n') ++line;
        return line;
    }

private:
    const char* mText;
    const char* mEnd;
    const char* mAt = mText;
};

// A quoted brace does not match, because its quotes make the token three characters long.
// ParseFlow relies on this where it expects \"{\" or \"=\" and does not test for quotes.
bool IsSingle(const char* token, int32_t length, char c) { return length == 1 && token[0] == c; }

void CopyCut(char* out, const char* text, int32_t length) {
    // One place is kept for the terminator, so a value of exactly TEXT_LENGTH characters loses its
    // last. The length must not be negative.
    const int32_t kept = length < tFEFlowNode::TEXT_LENGTH - 1 ? length : tFEFlowNode::TEXT_LENGTH - 1;
    std::memcpy(out, text, static_cast<size_t>(kept));
    out[kept] = '\0';
}

// Three keys are reserved and a repeat of one overwrites the earlier value. Other keys become
// transitions in file order, repeats included, and those past MAX_TRANSITIONS are dropped without
// a message.
void SetEntry(tFEFlowNode* node, const char* key, int32_t keyLength, const char* value, int32_t valueLength) {
    const uint32_t keyHash = HashName(key, keyLength);
    if (keyHash == FILE_KEY) {
        CopyCut(node->mFile, value, valueLength);
    } else if (keyHash == ASSETS_KEY) {
        CopyCut(node->mAssets, value, valueLength);
    } else if (keyHash == MODE_KEY) {
        node->mMode = valueLength > 0 ? HashName(value, valueLength) : 0;
    } else if (node->mTransitionCount < tFEFlowNode::MAX_TRANSITIONS) {
        tFEFlowNode::tTransition& transition = node->mTransitions[node->mTransitionCount++];
        transition.mKey = keyHash;
        // The mark sets the direction and is cut off before hashing: \"<Main\" goes back to Main,
        // while \">Main\" and \"Main\" both go forward to it. A value of \"<\" alone leaves target
        // 0.
        transition.mDirection = valueLength > 0 && value[0] == '<' ? tFEFlowNode::BACK : tFEFlowNode::FORWARD;
        if (valueLength > 0 && (value[0] == '<' || value[0] == '>')) {
            ++value;
            --valueLength;
        }
        transition.mTarget = valueLength > 0 ? HashName(value, valueLength) : 0;
    }
}

}  // namespace

// Works as a state machine with one expected token kind at a time. For Main { Next = \"Top\" } it
// passes through NODE_NAME, OPEN, KEY, EQUALS, VALUE and KEY again, where the brace appends the
// node. Empty text is a valid flow without nodes. On a fault the unfinished node is deleted, while
// those already appended stay in the list.
bool cFEFlow::ParseFlow(const char* text, int32_t length, int32_t heap, const char* name) {
    if (text == nullptr || length <= 0) return true;
    enum eExpect { NODE_NAME, OPEN, KEY, EQUALS, VALUE };
    eExpect expect = NODE_NAME;
    cFlowTokens tokens(text, length);
    tFEFlowNode* node = nullptr;
    const char* key = nullptr;
    int32_t keyLength = 0;
    const char* token = nullptr;
    int32_t tokenLength = 0;
    bool quoted = false;
    bool unclosed = false;
    const char* fault = nullptr;
    while (fault == nullptr && tokens.Next(&token, &tokenLength, &quoted, &unclosed)) {
        switch (expect) {
            case NODE_NAME:
                if (quoted || !(IsLetter(token[0]) || IsDigit(token[0]))) {
                    fault = "a node name";
                    break;
                }
                node = new (MAP_FE, heap, MEM_PERM) tFEFlowNode;
                if (node == nullptr) {
                    fault = "memory for a node";
                    break;
                }
                node->mName = HashName(token, tokenLength);
                expect = OPEN;
                break;
            case OPEN:
                if (!IsSingle(token, tokenLength, '{')) fault = "\"{\"";
                expect = KEY;
                break;
            case KEY:
                if (!quoted && IsSingle(token, tokenLength, '}')) {
                    Append(node);
                    // The list owns the node from here on; clearing the pointer keeps the clean-up
                    // after the loop from deleting it.
                    node = nullptr;
                    expect = NODE_NAME;
                } else if (quoted || IsSingle(token, tokenLength, '{') || IsSingle(token, tokenLength, '=')) {
                    fault = "a key or \"}\"";
                } else {
                    // The key is a pointer into the text, not a copy, and is used when its value
                    // arrives.
                    key = token;
                    keyLength = tokenLength;
                    expect = EQUALS;
                }
                break;
            case EQUALS:
                if (!IsSingle(token, tokenLength, '=')) fault = "\"=\"";
                expect = VALUE;
                break;
            case VALUE:
                // Tested before the quoted case, since a lone quote at the end has length 1 and
                // cutting two quotes from it would give a length of -1.
                if (unclosed) {
                    fault = "a closing quote";
                } else if (quoted) {
                    SetEntry(node, key, keyLength, token + 1, tokenLength - 2);
                } else if (token[0] == '-' || IsDigit(token[0])) {
                    SetEntry(node, key, keyLength, token, tokenLength);
                } else {
                    fault = "a value";
                }
                expect = KEY;
                break;
        }
    }
    // The text ran out inside a block, so the node was not appended and is still owned here.
    if (fault == nullptr && node != nullptr) fault = "\"}\" before the end";
    if (fault != nullptr) {
        dbLog("[FE] Flow %s: expected %s at line %d; the nodes before it are kept\n", name, fault, tokens.Line());
        delete node;
        return false;
    }
    return true;
}

// Nodes are added after the ones already held; a caller that wants to replace the flow calls
// ClearFlow first. The result tells whether the text parsed, not whether the navigation target was
// found.
bool cFEFlow::LoadFile(const char* path, int32_t heap, uint32_t navigationTarget) {
    if (path == nullptr || path[0] == '\0') return false;
    uint32_t size = 0;
    char* text = cFileSystem::LoadTextFile(path, MAP_FE, heap, MEM_TEMP, 4, &size);
    if (text == nullptr) {
        dbLog("[FE] Flow %s could not be read\n", path);
        return false;
    }
    const bool parsed = size <= 0x7FFFFFFFu && ParseFlow(text, static_cast<int32_t>(size), heap, path);
    // The text can go now because the nodes hold only hashes and their own copies of the strings.
    operator delete[](text);
    // FindNode is called for its side effect as well: when it succeeds mCurrent is already on the
    // target. This also runs after a failed parse, over whatever nodes were kept.
    if (navigationTarget == 0 || !FindNode(navigationTarget)) mCurrent = mHead;
    dbLog("[FE] Loaded flow %s (%d nodes)\n", path, GetNodeCount());
    return parsed;
}

// Adding at the tail keeps file order, which makes the first node of the file the fallback and
// lets the earlier of two equal names win in GetNode.
void cFEFlow::Append(tFEFlowNode* node) {
    if (mTail != nullptr)
        mTail->mNext = node;
    else
        mHead = node;
    mTail = node;
}

// A miss still moves mCurrent, back to the head. GetNode looks a name up without moving anything.
bool cFEFlow::FindNode(uint32_t nameHash) {
    tFEFlowNode* node = GetNode(nameHash);
    mCurrent = node != nullptr ? node : mHead;
    return node != nullptr;
}

bool cFEFlow::GoToNode(uint32_t nameHash) {
    // Must come before FindNode, which overwrites mCurrent. One step is remembered, and it is
    // replaced even when the target does not exist.
    mPrevious = mCurrent;
    return FindNode(nameHash);
}

tFEFlowNode* cFEFlow::GetNode(uint32_t nameHash) const {
    for (tFEFlowNode* node = mHead; node != nullptr; node = node->mNext)
        if (node->mName == nameHash) return node;
    return nullptr;
}

int32_t cFEFlow::GetNodeCount() const {
    int32_t count = 0;
    for (const tFEFlowNode* node = mHead; node != nullptr; node = node->mNext) ++count;
    return count;
}

// The first entry with the key decides, whatever its direction. A result of 0 can mean no node, no
// such key or an entry with an empty target.
uint32_t cFEFlow::GetTarget(const tFEFlowNode* node, uint32_t key) {
    if (node == nullptr) return 0;
    for (int32_t i = 0; i < node->mTransitionCount; ++i)
        if (node->mTransitions[i].mKey == key) return node->mTransitions[i].mTarget;
    return 0;
}

// Unlike GetTarget this looks past a back entry: with the same key stored first as back and then
// as forward, it returns true.
bool cFEFlow::HasForwardTransition(const tFEFlowNode* node, uint32_t key) {
    if (node == nullptr) return false;
    for (int32_t i = 0; i < node->mTransitionCount; ++i)
        if (node->mTransitions[i].mKey == key && node->mTransitions[i].mDirection == tFEFlowNode::FORWARD) return true;
    return false;
}

uint32_t cFEFlow::GetFirstForwardKey(const tFEFlowNode* node) {
    if (node == nullptr) return 0;
    for (int32_t i = 0; i < node->mTransitionCount; ++i)
        if (node->mTransitions[i].mDirection == tFEFlowNode::FORWARD) return node->mTransitions[i].mKey;
    return 0;
}

uint32_t cFEFlow::GetFirstBackKey(const tFEFlowNode* node) {
    if (node == nullptr) return 0;
    for (int32_t i = 0; i < node->mTransitionCount; ++i)
        if (node->mTransitions[i].mDirection == tFEFlowNode::BACK) return node->mTransitions[i].mKey;
    return 0;
}

const cFETransitionStyle& cFEFlow::NormalStyle() { return NORMAL_STYLE; }
const cFETransitionStyle& cFEFlow::AnimateStyle() { return ANIMATE_STYLE; }

const cFETransitionStyle& cFEFlow::GetStyle(const tFEFlowNode* node) {
    return node != nullptr && node->mMode == ANIMATE_MODE ? ANIMATE_STYLE : NORMAL_STYLE;
}

bool cFEFlow::LoadNodePack(tFEFlowNode* node) {
    cFEPackManager* packs = cFEPackManager::Instance();
    if (node == nullptr || node->mAssets[0] == '\0' || packs == nullptr) return false;
    // The archive whole and the texture set asynchronously, as every pack the front end loads by name.
    packs->LoadPack(node->mAssets, cFEPackManager::LOAD_BY_NAME, 0, MEM_PERM, 0, false);
    // The flag comes from asking the pack manager after the request, so it records whether the
    // pack counts as loaded at that moment. UnloadNodePack does nothing for a node without it.
    node->mPackLoaded = cFEPackManager::IsPackLoaded(node->mAssets);
    return node->mPackLoaded;
}

void cFEFlow::UnloadNodePack(tFEFlowNode* node) {
    if (node == nullptr || !node->mPackLoaded) return;
    cFEPackManager::UnloadPack(node->mAssets);
    node->mPackLoaded = false;
}

void cFEFlow::ClearFlow() {
    while (mHead != nullptr) {
        // The link is read before the node is deleted, as it lies inside the node.
        tFEFlowNode* next = mHead->mNext;
        // A node takes the pack it loaded with it.
        UnloadNodePack(mHead);
        delete mHead;
        mHead = next;
    }
    // The loop has already left mHead null; these three would otherwise point at freed nodes, and
    // the next Append would write through mTail.
    mTail = nullptr;
    mCurrent = nullptr;
    mPrevious = nullptr;
}
