// cDynamicProp: a prop of the environment manager's pool, and the game object that gives it the
// behaviour of its item class.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/prop.h"

class cBaseItem;

// The game object kinds a dynamic prop's item class gives, by the number the factory makes them from.
enum : int32_t {
    GAMEOBJECT_NONE = -1,
    GAMEOBJECT_APPLIANCE = 0,
    GAMEOBJECT_BEAR_SENTRY_GUN = 1,
    GAMEOBJECT_BIKE = 2,
    GAMEOBJECT_WHEELCHAIR_BIKE = 3,
    GAMEOBJECT_WHEELCHAIR_TANK = 4,
    GAMEOBJECT_BLOCKING_VOLUME = 5,
    GAMEOBJECT_BOUNCABLE = 6,
    GAMEOBJECT_BUMPER = 7,
    GAMEOBJECT_BUTTON_PROP = 8,
    GAMEOBJECT_CANNON = 9,
    GAMEOBJECT_CLOTHING = 10,
    GAMEOBJECT_CLOTHING_DISPENSER = 11,
    GAMEOBJECT_COMBO_STATION = 12,
    GAMEOBJECT_DOOR = 13,
    GAMEOBJECT_DUMMY_OBJECT = 14,
    GAMEOBJECT_EXPLOSIVE = 15,
    GAMEOBJECT_DELAYED_ACTIVATION = 16,
    GAMEOBJECT_GUN = 17,
    GAMEOBJECT_HELICOPTER = 18,
    GAMEOBJECT_ITEM_DISPENSER = 19,
    GAMEOBJECT_KC_TRAIN = 20,
    GAMEOBJECT_PLAYER_WEAPON = 21,
    GAMEOBJECT_PROJECTILE_LAUNCHER = 22,
    GAMEOBJECT_FIREWORKS_BAZOOKA = 23,
    GAMEOBJECT_WEAPONIZED_VEHICLE = 24,
    GAMEOBJECT_POKER_TABLE = 25,
    GAMEOBJECT_PORTABLE_PROP = 26,
    GAMEOBJECT_PUSHABLE = 27,
    GAMEOBJECT_ROLLABLE = 28,
    GAMEOBJECT_SLOT_MACHINE = 29,
    GAMEOBJECT_VEHICLE = 30,
    GAMEOBJECT_VENDING_MACHINE = 31,
    GAMEOBJECT_ZOMBIE_TANK = 32,
    GAMEOBJECT_MICRO_GAME = 33,
    GAMEOBJECT_ZOMBIE_LURE = 34,
    GAMEOBJECT_CLUSTER_LAUNCHER = 35,
    GAMEOBJECT_UTILITY_OBJECT = 36,
    GAMEOBJECT_PROJECTILE_LAUNCHING_GUN = 37,
    GAMEOBJECT_SLOT_MACHINE_HUGE = 38,
    GAMEOBJECT_QUEEN_BEE = 39,
    GAMEOBJECT_PAWN_SHOP_DISPLAY = 40,
    GAMEOBJECT_RIDEABLE = 41,
    GAMEOBJECT_SAFEHOUSE_GATE = 42,
    GAMEOBJECT_WATCH_OBJECT = 43,
    NUM_GAMEOBJECT_KINDS = 44,
};

// The game object kind of a definition by the ordered class tests: the first that matches wins.
// GAMEOBJECT_NONE for a definition that gets no game object (and for none).
int32_t ChooseGameObjectKind(const cBaseItem* item, const char* itemName);

// The behaviour object of a dynamic prop; the classes of the kinds grow from it.
class cPropGameObject {
public:
    explicit cPropGameObject(int32_t kind = GAMEOBJECT_NONE) : mKind(kind) {}
    virtual ~cPropGameObject() = default;
    int32_t GetKind() const { return mKind; }
    uint8_t mFlags = 0;  // bit 0: the game object flag of the creation

private:
    int32_t mKind;
};

// The 50 item names whose props can be drawn through the streaming world's instanced prop groups;
// the index is the prop's instanced group index, -1 when the name has none.
int32_t FindInstancedPropName(uint32_t nameHash);

class cDynamicProp : public cProp {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr uint32_t FLAG_STATIC = 0x10000;               // mFlag bit 16
    static constexpr uint32_t FLAG_INSTANCED = 0x1000000;          // mFlag bit 24
    static constexpr uint32_t FLAG_SECOND_WORD_BIT = 0x4000000;    // mFlag bit 26
    static constexpr uint32_t FLAG_FINISHED = 0x20000000;          // mFlag bit 29
    static constexpr uint32_t FLAG_UNPROTECTED = 0x80000000u;      // mFlag bit 31
    static constexpr uint32_t FLAG2_KEEP_QUEUED = 0x40;            // mFlag2 bit 6
    static constexpr uint32_t FLAG2_INSTANCED_GROUP = 0x40000;     // mFlag2 bit 18
    static constexpr uint32_t FLAG2_IN_WORLD = 0x80000;            // mFlag2 bit 19
    static constexpr uint32_t FLAG2_PENDING_DESTROY = 0x2000000;   // mFlag2 bit 25
    static constexpr uint32_t FLAG2_PARENT_IS_ACTOR = 0x10000000;  // mFlag2 bit 28
    static constexpr float FULL_VISIBILITY = 10000.0f;

    cDynamicProp(tPropTransform* transform, int32_t slot) : cProp(transform), mSlot(slot) {}
    cProp* AsDynamicProp() override { return this; }
    bool IsDynamic() const override { return true; }
    // The prop's name is the item name it was created with (the base keeps it and its hash).
    uint32_t GetItemNameHash() const override { return mNameHash; }
    const char* GetName() const { return mName.GetText(); }
    int32_t GetSlot() const { return mSlot; }

    const cBaseItem* mItem = nullptr;
    cPropGameObject* mGameObject = nullptr;
    uint32_t* mControl = nullptr;  // the slot's control word: the controlling player in bits 0-2
    uint8_t mOptions = 0;          // bit 1: the pass-through bit
    uint32_t mCreationFlags = 0;
    int32_t mNetworkOwner = 4;
    int32_t mParentValue = 0;
    int32_t mInstancedGroupIndex = -1;
    int32_t mIconGroup = -1;
    int32_t mLevelObjectId = -1;
    bool mHighlight = false;
    int32_t mLifeState = 0;

private:
    int32_t mSlot;
};
