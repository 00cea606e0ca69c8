// The effect spawner: particle effects named by effect id 1 to 370, started with their sound, and 45
// timed slots for effects that follow a zombie part, an actor's bone or a prop's attachment point
// until their owner goes away.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"

class cGameActor;
class cParticleEffectManager;
class cProp;
class cScene;
class cZombieInfo;
struct tHitInfo;

// What the spawner asks of props, actors and zombies whose frames it follows; null operations answer
// "none", and the random source defaults to the game's first random stream.
struct tEffectAttachHooks {
    // The paint variant of the prop of that instance id when it is of kind 82, else -1.
    int32_t (*mPaintVariant)(int32_t propInstanceId) = nullptr;
    int32_t (*mPropState)(const cProp* prop) = nullptr;
    int32_t (*mPropInstanceId)(const cProp* prop) = nullptr;
    // The world frame of a prop's attachment point, an actor's bone, a zombie's part; false without one.
    bool (*mPropNodeFrame)(const cProp* prop, int32_t point, int32_t mode, MATRIX44* frame) = nullptr;
    bool (*mActorBoneFrame)(const cGameActor* actor, int32_t bone, MATRIX44* frame) = nullptr;
    bool (*mZombiePartFrame)(const cZombieInfo* zombie, int32_t part, MATRIX44* frame) = nullptr;
    float (*mRandom)() = nullptr;  // in [0, 1)
    // The zombie's state byte; a zombie in ZOMBIE_STATE_UNPLACED has no position to follow.
    int32_t (*mZombieState)(const cZombieInfo* zombie) = nullptr;
};

// Debug switches of the particle effects, and the particle timing value that stopping or ending an
// effect sets while the particle switch is on.
inline bool gParticleDebug = false;
inline bool gEffectDebug = false;
inline float gParticleDebugTiming = 0.0f;

// What a timed slot remembers of whoever started it: a small key, or the starting object's address,
// held whole so that two objects never share one.
using tEffectOwnerKey = uintptr_t;
inline tEffectOwnerKey EffectOwnerKeyOf(const void* owner) { return reinterpret_cast<tEffectOwnerKey>(owner); }

struct tEffectSlot {
    bool mActive = false;
    int32_t mEffectId = 0;  // as given: variants are resolved when the effect starts
    int32_t mInstance = -1;
    cZombieInfo* mZombie = nullptr;
    cGameActor* mActor = nullptr;
    cProp* mProp = nullptr;
    int32_t mAttachIndex = -1;
    int32_t mPropAttachPoint = 0;
    int32_t mPropAttachMode = 0;
    tEffectOwnerKey mOwner = 0;
    int32_t mStartTick = 0;
    bool mStopped = false;
    MATRIX44 mOrientation;
    COORD3 mPositions[2] = {};
    bool mOrientationGiven = false;
    bool mFollow = false;
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    int32_t mPropInstanceId = -1;
    bool mPersistent = false;  // survives StopTransientEffects
    bool mAttached = false;    // the effect follows a prop node
};

class cEffectSpawner : public cAIInterface {
public:
    static constexpr int32_t NUM_EFFECTS = 370;
    static constexpr int32_t NUM_SLOTS = 45;
    static constexpr int32_t TICKS_PER_SECOND = 30;
    // The one effect whose definition carries a sound, and that sound.
    static constexpr int32_t SOUND_EFFECT_ID = 154;
    static constexpr int32_t EFFECT_SOUND = 8;
    static constexpr int32_t ZOMBIE_STATE_UNPLACED = 57;
    static constexpr float DEBUG_PARTICLE_TIMING = 0.05f;

    explicit cEffectSpawner(cScene* scene);

    void Init() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    void OnNotify47(cProp* prop) override;
    void OnCinematicStart(const cCinematic* cinematic) override;
    void OnLevelTransitionFinishing() override;

    // The particle name of an effect id; null outside 1..370.
    static const char* GetParticleName(int32_t effectId);
    // The id whose particle name matches in its first 40 characters; 0 for a name the table lacks.
    static int32_t FindEffectId(const char* name);
    // The variant an id stands for: fireworks and light swords by one random draw, spray paint by the
    // paint of the prop of that instance id; any other id, and a spray paint without a prop of the
    // spray-paint kind or with a paint outside 0..5, as given.
    int32_t ChooseEffectVariant(int32_t effectId, int32_t propInstanceId) const;
    // The item kind of spray paint props.
    static constexpr int32_t SPRAY_PAINT_KIND = 82;
    // Starts the effect (its definition looked up by name once per id): the instance handle, or -1
    // for an id outside 1..370 or a particle the manager does not know.
    int32_t Spawn(int32_t effectId, const void* owner, int32_t soundEvent, float x, float y, float z, int32_t spawnWord,
                  int32_t propInstanceId);
    // The same by particle name, looked up every time.
    int32_t SpawnByName(const char* name, const void* owner, const COORD3& position, int32_t spawnWord,
                        int32_t propInstanceId);
    // Fills a timed slot, started by the next render: its index, or -1 for an id outside 1..370 or
    // when every slot was filled in this tick.
    int32_t SpawnTimed(int32_t effectId, tEffectOwnerKey owner, cZombieInfo* zombie, cGameActor* actor, cProp* prop,
                       int32_t attachIndex, const COORD3& offset, bool follow, int32_t propAttachPoint,
                       int32_t propAttachMode, const tHitInfo* hit, int32_t propInstanceId);
    void StopEffectsOnZombie(const cZombieInfo* zombie);
    // Every slot that follows the prop.
    void StopEffectsOnProp(const cProp* prop);
    // The particle index an effect id found when first looked up; -1 before that and outside 1..370.
    int32_t GetEffectCachedIndex(int32_t effectId) const;
    // The first slot not in use, else the first whose frame has passed; -1 when none.
    int32_t FindFreeEffectSlot() const;
    // The owner key of slot 0..44; all bits set for any other index.
    tEffectOwnerKey GetEffectSlotKey(int32_t index) const;
    // The zombie of the first slot with that owner key, null for none.
    cZombieInfo* FindEffectSlotZombie(tEffectOwnerKey key) const;
    // Every slot of a non-zero owner key.
    void StopEffectsOfKey(tEffectOwnerKey key);
    // Every slot the object started; nothing for none.
    void StopEffectsOfOwner(const void* owner);
    void StopAllEffects();
    // Every slot but the persistent ones.
    void StopTransientEffects();
    // Puts one slot (0..44), or all of them, into the empty state.
    void ResetEffectSlot(int32_t index);
    void ResetAllEffectSlots();
    // The particle effect of that handle runs out at that scene time.
    void SetEffectEndTime(int32_t handle, float time);
    // The world position slot 0..44 follows: the prop node's, or the zombie bone's with the slot's
    // offset (the zombie's own without that bone). A slot following neither leaves out unchanged.
    // False for a zombie with no position to follow and for an index outside the slots.
    bool GetEffectSlotPosition(int32_t index, COORD3& out) const;
    // The slot's frame at a position, as three rows of rotation and translation: the prop node's
    // axes when the slot follows one, the world's otherwise.
    bool GetEffectSlotTransform(int32_t index, const COORD3& position, float outRows[3][4]);
    // Debug: the last id of the table on screen.
    void ShowLastEffectId() const;
    void SetSlotPersistent(int32_t index, bool persistent) {
        if (index >= 0 && index < NUM_SLOTS) mSlots[index].mPersistent = persistent;
    }

    const tEffectSlot& GetSlot(int32_t index) const { return mSlots[index]; }
    // The scene clock in ticks of 1/30 s, rounded.
    int32_t GetCurrentTick() const;
    cParticleEffectManager& GetParticleManager() const { return *mParticles; }
    void SetParticleManager(cParticleEffectManager* particles);
    void SetAttachHooks(const tEffectAttachHooks& hooks) { mHooks = hooks; }
    cScene* GetScene() const { return mScene; }

private:
    void StopAndClear(tEffectSlot& slot);
    void StopParticleEffect(int32_t handle);
    template <typename F>
    void StopSlotsWhere(F&& matches) {
        for (tEffectSlot& slot : mSlots)
            if (slot.mActive && matches(slot)) StopAndClear(slot);
    }
    float Random() const;
    // The streamed paint value of the spray-paint prop of that instance id; -1 without one.
    int32_t PaintVariantOf(int32_t propInstanceId) const;

    cScene* mScene;
    cParticleEffectManager* mParticles;
    tEffectAttachHooks mHooks;
    // The definition index each id found, once it was looked for.
    int32_t mDefinitionIndex[NUM_EFFECTS + 1];
    bool mLookedUp[NUM_EFFECTS + 1] = {};
    tEffectSlot mSlots[NUM_SLOTS];
};
