// Fuzz target of the layout reader: arbitrary text through the widget class table into a tree, whose
// "Ref"s read the same text again under two names; a screen root is then activated (every data name bound
// to a source whose count and values come from the input), updated, rendered, given input and hovered
// over, its texts given the input itself as their text ("@" markups) and their keys at run time, its first
// edit field given keys, its first spin group stepped, its first table scrolled and its focus moved by
// every widget action, its animations put through their states, seeks and channel writes, and everything
// is destroyed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/feedit.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/frontendlib/common/widget/fetable.h"
#include "library/frontendlib/common/widget/fetext.h"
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

// A source of the input: its count from the first byte, each index a value of a kind the input picks
// (kind 3 too), texts from the input itself, as long as it is.
class cInputSource : public cFEDataSource {
public:
    int32_t GetCount() const override {
        return gInput != nullptr && gInput->size() > 1 ? static_cast<signed char>((*gInput)[0]) : 0;
    }
    int32_t GetMinimum() const override { return gInput != nullptr && gInput->size() > 2 ? (*gInput)[1] % 4 : 0; }
    tFEDataValue GetValue(int32_t index, int32_t param) const override {
        tFEDataValue value;
        if (gInput == nullptr || gInput->size() < 2) return value;
        const size_t at = static_cast<size_t>(static_cast<uint32_t>(index + param)) % (gInput->size() - 1);
        const auto byte = static_cast<unsigned char>((*gInput)[at]);
        value.mKind = byte % 4;
        value.mInteger = static_cast<int32_t>(byte) * (index - 3);
        value.mFraction = static_cast<float>(byte) / 7.0f;
        value.mText = gInput->data() + at;
        return value;
    }
};

class cInputScreen : public cFECustomScreen {
public:
    cInputScreen() {
        // Columns of the generic tables: registered by name, and one configuration of them.
        cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
        registry->Clear();
        const int32_t widths[cFETableConfigRegistry::NUM_COLUMN_VALUES] = {4, 0, 0, 0};
        const char* const columns[] = {"menu:names", "menu:ages", "menu:scores"};
        for (const char* column : columns) registry->RegisterColumn(column, this, 0, widths);
        registry->RegisterConfiguration("Leaderboard", columns, 3);
    }
    void* CreateDataProvider(uint32_t, uint32_t name, int32_t) override {
        return name % 3 != 0 ? static_cast<cFEDataSource*>(&mSource) : nullptr;
    }
    cInputSource mSource;
};

// Every widget action of a table, its row moves both ways and its scrolls past both ends; a generic
// table sorted by columns in and out of its header, and its value changed.
void DriveTable(cFETableBase* table, int32_t frame) {
    if (table == nullptr) return;
    static const char* const ACTIONS[] = {"ScrollUp",     "ScrollDown",     "ScrollLeft",     "ScrollRight",
                                          "TableFocusUp", "TableFocusDown", "TableFocusLeft", "TableFocusRight",
                                          "PrevRow",      "NextRow",        "Sort",           "Other"};
    for (const char* action : ACTIONS) table->RunWidgetAction(HashName(action), frame, frame == 2 ? 16 : frame);
    table->MoveRow(frame - 1);
    table->SetFirstRow(frame * 40 - 41);
    table->EnsureVisible(frame * 7 - 3);
    table->SetTableValue(frame - 1);
    table->RefreshData(frame);
    table->SetState(frame == 1 ? FE_STATE_FOCUS : FE_STATE_NORMAL);
    if (table->GetType() != FE_TYPE_GENERIC_TABLE) return;
    auto* generic = static_cast<cFEGenericTable*>(table);
    for (int32_t column : {frame, frame, -1, 31}) generic->SortByColumn(column);
    generic->GetFocusable()->HandleEvent(cFEGenericTable::SORT_ACTION, frame);
    generic->SetCurrentColumn(frame * 2 - 1);
    generic->LayOutColumns();
}

// Every text of the tree shows the input from its first "@" (a markup, wherever the layout holds it) and
// takes each run-time key with a part of the input as the value.
void FeedTexts(cFEWidget* widget, const std::vector<char>& text) {
    if (widget == nullptr) return;
    const int32_t type = widget->GetType();
    if (type == FE_TYPE_TEXT || type == FE_TYPE_EBM_TEXT || type == FE_TYPE_TEXT_LIST || type == FE_TYPE_TEXT_BOX ||
        type == FE_TYPE_EDIT) {
        auto* shown = static_cast<cFEText*>(widget);
        const char* at = std::strchr(text.data(), '@');
        shown->SetText(at != nullptr ? at : text.data());
        static const char* const KEYS[] = {"Text",        "Font",        "Justify",    "Wrap",
                                           "CharWrap",    "Truncate",    "DropShadow", "DropShadowX",
                                           "DropShadowA", "LineSpacing", "JPScale"};
        const int32_t length = static_cast<int32_t>(text.size() - 1);
        for (const char* key : KEYS) shown->SetValueByHash(HashName(key), text.data(), length < 40 ? length : 40);
        shown->RelayoutText();
    }
    for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
        FeedTexts(child, text);
}

// Every animation of the tree: states on and off, seeks inside and past its frames, the skip to its end,
// and channel writes into its key frames (animated or not, and past the eight pairs).
void DriveAnimations(cFEWidget* widget, uint32_t states, int32_t frame) {
    if (widget == nullptr) return;
    if (widget->IsAnim()) {
        auto* anim = static_cast<cFEAnim*>(widget);
        anim->SetState(states);
        anim->SetFrame(frame);
        anim->Update(1.0f / 30.0f);
        anim->SkipToEnd(states);
        anim->Update(0.0f);
        for (cFEKeyFrame* k = const_cast<cFEKeyFrame*>(anim->GetFirstFrame()); k != nullptr; k = k->GetNextFrame()) {
            static const char* const CHANNELS[] = {"X",    "ScaleY",      "R", "A",    "DropShadowG",
                                                   "RotZ", "RotX",        "Y", "Z",    "ScaleX",
                                                   "B",    "DropShadowA", "G", "RotY", "Wobble"};
            for (const char* channel : CHANNELS) k->SetChannel(HashName(channel), static_cast<float>(frame));
        }
        anim->ClearState(states);
        anim->Update(1.0f / 30.0f);
        return;
    }
    for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
        DriveAnimations(child, states, frame);
}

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
        screen->SetCustomScreen(new cInputScreen, 1);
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
            DriveTable(static_cast<cFETableBase*>(screen->FindChildOfType(FE_TYPE_TABLE)), frame);
            DriveTable(static_cast<cFETableBase*>(screen->FindChildOfType(FE_TYPE_GENERIC_TABLE)), frame);
            screen->SendMessage("ExitCompleted", 0);
        }
        const uint32_t states =
            size >= 2 ? static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) : 0x3FF;
        DriveAnimations(screen, states, size > 2 ? static_cast<int32_t>(data[2]) - 16 : 0);
        screen->SetState(FE_STATE_FOCUS | FE_STATE_ENTER);
        screen->SkipToEnd(0x3FF);
        screen->Update(0.0f);
        screen->ClearState(0x3FF);
        FeedTexts(screen, text);
        screen->Render(MATRIX44(), white);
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
