// The game actor: its skeleton, pose buffers, remaps and four animation controllers, the root motion
// they give, the poses built from them and the actor's replay record.
#include "source/common/assets/gameactors/gameactor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneremap.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/replay.h"
#include "source/common/core/scene.h"

namespace {

const COORD3 WORLD_UP(0.0f, 1.0f, 0.0f);

// Headings are worked in turns (radians / 2pi). FracTurns keeps the part after the whole turns (towards
// zero); NormTurns brings a difference of two such parts (within -2..2) into -0.5..0.5.
float FracTurns(float turns) { return turns - std::trunc(turns); }

// The whole-turn steps come first because the half-turn steps correct by one turn at most. A
// difference of -1.7 becomes -0.7 and then 0.3; 1.4 becomes 0.4 at once. Exactly 0.5 and -0.5 both
// stay as they are.
float NormTurns(float t) {
    if (t > 1.0f) t -= 1.0f;
    if (t < -1.0f) t += 1.0f;
    if (t > 0.5f) t -= 1.0f;
    if (t < -0.5f) t += 1.0f;
    return t;
}

// A heading in radians wrapped into -pi..pi.
float WrapHeading(float radians) { return TWO_PI * NormTurns(FracTurns(radians / TWO_PI)); }

// The shortest-turn blend from a towards b (radians), not wrapped again.
float BlendHeading(float a, float b, float t) {
    // From 170 to -170 degrees the raw difference is -0.944 turns, which becomes 0.056, so the
    // blend goes 20 degrees forward through 180 and not 340 back. At t = 1 it gives 190 degrees,
    // which is why the result can lie outside -pi..pi.
    const float d = NormTurns(FracTurns(b / TWO_PI) - FracTurns(a / TWO_PI));
    return a + d * t * TWO_PI;
}

// The line of the heading display, in the debug renderer's colours (r, g, b, a).
constexpr float HEADING_OLD_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float HEADING_NEW_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// The yaw a root rotation carries: its angle about its axis, negated for an axis that points down.
float YawOf(const QUAT& rotation) {
    // An axis and its opposite describe the same rotation with opposite angles: 90 degrees about
    // straight down is -90 about straight up. Reading the sign from the axis makes both forms give
    // the same yaw.
    COORD3 axis;
    float angle = 0.0f;
    rotation.ToAxisAngle(axis, angle);
    return axis.y < 0.0f ? -angle : angle;
}

// The rig sizes of a character model index: the asset manager's skeleton row, a default for a part
// it has not loaded.
void RigSizesOfModel(int32_t modelIndex, int32_t (&sizes)[cGameActor::NUM_RIGS]) {
    // The defaults are written first so that each early return, missing part or model without
    // nodes still leaves a usable size in its place.
    std::copy(std::begin(cGameActor::DEFAULT_RIG_SIZES), std::end(cGameActor::DEFAULT_RIG_SIZES), sizes);
    cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr || modelIndex < 0 || modelIndex >= cAssetManager::NUM_SKELETON_ROWS) return;
    // The row's parts in the rig order: full body, upper body, root, hand, face.
    static constexpr int32_t PART_OF_RIG[cGameActor::NUM_RIGS] = {
        cAssetManager::PART_FULL_BODY, cAssetManager::PART_UPPER_BODY, cAssetManager::PART_ROOT,
        cAssetManager::PART_HAND, cAssetManager::PART_FACE};
    for (int32_t rig = 0; rig < cGameActor::NUM_RIGS; ++rig) {
        // The parts of a character lie together in one row of shared models, so the row's start is
        // the model index times the parts per row, and the part is added to it.
        const cModel* model = assets->GetSharedModel(cAssetManager::FIRST_SKELETON_MODEL +
                                                     cAssetManager::NUM_SKELETON_PARTS * modelIndex + PART_OF_RIG[rig]);
        if (model != nullptr && model->GetNumNodes() > 0) sizes[rig] = model->GetNumNodes();
    }
}

// Null stands for an index outside the table or a missing manager. BindModels takes a null rig as
// a reason to leave that rig's present binding alone.
const cModel* RigModel(int32_t modelIndex, int32_t part) {
    cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr || modelIndex < 0 || modelIndex >= cAssetManager::NUM_SKELETON_ROWS) return nullptr;
    return assets->GetSharedModel(cAssetManager::FIRST_SKELETON_MODEL + cAssetManager::NUM_SKELETON_PARTS * modelIndex +
                                  part);
}

// An identity remap is ready for use at once. The other kind only gets its room here; its mapping
// is filled in by BindModels, which matches the joints by name.
cBoneRemap* NewRemap(int32_t count, bool identity) {
    auto* remap = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cBoneRemap;
    if (remap == nullptr) return nullptr;
    if (identity)
        remap->InitLinear(0, count, 0, MEM_PERM);
    else
        remap->Allocate(count, MEM_PERM);
    return remap;
}

// A packet that runs out and a value that is infinite or no number fail alike, so callers have one
// result to test.
bool ReadChecked(cReplayPacket& packet, float& value) {
    return packet.ReadFloat(&value) && std::isfinite(value);
}

// The 52-byte record of a replay frame: every value must be a finite number.
bool ReadStateRecord(cReplayPacket& packet, tActorStateRecord& record) {
    // All 13 words are read before the record is touched, so a failed read leaves the caller's
    // record as it was. The packet has still moved past the words that were read.
    float words[13];
    for (float& word : words)
        if (!ReadChecked(packet, word)) return false;
    // The inactive flag is not among the stored words; it keeps the default of a fresh record.
    record = tActorStateRecord{};
    record.mPosition = COORD3(words[0], words[1], words[2]);
    record.mHeading = words[3];
    record.mUpAxis = COORD3(words[4], words[5], words[6]);
    record.mAnimHeading = words[7];
    record.mRootRotation = QUAT(words[8], words[9], words[10], words[11]);
    // The stream carries just the height of the root translation. The order of the words here must
    // stay the same as in WriteReplay.
    record.mRootTranslation = COORD3(0.0f, words[12], 0.0f);
    return true;
}

}  // namespace

cGameActor::cGameActor(cScene* scene, int32_t kind, int32_t modelIndex, bool hasUpperBodyLayer)
    : cSceneObject(scene, 2), mGameScene(scene), mHasUpperBodyLayer(hasUpperBodyLayer) {
    // The sizes must be known before Construct, which allocates the pose buffers, remaps and
    // controllers from them. SetSkeletonKind comes last because it binds models to those objects
    // and then resets them.
    RigSizesOfModel(modelIndex, mRigSizes);
    Construct(kind);
    SetSkeletonKind(modelIndex);
}

cGameActor::cGameActor(cScene* scene, int32_t kind, int32_t nSkel, int32_t nUpper, int32_t nMain, int32_t nL2,
                       int32_t nL1, bool hasUpperBodyLayer)
    : cSceneObject(scene, 2), mGameScene(scene), mHasUpperBodyLayer(hasUpperBodyLayer) {
    // The order of this list must follow the RIG_ indices, since Construct reads the sizes back
    // through them. A size below 1 is raised to 1, so that no rig is built without joints.
    const int32_t sizes[NUM_RIGS] = {nSkel, nUpper, nMain, nL2, nL1};
    for (int32_t rig = 0; rig < NUM_RIGS; ++rig) mRigSizes[rig] = std::max(sizes[rig], 1);
    Construct(kind);
    // No models are bound on this path, so the reset that BindModels would end with is called here
    // directly.
    cGameActor::Reset();
}

// Pose buffers and remaps are made before the controllers, because the controller descriptions
// carry pointers to them. The sizes set here stay for the actor's life: BindModels later changes
// the models but allocates none of these objects again.
void cGameActor::Construct(int32_t kind) {
    mBuildKind = kind;
    mStatusInfo.Bind(this, cActorStatusInfo::NO_PLAYER);
    mController.Bind(this);
    const int32_t nSkel = mRigSizes[RIG_SKELETON], nUpper = mRigSizes[RIG_UPPER_BODY], nMain = mRigSizes[RIG_MAIN];
    const int32_t nL2 = mRigSizes[RIG_LAYER2], nL1 = mRigSizes[RIG_LAYER1];
    // The pose buffer starts without a model and gets one in BindModels. This first buffer is
    // shared by all the controllers; the second one is given to none of them.
    mPoseBuffer = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) cAnimationPoseBuffer(nullptr);
    mPoseBuffer2 = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) cAnimationPoseBuffer(nullptr);
    if (mPoseBuffer != nullptr) mPoseBuffer->AllocateMatrices(nSkel);
    if (mPoseBuffer2 != nullptr) mPoseBuffer2->AllocateMatrices(nSkel);
    // In order: the actor skeleton's identity, the main rig's identity, the upper-body pair, the layer-2
    // pair, the layer-1 pair (each: onto the skeleton, then identity), then the weighted remaps of the
    // skeleton, the main rig and the layer-2 rig.
    mRemaps[0] = NewRemap(nSkel, true);
    mRemaps[1] = NewRemap(nMain, true);
    // Without the upper-body layer slots 2 and 3 are not filled, and code that uses them later
    // tests for null or for the layer.
    if (mHasUpperBodyLayer) {
        mRemaps[2] = NewRemap(nUpper, false);
        mRemaps[3] = NewRemap(nUpper, true);
    }
    mRemaps[4] = NewRemap(nL2, false);
    mRemaps[5] = NewRemap(nL2, true);
    mRemaps[6] = NewRemap(nL1, false);
    mRemaps[7] = NewRemap(nL1, true);
    mRemaps[8] = NewRemap(nSkel, true);
    mRemaps[9] = NewRemap(nMain, true);
    mRemaps[10] = NewRemap(nL2, true);

    // The main controller: root (main rig), body (the actor skeleton), hands (layer 2), face (layer 1).
    tAnimStateControllerDesc main = MakeActorControllerDesc(this, MAIN_ANIM_CONTROLLER, kind);
    main.mChannels[POSE_CHANNEL_ROOT].mJointCount = nMain;
    main.mChannels[POSE_CHANNEL_BODY].mJointCount = nSkel;
    main.mChannels[POSE_CHANNEL_HAND].mJointCount = nL2;
    main.mChannels[POSE_CHANNEL_FACE].mJointCount = nL1;
    main.mPoseBuffer = mPoseBuffer;
    // The entries go in pairs for body, hands and face: the identity within the rig, then the
    // remap onto the skeleton. The body rig is the skeleton itself, so both of its entries are the
    // same identity.
    cBoneRemap* const mainRemaps[NUM_CONTROLLER_REMAPS] = {mRemaps[0], mRemaps[0], mRemaps[5],
                                                          mRemaps[4], mRemaps[7], mRemaps[6]};
    std::copy(std::begin(mainRemaps), std::end(mainRemaps), main.mRemaps);
    mControllers[MAIN_ANIM_CONTROLLER] = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimStateController(main);
    // The layers over their own rigs, each through its pair: blended within the rig, applied onto the
    // skeleton.
    const auto layer = [&](int32_t index, int32_t joints, cBoneRemap* onto, cBoneRemap* identity) {
        tAnimStateControllerDesc desc = MakeActorControllerDesc(this, index, kind);
        // A layer animates its rig through the body channel alone. BindModels relies on this when
        // it puts the layer's model into that one channel.
        desc.mChannels[POSE_CHANNEL_BODY].mJointCount = joints;
        desc.mPoseBuffer = mPoseBuffer;
        desc.mRemaps[0] = identity;
        desc.mRemaps[1] = onto;
        mControllers[index] = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimStateController(desc);
    };
    if (mHasUpperBodyLayer) layer(UPPER_BODY_ANIM_CONTROLLER, nUpper, mRemaps[2], mRemaps[3]);
    layer(HAND_ANIM_CONTROLLER, nL2, mRemaps[4], mRemaps[5]);
    layer(FACIAL_ANIM_CONTROLLER, nL1, mRemaps[6], mRemaps[7]);
    // This poser holds the blended root pose that GatherRootPose fills and from which Update and
    // HeadingFromRootBone read. Its joints are sized to the main rig, not to the skeleton.
    mRootPoser = CreateAnimationPoser(nullptr);
    if (mRootPoser != nullptr) mRootPoser->AllocateJoints(nMain, MEM_PERM);
    // The kit skeleton's arrays are sized once, to the actor skeleton.
    mSkeleton.SetNumBones(nSkel);
}

cGameActor::~cGameActor() {
    // The controllers go first because they were given pointers to the remaps and the pose buffer,
    // which are deleted after them.
    for (cAnimStateController*& controller : mControllers) {
        delete controller;
        controller = nullptr;
    }
    ReleaseAnimationPoser(mRootPoser);
    for (cBoneRemap*& remap : mRemaps) {
        delete remap;
        remap = nullptr;
    }
    delete mPoseBuffer;
    delete mPoseBuffer2;
}

// True as soon as the root poser owns its joints or one controller reports workspaces from the
// heap. Missing controllers are passed over.
bool cGameActor::UsesHeapRecords() const {
    if (mRootPoser && mRootPoser->OwnsJoints()) return true;
    for (cAnimStateController* controller : mControllers) {
        if (controller && controller->WorkspacesFromHeap()) return true;
    }
    return false;
}

void cGameActor::SetSkeletonKind(int32_t modelIndex) {
    const cModel* rigs[NUM_RIGS] = {RigModel(modelIndex, cAssetManager::PART_FULL_BODY),
                                    RigModel(modelIndex, cAssetManager::PART_UPPER_BODY),
                                    RigModel(modelIndex, cAssetManager::PART_ROOT),
                                    RigModel(modelIndex, cAssetManager::PART_HAND),
                                    RigModel(modelIndex, cAssetManager::PART_FACE)};
    BindModels(modelIndex, rigs);
}

// Points the existing objects at a character's models. A null rig leaves its part as it was, and
// the closing Reset drops the running animation and makes the actor inactive, so a caller has to
// activate it and start its states again.
void cGameActor::BindModels(int32_t skeletonKind, const cModel* const (&rigs)[NUM_RIGS]) {
    const int32_t modelIndex = skeletonKind;
    mSkeletonKind = skeletonKind;
    const cModel* skeleton = rigs[RIG_SKELETON];
    if (skeleton != nullptr) {
        if (mPoseBuffer != nullptr) mPoseBuffer->Rebind(skeleton);
        if (mPoseBuffer2 != nullptr) mPoseBuffer2->Rebind(skeleton);
        // Each rig's joints land on the skeleton's bones of the same name.
        const auto match = [&](cBoneRemap* remap, const cModel* rig) {
            if (remap != nullptr && rig != nullptr) remap->MatchByName(*rig, *skeleton);
        };
        match(mRemaps[2], rigs[RIG_UPPER_BODY]);
        match(mRemaps[4], rigs[RIG_LAYER2]);
        match(mRemaps[6], rigs[RIG_LAYER1]);
        // The kit skeleton from the actor skeleton's model: names, parents and the reference pose.
        const int32_t bones = std::min(skeleton->GetNumNodes(), mRigSizes[RIG_SKELETON]);
        // The limb IK reads and writes fixed bone indices of the pose buffer: a model with more bones
        // than the actor holds, or with a parent that does not come before its child, is refused for it.
        mLimbIKSkeleton = skeleton->GetNumNodes() <= mRigSizes[RIG_SKELETON];
        for (int32_t i = 0; i < bones && mLimbIKSkeleton; ++i) {
            const tModelNode* node = skeleton->GetNode(i);
            // A root's parent is negative and passes. Bone 3 passes with parent 0, 1 or 2, and one
            // with parent 3 or more ends the loop through its condition.
            if (node != nullptr && node->mParent >= i) mLimbIKSkeleton = false;
        }
        if (!mLimbIKSkeleton)
            dbLog("[ACTOR] The skeleton model of kind %d (%d bones, the actor holds %d) is refused for the limb IK\n",
                  skeletonKind, skeleton->GetNumNodes(), mRigSizes[RIG_SKELETON]);
        for (int32_t i = 0; i < bones; ++i) {
            const tModelNode* node = skeleton->GetNode(i);
            if (node == nullptr) continue;
            physics::tBone& bone = mSkeleton.mBones[i];
            // The bounded print cuts a long name to the field and still ends it with a null
            // character.
            std::snprintf(bone.name, sizeof(bone.name), "%s", node->mName);
            // A parent that does not come before its child is stored as -1, the same as a root.
            // Following the parent indices upward therefore gets smaller at each step and must
            // end.
            mSkeleton.mParentIndices[i] = static_cast<int16_t>(node->mParent >= 0 && node->mParent < i ? node->mParent : -1);
            physics::tQsTransform& reference = mSkeleton.mReferencePose[i];
            reference.translation = {node->mBindTranslation.x, node->mBindTranslation.y, node->mBindTranslation.z};
            reference.rotation = {node->mBindRotation.x, node->mBindRotation.y, node->mBindRotation.z,
                                  node->mBindRotation.w};
        }
    }
    if (mRootPoser != nullptr && rigs[RIG_MAIN] != nullptr) mRootPoser->Rebind(rigs[RIG_MAIN]);
    // The controllers' channels: root, body, hands, face for the main one; its own rig for each layer.
    const cModel* mainModels[NUM_POSE_CHANNELS] = {rigs[RIG_MAIN], skeleton, rigs[RIG_LAYER2], rigs[RIG_LAYER1]};
    if (mControllers[MAIN_ANIM_CONTROLLER] != nullptr && skeleton != nullptr)
        mControllers[MAIN_ANIM_CONTROLLER]->RebindModels(modelIndex, mainModels);
    const auto rebind = [&](int32_t index, const cModel* rig) {
        const cModel* models[NUM_POSE_CHANNELS] = {nullptr, rig, nullptr, nullptr};
        if (mControllers[index] != nullptr && rig != nullptr) mControllers[index]->RebindModels(modelIndex, models);
    };
    rebind(UPPER_BODY_ANIM_CONTROLLER, rigs[RIG_UPPER_BODY]);
    rebind(HAND_ANIM_CONTROLLER, rigs[RIG_LAYER2]);
    rebind(FACIAL_ANIM_CONTROLLER, rigs[RIG_LAYER1]);
    Reset();
}

// Returns the actor's animation side to its starting state and leaves it inactive, so Update does
// nothing until the flag is cleared elsewhere. The allocations, the bound models and the skeleton
// kind are kept.
void cGameActor::Reset() {
    cSceneObject::Reset();
    mInactive = true;
    mRebuildStoredPose = mUseStoredPose = mStoredPoseHeld = false;
    mCinematicKeepsControllers = mControllersPaused = false;
    mOwnAnimation = true;
    mStoredPoseRemap = nullptr;
    mStoredPoser = nullptr;
    mStoredRootMatrix = MATRIX44{};
    mStoredPoseScale = COORD3(1.0f, 1.0f, 1.0f);
    mRenderRoot = TRANSFORM{};
    mPrevRootMotion = TRANSFORM{};
    mAnimHeading = mRenderAnimHeading = 0.0f;
    mRootMotionDelta = mPrevRootMotionDelta = COORD3(0.0f, 0.0f, 0.0f);
    mGroundProbe = COORD3(0.0f, GROUND_PROBE_UNSET, 0.0f);
    // Makes the next active Update take its root pose as the previous one too, so that the first
    // frame doesn't measure a step from the cleared transform.
    mFirstUpdate = true;
    if (mPoseBuffer != nullptr) mPoseBuffer->ResetToIdentity();
    if (mPoseBuffer2 != nullptr) mPoseBuffer2->ResetToIdentity();
    // Of the remaps, only the skeleton's identity and the upper body's identity are rewritten. The
    // name matches in slots 2, 4 and 6 must survive, since BindModels makes them just before it
    // calls this.
    if (mRemaps[0] != nullptr) mRemaps[0]->InitIdentity();
    if (mHasUpperBodyLayer && mRemaps[3] != nullptr) mRemaps[3]->InitIdentity();
    for (cAnimStateController* controller : mControllers)
        if (controller != nullptr) controller->Reset(true);
    mRootMotionCarry = COORD3(0.0f, 0.0f, 0.0f);
    std::copy(std::begin(DEFAULT_FOOT_OFFSETS), std::end(DEFAULT_FOOT_OFFSETS), mFootOffsets);
    mFootIkActive = false;
    mFootAngleLimit = DEFAULT_FOOT_ANGLE_LIMIT;
    mRootMotionApplied = false;
    for (tLimbState& limb : mLimbs) limb = tLimbState{};
}

// Clears the status, the controller and the two headings, but does not touch poses, remaps or
// animation controllers; Reset is the call for those. The headings are written directly because
// SetHeading would turn one by the change in the other.
void cGameActor::ResetActor() {
    GetStatusInfo().Reset();
    mController.Reset();
    mHeading = 0.0f;
    mAnimHeading = 0.0f;
    mPlaced[0] = mPlaced[1] = false;
}

// Flattens the active events of all controllers into one list of keys. Controllers earlier in the
// array come first, an event active in two of them appears twice, and events beyond the limit are
// dropped. Update skips this while paused or led by a stored pose, so the list then keeps its last
// contents.
void cGameActor::CollectActiveEvents() {
    mActiveAnimEventCount = 0;
    for (cAnimStateController* controller : mControllers) {
        if (controller == nullptr) continue;
        const cActiveAnimEventList& events = controller->GetActiveEvents();
        for (int32_t i = 0; i < events.GetCount() && mActiveAnimEventCount < MAX_ACTIVE_ANIM_EVENTS; ++i)
            mActiveAnimEvents[mActiveAnimEventCount++] = events.Get(i).mEvent->mNameOrNumber;
    }
}

// Blends the root channel of the main controller's previous and current workspaces into the
// actor's own poser. The workspaces are only read, so the call can be repeated within a frame, as
// SamplePoseAtTime does.
void cGameActor::GatherRootPose() {
    cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    if (main == nullptr || mRootPoser == nullptr || mRootPoser->GetJointCount() == 0) return;
    cAnimStateWorkspace* current = main->GetCurrentWorkspace();
    cAnimStateWorkspace* previous = main->GetPreviousWorkspace();
    const cAnimationPoser* to = current != nullptr ? current->GetOutput(POSE_CHANNEL_ROOT) : nullptr;
    if (to == nullptr || current->mLayerCount == 0) {
        // With no layers playing the rest pose is used, so that the root motion of an earlier
        // state can't linger in the poser.
        mRootPoser->ResetJointsToRest();
        return;
    }
    // The previous workspace counts only while the blend is unfinished. At a weight of 0.25 the
    // result is a quarter of the way from the earlier pose to the current one; at 1 the current
    // pose is taken unchanged.
    const cAnimationPoser* from = previous != nullptr && previous->mLayerCount > 0 && current->mBlendWeight < 1.0f
                                      ? previous->GetOutput(POSE_CHANNEL_ROOT)
                                      : nullptr;
    const int32_t count = std::min(to->GetJointCount(), mRootPoser->GetJointCount());
    tPoseJoint* joints = mRootPoser->GetJoints();
    const float weight = std::clamp(current->mBlendWeight, 0.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i) {
        joints[i] = to->GetJoints()[i];
        // A joint that the earlier poser does not have keeps the current pose, since there is
        // nothing to blend it from.
        if (from == nullptr || i >= from->GetJointCount()) continue;
        const tPoseJoint& earlier = from->GetJoints()[i];
        joints[i].mRotation = QUAT::Slerp(earlier.mRotation, joints[i].mRotation, weight).GetNormalized();
        joints[i].mTranslation = earlier.mTranslation + (joints[i].mTranslation - earlier.mTranslation) * weight;
    }
    // The root's own translation takes each component as the blend's modes say.
    if (from != nullptr && count > 0 && from->GetJointCount() > 0)
        joints[0].mTranslation = main->BlendRootTranslation(from->GetJoints()[0].mTranslation,
                                                            to->GetJoints()[0].mTranslation);
}

// Steps the controllers, then takes the actor's placement either from a stored pose or from the
// blended root, and last derives the scene heading. The controllers must step first, because the
// events and the root pose are read from their workspaces.
void cGameActor::Update(float dt) {
    TraceServiceCall("cGameActor::Update");
    if (mInactive) return;
    ++mActiveUpdates;
    const bool paused = mAnimationPause > 0.0f;
    // The frame in which the pause runs out still counts as paused, because the flag was taken
    // before the subtraction. With 0.02 left and a step of 0.03 the timer drops to 0 now, and
    // animation moves again on the next update.
    if (paused) mAnimationPause = mAnimationPause > dt ? mAnimationPause - dt : 0.0f;
    mControllersPaused = paused;
    StepControllers(dt);
    if (mUseStoredPose) {
        // A stored pose leads: the actor follows its root, and the controllers stand.
        if (!mStoredPoseHeld && mStoredPoser != nullptr && mPoseBuffer != nullptr) {
            const int32_t root = FindBoneIndex(BONE_ROOT), foot = FindBoneIndex(BONE_LEFT_FOOT);
            // The bone matrices are those of the latest pose build, not of a new one. An index
            // that the skeleton lacks gives null, and the actor then stays where it is.
            if (const MATRIX44* rootMatrix = FindBoneMatrix(root)) {
                const float heading = WrapAngle(YawOf(rootMatrix->ToQuat()) + 1.5707964f);
                // The actor's height is the lower of root and left foot. A root at 1.0 with the
                // foot at 0.1 places the actor at 0.1, on the foot and not at the hip.
                COORD3 position = rootMatrix->GetTranslation();
                if (const MATRIX44* footMatrix = FindBoneMatrix(foot))
                    position.y = std::min(position.y, footMatrix->GetTranslation().y);
                SetAnimFrame(position, heading);
            }
        }
    } else if (!paused) {
        CollectActiveEvents();
        GatherRootPose();
        // The old transform has to be saved before the new one is written, so that the pair
        // describes the step made by this update.
        mPrevRootMotion = mRootMotion;
        if (mRootPoser != nullptr && mRootPoser->GetJointCount() > 0) {
            const tPoseJoint& joint = mRootPoser->GetJoints()[0];
            mRootMotion = TRANSFORM(joint.mTranslation, joint.mRotation);
        }
        if (mFirstUpdate) {
            mPrevRootMotion = mRootMotion;
            mFirstUpdate = false;
        }
        ApplyRootMotion();
    }
    // The scene heading is the animation frame's heading plus the turn the animation's root carries.
    HeadingFromRootBone();
}

// A leading stored pose stops the controllers unless the cinematic asks to keep them running; a
// pause stops them in both cases.
void cGameActor::StepControllers(float dt) {
    if (mUseStoredPose && !mCinematicKeepsControllers) return;
    if (mControllersPaused) return;
    for (int32_t index : CONTROLLER_UPDATE_ORDER) {
        // Controller 0 belongs to actors built with the full set.
        if (index == UPPER_BODY_ANIM_CONTROLLER && !mHasUpperBodyLayer) continue;
        if (mControllers[index] != nullptr) mControllers[index]->Update(dt);
    }
}

const cAnimEvent* cGameActor::FindActiveAnimEvent(uint32_t hash, int32_t controller) const {
    // A valid index searches that one controller, and an index equal to the number of controllers
    // searches them all. With four controllers, 2 gives the range 2 to 2 and 4 gives 0 to 3.
    // Values outside that are turned away below, before the range is used.
    const int32_t first = controller >= 0 && controller < NUM_ANIM_CONTROLLERS ? controller : 0;
    const int32_t last = controller >= 0 && controller < NUM_ANIM_CONTROLLERS ? controller : NUM_ANIM_CONTROLLERS - 1;
    if (controller < 0 || controller > NUM_ANIM_CONTROLLERS) return nullptr;
    for (int32_t index = first; index <= last; ++index) {
        const cAnimStateController* animController = mControllers[index];
        if (animController == nullptr) continue;
        const cActiveAnimEventList& events = animController->GetActiveEvents();
        for (int32_t i = 0; i < events.GetCount(); ++i)
            if (events.Get(i).mEvent != nullptr && events.Get(i).mEvent->mNameOrNumber == hash)
                return events.Get(i).mEvent;
    }
    return nullptr;
}

// Runs the late warpers on the local workspaces of every controller, not just the current one,
// since both sides of a blend add to the pose. It is skipped while a stored pose leads, but runs
// once that pose is held.
void cGameActor::LateAnimationUpdate(float) {
    if (mUseStoredPose && !mStoredPoseHeld) return;
    for (int32_t index : CONTROLLER_UPDATE_ORDER) {
        cAnimStateController* controller = mControllers[index];
        for (int32_t slot = 0; controller != nullptr && slot < cAnimStateController::NUM_SLOTS; ++slot) {
            cAnimStateWorkspace* workspace = controller->GetLocalWorkspace(slot);
            if (workspace != nullptr && workspace->mStateNode != nullptr) RunLateWarpers(workspace, this);
        }
    }
}

void cGameActor::SetHeading(float heading) {
    // A heading that is no number would spread into the pose, the proxy and every replay frame.
    if (!std::isfinite(heading)) return;
    cDebugRender* debug = sShowHeading ? GetDebugRender() : nullptr;
    if (debug != nullptr)
        debug->DrawLine(GetPosition(), GetPosition() + GetObjectForwardVector() * HEADING_LINE_LENGTH,
                        HEADING_OLD_COLOUR, HEADING_OLD_COLOUR, 0.0f, 0);
    const float n = FracTurns(heading / TWO_PI);
    // The turn is measured from the old heading, so it must be worked out before the next line
    // overwrites it. Going from 170 to -170 degrees gives +20, and the animation heading turns by
    // the same 20 degrees, not by -340.
    const float delta = NormTurns(n - FracTurns(mHeading / TWO_PI));
    mHeading = TWO_PI * NormTurns(n);
    mRecords[0].mFlag = 1;
    // The body turns with the heading, so that the pose keeps its offset from it.
    mAnimHeading = WrapHeading(mAnimHeading + TWO_PI * delta);
    if (debug != nullptr)
        debug->DrawLine(GetPosition(), GetPosition() + GetObjectForwardVector() * HEADING_LINE_LENGTH,
                        HEADING_NEW_COLOUR, HEADING_NEW_COLOUR, 0.0f, 0);
}

// Derives the heading from the animation heading, where SetHeading moves both together. With an
// animation heading of 90 degrees and a root bone turned by 30, the actor faces 120 while the
// animation frame stays at 90.
void cGameActor::HeadingFromRootBone() {
    float turn = 0.0f;
    if (mRootPoser != nullptr && mRootPoser->GetJointCount() > 1) {
        // Joint 0 holds the root motion that Update applies; the turn of the body is read from
        // joint 1. A poser with fewer than two joints gives no turn, and the heading then equals
        // the animation heading.
        const COORD3 turned = mRootPoser->GetJoints()[1].mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        // Only the turn about the up axis is a heading: a root bone that leans or rolls must not turn
        // the actor. A forward axis carried straight up or down has no turn to read.
        const float across = std::hypot(turned.x, turned.z);
        if (across > 1e-6f && std::isfinite(across)) turn = std::atan2(turned.x, turned.z);
    }
    mHeading = WrapHeading(mAnimHeading + turn);
    mRecords[0].mFlag = 1;
}

// Heading 0 faces +z, which agrees with the atan2 (x, z) used to read a heading back from a
// vector.
COORD3 cGameActor::GetObjectForwardVector() const {
    return QUAT::FromAxisAngle(WORLD_UP, mHeading, false).RotateVector(COORD3(0.0f, 0.0f, 1.0f));
}

// Makes the scene heading the new reference: the offset between it and the animation heading is
// dropped, for the render copy as well, and the previous root rotation is set to match.
void cGameActor::SyncRootToHeading() {
    mPrevRootMotion.mRotation = QUAT::FromAxisAngle(WORLD_UP, mHeading, false);
    mAnimHeading = mRenderAnimHeading = mHeading;
}

// Places the actor at a new spot, where SetAnimPosition only moves it. The earlier root rotation,
// the controller's starting position and the physics body are all brought along, so that the jump
// isn't measured as motion.
void cGameActor::SetAnimFrame(const COORD3& position, float heading) {
    SetPosition(position);
    if (position.IsValid()) mAnimPosition = position;
    SetHeading(heading);
    // A heading that is not finite was ignored by SetHeading, so the root rotation must not take
    // it either, or the two would disagree.
    if (std::isfinite(heading)) mPrevRootMotion.mRotation = QUAT::FromAxisAngle(WORLD_UP, heading, false);
    // A placement is no walk: the controller measures the next root motion from here.
    mController.mPreAnimationPosition = GetPosition();
    SyncPhysicsToTransform();
}

bool cGameActor::MainStateIsAbsolute() const {
    const cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    return workspace != nullptr && workspace->mStateNode != nullptr &&
           workspace->mStateNode->IsAbsoluteTranslationMode(const_cast<cGameActor*>(this));
}

// In an absolute state the scene position is left alone and only the animation position moves;
// SamplePoseAtTime then builds its root from the latter. The physics body and the controller's
// starting position are not updated here.
void cGameActor::SetAnimPosition(const COORD3& position, float heading) {
    if (!MainStateIsAbsolute()) SetPosition(position);
    if (position.IsValid()) mAnimPosition = position;
    SetHeading(heading);
}

void cGameActor::Render(void*) { ++mRenderCount; }
void cGameActor::PreRender(void*) {}
void cGameActor::SetDormant(bool dormant) { mDormant = dormant; }
void cGameActor::PostUpdate(float) {}

void cGameActor::SendMessage(int32_t message, int32_t argument) {
    mLastMessage[0] = message;
    mLastMessage[1] = argument;
}

// Works in one direction: passing false does nothing, so it can't be used to switch the proxy on
// again.
void cGameActor::DisableProxy(bool disable) {
    if (mProxy == nullptr || !disable) return;
    mProxy->SetMotionType(MOTION_KEYFRAMED);
    mProxy->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    mProxy->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    // The mask must be cleared before the filter update, which is what passes the change on to the
    // physics body.
    mProxy->mMask = 0;
    mProxy->UpdateCollisionFilter(false);
}

void cGameActor::BeginMultiplayerSwitch() {
    mMultiplayerSwitch = true;
    DisableProxy(true);
}

void cGameActor::ForwardToController(int32_t shape) {
    if (mProxy != nullptr) mProxy->SelectShape(shape);
}

void cGameActor::UpdateProxyCollisionFilter() {
    if (mProxy != nullptr) mProxy->UpdateCollisionFilter(false);
}

void cGameActor::RenderSecondPass(void*) {}
void cGameActor::RenderOverlays(void*) {}

bool cGameActor::IsSurvivorNPC() const {
    if (mRole != ROLE_NPC || !HasNPCStatusInfo()) return false;
    cNPCItem* definition = GetCharacterDefinition();
    // The NPC-definition query: only an NPC definition answers it.
    if (definition == nullptr || definition->AnswerQuery(ITEM_QUERY_NPC) == nullptr) return false;
    return definition->mNPCType == cNPCItem::NPC_TYPE_SURVIVOR;
}

bool cGameActor::IsRerodipathNPC() const {
    if (mRole != ROLE_NPC || !HasNPCStatusInfo()) return false;
    const cNPCItem* definition = GetCharacterDefinition();
    return definition != nullptr && definition->mNPCType == cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
}

// Null takes the character away: the actor goes dormant, its scale returns to 1 and the local
// player at spawn to 0. With a character, the scale is copied now, so later changes to the
// definition's factors don't reach the actor.
void cGameActor::SetSpawnCharacter(cNPCItem* character) {
    mSpawnCharacter = character;
    SetDormant(character == nullptr);
    if (character) {
        const float* scale = character->mScaleFactors;
        SetScale(COORD3(scale[0], scale[1], scale[2]));
        mLocalPlayerAtSpawn = mGameScene ? mGameScene->GetLocalUserPlayer() : 0;
    } else {
        SetScale(COORD3(1.0f, 1.0f, 1.0f));
        mLocalPlayerAtSpawn = 0;
    }
}

// Takes a fixed time off the timer instead of clearing it, so repeated calls add up.
void cGameActor::InvalidateSurroundings() { mSurroundingsTimer -= SURROUNDINGS_INVALIDATE_SECONDS; }

void cGameActor::ResetAnimControllers() {
    for (cAnimStateController* controller : mControllers) {
        if (controller) controller->Reset();
    }
}

// Empties the workspaces of the first two slots without resetting the controllers themselves,
// which is what ResetAnimControllers does.
void cGameActor::ClearAnimControllers() {
    for (cAnimStateController* controller : mControllers) {
        if (controller == nullptr) continue;
        for (int32_t slot = 0; slot < 2; ++slot)
            if (cAnimStateWorkspace* workspace = controller->GetLocalWorkspace(slot)) workspace->Reset();
    }
}

void cGameActor::ResetAnimationAndStatus() {
    ResetAnimControllers();
    GetStatusInfo().Reset();
}

// Only records the wish with the controller. ForceAnimState is the call that switches the state
// itself.
void cGameActor::RequestAnimState(int32_t state, int32_t controller) {
    if (controller < 0 || controller >= NUM_ANIM_CONTROLLERS || mControllers[controller] == nullptr) return;
    mControllers[controller]->SetDesiredState(state);
}

void cGameActor::ForceAnimState(int32_t state, int32_t controller) {
    if (controller < 0 || controller >= NUM_ANIM_CONTROLLERS || mControllers[controller] == nullptr) return;
    mControllers[controller]->ForceState(state, 0.0f);
    // Forcing a state on a layer leaves the others alone, but forcing the main controller also
    // resets both layer poses, so that hands and face don't keep the pose that went with the old
    // state.
    if (controller != MAIN_ANIM_CONTROLLER) return;
    ResetLayer1Pose(false);
    ResetLayer2Pose();
}

// ANIMSTATE_MAX is the answer for a bad index or a missing controller, so a caller must not use
// the result as a table index untested.
int32_t cGameActor::GetCurrentAnimState(int32_t controller) const {
    if (controller < 0 || controller >= NUM_ANIM_CONTROLLERS || mControllers[controller] == nullptr)
        return ANIMSTATE_MAX;
    return mControllers[controller]->mCurrentState;
}

int32_t cGameActor::GetDesiredAnimState(int32_t controller) const {
    if (controller < 0 || controller >= NUM_ANIM_CONTROLLERS || mControllers[controller] == nullptr)
        return ANIMSTATE_MAX;
    return mControllers[controller]->mDesiredState;
}

// The number of controllers as index asks them all. The answer is then that of the first
// controller in array order that has the event, not the smallest number of frames among them.
bool cGameActor::GetFramesToEvent(uint32_t key, float& frames, int32_t controller) const {
    if (controller >= 0 && controller < NUM_ANIM_CONTROLLERS)
        return mControllers[controller] != nullptr && mControllers[controller]->GetFramesToEvent(key, frames);
    if (controller != NUM_ANIM_CONTROLLERS) return false;
    for (const cAnimStateController* each : mControllers)
        if (each != nullptr && each->GetFramesToEvent(key, frames)) return true;
    return false;
}

void cGameActor::ClearControllerInputs() {
    for (cAnimStateController* controller : mControllers) {
        if (controller) controller->ClearInputs();
    }
}

// ---- Bones and poses ----

int32_t cGameActor::FindBoneIndex(int32_t boneId) const { return GetBoneSlotIndex(mSkeletonKind, boneId); }

// Both limits are tested because the buffer is rebound to models while the actor's size stays
// fixed. The pointer leads into the shared pose buffer, so the next pose build changes what it
// shows; copy the matrix to keep it.
const MATRIX44* cGameActor::FindBoneMatrix(int32_t boneIndex) const {
    if (mPoseBuffer == nullptr || boneIndex < 0 || boneIndex >= mRigSizes[RIG_SKELETON] ||
        boneIndex >= mPoseBuffer->GetNumBones())
        return nullptr;
    return &mPoseBuffer->GetMatrices()[boneIndex];
}

// For callers that need a matrix in every case: a bad index gives the identity. The message is
// written once per actor, because a wrong index would tend to repeat each frame.
const MATRIX44& cGameActor::GetBoneMatrix(int32_t boneIndex) const {
    static const MATRIX44 IDENTITY;
    if (const MATRIX44* matrix = FindBoneMatrix(boneIndex)) return *matrix;
    if (!mReportedBadBone) {
        mReportedBadBone = true;
        dbLog("[ACTOR] Bone index %d is outside the actor skeleton of %d bones (skeleton kind %d)\n", boneIndex,
              mRigSizes[RIG_SKELETON], mSkeletonKind);
    }
    return IDENTITY;
}

// Scale acts first, then the turn, then the translation, so the position itself is not scaled. At
// (10, 0, 0) with heading 0 and scale 2, the point (1, 0, 0) lands at (12, 0, 0).
MATRIX44 cGameActor::MakeRootMatrix(const COORD3& position, float animHeading, const COORD3& scale) const {
    MATRIX44 rotation = MatrixFromAxisAngle(WORLD_UP, animHeading);
    MATRIX44 scaled;
    MATRIX44::Multiply(rotation, MATRIX44::MakeScale(scale), scaled);
    MATRIX44 root;
    MATRIX44::Multiply(MATRIX44::MakeTranslation(position), scaled, root);
    return root;
}

// Bones that no controller writes would otherwise keep the matrices of the last build, which are
// already in world space. The caller must have checked that the buffer exists.
void cGameActor::ResetPoseForBuild() {
    if (mPoseBuffer->GetModel() != nullptr)
        mPoseBuffer->ResetToRestPose();
    else
        mPoseBuffer->ResetToIdentity();
}

MATRIX44 cGameActor::GetAnimRootMatrix() const { return MakeRootMatrix(GetPosition(), mAnimHeading, GetScale()); }

// Controllers write local matrices into the shared buffer, and one pass at the end carries them
// into the space of the given root. Under a stored pose nothing is built and the bone is read as
// last left there. If the bone is absent, the output is not written.
void cGameActor::BuildPose(MATRIX44& out, const MATRIX44& root, int32_t boneIndex, bool withPoseWarpers,
                           int32_t workspaceMode) {
    if (mPoseBuffer == nullptr) return;
    ++mPoseBuilds;
    if (!mUseStoredPose) {
        ResetPoseForBuild();
        for (int32_t index : {HAND_ANIM_CONTROLLER, FACIAL_ANIM_CONTROLLER, MAIN_ANIM_CONTROLLER})
            if (mControllers[index] != nullptr)
                mControllers[index]->BuildLocalPose(root, *mPoseBuffer, withPoseWarpers, workspaceMode);
        // The upper body comes after the main controller so that it works on top of the full-body
        // pose, and its workspace mode is fixed at 2 whatever the caller asked for.
        if (mControllers[UPPER_BODY_ANIM_CONTROLLER] != nullptr)
            mControllers[UPPER_BODY_ANIM_CONTROLLER]->BuildLocalPose(root, *mPoseBuffer, withPoseWarpers, 2);
        if (ROOT_MOTION_MATRIX < mPoseBuffer->GetNumBones())
            mPoseBuffer->GetMatrices()[ROOT_MOTION_MATRIX] =
                MATRIX44::FromQuatTranslation(mRootMotion.mRotation, mRootMotion.mTranslation);
        mPoseBuffer->ComputeModelMatrices(root);
    }
    if (const MATRIX44* matrix = FindBoneMatrix(boneIndex)) out = *matrix;
}

void cGameActor::GetObjectNodeWorldMatrix(MATRIX44& out, int32_t boneIndex, bool withPoseWarpers,
                                          int32_t workspaceMode) {
    BuildPose(out, GetAnimRootMatrix(), boneIndex, withPoseWarpers, workspaceMode);
}

// Shows the pose at another point of the current states without moving them on: every current
// workspace is set to the time, built and set back. Without model matrices the buffer is neither
// reset nor converted, so the bone returned stays local.
void cGameActor::SamplePoseAtTime(MATRIX44& out, int32_t boneIndex, float normalizedTime, MATRIX44* rootOut,
                                  bool computeModelMatrices) {
    if (mPoseBuffer == nullptr || !std::isfinite(normalizedTime)) return;
    const float t = std::clamp(normalizedTime, 0.0f, 1.0f);
    MATRIX44 root = GetAnimRootMatrix();
    if (computeModelMatrices) ResetPoseForBuild();
    // Each controller's current workspace at the time, then back to where it was.
    for (int32_t index = 0; index < NUM_ANIM_CONTROLLERS; ++index) {
        cAnimStateController* controller = mControllers[index];
        cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
        if (workspace == nullptr) continue;
        // Passing the slot of the current workspace keeps the other one, which stands at a
        // different time, out of the sampled pose.
        const int32_t slot = workspace == controller->GetLocalWorkspace(0) ? 0 : 1;
        const float time = workspace->mTime;
        workspace->mTime = t;
        // Writing the time alone does not move the workspace's pose; it has to be applied, here
        // and again after the old time is put back, or the workspace would stay at the sampled
        // time.
        workspace->ApplyTimeNoPrevious();
        controller->BuildLocalPose(root, *mPoseBuffer, true, slot);
        if (index == MAIN_ANIM_CONTROLLER) controller->SampleRootAtTime(t);
        workspace->mTime = time;
        workspace->ApplyTimeNoPrevious();
    }
    // This overwrites the actor's root poser, which holds the gathered root until the next update
    // gathers again. The root motion that Update keeps is not changed.
    GatherRootPose();
    const int32_t bones = mPoseBuffer->GetNumBones();
    if (ROOT_MOTION_MATRIX < bones && mRootPoser != nullptr && mRootPoser->GetJointCount() > 0) {
        const tPoseJoint& joint = mRootPoser->GetJoints()[0];
        mPoseBuffer->GetMatrices()[ROOT_MOTION_MATRIX] = MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation);
    }
    COORD3 up = COORD3::SafeNormalize(mUpAxis);
    if (up.LengthSquared() < 1e-12f) up = COORD3(0.0f, 0.0f, 1.0f);
    (void)up;
    // The final root is made anew because an absolute state stands at the animation position,
    // while the root given to the controllers above used the scene position.
    root = MakeRootMatrix(MainStateIsAbsolute() ? mAnimPosition : GetPosition(), mAnimHeading, GetScale());
    if (computeModelMatrices) mPoseBuffer->ComputeModelMatrices(root);
    if (const MATRIX44* matrix = FindBoneMatrix(boneIndex)) out = *matrix;
    if (rootOut != nullptr && ROOT_MOTION_MATRIX < bones) *rootOut = mPoseBuffer->GetMatrices()[ROOT_MOTION_MATRIX];
}

// The cheaper form of SamplePoseAtTime: the main controller alone is sampled, and the root-motion
// matrix is the one from the last update, not one for the sampled time.
void cGameActor::SampleMainPoseAtTime(MATRIX44& out, int32_t boneIndex, float normalizedTime,
                                      bool computeModelMatrices) {
    cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    if (mPoseBuffer == nullptr || workspace == nullptr || !std::isfinite(normalizedTime)) return;
    const MATRIX44 root = GetAnimRootMatrix();
    const int32_t slot = workspace == main->GetLocalWorkspace(0) ? 0 : 1;
    if (computeModelMatrices) ResetPoseForBuild();
    const float time = workspace->mTime;
    workspace->mTime = std::clamp(normalizedTime, 0.0f, 1.0f);
    workspace->ApplyTimeNoPrevious();
    main->BuildLocalPose(root, *mPoseBuffer, true, slot);
    // The old time has to be applied as well as stored, so that the next update goes on from where
    // the state really was.
    workspace->mTime = time;
    workspace->ApplyTimeNoPrevious();
    if (ROOT_MOTION_MATRIX < mPoseBuffer->GetNumBones())
        mPoseBuffer->GetMatrices()[ROOT_MOTION_MATRIX] =
            MATRIX44::FromQuatTranslation(mRootMotion.mRotation, mRootMotion.mTranslation);
    if (computeModelMatrices) mPoseBuffer->ComputeModelMatrices(root);
    if (const MATRIX44* matrix = FindBoneMatrix(boneIndex)) out = *matrix;
}

// Builds the pose from the render copies left by BlendState, not from the live position and
// heading, so it agrees with what is drawn during a replay.
void cGameActor::ComputeWorldPose(MATRIX44& out, int32_t boneIndex) {
    if (mPoseBuffer == nullptr) return;
    ++mPoseBuilds;
    // The scale is left at 1 here and multiplied in after the controllers have run, so they work
    // with an unscaled root and the scale is not applied twice.
    MATRIX44 frame = MakeRootMatrix(mRenderPosition, mRenderAnimHeading, COORD3(1.0f, 1.0f, 1.0f));
    MATRIX44 root;
    MATRIX44::Multiply(frame, MATRIX44::FromQuatTranslation(mRenderRoot.mRotation, mRenderRoot.mTranslation), root);
    ResetPoseForBuild();
    if (!mUseStoredPose || mRebuildStoredPose) {
        for (int32_t index = 0; index < NUM_ANIM_CONTROLLERS; ++index)
            if (mControllers[index] != nullptr) mControllers[index]->BuildRemotePose(root, *mPoseBuffer, false);
    } else if (mStoredPoser != nullptr && mStoredPoseRemap != nullptr) {
        mStoredPoser->Update();
        mStoredPoseRemap->Apply(*mStoredPoser, *mPoseBuffer);
    }
    MATRIX44 scaled;
    MATRIX44::Multiply(root, MATRIX44::MakeScale(mRenderScale), scaled);
    mPoseBuffer->ComputeModelMatrices(scaled);
    if (const MATRIX44* matrix = FindBoneMatrix(boneIndex)) out = *matrix;
}

void cGameActor::RenderPose(void*, const MATRIX44& world) {
    if (mRenderHidden || mPoseBuffer == nullptr) return;
    ++mPoseBuilds;
    MATRIX44 m;
    MATRIX44::Multiply(world, MATRIX44::FromQuatTranslation(mRenderRoot.mRotation, mRenderRoot.mTranslation), m);
    mRebuildStoredPose = false;
    // All three conditions are needed. A stored pose without its poser or its remap falls back to
    // the controllers' pose.
    const bool stored = mUseStoredPose && mStoredPoser != nullptr && mStoredPoseRemap != nullptr;
    ResetPoseForBuild();
    if (stored) {
        mStoredPoser->Update();
        mStoredPoseRemap->Apply(*mStoredPoser, *mPoseBuffer);
    } else {
        for (int32_t index : {HAND_ANIM_CONTROLLER, FACIAL_ANIM_CONTROLLER})
            if (mControllers[index] != nullptr) mControllers[index]->BuildRemotePose(m, *mPoseBuffer, true);
        for (int32_t index : {MAIN_ANIM_CONTROLLER, UPPER_BODY_ANIM_CONTROLLER})
            if (mControllers[index] != nullptr) mControllers[index]->BuildRemotePose(m, *mPoseBuffer, false);
    }
    MATRIX44 scaled;
    MATRIX44::Multiply(m, MATRIX44::MakeScale(mRenderScale), scaled);
    // The inverse brings world matrices back into the actor's space. It is taken after scaling, so
    // the limb positions recorded below come out free of the render scale.
    MATRIX44 inverse = scaled;
    inverse.Invert();
    if (stored) {
        // A stored pose brings its own root matrix and gets no limb correction; the world matrix
        // passed in is then used only for the limb positions below.
        mPoseBuffer->ComputeModelMatrices(mStoredRootMatrix);
    } else {
        // The correction must come before the model matrices are computed, because it changes the
        // local pose from which they are made.
        ApplyPostPoseWorldSpaceIK(scaled, inverse);
        mPoseBuffer->ComputeModelMatrices(scaled);
    }
    if (mSkeletonKind != 0 && mSkeletonKind != 2 && mSkeletonKind != 6 && mSkeletonKind != 7) return;
    static constexpr int32_t LIMB_END_BONES[NUM_LIMBS] = {BONE_LEFT_HAND, BONE_RIGHT_HAND, BONE_LEFT_FOOT,
                                                         BONE_RIGHT_FOOT};
    for (int32_t limb = 0; limb < NUM_LIMBS; ++limb) {
        const MATRIX44* end = FindBoneMatrix(FindBoneIndex(LIMB_END_BONES[limb]));
        if (end == nullptr) continue;
        MATRIX44 relative;
        // A hand at x = 12 on an unturned, unscaled actor at x = 10 is recorded as 2. The rotation
        // is normalized because a scaled matrix need not give a unit quaternion.
        MATRIX44::Multiply(inverse, *end, relative);
        mLimbs[limb].mCurrent = TRANSFORM(relative.GetTranslation(), relative.ToQuat().GetNormalized());
    }
}

// Uses the bone as the last pose build left it, so the pose has to be built first in the same
// frame. Without the bone it returns false and leaves the output alone.
bool cGameActor::GetHeldPropNodeMatrix(int32_t attachBoneId, const MATRIX44& grip, MATRIX44& out) const {
    const MATRIX44* bone = FindBoneMatrix(FindBoneIndex(attachBoneId));
    if (bone == nullptr) return false;
    MATRIX44::Multiply(*bone, grip, out);
    return true;
}

// The untyped pointer must be a cGameActor, since the cast can't check it. The bone is tested
// before the build, so a false result means that neither the pose buffer nor the output was
// changed.
bool cGameActor::PoseForZombie(void* actor, const MATRIX44& world, int32_t boneIndex, int32_t withPoseWarpers,
                               int32_t workspaceMode, MATRIX44* boneWorld) {
    auto* self = static_cast<cGameActor*>(actor);
    if (self == nullptr || boneWorld == nullptr || self->FindBoneMatrix(boneIndex) == nullptr) return false;
    self->BuildPose(*boneWorld, world, boneIndex, withPoseWarpers != 0, workspaceMode);
    return true;
}

// ---- Render copies and replays ----

void cGameActor::CaptureState(tActorStateRecord& record) const {
    record.mInactive = mInactive;
    record.mPosition = GetPosition();
    record.mHeading = mHeading;
    record.mUpAxis = mUpAxis;
    record.mAnimHeading = mAnimHeading;
    record.mRootRotation = mRootMotion.mRotation;
    record.mRootTranslation = mRootMotion.mTranslation;
}

// Fills the render copies from two records, with 0 giving the first and 1 the second. The live
// position and headings are not written, so playing a replay doesn't move the actor in the scene.
void cGameActor::BlendState(const tActorStateRecord& a, const tActorStateRecord& b, float f) {
    const auto lerp = [f](const COORD3& x, const COORD3& y) { return x * (1.0f - f) + y * f; };
    // If either end is inactive there is no full pair to blend, so the actor is hidden for the
    // whole interval.
    mRenderHidden = a.mInactive || b.mInactive;
    mRenderPosition = lerp(a.mPosition, b.mPosition);
    mRenderHeading = BlendHeading(a.mHeading, b.mHeading, f);
    const COORD3 up = lerp(a.mUpAxis, b.mUpAxis);
    // Two opposite axes cancel out halfway, and a vector without length can't be normalized, so +z
    // stands in for it.
    mRenderUpAxis = up.LengthSquared() > 1e-12f ? COORD3::SafeNormalize(up) : COORD3(0.0f, 0.0f, 1.0f);
    mRenderAnimHeading = BlendHeading(a.mAnimHeading, b.mAnimHeading, f);
    mRenderRoot.mRotation = QUAT::Slerp(a.mRootRotation, b.mRootRotation, f).GetNormalized();
    // Only the height is blended, since a record read from a replay has nothing else. From 1 to 2
    // at a fraction of 0.25 it gives 1.25.
    mRenderRoot.mTranslation = COORD3(0.0f, a.mRootTranslation.y * (1.0f - f) + b.mRootTranslation.y * f, 0.0f);
    mRenderScale = GetScale();
}

// Blending a record with itself gives that record, so live frames and replays fill the render
// copies through the same code. The controllers' local state is mirrored because the render poses
// are built from the remote side.
void cGameActor::CaptureRenderState() {
    tActorStateRecord record;
    CaptureState(record);
    BlendState(record, record, 1.0f);
    for (cAnimStateController* controller : mControllers)
        if (controller != nullptr) controller->MirrorLocalToRemote();
}

int32_t cGameActor::CountControllers() const {
    int32_t count = 0;
    for (const cAnimStateController* controller : mControllers) count += controller != nullptr ? 1 : 0;
    return count;
}

// The size depends on the controllers the actor was built with: one without the upper-body layer
// has three snapshot parts, not four. It must stay in step with what WriteReplay writes.
uint32_t cGameActor::GetReplayRecordBytes() const {
    return REPLAY_RECORD_BYTES + static_cast<uint32_t>(CountControllers()) * cAnimStateController::GetReplaySnapshotBytes();
}

int32_t cGameActor::WriteReplay(cReplayPacket& packet, int32_t) {
    // An inactive actor writes no bytes at all, and the return value is what tells the two cases
    // apart.
    if (mInactive) return REPLAY_WROTE_CHANGE;
    tActorStateRecord record;
    CaptureState(record);
    // These 13 words must keep the order in which ReadStateRecord takes them. Adding one also
    // means changing the record size that GetReplayRecordBytes and SkipReplayRecord use.
    const float words[13] = {record.mPosition.x,     record.mPosition.y,     record.mPosition.z,
                             record.mHeading,        record.mUpAxis.x,       record.mUpAxis.y,
                             record.mUpAxis.z,       record.mAnimHeading,    record.mRootRotation.x,
                             record.mRootRotation.y, record.mRootRotation.z, record.mRootRotation.w,
                             record.mRootTranslation.y};
    for (float word : words) packet.WriteFloat(word);
    for (cAnimStateController* controller : mControllers)
        if (controller != nullptr) controller->WriteReplaySnapshots(packet);
    return REPLAY_WROTE_KEY;
}

void cGameActor::PlayReplay(cReplayPacket& earlier, cReplayPacket& later, float fraction) {
    // A cinematic supplies the pose: nothing of the record is read.
    if (mUseStoredPose) return;
    tActorStateRecord a, b;
    // Both packets are read before either result is tested, so a bad earlier record doesn't keep
    // the later packet from being read.
    const bool readEarlier = ReadStateRecord(earlier, a);
    const bool readLater = ReadStateRecord(later, b);
    if (!readEarlier || !readLater) {
        dbLog("[ACTOR] A replay record of an actor did not read back; the frame is skipped\n");
        return;
    }
    // A fraction that is no number shows the earlier frame, and one outside 0 to 1 is held at the
    // nearer end, so nothing is extrapolated.
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    BlendState(a, b, f);
    for (cAnimStateController* controller : mControllers)
        if (controller != nullptr && !controller->ReadReplaySnapshots(earlier, later, f)) {
            dbLog("[ACTOR] A controller's replay part did not read back; the frame is skipped\n");
            return;
        }
}

// Steps over one record without using it, in the order of WriteReplay: the state words, then a
// part per existing controller. Values are not checked for being finite, since none is kept; false
// means that the packet ended early.
bool cGameActor::SkipReplayRecord(float, cReplayPacket& packet) {
    float word = 0.0f;
    for (uint32_t i = 0; i < REPLAY_RECORD_BYTES / 4; ++i)
        if (!packet.ReadFloat(&word)) return false;
    for (const cAnimStateController* controller : mControllers)
        if (controller != nullptr && !cAnimStateController::SkipReplaySnapshots(packet)) return false;
    return true;
}
