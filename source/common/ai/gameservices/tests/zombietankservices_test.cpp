// The zombie tank in a started game scene with nothing faked: its hose event from the driving machine
// switches the real tank's hose and posts its sounds through the audio manager, an event from anyone
// else is refused, and over the two-scene loopback the host's hose reaches the peer's tank alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/zombietank.h"
#include "source/common/ai/gameservices/zombietankservices.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "tools/renderdata/renderdata.h"

namespace {

using gametest::cTwoSceneSession;
// Drives zombie tanks made by the environment manager from a test item, first in one world and
// then over a host and client session. Hose events are either handed straight to the registered
// handler through Deliver or sent and pumped through the session, and the tanks' hose state and
// the named audio posts show whether they were accepted. The remaining tests cover grabbing
// zombies and cutting them. The tests share process-wide instances (object factory, item manager,
// audio manager, session client, render singleton), so what they install there is taken out again.
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

// Answers null for a null prop, for a prop without an extension and for an extension of another
// kind, so one check on the result also covers a prop that was never made.
cZombieTank* TankOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsZombieTank() : nullptr;
}

// Copies the names in index order, so they stay valid after the audio manager is cleared. The
// count may run past the posts that are kept, so the loop is bounded by both.
std::vector<std::string> NamedPosts() {
    std::vector<std::string> names;
    const cAudioManager& audio = cAudioManager::Instance();
    for (int32_t i = 0; i < audio.GetNamedPostCount() && i < cAudioManager::NUM_KEPT_POSTS; ++i)
        if (const cAudioManager::tNamedPost* post = audio.GetNamedPost(i)) names.push_back(post->mName);
    return names;
}

// The handler of the event's type, as if the event had come from that player's machine.
void Deliver(gametest::cGameWorld& world, cBroadcastEvent& event, int32_t sender) {
    // The sender has to be in the header before the handler runs, because that is what the handler
    // compares with the tank's driver.
    event.StampHeader(sender, 0);
    tBroadcastMessage envelope;
    // The event type travels in the upper part of the flags word, above TYPE_SHIFT, so the
    // envelope agrees with the event it carries.
    envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
    // The handler is called directly, without a queue, so its effect can be checked as soon as
    // Deliver returns.
    world.Broadcasts().GetHandler(event.mBroadcastType)(&world.Scene(), envelope, &event);
}

// Makes the zombie tank item known to the item manager and sees to it that an object factory
// exists, which is what lets the tests create tanks by item or by name.
class ZombieTankServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A factory may already exist. Remembering who made it keeps TearDown from destroying one
        // that this fixture did not create.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mItem = testsupport::MakeItem<cZombieTankItem>("ZombieTank");
        mItems.AddTopLevel(mItem.get());
        cItemManager::SetInstance(&mItems);
        cAudioManager::Instance().ClearNamedPosts();
    }
    void TearDown() override {
        cAudioManager::Instance().ClearNamedPosts();
        // The item manager holds a pointer to mItems, a member of this fixture, so it has to be
        // cleared before the fixture is destroyed.
        cItemManager::SetInstance(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }

    bool mOwnFactory = false;
    // Declared before mItems, which only borrows the item, so the item is destroyed after the list
    // that refers to it.
    std::unique_ptr<cZombieTankItem> mItem;
    testsupport::cBorrowedItems mItems;
};

TEST_F(ZombieTankServicesTest, TheDriversHoseEventSwitchesTheRealTanksHoseAndPostsItsSounds) {
    gametest::cGameWorld world;
    cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mItem = mItem.get();
    params.mInstanceId = MakePropInstanceId(0, 1);
    cDynamicProp* prop = environment.CreateDynamicProp(params);
    cZombieTank* tank = TankOf(prop);
    ASSERT_NE(tank, nullptr) << "the item makes a zombie tank";
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    cPlayerActor driver(&world.Scene(), 0, 0);
    // The passenger on board becomes the driver. Being player 0, he makes sender 0 the only one
    // whose hose events count in this test.
    tank->AddPassenger(&driver);
    ASSERT_EQ(tank->GetDriverPlayer(), 0);

    cDynamicPropBitfieldBroadcastEvent hose(cZombieTank::HOSE_EVENT);
    hose.Set(prop, true);
    // The refused event comes first, while the hose is off and no sound has been posted, so either
    // change would be visible.
    Deliver(world, hose, 1);
    EXPECT_FALSE(tank->mHoseOn) << "player 1 does not drive";
    EXPECT_TRUE(NamedPosts().empty());
    Deliver(world, hose, 0);
    EXPECT_TRUE(tank->mHoseOn);
    hose.Set(prop, false);
    Deliver(world, hose, 0);
    EXPECT_FALSE(tank->mHoseOn);
    // The whole list is compared: one start and one stop in that order, which also shows that the
    // refused event posted nothing.
    EXPECT_EQ(NamedPosts(), (std::vector<std::string>{"MgIcegrinderSprayStart", "MgIcegrinderSprayStop"}));
    // The driver is a local declared after the world, so he is destroyed first; he has to leave
    // the tank, and the tank the environment, before that.
    tank->RemovePassenger(&driver, true);
    environment.DestroyPropByPointer(prop);
}

TEST_F(ZombieTankServicesTest, TheHostsHoseReachesThePeersTankAndAPeerWhoDoesNotDriveIsRefused) {
    // Held by pointer so that the session can be ended at a chosen point, after both machines have
    // destroyed their props.
    auto session = std::make_unique<cTwoSceneSession>();
    cP2PClient client;
    client.SetReady(true);
    // This hands out the address of a local, so it is set back to null before the test ends.
    SetActiveSessionClient(&client);
    auto environment = [&](int32_t machine) -> cEnvironmentManager& {
        return *session->Scene(machine).GetAIManager()->GetEnvironmentManager();
    };
    int32_t id = -1;
    session->As(HOST, [&] {
        tPropSpawnRequest request;
        request.Set("ZombieTank", COORD3(0.0f, 0.0f, 0.0f), tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
        // The returned id is -1 when the spawn fails; otherwise the same id finds the tank on both
        // machines.
        id = environment(HOST).RequestSpawnProp(request, __FILE__, __LINE__);
    });
    ASSERT_NE(id, -1);
    // Carries the spawn to the client, whose environment has no such tank until then.
    session->Pump();
    // Indexed by HOST and CLIENT, so the order of the two entries matters.
    cDynamicProp* props[2] = {environment(HOST).GetDynamicPropByInstanceId(id),
                              environment(CLIENT).GetDynamicPropByInstanceId(id)};
    ASSERT_NE(TankOf(props[HOST]), nullptr);
    ASSERT_NE(TankOf(props[CLIENT]), nullptr) << "the peer made the host's tank";
    for (cDynamicProp* prop : props) ASSERT_NE(prop->mControl, nullptr);
    // Only the owner bits are compared, since the machines need to agree on who owns the tank and
    // not on the rest of the control word.
    ASSERT_EQ(*props[CLIENT]->mControl & CONTROL_OWNER_BITS, *props[HOST]->mControl & CONTROL_OWNER_BITS);

    // The tank is the host's: its hose goes on on both machines.
    cDynamicPropBitfieldBroadcastEvent on(cZombieTank::HOSE_EVENT);
    on.Set(props[HOST], true);
    session->Send(HOST, on);
    session->Pump();
    EXPECT_TRUE(TankOf(props[HOST])->mHoseOn);
    EXPECT_TRUE(TankOf(props[CLIENT])->mHoseOn);

    // The peer's player does not drive it: its hose event changes neither tank.
    cDynamicPropBitfieldBroadcastEvent off(cZombieTank::HOSE_EVENT);
    // Asks for off while both hoses are on, so an event wrongly accepted on either machine would
    // show as a change.
    session->As(CLIENT, [&] { off.Set(props[CLIENT], false); });
    session->Send(CLIENT, off);
    session->Pump();
    EXPECT_TRUE(TankOf(props[HOST])->mHoseOn) << "refused from a player who does not drive";
    EXPECT_TRUE(TankOf(props[CLIENT])->mHoseOn);

    // The order matters: the session client goes first, then each machine destroys its own
    // objects, and only then does the session end. The fixture's item and factory are still there
    // meanwhile, as TearDown runs later.
    SetActiveSessionClient(nullptr);
    for (int32_t machine : {HOST, CLIENT}) session->As(machine, [&] { environment(machine).DestroyAllObjects(); });
    session.reset();
}

// The grinder's cut reaches the zombie's own plane cut over its skeleton and pose: the zombie keeps one
// clip record, overwritten frame by frame.
// The grinder marks its zombie in the zombie's own priority record, so the zombie manager keeps it
// updating, and a second grab of a marked or freed zombie is refused.
TEST_F(ZombieTankServicesTest, AGrabbedZombieIsKeptUpdatingAndAFreedOneIsNotTaken) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    // The pools have to be ready before CreateZombie is called, or there would be nothing to hand
    // out.
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 0));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    cZombieInfo* zombie = zombies.CreateZombie(request);
    cZombieInfo* freed = zombies.CreateZombie(request);
    ASSERT_NE(zombie, nullptr);
    ASSERT_NE(freed, nullptr);
    cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
    tDynamicPropParams params;
    params.mItem = mItem.get();
    params.mInstanceId = MakePropInstanceId(0, 1);
    cDynamicProp* prop = environment.CreateDynamicProp(params);
    cZombieTank* tank = TankOf(prop);
    ASSERT_NE(tank, nullptr);
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    cPlayerActor driver(&world.Scene(), 0, 0);
    tank->AddPassenger(&driver);
    ASSERT_NE(zombie->GetPriorityCalcInfo(), nullptr);
    // Checked before the grab, so that finding the bit set afterwards proves the grab raised it.
    EXPECT_FALSE(zombie->GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::BURNING));
    ASSERT_TRUE(tank->ReceiveGrab(0, zombie));
    EXPECT_TRUE(zombie->GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::BURNING));
    // The grab must add its bit to the flags word and not overwrite it: losing IN_USE would make a
    // zombie in play look unused.
    EXPECT_TRUE(zombie->GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::IN_USE)) << "the rest of the word kept";
    tZombiePriorityCalcInfo* freedCalc = freed->GetPriorityCalcInfo();
    ASSERT_NE(freedCalc, nullptr);
    // Raised by hand to imitate a zombie being given back; the zombie is still allocated, so the
    // bit is taken off again after the refusal.
    freedCalc->Set(tZombiePriorityCalcInfo::FREE, true);
    EXPECT_FALSE(tank->ReceiveGrab(0, freed)) << "a freed zombie is taken already";
    freedCalc->Set(tZombiePriorityCalcInfo::FREE, false);
    tank->RemovePassenger(&driver, true);
    environment.DestroyPropByPointer(prop);
}

// Calls the tank service's cut directly, so it needs no tank, driver or item and does without the
// fixture.
TEST(ZombieTankSlicing, TheGrindersCutStoresTheZombiesClipRecordAndOverwritesIt) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cSubmitRender::Instance().Clear();
    renderdata::tBytes image;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &image));
    const int32_t model =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* skeleton = cSubmitRender::Instance().CreateModelInstance(model);
    ASSERT_NE(skeleton, nullptr);
    zombies.GetAnimManager()->SetSkeleton(skeleton);
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies, 0));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    cZombieInfo* zombie = zombies.CreateZombie(request);
    ASSERT_NE(zombie, nullptr);
    zombie->SetUpdating(true, &world.Scene());
    zombie->SetRendered(true);
    // The cut works over the pose as well as the skeleton, so the buffer has to exist before
    // SliceZombie is called.
    ASSERT_NE(zombie->AcquirePoseBuffer(), nullptr);
    cGameZombieTankServices services;
    services.SliceZombie(*zombie, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 0.001f);
    const int32_t handle = zombie->GetClipInfoHandle();
    // A negative handle means that the zombie has no clip record, so it must not be used for the
    // lookup below.
    ASSERT_GE(handle, 0);
    const tClipInfoRecord* record = zombies.GetClipInfoManager()->FindRecord(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mOwner, zombie);
    EXPECT_EQ(record->mMode, 1u);
    // The second cut moves the first vector by 0.1 along z. The handle staying the same and the
    // count staying at 1 show that the record was reused, so cutting every frame does not use up
    // more of them.
    services.SliceZombie(*zombie, COORD3(0.0f, 1.0f, 0.1f), COORD3(0.0f, 0.0f, 1.0f), 0.001f);
    EXPECT_EQ(zombie->GetClipInfoHandle(), handle);
    EXPECT_EQ(zombies.GetClipInfoManager()->GetCount(), 1);
    zombie->SetUpdating(false, &world.Scene());
    zombie->SetRendered(false);
    // The manager must drop its pointer before the skeleton is deleted, and the model instance
    // goes before the render singleton is cleared.
    zombies.GetAnimManager()->SetSkeleton(nullptr);
    delete skeleton;
    cSubmitRender::Instance().Clear();
}

}  // namespace
