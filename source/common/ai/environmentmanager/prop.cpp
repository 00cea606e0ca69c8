// cProp: model instances from the level's pools and the item kind queries.
#include "source/common/ai/environmentmanager/prop.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetmanagers.h"

namespace {
// The pool hands out an empty instance; it becomes an instance of this model in place.
template <typename tInstance>
cModelInstance* BuildInstance(tInstance* object, const cModel& model) {
    object->~tInstance();
    return new (object) tInstance(model);
}
}  // namespace

cModelInstance* TakeTransModel(cLevel& level, const cModel& model) {
    if (cTransModel* object = level.AllocTransModel()) return BuildInstance(object, model);
    cZoneManager::PushLoadLogName("cTransModel pool is sold out!");
    dbAssert(0 && "cTransModel pool is sold out!");
    return nullptr;
}

cModelInstance* TakeInstModel(cLevel& level, const cModel& model) {
    if (cInstModel* object = level.AllocInstModel()) return BuildInstance(object, model);
    cZoneManager::PushLoadLogName("cInstModel pool is sold out!");
    dbAssert(0 && "cInstModel pool is sold out!");
    return nullptr;
}

namespace {
const cProp* ItemPropOf(const cProp* prop) {
    if (prop == nullptr) return nullptr;
    const cProp* carried = prop->GetCarriedItemProp();
    return carried ? carried : prop;
}
}  // namespace

bool IsItem(const cProp* prop, int32_t kind) {
    const cProp* item = ItemPropOf(prop);
    return item != nullptr && IsItemNameOfKind(item->GetItemNameHash(), kind);
}

uint32_t GetPropKindFlag(const cProp* prop) {
    if (prop == nullptr) return 0;
    return (GetItemKindFlags(prop->GetItemNameHash()) >> 1) & 1u;
}

void AssignInstanceRenderType(cProp& prop, const cLevel& level) {
    const int32_t type = FindUVAnimatedModel(prop.GetItemNameHash());
    const bool inUse = type >= 0 && level.IsPropInstanceTypeInUse(type);
    prop.mInstanceRenderType = inUse ? type : -1;
    if (prop.mTransform == nullptr) return;
    if (inUse)
        prop.mTransform->mFlag2 |= cProp::FLAG2_INSTANCE_RENDER_TYPE;
    else
        prop.mTransform->mFlag2 &= ~cProp::FLAG2_INSTANCE_RENDER_TYPE;
}
