// The health plates answered by the game scene: the registry's NPCs with the party's rules, the
// missions' watched props, the online partner, the front end's camera and the object views.
#include "source/common/ai/gameservices/hudnpcworld.h"

#include <algorithm>
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderviewkinds.h"

namespace {

// Fills the data behind the health plates by polling live game state. Each GetFrame call rebuilds
// one kept frame in Fill from the scene, the AI managers and a sight cast, then hands out a
// pointer to it. A missing scene, local player or AI manager gives no frame at all, while other
// missing managers leave their part empty or at its default. Frames carry actors as untyped
// pointers, and the marker and seen-mark calls cast such pointers back to cGameActor. The front
// end reaches this object through the default world that InstallHudNpcWorld sets.
cGameHudNpcWorld gHudNpc;
constexpr float SIGHT_RADIUS = 0.01f;
constexpr float SIGHT_RAISE = 0.5f;

// The table's text of a display name; none (the plate's "Missing Name") for no id or an id without text.
const char* DisplayName(int32_t id) {
    const char* text = id != 0 ? GetDisplayNameText(id) : nullptr;
    // An entry holding one space counts as blank, like an empty one, so both give null; two spaces
    // would pass as a name.
    return text != nullptr && std::strcmp(text, " ") != 0 && text[0] != '\0' ? text : nullptr;
}

// Fills one plate's record. The index must be the actor's own place in the registry, because the
// occlusion flag is looked up by index and not by actor. A null party makes the actor a
// non-member.
void FillNpc(const cGameActor& actor, const cNPCManager& registry, int32_t index, const cNPCPartyManager* party,
             cHudNpcWorld::tNpc* out) {
    const cScene* scene = GetGameServicesScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    const cNPCItem* definition = actor.GetCharacterDefinition();
    out->mActor = &actor;
    out->mPresent = true;
    out->mActive = actor.IsActive();
    out->mDead = !status.IsAlive();
    // An actor without a character definition gets type 0, no name and a maximum health of 0, so a
    // health ratio has to allow for a zero maximum.
    out->mTypeId = definition != nullptr ? definition->mFullName : 0;
    out->mName = definition != nullptr ? DisplayName(definition->mDisplayName) : nullptr;
    out->mPosition = status.GetPosition();
    out->mHead = status.GetHeadPosition();
    out->mInView = actors != nullptr && actors->IsInMainCameraView(&actor);
    out->mScreened = registry.GetOcclusionFlag(index) != 0;
    const tPartyMemberRecord* member = party != nullptr ? party->FindMember(&actor) : nullptr;
    out->mPartyMember = member != nullptr;
    // Membership and following are separate answers: a member busy with another activity still
    // sets mPartyMember but not mFollowsPlayer.
    out->mFollowsPlayer = member != nullptr && member->mActivity == cNPCPartyManager::ACTIVITY_FOLLOW;
    out->mHealth = status.GetHealth();
    out->mMaxHealth = definition != nullptr ? definition->mHealthAmount : 0.0f;
}

}  // namespace

void cGameHudNpcWorld::Listen(cAVListener* listener, bool on) { ListenToGameEventHub(listener, on); }

// The pointer refers to the member record, which the next call overwrites; a caller that needs
// older values has to copy them.
const cHudNpcWorld::tFrame* cGameHudNpcWorld::GetFrame() { return Fill(&mFrame) ? &mFrame : nullptr; }

// Every entry counted is filled afresh: the record is kept between frames.
bool cGameHudNpcWorld::Fill(tFrame* out) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = GetGameServicesAI();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // Tested before anything is written, so a failed call leaves the previous frame's contents as
    // they were.
    if (out == nullptr || player == nullptr || ai == nullptr) return false;
    out->mPlayerPosition = player->GetStatusInfo().GetPosition();
    const cLevel* level = ai->GetLevel();
    out->mLevel = level != nullptr ? level->GetLevelId() : LEVEL_NONE;
    const cBattleManager* battles = ai->GetBattleManager();
    out->mBattleState = battles != nullptr ? battles->GetBattleState(cBattleManager::BATTLE_KC) : 0;

    out->mOnlineCoop = GetConnectedMesh() != nullptr;
    out->mPartnerCount = 0;
    if (out->mOnlineCoop) {
        // The local player's slot yields null and is skipped, so at most NUM_PLAYERS - 1 partners
        // can be stored; the second loop condition keeps the array within that bound.
        for (int32_t slot = 0; slot < NUM_PLAYERS && out->mPartnerCount < NUM_PLAYERS - 1; ++slot) {
            const cGameActor* other = slot != scene->GetLocalUserPlayer() ? scene->GetPlayer(slot) : nullptr;
            if (other == nullptr || !other->IsActive() || !other->IsRemote()) continue;
            const cHumanStatusInfo& status = other->GetStatusInfo();
            tPartner& partner = out->mPartners[out->mPartnerCount++];
            partner = tPartner();
            partner.mActor = other;
            partner.mPosition = status.GetPosition();
            partner.mHead = status.GetHeadPosition();
            const cActorManager* actors = scene->GetActorManager();
            partner.mInView = actors != nullptr && actors->IsInMainCameraView(other);
            partner.mHealth = status.GetHealth();
            partner.mMaxHealth = status.GetMaxHealth();
            partner.mDowned = status.mDowned;
            partner.mRevive = status.mReviveCountdown;
            // The question is put for the local player, not for the partner, so it does not vary
            // from one partner to the next.
            partner.mExitApplies = CanUsePartyExit(*player, &partner.mExitAnswer);
        }
    }

    const cNPCManager* registry = cNPCManager::Of(scene);
    const cNPCPartyManager* party = ai->GetNPCPartyManager();
    out->mNpcCount = 0;
    if (registry != nullptr) {
        // Registry entries beyond NUM_NPCS get no plate.
        out->mNpcCount = std::min(registry->GetCount(), NUM_NPCS);
        for (int32_t i = 0; i < out->mNpcCount; ++i) {
            // An empty registry entry keeps its place as a default record, so mNpcs[i] always
            // matches registry index i. Skipping it would shift the later ones.
            out->mNpcs[i] = tNpc();
            if (const cGameActor* npc = registry->GetEntry(i)) FillNpc(*npc, *registry, i, party, &out->mNpcs[i]);
        }
    }
    // The party keeps no prop entries of its own yet: no held prop takes a plate.
    out->mPartyPropCount = 0;

    out->mPropCount = 0;
    const cMissionManager* missions = ai->GetMissionManager();
    COORD3 camera;
    // Looked up once for all the props. Without a camera no cast is made and mSightClear keeps the
    // default that tProp() gave it.
    const bool haveCamera = cNPCManagerWorld().GetMainCameraPosition(scene, camera);
    for (int32_t slot = 0; missions != nullptr && slot < cMissionManager::NUM_WATCHED_PROPS; ++slot) {
        // The count grows before the slot is checked, so an unwatched slot still takes a default
        // record and the array index stays equal to the mission slot.
        tProp& prop = out->mProps[out->mPropCount++];
        prop = tProp();
        const cDynamicProp* watched = missions->GetWatchedProp(slot);
        if (watched == nullptr) continue;
        const cBaseItem* item = watched->mItemDef;
        // Gives null both for a missing item and for one that is not a physics item; the plate
        // then has no display name and a maximum health of 0, though the item name may still be
        // set.
        const cPhysicsItem* physics = dynamic_cast<const cPhysicsItem*>(item);
        prop.mProp = watched;
        prop.mItemName = item != nullptr ? item->GetName() : nullptr;
        prop.mName = physics != nullptr ? DisplayName(physics->mDisplayName) : nullptr;
        const tPropTransform* transform = watched->GetEmbeddedRecord();
        prop.mPosition = transform != nullptr ? transform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
        prop.mHeight = watched->GetHeight();
        prop.mHealth = watched->mDurability;
        prop.mMaxHealth = physics != nullptr ? physics->mDurability : 0.0f;
        if (haveCamera) {
            tShapeCastHit hit;
            // Sight is clear when a sphere of radius 0.01 meets nothing between the camera and a
            // point 0.5 above the prop's position: a prop at height 2.0 is tested at 2.5. The hit
            // details are not used.
            prop.mSightClear =
                !WorldSphereCast(nullptr, camera, prop.mPosition + COORD3(0.0f, SIGHT_RAISE, 0.0f), SIGHT_RADIUS, &hit);
        }
    }
    // The show and the arena minigames keep no player plates yet.
    out->mShowRunning = false;
    out->mArena = false;
    return true;
}

// Through the main view's camera this frame, which the game hands the front end before it draws.
void cGameHudNpcWorld::Project(const COORD3& point, float out[4]) { ProjectToScreenDepth(out, point); }

float cGameHudNpcWorld::GetSeconds() { return GetSecondsSinceStart(); }

// The view is pointed at the subject's look-at point; its texture is its render target's.
int32_t cGameHudNpcWorld::SetPortrait(int32_t view, const void* subject, const COORD3& lookAt) {
    cGame* game = cGame::Instance();
    const int32_t last = cFEIGHudNPC::FIRST_PORTRAIT_VIEW + cFEIGHudNPC::MAX_PORTRAITS - 1;
    // Valid views run from the first portrait view up to and including last: a first view of 10
    // with three portraits would allow 10, 11 and 12. The unchecked cast below relies on this
    // range holding object views.
    if (game == nullptr || view < cFEIGHudNPC::FIRST_PORTRAIT_VIEW || view > last) return -1;
    auto* portrait = static_cast<cObjectRenderView*>(game->GetViewport(view));
    if (portrait == nullptr) return -1;
    // The views draw the links of props' extensions; an actor is framed by its look-at point alone.
    (void)subject;
    // Both object links are cleared on each call, so nothing set on the view earlier is left
    // beside the new look-at point.
    portrait->mFirstObject = nullptr;
    portrait->mSecondObject = nullptr;
    portrait->mTargetPoint = lookAt;
    return portrait->GetTexture();
}

// Frames hand actors out as const, but the marker is stored in the actor's status, hence the
// const_cast. The void pointer is not checked, so it must really point to a cGameActor.
void cGameHudNpcWorld::SetHudMarker(const void* partner, const float position[4]) {
    if (partner != nullptr)
        const_cast<cGameActor*>(static_cast<const cGameActor*>(partner))->GetStatusInfo().SetHudMarker(position);
}

void cGameHudNpcWorld::ClearHudMarker(const void* partner) {
    // Only the valid flag is reset; the stored position stays until the next SetHudMarker.
    if (partner != nullptr)
        const_cast<cGameActor*>(static_cast<const cGameActor*>(partner))->GetStatusInfo().mHudMarkerValid = 0;
}

void cGameHudNpcWorld::MarkSeenOnHud(const void* npc, int32_t level) {
    cNPCItem* definition = npc != nullptr ? static_cast<const cGameActor*>(npc)->GetCharacterDefinition() : nullptr;
    if (definition == nullptr) return;
    // The mark goes on the character definition, not on the actor, so it holds for any actor
    // returning the same definition, and a later level replaces the earlier one.
    definition->mSeenOnHud = true;
    definition->mSeenOnHudLevel = level;
}

// The exit rules read a linked object's definition kind and its mission actions, or the used prop's
// all-players flag; the scene objects carry neither yet, so no exit applies.
bool CanUsePartyExit(const cGameActor& actor, bool* answer) {
    (void)actor;
    // Written even though the rule does not apply, so a caller never reads an unset answer.
    if (answer != nullptr) *answer = false;
    return false;
}

// The HUD is given the address of an object with static lifetime; RemoveHudNpcWorld takes it back
// by setting null and destroys nothing.
void InstallHudNpcWorld() { cFEIGHudNPC::SetDefaultWorld(&gHudNpc); }

void RemoveHudNpcWorld() { cFEIGHudNPC::SetDefaultWorld(nullptr); }
