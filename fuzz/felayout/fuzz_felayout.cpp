// Fuzz target of the layout reader: arbitrary text through the widget class table into a tree, whose
// "Ref"s read the same text again under two names; a screen root is then activated, updated, rendered,
// given input and hovered over, its first edit field given keys, its first spin group stepped, and
// everything is destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/feedit.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/systemlib/common/memory.h"

namespace {

const std::vector<char>* gInput = nullptr;

// Only two names read anything, so a layout of many "Ref"s reads a bounded number of trees.
cFEScreen* CreateReferenced(const char* layout, int32_t heap, uint32_t mode) {
    if (gInput == nullptr || (std::strcmp(layout, "a.txt") != 0 && std::strcmp(layout, "b.txt") != 0)) return nullptr;
    cFEWidget* root = LoadLayoutText(gInput->data(), static_cast<int32_t>(gInput->size() - 1), layout, heap, mode);
    if (root != nullptr && root->GetType() == FE_TYPE_SCREEN) return static_cast<cFEScreen*>(root);
    delete root;
    return nullptr;
}

class cAnyNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    bool CanGoBack() override { return true; }
    bool HasDefault() override { return true; }
    void FollowDefault(const tFENavParams*) override {}
    void GoBack(const tFENavParams*) override {}
    void GoTo(uint32_t, const tFENavParams*) override {}
    void ExitScreen(cFEScreen*, int32_t, int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    tFEScreenHooks hooks;
    hooks.mCreateScreen = CreateReferenced;
    cFEScreen::SetHooks(hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    gInput = &text;
    cFEWidget* root = LoadLayoutText(text.data(), static_cast<int32_t>(size), "fuzz.txt", 0, MEM_TEMP);
    if (root != nullptr && root->GetType() == FE_TYPE_SCREEN) {
        auto* screen = static_cast<cFEScreen*>(root);
        cAnyNavigation navigation;
        screen->SetCustomScreen(new cFECustomScreen, 1);
        screen->SetNavigationHandler(&navigation);
        screen->Activate();
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int32_t frame = 0; frame < 3; ++frame) {
            screen->Update(1.0f / 30.0f);
            screen->Render(MATRIX44(), white);
            for (int32_t id : {18, 20, 37, 39, 40, 41, 22, 51, 53}) screen->HandleInput(id, frame);
            screen->HoverAt(0.5f, 0.5f);
            // An edit: every key code, characters by index in and out of range, then its end.
            if (auto* edit = static_cast<cFEEdit*>(screen->FindChildOfType(FE_TYPE_EDIT))) {
                screen->BeginEdit(edit);
                for (int32_t index : {1, 0, 36, 37, -1, 27}) edit->HandleKey(30, index);
                for (int32_t key : {203, 14, 57, 205, 211, 203, 211}) edit->HandleKey(key, 0);
                if (frame == 1) edit->HandleKey(28, 0);
            }
            if (auto* spin = static_cast<cFESpinGroup*>(screen->FindChildOfType(FE_TYPE_SPIN_GROUP))) {
                spin->RunWidgetAction(HashName("Next"), frame);
                spin->RunWidgetAction(HashName("PrevNoSound"), 0);
                spin->SetAllSelections(frame - 1, frame == 2);
                spin->StepAll(frame != 0, frame + 2);
            }
            screen->SendMessage("ExitCompleted", 0);
        }
        screen->FindChild(HashName("obj"));
        screen->Reset();
        screen->Exit();
    } else if (root != nullptr) {
        int32_t counter = 0;
        root->Init(nullptr, &counter);
    }
    delete root;
    gInput = nullptr;
    return 0;
}
