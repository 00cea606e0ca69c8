// The interaction overlays HUD: the prompt at the thing the local player can use (its name, price and
// button), the struggle prompt while a zombie holds the player, the money pop-ups, the tracked survivor's
// icon and edge tracker, and the markers over the nearest items, locations and props.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// What the overlays HUD reads of the game: the prompt's candidates with the answers of the interaction
// rules, the proximity lists with each entry's marker rules, the struggle and survivor states.
class cHudOverlaysWorld {
public:
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t LIST_LENGTH = 9;

    // One entry of a proximity list with the answers of its marker rules.
    struct tMarkerEntry {
        const void* mObject = nullptr;
        const char* mName = nullptr;         // for the log
        COORD3 mPosition{0.0f, 0.0f, 0.0f};  // what the nearest are sorted by
        COORD3 mPoint{0.0f, 0.0f, 0.0f};     // where the marker stands
        bool mMarkable = false;              // the item, location or prop rules let it be marked
        bool mFromModel = false;             // a prop's point is its model's transparency set
        int32_t mFrame = 5;                  // an item's own frame
        int32_t mLocationKind = 0;
        bool mIngredient = false;   // an item that is an ingredient of a combo card
        bool mCombines = false;     // ... of an unlocked card it makes with the held item
        bool mLineOfSight = false;  // an item whose alpha the view's ray decides
        bool mOccluded = false;     // ... and the ray does not reach it
        bool mPrologueItem = false;  // one of the prologue edition's special items
    };
    // One frame's prompt candidates; objects are compared only, never read.
    struct tPrompt {
        bool mArenaWaiting = false;  // an arena minigame runs and is not yet playing
        // The interaction system's prompt record.
        char mText[TEXT_LENGTH] = {};
        float mAlpha = 1.0f;
        int32_t mColourMode = 0;  // 1: red
        bool mBusy = false;       // a dialogue waits or the status blocks use
        bool mKnockedOut = false;
        bool mSpecialStatus = false;
        int32_t mMoney = 0;
        // The co-op partner interaction: nearby with its flag, in front, and the animation allows it.
        const void* mPartner = nullptr;
        bool mPartnerPossible = false;
        bool mPartnerAllowed = true;
        COORD3 mPartnerPosition{0.0f, 0.0f, 0.0f};
        // The linked actor (a survivor), its prompt point and the number its price record holds.
        const void* mLinked = nullptr;
        bool mLinkedUsable = false;
        COORD3 mLinkedPoint{0.0f, 0.0f, 0.0f};
        const char* mLinkedName = nullptr;
        int32_t mLinkedPrice = -1;  // -1: no price record
        // The interaction target that passed the rules.
        const void* mTarget = nullptr;
        bool mTargetUsable = false;
        tMarkerEntry mTargetMarker;  // its icon by the marker rules
        COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};
        bool mSharedUse = false;       // the prop has a shared-use point
        bool mSharedUseReady = false;  // host or offline, and every player within range of it
        int32_t mPrice = 0;
        bool mShop = false;
        int32_t mStock = 0;
        const char* mSoldOutName = nullptr;
        bool mNeedsTogether = false;
        bool mTogether = true;
        // The trigger location the player stands in, when it shows a prompt (kind 3 or a shop).
        const void* mLocation = nullptr;
        bool mLocationPrompt = false;
        int32_t mLocationKind = 0;
        COORD3 mLocationPoint{0.0f, 0.0f, 0.0f};
        bool mLocationDimExempt = false;  // kind 3 and the two shortcut teleports
        // The area record of that location, for the name's colour.
        bool mArea = false;
        int32_t mAreaKind = 0;
        bool mAreaAllPlayers = false;
        bool mPlayersInRange = true;
    };

    struct tMarkers {
        bool mArenaWaiting = false;
        bool mSpecialSkill = false;  // the combo-card skill is owned
        bool mPrologue = false;
        COORD3 mPlayerPosition{0.0f, 0.0f, 0.0f};
        tMarkerEntry mItems[LIST_LENGTH];
        int32_t mItemCount = 0;
        tMarkerEntry mLocations[LIST_LENGTH];
        int32_t mLocationCount = 0;
        tMarkerEntry mProps[LIST_LENGTH];
        int32_t mPropCount = 0;
        // The partner waiting for an interaction.
        bool mPartnerNearby = false;
        bool mPartnerInFront = false;
        bool mPartnerTransition = false;
        bool mPartnerReady = false;
        COORD3 mPartnerPosition{0.0f, 0.0f, 0.0f};
    };

    virtual ~cHudOverlaysWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    // False without a local player.
    virtual bool GetPrompt(tPrompt* out) = 0;
    virtual bool GetMarkers(tMarkers* out) = 0;
    // The inventory manager is told the prompt's state.
    virtual void NotifyPromptState(int32_t markerMode) = 0;
    // The struggle prompt's rules: the grapple prompt allowed and a zombie holding a healthy player.
    virtual bool ShowsStrugglePrompt() = 0;
    // The safe-house manager has queued work.
    virtual bool SafeHouseBusy() = 0;
    // The HUD message queue's waiting flag.
    virtual void ClearQueueWaiting() = 0;
};

class cFEIGHudOverlays : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 26;  // layout "hud_overlays"
    static constexpr int32_t NUM_MARKERS = 9;
    static constexpr int32_t PRICE_LENGTH = 32;
    static constexpr int32_t MARKER_COMBINES = 2;
    static constexpr float PROMPT_OFFSET_X = 0.03f;
    static constexpr float DIM_ALPHA = 0.5f;
    static constexpr float COMBO_SCALE = 1.35f;
    enum eFrame : int32_t { FRAME_DEFAULT = 5, FRAME_LOCATION = 6, FRAME_COMBO = 9, FRAME_PROLOGUE = 14 };
    enum eMarkerKind : int32_t { KIND_ITEM = 0, KIND_LOCATION = 1, KIND_PROP = 2 };

    cFEIGHudOverlays() = default;
    ~cFEIGHudOverlays() override;

    static void SetDefaultWorld(cHudOverlaysWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    void Reset() override {}
    bool Update() override;
    void PreRender() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    int32_t GetMarkerMode() const { return mMarkerMode; }
    int32_t GetMoneyGainTotal() const { return mMoneyGainTotal; }
    const void* GetPromptTarget() const { return mLastTarget; }
    // The objects the markers stand over this frame, in slot order (null for an unused slot).
    const void* GetMarkedObject(int32_t slot) const {
        return slot >= 0 && slot < NUM_MARKERS ? mMarked[slot] : nullptr;
    }

    // The nine nearest of the candidates by squared distance, kinds kept, nearest first within each
    // kind; the lists are rewritten in place.
    static void KeepNearest(cHudOverlaysWorld::tMarkers* markers);

private:
    struct tMarker {
        cFEWidget* mSlot = nullptr;
        cFEWidget* mIcon = nullptr;
    };

    void BindWidgets();
    void UpdatePrompt();
    void PlacePrompt(const cHudOverlaysWorld::tPrompt& prompt, const void* target, const float position[2],
                     const float colour[4], bool dimmed, const char* name);
    void ClearTargets();
    void UpdateMarkers();
    int32_t IconFrame(const cHudOverlaysWorld::tMarkerEntry& item, cFEWidget* icon, float* scale);
    void ShowMarker(int32_t slot, const void* object, const char* name, const float position[2], float alpha, int32_t frame,
                    float scale);
    void LogMarkers();
    void LogPrompt(bool priced);
    void PlaceSurvivorIcon();
    void MoneyChanged(int32_t amount);
    void WriteMoney(cFEText* text, char* buffer, int32_t stringId, int32_t amount);
    void PromptColour(const cHudOverlaysWorld::tPrompt& prompt, int32_t which, float out[4]) const;

    cHudOverlaysWorld* mWorld = nullptr;
    bool mListening = false;
    cHudOverlaysWorld::tPrompt mPrompt;
    cHudOverlaysWorld::tMarkers mMarkers;

    char mPromptText[cHudOverlaysWorld::TEXT_LENGTH] = {};
    uint32_t mPromptTextHash = 0;
    char mPriceText[PRICE_LENGTH] = {};
    char mGainText[PRICE_LENGTH] = {};
    char mLossText[PRICE_LENGTH] = {};
    float mDefaultTextColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const void* mLastPartner = nullptr;
    const void* mLastTarget = nullptr;
    const void* mPreviousTarget = nullptr;
    const void* mLastLocation = nullptr;
    const void* mLastLinkedActor = nullptr;
    int32_t mMarkerMode = 0;
    float mPromptOffsetX = PROMPT_OFFSET_X;
    int32_t mMoneyGainTotal = 0;
    COORD3 mSurvivorPosition{0.0f, 0.0f, 0.0f};
    const void* mMarked[NUM_MARKERS] = {};
    const char* mMarkedNames[NUM_MARKERS] = {};
    char mLoggedMarkers[256] = {};
    char mLoggedPrompt[cHudOverlaysWorld::TEXT_LENGTH + PRICE_LENGTH + 16] = {};

    cFEWidget* mPropActions = nullptr;
    cFEWidget* mClosestItem = nullptr;
    cFEText* mText = nullptr;
    cFEText* mPriceWidget = nullptr;
    cFEWidget* mButton = nullptr;
    cFEWidget* mPromptIcon = nullptr;
    cFEWidget* mArt = nullptr;
    cFEWidget* mIcons = nullptr;
    tMarker mSlots[NUM_MARKERS];
    cFEWidget* mGrapple = nullptr;
    cFEWidget* mGrappleMeter = nullptr;
    cFEWidget* mSurvivorIcon = nullptr;
    cFEWidget* mSurvivorTracker = nullptr;
    cFEWidget* mGetMoney = nullptr;
    cFEText* mGetMoneyText = nullptr;
    cFEWidget* mLoseMoney = nullptr;
    cFEText* mLoseMoneyText = nullptr;

    static inline cHudOverlaysWorld* sDefaultWorld = nullptr;
};
