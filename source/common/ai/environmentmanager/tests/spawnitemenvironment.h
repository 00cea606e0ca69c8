// An environment manager for tests whose spawn lookup answers from a table of item definitions.
#pragma once

#include <map>
#include <string>

#include "source/common/ai/environmentmanager/environmentmanager.h"

namespace testsupport {

class cSpawnItemEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    cBaseItem* FindSpawnItem(const char* name) const override {
        auto found = mItems.find(name != nullptr ? name : "");
        return found != mItems.end() ? found->second : nullptr;
    }
    std::map<std::string, cBaseItem*> mItems;
};

}  // namespace testsupport
