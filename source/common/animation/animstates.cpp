// Animation references, groups and the five state classes: how they complete themselves after loading
// and what a state does when a workspace enters and leaves it.
#include "source/common/animation/animstates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// The reference's booleans and speed words are read into these while one reference is read at a
// time; Finish takes them.
struct tAnimRefScratch {
    cStringName mStartSpeed;
    cStringName mEndSpeed;
    bool mLooping = false;
    bool mMirror = false;
    bool mBlendShapeInfo = false;
    bool mHandInfo = false;
};
// A single static scratch is shared by all references, so one reference must go through
// RegisterProperties, reading and Finish before the next one registers; interleaving two would mix
// their values.
tAnimRefScratch& AnimRefScratch() {
    static tAnimRefScratch scratch;
    return scratch;
}

// Shared in the same way by the NPC states; here it is Finish that empties it after use, not the
// registration.
cStringName& ActionStatusScratch() {
    static cStringName text;
    return text;
}

// Events without a number for a start go last, so that the order is one.
bool StartsEarlier(const cAnimEvent* a, const cAnimEvent* b) {
    // The two tests keep this a strict weak ordering, which std::stable_sort requires and a bare
    // comparison with NaN would break. Starts of 5, NaN and 2 come out as 2, 5, NaN, and two NaN
    // starts count as equal.
    if (std::isnan(a->mTime)) return false;
    return std::isnan(b->mTime) || a->mTime < b->mTime;
}

// Depth-first search in child order where the first match wins. The node itself is not tested, and
// only groups are descended into, so a reference beneath a child of another category is not found.
template <typename tMatch>
const cAnimRef* FindAnimRef(const cStateGraphObject* node, const tMatch& match) {
    if (node == nullptr) return nullptr;
    for (const cStateGraphObject* child = node->mFirstChild; child != nullptr; child = child->mNextSibling) {
        const int32_t category = child->GetCategory();
        if (category == CATEGORY_ANIMREF) {
            const cAnimRef* ref = static_cast<const cAnimRef*>(child);
            if (match(*ref)) return ref;
        } else if (category == CATEGORY_ANIMGROUP) {
            if (const cAnimRef* ref = FindAnimRef(child, match)) return ref;
        }
    }
    return nullptr;
}

void GainFocus(const tWarperList& warpers, cAnimStateWorkspace* workspace, cGameActor* actor) {
    for (int32_t i = 0; i < warpers.mCount; ++i) warpers.mWarpers[i]->OnGainFocus(workspace, actor);
}

void LoseFocus(const tWarperList& warpers, cAnimStateWorkspace* workspace, cGameActor* actor) {
    for (int32_t i = 0; i < warpers.mCount; ++i) warpers.mWarpers[i]->OnLoseFocus(workspace, actor);
}

// Position warpers first, then pose and time warpers: the order in which the warpers hear of the state.
void GainFocus(const tWarperList& position, const tWarperList& pose, const tWarperList& time,
               cAnimStateWorkspace* workspace, cGameActor* actor) {
    GainFocus(position, workspace, actor);
    GainFocus(pose, workspace, actor);
    GainFocus(time, workspace, actor);
}

// Focus is lost in the same kind order as it was gained, not in reverse.
void LoseFocus(const tWarperList& position, const tWarperList& pose, const tWarperList& time,
               cAnimStateWorkspace* workspace, cGameActor* actor) {
    LoseFocus(position, workspace, actor);
    LoseFocus(pose, workspace, actor);
    LoseFocus(time, workspace, actor);
}

// Only 625 selects the PONG slot; 624 and all other ids give PING. The index is therefore valid
// for whatever state is passed in, but it does not prove that the state is a remote-control one.
// Callers check that through the slot's workspace or IsRemoteControlStateId.
int32_t SlotOf(int32_t state) {
    return state == cRemoteControlAnimState::STATE_PONG ? tRemoteControlRequest::PONG : tRemoteControlRequest::PING;
}

// A remote-control slot's warpers of one kind, none without a slot.
const tWarperList* SlotWarpers(const tRemoteControlSlot* slot, tWarperList tRemoteControlSlot::*kind) {
    // The member pointer picks the list, so the time, position and pose getters can share this
    // code. The result points into the slot and shows later changes to it, such as the clearing in
    // Exit.
    return slot != nullptr ? &(slot->*kind) : nullptr;
}

int32_t CountOf(const tWarperList* warpers) { return warpers != nullptr ? warpers->mCount : 0; }

cAnimWarper* WarperAt(const tWarperList* warpers, int32_t index) {
    return warpers != nullptr && index >= 0 && index < warpers->mCount ? warpers->mWarpers[index] : nullptr;
}

}  // namespace

// ---- Animation references and groups ----

int32_t PhysicalSpeedFromName(const char* text) {
    static constexpr struct {
        const char* mName;
        int32_t mKind;
    } SPEEDS[] = {{"DEFAULT", PHYSICAL_SPEED_DEFAULT},  {"STOP", PHYSICAL_SPEED_STOP},
                  {"WALK", PHYSICAL_SPEED_WALK},        {"STRAFE", PHYSICAL_SPEED_STRAFE},
                  {"JOG", PHYSICAL_SPEED_JOG},          {"RUN", PHYSICAL_SPEED_RUN},
                  {"SPRINT", PHYSICAL_SPEED_RUN},       {"MEASURED", PHYSICAL_SPEED_MEASURED},
                  {"PIPTORUN", PHYSICAL_SPEED_PIPTORUN}};
    if (text == nullptr) return PHYSICAL_SPEED_DEFAULT;
    const size_t length = std::strlen(text);
    // Comparing lengths first demands the whole word: "run" matches RUN and gives 5, while
    // "RUNNING" has seven letters and is not taken for RUN. A word that matches nothing ends as
    // the default, so callers cannot tell it from "DEFAULT".
    for (const auto& speed : SPEEDS) {
        if (std::strlen(speed.mName) == length &&
            CompareTextNoCase(text, speed.mName, static_cast<int32_t>(length)) == 0)
            return speed.mKind;
    }
    return PHYSICAL_SPEED_DEFAULT;
}

// Frees only the array of pointers; the events themselves are children of this node and are not
// deleted here.
cAnimRef::~cAnimRef() { delete[] mEvents; }

// The hash and the data rate are read straight into the members. The booleans end up as bits of
// mFlags and the speeds as numbers, so neither has a member of the registered type and both go
// through the scratch until Finish converts them.
void cAnimRef::RegisterProperties() {
    tAnimRefScratch& scratch = AnimRefScratch();
    RegisterAnimProperty("File", ANIM_PROPERTY_INT, &mAnimHash);
    RegisterAnimProperty("DataRate", ANIM_PROPERTY_FLOAT, &mDataRate);
    RegisterAnimProperty("Looping", ANIM_PROPERTY_BOOL, &scratch.mLooping);
    RegisterAnimProperty("Mirror", ANIM_PROPERTY_BOOL, &scratch.mMirror);
    RegisterAnimProperty("PhysicalStartSpeed", ANIM_PROPERTY_STRING, &scratch.mStartSpeed);
    RegisterAnimProperty("PhysicalEndSpeed", ANIM_PROPERTY_STRING, &scratch.mEndSpeed);
    RegisterAnimProperty("IncludeBlendShapeInfo", ANIM_PROPERTY_BOOL, &scratch.mBlendShapeInfo);
    RegisterAnimProperty("IncludeHandInfo", ANIM_PROPERTY_BOOL, &scratch.mHandInfo);
    // Resetting here gives a reference that leaves a property out the default, instead of the
    // value read for the reference before it.
    scratch.mStartSpeed.Set("DEFAULT");
    scratch.mEndSpeed.Set("DEFAULT");
    scratch.mLooping = scratch.mMirror = scratch.mBlendShapeInfo = scratch.mHandInfo = false;
}

bool cAnimRef::Finish() {
    const tAnimRefScratch& scratch = AnimRefScratch();
    // Each boolean adds its own bit and leaves the other bits alone: looping with hand info adds 1
    // and 8, which makes 9 from empty flags.
    mFlags |= (scratch.mLooping ? FLAG_LOOPING : 0u) | (scratch.mMirror ? FLAG_MIRROR : 0u) |
              (scratch.mBlendShapeInfo ? FLAG_INCLUDE_BLEND_SHAPE_INFO : 0u) |
              (scratch.mHandInfo ? FLAG_INCLUDE_HAND_INFO : 0u);
    CollectEvents();
    mPhysicalStartSpeed = PhysicalSpeedFromName(scratch.mStartSpeed.GetText());
    mPhysicalEndSpeed = PhysicalSpeedFromName(scratch.mEndSpeed.GetText());
    return true;
}

// Works in two passes, counting the event children and then filling an array of exactly that size.
// The limit applies before the sort, so with 70 event children the first 61 in child order are
// kept, even if one of the last nine starts earliest.
bool cAnimRef::CollectEvents() {
    int32_t count = 0;
    for (const cStateGraphObject* child = mFirstChild; child != nullptr && count < MAX_EVENTS;
         child = child->mNextSibling)
        count += IsEventCategory(child->GetCategory()) ? 1 : 0;
    // A reference read again collects its events afresh.
    delete[] mEvents;
    // The pointer and the count are reset together before the early returns. With no events or a
    // failed allocation the count stays 0, so GetEvent and FindEvent find nothing and do not touch
    // the array.
    mEvents = nullptr;
    mEventCount = 0;
    if (count == 0) return true;
    mEvents = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimEvent*[count];
    if (mEvents == nullptr) return false;
    // Must select by the same category test as the counting pass; the bound on count keeps the
    // writes inside the array.
    for (cStateGraphObject* child = mFirstChild; child != nullptr && mEventCount < count; child = child->mNextSibling)
        if (IsEventCategory(child->GetCategory())) mEvents[mEventCount++] = static_cast<cAnimEvent*>(child);
    // A stable sort leaves events with equal starts in child order, so the result does not vary
    // between runs.
    std::stable_sort(mEvents, mEvents + mEventCount, StartsEarlier);
    return true;
}

const cAnimEvent* cAnimRef::GetEvent(int32_t index) const {
    return index >= 0 && index < mEventCount ? mEvents[index] : nullptr;
}

// The events are sorted by start, so of several with the same hash the earliest one is returned.
const cAnimEvent* cAnimRef::FindEvent(uint32_t hash) const {
    for (int32_t i = 0; i < mEventCount; ++i)
        if (mEvents[i]->mNameOrNumber == hash) return mEvents[i];
    return nullptr;
}

// The chooser is looked up afresh, and if there are several the last chooser child wins. The
// result is false when a chooser entry names something that is not a direct child of the group.
bool cAnimGroup::Finish() {
    mChooser = nullptr;
    for (cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling)
        if (child->GetCategory() == CATEGORY_CHOOSER) mChooser = static_cast<cAnimChooser*>(child);
    return ChooserEntriesAreValid(*this, mChooser);
}

// Without a chooser the outputs are left untouched, so the caller has to initialise them.
void cAnimGroup::Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) {
    if (mChooser != nullptr) mChooser->Choose(actor, outputs, workspace, flag);
}

const cAnimRef* FindAnimRefById(const cStateGraphObject* node, uint32_t number) {
    return FindAnimRef(node, [number](const cAnimRef& ref) { return ref.mNameOrNumber == number; });
}

// Compares the animation's hash, not the reference's own name or number. Several references may
// use the same animation, in which case the first in search order is returned.
const cAnimRef* FindAnimRefByHash(const cStateGraphObject* node, uint32_t hash) {
    return FindAnimRef(node, [hash](const cAnimRef& ref) { return ref.mAnimHash == hash; });
}

const cAnimRef* FindFirstAnimRef(const cStateGraphObject* node) {
    return FindAnimRef(node, [](const cAnimRef&) { return true; });
}

// For each entry the owner's direct children are scanned for a matching number. A reference nested
// inside a group does not satisfy an entry, although FindAnimRefById would find it. A chooser
// without entries is valid.
bool ChooserEntriesAreValid(const cStateGraphObject& owner, const cAnimChooser* chooser) {
    if (chooser == nullptr) return true;
    for (const cStateGraphObject* entry = chooser->mFirstChild; entry != nullptr; entry = entry->mNextSibling) {
        if (entry->GetCategory() != CATEGORY_CHOOSERENTRY) continue;
        const uint32_t number = static_cast<uint32_t>(static_cast<const cChooserEntry*>(entry)->mAnim);
        bool named = false;
        for (const cStateGraphObject* child = owner.mFirstChild; child != nullptr && !named;
             child = child->mNextSibling) {
            const int32_t category = child->GetCategory();
            named = (category == CATEGORY_ANIMREF || category == CATEGORY_ANIMGROUP) && child->mNameOrNumber == number;
        }
        if (!named) return false;
    }
    return true;
}

// ---- States ----

void cAnimState::RegisterProperties() {
    RegisterAnimProperty("AbsoluteTranslationMode", ANIM_PROPERTY_BOOL, &mAbsoluteTranslationMode);
}

// The lists hold pointers to the children, in child order, and that order is the one in which
// warpers gain and lose focus within their kind. If there are several choosers the last one is
// used.
bool cAnimState::Finish() {
    mTimeWarpers.Clear();
    mPositionWarpers.Clear();
    mPoseWarpers.Clear();
    mChooser = nullptr;
    for (cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        switch (child->GetCategory()) {
            case CATEGORY_TIMEWARPER: mTimeWarpers.Add(static_cast<cAnimWarper*>(child)); break;
            case CATEGORY_POSITIONWARPER: mPositionWarpers.Add(static_cast<cAnimWarper*>(child)); break;
            case CATEGORY_POSEWARPER: mPoseWarpers.Add(static_cast<cAnimWarper*>(child)); break;
            case CATEGORY_CHOOSER: mChooser = static_cast<cAnimChooser*>(child); break;
            default: break;
        }
    }
    return ChooserEntriesAreValid(*this, mChooser);
}

// Compares against workspace.mState, so the caller must have set that to the new state first.
// Nothing happens unless an action is pending, belongs to this state and has an id.
void cAnimState::SettleItemAction(cGameActor* actor, const cAnimStateWorkspace& workspace) const {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (!status.mItemActionPending || status.mItemActionState != workspace.mState ||
        status.mItemActionId == cHumanStatusInfo::NO_ITEM_ACTION)
        return;
    const cScene* scene = actor->GetGameScene();
    // The id is still needed for this call, so it is reset only afterwards. Without a scene or a
    // player interface the status is cleared all the same.
    if (cPlayerInterface* playerInterface = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        playerInterface->ClearActionTime(actor, status.mItemActionId);
    status.mItemActionId = cHumanStatusInfo::NO_ITEM_ACTION;
    status.mItemActionPending = false;
}

void cAnimState::ChooseAndPlay(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) const {
    if (mChooser == nullptr) return;
    // Zeroed so that an output the chooser does not fill has weight 0 and ends the list.
    tChooserOutput outputs[NUM_CHOOSER_OUTPUTS] = {};
    mChooser->Choose(actor, outputs, workspace, changed);
    tAnimLayerRequest requests[NUM_CHOOSER_OUTPUTS];
    int32_t count = 0;
    // The second weight decides between one animation and a blend. Weights of 0.4 and 0 give a
    // single layer at 1.0, not 0.4, while 0.7 and 0.3 give two layers with those weights. The
    // negated comparison also sends a NaN second weight to the single case.
    if (!(outputs[1].mWeight > CHOOSER_WEIGHT_EPSILON)) {
        // One animation alone plays at full weight; one that names no reference plays nothing.
        if (const cAnimRef* ref = FindAnimRefById(this, static_cast<uint32_t>(outputs[0].mAnim)))
            requests[count++] = {1.0f, ref};
    } else {
        // Stops at the first weight that is not above the epsilon, so outputs behind a gap are
        // ignored. If the first weight itself is too small, nothing is requested.
        while (count < NUM_CHOOSER_OUTPUTS && outputs[count].mWeight > CHOOSER_WEIGHT_EPSILON) {
            requests[count] = {outputs[count].mWeight,
                               FindAnimRefById(this, static_cast<uint32_t>(outputs[count].mAnim))};
            ++count;
        }
    }
    // With nothing to play no request is made, so this call leaves the workspace's layers as they
    // were.
    if (count > 0) workspace->SetLayerRequests(count, requests);
}

// The actor is told before the warpers gain focus. A null actor skips only that notice; the
// warpers still start and receive the null.
void cAnimState::StartWarpers(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) const {
    if (actor != nullptr) actor->OnStateEntered(workspace->mController, GetStateId(), changed);
    GainFocus(mPositionWarpers, mPoseWarpers, mTimeWarpers, workspace, actor);
}

// Sets the state before anyone is told, so the actor and the warpers already see the new id in the
// workspace. The base version does not consult the chooser.
void cAnimState::Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) {
    if (workspace == nullptr) return;
    workspace->mState = GetStateId();
    StartWarpers(actor, workspace, changed);
}

// Mirrors StartWarpers: the actor first, then the warpers. The workspace's mState is left as it
// is.
void cAnimState::Exit(cGameActor* actor, cAnimStateWorkspace* workspace, bool) {
    if (workspace == nullptr) return;
    if (actor != nullptr) actor->OnStateLeft(workspace->mController, GetStateId());
    LoseFocus(mPositionWarpers, mPoseWarpers, mTimeWarpers, workspace, actor);
}

// The order matters: SettleItemAction compares the workspace's state, so that is set first, and
// the layers are requested before the warpers gain focus on the workspace.
void cGenericAnimState::Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) {
    if (workspace == nullptr) return;
    workspace->mState = GetStateId();
    SettleItemAction(actor, *workspace);
    ChooseAndPlay(actor, workspace, changed);
    StartWarpers(actor, workspace, changed);
}

// Goes to the base version and so bypasses the chooser, even if the state has one among its
// children.
void cTallowinState::Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) {
    cAnimState::Enter(actor, workspace, changed);
}

// The index in the name table is the status value, so the order of the table must not change:
// "RUN" gives 2 and "run" gives -1.
int32_t FindNPCActionStatus(const char* text) {
    if (text == nullptr) return -1;
    for (int32_t i = 0; i < NUM_NPC_ACTION_STATUSES; ++i)
        if (std::strcmp(text, NPC_ACTION_STATUS_NAMES[i]) == 0) return i;
    return -1;
}

void cNPCAIAnimationState::RegisterProperties() {
    cAnimState::RegisterProperties();
    RegisterAnimProperty("ActionStatus", ANIM_PROPERTY_STRING, &ActionStatusScratch());
}

// The base part runs first, so the warper lists and the chooser are built even when the status
// turns out to be unusable.
bool cNPCAIAnimationState::Finish() {
    const bool valid = cAnimState::Finish();
    const int32_t status = FindNPCActionStatus(ActionStatusScratch().GetText());
    // An unknown word gives -1, which is stored as NONE so that the member holds a valid status.
    mActionStatus = status >= 0 ? status : NPC_ACTION_STATUS_NONE;
    // Emptied so that a following state without an ActionStatus does not take over this one's
    // word.
    ActionStatusScratch().Set("");
    // The word "NONE" itself has value 0 and fails as well, in line with IsIncomplete; "MELEE"
    // gives 4 and passes if the chooser is valid.
    return valid && status > NPC_ACTION_STATUS_NONE;
}

void cNPCAIAnimationState::Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) {
    cGenericAnimState::Enter(actor, workspace, changed);
    // The base Enter has done its work by now, so re-entering without a change of state still
    // plays and starts warpers but leaves the NPC's status alone.
    if (!changed || actor == nullptr || workspace == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.mNPCActionStatus = mActionStatus;
    // Locomotion is the one status that leaves the boss mover's current choice in place.
    if (mActionStatus != NPC_ACTION_STATUS_LOCOMOTION && status.mBossMover != nullptr)
        ChooseLocoDefDefault(*status.mBossMover);
}

// ---- The remote-control state ----

cAnimStateController* cRemoteControlAnimState::GetRequestHolder(cGameActor* actor,
                                                                const cAnimStateWorkspace* workspace) {
    if (actor == nullptr) return nullptr;
    cAnimStateController* upperBody = actor->GetAnimController(0);
    // Controller 0 holds requests only for its own workspaces. A null workspace, or one of another
    // controller, falls through to controller 3, and callers must expect null from there.
    if (workspace != nullptr && upperBody != nullptr && workspace->mController == upperBody) return upperBody;
    return actor->GetAnimController(3);
}

// The slot index comes from the workspace's state, and the owner check then rejects a workspace
// that never claimed the slot, has released it, or lost it to a later one. This is what makes the
// extra warpers vanish for such a workspace.
const tRemoteControlSlot* cRemoteControlAnimState::FindOwnSlot(cGameActor* actor, cAnimStateWorkspace* workspace) {
    cAnimStateController* holder = workspace != nullptr ? GetRequestHolder(actor, workspace) : nullptr;
    if (holder == nullptr) return nullptr;
    const tRemoteControlSlot& slot = holder->mRemoteControl.mSlots[SlotOf(workspace->mState)];
    return slot.mWorkspace == workspace ? &slot : nullptr;
}

// Takes the holder's request, resolves the sub-state and the animation, and fills the slot of this
// state. 624 and 625 have separate slots, so one can be filled while the other still serves the
// workspace being left.
void cRemoteControlAnimState::Enter(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) {
    if (workspace == nullptr) return;
    workspace->mState = GetStateId();
    if (cAnimStateController* holder = GetRequestHolder(actor, workspace)) {
        tRemoteControlRequest& request = holder->mRemoteControl;
        // Cleared before the lookup, so a request that cannot be resolved is also used up.
        request.mPending = false;
        // The sub-state comes from a peer as well: the node lookup takes only ids of states.
        const cAnimationManager* manager = cAnimationManager::Instance();
        const cStateGraphObject* node = manager != nullptr ? manager->GetStateNode(request.mSubState) : nullptr;
        // A null node yields a null reference, so one test covers a missing manager, an unknown
        // sub-state and an animation the sub-state lacks. In these cases the slot keeps its old
        // contents and only the state's own warpers start.
        const cAnimRef* ref = FindAnimRefByHash(node, request.mAnimHash);
        if (ref != nullptr) {
            tRemoteControlSlot& slot = request.mSlots[SlotOf(GetStateId())];
            slot.mSubState = request.mSubState;
            slot.mAnimRef = ref;
            slot.mFlags = request.mFlags;
            workspace->mTime = 0.0f;
            const tAnimLayerRequest layer{1.0f, ref};
            workspace->SetLayerRequests(1, &layer);
            // The request's marker replaces the one the layer request has just raised.
            workspace->mMarker = request.mFlags & 0xFF;
            // Claims the slot. This has to precede GainFocus below, since FindOwnSlot answers for
            // this workspace only from here on.
            slot.mWorkspace = workspace;
            request.mCurrentPartnerState = GetStateId();
            const cAnimState* subState = static_cast<const cAnimState*>(node);
            slot.mAbsoluteTranslationMode = subState->IsAbsoluteTranslationMode(actor);
            // The slot keeps its own lists because the request may name another sub-state by the
            // time Exit runs; Exit must release the warpers that were started here.
            slot.mPositionWarpers = subState->mPositionWarpers;
            slot.mPoseWarpers = subState->mPoseWarpers;
            slot.mTimeWarpers = subState->mTimeWarpers;
            // The sub-state's warpers gain focus before the actor is told and before this state's
            // own warpers, both of which follow in StartWarpers.
            GainFocus(slot.mPositionWarpers, slot.mPoseWarpers, slot.mTimeWarpers, workspace, actor);
        }
    }
    StartWarpers(actor, workspace, changed);
}

void cRemoteControlAnimState::Exit(cGameActor* actor, cAnimStateWorkspace* workspace, bool changed) {
    cAnimState::Exit(actor, workspace, changed);
    cAnimStateController* holder = workspace != nullptr ? GetRequestHolder(actor, workspace) : nullptr;
    if (holder == nullptr) return;
    tRemoteControlSlot& slot = holder->mRemoteControl.mSlots[SlotOf(GetStateId())];
    // A later workspace entering the same state may have taken the slot over; its warpers and its
    // claim must then stay untouched.
    if (slot.mWorkspace != workspace) return;
    slot.mAbsoluteTranslationMode = false;
    // Must run before the lists are cleared, or the sub-state's warpers would not hear that they
    // lost focus.
    LoseFocus(slot.mPositionWarpers, slot.mPoseWarpers, slot.mTimeWarpers, workspace, actor);
    slot.mPositionWarpers.Clear();
    slot.mPoseWarpers.Clear();
    slot.mTimeWarpers.Clear();
    slot.mWorkspace = nullptr;
}

// Answers from the main controller's current workspace, not from this object: either
// remote-control state gives the same result for an actor, and the state's own
// mAbsoluteTranslationMode is not consulted.
bool cRemoteControlAnimState::IsAbsoluteTranslationMode(cGameActor* actor) const {
    cAnimStateController* main = actor != nullptr ? actor->GetAnimController(3) : nullptr;
    const cAnimStateWorkspace* current = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    if (current == nullptr || !IsRemoteControlStateId(current->mState)) return false;
    const tRemoteControlSlot& slot = main->mRemoteControl.mSlots[SlotOf(current->mState)];
    return slot.mWorkspace == current && slot.mAbsoluteTranslationMode;
}

// Each of these getters looks the slot up again, so a workspace that no longer owns it gets a
// count of 0 and null warpers, even for an index that was valid before.
int32_t cRemoteControlAnimState::GetExtraTimeWarperCount(cGameActor* actor, cAnimStateWorkspace* workspace) const {
    return CountOf(SlotWarpers(FindOwnSlot(actor, workspace), &tRemoteControlSlot::mTimeWarpers));
}

cAnimWarper* cRemoteControlAnimState::GetExtraTimeWarper(cGameActor* actor, cAnimStateWorkspace* workspace,
                                                         int32_t index) const {
    return WarperAt(SlotWarpers(FindOwnSlot(actor, workspace), &tRemoteControlSlot::mTimeWarpers), index);
}

int32_t cRemoteControlAnimState::GetExtraPositionWarperCount(cGameActor* actor, cAnimStateWorkspace* workspace) const {
    return CountOf(SlotWarpers(FindOwnSlot(actor, workspace), &tRemoteControlSlot::mPositionWarpers));
}

cAnimWarper* cRemoteControlAnimState::GetExtraPositionWarper(cGameActor* actor, cAnimStateWorkspace* workspace,
                                                             int32_t index) const {
    return WarperAt(SlotWarpers(FindOwnSlot(actor, workspace), &tRemoteControlSlot::mPositionWarpers), index);
}

int32_t cRemoteControlAnimState::GetExtraPoseWarperCount(cGameActor* actor, cAnimStateWorkspace* workspace) const {
    return CountOf(SlotWarpers(FindOwnSlot(actor, workspace), &tRemoteControlSlot::mPoseWarpers));
}

cAnimWarper* cRemoteControlAnimState::GetExtraPoseWarper(cGameActor* actor, cAnimStateWorkspace* workspace,
                                                         int32_t index) const {
    return WarperAt(SlotWarpers(FindOwnSlot(actor, workspace), &tRemoteControlSlot::mPoseWarpers), index);
}

cAnimStateBlender* cRemoteControlAnimState::GetPartnerBlender(cAnimStateWorkspace* from,
                                                              cAnimStateWorkspace* to) const {
    if (from == nullptr || to == nullptr || !IsRemoteControlStateId(from->mState) ||
        !IsRemoteControlStateId(to->mState))
        return nullptr;
    // Each workspace is looked up through its own actor. Two workspaces with the same holder that
    // are both in 624 share one slot, so at most one of them owns it and there is no partner
    // blender.
    const tRemoteControlSlot* fromSlot = FindOwnSlot(from->mActor, from);
    const tRemoteControlSlot* toSlot = FindOwnSlot(to->mActor, to);
    cAnimationManager* manager = cAnimationManager::Instance();
    if (fromSlot == nullptr || toSlot == nullptr || manager == nullptr) return nullptr;
    // Looks the blender up by the sub-states, not by the ids 624 and 625: from a slot playing
    // sub-state 100 to one playing 205, it asks for the blender from 100 to 205.
    return manager->FindBlender(fromSlot->mSubState, toSlot->mSubState);
}
