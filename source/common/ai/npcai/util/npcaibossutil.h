// The boss utilities: how boss code asks other actors to act, and the small local operations it shares.
// A request checks its guard on the machine that drives the actor and sends a broadcast event, which
// every peer's handler applies to its own actors; an apply changes local state only and sends nothing
// to other peers. Also the random turns of aim directions and points that the bosses' and NPCs' shots
// share: every draw is of random stream 0, in a fixed order, so that each machine that replays a shot
// draws the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "library/systemlib/common/math.h"

class cGameActor;
class cScene;

inline constexpr const char* NPC_BOSS_UTIL_SOURCE_FILE = "source/common/ai/npcai/util/npcaibossutil";

// ---- Random draws ----

// A float in [0, range) from stream 0; a negative range gives a value between it and 0.
float BossRandomFloat(float range);
// D tilted away by b plus a random part of (a - b), with a random elevation sign, then rolled about
// itself by a random angle: the draws are the tilt, the roll, then the sign.
COORD3 RandomDirectionInRing(const COORD3& direction, float a, float b);
// Unchanged unless a draw beats p; then each coordinate moves by +k or -k on a fresh draw each.
COORD3 JitterPoint(const COORD3& point, float p, float k);

// ---- State tables ----

// Whether a state is one of those listed.
inline bool BossUtilInState(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (s == state) return true;
    return false;
}

// The state a scored table picks: read in its order, only a strictly higher score replaces, so a tie
// goes to the earlier row; the current state stands when no row scores 0 or more.
template <typename Inputs, size_t N>
int32_t BossUtilArbitrate(const int32_t (&order)[N], int32_t current, const Inputs& in,
                          int32_t (*score)(int32_t, const Inputs&)) {
    int32_t best = -1, pick = current;
    for (int32_t state : order) {
        const int32_t value = score(state, in);
        if (value > best) {
            best = value;
            pick = state;
        }
    }
    return pick;
}

// ---- Requests ----

// Added to the flags of every scripted action a boss asks for.
constexpr int32_t BOSS_ACTION_FLAG = 0x200;
// A scripted action with this flag leaves what the actor holds in its hands.
constexpr int32_t BOSS_KEEP_HELD_FLAG = 0x100;
// The end of a collision group that lasts until it is ended.
constexpr float BOSS_GROUP_NO_END = 1.0e20f;
// The enter/exit value of a vehicle exit.
constexpr int32_t BOSS_VEHICLE_EXIT = 3;

// Each request sends nothing for a null actor it needs, on a machine that does not drive the actor
// (a remote-controlled one) or without a broadcast manager; true (1) once sent.

// "ActorScriptInfo" with the state, position, heading, frame and the flags with 0x200 added; nothing
// while the actor already plays that state with a request pending.
int32_t BossUtilRequestAction(cGameActor* actor, int32_t state, const COORD3& position, float heading, float frame,
                              int32_t flags);
// The shortcuts: in place (the actor's own position and heading, value 0 or the given one), at a
// point, and relative to a reference actor (its position plus the offset turned by its heading, its
// heading plus the offset; the actor's own without one; nothing for a null actor).
int32_t BossUtilRequestActionInPlace(cGameActor* actor, int32_t state, int32_t flags);
int32_t BossUtilRequestActionInPlaceWithValue(cGameActor* actor, int32_t state, float value, int32_t flags);
int32_t BossUtilRequestActionAt(cGameActor* actor, int32_t state, const COORD3& position, float heading,
                                int32_t flags);
int32_t BossUtilRequestActionRelative(cGameActor* actor, int32_t state, const cGameActor* reference,
                                      const COORD3& offset, float headingOffset, float value, int32_t flags);
// "ClearScriptInfo" while the actor has a pending request.
bool BossUtilClearScriptInfo(cGameActor* actor);
// "PartnerScriptInfo" for both actors, the flags with 0x200 added.
bool BossUtilRequestPartnerAction(cGameActor* actor, cGameActor* partner, int32_t childState, int32_t parentState,
                                  const COORD3& position, float heading, int32_t flags);
bool BossUtilClearPartnerScriptInfo(cGameActor* actor, cGameActor* partner);
// "ActorAnimPartner" unless the partner already is the actor's animation partner.
bool BossUtilSetAnimPartner(cGameActor* actor, cGameActor* partner, int32_t flag, int32_t state);
// "ActorClearAnimPartner" while the actor has an animation partner; a null partner names that one.
bool BossUtilClearAnimPartner(cGameActor* actor, cGameActor* partner);
// Groups the two for the seconds (none or fewer: until ended). A boss already grouped until at least
// that end asks nothing; each boss of the two keeps the new end.
bool BossUtilSetCollisionGroup(cGameActor* actor, cGameActor* second, float seconds);
// While the actor's group lasts: "ActorActorCollisionGroup" without a second actor and duration -1,
// then the end is 0.
bool BossUtilEndCollisionGroup(cGameActor* actor);
// "ActorClearPendingHit" while the actor's pending-hit flag is set.
bool BossUtilClearPendingHit(cGameActor* actor);
// "BossMinigame" state 1, the rules flag and the local-only flag as its two bit fields.
bool BossUtilBeginBossMinigame(cGameActor* boss, cGameActor* player, bool rules, int32_t wiggles, float time,
                               bool localOnly);
// "BossMinigame" state 3 with the flag, else 4; both bit fields set, no wiggles, no time.
bool BossUtilEndBossMinigame(cGameActor* boss, cGameActor* player, bool flag);
// "BossMinigame" with the values as given: the state, the presses, the time and the second bit field
// (the first clear).
bool BossUtilPostBossMinigame(cGameActor* boss, cGameActor* player, int32_t state, int32_t presses, float time,
                              int32_t secondFlag);
// "PlayerEnterExitVehicle" with value 3 for the vehicle the actor uses.
bool BossUtilExitVehicle(cGameActor* actor);

// ---- Applies, run by the handlers on every machine ----

// The actor's animation partner, its state and flag; nothing without both actors.
void BossUtilApplyAnimPartner(cGameActor* actor, cGameActor* partner, bool flag, int32_t state);
// Ends the partnership when the partner is the actor's animation partner.
void BossUtilApplyClearAnimPartner(cGameActor* actor, cGameActor* partner);
// The boss minigame's start (1) and end (3 or 4) on the boss and the player, the scene's button
// minigame driver started or stopped; other states do nothing.
void BossUtilApplyBossMinigame(cScene* scene, cGameActor* boss, cGameActor* player, int32_t state, bool rules,
                               int32_t wiggles, float time, bool secondFlag);

// ---- Local operations ----

// Lets go of what the actor holds: the zombie it grapples, then a held object that is no pickup
// candidate, through "PlayerAttachToObjectData" 10 then 4. Nothing for a boss, and the events only on
// the machine that drives the actor.
void BossUtilReleaseHeld(cGameActor* actor);
// The world position of the actor's bone; the actor's position while its pose has no such bone.
COORD3 BossUtilGetBonePosition(const cGameActor* actor, int32_t boneId);
// t / ((d / 30) / L) + 1; 1 when d or L is not above 0.
float BossAnimResumeValue(float normalizedTime, float duration, float layerTime);
// The value from the actor's main animation controller; 1 without one.
float BossUtilGetAnimResumeValue(const cGameActor* actor);
// The boss state the actor's NPC status is in; -1 for a null actor or one with no NPC status.
int32_t CurrentStateOf(const cGameActor* actor);

// The height above an actor's position that its voice and cues play from.
constexpr float BOSS_AUDIO_HEAD_HEIGHT = 1.6764203f;
// Posts an audio event of the name at the actor's head, with its velocity, its audio context and its
// remote test; nothing for a null actor or name.
void PostActorAudio(const cGameActor* actor, const char* name);
void PlayBossAudioCue(const cGameActor* actor, const char* cue);
void PlayGrellSeesEnemyCue(const cGameActor* boss);
void PlayGrellSecureCue(const cGameActor* boss);
void PlayGrellReloadsCue(const cGameActor* boss);
void PlayGrellPointSecureCue(const cGameActor* boss);
void PlayHangmanGrabThrowCue(const cGameActor* boss);
