// The zone manager's list of recent streaming messages: four kept, each cut at 127 characters,
// nothing kept while logging is silenced.
#include "source/common/ai/zonemanager/zonemanager.h"

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/testing/testsupport.h"

namespace {

TEST(ZoneManagerLoadLog, KeepsTheFirstFourMessagesCutToTheirRoom) {
    cZoneManager::ClearLoadLogNames();
    const std::string longText(200, 'x');
    const char* messages[] = {"cTransModel pool is sold out!", longText.c_str(), "third", "fourth", "fifth"};
    for (const char* message : messages) cZoneManager::PushLoadLogName(message);
    cZoneManager::PushLoadLogName(nullptr);
    ASSERT_EQ(cZoneManager::GetLoadLogNameCount(), 4);
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0), "cTransModel pool is sold out!");
    EXPECT_EQ(std::string(cZoneManager::GetLoadLogName(1)), std::string(127, 'x'));
    EXPECT_STREQ(cZoneManager::GetLoadLogName(3), "fourth");
    EXPECT_STREQ(cZoneManager::GetLoadLogName(4), "");
    EXPECT_STREQ(cZoneManager::GetLoadLogName(-1), "");

    cZoneManager::ClearLoadLogNames();
    EXPECT_EQ(cZoneManager::GetLoadLogNameCount(), 0);
    {
        testsupport::cFinalSwitch final(1);
        cZoneManager::PushLoadLogName("silenced");
    }
    EXPECT_EQ(cZoneManager::GetLoadLogNameCount(), 0);
}

}  // namespace
