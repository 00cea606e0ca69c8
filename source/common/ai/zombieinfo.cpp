// The zombie record's small operations: set-up by the manager, the state word, guarded setters,
// ownership and the array of records with their companions.
#include "source/common/ai/zombieinfo.h"

#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/core/scene.h"

namespace {
uint32_t NextZombieGeneration();
}  // namespace

namespace {

const COORD3 ORIGIN{0.0f, 0.0f, 0.0f};
// The item kind of the props that impale a zombie its holder carries.
constexpr int32_t IMPALING_PROP_KIND = 322;

bool IsNan(float value) { return std::isnan(value); }

}  // namespace

// ---- Set-up ----

void cZombieInfo::Bind(cScene* scene, int32_t index, tZombiePriorityCalcInfo* priorityCalc,
                       tZombieDeadReckonInfo* deadReckon) {
    mDeadReckonInfo = deadReckon;
    mScene = scene;
    mZombieIndex = index;
    mZombiePriorityCalcInfo = priorityCalc;
    // A zombie taken from the pool starts by entering idle; nothing asks it to keep updating yet.
    mDesiredState = ZOMBIESTATE_IDLE;
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, false);
    if (mDeadReckonInfo != nullptr) mDeadReckonInfo->mZombie = this;
}

void cZombieInfo::Reset() {
    mStatusFlags &= static_cast<uint8_t>(~STATUS_MASK);
    mCharAmount = 0;
    mVariation &= ~VARIATION_DEATH_MASK;
    mFireFlags &= static_cast<uint8_t>(~FIRE_MASK);
    mFreezeEndTime = 0.0f;
    mRemovedLimbs = 0;
    // A zombie made again is nobody's cinematic zombie.
    mCinematicPlayer = nullptr;
    mCinematicTimer = 0.0f;
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Reset();
}

void cZombieInfo::TakeInUse(int32_t bodyType, int32_t variation) {
    mGeneration = NextZombieGeneration();
    mBodyType = bodyType;
    mAwareness = 0;
    mAttackerRank = -1;
    mVariation = (mVariation & ~VARIATION_APPEARANCE_MASK) |
                 ((static_cast<uint32_t>(variation) << VARIATION_APPEARANCE_SHIFT) & VARIATION_APPEARANCE_MASK);
    tZombiePriorityCalcInfo* calc = mZombiePriorityCalcInfo;
    if (calc == nullptr) return;
    calc->Set(tZombiePriorityCalcInfo::FREE, false);
    calc->Set(tZombiePriorityCalcInfo::IN_USE, true);
    calc->mStateWord =
        (calc->mStateWord & ~(tZombiePriorityCalcInfo::BODYTYPE_MASK | tZombiePriorityCalcInfo::VARIATION_MASK)) |
        ((static_cast<uint32_t>(bodyType) << tZombiePriorityCalcInfo::BODYTYPE_SHIFT) &
         tZombiePriorityCalcInfo::BODYTYPE_MASK) |
        ((static_cast<uint32_t>(variation) << tZombiePriorityCalcInfo::VARIATION_SHIFT) &
         tZombiePriorityCalcInfo::VARIATION_MASK);
}

void cZombieInfo::SetType(int32_t type) {
    mBodyType = type;
    const cZombieManager* manager = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    mTypeRecord = manager != nullptr ? manager->GetZombieGroup(type) : nullptr;
}

void cZombieInfo::MarkFree() {
    mGeneration = NextZombieGeneration();
    if (mZombiePriorityCalcInfo == nullptr) return;
    mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::IN_USE, false);
    mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::FREE, true);
}

bool cZombieInfo::IsInUse() const {
    const tZombiePriorityCalcInfo* calc = mZombiePriorityCalcInfo;
    return calc != nullptr && calc->Has(tZombiePriorityCalcInfo::IN_USE) && !calc->Has(tZombiePriorityCalcInfo::FREE);
}

// ---- The state word ----

int32_t cZombieInfo::GetState() const {
    return mZombiePriorityCalcInfo != nullptr ? mZombiePriorityCalcInfo->GetState() : ZOMBIESTATE_NONE;
}

bool cZombieInfo::IsDead() const {
    return mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::DEAD);
}

bool cZombieInfo::GetKeepUpdating() const {
    return mZombiePriorityCalcInfo != nullptr && mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::KEEP_UPDATING);
}

// ---- Position and heading ----

const COORD3& cZombieInfo::GetPosition() const {
    if (mZombiePriorityCalcInfo == nullptr) {
        dbAssertFailed("mZombiePriorityCalcInfo", __FILE__, __LINE__);
        return ORIGIN;
    }
    return mZombiePriorityCalcInfo->mPosition;
}

const COORD3& cZombieInfo::GetBodyPosition() const {
    return mUpdateInfo != nullptr ? mUpdateInfo->mBodyPosition : GetPosition();
}

// A NaN would reach the body, the distances and the manager's sort: it is refused and the old value
// kept. The assertion names the parameter as the game does.
#define BAD_PARAM_TEXT " && \"bad param, this will lead to crashes\""
#define REFUSE_NAN(condition, expression)                                  \
    do {                                                                   \
        if (condition) {                                                   \
            dbAssertFailed(expression BAD_PARAM_TEXT, __FILE__, __LINE__); \
            return;                                                        \
        }                                                                  \
    } while (0)

void cZombieInfo::StorePosition(const COORD3& position) {
    REFUSE_NAN(IsNan(position.x) || IsNan(position.y) || IsNan(position.z),
               "!IsNan(pos.x) && !IsNan(pos.y) && !IsNan(pos.z)");
    if (mZombiePriorityCalcInfo == nullptr) {
        dbAssertFailed("mZombiePriorityCalcInfo", __FILE__, __LINE__);
        return;
    }
    mZombiePriorityCalcInfo->mPosition = position;
}

void cZombieInfo::SetPositionAboveGround(const COORD3& position) {
    StorePosition(position);
    SnapZombieToGround(*this);
}

void cZombieInfo::SetHeading(float heading) {
    REFUSE_NAN(IsNan(heading), "!IsNan(heading)");
    mHeading = heading;
}

void cZombieInfo::SetHeightOffset(float value) {
    REFUSE_NAN(IsNan(value), "!IsNan(value)");
    mHeightOffset = value;
}

void cZombieInfo::SetDesiredHeading(float heading) {
    REFUSE_NAN(IsNan(heading), "!IsNan(desired_heading)");
    mDesiredHeading = heading;
}

void cZombieInfo::SetMoveRequest(bool pendingHit, uint32_t animation, float heading, bool restart) {
    // The game's text asks for the call stack: whoever passes a NaN here is the one to find.
    if (IsNan(heading)) {
        dbAssertFailed("!IsNan(desired_heading) && \"bad param, please send the call stack\"", __FILE__, __LINE__);
        return;
    }
    if (mUpdateInfo == nullptr) return;
    mUpdateInfo->mMoveRequest = {pendingHit, animation, heading, restart};
}

// ---- Health and class ----

// A NaN health would never count as dead and would spread into every damage sum.
void cZombieInfo::SetHealth(float health) {
    REFUSE_NAN(IsNan(health), "!IsNan(health)");
    mHealth = health;
    if (health <= 0.0f && mZombiePriorityCalcInfo != nullptr)
        mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::DEAD, true);
}

void cZombieInfo::SetClassInfo(const cZombieBehaviourItem* behaviour) {
    if (behaviour == nullptr) return;
    mBehaviourItem = behaviour;
    // The class's name hash is what the class tests compare (a headache or stick-it zombie, a gas one).
    mDefinitionHash = behaviour->GetNameHash();
    SetHealth(mBodyTypeInfo != nullptr ? mBodyTypeInfo->mInitialHealth : 100.0f);
}

#undef REFUSE_NAN
#undef BAD_PARAM_TEXT

// ---- Ownership ----

int32_t cZombieInfo::GetOwner() const {
    return mDeadReckonInfo != nullptr ? mDeadReckonInfo->GetOwner() : tZombieDeadReckonInfo::OWNER_NONE;
}

void cZombieInfo::SetOwner(int32_t player) {
    if (mDeadReckonInfo == nullptr) return;
    mDeadReckonInfo->mFlags = (mDeadReckonInfo->mFlags & ~tZombieDeadReckonInfo::OWNER_MASK) |
                              (static_cast<uint32_t>(player) & tZombieDeadReckonInfo::OWNER_MASK);
}

bool cZombieInfo::IsLocallyOwned() const { return mScene != nullptr && GetOwner() == mScene->GetLocalUserPlayer(); }

bool cZombieInfo::IsRemote() const {
    constexpr int32_t SHARED_OWNER = 4;
    const int32_t owner = GetOwner() & 7;
    const int32_t local = mScene != nullptr ? mScene->GetLocalUserPlayer() : 0;
    return owner != SHARED_OWNER && owner != local;
}

bool cZombieInfo::IsOwnershipLocked() const {
    return mDeadReckonInfo != nullptr && (mDeadReckonInfo->mFlags & tZombieDeadReckonInfo::OWNERSHIP_LOCK) != 0;
}

void cZombieInfo::SetOwnershipLocked(bool locked) {
    if (mDeadReckonInfo == nullptr) return;
    if (locked)
        mDeadReckonInfo->mFlags |= tZombieDeadReckonInfo::OWNERSHIP_LOCK;
    else
        mDeadReckonInfo->mFlags &= ~tZombieDeadReckonInfo::OWNERSHIP_LOCK;
}

bool cZombieInfo::IsQueuedForRelease() const {
    return mDeadReckonInfo != nullptr && (mDeadReckonInfo->mFlags & tZombieDeadReckonInfo::QUEUED_FOR_RELEASE) != 0;
}

int32_t cZombieInfo::GetDestroyAcks() const {
    if (mDeadReckonInfo == nullptr) return 0;
    return static_cast<int32_t>((mDeadReckonInfo->mFlags & tZombieDeadReckonInfo::RELEASE_STATE_MASK) >>
                                tZombieDeadReckonInfo::RELEASE_STATE_SHIFT);
}

void cZombieInfo::SetDestroyAcks(int32_t acks) {
    if (mDeadReckonInfo == nullptr) return;
    const uint32_t bounded = static_cast<uint32_t>(acks < 0 ? 0 : acks > MAX_DESTROY_ACKS ? MAX_DESTROY_ACKS : acks);
    mDeadReckonInfo->mFlags = (mDeadReckonInfo->mFlags & ~tZombieDeadReckonInfo::RELEASE_STATE_MASK) |
                              (bounded << tZombieDeadReckonInfo::RELEASE_STATE_SHIFT);
}

// ---- Updating and rendering ----

void cZombieInfo::MarkUpdating(bool updating) {
    mStatusFlags = updating ? (mStatusFlags | STATUS_UPDATING) : (mStatusFlags & ~STATUS_UPDATING);
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::UPDATING, updating);
}

void cZombieInfo::MarkRendered(bool rendered) {
    mStatusFlags = rendered ? (mStatusFlags | STATUS_RENDERED) : (mStatusFlags & ~STATUS_RENDERED);
    if (mZombiePriorityCalcInfo != nullptr) mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::RENDERED, rendered);
}

// Without an update info the zombie renderer keeps the slot; until it exists there is none.
int32_t cZombieInfo::GetRenderModelIndex() const { return mUpdateInfo != nullptr ? mUpdateInfo->mRenderModelSlot : -1; }

bool cZombieInfo::IsFrozen() const {
    return mUpdateInfo != nullptr && mUpdateInfo->mFreezeState == tZombieUpdateInfo::FREEZE_STATE_FROZEN &&
           mUpdateInfo->mTargetFreezeLevel > 0.9f;
}

const MATRIX44* cZombieInfo::GetBoneMatrix(int32_t bone) const {
    return mPoseBuffer != nullptr ? mPoseBuffer->GetMatrix(bone) : nullptr;
}

cProp* cZombieInfo::GetHoldingProp() const {
    if (GetState() != ZOMBIESTATE_HELDBYACTOR || mUpdateInfo == nullptr || mUpdateInfo->mHoldingActor == nullptr ||
        mScene == nullptr || mScene->GetAIManager() == nullptr)
        return nullptr;
    cProp* held = mScene->GetAIManager()->GetHandlerServices().GetHeldObject(mUpdateInfo->mHoldingActor);
    return held != nullptr && IsActorOfKind(held, IMPALING_PROP_KIND) ? held : nullptr;
}

// ---- Variation ----

int32_t cZombieInfo::GetDeathAnimChoice() const {
    // Bits 0-3 as a signed 4-bit number.
    const int32_t bits = static_cast<int32_t>(mVariation & VARIATION_DEATH_MASK);
    return bits >= 8 ? bits - 16 : bits;
}

void cZombieInfo::SetDeathAnimChoice(int32_t choice) {
    mVariation = (mVariation & ~VARIATION_DEATH_MASK) | (static_cast<uint32_t>(choice) & VARIATION_DEATH_MASK);
}

int32_t cZombieInfo::GetAppearanceVariation() const {
    // Bits 4-28 as a signed 25-bit number.
    const int32_t bits = static_cast<int32_t>((mVariation & VARIATION_APPEARANCE_MASK) >> VARIATION_APPEARANCE_SHIFT);
    return bits >= (1 << 24) ? bits - (1 << 25) : bits;
}

// ---- Handles ----

tZombieHandle tZombieHandle::Of(cZombieInfo* zombie) {
    tZombieHandle handle;
    if (zombie == nullptr) return handle;
    handle.mZombie = zombie;
    handle.mGeneration = zombie->GetGeneration();
    // A record of an array is checked on each read to still lie in a live one: the handle can outlive
    // the array (an actor kept over a level change). A lone record is its owner's to keep.
    if (cZombieRecordArray::IsLiveRecord(zombie)) handle.mGeneration |= tZombieHandle::IN_ARRAY;
    return handle;
}

cZombieInfo* tZombieHandle::Get() const {
    if (mZombie == nullptr) return nullptr;
    if ((mGeneration & IN_ARRAY) != 0 && !cZombieRecordArray::IsLiveRecord(mZombie)) return nullptr;
    return mZombie->GetGeneration() == (mGeneration & ~IN_ARRAY) && mZombie->IsInUse() ? mZombie : nullptr;
}

// ---- The array ----

namespace {

// The game has one array; the tests make a few side by side.
constexpr int32_t MAX_LIVE_ARRAYS = 32;
const cZombieRecordArray* sLiveArrays[MAX_LIVE_ARRAYS] = {};
int32_t sNumLiveArrays = 0;
// Past the table's size an array's records are lone ones to the handles: a check lost, never a handle.
uint32_t sLastGeneration = 0;

uint32_t NextZombieGeneration() {
    // One count over every array: a record made where a freed array lay never takes a stale handle's.
    // The handle's array bit stays out of the count.
    sLastGeneration = (sLastGeneration + 1) & ~tZombieHandle::IN_ARRAY;
    if (sLastGeneration == 0) sLastGeneration = 1;
    return sLastGeneration;
}

}  // namespace

bool cZombieRecordArray::IsLiveRecord(const cZombieInfo* zombie) {
    const auto at = reinterpret_cast<uintptr_t>(zombie);
    for (int32_t i = 0; i < sNumLiveArrays; ++i) {
        const cZombieRecordArray& array = *sLiveArrays[i];
        const auto begin = reinterpret_cast<uintptr_t>(array.mZombies);
        // On a record's boundary too: an array made over part of a freed one holds the old address
        // inside one of its records, where a read would take the middle of a record for a zombie.
        if (at >= begin && at < begin + sizeof(cZombieInfo) * static_cast<size_t>(array.mCount))
            return (at - begin) % sizeof(cZombieInfo) == 0;
    }
    return false;
}

cZombieRecordArray::cZombieRecordArray(int32_t count, cScene* scene) {
    if (count <= 0) return;
    mZombies = new (MAP_AI, 0, MEM_TEMP) cZombieInfo[count];
    mPriorityCalc = new (MAP_AI, 0, MEM_TEMP) tZombiePriorityCalcInfo[count];
    mDeadReckon = new (MAP_AI, 0, MEM_TEMP) tZombieDeadReckonInfo[count];
    if (mZombies == nullptr || mPriorityCalc == nullptr || mDeadReckon == nullptr) {
        dbLog("cZombieRecordArray: no room for %d zombies\n", count);
        return;
    }
    mCount = count;
    for (int32_t i = 0; i < count; ++i) mZombies[i].Bind(scene, i, &mPriorityCalc[i], &mDeadReckon[i]);
    if (sNumLiveArrays < MAX_LIVE_ARRAYS) {
        sLiveArrays[sNumLiveArrays++] = this;
    } else {
        dbLog("cZombieRecordArray: more than %d zombie arrays at once; stale zombie handles are no longer caught\n",
              MAX_LIVE_ARRAYS);
    }
}

cZombieRecordArray::~cZombieRecordArray() {
    for (int32_t i = 0; i < sNumLiveArrays; ++i)
        if (sLiveArrays[i] == this) {
            sLiveArrays[i] = sLiveArrays[--sNumLiveArrays];
            break;
        }
    delete[] mDeadReckon;
    delete[] mPriorityCalc;
    delete[] mZombies;
}

cZombieInfo* cZombieRecordArray::TakeInUse(int32_t index, int32_t bodyType, int32_t variation) {
    cZombieInfo* zombie = Find(index);
    if (zombie == nullptr) return nullptr;
    zombie->Reset();
    zombie->TakeInUse(bodyType, variation);
    return zombie;
}

// ---- Small record operations ----

void cZombieInfo::SetBodyFlagBit2(int32_t value) {
    constexpr uint8_t BIT2 = 0x4;
    if (mUpdateInfo == nullptr) return;
    mUpdateInfo->mFlagByte1 = static_cast<uint8_t>((mUpdateInfo->mFlagByte1 & ~BIT2) | ((value & 1) != 0 ? BIT2 : 0));
}

bool cZombieInfo::IsHeldOrRagdoll() const {
    const int32_t state = GetState();
    if (state == ZOMBIESTATE_SLOTFONDLING || state == ZOMBIESTATE_HELDBYACTOR || state == ZOMBIESTATE_RAGDOLL ||
        mDesiredState == ZOMBIESTATE_HELDBYACTOR)
        return true;
    return mUpdateInfo != nullptr && (mUpdateInfo->mGrabbingActor != nullptr || mUpdateInfo->mHoldingActor != nullptr);
}

bool cZombieInfo::IsAtHolderGroundHeight() const {
    if (mUpdateInfo == nullptr || !mUpdateInfo->mSpecialAnimation) return false;
    for (uint32_t hash : HOLDER_GROUND_HEIGHT_ANIMATIONS)
        if (mUpdateInfo->mCurrentAnimation == hash) return true;
    return false;
}

void tZombieBoundsInfo::Init() {
    mBoxMin = COORD3(0.0f, 0.0f, 0.0f);
    mBoxMax = COORD3(0.0f, 0.0f, 0.0f);
    mCellSize = GRID_CELL_SIZE;
    mInverseCellSize = 1.0f / GRID_CELL_SIZE;
    mWord = 0;
    mIndexes[0] = mIndexes[1] = -1;
    mWords[0] = mWords[1] = 0;
    mIndex = -1;
    for (tReferenceBlock& block : mReferences) {
        block.mWords[0] = block.mWords[1] = 0;
        block.mFlag = 0;
        block.mWord = 0;
        block.mValues[0] = block.mValues[1] = 0.0f;
        block.mPoint = COORD3(0.0f, 0.0f, 0.0f);
        block.mTail[0] = block.mTail[1] = 0.0f;
    }
    mActive = 1;
    mSecondFlag = 0;
    mThirdPoint = COORD3(0.0f, 0.0f, 0.0f);
    mValues[0] = mValues[1] = 0.0f;
}
