// The front-end sound player's one-cue-per-input rule.
#include "source/common/fe/fesoundplayer.h"

#include "library/systemlib/common/debug.h"
#include "source/common/audio/audiomanager.h"

// Posts a named cue and, during an input, lets one ordinary cue through: the first sets mPlayed
// and later ones return false until Reset, while PLAY_ALWAYS neither checks nor sets it; null or
// empty names return false.
bool cFESoundPlayer::PlaySound(const char* name, uint32_t flags) {
    if (name == nullptr || name[0] == '\0') return false;
    if (mMode != OUTSIDE_INPUT) {
        if (mPlayed && (flags & PLAY_ALWAYS) == 0) return false;
        if ((flags & PLAY_ALWAYS) == 0) mPlayed = true;
    }
    cAudioManager::Instance().PostEventByName(name);
    dbLog("[FE] Sound %s\n", name);
    return true;
}

void PostFrontEndAudioEvent(const cAudioEvent& event) { cAudioManager::Instance().PostEvent(event, 0); }

void PlayMinigameStart() { cAudioManager::Instance().PostEventByName("MinigameStart"); }
