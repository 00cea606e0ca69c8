// The prestige points manager's answers to the AI events it hears.
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {
// The game data and its tracker can each be missing, and either case comes back as null, so both
// callers test the result before they use it.
cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}
}  // namespace

bool cPrestigePointsManager::AwardMissionPoints(int32_t amount) {
    cPlayerDataTracker* tracker = Tracker();
    // The tracker decides the outcome: when it refuses the amount, the method returns before the
    // log line and the event, so neither reports points that were not added.
    if (tracker == nullptr || !tracker->AddMissionPrestigePoints(amount)) return false;
    dbPrintf("[PRESTIGE] Mission reward of %d prestige points: %d now, level %d\n", amount, tracker->mPrestigePoints,
             tracker->mLevel);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The points are already in the tracker here, so a missing scene or manager costs only the
    // event and the method still returns true.
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
        av->DispatchEvent(tAVEvent(cPlayerDataTracker::AV_EVENT_PRESTIGE_ADDED));
    return true;
}

void cPrestigePointsManager::OnSparDummyStruck(cDynamicProp* prop) {
    cPlayerDataTracker* tracker = Tracker();
    // The hit is counted under the prop's name, and the command goes out only when the tracker
    // answers true; otherwise the strike ends here.
    if (prop == nullptr || tracker == nullptr || !tracker->OnSparDummyHit(prop->GetName())) return;
    prop->SendPortableCommand(PAID_SPAR_DUMMY_COMMAND, 0, 0);
}

void cPrestigePointsManager::OnBulletHitProp(tAIWord shooter, tAIWord hitRecord) {
    OnBulletHitDynamicProp(reinterpret_cast<const void*>(shooter),
                           reinterpret_cast<const tBulletHitRecord*>(hitRecord));
}

void cPrestigePointsManager::OnBulletHitDynamicProp(const void*, const tBulletHitRecord* hit) {
    // TrackProp sets mArmed with the first prop it is given, so until then a bullet costs no
    // lookup.
    if (!mArmed || hit == nullptr) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cProp* prop = environment != nullptr ? environment->GetPropByInstanceId(hit->mHitPropId) : nullptr;
    if (prop == nullptr) return;
    // Only the two values are cleared. The entry keeps its mProp, so the prop stays followed and
    // its place is not freed.
    for (tTrackedProp& tracked : mTracked)
        if (tracked.mProp != nullptr && static_cast<const cProp*>(tracked.mProp) == prop)
            tracked.mValues[0] = tracked.mValues[1] = 0.0f;
}

void cPrestigePointsManager::OnPropStruckByMelee(const cDynamicProp* prop, const COORD3& impact) {
    if (prop == nullptr) return;
    ++mMeleeStrikes;
    // The strike is counted and the noted values cleared for whatever prop was hit; the name test
    // below limits only the impulse and the paid hit.
    ForgetTrackedProp(prop);
    // The sparring dummy swings away from the blow.
    const cBaseItem* item = prop->mItemDef;
    cPhysicsObject* body = prop->GetPhysicsObject();
    if (item == nullptr || HashName(item->GetName()) != HashName("spar_dummy")) return;
    // An impact of length 0.5 becomes an impulse of 75000. A dummy without a physics body is not
    // pushed but still counts the hit.
    if (body != nullptr) body->ApplyLinearImpulse(impact * SPAR_DUMMY_IMPULSE);
    OnSparDummyStruck(const_cast<cDynamicProp*>(prop));
}

void cPrestigePointsManager::AwardPointsWithAttributeBonus(int32_t kind, const COORD3& position) {
    (void)position;
    // mAwards is the length of the current run of one kind: kinds 2, 2, 5 leave it at 1, 2, 1.
    if (kind != mLastAwardKind) mAwards = 0;
    mLastAwardKind = kind;
    ++mAwards;
}

// Looks at direct children only and stops at the first that has a rule; a null record skips the
// loop.
const cPrestigePointInfoItem* FindChildPrestigeRule(const cAssetFactoryObject* record) {
    // The children of an item definition are definitions of the item forest themselves.
    for (const cAssetFactoryObject* child = record != nullptr ? record->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling()) {
        if (const cPrestigePointInfoItem* rule = static_cast<const cBaseItem*>(child)->GetPrestigeRule()) return rule;
    }
    return nullptr;
}
