// The option spinner: a focusable widget that steps the selections of the meters, bitmap lists, text
// lists and text boxes inside it together, with its slider sound and its two button animations.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fefocusable.h"

class cFESelection;

class cFESpinGroup : public cFEWidget {
public:
    static constexpr const char* SOUND = "FESliderScroll";

    cFESpinGroup() : cFEWidget(FE_TYPE_SPIN_GROUP), mFocusable(this) {}

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void SetState(uint32_t states) override;
    cFEFocusable* GetFocusable() override { return &mFocusable; }

    // The widget actions "Prev", "Next", "PrevNoSound" and "NextNoSound"; false for any other target.
    // Bit 0 of the parameter silences "Prev" and "Next" too.
    bool RunWidgetAction(uint32_t target, int32_t parameter);
    // Puts a selection at the head of the list; one already on it stays where it is.
    void AddSelection(cFESelection* selection);
    // Every selection of the list to one index (disabled indices skipped), or stepped together.
    void SetAllSelections(int32_t index, bool force);
    void StepAll(bool up, int32_t steps);
    // The index of the first selection of the list, 0 without one.
    int32_t GetIndex() const;
    cFESelection* GetFirstSelection() const { return mSelections; }
    cFEWidget* GetPrevButton() const { return mPrevButton; }
    cFEWidget* GetNextButton() const { return mNextButton; }

private:
    // The block's widget actions are the group's.
    class cBlock : public cFEFocusable {
    public:
        explicit cBlock(cFESpinGroup* owner) : cFEFocusable(owner, FE_TYPE_SPIN_GROUP) {}
        bool RunWidgetAction(uint32_t target, int32_t parameter, int32_t) override {
            return static_cast<cFESpinGroup*>(mOwner)->RunWidgetAction(target, parameter);
        }
    };
    // Whether the first selection can still move that way.
    bool CanStep(bool up) const;
    static void PlayButton(cFEWidget* button);

    cBlock mFocusable;
    cFESelection* mSelections = nullptr;
    cFEWidget* mPrevButton = nullptr;
    cFEWidget* mNextButton = nullptr;
};

// The nearest spin group above the widget (the widget itself included), none past a screen: the
// selections inside a group join it when they are attached.
cFESpinGroup* FindEnclosingSpinGroup(cFEWidget* from);
