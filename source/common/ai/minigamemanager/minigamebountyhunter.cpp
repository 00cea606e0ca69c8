// The bounty hunter's rules: the host's waves and pit arrivals, the seeded placement of a wave on every
// machine, the jackpot meter and target, the twelve shield barriers and the local player's kills.
#include "source/common/ai/minigamemanager/minigamebountyhunter.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// A plain pointer that nothing here deletes, so whoever installs the world keeps owning it. It is
// null until SetBountyHunterWorld is called, and the minigame's methods test for that before they
// use it.
cBountyHunterWorld* gBountyHunterWorld = nullptr;

constexpr int32_t TRACKER_VALUE = 1;
// Uniform draws from this stream, and UpdateWaves puts the state of stream 0 into the wave event.
// The two have to name the same stream for that state to describe the draws SpawnWave makes.
constexpr int32_t WAVE_STREAM = 0;

// A draw of stream 0 in [0, 1).
float Uniform() { return static_cast<float>(static_cast<double>(Rand(WAVE_STREAM)) / (RandMax(WAVE_STREAM) + 1.0)); }

// Keeps a barrier's height between its two ends when a frame's step carries the progress past the
// half second.
float Clamp01(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

// The heading is in radians.
struct tSurvivor {
    const char* mName;
    COORD3 mPosition;
    float mHeading;
};
// Read with the heading convention of SpawnWave, where 0 looks along +z, the four stand back to
// back around x 0.2, z 3.5: the one at z 4.5 looks along +z and the one at x 1.0 along +x.
const tSurvivor SURVIVORS[] = {
    {"srv_dean", {0.2f, 1.8f, 2.5f}, 3.14f},
    {"srv_gordon", {0.2f, 1.8f, 4.5f}, 0.0f},
    {"srv_jeanna", {1.0f, 1.8f, 3.5f}, 1.5f},
    {"srv_kenneth", {-0.5f, 1.8f, 3.5f}, 4.7f},
};

}  // namespace

void SetBountyHunterWorld(cBountyHunterWorld* world) { gBountyHunterWorld = world; }
cBountyHunterWorld* GetBountyHunterWorld() { return gBountyHunterWorld; }

// ---- Lifecycle ----

void cMiniGameBountyHunter::Reset() {
    cMiniGameInterface::Reset();
    // At zero the wave timer runs out on the first host frame, so the first wave does not wait a
    // second.
    mWaveTimer = 0.0f;
    mBonusTimer = 0.0f;
    // A fresh tSpawnPoint has its slots at -1. Zeroed slots would read as zombie index 0 and leave
    // no free place.
    for (tSpawnPoint& point : mSpawnPoints) point = tSpawnPoint{};
    for (auto& player : mBarriers)
        for (tBarrier& barrier : player) barrier = tBarrier{};
    mJackpotMeter = 0;
    mJackpotActive = false;
    mHasJackpot = false;
    mHasPit = false;
    mPitCentre = COORD3(0.0f, 0.0f, 0.0f);
    // A negative budget makes UpdateWaves work it out again. The saved zombie radius and terrain
    // scan are left alone here, because Cleanup still needs them.
    mBudget = -1;
    mNumAnnounced = 0;
}

void cMiniGameBountyHunter::Setup() {
    // The global tuning value is saved before it is overwritten. Setup has to be paired with
    // Cleanup: a second Setup in between would save the minigame's own 100 as the value to put
    // back.
    mSavedZombieRadius = gZombieTuningValues.mZombieRadius;
    gZombieTuningValues.mZombieRadius = ZOMBIE_RADIUS;
    cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
        tracker->SetMinigameValue(TRACKER_VALUE);
    // Saved before the early return below, so Cleanup has a valid value to restore even when there
    // is no arena.
    mSavedTerrainScan = gConfig.zombie_disable_terrain_scan != 0;
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (world == nullptr) {
        dbLog("[BountyHunter] no arena to play in\n");
        gConfig.zombie_disable_terrain_scan = 1;
        return;
    }
    cScene* scene = GetScene();
    // Without a pit the centre stays at the origin from Reset. Zombies then face the origin when
    // they are created and UpdatePitArrivals does nothing.
    mHasPit = world->FindPit(scene, &mPitCentre);
    // The arena's objects come from its level data: a missing one is said and the game goes on without it.
    if (!mHasPit) {
        dbLog("[BountyHunter] mPit: no \"thepit\" in the arena\n");
    } else {
        world->AttractToPit(scene);
    }
    mWaveTimer = 0.0f;
    // The first flowers become due at a random moment from 0 to just under 5 seconds, and come
    // with the first wave after that.
    mBonusTimer = Uniform() * FIRST_BONUS_SECONDS;
    int32_t points = 0;
    for (int32_t n = 0; n < NUM_SPAWN_POINTS; ++n) {
        tSpawnPoint& point = mSpawnPoints[n];
        point = tSpawnPoint{};
        // The arena numbers its points from 1 and the array from 0. A point that is not found
        // keeps its place in the array, and SpawnWave passes over it.
        point.mFound = world->FindSpawnPoint(scene, n + 1, &point.mPosition);
        points += point.mFound ? 1 : 0;
    }
    int32_t barriers = 0;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        world->HoldPlayerBlend(scene, player);
        for (int32_t b = 0; b < NUM_BARRIERS; ++b) {
            tBarrier& barrier = mBarriers[player][b];
            barrier = tBarrier{};
            barrier.mFound = world->FindBarrier(scene, player, b + 1);
            // The message gives the indices from 0, while the barrier asked for is b + 1:
            // mBarriers[2][0] is player 2's barrier 1.
            if (!barrier.mFound) dbLog("[BountyHunter] mBarriers[%d][%d].mBarrier: Missing barrier prop\n", player, b);
            // Only the middle barrier of each player sounds.
            barrier.mSound = b == 1;
            barriers += barrier.mFound ? 1 : 0;
        }
    }
    mHasJackpot = world->PrepareJackpot(scene);
    const int32_t local = LocalPlayer();
    if (!world->ArmPlayer(scene, GetColourIndex(local))) dbLog("[BountyHunter] no \"MinigameSniper\" to arm the player\n");
    // Only the host or a lone machine makes the survivors; the other machines skip this step.
    if (IsHostOrOffline())
        for (const tSurvivor& survivor : SURVIVORS)
            world->SpawnSurvivor(scene, survivor.mName, survivor.mPosition, survivor.mHeading);
    gConfig.zombie_disable_terrain_scan = 1;
    dbLog("[BountyHunter] set up: pit %s, %d spawn points, %d barriers, jackpot %s\n", mHasPit ? "found" : "missing",
          points, barriers, mHasJackpot ? "found" : "missing");
}

void cMiniGameBountyHunter::Cleanup() {
    // Puts back the two global settings changed in Setup, which outlive this object. Without this,
    // later play would keep the minigame's radius and scan setting.
    gZombieTuningValues.mZombieRadius = mSavedZombieRadius;
    gConfig.zombie_disable_terrain_scan = mSavedTerrainScan ? 1 : 0;
}

// ---- The frame ----

void cMiniGameBountyHunter::UpdatePlay() {
    const float dt = GetClockStep();
    // Waves and pit arrivals are decided on the host alone. The jackpot target and the barriers
    // are moved on each machine from its own state, which the event handlers below change.
    const bool host = IsHostOrOffline();
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (host) UpdateWaves(dt);
    if (mJackpotActive && world != nullptr) world->FollowMechanism(GetScene());
    UpdateBarriers(dt);
    if (host) UpdatePitArrivals();
}

void cMiniGameBountyHunter::UpdateWaves(float dt) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (mBudget < 0) {
        // 150 less the margin of 10 gives 140, which the next line cuts to 138. It is worked out
        // once and then kept until Reset.
        mBudget = ZOMBIE_LIMIT - BUDGET_MARGIN;
        if (mBudget > MAX_BUDGET) mBudget = MAX_BUDGET;
    }
    mWaveTimer -= dt;
    mBonusTimer -= dt;
    if (mWaveTimer > 0.0f) return;
    // The timer restarts at a full second and drops any overshoot, so a long frame causes one wave
    // and not several to catch up.
    mWaveTimer = WAVE_SECONDS;
    bool flowers = false;
    // The bonus timer is tested only when a wave is due. With waves 1 second apart and 1.5 seconds
    // between bonuses, it has 0.5 left at the next wave and has run out at the one after, so about
    // every second wave brings flowers.
    if (mBonusTimer <= 0.0f) {
        flowers = true;
        mBonusTimer = BONUS_SECONDS;
    }
    const int32_t count = world != nullptr ? world->GetZombieCount(GetScene()) : 0;
    // With 130 zombies alive 8 places are free, though SpawnWave still makes at most one per spawn
    // point, so 6. A count above the budget gives 0, and the event is sent all the same.
    int32_t free = mBudget - count;
    if (free < 0) free = 0;
    cMinigameBountyHunterBroadcastEvent wave;
    // The states are read at the moment of sending, before any draw for this wave. SpawnWave takes
    // its offsets from stream 0, so starting from the same state repeats the same offsets,
    // provided the same points are open.
    wave.SetWave(free, flowers, static_cast<int32_t>(GetRandState(0)), static_cast<int32_t>(GetRandState(1)));
    BroadcastMiniGameEvent(GetScene(), wave, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cMiniGameBountyHunter::UpdateBarriers(float dt) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    cScene* scene = GetScene();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        for (int32_t b = 0; b < NUM_BARRIERS; ++b) {
            tBarrier& barrier = mBarriers[player][b];
            // A missing barrier is skipped.
            if (!barrier.mFound) continue;
            // One cycle lasts about 4 seconds: half a second rising, 3 seconds up, half a second
            // falling. RaiseBarriers starts it and BARRIER_DOWN ends it.
            switch (barrier.mState) {
                case BARRIER_RISING:
                    barrier.mProgress += dt;
                    // The factor 2 makes the rise take half a second. At progress 0.25 the height
                    // is 6.338 + 1.68 * 0.5 = 7.178, and from 0.5 on it stays at 8.018.
                    if (world != nullptr)
                        world->SetBarrierHeight(scene, player, b + 1,
                                                BARRIER_BASE + BARRIER_RISE * Clamp01(2.0f * barrier.mProgress));
                    if (barrier.mProgress >= 0.5f) {
                        barrier.mState = BARRIER_UP;
                        barrier.mUpTime = BARRIER_UP_SECONDS;
                    }
                    break;
                case BARRIER_UP:
                    barrier.mUpTime -= dt;
                    if (barrier.mUpTime > 0.0f) break;
                    // Falling measures its own half second from zero. With the progress left over
                    // from rising, the barrier would drop to its base in a single frame.
                    barrier.mProgress = 0.0f;
                    barrier.mState = BARRIER_FALLING;
                    if (barrier.mSound && world != nullptr)
                        world->PlayBarrierSound(scene, player, b + 1, "MgBountyShieldDown");
                    break;
                case BARRIER_FALLING:
                    barrier.mProgress += dt;
                    // The rise run backwards: 8.018 at progress 0, 7.178 at 0.25 and the base
                    // height at 0.5, written before the state becomes down.
                    if (world != nullptr)
                        world->SetBarrierHeight(scene, player, b + 1,
                                                BARRIER_BASE + BARRIER_RISE * Clamp01(1.0f - 2.0f * barrier.mProgress));
                    if (barrier.mProgress >= 0.5f) barrier.mState = BARRIER_DOWN;
                    break;
                default: break;
            }
        }
    }
}

void cMiniGameBountyHunter::UpdatePitArrivals() {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    // Without the pit no arrival is tested.
    if (!mHasPit || world == nullptr) return;
    int32_t inPit[MAX_ARRIVALS];
    const int32_t n = world->CollectPitArrivals(GetScene(), inPit, MAX_ARRIVALS);
    // A zombie is announced once while it stays in the pit; one that left may count again.
    int32_t kept = 0;
    // Drops the announced zombies that are no longer in the pit, in place: kept never runs ahead
    // of a, so no unread entry is overwritten. With 4 and 7 announced and 7 and 9 in the pit, 7 is
    // kept and only 9 is sent below.
    for (int32_t a = 0; a < mNumAnnounced; ++a)
        for (int32_t i = 0; i < n; ++i)
            if (inPit[i] == mAnnounced[a]) {
                mAnnounced[kept++] = mAnnounced[a];
                break;
            }
    mNumAnnounced = kept;
    for (int32_t i = 0; i < n; ++i) {
        bool known = false;
        for (int32_t a = 0; a < mNumAnnounced && !known; ++a) known = mAnnounced[a] == inPit[i];
        if (known) continue;
        // Remembered before sending, so the next frame finds it known. The bound keeps the write
        // inside the array.
        if (mNumAnnounced < MAX_ARRIVALS) mAnnounced[mNumAnnounced++] = inPit[i];
        Send(EVENT_PIT, inPit[i]);
    }
}

// ---- The events ----

void cMiniGameBountyHunter::SpawnWave(int32_t budget, bool flowers) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (world == nullptr) return;
    cScene* scene = GetScene();
    int32_t remaining = budget;
    int32_t made = 0;
    // Points are served in order, so a small budget favours the low numbers: with 2 free, only the
    // first two open points get a zombie.
    for (int32_t n = 0; n < NUM_SPAWN_POINTS && remaining > 0; ++n) {
        tSpawnPoint& point = mSpawnPoints[n];
        if (!point.mFound || point.mNumZombies >= MAX_ORDINARY) continue;
        // The body type and both offsets are drawn before the zombie is made, so a failed creation
        // uses as many draws as a successful one. Changing the order of the draws would change the
        // outcome for a given random state.
        const int32_t bodyType = PickZombieBodyType();
        const float dx = Uniform() - 0.5f;
        const float dz = Uniform() - 0.5f;
        const COORD3 at(point.mPosition.x + dx, point.mPosition.y, point.mPosition.z + dz);
        // The x difference comes first, so heading 0 looks along +z. It is taken from the shifted
        // position, not from the centre of the spawn point.
        const float heading = std::atan2(mPitCentre.x - at.x, mPitCentre.z - at.z);
        const int32_t zombie = world->CreateZombie(scene, bodyType, at, heading);
        // Counted before the result is known, so a failed creation also uses up a place in the
        // budget.
        --remaining;
        if (zombie < 0) {
            dbLog("[BountyHunter] zombie: Failed to create zombie! (body type %d)\n", bodyType);
            continue;
        }
        ++made;
        // A point that already has its 2 flower carriers adds an ordinary zombie in a flower wave.
        if (flowers && point.mNumFlowers < MAX_FLOWERS) {
            world->AttachFlower(scene, zombie);
            for (int32_t& slot : point.mFlowers)
                if (slot < 0) {
                    slot = zombie;
                    break;
                }
            ++point.mNumFlowers;
        } else {
            for (int32_t& slot : point.mZombies)
                if (slot < 0) {
                    slot = zombie;
                    break;
                }
            ++point.mNumZombies;
        }
    }
    if (made > 0) dbLog("[BountyHunter] wave of %d from the spawn points%s\n", made, flowers ? " with flowers" : "");
}

int32_t cMiniGameBountyHunter::RemoveFromSpawnPoints(int32_t zombie) {
    // -1 marks a free slot, so a search for it would match an empty place and take one off a count
    // that never included it.
    if (zombie < 0) return ORDINARY_VALUE;
    for (tSpawnPoint& point : mSpawnPoints) {
        for (int32_t& slot : point.mFlowers)
            if (slot == zombie) {
                // Slot and count change together, which SpawnWave relies on to find room. A second
                // call for the same zombie finds nothing and returns 100.
                slot = -1;
                --point.mNumFlowers;
                return FLOWER_VALUE;
            }
        for (int32_t& slot : point.mZombies)
            if (slot == zombie) {
                slot = -1;
                --point.mNumZombies;
                return ORDINARY_VALUE;
            }
    }
    return ORDINARY_VALUE;
}

bool cMiniGameBountyHunter::MeterCounts() const {
    // Below full only: once the jackpot is up, further arrivals neither add to the meter nor
    // announce it again.
    return mJackpotMeter < METER_FULL && mBarriers[0][0].mState == BARRIER_DOWN && mBarriers[1][0].mState == BARRIER_DOWN;
}

bool cMiniGameBountyHunter::AnnouncerTime() const {
    // Both sides are cut to whole seconds: with 9.2 seconds left 9 > 8 holds, with 8.9 left 8 > 8
    // does not.
    return static_cast<int32_t>(mTimeLimit - mClock) > static_cast<int32_t>(ANNOUNCER_SECONDS);
}

void cMiniGameBountyHunter::OnPitArrival(int32_t zombie) {
    if (cBountyHunterWorld* world = GetBountyHunterWorld()) world->SetZombieHeld(GetScene(), zombie, false);
    // Done before the host test, so the slot is freed on each machine that handles the arrival,
    // not just on the one that keeps the meter.
    const int32_t value = RemoveFromSpawnPoints(zombie);
    dbLog("[BountyHunter] zombie %d reached the pit for %d\n", zombie, value);
    if (!IsHostOrOffline() || !MeterCounts()) return;
    // From empty it takes 25 ordinary zombies or 5 flower carriers. At 2400 a flower carrier would
    // make 2900, which is cut to 2500 below.
    mJackpotMeter += value;
    if (mJackpotMeter < METER_FULL) return;
    // The meter stays full until a jackpot hit empties it.
    mJackpotMeter = METER_FULL;
    Send(EVENT_JACKPOT_APPEARS, 0);
}

void cMiniGameBountyHunter::OnJackpotAppears() {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    cScene* scene = GetScene();
    if (world != nullptr) world->PostAVEvent(scene, AV_EVENT_JACKPOT_APPEARS, NO_PLAYER);
    mJackpotActive = true;
    if (world != nullptr) world->SwitchMechanism(scene, true);
    if (AnnouncerTime()) cAudioManager::Instance().PostEventByName("MinigameJackpotAppears");
    dbLog("[BountyHunter] the jackpot appears\n");
}

bool cMiniGameBountyHunter::OnJackpotHit(int32_t player) {
    // The first hit handled takes the jackpot down, so a later one for the same jackpot ends here.
    // The range check also guards the player index used below.
    if (!mJackpotActive || player < 0 || player >= NUM_PLAYERS) {
        dbLog("[BountyHunter] a jackpot hit for player %d with no jackpot up, ignored\n", player);
        return false;
    }
    cBountyHunterWorld* world = GetBountyHunterWorld();
    cScene* scene = GetScene();
    if (world != nullptr) world->PostAVEvent(scene, AV_EVENT_JACKPOT_HIT, player);
    mJackpotActive = false;
    mJackpotMeter = 0;
    if (world != nullptr) world->SwitchMechanism(scene, false);
    // The hitter's own shields stay as they are. The first barrier stands for its player's three,
    // as they are raised together, and shields already moving or up are not restarted.
    for (int32_t other = 0; other < NUM_PLAYERS; ++other)
        if (other != player && mBarriers[other][0].mState == BARRIER_DOWN) RaiseBarriers(other);
    if (AnnouncerTime()) cAudioManager::Instance().PostAudioEvent("MinigameJackpotHit", "minigamePlayer", player);
    cAudioManager::Instance().PostAudioEvent("CrowdYeah", "Type", 2);
    dbLog("[BountyHunter] player %d hit the jackpot\n", player);
    return true;
}

void cMiniGameBountyHunter::RaiseBarriers(int32_t player) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    for (int32_t b = 0; b < NUM_BARRIERS; ++b) {
        tBarrier& barrier = mBarriers[player][b];
        barrier.mProgress = 0.0f;
        barrier.mState = BARRIER_RISING;
        if (barrier.mSound && barrier.mFound && world != nullptr)
            world->PlayBarrierSound(GetScene(), player, b + 1, "MgBountyShieldUp");
    }
}

// ---- Kills and hits ----

void cMiniGameBountyHunter::OnZombieKilled(cGameActor* killer, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (zombie == nullptr || world == nullptr) return;
    cScene* scene = GetScene();
    const int32_t index = zombie->GetZombieIndex();
    world->SetZombieHeld(scene, index, false);
    // Read before PopFlower and before the zombie leaves its lists, as the points, the sound and
    // the pop depend on it.
    const bool flower = world->HasFlower(scene, index);
    const int32_t local = LocalPlayer();
    // Each machine scores only its own player's kills, so a kill by another player adds nothing
    // here. AddPoints takes the new total and then the gain.
    if (killer != nullptr && scene != nullptr && killer == scene->GetPlayer(local)) {
        const int32_t points = flower ? FLOWER_VALUE : ORDINARY_VALUE;
        if (flower) world->PlayFlowerSound(scene, index, "MgBonusZombiePop");
        AddPoints(local, GetScore(local) + points, points);
    }
    if (flower) {
        // The pop needs a player for its colour, so a killer who is none of the players falls back
        // to the local one.
        int32_t killerPlayer = local;
        for (int32_t p = 0; p < NUM_PLAYERS; ++p)
            if (scene != nullptr && killer != nullptr && scene->GetPlayer(p) == killer) killerPlayer = p;
        world->PopFlower(scene, index, killerPlayer);
    }
    // The value returned is not needed here; the call frees the place so that the spawn point can
    // be filled again.
    RemoveFromSpawnPoints(index);
}

void cMiniGameBountyHunter::OnZombieSpawned(cZombieInfo* zombie) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (zombie != nullptr && world != nullptr) world->SetZombieHeld(GetScene(), zombie->GetZombieIndex(), true);
}

void cMiniGameBountyHunter::OnBulletHitProp(tAIWord shooter, tAIWord record) {
    auto* actor = reinterpret_cast<cGameActor*>(shooter);
    const auto* hit = reinterpret_cast<const tBulletHitRecord*>(record);
    cBountyHunterWorld* world = GetBountyHunterWorld();
    // A remote shooter's hit is left to that shooter's machine. Otherwise its points would go to
    // the local player here.
    if (actor == nullptr || actor->IsRemote() || hit == nullptr || world == nullptr) return;
    cScene* scene = GetScene();
    // The target counts only while the jackpot is up; at other times a hit on it goes on to the
    // flower test.
    if (mJackpotActive && world->IsJackpotTarget(scene, hit->mHitPropId)) {
        const int32_t local = LocalPlayer();
        AddPoints(local, GetScore(local) + JACKPOT_POINTS, JACKPOT_POINTS);
        // The points are added here and the event carries only the player. Emptying the meter,
        // hiding the target and raising the shields wait for OnJackpotHit.
        Send(EVENT_JACKPOT_HIT, local);
        return;
    }
    const int32_t carrier = world->FlowerCarrier(scene, hit->mHitPropId);
    if (carrier < 0) return;
    world->PlayFlowerSound(scene, carrier, "MgBonusZombiePop");
    // Shooting the flower kills its carrier, with the shooter passed on as the attacker. No points
    // are added here.
    world->KillZombie(scene, carrier, actor);
}

void cMiniGameBountyHunter::OnPropStuckToZombie(cGameActor*, cProp* prop, cZombieInfo*) {
    cBountyHunterWorld* world = GetBountyHunterWorld();
    if (prop != nullptr && world != nullptr) world->MarkStuckProp(GetScene(), prop);
}

// ---- Shared ----

void cMiniGameBountyHunter::Send(int32_t type, int32_t index) {
    cMinigameBountyHunterBroadcastEvent event;
    // The meaning of the index depends on the kind: the zombie for a pit arrival, the player for a
    // jackpot hit, and 0 when the jackpot appears.
    event.mType = type;
    event.mIndex = index;
    event.mBarrierIndex = 0;
    BroadcastMiniGameEvent(GetScene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

int32_t cMiniGameBountyHunter::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    // A missing scene or a player outside the range gives 0, so callers can use the result as a
    // player index without checking it.
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
