// The small members of the AI manager: the arena kill counter, the player condition manager, the
// food and drink manager and the weapon manager's notification handlers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/arenakillcounter/arenakillcounter.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/foodanddrinkmanager/foodanddrinkmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerconditionmanager/playerconditionmanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/config.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"

// ---- Arena kill counter ----

void cArenaKillCounter::OnNotify61(cGameActor* killer, cZombieInfo*, cProp* weapon, cZombieInfo*, tAIWord) {
    // A kill is counted for a player only while the scene's minigame assets are active or the
    // current minigame is of the counted kind. Without a scene or an AI manager nothing happens.
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (!ai) return;
    const cMinigamesAssetManager* assets = scene->GetMinigamesAssetManager();
    const cMiniGameManager* minigames = ai->GetMiniGameManager();
    const bool arena = assets && assets->IsActive();
    if (!arena && !(minigames && minigames->GetCurrentMiniGame() == COUNTED_MINIGAME_KIND)) return;
    // A kill can arrive with a weapon but no killer. It is then credited to whoever holds that
    // prop, and the player test below applies to the holder too.
    if (!killer && weapon) killer = ai->GetHitServices().GetPropHolder(weapon);
    if (!killer || !killer->IsPlayer()) return;
    // The kill total lives in the mHeader word of the player's attribute record, so a player
    // without a record is not counted.
    if (cPlayerAttributes* record = scene->GetPlayerAttributes(killer->mIndex)) record->mHeader += 1;
}

// ---- Player condition ----

float cPlayerConditionManager::Now() const { return GetScene() ? GetScene()->GetElapsedSeconds() : 0.0f; }

// Writes a new condition over whatever the player's timed state held. The arguments cross over:
// kind goes into mValue and mode into mKind, and the mode is what OnPlayerTookObject later tests.
// Times are absolute scene seconds, so a 30 second condition started at 100 has mEnd 130 and is
// ended by the first Update that sees a time above 130.
void cPlayerConditionManager::StartCondition(cGameActor* player, float duration, int32_t kind, int32_t mode) {
    if (!player) return;
    tTimedState& condition = player->GetStatusInfo().mTimedState;
    const float now = Now();
    condition.mStart = condition.mLastUpdate = now;
    condition.mEnd = now + duration;
    condition.mValue = kind;
    condition.mKind = mode;
    condition.mActive = true;
    // The layer is started only for conditions longer than LAYER_MIN_SECONDS, and never for
    // SHORT_MODE. EndCondition therefore has to ask whether a layer is running before it stops
    // one.
    if (duration > LAYER_MIN_SECONDS && mode != SHORT_MODE) player->GetStatusInfo().StartConditionLayer();
}

// Resets the times and stops the layer, but leaves mValue and mKind as they were. Code that reads
// those two must look at mActive to know whether they describe a running condition.
void cPlayerConditionManager::EndCondition(cGameActor* player) {
    if (!player) return;
    cActorStatusInfo& status = player->GetStatusInfo();
    tTimedState& condition = status.mTimedState;
    condition.mStart = condition.mEnd = 0.0f;
    // A negative stamp marks the condition as over for ExtendStamp, which ignores stamps of zero
    // or less.
    condition.mLastUpdate = -1.0f;
    condition.mActive = false;
    if (status.mConditionLayerRunning) status.StopConditionLayer();
}

// Taking a weapon of one particular kind ends a condition that was started in
// ENDED_BY_WEAPON_MODE. Props without an item, and items that are not player weapons, change
// nothing.
void cPlayerConditionManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    if (!actor) return;
    const cBaseItem* item = GetPropItem(prop);
    const cPlayerWeaponItem* weapon = item ? item->As<cPlayerWeaponItem>() : nullptr;
    if (!weapon || weapon->mWeaponType != ENDING_WEAPON_KIND) return;
    // mKind outlives the condition, so this can also match one that is already over. Ending it
    // again just writes the same resting values.
    if (actor->GetStatusInfo().mTimedState.mKind != ENDED_BY_WEAPON_MODE) return;
    EndCondition(actor);
}

void cPlayerConditionManager::Update(float dt) {
    cScene* scene = GetScene();
    if (!scene) return;
    const float now = Now();
    for (int32_t index = 0; index < cScene::NUM_PLAYER_ATTRIBUTE_RECORDS; ++index) {
        cGameActor* player = scene->GetPlayer(index);
        // A flagged player is skipped entirely: the sickness countdown stands still meanwhile, but
        // the condition's end is an absolute time, so it can fall due at once when the flag
        // clears.
        if (!player || player->mFlagged) continue;
        tTimedState& condition = player->GetStatusInfo().mTimedState;
        // With the config switch on, a condition that ends is started again on the next update, so
        // the player stays in it. The reference taken above sees the fields StartCondition has
        // just written.
        if (gConfig.force_sick_state && !condition.mActive) StartCondition(player, FORCED_SECONDS, FORCED_KIND, 0);
        // The condition's layer cannot outlive it.
        if (condition.mActive && now > condition.mEnd) EndCondition(player);
        // Sickness runs on its own countdown in frame time, apart from the timed condition. When
        // the time is used up the whole count drops to zero at once, not one step at a time.
        if (player->GetStatusInfo().mSickCount >= 1) {
            player->GetStatusInfo().mSickTime -= dt;
            if (player->GetStatusInfo().mSickTime <= 0.0f) {
                player->GetStatusInfo().mSickTime = 0.0f;
                player->GetStatusInfo().mSickCount = 0;
            }
        }
    }
}

// Pushes the condition's mLastUpdate stamp into the future when the player is hurt or freed. mEnd
// is not touched, so the condition does not last longer.
void cPlayerConditionManager::ExtendStamp(cGameActor* actor) {
    if (!actor) return;
    tTimedState& condition = actor->GetStatusInfo().mTimedState;
    if (!condition.mActive || condition.mLastUpdate <= 0.0f) return;
    // Taking the larger value means a repeated hit can only move the stamp forward. With an
    // extension of E seconds, hits at 10 and 12 leave it at 12 + E.
    condition.mLastUpdate = std::max(condition.mLastUpdate, Now() + STAMP_EXTENSION_SECONDS);
}

void cPlayerConditionManager::OnPlayerHurt(cZombieInfo*, cGameActor* actor, int32_t, float) { ExtendStamp(actor); }

void cPlayerConditionManager::OnActorFreedFromZombie(cGameActor* actor, cZombieInfo*) { ExtendStamp(actor); }

// Despite its form as a question, this changes state: when it answers false it has also put the
// victim into a one second condition. It answers false only if the attacker is a gas zombie or
// carries FLAG_QUEEN_BEE_PROOF, and its definition is also one of the two gas definitions. A hit
// without a victim or an attacking zombie is allowed.
bool cPlayerConditionManager::AllowsReaction(const tHitInfo& hit) {
    const cZombieInfo* zombie = hit.mAttackerZombie;
    if (!hit.mVictim || !zombie) return true;
    if (!zombie->IsGasZombie() && !(zombie->mFlags & cZombieInfo::FLAG_QUEEN_BEE_PROOF)) return true;
    if (zombie->mDefinitionHash != GAS_DEFINITION_A && zombie->mDefinitionHash != GAS_DEFINITION_B) return true;
    tTimedState& condition = hit.mVictim->GetStatusInfo().mTimedState;
    const float now = Now();
    // The fields are written directly instead of through StartCondition, so no layer is started
    // here. A condition already running is replaced, its end included: a hit at 50 seconds leaves
    // mEnd at 51 even if it was 80 before. Update then ends it in the usual way.
    condition.mStart = condition.mLastUpdate = now;
    condition.mEnd = now + 1.0f;
    condition.mValue = 1;
    condition.mKind = 2;
    condition.mActive = true;
    return false;
}

// ---- Food and drink ----

namespace {

// The array is not const because the first manager constructed sorts it in place, so the order
// written here is not the order callers see afterwards. It needs exactly NUM_FOODS names: one too
// few would leave a null pointer at the end, which SortNames would pass to strcmp.
const char* gFoods[cFoodAndDrinkManager::NUM_FOODS] = {"Steak",
                                                       "Lobster",
                                                       "Hamburger",
                                                       "Chili Dog",
                                                       "Pizza",
                                                       "Taco",
                                                       "Burrito",
                                                       "OnionRing",
                                                       "Chili",
                                                       "Sushi",
                                                       "Fish",
                                                       "BBQChicken",
                                                       "BBQRibs",
                                                       "Pasta",
                                                       "Fries",
                                                       "BakedPotato",
                                                       "FriedRice",
                                                       "Beans",
                                                       "Pancakes",
                                                       "Bacon",
                                                       "Pineapple",
                                                       "Snack",
                                                       "Jellybeans",
                                                       "Brownie",
                                                       "Cookies",
                                                       "IceCream",
                                                       "Pie",
                                                       "Cake",
                                                       "Donuts",
                                                       "Melon",
                                                       "Apple",
                                                       "HotDog",
                                                       "SpoiledHotDog",
                                                       "SpoiledSushi",
                                                       "SpoiledFish",
                                                       "SpoiledBBQChicken",
                                                       "SpoiledBBQRibs",
                                                       "SpoiledSteak",
                                                       "SpoiledLobster",
                                                       "SpoiledHamburger",
                                                       "SpoiledBacon"};
const char* gJuices[cFoodAndDrinkManager::NUM_JUICES] = {
    "OrangeJuice",      "Milk",         "CoffeeCreamer",   "LargeSoda",       "Coffee",
    "EnergizerJuice",   "NectarJuice",  "QuickStepJuice",  "RandomizerJuice", "SpitfireJuice",
    "UntouchableJuice", "ZomlureJuice", "PainKillerJuice", "RepulseJuice"};
const char* gAlcohol[cFoodAndDrinkManager::NUM_ALCOHOL] = {"Wine", "Beer", "Vodka", "DrinkCocktail", "Whiskey"};

// The position is what GetListEntryName takes, and the ids are not in numeric order: index 0 gives
// text 50450 and index 1 gives 50447.
constexpr int32_t TEXT_IDS[cFoodAndDrinkManager::NUM_TEXT_IDS] = {50450, 50447, 50448, 50449, 50451,
                                                                  50452, 50453, 50454, 50805};

// Sorts by byte value, so capitals come before small letters: "BBQRibs" lands ahead of "Bacon". A
// search through these lists has to use the same strcmp order.
template <int32_t N>
void SortNames(const char* (&names)[N]) {
    std::sort(names, names + N, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

}  // namespace

float cFoodAndDrinkManager::sGlobalTuning = 0.0f;

// The lists have no terminator, so callers must stop at the matching NUM constant. The pointer
// leads to static storage and stays valid.
const char* const* cFoodAndDrinkManager::GetFoods() { return gFoods; }
const char* const* cFoodAndDrinkManager::GetJuices() { return gJuices; }
const char* const* cFoodAndDrinkManager::GetAlcohol() { return gAlcohol; }

cFoodAndDrinkManager::cFoodAndDrinkManager(cScene* scene) : cPlaceholderManager(scene) {
    // The lists are shared by all managers, so the static initialiser sorts them once, with the
    // first construction, and later constructions skip it.
    static const bool sorted = [] {
        SortNames(gFoods);
        SortNames(gJuices);
        SortNames(gAlcohol);
        return true;
    }();
    (void)sorted;
    SetTuning();
    // The deck starts with each number from 1 to NUM_SLOTS once. Shuffling only swaps entries, so
    // that stays true for the life of the deck.
    for (int32_t i = 0; i < NUM_SLOTS; ++i) mSlots[i] = i + 1;
    // The extra entry after the deck is zero. Neither ShuffleSlots nor DrawEffect reaches it,
    // because both stop at NUM_SLOTS.
    mSlots[NUM_SLOTS] = 0;
    ShuffleSlots();
}

// The slots keep the order the construction drew: the AI manager takes its shared seeds from the
// random streams before it initialises its members, and a draw here would move them on.
void cFoodAndDrinkManager::Init() { SetTuning(); }

const char* cFoodAndDrinkManager::GetListEntryName(int32_t index) const {
    return index >= 0 && index < NUM_TEXT_IDS ? cFEStringTable::GetString(mTextIds[index]) : nullptr;
}

// Puts the fixed tuning values back and draws no random numbers, so it can run both in the
// constructor and in Init. Of mTuning, entry 0 is the length of the timed state that type 0 gives,
// while entries 1 and 2 are the durations of effect types 1 and 2; types 3 and up use mSixties.
void cFoodAndDrinkManager::SetTuning() {
    sGlobalTuning = 1.25f;
    mTuning[0] = 180.0f;
    mTuning[1] = 10.0f;
    mTuning[2] = 360.0f;
    for (float& value : mSixties) value = 60.0f;
    for (int32_t i = 0; i < NUM_TEXT_IDS; ++i) mTextIds[i] = TEXT_IDS[i];
    mCount = 4;
    mTime = 30.0f;
}

void cFoodAndDrinkManager::ShuffleSlots() {
    // Gives one to three rounds: a draw of 7 leaves remainder 1 and so two rounds. A shuffle takes
    // one number from random stream 0 for this and one more for each swap, which shifts what later
    // users of the stream get.
    const uint32_t rounds = Rand(0) % 3 + 1;
    for (uint32_t round = 0; round < rounds; ++round) {
        for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) std::swap(mSlots[slot], mSlots[Rand(0) % NUM_SLOTS]);
    }
}

// Deals from the shuffled deck, so a run of NUM_SLOTS draws from position zero gives every type
// once before any comes back. The type is read before the reshuffle, which would otherwise replace
// the last card. The last type of one deck may still be the first of the next.
int32_t cFoodAndDrinkManager::DrawEffect() {
    const int32_t type = mSlots[mDeckPosition];
    if (++mDeckPosition >= NUM_SLOTS) {
        ShuffleSlots();
        mDeckPosition = 0;
    }
    return type;
}

float cFoodAndDrinkManager::GetBaseDuration(int32_t type) const {
    if (type == 1) return mTuning[1];
    if (type == 2) return mTuning[2];
    // Types from 3 on index mSixties from zero, so type 3 reads entry 0. Type 0 and types out of
    // range last no time.
    return type >= 3 && type <= NUM_EFFECT_TYPES ? mSixties[type - 3] : 0.0f;
}

// Type 0 asks for a random outcome, other types name an effect. The result says whether a status
// effect was started or refreshed, so false does not mean nothing happened: the timed state of
// type 0 returns false as well.
bool cFoodAndDrinkManager::GiveEffect(cGameActor* actor, int32_t type) {
    if (actor == nullptr || type < 0 || type > NUM_EFFECT_TYPES) return false;
    cActorStatusInfo& status = actor->GetStatusInfo();
    // The players' skills carry no levels to stretch an effect with.
    constexpr float factor = 1.0f;
    if (type == 0) {
        // Nine times in ten type 0 gives only the timed state, 180 seconds with the present
        // tuning. The tenth time it takes the next effect from the deck and goes on as if that
        // type had been asked for.
        if (Rand(0) % 10 != 0) {
            status.StartTimedState(mTuning[0] * factor, static_cast<int32_t>(ALTERNATIVE_STATE_VALUE * factor),
                                   tTimedState{}.mKind);
            return false;
        }
        type = DrawEffect();
    }
    // A real effect replaces the timed state. This happens before a slot is looked for, so the
    // timed state is gone even when all slots turn out to be taken.
    EndTimedState(actor);
    const float duration = GetBaseDuration(type) * factor;
    // Look for the same type first, so that an actor never gets a second slot for it when an
    // earlier slot happens to be free.
    for (tStatusEffect& effect : status.mStatusEffects) {
        if (effect.mId != type) continue;
        // Refreshing never shortens: a 60 second effect with 20 seconds left goes back to 60,
        // while one with more time left than its base duration keeps it.
        effect.mTime = std::max(effect.mTime, duration);
        // The queen bee's effect stays as it started.
        if (type != 2) ApplyEffect(actor, type, false);
        return true;
    }
    for (tStatusEffect& effect : status.mStatusEffects) {
        if (effect.mId != tStatusEffect::FREE) continue;
        effect = {type, duration};
        ApplyEffect(actor, type, false);
        return true;
    }
    return false;
}

void cFoodAndDrinkManager::ApplyEffect(cGameActor* actor, int32_t type, bool restoring) {
    dbLog("[EFFECTS] Effect %d of player %d %s\n", type, actor != nullptr ? actor->GetPlayerIndex() : -1,
          restoring ? "restored" : "started");
}

void cFoodAndDrinkManager::EndEffect(int32_t type, cGameActor* actor) {
    dbLog("[EFFECTS] Effect %d of player %d ended\n", type, actor != nullptr ? actor->GetPlayerIndex() : -1);
}

// Each effect is reported as ended while its slot still holds the type, and then freed. The old
// mTime stays behind, so mId alone tells whether a slot is in use.
void cFoodAndDrinkManager::EndAllEffects(cGameActor* actor) {
    if (actor == nullptr) return;
    for (tStatusEffect& effect : actor->GetStatusInfo().mStatusEffects) {
        if (effect.mId == tStatusEffect::FREE) continue;
        EndEffect(effect.mId, actor);
        effect.mId = tStatusEffect::FREE;
    }
}

// A lighter reset than the condition manager's EndCondition on the same state: mKind, mLastUpdate
// and the condition layer are left alone.
void cFoodAndDrinkManager::EndTimedState(cGameActor* actor) {
    if (actor == nullptr) return;
    tTimedState& state = actor->GetStatusInfo().mTimedState;
    if (!state.mActive) return;
    state.mActive = false;
    state.mStart = state.mEnd = 0.0f;
    state.mValue = -1;
}

// Reads or writes the local player's effect slots, two words each, type then time. Without a local
// player it succeeds without moving the cursor. On failure the caller's cursor is unchanged, and a
// failed read leaves the running effects as they were.
bool cFoodAndDrinkManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t) {
    cScene* scene = GetScene();
    cGameActor* actor = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (actor == nullptr) return true;
    if (stream == nullptr || cursor == nullptr) return false;
    tStatusEffect* effects = actor->GetStatusInfo().mStatusEffects;
    constexpr int32_t count = cActorStatusInfo::NUM_STATUS_EFFECTS;
    tStatusEffect record[count];
    const bool reading = stream->IsReading();
    for (int32_t i = 0; i < count && !reading; ++i) {
        record[i] = effects[i];
        // A running effect whose time ran out ends on the next update either way.
        if (record[i].mId != tStatusEffect::FREE) record[i].mTime = std::max(record[i].mTime, 0.0f);
    }
    // The work is done on a local position and a local record, and the caller's cursor is moved
    // only once everything has succeeded.
    uint32_t at = *cursor;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t type = static_cast<uint32_t>(record[i].mId);
        uint32_t time = 0;
        // The time travels as the raw bits of the float, so it comes back exactly. The same loop
        // serves both directions: when reading, SerializeWord replaces the words and they are
        // copied back into the record below.
        std::memcpy(&time, &record[i].mTime, sizeof(time));
        if (!SerializeWord(*stream, at, type) || !SerializeWord(*stream, at, time)) {
            if (reading) dbLog("[EFFECTS] The effect record is cut short: nothing applied\n");
            return false;
        }
        record[i].mId = static_cast<int32_t>(type);
        std::memcpy(&record[i].mTime, &time, sizeof(time));
    }
    if (reading) {
        // Every slot is checked before any is applied, so one bad entry rejects the whole record.
        // Free slots pass whatever their time says; used ones need a type from 1 to
        // NUM_EFFECT_TYPES and a finite time of at least zero.
        for (int32_t i = 0; i < count; ++i) {
            const tStatusEffect& slot = record[i];
            if (slot.mId == tStatusEffect::FREE) continue;
            if (slot.mId < 1 || slot.mId > NUM_EFFECT_TYPES || !std::isfinite(slot.mTime) || slot.mTime < 0.0f) {
                dbLog("[EFFECTS] The effect record's slot %d holds type %d for %g s: nothing applied\n", i, slot.mId,
                      slot.mTime);
                return false;
            }
        }
        // The present effects are ended only now that the record is known to be usable. This also
        // frees the slots that the record leaves empty.
        EndAllEffects(actor);
        // Each slot as saved, so a gap stays where it was.
        for (int32_t i = 0; i < count; ++i) {
            if (record[i].mId == tStatusEffect::FREE) continue;
            effects[i] = record[i];
            ApplyEffect(actor, record[i].mId, true);
        }
    }
    *cursor = at;
    return true;
}

void cFoodAndDrinkManager::Update(float dt) {
    cScene* scene = GetScene();
    if (scene == nullptr) return;
    for (int32_t player = 0; player < 4; ++player) {
        cGameActor* actor = scene->GetPlayer(player);
        if (actor == nullptr) continue;
        tStatusEffect* effects = actor->GetStatusInfo().mStatusEffects;
        constexpr int32_t count = cActorStatusInfo::NUM_STATUS_EFFECTS;
        // The loop has no step of its own because removing an effect pulls the next one into the
        // same slot.
        for (int32_t slot = 0; slot < count;) {
            tStatusEffect& effect = effects[slot];
            if (effect.mId == tStatusEffect::FREE) {
                ++slot;
            } else if (effect.mTime > 0.0f) {
                effect.mTime -= dt;
                ++slot;
            } else {
                // Ended on the frame after its time ran out; the slot that moves here is looked at next.
                EndEffect(effect.mId, actor);
                // Close the gap: with A, B and C in the first slots and A over, they become B, C
                // and a free slot, and the index stays so that B is still handled on this update.
                for (int32_t later = slot + 1; later < count; ++later) effects[later - 1] = effects[later];
                effects[count - 1] = tStatusEffect{};
                // A free slot that moved in needs no further look, so step past it.
                if (effects[slot].mId == tStatusEffect::FREE) ++slot;
            }
        }
    }
}

// ---- Weapon manager ----

namespace {

// Gives null for a missing prop and for one that is not dynamic, so callers can treat both as not
// being a weapon.
const cDynamicPropExtension* WeaponBehaviour(cProp* prop) {
    cProp* dynamic = prop ? prop->AsDynamicProp() : nullptr;
    return dynamic ? static_cast<cDynamicProp*>(dynamic)->GetExtension() : nullptr;
}

}  // namespace

// Forgets which actor holds which weapon. The outfit pairs in mWeaponPairs and their achieved
// marks are separate and stay.
void cWeaponManager::ClearPairs() {
    for (tActorWeapon& pair : mPairs) pair = tActorWeapon();
}

cWeaponManager::cWeaponManager(cScene* scene) : cPlaceholderManager(scene) {
    static const uint32_t none = HashName("NONE");
    for (tPlayerWeaponPair& pair : mWeaponPairs) {
        pair = tPlayerWeaponPair();
        // Unset item hashes hold the hash of "NONE" rather than zero, so a lookup does not match
        // them by a zero hash.
        for (uint32_t& hash : pair.mItemHashes) hash = none;
    }
    mAim.mScene = scene;
    Init();
}

void cWeaponManager::Init() {
    ClearPairs();
    mAim.mScene = GetScene();
    mAim.Init();
    mAimMode = 0;
    mPromptUp = false;
}

void cWeaponManager::Update(float seconds) {
    // The range-mode decision of the local player raises AI event 128 itself; the aim follows.
    mAim.mScene = GetScene();
    mAim.Update(seconds);
}

// Both the key and one of the pair's item hashes must match. Several pairs may share a key, so a
// pair with the right key but other items does not end the search. The result is -1 when none
// fits.
int32_t cWeaponManager::FindPlayerWeaponPair(int32_t key, uint32_t itemNameHash) const {
    for (int32_t index = 0; index < NUM_WEAPON_PAIRS; ++index) {
        const tPlayerWeaponPair& pair = mWeaponPairs[index];
        if (pair.mKey != key) continue;
        for (uint32_t hash : pair.mItemHashes)
            if (hash == itemNameHash) return index;
    }
    return -1;
}

bool cWeaponManager::ActivateOutfitPair(int32_t outfit, const cProp* item) {
    // Counts every request, including those that fail below.
    ++mOutfitPairAsks;
    if (item == nullptr) return false;
    const int32_t index = FindPlayerWeaponPair(outfit, item->GetItemNameHash());
    if (index < 0) return false;
    mWeaponPairs[index].mAchieved = true;
    return true;
}

// Records the weapon for an actor and returns its slot, or -1 for a null actor or a full table.
// The actor's existing entry is looked for first, since taking the first free slot straight away
// could list the actor twice. A null behaviour is stored like any other, and the slot stays taken
// because only a null actor marks it free.
int32_t cWeaponManager::SetActorWeapon(cGameActor* actor, const cDynamicPropExtension* behaviour) {
    if (!actor) return -1;
    for (int32_t i = 0; i < MAX_RECORDED_ACTORS; ++i) {
        if (mPairs[i].mActor != actor) continue;
        mPairs[i].mBehaviour = behaviour;
        return i;
    }
    for (int32_t i = 0; i < MAX_RECORDED_ACTORS; ++i) {
        if (mPairs[i].mActor) continue;
        mPairs[i] = {actor, behaviour};
        return i;
    }
    return -1;
}

const cDynamicPropExtension* cWeaponManager::GetRecordedWeapon(const cGameActor* actor) const {
    for (const tActorWeapon& pair : mPairs)
        if (actor && pair.mActor == actor) return pair.mBehaviour;
    return nullptr;
}

void cWeaponManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) { RecordWeapon(actor, WeaponBehaviour(prop)); }

void cWeaponManager::OnActorTookObject(tAIWord actor, tAIWord prop) {
    RecordWeapon(reinterpret_cast<cGameActor*>(actor), WeaponBehaviour(reinterpret_cast<cProp*>(prop)));
}

void cWeaponManager::OnNotify23(cGameActor* actor, cProp* prop) {
    if (!WeaponBehaviour(prop)) return;
    // Only an actor already in the table is cleared. Calling RecordWeapon for others would be
    // asking to note an actor that has nothing to forget.
    for (const tActorWeapon& pair : mPairs) {
        if (actor && pair.mActor == actor) {
            RecordWeapon(actor, nullptr);
            return;
        }
    }
}

void cWeaponManager::OnNotify47(cProp* prop) { mAim.ForgetWeapon(prop); }

void cWeaponManager::OnPauseChanged(int32_t aimMode) {
    mAimMode = aimMode;
    // Only mode 0 drops the player's aim; other modes are just stored and leave the aim point in
    // place.
    if (aimMode != 0) return;
    mAim.mPlayerAimSet = false;
    mAim.mPlayerAimPoint = COORD3(0.0f, 0.0f, 0.0f);
    mAim.mAiming = false;
}

// Does the same reset as Init except that mAimMode is carried over into the new level.
void cWeaponManager::OnLevelTransitionFinishing() {
    ClearPairs();
    mAim.mScene = GetScene();
    mAim.Init();
    mPromptUp = false;
}

void cWeaponManager::OnNotify166(cGameActor* player) {
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    if (!ai || !player || !player->IsPlayer()) return;
    cInventoryManager* inventory = ai->GetInventoryManager();
    if (!inventory) return;
    static const uint32_t winchester = HashName("Winchester");
    for (int32_t slot = 0; slot < cInventoryManager::NUM_SLOTS; ++slot) {
        cInventoryManager::tSlot* entry = inventory->GetSlot(player->mIndex, slot);
        const cDynamicProp* item = entry ? entry->mItem.Get() : nullptr;
        // Every slot holding the weapon is scaled, not just the first. The value is multiplied in
        // place, so each further notification scales it again.
        if (item && item->GetItemNameHash() == winchester) entry->mValue *= WINCHESTER_FACTOR;
    }
}
