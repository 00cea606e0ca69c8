// The recipe tables, in their start state before any code runs (constant initialisation), the juice
// recipe reader and the station's small rules.
#include "source/common/ai/environmentmanager/combostation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"

constinit tComboRecipeTable<COMBO_RECIPE_COUNT> gComboRecipeTable;
constinit tComboRecipeTable<JUICE_RECIPE_COUNT> gJuiceRecipeTable;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

const char* SkipToLineEnd(const char* p) {
    while (*p != '\0' && !IsLineEnd(*p)) ++p;
    return p;
}

struct tToken {
    const char* mText = "";
    int32_t mLength = 0;
};

// One token: a quoted run of printable characters, or a run up to whitespace or a comma. A "//"
// where a token starts makes the rest of the line a comment.
const char* ReadToken(const char* p, tToken* token) {
    for (;;) {
        p = SkipSpace(p);
        if (p[0] == '/' && p[1] == '/') {
            p = SkipToLineEnd(p);
            continue;
        }
        break;
    }
    if (*p == '"') {
        const char* start = ++p;
        while (*p != '"' && *p >= ' ' && *p <= '~') ++p;
        token->mText = start;
        token->mLength = static_cast<int32_t>(p - start);
        if (*p == '"') ++p;
        return p;
    }
    const char* start = p;
    while (*p != '\0' && *p != ',' && !IsSpace(*p)) ++p;
    token->mText = start;
    token->mLength = static_cast<int32_t>(p - start);
    return p;
}

// The decimal number the token begins with; anything else (or out of range) gives 0.
float TokenNumber(const tToken& token) {
    char digits[48];
    int32_t length = 0;
    while (length < token.mLength && length < static_cast<int32_t>(sizeof(digits)) - 1 &&
           std::strchr("0123456789+-.eE", token.mText[length]) != nullptr) {
        digits[length] = token.mText[length];
        ++length;
    }
    digits[length] = '\0';
    const float value = std::strtof(digits, nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

// Behind a name or the fourth number: on to the next whitespace character, then over one comma.
const char* SkipFieldEnd(const char* p) {
    while (*p != '\0' && !IsSpace(*p)) ++p;
    if (*p == ',') ++p;
    return p;
}

const char* ReadName(const char* p, uint32_t* hash, bool* empty) {
    tToken token;
    p = ReadToken(p, &token);
    *empty = token.mLength == 0;
    *hash = HashName(token.mText, token.mLength);
    return SkipFieldEnd(p);
}

// Four numbers; the first three may carry their comma directly behind them.
const char* ReadRotation(const char* p, QUAT* rotation) {
    float values[4];
    for (int32_t i = 0; i < 4; ++i) {
        tToken token;
        p = ReadToken(p, &token);
        values[i] = TokenNumber(token);
        if (i < 3) {
            if (*p == ',') ++p;
        } else {
            p = SkipFieldEnd(p);
        }
    }
    *rotation = QUAT(values[0], values[1], values[2], values[3]);
    return p;
}

}  // namespace

void ReadJuiceRecipes(const char* text, int32_t* count, int32_t capacity, tComboRecipe* table) {
    if (text == nullptr || *text == '\0') return;
    *count = 0;
    const char* p = text;
    while (*count < capacity) {
        p = SkipSpace(p);
        if (*p == '\0') return;
        if (*p == '#') {
            p = SkipToLineEnd(p);
            continue;
        }
        tComboRecipe recipe;
        bool emptyResult = false, emptyA = false, emptyB = false;
        p = ReadName(p, &recipe.mResult, &emptyResult);
        if (emptyResult) return;
        p = ReadName(p, &recipe.mIngredientA, &emptyA);
        p = ReadRotation(p, &recipe.mRotationA);
        p = ReadName(p, &recipe.mIngredientB, &emptyB);
        // The last number keeps its comma: it closes the row.
        for (int32_t i = 0; i < 4; ++i) {
            tToken token;
            p = ReadToken(p, &token);
            (&recipe.mRotationB.x)[i] = TokenNumber(token);
            if (i < 3 && *p == ',') ++p;
        }
        p = SkipSpace(p);
        if (*p != ',' || emptyA || emptyB) {
            dbLog("%s: recipe row %d is malformed; the rows after it are not read\n", JUICE_RECIPE_FILE, *count + 1);
            return;
        }
        p = SkipToLineEnd(p + 1);
        table[(*count)++] = recipe;
    }
}

void LoadJuiceRecipeTable() {
    if (gJuiceRecipeTable.mLoaded) return;
    gJuiceRecipeTable.ResetIfNotLoaded();
    // A missing file leaves the table empty and still counts as loaded: every pair then makes
    // "RandomizerJuice".
    gJuiceRecipeTable.mLoaded = true;
    if (!cDataFileManager::HasInstance()) return;
    char* text = cDataFileManager::Instance()->LoadFile(JUICE_RECIPE_FILE, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) return;
    ReadJuiceRecipes(text, &gJuiceRecipeTable.mCount, JUICE_RECIPE_COUNT, gJuiceRecipeTable.mRecipes);
    operator delete[](text);
}

namespace {

// The rotation of an alternative first ingredient that no ordinary record uses.
QUAT FallbackIngredientRotation(uint32_t name) {
    struct tFallback {
        uint32_t mName;
        QUAT mRotation;
    };
    static constexpr tFallback FALLBACKS[] = {
        {HashName("M16"), QUAT(0.5f, -0.5f, -0.5f, 0.5f)},
        {HashName("BroomHandle"), QUAT(0.0f, 0.0f, 0.70710677f, 0.70710677f)},
        {HashName("BingoBall_broken"), QUAT(0.0f, 0.0f, 0.0f, 1.0f)},
        {HashName("GiantStuffedBear_dmg"), QUAT(0.0f, 1.0f, 0.0f, 0.0f)},
    };
    for (const tFallback& fallback : FALLBACKS)
        if (fallback.mName == name) return fallback.mRotation;
    return QUAT();
}

}  // namespace

void BuildComboRecipes(const tComboCardRecipe* cards, int32_t cardCount, tComboRecipeTable<COMBO_RECIPE_COUNT>* table) {
    bool alternative[COMBO_RECIPE_COUNT] = {};
    int32_t count = 0;
    bool full = false;
    for (int32_t i = 0; i < cardCount && count < COMBO_RECIPE_COUNT && !full; ++i) {
        const tComboCardRecipe& card = cards[i];
        if (card.mResult == 0) continue;
        table->mRecipes[count++] = {card.mResult, card.mWeapon1, card.mWeapon2, card.mRotation1, card.mRotation2};
        for (const uint32_t alt : {card.mAltItem, card.mAltItem2}) {
            if (alt == 0) continue;
            if (count >= COMBO_RECIPE_COUNT) {
                full = true;
                break;
            }
            alternative[count] = true;
            table->mRecipes[count++] = {card.mResult, alt, card.mWeapon2, QUAT(), card.mRotation2};
        }
    }
    table->mCount = count;
    for (int32_t i = 0; i < count; ++i) {
        if (!alternative[i]) continue;
        tComboRecipe& recipe = table->mRecipes[i];
        const QUAT* lent = nullptr;
        for (int32_t j = 0; j < count && lent == nullptr; ++j) {
            if (j == i || alternative[j]) continue;
            const tComboRecipe& other = table->mRecipes[j];
            if (other.mIngredientA == recipe.mIngredientA) lent = &other.mRotationA;
            else if (other.mIngredientB == recipe.mIngredientA) lent = &other.mRotationB;
        }
        recipe.mRotationA = lent != nullptr ? *lent : FallbackIngredientRotation(recipe.mIngredientA);
    }
}

QUAT GetIngredientRotation(const tComboRecipeTable<COMBO_RECIPE_COUNT>& table, uint32_t name) {
    for (const tComboRecipe& recipe : table.mRecipes) {
        if (recipe.mIngredientA == name) return recipe.mRotationA;
        if (recipe.mIngredientB == name) return recipe.mRotationB;
    }
    return QUAT();
}

uint32_t FindRecipeResult(const tComboRecipe* table, int32_t count, uint32_t a, uint32_t b) {
    for (int32_t i = 0; i < count; ++i) {
        const tComboRecipe& recipe = table[i];
        if ((recipe.mIngredientA == a && recipe.mIngredientB == b) ||
            (recipe.mIngredientA == b && recipe.mIngredientB == a))
            return recipe.mResult;
    }
    return gRandomizerJuiceHash;
}

int32_t FindFreeSlot(uint32_t occupied, int32_t slotCount) {
    if (slotCount > COMBO_STATION_MAX_SLOTS) slotCount = COMBO_STATION_MAX_SLOTS;
    for (int32_t slot = slotCount - 1; slot >= 0; --slot)
        if ((occupied & (1u << slot)) == 0) return slot;
    return -1;
}

tComboDropPlace ComputeComboDropPlace(const COORD3& stand, const COORD3& icon, const COORD3& forward) {
    constexpr float DROP_DISTANCE = 1.9812241f;
    constexpr float DROP_RAISE = 0.6f;
    float dx = stand.x - icon.x, dz = stand.z - icon.z;
    float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 1e-6f)) {
        dx = forward.x;
        dz = forward.z;
        length = std::sqrt(dx * dx + dz * dz);
        if (!(length > 1e-6f)) {
            dx = 0.0f;
            dz = 1.0f;
            length = 1.0f;
        }
    }
    dx /= length;
    dz /= length;
    tComboDropPlace place;
    place.mPosition = COORD3(stand.x + DROP_DISTANCE * dx, stand.y + DROP_RAISE, stand.z + DROP_DISTANCE * dz);
    place.mHeading = std::atan2(dx, dz);
    return place;
}

cComboStation::cComboStation(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) {
    for (tParentLink& slot : mSlots) slot.Clear();
    Reset();
}

void cComboStation::Init() {
    // The workbench table needs the combo cards and is filled by the global asset load.
    LoadJuiceRecipeTable();
}

void cComboStation::Reset() {
    mDefinition = nullptr;
    mBusy = false;
    mBuildState = 0;
    mEffectHandle = -1;
    mHeatTime = 0.0f;
    gComboRecipeTable.ResetIfNotLoaded();
    gJuiceRecipeTable.ResetIfNotLoaded();
    mPromptTextId = 0;
    mAccessState = ACCESS_FREE;
    mPromptAlpha = 1.0f;
    mSlotCount = 2;
}

void cComboStation::Update(float seconds) {
    if (GetStationType() == TYPE_STOVE) UpdateStove(seconds);
}

const cBaseItem* cComboStation::SetItemDefinition(const cBaseItem* definition) {
    if (const cComboStationItem* station = AsItem<cComboStationItem>(definition)) {
        mDefinition = station;
        mSlotCount = station->mPropType == TYPE_STOVE ? 1 : 2;
        ReleaseAllSlots();
    }
    return cDynamicPropExtension::SetItemDefinition(definition);
}

void cComboStation::AttachProp(int32_t slot, cDynamicProp* prop) {
    if (slot < 0 || slot >= COMBO_STATION_MAX_SLOTS) return;
    mSlots[slot].mChild.SetProp(prop);
}

void cComboStation::DetachProp(int32_t slot) {
    if (slot < 0 || slot >= COMBO_STATION_MAX_SLOTS) return;
    mSlots[slot].mChild.Clear();
}

int32_t cComboStation::GetStationType() const { return mDefinition != nullptr ? mDefinition->mPropType : 0; }

cDynamicProp* cComboStation::GetSlotProp(int32_t slot) const {
    if (slot < 0 || slot >= COMBO_STATION_MAX_SLOTS) return nullptr;
    return mSlots[slot].mChild.GetProp();
}

int32_t cComboStation::CountItems() const {
    int32_t count = 0;
    for (int32_t slot = 0; slot < mSlotCount; ++slot) count += GetSlotProp(slot) != nullptr ? 1 : 0;
    return count;
}

int32_t cComboStation::FindFreeSlot() const {
    uint32_t occupied = 0;
    for (int32_t slot = 0; slot < mSlotCount; ++slot)
        if (GetSlotProp(slot) != nullptr) occupied |= 1u << slot;
    return ::FindFreeSlot(occupied, mSlotCount);
}

void cComboStation::OnItemPlaced(int32_t slot, cDynamicProp* item) {
    if (slot < 0 || slot >= mSlotCount || item == nullptr) return;
    AttachProp(slot, item);
    if (GetStationType() == TYPE_STOVE && item->mItemDefHash == gPanHash) mHeatTime = PAN_HEAT_SECONDS;
}

void cComboStation::ReleaseSlot(int32_t slot) {
    if (slot < 0 || slot >= mSlotCount) return;
    DetachProp(slot);
}

void cComboStation::ReleaseAllSlots() {
    for (int32_t slot = 0; slot < mSlotCount; ++slot) ReleaseSlot(slot);
}

bool cComboStation::UpdateStove(float seconds) {
    cDynamicProp* pan = GetSlotProp(0);
    if (CountItems() != 1 || pan == nullptr || pan->mItemDefHash != gPanHash || !(mHeatTime > 0.0f)) return false;
    mHeatTime -= seconds;
    // The host alone finishes the heating, and not while a remote player uses the stove.
    return mHeatTime < 0.0f && mAccessState != ACCESS_REMOTE;
}
