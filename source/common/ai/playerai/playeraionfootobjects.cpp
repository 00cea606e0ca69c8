/*
 * Turns an on-foot player's button presses and interaction target into one actor command per call:
 * using an object, the story script, throwing, reviving, dropping or picking up. Each handler
 * starts with its refusals and returns true only when it has written the command; false leaves the
 * command as it was. Effects that are not commands leave as broadcast events through Send or as
 * direct calls on the object. The per-actor memory holds press times and turn state between
 * frames, so a press can still act shortly after it was made. TryTurnToFace and PutDownProp are
 * shared steps that can claim the frame before the wanted action.
 */
#include "source/common/ai/playerai/playeraionfootlogic.h"

#include <cmath>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"

// The object rows of the on-foot chain: using the interaction target, the story step, throwing the
// held prop, reviving a partner, the inventory switch and drop, and picking up.

namespace {

// Compares the exact text. A null prop or a prop without a name matches nothing, so callers can
// pass the held prop without testing it first.
bool IsNamed(const cDynamicProp* prop, const char* name) {
    const char* own = prop != nullptr ? prop->GetName() : nullptr;
    return own != nullptr && std::strcmp(own, name) == 0;
}

// A prop without a transform reads as the world origin, so a direction computed from it points
// there.
COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// The props the actor engages rather than uses: the engagement's handler hands the actor to the
// object's own use (the poker table's seat, the cannon, the ball).
bool IsEngagementProp(cDynamicPropExtension& object) {
    return object.AsPokerTable() != nullptr || object.AsCannon() != nullptr || object.AsRollable() != nullptr;
}

cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

// ---- The world ----

void cPlayerAIOnFootLogic::GetCameraView(float& yaw, float& blend) const {
    // The follow camera's stick control says where it aims and how softly; other cameras leave it to
    // the director.
    if (gCameraTurnValues.mPublished) {
        yaw = gCameraTurnValues.mDesiredHeading;
        blend = gCameraTurnValues.mDamping;
        return;
    }
    const cScene* scene = mContext.mScene;
    const cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    // With no camera both values are zero. PlayerFaceHeading then turns the whole way to a heading
    // of PI.
    yaw = camera != nullptr ? camera->GetHeading() : 0.0f;
    blend = camera != nullptr ? camera->GetReturnBlend() : 0.0f;
}

// A missing scene, AI manager or minigame manager reads as no minigame, so HandleDropForItem is
// not held back by it.
int32_t cPlayerAIOnFootLogic::ActiveMiniGame() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

// The leading :: picks the free function. Without it the name would find this method, which would
// call itself without end.
bool cPlayerAIOnFootLogic::IsOnlineCoop() const { return ::IsOnlineCoop(); }

bool cPlayerAIOnFootLogic::IsHostOrOfflineHere() const { return ::IsHostOrOffline(); }

bool cPlayerAIOnFootLogic::ArePlayersTogetherAt(const COORD3& point) const { return ::ArePlayersTogether(point); }

bool cPlayerAIOnFootLogic::MainHasTransition(const cGameActor& actor, int32_t state) {
    // The const is lifted only to fetch the controller, which is then merely queried. No
    // controller means no transition, so HandleRevivePartner refuses, while HandlePickUp can still
    // go on through its two animation state sets.
    cAnimStateController* main = const_cast<cGameActor&>(actor).GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return main != nullptr && main->HasTransitionFor(state);
}

bool cPlayerAIOnFootLogic::HasInteractiveHeldProp(const cGameActor& actor) {
    return actor.GetStatusInfo().HasInteractiveHeldProp();
}

namespace {
cInventoryManager* InventoryOf(const cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetInventoryManager() : nullptr;
}
}  // namespace

// Without an inventory manager the answer is no, which stops both the inventory switch and the
// drop.
bool cPlayerAIOnFootLogic::CanUseInventory(cGameActor& actor) {
    cInventoryManager* inventory = InventoryOf(SceneFor(actor));
    return inventory != nullptr && inventory->CanUseInventory(&actor);
}

bool cPlayerAIOnFootLogic::HasFreeInventorySlot(cGameActor& actor) {
    cInventoryManager* inventory = InventoryOf(SceneFor(actor));
    return inventory != nullptr && inventory->HasFreeSlot(&actor);
}

cDynamicProp* cPlayerAIOnFootLogic::StowedCurrentItem(cGameActor& actor) {
    cInventoryManager* inventory = InventoryOf(SceneFor(actor));
    const tInventoryInfo* record = inventory != nullptr ? inventory->GetInventoryInfo(&actor) : nullptr;
    // The whole && expression is the condition of the ?:, so an item comes back only while its
    // record is marked hidden. Null can mean no manager, no record, or a record that is not
    // hidden.
    return record != nullptr && record->mHidden ? record->GetCurrentItem() : nullptr;
}

// Clear means that a single ray between the two points hits nothing. The hit record exists because
// the call needs one; its contents are not used.
bool cPlayerAIOnFootLogic::IsPlaceClear(const COORD3& from, const COORD3& to) {
    cRayCastHit hit;
    return !WorldRayCast(nullptr, from, to, &hit);
}

void cPlayerAIOnFootLogic::HangUpPhone(cGameActor& actor) {
    // The phone's calls and its answer, hang-up and bring-up notifications belong to the mission
    // system's priority queues, not built: until they are, the notification reaches nobody.
    (void)actor;
}

// A null text goes out as an empty string, which covers a prop that has no name. With no telemetry
// manager the report is dropped silently.
void cPlayerAIOnFootLogic::ReportTelemetry(const char* report, const COORD3& position, const char* text) {
    cAIManager* ai = AIOf(mContext.mScene);
    if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
        telemetry->ReportPosition(report, position, text != nullptr ? text : "", "", "");
}

// Starts the cinematic for the actor's player index. Without a cinematic manager nothing plays,
// and the story step that asked for it still advances.
void cPlayerAIOnFootLogic::StartCinematic(const cGameActor& actor, const char* name) {
    cScene* scene = SceneFor(actor);
    if (cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr)
        cinematics->StartCinematic(actor.GetPlayerIndex(), name);
}

// ---- The shared steps ----

float cPlayerAIOnFootLogic::PlayerFaceHeading(const cGameActor& actor) const {
    float yaw = 0.0f;
    float blend = 0.0f;
    GetCameraView(yaw, blend);
    const float heading = actor.GetHeading();
    // An actor with no health left aims at its own heading, so the result below is no turn at all.
    // Otherwise the target lies opposite the camera's yaw.
    const float target = actor.GetStatusInfo().GetHealth() <= 0.0f ? heading : yaw + PI;
    // A blend of 0 turns the whole way and 1 not at all. With heading 1.0, target 1.4 and blend
    // 0.25, the difference is 0.4 and the result is 1.0 + 0.75 * 0.4 = 1.3. The difference is
    // wrapped, the sum is not.
    return heading + (1.0f - blend) * WrapTurnAngle(target - heading);
}

// Writes a spin towards the point and returns true when the actor is too far off it; on false the
// command is untouched and the caller may go on. In state set 37 the angle is measured from the
// desired heading instead of the current one.
bool cPlayerAIOnFootLogic::TryTurnToFace(cGameActor& actor, tActorCommand& command, const COORD3& point, bool fine) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const bool locked = status.IsInAnimStateSet37();
    const float reference = locked ? status.mDesiredHeading : actor.GetHeading();
    const COORD3& position = actor.GetPosition();
    // Headings run from +z towards +x: a point straight along +z gives 0, one straight along +x
    // gives PI / 2. PutDownProp relies on the same convention when it uses sine for x and cosine
    // for z. Height plays no part.
    const float direction = std::atan2(point.x - position.x, point.z - position.z);
    const float off = std::fabs(WrapTurnAngle(direction - reference));
    // An angle exactly at the tolerance does not turn. In the locked states the spin is also
    // repeated when the actor already faces the point, until the pick-up window event is active.
    const bool turn = off > (fine ? TURN_TOLERANCE_FINE : TURN_TOLERANCE) ||
                      (locked && !actor.HasActiveAnimEvent(EVENT_PICK_UP_WINDOW));
    if (!turn) return false;
    command.mType = GOAL_SPIN;
    command.mSpin.mTargetHeading = direction;
    command.mSpin.mTurnRate = tActorCommand::SPIN_RATE;
    return true;
}

// Writes the put-down command whether or not a clear place was found; the result only tells which
// it was. If all three places are blocked, the prop goes straight ahead.
bool cPlayerAIOnFootLogic::PutDownProp(cGameActor& actor, tActorCommand& command, cDynamicProp* prop, bool throwFlag) {
    const COORD3& position = actor.GetPosition();
    const float heading = actor.GetHeading();
    // The ray starts at the same height as the candidate places, so it runs level.
    const COORD3 from(position.x, position.y + PUT_DOWN_HEIGHT, position.z);
    auto placeAt = [&](float angle) {
        return COORD3(position.x + PUT_DOWN_DISTANCE * std::sin(angle), position.y + PUT_DOWN_HEIGHT,
                      position.z + PUT_DOWN_DISTANCE * std::cos(angle));
    };
    COORD3 place = placeAt(heading);
    bool clear = false;
    // Straight ahead is preferred, then 45 degrees to either side, and the first clear place wins.
    // With heading 0 and the front blocked, the next candidate lies about 0.71 of the distance
    // along both +x and +z.
    for (float offset : {0.0f, 0.25f * PI, -0.25f * PI}) {
        const COORD3 candidate = placeAt(heading + offset);
        if (!IsPlaceClear(from, candidate)) continue;
        place = candidate;
        clear = true;
        break;
    }
    command.mType = GOAL_PUTDOWN;
    command.mPutDown.mTarget = prop;
    // This is an offset, not a unit vector: its length is PUT_DOWN_DISTANCE. The y part is zero,
    // so the raised height used for the rays does not reach the command.
    command.mPutDown.mDirection = COORD3(place.x - position.x, 0.0f, place.z - position.z);
    command.mPutDown.mByte = throwFlag;
    return clear;
}

// Has three outcomes. If it took the frame, the command is a turn or a put-down and the caller
// must not use the object. If it only wrote, the actor stands still and the use goes on. If
// neither flag is set, the use goes on without any command.
cPlayerAIOnFootLogic::tPrepared cPlayerAIOnFootLogic::PrepareToUse(cGameActor& actor, tActorCommand& command,
                                                                   cDynamicProp& target) {
    tPrepared prepared;
    if (TryTurnToFace(actor, command, PositionOf(target), false)) {
        prepared.mTookFrame = prepared.mWroteCommand = true;
        return prepared;
    }
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* held = status.GetHeldProp();
    // A prop that is not a pick-up candidate has to leave the hands before anything is used. A
    // candidate may stay in them.
    if (held != nullptr && !IsPickupCandidate(held)) {
        PutDownProp(actor, command, held, false);
        prepared.mTookFrame = prepared.mWroteCommand = true;
        return prepared;
    }
    cDynamicPropExtension* object = target.GetExtension();
    if (object != nullptr && object->AsMicroGame() != nullptr) {
        const cPortableItem* item = target.mItemDef != nullptr ? target.mItemDef->As<cPortableItem>() : nullptr;
        // A minigame booth that is not operated while walking, or has no portable item definition,
        // returns with both flags false. The caller then still activates it, but no stand command
        // is written.
        if (item == nullptr || item->mInventoryInteractionType != OPERATED_WALKABLE) return prepared;
    }
    // Anything still held here is a pick-up candidate, since other props were put down above. It
    // is let go only after the turn is done, because a turn returns earlier.
    if (object != nullptr && object->AsClothingDispenser() != nullptr && held != nullptr) status.DropHeldObject(1);
    PlayerStandStill(actor, command);
    prepared.mWroteCommand = true;
    return prepared;
}

// ---- Using the interaction target ----

bool cPlayerAIOnFootLogic::HandleUseTarget(cGameActor& actor, tActorCommand& command) {
    // The result tells whether a command was written, not whether something was used. A door or an
    // item dispenser can be used while this returns false, as neither goes through PrepareToUse.
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tOnFootPlayerMemory& memory = Memory(actor);
    cDynamicProp* target = status.mUseTarget;
    cDynamicPropExtension* object = target != nullptr ? target->GetExtension() : nullptr;
    // With the phone up only a door can be used.
    if (IsPhoneUp(status) && (object == nullptr || object->AsDoor() == nullptr)) return false;
    // These refusals come before the press is recorded below, so a press made during such a state
    // is not remembered for later. Set 173 is refused only until its release event is active.
    const int32_t state = status.GetCurrentAnimState();
    if ((state >= 158 && state <= 161) || status.IsInAnimStateSet686() || status.IsInAnimStateSet305()) return false;
    if (status.IsInAnimStateSet173() && !actor.HasActiveAnimEvent(EVENT_BUSY_RELEASE)) return false;
    // In the elkhorn and wheelbarrow minigames only an action spot is used, with the pick-up action.
    // The action spots' game object is not built: until it is, nothing is used there.
    const int32_t minigame = ActiveMiniGame();
    if (minigame == 2 || minigame == 8) return false;
    const float now = Now();
    if (IsActionPressed(actor, ACTION_USE, true) && !IsActionHeld(actor, ACTION_UNARMED_B)) memory.mUsePressTime = now;
    // A negative time means that no press is pending. A press made at 10.0 still counts at 10.0 +
    // USE_PRESS_SECONDS and is ignored after that.
    if (memory.mUsePressTime < 0.0f || now - memory.mUsePressTime > USE_PRESS_SECONDS) return false;
    // A second use right after the first is refused, so one press never uses a target twice.
    if (now - memory.mLastUseTime < USE_REPEAT_SECONDS) {
        memory.mUsePressTime = tOnFootPlayerMemory::UNSET_TIME;
        return false;
    }
    memory.mLastUseTime = -1.0f;
    bool wrote = false;
    bool took = false;
    // Dereferences the target, so it may run only under the object test below, where a non-null
    // object implies a target.
    auto prepare = [&]() {
        const tPrepared prepared = PrepareToUse(actor, command, *target);
        wrote = wrote || prepared.mWroteCommand;
        took = prepared.mTookFrame;
        return took;
    };
    // In weapon mode, or without an object on the target, nothing is used, but the press is still
    // spent at the end.
    if (object != nullptr && !IsWeaponModeSet()) {
        // The first kind the object answers is used. The usable items and the action spots have no
        // game object of their own yet; their props use nothing here.
        if (cDoor* door = object->AsDoor()) {
            // Doors are tested before the linked-actor check, so an actor linked to another can
            // still use a door. The other objects need the actor to be unlinked.
            if (GetDoorServices().MayUseDoors(&actor)) {
                if (ArePlayersTogetherAt(actor.GetPosition())) {
                    door->Use(&actor);
                } else {
                    // The hero remarks that the partner is missing.
                    cAudioOnVardoBroadcastEvent apart(&actor, 3);
                    Send(actor, apart, SOURCE_FILE, LINE_USE_DOOR_APART);
                }
            }
        } else if (!HasLinkedActor(status)) {
            const bool busy = status.IsInAnimState458() || status.IsInAnimStateSet21() || status.IsInAnimState870();
            if (cClothingDispenser* clothing = object->AsClothingDispenser()) {
                if (!prepare()) {
                    ReportTelemetry("ClothingUsed", actor.GetPosition(), target->GetName());
                    clothing->Use(&actor);
                }
            } else if (cItemDispenser* dispenser = object->AsItemDispenser()) {
                dispenser->Dispense(&actor);
            } else if (cMicroGame* booth = object->AsMicroGame()) {
                // The preparation stands last in the condition because it can write a command and
                // put a prop down. Moved forward, it would turn the actor towards a booth that is
                // then refused.
                if (!busy && !status.IsCarryingState() && !status.IsInAnimStateSet162() && !prepare())
                    booth->TryActivate(actor);
            } else if (cSlotMachine* machine = object->AsSlotMachine()) {
                // CanPlay is asked first for the same reason: a machine that cannot be played must
                // not make the actor turn or empty its hands.
                if (machine->CanPlay() && !prepare()) machine->TryActivate(&actor);
            } else if (cSlotMachineHuge* huge = object->AsSlotMachineHuge()) {
                if (huge->CanPlay() && !prepare()) huge->TryActivate(&actor);
            } else if (cPawnShopDisplay* display = object->AsPawnShopDisplay()) {
                display->TryBuy(&actor);
            } else if (IsEngagementProp(*object)) {
                // The engagement byte of the actor controller is not kept: until it is, no engagement
                // already holds the actor.
                if (IsHostOrOfflineHere() && !busy) {
                    cPropEngagmentBroadcastEvent engage(target, &actor, 0);
                    Send(actor, engage, SOURCE_FILE, LINE_USE_ENGAGEMENT);
                }
            } else if (cVendingMachine* vending = object->AsVendingMachine()) {
                if (!prepare()) vending->Use(&actor);
            }
        }
        // The turn or put-down replaced the use in this frame, so the object's own use did not run
        // and the written command has to stand.
        if (took) {
            memory.mLastUseTime = now;
            // The used prop rests before it is offered again.
            target->mLastUseTime = now;
            return true;
        }
    }
    // Reached also when no object answered or the use was refused, so a fruitless press still
    // starts the repeat delay for both the actor and the target.
    memory.mLastUseTime = now;
    if (target != nullptr) target->mLastUseTime = now;
    memory.mUsePressTime = tOnFootPlayerMemory::UNSET_TIME;
    return wrote;
}

// ---- The story step ----

bool cPlayerAIOnFootLogic::HandleStoryAssembleStep(cGameActor& actor, tActorCommand& command) {
    // Steps 0 and 1 each play a script, and both end by setting the step to 2, which makes later
    // calls return false. A null pointer means there is no step to play.
    int32_t* step = Memory(actor).mStoryStep;
    if (step == nullptr || (*step != 0 && *step != 1)) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (*step == 0) {
        const COORD3& position = actor.GetPosition();
        // The request carries the actor's own position and heading, so this script plays where the
        // actor already stands. Step 1 uses a fixed spot instead.
        status.SetAnimRequest(437, nullptr, nullptr, 0, position.x, position.y, position.z, actor.GetHeading(), 0);
    } else {
        if (IsOnlineCoop() && status.mDowned) {
            // The story revives a downed player by itself: no reviver, no prop.
            cPlayerRevivalBroadcastEvent revival(nullptr, nullptr, &actor);
            Send(actor, revival, SOURCE_FILE, LINE_STORY_STEP);
        }
        status.SetAnimRequest(163, nullptr, nullptr, 0, 2.28f, -1.14f, 4.48f, -2.56f, 1u);
        // The cinematic plays from the world's origin; the cinematic manager keeps no start transform of
        // its own, so the identity it would be given is where it plays anyway.
        StartCinematic(actor, "male_case_6_4_assemble");
    }
    command.mType = GOAL_SCRIPT;
    // Reads the request that SetAnimRequest stored above, so it has to come after both branches.
    FillScriptFromRequest(status.mAnimRequest, command);
    *step = 2;
    return true;
}

// ---- Throwing the held prop ----

bool cPlayerAIOnFootLogic::HandleHeldPropThrow(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* held = status.GetHeldProp();
    // Weapon mode is required here, while HandleUseTarget uses objects only outside it, so the two
    // do not act on the same press.
    if (held == nullptr || !IsWeaponModeSet() || HasLinkedActor(status) || IsPhoneUp(status)) return false;
    cDynamicPropExtension* object = held->GetExtension();
    // Guns are not thrown, with one named exception.
    if (object != nullptr && object->AsGun() != nullptr && !IsNamed(held, "PitchForkShotgun")) return false;
    // The AI manager's actor flags and the attack locks are not kept yet: none holds the throw. The
    // pick-up records carry no throw byte, so every portable prop may be thrown.
    if (actor.IsRemote() || status.IsInAnimStateSet305() || actor.HasActiveAnimEvent(EVENT_THROW_BLOCK)) return false;
    const bool throwA = IsActionPressed(actor, ACTION_THROW, true);
    const bool throwB = IsActionPressed(actor, ACTION_THROW_RIGHT, true);
    bool normal = throwA || throwB;
    // In this minigame two more actions also count as the normal throw.
    if (ActiveMiniGame() == 0) {
        const bool gallery = IsActionPressed(actor, ACTION_GALLERY_THROW, true);
        const bool quick = IsActionPressed(actor, ACTION_QUICK_ATTACK, true);
        normal = normal || gallery || quick;
    }
    // The button alone is not enough: the analog value must also be above the threshold, so a
    // light pull does not aim.
    const bool aim = !actor.HasActiveAnimEvent(EVENT_AIM_THROW_BLOCK) &&
                     IsActionPressed(actor, ACTION_CHARGED_THROW, false) && GetSlotValueA(actor) > THROW_AIM_ANALOG;
    const bool alternate = IsActionPressed(actor, ACTION_SPRAY, false);
    // The item definitions have no special-throw record, and the behaviours report no secondary mode
    // nor charge yet: those outcomes never come.
    int32_t outcome = THROW_IDLE;
    // The alternate wins over aiming, and aiming over the normal throw. With both the alternate
    // and aim active, a golf club gets THROW_NORMAL from this branch, not the golf throw. The two
    // bows skip the branch, so aim and normal still work for them while the alternate is held.
    if (alternate && !IsNamed(held, "BowandArrow") && !IsNamed(held, "BowandArrow_explosive")) {
        const bool launcher = IsNamed(held, "FireworksBazooka") || IsNamed(held, "FireworksBazooka_reward") ||
                              IsNamed(held, "GemBlower");
        outcome = launcher ? THROW_ALTERNATE : THROW_NORMAL;
    } else if (aim) {
        outcome = IsNamed(held, "GolfClub") ? THROW_GOLF : IsNamed(held, "BowlingBall") ? THROW_BOWLING : THROW_NORMAL;
    } else if (normal) {
        outcome = THROW_NORMAL;
    }
    // From here a command is written on every call, button or not. With nothing pressed it is the
    // idle outcome, so this handler keeps the frame for as long as its refusals pass.
    command.mType = GOAL_THROW;
    command.mThrow.mProp = held;
    // The throw heading comes from the camera, not from the way the body faces.
    command.mThrow.mHeading = PlayerFaceHeading(actor);
    command.mThrow.mSetHeading = true;
    // The throw goal's kinds: quick (the special), charge (golf), quick charge (bowling) and spray (the
    // alternate); the idle holds the prop ready.
    command.mThrow.mCatch = outcome == THROW_IDLE;
    // No more than one kind is set. THROW_NORMAL matches none of them, so a plain throw shows as
    // all four kinds and the catch flag false.
    command.mThrow.mKinds[0] = outcome == THROW_SPECIAL;
    command.mThrow.mKinds[1] = outcome == THROW_GOLF;
    command.mThrow.mKinds[2] = outcome == THROW_BOWLING;
    command.mThrow.mKinds[3] = outcome == THROW_ALTERNATE;
    Memory(actor).mThrowOutcome = outcome;
    return true;
}

// ---- Reviving a partner ----

bool cPlayerAIOnFootLogic::HandleRevivePartner(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (IsPhoneUp(status)) return false;
    cGameActor* partner = status.FindNearbyPlayerWithFlag();
    // The null test must come first, as the partner's status is read right after it. A nearby
    // player who is not down is ignored.
    if (partner == nullptr || !partner->GetStatusInfo().mDowned) return false;
    if (!status.IsInFrontOf(partner) || !HasInteractiveHeldProp(actor)) return false;
    // The press counts only if the main animation can move to state 150. Otherwise nothing is sent
    // and the frame is left free.
    if (!IsActionPressed(actor, ACTION_REVIVE, true) || !MainHasTransition(actor, 150)) return false;
    WriteStand(command, Memory(actor));
    // The partner's state is not changed here. The event carries the reviver, the held prop and
    // the partner, while the actor is only told to stand.
    cPlayerRevivalBroadcastEvent revival(&actor, status.GetHeldProp(), partner);
    Send(actor, revival, SOURCE_FILE, LINE_REVIVE);
    return true;
}

// ---- The inventory ----

bool cPlayerAIOnFootLogic::HandleInventorySwitch(cGameActor& actor, tActorCommand&) {
    // Works through events alone and returns false on every path, so the unnamed command is never
    // written and the switch does not claim the frame.
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (HasLinkedActor(status)) return false;
    cDynamicProp* held = status.GetHeldProp();
    if (status.mGrapple.IsHoldingUpdatingZombie() && IsNamed(held, "Auger")) return false;
    // The minigame arena's level is not told apart from the others yet: the switch works in every level.
    if (!IsActionPressed(actor, ACTION_HIDE_ITEMS, true) || !CanUseInventory(actor)) return false;
    bool sent = false;
    auto send = [&](cDynamicProp* prop, int32_t kind, int32_t line) {
        cPlayerAttachToObjectDataBroadcastEvent event;
        event.Set(&actor, prop, kind, true);
        Send(actor, event, SOURCE_FILE, line);
        sent = true;
    };
    if (IsPhoneUp(status)) {
        if (Now() - GetPhoneChangeTime() >= PHONE_HANG_UP_SECONDS) HangUpPhone(actor);
    } else if (held != nullptr) {
        // Storing needs both a free slot and a prop that is a pick-up candidate. A candidate with
        // all slots full is dropped, and so is any other prop even when a slot is free.
        if (HasFreeInventorySlot(actor) && IsPickupCandidate(held))
            send(held, INVENTORY_STORE, LINE_INVENTORY_STORE);
        else
            send(held, INVENTORY_DROP, LINE_INVENTORY_DROP);
    } else if (cDynamicProp* stowed = StowedCurrentItem(actor)) {
        send(stowed, INVENTORY_TAKE_OUT, LINE_INVENTORY_TAKE_OUT);
    }
    // The timer restarts only when an event went out. A press with empty hands and nothing stowed
    // leaves it running.
    if (sent) status.mInventory.mCycleTimer = 0.0f;
    return false;
}

bool cPlayerAIOnFootLogic::HandleDropForItem(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (HasLinkedActor(status) || IsPhoneUp(status) || ActiveMiniGame() != cMiniGameManager::MINIGAME_NONE) return false;
    cDynamicProp* held = status.GetHeldProp();
    // State set 305 blocks the drop except with the Auger in hand. State 870 blocks it for every
    // prop, the Auger included.
    if ((status.IsInAnimStateSet305() && !IsNamed(held, "Auger")) || status.IsInAnimState870()) return false;
    tOnFootPlayerMemory& memory = Memory(actor);
    const float now = Now();
    if (IsActionPressed(actor, ACTION_DROP_ITEM, true) && CanUseInventory(actor)) memory.mItemPressTime = now;
    if (memory.mItemPressTime < 0.0f || now - memory.mItemPressTime > ITEM_PRESS_SECONDS) return false;
    // Asked again although the press was already checked, because the press may be from an earlier
    // frame and the inventory may have become unusable since.
    if (held == nullptr || !CanUseInventory(actor)) return false;
    // The prop the missions keep for the player stays in the hands.
    const cAIManager* ai = AIOf(mContext.mScene);
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions != nullptr && held == missions->GetPlayerProp(actor.GetPlayerIndex())) return false;
    // The flag is true here, where PrepareToUse passes false for the same step. The command is
    // written even when no clear place was found, so true can be returned without testing the
    // result.
    PutDownProp(actor, command, held, true);
    return true;
}

// ---- Picking up and putting down ----

bool cPlayerAIOnFootLogic::HandlePickUp(cGameActor& actor, tActorCommand& command) {
    // Has two parts. With a target that can be picked up, a press starts the pick-up, perhaps
    // after a turn or a put-down. Without one, only a turn begun earlier is carried on, or a
    // two-handed prop put down.
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t minigame = ActiveMiniGame();
    if (HasLinkedActor(status) || IsPhoneUp(status) || minigame == 4 || minigame == 10) return false;
    if (MainState(actor, false) == 600 || status.IsInAnimStateSet305()) return false;
    tOnFootPlayerMemory& memory = Memory(actor);
    // While state 458 plays and its window has not opened, the actor is held standing, which also
    // keeps a new press from being read.
    if (status.IsInAnimState458() && !actor.HasActiveAnimEvent(EVENT_PICK_UP_WINDOW)) {
        WriteStand(command, memory);
        return true;
    }
    const float now = Now();
    cDynamicProp* target = status.mUseTarget;
    cDynamicProp* held = status.GetHeldProp();
    // Replaces whatever command was written before it. The prop goes straight ahead as a unit
    // direction, without the clearance rays of PutDownProp. Renewing the press time keeps the
    // press pending while the hands are emptied. Both callers make sure that something is held.
    auto putDownForPickUp = [&]() {
        command.mType = GOAL_PUTDOWN;
        command.mPutDown.mTarget = held;
        const float heading = actor.GetHeading();
        command.mPutDown.mDirection = COORD3(std::sin(heading), 0.0f, std::cos(heading));
        command.mPutDown.mByte = true;
        memory.mPickUpPressTime = now;
        memory.mDropForPickUp = true;
    };
    // The prop already in the hands is excluded, or the actor would try to pick up what it
    // carries.
    if (target != nullptr && target != held && CanBePickedUp(target)) {
        if (IsActionPressed(actor, ACTION_PICK_UP, true) && !IsActionHeld(actor, ACTION_UNARMED_B))
            memory.mPickUpPressTime = now;
        // The press holds for a second, so a press made while the actor turns still picks up.
        if (memory.mPickUpPressTime < 0.0f || now - memory.mPickUpPressTime > PICK_UP_PRESS_SECONDS) return false;
        if (!MainHasTransition(actor, 458) && !status.IsInAnimStateSet467() && !status.IsInAnimStateSet53())
            return false;
        memory.mHold = false;
        memory.mPickUpAngle = -1.0f;
        const COORD3 at = PositionOf(*target);
        const COORD3& position = actor.GetPosition();
        // Starts at the prop's position, gives way to the middle of the physics box, and then to
        // node 4 of the model when that exists and the prop is ready. It decides only the height
        // class; the direction and the turn use the prop's position.
        COORD3 reference = at;
        if (const cPhysicsObject* body = target->GetPhysicsObject()) {
            float box[6] = {};
            body->GetAabb(box, 0.05f);
            reference = COORD3(0.5f * (box[0] + box[3]), 0.5f * (box[1] + box[4]), 0.5f * (box[2] + box[5]));
        }
        if (target->FindModelNode(4, cProp::ANY_NAME) != nullptr && target->IsReady())
            reference = target->GetNodeWorldPosition(4, cProp::ANY_NAME);
        // The item definitions do not say which props are picked up from the middle: the class starts
        // at the floor's.
        int32_t heightClass = 0;
        const float above = reference.y - position.y;
        // The higher limit is tested first, since a prop above it is normally above the lower one
        // as well. The tests are strict, so a prop exactly at PICK_UP_HIGH does not get class 2.
        if (above > PICK_UP_HIGH)
            heightClass = 2;
        else if (above > PICK_UP_MIDDLE)
            heightClass = 1;
        COORD3 direction(at.x - position.x, at.y - position.y, at.z - position.z);
        const float length = std::sqrt(direction.LengthSquared());
        // A prop at the actor's exact position keeps a zero direction, which avoids a division by
        // zero. An offset of (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
        if (length > 0.0f) direction = COORD3(direction.x / length, direction.y / length, direction.z / length);
        // Written before the checks that follow, which may replace it with a turn or a put-down.
        // From here on every path returns true.
        command.mType = GOAL_PICKUP;
        command.mPickup.mTarget = target;
        command.mPickup.mDirection = direction;
        command.mPickup.mWord = heightClass;
        cDynamicPropExtension* object = target->GetExtension();
        // Clothing is picked up without turning first and without emptying the hands.
        if (object != nullptr && object->AsClothing() != nullptr) return true;
        if (!status.IsInAnimState458() && !status.IsInAnimStateSet53() && TryTurnToFace(actor, command, at, false)) {
            memory.mPickUpPressTime = now;
            // The point is kept so that the turn can go on in later frames even if the interaction
            // target is gone by then.
            memory.mPickPoint = at;
            memory.mTurnToPick = true;
            return true;
        }
        if (held != nullptr && IsTwoHandedCarry(held)) {
            // Both hands are taken: the carried prop goes down first.
            putDownForPickUp();
            memory.mTurnToPick = true;
            return true;
        }
        if (held != nullptr) {
            // A held prop that can be stored gives false. Otherwise the flag is true only when the
            // new target is not a pick-up candidate.
            const bool drop = HasFreeInventorySlot(actor) && IsPickupCandidate(held) ? false : !IsPickupCandidate(target);
            if (StowedCurrentItem(actor) != nullptr) status.mInventory.mReEquip = true;
            memory.mTurnToPick = false;
            // Sent only when something is held. With empty hands the pick-up command alone is
            // enough.
            cPrepForPlayerPropAttachmentBroadcastEvent prepare(&actor, target, drop);
            Send(actor, prepare, SOURCE_FILE, LINE_PICK_UP);
        }
        return true;
    }
    bool result = false;
    if (memory.mTurnToPick && !status.IsInAnimState458()) {
        // Leaving state set 467 ends the turn, so the remembered point must not steer the actor
        // any longer.
        if (!status.IsInAnimStateSet467()) {
            memory.mTurnToPick = false;
            return false;
        }
        if (TryTurnToFace(actor, command, memory.mPickPoint, false)) {
            // Renewed on each frame of the turn, so a long turn does not let the press run out
            // before the pick-up.
            memory.mPickUpPressTime = now;
            result = true;
        }
    }
    if (!result && status.IsInAnimStateSet53() && held != nullptr && IsTwoHandedCarry(held)) {
        putDownForPickUp();
        return true;
    }
    // Facing the point already, or having no turn under way, clears the flag, so a stale pick
    // point is not taken up again.
    if (!result) memory.mTurnToPick = false;
    return result;
}
