// The info items' Finalise rules, their stand-in defaults and the bounce heights.
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// ---- cWeaponBreakInfoItem ----

cWeaponBreakInfoItem::~cWeaponBreakInfoItem() {
    // Gives back the shared name strings even when the item goes away without Finalise having run.
    for (cStringName*& name : sPieceNames) ReleasePooledString(&name);
}

void cWeaponBreakInfoItem::RegisterProperties() {
    for (cStringName*& name : sPieceNames) RenewPooledString(&name);
    // The strings are static, so text staged for an earlier item has to be blanked before this
    // item's properties are declared. A null slot is skipped.
    for (cStringName* name : sPieceNames)
        if (name != nullptr) name->Set("");
    RegisterDeclaredProperties(*this);
}

bool cWeaponBreakInfoItem::Finalise() {
    const cAssetFactoryObject* weapon = GetParent();
    cItemManager* items = cItemManager::Instance();
    for (int32_t i = 0; i < NUM_PIECES; ++i) {
        cStringName*& name = sPieceNames[i];
        if (name != nullptr && name->GetLength() > 0) {
            const uint32_t hash = HashName(name->GetText());
            // A piece may be the very weapon that owns this info item. It is then linked straight
            // to the parent, without asking the item manager.
            if (weapon != nullptr && hash == weapon->GetNameHash())
                mPieces[i].mDefinition = const_cast<cBaseItem*>(static_cast<const cBaseItem*>(weapon));
            else
                mPieces[i].mDefinition =
                    items != nullptr ? static_cast<cBaseItem*>(items->FindByHash(hash, nullptr)) : nullptr;
        }
        // The name is needed only until its hash is resolved. Releasing it here, named or not,
        // leaves no text behind for the next item that uses the shared slots.
        ReleasePooledString(&name);
    }
    // Each piece moves to the slot of its mesh. A swap that would bring back a piece with the same mesh
    // id stops the moving: two pieces on one mesh fail the check below rather than swap for ever.
    for (int32_t position = 0; position < NUM_PIECES; ++position) {
        // Swapping repeats until this position holds its own piece or one that can't move. With
        // mesh ids 2, 0, 1 in slots 0 to 2, position 0 first swaps with slot 2 and receives id 1,
        // then swaps with slot 1 and receives id 0, which is at home.
        while (true) {
            const int32_t id = mPieces[position].mColMeshId;
            if (id < 0 || id >= NUM_MESHES || id == position || mPieces[id].mColMeshId == id) break;
            const tPiece moved = mPieces[id];
            mPieces[id] = mPieces[position];
            mPieces[position] = moved;
            // Slots past the first five start out empty, so the swap brought back an empty piece
            // and nothing is left to place here.
            if (id > NUM_PIECES - 1) break;
        }
    }
    // All sixteen slots are checked, since a piece may have moved beyond the first five. An id of
    // 16 or more, or below -1, never left its position and fails here too; only -1 marks an unused
    // slot, whose definition doesn't matter.
    for (int32_t slot = 0; slot < NUM_MESHES; ++slot) {
        const tPiece& piece = mPieces[slot];
        if (piece.mColMeshId == -1) continue;
        if (piece.mColMeshId != slot || piece.mDefinition == nullptr) return false;
    }
    return true;
}

// ---- Defaults that stand in when a weapon has none ----

const cPropLifetimeInfoItem& cPropLifetimeInfoItem::Default() {
    // Built on the first call and shared by all callers. Its modifier is -1, which differs from
    // SHORT_LIFETIME.
    static const cPropLifetimeInfoItem info;
    return info;
}

const cAttachedToZombieInfoItem& cAttachedToZombieInfoItem::Default() {
    static const cAttachedToZombieInfoItem info;
    return info;
}

const cPropHitZombieInfoItem& cPropHitZombieInfoItem::Default() {
    // Carries EFFECT_NONE, so a caller can read the effect without testing for a missing info
    // item.
    static const cPropHitZombieInfoItem info;
    return info;
}

// ---- cPrestigePointInfoItem ----

bool cPrestigePointInfoItem::Finalise() {
    for (int32_t i = 0; i < NUM_RULES; ++i) {
        if (sButtonNames[i].GetLength() > 0) {
            const int32_t button = FindPlayerButtonNoCase(sButtonNames[i].GetText());
            // An unknown name leaves the requirement as it was, which is -1, any button, unless
            // something else set it.
            if (button != PLAYERBUTTON_NONE) mButtonRequired[i] = button;
        }
        // The names are shared by the whole class, so they are cleared before another item stages
        // its own.
        sButtonNames[i].Set("");
    }
    return true;
}

// 0 means the zombie survived, whatever the attack kind. The attached prop only matters for kinds
// without a case of their own: a kill of kind 3 gives 4 even with the prop attached.
int32_t cPrestigePointInfoItem::GetRewardCondition(int32_t attackKind, float zombieHealth, bool propAttachedToZombie) {
    if (zombieHealth > 0.0f) return 0;
    switch (attackKind) {
        case 3: return 4;
        case 4: return 13;
        case 9: return 15;
        case 13: return 16;
        case 15: return 6;
        case 16: return 17;
        case 25: return 9;
        case 26: return 12;
        default: return propAttachedToZombie ? 11 : 2;
    }
}

namespace {

constexpr int32_t MELEE_ATTACK_KIND = 3;
// An attack kind, unrelated to the reward condition below that is also 5. GetRewardCondition has
// no case for it, so a kill gives 2 or 11 instead of the 4 of plain melee.
constexpr int32_t HELD_MELEE_ATTACK_KIND = 5;
constexpr int32_t CONDITION_HIT = 10;
constexpr int32_t CONDITION_HIT_WHILE_HELD = 5;

// The kind is tested before the cast. Null and non-dynamic props both give null, which makes the
// three helpers below answer false.
const cDynamicProp* AsDynamic(const cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<const cDynamicProp*>(prop) : nullptr;
}
bool IsPropHeldOrAttached(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return dynamic != nullptr && dynamic->IsHeldOrAttached();
}
// The object the killer holds is the prop: the prop's holder is the killer.
bool IsHeldByActor(const cGameActor* actor, const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    // The actor is tested first so that a missing killer can't match a prop that has no actor as
    // parent.
    return actor != nullptr && dynamic != nullptr && dynamic->GetParentAsActor() == actor;
}
// One of the props the zombie has attached to itself.
bool IsAttachedToZombie(const cZombieInfo* zombie, const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return zombie != nullptr && dynamic != nullptr && zombie->HasAttachedProp(dynamic);
}

}  // namespace

// Components are asked in place order before the item itself, so a rule on a component takes
// precedence over the item being one.
const cPrestigePointInfoItem* cBaseItem::GetPrestigeRule() const {
    for (int32_t place = 0; place < NUM_COMPONENT_PLACES; ++place) {
        const cBaseItem* component = GetComponent(place);
        if (const cPrestigePointInfoItem* rule = component != nullptr ? component->As<cPrestigePointInfoItem>() : nullptr)
            return rule;
    }
    return As<cPrestigePointInfoItem>();
}

int32_t cPrestigePointInfoItem::Match(int32_t condition, float* delay, int32_t chooser, int32_t button,
                                      int32_t comboCounter) const {
    // The test is one-sided: a caller that passes -1 as its value meets only rules that accept
    // anything.
    auto passes = [](int32_t required, int32_t value) { return required == -1 || required == value; };
    int32_t best = 0;
    int32_t winner = -1;
    for (int32_t rule = 0; rule < NUM_RULES; ++rule) {
        if (mRewardCondition[rule] != condition || !passes(mChooserRequired[rule], chooser) ||
            !passes(mButtonRequired[rule], button) || !passes(mComboSeqCounterRequired[rule], comboCounter) ||
            mPoints[rule] <= best)
            continue;
        best = mPoints[rule];
        winner = rule;
    }
    if (winner >= 0 && delay != nullptr) *delay = mDelay[winner];
    return best;
}

void cPrestigePointInfoItem::GetAttackAward(tAttackAward* award, cGameActor* killer, const cZombieInfo* zombie,
                                            const tHitInfo* hit, const cProp* prop, float* delay,
                                            const cPlayerWeaponItem* weapon) const {
    if (award == nullptr) return;
    *award = tAttackAward();
    int32_t kind = hit != nullptr ? hit->mAttackType : 0;
    const bool tracked = cPropTracker::IsStuck(prop);
    if (kind == MELEE_ATTACK_KIND && !tracked && IsHeldByActor(killer, prop)) kind = HELD_MELEE_ATTACK_KIND;
    // Without a zombie the health counts as 0, so the attack is judged as a kill.
    const float health = zombie != nullptr ? zombie->mHealth : 0.0f;
    const int32_t condition = GetRewardCondition(kind, health, IsAttachedToZombie(zombie, prop));

    const cPlayerWeaponItem* definition = weapon;
    // Only the local definition is filled in from the prop. The weapon stays null, which later
    // selects the prop's combo card multiplier.
    if (definition == nullptr && prop != nullptr && cItemManager::Instance() != nullptr)
        definition = AsItem<cPlayerWeaponItem>(cItemManager::Instance()->FindByHash(prop->GetItemNameHash(), nullptr));
    // The action of the actor the record names; an actor without one, or an index outside the
    // table, gives no action.
    const cGameActor* actor = hit != nullptr ? hit->mAttacker : nullptr;
    const tItemAction* action = definition != nullptr && actor != nullptr
                                    ? GetItemAction(definition, actor->GetStatusInfo().mCurrentAction)
                                    : nullptr;
    for (int32_t rule = 0; rule < NUM_RULES; ++rule) {
        // A kill needs the exact condition. A hit that left the zombie alive, condition 0, takes
        // rules marked 10, and also those marked 5 while the prop is held or attached.
        const bool conditionMet =
            condition != 0 ? mRewardCondition[rule] == condition
                           : (mRewardCondition[rule] == CONDITION_HIT ||
                              (mRewardCondition[rule] == CONDITION_HIT_WHILE_HELD && IsPropHeldOrAttached(prop)));
        if (!conditionMet) continue;
        if (mButtonRequired[rule] != -1 && (action == nullptr || action->mButton != mButtonRequired[rule])) continue;
        // With no current action, the chooser falls back to the definition's first usable value,
        // whereas a button or combo requirement simply fails.
        if (mChooserRequired[rule] != -1) {
            if (action != nullptr) {
                if (action->mAttackChooserValue != mChooserRequired[rule]) continue;
            } else if (definition == nullptr || definition->GetFirstUsableChooserValue() != mChooserRequired[rule]) {
                continue;
            }
        }
        if (mComboSeqCounterRequired[rule] != -1 &&
            (action == nullptr || action->mRequiredComboSeqCounter != mComboSeqCounterRequired[rule]))
            continue;
        // The delay is overwritten with each better rule, so the last one written belongs to the
        // winner. If no rule wins, the caller's delay is untouched.
        if (mPoints[rule] > award->mPoints) {
            award->mPoints = mPoints[rule];
            if (delay != nullptr) *delay = mDelay[rule];
        }
    }
    float multiplier = 1.0f;
    if (weapon == nullptr) {
        multiplier = GetComboCardPrestigeMultiplier(prop);
    } else if (const cComboCardItem* card = weapon->GetComboCard()) {
        if (card->IsColoured()) multiplier = card->mPPMultiplier;
    }
    // The fraction is cut off: 25 points at 1.5 become 37.
    award->mPoints = static_cast<int32_t>(static_cast<float>(award->mPoints) * multiplier);
    // Depends on the multiplier alone, so it can be set on an award of 0 points.
    award->mCritical = multiplier >= CRITICAL_MULTIPLIER ? 1 : 0;
}

// ---- Bouncing ----

float BounceTargetHeight(float distance, int32_t zombieKind, bool zombieLying) {
    constexpr float LOW = 0.76200926f;
    if (zombieKind == 1) {
        // A distance of exactly 25 still gets the random height.
        if (distance > 25.0f || zombieLying) return LOW;
        return RandomFloatRange(1.066813f, 1.3716166f);
    }
    if (zombieKind == 10) return LOW;
    // For the remaining kinds neither distance nor lying down has an influence.
    return RandomFloatRange(1.2192148f, 1.3716166f);
}

// ---- Linked props ----

namespace {

// Returns the first match in place order, skipping empty places. Unlike GetPrestigeRule, it does
// not ask the item itself.
template <typename T>
const T* FirstComponentAnswer(const cBaseItem& item) {
    for (int32_t place = 0; place < cBaseItem::NUM_COMPONENT_PLACES; ++place) {
        const cBaseItem* component = item.GetComponent(place);
        if (const T* answer = component != nullptr ? component->As<T>() : nullptr) return answer;
    }
    return nullptr;
}

}  // namespace

const cSecondaryPropInfoItem* cBaseItem::GetFirstLinkedProp() const {
    return FirstComponentAnswer<cSecondaryPropInfoItem>(*this);
}

// First and second name two kinds of info item, not an order among components; each is null when
// no component is of its kind.
const cOverridePrimaryPropInfoItem* cBaseItem::GetSecondLinkedProp() const {
    return FirstComponentAnswer<cOverridePrimaryPropInfoItem>(*this);
}
