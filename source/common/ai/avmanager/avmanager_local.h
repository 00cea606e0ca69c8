// What the AV manager's sound files share: the item whose sound names a prop plays.
#pragma once

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/avmanager/actoraudio.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

namespace avsounds {

inline const char* Text(const cStringName* name) { return name != nullptr ? name->GetText() : ""; }

// Only physics items carry sound names.
inline const cPhysicsItem* SoundItem(const cDynamicProp* prop) {
    const cBaseItem* item = prop ? prop->mItemDef : nullptr;
    if (item == nullptr || !item->GetQueries().Has(ITEM_QUERY_PHYSICS)) return nullptr;
    return static_cast<const cPhysicsItem*>(item);
}

// Where a body's voice and blows sound: its head above the position it stands on.
inline COORD3 HeadOf(const COORD3& position) { return position + COORD3(0.0f, actoraudio::HEAD_HEIGHT, 0.0f); }

inline const cDynamicProp* AsDynamic(const cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<const cDynamicProp*>(prop) : nullptr;
}

inline uint32_t AudioBits(const cPhysicsItem* item) {
    return item ? static_cast<uint32_t>(item->mAudioActionBits) : 0u;
}

}  // namespace avsounds
