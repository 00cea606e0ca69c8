// The automated game-show player's lifecycle, its per-frame target choice per minigame, and the
// world it asks.
#include "source/common/ai/playerai/playeraiautokxrplayer.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

// Start looks each name up and stores the result at the same index in mStickItDispensers, so the
// two arrays must keep equal length and order.
const char* const cPlayerAIAutoKXRPlayer::STICK_IT_DISPENSER_NAMES[NUM_STICK_IT_DISPENSERS] = {
    "flower_disp1", "flower_disp2", "tutu_disp1", "tutu_disp2", "unicorn_disp1", "unicorn_disp2"};
// One first waypoint per player, indexed by player index. ChooseTargetPoint checks the index
// against 4 before reading, so a change in size has to be made in both places.
const COORD3 cPlayerAIAutoKXRPlayer::LAWNMOWER_START[4] = {
    {-10.0f, 0.0f, 17.0f}, {-5.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 14.0f}, {10.0f, 0.0f, 10.0f}};

namespace {

// The world origin doubles as "no point". Functions here return it when they have nowhere to send
// the actor, so a real target must not lie exactly at the origin.
const COORD3 NONE{0.0f, 0.0f, 0.0f};

// Exact float comparison works because the marker is assigned from NONE and not computed.
bool IsNone(const COORD3& point) { return point.x == 0.0f && point.y == 0.0f && point.z == 0.0f; }

// Ignores height and stays squared, so callers compare it with other squared distances or with a
// squared range. Points (0, 5, 0) and (3, 0, 4) give 9 + 16 = 25, a distance of 5.
float HorizontalDistanceSquared(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Counts height as well, unlike the horizontal version, so a point well above or below does not
// pass as reached.
float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Line tests use this to run above the ground position that actors and zombies report.
COORD3 Raised(const COORD3& point, float height) { return {point.x, point.y + height, point.z}; }

// Takes a null scene and passes the null on, so the lookups below need only one check on the
// result.
cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

cPlayerAIAutoKXRPlayer::cPlayerAIAutoKXRPlayer(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

// ---- Lifecycle ----

void cPlayerAIAutoKXRPlayer::Reset() {
    // The base logic resets first, then this class puts its own choices back. The value -1 in the
    // corner, hamstro point and pike zone fields means "none drawn yet" and makes the choosing
    // code draw again. The dispenser arrays are left alone; Start refills them.
    cPlayerAIStandInLogic::Reset();
    mTargetPoint = mPreviousVehiclePosition = mLawnmowerWaypoint = NONE;
    mTarget.Clear();
    mStuckTime = 0.0f;
    mTankCorner = -1;
    mAtTankPoint = false;
    mVisitDispenser = false;
    mAimHeading = mAimPitch = 0.0f;
    mShotTimer = mShotDelay = 0.0f;
    mLawnmowerStep = 1;
    mHamstroPoint = -1;
    mPikeZone = -1;
    mDodgeHoldStart = -1.0f;
}

// Does nothing unless the soak test setting is on, in which case earlier state and dispenser
// pointers stay as they were. Reset runs before the lookups so that a level starts with no old
// target or waypoint.
void cPlayerAIAutoKXRPlayer::Start() {
    if (!IsSoakTestOn()) return;
    Reset();
    // Looked up again at every level restart: the dispensers are the new level's props.
    for (int32_t i = 0; i < NUM_HAT_TRICK_DISPENSERS; ++i) {
        char name[40];
        // The names count from 1 while the array counts from 0, so slot 0 holds the dispenser
        // numbered 1. The buffer limits a name to 39 characters and the terminator.
        std::snprintf(name, sizeof(name), HAT_TRICK_DISPENSER_FORMAT, i + 1);
        // A slot may end up null when no environment manager is reachable; NearestDispenser skips
        // such slots.
        mHatTrickDispensers[i] = FindPropByName(name);
    }
    for (int32_t i = 0; i < NUM_STICK_IT_DISPENSERS; ++i)
        mStickItDispensers[i] = FindPropByName(STICK_IT_DISPENSER_NAMES[i]);
}

// The base logic updates before the target is chosen, so the choice sees this frame's base state.
void cPlayerAIAutoKXRPlayer::UpdateSelf(float dt) {
    cPlayerAIStandInLogic::UpdateSelf(dt);
    Update(dt);
}

// Resolves the current minigame afresh on each call and then picks the target point. When no
// minigame is running it returns early and mTargetPoint keeps its last value.
void cPlayerAIAutoKXRPlayer::Update(float dt) {
    (void)dt;
    mMiniGameIndex = CurrentMiniGameIndex();
    // The range check keeps MINIGAME_NONE, and anything outside the known types, from being looked
    // up.
    mMiniGame = mMiniGameIndex >= 0 && mMiniGameIndex < MINIGAME_NONE ? MiniGameOfType(mMiniGameIndex) : nullptr;
    if (mMiniGame == nullptr || mMiniGame->GetState() != cMiniGameInterface::STATE_RUNNING) return;
    // The point is chosen for the local player, and without one the old point stays.
    // ChooseTargetPoint also changes mTarget and the per-minigame fields, so calling it more than
    // once a frame can advance waypoints or timers twice.
    if (cGameActor* local = LocalPlayer()) mTargetPoint = ChooseTargetPoint(*local);
}

// The acting half: Update has chosen the point, and Execute turns it into commands for the given
// actor. False means nothing was done for lack of an actor or command.
bool cPlayerAIAutoKXRPlayer::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    return Execute(*actor, *command);
}

// ---- Shared rules ----

int32_t cPlayerAIAutoKXRPlayer::Random(int64_t n) {
    // The performance counter, not a stream of the random generator: these draws are this machine's
    // own and never shared with a peer.
    if (n == 0) return 0;
    // The remainder brings the reading into range: 1003 with n = 10 gives 3.
    return static_cast<int32_t>(static_cast<int64_t>(ReadTimer()) % n);
}

// Accepts null, so the result of any lookup can be passed straight in. A zombie must be both in
// use and above zero health, since a slot's record can exist without being in use.
bool cPlayerAIAutoKXRPlayer::IsLiving(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->IsInUse() && zombie->mHealth > 0.0f;
}

// Runs to the end of the list and keeps the last match, not the first. With living zombies at 2, 5
// and 8, a start of 4 returns 8 and a start of 9 returns null, because the search does not wrap
// round.
cZombieInfo* cPlayerAIAutoKXRPlayer::LastLivingFrom(int32_t start) const {
    cZombieInfo* found = nullptr;
    const int32_t count = ZombieCount();
    for (int32_t i = start < 0 ? 0 : start; i < count; ++i) {
        cZombieInfo* zombie = ZombieAt(i);
        if (IsLiving(zombie)) found = zombie;
    }
    return found;
}

const cDynamicProp* cPlayerAIAutoKXRPlayer::NearestDispenser(const COORD3& from, cDynamicProp* const* dispensers,
                                                             int32_t count) const {
    const cDynamicProp* nearest = nullptr;
    // Starting from the squared range makes it the cut-off too: a dispenser at or beyond
    // DISPENSER_RANGE is not returned, and with none closer the result is null.
    float best = DISPENSER_RANGE * DISPENSER_RANGE;
    for (int32_t i = 0; i < count; ++i) {
        if (dispensers[i] == nullptr) continue;
        const float d = HorizontalDistanceSquared(PropPosition(*dispensers[i]), from);
        // The strict comparison keeps the earlier entry when two are equally near.
        if (d < best) {
            best = d;
            nearest = dispensers[i];
        }
    }
    return nearest;
}

// ---- The target point per minigame ----

COORD3 cPlayerAIAutoKXRPlayer::ChooseTargetPoint(cGameActor& actor) {
    const COORD3 position = actor.GetPosition();
    const int32_t player = actor.GetPlayerIndex();
    cMiniGameInterface* minigame = mMiniGame;
    cZombieInfo* target = mTarget.Get();
    switch (mMiniGameIndex) {
        case MINIGAME_SHOOTING_GALLERY: {
            // With a living target there is no point to head for. Otherwise a new target is drawn
            // and the actor's own position is returned.
            if (IsLiving(target)) return NONE;
            SetTarget(LastLivingFrom(Random(ZombieCount())));
            return position;
        }
        case MINIGAME_LAWNMOWER: {
            // Set up once after a Reset; later calls only move the existing waypoint on.
            if (IsNone(mLawnmowerWaypoint)) {
                if (player < 0 || player >= 4) return NONE;
                mLawnmowerWaypoint = LAWNMOWER_START[player];
                // Even indices start towards positive x and odd ones towards negative x: player 0
                // leaves x = -10 going up, player 1 leaves x = -5 going down.
                mLawnmowerStep = player % 2 == 0 ? 1 : -1;
            }
            const cVehicle* vehicle = RiddenVehicle(actor);
            const COORD3 at = vehicle != nullptr ? VehiclePosition(*vehicle) : NONE;
            const float dx = mLawnmowerWaypoint.x - at.x;
            const float dz = mLawnmowerWaypoint.z - at.z;
            // The waypoint's own height, not a difference to the vehicle's. It is 0 in all four
            // starts and is not changed here, so the test is in effect horizontal.
            const float h = mLawnmowerWaypoint.y;
            if (dx * dx + dz * dz + h * h < WAYPOINT_REACHED_SQUARED) {
                // Crossing to the opposite z while shifting x makes a zigzag over the lawn. Player
                // 0 goes from (-10, 17) to z = -17 one step further along x, then back to z = 17
                // another step on.
                mLawnmowerWaypoint.z = -mLawnmowerWaypoint.z;
                mLawnmowerWaypoint.x += WAYPOINT_STEP * static_cast<float>(mLawnmowerStep);
                // The turn is decided after the step, so one waypoint lies past the limit and the
                // next one comes back.
                if (std::fabs(mLawnmowerWaypoint.x) > WAYPOINT_TURN_X) mLawnmowerStep = -mLawnmowerStep;
            }
            return mLawnmowerWaypoint;
        }
        case MINIGAME_ELKHORN: {
            // A ready minigame supplies the point itself. Until then the actor goes after a zombie
            // of its own pool.
            if (minigame != nullptr && minigame->IsReady() &&
                minigame->GetState() == cMiniGameInterface::STATE_RUNNING) {
                COORD3 point = NONE;
                minigame->GetPlayerPoint(player, &point);
                return point;
            }
            if (!IsLiving(target)) {
                const int32_t count = ZombieCount();
                const int32_t start = Random(count);
                const int32_t pool = PoolOfPlayer(actor);
                for (int32_t k = 0; k < count; ++k) {
                    // Starts at a random index and wraps, so the whole list is tried once. Adding
                    // count before the second remainder keeps the index in range even for a
                    // negative start: with count 10, -3 becomes 7.
                    const int32_t i = ((start + k) % count + count) % count;
                    cZombieInfo* zombie = ZombieAt(i);
                    // The pool test keeps the player on its own zombies, as each player index has
                    // its own pool.
                    if (PoolOfZombie(i) != pool || !IsLiving(zombie)) continue;
                    SetTarget(zombie);
                    target = zombie;
                    break;
                }
            }
            // A target that died stays while the pool has no living one; its place is still the point.
            return target != nullptr ? target->GetPosition() : position;
        }
        case MINIGAME_HAMSTRO_BALL: {
            if (minigame == nullptr) return NONE;
            const int32_t chasing = minigame->GetChasingPlayerIndex();
            // The chasing player heads for a drawn point, while the others head for the chasing
            // player.
            if (chasing == player) {
                // Drawn once and kept, since a fresh draw each frame would make the actor waver
                // between points.
                if (mHamstroPoint == -1) mHamstroPoint = Random(HAMSTRO_POINTS);
                COORD3 point = NONE;
                minigame->GetPoint(mHamstroPoint, &point);
                return point;
            }
            // Only 0..3 name a player; any other index gives no point.
            if (chasing < 0 || chasing >= cMiniGameInterface::NUM_PLAYERS) return NONE;
            const cGameActor* other = PlayerOfIndex(chasing);
            return other != nullptr ? other->GetPosition() : NONE;
        }
        case MINIGAME_HAT_TRICK: {
            // Three phases: with a prop in hand go to a zombie, without one go to a dispenser or
            // to one of the minigame's two points, depending on its target value.
            if (HeldProp(actor) != nullptr) {
                if (target == nullptr) {
                    const int32_t count = ZombieCount();
                    const COORD3 from = Raised(position, CLEAR_LINE_FROM_HEIGHT);
                    // Runs from a random start to the end without wrapping, so it may find nothing
                    // even if earlier zombies would do. The target then stays null and the next
                    // call draws another start.
                    for (int32_t i = Random(count); i < count; ++i) {
                        cZombieInfo* zombie = ZombieAt(i);
                        if (i < 0 || !IsLiving(zombie) || ZombieHeldProp(*zombie) != nullptr) continue;
                        const int32_t state = zombie->GetState();
                        if (state == HAT_TRICK_SKIP_STATES[0] || state == HAT_TRICK_SKIP_STATES[1] ||
                            state == HAT_TRICK_SKIP_STATES[2])
                            continue;
                        // The line test comes last so that it runs only for zombies that passed
                        // the cheaper checks.
                        if (!IsWayClear(from, Raised(zombie->GetPosition(), CLEAR_LINE_TO_HEIGHT))) continue;
                        SetTarget(zombie);
                        target = zombie;
                        break;
                    }
                }
                return target != nullptr ? target->GetPosition() : NONE;
            }
            if (minigame == nullptr) return NONE;
            // A target value of -1 sends the actor to the nearest dispenser in range; any other
            // value sends it to a point.
            if (minigame->GetTargetValue(0) == -1) {
                const cDynamicProp* dispenser =
                    NearestDispenser(position, mHatTrickDispensers, NUM_HAT_TRICK_DISPENSERS);
                return dispenser != nullptr ? PropPosition(*dispenser) : NONE;
            }
            COORD3 first = NONE;
            COORD3 second = NONE;
            const bool hasFirst = minigame->GetPoint(0, &first);
            const bool hasSecond = minigame->GetPoint(1, &second);
            // Handles one or both points missing before comparing, so that an unset point at the
            // origin is not mistaken for the nearer one.
            if (!hasSecond) return hasFirst ? first : NONE;
            if (!hasFirst) return second;
            return HorizontalDistanceSquared(first, position) < HorizontalDistanceSquared(second, position) ? first
                                                                                                            : second;
        }
        case MINIGAME_BOUNTY_HUNTER: {
            if (!IsLiving(target)) {
                // Cleared before the search, so a dead zombie does not remain the target when no
                // visible one is found.
                mTarget.Clear();
                const int32_t count = ZombieCount();
                const COORD3 from = Raised(position, RAY_FROM_HEIGHT);
                for (int32_t i = Random(count); i < count; ++i) {
                    cZombieInfo* zombie = ZombieAt(i);
                    if (i < 0 || !IsLiving(zombie)) continue;
                    // There is no break, so the last living zombie with a clear ray wins, and each
                    // living one from the start on costs a ray cast.
                    if (IsRayClearToZombie(from, Raised(zombie->GetPosition(), RAY_TO_HEIGHT), *zombie))
                        SetTarget(zombie);
                }
            }
            // The actor holds its ground in this minigame; only its target changes.
            return position;
        }
        case MINIGAME_TANK: return ChooseTankCorner(actor);
        case MINIGAME_PIKE: return ChoosePikeZone(actor);
        case MINIGAME_STICK_IT: {
            // Empty hands or a pending visit both lead to the dispenser and leave the target
            // untouched.
            if (HeldProp(actor) == nullptr || mVisitDispenser) {
                const cDynamicProp* dispenser = NearestDispenser(position, mStickItDispensers, NUM_STICK_IT_DISPENSERS);
                return dispenser != nullptr ? PropPosition(*dispenser) : NONE;
            }
            if (target == nullptr) {
                // Without an inventory record the count reads as 0.
                const int32_t held = InventoryCount(actor);
                const int32_t count = held < 0 ? 0 : held;
                // Rolled only while no target is set. The fewer items held, the likelier the
                // visit: 1 in 10 with none, 1 in 13 with three, and no roll from four up. A visit
                // drawn here takes effect on the next call, as this one still picks a zombie.
                if (count < 4) mVisitDispenser = Random(count + 10) == 0;
                const int32_t zombies = ZombieCount();
                for (int32_t i = Random(zombies); i < zombies; ++i) {
                    cZombieInfo* zombie = ZombieAt(i);
                    if (i < 0 || !IsLiving(zombie)) continue;
                    SetTarget(zombie);
                    target = zombie;
                    break;
                }
            }
            return target != nullptr ? target->GetPosition() : NONE;
        }
        default: return NONE;
    }
}

// Drives towards a drawn corner and draws another when the vehicle gets stuck. The stuck check
// comes before the draw, so a corner given up is replaced in the same call.
COORD3 cPlayerAIAutoKXRPlayer::ChooseTankCorner(cGameActor& actor) {
    if (RiddenVehicle(actor) == nullptr) return NONE;
    const COORD3 position = actor.GetPosition();
    const COORD3 moved = position - mPreviousVehiclePosition;
    mPreviousVehiclePosition = position;
    // Movement is measured from the previous call's position, so this relies on one call per
    // frame. Standing still at the tank point is intended and does not count as stuck.
    if (!mAtTankPoint &&
        moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < TANK_STUCK_MOVE * TANK_STUCK_MOVE) {
        mStuckTime += FrameTime();
        if (mStuckTime > TANK_STUCK_SECONDS) {
            mTankCorner = -1;
            mStuckTime = 0.0f;
        }
    } else {
        // One frame with enough movement restarts the count, so only an unbroken standstill adds
        // up to TANK_STUCK_SECONDS.
        mStuckTime = 0.0f;
    }
    cMiniGameInterface* minigame = mMiniGame;
    if (minigame == nullptr) return NONE;
    if (mTankCorner == -1) {
        int32_t nearest = -1;
        float best = 0.0f;
        for (int32_t corner = 0; corner < cMiniGameInterface::NUM_CORNERS; ++corner) {
            COORD3 at = NONE;
            if (!minigame->GetCorner(corner, &at)) continue;
            const float d = HorizontalDistanceSquared(at, position);
            // The first corner found is taken whatever its distance; best starts at 0, and no
            // distance could be below that.
            if (nearest == -1 || d < best) {
                nearest = corner;
                best = d;
            }
        }
        int32_t draw = Random(cMiniGameInterface::NUM_CORNERS);
        // Never the corner it stands at: the opposite one instead.
        if (draw == nearest) draw = (draw + 2) % cMiniGameInterface::NUM_CORNERS;
        mTankCorner = draw;
    }
    COORD3 corner = NONE;
    if (!minigame->GetCorner(mTankCorner, &corner)) return NONE;
    // Once the corner is reached the actor's own position is returned, which asks for no further
    // movement. The corner itself stays chosen.
    return DistanceSquared(corner, position) < POINT_REACHED * POINT_REACHED ? position : corner;
}

// Keeps one zone for as long as it is free and returns its locator position, or NONE while no zone
// is held.
COORD3 cPlayerAIAutoKXRPlayer::ChoosePikeZone(cGameActor& actor) {
    (void)actor;
    cMiniGameInterface* minigame = mMiniGame;
    if (minigame == nullptr) return NONE;
    // Checked on each call, because a zone can be taken after it was drawn. Clearing it first lets
    // the next block draw another at once.
    if (mPikeZone != -1 && !minigame->IsPikeZoneFree(mPikeZone)) mPikeZone = -1;
    if (mPikeZone == -1 && !minigame->IsPikeInProgress()) {
        // Draws may repeat a zone, and all zones may be taken, so the number of tries is bounded.
        // If none succeeds, the next call tries again.
        for (int32_t draw = 0; draw < PIKE_DRAWS; ++draw) {
            const int32_t zone = Random(PIKE_ZONES);
            if (!minigame->IsPikeZoneFree(zone)) continue;
            mPikeZone = zone;
            break;
        }
    }
    return mPikeZone != -1 ? minigame->GetPlayerLocatorPosition(mPikeZone) : NONE;
}

// ---- The world ----

bool cPlayerAIAutoKXRPlayer::IsSoakTestOn() const { return gConfig.enable_kxr_soak_test != 0; }

float cPlayerAIAutoKXRPlayer::Now() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Without a scene the frame lasts 0 seconds, so timers fed from it stand still.
float cPlayerAIAutoKXRPlayer::FrameTime() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}

cGameActor* cPlayerAIAutoKXRPlayer::LocalPlayer() const {
    const cScene* scene = mContext.mScene;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return nullptr;
    const int32_t local = scene->GetLocalUserPlayer();
    // A local index outside the valid slots falls back to player 0.
    return actors->GetPlayer(local >= 0 && local < MAX_USER_PLAYERS ? local : 0);
}

cGameActor* cPlayerAIAutoKXRPlayer::PlayerOfIndex(int32_t index) const {
    const cScene* scene = mContext.mScene;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // Unlike LocalPlayer, an index out of range gives null and not player 0, because the caller
    // asked for one particular player.
    if (actors == nullptr || index < 0 || index >= MAX_USER_PLAYERS) return nullptr;
    return actors->GetPlayer(index);
}

int32_t cPlayerAIAutoKXRPlayer::CurrentMiniGameIndex() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // Without a manager this reads as MINIGAME_NONE, which Update turns into no minigame and an
    // early return.
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : MINIGAME_NONE;
}

cMiniGameInterface* cPlayerAIAutoKXRPlayer::MiniGameOfType(int32_t type) const {
    const cAIManager* ai = AIOf(mContext.mScene);
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetMiniGameByType(type) : nullptr;
}

int32_t cPlayerAIAutoKXRPlayer::ZombieCount() const {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    // A count of 0 without a manager makes the search loops end before they look anything up.
    return zombies != nullptr ? zombies->GetNumZombies() : 0;
}

cZombieInfo* cPlayerAIAutoKXRPlayer::ZombieAt(int32_t index) const {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    // Only negative indices are stopped here; callers keep theirs below ZombieCount.
    return zombies != nullptr && index >= 0 ? zombies->GetZombieInfo(index) : nullptr;
}

int32_t cPlayerAIAutoKXRPlayer::PoolOfZombie(int32_t index) const {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return zombies != nullptr ? zombies->GetPoolOfZombie(index) : cZombieManager::ALL_POOLS;
}

int32_t cPlayerAIAutoKXRPlayer::PoolOfPlayer(const cGameActor& actor) const {
    // The zombie manager's pools 0 to 3 are the players' own, by player index.
    return actor.GetPlayerIndex();
}

int32_t cPlayerAIAutoKXRPlayer::UpdatingZombieCount() const {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return zombies != nullptr ? zombies->GetUpdatingCount() : 0;
}

// Here n runs up to UpdatingZombieCount and picks among the updating zombies, so it must not be
// mixed with an index for ZombieAt.
cZombieInfo* cPlayerAIAutoKXRPlayer::UpdatingZombieAt(int32_t n) const {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return zombies != nullptr ? zombies->GetUpdatingZombie(n) : nullptr;
}

const cDynamicProp* cPlayerAIAutoKXRPlayer::ZombieHeldProp(const cZombieInfo& zombie) const {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    // A zombie without update info counts as holding nothing.
    return info != nullptr ? info->mHeldProp : nullptr;
}

bool cPlayerAIAutoKXRPlayer::IsWayClear(const COORD3& from, const COORD3& to) const {
    // A walk over the ground at the player's width, every navigation mask, nothing passed through.
    tClearLineOptions options;
    options.mRadius = WAY_CLEAR_RADIUS;
    options.mMask = WAY_CLEAR_MASK;
    return ::IsClearLineBetween(mContext.mScene, from, to, CLEAR_LINE_GROUND_WALK, options);
}

bool cPlayerAIAutoKXRPlayer::IsRayClearToZombie(const COORD3& from, const COORD3& to, const cZombieInfo& zombie) const {
    // The sight filter meets the world, not the bodies at either end, so a hit is always the world in between.
    (void)zombie;
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    cPhysicsObject* filter = factory != nullptr ? factory->GetQueryFilter(QUERY_NPC_LINE_OF_SIGHT) : nullptr;
    cRayCastHit hit;
    // The result is inverted: no hit means a clear ray. The details of the hit are not used.
    return !WorldRayCast(filter, from, to, &hit);
}

cDynamicProp* cPlayerAIAutoKXRPlayer::FindPropByName(const char* name) const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindPropByNameString2(name) : nullptr;
}

COORD3 cPlayerAIAutoKXRPlayer::PropPosition(const cDynamicProp& prop) const {
    // A prop without a transform has no place, and callers receive the "no point" marker.
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : NONE;
}

cDynamicProp* cPlayerAIAutoKXRPlayer::HeldProp(const cGameActor& actor) const {
    return actor.GetStatusInfo().GetHeldObject();
}

int32_t cPlayerAIAutoKXRPlayer::InventoryCount(const cGameActor& actor) const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    // -1 separates "no record" from a real count of 0. Callers that need a number must map it, as
    // the stick-it choice does.
    if (inventory == nullptr) return -1;
    // The inventory lookups take a non-const actor, though this query only reads.
    cGameActor* player = const_cast<cGameActor*>(&actor);
    return inventory->GetInventoryInfo(player) != nullptr ? inventory->GetInventoryRecordValue(player) : -1;
}

cVehicle* cPlayerAIAutoKXRPlayer::RiddenVehicle(const cGameActor& actor) const {
    return actor.GetStatusInfo().GetVehicle();
}

COORD3 cPlayerAIAutoKXRPlayer::VehiclePosition(const cVehicle& vehicle) const {
    const cDynamicProp* owner = vehicle.GetOwner();
    // The owning prop's transform is preferred, and the vehicle's own position serves only when it
    // has no owner.
    return owner != nullptr ? PropPosition(*owner) : vehicle.mPosition;
}

// ---- The world the steps ask ----

float cPlayerAIAutoKXRPlayer::VehicleHeading(const cVehicle& vehicle) const { return vehicle.GetHeading(); }

bool cPlayerAIAutoKXRPlayer::IsVehicleDriver(const cGameActor& actor, const cVehicle& vehicle) const {
    return vehicle.IsDriver(&actor);
}

bool cPlayerAIAutoKXRPlayer::IsVehicleAvailable(const cVehicle& vehicle) const {
    // The vehicles' own availability query (special props and vehicles) is not built: until it is
    // every vehicle the player sits in may be driven.
    (void)vehicle;
    return true;
}

float cPlayerAIAutoKXRPlayer::VehicleEasedDrive(const cVehicle& vehicle) const {
    // The throttle the vehicle eased towards its input.
    return vehicle.mThrottle;
}

void cPlayerAIAutoKXRPlayer::SetVehicleInputs(int32_t playerIndex, float steer, float axis, float throttle,
                                              float brake) {
    if (cScene* scene = mContext.mScene)
        scene->GetVehicleInputTable().SetPlayerInputs(playerIndex, steer, axis, throttle, brake);
}

cDynamicProp* cPlayerAIAutoKXRPlayer::RiddenMobileProp(const cGameActor& actor) const {
    // Answers whether or not the actor also sits in a vehicle, while MobilePropOf in the shared
    // helpers gives null in that case.
    return actor.GetStatusInfo().mEvents.mMobileProp.Get();
}

void cPlayerAIAutoKXRPlayer::PressAction(cGameActor& actor, int32_t action) {
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    // Sets the action as pressed and has no release of its own. An actor without a slot, which
    // gives a negative value, is skipped so that no other player's input is touched.
    if (input != nullptr && slot >= 0) input->SetActionState(slot, action, true);
}

bool cPlayerAIAutoKXRPlayer::MeleeMove(cGameActor& actor, tActorCommand& command) {
    // Melee is left to the owner's on-foot logic. Without an owner or that logic the result is
    // false, the same as when the move was not made.
    cPlayerAIOnFootLogic* onFoot = mOwner != nullptr ? mOwner->GetOnFootLogic() : nullptr;
    return onFoot != nullptr && onFoot->HandleMeleeMove(actor, command, false);
}

bool cPlayerAIAutoKXRPlayer::IsWeaponAimActive() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    return ai != nullptr && ai->IsWeaponAimActive();
}

void cPlayerAIAutoKXRPlayer::SetWeaponAim(int32_t value) {
    if (cAIManager* ai = AIOf(mContext.mScene)) ai->SetWeaponAimActive(value != 0);
}

bool cPlayerAIAutoKXRPlayer::IsWeaponModeSet() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    // The member comes back as a general type, so the cast holds only while this id names the
    // weapon manager.
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr && weapons->GetAimMode() != 0;
}

// The held prop's physics kind belongs to the prop behaviours, which do not keep it yet: until they do a
// held prop counts as kind 0, as for the on-foot logic. Its gun's rate, its throw queries and the
// vehicle's user index are answered beside the steps (autokxrsteps.cpp).
int32_t cPlayerAIAutoKXRPlayer::HeldPropPhysicsKind(const cGameActor& actor) const {
    // -1 means empty hands, which keeps it apart from kind 0 for a held prop.
    return HeldProp(actor) != nullptr ? 0 : -1;
}

bool cPlayerAIAutoKXRPlayer::IsAnimEventActive(const cGameActor& actor, uint32_t eventHash) const {
    return actor.HasActiveAnimEvent(eventHash);
}

bool cPlayerAIAutoKXRPlayer::IsGrappled(const cGameActor& actor) const { return actor.GetStatusInfo().mGrappled; }

cDynamicProp* cPlayerAIAutoKXRPlayer::InteractionDispenser(const cGameActor& actor) const {
    cDynamicProp* target = actor.GetStatusInfo().mUseTarget;
    const cDynamicPropExtension* extension = target != nullptr ? target->GetExtension() : nullptr;
    // The actor's use target is returned only if its extension is an item dispenser, so callers
    // can pass the result on to Dispense.
    return extension != nullptr && extension->Is(GAMEOBJECT_ITEM_DISPENSER) ? target : nullptr;
}

cDynamicProp* cPlayerAIAutoKXRPlayer::InteractionActionSpot(const cGameActor& actor) const {
    // The action spots are minigame props (minigames and casino games), not built: no target is one.
    (void)actor;
    return nullptr;
}

void cPlayerAIAutoKXRPlayer::Dispense(cDynamicProp& dispenser, cGameActor& actor) {
    cDynamicPropExtension* extension = dispenser.GetExtension();
    // The type is checked again because any prop may be passed in, and the cast is valid only for
    // an item dispenser. Other props are ignored.
    if (extension != nullptr && extension->Is(GAMEOBJECT_ITEM_DISPENSER))
        static_cast<cItemDispenser*>(extension)->Dispense(&actor);
}

cDynamicProp* cPlayerAIAutoKXRPlayer::MiniGameZoneObject(const cGameActor& actor) const {
    return actor.GetStatusInfo().mMinigameZoneObject;
}

cPlayerAIAutoKXRPlayer* AutoKXRPlayerOf(const cPlayerAI& ai) {
    // The cast relies on the game-show slot holding this class and no other logic. An empty slot
    // comes back as null, so callers must check.
    return static_cast<cPlayerAIAutoKXRPlayer*>(ai.GetLogic(PLAYER_LOGIC_GAME_SHOW));
}
