// The NPC and survivor definitions' completion, nature selection and inheritance, and the event
// reactions' value test.
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"

namespace {

// Turns loaded NPC and survivor definitions into usable ones and answers for them at run time.
// SetUpBehaviours lists a survivor's behaviour children once, selects its nature and fills the
// actor's targeting settings; RunBehaviours then walks that list until one behaviour takes the
// command. Events go from the survivor to its chosen nature and on to the reactions that match,
// which write into the NPC's status. Perception values fall back from survivor to nature to
// default nature, while tuning values climb the parent definitions, and both are cached where they
// are found. A nature must be selected before events or nature values have any effect.
const char* const SKELETON_SLOT_NAMES[cNPCItem::NUM_SKELETON_SLOTS] = {
    "SkeletonPlayer",           "SkeletonZombie",
    "SkeletonFemale",           "SkeletonCinematicProp",
    "SkeletonCinematicCamera",  "SkeletonCinematicStage",
    "SkeletonLarge",            "SkeletonChild",
    "SkeletonLongCloak",        "SkeletonTiger",
    "SkeletonCinematicChild",   "SkeletonCinematicPlayer",
    "SkeletonCinematicFemale",  "SkeletonCinematicLarge",
    "SkeletonCinematicZombie",  "SkeletonCinematicLongCloak",
    "SkeletonCinematicTiger",
};
// The skeletons whose models are drawn at the NPC's height.
constexpr int32_t SCALED_SLOTS[] = {0, 2, 9};

// The position is the nature index that survivor records keep, so reordering the words would give
// recorded survivors another nature. Index 2, for example, leads to the item "Nature_Aggressive".
const char* const NATURE_WORDS[cSurvivorItem::NUM_NATURES] = {"Sad",  "Confused", "Aggressive", "Scared",
                                                              "Calm", "Brave",    "Zaverud"};

// The compare is exact and case-sensitive, and the result is the position in the name table, so
// "SkeletonTiger" gives 9.
int32_t FindSkeletonSlot(const cStringName& name) {
    for (int32_t slot = 0; slot < cNPCItem::NUM_SKELETON_SLOTS; ++slot)
        if (std::strcmp(name.GetText(), SKELETON_SLOT_NAMES[slot]) == 0) return slot;
    return cNPCItem::NO_SKELETON_SLOT;
}

// Every object below the parent in walk order; below the forest's root when there is no parent.
template <typename F>
void ForEachBelow(const cAssetFactoryObject* parent, F&& visit) {
    cItemManager* items = cItemManager::Instance();
    cAssetFactoryObject* first = parent != nullptr ? parent->GetFirstChild()
                                 : items != nullptr ? items->GetRoot()
                                                    : nullptr;
    // The next object is found from the current one after the visit, so a visitor must leave that
    // object in the tree. A visitor cannot end the walk either, which is why the callers test
    // their own limits inside it.
    for (cAssetFactoryObject* object = first; object != nullptr; object = cProtoAssetFactory::NextInWalk(object, parent))
        visit(object);
}

}  // namespace

// ---- cNPCItem ----

const char* const cNPCItem::POKER_ANIM_NAMES[NUM_POKER_ANIMS] = {
    "PokerAnimTypeIdle",
    "PokerAnimTypeRegularIdle1",
    "PokerAnimTypeRegularIdle2",
    "PokerAnimTypeRegularIdle3",
    "PokerAnimTypeRegularIdle4",
    "PokerAnimTypeShortIdle1",
    "PokerAnimTypeShortIdle2",
    "PokerAnimTypeWinMild",
    "PokerAnimTypeWinBig1",
    "PokerAnimTypeWinBig2",
    "PokerAnimTypeWinBig3",
    "PokerAnimTypeLoseMild",
    "PokerAnimTypeLoseBig1",
    "PokerAnimTypeLoseBig2",
    "PokerAnimTypeLoseBig3",
    "PokerAnimTypeFold1",
    "PokerAnimTypeFold2",
    "PokerAnimTypeCheck",
    "PokerAnimTypeCall1",
    "PokerAnimTypeCall2",
    "PokerAnimTypeRaise1",
    "PokerAnimTypeRaise2",
    "PokerAnimTypeAllIn1",
    "PokerAnimTypeAllIn2",
    "PokerAnimTypeWeakTellNormal",
    "PokerAnimTypeWeakTellCall",
    "PokerAnimTypeWeakTellRaise",
    "PokerAnimTypeWeakTellAllIn",
    "PokerAnimTypeStrongTellNormal",
    "PokerAnimTypeStrongTellCall",
    "PokerAnimTypeStrongTellRaise",
    "PokerAnimTypeStrongTellAllIn",
    "PokerAnimTypeKnockedOut",
    "PokerAnimTypeStrip1",
    "PokerAnimTypeStrip2",
    "PokerAnimTypeStrip3",
    "PokerAnimTypeStrip4",
    "PokerAnimTypeStrip5",
    "PokerAnimTypeStripFinal",
};

cNPCItem::~cNPCItem() {
    ReleasePooledString(&mPortraitTextureName);
    for (cStringName*& name : mGeoToDisable) ReleasePooledString(&name);
}

void cNPCItem::RegisterProperties() {
    RenewPooledString(&mPortraitTextureName);
    for (cStringName*& name : mGeoToDisable) RenewPooledString(&name);
    RegisterDeclaredProperties(*this);
}

// An unknown skeleton name only makes the result false; the remaining steps still run, so the
// counts, scale and health are set either way.
bool cNPCItem::Finalise() {
    mSkeletonSlot = FindSkeletonSlot(sSkeletonSlotName);
    mCinematicSkeletonSlot = FindSkeletonSlot(sCinematicSkeletonSlotName);
    // Both strings are static, so a name left here could be taken for the next definition's own.
    // This also means one definition must be completed before the names of another are read.
    sSkeletonSlotName.Set("");
    sCinematicSkeletonSlotName.Set("");
    const bool found = mSkeletonSlot != NO_SKELETON_SLOT && mCinematicSkeletonSlot != NO_SKELETON_SLOT;
    mGeoToDisableCount = 0;
    // Counts the names in use, not the last used index: with only the first and third entries
    // filled the count is 2, yet the second name sits at index 2.
    for (const cStringName* name : mGeoToDisable)
        if (name != nullptr && name->GetLength() > 0) ++mGeoToDisableCount;
    // These numbers are positions in the skeleton name table: 0 is SkeletonPlayer, 2
    // SkeletonFemale and 9 SkeletonTiger. Moving entries in that table means changing them too.
    for (int32_t slot : SCALED_SLOTS) {
        if (mSkeletonSlot != slot) continue;
        // A height of 2.01168 gives 2.01168 / 1.8288 = 1.1 on all three factors. For other
        // skeletons the factors stay at 1.
        for (float& factor : mScaleFactors) factor = mHeight / STANDARD_HEIGHT;
    }
    mCurrentHealth = mHealthAmount;
    ReleasePooledStringIfEmpty(&mPortraitTextureName);
    for (cStringName*& name : mGeoToDisable) ReleasePooledStringIfEmpty(&name);
    return found;
}

// ---- cSurvivorItem ----

const char* cSurvivorItem::GetNatureWord(int32_t index) {
    return index >= 0 && index < NUM_NATURES ? NATURE_WORDS[index] : NATURE_WORDS[0];
}

cSurvivorItem::cSurvivorItem() {
    ApplyPropertyDefaults(*this);
    // A global switch: SetUpBehaviours reads it to take the targeting range from
    // GetEffectiveAwarenessRange instead of the shared default, for every survivor.
    gConfig.use_homogeneous_survivor_awareness = 1;
}

bool cSurvivorItem::Finalise() {
    const char* name = GetName();
    // The length test demands something after the prefix: "cast_a" counts as cast, "cast_" alone
    // does not.
    mIsCast = name != nullptr && std::strlen(name) > 5 && std::strncmp(name, "cast_", 5) == 0;
    // A crossed range collapses onto its maximum: 8 to 5 becomes 5 to 5. A minimum of 3 with the
    // maximum left at its default 0 becomes 0.
    if (mPreJoinAnimLoopTimerMax < mPreJoinAnimLoopTimerMin) mPreJoinAnimLoopTimerMin = mPreJoinAnimLoopTimerMax;
    mStaysPutOnIdleCopy = mStaysPutOnIdle;
    return cNPCItem::Finalise();
}

void cSurvivorItem::SelectNature() {
    const tSurvivorRecord* record = cSurvivorWorld::Get().GetSurvivorRecord(this);
    // A nature kept in the record wins over the definition's Nature property, which serves only
    // when there is no record or the record holds NO_NATURE.
    SelectNature(record != nullptr && record->mNatureIndex != tSurvivorRecord::NO_NATURE ? record->mNatureIndex
                                                                                          : mNature);
}

void cSurvivorItem::DispatchEvent(const tSurvivorNatureEvent& event) {
    if (mChosenNature != nullptr) mChosenNature->DispatchEvent(event);
}

void cSurvivorItem::SetNatureIndex(int32_t natureIndex) {
    tSurvivorRecord* record = cSurvivorWorld::Get().GetSurvivorRecord(this);
    if (record == nullptr) return;
    // Must be stored before the selection, which reads the index back from the record. Storing
    // NO_NATURE therefore returns the survivor to its Nature property.
    record->mNatureIndex = natureIndex;
    SelectNature();
}

void cSurvivorItem::SelectNature(int32_t natureIndex) {
    // Drops what was taken from the previous nature. Without this, a range of 20 cached from the
    // old nature would stay above 0 and the new nature would never be asked.
    mEffective = mOwn;
    char name[32];
    // The longest name, "Nature_Aggressive", needs 18 bytes with its terminator; a longer word in
    // the table must still fit the 32.
    std::snprintf(name, sizeof(name), "Nature_%s", GetNatureWord(natureIndex));
    cItemManager* items = cItemManager::Instance();
    mChosenNature = items != nullptr ? AsItem<cSurvivorNatureItem>(items->FindByHash(HashName(name), nullptr)) : nullptr;
    // GetInheritedValue does not prepare the nature itself, so the fallback has to be linked here
    // before any value is asked for.
    if (mChosenNature != nullptr) mChosenNature->Prepare();
}

// Asking may write: with -1 here, -1 in the nature and 15 in the default nature, 15 is stored in
// both the nature and the effective values. If nobody sets the range, the result stays at 0 or
// below. The two getters that follow work the same way.
float cSurvivorItem::GetEffectiveAwarenessRange() {
    if (mEffective.mAwarenessRange <= 0.0f && mChosenNature != nullptr)
        mEffective.mAwarenessRange = mChosenNature->GetInheritedValue(cSurvivorNatureItem::INHERITED_AWARENESS_RANGE);
    return mEffective.mAwarenessRange;
}

float cSurvivorItem::GetEffectiveMeleeAttackDistance() {
    if (mEffective.mMeleeAttackDistance <= 0.0f && mChosenNature != nullptr)
        mEffective.mMeleeAttackDistance =
            mChosenNature->GetInheritedValue(cSurvivorNatureItem::INHERITED_MELEE_ATTACK_DISTANCE);
    return mEffective.mMeleeAttackDistance;
}

float cSurvivorItem::GetEffectiveGunAccuracy() {
    if (mEffective.mGunAccuracy <= 0.0f && mChosenNature != nullptr)
        mEffective.mGunAccuracy = mChosenNature->GetInheritedValue(cSurvivorNatureItem::INHERITED_GUN_ACCURACY);
    return mEffective.mGunAccuracy;
}

// The cached or directly set value comes first, then the definition's property. The result may be
// -1, the default of an unset property, so callers must treat everything up to 0 as unset. It
// reads mOwn and not mEffective, so the chosen nature never influences tuning.
float cSurvivorItem::OwnTuning(eTuning which) const {
    if (mTuning[which] > 0.0f) return mTuning[which];
    switch (which) {
        case TUNING_MELEE_RANGE:
            return mOwn.mMeleeAttackDistance;
        case TUNING_HEARING_RANGE:
            return mOwn.mHearingRange;
        case TUNING_AWARENESS_RANGE:
            return mOwn.mAwarenessRange;
        case TUNING_AWARENESS_ARC:
            return mOwn.mAwarenessArc;
        case TUNING_SPEED:
            return mOwn.mRunSpeedFactor;
        default:
            return 0.0f;
    }
}

float cSurvivorItem::GetTuning(eTuning which) {
    if (which < 0 || which >= TUNING_COUNT) return 0.0f;
    float value = OwnTuning(which);
    // Walked, not recursed: a loop in the parent links ends at the cap instead of the stack.
    const cAssetFactoryObject* object = GetParent();
    int32_t depth = 0;
    // Every parent counts toward the depth, including those that are not survivors and add no
    // value.
    for (; value <= 0.0f && object != nullptr && depth < MAX_TUNING_DEPTH; ++depth, object = object->GetParent()) {
        const auto* item = dynamic_cast<const cBaseItem*>(object);
        const auto* parent =
            item != nullptr ? static_cast<const cSurvivorItem*>(item->AnswerQuery(ITEM_QUERY_SURVIVOR)) : nullptr;
        // This can be a value the parent itself found and cached earlier from further up.
        if (parent != nullptr) value = parent->OwnTuning(which);
    }
    // The object test tells a cut chain from one that simply ended: 32 parents without a value end
    // with a null object and log nothing, while a 33rd parent sets this off.
    if (value <= 0.0f && object != nullptr && depth == MAX_TUNING_DEPTH && !mTuningChainCut) {
        mTuningChainCut = true;
        dbLog("Survivor definition %s: parent chain longer than %d, taken as a loop\n",
              GetName() != nullptr ? GetName() : "?", MAX_TUNING_DEPTH);
    }
    // A failed search is not cached, so the chain is walked again at the next call.
    if (value <= 0.0f) return 0.0f;
    // From now on this wins over the property and the parents, so later changes to either are not
    // seen for this value.
    mTuning[which] = value;
    return value;
}

float cSurvivorItem::GetNatureValue(int32_t which) {
    if (mChosenNature == nullptr) return -1.0f;
    return mChosenNature->GetInheritedValue(static_cast<cSurvivorNatureItem::eInherited>(which));
}

// Like the other notifications below, this reaches the listed behaviours only, not the built-in
// hostile one, and reaches nobody until SetUpBehaviours has made the list.
void cSurvivorItem::OnSurvivorKilled(cGameActor* killer, cGameActor* victim) {
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->OnSurvivorKilled(killer, victim);
}
void cSurvivorItem::OnSurvivorAngered(cGameActor* actor, int32_t value) {
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->OnSurvivorAngered(actor, value);
}
void cSurvivorItem::OnSurvivorEvent(cGameActor* actor, int32_t value) {
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->OnSurvivorEvent(actor, value);
}
void cSurvivorItem::OnSurvivorNotification(cGameActor* actor, tAIWord a, tAIWord b, tAIWord c, tAIWord d, tAIWord e) {
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->OnSurvivorNotification(actor, a, b, c, d, e);
}
void cSurvivorItem::OnSelf(cGameActor* npc) {
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->OnSelf(npc);
}
void cSurvivorItem::OnRestore() {
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->OnRestore();
}

void cSurvivorItem::CollectBehaviours() {
    mBehaviourCount = 0;
    ForEachBelow(this, [this](cAssetFactoryObject* object) {
        // Past the tenth behaviour the walk goes on but the rest are ignored.
        if (object->GetType() != cSurvivorBehaviourItem::TYPE || mBehaviourCount >= MAX_BEHAVIOURS) return;
        mBehaviours[mBehaviourCount++] = static_cast<cSurvivorBehaviourItem*>(object);
    });
    for (int32_t i = 0; i < mBehaviourCount; ++i) {
        if (mBehaviours[i]->As<cHostileBehaviour>() == nullptr) continue;
        cSurvivorBehaviourItem* hostile = mBehaviours[i];
        // Shifts instead of swapping, so the others keep their relative order: A, B, H, C becomes
        // H, A, B, C. The order matters because RunBehaviours stops at the first one that takes
        // the command.
        for (int32_t j = i; j > 0; --j) mBehaviours[j] = mBehaviours[j - 1];
        mBehaviours[0] = hostile;
        mBuiltInHostileEnabled = false;
        break;
    }
    mBehavioursCollected = true;
}

void cSurvivorItem::SetUpBehaviours(cGameActor* actor) {
    // The list is kept for the life of the definition; behaviour children added after this call
    // are not picked up.
    if (!mBehavioursCollected) CollectBehaviours();
    SelectNature();
    for (int32_t i = 0; i < mBehaviourCount; ++i) mBehaviours[i]->Reset(actor);
    if (actor == nullptr) return;
    tTargetingSettings& targeting = SurvivorStatusOf(actor).mTargeting;
    if (!mAttackZombiesAndBosses) {
        // Only the mode is written here; the other targeting fields keep what they held.
        targeting.mMode = -1;
        return;
    }
    const tNPCPerceptionDefaults& defaults = gNPCPerceptionDefaults;
    targeting.mMode = defaults.mTargetingMode;
    const float range =
        gConfig.use_homogeneous_survivor_awareness != 0 ? GetEffectiveAwarenessRange() : defaults.mAwarenessRange;
    // Kept squared, so a range of 12 is stored as 144. A boss survivor gets 1 whatever its range.
    targeting.mRangeSquared = mIsBossSurvivor ? 1.0f : range * range;
    targeting.mPriority =
        std::strcmp(GetName(), CLOSE_TARGETING_SURVIVOR) == 0 ? CLOSE_TARGETING_PRIORITY : defaults.mTargetPriority;
    // Cleared first because the status may still carry the flag from an earlier set-up; only a
    // boss survivor sets it again.
    targeting.mFlag = false;
    if (mIsBossSurvivor) {
        targeting.mBossValues[0] = targeting.mBossValues[1] = 0.0f;
        targeting.mFlag = true;
    }
}

bool cSurvivorItem::RunBehaviours(cGameActor* actor, tActorCommand* command, cAILogic* logic) {
    // Runs on every call and may act on the command, but never keeps the listed behaviours from
    // running.
    if (mBuiltInHostileEnabled) mBuiltInHostile.Execute(actor, command, logic);
    for (int32_t i = 0; i < mBehaviourCount; ++i) {
        if (!mBehaviours[i]->Execute(actor, command, logic)) continue;
        // Stored in the definition, not the actor, so it tells of the last actor that ran. It
        // keeps its old value when no behaviour takes the command.
        mLastBehaviour = i;
        return true;
    }
    return false;
}

// ---- cSurvivorNatureEventReaction ----

bool cSurvivorNatureEventReaction::Finalise() {
    if (mTimeToPost < MIN_TIME_TO_POST) mTimeToPost = MIN_TIME_TO_POST;
    return true;
}

bool cSurvivorNatureEventReaction::Matches(const tSurvivorNatureEvent& event) const {
    // The null test on the NPC has to come before the world queries below, which all use it.
    if (gNPCPerceptionDefaults.mReactionsDisabled || !mIsActive || event.mKind != mEvent || event.mNPC == nullptr)
        return false;
    cSurvivorWorld& world = cSurvivorWorld::Get();
    if (mIsArmedWithGun && !world.IsGun(world.GetHeldProp(event.mNPC))) return false;
    if (mOnlyIfIdling && !world.IsInAnimStateSet(event.mNPC, IDLE_STATE_SET)) return false;
    const cSurvivorItem* survivor = world.GetSurvivorItem(event.mNPC);
    // Boss survivors answer no event. An NPC without a survivor definition passes this test.
    if (survivor != nullptr && survivor->mIsBossSurvivor) return false;
    return PassesDataFilter(event.mValue);
}

void cSurvivorNatureEventReaction::Apply(const tSurvivorNatureEvent& event) const {
    if (event.mNPC == nullptr) return;
    tSurvivorStatus& status = SurvivorStatusOf(event.mNPC);
    tPostedReaction reaction;
    reaction.mAnimation = mReactionAnim;
    reaction.mLevel = mReactionLevel;
    reaction.mDuration = mTimeToPost;
    reaction.mRotateToFace = mRotateToFaceEvent;
    reaction.mReference = event.mReference;
    reaction.mEventKind = event.mKind;
    status.SetStateWithTimer(reaction);
    cSurvivorWorld& world = cSurvivorWorld::Get();
    // The flag is tested first, so a reaction that cannot turn hostile draws no random number. A
    // probability of 0.25 turns about one in four hostile.
    if (mBecomeHostile && world.Random(0.0f, 1.0f) <= gNPCPerceptionDefaults.mHostilityProbability) {
        status.mHostileCountdown = mHostileTimer;
        status.mHostileTarget = event.mOther;
    }
    // Does not depend on the hostility draw: one reaction may both turn the NPC hostile and change
    // its activity.
    if (mSetNewBehaviour) status.SetActivity(mBehaviour, world.GetGameTime());
}

bool cSurvivorNatureEventReaction::PassesDataFilter(float value) const {
    switch (mDataFilterOp1) {
        case FILTER_NONE:
            return true;
        case FILTER_EQUAL:
            // For values of ordinary size the tolerance is far below the gap between neighbouring
            // floats, so this passes only equal numbers.
            return std::fabs(value - mDataValue1) < 1e-20f;
        case FILTER_BETWEEN:
            // With 5 and 10, 7 passes but 5 and 10 do not. If the first value is not below the
            // second, nothing passes.
            return mDataValue1 < value && value < mDataValue2;
        default:
            return false;
    }
}

// ---- cSurvivorNatureItem ----

void cSurvivorNatureItem::Prepare() {
    if (mPrepared) return;
    mPrepared = true;
    mBehaviourCount = 0;
    ForEachBelow(this, [this](cAssetFactoryObject* object) {
        if (object->GetType() != cSurvivorNatureBehaviourItem::TYPE || mBehaviourCount >= MAX_BEHAVIOURS) return;
        mBehaviours[mBehaviourCount++] = static_cast<cSurvivorNatureBehaviourItem*>(object);
    });
    cSurvivorNatureItem* fallback = nullptr;
    const cAssetFactoryObject* family = GetParent();
    // A nature without a parent searches the whole forest. The first default in walk order wins.
    ForEachBelow(family, [&fallback](cAssetFactoryObject* object) {
        cSurvivorNatureItem* nature = object->GetType() == TYPE ? static_cast<cSurvivorNatureItem*>(object) : nullptr;
        if (fallback == nullptr && nature != nullptr && nature->mIsDefault) fallback = nature;
    });
    if (fallback == nullptr) return;
    // Needs a second walk, since natures may stand before the default one in the tree. It links
    // the siblings as well as this nature; defaults are passed over and so end the chain.
    ForEachBelow(family, [fallback](cAssetFactoryObject* object) {
        if (object->GetType() != TYPE) return;
        cSurvivorNatureItem* nature = static_cast<cSurvivorNatureItem*>(object);
        if (!nature->mIsDefault) nature->mFallback = fallback;
    });
}

void cSurvivorNatureItem::DispatchEvent(const tSurvivorNatureEvent& event) {
    Prepare();
    // Does not stop at the first match: each matching reaction is applied in list order, so one
    // event can post several.
    for (int32_t i = 0; i < mBehaviourCount; ++i) {
        // Plain behaviour containers share the reactions' reported type and are in the list too;
        // they give null here.
        const cSurvivorNatureEventReaction* reaction = mBehaviours[i]->AsEventReaction();
        if (reaction != nullptr && reaction->Matches(event)) reaction->Apply(event);
    }
}

float cSurvivorNatureItem::GetInheritedValue(eInherited which) {
    if (which < 0 || which >= INHERITED_COUNT) return -1.0f;
    // A reference, so the fallback's value is written into this nature and serves every survivor
    // that uses it. If the default has -1 as well, -1 is stored and the fallback is asked again
    // next time.
    float& value = mInherited[which];
    // The fallback chain ends at the default, which has none; a loop cannot form.
    if (value <= 0.0f && mFallback != nullptr && mFallback != this) value = mFallback->GetInheritedValue(which);
    return value;
}
