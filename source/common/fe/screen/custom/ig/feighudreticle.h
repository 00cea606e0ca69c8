// The aiming reticle: its shape follows the aim mode of the local player's firearm (a crosshair whose
// arms spread as the aim loses accuracy, a circle, the shotgun's spread, the sniper scope), it stands at
// the aim point on screen and takes the aim's colour.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEWidget;

// What the reticle reads of the game: the local player's aim, and the effect parameters drawn with it.
class cHudReticleWorld {
public:
    struct tAim {
        bool mAiming = false;
        int32_t mMode = 0;
        // The aim point on screen, in screen fractions.
        float mX = 0.5f;
        float mY = 0.5f;
        float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float mAccuracy = 1.0f;  // 0 none .. 1 perfect
        int32_t mMaxSpread = 0;  // the crosshair arms' widest frame
    };

    virtual ~cHudReticleWorld() = default;
    // False without a local player or an aim record.
    virtual bool GetAim(tAim* out) = 0;
    // False, pushing nothing, without the shader constants.
    virtual bool PushEffectParams(float value) = 0;
    virtual void PopEffectParams() = 0;
};

class cFEIGHudReticle : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 29;  // layout "hud_reticle"
    enum eMode : int32_t { MODE_CROSSHAIR = 0, MODE_CIRCLE = 1, MODE_RAISED_CIRCLE = 2, MODE_SHOTGUN = 3, MODE_SNIPER = 4 };
    enum eReticle : int32_t { RETICLE_CROSSHAIR, RETICLE_CIRCLE, RETICLE_SHOTGUN, RETICLE_SNIPER, NUM_RETICLES, RETICLE_NONE = -1 };
    enum eArm : int32_t { ARM_LEFT, ARM_RIGHT, ARM_UP, ARM_DOWN, NUM_ARMS };
    // The scene renderer's reticle depth; the effect parameters around the draw are twice it.
    static constexpr float RETICLE_DEPTH = 6.5f;

    cFEIGHudReticle() = default;

    static void SetDefaultWorld(cHudReticleWorld* world) { sDefaultWorld = world; }
    // The vertical offset a mode adds to the aim point (0 outside the modes).
    static float ModeOffsetY(int32_t mode);
    // The crosshair arms' frame for an accuracy: none at 1, the widest at 0.
    static int32_t Spread(float accuracy, int32_t maxSpread);

    bool Init() override;
    void Reset() override {}
    bool Update() override;
    void PreRender() override;
    void PostRender() override;
    // The reticle reacts to no audio-visual event; it is never subscribed.
    void OnAVEvent(const tAVEvent*) override {}

private:
    void Log();

    cHudReticleWorld* mWorld = nullptr;
    cFEWidget* mReticles[NUM_RETICLES] = {};
    cFEWidget* mArms[NUM_ARMS] = {};
    // The reticle shown (RETICLE_NONE while the player does not aim) and the arms' frame.
    int32_t mShown = RETICLE_NONE;
    int32_t mSpread = 0;
    bool mPushed = false;
    // What the log last told, so that it tells only changes.
    int32_t mLoggedShown = RETICLE_NONE - 1;
    int32_t mLoggedSpread = -1;

    static inline cHudReticleWorld* sDefaultWorld = nullptr;
};
