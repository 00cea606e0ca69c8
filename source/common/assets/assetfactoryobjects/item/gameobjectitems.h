// The definitions of the props that do more than lie about or serve as weapons: appliances, carts,
// rollables, cannons, combo stations, buttons, dispensers, blocking volumes, the casino's machines and
// tables, vending machines, doors, bumpers, microgames and the queen bee. Their game objects read them.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"

// The classes whose definition must say which kind of it it is.
template <typename tBaseClass>
class cTypedPropItem : public tBaseClass {
public:
    GM_ITEM_PROPERTIES(cTypedPropItem, tBaseClass)
    bool Finalise() override { return tBaseClass::Finalise() && mPropType != 0; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mPropType, 0);
    }

    int32_t mPropType = 0;
};

class cApplianceItem : public cTypedPropItem<cPhysicsItem> {
    GM_ITEM_CLASS(cApplianceItem, cPhysicsItem, "cApplianceItem", ITEM_QUERY_APPLIANCE)
};

class cRollableItem : public cTypedPropItem<cPhysicsItem> {
    GM_ITEM_CLASS(cRollableItem, cPhysicsItem, "cRollableItem", ITEM_QUERY_ROLLABLE)
};

class cCannonItem : public cTypedPropItem<cPhysicsItem> {
    GM_ITEM_CLASS(cCannonItem, cPhysicsItem, "cCannonItem", ITEM_QUERY_CANNON)

public:
    GM_ITEM_PROPERTIES(cCannonItem, cTypedPropItem)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "ItemName", mItemName, "");
    }

    cStringName mItemName;
};

class cComboStationItem : public cTypedPropItem<cPhysicsItem> {
    GM_ITEM_CLASS(cComboStationItem, cPhysicsItem, "cComboStationItem", ITEM_QUERY_COMBO_STATION)

public:
    // The station kind that is used from anywhere in front of it.
    static constexpr int32_t WIDE_STATION_TYPE = 2;
    static constexpr float WIDE_STATION_VISION_ANGLE = 180.0f;

    bool Finalise() override;
    // A workbench (1), a blender (2) or a stove (3).
    bool IsKnownStationType() const { return mPropType >= 1 && mPropType <= 3; }
};

class cButtonPropItem : public cPhysicsItem {
    GM_ITEM_CLASS(cButtonPropItem, cPhysicsItem, "cButtonPropItem", ITEM_QUERY_BUTTON_PROP)
};

class cBlockingVolumeItem : public cPhysicsItem {
    GM_ITEM_CLASS(cBlockingVolumeItem, cPhysicsItem, "cBlockingVolumeItem", ITEM_QUERY_BLOCKING_VOLUME)

public:
    GM_ITEM_PROPERTIES(cBlockingVolumeItem, cPhysicsItem)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "MeshVisible", mMeshVisible, true);
    }

    bool mMeshVisible = true;
};

// The most a casino game charges or pays, in dollars: the wallet's sums and the payouts' multipliers
// and bills stay far inside 32 bits with it.
constexpr int32_t MAX_CASINO_AMOUNT = 1000000;

class cPokerTableItem : public cPhysicsItem {
    GM_ITEM_CLASS(cPokerTableItem, cPhysicsItem, "cPokerTableItem", ITEM_QUERY_POKER_TABLE)

public:
    GM_ITEM_PROPERTIES(cPokerTableItem, cPhysicsItem)
    // A seat's cost outside 0 to MAX_CASINO_AMOUNT is logged and reads as 0.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Cost", mCost, 0);
    }

    int32_t mCost = 0;
};

class cBumperItem : public cPhysicsItem {
    GM_ITEM_CLASS(cBumperItem, cPhysicsItem, "cBumperItem", ITEM_QUERY_BUMPER)

public:
    GM_ITEM_PROPERTIES(cBumperItem, cPhysicsItem)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "BumperType", mBumperType, 4);
    }

    int32_t mBumperType = 4;
};

class cQueenBeeItem : public cPortableItem {
    GM_ITEM_CLASS(cQueenBeeItem, cPortableItem, "cQueenBeeItem", ITEM_QUERY_QUEEN_BEE)
};

class cVendingMachineItem : public cPhysicsItem {
    GM_ITEM_CLASS(cVendingMachineItem, cPhysicsItem, "cVendingMachineItem", ITEM_QUERY_VENDING_MACHINE)

public:
    GM_ITEM_PROPERTIES(cVendingMachineItem, cPhysicsItem)
    // A machine must sell something at a price; it is used from within 1 metre and 90 degrees.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "DispensedItem", mDispensedItem, "");
        v(PROPERTY_INT, "Cost", mCost, 0);
        v(PROPERTY_INT, "MaxToDispense", mMaxToDispense, 0);
        v(PROPERTY_TEXT_NUMBER, "SoldOutStringID", mSoldOutStringID, 0);
    }

    cStringName mDispensedItem;
    int32_t mCost = 0;
    int32_t mMaxToDispense = 0;
    int32_t mSoldOutStringID = 0;
    // The stock travels as one byte.
    static constexpr int32_t MAX_STOCK = 255;
};

class cPawnShopDisplayItem : public cPhysicsItem {
    GM_ITEM_CLASS(cPawnShopDisplayItem, cPhysicsItem, "cPawnShopDisplayItem", ITEM_QUERY_PAWN_SHOP_DISPLAY)

public:
    static constexpr float DEFAULT_LOAD_DISTANCE = 100.0f;
    static constexpr int32_t ITEM_TO_SPAWN_SIZE = 64;

    GM_ITEM_PROPERTIES(cPawnShopDisplayItem, cPhysicsItem)
    // Takes the item and the tube from the class's shared strings; a display without a tube fails.
    bool Finalise() override;
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }

    template <typename V>
    void DeclareProperties(V& v) {
        v.Shared("ItemToSpawn", sItemToSpawn);
        v.Shared("TubeToUse", sTubeToUse);
        v(PROPERTY_BOOL, "mIsUnlockableElkhornItem", mIsUnlockableElkhornItem, false);
    }

    // No default of its own: false rather than whatever the memory held.
    bool mIsUnlockableElkhornItem = false;
    char mItemToSpawn[ITEM_TO_SPAWN_SIZE] = {};
    uint32_t mTubeToUse = 0;

    // Not cleared on completion: a display that names no item or tube takes the previous one's.
    static inline cStringName sItemToSpawn;
    static inline cStringName sTubeToUse;
};

// The two slot machines' shared asset name, kept in a field of 16 bytes.
struct tSlotMachineAssets {
    static constexpr int32_t SIZE = 16;
    static constexpr float INTERACT_DISTANCE = 2.0f;
    static constexpr float VISION_ANGLE = 180.0f;
    // Copies at most 15 characters of the shared value and sets the machine's interaction reach.
    void Take(const cStringName& shared, cPhysicsItem& machine);
    char mText[SIZE] = {};
};

class cSlotMachineItem : public cPhysicsItem {
    GM_ITEM_CLASS(cSlotMachineItem, cPhysicsItem, "cSlotMachineItem", ITEM_QUERY_SLOT_MACHINE)

public:
    static constexpr float DEFAULT_LOAD_DISTANCE = 50.0f;

    GM_ITEM_PROPERTIES(cSlotMachineItem, cPhysicsItem)
    // The cost and the payout outside 0 to MAX_CASINO_AMOUNT are logged and read as 0.
    bool Finalise() override;
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }

    template <typename V>
    void DeclareProperties(V& v) {
        v.Shared("Assets", sAssets);
        v(PROPERTY_INT, "Cost", mCost, 0);
        v(PROPERTY_INT, "PayoutAmount", mPayoutAmount, 0);
        v(PROPERTY_INT, "PayoutCount", mPayoutCount, 0);
        v(PROPERTY_VECTOR, "InteractionIconOffset", mInteractionIconOffset, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_INT, "SlotTheme", mSlotTheme, -1);
        v(PROPERTY_BOOL, "PoweredByZovuzir", mPoweredByZovuzir, false);
    }

    tSlotMachineAssets mAssets;
    int32_t mCost = 0;
    int32_t mPayoutAmount = 0;
    int32_t mPayoutCount = 0;
    COORD3 mInteractionIconOffset{0.0f, 0.0f, 0.0f};
    int32_t mSlotTheme = -1;
    bool mPoweredByZovuzir = false;

    // Not cleared on completion: a machine that names no assets takes the previous one's.
    static inline cStringName sAssets;
};

class cSlotMachineHugeItem : public cPhysicsItem {
    GM_ITEM_CLASS(cSlotMachineHugeItem, cPhysicsItem, "cSlotMachineHugeItem", ITEM_QUERY_SLOT_MACHINE_HUGE)

public:
    static constexpr int32_t NUM_FUNCTIONS = 20;
    static constexpr int32_t MAX_COST = 25500;

    GM_ITEM_PROPERTIES(cSlotMachineHugeItem, cPhysicsItem)
    // A huge machine must say which game it plays.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v.Shared("Assets", sAssets);
        v(PROPERTY_INT, "Cost", mCost, 0);
        v(PROPERTY_INT, "Function", mFunction, 0);
        v(PROPERTY_FLOAT, "AudioAttractRadius", mAudioAttractRadius, 1.0f);
        v(PROPERTY_FLOAT, "AudioAttractTimeGap", mAudioAttractTimeGap, 1.0f);
        v(PROPERTY_INT, "SlotTheme", mSlotTheme, -1);
        v(PROPERTY_BOOL, "PoweredByZovuzir", mPoweredByZovuzir, false);
    }

    tSlotMachineAssets mAssets;
    int32_t mCost = 0;
    int32_t mFunction = 0;
    float mAudioAttractRadius = 1.0f;
    float mAudioAttractTimeGap = 1.0f;
    int32_t mSlotTheme = -1;
    bool mPoweredByZovuzir = false;

    static inline cStringName sAssets;
};

class cItemDispenserItem : public cPhysicsItem {
    GM_ITEM_CLASS(cItemDispenserItem, cPhysicsItem, "cItemDispenserItem", ITEM_QUERY_ITEM_DISPENSER)

public:
    static constexpr int32_t NUM_ITEM_NAMES = 4;

    cItemDispenserItem() { ApplyPropertyDefaults(*this); }
    ~cItemDispenserItem() override;
    void RegisterProperties() override;
    // Gives back the empty names; a dispenser must name its first item.
    bool Finalise() override;
    // Item name index (0 to 3), empty when absent.
    const char* GetItemName(int32_t index) const {
        return index >= 0 && index < NUM_ITEM_NAMES ? PooledText(mItemNames[index]) : "";
    }

    template <typename V>
    void DeclareProperties(V& v) {
        for (int32_t i = 0; i < NUM_ITEM_NAMES; ++i) v.Pooled(tIndexedName("ItemName", i + 1), mItemNames[i]);
        v(PROPERTY_INT, "NumToDispense", mNumToDispense, 1);
        v(PROPERTY_FLOAT, "RechargeTime", mRechargeTime, 0.0f);
        v(PROPERTY_BOOL, "ApplyFirstItemToEveryone", mApplyFirstItemToEveryone, false);
        v(PROPERTY_BOOL, "OverwriteInventory", mOverwriteInventory, false);
    }

    cStringName* mItemNames[NUM_ITEM_NAMES] = {};
    int32_t mNumToDispense = 1;
    float mRechargeTime = 0.0f;
    bool mApplyFirstItemToEveryone = false;
    bool mOverwriteInventory = false;
};

class cClothingDispenserItem : public cPhysicsItem {
    GM_ITEM_CLASS(cClothingDispenserItem, cPhysicsItem, "cClothingDispenserItem", ITEM_QUERY_CLOTHING_DISPENSER)

public:
    // The part columns of the clothing manager's outfit table.
    enum ePart : int32_t {
        PART_HEADWEAR,
        PART_HEAD,
        PART_FACEWEAR,
        PART_CHEST,
        PART_HANDS,
        PART_LEGS,
        PART_FEET,
        NUM_PARTS
    };
    static constexpr int32_t NO_OUTFIT = -1;
    static constexpr int32_t LAST_OUTFIT = 190;
    static constexpr int32_t NO_UNLOCK = 0;
    static constexpr int32_t LAST_UNLOCK = 23;

    GM_ITEM_PROPERTIES(cClothingDispenserItem, cPhysicsItem)
    // The chest covers head, hands and legs too; the outfit must be a row of the table or none,
    // unless the dispenser gives back the default clothes.
    bool Finalise() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "OutfitId", mOutfitId, NO_OUTFIT);
        v(PROPERTY_BOOL, "ChangeEntireOutfit", mChangeEntireOutfit, false);
        v(PROPERTY_INT, "Cost", mCost, 0);
        v(PROPERTY_BOOL, "IsReturnToDefault", mIsReturnToDefault, false);
        v(PROPERTY_BOOL, "IsHeadwear", mParts[PART_HEADWEAR], false);
        v(PROPERTY_BOOL, "IsFacewear", mParts[PART_FACEWEAR], false);
        v(PROPERTY_BOOL, "IsChest", mParts[PART_CHEST], false);
        v(PROPERTY_BOOL, "IsFeet", mParts[PART_FEET], false);
        v(PROPERTY_BOOL, "IsInvisible", mIsInvisible, false);
        v(PROPERTY_INT, "ClothingEmote", mClothingEmote, 1);
        v(PROPERTY_INT, "Unlock", mUnlock, 0);
        // No default of its own: 0 rather than whatever the memory held.
        v(PROPERTY_TEXT_NUMBER, "Description", mDescription, 0);
        v(PROPERTY_STRING, "ClothingIconName", mClothingIconName, "");
    }

    int32_t mOutfitId = NO_OUTFIT;
    bool mChangeEntireOutfit = false;
    int32_t mCost = 0;
    bool mIsReturnToDefault = false;
    bool mParts[NUM_PARTS] = {};
    bool mIsInvisible = false;
    int32_t mClothingEmote = 1;
    int32_t mUnlock = 0;
    int32_t mDescription = 0;
    cStringName mClothingIconName;
    // The prompt the dispenser shows now: its description until its clothing is worn.
    int32_t mPromptTextId = 0;
    // The value the clothing save keeps with each worn part of this dispenser.
    int32_t mDispenserValue = 0;
};

class cDoorItem : public cPhysicsItem {
    GM_ITEM_CLASS(cDoorItem, cPhysicsItem, "cDoorItem", ITEM_QUERY_DOOR)

public:
    static constexpr float DEFAULT_LOAD_DISTANCE = 110.0f;

    GM_ITEM_PROPERTIES(cDoorItem, cPhysicsItem)
    // A door that cannot move (SpeedFactor not above 0) fails; every door is used from within 1 metre and 35 degrees.
    bool Finalise() override;
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "SpeedFactor", mSpeedFactor, 1.0f);
        v(PROPERTY_VECTOR, "PushOpenSnapPosition", mPushOpenSnapPosition, COORD3(-0.2f, 0.0f, 0.65f));
        v(PROPERTY_VECTOR, "PullOpenSnapPosition", mPullOpenSnapPosition, COORD3(0.0f, 0.0f, -1.4f));
        v(PROPERTY_VECTOR, "PullClosedSnapPosition", mPullClosedSnapPosition, COORD3(1.0f, 0.0f, -2.0f));
        v(PROPERTY_VECTOR, "PushClosedSnapPosition", mPushClosedSnapPosition, COORD3(1.0f, 0.0f, 0.5f));
        v(PROPERTY_VECTOR, "PushClosed2SnapPosition", mPushClosed2SnapPosition, COORD3(-3.0f, 0.0f, 4.5f));
        v(PROPERTY_VECTOR, "LockedSnapPosition", mLockedSnapPosition, COORD3(0.0f, 0.0f, 0.65f));
        v(PROPERTY_BOOL, "DontMoveCameraOrPlayer", mDontMoveCameraOrPlayer, false);
    }

    float mSpeedFactor = 1.0f;
    COORD3 mPushOpenSnapPosition{-0.2f, 0.0f, 0.65f};
    COORD3 mPullOpenSnapPosition{0.0f, 0.0f, -1.4f};
    COORD3 mPullClosedSnapPosition{1.0f, 0.0f, -2.0f};
    COORD3 mPushClosedSnapPosition{1.0f, 0.0f, 0.5f};
    COORD3 mPushClosed2SnapPosition{-3.0f, 0.0f, 4.5f};
    COORD3 mLockedSnapPosition{0.0f, 0.0f, 0.65f};
    bool mDontMoveCameraOrPlayer = false;
};

// Carts and the like, pushed like a weapon is held; zombies can ride them.
class cPushableItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS(cPushableItem, cPlayerWeaponItem, "cPushableItem", ITEM_QUERY_PUSHABLE)

public:
    static constexpr int32_t NUM_RUNTIME_SLOTS = 8;

    GM_ITEM_PROPERTIES(cPushableItem, cPlayerWeaponItem)
    bool Finalise() override { return cPlayerWeaponItem::Finalise() && mPushableType != 0; }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mPushableType, 0);
        v(PROPERTY_FLOAT, "MaxStandingTurnRate_DegreesPerTick", mMaxStandingTurnRateDegreesPerTick, 2.0f);
        v(PROPERTY_FLOAT, "MaxChargingTurnRate_DegreesPerTick", mMaxChargingTurnRateDegreesPerTick, 1.5f);
        v(PROPERTY_FLOAT, "MaxReversingTurnRate_DegreesPerTick", mMaxReversingTurnRateDegreesPerTick, 1.0f);
        v(PROPERTY_FLOAT, "StandingTurnOffset_Metres", mStandingTurnOffsetMetres, 0.5f);
        v(PROPERTY_FLOAT, "ChargingTurnOffset_Metres", mChargingTurnOffsetMetres, 0.2f);
        v(PROPERTY_FLOAT, "ReversingTurnOffset_Metres", mReversingTurnOffsetMetres, 0.2f);
        v(PROPERTY_FLOAT, "MaxRotFromImpact_Degrees", mMaxRotFromImpactDegrees, 3.0f);
        v(PROPERTY_FLOAT, "DistFromImpact_Metres", mDistFromImpactMetres, 0.2f);
        v(PROPERTY_FLOAT, "ImpactApplyRate_MetresPerSecond", mImpactApplyRateMetresPerSecond, 3.0f);
        v(PROPERTY_FLOAT, "ImpactRecoverRate_MetresPerSecond", mImpactRecoverRateMetresPerSecond, 1.1f);
        v(PROPERTY_FLOAT, "MaxOffset_Metres", mMaxOffsetMetres, 0.25f);
        v(PROPERTY_FLOAT, "AngleForPush_Degrees", mAngleForPushDegrees, 100.0f);
        v(PROPERTY_BOOL, "HasParametricWheels", mHasParametricWheels, false);
        v(PROPERTY_BOOL, "HasFrontWheelBracket", mHasFrontWheelBracket, false);
        v(PROPERTY_BOOL, "HasRearWheelBrackets", mHasRearWheelBrackets, false);
        v(PROPERTY_BOOL, "HasNoFrontWheels", mHasNoFrontWheels, false);
        v(PROPERTY_INT, "AlternateMode", mAlternateMode, 0);
        v(PROPERTY_FLOAT, "Hard_Dump_Damage", mHardDumpDamage, 125.0f);
        v(PROPERTY_FLOAT, "Soft_Dump_Damage", mSoftDumpDamage, 90.0f);
        v(PROPERTY_INT, "Number_Of_Zombies_Attachable", mNumberOfZombiesAttachable, 1);
        v(PROPERTY_FLOAT, "Threshold_For_Zombie_Pickup", mThresholdForZombiePickup, 0.29f);
        v(PROPERTY_BOOL, "AllowRidingZombieToEscape", mAllowRidingZombieToEscape, false);
    }

    int32_t mPushableType = 0;
    float mMaxStandingTurnRateDegreesPerTick = 2.0f;
    float mMaxChargingTurnRateDegreesPerTick = 1.5f;
    float mMaxReversingTurnRateDegreesPerTick = 1.0f;
    float mStandingTurnOffsetMetres = 0.5f;
    float mChargingTurnOffsetMetres = 0.2f;
    float mReversingTurnOffsetMetres = 0.2f;
    float mMaxRotFromImpactDegrees = 3.0f;
    float mDistFromImpactMetres = 0.2f;
    float mImpactApplyRateMetresPerSecond = 3.0f;
    float mImpactRecoverRateMetresPerSecond = 1.1f;
    float mMaxOffsetMetres = 0.25f;
    float mAngleForPushDegrees = 100.0f;
    bool mHasParametricWheels = false;
    bool mHasFrontWheelBracket = false;
    bool mHasRearWheelBrackets = false;
    bool mHasNoFrontWheels = false;
    int32_t mAlternateMode = 0;
    float mHardDumpDamage = 125.0f;
    float mSoftDumpDamage = 90.0f;
    int32_t mNumberOfZombiesAttachable = 1;
    float mThresholdForZombiePickup = 0.29f;
    bool mAllowRidingZombieToEscape = false;
    // The model nodes of the wheels and brackets, resolved by the first pushable of the item that
    // has its model; no property sets them.
    mutable int32_t mRuntimeSlots[NUM_RUNTIME_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    mutable bool mRuntimeFlag = false;
};

// The casino's microgame props: built on the player weapon, but never a weapon a player holds.
class cMicroGameItem : public cPlayerWeaponItem {
    GM_ITEM_CLASS_WITH_QUERIES(cMicroGameItem, cPlayerWeaponItem, "cMicroGameItem", ITEM_QUERY_MICRO_GAME,
                               cPlayerWeaponItem::QUERIES.Without(ITEM_QUERY_PLAYER_WEAPON).With(ITEM_QUERY_MICRO_GAME))

public:
    static constexpr float DEFAULT_LOAD_DISTANCE = 100.0f;

    GM_ITEM_PROPERTIES(cMicroGameItem, cPlayerWeaponItem)
    // Hashes the screen and empties the shared name for the next microgame; the audio values are
    // kept at 0 or above.
    bool Finalise() override;
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Type", mMicroGameType, 0);
        v.Shared("FEScreen", sFEScreen);
        v(PROPERTY_INT, "Cost", mCost, 0);
        v(PROPERTY_INT, "Cost2", mCost2, 0);
        v(PROPERTY_INT, "Cost3", mCost3, 0);
        v(PROPERTY_INT, "CostSchedule", mCostSchedule, 0);
        v(PROPERTY_INT, "PPAward", mPPAward, 0);
        v(PROPERTY_INT, "AwaredComboCardIndexID", mAwaredComboCardIndexID, -1);
        v(PROPERTY_FLOAT, "AudioAttrackRadius", mAudioAttrackRadius, 0.0f);
        v(PROPERTY_FLOAT, "AudioAttrackTimeGap", mAudioAttrackTimeGap, 0.0f);
    }

    int32_t mMicroGameType = 0;
    uint32_t mFEScreen = 0;
    int32_t mCost = 0;
    int32_t mCost2 = 0;
    int32_t mCost3 = 0;
    int32_t mCostSchedule = 0;
    int32_t mPPAward = 0;
    int32_t mAwaredComboCardIndexID = -1;
    float mAudioAttrackRadius = 0.0f;
    float mAudioAttrackTimeGap = 0.0f;

    static inline cStringName sFEScreen;
};
