// Timed subtitles over the game show's movies: each movie has a list of cues (frames of the playing
// movie and a string id); the instruction ("_text") movies have none, and outros use their own list.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"

class cFEWidget;
class cMiniGameInterface;

class cFEGSMovieSubtitles : public cFECustomScreen {
public:
    static constexpr int32_t SCREEN_ID = 78;
    static constexpr int32_t NUM_MOVIES = 15;
    static constexpr int32_t NUM_CUES = 16;
    static constexpr int32_t MOVIE_LAST_LAWNMOWER = 11;
    static constexpr int32_t MOVIE_SHOW_WITHOUT_MINIGAME = 12;
    static constexpr int32_t MOVIE_OUTRO = 13;
    static constexpr int32_t MOVIE_OTHER = 14;
    struct tCue {
        int32_t mFirstFrame = -1;
        int32_t mLastFrame = -1;
        // 0 ends the movie's list.
        int32_t mStringId = 0;
    };

    bool Init() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

    // The cue list the playing movie reads: by the minigame and the show's progress.
    int32_t GetMovieIndex() const;
    // The cue of a movie's list; an empty cue outside the table.
    static tCue GetCue(int32_t movie, int32_t cue);
    bool IsActive() const { return mActive; }
    int32_t GetCurrentCue() const { return mCurrentCue; }

private:
    // Walks the playing movie's name: "_text" turns subtitles off, "_outro" marks an outro.
    void ReadMovieName(const char* name);
    void Hide();

    cMiniGameInterface* mMiniGame = nullptr;
    cFEWidget* mGroup = nullptr;
    cFEWidget* mText = nullptr;
    int32_t mCurrentCue = 0;
    bool mShowing = false;
    bool mActive = false;
    bool mOutro = false;
};
