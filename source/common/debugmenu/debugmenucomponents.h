// The debug menu's entries: submenus, booleans, integers, floats, pick lists, texts and function
// entries, each editing a game variable in place or calling a debug action, and each able to describe
// itself as one text record for tools.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t DEBUG_MENU_RECORD_SIZE = 4000;
constexpr float DEBUG_MENU_LINE_STEP = 0.025f;

// The controller slot whose actions the entries read; -1 until the menu is first opened.
extern int32_t gDebugMenuControllerSlot;

class cDebugMenuComponent {
public:
    // The name must be static text: a name within 128 KB of the stack is refused as a stack buffer.
    explicit cDebugMenuComponent(const char* name);
    virtual ~cDebugMenuComponent() = default;
    cDebugMenuComponent(const cDebugMenuComponent&) = delete;
    cDebugMenuComponent& operator=(const cDebugMenuComponent&) = delete;

    virtual void Draw(float x, float y, bool selected) = 0;
    virtual bool HandleInput() { return false; }
    virtual bool IsSelectable() const { return true; }
    virtual void OnEnter(int32_t) {}
    virtual void OnLeave(int32_t) {}
    virtual int32_t CountItems() const;
    virtual void Flatten(cDebugMenuComponent** items, int32_t* count, int32_t capacity);
    virtual bool Describe(char** text, int32_t* remaining) const;
    virtual cDebugMenuComponent* FindById(uint32_t id);
    virtual bool IsMenu() const { return false; }

    cDebugMenuComponent* mParent = nullptr;
    cDebugMenuComponent* mNext = nullptr;
    uint32_t mId = 0;
    const char* mName = "";
    float mY = 0.0f;
    float mX = 0.0f;

protected:
    uint32_t ParentId() const { return mParent ? mParent->mId : 0; }
    void DrawLabel(float x, float y, bool selected) const;
    void DrawValue(float x, float y, bool selected, const char* value) const;
};

// Formats one record (at most 4000 characters) and appends it when it fits in the remaining length
// with its terminator, advancing the buffer; false, writing nothing, when it does not fit.
bool DescribeComponent(char** text, int32_t* remaining, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Whether an action fired on the menu's controller slot (false while the slot is -1).
bool DebugMenuActionFires(int32_t action);

// Where the debug menu reads the controller; tests script it, the game uses the controller's own.
struct tDebugMenuInput {
    bool (*mDigital)(int32_t action, int32_t slot) = nullptr;
    float (*mAnalog)(int32_t action, int32_t slot) = nullptr;
    bool (*mHasDevice)(int32_t slot) = nullptr;
    int32_t (*mDeviceKind)(int32_t slot) = nullptr;
};
void SetDebugMenuInput(const tDebugMenuInput* input);  // null: the controller
const tDebugMenuInput& GetDebugMenuInput();

class cDebugMenu : public cDebugMenuComponent {
public:
    explicit cDebugMenu(const char* name) : cDebugMenuComponent(name) {}
    ~cDebugMenu() override;

    void Draw(float x, float y, bool selected) override { DrawLabel(x, y, selected); }
    int32_t CountItems() const override;
    void Flatten(cDebugMenuComponent** items, int32_t* count, int32_t capacity) override;
    bool Describe(char** text, int32_t* remaining) const override;
    cDebugMenuComponent* FindById(uint32_t id) override;
    bool IsMenu() const override { return true; }

    virtual void Open();
    virtual void Leave();
    virtual void Close();
    virtual void Reopen();

    // Appends a child, taking ownership; children are laid out from y 0.3 at x 0.2.
    cDebugMenuComponent* Add(cDebugMenuComponent* child);
    void LayOut();
    cDebugMenuComponent* GetFirstChild() const { return mFirstChild; }
    cDebugMenuComponent* GetSelected() const { return mSelected; }
    void Select(cDebugMenuComponent* entry) { mSelected = entry; }
    // The per-frame step of the open menu: up and down move the selection over selectable children,
    // the selected entry then takes its actions, and a selected submenu opens on "select".
    void Step();

private:
    cDebugMenuComponent* mFirstChild = nullptr;
    cDebugMenuComponent* mSelected = nullptr;
    cDebugMenuComponent* mRemembered = nullptr;
};

class cDebugMenuBool : public cDebugMenuComponent {
public:
    cDebugMenuBool(const char* name, bool* value) : cDebugMenuComponent(name), mValue(value) {}
    void Draw(float x, float y, bool selected) override;
    bool HandleInput() override;
    bool Describe(char** text, int32_t* remaining) const override;

private:
    bool* mValue;
};

class cDebugMenuInt : public cDebugMenuComponent {
public:
    cDebugMenuInt(const char* name, int32_t* value, int32_t minimum, int32_t maximum)
        : cDebugMenuComponent(name), mValue(value), mMinimum(minimum), mMaximum(maximum) {}
    void Draw(float x, float y, bool selected) override;
    bool HandleInput() override;
    bool Describe(char** text, int32_t* remaining) const override;

private:
    int32_t* mValue;
    int32_t mMinimum, mMaximum;
};

class cDebugMenuFloat : public cDebugMenuComponent {
public:
    cDebugMenuFloat(const char* name, float* value, float minimum, float maximum, float slowStep, float step,
                    float fastStep)
        : cDebugMenuComponent(name),
          mValue(value),
          mMinimum(minimum),
          mMaximum(maximum),
          mSlowStep(slowStep),
          mStep(step),
          mFastStep(fastStep) {}
    void Draw(float x, float y, bool selected) override;
    bool HandleInput() override;
    bool Describe(char** text, int32_t* remaining) const override;

private:
    float* mValue;
    float mMinimum, mMaximum, mSlowStep, mStep, mFastStep;
};

class cDebugMenuList : public cDebugMenuComponent {
public:
    cDebugMenuList(const char* name, int32_t* index, const char* const* items, int32_t count)
        : cDebugMenuComponent(name), mIndex(index), mItems(items), mCount(count) {}
    void Draw(float x, float y, bool selected) override;
    bool HandleInput() override;

private:
    int32_t* mIndex;
    const char* const* mItems;
    int32_t mCount;
};

class cDebugMenuText : public cDebugMenuComponent {
public:
    cDebugMenuText(const char* name, const char* text) : cDebugMenuComponent(name), mText(text) {}
    void Draw(float x, float y, bool selected) override;

private:
    const char* mText;
};

class cDebugMenuFunction : public cDebugMenuComponent {
public:
    using tCallback = void (*)();
    cDebugMenuFunction(const char* name, tCallback callback) : cDebugMenuComponent(name), mCallback(callback) {}
    void Draw(float x, float y, bool selected) override { DrawLabel(x, y, selected); }
    bool HandleInput() override;
    bool IsSelectable() const override { return mCallback != nullptr; }
    bool Describe(char** text, int32_t* remaining) const override;

private:
    tCallback mCallback;
};
