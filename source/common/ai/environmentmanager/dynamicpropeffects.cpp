// The dynamic prop's effects and sounds: each frame every slot of the item's four effect entries is
// asked whether it should play (its trigger code and delays), started or stopped; noisy effects put
// the prop on the zombie attraction list; the sound banks load by distance and the fly sound follows
// a fast prop.
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"

#include <cstdio>
#include <cstring>

#include "library/renderlib/common/particleeffectmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/audio/propaudioemitter.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

// ---- Services ----

namespace {
constexpr int32_t EFFECT_VIEWPORT = 14;

// gEffectServices starts at this neutral object and SetPropEffectServices never leaves it null, so
// callers use the returned reference without a check.
cPropEffectServices gDefaultEffectServices;
cPropEffectServices* gEffectServices = &gDefaultEffectServices;

// Walks from the prop's scene to the AI manager to the effect spawner. Any missing link gives
// null, which each caller must handle.
cParticleEffectManager* ParticlesOf(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    cEffectSpawner* spawner = ai != nullptr ? ai->GetEffectSpawner() : nullptr;
    return spawner != nullptr ? &spawner->GetParticleManager() : nullptr;
}
}  // namespace

// Leaves out untouched when it returns false, so the caller must not read the position then.
bool cPropEffectServices::GetViewportCameraPosition(COORD3& out) {
    cGame* game = cGame::Instance();
    cRenderView* view = game != nullptr ? game->GetViewport(EFFECT_VIEWPORT) : nullptr;
    if (view == nullptr) return false;
    out = view->GetCamera().mPosition;
    return true;
}

// Without a scene or an AI manager the result is -1, the same value that marks a slot with no
// effect, so SpawnEffectAtLocator can store it straight into the slot's handle. The player index
// travels as a pointer-sized number and must not be dereferenced.
int32_t cPropEffectServices::SpawnEffect(cDynamicProp& prop, int32_t effectId, const COORD3& position, int32_t player) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return -1;
    // The effect's owner is the player index, as every effect a player causes is owned.
    return ai->SpawnEffect(effectId, reinterpret_cast<const void*>(static_cast<intptr_t>(player)), -1, position.x,
                           position.y, position.z, 0, prop.GetInstanceId());
}

// A prop whose particle manager cannot be reached reports its effect as not finished, so
// PruneEffects keeps the handle instead of dropping it.
bool cPropEffectServices::IsEffectFinished(cDynamicProp& prop, int32_t handle) {
    const cParticleEffectManager* particles = ParticlesOf(prop);
    return particles != nullptr && !particles->IsAlive(handle);
}

// Gives the squared length of the effect's last-frame motion. A missing manager or effect reads as
// 0, which TriggerCondition treats as slow.
float cPropEffectServices::GetEffectSpeedSq(cDynamicProp& prop, int32_t handle) {
    const cParticleEffectManager* particles = ParticlesOf(prop);
    const tParticleEffectInstance* effect = particles != nullptr ? particles->GetEffect(handle) : nullptr;
    return effect != nullptr ? effect->mLastFrameMotion.LengthSquared() : 0.0f;
}

// Null restores the built-in services. The pointer is kept but not owned, so a replacement must
// outlive its use here.
void SetPropEffectServices(cPropEffectServices* services) {
    gEffectServices = services != nullptr ? services : &gDefaultEffectServices;
}
cPropEffectServices& GetPropEffectServices() { return *gEffectServices; }

// ---- Tables ----

namespace {
constexpr uint32_t ROMAN_CANDLE = HashName("RomanCandle");
constexpr uint32_t BUCKET_DRILL = HashName("Combo_BucketDrill");

struct tAttraction {
    uint32_t mItem;
    float mRadiusSq;
    int32_t mPriority;
};
// The radii are squared here, except the two minigame candles', which the game gives squared.
constexpr tAttraction ATTRACTIONS[] = {
    {HashName("MiniGameRomanCandleLarge"), 64.0f, 100}, {HashName("MiniGameRomanCandleSmall"), 25.0f, 100},
    {HashName("RomanCandle"), 12.0f * 12.0f, 100},      {HashName("Flare"), 12.0f * 12.0f, 100},
    {HashName("ElectricThunder"), 8.0f * 8.0f, 100},    {HashName("FountainLizard"), 15.0f * 15.0f, 100},
    {HashName("FireCracker"), 7.5f * 7.5f, 100},        {HashName("AirHorn"), 15.0f * 15.0f, 100},
};
// Used by GetEffectAttraction for items outside the table whose effect entry asks to attract
// zombies.
constexpr float NOISE_RADIUS_SQ = 10.0f * 10.0f;
constexpr int32_t NOISE_PRIORITY = 10;

// The items whose effects the attraction list tracks until they stop.
constexpr uint32_t TRACKED_SOUND_ITEMS[] = {HashName("AirHorn"), HashName("MiniGameRomanCandleLarge"),
                                            HashName("MiniGameRomanCandleSmall"), HashName("FountainLizard")};

// The one-shot thresholds of durability, by trigger code.
struct tThreshold {
    int32_t mCode;
    float mFraction;
    // One bit in the prop's mOneShotMarks. Each row needs its own bit, or one threshold would
    // silence another.
    uint8_t mMark;
};
// With a maximum of 100, a durability of 40 satisfies codes 17 (below 50) and 22 (below 75), while
// code 21 waits until it falls under 25.
constexpr tThreshold THRESHOLDS[] = {{17, 0.5f, 0x1}, {21, 0.25f, 0x2}, {22, 0.75f, 0x4}};

// These codes are not worked out from the prop's state: they hold while the slot's mTriggered is
// set, which RestartKeyedTimer does and ClearKeyedTimer undoes.
bool IsKeyedCode(int32_t code) {
    switch (code) {
        case 1:
        case 4:
        case 5:
        case 8:
        case 14:
        case 15:
        case 16:
        case 19:
        case 20:
        case 23: return true;
        default: return false;
    }
}

// The cycle of the candle's three effects; any other effect stays.
int32_t NextCandleEffect(int32_t effect) {
    switch (effect) {
        case 199: return 200;
        case 200: return 201;
        case 201: return 199;
        default: return effect;
    }
}

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

const cPhysicsItem* ItemOf(const cDynamicProp& prop) {
    return prop.mItemDef != nullptr ? prop.mItemDef->As<cPhysicsItem>() : nullptr;
}

// Null covers a prop without a physics item as well as a slot outside the item's table, so one
// check by the caller handles both.
const cPhysicsItem::tPropEffect* EntryOf(const cDynamicProp& prop, int32_t slot) {
    const cPhysicsItem* item = ItemOf(prop);
    if (item == nullptr || slot < 0 || slot >= cPhysicsItem::NUM_PROP_EFFECTS) return nullptr;
    return &item->mPropEffects[slot];
}

bool HasSecondaryBank(const cPhysicsItem* item) {
    return item != nullptr && (static_cast<uint32_t>(item->mAudioActionBits) & cDynamicProp::ITEM_AUDIO_SECONDARY_BANK);
}

float PropSceneSeconds(const cDynamicProp& prop) {
    return prop.mScene != nullptr ? prop.mScene->GetElapsedSeconds() : 0.0f;
}

cZombieAttractionList* AttractionListOf(const cDynamicProp& prop) { return GetZombieAttractionList(prop.mScene); }

// The durability fraction; an item without a maximum counts as whole.
float DurabilityFraction(const cDynamicProp& prop) {
    const cPhysicsItem* item = ItemOf(prop);
    const float maximum = item != nullptr ? item->mDurability : 0.0f;
    // The guard avoids dividing by zero. For example, 30 of 120 gives 0.25, which does not yet
    // pass the 0.25 threshold because that test is strictly less than.
    return maximum > 0.0f ? prop.mDurability / maximum : 1.0f;
}

// Whether the trigger code's condition holds for the slot.
bool TriggerCondition(cDynamicProp& prop, int32_t slot, int32_t code) {
    if (code < 0 || code > MAX_EFFECT_TRIGGER_CODE) return false;
    cPropEffectServices& services = GetPropEffectServices();
    const cGameActor* parent = prop.GetParentAsActor();
    if (code == 0) return true;
    if (IsKeyedCode(code)) return prop.mEffectStates[slot].mTriggered != 0;
    // Asking has a side effect: the first yes sets the mark, so later questions with the same code
    // get no while the mark stays. The mark belongs to the prop, not the slot, so of two slots
    // sharing a code only the first one asked gets the yes.
    for (const tThreshold& threshold : THRESHOLDS) {
        if (threshold.mCode != code) continue;
        if ((prop.mOneShotMarks & threshold.mMark) != 0) return false;
        // Written as a negated whole so that a negative durability, or one that is not a number,
        // fails the test as well.
        if (!(prop.mDurability >= 0.0f && DurabilityFraction(prop) < threshold.mFraction)) return false;
        prop.mOneShotMarks |= threshold.mMark;
        return true;
    }
    switch (code) {
        case 2: return parent != nullptr && !services.IsInAnimStateSet138(*parent);
        case 3:
            if (!services.IsHeldByPortableHolder(prop)) return false;
            // For every other item being held is enough; this one also needs the holder's body
            // type select.
            return prop.GetItemNameHash() != BUCKET_DRILL || services.HolderUsesBodyTypeSelect(prop);
        case 26: {
            int32_t mode = 0;
            const bool on = services.IsMissionPropSwitchOn(mode);
            // Zero durability satisfies the code whatever the mission switch says, and an unlisted
            // mode counts as off.
            return (on && (mode == 1 || mode == 2)) || prop.mDurability == 0.0f;
        }
        case 27: return prop.mDurability == 0.0f;
        case 30:
        case 31: {
            if (parent == nullptr) return false;
            // The speed of the running one of the pair decides which of the two plays.
            float speedSq = 0.0f;
            // Looks for a running effect of code 30 first, then 31, and takes the speed of the
            // first one found. With neither running the speed stays 0 and code 30 leads.
            for (int32_t pairCode : {30, 31}) {
                bool found = false;
                for (int32_t other = 0; other < cProp::NUM_EFFECT_SLOTS && !found; ++other) {
                    const cPhysicsItem::tPropEffect* entry = EntryOf(prop, other);
                    if (entry == nullptr || entry->mOnCondition != pairCode || prop.mEffectHandles[other] == -1)
                        continue;
                    speedSq = services.GetEffectSpeedSq(prop, prop.mEffectHandles[other]);
                    found = true;
                }
                if (found) break;
            }
            // The value compared is squared, so the limit of 0.01 is a motion of 0.1.
            const int32_t leading = speedSq > 0.01f ? 31 : 30;
            // The code that does not lead may go on until the leading one runs, so the handover
            // leaves no gap. If 30 is running and speedSq is 0.04, 31 leads and starts; once it
            // has a handle, slot 30 gets false and is stopped.
            return code == leading || !prop.IsEffectRunning(leading);
        }
        case 32: return parent != nullptr && services.IsHoldingUpdatingZombie(*parent);
        case 33: return parent == nullptr;
        default: return false;
    }
}

// Decides for one slot in a fixed order: an effect already ending, a hidden prop, the trigger
// condition, then the delays. It changes stamps, marks and triggers as it goes, so an extra call
// is not free of effect.
bool DecideEffect(cDynamicProp& prop, int32_t slot) {
    if (slot < 0 || slot >= cProp::NUM_EFFECT_SLOTS) return false;
    cDynamicProp::tEffectState& state = prop.mEffectStates[slot];
    const bool running = prop.mEffectHandles[slot] != -1;
    // An effect on its way out answers yes so that UpdateEffects neither stops it again nor starts
    // a second one over it. PruneEffects ends this state by clearing the handle.
    if (running && state.mStopping != 0) return true;
    if (prop.IsHidden()) return false;
    const cPhysicsItem::tPropEffect* entry = EntryOf(prop, slot);
    if (entry == nullptr) return false;
    const bool condition = TriggerCondition(prop, slot, entry->mOnCondition);
    // A positive mDuration makes a running effect a one-shot. With a value of 3, the effect starts
    // in one update; the next gets false here, and UpdateEffects then calls StopEffect with a
    // delay of 3.
    if (running && entry->mDuration > 0.0f) {
        // The candle is exempt because UpdateEffects times it through the weapon and would
        // otherwise see it refused as soon as it ran.
        if (prop.GetItemNameHash() == ROMAN_CANDLE) return condition;
        // A one-shot runs for its stop delay: it is told to stop as soon as it runs.
        state.mTriggered = 0;
        return false;
    }
    if (!condition) return false;
    if (running) return true;
    if (entry->mStartDelay > 0.0f) {
        const float now = PropSceneSeconds(prop);
        // A negative stamp means the wait has not begun, so the first question only notes the
        // time. With a delay of 0.5 and a stamp of 10.0, 10.5 is still refused and 10.6 plays.
        // RestartKeyedTimer sets the stamp itself, so a keyed delay counts from the trigger.
        if (state.mStamp < 0.0f) {
            state.mStamp = now;
            return false;
        }
        return now - state.mStamp > entry->mStartDelay;
    }
    return true;
}
}  // namespace

bool BuildPropBankName(const char* audioName, bool primaryOfTwo, char (&out)[PROP_BANK_NAME_LENGTH]) {
    // Emptied first, so every failure leaves an empty string in out and not a partial name.
    out[0] = '\0';
    if (audioName == nullptr || audioName[0] == '\0') return false;
    // The name comes from item data: it may name a bank, never another path.
    for (const char* c = audioName; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
    // Two dots in a row are refused anywhere in the name, not just at its start.
    if (std::strstr(audioName, "..") != nullptr) return false;
    // An audio name of "Horn" gives "Horn_p.big" for the first of two banks and "Horn.big"
    // otherwise.
    const int32_t written = std::snprintf(out, sizeof(out), "%s%s.big", audioName, primaryOfTwo ? "_p" : "");
    // snprintf returns the length the full text would need, so a result at or past the buffer size
    // means the name was cut. It is rejected, since a shortened name could match a different bank.
    if (written < 0 || written >= PROP_BANK_NAME_LENGTH) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// The item table wins over the entry's noise flag, and flag comes out true just for table items.
// When the result is false the three outputs are left as they were.
bool GetEffectAttraction(uint32_t itemNameHash, bool noiseFlag, float& radiusSq, int32_t& priority, bool& flag) {
    for (const tAttraction& attraction : ATTRACTIONS) {
        if (attraction.mItem != itemNameHash) continue;
        radiusSq = attraction.mRadiusSq;
        priority = attraction.mPriority;
        flag = true;
        return true;
    }
    if (!noiseFlag) return false;
    radiusSq = NOISE_RADIUS_SQ;
    priority = NOISE_PRIORITY;
    flag = false;
    return true;
}

// ---- Effect slots ----

bool cDynamicProp::ShouldPlayEffect(int32_t slot) const {
    // The answer keeps its own timing (start-delay stamps, one-shot marks); props are never const objects.
    return DecideEffect(const_cast<cDynamicProp&>(*this), slot);
}

// Yields 4 both when nobody owns the prop and when the owner is not a player, so callers get a
// number in either case.
int32_t cDynamicProp::GetOwnerPlayerIndex() const {
    const cGameActor* owner = GetOwnerActor();
    return owner != nullptr && owner->IsPlayer() ? owner->mIndex : 4;
}

// Asks ShouldPlayEffect about each filled slot, then starts or stops the slot to match the answer.
// The candle takes its own path, which swaps effects on the weapon's timer.
void cDynamicProp::UpdateEffects(float seconds) {
    if (mTransform == nullptr) return;
    bool anyWanted = false;
    bool anyEntry = false;
    const bool candle = GetItemNameHash() == ROMAN_CANDLE;
    COORD3 camera;
    const bool haveCamera = GetPropEffectServices().GetViewportCameraPosition(camera);
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        const cPhysicsItem::tPropEffect* entry = EntryOf(*this, slot);
        // An entry with effect 0 is an empty slot and does not count as an entry for the flag
        // written at the end.
        if (entry == nullptr || entry->mPyroEffect == 0) continue;
        anyEntry = true;
        bool play = ShouldPlayEffect(slot);
        // Noted before the distance test below, so FLAG3_EFFECTS_WANTED stays set for a prop whose
        // effects are held back by range alone.
        anyWanted = anyWanted || play;
        if (candle && play) {
            // The weapon keeps the cycle: its value is the effect to play next (0 before the first), its
            // time how long the current one has played.
            cPlayerWeapon* weapon = GetExtension() != nullptr ? GetExtension()->AsPlayerWeapon() : nullptr;
            if (weapon == nullptr) continue;
            weapon->mWeaponTime += seconds;
            // A zero mWeaponValue forces the first start at once. If the entry's effect is 199,
            // that start plays 199 and stores 200; when the time passes mDuration, 200 plays and
            // 201 is stored. An effect outside the cycle simply repeats.
            if (weapon->mWeaponTime > entry->mDuration || weapon->mWeaponValue == 0) {
                // The old effect must be stopped before PlayEffect, which writes the new handle
                // into the same slot and clears mStopping again.
                StopEffectSlot(slot, false);
                weapon->mWeaponTime = 0.0f;
                const int32_t effect = weapon->mWeaponValue != 0 ? weapon->mWeaponValue : entry->mPyroEffect;
                PlayEffect(slot, effect);
                weapon->mWeaponValue = NextCandleEffect(effect);
            }
            continue;
        }
        // The range applies just when a camera position is known; without one, effects play at any
        // distance. A running effect that falls out of range is stopped by the branch below.
        if (play && haveCamera && DistanceSquared(mTransform->mPosition, camera) > EFFECT_RANGE_SQ) play = false;
        tEffectState& state = mEffectStates[slot];
        const bool running = mEffectHandles[slot] != -1;
        // A slot already stopping keeps the end it was given: stopping it again would push the end on.
        if (running && !play && state.mStopping == 0) {
            const float delay = candle ? 0.0f : entry->mDuration;
            // With no delay the prop leaves the attraction list at once. With a delay it keeps
            // drawing zombies until PruneEffects finds the effect finished.
            if (delay == 0.0f) ReleaseSoundProp();
            StopEffect(mEffectHandles[slot], delay);
            state.mStopping = 1;
            // Clearing the stamp makes the next start wait out its full start delay again.
            state.mStamp = -1.0f;
        } else if (!running && play) {
            PlayEffect(slot, 0);
        }
    }
    // A prop without effect entries leaves the word as it is (the physics keeps its own use of the bit).
    if (!anyEntry) return;
    tDynamicPropTransform* record = GetDynamicTransform();
    if (anyWanted)
        record->mFlag3 |= FLAG3_EFFECTS_WANTED;
    else
        record->mFlag3 &= ~FLAG3_EFFECTS_WANTED;
}

// Puts the prop on the zombie attraction list if its item or entry calls for it, then spawns the
// effect. An effectId of 0 selects the entry's own effect; the candle passes the next one of its
// cycle.
void cDynamicProp::PlayEffect(int32_t slot, int32_t effectId) {
    const cPhysicsItem::tPropEffect* entry = EntryOf(*this, slot);
    if (entry == nullptr) return;
    float radiusSq = 0.0f;
    int32_t priority = 0;
    bool flag = false;
    if (GetEffectAttraction(GetItemNameHash(), entry->mAttractZombies, radiusSq, priority, flag)) {
        if (cZombieAttractionList* list = AttractionListOf(*this)) list->AddActor(this, radiusSq, priority, flag);
    }
    SpawnEffectAtLocator(mEffectHandles[slot], effectId != 0 ? effectId : entry->mPyroEffect, entry->mLocator,
                         static_cast<uint32_t>(entry->mLocatorIndex), GetOwnerPlayerIndex());
    // DecideEffect would otherwise take the new effect for one that is already ending and never
    // judge it again while it runs.
    mEffectStates[slot].mStopping = 0;
}

// Spawns the effect of each slot that should play now, without touching the attraction list. The
// new handle replaces the old one and nothing here stops what ran before, so a caller has to stop
// running effects first.
void cDynamicProp::RestartEffects() {
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        const cPhysicsItem::tPropEffect* entry = EntryOf(*this, slot);
        if (entry == nullptr || !ShouldPlayEffect(slot)) continue;
        SpawnEffectAtLocator(mEffectHandles[slot], entry->mPyroEffect, entry->mLocator,
                             static_cast<uint32_t>(entry->mLocatorIndex), GetOwnerPlayerIndex());
    }
}

// Frees slots whose effect has ended by itself or after a delayed stop. Until the handle is back
// to -1, a stopping slot cannot play again.
void cDynamicProp::PruneEffects() {
    cPropEffectServices& services = GetPropEffectServices();
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        if (mEffectHandles[slot] == -1 || !services.IsEffectFinished(*this, mEffectHandles[slot])) continue;
        mEffectHandles[slot] = -1;
        mEffectStates[slot] = tEffectState();
        ReleaseSoundProp();
    }
}

// Sets the trigger on each slot with the code and starts its delay from the current scene time.
// Returns 0 when a slot matched and the code itself when none did.
int32_t cDynamicProp::RestartKeyedTimer(int32_t code) {
    if (ItemOf(*this) == nullptr) return code;
    bool matched = false;
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        // EntryOf is used without a null check: the item was tested above, and this holds as long
        // as NUM_EFFECT_SLOTS does not exceed NUM_PROP_EFFECTS.
        if (EntryOf(*this, slot)->mOnCondition != code) continue;
        mEffectStates[slot].mTriggered = 1;
        mEffectStates[slot].mStopping = 0;
        mEffectStates[slot].mStamp = PropSceneSeconds(*this);
        matched = true;
    }
    return matched ? 0 : code;
}

// Withdraws the trigger but stops nothing itself. A running effect without a stop delay is ended
// by the next UpdateEffects, which finds its condition gone.
void cDynamicProp::ClearKeyedTimer(int32_t code) {
    if (ItemOf(*this) == nullptr) return;
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        if (EntryOf(*this, slot)->mOnCondition != code) continue;
        mEffectStates[slot].mTriggered = 0;
        mEffectStates[slot].mStamp = -1.0f;
    }
}

// The candle and slots without an entry stop at once, like an immediate request; others run on for
// the entry's mDuration.
void cDynamicProp::StopEffectSlot(int32_t slot, bool immediate) {
    if (slot < 0 || slot >= NUM_EFFECT_SLOTS) return;
    const cPhysicsItem::tPropEffect* entry = EntryOf(*this, slot);
    const float delay = immediate || entry == nullptr || GetItemNameHash() == ROMAN_CANDLE ? 0.0f : entry->mDuration;
    if (mEffectHandles[slot] != -1 && delay == 0.0f) ReleaseSoundProp();
    StopEffect(mEffectHandles[slot], delay);
    // Set even if the slot has no effect, which does no harm because DecideEffect heeds it just
    // alongside a live handle.
    mEffectStates[slot].mStopping = 1;
    mEffectStates[slot].mStamp = -1.0f;
}

// Stops the first slot with the code and leaves later ones with the same code running. The state
// is reset as well, which forgets any trigger and stamp.
void cDynamicProp::StopEffectByCode(int32_t code) {
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        const cPhysicsItem::tPropEffect* entry = EntryOf(*this, slot);
        if (entry == nullptr || entry->mOnCondition != code) continue;
        StopEffect(mEffectHandles[slot], 0.0f);
        mEffectStates[slot] = tEffectState();
        return;
    }
}

// Goes by the handle, so an effect that is stopping but not yet pruned still counts as running.
bool cDynamicProp::IsEffectRunning(int32_t code) const {
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        const cPhysicsItem::tPropEffect* entry = EntryOf(*this, slot);
        if (entry != nullptr && entry->mOnCondition == code && mEffectHandles[slot] != -1) return true;
    }
    return false;
}

void cDynamicProp::SpawnEffectAtLocator(int32_t& handle, int32_t effectId, int32_t locatorType, uint32_t locatorName,
                                        int32_t player) {
    // The id comes from item data: only ids the effect spawner knows start anything.
    if (effectId < MIN_EFFECT_ID || effectId > MAX_EFFECT_ID || mTransform == nullptr) return;
    // A model without the named locator falls back to the prop's own position, so the effect still
    // shows.
    const COORD3 position = FindModelNode(locatorType, locatorName) != nullptr
                                ? GetNodeWorldPosition(locatorType, locatorName)
                                : mTransform->mPosition;
    handle = GetPropEffectServices().SpawnEffect(*this, effectId, position, player);
    UpdateEffectTransforms();
}

// Acts for the tracked items alone, so it can be called whenever an effect ends, whatever the
// prop. ReleaseAttraction does the same release for any item.
void cDynamicProp::ReleaseSoundProp() {
    const uint32_t item = GetItemNameHash();
    for (uint32_t tracked : TRACKED_SOUND_ITEMS) {
        if (tracked != item) continue;
        if (cZombieAttractionList* list = AttractionListOf(*this)) list->ReleaseTrackedProp(this);
        return;
    }
}

void cDynamicProp::StopAllEffects() {
    ReleaseSoundProp();
    cProp::StopAllEffects();
}

void cDynamicProp::ReleaseAttraction() {
    if (cZombieAttractionList* list = AttractionListOf(*this)) list->ReleaseTrackedProp(this);
}

// ---- Sound banks ----

namespace {
// Anything but BANK_PRIMARY maps to the secondary bit, so the bank must be checked before calling,
// as LoadAudioBank and UnloadAudioBank do.
uint8_t LoadedBit(uint32_t bank) {
    return bank == cDynamicProp::BANK_PRIMARY ? cDynamicProp::AUDIO_PRIMARY_LOADED
                                              : cDynamicProp::AUDIO_SECONDARY_LOADED;
}

// The bank's file name; false (logged) for an audio name that cannot name a bank.
bool BankFileName(const cDynamicProp& prop, uint32_t bank, char (&name)[PROP_BANK_NAME_LENGTH]) {
    const cPhysicsItem* item = ItemOf(prop);
    const char* audio = GetAudioName(prop.mItemDef);
    if (BuildPropBankName(audio, bank == cDynamicProp::BANK_PRIMARY && HasSecondaryBank(item), name)) return true;
    dbLog("Prop %s: audio name \"%s\" names no sound bank\n", prop.GetName(), audio);
    return false;
}
}  // namespace

// Two records are kept: the bank bit in mFlag2 says the bank is dealt with, and the bit in
// mAudioBankFlags says the prop holds a reference to give back. A failed load leaves both clear,
// so UpdateFlyAudio tries again while its conditions last.
void cDynamicProp::LoadAudioBank(uint32_t bank, bool modeFlag, bool streaming) {
    if (mTransform == nullptr || (bank != BANK_PRIMARY && bank != BANK_SECONDARY)) return;
    const char* audio = GetAudioName(mItemDef);
    // Marking the bank as dealt with keeps UpdateFlyAudio from asking every frame, while the clear
    // loaded bit records that no reference is held.
    if (audio[0] == '\0') {
        mTransform->mFlag2 |= bank;  // nothing to load
        return;
    }
    const uint8_t loaded = LoadedBit(bank);
    mAudioBankFlags |= loaded;
    char name[PROP_BANK_NAME_LENGTH];
    // Streaming outranks modeFlag: with both set the mode is 2, not 1.
    const int32_t mode = streaming ? 2 : (modeFlag ? 1 : 0);
    if (!BankFileName(*this, bank, name) || !cAudioManager::Instance().LoadPropAudio(name, this, mode)) {
        mAudioBankFlags &= static_cast<uint8_t>(~loaded);
        return;
    }
    mTransform->mFlag2 |= bank;
}

void cDynamicProp::UnloadAudioBank(uint32_t bank) {
    if (mTransform == nullptr || (bank != BANK_PRIMARY && bank != BANK_SECONDARY)) return;
    // While suspended, the bank bits in mFlag2 are placeholders set by SuspendAudioBanks. Clearing
    // them here would let the banks load again.
    if ((mAudioBankFlags & AUDIO_BANKS_SUSPENDED) != 0) return;
    mTransform->mFlag2 &= ~bank;
    const char* audio = GetAudioName(mItemDef);
    if (audio[0] == '\0') return;
    const uint8_t loaded = LoadedBit(bank);
    // Only a reference the prop holds is given back: the bank's other users keep theirs.
    const bool held = (mAudioBankFlags & loaded) != 0;
    mAudioBankFlags &= static_cast<uint8_t>(~loaded);
    char name[PROP_BANK_NAME_LENGTH];
    if (!held || !BankFileName(*this, bank, name)) return;
    const cPhysicsItem* item = ItemOf(*this);
    float delay = item != nullptr ? item->mAudioUnloadDeferralTime : 0.0f;
    // An item's own deferral time comes first. The 2 second delay applies when that time is 0, the
    // prop has no parent item and the services ask for a deferral.
    if (delay == 0.0f && mParentItemDef == nullptr && GetPropEffectServices().DefersAudioUnload(*this)) delay = 2.0f;
    cAudioManager::Instance().UnloadPropAudio(name, this, delay);
}

void cDynamicProp::UnloadAudioBanks() {
    if (mTransform == nullptr) return;
    // Either record is enough to unload, so a bank whose loaded bit is set before mFlag2 catches
    // up is not missed.
    const auto loadedOrPending = [this](uint32_t bank) {
        return (mTransform->mFlag2 & bank) != 0 || (mAudioBankFlags & LoadedBit(bank)) != 0;
    };
    if (HasSecondaryBank(ItemOf(*this)) && loadedOrPending(BANK_SECONDARY)) UnloadAudioBank(BANK_SECONDARY);
    if (loadedOrPending(BANK_PRIMARY)) UnloadAudioBank(BANK_PRIMARY);
}

void cDynamicProp::SuspendAudioBanks(bool suspend) {
    if (mTransform == nullptr) return;
    if (suspend) {
        // Must run before the suspended bit is set at the end, because UnloadAudioBank returns
        // early once it is.
        UnloadAudioBanks();
        // Both banks now look present, so UpdateFlyAudio takes its unload branches, which the
        // suspended bit blocks, and loads neither.
        mTransform->mFlag2 |= BANK_PRIMARY | BANK_SECONDARY;
        mAudioBankFlags &= static_cast<uint8_t>(~(AUDIO_PRIMARY_LOADED | AUDIO_SECONDARY_LOADED));
    } else {
        // Resuming loads nothing directly: with the bits clear, UpdateFlyAudio loads the banks
        // again when its conditions hold.
        mTransform->mFlag2 &= ~BANK_PRIMARY;
        if (HasSecondaryBank(ItemOf(*this))) mTransform->mFlag2 &= ~BANK_SECONDARY;
    }
    mAudioBankFlags =
        static_cast<uint8_t>((mAudioBankFlags & ~AUDIO_BANKS_SUSPENDED) | (suspend ? AUDIO_BANKS_SUSPENDED : 0));
}

// Loads or unloads the two sound banks from distance and use, moves the emitter, then starts or
// moves the fly sound. The time argument is unused.
void cDynamicProp::UpdateFlyAudio(float) {
    const cPhysicsItem* item = ItemOf(*this);
    if (item == nullptr || mTransform == nullptr) return;
    cAudioManager& audio = cAudioManager::Instance();
    cPropEffectServices& services = GetPropEffectServices();
    const COORD3 position = mTransform->mPosition;

    COORD3 camera;
    const bool haveCamera = services.GetLevelCameraPosition(camera);
    const int32_t kind = item->mPropAudioType;
    const bool knownKind = kind >= 0 && kind < cAudioManager::NUM_AUDIO_KINDS;
    const bool always = kind == 4;
    // An audio kind the range table lacks, or no camera, is never in range.
    const float range = knownKind && haveCamera ? audio.GetAudioLoadRange(kind) : -1.0f;
    // A squared distance, so the load range it is compared with must be squared too.
    const float d = haveCamera ? DistanceSquared(position, camera) : 0.0f;
    const bool inRange = knownKind && haveCamera && range > d;
    // The extra 1.0 keeps a prop at the edge from loading and unloading by turns. With a range of
    // 400, a bank loads below 400 and unloads above 401; in between it stays as it is.
    const bool outOfRange = !(knownKind && haveCamera) || d > range + 1.0f;

    const bool emitting = mAudioEmitter != nullptr && mAudioEmitter->IsPlaying();
    const cDynamicPropExtension* extension = GetExtension();
    const bool held = extension != nullptr && extension->mParentLink.mParent.GetActor() != nullptr;
    const bool requested = (mAudioBankFlags & AUDIO_BANKS_REQUESTED) != 0;
    // Feeds the streaming choice in LoadAudioBank, so a bank that is held, playing, requested or
    // kept loads in mode 2.
    const bool wanted = held || emitting || (mAudioBankFlags & (AUDIO_BANKS_REQUESTED | AUDIO_BANKS_KEPT)) != 0;
    const bool kept = (mTransform->mFlag2 & FLAG2_KEEP_AUDIO) != 0;

    // Any one use keeps the primary bank: distance alone unloads it just when nobody holds,
    // requests or plays it and neither the keep flag nor kind 4 applies.
    if ((mTransform->mFlag2 & BANK_PRIMARY) != 0) {
        if (outOfRange && !held && !requested && !emitting && !kept && !always) UnloadAudioBank(BANK_PRIMARY);
    } else if ((mAudioBankFlags & AUDIO_PRIMARY_LOADED) == 0 && audio.IsAudioEnabled()) {
        if (inRange || always || held || emitting || requested)
            LoadAudioBank(BANK_PRIMARY, inRange && d < range * 0.5f, wanted);
    }
    // The secondary bank follows use, not distance: it stays while the prop is held and visible,
    // and being in range does not load it. It also waits until the primary bank is marked in
    // mFlag2.
    if (HasSecondaryBank(item)) {
        const bool hidden = IsHidden() != 0;
        if ((mTransform->mFlag2 & BANK_SECONDARY) != 0) {
            if ((!held || hidden) && !requested && !emitting && !always && !kept) UnloadAudioBank(BANK_SECONDARY);
        } else if ((mTransform->mFlag2 & BANK_PRIMARY) != 0 && (mAudioBankFlags & AUDIO_SECONDARY_LOADED) == 0 &&
                   audio.IsAudioEnabled()) {
            if (always || (held && !hidden) || emitting || requested) LoadAudioBank(BANK_SECONDARY, true, wanted);
        }
    }
    // AUDIO_BANKS_WANTED remembers the last answer, so SetBankState is called when the need arises
    // and not every frame. When the need ends, the bit is just cleared.
    if (wanted != ((mAudioBankFlags & AUDIO_BANKS_WANTED) != 0)) {
        char name[PROP_BANK_NAME_LENGTH];
        if (wanted && (mAudioBankFlags & AUDIO_PRIMARY_LOADED) != 0 && BankFileName(*this, BANK_PRIMARY, name))
            audio.SetBankState(name, 5, 2);
        mAudioBankFlags =
            static_cast<uint8_t>((mAudioBankFlags & ~AUDIO_BANKS_WANTED) | (wanted ? AUDIO_BANKS_WANTED : 0));
    }
    if (mAudioEmitter != nullptr) mAudioEmitter->Update(position);

    const bool flies = (static_cast<uint32_t>(item->mAudioActionBits) & ITEM_AUDIO_FLY) != 0 &&
                       (mTransform->mFlag2 & FLAG2_WATCHED) != 0;
    // Ends a running fly sound once the prop is no longer watched, or if its item lacks the fly
    // bit.
    if (!flies) {
        StopFlySound();
        return;
    }
    const COORD3 velocity = GetLinearVelocity();
    // At or below the limit no sound is started, and one already playing is neither moved nor
    // stopped here.
    if (velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z <= FLY_SOUND_SPEED_SQ) return;
    // A live handle means the sound is already playing, so it is moved along instead of being
    // started a second time each frame.
    if (mFlySoundHandle != -1) {
        audio.SetSoundMotion(mFlySoundHandle, position, velocity);
        return;
    }
    const char* soundName = GetAudioName(mItemDef);
    char name[cAudioManager::NAME_LENGTH];
    // An audio name of "Knife" asks for the sound "KnifeFly", with "Knife" passed alongside it.
    std::snprintf(name, sizeof(name), "%sFly", soundName);
    mFlySoundHandle =
        audio.StartSound(name, soundName, position, velocity, cAudioManager::GetActorAudioRole(GetOwnerActor()));
}

void cDynamicProp::StopFlySound() {
    if (mFlySoundHandle == -1) return;
    cAudioManager::Instance().StopRequest(mFlySoundHandle);
    // Resetting the handle makes a repeated stop do nothing and lets UpdateFlyAudio start a new
    // sound later.
    mFlySoundHandle = -1;
}
