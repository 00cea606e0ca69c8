// The front end's screens, screen factory, layers and packs as the game side drives them.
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

bool cFEPackManager::LoadPack(const char* name) {
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    if (length == 0 || length >= NAME_LENGTH) return false;
    if (IsPackLoaded(name)) return true;
    for (char* pack : mPacks) {
        if (pack[0] != '\0') continue;
        SafeStrCopy(pack, name, NAME_LENGTH);
        dbLog("[FE] Pack %s loaded\n", name);
        return true;
    }
    dbLog("[FE] Pack %s not loaded: all %d pack slots are taken\n", name, MAX_PACKS);
    return false;
}

void cFEPackManager::UnloadPack(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    for (char* pack : mPacks) {
        if (std::strcmp(pack, name) != 0) continue;
        pack[0] = '\0';
        dbLog("[FE] Pack %s unloaded\n", name);
    }
}

bool cFEPackManager::IsPackLoaded(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    for (const char* pack : mPacks)
        if (std::strcmp(pack, name) == 0) return true;
    return false;
}

int32_t cFEPackManager::GetLoadedPackCount() {
    int32_t count = 0;
    for (const char* pack : mPacks) count += pack[0] != '\0' ? 1 : 0;
    return count;
}
