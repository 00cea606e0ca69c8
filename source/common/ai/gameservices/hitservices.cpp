// Hit processing's prop answers, from the props and the prop tracker.
#include "source/common/ai/gameservices/hitservices.h"

#include <algorithm>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Answers hit processing's questions about props, damage, bonuses and the current game mode by
// asking the scene's managers at the time of the call. Prop questions first narrow the prop to a
// dynamic one, and manager questions go from mScene through the AI manager, testing each step for
// null. A missing link gives a neutral answer, such as null, false, 0, -1 or a factor of 1, so hit
// processing can go on without it. The throw strength draws on the most sources, joining weapon
// damage, combat rank and theme bonus.
const cDynamicProp* AsDynamic(const cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<const cDynamicProp*>(prop) : nullptr;
}

}  // namespace

void cGameHitServices::GroupCarrierWithObject(cGameActor* carrier, cSceneObject* carried) {
    // The carried object's physics object is the carried actor's proxy.
    constexpr float SEPARATION_SECONDS = 0.4f;
    auto* actor = dynamic_cast<cGameActor*>(carried);
    cPhysicsObject* body = actor != nullptr ? actor->mProxy : nullptr;
    // Grouping needs two different bodies, so an actor given as both carrier and carried is turned
    // away, as is a carried object that is not an actor.
    if (gCollisionGroupManager == nullptr || carrier == nullptr || carrier->mProxy == nullptr || body == nullptr ||
        body == carrier->mProxy)
        return;
    gCollisionGroupManager->GetGroupForPair(carrier->mProxy, body, SEPARATION_SECONDS, nullptr);
}

cGameActor* cGameHitServices::GetPropHolder(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return dynamic != nullptr ? dynamic->GetParentAsActor() : nullptr;
}

// Looks the prop up in the prop tracker and then searches the scene's actor slots for the recorded
// thrower. A thrower who has left the slots gives null, the same as a prop with no record.
cGameActor* cGameHitServices::GetPropLastThrower(const cProp* prop) {
    cAIManager* ai = mScene != nullptr && prop != nullptr ? mScene->GetAIManager() : nullptr;
    const cPropTracker* tracker = ai != nullptr ? ai->GetPropTracker() : nullptr;
    const cPropTracker::tTrackedProp* record = tracker != nullptr ? tracker->FindTrackedProp(prop) : nullptr;
    const cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    if (record == nullptr || record->mValue == 0 || actors == nullptr) return nullptr;
    // The tracker keeps the thrower as a word: it names an actor only while one of the scene's actor
    // slots still holds that actor, and it is compared, never followed, until then.
    for (int32_t index = 0; index < NUM_ACTORS; ++index) {
        cGameActor* actor = actors->GetActor(index);
        if (actor != nullptr && reinterpret_cast<tAIWord>(actor) == record->mValue) return actor;
    }
    return nullptr;
}

bool cGameHitServices::HasDefinition(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return dynamic != nullptr && dynamic->mItemDef != nullptr;
}

bool cGameHitServices::IsPropNamed(const cProp* prop, const char* name) {
    // The definition is tested first, so a prop without one matches no name, whatever its name
    // hash holds. Names are compared by hash only.
    return HasDefinition(prop) && name != nullptr && prop->GetItemNameHash() == HashName(name);
}

float cGameHitServices::GetAttackDamage(const cProp* prop, cGameActor* attacker, const tHitInfo& hit,
                                        int32_t sourceKind, int32_t) {
    const cBaseItem* definition = GetPropItem(prop);
    const cWeaponItem* weapon = definition != nullptr ? definition->As<cWeaponItem>() : nullptr;
    // An item that is no weapon deals 0 here. The last parameter of this method is unnamed because
    // the answer does not use it.
    if (weapon == nullptr) return 0.0f;
    return weapon->GetAttackDamage(tHitSource{sourceKind, attacker}, &hit, prop, nullptr, hit.mContactPoint);
}

// Tells whether the prop is a weapon and, if the caller wants it, gives its damage. The pointer
// may be null, and on false the target is not written.
bool cGameHitServices::GetImpactDamage(const cProp* prop, float* damage) {
    const cBaseItem* definition = GetPropItem(prop);
    const cWeaponItem* weapon = definition != nullptr ? definition->As<cWeaponItem>() : nullptr;
    if (weapon == nullptr) return false;
    if (damage != nullptr) *damage = weapon->mMaxDamageDealtPerAttack;
    return true;
}

// Gives a recently hit prop a small fixed strength, and otherwise starts from the weapon damage,
// which only an owning player who is not down can raise through rank and theme.
float cGameHitServices::GetThrowStrength(const cProp* prop) {
    constexpr float RECENTLY_HIT_STRENGTH = 0.1f;
    constexpr float RANK_FACTOR = 1.0f;
    constexpr int32_t MAX_RANK = 5;
    const cDynamicProp* dynamic = AsDynamic(prop);
    if (dynamic == nullptr) return 0.0f;
    cDynamicPropExtension* extension = dynamic->GetExtension();
    // Both parts are needed: a player weapon that nobody owns falls under the recently hit rule
    // like any other prop.
    const bool ownedWeapon = extension != nullptr && extension->AsPlayerWeapon() != nullptr &&
                             dynamic->GetOwnerActor() != nullptr;
    if ((dynamic->mStateBits & cDynamicProp::STATE_RECENTLY_HIT) != 0 && !ownedWeapon) return RECENTLY_HIT_STRENGTH;
    // No item carries a throw damage of its own: the weapon damage stands for it.
    float strength = 0.0f;
    if (!GetImpactDamage(prop, &strength)) strength = 0.0f;
    const cGameActor* owner = dynamic->GetOwnerActor();
    if (owner == nullptr || !owner->IsPlayer() || owner->IsDown()) return strength;
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cCombatManager* combat = ai != nullptr ? ai->GetCombatManager() : nullptr;
    // A save may bring any rank: the rule knows ranks 1 to 5.
    const int32_t rank = std::clamp(combat != nullptr ? combat->GetCombatRank() : 1, 1, MAX_RANK);
    // Rank adds a quarter of the base per step above 1, so rank 1 adds nothing and rank 5 doubles
    // it. With a damage of 100, rank 3 and a theme bonus of 0.2, the result is 100 + 50 + 20 =
    // 170. Both additions are taken from the base and do not multiply each other.
    return strength + strength * RANK_FACTOR * static_cast<float>(rank - 1) / 4.0f +
           strength * GetBestThemeBonus(prop);
}

bool cGameHitServices::IsSpecialWeapon(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    cDynamicPropExtension* extension = dynamic != nullptr ? dynamic->GetExtension() : nullptr;
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    return weapon != nullptr && weapon->IsSpecialGroupItem();
}

const cThemeManager* cGameHitServices::Themes() const {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetThemeManager() : nullptr;
}

float cGameHitServices::SumThemeBonus140(const cGameActor* victim) {
    const cThemeManager* themes = Themes();
    // The victim is only tested for null; which actor it is does not change the sum.
    return victim != nullptr && themes != nullptr ? themes->SumBonus140() : 0.0f;
}

float cGameHitServices::GetBestThemeBonus(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    const cThemeManager* themes = Themes();
    return dynamic != nullptr && themes != nullptr ? themes->GetBestBonusFor(dynamic->mItemDef) : 0.0f;
}

float cGameHitServices::GetThemeBonus136(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    const cThemeManager* themes = Themes();
    return dynamic != nullptr && themes != nullptr ? themes->GetBonus136For(dynamic->mItemDef) : 0.0f;
}

// The hit is passed on by non-const reference, so changes made by the battle manager reach the
// caller. Without a battle manager the hit counts as not taken.
bool cGameHitServices::OfferHitToBattle(tHitInfo& hit) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr && battles->ProcessHit(hit);
}

bool cGameHitServices::OfferHitToMinigame(tHitInfo& hit) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->OnHit(hit);
}

int32_t cGameHitServices::GetMinigameKind() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const int32_t type = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    // No running minigame and no minigame manager both come out as -1, so the caller need not know
    // MINIGAME_NONE.
    return type != cMiniGameManager::MINIGAME_NONE ? type : -1;
}

// The leading colons are needed: without them the name would find this method itself and the call
// would recurse without end.
bool cGameHitServices::IsOnlineCoop() { return ::IsOnlineCoop(); }

int32_t cGameHitServices::GetNPCPartySize() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    return party != nullptr ? party->GetMemberCount() : 0;
}

float cGameHitServices::GetSurvivorDamageFactor() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // With no mission manager the factor is 1, which leaves a multiplied damage unchanged.
    return missions != nullptr ? missions->mPlayerFactor : 1.0f;
}

int32_t cGameHitServices::GetBossType(const cGameActor* actor) {
    // The kind of actor is checked before its definition is read, so any actor that fails the
    // check gets boss type 0, even if it has a character definition.
    const cNPCItem* definition = actor != nullptr && actor->IsRerodipathNPC() ? actor->GetCharacterDefinition() : nullptr;
    return definition != nullptr ? definition->mBossType : 0;
}

// The answer comes from the online session and not from mScene, so it does not depend on the scene
// these services belong to.
bool cGameHitServices::HasEventRoom(int32_t units) { return SessionHasEventRoom(units); }
