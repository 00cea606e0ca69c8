// The fitness bike microgame.
#include "source/common/ai/economyai/mgfitnessbike.h"

#include <algorithm>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

const char* TextOf(const cStringName* name) { return name != nullptr ? name->GetText() : nullptr; }

// The bike's definition name, which its award is given by; null without one.
const char* DefinitionOf(const cDynamicProp* prop) {
    return prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->GetName() : nullptr;
}

}  // namespace

// The ride starts in steps: no speed for the first 0.15 seconds, then 0.6 until 0.6 seconds
// whatever the level. After that each level adds about 0.53, so level 0 stays at 0.6 and level 2
// gives about 1.66; the top level is fixed at 4.3.
float cFitnessBikeHandler::SpeedOf(float rideTime, int32_t level) {
    if (rideTime < 0.15f) return 0.0f;
    if (rideTime < 0.6f) return 0.6f;
    if (level >= TOP_LEVEL) return 4.3f;
    return static_cast<float>(level) * 0.5285714f + 0.6f;
}

// Takes the presses of the last second. Three or more climb one level, two hold it, fewer drop
// two: level 4 with one press falls to 2, and level 1 falls to 0, not below.
int32_t cFitnessBikeHandler::NextLevel(int32_t level, int32_t presses) {
    if (presses >= 3) return std::min(level + 1, TOP_LEVEL);
    if (presses == 2) return level;
    return std::max(level - 2, 0);
}

void cFitnessBikeHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    // The track id and the economy link are read before Reset, which would lose them. The link is
    // put back at once, and the old track is stopped by its saved id.
    const int32_t sound = mPedalSound;
    cEconomyAI* bound = mEconomy;
    Reset();
    mEconomy = bound;
    // A sound a game left playing is not lost.
    if (sound != -1) GetMicroGameHandlerServices().StopTrack(sound, STOP_TRACK_ARGUMENT);
    cMicroGameHandler::Start(economy, prop, actor);
}

void cFitnessBikeHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t) {
    if (name == HashName("mount_anim_end")) {
        mState = STATE_RIDING;
        SetPropState(prop, STATE_RIDING);
    } else if (name == HashName("dismount_anim_end")) {
        // Only the state changes here; the next Update sees it and calls Finish.
        mState = STATE_DONE;
    }
}

void cFitnessBikeHandler::Update(cEconomyAI&, cDynamicProp* prop, float) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) return;
    const cScene* scene = GetScene();
    // Timing uses the scene's clock rather than the frame time passed in, so all stored times are
    // absolute scene seconds.
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (mState == STATE_RIDING) {
        if (services.IsActionNewlyPressed(*actor, DISMOUNT_ACTION)) mDismountRequested = true;
        if (services.IsActionNewlyPressed(*actor, PEDAL_ACTION)) {
            // Shifts the older presses one place back and drops the oldest, leaving the newest at
            // index 0. The ranges overlap towards the end, hence the backward copy. It happens
            // before the switch, so Ride counts a press in the same frame.
            std::copy_backward(mPressTimes, mPressTimes + NUM_PRESSES - 1, mPressTimes + NUM_PRESSES);
            mPressTimes[0] = now;
        }
    }
    switch (mState) {
        case STATE_RIDING: Ride(prop, now); break;
        case STATE_DISMOUNTING:
            // The HUD's own microgame screen, with no message.
            if (mEconomy != nullptr) mEconomy->SendMicroGameHud(mActor.Get(), DISMOUNT_HUD_SCREEN, "", 0);
            break;
        case STATE_DONE: Finish(prop); return;
        default: break;
    }
    UpdatePedalSound(prop);
}

void cFitnessBikeHandler::Ride(cDynamicProp* prop, float now) {
    cGameActor* actor = mActor.Get();
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    const bool toGive = booth != nullptr && !booth->IsUsed();
    SendHud(prop, "ShowButtonGroup", toGive ? 1 : 0);
    // Zero marks a ride not yet begun. Setting all three times to now makes the first frame's
    // wheel step and rate interval zero.
    if (mRideStart == 0.0f) mRideStart = mLastFrameTime = mLastRateCheck = now;
    mRideTime = now - mRideStart;
    if (now - mLastRateCheck > 1.0f) {
        mLastRateCheck = now;
        int32_t presses = 0;
        // An entry of 0 is an empty place, not a press. At a check at 5.0, presses at 4.2, 4.5 and
        // 4.9 count and one at 3.9 does not, so the level rises by one.
        for (float at : mPressTimes) presses += at > 0.0f && now - at <= 1.0f ? 1 : 0;
        mRateLevel = NextLevel(mRateLevel, presses);
        if (mRateLevel == TOP_LEVEL) mTopSeconds = std::min(mTopSeconds + 1, TOP_SECONDS);
    }
    const float speed = SpeedOf(mRideTime, mRateLevel);
    // The seconds at the top must be unbroken: once the first 0.6 seconds are over, any frame
    // below the top level starts the count again.
    if (mRideTime >= 0.6f && mRateLevel < TOP_LEVEL) mTopSeconds = 0;
    // The rest angle doubles as the turning rate: at speed 0.6, half a second turns the wheel by
    // 0.3 of it.
    mWheelAngle += WHEEL_REST_ANGLE * speed * (now - mLastFrameTime);
    GetMicroGameHandlerServices().SetAnimationSpeed(*actor, speed * ANIMATION_RATE);
    mLastFrameTime = now;
    // The count stays at its cap while the top level holds, so this alone would pass frame after
    // frame; the booth's used mark, read into toGive, is what limits the award. toGive also
    // guarantees that booth is not null.
    if (IsLocalActor() && toGive && mTopSeconds == TOP_SECONDS) {
        booth->MarkUsed();
        const char* definition = DefinitionOf(prop);
        cGameData* data = cGameData::Instance();
        cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
        const int32_t points = tracker != nullptr ? tracker->mPrestigePoints : 0;
        if (tracker != nullptr && tracker->AwardFitnessBike(definition))
            dbLog("[FitnessBike] %s awards %d prestige points\n", definition != nullptr ? definition : "",
                  tracker->mPrestigePoints - points);
    }
    if (mDismountRequested) {
        const char* definition = DefinitionOf(prop);
        dbLog("[FitnessBike] %s dismounts\n", definition != nullptr ? definition : "");
        // UpdatePedalSound runs later in the same Update and, finding the state no longer riding,
        // stops the loop at once.
        mState = STATE_DISMOUNTING;
        SetPropState(prop, STATE_DISMOUNTING);
        mDismountRequested = false;
        mWheelAngle = WHEEL_REST_ANGLE;
    }
}

void cFitnessBikeHandler::UpdatePedalSound(cDynamicProp* prop) {
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (mPedalSound != -1) {
        if (mState != STATE_RIDING) {
            services.StopTrack(mPedalSound, STOP_TRACK_ARGUMENT);
            mPedalSound = -1;
        } else {
            services.SetSoundPitchAndVolume(mPedalSound, PitchOf(mRateLevel), VolumeOf(mRateLevel));
        }
        return;
    }
    const cMicroGameItem* item = cEconomyAI::GetMicroGameItem(prop);
    // An item can only come from a real prop, so this test also covers the use of prop in
    // StartSound below.
    if (mState != STATE_RIDING || item == nullptr) return;
    const char* definition = TextOf(item->mAudioItemName);
    if (definition == nullptr) return;
    char name[96];
    // The loop's name is the item's audio name plus "Loop", so "Bell" would give "BellLoop";
    // anything past 95 characters is cut off.
    std::snprintf(name, sizeof(name), "%sLoop", definition);
    // The actor's audio role as the sound's "SubMixPostfix" waits for the game's audio.
    mPedalSound = services.StartSound(name, TextOf(item->mAudioFilename), prop->GetWorldMatrix().GetTranslation());
}

void cFitnessBikeHandler::Finish(cDynamicProp* prop) {
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    // The sound is stopped here as well because Finish can come in mid-ride, from
    // EndRunningMicroGames, and Update returns after it without reaching UpdatePedalSound.
    if (mPedalSound != -1) services.StopTrack(mPedalSound, STOP_TRACK_ARGUMENT);
    mPedalSound = -1;
    services.PostAudioEvent("FitnessBikeExit", nullptr, 0);
    // The actor is handed over before mActor is cleared, and the slot is emptied so that the
    // economy stops updating this game.
    HandOverActor(prop);
    if (mEconomy != nullptr && prop != nullptr) mEconomy->SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
    mState = STATE_MOUNTING;
}
