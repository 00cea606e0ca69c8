// Poker tables: the checks before a player sits down (buy-in, partner range, health, the table kind's
// condition), who pays on which machine and at which table, and the five seats.
#include "source/common/ai/environmentmanager/pokertable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Drives the poker tables' sit-down checks through a fake service object that answers from plain
// fields and records what it is told. The fixture installs that fake globally, creates named
// tables through the environment manager, and restores the globals after each test. A test sets
// the answers, calls Use or CanSit, then reads the recorded sounds, kinds, awards and start count
// to see how far the table got. The last test covers the attach slots, the definition flag and the
// engagement route.
class cRecordingSeatServices : public cPokerTableSeatServices {
public:
    bool IsHostOrOffline() override { return mHost; }
    // Records the range before answering, so a test can check which distance the table asked for.
    // The comparison is inclusive: with a range of 10, a partner at 10.0 passes and one at 10.5
    // fails.
    bool ArePlayersWithinRange(const COORD3&, float range) override {
        mRanges.push_back(range);
        return mPartnerDistance <= range;
    }
    int32_t GetPlayerMoney() override { return mMoney; }
    float GetPlayerHealth() override { return mHealth; }
    bool AreAllPokerFlagsSet() override { return mAllFlags; }
    int32_t CountStripCandidates() override { return mStripCandidates; }
    bool HasEngagement(const cGameActor&) override { return mEngaged; }
    // The amount is signed, so a charge is recorded as a negative award: a 500 buy-in appears as
    // -500.
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override { mAwards.push_back(amount); }
    void SetTableStart(cDynamicProp&) override { ++mStarts; }
    void NotifyPokerTable(cDynamicProp&, cGameActor*, int32_t kind) override { mKinds.push_back(kind); }
    void PlayFrontEndSound(const char* sound) override { mSounds.push_back(sound); }

    // These defaults let a player sit at both the survivor and the strip table: the money equals
    // the fixture's buy-in of 500 exactly, the partner stands at distance 0, and one strip
    // candidate remains. A test then changes only the answer it is about.
    bool mHost = true;
    float mPartnerDistance = 0.0f;
    int32_t mMoney = 500;
    float mHealth = 100.0f;
    bool mAllFlags = false;
    int32_t mStripCandidates = 1;
    bool mEngaged = false;
    int32_t mStarts = 0;
    std::vector<float> mRanges;
    std::vector<int32_t> mAwards, mKinds;
    std::vector<std::string> mSounds;
};

class PokerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory instance comes before the manager and is destroyed after it, so it exists
        // for the manager's whole lifetime.
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        SetPokerTableSeatServices(&mServices);
        mItem = testsupport::MakeItem<cPokerTableItem>("poker_table");
        mItem->mCost = 500;
        gPokerStakesOn = true;
    }
    void TearDown() override {
        // The manager goes first, while the services, the item and the factory still exist. The
        // services pointer is global and must be cleared before the fixture that holds the fake
        // dies.
        mManager.reset();
        SetPokerTableSeatServices(nullptr);
        // A test may switch this global off, so it is put back to keep the next test from
        // inheriting the change.
        gPokerStakesOn = true;
        cGameObjectFactory::DestroyInstance();
    }
    // All tables share one item and differ only by name, so the name alone decides how they
    // behave. Returns null when the prop or its extension is missing; callers assert on the result
    // before using it.
    cPokerTable* MakeTable(const char* name) {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = name;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        return prop->GetExtension()->AsPokerTable();
    }
    // Clears the recordings but not the answers, which carry over to the next step. The recorded
    // ranges are kept too, and the first test relies on that.
    void Reset() {
        mServices.mAwards.clear();
        mServices.mKinds.clear();
        mServices.mSounds.clear();
        mServices.mStarts = 0;
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    cRecordingSeatServices mServices;
    std::unique_ptr<cPokerTableItem> mItem;
    cGameActor mPlayer{nullptr};
};

TEST_F(PokerTableTest, SeatsAPlayerWhoPassesEveryCheckAndDeniesWithOnlyTheSound) {
    cPokerTable* table = MakeTable("pokertable_survivor");
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetTypeName(), "PokerTable");
    // Each denied host row breaks a single condition and leaves the others passing; money is 900
    // there, for instance, unless money is the point.
    const struct {
        const char* mWhat;
        bool mHost;
        int32_t mMoney;
        float mPartner;
        float mHealth;
        bool mAllFlags;
        bool mSeated;
    } cases[] = {
        {"exactly the buy-in", true, 500, 0.0f, 100.0f, false, true},
        {"short of the buy-in", true, 499, 0.0f, 100.0f, false, false},
        {"partner too far", true, 900, 10.5f, 100.0f, false, false},
        {"partner at the range", true, 900, 10.0f, 100.0f, false, true},
        {"no health", true, 900, 0.0f, 0.0f, false, false},
        {"all survivors beaten", true, 900, 0.0f, 100.0f, true, false},
        {"a client skips money and range", false, 0, 50.0f, 100.0f, false, true},
        {"a client still needs health", false, 0, 0.0f, 0.0f, false, false},
    };
    // One table serves all rows. Being seated in one row doesn't block the next, because the fake
    // only records the notification and its engaged answer stays false.
    for (const auto& c : cases) {
        Reset();
        mServices.mHost = c.mHost;
        mServices.mMoney = c.mMoney;
        mServices.mPartnerDistance = c.mPartner;
        mServices.mHealth = c.mHealth;
        mServices.mAllFlags = c.mAllFlags;
        table->Use(&mPlayer);
        if (c.mSeated) {
            EXPECT_TRUE(mServices.mSounds.empty()) << c.mWhat;
            EXPECT_EQ(mServices.mKinds, (std::vector<int32_t>{0})) << c.mWhat;
            EXPECT_EQ(mServices.mStarts, 1) << c.mWhat;
            // Only the host charges: a seated client still starts the table and sends the
            // notification, but records no award.
            EXPECT_EQ(mServices.mAwards, c.mHost ? std::vector<int32_t>{-500} : std::vector<int32_t>{}) << c.mWhat;
        } else {
            EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"MicroGameDenied"})) << c.mWhat;
            EXPECT_TRUE(mServices.mKinds.empty() && mServices.mAwards.empty()) << c.mWhat;
            EXPECT_EQ(mServices.mStarts, 0) << c.mWhat;
        }
    }
    // Reset leaves the ranges alone, so the front entry is still the query from the first row.
    EXPECT_FLOAT_EQ(mServices.mRanges.front(), 10.0f);

    // A player already engaged with something is not asked anything.
    Reset();
    // The last row left health at 0, which alone would play the denial sound. Silence here
    // therefore shows that engagement is tested before health.
    mServices.mEngaged = true;
    table->Use(&mPlayer);
    EXPECT_TRUE(mServices.mSounds.empty() && mServices.mKinds.empty());
}

TEST_F(PokerTableTest, TheStripTableChargesWhateverTheStakesAndOtherTablesDoNothing) {
    cPokerTable* survivor = MakeTable("pokertable_survivor");
    cPokerTable* strip = MakeTable("pokertable_strip");
    cPokerTable* other = MakeTable("pokertable_lounge");
    ASSERT_TRUE(survivor && strip && other);
    gPokerStakesOn = false;
    mServices.mMoney = 0;  // without stakes the money test is skipped
    survivor->Use(&mPlayer);
    strip->Use(&mPlayer);
    EXPECT_EQ(mServices.mAwards, (std::vector<int32_t>{-500})) << "only the strip table took the buy-in";
    EXPECT_EQ(mServices.mKinds, (std::vector<int32_t>{0, 1}));
    Reset();
    other->Use(&mPlayer);
    EXPECT_TRUE(mServices.mAwards.empty() && mServices.mKinds.empty() && mServices.mSounds.empty());
    EXPECT_EQ(mServices.mStarts, 0);
    // The strip table's own conditions do not hang on the survivors' flags.
    mServices.mAllFlags = true;
    // Stakes are still off, so the money of 0 plays no part in these answers.
    EXPECT_TRUE(strip->CanSit(mPlayer));
    EXPECT_FALSE(survivor->CanSit(mPlayer));
    // Nobody left with clothing: the strip table opens no seat, and the survivors' table is as it was.
    mServices.mStripCandidates = 0;
    EXPECT_FALSE(strip->CanSit(mPlayer));
    mServices.mAllFlags = false;
    EXPECT_TRUE(survivor->CanSit(mPlayer));
    // A table of another name is never available, and no table is to a player busy with something else.
    EXPECT_FALSE(other->CanSit(mPlayer));
    // The candidate is restored first, so that engagement is the only reason left for the strip
    // table to refuse.
    mServices.mStripCandidates = 1;
    mServices.mEngaged = true;
    EXPECT_FALSE(survivor->CanSit(mPlayer));
    EXPECT_FALSE(strip->CanSit(mPlayer));
    mServices.mEngaged = false;
}

TEST_F(PokerTableTest, HoldsFiveSeatsAndAsksForItsDefinitionOnce) {
    cPokerTable* table = MakeTable("pokertable_survivor");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetNumAttachSlots(), 5);
    cGameActor seated(nullptr);
    table->AttachActor(4, &seated);
    // Valid slots are 0 to 4, so index 5 must be ignored and leave slot 4 as it was.
    table->AttachActor(5, &seated);  // no sixth seat
    EXPECT_EQ(table->GetAttachSlots()[4].mChild.GetActor(), &seated);
    // Also empties the slot before the local actor goes out of scope, since the table outlives it.
    table->DetachActor(4);
    EXPECT_EQ(table->GetAttachSlots()[4].mChild.mKind, tObjectReference::KIND_NONE);
    EXPECT_EQ(table->GetTableFlags() & cPokerTable::POKER_DEF_LOADED, 0);
    // An update with zero elapsed time is enough to set the flag; attaching and detaching actors
    // did not set it.
    table->Update(0.0f);
    EXPECT_NE(table->GetTableFlags() & cPokerTable::POKER_DEF_LOADED, 0);
    table->Reset();
    EXPECT_EQ(table->GetTableFlags() & cPokerTable::POKER_DEF_LOADED, 0);

    // The engagement of a poker table seats the player through the handlers' default.
    cHandlerServices handlers;
    handlers.EngageActor(table->GetOwner(), &mPlayer);
    EXPECT_EQ(mServices.mKinds, (std::vector<int32_t>{0}));
}

}  // namespace
