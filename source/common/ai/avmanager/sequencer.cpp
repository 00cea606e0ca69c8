// The sequencer's frame step and its two game-show scripts.
#include "source/common/ai/avmanager/sequencer.h"

#include <algorithm>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/backendmoviemanager.h"

namespace {

cAIManager* AIOf(const cAVManager* manager) {
    cScene* scene = manager ? manager->GetScene() : nullptr;
    return scene ? scene->GetAIManager() : nullptr;
}

}  // namespace

void cSequencer::Reset() {
    mState = STATE_IDLE;
    mTotalTime = 0.0f;
    mTimeAtStep = 0.0f;
    mStepTimer = 0.0f;
    mCurrentStep = 0;
    mFlags[0] = mFlags[1] = false;
    mStepCursor = 0;
}

// Reset leaves the state idle, so the script is set after it. Nothing plays yet: the first step
// runs in the next Update.
void cSequencer::Start(int32_t script) {
    Reset();
    mState = script;
}

void cSequencer::Update(float dt) {
    if (mState == STATE_IDLE) return;
    const float step = std::max(dt, MIN_STEP_SECONDS);
    mTotalTime += step;
    mStepTimer += step;
    // The walk restarts each frame, while mCurrentStep carries over from frame to frame; that is
    // how Advance finds the step to examine.
    mStepCursor = 0;
    if (mState == SCRIPT_RANDOMIZER_WINNER)
        RunRandomizerWinner();
    else if (mState == SCRIPT_JUMBOTRON_COUNTDOWN)
        RunJumbotronCountdown();
    // While a script runs, this still holds the total of the frame before. After a last step both
    // are zero, since Reset has cleared the total.
    mTimeAtStep = mTotalTime;
}

// A step's number is simply the position of its Advance call in the script, so each call must be
// reached on every frame and in the same order. With mCurrentStep at 1, the first call sees cursor
// 0 and does nothing, and the second sees 1 and fires if its condition holds. Firing restarts the
// step timer, so a timed step that follows waits for a later frame, while one waiting on a movie
// may fire in the same frame.
bool cSequencer::Advance(bool condition) {
    const bool fired = mStepCursor == mCurrentStep && condition;
    if (fired) {
        ++mCurrentStep;
        mStepTimer = 0.0f;
    }
    ++mStepCursor;
    return fired;
}

// A movie that never started, or a missing movie manager, counts as ended, so the script moves on
// instead of waiting for good.
bool cSequencer::MovieEnded(int32_t movie) {
    const cBackendMovieManager* movies = GetBackendMovieManager();
    return movie == cBackendMovieManager::NO_MOVIE || movies == nullptr ||
           movies->GetMovieState(movie) == cBackendMovieManager::STATE_FINISHED;
}

int32_t cSequencer::GetWinner() const {
    cAIManager* ai = AIOf(mManager);
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    // Without a minigame manager the winner is 0, red.
    const int32_t winner = minigames ? minigames->GetHamstroBallWinner() : 0;
    // 4 means red as 0 does; a value off the colour table is taken as red rather than read past it.
    return winner >= 0 && winner < NUM_COLOURS ? winner : 0;
}

void cSequencer::BroadcastWinner(int32_t winner) {
    // Peers run no broadcast of their own here; the host's event speaks for the session.
    if (!IsHostOrOffline()) return;
    cAIManager* ai = AIOf(mManager);
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cHamstroBallActionBroadcastEvent event;
    event.SetPlayer(winner);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cSequencer::StopScoreboard() { mManager->StopScoreboardMovie(); }

void cSequencer::StartScoreboard() { mManager->StartScoreboardMovie(); }

void cSequencer::RunRandomizerWinner() {
    cCameraDirector* camera = mManager->GetCameraDirector();
    cAudioManager& audio = cAudioManager::Instance();
    const int32_t winner = GetWinner();
    if (Advance(true)) {
        camera->StartCutList("hamstroball_random_sequence_1", 2, 4);
        StopScoreboard();
        mWinnerMovie = mManager->StartMovieTexture(WINNER_MOVIES[winner], MOVIE_TEXTURE, false);
        audio.PostEventByName(WINNER_SOUNDS[winner]);
    }
    // The argument is evaluated after the step above has run, so it sees the handle just stored.
    if (Advance(MovieEnded(mWinnerMovie))) {
        mManager->StopMovieTexture(mWinnerMovie, MOVIE_TEXTURE);
        StartScoreboard();
        audio.PostEventByName("MinigamePlayerRandomizerWinner");
        camera->StartCutList("hamstroball_random_sequence_3", 2, 4);
    }
    if (Advance(mStepTimer >= 1.0f)) {
        BroadcastWinner(winner);
        audio.PostAudioEvent("MinigameColorActive", "minigameHamstroballPlayerActive", winner);
    }
    // The timer restarted when the step before fired, so this comes about three seconds after the
    // winner's movie ended: one second, then two.
    if (Advance(mStepTimer >= 2.0f)) {
        // Reset puts both the cursor and the current step back to 0, so an Advance placed after it
        // in the same frame could fire as a first step. It belongs in the last step only.
        Reset();
        camera->OnCameraReset();
        if (camera->GetMode() != 3) camera->SetMode(3);
        BroadcastWinner(winner);
    }
}

void cSequencer::RunJumbotronCountdown() {
    cCameraDirector* camera = mManager->GetCameraDirector();
    if (Advance(true)) {
        camera->StartCutList("minigame_transition_2", 1, 4);
        StopScoreboard();
        mCountdownMovie = mManager->StartMovieTexture(COUNTDOWN_MOVIE, MOVIE_TEXTURE, false);
        cAudioManager::Instance().PostEventByName("Jumbotron321");
    }
    if (Advance(MovieEnded(mCountdownMovie))) {
        if (camera->GetMode() != 9) camera->SetMode(9);
        camera->SnapView(COUNTDOWN_HEADING, COUNTDOWN_PITCH);
    }
    // The two half-second waits add up: the objects are reset half a second after the movie ends
    // and the scoreboard returns after about one second.
    if (Advance(mStepTimer >= 0.5f)) {
        if (cAIManager* ai = AIOf(mManager))
            ai->GetHandlerServices().ResetMinigameObjects(cMiniGameManager::MINIGAME_BIKETUTORIAL);
    }
    if (Advance(mStepTimer >= 0.5f)) {
        Reset();
        // The handle is still valid to use after Reset, which does not touch the movie handles.
        mManager->StopMovieTexture(mCountdownMovie, MOVIE_TEXTURE);
        StopScoreboard();
        StartScoreboard();
    }
}
