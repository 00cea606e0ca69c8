// The scalability profile's option and value tables, the selection with its availability, and the
// profile file: read into text nodes through the text-tree reader, applied by name, written back.
#include "library/renderlib/common/scalabilityprofile.h"

#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Keeps one selected value per render option and changes that selection from profile files. Two
// constant tables generated from macro lists hold the options and the values, and the selection is
// an array of indices into the second. ApplyProfile parses a file into text nodes, adds them to a
// chain the singleton owns, refreshes the availability flags and then selects the named values
// that are available. SaveProfile looks a profile up in the same chain, so it can write only what
// an earlier ApplyProfile loaded.
struct tOption {
    const char* mName;
    int32_t mDefault;
};
// Rows follow the enum because both expand the same macro list, so an option indexes its own row.
// The default is an index into the value table, not a setting's number: FULLSCREEN has 9, which is
// FULLSCREEN_DISABLED after the eight multisample rows and FULLSCREEN_ENABLED. Inserting a value
// row shifts the indices behind it, and the defaults must follow.
constexpr tOption OPTIONS[NUM_SCALABILITY_OPTIONS] = {
#define GM_OPTION_ROW(option, name, defaultValue) {name, defaultValue},
    GM_SCALABILITY_OPTIONS(GM_OPTION_ROW)
#undef GM_OPTION_ROW
};

constexpr const char* PROFILE_CLASS = "cScalabilityProfile";
constexpr const char* SELECTED_OPTION_CLASS = "cScalabilitySelectedOption";
constexpr int32_t NODE_NAME_SIZE = 64;

// The value table with its name hashes, built once on first use.
struct tValueTable {
    tScalabilityValue mValues[NUM_SCALABILITY_VALUES];
    uint32_t mOptionHashes[NUM_SCALABILITY_OPTIONS];
    tValueTable() {
        int32_t index = 0;
// Pasting the kind turns INT into KIND_INT. The running index matches eScalabilityValue, as both
// walk the same list.
#define GM_VALUE_ROW(value, name, option, kind, number) \
    AddValue(index++, name, option, tScalabilityValue::KIND_##kind, number);
        GM_SCALABILITY_VALUES(GM_VALUE_ROW)
#undef GM_VALUE_ROW
        for (int32_t option = 0; option < NUM_SCALABILITY_OPTIONS; ++option)
            mOptionHashes[option] = HashNameNoCase(OPTIONS[option].mName);
    }
    // A double carries both kinds through one parameter; the numbers in the list convert back to
    // their int or float exactly.
    void AddValue(int32_t index, const char* name, int32_t option, int32_t kind, double number) {
        tScalabilityValue& value = mValues[index];
        value.mNameHash = HashNameNoCase(name);
        value.mOption = option;
        // Only the union member that mKind names is written, so readers must look at mKind before
        // choosing mInt or mFloat.
        if (kind == tScalabilityValue::KIND_FLOAT)
            value.mFloat = static_cast<float>(number);
        else
            value.mInt = static_cast<int32_t>(number);
        value.mKind = kind;
        value.mName = name;
    }
};

const tValueTable& Table() {
    // A function's static is built on the first call, so the table is ready even for code that
    // runs during static initialisation.
    static const tValueTable table;
    return table;
}

// A profile entry of the file: its name and its selected options as children.
class cProfileNode : public cTextNode {
public:
    explicit cProfileNode(uint32_t classHash) : mClassHash(classHash) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        static const cTextKey DECODE_NAME("decode_name");
        // The name is copied, not pointed to, because ApplyProfile deletes the file's text while
        // the nodes live on. Other keys are ignored.
        if (key.mNoCaseHash == DECODE_NAME.mNoCaseHash) value.CopyTo(mName, sizeof(mName));
    }
    uint32_t mClassHash;
    char mName[NODE_NAME_SIZE] = {};
};

// A selected option: its free name and the name of the value it selects.
class cSelectedOptionNode : public cProfileNode {
public:
    cSelectedOptionNode() : cProfileNode(cScalabilityProfile::GetSelectedOptionClassHash()) {}
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override {
        static const cTextKey OPTION("option");
        if (key.mNoCaseHash == OPTION.mNoCaseHash)
            value.CopyTo(mOption, sizeof(mOption));
        else
            cProfileNode::SetValueForKey(key, value);
    }
    char mOption[NODE_NAME_SIZE] = {};
};

cTextNode* CreateProfileNode(void*, int32_t, int32_t, int32_t) {
    return new (MAP_MISC, 0, MEM_PERM) cProfileNode(cScalabilityProfile::GetProfileClassHash());
}
cTextNode* CreateSelectedOptionNode(void*, int32_t, int32_t, int32_t) {
    return new (MAP_MISC, 0, MEM_PERM) cSelectedOptionNode();
}

const tTextNodeType NODE_TYPES[] = {
    {&CreateProfileNode, HashName(PROFILE_CLASS), PROFILE_CLASS},
    {&CreateSelectedOptionNode, HashName(SELECTED_OPTION_CLASS), SELECTED_OPTION_CLASS},
};

bool IsSelectedOption(const cTextNode* node) {
    return static_cast<const cProfileNode*>(node)->mClassHash == cScalabilityProfile::GetSelectedOptionClassHash();
}

// Appends to the save buffer; false once the text would not fit with its terminator.
struct tSaveText {
    char* mText;
    size_t mLength;
    size_t mCapacity;
    bool mFits;
    void Append(const char* text) {
        const size_t length = std::strlen(text);
        // The 1 is for the terminator: with 8190 of 8192 bytes used, one more character fits and
        // two do not. Once a piece is refused mFits stays false, so a later shorter piece cannot
        // leave a text with a hole in it.
        if (!mFits || mLength + length + 1 > mCapacity) {
            mFits = false;
            return;
        }
        std::memcpy(mText + mLength, text, length + 1);
        mLength += length;
    }
};

}  // namespace

cScalabilityProfile& cScalabilityProfile::Instance() {
    static cScalabilityProfile profile;
    return profile;
}

// mLoadedProfiles is already null here through its member initialiser, which Reset needs because
// it deletes the chain first.
cScalabilityProfile::cScalabilityProfile() { Reset(); }

cScalabilityProfile::~cScalabilityProfile() { DeleteTextNodeChain(mLoadedProfiles); }

void cScalabilityProfile::Reset() {
    DeleteTextNodeChain(mLoadedProfiles);
    mLoadedProfiles = nullptr;
    std::memset(mAvailable, 0, sizeof(mAvailable));
    for (int32_t option = 0; option < NUM_SCALABILITY_OPTIONS; ++option) mSelected[option] = OPTIONS[option].mDefault;
}

uint32_t cScalabilityProfile::GetProfileClassHash() {
    static const uint32_t hash = HashTextCrc(PROFILE_CLASS);
    return hash;
}

uint32_t cScalabilityProfile::GetSelectedOptionClassHash() {
    static const uint32_t hash = HashTextCrc(SELECTED_OPTION_CLASS);
    return hash;
}

const tScalabilityValue* cScalabilityProfile::GetSelectedOption(int32_t option) const {
    // mSelected holds valid table indices throughout: Reset writes the defaults, and both select
    // methods check the range before they store.
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? &Table().mValues[mSelected[option]] : nullptr;
}

int32_t cScalabilityProfile::GetOptionValue(int32_t option) const {
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? mSelected[option] : -1;
}

bool cScalabilityProfile::IsValueAvailable(int32_t value) const {
    return value >= 0 && value < NUM_SCALABILITY_VALUES && mAvailable[value] != 0;
}

bool cScalabilityProfile::SelectValue(int32_t value) {
    if (!IsValueAvailable(value)) return false;
    // The value decides the option: SelectValue(8) writes 8 to the FULLSCREEN entry and leaves the
    // others alone.
    mSelected[Table().mValues[value].mOption] = value;
    return true;
}

bool cScalabilityProfile::ForceSelectValue(int32_t value) {
    if (value < 0 || value >= NUM_SCALABILITY_VALUES) return false;
    mSelected[Table().mValues[value].mOption] = value;
    return true;
}

// Compares hashes only, never the text. No match gives the table size rather than -1, so callers
// test against NUM_SCALABILITY_OPTIONS.
int32_t cScalabilityProfile::FindOptionByName(const char* name) {
    if (name == nullptr) return NUM_SCALABILITY_OPTIONS;
    const uint32_t hash = HashNameNoCase(name);
    for (int32_t option = 0; option < NUM_SCALABILITY_OPTIONS; ++option)
        if (Table().mOptionHashes[option] == hash) return option;
    return NUM_SCALABILITY_OPTIONS;
}

int32_t cScalabilityProfile::FindValueByName(const char* name) {
    if (name == nullptr) return NUM_SCALABILITY_VALUES;
    const uint32_t hash = HashNameNoCase(name);
    for (int32_t value = 0; value < NUM_SCALABILITY_VALUES; ++value)
        if (Table().mValues[value].mNameHash == hash) return value;
    return NUM_SCALABILITY_VALUES;
}

const char* cScalabilityProfile::GetOptionName(int32_t option) {
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? OPTIONS[option].mName : nullptr;
}

const char* cScalabilityProfile::GetValueName(int32_t value) {
    return (value >= 0 && value < NUM_SCALABILITY_VALUES) ? Table().mValues[value].mName : nullptr;
}

int32_t cScalabilityProfile::GetValueOption(int32_t value) {
    return (value >= 0 && value < NUM_SCALABILITY_VALUES) ? Table().mValues[value].mOption : -1;
}

int32_t cScalabilityProfile::GetDefaultValue(int32_t option) {
    return (option >= 0 && option < NUM_SCALABILITY_OPTIONS) ? OPTIONS[option].mDefault : -1;
}

const tScalabilityValue* cScalabilityProfile::GetValue(int32_t value) {
    return (value >= 0 && value < NUM_SCALABILITY_VALUES) ? &Table().mValues[value] : nullptr;
}

int32_t cScalabilityProfile::ReadOptionFromSettings(const cIniFile& settings, int32_t option) {
    const int32_t fallback = GetDefaultValue(option);
    const char* text = settings.GetValue(GetOptionName(option));
    if (option < 0 || option >= NUM_SCALABILITY_OPTIONS || text == nullptr) return fallback;
    for (int32_t value = 0; value < NUM_SCALABILITY_VALUES; ++value) {
        const tScalabilityValue& entry = Table().mValues[value];
        // The value must belong to the option as well: for FULLSCREEN, the text fullscreen_enabled
        // gives 8, while MSAA_2X gives the default 9.
        if (entry.mOption == option && CompareTextNoCase(entry.mName, text, 0) == 0) return value;
    }
    return fallback;
}

// Rewrites all the flags but not the selection, so an option may keep a value that is no longer
// available.
void cScalabilityProfile::ComputeAvailability(cScalabilityAvailabilityCheck& check) {
    for (int32_t value = 0; value < NUM_SCALABILITY_VALUES; ++value)
        mAvailable[value] = check.IsAvailable(Table().mValues[value].mOption, value) ? 1 : 0;
}

void cScalabilityProfile::CollectProfile(void* userData, cTextNode* node, int32_t depth) {
    // Children are reached through their parent's mFirstChild, so only top-level nodes join the
    // chain. The chain owns them from here on, and Reset or the destructor deletes them.
    if (depth != 0) return;
    cScalabilityProfile* self = static_cast<cScalabilityProfile*>(userData);
    if (self->mLoadedProfiles == nullptr)
        self->mLoadedProfiles = node;
    else
        self->mLoadedProfiles->AppendSibling(node);
}

const cTextNode* cScalabilityProfile::FindProfile(const char* profileName) const {
    if (profileName == nullptr) return nullptr;
    for (const cTextNode* node = mLoadedProfiles; node != nullptr; node = node->mNextSibling) {
        const cProfileNode* entry = static_cast<const cProfileNode*>(node);
        // The hash test keeps a selected option that stands at the top level from being taken for
        // a profile. The name must match in case, unlike option and value names.
        if (entry->mClassHash == GetProfileClassHash() && std::strcmp(entry->mName, profileName) == 0) return node;
    }
    return nullptr;
}

void cScalabilityProfile::ApplyProfile(const char* path, const char* profileName,
                                       cScalabilityAvailabilityCheck* check) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    cTextFileReader* reader = cTextFileReader::Create(dot ? dot : "", 0, 0, &CollectProfile, 0, this);
    // The reader is chosen by the file's extension, dot included. Without a reader or a text, the
    // lookup below still searches the profiles of earlier calls.
    if (reader != nullptr) {
        reader->SetNodeTypes(static_cast<int32_t>(sizeof(NODE_TYPES) / sizeof(NODE_TYPES[0])), NODE_TYPES);
        uint32_t size = 0;
        char* text = cDataFileManager::HasInstance()
                         ? cDataFileManager::Instance()->LoadFile(path, MAP_MISC, 0, MEM_TEMP, 4, &size)
                         : nullptr;
        if (text != nullptr) {
            // A syntax error is only logged, and the lookup goes on with whatever nodes were
            // collected.
            if (!reader->Parse(text, static_cast<int32_t>(size), path))
                dbLog("Scalability profiles: \"%s\" has a syntax error\n", path);
            operator delete[](text);
        }
        delete reader;
    }
    // Must come before the selection loop: SelectValue refuses values whose flag is 0, and after
    // Reset all of them are 0.
    ComputeAvailability(check ? *check : GetRenderAvailabilityCheck());

    const cTextNode* profile = FindProfile(profileName);
    if (profile == nullptr) {
        dbAssert(false && "You've attempted to apply a non existing profile.");
        return;
    }
    // Options the profile does not mention keep their current value; nothing is reset to defaults.
    // If two entries name values of one option, the later available one wins.
    for (const cTextNode* child = profile->mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsSelectedOption(child)) continue;
        const int32_t value = FindValueByName(static_cast<const cSelectedOptionNode*>(child)->mOption);
        if (value < NUM_SCALABILITY_VALUES) SelectValue(value);  // an unavailable value keeps the option as it was
    }
}

// Writes the option names stored in the loaded nodes, not the current selection, so SelectValue
// calls made since then have no effect on the text.
bool cScalabilityProfile::SaveProfile(const char* path, const char* profileName) const {
    const cTextNode* profile = FindProfile(profileName);
    if (profile == nullptr) {
        dbAssert(false && "You've attempted to save a non existing profile.");
        return false;
    }
    char* buffer = static_cast<char*>(operator new[](SAVE_BUFFER_SIZE, MAP_RENDER, 0, MEM_TEMP));
    if (buffer == nullptr) return false;
    buffer[0] = '\0';
    tSaveText text{buffer, 0, SAVE_BUFFER_SIZE, true};
    text.Append("cScalabilityProfile ");
    text.Append(profileName);
    text.Append("\n{\n");
    for (const cTextNode* child = profile->mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsSelectedOption(child)) continue;
        const cSelectedOptionNode* option = static_cast<const cSelectedOptionNode*>(child);
        text.Append("\tcScalabilitySelectedOption ");
        text.Append(option->mName);
        text.Append("\n\t{\n\t\toption = \"");
        text.Append(option->mOption);
        text.Append("\"\n\t}\n\n");
    }
    text.Append("}\n");
    // A profile whose text does not fit is not written at all rather than cut off mid-line.
    bool written = false;
    if (!text.mFits)
        dbLog("Scalability profile \"%s\" is longer than %d bytes and was not saved\n", profileName,
              SAVE_BUFFER_SIZE - 1);
    else
        written = WriteWholeFile(path, buffer, static_cast<uint32_t>(text.mLength), "wb");
    operator delete[](buffer);
    return written;
}
