// What the battles' button games share: the scene they run in, the local player's pad through the
// player interface, the HUD's AV events, named sounds, broadcasts and the one random generator, each
// a seam a test scripts; and the wiggle counting of the stick games.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/playerinterface.h"

class cBroadcastEvent;
class cButtonMiniGame;
class cGameActor;
class cScene;
class tAVEvent;

// A stick game's turning: the reference angle, the turning direction (+1 or -1), whether the stick has
// been seen since the start, and the wiggles counted.
struct tWiggleState {
    float mReference = 0.0f;
    int32_t mDirection = 1;
    bool mSeen = false;
    int32_t mCounted = 0;
};

class cButtonGameInterface : public cInterface {
public:
    // The stick counts only outside this radius.
    static constexpr float WIGGLE_RADIUS = 0.6f;
    // A flick must move the stick this far across.
    static constexpr float FLICK_DISTANCE = 0.5f;

    cButtonGameInterface(cScene* scene, int32_t index) : cInterface(index), mScene(scene) {}

    // One frame of the stick: true when it counted a wiggle. Nothing while the actor is not alive or
    // the stick is inside the radius (the stored sample then stays).
    bool CountWiggles(cGameActor& actor, tWiggleState& state);

protected:
    // The scene clock in seconds.
    virtual float Now() const;
    // The game's viewport (14) is paused.
    virtual bool IsPaused() const;
    // The action was pressed (the press is consumed).
    virtual bool IsPressed(const cGameActor& actor, int32_t action);
    // The left stick, y up.
    virtual void GetLeftStick(const cGameActor& actor, float* x, float* y);
    virtual void PostAV(const tAVEvent& event);
    virtual void PlaySound(const char* name);
    virtual void Send(cBroadcastEvent& event, const char* sourceFile, int32_t line);
    virtual int32_t Random(int32_t n);
    virtual void DrawDebugText(float x, float y, const char* text);
    // The reads of the player's button minigame (the player logics' view) while the game runs for
    // that player; taken out again only when they are still this game's.
    virtual void PutInButtonMiniGame(const cGameActor& actor, cButtonMiniGame* game);
    virtual void TakeOutButtonMiniGame(int32_t player, cButtonMiniGame* game);

    cScene* mScene;
};
