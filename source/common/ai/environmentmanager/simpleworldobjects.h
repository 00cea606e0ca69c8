// The small world objects that give a placed prop a little behaviour of its own: blocking volumes,
// dummy objects, utility objects (spin, fire, their end), the staged safe-house gate and the watch.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/portableprop.h"

// What the world objects ask of the effects, audio, prestige, animation and render sides. The game
// answers the animation length and the effects (gameservices/worldobjectservices); the neutral answers
// below stand for what is not built yet. Tests install their own.
class cWorldObjectServices {
public:
    virtual ~cWorldObjectServices() = default;
    // The length of the animation the prop's animation player holds; 0 while it has none.
    virtual float GetAnimationLength(const cDynamicProp&) { return 0.0f; }
    // Whether the model's animation starts again at its end.
    virtual void SetAnimationLooping(cDynamicProp&, bool) {}
    // The prop goes at the frame's trim: its own update may not end it under its feet.
    virtual void DestroyProp(cDynamicProp& prop);
    // The AI manager's effects at a world point; the handle, -1 for none.
    virtual int32_t SpawnEffect(int32_t, const COORD3&) { return -1; }
    virtual void StopEffect(int32_t) {}
    // Game audio answers this.
    // neutral until game audio
    virtual void PlayAudioEvent(cDynamicProp&, const char* /*bank*/, const char* /*event*/) {}
    // The prestige tracker: a rack turned full circle (the prestige awards of the missions answer this),
    // a prop caught fire.
    virtual void OnFullTurn(cDynamicProp&) {}
    // A burning prop is reported to the AI manager's prestige points manager.
    virtual void OnPropBurning(cDynamicProp& prop);
    // The lowest and highest height of a model node's bounds in the world; false when it has none.
    virtual bool GetNodeHeightBounds(const cDynamicProp&, int32_t, float&, float&) { return false; }
    // The member of the game's object table the watch objects copy their marker from: the watch face
    // the front end draws, whose render texture is the game's self-illumination texture.
    virtual tObjectReference GetWatchMarkerSource() { return tObjectReference(); }
    // The shader constant state around a watch's draw: the constant of the name hash takes that
    // texture. Like the slot machines' screens, the texture is a front-end render target, so the push
    // has nothing to bind before the front end draws one (and no marker is set until then).
    virtual void PushSelfIllumination(uint32_t) {}
    virtual void PopShaderConstants() {}
};
void SetWorldObjectServices(cWorldObjectServices* services);
cWorldObjectServices& GetWorldObjectServices();

// The steps every world object shares: the owner's own draw and no attachment slots.
class cWorldObject : public cDynamicPropExtension {
public:
    cWorldObject(cDynamicProp* owner, int32_t type) : cDynamicPropExtension(owner, type) {}
    // The factory's set-up once the object stands: the constructor did it all.
    void Init() {}
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
};

// Shows or hides every mesh by its item's "MeshVisible" before its physics is built.
class cBlockingVolume : public cWorldObject {
    GM_BUILT_GAMEOBJECT_CLASS(cBlockingVolume, cDynamicPropExtension, GAMEOBJECT_BLOCKING_VOLUME)

public:
    explicit cBlockingVolume(cDynamicProp* owner);
    void Reset() override { mOwnerProp->ResetState(); }
    void Update(float seconds) override { mOwnerProp->Update(seconds); }
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) override;
};

class cDummyObject : public cWorldObject {
    GM_BUILT_GAMEOBJECT_CLASS(cDummyObject, cDynamicPropExtension, GAMEOBJECT_DUMMY_OBJECT)

public:
    // mFlag: an "Instant" dummy, which goes once its animation has played.
    static constexpr uint32_t FLAG_INSTANT = 0x400000;

    explicit cDummyObject(cDynamicProp* owner);
    void Reset() override;
    void Update(float seconds) override;
    void OnModelReady() override;
    MATRIX44 GetWorldMatrix() const override;

    COORD3 mScale{1.0f, 1.0f, 1.0f};
};

class cUtilityObject : public cWorldObject {
    GM_BUILT_GAMEOBJECT_CLASS(cUtilityObject, cDynamicPropExtension, GAMEOBJECT_UTILITY_OBJECT)

public:
    static constexpr int32_t BURNING_TIMER = 19;
    static constexpr float SPIN_STEP = 0.05f;   // degrees turned per unit of speed and step
    static constexpr float SPIN_DECAY = 0.99f;  // of the speed each step
    static constexpr float SPIN_STOP = 1.0f;    // a speed within this is cleared
    static constexpr float FULL_TURN = 360.0f;
    static constexpr float HIT_SPIN = 40.0f;
    static constexpr float MAX_SPIN = 720.0f;
    static constexpr int32_t EXPIRED_PROP_STATE = 2;

    explicit cUtilityObject(cDynamicProp* owner);
    void Reset() override;
    void Update(float seconds) override;
    // Money first, then every machine swaps the prop to its next state.
    void Expire() override;
    void OnFireDamage() override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    const cBaseItem* GetItemDefinition() const { return mOwnerProp->mItemDef; }

    void SetBurning(bool on);
    // A hit at the point pushing along the direction turns the object about its up axis.
    void ApplyHitSpin(const COORD3& hitPoint, const COORD3& impulseDirection);
    bool IsBurning() const { return mBurning != 0; }
    // A spray can's hit paints 0.05 more of the object (its owner's paint coverage); full coverage
    // completes it, and a completed object takes no more paint.
    static constexpr float SPRAY_STEP = 0.05f;
    void Spray(const cDynamicProp& can);
    bool IsSprayCompleted() const { return mOwnerProp->mPaint >= 1.0f; }
    float GetSpinAngle() const { return mSpinAngle; }
    float GetSpinSpeed() const { return mSpinSpeed; }
    void SetSpinSpeed(float speed) { mSpinSpeed = speed; }

    uint32_t mBurning = 0;
    float mSpinAngle = 0.0f;
    float mSpinSpeed = 0.0f;
    uint8_t mSpare[2] = {};

private:
    void SetDefaults();
    void ApplyPosterDefaults();
    void Spin();
    void StartBurning();
};

// A gate opened in stages by the missions: each stage runs the gate's animation for a fixed time,
// with sounds and two effects, and holds it.
class cSafehouseGate : public cWorldObject {
    GM_BUILT_GAMEOBJECT_CLASS(cSafehouseGate, cDynamicPropExtension, GAMEOBJECT_SAFEHOUSE_GATE)

public:
    static constexpr int32_t IDLE_STAGE = 5;
    static constexpr int32_t LAST_RUNNING_STAGE = 4;
    static constexpr float STAGE_SECONDS = 2.5f;
    static constexpr float LAST_STAGE_SECONDS = 2.65f;
    static constexpr int32_t SPARK_EFFECT = 297;
    static constexpr uint32_t GATE_ANIMATION_KEY = 3;
    static constexpr uint32_t GATE_ANIMATION_SECOND_KEY = 1;
    static constexpr const char* AUDIO_BANK = "fx_case64";
    static constexpr const char* STAGE_SOUND = "ElectricGameDoorStartAndStop";
    static constexpr const char* FINAL_SOUND = "ElectricGameDoorFinalStop";
    static const COORD3 EFFECT_POINTS[2];

    explicit cSafehouseGate(cDynamicProp* owner);
    void Reset() override;
    void Update(float seconds) override;
    void SetGateStage(int32_t stage);
    int32_t GetGateStage() const { return mGateStage; }
    bool IsStageRunning() const { return mStageRunning != 0; }

    int32_t mGateStage = IDLE_STAGE;
    float mStageTime = 0.0f;
    uint8_t mStageRunning = 0;
    int32_t mGateValue = -1;
    float mGateFloats[3] = {0.75f, 1.5f, 2.0f};

private:
    void SetDefaults();
    void StopEffects();
};

// Drawn at one tenth scale, with the self-illumination texture bound while the watch marker is set.
class cWatchObject : public cWorldObject {
    GM_BUILT_GAMEOBJECT_CLASS(cWatchObject, cDynamicPropExtension, GAMEOBJECT_WATCH_OBJECT)

public:
    static constexpr float SCALE = 0.1f;
    static constexpr uint32_t SELF_ILLUM_CONSTANT = HashName("gSelfIllumTexture");

    explicit cWatchObject(cDynamicProp* owner);
    ~cWatchObject() override;
    void Reset() override;
    void Update(float seconds) override { mOwnerProp->Update(seconds); }
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    MATRIX44 GetWorldMatrix() const override;
    const cBaseItem* GetItemDefinition() const { return mOwnerProp->mItemDef; }
};
// The marker every watch draws by; none once the last watch is gone.
const tObjectReference& GetWatchMarker();
