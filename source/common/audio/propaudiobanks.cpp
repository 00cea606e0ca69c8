// The audio manager's prop banks, each loaded into the props' bank once however many props use it and
// unloaded after its last user (once the delay has passed), and the sounds props keep playing and
// moving. Until the engine plays, the sound requests are kept as they are made.
#include <cstring>

#include "library/audiolib/common/audioengine.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {
bool UsableBankName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strlen(name) < cAudioManager::BANK_NAME_LENGTH;
}
}  // namespace

bool cAudioManager::LoadPropAudio(const char* bankFile, const void*, int32_t mode) {
    if (!UsableBankName(bankFile)) return false;
    tPropBank* free = nullptr;
    for (tPropBank& bank : mPropBanks) {
        if (bank.mUsers > 0 && std::strcmp(bank.mName, bankFile) == 0) {
            ++bank.mUsers;
            mLastBankMode = mode;
            return true;
        }
        if (bank.mUsers == 0 && free == nullptr) free = &bank;
    }
    if (free == nullptr) return false;
    SafeStrCopy(free->mName, bankFile, BANK_NAME_LENGTH);
    free->mUsers = 1;
    mLastBankMode = mode;
    if (cAudioEngine* engine = cAudioEngine::Instance()) engine->LoadAsset(bankFile, PROP_BANK);
    return true;
}

bool cAudioManager::UnloadPropAudio(const char* bankFile, const void*, float delay) {
    if (!UsableBankName(bankFile)) return false;
    for (tPropBank& bank : mPropBanks) {
        if (bank.mUsers == 0 || std::strcmp(bank.mName, bankFile) != 0) continue;
        --bank.mUsers;
        mLastBankDelay = delay;
        if (bank.mUsers == 0) {
            if (cAudioEngine* engine = cAudioEngine::Instance())
                engine->UnloadAsset(bankFile, PROP_BANK, GetSecondsSinceStart() + delay, 1, 0);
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

void cAudioManager::SetBankState(const char* bankFile, int32_t, int32_t) {
    SafeStrCopy(mLastBankState, bankFile != nullptr ? bankFile : "", BANK_NAME_LENGTH);
    ++mBankStates;
}

float cAudioManager::GetAudioLoadRange(int32_t kind) const {
    return kind >= 0 && kind < NUM_AUDIO_KINDS ? mAudioLoadRanges[kind] : 0.0f;
}

void cAudioManager::SetAudioLoadRange(int32_t kind, float rangeSq) {
    if (kind >= 0 && kind < NUM_AUDIO_KINDS) mAudioLoadRanges[kind] = rangeSq;
}

const char* cAudioManager::GetActorAudioRole(const cGameActor* actor) {
    if (actor == nullptr) return "Zombie";
    return actor->IsPlayer() ? "Player" : "Default";
}

int32_t cAudioManager::StartSound(const char* name, const char* bank, const COORD3& position, const COORD3& velocity,
                                  const char* subMix) {
    for (int32_t handle = 0; handle < MAX_PROP_SOUNDS; ++handle) {
        tPropSound& sound = mPropSounds[handle];
        if (sound.mPlaying) continue;
        sound.mPlaying = true;
        SafeStrCopy(sound.mName, name != nullptr ? name : "", NAME_LENGTH);
        SafeStrCopy(sound.mBank, bank != nullptr ? bank : "", BANK_NAME_LENGTH);
        SafeStrCopy(sound.mSubMix, subMix != nullptr ? subMix : "", sizeof(sound.mSubMix));
        sound.mPosition = position;
        sound.mVelocity = velocity;
        return handle;
    }
    return -1;
}

void cAudioManager::SetSoundMotion(int32_t handle, const COORD3& position, const COORD3& velocity) {
    if (handle < 0 || handle >= MAX_PROP_SOUNDS || !mPropSounds[handle].mPlaying) return;
    mPropSounds[handle].mPosition = position;
    mPropSounds[handle].mVelocity = velocity;
}

void cAudioManager::StopRequest(int32_t handle) {
    if (handle >= 0 && handle < MAX_PROP_SOUNDS) mPropSounds[handle] = tPropSound();
}

const cAudioManager::tPropSound* cAudioManager::GetSound(int32_t handle) const {
    return handle >= 0 && handle < MAX_PROP_SOUNDS && mPropSounds[handle].mPlaying ? &mPropSounds[handle] : nullptr;
}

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
