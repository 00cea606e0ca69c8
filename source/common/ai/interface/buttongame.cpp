/*
 * Supplies what the button games share: counting wiggles of the left stick, and guarded access to
 * the scene's managers. CountWiggles keeps its memory in two places, the last stick sample in the
 * actor's status and the reference angle, direction and count in the caller's tWiggleState, so
 * both have to be set up when a game starts. The helpers that go through mScene do nothing, or
 * answer a neutral value, when a link on the way to their manager is null.
 */
#include "source/common/ai/interface/buttongame.h"

#include <cmath>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

constexpr float HALF_PI = 1.5707963f;
constexpr int32_t GAME_VIEWPORT = 14;

int32_t Sign(float value) { return value > 0.0f ? 1 : value < 0.0f ? -1 : 0; }

}  // namespace

// Adds at most one wiggle per call, either for turning the stick past the far side of a reference
// angle or for flicking it across the centre.
bool cButtonGameInterface::CountWiggles(cGameActor& actor, tWiggleState& state) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!(status.GetHealth() > 0.0f)) return false;
    float x = 0.0f, y = 0.0f;
    GetLeftStick(actor, &x, &y);
    // A stick near the centre returns before the sample is replaced, so a flick through the middle
    // is still measured from its last pushed position.
    if (!std::isfinite(x) || !std::isfinite(y) || x * x + y * y < WIGGLE_RADIUS * WIGGLE_RADIUS) return false;
    // With x passed first, the angle is 0 along positive y and grows towards positive x: (1, 0)
    // gives half pi.
    const float angle = std::atan2(x, y);
    if (!state.mSeen) {
        state.mReference = angle;
        state.mSeen = true;
    }
    float* previous = status.mButtonMinigame.mStickSample;
    const float previousAngle = std::atan2(previous[0], previous[1]);
    const int32_t direction = AngleDifference(angle, previousAngle) >= 0.0f ? 1 : -1;
    bool counted = false;
    if (direction == state.mDirection) {
        // Past the point opposite the reference, from the other side of it.
        const float away = AngleDifference(angle, state.mReference);
        // The sign of the difference also flips when the stick passes the reference itself; the
        // quarter-turn bound rules that crossing out.
        counted = std::fabs(away) > HALF_PI && Sign(away) != Sign(AngleDifference(previousAngle, state.mReference));
    } else {
        // A reversal restarts the turn from here, so rocking slightly back and forth does not add
        // up to a wiggle.
        state.mReference = angle;
        state.mDirection = direction;
    }
    // Tested after either branch, because a left-right flick may reverse the direction each time.
    // A negative dot product means more than 90 degrees between samples: (1, 0) to (-1, 0) gives
    // -1 with x moving by 2. Going from (0, 1) to (0, -1) also gives -1, but x does not move, so
    // it is no flick.
    if (!counted && previous[0] * x + previous[1] * y < 0.0f && std::fabs(x - previous[0]) > FLICK_DISTANCE)
        counted = true;
    previous[0] = x;
    previous[1] = y;
    if (counted) ++state.mCounted;
    return counted;
}

float cButtonGameInterface::Now() const { return mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f; }

// Without a game or that viewport nothing counts as paused, and the games keep running.
bool cButtonGameInterface::IsPaused() const {
    cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(GAME_VIEWPORT) : nullptr;
    return view != nullptr && view->IsFrozen();
}

bool cButtonGameInterface::IsPressed(const cGameActor& actor, int32_t action) {
    cPlayerInterface* pad = mScene != nullptr ? mScene->GetPlayerInterface() : nullptr;
    return pad != nullptr && pad->IsActionPressed(&actor, action, true);
}

// The outputs are zeroed first, so a caller without a player interface reads a centred stick
// rather than leftover values.
void cButtonGameInterface::GetLeftStick(const cGameActor& actor, float* x, float* y) {
    *x = *y = 0.0f;
    if (cPlayerInterface* pad = mScene != nullptr ? mScene->GetPlayerInterface() : nullptr)
        pad->GetLeftStick(&actor, x, y);
}

void cButtonGameInterface::PostAV(const tAVEvent& event) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(event);
}

void cButtonGameInterface::PlaySound(const char* name) { cAudioManager::Instance().PostEventByName(name); }

void cButtonGameInterface::Send(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, sourceFile, line);
}

int32_t cButtonGameInterface::Random(int32_t n) { return RandomInt(n); }

void cButtonGameInterface::DrawDebugText(float x, float y, const char* text) {
    if (cDebugRender* render = GetDebugRender()) render->DrawText(x, y, 1.0f, 1.0f, 1.0f, 1.0f, text, 0.0f, false, 1.0f);
}

void cButtonGameInterface::PutInButtonMiniGame(const cGameActor& actor, cButtonMiniGame* game) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr)
        minigames->SetButtonMiniGame(actor.GetPlayerIndex(), game);
}

void cButtonGameInterface::TakeOutButtonMiniGame(int32_t player, cButtonMiniGame* game) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // Clears the slot only while it still holds this game, so a late Reset cannot remove another
    // game registered for the player since.
    if (minigames != nullptr && minigames->GetButtonMiniGame(player) == game) minigames->SetButtonMiniGame(player, nullptr);
}
