// The bullet damage collector's stream record and the prop it takes out of play.
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/core/scene.h"

bool cZombieDamageCollector::Serialise(cSerializeStream& stream, uint32_t& cursor, cEnvironmentManager* environment) {
    const bool reading = stream.IsReading();
    uint32_t count = static_cast<uint32_t>(mCount);
    if (!SerializeWord(stream, cursor, count)) return false;
    // The count comes from a save or a peer: one the collector cannot hold refuses the record whole.
    const int32_t signedCount = static_cast<int32_t>(count);
    if (signedCount < 0 || signedCount > MAX_ENTRIES) {
        dbLog("cZombieDamageCollector::Serialise: count %d outside 0..%d, record refused\n", signedCount, MAX_ENTRIES);
        return false;
    }
    if (signedCount == 0) {
        if (reading) mCount = 0;
        return true;
    }
    const cDynamicProp* held = mProp.Get();
    uint32_t id =
        static_cast<uint32_t>(held != nullptr && held->mTransform != nullptr ? held->mTransform->mInstanceId : -1);
    if (!SerializeWord(stream, cursor, id)) return false;
    if (!reading) return true;
    mCount = signedCount;
    cProp* found = environment != nullptr ? environment->GetPropByInstanceId(static_cast<int32_t>(id)) : nullptr;
    cDynamicProp* prop = found != nullptr ? static_cast<cDynamicProp*>(found->AsDynamicProp()) : nullptr;
    mProp = tPropHandle::Of(prop);
    if (prop != nullptr) StashProp(*prop);
    return true;
}

void cZombieDamageCollector::StashProp(cDynamicProp& prop) {
    if (prop.mTransform != nullptr) prop.mTransform->mFlag |= STASHED_FLAGS;
    prop.SetVisible(false);
    cScene* scene = prop.mScene;
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
        ai->GetHandlerServices().SetActorFixedRenderClass(&prop);
    if (prop.mTransform != nullptr) prop.mTransform->mFlag |= STASHED_LET_GO;
    // A step of no time with the prop hidden stops its flying sound.
    prop.UpdateFlyAudio(0.0f);
}
