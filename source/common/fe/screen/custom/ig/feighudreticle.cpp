// The aiming reticle: one of four shapes at the aim point, the crosshair's arms spread by the accuracy.
#include "source/common/fe/screen/custom/ig/feighudreticle.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "library/frontendlib/common/fewidget.h"
#include "library/systemlib/common/debug.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::Child;
using feighud::SetIndex;
using feighud::Show;

constexpr const char* RETICLE_NAMES[cFEIGHudReticle::NUM_RETICLES] = {"reticle_crosshair", "reticle_circle",
                                                                     "reticle_shotgun", "reticle_sniper"};
constexpr const char* ARM_NAMES[cFEIGHudReticle::NUM_ARMS] = {"left", "right", "up", "down"};
constexpr float MODE_OFFSETS_Y[] = {0.0f, 0.0f, -0.17f, 0.0f, 0.0f};

int32_t ReticleOf(int32_t mode) {
    switch (mode) {
        case cFEIGHudReticle::MODE_CROSSHAIR: return cFEIGHudReticle::RETICLE_CROSSHAIR;
        case cFEIGHudReticle::MODE_SHOTGUN: return cFEIGHudReticle::RETICLE_SHOTGUN;
        case cFEIGHudReticle::MODE_SNIPER: return cFEIGHudReticle::RETICLE_SNIPER;
        default: return cFEIGHudReticle::RETICLE_CIRCLE;
    }
}

}  // namespace

float cFEIGHudReticle::ModeOffsetY(int32_t mode) {
    return mode >= 0 && mode < static_cast<int32_t>(std::size(MODE_OFFSETS_Y)) ? MODE_OFFSETS_Y[mode] : 0.0f;
}

int32_t cFEIGHudReticle::Spread(float accuracy, int32_t maxSpread) {
    if (maxSpread <= 0) return 0;
    // An accuracy outside 0..1 (or none at all) still gives a frame the arms have.
    const float spread = static_cast<float>(maxSpread) * std::fabs(1.0f - accuracy);
    if (!(spread > 0.0f)) return 0;
    return spread >= static_cast<float>(maxSpread) ? maxSpread : static_cast<int32_t>(spread);
}

bool cFEIGHudReticle::Init() {
    mWorld = sDefaultWorld;
    cFEWidget* root = mScreen;
    for (int32_t i = 0; i < NUM_RETICLES; ++i) mReticles[i] = Child(root, RETICLE_NAMES[i]);
    for (int32_t i = 0; i < NUM_ARMS; ++i) mArms[i] = Child(mReticles[RETICLE_CROSSHAIR], ARM_NAMES[i]);
    for (int32_t i = 0; i < NUM_RETICLES; ++i)
        if (mReticles[i] == nullptr) dbPrintf("[FE] hud_reticle: no widget \"%s\"\n", RETICLE_NAMES[i]);
    mShown = RETICLE_NONE;
    mSpread = 0;
    mLoggedShown = RETICLE_NONE - 1;
    mLoggedSpread = -1;
    return true;
}

bool cFEIGHudReticle::Update() {
    cFESystem::mSniperMode = false;
    cHudReticleWorld::tAim aim;
    if (mWorld == nullptr || !mWorld->GetAim(&aim) || !aim.mAiming) {
        for (cFEWidget* reticle : mReticles) Show(reticle, false);
        mShown = RETICLE_NONE;
        Log();
        return true;
    }
    mShown = ReticleOf(aim.mMode);
    for (int32_t i = 0; i < NUM_RETICLES; ++i) Show(mReticles[i], i == mShown);
    float x = aim.mX;
    float y = aim.mY;
    if (aim.mMode == MODE_SNIPER) {
        cFESystem::mSniperMode = true;
        x = y = 0.5f;
    }
    y += ModeOffsetY(aim.mMode);
    if (cFEWidget* reticle = mReticles[mShown]) {
        reticle->mX = x;
        reticle->mY = y;
        reticle->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        std::copy(aim.mColour, aim.mColour + 4, reticle->mColour);
    }
    if (aim.mMode == MODE_CROSSHAIR) {
        mSpread = Spread(aim.mAccuracy, aim.mMaxSpread);
        for (cFEWidget* arm : mArms) SetIndex(arm, mSpread);
    }
    Log();
    return true;
}

void cFEIGHudReticle::PreRender() {
    mPushed = mWorld != nullptr && mWorld->PushEffectParams(2.0f * RETICLE_DEPTH);
}

// Only what was pushed is popped: another draw's parameters stay.
void cFEIGHudReticle::PostRender() {
    if (mPushed && mWorld != nullptr) mWorld->PopEffectParams();
    mPushed = false;
}

void cFEIGHudReticle::Log() {
    const int32_t spread = mShown == RETICLE_CROSSHAIR ? mSpread : -1;
    if (mShown == mLoggedShown && spread == mLoggedSpread) return;
    mLoggedShown = mShown;
    mLoggedSpread = spread;
    if (mShown == RETICLE_NONE)
        dbLog("[FE] hud_reticle: hidden\n");
    else if (spread >= 0)
        dbLog("[FE] hud_reticle: %s spread %d\n", RETICLE_NAMES[mShown], spread);
    else
        dbLog("[FE] hud_reticle: %s\n", RETICLE_NAMES[mShown]);
}
