// The choosers' facts, read from the actor, its status and goals, what it holds and rides, its NPC data
// and the scene's managers. A fact whose keeper is not built yet is answered as absent, naming the
// subsystem that will keep it.
#include "source/common/ai/gameservices/chooserservices.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/goals/dodgegoal.h"
#include "source/common/assets/gameactors/goals/fallgoal.h"
#include "source/common/assets/gameactors/goals/hitreactiongoal.h"
#include "source/common/assets/gameactors/goals/jumpgoal.h"
#include "source/common/assets/gameactors/goals/pivotgoal.h"
#include "source/common/assets/gameactors/goals/rungoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"
#include "library/frontendlib/common/femanager.h"

namespace {

// Supplies the facts by which animation choosers pick an animation. A chooser names a fact by its
// enumerator, and the matching switch reads it live from the actor, its status, its goals or a
// manager of its scene. The return value tells whether the fact exists at all, and the out
// parameter carries it, so false and a known zero are different answers. The queries leave the
// actor unchanged; Apply is where a chooser's changes are written back. InstallChooserServices
// makes this instance the one that choosers ask.
cGameChooserQuery gServices;

cActorComponents* ComponentsOf(const cGameActor* actor) {
    // Goals hang on human actors only. A dynamic_cast of null gives null, so a null actor and a
    // non-human one both end in no components. The const is cast away because the goals are
    // reached through a non-const actor; the queries below only read them.
    auto* human = dynamic_cast<cHumanActor*>(const_cast<cGameActor*>(actor));
    return human != nullptr ? human->GetComponents() : nullptr;
}

cAIManager* AIOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// The NPC's survivor definition, which carries its survivor behaviour values.
const cSurvivorItem* SurvivorOf(const cGameActor* actor) {
    // The NPC status is checked before the character definition is asked for, so a player is
    // turned away here.
    if (actor == nullptr || actor->GetNPCStatusInfo() == nullptr) return nullptr;
    cNPCItem* definition = actor->GetCharacterDefinition();
    // An NPC can have a definition that is not a survivor's. The cast then gives null, and the
    // survivor facts read as absent.
    return definition != nullptr ? dynamic_cast<const cSurvivorItem*>(definition) : nullptr;
}

// The subject of the carry and mermaid types: an NPC itself, else the actor it carries or the survivor
// it talks to.
const cGameActor* SubjectOf(const cGameActor* actor) {
    if (actor == nullptr) return nullptr;
    // This test comes first, so an NPC that is itself carrying someone is still its own subject.
    if (actor->GetNPCStatusInfo() != nullptr) return actor;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // The carried actor goes before the survivor being talked to, so a player doing both is
    // answered for the one in his arms.
    if (const cGameActor* carried = status.mCarriedActor.Get()) return carried;
    const cGameActor* survivor = status.mInteractionSurvivor;
    // The talk partner is a plain pointer that can outlast the conversation's other actor being
    // switched off, so an inactive one is not used.
    return survivor != nullptr && survivor->IsActive() ? survivor : nullptr;
}

// Fills the record from a prop, an item or both; either may be null. It is cleared first, so a
// field whose class the item lacks keeps its default and nothing is left over from an earlier
// object.
void Describe(const cDynamicProp* prop, const cBaseItem* item, tChooserObject* object) {
    *object = tChooserObject{};
    if (prop != nullptr) {
        object->mHasPhysicsPart = true;
        object->mPartNameHash = prop->mItemDefHash;
        // An item given by the caller wins; the prop's own definition only fills the gap.
        if (item == nullptr) item = prop->mItemDef;
    }
    // A prop without any item still counts as a physics part with a name, but gets none of the
    // item fields.
    if (item == nullptr) return;
    object->mHasItem = true;
    // The name hash comes from the prop, not the item. An item described on its own, as the theme
    // owner is, therefore has mHasItem set and a name hash of 0.
    object->mItemNameHash = prop != nullptr ? prop->mItemDefHash : 0;
    if (const auto* portable = dynamic_cast<const cPortableItem*>(item)) {
        object->mHandlingStyle = portable->mHandlingStyle;
        object->mIdle = portable->mAnimationChooserValueForIdle;
        object->mWalkRun = portable->mAnimationChooserValueForWalkRun;
        object->mThrow = portable->mAnimationChooserValueForThrow;
        object->mJump = portable->mAnimationChooserValueForJump;
        object->mHand = portable->mAnimationChooserValueForHand;
        object->mPickup = portable->mAnimationChooserValueForPickup;
        object->mPutdown = portable->mAnimationChooserValueForPutdown;
    }
    // The class tests run one after another instead of as alternatives, so an item that is of
    // several of these classes collects the fields of each. Turning them into an else chain would
    // drop some.
    if (const auto* weapon = dynamic_cast<const cPlayerWeaponItem*>(item)) {
        object->mEnhanced = weapon->mAnimationChooserValueForEnhancedAnims;
        object->mActionValue = weapon->GetFirstUsableChooserValue();
    }
    if (const auto* firearm = dynamic_cast<const cFirearmItem*>(item)) {
        object->mHasFirearm = true;
        object->mFirearmValue = firearm->mAnimationChooserValueForFirearms;
        object->mTwoHands = firearm->mSurvivorHandlingTwoHands;
    }
    if (const auto* food = dynamic_cast<const cFoodItem*>(item)) {
        object->mHasFood = true;
        object->mFoodValue = food->mAnimationChooserToUse;
    }
}

// Stores the value and returns true, so that a case can fill its answer and report it as present
// in one statement.
bool Answer(int32_t* out, int32_t value) {
    *out = value;
    return true;
}

// The type of the out pointer settles which overload runs, so GetWord stores integers and GetFloat
// stores floats whatever the type of the value passed.
bool Answer(float* out, float value) {
    *out = value;
    return true;
}

// The elkhorn's entity of a player actor: its spawn button, while the elkhorn runs; false otherwise.
bool ElkhornEntity(const cGameActor* actor, cAIManager* ai, COORD3* at) {
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const cScene* scene = actor->GetGameScene();
    // The running minigame's type is compared before its object is fetched, so button data from an
    // elkhorn game that is not the current one is not used.
    if (minigames == nullptr || scene == nullptr || minigames->GetCurrentMiniGame() != cMiniGameElkhorn::TYPE) return false;
    const auto* elkhorn = dynamic_cast<const cMiniGameElkhorn*>(minigames->GetMiniGameByType(cMiniGameElkhorn::TYPE));
    // The null test sits in the loop condition, so a failed cast skips the loop and falls through
    // to false.
    for (int32_t player = 0; elkhorn != nullptr && player < cMiniGameInterface::NUM_PLAYERS; ++player) {
        // The slot has to belong to this very actor and have a button. The position is written
        // only on that match, so callers must not read it after a false return.
        if (scene->GetPlayer(player) != actor || !elkhorn->mHasButton[player]) continue;
        *at = elkhorn->mButtons[player];
        return true;
    }
    return false;
}

}  // namespace

bool cGameChooserQuery::HasActiveEvent(const cGameActor* actor, uint32_t hash) const {
    return actor != nullptr && actor->HasActiveAnimEvent(hash);
}

bool cGameChooserQuery::HasPartnerEvent(const cGameActor* actor, uint32_t hash) const {
    // The partner is asked for its own active events; the actor's do not count here. An actor
    // without a partner has none.
    const cGameActor* partner = actor != nullptr ? actor->GetStatusInfo().mAnimPartner.Get() : nullptr;
    return partner != nullptr && partner->HasActiveAnimEvent(hash);
}

// Returns false when the fact does not exist for this actor, and then leaves the value untouched.
// True with 0 means the fact is known and is zero. Keep the two apart when adding a case: a player
// has no party state and gets false, while an NPC whose party state is 0 gets true and 0.
bool cGameChooserQuery::GetWord(const cGameActor* actor, eChooserWord word, int32_t* value) const {
    if (actor == nullptr) return false;
    // These lookups are shared by the cases below. All but the status may be null, so each case
    // has to test the ones it uses before reading them.
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
    const cSurvivorItem* survivor = SurvivorOf(actor);
    cActorComponents* goals = ComponentsOf(actor);
    cAIManager* ai = AIOf(actor);
    const cVehicle* vehicle = status.mVehicle;
    // Handled before the switch because the nine words differ only in their array index. This
    // relies on their enumerators being consecutive: CHOOSER_WORD_SURVIVOR_ANIM_3 minus the first
    // one gives entry 3.
    if (word >= CHOOSER_WORD_SURVIVOR_ANIM_0 && word <= CHOOSER_WORD_SURVIVOR_ANIM_8) {
        // The NPC status keeps all nine, the ninth being reaction 23's.
        const int32_t entry = word - CHOOSER_WORD_SURVIVOR_ANIM_0;
        // The entry is also checked against the array's own size, so the enumerators can outnumber
        // the stored animations without a read past the end.
        if (npc == nullptr || entry >= tSurvivorStatus::NUM_ANIM_ENTRIES) return false;
        return Answer(value, static_cast<int32_t>(npc->mSurvivor.mAnimations[entry]));
    }
    switch (word) {
        // ---- Goals ----
        case CHOOSER_WORD_DODGE_GOAL:
            if (goals == nullptr || goals->GetDodgeGoal() == nullptr) return false;
            {
                // The first word of the parameter block, as its requesters fill it.
                int32_t first = 0;
                // Copies the leading bytes of the block as they are, so the answer depends on
                // which member stands first in the parameters. Reordering them changes what the
                // chooser sees.
                std::memcpy(&first, &goals->GetDodgeGoal()->mParams, sizeof(first));
                return Answer(value, first);
            }
        case CHOOSER_WORD_PIVOT_GOAL:
            if (goals == nullptr || goals->GetPivotGoal() == nullptr) return false;
            return Answer(value, goals->GetPivotGoal()->mParams.mWord);
        case CHOOSER_WORD_HITREACTION_GOAL:
            if (goals == nullptr || goals->GetHitReactionGoal() == nullptr) return false;
            return Answer(value, goals->GetHitReactionGoal()->mParams.mReactionValue);
        case CHOOSER_WORD_FALL_THIRD_BYTE:
            if (goals == nullptr || goals->GetFallGoal() == nullptr) return false;
            // Flags are turned into 1 or 0 here and in the cases below, so choosers can compare
            // them with plain numbers.
            return Answer(value, goals->GetFallGoal()->mParams.mThirdByte ? 1 : 0);
        case CHOOSER_WORD_FALL_KIND:
            if (goals == nullptr || goals->GetFallGoal() == nullptr) return false;
            return Answer(value, goals->GetFallGoal()->mParams.mFallKind);
        case CHOOSER_WORD_RUN_SET_HEADING:
            if (goals == nullptr || goals->GetRunGoal() == nullptr) return false;
            return Answer(value, goals->GetRunGoal()->mParams.mSetHeading ? 1 : 0);
        case CHOOSER_WORD_PUTDOWN_GOAL:
            // The chain answers 1 while the goal exists and absent otherwise; it does not report a
            // 0. The scripted goal works the same way.
            return goals != nullptr && goals->GetPutDownGoal() != nullptr && Answer(value, 1);
        case CHOOSER_WORD_SCRIPT_GOAL:
            return goals != nullptr && goals->GetScriptedGoal() != nullptr && Answer(value, 1);
        // The pickup, shoot, script-target and pushable parameters belong to the prop, weapon, scripted
        // and vehicle goals; the idle's behind-wall side and leader-ahead words to the NPC AI that
        // requests the idle. Until they fill them these read as absent.
        case CHOOSER_WORD_PICKUP_GOAL:
        case CHOOSER_WORD_SHOOT_SECOND:
        case CHOOSER_WORD_SHOOT_THIRD:
        case CHOOSER_WORD_SCRIPT_TARGET:
        case CHOOSER_WORD_PUSHABLE_KIND:
        case CHOOSER_WORD_PUSHABLE_IS_DOLLY:
        case CHOOSER_WORD_DOOR_TYPE:
        case CHOOSER_WORD_DOOR_STATE_NEXT:
        case CHOOSER_WORD_IDLE_SIDE:
        case CHOOSER_WORD_IDLE_LEADER_AHEAD: return false;
        // ---- The actor and its status ----
        case CHOOSER_WORD_IS_PLAYER: return Answer(value, actor->AsPlayerActor() != nullptr ? 1 : 0);
        case CHOOSER_WORD_SKELETON_KIND: return Answer(value, actor->mSkeletonKind);
        case CHOOSER_WORD_ACTOR_INDEX: return Answer(value, actor->mActorIndex);
        case CHOOSER_WORD_MAIN_CURRENT_STATE:
            return Answer(value, actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
        case CHOOSER_WORD_MAIN_DESIRED_STATE:
            return Answer(value, actor->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
        case CHOOSER_WORD_STATUS_TIMER_OR_TIMED:
            // The || binds tighter than the ?:, so either a running status timer or an active
            // timed state gives 1.
            return Answer(value, status.mStatusTimer.mRunning || status.mTimedState.mActive ? 1 : 0);
        case CHOOSER_WORD_TIMED_KIND: return Answer(value, status.mTimedState.mKind);
        case CHOOSER_WORD_IN_WALK_SET: return Answer(value, status.IsInAnimStateSet302() ? 1 : 0);
        case CHOOSER_WORD_IN_RUN_SET: return Answer(value, status.IsInAnimState298() ? 1 : 0);
        case CHOOSER_WORD_IN_STATE_606: return Answer(value, status.IsInAnimState606() ? 1 : 0);
        case CHOOSER_WORD_FALLING: return Answer(value, status.IsFalling() ? 1 : 0);
        // Without an item action this word is a known 0, while the value word below is absent.
        case CHOOSER_WORD_HAS_ITEM_ACTION: return Answer(value, status.mItemAction != nullptr ? 1 : 0);
        case CHOOSER_WORD_ITEM_ACTION_VALUE:
            if (status.mItemAction == nullptr) return false;
            return Answer(value, status.mItemAction->mAttackChooserValue);
        case CHOOSER_WORD_ATTACHED_PUSHABLE: return Answer(value, status.mAttachedPushable.Get() != nullptr ? 1 : 0);
        case CHOOSER_WORD_GRAPPLE_STAGE: return Answer(value, status.mGrapple.GetGrappleStage());
        case CHOOSER_WORD_EJECT_STATE: return Answer(value, status.mEjectState);
        case CHOOSER_WORD_ON_PHONE: return Answer(value, status.mOnPhone ? 1 : 0);
        case CHOOSER_WORD_ANIM_REQUEST_HELD:
            // The request's held object is read only once HasAnimRequest has confirmed there is a
            // request; otherwise the field may describe nothing current.
            return Answer(value, status.HasAnimRequest() && status.mAnimRequest.mHeldObject != nullptr ? 1 : 0);
        case CHOOSER_WORD_HAS_ANIM_PARTNER: return Answer(value, status.mAnimPartner.Get() != nullptr ? 1 : 0);
        case CHOOSER_WORD_HAS_INTERACTION_PROP: return Answer(value, status.mInteractionProp != nullptr ? 1 : 0);
        case CHOOSER_WORD_ENHANCED_PAIR: {
            // A player's held item listed in the first weapon pair entry kept for that player.
            if (actor->AsPlayerActor() == nullptr) return Answer(value, 0);
            const cDynamicProp* held = status.GetHeldObject();
            cScene* scene = actor->GetGameScene();
            cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
            const auto* weapons =
                ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
            // Only entry 0 counts. A held item found in entry 1 still answers 0, as does an empty
            // hand or a missing manager.
            const bool first = held != nullptr && weapons != nullptr &&
                               weapons->FindPlayerWeaponPair(actor->mIndex, held->GetItemNameHash()) == 0;
            return Answer(value, first ? 1 : 0);
        }
        case CHOOSER_WORD_AIMING:
            if (npc == nullptr) return false;
            return Answer(value, npc->mSurvivor.mAiming ? 1 : 0);
        case CHOOSER_WORD_HAS_TARGET_A: {
            cScene* scene = actor->GetGameScene();
            cPlayerInterface* player = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
            // GetTargetA wants somewhere to put its vector, but this word needs only its yes or
            // no. The vector and weight themselves are answered by GetFloat.
            float vector[3];
            return Answer(value, player != nullptr && player->GetTargetA(actor, vector, nullptr) ? 1 : 0);
        }
        // The player AI, the attack goal, the jump and landing events and the actor controller's
        // landing steps keep these words of the status; the interaction and nearby scans keep the
        // bump zombie and the nearby-character test, the player character the aim limits, the forced
        // hand type and the outfit value. Until they do the words read as absent.
        case CHOOSER_WORD_FORCED_HAND_TYPE:
        case CHOOSER_WORD_BUMP_ZOMBIE:
        case CHOOSER_WORD_WEAPON_IMPACT:
        case CHOOSER_WORD_VEHICLE_EXIT:
        case CHOOSER_WORD_SHOVE_SIDE:
        case CHOOSER_WORD_POKER_ACTION:
        case CHOOSER_WORD_POKER_IDLE:
        case CHOOSER_WORD_KICK_STAGE:
        case CHOOSER_WORD_RERODI_HIT:
        case CHOOSER_WORD_GRAB_ZOMBIE_ATTACK:
        case CHOOSER_WORD_GRAB_ZOMBIE_ATTACK_SIDE:
        case CHOOSER_WORD_TOSS_OVER_SHOULDER:
        case CHOOSER_WORD_PENDING_LAND_REACTION:
        case CHOOSER_WORD_AIM_LEFT_LIMIT:
        case CHOOSER_WORD_AIM_RIGHT_LIMIT:
        case CHOOSER_WORD_OUTFIT_VALUE:
        case CHOOSER_WORD_AMBIENT_BLOCK:
        case CHOOSER_WORD_CHARACTER_NEAR:
        case CHOOSER_WORD_WARP_MOVE:
        case CHOOSER_WORD_ASSIST:
        case CHOOSER_WORD_HEAVY_FALL:
        case CHOOSER_WORD_SNAP_GROUND:
        case CHOOSER_WORD_LINKED_OBJECT_TYPE:
        case CHOOSER_WORD_LINKED_VOLUME_TYPE:
        case CHOOSER_WORD_LOCAL_USER_WORD: return false;
        // ---- Vehicles ----
        case CHOOSER_WORD_VEHICLE_IS_BIKE:
            if (vehicle == nullptr) return false;
            // The cast only makes the bike query callable on the const pointer; the vehicle is not
            // changed.
            return Answer(value, const_cast<cVehicle*>(vehicle)->VehicleAsBike() != nullptr ? 1 : 0);
        case CHOOSER_WORD_VEHICLE_SHARED_SEAT:
            // No vehicle answers the shared-seat query until the special props' seat sharing does.
            if (vehicle == nullptr) return false;
            return Answer(value, 0);
        case CHOOSER_WORD_VEHICLE_SEAT: {
            if (vehicle == nullptr) return false;
            // A seat number that is negative is reported as 0, so seat 2 gives 2 while -1 gives 0.
            // An actor with no vehicle gets an absent answer instead.
            const int32_t seat = vehicle->GetSeatOfActor(actor);
            return Answer(value, seat > 0 ? seat : 0);
        }
        case CHOOSER_WORD_VEHICLE_ANIM_CATEGORY:
            // A vehicle can lack its item record, and the category is kept there, so both are
            // tested.
            if (vehicle == nullptr || vehicle->mItem == nullptr) return false;
            return Answer(value, vehicle->mItem->mAnimCategory);
        case CHOOSER_WORD_VEHICLE_BIKE_KIND:
            if (vehicle == nullptr) return false;
            return Answer(value, vehicle->GetBikeKindIndex());
        // ---- NPCs ----
        case CHOOSER_WORD_IS_SURVIVOR_NPC: return Answer(value, actor->IsSurvivorNPC() ? 1 : 0);
        case CHOOSER_WORD_IS_RERODIPATH_NPC: return Answer(value, actor->IsRerodipathNPC() ? 1 : 0);
        case CHOOSER_WORD_NPC_ANIMATION_CHOOSER:
        case CHOOSER_WORD_BOSS_TYPE: {
            // The definition is asked for only when the actor has an NPC status, so both words are
            // absent for a player.
            const cNPCItem* definition = npc != nullptr ? actor->GetCharacterDefinition() : nullptr;
            if (definition == nullptr) return false;
            return Answer(value,
                          word == CHOOSER_WORD_BOSS_TYPE ? definition->mBossType : definition->mNPCAnimationChooser);
        }
        case CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR: return Answer(value, survivor != nullptr ? 1 : 0);
        case CHOOSER_WORD_SUBJECT_ASSIST_TYPE: {
            // The two helpers chain without a test between them because SurvivorOf accepts a null
            // subject. A player carrying a survivor thus gets that survivor's assist type, and a
            // player alone gets absent.
            const cSurvivorItem* subject = SurvivorOf(SubjectOf(actor));
            if (subject == nullptr) return false;
            return Answer(value, subject->mAssistType);
        }
        case CHOOSER_WORD_SUBJECT_MERMAID: {
            const cGameActor* subject = SubjectOf(actor);
            const cNPCStatusInfo* subjectNpc = subject != nullptr ? subject->GetNPCStatusInfo() : nullptr;
            // Unlike the assist type, this needs only an NPC status, so the subject does not have
            // to have a survivor definition.
            if (subjectNpc == nullptr) return false;
            return Answer(value, subjectNpc->mSurvivor.mMermaidFlag ? 1 : 0);
        }
        case CHOOSER_WORD_SPECIAL_MELEE:
            if (survivor == nullptr) return false;
            return Answer(value, survivor->mSpecialMeleeAttacks ? 1 : 0);
        case CHOOSER_WORD_NATURE:
            if (survivor == nullptr) return false;
            return Answer(value, survivor->mNature);
        case CHOOSER_WORD_HEALTH_STATE:
            if (survivor == nullptr) return false;
            return Answer(value, survivor->mHealthState);
        case CHOOSER_WORD_PARTY_STATE:
            if (npc == nullptr) return false;
            return Answer(value, npc->mSurvivor.mPartyState);
        case CHOOSER_WORD_LEFT_PARTY:
            if (npc == nullptr) return false;
            return Answer(value, npc->mSurvivor.mLeftParty ? 1 : 0);
        case CHOOSER_WORD_MERMAID:
            if (npc == nullptr) return false;
            return Answer(value, npc->mSurvivor.mMermaidFlag ? 1 : 0);
        case CHOOSER_WORD_REACTION_LEVEL:
            if (npc == nullptr) return false;
            return Answer(value, npc->mReactionLevel);
        case CHOOSER_WORD_EVENT_REACTION:
            if (npc == nullptr) return false;
            // After Apply has cleared the reaction this answers -1 and still counts as present, so
            // a chooser has to treat -1 as no reaction.
            return Answer(value, npc->mSurvivor.mEventReaction);
        case CHOOSER_WORD_AI_TARGET:
            if (npc == nullptr) return false;
            // An NPC without a valid target gets a known 0 here, while the target distance in
            // GetFloat is absent for it.
            return Answer(value, npc->mSurvivor.mTarget.IsValid() ? 1 : 0);
        case CHOOSER_WORD_ACTIVITY:
            if (npc == nullptr) return false;
            return Answer(value, npc->mSurvivor.mActivity);
        case CHOOSER_WORD_MISSION_SLOT:
        case CHOOSER_WORD_HIT_SLOT:
        case CHOOSER_WORD_DEATH_SLOT:
        case CHOOSER_WORD_DEAD_SLOT:
        case CHOOSER_WORD_IDLE_SLOT:
            if (npc == nullptr) return false;
            // The five slots share one array, indexed by the distance from the mission slot. Their
            // enumerators must stay consecutive and in the array's order, or a word would read its
            // neighbour's slot.
            return Answer(value, npc->mMissionSlotWords[word - CHOOSER_WORD_MISSION_SLOT]);
        // The boss logics keep the boss animation words.
        case CHOOSER_WORD_BOSS_ANIM:
            if (npc == nullptr) return false;
            return Answer(value, npc->mBossAnim);
        case CHOOSER_WORD_BOSS_ANIM_SECONDARY:
            if (npc == nullptr) return false;
            return Answer(value, npc->mBossAnimSecondary);
        // The NPC AI and the party manager keep these NPC words; the survivor behaviours the current
        // melee item. Until they do they read as absent.
        case CHOOSER_WORD_SURVIVOR_ATTACK_CHOOSER:
        case CHOOSER_WORD_GROUP_MODE:
        case CHOOSER_WORD_PARTY_HOLD:
        case CHOOSER_WORD_HOLD_BYTE:
        case CHOOSER_WORD_CAN_BE_TARGETED:
        case CHOOSER_WORD_MORALE_LEVEL:
        case CHOOSER_WORD_MOURNING_STYLE:
        case CHOOSER_WORD_SAFEHOUSE_IDLE_MODE: return false;
        // ---- The world ----
        case CHOOSER_WORD_FE_SCREEN: return Answer(value, cFEManager::GetCurrentScreenId());
        case CHOOSER_WORD_MINIGAME_RUNNING:
        case CHOOSER_WORD_MINIGAME_INDEX: {
            const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
            if (minigames == nullptr) return false;
            const int32_t current = minigames->GetCurrentMiniGame();
            // The index is passed through even when no minigame runs, so a chooser can receive
            // MINIGAME_NONE as a present value.
            if (word == CHOOSER_WORD_MINIGAME_INDEX) return Answer(value, current);
            return Answer(value, current != cMiniGameManager::MINIGAME_NONE ? 1 : 0);
        }
        case CHOOSER_WORD_PIKE_TABLE_SIZE: {
            const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
            // The size is a constant, yet it counts as present only while the minigame manager
            // exists, the same condition under which GetPikeTableWord has anything to read.
            return minigames != nullptr && Answer(value, cMiniGameManager::NUM_MINIGAME_PLAYERS);
        }
        case CHOOSER_WORD_LEVEL_ID: {
            const cLevel* level = cLevel::Instance();
            return level != nullptr && Answer(value, level->GetLevelId());
        }
        case CHOOSER_WORD_CLOCK_HOURS:
        case CHOOSER_WORD_NIGHT: {
            const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
            if (clock == nullptr) return false;
            if (word == CHOOSER_WORD_NIGHT) return Answer(value, clock->IsNightTime() ? 1 : 0);
            // Turns seconds into whole hours by dropping the fraction: 45000 seconds is 12.5 hours
            // and answers 12.
            return Answer(value, static_cast<int32_t>(static_cast<float>(clock->GetTimeOfDay()) * (1.0f / 3600.0f)));
        }
        case CHOOSER_WORD_MINIGAME_STATE: {
            cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
            // A missing manager is folded into MINIGAME_NONE, so the single test below covers both
            // cases and the pointer is good after it.
            const int32_t type = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
            if (type == cMiniGameManager::MINIGAME_NONE) return false;
            // Relies on the manager holding an object for the type it reports as current.
            return Answer(value, minigames->GetMiniGameByType(type)->GetState());
        }
        // The minigames keep their stations and the swing hero state; the missions the
        // dialogue queue; the online layer the session's local player slot (none offline).
        case CHOOSER_WORD_MINIGAME2_ENTITY: {
            COORD3 at;
            // Only whether the actor has a button matters here; its coordinates are asked for
            // separately through GetFloat.
            return Answer(value, ElkhornEntity(actor, ai, &at) ? 1 : 0);
        }
        case CHOOSER_WORD_VARDO_HERO_STATE:
        case CHOOSER_WORD_DIALOGUE_PENDING:
        case CHOOSER_WORD_ONLINE_LOCAL_SLOT:
        // A word without a case of its own also lands here, so a new enumerator reads as absent
        // until it is given one.
        default: return false;
    }
}

// Follows the same contract as GetWord: false means no such fact for this actor and leaves the
// value untouched, while true with 0.0 is a real zero.
bool cGameChooserQuery::GetFloat(const cGameActor* actor, eChooserFloat which, float* value) const {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const cNPCStatusInfo* npc = actor->GetNPCStatusInfo();
    cActorComponents* goals = ComponentsOf(actor);
    cScene* scene = actor->GetGameScene();
    switch (which) {
        case CHOOSER_FLOAT_HEIGHT: return Answer(value, actor->GetPosition().y);
        case CHOOSER_FLOAT_HEADING: return Answer(value, actor->GetHeading());
        case CHOOSER_FLOAT_MINIGAME2_ENTITY_X:
        case CHOOSER_FLOAT_MINIGAME2_ENTITY_Z: {
            COORD3 at;
            // Each coordinate is a separate query that repeats the search, so x and z agree only
            // while the button stays the same between the two calls.
            if (!ElkhornEntity(actor, AIOf(actor), &at)) return false;
            return Answer(value, which == CHOOSER_FLOAT_MINIGAME2_ENTITY_X ? at.x : at.z);
        }
        case CHOOSER_FLOAT_POSITION_X: return Answer(value, actor->GetPosition().x);
        case CHOOSER_FLOAT_POSITION_Z: return Answer(value, actor->GetPosition().z);
        case CHOOSER_FLOAT_FORWARD_X: return Answer(value, actor->GetObjectForwardVector().x);
        case CHOOSER_FLOAT_FORWARD_Z: return Answer(value, actor->GetObjectForwardVector().z);
        case CHOOSER_FLOAT_FALL_START_HEIGHT:
            if (goals == nullptr || goals->GetFallGoal() == nullptr) return false;
            return Answer(value, goals->GetFallGoal()->mParams.mStartHeight);
        case CHOOSER_FLOAT_RUN_HEADING:
        case CHOOSER_FLOAT_RUN_DIRECTION_HEADING:
        case CHOOSER_FLOAT_RUN_SPEED: {
            // The three run facts share this test, since they all come from the same goal's
            // parameters.
            if (goals == nullptr || goals->GetRunGoal() == nullptr) return false;
            const cRunGoal::tParams& run = goals->GetRunGoal()->mParams;
            if (which == CHOOSER_FLOAT_RUN_HEADING) return Answer(value, run.mHeading);
            if (which == CHOOSER_FLOAT_RUN_SPEED) return Answer(value, run.mSpeed);
            // Derives a heading from the direction vector, apart from the heading the goal stores.
            // With x first and z second, a direction along +z gives 0 and one along +x gives about
            // 1.571, a quarter turn in radians.
            return Answer(value, std::atan2(run.mDirection.x, run.mDirection.z));
        }
        case CHOOSER_FLOAT_JUMP_VALUE: {
            if (goals == nullptr || goals->GetJumpGoal() == nullptr) return false;
            // The word after the direction, read as a float.
            float jump = 0.0f;
            // The bits are copied, not converted: a word of 0x3F800000 reads as 1.0, where a cast
            // would give about a thousand million.
            std::memcpy(&jump, &goals->GetJumpGoal()->mParams.mWord, sizeof(jump));
            return Answer(value, jump);
        }
        case CHOOSER_FLOAT_STEERING:
            // Steering belongs to the driver, so a passenger in the same vehicle gets an absent
            // answer and not a zero.
            if (status.mVehicle == nullptr || !status.mVehicle->IsDriver(actor)) return false;
            return Answer(value, status.mVehicle->mSteerInput);
        case CHOOSER_FLOAT_LAST_HIT_DIRECTION: {
            // A partner's carrier takes the hits for the pair.
            const cGameActor* partner = status.mPartner.Get();
            // While there is a partner the actor's own reaction direction is ignored, even if it
            // is the more recent one.
            const cHumanStatusInfo& hit = partner != nullptr ? partner->GetStatusInfo() : status;
            return Answer(value, hit.mRequestedReactionDirection);
        }
        case CHOOSER_FLOAT_WANTED_TURN:
            // Headings wrap around, so the gap goes through AngleDifference: in radians, 0.1 and
            // 6.2 are nearly the same direction although plain subtraction gives about 6.1.
            return Answer(value, AngleDifference(status.mDesiredHeading, actor->GetHeading()));
        case CHOOSER_FLOAT_TARGET_A_WEIGHT:
        case CHOOSER_FLOAT_TARGET_A_HEADING: {
            cPlayerInterface* player = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
            float vector[3] = {};
            float weight = 0.0f;
            // One call yields both the weight and the vector, and its return value decides whether
            // either is present. A weight of 0 with a true return is therefore a real answer.
            if (player == nullptr || !player->GetTargetA(actor, vector, &weight)) return false;
            // Elements 0 and 2 are taken as x and z, which gives the same heading convention as
            // the run direction above.
            return Answer(value, which == CHOOSER_FLOAT_TARGET_A_WEIGHT ? weight : std::atan2(vector[0], vector[2]));
        }
        case CHOOSER_FLOAT_SCENE_TIME:
            if (scene == nullptr) return false;
            return Answer(value, scene->GetElapsedSeconds());
        case CHOOSER_FLOAT_CONTACT_TIME: return Answer(value, status.mProxyContact.mLastPropContactTime);
        case CHOOSER_FLOAT_IDLE_TIME: return Answer(value, status.mIdleTime);
        case CHOOSER_FLOAT_FOLLOW_VALUE:
            if (npc == nullptr) return false;
            return Answer(value, npc->mFollowValue);
        case CHOOSER_FLOAT_ALARM:
            if (npc == nullptr) return false;
            return Answer(value, npc->mAlarm);
        case CHOOSER_FLOAT_TURN_REMAINING:
            if (npc == nullptr) return false;
            return Answer(value, npc->mSurvivor.mTurnRemaining);
        case CHOOSER_FLOAT_SEARCH_DISTANCE:
            if (npc == nullptr) return false;
            return Answer(value, npc->mFarValue);
        case CHOOSER_FLOAT_HOLD_DISTANCE_SQ: {
            if (npc == nullptr) return false;
            const COORD3& at = actor->GetPosition();
            const float dx = at.x - npc->mHoldPosition.x;
            const float dy = at.y - npc->mHoldPosition.y;
            const float dz = at.z - npc->mHoldPosition.z;
            // The distance is left squared, so the values it is compared with must be squares too.
            // An offset of (1, 2, 2) is 3 away and answers 9. Height counts as well as ground
            // distance.
            return Answer(value, dx * dx + dy * dy + dz * dz);
        }
        case CHOOSER_FLOAT_TARGET_DISTANCE:
            if (npc == nullptr || !npc->mSurvivor.mTarget.IsValid()) return false;
            // This is the distance stored with the target, not one measured now, so it is as fresh
            // as the last update of the target.
            return Answer(value, npc->mSurvivor.mTarget.mDistance);
        case CHOOSER_FLOAT_TARGET_X:
        case CHOOSER_FLOAT_TARGET_Z: {
            // The coordinates are read from the target's actor as it stands now, so an actor is
            // required here, where the distance above needs only a valid target.
            const cGameActor* target = npc != nullptr ? npc->mSurvivor.mTarget.GetActor() : nullptr;
            if (target == nullptr) return false;
            return Answer(value, which == CHOOSER_FLOAT_TARGET_X ? target->GetPosition().x : target->GetPosition().z);
        }
        // The vehicle goal keeps the bike lean and the bike's rider input its lean, the rollable goal the rollable's
        // speed, the special props the owner transforms of the bike side tests, the player character the reticle and
        // the strafe direction, the jump event, drop kick and rideable goal their heights and value, the ambient idles
        // their last time, and the minigames their entities and stations.
        default: return false;
    }
}

bool cGameChooserQuery::GetObject(const cGameActor* actor, eChooserObject which, tChooserObject* object) const {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    switch (which) {
        case CHOOSER_OBJECT_HELD: {
            const cDynamicProp* held = status.GetHeldObject();
            // Returning before Describe leaves the caller's record as it was, so it must not be
            // read after a false return.
            if (held == nullptr) return false;
            // The status's held item is passed along so that it takes precedence over the prop's
            // definition; when it is null Describe falls back to the prop's.
            Describe(held, status.mHeldItem, object);
            return true;
        }
        case CHOOSER_OBJECT_THEME_OWNER: {
            const cDynamicProp* held = status.GetHeldObject();
            const cBaseItem* item =
                status.mHeldItem != nullptr ? status.mHeldItem : (held != nullptr ? held->mItemDef : nullptr);
            cAIManager* ai = AIOf(actor);
            const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
            const cPortableItem* owner = themes != nullptr ? themes->FindThemeOwner(item) : nullptr;
            if (owner == nullptr) return false;
            // No prop goes with the owner, so the record has item fields but no physics part, and
            // its name hash is 0.
            Describe(nullptr, owner, object);
            return true;
        }
        // The goals' objects belong to the prop and scripted goals; the offered object and its combo
        // station to the interaction scans.
        default: return false;
    }
}

int32_t cGameChooserQuery::GetPikeTableWord(const cGameActor* actor, int32_t index) const {
    cAIManager* ai = AIOf(actor);
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // The index is checked against the player count before it reaches the pike game. The 0
    // returned here looks the same as a pose of 0, since this query has no separate way to say
    // absent.
    if (minigames == nullptr || index < 0 || index >= cMiniGameManager::NUM_MINIGAME_PLAYERS) return 0;
    // The verdict's pose of the player, which the state graph plays at the catch.
    const auto* pike = dynamic_cast<const cMiniGamePike*>(minigames->GetMiniGameByType(cMiniGameManager::MINIGAME_PIKE));
    // The cast gives null when the manager has no pike game object, which also answers 0. The game
    // need not be the current one, so a pose can still be read after it has ended.
    return pike != nullptr ? pike->GetResultPose(index) : 0;
}

bool cGameChooserQuery::IsAnimationLoaded(uint32_t hash) const {
    cAssetManager* assets = cAssetManager::Instance();
    // Searches every bank, so the answer does not tell which one holds the animation. Without an
    // asset manager nothing counts as loaded.
    return assets != nullptr && assets->FindAnimationAnyBank(hash);
}

int32_t cGameChooserQuery::ChooseBossLocomotion(cGameActor* actor) {
    // The boss's mover picks the definition its need of the moment asks for.
    return ChooseLocoDefForActor(actor);
}

// Carries out the side effects a chooser asks for, kept apart from the const queries above so that
// evaluating a condition does not alter the actor. A change without a case is ignored.
void cGameChooserQuery::Apply(cGameActor* actor, eChooserChange change) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    switch (change) {
        case CHOOSER_CHANGE_CLEAR_EVENT_REACTION:
            // Clears with -1 and not 0, because GetWord passes the number on as it is and 0 could
            // be taken for a reaction. An actor that is not an NPC has no reaction to clear.
            if (cNPCStatusInfo* npc = actor->GetNPCStatusInfo()) npc->mSurvivor.mEventReaction = -1;
            break;
        case CHOOSER_CHANGE_RESET_ANIM_REQUEST: status.ClearAnimRequest(); break;
        // The landing flags, the request repeat count and the ambient companion byte have no keeper
        // until the actor controller's landing steps, the requests' repeats and the ambient idles keep
        // them.
        default: break;
    }
}

void InstallChooserServices() { SetChooserActorQuery(&gServices); }

void RemoveChooserServices() {
    // Clears the query only if this instance is still the one installed, so a replacement set in
    // the meantime survives.
    if (&GetChooserActorQuery() == &gServices) SetChooserActorQuery(nullptr);
}
