// The started game's telemetry manager hears the AI manager's pick-up and kill events and posts their
// records with what the game's objects show: the local player, the prop's place and item, the weapon and
// the victim's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/core/config.h"
#include "source/common/core/telemetrymanager.h"

namespace {

// Puts a recording function in place of the telemetry manager's poster, so the tests can raise
// events on the AI manager and read the records that result. An event goes through the manager's
// listeners to Record, which appends a tPosted to a global list; CountPage and the tests then read
// that list. Kill records are read only after FlushKills.
struct tPosted {
    std::string mPage;
    std::string mValues;  // "value|value|..." in field order
};
// Global because Record is a plain function and has no fixture to reach; SetUp empties it so that
// one test's records don't count in the next.
std::vector<tPosted> gPosted;

// Drops the field names and joins the values without a leading bar, so values 1.500000 and Crowbar
// become "1.500000|Crowbar".
void Record(const char* page, int32_t count, const cStringName*, const cStringName* values) {
    tPosted posted{page, ""};
    for (int32_t i = 0; i < count; ++i) posted.mValues += std::string(i ? "|" : "") + values[i].GetText();
    gPosted.push_back(posted);
}

class TelemetryListeners : public gametest::cStartedSceneTest {
protected:
    void SetUp() override {
        // Must come first: AI() goes through the world that the base SetUp creates.
        cStartedSceneTest::SetUp();
        gPosted.clear();
        // Records go out only while telemetry is on; the world puts the settings back.
        gConfig.enable_kxr_soak_test = true;
        mTelemetry = AI()->GetTelemetryManager();
        ASSERT_NE(mTelemetry, nullptr);
        mTelemetry->SetPoster(Record);
    }
    int32_t CountPage(int32_t kind) const {
        int32_t count = 0;
        for (const tPosted& posted : gPosted) count += posted.mPage == mTelemetry->GetPage(kind) ? 1 : 0;
        return count;
    }
    cTelemetryManager* mTelemetry = nullptr;
};

TEST_F(TelemetryListeners, TheLocalPlayersPickUpIsPostedWithThePropsPlaceAndName) {
    cPlayerActor* local = mWorld->ActivePlayer(Scene().GetLocalUserPlayer());
    // Picks whichever of players 0 and 1 is not the local one.
    cPlayerActor* other = mWorld->ActivePlayer(Scene().GetLocalUserPlayer() == 0 ? 1 : 0);
    cDynamicProp* prop = mWorld->MakeProp("Crowbar");
    ASSERT_NE(prop, nullptr);
    prop->SetPosition(COORD3(1.5f, 2.0f, -3.25f));

    AI()->OnPlayerTookObject(other, prop);
    EXPECT_EQ(CountPage(TELEMETRY_ITEM_PICKUP), 0) << "another player's pick-up is not the local player's";
    AI()->OnPlayerTookObject(local, prop);
    ASSERT_EQ(CountPage(TELEMETRY_ITEM_PICKUP), 1);
    const std::string& values = gPosted.back().mValues;
    // Looks for a run of neighbouring fields, so the order of place and name is fixed while the
    // rest of the record stays open. The coordinates are exact in binary and print without
    // rounding noise.
    EXPECT_NE(values.find("1.500000|2.000000|-3.250000|Crowbar"), std::string::npos) << values;
}

TEST_F(TelemetryListeners, EveryTenthKillIsSampledWithItsWeaponOrItsZombieKiller) {
    cPlayerActor* player = mWorld->ActivePlayer(Scene().GetLocalUserPlayer());
    cZombieInfo* victim = MakeZombie(COORD3(4.0f, 0.5f, 8.0f));
    // Stands apart from the victim, so a record that took the killer's place would not match.
    cZombieInfo* biter = MakeZombie(COORD3(5.0f, 0.0f, 8.0f));
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(biter, nullptr);
    cDynamicProp* weapon = mWorld->MakeProp("Broadsword");
    ASSERT_NE(weapon, nullptr);

    struct tCase {
        cZombieInfo* mKillerZombie;
        cProp* mWeapon;
        const char* mKiller;
    };
    // A weapon gives its item name, a zombie killer gives "ZOMBIE", and neither gives "MELEE".
    const tCase cases[] = {{nullptr, weapon, "Broadsword"}, {biter, nullptr, "ZOMBIE"}, {nullptr, nullptr, "MELEE"}};
    for (const tCase& c : cases) {
        // Ten kills make one sample, and running a full ten per case leaves no remainder to shift
        // the next case's sample.
        for (int32_t kill = 0; kill < 10; ++kill) AI()->OnNotify61(player, c.mKillerZombie, c.mWeapon, victim, 0);
        // Cleared before the flush, so the count below covers only what FlushKills posts.
        gPosted.clear();
        mTelemetry->FlushKills();
        ASSERT_EQ(CountPage(TELEMETRY_ZOMBIES_KILLED), 1) << c.mKiller;
        const std::string& values = gPosted.back().mValues;
        EXPECT_NE(values.find("4.000000|0.500000|8.000000|" + std::string(c.mKiller)), std::string::npos) << values;
    }
}

}  // namespace
