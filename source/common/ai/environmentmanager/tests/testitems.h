// Item definitions for tests: one of a class, named and hashed as the item manager would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/itemmanager.h"

namespace testsupport {

template <typename T>
std::unique_ptr<T> MakeItem(const char* name) {
    auto item = std::make_unique<T>();
    item->SetName(name, static_cast<int32_t>(std::string(name).size()));
    item->SetNameHash(HashName(name));
    return item;
}

// An item manager whose forest is the test's own items, which it lists but does not own.
class cBorrowedItems : public cItemManager {
public:
    using cItemManager::AddTopLevel;
    ~cBorrowedItems() override {
        mRoot = nullptr;
        mLastTopLevel = nullptr;
    }
};

}  // namespace testsupport
