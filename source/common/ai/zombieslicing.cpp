// A zombie's limbs coming off: a severed limb as a second zombie that falls as a partial ragdoll, and a
// blade's plane cut into the clip record by which the renderer clips and hides body segments.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/ragdollphysicsobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

cZombieManager* ManagerOf(cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

cClipInfoManager* ClipInfosOf(cScene* scene) {
    cZombieManager* manager = ManagerOf(scene);
    return manager != nullptr ? manager->GetClipInfoManager() : nullptr;
}

bool IsRow(int32_t row) { return row >= 0 && row < NUM_ZOMBIE_LIMB_PARTS; }

// A row of this ragdoll kind never becomes a piece; SpawnSeveredLimb returns before creating or
// removing anything.
constexpr int32_t NO_PIECE_KIND = 9;
constexpr int32_t DESTROY_REASON_NO_RAGDOLL = 1;
constexpr uint64_t PART_MASK_BIT1 = 0x2;
constexpr uint32_t CLIP_MODE_CUT = 1;

// The bone chains each segment's cut is searched along, by their end bones.
struct tSegmentChains {
    int32_t mEnds[3];
    int32_t mCount;
};
// One entry per body segment, in the order of ZombieBodySegmentTable. Just the first segment, the
// torso, branches into three chains; mCount keeps the unused zeros from being read as bone 0.
constexpr tSegmentChains SEGMENT_CHAINS[NUM_ZOMBIE_BODY_SEGMENTS] = {
    {{14, 24, 18}, 3}, {{15}, 1}, {{28}, 1}, {{22}, 1}, {{8}, 1}, {{5}, 1},
};
constexpr int32_t TORSO_SEGMENT = 0;

// Vectors too short to normalise give the fallback, so coinciding bones still yield a usable
// direction.
COORD3 UnitOr(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-6f ? v * (1.0f / length) : fallback;
}

// What the search reads of a skeleton and its pose: the bones that have both a node and a matrix.
struct tPosedSkeleton {
    const cModel& mSkeleton;
    const MATRIX44* mMatrices;
    int32_t mBones;

    bool Has(int32_t bone) const { return bone >= 0 && bone < mBones; }
    // -1 for a root and for a parent index that names no bone of the pose.
    int32_t Parent(int32_t bone) const {
        const tModelNode* node = mSkeleton.GetNode(bone);
        const int32_t parent = node != nullptr ? node->mParent : -1;
        return Has(parent) ? parent : -1;
    }
    COORD3 Position(int32_t bone) const { return mMatrices[bone].GetTranslation(); }
};

// The bones of a chain from its end bone up to the segment's root bone, each once: the walk stops at
// the root bone, at a bone without a parent, or after as many steps as the pose has bones (a loop in
// the parent indices). The count of bones written.
int32_t WalkChain(const tPosedSkeleton& pose, int32_t end, int32_t root, int32_t* out) {
    // The caller's array must hold at least pose.mBones entries, because that is the bound on the
    // walk. Entries run from the end bone towards the root, an order FindSliceCuts relies on when
    // a later find replaces an earlier one.
    int32_t count = 0;
    for (int32_t bone = end; pose.Has(bone) && count < pose.mBones; bone = pose.Parent(bone)) {
        out[count++] = bone;
        if (bone == root) break;
    }
    return count;
}

}  // namespace

// ---- Severed limbs ----

void cZombieInfo::SetReactionVariant(int32_t variant) {
    // An index outside 0 to 9 is ignored and the former variant stays.
    if (variant >= 0 && variant < 10) mReactionVariant = variant;
}

// The stored pointer is not handed out as it is: it goes through a handle with the generation
// noted at linking time, and callers get what the handle resolves to. Expect null and do not read
// mSeveredParent directly.
cZombieInfo* cZombieInfo::GetSeveredParent() const {
    if (mUpdateInfo == nullptr || mUpdateInfo->mSeveredParent == nullptr) return nullptr;
    tZombieHandle handle;
    handle.mZombie = mUpdateInfo->mSeveredParent;
    handle.mGeneration = mUpdateInfo->mSeveredParentGeneration;
    return handle.Get();
}

// Pointer and generation are written together, since GetSeveredParent needs a matching pair. A row
// outside the limb table is stored as NO_SEVERED_ROW, and a null parent clears the link.
void cZombieInfo::LinkSeveredPiece(cZombieInfo* parent, int32_t row, tSeveredLimbCallback callback) {
    if (mUpdateInfo == nullptr) return;
    mUpdateInfo->mSeveredParent = parent;
    mUpdateInfo->mSeveredParentGeneration = parent != nullptr ? parent->GetGeneration() : 0;
    mUpdateInfo->mSeveredRow = IsRow(row) ? row : tZombieUpdateInfo::NO_SEVERED_ROW;
    mUpdateInfo->mSeveredCallback = callback;
}

void cZombieInfo::ClearSeveredLink() { LinkSeveredPiece(nullptr, tZombieUpdateInfo::NO_SEVERED_ROW, nullptr); }

// Tries to make the limb a second zombie with its own ragdoll and, if a step fails, removes the
// row with the effect instead. A missing limb or an excluded body type returns before anything is
// changed.
void cZombieInfo::SpawnSeveredLimb(cGameActor* source, int32_t row, tSeveredLimbCallback callback, cGameActor* other) {
    if (!IsRow(row) || zombiequeries::IsLimbMissing(*this, row)) return;
    if (mBodyType >= 32 || (mBodyType >= BODYTYPE_LOOTER && mBodyType <= BODYTYPE_LAST_MERCENARY)) return;
    // The severing actor and the flag are recorded before the piece kind is looked up, so they are
    // set even for rows that yield no piece.
    mLastSeveringActor = source;
    if (mUpdateInfo != nullptr) mUpdateInfo->mFlagByte2 |= tZombieUpdateInfo::FLAG2_LIMB_CUT;
    const int32_t kind = ZombieLimbPartTable[row].mRagdollKind;
    if (kind == NO_PIECE_KIND) return;

    cZombieManager* manager = ManagerOf(mScene);
    cZombieAssetPhysicsManager* ragdolls = GetZombieRagdollPool(mScene);
    int32_t pool = manager != nullptr ? manager->GetPoolOfZombie(mZombieIndex) : -1;
    // A zombie that belongs to no pool takes its piece from the shared one.
    if (pool < 0) pool = cZombieManager::SHARED_POOL;
    // Every limit is checked before creation. The free count must exceed SEVERED_MIN_FREE_ZOMBIES,
    // so pieces leave that reserve for other zombies. The zombie's own pose buffer is required
    // too, because the piece copies it below.
    const bool room = manager != nullptr && manager->GetPoolFreeCount(pool) > SEVERED_MIN_FREE_ZOMBIES &&
                      manager->GetUpdatingCount() < gMaxUpdatingZombies &&
                      manager->GetRenderingCount() < gMaxRenderingZombies && ragdolls != nullptr &&
                      ragdolls->GetRagdollPoolFreeCount(kind) > 0 && mUpdateInfo != nullptr && mAnimInfo != nullptr &&
                      mPoseBuffer != nullptr;
    cZombieInfo* piece = nullptr;
    bool flying = false;
    if (room) {
        tZombieCreateRequest request;
        request.mPool = pool;
        // The piece is of the zombie's own set (its BodyType): the creation takes sets 0 to 35 only.
        request.mSet = mBodyType;
        request.mVariation = GetAppearanceVariation();
        request.mPosition = GetPosition();
        // The piece starts at the higher of the two heights: with the zombie at 0 and the source
        // at 1.2 it starts at 1.2. A lower source changes nothing.
        if (source != nullptr && source->GetPosition().y > request.mPosition.y)
            request.mPosition.y = source->GetPosition().y;
        request.mHeading = mHeading;
        request.mAppearanceMask = mPartMask;
        request.mCharAmount = mCharAmount;
        request.mFlags = tZombieCreateRequest::FLAG_SEVERED_PIECE | tZombieCreateRequest::FLAG_START_UPDATING;
        piece = manager->CreateZombie(request);
    }
    if (piece != nullptr && piece->GetUpdateInfo() != nullptr && piece->GetAnimInfo() != nullptr) {
        piece->MarkRendered(true);
        // Clears the cut flag on the piece itself; the flag set above belongs to the zombie that
        // lost the limb.
        piece->GetUpdateInfo()->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_LIMB_CUT);
        // A fresh piece holds no prop, so it plays the idle whose pose the ragdoll takes over.
        piece->PlayAnimation(ZOMBIE_ANIM_NODE, SEVERED_PIECE_IDLE_KEY, 0.0f, false);
        piece->GetUpdateInfo()->mAnimationActive = true;
        piece->SetReactionVariant(0);
        if (cAnimationPoseBuffer* pose = piece->AcquirePoseBuffer()) {
            // The pose is copied before StartRagdoll so that the ragdoll begins from the zombie's
            // present pose. Without a pose buffer no ragdoll is started.
            pose->CopyFrom(*mPoseBuffer);
            piece->StartRagdoll(1, kind, true);
        }
        // Having a ragdoll is the test of success. The link, with its row and callback, is made
        // just for a piece that will fly.
        if (cZombieRagdoll* ragdoll = piece->GetRagdoll()) {
            ragdoll->Activate();
            piece->LinkSeveredPiece(this, row, callback);
            flying = true;
        }
    }
    if (!flying) {
        // A piece that was created but got no ragdoll must be given back here, or it would stay as
        // a whole extra zombie. A non-null piece implies a non-null manager, since the manager
        // created it.
        if (piece != nullptr) manager->RequestDestroyZombie(piece->GetZombieIndex(), DESTROY_REASON_NO_RAGDOLL);
        RemoveLimbWithEffect(row);
    }
    dbLog("[AI] Zombie %d severed limb row %d: %s\n", mZombieIndex, row,
          flying ? "a flying piece" : "removed with blood");
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // Told in both outcomes, flying piece or plain removal.
    if (ai != nullptr) ai->OnZombieLimbSevered(source, other, this);
}

// Pushes the limb horizontally, a quarter turn from the source's heading, with a fixed strength.
// Nothing happens if the source is not updating or the limb has no ragdoll.
void cZombieInfo::SeveredLimbFlingCallback(cZombieInfo* source, cZombieInfo* limb) {
    if (source == nullptr || limb == nullptr || !source->GetUpdating()) return;
    cZombieRagdoll* ragdoll = limb->GetRagdoll();
    if (ragdoll == nullptr) return;
    constexpr float TWO_PI = 6.2831853f;
    // fmod keeps the sign of its input, so the angle lies between minus and plus one full turn; a
    // rotation accepts either sign.
    const float angle = std::fmod(source->GetHeading() - 1.5707964f, TWO_PI);
    const COORD3 turned =
        QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), angle, false).RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    COORD3 direction;
    turned.GetNormalized(direction);
    const COORD3 impulse = direction * SEVERED_LIMB_FLING_IMPULSE;
    // A ragdoll not in the world yet takes the push as it enters it.
    if (ragdoll->mState == cZombieRagdoll::STATE_PENDING || ragdoll->mRagdoll == nullptr) {
        // The push is stored rather than applied, because a pending ragdoll may have no physics
        // object to receive it. A second push before entry replaces the first.
        ragdoll->mPush = impulse;
        ragdoll->mPushPending = true;
        return;
    }
    ragdoll->mRagdoll->ApplyLinearImpulseToBone(impulse, 0);
}

// Follows the source's ride prop to its extension and on to the parent actor, then pins the limb's
// ragdoll to a bone of that actor. If one link of that path is missing the limb is left unpinned.
void cZombieInfo::SeveredLimbPinCallback(cZombieInfo* source, cZombieInfo* limb) {
    if (source == nullptr || limb == nullptr || source->GetUpdateInfo() == nullptr) return;
    cDynamicProp* linked = source->GetUpdateInfo()->mRideProp;
    if (linked == nullptr || linked->GetEmbeddedRecord() == nullptr) return;
    cDynamicPropExtension* controller = linked->GetExtension();
    cGameActor* actor = controller != nullptr ? controller->GetParentActor() : nullptr;
    cZombieRagdoll* ragdoll = limb->GetRagdoll();
    if (actor == nullptr || ragdoll == nullptr) return;
    ragdoll->PinToActorBone(tActorHandle::Of(actor), SEVERED_LIMB_PIN_RAGDOLL_BONE, SEVERED_LIMB_PIN_ACTOR_BONE,
                            SEVERED_LIMB_PIN_STRENGTH);
}

// ---- Slicing ----

float cZombieInfo::GetCutWidth(int32_t segment, float cosine) {
    if (segment < 0 || segment >= NUM_ZOMBIE_BODY_SEGMENTS) return 0.0f;
    const float base = segment == TORSO_SEGMENT ? 0.4f : 0.15f;
    return std::min(SEGMENT_CUT_WIDTHS[segment], base / cosine * 0.5f + 0.12f);
}

// For each segment, finds the bone to hang the cut on in two passes: first bone pairs with the
// plane between them, then bones lying close to the plane, which take precedence. cuts is reset
// first, so nothing from an earlier call survives.
void cZombieInfo::FindSliceCuts(const cModel& skeleton, const MATRIX44* boneMatrices, int32_t numMatrices,
                                const COORD3& normal, const COORD3& point, tSliceCuts& cuts) {
    cuts = tSliceCuts();
    // Limited to bones that have both a node and a matrix. Null matrices give zero bones, so no
    // position is read and no segment is cut or judged.
    const int32_t bones = boneMatrices != nullptr ? std::min(skeleton.GetNumNodes(), std::max(numMatrices, 0)) : 0;
    const tPosedSkeleton pose{skeleton, boneMatrices, bones};
    const float constant = Dot(point, normal);
    // Signed distance along the normal: positive in front of the plane, negative behind. It is a
    // true length just for a unit normal, and the tolerances below assume one.
    auto distance = [&pose, &normal, constant](int32_t bone) { return Dot(normal, pose.Position(bone)) - constant; };
    constexpr int32_t MAX_WALK = 256;
    int32_t walk[MAX_WALK];
    for (int32_t s = 0; s < NUM_ZOMBIE_BODY_SEGMENTS; ++s) {
        const tSegmentChains& chains = SEGMENT_CHAINS[s];
        const int32_t root = ZombieBodySegmentTable[s].mRootBoneA;
        // Keeps a walk within the fixed array. Bones from index 256 on are treated as absent, also
        // as parents.
        const int32_t limit = std::min(bones, MAX_WALK);
        const tPosedSkeleton bounded{skeleton, boneMatrices, limit};
        // Crossings: the pair nearest the root wins within a chain; the first chain with one ends it.
        bool crossed = false;
        for (int32_t c = 0; c < chains.mCount && !crossed; ++c) {
            const int32_t count = WalkChain(bounded, chains.mEnds[c], root, walk);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t bone = walk[i];
                // The segment's root bone is on the walk too, so a plane passing between it and
                // its parent outside the segment counts as a crossing.
                const int32_t parent = bounded.Parent(bone);
                if (parent < 0) break;
                const float here = distance(bone);
                const float there = distance(parent);
                // Equal signs mean the plane does not pass between the two. A product of zero,
                // with a bone exactly on the plane, counts as a crossing.
                if (here * there > 0.0f) continue;
                crossed = true;
                // The cut always hangs on the parent, while the chosen bone is whichever of the
                // pair is nearer. With the bone at 0.3 and the parent at -0.1 both are the parent;
                // with 0.1 and -0.3 the chosen one is the bone.
                cuts.mCutBone[s] = parent;
                cuts.mChosenBone[s] = std::fabs(there) < std::fabs(here) ? parent : bone;
                const COORD3 along = UnitOr(pose.Position(parent) - pose.Position(bone), COORD3(0.0f, 0.0f, 1.0f));
                cuts.mWidth[s] = GetCutWidth(s, std::cos(std::fabs(Dot(along, normal))));
            }
        }
        // Near bones: the last bone within the tolerance, from the first chain that has one.
        const float tolerance = s == TORSO_SEGMENT ? (crossed ? 0.2f : 0.4f) : (crossed ? 0.05f : 0.15f);
        int32_t nearBone = -1;
        int32_t walked = 0;
        bool inFront = false;
        // Unlike the crossing search, this visits every chain even after a find, since inFront and
        // walked have to cover the whole segment.
        for (int32_t c = 0; c < chains.mCount; ++c) {
            const int32_t count = WalkChain(bounded, chains.mEnds[c], root, walk);
            int32_t nearInChain = -1;
            for (int32_t i = 0; i < count; ++i) {
                const float d = distance(walk[i]);
                // Overwriting keeps the last match, which is the one nearest the root.
                if (std::fabs(d) <= tolerance) nearInChain = walk[i];
                if (d > 0.0f) inFront = true;
            }
            walked += count;
            if (nearBone < 0) nearBone = nearInChain;
        }
        // A near bone replaces the crossing with the table's root bone B and full width. If it is
        // the crossing's own cut bone, the more exact values found there are kept.
        if (nearBone >= 0 && nearBone != cuts.mCutBone[s]) {
            cuts.mCutBone[s] = nearBone;
            cuts.mChosenBone[s] = ZombieBodySegmentTable[s].mRootBoneB;
            cuts.mWidth[s] = SEGMENT_CUT_WIDTHS[s];
        }
        // A segment whose chains the skeleton lacks is not judged: it would read as wholly cut.
        cuts.mFullyCut[s] = cuts.mCutBone[s] < 0 && walked > 0 && !inFront;
    }
}

void cZombieInfo::InitialiseClipInfo(tClipInfoRecord& record) { record.Clear(); }

// Update info, when present, is the authority, even if its handle is -1. The manager is searched
// by owner just for a zombie without one.
int32_t cZombieInfo::GetClipInfoHandle() const {
    if (mUpdateInfo != nullptr) return mUpdateInfo->mClipInfoHandle;
    const cClipInfoManager* clips = ClipInfosOf(mScene);
    return clips != nullptr ? clips->FindOwner(this) : -1;
}

// Writes the record in place if the handle is still this zombie's and an update is wanted,
// otherwise takes a new one. The owner field is set here, so callers need not fill it. Returns the
// handle, or -1 if no record could be had.
int32_t cZombieInfo::StoreClipInfo(const tClipInfoRecord& record, bool updateExisting, int32_t handle) {
    cClipInfoManager* clips = ClipInfosOf(mScene);
    // A handle counts as the zombie's only while its record still cuts this zombie: a record given
    // back and taken by another body since is that body's.
    const tClipInfoRecord* held = clips != nullptr ? clips->FindRecord(handle) : nullptr;
    const bool owned = held != nullptr && held->mOwner == this;
    tClipInfoRecord copy;
    copy.CopyFrom(record);
    copy.mOwner = this;
    if (updateExisting && owned) {
        clips->SetRecord(handle, copy);
        return handle;
    }
    // One record per zombie: a new cut replaces the zombie's old record.
    if (owned) clips->ReleaseOwner(this);
    const int32_t taken = clips != nullptr ? clips->TakeRecord() : -1;
    if (taken < 0) {
        dbAssertFailed(cClipInfoManager::FULL_MESSAGE, "zombieinfo", __LINE__);
        if (mUpdateInfo != nullptr) mUpdateInfo->mClipInfoHandle = -1;
        return -1;
    }
    clips->SetRecord(taken, copy);
    if (mUpdateInfo != nullptr) mUpdateInfo->mClipInfoHandle = taken;
    if (cZombieManager* manager = ManagerOf(mScene)) manager->AddClipZombie(this);
    return taken;
}

// Turns a plane into clip data: finds the cuts, stores the plane per segment in bone space, and
// hides segments lying wholly behind it. Point and normal must be in the same space as the bone
// matrices.
bool cZombieInfo::SliceWithPlane(const COORD3& point, const COORD3& normal, bool offsetFlag, const cModel* skeleton,
                                 const MATRIX44* boneMatrices, int32_t numMatrices, bool updateExisting,
                                 float distance) {
    const int32_t handle = GetClipInfoHandle();
    // With the flag the plane moves along its normal and keeps its direction; without it the point
    // stays, the normal flips and distance is ignored. Point (0, 1, 0), normal (0, 1, 0) and
    // distance 0.1 give a plane at height 1.1 facing up, or one at height 1 facing down.
    const COORD3 planePoint = offsetFlag ? point + normal * distance : point;
    const COORD3 planeNormal = offsetFlag ? normal : normal * -1.0f;
    tSliceCuts cuts;
    if (skeleton != nullptr) FindSliceCuts(*skeleton, boneMatrices, numMatrices, planeNormal, planePoint, cuts);
    tClipInfoRecord record;
    record.Clear();
    mPartMask &= ~PART_MASK_BIT1;
    for (int32_t s = 0; s < NUM_ZOMBIE_BODY_SEGMENTS; ++s) {
        tClipInfoEntry& entry = record.mEntries[s];
        const int32_t cut = cuts.mCutBone[s];
        if (cut >= 0) {
            MATRIX44 inverse;
            // The plane is stored relative to the cut bone, so it moves with that bone as the
            // animation goes on. Indexing the matrices is in range because FindSliceCuts picks cut
            // bones from the walked ones.
            GetInverseMatrix(boneMatrices[cut], inverse);
            entry.mCutBone = cut;
            entry.mPlanePoint = inverse.TransformPoint(planePoint);
            entry.mPlaneNormal = inverse.TransformVector(planeNormal);
            const int32_t chosen = cuts.mChosenBone[s];
            // The chosen bone may come from the segment table rather than the walk, so its index
            // is checked. If it is out of range or equals the cut bone, the difference is zero and
            // the edge direction falls back to +z.
            const COORD3 from = chosen >= 0 && chosen < numMatrices ? boneMatrices[chosen].GetTranslation()
                                                                    : boneMatrices[cut].GetTranslation();
            entry.mEdgeDirection =
                inverse.TransformVector(UnitOr(boneMatrices[cut].GetTranslation() - from, COORD3(0.0f, 0.0f, 1.0f)));
            entry.mPlaneAttachedBone = chosen;
            entry.mCutWidth = cuts.mWidth[s];
        } else if (cuts.mFullyCut[s]) {
            // Bits are added and never removed in this loop, so segments hidden by an earlier
            // slice stay hidden.
            mPartMask |= ZombieBodySegmentTable[s].mPartMaskBits;
        }
    }
    record.mCount = tClipInfoRecord::NUM_ENTRIES;
    record.mMode = CLIP_MODE_CUT;
    // Clears the flag that SpawnSeveredLimb sets.
    if (mUpdateInfo != nullptr) mUpdateInfo->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_LIMB_CUT);
    return StoreClipInfo(record, updateExisting, handle) != -1;
}

// Supplies the shared skeleton and the zombie's current pose. Without a pose buffer the matrices
// are null and the count 0, which FindSliceCuts accepts as no bones.
bool cZombieInfo::SliceWithPlane(const COORD3& point, const COORD3& normal, bool offsetFlag, bool updateExisting,
                                 float distance) {
    const cZombieAssetAnimManager* anims = ManagerOf(mScene) != nullptr ? ManagerOf(mScene)->GetAnimManager() : nullptr;
    const cModel* skeleton = anims != nullptr ? anims->GetSkeleton() : nullptr;
    const MATRIX44* matrices = mPoseBuffer != nullptr ? mPoseBuffer->GetMatrices() : nullptr;
    const int32_t count = mPoseBuffer != nullptr ? mPoseBuffer->GetNumBones() : 0;
    return SliceWithPlane(point, normal, offsetFlag, skeleton, matrices, count, updateExisting, distance);
}

// Prefers the render heading and position, as a pair, over the zombie's own; they are replaced
// together when there is no animation info. The rotation is about the vertical axis alone.
void cZombieInfo::GetWorldMatrix(MATRIX44& out) const {
    const float heading = mAnimInfo != nullptr ? mAnimInfo->mRenderHeading : mHeading;
    const COORD3 position = mAnimInfo != nullptr ? mAnimInfo->mRenderPosition : GetPosition();
    out = MATRIX44::FromQuatTranslation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false), position);
}
