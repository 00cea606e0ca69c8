// cStaticProp: the scenery a streamed zone brings with it: a fixed world matrix, meshes the zone file
// hides, the cross-fade of a zone swapping instances, an opacity, and the custom texture-coordinate
// animation of signs and screens.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/prop.h"

struct tCustomUVAnimationInfo;

// What a static prop asks of the level's texture manager, the lights and the
// renderer. The defaults do nothing; the level installs the real managers and tests their recorders.
class cStaticPropServices {
public:
    virtual ~cStaticPropServices() = default;
    // The level's texture manager.
    virtual void MoveTextureSet(int32_t /*handle*/, int32_t /*fromState*/, int32_t /*toState*/) {}
    virtual void RegisterTextureSet(int32_t /*handle*/, int32_t /*state*/) {}
    virtual void UnregisterTextureSet(int32_t /*handle*/, int32_t /*state*/) {}
    // The level's camera; false without one.
    virtual bool GetLevelCameraPosition(COORD3& /*out*/) { return false; }
    // The prop's lights for the draw.
    virtual void BindLights(const int32_t* /*ids*/, int32_t /*count*/) {}
    virtual void UnbindLights() {}
    // The tint constant of one draw, and its reset.
    virtual void PushTint(float /*r*/, float /*g*/, float /*b*/, float /*a*/) {}
    virtual void PopTint() {}
    // The instance is submitted with a matrix (or its rebuilt pose) and a draw mode.
    virtual void Submit(cTransModel& /*instance*/, const MATRIX44& /*matrix*/, int32_t /*mode*/) {}
    virtual void SubmitPose(cTransModel& /*instance*/, int32_t /*mode*/) {}
};
void SetStaticPropServices(cStaticPropServices* services);
// The three UV offset pairs the prop shaders read ("gUVOffset01", "gUVOffset23", "gUVOffset45");
// a null pair releases its constant. Releasing sets all three free again.
void SetPropUVOffsets(const float* first, const float* second, const float* third);
void ReleasePropUVOffsets();
cStaticPropServices& GetStaticPropServices();

class cStaticProp : public cProp {
public:
    static constexpr uint32_t FLAG_FADING_OUT = 0x200;
    static constexpr uint32_t FLAG_TIMER_RUNNING = 0x400;
    static constexpr uint32_t FLAG2_AUDIO_BANK_DONE = 0x10;
    static constexpr uint32_t FLAG2_QUEUED = 0x40;
    static constexpr int32_t DRAW_OPAQUE = 2;
    static constexpr int32_t DRAW_TRANSLUCENT = 3;
    static constexpr int32_t NUM_UV_PHASES = 4;
    static constexpr int32_t MAX_UV_STEPS = 100;  // phase steps in one call, however long the step
    static constexpr int32_t UV_RANDOM_STREAM = 2;

    // The zone loader's construction: kind 1 on the record, then Reset.
    cStaticProp(cScene* scene, tPropTransform* transform);
    ~cStaticProp() override;

    int32_t Reset() override;
    cProp* AsStaticProp() override { return this; }
    bool Instantiate(int32_t zone) override;
    // The level's reset: every broken-off part back, the meshes as the zone file shows them and every
    // body that left the physics world in it again.
    void RestoreParts();
    void Deinstantiate(cScene* scene, uint32_t flagsA, uint32_t flagsB) override;
    bool SetState(int32_t value) override;
    int32_t OnTextureSetAttached(int32_t handle, uint32_t flags) override;
    void OnTextureSetDetached(int32_t handle, uint32_t flags) override;
    MATRIX44 GetWorldMatrix() const override { return mWorldMatrix; }

    void Tick(float seconds, int32_t zoneIndex, int32_t zoneInstance);
    void Render(cScene* scene);

    // Starts the animation of a kind with a draw r of random stream 2: the start time is (r mod 10000)
    // hundredths of a second, the answer r / 10000. A prop that already has one (an assertion), or a
    // level whose pool has none left, starts none and answers -1.
    float StartCustomUVAnimation(int32_t kind);
    void AdvanceCustomUVAnimation(float seconds);
    // The offsets of the running animation into u and v; false for none or a kind that does not animate.
    bool GetCustomUVOffsets(float& u, float& v) const;
    // Sets the offsets into the shader constants.
    void ApplyCustomUVOffsets();
    const tCustomUVAnimationInfo* GetCustomUVAnimInfo() const { return mCustomUVAnimInfo; }

    MATRIX44 mWorldMatrix;
    uint32_t mMeshHideMask = 0;  // bit i hides mesh i of the instance
    float mFlagTimer = 0.0f;     // clears FLAG_TIMER_RUNNING when it runs out

private:
    void ReleaseCustomUVAnimation();
    void ResetUVOffsets();

    tCustomUVAnimationInfo* mCustomUVAnimInfo = nullptr;
    cLevel* mUVAnimLevel = nullptr;  // whose pool the record came from
};
