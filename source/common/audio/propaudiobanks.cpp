// The audio manager's prop banks, each loaded into the props' bank once however many props use it and
// unloaded after its last user (once the delay has passed), and the sounds props keep playing and
// moving: each a request of the engine, kept until it is stopped or its request ends.
#include <cstring>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiothread.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {
// A name has to fit its slot with the terminating zero. A name stored cut short would no longer
// compare equal to the full one, so its later loads and unloads would miss the slot.
bool UsableBankName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strlen(name) < cAudioManager::BANK_NAME_LENGTH;
}
}  // namespace

// Counts users per bank name, and only the first user sends a load. With two props on one bank,
// the first call takes a slot at 1 user and queues the load, and the second raises it to 2 and
// queues nothing. Each true result needs one UnloadPropAudio of the same name to balance it.
bool cAudioManager::LoadPropAudio(const char* bankFile, const void*, int32_t mode) {
    if (!UsableBankName(bankFile)) return false;
    tPropBank* free = nullptr;
    for (tPropBank& bank : mPropBanks) {
        // A released slot keeps its old name, so the user count is tested first; otherwise a bank
        // already unloaded would pass for a loaded one.
        if (bank.mUsers > 0 && std::strcmp(bank.mName, bankFile) == 0) {
            ++bank.mUsers;
            mLastBankMode = mode;
            return true;
        }
        // The scan goes on after a free slot is found, since the bank may sit in a later slot.
        // Taking the free one at once would give one bank two slots and split its count.
        if (bank.mUsers == 0 && free == nullptr) free = &bank;
    }
    // With every slot in use the call fails before anything is counted or queued, so the caller
    // has nothing to give back.
    if (free == nullptr) return false;
    SafeStrCopy(free->mName, bankFile, BANK_NAME_LENGTH);
    free->mUsers = 1;
    mLastBankMode = mode;
    // Through the queue, so props asking for one bank in a frame send one load.
    LoadAsset(bankFile, PROP_BANK, mode, 0);
    return true;
}

// Takes one user off the bank and sends the unload only when the count reaches 0: from 2 users the
// first call leaves 1 and sends nothing, the second leaves 0. False means the name is unusable or
// has no users here, so a surplus unload cannot drive a count below zero.
bool cAudioManager::UnloadPropAudio(const char* bankFile, const void*, float delay) {
    if (!UsableBankName(bankFile)) return false;
    for (tPropBank& bank : mPropBanks) {
        if (bank.mUsers == 0 || std::strcmp(bank.mName, bankFile) != 0) continue;
        --bank.mUsers;
        mLastBankDelay = delay;
        // At 0 the slot is free for another bank from this moment, even if the unload itself still
        // waits in the queue.
        if (bank.mUsers == 0) {
            // While a level loads the unload waits in the queue, where a following load of the same
            // bank can still find it; otherwise it goes at once.
            if (mUnloadDefer) {
                UnloadAsset(bankFile, PROP_BANK, delay, 0);
            } else if (mAudioEnabled) {
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "AudioManager: Sync Unload %s #%d (%d refs)", bankFile,
                            PROP_BANK, 1);
                if (cAudioEngine* engine = cAudioEngine::Instance()) engine->UnloadAsset(bankFile, PROP_BANK, 0.0f, 1, 0);
            }
        }
        return true;
    }
    return false;
}

int32_t cAudioManager::GetPropAudioUsers(const char* bankFile) const {
    if (!UsableBankName(bankFile)) return 0;
    for (const tPropBank& bank : mPropBanks)
        if (bank.mUsers > 0 && std::strcmp(bank.mName, bankFile) == 0) return bank.mUsers;
    return 0;
}

// A null name is stored as an empty string, and the call is counted all the same.
void cAudioManager::SetBankState(const char* bankFile, int32_t, int32_t) {
    SafeStrCopy(mLastBankState, bankFile != nullptr ? bankFile : "", BANK_NAME_LENGTH);
    ++mBankStates;
}

// A kind outside the table reads as 0 instead of reaching past the array; the setter below ignores
// such a kind.
float cAudioManager::GetAudioLoadRange(int32_t kind) const {
    return kind >= 0 && kind < NUM_AUDIO_KINDS ? mAudioLoadRanges[kind] : 0.0f;
}

void cAudioManager::SetAudioLoadRange(int32_t kind, float rangeSq) {
    if (kind >= 0 && kind < NUM_AUDIO_KINDS) mAudioLoadRanges[kind] = rangeSq;
}

// A null actor has a role of its own, so the null test must come before IsPlayer is called.
const char* cAudioManager::GetActorAudioRole(const cGameActor* actor) {
    if (actor == nullptr) return "Zombie";
    return actor->IsPlayer() ? "Player" : "Default";
}

// The stop is recorded before the engine is looked up, so the counter and the last values change
// even for a sound that is not tracked. With audio disabled nothing is recorded or stopped.
void cAudioManager::StopTrack(int32_t sound, int32_t track) {
    if (!mAudioEnabled) return;
    ++mStoppedTracks;
    mLastStoppedTrack = sound;
    mLastStopTrackArgument = track;
    cAudioEngine* engine = cAudioEngine::Instance();
    // Without an engine no end notice would come to free the slot, so StopRequest empties it here.
    // For an untracked handle StopRequest finds no slot and does nothing. Otherwise the engine
    // gets the stop and the slot stays in use.
    if (engine == nullptr || GetSound(sound) == nullptr) {
        StopRequest(sound);
        return;
    }
    engine->StopTrack(sound, track);
}

// Returns the request id of the stream, or -1. Unlike StartSound it needs both names and a running
// engine, and repeating the call with the same pair gives back the same id while its slot is in
// use.
int32_t cAudioManager::PlayStreamFile(const char* name, const char* archive, int32_t formatHint) {
    if (name == nullptr || name[0] == '\0' || archive == nullptr || archive[0] == '\0') return -1;
    // Asked every frame: the stream that plays under the name already is kept.
    for (const tPropSound& slot : mPropSounds)
        if (slot.mPlaying && std::strcmp(slot.mName, name) == 0 && std::strcmp(slot.mBank, archive) == 0)
            return slot.mRequestId;
    tPropSound* sound = nullptr;
    // A free slot is found before anything is posted, so no stream starts that the manager could
    // not track and stop later.
    for (tPropSound& slot : mPropSounds) {
        if (!slot.mPlaying) {
            sound = &slot;
            break;
        }
    }
    cAudioEngine* engine = cAudioEngine::Instance();
    if (sound == nullptr || engine == nullptr) return -1;
    cAudioMessage play(AUDIOMSG_PLAY);
    play.SetAsset(name, archive);
    play.SetFormatHint(formatHint);
    play.SetPlayParams(cAudioPlayParams());
    play.SetInt("Listener", mEngineHandler.GetToken());
    const int32_t id = engine->PostPlay(play);
    // A refused request leaves the slot untouched and still free, because it is filled only after
    // this test.
    if (id < 0) return -1;
    if (!gFinal) dbLog("[AUDIO] Stream %s of %s (format hint %d): ReqID = %d\n", name, archive, formatHint, id);
    *sound = tPropSound();
    sound->mPlaying = true;
    sound->mRequestId = id;
    SafeStrCopy(sound->mName, name, NAME_LENGTH);
    SafeStrCopy(sound->mBank, archive, BANK_NAME_LENGTH);
    return id;
}

// Starts a new request on each call, even for a sound that is already playing, and returns its id
// as the handle for the later calls. It gives -1 for an empty name, a full table or a refusal by
// the engine.
int32_t cAudioManager::StartSound(const char* name, const char* bank, const COORD3& position, const COORD3& velocity,
                                  const char* subMix, bool looping) {
    if (name == nullptr || name[0] == '\0') return -1;
    tPropSound* sound = nullptr;
    for (tPropSound& slot : mPropSounds) {
        if (!slot.mPlaying) {
            sound = &slot;
            break;
        }
    }
    if (sound == nullptr) return -1;
    // A null and an empty bank both mean any bank: the engine message then carries a null bank and
    // the slot an empty name.
    const bool anyBank = bank == nullptr || bank[0] == '\0';
    int32_t id = -1;
    if (cAudioEngine* engine = cAudioEngine::Instance()) {
        cAudioMessage play(AUDIOMSG_PLAY);
        play.SetAsset(name, anyBank ? nullptr : bank);
        play.SetPosition(position);
        play.SetVelocity(velocity);
        if (subMix != nullptr && subMix[0] != '\0') play.SetSubMixPostfix(subMix);
        play.SetLooping(looping);
        play.SetInt("Listener", mEngineHandler.GetToken());
        id = engine->PostPlay(play);
        if (id < 0) return -1;
        if (!gFinal)
            dbLog("[AUDIO] Play %s of %s: ReqID = %d, Position (%.2f, %.2f, %.2f), Velocity (%.2f, %.2f, %.2f), "
                  "SubMixPostfix %s\n",
                  name, anyBank ? "any bank" : bank, id, static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z), static_cast<double>(velocity.x),
                  static_cast<double>(velocity.y), static_cast<double>(velocity.z), subMix != nullptr ? subMix : "");
    } else {
        // No engine runs (a test, or a start that failed): the sound is kept under an id of the same
        // counter, so handles stay distinct.
        id = cAudioThread::DrawRequestId();
    }
    *sound = tPropSound();
    sound->mPlaying = true;
    sound->mRequestId = id;
    SafeStrCopy(sound->mName, name, NAME_LENGTH);
    SafeStrCopy(sound->mBank, anyBank ? "" : bank, BANK_NAME_LENGTH);
    SafeStrCopy(sound->mSubMix, subMix != nullptr ? subMix : "", sizeof(sound->mSubMix));
    sound->mPosition = position;
    sound->mVelocity = velocity;
    return id;
}

// Finds the slot in use that holds the handle. Slots are reset and reused, so keep the handle and
// not the pointer. A handle whose sound has ended finds nothing, which makes the calls built on
// this one harmless for late callers.
cAudioManager::tPropSound* cAudioManager::FindSound(int32_t handle) {
    if (handle < 0) return nullptr;
    for (tPropSound& sound : mPropSounds)
        if (sound.mPlaying && sound.mRequestId == handle) return &sound;
    return nullptr;
}

// The slot is updated even when no engine runs, so GetSound reports the latest motion either way.
void cAudioManager::SetSoundMotion(int32_t handle, const COORD3& position, const COORD3& velocity) {
    tPropSound* sound = FindSound(handle);
    if (sound == nullptr) return;
    sound->mPosition = position;
    sound->mVelocity = velocity;
    if (cAudioEngine* engine = cAudioEngine::Instance()) {
        // The message names the running request by its id and carries only motion; pitch and
        // volume travel in a message of their own.
        cAudioMessage modify(AUDIOMSG_MODIFY);
        modify.SetInt("ReqID", handle);
        modify.SetPosition(position);
        modify.SetVelocity(velocity);
        engine->PostMessage(modify, 0, false);
    }
}

void cAudioManager::SetSoundPitchAndVolume(int32_t handle, float pitch, float volume) {
    tPropSound* sound = FindSound(handle);
    if (sound == nullptr) return;
    sound->mPitch = pitch;
    sound->mVolume = volume;
    if (cAudioEngine* engine = cAudioEngine::Instance()) {
        cAudioMessage modify(AUDIOMSG_MODIFY);
        modify.SetInt("ReqID", handle);
        modify.SetPitch(pitch);
        modify.SetVolume(volume);
        engine->PostMessage(modify, 0, false);
    }
}

// The slot is emptied before the engine is told, so an end notice that arrives later for this id
// finds no slot in ForgetEndedSound and changes nothing.
void cAudioManager::StopRequest(int32_t handle) {
    tPropSound* sound = FindSound(handle);
    if (sound == nullptr) return;
    *sound = tPropSound();
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->StopRequest(handle);
}

// Frees the slot of a request that finished or failed. The engine is sent nothing, as the request
// is over already.
void cAudioManager::ForgetEndedSound(const cAudioMessage& notice) {
    // A notice without an id yields -1, which FindSound refuses.
    const int32_t id = notice.GetInt("ReqID", -1);
    tPropSound* sound = FindSound(id);
    if (sound == nullptr) return;
    // Logged before the reset below, which wipes the name the line prints.
    if (!gFinal)
        dbLog("[AUDIO] ReqID = %d %s (%d): %s is forgotten\n", id,
              notice.GetKind() == AUDIOMSG_REQ_FINISHED ? "finished" : "failed", notice.GetInt("ErrorCode", 0),
              sound->mName);
    *sound = tPropSound();
}

// The cast only shares the search: FindSound changes nothing, and the result goes out as const.
const cAudioManager::tPropSound* cAudioManager::GetSound(int32_t handle) const {
    return const_cast<cAudioManager*>(this)->FindSound(handle);
}

// Resets the manager's own records only: no stop or unload is sent to the engine from here.
// Handles given out earlier find nothing afterwards, and an unload of a bank loaded before returns
// false.
void cAudioManager::ClearPropAudio() {
    for (tPropBank& bank : mPropBanks) bank = tPropBank();
    for (tPropSound& sound : mPropSounds) sound = tPropSound();
    for (int32_t kind = 0; kind < NUM_AUDIO_KINDS; ++kind) mAudioLoadRanges[kind] = INITIAL_AUDIO_LOAD_RANGES[kind];
    mAudioEnabled = true;
    mLastBankMode = 0;
    mLastBankDelay = 0.0f;
    mLastBankState[0] = '\0';
    mBankStates = 0;
    mPropAudioCount = 0;
    mStoppedTracks = 0;
    mLastStoppedTrack = -1;
    mLastStopTrackArgument = 0;
}
