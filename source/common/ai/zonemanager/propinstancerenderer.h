// The bulk prop instance renderer: props that stand in hundreds (casino chairs, slot machines, patio
// tables, barricades) keep one model and texture set per bulk type, loaded once per level; their
// visible instances are collected during the frame and drawn in one bulk draw per type and viewport.
#pragma once

#include <cstdint>

struct tStreamingWorld;

class cPropInstanceRenderer {
public:
    static constexpr int32_t NUM_TYPES = 50;
    static constexpr int32_t NUM_VIEWPORTS = 32;

    struct tInstance {
        const void* mModelData = nullptr;
        uint32_t mViewportMask = 0;
        int32_t mLightingContext = -1;
        int32_t mDrawTag = 0;
        uint32_t mColour = 0;
        int32_t mWords[2] = {};
        int32_t mMinusOne = -1;
    };
    struct tType {
        int32_t mModelHandle = -1;
        int32_t mTextureSetHandle = -1;
        int32_t mBulkSet = -1;
        int32_t mCapacity = 0;
        int32_t mCount = 0;
        int32_t mCounters[NUM_VIEWPORTS] = {};
        tInstance* mInstances = nullptr;
    };

    cPropInstanceRenderer() = default;
    ~cPropInstanceRenderer() { Release(); }
    cPropInstanceRenderer(const cPropInstanceRenderer&) = delete;
    cPropInstanceRenderer& operator=(const cPropInstanceRenderer&) = delete;

    void SetWorld(tStreamingWorld* world) { mWorld = world; }
    static const char* GetTypeName(int32_t type);
    // The capacity the level arranges for a type, 0 when it arranges none.
    static int32_t GetArrangedCapacity(int32_t levelId, int32_t type);

    void LoadForLevel(int32_t levelId, const char* levelBaseName);
    // -1 when no type has the name (case blind) or the type is not arranged in this level.
    int32_t FindType(const char* modelName) const;
    // False (logged) when the type is full this frame: the instance is dropped.
    bool AddInstance(int32_t type, const void* modelData, uint32_t viewportMask, int32_t lightingContext,
                     int32_t drawTag, uint32_t colour, int32_t word0, int32_t word1);
    void DrawAll(uint32_t viewports, bool highDetail);
    void ResetCounters();
    void Release();
    const tType& GetType(int32_t type) const { return mTypes[type]; }

    // The level's side.
    void LoadBulkModels(int32_t levelId) {
        mLoadedLevel = levelId;
        LoadForLevel(levelId, nullptr);
    }
    void ReleaseModels() {
        Release();
        mLoadedLevel = 0;
    }
    int32_t mLoadedLevel = 0;

private:
    bool LoadTypeFiles(tType& type, const char* typeName, class cBigFile* bulkArchive);

    tStreamingWorld* mWorld = nullptr;
    tType mTypes[NUM_TYPES];
};
