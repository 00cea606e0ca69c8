// The sequencer: the timed steps of the game-show presentations (the randomizer winner and the
// jumbotron countdown), advanced by the AV manager each frame while it is not idle. Each step waits
// for a movie to end or a time to pass, then starts movies, cuts the camera, posts sounds and tells
// the other machines.
#pragma once

#include <cstdint>

class cAVManager;

class cSequencer {
public:
    static constexpr int32_t SCRIPT_RANDOMIZER_WINNER = 0;
    static constexpr int32_t SCRIPT_JUMBOTRON_COUNTDOWN = 1;
    static constexpr int32_t STATE_IDLE = 2;
    static constexpr float MIN_STEP_SECONDS = 0.001f;
    static constexpr int32_t NUM_COLOURS = 4;
    static constexpr const char* MOVIE_TEXTURE = "Bink_1";
    static constexpr const char* SCOREBOARD_MOVIE = "kxr_scoreboard_1.bik";
    static constexpr const char* COUNTDOWN_MOVIE = "gameshow/CountDownGo.bik";
    static constexpr const char* WINNER_MOVIES[NUM_COLOURS] = {"gameshow/JT_Red.bik", "gameshow/JT_Blue.bik",
                                                               "gameshow/JT_Green.bik", "gameshow/JT_Yellow.bik"};
    static constexpr const char* WINNER_SOUNDS[NUM_COLOURS] = {
        "MinigamePlayerRandomizerRed", "MinigamePlayerRandomizerBlue", "MinigamePlayerRandomizerGreen",
        "MinigamePlayerRandomizerYellow"};
    static constexpr float COUNTDOWN_HEADING = 9.38f;
    static constexpr float COUNTDOWN_PITCH = 0.43f;

    explicit cSequencer(cAVManager* manager) : mManager(manager) {}
    // Back to idle with every time, step and flag cleared; movies are left as they are.
    void Reset();
    // One frame: a running sequencer advances by at least a millisecond, even on a frame of no time.
    void Update(float dt);
    // Starts a script from its first step, whatever ran before.
    void Start(int32_t script);

    int32_t GetState() const { return mState; }
    float GetTotalTime() const { return mTotalTime; }
    float GetStepTimer() const { return mStepTimer; }
    float GetTimeAtStep() const { return mTimeAtStep; }
    int32_t GetCurrentStep() const { return mCurrentStep; }
    int32_t GetWinnerMovie() const { return mWinnerMovie; }
    int32_t GetCountdownMovie() const { return mCountdownMovie; }

private:
    void RunRandomizerWinner();
    void RunJumbotronCountdown();
    // The walk over a script's steps: true when the examined step is the current one and its
    // condition holds; it then becomes done and the next one current.
    bool Advance(bool condition);
    static bool MovieEnded(int32_t movie);
    int32_t GetWinner() const;
    void BroadcastWinner(int32_t winner);
    // Stops the scoreboard loop when it plays.
    void StopScoreboard();
    void StartScoreboard();

    cAVManager* mManager;
    int32_t mState = STATE_IDLE;
    float mTotalTime = 0.0f;
    float mTimeAtStep = 0.0f;
    float mStepTimer = 0.0f;
    int32_t mCurrentStep = 0;
    bool mFlags[2] = {};
    int32_t mStepCursor = 0;
    int32_t mWinnerMovie = -1;
    int32_t mCountdownMovie = -1;
};
