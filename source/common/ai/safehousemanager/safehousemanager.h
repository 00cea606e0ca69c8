// The safe house manager: the rescued survivors. The mission file's load hands it its flags.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cSafeHouseManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // The load step that follows the missions' hand-over.
    void Load(uint32_t flags) {
        mLoadFlags = flags;
        ++mLoadCount;
    }
    uint32_t GetLoadFlags() const { return mLoadFlags; }
    int32_t GetLoadCount() const { return mLoadCount; }

private:
    uint32_t mLoadFlags = 0;
    int32_t mLoadCount = 0;
};
