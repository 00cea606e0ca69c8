// The recipe tables, in their start state before any code runs (constant initialisation), the juice
// recipe reader and the station's small rules.
#include "source/common/ai/environmentmanager/combostation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// Runs the stations where a player joins two props into a new one (workbench, blender) or heats a
// pan (stove). Combine takes the player's action, checks the held prop and broadcasts what should
// happen; the slots and flags then change in methods such as OnItemPlaced, OnPanHeated,
// OnCombinationCreated and OnMixComplete. Update carries the timed part: heating, the blender's
// animation and the workbench's build states. Results come from two global tables shared by all
// stations, keyed by name hashes, which have to be loaded before a pair is looked up.
constinit tComboRecipeTable<COMBO_RECIPE_COUNT> gComboRecipeTable;
constinit tComboRecipeTable<JUICE_RECIPE_COUNT> gJuiceRecipeTable;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The terminating zero is not whitespace, so the scan ends with the text and needs no length.
const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

// Stops on the line end itself, not behind it; the next SkipSpace steps over it.
const char* SkipToLineEnd(const char* p) {
    while (*p != '\0' && !IsLineEnd(*p)) ++p;
    return p;
}

// A view into the text being read. It is not zero-terminated, so nothing past mLength belongs to
// it, and the text has to outlive it. Length 0 means that no token was found.
struct tToken {
    const char* mText = "";
    int32_t mLength = 0;
};

// One token: a quoted run of printable characters, or a run up to whitespace or a comma. A "//"
// where a token starts makes the rest of the line a comment.
const char* ReadToken(const char* p, tToken* token) {
    // Loops because several comment lines, with blank lines between them, may stand before the
    // token.
    for (;;) {
        p = SkipSpace(p);
        if (p[0] == '/' && p[1] == '/') {
            p = SkipToLineEnd(p);
            continue;
        }
        break;
    }
    // The quotes stay out of the token, and a name inside them may hold spaces and commas: "a, b"
    // gives four characters. A line end also ends the run, so a missing closing quote cannot
    // swallow the next row.
    if (*p == '"') {
        const char* start = ++p;
        while (*p != '"' && *p >= ' ' && *p <= '~') ++p;
        token->mText = start;
        token->mLength = static_cast<int32_t>(p - start);
        if (*p == '"') ++p;
        return p;
    }
    // A bare token leaves its comma unread: for 0.5, the token is 0.5 and the returned pointer
    // stands on the comma, which the caller has to step over. Standing on a comma at the start
    // gives an empty token and no progress.
    const char* start = p;
    while (*p != '\0' && *p != ',' && !IsSpace(*p)) ++p;
    token->mText = start;
    token->mLength = static_cast<int32_t>(p - start);
    return p;
}

// The decimal number the token begins with; anything else (or out of range) gives 0.
float TokenNumber(const tToken& token) {
    // strtof needs a terminated string and a token is not one, so the digits are copied first. The
    // buffer takes 47 characters plus the terminator; a longer number is cut.
    char digits[48];
    int32_t length = 0;
    // Copying stops at the first character that cannot belong to a decimal number: 0.5f copies
    // 0.5, while nan copies nothing and ends as 0.
    while (length < token.mLength && length < static_cast<int32_t>(sizeof(digits)) - 1 &&
           std::strchr("0123456789+-.eE", token.mText[length]) != nullptr) {
        digits[length] = token.mText[length];
        ++length;
    }
    digits[length] = '\0';
    const float value = std::strtof(digits, nullptr);
    // A number too large for a float, such as 1e99, comes back as infinity; 0 takes its place so
    // that no rotation holds a non-finite part.
    return std::isfinite(value) ? value : 0.0f;
}

// Behind a name or the fourth number: on to the next whitespace character, then over one comma.
const char* SkipFieldEnd(const char* p) {
    while (*p != '\0' && !IsSpace(*p)) ++p;
    if (*p == ',') ++p;
    return p;
}

// Reports an empty name separately, because the hash of an empty token is still a hash and does
// not show the difference. Whitespace has to follow the comma behind a name, since SkipFieldEnd
// runs up to the next whitespace.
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
        // For 0, 0, 0, 1, the first three commas are stepped over one by one here, and a missing
        // comma is accepted as long as whitespace parts the numbers.
        if (i < 3) {
            if (*p == ',') ++p;
        } else {
            // The next field is a name, so everything up to the whitespace behind the fourth
            // number is passed, its comma included.
            p = SkipFieldEnd(p);
        }
    }
    *rotation = QUAT(values[0], values[1], values[2], values[3]);
    return p;
}

}  // namespace

// Reads rows of the form: result, ingredient A, four numbers, ingredient B, four numbers and a
// closing comma, for example R, A, 0, 0, 0, 1, B, 0, 0, 0, 1, with the last comma required. The
// count grows by one with each complete row, so the records below it are valid however the reading
// ends.
void ReadJuiceRecipes(const char* text, int32_t* count, int32_t capacity, tComboRecipe* table) {
    // Without text the count keeps its old value; with text it restarts at 0.
    if (text == nullptr || *text == '\0') return;
    *count = 0;
    const char* p = text;
    // Rows beyond the capacity are left unread, without a message.
    while (*count < capacity) {
        p = SkipSpace(p);
        if (*p == '\0') return;
        // A # is a comment just at the start of a row; ReadToken handles the // form in front of
        // any field.
        if (*p == '#') {
            p = SkipToLineEnd(p);
            continue;
        }
        tComboRecipe recipe;
        bool emptyResult = false, emptyA = false, emptyB = false;
        p = ReadName(p, &recipe.mResult, &emptyResult);
        // No name is left here when a // comment ends the text, so this counts as a normal end and
        // is not logged.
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
        // The closing comma proves that the row had its full set of fields. A row that fails here
        // ends the whole reading, but the rows stored before it stay in use.
        if (*p != ',' || emptyA || emptyB) {
            dbLog("%s: recipe row %d is malformed; the rows after it are not read\n", JUICE_RECIPE_FILE, *count + 1);
            return;
        }
        // Whatever follows the closing comma on the line is ignored. The record is stored after
        // all checks, so a malformed row leaves nothing half filled in the table.
        p = SkipToLineEnd(p + 1);
        table[(*count)++] = recipe;
    }
}

void LoadJuiceRecipeTable() {
    // The file is read once; later stations that come through Init find the flag set and return.
    if (gJuiceRecipeTable.mLoaded) return;
    gJuiceRecipeTable.ResetIfNotLoaded();
    // A missing file leaves the table empty and still counts as loaded: every pair then makes
    // "RandomizerJuice".
    gJuiceRecipeTable.mLoaded = true;
    if (!cDataFileManager::HasInstance()) return;
    char* text = cDataFileManager::Instance()->LoadFile(JUICE_RECIPE_FILE, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) return;
    ReadJuiceRecipes(text, &gJuiceRecipeTable.mCount, JUICE_RECIPE_COUNT, gJuiceRecipeTable.mRecipes);
    // The recipes hold hashes and numbers, no pointers into the text, so the buffer can go as soon
    // as the rows are read.
    operator delete[](text);
}

namespace {

// The rotation of an alternative first ingredient that no ordinary record uses.
QUAT FallbackIngredientRotation(uint32_t name) {
    struct tFallback {
        uint32_t mName;
        QUAT mRotation;
    };
    // BuildComboRecipes turns to this list after searching the ordinary records for the same name,
    // so an entry here has no effect for an item that some ordinary record already rotates.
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

// Turns each card into one record for its two weapons plus one for each alternative first weapon.
// A card with result R, weapons A and B and a single alternative C gives (R, A, B) and (R, C, B).
// Cards carry no rotation for their alternatives, so a second pass borrows one from an ordinary
// record that uses the same item.
void BuildComboRecipes(const tComboCardRecipe* cards, int32_t cardCount, tComboRecipeTable<COMBO_RECIPE_COUNT>* table) {
    // Marks the records made from alternatives. Their first rotation is still a placeholder during
    // the second pass, so they must not lend it to others.
    bool alternative[COMBO_RECIPE_COUNT] = {};
    int32_t count = 0;
    bool full = false;
    for (int32_t i = 0; i < cardCount && count < COMBO_RECIPE_COUNT && !full; ++i) {
        const tComboCardRecipe& card = cards[i];
        // CollectComboCards leaves such blank entries for cards without a result.
        if (card.mResult == 0) continue;
        table->mRecipes[count++] = {card.mResult, card.mWeapon1, card.mWeapon2, card.mRotation1, card.mRotation2};
        for (const uint32_t alt : {card.mAltItem, card.mAltItem2}) {
            if (alt == 0) continue;
            if (count >= COMBO_RECIPE_COUNT) {
                full = true;
                break;
            }
            // The mark has to be set before count moves on, as both use the same index.
            alternative[count] = true;
            table->mRecipes[count++] = {card.mResult, alt, card.mWeapon2, QUAT(), card.mRotation2};
        }
    }
    table->mCount = count;
    // This waits until all records exist, because the lending record may come from a later card
    // than the borrowing one.
    for (int32_t i = 0; i < count; ++i) {
        if (!alternative[i]) continue;
        tComboRecipe& recipe = table->mRecipes[i];
        const QUAT* lent = nullptr;
        for (int32_t j = 0; j < count && lent == nullptr; ++j) {
            if (j == i || alternative[j]) continue;
            const tComboRecipe& other = table->mRecipes[j];
            // The first ordinary record with the item wins, whichever side the item is on: if C is
            // the second ingredient there, its second rotation is lent.
            if (other.mIngredientA == recipe.mIngredientA) lent = &other.mRotationA;
            else if (other.mIngredientB == recipe.mIngredientA) lent = &other.mRotationB;
        }
        recipe.mRotationA = lent != nullptr ? *lent : FallbackIngredientRotation(recipe.mIngredientA);
    }
}

// Writes one entry for each card index, blank ones included, so an entry's place matches its
// card's index. Without an item manager or tracker it returns 0 and leaves the array untouched.
int32_t CollectComboCards(tComboCardRecipe* cards, int32_t capacity) {
    cItemManager* items = cItemManager::Instance();
    cComboCardTracker* tracker = items != nullptr ? items->GetComboCardTracker() : nullptr;
    if (tracker == nullptr) return 0;
    int32_t count = 0;
    for (int32_t index = 0; index < cComboCardTracker::CARD_COUNT && count < capacity; ++index) {
        tComboCardRecipe& recipe = cards[count++];
        // Cleared before the lookups, so that a card without an entry or result keeps a result of
        // 0, which BuildComboRecipes skips.
        recipe = tComboCardRecipe();
        const cComboCardTracker::tCardEntry* entry = tracker->GetEntry(index);
        const auto* card = entry != nullptr ? static_cast<const cComboCardItem*>(entry->mCard) : nullptr;
        const cBaseItem* result = card != nullptr ? card->GetResultItem() : nullptr;
        if (result == nullptr) continue;
        recipe.mResult = result->GetNameHash();
        recipe.mWeapon1 = card->mWeapon1Hash;
        recipe.mWeapon2 = card->mWeapon2Hash;
        // An empty alternative adds no record.
        recipe.mAltItem = card->mAltItem.GetLength() != 0 ? card->mAltItemHash : 0;
        recipe.mAltItem2 = card->mAltItem2.GetLength() != 0 ? card->mAltItem2Hash : 0;
        recipe.mRotation1 = card->mComboStationRotation1;
        recipe.mRotation2 = card->mComboStationRotation2;
    }
    return count;
}

// The partner is not known here, so an item used in several recipes lies the same way for all of
// them: the earliest record that names it decides. A name found nowhere gives a default QUAT.
QUAT GetIngredientRotation(const tComboRecipeTable<COMBO_RECIPE_COUNT>& table, uint32_t name) {
    for (const tComboRecipe& recipe : table.mRecipes) {
        if (recipe.mIngredientA == name) return recipe.mRotationA;
        if (recipe.mIngredientB == name) return recipe.mRotationB;
    }
    return QUAT();
}

// The order of the two names does not matter, and the earliest matching record wins. A pair
// without a record, or an empty table, gives the randomizer juice, so the return value never shows
// a miss; FormsComboRecipe answers that question.
uint32_t FindRecipeResult(const tComboRecipe* table, int32_t count, uint32_t a, uint32_t b) {
    for (int32_t i = 0; i < count; ++i) {
        const tComboRecipe& recipe = table[i];
        if ((recipe.mIngredientA == a && recipe.mIngredientB == b) ||
            (recipe.mIngredientA == b && recipe.mIngredientB == a))
            return recipe.mResult;
    }
    return gRandomizerJuiceHash;
}

// Takes the highest free slot first. With two slots, an empty station (mask 0) gives slot 1, mask
// 2 then gives slot 0, and mask 3 gives -1. The first item placed on a workbench or in a blender
// therefore sits in slot 1.
int32_t FindFreeSlot(uint32_t occupied, int32_t slotCount) {
    if (slotCount > COMBO_STATION_MAX_SLOTS) slotCount = COMBO_STATION_MAX_SLOTS;
    for (int32_t slot = slotCount - 1; slot >= 0; --slot)
        if ((occupied & (1u << slot)) == 0) return slot;
    return -1;
}

// Finds a place beyond the stand point, on the side away from the icon. With stand (3, 0, 5) and
// icon (3, 0, 3) the direction is (0, 1), the place about (3, 0.6, 6.98) and the heading 0. Height
// plays no part in the direction.
tComboDropPlace ComputeComboDropPlace(const COORD3& stand, const COORD3& icon, const COORD3& forward) {
    constexpr float DROP_DISTANCE = 1.9812241f;
    constexpr float DROP_RAISE = 0.6f;
    float dx = stand.x - icon.x, dz = stand.z - icon.z;
    float length = std::sqrt(dx * dx + dz * dz);
    // Stand and icon one above the other give no direction, so the station's forward takes over.
    // The negated comparison also catches a length that is not a number.
    if (!(length > 1e-6f)) {
        dx = forward.x;
        dz = forward.z;
        length = std::sqrt(dx * dx + dz * dz);
        // A forward without a horizontal part leaves +z as the last resort, so the division below
        // never meets a length near zero.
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
    // Headings count from +z towards +x: a direction of (1, 0) gives a quarter turn.
    place.mHeading = std::atan2(dx, dz);
    return place;
}

// The slots are cleared here because Reset leaves them alone.
cComboStation::cComboStation(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) {
    for (tParentLink& slot : mSlots) slot.Clear();
    Reset();
}

// The global asset load has filled the tables already; this does nothing then.
void cComboStation::Init() { LoadRecipeTables(); }

// The flag is raised even if no cards could be collected, and the table then stays empty. The item
// manager and its cards therefore have to be ready before the first call.
void cComboStation::LoadRecipeTables() {
    if (!gComboRecipeTable.mLoaded) {
        BuildComboRecipes();
        gComboRecipeTable.mLoaded = true;
    }
    LoadJuiceRecipeTable();
}

void cComboStation::BuildComboRecipes() {
    tComboCardRecipe cards[cComboCardTracker::CARD_COUNT];
    // The call below needs its :: to reach the free function, since this member hides it by having
    // the same name.
    const int32_t count = CollectComboCards(cards, cComboCardTracker::CARD_COUNT);
    ::BuildComboRecipes(cards, count, &gComboRecipeTable);
}

// Drops the definition, and with it the station type, so the station does nothing until
// SetItemDefinition runs or the caller puts the definition back. The slot links stay as they are.
void cComboStation::Reset() {
    mDefinition = nullptr;
    mBusy = false;
    mBuildState = 0;
    mEffectHandle = -1;
    mHeatTime = 0.0f;
    gComboRecipeTable.ResetIfNotLoaded();
    gJuiceRecipeTable.ResetIfNotLoaded();
    mPromptTextId = 0;
    SetAccessState(ACCESS_FREE);
    mPromptAlpha = 1.0f;
    // Two slots hold until SetItemDefinition knows the kind; a stove then gets one.
    mSlotCount = 2;
}

void cComboStation::Update(float seconds) {
    // UpdateStove stands before the host test on purpose of order: every machine has to run it to
    // count the time and show the glow, while the test limits the event alone. Swapped, the other
    // machines would stop counting.
    if (GetStationType() == TYPE_STOVE && UpdateStove(seconds) && IsHostOrOffline())
        // The host alone tells every machine that the pan is done.
        SendInteract(2, GetComboStationServices().GetPlayer(0), GetSlotProp(0), 0);
    // Before the model is ready there are no locators or animations to work with. The heating
    // above does not need them and goes on.
    if (!mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)) return;
    mOwnerProp->Update(seconds);
    UpdateCombination();
    KeepItemsOnStation();
}

const cBaseItem* cComboStation::SetItemDefinition(const cBaseItem* definition) {
    const cComboStationItem* station = AsItem<cComboStationItem>(definition);
    // A station of no known kind stays inert (the definition's load said so): without a definition it
    // neither acts nor streams.
    if (station != nullptr && station->IsKnownStationType()) {
        // Definition and slot count are set before the release, because ReleaseSlot goes by the
        // station type and ReleaseAllSlots by the count.
        mDefinition = station;
        mSlotCount = station->mPropType == TYPE_STOVE ? 1 : 2;
        ReleaseAllSlots();
    }
    return cDynamicPropExtension::SetItemDefinition(definition);
}

// Catches up on what had to wait for the model. Items put on a workbench earlier were laid at the
// station's own position and now move to the locator; a blender that became busy earlier, for
// instance through SerializeChildren, now starts its mix.
void cComboStation::OnModelReady() {
    if (GetStationType() == TYPE_WORKBENCH) {
        for (int32_t slot = 0; slot < mSlotCount; ++slot) PositionItemOnBench(GetSlotProp(slot), true, true);
        return;
    }
    if (GetStationType() != TYPE_BLENDER || !mBusy) return;
    float time = 0.0f, length = 0.0f;
    // A running animation is left alone, as starting it again would delay the end that
    // UpdateCombination waits for.
    if (GetComboStationServices().GetAnimationTimes(*mOwnerProp, &time, &length) && time > 0.0f) return;
    PlayMix();
}

void cComboStation::PlayMix() {
    // Any second key: the mix plays whatever the model's other animations are.
    mOwnerProp->PlayAnimation(BLENDER_MIX_ANIMATION, 0, 0, 0x80000001u, false);
}

void cComboStation::AttachProp(int32_t slot, cDynamicProp* prop) {
    // The limit here is the size of the array. Callers that must respect the station's own slot
    // count go through AttachItem.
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

// Bit n of the mask stands for slot n, as the free function of the same name expects.
int32_t cComboStation::FindFreeSlot() const {
    uint32_t occupied = 0;
    for (int32_t slot = 0; slot < mSlotCount; ++slot)
        if (GetSlotProp(slot) != nullptr) occupied |= 1u << slot;
    return ::FindFreeSlot(occupied, mSlotCount);
}

void cComboStation::OnItemPlaced(int32_t slot, cDynamicProp* item) { OnItemPlaced(nullptr, slot, item); }

// Links the item to the slot, then lays it out for the kind of station. The link comes first
// because StartStoveEffect looks up the pan in slot 0 to find its place.
void cComboStation::OnItemPlaced(cGameActor* actor, int32_t slot, cDynamicProp* item) {
    if (slot < 0 || slot >= mSlotCount || item == nullptr) return;
    AttachItem(slot, item);
    if (GetStationType() == TYPE_STOVE) {
        item->FreezeAll(mOwnerProp->mScene);
        PositionPanOnStove(item);
        // A cold pan starts the countdown that UpdateStove runs; a pan that is already hot gets
        // the effect at once and no countdown.
        if (item->mItemDefHash == gPanHash)
            mHeatTime = PAN_HEAT_SECONDS;
        else if (item->mItemDefHash == gPanHeatHash)
            StartStoveEffect(actor);
        PlaySound("HitHardSurface", *item, true);
    } else if (GetStationType() == TYPE_WORKBENCH) {
        PositionItemOnBench(item, true, true);
        // On the bench the item meets nothing.
        if (cPhysicsObject* body = item->GetPhysicsObject()) {
            body->mMask = 0;
            item->FreezeAll(mOwnerProp->mScene);
        }
    }
}

// Does the linking without placing the item or starting the heat timer. OnPanHeated,
// OnCombinationCreated and SerializeChildren call it directly and see to the rest themselves.
void cComboStation::AttachItem(int32_t slot, cDynamicProp* item) {
    if (slot < 0 || slot >= mSlotCount || item == nullptr) return;
    const int32_t type = GetStationType();
    if (type == TYPE_STOVE && mOwnerProp->mTransform != nullptr)
        mOwnerProp->mTransform->mFlag2 |= COMBO_FLAG2_PAN_ON_STOVE;
    if (type == TYPE_BLENDER) {
        // The second item starts the mix; every item goes out of sight inside the jug.
        if (CountItems() == 1) {
            PlayMix();
            PlaySound("Mix", *mOwnerProp, true);
        }
        item->SetHidden(true, mOwnerProp->mScene, 1);
    }
    // Linked last, because the count above must leave this item out: the first ingredient sees 0
    // items, the second sees 1 and starts the mix.
    AttachProp(slot, item);
}

// Takes back what the station shows for the item: the stove's effect, glow and flag. The item
// keeps its frozen or hidden state, which the caller has to undo where needed.
void cComboStation::ReleaseSlot(int32_t slot) {
    if (slot < 0 || slot >= mSlotCount) return;
    if (GetStationType() == TYPE_STOVE) {
        StopStoveEffect();
        mPanGlow = 0.0f;
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~COMBO_FLAG2_PAN_ON_STOVE;
    }
    DetachProp(slot);
}

void cComboStation::ReleaseAllSlots() {
    for (int32_t slot = 0; slot < mSlotCount; ++slot) ReleaseSlot(slot);
}

// Counts the heating down and returns true in the frame in which the time passes below zero. With
// 0.01 left and a step of 0.03 it reaches -0.02 and returns true; in the next frame the test for
// time left stops it, so the end is reported once.
bool cComboStation::UpdateStove(float seconds) {
    cDynamicProp* pan = GetSlotProp(0);
    if (CountItems() != 1 || pan == nullptr || pan->mItemDefHash != gPanHash || !(mHeatTime > 0.0f)) return false;
    mHeatTime -= seconds;
    // The glow is not computed for a negative time and keeps its last value until ReleaseSlot
    // clears it.
    if (mHeatTime >= 0.0f) mPanGlow = PanHeatGlow(mHeatTime);
    // The host alone finishes the heating, and not while a remote player uses the stove.
    return mHeatTime < 0.0f && mAccessState != ACCESS_REMOTE;
}

namespace {
cComboStationServices gDefaultComboServices;
constexpr float JUICE_TOSS_STRENGTH = 1.0f;
constexpr int32_t ACTOR_CLEAR_PENDING_HIT_EVENT = 71;
cComboStationServices* gComboServices = nullptr;

const cPhysicsItem* PhysicsItemOf(const cDynamicProp* prop) {
    return prop != nullptr ? AsItem<cPhysicsItem>(prop->mItemDef) : nullptr;
}

int32_t DisplayTextOf(const cDynamicProp* prop) {
    const cPhysicsItem* item = PhysicsItemOf(prop);
    return item != nullptr ? item->mDisplayName : 0;
}

bool IsCondiment(const cDynamicProp* prop) {
    const cSprayItem* spray = prop != nullptr ? AsItem<cSprayItem>(prop->mItemDef) : nullptr;
    return spray != nullptr && spray->mIsCondiment;
}

bool IsFood(const cDynamicProp* prop) { return prop != nullptr && AsItem<cFoodItem>(prop->mItemDef) != nullptr; }

// The name a held item is looked up by: a condiment counts as "Condiment".
uint32_t RecipeNameOf(const cDynamicProp* prop) { return IsCondiment(prop) ? gCondimentHash : prop->mItemDefHash; }

// A player weapon stands for the prop that owns it.
cDynamicProp* ResolveHeld(cDynamicProp* prop) {
    // Null and props that are no player weapon come back unchanged, so callers can pass whatever
    // is held and still have to test for null.
    if (prop == nullptr || prop->GetExtension() == nullptr || prop->GetExtension()->AsPlayerWeapon() == nullptr)
        return prop;
    // A weapon without an owning prop stands for itself.
    cDynamicProp* owner = prop->GetExtension()->mParentLink.mParent.GetProp();
    return owner != nullptr ? owner : prop;
}

// An item counts on either side of a record. With an empty table nothing is an ingredient, and the
// workbench then refuses every item.
bool IsComboIngredient(uint32_t name) {
    for (int32_t i = 0; i < gComboRecipeTable.mCount; ++i) {
        const tComboRecipe& recipe = gComboRecipeTable.mRecipes[i];
        if (recipe.mIngredientA == name || recipe.mIngredientB == name) return true;
    }
    return false;
}

// The same test in both orders as FindRecipeResult, but able to say no.
bool FormsComboRecipe(uint32_t a, uint32_t b) {
    for (int32_t i = 0; i < gComboRecipeTable.mCount; ++i) {
        const tComboRecipe& recipe = gComboRecipeTable.mRecipes[i];
        if ((recipe.mIngredientA == a && recipe.mIngredientB == b) ||
            (recipe.mIngredientA == b && recipe.mIngredientB == a))
            return true;
    }
    return false;
}

void Broadcast(cDynamicProp& station, cBroadcastEvent& event, int32_t line) {
    // While the station is being loaded or saved nothing is sent, so the changes made then do not
    // go out as fresh player actions.
    if (IsPropSerialising(station)) return;
    if (cBroadcastManager* broadcasts = broadcasthandlers::Broadcasts(station.mScene))
        broadcasts->Broadcast(event, "combostation", line);
}
}  // namespace

// The pointer is not owned: the object has to live as long as it is installed. Null brings the
// default answers back.
void SetComboStationServices(cComboStationServices* services) { gComboServices = services; }
cComboStationServices& GetComboStationServices() {
    return gComboServices != nullptr ? *gComboServices : gDefaultComboServices;
}

int32_t GetSpraypaintPromptTextId(int32_t subType) {
    switch (subType) {
        case 0:
        case 3: return 50804;
        case 1: return 50800;
        case 2: return 50801;
        case 4: return 50803;
        case 5: return 50802;
        default: return 0;
    }
}

// The action tells the receivers what happened: 0 an item is placed, 1 an item is taken back, 2
// the pan is hot, 3 the mix is done. Nothing on the station is changed here; that is left to the
// handling of the event.
void cComboStation::SendInteract(int32_t action, cGameActor* actor, cDynamicProp* item, int32_t slot) {
    cPlayerInteractWithComboStationBroadcastEvent event;
    event.Set(action, actor, item, mOwnerProp, slot);
    Broadcast(*mOwnerProp, event, __LINE__);
}

bool cComboStation::IsComboItem(cDynamicProp* prop) const {
    prop = ResolveHeld(prop);
    if (prop == nullptr) return false;
    // An explosive whose fire state is above 0 is refused, even if a recipe names it.
    if (prop->GetExtension() != nullptr && prop->GetExtension()->AsExplosive() != nullptr &&
        GetComboStationServices().GetFireState(*prop) > 0)
        return false;
    return IsComboIngredient(prop->mItemDefHash);
}

bool cComboStation::CanCombineWith(cDynamicProp* prop) const {
    prop = ResolveHeld(prop);
    // The single item is usually in slot 1, as slots fill from the top, but CancelCombination puts
    // the item it keeps into slot 0, so both have to be looked at.
    const cDynamicProp* onBench = GetSlotProp(0) != nullptr ? GetSlotProp(0) : GetSlotProp(1);
    if (prop == nullptr || CountItems() != 1 || onBench == nullptr) return false;
    return FormsComboRecipe(prop->mItemDefHash, onBench->mItemDefHash);
}

// The entry point for a player using the station. On a workbench, an empty bench takes the held
// item, one item and empty hands give it back, and one item with another in the hands builds the
// combination. Failed attempts end in Reject.
void cComboStation::Combine(cGameActor* actor) {
    if (mDefinition == nullptr || actor == nullptr) return;
    cComboStationServices& services = GetComboStationServices();
    switch (GetStationType()) {
        case TYPE_WORKBENCH:
            if (CountItems() == 0) {
                if (gConfig.enable_prolog_experience) services.RequestTutorial(COMBO_TUTORIAL_MESSAGE);
                if (!PlaceItem(actor)) Reject(actor);
            } else if (services.GetHeldObject(*actor) == nullptr) {
                TakeBackItem(actor);
            } else if (PlaceItem(actor)) {
                // MakeCombination needs both slots filled, so it depends on the event sent by
                // PlaceItem having been handled by now. With fewer than two items it returns
                // without doing anything.
                MakeCombination(actor);
            } else {
                Reject(actor);
            }
            break;
        case TYPE_BLENDER:
            if (!AddIngredient(actor)) Reject(actor);
            break;
        case TYPE_STOVE:
            if (CountItems() == 1)
                TakeBackItem(actor);
            else if (!PlacePan(actor))
                Reject(actor);
            break;
        default: break;
    }
    // The joining player hands the station back to the host, which holds it for that player.
    if (services.GetLocalPlayerIndex() == 1) {
        cCreateCombinationPropBroadcastEvent release;
        release.SetActors(actor, mOwnerProp);
        Broadcast(*mOwnerProp, release, __LINE__);
    }
    // Reached after a rejected attempt as well, so a failed use does not keep the station taken.
    SetAccessState(ACCESS_FREE);
}

bool cComboStation::PlaceItem(cGameActor* actor) {
    cComboStationServices& services = GetComboStationServices();
    cDynamicProp* held = actor != nullptr ? services.GetHeldObject(*actor) : nullptr;
    const int32_t slot = FindFreeSlot();
    if (held == nullptr || slot < 0) return false;
    // The first item just has to appear in some recipe; the second has to form one with the item
    // already there.
    const bool fits = CountItems() == 1 ? CanCombineWith(held) : IsComboItem(held);
    if (!fits) return false;
    if (held->GetExtension() != nullptr && held->GetExtension()->AsExplosive() != nullptr)
        services.ResetFireState(*held);
    SendInteract(0, actor, held, slot);
    PlaySound("HitHardSurface", *held, true);
    return true;
}

// Checks what kind of item it is but not whether the pair has a recipe, since a pair without one
// still makes the randomizer juice. While a mix is running nothing is accepted.
bool cComboStation::AddIngredient(cGameActor* actor) {
    cComboStationServices& services = GetComboStationServices();
    cDynamicProp* held = actor != nullptr ? services.GetHeldObject(*actor) : nullptr;
    const int32_t slot = FindFreeSlot();
    if (slot < 0 || mBusy || held == nullptr) return false;
    const bool usable = IsFood(held) || IsCondiment(held) || held->mItemDefHash == HashName("Mayonnaise") ||
                        held->mItemDefHash == HashName("CookingOil");
    if (!usable) return false;
    PlaySound("Accept", *mOwnerProp, false);
    SendInteract(0, actor, held, slot);
    // After the first ingredient this returns at once, as two are needed; after the second it
    // creates the juice.
    MakeCombination(actor);
    return true;
}

// Takes a cold or an already heated pan. The stove has one slot, so an empty stove gives slot 0.
bool cComboStation::PlacePan(cGameActor* actor) {
    cComboStationServices& services = GetComboStationServices();
    cDynamicProp* held = actor != nullptr ? services.GetHeldObject(*actor) : nullptr;
    if (held == nullptr || CountItems() != 0) return false;
    if (held->mItemDefHash != gPanHash && held->mItemDefHash != gPanHeatHash) return false;
    SendInteract(0, actor, held, FindFreeSlot());
    return true;
}

// Gives back one item per call, starting from the top slot, the same order in which slots are
// filled. The slot itself is not cleared here.
bool cComboStation::TakeBackItem(cGameActor* actor) {
    for (int32_t slot = mSlotCount - 1; slot >= 0; --slot) {
        if (cDynamicProp* item = GetSlotProp(slot)) {
            SendInteract(1, actor, item, slot);
            return true;
        }
    }
    return false;
}

void cComboStation::Reject(cGameActor* actor) {
    cComboStationServices& services = GetComboStationServices();
    if (GetStationType() == TYPE_STOVE) {
        services.PlayFrontEndSound("FEError");
        return;
    }
    if (actor != nullptr && services.GetHeldObject(*actor) != nullptr) services.PlaySpeech(*actor, "VardoComboFail");
    PlaySound("Reject", *mOwnerProp, false);
}

void cComboStation::StopStoveEffect() {
    // Callers need not know whether an effect is running; -1 means that there is none.
    if (mEffectHandle == -1) return;
    GetComboStationServices().StopEffect(mEffectHandle);
    mEffectHandle = -1;
}

void cComboStation::StartStoveEffect(cGameActor* actor) {
    // The old effect has to go first, or its handle would be overwritten and it could no longer be
    // stopped.
    StopStoveEffect();
    const cDynamicProp* pan = GetSlotProp(0);
    // A pan without a physics body is not moved by PositionPanOnStove, so its own position may be
    // elsewhere; the effect then goes to the stove's position.
    COORD3 at =
        pan != nullptr && pan->mTransform != nullptr && pan->GetPhysicsObject() != nullptr
            ? pan->mTransform->mPosition
            : (mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f));
    at.y += 0.05f;
    mEffectHandle = GetComboStationServices().SpawnEffect(COMBO_STOVE_EFFECT, actor, at);
}

// Swaps the cold pan for its linked hot one. The new pan is linked with AttachItem and not placed
// here; KeepItemsOnStation lays it on the stove during a later Update.
void cComboStation::OnPanHeated() {
    mHeatTime = 0.0f;
    cDynamicProp* pan = GetSlotProp(0);
    // A repeated notice finds the hot pan already in the slot and changes nothing.
    if (pan == nullptr || pan->mItemDefHash == gPanHeatHash) return;
    cComboStationServices& services = GetComboStationServices();
    cGameActor* holder = GetPropReactionServices().GetLastHolder(*pan);
    ReleaseSlot(0);
    // The pan's prepared replacement takes its place; without one the pan stays off the stove.
    cDynamicProp* heated = pan->GetLinked();
    if (heated == nullptr) return;
    AttachItem(0, heated);
    if (heated->mTransform != nullptr) {
        heated->mTransform->mFlag &= ~(COMBO_FLAG_INTERACTIVE | COMBO_FLAG_HIGHLIGHT);
    }
    heated->mStateBits |= COMBO_STATE_ON_STATION;
    heated->FreezeAll(mOwnerProp->mScene);
    StartStoveEffect(holder);
    // The event reaches several machines, and the test for a local holder lets the points be given
    // just where that player is.
    if (holder != nullptr && services.IsLocal(*holder)) services.AwardCookingPoints(*holder, *mOwnerProp);
}

void cComboStation::OnMixComplete() {
    // UpdateCombination repeats its notice in each frame while mBusy is set, so further ones can
    // arrive after the mix is finished. They stop here, and the juice is thrown out once.
    if (!mBusy) return;
    // OnCombinationCreated has put the finished juice into slot 0, hidden and frozen; here it is
    // shown and set free again.
    if (cDynamicProp* juice = GetSlotProp(0)) {
        EjectDispensedProp(mOwnerProp, juice, JUICE_TOSS_STRENGTH);
        juice->SetHidden(false, mOwnerProp->mScene, 1);
        juice->UnfreezeAll(mOwnerProp->mScene);
    }
    ReleaseAllSlots();
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~COMBO_FLAG2_STATION_BUSY;
    PlaySound("MixComplete", *mOwnerProp, true);
    mBusy = false;
}

void cComboStation::UpdatePrompt() {
    // Starts from the station's own name at full strength; the cases below replace it where the
    // items or the player's hands call for another text.
    mPromptAlpha = 1.0f;
    mPromptTextId = DisplayTextOf(mOwnerProp);
    cComboStationServices& services = GetComboStationServices();
    cGameActor* player = services.GetLocalPlayer();
    cDynamicProp* held = player != nullptr ? services.GetHeldObject(*player) : nullptr;
    const int32_t items = CountItems();
    switch (GetStationType()) {
        case TYPE_WORKBENCH:
            if (items == 1) {
                // With exactly one item on a two-slot bench one of the two slots is filled, so the
                // pointer is not null below.
                cDynamicProp* onBench = GetSlotProp(0) != nullptr ? GetSlotProp(0) : GetSlotProp(1);
                const bool spray = onBench->mItemDefHash == HashName("Spraypaint");
                const int32_t benchText = spray ? GetSpraypaintPromptTextId(onBench->mSubType) : DisplayTextOf(onBench);
                if (held != nullptr)
                    mPromptTextId = CanCombineWith(held) ? COMBO_TEXT_COMBINE : benchText;
                else
                    mPromptTextId = benchText;
            } else if (held != nullptr) {
                mPromptTextId = COMBO_TEXT_PLACE;
                // The text to place the item stays but is dimmed when no recipe uses what the
                // player holds.
                if (!IsComboItem(held)) mPromptAlpha = COMBO_PROMPT_DIMMED;
            }
            break;
        case TYPE_BLENDER:
            if (!mBusy && IsFood(held)) mPromptTextId = items == 1 ? COMBO_TEXT_COMBINE : COMBO_TEXT_PLACE;
            break;
        case TYPE_STOVE:
            if (items == 1) mPromptTextId = DisplayTextOf(GetSlotProp(0));
            break;
        default: break;
    }
}

const char* cComboStation::GetPromptText() const { return GetComboStationServices().GetString(mPromptTextId); }

int32_t cComboStation::GetHudIconKind() const {
    cComboStationServices& services = GetComboStationServices();
    // A stove has a single slot, so a count of 1 means that slot 0 is filled.
    if (GetStationType() == TYPE_STOVE && CountItems() == 1) return services.GetItemIconKind(GetSlotProp(0)->mItemDef);
    // One slot left to fill, that is 1 of 2 items, means that the next item completes a pair.
    if (GetStationType() == TYPE_WORKBENCH && CountItems() == mSlotCount - 1) return COMBO_ICON_COMBINE;
    return services.GetItemIconKind(mOwnerProp->mItemDef);
}

// Looks up the result for the two items in the slots and asks for its creation by event. The
// station's busy state is set later, in OnCombinationCreated, when the result exists.
void cComboStation::MakeCombination(cGameActor* actor) {
    if (CountItems() < 2 || actor == nullptr) return;
    // Both pointers are taken before the release clears the links. Slots fill from the top, so
    // slot 0 normally holds the item that was added last.
    cDynamicProp* first = GetSlotProp(0);
    cDynamicProp* second = GetSlotProp(1);
    if (first == nullptr || second == nullptr) return;
    ReleaseAllSlots();
    const int32_t type = GetStationType();
    const auto& table = type == TYPE_WORKBENCH ? gComboRecipeTable.mRecipes : gJuiceRecipeTable.mRecipes;
    const int32_t count = type == TYPE_WORKBENCH ? gComboRecipeTable.mCount : gJuiceRecipeTable.mCount;
    const uint32_t resultName = FindRecipeResult(table, count, RecipeNameOf(first), RecipeNameOf(second));
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (environment == nullptr) return;
    // The ingredients stay where they lie when the result has no definition.
    auto* result =
        const_cast<cBaseItem*>(static_cast<const cBaseItem*>(environment->FindItemDefinitionByHash(resultName)));
    if (result == nullptr) {
        dbLog("cComboStation::MakeCombination - no item for the result 0x%x\n", resultName);
        return;
    }
    // The higher sub-type of the two ingredients carries over: 0 and 3 give 3. If neither is above
    // 0, the result's own texture sub-type is used, or 0 when it has none.
    int32_t subType = first->mSubType > second->mSubType ? first->mSubType : second->mSubType;
    if (subType <= 0) subType = result->GetTextureSubType() > 0 ? result->GetTextureSubType() : 0;
    if (type == TYPE_BLENDER) {
        // For juice the ingredients' sub-types do not count if the result brings its own alternate
        // texture; the first such child decides.
        if (const cAlternateTextureInfoItem* texture = FindFirstChildOfKind<cAlternateTextureInfoItem>(result))
            subType = texture->GetTextureSubType();
        else if (resultName == gPainKillerJuiceHash)
            subType = 0;
    }
    cCreateCombinationPropBroadcastEvent event;
    event.SetCreate(actor, first, second, mOwnerProp, result, "ComboWeapon", actor->GetPosition(),
                    environment->AllocateLocalInstanceId(), subType);
    if (type == TYPE_WORKBENCH) {
        event.mRequest.mPropState = -2;
        event.mRequest.mParams.mFlags |= cPropCreationRequestBroadcastEvent::FLAG_PROP_STATE;
    }
    Broadcast(*mOwnerProp, event, __LINE__);
}

void cComboStation::OnCombinationCreated(cGameActor* actor, const cCreateCombinationPropBroadcastEvent& event,
                                         cDynamicProp* result) {
    if (result == nullptr) return;
    // MakeCombination emptied the slots on the machine where the player acted; this does the same
    // wherever the result is created.
    ReleaseAllSlots();
    mBusy = true;
    const int32_t type = GetStationType();
    // State 1 starts the sequence that UpdateCombination follows until the build is finished.
    if (type == TYPE_WORKBENCH) mBuildState = 1;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 |= COMBO_FLAG2_STATION_BUSY;
    mResult.SetProp(result);
    result->mStateBits |= COMBO_STATE_RESULT;
    // The result stays out of sight until the mix or the build is over.
    result->SetHidden(true, mOwnerProp->mScene, 1);
    // The ingredients leave the world; a workbench keeps the second on the bench.
    RemoveFromWorld(event.mIngredients[0]);
    if (type != TYPE_WORKBENCH) RemoveFromWorld(event.mIngredients[1]);
    if (type == TYPE_BLENDER) {
        // A plain link is enough here, since the result is hidden above and the mix has been
        // started by the second ingredient.
        AttachProp(0, result);
        result->FreezeAll(mOwnerProp->mScene);
    } else if (type == TYPE_WORKBENCH) {
        if (actor != nullptr) PlaceBuilder(*actor, *result);
        cDynamicProp* kept = ResolveHeld(event.mIngredients[1]);
        if (kept != nullptr) {
            // Slot 0 is where ReleaseResult later looks for this item to remove it.
            AttachItem(0, kept);
            PositionItemOnBench(kept, true, true);
            kept->mStateBits |= COMBO_STATE_ON_STATION;
            if (kept->mTransform != nullptr) {
                kept->mTransform->mFlag &= ~COMBO_FLAG_HIGHLIGHT;
                kept->mTransform->mFlag2 |= COMBO_FLAG2_STATION_BUSY;
            }
            kept->FreezeAll(mOwnerProp->mScene);
            // The item is hidden for the builder alone; on other machines it stays visible on the
            // bench.
            if (actor != nullptr && GetComboStationServices().IsLocal(*actor))
                kept->SetHidden(true, mOwnerProp->mScene, 1);
        }
    }
}

void cComboStation::RemoveFromWorld(cDynamicProp* prop) {
    // Callers pass ingredients and results without checking them first.
    if (prop == nullptr) return;
    cPropActionBroadcastEvent remove;
    remove.mProp = prop;
    Broadcast(*mOwnerProp, remove, __LINE__);
}

void cComboStation::LayOnStation(cDynamicProp* prop) {
    AttachItem(0, prop);
    prop->SetHidden(false, mOwnerProp->mScene, 0);
    if (prop->mTransform != nullptr) prop->mTransform->mFlag &= ~(COMBO_FLAG_INTERACTIVE | COMBO_FLAG_HIGHLIGHT);
    prop->mStateBits |= COMBO_STATE_ON_STATION;
    prop->FreezeAll(mOwnerProp->mScene);
}

// The stream holds the instance id of the prop in slot 0, with -1 for an empty slot, and for a
// blender one more byte that tells whether it is mixing. Reading and writing have to use the same
// fields in the same order for each station type.
bool cComboStation::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t) {
    // Without a definition nothing is read or written, so the definition has to be set before the
    // children on both sides.
    if (mDefinition == nullptr) return true;
    const int32_t type = GetStationType();
    if (!stream.IsReading()) {
        const cDynamicProp* onStation = GetSlotProp(0);
        uint32_t id = static_cast<uint32_t>(onStation != nullptr ? onStation->GetInstanceId() : -1);
        if (!SerializeWord(stream, cursor, id)) return false;
        if (type != TYPE_BLENDER) return true;
        uint8_t busy = mBusy ? 1 : 0;
        return SerializeU8(stream, cursor, busy);
    }
    uint32_t id = 0;
    if (!SerializeWord(stream, cursor, id)) return false;
    uint8_t busy = 0;
    // The busy byte is read before any early return below, so the cursor ends behind this
    // station's data even if the prop is not used.
    if (type == TYPE_BLENDER && !SerializeU8(stream, cursor, busy)) return false;
    const int32_t instanceId = static_cast<int32_t>(id);
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (instanceId == -1 || environment == nullptr) return true;
    // A save or a peer names the prop: only another dynamic prop, free of any holder, goes on.
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(instanceId);
    if (prop == nullptr || prop == mOwnerProp) return true;
    if (!MayTakeChild(*environment, *prop)) return false;
    // The prop is already in place; going on would freeze it again and restart the stove's effect.
    if (GetSlotProp(0) == prop) return true;
    if (type == TYPE_BLENDER) {
        AttachItem(0, prop);
        prop->SetHidden(true, mOwnerProp->mScene, 1);
        prop->FreezeAll(mOwnerProp->mScene);
        if (prop->mTransform != nullptr) prop->mTransform->mFlag &= ~COMBO_FLAG_HIGHLIGHT;
        // A busy blender holds its juice, not an ingredient. With mBusy set, UpdateCombination can
        // bring the mix to its end.
        if (busy != 0) {
            prop->mStateBits |= COMBO_STATE_RESULT;
            mBusy = true;
        }
        return true;
    }
    LayOnStation(prop);
    if (type == TYPE_STOVE && prop->mItemDefHash == gPanHeatHash)
        StartStoveEffect(GetComboStationServices().GetLocalPlayer());
    return true;
}

namespace {
constexpr const char* BUILD_CINEMATICS[] = {"workbench1", "621_combo_bike_1", "622_combo_bike_2"};

bool IsBuildCinematicPlaying(cScene* scene) {
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    if (cinematics == nullptr) return false;
    for (const char* name : BUILD_CINEMATICS)
        if (cinematics->IsCinematicPlaying(name)) return true;
    return false;
}
}  // namespace

// Moves a running combination forward. On a workbench, state 1 waits for the player to enter the
// combine or mix animation, 2 for a build cinematic to start, 3 for it to end, and 0 finishes the
// build. A blender uses its animation time instead.
void cComboStation::UpdateCombination() {
    cComboStationServices& services = GetComboStationServices();
    cGameActor* player = services.GetLocalPlayer();
    if (player == nullptr || !mBusy) return;
    if (GetStationType() == TYPE_BLENDER) {
        // Near the end of the mix animation every machine is told, until the handler clears mBusy.
        float time = 0.0f, length = 0.0f;
        // The time has to be above 0, because a mix that has not begun would pass the end test if
        // its length were MIX_END_SECONDS or less.
        if (services.GetAnimationTimes(*mOwnerProp, &time, &length) && time > 0.0f && time >= length - MIX_END_SECONDS)
            SendInteract(3, player, GetSlotProp(0), 0);
        return;
    }
    // The player is still combining but has lost the link to the station. FinishCombination
    // accepts just the remembered station, so the link is put back before the call; without it
    // mBusy would stay set.
    if (mBuildState != 0 && services.GetRememberedStation(*player) == nullptr &&
        services.IsInAnimState(*player, ANIM_STATE_COMBINE)) {
        dbLog(
            "cComboStation::Update() - local player no longer has pointer to combo station. Finishing the build "
            "process immediately so the combo station can stay in a valid state.\n");
        mBuildState = 0;
        services.ClearAnimRequest(*player);
        services.SetRememberedStation(*player, mOwnerProp);
        FinishCombination(player);
        return;
    }
    switch (mBuildState) {
        case 1:
            if (services.IsInAnimState(*player, ANIM_STATE_COMBINE) ||
                services.IsInAnimState(*player, ANIM_STATE_MIX)) {
                mBuildState = 2;
                services.NotifyBuildStarted(*player, *mOwnerProp);
            }
            break;
        case 2:
            if (IsBuildCinematicPlaying(mOwnerProp->mScene)) mBuildState = 3;
            break;
        case 3:
            if (!IsBuildCinematicPlaying(mOwnerProp->mScene)) {
                // State 0 is handled in the next Update, which then finishes the build.
                mBuildState = 0;
                services.ClearAnimRequest(*player);
            }
            break;
        case 0: FinishCombination(player); break;
        default: break;
    }
}

void cComboStation::FinishCombination(cGameActor* player) {
    cComboStationServices& services = GetComboStationServices();
    // The local player has to remember this very station, so machines whose player is not the
    // builder return here and do not announce the end.
    if (!mBusy || player == nullptr || services.GetRememberedStation(*player) != mOwnerProp ||
        GetStationType() != TYPE_WORKBENCH)
        return;
    // Cleared before the events go out, so the next Update does not finish the same build again.
    mBusy = false;
    if (services.HasPendingHit(*player)) {
        cActorBroadcastEvent clearHit(ACTOR_CLEAR_PENDING_HIT_EVENT, player);
        Broadcast(*mOwnerProp, clearHit, __LINE__);
    }
    cCreateCombinationPropBroadcastEvent event;
    event.SetKind1(player, GetResult(), mOwnerProp);
    if (cDynamicProp* result = GetResult()) services.MarkComboCardBuilt(*player, *result);
    Broadcast(*mOwnerProp, event, __LINE__);
}

// Ends a build once its result is handed over: a vehicle or pushable is set down beside the bench,
// the station is free again and the ingredient kept on the bench leaves the world.
void cComboStation::ReleaseResult(cGameActor* actor) {
    cComboStationServices& services = GetComboStationServices();
    if (cDynamicProp* result = GetResult()) {
        cDynamicPropExtension* extension = result->GetExtension();
        const bool vehicle = extension != nullptr && extension->AsVehicle() != nullptr;
        if (vehicle || (extension != nullptr && extension->AsPushable() != nullptr)) {
            const COORD3 stand = mOwnerProp->GetNodeWorldPosition(LOCATOR_STAND_POSITION, 0);
            const COORD3 icon = mOwnerProp->GetNodeWorldPosition(LOCATOR_INTERACT_ICON, 0);
            const float heading = GetOwnerHeading();
            // Uses the same convention as the drop place's heading: 0 looks along +z, a quarter
            // turn along +x.
            const COORD3 forward(std::sin(heading), 0.0f, std::cos(heading));
            const tComboDropPlace place = ComputeComboDropPlace(stand, icon, forward);
            extension->SetOwnerPosition(place.mPosition);
            extension->SetOwnerRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), place.mHeading, false));
            // Released after it has been moved and turned, so physics takes over at the drop place
            // and not where the result was held.
            result->UnfreezeAll(mOwnerProp->mScene);
            if (vehicle) result->SetHidden(false, mOwnerProp->mScene, 1);
        }
    }
    mResult.Clear();
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~COMBO_FLAG2_STATION_BUSY;
    if (cDynamicProp* kept = GetSlotProp(0)) {
        // The link goes first, so that the slot does not point to a prop that is being removed.
        ReleaseSlot(0);
        if (kept->mTransform != nullptr) kept->mTransform->mFlag2 &= ~COMBO_FLAG2_IN_WORLD;
        RemoveFromWorld(kept);
    }
    if (actor != nullptr && !services.IsLocal(*actor)) services.SetRememberedStation(*actor, nullptr);
}

// Calls off a workbench build: the result is removed, the item in the lowest filled slot is laid
// on the bench again and any other item is removed.
void cComboStation::CancelCombination() {
    if (GetStationType() != TYPE_WORKBENCH) return;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~COMBO_FLAG2_STATION_BUSY;
    RemoveFromWorld(GetResult());
    mResult.Clear();
    cDynamicProp* kept = nullptr;
    for (int32_t slot = 0; slot < mSlotCount; ++slot) {
        cDynamicProp* prop = GetSlotProp(slot);
        if (prop == nullptr) continue;
        ReleaseSlot(slot);
        if (kept == nullptr) {
            kept = prop;
            continue;
        }
        if (prop->mTransform != nullptr) prop->mTransform->mFlag2 &= ~COMBO_FLAG2_IN_WORLD;
        RemoveFromWorld(prop);
    }
    if (kept != nullptr) {
        if (kept->mTransform != nullptr) kept->mTransform->mFlag &= ~COMBO_FLAG_INTERACTIVE;
        // Has to come before the Reset below, which drops the definition: without a station type
        // the item would be linked but not laid on the bench.
        OnItemPlaced(GetComboStationServices().GetLocalPlayer(), 0, kept);
        kept->mStateBits |= COMBO_STATE_ON_STATION;
        if (kept->mTransform != nullptr) kept->mTransform->mFlag &= ~COMBO_FLAG_HIGHLIGHT;
    }
    // The reset keeps what the station is: its definition and its slots.
    const cComboStationItem* definition = mDefinition;
    const int32_t slotCount = mSlotCount;
    Reset();
    mDefinition = definition;
    mSlotCount = slotCount;
}

void cComboStation::PlaceBuilder(cGameActor& actor, cDynamicProp& result) {
    cComboStationServices& services = GetComboStationServices();
    COORD3 position = actor.GetPosition();
    float heading = 0.0f;
    // A remote builder at a station not yet ready here keeps where it stands.
    if (services.IsLocal(actor) || mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)) {
        position = GetResultDropPosition();
        const COORD3 icon = mOwnerProp->GetNodeWorldPosition(LOCATOR_INTERACT_ICON, 0);
        // Turns the builder towards the icon: from (0, 0, 0) an icon at (1, 0, 0) gives a quarter
        // turn.
        heading = std::atan2(icon.x - position.x, icon.z - position.z);
        services.PlaceActor(actor, position, heading);
    }
    services.SetAnimRequest(actor, ANIM_STATE_COMBINE, &result, position, heading, BUILD_REQUEST_FLAGS);
}

// Casts a ray straight down from a little above the point and returns where it hits. The fraction
// is the part of the ray's length covered: 0.5 means half of SURFACE_RAY_LENGTH below the start.
// Without a hit the point comes back unchanged.
COORD3 cComboStation::FindSurfaceBelow(const COORD3& point) {
    const COORD3 from(point.x, point.y + SURFACE_RAY_RAISE, point.z);
    const COORD3 to(from.x, from.y - SURFACE_RAY_LENGTH, from.z);
    float fraction = 0.0f;
    if (!GetComboStationServices().CastRay(from, to, &fraction) || !std::isfinite(fraction)) return point;
    return COORD3(from.x, from.y - SURFACE_RAY_LENGTH * fraction, from.z);
}

COORD3 cComboStation::GetResultDropPosition() {
    return FindSurfaceBelow(mOwnerProp->GetNodeWorldPosition(LOCATOR_STAND_POSITION, 0));
}

namespace {
COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}
QUAT RotationOf(const cDynamicProp& prop) { return prop.mTransform != nullptr ? prop.mTransform->mRotation : QUAT(); }
}  // namespace

// Lays an item on the bench so that its underside, not its origin, meets the locator. For an item
// without a physics body there is no box to measure, and it is moved to the locator just when
// forced is set.
void cComboStation::PositionItemOnBench(cDynamicProp* item, bool forced, bool withRotation) {
    if (GetStationType() != TYPE_WORKBENCH || item == nullptr || item->mTransform == nullptr) return;
    // The rotation comes first, because the box measured below depends on how the item lies.
    if (withRotation)
        item->SetRotation(
            QUAT::Multiply(RotationOf(*mOwnerProp), GetIngredientRotation(gComboRecipeTable, item->mItemDefHash)));
    const COORD3 target = mOwnerProp->CheckFlag2(tPropFlags::FLAG2_READY)
                              ? mOwnerProp->GetNodeWorldPosition(LOCATOR_ITEM, 0)
                              : PositionOf(*mOwnerProp);
    cPhysicsObject* body = item->GetPhysicsObject();
    if (body == nullptr) {
        if (forced) item->SetPosition(target);
        return;
    }
    // Moved to the target before measuring, so the box shows how far the item reaches below its
    // origin there. With the target at height 1.0 and the box's bottom at 0.8, the item ends at
    // 1.2 less BENCH_ITEM_SINK, which puts its bottom at 1.0 less the sink.
    item->SetPosition(target);
    float box[6];
    body->GetAabb(box, 0.05f);
    COORD3 lifted = target;
    lifted.y += target.y - BENCH_ITEM_SINK - box[1];
    item->SetPosition(lifted);
}

void cComboStation::PositionPanOnStove(cDynamicProp* item) {
    if (item == nullptr || item->mTransform == nullptr || item->GetPhysicsObject() == nullptr) return;
    const bool hasLocator = mOwnerProp->FindModelNode(LOCATOR_ITEM, 0) != nullptr;
    item->SetPosition(hasLocator ? mOwnerProp->GetNodeWorldPosition(LOCATOR_ITEM, 0) : PositionOf(*mOwnerProp));
    // The second rotation is a quarter turn about the vertical axis, applied relative to the
    // stove's own rotation.
    item->SetRotation(QUAT::Multiply(RotationOf(*mOwnerProp), QUAT(0.0f, -0.70710677f, 0.0f, 0.70710677f)));
}

// Repeated in each Update with a ready model, so items stay in place if the station moves, and a
// hot pan that was just swapped in gets its position.
void cComboStation::KeepItemsOnStation() {
    if (GetStationType() == TYPE_WORKBENCH) {
        for (int32_t slot = 0; slot < mSlotCount; ++slot) {
            cDynamicProp* item = GetSlotProp(slot);
            if (item != nullptr && item->GetPhysicsObject() != nullptr) PositionItemOnBench(item, false, true);
        }
    } else if (GetStationType() == TYPE_STOVE) {
        PositionPanOnStove(GetSlotProp(0));
    }
}

const char* cComboStation::GetResultWeaponName() const {
    const cDynamicProp* result = ResolveHeld(GetResult());
    const cBaseItem* definition = result != nullptr ? result->mItemDef : nullptr;
    return definition != nullptr ? definition->GetName() : nullptr;
}

// Builds both names from the item's audio name: a prefix Pan with the cue Reject plays PanReject
// from the bank Pan, or from Pan_p if the item's secondary bank bit is set. Names longer than 127
// characters are cut.
void cComboStation::PlaySound(const char* cue, const cDynamicProp& prop, bool positioned) {
    const char* prefix = GetAudioName(prop.mItemDef);
    const cPhysicsItem* item = PhysicsItemOf(&prop);
    const bool secondary = item != nullptr && (static_cast<uint32_t>(item->mAudioActionBits) &
                                               cDynamicProp::ITEM_AUDIO_SECONDARY_BANK) != 0;
    char name[128];
    char bank[128];
    std::snprintf(name, sizeof(name), "%s%s", prefix, cue);
    std::snprintf(bank, sizeof(bank), secondary ? "%s_p" : "%s", prefix);
    GetComboStationServices().PlaySound(prop, name, bank, positioned);
}

// ---- What the station asks of the actors by default ----

namespace {
// Null as long as there is no game; the answers below then fall back to player index 0 or no
// player.
cScene* GameScene() {
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}
}  // namespace

cGameActor* cComboStationServices::GetLocalPlayer() { return GetPlayer(GetLocalPlayerIndex()); }

int32_t cComboStationServices::GetLocalPlayerIndex() {
    const cScene* scene = GameScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

cGameActor* cComboStationServices::GetPlayer(int32_t index) {
    const cScene* scene = GameScene();
    return scene != nullptr ? scene->GetPlayer(index) : nullptr;
}

cDynamicProp* cComboStationServices::GetRememberedStation(cGameActor& actor) {
    return actor.GetStatusInfo().mComboStation.Get();
}

void cComboStationServices::SetRememberedStation(cGameActor& actor, cDynamicProp* station) {
    cActorController::SetComboStation(actor.GetStatusInfo(), station);
}

bool cComboStationServices::HasPendingHit(const cGameActor& actor) { return actor.GetStatusInfo().mPendingHit; }

bool cComboStationServices::CastRay(const COORD3& from, const COORD3& to, float* fraction) {
    cRayCastHit hit;
    // On a miss the fraction is left untouched, so callers have to go by the return value.
    if (!WorldRayCast(nullptr, from, to, &hit)) return false;
    *fraction = hit.mFraction;
    return true;
}

void cActorController::SetComboStation(cHumanStatusInfo& status, cDynamicProp* station) {
    if (station != nullptr) {
        status.mComboStation = tPropHandle::Of(station);
        status.mComboHudFlag = true;
        return;
    }
    // The flag stays up while the station the actor leaves still holds an item in its first slot.
    cDynamicProp* left = status.mComboStation.Get();
    // The old station is looked up before the handle is cleared below. If its prop is gone, or is
    // no combo station, the flag goes down.
    cDynamicPropExtension* extension = left != nullptr ? left->GetExtension() : nullptr;
    const cComboStation* combo = extension != nullptr ? extension->AsComboStation() : nullptr;
    if (combo == nullptr || combo->GetSlotProp(0) == nullptr) status.mComboHudFlag = false;
    status.mComboStation.Clear();
}
