/*
 * Runs the battle against a single boss, who shares the scene with a fixed set of posed zombies.
 * The host creates the zombies and broadcasts their poses, and PoseZombie applies a pose to the
 * zombie of a given table row. OnHit rewrites a hit in place, while the other event handlers count
 * hits, damage and throws. Most results land in mFeed, which GetFeed hands out only while the boss
 * actor exists. UpdateBattle retries unfinished zombies, advances the hit timers, aims the gun,
 * turns the boss and counts down to the camera snap that the animation handlers request.
 */
#include "source/common/ai/battlemanager/battlegrell.h"

#include <bit>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/online/online.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

const char* const BOSS_NAME = "boss_grell";
constexpr uint32_t GRENADE_HASH = HashName("GrellGrenade");
constexpr uint32_t MOLOTOV_HASH = HashName("MolotovBottle");

constexpr uint32_t POSE_A = 0xAB0DC5C1;
constexpr uint32_t POSE_B = 0x388E49DD;
constexpr uint32_t POSE_C = 0xBEA396BA;
constexpr uint32_t POSE_D = 0x5D702DD4;
constexpr int32_t SOLDIER = 27;
constexpr int32_t SKINNY = 2;
constexpr float FLOOR = -7.503f;
constexpr float FLOOR_B = -7.502f;
constexpr float FLOOR_C = -7.494f;
constexpr QUAT LYING{-0.01f, -0.634f, 0.68f, 0.365f};


// Event words carry a float as its raw bits, so they are reinterpreted and not converted. The word
// 0x3F800000 gives 1.0, where a plain cast would give about a billion.
float FloatOf(tAIWord word) { return std::bit_cast<float>(static_cast<uint32_t>(word)); }

// Whether a connected session's send buffer holds that many more messages this frame.
bool SessionHasSendRoom(int32_t messages) { return SessionHasEventRoom(messages); }

}  // namespace

// The row number is a zombie's identity: it indexes mPosed and travels in the pose event, so all
// machines must hold the rows in the same order. The rotation serves only to work out the heading
// at creation, and PoseZombie later sets the separate heading value.
const cBattleGrell::tPosedRow cBattleGrell::POSED_ROWS[NUM_POSED] = {
    {SOLDIER, {229.974f, FLOOR, -247.461f}, {0.0f, -0.925f, 0.0f, -0.305f}, 3.76f, POSE_A},
    {SOLDIER, {226.1f, FLOOR, -246.46f}, {0.0f, -0.982f, 0.0f, -0.186f}, 3.515f, POSE_B},
    {SOLDIER, {231.115f, FLOOR, -242.374f}, {0.0f, -0.982f, 0.0f, -0.186f}, 3.515f, POSE_B},
    {SOLDIER, {246.344f, FLOOR, -244.902f}, {0.0f, -0.982f, 0.0f, -0.186f}, 3.515f, POSE_B},
    {SOLDIER, {224.992f, FLOOR, -242.053f}, {0.0f, 0.43f, 0.0f, -0.903f}, 5.396f, POSE_A},
    {SOLDIER, {233.234f, FLOOR, -233.822f}, {0.0f, -0.914f, 0.0f, 0.408f}, 2.3f, POSE_B},
    {SKINNY, {220.141f, FLOOR_B, -237.768f}, {0.638f, 0.563f, -0.228f, 0.461f}, 3.8f, POSE_A},
    {SKINNY, {219.118f, FLOOR_B, -229.929f}, {0.612f, 0.605f, -0.292f, 0.402f}, 2.314f, POSE_C},
    {SKINNY, {223.02f, FLOOR_B, -226.1f}, LYING, 0.0f, POSE_D},
    {SKINNY, {212.953f, FLOOR_C, -221.325f}, LYING, 2.394f, POSE_A},
    {SKINNY, {225.257f, FLOOR, -229.301f}, {-0.013f, 0.857f, 0.355f, 0.363f}, 2.394f, POSE_C},
    {SKINNY, {221.254f, FLOOR_B, -223.468f}, LYING, 2.6f, POSE_A},
    {SKINNY, {208.219f, FLOOR, -233.244f}, LYING, 2.394f, POSE_D},
    {SKINNY, {218.319f, FLOOR_C, -218.537f}, LYING, 2.394f, POSE_A},
    {SKINNY, {225.332f, FLOOR_C, -233.095f}, LYING, 2.394f, POSE_A},
    {SKINNY, {213.554f, FLOOR_B, -228.585f}, LYING, 4.722f, POSE_A},
    {SKINNY, {224.004f, FLOOR, -239.785f}, {-0.646f, -0.269f, 0.005f, -0.71f}, 5.286f, POSE_C},
    {SKINNY, {212.629f, FLOOR_C, -240.776f}, {0.155f, -0.238f, -0.384f, -0.878f}, 3.762f, POSE_C},
};

// Reduces a rotation to the heading of its forward axis, which is all the creation event takes.
// The quaternion must have unit length. With y and w both 0.7071 the axis turns to (1, 0) in x and
// z, a heading of pi/2; the identity gives 0.
float cBattleGrell::CreationHeading(const QUAT& q) {
    // (0, 0, 1) turned by q: the third column of its rotation.
    const float x = 2.0f * (q.x * q.z + q.w * q.y);
    const float z = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return std::atan2(x, z);
}

cBattleGrell::cBattleGrell(cScene* scene) : cBattleInterface(scene) {}

cBattleGrell::cBattleGrell(const tBattleRecord& record) : cBattleInterface(record) {}

// Drops the zombie handles without touching the zombies themselves; fading them out is the work of
// RemovePosedZombies. Both hit counters start at 0, so the first hit counts as 1 whether or not
// its window is taken as running.
void cBattleGrell::ResetBattle() {
    mGunHitCount = 0;
    mCueArmed = false;
    mSnapCountdown = 0;
    mPlayerHitCount = 0;
    mGrenadeHitBoss = false;
    mBossKilled = false;
    mKilledAfterGrenade = false;
    mAimHeading = 0.0f;
    mGunHitTimer = tTimer{0.0f, GUN_HIT_WINDOW};
    mPlayerHitTimer = tTimer{0.0f, PLAYER_HIT_WINDOW};
    for (tPosedEntry& entry : mPosed) entry = tPosedEntry{};
    mFeed = tGrellBattleFeed{};
}

// Overwrites the whole structure, so nothing the caller put in beforehand survives.
void cBattleGrell::GetBattleCameraSettings(tBattleCameraParams* settings) {
    if (settings == nullptr) return;
    *settings = tBattleCameraParams{};
    settings->mFixed = false;
    settings->mYawOffset = 0.3926991f;
    settings->mPitch = 0.0f;
    settings->mDistance = 8.75f;
    settings->mTargetOffsets[0] = COORD3(1.5f, 0.4572f, 0.0f);
    settings->mTargetOffsets[1] = COORD3(-1.5f, 0.4572f, 0.0f);
    settings->mTargetOffsets[2] = COORD3(0.0f, 0.9144f, 0.0f);
    settings->mEyeOffsets[0] = COORD3(1.5f, 0.3048f, 0.0f);
    settings->mEyeOffsets[1] = COORD3(-1.5f, 0.3048f, 0.0f);
    settings->mEyeOffsets[2] = COORD3(0.0f, 0.9144f, 0.0f);
    settings->mFixedEye = COORD3(0.0f, 0.0f, 0.0f);
    settings->mFixedTarget = COORD3(0.0f, 0.0f, 0.0f);
}

void cBattleGrell::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    // A weapon is registered only while its slot is empty, so calling this again does not add a
    // second one.
    if (GetWeapon(WEAPON_MACHINE_GUN) == nullptr) RegisterBossWeapon("GrellMachineGun", WEAPON_MACHINE_GUN, false, false);
    if (GetWeapon(WEAPON_HUMMER) == nullptr) RegisterBossWeapon("GrellHummer", WEAPON_HUMMER, false, false);
    if (GetWeapon(WEAPON_GRENADE) == nullptr) RegisterBossWeapon("GrellGrenadePreload", WEAPON_GRENADE, true, false);
}

// The spawn may do nothing here, for instance when the session has no room for the messages.
// UpdateBattle calls it again in each frame that has a boss, so the zombies then appear later.
void cBattleGrell::PrepareData() {
    LoadBattleData(mBattleFile);
    SpawnPosedZombies();
}

// The null test keeps a missing actor from matching a missing boss, as both would be null.
bool cBattleGrell::IsBoss(const cGameActor* actor) const {
    return actor != nullptr && actor == GetBossActor(BOSS_SLOT);
}

// Gives null while the boss actor is absent, and the handlers then drop what they would have
// recorded.
tGrellBattleFeed* cBattleGrell::GetFeed() { return GetBossActor(BOSS_SLOT) != nullptr ? &mFeed : nullptr; }

// ---- The posed zombies ----

bool cBattleGrell::PosedSendAllowed(int32_t count) const {
    // Only a connected co-op session's buffer can be full.
    return !IsOnlineCoop() || SessionHasSendRoom(MESSAGES_PER_ZOMBIE * count);
}

// Entries that have no zombie yet count as unposed too, so zero means that the whole set has been
// posed.
int32_t cBattleGrell::CountUnposed() const {
    int32_t count = 0;
    for (const tPosedEntry& entry : mPosed) count += entry.mPosed ? 0 : 1;
    return count;
}

// Creates what is missing, on the host only. An entry whose zombie is gone counts as missing, so a
// lost zombie is replaced while the battle runs.
void cBattleGrell::SpawnPosedZombies() {
    if (!IsHostOrOffline()) return;
    int32_t missing = 0;
    for (const tPosedEntry& entry : mPosed) missing += entry.mZombie.Get() == nullptr ? 1 : 0;
    // All missing zombies must fit into the send buffer together, or none is made in this frame. A
    // few missing ones therefore need less room than the full set.
    if (missing == 0 || !PosedSendAllowed(missing)) return;
    cScene* scene = GetScene();
    cBroadcastManager* broadcasts = BattleBroadcasts(scene);
    if (broadcasts == nullptr) return;
    int32_t made = 0;
    for (int32_t i = 0; i < NUM_POSED; ++i) {
        tPosedEntry& entry = mPosed[i];
        if (entry.mZombie.Get() != nullptr) continue;
        // A zombie that went is made again: the entry starts over.
        entry.mPosed = false;
        const tPosedRow& row = POSED_ROWS[i];
        cCreateZombieBroadcastEvent create;
        create.Set(scene->GetLocalUserPlayer(), row.mPosition, CreationHeading(row.mRotation), row.mZombieType, 0, 0,
                   POSED_CREATE_FLAGS, 0);
        cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
        // A failed creation stores an empty handle, which is what makes the entry count as missing
        // next time.
        entry.mZombie = tZombieHandle::Of(zombie);
        made += zombie != nullptr ? 1 : 0;
    }
    // A creation that fails is tried again next frame: only what was made is told.
    if (made > 0) dbLog("[BATTLE] Battle %d posed zombies created: %d of %d missing\n", mIndex, made, missing);
}

// Binds the zombie to its row and applies the pose. UpdateBattle calls it directly on machines
// that are not the host; the host sends the pose event instead.
void cBattleGrell::PoseZombie(int32_t index, cZombieInfo* zombie) {
    if (index < 0 || index >= NUM_POSED || zombie == nullptr) return;
    tPosedEntry& entry = mPosed[index];
    // Stored before the update info is tested. A zombie that cannot be posed yet is then already
    // known by its row, and a machine that is not the host tries again from UpdateBattle.
    entry.mZombie = tZombieHandle::Of(zombie);
    if (zombie->GetUpdateInfo() == nullptr) return;  // kept unposed: the host sends again
    const tPosedRow& row = POSED_ROWS[index];
    entry.mPosed = true;
    zombie->SetDesiredState(POSED_ZOMBIE_STATE, false);
    zombie->PlayAnimation(POSED_ANIM_STATE, row.mPoseKey);
    zombie->SetPosition(row.mPosition, true);
    zombie->SetDesiredHeading(row.mHeading, true);
    zombie->mFlags |= POSED_ZOMBIE_FLAG;
    if (CountUnposed() == 0) dbLog("[BATTLE] Battle %d posed zombies: all %d posed\n", mIndex, NUM_POSED);
}

// Only the host sends the fade-outs; other machines just forget their handles.
void cBattleGrell::RemovePosedZombies() {
    cBroadcastManager* broadcasts = IsHostOrOffline() ? BattleBroadcasts(GetScene()) : nullptr;
    int32_t faded = 0;
    for (tPosedEntry& entry : mPosed) {
        if (cZombieInfo* zombie = entry.mZombie.Get(); zombie != nullptr && broadcasts != nullptr) {
            cZombieStartFadeOutBroadcastEvent fade(zombie);
            broadcasts->Broadcast(fade, __FILE__, __LINE__);
            ++faded;
        }
        // Cleared whether or not a fade was sent. The entries then count as missing, so a later
        // SpawnPosedZombies on the host would build the set again.
        entry = tPosedEntry{};
    }
    dbLog("[BATTLE] Battle %d posed zombies removed: %d faded\n", mIndex, faded);
}

void cBattleGrell::OnSinglePlayerToMultiPlayer(int32_t value) {
    cBattleInterface::OnSinglePlayerToMultiPlayer(value);
    // The zombies are kept and only their posed marks go, so the host broadcasts the poses again
    // now that other machines may be listening. Nothing is created anew.
    for (tPosedEntry& entry : mPosed) entry.mPosed = false;
}

// ---- The frame ----

void cBattleGrell::UpdateBattle(float dt) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr) return;
    // Runs before the unposed entries are counted, so zombies made in this frame are already
    // looked at below.
    SpawnPosedZombies();
    const bool host = IsHostOrOffline();
    const int32_t unposed = CountUnposed();
    // As with creation, the room must cover all unposed entries, or no pose is sent in this frame.
    const bool sendPoses = host && unposed > 0 && PosedSendAllowed(unposed);
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    for (int32_t i = 0; i < NUM_POSED; ++i) {
        tPosedEntry& entry = mPosed[i];
        cZombieInfo* zombie = entry.mZombie.Get();
        if (entry.mPosed || zombie == nullptr) continue;
        if (!host) {
            // A machine that is not the host needs no event here: its handle and the shared table
            // are enough to pose the zombie.
            PoseZombie(i, zombie);
        } else if (sendPoses && broadcasts != nullptr && zombie->GetUpdateInfo() != nullptr) {
            cGrellPosedZombieBroadcastEvent pose;
            pose.mPosedIndex = i;
            pose.mZombie = zombie;
            // The entry is not marked as posed at this point. PoseZombie sets the mark, so until
            // it has run for this row the host sends the pose again in later frames.
            broadcasts->Broadcast(pose, __FILE__, __LINE__);
        }
    }

    mGunHitTimer.mElapsed += dt;
    mPlayerHitTimer.mElapsed += dt;
    const cHumanStatusInfo& status = boss->GetStatusInfo();
    // Worked out afresh in each frame, so it follows the boss's state. mKilledAfterGrenade, by
    // contrast, stays set until ResetBattle, which also keeps its log line to one.
    mBossKilled = !status.IsAlive();
    if (status.IsInAnimStateSet123()) mPlayerHitCount = 0;
    if (mBossKilled && mGrenadeHitBoss && !mKilledAfterGrenade) {
        mKilledAfterGrenade = true;
        dbLog("[BATTLE] Battle %d boss killed after a grenade hit\n", mIndex);
    }
    const int32_t state = CurrentState(boss);
    if (state == ANIM_STATE_FIRING) UpdateGunAim(boss);
    if (state == ANIM_STATE_TURNING && boss->HasActiveAnimEvent(ANIM_EVENT_TURN)) TurnTowardsAim(boss);
    // The count is tested before it is lowered, so it rests at 0 and the snap happens once, on
    // reaching 0. A countdown set to 3 would snap in the third update after it.
    if (mSnapCountdown > 0 && --mSnapCountdown == 0) {
        const cCameraDirector* director = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr;
        if (cCameraManager* camera = director != nullptr ? director->GetCameraManager() : nullptr) camera->Snap();
    }
}

// Stores a unit vector from the aim bone to the gun's muzzle. Without the gun or the feed, the
// last direction is left in place.
void cBattleGrell::UpdateGunAim(cGameActor* boss) {
    cDynamicProp* gun = GetWeapon(WEAPON_MACHINE_GUN);
    tGrellBattleFeed* feed = GetFeed();
    if (gun == nullptr || feed == nullptr) return;
    // A starting value: the gun's own position, or the boss's if the gun has no transform. The
    // muzzle point replaces it when the weapon has a gun part.
    COORD3 muzzle = gun->mTransform != nullptr ? gun->mTransform->mPosition : boss->GetPosition();
    cDynamicPropExtension* extension = gun->GetExtension();
    if (cGun* part = extension != nullptr ? extension->AsGun() : nullptr) part->GetMuzzle(muzzle, nullptr);
    const COORD3 bone = BossUtilGetBonePosition(boss, GUN_AIM_BONE);
    COORD3 aim(muzzle.x - bone.x, muzzle.y - bone.y, muzzle.z - bone.z);
    // The drop lowers the aim but never below level. A height difference of 0.5 with a drop of 0.2
    // leaves 0.3, and one of 0.1 leaves 0.
    aim.y = std::fmax(0.0f, aim.y - GUN_AIM_DROP);
    const float length = std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
    // If the muzzle and the bone coincide there is no direction to scale, so a fixed forward
    // vector stands in and the division by zero is avoided.
    feed->mAimDirection =
        length > 0.0f ? COORD3(aim.x / length, aim.y / length, aim.z / length) : COORD3(0.0f, 0.0f, 1.0f);
}

void cBattleGrell::TurnTowardsAim(cGameActor* boss) {
    // The boss is turned to the opposite of mAimHeading, half a turn away.
    const float target = mAimHeading + PI;
    // Wrapping picks the shorter way round. From -3.1 to 3.1 the plain difference is 6.2, but the
    // wrapped step is about -0.08. The step is then limited per call and not scaled by the frame
    // time.
    float step = WrapAngle(target - boss->GetHeading());
    step = std::fmax(-MAX_TURN_STEP, std::fmin(MAX_TURN_STEP, step));
    boss->SetHeading(WrapAngle(boss->GetHeading() + step));
}

// ---- Hits ----

void cBattleGrell::OnHit(tHitInfo& hit) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr) return;
    cGameActor* victim = hit.mVictim;
    const bool onBoss = victim == boss;
    const cHumanStatusInfo& bossStatus = boss->GetStatusInfo();
    // Comes before the grenade case, so a grenade that lands in this state keeps its own damage
    // and does not set mGrenadeHitBoss.
    if (onBoss && bossStatus.IsInAnimStateSet53()) {
        hit.mCausesReaction = false;
        mFeed.mQueuedAction = false;
    } else if (onBoss && IsPropNamed(hit.mWeaponProp, GRENADE_HASH)) {
        // A player's grenade does a fixed damage whatever it came with, and is remembered only if
        // the boss was still alive. The boss's own grenade does nothing to him. One from another
        // attacker passes unchanged.
        if (IsPlayer(hit.mAttacker)) {
            if (bossStatus.IsAlive()) mGrenadeHitBoss = true;
            hit.mDamage = GRENADE_DAMAGE;
        } else if (hit.mAttacker == boss) {
            hit.mDamage = 0.0f;
            hit.mCausesReaction = false;
            hit.mIgnored = true;
        }
    } else if (victim != nullptr) {
        if (onBoss && !bossStatus.IsInAnimState40() && hit.mAttackType == HIT_TYPE_GUN &&
            IsInBossState(boss, BOSS_STATE_RELOAD)) {
            hit.mCausesReaction = false;
        } else if (IsPlayer(victim) && hit.mAttackType == HIT_TYPE_GUN &&
                   (CurrentState(victim) == PLAYER_STATE_THROWN_A || CurrentState(victim) == PLAYER_STATE_THROWN_B)) {
            // A forced boss action keeps no queued-action byte of its own (it is the pending request,
            // which the rule leaves alone): dropping the reaction is all.
            hit.mCausesReaction = false;
        }
    }
    // Stands outside the chain because the zombie is held in its own field, apart from mVictim.
    if (hit.mVictimZombie != nullptr && hit.mAttacker == boss) hit.mDamage = ZOMBIE_HIT_DAMAGE;
    if (victim != nullptr) {
        // Scales whatever damage the steps above have left, so it applies to gun hits on the boss
        // in the states that drop the reaction too.
        if (onBoss && hit.mAttackType == HIT_TYPE_GUN) hit.mDamage *= GUN_ON_BOSS_FACTOR;
        const int32_t state = CurrentState(victim);
        // The animation event alone does not protect. The victim must also be in control state 2,
        // or be in one of the two listed states and be struck by something other than the exempt
        // type.
        if (victim->HasActiveAnimEvent(ANIM_EVENT_SHIELDED) &&
            (victim->IsPlayerControlState2() ||
             ((state == PLAYER_STATE_THROWN_A || state == PLAYER_STATE_SHIELDED) &&
              hit.mAttackType != HIT_TYPE_EXEMPT_FROM_SHIELD)))
            hit.mIgnored = true;
    }
    if (onBoss) {
        // Written on each hit to the boss, so the mark describes the latest one. A molotov clears
        // it.
        if (tGrellBattleFeed* feed = GetFeed())
            feed->mSpecialHit = IsPropNamed(hit.mWeaponProp, MOLOTOV_HASH) ? 0 : GetSpecialHitMark(hit);
    }
}

// Hits by the boss of whatever type are noted in the feed. Only gun hits landed while he is in the
// firing state go on to the burst count.
void cBattleGrell::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord, tAIWord hitType, tAIWord damage,
                                    tAIWord) {
    cGameActor* boss = ActorOf(attacker);
    cGameActor* player = ActorOf(victim);
    if (!IsBoss(boss)) return;
    const int32_t type = static_cast<int32_t>(hitType);
    if (tGrellBattleFeed* feed = GetFeed()) {
        feed->mHitAPlayer = true;
        feed->mLastHitType = type;
        feed->mHitCounter = 0;
    }
    if (type != HIT_TYPE_GUN || CurrentState(boss) != ANIM_STATE_FIRING) return;
    // The window restarts on each hit, so it measures the gap since the last one and not the
    // length of the whole burst. After a longer gap, counting begins again at 1.
    mGunHitCount = mGunHitTimer.Running() ? mGunHitCount + 1 : 1;
    mGunHitTimer.Restart(GUN_HIT_WINDOW);
    // The reaction needs one hit more than BURST_HITS: if that were 4, the fifth hit would bring
    // it. The count is then cleared, so the next burst is counted from the start.
    if (mGunHitCount <= BURST_HITS) return;
    mGunHitCount = 0;
    if (player != nullptr) {
        const COORD3 from = boss->GetPosition();
        const COORD3 to = player->GetPosition();
        // The direction from the boss to the player, with 0 along +z, is compared with the
        // player's heading. A player standing straight along +x from the boss gives pi/2.
        const float angle = AngleDifference(std::atan2(to.x - from.x, to.z - from.z), player->GetHeading());
        player->GetStatusInfo().RequestReaction(BURST_REACTION, angle, FloatOf(damage));
    }
    if (tGrellBattleFeed* feed = GetFeed()) feed->mBurstReaction[0] = feed->mBurstReaction[1] = true;
}

// Keeps the books on damage to the boss: the streak of player hits, a running damage window and a
// capped total.
void cBattleGrell::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp*, int32_t hitType, float damage,
                                      const COORD3*) {
    if (!IsBoss(victim)) return;
    tGrellBattleFeed* feed = GetFeed();
    if (feed == nullptr) return;
    if (IsPlayer(attacker)) {
        feed->mPlayerHitTimer.Restart(PLAYER_HIT_TIMER);
        // Hits of these five types still restart the feed's player-hit timer, but they neither add
        // to the streak nor extend its window.
        const bool counted = hitType != 2 && hitType != 4 && hitType != 7 && hitType != 11 && hitType != 15;
        if (counted) {
            mPlayerHitCount = mPlayerHitTimer.Running() ? mPlayerHitCount + 1 : 1;
            mPlayerHitTimer.Restart(PLAYER_HIT_WINDOW);
            if (mPlayerHitCount > STREAK_HITS) {
                mPlayerHitCount = 0;
                feed->mStreak = true;
            }
        }
    }
    if (damage > 0.0f) {
        // Hits of 10 and then 5 inside the window sum to 15 over two hits. If the window then
        // lapses, a hit of 7 starts over with 7 and one hit. The sum takes the full damage, before
        // the cap below.
        if (feed->mDamageWindow.Running()) {
            ++feed->mWindowHitCount;
            feed->mWindowDamageSum += damage;
        } else {
            feed->mWindowDamageSum = damage;
            feed->mWindowHitCount = 1;
        }
        feed->mDamageWindow.Restart(DAMAGE_WINDOW);
        feed->mDamageTimer.Restart(DAMAGE_TIMER);
    }
    float counted = damage;
    // A negative cap means no limit. With a cap of 100 and a total of 90, a hit of 25 counts as 10
    // and brings the total to 100; later hits count as 0.
    if (feed->mDamageCap >= 0.0f) {
        if (feed->mDamageTotal >= feed->mDamageCap)
            counted = 0.0f;
        else if (feed->mDamageTotal + counted > feed->mDamageCap)
            counted = feed->mDamageCap - feed->mDamageTotal;
    }
    feed->mLastDamage = counted;
    feed->mDamageTotal += counted;
}

// The prop arrives as a plain word and is turned back into a pointer, then kept as a handle.
void cBattleGrell::OnPropThrown(tAIWord thrower, tAIWord prop) {
    if (!IsBoss(ActorOf(thrower))) return;
    tGrellBattleFeed* feed = GetFeed();
    if (feed == nullptr) return;
    feed->mThrownProp = tPropHandle::Of(reinterpret_cast<cDynamicProp*>(prop));
    feed->mPropInFlight = true;
    feed->mPropThrown = true;
}

void cBattleGrell::OnExplosiveDetonated(const cGameActor* owner) {
    if (!IsBoss(owner)) return;
    if (tGrellBattleFeed* feed = GetFeed()) {
        // Ends the flight and forgets the prop, but leaves mPropThrown set, so a throw can still
        // be noticed after the explosion.
        feed->mPropInFlight = false;
        feed->mThrownProp = tPropHandle{};
    }
}

void cBattleGrell::OnActorCue(const cGameActor* actor) {
    // First half of a pair: the end of the animation goal is acted on only if this cue came before
    // it.
    if (IsBoss(actor)) mCueArmed = true;
}

void cBattleGrell::OnActorAnimGoalDone(const cGameActor* actor) {
    if (!IsBoss(actor) || !mCueArmed) return;
    // Disarmed at once, so one cue brings at most one snap, however many goals finish afterwards.
    mCueArmed = false;
    cScene* scene = GetScene();
    cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // The snap is delayed by a countdown that UpdateBattle lowers. A local player with the
    // blocking animation event prevents it, while having no local player does not. The
    // notification below is sent in either case.
    if (player == nullptr || !player->HasActiveAnimEvent(ANIM_EVENT_NO_SNAP)) mSnapCountdown = SNAP_FRAMES;
    // The boss's cue is done (boss, local player).
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
        ai->OnNotify78(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(player));
}
