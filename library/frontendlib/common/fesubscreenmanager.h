// A region of a screen that shows a flow of screens of its own: the options pages inside the options
// screen, say. It reads its flow file ("Path"), shows the flow's first screen inside itself and carries
// out its screens' requests with its own two cursors, both transition styles and the packs its nodes
// need, as the screen manager does for the whole display. It takes the focus as one block of the screen
// it lies in (the owner) and hands the input it gets to its current screen.
//
// Screens it lets go (a replacing transition, an exit that has played) leave its chain at once but are
// destroyed only at its next update, after the draw thread: the request that let them go is carried out
// from inside a screen's update, and the walks that led there (the owner's update list, this manager's
// chain, the screen's own list) must not find freed screens on their way back.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/fescreen.h"

class cFESubScreenManager : public cFEWidget, public cFENavigationHandler {
public:
    static constexpr int32_t PATH_LENGTH = 256;
    static constexpr int32_t CUSTOM_DATA_LENGTH = 32;
    // A chain holds the current screen and, under "Animate", the one still exiting; a replacing
    // transition empties it.
    static constexpr int32_t MAX_CHAIN = 8;

    cFESubScreenManager();
    // Its screens go through the factory that made them, after the draw thread.
    ~cFESubScreenManager() override;

    // ---- Widget ----
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    // Attach: its draw index, its block in the owner's focus list, the custom data bound, its size from
    // the parent's; a first screen already shown is activated under the owner.
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    bool WantsUpdate() const override { return true; }
    // The screens let go destroyed, a pending transition whose pack is in completed, each Active chain
    // screen updated (the current one after the pointer), the exiting screen removed once it has played.
    bool Update(float dt) override;
    // Its own widgets, then each Visible chain screen: dialogs from the plain root, the rest from this
    // widget's matrix.
    void Render(const MATRIX44& parentWorld, const float parentColour[4]) override;
    void Exit() override;
    cFEEventHandler* GetEventHandler() override { return &mEventNode; }
    cFEFocusable* GetFocusable() override { return &mBlock; }
    // The display states replace each other in its block; every state goes on to the children.
    void SetState(uint32_t states) override;

    // ---- Navigation ----
    bool Transition(const char* layout, const tFENavParams* params, const cFETransitionStyle* style) override;
    void OnExitCompleted(cFEScreen* screen) override;
    cFEScreen* GetCurrentScreen() const override { return mCurrentScreen; }
    cFEScreen* GetTopScreen() const override { return mChainCount > 0 ? mChain[0] : nullptr; }
    // The chain is its own list: its first screen and the Animate ones are also children, which the
    // next-sibling field links.
    cFEScreen* GetNextChainScreen(const cFEScreen* screen) const override;
    // The flow file into cursor B and its current node shown (Normal); false when it does not load.
    bool LoadFlow(const char* path);
    // Makes the layout's screen and appends it to the chain (the first, or an Animate one, as a child);
    // once attached it is activated under the owner. False when it does not load or refuses to enter.
    bool ShowScreen(const char* layout, const tFENavParams* params, const cFETransitionStyle* style);
    void RemoveExitingScreen();
    // The input its block got: consumed while a transition waits, else the current screen's, else the
    // block's own actions.
    bool HandleInput(int32_t eventId, int32_t slot);

    cFEScreen* GetExitingScreen() const { return mExitingScreen; }
    cFEScreen* GetOwnerScreen() const { return mOwner; }
    void* GetCustomData() const { return mCustomData; }
    const char* GetPath() const { return mPath; }
    bool IsAttached() const { return mOwner != nullptr; }
    int32_t GetChainLength() const { return mChainCount; }
    cFEScreen* GetChainScreen(int32_t index) const {
        return index >= 0 && index < mChainCount ? mChain[index] : nullptr;
    }
    // Screens let go and not destroyed yet.
    int32_t GetReleasedCount() const;

private:
    // Its block: input reaches the manager first.
    class cBlock : public cFEFocusable {
    public:
        explicit cBlock(cFESubScreenManager* manager) : cFEFocusable(manager, FE_TYPE_SUB_SCREEN_MANAGER) {}
        bool HandleEvent(int32_t actionId, int32_t slot) override;
        bool HandleOwnEvent(int32_t actionId, int32_t slot) { return cFEFocusable::HandleEvent(actionId, slot); }
    };

    // Activates a chain screen under the owner: the manager its handler, the custom data given.
    bool ActivateChainScreen(cFEScreen* screen, const tFENavParams* params, bool withDrawIndex);
    // Out of the chain and the children, exited, and kept until the next update destroys it.
    void Release(cFEScreen* screen);
    void DestroyReleased();
    void Unlink(cFEScreen* screen);
    void RemoveFromChildren(cFEScreen* screen);
    bool IsChild(const cFEScreen* screen) const;
    bool InChain(const cFEWidget* widget) const;
    void ClearChain();

    cBlock mBlock;
    cFEEventHandler mEventNode;
    cFEScreen* mChain[MAX_CHAIN] = {};
    int32_t mChainCount = 0;
    cFEScreen* mCurrentScreen = nullptr;
    cFEScreen* mOwner = nullptr;
    cFEScreen* mExitingScreen = nullptr;
    // Let go, destroyed at the next update (linked through the next-sibling field).
    cFEScreen* mReleased = nullptr;
    int32_t mDrawIndex = 0;
    char mName[cFEScreen::NAME_LENGTH] = {};
    char mPath[PATH_LENGTH] = {};
    char mCustomDataName[CUSTOM_DATA_LENGTH] = {};
    void* mCustomData = nullptr;
    bool mExitComplete = false;
    // The chain changed while it was walked: the walk stops.
    bool mChainChanged = false;
    // A replacing transition let the previous node's pack go: released once its screens are destroyed.
    bool mPackReleaseDue = false;
};
