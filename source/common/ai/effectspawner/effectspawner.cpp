// The effect spawner: ids to particle definitions, effect starts with their sound, and the timed slots
// that follow their attachment every frame.
#include "source/common/ai/effectspawner/effectspawner.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effecttable.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/level.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

// Turns effect ids into running particle effects and keeps timed slots that tie an effect to a
// prop, zombie or actor. SpawnTimed only fills a slot; Render starts the particle through Spawn
// once the slot can be placed, then moves it each frame. Update stops effects whose zombie or prop
// has gone and, on a later pass, frees slots marked as stopped. Spawn caches each id's definition
// index, which is valid only for the current particle manager. Attachment frames and states come
// from optional hooks, so each hook is tested before it is called.
bool IsEffectId(int32_t effectId) { return effectId >= 1 && effectId <= cEffectSpawner::NUM_EFFECTS; }

// The start callback of the definition that carries a sound: its user data is the sound.
void PlayEffectSound(const COORD3& position, int32_t soundId) {
    cAudioManager::Instance().PostSoundEventAt(soundId, position);
}

// The orientation a hit record gives: its direction as the forward axis, the world's up kept.
MATRIX44 OrientationOf(const tHitInfo& hit) {
    // The side axis is the horizontal perpendicular of the direction: forward (0, 0, 1) gives side
    // (1, 0, 0). A zero direction cannot be normalised, and one pointing straight up or down has
    // no horizontal part, so both return the default matrix instead of dividing by nearly zero.
    COORD3 forward = hit.mImpactDirection;
    const float length = forward.Length();
    if (length < 1.0e-6f) return MATRIX44{};
    forward = forward / length;
    COORD3 side(forward.z, 0.0f, -forward.x);
    const float sideLength = std::sqrt(side.x * side.x + side.z * side.z);
    if (sideLength < 1.0e-6f) return MATRIX44{};
    side = side / sideLength;
    return MATRIX44::FromAxes(side, Cross(forward, side), forward, COORD3(0.0f, 0.0f, 0.0f));
}

}  // namespace

cEffectSpawner::cEffectSpawner(cScene* scene) : mScene(scene), mParticles(&cParticleEffectManager::Instance()) {
    // -1 is the "no definition" value that Spawn refuses.
    for (int32_t& index : mDefinitionIndex) index = -1;
    Init();
}

const char* cEffectSpawner::GetParticleName(int32_t effectId) {
    return IsEffectId(effectId) ? EFFECT_PARTICLE_NAMES[effectId] : nullptr;
}

// Compares at most 40 characters, so names that agree that far count as equal and the lowest id
// wins. The result 0 means not found and is itself refused by IsEffectId.
int32_t cEffectSpawner::FindEffectId(const char* name) {
    if (name == nullptr) return 0;
    for (int32_t id = 1; id <= NUM_EFFECTS; ++id) {
        if (std::strncmp(EFFECT_PARTICLE_NAMES[id], name, 40) == 0) return id;
    }
    return 0;
}

// Null goes back to the shared manager. The lookup flags are cleared with the indices, otherwise
// Spawn would take the -1 as a remembered failure and never search the new manager. Handles
// already held in slots are not touched here.
void cEffectSpawner::SetParticleManager(cParticleEffectManager* particles) {
    mParticles = particles ? particles : &cParticleEffectManager::Instance();
    // Indices belong to the manager they were found in.
    for (int32_t id = 0; id <= NUM_EFFECTS; ++id) {
        mDefinitionIndex[id] = -1;
        mLookedUp[id] = false;
    }
}

float cEffectSpawner::Random() const { return mHooks.mRandom ? mHooks.mRandom() : RandomFloat(1.0f); }

int32_t cEffectSpawner::GetCurrentTick() const {
    // Adding 0.5 before the cast rounds to the nearest tick: 12.4 becomes 12 and 12.6 becomes 13.
    // Without a scene the tick stays at 0.
    const float seconds = mScene ? mScene->GetElapsedSeconds() : 0.0f;
    return static_cast<int32_t>(seconds * TICKS_PER_SECOND + 0.5f);
}

int32_t cEffectSpawner::PaintVariantOf(int32_t propInstanceId) const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cProp* prop = environment != nullptr ? environment->GetPropByInstanceId(propInstanceId) : nullptr;
    // A prop can only have been found through the AI manager, so past this test ai is known to be
    // non-null and is used without another check.
    if (prop == nullptr || !IsActorOfKind(prop, SPRAY_PAINT_KIND)) return -1;
    // The paint is the value the prop was streamed in with, found through the level's table.
    const cLevel* level = ai->GetLevel();
    const cPropDefManager* table = level != nullptr ? level->GetPropDefManager() : nullptr;
    const tStreamedPropDefinition* definition =
        table != nullptr ? table->GetStreamedPropDefinition(propInstanceId) : nullptr;
    // The definition counts only if it still refers to this very prop; a mismatch gives -1, which
    // leaves the requested effect unchanged.
    return definition != nullptr && definition->mPropDef == prop ? definition->mValue : -1;
}

int32_t cEffectSpawner::ChooseEffectVariant(int32_t effectId, int32_t propInstanceId) const {
    // Any id of the group draws evenly among all four, whichever was asked for: a draw of 0.6
    // gives 175.
    if (effectId >= 173 && effectId <= 176) {
        const float r = Random();
        return r < 0.25f ? 173 : r < 0.5f ? 174 : r < 0.75f ? 175 : 176;
    }
    // Four equal chances again, but none of the results is 189 itself: a draw of 0.8 gives 208.
    if (effectId == 189) {
        const float r = Random();
        return r < 0.25f ? 198 : r < 0.5f ? 197 : r < 0.75f ? 196 : 208;
    }
    // These ids depend on the prop's paint and not on chance. Without a prop instance, or with a
    // paint outside 0 to 5, the requested id is kept. Mind the order of the last two: paint 4
    // gives 273 and paint 5 gives 272.
    if (effectId >= 269 && effectId <= 273 && propInstanceId != -1) {
        const int32_t paint =
            mHooks.mPaintVariant ? mHooks.mPaintVariant(propInstanceId) : PaintVariantOf(propInstanceId);
        switch (paint) {
            case 0:
            case 3: return 269;
            case 1: return 270;
            case 2: return 271;
            case 4: return 273;
            case 5: return 272;
            default: break;
        }
    }
    return effectId;
}

int32_t cEffectSpawner::Spawn(int32_t effectId, const void* owner, int32_t soundEvent, float x, float y, float z,
                              int32_t spawnWord, int32_t propInstanceId) {
    // Ids also come from peers in 9-bit fields: anything outside the table is refused before it is read.
    if (!IsEffectId(effectId)) return -1;
    // The variant may differ from the id asked for, so it is checked again before it indexes the
    // tables, and the lookup is cached under the variant's id.
    const int32_t id = ChooseEffectVariant(effectId, propInstanceId);
    if (!IsEffectId(id)) return -1;
    if (!mLookedUp[id]) {
        // A failed search is remembered too, so a missing particle costs one search only.
        mDefinitionIndex[id] = mParticles->FindEffect(EFFECT_PARTICLE_NAMES[id]);
        mLookedUp[id] = true;
        // Set once per lookup, since the callback belongs to the definition and not to a single
        // start; a definition that was not found has nothing to attach it to.
        if (id == SOUND_EFFECT_ID && mDefinitionIndex[id] >= 0)
            mParticles->SetStartCallback(mDefinitionIndex[id], PlayEffectSound, EFFECT_SOUND);
    }
    const int32_t definition = mDefinitionIndex[id];
    if (definition < 0) return -1;
    const COORD3 position(x, y, z);
    const int32_t handle =
        mParticles->StartEffect(definition, owner, position, COORD3(0.0f, 0.0f, 0.0f), spawnWord, propInstanceId);
    // The sound is posted only when the particle really started; a negative sound event means no
    // sound, which is how Render calls this.
    if (handle != cParticleEffectManager::INVALID_HANDLE && soundEvent >= 0) {
        cAudioManager::Instance().PostSoundEventAt(soundEvent, position);
    }
    return handle;
}

int32_t cEffectSpawner::SpawnByName(const char* name, const void* owner, const COORD3& position, int32_t spawnWord,
                                    int32_t propInstanceId) {
    // Goes round the id table: the name is searched on every call, and no variant, cached index or
    // sound is involved.
    const int32_t definition = mParticles->FindEffect(name);
    if (definition < 0) return -1;
    return mParticles->StartEffect(definition, owner, position, COORD3(0.0f, 0.0f, 0.0f), spawnWord, propInstanceId);
}

// Returns the slot's index, not a particle handle, or -1 when the id is bad or no slot can be had.
// Nothing plays yet; Render starts the effect on its next pass.
int32_t cEffectSpawner::SpawnTimed(int32_t effectId, tEffectOwnerKey owner, cZombieInfo* zombie, cGameActor* actor,
                                   cProp* prop, int32_t attachIndex, const COORD3& offset, bool follow,
                                   int32_t propAttachPoint, int32_t propAttachMode, const tHitInfo* hit,
                                   int32_t propInstanceId) {
    // A slot keeps its id until the render starts it, so an id outside the table never gets one.
    if (!IsEffectId(effectId)) return -1;
    const int32_t now = GetCurrentTick();
    const int32_t chosen = FindFreeEffectSlot();
    if (chosen < 0) return -1;
    tEffectSlot& slot = mSlots[chosen];
    // The chosen slot may still be in use, because FindFreeEffectSlot falls back to taking over an
    // older one. A following effect is stopped before its handle is overwritten; one that does not
    // follow is left to play on.
    if (slot.mActive && slot.mFollow) StopParticleEffect(slot.mInstance);
    slot = tEffectSlot{};
    slot.mEffectId = effectId;
    slot.mZombie = zombie;
    slot.mActor = actor;
    slot.mProp = prop;
    slot.mAttachIndex = attachIndex;
    slot.mPropAttachPoint = propAttachPoint;
    slot.mPropAttachMode = propAttachMode;
    slot.mOwner = owner;
    slot.mFollow = follow;
    slot.mOffset = offset;
    slot.mPropInstanceId = propInstanceId;
    // Arms the one-time debug mark that GetEffectSlotTransform draws for a prop's slot.
    slot.mAttached = prop != nullptr;
    if (hit != nullptr) {
        slot.mOrientation = OrientationOf(*hit);
        // The contact point is where Render places the effect when the slot has no prop, zombie or
        // actor.
        slot.mPositions[0] = hit->mContactPoint;
        slot.mPositions[1] = hit->mRerodiHitDamageSourcePos;
        slot.mOrientationGiven = true;
    }
    slot.mStartTick = now;
    slot.mActive = true;
    return chosen;
}

void cEffectSpawner::StopParticleEffect(int32_t handle) {
    mParticles->StopEffect(handle);
    if (gParticleDebug) gParticleDebugTiming = DEBUG_PARTICLE_TIMING;
}

void cEffectSpawner::StopAndClear(tEffectSlot& slot) {
    // -1 means Render has not started the effect yet, so there is nothing to stop.
    if (slot.mInstance != -1) StopParticleEffect(slot.mInstance);
    slot = tEffectSlot{};
}

void cEffectSpawner::Init() { ResetAllEffectSlots(); }

// Only forgets the slot: a particle still playing goes on and its handle is lost. StopAndClear is
// the one that stops it first.
void cEffectSpawner::ResetEffectSlot(int32_t index) {
    if (index >= 0 && index < NUM_SLOTS) mSlots[index] = tEffectSlot{};
}

void cEffectSpawner::ResetAllEffectSlots() {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) ResetEffectSlot(i);
}

void cEffectSpawner::SetEffectEndTime(int32_t handle, float time) {
    mParticles->SetStopRepeatTime(handle, time);
    if (gParticleDebug) gParticleDebugTiming = DEBUG_PARTICLE_TIMING;
}

// Returns false for a bad index or a zombie not yet placed. In the other cases it returns true,
// even when no prop frame was found and out was not written, so the caller should fill out
// beforehand.
bool cEffectSpawner::GetEffectSlotPosition(int32_t index, COORD3& out) const {
    if (index < 0 || index >= NUM_SLOTS) return false;
    const tEffectSlot& slot = mSlots[index];
    if (const cZombieInfo* zombie = slot.mZombie) {
        if (mHooks.mZombieState && mHooks.mZombieState(zombie) == ZOMBIE_STATE_UNPLACED) return false;
        // The zombie's own position stands when the part's frame cannot be had.
        out = zombie->GetPosition();
        MATRIX44 bone;
        if (mHooks.mZombiePartFrame && mHooks.mZombiePartFrame(zombie, slot.mAttachIndex, &bone))
            out = bone.TransformPoint(slot.mOffset);
        return true;
    }
    MATRIX44 node;
    if (slot.mProp != nullptr && mHooks.mPropNodeFrame &&
        mHooks.mPropNodeFrame(slot.mProp, slot.mPropAttachPoint, slot.mPropAttachMode, &node))
        out = node.GetTranslation();
    return true;
}

bool cEffectSpawner::GetEffectSlotTransform(int32_t index, const COORD3& position, float outRows[3][4]) {
    if (index < 0 || index >= NUM_SLOTS) return false;
    tEffectSlot& slot = mSlots[index];
    MATRIX44 frame;
    if (slot.mProp != nullptr && mHooks.mPropNodeFrame)
        mHooks.mPropNodeFrame(slot.mProp, slot.mPropAttachPoint, slot.mPropAttachMode, &frame);
    // The caller's position replaces the translation of the prop's node, so the node contributes
    // only its axes. Without a prop or its hook the axes are those of a default matrix.
    frame.SetTranslation(position);
    // The debug view marks an attached frame once; the flag says it is still to be marked.
    if (gEffectDebug && slot.mAttached) {
        static const float MARKER_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        char marker[64];
        std::snprintf(marker, sizeof(marker), "effect %d (%.2f, %.2f, %.2f)", index, position.x, position.y,
                      position.z);
        cDebugRender::DrawScreenText(0.05f, 0.05f + 0.02f * static_cast<float>(index), MARKER_COLOUR, 1.0f, marker);
        slot.mAttached = false;
    }
    // Writes the upper three rows of the matrix, four columns each; the fourth row is left out.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column) outRows[row][column] = frame.At(row, column);
    return true;
}

void cEffectSpawner::ShowLastEffectId() const {
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    char line[96];
    std::snprintf(line, sizeof(line), "Last item is %s with id %d", "ENVIRONMENT_STREETLIGHT_MEDIUM_CONTINUAL",
                  NUM_EFFECTS);
    cDebugRender::DrawScreenText(0.3f, 0.175f, WHITE, 1.0f, line);
}

void cEffectSpawner::Update(float) {
    const int32_t now = GetCurrentTick();
    const float gameTime = mScene ? mScene->GetElapsedSeconds() : 0.0f;
    for (tEffectSlot& slot : mSlots) {
        // The start tick is compared with the scene clock, so a slot stamped later than the
        // current time is left alone until the clock reaches it.
        if (!slot.mActive || slot.mStartTick > now) continue;
        // Slots are freed one pass after they were marked, so the marking code below never has to
        // clear a slot itself.
        if (slot.mStopped) {
            slot = tEffectSlot{};
            continue;
        }
        if (cZombieInfo* zombie = slot.mZombie) {
            const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
            // A missing update record is allowed: then only IsActive decides.
            if (!zombie->IsActive() || (update != nullptr && update->mState == 2)) {
                StopParticleEffect(slot.mInstance);
                slot.mStopped = true;
            } else if (slot.mFollow && slot.mInstance != -1 && (zombie->mPartFlags & cZombieInfo::PART_FLAG_BURNING) &&
                       !zombie->IsProtected()) {
                // The effect gets 0.1 s more through an end time instead of being cut at once.
                // This needs a started instance, hence the test for -1 above.
                SetEffectEndTime(slot.mInstance, gameTime + 0.1f);
                slot.mStopped = true;
            }
        } else if (slot.mProp != nullptr && mHooks.mPropState && mHooks.mPropState(slot.mProp) == 2) {
            StopParticleEffect(slot.mInstance);
            slot.mStopped = true;
        }
    }
}

void cEffectSpawner::Render(int32_t) {
    for (tEffectSlot& slot : mSlots) {
        if (!slot.mActive) continue;
        // For a started slot the flag is taken afresh from the particle manager. An effect that
        // ran out by itself is thus marked here and freed by the next Update, and a mark Update
        // made does not last while the effect is still alive.
        if (slot.mInstance != -1) slot.mStopped = !mParticles->IsAlive(slot.mInstance);
        if (slot.mStopped) continue;
        // Fallback for a slot with no attachment, or whose frame cannot be read. Of the
        // attachments a prop goes before a zombie and a zombie before an actor.
        COORD3 position = slot.mPositions[0];
        MATRIX44 axes;
        if (slot.mProp != nullptr) {
            MATRIX44 frame;
            if (mHooks.mPropNodeFrame &&
                mHooks.mPropNodeFrame(slot.mProp, slot.mPropAttachPoint, slot.mPropAttachMode, &frame)) {
                position = frame.GetTranslation();
                axes = frame;
            }
            // The hit's orientation replaces the node's axes for one pass only; clearing the flag
            // lets the following passes take the prop's own axes.
            if (slot.mOrientationGiven) {
                axes = slot.mOrientation;
                slot.mOrientationGiven = false;
            }
            // Refreshed before the start below because Spawn picks the paint variant from this id.
            if (mHooks.mPropInstanceId) slot.mPropInstanceId = mHooks.mPropInstanceId(slot.mProp);
        } else if (const cZombieInfo* zombie = slot.mZombie) {
            // The slot is kept while the model cannot be drawn; an effect not yet started waits,
            // and a running one stays where it was last put.
            if (zombie->mModelNotDrawable) continue;
            position = zombie->GetPosition();
            MATRIX44 part;
            if (mHooks.mZombiePartFrame && mHooks.mZombiePartFrame(zombie, slot.mAttachIndex, &part)) {
                position = position + part.TransformVector(slot.mOffset);
                axes = part;
            }
        } else if (const cGameActor* actor = slot.mActor) {
            position = actor->GetPosition();
            MATRIX44 bone;
            if (mHooks.mActorBoneFrame && mHooks.mActorBoneFrame(actor, slot.mAttachIndex, &bone)) {
                position = bone.GetTranslation();
                axes = bone;
            }
        }
        // Runs once in a slot's life, so a random variant chosen by Spawn stays the same for as
        // long as the effect plays.
        if (slot.mInstance == -1) {
            const void* owner = reinterpret_cast<const void*>(slot.mOwner);
            slot.mInstance = Spawn(slot.mEffectId, owner, -1, position.x, position.y, position.z, slot.mFollow ? 1 : 0,
                                   slot.mPropInstanceId);
            // A failed start frees the slot, otherwise the same start would be tried again every
            // frame.
            if (slot.mInstance == -1) {
                slot = tEffectSlot{};
                continue;
            }
        }
        // Also needed on the pass that starts the effect, because Spawn takes a position but no
        // axes.
        mParticles->SetTransform(slot.mInstance, position, axes);
    }
}

void cEffectSpawner::OnNotify47(cProp* prop) { StopEffectsOnProp(prop); }

void cEffectSpawner::StopEffectsOnProp(const cProp* prop) {
    StopSlotsWhere([prop](const tEffectSlot& slot) { return slot.mProp == prop; });
}

void cEffectSpawner::StopEffectsOnZombie(const cZombieInfo* zombie) {
    StopSlotsWhere([zombie](const tEffectSlot& slot) { return slot.mZombie == zombie; });
}

// A cinematic's start picks out the effects that do not follow their attachment; following ones
// are not selected.
void cEffectSpawner::OnCinematicStart(const cCinematic*) {
    StopSlotsWhere([](const tEffectSlot& slot) { return !slot.mFollow; });
}

// The slots are dealt with first, while the handles they hold still date from before the manager's
// reset.
void cEffectSpawner::OnLevelTransitionFinishing() {
    StopAllEffects();
    mParticles->ResetAll();
}

// -1 covers three cases: an id outside the table, one never looked up, and one searched for
// without success. Asking does not start a search.
int32_t cEffectSpawner::GetEffectCachedIndex(int32_t effectId) const {
    return IsEffectId(effectId) && mLookedUp[effectId] ? mDefinitionIndex[effectId] : -1;
}

// An unused slot is preferred. If there is none, the first slot started before the current tick is
// taken, which need not be the oldest: with now at 100 and start ticks 100, 97, 90, index 1 is
// chosen. Slots filled in this same tick are spared, so -1 is possible. The caller has to deal
// with what the slot still plays.
int32_t cEffectSpawner::FindFreeEffectSlot() const {
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (!mSlots[i].mActive) return i;
    const int32_t now = GetCurrentTick();
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (mSlots[i].mStartTick < now) return i;
    return -1;
}

// A bad index gives the key with all bits set, so it cannot be mistaken for key 0.
tEffectOwnerKey cEffectSpawner::GetEffectSlotKey(int32_t index) const {
    return index >= 0 && index < NUM_SLOTS ? mSlots[index].mOwner : ~tEffectOwnerKey{0};
}

// The first active slot with the key decides. If that slot is attached to something other than a
// zombie the result is null, even when a later slot with the same key has one.
cZombieInfo* cEffectSpawner::FindEffectSlotZombie(tEffectOwnerKey key) const {
    for (const tEffectSlot& slot : mSlots)
        if (slot.mActive && slot.mOwner == key) return slot.mZombie;
    return nullptr;
}

void cEffectSpawner::StopEffectsOfKey(tEffectOwnerKey key) {
    // Key 0 is refused, otherwise one call would match every slot stored with an owner key of 0.
    if (key == 0) return;
    StopSlotsWhere([key](const tEffectSlot& slot) { return slot.mOwner == key; });
}

void cEffectSpawner::StopEffectsOfOwner(const void* owner) { StopEffectsOfKey(EffectOwnerKeyOf(owner)); }

void cEffectSpawner::StopAllEffects() {
    StopSlotsWhere([](const tEffectSlot&) { return true; });
}

// Spares the slots flagged as persistent, which StopAllEffects does not.
void cEffectSpawner::StopTransientEffects() {
    StopSlotsWhere([](const tEffectSlot& slot) { return !slot.mPersistent; });
}
