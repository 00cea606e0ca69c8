// The zombie texture variation map: which textures of a zombie set's models have alternatives, read
// once at start from the variations file; and the zombie part table by which the renderers tell a
// zombie model's meshes apart.
//
// A zombie model's texture that has alternatives is replaced by a marker (bit 15 set, the record's
// index below it); a drawn zombie's variation number and the marker give the texture to bind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/renderlib/common/model.h"
#include "source/common/assets/zombiebodytypes.h"

// One entry line of the file: a texture and its alternatives (handles in the map's pool).
struct tVariationRecord {
    uint32_t mKeyHash = 0;
    int32_t mBaseHandle = -1;               // the texture registered for the key
    int32_t* mReplacements = nullptr;       // mValueCount handles, -1 for a texture not loaded
    int32_t mSecondDefault = -1;            // never filled by the file
    int32_t* mSecondReplacements = nullptr;  // never filled by the file
    int32_t mValueCount = 0;
};

// The records of one set's detail-level group, with the operations the zombie renderers use.
class tVariationGroup {
public:
    static constexpr int32_t MARKER_BIT = 0x8000;

    virtual ~tVariationGroup() = default;
    // The largest value count + 1 (variation 0 draws the base textures).
    virtual int32_t GetVariationCount() const;
    // The marker of the record whose key is the texture's name, which keeps the handle as its base;
    // the handle unchanged when it is -1, a marker already, or no record has its name.
    virtual int32_t Register(int32_t handle);
    // The base handle the marker stood for, reset in its record; -1 for a marker out of range; a
    // handle that is no marker unchanged.
    virtual int32_t Unregister(int32_t marker);
    // The texture a zombie of that variation binds for the marker: the record's value v-1 when v is
    // 1..count and that value is loaded, else the base. No marker: unchanged; out of range: -1.
    virtual int32_t Resolve(int32_t marker, int32_t variation) const;
    // The same over the second replacement list: v outside 1..count gives the second default.
    virtual int32_t ResolveSecond(int32_t marker, int32_t variation) const;

    static bool IsMarker(int32_t handle) { return handle != -1 && (handle & MARKER_BIT) != 0; }

    tVariationRecord* mRecords = nullptr;
    int32_t mRecordCount = 0;
    int32_t mMaxValueCount = 0;

private:
    const tVariationRecord* RecordOf(int32_t marker) const;
};

class cShaderConstantVariationMap {
public:
    static constexpr int32_t NUM_SETS = NUM_NAMED_BODY_TYPES;
    static constexpr int32_t NUM_GROUPS = 2;  // detail levels 1 and 2; detail level 3
    static constexpr int32_t MAX_SECTIONS = 64;
    static constexpr int32_t MAX_ENTRIES = 200;
    static constexpr int32_t MAX_VALUES = 5;
    static constexpr const char* FILE_NAME = "data/models/zombies/zombie_pdv_variations.txt";

    // The names of the 32 zombie sets, by set index.
    static constexpr const char* const* SET_NAMES = ZOMBIE_BODY_TYPE_NAMES;

    cShaderConstantVariationMap() = default;
    ~cShaderConstantVariationMap();
    cShaderConstantVariationMap(const cShaderConstantVariationMap&) = delete;
    cShaderConstantVariationMap& operator=(const cShaderConstantVariationMap&) = delete;

    // Reads the file (a loose file of the game folder) and builds the map; a missing file leaves it
    // empty. Texture handles are taken from the textures loaded now.
    void LoadFile(const char* path = FILE_NAME);
    // Builds the map from a file's text (any bytes, size of them), replacing what it held.
    void Build(const char* text, size_t size);
    void Clear();

    // The set's group for the detail level: the level-3 group for 3, else the levels-1-and-2 group;
    // null for a set outside 0..31.
    tVariationGroup* GetGroup(int32_t set, int32_t detailLevel);
    const tVariationGroup* GetGroup(int32_t set, int32_t detailLevel) const;

    int32_t GetSectionCount() const { return mSectionCount; }
    int32_t GetRecordCount() const { return mRecordCount; }
    int32_t GetPoolSize() const { return mPoolSize; }
    const int32_t* GetPool() const { return mHandlePool; }
    const tVariationRecord* GetRecords() const { return mRecords; }

    // A zombie set's alternatives usually live in its own texture set, which loads with the level, long
    // after the map was built. The values of the set's group still -1 take the textures of that name
    // from the texture set (handle); handles found at start stay. The count of values taken.
    int32_t TakeSetTextures(int32_t set, int32_t detailLevel, int32_t textureSet);
    // Before a texture set (handle) goes: the values of the set's group taken from it are -1 again;
    // those another texture set gave stay.
    void DropSetTextures(int32_t set, int32_t detailLevel, int32_t textureSet);

private:
    tVariationGroup mGroups[NUM_SETS][NUM_GROUPS];
    tVariationRecord* mRecords = nullptr;
    int32_t mRecordCount = 0;
    int32_t* mHandlePool = nullptr;
    enum : uint8_t { VALUE_FROM_START, VALUE_TAKEN, VALUE_NAMELESS };
    uint32_t* mValueHashes = nullptr;  // by pool slot: the value's name as texture names are hashed
    uint8_t* mValueStates = nullptr;   // by pool slot: found at start (or not), taken from a set, or empty
    int32_t* mTakenFrom = nullptr;     // by pool slot: the texture set a taken value came from, else -1
    int32_t mPoolSize = 0;
    int32_t mSectionCount = 0;
};

// ---- The zombie part table ----

// Bit i of a zombie's part mask hides the meshes of row i.
constexpr int32_t NUM_ZOMBIE_PART_ROWS = 53;
// The 53 rows, for the model's name matcher (GetNamePatternMask): a mesh matching no row gets row 12's.
const tNamePatternMask* GetZombiePartTable();
inline uint64_t GetZombiePartBits(const char* meshName) {
    return GetNamePatternMask(GetZombiePartTable(), NUM_ZOMBIE_PART_ROWS, meshName);
}

// The rows that are alternatives of one another in a zombie's appearance, in variant order.
struct tZombieAppearanceGroup {
    const char* mName;
    int32_t mFirstRow;
    int32_t mRowCount;
};
enum : int32_t {
    ZOMBIE_APPEARANCE_HEADS,
    ZOMBIE_APPEARANCE_HEADWEAR,
    ZOMBIE_APPEARANCE_GARMENTS,
    ZOMBIE_APPEARANCE_TROUSERS,
    ZOMBIE_APPEARANCE_SKIRT,
    ZOMBIE_APPEARANCE_FEET,
    ZOMBIE_APPEARANCE_TALL_BOOTS,
    NUM_ZOMBIE_APPEARANCE_GROUPS
};
extern const tZombieAppearanceGroup ZOMBIE_APPEARANCE_GROUPS[NUM_ZOMBIE_APPEARANCE_GROUPS];
