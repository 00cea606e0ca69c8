// The giant wheel microgame.
#include "source/common/ai/economyai/mggiantwheel.h"

#include <cmath>
#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Where the talker stands; the wheel's own place without one.
COORD3 TalkerPosition(cScene* scene, const cDynamicProp* wheel) {
    // The fallback to the wheel covers a missing talker only. A talker that exists without a
    // transform gives the origin, not the wheel's place.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cDynamicProp* talker =
        environment != nullptr ? environment->FindPropByName(HashName(cGiantWheelHandler::TALKER)) : nullptr;
    const cDynamicProp* at = talker != nullptr ? talker : wheel;
    return at != nullptr && at->mTransform != nullptr ? at->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Upper bounds are exclusive: 0.6283185 itself belongs to segment 1, as does 1.0, while 0.5 is
// segment 0. A negative angle passes the first test and gives 0; a full turn or more, or a NaN,
// passes none and gives 0 as well.
int32_t cGiantWheelHandler::GetSegment(float angle) {
    for (int32_t segment = 0; segment < NUM_SEGMENTS; ++segment)
        if (angle < SEGMENTS[segment].mUpperBound) return angle >= 0.0f ? segment : 0;
    return 0;
}

// Update relies on these limits to end a spin. An infinite top speed would never be reached, and a
// variance of 0 would give a slow-down step of 0, so the wheel would turn on for good.
bool cGiantWheelHandler::AreAcceptableValues(float maxAngularSpeed, int32_t variance) {
    // A little room above the top speed: 0.169 is drawn as a sum of floats.
    return std::isfinite(maxAngularSpeed) && maxAngularSpeed >= MIN_TOP_SPEED - 1e-6f &&
           maxAngularSpeed <= MAX_TOP_SPEED + 1e-6f && variance >= MIN_VARIANCE && variance <= MAX_VARIANCE;
}

// Without the saved flag the next Start would take the wheel's rotation at that moment, possibly a
// turned one, as the rest pose on which TurnWheel builds each pose.
void cGiantWheelHandler::Reset() {
    const QUAT base = mBaseRotation;
    const bool saved = mBaseSaved;
    *this = cGiantWheelHandler();
    mBaseRotation = base;
    mBaseSaved = saved;
}

void cGiantWheelHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    if (!mBaseSaved && prop != nullptr && prop->mTransform != nullptr) {
        mBaseRotation = prop->mTransform->mRotation;
        mBaseSaved = true;
    }
    // A remote actor's machine stops here and waits for the shared values. Drawing its own would
    // give it a different spin.
    if (actor == nullptr || actor->IsRemote()) return;
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    const uint32_t a = services.Rand();
    const uint32_t b = services.Rand();
    cGiantWheelSyncBroadcastEvent sync;
    // Numbers 45 and 23, for example, give 45 % 20 = 5, a top speed of 5 * 0.002 + 0.131 = 0.141,
    // and 23 % 10 + 5 = 8 as the slow-down factor.
    sync.Set(TopSpeedOf(a), VarianceOf(b));
    dbLog("[GiantWheel] %s spun: top speed %.3f, slow-down %d\n", MicroGamePropName(prop),
             static_cast<double>(sync.mMaxAngularSpeed), sync.mVariance);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Start itself does not set the wheel moving: the state changes in OnSync, for the spinning
    // machine too. Without a broadcast manager no spin begins.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(sync, __FILE__, __LINE__);
}

void cGiantWheelHandler::OnSync(const cBroadcastEvent& event) {
    if (event.mBroadcastType != cGiantWheelSyncBroadcastEvent::TYPE) return;
    const auto& sync = static_cast<const cGiantWheelSyncBroadcastEvent&>(event);
    if (!AreAcceptableValues(sync.mMaxAngularSpeed, sync.mVariance)) {
        dbLog("[GiantWheel] GiantWheelSync refused: top speed %g, slow-down %d\n",
              static_cast<double>(sync.mMaxAngularSpeed), sync.mVariance);
        return;
    }
    // The angle is not touched, so a new spin goes on from where the wheel last stood. Clearing
    // the two flags lets this spin be walked away from and commented on again.
    mVariance = sync.mVariance;
    mMaxAngularSpeed = sync.mMaxAngularSpeed;
    mState = STATE_SPINNING_UP;
    mSpeed = START_SPEED;
    mRanAway = false;
    mTalked = false;
}

void cGiantWheelHandler::Update(cEconomyAI&, cDynamicProp* prop, float) {
    // One step a frame, whatever the frame's time: every machine steps the same wheel.
    switch (mState) {
        case STATE_SPINNING_UP:
            mStep = SPEED_UP;
            // The speed starts at -0.05, so the wheel first swings back for four steps (-0.039,
            // -0.028, -0.017, -0.006) before it turns forward. It can pass the drawn top by less
            // than one step: for 0.131 it stops rising at 0.137, after 17 steps.
            if (mSpeed >= mMaxAngularSpeed) {
                // Factor 5 takes 0.0005 off the speed each frame and factor 14 takes 0.0014, so
                // from 0.137 the wheel runs about 274 or 98 frames more.
                mStep = static_cast<float>(mVariance) * SLOW_DOWN_PER_VARIANCE;
                mState = STATE_SLOWING_DOWN;
                return;
            }
            mSpeed += SPEED_UP;
            mAngle += mSpeed;
            TurnWheel(prop);
            return;
        case STATE_SLOWING_DOWN: {
            cGameActor* actor = mActor.Get();
            cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
            // Walking away hands the actor over at once but leaves the spin running. mRanAway
            // keeps this from repeating and tells Finish that the handover is done.
            if (IsLocalActor() && !mRanAway) {
                float a = 0.0f, b = 0.0f;
                services.GetStickValues(*actor, a, b);
                if (std::fabs(a) > RUN_AWAY_STICK || std::fabs(b) > RUN_AWAY_STICK) {
                    mRanAway = true;
                    HandOverActor(prop);
                    ReleaseCamera();
                    dbLog("[GiantWheel] The player walked away from the spin\n");
                }
            }
            if (mSpeed > 0.0f) {
                mAngle += mSpeed;
                mSpeed += mStep;
                TurnWheel(prop);
                // The remark needs the player to have left the spin and to be inside the area
                // while the wheel still turns; mTalked limits it to once a spin.
                if (mRanAway && !mTalked && actor != nullptr &&
                    services.IsInsideVolume(GetScene(), RUN_AWAY_AREA, actor->GetPosition())) {
                    services.PlaySoundAt("WheelRunAway", nullptr, TalkerPosition(GetScene(), prop));
                    mTalked = true;
                }
                return;
            }
            mSpeed = 0.0f;
            // TurnWheel has already wrapped the angle into one turn, which GetSegment needs. The
            // result is shown in the next frame's step.
            mSegment = GetSegment(mAngle);
            mState = STATE_RESULT;
            return;
        }
        // ShowResult ends in Finish, which sets the idle state, so a spin is paid out only once.
        case STATE_RESULT: ShowResult(prop); return;
        default: return;
    }
}

void cGiantWheelHandler::TurnWheel(cDynamicProp* prop) {
    // std::fmod keeps the sign, so a negative remainder needs a full turn added: -0.039 becomes
    // about 6.244.
    if (mAngle >= FULL_TURN || mAngle < 0.0f) {
        mAngle = std::fmod(mAngle, FULL_TURN);
        if (mAngle < 0.0f) mAngle += FULL_TURN;
    }
    float moved = mAngle - mLastPegAngle;
    // The difference is taken across the wrap: from 6.20 to 0.10 it is -6.10, plus a full turn
    // 0.183, which is past the peg angle of 0.1745 and clicks. The next click is measured from
    // this angle, not from a fixed grid.
    if (moved < 0.0f) moved += FULL_TURN;
    if (moved >= PEG_ANGLE) {
        GetMicroGameHandlerServices().PostAudioEvent("WheelPegHit", nullptr, 0);
        mLastPegAngle = mAngle;
    }
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    if (booth == nullptr) return;
    // The pose is built from the rest pose and the whole angle each time, so rounding errors do
    // not add up over the frames of a spin.
    const QUAT turn = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), mAngle, false);
    booth->SetOwnerRotation(QUAT::Multiply(mBaseRotation, turn));
}

// The outcome comes from the segment table, not from the prop's state: a loss or an unavailable
// prize sets STATE_WON, while a new prize or money sets STATE_PLAYING. Remote machines play the
// sound and set the state, but notices, prestige, money and the prize set are left to the local
// actor's machine.
void cGiantWheelHandler::ShowResult(cDynamicProp* prop) {
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    const bool local = IsLocalActor();
    const tSegment& segment = SEGMENTS[mSegment >= 0 && mSegment < NUM_SEGMENTS ? mSegment : 0];
    const char* sound = "WheelLose";
    const char* outcome = "a loss";
    switch (segment.mResult) {
        case RESULT_LOSE:
            SetPropState(prop, cMicroGame::STATE_WON);
            if (local) ShowNotice(LOSE_STRING, LOSE_NOTICE_VALUE);
            break;
        case RESULT_PRIZE: {
            const int32_t prizes = mEconomy != nullptr ? mEconomy->GetMicroGameValue(PRIZE_SET_KIND) : 0;
            // Each prize segment owns one bit. With a set of 0x5, segment 4 (0x2) is still free
            // and the set becomes 0x7, while segment 1 (0x1) is unavailable. The set must be
            // tested before the bit is written below.
            if ((prizes & segment.mPrizeBit) != 0) {
                SetPropState(prop, cMicroGame::STATE_WON);
                sound = "WheelPrizeUnavailable";
                outcome = "a prize already won";
                if (local) ShowNotice(PRIZE_UNAVAILABLE_STRING, LOSE_NOTICE_VALUE);
            } else {
                SetPropState(prop, cMicroGame::STATE_PLAYING);
                sound = "WheelWin";
                outcome = "a prize";
                const cMicroGameItem* item = cEconomyAI::GetMicroGameItem(prop);
                if (local && mEconomy != nullptr && item != nullptr) mEconomy->AwardMicroGamePrestige(item->mPPAward);
            }
            // The prize set is this machine's player's: only its own spins write it.
            if (local && mEconomy != nullptr) mEconomy->SetMicroGameValue(PRIZE_SET_KIND, prizes | segment.mPrizeBit);
            break;
        }
        case RESULT_MONEY:
            SetPropState(prop, cMicroGame::STATE_PLAYING);
            sound = "WheelWin";
            outcome = "money";
            if (local) {
                services.AwardPlayerMoney(GetScene(), mActor.Get(), MONEY_PRIZE);
                // The string-table text is data: its number goes in through the bounded substitution.
                SubstituteNumber(mNotice, sizeof(mNotice), cFEStringTable::GetString(MONEY_STRING), MONEY_PRIZE);
                // The text lives in a member, so it is still there after this function returns.
                ShowTextNotice(mNotice, MONEY_NOTICE_VALUE);
            }
            break;
    }
    dbLog("[GiantWheel] %s stopped on segment %d at %.3f: %s\n", MicroGamePropName(prop), mSegment,
             static_cast<double>(mAngle), outcome);
    services.PlaySoundAt(sound, nullptr, TalkerPosition(GetScene(), prop));
    char ending[96];
    std::snprintf(ending, sizeof(ending), "MicroGame%sEnd", MicroGamePropName(prop));
    services.PostAudioEvent(ending, nullptr, 0);
    // Last, because Finish clears the actor that the award and notices above need.
    Finish(prop);
}

// Reached once a spin, either when the player walks away or from Finish, since mRanAway excludes
// the second call.
void cGiantWheelHandler::ReleaseCamera() const {
    cScene* scene = GetScene();
    if (cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr) director->mHoldTime = 0.0f;
}

// After a walk-away the actor already left the game, so it must not be handed over a second time.
// The economy's running prop for this kind is cleared in both cases, and the idle state lets
// OutlivesUse turn false.
void cGiantWheelHandler::Finish(cDynamicProp* prop) {
    if (!mRanAway) {
        HandOverActor(prop);
        ReleaseCamera();
    }
    mState = STATE_IDLE;
    if (mEconomy != nullptr && prop != nullptr) mEconomy->SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
}
