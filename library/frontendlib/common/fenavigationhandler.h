// Who carries out a screen's navigation requests (go to, default, back, exit): the screen manager or a
// sub-screen manager. It keeps two cursors over flow files: B on the main flow, A on a secondary flow a
// go-to may enter, and which of them is active. A request moves a cursor along its node's transitions
// and hands the new node's layout to the owner's Transition, which may have to wait for the node's pack
// (the pending transition).
#pragma once

#include <cstdint>

#include "library/frontendlib/common/feflow.h"

class cFEScreen;

// The parameters of a navigation request or an activation.
struct tFENavParams {
    int32_t mA = 4;
    int32_t mB = 0;
};

class cFENavigationHandler {
public:
    static constexpr int32_t LAYOUT_LENGTH = tFEFlowNode::TEXT_LENGTH;

    cFENavigationHandler() = default;
    virtual ~cFENavigationHandler() = default;
    cFENavigationHandler(const cFENavigationHandler&) = delete;
    cFENavigationHandler& operator=(const cFENavigationHandler&) = delete;

    // ---- The screens' requests ----
    // Cursor A is placed first (the front-end manager's navigation target, else its first node); its
    // current node's transition of that key is taken, else cursor B's, whose cursor becomes active.
    virtual void GoTo(uint32_t target, const tFENavParams* params);
    // The active cursor's default (its node's first forward transition), unless it leads to the node itself.
    virtual void FollowDefault(const tFENavParams* params);
    // The active cursor's first back transition, with the back sound; cursor B becomes active.
    virtual void GoBack(const tFENavParams* params);
    // The screen's result {3, its name, code} with the value to the screen that showed it.
    virtual void ExitScreen(cFEScreen* screen, int32_t code, int32_t value);
    // Cursor B's node has a forward transition of that key (0: a default).
    virtual bool CanGoTo(uint32_t target);
    // Cursor B's node has a back transition with a target.
    virtual bool CanGoBack();
    virtual bool HasDefault();
    // A screen's exit animation has played.
    virtual void OnExitCompleted(cFEScreen*) {}

    // ---- The owner's side ----
    // Shows the layout of the new current node in the style; false when nothing could be shown or
    // the transition waits (then pending).
    virtual bool Transition(const char* layout, const tFENavParams* params, const cFETransitionStyle* style);
    // The node an exiting screen's cursor returns to: the current node's back target by default.
    virtual uint32_t GetExitTarget(cFEScreen* screen);
    virtual cFEScreen* GetCurrentScreen() const { return nullptr; }
    // The first screen of the chain, and the one after a screen of it (null at its end).
    virtual cFEScreen* GetTopScreen() const { return nullptr; }
    virtual cFEScreen* GetNextChainScreen(const cFEScreen* screen) const;

    cFEFlow& GetCursorA() { return mCursorA; }
    cFEFlow& GetCursorB() { return mCursorB; }
    const cFEFlow& GetCursorA() const { return mCursorA; }
    const cFEFlow& GetCursorB() const { return mCursorB; }
    bool IsCursorAActive() const { return mCursorAActive; }
    cFEFlow& GetActiveCursor() { return mCursorAActive ? mCursorA : mCursorB; }
    bool IsTransitionPending() const { return mTransitionPending; }
    const char* GetPendingLayout() const { return mPendingLayout; }

protected:
    // Cursor A on the front-end manager's navigation target (the previous node remembered), else on its
    // first node.
    void PlaceCursorA();
    // The current node of the cursor shown in its style (the common tail of go-to, default and back).
    bool TransitionToCurrent(cFEFlow& cursor, const tFENavParams* params);
    // The transition waits for the pack of the layout.
    void SetPending(const char* layout, const tFENavParams* params);
    void ClearPending() { mTransitionPending = false; }
    const tFENavParams& GetPendingParams() const { return mPendingParams; }

    bool mCursorAActive = false;

private:
    cFEFlow mCursorA;
    cFEFlow mCursorB;
    bool mTransitionPending = false;
    char mPendingLayout[LAYOUT_LENGTH] = {};
    tFENavParams mPendingParams;
};
