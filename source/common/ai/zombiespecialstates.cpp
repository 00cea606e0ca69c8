// The special states of an ordinary zombie. A handler never changes the state itself: it asks for one
// and the driver carries the change out.
#include "source/common/ai/zombiespecialstates.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiedownstates.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

using namespace zombiespecial;

// ---- The world the special states ask ----

int32_t cZombieSpecialStateServices::GetGrappleKind(const cGameActor* actor) {
    // A missing actor counts as being in no grapple, so callers need no separate case for it.
    return actor != nullptr ? actor->GetStatusInfo().mGrapple.GetState() : ZOMBIEGRAPPLE_SEQUENCE_NONE;
}

const cZombieInfo* cZombieSpecialStateServices::GetGrappledZombie(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().mGrapple.GetGrapplingZombie() : nullptr;
}

void cZombieSpecialStateServices::SetAttackerCount(cGameActor* actor, int32_t count) {
    if (actor != nullptr) actor->GetStatusInfo().mAttackerCount = count;
}

void cZombieSpecialStateServices::UpdateGrappleState(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mGrapple.UpdateGrappleState();
}

namespace {

// The prop's flag word bit of a prop in use, taken by nobody else.
constexpr uint32_t PROP_FLAG_IN_USE = 0x4000000;

const cAnimStateWorkspace* MainWorkspace(const cGameActor* actor) {
    // Walks from the actor to its main controller to the current workspace and gives null as soon
    // as one is missing. The callers turn that null into key 0, time 0 or false, so an actor
    // without an animation reads as playing nothing.
    const cAnimStateController* controller =
        actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
    return controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
}

}  // namespace

uint32_t cZombieSpecialStateServices::GetActorAnimKey(const cGameActor* actor) {
    const cAnimStateWorkspace* workspace = MainWorkspace(actor);
    return workspace != nullptr ? workspace->GetCurrentAnimHash() : 0u;
}

float cZombieSpecialStateServices::GetActorAnimTime(const cGameActor* actor) {
    const cAnimStateWorkspace* workspace = MainWorkspace(actor);
    return workspace != nullptr ? workspace->GetCurrentFrame() : 0.0f;
}

bool cZombieSpecialStateServices::ListsSecondaryGrappler(const cGameActor* actor, const cZombieInfo* zombie) {
    if (actor == nullptr || zombie == nullptr) return false;
    const tGrappleInfo& grapple = actor->GetStatusInfo().mGrapple.mInfo;
    // The stored count is capped at the array's size before the loop, so a larger count cannot
    // read past the end. A negative count runs the loop zero times.
    const int32_t count = std::min(grapple.mExtraCount, tGrappleInfo::MAX_EXTRA_ZOMBIES);
    for (int32_t i = 0; i < count; ++i)
        if (grapple.mExtraZombies[i].Get() == zombie) return true;
    return false;
}

cGameActor* cZombieSpecialStateServices::GetPlayer(cScene* scene, int32_t player) {
    return scene != nullptr ? scene->GetPlayer(player) : nullptr;
}

int32_t cZombieSpecialStateServices::GetActorAnimState(const cGameActor* actor) {
    return actor != nullptr ? actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) : -1;
}

bool cZombieSpecialStateServices::HoldsImpalingProp(const cGameActor* actor) {
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    return held != nullptr && (IsActorOfKind(held, IMPALING_KINDS[0]) || IsActorOfKind(held, IMPALING_KINDS[1]));
}

bool cZombieSpecialStateServices::GetTimeSinceEvent(const cGameActor* actor, uint32_t event, float* time) {
    const cAnimStateWorkspace* workspace = MainWorkspace(actor);
    // The result is the current frame less the start of the event's window, so it is negative for
    // a window that still lies ahead: frame 0.2 against a start of 0.5 gives -0.3.
    // ZombieHeldByActorEnter clamps such a value. The output is written only on success, so the
    // answer must be checked before the time is used.
    float start = 0.0f, length = 0.0f;
    if (workspace == nullptr || !workspace->GetEventWindow(event, &start, &length)) return false;
    *time = workspace->GetCurrentFrame() - start;
    return true;
}

const cZombieInfo* cZombieSpecialStateServices::GetActorGrappledZombie(const cGameActor* actor) {
    // This is the status's own mGrappledZombie, a different field from the mGrapple record that
    // GetGrappledZombie reads. BLOCKED asks for this one and GRAPPLE for the other, so the two
    // getters are not interchangeable.
    return actor != nullptr ? actor->GetStatusInfo().mGrappledZombie : nullptr;
}

void cZombieSpecialStateServices::BroadcastReleaseRequest(cScene* scene, cZombieInfo* zombie, cGameActor* holder) {
    // The zombie's state is not touched here; the release travels as a broadcast event. The holder
    // may be null, as when a tossed zombie has nobody holding it any more. Without a scene, AI
    // manager or broadcast manager the request is dropped silently, and the HELDBYACTOR update
    // asks again on a later frame while its reason lasts.
    cZombieActorInteractBroadcastEvent release;
    release.SetKind2(zombie, holder);
    release.mFlag = false;
    release.mSyncBone = 2;
    release.mForceZombieState = ZOMBIESTATE_MAX;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(release, __FILE__, __LINE__);
}

bool cZombieSpecialStateServices::GetSlotSeat(cDynamicProp* machine, MATRIX44* node, COORD3* ownerPosition) {
    // The model record keeps no part flags yet: a machine with its render model counts as having all
    // four parts (the render resources answer the flags once they keep them).
    if (machine == nullptr || !machine->HasRenderModel()) return false;
    *node = machine->GetNodeMatrix(SLOT_SEAT_NODE, 0, nullptr, false);
    *ownerPosition = machine->GetWorldMatrix().GetTranslation();
    return true;
}

bool cZombieSpecialStateServices::IsCarriedObjectItem(const cDynamicProp* prop) {
    static constexpr uint32_t ITEMS[2] = {HashName("HunkOfMeat"), HashName("Boomsteak")};
    // HoldsCarriedObjectItem passes the held prop on without a check and relies on null being
    // answered with false here. The two names are hashed at compile time, so the test itself is a
    // pair of integer compares.
    if (prop == nullptr) return false;
    const uint32_t name = prop->GetItemNameHash();
    return name == ITEMS[0] || name == ITEMS[1];
}

bool cZombieSpecialStateServices::IsPickUpCandidate(const void* object, COORD3* position) {
    // The cast from void is unchecked, so the object must really be a cDynamicProp;
    // ZombiePickUpTest makes sure by passing only targets of kind KIND_PROP. The position is
    // written only when the answer is true.
    const cDynamicProp* prop = static_cast<const cDynamicProp*>(object);
    if (prop == nullptr || prop->mItemDef == nullptr || prop->IsHidden() != 0) return false;
    // A prop that hangs from a vehicle stays where it is.
    if (const cDynamicPropExtension* self = prop->GetExtension()) {
        const cDynamicProp* parent = self->mParentLink.mParent.GetProp();
        cDynamicPropExtension* parentObject = parent != nullptr ? parent->GetExtension() : nullptr;
        if (parentObject != nullptr && parentObject->AsVehicle() != nullptr) return false;
    }
    if (!IsCarriedObjectItem(prop)) return false;
    *position = prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    return true;
}

float cZombieSpecialStateServices::SystemRandom() {
    // Adding one to the maximum in double keeps the quotient below 1.0 before it is narrowed, and
    // avoids an integer overflow when the maximum is the largest int. With a maximum of 32767, the
    // highest draw gives 32767 / 32768, about 0.99997.
    return static_cast<float>(static_cast<double>(Rand(0)) / (static_cast<double>(RandMax(0)) + 1.0));
}

namespace {

cZombieSpecialStateServices gDefaultServices;
// Never null: it starts at the default object, and the setter puts that object back when it is
// given null, so S() can dereference without a check. The pointer does not own its target, so
// installed services must stay alive until they are replaced.
cZombieSpecialStateServices* gServices = &gDefaultServices;

cZombieSpecialStateServices& S() { return *gServices; }

}  // namespace

void SetZombieSpecialStateServices(cZombieSpecialStateServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}

cZombieSpecialStateServices& GetZombieSpecialStateServices() { return *gServices; }

// ---- Helpers ----

namespace {

template <class T, size_t N>
bool IsOneOf(T value, const T (&list)[N]) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Height is left out and no root is taken, so results must be compared with squared limits. The
// points (3, 9, 4) and (0, 0, 0) give 9 + 16 = 25, whatever their y values.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Either sign is enough: the slot's own finished flag or the state machine's test. The handlers
// below use the answer to repeat an animation or to ask for the next state.
bool AnimationFinished(const cZombieInfo* zombie) {
    return zombie->IsAnimSlotFinished() || IsZombieAnimationFinished(zombie);
}

// The key in the zombie's node from the offset, kept as the current animation.
void Play(cZombieInfo* zombie, uint32_t key, float offset = 0.0f, bool withBody = true) {
    // The old finished flag has to go first. If it stayed set, the next AnimationFinished would
    // report the new animation as over at once. The key is recorded below so that CurrentKey can
    // tell later frames what is playing, which the grapple, held, feeding and blocked states
    // compare against.
    zombie->mAnimSlotFinished = false;
    zombie->PlayAnimation(zombie->GetAnimNode(), key, offset, withBody);
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) {
        info->mCurrentAnimation = key;
        info->mAnimationActive = true;
    }
}

// The key by kind: the BodyType's default node from time 0.
void PlayByKind(cZombieInfo* zombie, uint32_t key) {
    zombie->PlayGenericAnim(key);
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mCurrentAnimation = key;
}

uint32_t CurrentKey(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr ? info->mCurrentAnimation : 0u;
}

// A pending hit asks for taking damage; a zombie another machine owns follows what it received.
// True when the frame is handled.
bool HandleInterrupts(cZombieInfo* zombie, cScene* scene) {
    // ZOMBIESTATE_NONE together with a true answer means that the frame is taken but no state is
    // asked for. Update handlers that do more work return straight after a true, so nothing
    // further down replaces the request made here.
    int32_t state = ZOMBIESTATE_NONE;
    if (!CheckIdleInterrupts(zombie, scene, &state)) return false;
    if (state != ZOMBIESTATE_NONE) zombie->SetDesiredState(state, false);
    return true;
}

// A remote zombie follows its snapshot but keeps its state; no hit is taken here.
void FollowWithoutState(cZombieInfo* zombie, cScene* scene) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr || info->mMoveRequest.mPendingHit) return;
    // A zombie that is owned here, or by nobody, has no remote state to follow. For the rest, the
    // state proposed by the rules goes into a local that is thrown away, which is what keeps the
    // zombie in its hanging or caged state.
    if (zombie->IsLocallyOwned() || zombie->GetOwner() == tZombieDeadReckonInfo::OWNER_NONE) return;
    int32_t ignored = ZOMBIESTATE_NONE;
    GetZombieStateServices().FollowRemoteState(*zombie, scene, &ignored);
}

const tZombieTarget* CurrentTarget(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr ? info->GetCurrentTarget() : nullptr;
}

bool TargetActorView(const cZombieInfo* zombie, tZombieActorView* view) {
    // The view may be read only after a true answer. That answer also proves that the current
    // target and its object are not null, which ZombieBlockedUpdate depends on when it
    // dereferences the target under isActor.
    const tZombieTarget* target = CurrentTarget(zombie);
    return target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR && target->mObject != nullptr &&
           GetZombieStateServices().DescribeActor(*zombie, target->mObject, view);
}

COORD3 TargetPosition(const cZombieInfo* zombie, const tZombieTarget& target) {
    // The view is built from the zombie's current target and not from the one passed in, so
    // callers must pass the current target. An actor that cannot be described falls back to the
    // general target position.
    tZombieActorView view;
    if (target.mKind == tZombieTarget::KIND_ACTOR && TargetActorView(zombie, &view)) return view.mPosition;
    return cZombieInfo::GetTargetPosition(target);
}

void FacePoint(cZombieInfo* zombie, const COORD3& point) {
    // Headings run from +z towards +x: an offset of (0, 0, 1) gives 0 and (1, 0, 0) gives a
    // quarter turn. A point straight above or below has no heading, and atan2(0, 0) would swing
    // the zombie round to 0, so its facing is then kept.
    const COORD3 to = point - zombie->GetPosition();
    if (to.x != 0.0f || to.z != 0.0f) zombie->SetFacing(std::atan2(to.x, to.z));
}

float HeadingTo(const cZombieInfo* zombie, const COORD3& point) {
    // Gives the same angle as FacePoint uses but leaves the turning to the caller. A point with no
    // horizontal offset gives 0.
    const COORD3 to = point - zombie->GetPosition();
    return std::atan2(to.x, to.z);
}

// The actor grappled by the zombie: the update info's, else the one the grapple event linked.
cGameActor* GrabbingActor(const tZombieUpdateInfo* info) {
    return info->mGrabbingActor != nullptr ? info->mGrabbingActor : info->mGrabbedActor;
}

// The actor holding the zombie: the update info's, else the one the holder's status linked.
cGameActor* HoldingActor(const tZombieUpdateInfo* info) {
    return info->mHoldingActor != nullptr ? info->mHoldingActor : info->mGrapplingActor;
}

void FillStandard(tZombieTransition* transition) {
    if (transition == nullptr) return;
    transition->Clear();
    transition->mFilled = 1;
}

}  // namespace

// ---- Shared steps ----

uint32_t ChooseHeldAnimation(cZombieInfo* zombie) {
    // A result of 0 means that the hold has no animation to go on with, and the HELDBYACTOR
    // handlers answer it with a release request when the zombie is owned here. This is more than a
    // lookup: the toss branch also writes mReactionWeight.
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return 0;
    cZombieSpecialStateServices& services = S();
    if (const cGameActor* holder = HoldingActor(info)) {
        // A holder with an impaling prop stores no held-zombie key of its own: no held animation.
        if (services.HoldsImpalingProp(holder)) return 0;
        const int32_t state = services.GetActorAnimState(holder);
        // The two tables run in parallel: a holder state found at HOLD_STATES[2] plays
        // HOLD_KEYS[2]. A state added to one table needs its key at the same place in the other,
        // and this loop's bound must grow with them.
        for (int32_t i = 0; i < 4; ++i)
            if (HOLD_STATES[i] == state) return HOLD_KEYS[i];
        return 0;
    }
    // With no holder left, the zombie may have just been thrown, so the last attacker is taken as
    // the thrower while it is still in TOSS_STATE. The attacker pointer may be read as an actor
    // only for ATTACKER_ACTOR, which is why the kind is tested before the cast.
    const cGameActor* attacker = info->mLastAttackerKind == tZombieBodyPart::ATTACKER_ACTOR
                                     ? static_cast<const cGameActor*>(info->mLastAttacker)
                                     : nullptr;
    if (attacker == nullptr || services.GetActorAnimState(attacker) != TOSS_STATE) return 0;
    if (services.HoldsImpalingProp(attacker)) return 0;
    const float f = services.GetHeldZombieLerpFactor();
    // A factor of 0 gives HELD_MIN_WEIGHT, 1 gives HELD_MAX_WEIGHT and 0.5 the value halfway
    // between. Whatever the factor, the weight does not drop below 1.0.
    info->mReactionWeight = std::max(1.0f, HELD_MIN_WEIGHT + f * (HELD_MAX_WEIGHT - HELD_MIN_WEIGHT));
    return TOSS_KEY;
}

uint32_t PickHangingAnimation() {
    const float r = S().SystemRandom();
    float sum = 0.0f;
    // The draw is compared with a running sum of the weights. If the weights were 0.4, 0.3, 0.2
    // and 0.1, a draw of 0.5 would fail against 0.4 and take the second key at 0.7. A draw that no
    // sum exceeds, through rounding or weights that total less than one, ends at the first key.
    for (int32_t i = 0; i < 4; ++i) {
        sum += HANGING_WEIGHTS[i];
        if (r < sum) return HANGING_KEYS[i];
    }
    return HANGING_KEYS[0];
}

bool IsGrappleReleaseKind(int32_t grappleKind) {
    static constexpr int32_t KINDS[] = {3, 7, 11, 17, 20, 21, 22, 26, 30, 35, 38};
    return IsOneOf(grappleKind, KINDS);
}

bool ZombiePickUpTest(cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // A zombie that already holds a prop never passes, so a pickup cannot replace what is in its
    // hand.
    if (info == nullptr || info->mHeldProp != nullptr) return false;
    const tZombieTarget* target = info->GetCurrentTarget();
    if (target == nullptr || target->mKind != tZombieTarget::KIND_PROP || target->mObject == nullptr) return false;
    COORD3 position;
    if (!S().IsPickUpCandidate(target->mObject, &position)) return false;
    const COORD3& at = zombie->GetPosition();
    // The distance and height limits are written as negated "less than" tests, so a NaN position
    // fails them and starts no pickup.
    if (!(HorizontalDistanceSq(position, at) < PICKUP_DISTANCE_SQ)) return false;
    // The difference is signed: the limit applies to a prop above the zombie's position, while one
    // below it gives a negative value and passes.
    if (!(position.y - at.y < PICKUP_HEIGHT)) return false;
    const float direction = std::atan2(position.x - at.x, position.z - at.z);
    // The difference has to be wrapped before it is measured. A heading of 3.1 and a direction of
    // -3.1 are 6.2 apart as plain numbers but only about 0.08 apart on the circle.
    return std::fabs(WrapAngle(zombie->GetHeading() - direction)) < PICKUP_ANGLE;
}

bool ZombieLedgeTest(cZombieInfo* zombie) { return zombie != nullptr && zombie->ChooseTripBand(); }

// The state rules' defaults for the tests these states own.
bool cZombieStateServices::PickUpTest(cZombieInfo& zombie) { return ZombiePickUpTest(&zombie); }
bool cZombieStateServices::LedgeTest(cZombieInfo& zombie) { return ZombieLedgeTest(&zombie); }
bool cZombieStateServices::IsPropEdible(const void* object) {
    // The cast is unchecked, so the object must be a cDynamicProp or null. A missing prop, a
    // missing item definition and a definition that is no lure item all end as a null lure and
    // answer false.
    const cDynamicProp* prop = static_cast<const cDynamicProp*>(object);
    const cZombieLureItem* lure = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cZombieLureItem>()
                                                                               : nullptr;
    return lure != nullptr && lure->mIsCorpseAttractor;
}

bool cZombieStateServices::IsHeldPropInUse(const cZombieInfo& zombie) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    const cDynamicProp* held = info != nullptr ? info->mHeldProp : nullptr;
    return held != nullptr && held->mTransform != nullptr && (held->mTransform->mFlag & PROP_FLAG_IN_USE) != 0;
}

bool cZombieStateServices::HoldsCarriedObjectItem(const cZombieInfo& zombie) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    return info != nullptr && S().IsCarriedObjectItem(info->mHeldProp);
}

// ---- GRAPPLE ----

void ZombieGrappleEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    cGameActor* actor = info != nullptr ? GrabbingActor(info) : nullptr;
    // A zombie owned by another machine starts nothing here. ZombieGrappleUpdate finds its key
    // from the animation the actor is playing.
    if (actor == nullptr || !zombie->IsLocallyOwned()) return;
    cZombieSpecialStateServices& services = S();
    const tGrappleTableRow* row = GetGrappleTableRow(services.GetGrappleKind(actor));
    // The table's first key is the one the zombie plays (the grapple's own sync plays it too).
    const uint32_t key = row != nullptr ? row->mActorHash : 0u;
    // The start offset belongs to the engage animation alone; other keys begin at time 0.
    Play(zombie, key, key == GRAPPLE_ENGAGE_KEY ? GRAPPLE_ENGAGE_OFFSET : 0.0f);
    services.SetAttackerCount(actor, 0);
}

void ZombieGrappleUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    cGameActor* actor = GrabbingActor(info);
    if (actor == nullptr) return;
    cZombieSpecialStateServices& services = S();
    // The actor's grapple record decides whether the grapple still stands. Both links are cleared
    // when it names another zombie or none, because GrabbingActor falls back from the first to the
    // second and would keep finding a leftover one.
    if (services.GetGrappledZombie(actor) != zombie) {
        info->mGrabbingActor = nullptr;
        info->mGrabbedActor = nullptr;
        RequestState(zombie, ZOMBIESTATE_IDLE);
        return;
    }
    if (zombie->IsLocallyOwned()) {
        zombie->SetDesiredHeading(HeadingTo(zombie, actor->GetPosition()), true);
        if (AnimationFinished(zombie)) {
            info->mBlendTime = GRAPPLE_BLEND_TIME;
            // The grapple must advance before the enter step runs again, since that step reads the
            // grapple kind afresh and would otherwise replay the animation that has just ended.
            // Calling the enter step directly moves the zombie to the next animation without a
            // change of state.
            services.UpdateGrappleState(actor);
            info->mSpeedFactor = 1.0f;
            ZombieGrappleEnter(zombie, scene, nullptr);
        }
        return;
    }
    // For a remote zombie the table is searched from the actor's side: the row whose mZombieHash
    // equals the actor's current animation supplies mActorHash for the zombie. The names read
    // crosswise, but the enter step plays mActorHash as well. If no row matches, the current
    // animation simply runs on.
    const uint32_t actorKey = services.GetActorAnimKey(actor);
    for (int32_t kind = 0; kind < NUM_ZOMBIEGRAPPLE_SEQUENCES; ++kind) {
        const tGrappleTableRow* row = GetGrappleTableRow(kind);
        if (row == nullptr || row->mZombieHash != actorKey) continue;
        // A matching key that already plays is left alone, or it would restart every frame. A new
        // one starts at the actor's present animation time, so that the two bodies stay in step.
        if (row->mActorHash != CurrentKey(zombie)) {
            Play(zombie, row->mActorHash, services.GetActorAnimTime(actor));
            info->mBlendTime = GRAPPLE_BLEND_TIME;
            info->mSpeedFactor = 1.0f;
            services.SetAttackerCount(actor, 0);
        }
        break;
    }
}

void ZombieGrappleExit(cZombieInfo* zombie, cScene*) {
    if (tZombiePriorityCalcInfo* calc = zombie != nullptr ? zombie->GetPriorityCalcInfo() : nullptr)
        calc->Set(tZombiePriorityCalcInfo::BURNING, false);
}

// ---- GRAPPLESECONDARY ----

void ZombieGrappleSecondaryEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie != nullptr) PlayByKind(zombie, SECONDARY_KEY);
}

void ZombieGrappleSecondaryUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    cZombieSpecialStateServices& services = S();
    // Players are tried in order, and the first one who lists this zombie ends the search even if
    // no turn follows. The turn is withheld without a current target, for the special animation
    // set kind tested below, or once the head is gone.
    for (int32_t player = 0; player < 4; ++player) {
        const cGameActor* actor = services.GetPlayer(scene, player);
        if (actor == nullptr || !services.ListsSecondaryGrappler(actor, zombie)) continue;
        if (info->GetCurrentTarget() != nullptr && !GetZombieStateServices().IsSpecialAnimSetOfKind(*zombie, 5) &&
            !zombie->IsHeadRemoved())
            FacePoint(zombie, actor->GetPosition());
        break;
    }
    // The same key repeats for as long as the state lasts. Nothing in this update asks for another
    // state except the interrupts handled above.
    if (AnimationFinished(zombie)) PlayByKind(zombie, SECONDARY_KEY);
}

// ---- HELDBYACTOR ----

void ZombieHeldByActorEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    cZombieSpecialStateServices& services = S();
    if (zombie->UsesBodyTypeSelect()) {
        info->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_ATTACK_LOCK);
        info->mHolderValue = 0.0f;
    }
    cGameActor* holder = HoldingActor(info);
    float offset = 0.0f;
    float since = 0.0f;
    // The start point is the time since the holder's event plus this frame's time, and never below
    // zero. An event 0.10 old with a frame time of 0.03 starts the animation at 0.13; one still
    // 0.05 ahead gives -0.02 and starts it at 0.
    if (holder != nullptr && services.GetTimeSinceEvent(holder, HELD_OFFSET_EVENT, &since))
        offset = std::max(0.0f, (scene != nullptr ? scene->GetFrameTime() : 0.0f) + since);
    const uint32_t key = ChooseHeldAnimation(zombie);
    if (key != 0) {
        Play(zombie, key, offset, false);
        // Starting part way in would pass over the animation events between 0 and the offset, so
        // they are fired by hand. Tiny offsets are not worth it and are skipped.
        if (offset > EVENT_OFFSET_MIN && zombie->GetAnimInfo() != nullptr) zombie->FireAnimEvents(0, 0.0f, offset);
        info->mBlendTime = EVENT_OFFSET_MIN;
    } else if (zombie->IsLocallyOwned()) {
        // Only the machine that owns the zombie asks for the release, so the others, which merely
        // mirror it, do not send requests of their own.
        services.BroadcastReleaseRequest(scene, zombie, holder);
    }
}

void ZombieHeldByActorUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    cZombieSpecialStateServices& services = S();
    // Taken from the key that is playing as the frame begins, before the steps below can start
    // another one. Both the ragdoll and the release decision use this value.
    const bool limp = IsOneOf(CurrentKey(zombie), LIMP_KEYS);
    cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    const MATRIX44* root = zombie->mPoseBuffer != nullptr ? zombie->mPoseBuffer->GetMatrix(0) : nullptr;
    // This side covers a ragdoll that already exists and a zombie that must not get one yet,
    // because its key is not a limp one or HELD_RAGDOLL_EVENT is active. An existing ragdoll is
    // driven by the pose only while it is pending and HELD_NO_DRIVE_EVENT is not active.
    if (ragdoll != nullptr || !limp || zombie->HasActiveAnimEvent(HELD_RAGDOLL_EVENT)) {
        if (ragdoll != nullptr && ragdoll->mState == cZombieRagdoll::STATE_PENDING &&
            !zombie->HasActiveAnimEvent(HELD_NO_DRIVE_EVENT))
            ragdoll->DriveFromPose(RAGDOLL_POSE_STEP, root != nullptr ? *root : MATRIX44());
    } else {
        // An empty pool leaves the zombie without a ragdoll; the next frame tries again.
        zombie->StartRagdoll(0, 1, true);
        // The ragdoll is fetched again because the earlier pointer is null on this path and the
        // start may have failed. Marking it pending is what leads the following frames into the
        // driving branch above.
        if (cZombieRagdoll* started = zombie->GetRagdoll()) {
            started->mState = cZombieRagdoll::STATE_PENDING;
            started->DriveFromPose(RAGDOLL_POSE_STEP, root != nullptr ? *root : MATRIX44());
        }
    }
    const bool local = zombie->IsLocallyOwned();
    cGameActor* holder = HoldingActor(info);
    if (holder != nullptr) {
        // Remembering the holder as the last attacker is what makes a throw work: once the hold
        // link is gone, ChooseHeldAnimation and the test below look for the thrower in these two
        // fields.
        info->mLastAttackerKind = tZombieBodyPart::ATTACKER_ACTOR;
        info->mLastAttacker = holder;
    } else if (local) {
        const cGameActor* attacker = info->mLastAttackerKind == tZombieBodyPart::ATTACKER_ACTOR
                                         ? static_cast<const cGameActor*>(info->mLastAttacker)
                                         : nullptr;
        // Without a holder, a zombie owned here stays in this state only while it is limp, its
        // animation still runs and the last attacker is an actor in TOSS_STATE. The return after
        // the request keeps the key check below from sending a second one in the same frame.
        if (!limp || AnimationFinished(zombie) || attacker == nullptr || services.GetActorAnimState(attacker) != TOSS_STATE) {
            services.BroadcastReleaseRequest(scene, zombie, nullptr);
            return;
        }
    }
    const uint32_t key = ChooseHeldAnimation(zombie);
    // A remote zombie with no key does nothing here and keeps its animation until its owner's
    // decision arrives.
    if (key == 0) {
        if (local) services.BroadcastReleaseRequest(scene, zombie, holder);
    } else if (key != CurrentKey(zombie)) {
        // Running the enter step again is how a change in the holder's animation state reaches the
        // zombie: it plays the new key with a freshly computed offset.
        ZombieHeldByActorEnter(zombie, scene, nullptr);
    }
}

// ---- HANGING and the hamster-ball cage ----

void ZombieHangingEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie != nullptr) Play(zombie, HANGING_ENTER_KEY);
}

void ZombieHangingUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    // Unlike most states here, HANGING does not go through HandleInterrupts, so a pending hit does
    // not end it from this update. The loop below draws a new hanging animation each time one
    // finishes.
    FollowWithoutState(zombie, scene);
    if (AnimationFinished(zombie)) Play(zombie, PickHangingAnimation());
}

void ZombieHamstroBallCageEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    PlayIdleAnimation(zombie, scene);
}

void ZombieHamstroBallCageUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie != nullptr && zombie->GetUpdateInfo() != nullptr) FollowWithoutState(zombie, scene);
}

// ---- RIDINGPUSHABLE ----

void ZombieRidingPushableUpdate(cZombieInfo* zombie, cScene* scene) {
    // The state drives no animation from its update; the interrupts are its whole work for the
    // frame.
    if (zombie != nullptr) HandleInterrupts(zombie, scene);
}

// ---- SLOTFONDLING ----

namespace {

void SeatAtSlotMachine(cZombieInfo* zombie) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    MATRIX44 node;
    COORD3 owner;
    if (info == nullptr || !S().GetSlotSeat(zombie->mSlotMachine, &node, &owner)) return;
    // Set only once the seat is known, so a machine that cannot give one yet is asked again by the
    // update on each frame.
    info->mSlotPlaced = true;
    const COORD3 translation = node.GetTranslation();
    // The seat lies SLOT_SEAT_BACK behind the node along the matrix's first column. With the node
    // at (5, 0, 3), a column of (1, 0, 0) and a distance of 0.5, the seat would be (4.5, 0, 3).
    const COORD3 axis(node.At(0, 0), node.At(1, 0), node.At(2, 0));
    const COORD3 seat(translation.x - SLOT_SEAT_BACK * axis.x, translation.y - SLOT_SEAT_BACK * axis.y,
                      translation.z - SLOT_SEAT_BACK * axis.z);
    // The position must be set before the heading, because HeadingTo measures from where the
    // zombie stands. In the other order it would face the machine as seen from its old place.
    zombie->SetPosition(seat, true);
    zombie->SetDesiredHeading(HeadingTo(zombie, owner), true);
}

}  // namespace

void ZombieSlotFondlingEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr) return;
    // The index spreads the zombies over the three keys. The cast to unsigned keeps the remainder
    // between 0 and 2 even for a negative index: -2 becomes 4294967294, whose remainder is 2,
    // where a signed remainder would be -2 and miss the array.
    PlayByKind(zombie, SLOT_KEYS[static_cast<uint32_t>(zombie->GetZombieIndex()) % 3]);
    SeatAtSlotMachine(zombie);
}

void ZombieSlotFondlingUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    if (!info->mSlotPlaced) SeatAtSlotMachine(zombie);
    if (AnimationFinished(zombie)) PlayByKind(zombie, CurrentKey(zombie));
}

void ZombieSlotFondlingExit(cZombieInfo* zombie, cScene*) {
    // A flag left set would stop the update of the next visit from retrying a seat that its enter
    // step failed to get.
    if (tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr) info->mSlotPlaced = false;
}

// ---- FEASTING ----

void ZombieFeastingEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    const tZombieTarget* target = info->GetCurrentTarget();
    if (target != nullptr && target->mKind == tZombieTarget::KIND_ZOMBIE) {
        // The random start point keeps zombies that feed on other zombies from all moving in step.
        Play(zombie, FEAST_ZOMBIE_KEY, GetZombieDownStateServices().RandomFloatRange(0.0f, 1.0f));
        return;
    }
    Play(zombie, FEAST_APPROACH_KEY);
    if (zombie->IsGasZombie()) info->mSpeedFactor = GAS_FEED_SPEED;
}

void ZombieFeastingUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    // The index is checked against both the used count and the array's capacity, so a count beyond
    // MAX_TARGETS cannot lead outside the array. With no valid target, the zombie gets up once its
    // animation ends.
    tZombieTarget* target = info->mCurrentTarget >= 0 && info->mCurrentTarget < info->mNumTargets &&
                                    info->mCurrentTarget < tZombieUpdateInfo::MAX_TARGETS
                                ? &info->mTargets[info->mCurrentTarget]
                                : nullptr;
    // The zombie turns towards its food only during the approach; once a feeding animation plays,
    // the facing is left alone.
    if (CurrentKey(zombie) == FEAST_APPROACH_KEY && target != nullptr) FacePoint(zombie, TargetPosition(zombie, *target));
    if (!AnimationFinished(zombie)) return;
    // Whether to go on is asked only at the end of an animation, never in the middle of a bite.
    // The target must still be edible and its refreshed squared distance under FEED_KEEP_SQ, or
    // the zombie asks to get up.
    if (target != nullptr && IsTargetEdible(zombie, true) && zombie->UpdateTargetDistance(*target) < FEED_KEEP_SQ) {
        ApplySpeedFactor(zombie);
        uint32_t key = CurrentKey(zombie);
        // A feeding animation is drawn once, after the approach or whatever else was playing. From
        // then on the current key is in the table and simply repeats.
        if (!IsOneOf(key, FEEDING_KEYS)) {
            int32_t entry = GetZombieStateServices().RandomInt(8);
            if (entry < 0 || entry >= 8) entry = 0;
            // An ordinary zombie that draws the gas-only key takes the entry four places earlier,
            // so 6 becomes 2. This needs that key to sit at index 4 or later; nearer the start,
            // the index would turn negative.
            if (!zombie->IsGasZombie() && FEEDING_KEYS[entry] == GAS_FEEDING_ONLY_KEY) entry -= 4;
            key = FEEDING_KEYS[entry];
        }
        Play(zombie, key);
    } else {
        RequestState(zombie, ZOMBIESTATE_GETUP);
    }
}

bool ZombieFeastingCanLeave(int32_t desiredState, cZombieInfo*, tZombieTransition* transition, cScene*) {
    // A request for the state the zombie is already in is refused, so a feast is not cut off and
    // begun again. Leaving for another state is allowed with a standard transition, and the
    // transition pointer may be null.
    if (desiredState == ZOMBIESTATE_FEASTING) return false;
    FillStandard(transition);
    return true;
}

// ---- PICKUP ----

void ZombiePickupEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie != nullptr) Play(zombie, PICKUP_KEY);
}

void ZombiePickupUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene) || !AnimationFinished(zombie)) return;
    // What counts is the hand at the end of the animation. If it does not hold a carried-object
    // item by then, the zombie goes back to idle.
    if (!GetZombieStateServices().HoldsCarriedObjectItem(*zombie)) {
        RequestState(zombie, ZOMBIESTATE_IDLE);
        return;
    }
    tZombieActorView actor;
    if (TargetActorView(zombie, &actor)) {
        const COORD3 d = actor.mPosition - zombie->GetPosition();
        // This distance includes height, unlike the pickup test, and is compared with a squared
        // limit. Away from an actor the zombie plays its carrying idle, and the question is put
        // again each time that animation ends.
        if (d.x * d.x + d.y * d.y + d.z * d.z < CARRY_CHASE_SQ) {
            RequestState(zombie, ZOMBIESTATE_CHASE);
            return;
        }
    }
    Play(zombie, zombie->IsGasZombie() ? GAS_CARRY_IDLE_KEY : CARRY_IDLE_KEY);
}

// ---- LEDGE ----

void ZombieLedgeEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    info->mLedgeReferenceHeight = zombie->mHeightOffset;
    info->mLedgeReferenceValue = 0.0f;
    // The filter bits are flipped, not set, so a second entry without an exit would flip them
    // back. The exit writes a fixed filter and does not depend on how often this ran.
    if (zombie->mPhysicsProxy != nullptr)
        zombie->mPhysicsProxy->SetCollisionFilter(zombie->mPhysicsProxy->GetCollisionFilter() ^ LEDGE_FILTER_TOGGLE);
    // The band indexes the key tables below, so a stray value is pulled into their range first: -1
    // becomes 0, and anything too high becomes the last band.
    const int32_t band = std::clamp(info->mTripBand, 0, NUM_ZOMBIE_TRIP_BANDS - 1);
    Play(zombie, zombie->IsGasZombie() ? GAS_LEDGE_KEYS[band] : LEDGE_KEYS[band]);
}

void ZombieLedgeUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || HandleInterrupts(zombie, scene)) return;
    if (AnimationFinished(zombie)) RequestState(zombie, ZOMBIESTATE_CHASE);
}

void ZombieLedgeExit(cZombieInfo* zombie, cScene*) {
    if (zombie == nullptr || zombie->mPhysicsProxy == nullptr) return;
    zombie->mPhysicsProxy->SetCollisionFilter(LEDGE_EXIT_FILTER);
    // Puts the physics body back where the zombie stands after the climb, once the normal filter
    // is in place again.
    zombie->SetPhysicsBodyPosition(zombie->GetPosition());
}

// ---- REACHUP ----

namespace {

uint32_t ChooseReachUpKey(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    const bool far = info != nullptr && info->mLedgeBlockedDistance > REACH_FAR;
    int32_t pick = GetZombieStateServices().RandomInt(2);
    // The random service can be replaced, so its answer is checked before it is used as an index;
    // anything but 0 or 1 becomes 0.
    if (pick < 0 || pick > 1) pick = 0;
    if (zombie->IsGasZombie()) return far ? GAS_REACH_FAR_KEYS[pick] : GAS_REACH_NEAR_KEYS[pick];
    // There is a single far key for an ordinary zombie, so the pick matters only for its near
    // keys.
    return far ? REACH_FAR_KEY : REACH_NEAR_KEYS[pick];
}

}  // namespace

void ZombieReachUpEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie != nullptr) PlayByKind(zombie, ChooseReachUpKey(zombie));
}

void ZombieReachUpUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    const tZombieTarget* target = info->GetCurrentTarget();
    // Reaching up makes sense only while there is a target and the probe still reports the ledge
    // as blocked. Either one lost sends the zombie to idle at once, without waiting for the
    // animation.
    if (target == nullptr || (info->mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_BLOCKED) == 0) {
        RequestState(zombie, ZOMBIESTATE_IDLE);
        return;
    }
    // The key is drawn anew at every repeat, so the near and far choice follows the latest blocked
    // distance. In the frame of a restart the zombie is not turned.
    if (AnimationFinished(zombie))
        PlayByKind(zombie, ChooseReachUpKey(zombie));
    else
        FacePoint(zombie, TargetPosition(zombie, *target));
}

// ---- BLOCKED ----

void ZombieBlockedEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    if (zombie->IsGasZombie()) {
        // The key and its start offset come from parallel tables and must share one pick. A draw
        // outside 0 to 2 becomes 0.
        int32_t pick = GetZombieStateServices().RandomInt(3);
        if (pick < 0 || pick > 2) pick = 0;
        Play(zombie, GAS_BLOCKED_KEYS[pick], GAS_BLOCKED_OFFSETS[pick]);
    } else {
        // The animation set may name a reaching idle of its own. A missing set, or a value of 0 in
        // it, leads to the fixed key.
        const cZombieAnimSetItem* set = zombie->GetAnimSetItem();
        const uint32_t key = set != nullptr && set->mReachIdleAnimation != 0
                                 ? static_cast<uint32_t>(set->mReachIdleAnimation)
                                 : 0x00895323u;
        Play(zombie, key);
    }
    // The speed follows the key that Play has just recorded, so this test has to come after both
    // branches.
    if (CurrentKey(zombie) == BLOCKED_SLOW_KEY) info->mSpeedFactor = BLOCKED_SLOW_SPEED;
    info->mBlockedTime = 0.0f;
}

void ZombieBlockedUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    ApplyPendingKill(zombie);
    info->mBlockedTime += scene != nullptr ? scene->GetFrameTime() : 0.0f;
    cZombieStateServices& rules = GetZombieStateServices();
    const tZombieTarget* target = info->GetCurrentTarget();
    tZombieActorView actor;
    const bool isActor = TargetActorView(zombie, &actor);
    if (isActor) zombie->FaceDirection(actor.mPosition - zombie->GetPosition());
    // The animation normally runs to its end before anything is decided. A gas zombie also stops
    // waiting once its blocked time passes GAS_BLOCKED_TIME, even in the middle of an animation.
    if (!AnimationFinished(zombie) && !(zombie->IsGasZombie() && info->mBlockedTime > GAS_BLOCKED_TIME)) return;
    if (isActor) {
        const cZombieInfo* grappled = S().GetActorGrappledZombie(static_cast<const cGameActor*>(target->mObject));
        const tZombieUpdateInfo* grappledInfo = grappled != nullptr ? grappled->GetUpdateInfo() : nullptr;
        // The zombie linked to the actor already has a holder but has not reached HELDBYACTOR. In
        // that gap the actor is still treated as busy, and this zombie keeps waiting.
        const bool heldElsewhere = grappledInfo != nullptr && HoldingActor(grappledInfo) != nullptr &&
                                   grappled->GetState() != ZOMBIESTATE_HELDBYACTOR;
        if (heldElsewhere || (actor.mGrapplingZombie && !actor.mDead)) {
            // The wait starts over with the replay: a gas zombie past its limit would otherwise restart
            // its animation every frame.
            Play(zombie, CurrentKey(zombie), 0.0f);
            info->mBlockedTime = 0.0f;
            return;
        }
    }
    // Only actors and other zombies can be attacked from here. For a target of another kind, or
    // none, this stays false and the choice falls to chasing or idling.
    bool canAttack = false;
    if (target != nullptr && target->mObject != nullptr) {
        const float d = HorizontalDistanceSq(TargetPosition(zombie, *target), zombie->GetPosition());
        if (isActor)
            canAttack = rules.CanAttackActor(*zombie, target->mObject, d);
        else if (target->mKind == tZombieTarget::KIND_ZOMBIE)
            canAttack = rules.CanAttackZombie(*zombie, *static_cast<const cZombieInfo*>(target->mObject), d);
    }
    if (canAttack)
        RequestState(zombie, zombie->GetOwner() == tZombieDeadReckonInfo::OWNER_NONE ? ZOMBIESTATE_IDLE : ZOMBIESTATE_ATTACK);
    else if (ShouldChaseTarget(zombie, target, scene, false))
        RequestState(zombie, ZOMBIESTATE_CHASE);
    else
        RequestState(zombie, ZOMBIESTATE_IDLE);
}

void ZombieBlockedExit(cZombieInfo* zombie, cScene*) {
    if (tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr) info->mBlockedTime = 0.0f;
}

bool ZombieBlockedCanLeave(int32_t desiredState, cZombieInfo* zombie, tZombieTransition*, cScene*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // The answer is yes for any state. The call is used for its side effect: a change to CHASE
    // gets its own blend time, set before the state is left.
    if (info != nullptr && desiredState == ZOMBIESTATE_CHASE) info->mBlendTime = BLOCKED_TO_CHASE_BLEND;
    return true;
}

// ---- GASIDLE2CHASE ----

void ZombieGasIdle2ChaseEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    const tZombieTarget* target = CurrentTarget(zombie);
    float a = 0.0f;
    // The turn still needed, wrapped so that it takes the short way round: a heading of 3.0 and a
    // target at -3.0 differ by -6.0 as plain numbers, but by about 0.28 once wrapped. Without a
    // target it stays 0, which selects the straight-ahead key.
    if (target != nullptr) a = WrapAngle(HeadingTo(zombie, TargetPosition(zombie, *target)) - zombie->GetHeading());
    // The wide limits are tested first. Were the side limits first, a turn beyond TURN_BACK would
    // already match them and the turn-back keys would never play. Negative angles choose the left
    // keys and positive ones the right.
    const uint32_t key = a < -TURN_BACK  ? GAS_TURN_BACK_LEFT_KEY
                         : a > TURN_BACK ? GAS_TURN_BACK_RIGHT_KEY
                         : a < -TURN_SIDE ? GAS_TURN_LEFT_KEY
                         : a > TURN_SIDE  ? GAS_TURN_RIGHT_KEY
                                          : GAS_TURN_AHEAD_KEY;
    Play(zombie, key);
}

void ZombieGasIdle2ChaseUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || HandleInterrupts(zombie, scene)) return;
    ApplyPendingKill(zombie);
    if (const tZombieTarget* target = CurrentTarget(zombie)) {
        // The facing is corrected on every frame, so a target that moves after the entry is still
        // met when the chase begins.
        zombie->FaceDirection(TargetPosition(zombie, *target) - zombie->GetPosition());
        MarkTurnForResend(zombie);
    }
    if (AnimationFinished(zombie)) RequestState(zombie, ZOMBIESTATE_CHASE);
}

// ---- GASDEATH ----

void ZombieGasDeathEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // One draw serves whichever table applies. For event kind 1 the shares are 0.3, 0.3 and 0.4,
    // so 0.45 takes the second key; for kind 2 the split is even, and 0.45 takes the first. Other
    // kinds ignore the draw and use one fixed key.
    const float r = GetZombieStateServices().RandomFloat(1.0f);
    uint32_t key = GAS_DEATH_OTHER_KEY;
    if (info->mAnimEventKind == 2)
        key = r < 0.5f ? GAS_DEATH_KIND2_KEYS[0] : GAS_DEATH_KIND2_KEYS[1];
    else if (info->mAnimEventKind == 1)
        key = r < 0.3f ? GAS_DEATH_KIND1_KEYS[0] : r < 0.6f ? GAS_DEATH_KIND1_KEYS[1] : GAS_DEATH_KIND1_KEYS[2];
    info->mGasCarrier = false;
    Play(zombie, key);
    ApplySpeedFactor(zombie);
}

void ZombieGasDeathUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || HandleInterrupts(zombie, scene)) return;
    // The death animation has to finish before the zombie is declared dead; an interrupt handled
    // above can still take the frame first.
    if (AnimationFinished(zombie)) RequestState(zombie, ZOMBIESTATE_DEAD);
}
