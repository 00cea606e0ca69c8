// Slot machines: plays and payouts, the shared screen slots and their owners, the looks by distance and
// state, the money of a smashed machine, the saved byte, the sound banks and the names that make files.
#include "source/common/ai/environmentmanager/slotmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// What the machines asked of the game, in order, with a scripted clock and player.
class cRecordingSlotServices : public cSlotMachineServices {
public:
    // Time moves only when a test changes mNow, so the length of a spin can be checked to a
    // fraction of a second.
    float GetElapsedSeconds(const cDynamicProp&) override { return mNow; }
    // View and listener share one position, so moving mView changes both the look by distance and
    // the loading of sound banks.
    COORD3 GetViewPosition() override { return mView; }
    COORD3 GetListenerPosition() override { return mView; }
    // The answer stays at mMoney whatever is charged, since AwardPlayerMoney only records. A test
    // that wants a poor player sets the field.
    int32_t GetPlayerMoney() override { return mMoney; }
    float GetPlayerHealth() override { return 100.0f; }
    bool IsZovuzirPowerOn() override { return mPower; }
    int32_t GetLocalControllerSlot() override { return mController; }
    int32_t CountGamblingAttributes() override { return mAttributes; }
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override { mMoneyTaken.push_back(amount); }
    // The sign tells the two kinds of drop apart: casino payouts are recorded as positive
    // hundreds, others as negative.
    void PlayMoneyReaction(cDynamicProp&, int32_t hundreds, bool casino) override {
        mDrops.push_back(casino ? hundreds : -hundreds);
    }
    void SetPropNetworkClaim(cDynamicProp&, int32_t, int32_t claim, bool) override { mClaims.push_back(claim); }
    void SendMachineActivate(cGameActor*, cDynamicProp&) override { ++mActivateSent; }
    void LoadPack(const char* name, bool) override { mLog.push_back(std::string("load ") + name); }
    // Screens are numbered from 100 upward in the order they are created, so a log line such as
    // "destroy 101 2" says which of them it concerns.
    int32_t CreateScreen(const char* layout, int32_t viewport) override {
        mLog.push_back(std::string("create ") + layout + " " + std::to_string(viewport));
        return mScreensFail ? -1 : mNextScreen++;
    }
    void ShowScreen(int32_t screen, int32_t layer, int32_t viewport) override {
        mLog.push_back("show " + std::to_string(screen) + " " + std::to_string(layer) + " " + std::to_string(viewport));
    }
    // Values go to a list of their own, so that mLog shows only the order of packs, screens, banks
    // and sounds.
    void SendScreenValue(int32_t screen, uint32_t name, int32_t value) override {
        mValues.push_back({screen, name, value});
    }
    void DestroyScreen(int32_t screen, int32_t layer) override {
        mLog.push_back("destroy " + std::to_string(screen) + " " + std::to_string(layer));
    }
    void WaitForAllDrawsFinished() override { mLog.push_back("wait"); }
    // Both distances are squared: 100 means banks load within 10 units and 400 means 20 units for
    // the ambient bank.
    float GetLoadDistanceSq() override { return 100.0f; }
    float GetAmbientDistanceSq() override { return 400.0f; }
    bool LoadPropAudio(const char* bank, int32_t mode) override {
        mLog.push_back("bank " + std::string(bank) + " " + std::to_string(mode));
        return true;
    }
    void UnloadPropAudio(const char* bank) override { mLog.push_back("unbank " + std::string(bank)); }
    bool IsLocalPlayer(const cGameActor*) override { return mLocal; }
    void PostAudioEvent(const char* asset, const char*, const COORD3&, const char*, int32_t) override {
        mLog.push_back(std::string("audio ") + asset);
    }
    void PlayFrontEndSound(const char* sound) override { mLog.push_back(sound); }

    struct tValue {
        int32_t mScreen;
        uint32_t mName;
        int32_t mValue;
    };
    // Gives the value of the nth send under that name, counting from 0. The name is compared
    // first, so nth counts down only on a match. If there were too few sends the answer is -999.
    int32_t ValueOf(uint32_t name, int32_t nth = 0) const {
        for (const tValue& value : mValues)
            if (value.mName == name && nth-- == 0) return value.mValue;
        return -999;
    }
    // Counts log lines equal to the whole entry, so a different number at the end of a line makes
    // it a different entry.
    int32_t Count(const std::string& entry) const {
        int32_t count = 0;
        for (const std::string& line : mLog) count += line == entry ? 1 : 0;
        return count;
    }

    float mNow = 10.0f;
    COORD3 mView{0.0f, 0.0f, 0.0f};
    int32_t mMoney = 1000;
    bool mPower = true;
    int32_t mController = 0;
    int32_t mAttributes = 0;
    bool mScreensFail = false;
    bool mLocal = true;
    int32_t mNextScreen = 100;
    int32_t mActivateSent = 0;
    std::vector<int32_t> mMoneyTaken, mDrops, mClaims;
    std::vector<std::string> mLog;
    std::vector<tValue> mValues;
};

// The bills of a destroyed prop, recorded beside the machine's own drops (as negative hundreds).
class cRecordingMoneyServices : public cDynamicPropServices {
public:
    // Holds a reference to the list of the other recorder, so drops from both routes stay in one
    // order. That list must outlive this object.
    explicit cRecordingMoneyServices(std::vector<int32_t>& drops) : mDrops(drops) {}
    void PlayMoneyReaction(cDynamicProp&, int32_t money) override { mDrops.push_back(-money); }
    std::vector<int32_t>& mDrops;
};

class SlotMachineTest : public ::testing::Test {
protected:
    // Each test starts with a machine item that costs 100 and pays 250 on its first two plays.
    // Fields of mItem can still be changed before MakeMachine, which reads the item when it builds
    // the prop.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        SetSlotMachineServices(&mServices);
        SetDynamicPropServices(&mMoneyServices);
        // The screen slots are shared by all machines and outlive a single test, so they are
        // emptied here and again in TearDown.
        cSlotMachine::ResetScreenSlots();
        mItem = testsupport::MakeItem<cSlotMachineItem>("slots_lucky");
        mItem->mCost = 100;
        mItem->mPayoutAmount = 250;
        mItem->mPayoutCount = 2;
        mItem->mSlotTheme = 4;
        // The order of these meshes gives the bit numbers in mHiddenMeshes: dynamic 0, static 1,
        // win 2, off 3, logo 4, LOD logo 5 and trim 6. Changing the order breaks the bit patterns
        // in the look test.
        mBuilder.Mesh("slot_screen_dynamicShape", false)
            .Mesh("slot_screen_staticShape", false)
            .Mesh("slot_screen_staticWinShape", false)
            .Mesh("slot_screen_staticOffShape", false)
            .Mesh("slot_logoShape", false)
            .Mesh("LOD_slot_logoShape", false)
            .Mesh("cabinet_trim", false);
        mModel = mBuilder.Build();
    }
    // The borrowed model pointers are cleared first. The manager then goes while the recorders are
    // still installed, so anything its machines ask for while closing reaches a live object. Only
    // after that are the services set back to null.
    void TearDown() override {
        for (cDynamicProp* prop : mProps) prop->mModelInstance = nullptr;
        mManager.reset();
        cSlotMachine::ResetScreenSlots();
        cSlotMachineHuge::ResetHugeScreen();
        SetSlotMachineServices(nullptr);
        SetDynamicPropServices(nullptr);
        cGameObjectFactory::DestroyInstance();
    }
    // Makes a prop at the given place, marks it ready, lends it a model and runs one update. The
    // prop is listed in mProps before its kind is looked at, so TearDown clears its model pointer
    // even when null is returned.
    cSlotMachine* MakeMachine(const COORD3& at = COORD3(1.0f, 2.0f, 3.0f)) {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = "slots";
        params.mPosition = at;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        prop->mTransform->mPosition = at;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mInstances.push_back(std::make_unique<cTransModel>(&mModel));
        prop->mModelInstance = mInstances.back().get();
        mProps.push_back(prop);
        // A huge machine gives null here; the huge tests have their own maker.
        if (prop->GetExtension()->AsSlotMachineHuge() != nullptr) return nullptr;
        cSlotMachine* machine = prop->GetExtension()->AsSlotMachine();
        if (machine != nullptr) machine->Update(0.0f);  // late set-up
        return machine;
    }
    // One play, then the spin's time.
    void Play(cSlotMachine* machine) {
        machine->Activate(nullptr);
        // A spin is still running after 1.2 seconds and over after 1.35, so 1.4 is enough to
        // finish it.
        mServices.mNow += 1.4f;
        machine->Update(0.0f);
    }

    // Order matters here: mServices comes before mMoneyServices, which binds to its list, and
    // mModel before mInstances, which point to it and so must be destroyed first.
    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    cRecordingSlotServices mServices;
    cRecordingMoneyServices mMoneyServices{mServices.mDrops};
    std::unique_ptr<cSlotMachineItem> mItem;
    testsupport::cPropModelBuilder mBuilder;
    cModel mModel;
    std::vector<std::unique_ptr<cTransModel>> mInstances;
    std::vector<cDynamicProp*> mProps;
};

// The machines stand 1 and 9 units from the point asked about. Claiming the near one makes the
// search skip it, claiming both leaves null, and releasing brings the near one back.
TEST_F(SlotMachineTest, AClaimedMachineIsNotOfferedAsTheNearestFreeOne) {
    cSlotMachine* near = MakeMachine(COORD3(1.0f, 0.0f, 0.0f));
    cSlotMachine* far = MakeMachine(COORD3(9.0f, 0.0f, 0.0f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(mManager->FindNearestFreeSlotMachine(COORD3(0.0f, 0.0f, 0.0f)), near);
    EXPECT_TRUE(near->Claim());
    EXPECT_FALSE(near->Claim()) << "a machine is claimed once";
    EXPECT_TRUE(near->IsInUse());
    EXPECT_EQ(mManager->FindNearestFreeSlotMachine(COORD3(0.0f, 0.0f, 0.0f)), far);
    EXPECT_TRUE(far->Claim());
    EXPECT_EQ(mManager->FindNearestFreeSlotMachine(COORD3(0.0f, 0.0f, 0.0f)), nullptr);
    near->ReleaseClaim();
    EXPECT_EQ(mManager->FindNearestFreeSlotMachine(COORD3(0.0f, 0.0f, 0.0f)), near);
}

// Only five bits of the count are kept: 33 becomes 1 and 32 becomes 0, so a machine set to 32
// never pays. Three plays per case show both the paying plays and where they stop.
TEST_F(SlotMachineTest, PaysThePayoutCountOfPlaysTakenModuloThirtyTwo) {
    const struct {
        int32_t mCount;
        int32_t mPaying;
    } cases[] = {{2, 2}, {33, 1}, {32, 0}};
    for (const auto& c : cases) {
        mItem->mPayoutCount = c.mCount;
        cSlotMachine* machine = MakeMachine();
        ASSERT_NE(machine, nullptr);
        // Values and drops are cleared for each case, so the play number can serve as the index
        // into the BeginSpin sends.
        mServices.mValues.clear();
        mServices.mDrops.clear();
        for (int32_t play = 0; play < 3; ++play) Play(machine);
        for (int32_t play = 0; play < 3; ++play)
            EXPECT_EQ(mServices.ValueOf(HashName("BeginSpin"), play), play < c.mPaying ? 1 : 0) << c.mCount;
        EXPECT_EQ(static_cast<int32_t>(mServices.mDrops.size()), c.mPaying) << c.mCount;
        // The charges are not cleared between cases, so their number grows 3, 6, 9; a remainder
        // would mean that a play had been free or charged twice.
        EXPECT_EQ(mServices.mMoneyTaken.size() % 3, 0u) << "every play costs";
    }
    EXPECT_EQ(mServices.mMoneyTaken.back(), -100);
}

// A payout of 250 is 2.5 hundreds and drops as 3. One attribute raises it to 5 and three raise it
// to 13, where seven attributes leave it too. With controller slot -1 the attributes are ignored,
// so three of them still give 3.
TEST_F(SlotMachineTest, PayoutGrowsWithTheGamblingAttributesOnlyForAPlayerWithAController) {
    const struct {
        int32_t mAttributes;
        int32_t mController;
        int32_t mHundreds;
    } cases[] = {{0, 0, 3}, {1, 0, 5}, {3, 0, 13}, {7, 0, 13}, {3, -1, 3}};
    for (const auto& c : cases) {
        mServices.mAttributes = c.mAttributes;
        mServices.mController = c.mController;
        mServices.mDrops.clear();
        cSlotMachine* machine = MakeMachine();
        ASSERT_NE(machine, nullptr);
        Play(machine);
        ASSERT_EQ(mServices.mDrops.size(), 1u);
        EXPECT_EQ(mServices.mDrops[0], c.mHundreds) << c.mAttributes << " " << c.mController;
        // The payout light runs three seconds.
        EXPECT_FLOAT_EQ(machine->GetEffectStopTime(), mServices.mNow + 3.0f);
        // 0.1 seconds past the end, the next update sets the stop time to 0, which means that no
        // light is running.
        mServices.mNow += 3.1f;
        machine->Update(0.0f);
        EXPECT_EQ(machine->GetEffectStopTime(), 0.0f);
    }
}

// Follows one play from start to end: claim, pack, screen, values, charge, and then the closing of
// the screen. The first play of a fresh fixture takes slot 0 and screen 100.
TEST_F(SlotMachineTest, APlayTakesARoundRobinScreenSendsItsValuesAndTearsItDownAfterTheDraws) {
    cSlotMachine* machine = MakeMachine(COORD3(1.5f, -2.0f, 3.25f));
    ASSERT_NE(machine, nullptr);
    machine->Activate(nullptr);
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    ASSERT_EQ(mServices.mClaims.size(), 1u);
    EXPECT_EQ(mServices.mClaims[0], 2);
    EXPECT_EQ(mServices.Count("load slots_lucky"), 1);
    // The layout name is built from the item name, which is why only plain names are allowed to
    // make files.
    EXPECT_EQ(mServices.Count("create em_slot_slots_lucky.txt 23"), 1);
    // The layer is the slot number plus one, so slot 0 shows on layer 1; the test with five
    // machines relies on the same rule.
    EXPECT_EQ(mServices.Count("show 100 1 23"), 1);
    EXPECT_EQ(cSlotMachine::GetNextScreenSlot(), 1);
    EXPECT_EQ(mServices.ValueOf(HashName("SlotTheme")), 4);
    EXPECT_EQ(mServices.ValueOf(HashName("SlotId")), 0);
    // Positions are sent as whole numbers in thousandths: 1.5 becomes 1500 and -2 becomes -2000.
    EXPECT_EQ(mServices.ValueOf(HashName("AudioPosX")), 1500);
    EXPECT_EQ(mServices.ValueOf(HashName("AudioPosY")), -2000);
    EXPECT_EQ(mServices.ValueOf(HashName("AudioPosZ")), 3250);
    EXPECT_EQ(mServices.mMoneyTaken, std::vector<int32_t>{-100});

    // A repeated event while spinning starts nothing and costs nothing.
    machine->Activate(nullptr);
    EXPECT_EQ(mServices.mMoneyTaken.size(), 1u);

    // At 1.2 seconds the spin still runs, and 0.2 more ends it at the next update. The end is
    // noticed only in Update, not when the clock moves.
    mServices.mNow += 1.2f;
    machine->Update(0.0f);
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    mServices.mNow += 0.2f;
    // Cleared just before the update that closes the screen, so the first two lines are the first
    // two steps of closing.
    mServices.mLog.clear();
    machine->Update(0.0f);
    EXPECT_FALSE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    ASSERT_GE(mServices.mLog.size(), 2u);
    // The wait must come before the destroy, since draws already under way may still be using the
    // screen.
    EXPECT_EQ(mServices.mLog[0], "wait");
    EXPECT_EQ(mServices.mLog[1], "destroy 100 1");
    EXPECT_EQ(cSlotMachine::GetSlotScreen(0), -1);
    // The item pays on its first two plays, so this first one ends with the win look.
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::SHOW_WIN));
}

// There are four screen slots for all machines. A fifth play must do without a screen, keep its
// own time, and leave the other four screens alone.
TEST_F(SlotMachineTest, APlayWithoutAScreenEndsOnTimeAndNeverTakesDownAnotherMachinesScreen) {
    cSlotMachine* machines[5];
    for (cSlotMachine*& machine : machines) {
        machine = MakeMachine();
        ASSERT_NE(machine, nullptr);
    }
    // At 10.0 seconds the four machines take slots 0 to 3 in order, which gives them screens 100
    // to 103.
    for (int32_t i = 0; i < 4; ++i) machines[i]->Activate(nullptr);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(cSlotMachine::GetSlotOwner(i), machines[i]);
    // All four slots are taken: the fifth plays, pays and ends without a screen.
    mServices.mNow += 1.0f;
    machines[4]->Activate(nullptr);
    EXPECT_TRUE(machines[4]->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    // SCREEN_ACTIVE says that a play is running, not that a screen is held; OwnsScreen answers
    // that second question.
    EXPECT_FALSE(machines[4]->OwnsScreen());
    EXPECT_EQ(mServices.mMoneyTaken.size(), 5u);
    mServices.mNow += 0.35f;  // the first four are done, the fifth is not
    for (int32_t i = 0; i < 4; ++i) machines[i]->Update(0.0f);
    machines[4]->Update(0.0f);
    EXPECT_TRUE(machines[4]->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    // The fifth machine started at 11.0, so at 12.35 it has run for 1.35 seconds, as long as the
    // others had when they ended.
    mServices.mNow += 1.0f;
    machines[4]->Update(0.0f);
    EXPECT_FALSE(machines[4]->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    // Each of the four screens must be destroyed once on its own layer. If the fifth machine had
    // closed one of them again, the sum would be 5.
    EXPECT_EQ(mServices.Count("destroy 100 1") + mServices.Count("destroy 101 2") + mServices.Count("destroy 102 3") +
                  mServices.Count("destroy 103 4"),
              4);
    EXPECT_EQ(mServices.mDrops.size(), 5u);

    // A machine being destroyed frees only its own slot.
    machines[0]->Activate(nullptr);
    // After four plays the turn has come round to slot 0 again, so the first machine gets the same
    // slot back.
    EXPECT_EQ(cSlotMachine::GetSlotOwner(0), machines[0]);
    // The second machine holds no slot by now, so closing its screen must leave slot 0 with its
    // owner. Only the owner's own call frees it.
    machines[1]->CloseScreen();
    EXPECT_EQ(cSlotMachine::GetSlotOwner(0), machines[0]);
    machines[0]->CloseScreen();
    EXPECT_EQ(cSlotMachine::GetSlotOwner(0), nullptr);
}

// GetHiddenMeshMask names the kinds of mesh to hide, by distance in the low part and by state in
// the rest. RefreshMeshes turns that into one bit per mesh of the model in mHiddenMeshes, so the
// two numbers are not alike.
TEST_F(SlotMachineTest, TheLookFollowsDistanceThenStateAndHidesTheMatchingMeshes) {
    cSlotMachine* machine = MakeMachine(COORD3(15.0f, 0.0f, 0.0f));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetHiddenMeshMask(), 0xE0u | 0xD49u) << "exactly 15 units is near";
    // A viewer at -0.01 is 15.01 units away, just past the near range. Only the distance part
    // changes, from 0xE0 to 0x1C, while the idle part 0xD49 stays.
    mServices.mView = COORD3(-0.01f, 0.0f, 0.0f);
    EXPECT_EQ(machine->GetHiddenMeshMask(), 0x1Cu | 0xD49u);
    mServices.mView = COORD3(0.0f, 0.0f, 0.0f);
    // Idle: the static screen shows, the dynamic, win and off screens and the LOD logo are hidden.
    machine->RefreshMeshes();
    const uint64_t idle = mInstances.back()->mHiddenMeshes;
    EXPECT_EQ(idle, 0b0101101u) << "meshes 0 2 3 5 hidden; the static screen, logo and trim show";
    // What the draw leaves out is what the bits say.
    for (int32_t mesh = 0; mesh < 6; ++mesh)
        EXPECT_EQ(mInstances.back()->IsMeshHidden(mesh), ((idle >> mesh) & 1u) != 0) << "mesh " << mesh;

    machine->Activate(nullptr);
    EXPECT_EQ(machine->GetHiddenMeshMask(), 0xE0u | 0x54Au);
    // The low four bits are the four screens. 1110 leaves bit 0 clear, so the dynamic screen alone
    // shows while the machine spins.
    EXPECT_EQ(mInstances.back()->mHiddenMeshes & 0xF, 0b1110u) << "only the dynamic screen shows";
    mServices.mNow += 2.0f;
    machine->Update(0.0f);
    EXPECT_EQ(machine->GetHiddenMeshMask(), 0xE0u | 0x94Bu) << "the win look after a paying play";

    mItem->mPoweredByZovuzir = true;
    mServices.mPower = false;
    EXPECT_FALSE(machine->CanPlay());
    // The mask is worked out at each call, so it already shows the loss of power here. The model's
    // own bits wait for a refresh.
    EXPECT_EQ(machine->GetHiddenMeshMask(), 0xE0u | 0x593u);
    // The power switch refreshes every machine at once: the off screen shows.
    RefreshSlotMachinePower(*mManager);
    // 0111 hides the dynamic, static and win screens and leaves bit 3, the off screen, clear.
    EXPECT_EQ(mInstances.back()->mHiddenMeshes & 0xF, 0b0111u);
    // The power is still off at this point, and the mask changes from 0x593 to 0xC93, so the
    // broken look goes before the unpowered one.
    machine->SetDisabled(true);
    EXPECT_EQ(machine->GetHiddenMeshMask(), 0xE0u | 0xC93u);
}

// TryActivate only checks and sends the event; Activate, which runs on the event, takes the money.
// Charging in both would make the player pay twice.
TEST_F(SlotMachineTest, TryActivateSendsTheEventOnlyForAPlayableMachineAndComplainsOfTooLittleMoney) {
    cSlotMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    machine->TryActivate(nullptr);
    EXPECT_EQ(mServices.mActivateSent, 1);
    EXPECT_TRUE(mServices.mMoneyTaken.empty()) << "the cost is taken when the event runs";
    // One dollar less than the cost of 100: no second event goes out, and the player hears the
    // error sound.
    mServices.mMoney = 99;
    machine->TryActivate(nullptr);
    EXPECT_EQ(mServices.mActivateSent, 1);
    EXPECT_EQ(mServices.Count("FEError"), 1);
    mServices.mMoney = 1000;
    machine->SetDisabled(true);
    machine->TryActivate(nullptr);
    // Activate refuses a broken machine by itself, since an event can arrive without TryActivate
    // having checked the machine first.
    machine->Activate(nullptr);
    EXPECT_EQ(mServices.mActivateSent, 1);
    EXPECT_TRUE(mServices.mMoneyTaken.empty()) << "a broken machine takes no plays";
}

// Goes through the handler services instead of calling the machine directly, so that the way from
// event to machine is checked too.
TEST_F(SlotMachineTest, TheMachineEventsPlayTheMachineAndSeatAndFreeItsZombie) {
    cSlotMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    cHandlerServices services;
    EXPECT_TRUE(services.IsSlotMachine(machine->GetOwner()));
    EXPECT_TRUE(services.ActivateMachine(machine->GetOwner(), nullptr));
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    // Ends the spin first. Otherwise SCREEN_ACTIVE would still be set from this play, and the
    // check with the seated zombie would mean nothing.
    mServices.mNow += 2.0f;
    machine->Update(0.0f);

    // A seated zombie takes the machine: no play while it sits there, and it goes when the machine breaks.
    testsupport::cLoneZombie zombie;
    services.SeatZombieAtSlotMachine(machine->GetOwner(), &zombie);
    EXPECT_EQ(machine->GetAttachedZombie(), &zombie);
    machine->Update(0.0f);
    // The link runs both ways: the machine knows its zombie, and the zombie points back at the
    // machine's prop. Freeing the machine has to clear both ends.
    EXPECT_EQ(zombie.mSlotMachine, machine->GetOwner());
    machine->Activate(nullptr);
    EXPECT_FALSE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
    services.FreeSlotMachine(machine->GetOwner());
    EXPECT_EQ(machine->GetAttachedZombie(), nullptr);
    EXPECT_EQ(zombie.mSlotMachine, nullptr);
    services.SeatZombieAtSlotMachine(machine->GetOwner(), &zombie);
    machine->SetDisabled(true);
    // Breaking the machine while the zombie sits there leads to its release by the next update,
    // with no call to FreeSlotMachine.
    machine->Update(0.0f);
    EXPECT_EQ(machine->GetAttachedZombie(), nullptr);
}

// Zombie records are reused, so the same address can stand for a different zombie later. The
// machine must notice this and not trust the pointer alone.
TEST_F(SlotMachineTest, AZombieFreedOrReusedWhileSeatedLeavesTheMachineFree) {
    cSlotMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    cHandlerServices services;
    testsupport::cLoneZombie zombie;
    ASSERT_TRUE(machine->AttachZombie(&zombie, true));
    // The record goes back to the pool and is handed out again: the machine no longer holds it.
    zombie.MarkFree();
    // The record is in use again at the same address, so a machine that compared only addresses
    // would still believe its zombie was seated.
    zombie.TakeInUse(0, 0);
    EXPECT_EQ(machine->GetAttachedZombie(), nullptr);
    machine->Update(0.0f);
    // The update after the reuse must not tie the new zombie to a machine where it never sat down.
    EXPECT_EQ(zombie.mSlotMachine, nullptr);
    EXPECT_TRUE(machine->AttachZombie(&zombie, true)) << "the machine is free for the new zombie";
    EXPECT_EQ(machine->GetAttachedZombie(), &zombie);
}

// The drop arrives through the general prop money service, so its three hundreds are recorded as
// -3. Expiring twice still gives one drop, and the machine stays disabled.
TEST_F(SlotMachineTest, ASmashedMachineDropsThreeHundredDollarsOnce) {
    cSlotMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    machine->Expire();
    machine->Expire();
    EXPECT_EQ(mServices.mDrops, std::vector<int32_t>{-3});
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::DISABLED));
}

// Writes one machine and reads the bytes into another with different settings. What arrives must
// come from the bytes, and the flags that are not saved must stay as they were.
TEST_F(SlotMachineTest, TheSavedByteRoundTripsDisabledPayoutsAndTheirSetBitOnly) {
    mItem->mPayoutCount = 5;
    cSlotMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    machine->SetDisabled(true);
    uint8_t area[16] = {};
    cSaveStream writing = cSaveStream::Writing(area, sizeof(area));
    uint32_t cursor = 0;
    ASSERT_TRUE(machine->SerializeChildren(writing, cursor, 0));
    ASSERT_GE(writing.GetPosition(), 1u);
    const uint32_t size = writing.GetPosition();
    // The payouts left sit above two flag bits, disabled and payouts set: 5 x 4 + 2 + 1 = 23. The
    // machine's byte is the last one written.
    EXPECT_EQ(area[size - 1], 5 * 4 + 2 + 1);

    // The copy starts with a payout count of 0, so the 5 found after reading can only have come
    // from the saved byte.
    mItem->mPayoutCount = 0;
    cSlotMachine* copy = MakeMachine();
    ASSERT_NE(copy, nullptr);
    // Taken before the read and compared after it, to show that reading touches only the three
    // saved parts of the flags.
    const uint32_t otherBits =
        copy->GetSlotFlags() & ~(cSlotMachine::DISABLED | cSlotMachine::PAYOUTS_SET | cSlotMachine::PAYOUTS_MASK);
    // The reader gets exactly the bytes that were written, so a read that wanted more than the
    // write produced would run out of data.
    cSaveStream reading = cSaveStream::Reading(area, size);
    cursor = 0;
    ASSERT_TRUE(copy->SerializeChildren(reading, cursor, 0));
    EXPECT_TRUE(copy->HasFlag(cSlotMachine::DISABLED));
    EXPECT_TRUE(copy->HasFlag(cSlotMachine::PAYOUTS_SET));
    EXPECT_EQ(copy->GetPayoutsLeft(), 5);
    EXPECT_EQ(copy->GetSlotFlags() & ~(cSlotMachine::DISABLED | cSlotMachine::PAYOUTS_SET | cSlotMachine::PAYOUTS_MASK),
              otherBits);
}

// A bank loads within 10 units but is dropped only somewhat farther out: at 10.2 it stays and at
// 10.5 it goes. The gap keeps a listener at the border from loading and unloading it over and
// over.
TEST_F(SlotMachineTest, SoundBanksLoadInLowerCaseNearTheListenerWithHysteresis) {
    cStringName audio;
    audio.Set("Slots_Gold", 10);
    mItem->mAudioItemName = &audio;
    cSlotMachine* machine = MakeMachine(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(machine, nullptr);
    machine->GetOwner()->mTransform->mInstanceId = 20;  // in the audio manager's phase 0
    mServices.mLog.clear();
    machine->Update(0.0f);
    // The item's audio name Slots_Gold appears in lower case in both file names. The main bank
    // loads with mode 2 and the one ending in _a with mode 0.
    EXPECT_EQ(mServices.Count("bank fx_slots_gold.big 2"), 1);
    EXPECT_EQ(mServices.Count("bank fx_slots_gold_a.big 0"), 1);
    // Just past the load distance the bank stays; past it by the hysteresis it goes.
    mServices.mView = COORD3(10.2f, 0.0f, 0.0f);
    machine->Update(0.0f);
    EXPECT_EQ(mServices.Count("unbank fx_slots_gold.big"), 0);
    mServices.mView = COORD3(10.5f, 0.0f, 0.0f);
    machine->Update(0.0f);
    EXPECT_EQ(mServices.Count("unbank fx_slots_gold.big"), 1);
    // The ambient bank has its own distance of 20 units, so at 10.5 it stays loaded while the main
    // bank goes.
    EXPECT_TRUE(machine->IsAmbientBankLoaded());
    // The name is a local variable of this test and the item outlives it, so the pointer is
    // cleared before the test returns.
    mItem->mAudioItemName = nullptr;
}

// Item names become parts of file names. Letters, digits, underscore and hyphen pass; an empty
// name, slashes, blanks, dots and percent signs do not.
TEST_F(SlotMachineTest, ItemNamesThatAreNotPlainNamesMakeNoFiles) {
    EXPECT_TRUE(IsSafeSlotFileName("slots_lucky-7"));
    for (const char* bad : {"", "../x", "a/b", "a\\b", "a b", "a%s", "a.b"})
        EXPECT_FALSE(IsSafeSlotFileName(bad)) << bad;
    // A name of exactly SLOT_NAME_MAX characters is still accepted, and one more is refused.
    EXPECT_TRUE(IsSafeSlotFileName(std::string(SLOT_NAME_MAX, 'a').c_str()));
    EXPECT_FALSE(IsSafeSlotFileName(std::string(SLOT_NAME_MAX + 1, 'a').c_str()));

    // The dot makes this name unfit for a file. The machine still plays, only without loading a
    // pack or opening a screen.
    mItem = testsupport::MakeItem<cSlotMachineItem>("bad.name");
    cSlotMachine* machine = MakeMachine();
    ASSERT_NE(machine, nullptr);
    machine->Activate(nullptr);
    EXPECT_EQ(mServices.mLog.size(), 0u) << "no pack, no layout";
    EXPECT_TRUE(machine->HasFlag(cSlotMachine::SCREEN_ACTIVE));
}

// ---- The huge machine ----

class SlotMachineHugeTest : public SlotMachineTest {
protected:
    // A part of that function and cost, set up.
    cSlotMachineHuge* MakePart(int32_t function, int32_t cost = 250) {
        // Each part gets an item of its own, since function and cost differ from part to part. The
        // items stay in mHugeItems until the fixture goes, after the manager has been reset.
        mHugeItems.push_back(testsupport::MakeItem<cSlotMachineHugeItem>("huge_poker"));
        cSlotMachineHugeItem& item = *mHugeItems.back();
        item.mFunction = function;
        item.mCost = cost;
        item.mSlotTheme = 7;
        tDynamicPropParams params;
        params.mItem = &item;
        params.mName = "huge";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        mInstances.push_back(std::make_unique<cTransModel>(&mModel));
        prop->mModelInstance = mInstances.back().get();
        mProps.push_back(prop);
        cSlotMachineHuge* part = prop->GetExtension()->AsSlotMachineHuge();
        // The first update does the late set-up and enters the part in the bank under its function
        // number, so the model has to be in place before it.
        if (part != nullptr) part->Update(0.0f);
        return part;
    }
    // The bank of the test scene's casino state.
    cSlotMachineBank& Bank() { return *GetSlotMachineBank(&mWorld.Scene()); }
    std::vector<std::unique_ptr<cSlotMachineHugeItem>> mHugeItems;
};

// Two roundings meet here: the cost of 250 is held as 2 whole hundreds, so 200 is charged, while
// the screen is sent the full 250 under the name of the button, Spin.
TEST_F(SlotMachineHugeTest, APressChargesWholeHundredsBeforeTheEventAndSendsTheFullCostWithItsButton) {
    cSlotMachineHuge* spin = MakePart(15, 250);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetCostHundreds(), 2);
    EXPECT_EQ(Bank().GetEntry(15), spin);
    // Unlike the small machine, a huge part takes the money here, before the event goes out;
    // Activate then only has to deal with the screen.
    spin->TryActivate(nullptr);
    EXPECT_EQ(mServices.mMoneyTaken, std::vector<int32_t>{-200});
    EXPECT_EQ(mServices.mActivateSent, 1);
    spin->Activate(nullptr);
    EXPECT_EQ(mServices.Count("create em_huge_huge_poker.txt 21"), 1);
    EXPECT_EQ(mServices.Count("show 100 0 21"), 1);
    EXPECT_EQ(mServices.ValueOf(HashName("Spin")), 250);
    EXPECT_EQ(mServices.ValueOf(HashName("SlotTheme")), 7);
    EXPECT_EQ(spin->GetHiddenMeshMask(), 0x809u) << "the part sees the screen on its next frame";
    // The open screen is shared by all parts, and each one takes note of it in its own update.
    // Until then this part keeps its look without a screen, 0x809.
    spin->Update(0.0f);
    EXPECT_EQ(spin->GetHiddenMeshMask(), 0x80Au);

    // A remote press only opens the screen; every part shares it.
    cSlotMachineHuge* deal = MakePart(8, 100);
    ASSERT_NE(deal, nullptr);
    mServices.mLocal = false;
    deal->Activate(nullptr);
    // The player is not local, so no button value is sent, and -999 is the helper's answer for a
    // name that was not found.
    EXPECT_EQ(mServices.ValueOf(HashName("Deal")), -999);
    EXPECT_EQ(mServices.Count("create em_huge_huge_poker.txt 21"), 1);
    deal->Update(0.0f);
    EXPECT_TRUE(deal->HasFlag(cSlotMachineHuge::SCREEN_PRESENT));

    // Too little money drops the press silently.
    mServices.mMoney = 199;
    // The part asks for 2 hundreds and 199 falls one short, so no event goes out. The small
    // machine would play the error sound here.
    spin->TryActivate(nullptr);
    EXPECT_EQ(mServices.mActivateSent, 1);
    EXPECT_EQ(mServices.Count("FEError"), 0);

    mServices.mLog.clear();
    // The log was cleared just before, so its first two lines are the first steps of the reset:
    // again the wait for the draws, then the destroy.
    Bank().ResetAll();
    ASSERT_GE(mServices.mLog.size(), 2u);
    EXPECT_EQ(mServices.mLog[0], "wait");
    EXPECT_EQ(mServices.mLog[1], "destroy 100 0");
    EXPECT_EQ(cSlotMachineHuge::GetHugeScreen(), -1);
}

// The cost in hundreds must fit in eight bits: 25500 gives 255 and passes, 25600 gives 256 and is
// refused. Functions run from 0 to 19, so 20 and 31 have no entry, and a negative cost is refused
// as well.
TEST_F(SlotMachineHugeTest, FunctionsAndCostsOutsideTheBankAndItsEightBitsAreRefused) {
    const struct {
        int32_t mFunction;
        int32_t mCost;
        bool mTaken;
        int32_t mHundreds;
    } cases[] = {{19, 25500, true, 255}, {19, 25600, false, 0}, {19, 30000, false, 0},
                 {20, 100, false, 0},    {31, 100, false, 0},   {2, -100, false, 0}};
    for (const auto& c : cases) {
        cSlotMachineHuge* part = MakePart(c.mFunction, c.mCost);
        // A refused part still exists as an object. It only stays out of the bank, takes no
        // presses and reports a cost of 0.
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->IsRegistered(), c.mTaken) << c.mFunction << " " << c.mCost;
        EXPECT_EQ(part->CanPlay(), c.mTaken) << c.mFunction << " " << c.mCost;
        EXPECT_EQ(part->GetCostHundreds(), c.mHundreds) << c.mFunction << " " << c.mCost;
        // The item's own check must come to the same verdict as the bank, so a bad item is already
        // refused when it is finalised.
        EXPECT_EQ(mHugeItems.back()->Finalise(), c.mTaken) << c.mFunction << " " << c.mCost;
    }
    EXPECT_FALSE(Bank().Configure(20, true, true, 0, 0));
    EXPECT_FALSE(Bank().Configure(-1, true, true, 0, 0));
    // Entry 19 still holds the part from the first case. Its function is now set to 3, yet it
    // stays in entry 19, so the entry number and the function can differ from here on.
    EXPECT_TRUE(Bank().Configure(19, false, false, 3, 77));
    cSlotMachineHuge* configured = Bank().GetEntry(19);
    ASSERT_NE(configured, nullptr);
    EXPECT_FALSE(configured->CanPlay());
    EXPECT_EQ(configured->GetCostHundreds(), 0);
    EXPECT_EQ(configured->GetFunction(), 3);
    EXPECT_EQ(configured->GetDisplayName(), 77);
    EXPECT_EQ(configured->GetHiddenMeshMask(), 0xBu) << "the off screen of a part that takes no presses";
}

// Both parts are put into the same busy state. The part with function 1 can still be played and
// makes the attract sound, while the one with function 14 does neither.
TEST_F(SlotMachineHugeTest, OnlyTheAttractPartIsAlwaysEnabledAndPlaysTheAttractSound) {
    cStringName audio;
    audio.Set("HugePoker");
    cSlotMachineHuge* attract = MakePart(1);
    cSlotMachineHuge* bet = MakePart(14);
    ASSERT_NE(attract, nullptr);
    ASSERT_NE(bet, nullptr);
    for (auto& item : mHugeItems)
        if (item) item->mAudioItemName = &audio;
    for (cSlotMachineHuge* part : {attract, bet}) {
        part->GetOwner()->mTransform->mFlag |= SLOT_FLAG_BUSY;
        part->GetOwner()->GetDynamicTransform()->mFlag3 |= SLOT_FLAG3_MESH_REFRESH;
        part->Update(0.0f);
    }
    EXPECT_TRUE(attract->CanPlay());
    EXPECT_FALSE(bet->CanPlay());
    mServices.mLog.clear();
    // Two seconds are enough for the sound to be due. The clock does not move again before the
    // second update, which must therefore stay silent.
    mServices.mNow += 2.0f;
    attract->Update(0.0f);
    bet->Update(0.0f);
    EXPECT_EQ(mServices.Count("audio HugePokerAttract"), 1);
    attract->Update(0.0f);
    EXPECT_EQ(mServices.Count("audio HugePokerAttract"), 1) << "not again within the time gap";
    // The name is local to this test while the items live until the fixture goes, so none of them
    // may keep pointing to it.
    for (auto& item : mHugeItems)
        if (item) item->mAudioItemName = nullptr;
}

// The machine is made of many props but is smashed as one: the part that was hit pays and plays
// the sounds, and the break is passed on to the others.
TEST_F(SlotMachineHugeTest, SmashingAnyPartDropsFiveHundredOnceAndBreaksEveryPart) {
    cSlotMachineHuge* screen = MakePart(1);
    cSlotMachineHuge* hit = MakePart(9);
    cSlotMachineHuge* stand = MakePart(10);
    ASSERT_TRUE(screen && hit && stand);
    hit->Expire();
    hit->Expire();
    // Five hundreds, recorded as negative because they come through the general prop money
    // service.
    EXPECT_EQ(mServices.mDrops, std::vector<int32_t>{-5});
    EXPECT_EQ(mServices.Count("audio EconomyUniqueDestruction"), 1);
    EXPECT_EQ(mServices.Count("audio SlotEnter"), 1);
    for (cSlotMachineHuge* part : {screen, hit, stand}) {
        EXPECT_TRUE(part->HasFlag(cSlotMachineHuge::DESTROYED));
        EXPECT_EQ(part->GetHiddenMeshMask(), 0x803u);
    }
    // This part was broken along with the one that was hit, so its own expiry comes too late to
    // drop anything.
    screen->Expire();
    EXPECT_EQ(mServices.mDrops, std::vector<int32_t>{-5}) << "the other parts drop nothing";
}

// Function 0 is an ordinary entry, not a sign for none, so a part with that number must be taken
// out of the bank like any other.
TEST_F(SlotMachineHugeTest, APartLeavesTheBankWhateverItsFunction) {
    cSlotMachineHuge* zero = MakePart(0);
    cSlotMachineHuge* seven = MakePart(7);
    ASSERT_TRUE(zero && seven);
    EXPECT_EQ(Bank().GetEntry(0), zero);
    for (cSlotMachineHuge* part : {zero, seven}) {
        cDynamicProp* prop = part->GetOwner();
        prop->mModelInstance = nullptr;
        // The prop is about to be destroyed, and TearDown writes to each prop in mProps, so it has
        // to leave the list first.
        mProps.erase(std::find(mProps.begin(), mProps.end(), prop));
        ASSERT_TRUE(mManager->DestroyProp(prop->GetSlot()));
    }
    EXPECT_EQ(Bank().GetEntry(0), nullptr);
    EXPECT_EQ(Bank().GetEntry(7), nullptr);
    Bank().DestroyAll();  // touches no freed part
}

// The bank reopens the machine's one screen, from the first part in slot order, only while a machine
// was in use and no screen is open; the casino state's Init forgets every part and the flag.
TEST_F(SlotMachineHugeTest, TheBankReopensOneScreenWhileActiveAndItsInitEmptiesIt) {
    cSlotMachineHuge* hold = MakePart(3);
    cSlotMachineHuge* deal = MakePart(8);
    ASSERT_TRUE(hold && deal);
    cCasinoState* casino = mWorld.Scene().GetAIManager()->GetCasinoState();
    ASSERT_NE(casino, nullptr);
    cSlotMachineBank& bank = casino->GetBank();
    EXPECT_EQ(&bank, GetSlotMachineBank(&mWorld.Scene())) << "the scene's one bank";
    EXPECT_EQ(bank.GetEntry(3), hold);
    // The flag stands for a machine in use. With it off, ReopenScreens does nothing, although two
    // parts are in the bank.
    bank.SetFlag(false);
    bank.ReopenScreens();
    EXPECT_EQ(mServices.Count("create em_huge_huge_poker.txt 21"), 0) << "no machine in use";
    bank.SetFlag(true);
    bank.ReopenScreens();
    EXPECT_EQ(mServices.Count("create em_huge_huge_poker.txt 21"), 1);
    // A huge screen is open after the call before, so the second call must not create another.
    bank.ReopenScreens();
    EXPECT_EQ(mServices.Count("create em_huge_huge_poker.txt 21"), 1) << "a screen is open already";

    // Init only makes the bank forget its parts. The props live on in the manager, and TearDown
    // still clears their model pointers.
    casino->Init();
    EXPECT_FALSE(bank.GetFlag());
    for (int32_t slot = 0; slot < cSlotMachineBank::NUM_ENTRIES; ++slot) EXPECT_EQ(bank.GetEntry(slot), nullptr) << slot;
}

// A part whose scene has no casino state has no bank: it takes no entry, takes no presses and its
// break touches no other scene's parts.
TEST_F(SlotMachineHugeTest, APartWithoutACasinoStateStaysOutOfEveryBank) {
    cSlotMachineHuge* scened = MakePart(9);
    ASSERT_NE(scened, nullptr);
    // A manager built without a scene gives its props no way to a casino state, and so none to a
    // bank.
    cEnvironmentManager alone(nullptr);
    mHugeItems.push_back(testsupport::MakeItem<cSlotMachineHugeItem>("huge_poker"));
    mHugeItems.back()->mFunction = 10;
    tDynamicPropParams params;
    params.mItem = mHugeItems.back().get();
    params.mName = "huge";
    cDynamicProp* prop = alone.CreateDynamicProp(params);
    ASSERT_TRUE(prop != nullptr && prop->GetExtension() != nullptr);
    cTransModel instance(&mModel);
    prop->mModelInstance = &instance;
    cSlotMachineHuge* part = prop->GetExtension()->AsSlotMachineHuge();
    ASSERT_NE(part, nullptr);
    // The late set-up runs here as in MakePart, but it finds no bank to enter.
    part->Update(0.0f);
    EXPECT_FALSE(part->IsRegistered());
    EXPECT_FALSE(part->CanPlay());
    EXPECT_EQ(Bank().GetEntry(10), nullptr);
    // Breaking the lone part must not reach the part with function 9 in the test scene's bank, as
    // it would if the bank were shared by all scenes.
    part->Expire();
    EXPECT_FALSE(scened->HasFlag(cSlotMachineHuge::DESTROYED));
    // The instance is a local variable destroyed before the manager that holds the prop, so the
    // pointer is cleared while both still exist.
    prop->mModelInstance = nullptr;
}

}  // namespace
