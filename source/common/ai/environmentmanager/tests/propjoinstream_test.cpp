// The props' join stream: an empty world's layout, a round trip from a host scene to a fresh manager
// in a second scene, what stays out of the stream, the holder records, the id queues, values that
// do not fit and short streams refused, the checksum's sum and its mismatch.
#include "source/common/ai/environmentmanager/propjoinstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

// Checks the stream that brings a joining machine up to date with the host's props, first piece by
// piece and then as a whole between two scenes. The stream holds two volume counts and a prop
// count with their records, then a checksum over the states, then the id queues of players 0 and
// 1. The same serialise functions write and read, depending on the stream's mode, and a cursor
// passed along marks the position. While reading, events are handed to a world object that makes
// the props, so each prop exists before its state arrives. Corrupted and shortened buffers show
// where reading stops and what has changed by then.
class PropJoinStreamTest : public ::testing::Test {
protected:
    gametest::cGameWorld mWorld;
    cEnvironmentManager mHost{&mWorld.Scene()};
    cEnvironmentManager mJoining{&mWorld.Scene()};
};

// The layout an empty world writes: three zero counts, the checksum of nothing and the two queues.
uint32_t WriteEmptyWorld(cEnvironmentManager& manager, std::vector<uint8_t>& buffer) {
    cAIMemoryStream stream(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    uint32_t cursor = 0;
    int32_t zero = 0;
    cPropStateChecksum checksum;
    EXPECT_TRUE(SerialiseJoinCount(stream, cursor, zero, MAX_JOIN_VOLUMES));
    EXPECT_TRUE(SerialiseJoinCount(stream, cursor, zero, MAX_JOIN_VOLUMES));
    EXPECT_TRUE(SerialiseJoinCount(stream, cursor, zero, MAX_JOIN_PROPS));
    EXPECT_TRUE(SerialiseJoinChecksum(stream, cursor, checksum.mHash));
    EXPECT_TRUE(SerialiseJoinQueues(manager, stream, cursor));
    return cursor;
}

TEST_F(PropJoinStreamTest, AnEmptyWorldWritesThreeZeroCountsANullChecksumAndTwoQueues) {
    // The filler is not zero, so the zero bytes checked below must really have been written.
    std::vector<uint8_t> buffer(4096, 0xAB);
    const uint32_t size = WriteEmptyWorld(mHost, buffer);
    EXPECT_EQ(JOIN_QUEUE_BYTES, 692u);
    // Three counts of 4 bytes, the 8-byte checksum and two queues of 692 make 1404 bytes. A queue
    // is front, back and next number at 4 bytes each, followed by 170 entries of 4: 12 + 680.
    EXPECT_EQ(size, 12u + 8u + 2u * JOIN_QUEUE_BYTES);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], 0) << i;
    // The manager's whole stream is exactly that.
    mHost.Init();
    // A different filler from the first buffer, so bytes that neither writer touched could not
    // compare equal.
    std::vector<uint8_t> whole(4096, 0xCD);
    cAIMemoryStream stream(whole.data(), static_cast<uint32_t>(whole.size()), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(mHost.Serialise(&stream, &cursor, 0));
    EXPECT_EQ(cursor, size);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + size, buffer.begin()));
    // The mark has to be down again after the call, or game objects would go on believing that a
    // stream is running.
    EXPECT_EQ(mHost.mSerialising, 0);
}

TEST_F(PropJoinStreamTest, GameObjectsSeeTheManagerSerialisingOnlyDuringTheCall) {
    cDynamicProp* crate = testsupport::MakeNamedProp(mHost, "Crate", COORD3());
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(IsPropSerialising(*crate));
    mHost.mSerialising = 1;
    EXPECT_TRUE(IsPropSerialising(*crate));
    // The mark belongs to one manager: a prop of the joining manager does not see the host's.
    EXPECT_FALSE(IsPropSerialising(*testsupport::MakeNamedProp(mJoining, "Crate", COORD3())));
    mHost.mSerialising = 0;
}

TEST_F(PropJoinStreamTest, APlayerWeaponTellsTheCategoryItBreaksInto) {
    // The factory has to exist before the props are made, since it supplies the extension that a
    // weapon item gives its prop.
    cGameObjectFactory::CreateInstance();
    auto weaponItem = testsupport::MakeItem<cPlayerWeaponItem>("Bat");
    auto crateItem = testsupport::MakeItem<cPhysicsItem>("Crate");
    tDynamicPropParams params;
    params.mItem = weaponItem.get();
    cDynamicProp* bat = mHost.CreateDynamicProp(params);
    params.mItem = crateItem.get();
    cDynamicProp* crate = mHost.CreateDynamicProp(params);
    ASSERT_TRUE(bat != nullptr && crate != nullptr);
    ASSERT_NE(bat->GetExtension(), nullptr);
    cPlayerWeapon* weapon = bat->GetExtension()->AsPlayerWeapon();
    ASSERT_NE(weapon, nullptr);
    cPropJoinWorld world(mHost);
    // -1 means no category. The weapon answers so until one is set, and the crate, which is no
    // weapon, keeps answering so.
    EXPECT_EQ(world.GetBreakableSpawnCategory(*bat), -1);
    weapon->SetBreakableCategory(7);
    EXPECT_EQ(world.GetBreakableSpawnCategory(*bat), 7);
    EXPECT_EQ(world.GetBreakableSpawnCategory(*crate), -1);
    // The items are locals of this test while the manager belongs to the fixture, so the props
    // have to go before the items and the factory do.
    mHost.DestroyAllObjects();
    cGameObjectFactory::DestroyInstance();
}

TEST_F(PropJoinStreamTest, TheQueuesOfPlayersZeroAndOneTravelToAFreshManager) {
    // Gives the two sides something to differ in: player 0's counter reaches 20, players 0 and 1
    // have one released id each, and player 2's counter reaches 3 but must not travel.
    for (int32_t i = 0; i < 20; ++i) mHost.AllocateDynamicInstanceId(0);
    mHost.InstanceIDRecycleQueuePush((0 << 13) | 5);
    mHost.InstanceIDRecycleQueuePush((1 << 13) | 9);
    for (int32_t i = 0; i < 3; ++i) mHost.AllocateDynamicInstanceId(2);
    // Exactly the size of two queues, so a third one would have no room.
    std::vector<uint8_t> buffer(2 * JOIN_QUEUE_BYTES);
    uint32_t cursor = 0;
    cAIMemoryStream writer(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    ASSERT_TRUE(SerialiseJoinQueues(mHost, writer, cursor));
    EXPECT_EQ(cursor, 2 * JOIN_QUEUE_BYTES);

    cursor = 0;
    // A second stream over the same bytes, now in reading mode; the position is in the cursor,
    // which was set back to 0.
    cAIMemoryStream reader(buffer.data(), static_cast<uint32_t>(buffer.size()), true);
    ASSERT_TRUE(SerialiseJoinQueues(mJoining, reader, cursor));
    for (int32_t player : {0, 1}) {
        EXPECT_EQ(mJoining.GetNextRawInstanceId(player), mHost.GetNextRawInstanceId(player)) << player;
        EXPECT_EQ(mJoining.GetRecycleBackIndex(player), mHost.GetRecycleBackIndex(player)) << player;
        EXPECT_EQ(mJoining.GetRecycleEntry(player, 0), mHost.GetRecycleEntry(player, 0)) << player;
    }
    EXPECT_EQ(mJoining.GetNextRawInstanceId(2), 0);  // players 2 and 3 stay as they were
}

TEST_F(PropJoinStreamTest, AQueueThatDoesNotFitOrEndsEarlyChangesNothing) {
    // Leaves the written counter at 1, so a reader that still shows 0 has taken nothing over.
    mHost.AllocateDynamicInstanceId(0);
    std::vector<uint8_t> buffer(2 * JOIN_QUEUE_BYTES);
    uint32_t cursor = 0;
    cAIMemoryStream writer(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
    ASSERT_TRUE(SerialiseJoinQueues(mHost, writer, cursor));
    // Offsets into player 0's queue: 0 is the front index, 4 the back index, 8 the next number and
    // 12 + 4 * 17 the entry in slot 17. The value 0xFFFFFFFF reads back as -1.
    const struct {
        uint32_t mOffset;
        uint32_t mValue;
    } corruptions[] = {{0, 170}, {0, 0xFFFFFFFF}, {4, 200}, {8, 8192}, {12 + 4 * 17, 9000}};
    for (const auto& c : corruptions) {
        std::vector<uint8_t> bad = buffer;
        // Overwrites one 32-bit field, low byte first: 8192 becomes the bytes 0, 0x20, 0, 0.
        for (int32_t b = 0; b < 4; ++b) bad[c.mOffset + b] = static_cast<uint8_t>(c.mValue >> (8 * b));
        cEnvironmentManager fresh(&mWorld.Scene());
        cursor = 0;
        cAIMemoryStream reader(bad.data(), static_cast<uint32_t>(bad.size()), true);
        EXPECT_FALSE(SerialiseJoinQueues(fresh, reader, cursor)) << c.mOffset;
        // Even a bad entry, which lies behind a good counter, must leave the counter alone, so a
        // queue is checked completely before it is applied.
        EXPECT_EQ(fresh.GetNextRawInstanceId(0), 0) << c.mOffset;
    }
    cEnvironmentManager fresh(&mWorld.Scene());
    cursor = 0;
    // 792 bytes hold player 0's 692 and the first 100 of player 1's. Queues are applied one at a
    // time, so the first has taken effect when the second fails.
    cAIMemoryStream shortReader(buffer.data(), JOIN_QUEUE_BYTES + 100, true);
    EXPECT_FALSE(SerialiseJoinQueues(fresh, shortReader, cursor));
    EXPECT_EQ(fresh.GetNextRawInstanceId(0), 1);  // player 0's whole queue came first
    EXPECT_LE(cursor, JOIN_QUEUE_BYTES + 100);
}

TEST_F(PropJoinStreamTest, CountsAboveTheSlotsAreRefused) {
    // One number tried against two limits: 76 is too many volumes but still a possible number of
    // props.
    uint8_t bytes[4] = {0x4C, 0, 0, 0};  // 76
    uint32_t cursor = 0;
    int32_t count = -7;
    cAIMemoryStream reader(bytes, sizeof(bytes), true);
    EXPECT_FALSE(SerialiseJoinCount(reader, cursor, count, MAX_JOIN_VOLUMES));
    // A refused count leaves the caller's variable as it was.
    EXPECT_EQ(count, -7);
    cursor = 0;
    EXPECT_TRUE(SerialiseJoinCount(reader, cursor, count, MAX_JOIN_PROPS));
    EXPECT_EQ(count, 76);
}

TEST_F(PropJoinStreamTest, TheChecksumSumsSignExtendedHashesAndAMismatchFails) {
    uint8_t a[3] = {1, 2, 3};
    uint8_t b[5] = {9, 8, 7, 6, 5};
    cPropStateChecksum checksum;
    uint32_t cursor = 0;
    checksum.SerializeBlock(cursor, a, sizeof(a), 0);
    checksum.SerializeBlock(cursor, b, sizeof(b), 0);
    // The 32-bit hashes are widened with their sign before they are added: a hash of 0x80000000
    // adds 0xFFFFFFFF80000000. Adding them as unsigned numbers would give another sum whenever a
    // top bit is set.
    const uint64_t expected = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(HashDataCrc(a, 3)))) +
                              static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(HashDataCrc(b, 5))));
    EXPECT_EQ(checksum.mHash, expected);

    uint8_t stored[8] = {};
    cursor = 0;
    cAIMemoryStream writer(stored, sizeof(stored), false);
    ASSERT_TRUE(SerialiseJoinChecksum(writer, cursor, checksum.mHash));
    EXPECT_EQ(stored[0], static_cast<uint8_t>(checksum.mHash));  // low word first
    cursor = 0;
    cAIMemoryStream reader(stored, sizeof(stored), true);
    // When reading, the last argument is the sum the reader worked out itself; the stored one is
    // compared with it.
    EXPECT_TRUE(SerialiseJoinChecksum(reader, cursor, checksum.mHash));
    testsupport::cAssertRecorder::Clear();
    cursor = 0;
    // One off is enough to fail, and the failure also raises an assert, which is taken out of the
    // recorder afterwards.
    EXPECT_FALSE(SerialiseJoinChecksum(reader, cursor, checksum.mHash + 1));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Error in prop serialization."));
    testsupport::cAssertRecorder::Clear();
}

// ---- A host scene and a joining scene ----

constexpr int32_t ZOMBIE_INDEX = 5;
constexpr uint32_t ACTION_HASH = 0x1234u;

// What the events name resolves through the scene's own environment manager.
class cJoinReferences : public cEventReferences {
public:
    // Null without a manager, for an unknown id and for a prop that is not dynamic; the type is
    // checked before the cast.
    cDynamicProp* GetPropByInstanceId(int32_t id) override {
        cProp* prop = mEnvironment != nullptr ? mEnvironment->GetPropByInstanceId(id) : nullptr;
        return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
    }
    int32_t GetPropInstanceId(const cDynamicProp* prop) override { return prop->GetInstanceId(); }
    cZombieInfo* GetZombieInfo(int32_t index) override { return index == ZOMBIE_INDEX ? &mZombie : nullptr; }
    // Anything but the one known zombie, null included, becomes 0xFFFF, which GetZombieInfo turns
    // back into null. A hold without a zombie can therefore travel too.
    int32_t GetZombieIndex(const cZombieInfo* zombie) override { return zombie == &mZombie ? ZOMBIE_INDEX : 0xFFFF; }
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override { return mEnvironment->GetTriggerVolume(slot); }
    int32_t GetTriggerVolumeSlot(const cTriggerVolumeProp* volume) override { return volume->mIndex; }
    cMissionAction* FindMissionObjectByHash(uint32_t hash) override { return hash == ACTION_HASH ? Action() : nullptr; }
    // 0 stands for no known action, and looking 0 up gives null again.
    uint32_t GetMissionObjectHash(const cMissionAction* object) override {
        return object == Action() ? ACTION_HASH : 0;
    }
    // Both machines list the same item objects, so the name found on the joining side leads to the
    // very item the host used.
    cBaseItem* FindItemDefinition(const char* name) override {
        for (cPhysicsItem* item : mItems)
            if (std::strcmp(item->GetName(), name) == 0) return item;
        return nullptr;
    }
    const char* GetItemDefinitionName(const cBaseItem* item) override { return item->GetName(); }
    // An address that serves as an identity. There is no mission action behind it, so it may be
    // compared and passed on but not used as an object.
    cMissionAction* Action() { return reinterpret_cast<cMissionAction*>(&mActionStorage); }

    cEnvironmentManager* mEnvironment = nullptr;
    testsupport::cLoneZombie mZombie;
    std::vector<cPhysicsItem*> mItems;
    int32_t mActionStorage = 0;
};

// The host marks what its props and volumes are; the joining side makes props from the creation
// events it is handed, as their handler would, and keeps what else it was handed.
class cTestJoinWorld : public cPropJoinWorld {
public:
    cTestJoinWorld(cEnvironmentManager& environment, cJoinReferences& references)
        : cPropJoinWorld(environment), mReferences(references) {}
    // The marks are plain pointers set by a test. While one is null, no prop or volume matches it
    // and the answer is no.
    bool IsDebris(const cDynamicProp& prop) override { return &prop == mDebris; }
    cMissionAction* GetMissionAction(const cTriggerVolumeProp& volume) override {
        return &volume == mActionVolume ? mReferences.Action() : nullptr;
    }
    cZombieInfo* GetHolderZombie(const cDynamicProp& prop) override {
        return &prop == mHeldByZombie ? &mReferences.mZombie : nullptr;
    }
    cGameActor* GetHolderActor(const cDynamicProp& prop) override {
        // Like the mission action, this address just says that some actor holds the prop; no actor
        // stands behind it.
        return &prop == mHeldByActor ? reinterpret_cast<cGameActor*>(&mActorStorage) : nullptr;
    }
    // Plays the part of the event handlers and records types in order of arrival. Creation
    // requests are carried out at once, since the holder and state records that follow in the
    // stream look for the prop. Volume events are recorded but create nothing.
    void Dispatch(cBroadcastEvent& event, int32_t) override {
        // Events read from the stream concern the joining machine alone; sending them on would
        // repeat the creation elsewhere.
        EXPECT_EQ(event.mRoutingMode, BROADCAST_LOCAL_ONLY);
        mDispatched.push_back(event.mBroadcastType);
        if (event.mBroadcastType == cPropCreationRequestBroadcastEvent::TYPE) {
            const auto& request = static_cast<const cPropCreationRequestBroadcastEvent&>(event);
            mRequests.push_back(request);
            tDynamicPropParams params;
            params.mName = "joined";
            params.mPosition = request.mParams.mPosition;
            params.mItem = request.mParams.mItemDefinition;
            const int32_t id = request.mParams.mInstanceId;
            // Splits the id into its owner and its low 13 bits and claims it, so that the joining
            // side uses the host's id instead of picking one of its own.
            params.mInstanceId = GetEnvironment().AllocateInstanceId(GetPropInstanceIdOwner(id), id & 0x1FFF);
            GetEnvironment().CreateDynamicProp(params);
        } else if (event.mBroadcastType == cZombieInteractWithObjectBroadcastEvent::TYPE) {
            const auto& interaction = static_cast<const cZombieInteractWithObjectBroadcastEvent&>(event);
            mInteractions.push_back({interaction.mZombie, interaction.mProp});
        } else if (event.mBroadcastType == cTriggerVolumeCreationBroadcastEvent::TYPE) {
            const auto& creation = static_cast<const cTriggerVolumeCreationBroadcastEvent&>(event);
            mCreatedVolumes.push_back(creation.mName);
            mCreatedActions.push_back(creation.mMissionAction);
        } else if (event.mBroadcastType == cTriggerVolumeActionBroadcastEvent::TYPE) {
            mActionVolumes.push_back(static_cast<const cTriggerVolumeActionBroadcastEvent&>(event).mTriggerVolume);
        }
    }
    void Yield() override {
        ++mYields;
        // The base class still has to run, since its yield is what pumps the online layer.
        cPropJoinWorld::Yield();
    }

    cJoinReferences& mReferences;
    const cDynamicProp* mDebris = nullptr;
    const cDynamicProp* mHeldByZombie = nullptr;
    const cDynamicProp* mHeldByActor = nullptr;
    const cTriggerVolumeProp* mActionVolume = nullptr;
    int32_t mActorStorage = 0;
    std::vector<int32_t> mDispatched;
    std::vector<cPropCreationRequestBroadcastEvent> mRequests;
    std::vector<std::pair<cZombieInfo*, cDynamicProp*>> mInteractions;
    std::vector<std::string> mCreatedVolumes;
    std::vector<cMissionAction*> mCreatedActions;
    std::vector<cTriggerVolumeProp*> mActionVolumes;
    int32_t mYields = 0;
};

// Sets up a host and a joining scene, each with its own manager, references and world, and offers
// Write and Read to carry the stream between them. The items are shared. Work on a manager runs
// inside As, so that it happens as the machine concerned.
class PropJoinRoundTripTest : public ::testing::Test {
protected:
    using cSession = gametest::cTwoSceneSession;
    void SetUp() override {
        // Comes first, since props made from items need the factory, and goes last in TearDown.
        cGameObjectFactory::CreateInstance();
        for (const char* name : {"crate", "VardoWalkieTalkie", "fe_watch"}) {
            mItems.push_back(std::make_unique<cPhysicsItem>());
            mItems.back()->SetName(name, static_cast<int32_t>(std::strlen(name)));
        }
        for (int32_t machine : {cSession::HOST, cSession::CLIENT}) {
            mSession.As(machine, [&] {
                mEnvironments[machine] = std::make_unique<cEnvironmentManager>(&mSession.Scene(machine));
                mEnvironments[machine]->Init();
                mReferences[machine].mEnvironment = mEnvironments[machine].get();
                for (const auto& item : mItems) mReferences[machine].mItems.push_back(item.get());
                // Events find their references through the scene, so this has to be in place
                // before the first Write or Read.
                mSession.Scene(machine).SetEventReferences(&mReferences[machine]);
            });
            mWorlds[machine] = std::make_unique<cTestJoinWorld>(*mEnvironments[machine], mReferences[machine]);
        }
    }
    void TearDown() override {
        for (int32_t machine : {cSession::HOST, cSession::CLIENT})
            mSession.As(machine, [&] {
                // The manager goes while its scene still has the references; these are then taken
                // off, because they belong to the fixture.
                mEnvironments[machine].reset();
                mSession.Scene(machine).SetEventReferences(nullptr);
            });
        cGameObjectFactory::DestroyInstance();
    }
    // Takes the id from the owner's counter, so the calls of a test decide the raw numbers: the
    // first prop of an owner gets 0, the next one 1.
    cDynamicProp* HostProp(const char* item, int32_t owner, const COORD3& at) {
        tDynamicPropParams params;
        params.mName = item;
        params.mPosition = at;
        for (const auto& candidate : mItems)
            if (std::strcmp(candidate->GetName(), item) == 0) params.mItem = candidate.get();
        params.mInstanceId = Host().AllocateDynamicInstanceId(owner);
        return Host().CreateDynamicProp(params);
    }
    cEnvironmentManager& Host() { return *mEnvironments[cSession::HOST]; }
    cEnvironmentManager& Joining() { return *mEnvironments[cSession::CLIENT]; }
    cTestJoinWorld& HostWorld() { return *mWorlds[cSession::HOST]; }
    cTestJoinWorld& JoiningWorld() { return *mWorlds[cSession::CLIENT]; }
    // Writes into a generous 64 KB and then trims to what was used. Read relies on that when it
    // compares its cursor with the size, and so do the tests that count back from the end.
    uint32_t Write(std::vector<uint8_t>& buffer) {
        buffer.assign(64 * 1024, 0);
        uint32_t cursor = 0;
        mSession.As(cSession::HOST, [&] {
            cAIMemoryStream stream(buffer.data(), static_cast<uint32_t>(buffer.size()), false);
            EXPECT_TRUE(SerialisePropJoinStream(HostWorld(), stream, cursor, 0));
        });
        buffer.resize(cursor);
        return cursor;
    }
    bool Read(std::vector<uint8_t>& buffer) {
        bool result = false;
        mSession.As(cSession::CLIENT, [&] {
            cAIMemoryStream stream(buffer.data(), static_cast<uint32_t>(buffer.size()), true);
            uint32_t cursor = 0;
            result = SerialisePropJoinStream(JoiningWorld(), stream, cursor, 0);
            // Just a successful read has to use up the buffer exactly; a refused one may stop
            // anywhere.
            if (result) {
                EXPECT_EQ(cursor, buffer.size());
            }
        });
        return result;
    }

    cSession mSession;
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::unique_ptr<cEnvironmentManager> mEnvironments[2];
    // Indexed by machine, like the managers and the worlds.
    cJoinReferences mReferences[2];
    std::unique_ptr<cTestJoinWorld> mWorlds[2];
};

TEST_F(PropJoinRoundTripTest, TheHostsPropsVolumesHoldersStatesAndQueuesReachTheJoiningScene) {
    cDynamicProp* crate = HostProp("crate", 0, {1.0f, 2.0f, 3.0f});
    cDynamicProp* radio = HostProp("VardoWalkieTalkie", 1, {4.0f, 0.0f, 0.0f});
    cDynamicProp* watch = HostProp("fe_watch", 0, {5.0f, 0.0f, 0.0f});
    cDynamicProp* shared = HostProp("crate", PROP_SHARED_OWNER, {6.0f, 0.0f, 0.0f});
    cDynamicProp* local = HostProp("crate", 0, {7.0f, 0.0f, 0.0f});
    cDynamicProp* localCopy = HostProp("crate", 0, {8.0f, 0.0f, 0.0f});
    cDynamicProp* debris = HostProp("crate", 0, {9.0f, 0.0f, 0.0f});
    ASSERT_TRUE(crate && radio && watch && shared && local && localCopy && debris);
    // Either of these two flags keeps a prop at home, so each gets a prop of its own.
    local->mTransform->mFlag2 |= 0x200000u;
    localCopy->mTransform->mFlag2 |= 0x2000000u;
    // Debris is kept out by the world's answer and not by a flag. The two holds are of different
    // kinds: one by a zombie, one by an actor that has no zombie index.
    HostWorld().mDebris = debris;
    HostWorld().mHeldByZombie = crate;
    HostWorld().mHeldByActor = radio;
    // Values that differ from the defaults, spread over flags, attribute, reaction and distance,
    // so that a field left out of the stream would show up below.
    crate->mTransform->mFlag |= 0x2u | 0x1000000u;
    crate->mTransform->mFlag2 |= 0x8000000u;
    crate->mAttribute = 77;
    crate->mReaction = 12;  // money travels in the prop's state
    crate->mTransform->mVisibleDistance = 42.0f;
    // A volume with a mission action travels as its creation, the other as its state.
    int32_t actionSlot = -1, otherSlot = -1;
    cTriggerVolume definitions[2];
    mSession.As(cSession::HOST, [&] {
        actionSlot = Host().RegisterTriggerVolume(&definitions[0], {1.0f, 1.0f, 1.0f}, nullptr);
        otherSlot = Host().RegisterTriggerVolume(&definitions[1], {2.0f, 2.0f, 2.0f}, nullptr);
    });
    ASSERT_EQ(actionSlot, 0);
    ASSERT_EQ(otherSlot, 1);
    HostWorld().mActionVolume = Host().GetTriggerVolume(actionSlot);
    // The creation event carries the volume's name, which is how the test recognises it on the
    // other side.
    Host().GetTriggerVolume(actionSlot)->mName.Set("tv_action");
    // Player 1's counter is now 2, though one prop of that player exists. The joining side's claim
    // for the radio takes its counter just to 1, so the equality at the end needs the queue from
    // the stream.
    Host().AllocateDynamicInstanceId(1);  // player 1's queue moved on

    std::vector<uint8_t> buffer;
    Write(buffer);
    ASSERT_TRUE(Read(buffer));

    cTestJoinWorld& joining = JoiningWorld();
    EXPECT_EQ(joining.mCreatedVolumes, std::vector<std::string>{"tv_action"});
    ASSERT_EQ(joining.mCreatedActions.size(), 1u);
    // The host's action has a different address; the hash has to lead to the joining side's own.
    EXPECT_EQ(joining.mCreatedActions[0], mReferences[cSession::CLIENT].Action());
    EXPECT_EQ(joining.mActionVolumes.size(), 1u);  // the joining scene has no volume in that slot yet
    // Three props travel, in slot order; the shared, local and debris props stay behind.
    ASSERT_EQ(joining.mRequests.size(), 3u);
    // One yield for each prop that travels, none for those left behind.
    EXPECT_EQ(joining.mYields, 3);
    // Each yield pumps the joining scene's online layer once.
    cOnlineAI* online = mSession.Scene(cSession::CLIENT).GetAIManager()->GetOnlineAI();
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->GetPumpCount(), 3);
    const cPropCreationRequestBroadcastEvent& first = joining.mRequests[0];
    EXPECT_EQ(first.mParams.mInstanceId, crate->GetInstanceId());
    EXPECT_EQ(first.mParams.mPosition, (COORD3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(first.mParams.mItemDefinition, mItems[0].get());
    // The mask leaves out bits 4 to 9; one of them, 0x20, is checked by itself further down.
    EXPECT_EQ(first.mParams.mFlags & 0xFFFFu & ~0x3F0u, 0x2u | 0x4000u);
    EXPECT_EQ(first.mParams.mFlags & 0x10000u, 0x10000u);
    EXPECT_EQ(first.mAttribute, 77);
    EXPECT_FLOAT_EQ(first.mVisibleDistance, 42.0f);
    EXPECT_EQ(first.mOpCode, 0);
    EXPECT_EQ(first.mParams.mFlags & 0x20u, 0u);  // no sub type from the streamed definitions
    // The watch has the same owner as the crate, so the 2 follows from the item and not from the
    // player.
    EXPECT_EQ(joining.mRequests[1].mOpCode, 2);
    EXPECT_EQ(joining.mRequests[2].mOpCode, 2);
    // The zombie's hold names the zombie; the actor's names none but keeps its record.
    ASSERT_EQ(joining.mInteractions.size(), 2u);
    // The joining side's own zombie, found by index 5, and not the host's object.
    EXPECT_EQ(joining.mInteractions[0].first, &mReferences[cSession::CLIENT].mZombie);
    cProp* joinedCrate = Joining().GetPropByInstanceId(crate->GetInstanceId());
    ASSERT_NE(joinedCrate, nullptr);
    EXPECT_EQ(joining.mInteractions[0].second, joinedCrate);
    EXPECT_EQ(joining.mInteractions[1].first, nullptr);
    // Compares the low ten bits, where the 12 set on the host has to arrive.
    EXPECT_EQ(static_cast<cDynamicProp*>(joinedCrate)->mReaction & 0x3FFu, 12u);
    // Two volume events come first. Each prop's creation, 17, then comes before its hold, 82: the
    // crate and the radio have one, the watch has none.
    EXPECT_EQ(joining.mDispatched, (std::vector<int32_t>{117, 116, 17, 82, 17, 82, 17}));
    EXPECT_EQ(Joining().GetNextRawInstanceId(1), Host().GetNextRawInstanceId(1));
    // Player 0's counter has passed the raw numbers of the props left behind, but no prop was made
    // for them.
    EXPECT_EQ(Joining().GetPropByInstanceId(shared->GetInstanceId()), nullptr);
}

TEST_F(PropJoinRoundTripTest, AStateThatDiffersAssertsOnceAndFails) {
    cDynamicProp* crate = HostProp("crate", 0, {1.0f, 0.0f, 0.0f});
    // A reaction other than 0 gives the prop a state of its own to add to the sum.
    crate->mReaction = 3;
    std::vector<uint8_t> buffer;
    Write(buffer);
    // The last 8 bytes before the queues are the checksum: a different sum is a different world.
    buffer[buffer.size() - 2 * JOIN_QUEUE_BYTES - 8] ^= 0x1;
    // Emptied right before the read, so that the count of one covers this read alone.
    testsupport::cAssertRecorder::Clear();
    EXPECT_FALSE(Read(buffer));
    // The records themselves are intact, so reading gets as far as the sum, and the mismatch is
    // reported once and not per prop.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Error in prop serialization."));
    testsupport::cAssertRecorder::Clear();
}

TEST_F(PropJoinRoundTripTest, AReaderStopsAtTheFirstFailure) {
    HostProp("crate", 0, {1.0f, 0.0f, 0.0f});
    HostProp("crate", 0, {2.0f, 0.0f, 0.0f});
    std::vector<uint8_t> buffer;
    Write(buffer);
    // The first prop's event claims another type: nothing after it is read or dispatched.
    std::vector<uint8_t> wrongType = buffer;
    // Bytes 0 to 11 are the three counts, so the first event starts at 12 with its type. 17
    // becomes 18.
    wrongType[12] = 18;
    EXPECT_FALSE(Read(wrongType));
    // The three reads share one joining world and its list keeps growing, so it has to be empty
    // here and hold a single 17 after the next read.
    EXPECT_TRUE(JoiningWorld().mDispatched.empty());
    // A holder byte other than 0 or 1 is refused after its prop was made.
    std::vector<uint8_t> badHolder = buffer;
    // The event's length stands at 16, low byte first, and its contents start at 20. The holder
    // byte follows them directly, at 20 plus the length.
    const uint32_t firstEventLength = badHolder[16] | badHolder[17] << 8;
    badHolder[20 + firstEventLength] = 7;
    EXPECT_FALSE(Read(badHolder));
    // The single 17 is the first prop's creation; the second prop is never reached.
    EXPECT_EQ(JoiningWorld().mDispatched, std::vector<int32_t>{17});
    // A stream cut inside the props ends there.
    std::vector<uint8_t> cut(buffer.begin(), buffer.begin() + 30);
    // 30 bytes end ten bytes into the contents of the first event.
    EXPECT_FALSE(Read(cut));
}

// A prop that is held, or whose game object was made attached, travels with the attached flag.
TEST(PropJoinWorldTest, AHeldOrAttachedPropTravelsWithTheAttachedFlag) {
    // The factory is one shared instance. The test makes it if there is none and takes down just
    // what it made, so a factory set up elsewhere survives.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    {
        gametest::cGameWorld world;
        // The inner block ends the lives of the manager, its props and the item before the factory
        // is destroyed.
        cEnvironmentManager environment(&world.Scene());
        auto item = testsupport::MakeItem<cPortableItem>("Bottle");
        tDynamicPropParams params;
        params.mItem = item.get();
        cDynamicProp* plain = environment.CreateDynamicProp(params);
        cDynamicProp* held = environment.CreateDynamicProp(params);
        cDynamicProp* attached = environment.CreateDynamicProp(params);
        ASSERT_TRUE(plain && held && attached);
        ASSERT_TRUE(plain->GetExtension() && held->GetExtension() && attached->GetExtension());
        cGameActor holder(nullptr);
        // The hold is set directly in the parent link, with no pick-up action; the flag on the
        // next prop covers the other way to be attached, without any parent.
        held->GetExtension()->mParentLink.mParent.SetActor(&holder);
        attached->GetExtension()->mStateFlags |= cDynamicPropExtension::STATE_ATTACHED;
        cPropJoinWorld join(environment);
        // The same item gives no extra flag here, so the flag comes from being held or attached
        // and not from the item.
        EXPECT_EQ(join.GetExtraCreationFlags(*plain), 0u);
        EXPECT_EQ(join.GetExtraCreationFlags(*held), JOIN_CREATION_ATTACHED);
        EXPECT_EQ(join.GetExtraCreationFlags(*attached), JOIN_CREATION_ATTACHED);
        // The holder was declared after the manager and so is destroyed before it. Without this
        // the prop would still link to an actor that is gone when the manager takes its props
        // down.
        held->GetExtension()->mParentLink.mParent.Clear();
    }
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

}  // namespace
