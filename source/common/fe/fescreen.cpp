// The front end's screens, screen factory and layers as the game side drives them.
#include "source/common/fe/fescreen.h"

#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/fe/fesystem.h"

cFEScreen::cFEScreen(const char* layout) { SafeStrCopy(mName, layout != nullptr ? layout : "", NAME_LENGTH); }

void cFEScreen::HandleEvent(const tFEEventRecord& record) {
    if (mEventCount < EVENT_CAPACITY) mEvents[mEventCount] = record;
    ++mEventCount;
    if (record.mKind == tFEEventRecord::KIND_MESSAGE)
        dbLog("[FE] Screen %s: %s %d\n", mName, record.mName, record.mValue);
}

void cFEScreen::SendMessage(const char* name, int32_t value) {
    tFEEventRecord record;
    record.mKind = tFEEventRecord::KIND_MESSAGE;
    SafeStrCopy(record.mName, name != nullptr ? name : "", tFEEventRecord::NAME_LENGTH);
    record.mValue = value;
    HandleEvent(record);
}

const tFEEventRecord* cFEScreen::GetEvent(int32_t index) const {
    return index >= 0 && index < mEventCount && index < EVENT_CAPACITY ? &mEvents[index] : nullptr;
}

cFEScreen* cFEScreenFactory::CreateScreen(const char* layout) {
    if (layout == nullptr || layout[0] == '\0') return nullptr;
    const int32_t heap = GetFrontEndHeap(0);
    cFEScreen* screen = new (MAP_FE, heap >= 0 ? heap : 0, MEM_TEMP) cFEScreen(layout);
    if (screen != nullptr) ++mLiveScreens;
    return screen;
}

void cFEScreenFactory::DestroyScreen(cFEScreen* screen) {
    if (screen == nullptr) return;
    cFEScreenManagerBase::RemoveScreen(screen);
    delete screen;
    --mLiveScreens;
}

bool cFEScreenManagerBase::SetLayerScreen(int32_t layer, cFEScreen* screen) {
    if (layer < 0 || layer >= NUM_LAYERS) return false;
    mLayers[layer] = screen;
    return true;
}

cFEScreen* cFEScreenManagerBase::GetLayerScreen(int32_t layer) {
    return layer >= 0 && layer < NUM_LAYERS ? mLayers[layer] : nullptr;
}

void cFEScreenManagerBase::RemoveScreen(const cFEScreen* screen) {
    if (screen == nullptr) return;
    for (cFEScreen*& held : mLayers)
        if (held == screen) held = nullptr;
}
