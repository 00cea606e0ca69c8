// What the animation tests share: a fresh animation manager per test over the file system, and reads
// of state-graph texts whose log lines the test can look at.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/animationmanager.h"

class cAnimationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mManager = cAnimationManager::Create();
        ASSERT_NE(mManager, nullptr);
    }
    void TearDown() override {
        cAnimationManager::Destroy();
        DestroyAsyncFileSystem();
        ShutdownThreads();
    }

    bool Load(const std::string& text, const char* path = "test.txt") {
        return mManager->LoadObjectText(text.c_str(), static_cast<uint32_t>(text.size()), path);
    }
    // The read's result, with everything it logged in *log.
    bool LoadLogged(const std::string& text, std::string* log, const char* path = "test.txt") {
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        const bool read = Load(text, path);
        *log = testing::internal::GetCapturedStdout();
        return read;
    }
    // The text as the main state graph, with a size directive for each class it uses put before it.
    bool LoadGraph(const std::string& body, std::string* log = nullptr) {
        const std::string text = WithSizeDirectives(body);
        testsupport::cFinalSwitch logging(0);
        if (log != nullptr) testing::internal::CaptureStdout();
        const bool read = mManager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "test.txt");
        if (log != nullptr) *log = testing::internal::GetCapturedStdout();
        return read;
    }
    // An object is a class name (a word beginning with "c" and a capital), a name or number and an
    // opening brace.
    static std::string WithSizeDirectives(const std::string& body) {
        std::map<std::string, int> counts;
        std::istringstream words(body);
        std::string previous2, previous, word;
        while (words >> word) {
            if (word.rfind("{", 0) == 0 && previous2.size() > 1 && previous2[0] == 'c' && std::isupper(previous2[1]))
                ++counts[previous2];
            previous2 = previous;
            previous = word;
        }
        std::string text;
        for (const auto& [name, count] : counts) text += "#" + name + " " + std::to_string(count) + "\n";
        return text + body;
    }
    // The object of the class made n-th, or null.
    template <typename tObject>
    tObject* Object(int32_t classIndex, int32_t n) const {
        return static_cast<tObject*>(mManager->GetClassObject(classIndex, n));
    }

    cAnimationManager* mManager = nullptr;
};
