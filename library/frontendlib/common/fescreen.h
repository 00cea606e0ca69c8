// The root of every loaded layout: the focus of the sixteen controller slots over the layout's focus
// list, the update list, the named enter and exit events, the game's per-layout logic (the custom
// screen) and the navigation requests carried out at the next update. Also the event handlers screens
// and game objects carry, and the base of the custom screens.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/fewidget.h"

class cFEEdit;
class cFEFocusable;
class cFEScreen;

// A front-end event: kind 3 a named event {name hash, value}, kind 7 an action {target hash, parameter}.
struct tFEEventRecord {
    static constexpr int32_t KIND_NAMED = 3;
    static constexpr int32_t KIND_ACTION = 7;
    int32_t mKind = KIND_NAMED;
    uint32_t mNameHash = 0;
    int32_t mValue = 0;
    int32_t mSpare = 0;
};
static_assert(sizeof(tFEEventRecord) == 16);

// A node of the tree events travel: its child handlers, and listeners asked after them.
class cFEEventHandler {
public:
    static constexpr int32_t MAX_LISTENERS = 8;
    // Events the screen raises itself.
    static constexpr uint32_t FLAG_SELF = 16;

    cFEEventHandler() = default;
    // Leaves its parent and lets its children go; the dialogs it asked for go without an answer.
    virtual ~cFEEventHandler();
    cFEEventHandler(const cFEEventHandler&) = delete;
    cFEEventHandler& operator=(const cFEEventHandler&) = delete;

    // PreviewEvent, then the children, then the listeners: true as soon as one takes it.
    virtual bool HandleEvent(const tFEEventRecord& event, uint32_t flags);
    // Each child handler, then this handler's own OnEvent.
    virtual bool DispatchToChildren(const tFEEventRecord& event, uint32_t flags);
    virtual bool OnEvent(const tFEEventRecord&, uint32_t) { return false; }
    virtual bool PreviewEvent(const tFEEventRecord&, uint32_t) { return false; }

    void AddChildHandler(cFEEventHandler* child);
    void RemoveChildHandler(cFEEventHandler* child);
    void ClearChildHandlers();
    // False when the listeners are full.
    bool AddListener(cFEEventHandler* listener);
    void RemoveListener(cFEEventHandler* listener);
    cFEEventHandler* GetParentHandler() const { return mParentHandler; }
    cFEEventHandler* GetFirstChildHandler() const { return mFirstChildHandler; }
    cFEEventHandler* GetNextSiblingHandler() const { return mNextSiblingHandler; }

private:
    cFEEventHandler* mFirstChildHandler = nullptr;
    cFEEventHandler* mNextSiblingHandler = nullptr;
    cFEEventHandler* mParentHandler = nullptr;
    cFEEventHandler* mListeners[MAX_LISTENERS] = {};
    int32_t mListenerCount = 0;
};

// The game's logic of one layout. It owns no widgets: it reaches them through the attached screen.
// The defaults answer that nothing was handled and true to Init, Enter and Update, so a class that
// overrides nothing shows its layout unchanged.
class cFECustomScreen {
public:
    cFECustomScreen() = default;
    virtual ~cFECustomScreen() = default;
    cFECustomScreen(const cFECustomScreen&) = delete;
    cFECustomScreen& operator=(const cFECustomScreen&) = delete;

    virtual void AttachScreen(cFEScreen* screen) { mScreen = screen; }
    virtual bool Init() { return true; }
    virtual bool Enter(const tFENavParams*) { return Init(); }
    virtual void Reset() {}
    virtual bool Update() { return true; }
    virtual void PreRender() {}
    virtual void PostRender() {}
    virtual bool PreHandleInput(int32_t, int32_t) { return false; }
    virtual bool HandleInput(int32_t, int32_t) { return false; }
    virtual bool HandleEvent(const tFEEventRecord&, uint32_t) { return false; }
    virtual bool HandleScreenMessage(uint32_t, uint32_t) { return false; }
    virtual bool SetInitialFocus() { return false; }
    virtual void Exit() {}
    virtual void OnRefreshData(int32_t) {}
    virtual int32_t HandleNamedEvent(uint32_t, uint32_t, int32_t) { return 0; }
    virtual void OnStateChange(uint32_t) {}
    virtual void* CreateDataProvider(uint32_t, uint32_t, int32_t) { return nullptr; }

    cFEScreen* GetScreen() const { return mScreen; }

protected:
    cFEScreen* mScreen = nullptr;
};

// What the screens use of the game: the front end's sounds, the split-input hook, whether the loading
// screen blocks, the screen manager's action hooks, the flow switch, the screen factory, and the
// pointer. Each may be left null.
struct tFEScreenHooks {
    void (*mPlaySound)(const char* name) = nullptr;
    bool (*mSplitInput)() = nullptr;
    bool (*mIsLoadingBlocking)() = nullptr;
    void (*mOnActionText)(const char* text, int32_t length) = nullptr;
    void (*mOnAction)(const struct cFEAction& action) = nullptr;
    void (*mSetFlow)(uint32_t target) = nullptr;
    // The screen of a layout name ("Ref"); without it the layout is read directly.
    cFEScreen* (*mCreateScreen)(const char* layout, int32_t heap, uint32_t mode) = nullptr;
    // The pointer of kind 3 or 4: its position and motion in screen fractions, and drag thresholds.
    bool (*mPointerPosition)(float* x, float* y) = nullptr;
    bool (*mPointerDelta)(float* x, float* y) = nullptr;
    bool (*mPointerThreshold)(float* x, float* y) = nullptr;
    int32_t mPointerSlot = 16;
};

class cFEScreen : public cFEWidget, public cFEEventHandler {
public:
    static constexpr int32_t NUM_SLOTS = 16;
    static constexpr int32_t ALL_SLOTS = 16;
    static constexpr int32_t NAME_LENGTH = 16;
    static constexpr int32_t REF_LENGTH = 256;
    static constexpr int32_t CUSTOM_DATA_LENGTH = 128;
    static constexpr float ROOT_X = -0.8888889f;
    static constexpr float ROOT_Y = -0.5f;
    static constexpr float REFRESH_STEP = 0.033333335f;
    enum eRequest : int32_t { REQUEST_DEFAULT = 0, REQUEST_BACK = 1, REQUEST_GO_TO = 2, REQUEST_EXIT = 3 };

    cFEScreen();
    ~cFEScreen() override;

    static void SetHooks(const tFEScreenHooks& hooks);
    static const tFEScreenHooks& GetHooks();
    static float GetRootZ();

    // Widget operations of the root.
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Reset() override;
    bool Update(float dt) override;
    bool WantsUpdate() const override { return true; }
    void Render(const MATRIX44& parentWorld, const float parentColour[4]) override;
    void Exit() override;
    cFEEventHandler* GetEventHandler() override { return this; }
    void SetState(uint32_t states) override;
    void RefreshData(int32_t param) override;
    bool OwnsData() const override { return mCustomData != nullptr; }
    bool OnEvent(const tFEEventRecord& event, uint32_t flags) override;

    // Activation: attach the tree, ask the custom screen, raise the enter event, place the focus.
    bool Activate(cFEScreen* parent, int32_t* counter, const tFENavParams* params);
    // The first activation of a screen that is not inside another.
    void Activate();
    bool IsActive() const { return mActive; }
    // A kind-3 event {name hash, value} through the screen's event node.
    void SendMessage(const char* name, int32_t value);

    bool RequestNavigation(uint32_t target, const tFENavParams* params = nullptr);
    bool RequestBack(const tFENavParams* params = nullptr);
    bool RequestExit(int32_t code, int32_t value);
    bool RequestDefault(const tFENavParams* params = nullptr);
    bool IsRequestPending() const { return mRequestPending; }
    // The screen leaves with its exit animation: true while it plays (its "ExitCompleted" tells the
    // handler), false for a screen without one, which has left at once.
    bool BeginExit();
    int32_t GetRequestType() const { return mRequestType; }
    uint32_t GetRequestTarget() const { return mTarget; }

    bool SetFocus(cFEFocusable* block, int32_t slot);
    bool SetFocusAllControllers(cFEFocusable* block);
    bool SetFocusFirstEight(cFEFocusable* block);
    bool FocusByName(uint32_t nameHash);
    bool FocusWidget(cFEWidget* widget);
    cFEFocusable* GetFirstFocus() const;
    cFEFocusable* GetFocusWidget(int32_t slot) const;
    void RestoreFocus();
    void ClearFocus();
    void ResetFocusModes();
    cFEScreen* GetOwnerScreen() const;
    bool HandleInput(int32_t eventId, int32_t slot);
    // The pointer's motion for the active screen: drag or hover, and with focusEnclosing the
    // enclosing screen's focus on this screen's parent.
    bool UpdatePointer(bool focusEnclosing);
    // The last qualifying button or spin group under the point takes every slot's focus.
    bool HoverAt(float x, float y);
    void SetName(const char* text, int32_t length);
    const char* GetName() const { return mName; }
    // Text entry: one edit field at a time takes the keys; false while another one edits.
    bool BeginEdit(cFEEdit* edit);
    void EndEdit();
    cFEEdit* GetEdit() const { return mEdit; }

    // Screen-side services of the widgets.
    void RegisterForUpdate(cFEWidget* widget);
    void UnregisterFromUpdate(cFEWidget* widget);
    void RegisterFocusable(cFEFocusable* block);
    cFEFocusable* FindFocusable(uint32_t nameHash) const;
    cFEFocusable* GetFocusList() const { return mFocusList; }
    cFEWidget* GetUpdateList() const { return mUpdateList; }
    // The generic table above a focused block, which sees the inputs its rows did not use.
    static cFEFocusable* FindEnclosingTable(const cFEFocusable* block);
    void SetScreenData(void* object, bool owned, void (*destroy)(void*) = nullptr);
    void* GetScreenData() const { return mCustomData; }
    // The object a "CustomData" name binds to: the custom screens from this widget up are asked.
    static void* BindCustomData(cFEWidget* from, const char* text, int32_t param);
    // A widget's named event "target:event" to the custom screens from its screen up to the root; false
    // when none took it (the event is then dropped).
    static bool DispatchNamedEvent(cFEWidget* from, const char* text, int32_t param);

    void SetCustomScreen(cFECustomScreen* custom, int32_t id);
    cFECustomScreen* GetCustomScreen() const { return mCustomScreen; }
    int32_t GetScreenId() const { return mScreenId; }
    void SetNavigationHandler(cFENavigationHandler* handler) { mNavigationHandler = handler; }
    cFEDragTracker* GetDragRecord() const { return mDrag; }
    // The last drop onto this screen: the dragged widget and the widget it was dropped on.
    void SetDropResult(cFEWidget* dragged, cFEWidget* target) {
        mDropDragged = dragged;
        mDropTarget = target;
    }
    cFEWidget* GetDropDragged() const { return mDropDragged; }
    cFEWidget* GetDropTarget() const { return mDropTarget; }
    int32_t GetPointerSlot() const { return mPointerSlot; }
    int32_t GetDrawCount() const { return mDrawCount; }
    uint32_t GetOnEnter() const { return mOnEnter; }
    uint32_t GetOnExit() const { return mOnExit; }
    bool IsDialog() const { return mDialog; }
    // A sub-screen manager opens its screens as dialogs or not by the transition's style.
    void SetDialog(bool on) { mDialog = on; }
    bool IsNonModal() const { return mNonModal; }
    int32_t GetResolution() const { return mResolution; }
    bool GetPlayExitBeforeLeave() const { return mPlayExitBeforeLeave; }

    int32_t mOwnerValue = 0;
    uint8_t mInheritedFlags = 0;
    bool mModalAnimation = false;
    // Shown from the navigation's secondary flow.
    bool mFromCursorA = false;
    int32_t mValue = 0;

private:
    bool Request(int32_t type, uint32_t target, int32_t value, const tFENavParams* params);
    void CarryOutRequest();
    void DestroyCustomData();
    bool PointInBlock(const cFEFocusable* block, float x, float y) const;
    void LinkEventNodes(cFEWidget* widget);
    int32_t SlotAt(int32_t index) const;

    cFECustomScreen* mCustomScreen = nullptr;
    int32_t mScreenId = 0;
    cFEFocusable* mFocusList = nullptr;
    cFEFocusable* mFocusListTail = nullptr;
    cFEFocusable* mFocus[NUM_SLOTS] = {};
    cFENavigationHandler* mNavigationHandler = nullptr;
    void* mCustomData = nullptr;
    bool mOwnsCustomData = false;
    void (*mDestroyCustomData)(void*) = nullptr;
    uint32_t mOnEnter = 0;
    uint32_t mOnExit = 0;
    bool mRequestPending = false;
    bool mDialog = false;
    bool mNonModal = false;
    int32_t mControllerSlot = 16;
    int32_t mPointerSlot = 16;
    bool mPointerMoved = false;
    cFEDragTracker* mDrag = nullptr;
    cFEWidget* mDropDragged = nullptr;
    cFEWidget* mDropTarget = nullptr;
    int32_t mDrawCount = 0;
    int32_t mResolution = 480;
    bool mPlayExitBeforeLeave = false;
    bool mRequestReady = false;
    int32_t mRequestType = REQUEST_DEFAULT;
    uint32_t mTarget = 0;
    tFENavParams mParams;
    bool mHasParams = false;
    int32_t mExitValue = 0;
    char mName[NAME_LENGTH] = {};
    char mCustomDataName[CUSTOM_DATA_LENGTH] = {};
    bool mReferenced = false;
    cFEWidget* mUpdateList = nullptr;
    bool mActive = false;
    cFEEdit* mEdit = nullptr;
};

// A per-controller loop's next slot: one on, or with the split-input hook answering true the first
// eight slots only (7 goes to 16, the loop's end) and 15 back to 0, so a loop from 8 visits the other
// half first and then the first.
void NextControllerSlot(int32_t& slot);
