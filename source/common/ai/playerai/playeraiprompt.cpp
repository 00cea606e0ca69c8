// The interaction prompt: every frame the text the HUD shows near the player for what the use button
// would do now, its value and the HUD's two flags, built for players 0 to 3 in order so that the last
// local player's stands. Texts come from the front end's string table; names are substituted into
// them, never used as formats.
#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"
#include "source/common/ai/playerai/playeraivehiclelogic.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// The display-name text of a prop's item definition (" " without one).
const char* PropDisplayName(const cDynamicProp& prop) {
    const auto* physics = prop.mItemDef != nullptr
                              ? static_cast<const cPhysicsItem*>(prop.mItemDef->AnswerQuery(ITEM_QUERY_PHYSICS))
                              : nullptr;
    return GetDisplayNameText(physics != nullptr ? physics->mDisplayName : 0);
}

}  // namespace

void cPlayerAI::ClearPrompt() { mPrompt = tPrompt{}; }

void cPlayerAI::SetPromptText(int32_t id, const char* name) {
    SubstituteName(mPrompt.mText, sizeof(mPrompt.mText), cFEStringTable::GetString(id), name);
}

void cPlayerAI::CopyPromptText(const char* text) {
    // A name shown as it stands: copied, cut to the record.
    std::snprintf(mPrompt.mText, sizeof(mPrompt.mText), "%s", text != nullptr ? text : "");
}

void cPlayerAI::UpdateInteractionPrompt() {
    ClearPrompt();
    // A volume's own text lasts while the local player stays in that volume.
    if (cScene* scene = GetScene(); mTriggerPromptText != 0) {
        const cPlayerActor* local = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        if (local == nullptr || local->GetStatusInfo().mTriggerVolume != mTriggerPromptVolume) mTriggerPromptText = 0;
    }
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        if (player == nullptr || player->IsRemote() || player->IsInactive()) continue;
        BuildPrompt(*player);
    }
}

void cPlayerAI::BuildPrompt(cPlayerActor& player) {
    cHumanStatusInfo& status = player.GetStatusInfo();
    // A player with something to show writes over the text of the one before it; one with nothing
    // writes nothing.
    if (status.mGrappled) mPrompt.mGrappled = true;
    if (cGameActor* partner = FindRevivablePartner(player);
        partner != nullptr && MainHasTransition(player, REVIVE_TRANSITION)) {
        SetPromptText(AnswersReviveTest(*partner) ? PROMPT_REVIVE : PROMPT_REVIVE_OTHER);
        return;
    }
    cGameActor* npc = status.GetLinkedActor();
    if (npc != nullptr && !npc->IsRemote() && !IsDialogueQueued() && BuildLinkedActorPrompt(player, *npc)) return;
    BuildTargetPrompt(player);
}

namespace {
cMissionAction* ConversationOf(const cGameActor& npc) {
    const cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    return status != nullptr ? status->mMissionDialogue : nullptr;
}
}  // namespace

bool cPlayerAI::IsNPCEngaged(const cGameActor& npc) const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    const cMissionDialogue* playing = dialogue != nullptr && dialogue->IsLineQueued() ? dialogue->GetQueuedNode() : nullptr;
    return playing != nullptr && dialogue->GetQueuedSpeaker() == &npc;
}

bool cPlayerAI::IsNPCPromptHidden(const cGameActor& npc) const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    cMissionAction* node = ConversationOf(npc);
    return node != nullptr && missions != nullptr && LeadsToSpentLoopNode(node, missions->GetMissionObjectBound());
}

int32_t cPlayerAI::GetDialogueRequest(const cGameActor& npc, const char** name) const {
    cMissionAction* node = ConversationOf(npc);
    if (node == nullptr || IsNPCPromptHidden(npc)) return 0;
    if (name != nullptr) *name = node->GetName();
    return REQUEST_TALK;
}

bool cPlayerAI::BuildLinkedActorPrompt(cGameActor& actor, cGameActor& npc) {
    tNPCInteraction answers;
    if (!ReadNPCInteraction(actor, npc, answers) || answers.mComponentAnswers) return false;
    bool canInteract = answers.mCanInteract;
    bool free = answers.mFree;
    const bool follower = !IsSafeHouseLevel() && answers.mFollower;
    if ((free && follower && IsFollowRecordBusy(npc)) || IsNPCEngaged(npc)) free = false;
    bool handOver = false;
    bool quellix = false;
    if (IsMirel(npc)) {
        handOver = canInteract && !IsType5MissionActive();
        quellix = IsType5MissionActive() && HasQuellixSkill();
        if (GetMissionCallState() == 1) handOver = quellix = canInteract = false;
    }
    if (!free && !canInteract && !follower) return false;

    int32_t text = PROMPT_SURVIVOR;
    const char* name = nullptr;
    const bool inRange = ArePlayersWithinRangeOf(npc.GetPosition(), PROMPT_PARTNER_RANGE);
    if (handOver) {
        text = PROMPT_HAND_OVER;
        mPrompt.mTooFar = !inRange;
    } else if (quellix) {
        text = PROMPT_QUELLIX;
        mPrompt.mTooFar = !inRange;
    } else if (const int32_t request = free ? GetDialogueRequest(npc, &name) : 0; request != 0) {
        // The request's own text: talking for kinds 5, 6, 7 and 13, asking by name for 10, and
        // Mirel's skill for 15.
        if (request == REQUEST_ASK)
            text = PROMPT_ASK;
        else if (request == REQUEST_QUELLIX && HasQuellixSkill())
            text = PROMPT_QUELLIX;
        else if (request == 5 || request == 6 || request == 7 || request == 13)
            text = PROMPT_TALK;
    } else if (canInteract) {
        text = PROMPT_TALK;
    } else if (follower) {
        const int32_t mode = GetFollowMode(npc);
        text = mode == 1 ? PROMPT_FOLLOW_MODE_1 : mode == 2 ? PROMPT_FOLLOW_MODE_2 : PROMPT_FOLLOWER;
    }
    if (!IsNPCPromptHidden(npc)) SetPromptText(text, text == PROMPT_ASK ? name : nullptr);
    return true;
}

void cPlayerAI::BuildTargetPrompt(cGameActor& actor) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* target = status.mUseTarget;
    if (target == nullptr) {
        // The volume the actor stands in names itself when its marker takes what the actor holds; a
        // volume's own logic (the theatre's sign) may show its text instead.
        const cTriggerVolumeProp* volume = ResolveTriggerVolume(status.mTriggerVolume);
        const cTriggerVolume* marker = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
        if (marker == nullptr || !marker->AcceptsHeldItem(status.GetHeldProp())) return;
        const bool own = mTriggerPromptText != 0 && mTriggerPromptVolume == status.mTriggerVolume;
        SetPromptText(own ? mTriggerPromptText : marker->GetDisplayName());
        return;
    }
    const float now = PromptNow();
    const bool usable = cProp::IsUsableTarget(target, now);
    cDynamicPropExtension* behaviour = target->GetExtension();
    if (cVehicle* vehicle = behaviour != nullptr ? behaviour->AsVehicle() : nullptr) {
        if (!usable) return;
        if (IsVehicleTippedOver(*vehicle))
            SetPromptText(PROMPT_TIPPED_OVER);
        else if (VehicleNeedsKey(*vehicle))
            SetPromptText(PROMPT_NEEDS_KEY);
        else if (GarageAcceptsFor(actor, *vehicle))
            SetPromptText(PROMPT_GARAGE);
        else if (vehicle->GetDriver() != nullptr && vehicle->HasFreeSeat())
            SetPromptText(PROMPT_RIDE_ALONG);
        else
            SetPromptText(PROMPT_ENTER);
        return;
    }
    if (cComboStation* station = behaviour != nullptr ? behaviour->AsComboStation() : nullptr) {
        // The station keeps its own prompt for the local player (its text and how bright it shows),
        // brought up to date as it is read.
        station->UpdatePrompt();
        CopyPromptText(station->GetPromptText());
        mPrompt.mValue = station->GetPromptAlpha();
        return;
    }
    if (cPushable* pushable = behaviour != nullptr ? behaviour->AsPushable() : nullptr) {
        if (cPlayerAIPushableLogic::PushableOf(actor) != nullptr) return;
        // A pushable someone else pushes takes a passenger; a free one is grabbed. The pushables keep
        // no lock yet.
        const cGameActor* pusher = pushable->GetPusher();
        if (pusher != nullptr && pusher != &actor && pushable->GetPassenger() == nullptr)
            SetPromptText(PROMPT_PUSHABLE_ENTER);
        else if (pusher == nullptr)
            SetPromptText(PROMPT_PUSHABLE_GRAB);
        return;
    }
    if (!usable || target->GetParentAsActor() != nullptr) return;
    // A usable item names itself in its use text; any other usable prop shows its name. The usable
    // items have no game object of their own yet: the machines, displays and dispensers the use
    // operates stand for them. The item kinds A and B and the special audio prop are no behaviours of
    // their own yet either.
    if (behaviour != nullptr && !IsPickupCandidate(target))
        SetPromptText(PROMPT_USE_ITEM, PropDisplayName(*target));
    else
        CopyPromptText(PropDisplayName(*target));
}

// ---- The trigger volume prompt of the local player ----

int32_t cPlayerAI::GetLocalTriggerAction() const {
    cScene* scene = GetScene();
    const cPlayerActor* player = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const cTriggerVolumeProp* volume =
        player != nullptr ? ResolveTriggerVolume(player->GetStatusInfo().mTriggerVolume) : nullptr;
    const cTriggerVolume* marker = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
    return marker != nullptr ? marker->mActionType : -1;
}

void cPlayerAI::SetLocalTriggerPrompt(int32_t textId) {
    cScene* scene = GetScene();
    const cPlayerActor* player = scene != nullptr ? GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    mTriggerPromptText = player != nullptr ? textId : 0;
    mTriggerPromptVolume = player != nullptr ? player->GetStatusInfo().mTriggerVolume : -1;
}

// ---- The world the prompt asks ----

float cPlayerAI::PromptNow() const {
    cScene* scene = GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cPlayerAI::IsDialogueQueued() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cDialogueManager* dialogue = ai != nullptr ? ai->GetDialogueManager() : nullptr;
    return dialogue != nullptr && dialogue->IsDialoguePending();
}

namespace {
cPlayerAIPushableLogic* PushableLogicOf(const cPlayerAI& ai) {
    return static_cast<cPlayerAIPushableLogic*>(ai.GetLogic(PLAYER_LOGIC_PUSHABLE));
}
cPlayerAIVehicleLogic* VehicleLogicOf(const cPlayerAI& ai) {
    return static_cast<cPlayerAIVehicleLogic*>(ai.GetLogic(PLAYER_LOGIC_VEHICLE));
}
}  // namespace

bool cPlayerAI::IsType5MissionActive() const {
    cPlayerAIPushableLogic* logic = PushableLogicOf(*this);
    return logic != nullptr && !logic->HasNoType5Mission();
}
bool cPlayerAI::HasQuellixSkill() const {
    cPlayerAIPushableLogic* logic = PushableLogicOf(*this);
    return logic != nullptr && logic->HasHandOverSkill();
}
int32_t cPlayerAI::GetMissionCallState() const {
    cPlayerAIPushableLogic* logic = PushableLogicOf(*this);
    return logic != nullptr ? logic->GetMissionCallState() : 0;
}
bool cPlayerAI::IsSafeHouseLevel() const {
    cPlayerAIPushableLogic* logic = PushableLogicOf(*this);
    return logic != nullptr && logic->IsSafeHouseLevel();
}
bool cPlayerAI::IsMirel(const cGameActor& npc) const {
    cPlayerAIPushableLogic* logic = PushableLogicOf(*this);
    return logic != nullptr && logic->IsMirel(npc);
}
bool cPlayerAI::IsFollowRecordBusy(const cGameActor& npc) const {
    cPlayerAIPushableLogic* logic = PushableLogicOf(*this);
    return logic != nullptr && logic->IsFollowRecordBusy(npc);
}
bool cPlayerAI::ArePlayersWithinRangeOf(const COORD3& point, float range) const {
    return ::ArePlayersWithinRange(point, range);
}

bool cPlayerAI::ReadNPCInteraction(const cGameActor& actor, const cGameActor& npc, tNPCInteraction& out) const {
    const cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    if (status == nullptr) return false;
    out.mComponentAnswers = status->QueryInteractionComponent();
    out.mFree = status->IsFree();
    out.mCanInteract = status->CanInteractWith(&actor);
    out.mFollower = status->IsFollowerOf(&actor);
    return true;
}

cGameActor* cPlayerAI::FindRevivablePartner(const cGameActor& actor) const {
    // The on-foot revive's rule: a downed player nearby and in front, and the interactive prop held.
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    cGameActor* partner = status.FindNearbyPlayerWithFlag();
    if (partner == nullptr || !partner->GetStatusInfo().mDowned) return nullptr;
    return status.IsInFrontOf(partner) && status.HasInteractiveHeldProp() ? partner : nullptr;
}

bool cPlayerAI::AnswersReviveTest(const cGameActor& partner) const {
    // The downed partner's revive countdown still runs: it can be revived outright.
    return partner.GetStatusInfo().mReviveCountdown > 0.0f;
}

bool cPlayerAI::MainHasTransition(const cGameActor& actor, int32_t key) const {
    cAnimStateController* main = const_cast<cGameActor&>(actor).GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return main != nullptr && main->HasTransitionFor(key);
}

bool cPlayerAI::IsVehicleTippedOver(const cVehicle& vehicle) const {
    cPlayerAIVehicleLogic* logic = VehicleLogicOf(*this);
    return logic != nullptr && logic->IsTippedOver(vehicle);
}
bool cPlayerAI::VehicleNeedsKey(const cVehicle& vehicle) const {
    cPlayerAIVehicleLogic* logic = VehicleLogicOf(*this);
    return logic != nullptr && logic->NeedsKey(vehicle);
}
bool cPlayerAI::GarageAcceptsFor(cGameActor& actor, const cVehicle& vehicle) const {
    cAIManager* ai = AI();
    cComboGarageManager* garage = ai != nullptr ? ai->GetComboGarageManager() : nullptr;
    return garage != nullptr && garage->GetVehicle() != nullptr && garage->GetVehicle() == vehicle.GetOwner() &&
           garage->AcceptsHeldItem(&actor);
}

cTriggerVolumeProp* cPlayerAI::ResolveTriggerVolume(int32_t index) const {
    cAIManager* ai = AI();
    const cScene* scene = GetScene();
    // The running battle's spawned volumes are numbered on after the environment's, as the target
    // finder offers them.
    return cPlayerTargetFinder::GetUsableVolume(ai != nullptr ? ai->GetEnvironmentManager() : nullptr,
                                                scene != nullptr ? scene->GetBattleAssetManager() : nullptr, index);
}
