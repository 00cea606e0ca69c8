// The wheelbarrow's rules: the loads recorded from the pushers, the batches that burn in the scoring
// area and their points, the carried list and the tip time the zombie logic reads, the gates' swing and
// the boost meter.
#include "source/common/ai/minigamemanager/minigamewheelbarrow.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Runs the wheelbarrow game as a chain from actor updates to points. OnActorUpdate asks the world
// for a pushed load and RecordLoad copies it into the pusher's batch and the carried list;
// UpdatePlay then ages the batches, burns them through BurnLoad inside their time window, swings
// the gates and moves the boost meter. Setup has to run before play, since it finds the gates and
// the scoring area, and Cleanup after it, to give back the zombie attack setting. The world
// pointer may be null, in which case the arena's part of a step is skipped.
cWheelbarrowWorld* gWheelbarrowWorld = nullptr;

constexpr const char* WAREHOUSE = "Headache_warehouse";
constexpr const char* SCORING_AREA = "ScoringArea_All";
// The points on top of 200 a zombie, by the count burned in one step.
constexpr int32_t BONUS[cMiniGameWheelbarrow::NUM_BATCH_SLOTS + 1] = {0, 0, 100, 200, 300, 400, 600, 800, 1000};
// Both rotations have unit length, as Slerp expects. Their dot product is about 0.42, a half angle
// of 65 degrees, so the gates turn through about 130 degrees.
constexpr QUAT GATE_CLOSED(0.0f, 0.966f, -0.259f, 0.0f);
constexpr QUAT GATE_OPEN(0.0f, 0.643f, 0.766f, 0.0f);
// The row of fire along the scoring area's edge.
constexpr float FIRE_FIRST_X = -8.25f;
// With ten fires the row runs from -8.25 to 9 * 1.8 - 8.25 = 7.95 on x.
constexpr float FIRE_STEP_X = 1.8f;
constexpr float FIRE_Y = -2.5f;
constexpr float FIRE_Z = 17.0f;

float Clamp01(float t) { return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t; }

}  // namespace

void SetWheelbarrowWorld(cWheelbarrowWorld* world) { gWheelbarrowWorld = world; }
cWheelbarrowWorld* GetWheelbarrowWorld() { return gWheelbarrowWorld; }

// ---- Points ----

int32_t cMiniGameWheelbarrow::GetBonus(int32_t count) {
    // The screen passes its own count: one beyond the table earns nothing.
    return count >= 0 && count <= NUM_BATCH_SLOTS ? BONUS[count] : 0;
}

// Three zombies burned together pay 3 * 200 + 200 = 800 and a full load of eight pays 1600 + 1000
// = 2600. A count outside 0..8 pays nothing at all, not even the base points.
int32_t cMiniGameWheelbarrow::GetPointsForZombies(int32_t count) {
    if (count < 0 || count > NUM_BATCH_SLOTS) return 0;
    return POINTS_PER_ZOMBIE * count + GetBonus(count);
}

int32_t cMiniGameWheelbarrow::PickZombieBodyType() { return PickTwoBodyType(); }

// ---- Lifecycle ----

void cMiniGameWheelbarrow::Reset() {
    cMiniGameInterface::Reset();
    ResetOwn();
}

// Setting the swing time to 0 is what makes the gates swing again in the next game. The batches
// are left to Setup, and the boost fields are left alone so that the meter carries over.
void cMiniGameWheelbarrow::ResetOwn() {
    for (tCarried& carried : mCarried) carried = tCarried{};
    mSwingFrom = GATE_CLOSED;
    mSwingTo = GATE_OPEN;
    mSwingTime = 0.0f;
    mScored = 0;
    mTipTime = 0.0f;
}

void cMiniGameWheelbarrow::Setup() {
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    cScene* scene = GetScene();
    if (world != nullptr) world->CreateZombies(scene, WAREHOUSE, POPULATION);
    // Only the wheelbarrow's own fields start again here: the shared reset would take the begun game
    // back to idle, and it would never reach its intro.
    ResetOwn();
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr) tracker->SetMinigameValue(TRACKER_VALUE);
    int32_t gates = 0;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        mBatches[player] = tBatch{};
        mGates[player] = -1;
        if (world == nullptr) continue;
        const char* colour = ColourName(GetDisplaySlot(player));
        char name[32];
        if (world->IsSlotEmptyOnHost(scene, player)) {
            std::snprintf(name, sizeof(name), "wheelbarrow_%s", colour);
            world->RemoveWheelbarrow(scene, name);
        }
        std::snprintf(name, sizeof(name), "gate_%s", colour);
        mGates[player] = world->FindGate(scene, name);
        gates += mGates[player] >= 0 ? 1 : 0;
    }
    bool seated = false;
    if (world != nullptr) {
        mScoringArea = world->FindScoringArea(scene, SCORING_AREA);
        for (int32_t k = 0; k < NUM_FIRES; ++k)
            world->SpawnEffect(scene, FIRE_EFFECT, COORD3(static_cast<float>(k) * FIRE_STEP_X + FIRE_FIRST_X, FIRE_Y, FIRE_Z));
        char name[32];
        std::snprintf(name, sizeof(name), "wheelbarrow_%s", ColourName(LocalPlayer()));
        seated = world->SeatLocalPlayer(scene, name);
    } else {
        mScoringArea = -1;
    }
    // The old setting is kept for Cleanup to restore. A second Setup before Cleanup would save the
    // 1 written below and lose the real value.
    mSavedAttackDisabled = gConfig.zombie_attack_disabled;
    gConfig.zombie_attack_disabled = 1;
    dbLog("[Wheelbarrow] set up: %d gates, scoring area %s, the local player %s\n", gates,
          mScoringArea >= 0 ? "found" : "missing", seated ? "on his wheelbarrow" : "on foot");
}

void cMiniGameWheelbarrow::Cleanup() { gConfig.zombie_attack_disabled = mSavedAttackDisabled; }

// ---- The loads ----

void cMiniGameWheelbarrow::OnActorUpdate(cGameActor* actor, tAIWord) {
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    cWheelbarrowWorld::tLoad load;
    if (world == nullptr || actor == nullptr || !world->GetLoad(GetScene(), actor, &load)) return;
    RecordLoad(load);
    // The time is set afresh at each such update, so it runs down from 0.9 s only once no loaded
    // pusher faces forward.
    if (world->FacesForward(actor)) mTipTime = TIP_SECONDS;
}

void cMiniGameWheelbarrow::RecordLoad(const cWheelbarrowWorld::tLoad& load) {
    // Without a pushing player there is no batch to arm.
    if (load.mPusher < 0 || load.mPusher >= NUM_PLAYERS) return;
    tBatch& batch = mBatches[load.mPusher];
    if (!batch.mActive) dbLog("[Wheelbarrow] player %d's batch armed with %d zombies\n", load.mPusher, load.mCount);
    // Seeing the load again does not touch mTime: the burn window counts from the first sighting.
    // Once UpdatePlay clears the batch, a load still being pushed arms a new one from 0.
    batch.mActive = 1;
    // The seats come from item data: no more than the batch's eight are recorded.
    const int32_t count = load.mCount < NUM_BATCH_SLOTS ? load.mCount : NUM_BATCH_SLOTS;
    int32_t entry = 0;
    // Slots past the count keep what an earlier sighting put there until the batch is cleared.
    for (int32_t j = 0; j < count; ++j) {
        batch.mZombies[j] = load.mZombies[j];
        while (entry < NUM_CARRIED && mCarried[entry].mZombie >= 0) ++entry;
        // A full carried list drops the sighting, but the zombie is already in the batch and can
        // still burn.
        if (entry >= NUM_CARRIED) continue;
        mCarried[entry].mZombie = load.mZombies[j];
        mCarried[entry].mTimeLeft = CARRIED_SECONDS;
    }
}

bool cMiniGameWheelbarrow::IsZombieNotCarried(int32_t zombie) const {
    for (const tCarried& carried : mCarried)
        if (carried.mZombie >= 0 && carried.mZombie == zombie) return false;
    return true;
}

// Runs for every player's batch on each machine, so the fires and burn counts are made for all of
// them, while points go to the local player alone. The world's ZOMBIE_READY answer keeps a zombie
// from paying again in the next frame.
void cMiniGameWheelbarrow::BurnLoad(int32_t player) {
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    if (world == nullptr || player < 0 || player >= NUM_PLAYERS) return;
    cScene* scene = GetScene();
    const tBatch& batch = mBatches[player];
    int32_t points = 0;
    int32_t burned = 0;
    // RecordLoad fills from slot 0, so the first negative entry ends the load.
    for (int32_t j = 0; j < NUM_BATCH_SLOTS && batch.mZombies[j] >= 0; ++j) {
        COORD3 at;
        // A zombie already burning scored when it was set alight.
        if (world->GetZombie(scene, batch.mZombies[j], &at) != cWheelbarrowWorld::ZOMBIE_READY) continue;
        if (mScoringArea < 0 || !world->InScoringArea(scene, mScoringArea, at)) continue;
        world->SetOnFire(scene, batch.mZombies[j], BURN_VALUE);
        world->CountBurn(scene, player);
        points += POINTS_PER_ZOMBIE;
        ++burned;
    }
    if (burned > 0) dbLog("[Wheelbarrow] player %d's batch burned %d zombies\n", player, burned);
    if (player != LocalPlayer() || points <= 0) return;
    mScored = 1;
    // The bonus goes by the zombies burned in this one call. Five at once pay 1000 + 400 = 1400,
    // but three now and two a frame later pay 800 + 500 = 1300.
    points += GetBonus(burned);
    AddPoints(player, GetScore(player) + points, points);
}

// ---- The frame ----

void cMiniGameWheelbarrow::UpdatePlay() {
    if (!IsPlaying()) return;
    const float dt = GetClockStep();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        tBatch& batch = mBatches[player];
        if (!batch.mActive) continue;
        batch.mTime += dt;
        // The burn comes before the expiry test, so even a long frame that jumps from 0.4 s to 2.1
        // s burns the load once before the batch is cleared.
        if (batch.mTime > BURN_FROM) BurnLoad(player);
        if (batch.mTime > BURN_UNTIL) batch = tBatch{};
    }
    UpdateGates(dt);
    for (tCarried& carried : mCarried) {
        if (carried.mZombie < 0) continue;
        carried.mTimeLeft -= dt;
        if (carried.mTimeLeft < 0.0f) carried = tCarried{};
    }
    if (mTipTime > 0.0f) mTipTime -= dt;
    UpdateBoost(dt);
}

// The factor 4 maps the 0.25 s swing onto 0..1: at 0.1 s the gates are at 0.4 of the way. The
// clamp makes the last step land on the open rotation, and FinishGate is called in that step only,
// as later calls return at once.
void cMiniGameWheelbarrow::UpdateGates(float dt) {
    if (mSwingTime >= SWING_SECONDS) return;
    mSwingTime += dt;
    const QUAT rotation = QUAT::Slerp(mSwingFrom, mSwingTo, Clamp01(4.0f * mSwingTime));
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    if (world == nullptr) return;
    const bool done = mSwingTime >= SWING_SECONDS;
    for (int32_t gate : mGates) {
        if (gate < 0) continue;
        world->SetGateRotation(GetScene(), gate, rotation);
        if (done) world->FinishGate(GetScene(), gate);
    }
    if (done) dbLog("[Wheelbarrow] the gates are open\n");
}

// A full meter lasts 2 s of boosting and an empty one takes 4 s to refill. While mBoosting is set
// neither the delay nor the refill moves, even at an empty meter, so the 1 s pause begins only
// after StopBoost.
void cMiniGameWheelbarrow::UpdateBoost(float dt) {
    if (mBoosting) {
        cWheelbarrowWorld* world = GetWheelbarrowWorld();
        if (mBoostMeter > 0.0f && world != nullptr && world->LocalPlayerBoosts(GetScene())) {
            mBoostMeter -= BOOST_DRAIN * dt;
            if (mBoostMeter < 0.0f) mBoostMeter = 0.0f;
        }
        return;
    }
    if (mBoostDelay > 0.0f) {
        mBoostDelay -= dt;
        if (mBoostDelay < 0.0f) mBoostDelay = 0.0f;
    }
    if (mBoostDelay <= 0.0f && mBoostMeter < 1.0f) {
        mBoostMeter += BOOST_REFILL * dt;
        if (mBoostMeter > 1.0f) mBoostMeter = 1.0f;
    }
}

bool cMiniGameWheelbarrow::CanBoost() const {
    cWheelbarrowWorld* world = GetWheelbarrowWorld();
    // The exact comparison with 0 works because UpdateBoost clamps a drained meter to 0.0.
    if (world != nullptr && world->LocalPushesBoostingWheelbarrow(GetScene())) return mBoostMeter != 0.0f;
    return mBoostMeter > BOOST_START_ABOVE;
}

void cMiniGameWheelbarrow::StartBoost() {
    mBoosting = 1;
    mBoostDelay = BOOST_DELAY;
}

int32_t cMiniGameWheelbarrow::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
