// The machine screens' shared widget steps and their services.
#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/core/broadcastevents.h"

namespace {
// Holds the one services pointer the machine screens share, and the base steps they build on.
// Subscribe keeps the hub the services return until Unsubscribe, which the destructor also runs,
// and MoveOf unpacks a move from an event. The widget helpers accept null, so a lookup that finds
// nothing can be passed straight on to them.
cCasinoScreenServices* gCasinoScreenServices = nullptr;
}  // namespace

cCasinoScreenServices* GetCasinoScreenServices() { return gCasinoScreenServices; }
void SetCasinoScreenServices(cCasinoScreenServices* services) { gCasinoScreenServices = services; }

cFEIGEMMachineScreen::~cFEIGEMMachineScreen() { Unsubscribe(); }

void cFEIGEMMachineScreen::Subscribe() {
    // A non-null hub doubles as the subscribed mark, so a repeated call does nothing. Without
    // services the hub stays null and a later call can still join.
    if (mHub != nullptr || Services() == nullptr) return;
    mHub = Services()->AddListener(this);
}

void cFEIGEMMachineScreen::Unsubscribe() {
    if (mHub != nullptr && Services() != nullptr) Services()->RemoveListener(mHub, this);
    mHub = nullptr;
}

const cBroadcastEvent* cFEIGEMMachineScreen::MoveOf(const tAVEvent* event, int32_t id) {
    if (event == nullptr || event->mId != id) return nullptr;
    const tAVEventData* data = event->GetData();
    // The cast is unchecked: pass only an id whose events carry a cBroadcastEvent as their first
    // object.
    return data != nullptr ? static_cast<const cBroadcastEvent*>(data->mObjects[0]) : nullptr;
}

cFEWidget* cFEIGEMMachineScreen::Find(const char* name) const {
    return mScreen != nullptr ? mScreen->FindChild(HashName(name)) : nullptr;
}

cFEWidget* cFEIGEMMachineScreen::Child(cFEWidget* parent, const char* name) {
    return parent != nullptr ? parent->FindChild(HashName(name)) : nullptr;
}

void cFEIGEMMachineScreen::Show(cFEWidget* widget, bool visible) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, visible);
}

void cFEIGEMMachineScreen::SetTrigger(cFEWidget* widget, uint32_t bits) {
    if (widget != nullptr) widget->SetState(bits);
}

void cFEIGEMMachineScreen::ClearTrigger(cFEWidget* widget, uint32_t bits) {
    if (widget != nullptr) widget->ClearState(bits);
}

void cFEIGEMMachineScreen::Restart(cFEWidget* widget, uint32_t bits) {
    ClearTrigger(widget, bits);
    SetTrigger(widget, bits);
}

void cFEIGEMMachineScreen::SetFrame(cFEWidget* widget, int32_t frame) {
    // The type test guards the downcast; a widget of another type is left alone.
    if (widget != nullptr && widget->GetType() == FE_TYPE_BITMAP_LIST)
        static_cast<cFEBitmapList*>(widget)->GetSelection().SetIndex(frame, true);
}

int32_t cFEIGEMMachineScreen::GetFrame(cFEWidget* widget) {
    // 0 is also a real index, so it does not tell a missing list from the first frame.
    if (widget == nullptr || widget->GetType() != FE_TYPE_BITMAP_LIST) return 0;
    return static_cast<cFEBitmapList*>(widget)->GetSelection().GetIndex();
}

void cFEIGEMMachineScreen::SetText(cFEWidget* widget, const char* text) {
    if (widget != nullptr && (widget->GetType() == FE_TYPE_TEXT || widget->GetType() == FE_TYPE_EBM_TEXT))
        static_cast<cFEText*>(widget)->SetText(text);
}

float cFEIGEMMachineScreen::RandomFraction() {
    // The added 1 keeps the top draw below 1: with a maximum of 99, a draw of 99 gives 99 / 100 =
    // 0.99.
    return static_cast<float>(Rand(casinorules::RANDOM_STREAM)) /
           (static_cast<float>(RandMax(casinorules::RANDOM_STREAM)) + 1.0f);
}
