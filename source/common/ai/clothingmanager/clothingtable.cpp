// The outfit table and the outfit names it is indexed by.
#include "source/common/ai/clothingmanager/clothingtable.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

namespace {

// Marks a part an outfit does not care about. Entries start with this text, and a file states it
// with the same word, so both yield the same hash.
constexpr const char* NONE_PART = "NONE";
// Shared by every downloadable slot without a registered name.
constexpr const char* DLC_NOT_LOADED = "DLC not loaded";

// The base game's outfits by index; the four packs' outfits at 144 to 147 carry no name of their own.
constexpr const char* BASE_OUTFIT_NAMES[] = {
    "OUTFIT_DEFAULT",
    "OUTFIT_COWBOY",
    "OUTFIT_NAKED",
    "OUTFIT_VOLTBOY",
    "OUTFIT_MALLPATROL",
    "OUTFIT_KXR",
    "OUTFIT_VOSK",
    "OUTFIT_BRASSWING",
    "OUTFIT_PROXY",
    "OUTFIT_DLC1",
    "OUTFIT_PELLOR",
    "OUTFIT_BILLYBOB",
    "OUTFIT_SWAT_HELMET",
    "OUTFIT_RUSSIAN_HAT",
    "OUTFIT_SHOW_GIRL_HEAD_PIECE",
    "OUTFIT_FLOWER_HEAD_PIECE",
    "OUTFIT_KNIGHT_HELMET",
    "OUTFIT_LONG_BLOND_HAIR_HOLLIN",
    "OUTFIT_HOCKEY_MASK",
    "OUTFIT_GHOST_MASK",
    "OUTFIT_BALD_NO_HAIR",
    "OUTFIT_MOHAWK_HAIR",
    "OUTFIT_VARDO_COLOURED_HAIR_PINK",
    "OUTFIT_VARDO_COLOURED_HAIR_GREY",
    "OUTFIT_VARDO_COLOURED_HAIR_BLUE",
    "OUTFIT_WILD_FRONTIER_HAT",
    "OUTFIT_FEDORA",
    "OUTFIT_BASEBALL_CAP_KXR",
    "OUTFIT_BASEBALL_CAP_SPORT",
    "OUTFIT_TUQUE",
    "OUTFIT_WHITE_COWBOY_HAT",
    "OUTFIT_BLACK_COWBOY_HAT",
    "OUTFIT_FOOTBALL_HELMET",
    "OUTFIT_DEALER_VISOR",
    "OUTFIT_TOURIST_BOAT_HAT",
    "OUTFIT_TENNIS_HEAD_BAND",
    "OUTFIT_AMERICAN_SHOWMAN_HELMET",
    "OUTFIT_LADIES_HAT",
    "OUTFIT_FUNNY_MASK_ZOMBIE",
    "OUTFIT_FUNNY_MASK_LIZARD",
    "OUTFIT_FUNNY_MASK_COGLING",
    "OUTFIT_FUNNY_MASK_MOSSGRIM",
    "OUTFIT_BLACK_RIMMED_GLASSES",
    "OUTFIT_YELLOW_TINTED_GLASSES",
    "OUTFIT_DARK_AVIATOR_GLASSES",
    "OUTFIT_KIDS_SUPER_HERO_EYE_MASK",
    "OUTFIT_NOVELTY_GLASSES",
    "OUTFIT_FULL_BEARD_MOUSTACHE",
    "OUTFIT_SPORT_GLASSES",
    "OUTFIT_LARGE_RHINESTONE_GLASSES",
    "OUTFIT_HYGIENE_MASK",
    "OUTFIT_ARMY_JACKET_PANTS",
    "OUTFIT_YELLOW_TRACK_SUIT",
    "OUTFIT_HIP_HOP_OUTFIT",
    "OUTFIT_FOOTBALL_UNIFORM",
    "OUTFIT_BASEBALL_UNIFORM",
    "OUTFIT_BASKETBALL_UNIFORM",
    "OUTFIT_SWAT_OUTFIT",
    "OUTFIT_BLACK_TUXEDO_BOW_TIE",
    "OUTFIT_SPORTY_TRACK_SUIT",
    "OUTFIT_BLUE_OYSTER_BIKER_OUTFIT",
    "OUTFIT_ONE_PIECE_PAJAMA",
    "OUTFIT_TUBE_TOP_MINI_SKIRT",
    "OUTFIT_FISH_NET_SHIRT_WHITE_PANTS",
    "OUTFIT_COCONUT_BRA_HOLA_DRESS",
    "OUTFIT_KNOTTED_TOP_CUTOFFS",
    "OUTFIT_BANANA_HAMMOCK",
    "OUTFIT_SUMMER_DRESS",
    "OUTFIT_KIDS_SUPER_HERO_COSTUME",
    "OUTFIT_PELLORS_BOXERS",
    "OUTFIT_HOLLIN_RED_FIGHTING_OUTFIT",
    "OUTFIT_TATTERED_CLOTHES",
    "OUTFIT_ORANGE_PRISON_OUTFIT",
    "OUTFIT_TODDLER_OUTFIT",
    "OUTFIT_HAWAIIAN_SHIRT_1_SHORTS",
    "OUTFIT_HAWAIIAN_SHIRT_2_SHORTS",
    "OUTFIT_HAWAIIAN_SHIRT_3_PANTS",
    "OUTFIT_HAWAIIAN_SHIRT_4_PANTS",
    "OUTFIT_DEALER_OUTFIT",
    "OUTFIT_WHITE_COWBOY_OUTFIT",
    "OUTFIT_BLACK_COWBOY_OUTFIT",
    "OUTFIT_WHITE_LEISURE_SUIT",
    "OUTFIT_AMERICAN_SHOWMAN_OUTFIT",
    "OUTFIT_CARDIGAN_SLACKS",
    "OUTFIT_TENNIS_OUTFIT",
    "OUTFIT_BLUE_GREY_WORK_OVERALLS",
    "OUTFIT_SURF_WETSUIT",
    "OUTFIT_COMEDIAN_OUTFIT",
    "OUTFIT_POLO_SHIRT_BLUE_JEANS",
    "OUTFIT_GLIMMER_TSHIRT_1_BLUE_JEANS",
    "OUTFIT_GLIMMER_TSHIRT_2_BLACK_JEANS",
    "OUTFIT_PLAID_SUIT_BROWN_SHIRT_TIE",
    "OUTFIT_TAN_JACKET_SLACKS_TURTLENECK",
    "OUTFIT_SKATER_OUTFIT",
    "OUTFIT_MID_LENGTH_TSHIRT_JEANS",
    "OUTFIT_BARE_FEET_VARDO",
    "OUTFIT_YELLOW_SNEAKERS",
    "OUTFIT_BASKETBALL_HIGH_TOPS",
    "OUTFIT_BLACK_CANVAS_SNEAKERS",
    "OUTFIT_WHITE_LOW_HEELS",
    "OUTFIT_HOOKER_BOOTS",
    "OUTFIT_SANDALS_WHITE_SOCKS",
    "OUTFIT_KIDS_SUPER_HERO_BOOTS",
    "OUTFIT_BUNNY_SLIPPERS",
    "OUTFIT_KNIGHT_BOOTS",
    "OUTFIT_BARE_FEET_HOLLIN",
    "OUTFIT_FLIP_FLOPS",
    "OUTFIT_BLACK_MILITARY_BOOTS",
    "OUTFIT_CLEATS",
    "OUTFIT_BLACK_DRESS_SHOES",
    "OUTFIT_WHITE_COWBOY_BOOTS",
    "OUTFIT_BLACK_COWBOY_BOOTS",
    "OUTFIT_WHITE_TENNIS_SHOES_SOCKS",
    "OUTFIT_BARE_FEET_VARDO_UNDER",
    "OUTFIT_YELLOW_SNEAKERS_UNDER",
    "OUTFIT_BASKETBALL_HIGH_TOPS_UNDER",
    "OUTFIT_BLACK_CANVAS_SNEAKERS_UNDER",
    "OUTFIT_WHITE_LOW_HEELS_UNDER",
    "OUTFIT_HOOKER_BOOTS_UNDER",
    "OUTFIT_SANDALS_WHITE_SOCKS_UNDER",
    "OUTFIT_KIDS_SUPER_HERO_BOOTS_UNDER",
    "OUTFIT_BUNNY_SLIPPERS_UNDER",
    "OUTFIT_KNIGHT_BOOTS_UNDER",
    "OUTFIT_BARE_FEET_HOLLIN_UNDER",
    "OUTFIT_FLIP_FLOPS_UNDER",
    "OUTFIT_BLACK_MILITARY_BOOTS_UNDER",
    "OUTFIT_CLEATS_UNDER",
    "OUTFIT_BLACK_DRESS_SHOES_UNDER",
    "OUTFIT_WHITE_COWBOY_BOOTS_UNDER",
    "OUTFIT_BLACK_COWBOY_BOOTS_UNDER",
    "OUTFIT_WHITE_TENNIS_SHOES_SOCKS_UNDER",
    "OUTFIT_DEFAULT_UNDER",
    "OUTFIT_COWBOY_UNDER",
    "OUTFIT_NAKED_UNDER",
    "OUTFIT_VOLTBOY_UNDER",
    "OUTFIT_MALLPATROL_UNDER",
    "OUTFIT_KXR_UNDER",
    "OUTFIT_VOSK_UNDER",
    "OUTFIT_BRASSWING_UNDER",
    "OUTFIT_PELLOR_UNDER",
    "OUTFIT_BILLYBOB_UNDER",
    "OUTFIT_KNIGHT_ARMOUR",
    "OUTFIT_KXR_FAN",
    "OUTFIT_SHOCK_COLLAR",
    "",  // 144: an outfit of a downloadable pack, unnamed in the base table
    "",  // 145: an outfit of a downloadable pack, unnamed in the base table
    "",  // 146: an outfit of a downloadable pack, unnamed in the base table
    "",  // 147: an outfit of a downloadable pack, unnamed in the base table
    "OUTFIT_DEMO_FIRST_DEFAULT",
    "OUTFIT_SECOND_DEMO_DEFAULT",
    "OUTFIT_COOP_DEFAULT",
    "OUTFIT_KXR_YELLOW",
    "OUTFIT_CHAMPIONS_JACKET",
    "OUTFIT_BOWLING_SHIRT_JEANS",
    "OUTFIT_DINER_WAITRESS_OUTFIT",
    "OUTFIT_GREASY_OVERALL_PLAID_SHIRT",
    "OUTFIT_HUNTING_JACKET_ORANGE_VEST",
    "OUTFIT_CHAMPIONS_JACKET2",
    "OUTFIT_COOP_DEFAULT_UNDER",
};
// Ties the list to the first downloadable index. GetOutfitName reads the array for any index below
// FIRST_DLC_OUTFIT, so a name added or removed without moving that constant stops the build. A
// name's position is its outfit index, so order matters as well.
static_assert(sizeof(BASE_OUTFIT_NAMES) / sizeof(BASE_OUTFIT_NAMES[0]) == cClothingTable::FIRST_DLC_OUTFIT);

}  // namespace

tOutfitEntry::tOutfitEntry() {
    // Fills text and hash together so that they agree from the start. ResetDlcOutfits relies on
    // this constructor to clear an entry.
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        mPartHashes[part] = HashName(NONE_PART);
        mParts[part].Set(NONE_PART);
    }
}

const tOutfitEntry* cClothingTable::GetEntry(int32_t index) const {
    return index >= 0 && index < NUM_OUTFITS ? &mEntries[index] : nullptr;
}

// Changes made through this pointer do not touch mCount, which only ParseOutfits and
// ResetDlcOutfits adjust.
tOutfitEntry* cClothingTable::GetEntry(int32_t index) {
    return index >= 0 && index < NUM_OUTFITS ? &mEntries[index] : nullptr;
}

// Knows only the built-in names. For 159 to 190 it gives the placeholder even after a pack has
// registered there; GetName is the one that sees registered names.
const char* cClothingTable::GetOutfitName(int32_t index) {
    if (index < 0 || index >= NUM_OUTFITS) return nullptr;
    return index < FIRST_DLC_OUTFIT ? BASE_OUTFIT_NAMES[index] : DLC_NOT_LOADED;
}

int32_t cClothingTable::FindByName(const char* name) {
    // An empty name would match the unnamed pack outfits.
    if (name == nullptr || name[0] == '\0') return -1;
    // A linear search through the built-in names, so a registered downloadable name is not found
    // here; Find covers those.
    for (int32_t index = 0; index < NUM_OUTFITS; ++index)
        if (std::strcmp(GetOutfitName(index), name) == 0) return index;
    return -1;
}

// Accepts up to 31 characters and refuses 32. Length 0 passes, so a caller that needs a non-empty
// name must check that itself, as ParseOutfits does.
bool IsValidClothingSuffix(const char* text, int32_t length) {
    if (text == nullptr || length < 0 || length > MAX_CLOTHING_SUFFIX_LENGTH) return false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Plain ASCII ranges keep the result independent of the locale. Dots, slashes and blanks
        // fall outside them, so a suffix cannot carry a path or an extension into the file name
        // made from it.
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

// Registered names come first, the built-in table second. With three outfits registered, 159 to
// 161 come from mDlcNames and 162 falls through to the placeholder.
const char* cClothingTable::GetName(int32_t index) const {
    if (index >= FIRST_DLC_OUTFIT && index < FIRST_DLC_OUTFIT + mDlcCount)
        return mDlcNames[index - FIRST_DLC_OUTFIT].GetText();
    return GetOutfitName(index);
}

int32_t cClothingTable::Find(const char* name, int32_t length) const {
    // Whole names only: a cut or empty token must not match a longer name that begins with it.
    if (name == nullptr || length <= 0) return -1;
    for (int32_t index = 0; index < NUM_OUTFITS; ++index) {
        // Not null here, because the loop stays inside the table.
        const char* candidate = GetName(index);
        // The text need not be terminated, so only length characters are compared, and the
        // candidate must then end at that point. For the token OUTFIT_KXR (10 characters) the
        // first ten of OUTFIT_KXR_FAN match, but candidate[10] is '_', so the search goes on. The
        // end test must come second: only after a match is candidate[length] known to lie within
        // the string.
        if (std::strncmp(candidate, name, static_cast<size_t>(length)) == 0 && candidate[length] == '\0') return index;
    }
    return -1;
}

int32_t cClothingTable::RegisterDlcOutfit(const char* name) {
    // Duplicates are not looked for: a name registered twice takes two slots, and Find returns the
    // lower one.
    if (name == nullptr || name[0] == '\0' || mDlcCount >= NUM_DLC_OUTFITS) return -1;
    const size_t length = std::strlen(name);
    // Leaves room for the terminator. A longer name is refused rather than cut, because Find
    // compares whole names and would never match a shortened one.
    if (length >= static_cast<size_t>(cStringName::LONG_ENTRY_SIZE)) return -1;
    mDlcNames[mDlcCount].Set(name, static_cast<int32_t>(length));
    // The old count gives the index and then grows: the first name gets 159, the second 160 and
    // the thirty-second 190.
    return FIRST_DLC_OUTFIT + mDlcCount++;
}

// Clears all 32 downloadable slots whether registered or not and leaves the base outfits as they
// are.
void cClothingTable::ResetDlcOutfits() {
    for (int32_t i = 0; i < NUM_DLC_OUTFITS; ++i) {
        mDlcNames[i].Set("");
        tOutfitEntry& entry = mEntries[FIRST_DLC_OUTFIT + i];
        // Has to read mDefined before the entry is overwritten below, or the total would keep
        // counting outfits that are gone.
        if (entry.mDefined != 0 && mCount > 0) --mCount;
        // The fresh entry is undefined again, so ParseOutfits can fill it for the next pack.
        entry = tOutfitEntry();
    }
    mDlcCount = 0;
}

namespace {

// One comma-separated cell of a line, blanks around it cut.
struct tCell {
    // Points into the parsed text and is not terminated, so it must be used with mLength and only
    // while that text exists.
    const char* mText = nullptr;
    int32_t mLength = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits [line, end) into at most capacity cells; returns the number found.
int32_t SplitCells(const char* line, const char* end, tCell* cells, int32_t capacity) {
    // Cells are views into the line; nothing is copied. At capacity the rest of the line is
    // ignored, so extra columns do no harm.
    int32_t count = 0;
    const char* p = line;
    while (count < capacity) {
        const char* start = p;
        while (p < end && *p != ',') ++p;
        const char* stop = p;
        while (start < stop && IsBlank(*start)) ++start;
        while (stop > start && IsBlank(stop[-1])) --stop;
        // A cell of blanks alone ends with length 0, the same as an empty one.
        cells[count++] = {start, static_cast<int32_t>(stop - start)};
        // Checked before stepping over the comma, so a trailing comma yields one more, empty cell:
        // "a,b," gives three. An empty line gives a single empty cell.
        if (p >= end) break;
        ++p;  // the comma
    }
    return count;
}

}  // namespace

// Reads line by line and fills an entry only after the whole line has passed its checks.
// Downloadable names must be registered first, since a line is matched to its index by name.
// Returns the number defined by this call, while mCount keeps the running total.
int32_t cClothingTable::ParseOutfits(const char* text, uint32_t length, uint8_t source) {
    if (text == nullptr) return 0;
    constexpr int32_t COLUMNS = 2 + tOutfitEntry::NUM_PARTS;
    const char* p = text;
    const char* const end = text + length;
    int32_t defined = 0;
    // A null character ends the text even when length reaches further.
    while (p < end && *p != '\0') {
        const char* line = p;
        while (p < end && *p != '\n' && *p != '\0') ++p;
        const char* lineEnd = p;
        // The newline is passed before any check can skip the line; otherwise a continue would
        // return to the same spot.
        if (p < end && *p == '\n') ++p;
        // Files with Windows line ends would otherwise carry the '\r' into the last suffix, which
        // the name rule would refuse.
        if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
        // Only a '#' in the very first column counts; one after a blank is read as part of the
        // outfit name.
        if (line < lineEnd && *line == '#') continue;
        tCell cells[COLUMNS];
        const int32_t count = SplitCells(line, lineEnd, cells, COLUMNS);
        bool complete = count == COLUMNS && cells[0].mLength > 0;
        // Starts at 2 because column 1 is ignored and may be empty.
        for (int32_t c = 2; c < count && complete; ++c) complete = cells[c].mLength > 0;
        // Ends the reading instead of skipping, so a blank line closes the list and nothing after
        // it is read.
        if (!complete) break;
        const int32_t index = Find(cells[0].mText, cells[0].mLength);
        // The first definition wins, within one file and across files, so the order in which files
        // are parsed decides which source an outfit keeps.
        if (index < 0 || mEntries[index].mDefined != 0) continue;
        bool valid = true;
        // All seven suffixes are checked before the first is stored, so a refused line never
        // leaves a half-filled entry.
        for (int32_t c = 2; c < COLUMNS && valid; ++c) valid = IsValidClothingSuffix(cells[c].mText, cells[c].mLength);
        if (!valid) {
            dbLog("cClothingTable: outfit %.*s names a part that is not a clothing name; the line is skipped\n",
                  cells[0].mLength, cells[0].mText);
            continue;
        }
        tOutfitEntry& entry = mEntries[index];
        for (int32_t part = 0; part < tOutfitEntry::NUM_PARTS; ++part) {
            const tCell& cell = cells[2 + part];
            // Terminated at the token's end, so the name never picks up the rest of the line.
            char suffix[MAX_CLOTHING_SUFFIX_LENGTH + 1];
            // Fits because the check above limits each cell to 31 characters, which leaves the
            // last of the 32 bytes for the terminator.
            std::memcpy(suffix, cell.mText, static_cast<size_t>(cell.mLength));
            suffix[cell.mLength] = '\0';
            entry.mParts[part].Set(suffix);
            entry.mPartHashes[part] = HashName(suffix);
        }
        // Set after all parts are stored; from here on later lines for this outfit are skipped.
        entry.mDefined = 1;
        entry.mSource = source;
        ++mCount;
        ++defined;
    }
    return defined;
}
