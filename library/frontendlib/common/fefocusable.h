// The focusable block of the widgets that take the focus (buttons, spin groups, sub-screen managers,
// tables): its place in its screen's focus list, its state, and the actions its 22 event keys run.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"

class cFEScreen;

// One action of an event key: {kind, target hash, parameter}.
struct cFEAction {
    enum eKind : int32_t {
        FOCUS = 0,    // "FOC:"
        FORWARD = 1,  // "FWD:"
        BACK = 2,     // "BAK:"
        CUSTOM = 3,   // "ACT:"
        FLOW = 4,     // "FLO:"
        WIDGET = 5,   // "WID:"
        DIALOG = 6,   // "DLG:"
        NONE = 7,
    };
    int32_t mKind = NONE;
    uint32_t mTarget = 0;
    int32_t mParameter = 0;
};

// One action text (no "&" in it) into its record: a four-character prefix, the target up to the next
// ':' hashed, then "#n" as n or any other text hashed. Shorter than four characters: kind NONE.
cFEAction ParseFEAction(const char* text, int32_t length);

class cFEFocusable {
public:
    static constexpr int32_t NUM_EVENTS = 22;
    static constexpr int32_t ACTIONS_PER_EVENT = 3;
    enum eEvent : int32_t {
        ON_UP = 0,
        ON_DOWN,
        ON_LEFT,
        ON_RIGHT,
        ON_RS_UP,
        ON_RS_DOWN,
        ON_RS_LEFT,
        ON_RS_RIGHT,
        ON_SELECT,
        ON_BACK,
        ON_FOCUS,
        ON_START,
        ON_DROP,
        ON_X,
        ON_Y,
        ON_L1,
        ON_L2,
        ON_L3,
        ON_R1,
        ON_R2,
        ON_R3,
        ON_BTN_BACK,
    };
    // The pointer's input ids: press, release and drop.
    static constexpr int32_t POINTER_PRESS = 51;
    static constexpr int32_t POINTER_RELEASE = 52;
    static constexpr int32_t POINTER_DROP = 53;
    static constexpr int32_t INPUT_BACK = 20;

    cFEFocusable(cFEWidget* owner, int32_t type);
    virtual ~cFEFocusable();
    cFEFocusable(const cFEFocusable&) = delete;
    cFEFocusable& operator=(const cFEFocusable&) = delete;

    virtual bool HandleEvent(int32_t actionId, int32_t slot);
    virtual void OnStateChange(uint32_t) {}
    virtual void SetState(uint32_t state) { mState = state; }
    // The owner's own widget actions ("WID:"); spin groups and tables answer them.
    virtual bool RunWidgetAction(uint32_t, int32_t, int32_t) { return false; }

    // The 22 event keys; false for any other key.
    bool SetValue(const cTextKey& key, const cTextSpan& value);
    bool RunEvent(int32_t event, int32_t slot);
    // The input links: an input's records edited at run time (tables set their rows' links so), the
    // first of a kind, and an input fired as pad input fires it.
    const cFEAction* FindInputLink(int32_t input, int32_t kind) const;
    void SetInputLink(int32_t input, int32_t slot, const cFEAction& link);
    void ClearInputLink(int32_t input, int32_t slot);
    void ClearInputLinks(int32_t input);
    bool FireInput(int32_t input, int32_t slot) { return RunEvent(input, slot); }
    bool RunAction(int32_t event, int32_t record, int32_t slot);
    bool NavigateTo(uint32_t target);
    bool Back();
    bool Exit(int32_t code, int32_t value);
    // The event of an input id, -1 for none.
    static int32_t EventOfAction(int32_t actionId);
    static uint32_t EventKeyHash(int32_t event);

    // An action no event key set is kind NONE.
    const cFEAction& GetAction(int32_t event, int32_t record) const;
    bool IsDisabled() const { return (mState & FE_STATE_DISABLE) != 0; }

    cFEScreen* mScreen = nullptr;
    uint32_t mState = FE_STATE_NORMAL;
    cFEWidget* mOwner;
    int32_t mType;
    cFEFocusable* mPrevious = nullptr;
    cFEFocusable* mNext = nullptr;
    cFEFocusable* mLinkedHandler = nullptr;
    uint32_t mNameHash = 0;

private:
    struct tActions {
        cFEAction mRecords[NUM_EVENTS][ACTIONS_PER_EVENT];
    };
    bool RunFocus(const cFEAction& action, int32_t event, int32_t slot);
    // The records, made when first needed; false when there is no room for them.
    bool EnsureActions();

    // Made with the first event key: most blocks of a layout set none, and the records of all 22 events
    // would take most of such a block's room.
    tActions* mActions = nullptr;
};

// The widget of a focusable class with its block. The classes of their own (buttons, spin groups,
// sub-screen managers, tables) come with their issues; until then this carries their type code, reads
// the event keys and the common keys and takes the focus.
class cFEFocusWidget : public cFEWidget {
public:
    explicit cFEFocusWidget(int32_t type);
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void SetState(uint32_t states) override;
    cFEFocusable* GetFocusable() override { return &mFocusable; }

protected:
    cFEFocusable mFocusable;
};
