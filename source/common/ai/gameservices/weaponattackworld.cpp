// The zombie answers of the weapon attack world.
#include "source/common/ai/gameservices/weaponattackworld.h"
#include "source/common/ai/gameservices/maincameraview.h"

#include <cmath>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/level.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "platform/physics/physics.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

cGameWeaponAttackWorld gGameAttackWorld;

// Projects p onto the line through a and b, then clamps the result to the segment. With a (0,0,0),
// b (2,0,0) and p (3,1,0), t is 6 / 4 = 1.5, clamped to 1, so the distance is measured from b and
// comes to about 1.41.
float SegmentDistance(const COORD3& a, const COORD3& b, const COORD3& p) {
    const COORD3 ab = b - a;
    // This is the squared length, which is what the projection divides by.
    const float length = Dot(ab, ab);
    // Two bones at nearly the same place would make the division blow up; t stays 0 then and the
    // distance is taken from a.
    float t = length > 1e-12f ? Dot(p - a, ab) / length : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const COORD3 d = p - (a + ab * t);
    return std::sqrt(Dot(d, d));
}

// Returns false and leaves out untouched when the pose gives no matrix for the bone.
bool BonePosition(const cZombieInfo& zombie, int32_t bone, COORD3* out) {
    MATRIX44 matrix;
    if (!zombie.GetPoseBoneMatrix(bone, &matrix)) return false;
    *out = matrix.GetTranslation();
    return true;
}

// The player interface is reached through the actor's own scene. A null actor, or one in no scene,
// gives null, which the button methods turn into "not pressed" or no action.
cPlayerInterface* ButtonsOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetPlayerInterface() : nullptr;
}

}  // namespace

bool cGameWeaponAttackWorld::IsButtonPressed(const cGameActor* actor, int32_t button) {
    cPlayerInterface* buttons = ButtonsOf(actor);
    return buttons != nullptr && buttons->IsActionPressed(actor, button, false);
}

bool cGameWeaponAttackWorld::IsButtonDown(const cGameActor* actor, int32_t button) {
    const cPlayerInterface* buttons = ButtonsOf(actor);
    return buttons != nullptr && buttons->GetActionFlag(actor, button) != 0;
}

void cGameWeaponAttackWorld::PressButton(const cGameActor* actor, int32_t button) {
    if (cPlayerInterface* buttons = ButtonsOf(actor)) buttons->SetActionState(cPlayerInterface::SlotOf(actor), button, true);
}

int32_t cGameWeaponAttackWorld::FindNearestLimb(const cZombieInfo* zombie, const COORD3& point) {
    return zombie != nullptr ? GetZombieHitServices().FindNearestLimb(*zombie, point) : NO_LIMB;
}

// Takes the smallest distance over the table rows that carry this limb, so a limb made of several
// bone segments is measured against each of them. A row is skipped if either of its bones has no
// position. When no row counts, the huge start value is returned, which loses any comparison for
// the nearest limb.
float cGameWeaponAttackWorld::GetLimbDistance(const cZombieInfo* zombie, int32_t limb, const COORD3& point) {
    float best = 1.0e30f;
    if (zombie == nullptr) return best;
    for (const tZombieLimbSegment& segment : ZombieLimbSegmentTable) {
        COORD3 a, b;
        if (segment.mLimb != limb || !BonePosition(*zombie, segment.mBoneA, &a) ||
            !BonePosition(*zombie, segment.mBoneB, &b))
            continue;
        best = std::fmin(best, SegmentDistance(a, b, point));
    }
    return best;
}

// Each limb row has one bit in mRemovedLimbs. With the mask at 5 (bits 0 and 2), limb 2 is gone
// and limb 1 is still there. A null zombie has no limbs at all.
bool cGameWeaponAttackWorld::HasLimb(const cZombieInfo* zombie, int32_t limb) {
    if (zombie == nullptr) return false;
    // This test must come before the shift, since shifting by a negative or too large count is
    // undefined.
    if (limb < 0 || limb >= NUM_ZOMBIE_LIMB_PARTS) return true;
    return (zombie->mRemovedLimbs & (1u << limb)) == 0;
}

// A negative slot means the zombie has none; slot 0 is a valid one.
bool cGameWeaponAttackWorld::HasRenderModelSlot(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->GetUpdateInfo() != nullptr && zombie->GetUpdateInfo()->mRenderModelSlot >= 0;
}

bool cGameWeaponAttackWorld::HasAttachedProp(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->GetAttachedPropCount() > 0;
}

namespace {

// Walks from actor to scene to AI manager to combat manager and gives null if one of them is
// absent, so callers test only the result.
cCombatManager* CombatOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetCombatManager() : nullptr;
}

}  // namespace

// Finds the nearest bone first and then maps it to its group. The "no bone" result must be caught
// in between, because it is not a bone number that can be grouped.
int32_t cGameWeaponAttackWorld::GetHitZone(const cZombieInfo* zombie, const COORD3& impact) {
    const int32_t bone = cCombatManager::FindNearestBone(zombie, impact);
    return bone == cCombatManager::NO_NEAREST_BONE ? NO_HIT_ZONE : cCombatManager::GroupHitBone(bone);
}

// Pairs with RecordHitByCurrentAction: both must pass the same attacker, since the zombie is
// looked up together with that attacker's main animation workspace. Without a combat manager
// nothing is ever recorded, and each hit counts as the first.
bool cGameWeaponAttackWorld::WasHitByCurrentAction(const cGameActor* attacker, const cZombieInfo* zombie) {
    const cCombatManager* combat = CombatOf(attacker);
    return combat != nullptr && combat->IsRecentHit(zombie, GetMainAnimWorkspace(attacker));
}

// Call it once a hit has been accepted; recorded earlier, the same swing would find its own hit in
// WasHitByCurrentAction.
void cGameWeaponAttackWorld::RecordHitByCurrentAction(const cGameActor* attacker, const cZombieInfo* zombie) {
    if (cCombatManager* combat = CombatOf(attacker))
        combat->AddRecentHit(const_cast<cZombieInfo*>(zombie), GetMainAnimWorkspace(attacker));
}

// The return value says whether the hit is refused, while answer receives the result the attack
// should report, which is false. When the hit is not refused answer is left as it was, so the
// caller must not read it then.
bool cGameWeaponAttackWorld::RefusesActorHit(const cGameActor* attacker, const cGameActor* victim, bool* answer) {
    const cCombatManager* combat = CombatOf(attacker);
    if (combat == nullptr || !combat->IsHitImmune(const_cast<cGameActor*>(victim), attacker)) return false;
    if (answer != nullptr) *answer = false;
    return true;
}

bool cGameWeaponAttackWorld::AcceptsAction(const cGameActor* actor) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    return status.mCanAttack && status.mCombatSuspended == 0;
}

// Logs the strike and passes it to the AI manager as machine words. The direction and point travel
// as addresses inside the notice, so they are valid only while the caller's notice lives; a
// receiver that needs them later must copy them. An event other than the two handled here is
// logged but not sent.
void cGameWeaponAttackWorld::RaiseNotification(int32_t event, const tAttackHitNotice& notice) {
    cScene* scene = notice.mAttacker != nullptr ? notice.mAttacker->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    // A dynamic cast of a null prop gives null, so a missing prop and a static one both end with
    // the fallback text.
    const auto name = [](const cProp* prop, const char* none) {
        const cDynamicProp* dynamic = dynamic_cast<const cDynamicProp*>(prop);
        return dynamic != nullptr ? dynamic->GetName() : none;
    };
    dbLog("[COMBAT] Attack notice: %s struck by %s\n", name(notice.mHitProp, "a prop"),
          name(notice.mWeaponProp, "a blow"));
    if (event == NOTIFY_ATTACK_HIT_PROP)
        ai->OnNotify102(word(notice.mAttacker), word(notice.mHitProp), word(notice.mWeaponProp), word(notice.mContext),
                        word(&notice.mDirection), word(&notice.mPoint));
    else if (event == NOTIFY_ATTACK_HIT_STATIC_PROP)
        ai->OnNotify101(word(notice.mAttacker), word(notice.mHitProp), word(notice.mWeaponProp), word(notice.mContext),
                        word(&notice.mDirection), word(&notice.mPoint), static_cast<tAIWord>(notice.mSurface),
                        static_cast<tAIWord>(notice.mPart));
}

// The victim is the one whose heading is measured and the attacker gives only a position, so
// swapping the arguments changes the answer. If either is null the difference is 0, the same as a
// perfect match.
float cGameWeaponAttackWorld::GetRelativeHeading(const cGameActor* attacker, const cGameActor* victim) {
    if (attacker == nullptr || victim == nullptr) return 0.0f;
    return cCombatManager::GetPropActorHeadingDifference(*victim, attacker->GetPosition());
}

bool cGameWeaponAttackWorld::RayHitsWorld(const COORD3& from, const COORD3& to) {
    cRayCastHit hit;
    return WorldRayCast(nullptr, from, to, &hit);
}

// Dividing by the top value plus one keeps the highest draw below 1: with a top of 99, a draw of
// 99 gives 0.99. A top of 0 gives 0 without drawing a number.
float cGameWeaponAttackWorld::Random01() {
    const uint32_t top = RandMax(0);
    return top > 0 ? static_cast<float>(Rand(0)) / (static_cast<float>(top) + 1.0f) : 0.0f;
}

const cBaseItem* cGameWeaponAttackWorld::GetPropDefinition(const cProp* prop) { return GetPropItem(prop); }

uint32_t cGameWeaponAttackWorld::GetKindFlags(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->mPartFlags : 0;
}

bool cGameWeaponAttackWorld::HasNoHitFlag(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->mBodyPart != nullptr && zombie->mBodyPart->mNoMelee;
}

namespace {

// A zombie a status or a lock still names counts only while it updates.
cZombieInfo* WhileActive(cZombieInfo* zombie) {
    // The pointer may outlast the zombie's time in the update list, so it is wrapped in a
    // reference and tested before it is handed out.
    return zombie != nullptr && tZombieRef::Zombie(zombie).IsActive() ? zombie : nullptr;
}

}  // namespace

cZombieInfo* cGameWeaponAttackWorld::GetTargetZombie(const cGameActor* actor) {
    return actor != nullptr ? WhileActive(actor->GetStatusInfo().mAnimEvents.mAimTargetZombie.Get()) : nullptr;
}

// The gun lock is kept in the on-foot logic's memory for the actor, so actors without a player
// index are turned away before that memory is asked for. A non-null onFoot also proves that actor
// is not null, as the chain above starts from it.
cZombieInfo* cGameWeaponAttackWorld::GetAimedZombie(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cPlayerAI* players = ai != nullptr ? cPlayerAI::Of(*ai) : nullptr;
    cPlayerAIOnFootLogic* onFoot = players != nullptr ? players->GetOnFootLogic() : nullptr;
    if (onFoot == nullptr || actor->GetPlayerIndex() < 0) return nullptr;
    const tGunTarget& lock = onFoot->Memory(*actor).mGunTarget;
    // Two tests are needed: the lock itself must be in force, and the zombie it names must still
    // update.
    return lock.IsActive() ? WhileActive(lock.mZombie.Get()) : nullptr;
}

// Borrows the shape of the zombie's physics body and tests it at the given point without moving
// the body. Returns how many contacts were written; 0 also stands for a zombie with no proxy, body
// or shape.
int32_t cGameWeaponAttackWorld::QueryBodyContacts(const cZombieInfo* zombie, const COORD3& point,
                                                  tWorldContact* contacts, int32_t maxContacts) {
    const physics::cBody* body =
        zombie != nullptr && zombie->mPhysicsProxy != nullptr ? zombie->mPhysicsProxy->mBody : nullptr;
    const physics::cShape* shape = body != nullptr ? physics::GetShape(body) : nullptr;
    // Rejecting a count of zero or less here matters for the vector below, where a negative number
    // would turn into an enormous size.
    if (shape == nullptr || contacts == nullptr || maxContacts <= 0) return 0;
    std::vector<tShapeCastHit> hits(static_cast<size_t>(maxContacts));
    const int32_t count = WorldShapeContacts(nullptr, shape, point, body, hits.data(), maxContacts);
    for (int32_t i = 0; i < count; ++i) {
        contacts[i].mPosition = hits[i].mPosition;
        // A hit without a physics object still counts as a contact, with no kind bits set.
        contacts[i].mKindBits = hits[i].mObject != nullptr ? hits[i].mObject->mType : 0;
    }
    return count;
}

void InstallWeaponAttackWorld() { SetWeaponAttackWorld(&gGameAttackWorld); }
// Clears the installed world without checking that it is this one.
void RemoveWeaponAttackWorld() { SetWeaponAttackWorld(nullptr); }

// Translates the search into the terms of the zombie queries and runs it over a copy of the
// updating list. The actor's own heading and the search heading are separate inputs, each with its
// own angle limit: mAngleLimit for the first, mHalfAngle for the second.
cZombieInfo* cGameWeaponAttackWorld::FindZombieInCone(const tZombieConeSearch& search) {
    const cScene* scene = search.mActor != nullptr ? search.mActor->GetGameScene() : nullptr;
    const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    if (manager == nullptr) return nullptr;
    tZombieQueryActor actor;
    actor.mPosition = search.mActor->GetPosition();
    actor.mHeading = search.mActorHeading;
    actor.mHasAimTarget = true;
    actor.mAimHeading = search.mSearchHeading;
    tZombieMeleeQuery query;
    query.mFullReach = search.mDistance;
    // The second distance counts only when it lies from 0 up to, but not including, the full one.
    // With a distance of 3, a second distance of 1.5 turns widening on with a short reach of 1.5;
    // with -1 or 4 widening is off and both reaches are 3.
    query.mWidenByFacing = search.mSecondDistance >= 0.0f && search.mSecondDistance < search.mDistance;
    query.mShortReach = query.mWidenByFacing ? search.mSecondDistance : search.mDistance;
    query.mMaxActorAngle = search.mAngleLimit;
    query.mMaxSwingAngle = search.mHalfAngle;
    query.mFilterFlags = search.mKindMask;
    // The list is sized from the manager's count and filled by index, so nothing may change the
    // updating list between the two steps.
    std::vector<cZombieInfo*> list(static_cast<size_t>(manager->GetUpdatingCount()));
    for (size_t n = 0; n < list.size(); ++n) list[n] = manager->GetUpdatingZombie(static_cast<int32_t>(n));
    return zombiequeries::FindZombieInCone(actor, query, list.data(), static_cast<int32_t>(list.size()));
}

// Looks in the game's current scene, since a weapon definition belongs to no actor or scene. It
// returns false both when no theme owner is found and when the owner has a combo card.
bool cGameWeaponAttackWorld::HasThemeOwnerWithoutCard(const cPlayerWeaponItem* definition) {
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    const cPortableItem* owner = themes != nullptr ? themes->FindThemeOwner(definition) : nullptr;
    return owner != nullptr && owner->GetComboCard() == nullptr;
}

// The IsDynamic test is what permits the static cast. A prop that no environment manager holds is
// left alone.
void cGameWeaponAttackWorld::OnPropHit(cProp* prop, cGameActor* thrower, float seconds) {
    if (prop == nullptr || !prop->IsDynamic()) return;
    auto* dynamic = static_cast<cDynamicProp*>(prop);
    if (cEnvironmentManager* environment = dynamic->GetEnvironment())
        environment->OnPropHit(thrower, dynamic, seconds, 0, 0);
}

namespace {

// Uses the game's current scene, unlike HoldsGun, which goes through the actor's own scene. The
// member comes back untyped, so the cast is right only while the id names the weapon manager.
const cWeaponManager* GameWeaponManager() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
}

}  // namespace

bool cGameWeaponAttackWorld::IsAimingActive() {
    const cWeaponManager* weapons = GameWeaponManager();
    return weapons != nullptr && weapons->GetAim().IsActive();
}

// Does not test whether aiming is active. The origin returned without a weapon manager looks like
// any other point, so ask IsAimingActive first.
COORD3 cGameWeaponAttackWorld::GetAimPoint() {
    const cWeaponManager* weapons = GameWeaponManager();
    return weapons != nullptr ? weapons->GetAim().mAimPoint : COORD3(0.0f, 0.0f, 0.0f);
}

// The base class's test of the held prop comes first. Only if it fails is the weapon recorded for
// the actor looked up, so an actor whose gun is not in hand at the moment can still count as
// holding one.
bool cGameWeaponAttackWorld::HoldsGun(const cGameActor* actor) {
    if (cWeaponAttackWorld::HoldsGun(actor)) return true;
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    const cDynamicPropExtension* recorded = weapons != nullptr ? weapons->GetRecordedWeapon(actor) : nullptr;
    return recorded != nullptr && recorded->Is(GAMEOBJECT_GUN);
}

COORD3 cGameWeaponAttackWorld::GetCameraDirection() {
    // The defaults are set before the call because its result is not looked at; forward keeps +z
    // if no view fills it in.
    COORD3 eye(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    GetMainCameraView(eye, forward);
    return forward;
}

// Goes from the prop to its zone and instance numbers, then to that instance's state. A prop that
// the level cannot place in a zone has no breakable parts by this answer.
bool cGameWeaponAttackWorld::HasBreakableParts(const cProp* prop) {
    cScene* scene = prop != nullptr ? prop->mScene : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    int32_t zone = -1, instance = -1;
    if (level == nullptr || level->GetZoneManager() == nullptr || !level->LocateZoneStaticProp(prop, &zone, &instance))
        return false;
    cZone* owner = level->GetZoneManager()->GetZone(zone);
    // Checks the instance against the zone's contents before it is used as an index into the prop
    // states.
    if (owner == nullptr || instance < 0 || instance >= owner->GetContents().mInstances.mCount) return false;
    return owner->GetPropState(instance).mCollisionMeshes > 0;
}

// The zombie is not tested here, so a null one is passed on to StartHoming as it is.
void cGameWeaponAttackWorld::SetHomingTarget(cProp* prop, cZombieInfo* zombie) {
    if (prop != nullptr && prop->IsDynamic()) static_cast<cDynamicProp*>(prop)->StartHoming(zombie);
}

// Either sign is enough: the life state shows a prop already dying, the transform's flag one that
// is only queued. A prop without a transform cannot carry the flag and is judged by its life state
// alone.
bool cGameWeaponAttackWorld::IsBeingDestroyed(const cProp* prop) {
    if (prop == nullptr || !prop->IsDynamic()) return false;
    const auto* dynamic = static_cast<const cDynamicProp*>(prop);
    if (dynamic->mLifeState == cPropsLifeHandler::LIFE_DYING) return true;
    return dynamic->mTransform != nullptr && (dynamic->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) != 0;
}
