// A fixture that reads item definition text into an item manager of its own and finds the
// definitions it made by name and class.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"

namespace testfamily {

class cItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cItemManager::SetInstance(&mItems);
        testsupport::cAssertRecorder::Clear();
    }
    void TearDown() override {
        cItemManager::SetInstance(nullptr);
        testsupport::cAssertRecorder::Clear();
    }
    bool Parse(const std::string& text) {
        const char* cursor = text.c_str();
        return mItems.ParseFile(text.c_str(), &cursor, nullptr, 0, "items_test.txt");
    }
    // Parses with the parser's report captured, for texts that are meant to fail.
    bool ParseQuietly(const std::string& text) {
        testing::internal::CaptureStdout();
        const bool parsed = Parse(text);
        testing::internal::GetCapturedStdout();
        return parsed;
    }
    template <typename T>
    T* Find(const char* name) {
        return AsItem<T>(mItems.FindByName(name, nullptr));
    }

    cFamilyFixture mFamily;
    cItemManager mItems;
};

}  // namespace testfamily
