/*
 * Runs a fight against two bosses, a bomber and a chaser, and settles what hits between them and
 * the players do. Loading fills the node tables, registration finds the bosses and weapons, and
 * readying arms the bosses and sets how their weapons are thrown; each frame then keeps two show
 * doors open. Most rules sit in OnHit, which cancels, rescales or caps a hit in a fixed order and
 * can replace a thrown weapon's hit with KnockDown. Hit times and the last attacking actor are
 * stored per boss slot, with MagicianSlotOf turning an actor into its slot.
 */
#include "source/common/ai/battlemanager/battlehighrollers.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Indexed by boss slot, so the order must follow BOMBER_SLOT and CHASER_SLOT.
const char* const BOSS_NAMES[cBattleHighRollers::NUM_MAGICIANS] = {"boss_magician1", "boss_magician2"};
// Indexed from WEAPON_BOMBER to WEAPON_KNIFE_2, which RegisterBosses walks as one unbroken range.
const char* const WEAPON_NAMES[] = {"HighBomberWeapon", "HighChaserKnife1", "HighChaserKnife2"};
constexpr uint32_t BAZOOKA_SHOT_HASH = HashName("FireworksBazooka_Bomber");
constexpr uint32_t SHOW_DOOR_1_HASH = HashName("ShowDoor1");
constexpr uint32_t SHOW_DOOR_3_HASH = HashName("ShowDoor3");
const char* const BAZOOKA_HIT_SOUND = "FireworksBazooka_BossHitBody";
// One degree in radians: 10 degrees become about 0.1745.
constexpr float DEGREES = 0.017453292f;
// A player in these states is not knocked down again.
constexpr int32_t UNKNOCKABLE_STATES[] = {383, 78, 627, 150};


bool IsChair(const cProp* prop) {
    // Large enough for any index: 6 characters of prefix, at most 11 for a 32-bit number and the
    // terminator make 18.
    char name[24];
    for (int32_t i = 0; i < cBattleHighRollers::NUM_CHAIRS; ++i) {
        std::snprintf(name, sizeof(name), "Chair_%d", i);
        if (IsPropNamed(prop, HashName(name))) return true;
    }
    return false;
}


// What a thrown weapon's definition says one attack deals; false for a prop that is no weapon.
bool GetWeaponDamageValue(const cProp* weapon, float* value) {
    const cBaseItem* item = GetPropItem(weapon);
    const cWeaponItem* definition = item != nullptr ? item->As<cWeaponItem>() : nullptr;
    // The output is written only on success, so the caller's starting value survives for a prop
    // that is no weapon.
    if (definition == nullptr) return false;
    *value = definition->mMaxDamageDealtPerAttack;
    return true;
}

// The player is spared the battle's knock-down: already down, protected, busy or killed by the hit.
bool IsSparedKnockDown(const cGameActor* player, float damage) {
    const int32_t state = CurrentState(player);
    for (int32_t unknockable : UNKNOCKABLE_STATES)
        if (state == unknockable) return true;
    const cHumanStatusInfo& status = player->GetStatusInfo();
    if (status.IsInAnimStateSet156() || status.IsInAnimStateSet33()) return true;
    const float health = status.GetHealth();
    if (health <= 0.0f || status.HasAnimRequest() || status.mPlayerProtected) return true;
    // A hit that would kill is left to run as a normal hit. At 100 health, damage of 100 spares
    // the player the knock-down and 99 does not.
    return health <= damage;
}

}  // namespace

cBattleHighRollers::cBattleHighRollers(cScene* scene) : cBattleInterface(scene) {}

cBattleHighRollers::cBattleHighRollers(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleHighRollers::ResetBattle() {
    for (int32_t i = 0; i < NUM_MAGICIANS; ++i) {
        mLastAttacker[i].Clear();
        mLastAttackTime[i] = 0.0f;
        // Negative means it has not happened yet, which a time of 0 could not express. The door
        // states below use -1 likewise, so the first state seen is logged.
        mZombieHitTime[i] = -1.0f;
        mClearoutTime[i] = -1.0f;
    }
    mChaserLastThrownHitTime = -1.0f;
    mChaserIndexValue = 0;
    mShowDoorState[0] = mShowDoorState[1] = -1;
}

void cBattleHighRollers::GetBattleCameraSettings(tBattleCameraParams* settings) {
    if (settings == nullptr) return;
    // Yaw and sideways offset follow the trick stage separately. Stages 0 and 3 give -10 degrees
    // and 1.5, stage 4 gives -10 and -1.5, and all others give 10 and -1.5.
    const int32_t stage = gMagicianOneBossTuning.mTrickStage;
    const float h = stage == 0 || stage == 3 || stage == 4 ? -10.0f : 10.0f;
    const float a = stage == 0 || stage == 3 ? 1.5f : -1.5f;
    *settings = tBattleCameraParams{};
    settings->mFixed = false;
    settings->mYawOffset = h * DEGREES;
    // 10 degrees, already in radians, unlike the yaw above, which is converted.
    settings->mPitch = 0.1745329f;
    settings->mDistance = 6.0f;
    settings->mTargetOffsets[0] = COORD3(a, 1.5f, a);
    settings->mTargetOffsets[1] = COORD3(a, 1.5f, a);
    settings->mTargetOffsets[2] = COORD3(0.0f, 1.5f, 0.0f);
    for (COORD3& eye : settings->mEyeOffsets) eye = COORD3(0.0f, 3.0f, 0.0f);
    settings->mFixedEye = COORD3(0.0f, 0.0f, 0.0f);
    settings->mFixedTarget = COORD3(0.0f, 0.0f, 0.0f);
}

void cBattleHighRollers::RegisterBosses() {
    RegisterBoss(BOSS_NAMES[BOMBER_SLOT], BOMBER_SLOT);
    RegisterBoss(BOSS_NAMES[CHASER_SLOT], CHASER_SLOT);
    // Called again while registration is incomplete, so weapons already held are passed over.
    for (int32_t i = WEAPON_BOMBER; i <= WEAPON_KNIFE_2; ++i)
        if (GetWeapon(i) == nullptr) RegisterBossWeapon(WEAPON_NAMES[i], i, false, false);
}

void cBattleHighRollers::FindMagicianNodes() {
    // Emptied before the search so that finding fewer nodes than there are places leaves nulls,
    // not pointers from an earlier load.
    for (cLevelBossNode*& node : mChaserNodes) node = nullptr;
    mBomberNode[0] = nullptr;
    const int32_t chasers = FindNodes(CHASER_NODE_KIND, CHASER_NODE_TYPE, mChaserNodes, NUM_CHASER_NODES);
    const int32_t bombers = FindNodes(BOMBER_NODE_KIND, BOMBER_NODE_TYPE, mBomberNode, 1);
    dbLog("[BATTLE] Battle %d magician nodes: %d chaser, %d bomber\n", mIndex, chasers, bombers);
}

void cBattleHighRollers::PrepareData() {
    LoadBattleData(mBattleFile);
    // Searched again after each load, since the stored node pointers belong to the level data of
    // that moment.
    FindMagicianNodes();
}

void cBattleHighRollers::OnReadyHost() {
    GiveWeaponToBoss(BOMBER_SLOT, WEAPON_BOMBER, false);
    // The chaser carries both knives at once, while the bomber has a single weapon.
    GiveWeaponToBoss(CHASER_SLOT, WEAPON_KNIFE_1, false);
    GiveWeaponToBoss(CHASER_SLOT, WEAPON_KNIFE_2, false);
    mChaserIndexValue = -1;
}

void cBattleHighRollers::OnReady() {
    // The bomber's weapon and the first knife share one throw kind; only the second knife has its
    // own kind and an extra value. A missing weapon is skipped without affecting the others.
    if (cDynamicProp* bomber = GetWeapon(WEAPON_BOMBER)) bomber->SetThrowKind(KNIFE_THROW_KIND);
    if (cDynamicProp* knife = GetWeapon(WEAPON_KNIFE_1)) knife->SetThrowKind(KNIFE_THROW_KIND);
    if (cDynamicProp* knife = GetWeapon(WEAPON_KNIFE_2)) {
        knife->SetThrowKind(SECOND_KNIFE_THROW_KIND);
        knife->mThrowValueB = SECOND_KNIFE_THROW_VALUE;
    }
}

void cBattleHighRollers::DriveShowDoor(int32_t which, uint32_t nameHash, int32_t openCommand) {
    const cDynamicProp* prop = nullptr;
    cDoor* door = FindBattleDoor(GetScene(), nameHash, &prop);
    if (door == nullptr) return;
    // Checked every frame, so a door that is found closed during the battle is opened again. A
    // door that does not react yet stays closed and gets both commands once more next frame.
    if (door->GetState() == DOOR_CLOSED) {
        door->SetState(openCommand);
        door->SetState(DOOR_SET_OPEN_FLAG);
    }
    // Each change is told once: a door not ready yet takes the commands when it is.
    if (door->GetState() == mShowDoorState[which]) return;
    mShowDoorState[which] = door->GetState();
    dbLog("[BATTLE] Battle %d show door %s: state %d\n", mIndex, prop->GetName() != nullptr ? prop->GetName() : "?",
          door->GetState());
}

void cBattleHighRollers::UpdateBattle(float) {
    // The two doors are given opposite opening directions, and each has its own entry in
    // mShowDoorState.
    DriveShowDoor(0, SHOW_DOOR_1_HASH, DOOR_OPEN_POSITIVE_INSTANT);
    DriveShowDoor(1, SHOW_DOOR_3_HASH, DOOR_OPEN_NEGATIVE_INSTANT);
}

void cBattleHighRollers::PostUpdateBattle(float) {
    // Only debug output follows, and only on the host or offline.
    if (!IsHostOrOffline()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cNPCAI* npcAI = ai != nullptr ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    if (npcAI == nullptr) return;
    // The NPC AI builds a magician logic for each of the two kinds.
    for (int32_t kind : {cNPCAIMagicianLogic::KIND_BOMBER, cNPCAIMagicianLogic::KIND_CHASER})
        if (cNPCAIBossLogic* logic = npcAI->GetBossLogic(kind))
            static_cast<cNPCAIMagicianLogic*>(logic)->DebugDisplay();
}

// Marks hits that carry a shot record; OnHit leaves these out of its sneak and vulnerability
// rules.
bool cBattleHighRollers::HasBlastRecord(const tHitInfo& hit) { return hit.mShot != nullptr; }

int32_t cBattleHighRollers::MagicianSlotOf(const cGameActor* actor) const {
    // Needed because an empty slot may also give null, and a null actor would then match it.
    if (actor == nullptr) return -1;
    for (int32_t i = 0; i < NUM_MAGICIANS; ++i)
        if (actor == GetBossActor(i)) return i;
    return -1;
}

// Three things must hold: the boss is in the required control state, he is idle or looking for a
// better position, and the actor lies outside his field of view. In any other state he counts as
// aware, even with his back turned.
bool cBattleHighRollers::IsUnawareOf(const cGameActor* boss, const cGameActor* actor) {
    if (boss == nullptr || !boss->IsPlayerControlState2()) return false;
    if (!IsInBossState(boss, BOSS_STATE_BETTER_POSITION) && !IsInBossState(boss, BOSS_STATE_IDLE)) return false;
    return !IsFacingTowards(boss, actor, gMagicianOneBossTuning.mPeripheralVision * DEGREES);
}

void cBattleHighRollers::OnHit(tHitInfo& hit) {
    cGameActor* victim = hit.mVictim;
    cGameActor* attacker = hit.mAttacker;
    const int32_t victimSlot = MagicianSlotOf(victim);
    const int32_t attackerSlot = MagicianSlotOf(attacker);
    const bool bossVictim = victimSlot >= 0;
    const bool bossAttacker = attackerSlot >= 0;
    // Comes first, so a zombie's hit on a boss leaves only a time stamp and none of the later
    // rules see it.
    if (bossVictim && hit.mAttackerZombie != nullptr) {
        mZombieHitTime[victimSlot] = Now();
        hit.mCausesReaction = false;
        hit.mIgnored = true;
        return;
    }
    const bool playerVictim = IsPlayer(victim);
    // Only two pairings go on: a boss hit by a player or a boss, and a player hit by a boss. All
    // other hits pass through unchanged.
    if (!(bossVictim && (IsPlayer(attacker) || bossAttacker)) && !(playerVictim && bossAttacker)) return;
    // A boss caught by his own attack takes nothing. This has to follow the pairing test, which
    // lets it through as boss against boss.
    if (bossVictim && attacker == victim) {
        hit.mDamage = 0.0f;
        hit.mCausesReaction = false;
        hit.mIgnored = true;
        return;
    }
    const bool thrown = GetSpecialHitMark(hit) != 0 && hit.mWeaponProp != nullptr;
    if (thrown && victimSlot == CHASER_SLOT) mChaserLastThrownHitTime = Now();
    if (playerVictim) {
        float value = 0.0f;
        // The mean of the hit's damage and the weapon's own value: 40 and 100 give 70. A weapon
        // value of 0 is taken as it is, so the hit then deals nothing.
        if (thrown && GetWeaponDamageValue(hit.mWeaponProp, &value))
            hit.mDamage = value > 0.0f ? hit.mDamage * 0.5f + value * 0.5f : value;
        // Asked after the damage is blended, since whether the hit would kill depends on the final
        // amount.
        const bool spared = IsSparedKnockDown(victim, hit.mDamage);
        // A player already lying from a knock-down takes scaled damage from hits that are not
        // thrown, and his script info is cleared. Thrown weapons skip this and, as that state is
        // normally a spared one, do not start the fall over.
        if (CurrentState(victim) == KNOCK_DOWN_ACTION && !thrown) {
            hit.mDamage *= LYING_HIT_FACTOR;
            BossUtilClearScriptInfo(victim);
        } else if (!spared && thrown && hit.mCausesReaction && !victim->GetStatusInfo().IsCarryingState()) {
            KnockDown(victim, attacker);
            // The hit itself is cancelled because KnockDown broadcasts its own fixed health loss;
            // leaving both in would charge the player twice.
            hit.mCausesReaction = false;
            hit.mIgnored = true;
        }
    }
    cGameActor* bomber = GetBossActor(BOMBER_SLOT);
    // During his last stand the bomber cannot be taken below 1 health unless the mortal animation
    // event is active, which lets a hit through to the rules below.
    if (victim == bomber && !bomber->HasActiveAnimEvent(ANIM_EVENT_BOMBER_MORTAL)) {
        const cAnimStateController* main = bomber->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
        const int32_t queued = main != nullptr ? main->mDesiredState : -1;
        if (queued >= BOMBER_LAST_STAND_FIRST && queued <= BOMBER_LAST_STAND_LAST) {
            const float health = bomber->GetStatusInfo().GetHealth();
            // With 50 health, a hit of 60 is cut to 49 and leaves 1, while a hit of 49 or less is
            // not changed. At 1 health the damage becomes 0.
            if (health < hit.mDamage + 1.0f) hit.mDamage = health - 1.0f;
            hit.mCausesReaction = false;
            hit.mReactionBlocked = true;
            return;
        }
    }
    // From here on only bosses are concerned, and only by hits without a shot record.
    if (!bossVictim || HasBlastRecord(hit)) return;
    if (victimSlot == BOMBER_SLOT && IsUnawareOf(victim, attacker)) {
        // A chair deals exactly the knockdown threshold, whatever the hit was worth; anything else
        // is multiplied by the sneak factor.
        hit.mDamage = IsChair(hit.mWeaponProp) ? gMagicianOneBossTuning.mKnockdownThreshold : hit.mDamage * SNEAK_FACTOR;
        return;
    }
    if (victimSlot == CHASER_SLOT && IsInBossState(victim, BOSS_STATE_VULNERABLE)) {
        // While the chaser is vulnerable only players can use the opening: their damage is scaled,
        // and a hit from the other boss is ignored.
        if (IsPlayer(attacker))
            hit.mDamage *= SNEAK_FACTOR;
        else
            hit.mIgnored = true;
    }
}

void cBattleHighRollers::KnockDown(cGameActor* player, const cGameActor* attacker) {
    cScene* scene = GetScene();
    cBroadcastManager* broadcasts = BattleBroadcasts(scene);
    // The player has to leave the vehicle before the action is requested on him.
    if (player->GetStatusInfo().GetVehicle() != nullptr) BossUtilExitVehicle(player);
    const COORD3 at = player->GetPosition();
    const COORD3 from = attacker != nullptr ? attacker->GetPosition() : at;
    // He stays where he is and is turned towards the attacker. Without an attacker both points are
    // the same and the heading is atan2(0, 0), which is 0.
    BossUtilRequestAction(player, KNOCK_DOWN_ACTION, at, std::atan2(from.x - at.x, from.z - at.z), 0.0f,
                          KNOCK_DOWN_FLAGS);
    BossUtilClearPendingHit(player);
    if (broadcasts != nullptr) {
        cPlayerHealthChangeBroadcastEvent health;
        // The loss is fixed and stops at 1, so the knock-down alone does not kill.
        health.Set(player, std::fmax(1.0f, player->GetStatusInfo().GetHealth() - KNOCK_DOWN_HEALTH_LOSS));
        broadcasts->Broadcast(health, __FILE__, __LINE__);
        // The object he holds is let go by broadcast, so without a broadcast manager both this and
        // the health loss are left out while the fall still happens.
        if (cDynamicProp* held = player->GetStatusInfo().GetHeldObject()) {
            cPlayerAttachToObjectDataBroadcastEvent drop;
            drop.Set(player, held, 4, false);
            broadcasts->Broadcast(drop, __FILE__, __LINE__);
        }
    }
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The audio-visual manager is told directly, with the actors passed as words and no object
    // named.
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
        av->OnPlayerKnockedA(reinterpret_cast<tAIWord>(attacker), reinterpret_cast<tAIWord>(player), 0, 0, 0, 0);
    dbLog("[BATTLE] Battle %d thrown weapon knocked a player down\n", mIndex);
}

void cBattleHighRollers::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord, tAIWord,
                                          tAIWord) {
    cGameActor* boss = ActorOf(attacker);
    cGameActor* player = ActorOf(victim);
    if (boss == nullptr || player == nullptr) return;
    const bool bazookaShot =
        boss == GetBossActor(BOMBER_SLOT) && IsPropNamed(reinterpret_cast<const cProp*>(object), BAZOOKA_SHOT_HASH);
    // Either test is enough. The animation state is checked on whichever actor attacked, so it
    // also covers a hit that names no bazooka shot.
    if (bazookaShot || CurrentState(boss) == BAZOOKA_ANIM_STATE) NPCAIPlayAudio(player, BAZOOKA_HIT_SOUND, 0.0f);
}

void cBattleHighRollers::OnBossHitByBoss(tAIWord attacker, tAIWord victim, tAIWord, tAIWord, tAIWord, tAIWord) {
    cGameActor* by = ActorOf(attacker);
    cGameActor* hurt = ActorOf(victim);
    // A boss hurting himself is not recorded, so the stored attacker is always someone else.
    if (by == nullptr || hurt == nullptr || by == hurt) return;
    const int32_t slot = MagicianSlotOf(hurt);
    // Only the victim has to be one of the two bosses; the attacker is stored as given, in a
    // handle, with the time of the hit beside it.
    if (slot < 0) return;
    mLastAttacker[slot] = tActorHandle::Of(by);
    mLastAttackTime[slot] = Now();
}
