// The level's sky and sun: the sky model centred on each pass's camera in the hour's sky colours, and a
// camera-facing sun sprite ten units from the camera against the sun direction, tinted by the key light.
// Main thread only.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;
class cModel;

// One pass the sky and sun draw into: its place in the back end and its camera.
struct tSkyPass {
    int32_t mRenderTarget = 84;
    int32_t mViewport = 0;
    int32_t mCamera = 0;
    COORD3 mCameraPosition{0.0f, 0.0f, 0.0f};
    COORD3 mCameraForward{0.0f, 0.0f, 1.0f};
    // Only passes of views that hold pose buffers for the sky show it.
    bool mDrawsSky = false;
    // The pass's own one-matrix pose for the sky (null: the sky instance's own).
    cAnimationPoseBuffer* mPose = nullptr;
};

class cSkyAndSun {
public:
    static constexpr uint32_t SKY_LAYER_VALUE = 0x7fffffdu;
    static constexpr uint32_t SUN_LAYER_VALUE = 0x7fffffeu;
    static constexpr int32_t SKY_DRAW_FLAGS = 5;
    static constexpr float SUN_DISTANCE = 10.0f;
    static constexpr float SUN_SIZE_FACTOR = 0.025400309f;
    static constexpr int32_t SUN_VERTICES = 6;
    static constexpr const char* SUN_TEXTURE_PATH = "data/misc/textures/sun.qzt";
    // Every view that shows the sky draws through this camera record of its pass.
    static constexpr int32_t SUN_CAMERA_RECORD = 2;
    static const COORD3 SUN_CORNERS[SUN_VERTICES];
    static const float SUN_UVS[2 * SUN_VERTICES];

    cSkyAndSun() = default;
    virtual ~cSkyAndSun();
    cSkyAndSun(const cSkyAndSun&) = delete;
    cSkyAndSun& operator=(const cSkyAndSun&) = delete;

    // An instance of the shared sky model (null: no sky), dressed with the texture set when one is given
    // (-1: none); the sun's texture and quad. Loading again releases what the last load made.
    void Load(const cModel* skyModel, int32_t textureSet);
    // Both instances, the sun quad (after the draw thread is done with it) and the sun texture.
    void Release();
    // Every pass in list order: the sky where the pass shows it, then the sun unless the key light is
    // exactly black; the render state is as before after each pass.
    void DrawSkyAndSun(const tSkyPass* passes, int32_t count);

    // The sun sprite's world matrix for a camera: at the camera minus 10 x the sun direction, its plane
    // facing back along the camera's forward direction with the world's up, scaled by the size factor
    // and the sun scale times its distance. A camera looking straight up or down takes the side (1, 0, 0).
    static MATRIX44 BuildSunMatrix(const COORD3& camera, const COORD3& forward, const COORD3& sunDirection,
                                   float sunScale);

    const cModel* GetSky() const { return mSky; }
    int32_t GetSunQuad() const { return mSunQuad; }
    int32_t GetSunTexture() const { return mSunTexture; }
    // What the sky's draws override: depth writes off, depth less or equal.
    const uint32_t (&GetSkyDrawState() const)[2] { return mSkyDrawState; }

protected:
    // The two draws of a pass, with the pass current and its layer value set.
    virtual void DrawSky(const tSkyPass& pass, cAnimationPoseBuffer* pose);
    virtual void DrawSun(const MATRIX44& matrix, const COORD4& colour);

private:
    uint32_t mSkyDrawState[2] = {0xFFFFFFu, 0xFFFFFFFFu};
    cModel* mSky = nullptr;
    cModel* mSecond = nullptr;
    int32_t mSunQuad = -1;
    int32_t mSunTexture = -1;
};
