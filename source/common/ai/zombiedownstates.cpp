// The damage and down states: taking damage, dead (shared by the mercenaries and the looter),
// ragdoll, frozen ragdoll, pose, get-up, crawling, squirming, slipping and falling.
#include "source/common/ai/zombiedownstates.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiespecialstates.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

using namespace zombiedown;

// ---- The world the states ask ----

float cZombieDownStateServices::RandomFloat(float maximum) { return GetZombieStateServices().RandomFloat(maximum); }
// Shifts a draw between 0 and the width of the range up by the minimum: for 0.25 to 1.0 the draw
// covers 0.75, and a draw of 0.5 returns 0.75.
float cZombieDownStateServices::RandomFloatRange(float minimum, float maximum) {
    return minimum + GetZombieStateServices().RandomFloat(maximum - minimum);
}

int32_t cZombieDownStateServices::GetCurrentMiniGame(cScene* scene) {
    return GetZombieStateServices().GetCurrentMiniGame(scene);
}

// The level is taken from the scene's AI manager first and from the global instance when that
// gives none. With no level at all the answer is false.
bool cZombieDownStateServices::IsArenaMinigamesLevel(cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    if (level == nullptr) level = cLevel::Instance();
    return level != nullptr && level->GetLevelId() == LEVEL_ARENA_MINIGAMES;
}

// The battle counts as active just in its state 1; a missing scene, manager or battle gives false.
bool cZombieDownStateServices::IsTrainBattleActive(cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetBattle(TRAIN_BATTLE) : nullptr;
    return battle != nullptr && battle->mState == 1;
}

// Unlike the neighbouring questions this one answers true when there is no AI manager, so a
// missing manager does not block ragdolls.
bool cZombieDownStateServices::CanCreateDebris(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai == nullptr || ai->CanCreateDebris();
}

cGameActor* cZombieDownStateServices::GetLocalPlayer(cScene* scene) {
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// Looks at player slots 0 and 1, skips the local one and returns the actor found in the other, or
// null when nobody plays there.
cGameActor* cZombieDownStateServices::GetOtherPlayer(cScene* scene) {
    if (scene == nullptr) return nullptr;
    for (int32_t player = 0; player < 2; ++player)
        if (player != scene->GetLocalUserPlayer())
            if (cGameActor* actor = scene->GetPlayer(player)) return actor;
    return nullptr;
}

// Without a scene, AI manager or broadcast manager the event is dropped silently. Callers build
// the event on their stack, and file and line tell where it was sent from.
void cZombieDownStateServices::Broadcast(cScene* scene, cBroadcastEvent& event, const char* file, int32_t line) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, file, line);
}

void cZombieDownStateServices::ShedProps(cZombieInfo* zombie, bool all) {
    cScene* scene = zombie != nullptr ? zombie->GetScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->OnZombieShedProps(zombie, all ? 1 : 0);
}

// Effects are found by their owner, so the zombie's own pointer is the key handed to the spawner.
void cZombieDownStateServices::ReleaseOwnedEffects(cZombieInfo* zombie) {
    cScene* scene = zombie != nullptr ? zombie->GetScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cEffectSpawner* effects = ai != nullptr ? ai->GetEffectSpawner() : nullptr) effects->StopEffectsOfOwner(zombie);
}

// The landing hit's type is the reaction it asks for; the combat manager turns it into the key.
uint32_t cZombieDownStateServices::ChooseReactionKey(cZombieInfo*, const tHitInfo& hit) {
    // The selection also writes a heading, which is dropped here: the falling state puts its own
    // heading into the move request.
    float heading = 0.0f;
    return SelectZombieHitReaction(hit, hit.mAttackType, &heading);
}

int32_t cZombieDownStateServices::GetDeadBodyCount(cScene* scene) {
    const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return manager != nullptr ? manager->GetDeadUpdatingCount() : 0;
}

// The mark lives in the zombie manager, so all dead bodies of a scene share it. ZombieDeadUpdate
// reads it before choosing a fade and sets it after sending one.
bool cZombieDownStateServices::IsFadeStarted(cScene* scene) {
    const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return manager != nullptr && manager->GetFadeStarted();
}

void cZombieDownStateServices::MarkFadeStarted(cScene* scene) {
    if (cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr) manager->SetFadeStarted(true);
}

// The pick is made by the zombie's index within the pool; a missing manager or zombie counts as
// not picked.
bool cZombieDownStateServices::IsPickedInPool(cScene* scene, cZombieInfo* zombie, int32_t pool) {
    const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    return manager != nullptr && zombie != nullptr && manager->IsLowFrequencyPick(pool, zombie->GetZombieIndex());
}

namespace {

cZombieDownStateServices gDefaultServices;
// Never null: SetZombieDownStateServices puts the default object back when it is given null, so
// S() can dereference it without a test.
cZombieDownStateServices* gServices = &gDefaultServices;

cZombieDownStateServices& S() { return *gServices; }

// Reactions that start one frame in when an actor is holding the zombie; see the choice of offset
// in ZombieTakingDamageEnter.
constexpr uint32_t STEP_START_KEYS[] = {0x0C6F92C7, 0x283BCE5A, 0x3851B904, 0x43868B17, 0x9B9CF7C9};
constexpr uint32_t HOLDER_TIME_KEY = 0x37945B9B;
constexpr uint32_t RESTART_OFFSET_KEY = 0x4A05223E;
constexpr float RESTART_OFFSET = 0.8f;
constexpr uint32_t QUICK_BLEND_KEYS[] = {0x0FC2EF55, 0x1028FFD3, 0x1039FFD2, 0x344543E0, 0x349C63E3, 0x3AA7C3D9,
                                         0x3ADAD45A, 0x5812C058, 0x74BA4DAC, 0x75116DAF, 0xCB5ADC5E, 0xD5226CD7};
constexpr float QUICK_BLEND = 0.05f;
// Reactions for which ApplySpeedFactor is called on entry; ZombieTakingDamageExit sets the factor
// back to 1.
constexpr uint32_t SPEED_FACTOR_KEYS[] = {0x0A74EF2C, 0x3BB430D8, 0x3BC5415B, 0x52821360, 0x52B722E1, 0x6B5C55D9,
                                          0x859C9746, 0xA9C14A4D, 0xAA275ACB, 0xAA385ACA, 0xCB6649D4, 0xEC0B01BB};
constexpr int32_t NO_SQUIRM_MINIGAME = 4;
constexpr int32_t HEAD_LIMBS_MINIGAMES[] = {1, 5};
constexpr int32_t FADE_NEVER_MINIGAME = 5;
constexpr int32_t KEEP_ANIMATION_MINIGAME = 7;
constexpr int32_t ARENA_PAUSE_MINIGAME = 9;
constexpr int32_t ARENA_KEEP_BODY_MINIGAME = 11;
constexpr int32_t RAGDOLL_FILTER_MINIGAMES[] = {2, 3, 6};
constexpr int32_t SQUIRM_POOL = 10;
constexpr uint32_t LEG_ROWS = 0x18;          // limb rows 3 and 4
constexpr uint32_t LIMBS_5_AND_6 = 0x60;     // both missing: the body goes
constexpr uint32_t NETWORK_BITS_3_4 = 0x18;  // the ownership kind
constexpr uint32_t NETWORK_KIND_2 = 0x10;
// Together these bits are 0xD2, so clearing them on exit keeps the other four bits of the byte,
// 0x2D.
constexpr uint8_t EXIT_CLEARED_FLAG2 = 0x02 | 0x10 | 0x40 | 0x80;
const char* const CRAWLER_SETS[] = {"CrawlerSet01", "CrawlerSet02", "CrawlerSet03"};

// T is deduced from the value and from the list, so both must have exactly the same type: uint32_t
// for keys and int32_t for minigame numbers.
template <class T, size_t N>
bool IsOneOf(T value, const T (&list)[N]) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool NoMiniGame(cScene* scene) { return S().GetCurrentMiniGame(scene) == cMiniGameManager::MINIGAME_NONE; }

// Slot 0 has played its animation to the end, or its non-looping slot reported so.
bool AnimationFinished(const cZombieInfo* zombie) {
    return zombie->IsAnimSlotFinished() || IsZombieAnimationFinished(zombie);
}

// The key played in the zombie's node, recorded as the current animation whether or not the bank
// has it.
void Play(cZombieInfo* zombie, uint32_t key, float offset) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Cleared before the new animation starts. Left set, it would make AnimationFinished true at
    // once and the state's update would act as if the new animation had already ended.
    zombie->mAnimSlotFinished = false;
    zombie->PlayAnimation(zombie->GetAnimNode(), key, offset, true);
    // Without update info the animation still plays, but its key is not remembered, so Replay has
    // nothing to repeat.
    if (info == nullptr) return;
    info->mCurrentAnimation = key;
    info->mAnimationActive = true;
}

// Starts the key last recorded by Play again from time 0; a zombie without update info is left
// alone.
void Replay(cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info != nullptr) Play(zombie, info->mCurrentAnimation, 0.0f);
}

// A pending hit asks for taking damage; a zombie another machine owns follows what it received.
// True when the frame is handled.
// With remembered, the state is only noted there and the frame goes on.
bool HandleInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* remembered = nullptr) {
    int32_t state = ZOMBIESTATE_NONE;
    if (!CheckIdleInterrupts(zombie, scene, &state)) return false;
    // The caller gets the state in its own variable and false as the answer. The falling state
    // uses this to finish its fall before following the request.
    if (remembered != nullptr) {
        *remembered = state;
        return false;
    }
    // An interrupt may come without a state. The frame still counts as handled then, but no state
    // is asked for.
    if (state != ZOMBIESTATE_NONE) zombie->SetDesiredState(state, false);
    return true;
}

// Height is left out, so two actors on different floors at the same x and z are at distance 0.
float HorizontalDistance(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The cast is right only for targets of kind ACTOR; props, locations and a missing target all give
// null.
const cGameActor* TargetActor(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    const tZombieTarget* target = info != nullptr ? info->GetCurrentTarget() : nullptr;
    return target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR
               ? static_cast<const cGameActor*>(target->mObject)
               : nullptr;
}

bool HasTarget(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr && info->GetCurrentTarget() != nullptr;
}

bool HasWanderSource(const cZombieInfo* zombie) { return HasCarriedPropOutsideGroup(zombie); }

// The ragdoll state is shared by all three families, so this picks the dead state that belongs to
// the body. Body types 23 to 26 are tested before the looter.
int32_t DeadStateOf(const cZombieInfo* zombie) {
    if (zombie->IsBodyType23To26()) return MERCSTATE_DEAD;
    if (zombie->IsLooter()) return LOOTERSTATE_DEAD;
    return ZOMBIESTATE_DEAD;
}

// Announces the fade and changes nothing on the zombie here; the line number tells which caller
// asked for it.
void BroadcastFade(cZombieInfo* zombie, cScene* scene, int32_t line) {
    cZombieStartFadeOutBroadcastEvent event(zombie);
    S().Broadcast(scene, event, "zombiedownstates", line);
}

// Also false when there is no local player, so this is not the opposite of LocalPlayerWithin:
// without a player both are false, and no body fades or squirms on their account.
bool LocalPlayerFartherThan(cZombieInfo* zombie, cScene* scene, float distance) {
    const cGameActor* player = S().GetLocalPlayer(scene);
    return player != nullptr && HorizontalDistance(player->GetPosition(), zombie->GetPosition()) > distance;
}

bool LocalPlayerWithin(cZombieInfo* zombie, cScene* scene, float distance) {
    const cGameActor* player = S().GetLocalPlayer(scene);
    return player != nullptr && HorizontalDistance(player->GetPosition(), zombie->GetPosition()) < distance;
}

// The squirm test after a knock-down near the local player.
void MaybeSquirm(cZombieInfo* zombie, cScene* scene) {
    // The update info is read without a test; ZombieTakingDamageUpdate has already returned for a
    // zombie that has none.
    const int32_t kind = zombie->GetUpdateInfo()->mAnimEventKind;
    if ((kind == 1 || kind == 2) && S().GetCurrentMiniGame(scene) != NO_SQUIRM_MINIGAME && !zombie->IsGasZombie() &&
        HasTarget(zombie) && LocalPlayerWithin(zombie, scene, SQUIRM_PLAYER_DISTANCE))
        RequestState(zombie, ZOMBIESTATE_SQUIRM, false);
}

void ReleaseRagdollToPool(cZombieInfo* zombie) { zombie->ReleaseRagdoll(); }

// The exact opposite of AreRagdollsBlocked, built from the same four conditions, so a change to
// one has to be made in the other.
bool RagdollsAllowedForDeadBodies(cScene* scene) {
    return !S().IsTrainBattleActive(scene) && NoMiniGame(scene) && S().CanCreateDebris(scene) &&
           !gConfig.zombie_dead_go_ragdoll_disabled;
}

// The ragdoll posed from the zombie's current pose and set going.
void PoseAndActivate(cZombieInfo* zombie, cZombieRagdoll* ragdoll) {
    // Matrix 0 of the pose buffer serves as the root. A zombie without a pose buffer uses a
    // default-built matrix.
    const MATRIX44* root = zombie->mPoseBuffer != nullptr ? zombie->mPoseBuffer->GetMatrix(0) : nullptr;
    // The order matters: the slot is tied to the zombie, then takes its pose, and is set going
    // last, so that it starts from the pose the zombie is in.
    ragdoll->AttachToZombie(zombie);
    ragdoll->DriveFromPose(RAGDOLL_POSE_STEP, root != nullptr ? *root : MATRIX44());
    ragdoll->Activate();
}

// Stops the proxy from carrying on with its last velocity once the ragdoll is gone.
void ZeroProxyVelocity(cZombieInfo* zombie) {
    if (zombie->mPhysicsProxy != nullptr) zombie->mPhysicsProxy->SetVelocity(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
}

}  // namespace

// The object is borrowed, not owned, so it must live as long as it is set. Null brings the default
// services back.
void SetZombieDownStateServices(cZombieDownStateServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cZombieDownStateServices& GetZombieDownStateServices() { return *gServices; }

void cZombieInfo::SyncDeadPose() {
    SetDeathAnimChoice(0);
    // The lying kinds 2, 5 and 6 are the dead poses 1, 2 and 3 the other machines are told of.
    const int32_t kind = mUpdateInfo != nullptr ? mUpdateInfo->mAnimEventKind : 0;
    // Every other kind maps to 0, and then nothing is broadcast: kind 5 sends pose 2, kind 1 sends
    // nothing.
    const int32_t pose = kind == 2 ? 1 : kind == 5 ? 2 : kind == 6 ? 3 : 0;
    if (pose == 0) return;
    cSyncZombieDeadPoseBroadcastEvent event;
    event.mZombie = this;
    event.mPose = pose;
    S().Broadcast(mScene, event, "zombiedownstates", __LINE__);
}

// Ragdolls are blocked during the train battle, in any minigame, while debris may not be created,
// or when the config turns them off.
bool AreRagdollsBlocked(cScene* scene) {
    if (S().IsTrainBattleActive(scene)) return true;
    if (NoMiniGame(scene) && S().CanCreateDebris(scene)) return gConfig.zombie_dead_go_ragdoll_disabled;
    return true;
}

// True means that the zombie has a ragdoll slot and the ragdoll state was asked for. On false the
// caller has to choose another way to die.
bool StartDeathRagdoll(cZombieInfo* zombie) {
    if (zombie == nullptr) return false;
    // A body already resting on the ground starts no new ragdoll, but one it already holds is
    // still used below.
    if (!zombie->IsRestingOnGround(false)) zombie->StartRagdoll(0, 0, true);
    cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    // StartRagdoll may leave the zombie without a slot, so the slot is checked again before the
    // body is lifted or any state is requested.
    if (ragdoll == nullptr) return false;
    zombie->SetPosition(zombie->GetPosition() + COORD3(0.0f, RAGDOLL_LIFT, 0.0f), true);
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mRagdollStarted = true;
    RequestState(zombie, ZOMBIESTATE_RAGDOLL, false);
    return true;
}

// ---- TAKINGDAMAGE ----

void ZombieTakingDamageEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition* transition) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // ZombieTakingDamageUpdate calls this again with a null transition to replay or chain a
    // reaction, so the log line appears just for a real entry into the state.
    if (transition != nullptr)
        dbLog("[AI] Zombie %d takes damage: reaction %08x\n", zombie->GetZombieIndex(), info->mMoveRequest.mAnimation);
    // The hit has left its reaction key and heading in the move request. The key is copied because
    // the request is rewritten further down.
    const uint32_t key = info->mMoveRequest.mAnimation;
    if (zombie->UsesBodyTypeSelect()) {
        info->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_ATTACK_LOCK);
        info->mHolderValue = 0.0f;
    }
    float offset = 0.0f;
    const float dt = scene != nullptr ? scene->GetFrameTime() : 0.0f;
    // A held zombie starts these reactions one frame in, so at 30 frames a second the offset is
    // about 0.033. A negative frame time is raised to 0.
    if (IsOneOf(key, STEP_START_KEYS) && info->mHoldingActor != nullptr) {
        offset = std::max(0.0f, dt);
    } else if (key == HOLDER_TIME_KEY && info->mHoldingActor != nullptr) {
        offset = dt;
    } else if (key == RESTART_OFFSET_KEY && info->mCurrentAnimation == RESTART_OFFSET_KEY) {
        // Applies when this same reaction is already playing: a repeated hit enters it 0.8 in
        // instead of at the beginning. The test must come before Play, which overwrites
        // mCurrentAnimation.
        offset = RESTART_OFFSET;
    }
    Play(zombie, key, offset);
    // ZombieTakingDamageCanLeave holds the zombie in this state once this is set; the exit clears
    // it.
    info->mReactionStarted = true;
    zombie->SetDesiredHeading(info->mMoveRequest.mHeading, true);
    // The request is written back with the same key and heading but with its first argument false,
    // where a new reaction passes true, because the hit has now been taken up.
    zombie->SetMoveRequest(false, key, info->mMoveRequest.mHeading, false);
    // Needed just when the animation starts past its beginning; a start at 0 skips the call.
    if (offset > 1e-20f) zombie->StartAnimEvents(0);
    info->mBlendTime = IsOneOf(key, QUICK_BLEND_KEYS) ? QUICK_BLEND : 0.0f;
    if (IsOneOf(key, SPEED_FACTOR_KEYS)) ApplySpeedFactor(zombie);
    if (zombie->UsesBodyTypeSelect()) {
        if (info->mHeldProp != nullptr) {
            cZombieInteractWithObjectBroadcastEvent event;
            event.mAction = 2;
            event.mZombie = zombie;
            event.mProp = info->mHeldProp;
            S().Broadcast(scene, event, "zombiedownstates", __LINE__);
        }
        const tZombieTarget* target = info->GetCurrentTarget();
        // The zombie turns on the actor that hit it, unless it is busy with a prop. The attacker
        // is stored as a const pointer, hence the const_cast.
        if (info->mLastAttackerKind == tZombieBodyPart::ATTACKER_ACTOR && info->mLastAttacker != nullptr &&
            (target == nullptr || target->mKind != tZombieTarget::KIND_PROP))
            zombie->SelectActorTarget(const_cast<cGameActor*>(static_cast<const cGameActor*>(info->mLastAttacker)));
    }
    // A minigame zombie knocked out of its carried prop (kind 15) tells the minigame through the prop.
    constexpr int32_t CARRIED_PROP_KIND = 15;
    if (IsOneOf(S().GetCurrentMiniGame(scene), HEAD_LIMBS_MINIGAMES) && zombie->mHealth <= 0.0f) {
        // Stops at the first attached prop of the wanted kind, so the minigame hears of one prop
        // for each entry. Empty slots and props without an extension are skipped.
        for (int32_t n = 0; n < zombie->GetAttachedPropCount(); ++n) {
            cDynamicProp* prop = zombie->GetAttachedProp(n);
            const cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
            if (extension == nullptr || extension->GetType() != CARRIED_PROP_KIND) continue;
            cPropActionBroadcastEvent action;
            action.SetKind2(prop);
            S().Broadcast(scene, action, "zombiedownstates", __LINE__);
            break;
        }
    }
}

void ZombieTakingDamageUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // Taken once, before anything below can start another animation, so every step of this frame
    // judges by the same value.
    const bool finished = AnimationFinished(zombie);
    // A zombie that nobody owns is handled here like a local one, so somebody decides what follows
    // its reaction.
    const bool local = zombie->IsLocallyOwned() || zombie->GetOwner() == tZombieDeadReckonInfo::OWNER_NONE;
    // 1. A body whose owner is away ragdolls here once its reaction is over.
    if (!local && zombie->IsDead() && finished && info->mHoldingActor == nullptr &&
        RagdollsAllowedForDeadBodies(scene)) {
        StartDeathRagdoll(zombie);
        // Returns just when a ragdoll is really there. If no slot was to be had, the frame goes on
        // with the steps below.
        if (zombie->GetRagdoll() != nullptr) return;
    }
    // 2. A new hit replays below; the remote state is followed.
    if (!local && HandleInterrupts(zombie, scene)) return;
    // 3.
    if (info->mGrabbingActor != nullptr) {
        // A zombie in a grab goes back to the grapple state, except while the grapple is in one of
        // its release kinds; then the reaction runs on.
        const int32_t grapple = info->mGrabbingActor->GetStatusInfo().mGrapple.GetState();
        if (!IsGrappleReleaseKind(grapple)) {
            RequestState(zombie, ZOMBIESTATE_GRAPPLE, true);
            return;
        }
    }
    // 4.
    if (info->mMoveRequest.mRestart) {
        ZombieTakingDamageEnter(zombie, scene, nullptr);
        // Cleared after the replay; left set, it would start the reaction again every frame.
        info->mMoveRequest.mRestart = false;
    }
    const bool crawler = (zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0;
    const int32_t kind = info->mAnimEventKind;
    const bool gas = zombie->IsGasZombie();
    // A crawler whose reaction has ended skips this whole chain, queued hits and get-up included,
    // and is settled in step 6.
    if (!(finished && crawler)) {
        // A queued hit is chained without leaving the state: it starts at the current reaction's
        // NEXT_REACTION_EVENT or, failing that, at its end.
        if (info->mMoveRequest.mPendingHit) {
            // 5a. The next reaction.
            if (zombie->HasActiveAnimEvent(NEXT_REACTION_EVENT) || finished) ZombieTakingDamageEnter(zombie, scene, nullptr);
        } else if (zombie->mHealth > 0.0f && kind != 0 && (info->mFlagByte2 & tZombieUpdateInfo::FLAG2_GETUP_REQUEST)) {
            // 5b.
            RequestState(zombie, ZOMBIESTATE_GETUP, true);
            // Asked for after the get-up, and only for a knock-down of kind 1 or 2 near the local
            // player.
            MaybeSquirm(zombie, scene);
        } else if (!finished) {
            // 5c.
        } else if (zombie->mHealth <= 0.0f) {
            // 5d.
            if (kind == 0) {
                // Kind 0 means the body is not lying yet, so a dead zombie first has to fall; the
                // dead state follows when that animation ends with another kind.
                const float draw = S().RandomFloat(1.0f);
                // The bounds cut the draw into four equal parts: 0.8 takes the first key, 0.6 the
                // second, and exactly 0.25 falls to the last.
                const uint32_t key = draw > 0.75f  ? FALL_DOWN_KEYS[0]
                                     : draw > 0.5f  ? FALL_DOWN_KEYS[1]
                                     : draw > 0.25f ? FALL_DOWN_KEYS[2]
                                                    : FALL_DOWN_KEYS[3];
                // The fall is put in as a move request because ZombieTakingDamageEnter takes its
                // key and heading from there. Entering directly starts it in this frame.
                zombie->SetMoveRequest(true, key, zombie->GetHeading(), false);
                ZombieTakingDamageEnter(zombie, scene, nullptr);
                // The fall is already playing; a hit left pending would make step 5a start it
                // again at the next chance.
                info->mMoveRequest.mPendingHit = false;
            } else {
                // Sent while mAnimEventKind still tells how the body lies, since the pose for the
                // other machines is worked out from it.
                zombie->SyncDeadPose();
                // The ragdoll comes first. When ragdolls are blocked or no slot is free, the body
                // stays as it lies and goes to the dead state.
                if (!AreRagdollsBlocked(scene) && StartDeathRagdoll(zombie)) return;
                RequestState(zombie, ZOMBIESTATE_DEAD, false);
            }
        } else {
            // 5e.
            const bool paused =
                S().IsArenaMinigamesLevel(scene) && S().GetCurrentMiniGame(scene) == ARENA_PAUSE_MINIGAME;
            // In this arena minigame a living zombie asks for nothing after its reaction and stays
            // in this state until something else moves it on.
            if (paused) {
            } else if (info->mGrabbingActor != nullptr) {
                RequestState(zombie, ZOMBIESTATE_GRAPPLE, true);
            } else if (zombie->IsHeadRemoved()) {
                // Tested ahead of the squirm and the get-up, so a zombie without a head goes to
                // idle even when it is lying.
                RequestState(zombie, ZOMBIESTATE_IDLE, false);
            } else if ((info->mFlagByte2 & tZombieUpdateInfo::FLAG2_SQUIRM_REQUEST) && !gas) {
                RequestState(zombie, ZOMBIESTATE_SQUIRM, false);
            } else if (kind != 0) {
                RequestState(zombie, ZOMBIESTATE_GETUP, true);
                MaybeSquirm(zombie, scene);
            } else {
                // Idle is the fallback and is asked for first; a target then asks for the chase,
                // or without a target a wander source asks for wandering.
                RequestState(zombie, ZOMBIESTATE_IDLE, false);
                if (HasTarget(zombie))
                    RequestState(zombie, ZOMBIESTATE_CHASE, false);
                else if (HasWanderSource(zombie))
                    RequestState(zombie, ZOMBIESTATE_WANDER, false);
            }
        }
    } else {
        // 6. A crawler's reaction is over.
        if (zombie->mHealth > 0.0f) {
            // A living crawler returns to crawling instead of getting up, and the other machines
            // are told how it lies.
            RequestState(zombie, ZOMBIESTATE_CRAWLIDLE, false);
            zombie->SyncDeadPose();
        } else {
            RequestState(zombie, ZOMBIESTATE_DEAD, false);
        }
    }
    // 7.
    if (info->mGasCarrier && !zombie->IsHeadRemoved() && zombie->GetDesiredState() == ZOMBIESTATE_DEAD &&
        S().RandomFloat(1.0f) < GAS_DEATH_CHANCE)
        RequestState(zombie, ZOMBIESTATE_GASDEATH, false);
    // 8. A body far from the local player outside the minigames fades at once.
    if (zombie->GetDesiredState() == ZOMBIESTATE_DEAD && NoMiniGame(scene) &&
        LocalPlayerFartherThan(zombie, scene, FADE_AT_ONCE_DISTANCE))
        BroadcastFade(zombie, scene, __LINE__);
}

void ZombieTakingDamageExit(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // The slot goes back unless the ragdoll state is next, because that state needs it. Where
    // ragdolls are not allowed nothing is released here.
    if (RagdollsAllowedForDeadBodies(scene) && zombie->GetDesiredState() != ZOMBIESTATE_RAGDOLL)
        ReleaseRagdollToPool(zombie);
    info->mHitRecovery = 2.0f;
    // The two bits are read as one value and cleared just when it is 0x10: flags of 0x11 become
    // 0x01, while 0x18 stays as it is.
    if (tZombieDeadReckonInfo* net = zombie->GetDeadReckonInfo())
        if ((net->mFlags & NETWORK_BITS_3_4) == NETWORK_KIND_2) net->mFlags &= ~NETWORK_BITS_3_4;
    info->mReactionWeight = 1.0f;
    info->mFlagByte2 &= static_cast<uint8_t>(~EXIT_CLEARED_FLAG2);
    info->mCollisionTimer = 0.0f;
    // Mode 1 is put back to 0. Mode 2, which EnterCrawl sets, is left alone, so a crawler stays
    // low after a hit.
    if (zombie->mPhysicsProxy != nullptr && zombie->mPhysicsProxy->GetMode() == 1) zombie->mPhysicsProxy->SetMode(0);
    info->mSpeedFactor = 1.0f;
    // The attacker is forgotten here, so the next reaction does not turn the zombie towards
    // someone who hit it earlier.
    info->mLastAttackerKind = tZombieBodyPart::ATTACKER_NONE;
    info->mLastAttacker = nullptr;
    info->mReactionStarted = false;
}

// A zombie owned by another machine may always leave, because it follows what the owner sends. For
// the others transition must not be null.
bool ZombieTakingDamageCanLeave(int32_t desired, cZombieInfo* zombie, tZombieTransition* transition, cScene* scene) {
    if (!zombie->IsLocallyOwned() && zombie->GetOwner() != tZombieDeadReckonInfo::OWNER_NONE) return true;
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    transition->mFilled = 1;
    if (desired == ZOMBIESTATE_DEAD) {
        // Keeping the animation lets the body stay in the pose its reaction ended in. In minigame
        // 7 ZombieDeadEnter plays a death animation instead.
        transition->mKeepAnimation = S().GetCurrentMiniGame(scene) == KEEP_ANIMATION_MINIGAME ? 0 : 1;
        return true;
    }
    // These states take the zombie over at once, even in the middle of a reaction; so does any
    // state when no reaction has started.
    if (desired == ZOMBIESTATE_RAGDOLL || desired == ZOMBIESTATE_GRAPPLE || desired == ZOMBIESTATE_HELDBYACTOR ||
        info == nullptr || !info->mReactionStarted)
        return true;
    // Any other state has to wait for the point where the next reaction may begin, or for the end.
    // The animation is marked as cut because it may still be running.
    if (zombie->HasActiveAnimEvent(NEXT_REACTION_EVENT) || zombie->IsAnimSlotFinished()) {
        transition->mCutAnimation = 1;
        return true;
    }
    // A refusal takes back the filled mark set above, so a transition that is not happening is not
    // taken as filled.
    transition->mFilled = 0;
    return false;
}

// ---- DEAD (also the mercenaries' and the looter's) ----

void ZombieDeadEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition* transition) {
    if (zombie == nullptr) return;
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Whatever brought the zombie here, health and the dead flag agree from now on.
    zombie->SetHealth(0.0f);
    zombie->mFlags |= cZombieInfo::FLAG_DEAD;
    S().ReleaseOwnedEffects(zombie);
    const bool local = zombie->IsLocallyOwned();
    const bool arena = S().IsArenaMinigamesLevel(scene);
    const int32_t previous = info != nullptr ? info->mPreviousState : ZOMBIESTATE_NONE;
    // Decides who fades on entry: a local body with a type outside 0 to 31, a local one coming out
    // of the ragdoll outside the arena, and bodies not owned here except in arena minigame 11.
    // Other local bodies wait for ZombieDeadUpdate.
    if (local && (zombie->mBodyType < 0 || zombie->mBodyType > 31)) {
        BroadcastFade(zombie, scene, __LINE__);
    } else if (local && !arena && previous == ZOMBIESTATE_RAGDOLL) {
        BroadcastFade(zombie, scene, __LINE__);
    } else if (!local && !(arena && S().GetCurrentMiniGame(scene) == ARENA_KEEP_BODY_MINIGAME)) {
        BroadcastFade(zombie, scene, __LINE__);
    }
    // A crawler is tried as a ragdoll, which asks for the ragdoll state if a slot is held or can
    // be had; the rest of the entry still runs.
    if (previous == ZOMBIESTATE_CRAWLIDLE || previous == ZOMBIESTATE_CRAWLING) StartDeathRagdoll(zombie);
    if (transition != nullptr && transition->mKeepAnimation) {
        // Marks that no animation is active although the pose stays. ZombieRagdollEnter reads this
        // and plays its own key if the body is knocked loose later.
        if (info != nullptr) info->mAnimationActive = false;
    } else {
        const int32_t pose = zombie->GetDeathAnimChoice();
        // A choice outside 0 to 3 falls back to the first key, so the table is never read past its
        // end.
        Play(zombie, DEATH_KEYS[pose >= 0 && pose < 4 ? pose : 0], 0.0f);
        if (info != nullptr) info->mBlendTime = 0.0f;
    }
    if (zombie->GetAttachedProp(0) != nullptr && AnimationFinished(zombie)) S().ShedProps(zombie, true);
    // A proxy that was set to collide with nothing gets a filter again, so the body takes part in
    // the physics; any other filter is kept.
    if (zombie->mPhysicsProxy != nullptr && zombie->mPhysicsProxy->GetCollisionFilter() == cZombieInfo::FILTER_NONE) {
        const bool hamstroball = arena && S().GetCurrentMiniGame(scene) == cMiniGameManager::MINIGAME_HAMSTROBALL;
        zombie->mPhysicsProxy->SetCollisionFilter(hamstroball ? FILTER_HAMSTROBALL_DEAD
                                                              : cZombieInfo::FILTER_STANDING);
    }
    if (info != nullptr) info->mDeadTime = 0.0f;
}

void ZombieDeadUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    info->mDeadTime += scene != nullptr ? scene->GetFrameTime() : 0.0f;
    const cGameActor* player = S().GetLocalPlayer(scene);
    const bool fadeFree = !S().IsFadeStarted(scene);
    // A body already fading has its fade: it takes no slot of this frame and sends nothing again.
    const bool fading = info->mFadeTimer >= 0.0f;
    // Just the owning machine decides, for a body still in use and not yet fading, and not in the
    // arena or minigame 5. The shared mark keeps several bodies from starting together.
    if (player != nullptr && S().GetCurrentMiniGame(scene) != FADE_NEVER_MINIGAME && !S().IsArenaMinigamesLevel(scene) &&
        zombie->IsLocallyOwned() && zombie->IsInUse() && fadeFree && !fading) {
        // Near means within both limits: the horizontal distance and, apart from it, the height. A
        // missing player is never near, so an empty second slot does not keep bodies around.
        auto near = [&](const cGameActor* actor) {
            if (actor == nullptr) return false;
            const COORD3 d = actor->GetPosition() - zombie->GetPosition();
            return std::sqrt(d.x * d.x + d.z * d.z) < KEEP_NEAR_HORIZONTAL && std::fabs(d.y) < KEEP_NEAR_VERTICAL;
        };
        const int32_t bodies = S().GetDeadBodyCount(scene);
        bool fade = false;
        if (!near(player) && !near(S().GetOtherPlayer(scene))) {
            // Above the first count any body out of both players' reach may go. Below it, the body
            // must also be far from the local player and dead long enough, and a second count must
            // be exceeded.
            if (bodies > FADE_ABOVE_BODIES)
                fade = true;
            else if (HorizontalDistance(player->GetPosition(), zombie->GetPosition()) > FADE_FAR_DISTANCE &&
                     bodies > FADE_FAR_ABOVE_BODIES && info->mDeadTime > FADE_FAR_DEAD_TIME)
                fade = true;
        }
        // Both bits must be set, so a removed-limb value of 0x20 alone does not pass. With both
        // gone the body fades however near a player stands.
        if ((zombie->mRemovedLimbs & LIMBS_5_AND_6) == LIMBS_5_AND_6) fade = true;
        if (fade) {
            BroadcastFade(zombie, scene, __LINE__);
            // Set at once, so that dead bodies updated after this one find the mark and start no
            // fade of their own.
            S().MarkFadeStarted(scene);
        }
    }
    if (info->mGrabbingActor != nullptr) {
        RequestState(zombie, ZOMBIESTATE_GRAPPLE, true);
    } else if (info->mMoveRequest.mPendingHit) {
        // A hit on a dead body plays a reaction without leaving the state, and the time counts
        // from 0 again, which delays the fade of a far body.
        info->mDeadTime = 0.0f;
        zombie->SetMoveRequest(false, DEAD_REACTION_KEY, 0.0f, false);
        Play(zombie, DEAD_REACTION_KEY, 0.0f);
    }
    // A dead body that has health again and wants idle is let out; ZombieDeadCanLeave makes the
    // same test.
    if (zombie->mHealth > 0.0f && zombie->GetDesiredState() == ZOMBIESTATE_IDLE) RequestState(zombie, ZOMBIESTATE_IDLE, false);
}

void ZombieDeadExit(cZombieInfo* zombie, cScene*) {
    if (tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr) info->mDeadTime = 0.0f;
}

// Out of death lead health together with idle, a pending hit into one of the three damage states,
// and the ragdoll or grapple. Everything else is refused.
bool ZombieDeadCanLeave(int32_t desired, cZombieInfo* zombie, tZombieTransition*, cScene*) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (zombie->mHealth > 0.0f && desired == ZOMBIESTATE_IDLE) return true;
    if (info != nullptr && info->mMoveRequest.mPendingHit &&
        (desired == ZOMBIESTATE_TAKINGDAMAGE || desired == MERCSTATE_TAKINGDAMAGE || desired == LOOTERSTATE_TAKINGDAMAGE))
        return true;
    return desired == ZOMBIESTATE_RAGDOLL || desired == ZOMBIESTATE_GRAPPLE;
}

// ---- RAGDOLL ----

void ZombieRagdollEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    dbLog("[AI] Zombie %d goes limp\n", zombie->GetZombieIndex());
    if (scene != nullptr && !zombie->IsLocallyOwned()) {
        // Read before SetOwner changes the answer: the back-off flag is cleared just for a zombie
        // that nobody owned, not for one taken over from another machine.
        const bool nobody = zombie->GetOwner() == tZombieDeadReckonInfo::OWNER_NONE;
        zombie->SetOwner(scene->GetLocalUserPlayer());
        if (nobody && zombie->GetDeadReckonInfo() != nullptr)
            zombie->GetDeadReckonInfo()->mFlags &= ~tZombieDeadReckonInfo::BACKOFF;
    }
    zombie->SetMoveRequest(false, 0, 0.0f, false);
    // A body that was already lying dead has its slot set to pending and posed from the present
    // pose, so the ragdoll starts from where the body lies.
    if (info->mPreviousState == ZOMBIESTATE_DEAD) {
        cZombieRagdoll* ragdoll = zombie->GetRagdoll();
        if (ragdoll != nullptr) ragdoll->mState = cZombieRagdoll::STATE_PENDING;
        // Without a proxy the ragdoll cannot go on. The slot is released first, because
        // ZombieRagdollCanLeave refuses every state while one is held.
        if (zombie->mPhysicsProxy == nullptr) {
            zombie->ReleaseRagdoll();
            RequestState(zombie, ZOMBIESTATE_DEAD, false);
        } else if (ragdoll != nullptr) {
            PoseAndActivate(zombie, ragdoll);
        }
        if (!info->mAnimationActive) Play(zombie, RAGDOLL_DEAD_KEY, 0.0f);
    }
    const int32_t minigame = S().GetCurrentMiniGame(scene);
    if (minigame == cMiniGameManager::MINIGAME_NONE || IsOneOf(minigame, RAGDOLL_FILTER_MINIGAMES)) {
        // 0x30 covers bits 4 and 5. They are taken out of the proxy's filter and the ragdoll's
        // mask, and ZombieRagdollExit sets both to fixed values again.
        constexpr uint32_t BITS_4_5 = 0x30;
        if (zombie->mPhysicsProxy != nullptr)
            zombie->mPhysicsProxy->SetCollisionFilter(zombie->mPhysicsProxy->GetCollisionFilter() & ~BITS_4_5);
        if (cZombieRagdoll* ragdoll = zombie->GetRagdoll(); ragdoll != nullptr && ragdoll->mRagdoll != nullptr) {
            ragdoll->mRagdoll->mMask &= ~BITS_4_5;
        }
    }
    // A ragdoll knocked from a standing body starts moving now.
    if (cZombieRagdoll* ragdoll = zombie->GetRagdoll();
        ragdoll != nullptr && ragdoll->mState == cZombieRagdoll::STATE_PENDING) {
        // A slot that already has its pose is just set going; posing it again would overwrite the
        // pose it was given.
        if (!ragdoll->mPoseApplied) PoseAndActivate(zombie, ragdoll);
        else ragdoll->Activate();
    }
    // The slot is not the update's ragdoll pose source: that one skips the state machine, and this
    // state's update is what steps the slot, copies it back and sees it settle.
}

void ZombieRagdollUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    // The slot may be gone before the body settles. The zombie then goes to its family's dead
    // state and the proxy is stopped, as after a normal end.
    if (ragdoll == nullptr) {
        RequestState(zombie, DeadStateOf(zombie), false);
        ZeroProxyVelocity(zombie);
        return;
    }
    // Step first, then copy, so the zombie shows this frame's result and not the one before.
    ragdoll->Update(scene != nullptr ? scene->GetFrameTime() : 0.0f);
    ragdoll->CopyToPose(nullptr);
    // A free slot means the ragdoll has finished. When the frozen ragdoll is wanted next, the slot
    // is kept for it.
    if (ragdoll->mState == cZombieRagdoll::STATE_FREE && zombie->GetDesiredState() != ZOMBIESTATE_FROZENRAGDOLL) {
        RequestState(zombie, DeadStateOf(zombie), false);
        // Releasing the slot is what lets the request through, since ZombieRagdollCanLeave answers
        // false as long as there is one.
        zombie->ReleaseRagdoll();
        ZeroProxyVelocity(zombie);
    }
}

void ZombieRagdollExit(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr) return;
    const int32_t minigame = S().GetCurrentMiniGame(scene);
    if (minigame == cMiniGameManager::MINIGAME_NONE || IsOneOf(minigame, RAGDOLL_FILTER_MINIGAMES)) {
        if (zombie->mPhysicsProxy != nullptr) zombie->mPhysicsProxy->SetCollisionFilter(cZombieInfo::FILTER_STANDING);
        if (cZombieRagdoll* ragdoll = zombie->GetRagdoll(); ragdoll != nullptr && ragdoll->mRagdoll != nullptr)
            ragdoll->mRagdoll->mMask = FILTER_RAGDOLL_BODY;
    }
    // Whatever state follows, a zombie that was a ragdoll leaves it dead.
    zombie->SetHealth(0.0f);
    zombie->mFlags |= cZombieInfo::FLAG_DEAD;
}

bool ZombieRagdollCanLeave(int32_t, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    if (zombie->GetRagdoll() != nullptr) return false;
    transition->mFilled = 1;
    // Makes ZombieDeadEnter keep the pose the ragdoll settled in instead of playing a death
    // animation over it.
    transition->mKeepAnimation = 1;
    return true;
}

// ---- FROZENRAGDOLL ----

void ZombieFrozenRagdollEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr) info->mAnimationActive = false;
}

void ZombieFrozenRagdollExit(cZombieInfo* zombie, cScene*) {
    if (zombie == nullptr) return;
    if (cZombieRagdoll* ragdoll = zombie->GetRagdoll()) {
        // The slot is set back to pending so it can be posed and started afresh from the zombie's
        // present pose, and it is marked active afterwards.
        ragdoll->mState = cZombieRagdoll::STATE_PENDING;
        PoseAndActivate(zombie, ragdoll);
        ragdoll->mState = cZombieRagdoll::STATE_ACTIVE;
        // The impulse command {0, 15, 0}: a small lift that wakes the thawed bodies.
        if (ragdoll->mRagdoll != nullptr) ragdoll->mRagdoll->ApplyLinearImpulse(COORD3(0.0f, 15.0f, 0.0f));
    }
    // The entry switched the active mark off; playing the remembered key again through Play
    // switches it back on.
    Replay(zombie);
}

// ---- GETUP ----

void ZombieGetUpEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    if (zombie == nullptr) return;
    dbLog("[AI] Zombie %d gets up\n", zombie->GetZombieIndex());
    // Cleared because PlayGetUpAnimation is called directly here and not through Play, which would
    // have done it.
    zombie->mAnimSlotFinished = false;
    zombie->PlayGetUpAnimation();
    if (S().GetCurrentMiniGame(scene) == GETUP_FAST_MINIGAME && zombie->GetUpdateInfo() != nullptr)
        zombie->GetUpdateInfo()->mSpeedFactor = GETUP_MINIGAME_SPEED;
}

void ZombieGetUpUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // Interrupts are looked at every frame, so a hit can break into the get-up, while the rest
    // waits for the animation to end.
    if (info == nullptr || HandleInterrupts(zombie, scene) || !AnimationFinished(zombie)) return;
    const int32_t kind = info->mAnimEventKind;
    if (kind == 1 || kind == 2 || kind == 3 || kind == 5) {
        // Still lying: the get-up goes again.
        zombie->mAnimSlotFinished = false;
        zombie->PlayGetUpAnimation();
        Replay(zombie);
        return;
    }
    if (HasWanderSource(zombie)) {
        RequestState(zombie, ZOMBIESTATE_WANDER, false);
    } else if (info->mSlipPending) {
        // The slip is set 0.25 to 1 second ahead on the scene clock: at 60 seconds it falls
        // between 60.25 and 61.
        info->mSlipTime = (scene != nullptr ? scene->GetElapsedSeconds() : 0.0f) + S().RandomFloatRange(0.25f, 1.0f);
        RequestState(zombie, HasTarget(zombie) ? ZOMBIESTATE_CHASE : ZOMBIESTATE_IDLE, false);
    } else {
        RequestState(zombie, ZOMBIESTATE_IDLE, false);
    }
}

// ---- CRAWLIDLE and CRAWLING ----

namespace {

void EnterCrawl(cZombieInfo* zombie) {
    // The mode test makes sure the body is lowered once. Both crawl states call this, and going
    // from one to the other would otherwise sink it by the height offset each time.
    if (zombie->mPhysicsProxy != nullptr && zombie->mPhysicsProxy->GetMode() != 2) {
        zombie->mPhysicsProxy->SetMode(2);
        zombie->SetPosition(zombie->GetPosition() - COORD3(0.0f, zombie->mHeightOffset, 0.0f), true);
    }
    zombie->SetMoveRequest(false, CRAWL_KEY, zombie->GetHeading(), false);
}

// Walks the animation sets one by one and returns the first whose name hash matches; null when
// there is no item manager or no such set.
const cZombieAnimSetItem* FindAnimSet(const char* name) {
    cProtoAssetFactory* items = cItemManager::Instance();
    const uint32_t hash = HashName(name);
    for (cAssetFactoryObject* object = items != nullptr ? items->GetNextObject(cZombieAnimSetItem::TYPE, nullptr)
                                                        : nullptr;
         object != nullptr; object = items->GetNextObject(cZombieAnimSetItem::TYPE, object))
        if (object->GetNameHash() == hash) return AsItem<cZombieAnimSetItem>(object);
    return nullptr;
}

// The caller names the field by a member pointer, so one function serves idle and wander. The
// zombie's override set goes before its own, and with neither the key is 0.
uint32_t AnimSetKey(const cZombieInfo* zombie, int32_t cZombieAnimSetItem::*key) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    const cZombieAnimSetItem* set = info != nullptr && info->mOverrideAnimSet != nullptr ? info->mOverrideAnimSet
                                                                                         : zombie->GetAnimSetItem();
    return set != nullptr ? static_cast<uint32_t>(set->*key) : 0u;
}

// The squared distance to the target (3D) or, without one, to the local player (horizontal).
float CrawlDistanceSq(cZombieInfo* zombie, cScene* scene, bool* any) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    const tZombieTarget* target = info->GetCurrentTarget();
    *any = true;
    if (target != nullptr) {
        const COORD3 d = cZombieInfo::GetTargetPosition(*target) - zombie->GetPosition();
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
    // With no target and no player there is nothing to measure. The 0 returned then looks like a
    // distance, so callers have to test any before trusting it.
    const cGameActor* player = S().GetLocalPlayer(scene);
    if (player == nullptr) {
        *any = false;
        return 0.0f;
    }
    const float h = HorizontalDistance(player->GetPosition(), zombie->GetPosition());
    return h * h;
}

// Turns towards the target or, without one, the local player; with neither the heading stays as it
// is.
void TurnToCrawlTarget(cZombieInfo* zombie, cScene* scene) {
    const tZombieTarget* target = zombie->GetUpdateInfo()->GetCurrentTarget();
    const cGameActor* player = S().GetLocalPlayer(scene);
    if (target != nullptr)
        zombie->FaceDirection(cZombieInfo::GetTargetPosition(*target) - zombie->GetPosition());
    else if (player != nullptr)
        zombie->FaceDirection(player->GetPosition() - zombie->GetPosition());
}

}  // namespace

void ZombieCrawlIdleEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    EnterCrawl(zombie);
    // A permanent crawler gets one of three sets at random on each entry. This must come before
    // the Play below, which takes its key from the override. If the set is not found, the earlier
    // override stays.
    if ((zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0) {
        if (const cZombieAnimSetItem* set = FindAnimSet(CRAWLER_SETS[RandomInt(3)]))
            zombie->GetUpdateInfo()->mOverrideAnimSet = set;
    }
    Play(zombie, AnimSetKey(zombie, &cZombieAnimSetItem::mIdleAnimation), 0.0f);
}

void ZombieCrawlIdleUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || HandleInterrupts(zombie, scene)) return;
    TurnToCrawlTarget(zombie, scene);
    if (!AnimationFinished(zombie)) return;
    // A zombie that is down but is not a crawler crawls for one animation at most and then gets
    // up.
    if ((zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) == 0) {
        RequestState(zombie, ZOMBIESTATE_GETUP, false);
        return;
    }
    bool any = false;
    const float d = CrawlDistanceSq(zombie, scene, &any);
    // Both sides are squared, which saves the root. Something near keeps the crawler idling;
    // something far, or nobody at all, sets it crawling.
    if (any && d < CRAWL_START_SQ)
        Replay(zombie);
    else
        RequestState(zombie, ZOMBIESTATE_CRAWLING, false);
}

void ZombieCrawlingEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    EnterCrawl(zombie);
    Play(zombie, AnimSetKey(zombie, &cZombieAnimSetItem::mWanderAnimation), 0.0f);
}

void ZombieCrawlingUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || HandleInterrupts(zombie, scene)) return;
    TurnToCrawlTarget(zombie, scene);
    bool any = false;
    // The distance call stands on the left because it fills any, which is tested after it. This
    // runs every frame, so the crawl can stop before its animation ends.
    if (CrawlDistanceSq(zombie, scene, &any) < CRAWL_STOP_SQ && any) RequestState(zombie, ZOMBIESTATE_CRAWLIDLE, false);
    if (!AnimationFinished(zombie)) return;
    // Crawlers start the wander key again, looked up afresh from the set, while other zombies get
    // up when the animation ends.
    if ((zombie->mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0)
        Play(zombie, AnimSetKey(zombie, &cZombieAnimSetItem::mWanderAnimation), 0.0f);
    else
        RequestState(zombie, ZOMBIESTATE_GETUP, false);
}

// ---- SQUIRM ----

void ZombieSquirmEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    // The start is spread by index so neighbouring bodies do not squirm in step: index 23 starts
    // three steps in, and the cap holds for the higher digits.
    const float offset =
        std::min(static_cast<float>(zombie->GetZombieIndex() % 10) * SQUIRM_OFFSET_STEP, SQUIRM_OFFSET_MAX);
    if (zombie->HasActiveAnimEvent(SQUIRM_FALL_EVENT))
        Play(zombie, SQUIRM_FALL_KEY, offset);
    else if (zombie->HasActiveAnimEvent(SQUIRM_OTHER_EVENT))
        Play(zombie, SQUIRM_OTHER_KEY, offset);
    else
        RequestState(zombie, ZOMBIESTATE_IDLE, false);
    ApplySpeedFactor(zombie);
}

void ZombieSquirmUpdate(cZombieInfo* zombie, cScene* scene) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr || HandleInterrupts(zombie, scene)) return;
    if (!AnimationFinished(zombie)) return;
    const cGameActor* actor = TargetActor(zombie);
    // The zombie may rise when it has no actor for a target, when that actor is far enough away,
    // or when the low-frequency pool picks it.
    const bool free = actor == nullptr ||
                      HorizontalDistance(actor->GetPosition(), zombie->GetPosition()) > SQUIRM_ACTOR_DISTANCE ||
                      S().IsPickedInPool(scene, zombie, SQUIRM_POOL);
    // With a limb of row 3 or 4 missing it never gets up from here and squirms again; the pick
    // makes no difference then.
    if ((zombie->mRemovedLimbs & LEG_ROWS) != 0 || !free)
        Play(zombie, zombie->HasActiveAnimEvent(SQUIRM_FALL_EVENT) ? SQUIRM_FALL_KEY : SQUIRM_OTHER_KEY, 0.0f);
    else
        RequestState(zombie, ZOMBIESTATE_GETUP, false);
}

// ---- SLIPPING ----

void ZombieSlippingEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // Kinds other than 0 and 1 keep this key. Kind 0 sheds props and draws one of two slips, and
    // kind 1 has its own key.
    uint32_t key = SLIP_OTHER_KEY;
    if (info->mAnimEventKind == 0) {
        S().ShedProps(zombie, false);
        key = S().RandomFloat(1.0f) > 0.5f ? SLIP_KEYS[0] : SLIP_KEYS[1];
    } else if (info->mAnimEventKind == 1) {
        key = SLIP_BACK_KEY;
    }
    // The slip is used up: both the pending mark and its time are reset, so the same slip is not
    // started again.
    info->mSlipPending = false;
    info->mSlipTime = -1.0f;
    Play(zombie, key, 0.0f);
}

void ZombieSlippingUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || HandleInterrupts(zombie, scene) || !AnimationFinished(zombie)) return;
    // A new slip that came in during this one may follow directly. The state restarts itself by
    // calling its own entry with no transition.
    if (info->mSlipPending && S().RandomFloat(1.0f) <= SLIP_AGAIN_CHANCE) {
        ZombieSlippingEnter(zombie, scene, nullptr);
        return;
    }
    RequestState(zombie, ZOMBIESTATE_GETUP, false);
    info->mSlipPending = false;
}

// ---- FALLING ----

void ZombieFallingEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    // Forgets any state remembered from an earlier fall, so that only interrupts of this fall
    // count.
    zombie->GetUpdateInfo()->mFallNextState = ZOMBIESTATE_NONE;
    Play(zombie, FALL_KEY, 0.0f);
}

void ZombieFallingUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // Passing the field makes HandleInterrupts note the state and answer false, so its result is
    // not needed and the fall goes on.
    HandleInterrupts(zombie, scene, &info->mFallNextState);
    const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    constexpr int32_t GROUND_CONTACT = 2;
    // Landing is seen in either of two ways: the zombie's ragdoll is active, or the physics proxy
    // reports support answer 2.
    const bool landed = (ragdoll != nullptr && ragdoll->mState == cZombieRagdoll::STATE_ACTIVE) ||
                        (zombie->mPhysicsProxy != nullptr && zombie->mPhysicsProxy->CheckSupport() == GROUND_CONTACT);
    if (landed) {
        const float heading = zombie->GetHeading();
        tHitInfo hit;
        hit.mContactPoint = hit.mRerodiHitDamageSourcePos = zombie->GetPosition();
        // The direction is the heading as a flat unit vector: heading 0 gives +z, and a quarter
        // turn gives +x.
        hit.mImpactDirection = COORD3(std::sin(heading), 0.0f, std::cos(heading));
        hit.mAttackType = LANDING_HIT_TYPE;
        hit.mVictimZombie = zombie;
        const uint32_t key = S().ChooseReactionKey(zombie, hit);
        // The landing is treated as a hit: the key goes into the move request, where
        // ZombieTakingDamageEnter picks it up. It has to be set before that state is asked for.
        zombie->SetMoveRequest(true, key, heading, false);
        zombie->SetDesiredState(ZOMBIESTATE_TAKINGDAMAGE, false);
        // A landing goes before a remembered state, which is not followed in this case.
        return;
    }
    if (!AnimationFinished(zombie)) return;
    // Reached when the animation ends in mid-air: a remembered state is followed now, otherwise
    // the fall animation loops until the zombie lands.
    if (info->mFallNextState != ZOMBIESTATE_NONE)
        zombie->SetDesiredState(info->mFallNextState, false);
    else
        Play(zombie, FALL_KEY, 0.0f);
}
