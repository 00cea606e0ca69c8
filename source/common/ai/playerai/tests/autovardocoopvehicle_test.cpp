// The automated player's co-op vehicle test on the game test world: the 17-name cycle and its
// "TESTDONE", names the item definitions lack, the setting held to the list, boarding a vehicle found
// near, a tipped one flipped instead, a broken one left, an empty wreck taken away, and the wreck timer.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One record for any sent event. The values are copied out of the event, so a test can check them
// after the step has returned. A field the event type does not fill keeps -1 or null.
struct tSent {
    int32_t mType;
    int32_t mAction;  // "PlayerEnterExitVehicle" and "PropAction"
    int32_t mSeat;
    const cDynamicProp* mProp;
};
// Global because the send hook is a plain function and has no fixture to write to. Order of
// sending is kept, so back() is the latest event. The fixture's constructor empties it, and a test
// that counts again clears it itself.
std::vector<tSent> gSent;

// Put in place of the sending function. It looks at the broadcast type first and only then casts
// to the matching class, so a new type needs its own branch. A type without a branch is still
// recorded, with its type alone.
void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t) {
    // -1 means "no action", because 0 is a real action here: boarding sends 0 and getting out
    // sends 1.
    tSent sent{event.mBroadcastType, -1, -1, nullptr};
    if (event.mBroadcastType == cPlayerEnterExitVehicleBroadcastEvent::TYPE) {
        const auto& enter = static_cast<cPlayerEnterExitVehicleBroadcastEvent&>(event);
        sent = {sent.mType, enter.mAction, enter.mSeatIndex, enter.mProp};
    } else if (event.mBroadcastType == cPropActionBroadcastEvent::TYPE) {
        const auto& action = static_cast<cPropActionBroadcastEvent&>(event);
        sent.mAction = action.mAction;
        sent.mProp = action.mProp;
    } else if (event.mBroadcastType == 15) {
        sent.mProp = static_cast<cDynamicPropBroadcastEvent&>(event).mProp;
    }
    gSent.push_back(sent);
}

// Made, with its physics, among the world's props.
constexpr uint32_t IN_WORLD_FLAGS =
    tPropFlags::FLAG2_INSTANTIATED | tPropFlags::FLAG2_PHYSICS_CREATED | tPropFlags::FLAG2_ACTIVE;

int32_t SentOf(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : gSent) count += sent.mType == type ? 1 : 0;
    return count;
}

// The automated player with the spawns, the missions, the inputs, the hit report and the log in the
// test's hands; the vehicle search is the game's, over the test world's environment manager.
class cVehicleTestAutoVardo : public AutoVardo {
public:
    // Every event sent through the context's hook lands in gSent. The hook only records, so
    // nothing acts on an event: a flip does not turn the vehicle upright, and a removal does not
    // take the prop away.
    explicit cVehicleTestAutoVardo(cScene* scene) : AutoVardo(scene, LOGIC_ID) { mContext.mSend = RecordSend; }
    using AutoVardo::Execute;

    // Decides which names SpawnVehicle accepts. The fixture fills it with the whole list, and a
    // test narrows or empties it to make spawns fail.
    std::set<std::string> mKnownItems;
    // Holds accepted spawns only. A refused name leaves no entry, so the size can be smaller than
    // the number of steps.
    std::vector<std::pair<std::string, COORD3>> mSpawns;
    std::vector<std::string> mMissionEvents;
    std::vector<std::string> mLog;
    std::vector<const cDynamicProp*> mHits;
    bool mOnline = false;
    bool mOnGround = true;
    // The clock stands still until a test moves it, so press times can be compared exactly.
    float mNow = 42.0f;
    int32_t mInputPlayer = -1;
    // Starts at 9 rather than 0, so a zero read later shows that the step really wrote it.
    float mInputs[4] = {9.0f, 9.0f, 9.0f, 9.0f};

protected:
    float Now() const override { return mNow; }
    void Log(const char* text) override { mLog.emplace_back(text); }
    bool IsOnlineCoopGame() const override { return mOnline; }
    void SendMissionEvent(const char* name) override { mMissionEvents.emplace_back(name); }
    void RefreshNearbyTargets(cGameActor&) override {}
    void SetClockPaused(bool) override {}
    // Returns -1 for an unknown name, otherwise a number counting from 1. No vehicle is put in the
    // scene, so the next step again finds nothing near and moves on to the next name. That is what
    // lets the list tests go through one name per step.
    int32_t SpawnVehicle(const char* name, const COORD3& position) override {
        if (mKnownItems.count(name) == 0) return -1;
        mSpawns.emplace_back(name, position);
        return static_cast<int32_t>(mSpawns.size());
    }
    // One answer for all vehicles, whatever their position.
    bool IsVehicleOnGround(const cVehicle&) const override { return mOnGround; }
    void ReportVehicleHit(cDynamicProp& wreck) override { mHits.push_back(&wreck); }
    void SetVehicleInputs(int32_t player, float steer, float axis, float throttle, float brake) override {
        mInputPlayer = player;
        mInputs[0] = steer;
        mInputs[1] = axis;
        mInputs[2] = throttle;
        mInputs[3] = brake;
    }
    // No path: the drive step only writes its inputs.
    void RequestPath(cGameActor&, const tPathRequest&) override {}
    bool AgentHasPath(const cGameActor&) const override { return false; }
};

class AutoVardoVehicleTest : public ::testing::Test {
protected:
    AutoVardoVehicleTest() {
        gSent.clear();
        // gConfig outlives the test, so the old value is kept here and put back by the destructor.
        // The 0 must be set before Reset() below, which takes the starting index from it.
        mSavedIndex = gConfig.autovardo_vehicle_index;
        gConfig.autovardo_vehicle_index = 0;
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(10.0f, 0.0f, 10.0f));
        mPlayer->SetHeading(0.7f);
        mVardo.Reset();
        mVardo.mMode = AutoVardo::MODE_COOP_VEHICLE;
        mItem.mNumberOfSeats = 2;
        for (const char* name : AutoVardo::TEST_VEHICLES) mVardo.mKnownItems.insert(name);
    }
    // The vehicles are destroyed before mWorld, while the props stay in the world's environment
    // manager. Clearing the extension keeps a prop from pointing at a destroyed vehicle during the
    // world's teardown.
    ~AutoVardoVehicleTest() override {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        gConfig.autovardo_vehicle_index = mSavedIndex;
    }
    // A vehicle fully in the world, upright and healthy, at the offset from the player.
    cVehicle& MakeVehicle(const COORD3& offset) {
        tDynamicPropParams params;
        params.mName = "SecurityCart";
        // Created through the scene's own environment manager, because the vehicle search under
        // test looks there.
        cDynamicProp* prop = mWorld.Scene().GetAIManager()->GetEnvironmentManager()->CreateDynamicProp(params);
        prop->mItemDef = &mItem;
        mProps.push_back(prop);
        mVehicles.push_back(std::make_unique<cVehicle>(prop));
        cVehicle& vehicle = *mVehicles.back();
        prop->SetExtension(&vehicle);
        vehicle.Reset();
        vehicle.mItem = &mItem;
        vehicle.SetNumSeats(2);
        // Without these flags the vehicle counts as not yet in the world and is not boarded; the
        // tipped-vehicle test takes one away to show it.
        prop->mTransform->mFlag2 |= IN_WORLD_FLAGS;
        // Uses the player's position at this moment, so a test that moves the player must do so
        // before calling this.
        prop->mTransform->mPosition = mPlayer->GetPosition() + offset;
        prop->mDurability = 100.0f;
        return vehicle;
    }
    // The command is cleared first, so its type afterwards comes from this step alone. The result
    // does not tell whether a command was written: boarding returns false and still sets
    // GOAL_IDLE, while flipping returns true.
    bool Step(tActorCommand& command) {
        command.Reset();
        return mVardo.VehicleTestStep(*mPlayer, command);
    }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }

    // Declared first because mVardo is built from its scene. Members are destroyed in reverse
    // order, so the world also outlives the automated player and the vehicles.
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cVehicleTestAutoVardo mVardo{&mWorld.Scene()};
    cVehicleItem mItem;
    std::vector<cDynamicProp*> mProps;
    // Held by pointer so that a vehicle keeps its address when the vector grows; the props'
    // extensions and the references given to the tests depend on that.
    std::vector<std::unique_ptr<cVehicle>> mVehicles;
    int32_t mSavedIndex = 0;
};

// ---- The list ----

TEST_F(AutoVardoVehicleTest, TheSeventeenVehiclesCycleWithTestDoneAfterTheHummerOnlyOffline) {
    tActorCommand command;
    // Set to a stale enter and a used frame count, so the checks below can show that a spawn
    // clears both.
    Status().mVehicleUse.mEnterPending = true;
    mVardo.mVehicleTestFrames = 99;
    for (int32_t i = 0; i < AutoVardo::NUM_TEST_VEHICLES; ++i) {
        EXPECT_FALSE(Step(command));
        // The mission event may come only with the last name: the count is 0 for i = 0 to 15 and 1
        // at i = 16.
        EXPECT_EQ(mVardo.mMissionEvents.size(), i == AutoVardo::NUM_TEST_VEHICLES - 1 ? 1u : 0u) << i;
    }
    ASSERT_EQ(mVardo.mSpawns.size(), 17u);
    for (int32_t i = 0; i < AutoVardo::NUM_TEST_VEHICLES; ++i)
        EXPECT_EQ(mVardo.mSpawns[static_cast<size_t>(i)].first, AutoVardo::TEST_VEHICLES[i]);
    EXPECT_EQ(mVardo.mSpawns.front().first, "SuperBike");
    EXPECT_EQ(mVardo.mSpawns.back().first, "Hummer");
    EXPECT_EQ(mVardo.mMissionEvents, std::vector<std::string>{"TESTDONE"});
    EXPECT_EQ(mVardo.mVehicleIndex, 0) << "the list starts again";
    // Each spawn stands 1 m along x and 2 m above the player, with the frame count and inputs reset.
    const COORD3 at = mVardo.mSpawns.front().second;
    // The player stands at (10, 0, 10), so the offset (1, 2, 0) gives (11, 2, 10).
    EXPECT_FLOAT_EQ(at.x, 11.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 10.0f);
    EXPECT_EQ(mVardo.mVehicleTestFrames, 0);
    EXPECT_FALSE(Status().mVehicleUse.mEnterPending);
    EXPECT_EQ(mVardo.mInputPlayer, 0);
    EXPECT_EQ(mVardo.mInputs[0] + mVardo.mInputs[1] + mVardo.mInputs[2] + mVardo.mInputs[3], 0.0f);
    // In an online co-op game the list wraps the same, and no machine tells its missions.
    mVardo.mOnline = true;
    // A second pass of 17 makes 34 spawns, while the mission count stays at the 1 left by the
    // offline pass.
    for (int32_t i = 0; i < AutoVardo::NUM_TEST_VEHICLES; ++i) Step(command);
    EXPECT_EQ(mVardo.mSpawns.size(), 34u);
    EXPECT_EQ(mVardo.mMissionEvents.size(), 1u);
    EXPECT_EQ(mVardo.mVehicleIndex, 0);
}

TEST_F(AutoVardoVehicleTest, ANameTheItemsLackIsSkippedWithALogLineAndThePassStillWraps) {
    mVardo.mKnownItems = {"SecurityCart"};
    tActorCommand command;
    // A refused name uses up its step and still moves the index on, so 17 steps cover the list
    // although only one spawn succeeds.
    for (int32_t i = 0; i < AutoVardo::NUM_TEST_VEHICLES; ++i) Step(command);
    ASSERT_EQ(mVardo.mSpawns.size(), 1u);
    EXPECT_EQ(mVardo.mSpawns[0].first, "SecurityCart");
    EXPECT_EQ(mVardo.mLog.front(), "AutoVardo: No item definition for vehicle 0 'SuperBike', skipping it.\n");
    // The first four steps each log one line, so entry 3 belongs to vehicle 3.
    EXPECT_EQ(mVardo.mLog[3], "AutoVardo: Spawning vehicle 3 'SecurityCart'.\n");
    EXPECT_EQ(mVardo.mLog.back(), "AutoVardo: No item definition for vehicle 16 'Hummer', skipping it.\n");
    EXPECT_EQ(mVardo.mMissionEvents, std::vector<std::string>{"TESTDONE"}) << "a skipped Hummer still ends the pass";
    EXPECT_EQ(mVardo.mVehicleIndex, 0);
}

TEST_F(AutoVardoVehicleTest, TheFirstVehicleSettingIsHeldToTheList) {
    // Pairs of setting and expected index. The last valid index is 16, so 17 and 1000 both become
    // 16, and -5 becomes 0.
    const int32_t cases[][2] = {{-5, 0}, {0, 0}, {7, 7}, {16, 16}, {17, 16}, {1000, 16}};
    for (const auto& c : cases) {
        gConfig.autovardo_vehicle_index = c[0];
        mVardo.Reset();
        EXPECT_EQ(mVardo.mVehicleIndex, c[1]) << c[0];
    }
    // An index set out of the list later spawns from its nearer end, never past the table.
    mVardo.mVehicleIndex = 40;
    tActorCommand command;
    Step(command);
    ASSERT_EQ(mVardo.mSpawns.size(), 1u);
    EXPECT_EQ(mVardo.mSpawns[0].first, "Hummer");
    EXPECT_EQ(mVardo.mVehicleIndex, 0);
}

// ---- Boarding ----

TEST_F(AutoVardoVehicleTest, AVehicleNearIsBoardedOnceAndOneJustBeyondTheRadiusIsNotNear) {
    // At the origin, so the radius is met exactly.
    mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    tActorCommand command;
    // About 4 mm outside the radius.
    cVehicle& far = MakeVehicle({6.1f, 0.0f, 0.0f});
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(mVardo.mSpawns.size(), 1u) << "nothing within 6.096074 m: the next vehicle is spawned";
    EXPECT_EQ(far.GetDriver(), nullptr);
    // The same vehicle is moved onto the radius, this time along z. With the player at zero the
    // difference is the literal itself, without rounding, so this shows that the comparison
    // includes the limit.
    far.GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.0f, 6.096074f);
    // Raised beforehand so the check below can show that boarding clears it.
    far.mVehicleFlags |= cVehicle::VFLAG_DEFINITION_BOOL;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(mVardo.mSpawns.size(), 1u);
    EXPECT_EQ(far.GetDriver(), mPlayer) << "at the radius it is near, and boarded";
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_TRUE(Status().mVehicleUse.mEnterPending);
    EXPECT_EQ(Status().mVehicleUse.mEnterPressTime, 42.0f);
    EXPECT_EQ(far.mVehicleFlags & cVehicle::VFLAG_DEFINITION_BOOL, 0);
    ASSERT_EQ(SentOf(cPlayerEnterExitVehicleBroadcastEvent::TYPE), 1);
    EXPECT_EQ(gSent.back().mAction, 0);
    // Boarding sends no particular seat; getting out, by contrast, sends the seat held.
    EXPECT_EQ(gSent.back().mSeat, -1);
    EXPECT_EQ(gSent.back().mProp, far.GetOwner());
    // While the enter is pending the event is not sent again; the press time keeps being stamped.
    mVardo.mNow = 43.0f;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(SentOf(cPlayerEnterExitVehicleBroadcastEvent::TYPE), 1);
    EXPECT_EQ(Status().mVehicleUse.mEnterPressTime, 43.0f);
    // Seated (the handler's work), the step leaves the frame to the others.
    Status().mVehicle = &far;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(command.mType, GOAL_NONE);
    Status().mVehicle = nullptr;
}

TEST_F(AutoVardoVehicleTest, ATippedVehicleIsFlippedAndNotBoardedWhileThePlayerKeepsItsHeading) {
    cVehicle& vehicle = MakeVehicle({1.0f, 0.0f, 0.0f});
    // Half a turn about z points the vehicle's up axis, y, straight down.
    vehicle.GetOwner()->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 3.14159265f, false);
    ASSERT_TRUE(vehicle.IsTippedOver());
    tActorCommand command;
    // The recorded flip changes nothing, so the vehicle is still tipped on the next frame and each
    // of the three steps sends again.
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(Step(command));
        EXPECT_EQ(command.mType, GOAL_IDLE);
        EXPECT_TRUE(command.mIdle.mSetHeading);
        EXPECT_NEAR(command.mIdle.mHeading, 0.7f, 1e-5f);
    }
    EXPECT_EQ(SentOf(15), 3) << "VehicleFlip every frame until it is upright";
    EXPECT_EQ(gSent.back().mProp, vehicle.GetOwner());
    EXPECT_EQ(vehicle.GetDriver(), nullptr);
    EXPECT_EQ(SentOf(cPlayerEnterExitVehicleBroadcastEvent::TYPE), 0);
    // Upright again, it is boarded; off the ground, or not yet in the world, nothing happens.
    vehicle.GetOwner()->mTransform->mRotation = QUAT();
    // Each boarding condition is taken away alone and then given back, so a refusal can have only
    // one cause.
    mVardo.mOnGround = false;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(vehicle.GetDriver(), nullptr);
    mVardo.mOnGround = true;
    vehicle.GetOwner()->mTransform->mFlag2 &= ~tPropFlags::FLAG2_PHYSICS_CREATED;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(vehicle.GetDriver(), nullptr);
    vehicle.GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_PHYSICS_CREATED;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(vehicle.GetDriver(), mPlayer);
    // A near vehicle holds back the next spawn even on the frames where it cannot be boarded.
    EXPECT_TRUE(mVardo.mSpawns.empty());
}

// ---- Broken vehicles and wrecks ----

TEST_F(AutoVardoVehicleTest, ABrokenVehicleIsLeftWithTheExitEventAndZeroedInputs) {
    cVehicle& vehicle = MakeVehicle({1.0f, 0.0f, 0.0f});
    // The seat and the player's status are two separate records of the same fact, and both must be
    // set for the player to count as driving.
    vehicle.PlaceActorInSeat(mPlayer, 0);
    Status().mVehicle = &vehicle;
    tActorCommand command;
    EXPECT_FALSE(mVardo.HandleBrokenVehicle(*mPlayer, command)) << "healthy and ready: driven, not left";
    EXPECT_TRUE(gSent.empty());
    // Either cause is enough alone: no health left, at or below zero, or a prop that is not ready.
    // The third case has health 50 and fails only because its item definition is null.
    struct tCase {
        float mHealth;
        bool mReady;
    } cases[] = {{0.0f, true}, {-3.0f, true}, {50.0f, false}};
    for (const tCase& c : cases) {
        gSent.clear();
        vehicle.GetOwner()->mDurability = c.mHealth;
        vehicle.GetOwner()->mItemDef = c.mReady ? &mItem : nullptr;
        // Throttle is pressed again before each case, so the zero below cannot be left over from
        // the case before.
        mVardo.mInputs[2] = 0.75f;
        command.Reset();
        EXPECT_TRUE(mVardo.HandleBrokenVehicle(*mPlayer, command)) << c.mHealth;
        EXPECT_EQ(command.mType, GOAL_VEHICLE);
        EXPECT_EQ(command.mVehicle.mVehicle, &vehicle);
        ASSERT_EQ(gSent.size(), 1u);
        EXPECT_EQ(gSent[0].mType, cPlayerEnterExitVehicleBroadcastEvent::TYPE);
        EXPECT_EQ(gSent[0].mAction, 1) << "getting out";
        EXPECT_EQ(gSent[0].mSeat, 0);
        EXPECT_EQ(mVardo.mInputPlayer, 0);
        EXPECT_EQ(mVardo.mInputs[2], 0.0f);
    }
    // The last case leaves the definition null, so it is put back before the player is taken out.
    vehicle.GetOwner()->mItemDef = &mItem;
    Status().mVehicle = nullptr;
    vehicle.RemovePassenger(mPlayer, true);
}

TEST_F(AutoVardoVehicleTest, AnEmptyWreckNearIsReportedHitAndRemovedAndNoNewVehicleComes) {
    cVehicle& vehicle = MakeVehicle({1.0f, 0.0f, 0.0f});
    vehicle.GetOwner()->mDurability = 0.0f;
    tActorCommand command;
    EXPECT_FALSE(Step(command));
    EXPECT_EQ(mVardo.mHits, std::vector<const cDynamicProp*>{vehicle.GetOwner()});
    ASSERT_EQ(SentOf(cPropActionBroadcastEvent::TYPE), 1);
    EXPECT_EQ(gSent.back().mAction, 8) << "the dead prop's removal";
    EXPECT_EQ(gSent.back().mProp, vehicle.GetOwner());
    // The wreck still counts as a vehicle near, so no spawn follows in the frame that asks for its
    // removal.
    EXPECT_TRUE(mVardo.mSpawns.empty());
    EXPECT_EQ(vehicle.GetDriver(), nullptr) << "a wreck is not boarded";
    // A wreck someone still drives is not taken away.
    gSent.clear();
    mVardo.mHits.clear();
    cGameActor* other = mWorld.ActivePlayer(1);
    // The removal was only recorded, so the same wreck is still there to be given a driver.
    vehicle.PlaceActorInSeat(other, 0);
    EXPECT_FALSE(Step(command));
    EXPECT_TRUE(mVardo.mHits.empty());
    EXPECT_TRUE(gSent.empty());
    vehicle.RemovePassenger(other, true);
}

TEST_F(AutoVardoVehicleTest, TheWreckTimerSetsTheDrivenVehiclesHealthToZeroAtEighteenHundredFrames) {
    cVehicle& vehicle = MakeVehicle({1.0f, 0.0f, 0.0f});
    vehicle.PlaceActorInSeat(mPlayer, 0);
    Status().mVehicle = &vehicle;
    tActorCommand command;
    // Starts at 1, so it runs 1799 frames and stops one short of the limit.
    for (int32_t frame = 1; frame < AutoVardo::VEHICLE_TEST_FRAMES; ++frame) {
        command.Reset();
        mVardo.Execute(*mPlayer, command);
    }
    EXPECT_EQ(vehicle.GetOwner()->mDurability, 100.0f);
    EXPECT_EQ(mVardo.mVehicleTestFrames, 1799);
    EXPECT_EQ(SentOf(cPlayerEnterExitVehicleBroadcastEvent::TYPE), 0) << "driven, never left";
    command.Reset();
    // Frame 1800. The timer takes the health before the broken-vehicle check runs, so the wreck is
    // made and left within this one call.
    mVardo.Execute(*mPlayer, command);
    EXPECT_EQ(vehicle.GetOwner()->mDurability, 0.0f);
    EXPECT_EQ(mVardo.mVehicleTestFrames, 0);
    EXPECT_EQ(mVardo.mLog.back(), "AutoVardo: Wrecking 'SecurityCart' (vehicle test time expired).\n");
    EXPECT_EQ(command.mType, GOAL_VEHICLE);
    EXPECT_EQ(SentOf(cPlayerEnterExitVehicleBroadcastEvent::TYPE), 1) << "the wreck is left in the same frame";
    // On foot nothing is wrecked (and each spawn restarts the count).
    Status().mVehicle = nullptr;
    vehicle.RemovePassenger(mPlayer, true);
    vehicle.GetOwner()->mDurability = 100.0f;
    // Far outside the boarding radius, so the player stays on foot for the whole second run.
    vehicle.GetOwner()->mTransform->mPosition = COORD3(500.0f, 0.0f, 500.0f);
    // With no known names no spawn succeeds, and the run lasts a full 1800 frames without a new
    // vehicle.
    mVardo.mKnownItems.clear();
    for (int32_t frame = 0; frame < AutoVardo::VEHICLE_TEST_FRAMES; ++frame) {
        command.Reset();
        mVardo.Execute(*mPlayer, command);
    }
    EXPECT_EQ(vehicle.GetOwner()->mDurability, 100.0f);
}

}  // namespace
