// Small null-safe widget steps and the event value read that the in-game HUDs share.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/handlerservices.h"

namespace ighud {

inline void SetState(cFEWidget* widget, uint32_t states) {
    if (widget != nullptr) widget->SetState(states);
}

inline void ClearState(cFEWidget* widget, uint32_t states) {
    if (widget != nullptr) widget->ClearState(states);
}

// An animation played again from its start: its state leaves and comes back.
inline void Restart(cFEWidget* widget, uint32_t states) {
    ClearState(widget, states);
    SetState(widget, states);
}

inline void SetVisible(cFEWidget* widget, bool visible) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, visible);
}

inline cFEWidget* Child(cFEWidget* parent, const char* name) {
    return parent != nullptr ? parent->FindChild(HashName(name)) : nullptr;
}

inline cFEText* TextChild(cFEWidget* parent, const char* name) {
    cFEWidget* widget = parent != nullptr ? parent->FindChildByNameAndType(HashName(name), FE_TYPE_TEXT) : nullptr;
    return static_cast<cFEText*>(widget);
}

inline void SetText(cFEText* text, const char* value) {
    if (text != nullptr) text->SetText(value);
}

// An event's n-th value, whether it carries a payload or the handlers' words; 0 for none.
inline int32_t ValueOf(const tAVEvent& event, int32_t n) {
    if (const tAVEventData* data = event.GetData()) return data->mValues[n];
    if (const auto* words = dynamic_cast<const tAVValuesEvent*>(&event))
        return n < words->mCount ? static_cast<int32_t>(words->mValues[n]) : 0;
    return 0;
}

}  // namespace ighud
