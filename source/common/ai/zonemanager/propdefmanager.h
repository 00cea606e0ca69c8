// The streamed prop definitions: props spawned outside the zone files still stream their models and
// textures through the zone machinery, under ids with bit 30 set that stand where a zone instance
// index would. Loader threads register and release, so the id allocator is locked.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

class cProp;
class cItemDefinition;
class cStreamingWorldServices;

struct tStreamedPropDefinition {
    cProp* mPropDef = nullptr;
    const cItemDefinition* mItemDefinition = nullptr;
    int32_t mAsyncObject = -1;  // the prop's object-creator row
    int32_t mValue = 0;
};

// What ResolveMergedFileName reads of an item definition.
struct tMergedFileItem {
    const char* mItemName = "";
    const char* mMergedFilename = "";  // "MergedFilename"
    bool mMergedFileNotUsed = false;   // "MergedFileNotUsed"
    bool mCinematic = false;
};

class cPropDefManager {
public:
    static constexpr int32_t MAXIMUM_SPAWNED_PROPS = 2560;
    static constexpr uint32_t STREAMED_PROP_ID_BIT = 0x40000000u;
    static constexpr int32_t NAME_SIZE = 256;

    // The id with bit 30 set, or -1 when all 2560 are in use (nothing is written then).
    int32_t Register(cProp* prop, const cItemDefinition* item, int32_t value, int32_t asyncObject);
    // A new id for the same prop (its texture changed): -1 when none is free or the old id is not the
    // prop's; the old id is freed.
    int32_t Reassign(int32_t oldId, cProp* prop, int32_t value);
    // Frees the prop's id; false when it is not registered.
    bool Release(int32_t id, cProp* prop);
    const tStreamedPropDefinition* GetStreamedPropDefinition(int32_t id) const;
    cProp* GetProp(int32_t id) const;
    int32_t GetValue(int32_t id, const cProp* prop) const;
    int32_t GetHighWaterMark();
    void Reset();

    // The merged archive's name of an item: false when "MergedFileNotUsed"; otherwise "MergedFilename"
    // + ".big", else "data/dynamicprops/cinematics/%s.big" or "data/dynamicprops/%s.big". True even
    // when the file cannot be found (logged while logging is on). A name that does not fit is false.
    static bool ResolveMergedFileName(const tMergedFileItem& item, char* name, int32_t size,
                                      cStreamingWorldServices* services);

private:
    static int32_t IndexOf(int32_t id);
    int32_t TakeIndexLocked();

    tStreamedPropDefinition mStreamedPropDefinitions[MAXIMUM_SPAWNED_PROPS];
    cIndexManager mStreamedPropDefinitionIndexManager{MAXIMUM_SPAWNED_PROPS};
    mutable cMutex mMutex{"cPropDefManager"};
};
