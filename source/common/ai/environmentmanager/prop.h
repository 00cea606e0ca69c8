// cProp: the base of every world prop, and how props get their model instances from the level's
// pools and are told apart by item kind.
#pragma once

#include <cstdint>

#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/propeffect.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/physics/proxycontacttimes.h"

class cLevel;
class cScene;
class cPhysicsObject;
class cDynamicProp;
class cDynamicPropExtension;
struct tCollisionDefinition;
struct tElementRecord;
struct tPathRecord;
class cPrestigePointInfoItem;
struct tCollisionDescription;

// The prop's instance record, kept by the prop's owner and handed to the prop.
struct tPropTransform {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    // The streaming priority the prop pass gives the prop each frame.
    int32_t mStreamPriority = 0;
    uint32_t mFlag = 0;
    uint32_t mFlag2 = 0;
    int32_t mIds[6] = {-1, -1, -1, -1, -1, -1};
    int32_t mInstanceId = -1;
    float mVisibility = 0.0f;
    float mVisibleDistance = 0.0f;
};

// The longer record of a dynamic prop. A reset gives back exactly the initial values.
struct tDynamicPropTransform : tPropTransform {
    static constexpr float MIN_BOUNDING_RADIUS = 0.2f;
    float mBoundingRadius = MIN_BOUNDING_RADIUS;
    float mStreamingRadius = -1.0f;  // the default radius
    uint32_t mFlag3 = tPropFlags::FLAG3_INITIAL;
    int32_t Reset() {
        *this = tDynamicPropTransform{};
        return -1;
    }
};

// The clocks a prop reads. The game's are the defaults; tests install their own.
struct tPropClocks {
    tTicks (*mWorldClock)() = nullptr;           // the level's world clock: fade stamps
    tTicks (*mFadeReference)() = nullptr;        // the level's fade reference
    float (*mNodeAnimationSeconds)() = nullptr;  // the main viewport's elapsed seconds
    float (*mGameClockHours)(const cScene* scene) = nullptr;
};
// Null restores the game's clocks.
void SetPropClocks(const tPropClocks* clocks);
const tPropClocks& GetPropClocks();

// The debug menu's switches of the prop read-out.
struct tPropDebugDisplay {
    bool mPropInfo = false;
    float mPropInfoRadius = 0.0f;  // 8 when 0 or less
};
extern tPropDebugDisplay gPropDebugDisplay;

class cProp : public tPropFlags {
public:
    static constexpr int32_t NUM_EFFECT_SLOTS = 4;
    static constexpr int32_t MAX_COLLISION_DESCRIPTIONS = 64;
    static constexpr int32_t KIND_STATIC = 1;
    static constexpr int32_t KIND_DYNAMIC = 2;
    static constexpr uint32_t ANY_SECOND_KEY = 0x80000001u;
    static constexpr uint32_t ANY_NAME = 0xFFFFFFFFu;

    cProp(cScene* scene, int32_t kind, tPropTransform* transform);
    // The record alone, for props whose owner sets the scene later.
    explicit cProp(tPropTransform* transform) : cProp(nullptr, 0, transform) {}
    cProp(const cProp&) = delete;
    cProp& operator=(const cProp&) = delete;

    virtual ~cProp();
    virtual int32_t Reset();
    virtual cProp* AsDynamicProp() { return nullptr; }
    virtual cProp* AsStaticProp() { return nullptr; }
    virtual bool IsDynamic() const { return false; }
    virtual COORD3 GetLinearVelocity() const;
    virtual void SetLinearVelocity(const COORD3& velocity);
    virtual void SetAngularVelocity(const COORD3& velocity);
    virtual COORD3 GetAngularVelocity() const;
    virtual MATRIX44* GetRenderTransformBuffer() { return nullptr; }
    virtual int32_t GetRenderTransformCount() const { return 0; }
    virtual void Unload(cScene* world, bool force, uint32_t flagsA, uint32_t flagsB);
    // The prop's look goes back (instance, texture, texture set, model); its body stays.
    void ReleaseVisuals(cScene* world, uint32_t flagsA, uint32_t flagsB);
    virtual void SetDamageStyle(int32_t /*style*/) {}
    virtual void ApplyMaterialAnimations(int32_t zone);
    // From the current level's pools; false without a model, a level or a free pool object.
    virtual bool Instantiate(int32_t zone);
    virtual void Deinstantiate(cScene* scene, uint32_t flagsA, uint32_t flagsB);
    virtual void CreatePhysics(cScene* world, const char* name, int32_t index);
    virtual void ReleasePhysics(cScene* world, bool freeArray);
    virtual void PostPhysicsUpdate(float /*seconds*/) {}
    virtual MATRIX44 GetWorldMatrix() const;
    virtual cPhysicsObject* GetPhysicsObject() const { return mPhysicsObject; }
    virtual cPhysicsObject* GetPhysicsObjectAt(int32_t index) const;
    virtual bool SetState(int32_t value);
    virtual uint64_t GetHiddenMeshMask() const { return 0; }
    virtual void StopAllEffects();
    virtual void StopEffect(int32_t& handle, float seconds);
    virtual int32_t GetEffectId(int32_t slot) const;
    virtual int32_t GetEffectLocatorType(int32_t /*slot*/) const { return LOCATORTYPE_PARTICLE_EFFECT_POSITION; }
    virtual uint32_t GetEffectLocatorName(int32_t slot) const { return static_cast<uint32_t>(slot); }
    virtual MATRIX44 GetLocatorMatrix(int32_t locator, const MATRIX44* world, bool force);
    // The read-out at the cursor (x, y), which it moves down.
    virtual void DebugDraw(float cursor[2], float lineHeight);
    virtual void HandleCommand(const char* /*text*/) {}
    virtual bool ShouldPlayEffect(int32_t /*slot*/) const { return true; }
    virtual int32_t* GetEffectHandle(int32_t slot);
    virtual void UpdateEffectTransforms();
    virtual int32_t OnTextureSetAttached(int32_t /*handle*/, uint32_t /*flags*/) { return 0; }
    virtual void OnTextureSetDetached(int32_t /*handle*/, uint32_t /*flags*/) {}
    virtual void PlayPartAnimation(int32_t, int32_t, int32_t, int32_t) {}
    virtual void UpdateModelAnimation(float seconds);
    // The keyed model animation's time (the player's) and length (the duration of what the model's poser
    // plays); false while the model plays none.
    bool GetModelAnimationTimes(float* time, float* length) const;
    virtual void UpdateBoundingRadius() {}

    // The name hash of the prop's item definition; 0 for props without one.
    virtual uint32_t GetItemNameHash() const { return 0; }
    // For a prop whose game object is a player weapon carrying another prop, that first linked prop:
    // it is the item the prop stands for. Null otherwise.
    virtual const cProp* GetCarriedItemProp() const { return nullptr; }
    // The dynamic prop's durability for the read-out; -1 for other props.
    virtual float GetDebugDurability() const { return -1.0f; }
    // A decal ray of that kind hit the prop: whether the decal passes on and whether it marks the prop.
    // A prop stops a decal and takes its mark unless its kind says otherwise.
    virtual void AnswerDecalRay(int32_t /*kind*/, bool* passes, bool* marks) const {
        *passes = false;
        *marks = true;
    }

    // ---- What other subsystems ask of a prop's game object (a prop without one answers none) ----
    // The movement track of a prop that is a target.
    static tPathRecord* GetBehaviourTrack(const cProp* object);
    // Whether the prop may be a use target now (the scene time): not locked, going or carried, rested
    // since its last use (1 s, or 0.5 s for a prop that is no pick-up candidate), not marked by the
    // garage; then a free pick-up or a usable behaviour (stations, machines, displays, dispensers with
    // stock, vehicles).
    static constexpr float USE_REST_SECONDS = 1.0f;
    static constexpr float USE_REST_OTHER_SECONDS = 0.5f;
    // The combo garage's mark on the first flag word, and the same bit on the second (a station in
    // use).
    static constexpr uint32_t FLAG_GARAGE_MARK = 0x4000000;
    static constexpr uint32_t FLAG2_IN_USE = 0x4000000;
    static bool IsUsableTarget(const cDynamicProp* prop, float now);
    // Of the game object's first four attachment slots, in order, the first attached object whose
    // answer is not none (empty slots skipped): its value (0 when none answers), its prestige rules,
    // its element record (a shared record of zeros when none answers).
    static int32_t QueryAttachedObjects(const cProp* object);
    static const cPrestigePointInfoItem* FindAttachedPrestigeRule(const cProp* object);
    static const tElementRecord& FindAttachedElementRecord(const cProp* object);
    // A held prop follows its holder's bone for the prop's hold bone; nothing unless the game object
    // is linked to an actor whose skeleton has that bone.
    void AlignToHolder();
    // The holder's bone for the prop's hold bone, in the world; false where AlignToHolder does nothing.
    bool GetHolderBoneMatrix(MATRIX44& out);
    // The vehicle weapon's factor of a vehicle behaviour for the top speed of its vehicle record.
    static float GetVehicleWeaponSpeedFactor(const cDynamicPropExtension* behaviour);
    // The transform record the prop carries, which the camera reads; null without one.
    tPropTransform* GetEmbeddedRecord() const { return mTransform; }

    int32_t SetTextureSet(int32_t handle, uint32_t flags);
    // Takes the model (releasing the previous one); the second flag word says whether one is in.
    void SetModelHandle(int32_t handle);
    void SetTexture(int32_t handle);
    void SetHighlighted(bool on);
    void Withdraw();
    bool HasActivePhysics() const;
    bool HasRenderModel() const;
    const tModelLocator* FindModelNode(int32_t type, uint32_t nameHash) const;
    MATRIX44 GetNodeMatrix(int32_t type, uint32_t nameHash, const MATRIX44* world, bool force);
    COORD3 GetNodeWorldPosition(int32_t type, uint32_t nameHash);
    // The node's world rotation with the matrix's rows as its columns (out[3 * row + column]); false
    // without an instance or the node.
    bool GetNodeWorldRotation(int32_t type, uint32_t nameHash, float out[9]);
    // The inverse of the node's model-space matrix, turned into the holding frame for models without
    // their axes flag: what places a held prop so that the node meets the holding bone.
    MATRIX44 GetNodeGripMatrix(int32_t type, uint32_t nameHash);
    // The grip of the locator the prop is held by (its hold locator key when it has one, else the carry
    // layer's: 10 for layer 15, 39 for layer 8, 9 otherwise): the node grip matrix that places it on a
    // holding bone. A prop that is not dynamic has no hold values and takes the default key.
    MATRIX44 GetHoldGripMatrix();
    // Whether the model has that locator.
    bool HasHoldLocator() const;
    // A locator's matrix turned into the grip that places the prop on a holding bone.
    MATRIX44 GripFromLocator(const MATRIX44& locator) const;
    void SetPosition(const COORD3& position);
    void SetRotation(const QUAT& rotation);
    // Every physics object of the prop whose part data carries the key keeps the vector as its velocity.
    void SetPhysicsPartVelocity(int32_t key, const COORD3& velocity);
    void ApplyLinearImpulse(const COORD3& impulse);
    void ApplyAngularImpulse(const COORD3& impulse);
    bool PlayModelAnimation(uint32_t key, int32_t value, int32_t animation, uint32_t secondKey, bool finishFirst);
    void ResumeModelAnimation(uint32_t key, uint32_t secondKey);
    // Sets FLAG_ANIM_PAUSED when the model has an enabled animation record with both keys.
    void PauseModelAnimation(uint32_t key, uint32_t secondKey);
    void UpdateNodeAnimations();
    void SetPhysicsObjectArray(int32_t count, cPhysicsObject** array);
    float GetFadeInFactor() const;
    // The fade moves towards the target at the program's fade rate, the held-fade bit of the record
    // its fading flag (FadeActorTowards).
    void FadeTowards(float target, float seconds);
    float GetFadeOutFactor() const;
    bool IsFadeInDone() const;
    void SetName(const char* name);
    // The id every machine names the prop by; -1 without a record.
    int32_t GetInstanceId() const { return mTransform != nullptr ? mTransform->mInstanceId : -1; }
    bool CheckFlag2(uint32_t bits) const { return mTransform && (mTransform->mFlag2 & bits) == bits; }
    bool IsReady() const { return CheckFlag2(FLAG2_READY); }
    // The late frame step steps an animated prop the physics does not drive by its effects alone;
    // only a dynamic prop has effects to step.
    virtual void UpdateEffects(float /*seconds*/) {}

    int32_t mModelHandle = -1;
    int32_t mTextureSetHandle = -1;
    int32_t mTextureHandle = -1;
    cTransModel* mModelInstance = nullptr;
    const tCollisionDefinition* mCollisionDef = nullptr;
    int32_t mCollisionDefIndex = -1;
    float mCameraDistance = 0.0f;
    int32_t mState = 0;
    int32_t mEffectHandles[NUM_EFFECT_SLOTS] = {-1, -1, -1, -1};
    tPropEffect mPropEffect;
    int32_t mLightCount = 0;
    int32_t mLightIds[3] = {0, -1, -1};
    int32_t mLightStamp[2] = {0, 0};
    int32_t mInstanceRenderType = -1;
    float mFadeAlpha = 1.0f;
    tTicks mFadeStartTicks = 0;
    int32_t mPendingZoneState = -1;
    float mOpacity = 2.0f;
    cScene* mScene;
    cStringName mName;
    uint32_t mNameHash = 0;
    QUAT mBaseRotation;
    // What hit arbitration tells this weapon's hits apart by.
    int32_t mHitKey = 0;
    // Scene clock of the last attack on the prop that the AI was told of.
    float mLastAttackNoticeTime = -1.0e9f;
    // What actors' proxies last did to the prop: touched it, stood on it, pushed it hard enough to
    // damage it; and when the AI manager's timed damage last struck it. All on the scene clock.
    tProxyContactTimes mProxyContactTimes;
    float mLastTimedDamageTime = -1000.0f;
    tPropTransform* mTransform;
    cPhysicsObject* mPhysicsObject = nullptr;
    int32_t mNumPhysicsObjects = 0;
    cPhysicsObject** mPhysicsObjects = nullptr;
    int32_t mPropKind;
    float mHighlightTime = 0.0f;
    int32_t mPropDefIndex = -1;

protected:
    // The collision descriptions of the prop, at most MAX_COLLISION_DESCRIPTIONS; the count.
    int32_t GatherCollisionDescriptions(tCollisionDescription* out) const;

private:
    cLevel* mInstanceLevel = nullptr;  // whose pool the instance came from
    void ReleaseInstance();
    const tCollisionDefinition* FindCollisionDefinition() const;
    cPhysicsObject* CreatePhysicsObject(uint32_t name, const tCollisionDescription& description);
    float GetFadeSeconds() const;
};

// The model instance of a prop without FLAG_INSTANCED_MODEL, from the level's "cTransModel" pool, or
// null when the pool is sold out (after the message and the assertion): the prop then stays without
// an instance.
cTransModel* TakeTransModel(cLevel& level, const cModel& model);
// The same from the "cInstModel" pool, for instances that share the model's per-material data.
cTransModel* TakeInstModel(cLevel& level, const cModel& model);

// Whether the prop's game object links another object: the test the combat code runs over a
// zombie's attached props.
bool IsBehaviourLinkedProp(const cDynamicProp& object);

// Whether the prop is of an item kind (for a weapon carrying another prop, the carried prop is tested);
// false for no prop.
bool IsItem(const cProp* prop, int32_t kind);
// Bit 1 of the flag word of the prop's item kind (the first kind with its item name hash): 1 or 0.
uint32_t GetPropKindFlag(const cProp* prop);
// At creation: a prop whose item is a texture-animated model type that the level has in use keeps the
// type and sets FLAG2_INSTANCE_RENDER_TYPE; any other gets -1 and the bit cleared.
void AssignInstanceRenderType(cProp& prop, const cLevel& level);
