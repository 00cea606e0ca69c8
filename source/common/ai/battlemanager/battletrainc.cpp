/*
 * Runs a battle in which five tunnel props scroll along x and wrap round by one tunnel length.
 * RegisterBosses finds the props by name and sets them at rest, and CheckRegistration holds out
 * until all five handles resolve. UpdateBattle then works out a base x from tunnel 1, places the
 * whole row from it and times the camera shakes. PostUpdateBattle follows with the blur pass,
 * which relies on the frame time stored by UpdateBattle and on the view matrix kept from the
 * previous draw.
 */
#include "source/common/ai/battlemanager/battletrainc.h"

#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

namespace {

constexpr float TUNNEL_COLOUR[4] = {0.2f, 0.6f, 1.0f, 1.0f};

// Null at any link of the chain gives null, so callers need only one test.
cEnvironmentManager* EnvironmentOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// The tunnel runs on its own at the scroll's speed: moved by the battle, never by gravity or contacts.
void PlaceTunnel(cDynamicProp& tunnel, const COORD3& at, bool moving) {
    // Position and rotation are set even without a physics body; only the motion settings below
    // need one.
    tunnel.SetPosition(at);
    tunnel.SetRotation(QUAT());
    cPhysicsObject* body = tunnel.GetPhysicsObject();
    if (body == nullptr) return;
    body->SetMotionType(MOTION_KEYFRAMED);
    // The velocity is written on each call, so a tunnel placed with moving false stops dead even
    // if it was scrolling before.
    body->SetLinearVelocity(COORD3(moving ? gTrainBossTuning.mTraincTunnelSpeed : 0.0f, 0.0f, 0.0f));
    body->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
}

}  // namespace

cBattleTrainC::cBattleTrainC(const tBattleRecord& record) : cBattleInterface(record) {}

// Dropping the handles means the tunnels must be registered again before CheckRegistration can
// pass. Clearing mPreviousViewValid keeps a view from an earlier run out of the first blur.
void cBattleTrainC::ResetBattle() {
    for (tPropHandle& tunnel : mTunnels) tunnel = tPropHandle();
    mDone = false;
    mReadyByte = false;
    mScrolled = false;
    mScrollTime = 0.0f;
    mShakeTimer = tIntervalTimer();
    mPreviousViewValid = false;
    mFrameTime = 0.0f;
    mBlurDraws = 0;
}

// Tunnel k stands k lengths further along x than the base, with y and z fixed by the tuning. With
// a base of 10 and a length of 100, tunnel 3 stands at 310.
COORD3 cBattleTrainC::TunnelPosition(float baseX, int32_t k) {
    const tTrainBossTuning& tuning = gTrainBossTuning;
    return COORD3(baseX + static_cast<float>(k) * tuning.mTraincTunnelLength, tuning.mTraincTunnelY,
                  tuning.mTraincTunnelZ);
}

// Taking off exactly one length moves each tunnel to where its neighbour stood, so the row keeps
// its spacing and its place. With a start of 0 and a length of 100, tunnel 1 at 103 gives a base
// of 3, while 100 exactly stays 100 because the test is strict.
float cBattleTrainC::NextBaseX(bool first, float tunnelOneX) {
    const tTrainBossTuning& tuning = gTrainBossTuning;
    if (first) return tuning.mTraincTunnelStartX;
    return tunnelOneX > tuning.mTraincTunnelStartX + tuning.mTraincTunnelLength ? tunnelOneX - tuning.mTraincTunnelLength
                                                                                 : tunnelOneX;
}

MATRIX44 cBattleTrainC::BlurPreviousView(const MATRIX44& previousView, float dt) {
    MATRIX44 moved;
    // The translation is applied to a world point before the old view is. A tunnel point now at x
    // was at x - speed * dt a frame ago, and that is where the old view has to see it. With a
    // speed of 20 and a dt of 0.5 the shift is -10.
    MATRIX44::Multiply(previousView,
                       MATRIX44::MakeTranslation(COORD3(-dt * gTrainBossTuning.mTraincTunnelSpeed, 0.0f, 0.0f)), moved);
    return moved;
}

// One pass keeps the best two by squared distance, which orders the same as distance and needs no
// root. Squared distances of 9, 4 and 1 for tunnels 0, 1 and 2 give the pairs {0, -1}, {1, 0} and
// then {2, 1}. On a tie the lower index stays ahead.
void cBattleTrainC::NearestTwoTunnels(const COORD3* const (&centres)[NUM_TUNNELS], const COORD3& from,
                                      int32_t (&nearest)[2]) {
    nearest[0] = nearest[1] = -1;
    float best[2] = {0.0f, 0.0f};
    for (int32_t k = 0; k < NUM_TUNNELS; ++k) {
        if (centres[k] == nullptr) continue;
        const float d = (*centres[k] - from).LengthSquared();
        if (nearest[0] < 0 || d < best[0]) {
            // The old nearest must move down to second place before it is overwritten, or it would
            // be lost.
            nearest[1] = nearest[0];
            best[1] = best[0];
            nearest[0] = k;
            best[0] = d;
        } else if (nearest[1] < 0 || d < best[1]) {
            nearest[1] = k;
            best[1] = d;
        }
    }
}

int32_t cBattleTrainC::DrawTunnelBlur() {
    if (!gTrainBossTuning.mTraincEnableBlur) return 0;
    cScene* scene = GetScene();
    cRenderView* view = scene != nullptr ? cRenderView::GetDrawing() : nullptr;
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // Leaving here for other views also keeps their matrices out of mPreviousView, which must hold
    // the main view's last matrix.
    if (view == nullptr || view->GetViewNumber() != cRenderView::MAIN_VIEW || constants == nullptr) return 0;
    const MATRIX44 current = view->GetCamera().GetViewMatrix();
    // On the first draw there is no earlier view, so the current one stands in and only the
    // tunnels' own run shows as motion.
    if (!mPreviousViewValid) mPreviousView = current;
    MATRIX44 projection;
    view->GetProjection(projection);
    MATRIX44 currentProjectionView;
    MATRIX44 previousProjectionView;
    MATRIX44::Multiply(projection, current, currentProjectionView);
    MATRIX44::Multiply(projection, BlurPreviousView(mPreviousView, mFrameTime), previousProjectionView);
    // Saved only after the previous matrix has been used above; earlier, the camera's own movement
    // would cancel out of the blur.
    mPreviousView = current;
    mPreviousViewValid = true;

    const COORD3* centres[NUM_TUNNELS] = {};
    for (int32_t k = 0; k < NUM_TUNNELS; ++k) {
        // An entry stays null unless the prop, its transform and its model are all present. The
        // draw loop below relies on this when it dereferences the handle and the model unchecked.
        const cDynamicProp* tunnel = mTunnels[k].Get();
        if (tunnel != nullptr && tunnel->mTransform != nullptr && tunnel->mModelInstance != nullptr)
            centres[k] = &tunnel->mTransform->mPosition;
    }
    const cPlayerActor* player = scene->GetPlayer(scene->GetLocalUserPlayer());
    int32_t nearest[2];
    // Distances are taken from the local player, or from the camera when there is no player.
    NearestTwoTunnels(centres, player != nullptr ? player->GetPosition() : view->GetCamera().mPosition, nearest);
    int32_t drawn = 0;
    for (const int32_t k : nearest) {
        if (k < 0) continue;
        cModel& model = *mTunnels[k].Get()->mModelInstance;
        if (constants->DrawModelWithVelocity(model, currentProjectionView, previousProjectionView, model.mWorldMatrix))
            ++drawn;
    }
    // mBlurDraws is still 0 only until the first successful draw, so the line is logged once per
    // reset.
    if (drawn > 0 && mBlurDraws == 0)
        dbLog("[BATTLE] Battle %d draws %d tunnels again for the motion blur\n", mIndex, drawn);
    mBlurDraws += drawn;
    return drawn;
}

void cBattleTrainC::RegisterBosses() {
    cEnvironmentManager* environment = EnvironmentOf(GetScene());
    if (environment == nullptr) return;
    for (int32_t k = 0; k < NUM_TUNNELS; ++k) {
        // Slots that are already filled are passed over, so a repeated call looks only for the
        // missing tunnels and does not put the others back at the start.
        if (mTunnels[k].Get() != nullptr) continue;
        char name[24];
        // Names count from 1 while slots count from 0: slot 0 holds "Tunnel1" and slot 4
        // "Tunnel5".
        std::snprintf(name, sizeof(name), "Tunnel%d", k + 1);
        cDynamicProp* tunnel = environment->FindPropByName(HashName(name));
        // The search goes by hash: only the very name counts.
        if (tunnel == nullptr || tunnel->GetName() == nullptr || std::strcmp(tunnel->GetName(), name) != 0) continue;
        if (tunnel->mTransform != nullptr) {
            tunnel->mTransform->mFlag &= ~(cDynamicProp::FLAG_INTERACTIVE | TUNNEL_CLEARED_FLAG);
        }
        SetActorFixedRenderClass(tunnel);
        tunnel->mPhysicsRecordValue = TUNNEL_RECORD_VALUE;
        // Without a physics body the handle stays empty, so CheckRegistration goes on failing and
        // a later call tries this tunnel again.
        if (tunnel->GetPhysicsObject() == nullptr) continue;
        mTunnels[k] = tPropHandle::Of(tunnel);
        PlaceTunnel(*tunnel, TunnelPosition(gTrainBossTuning.mTraincTunnelStartX, k), false);
        dbLog("[BATTLE] Battle %d tunnel %d registered\n", mIndex, k + 1);
    }
}

bool cBattleTrainC::CheckRegistration() {
    for (const tPropHandle& tunnel : mTunnels) {
        if (tunnel.Get() != nullptr) continue;
        if (gLoadLog != 0 && gFinal == 0) dbPrintf("WAITING: cBattleTrainC::CheckRegistration() failed!\n");
        return false;
    }
    return true;
}

// Clearing mScrolled makes the next update begin from the tuned start x rather than from where
// tunnel 1 stands.
void cBattleTrainC::OnStart() {
    mDone = false;
    mScrolled = false;
    mScrollTime = 0.0f;
    mShakeTimer = tIntervalTimer();
}

// mScrolled and mScrollTime are left alone here, so a scroll already under way carries on from
// tunnel 1's present x.
void cBattleTrainC::PrepareData() {
    cBattleInterface::PrepareData();
    mDone = false;
    mShakeTimer = tIntervalTimer();
}

void cBattleTrainC::UpdateBattle(float dt) {
    mFrameTime = dt;
    cDynamicProp* first = mTunnels[0].Get();
    // Tunnel 1 is the reference for the whole row: its x already includes last frame's run, and
    // the others are placed afresh from it, so gaps cannot drift apart. If it is gone, the base
    // falls back to the start.
    const float base = NextBaseX(!mScrolled, first != nullptr && first->mTransform != nullptr
                                                 ? first->mTransform->mPosition.x
                                                 : gTrainBossTuning.mTraincTunnelStartX);
    if (!mScrolled) dbLog("[BATTLE] Battle %d tunnel 1 scrolls from x %.2f\n", mIndex, base);
    mScrolled = true;
    for (int32_t k = 0; k < NUM_TUNNELS; ++k)
        if (cDynamicProp* tunnel = mTunnels[k].Get()) {
            // The keyframed body moves by its velocity in the step; the battle moves the record with it.
            COORD3 at = TunnelPosition(base, k);
            // With a base of 0, a speed of 30 and a dt of 0.5, tunnel 1 goes to 15, which the next
            // frame takes as its base.
            at.x += gTrainBossTuning.mTraincTunnelSpeed * dt;
            PlaceTunnel(*tunnel, at, true);
        }
    // Once, a second into the scroll: where the first tunnel has got to.
    const bool secondPassed = mScrollTime < 1.0f && mScrollTime + dt >= 1.0f;
    // Added after the test above, which needs the time before the step: 0.9 with a dt of 0.2
    // crosses 1.0 now, and the next frame starts at 1.1 and fails it.
    mScrollTime += dt;
    if (secondPassed && mTunnels[0].Get() != nullptr && mTunnels[0].Get()->mTransform != nullptr)
        dbLog("[BATTLE] Battle %d tunnel 1 at x %.2f after %.3f s\n", mIndex, mTunnels[0].Get()->mTransform->mPosition.x,
              mScrollTime);
    mShakeTimer.Advance(dt);
    if (mShakeTimer.Expired()) {
        if (cCameraDirector* director = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
            director->AddShake(COORD3(SHAKE_AMPLITUDE, 0.0f, SHAKE_AMPLITUDE), SHAKE_DURATION, SHAKE_PERIOD);
        // The sound is posted and the timer restarted even when there is no camera director to
        // shake.
        cAudioManager::Instance().PostEventByName(SHAKE_SOUND);
        mShakeTimer.Restart(SHAKE_INTERVAL);
    }
}

void cBattleTrainC::PostUpdateBattle(float) {
    // Comes before the debug test, so the blur is drawn whether or not the debug crosses are.
    DrawTunnelBlur();
    cDebugRender* debug = gLoadLog != 0 && gFinal == 0 ? GetDebugRender() : nullptr;
    if (debug == nullptr) return;
    // The prop's position is taken as the middle of its length, so half a length either way marks
    // its two ends.
    const float half = gTrainBossTuning.mTraincTunnelLength * 0.5f;
    for (const tPropHandle& handle : mTunnels) {
        const cDynamicProp* tunnel = handle.Get();
        if (tunnel == nullptr || tunnel->mTransform == nullptr) continue;
        const COORD3 centre = tunnel->mTransform->mPosition;
        debug->DrawCross(centre, 1.0f, TUNNEL_COLOUR, 0.0f, 0);
        debug->DrawCross(centre - COORD3(half, 0.0f, 0.0f), 0.5f, TUNNEL_COLOUR, 0.0f, 0);
        debug->DrawCross(centre + COORD3(half, 0.0f, 0.0f), 0.5f, TUNNEL_COLOUR, 0.0f, 0);
    }
}
