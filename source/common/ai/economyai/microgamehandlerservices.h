// What the microgame handlers ask of the world beyond the economy AI, the booth, the player's record
// and the camera director: the playing actor's pad, rumble and animation, the booth prop's keyed
// animation, the sounds, the audio-visual notices, the money path, the missions, the network and the
// random stream. The game answers them (gameservices/microgamehandlerservices); tests install their own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cGameActor;
class cScene;
class tAVEvent;

class cMicroGameHandlerServices {
public:
    virtual ~cMicroGameHandlerServices() = default;
    // ---- The actor playing ----
    // The minigame button (command 75) went down on the actor's pad in this frame; false without one.
    virtual bool IsMashPressed(const cGameActor&) { return false; }
    // The actor's two stick values (the player interface's slot values A and B).
    virtual void GetStickValues(const cGameActor&, float& a, float& b) { a = b = 0.0f; }
    virtual void StartRumble(const cGameActor&, int32_t, bool) {}
    virtual void StopRumble(const cGameActor&, int32_t) {}
    virtual void SetAnimationSpeed(cGameActor&, float) {}
    virtual int32_t GetCurrentAnimState(const cGameActor&) { return -1; }
    virtual bool HasPendingHit(const cGameActor&) { return false; }
    // The player-interface action went down on the actor's pad in this frame; false without one.
    virtual bool IsActionNewlyPressed(const cGameActor&, int32_t) { return false; }
    // The analog value (-1 to 1) of a control-map command on the actor's pad; 0 without one.
    virtual float GetAnalog(const cGameActor&, int32_t) { return 0.0f; }
    // The progress (0 to 1) of the actor's current animation workspace; 0 without one.
    virtual float GetAnimationProgress(const cGameActor&) { return 0.0f; }
    // ---- The booth prop ----
    // The prop's keyed model animation, forwards or backwards.
    virtual void PlayPropAnimation(cDynamicProp&, int32_t, bool) {}
    // ---- Audio ----
    // An audio event with one variable set (none: a null variable).
    virtual void PostAudioEvent(const char*, const char*, int32_t) {}
    // A one-shot sound of a bank at a position.
    virtual void PlaySoundAt(const char*, const char*, const COORD3&) {}
    // A sound kept playing: its request id, -1 when none could be had.
    virtual int32_t StartSound(const char*, const char*, const COORD3&) { return -1; }
    // The pitch (octaves) and volume (decibels) of a started sound.
    virtual void SetSoundPitchAndVolume(int32_t, float, float) {}
    virtual void StopTrack(int32_t, int32_t) {}
    // ---- Notices, money and missions ----
    virtual void DispatchAVEvent(cScene*, const tAVEvent&) {}
    // An audio-visual event of an id alone.
    virtual void PostAVEvent(cScene*, int32_t) {}
    // The landed money path: the actor's wallet, on the actor's own machine.
    virtual void AwardPlayerMoney(cScene*, cGameActor*, int32_t) {}
    // The event offered to the active missions by the sending player.
    virtual void SendEventToMissions(cScene*, const char*, int32_t) {}
    // The ground's height below the point, probing depth down (the point's height less the depth
    // without ground).
    virtual float FindGroundHeight(const COORD3& point, float depth) { return point.y - depth; }
    // Whether the point lies inside the named volume of the level.
    virtual bool IsInsideVolume(cScene*, const char*, const COORD3&) { return false; }
    // ---- Network and random ----
    virtual bool IsNetworkGameConnected() { return false; }
    // The next number of random stream 0, and a float in [0, maximum) from it.
    virtual uint32_t Rand() { return 0; }
    // The next number of a numbered random stream.
    virtual uint32_t RandOfStream(int32_t) { return 0; }
    virtual float RandomFloat(float) { return 0.0f; }
};
void SetMicroGameHandlerServices(cMicroGameHandlerServices* services);
cMicroGameHandlerServices& GetMicroGameHandlerServices();
