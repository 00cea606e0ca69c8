// The pike minigame's rules: the launches and their zombies, the host's drop scheduling, the drop point
// timers and closings, the local player's button sequence, the verdicts and catches, the uncontested
// drops, the ring of players around a drop point, the end-of-game sync and the markers.
#include "source/common/ai/minigamemanager/minigamepike.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Not owned: nothing here deletes it. It is null until SetPikeWorld gives one, so every path that
// needs the arena tests it first and either returns or does its part without it.
cPikeWorld* gPikeWorld = nullptr;

constexpr float FULL_TURN = 6.2831853f;
constexpr float HALF_TURN = 3.14159265f;
constexpr float LAUNCH_RELEASE_HEIGHT = 7.0f;
// Speeds are compared squared to spare a square root: 50 is a speed of about 7.07, and the 400 for
// a bursting limb is a speed of 20.
constexpr float SLOW_SPEED_SQ = 50.0f;
constexpr uint32_t STATIC_BODY = 1;
constexpr int32_t NUM_LIMBS = 8;
constexpr float LIMB_BURST_SPEED_SQ = 400.0f;
constexpr float LAUNCH_TILT = 0.2617994f;
constexpr float LAUNCH_IMPULSE = 100.0f;
constexpr float LAUNCH_SPIN = 100.0f;
constexpr float DROP_IMPULSE = -50.0f;
constexpr float DROP_SPIN = 200.0f;
constexpr int32_t LAUNCH_EFFECT = 328;
constexpr float LAUNCH_NODE_DROP = 1.0f;
constexpr float CATCH_HEIGHT = 10.7f;
constexpr float DROP_HEIGHT = 8.0f;
constexpr float MARKER_START_SCALE = 2.0f;
constexpr float MARKER_MIN_SCALE = 0.5f;
// Together with the two scales above this sets when a marker shrinks: 0.4 times the timer drops
// below 2.0 once less than 5 s are left, and reaches the floor of 0.5 at 1.25 s.
constexpr float MARKER_SCALE_PER_SECOND = 0.4f;
constexpr float MARKER_SPIN_A = 0.05f;
constexpr float MARKER_SPIN_B = -0.1f;
constexpr float MARKER_DRAW_TIME = 1.0f;
// One degree a call at most; below the tenth of a degree of the next constant a player counts as
// being in place, which keeps players from shuffling for ever over tiny differences.
constexpr float RING_MAX_TURN = 0.017453292f;
constexpr float RING_MIN_TURN = 0.0017453294f;
constexpr float RING_TOLERANCE = 0.1f;
constexpr float RING_MAX_OUTWARDS = 0.1f;
constexpr float MASTER_CALL_TIME = 8.0f;
constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
constexpr uint32_t CONTROLLER_STATE_CONTESTED = 4;
// Indexed by the number of participants less one, like the crowd sounds below, so that number must
// lie between 1 and 4. A lone player's catch counts after 0.1 s, one against three others after
// 2.5 s.
constexpr float WINNER_DELAYS[cMiniGameInterface::NUM_PLAYERS] = {0.1f, 1.7f, 2.0f, 2.5f};
constexpr const char* CROWD_SOUNDS[cMiniGameInterface::NUM_PLAYERS] = {"CrowdBoo", "CrowdYeah", "CrowdYeah",
                                                                        "CrowdOh"};
constexpr const char* SYNC_SOURCE = "source/Common/ai/minigamemanager/minigamepike";

// A uniform integer in [low, high) from stream 0.
int32_t Draw(int32_t low, int32_t high) {
    // The upper bound is left out, and high must be greater than low: equal bounds would make the
    // modulus 0. Callers therefore draw only from lists they know to hold something.
    return low + static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(high - low));
}

// A uniform value in [-1, 1) from stream 0.
float DrawUnit() { return static_cast<float>(Rand(0) % 20000u) / 10000.0f - 1.0f; }

float WrapPositive(float angle) {
    angle = std::fmod(angle, FULL_TURN);
    return angle < 0.0f ? angle + FULL_TURN : angle;
}

// Into (-pi, pi].
float WrapSigned(float angle) {
    // Gives the shorter way round for a difference of headings: 4.0 becomes about -2.283, a turn
    // the other way.
    angle = WrapPositive(angle);
    return angle > HALF_TURN ? angle - FULL_TURN : angle;
}

// The numbers run in rows of three. A difference of 3 is the same column in the next row; the
// tests on b % 3 stop a row's end from touching the next row's start, so 2 and 3 are not
// neighbours. Diagonals do not count either.
bool AreGridNeighbours(int32_t a, int32_t b) {
    if (a == b + 3 || a == b - 3) return true;
    if (b % 3 != 0 && a == b - 1) return true;
    return b % 3 != 2 && a == b + 1;
}

// (0, 100, 0) tilted by 15 degrees about the horizontal axis that follows the heading to the origin.
COORD3 LaunchImpulse(const COORD3& position) {
    // The heading is measured from +z towards +x and then snapped to one of four directions, so
    // the push goes along an axis and only roughly at the origin. A zombie at (10, 0, 0) has a
    // heading of about -1.57 and takes the last case: about 96.6 up and 25.9 towards -x.
    const float heading = std::atan2(-position.x, -position.z);
    const float up = LAUNCH_IMPULSE * std::cos(LAUNCH_TILT);
    const float side = LAUNCH_IMPULSE * std::sin(LAUNCH_TILT);
    if (heading >= -0.5f && heading <= 0.5f) return {0.0f, up, side};     // about +x
    if (heading > 0.5f && heading < 2.7f) return {side, up, 0.0f};        // about -z
    if (std::fabs(heading) >= 2.7f) return {0.0f, up, -side};             // about -x
    return {-side, up, 0.0f};                                              // about +z
}

}  // namespace

void SetPikeWorld(cPikeWorld* world) { gPikeWorld = world; }
cPikeWorld* GetPikeWorld() { return gPikeWorld; }

// ---- Lifecycle ----

void cMiniGamePike::Reset() {
    cMiniGameInterface::Reset();
    for (int32_t& button : mSequence) button = NO_BUTTON;
    mSequenceActive = false;
    mLockout = 0.0f;
    mSequenceDropPoint = -1;
    mLastWinner = NO_PLAYER;
    mLastParticipants = 0;
    for (tDropPoint& point : mDropPoints) {
        // Whether the drop point exists and where it stands come from the scene in Setup, not from
        // a game, so they are carried over the wipe. The volume goes back to that spot because a
        // drop may have moved it by its offset.
        const bool hasVolume = point.mHasVolume;
        const COORD3 position = point.mPosition;
        point = tDropPoint{};
        point.mHasVolume = hasVolume;
        point.mPosition = position;
        point.mVolumePosition = position;
    }
    for (tMarker& marker : mMarkers) marker = tMarker{};
    for (tWinner& winner : mWinners) winner = tWinner{};
    mLaunchedZombies[0] = mLaunchedZombies[1] = -1;
    mDroppedZombies[0] = mDroppedZombies[1] = -1;
    for (bool& launcher : mLaunchers) launcher = false;
    mLastLauncher = 0;
    mDropCounter = 0;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        mResultPoses[player] = 0;
        mAdjusting[player] = true;
        mPlayerReady[player] = false;
    }
    mLastDropPoint = -1;
    mEndSyncPending = false;
}

// Looks up what the scene holds of the arena. Without a world it stops after the tracker's value,
// so no drop point or launcher is looked up.
void cMiniGamePike::Setup() {
    // The tracker's minigame value, which Begin saved and Finish puts back, reads 1 while the pike runs.
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr) tracker->SetMinigameValue(1);
    cScene* scene = GetScene();
    cPikeWorld* world = GetPikeWorld();
    if (world == nullptr) {
        dbLog("[Pike] no arena to play in\n");
        return;
    }
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) world->HoldPlayerBlend(scene, player);
    if (!world->GivePike(scene, GetColourIndex(LocalPlayer()))) dbLog("[Pike] no pike item to give\n");
    world->CreateMarkers(scene);
    mDroppedZombies[0] = mDroppedZombies[1] = -1;
    int32_t volumes = 0, launchers = 0;
    for (int32_t n = 0; n < NUM_DROP_POINTS; ++n) {
        tDropPoint& point = mDropPoints[n];
        point.mHasVolume = world->FindDropPoint(scene, n, &point.mPosition);
        point.mVolumePosition = point.mPosition;
        point.mVolumeActive = false;
        if (point.mHasVolume) {
            world->PlaceDropPoint(scene, n, point.mPosition, false);
            ++volumes;
        }
    }
    for (int32_t n = 0; n < NUM_LAUNCHERS; ++n) {
        // A launcher the scene lacks stays false here, and ChooseLauncher leaves it out of its
        // draw.
        mLaunchers[n] = world->FindLauncher(scene, n);
        if (mLaunchers[n]) ++launchers;
    }
    dbLog("[Pike] set up: %d drop points, %d launchers\n", volumes, launchers);
}

void cMiniGamePike::Cleanup() {
    if (cPikeWorld* world = GetPikeWorld()) world->ReleaseMarkers(GetScene());
    // After the game nobody has a place on a ring.
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr)
        minigames->GetPikeMinigame() = cMiniGameManager::tPikeMinigame{};
    // TimeUp sets this and UpdateEndSync normally clears it; clearing it here too keeps the timer
    // from staying paused when the game is torn down before every player was ready.
    gConfig.pause_minigame_timer = 0;
}

// The two launches start two chains that keep the game going. A launched zombie leaves the arena
// and schedules a drop, the drop ends in a verdict, and the catch or the landing that follows asks
// for the next launch. The places for launched and for dropped zombies come in pairs for the same
// reason.
void cMiniGamePike::StartIntro() {
    if (mState != STATE_INTRO) mState = STATE_INTRO;
    if (Decides()) {
        Send(EVENT_LAUNCHER_FIRES, 0, 0, 0);
        Send(EVENT_LAUNCHER_FIRES, 0, 0, 0);
    }
}

// Drops still open are closed at once so that their verdicts can end the players' sequences, which
// UpdateEndSync waits for. Locked ones are left alone: they have been closed already and only lack
// their verdict.
void cMiniGamePike::TimeUp() {
    cMiniGameInterface::TimeUp();
    AddEndSync();
    gConfig.pause_minigame_timer = 1;
    if (Decides()) {
        for (int32_t n = 0; n < NUM_DROP_POINTS; ++n)
            if (mDropPoints[n].mMarkerSlot >= 0 && !mDropPoints[n].mLocked) Send(EVENT_DROP_POINT_CLOSES, n, NO_PLAYER, 0);
    }
}

// Zombies launched in the intro can already leave the arena and have their drops scheduled, but
// the drop timers do not run until UpdatePlay.
void cMiniGamePike::UpdateIntro() { UpdateLaunchedZombies(); }

void cMiniGamePike::UpdatePlay() {
    UpdateLaunchedZombies();
    UpdateDroppedZombies();
    UpdateDropPoints();
    UpdateButtons();
    UpdateWinners();
    UpdateEndSync();
    // Comes last so that the manager's record is worked out from the drop points as the steps
    // above left them.
    PublishRing();
}

// Copies the ring into the manager's record for every player. GetRingPosition does the work and
// also sorts the drop point's order and sets mAdjusting, so this is more than a read.
void cMiniGamePike::PublishRing() {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr) return;
    cMiniGameManager::tPikeMinigame& record = minigames->GetPikeMinigame();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        // A score above 0 is what marks a player as taking part in a drop, here and in the rest of
        // the rules. The first such drop point with a marker is taken.
        int32_t at = -1;
        for (int32_t n = 0; n < NUM_DROP_POINTS && at < 0; ++n)
            if (mDropPoints[n].mMarkerSlot >= 0 && mDropPoints[n].mScores[player] > 0) at = n;
        // Cleared before the search result is used, so a player who is at no drop point any more
        // has no slot; the old positions may stay in the record but the byte says they do not
        // count.
        record.mPlayerBytes[player] = 0;
        if (at < 0) continue;
        COORD3 spot{};
        record.mPlayerBytes[player] = GetRingPosition(at, player, &spot) ? 1 : 0;
        record.mSlots[player] = spot;
        record.mPlayerLocators[player] = mDropPoints[at].mVolumePosition;
    }
}

// Every call fills the same view and returns its address, so a caller must read or copy what it
// needs before asking for another zone. mObjectFlag is the reverse of the volume's state: 0 while
// active.
const cMiniGameInterface::tPikeZone* cMiniGamePike::GetPikeZone(int32_t zone) const {
    const tDropPoint* point = GetDropPoint(zone);
    if (point == nullptr) return nullptr;
    mZoneView.mObjectFlag = point->mVolumeActive ? 0 : 1;
    mZoneView.mValue = point->mTimer;
    mZoneView.mOccupied = point->mLocked ? 1 : 0;
    return &mZoneView;
}

void cMiniGamePike::Render(int32_t) {
    cPikeWorld* world = GetPikeWorld();
    if (world == nullptr) return;
    for (int32_t n = 0; n < NUM_MARKERS; ++n) {
        const tMarker& marker = mMarkers[n];
        if (!marker.mActive || marker.mDropPoint < 0 || marker.mDropPoint >= NUM_DROP_POINTS) continue;
        // The marker is hidden for the last second, and stays hidden while a locked drop waits
        // with its timer below 0. A join that stretches the timer past a second shows it again.
        if (mDropPoints[marker.mDropPoint].mTimer < MARKER_DRAW_TIME) continue;
        world->DrawMarker(GetScene(), n, marker.mTarget, marker.mScale, marker.mSpinA, marker.mSpinB);
    }
}

void cMiniGamePike::OnActorStateReset(cGameActor* actor) {
    if (actor == nullptr) return;
    if (cPikeWorld* world = GetPikeWorld()) world->ClearReaction(GetScene(), actor);
}

// ---- Events ----

void cMiniGamePike::Send(int32_t kind, int32_t dropPoint, int32_t player, int32_t extra) {
    cPikeBroadcastEvent event(kind, dropPoint, player, extra);
    BroadcastMiniGameEvent(GetScene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cMiniGamePike::OnPikeEvent(int32_t kind, int32_t dropPoint, int32_t player, int32_t extra) {
    // The numbers below index the fixed arrays, so they are checked here once, before any handler
    // uses them. A verdict's player is not in this check because NO_PLAYER is a proper value
    // there; ApplyVerdict tests the winner itself.
    const bool namesDropPoint = kind != EVENT_LAUNCHER_FIRES && kind != EVENT_PLAYER_READY;
    if (namesDropPoint && (dropPoint < 0 || dropPoint >= NUM_DROP_POINTS)) return;
    const bool namesPlayer = kind == EVENT_PLAYER_JOINED || kind == EVENT_CORRECT_BUTTON ||
                             kind == EVENT_FINAL_SCORE || kind == EVENT_PLAYER_READY;
    if (namesPlayer && (player < 0 || player >= NUM_PLAYERS)) return;
    switch (kind) {
        case EVENT_DROP_SCHEDULED: {
            // The x offset sits in the high half and the z offset in the low half, each a signed
            // 16-bit value. 0xFFCE001E gives x = -50 and z = 30; without the int16_t casts x would
            // read 65486.
            const int32_t x = static_cast<int16_t>(static_cast<uint32_t>(extra) >> 16);
            const int32_t z = static_cast<int16_t>(static_cast<uint32_t>(extra) & 0xFFFFu);
            if (x < -OFFSET_LIMIT || x >= OFFSET_LIMIT || z < -OFFSET_LIMIT || z >= OFFSET_LIMIT) {
                dbLog("[Pike] drop at %d refused: offset %d, %d out of range\n", dropPoint, x, z);
                return;
            }
            ApplyDropScheduled(dropPoint, x, z);
            break;
        }
        case EVENT_VERDICT: ApplyVerdict(dropPoint, player, extra); break;
        case EVENT_PLAYER_JOINED: ApplyPlayerJoined(dropPoint, player, extra); break;
        case EVENT_CORRECT_BUTTON:
            // A press that arrives after the drop has gone idle must leave no score, because a
            // score above 0 would make the player a participant of the next drop there and have
            // the join refused.
            if (mDropPoints[dropPoint].mMarkerSlot >= 0) ++mDropPoints[dropPoint].mScores[player];
            break;
        case EVENT_LAUNCHER_FIRES: FireLauncher(); break;
        case EVENT_DROP_POINT_CLOSES: ApplyDropPointCloses(dropPoint); break;
        case EVENT_FINAL_SCORE:
            // The player's own count replaces the one added up from the presses here, and the flag
            // lets UpdateDropPoints see that this player's result is in, even when it is 0.
            mDropPoints[dropPoint].mScores[player] = extra;
            mDropPoints[dropPoint].mResultReceived[player] = true;
            break;
        case EVENT_PLAYER_READY: mPlayerReady[player] = true; break;
        default: break;
    }
}

// ---- Launches ----

int32_t cMiniGamePike::ChooseLauncher() {
    int32_t present[NUM_LAUNCHERS];
    int32_t count = 0;
    for (int32_t n = 0; n < NUM_LAUNCHERS; ++n)
        if (mLaunchers[n]) present[count++] = n;
    if (count == 0) return -1;
    if (count == 1) return present[0];
    // Among the others when the last one is present.
    int32_t others[NUM_LAUNCHERS];
    int32_t choices = 0;
    for (int32_t n = 0; n < count; ++n)
        if (present[n] != mLastLauncher) others[choices++] = present[n];
    // The two counts are equal only when the last launcher is not among those present. With two or
    // more present at least one other remains, so neither draw is from an empty list.
    return choices == count ? present[Draw(0, count)] : others[Draw(0, choices)];
}

void cMiniGamePike::FireLauncher() {
    const int32_t place = mLaunchedZombies[0] < 0 ? 0 : 1;
    const int32_t launcher = ChooseLauncher();
    cPikeWorld* world = GetPikeWorld();
    if (launcher < 0 || world == nullptr) {
        dbLog("[Pike] no launcher to fire\n");
        return;
    }
    COORD3 node{}, forward{0.0f, 0.0f, 1.0f};
    world->FireLauncher(GetScene(), launcher, &node, &forward);
    cAudioManager::Instance().PostEventByName("MgShafterCannonFire");
    cPlayHighLevelEffectsBroadcastEvent effect;
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mImpactEffect = LAUNCH_EFFECT;
    effect.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
    effect.mImpactPosition = node;
    effect.mDirection = forward;
    // Stays on this machine because the launch itself was an event: whoever handles that event
    // plays the effect for itself.
    BroadcastMiniGameEvent(GetScene(), effect, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    const COORD3 at{node.x, node.y - LAUNCH_NODE_DROP, node.z};
    mLaunchedZombies[place] = world->CreateZombie(GetScene(), PickZombieBodyType(), at);
    mLastLauncher = launcher;
    dbLog("[Pike] launcher %d fires at (%.1f, %.1f, %.1f), zombie %d\n", launcher, node.x, node.y, node.z,
          mLaunchedZombies[place]);
}

// True only for a ragdoll that was already active on entry. One that is started or set going here
// gives false, so its motion is first read in a later update. The world must not be null;
// InActiveRagdoll has tested it.
bool cMiniGamePike::StartsRagdoll(int32_t zombie) {
    cPikeWorld* world = GetPikeWorld();
    int32_t state = world->GetRagdollState(GetScene(), zombie);
    if (state == cPikeWorld::RAGDOLL_ACTIVE) return true;
    // Started and set going in the one frame: a ragdoll left waiting a frame goes back to the pool
    // before its zombie takes the ragdoll state.
    if (state == cPikeWorld::RAGDOLL_NONE) {
        world->StartRagdoll(GetScene(), zombie);
        state = world->GetRagdollState(GetScene(), zombie);
    }
    if (state == cPikeWorld::RAGDOLL_STARTED) world->ActivateRagdoll(GetScene(), zombie);
    return false;
}

// The zombie is taken by reference so that a place whose zombie is gone can be emptied for the
// caller. False covers an empty place, a zombie gone, a ragdoll not yet active and a motion that
// could not be read; the outputs count only on true.
bool cMiniGamePike::InActiveRagdoll(int32_t& zombie, COORD3* position, float* speedSq) {
    cPikeWorld* world = GetPikeWorld();
    if (zombie < 0 || world == nullptr) return false;
    // A zombie the zombie manager took back leaves its place.
    if (world->GetRagdollState(GetScene(), zombie) == cPikeWorld::RAGDOLL_GONE) {
        zombie = -1;
        return false;
    }
    return StartsRagdoll(zombie) && world->GetZombieMotion(GetScene(), zombie, position, speedSq);
}

void cMiniGamePike::UpdateLaunchedZombies() {
    cPikeWorld* world = GetPikeWorld();
    if (world == nullptr) return;
    for (int32_t& zombie : mLaunchedZombies) {
        COORD3 position{};
        float speedSq = 0.0f;
        if (!InActiveRagdoll(zombie, &position, &speedSq)) continue;
        // Above this height the zombie has left the arena: it is given back, and its place is
        // emptied in the same step so that one launch leads to one drop. Only the deciding machine
        // schedules it.
        if (position.y > LAUNCH_RELEASE_HEIGHT) {
            world->ReleaseZombie(GetScene(), zombie);
            zombie = -1;
            if (Decides()) ScheduleDrop();
        } else if (speedSq < SLOW_SPEED_SQ) {
            const COORD3 spin{DrawUnit() * LAUNCH_SPIN, DrawUnit() * LAUNCH_SPIN, DrawUnit() * LAUNCH_SPIN};
            world->ApplyImpulse(GetScene(), zombie, LaunchImpulse(position), spin);
        }
    }
}

// A falling zombie that slows down is pushed downwards again, since the next launch of its chain
// waits for the landing. Its place is emptied by OnDroppedZombieLanded.
void cMiniGamePike::UpdateDroppedZombies() {
    cPikeWorld* world = GetPikeWorld();
    if (world == nullptr) return;
    for (int32_t& zombie : mDroppedZombies) {
        COORD3 position{};
        float speedSq = 0.0f;
        if (!InActiveRagdoll(zombie, &position, &speedSq) || speedSq >= SLOW_SPEED_SQ) continue;
        const COORD3 spin{DrawUnit() * DROP_SPIN, DrawUnit() * DROP_SPIN, DrawUnit() * DROP_SPIN};
        world->ApplyImpulse(GetScene(), zombie, {0.0f, DROP_IMPULSE, 0.0f}, spin);
    }
}

void cMiniGamePike::OnObjectsCollided(const tMinigameCollision& collision) {
    cPikeWorld* world = GetPikeWorld();
    // Only contacts at or below height 0 count as the floor; anything a ragdoll touches higher up
    // is ignored.
    if (world == nullptr || collision.mPosition.y > 0.0f) return;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t zombie = collision.mZombies[side];
        // 1 - side is the other body of the pair. It must be a static one, so two ragdolls hitting
        // each other do not count as a landing.
        if (zombie < 0 || collision.mKinds[1 - side] != STATIC_BODY) continue;
        if (world->GetRagdollState(GetScene(), zombie) != cPikeWorld::RAGDOLL_ACTIVE) continue;
        const int32_t limb = world->ApplyLimbHit(GetScene(), zombie, collision.mPosition);
        const COORD3& velocity = collision.mVelocities[side];
        const float speedSq = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
        // The range check keeps the shift within the mask's eight limbs. The speed must be
        // strictly greater: a velocity of (12, -16, 0) gives 144 + 256 = 400, which does not burst
        // the limb.
        if (limb >= 0 && limb < NUM_LIMBS && speedSq > LIMB_BURST_SPEED_SQ) world->ExplodeLimbs(GetScene(), zombie, 1u << limb);
        OnDroppedZombieLanded(zombie);
    }
}

void cMiniGamePike::OnDroppedZombieLanded(int32_t zombie) {
    for (int32_t& dropped : mDroppedZombies) {
        // The collision code reports any zombie, launched or caught ones too, so those not in a
        // dropped place are passed over. The test for a negative number keeps -1 from matching an
        // empty place.
        if (zombie < 0 || dropped != zombie) continue;
        if (cPikeWorld* world = GetPikeWorld()) world->SetZombieHeld(GetScene(), zombie, false);
        // Once the place is empty, further contacts of the same ragdoll match nothing, so a drop
        // brings one new launch however often the body bounces.
        dropped = -1;
        dbLog("[Pike] dropped zombie %d landed\n", zombie);
        if (Decides() && mState == STATE_RUNNING) Send(EVENT_LAUNCHER_FIRES, 0, 0, 0);
    }
}

// ---- Drops ----

int32_t cMiniGamePike::ChooseDropPoint() {
    int32_t qualifying[NUM_DROP_POINTS];
    int32_t count = 0;
    for (int32_t n = 0; n < NUM_DROP_POINTS; ++n) {
        if (mDropPoints[n].mMarkerSlot != -1 || n == mLastDropPoint) continue;
        bool excluded = false;
        // Only a marker that shows a drop keeps the new one away.
        for (const tMarker& marker : mMarkers)
            if (marker.mActive && marker.mDropPoint >= 0 && (n == marker.mDropPoint || AreGridNeighbours(n, marker.mDropPoint)))
                excluded = true;
        if (!excluded) qualifying[count++] = n;
    }
    return count > 0 ? qualifying[Draw(0, count)] : -1;
}

void cMiniGamePike::ScheduleDrop() {
    // The value is not used; the call only moves stream 0 on by one. Taking it out would change
    // the drop points and offsets that the draws below give for the same seed.
    Rand(0);
    const int32_t dropPoint = ChooseDropPoint();
    if (dropPoint < 0) {
        dbLog("[Pike] no drop point free for a drop\n");
        return;
    }
    const int32_t x = Draw(-OFFSET_LIMIT, OFFSET_LIMIT);
    const int32_t z = Draw(-OFFSET_LIMIT, OFFSET_LIMIT);
    // Going through uint16_t drops the sign bits of a negative offset. Without it a z of -1 would
    // set the upper half as well and destroy x.
    const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(z);
    Send(EVENT_DROP_SCHEDULED, dropPoint, NO_PLAYER, static_cast<int32_t>(packed));
}

void cMiniGamePike::ApplyDropScheduled(int32_t dropPoint, int32_t xOffset, int32_t zOffset) {
    tDropPoint& point = mDropPoints[dropPoint];
    // Two markers serve all drop points, so two drops can be shown at a time: the second marker is
    // used while the first is active.
    const int32_t slot = mMarkers[0].mActive ? 1 : 0;
    point.mMarkerSlot = slot;
    point.mVolumeActive = true;
    // Offsets are hundredths, so 50 moves the volume by 0.5. They are added to the drop point's
    // own position, not to the last volume position, so they do not build up from drop to drop.
    point.mVolumePosition = {point.mPosition.x + xOffset * 0.01f, point.mPosition.y, point.mPosition.z + zOffset * 0.01f};
    if (cPikeWorld* world = GetPikeWorld()) world->PlaceDropPoint(GetScene(), dropPoint, point.mVolumePosition, true);
    // The counter is read before it goes up, so drops 0 and 1, one for each launch of the intro,
    // get the start timer and all after them the later one.
    point.mTimer = mDropCounter < 2 ? START_TIMER : LATER_TIMER;
    ++mDropCounter;
    tMarker& marker = mMarkers[slot];
    // Must be read before the marker takes its new drop point two lines down: it is the place this
    // marker showed last, which ChooseDropPoint then skips.
    mLastDropPoint = marker.mDropPoint;
    marker.mActive = true;
    marker.mDropPoint = dropPoint;
    marker.mTarget = point.mVolumePosition;
    marker.mScale = MARKER_START_SCALE;
    marker.mSpinA = marker.mSpinB = 0.0f;
    dbLog("[Pike] drop scheduled at %d (%.2f, %.2f, %.2f), marker %d, %.1f s\n", dropPoint, point.mVolumePosition.x,
          point.mVolumePosition.y, point.mVolumePosition.z, slot, point.mTimer);
}

// Timers and markers run on every machine, but closing and judging a drop is left to the one that
// decides. When the session is no longer fully connected each machine does it for itself, so a
// drop cannot wait for a host that is gone.
void cMiniGamePike::UpdateDropPoints() {
    const float dt = GetClockStep();
    for (int32_t n = 0; n < NUM_DROP_POINTS; ++n) {
        tDropPoint& point = mDropPoints[n];
        if (point.mMarkerSlot < 0) continue;
        point.mTimer -= dt;
        tMarker& marker = mMarkers[point.mMarkerSlot];
        // Taking the smaller of the old scale and the timer's means a marker does not grow again
        // when a join stretches the timer. From 2.0, a timer of 3 s gives 1.2 and one of 1 s gives
        // the floor of 0.5.
        marker.mScale = std::fmax(MARKER_MIN_SCALE, std::fmin(marker.mScale, MARKER_SCALE_PER_SECOND * point.mTimer));
        marker.mSpinA = WrapPositive(marker.mSpinA + MARKER_SPIN_A);
        marker.mSpinB = WrapPositive(marker.mSpinB + MARKER_SPIN_B);
        if (!Decides() && FullyConnected()) continue;
        if (point.mLocked) {
            int32_t received = 0;
            for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
                COORD3 unused{};
                cPikeWorld* world = GetPikeWorld();
                const bool hasActor = world != nullptr && world->GetPlayerPosition(GetScene(), player, &unused);
                // Only players who have an actor are counted, so a result left by someone who has
                // gone does not stand in for one still to come.
                if (hasActor && point.mResultReceived[player]) ++received;
            }
            // This can ask for a verdict again in later updates until the event has been applied;
            // ApplyVerdict ignores any that find the drop point idle.
            if (!FullyConnected() || received >= GetSessionPlayerCount()) GiveVerdict(n);
        } else if (point.mTimer <= 0.0f) {
            Send(EVENT_DROP_POINT_CLOSES, n, NO_PLAYER, 0);
        }
    }
}

void cMiniGamePike::ApplyDropPointCloses(int32_t dropPoint) {
    tDropPoint& point = mDropPoints[dropPoint];
    // A closing for a drop point already closed (or with no drop) changes nothing.
    if (point.mLocked || point.mMarkerSlot < 0) return;
    point.mLocked = true;
    const int32_t local = LocalPlayer();
    // Each machine reports its local player, with 0 if that player was not in this drop. The zero
    // matters: the verdict waits for a result from as many players as the session has.
    const int32_t score = mSequenceActive && mSequenceDropPoint == dropPoint ? point.mScores[local] : 0;
    dbLog("[Pike] drop point %d closes\n", dropPoint);
    Send(EVENT_FINAL_SCORE, dropPoint, local, score);
}

void cMiniGamePike::GiveVerdict(int32_t dropPoint) {
    const tDropPoint& point = mDropPoints[dropPoint];
    if (!point.mLocked) {
        dbAssertFailed("mDropPoints[drop_point_idx].mLocked && \"Why are we determining a winner when the drop point "
                       "isn't locked?\"",
                       __FILE__, __LINE__);
        return;
    }
    int32_t winner = NO_PLAYER, participants = 0;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        if (point.mScores[player] <= 0) continue;
        ++participants;
        // Strictly greater, so of equal scores the lowest player number wins: 3, 5, 5, 0 gives
        // player 1 with three participants.
        if (winner == NO_PLAYER || point.mScores[player] > point.mScores[winner]) winner = player;
    }
    if (participants > 0 && winner == NO_PLAYER)
        dbAssertFailed("winning_player != MAX_USER_PLAYERS && \"Why did we not have a winner?\"", __FILE__, __LINE__);
    dbLog("[Pike] verdict at %d: player %d of %d\n", dropPoint, winner, participants);
    Send(EVENT_VERDICT, dropPoint, winner, participants);
}

void cMiniGamePike::ApplyVerdict(int32_t dropPoint, int32_t winner, int32_t participants) {
    tDropPoint& point = mDropPoints[dropPoint];
    // An idle drop point has had its verdict already. Going on would create a second zombie and
    // use -1 as a marker index further down.
    if (point.mMarkerSlot < 0) return;
    cPikeWorld* world = GetPikeWorld();
    cScene* scene = GetScene();
    // Has to run while the scores still stand: the order is built from them, AssignResultPoses
    // reads it, and SetDropPointIdle clears both.
    SortParticipants(dropPoint);
    const bool anyScore = point.mScores[0] > 0 || point.mScores[1] > 0 || point.mScores[2] > 0 || point.mScores[3] > 0;
    if (participants <= 0 && anyScore)
        dbAssertFailed("num_participants > 0 && \"Why do we have no participants but someone has successes?\"", __FILE__,
                       __LINE__);
    for (int32_t player = 0; player < NUM_PLAYERS; ++player)
        if (point.mScores[player] > 0) mAdjusting[player] = true;
    // With no usable winner the drop is treated as one nobody contested, so the zombie still falls
    // and its landing keeps the launches going.
    if (participants > 0 && (winner < 0 || winner >= NUM_PLAYERS)) {
        dbAssertFailed("winning_player_idx < MAX_USER_PLAYERS && \"How did this happen?\"", __FILE__, __LINE__);
        participants = 0;
    }
    if (participants > 0) {
        // Held between 1 and 4 because the delays here and the crowd sounds in UpdateWinners are
        // indexed by it less one.
        const int32_t count = participants > NUM_PLAYERS ? NUM_PLAYERS : participants;
        COORD3 at{};
        if (world != nullptr) world->GetPlayerPosition(scene, winner, &at);
        const int32_t zombie = world != nullptr ? world->CreateZombie(scene, PickZombieBodyType(), {at.x, CATCH_HEIGHT, at.z}) : -1;
        if (world != nullptr && zombie >= 0) world->CatchZombie(scene, zombie, winner);
        // The first free record keeps the catch until its delay has run out; the points and the
        // next launch follow in UpdateWinners, not here.
        for (tWinner& record : mWinners) {
            if (record.mPlayer != NO_PLAYER) continue;
            record.mPlayer = winner;
            record.mZombie = zombie;
            record.mParticipants = count;
            record.mDelay = WINNER_DELAYS[count - 1];
            break;
        }
        if (winner == LocalPlayer()) cAudioManager::Instance().PostEventByName("HudMasterShafterSequenceSuccess");
        for (int32_t player = 0; player < NUM_PLAYERS; ++player)
            if (player != winner && point.mScores[player] > 0 && world != nullptr) world->ReactToWinner(scene, player, winner);
        AssignResultPoses(point.mOrder, count, winner, mResultPoses);
        if (world != nullptr) world->CountWin(scene, winner);
    } else {
        COORD3 above = point.mPosition;
        above.y += DROP_HEIGHT;
        const int32_t zombie = world != nullptr ? world->CreateZombie(scene, PickZombieBodyType(), above) : -1;
        mDroppedZombies[mDroppedZombies[0] < 0 ? 0 : 1] = zombie;
        dbLog("[Pike] nobody at %d: zombie %d drops\n", dropPoint, zombie);
    }
    // Kept aside because SetDropPointIdle sets the drop point's slot to -1, and the marker still
    // has to be switched off.
    const int32_t slot = point.mMarkerSlot;
    SetDropPointIdle(dropPoint);
    mMarkers[slot].mActive = false;
    // Only a local player who was in this drop gets the normal controls and camera back; one busy
    // at another drop point keeps the contest there.
    if (mSequenceActive && mSequenceDropPoint == dropPoint) {
        cController::SetState(CONTROLLER_STATE_PLAY);
        mSequenceActive = false;
        mLastWinner = participants > 0 ? winner : NO_PLAYER;
        mLastParticipants = participants;
        if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr) camera->SetPikeContested(false);
    }
}

// Puts the drop point back into the choice for new drops and wipes every score, so nobody counts
// as a participant. The marker is not touched; the caller switches it off.
void cMiniGamePike::SetDropPointIdle(int32_t dropPoint) {
    tDropPoint& point = mDropPoints[dropPoint];
    point.mMarkerSlot = -1;
    point.mVolumeActive = false;
    if (cPikeWorld* world = GetPikeWorld()) world->PlaceDropPoint(GetScene(), dropPoint, point.mVolumePosition, false);
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        point.mScores[player] = 0;
        point.mOrder[player] = NO_PLAYER;
        point.mResultReceived[player] = false;
    }
    point.mParticipants = 0;
    point.mLocked = false;
    point.mTimer = 0.0f;
}

void cMiniGamePike::AssignResultPoses(const int32_t order[NUM_PLAYERS], int32_t participants, int32_t winner,
                                      int32_t poses[NUM_PLAYERS]) {
    if (winner < 0 || winner >= NUM_PLAYERS || participants <= 0) return;
    // With p participants the winner takes pose p - 1, and the others, walking backwards through
    // the order from the winner, take p - 2, p, p + 1, passing over the winner's number. Order 2,
    // 0, 3, 1 with winner 0 gives player 0 pose 3, player 2 pose 2, player 1 pose 4 and player 3
    // pose 5.
    poses[winner] = participants - 1;
    int32_t at = -1;
    for (int32_t n = 0; n < participants && n < NUM_PLAYERS; ++n)
        if (order[n] == winner) at = n;
    if (at < 0) return;
    for (int32_t j = 0; j < participants - 1; ++j) {
        // The remainder of a negative number is negative in C++, so participants is added before
        // the second remainder: for a winner at place 0 of 4 the first step is -1, which becomes
        // 3.
        const int32_t player = order[((at - 1 - j) % participants + participants) % participants];
        if (player >= 0 && player < NUM_PLAYERS) poses[player] = j + (j < 1 ? j : 1) + participants - 2;
    }
}

// ---- Winners ----

void cMiniGamePike::UpdateWinners() {
    const float dt = GetClockStep();
    for (tWinner& record : mWinners) {
        // A delay at or below 0 marks a record not in use, since each delay given out is at least
        // 0.1. Passing 0 therefore happens once per catch.
        if (record.mDelay <= 0.0f) continue;
        record.mDelay -= dt;
        if (record.mDelay > 0.0f) continue;
        // The next launch of this catch's chain. It is tied to the running state so that no new
        // zombie goes up after time is up.
        if (Decides() && mState == STATE_RUNNING) Send(EVENT_LAUNCHER_FIRES, 0, 0, 0);
        if (record.mZombie >= 0)
            if (cPikeWorld* world = GetPikeWorld()) world->SetZombieHeld(GetScene(), record.mZombie, false);
        const int32_t count = record.mParticipants;
        // Only for a catch against all three others, and with more than 8 s of play left.
        if (mTimeLimit - mClock > MASTER_CALL_TIME && count == NUM_PLAYERS)
            cAudioManager::Instance().PostEventByName("MinigameMasterShafter");
        cAudioManager::Instance().PostEventByName(CROWD_SOUNDS[count - 1]);
        // The prize grows with the contest: a catch among four is worth four times one made alone.
        const int32_t points = POINTS_PER_PARTICIPANT * count;
        cMinigamePointsChangeBroadcastEvent change;
        change.Set(record.mPlayer, GetScore(record.mPlayer) + points, points);
        dbLog("[Pike] player %d catches: %d points\n", record.mPlayer, points);
        // Not sent on: every machine that applied the verdict counts down its own record and
        // changes the points itself, so sending it would count them again.
        BroadcastMiniGameEvent(GetScene(), change, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        record = tWinner{};
    }
}

// ---- The local player's sequence ----

int32_t cMiniGamePike::FindDropPointOfPlayer(int32_t player) const {
    cPikeWorld* world = GetPikeWorld();
    COORD3 position{};
    if (world == nullptr || !world->GetPlayerPosition(GetScene(), player, &position)) return -1;
    // Only active volumes are asked, so a drop point without a drop cannot be found. If two
    // contain the player the lower number is returned.
    for (int32_t n = 0; n < NUM_DROP_POINTS; ++n)
        if (mDropPoints[n].mVolumeActive && world->DropPointContains(GetScene(), n, position)) return n;
    return -1;
}

COORD3 cMiniGamePike::GetDropPointPosition(int32_t dropPoint) const {
    return dropPoint >= 0 && dropPoint < NUM_DROP_POINTS ? mDropPoints[dropPoint].mVolumePosition : COORD3{0.0f, 0.0f, 0.0f};
}

// Late joins are refused because each one stretches the timer; a locked drop takes nobody, as its
// final scores are already being collected.
bool cMiniGamePike::CanJoinDropPoint(int32_t dropPoint) const {
    const tDropPoint* point = GetDropPoint(dropPoint);
    return point != nullptr && !point->mLocked && point->mTimer > LAST_JOIN_TIME;
}

// Draws again until the button differs from the one before it, so the same button does not come
// twice running and holding it down gains nothing. The entry before must already be set, which is
// why StartSequence fills from 0 upwards.
void cMiniGamePike::DrawNextButton(int32_t at) {
    int32_t button = Draw(0, 4);
    while (at > 0 && button == mSequence[at - 1]) button = Draw(0, 4);
    mSequence[at] = button;
}

void cMiniGamePike::StartSequence(int32_t dropPoint, int32_t player) {
    if (player != LocalPlayer() || !CanJoinDropPoint(dropPoint)) return;
    mSequenceActive = true;
    mLockout = 0.0f;
    mSequenceDropPoint = dropPoint;
    cAudioManager::Instance().PostEventByName("HudMasterShafterPressButton");
    for (int32_t n = 0; n < SEQUENCE_LENGTH; ++n) DrawNextButton(n);
    const tDropPoint& point = mDropPoints[dropPoint];
    // The first player starts from START_SCORE and a later one from the average of those present,
    // so joining late is no handicap. Scores 6 and 9 give 15 / 2 = 7, rounded down.
    int32_t score = START_SCORE;
    if (point.mParticipants > 0)
        score = (point.mScores[0] + point.mScores[1] + point.mScores[2] + point.mScores[3]) / point.mParticipants;
    Send(EVENT_PLAYER_JOINED, dropPoint, player, score);
}

void cMiniGamePike::ApplyPlayerJoined(int32_t dropPoint, int32_t player, int32_t startScore) {
    tDropPoint& point = mDropPoints[dropPoint];
    // A player joins a drop once, with a score that counts it in: a repeated join would count it twice
    // and stretch the timer again.
    if (point.mMarkerSlot < 0 || point.mScores[player] > 0 || startScore <= 0) {
        dbLog("[Pike] join of player %d at %d with %d refused\n", player, dropPoint, startScore);
        return;
    }
    // Tested before the count goes up, so more than 0 means there will be at least two. It fires
    // both when the local player joins someone and when someone joins the local player, so both
    // get the contest's controls and camera.
    if (mSequenceActive && mSequenceDropPoint == dropPoint && point.mParticipants > 0) {
        cController::SetState(CONTROLLER_STATE_CONTESTED);
        if (cCameraDirector* camera = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
            camera->SetPikeContested(true);
    }
    point.mScores[player] = startScore;
    ++point.mParticipants;
    point.mTimer += JOIN_TIME;
    // A newcomer changes the spacing for the whole ring, so all participants are marked as having
    // to move again.
    for (int32_t n = 0; n < NUM_PLAYERS; ++n)
        if (point.mScores[n] > 0) mAdjusting[n] = true;
    dbLog("[Pike] player %d joins %d with %d\n", player, dropPoint, startScore);
}

void cMiniGamePike::UpdateButtons() {
    // Buttons count only from the second participant on; a player alone at a drop point waits and
    // wins without pressing.
    if (!mSequenceActive || mSequenceDropPoint < 0 || mDropPoints[mSequenceDropPoint].mParticipants <= 1) return;
    // While this runs the buttons are not read at all, so presses made in the meantime are lost.
    // The update in which it runs out returns as well.
    if (mLockout > 0.0f) {
        mLockout -= GetClockStep();
        return;
    }
    if (mPaused) return;
    cPikeWorld* world = GetPikeWorld();
    int32_t pressed = NO_BUTTON, count = 0;
    if (world != nullptr) world->ReadButtons(GetScene(), &pressed, &count);
    if (count == 0) return;
    // Exactly one button must be pressed, and it must be the front of the sequence. Several at
    // once count as wrong, so pressing all of them brings a lockout and not a point.
    if (count == 1 && pressed == mSequence[0]) {
        // After the drop has closed the sequence still moves on for the player, but no score is
        // sent, because the final score has already gone out.
        if (!mDropPoints[mSequenceDropPoint].mLocked) Send(EVENT_CORRECT_BUTTON, mSequenceDropPoint, LocalPlayer(), 0);
        cAudioManager::Instance().PostEventByName("MgCorrectButton");
        if (world != nullptr) world->ShowPikeSuccess();
        for (int32_t n = 0; n + 1 < SEQUENCE_LENGTH; ++n) mSequence[n] = mSequence[n + 1];
        DrawNextButton(SEQUENCE_LENGTH - 1);
    } else {
        mLockout = LOCKOUT;
        cAudioManager::Instance().PostEventByName("MgIncorrectButton");
    }
}

// ---- The ring ----

void cMiniGamePike::SortParticipants(int32_t dropPoint) {
    tDropPoint& point = mDropPoints[dropPoint];
    float headings[NUM_PLAYERS] = {};
    int32_t count = 0;
    for (int32_t n = 0; n < NUM_PLAYERS; ++n) point.mOrder[n] = NO_PLAYER;
    cPikeWorld* world = GetPikeWorld();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        if (point.mScores[player] <= 0) continue;
        COORD3 at = point.mVolumePosition;
        if (world != nullptr) world->GetPlayerPosition(GetScene(), player, &at);
        const float heading = std::atan2(at.x - point.mVolumePosition.x, at.z - point.mVolumePosition.z);
        // Insertion by heading; equal headings keep the lower index first.
        int32_t place = count;
        while (place > 0 && headings[place - 1] > heading) {
            headings[place] = headings[place - 1];
            point.mOrder[place] = point.mOrder[place - 1];
            --place;
        }
        headings[place] = heading;
        point.mOrder[place] = player;
        ++count;
    }
}

// Works out one small step towards the player's place on the ring: halfway between the two
// neighbours and at RING_DISTANCE from the middle. True means there is still moving to do; the
// position is written in either case once the numbers are in range.
bool cMiniGamePike::GetRingPosition(int32_t dropPoint, int32_t player, COORD3* out) {
    if (dropPoint < 0 || dropPoint >= NUM_DROP_POINTS || player < 0 || player >= NUM_PLAYERS) return false;
    tDropPoint& point = mDropPoints[dropPoint];
    cPikeWorld* world = GetPikeWorld();
    COORD3 at = point.mVolumePosition;
    if (world != nullptr) world->GetPlayerPosition(GetScene(), player, &at);
    const COORD3& centre = point.mVolumePosition;
    const auto headingOf = [&centre](const COORD3& p) { return std::atan2(p.x - centre.x, p.z - centre.z); };
    float heading = headingOf(at);
    const float dx = at.x - centre.x, dz = at.z - centre.z;
    float distance = std::sqrt(dx * dx + dz * dz);
    SortParticipants(dropPoint);
    int32_t count = 0, place = -1;
    for (int32_t n = 0; n < NUM_PLAYERS; ++n) {
        if (point.mOrder[n] == NO_PLAYER) continue;
        if (point.mOrder[n] == player) place = count;
        ++count;
    }
    float step = 0.0f;
    if (count >= 2 && place >= 0) {
        COORD3 previous = centre, next = centre;
        if (world != nullptr) {
            world->GetPlayerPosition(GetScene(), point.mOrder[(place + count - 1) % count], &previous);
            world->GetPlayerPosition(GetScene(), point.mOrder[(place + 1) % count], &next);
        }
        const float from = headingOf(previous);
        float arc = WrapPositive(headingOf(next) - from);
        // With two participants both neighbours are the same player and the arc is 0. Counting
        // that as a full turn puts the target half a turn from the other player, directly
        // opposite.
        if (arc <= 0.0f) arc = FULL_TURN;
        const float middle = from + arc * 0.5f;
        // A fifth of the way each call, held to one degree. Being 0.5 radians off gives 0.1, cut
        // to about 0.0175; being 0.005 off gives 0.001, which is under the minimum and counts as
        // arrived.
        step = WrapSigned(middle - heading) * 0.2f;
        if (step > RING_MAX_TURN) step = RING_MAX_TURN;
        if (step < -RING_MAX_TURN) step = -RING_MAX_TURN;
    }
    bool adjusting = std::fabs(step) >= RING_MIN_TURN;
    if (adjusting) heading += step;
    const float gap = RING_DISTANCE - distance;
    if (std::fabs(gap) <= RING_TOLERANCE) {
        distance = RING_DISTANCE;
    } else {
        float move = gap * 0.2f;
        // The limit applies to moving outwards only. A gap of 2 gives 0.4, cut to 0.1, while a gap
        // of -2 moves the player inwards by the full 0.4.
        if (move > RING_MAX_OUTWARDS) move = RING_MAX_OUTWARDS;
        distance += move;
        adjusting = true;
    }
    mAdjusting[player] = adjusting;
    if (out != nullptr)
        *out = {centre.x + distance * std::sin(heading), centre.y, centre.z + distance * std::cos(heading)};
    return adjusting;
}

// ---- The end of the game ----

void cMiniGamePike::AddEndSync() {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || mEndSyncPending) return;
    minigames->AddPendingSync();
    dbLog("AddPendingSync - %s: %d\n", SYNC_SOURCE, __LINE__);
    mEndSyncPending = true;
}

void cMiniGamePike::RemoveEndSync() {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || !mEndSyncPending) return;
    minigames->RemovePendingSync();
    dbLog("RemovePendingSync - %s: %d\n", SYNC_SOURCE, __LINE__);
    mEndSyncPending = false;
}

void cMiniGamePike::UpdateEndSync() {
    if (mState != STATE_TIME_UP || !mEndSyncPending) return;
    cPikeWorld* world = GetPikeWorld();
    const int32_t local = LocalPlayer();
    const bool pending = world != nullptr && world->HasPendingAnimation(GetScene(), local);
    // The local player is ready once the sequence is over and no animation is pending. The event
    // sets mPlayerReady when it is applied, and that stops it from being sent again.
    if (gConfig.pause_minigame_timer && !mSequenceActive && !mPlayerReady[local] && !pending)
        Send(EVENT_PLAYER_READY, 0, local, 0);
    int32_t ready = 0;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        COORD3 unused{};
        const bool hasActor = world != nullptr && world->GetPlayerPosition(GetScene(), player, &unused);
        if (hasActor && mPlayerReady[player]) ++ready;
    }
    // Losing the full connection also ends the wait, since the ready events of the others may not
    // arrive any more. RemoveEndSync clears the pending flag, so this runs once for each TimeUp.
    if (ready >= GetSessionPlayerCount() || !FullyConnected()) {
        RemoveEndSync();
        gConfig.pause_minigame_timer = 0;
        dbLog("[Pike] every player is ready\n");
    }
}

// ---- Helpers ----

int32_t cMiniGamePike::LocalPlayer() const {
    // Falls back to player 0 without a scene or for a number out of range, so the result can index
    // the per-player arrays without a further check.
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}

bool cMiniGamePike::Decides() const { return IsHostOrOffline(); }

// A session mesh connects every machine; once it is gone each machine decides for itself.
bool cMiniGamePike::FullyConnected() const { return IsSessionFullyConnected(); }
