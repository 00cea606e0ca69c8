/*
 * Runs a chase after a train whose cars ride an animated set piece. On the host or offline, the
 * zones between car 0 and the players choose a speed mode, which sets the clip's speed and is
 * broadcast; a client keeps its own estimate of time and speed from those events and steers its
 * clip towards it. Each machine boosts the jumps of its local player and tests whether he has
 * landed on a car, which wins. RegisterBosses has to find the cars before OnReady attaches them,
 * because placement, speed and effects read car transforms.
 */
#include "source/common/ai/battlemanager/battletrainb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

namespace {

// The order matters: a car's index here is also its weapon slot and the index it is attached under
// on the set piece. Car 0 is the one the chase measures from.
constexpr const char* CAR_NAMES[cBattleTrainB::NUM_CARS] = {"KCTrain01", "KCTrain02", "KCTrain03", "KCTrain04",
                                                             "KCTrain05"};
constexpr const char* GUN_NAME = "ThugGun";
constexpr const char* PRELOAD_NAMES[] = {"PreloadTrainThrowTank", "PreloadTrainThrowPalette",
                                         "PreloadTrainThrowGarbageBag"};
// The starting value of the nearest-of searches. It is finite, so its root is a usable distance
// too: with no car found, UpdateEffects gets 1e10 and finds nothing in range.
constexpr float NO_ZONE_CAP = 1e20f;
// The on-train rectangles: scale and the least height above the floor.
constexpr float ON_TRAIN_SCALES[3] = {0.85f, 0.975f, 1.2f};
// Rows pair with the scales above: the higher the point, the further out it may be. At height 2, a
// point at 0.9 of the length fails the first row (0.85) but passes the second (0.975, above 1.5).
// At height 1 the same point fails all three.
constexpr float ON_TRAIN_HEIGHTS[3] = {0.0f, 1.5f, 2.5f};

// The squared distance over the ground. Height is left out, so a jump does not change it; limits
// compared with it must be squared as well.
float HorizontalDistance2(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// A word of the saved record, little-endian as every field of the streams.
bool FloatField(cSerializeStream& stream, uint32_t& cursor, float& value, uint32_t flags) {
    uint8_t bytes[sizeof(float)];
    // The float travels as raw bytes in both directions. If the block fails, the value is left as
    // it was.
    std::memcpy(bytes, &value, sizeof(float));
    if (!stream.SerializeBlock(cursor, bytes, sizeof(float), flags)) return false;
    std::memcpy(&value, bytes, sizeof(float));
    return true;
}

// Callers without a scene pass slot -1, which gives null here.
const cGameActor* PlayerAt(const cScene* scene, int32_t slot) {
    return scene != nullptr && slot >= 0 ? scene->GetPlayer(slot) : nullptr;
}

}  // namespace

cBattleTrainB::cBattleTrainB(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleTrainB::ResetBattle() {
    const tTrainBossTuning& tuning = gTrainBossTuning;
    mOutcome = OUTCOME_UNDECIDED;
    mLoseFlag = false;
    mSpare = false;
    mLastSpeedEventTime = 0.0f;
    mSpeed = mTargetSpeed = tuning.mIntialSpeed * tuning.mAnimSpeed;
    mAnimTime = tuning.mStartTime;
    mLastCarPos = COORD3(0.0f, 0.0f, 0.0f);
    for (cLevelBossNode*& zone : mZones) zone = nullptr;
    // A count of 0 makes UpdateBattle look the zone nodes up again, so no node pointer from an
    // earlier run is read.
    mZoneCount = 0;
    mCruisePhase = 0;
    mCruiseTimer = mSparksTimer = mTickerTimer = mFarBehindTimer = tIntervalTimer();
    mRumbleTimer = tIntervalTimer();
    // The limit is set after the timer is cleared, so that the first rumble waits for
    // RUMBLE_FIRST.
    mRumbleTimer.mLimit = RUMBLE_FIRST;
    for (tIntervalTimer& timer : mKnockOffTimer) timer = tIntervalTimer();
    for (tIntervalTimer& timer : mJumpBoostTimer) timer = tIntervalTimer();
    mTrain = tTrainRecord();
    mSpeedEvents = 0;
    // A negative handle means that no sparks are running; UpdateEffects stops an effect just for a
    // handle of 0 or more.
    mSparksEffect = -1;
}

// ---- The rules ----

int32_t cBattleTrainB::SignedZoneDifference(int32_t trainZone, int32_t playerZone, int32_t count) {
    // Zones form a ring, so the shorter way round counts: positive for a player behind the train,
    // negative for one ahead. With 10 zones, train zone 2 and player zone 9 give behind 3 and
    // ahead 7, so 3; player zone 4 gives ahead 2, so -2. A tie counts as behind.
    if (count < 1) return 0;
    const int32_t behind = ((trainZone - playerZone) % count + count) % count;
    const int32_t ahead = ((playerZone - trainZone) % count + count) % count;
    return ahead < behind ? -ahead : behind;
}

// A mode without a case of its own runs at the default speed.
float cBattleTrainB::ModeSpeed(int32_t mode) {
    const tTrainBossTuning& t = gTrainBossTuning;
    switch (mode) {
        case TRAIN_SPEED_LOSE: return t.mLoseSpeed;
        case TRAIN_SPEED_IN_AIR: return t.mInAirSpeed;
        case TRAIN_SPEED_VERY_FAST: return t.mVeryFastSpeed;
        case TRAIN_SPEED_FAST: return t.mFastSpeed;
        case TRAIN_SPEED_VERY_FAR_BEHIND: return t.mVeryFarBehindSpeed;
        case TRAIN_SPEED_FAR_BEHIND: return t.mFarBehindSpeed;
        case TRAIN_SPEED_BEHIND: return t.mBehindSpeed;
        case TRAIN_SPEED_SLOWDOWN: return t.mSlowdownSpeed;
        case TRAIN_SPEED_RAMP: return t.mRampSpeed;
        default: return t.mDefaultSpeed;
    }
}

// Picks the frame's mode and target speed from the players' places, without changing the battle.
// The caller has to store mSetLoseFlag and act on mLost; when mLost is set, the mode and target
// have not been chosen.
cBattleTrainB::tChaseChoice cBattleTrainB::ChooseMode(const tChaseFrame& frame, bool loseFlag) {
    const tTrainBossTuning& t = gTrainBossTuning;
    const int32_t count = frame.mZoneCount;
    // Without a train zone there is no zone arithmetic this frame: nobody counts as near or far.
    const bool zones = count >= 1 && frame.mTrainZone >= 0;
    tChaseChoice choice;
    bool anyNear = false, veryFast = false, fast = false, inAir = false;
    // Starts above the difference of any counted player, as those stay within half the ring. If
    // nobody is counted, the full zone count goes into the distance rules below.
    int32_t pickD = count;
    float pickDistance2 = NO_ZONE_CAP;
    // Angles are measured over the ground, so both vectors lose their height.
    COORD3 forward(frame.mCarForward.x, 0.0f, frame.mCarForward.z);
    const float forwardLength = std::sqrt(Dot(forward, forward));
    for (const tChasePlayer& player : frame.mPlayers) {
        if (!zones || !player.mPresent || player.mZone < 0) continue;
        const int32_t d = SignedZoneDifference(frame.mTrainZone, player.mZone, count);
        // Too many zones behind sets the lose flag even while another player is close; the battle
        // itself is lost further down, and just when no counted player is near.
        if (d > t.mMaxZonesBeforeLose && !t.mDisableWinOrLoseBattle) choice.mSetLoseFlag = true;
        if (std::abs(d) < t.mMaxZonesBeforeEnd) anyNear = true;
        const float distance2 = HorizontalDistance2(player.mPosition, frame.mCarPosition);
        // Fewest zones behind first, the nearer of equals next: taking either alone would let a player
        // nearer the car but more zones behind take the pick or not by slot order.
        if (d < pickD || (d == pickD && distance2 < pickDistance2)) {
            pickD = d;
            pickDistance2 = distance2;
        }
        COORD3 to(player.mPosition.x - frame.mCarPosition.x, 0.0f, player.mPosition.z - frame.mCarPosition.z);
        const float toLength = std::sqrt(Dot(to, to));
        // A player exactly at the car, or a car without a ground direction, keeps angle 0 and
        // counts as straight ahead. The clamp keeps rounding from pushing the cosine outside the
        // range acos accepts.
        float angle = 0.0f;
        if (toLength > 0.0f && forwardLength > 0.0f)
            angle = std::acos(std::clamp(Dot(to, forward) / (toLength * forwardLength), -1.0f, 1.0f));
        // A player ahead of the train by zones makes it very fast at any angle. One level with it
        // or a zone behind has to be within the angle as well.
        if (d < 0 || (angle < VERY_FAST_ANGLE && d <= 1))
            veryFast = true;
        else if (angle < FAST_ANGLE && d <= 1)
            fast = true;
        if (player.mPosition.y > t.mTrainGroundHeight + IN_AIR_MARGIN && std::abs(d) <= 1) inAir = true;
    }
    // With zones known, nobody near covers the case of no active player too, since nobody was
    // counted then.
    if (zones && !anyNear && !t.mDisableWinOrLoseBattle) {
        choice.mLost = true;
        return choice;
    }
    const bool lose = loseFlag || choice.mSetLoseFlag;
    // The order is the priority: the lose flag beats everything, then very fast, fast and in the
    // air. Any one player can set those last three, while the rules after them look at the picked
    // player alone.
    if (lose)
        choice.mMode = TRAIN_SPEED_LOSE;
    else if (veryFast)
        choice.mMode = TRAIN_SPEED_VERY_FAST;
    else if (fast)
        choice.mMode = TRAIN_SPEED_FAST;
    else if (inAir)
        choice.mMode = TRAIN_SPEED_IN_AIR;
    else if (pickD >= 5)
        choice.mMode = TRAIN_SPEED_VERY_FAR_BEHIND;
    else if (pickD < 3) {
        // Here the pick is fewer than 3 zones behind; 3 or 4 falls to the last branch and 5 or
        // more was taken above. A player 2 zones behind gives the behind mode if he is beyond the
        // cruise distance, otherwise ramp or default.
        if (pickD > 0 && pickDistance2 > t.mCruiseDist * t.mCruiseDist)
            choice.mMode = TRAIN_SPEED_BEHIND;
        else if (frame.mRampFlag && frame.mElapsed > RAMP_AFTER)
            choice.mMode = TRAIN_SPEED_RAMP;
        else
            choice.mMode = TRAIN_SPEED_DEFAULT;
    } else
        choice.mMode = TRAIN_SPEED_FAR_BEHIND;
    choice.mTarget = ModeSpeed(choice.mMode);
    if (choice.mMode == TRAIN_SPEED_DEFAULT) {
        const float distance = std::sqrt(pickDistance2);
        // The bonus is full up to DEFAULT_BAND_NEAR, half at the middle of the band, and gone at
        // DEFAULT_BAND_NEAR plus DEFAULT_BAND_WIDTH.
        const float near = std::clamp(1.0f - (distance - DEFAULT_BAND_NEAR) / DEFAULT_BAND_WIDTH, 0.0f, 1.0f);
        choice.mTarget += DEFAULT_BAND_BONUS * near;
    }
    return choice;
}

// Alternates cruising and slowing down while the chase runs evenly. Phase 0 is idle, 1 cruises and
// 2 slows down. recordedMode is the mode of the frame before, so the caller has to pass it before
// storing the new one.
void cBattleTrainB::ApplyCruiseCycle(tChaseChoice& choice, int32_t recordedMode, float elapsed) {
    const tTrainBossTuning& t = gTrainBossTuning;
    // Early in the battle the cycle is held idle and a ramp choice is turned back into the
    // default.
    if (elapsed < CRUISE_AFTER) {
        mCruisePhase = 0;
        mCruiseTimer.Restart(t.mCruiseTime);
        if (choice.mMode == TRAIN_SPEED_RAMP) {
            choice.mMode = TRAIN_SPEED_DEFAULT;
            choice.mTarget = t.mDefaultSpeed;
        }
        return;
    }
    if (recordedMode == TRAIN_SPEED_DEFAULT || recordedMode == TRAIN_SPEED_SLOWDOWN || recordedMode == TRAIN_SPEED_RAMP) {
        // The first cruise has a length of its own, mInitCruiseTime; later ones, after a slowdown,
        // use mCruiseTime.
        if (mCruisePhase == 0) {
            mCruisePhase = 1;
            mCruiseTimer.Restart(t.mInitCruiseTime);
        } else if (mCruiseTimer.Expired()) {
            if (mCruisePhase == 1) {
                mCruisePhase = 2;
                mCruiseTimer.Restart(t.mSlowdownTime);
            } else {
                mCruisePhase = 1;
                mCruiseTimer.Restart(t.mCruiseTime);
            }
        }
    } else {
        // A mode outside the even three stops the cycle, so the next even stretch begins again
        // with the first cruise.
        mCruisePhase = 0;
        mCruiseTimer.Restart(t.mCruiseTime);
    }
    // The slowdown replaces whichever mode was chosen. It is then the recorded mode of the next
    // frame, which keeps the cycle going until the timer ends the phase.
    if (mCruisePhase == 2) {
        choice.mMode = TRAIN_SPEED_SLOWDOWN;
        choice.mTarget = t.mSlowdownSpeed;
    }
}

// A factor on the target speed that moves from 1 at mStartEasyTime to mEasyRelSpeed at mEasyTime.
// Modes outside the eased four keep 1, so catching up and falling back keep their full tuned
// speed.
float cBattleTrainB::EasyFactor(int32_t mode, float elapsed) {
    const tTrainBossTuning& t = gTrainBossTuning;
    const bool eased = mode == TRAIN_SPEED_DEFAULT || mode == TRAIN_SPEED_IN_AIR || mode == TRAIN_SPEED_SLOWDOWN ||
                       mode == TRAIN_SPEED_RAMP;
    if (!eased || elapsed <= t.mStartEasyTime) return 1.0f;
    const float span = t.mEasyTime - t.mStartEasyTime;
    // A span of 0 or less goes straight to the end value. With a relative speed of 0.8, halfway
    // through the span gives 0.2 * 0.5 + 0.8 = 0.9.
    const float f = span > 0.0f ? std::clamp((elapsed - t.mStartEasyTime) / span, 0.0f, 1.0f) : 1.0f;
    return (1.0f - t.mEasyRelSpeed) * (1.0f - f) + t.mEasyRelSpeed;
}

float cBattleTrainB::SpeedStep(int32_t previousMode, int32_t mode) {
    const float step = gTrainBossTuning.mDefaultAccel;
    // Coming out of a ramp into the default mode, the speed may change twice as fast. The caller's
    // previous mode changes with the mode, so the doubling lasts for that whole stretch of
    // default.
    return previousMode == TRAIN_SPEED_RAMP && mode == TRAIN_SPEED_DEFAULT ? 2.0f * step : step;
}

float cBattleTrainB::MeasuredSpeed(const COORD3& from, const COORD3& to, float dt, float last) {
    // Written this way round so that a dt that is no number also keeps the last speed, as 0 does.
    if (!(dt > 0.0f)) return last;
    const COORD3 moved = to - from;
    return std::sqrt(Dot(moved, moved)) / dt;
}

// Tests a point against three rectangles around the car, of which one match is enough. Length runs
// along the car's local x and width along its local z, both as half extents from the centre.
bool cBattleTrainB::IsOnTrain(const COORD3& point, const COORD3& carPosition, const QUAT& carRotation) {
    const tTrainBossTuning& t = gTrainBossTuning;
    QUAT inverse = carRotation;
    // For a unit rotation, negating x, y and z gives the inverse, which brings the point into the
    // car's own space.
    inverse.x = -inverse.x;
    inverse.y = -inverse.y;
    inverse.z = -inverse.z;
    const COORD3 local = inverse.RotateVector(point - carPosition);
    // The height is taken along the world's y, not the car's, and is shifted by the tuned offset.
    const float height = point.y - carPosition.y + t.mTrainHeightOffset;
    for (int32_t i = 0; i < 3; ++i) {
        const bool inside = std::fabs(local.x) <= t.mTrainLength * ON_TRAIN_SCALES[i] &&
                            std::fabs(local.z) <= t.mTrainWidth * ON_TRAIN_SCALES[i];
        if (inside && height > ON_TRAIN_HEIGHTS[i] && height < ON_TRAIN_CEILING) return true;
    }
    return false;
}

// ---- The battle ----

cAnimatedSetPiece* cBattleTrainB::GetSetPiece() const {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetAnimatedSetPiece() : nullptr;
}

bool cBattleTrainB::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (!cBattleInterface::Serialise(stream, cursor, flags)) return false;
    // Locals take the fields, so a record that breaks off or is refused leaves the battle's time
    // and speed untouched. The order is time, then speed, after the base's record; writer and
    // reader share it.
    float time = mAnimTime, speed = mSpeed;
    if (!FloatField(*stream, *cursor, time, flags) || !FloatField(*stream, *cursor, speed, flags)) return false;
    if (!stream->IsReading()) return true;
    if (!std::isfinite(time) || !std::isfinite(speed)) {
        dbLog("[BATTLE] Battle %d: a chase record with a time or speed that is no number; refused\n", mIndex);
        return false;
    }
    // As the base's: a record read without the apply flag is only checked.
    if ((flags & APPLY_FLAG) == 0) return true;
    mAnimTime = time;
    mSpeed = speed;
    return true;
}

void cBattleTrainB::RegisterBosses() {
    RegisterBoss("Train1", 0);
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // Slots below NUM_CARS are cars and those after them up to WEAPON_GUN take the gun. A filled
    // slot is skipped, so a repeated call can pick up the props missing before; without an
    // environment the loop does not run.
    for (int32_t i = 0; i <= WEAPON_GUN && environment != nullptr; ++i) {
        if (mWeapons[i].Get() != nullptr) continue;
        cDynamicProp* prop = environment->FindPropByName(HashName(i < NUM_CARS ? CAR_NAMES[i] : GUN_NAME));
        if (prop == nullptr) continue;
        // Held by the battle as a boss weapon is, but left in view.
        HoldAsBattleWeapon(prop);
        mWeapons[i] = tPropHandle::Of(prop);
        dbLog("[BATTLE] Battle %d weapon %d registered: %s\n", mIndex, i, prop->GetName());
        OnWeaponRegistered(prop, i);
    }
    // The three preloaded throw props take the slots directly after the gun.
    for (int32_t i = 0; i < 3; ++i) RegisterBossWeapon(PRELOAD_NAMES[i], WEAPON_GUN + 1 + i, false, false);
}


void cBattleTrainB::OnReadyHost() {
    for (int32_t i = 0; i < NUM_THROWERS; ++i) {
        cZombieInfo* thrower = GetWorldEnemy(i);
        // A missing thrower is skipped without moving the others up: the index ties a man to his
        // offset, his side and his throw record.
        if (thrower == nullptr) continue;
        thrower->SetRendered(true);
        thrower->SetUpdating(true, GetScene());
        thrower->SetPhysicsLayer(THROWER_PHYSICS_LAYER);
        // Held in place on the car, as a posed zombie is.
        thrower->mFlags |= cZombieInfo::FLAG_GRAPPLING;
    }
}

COORD3 cBattleTrainB::OnCar(const COORD3& carPosition, const QUAT& carRotation, const COORD3& offset) {
    return carPosition + carRotation.RotateVector(offset);
}

// The heading of the car's local z, which points across its length; a z axis along world x gives a
// quarter turn. The tuned rotation offsets of the throwers and the gunner are added to it.
float cBattleTrainB::CarHeading(const QUAT& carRotation) {
    const COORD3 forward = carRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    return std::atan2(forward.x, forward.z);
}

// Runs every frame, because the men are not carried by the car: their places are worked out anew
// from car 0's transform. All four offsets are in car 0's space, whichever car a man seems to
// stand on.
void cBattleTrainB::PlaceThrowers() {
    const cDynamicProp* car = GetCar(0);
    if (car == nullptr || car->mTransform == nullptr) return;
    const tTrainBossTuning& t = gTrainBossTuning;
    const COORD3 offsets[NUM_THROWERS] = {t.mTrain02ActorOffset, t.mTrain03ActorOffset, t.mTrain04ActorOffset,
                                          t.mTrain05ActorOffset};
    const float turns[NUM_THROWERS] = {t.mTrain02ActorRotationOffset, t.mTrain03ActorRotationOffset,
                                       t.mTrain04ActorRotationOffset, t.mTrain05ActorRotationOffset};
    const COORD3 at = car->mTransform->mPosition;
    const QUAT& rotation = car->mTransform->mRotation;
    const float heading = CarHeading(rotation);
    for (int32_t i = 0; i < NUM_THROWERS; ++i) {
        cZombieInfo* thrower = GetWorldEnemy(i);
        if (thrower == nullptr) continue;
        thrower->SetPosition(OnCar(at, rotation, offsets[i]), true);
        thrower->SetHeading(heading + turns[i]);
    }
    // The gunner is boss actor 0 and rides the same car, so he is moved in the same pass.
    AttachGunner(GetBossActor(0));
}

void cBattleTrainB::AttachGunner(cGameActor* gunner) {
    const cDynamicProp* car = GetCar(0);
    if (gunner == nullptr || car == nullptr || car->mTransform == nullptr) return;
    const tTrainBossTuning& t = gTrainBossTuning;
    const QUAT& rotation = car->mTransform->mRotation;
    gunner->SetPosition(
        OnCar(car->mTransform->mPosition, rotation, t.mTrainGunnerActorOffset - COORD3(0.0f, GUNNER_DROP, 0.0f)));
    // The driving machine's logic turns him from his post; elsewhere he faces along it.
    if (!IsHostOrOffline() || gunner->IsRemote()) gunner->SetHeading(CarHeading(rotation) + t.mTrainGunnerActorRotationOffset);
}

// Drives the throwers that are alive and belong to this machine. The throw records live in the
// gunner's state block, so without a gunner or his block nobody throws; neither does anyone before
// mNoThrowTime.
void cBattleTrainB::UpdateThrowers(float dt) {
    cGameActor* gunner = GetBossActor(0);
    cNPCStatusInfo* npc = gunner != nullptr ? gunner->GetNPCStatusInfo() : nullptr;
    auto* block = npc != nullptr ? static_cast<cNPCAITrainStateData*>(npc->mBossStateInfo.GetKindBlock(TRAIN_BOSS_KIND))
                                 : nullptr;
    const cDynamicProp* car = GetCar(0);
    if (block == nullptr || car == nullptr || car->mTransform == nullptr || mElapsed < gTrainBossTuning.mNoThrowTime)
        return;
    // The nearest present player to car 0 is every thrower's target.
    cGameActor* target = nullptr;
    // If no player is active the target stays null, and the thrower logic is given that.
    float best = NO_ZONE_CAP;
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        cGameActor* player = GetScene() != nullptr ? GetScene()->GetPlayer(p) : nullptr;
        if (player == nullptr || !player->IsActive()) continue;
        const float distance = HorizontalDistance2(player->GetPosition(), car->mTransform->mPosition);
        if (distance < best) best = distance, target = player;
    }
    mThrowerLogic.SetContext(GetScene(), this, target);
    // The gunner's burst holds the throws back, and so does a throw of this frame for the others.
    bool mayThrow = !block->mFiring;
    for (int32_t i = 0; i < NUM_THROWERS; ++i) {
        cZombieInfo* thrower = GetWorldEnemy(i);
        if (thrower == nullptr || thrower->IsDead() || thrower->IsRemote()) continue;
        cNPCAITrainStateData::tThrowInfo& info = block->mThrowers[i];
        info.mSide = THROWER_SIDES[i];
        info.mMayThrow = mayThrow;
        // The prop id is read before the update so that a release can be seen after it: an id that
        // was held and is gone, with the record's elapsed time at 0, counts as a throw and bars
        // the men later in the loop for this frame.
        const int32_t held = info.mThrowPropId;
        mThrowerLogic.Update(thrower, info, dt);
        if (held >= 0 && info.mThrowPropId < 0 && info.mElapsed == 0.0f) mayThrow = false;
    }
}

void cBattleTrainB::OnReady() {
    const tTrainBossTuning& t = gTrainBossTuning;
    // The train actor rides the set piece: its proxy's filter is found again for its new state.
    if (cGameActor* train = GetBossActor(0)) {
        train->mControlState = TRAIN_CONTROL_STATE;
        train->UpdateProxyCollisionFilter();
    }
    if (IsHostOrOffline()) GiveWeaponToBoss(0, WEAPON_GUN, false);
    // Holds the gunner's fire for the opening of the chase; the time is absolute, so it is set
    // from the clock as it stands here.
    mTrain.mNoShootUntil = Now() + t.mNoShootTime;
    if (cGameActor* gunner = GetBossActor(0); gunner != nullptr && gunner->GetNPCStatusInfo() != nullptr) {
        // Every thrower starts with the longest cooldown, so that the throws do not begin at once.
        if (auto* block = static_cast<cNPCAITrainStateData*>(
                gunner->GetNPCStatusInfo()->mBossStateInfo.GetKindBlock(TRAIN_BOSS_KIND)))
            for (cNPCAITrainStateData::tThrowInfo& info : block->mThrowers) info.mThrowDelay = t.mThrowMaxCooldownTime;
    }
    cAnimatedSetPiece* setPiece = GetSetPiece();
    int32_t attached = 0;
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : -1;
    for (int32_t car = 0; car < NUM_CARS; ++car) {
        cDynamicProp* prop = GetCar(car);
        if (prop == nullptr) continue;
        // Each machine draws the cars as its own player's.
        if (prop->mControl != nullptr) SetRenderLayerBits(*prop->mControl, local, CAR_RENDER_MARK, true);
        if (setPiece != nullptr) attached += setPiece->AttachToSetPiece(prop, TRAIN_PLAYER, car, 0) ? 1 : 0;
    }
    bool bound = false;
    if (setPiece != nullptr) {
        // The clip is bound at mAnimTime, not at 0, so a time that came from a saved record is
        // where it starts. The speed and the zero-length update come after the binding.
        bound = setPiece->BindAnimation(TRAIN_PLAYER, TRAIN_CLIP, mAnimTime, true);
        setPiece->SetSpeed(mSpeed);
        setPiece->UpdateAnimatedSetPiece(0.0f);
    }
    dbLog("[BATTLE] Battle %d train: %d cars on the set piece, %s %s, length %.2f\n", mIndex, attached, TRAIN_CLIP,
          bound ? "bound" : "not found", setPiece != nullptr ? setPiece->GetLength(TRAIN_PLAYER) : 0.0f);
    // The first ticker and the first far-behind message have delays of their own; later ones use
    // the intervals in UpdateEffects and UpdateHostSpeed.
    mTickerTimer.Restart(TICKER_FIRST);
    mFarBehindTimer.Restart(FAR_BEHIND_FIRST);
}

void cBattleTrainB::OnEnd() {
    if (cAssetManager* assets = cAssetManager::Instance()) assets->UnloadBank(cAssetManager::BANK_GROUP_ENEMY, 0);
}

void cBattleTrainB::FindZones() {
    mZoneCount = FindNodes(TRAIN_BOSS_KIND, ZONE_NODE_TYPE, mZones, MAX_ZONES);
    // Sorted by falling id. SignedZoneDifference treats a higher index as further ahead, so a
    // lower id lies further along; turning the sort round would swap ahead and behind.
    std::sort(mZones, mZones + mZoneCount, [](const cLevelBossNode* a, const cLevelBossNode* b) {
        return a->mObject->mId > b->mObject->mId;
    });
}

// The index of the zone nearest in all three axes, or -1 without zones. Between equals the lower
// index wins.
int32_t cBattleTrainB::NearestZone(const COORD3& point) const {
    int32_t nearest = -1;
    float best = NO_ZONE_CAP;
    for (int32_t i = 0; i < mZoneCount; ++i) {
        const COORD3 to = mZones[i]->mObject->mLocation - point;
        const float distance = Dot(to, to);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void cBattleTrainB::AdvanceTimers(float dt) {
    for (tIntervalTimer* timer : {&mCruiseTimer, &mRumbleTimer, &mSparksTimer, &mTickerTimer, &mFarBehindTimer})
        timer->Advance(dt);
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        mKnockOffTimer[i].Advance(dt);
        mJumpBoostTimer[i].Advance(dt);
    }
}

void cBattleTrainB::UpdateBattle(float dt) {
    // Tried again each frame while nothing has been found; until then UpdateHostSpeed runs without
    // zone arithmetic.
    if (mZoneCount == 0) FindZones();
    // The timers advance before anything reads them, so an expiry counts in the frame it happens.
    // The men are placed next, so that a throw starts from this frame's place.
    AdvanceTimers(dt);
    PlaceThrowers();
    if (IsHostOrOffline()) UpdateThrowers(dt);
    if (IsHostOrOffline())
        UpdateHostSpeed(dt);
    else
        UpdateClientSpeed(dt);
    // Comes after the speed update, which may have decided a loss this frame; a lost battle can
    // then no longer be won by a landing.
    if (mOutcome == OUTCOME_UNDECIDED) {
        JumpBoost();
        TestOnTrain();
    }
    UpdateEffects();
}

void cBattleTrainB::UpdateEffects() {
    const tTrainBossTuning& t = gTrainBossTuning;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    // The rumble: the nearer the local player is to a car, the stronger.
    const cGameActor* local = PlayerAt(scene, scene != nullptr ? scene->GetLocalUserPlayer() : -1);
    // Out of range the timer is left expired, so a player who comes near feels the rumble at once.
    if (mOutcome == OUTCOME_UNDECIDED && mRumbleTimer.Expired() && local != nullptr) {
        float nearest = NO_ZONE_CAP;
        for (int32_t car = 0; car < NUM_CARS; ++car)
            if (const cDynamicProp* prop = GetCar(car); prop != nullptr && prop->mTransform != nullptr)
                nearest = std::min(nearest, HorizontalDistance2(local->GetPosition(), prop->mTransform->mPosition));
        const float distance = std::sqrt(nearest);
        if (distance < t.mNearDist) {
            const float span = t.mNearDist - RUMBLE_NEAR;
            // Full strength up to RUMBLE_NEAR, falling evenly to nothing at mNearDist. Halfway
            // between the two it is 0.5.
            const float strength =
                span > 0.0f ? 1.0f - std::min(std::max(distance - RUMBLE_NEAR, 0.0f), span) / span : 1.0f;
            const float amplitude = RandomFloatRange(0.005f, 0.01f) * strength;
            // A turn of up to 30 degrees either way, in radians. It tilts the shake off the x axis
            // without changing its size.
            const float turn = RandomFloatRange(-30.0f, 30.0f) * 3.14159265f / 180.0f;
            const float length = RandomFloatRange(0.5f, 2.0f);
            const float period = RandomFloatRange(0.05f, 0.1f);
            if (director != nullptr)
                director->AddShake(COORD3(amplitude * std::cos(turn), amplitude * std::sin(turn), 0.0f), length, period);
            // The next shake waits until this one has run its length, so they do not pile up.
            mRumbleTimer.Restart(length);
        }
    }
    // The sparks and both messages come from one machine; on clients the work ends with the
    // rumble.
    if (!IsHostOrOffline() || ai == nullptr) return;
    if (mSparksTimer.Expired()) {
        if (const cDynamicProp* car = GetCar(0); car != nullptr && car->mTransform != nullptr) {
            // The effect before is stopped first, since its handle is about to be overwritten and
            // could not be stopped later.
            if (mSparksEffect >= 0) ai->StopEffect(mSparksEffect);
            const float side = RandomFloatRange(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
            const QUAT& rotation = car->mTransform->mRotation;
            // Just past the end of the car at local +x, the opposite end to the one
            // UpdateHostSpeed takes as forward, low down and near one side picked at random.
            const COORD3 at = car->mTransform->mPosition +
                              rotation.RotateVector(COORD3(t.mTrainLength * 1.05f, -1.45f, side * t.mTrainWidth * 0.8f));
            mSparksEffect = ai->SpawnNamedEffect(SPARKS_EFFECT, nullptr, at, 0);
            if (mSparksEffect >= 0) ai->SetEffectTransform(mSparksEffect, rotation, at);
        }
        mSparksTimer.Restart(RandomFloatRange(3.0f, 7.0f));
    }
    cBroadcastManager* broadcasts = ai->GetBroadcastManager();
    if (broadcasts == nullptr) return;
    if (mTickerTimer.Expired()) {
        cTickerBroadcastEvent ticker;
        ticker.Set(TICKER_STRINGS[RandomFloatRange(0.0f, 1.0f) < 0.5f ? 0 : 1], TICKER_DURATION);
        broadcasts->Broadcast(ticker, __FILE__, __LINE__);
        mTickerTimer.Restart(TICKER_INTERVAL);
    }
    // UpdateHostSpeed restarts this timer in every mode but the two far-behind ones, so the
    // message needs an unbroken stretch of lagging.
    if (mFarBehindTimer.Expired()) {
        cBossBattleActionBroadcastEvent message;
        message.SetMessage(FAR_BEHIND_MESSAGE, 0);
        broadcasts->Broadcast(message, __FILE__, __LINE__);
        mFarBehindTimer.Restart(FAR_BEHIND_INTERVAL);
    }
}

// Pushes mostly sideways: the full force to the side and 0.3 of it away from the source, so a
// force of 100 gives 100 and 30. Types other than an explosion use the shot force.
COORD3 cBattleTrainB::KnockImpulse(const COORD3& from, const COORD3& player, int32_t hitType) {
    const tTrainBossTuning& t = gTrainBossTuning;
    const float force = hitType == HIT_EXPLOSION ? t.mExplosionForce : t.mShotForce;
    COORD3 direction(player.x - from.x, 0.0f, player.z - from.z);
    const float length = std::sqrt(Dot(direction, direction));
    const float heading = std::atan2(direction.x, direction.z);
    COORD3 side = HeadingSideVector(heading);
    // The side is turned round for headings of 0 and above. A source at the player's own place has
    // heading 0 and lands here too.
    if (heading >= 0.0f) side = side * -1.0f;
    // A push from the player's own place has no direction: the side alone.
    const COORD3 unit = length > 0.0f ? direction * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
    return side * force + unit * (force * 0.3f);
}

// Knocks the player's vehicle and answers the impulse applied, or zero if there was none: a slot
// out of range, no vehicle body, the switch, or the cooldown.
COORD3 cBattleTrainB::KnockOff(int32_t playerSlot, int32_t hitType, const COORD3& point) {
    if (playerSlot < 0 || playerSlot >= NUM_PLAYERS || gTrainBossTuning.mDisableKnockoff) return COORD3(0, 0, 0);
    cGameActor* player = GetScene() != nullptr ? GetScene()->GetPlayer(playerSlot) : nullptr;
    cVehicle* vehicle = player != nullptr ? player->GetController().GetVehicle() : nullptr;
    cDynamicProp* body = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (body == nullptr || body->GetPhysicsObject() == nullptr) return COORD3(0, 0, 0);
    tIntervalTimer& timer = mKnockOffTimer[playerSlot];
    // A timer without a limit has not been started since the reset, so the first knock is not held
    // back.
    if (timer.mLimit > 0.0f && !timer.Expired()) return COORD3(0, 0, 0);
    timer.Restart(KNOCK_OFF_COOLDOWN);
    const cDynamicProp* car = GetCar(0);
    // A shot from the train pushes away from car 0 instead of the point of impact; without the car
    // the point serves.
    const COORD3 from =
        hitType == HIT_SHOT_FROM_TRAIN && car != nullptr && car->mTransform != nullptr ? car->mTransform->mPosition : point;
    const COORD3 impulse = KnockImpulse(from, player->GetPosition(), hitType);
    body->GetPhysicsObject()->ApplyLinearImpulse(impulse);
    // The scene needs no test here, as the player was found through it.
    if (cCameraDirector* director = GetScene()->GetCameraDirector()) {
        if (hitType == HIT_EXPLOSION)
            director->AddShake(COORD3(0.08f, 0.0f, 0.0f), 0.7f, 0.1f);
        else
            director->AddShake(COORD3(0.03f, 0.0f, 0.0f), 0.5f, 0.1f);
    }
    // Only this machine's pad shakes, and only for its own player.
    if (hitType == HIT_EXPLOSION && playerSlot == GetScene()->GetLocalUserPlayer() && player->mControllerIndex >= 0)
        StartRumble(player->mControllerIndex, KNOCK_RUMBLE, false);
    dbLog("[BATTLE] Battle %d knocks player %d's vehicle by a hit of type %d\n", mIndex, playerSlot, hitType);
    return impulse;
}

// Helps the local player's vehicle along while it is high above the ground, and answers the
// impulse, or zero. UpdateBattle calls it each frame until the outcome is decided.
COORD3 cBattleTrainB::JumpBoost() {
    cScene* scene = GetScene();
    const int32_t slot = scene != nullptr ? scene->GetLocalUserPlayer() : -1;
    cGameActor* player = scene != nullptr && slot >= 0 && slot < NUM_PLAYERS ? scene->GetPlayer(slot) : nullptr;
    if (player == nullptr) return COORD3(0, 0, 0);
    cVehicle* vehicle = player->GetController().GetVehicle();
    cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    cPhysicsObject* body = owner != nullptr ? owner->GetPhysicsObject() : nullptr;
    tIntervalTimer& timer = mJumpBoostTimer[slot];
    // The time is refilled for as long as the player is low or on foot, so it starts to run down
    // on leaving that height and gives each jump its own JUMP_BOOST_TIME.
    if (body == nullptr || player->GetPosition().y <= gTrainBossTuning.mTrainGroundHeight + JUMP_BOOST_HEIGHT) {
        timer.Restart(JUMP_BOOST_TIME);
        return COORD3(0, 0, 0);
    }
    if (timer.Expired()) return COORD3(0, 0, 0);
    const COORD3 velocity = body->GetLinearVelocity();
    COORD3 along(velocity.x, 0.0f, velocity.z);
    const float speed = std::sqrt(Dot(along, along));
    // Standing still across the ground there is no way to push it along.
    if (speed <= 0.0f || Dot(velocity, velocity) <= JUMP_BOOST_MIN_SPEED * JUMP_BOOST_MIN_SPEED) return COORD3(0, 0, 0);
    // Dividing by the speed gives a push of the same size however fast the vehicle goes. A
    // velocity of (3, 5, 4) has ground speed 5, so a boost of 10 gives (6, 0, 8); the climb is
    // left alone.
    const COORD3 impulse = along * (gTrainBossTuning.mJumpBoost / speed);
    body->ApplyLinearImpulse(impulse);
    return impulse;
}

void cBattleTrainB::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* object, int32_t hitType,
                                       float, const COORD3* point) {
    if (attacker == nullptr || object == nullptr || victim == nullptr || !victim->IsActive() || point == nullptr) return;
    // The victim may be someone other than a player: KnockOff refuses an index outside the player
    // slots.
    KnockOff(victim->GetPlayerIndex(), hitType, *point);
}

void cBattleTrainB::OnVehiclePropHit(tAIWord vehicleWord, tAIWord propWord, tAIWord reportWord, tAIWord) {
    // The words are pointers packed by the sender, so the three types here must match what it
    // packs.
    const cVehicle* vehicle = reinterpret_cast<const cVehicle*>(vehicleWord);
    const cDynamicProp* prop = reinterpret_cast<const cDynamicProp*>(propWord);
    const tCollisionReport* report = reinterpret_cast<const tCollisionReport*>(reportWord);
    cGameActor* driver = vehicle != nullptr ? vehicle->GetDriver() : nullptr;
    if (driver == nullptr || !driver->IsActive() || prop == nullptr || prop->mTransform == nullptr || report == nullptr)
        return;
    // The knock needs a flagged prop that an actor is still holding, with that actor in control
    // state 2; a loose prop does nothing.
    if ((prop->mTransform->mFlag & PROP_HELD_KNOCKS) == 0) return;
    const cDynamicPropExtension* extension = prop->GetExtension();
    const cGameActor* holder = extension != nullptr ? extension->GetParentActor() : nullptr;
    if (holder == nullptr || holder->mControlState != 2) return;
    KnockOff(driver->GetPlayerIndex(), HIT_BY_HELD_PROP, report->mPosition);
}

void cBattleTrainB::OnHit(tHitInfo& hit) {
    // The thugs' own blows are none of the chase's business.
    const bool thug = (hit.mAttackerZombie != nullptr && hit.mAttackerZombie->IsBodyType23To26()) ||
                      (hit.mVictimZombie != nullptr && hit.mVictimZombie->IsBodyType23To26());
    if (thug) {
        hit.mIgnored = true;
        return;
    }
    // The second kind takes over the attack type, so that whatever reads the hit afterwards sees
    // an explosion.
    if (hit.mSecondKind == HIT_EXPLOSION) hit.mAttackType = HIT_EXPLOSION;
}

// Host and offline: gathers the chase frame, chooses the mode, moves the speed one step towards
// the target and sends the timing when it is due.
void cBattleTrainB::UpdateHostSpeed(float dt) {
    const tTrainBossTuning& t = gTrainBossTuning;
    const cDynamicProp* car = GetCar(0);
    // Without a car transform the last known position stands in, so the zones stay where they
    // were.
    const COORD3 carPosition = car != nullptr && car->mTransform != nullptr ? car->mTransform->mPosition : mLastCarPos;
    const QUAT carRotation = car != nullptr && car->mTransform != nullptr ? car->mTransform->mRotation : QUAT();
    tChaseFrame frame;
    frame.mZoneCount = mZoneCount;
    frame.mCarPosition = carPosition;
    // The train runs towards the car's local -x; the angles in ChooseMode are measured from this
    // direction.
    frame.mCarForward = carRotation.RotateVector(COORD3(-1.0f, 0.0f, 0.0f));
    frame.mElapsed = mElapsed;
    if (mZoneCount >= 1) {
        mTrain.mTrainZone = NearestZone(carPosition);
        frame.mTrainZone = mTrain.mTrainZone;
        // No train zone this frame: no ramp flag to read.
        mTrain.mRampFlag = mTrain.mTrainZone >= 0 && mZones[mTrain.mTrainZone]->mObject->mSubId != 0;
        for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
            const cGameActor* player = PlayerAt(GetScene(), p);
            // Players skipped here stay marked as absent in the frame, so an old zone in
            // mPlayerZones does not count for them.
            if (player == nullptr || !player->IsActive()) continue;
            mTrain.mPlayerZones[p] = NearestZone(player->GetPosition());
            frame.mPlayers[p] = {true, mTrain.mPlayerZones[p], player->GetPosition()};
        }
    }
    frame.mRampFlag = mTrain.mRampFlag;
    tChaseChoice choice = ChooseMode(frame, mLoseFlag);
    // The flag lasts until ResetBattle: once a player has dropped too far back, later frames keep
    // the lose speed even if he catches up.
    if (choice.mSetLoseFlag) mLoseFlag = true;
    if (choice.mLost) {
        if (mOutcome != OUTCOME_LOST) dbLog("[BATTLE] Battle %d: every player is too far behind the train\n", mIndex);
        mOutcome = OUTCOME_LOST;
        // The speed stays as it was and no more timing events are sent.
        return;
    }
    // Has to come before the mode is stored below, as the cycle needs the mode of the frame
    // before.
    ApplyCruiseCycle(choice, mTrain.mMode, mElapsed);
    if (choice.mMode != mTrain.mMode) {
        // The previous mode moves on just when the mode changes; SpeedStep relies on that to know
        // what the train came out of.
        mTrain.mPreviousMode = mTrain.mMode;
        mTrain.mMode = choice.mMode;
    }
    const float step = SpeedStep(mTrain.mPreviousMode, mTrain.mMode);
    if (choice.mMode != TRAIN_SPEED_VERY_FAR_BEHIND && choice.mMode != TRAIN_SPEED_FAR_BEHIND)
        mFarBehindTimer.Restart(FAR_BEHIND_RESTART);
    const float target = choice.mTarget * EasyFactor(choice.mMode, mElapsed);
    const float old = mSpeed;
    // At most one step per frame and no lower than the set piece's least speed. From 1.0 towards
    // 1.5 with a step of 0.1 the result is 1.1.
    mSpeed = std::max(mSpeed + std::clamp(target - mSpeed, -step, step), cAnimatedSetPiece::MIN_SPEED);
    mTrain.mMeasuredSpeed = MeasuredSpeed(mLastCarPos, carPosition, dt, mTrain.mMeasuredSpeed);
    mTrain.mSpeedFactor = mSpeed;
    mLastCarPos = carPosition;
    mTargetSpeed = target;
    cAnimatedSetPiece* setPiece = GetSetPiece();
    // The clip is the clock on the host, so the time is read back from it instead of being added
    // up.
    mAnimTime = setPiece != nullptr ? setPiece->GetCurrentTime(TRAIN_PLAYER) : 0.0f;
    const float now = Now();
    // Sends at once when this frame's change is large, and otherwise at a steady interval so that
    // clients can correct their drift.
    if (std::fabs(old - mSpeed) > SPEED_EVENT_CHANGE || now - mLastSpeedEventTime >= SPEED_EVENT_INTERVAL) {
        cBossBattleActionBroadcastEvent event;
        // mSpeed stays without mAnimSpeed on this side; the event carries the scaled values, which
        // are real playback speeds.
        event.SetSpeed(mAnimTime, mSpeed * t.mAnimSpeed, target * t.mAnimSpeed);
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
            broadcasts->Broadcast(event, __FILE__, __LINE__);
        // The host's own set piece plays at the speed it sends.
        SetTiming(event.mTime, event.mSpeed, event.mTargetSpeed);
        mLastSpeedEventTime = now;
        if (mSpeedEvents++ == 0)
            dbLog("[BATTLE] Battle %d train speed: mode %d, speed %.3f, target %.3f, time %.2f\n", mIndex,
                  mTrain.mMode, event.mSpeed, event.mTargetSpeed, mAnimTime);
    }
}

// Takes in a timing event. The host applies just the speed, as its clip already holds the time; a
// client stores all three for UpdateClientSpeed. One value that is no finite number drops the
// whole event.
void cBattleTrainB::SetTiming(float time, float speed, float targetSpeed) {
    if (!std::isfinite(time) || !std::isfinite(speed) || !std::isfinite(targetSpeed)) return;
    if (IsHostOrOffline()) {
        if (cAnimatedSetPiece* setPiece = GetSetPiece()) setPiece->SetSpeed(speed);
        return;
    }
    mAnimTime = time;
    mSpeed = speed;
    mTargetSpeed = targetSpeed;
}

// Keeps the clip near mAnimTime, this machine's running estimate of the host's clip time between
// events.
void cBattleTrainB::UpdateClientSpeed(float dt) {
    cAnimatedSetPiece* setPiece = GetSetPiece();
    if (setPiece == nullptr) return;
    const float duration = setPiece->GetLength(TRAIN_PLAYER);
    const float diff = mAnimTime - setPiece->GetCurrentTime(TRAIN_PLAYER);
    // A large gap is closed by a jump. A small one is closed by playing a little faster when the
    // clip is behind the estimate and slower when it is ahead, which does not show as a jerk.
    if (std::fabs(diff) > RESYNC_THRESHOLD) {
        setPiece->SetTime(TRAIN_PLAYER, std::min(mAnimTime, duration));
        setPiece->SetSpeed(mSpeed);
        setPiece->UpdateAnimatedSetPiece(0.0f);
    } else {
        setPiece->SetSpeed(mSpeed + std::clamp(diff, -RESYNC_CORRECTION, RESYNC_CORRECTION));
    }
    const float step = gTrainBossTuning.mDefaultAccel;
    // The estimate goes on towards the last target received, so the speed keeps changing smoothly
    // until the next event.
    mSpeed += std::clamp(mTargetSpeed - mSpeed, -step, step);
    mAnimTime += mSpeed * dt;
    // Without a clip there is no length to wrap at: the time goes on as it is.
    if (duration > 0.0f && mAnimTime >= duration) mAnimTime = std::fmod(mAnimTime, duration);
}

// Each machine tests its own player, and against the nearest car alone.
void cBattleTrainB::TestOnTrain() {
    const cGameActor* player = PlayerAt(GetScene(), GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : -1);
    if (player == nullptr) return;
    const COORD3 at = player->GetPosition();
    const cDynamicProp* nearest = nullptr;
    float best = NO_ZONE_CAP;
    for (int32_t car = 0; car < NUM_CARS; ++car) {
        const cDynamicProp* prop = GetCar(car);
        if (prop == nullptr || prop->mTransform == nullptr) continue;
        const float distance = HorizontalDistance2(at, prop->mTransform->mPosition);
        if (distance < best) {
            best = distance;
            nearest = prop;
        }
    }
    if (nearest == nullptr || !IsOnTrain(at, nearest->mTransform->mPosition, nearest->mTransform->mRotation)) return;
    mOutcome = OUTCOME_WON;
    dbLog("[BATTLE] Battle %d: the local player is on the train\n", mIndex);
}

// UpdateHostSpeed sets the loss and TestOnTrain the win. A win seen on a client is answered with
// its own value, so it can be told from the host's; with the switch on the battle stays undecided.
int32_t cBattleTrainB::GetPlayersOutcome() {
    if (gTrainBossTuning.mDisableWinOrLoseBattle) return OUTCOME_UNDECIDED;
    if (mOutcome == OUTCOME_LOST) return OUTCOME_LOST;
    if (mOutcome == OUTCOME_UNDECIDED) return OUTCOME_UNDECIDED;
    return IsHostOrOffline() ? OUTCOME_WON : OUTCOME_WON_ON_CLIENT;
}
