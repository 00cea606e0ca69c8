// Sounds, camera cuts and shakes, rumble, front-end actions and head-tracking limits as animations
// carry them. Sounds go through the audio-visual manager, which picks and places the asset.
#include "source/common/animation/events/feedbackevents.h"

#include <atomic>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"
#include "library/frontendlib/common/femanager.h"

// Binds animation properties to event fields, converts what was read and acts on it when an actor
// or zombie reaches the event. RegisterProperties hands out the addresses, Finish turns the values
// into their stored form, and the focus and update handlers only read the result. Sound and
// front-end events share one scratch object for their text, so registering, reading and finishing
// one of them must be complete before the next is registered. Sounds, cameras and shakes reach
// their managers through the actor's or zombie's scene and do nothing when one is missing.
const char* const gSoundTypeNames[NUM_SOUND_TYPES] = {"footstep", "motion", "motionp", "vocal",   "impulse",
                                                      "vgasp",    "ggasp",  "inwater", "cfoley", "inbush"};

// Shared by all head-tracking events: Finish writes the limits and FillRecord reads them back when
// the debug override is on.
tHeadTrackTuning gHeadTrackTuning;

namespace {

std::atomic<int64_t> gSoundsPlayed{0};
std::atomic<int64_t> gSoundsSkipped{0};
std::atomic<int64_t> gShakes{0};
std::atomic<int64_t> gFrontEndActions{0};

// The texts and numbers that finishing turns into the stored values; each object starts afresh.
struct tFeedbackScratch {
    cStringName mName;
    int32_t mPercentage = 100;
    void Clear() {
        mName = cStringName::Empty();
        mPercentage = 100;
    }
};
// One object serves all callers and lives until the program ends, so addresses registered from it
// stay valid while properties are read.
tFeedbackScratch& Scratch() {
    static tFeedbackScratch scratch;
    return scratch;
}

// Clamps before narrowing, since a plain cast of 300 to eight bits would give 44 instead of 100.
uint8_t ClampPercentage(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 100 ? 100 : value); }

cAVManager* AVManagerOf(const cScene* scene) {
    cAIManager* ai = animevents::AIManagerOf(scene);
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

cCameraDirector* CameraDirectorOf(const cScene* scene) {
    cAVManager* av = AVManagerOf(scene);
    return av != nullptr ? av->GetCameraDirector() : nullptr;
}

// May draw a random number and count a skip, so callers test it last, once the sound could
// otherwise be played.
bool PlaysNow(int32_t percentage) {
    if (PassesSoundChance(percentage)) return true;
    ++gSoundsSkipped;
    return false;
}

// The scene's local user player, which alone gets the special camera.
bool IsLocalUserPlayer(const cGameActor* actor) {
    const cScene* scene = animevents::SceneOf(actor);
    return animevents::IsLocalActor(actor) && actor->IsPlayer() && scene != nullptr &&
           actor->GetPlayerIndex() == scene->GetLocalUserPlayer();
}

}  // namespace

bool PassesSoundChance(int32_t percentage) {
    // Zero or less means no restriction, not silence, and these cases draw nothing from the random
    // stream. In between, a roll of 0 to 99 must lie below the percentage: at 30, rolls 0 to 29
    // play and 30 to 99 do not.
    if (percentage <= 0 || percentage >= 100) return true;
    return static_cast<int32_t>(Rand(SOUND_CHANCE_STREAM) % 100u) < percentage;
}

tFeedbackEventTally GetFeedbackEventTally() {
    return {gSoundsPlayed.load(), gSoundsSkipped.load(), gShakes.load(), gFrontEndActions.load()};
}

// ---- cAudioAnimEvent ----

void cAudioAnimEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // The scratch values start as the object's own, so that writing the object back gives them.
    tFeedbackScratch& scratch = Scratch();
    scratch.Clear();
    // The stored type is an index into the name table; the test keeps a value outside it from
    // reading past the end and leaves the name empty.
    if (mType < NUM_SOUND_TYPES) scratch.mName.Set(gSoundTypeNames[mType]);
    scratch.mPercentage = mPlaybackPercentage;
    // Static because its address is kept after this call returns; a local would be gone by the
    // time Finish copies the text.
    static cStringName assetName;
    assetName.Set(mAssetName);
    RegisterAnimProperty("Type", ANIM_PROPERTY_STRING, &scratch.mName);
    RegisterAnimProperty("AssetName", ANIM_PROPERTY_STRING, &assetName);
    RegisterAnimProperty("PlaybackPercentage", ANIM_PROPERTY_INT, &scratch.mPercentage);
    // The name buffer is filled from the text as it is read; the finish step copies it.
    mAssetNameText = &assetName;
}

bool cAudioAnimEvent::Finish() {
    tFeedbackScratch& scratch = Scratch();
    mPlaybackPercentage = ClampPercentage(scratch.mPercentage);
    mType = FinishEnumeratedName(scratch.mName, gSoundTypeNames, NUM_SOUND_TYPES);
    // Finish works once per RegisterProperties: after this clear, a second call would find an
    // empty type name and a percentage of 100.
    scratch.Clear();
    if (mAssetNameText != nullptr) {
        // At most 31 characters: a longer name is cut, never written past the buffer.
        std::strncpy(mAssetName, mAssetNameText->GetText(), NAME_BUFFER - 1);
        // strncpy adds no terminator when the text fills the whole count, so the last byte is set
        // here.
        mAssetName[NAME_BUFFER - 1] = '\0';
        *mAssetNameText = cStringName::Empty();
        // Dropping the pointer keeps a later Finish from replacing the stored name with the
        // emptied shared buffer.
        mAssetNameText = nullptr;
    }
    return true;
}

void cAudioAnimEvent::OnActorUpdate(cGameActor* actor) const {
    cAVManager* av = AVManagerOf(animevents::SceneOf(actor));
    if (actor == nullptr || av == nullptr || !PlaysNow(mPlaybackPercentage)) return;
    // The asset is identified by name here, with -1 in the place where cHashAudioAnimEvent passes
    // its hash.
    av->ActorAudioEvent(actor, mType, mAssetName, -1);
    ++gSoundsPlayed;
}

void cAudioAnimEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    cAVManager* av = AVManagerOf(animevents::SceneOf(zombie));
    if (zombie == nullptr || av == nullptr) return;
    // Mercenaries and looters say nothing once dead.
    if (zombie->mBodyType >= 22 && zombie->mBodyType <= 26 && zombie->IsDead()) return;
    // Rolled after the test for the dead, so their silence neither uses a random number nor counts
    // as skipped.
    if (!PlaysNow(mPlaybackPercentage)) return;
    av->ZombieAudioEvent(cAVManager::GetZombieAudioSource(*zombie), mType, mAssetName, -1);
    ++gSoundsPlayed;
}

// ---- cHashAudioAnimEvent ----

void cHashAudioAnimEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    tFeedbackScratch& scratch = Scratch();
    scratch.Clear();
    if (mType < NUM_SOUND_TYPES) scratch.mName.Set(gSoundTypeNames[mType]);
    scratch.mPercentage = mPlaybackPercentage;
    RegisterAnimProperty("Type", ANIM_PROPERTY_STRING, &scratch.mName);
    // The hash is read straight into its member, so Finish has only the type and percentage to
    // convert.
    RegisterAnimProperty("AssetName", ANIM_PROPERTY_HASHED_TEXT, &mAssetHash);
    RegisterAnimProperty("PlaybackPercentage", ANIM_PROPERTY_INT, &scratch.mPercentage);
}

bool cHashAudioAnimEvent::Finish() {
    tFeedbackScratch& scratch = Scratch();
    mPlaybackPercentage = ClampPercentage(scratch.mPercentage);
    mType = FinishEnumeratedName(scratch.mName, gSoundTypeNames, NUM_SOUND_TYPES);
    scratch.Clear();
    return true;
}

void cHashAudioAnimEvent::OnActorUpdate(cGameActor* actor) const {
    cAVManager* av = AVManagerOf(animevents::SceneOf(actor));
    if (actor == nullptr || av == nullptr || !PlaysNow(mPlaybackPercentage)) return;
    av->ActorAudioEvent(actor, mType, "", static_cast<int32_t>(mAssetHash));
    ++gSoundsPlayed;
}

void cHashAudioAnimEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    cAVManager* av = AVManagerOf(animevents::SceneOf(zombie));
    if (zombie == nullptr || av == nullptr || !PlaysNow(mPlaybackPercentage)) return;
    av->ZombieAudioEvent(cAVManager::GetZombieAudioSource(*zombie), mType, "", static_cast<int32_t>(mAssetHash));
    ++gSoundsPlayed;
}

// ---- cCameraEvent ----

void cCameraEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("CameraName", ANIM_PROPERTY_STRING, &mCameraName);
}

// Gaining focus calls this with true and losing it with false, so both must pick the same branch
// or a mode would stay on. The poster case passes on any actor, while the attack case acts only
// for the scene's local user player. The comparison is case-sensitive, and other names do nothing.
void cCameraEvent::Apply(cGameActor* actor, bool on) const {
    if (actor == nullptr) return;
    const cScene* scene = animevents::SceneOf(actor);
    if (std::strcmp(mCameraName.GetText(), "lookatposter") == 0) {
        if (cAIManager* ai = animevents::AIManagerOf(scene)) ai->OnLookAtPoster(actor, on);
    } else if (std::strcmp(mCameraName.GetText(), "attack") == 0) {
        cCameraDirector* director = CameraDirectorOf(scene);
        if (director != nullptr && IsLocalUserPlayer(actor)) director->SetPlayerSpecialMode(actor, on);
    }
}

void cCameraEvent::OnActorGainFocus(cGameActor* actor) const { Apply(actor, true); }
void cCameraEvent::OnActorLoseFocus(cGameActor* actor) const { Apply(actor, false); }

// ---- cCameraShakeEvent ----

void cCameraShakeEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("HandToHand", ANIM_PROPERTY_BOOL, &mHandToHand);
    RegisterAnimProperty("Light", ANIM_PROPERTY_BOOL, &mLight);
    RegisterAnimProperty("Medium", ANIM_PROPERTY_BOOL, &mMedium);
    RegisterAnimProperty("Heavy", ANIM_PROPERTY_BOOL, &mHeavy);
    RegisterAnimProperty("VeryHeavy", ANIM_PROPERTY_BOOL, &mVeryHeavy);
}

int32_t cCameraShakeEvent::ShakeLevel(bool handToHand, bool light, bool medium, bool heavy, bool veryHeavy) {
    // The strongest flag wins, so light and heavy together give 6 hand to hand. The hand-to-hand
    // flag without a strength gives 0, which means no shake.
    if (handToHand) return veryHeavy ? 7 : heavy ? 6 : medium ? 5 : light ? 4 : 0;
    // Without hand to hand, heavy and very heavy share level 3, so levels 4 to 7 occur only in
    // hand-to-hand shakes.
    return heavy || veryHeavy ? 3 : medium ? 2 : light ? 1 : 0;
}

bool cCameraShakeEvent::Finish() {
    // Worked out once here; flags changed later have no effect until Finish runs again.
    mLevel = ShakeLevel(mHandToHand, mLight, mMedium, mHeavy, mVeryHeavy);
    return true;
}

void cCameraShakeEvent::OnActorGainFocus(cGameActor* actor) const {
    if (mLevel <= 0 || actor == nullptr) return;
    cCameraDirector* director = CameraDirectorOf(animevents::SceneOf(actor));
    // Counts only shakes the director accepted.
    if (director != nullptr && director->ShakePreset(mLevel)) ++gShakes;
}

// ---- cControllerVibrateEvent ----

void cControllerVibrateEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("ControllerVibrateSequence", ANIM_PROPERTY_INT, &mSequence);
}

bool cControllerVibrateEvent::Finish() {
    // A sequence out of range does not silence the event: it becomes NO_SEQUENCE, for which
    // OnActorGainFocus plays NO_SEQUENCE_PLAYED_AS.
    if (mSequence < 0 || mSequence > MAX_SEQUENCE) mSequence = NO_SEQUENCE;
    return true;
}

void cControllerVibrateEvent::OnActorGainFocus(cGameActor* actor) const {
    // An index of -1 marks a player without a controller, so there is nothing to rumble.
    if (actor == nullptr || !actor->IsPlayer() || actor->mControllerIndex == -1) return;
    if (!actor->GetStatusInfo().IsAlive()) return;
    StartRumble(actor->mControllerIndex, mSequence == NO_SEQUENCE ? NO_SEQUENCE_PLAYED_AS : mSequence, false);
}

// ---- cFECustomActionEvent ----

void cFECustomActionEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    // Clears text left by an earlier event, which would otherwise be hashed as this one's action
    // if the property is absent. The stored hash cannot be turned back into a name, so the text
    // starts empty.
    Scratch().Clear();
    RegisterAnimProperty("CustomAction", ANIM_PROPERTY_STRING, &Scratch().mName);
    RegisterAnimProperty("Arg", ANIM_PROPERTY_INT, &mArg);
}

bool cFECustomActionEvent::Finish() {
    tFeedbackScratch& scratch = Scratch();
    // Must come before the clear, which wipes the text being hashed.
    mActionHash = HashName(scratch.mName.GetText());
    scratch.Clear();
    return true;
}

void cFECustomActionEvent::OnActorUpdate(cGameActor* actor) const {
    (void)actor;
    // Sent on each update call whoever the actor is, even null, and counted only when SendEvent
    // reports success.
    if (cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, mActionHash, mArg, 0})) ++gFrontEndActions;
}

// ---- cHeadTrackEvent ----

void cHeadTrackEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("MaxLeftRot", ANIM_PROPERTY_FLOAT, &mMaxLeftRot);
    RegisterAnimProperty("MaxRightRot", ANIM_PROPERTY_FLOAT, &mMaxRightRot);
    RegisterAnimProperty("MaxCenterUpRot", ANIM_PROPERTY_FLOAT, &mMaxCenterUpRot);
    RegisterAnimProperty("MaxSideUpRot", ANIM_PROPERTY_FLOAT, &mMaxSideUpRot);
    RegisterAnimProperty("MaxCenterDownRot", ANIM_PROPERTY_FLOAT, &mMaxCenterDownRot);
    RegisterAnimProperty("MaxSideDownRot", ANIM_PROPERTY_FLOAT, &mMaxSideDownRot);
    RegisterAnimProperty("DisableVerticalAim", ANIM_PROPERTY_FLOAT, &mDisableVerticalAim);
    // The order must match mContributions: slots 0 to 3 take the Lat values and 4 to 7 the Vert
    // values.
    static const char* const CONTRIBUTIONS[8] = {"LatSpine1Cont",  "LatSpine2Cont",  "LatNeckCont",  "LatHeadCont",
                                                 "VertSpine1Cont", "VertSpine2Cont", "VertNeckCont", "VertHeadCont"};
    for (int32_t i = 0; i < 8; ++i) RegisterAnimProperty(CONTRIBUTIONS[i], ANIM_PROPERTY_FLOAT, &mContributions[i]);
}

bool cHeadTrackEvent::Finish() {
    // The angles are converted in place from degrees to radians, so Finish must run only once per
    // reading; a second run would scale them again.
    mMaxLeftRot *= DEGREES_TO_RADIANS;
    mMaxCenterUpRot *= DEGREES_TO_RADIANS;
    mMaxSideUpRot *= DEGREES_TO_RADIANS;
    mDisableVerticalAim *= DEGREES_TO_RADIANS;
    // Right and down limits are given as positive degrees and stored negative: 90 to the right
    // becomes about -1.571, while 90 to the left becomes 1.571.
    mMaxRightRot *= -DEGREES_TO_RADIANS;
    mMaxCenterDownRot *= -DEGREES_TO_RADIANS;
    mMaxSideDownRot *= -DEGREES_TO_RADIANS;
    const float limits[6] = {mMaxLeftRot,       mMaxRightRot,      mMaxCenterUpRot,
                             mMaxSideUpRot,     mMaxCenterDownRot, mMaxSideDownRot};
    // Each finished event overwrites these, so they hold the limits of the last one finished. The
    // order of the array is the one FillRecord indexes by.
    for (int32_t i = 0; i < 6; ++i) gHeadTrackTuning.mLimits[i] = limits[i];
    return true;
}

void cHeadTrackEvent::FillRecord(float (&words)[21], const tHeadTrackTuning& tuning) const {
    float left = mMaxLeftRot, right = mMaxRightRot, centreUp = mMaxCenterUpRot, centreDown = mMaxCenterDownRot;
    // The override replaces four of the six limits; the side limits at indexes 3 and 5 do not
    // enter the record.
    if (tuning.mDebugOverride) {
        left = tuning.mLimits[0];
        right = tuning.mLimits[1];
        centreUp = tuning.mLimits[2];
        centreDown = tuning.mLimits[4];
    }
    // Positions matter, since the record is a plain array of floats. With positive angles in the
    // file, words 0 and 2 hold the negative right and down limits and words 3 and 5 the positive
    // left and up ones; words 6 and 7 repeat down and up.
    const float record[21] = {right,
                              0.0f,
                              centreDown,
                              left,
                              0.0f,
                              centreUp,
                              centreDown,
                              centreUp,
                              mDisableVerticalAim,
                              tuning.mValues[0],
                              tuning.mValues[1],
                              tuning.mValues[2],
                              tuning.mNear,
                              tuning.mFar,
                              tuning.mExtra,
                              0.0f,
                              0.0f,
                              0.0f,
                              0.1f,
                              0.2f,
                              0.6f};
    for (int32_t i = 0; i < 21; ++i) words[i] = record[i];
}

void cHeadTrackEvent::OnActorGainFocus(cGameActor* actor) const {
    // The record is rebuilt at each gain of focus, so a change to the tuning shows the next time
    // an event gains focus.
    if (actor != nullptr) FillRecord(actor->GetStatusInfo().mEventRecords.mHeadTrack, gHeadTrackTuning);
}
