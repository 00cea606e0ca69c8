// The front end's sound player: the interface cues ("FESelect", "FEBack", "FEScroll", "FESliderScroll",
// "FEDialogShow", "FEDialogHide") posted by name through the audio manager. While the event manager
// dispatches one input, at most one ordinary cue plays; cues with the always flag play regardless and do
// not count. Outside an input (mode 148) every cue plays.
#pragma once

#include <cstdint>

class cAudioEvent;

// A prepared audio event of a screen, posted through the audio manager.
void PostFrontEndAudioEvent(const cAudioEvent& event);
// "MinigameStart" by name, as the game-show screens start a minigame.
void PlayMinigameStart();

class cFESoundPlayer {
public:
    static constexpr int32_t OUTSIDE_INPUT = 148;
    static constexpr uint32_t PLAY_ALWAYS = 0x1;

    explicit cFESoundPlayer(int32_t mode = OUTSIDE_INPUT) : mMode(mode) {}

    // True when the cue was posted.
    bool PlaySound(const char* name, uint32_t flags);
    // Around each dispatched input: its code as the mode, then mode 148 and the played flag clear.
    void SetMode(int32_t mode) { mMode = mode; }
    void Reset() {
        mMode = OUTSIDE_INPUT;
        mPlayed = false;
    }
    int32_t GetMode() const { return mMode; }
    bool HasPlayed() const { return mPlayed; }

private:
    int32_t mMode;
    bool mPlayed = false;
};
