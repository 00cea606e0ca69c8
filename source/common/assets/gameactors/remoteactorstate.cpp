// The co-op animation goal of a human actor: the owner builds and sends its record, a replica stores
// the records its owner sends and is eased towards them.
#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Carries an actor's transform, animation and status from its owner to its replica. On the owner,
// SendAnimGoalUpdate takes a snapshot with BuildAnimGoalRecord, asks mAnimGoalSync whether to send
// it and writes it to a fixed-size byte block. On the replica, StoreReceivedGoal checks and parks
// a record, and ApplyReceivedGoal later hands it to ApplyRemoteActorState, so receiving alone
// doesn't move the actor. mAnimGoalSync serves both directions: it holds the outgoing sequence as
// well as the waiting record and its flags.
constexpr uint32_t WEAPON_CLASS_BITS = 0xF;
constexpr int32_t FREE_FALL_ATTACK_STATES[] = {158, 160, 161};

bool IsWeaponClass(const cDynamicProp* prop) {
    return prop != nullptr && (cHumanActor::GetItemFlags(prop) & WEAPON_CLASS_BITS) == WEAPON_CLASS_BITS;
}

// One controller's entry: state, workspace marker and session bit; animation hash; normalised time.
void FillEntry(const cAnimStateController* controller, uint32_t& word, uint32_t& hash, float& time) {
    // A missing controller, or one without layers, leaves the three outputs as they are, so the
    // record must be reset beforehand.
    if (controller == nullptr) return;
    const cAnimStateWorkspace* workspace = controller->GetCurrentWorkspace();
    if (workspace == nullptr || !workspace->HasLayers()) return;
    // A state below 0, or not below NO_ANIM_STATE, is sent as NO_ANIM_STATE. Cast as it stands, -1
    // would set all 32 bits and drown the marker packed above the state.
    const uint32_t state =
        workspace->mState >= 0 && workspace->mState < static_cast<int32_t>(tAnimGoalRecord::NO_ANIM_STATE)
            ? static_cast<uint32_t>(workspace->mState)
            : tAnimGoalRecord::NO_ANIM_STATE;
    word = state | (static_cast<uint32_t>(workspace->mMarker) << tAnimGoalRecord::MARKER_SHIFT);
    if ((GetSessionContextParity() & 1) != 0) word |= tAnimGoalRecord::SESSION_BIT;
    hash = workspace->GetCurrentAnimHash();
    time = workspace->mTime;
}

}  // namespace

void cHumanActor::BuildAnimGoalRecord(tAnimGoalRecord& record) const {
    record.Reset();
    const cHumanStatusInfo& status = GetStatusInfo();
    record.mHeading = GetHeading();
    record.mPosition = GetPosition();
    const COORD3& up = GetUpAxis();
    // A tilted body shows its own up axis; upright is sent as straight up.
    if (up.x != 0.0f || up.z != 0.0f) record.mUp = up;
    if (mProxy != nullptr) record.mVelocity = mProxy->GetLinearVelocity();
    const tReplicatedStatus& r = status.mReplicated;
    record.mDesiredHeading = status.mDesiredHeading;
    record.mStatusValue = r.mValue;
    record.mStatusFlags[0] = r.mFlags[0];
    record.mStatusFlags[1] = r.mFlags[1];
    record.mStatusVector = r.mVector;
    record.mStatusValue2 = r.mValue2;
    for (int32_t i = 0; i < 3; ++i) record.mStatusFlags2[i] = r.mFlags2[i];
    record.mTarget = r.mTarget;
    record.mSubRecord = r.mSubRecord;
    record.mNPCValue = IsNPC() ? r.mNPCValue : 0;
    record.mStatusValue3 = r.mValue3;
    if (IsRerodipathNPC() && GetNPCStatusInfo() != nullptr) {
        record.mHasRerodipath = 1;
        record.mRerodipath = r.mRerodipath;
    }
    FillEntry(GetAnimController(MAIN_ANIM_CONTROLLER), record.mGoalWord, record.mGoalWordAfter, record.mGoalTime);
    FillEntry(GetAnimController(UPPER_BODY_ANIM_CONTROLLER), record.mSecondGoalWord, record.mSecondGoalWordAfter,
              record.mSecondGoalTime);
    // This is the sequence before the send: at a count of 4 the record carries 4, and
    // SendAnimGoalUpdate then raises the count, so the next one sent carries 5.
    record.mWord = static_cast<uint32_t>(mAnimGoalSync.GetSequence());
    record.ComputePresence();
}

bool cHumanActor::SendAnimGoalUpdate(float frameTime) {
    cAIManager* ai = mGameScene != nullptr ? mGameScene->GetAIManager() : nullptr;
    cOnlineAI* online = ai != nullptr ? ai->GetOnlineAI() : nullptr;
    // A replica doesn't send, otherwise it would return its owner's state to the owner as if it
    // were its own.
    if (online == nullptr || !online->CanSendAnimGoals() || IsRemote()) return false;
    tAnimGoalRecord record;
    BuildAnimGoalRecord(record);
    const tAnimGoalSync::eSend send = mAnimGoalSync.DecideSend(record, GetStatusInfo().HasAnimRequest(), frameTime);
    if (send == tAnimGoalSync::SEND_NONE) return false;
    // Only players and NPCs have an index the peer knows them by.
    int32_t senderKind;
    if (IsPlayer())
        senderKind = cOnlineAI::ANIM_GOAL_SENDER_PLAYER;
    else if (IsNPC())
        senderKind = cOnlineAI::ANIM_GOAL_SENDER_NPC;
    else
        return false;
    // Raised before the result of the send is known, so a send that fails still uses up a number.
    mAnimGoalSync.IncrementAnimGoalSequence();
    uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
    record.Write(bytes);
    return online->SendAnimGoal(senderKind, mIndex, bytes, tAnimGoalRecord::WIRE_SIZE);
}

bool cHumanActor::StoreReceivedGoal(const uint8_t* bytes, int32_t length, int32_t senderUser) {
    if (!IsRemote() || senderUser != GetPlayerIndex()) {
        dbPrintf("animation goal: a record for actor %d from user %d, not its owner, dropped\n", mIndex, senderUser);
        return false;
    }
    tAnimGoalRecord record;
    // Parsed into a local first, so a bad block leaves the receive buffer and the waiting flag
    // untouched.
    if (!record.Read(bytes, length)) {
        dbPrintf("animation goal: a malformed record (%d bytes) for actor %d dropped\n", length, mIndex);
        return false;
    }
    mAnimGoalSync.ReceiveBuffer() = record;
    mAnimGoalSync.mFlags |= tAnimGoalSync::FLAG_WAITING;
    return true;
}

bool cHumanActor::ApplyReceivedGoal() {
    const tAnimGoalRecord* received = mAnimGoalSync.TakeReceived();
    if (received == nullptr) return false;
    // Copied so that the apply step doesn't read through a pointer handed out by mAnimGoalSync,
    // whose flags it changes at its end.
    const tAnimGoalRecord record = *received;
    ApplyRemoteActorState(record);
    return true;
}

void cHumanActor::ApplyRemoteActorState(const tAnimGoalRecord& r) {
    cHumanStatusInfo& status = GetStatusInfo();
    const int32_t remoteState = r.MainState();
    const int32_t state = GetCurrentAnimState(MAIN_ANIM_CONTROLLER);
    cNPCStatusInfo* npc = GetNPCStatusInfo();
    const bool npcTakesTarget = npc != nullptr && r.mTarget.mValid != 0;

    // ---- Transform ----
    const bool weaponVehicle = IsWeaponClass(status.mAttachedVehicle.Get()) ||
                               (status.mVehicle != nullptr && IsWeaponClass(status.mVehicle->GetOwner()));
    // An actor on a weapon-class vehicle or a ridden prop, or with an animation request, keeps its
    // own transform. The animation and data part below is still taken.
    if (!weaponVehicle && status.mRiddenProp == nullptr && !status.HasAnimRequest()) {
        if (FindActiveAnimEvent(EVENT_REMOTE_HOLD, 4) != nullptr ||
            FindActiveAnimEvent(EVENT_REMOTE_HOLD_ALT, 4) != nullptr) {
            // While a hold event plays the actor isn't moved. The flag makes the next record
            // applied to the transform snap, rather than ease over the gap built up meanwhile.
            status.mRemoteSnapPending = true;
        } else {
            bool snap = false;
            bool turn = state != STATE_PIVOT && remoteState != STATE_PIVOT;
            // A survivor's own turning in place and its refusals of states are the NPC AI's; it takes the
            // received target here.
            if (npcTakesTarget && r.mTarget.mKind == tAnimGoalTarget::KIND_ACTOR) turn = false;
            bool freeFall = false;
            for (int32_t s : FREE_FALL_ATTACK_STATES) freeFall = freeFall || state == s;
            if (status.mRemoteSnapPending || freeFall) {
                status.mRemoteSnapPending = false;
                SetHeading(r.mHeading);
                snap = true;
            } else if (turn) {
                SetHeading(r.mHeading);
            }
            COORD3 position = GetPosition();
            if (snap) {
                position = r.mPosition;
            } else {
                // Standing, pivoting or turning in place the replica is let drift further before it moves.
                const bool standing =
                    status.IsInAnimStateSet37() || status.IsInAnimStateSet467(state) || status.IsInAnimStateSet611();
                const float m = standing ? REMOTE_STANDING_SCALE : 1.0f;
                const float dx = r.mPosition.x - position.x, dz = r.mPosition.z - position.z;
                const float d = std::sqrt(dx * dx + dz * dz);
                // Three bands by horizontal distance: beyond the snap distance the replica jumps,
                // between the two limits it closes a share of the gap, and nearer it stays. m
                // scales both limits. With a factor of 0.25, for example, a gap of 1 m would
                // shrink to 0.75 m with one record and to 0.5625 m with the next.
                if (d > REMOTE_SNAP_DISTANCE * m) {
                    position.x = r.mPosition.x;
                    position.z = r.mPosition.z;
                } else if (d > REMOTE_EASE_DISTANCE * m) {
                    position.x += dx * REMOTE_EASE_FACTOR;
                    position.z += dz * REMOTE_EASE_FACTOR;
                }
                // Height is taken outright even when the horizontal position is eased or left
                // alone, so the replica keeps to the owner's level.
                position.y = r.mPosition.y;
            }
            SetPosition(position);
            if (r.mUp.x != 0.0f || r.mUp.y != 1.0f || r.mUp.z != 0.0f) SetUpAxis(r.mUp);
            // Comes after heading, position and up axis have been set, so the physics side is
            // matched to the finished transform.
            SyncPhysicsToTransform();
        }
    }

    // ---- Animation and data ----
    tReplicatedStatus& data = status.mReplicated;
    data.mRemoteState = remoteState;
    data.mReceivedGoal = r;
    data.mValue = r.mStatusValue;
    data.mFlags[0] = r.mStatusFlags[0];
    data.mFlags[1] = r.mStatusFlags[1];
    data.mVector = r.mStatusVector;
    data.mValue2 = r.mStatusValue2;
    for (int32_t i = 0; i < 3; ++i) data.mFlags2[i] = r.mStatusFlags2[i];
    data.mValue3 = r.mStatusValue3;
    status.mDesiredHeading = r.mDesiredHeading;
    if (npc != nullptr) {
        data.mSubRecord = r.mSubRecord;
        data.mNPCValue = r.mNPCValue;
        status.mLimbIK.mLedgeHeight = r.mSubRecord.mLedgeHeight;
        if (npcTakesTarget) {
            data.mTarget = r.mTarget;
            // The reference resolves afresh on each record: an actor by its slot; a zombie by its id is
            // resolved by the zombies' lookup (the zombie manager answers this), none until then.
            tAITarget& target = npc->mSurvivor.mTarget;
            // Cleared before the lookup, so a target of another kind, or a missing actor manager,
            // leaves no target rather than the former one.
            target.Clear();
            cActorManager* actors = mGameScene != nullptr ? mGameScene->GetActorManager() : nullptr;
            if (AITargetKindFromWire(r.mTarget.mKind) == AI_TARGET_KIND_ACTOR && actors != nullptr)
                target = tAITarget::OfActor(actors->GetActiveActor(r.mTarget.mId));
        }
        if (IsRerodipathNPC() && r.mHasRerodipath != 0) data.mRerodipath = r.mRerodipath;
    } else {
        data.mSubRecord = r.mSubRecord;
    }
    // Stores the low five bits of the sender's sequence. The old bits are cleared first, as an OR
    // alone would mix two values. Sequence 37 is 0x25, so 5 is stored.
    mAnimGoalSync.mFlags = (mAnimGoalSync.mFlags & ~tAnimGoalSync::PEER_VALUE_MASK) |
                           ((r.mWord & 0x1Fu) << tAnimGoalSync::PEER_VALUE_SHIFT);
}

void cHumanActor::ResetRemoteAnimControl() {
    GetStatusInfo().mReplicated.mReceivedGoal.Reset();
    if (cAnimStateController* main = GetAnimController(MAIN_ANIM_CONTROLLER)) {
        const int32_t state = main->mCurrentState;
        const cAnimStateWorkspace* workspace = main->GetCurrentWorkspace();
        if (cRemoteControlAnimState::IsRemoteControlStateId(state) && workspace != nullptr) {
            // The slot is the state's distance from STATE_PING, and its mSubState is the state to
            // go back to. Forcing that one at the workspace's time lets the animation go on from
            // where it was.
            const int32_t partner = main->mRemoteControl.mSlots[state - cRemoteControlAnimState::STATE_PING].mSubState;
            if (partner >= 0 && partner < ANIMSTATE_MAX) main->ForceState(partner, workspace->mTime);
        }
    }
    // Wiped after the main controller's slot was looked up, because that lookup reads
    // mRemoteControl.
    for (int32_t i = 0; i < NUM_ANIM_CONTROLLERS; ++i)
        if (cAnimStateController* controller = GetAnimController(i))
            controller->mRemoteControl = tRemoteControlRequest{};
}
