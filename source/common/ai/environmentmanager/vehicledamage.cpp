// Vehicle damage: mesh damage levels from impacts, self-damage at speed, and the part animations
// blended into the model pose.
#include "source/common/ai/environmentmanager/vehicledamage.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/core/config.h"

namespace {

cVehiclePartAnimationSampler gDefaultSampler;
// Holds a valid sampler at all times, so callers of the getter need no null check.
cVehiclePartAnimationSampler* gSampler = &gDefaultSampler;

// An impact damages the model once the health fraction is down to this.
constexpr float IMPACT_DAMAGE_HEALTH = 0.85f;
// Mesh boxes are grown by this on each side for the impact test.
constexpr float IMPACT_BOX_MARGIN = 0.1f;
// A zombie whose body carries this flag no longer hurts the vehicle.
constexpr uint32_t ZOMBIE_NO_SELF_DAMAGE = 0x2000;

// Gives null if any link from the prop to its model is absent, which lets callers make one test.
const cModel* ModelOf(const cDynamicProp* owner) {
    return owner != nullptr && owner->mModelInstance != nullptr ? owner->mModelInstance->GetModel() : nullptr;
}

bool IsDamageable(const tModelMesh* mesh) { return mesh != nullptr && (mesh->mFlags & tModelMesh::FLAG_DAMAGEABLE); }

// The faces of the grown box count as inside. For a mesh from 0 to 1 along x, a point at -0.05 is
// still a hit and one at 1.2 is not.
bool GrownBoxHolds(const tModelMesh& mesh, const COORD3& p) {
    const float m = IMPACT_BOX_MARGIN;
    return p.x >= mesh.mBoxMin.x - m && p.x <= mesh.mBoxMax.x + m && p.y >= mesh.mBoxMin.y - m &&
           p.y <= mesh.mBoxMax.y + m && p.z >= mesh.mBoxMin.z - m && p.z <= mesh.mBoxMax.z + m;
}

// The node a part animation drives: the node of the key's name hash.
int32_t NodeOfKey(const cModel& model, int32_t key) {
    // The first match wins. The key is compared as unsigned, so a negative key can match a hash in
    // the upper half of the range.
    for (int32_t node = 0; node < model.GetNumNodes(); ++node) {
        const tModelNode* record = model.GetNode(node);
        if (record != nullptr && record->mNameHash == static_cast<uint32_t>(key)) return node;
    }
    return -1;
}

}  // namespace

// The base version moves only the clock: it puts the animation and the new time into the player
// and hands back the joint as it already stands in the instance.
float cVehiclePartAnimationSampler::Advance(cTransModel& instance, tModelAnimationPlayer& player, int32_t animation,
                                            float time, float seconds, int32_t bone, tModelPoseJoint& pose) {
    player.mAnimation = animation;
    player.mTime = time + seconds;
    // A bone of -1, as for a key without a node, leaves the caller's pose unchanged.
    if (bone >= 0 && bone < instance.GetNumNodes() && instance.GetJoints() != nullptr)
        pose = instance.GetJoints()[bone];
    return player.mTime;
}

// Null brings back the default sampler. The pointer is kept and not owned, so a replacement must
// outlive its use here.
void SetVehiclePartAnimationSampler(cVehiclePartAnimationSampler* sampler) {
    gSampler = sampler != nullptr ? sampler : &gDefaultSampler;
}
cVehiclePartAnimationSampler& GetVehiclePartAnimationSampler() { return *gSampler; }

float VehicleSelfDamage(float maximum, float speed, float minimumSpeed, float topSpeed) {
    // The negated test also turns away a NaN top speed, and a top speed of zero never reaches the
    // division.
    if (speed < minimumSpeed || !(topSpeed > 0.0f)) return 0.0f;
    if (speed < 0.0f) speed = 0.0f;
    // Speed counts only up to the top speed. With a maximum of 50 and a top speed of 100, a speed
    // of 40 gives 20 and a speed of 150 gives 50.
    return maximum * (speed < topSpeed ? speed : topSpeed) / topSpeed;
}

// ---- Mesh damage ----

void cVehicle::SetMeshDamage(int32_t mesh, int32_t level) {
    if (mesh < 0 || mesh >= MAX_DAMAGE_MESHES) return;
    // The status keeps a byte per mesh; higher stages are shown as the highest a byte holds.
    const int32_t kept = level < 0 ? 0 : level > 255 ? 255 : level;
    // The level is stored even when there is no model instance to show it on; OnModelReady replays
    // the stored levels once there is one.
    mDamageStatus[mesh] = static_cast<uint8_t>(kept);
    if (mOwnerProp != nullptr && mOwnerProp->mModelInstance != nullptr)
        mOwnerProp->mModelInstance->ShowMeshDamage(mesh, kept, mDamageStyle);
}

int32_t cVehicle::GetMeshDamage(int32_t mesh) const {
    return mesh >= 0 && mesh < MAX_DAMAGE_MESHES ? mDamageStatus[mesh] : 0;
}

void cVehicle::OnModelReady() {
    const cModel* model = ModelOf(mOwnerProp);
    if (model == nullptr) return;
    const int32_t num_meshes = model->GetNumMeshes();
    dbAssert(num_meshes <= MAX_DAMAGE_MESHES && "Increase MAX_NUM_MESHES!");
    // The loop has its own bound on the status array and does not rely on the assert. Meshes at
    // level 0 are skipped, as they have nothing to replay.
    for (int32_t mesh = 0; mesh < num_meshes && mesh < MAX_DAMAGE_MESHES; ++mesh)
        if (IsDamageable(model->GetMesh(mesh)) && mDamageStatus[mesh] > 0) SetMeshDamage(mesh, mDamageStatus[mesh]);
}

void cVehicle::OnImpact(const COORD3& worldPoint, float, float) {
    if (mPhysicsObject == nullptr || mOwnerProp == nullptr) return;
    // The damage comes with a world point; the meshes' boxes are the model's.
    const COORD3 point = ToOwnerModelSpace(worldPoint);
    // A negative durability skips the health test, so such a prop shows damage from any impact.
    // Otherwise a fraction of 0.9 stops here and 0.8 goes on.
    if (mOwnerProp->mDurability >= 0.0f && GetHealthFraction() > IMPACT_DAMAGE_HEALTH) return;
    // The item's number of damage states is itself the level set, so a hit mesh goes straight to
    // it instead of climbing by one per impact.
    const int32_t level = mItem != nullptr ? mItem->mNumDamageStates : 0;
    const cModel* model = ModelOf(mOwnerProp);
    if (level <= 0 || model == nullptr) return;
    for (int32_t mesh = 0; mesh < model->GetNumMeshes() && mesh < MAX_DAMAGE_MESHES; ++mesh) {
        const tModelMesh* record = model->GetMesh(mesh);
        if (!IsDamageable(record) || !GrownBoxHolds(*record, point)) continue;
        // Levels only grow.
        SetMeshDamage(mesh, level > mDamageStatus[mesh] ? level : mDamageStatus[mesh]);
    }
}

// ---- Self-damage ----

float cVehicle::GetSelfDamage(float maximum) const {
    const cVehicleItem* item = mItem;
    // Without an item of its own the vehicle falls back on the owner's definition. The class check
    // must come first, since the static cast does no checking.
    if (item == nullptr && mOwnerProp != nullptr && mOwnerProp->mItemDef != nullptr &&
        mOwnerProp->mItemDef->IsA("cVehicleItem"))
        item = static_cast<const cVehicleItem*>(mOwnerProp->mItemDef);
    if (item == nullptr || item->TakesNoSelfDamage()) return 0.0f;
    return VehicleSelfDamage(maximum, static_cast<float>(GetKitSpeedKmh()), item->mSelfDamageMinSpeedRequired,
                             item->mVehicleTopSpeed);
}

// Only works out the figure and applies nothing, unlike OnHitZombie, which damages the owner
// itself.
float cVehicle::GetSurvivorHitSelfDamage() const {
    return mItem != nullptr ? GetSelfDamage(mItem->mSelfDamageMaxDmgForSurvivors) : 0.0f;
}

void cVehicle::OnHitZombie(tHitInfo& hit) {
    const cZombieInfo* zombie = hit.mVictimZombie;
    if (zombie == nullptr || (zombie->mPartFlags & ZOMBIE_NO_SELF_DAMAGE) != 0 || gConfig.infinite_prop_durability)
        return;
    // Both pointers are needed below: the item holds the maximum for zombies and the owner takes
    // the damage.
    if (mItem == nullptr || mOwnerProp == nullptr) return;
    const float damage = GetSelfDamage(mItem->mSelfDamageMaxDmgForZombies);
    if (damage > 0.0f) mOwnerProp->ApplyDamage(damage, &hit.mContactPoint);
}

// ---- Part animations ----

bool cVehicle::UpdateAnimation(float seconds, void* instanceArgument, void*) {
    if (mNumPartAnimations == 0) return true;
    auto* instance = static_cast<cTransModel*>(instanceArgument);
    tModelAnimationPlayer* player = instance != nullptr ? instance->GetAnimationPlayer() : nullptr;
    const cModel* model = instance != nullptr ? instance->GetModel() : nullptr;
    if (player == nullptr || model == nullptr) return true;
    // The instance has one animation player, and each part animation borrows it in turn. This copy
    // is put back after the loop so that the main animation goes on from where it was.
    const tModelAnimationPlayer kept = *player;
    // Poses are collected here and written to the joints in a second pass, so the starting pose of
    // one entry is not taken from a joint this function already changed for another.
    tModelPoseJoint poses[NUM_PART_ANIMATIONS];
    int32_t nodes[NUM_PART_ANIMATIONS];
    cVehiclePartAnimationSampler& sampler = GetVehiclePartAnimationSampler();
    for (int32_t i = 0; i < mNumPartAnimations; ++i) {
        tPartAnimation& entry = mPartAnimations[i];
        nodes[i] = NodeOfKey(*model, entry.mKey);
        // Starts from the joint's present pose, so a sampler that writes no pose leaves the part
        // where it is.
        poses[i] =
            nodes[i] >= 0 && instance->GetJoints() != nullptr ? instance->GetJoints()[nodes[i]] : tModelPoseJoint{};
        const float reached =
            sampler.Advance(*instance, *player, entry.mAnimation, entry.mTime, seconds, nodes[i], poses[i]);
        // An animation that no longer moves has ended; unless it loops its entry goes.
        entry.mTime = reached == entry.mTime && entry.mLoop == 0 ? -1.0f : reached;
    }
    *player = kept;
    for (int32_t i = 0; i < mNumPartAnimations; ++i)
        if (nodes[i] >= 0 && instance->GetJoints() != nullptr) instance->GetJoints()[nodes[i]] = poses[i];
    for (int32_t i = 0; i < mNumPartAnimations;) {
        // A negative time is the mark set above for an ended animation that does not loop.
        if (mPartAnimations[i].mTime < 0.0f) {
            // The last entry fills the gap and the index stays put, so the moved entry is tested
            // as well. If the first of A, B and C has ended, C moves to the front and is looked at
            // next. The order of entries is not kept.
            mPartAnimations[i] = mPartAnimations[--mNumPartAnimations];
            mPartAnimations[mNumPartAnimations] = tPartAnimation{};
            continue;
        }
        ++i;
    }
    return true;
}
