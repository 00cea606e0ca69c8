// The particle effect manager: the effect definitions found by name, and the effect instances of one
// 128-slot pool that every manager shares, named by handles whose low 16 bits are the slot and whose
// high 16 bits the slot's generation, so that a handle kept past its instance's end is ignored.
#pragma once

#include <cstdint>

#include "library/renderlib/common/particleeffectfile.h"
#include "library/systemlib/common/math.h"

class cBigFile;
class cParticleBlobManager;

constexpr int32_t NUM_PARTICLE_EFFECT_INSTANCES = 128;
// Slots only a start with an owner may take.
constexpr int32_t PARTICLE_EFFECT_INSTANCE_RESERVE = 4;
constexpr int32_t MAX_PARTICLE_BURSTS = 30;
// Particle timing counts at a fixed 30 frames a second, whatever the frame rate.
constexpr float PARTICLE_FRAMES_PER_SECOND = 30.0f;
constexpr float PARTICLE_FRAME_SECONDS = 0.033333335f;
// The time that is never reached: a burst without an end, a stop-repeating time not set.
constexpr float PARTICLE_TIME_NEVER = 35791396.0f;
// The owner value of a start that nobody owns: such starts leave the reserve alone.
inline const void* const PARTICLE_NO_OWNER = reinterpret_cast<const void*>(~uintptr_t{0});

// The random source the manager draws seeds and retrigger delays from, in [0, 1].
using tParticleRandomSource = float (*)();

// A per-instance scale of the emitters' shapes.
struct tEmitterShapeModifier {
    uint8_t mEnabled = 0;
    int32_t mShaderConstantSetHandle = -1;
    float mScale[3] = {1.0f, 1.0f, 1.0f};
};

// The camera a draw is seen from: its position and its forward and up directions.
struct tParticleCameraView {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
};

// One pool slot.
struct tParticleEffectInstance {
    enum : uint8_t {
        FLAG_TRANSFORM_CAPTURED = 0x01,
        FLAG_MOVED = 0x02,
        FLAG_LOOPING = 0x04,
        FLAG_START_PENDING = 0x08,
        FLAG_STOP_REQUESTED = 0x10,
        FLAG_FINITE_BURST = 0x20,
        FLAG_LIGHTING_FETCHED = 0x40,
        FLAG_MOTION_NOT_RECORDED = 0x80,
    };
    enum : uint8_t {
        SECOND_FLAG_START_CALLED = 0x01,
        SECOND_FLAG_CLIP_PLANE = 0x02,
    };

    uint32_t mGeneration = 0;
    cParticleEffect* mDefinition = nullptr;
    int32_t mNextInstance = -1;  // of the same definition, -1 ends the list
    const void* mOwner = nullptr;
    int32_t mUserValue = 0;
    int32_t mSceneLink = -1;
    uint8_t mFlags = 0;
    uint8_t mSecondFlags = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    COORD3 mAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    COORD3 mPreviousAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // The position change over the last recorded motion frame: its squared length is the speed.
    COORD3 mLastFrameMotion{0.0f, 0.0f, 0.0f};
    int32_t mMotionFramesRemaining = 0;
    int32_t mNextMotionFrame = 0;
    int32_t mEffectDataStream = -1;
    float mStartTime = 0.0f;
    float mRestartTime = 0.0f;
    float mLastUpdateTime = 0.0f;
    float mStopRepeatTime = PARTICLE_TIME_NEVER;
    float mBlobParam = 0.0f;
    tEmitterShapeModifier mEmitterShapeModifier;
    float mClipPlane[4] = {};
    const COORD4* mClipPlaneClipSpace = nullptr;
    // Where the effect started, and the light volume its lighting last found there (-1 none).
    COORD3 mStartPosition{0.0f, 0.0f, 0.0f};
    int32_t mLightVolume = -1;
    COORD3 mAmbientColour{1.0f, 1.0f, 1.0f};
    COORD3 mKeyLightDirection{0.0f, 0.0f, 0.0f};
    int32_t mLightingShaderConstantSetHandle = -1;
    // The burst ring; the count is the instance's liveness.
    int32_t mBurstStart = 0;
    int32_t mBurstCount = 0;
    float mBurstStartTime[MAX_PARTICLE_BURSTS] = {};
    float mBurstEndTime[MAX_PARTICLE_BURSTS] = {};
    float mBurstLife[MAX_PARTICLE_BURSTS] = {};
    int32_t mBurstSeed[MAX_PARTICLE_BURSTS] = {};
    uint8_t mBurstLifeReset[MAX_PARTICLE_BURSTS] = {};

    int32_t GetNewestBurst() const {
        return (mBurstStart + (mBurstCount > 0 ? mBurstCount - 1 : 0)) % MAX_PARTICLE_BURSTS;
    }
    bool IsLooping() const { return (mFlags & FLAG_LOOPING) != 0; }
    bool IsStartPending() const { return (mFlags & FLAG_START_PENDING) != 0; }
};

// The pool every manager shares, and the random source of the whole module.
tParticleEffectInstance* GetParticleEffectInstancePool();
// True once a start found neither a free slot nor one to override.
bool HasRunOutOfParticleEffectInstances();
// Null restores the render library's own stream (RenderRand).
void SetParticleRandomSource(tParticleRandomSource source);
float ParticleRandom01();

class cParticleEffectManager {
public:
    static constexpr int32_t INVALID_HANDLE = -1;
    // The budget the memory report measures particle data and textures against.
    static constexpr int32_t MEMORY_BUDGET = 4887280;

    // The manager game code uses (kind 1).
    static cParticleEffectManager& Instance();
    // Kind 1 is the game's manager; any other kind the scene's second manager, which the model archive
    // loader fills (null while it does not exist).
    static constexpr int32_t GAME_MANAGER = 1;
    static constexpr int32_t SCENE_MANAGER = 2;
    static cParticleEffectManager* GetManager(int32_t kind);
    // The second manager made anew and empty (a previous one is destroyed with its definitions).
    static cParticleEffectManager* RecreateSecondManager();
    static void DestroySecondManager();

    cParticleEffectManager();
    ~cParticleEffectManager();
    cParticleEffectManager(const cParticleEffectManager&) = delete;
    cParticleEffectManager& operator=(const cParticleEffectManager&) = delete;

    // ---- Definitions ----
    // The definitions of a particle file's effect records replace the manager's (its table is kept when
    // the file has none); then "missing_effect" is looked up again.
    void LoadDefinitions(cBigFile& archive);
    // The manager takes the table (made by CreateParticleEffects) as its definitions; the instances of
    // the table it had are released first and that table is freed. A null table or count 0 leaves no
    // definitions.
    void SetDefinitions(cParticleEffect* table, int32_t count);
    void DestroyDefinitions();
    // A definition of that name appended to the table (what a model archive registers by name only);
    // the definition's index, or -1 for an empty name.
    int32_t AddDefinition(const char* name);
    // The first definition of exactly that name; a name ending in ".qzp" is also looked for without it;
    // otherwise the index of "missing_effect" (-1 before it was looked up).
    int32_t FindEffect(const char* name);
    // Null for an index outside the table (FindEffect's -1 among them).
    cParticleEffect* GetDefinition(int32_t index) const;
    int32_t GetDefinitionCount() const { return mDefinitionCount; }
    // Looks "missing_effect" up again: a load calls it once its definitions are in.
    void UpdateDefaultDefinition();
    int32_t GetDefaultDefinition() const { return mDefaultDefinition; }
    int32_t GetSearchCount() const { return mSearches; }
    void SetAlwaysDrawn(int32_t index, bool alwaysDrawn);
    // True for -1.
    bool IsAlwaysDrawn(int32_t index) const;
    void SetStartCallback(int32_t index, tParticleStartCallback callback, int32_t userData);
    // Each emitter's texture name to a texture handle (by name, in no texture set); nothing while no
    // render object exists.
    void ResolveTextures();
    void ResolveTextures(int32_t index);
    static void ResolveTexture(cParticleEmitter& emitter);
    void SetLit(bool lit) { mLit = lit; }
    void SetBlobManager(cParticleBlobManager* blobs) { mBlobManager = blobs; }
    cParticleBlobManager* GetBlobManager() const { return mBlobManager; }

    // ---- Instances ----
    // A new instance (flags bit 0: looping) whose first burst starts at the next update: its handle, or
    // -1 for an unknown definition or when no slot can be had. The direction is not used.
    int32_t StartEffect(int32_t index, const void* owner, const COORD3& position, const COORD3& direction,
                        int32_t flags, int32_t userValue);
    int32_t StartEffectAt(int32_t index, const void* owner, const COORD3& position, int32_t flags, int32_t userValue);
    void StopEffect(int32_t handle);
    // 0 when applied, -1 for a stale handle.
    int32_t SetPosition(int32_t handle, const COORD3& position);
    void SetTransform(int32_t handle, const COORD3& position, const COORD3 axes[3]);
    // The same with the axes as a matrix's first three rows.
    void SetTransform(int32_t handle, const COORD3& position, const MATRIX44& axes);
    void SetPositionAndDirection(int32_t handle, const COORD3& position, const COORD3& direction);
    void SetShapeModifierScale(int32_t handle, const tEmitterShapeModifier& modifier);
    void SetStopRepeatTime(int32_t handle, float value);
    tParticleEffectInstance* GetEffect(int32_t handle) const;
    bool IsAlive(int32_t handle) const;
    void SetBlobParam(int32_t handle, float value);
    void SetClipPlane(int32_t handle, const float plane[4]);
    void ClearClipPlane(int32_t handle);
    // The instance's world box: the definition's bounds about its position; nothing for a stale handle.
    bool GetWorldBounds(int32_t handle, COORD3& minimum, COORD3& maximum) const;
    static void ClearAttachments();
    void ResetAll();
    // No definitions and no searches counted (a test starts afresh).
    void Clear();
    // The number of instances of this manager's definitions that are alive.
    int32_t GetLiveCount() const;

    static bool IsHandleValid(int32_t handle);
    static int32_t GetSlot(int32_t handle);
    static int32_t MakeHandle(int32_t slot);
    // Pointers into the instance; for a stale handle those of slot 0.
    static const COORD3* GetPositionPtr(int32_t handle);
    // The pool record of the slot, no generation check; null for -1 and slots outside the pool.
    static tParticleEffectInstance* GetInstanceOfSlot(int32_t slot);

    // ---- Frames ----
    void Update(float time);
    void Draw(float time, const tParticleCameraView& view, uint8_t replay);
    void DrawMemoryReport() const;
    int32_t GetSharedSetHandle() const { return mSharedSetHandle; }
    cParticleEffect* GetActiveList() const { return mActiveList; }

    // Takes the definition off the active list (used when its last instance goes).
    void RemoveFromActiveList(cParticleEffect* definition);
    bool OwnsDefinition(const cParticleEffect* definition) const;

private:
    void BuildSharedSet(const tParticleCameraView& view);

    cParticleEffect* mDefinitions = nullptr;
    int32_t mDefinitionCount = 0;
    cParticleEffect* mActiveList = nullptr;
    int32_t mSharedSetHandle = -1;
    int32_t mDefaultDefinition = -1;
    cParticleBlobManager* mBlobManager = nullptr;
    bool mLit = true;
    int32_t mSearches = 0;
};
