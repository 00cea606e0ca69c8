// The door game object: staged setup from its placement, commands held until the door is ready,
// swing and slide motion, use by players, the host's handling of requests and the state sync.
#include "source/common/ai/environmentmanager/door.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// A swing door travels a quarter turn, and Update scales its speed by the same amount, so a speed
// factor of 1 opens a leaf in one second and a factor of 2 in half a second.
constexpr float HALF_PI = 1.57079632679f;
constexpr float BOUNDS_TOLERANCE = 0.05f;
// Taken off the longer horizontal side of the bounds in GetWidth, so a sliding leaf 1.35 wide
// travels 1.2 and stops with a little of it still in the doorway.
constexpr float WIDTH_MARGIN = 0.15f;
constexpr float RAY_RAISE = 0.609607f;
// Added to the running clock in Open, because PlaySound takes a point in time there and not a
// delay; the door's other sounds pass 0.
constexpr float LOCKED_SOUND_DELAY = 0.35f;
// Counted in Update calls and not in seconds, so the wait follows the frame rate: about 5 seconds
// at 30 updates a second, about 2.5 at 60.
constexpr int32_t NOTICE_FRAMES = 150;
constexpr int32_t ACTION_BEFORE_USE = 39;
constexpr int32_t ACTION_AFTER_USE = 6;
constexpr int32_t LOCATOR_DOOR_HANDLE = 37;
constexpr const char* DOOR_EVENT = "DoorEvent";

cDoorServices gDefaultDoorServices;
// Never null: it starts at the default object and SetDoorServices turns null back into it, so
// callers use GetDoorServices() without a check.
cDoorServices* gDoorServices = &gDefaultDoorServices;

// The commands a sibling takes for this door's: the opens turn to the other side.
int32_t MirroredCommand(int32_t command) {
    // The two leaves of a pair turn opposite ways, just as Open hands its sibling the negated
    // direction. Mirroring twice gives the first command back, so two leaves that mirror each
    // other settle instead of flipping. Commands without a side, such as close or lock, pass
    // unchanged.
    switch (command) {
        case cDoor::COMMAND_OPEN_NEGATIVE: return cDoor::COMMAND_OPEN_POSITIVE;
        case cDoor::COMMAND_OPEN_POSITIVE: return cDoor::COMMAND_OPEN_NEGATIVE;
        case cDoor::COMMAND_OPEN_NEGATIVE_INSTANT: return cDoor::COMMAND_OPEN_POSITIVE_INSTANT;
        case cDoor::COMMAND_OPEN_POSITIVE_INSTANT: return cDoor::COMMAND_OPEN_NEGATIVE_INSTANT;
        default: return command;
    }
}

// Closing is one state for both styles, while opening has a state for each way. Update moves the
// leaf only in these four states, so a new moving state must be added here or it would stand
// still.
bool IsMovingState(int32_t state) {
    return state == cDoor::STATE_CLOSING || state == cDoor::STATE_OPENING_NEGATIVE ||
           state == cDoor::STATE_OPENING_POSITIVE || state == cDoor::STATE_SLIDING_OPEN;
}

bool IsOpenRestState(int32_t state) {
    return state == cDoor::STATE_OPEN_NEGATIVE || state == cDoor::STATE_OPEN_POSITIVE ||
           state == cDoor::STATE_OPEN_SLID;
}

COORD3 Raise(const COORD3& a, float dy) { return COORD3(a.x, a.y + dy, a.z); }

// The cast to an unsigned word and back keeps negative values: a direction of -1 travels as
// 0xFFFFFFFF and returns as -1. On failure the caller's value is left as it was.
bool SerializeI32(cSerializeStream& stream, uint32_t& cursor, int32_t& value) {
    uint32_t word = static_cast<uint32_t>(value);
    if (!SerializeU32(stream, cursor, word)) return false;
    value = static_cast<int32_t>(word);
    return true;
}

}  // namespace

// ---- Services ----

bool cDoorServices::IsHostOrOffline() { return ::IsHostOrOffline(); }

// Does nothing when the scene or one of its managers is missing. The kind is one number for two
// uses: requests and orders pass a KIND_ value, while EndMovement passes the state the door has
// just reached.
void cDoorServices::SendInteraction(cDoor& door, int32_t kind, cGameActor* actor, float width) {
    cScene* scene = door.GetOwner()->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cDoorInteractionBroadcastEvent event;
    event.Set(actor, door.GetOwner(), kind, width);
    broadcasts->Broadcast(event, "door", __LINE__);
}

void cDoorServices::ShowHudMessage(cDoor& door, int32_t stringId) {
    cScene* scene = door.GetOwner()->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr) return;
    const tAIWord value = static_cast<tAIWord>(stringId);
    av->DispatchEvent(tAVValuesEvent(cDoor::HUD_MESSAGE_EVENT, &value, 1));
}

cGameActor* cDoorServices::GetCurrentPlayer(cScene* scene) {
    return scene != nullptr ? static_cast<cGameActor*>(scene->GetPlayer(0)) : nullptr;
}

// Walks the placements in layout order and returns the first whose name hashes to the wanted
// value, so of two placements with the same name the later one is never found. The cast relies on
// the manager handing out objects of the requested type.
cDoorPlacement* cDoorServices::FindPlacement(cScene* scene, uint32_t nameHash) {
    cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr) return nullptr;
    for (cAssetFactoryObject* object = layout->GetNextObject(cDoorPlacement::TYPE, nullptr); object != nullptr;
         object = layout->GetNextObject(cDoorPlacement::TYPE, object)) {
        const char* name = object->GetName();
        if (name != nullptr && HashName(name) == nameHash) return static_cast<cDoorPlacement*>(object);
    }
    return nullptr;
}

cDynamicProp* cDoorServices::FindPropByName(cDynamicProp& owner, uint32_t nameHash) {
    cEnvironmentManager* environment = owner.GetEnvironment();
    return environment != nullptr ? environment->FindPropByName(nameHash) : nullptr;
}

void cDoorServices::RequestLevelTeleport(cDoor& door, int32_t player, int32_t level, const char* spawnPoint) {
    cScene* scene = door.GetOwner()->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    tLevelSwitchInfo info;
    info.mLevel = level;
    info.mSpawnPoint = spawnPoint;
    cNegotiateOperationBroadcastEvent event;
    event.SetRequest(player, 0, &info, false);
    broadcasts->Broadcast(event, "door", __LINE__);
}

// Keeps the bare pointer and takes no ownership: the installed object must outlive its use, or be
// replaced by passing null, which brings the defaults back.
void SetDoorServices(cDoorServices* services) {
    gDoorServices = services != nullptr ? services : &gDefaultDoorServices;
}
cDoorServices& GetDoorServices() { return *gDoorServices; }

// ---- Sync record and teleport payload ----

bool tDoorSyncRecord::IsValid() const {
    // Run on records read from the stream before any of their values reach the door. COMMAND_NONE
    // is the top of the command range and is allowed, as it means nothing is held. A NaN angle
    // must be refused because the end test of a swing would never become true with it, and the
    // leaf would turn for ever.
    return mState >= 0 && mState < cDoor::NUM_STATES && mPendingCommand >= 0 &&
           mPendingCommand <= cDoor::COMMAND_NONE && mDirection >= -1 && mDirection <= 1 && std::isfinite(mAngle);
}

// One function both reads and writes, so the order of the fields here is the format and the two
// directions cannot drift apart. The first failure stops the chain and leaves the later fields of
// the record untouched.
bool SerializeDoorSync(cSerializeStream& stream, uint32_t& cursor, tDoorSyncRecord& record) {
    return SerializeU32(stream, cursor, record.mInstanceId) && SerializeI32(stream, cursor, record.mState) &&
           SerializeI32(stream, cursor, record.mPendingCommand) && SerializeI32(stream, cursor, record.mDirection) &&
           SerializeF32(stream, cursor, record.mAngle) && SerializeU8(stream, cursor, record.mFlags);
}

// ---- Construction and the extension's operations ----

cDoor::cDoor(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) {
    // Reset reaches through the owner at once, so the owner must not be null. The Setup call at
    // its end finds neither item nor placement yet and does nothing; real setup starts when
    // SetItemDefinition and FindPlacement have supplied both.
    mPlacementRotation = QUAT();
    Reset();
}

cDoor::~cDoor() {
    mAttachSlot.Clear();
    mParentLink.Clear();
}

// Brings the door back to stage 0 and also drops the item and the placement. A reset door
// therefore stays unready, and holds its commands, until both have been supplied again.
void cDoor::Reset() {
    mState = STATE_CLOSED;
    // -1 means no side has been worked out yet; GetUsePosition then falls back to side 0.
    mUseSide = -1;
    mAngle = mTargetAngle = mClosedAngle = 0.0f;
    mItem = nullptr;
    mPlacement = nullptr;
    mUser.Clear();
    mPrerequisiteMission = 0;
    mDirection = 0;
    mPivot = mPlacementPosition = mAxis = mSlideTarget = mSlidePosition = mReferencePoint = COORD3();
    mPlacementRotation = QUAT();
    mPlayEventPending = mMotionStarted = mNoticeTimerOn = false;
    mNoticeFrames = 0;
    mPendingCommand = COMMAND_NONE;
    SetPendingBit(false);
    mSibling = nullptr;
    mTimeSinceUse = mLockedMessageTimer = mDontMoveTimer = 0.0f;
    mAudioEnvVolume = 0xFFFFFFFFu;
    mWidth = 0.0f;
    mSetupStage = 0;
    mIsPairPrimary = false;
    mDontMoveCameraOrPlayer = false;
    mBlocked = false;
    mNetReceived = mNetApplied = false;
    mNetState = STATE_CLOSED;
    mNetPendingCommand = COMMAND_NONE;
    mNetDirection = 0;
    mNetAngle = 0.0f;
    mCooperative = mCooperativeSet = false;
    mOwnerProp->mStateBits |= cDynamicProp::STATE_MAX_SPEED_RESET;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 |= tPropFlags::FLAG2_PHYSICS_ACTIVE;
    Setup();
}

void cDoor::Render(void* passes, int32_t passMask, float seconds) { mOwnerProp->Render(passes, passMask, seconds); }

void cDoor::PrepareRender(float seconds, void* passData) { mOwnerProp->PrepareRender(seconds, passData); }

// The item is read back from the prop and not from the argument, so the base call has to come
// first. Setup is tried again because stage 0 waits for the item.
const cBaseItem* cDoor::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cDynamicPropExtension::SetItemDefinition(definition);
    mItem = AsItem<cDoorItem>(mOwnerProp->mItemDef);
    Setup();
    return result;
}

void cDoor::SetAttachSlot(int32_t slot, int32_t kind, cGameActor* actor, cDynamicProp* prop,
                          cDynamicPropExtension* object) {
    // The index is checked against the slot count, but there is one stored slot that all the
    // attach and detach calls write to. An index out of range is ignored.
    if (slot < 0 || slot >= GetNumAttachSlots()) return;
    if (kind == tObjectReference::KIND_ACTOR)
        mAttachSlot.mChild.SetActor(actor);
    else if (kind == tObjectReference::KIND_PROP)
        mAttachSlot.mChild.SetProp(prop);
    else if (kind == tObjectReference::KIND_NONE)
        mAttachSlot.mChild.Clear();
    else
        mAttachSlot.mChild.SetGameObject(kind, object);
}

void cDoor::AttachActor(int32_t slot, cGameActor* actor) {
    SetAttachSlot(slot, tObjectReference::KIND_ACTOR, actor, nullptr, nullptr);
}
void cDoor::AttachProp(int32_t slot, cDynamicProp* prop) {
    SetAttachSlot(slot, tObjectReference::KIND_PROP, nullptr, prop, nullptr);
}
void cDoor::AttachVehicle(int32_t slot, cDynamicPropExtension* vehicle) {
    SetAttachSlot(slot, tObjectReference::KIND_VEHICLE, nullptr, nullptr, vehicle);
}
void cDoor::AttachPushable(int32_t slot, cDynamicPropExtension* pushable) {
    SetAttachSlot(slot, tObjectReference::KIND_PUSHABLE, nullptr, nullptr, pushable);
}
// The four detach calls do the same thing: they empty the slot whatever it holds, so DetachProp
// also lets go of an actor.
void cDoor::DetachActor(int32_t slot) { SetAttachSlot(slot, tObjectReference::KIND_NONE, nullptr, nullptr, nullptr); }
void cDoor::DetachProp(int32_t slot) { SetAttachSlot(slot, tObjectReference::KIND_NONE, nullptr, nullptr, nullptr); }
void cDoor::DetachVehicle(int32_t slot) { SetAttachSlot(slot, tObjectReference::KIND_NONE, nullptr, nullptr, nullptr); }
void cDoor::DetachPushable(int32_t slot) {
    SetAttachSlot(slot, tObjectReference::KIND_NONE, nullptr, nullptr, nullptr);
}

// The sibling is a bare pointer, so it has to be dropped when its prop goes away. This door then
// works as a single leaf; a finished setup is not run again, so it does not look for a new
// sibling.
void cDoor::OnPropRemoved(cDynamicProp* removed) {
    cDynamicPropExtension::OnPropRemoved(removed);
    if (removed == nullptr || mSibling == nullptr) return;
    cDynamicPropExtension* extension = removed->GetExtension();
    const bool doorKind = removed->mItemDef != nullptr && removed->mItemDef->AnswerQuery(ITEM_QUERY_DOOR) != nullptr;
    if (doorKind && extension != nullptr && extension->AsDoor() == mSibling) mSibling = nullptr;
}

// ---- Readiness and small helpers ----

bool cDoor::IsPropLoaded() const { return mOwnerProp->IsReady(); }
// The strict test, used before a held command is carried out. CanOperate below is looser: a door
// whose model is not loaded may still open or close if a width is known, which a request brings
// along through OfferRequestToMissions.
bool cDoor::IsReady() const { return IsPropLoaded() && mPlacement != nullptr && mSetupStage == 3; }
bool cDoor::CanOperate() const { return mSetupStage == 3 && (IsPropLoaded() || mWidth != 0.0f); }

// Without a placement this gives -1, which matches neither swing nor slide, so the code that
// branches on the style leaves the leaf alone.
int32_t cDoor::GetMovementStyle() const { return mPlacement != nullptr ? mPlacement->mMovementStyle : -1; }
float cDoor::GetSpeedFactor() const { return mItem != nullptr ? mItem->mSpeedFactor : 0.0f; }

// Keeps the bit in the prop's record in step with mPendingCommand. Code that changes the command
// must call this too, for the sibling as well as for this door.
void cDoor::SetPendingBit(bool on) {
    tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform();
    if (record == nullptr) return;
    if (on)
        record->mFlag3 |= FLAG3_PENDING_COMMAND;
    else
        record->mFlag3 &= ~FLAG3_PENDING_COMMAND;
}

// Passes on a held command but never the absence of one, so clearing a command here leaves the
// sibling's in place. The sibling does not mirror back from here, so there is no loop.
void cDoor::MirrorPendingCommand() {
    if (mSibling == nullptr || mPendingCommand == COMMAND_NONE) return;
    const int32_t mirrored = MirroredCommand(mPendingCommand);
    if (mSibling->mPendingCommand == mirrored) return;
    mSibling->mPendingCommand = mirrored;
    mSibling->SetPendingBit(true);
}

void cDoor::SetDoorMoving() {
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 |= FLAG2_DOOR_MOVING;
}

COORD3 cDoor::GetPropPosition() const {
    return mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3();
}

// The axis is taken from the world matrix and carries the prop's scale, hence the division. An
// axis of no length gives a zero vector, so a slide then has nowhere to go instead of dividing by
// zero.
COORD3 cDoor::UnitAxis() const {
    const float length = std::sqrt(mAxis.x * mAxis.x + mAxis.y * mAxis.y + mAxis.z * mAxis.z);
    return length > 1e-6f ? mAxis * (1.0f / length) : COORD3();
}

void cDoor::RefreshCollisionFilter() {
    if (cPhysicsObject* object = mOwnerProp->GetPhysicsObject()) object->UpdateCollisionFilter(false);
}

// The only place where the swing angle or slide position reaches the prop. Both are absolute:
// mAngle already contains the closed angle of the placement, so the rotation replaces the old one
// and is not added to it.
void cDoor::ApplyPose() {
    if (mItem == nullptr || mPlacement == nullptr) return;
    const int32_t style = GetMovementStyle();
    if (style == STYLE_SWING)
        mOwnerProp->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), mAngle, false));
    else if (style == STYLE_SLIDE)
        mOwnerProp->SetPosition(mSlidePosition);
}

// ---- Setup ----

void cDoor::FindPlacement(const char* name) {
    // The recorded state is written into the placement before Setup runs, because Setup takes its
    // starting state from there. A name that finds nothing leaves the placement null, and the door
    // waits at stage 0.
    if (name == nullptr) return;
    cDoorServices& services = GetDoorServices();
    mPlacement = services.FindPlacement(mOwnerProp->mScene, HashName(name));
    if (mPlacement != nullptr) {
        // A door the missions recorded (an open-only door reached open, an unlocked one) starts so.
        const int32_t recorded = services.GetRecordedDoorState(mPlacement->GetName());
        if (recorded >= 0 && recorded < NUM_STATES) mPlacement->mInitialState = recorded;
    }
    Setup();
}

// Moves through stages 0 to 3, where each block falls into the next, so one call can do all of
// them. Stage 0 waits for item and placement, stage 1 for the named sibling prop, stage 2 places
// the leaf. Update calls this until stage 3 is reached, so a sibling that appears late is picked
// up then.
void cDoor::Setup() {
    cDoorServices& services = GetDoorServices();
    if (mSetupStage == 0 && mItem != nullptr && mPlacement != nullptr) {
        mState = mPlacement->mInitialState;
        mSetupStage = 1;
    }
    if (mSetupStage == 1) {
        const char* siblingName = mPlacement->mSiblingDoorName.GetText();
        // A door with no sibling name goes straight on as a single leaf. One with a name stays at
        // stage 1 until that prop exists, and commands sent meanwhile are held.
        if (siblingName != nullptr && siblingName[0] != '\0') {
            cDynamicProp* sibling = services.FindPropByName(*mOwnerProp, HashName(siblingName));
            if (sibling != nullptr) {
                cDynamicPropExtension* extension = sibling->GetExtension();
                mSibling = extension != nullptr ? extension->AsDoor() : nullptr;
                // A door that names itself must not become its own pair, or opening and closing
                // would be handed back to the same leaf.
                if (mSibling == this) mSibling = nullptr;
                // A sync record that is waiting brings its own pending command, which
                // ApplyNetworkState mirrors; mirroring the old one here would give the sibling a
                // command about to be replaced.
                if (!mNetReceived) MirrorPendingCommand();
                mSetupStage = 2;
            }
        } else {
            mSetupStage = 2;
        }
    }
    if (mSetupStage == 2) {
        // The first leaf of a pair to get here checks clearance for both.
        if (mSibling != nullptr && !mSibling->mIsPairPrimary) mIsPairPrimary = true;
        if (!mCooperativeSet) SetCooperative(mPlacement->mIsCooperative);
        if (mPlacement->mInvisible) mOwnerProp->SetHidden(true, mOwnerProp->mScene, 0);
        // Set to closed before GoToState runs, because Open refuses an animated open when the
        // state already counts as open. Without this a door placed as opening would never begin to
        // move.
        mState = STATE_CLOSED;
        mOwnerProp->SetPosition(mPlacement->GetLocation());
        mOwnerProp->SetRotation(mPlacement->GetRotation());
        mPlacementPosition = mPlacement->GetLocation();
        mPlacementRotation = mPlacement->GetRotation();
        mSlidePosition = mPlacementPosition;
        // Read back from the prop, so the position must have been set above. ComputeUseSide
        // measures the user against this point, which stays fixed while a sliding leaf moves.
        mPivot = GetPropPosition();
        mDontMoveCameraOrPlayer = mItem->mDontMoveCameraOrPlayer;
        // Transforming a unit step along local x and taking the position off leaves a direction:
        // the way from the hinge along the closed leaf. It is taken once, after the rotation is
        // set, and does not follow the leaf when it swings.
        mAxis = mOwnerProp->GetWorldMatrix().TransformPoint(COORD3(1.0f, 0.0f, 0.0f)) - GetPropPosition();
        mTargetAngle = 0.0f;
        const COORD3 r = mPlacementRotation.RotateVector(COORD3(1.0f, 0.0f, 0.0f));
        // Turns the placement's rotation into a heading. Unrotated, r is (1, 0, 0) and atan2(1, 0)
        // less a quarter turn gives 0; when r is (0, 0, -1), atan2(0, -1) is pi and the closed
        // angle is a quarter turn.
        mClosedAngle = std::atan2(r.x, r.z) - HALF_PI;
        mAudioEnvVolume = mPlacement->mAudioEnvVolume;
        mNoticeTimerOn = false;
        const char* mission = mPlacement->mPrerequisiteMission.GetText();
        // Zero stands for no prerequisite, and ArePrerequisitesMet skips the mission test for it.
        mPrerequisiteMission = mission != nullptr && mission[0] != '\0' ? HashName(mission) : 0;
        int32_t start = mPlacement->mInitialState;
        // A state from the network wins over the placement's. It may have been applied while the
        // door waited for its sibling, or it is applied here before the leaf starts.
        if (mNetApplied) {
            start = mNetState;
        } else if (mNetReceived) {
            ApplyNetworkState();
            start = mNetState;
        }
        // Must be set before GoToState: Open and Close ask CanOperate, and at a lower stage they
        // would store a command instead of moving the leaf.
        mSetupStage = 3;
        GoToState(start);
    }
    // Covers a record that arrived while the door still waits for its sibling. When the block
    // above has already applied it, mNetReceived is false and this is skipped.
    if (mNetReceived && !mNetApplied && mSetupStage >= 1) {
        ApplyNetworkState();
        GoToState(mNetState);
    }
}

// ---- Per frame ----

void cDoor::Update(float seconds) {
    cDoorServices& services = GetDoorServices();
    mTimeSinceUse += seconds;
    mLockedMessageTimer += seconds;
    if (mSetupStage != 3) Setup();
    // Runs after Setup, so a command held during loading is carried out in the same update that
    // finishes the setup. Without the readiness test SetState would merely store it again.
    if (mPendingCommand != COMMAND_NONE && IsReady()) SetState(mPendingCommand);
    mOwnerProp->Update(seconds);
    if (mState == STATE_CLOSED || IsOpenRestState(mState)) {
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_DOOR_MOVING;
    }
    const int32_t style = GetMovementStyle();
    if (IsMovingState(mState) && (style == STYLE_SWING || style == STYLE_SLIDE)) {
        // For these doors the countdown decides afresh in each update whether the leaf may move,
        // so even a motion already started by PlayDoorEvent waits until the time has run out.
        if (mDontMoveCameraOrPlayer) {
            mDontMoveTimer -= seconds;
            mMotionStarted = mDontMoveTimer <= 0.0f;
        }
        if (!mMotionStarted) {
            // Starts a motion that no PlayDoorEvent has started. The leaf itself does not move in
            // this update; its first step comes in the next one.
            if (mTimeSinceUse > MOTION_START_DELAY) {
                mPlayEventPending = true;
                mMotionStarted = true;
                services.ActivateAudioEnvironment(mAudioEnvVolume, mState != STATE_CLOSING);
            }
        } else if (style == STYLE_SWING) {
            mAngle += static_cast<float>(mDirection) * GetSpeedFactor() * seconds * HALF_PI;
            // Multiplying by the direction makes one test serve both ways. Turning up to 1.57 and
            // standing at 1.60 gives -0.03 times 1; turning down to -1.57 and standing at -1.60
            // gives 0.03 times -1. Both are below zero, so the leaf snaps to the target. A
            // direction of 0 ends the movement at once.
            if ((mTargetAngle - mAngle) * static_cast<float>(mDirection) <= 0.0f) {
                mAngle = mTargetAngle;
                const int32_t next = mState == STATE_OPENING_NEGATIVE   ? STATE_OPEN_NEGATIVE
                                     : mState == STATE_OPENING_POSITIVE ? STATE_OPEN_POSITIVE
                                                                        : STATE_CLOSED;
                EndMovement(next);
            }
        } else {
            const COORD3 step = UnitAxis() * (seconds * GetSpeedFactor());
            const COORD3 before = mSlidePosition;
            // Opening runs against the axis and closing along it, matching the targets that Open
            // and Close set. The signs in all three places have to change together.
            mSlidePosition = mState == STATE_SLIDING_OPEN ? mSlidePosition - step : mSlidePosition + step;
            const double dx = static_cast<double>(mSlideTarget.x) - mSlidePosition.x;
            const double dy = static_cast<double>(mSlideTarget.y) - mSlidePosition.y;
            const double dz = static_cast<double>(mSlideTarget.z) - mSlidePosition.z;
            const bool near = std::sqrt(dx * dx + dy * dy + dz * dz) <= SLIDE_SNAP_DISTANCE;
            // A step longer than the snap distance would pass the target for ever: the slide also
            // ends once the step has reached the target along its way.
            const COORD3 moved = mSlidePosition - before;
            const COORD3 toTarget = mSlideTarget - mSlidePosition;
            // With a step of 0.5 and the target 0.2 away, the leaf ends 0.3 beyond it; the way
            // moved and the way to the target then point apart and the product is negative. The
            // first test excludes a step of no length, which would otherwise count as having
            // passed.
            const bool passed = Dot(moved, moved) > 0.0f && Dot(moved, toTarget) <= 0.0f;
            if (near || passed) {
                mSlidePosition = mSlideTarget;
                EndMovement(mState == STATE_SLIDING_OPEN ? STATE_OPEN_SLID : STATE_CLOSED);
            }
        }
        // Also runs in the update that ended the movement, since the snap to the target has just
        // changed the angle or position.
        ApplyPose();
    }
    if (mNoticeTimerOn) {
        ++mNoticeFrames;
        if (static_cast<float>(mNoticeFrames) > static_cast<float>(NOTICE_FRAMES)) {
            services.PostSpeechReset();
            mNoticeTimerOn = false;
        }
    }
}

void cDoor::EndMovement(int32_t newState) {
    cDoorServices& services = GetDoorServices();
    // Worked out before the state is overwritten. The collision mode changed by Open is put back
    // only when a closing movement has finished, so it stays changed while the leaf is still
    // moving.
    const bool closedNow = mState == STATE_CLOSING && newState == STATE_CLOSED;
    mState = newState;
    if (closedNow) mOwnerProp->RestoreCollisionMode();
    // The record is what FindPlacement reads back as the starting state, so a door that may only
    // open is found open the next time.
    if (IsOpenRestState(mState) && mPlacement != nullptr && mPlacement->mOpenOnly) services.RecordDoorState(*this);
    cGameActor* user = mUser.Get();
    services.SendInteraction(*this, mState, user, 0.0f);
    if (user != nullptr)
        services.RequestUserAnimation(user, END_OF_MOVE_ANIMATION, user->GetPosition(), user->GetHeading());
    if (mState == STATE_CLOSED) RefreshCollisionFilter();
    // Lets the next movement start anew: PlayDoorEvent would otherwise take it as already under
    // way and queue no sound.
    mMotionStarted = false;
}

// ---- Commands ----

int32_t cDoor::SetState(int32_t command) {
    // Returns the state when the door rests, and 0 for a command out of range or a door in motion.
    // A door that is not ready keeps one command, and a later one replaces it.
    if (command < COMMAND_UNLOCK || command > COMMAND_NONE) return 0;
    if (!IsReady()) {
        mPendingCommand = command;
        SetPendingBit(command != COMMAND_NONE);
        MirrorPendingCommand();
        return mState == STATE_LOCKED || mState == STATE_CLOSED || mState == STATE_OPEN_NEGATIVE ||
                       mState == STATE_OPEN_POSITIVE || mState == STATE_OPEN_SLID
                   ? mState
                   : 0;
    }
    // Cleared before the command is carried out and not after. A sibling that cannot operate yet
    // stores its own command during the switch and may mirror one back to this door, which a later
    // clearing would lose.
    SetPendingBit(false);
    mPendingCommand = COMMAND_NONE;
    cGameActor* user = GetDoorServices().GetCurrentPlayer(mOwnerProp->mScene);
    mTimeSinceUse = 0.0f;
    switch (command) {
        case COMMAND_UNLOCK:
            mState = STATE_CLOSED;
            mPlacement->mUnlockNotice = true;
            if (mSibling != nullptr) mSibling->mState = STATE_CLOSED;
            break;
        case COMMAND_CLOSE: Close(user, false, 0, 0); break;
        case COMMAND_CLOSE_INSTANT: Close(user, true, 0, 0); break;
        case COMMAND_OPEN_NEGATIVE:
        case COMMAND_OPEN_POSITIVE:
            // Open leaves a locked door locked when it is animated, so a command that must open
            // the door lifts the lock from both leaves first.
            UnlockWithSibling();
            Open(user, false, command == COMMAND_OPEN_NEGATIVE ? -1 : 1, true, 0);
            break;
        case COMMAND_LOCK:
            // The locks are written after the closing, since Close sets the state to closed and
            // would undo them. Held commands of both leaves are dropped too, or an earlier open
            // would be carried out on the locked pair.
            Close(user, true, 0, 0);
            if (mSibling != nullptr) mSibling->Close(user, true, 0, 0);
            for (cDoor* door : {this, mSibling}) {
                if (door == nullptr) continue;
                door->mState = STATE_LOCKED;
                door->mPendingCommand = COMMAND_NONE;
                door->SetPendingBit(false);
            }
            break;
        case COMMAND_OPEN_NEGATIVE_INSTANT:
        case COMMAND_OPEN_POSITIVE_INSTANT:
            UnlockWithSibling();
            Open(user, true, command == COMMAND_OPEN_NEGATIVE_INSTANT ? -1 : 1, false, 0);
            break;
        // The flag commands do not move the leaf; they change what IsOpenState answers. GoToState
        // therefore does not count them as a pending movement.
        case COMMAND_SET_OPEN_FLAG:
            if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag |= FLAG_OPEN_OVERRIDE;
            break;
        case COMMAND_CLEAR_OPEN_FLAG:
            if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag &= ~FLAG_OPEN_OVERRIDE;
            break;
        case COMMAND_TOGGLE:
            // A locked door shows its message and stays shut, and a leaf in motion ignores the
            // toggle. From closed it opens with direction 1, which is used as given only if there
            // is no player or the placement forces no other way.
            if (mState == STATE_LOCKED) {
                if (mPlacement->mLockedMessage != 0)
                    GetDoorServices().ShowHudMessage(*this, mPlacement->mLockedMessage);
            } else if (mState == STATE_CLOSED) {
                Open(user, false, 1, true, 0);
            } else if (IsOpenRestState(mState)) {
                Close(user, false, 0, 0);
            }
            break;
        default: break;
    }
    // A commanded movement starts and sounds at once, without the start delay that Update applies.
    if (IsMovingState(mState)) {
        PlayDoorEvent();
        return 0;
    }
    return mState;
}

void cDoor::UnlockWithSibling() {
    if (mState == STATE_LOCKED) mState = STATE_CLOSED;
    if (mSibling != nullptr && mSibling->mState == STATE_LOCKED) mSibling->mState = STATE_CLOSED;
}

// Direction 0 lets the user's position choose the way. When the door cannot operate, the attempt
// is not held for later: any pending command is dropped, and just the user and the side are
// remembered.
void cDoor::AttemptOpen(cGameActor* user, bool playLockedSound) {
    if (CanOperate()) {
        Open(user, false, 0, playLockedSound, 0);
        return;
    }
    mPendingCommand = COMMAND_NONE;
    SetPendingBit(false);
    mUser = tActorHandle::Of(user);
    if (user != nullptr) ComputeUseSide(user->GetPosition(), 0);
}

// A pending movement command wins over the state asked for here. Resting states are reached at
// once and moving ones are animated. The closed state has no case because the callers have already
// set it.
void cDoor::GoToState(int32_t state) {
    if (mPendingCommand != COMMAND_SET_OPEN_FLAG && mPendingCommand != COMMAND_CLEAR_OPEN_FLAG &&
        mPendingCommand != COMMAND_NONE)
        return;
    cScene* scene = mOwnerProp->mScene;
    cGameActor* user = scene != nullptr ? static_cast<cGameActor*>(scene->GetPlayer(0)) : nullptr;
    switch (state) {
        case STATE_LOCKED: mState = STATE_LOCKED; break;
        case STATE_CLOSING: Close(user, false, 0, 0); break;
        case STATE_OPEN_NEGATIVE: Open(user, true, -1, true, 0); break;
        case STATE_OPEN_POSITIVE: Open(user, true, 1, true, 0); break;
        case STATE_OPENING_NEGATIVE: Open(user, false, -1, true, 0); break;
        case STATE_OPENING_POSITIVE: Open(user, false, 1, true, 0); break;
        case STATE_OPEN_SLID: Open(user, true, 0, true, 0); break;
        case STATE_SLIDING_OPEN: Open(user, false, 0, true, 0); break;
        default: break;
    }
}

void cDoor::Open(cGameActor* user, bool instant, int32_t direction, bool playLockedSound, int32_t depth) {
    cDoorServices& services = GetDoorServices();
    if (mPlacement == nullptr) return;
    // The open is kept as an instant command until the door is ready. SetState cannot come
    // straight back here, because whatever fails CanOperate also fails IsReady and the command is
    // stored.
    if (!CanOperate()) {
        mDirection = direction;
        SetState(direction == 1 ? COMMAND_OPEN_POSITIVE_INSTANT : COMMAND_OPEN_NEGATIVE_INSTANT);
        return;
    }
    // Relies on the order of the state values: the open and opening states must lie together
    // between these two. An instant open may still pass, so it can finish a leaf in motion, but
    // not at depth 2, where the pair's chain has come back.
    const bool alreadyOpen = mState >= STATE_OPEN_NEGATIVE && mState <= STATE_SLIDING_OPEN;
    if (alreadyOpen && !(instant && depth <= 1)) return;
    {
        const int32_t style = GetMovementStyle();
        if (instant) {
            mOwnerProp->SetCollisionMode(1);
            if (style == STYLE_SWING) {
                // Direction 0 keeps the last direction. With a closed angle of 0, -1 puts the leaf
                // at about -1.57 and 1 at about 1.57.
                const int32_t d = direction != 0 ? direction : mDirection;
                mDirection = d;
                if (d == -1) mState = STATE_OPEN_NEGATIVE;
                if (d == 1) mState = STATE_OPEN_POSITIVE;
                mAngle = mTargetAngle = mClosedAngle + static_cast<float>(d) * HALF_PI;
            } else if (style == STYLE_SLIDE) {
                mState = STATE_OPEN_SLID;
                const float width = GetWidth(true);
                mSlideTarget = mSlidePosition = GetPropPosition() - UnitAxis() * width;
            }
            ApplyPose();
            services.ActivateAudioEnvironment(mAudioEnvVolume, true);
        } else {
            mUser = tActorHandle::Of(user);
            // A command with no player to stand somewhere still opens the way it names.
            if (user != nullptr)
                ComputeUseSide(user->GetPosition(), direction);
            else if (direction != 0)
                mDirection = direction;
            if (mState != STATE_LOCKED) {
                mOwnerProp->SetCollisionMode(1);
                if (style == STYLE_SWING) {
                    if (mDirection == -1) mState = STATE_OPENING_NEGATIVE;
                    if (mDirection == 1) mState = STATE_OPENING_POSITIVE;
                    mAngle = mClosedAngle;
                    mTargetAngle = mClosedAngle + static_cast<float>(mDirection) * HALF_PI;
                } else if (style == STYLE_SLIDE) {
                    mState = STATE_SLIDING_OPEN;
                    const float width = GetWidth(true);
                    mSlideTarget = GetPropPosition() - UnitAxis() * width;
                    mSlidePosition = GetPropPosition();
                }
                if (mDontMoveCameraOrPlayer) mDontMoveTimer = DONT_MOVE_DELAY;
            }
            SetDoorMoving();
        }
        RefreshCollisionFilter();
        // Reached with the state still locked when an animated open was refused above. The asset
        // name is the item's name with a suffix, so an item called Gate plays GateLocked.
        if (playLockedSound && mState == STATE_LOCKED && mItem != nullptr) {
            char asset[96];
            std::snprintf(asset, sizeof(asset), "%sLocked", mItem->GetName());
            services.PlaySound(DOOR_EVENT, asset, mItem->GetName(), GetPropPosition(),
                               GetSecondsSinceStart() + LOCKED_SOUND_DELAY);
        }
    }
    // A pair has two leaves: a chain that came back to this one stops (a door whose style never
    // moves would otherwise hand the open back and forth for ever).
    if (depth >= 2 || mSibling == nullptr || mSibling->mSetupStage < 1) return;
    // The sibling has its own prerequisites. If they are not met it stays shut and the open is not
    // passed on, even though this leaf may have opened.
    if (mSibling->mState == STATE_LOCKED && mSibling->ArePrerequisitesMet()) mSibling->mState = STATE_CLOSED;
    if (mSibling->mState == STATE_LOCKED) return;
    mSibling->Open(user, instant, -direction, playLockedSound, depth + 1);
}

void cDoor::Close(cGameActor* user, bool instant, int32_t ignored, int32_t depth) {
    cDoorServices& services = GetDoorServices();
    if (!CanOperate()) {
        SetState(instant ? COMMAND_CLOSE_INSTANT : COMMAND_CLOSE);
        return;
    }
    // Locked does not count as closed, so closing a locked door takes its lock away. The chain
    // through the pair ends here: both ways of closing leave the first leaf closed or closing
    // before the sibling hands the call back at depth 2.
    const bool alreadyClosed = mState == STATE_CLOSED || mState == STATE_CLOSING;
    if (alreadyClosed && !(instant && depth <= 1)) return;
    const int32_t style = GetMovementStyle();
    if (instant) {
        mState = STATE_CLOSED;
        mOwnerProp->RestoreCollisionMode();
        if (style == STYLE_SWING) {
            mAngle = mClosedAngle;
            // The state is already closed here, so the open side is never kept.
            mDirection = mState == STATE_OPEN_NEGATIVE ? 1 : -1;
        } else if (style == STYLE_SLIDE) {
            mSlideTarget = mSlidePosition = GetPropPosition();
        }
        ApplyPose();
        services.ActivateAudioEnvironment(mAudioEnvVolume, false);
    } else {
        mUser = tActorHandle::Of(user);
        if (user != nullptr) ComputeUseSide(user->GetPosition(), 0);
        if (style == STYLE_SWING) {
            mTargetAngle = mClosedAngle;
            // The state must still be the old one here, so it is set to closing further down. A
            // leaf resting open at -1.57 has to turn up to reach 0, hence direction 1; one open at
            // 1.57 turns down.
            mDirection = mState == STATE_OPEN_NEGATIVE ? 1 : -1;
        } else if (style == STYLE_SLIDE) {
            const float width = GetWidth(true);
            mSlideTarget = GetPropPosition() + UnitAxis() * width;
            mSlidePosition = GetPropPosition();
        }
        if (mDontMoveCameraOrPlayer) mDontMoveTimer = DONT_MOVE_DELAY;
        mState = STATE_CLOSING;
        SetDoorMoving();
    }
    if (mSibling != nullptr) mSibling->Close(user, instant, ignored, depth + 1);
}

// ---- Use and the host's requests ----

void cDoor::Use(cGameActor* user) {
    // Moves nothing itself: it sends requests, which the host answers through HandleOpenRequest
    // and HandleCloseRequest.
    cDoorServices& services = GetDoorServices();
    if (mDontMoveCameraOrPlayer && !IsClear()) return;
    if (mTimeSinceUse < USE_INTERVAL) return;
    mTimeSinceUse = 0.0f;
    // Both leaves share the waiting time, so a second use on the other leaf cannot follow at once.
    if (mSibling != nullptr) mSibling->mTimeSinceUse = 0.0f;
    if (mPlacement == nullptr) return;
    services.ResetAction(user, ACTION_BEFORE_USE);
    // The state is read again below. If the unlock has been applied by then, this same use goes on
    // to open or teleport; if not, it is answered as a try at a locked door.
    if (mState == STATE_LOCKED && ArePrerequisitesMet()) services.SendInteraction(*this, KIND_UNLOCK, user, 0.0f);
    if (mPlacement->mTeleportOnUse && mState != STATE_LOCKED) {
        services.SendInteraction(*this, KIND_TELEPORT, user, 0.0f);
        ShowUnlockNotices(user);
    } else {
        switch (mState) {
            case STATE_LOCKED:
                if (mLockedMessageTimer > LOCKED_MESSAGE_INTERVAL) {
                    mLockedMessageTimer = 0.0f;
                    if (mPlacement->mLockedMessage != 0) services.ShowHudMessage(*this, mPlacement->mLockedMessage);
                }
                services.SendInteraction(*this, KIND_LOCKED_ATTEMPT, user, 0.0f);
                services.PlaySound(DOOR_EVENT, "FEError", "fx_main", GetPropPosition(), 0.0f);
                services.PlayUserNegative(user);
                break;
            case STATE_CLOSED:
                // The width is measured afresh and travels with the request, so a machine that has
                // not loaded the model can still operate the door.
                if (IsPropLoaded()) services.SendInteraction(*this, KIND_OPEN_REQUEST, user, GetWidth(false));
                break;
            case STATE_OPEN_NEGATIVE:
            case STATE_OPEN_POSITIVE:
            case STATE_OPEN_SLID:
                if (!mPlacement->mOpenOnly && CanPass(user) && IsPropLoaded())
                    services.SendInteraction(*this, KIND_CLOSE_REQUEST, user, GetWidth(false));
                break;
            default: break;
        }
    }
    services.ResetAction(user, ACTION_AFTER_USE);
    // Side 5 is what ComputeUseSide gives a sliding door.
    if (mUseSide == 5 && mItem != nullptr)
        services.PlaySound(DOOR_EVENT, "ElevatorButtonPress", mItem->GetName(), GetPropPosition(), 0.0f);
}

bool cDoor::OfferRequestToMissions(const char* suffix, cGameActor* user, float width) {
    cDoorServices& services = GetDoorServices();
    // The event name is the prop's name plus the suffix, so Gate is offered as Gate_Opened. The
    // extra 16 characters leave room for the suffix.
    char name[cDynamicProp::NAME_LENGTH + 16];
    std::snprintf(name, sizeof(name), "%s%s", mOwnerProp->mName.GetText(), suffix);
    bool taken = services.OfferMissionEvent(HashName(name), user);
    if (mSibling != nullptr) {
        std::snprintf(name, sizeof(name), "%s%s", mSibling->mOwnerProp->mName.GetText(), suffix);
        // The call stands before the or, so the sibling's event is offered even when the first was
        // taken; the other way round it would be skipped.
        taken = services.OfferMissionEvent(HashName(name), user) || taken;
    }
    // Kept whether or not a mission took the request; CanOperate accepts this width in place of a
    // loaded model.
    mWidth = width;
    return taken;
}

void cDoor::HandleOpenRequest(cGameActor* user, float width) {
    cDoorServices& services = GetDoorServices();
    // Only the host decides; elsewhere the request is dropped and the door waits for the order
    // that the host sends.
    if (!services.IsHostOrOffline()) return;
    // A mission that takes the request decides; nothing moves.
    if (OfferRequestToMissions("_Opened", user, width)) return;
    services.SendInteraction(*this, KIND_OPEN, user, 0.0f);
    ShowUnlockNotices(user);
}

void cDoor::HandleCloseRequest(cGameActor* user, float width) {
    cDoorServices& services = GetDoorServices();
    if (!services.IsHostOrOffline()) return;
    if (OfferRequestToMissions("_Closed", user, width)) return;
    services.SendInteraction(*this, KIND_CLOSE, user, 0.0f);
}

void cDoor::Unlock() {
    mState = STATE_CLOSED;
    if (mPlacement != nullptr) mPlacement->mUnlockNotice = true;
    // Recorded after the state has changed, because the service is handed the door itself and not
    // the new state.
    GetDoorServices().RecordDoorState(*this);
    if (mSibling != nullptr) mSibling->mState = STATE_CLOSED;
}

void cDoor::ShowUnlockNotices(cGameActor* user) {
    if (mPlacement == nullptr || !mPlacement->mUnlockNotice) return;
    cDoorServices& services = GetDoorServices();
    if (mPlacement->mWhenUnlockedVardoSays != 0) {
        services.PostUnlockSpeech(mPlacement->mWhenUnlockedVardoSays, user);
        // Starts the count in Update that posts the speech reset; a new notice begins it again
        // from zero.
        mNoticeTimerOn = true;
        mNoticeFrames = 0;
    }
    if (mPlacement->mUnlockedMessage != 0) {
        services.ShowHudMessage(*this, mPlacement->mUnlockedMessage);
        // Every door behind the same mission has shown its notice with this one.
        const char* mission = mPlacement->mPrerequisiteMission.GetText();
        cLayoutObjectManager* layout =
            mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetLayoutObjectManager() : nullptr;
        if (layout != nullptr) {
            for (cAssetFactoryObject* object = layout->GetNextObject(cDoorPlacement::TYPE, nullptr); object != nullptr;
                 object = layout->GetNextObject(cDoorPlacement::TYPE, object)) {
                auto* other = static_cast<cDoorPlacement*>(object);
                if (std::strcmp(other->mPrerequisiteMission.GetText(), mission) == 0) other->mUnlockNotice = false;
            }
        }
        mPlacement->mUnlockNotice = false;
    }
}

void cDoor::Teleport(cGameActor* user) {
    if (mPlacement == nullptr || user == nullptr) return;
    cDoorServices& services = GetDoorServices();
    // The level is compared by id. Within the current level the user is moved directly, while
    // another level has to be negotiated through a broadcast that names the player by index.
    const int32_t level = GetLevelIdFromName(mPlacement->mLevel.GetText());
    if (level == services.GetCurrentLevel(mOwnerProp->mScene))
        services.TeleportInLevel(user, mPlacement->mLevelSpawnPoint.GetText());
    else
        services.RequestLevelTeleport(*this, services.GetPlayerIndex(user), level,
                                      mPlacement->mLevelSpawnPoint.GetText());
}

// ---- Sound and queries ----

void cDoor::PlayDoorEvent() {
    cDoorServices& services = GetDoorServices();
    // The started flag is set before the sibling is called, so when the sibling calls back this
    // part is skipped and the two do not call each other endlessly.
    if (!mMotionStarted && mState != STATE_LOCKED) {
        mPlayEventPending = true;
        mMotionStarted = true;
        if (mSibling != nullptr) mSibling->PlayDoorEvent();
    }
    // The pending flag is used up here, so further calls during the same movement do not repeat
    // the sound. An item called Gate gives GateClose while closing and GateOpen otherwise.
    if (mPlayEventPending && mState != STATE_LOCKED) {
        mPlayEventPending = false;
        if (mItem != nullptr) {
            char asset[96];
            std::snprintf(asset, sizeof(asset), mState == STATE_CLOSING ? "%sClose" : "%sOpen", mItem->GetName());
            services.PlaySound(DOOR_EVENT, asset, mItem->GetName(), GetPropPosition(), 0.0f);
        }
    }
    if (mMotionStarted) services.ActivateAudioEnvironment(mAudioEnvVolume, mState != STATE_CLOSING);
}

bool cDoor::ArePrerequisitesMet() const {
    // Mission and key must both be satisfied, and zero for either means it is not required. The
    // key is looked for on the current player, not on whoever is using the door.
    cDoorServices& services = GetDoorServices();
    if (mPrerequisiteMission != 0 && !services.IsMissionPlayable(mPrerequisiteMission)) return false;
    if (mPlacement != nullptr && mPlacement->mKeyItem != 0) {
        cGameActor* player = services.GetCurrentPlayer(mOwnerProp->mScene);
        if (!services.HasKeyItem(player, mPlacement->mKeyItem)) return false;
    }
    return true;
}

void cDoor::SetCooperative(bool cooperative) {
    // Stops after the second leaf of a pair, at a leaf that already has this value, or where there
    // is no sibling. The second test also ends a chain of doors that never leads back to this one.
    for (cDoor* door = this; door != nullptr; door = door->mSibling) {
        if (door != this && door->mCooperativeSet && door->mCooperative == cooperative) break;
        door->mCooperative = cooperative;
        door->mCooperativeSet = true;
        if (door->mSibling == this) break;
    }
}

// Wider than the name says: it is also true for a leaf that is closing or swinging open, and for
// the secondary leaf of a shut pair, so that of two shut leaves only the primary can answer false.
bool cDoor::IsOpenState() const {
    if (IsMovingState(mState) && mState != STATE_SLIDING_OPEN) return true;
    if (mSibling != nullptr && !mIsPairPrimary && (mState == STATE_LOCKED || mState == STATE_CLOSED)) return true;
    if ((mState == STATE_OPEN_NEGATIVE || mState == STATE_OPEN_POSITIVE) && mPlacement != nullptr &&
        mPlacement->mOpenOnly)
        return true;
    const bool flagged = mOwnerProp->mTransform != nullptr && (mOwnerProp->mTransform->mFlag & FLAG_OPEN_OVERRIDE) != 0;
    return flagged || (mOwnerProp->mSpawnBits & 0x2) != 0;
}

bool cDoor::CanPass(const cGameActor* actor) const {
    if (mState == STATE_OPEN_NEGATIVE || mState == STATE_OPEN_POSITIVE) return true;
    return GetDoorServices().MayUseDoors(actor);
}

bool cDoor::CanUserAnimate(const cGameActor* actor) const {
    if (mDontMoveCameraOrPlayer) return false;
    if (actor != nullptr) {
        // States whose animation the door's must not break into.
        const int32_t state = actor->GetStatusInfo().GetCurrentAnimState();
        if (state == 305 || state == 461 || state == 878 || state == 816) return false;
        if (actor->IsBusyWithSpecialState()) return false;
    }
    // A null actor skips the animation checks above but is still put to the services.
    cDoorServices& services = GetDoorServices();
    return services.MayUseDoors(actor) && !services.HoldsPhysicalObject(actor);
}

int32_t cDoor::GetInteractionTextId() const {
    // On a swing door unmet prerequisites return the locked text at once, ahead of any custom
    // text. Otherwise a custom text replaces the chosen one, also while the leaf moves and no text
    // would apply. A sliding door is given the locked text in every state.
    constexpr int32_t TEXT_NONE = 50000, TEXT_LOCKED = 50455, TEXT_OPEN = 50280, TEXT_CLOSE = 50281;
    if (mPlacement == nullptr) return TEXT_NONE;
    int32_t id = TEXT_NONE;
    if (mPlacement->mMovementStyle == STYLE_SLIDE) {
        id = TEXT_LOCKED;
    } else {
        if (mState == STATE_LOCKED) id = TEXT_LOCKED;
        if (!ArePrerequisitesMet()) return TEXT_LOCKED;
        if (mState == STATE_CLOSED) id = TEXT_OPEN;
        if (mState == STATE_OPEN_NEGATIVE || mState == STATE_OPEN_POSITIVE) id = TEXT_CLOSE;
    }
    return mPlacement->mCustomInteractionText != 0 ? mPlacement->mCustomInteractionText : id;
}

// ---- Geometry ----

float cDoor::GetWidth(bool useCached) {
    // The box holds the three minimums and then the three maximums, so the width is the larger of
    // the z and x extents less the margin: 1.2 by 0.1 gives 1.05. Without a physics object the
    // answer is 0, but a width stored by a request is kept for CanOperate.
    if (!useCached || mWidth == 0.0f) {
        if (cPhysicsObject* object = mOwnerProp->GetPhysicsObject()) {
            float box[6];
            object->GetAabb(box, BOUNDS_TOLERANCE);
            mWidth = std::fmax(box[5] - box[2], box[3] - box[0]) - WIDTH_MARGIN;
        }
    }
    return mOwnerProp->GetPhysicsObject() != nullptr ? mWidth : 0.0f;
}

COORD3 cDoor::GetBoundsCentre() const {
    cPhysicsObject* object = mOwnerProp->GetPhysicsObject();
    if (object == nullptr) return GetPropPosition();
    float box[6];
    object->GetAabb(box, BOUNDS_TOLERANCE);
    return COORD3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
}

COORD3 cDoor::GetOpeningPosition() {
    // A single leaf that is not open is reached at its middle; a pair or an open leaf at the
    // handle. The point is stored, and GetUsePosition builds on it, so this has to be called
    // first.
    if (mSibling == nullptr && !IsOpenRestState(mState))
        mReferencePoint = GetBoundsCentre();
    else
        mReferencePoint = mOwnerProp->GetNodeWorldPosition(LOCATOR_DOOR_HANDLE, 0);
    return mReferencePoint;
}

COORD3 cDoor::GetUsePosition() const {
    if (mItem == nullptr) return COORD3();
    const COORD3* snaps[] = {&mItem->mPushOpenSnapPosition,   &mItem->mPullClosedSnapPosition,
                             &mItem->mPushClosedSnapPosition, &mItem->mPushClosed2SnapPosition,
                             &mItem->mLockedSnapPosition,     nullptr,
                             &mItem->mPullOpenSnapPosition};
    // The table is indexed by the sides of ComputeUseSide, so both orders must agree; side 5, the
    // sliding door, has no offset. An unset side is treated as 0.
    const int32_t side = mUseSide < 0 ? 0 : (mUseSide > 6 ? 6 : mUseSide);
    COORD3 offset = snaps[side] != nullptr ? *snaps[side] : COORD3();
    // The offsets are laid out for direction 1 and are mirrored across the leaf for the others.
    // The height is taken from the user, so a snap does not lift or sink them.
    if (mDirection != 1) offset.z = -offset.z;
    COORD3 result = mReferencePoint + mPlacementRotation.RotateVector(offset);
    const cGameActor* user = mUser.Get();
    result.y = user != nullptr ? user->GetPosition().y : mReferencePoint.y;
    return result;
}

COORD3 cDoor::GetExitPosition() const {
    // Gives a direction of length 1 in world space, not a point. Side 0 with direction 1 yields
    // (0, 0, -1) before the placement's rotation, and with direction -1 it yields (0, 0, 1).
    COORD3 v(0.0f, 0.0f, -1.0f);
    if (mUseSide == 3) v = COORD3(1.0f, 0.0f, 0.0f);
    if (mUseSide == 6) v = COORD3(0.0f, 0.0f, 1.0f);
    if (mUseSide == 1) {
        if (mDirection == 1) v.z = -v.z;
    } else if (mUseSide != 3 && mUseSide != 5) {
        if (mDirection != 1) v.z = -v.z;
    }
    return mPlacementRotation.RotateVector(v);
}

bool cDoor::IsClear() {
    if (!IsOpenRestState(mState) || mItem == nullptr) {
        mBlocked = false;
        return true;
    }
    // The secondary leaf casts no rays and repeats the primary's last result, so it is only as
    // fresh as the primary's latest check.
    if (!mDontMoveCameraOrPlayer && mSibling != nullptr && !mIsPairPrimary) return !mSibling->mBlocked;
    cDoorServices& services = GetDoorServices();
    cScene* scene = mOwnerProp->mScene;
    const COORD3 position = GetPropPosition();
    // The far end of the doorway is the sibling's hinge, or for a single leaf the point one width
    // along the closed axis. A pair adds rays from the sibling's handle and between the two
    // handles, tried only while nothing has been hit.
    const COORD3 far = mSibling != nullptr ? mSibling->GetPropPosition() : position + mAxis * GetWidth(true);
    bool blocked = services.IsRayBlocked(scene, Raise(position, RAY_RAISE), Raise(far, RAY_RAISE)) ||
                   services.IsRayBlocked(scene, GetOpeningPosition(), far);
    if (!blocked && mSibling != nullptr) {
        blocked = services.IsRayBlocked(scene, mSibling->GetOpeningPosition(), position) ||
                  services.IsRayBlocked(scene, GetOpeningPosition(), mSibling->GetOpeningPosition());
    }
    mBlocked = blocked;
    return !blocked;
}

void cDoor::ComputeUseSide(const COORD3& position, int32_t forcedDirection) {
    const COORD3 d = position - mPivot;
    const int32_t style = GetMovementStyle();
    const int32_t force = mPlacement != nullptr ? mPlacement->mForceDoorOpenDirection : 0;
    if (style == STYLE_SWING) {
        const MATRIX44 world = mOwnerProp->GetWorldMatrix();
        const COORD3 xa = world.TransformPoint(COORD3(1.0f, 0.0f, 0.0f)) - mPivot;
        const COORD3 za = world.TransformPoint(COORD3(0.0f, 0.0f, 1.0f)) - mPivot;
        // The normal of the leaf where it stands now: x along (1, 0, 0) gives (0, 0, 1), so a user
        // with greater z is on its positive side.
        const COORD3 n = Cross(xa, COORD3(0.0f, 1.0f, 0.0f));
        if (mState == STATE_CLOSED) {
            if (force == 0) {
                mUseSide = 0;
            } else {
                // With a forced direction the user's side decides between pushing and pulling. On
                // the positive side, force -1 gives 6, pull, and force 1 gives 0, push; on the
                // other side it is the reverse.
                const float s = Dot(n, d);
                if (s > 0.0f)
                    mUseSide = force == -1 ? 6 : 0;
                else
                    mUseSide = force != -1 ? 6 : 0;
            }
        } else if (mState == STATE_LOCKED) {
            mUseSide = 4;
        } else if ((Dot(za, d) > 0.0f && Dot(xa, d) >= 0.0f) || Dot(xa, d) > 0.8f) {
            mUseSide = 2;
        } else {
            mUseSide = 1;
            mDirection = -mDirection;
        }
    } else if (style == STYLE_SLIDE) {
        mUseSide = 5;
    }
    if (mUseSide >= 0 && mUseSide <= 4)
        mDirection = 1;
    else if (mUseSide == 5)
        mDirection = 0;
    else if (mUseSide == 6)
        mDirection = -1;
    // The placement's forced direction comes first, but just for a closed door, then the caller's,
    // then the user's position. For an axis of (1, 0, 0), a user at z -2 gives a negative product
    // and turns direction 1 into -1.
    if (force != 0 && mState == STATE_CLOSED) {
        mDirection = force;
    } else if (forcedDirection != 0) {
        mDirection = forcedDirection;
    } else if (mUseSide != 1 && Dot(Cross(mAxis, COORD3(0.0f, 1.0f, 0.0f)), d) < 0.0f) {
        mDirection = -mDirection;
    }
}

// ---- State sync ----

bool cDoor::SyncState(cSerializeStream& stream, uint32_t& cursor) {
    tDoorSyncRecord record;
    if (!stream.IsReading()) {
        record.mInstanceId = static_cast<uint32_t>(mOwnerProp->GetInstanceId());
        record.mState = mState;
        record.mPendingCommand = mPendingCommand;
        record.mDirection = mDirection;
        record.mAngle = mAngle;
        // The low bit tells that a cooperative value has been set, the next one what it is: 3 is
        // set and cooperative, 1 is set and not, so the reader can tell a plain no from no answer.
        record.mFlags = static_cast<uint8_t>((mCooperative ? 0x2 : 0) | (mCooperativeSet ? 0x1 : 0));
        return SerializeDoorSync(stream, cursor, record);
    }
    if (!SerializeDoorSync(stream, cursor, record)) return false;
    if (!record.IsValid()) {
        dbLog("Door sync: state %d, command %d, direction %d or a non-finite angle refused\n", record.mState,
              record.mPendingCommand, record.mDirection);
        // Still true, because the record was read in full and the cursor stands right for what
        // follows. The values are dropped and the door keeps its state; false is kept for a stream
        // that failed.
        return true;
    }
    // Saved because ApplyNetworkState overwrites the state. Comparing with it keeps a repeated
    // record from starting the same movement again.
    const int32_t before = mState;
    mNetDirection = record.mDirection;
    mNetPendingCommand = record.mPendingCommand;
    mNetState = record.mState;
    mNetAngle = record.mAngle;
    mCooperativeSet = (record.mFlags & 0x1) != 0;
    mCooperative = (record.mFlags & 0x2) != 0;
    mNetReceived = true;
    // A door still being set up keeps the values, and Setup applies them once the item and
    // placement are there.
    if (mSetupStage == 3) {
        ApplyNetworkState();
        if (mNetState != before) GoToState(mNetState);
    }
    return true;
}

void cDoor::ApplyNetworkState() {
    // Before stage 1 there is no item or placement to pose, so the record stays marked as received
    // for Setup to pick up.
    if (mSetupStage < 1) return;
    mAngle = mNetAngle;
    mState = mNetState;
    mDirection = mNetDirection;
    mPendingCommand = mNetPendingCommand;
    SetPendingBit(mPendingCommand != COMMAND_NONE);
    MirrorPendingCommand();
    if (mState != STATE_LOCKED && mState != STATE_CLOSED) ApplyPose();
    // Tells a later stage 2 of Setup to start from the network's state and not from the
    // placement's.
    mNetApplied = true;
    mNetReceived = false;
}
