// The small world the props readers run in, shared by the fuzz target and its seed writer: an
// environment manager with an owner whose game object has five attachment slots, four free props
// and one held by another owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

namespace fuzzprops {

// The first input byte picks the reader; later readers take the next numbers.
enum eReader : uint8_t {
    READER_SERIALIZE_CHILDREN = 0,
    READER_NETWORK_INFO = 1,       // a peer's health, use count and locator value, 12 bytes little-endian
    READER_TAKE_DAMAGE = 2,        // a received damage event's amount (4 bytes) and hit point flag (1 byte)
    READER_NET_STATE = 3,          // a prop's context word (4 bytes) and sender (1 byte), then a prop state
    READER_SERIALIZE = 4,          // the owner's persistent record as a save holds it
    READER_JOIN_STREAM = 5,        // the join stream's counts, checksum and id queues of a world without props
    READER_JUICE_RECIPES = 6,      // any bytes as the blender's recipe file
    READER_VEHICLE_NET_STATE = 7,  // a short-form flag (1 byte), then a vehicle's state with its driver input
    READER_COMBO_STATION_STATE =
        8,  // a station kind (1 byte), then the prop on the station as a save or a peer sends it
    NUM_READERS
};

constexpr int32_t OWNER_ID = 0x100;
constexpr int32_t FIRST_CHILD_ID = 0x101;
constexpr int32_t NUM_CHILDREN = 4;
constexpr int32_t HELD_CHILD_ID = 0x201;
constexpr int32_t FIRST_STATION_ID = 0x300;  // a workbench, a blender and a stove

class cPropsWorld {
public:
    static constexpr float MAXIMUM_DURABILITY = 10.0f;

    cPropsWorld() : mManager(std::make_unique<cEnvironmentManager>(nullptr)) {
        mItem.mDurability = MAXIMUM_DURABILITY;
        mOwner = Make(OWNER_ID);
        mOwner->SetItemDefinition(&mItem);
        mOwnerObject = std::make_unique<testsupport::cTestGameObject>(mOwner, GAMEOBJECT_NONE, 5);
        mOwner->SetExtension(mOwnerObject.get());
        for (int32_t i = 0; i < NUM_CHILDREN; ++i) mChildren.push_back(Make(FIRST_CHILD_ID + i));
        cDynamicProp* other = Make(0x200);
        mOtherObject = std::make_unique<testsupport::cTestGameObject>(other, GAMEOBJECT_NONE, 1);
        other->SetExtension(mOtherObject.get());
        mOtherObject->AttachProp(0, Make(HELD_CHILD_ID));
    }
    ~cPropsWorld() {
        // The game objects are this world's, not the factory's.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager->GetPropInSlot(slot))) prop->SetExtension(nullptr);
    }
    // Back to no child attached, so every input starts alike.
    void Clear() {
        mOwnerObject->ClearLinks();
        mOwner->mDurability = MAXIMUM_DURABILITY;
        mOwner->mUses = 0.0f;
        mOwner->mReaction = 0;
        mOwner->SetLinked(nullptr);
        for (cDynamicProp* child : mChildren) {
            child->mAttachLocatorType = 0;
            child->mAttachLocatorName = 0;
        }
    }
    cDynamicProp* Owner() { return mOwner; }
    cEnvironmentManager& Manager() { return *mManager; }
    testsupport::cTestGameObject& OwnerObject() { return *mOwnerObject; }
    cDynamicProp* Child(int32_t index) { return mChildren[static_cast<size_t>(index)]; }

private:
    cDynamicProp* Make(int32_t id) {
        tDynamicPropParams params;
        params.mName = "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mInstanceId = id;
        return prop;
    }
    cPhysicsItem mItem;
    std::unique_ptr<cEnvironmentManager> mManager;
    cDynamicProp* mOwner = nullptr;
    std::unique_ptr<testsupport::cTestGameObject> mOwnerObject;
    std::unique_ptr<testsupport::cTestGameObject> mOtherObject;
    std::vector<cDynamicProp*> mChildren;
};

}  // namespace fuzzprops
