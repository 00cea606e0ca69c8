// The bike tutorial's own rules: its drivers and their routes, the shading of the points, the join of
// a machine that comes into the running tutorial, and the cinematic that takes the riders off.
#include "source/common/ai/minigamemanager/minigamebiketutorial.h"

#include <cmath>
#include <cstdio>

#include "library/frontendlib/common/femanager.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/vehicleinputtable.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr uint32_t CINEMATIC_ZONE_MASK = 0xFFFF0110u;
constexpr uint32_t RIDE_ZONE_MASK = 0xFFFF0210u;
constexpr uint32_t BIKE_PROP_FLAG = 0x10000u;
constexpr int32_t LEAVE_FOR_CINEMATIC = 4;
constexpr int32_t PROP_ACTION_RELEASE = 8;
constexpr int32_t DRIVEN_PLAYERS[cMiniGameBikeTutorial::NUM_DRIVERS] = {1, 2, 3};
// Paired by index with DRIVEN_PLAYERS, so player 1 takes route 0, player 2 route 2 and player 3
// route 1. Reordering one table alone hands the routes to different drivers.
constexpr int32_t DRIVER_ROUTES[cMiniGameBikeTutorial::NUM_DRIVERS] = {0, 2, 1};


float Clamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

// These starting points fix the shape of each route, because NextTarget derives every later point
// from the current one by mirroring or stepping it. Any route without its own case starts at (10,
// 25).
COORD3 FirstTarget(int32_t route) {
    switch (route) {
        case cMiniGameBikeTutorial::ROUTE_ZIGZAG: return COORD3(-6.0f, 0.0f, -20.0f);
        case cMiniGameBikeTutorial::ROUTE_SWEEP: return COORD3(-10.0f, 0.0f, 17.0f);
        default: return COORD3(10.0f, 0.0f, 25.0f);
    }
}

// The incoming points only select one of two fixed awards and are not scaled: 250 gives 1000 here
// and 100 in Reduced, while 50 gives 100 here and 20 there.
int32_t Boosted(int32_t points) { return points >= 100 ? 1000 : 100; }
int32_t Reduced(int32_t points) { return points >= 100 ? 100 : 20; }

}  // namespace

void cMiniGameBikeTutorial::MakeDrivers() {
    for (int32_t i = 0; i < NUM_DRIVERS; ++i) {
        mDrivers[i].mPlayer = DRIVEN_PLAYERS[i];
        mDrivers[i].mRoute = DRIVER_ROUTES[i];
        mDrivers[i].mTarget = FirstTarget(DRIVER_ROUTES[i]);
    }
}

void cMiniGameBikeTutorial::Reset() {
    cMiniGameLawnmower::Reset();
    MakeDrivers();
}

void cMiniGameBikeTutorial::SwapUniforms() {
    // The value before the tutorial's own is kept once, so a second set keeps the first saved value.
    if (mSavedUniform < 0) mSavedUniform = gConfig.use_nth_uniform;
    gConfig.use_nth_uniform = UNIFORM_SWAP;
}

void cMiniGameBikeTutorial::RestoreUniforms() {
    // A negative mSavedUniform means nothing is saved. Without this test, a second Stop, or one
    // with no swap before it, would write -1 into the config.
    if (mSavedUniform < 0) return;
    gConfig.use_nth_uniform = mSavedUniform;
    mSavedUniform = -1;
}

void cMiniGameBikeTutorial::Setup() {
    SwapUniforms();
    cMiniGameLawnmower::Setup();
    // Assigned after the base Setup so that this limit stands whatever the base has written.
    mTimeLimit = TIME_LIMIT;
    // The droppers run from the start, with no midgame to announce.
    mMidgameSent = 1;
}

void cMiniGameBikeTutorial::Stop() {
    cMiniGameLawnmower::Stop();
    RestoreUniforms();
}

// Every refusal comes before the first member is changed, so a refused join leaves the game as it
// was. The finite test is needed because a NaN would pass both range comparisons. A non-null
// joinData must hold NUM_PLAYERS int32_t scores; null is accepted and leaves mScores alone.
bool cMiniGameBikeTutorial::JoinInProgress(float timeLeft, const void* joinData) {
    // The running game's clock and scores come from another machine: checked before they are taken.
    if (!std::isfinite(timeLeft) || timeLeft < 0.0f || timeLeft > TIME_LIMIT) {
        dbLog("[BikeTutorial] a join with %.2f s left is refused\n", static_cast<double>(timeLeft));
        return false;
    }
    const auto* scores = static_cast<const int32_t*>(joinData);
    if (scores != nullptr) {
        for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
            if (scores[p] < 0) {
                dbLog("[BikeTutorial] a join with a negative score is refused\n");
                return false;
            }
        }
    }
    SwapUniforms();
    mTimeLimit = TIME_LIMIT;
    // The clock counts elapsed time, so the time left is turned round: a join with the whole limit
    // left starts at 0, and one with 0 s left starts at TIME_LIMIT.
    mClock = mTimeLimit - timeLeft;
    if (scores != nullptr)
        for (int32_t p = 0; p < NUM_PLAYERS; ++p) mScores[p] = scores[p];
    // Ranked only after the scores are copied, since AdjustKillPoints reads mScores and mRanking
    // together.
    RankScores(mScores, mRanking);
    FindDroppers();
    FindGates();
    cLawnmowerWorld* world = GetLawnmowerWorld();
    for (int32_t n = 0; n < NUM_PENS && world != nullptr; ++n) {
        char name[32];
        // Prop names count from 1 while pens count from 0, so pen 0 looks for ChainsawBike1.
        std::snprintf(name, sizeof(name), "ChainsawBike%d", n + 1);
        mBikes[n] = world->FindProp(GetScene(), name);
        // A negative index stays in mBikes as the mark of a missing bike, and OnCinematicStart
        // skips on the same test.
        if (mBikes[n] < 0) continue;
        world->SetPropFlag(GetScene(), mBikes[n], BIKE_PROP_FLAG, true);
        world->SetPropColour(GetScene(), mBikes[n], GetColourIndex(GetDisplaySlot(n)));
    }
    cAudioManager::Instance().PostEventByName("MinigameDialWelcome");
    MarkGameShowEventStarted();
    mMidgameSent = 1;
    mState = STATE_RUNNING;
    dbLog("[BikeTutorial] joined with %.2f s left\n", static_cast<double>(timeLeft));
    return true;
}

void cMiniGameBikeTutorial::StartRide() {
    // The bike HUD opens with the ride; neutral until menus: the HUD's content is the game show's.
    cFEManager::GoToScreen("GSBikeTutorial");
    if (cLawnmowerWorld* world = GetLawnmowerWorld()) world->SetZoneMask(GetScene(), RIDE_ZONE_MASK);
    SetBikesVisible(true);
}

bool cMiniGameBikeTutorial::OnHit(tHitInfo& hit) {
    // Any hit with an attacker becomes a kill, written into the caller's hit; one without an
    // attacker keeps its own damage.
    if (hit.mAttacker != nullptr) hit.mDamage = KILL_DAMAGE;
    return false;
}

void cMiniGameBikeTutorial::OnCinematicStart(const cCinematic*) {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr) return;
    cScene* scene = GetScene();
    for (const tDropper& dropper : mDroppers)
        if (dropper.mProp >= 0) world->SetPropHidden(scene, dropper.mProp, true);
    for (int32_t n = 0; n < NUM_PENS; ++n) {
        if (mBikes[n] < 0) continue;
        // The loop index names both the rider and the bike, so player n is taken off mBikes[n]
        // before that bike gets its release action.
        world->EnterExitVehicle(scene, n, mBikes[n], LEAVE_FOR_CINEMATIC);
        world->ActOnProp(scene, mBikes[n], PROP_ACTION_RELEASE);
    }
    world->SetZoneMask(scene, CINEMATIC_ZONE_MASK);
}

// ---- Points ----

int32_t cMiniGameBikeTutorial::AdjustKillPoints(int32_t player, int32_t points) {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    // A null world or an index outside the player range counts as not remote, which lets the tests
    // below pass ranking entries without checking them first.
    const auto remote = [this, world](int32_t p) {
        return world != nullptr && p >= 0 && p < NUM_PLAYERS && world->IsRemotePlayer(GetScene(), p);
    };
    // Player 0 and remote players keep their points unchanged. The range tests also guard the
    // mScores and mRanking lookups further down.
    if (player <= 0 || player >= NUM_PLAYERS || remote(player)) return points;
    if (player == 2) {
        int32_t ahead = 0;
        // Only strictly higher scores count, so a tie does not put the other player ahead.
        for (int32_t other : {0, 1, 3}) ahead += mScores[other] > mScores[2] ? 1 : 0;
        bool boost = false;
        // With scores 50, 300, 200 and 100, only player 1 is ahead of player 2. If mRanking[0] is
        // 1 and that player is local, a kill worth 100 becomes 1000. With two ahead the test turns
        // round and needs a remote player among the first two entries; with three ahead the boost
        // is unconditional, and with none there is no boost.
        if (ahead == 1) boost = mRanking[0] != 0 && !remote(mRanking[0]);
        if (ahead == 2) boost = (mRanking[0] != 0 && remote(mRanking[0])) || (mRanking[1] != 0 && remote(mRanking[1]));
        if (ahead == 3) boost = true;
        return boost ? Boosted(points) : points;
    }
    // Players 1 and 3 keep their points only when far behind the second driver in these standings.
    const bool farBehind = mScores[2] - mScores[player] >= CLOSE_RACE;
    const bool standing = (mRanking[player] == 1 && mRanking[0] == 2) || (mRanking[player] >= 2 && mRanking[3] != 2);
    return farBehind && standing ? points : Reduced(points);
}

// ---- The drivers ----

cMiniGameBikeTutorial::tSteering cMiniGameBikeTutorial::Steer(const COORD3& bike, float heading, const COORD3& target) {
    const float dx = target.x - bike.x, dz = target.z - bike.z;
    // Heading 0 points along +z, hence dx before dz. The wrap matters where angles meet at half a
    // turn: a bearing of -3.0 against a heading of 3.0 subtracts to -6.0, although the directions
    // are only about 0.28 apart.
    const float error = WrapAngle(std::atan2(dx, dz) - heading);
    const float size = std::fabs(error);
    tSteering out;
    // Below the smallest error the bike runs straight. The gentle gain needs both a small error
    // and a distant target, so close to the target even a small error is steered with the sharp
    // gain.
    if (size < NO_STEER_ERROR)
        out.mSteer = 0.0f;
    else if (size < GENTLE_ERROR && dx * dx + dz * dz > GENTLE_DISTANCE * GENTLE_DISTANCE)
        out.mSteer = Clamp(-error * GENTLE_GAIN, -1.0f, 1.0f);
    else
        out.mSteer = Clamp(-error * SHARP_GAIN, -1.0f, 1.0f);
    out.mBrake = size > BRAKE_ERROR ? BRAKE : 0.0f;
    return out;
}

// Moves the target in place, so each route is endless and needs no list of points.
void cMiniGameBikeTutorial::NextTarget(tDriver& driver) {
    COORD3& target = driver.mTarget;
    switch (driver.mRoute) {
        // Swaps between two opposite points, (10, 25) and (-10, -25).
        case ROUTE_BACK_AND_FORTH:
            target.x = -target.x;
            target.z = -target.z;
            break;
        case ROUTE_SWEEP:
            target.z = -target.z;
            target.x += SWEEP_STEP;
            // Past the edge, x jumps back to the opposite side instead of reversing, so the sweep
            // always advances in the same direction.
            if (target.x > SWEEP_EDGE) target.x = -SWEEP_EDGE;
            break;
        case ROUTE_ZIGZAG:
            target.x = -target.x;
            target.z += mZigzagStep;
            // The turn affects the next step only, so the target just set may lie beyond the edge.
            // The step belongs to the game and not to the driver, so drivers sharing this route
            // would share its direction.
            if (std::fabs(target.z) > ZIGZAG_EDGE) mZigzagStep = -mZigzagStep;
            break;
        default: break;
    }
}

void cMiniGameBikeTutorial::DriveAll() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    cScene* scene = GetScene();
    if (world == nullptr || scene == nullptr) return;
    tVehicleInputTable& inputs = scene->GetVehicleInputTable();
    for (tDriver& driver : mDrivers) {
        if (!world->HasPlayer(scene, driver.mPlayer) || world->IsRemotePlayer(scene, driver.mPlayer)) continue;
        COORD3 at;
        float heading = 0.0f;
        // A driver who is not on a bike is passed over with the target kept, so the route resumes
        // where it stopped.
        if (!world->GetRiddenBike(scene, driver.mPlayer, &at, &heading)) continue;
        const tSteering steering = Steer(at, heading, driver.mTarget);
        inputs.SetPlayerInputs(driver.mPlayer, steering.mSteer, 0.0f, THROTTLE, steering.mBrake);
        // Logs once per target, as mLogged is cleared when the target is reached. The values are
        // read back from the input table, so the line shows what was stored there.
        if (!driver.mLogged) {
            driver.mLogged = true;
            dbLog("[BikeTutorial] driver %d: steer %.2f, throttle %.2f, brake %.2f towards (%.1f, %.1f)\n", driver.mPlayer,
                  static_cast<double>(inputs.mPlayerSteer[driver.mPlayer]),
                  static_cast<double>(inputs.mPlayerThrottle[driver.mPlayer]),
                  static_cast<double>(inputs.mPlayerBrake[driver.mPlayer]), static_cast<double>(driver.mTarget.x),
                  static_cast<double>(driver.mTarget.z));
        }
        // Height counts here although Steer ignores it, so a bike above or below the target must
        // be closer on the ground to reach it. The new target is steered for from the next call.
        const float dx = at.x - driver.mTarget.x, dy = at.y - driver.mTarget.y, dz = at.z - driver.mTarget.z;
        if (dx * dx + dy * dy + dz * dz < REACHED * REACHED) {
            NextTarget(driver);
            driver.mLogged = false;
        }
    }
}

void cMiniGameBikeTutorial::UpdatePlay() {
    cMiniGameLawnmower::UpdatePlay();
    // Only the host or an offline machine writes the drivers' inputs; other machines in a session
    // run just the base update.
    if (IsHostOrOffline()) DriveAll();
}
