// The train throwers' prepare, hold and throw.
#include "source/common/ai/npcai/assignments/npcaitrainthrowerlogic.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battletrainb.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/throwsolver.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {
// The flat unit vector of a heading, the inverse of atan2(x, z): 0 gives +z.
COORD3 Direction(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }
using bossgeometry::FlatDistance;

// Gives null when any link from the scene to the manager is missing, so callers need a single
// test.
cEnvironmentManager* Environment(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}
cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
}  // namespace

// ---- The rules ----

void cNPCAITrainThrowerLogic::ThrowWedge(int32_t side, const COORD3& at, float heading, COORD3 corners[3]) {
    // Corner 0 is the thrower himself. Side 2 has its own angle and range on each edge, so its
    // wedge can be lopsided; the other sides use one angle and range for both edges.
    const tTrainBossTuning& t = gTrainBossTuning;
    corners[0] = at;
    if (side == 2) {
        corners[1] = at + Direction(heading - t.mSideThrowAngle2) * t.mSideThrowRange2;
        corners[2] = at + Direction(heading + t.mSideThrowAngle) * t.mSideThrowRange;
    } else {
        corners[1] = at + Direction(heading - t.mBackThrowAngle) * t.mBackThrowRange;
        corners[2] = at + Direction(heading + t.mBackThrowAngle) * t.mBackThrowRange;
    }
}

// The wedge is tested flat and the height apart from it: a thrower at height 5 reaches a target
// inside the wedge at 4.3 or lower.
bool cNPCAITrainThrowerLogic::IsInReach(int32_t side, const COORD3& at, float heading, const COORD3& target) {
    COORD3 corners[3];
    ThrowWedge(side, at, heading, corners);
    return IsPointInPolygonXZ(target, corners, 3) && target.y <= at.y - REACH_DROP;
}

// Side 2 takes the larger of its two angles and allows it both ways, so the turn can cover the
// wider edge of the wedge.
float cNPCAITrainThrowerLogic::MaxTurn(int32_t side) {
    const tTrainBossTuning& t = gTrainBossTuning;
    return side == 2 ? std::max(t.mSideThrowAngle2, t.mSideThrowAngle) : t.mBackThrowAngle;
}

// With weights of 1 for the tank, 2 for the palette and 3 for the bag, a draw of 1 gives the tank,
// 2.5 the palette and 3.1 the bag. The weights need not add up to 1.
const char* cNPCAITrainThrowerLogic::ChooseThrowPropName(float r) {
    const tTrainBossTuning& t = gTrainBossTuning;
    if (r <= t.mTankThrowChance) return TANK;
    if (r <= t.mTankThrowChance + t.mPaletteThrowChance) return PALETTE;
    return GARBAGE_BAG;
}

COORD3 cNPCAITrainThrowerLogic::ThrowVelocity(const COORD3& from, const COORD3& zombie, const COORD3& target,
                                              float spreadFraction) {
    const COORD3 offset(target.x - zombie.x, 0.0f, target.z - zombie.z);
    // The distance runs from the zombie, not from the prop in his hand, and leaves height out.
    const float distance = offset.Length();
    COORD3 solved;
    if (distance >= LOB_MIN_DISTANCE && ComputeThrowAngle(from, LOB_EXTRA_ANGLE, target, &solved)) {
        const float speed = solved.Length();
        // Only the yaw is disturbed; pitch and speed stay as solved. A fraction of 0.5 turns the
        // throw by about 0.13 radians at distance 10 and about 0.26 at 15 or more.
        const float yaw = std::atan2(solved.x, solved.z) +
                          spreadFraction * (distance < NEAR_SPREAD_DISTANCE ? NEAR_SPREAD : FAR_SPREAD);
        const float pitch = std::atan2(solved.y, std::sqrt(solved.x * solved.x + solved.z * solved.z));
        const COORD3 direction(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
        return direction * (speed * LOB_SPEED_SCALE);
    }
    // The drop's flat speed grows with the offset, so a nearer target gets a gentler throw.
    return offset * gTrainBossTuning.mDropLinearSpeed + COORD3(0.0f, 1.0f, 0.0f);
}

// ---- The steps ----

cDynamicProp* cNPCAITrainThrowerLogic::GetThrowProp(const tThrowInfo& info) const {
    // A negative id means that no prop has been made. An id whose prop has gone may also give
    // null, which PrepareThrowProp handles.
    cEnvironmentManager* environment = Environment(mScene);
    return environment != nullptr && info.mThrowPropId >= 0 ? environment->GetDynamicPropByInstanceId(info.mThrowPropId)
                                                            : nullptr;
}

void cNPCAITrainThrowerLogic::ChooseThrowProp(tThrowInfo& info) const {
    const tTrainBossTuning& t = gTrainBossTuning;
    info.mThrowPropName = cStringName(ChooseThrowPropName(
        RandomFloat(t.mGarbageBagThrowChance + t.mPaletteThrowChance + t.mTankThrowChance)));
}

// Refreshes the record, turns the zombie, then does one thing: carries on a running throw, starts
// one, or prepares the prop. The record must be the one kept for this zombie, as prop, delay and
// elapsed time carry over between calls.
void cNPCAITrainThrowerLogic::Update(cZombieInfo* zombie, tThrowInfo& info, float dt) {
    if (mTarget == nullptr || zombie == nullptr || (zombie->mFlags & cZombieInfo::FLAG_DEAD) != 0 ||
        gTrainBossTuning.mDisableThrow)
        return;
    const COORD3 at = zombie->GetPosition();
    const float heading = zombie->GetHeading();
    const COORD3 target = mTarget->GetPosition();
    info.mInReach = IsInReach(info.mSide, at, heading, target);
    // A dt that is not finite is left out, since a NaN would stay in the sum and the delay test
    // would fail from then on.
    if (std::isfinite(dt)) info.mElapsed += dt;
    const tZombieAnimInfo* anim = zombie->GetAnimInfo();
    const uint32_t playing = anim != nullptr ? anim->mSlots[0].mAnimation : 0u;
    info.mThrowing = playing == THROW_ANIMS[0] || playing == THROW_ANIMS[1];
    info.mOrigin = at - COORD3(0.0f, ORIGIN_DROP, 0.0f);
    info.mHeading = heading;
    // The bearing is wrapped before the clamp so that the zombie turns the shorter way. The record
    // keeps the heading from before this turn.
    const float turn = std::clamp(WrapAngle(std::atan2(target.x - at.x, target.z - at.z) - heading),
                                  -MaxTurn(info.mSide), MaxTurn(info.mSide));
    zombie->SetHeading(heading + turn);
    cDynamicProp* prop = GetThrowProp(info);
    if (info.mThrowing) {
        // Release is tested before hold, so a frame with both events lets go of the prop.
        const bool releasing = zombie->HasActiveAnimEvent(EVENT_RELEASE) || zombie->IsAnimEventActiveInSlot(EVENT_RELEASE, 0);
        const bool holding = zombie->HasActiveAnimEvent(EVENT_HOLD) || zombie->IsAnimEventActiveInSlot(EVENT_HOLD, 0);
        if (releasing && prop != nullptr)
            ReleaseThrowProp(zombie, info);
        else if (holding && prop != nullptr)
            HoldThrowProp(zombie, info);
        // Nothing is prepared while the throw animation plays, even after the release has emptied
        // the record.
        return;
    }
    const bool ready = prop != nullptr && prop->CheckFlag2(cPlayerWeapon::FLAG2_LOADED);
    const bool close = FlatDistance(at, target) < gTrainBossTuning.mAlwaysThrowDist;
    // A close target waives the wedge, the permission and the delay, but not the loaded prop. The
    // flag set here lasts until the next Update, which writes it anew from the playing animation.
    if (ready && ((info.mInReach && info.mMayThrow && info.mElapsed >= info.mThrowDelay) || close)) {
        info.mThrowing = true;
        return;
    }
    PrepareThrowProp(zombie, info);
}

// Moves one stage per call: choose a name, ask for the spawn, then keep the hidden prop with the
// zombie. The name stays until the release, so a failed spawn asks for the same prop again.
void cNPCAITrainThrowerLogic::PrepareThrowProp(cZombieInfo* zombie, tThrowInfo& info) {
    cEnvironmentManager* environment = Environment(mScene);
    if (environment == nullptr) return;
    if (info.mThrowPropName.GetText()[0] == '\0') ChooseThrowProp(info);
    if (info.mThrowPropId < 0) {
        tPropSpawnRequest request;
        request.Set(info.mThrowPropName.GetText(), zombie->GetPosition() + COORD3(0.0f, SPAWN_RAISE, 0.0f), 0, 0);
        info.mThrowPropId = environment->RequestSpawnProp(request, SOURCE_FILE, __LINE__);
        // A prototype that cannot be made leaves the record empty: the next frame asks again.
        if (info.mThrowPropId < 0) {
            dbLog("[BOSS] Train thrower: \"%s\" could not be made\n", info.mThrowPropName.GetText());
            info.mThrowPropId = -1;
        }
        return;
    }
    cDynamicProp* prop = GetThrowProp(info);
    // The id no longer leads to a prop, so it is dropped and the next call spawns another under
    // the same name.
    if (prop == nullptr) {
        info.mThrowPropId = -1;
        return;
    }
    // Until the throw it rides hidden with the zombie.
    if (prop->IsHidden() != 0) prop->SetPosition(zombie->GetPosition());
}

void cNPCAITrainThrowerLogic::HoldThrowProp(cZombieInfo* zombie, tThrowInfo& info) {
    cDynamicProp* prop = GetThrowProp(info);
    if (prop == nullptr) return;
    if (prop->IsHidden() != 0) prop->SetHidden(false, mScene, 0);
    const MATRIX44* hand = zombie->GetBoneMatrix(HAND_BONE);
    // Without a hand bone the prop is held 2 above the zombie's position.
    prop->SetPosition(hand != nullptr ? hand->GetTranslation() : zombie->GetPosition() + COORD3(0.0f, SPAWN_RAISE, 0.0f));
}

void cNPCAITrainThrowerLogic::ReleaseThrowProp(cZombieInfo* zombie, tThrowInfo& info) {
    // Holding once more first shows the prop and puts it in the hand, so the throw starts there
    // even if no hold event came before.
    HoldThrowProp(zombie, info);
    cDynamicProp* prop = GetThrowProp(info);
    if (prop == nullptr || mTarget == nullptr) return;
    const COORD3 from = prop->mTransform != nullptr ? prop->mTransform->mPosition : zombie->GetPosition();
    COORD3 velocity = ThrowVelocity(from, zombie->GetPosition(), mTarget->GetPosition(), RandomFloatRange(-0.5f, 0.5f));
    const cDynamicProp* car = mBattle != nullptr ? mBattle->GetCar(0) : nullptr;
    const QUAT rotation = car != nullptr && car->mTransform != nullptr ? car->mTransform->mRotation : QUAT();
    // Adds 20 along the car's own -x axis, so the throw follows the train's orientation.
    velocity = velocity + rotation.RotateVector(COORD3(-1.0f, 0.0f, 0.0f)) * TRAIN_MOTION;
    // The battle's boss is named as the thrower in both events, not the zombie; without a boss the
    // reference says that there is none.
    cGameActor* boss = mBattle != nullptr ? mBattle->GetBossActor(0) : nullptr;
    if (cBroadcastManager* broadcasts = Broadcasts(mScene)) {
        cPlayerAttachToObjectDataBroadcastEvent attach;
        attach.Set(boss, prop, ATTACH_MODE, false);
        broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
        cPropThrownBroadcastEvent thrown;
        thrown.mThrower.mKind = boss != nullptr ? tEventObjectRef::KIND_ACTOR : tEventObjectRef::KIND_NONE;
        thrown.mThrower.mActor = boss;
        thrown.mProp = prop;
        thrown.mPosition = from;
        if (prop->mTransform != nullptr) thrown.mRotation = prop->mTransform->mRotation;
        thrown.mVelocity = velocity;
        thrown.mSpin = COORD3(gTrainBossTuning.mDropAngularSpeed, 0.0f, 0.0f);
        broadcasts->Broadcast(thrown, SOURCE_FILE, __LINE__);
    }
    // The record is emptied even if nothing could be broadcast. The next preparation draws a new
    // prop, and the new delay counts from zero.
    info.mThrowPropName = cStringName();
    info.mThrowPropId = -1;
    info.mThrowDelay =
        RandomFloatRange(gTrainBossTuning.mThrowMinCooldownTime, gTrainBossTuning.mThrowMaxCooldownTime);
    info.mElapsed = 0.0f;
}
