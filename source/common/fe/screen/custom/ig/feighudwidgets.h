// The small widget steps the in-game HUDs share: null-safe shows, states, children, texts and indices,
// and the AV event's values whichever record carries them.
#pragma once

#include <bit>
#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/handlerservices.h"

namespace feighud {

inline void Show(cFEWidget* widget, bool shown) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, shown);
}

inline void SetState(cFEWidget* widget, uint32_t states) {
    if (widget != nullptr) widget->SetState(states);
}

inline void ClearState(cFEWidget* widget, uint32_t states) {
    if (widget != nullptr) widget->ClearState(states);
}

// A state animation played again from its start: the bit leaves and comes back.
inline void Restart(cFEWidget* widget, uint32_t states) {
    ClearState(widget, states);
    SetState(widget, states);
}

// A text child by name under a parent (the parent itself when it is that text); null when absent.
inline cFEText* TextOf(cFEWidget* parent, uint32_t nameHash) {
    if (parent == nullptr) return nullptr;
    cFEWidget* widget = parent->FindChildByNameAndType(nameHash, FE_TYPE_TEXT);
    return static_cast<cFEText*>(widget);
}

// A child by name, and a text child by name; null when absent.
inline cFEWidget* Child(cFEWidget* parent, const char* name) {
    return parent != nullptr ? parent->FindChild(HashName(name)) : nullptr;
}

inline cFEText* TextChild(cFEWidget* parent, const char* name) { return TextOf(parent, HashName(name)); }

inline void SetText(cFEText* text, const char* value) {
    if (text != nullptr) text->SetText(value);
}

// The index of a widget that carries a selection (a meter or a bitmap list); others carry none.
inline void SetIndex(cFEWidget* widget, int32_t index) {
    if (widget == nullptr) return;
    if (widget->GetType() == FE_TYPE_METER)
        static_cast<cFEMeter*>(widget)->GetSelection().SetIndex(index, true);
    else if (widget->GetType() == FE_TYPE_BITMAP_LIST)
        static_cast<cFEBitmapList*>(widget)->GetSelection().SetIndex(index, true);
}

// The n-th widget child that is not an animation: a container's numbered parts, whatever animations
// the layout gives the container itself.
inline cFEWidget* PartOf(cFEWidget* parent, int32_t n) {
    if (parent == nullptr) return nullptr;
    for (cTextNode* node = parent->mFirstChild; node != nullptr; node = node->mNextSibling) {
        auto* widget = static_cast<cFEWidget*>(node);
        if (widget->IsAnim()) continue;
        if (n-- == 0) return widget;
    }
    return nullptr;
}

// An event's n-th value, whether it carries a payload or the handlers' words; 0 for none.
inline int32_t ValueOf(const tAVEvent& event, int32_t n) {
    if (n < 0 || n >= tAVEventData::NUM_VALUES) return 0;
    if (const tAVEventData* data = event.GetData()) return data->mValues[n];
    if (const auto* words = dynamic_cast<const tAVValuesEvent*>(&event))
        return n < words->mCount ? static_cast<int32_t>(words->mValues[n]) : 0;
    return 0;
}

// A value word that carries a float's bits (the battles' timers and progress).
inline float FloatOf(const tAVEvent& event, int32_t n) { return std::bit_cast<float>(ValueOf(event, n)); }

}  // namespace feighud
