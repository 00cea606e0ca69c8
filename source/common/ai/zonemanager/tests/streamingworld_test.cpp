// The level's streaming components: the stream rate meter's samples and average, the streaming
// loader's scripted passes, and the zone manager's level side applying the mask once its work ends.
#include "source/common/ai/zonemanager/streamingworld.h"

#include <gtest/gtest.h>

#include "source/common/ai/zonemanager/zonemanager.h"

namespace {

TEST(StreamRateMeter, SamplesAtMostEveryTenthOfASecondIntoARingOfTen) {
    cStreamRateMeter meter;
    meter.Update(1.0);  // the first update only starts the clock
    meter.Count(50);
    meter.Update(1.05);  // too soon: no sample
    EXPECT_EQ(meter.GetSampleCount(), 0);
    meter.Update(1.25);  // 50 over 0.25 s
    EXPECT_EQ(meter.GetSampleCount(), 1);
    EXPECT_FLOAT_EQ(meter.GetAverage(), 50.0f * 100.0f / 0.25f);
    meter.Count(10);
    meter.Update(1.75);  // 10 over 0.5 s
    EXPECT_FLOAT_EQ(meter.GetAverage(), (20000.0f + 2000.0f) / 2.0f);
    double now = 1.75;
    for (int32_t i = 0; i < 12; ++i) {
        now += 0.5;
        meter.Count(1);
        meter.Update(now);
    }
    // The ring holds the last ten samples: 1 over 0.5 s each.
    EXPECT_EQ(meter.GetSampleCount(), cStreamRateMeter::NUM_SAMPLES);
    EXPECT_NEAR(meter.GetAverage(), 200.0f, 1e-3f);
}

TEST(StreamingComponents, PassesAndZonesReportTheirScriptedWork) {
    cZoneStreamingLoader loader;
    loader.mPassWork[1] = 2;
    EXPECT_FALSE(loader.HasPassWork(1, false));
    EXPECT_TRUE(loader.HasPassWork(2, false));
    EXPECT_TRUE(loader.HasPassWork(2, true));
    EXPECT_FALSE(loader.HasPassWork(2, false));
    EXPECT_FALSE(loader.HasPassWork(3, false));
    loader.mPassWork[0] = 5;
    loader.DropWork(false);
    EXPECT_FALSE(loader.HasPassWork(1, false));

    cZoneManager zones;
    zones.mWorkUpdates = 1;
    uint32_t applied = 0xFFFFFFFFu;
    EXPECT_TRUE(zones.UpdateZones(0, 6, &applied));
    EXPECT_EQ(applied, 0xFFFFFFFFu);
    EXPECT_FALSE(zones.UpdateZones(0, 6, &applied));
    EXPECT_EQ(applied, 6u);
    zones.SetPendingZoneName("Lobby", 3);
    EXPECT_STREQ(zones.GetPendingZoneName(), "Lobby");
    EXPECT_EQ(zones.GetPendingZoneValue(), 3);
}

}  // namespace
