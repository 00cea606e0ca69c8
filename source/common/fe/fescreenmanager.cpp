// The game's screen manager: its resident layouts, the screen sets' first nodes and the base's
// operations that need the game.
#include "source/common/fe/fescreenmanager.h"

#include <cstring>

#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/core/game.h"
#include "source/common/core/scenecomponents.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fesystem.h"

namespace {

// The dynamic renderer's quads in use (0 without a render object).
int32_t DynamicQuads() {
    if (!RenderObjectExists()) return 0;
    const cDynamicRenderer* renderer = cSubmitRender::Instance().GetDynamicRenderer();
    return renderer != nullptr ? renderer->GetCount() : 0;
}

}  // namespace

cFEScreenManager::cFEScreenManager(int32_t heap) {
    SetHeap(heap);
    mLoadingState = mStaticLoadingState;
    for (int32_t i = 0; i < NUM_RESIDENT; ++i)
        mResident[i] = cFEScreenFactory::CreateScreen(RESIDENT_LAYOUTS[i], heap, cFEScreenFactory::DEFAULT_MODE);
}

cFEScreenManager::~cFEScreenManager() {
    UnloadEverything();
    const int32_t before = DynamicQuads();
    for (int32_t i = 0; i < NUM_RESIDENT; ++i) {
        if (mResident[i] == nullptr) continue;
        cFEScreenFactory::DestroyScreen(mResident[i]);
        mResident[i] = nullptr;
    }
    if (mResidentInitialised) dbLog("[FE] Resident layouts released %d quads\n", before - DynamicQuads());
}

void cFEScreenManager::InitResidentLayouts() {
    if (mResidentInitialised) return;
    mResidentInitialised = true;
    const int32_t before = DynamicQuads();
    if (mResident[LOADING] != nullptr) {
        mResident[LOADING]->Activate(nullptr, &mDrawCounter, nullptr);
        // The tip is laid out with the language's font at the display's height.
        cFEWidget* tip = mResident[LOADING]->FindChildByNameAndType(HashName("Tip"), FE_TYPE_TEXT);
        if (tip != nullptr) {
            const auto* text = static_cast<const cFEText*>(tip);
            const cFEPackManager* packs = cFEPackManager::Instance();
            const char* shown = text->GetText();
            const char* space = std::strchr(shown, ' ');
            const int32_t word =
                space != nullptr ? static_cast<int32_t>(space - shown) : static_cast<int32_t>(std::strlen(shown));
            dbLog("[FE] Loading tip: %d lines at font height %d, first word \"%.*s\"\n",
                  text->GetFont() != -1 ? text->GetLineCount() : 0, packs != nullptr ? packs->GetFontHeight() : 0, word,
                  shown);
        }
    }
    int32_t dialogCounter = DIALOG_DRAW_ORDER;
    for (int32_t dialog : {ON_CALL, REMOTE_READY})
        if (mResident[dialog] != nullptr) mResident[dialog]->Activate(nullptr, &dialogCounter, nullptr);
    mDrawCounter = 0;
    if (mResident[BLACK] != nullptr) mResident[BLACK]->Activate(nullptr, &mDrawCounter, nullptr);
    dbLog("[FE] Resident layouts made %d quads\n", DynamicQuads() - before);
}

void cFEScreenManager::ShowScreenSet(int32_t screenSet) {
    if (screenSet == mShownSet) return;
    mShownSet = screenSet;
    CancelPendingTransition();
    UnloadAllScreens();
    char path[64] = {};
    GetFlowPathFileName(screenSet, path, sizeof(path));
    if (path[0] == '\0') {
        GetFlow(MAIN_FLOW).ClearFlow();
        GetFlow(SUB_FLOW).ClearFlow();
        return;
    }
    mFirstOfSet = true;
    if (!LoadFlow(path) && !IsTransitionPending())
        dbLog("[FE] Screen set %d: its path file %s showed no screen\n", screenSet, path);
}

void cFEScreenManager::OnScreenShown(cFEScreen* screen) {
    if (!mFirstOfSet) return;
    mFirstOfSet = false;
    // The first screen of a set is the one a controller is taken on: the pads there now are the ones
    // in use.
    RefreshControllerMask();
    dbLog("[FE] Screen set %d shows %s (layout %s)\n", mShownSet, screen->GetName(), GetCurrentLayout());
}

void cFEScreenManager::ShowLoadingScreen() {
    // The resident loading layout stays the manager's: it is an overlay only while a pack loads.
    if (mResident[LOADING] != nullptr) AddOverlay(mResident[LOADING]);
}

void cFEScreenManager::OnLoadingDone() { RemoveOverlay(mResident[LOADING]); }

void cFEScreenManager::OnScreenSetChanged() {
    ClearPendingRoot();
    ShowScreenSet(cFESystem::GetScreenSet());
}

void cFEScreenManager::SetBlackUnderlay(bool visible, bool lock) {
    if (mBlackUnderlayLocked && !lock) return;
    if (visible == mBlackUnderlayVisible) return;
    mBlackUnderlayVisible = visible;
    mBlackUnderlayLocked = visible && lock;
    dbLog("[FE] Black underlay visible: %d\n", visible ? 1 : 0);
}

void cFEScreenManager::Update(float timeStep, bool runEvents) {
    if (mBlackUnderlayVisible && mResident[BLACK] != nullptr) mResident[BLACK]->Update(timeStep);
    cFEScreenManagerBase::Update(timeStep, runEvents);
}

void cFEScreenManager::Render(const MATRIX44& matrix) {
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (mBlackUnderlayVisible && mResident[BLACK] != nullptr) mResident[BLACK]->Render(matrix, WHITE);
    cFEScreenManagerBase::Render(matrix);
}

bool cFEScreenManager::AcceptsControllerInput(int32_t controller) { return controller >= 0 && controller < 16; }

void cFEScreenManager::SuspendViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

void cFEScreenManager::ResumeViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->ResumeAllViewports(name);
}

void cFEScreenManager::HideOnlineNotices() {
    // The resident notices stay with the manager that made them.
    RemoveOverlay(mResident[ON_CALL]);
    RemoveOverlay(mResident[REMOTE_READY]);
    RemoveOverlay(mResident[LOADING]);
}

cFEScreen* cFEScreenManager::CreateScreen(const char* layout) {
    return cFEScreenFactory::CreateScreen(layout, GetHeap(), cFEScreenFactory::DEFAULT_MODE);
}

void cFEScreenManager::DestroyScreen(cFEScreen* screen) { cFEScreenFactory::DestroyScreen(screen); }
