// The inventory HUD: the item in the local player's hand with its amount, state, glow, combination
// marker and upgrade level; the column of the other slots that slides out after a change and collapses
// again after three seconds; the medicine counter.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// What the inventory HUD reads of the game each frame: the local player's inventory with the answers
// of each item's definition, the owned slot count, the medicine count and the running minigame.
class cHudInventoryWorld {
public:
    static constexpr int32_t NUM_SLOTS = 12;
    static constexpr int32_t NUM_UPGRADE_IDS = 3;
    // How the item's amount is shown.
    enum eAmount : int32_t { AMOUNT_NONE = 0, AMOUNT_AMMO = 1, AMOUNT_USES = 2, AMOUNT_DURABILITY = 3 };
    // The glow's item kind, the first rule of the definition's that holds.
    enum eGlow : int32_t { GLOW_FIRST_KIND = 0, GLOW_SECOND_KIND = 1, GLOW_PLAIN = 2, GLOW_SPECIAL = 3, GLOW_WEAPON = 4 };
    struct tItem {
        bool mPresent = false;
        const char* mIcon = nullptr;  // the icon texture's name; null for none
        int32_t mAmount = AMOUNT_NONE;
        int32_t mAmmo = 0;            // 99999 is infinite
        float mUsesValue = 0.0f;      // the weapon table's value for the item
        float mRemaining = 1.0f;      // the remaining fraction
        bool mShowUses = true;
        float mDurability = 0.0f;     // percent
        bool mNearlyUsedUp = false;
        int32_t mGlow = GLOW_PLAIN;
        bool mHasWeaponRecord = false;
        bool mSpecial = false;        // the weapon record's special flag
        int32_t mLevelCount = 0;      // the weapon record's level count
        int32_t mUpgradeIds[NUM_UPGRADE_IDS] = {-1, -1, -1};
        bool mJuice = false;
    };
    struct tInventory {
        tItem mSlots[NUM_SLOTS];
        int32_t mComboMarks[NUM_SLOTS] = {};
        int32_t mCount = 0;
        int32_t mCurrent = 0;
        bool mBareHands = false;
        bool mBusyHands = false;  // the player combines or mixes at a station
    };
    virtual ~cHudInventoryWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    virtual float GetNow() = 0;
    // False without the player's inventory record.
    virtual bool GetInventory(tInventory* out) = 0;
    virtual int32_t GetOwnedSlots() = 0;
    virtual int32_t GetMedicineCount() = 0;
    virtual bool HidesMedicineContainer() = 0;
    // True inside a minigame (4 slots); keepColumn: the minigame asks the column to stay as it is.
    virtual bool InMinigame(bool* keepColumn) = 0;
    // The mission's state that holds the column out.
    virtual bool HoldsColumn() = 0;
    // The player's attribute level.
    virtual int32_t GetAttributeLevel(int32_t attribute) = 0;
};

class cFEIGHudInventory : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 23;  // layout "hud_inventory"
    static constexpr int32_t MAX_SLOTS = cHudInventoryWorld::NUM_SLOTS;
    static constexpr int32_t MINIGAME_SLOTS = 4;
    static constexpr int32_t INFINITE_AMMO = 99999;
    static constexpr float COLLAPSE_SECONDS = 3.0f;
    static constexpr int32_t LARGE_BORDER_SLOTS = 7;  // more owned slots than this use the large border
    static constexpr int32_t TEXT_LENGTH = 32;

    cFEIGHudInventory() = default;
    ~cFEIGHudInventory() override;

    static void SetDefaultWorld(cHudInventoryWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    void Reset() override {}
    bool Update() override;
    void OnAVEvent(const tAVEvent* event) override;

    bool IsCollapsed() const { return mCollapsed; }
    int32_t GetBoundSlots() const { return mSlotWidgets; }
    int32_t GetUpgradeLevel(const cHudInventoryWorld::tItem& item);

private:
    struct tSlotWidgets {
        cFEWidget* mSlot = nullptr;
        cFEWidget* mIcon = nullptr;
        cFEWidget* mUpgrades = nullptr;
        cFEWidget* mCombo = nullptr;
        cFEWidget* mJuice = nullptr;
    };

    void Refresh();
    void ShowAmount(const cHudInventoryWorld::tItem& item);
    void RefreshMedicine();
    void SetIcon(cFEWidget* icon, const char* name);
    void SetCombo(cFEWidget* combo, int32_t mark);
    void SetUpgrades(cFEWidget* upgrades, const cHudInventoryWorld::tItem& item);
    int32_t NextOccupied(int32_t start) const;
    void LogHand(const char* icon);

    cHudInventoryWorld* mWorld = nullptr;
    bool mListening = false;
    cHudInventoryWorld::tInventory mInventory;

    bool mCollapsed = false;
    bool mNoAutoCollapse = false;
    float mLastChange = 0.0f;
    int32_t mSlotCount = 0;
    int32_t mSlotWidgets = MAX_SLOTS;
    tSlotWidgets mSlots[MAX_SLOTS];
    cFEWidget* mSlotList = nullptr;
    cFEWidget* mBackground = nullptr;
    cFEWidget* mSmallBorder = nullptr;
    cFEWidget* mLargeBorder = nullptr;
    cFEWidget* mCurrent = nullptr;
    cFEWidget* mFrameImage = nullptr;
    cFEWidget* mCurrentIcon = nullptr;
    cFEWidget* mCurrentUpgrades = nullptr;
    cFEWidget* mCurrentJuice = nullptr;
    cFEWidget* mGlow = nullptr;
    cFEWidget* mCurrentCombo = nullptr;
    cFEText* mAmmoText = nullptr;
    cFEWidget* mInfiniteAmmo = nullptr;
    char mAmmoBuffer[TEXT_LENGTH] = {};
    cFEText* mMedicineCounter = nullptr;
    char mMedicineBuffer[TEXT_LENGTH] = {};
    cFEWidget* mMedicineContainer = nullptr;
    char mLogged[96] = {};

    static inline cHudInventoryWorld* sDefaultWorld = nullptr;
};
