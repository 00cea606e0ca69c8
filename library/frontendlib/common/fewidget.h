// The base of every element of a front-end layout: geometry as fractions of the parent until Init makes
// it absolute, pivot, scale, rotation and colour, the flag word every class tests, the traversals that
// never enter an animation's key frames, and the searches, projection, hit tests and drags built on them.
// Also the widget class table the layout reader creates widgets through, and the reader itself.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/textnode.h"

class cFEScreen;
class cFEEventHandler;
class cFEFocusable;
class cFEKeyFrame;

// The type codes: a widget's index in the widget class table, kept in the low six bits of its flags.
enum eFEWidgetType : int32_t {
    FE_TYPE_WIDGET = 0,
    FE_TYPE_SCREEN = 1,
    FE_TYPE_SUB_SCREEN_MANAGER = 2,
    FE_TYPE_BUTTON = 3,
    FE_TYPE_TEXT = 4,
    FE_TYPE_EBM_TEXT = 5,
    FE_TYPE_BITMAP = 6,
    FE_TYPE_SHAPE = 7,
    FE_TYPE_ANIM = 8,
    FE_TYPE_SPIN_GROUP = 9,
    FE_TYPE_TEXT_LIST = 10,
    FE_TYPE_TEXT_BOX = 11,
    FE_TYPE_BITMAP_LIST = 12,
    FE_TYPE_FLIP_BOOK = 13,
    FE_TYPE_FLIP_FRAME = 14,
    FE_TYPE_TABLE = 15,
    FE_TYPE_METER = 16,
    FE_TYPE_PARTICLE_FX = 17,
    FE_TYPE_EDIT = 18,
    FE_TYPE_NINE_GRID = 19,
    FE_TYPE_THREE_GRID = 20,
    FE_TYPE_GENERIC_TABLE = 21,
    FE_TYPE_MOVIE_BOX = 22,
    FE_TYPE_LOCK_BOX = 23,
    FE_TYPE_KEY_FRAME = 24,
    FE_NUM_WIDGET_TYPES = 25,
};

// Widget states: the four lowest replace each other, the rest accumulate until cleared.
enum eFEState : uint32_t {
    FE_STATE_NORMAL = 0x1,
    FE_STATE_FOCUS = 0x2,
    FE_STATE_SELECT = 0x4,
    FE_STATE_DISABLE = 0x8,
    FE_STATE_INCREASE = 0x10,
    FE_STATE_DECREASE = 0x20,
    FE_STATE_FULL = 0x40,
    FE_STATE_TRIGGER = 0x80,
    FE_STATE_ENTER = 0x100,
    FE_STATE_EXIT = 0x200,
    FE_DISPLAY_STATES = 0xF,
};

// The layout unit is the screen height; the screen is 16/9 of it wide.
constexpr float FE_SCREEN_ASPECT = 1.7777778f;
// Alpha at or below this is not drawn and not descended into.
constexpr float FE_MIN_ALPHA = 1e-20f;

// A screen's drag of a widget with the pointer: pressed, then dragging once the pointer moved past a
// threshold, then dropped.
class cFEDragTracker {
public:
    enum eState : int32_t { IDLE = 0, PRESSED = 1, DRAGGING = 2 };
    // Ends the drag at the point. A drag in progress drops onto the first target of the outermost screen
    // above the dragged widget: the pair is stored in that screen and the target's onDrop actions run for
    // the slot. True when they did.
    bool Drop(float x, float y, int32_t slot);
    // The drag's proxy out of its parent and destroyed; idle again.
    void End();
    // The first block of the screen's focus list that takes a drop at the point: a button whose onDrop
    // raises an action ("ACT:") under the point; for a table with such an onDrop the first button of its
    // visible rows under the point; the pages a sub-screen manager shows are searched in its place.
    static cFEFocusable* FindDropTarget(cFEScreen* screen, float x, float y);

    int32_t mState = IDLE;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    float mThresholdX = 0.0f;
    float mThresholdY = 0.0f;
    class cFEWidget* mSource = nullptr;
    bool mDragging = false;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    class cFEWidget* mClone = nullptr;
};

class cFEWidget : public cTextNode {
public:
    static constexpr uint32_t TYPE_MASK = 0x3F;
    static constexpr uint32_t TRANSFORM_DIRTY = 0x40;
    static constexpr uint32_t NEEDS_REBUILD = 0x80;
    static constexpr uint32_t VISIBLE = 0x100;
    static constexpr uint32_t ACTIVE = 0x200;
    static constexpr uint32_t CORNER_SCALING = 0x400;
    static constexpr uint32_t DRAG_DROP = 0x800;

    explicit cFEWidget(int32_t type = FE_TYPE_WIDGET);
    // The children go first, while this widget is whole: a nested screen leaves its screen's lists.
    ~cFEWidget() override;

    // 0-34: the operations every class overrides selectively, in their order.
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void AddChild(cTextNode* child) override;
    bool OnBlockEnd() override { return true; }
    virtual void Init(cFEScreen* screen, int32_t* drawCounter);
    virtual void Reset();
    virtual bool Update(float dt);
    virtual bool WantsUpdate() const { return false; }
    virtual void Render(const MATRIX44& parentWorld, const float parentColour[4]);
    virtual void Draw(const MATRIX44& world, const float colour[4]);
    virtual void Exit();
    virtual cFEEventHandler* GetEventHandler() { return nullptr; }
    virtual void Invalidate();
    virtual void SetNeedsRebuild(bool on);
    virtual void AssignDrawOrder(int32_t* counter);
    virtual int32_t GetDrawOrder() const;
    virtual void SetHeight(float h);
    virtual void SetWidth(float w);
    virtual cFEWidget* FindChild(uint32_t nameHash);
    virtual void SetState(uint32_t states);
    virtual void ClearState(uint32_t states);
    virtual void CaptureKeyFrame(cFEKeyFrame* keyFrame) const;
    virtual void CopyStateTo(cFEWidget* widget) const;
    virtual bool SetValueByHash(uint32_t keyHash, const char* text, int32_t length);
    virtual bool IsBusy() const;
    virtual bool AcceptsDrop() const { return false; }
    virtual bool HasStateAnim(uint32_t states) const;
    virtual void RefreshData(int32_t param);
    virtual bool OwnsData() const { return false; }
    virtual void SkipToEnd(uint32_t states);
    virtual void SetNextUpdate(cFEWidget* widget) { mNextUpdate = widget; }
    virtual cFEWidget* GetNextUpdate() const { return mNextUpdate; }
    virtual void RebuildGeometry() {}
    virtual void StoreHeight(float h);
    virtual void StoreWidth(float w);
    // After those: the focusable block of the classes that take the focus.
    virtual cFEFocusable* GetFocusable() { return nullptr; }

    int32_t GetType() const { return static_cast<int32_t>(mFlags & TYPE_MASK); }
    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    bool IsAnim() const { return GetType() == FE_TYPE_ANIM; }
    // The widget children in order; an animation has none (its children are key frames).
    cFEWidget* FirstWidgetChild() const { return IsAnim() ? nullptr : static_cast<cFEWidget*>(mFirstChild); }
    static cFEWidget* NextWidget(const cFEWidget* widget) { return static_cast<cFEWidget*>(widget->mNextSibling); }

    cFEWidget* FindChildOfType(int32_t type);
    cFEWidget* FindChildByNameAndType(uint32_t nameHash, int32_t type);
    // The n-th direct child whose type is not skipType; null past the end or for an animation.
    cFEWidget* GetNthChild(int32_t n, int32_t skipType) const;
    // The nearest screen at or above this widget (a sub-screen manager ends the search).
    cFEScreen* FindEnclosingScreen(bool includeSelf);

    // Sizes as fractions of the parent's (the own size for a root); a parent of size 0 gives 0.
    float GetRelativeHeight() const;
    float GetRelativeWidth() const;
    // A colour component (0 red .. 3 alpha) or the scale as drawn: the own value times every ancestor's.
    float GetEffectiveRed() const { return GetEffectiveColour(0); }
    float GetEffectiveGreen() const { return GetEffectiveColour(1); }
    float GetEffectiveBlue() const { return GetEffectiveColour(2); }
    float GetEffectiveAlpha() const { return GetEffectiveColour(3); }
    void GetEffectiveScale(float* sx, float* sy) const;

    // The transform from the widget's local units to its parent's.
    MATRIX44 ComputeLocalTransform() const;
    // The hit quad as of the last render.
    const float (*GetHitQuad())[2];

    uint32_t mFlags;
    MATRIX44 mWorld;
    QUAT mRotation;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    COORD3 mPivot;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    // Kept by buttons and spin groups: projected when a hit test first needs it after a move.
    float mHitQuad[4][2] = {};
    cFEWidget* mParent = nullptr;
    float mWidth = 1.0f;
    float mHeight = 1.0f;

private:
    float GetEffectiveColour(int32_t component) const;
    bool ApplyCommonValue(uint32_t keyHash, const cTextSpan& value, bool runTimeFlag);
    void ComputeHitQuad();

    cFEWidget* mNextUpdate = nullptr;
    cTextNode* mOtherNodes = nullptr;
    bool mHitQuadStale = false;
};

// A layout boolean: "true" in any case, and nothing else.
bool LayoutBool(const cTextSpan& value);
// True when the widget and every ancestor have Visible set.
bool IsVisibleInTree(const cFEWidget* widget);
// A world position to screen fractions (y down) through the game's view the front-end manager holds
// (its own camera without one); (-10000, -10000) for a point behind the camera unless keepBehind.
void ProjectToScreen(float out[2], const COORD3& worldPos, bool keepBehind);
// The same with the depth kept: screen fractions x and y, the depth z / w (above 1 behind the camera)
// and w, through the given camera matrix and display aspect; as above without them.
void ProjectToScreenDepth(float out[4], const COORD3& worldPos);
void ProjectToScreenDepth(const MATRIX44& camera, float aspect, float out[4], const COORD3& worldPos);
// Screen fractions and a depth in front of the camera back to the world, through the inverse of the
// given view's projection.
COORD3 UnprojectFromScreen(float u, float v, float depth, const MATRIX44& viewProjection);
// The screen point in the widget's hit quad, as its two triangles.
bool HitTest(const cFEWidget* widget, float x, float y);
void UpdateDrag(cFEDragTracker* record, float x, float y);

// The class table the layout reader creates widgets through, in type-code order.
extern const tTextNodeType gFEWidgetClassTable[FE_NUM_WIDGET_TYPES];

// A layout file (".txt", read from the loaded packs or as a loose file) into a widget tree allocated on the heap in the
// mode; the first outermost widget is the root. Null when the file is missing or does not parse.
cFEWidget* LoadLayout(const char* path, int32_t heap, uint32_t mode);
// The same for a text already in memory (terminated at or after length); the name is for messages.
cFEWidget* LoadLayoutText(const char* text, int32_t length, const char* name, int32_t heap, uint32_t mode);
// The widgets of a tree, not counting an animation's key frames.
int32_t CountWidgets(const cFEWidget* root);
