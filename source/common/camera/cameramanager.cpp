// The render views' camera manager: the stick, the choice of camera, sequences, transitions and focus.
#include "source/common/camera/cameramanager.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerabehaviormanual.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/renderview.h"

tCameraSensitivityOption gCameraSensitivityOption;

namespace {

// Adapts the controller to the two-argument input pointer; the null says that this caller does not
// ask whether keyboard or mouse supplied the value.
float ReadControllerAnalog(int32_t action, int32_t slot) { return cController::GetAnalog(action, slot, nullptr); }

// The director modes in which the stick does not turn the camera. The gameplay mode's camera is turned
// by its own stick component when it is a logic camera; a boom camera there has no heading but the
// manager's, so the stick turns it here as in every other boom mode.
bool IsModeWithoutInput(int32_t mode, const cCameraLogicEvaluator* evaluator) {
    if (mode == 1) return evaluator != nullptr && evaluator->HasLogicCamera();
    return mode == 23 || mode == 29 || mode == 39;
}

cPlayerActor* LocalPlayer(cSceneBase* scene) {
    cScene* game = scene != nullptr ? scene->AsGameScene() : nullptr;
    cActorManager* actors = game != nullptr ? game->GetActorManager() : nullptr;
    const int32_t local = game != nullptr ? game->GetLocalUserPlayer() : -1;
    // The index is checked against the player limit before it is used, so a scene without a local
    // user player gives null here. Callers treat null as no player.
    if (actors == nullptr || local < 0 || local >= MAX_USER_PLAYERS) return nullptr;
    return actors->GetPlayer(local);
}

cBaseCam* FindCamera(const char* name) {
    cCameraFactory* factory = cCameraFactory::Instance();
    return factory != nullptr ? factory->FindCamera(name) : nullptr;
}

// The position weight of a transition kind after the time since the camera was set.
float PositionWeight(int32_t kind, float time) {
    // The weight is how much of the new position is taken over the record's. Kinds 1 and 5 start
    // at 0.01 and rise over two seconds, while kind 4 does it in 0.3 seconds. An unlisted kind, 0
    // included, takes the new position fully.
    switch (kind) {
        case 1:
        case 5: return HermiteInterpolate(0.01f, 1.0f, 0.0f, 1.0f, time / 2.0f);
        case 2:
        case 6: return HermiteInterpolate(0.05f, 0.8f, 0.0f, 1.0f, time / 2.0f);
        case 3:
        case 7: return HermiteInterpolate(0.1f, 1.0f, 0.0f, 1.0f, time);
        case 4: return HermiteInterpolate(0.1f, 1.0f, 0.0f, 1.0f, time / 0.3f);
        default: return 1.0f;
    }
}

// The orientation weight of a kind, and how long its orientation smoothing lasts.
float OrientationWeight(int32_t kind, float time, float& duration) {
    // Kinds 5 to 7 are absent here although they ease the position: their orientation is taken at
    // full weight from the start, with a duration of 0.
    switch (kind) {
        case 1:
        case 2: duration = 2.0f; return HermiteInterpolate(0.05f, 1.0f, 0.0f, 1.0f, time / 2.0f);
        case 3: duration = 1.0f; return HermiteInterpolate(0.1f, 1.0f, 0.0f, 1.0f, time);
        case 4: duration = 0.3f; return HermiteInterpolate(0.1f, 1.0f, 0.0f, 1.0f, time / 0.3f);
        default: duration = 0.0f; return 1.0f;
    }
}

}  // namespace

// ApplyUserInput reads its axes through this pointer, so a replacement with the same signature can
// supply the input.
tCameraAnalogInput gCameraAnalogInput = ReadControllerAnalog;

cCameraManager::cCameraManager(cRenderView* viewport) : mViewport(viewport) {}

// The record belongs to the viewport, not to the manager. Without a viewport this is null, and the
// users below check for that.
cCameraRecord* cCameraManager::Record() const { return mViewport != nullptr ? &mViewport->GetCamera() : nullptr; }

cCameraLogicEvaluator* cCameraManager::Evaluator() const {
    return mViewport != nullptr ? mViewport->GetCameraLogicEvaluator() : nullptr;
}

int32_t cCameraManager::ViewNumber() const { return mViewport != nullptr ? mViewport->GetViewNumber() : -1; }

// ---- What the callers set ----

void cCameraManager::SetCamera(const char* name, bool snap, int32_t cameraMode, int32_t transitionKind,
                               const tCameraBlend& blend) {
    // The name is handed to both camera systems: the evaluator looks for a logic behavior, and the
    // factory below for a boom camera.
    if (cCameraLogicEvaluator* evaluator = Evaluator()) evaluator->SetActiveBehaviorByName(name, blend);
    mCameraName.Set(name != nullptr ? name : "");
    // A null name, a missing factory or an unknown name leaves the record without a camera, and
    // Update then falls back to the manual camera unless a preferred or override camera applies.
    cBaseCam* camera = name != nullptr ? FindCamera(name) : nullptr;
    if (cCameraRecord* record = Record()) {
        // Compared before the pointer is replaced, so setting the same camera again does not count
        // as a change.
        const bool changed = camera != record->mCamera;
        record->mCamera = camera;
        record->mCameraChanged = changed;
        record->mCameraChangedAgain = changed;
    }
    // Holds until the next Update that has a record, which passes it to the chosen camera and
    // clears it.
    mSnapNext = snap;
    mTransitionKind = transitionKind;
    mTransitionTime = 0.0f;
    mBlendDuration = blend.mDuration;
    mCameraMode = cameraMode;
}

bool cCameraManager::SetCameraSequence(const tCameraSequenceEntry* entries, int32_t count, int32_t cameraMode,
                                       bool holdLastEntry) {
    // A refused sequence changes nothing: one that is already playing goes on, and the camera mode
    // stays.
    if (entries == nullptr || count <= 0) return false;
    if (count > MAX_SEQUENCE_ENTRIES) {
        dbLog("[CAMERA] A camera sequence of %d cameras is refused: at most %d\n", count, MAX_SEQUENCE_ENTRIES);
        return false;
    }
    // The new sequence blends from the camera shown now.
    if (mSequenceCount > 0 && mSequenceIndex >= 0 && mSequenceIndex < mSequenceCount)
        mCameraName = mSequence[mSequenceIndex].mName;
    mHoldLastEntry = holdLastEntry;
    // This overwrites the stored entries, which is why the name of the entry being shown had to be
    // saved before the loop.
    for (int32_t i = 0; i < count; ++i) {
        mSequence[i].mName.Set(entries[i].mName != nullptr ? entries[i].mName : "");
        mSequence[i].mCut = entries[i].mCut;
        mSequence[i].mBlendTime = entries[i].mBlendTime;
        mSequence[i].mHoldTime = entries[i].mHoldTime;
    }
    mSequenceCount = count;
    // A time of exactly zero marks an entry's first evaluation, the moment at which its cut flag
    // takes effect.
    mSequenceTime = 0.0f;
    mSequenceIndex = 0;
    mCameraMode = cameraMode;
    return true;
}

void cCameraManager::ClearCameraSequence() {
    // A count of zero is what switches the sequence off; the old entries stay in the array but are
    // no longer read.
    mSequenceCount = 0;
    mSequenceTime = 0.0f;
    mSequenceIndex = 0;
}

void cCameraManager::SetHeadingPitch(float heading, float pitch) {
    // The evaluator and the manager each keep their own angles. Setting both keeps the direction
    // the same when a logic camera and a boom camera replace one another.
    if (cCameraLogicEvaluator* evaluator = Evaluator()) evaluator->SetHeadingPitch(heading, pitch);
    mHeading = heading;
    mPitch = pitch;
}

void cCameraManager::Snap() {
    // The flag is picked up by ApplyUserInput, which then sets the base heading and pitch instead
    // of the stick's. The evaluator gets its own snap flag and lets go of its modifiers, so
    // running shakes do not carry on.
    mSnapPending = true;
    if (cCameraLogicEvaluator* evaluator = Evaluator()) {
        evaluator->ReleaseModifiers();
        evaluator->mSnap = true;
        evaluator->GetState().mPreviousPivot = COORD3(0.0f, 0.0f, 0.0f);
    }
}

void cCameraManager::AddShake(const COORD3& amplitude, float duration, float period, float endScale) {
    // Written as a negated comparison so that a NaN duration is turned away along with zero and
    // negative ones.
    if (!(duration > 0.0f)) return;
    cCameraLogicEvaluator* evaluator = Evaluator();
    // Shakes are modifiers of the evaluator, so a boom camera gets none. This is tested before a
    // shake is taken from the pool, which leaves nothing to give back on this path.
    if (evaluator == nullptr || !evaluator->HasLogicCamera()) return;
    cCameraShake* shake = AcquireCameraShake();
    if (shake == nullptr) return;
    // The amplitude is read as angles: x drives the pitch and y the yaw, while z is not used.
    shake->mPitchAmplitude = amplitude.x;
    shake->mYawAmplitude = amplitude.y;
    shake->mDuration = duration;
    shake->mPeriod = period;
    shake->mEndScale = endScale;
    // A shake no slot takes goes back to the pool at once, or ten dropped shakes would use it up.
    if (!evaluator->AddModifier(shake)) shake->mFree = true;
}

// ---- The frame ----

cCameraManager::tSequenceStep cCameraManager::EvaluateSequence() {
    tSequenceStep step;
    // Without a playing sequence the step keeps its defaults, and Update evaluates the single
    // chosen camera.
    if (mSequenceCount <= 0 || mSequenceIndex < 0 || mSequenceIndex >= mSequenceCount) return step;
    const tStoredEntry* entry = &mSequence[mSequenceIndex];
    // An entry lasts for its blend plus its hold: 1 and 2 seconds end at 3. The test for a time
    // above zero gives an entry with neither at least one evaluation before the next takes over.
    if (mSequenceTime > 0.0f && mSequenceTime >= entry->mBlendTime + entry->mHoldTime) {
        if (mSequenceIndex + 1 < mSequenceCount) {
            // The name of the entry being left is remembered. The clock restarts at zero, so time
            // beyond the entry's end is not carried into the next one.
            mCameraName = entry->mName;
            ++mSequenceIndex;
            mSequenceTime = 0.0f;
            entry = &mSequence[mSequenceIndex];
        } else {
            // The last entry is still evaluated in this step; Update clears the sequence
            // afterwards unless the last entry is to be held.
            step.mFinished = true;
        }
    }
    step.mCut = mSequenceTime == 0.0f && entry->mCut;
    // Half a second into a two-second blend gives 0.25. A blend time of 0 fails the comparison and
    // gives 1, so nothing is divided by zero.
    step.mFraction = mSequenceTime < entry->mBlendTime ? mSequenceTime / entry->mBlendTime : 1.0f;
    step.mTo = FindCamera(entry->mName.GetText());
    // A cut uses the new camera at both ends, so whatever the fraction, nothing of the old one is
    // mixed in. Otherwise the blend starts from the previous entry, or for the first entry from
    // the camera remembered in mCameraName.
    if (entry->mCut)
        step.mFrom = step.mTo;
    else if (mSequenceIndex > 0)
        step.mFrom = FindCamera(mSequence[mSequenceIndex - 1].mName.GetText());
    else
        step.mFrom = FindCamera(mCameraName.GetText());
    return step;
}

void cCameraManager::Update(cSceneBase* scene, float) {
    ++mUpdateCount;
    cCameraRecord* record = Record();
    if (record == nullptr) return;
    // Runs before any camera is evaluated, so the stick turns this frame's view. It asks the
    // active camera of the previous frame whether it may be rotated.
    ApplyUserInput(scene);
    // Evaluated before the clock advances, so a new sequence is first seen at time zero and its
    // cut is not skipped.
    const tSequenceStep sequence = EvaluateSequence();
    mFrameTime = scene != nullptr ? scene->GetFrameTime() : 0.0f;
    mSequenceTime += mFrameTime;

    // The first match wins; the two developer cameras override everything, cinematics included.
    cBaseCam* camera = nullptr;
    bool override = false;
    const cGame* game = cGame::Instance();
    if (gDebugFreeCamera && ViewNumber() == MAIN_VIEW && GetManualCamera() != nullptr) {
        camera = GetManualCamera();
        override = true;
    } else if (game != nullptr && game->IsFreeCameraOn() && game->IsFreeCameraReplay() &&
               GetUserReplayCamera() != nullptr) {
        camera = GetUserReplayCamera();
        override = true;
    } else if (mPreferredCamera != nullptr) {
        camera = mPreferredCamera;
    } else if (record->mCamera != nullptr) {
        camera = record->mCamera;
    } else {
        // The last resort, which may itself be null; the record is then left as it was.
        camera = GetManualCamera();
    }

    if (camera != nullptr) {
        // Cameras write into a copy, so the record keeps last frame's view until the result is
        // complete.
        cCameraRecord work = *record;
        // A sequence with both cameras found replaces the camera chosen above, except for a
        // developer camera. If either name is not found, the chosen camera is evaluated as usual.
        if (!override && sequence.mFrom != nullptr && sequence.mTo != nullptr) {
            const int32_t fromType = sequence.mFrom->GetCameraTypeId();
            // Two cameras of the same type are blended by the target camera itself. A type id of 0
            // does not count as a match, so such pairs go through the general path.
            if (fromType != 0 && fromType == sequence.mTo->GetCameraTypeId()) {
                sequence.mTo->EvaluateFrom(scene, this, work, sequence.mFrom, sequence.mFraction, sequence.mCut);
            } else {
                // Different types cannot share their parameters, so each is evaluated into its own
                // copy of the last record and the finished views are interpolated.
                cCameraRecord from = *record;
                cCameraRecord to = *record;
                sequence.mFrom->Evaluate(scene, this, from, sequence.mCut);
                sequence.mTo->Evaluate(scene, this, to, sequence.mCut);
                work.Interpolate(from, to, sequence.mFraction);
                work.mOutOfDate = 1;
            }
            // The record has not been overwritten yet, so this is last frame's view, and the
            // camera can work out its final result from both.
            const cCameraRecord before = *record;
            sequence.mTo->PostEvaluate(scene, this, before, work);
        } else {
            camera->Evaluate(scene, this, work, mSnapNext);
        }
        *record = work;
        mActiveCamera = camera;
        // A playing cinematic's camera track writes the record; the override cameras still win below.
        cScene* gameScene = scene != nullptr ? scene->AsGameScene() : nullptr;
        if (cCinematicManager* cinematics = gameScene != nullptr ? gameScene->GetCinematicManager() : nullptr)
            cinematics->ApplyCameraToView(record, false);
        // The cinematic may just have overwritten the record, so the override camera is evaluated
        // a second time on top of it, now without a snap.
        if (override) {
            camera->Evaluate(scene, this, *record, false);
            mActiveCamera = camera;
        }
    }
    // Moves part of the way to the target that GetFocusDistance last set. When both are -1,
    // meaning no distance yet, the difference is zero and the marker survives.
    mFocusDistance += (mFocusDistanceTarget - mFocusDistance) * FOCUS_SMOOTHING;
    mSnapNext = false;
    // Cleared after the evaluation, so the last entry still supplies this frame's view.
    if (sequence.mFinished && !mHoldLastEntry) ClearCameraSequence();
}

void cCameraManager::ReleaseCameras() {
    // The raw camera pointers held here and in the record are dropped together. Sequence entries
    // store names that are looked up each frame, so they need no release.
    mActiveCamera = nullptr;
    mPreferredCamera = nullptr;
    if (cCameraRecord* record = Record()) record->mCamera = nullptr;
}

void cCameraManager::RecordLogicCamera(cBaseCam* camera) {
    // The counterpart of Update for a logic camera: it keeps the counter, the active camera and
    // the focus easing going, but reads no input and leaves the record alone.
    ++mUpdateCount;
    mActiveCamera = camera;
    mFocusDistance += (mFocusDistanceTarget - mFocusDistance) * FOCUS_SMOOTHING;
}

void cCameraManager::ApplyUserInput(cSceneBase* scene) {
    if (scene == nullptr) return;
    const cCameraDirector* director = scene->GetCameraDirector();
    // The early returns here and below leave a pending snap in place, so it is applied on the
    // first later frame that gets through.
    if (director != nullptr && IsModeWithoutInput(director->GetMode(), Evaluator())) return;
    cPlayerActor* player = LocalPlayer(scene);
    if (player == nullptr || player->mNoCameraInput) return;
    cScene* game = scene->AsGameScene();
    cAIManager* ai = game != nullptr ? game->GetAIManager() : nullptr;
    const auto* playerAI = ai != nullptr ? static_cast<const cPlayerAI*>(ai->GetMember(AI_MEMBER_PLAYER_AI)) : nullptr;
    if (playerAI != nullptr && !playerAI->IsInputRoutedHere()) return;

    const cCameraRecord* record = Record();
    const cHumanStatusInfo& status = player->GetStatusInfo();
    mPlayerFacesCamera = false;
    if (record != nullptr && status.IsInAnimStateSet37()) {
        const COORD3 offset = record->mPosition - player->GetPosition();
        // Heading 0 points along +z: an eye straight along +x gives a quarter turn. The difference
        // to the player's heading says how directly the player looks at the camera.
        const float toEye = std::atan2(offset.x, offset.z);
        mPlayerFacesCamera = std::fabs(AngleDifference(player->GetHeading(), toEye)) < FACING_ANGLE;
    }

    const int32_t slot = player->mControllerIndex;
    float x = 0.0f, y = 0.0f;
    if (mWeaponAimInput) {
        // The request holds for one frame; whoever wants aiming input has to set it again before
        // the next.
        mWeaponAimInput = false;
        x = gCameraAnalogInput(COMMAND_USER_CAM_WEAPONAIM_LEFTRIGHT, slot);
        const float aim = gCameraAnalogInput(COMMAND_USER_CAM_WEAPONAIM_UPDOWN, slot);
        const float fieldOfView = record != nullptr ? record->GetEffectiveFieldOfView() : 45.0f;
        // Scaling by the field of view slows aiming as the view narrows: at 15 degrees the same
        // stick turns a third as far as at 45. The dead zone is tested on the raw value, before
        // scaling.
        y = std::fabs(aim) < WEAPON_AIM_DEAD_ZONE ? 0.0f : aim * fieldOfView * WEAPON_AIM_FOV_SCALE;
    } else {
        const tCameraSensitivityOption& option = gCameraSensitivityOption;
        const float range = option.mMaximum - option.mMinimum;
        // An empty or reversed range would divide by nothing: no extra reach then.
        const float s = range > 0.0f ? (option.mValue - option.mMinimum) / range : 0.0f;
        // Sensitivity widens the range the input may reach rather than multiplying it: 0 allows 1
        // on both axes, and the maximum setting 2.5 sideways and 1.25 up and down. Input within 1
        // is the same at any setting.
        const float reachX = 1.0f + 1.5f * s, reachY = 1.0f + 0.25f * s;
        x = std::clamp(gCameraAnalogInput(COMMAND_USER_CAM_LEFTRIGHT, slot), -reachX, reachX);
        y = std::clamp(gCameraAnalogInput(COMMAND_USER_CAM_UPDOWN, slot), -reachY, reachY);
    }
    // The animation controller's camera-input block is left out: the actor keeps no camera-input lock
    // yet.
    const bool moved = x != 0.0f || y != 0.0f;
    mUserRotated = moved;
    // Kept for UpdateTargetPosition, which holds the target still while the player stands.
    mPlayerStationary = status.IsInAnimStateSet37();

    mAnimViewDistance -= 0.1f * gCameraAnalogInput(COMMAND_ANIMVIEWER_ZOOMIN, slot);
    mAnimViewDistance += 0.1f * gCameraAnalogInput(COMMAND_ANIMVIEWER_ZOOMOUT, slot);

    if (gConfig.inverted_camera_x) x = -x;
    // The turn rate applies per update and is not scaled by the frame time. Positive x lowers the
    // heading unless the option has flipped it.
    float heading = mHeading - STICK_TURN_RATE * x;
    const bool aiming = ai != nullptr && ai->IsWeaponAimActive();
    const bool inverted = aiming ? gConfig.inverted_aim_camera_y != 0 : gConfig.inverted_camera_y != 0;
    // The formula below subtracts y, so the normal direction is the one that needs the flip:
    // pushing up then raises the pitch, and inversion leaves y as read.
    if (!inverted) y = -y;
    float pitch = std::clamp(mPitch - STICK_TURN_RATE * y, mMinPitch, mMaxPitch);

    bool apply = moved;
    // A snap wins over the stick and is applied even when the stick is at rest. The flag is used
    // up here whether or not the active camera accepts the rotation.
    if (mSnapPending) {
        heading = mBaseHeading;
        pitch = mBasePitch;
        mSnapPending = false;
        apply = true;
    }
    if (apply && mActiveCamera != nullptr && mActiveCamera->AllowsUserRotation()) SetHeadingPitch(heading, pitch);
}

void cCameraManager::UpdateTargetPosition(cSceneBase* scene, int32_t focusMode) {
    if (scene == nullptr) return;
    cScene* game = scene->AsGameScene();
    COORD3 point = game != nullptr ? game->GetCameraFocusPoint(focusMode) : scene->GetFocusPoint(focusMode);
    if (gConfig.vardo_gravity_test) {
        // The first use starts at the actual height; easing from an unset value would make the
        // camera glide in from elsewhere.
        if (!mHasSmoothedHeight) {
            mSmoothedHeight = point.y;
            mHasSmoothedHeight = true;
        }
        mSmoothedHeight += (point.y - mSmoothedHeight) * scene->GetFrameTime() * GRAVITY_TEST_HEIGHT_RATE;
        point.y = mSmoothedHeight;
    }
    // Small shifts of the focus point are ignored while the player stands, which keeps the view
    // steady. A moving player, a larger shift or the fixed-target mode takes the new point at
    // once. The flag read here is the one ApplyUserInput stored.
    if ((point - mTargetPosition).Length() > TARGET_HYSTERESIS || !mPlayerStationary ||
        mCameraMode == MODE_FIXED_TARGET)
        mTargetPosition = point;
}

float cCameraManager::GetFocusDistance(bool* valid) {
    if (valid != nullptr) *valid = false;
    const cCameraRecord* record = Record();
    cCameraLogicEvaluator* evaluator = Evaluator();
    float result = DEFAULT_FOCUS_DISTANCE;
    // The record's camera answers when there is no logic camera, and also during a sequence, since
    // the view then comes from the sequence's boom cameras.
    if (evaluator == nullptr || !evaluator->HasLogicCamera() || HasCameraSequence()) {
        if (record != nullptr && record->mCamera != nullptr) {
            if (valid != nullptr) *valid = true;
            cBaseCam* grapple = record->mCamera->AsGrappleCam();
            // Fetched first as the fallback, so a grapple camera without a local player still
            // returns its own distance.
            result = record->mCamera->GetFocusDistance();
            if (grapple != nullptr) {
                // The grapple camera focuses on the player it follows.
                const cGame* game = cGame::Instance();
                cSceneBase* scene = game != nullptr ? game->GetGameScene() : nullptr;
                if (const cPlayerActor* player = LocalPlayer(scene))
                    result = (player->GetPosition() - record->mPosition).Length();
            }
        }
    } else if (evaluator->WantsFocus() && record != nullptr) {
        if (evaluator->WantsCastFocus()) {
            const COORD3 to = record->mPosition + record->mLook * FOCUS_CAST_LENGTH;
            tShapeCastHit hit;
            const float distance =
                WorldSphereCast(nullptr, record->mPosition, to, FOCUS_CAST_RADIUS, &hit)
                    ? (hit.mPosition - record->mPosition).Length()
                    : 0.0f;
            // A distance of -1 means there is nothing to ease from, so the first cast is taken
            // directly. Later casts set just the target, and the per-frame easing moves towards
            // it: from 10 to 6 the focus glides instead of jumping.
            if (mFocusDistance == -1.0f) mFocusDistance = distance;
            mFocusDistanceTarget = distance;
            if (valid != nullptr) *valid = true;
            // Returns the eased distance and skips the reset below, which would throw away the
            // easing on every call.
            return mFocusDistance;
        }
        if (valid != nullptr) *valid = true;
        result = (evaluator->GetTrackedPoint() - record->mPosition).Length();
    }
    // The other paths clear both values, so cast focus starts afresh with a direct distance when
    // it comes back.
    mFocusDistance = -1.0f;
    mFocusDistanceTarget = -1.0f;
    return result;
}

// ---- Transitions ----

void cCameraManager::TransitionPosition(const cCameraRecord& record, COORD3& position) const {
    // Reads the transition clock without advancing it. Called before TransitionOrientation in a
    // frame, it sees the same time and kind; called after, it sees them already moved on.
    const float w = PositionWeight(mTransitionKind, mTransitionTime);
    position = record.mPosition + (position - record.mPosition) * w;
}

void cCameraManager::TransitionOrientation(const cCameraRecord& record, COORD3& look, COORD3& up,
                                           float& fieldOfView) {
    float duration = 0.0f;
    const float w = OrientationWeight(mTransitionKind, mTransitionTime, duration);
    float fromPitch, fromHeading, toPitch, toHeading, roll;
    VectorToHeadingPitch(record.mLook.x, record.mLook.y, record.mLook.z, fromPitch, fromHeading, roll);
    VectorToHeadingPitch(look.x, look.y, look.z, toPitch, toHeading, roll);
    // Turns the shorter way: from 170 to -170 degrees with a weight of 0.5 gives 180, not 0.
    const float heading = fromHeading + AngleDifference(toHeading, fromHeading) * w;
    const float pitch = fromPitch + AngleDifference(toPitch, fromPitch) * w;
    // Look and up are rebuilt from heading and pitch alone, so any roll in the incoming vectors is
    // dropped.
    HeadingPitchToVectors(pitch, heading, look, up);
    const float fromFieldOfView = record.GetEffectiveFieldOfView();
    fieldOfView = fromFieldOfView + (fieldOfView - fromFieldOfView) * w;
    // The kind is cleared after this frame's weight was used, so full weight starts with the next
    // call. The clock then advances by the frame time stored in Update, which is why this should
    // run once per frame.
    if (mTransitionTime > duration) mTransitionKind = 0;
    mTransitionTime += mFrameTime;
}
