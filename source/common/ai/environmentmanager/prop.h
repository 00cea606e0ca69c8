// cProp: the base of every world prop, and how props get their model instances from the level's
// pools and are told apart by item kind.
#pragma once

#include <cstdint>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/math.h"

class cLevel;

// The prop's instance record, kept by the prop's owner and handed to the prop.
struct tPropTransform {
    COORD3 mPosition;
    QUAT mRotation;
    int32_t mReserved = 0;
    uint32_t mFlag = 0;
    uint32_t mFlag2 = 0;
    int32_t mIds[6] = {-1, -1, -1, -1, -1, -1};
    int32_t mInstanceId = -1;
    float mVisibility = 0.0f;
    float mVisibleDistance = 0.0f;
};

class cProp {
public:
    static constexpr uint32_t FLAG_INSTANCED_MODEL = 0x20000000;     // mFlag: the instance is a cInstModel
    static constexpr uint32_t FLAG2_INSTANTIATED = 0x4;              // mFlag2: mModelInstance exists
    static constexpr uint32_t FLAG2_INSTANCE_RENDER_TYPE = 0x40000;  // mFlag2: drawn by its model type's list

    explicit cProp(tPropTransform* transform) : mTransform(transform) {}
    virtual ~cProp() = default;
    cProp(const cProp&) = delete;
    cProp& operator=(const cProp&) = delete;

    // The name hash of the prop's item definition; 0 for props without one.
    virtual uint32_t GetItemNameHash() const { return 0; }
    // For a prop whose game object is a player weapon carrying another prop, that first linked prop:
    // it is the item the prop stands for. Null otherwise.
    virtual const cProp* GetCarriedItemProp() const { return nullptr; }

    int32_t mModelHandle = -1;
    int32_t mTextureSetHandle = -1;
    int32_t mTextureHandle = -1;
    cModelInstance* mModelInstance = nullptr;
    int32_t mInstanceRenderType = -1;
    tPropTransform* mTransform;
};

// The model instance of a prop without FLAG_INSTANCED_MODEL, from the level's "cTransModel" pool, or
// null when the pool is sold out (after the message and the assertion): the prop then stays without
// an instance.
cModelInstance* TakeTransModel(cLevel& level, const cModel& model);
// The same from the "cInstModel" pool, for instances that share the model's per-material data.
cModelInstance* TakeInstModel(cLevel& level, const cModel& model);

// Whether the prop is of an item kind (for a weapon carrying another prop, the carried prop is tested);
// false for no prop.
bool IsItem(const cProp* prop, int32_t kind);
// Bit 1 of the flag word of the prop's item kind (the first kind with its item name hash): 1 or 0.
uint32_t GetPropKindFlag(const cProp* prop);
// At creation: a prop whose item is a texture-animated model type that the level has in use keeps the
// type and sets FLAG2_INSTANCE_RENDER_TYPE; any other gets -1 and the bit cleared.
void AssignInstanceRenderType(cProp& prop, const cLevel& level);
