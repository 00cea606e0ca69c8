// The boss utilities' requests and local operations, and the random turns of aim directions and
// points, drawn from random stream 0.
#include "source/common/ai/npcai/util/npcaibossutil.h"

#include <cmath>
#include <initializer_list>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Rodrigues' turn of v about the unit axis by the angle.
COORD3 Rotate(const COORD3& v, const COORD3& axis, float angle) {
    // The axis must have length 1. The last term gives back the part along the axis that v * c
    // shrinks: for v equal to the axis the sum is v * c + 0 + v * (1 - c) = v.
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

COORD3 Unit(const COORD3& v) {
    const float length = std::sqrt(Dot(v, v));
    // A zero vector comes back as it is instead of being divided by 0, so the result is not a unit
    // vector for every input.
    return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

float BossRandomFloat(float range) {
    const uint32_t top = RandMax(0);
    // Dividing by top + 1 keeps the top draw below the range: with a top of 3, a draw of 3 gives
    // 3/4 of the range. A top of 0 gives 0 without calling Rand.
    return top > 0 ? range * static_cast<float>(Rand(0)) / (static_cast<float>(top) + 1.0f) : 0.0f;
}

COORD3 RandomDirectionInRing(const COORD3& direction, float a, float b) {
    // Each draw has its own statement because C++ does not fix the order in which function
    // arguments are evaluated, and machines replaying a shot must draw alike. With a = 0.3 and b =
    // 0.1, r1 lies from 0 to 0.2, so the tilt below lies from 0.1 to 0.3.
    const float r1 = BossRandomFloat(a - b);
    const float r2 = BossRandomFloat(TWO_PI);
    const float sign = BossRandomFloat(1.0f) > 0.5f ? -1.0f : 1.0f;
    const COORD3 d = Unit(direction);
    // The horizontal axis across the direction; straight up or down there is none, and +x serves.
    COORD3 across = Cross(COORD3(0.0f, 1.0f, 0.0f), d);
    // The cross product shrinks towards zero as d nears the vertical, and the test is on its
    // squared length, so the fallback starts at a length of about 1e-6. A zero direction also
    // lands here and comes out as zero, since turning it changes nothing.
    across = Dot(across, across) > 1e-12f ? Unit(across) : COORD3(1.0f, 0.0f, 0.0f);
    const COORD3 tilted = Rotate(d, across, sign * (b + r1));
    // Rolling about d itself leaves the angle between the result and d unchanged, so this step
    // spreads the directions around the ring without altering the tilt. Subtracting pi makes the
    // roll run from -pi to pi.
    return Rotate(tilted, d, r2 - 3.14159265f);
}

COORD3 JitterPoint(const COORD3& point, float p, float k) {
    // With p = 0.25 about three points in four move; with p of 1 or more none do. An unmoved point
    // uses one draw and a moved one four, so machines must pass the same p to stay at the same
    // place in the stream.
    if (!(BossRandomFloat(1.0f) > p)) return point;
    COORD3 out = point;
    // The list order fixes which draw goes to x, y and z. Each coordinate shifts by the full k, so
    // a moved point lands on one of the eight corners of a cube with sides of 2k around the old
    // one.
    for (float* c : {&out.x, &out.y, &out.z}) *c += BossRandomFloat(1.0f) < 0.5f ? k : -k;
    return out;
}

// ---- Requests ----

namespace {

constexpr int32_t MINIGAME_START = 1;
constexpr int32_t MINIGAME_END_WON = 3;
constexpr int32_t MINIGAME_END_LOST = 4;
constexpr int32_t ATTACH_RELEASE = 10;
constexpr int32_t ATTACH_DROP = 4;
// Animation lengths are counted in frames; dividing by this turns them into seconds.
constexpr float FRAMES_PER_SECOND = 30.0f;

// Every missing link on the way (scene, AI manager) ends in null, so SendFromDriver has a single
// pointer to test.
cBroadcastManager* BroadcastsOf(const cGameActor& actor) {
    cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// Only the machine that drives the actor asks: the others learn of it through the event.
bool SendFromDriver(cGameActor& actor, cBroadcastEvent& event, int32_t line) {
    // False means that nothing went out. Callers that record something about the request, such as
    // a collision group's end, must do so only after true.
    if (actor.IsRemote()) return false;
    cBroadcastManager* broadcasts = BroadcastsOf(actor);
    if (broadcasts == nullptr) return false;
    broadcasts->Broadcast(event, NPC_BOSS_UTIL_SOURCE_FILE, line);
    return true;
}

bool IsBossActor(const cGameActor* actor) { return actor != nullptr && actor->IsRerodipathNPC(); }

float SceneSeconds(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

}  // namespace

int32_t BossUtilRequestAction(cGameActor* actor, int32_t state, const COORD3& position, float heading, float frame,
                              int32_t flags) {
    if (actor == nullptr) return 0;
    const cActorStatusInfo& status = actor->GetStatusInfo();
    // Asked again every frame of the action: the one already under way is left to play.
    if (status.HasAnimRequest() && actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == state) return 0;
    cActorScriptInfoBroadcastEvent event;
    // The flag is combined by OR, so a caller that already passes it does no harm: 0x100 becomes
    // 0x300, and 0x300 stays 0x300.
    event.Set(actor, state, position, heading, frame, flags | BOSS_ACTION_FLAG);
    return SendFromDriver(*actor, event, __LINE__) ? 1 : 0;
}

int32_t BossUtilRequestActionInPlace(cGameActor* actor, int32_t state, int32_t flags) {
    return BossUtilRequestActionInPlaceWithValue(actor, state, 0.0f, flags);
}

int32_t BossUtilRequestActionInPlaceWithValue(cGameActor* actor, int32_t state, float value, int32_t flags) {
    // Tested here as well because the actor's position and heading are read before
    // BossUtilRequestAction can make its own test.
    if (actor == nullptr) return 0;
    return BossUtilRequestAction(actor, state, actor->GetPosition(), actor->GetHeading(), value, flags);
}

int32_t BossUtilRequestActionAt(cGameActor* actor, int32_t state, const COORD3& position, float heading,
                                int32_t flags) {
    return BossUtilRequestAction(actor, state, position, heading, 0.0f, flags);
}

int32_t BossUtilRequestActionRelative(cGameActor* actor, int32_t state, const cGameActor* reference,
                                      const COORD3& offset, float headingOffset, float value, int32_t flags) {
    if (actor == nullptr) return 0;
    // Without a reference both the offset and the heading offset are ignored, and the action plays
    // where the actor stands.
    if (reference == nullptr)
        return BossUtilRequestAction(actor, state, actor->GetPosition(), actor->GetHeading(), value, flags);
    const float h = reference->GetHeading();
    const float c = std::cos(h), s = std::sin(h);
    // A turn about the vertical axis, which keeps the offset's height. With a heading of pi/2, an
    // offset of (0, 0, 2) becomes (2, 0, 0): the offset's z is the distance ahead of the
    // reference.
    const COORD3 turned(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
    return BossUtilRequestAction(actor, state, reference->GetPosition() + turned, h + headingOffset, value, flags);
}

bool BossUtilClearScriptInfo(cGameActor* actor) {
    if (actor == nullptr || !actor->GetStatusInfo().HasAnimRequest()) return false;
    cActorBroadcastEvent event(BROADCAST_TYPE_CLEAR_SCRIPT_INFO, actor);
    return SendFromDriver(*actor, event, __LINE__);
}

bool BossUtilRequestPartnerAction(cGameActor* actor, cGameActor* partner, int32_t childState, int32_t parentState,
                                  const COORD3& position, float heading, int32_t flags) {
    if (actor == nullptr || partner == nullptr) return false;
    cPartnerScriptInfoBroadcastEvent event;
    // One event carries both actors and both states. The machine that drives the first actor sends
    // it; who drives the partner is not asked.
    event.Set(actor, partner, childState, parentState, position, heading, flags | BOSS_ACTION_FLAG);
    return SendFromDriver(*actor, event, __LINE__);
}

bool BossUtilClearPartnerScriptInfo(cGameActor* actor, cGameActor* partner) {
    // Unlike BossUtilClearScriptInfo, this has no test for a pending request, so each call on the
    // driving machine sends an event.
    if (actor == nullptr || partner == nullptr) return false;
    cActorPairBroadcastEvent event(BROADCAST_TYPE_CLEAR_PARTNER_SCRIPT_INFO);
    event.Set(actor, partner);
    return SendFromDriver(*actor, event, __LINE__);
}

bool BossUtilSetAnimPartner(cGameActor* actor, cGameActor* partner, int32_t flag, int32_t state) {
    if (actor == nullptr || partner == nullptr || actor == partner) return false;
    // Only the partner is compared. A call with the same partner but another state or flag sends
    // nothing; to change those, the partnership has to be ended first.
    if (actor->GetStatusInfo().mAnimPartner.Get() == partner) return false;
    cActorAnimPartnerBroadcastEvent event;
    event.mActor = actor;
    event.mPartner = partner;
    event.mFlag = flag != 0;
    event.mAnimState = state;
    return SendFromDriver(*actor, event, __LINE__);
}

bool BossUtilClearAnimPartner(cGameActor* actor, cGameActor* partner) {
    if (actor == nullptr) return false;
    cGameActor* current = actor->GetStatusInfo().mAnimPartner.Get();
    if (current == nullptr) return false;
    cActorPairBroadcastEvent event(BROADCAST_TYPE_ACTOR_CLEAR_ANIM_PARTNER);
    // A given partner is sent as it is, even if it is not the current one;
    // BossUtilApplyClearAnimPartner then ignores it where it does not match.
    event.Set(actor, partner != nullptr ? partner : current);
    return SendFromDriver(*actor, event, __LINE__);
}

bool BossUtilSetCollisionGroup(cGameActor* actor, cGameActor* second, float seconds) {
    // NaN must be stopped here: it fails the comparison below and would otherwise ask for a group
    // without an end.
    if (actor == nullptr || second == nullptr || !std::isfinite(seconds)) return false;
    // At scene time 100, 5 seconds give an end of 105. A boss whose stored end is 105 or later
    // stops the request, while the same call at time 101 gives 106 and is sent. One such boss is
    // enough, and an actor that is no boss never stops it.
    const float end = seconds > 0.0f ? SceneSeconds(*actor) + seconds : BOSS_GROUP_NO_END;
    for (cGameActor* member : {actor, second})
        if (IsBossActor(member) && end <= member->GetStatusInfo().mCollisionGroupEnd) return false;
    cActorActorCollisionGroupBroadcastEvent event;
    event.mActor = actor;
    event.mSecondActor = second;
    // The event carries the seconds as given, not the computed end; the end is only this machine's
    // guard against asking again.
    event.mDuration = seconds;
    if (!SendFromDriver(*actor, event, __LINE__)) return false;
    // Stored only after the send, so a request that could not go out does not block the next try.
    for (cGameActor* member : {actor, second})
        if (IsBossActor(member)) member->GetStatusInfo().mCollisionGroupEnd = end;
    return true;
}

bool BossUtilEndCollisionGroup(cGameActor* actor) {
    if (actor == nullptr) return false;
    // Held by reference, so the reset at the end of the function writes to the actor's status.
    float& end = actor->GetStatusInfo().mCollisionGroupEnd;
    // A group without an end always passes, as its end of 1e20 lies far beyond the scene time. The
    // negated form also stops on a NaN.
    if (!(SceneSeconds(*actor) <= end)) return false;
    cActorActorCollisionGroupBroadcastEvent event;
    event.mActor = actor;
    event.mDuration = -1.0f;
    if (!SendFromDriver(*actor, event, __LINE__)) return false;
    // Once the scene time is above 0, an end of 0 makes further calls return false without
    // sending.
    end = 0.0f;
    return true;
}

bool BossUtilClearPendingHit(cGameActor* actor) {
    if (actor == nullptr || !actor->GetStatusInfo().mPendingHit) return false;
    cActorBroadcastEvent event(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT, actor);
    return SendFromDriver(*actor, event, __LINE__);
}

bool BossUtilBeginBossMinigame(cGameActor* boss, cGameActor* player, bool rules, int32_t wiggles, float time,
                               bool localOnly) {
    if (boss == nullptr || player == nullptr) return false;
    // The boss's driver sends this, so a machine that drives only the player gets false.
    cBossMinigameBroadcastEvent event(boss, player, MINIGAME_START, rules, wiggles, time, localOnly);
    return SendFromDriver(*boss, event, __LINE__);
}

bool BossUtilEndBossMinigame(cGameActor* boss, cGameActor* player, bool flag) {
    if (boss == nullptr || player == nullptr) return false;
    // For the two end states BossUtilApplyBossMinigame reads only the state, so the remaining
    // values have no effect there.
    cBossMinigameBroadcastEvent event(boss, player, flag ? MINIGAME_END_WON : MINIGAME_END_LOST, true, 0, 0.0f, true);
    return SendFromDriver(*boss, event, __LINE__);
}

bool BossUtilPostBossMinigame(cGameActor* boss, cGameActor* player, int32_t state, int32_t presses, float time,
                              int32_t secondFlag) {
    if (boss == nullptr || player == nullptr) return false;
    // The state is not checked here. BossUtilApplyBossMinigame acts on 1, 3 and 4 and passes over
    // the others.
    cBossMinigameBroadcastEvent event(boss, player, state, false, presses, time, secondFlag != 0);
    return SendFromDriver(*boss, event, __LINE__);
}

bool BossUtilExitVehicle(cGameActor* actor) {
    if (actor == nullptr) return false;
    cVehicle* vehicle = actor->GetStatusInfo().mVehicle;
    if (vehicle == nullptr) return false;
    cPlayerEnterExitVehicleBroadcastEvent event;
    event.mActor = actor;
    // The event names the prop that owns the vehicle, not the vehicle object itself.
    event.mProp = vehicle->GetOwner();
    event.mAction = BOSS_VEHICLE_EXIT;
    return SendFromDriver(*actor, event, __LINE__);
}

// ---- Applies ----

void BossUtilApplyAnimPartner(cGameActor* actor, cGameActor* partner, bool flag, int32_t state) {
    if (actor == nullptr || partner == nullptr) return;
    cActorStatusInfo& status = actor->GetStatusInfo();
    // Replaces any earlier partner without a test. Only the actor's side is written; the partner's
    // own status does not change, so a mutual link takes a second call with the two swapped.
    status.mAnimPartner = tActorHandle::Of(partner);
    status.mAnimPartnerState = state;
    status.mAnimPartnerFlag = flag;
}

void BossUtilApplyClearAnimPartner(cGameActor* actor, cGameActor* partner) {
    if (actor == nullptr || partner == nullptr) return;
    cActorStatusInfo& status = actor->GetStatusInfo();
    // Keeps a late clear from undoing a newer partnership: if the actor has gone from partner B to
    // C, a clear that names B leaves C in place.
    if (status.mAnimPartner.Get() != partner) return;
    status.mAnimPartner.Clear();
    status.mAnimPartnerState = cActorStatusInfo::NO_ANIM_STATE;
    status.mAnimPartnerFlag = false;
}

namespace {

void ShowHeldObject(cGameActor& player, bool visible) {
    // The prop stays in the player's hands and is only hidden or shown; empty hands are passed
    // over.
    if (cDynamicProp* held = player.GetStatusInfo().GetHeldProp()) held->SetVisible(visible);
}

}  // namespace

void BossUtilApplyBossMinigame(cScene* scene, cGameActor* boss, cGameActor* player, int32_t state, bool rules,
                               int32_t wiggles, float time, bool secondFlag) {
    if (boss == nullptr || player == nullptr) return;
    // The scene may be null: the status flags and the held object are still handled, and only the
    // AI manager and driver calls drop out.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBossMinigameInterface* driver = scene != nullptr ? scene->GetBossMinigameInterface() : nullptr;
    cHumanStatusInfo& playerStatus = player->GetStatusInfo();
    const tAIWord playerWord = reinterpret_cast<tAIWord>(player);
    const tAIWord bossWord = reinterpret_cast<tAIWord>(boss);
    if (state == MINIGAME_START) {
        boss->GetStatusInfo().mButtonMinigame.mBossGame = true;
        playerStatus.mButtonMinigame.mBossGame = true;
        playerStatus.mButtonMinigame.mBoss = tActorHandle::Of(boss);
        // True just on the machine whose local user plays this player.
        const bool mainPlayer = scene != nullptr && player->IsPlayer() && player->mIndex == scene->GetLocalUserPlayer();
        // With the second flag set, only that player's machine starts the driver and tells the AI
        // manager; with it clear, every machine that applies the event does. The status flags
        // above are set in both cases.
        if (mainPlayer || !secondFlag) {
            if (driver != nullptr) {
                // Only a game with rules uses the wiggles and the time; the unlimited one ignores
                // both.
                if (rules)
                    driver->Start(player, wiggles, time);
                else
                    driver->ResetUnlimited();
            }
            if (ai != nullptr) ai->OnBossGrappleStart(playerWord, bossWord);
        }
        ShowHeldObject(*player, false);
    } else if (state == MINIGAME_END_WON || state == MINIGAME_END_LOST) {
        // The AI manager gets the state itself, so it can tell 3 from 4; the rest of the ending is
        // the same for both. No test for the local player is made here, unlike at the start.
        if (ai != nullptr) ai->OnBossGrappleEnd(playerWord, bossWord, state);
        if (driver != nullptr) driver->End();
        boss->GetStatusInfo().mButtonMinigame.mBossGame = false;
        playerStatus.mButtonMinigame.mBossGame = false;
        ShowHeldObject(*player, true);
    }
}

// ---- Local operations ----

void BossUtilReleaseHeld(cGameActor* actor) {
    if (actor == nullptr || IsBossActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The zombie is let go directly on each machine that calls this, without an event. The cast is
    // needed because the status holds a pointer to const.
    if (status.mGrappledZombie != nullptr) const_cast<cZombieInfo*>(status.mGrappledZombie)->ReleaseFromActor(actor);
    cDynamicProp* held = status.GetHeldProp();
    // A pickup candidate stays in the hands, and no event is sent for it.
    if (held == nullptr || IsPickupCandidate(held)) return;
    // Every machine applies the force action; only the driver's release goes out, or n machines would
    // send it n times.
    for (int32_t value : {ATTACH_RELEASE, ATTACH_DROP}) {
        cPlayerAttachToObjectDataBroadcastEvent event;
        event.Set(actor, held, value, true);
        SendFromDriver(*actor, event, __LINE__);
    }
}

COORD3 BossUtilGetBonePosition(const cGameActor* actor, int32_t boneId) {
    if (actor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    const MATRIX44* matrix = actor->FindBoneMatrix(actor->FindBoneIndex(boneId));
    // Before the first pose build a matrix may be found although no pose has been built into it,
    // so the count is tested too.
    if (matrix == nullptr || actor->GetPoseBuildCount() == 0) return actor->GetPosition();
    return matrix->GetTranslation();
}

float BossAnimResumeValue(float normalizedTime, float duration, float layerTime) {
    // The formula divides by both: an animation of no length resumes at its start.
    if (!(duration > 0.0f) || !(layerTime > 0.0f)) return 1.0f;
    // For a normalized time of 0.5, a duration of 60 frames and a layer time of 2 seconds: 60 / 30
    // = 2, 2 / 2 = 1, and 0.5 / 1 + 1 = 1.5. A layer time of 4 seconds halves the divisor and
    // gives 2. The start is 1, not 0.
    const float value = normalizedTime / ((duration / FRAMES_PER_SECOND) / layerTime) + 1.0f;
    // An overflow or a time that is not finite also resumes at the start.
    return std::isfinite(value) ? value : 1.0f;
}

float BossUtilGetAnimResumeValue(const cGameActor* actor) {
    const cAnimStateController* controller =
        actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
    const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    // A workspace is only had through a controller, so this one test covers a null actor and a
    // null controller as well.
    if (workspace == nullptr) return 1.0f;
    // The two lengths go in with different units: the controller's stays in frames, because
    // BossAnimResumeValue divides it by 30 itself, while the layer's is turned into seconds here.
    return BossAnimResumeValue(controller->GetNormalizedTime(), controller->GetCurrentLength(),
                               workspace->GetLayerLength(0) / FRAMES_PER_SECOND);
}

void PostActorAudio(const cGameActor* actor, const char* name) {
    if (actor == nullptr || name == nullptr || name[0] == '\0') return;
    cAudioEvent event(name);
    const COORD3 position = actor->GetPosition();
    event.SetPosition(position + COORD3(0.0f, BOSS_AUDIO_HEAD_HEIGHT, 0.0f));
    // The status info keeps the position of the last frame step.
    event.SetVelocity(position - actor->GetStatusInfo().GetPosition());
    event.SetHash("ContextInstance", HashName(cAudioManager::GetActorAudioRole(actor)));
    event.SetBool("IsRemote", actor->IsRemote());
    cAudioManager::Instance().PostEvent(event, 0);
}

// PostActorAudio makes no broadcast event, so unlike the requests above a cue has to be called on
// each machine that is to play it.
void PlayBossAudioCue(const cGameActor* actor, const char* cue) { PostActorAudio(actor, cue); }
void PlayGrellSeesEnemyCue(const cGameActor* boss) { PlayBossAudioCue(boss, "GrellSeesEnemy"); }
void PlayGrellSecureCue(const cGameActor* boss) { PlayBossAudioCue(boss, "GrellSecure"); }
void PlayGrellReloadsCue(const cGameActor* boss) { PlayBossAudioCue(boss, "GrellReloads"); }
void PlayGrellPointSecureCue(const cGameActor* boss) { PlayBossAudioCue(boss, "GrellPointSecure"); }
void PlayHangmanGrabThrowCue(const cGameActor* boss) { PlayBossAudioCue(boss, "HangmanGrabThrow"); }

int32_t CurrentStateOf(const cGameActor* actor) {
    const cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    // Callers can compare the result with state ids directly, as -1 stands for having no boss
    // state.
    return npc != nullptr ? npc->mBossStateInfo.GetCurrentStateId() : -1;
}
