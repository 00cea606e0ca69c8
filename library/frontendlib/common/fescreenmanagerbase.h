// The front end's screen manager base: every loaded screen of the front end. The screen list, whose
// last entry is the active screen; the overlays drawn above it (the loading screen, notices, the
// persistent screens such as the controller-disconnected one); the nesting count of the one top overlay
// that hides the screens below; the render layers that draw a screen into another viewport; the
// outgoing screen of a screen change; a viewport-suspend name held for a later resume; the two flows
// of the screens' order (the navigation's two cursors) and the event manager that turns the pads into
// front-end input. It carries out the screens' navigation: a transition clears the chain ("Normal") or
// lets the old screen play its exit first ("Animate"), and waits for the new node's pack when it is
// missing, showing the loading screen. The game's screen manager derives from it and fills the
// operations that need the game.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/feflow.h"
#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/math.h"

class cFEEventManager;

// A render layer: a screen drawn into a viewport, with the render-slot value its target is given.
struct tFERenderLayer {
    cFEScreen* mScreen = nullptr;
    int32_t mViewport = 0;
    int32_t mRenderSlot = 0;
};

class cFEScreenManagerBase : public cFENavigationHandler {
public:
    // The layer numbers the game's callers use (the props' faces and the embedded booth screens reach
    // past the first six) all have a record.
    static constexpr int32_t NUM_LAYERS = 32;
    static constexpr int32_t DEFAULT_RENDER_SLOT = 6;
    static constexpr int32_t FIRST_SCREEN_DRAW_ORDER = 1;
    static constexpr int32_t FIRST_OVERLAY_DRAW_ORDER = 3800;
    static constexpr int32_t LOADING_OVERLAYS_ONLY = 3;
    static constexpr int32_t NO_CONTROLLER = 16;
    static constexpr int32_t MAIN_FLOW = 0;
    static constexpr int32_t SUB_FLOW = 1;

    cFEScreenManagerBase();
    // The screens, overlays and layers it holds go first, after the draw thread has finished.
    ~cFEScreenManagerBase() override;
    cFEScreenManagerBase(const cFEScreenManagerBase&) = delete;
    cFEScreenManagerBase& operator=(const cFEScreenManagerBase&) = delete;

    // The one manager the front end has, null while none exists.
    static cFEScreenManagerBase* Instance() { return mInstance; }

    // ---- Screen list ----
    virtual void SetRootScreen(cFEScreen* root);
    virtual void MarkOutgoingDone() { mOutgoingDone = true; }
    // Unlinks, exits and destroys the screen; the last screen left becomes active. The active
    // screen's name hash, 0 when none is left (and 0 for an empty list, which changes nothing).
    virtual uint32_t UnloadScreen(cFEScreen* screen);
    virtual cFEScreen* GetActiveScreen() const { return mActiveScreen; }
    virtual cFEScreen* GetFirstScreen() const { return mScreenList; }
    virtual void RemoveOutgoingScreen();
    virtual void UnloadEverything();
    // The frame: a set change, the exiting screen, the held resume, the layers, the persistent
    // screens, a pending transition whose pack is in, the chain and the event manager, then the exit.
    virtual void Update(float timeStep, bool runEvents);
    // The overlays, then (unless only overlays show while loading) the visible screens of the list.
    virtual void Render(const MATRIX44& matrix);
    // From the active screen on (from the first while it is non-modal), then the game's global input;
    // consumed while a transition waits for its pack.
    virtual bool HandleInput(int32_t inputCode, int32_t controller);
    // To the screens' event handlers from the head of the list until one takes it; not to overlays.
    virtual bool SendEvent(const tFEEventRecord& event, uint32_t flags);
    virtual int32_t GetScreenCount() const;
    virtual void DeleteOverlay(cFEScreen* screen);
    virtual void DeleteOverlaysNamed(uint32_t nameHash);
    virtual void SwitchRoot(cFEScreen* root);
    // Every root of the list spans the front-end camera's 45 degree view.
    virtual void FitRootScreensToView();
    virtual bool SendScreenMessage(uint32_t message, uint32_t value);
    // Whether a controller's input may pass.
    virtual bool AcceptsControllerInput(int32_t controller) = 0;
    // The event manager's controller queries and state.
    void RefreshControllerMask();
    void ClearSecondaryControllerMask();
    int32_t FindInputController() const;
    void ClearControllerMask();
    void ClearActiveController();
    void ClearInputState();
    virtual void OnInputLinksParsed(const char* text) = 0;
    virtual void OnInputLinkFired(const char* link) = 0;
    virtual bool IsLoadingBlocking() = 0;
    virtual void UnloadAllScreens();
    virtual void DeleteAllOverlays();
    // The first push adds the overlay and hides the first screen; later pushes only count. True for
    // the push that showed it.
    virtual bool PushTopOverlay(cFEScreen* screen);
    // The pop that brings the count to 0 takes the overlay out, shows the first screen again, lifts
    // the vibration's suspension and answers true.
    virtual bool PopTopOverlay(cFEScreen* screen);
    // Attaches a screen of the list with the draw-order counter, which starts at 1 for each screen.
    virtual void InitScreen(cFEScreen* screen, const tFENavParams* params);
    virtual bool HandleGlobalInput(int32_t inputCode, int32_t controller) = 0;
    virtual void OnScreenSetChanged() = 0;
    virtual void RestartLoadingIfShown() = 0;
    virtual void FinishRestartedLoading() = 0;
    virtual void SuspendViewports(const char* name) = 0;
    virtual void ResumeViewports(const char* name) = 0;
    virtual void HideOnlineNotices() = 0;
    // The game's vibration suspension lifted (a top overlay went).
    virtual void ResumeRumble() = 0;
    // A screen of a layout file made through the game's screen factory, owned by the caller; null when
    // the layout does not load.
    virtual cFEScreen* CreateScreen(const char* layout) = 0;
    // A screen the base holds destroyed through the factory that made it.
    virtual void DestroyScreen(cFEScreen* screen) = 0;
    // The dialogs of that key closed.
    virtual void CloseDialog(uint32_t key) = 0;

    // ---- Screens the base puts in its lists ----
    // Appends a made screen to the list, attaches it and makes it active; the list owns it from then on.
    void AddScreen(cFEScreen* screen, const tFENavParams* params);
    // The node of the loaded flows as a persistent screen: an overlay of its own layout drawn from
    // 3800 on. False when no flow names the node or its layout does not load.
    bool ShowPersistentNode(uint32_t nodeName);

    // ---- Render layers ----
    // Stores the layer's three values and answers the screen it held; null for a layer out of range.
    cFEScreen* SetLayerScreen(int32_t layer, cFEScreen* screen, int32_t viewport, int32_t renderSlot);
    // The game's forms, on the one manager (nothing without one): the front-end manager's current
    // viewport and the default render slot; the layer's screen; the screen out of every layer.
    static cFEScreen* SetLayerScreen(int32_t layer, cFEScreen* screen);
    static cFEScreen* GetLayerScreen(int32_t layer);
    static void RemoveScreen(const cFEScreen* screen);

    // ---- Overlays ----
    void AddOverlay(cFEScreen* screen);
    void RemoveOverlay(cFEScreen* screen);
    cFEScreen* FindOverlay(uint32_t nameHash) const;
    cFEScreen* GetFirstOverlay() const { return mOverlayList; }
    int32_t GetOverlayCount() const;
    int32_t GetTopOverlayCount() const { return mOverlayCount; }
    // The layout name of the first overlay, "" without one.
    const char* GetTopOverlayLayout() const;

    // ---- Viewports ----
    // Resumes a name already held at once and holds the new one for the next update.
    void DeferViewportResume(const char* name);
    bool HasHeldResumeName() const { return mHasHeldResumeName; }

    // ---- Flows and navigation ----
    // The whole path file into cursor B (the main flow) or cursor A (a secondary flow), the current
    // node placed on the front-end manager's navigation target or the first node.
    bool LoadFlowFile(const char* path);
    bool LoadSubFlowFile(const char* path);
    cFEFlow& GetFlow(int32_t which) { return which == SUB_FLOW ? GetCursorA() : GetCursorB(); }
    const char* GetCurrentLayout() const { return GetCursorB().GetCurrentLayout(); }
    // Loads the path file into cursor B and shows its current node's layout ("Normal"); the navigation
    // target is cleared. A file that does not load leaves the cursor placed and shows nothing.
    bool LoadFlow(const char* path);
    // Loads the path file into cursor A, placed; shows nothing.
    bool LoadSecondaryFlow(const char* path);
    // Cursor B moves to the node (false without one), cursor A goes inactive, and its layout is shown
    // in the Normal style.
    bool JumpToNode(uint32_t nodeName, const tFENavParams* params);
    // "Normal" clears the chain and lets the previous node's pack go; the new node's missing pack is
    // loaded and the transition waits for it (nothing while screens are still shown).
    bool Transition(const char* layout, const tFENavParams* params, const cFETransitionStyle* style) override;
    // The chain's screens cleared (the manager's operation), the manager's exit operation when asked in
    // state 0, and the previous node's pack released once the draw thread has finished.
    void ClearForTransition(tFEFlowNode* previous, bool runExit);
    // A transition that waits for its pack is given up (a new one, or a new flow, takes its place): the
    // loading screen goes.
    void CancelPendingTransition();
    virtual bool ShowScreen(const char* layout, const tFENavParams* params, const cFETransitionStyle* style);
    // Makes the layout's screen, appends it to the chain and activates it (the draw counter from 1); under
    // "Animate" the current screen begins its exit. The new screen is current; false when it does not load.
    bool ShowScreenChain(const char* layout, const tFENavParams* params, const cFETransitionStyle* style);
    // A screen outside the flow in the persistent list (the overlays), drawn from 3800 on; null when the
    // layout does not load.
    cFEScreen* AddPersistentScreen(const char* layout, const tFENavParams* params);
    bool ActivateScreen(cFEScreen* screen, const tFENavParams* params);
    void OnExitCompleted(cFEScreen* screen) override;
    cFEScreen* GetCurrentScreen() const override { return mActiveScreen; }
    cFEScreen* GetTopScreen() const override { return mScreenList; }
    cFEScreen* GetExitingScreen() const { return mOutgoingScreen; }

    // The manager's operations around a transition. Clear the chain; show and end the loading screen; the
    // frame hook while a pack may load; every exit done. The pack queries: whether the node's pack must
    // still be loaded, its load started, and whether what was started has finished.
    virtual void ClearScreens() { UnloadAllScreens(); }
    virtual void ShowLoadingScreen() {}
    virtual void OnLoadingDone() {}
    virtual void OnTransitionFrame() {}
    virtual void OnExitComplete() {}
    virtual void OnScreenShown(cFEScreen*) {}
    virtual bool NodeNeedsPack(const tFEFlowNode* node) const;
    virtual void StartNodePack(tFEFlowNode* node);
    virtual bool IsPackLoadFinished() const;

    // ---- State ----
    int32_t mLoadingState = 0;
    int32_t GetCurrentScreenId() const { return mCurrentScreenId; }
    int32_t GetNextDrawOrder() const { return mNextDrawOrder; }
    cFEEventManager* GetEventManager() const { return mEventManager; }
    // The heap the base's screens and nodes are made in.
    void SetHeap(int32_t heap) { mHeap = heap; }
    int32_t GetHeap() const { return mHeap; }

protected:
    void ClearPendingRoot() { mPendingRoot = nullptr; }
    // The screen destroyed: taken out of the overlays and layers that still hold it (logged), so
    // that no list keeps it.
    void Forget(cFEScreen* screen, const char* from);
    static void WaitForDraws();

    tFERenderLayer mLayers[NUM_LAYERS];
    cFEScreen* mActiveScreen = nullptr;
    cFEScreen* mScreenList = nullptr;
    cFEScreen* mOverlayList = nullptr;
    cFEScreen* mOutgoingScreen = nullptr;
    cFEEventManager* mEventManager = nullptr;
    cFEScreen* mPendingRoot = nullptr;
    int32_t mNextDrawOrder = 0;
    int32_t mNextOverlayDrawOrder = FIRST_OVERLAY_DRAW_ORDER;
    int32_t mCurrentScreenId = 0;
    bool mOutgoingDone = false;
    static constexpr int32_t RESUME_NAME_LENGTH = 64;
    char mHeldResumeName[RESUME_NAME_LENGTH] = {};
    bool mHasHeldResumeName = false;
    int32_t mOverlayCount = 0;
    // The manager's exit operation is owed once no screen is exiting.
    bool mExitPending = false;
    int32_t mHeap = 0;

private:
    static inline cFEScreenManagerBase* mInstance = nullptr;
};
