// The AV manager's hub, its per-frame work (camera director, sequencer, flash, player-down notice,
// subtitle timer), its movie textures, the zombie effects file and its saved state.
#include "source/common/ai/avmanager/avmanager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/sequencer.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/backendmoviemanager.h"
#include "source/common/render/decalmanager.h"

// Shared by all managers and not touched by Init. It rests at 1; a lower value is a flash in
// progress, which Update raises back.
float gFlashIntensity = 1.0f;

namespace {

// The order must match the indices of tAVPostEffectNames, since the constructor hashes these by
// position and PlayPostEffect looks them up by index.
constexpr const char* POST_EFFECT_NAMES[tAVPostEffectNames::NUM_NAMES] = {
    "near_death",    "blinding_explosion_event", "explosion_event_small", "explosion_event_large",
    "grapple_event", "minigame_transition",      "weaponized_vehicle"};
// The defaults Init copies into the two saved values.
constexpr int32_t SAVED_VALUE_DEFAULTS[2] = {0, 0};
// Up to the half the flash gains 0.005 a frame, beyond it 0.02. From 0.001 it passes the half
// after 100 frames and is back at 1 after about 25 more.
constexpr float FLASH_STEP = 0.005f;
constexpr float FLASH_MIN = 0.001f;
// A survivor's saved record: its id and two words.
constexpr uint32_t MAX_SAVED_ZOMBIFIED = cAVManager::NUM_PENDING_RECORDS;

// The terminator counts as a stop, which is what ends NextToken's second loop at the end of the
// text.
bool IsTokenStop(char c) { return c == '\0' || IsBlank(c) || c == '=' || c == '"'; }

// The next token from the cursor: blanks, equals signs and quotes separate tokens.
const char* NextToken(const char*& cursor, int32_t* length) {
    while (*cursor != '\0' && IsTokenStop(*cursor)) ++cursor;
    // The token is a view into the text and is not terminated, so it must be used with its length.
    // At the end of the text the length is 0.
    const char* start = cursor;
    while (!IsTokenStop(*cursor)) ++cursor;
    *length = static_cast<int32_t>(cursor - start);
    return start;
}

// A decimal number of up to ten characters, whole, as it was written.
bool TokenIsNumber(const char* token, int32_t length, int64_t* value) {
    // Ten characters, a minus sign included, fit the zero-filled buffer with room for a
    // terminator, and their value cannot overflow a long long.
    if (length <= 0 || length > 10) return false;
    char digits[12] = {};
    std::memcpy(digits, token, static_cast<size_t>(length));
    char* end = nullptr;
    const long long number = std::strtoll(digits, &end, 10);
    // The parse must end exactly at the token's end: "12" passes, "12a" stops early and is
    // refused.
    if (end != digits + length) return false;
    *value = number;
    return true;
}

// The default survivor resolver, which turns a saved name hash back into its definition when a
// save is read. It gives null while the asset or item manager does not exist.
const cAssetFactoryObject* FindSurvivorDefinition(uint32_t id) {
    cAssetManager* assets = cAssetManager::Instance();
    cItemManager* items = assets ? assets->GetItemManager() : nullptr;
    return items ? items->FindByHash(id, nullptr) : nullptr;
}

}  // namespace

// The director and the sequencer must exist before Init runs, because Init resets both without a
// null check.
cAVManager::cAVManager(cScene* scene) : mScene(scene), mSurvivorResolver(FindSurvivorDefinition) {
    for (int32_t i = 0; i < tAVPostEffectNames::NUM_NAMES; ++i) mPostEffects.mNames[i] = HashName(POST_EFFECT_NAMES[i]);
    ClearZombificationRecords();
    mCameraDirector = new (MAP_AI, 0, MEM_PERM) cCameraDirector(scene);
    mSequencer = new (MAP_AI, 0, MEM_PERM) cSequencer(this);
    Init();
}

cAVManager::~cAVManager() {
    // The audio manager outlives every scene: it must not stay linked into this one's list.
    cAudioManager& audio = cAudioManager::Instance();
    // Let go only if the audio manager still points here. Another manager may have taken it over
    // in OnNotify143, and that link must stay.
    if (audio.GetAVHub() == this) audio.SetAVHub(nullptr);
    delete mCameraDirector;
    mCameraDirector = nullptr;
    delete mSequencer;
    mSequencer = nullptr;
}

// Returns the effect's handle, or -1 when there is no effects manager or the index is out of
// range. SetPlayingPostEffect can keep the handle so that StopPlayingPostEffect ends the effect
// later.
int32_t cAVManager::PlayPostEffect(int32_t name, bool held) {
    cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Instance();
    if (postFX == nullptr || name < 0 || name >= tAVPostEffectNames::NUM_NAMES) return -1;
    return held ? postFX->PlayEventHeld(mPostEffects.mNames[name]) : postFX->PlayEvent(mPostEffects.mNames[name]);
}

int32_t cAVManager::PlayExplosionPostEffect(bool near) {
    return PlayPostEffect(near ? tAVPostEffectNames::EXPLOSION_LARGE : tAVPostEffectNames::EXPLOSION_SMALL);
}

void cAVManager::ResetExplosives() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment != nullptr) PutOutExplosives(*environment);
}

// Only stores the handle: one already in the place is overwritten, not stopped, so call
// StopPlayingPostEffect first when the old effect should end.
void cAVManager::SetPlayingPostEffect(int32_t place, int32_t handle) {
    if (place >= 0 && place < tAVPostEffectNames::NUM_PLAYING) mPostEffects.mPlaying[place] = handle;
}

// A handle of -1 marks an empty place, so stopping twice does nothing the second time. The place
// is emptied even if the effects manager is gone.
void cAVManager::StopPlayingPostEffect(int32_t place) {
    if (place < 0 || place >= tAVPostEffectNames::NUM_PLAYING) return;
    int32_t& handle = mPostEffects.mPlaying[place];
    if (handle != -1) {
        if (cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Instance()) postFX->StopEvent(handle);
    }
    handle = -1;
}

void cAVManager::ClearZombificationRecords() {
    for (tZombificationRecord& record : mCandidateRecords) record = tZombificationRecord{};
    for (tZombificationRecord& record : mPendingRecords) record = tZombificationRecord{};
}

// Puts the manager back to its starting state. Listeners stay linked, and the effects file is not
// read again once it has been loaded.
void cAVManager::Init() {
    // Goes out before the fields below are reset, so a listener that looks at the manager during
    // this call still sees the earlier values.
    PostEvent(AV_EVENT_INIT);
    // Forgetting the silent items lets each of them log its warning once more.
    mSilentItemCount = 0;
    mSequencer->Reset();
    mCameraDirector->Reset();
    mCounter = 0;
    mLastBlastTime = 0.0f;
    mPlayerDown[0] = false;
    mSavedValues[0] = SAVED_VALUE_DEFAULTS[0];
    mSavedValues[1] = SAVED_VALUE_DEFAULTS[1];
    mPendingVehicleEffectProp = nullptr;
    LoadZombieEffects();
    mScoreboardMovie = -1;
    ClearZombificationRecords();
    mZombificationChoice = nullptr;
    mSafeZoneChoice = nullptr;
}

void cAVManager::Update(float dt) {
    mCameraDirector->Update(dt);
    mSequencer->Update(dt);
    mPropStateTracker.Update(dt);

    // The flash recovers once a frame whatever the frame's length, faster past the half.
    if (gFlashIntensity < 1.0f) {
        gFlashIntensity += FLASH_STEP;
        if (gFlashIntensity > 0.5f) gFlashIntensity += 3.0f * FLASH_STEP;
    }
    gFlashIntensity = std::clamp(gFlashIntensity, FLASH_MIN, 1.0f);

    // The notice is posted again every frame until the mission manager reports the player-down as
    // handled, so listeners must expect repeats. Without a mission manager it keeps being posted.
    if (mPlayerDown[0]) {
        cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
        cMissionManager* missions = ai ? ai->GetMissionManager() : nullptr;
        if (missions != nullptr && missions->mPlayerDownHandled) {
            mPlayerDown[0] = mPlayerDown[1] = false;
        } else {
            PostEvent(AV_EVENT_PLAYER_DOWN);
        }
    }

    if (mSubtitleTimer > 0.0f) {
        // Runs on the scene's frame time when there is a scene, and on the step passed in
        // otherwise.
        mSubtitleTimer -= mScene ? mScene->GetFrameTime() : dt;
        if (mSubtitleTimer < 0.0f) {
            // The clear goes out once, because the timer is then set to zero and a zero timer
            // keeps this block idle.
            PostResetEvent();
            mSubtitleTimer = 0.0f;
        }
    }
}

void cAVManager::EnterMainMenuCamera() {
    if (mSequencer != nullptr) mSequencer->Reset();
    if (mCameraDirector == nullptr) return;
    mCameraDirector->SwitchMode(cCameraDirector::MODE_MAIN_MENU);
    dbLog("[CAMERA] Camera director: mode %d \"MainMenuCam\", previous mode %d\n", mCameraDirector->GetMode(),
          mCameraDirector->GetPreviousMode());
    // The main-menu camera is set at once: the scene's first full frame comes only with the level.
    mCameraDirector->Update(0.0f);
}

// Run when a level is ready. It moves the audio manager's listener to this hub if another one
// holds it, and posts the level-ready event last so that the audio listener hears it too.
void cAVManager::OnNotify143() {
    const cLevel* level = cLevel::Instance();
    cAudioManager& audio = cAudioManager::Instance();
    audio.LevelReady(level ? level->GetLevelId() : 0);
    // AddListener does not look for duplicates, and linking the same listener twice could make the
    // list point back at itself. This check keeps a second level-ready notice from doing that.
    if (audio.GetAVHub() != this) {
        // A listener has a single next pointer, so it can be in one list at a time. It has to
        // leave the previous hub before AddListener clears that pointer, or the rest of the old
        // list would be cut off.
        if (cAVManager* previous = audio.GetAVHub()) previous->RemoveListener(&audio.GetAVListener());
        AddListener(&audio.GetAVListener());
        audio.SetAVHub(this);
    }
    mCameraDirector->Restart();
    PostEvent(AV_EVENT_LEVEL_READY);
}

// ---- The hub ----

void cAVManager::AddListener(cAVListener* listener) {
    // The hub links the listener but does not own it: it must stay alive until it is removed and
    // must not be in a list already. Listeners are appended, so they are called in the order they
    // were added.
    if (listener == nullptr) return;
    listener->mNext = nullptr;
    if (mListeners == nullptr) {
        mListeners = listener;
    } else {
        cAVListener* last = mListeners;
        while (last->mNext != nullptr) last = last->mNext;
        last->mNext = listener;
    }
    // A listener added during a dispatch ends that dispatch once the current call returns, so
    // neither it nor the listeners still waiting receive the event.
    if (mDispatching) mContinue = false;
}

void cAVManager::RemoveListener(cAVListener* listener) {
    if (mListeners == nullptr) return;
    if (mListeners == listener) {
        mListeners = listener->mNext;
    } else {
        for (cAVListener* node = mListeners; node->mNext != nullptr; node = node->mNext) {
            if (node->mNext == listener) {
                node->mNext = listener->mNext;
                break;
            }
        }
    }
    // Ends a running dispatch, because the next listener it has already read may be the one just
    // removed, and its owner may destroy it. This happens even if the listener was not found.
    mContinue = false;
}

// Calls the listeners one after another before returning, so an event on the poster's stack lives
// long enough. The loop stops early when the list changes under it.
void cAVManager::DispatchEvent(const tAVEvent& event) {
    mContinue = true;
    mDispatching = true;
    cAVListener* listener = mListeners;
    while (listener != nullptr && mContinue) {
        // The next one is read first: the listener may leave the list in its call.
        cAVListener* next = listener->mNext;
        listener->OnAVEvent(&event);
        listener = next;
    }
    mDispatching = false;
}

void cAVManager::PostEvent(int32_t id) {
    const tAVEvent event(id);
    DispatchEvent(event);
}

void cAVManager::PostEventWithData(int32_t speaker, const void* object, int32_t data, int32_t kind) {
    const tAVSubtitleEvent event(speaker, object, false, data, kind);
    DispatchEvent(event);
}

// Clears the subtitle on the listeners, then empties the AI manager's current speech.
void cAVManager::PostResetEvent() {
    const tAVSubtitleEvent event(0, nullptr, true, 0, tAVSubtitleEvent::KIND_CLEAR);
    DispatchEvent(event);
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    const cDialogueManager* dialogue = ai->GetDialogueManager();
    // A line still waiting in the dialogue manager keeps the current speech record; only the
    // listeners are told to clear.
    if (dialogue != nullptr && dialogue->IsLineQueued()) return;
    ai->GetCurrentSpeech() = cAIManager::tCurrentSpeech{};
}

// ---- Movies ----

int32_t cAVManager::StartMovieTexture(const char* movieFile, const char* textureName, bool loop) {
    // Queues and starts a movie, then hands its texture to the level under the given name. The
    // returned movie is the caller's to stop, and it is returned even when no texture came of it.
    char path[cBackendMovieManager::PATH_LENGTH];
    std::snprintf(path, sizeof(path), "data/movies/%s", movieFile ? movieFile : "");
    cBackendMovieManager* movies = GetBackendMovieManager();
    if (movies == nullptr) return cBackendMovieManager::NO_MOVIE;
    const int32_t movie = movies->QueueMovie(path, 0, 0, MOVIE_WIDTH, MOVIE_HEIGHT, loop, false);
    movies->StartMovie(movie);
    const int32_t texture = movies->GetMovieTexture(movie);
    if (texture != -1) {
        if (cLevel* level = cLevel::Instance()) level->SetPendingZoneName(textureName, texture);
    } else {
        dbAssert(false && "ERROR: Why is this movie not producing a texture?");
    }
    return movie;
}

void cAVManager::StopMovieTexture(int32_t movie, const char*) {
    if (cBackendMovieManager* movies = GetBackendMovieManager()) movies->StopMovie(movie);
    // Stopping the scoreboard movie by its handle also forgets it here, so StartScoreboardMovie
    // can start it again.
    if (movie == mScoreboardMovie) mScoreboardMovie = -1;
}

// Does nothing while a scoreboard movie is held, so repeated calls do not stack movies. A failed
// start leaves no handle, and the next call tries again.
void cAVManager::StartScoreboardMovie() {
    if (mScoreboardMovie != cBackendMovieManager::NO_MOVIE) return;
    mScoreboardMovie = StartMovieTexture(cSequencer::SCOREBOARD_MOVIE, cSequencer::MOVIE_TEXTURE, true);
}

// Returns 0 when a movie was stopped and -1 when none was running.
int32_t cAVManager::StopScoreboardMovie() {
    if (mScoreboardMovie == cBackendMovieManager::NO_MOVIE) return -1;
    StopMovieTexture(mScoreboardMovie, cSequencer::MOVIE_TEXTURE);
    mScoreboardMovie = cBackendMovieManager::NO_MOVIE;
    return 0;
}

// ---- Zombie effects ----

void cAVManager::ParseZombieEffects(const char* text, int32_t (&ids)[NUM_ZOMBIE_EFFECTS]) {
    // Every effect starts as off, so each early exit below leaves a defined value in the array.
    for (int32_t& id : ids) id = -1;
    if (text == nullptr) {
        dbLog("cAVManager: %s could not be read, no zombie effects\n", ZOMBIE_EFFECTS_FILE);
        return;
    }
    const char* cursor = text;
    bool given[NUM_ZOMBIE_EFFECTS] = {};
    // Keys are matched by position: the text must list them in the order of ZOMBIE_EFFECT_KEYS,
    // each as key="number". The cursor only moves forward, so a key that appears later than its
    // turn is not searched for.
    for (int32_t key = 0; key < NUM_ZOMBIE_EFFECTS; ++key) {
        int32_t length = 0;
        const char* token = NextToken(cursor, &length);
        const int32_t keyLength = static_cast<int32_t>(std::strlen(ZOMBIE_EFFECT_KEYS[key]));
        // A token that is not the key uses the key up all the same.
        if (length != keyLength || std::strncmp(token, ZOMBIE_EFFECT_KEYS[key], static_cast<size_t>(length)) != 0) {
            continue;
        }
        cursor = SkipWhitespace(cursor);
        // The equals sign and the opening quote are checked by hand because NextToken skips both.
        // Without these checks a key with no value would swallow the next key as its number.
        if (*cursor != '=') continue;
        ++cursor;
        cursor = SkipWhitespace(cursor);
        if (*cursor != '"') continue;
        ++cursor;
        token = NextToken(cursor, &length);
        int64_t value = -1;
        // Set for any whole number, even one refused below for its range, so that key gets the
        // range message and not the missing-id message as well.
        given[key] = TokenIsNumber(token, length, &value);
        if (!given[key]) continue;
        // An effect id is an index of the effect table (-1: none); ten digits reach past 32 bits.
        if (value < -1 || value > INT32_MAX) {
            dbLog("cAVManager: %s gives effect id %.*s for \"%s\", outside 0 to %d; the effect stays off\n",
                  ZOMBIE_EFFECTS_FILE, length, token, ZOMBIE_EFFECT_KEYS[key], INT32_MAX);
            continue;
        }
        ids[key] = static_cast<int32_t>(value);
    }
    // A key out of place or without a number leaves its effect off; the file is data, so say which.
    for (int32_t key = 0; key < NUM_ZOMBIE_EFFECTS; ++key) {
        if (!given[key])
            dbLog("cAVManager: %s gives no effect id for \"%s\"\n", ZOMBIE_EFFECTS_FILE, ZOMBIE_EFFECT_KEYS[key]);
    }
}

void cAVManager::LoadZombieEffects() {
    // Reads the file once. Without a data file manager the loaded mark stays unset, so a later
    // Init tries again; a file that fails to load is still marked as done and is not retried.
    if (mEffectsLoaded || !cDataFileManager::HasInstance()) return;
    char* text = cDataFileManager::Instance()->LoadFile(ZOMBIE_EFFECTS_FILE, MAP_TEMP, 0, MEM_TEMP, 4);
    ParseZombieEffects(text, mZombieEffectIds);
    // The buffer belongs to this method once it is loaded. Deleting null is allowed, which covers
    // a failed load.
    delete[] text;
    mEffectsLoaded = true;
}

// ---- Saved state ----

bool cAVManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t) {
    return SaveCameraView(stream, position);
}

bool cAVManager::SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t) {
    return SaveZombifiedSurvivors(stream, position);
}

// The same two calls serve saving and loading: when saving, the words carry the current heading
// and pitch; when loading, they are overwritten from the stream. Copying the bits keeps the floats
// exact.
bool cAVManager::SaveCameraView(cSerializeStream* stream, uint32_t* position) {
    if (stream == nullptr || position == nullptr) return false;
    float heading = mCameraDirector->GetHeading();
    float pitch = mCameraDirector->GetPitch();
    uint32_t words[2];
    std::memcpy(&words[0], &heading, 4);
    std::memcpy(&words[1], &pitch, 4);
    if (!SerializeWord(*stream, *position, words[0]) || !SerializeWord(*stream, *position, words[1])) return false;
    // The view is applied only while the first local user's record is in state 0. The words are
    // read either way, so the position stays right for whatever follows.
    if (stream->IsReading() && GetLocalUserRecord(0)->mState == 0) {
        std::memcpy(&heading, &words[0], 4);
        std::memcpy(&pitch, &words[1], 4);
        mCameraDirector->SetHeadingPitch(heading, pitch);
    }
    return true;
}

// The layout is a count, then an id, a body type and a health word for each survivor; two
// survivors take 1 + 2 * 3 = 7 words. Saving and loading must change together.
bool cAVManager::SaveZombifiedSurvivors(cSerializeStream* stream, uint32_t* position) {
    if (stream == nullptr || position == nullptr) return false;
    if (!stream->IsReading()) {
        uint32_t count = 0;
        // Counts with the same test the writing loop uses. If the two differed, a reader would
        // take too many or too few records.
        for (const tZombificationRecord& record : mPendingRecords) count += record.mSurvivor != nullptr ? 1 : 0;
        if (!SerializeWord(*stream, *position, count)) return false;
        for (tZombificationRecord& record : mPendingRecords) {
            if (record.mSurvivor == nullptr) continue;
            uint32_t id = record.mSurvivor->GetNameHash();
            uint32_t bodyType = static_cast<uint32_t>(record.mZombieBodyType);
            uint32_t health = static_cast<uint32_t>(record.mHealth);
            if (!SerializeWord(*stream, *position, id) || !SerializeWord(*stream, *position, bodyType) ||
                !SerializeWord(*stream, *position, health)) {
                return false;
            }
        }
        return true;
    }
    uint32_t count = 0;
    if (!SerializeWord(*stream, *position, count)) return false;
    // The count comes from a save: more records than there is room for is a damaged save.
    if (count > MAX_SAVED_ZOMBIFIED) {
        dbLog("cAVManager: %u zombified survivors saved, at most %u fit\n", count, MAX_SAVED_ZOMBIFIED);
        return false;
    }
    // Free places are not saved, so records move up on loading: survivors saved from places 2 and
    // 5 come back in places 0 and 1.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t bodyType = 0;
        uint32_t health = 0;
        if (!SerializeWord(*stream, *position, id) || !SerializeWord(*stream, *position, bodyType) ||
            !SerializeWord(*stream, *position, health)) {
            return false;
        }
        tZombificationRecord& record = mPendingRecords[i];
        record = tZombificationRecord{};
        // An id that no longer names a survivor leaves its record free.
        record.mSurvivor = mSurvivorResolver ? mSurvivorResolver(id) : nullptr;
        // Skipped only after all three words were read, so the next record still starts at the
        // right position.
        if (record.mSurvivor == nullptr) continue;
        record.mZombieBodyType = static_cast<int32_t>(bodyType);
        record.mHealth = static_cast<int32_t>(health);
    }
    return true;
}

// Puts a decal where the ray meets the nearest body that takes decals. Returns its slot, or -1
// when there is no decal manager or no such body among the hits.
int32_t cAVManager::DecalAlongRay(const COORD3& from, const COORD3& to, const COORD3& data, int32_t kind, float size,
                                  const COORD4& texture, float timeOffset) {
    cDecalManager* decals = mScene ? mScene->GetDecalManager() : nullptr;
    if (!decals) return -1;
    // The nearest body that takes decals: the ray of a footstep starts inside the walker's own proxy.
    cRayCastHit hits[8];
    const int32_t count = WorldRayCastAll(nullptr, from, to, hits, 8);
    const cRayCastHit* hit = nullptr;
    // Looks through all the hits and keeps the smallest fraction, so it does not rely on their
    // order. Negative fractions are passed over.
    for (int32_t n = 0; n < count; ++n)
        if (hits[n].mFraction >= 0.0f && GetDecalTargetMesh(hits[n].mObject) &&
            (!hit || hits[n].mFraction < hit->mFraction))
            hit = &hits[n];
    if (!hit) return -1;
    // The fraction runs along the whole ray: 0.25 on a ray from (0, 4, 0) to (0, 0, 0) gives the
    // point (0, 3, 0).
    const COORD3 point = from + (to - from) * hit->mFraction;
    COORD3 direction;
    (to - from).GetNormalized(direction);
    const float now = TicksToSeconds(mScene->GetClock());
    const float time = now + timeOffset;
    const int32_t slot =
        decals->AddDecal(time, texture, point, -direction, direction, data, 0.5f * size, kind, hit->mObject);
    // The offset lengthens the decal's life, never delays it: a print stamped with an offset of 100 s
    // would otherwise appear only 100 s after the step.
    if (slot >= 0 && timeOffset > 0.0f) decals->GetWorldList().GetRenderInfo(slot).mStartTime = now;
    // Told of the point even when the decal manager gave no slot, so the sound side does not
    // depend on a free decal.
    cAudioManager::Instance().NotifyDecal(kind, &point);
    return slot;
}
