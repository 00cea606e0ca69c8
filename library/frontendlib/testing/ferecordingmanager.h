// A screen manager over made-up screens, for the front end's tests and benches: a layout's text is looked
// up by its name, a node's pack counts as loaded once the case finishes its load, and what it creates,
// destroys and loads is written to the case's log when it has one. Header only, so that a bench takes it
// without the test support library.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/systemlib/common/memory.h"

class cFERecordingScreenManager : public cFEScreenManagerBase {
public:
    explicit cFERecordingScreenManager(std::vector<std::string>* log = nullptr) : mLog(log) {}
    ~cFERecordingScreenManager() override {
        UnloadAllScreens();
        DeleteAllOverlays();
    }
    bool AcceptsControllerInput(int32_t) override { return true; }
    void OnInputLinksParsed(const char*) override {}
    void OnInputLinkFired(const char*) override {}
    bool IsLoadingBlocking() override { return false; }
    bool HandleGlobalInput(int32_t, int32_t) override { return false; }
    void OnScreenSetChanged() override { ClearPendingRoot(); }
    void RestartLoadingIfShown() override {}
    void FinishRestartedLoading() override {}
    void SuspendViewports(const char*) override {}
    void ResumeViewports(const char*) override {}
    void HideOnlineNotices() override {}
    void ResumeRumble() override {}
    void CloseDialog(uint32_t) override {}
    // The layout's screen, named after the layout; "missing" has none, to show a screen that fails.
    cFEScreen* CreateScreen(const char* layout) override {
        if (std::strcmp(layout, "missing") == 0) return nullptr;
        cFEScreen* screen = LoadScreen(layout);
        if (screen == nullptr) return nullptr;
        screen->SetName(layout, static_cast<int32_t>(std::strlen(layout)));
        Note(std::string("create ") + layout);
        return screen;
    }
    void DestroyScreen(cFEScreen* screen) override {
        Note(std::string("destroy ") + screen->GetName());
        delete screen;
    }
    bool NodeNeedsPack(const tFEFlowNode* node) const override {
        return node != nullptr && node->mAssets[0] != '\0' && mPacks.count(node->mAssets) == 0;
    }
    void StartNodePack(tFEFlowNode* node) override {
        Note(std::string("load pack ") + node->mAssets);
        mLoading = node->mAssets;
    }
    bool IsPackLoadFinished() const override { return mLoading.empty(); }
    // The pack being loaded has arrived.
    void FinishLoad() {
        mPacks.insert(mLoading);
        mLoading.clear();
    }
    // The layout's text (a screen of no widgets of that name when the case gave none) read as a screen;
    // null when it is not one.
    cFEScreen* LoadScreen(const char* layout) const {
        const auto found = mLayouts.find(layout);
        const std::string text = found != mLayouts.end() ? found->second : std::string("cFEScreen ") + layout + " { }";
        cFEWidget* root = LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), layout, 0, MEM_TEMP);
        if (root == nullptr) return nullptr;
        if (root->GetType() != FE_TYPE_SCREEN) {
            delete root;
            return nullptr;
        }
        return static_cast<cFEScreen*>(root);
    }

    std::map<std::string, std::string> mLayouts;  // by layout name
    std::set<std::string> mPacks;                 // loaded
    std::string mLoading;                         // the pack a node waits for; empty when none

protected:
    void Note(const std::string& line) {
        if (mLog != nullptr) mLog->push_back(line);
    }

private:
    std::vector<std::string>* mLog;
};
