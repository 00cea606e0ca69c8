/*
 * Turns a player's input and state into one actor command per frame while the player is on foot.
 * PreStep first leaves requests in the status info, such as a grab or a chosen skill move, which
 * later logic answers. Step then offers the frame to the rows of CHAIN in order; the first handler
 * to return true has filled the command, and the last row takes whatever is left. Finish runs
 * after that on each path and may add an upper-body reaction and withdraw the command's
 * permission. What must last between frames sits in a tOnFootPlayerMemory per player index, shared
 * by the rows, so a row can start something that another row continues or cancels.
 */
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/playerai/playeraiusedproplogic.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/animstatesets.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/fe/feinputowner.h"

namespace {

// Stands for the absence of a state: the controller lookups below return it when the actor lacks
// that controller, and a melee action whose desired state equals it names no state to enter. It
// lies outside the state numbers the rows compare against, so a missing controller matches none of
// them.
constexpr int32_t NO_STATE = 891;
// The pike: planting, shuffling round the ring, and the miss of a plant outside every drop point.
constexpr int32_t PIKE_PLANT_STATE = 463;
constexpr int32_t PIKE_MISS_STATE = 464;
constexpr int32_t PIKE_SHUFFLE_STATE = 465;

// The states in which a turning player is held to the turn limit, besides the set of 298 and the
// grapples; 642 and 643 only while their turn event plays.
constexpr animstatesets::tAnimStateSet TURN_LIMITED_STATES = animstatesets::tAnimStateSet{
    298, 299, 300, 302, 303, 636, 647, 650, 651, 656, 657, 726, 730, 871, 877, 878};
constexpr uint32_t EVENT_TURN_LIMITED = 1884839833u;

bool InState(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (s == state) return true;
    return false;
}

}  // namespace

// Returns the heading to use this frame, not a difference. Without the limit a carrying player
// keeps the present heading and any other player snaps to the desired one. The result is not
// wrapped again, so it can pass PI: from 3.1 towards -3.1 the short way is about +0.08, which
// gives about 3.18. That does no harm to a caller that takes its sine and cosine.
float LimitPlayerTurn(float actorHeading, float desiredHeading, float scale, float dt, bool limited, bool carrying) {
    float difference = WrapTurnAngle(desiredHeading - actorHeading);
    if (!limited) return carrying ? actorHeading : desiredHeading;
    // The rate below divides by the step, so a frame without elapsed time takes the desired
    // heading at once.
    if (dt <= 0.0f) return desiredHeading;
    const float m = std::fabs(difference);
    // The rate is the speed needed to finish the whole turn within this frame, so a larger
    // remaining angle also earns a larger allowance. Below the cap the allowance grows with the
    // square of the scaled rate; from the cap on it is a fixed speed.
    const float rate = m / dt;
    float limit;
    if (rate >= cPlayerAIOnFootLogic::TURN_RATE_CAP) {
        limit = dt * cPlayerAIOnFootLogic::TURN_LIMIT_AT_CAP;
    } else {
        const float o = rate * cPlayerAIOnFootLogic::TURN_RATE_SCALE;
        limit = dt * (cPlayerAIOnFootLogic::TURN_LIMIT_BASE + cPlayerAIOnFootLogic::TURN_LIMIT_GAIN * o * o);
    }
    // The clamp keeps the sign, so the player turns the short way. With a difference of -0.5, a
    // limit of 0.1 and a scale of 1 the heading moves by -0.1; with a scale of 2 it moves by -0.2.
    if (m > limit * scale) difference = difference < 0.0f ? -limit * scale : limit * scale;
    return actorHeading + difference;
}

// The rows in chain order. Rows 3, 4, 16, 17, 24, 25, 27, 28 and 30 are the object handlers (using,
// the story step, the phone, throwing, guns, reviving, the inventory and picking up), which stand in
// below until they are built.
const cPlayerAIOnFootLogic::tChainRow cPlayerAIOnFootLogic::CHAIN[NUM_CHAIN_ROWS] = {
    {1, "QueuedAction", &cPlayerAIOnFootLogic::RowQueuedAction},
    {2, "GrappleRelease", &cPlayerAIOnFootLogic::HandleGrappleRelease},
    {3, "UseTarget", &cPlayerAIOnFootLogic::HandleUseTarget},
    {4, "StoryAssembleStep", &cPlayerAIOnFootLogic::HandleStoryAssembleStep},
    {5, "OnFootStep", &cPlayerAIOnFootLogic::OnFootStep},
    {6, "DownedCall", &cPlayerAIOnFootLogic::HandleDownedCall},
    {7, "Health", &cPlayerAIOnFootLogic::RowHealth},
    {8, "HeldPropMount", &cPlayerAIOnFootLogic::HandleHeldPropMount},
    {9, "GrappleStruggle", &cPlayerAIOnFootLogic::HandleGrappleStruggle},
    {10, "TurnWithValue", &cPlayerAIOnFootLogic::HandleTurnWithValue},
    {11, "PikeZone", &cPlayerAIOnFootLogic::HandlePikeZone},
    {12, "TimedReaction", &cPlayerAIOnFootLogic::HandleTimedReaction},
    {13, "QuickAttackSpecialLong", &cPlayerAIOnFootLogic::HandleQuickAttackSpecialLong},
    {14, "QuickAttackSpecialShort", &cPlayerAIOnFootLogic::HandleQuickAttackSpecialShort},
    {15, "HeldPropAction", &cPlayerAIOnFootLogic::HandleHeldPropAction},
    {16, "Phone", &cPlayerAIOnFootLogic::HandlePhone},
    {17, "HeldPropThrow", &cPlayerAIOnFootLogic::HandleHeldPropThrow},
    {18, "EventReaction", &cPlayerAIOnFootLogic::HandleEventReaction},
    {19, "MeleeMove", &cPlayerAIOnFootLogic::RowMeleeMove},
    {20, "UnarmedMove", &cPlayerAIOnFootLogic::HandleUnarmedMove},
    {21, "OutfitMove", &cPlayerAIOnFootLogic::HandleOutfitMove},
    {22, "InterfaceAction", &cPlayerAIOnFootLogic::RowInterfaceAction},
    {23, "Dodge", &cPlayerAIOnFootLogic::HandleDodge},
    {24, "Gun", &cPlayerAIOnFootLogic::HandleGun},
    {25, "RevivePartner", &cPlayerAIOnFootLogic::HandleRevivePartner},
    {26, "HatTrickButton", &cPlayerAIOnFootLogic::HandleHatTrickButton},
    {27, "InventorySwitch", &cPlayerAIOnFootLogic::HandleInventorySwitch},
    {28, "DropForItem", &cPlayerAIOnFootLogic::HandleDropForItem},
    {29, "TouchPickUps", &cPlayerAIOnFootLogic::RowTouchPickUps},
    {30, "PickUp", &cPlayerAIOnFootLogic::HandlePickUp},
    {31, "RecoverStance", &cPlayerAIOnFootLogic::HandleRecoverStance},
    {32, "Move", &cPlayerAIOnFootLogic::HandleMove},
    {33, "ScriptedState", &cPlayerAIOnFootLogic::HandleScriptedState},
    {34, "Default", &cPlayerAIOnFootLogic::RowDefault},
};

// The shared step gets its own context with this scene. It serves as row 5 of the chain through
// OnFootStep.
cPlayerAIOnFootLogic::cPlayerAIOnFootLogic(cScene* scene, int32_t id)
    : cPlayerAIStandInLogic(scene, id), mSharedStep(tAILogicContext{scene, nullptr}) {}

// Clears the records of the four indexed players. The scratch record needs no clearing here
// because Memory renews it on each lookup.
void cPlayerAIOnFootLogic::Reset() {
    cPlayerAIStandInLogic::Reset();
    mPhoneChangeTime = 0.0f;
    for (tOnFootPlayerMemory& memory : mMemory) memory = tOnFootPlayerMemory{};
}

// Indices 0 to 3 get a lasting record. For any other index each call wipes the scratch record
// first, so nothing a row stores there survives until the next lookup, and a reference taken
// earlier sees the wiped values.
tOnFootPlayerMemory& cPlayerAIOnFootLogic::Memory(const cGameActor& actor) {
    const int32_t index = actor.GetPlayerIndex();
    if (index >= 0 && index < 4) return mMemory[index];
    // An actor without a player index gets a scratch record that the next such actor overwrites.
    mNoPlayerMemory = tOnFootPlayerMemory{};
    return mNoPlayerMemory;
}

// Must run before Step for the same frame, because HandleOutfitMove reads the move id written
// here. The aim toggle comes before the early return, so the player can still leave the aim while
// the weapon mode is set.
void cPlayerAIOnFootLogic::PreStep(cGameActor* actor) {
    ++mPreStepCount;
    if (actor == nullptr) return;
    // The aim is the local player's: only a player at this machine's controls asks for it.
    if (actor->mControllerIndex >= 0 && IsActionPressed(*actor, ACTION_ALT_WEAPON_VIEW, false))
        SetWeaponAimActive(!IsWeaponAimActive());
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // With a station in use or the weapon mode set, the move id keeps its old value.
    // HandleOutfitMove refuses in both of these cases, so the old value starts nothing there.
    if (HasStationReference(status) || IsWeaponModeSet()) return;
    // A use press at a pushable the actor may take becomes the grab request the pushable logic
    // answers within its second.
    cDynamicProp* target = status.mUseTarget;
    cDynamicPropExtension* extension = target != nullptr ? target->GetExtension() : nullptr;
    cPushable* pushable = extension != nullptr ? extension->AsPushable() : nullptr;
    // The pushable test comes first, so a press with some other target, or with none, is not asked
    // for here and stays available to other readers of the button.
    if (pushable != nullptr && IsActionPressed(*actor, ACTION_PICK_UP, true) &&
        !cPlayerAIPushableLogic::IsGrabBlockedFor(*actor) && pushable->CanGrab(*actor)) {
        status.mGrab.mSet = true;
        status.mGrab.mTime = Now();
        status.mGrab.mTarget = tPropHandle::Of(target);
    }
    // The face buttons' move: the unarmed and outfit rows start what this leaves in the status info.
    // A press is seen for one frame only, so the choice outlives it a little.
    int32_t move = ChooseSkillMove(*actor);
    const float now = Now();
    // Only a fresh choice stamps the time; a choice carried over does not renew it, so it runs
    // out. Chosen at 10.0 with a hold of 0.2, the move is still reported at 10.1 and gone at 10.2.
    // State 60 uses a hold length of its own.
    if (move == cHumanStatusInfo::NO_SKILL_MOVE) {
        const float hold = status.GetCurrentAnimState() == 60 ? MOVE_CHOICE_HOLD_STATE_60 : MOVE_CHOICE_HOLD;
        if (now - status.mRequestedMoveTime < hold) move = status.mRequestedMoveId;
    } else {
        status.mRequestedMoveTime = now;
    }
    status.mRequestedMoveId = move;
}

// One button serves two purposes: it skips a running cinematic, or opens the pause menu when there
// is none. The skip command alone can end a cinematic but does not open the menu.
void cPlayerAIOnFootLogic::HandlePauseButton(cGameActor* actor) {
    if (actor == nullptr || actor->mControllerIndex < 0) return;
    // An urgent call on the phone keeps the button for itself.
    if (IsPhoneUp(actor->GetStatusInfo()) && PhoneCalls().mActiveQueueLevel == 3) return;
    const bool pause = IsActionPressed(*actor, ACTION_PAUSE, true);
    if (!pause && !IsSkipCommandDown(*actor)) return;
    cScene* scene = SceneFor(*actor);
    cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    const cCinematic* current = cinematics != nullptr ? cinematics->GetCurrentCinematic() : nullptr;
    if (current != nullptr) {
        // A cinematic that can't be skipped still uses up the press, so the pause menu does not
        // open over it.
        if (!current->mSkippable) return;
        // A station's cinematic ends where it stands; every other one ends on every machine.
        if (current->mExclusive || actor->GetStatusInfo().mComboStation.Get() == nullptr)
            cinematics->RequestSkip();
        else
            cinematics->SkipCinematic();
        return;
    }
    // While the front end owns the input, the menu is already handling the player's buttons, so a
    // second request is not raised.
    if (pause && !IsFrontEndHoldingInput()) NotifyOpenPauseMenu(*actor);
}

bool cPlayerAIOnFootLogic::IsSkipCommandDown(const cGameActor& actor) const {
    return cController::GetDigital(COMMAND_SKIP_CINEMATIC, actor.mControllerIndex);
}

bool cPlayerAIOnFootLogic::IsFrontEndHoldingInput() const { return cFEInputOwner::OwnsInput(); }

// The menu is not opened here. The AI manager is told which actor asked, and without a scene or a
// manager the request is dropped.
void cPlayerAIOnFootLogic::NotifyOpenPauseMenu(cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->NotifyOpenPauseMenu(&actor);
}

// ---- The world ----

namespace {
cPlayerInterface* InterfaceOf(cScene* scene) { return scene != nullptr ? scene->GetPlayerInterface() : nullptr; }
}  // namespace

// Without a scene or a player interface there is no input, and the answer is false. The consume
// flag matters to the chain: a row that asks with it set can take the press away from the rows
// after it, even if it then declines the frame.
bool cPlayerAIOnFootLogic::IsActionPressed(const cGameActor& actor, int32_t action, bool consume) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr && input->IsActionPressed(&actor, action, consume);
}

// Reads the action's present flag, not a press, so it stays true for as long as the flag is set.
// Moves that last as long as a button is down use this one.
bool cPlayerAIOnFootLogic::IsActionHeld(const cGameActor& actor, int32_t action) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr && input->GetActionFlag(&actor, action) != 0;
}

int32_t cPlayerAIOnFootLogic::ChooseSkillMove(cGameActor& actor) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr ? input->ChooseSkillMove(&actor) : cHumanStatusInfo::NO_SKILL_MOVE;
}

// The offset is written only on success, so a caller's starting value survives a false return.
// Callers turn it into a heading with atan2(x, z), in which heading 0 points along +z: an offset
// of (1, 0, 0) gives PI / 2.
bool cPlayerAIOnFootLogic::GetTargetA(const cGameActor& actor, COORD3& offset, float& weight) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    float out[3] = {};
    if (input == nullptr || !input->GetTargetA(&actor, out, &weight)) return false;
    offset = COORD3{out[0], out[1], out[2]};
    return true;
}

// The same contract as GetTargetA for the second target. HandleMove and HandleDodge steer by this
// one, while the attacks aim by the first.
bool cPlayerAIOnFootLogic::GetTargetB(const cGameActor& actor, COORD3& offset, float& weight) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    float out[3] = {};
    if (input == nullptr || !input->GetTargetB(&actor, out, &weight)) return false;
    offset = COORD3{out[0], out[1], out[2]};
    return true;
}

float cPlayerAIOnFootLogic::GetSlotValueA(const cGameActor& actor) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr ? input->GetSlotValueA(&actor) : 0.0f;
}

float cPlayerAIOnFootLogic::GetSlotValueB(const cGameActor& actor) {
    cPlayerInterface* input = InterfaceOf(SceneFor(actor));
    return input != nullptr ? input->GetSlotValueB(&actor) : 0.0f;
}

void cPlayerAIOnFootLogic::ClearActionTime(const cGameActor& actor, int32_t action) {
    if (cPlayerInterface* input = InterfaceOf(SceneFor(actor))) input->ClearActionTime(&actor, action);
}

// Without a scene the time stands at 0, so the age tests in the rows see no time passing.
float cPlayerAIOnFootLogic::Now() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Falls back to the nominal frame length so that the turn limit and the near-zombie timer still
// have a step to work with when there is no scene.
float cPlayerAIOnFootLogic::FrameStep() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetFrameTime() : tActorCommand::FRAME_SECONDS;
}

// This is the weapon manager's aim mode, a separate value from the AI manager's flag that
// IsWeaponAimActive reads. Most rows here test the mode; the flag serves the toggle in PreStep and
// the chained melee kinds. The cast relies on the member in that slot being the weapon manager.
bool cPlayerAIOnFootLogic::IsWeaponModeSet() const {
    const cScene* scene = mContext.mScene;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr && weapons->GetAimMode() != 0;
}

bool cPlayerAIOnFootLogic::IsWeaponAimActive() const {
    const cScene* scene = mContext.mScene;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr && ai->IsWeaponAimActive();
}

// Without an AI manager the request is dropped before the log line, so a logged request is one
// that was passed on.
void cPlayerAIOnFootLogic::SetWeaponAimActive(bool active) {
    cScene* scene = mContext.mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    ai->SetWeaponAimActive(active);
    dbLog("[WEAPONS] Aim asked: %d\n", active ? 1 : 0);
}

bool cPlayerAIOnFootLogic::MayWalk() const {
    const cScene* scene = mContext.mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // The shooting gallery (arena minigame 0) holds the player where it stands. The game flow's play
    // states are not built: until then every frame is a play frame.
    return minigames == nullptr || minigames->GetCurrentMiniGame() != 0;
}

bool cPlayerAIOnFootLogic::HasAbility(const cGameActor& actor, int32_t ability) const {
    // The player data tracker's abilities are not built: until then every ability is unlocked, as its
    // unlock-all switch would have it.
    (void)actor;
    (void)ability;
    return true;
}

const cZombieManager* cPlayerAIOnFootLogic::Zombies() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetZombieManager() : nullptr;
}

int32_t cPlayerAIOnFootLogic::OperatedObjectKind(const cGameActor& actor) {
    return GetOperatedObjectKind(actor.GetStatusInfo());
}

int32_t cPlayerAIOnFootLogic::HeldPropPhysicsKind(const cGameActor& actor) {
    (void)actor;
    return 0;
}

namespace {

// The held item: the status's own record, else the item of the prop in the hands.
const cBaseItem* HeldItemOf(const cHumanStatusInfo& status) {
    // The status's own record wins when both exist, so a prop's item definition counts only if the
    // status names no item.
    if (status.mHeldItem != nullptr) return status.mHeldItem;
    const cDynamicProp* held = status.GetHeldProp();
    return held != nullptr ? held->mItemDef : nullptr;
}

}  // namespace

tMeleeProposal cPlayerAIOnFootLogic::ProposeMeleeAction(const cGameActor& actor) {
    // The held weapon's definition picks the action its pressed buttons ask for.
    const cBaseItem* item = HeldItemOf(actor.GetStatusInfo());
    const auto* weapon = item != nullptr && item->IsA("cPlayerWeaponItem") ? static_cast<const cPlayerWeaponItem*>(item)
                                                                           : nullptr;
    // Anything but a player weapon yields an empty proposal, which the melee row reads as no move
    // asked for.
    if (weapon == nullptr) return {};
    tMeleeProposal proposal;
    proposal.mIndex = weapon->ChooseAction(const_cast<cGameActor*>(&actor));
    proposal.mAction = proposal.mIndex >= 0 ? GetItemAction(weapon, proposal.mIndex) : nullptr;
    // Keeps index and action in step: if index 5 is chosen but the item has no action there, the
    // index goes back to -1. The melee row tests the index alone in states 158 to 161, so a
    // leftover index would let it through.
    if (proposal.mAction == nullptr) proposal.mIndex = -1;
    return proposal;
}

bool cPlayerAIOnFootLogic::HeldItemHasActions(const cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // Needs a prop in the hands as well as an item; a recorded item alone does not count. Action 0
    // stands for the whole list, so an item without a first action is taken to have none.
    return status.GetHeldProp() != nullptr && HeldItemOf(status) != nullptr &&
           GetItemAction(HeldItemOf(status), 0) != nullptr;
}

// ---- Small shared tests ----

int32_t cPlayerAIOnFootLogic::ExtraState(const cGameActor& actor) {
    // Reads the facial controller, whose states 856 to 861 the permission and the zombie reaction
    // depend on. An actor without that controller gets NO_STATE and so matches none of them.
    const cAnimStateController* facial = actor.GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER);
    return facial != nullptr ? facial->mCurrentState : NO_STATE;
}

// The desired state differs from the current one while a change is still pending. Callers that
// must catch a state from the moment it is requested check both.
int32_t cPlayerAIOnFootLogic::MainState(const cGameActor& actor, bool desired) {
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    if (main == nullptr) return NO_STATE;
    return desired ? main->mDesiredState : main->mCurrentState;
}

bool cPlayerAIOnFootLogic::HasLinkedActor(const cHumanStatusInfo& status) const {
    return status.mCarriedActor.Get() != nullptr;
}

bool cPlayerAIOnFootLogic::IsPhoneUp(const cHumanStatusInfo& status) const { return status.mOnPhone; }

// Any one of the three references counts. HandleMove does not use this test, because one kind of
// interaction prop still lets the player walk.
bool cPlayerAIOnFootLogic::HasStationReference(const cHumanStatusInfo& status) const {
    return status.mComboStation.Get() != nullptr || status.mSeat != nullptr || status.mInteractionProp != nullptr;
}

// Overwrites the kneel flag with the hold flag, so a row that wants the player to kneel regardless
// must set it after this call, as HandleRecoverStance does.
void cPlayerAIOnFootLogic::WriteStand(tActorCommand& command, const tOnFootPlayerMemory& memory) {
    command.mType = GOAL_IDLE;
    command.mIdle.mKneel = memory.mHold;
}

// Returns the heading after the limit, not a speed. It gathers the cases in which the turn is
// limited and leaves the arithmetic to LimitPlayerTurn. The carrying flag has an effect only when
// none of these cases applies, and then it freezes the heading.
float cPlayerAIOnFootLogic::PlayerTurnRate(const cGameActor& actor, float desiredHeading, float scale) const {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    const bool eventTurn = (state == 642 || state == 643) && actor.HasActiveAnimEvent(EVENT_TURN_LIMITED);
    // Checking the desired state too brings the limit in as soon as the change to 759 or 767 is
    // requested, not only once it is current.
    const bool controller = InState(MainState(actor, false), {759, 767}) || InState(MainState(actor, true), {759, 767});
    const bool limited = status.IsInAnimStateSet298() || TURN_LIMITED_STATES.Contains(state) || eventTurn ||
                         controller || status.IsInAnimStateSet305();
    return LimitPlayerTurn(actor.GetHeading(), desiredHeading, scale, FrameStep(), limited, status.IsCarryingState());
}

bool cPlayerAIOnFootLogic::PlayerStandStill(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    command.mType = GOAL_IDLE;
    command.mIdle.mForce = true;
    return true;
}

// ---- Execute ----

bool cPlayerAIOnFootLogic::Step(cGameActor* actorPointer, tActorCommand* commandPointer) {
    if (actorPointer == nullptr || commandPointer == nullptr) return false;
    cGameActor& actor = *actorPointer;
    tActorCommand& command = *commandPointer;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tOnFootPlayerMemory& memory = Memory(actor);
    // Row numbers start at 1, so 0 records that no row took the frame, which is what remains when
    // the hold below bypasses the chain.
    memory.mLastRow = 0;
    bool gun = false;
    // A held player in one of these states just stands. Skipping the chain also means that no row
    // gets to consume presses or change its memory in such a frame.
    if (status.IsInAnimStateSet37() && memory.mHold) {
        WriteStand(command, memory);
    } else {
        // The order is the priority. A handler that returns false may still have consumed a press,
        // dropped a request or cleared a melee action, so moving a row changes what later rows
        // see, not just who wins. RowDefault returns true in any case, so the walk ends with a
        // command written.
        for (const tChainRow& row : CHAIN) {
            if ((this->*row.mHandler)(actor, command)) {
                memory.mLastRow = row.mRow;
                break;
            }
        }
        gun = memory.mLastRow == 24;
    }
    Finish(actor, command, gun);
    return true;
}

void cPlayerAIOnFootLogic::Finish(cGameActor& actor, tActorCommand& command, bool gunTookFrame) {
    tOnFootPlayerMemory& memory = Memory(actor);
    // Any goal other than idle ends the stand-still mark; an idle frame leaves it as it was.
    if (command.mType != GOAL_IDLE) memory.mStandStill = false;
    const int32_t extra = ExtraState(actor);
    const int32_t state = actor.GetStatusInfo().GetCurrentAnimState();
    bool permission = true;
    // Needs both conditions: facial state 858 or 861 together with a body state from 754 to 769.
    // With 858 and body state 753 the permission stands, whereas 856, 859 and 860 remove it below
    // whatever the body does.
    if ((extra == 858 || extra == 861) && state >= 754 && state <= 769) permission = false;
    if (command.mType == GOAL_USE_GRENADE) permission = false;
    if (InState(extra, {856, 859, 860})) permission = false;
    // When the gun row has the frame the zombie reaction is not run, and facial state 857 does not
    // cost the permission. With 857 showing and any other row in charge, the permission falls even
    // if the reaction itself has ended.
    if (!gunTookFrame) {
        // The reaction writes its secondary command whether or not the permission already fell.
        const bool bump = HandleZombieBump(actor, command);
        if (bump || extra == 857) permission = false;
    }
    command.mPermission = permission ? 1 : 0;
}

// ---- Rows ----

bool cPlayerAIOnFootLogic::RowQueuedAction(cGameActor& actor, tActorCommand& command) {
    return ExecuteQueuedAction(&actor, &command);
}

bool cPlayerAIOnFootLogic::HandleGrappleRelease(cGameActor& actor, tActorCommand& command) {
    tOnFootPlayerMemory& memory = Memory(actor);
    if (!memory.mGrappleReleaseRequest) return false;
    // The request is cleared before the state test, so one that arrives in state 881 is dropped
    // and not kept for later.
    memory.mGrappleReleaseRequest = false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.GetCurrentAnimState() == 881) return false;
    WriteStand(command, memory);
    command.mIdle.mHoldRelease = true;
    // The grappled zombie is recorded in two places, and different rows read different ones, so
    // both must be cleared together.
    status.mGrappledZombie = nullptr;
    status.mGrapple.SetGrappledZombie(nullptr);
    return true;
}

bool cPlayerAIOnFootLogic::OnFootStep(cGameActor& actor, tActorCommand& command) {
    return mSharedStep.Execute(&actor, &command);
}

bool cPlayerAIOnFootLogic::HandleDownedCall(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // Applies to a downed player whose health has run out. The row stands before RowHealth because
    // that row takes every frame at zero health, and the call would otherwise never be heard.
    if (!status.mDowned || status.GetHealth() > 0.0f) return false;
    // The first pressed action in this order raises one event and ends the search, so a second
    // button pressed in the same frame is not asked for and adds no second call.
    for (int32_t action : {79, 80, 82, 81}) {
        if (!IsActionPressed(actor, action, true)) continue;
        command.mType = GOAL_DEAD;
        cAudioOnVardoBroadcastEvent event(&actor, 0);
        Send(actor, event, SOURCE_FILE, LINE_DOWNED_CALL);
        return true;
    }
    return false;
}

bool cPlayerAIOnFootLogic::RowHealth(cGameActor& actor, tActorCommand& command) {
    // Takes every frame at zero health or below, so the later rows can count on a living player
    // without testing for it.
    if (actor.GetStatusInfo().GetHealth() > 0.0f) return false;
    command.mType = GOAL_DEAD;
    return true;
}

// The held props' mount records, the pike minigame's zones, the timed and event reactions, the held
// items' special input and special action belong to the prop
// behaviours, the arena minigames and the item definitions, none of them built with these records:
// until then these rows never take the frame.
bool cPlayerAIOnFootLogic::HandleHeldPropMount(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandlePikeZone(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.IsInAnimStateSet316() || status.IsCarryingStateAlt()) return false;
    if (ActiveMiniGame() != cMiniGameManager::MINIGAME_PIKE) return false;
    const cScene* scene = mContext.mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    cMiniGameInterface* pike = minigames != nullptr ? minigames->GetMiniGameByType(cMiniGameManager::MINIGAME_PIKE) : nullptr;
    if (pike == nullptr) return false;
    // A press under way (the sequence, or the plant and shuffle states) holds the row, as does the
    // frame the planting miss ends.
    const int32_t state = status.GetCurrentAnimState();
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    const cAnimStateWorkspace* left = main != nullptr ? main->GetPreviousWorkspace() : nullptr;
    const bool leavingMiss = left != nullptr && left->mState == PIKE_MISS_STATE && state != PIKE_MISS_STATE;
    // Busy means that the plant is already under way. The row must then keep issuing the goal
    // without a new press, or a later row such as Move would take the player away in the middle of
    // it.
    const bool busy = pike->IsPikeInProgress() || state == PIKE_PLANT_STATE || state == PIKE_SHUFFLE_STATE;
    // The quick attack's button plants the pike.
    if (!busy && !leavingMiss && !IsActionPressed(actor, ACTION_QUICK_ATTACK, true)) return false;
    const int32_t player = actor.GetPlayerIndex();
    const int32_t zone = pike->FindPlayerZone(player);
    // The zone is started only at the beginning, not again while busy. Outside every zone nothing
    // is started, but the goal is still issued with the negative index, so a press there is
    // answered too.
    if (!busy && zone >= 0 && pike->IsPlayerActive(zone)) pike->StartPikeZone(zone, player);
    command.mType = GOAL_PLANTPIKE;
    command.mPlantPike.mPikeIndex = zone;
    return true;
}
bool cPlayerAIOnFootLogic::HandleTimedReaction(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleQuickAttackSpecialLong(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleQuickAttackSpecialShort(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleHeldPropAction(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleEventReaction(cGameActor&, tActorCommand&) { return false; }
// The hat trick's button: a press is remembered for a second; in the button's zone with zombies tagged
// it becomes the button press (its goal takes the zone object), without any the press only sounds.
bool cPlayerAIOnFootLogic::HandleHatTrickButton(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    const float now = Now();
    const cScene* scene = mContext.mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // Left null unless the hat trick is the active minigame, so the tagged test below fails by
    // itself in any other game.
    const cMiniGameInterface* hatTrick = ActiveMiniGame() == cMiniGameManager::MINIGAME_HATTRICK && minigames != nullptr
                                             ? minigames->GetMiniGameByType(cMiniGameManager::MINIGAME_HATTRICK)
                                             : nullptr;
    const cDynamicProp* zone = status.mMinigameZoneObject;
    const bool tagged = hatTrick != nullptr && hatTrick->GetTargetValue(0) != -1;
    if (IsActionPressed(actor, ACTION_HAT_TRICK_BUTTON, true)) {
        status.mButtonPressTime = now;
        if (hatTrick != nullptr && zone != nullptr && !tagged)
            cAudioManager::Instance().PostEventByName("MinigameHattrickButtonPressNoBuckets");
    }
    // A negative time means no press on record. A press at 20.0 made just outside the zone still
    // counts on entering at 20.6. The time is not cleared on success, so the goal is issued on
    // each frame until the press is too old or the zone or tags are gone.
    if (status.mButtonPressTime < 0.0f || now - status.mButtonPressTime > HAT_TRICK_PRESS_SECONDS) return false;
    if (zone == nullptr || !tagged) return false;
    command.mType = GOAL_BUTTON_PRESS;
    return true;
}
bool cPlayerAIOnFootLogic::HandleScriptedState(cGameActor&, tActorCommand&) { return false; }
// The AI manager's touch pick-ups only raise events; they never take the frame.
bool cPlayerAIOnFootLogic::RowTouchPickUps(cGameActor&, tActorCommand&) { return false; }

bool cPlayerAIOnFootLogic::HandleGrappleStruggle(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mButtonMinigame.mBlobStruggle) {
        // A grabbing blob holds the player while its game runs; once it has ended (won or lost) the
        // struggle is over.
        cScene* scene = actor.GetGameScene();
        const cBlobWiggleGameInterface* blob = scene != nullptr ? scene->GetBlobWiggleGameInterface() : nullptr;
        // The game must belong to this very actor; a blob game running for another player does not
        // hold this one.
        if (blob != nullptr && blob->GetActor() == &actor && blob->IsRunning()) {
            WriteStand(command, Memory(actor));
            command.mIdle.mBump = true;
            return true;
        }
        // Clearing the flag lets this same frame go on to the ordinary grapple test, and later
        // frames skip the lookup of the game.
        status.mButtonMinigame.mBlobStruggle = false;
    }
    if (!status.IsInAnimStateSet305()) return false;
    // A held button is enough and any one of the range will do. Without one the row declines and
    // the rows below get the frame.
    for (int32_t action = ACTION_STRUGGLE_FIRST; action <= ACTION_STRUGGLE_LAST; ++action) {
        if (!IsActionHeld(actor, action)) continue;
        WriteStand(command, Memory(actor));
        command.mIdle.mBump = true;
        return true;
    }
    return false;
}

bool cPlayerAIOnFootLogic::HandleTurnWithValue(cGameActor& actor, tActorCommand& command) {
    const tOnFootPlayerMemory& memory = Memory(actor);
    if (memory.mTurnValue == 0) return false;
    command.mType = GOAL_HOLDZOMBIE;
    command.mHoldZombie.mActive = memory.mTurnValue;
    // The heading is set relative to the present one on each frame, so the player keeps turning
    // while the value is off centre. A slot value of 0 holds the heading, 0.5 lowers it by half a
    // step and -0.5 raises it by half a step.
    command.mHoldZombie.mHeading = actor.GetHeading() - TURN_VALUE_STEP * GetSlotValueA(actor);
    command.mHoldZombie.mHoldStage = 0;
    return true;
}

bool cPlayerAIOnFootLogic::RowMeleeMove(cGameActor& actor, tActorCommand& command) {
    return HandleMeleeMove(actor, command, false);
}

// Shared gate of the melee row. It is more than a plain query, since it asks for the call-out
// press with the consume flag set, so call it once per decision.
bool cPlayerAIOnFootLogic::CanMelee(cGameActor& actor) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mLinkedObject != nullptr || IsPhoneUp(status)) return false;
    // In the states of set 23 the first test already fails, so the call-out press is not asked for
    // and does not interrupt the move under way.
    if (!status.IsInAnimStateSet23() && IsActionPressed(actor, ACTION_CALL_OUT, true)) return false;
    if (status.IsInAnimStateSet21() || Memory(actor).mHold) return false;
    if (status.IsInAnimStateSet173() || status.mBusy != 0) return false;
    if (status.mGrapple.IsHoldingUpdatingZombie()) return false;
    return !status.IsInAnimStateSet305() && !status.IsInAnimState816();
}

// Keeps one current action in the player's memory across frames: it is proposed, may be replaced
// at an animation event, is dropped by one of several tests, and otherwise is written as the
// attack goal. The tests that drop it must come before the command is written, or an ended move
// would be issued once more.
bool cPlayerAIOnFootLogic::HandleMeleeMove(cGameActor& actor, tActorCommand& command, bool requireSpecial) {
    if (IsPlayerQuickMenuOpen()) return false;
    if (!CanMelee(actor)) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!HeldItemHasActions(actor)) return false;
    // The special-attack byte of the action provider belongs to the theme owners, not built: a melee
    // move that needs one never starts.
    if (requireSpecial) return false;
    const int32_t state = status.GetCurrentAnimState();
    tOnFootPlayerMemory& memory = Memory(actor);
    const float now = Now();
    auto makeCurrent = [&](const tMeleeProposal& proposal) {
        memory.mMeleeAction = proposal.mAction;
        memory.mMeleeIndex = proposal.mIndex;
        memory.mMeleeKind = proposal.mKind;
        memory.mMeleeSkip = proposal.mSkip;
        memory.mMeleeRepeat = proposal.mRepeat;
        memory.mMeleeStart = now;
    };
    // States 158 to 161 accept a move only if one is already current; a new one can't begin from
    // them.
    if (state >= 158 && state <= 161 && memory.mMeleeIndex == -1) return false;
    if (memory.mMeleeAction != nullptr) {
        // A running move can change into another only while this event is active. If the buttons
        // still ask for the same action it is left alone, so its start time is not renewed.
        if (actor.HasActiveAnimEvent(EVENT_MELEE_REPROPOSE)) {
            const tMeleeProposal proposal = ProposeMeleeAction(actor);
            if (proposal.mAction != nullptr && proposal.mAction != memory.mMeleeAction) makeCurrent(proposal);
        }
        // A finished move that never repeated is dropped once it is older than 0.7 s, so a stale press
        // does not fire it again.
        if (!InState(state, {27, 67, 122}) && !status.IsInAnimStateSet23() &&
            memory.mMeleeAction->mDesiredState == NO_STATE && memory.mMeleeRepeat < 1 &&
            now - memory.mMeleeStart > MELEE_STALE_SECONDS)
            memory.ClearMeleeAction();
    } else {
        const tMeleeProposal proposal = ProposeMeleeAction(actor);
        if (proposal.mAction != nullptr) makeCurrent(proposal);
    }
    // A move whose state has played to its end is over: the other rows take the player on for this frame,
    // and a button still held proposes it again once the state has been left (asking for the state it
    // is in would keep it at its end).
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // Ends moves that name a state; those that name none are covered by the age test above.
    // Without a main controller the progress is unknown and the move stays current.
    if (memory.mMeleeAction != nullptr && memory.mMeleeAction->mDesiredState == state && main != nullptr &&
        main->GetNormalizedTime() >= 1.0f) {
        memory.ClearMeleeAction();
        return false;
    }
    // These kinds last just as long as their own button is held, so letting go ends the move
    // before its state has played out.
    if (memory.mMeleeAction != nullptr && InState(memory.mMeleeKind, {23, 25, 26, 116, 118, 119}) &&
        !IsActionHeld(actor, memory.mMeleeAction->mButton))
        memory.ClearMeleeAction();
    // A spray the upper body plays ends once its button is let go.
    const cAnimStateController* upper = actor.GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    if (memory.mMeleeAction != nullptr && memory.mMeleeKind == 724 && upper != nullptr &&
        upper->mCurrentState == 724 && memory.mMeleeAction->mButton == ACTION_SPRAY &&
        !IsActionHeld(actor, ACTION_SPRAY))
        memory.ClearMeleeAction();
    bool answer = false;
    // The combo limit: the theme owners' combo records are not built, so only the weapon aim limits
    // the chained kinds.
    if (memory.mMeleeAction != nullptr && InState(memory.mMeleeKind, {26, 119, 27}) && IsWeaponAimActive()) {
        memory.ClearMeleeAction();
    } else if (memory.mMeleeAction != nullptr && !memory.mMeleeSkip) {
        command.mType = GOAL_ATTACK;
        command.mAttack.mState = memory.mMeleeAction->mDesiredState;
        command.mAttack.mWord = memory.mMeleeIndex;
        answer = true;
        COORD3 offset{0.0f, 0.0f, 0.0f};
        float weight = 0.0f;
        // The aim turns the attack only if the target's weight exceeds the threshold. Otherwise
        // mSetHeading is left alone and this row asks for no turn.
        if (GetTargetA(actor, offset, weight) && weight > MELEE_TARGET_WEIGHT) {
            command.mAttack.mSetHeading = true;
            command.mAttack.mHeading = std::atan2(offset.x, offset.z);
        }
        return true;
    }
    // Reached when no current action was written. A pending move still keeps the attack goal
    // alive, without naming a state or an index.
    if (memory.mMovePending) {
        command.mType = GOAL_ATTACK;
        return true;
    }
    return answer;
}

bool cPlayerAIOnFootLogic::CanStartUnarmedMove(cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (IsActionPressed(actor, ACTION_CALL_OUT, true)) return false;
    if (HasStationReference(status) || status.mGrappledZombie != nullptr) return false;
    return !status.IsInAnimState816();
}

// Common ending of the unarmed and outfit rows, which differ in the flag stored in the first byte:
// true for unarmed, false for outfit. A heading is written in either case, the present one if
// there is no target.
void cPlayerAIOnFootLogic::WriteMove8(cGameActor& actor, tActorCommand& command, bool useTarget) {
    command.mType = GOAL_ATTACK;
    COORD3 offset{0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    command.mAttack.mSetHeading = GetTargetA(actor, offset, weight);
    command.mAttack.mHeading = command.mAttack.mSetHeading ? std::atan2(offset.x, offset.z) : actor.GetHeading();
    command.mAttack.mBytes[0] = useTarget;
    tOnFootPlayerMemory& memory = Memory(actor);
    // Without this the melee row, which stands earlier in the chain, could resume its old action
    // on the next frame. The aim state and the remembered pick-up press are dropped for the same
    // reason, with -1 meaning no press.
    memory.ClearMeleeAction();
    memory.mAimState = false;
    memory.mPickUpPressTime = -1.0f;
}

bool cPlayerAIOnFootLogic::HandleUnarmedMove(cGameActor& actor, tActorCommand& command) {
    if (!CanStartUnarmedMove(actor)) return false;
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    // This row needs the weapon mode and HandleOutfitMove needs it unset, so the two can't both
    // apply in one frame. The hands must be empty and no actor carried.
    if (!IsWeaponModeSet() || !actor.IsPlayer() || status.GetHeldObject() != nullptr || IsPhoneUp(status) ||
        HasLinkedActor(status))
        return false;
    // Either button starts the move. If the first one is pressed the second is not asked for.
    if (!IsActionPressed(actor, ACTION_UNARMED_A, true) && !IsActionPressed(actor, ACTION_UNARMED_B, true))
        return false;
    if (!status.CanAct()) return false;
    WriteMove8(actor, command, true);
    return true;
}

// Has three ways in: a requested skill move while the player can act, state set 223 without a new
// request, and a move still pending from before. The last two keep the goal going after the
// request has run out.
bool cPlayerAIOnFootLogic::HandleOutfitMove(cGameActor& actor, tActorCommand& command) {
    if (IsWeaponModeSet() || !CanStartUnarmedMove(actor)) return false;
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const int32_t move = status.mRequestedMoveId;
    // The outfit moves of the clothing manager are not tabled yet: no outfit matches, so only the
    // requested skill move starts one.
    if (IsPhoneUp(status) && move != 16) return false;
    if (move != cHumanStatusInfo::NO_SKILL_MOVE && status.CanAct()) {
        WriteMove8(actor, command, false);
        return true;
    }
    if (move == cHumanStatusInfo::NO_SKILL_MOVE && status.IsInAnimState223()) {
        WriteMove8(actor, command, false);
        return true;
    }
    if (Memory(actor).mMovePending) {
        WriteMove8(actor, command, false);
        return true;
    }
    return false;
}

bool cPlayerAIOnFootLogic::RowInterfaceAction(cGameActor& actor, tActorCommand& command) {
    return ExecuteInterfaceAction(&actor, &command);
}

// Gives the heading that a stance state implies, relative to the body. States eight apart share an
// offset. Within 754 to 769, the range HandleDodge calls this for, the default covers 755, 759,
// 763 and 767. With a heading of 0.5 PI, state 757 gives 0.25 PI.
float cPlayerAIOnFootLogic::StanceHeading(const cGameActor& actor) const {
    float offset;
    switch (actor.GetStatusInfo().GetCurrentAnimState()) {
        case 754: case 762: offset = 0.75f * PI; break;
        case 756: case 764: offset = 0.25f * PI; break;
        case 757: case 765: offset = -0.25f * PI; break;
        case 758: case 766: offset = PI; break;
        case 760: case 768: offset = 0.5f * PI; break;
        case 761: case 769: offset = -0.5f * PI; break;
        default: offset = -0.75f * PI; break;
    }
    return WrapTurnAngle(actor.GetHeading() + offset);
}

bool cPlayerAIOnFootLogic::HandleDodge(cGameActor& actor, tActorCommand& command) {
    if (IsWeaponModeSet()) {
        // The press time is cleared on each frame of the weapon mode, so that a press made there
        // does not turn into a dodge once the mode ends.
        ClearActionTime(actor, ACTION_DODGE);
        return false;
    }
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (HasLinkedActor(status) || IsPhoneUp(status)) return false;
    if (status.mAttachedPushable.Get() != nullptr || HasStationReference(status)) return false;
    if (status.IsInAnimStateSet305() || status.IsInAnimState816() || status.mGrappledZombie != nullptr) return false;
    // The press is asked for after all the state tests, so a dodge that the state forbids does not
    // consume it here.
    if (!IsActionPressed(actor, ACTION_DODGE, true) || !HasAbility(actor, DODGE_ABILITY)) return false;
    command.mType = GOAL_DODGE;
    command.mDodge.mForce = true;
    const int32_t state = status.GetCurrentAnimState();
    COORD3 offset{0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    // In the stance states the body's state fixes the direction and the player's steering is
    // ignored. Elsewhere the steering target decides, and without one the dodge goes along the
    // present heading.
    if (state >= 754 && state <= 769)
        command.mDodge.mHeading = StanceHeading(actor);
    else if (GetTargetB(actor, offset, weight))
        command.mDodge.mHeading = std::atan2(offset.x, offset.z);
    else
        command.mDodge.mHeading = actor.GetHeading();
    tOnFootPlayerMemory& memory = Memory(actor);
    memory.mSpecialMoveRequest = true;
    memory.mSpecialMoveId = ACTION_DODGE;
    memory.mAimState = false;
    return true;
}

// Ends a recovery by putting the player back into a kneeling stand. Once granted, mRecover is not
// cleared here, so the row keeps the frame for as long as the state still qualifies.
bool cPlayerAIOnFootLogic::HandleRecoverStance(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tOnFootPlayerMemory& memory = Memory(actor);
    if (HasLinkedActor(status) || IsPhoneUp(status)) return false;
    if (status.mGrappled || IsWeaponModeSet() || !memory.mRecover) return false;
    const int32_t state = status.GetCurrentAnimState();
    bool recover = state == 636;
    if (state == 298) {
        const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
        // Turns the played fraction into seconds. A state 1.5 s long qualifies at a fraction of
        // 0.4 (0.6 s) but not at 0.2 (0.3 s).
        recover = main != nullptr && main->GetNormalizedTime() * main->GetCurrentLength() >= 0.45f;
    }
    if (!recover) {
        // A state that does not qualify ends the request at once; the row does not wait for it to
        // qualify later.
        memory.mRecover = false;
        return false;
    }
    WriteStand(command, memory);
    command.mIdle.mKneel = true;
    command.mIdle.mWeaponLost = true;
    memory.mRecoverTime = Now();
    // Only the id is cleared, not its time. PreStep then carries the empty id through the rest of
    // the hold, so the earlier choice can't come back.
    status.mRequestedMoveId = cHumanStatusInfo::NO_SKILL_MOVE;
    return true;
}

bool cPlayerAIOnFootLogic::HandleMove(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (IsWeaponModeSet()) return false;
    if (status.mComboStation.Get() != nullptr || status.mSeat != nullptr) return false;
    // Unlike a combo station or a seat, an interaction prop of the walkable kind leaves the player
    // free to move.
    if (status.mInteractionProp != nullptr && OperatedObjectKind(actor) != OPERATED_WALKABLE) return false;
    if (!MayWalk()) return false;
    COORD3 offset{0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    // No steering means no move, and the frame falls to the rows below, which end in the plain
    // stand.
    if (!GetTargetB(actor, offset, weight)) return false;
    const tOnFootPlayerMemory& memory = Memory(actor);
    const float desired = std::atan2(offset.x, offset.z);
    const float off = std::fabs(WrapTurnAngle(desired - actor.GetHeading()));
    // A large turn at full turn scale is made on the spot: the run direction is the raw target
    // offset, free of the limit. A scale other than 1, states 759 and 767 and the grapple set rule
    // this out, since the limit must hold there.
    const bool onSpot = off >= TURN_ON_SPOT_ANGLE && memory.mTurnScale == 1.0f &&
                        !InState(MainState(actor, false), {759, 767}) && !status.IsInAnimStateSet305();
    command.mType = GOAL_RUN;
    if (onSpot) {
        command.mRun.mDirection = offset;
    } else {
        // The body may only swing this far in one frame, so the run follows the limited heading.
        // Facing 0 and steering to 1.0 with 0.2 allowed gives a direction of about (0.20, 0,
        // 0.98), while mHeading below still carries the full 1.0.
        const float limited = PlayerTurnRate(actor, desired, memory.mTurnScale);
        command.mRun.mDirection = COORD3{std::sin(limited), 0.0f, std::cos(limited)};
    }
    command.mRun.mHeading = desired;
    command.mRun.mSetHeading = true;
    command.mRun.mSpeed = weight;
    // In state 857 the check is skipped, and with it a scan that could reset the side flags the
    // running reaction still uses.
    command.mRun.mPush = ExtraState(actor) == 857 ? false : HandleRunCheck(actor);
    command.mRun.mForce = memory.mHold;
    return true;
}

bool cPlayerAIOnFootLogic::RowDefault(cGameActor& actor, tActorCommand& command) {
    if (actor.GetStatusInfo().GetHealth() > 0.0f) {
        WriteStand(command, Memory(actor));
    } else {
        command.mType = GOAL_DEAD;
    }
    return true;
}

// ---- The zombie-near reaction ----

bool cPlayerAIOnFootLogic::ScanZombiesAhead(cGameActor& actor, bool keepFlags) {
    // Looks for live zombies in front and notes on which side they are. Besides its answer it
    // changes the near timer, the last-seen time, the found mark and the side flags, so an extra
    // call in a frame is not free.
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    tOnFootPlayerMemory& memory = Memory(actor);
    const float radius = HasLinkedActor(status) ? NEAR_RADIUS_LINKED : NEAR_RADIUS;
    const float radiusSquared = radius * radius;
    // A fresh scan forgets the old sides. With keepFlags the side chosen at the start of a
    // reaction stays, so the reaction does not switch sides midway.
    if (!keepFlags) {
        memory.mSideFlags[0] = memory.mSideFlags[1] = false;
        memory.mFound = false;
    }
    // Worked out once per scan, so several zombies ahead don't speed up the timer: from 0.10 with
    // a step of 0.02, each match stores the same 0.12.
    const float nearTime = FrameStep() + memory.mNearTime;
    const cZombieManager* zombies = Zombies();
    if (zombies == nullptr) return false;
    const COORD3& position = actor.GetPosition();
    const float heading = actor.GetHeading();
    const float forwardX = std::sin(heading);
    const float forwardZ = std::cos(heading);
    bool result = false;
    const int32_t count = zombies->GetUpdatingCount();
    for (int32_t i = 0; i < count; ++i) {
        const cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr || zombie->mHealth <= 0.0f || zombie->IsMercenaryOrLooter() || !zombie->CanBeGrabbed())
            continue;
        const COORD3& at = zombie->GetPosition();
        const float dx = at.x - position.x;
        const float dz = at.z - position.z;
        // Distance is measured on the ground plane and height separately, so a zombie on another
        // floor does not count however near it is in plan. One exactly at the radius is already
        // out of reach.
        if (dx * dx + dz * dz >= radiusSquared || std::fabs(at.y - position.y) >= NEAR_HEIGHT) continue;
        // The dot product with the forward vector is positive only in the front half. Facing
        // heading 0, the vector is (0, 1) and the zombie needs a positive dz; one exactly abreast
        // is skipped.
        if (dx * forwardX + dz * forwardZ <= 0.0f) continue;
        memory.mNearTime = nearTime;
        // Until the timer passes the minimum, the first zombie ahead ends the scan with false. The
        // time has been stored by then, so the contact counts towards later frames.
        if (nearTime <= NEAR_MIN_TIME) return result;
        memory.mLastSeenTime = Now();
        const bool sideAlready = memory.mSideFlags[0] || memory.mSideFlags[1];
        result = true;
        memory.mFound = true;
        // With kept flags one known side is enough. If none was known, the first match sets one
        // and the next match returns here, so such a scan adds at most one side.
        if (keepFlags && sideAlready) return true;
        // Facing heading 0, a zombie at dx -1 and dz 1 lies at -PI / 4 and sets flag 1; one
        // straight ahead gives 0 and sets flag 0.
        const float side = WrapTurnAngle(std::atan2(dx, dz) - heading);
        memory.mSideFlags[side < 0.0f ? 1 : 0] = true;
        if (memory.mSideFlags[0] && memory.mSideFlags[1]) return true;
    }
    return result;
}

// Starts, keeps up and ends the upper-body reaction to a zombie ahead. State 857 on the facial
// controller tells that it is already playing. It writes only the upper-body goal, so the main
// goal chosen by the chain stays as it is.
bool cPlayerAIOnFootLogic::HandleZombieBump(cGameActor& actor, tActorCommand& command) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (HasLinkedActor(status) || IsPhoneUp(status) || status.mGrappled || IsWeaponModeSet()) return false;
    if (status.IsInAnimStateSet302() || status.IsInAnimState60()) return false;
    if (status.GetHeldProp() != nullptr) {
        const int32_t kind = HeldPropPhysicsKind(actor);
        // These kinds and those in HandleRunCheck don't overlap, and a carried actor is excluded
        // here but accepted there. So at most one of the two scans in a frame, and the near timer
        // is not advanced twice.
        if (kind != 0 && kind != 3 && kind != 4) return false;
    }
    if (!status.IsInAnimStateSet298()) return false;
    tOnFootPlayerMemory& memory = Memory(actor);
    const float now = Now();
    const bool in857 = ExtraState(actor) == 857;
    // While the reaction plays, a recent sighting is enough and the scan is skipped. A reaction
    // that has not begun must find its zombie by scanning.
    const bool found = (in857 && now - memory.mLastSeenTime < NEAR_SEEN_SECONDS) || ScanZombiesAhead(actor, in857);
    if (found) {
        // A negative start means that no hold is running, so a new sighting cancels the countdown
        // and the next loss begins a full one.
        if (memory.mHoldStart >= 0.0f) memory.mHoldStart = -1.0f;
        command.mUpperBodyType = GOAL_UB_ATTACK;
        return true;
    }
    if (!in857) return false;
    // Without a zombie in reach the reaction is held for a moment so it does not flicker.
    if (memory.mHoldStart < 0.0f) memory.mHoldStart = now;
    // With a hold of 0.3, a zombie lost at 5.0 keeps the reaction until just before 5.3. The start
    // is left in place afterwards, so the hold does not begin again until a zombie has been found.
    if (now - memory.mHoldStart < NEAR_HOLD_SECONDS) {
        command.mUpperBodyType = GOAL_UB_ATTACK;
        return true;
    }
    return false;
}

// Decides whether a run also pushes. It takes a carried actor or a held prop of the listed kinds,
// and then a zombie ahead.
bool cPlayerAIOnFootLogic::HandleRunCheck(cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!HasLinkedActor(status)) {
        if (status.GetHeldProp() == nullptr) return false;
        const int32_t kind = HeldPropPhysicsKind(actor);
        if (kind != 1 && kind != 2 && kind != 5 && kind != 6) return false;
    }
    if (IsWeaponModeSet()) return false;
    // While a push is under way a recent sighting keeps it going, and a rescan keeps the known
    // side. From the ordinary states below, a fresh scan must find a zombie and chooses the side
    // anew.
    if (status.IsInAnimStateSet650())
        return Now() - Memory(actor).mLastSeenTime < NEAR_SEEN_SECONDS || ScanZombiesAhead(actor, true);
    if (status.IsInAnimStateSet298()) return ScanZombiesAhead(actor, false);
    return false;
}
