// The environment manager's lookups and sweeps over its slots, the debris limiter, and the item class
// queries prop code decides by.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/staticprop.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cTestGameObject;
using testsupport::MakeItem;

// Stands in for the game side of the environment manager. The queries answer from fields that a
// test fills in, and the kill and release calls are logged by slot so a test can check which props
// were touched and in what order.
class cLookupEnvironment : public cEnvironmentManager {
public:
    explicit cLookupEnvironment(cScene* scene = nullptr) : cEnvironmentManager(scene) {}
    cPropDefManager* GetStreamedPropTable() const override { return mStreamed; }
    bool IsSlotMachineInUse(const cDynamicPropExtension& machine) const override { return &machine == mBusy; }
    // Only logs the call and does not pass it on, so a killed prop stays in its slot and a test
    // can still read it afterwards.
    void KillProp(cDynamicProp* prop, float delay, bool, bool) override { mKilled.push_back({prop->GetSlot(), delay}); }
    void ReleaseAttachment(eAttachmentRelease kind, const cGameActor* actor, cDynamicProp& prop) override {
        // The call is logged and then handed to the base class, so the parent link is really
        // dropped and a second sweep sees only what is still held.
        mReleased.push_back({kind, prop.GetSlot()});
        (void)actor;
        cEnvironmentManager::ReleaseAttachment(kind, actor, prop);
    }
    // The first pair naming the prop wins, and -1 means that no zombie holds it.
    int32_t GetHoldingZombieId(const cDynamicProp& prop) const override {
        for (const auto& [held, zombie] : mZombieHolders)
            if (held == &prop) return zombie;
        return -1;
    }
    // The three pointer fields and pairs below are borrowed. Whatever a test puts here has to
    // outlive the calls that read it, or be set back to null first.
    std::vector<std::pair<const cDynamicProp*, int32_t>> mZombieHolders;
    cPropDefManager* mStreamed = nullptr;
    const cDynamicPropExtension* mBusy = nullptr;
    std::vector<std::pair<int32_t, float>> mKilled;
    std::vector<std::pair<int32_t, int32_t>> mReleased;
};

class PropLookupTest : public ::testing::Test {
protected:
    void SetUp() override { cAssertRecorder::Clear(); }
    // Game objects attached by a test are mostly locals of its body and are gone by the time this
    // runs, while mManager is a fixture member and is destroyed later. Detaching them here keeps
    // the manager from being torn down with pointers to dead objects.
    void TearDown() override {
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager.GetPropInSlot(slot))) prop->SetExtension(nullptr);
        cAssertRecorder::Clear();
    }
    // Makes a prop in a free slot. When an item is given, the name argument is ignored and null is
    // passed, so the prop takes its name from the item; otherwise the prop has a name but no
    // definition. Slots are handed out in creation order from 0, which the tests on scan order
    // rely on.
    cDynamicProp* Make(const cBaseItem* item = nullptr, const char* name = "Crate", COORD3 at = {0, 0, 0}) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item != nullptr ? nullptr : name;
        params.mPosition = at;
        cDynamicProp* prop = mManager.CreateDynamicProp(params);
        // The position is also written straight into the transform, so the distance tests measure
        // from exactly these coordinates, including those that sit right on a boundary.
        prop->mTransform->mPosition = at;
        return prop;
    }
    // Fills every slot with props far from the origin.
    void Fill() {
        while (mManager.GetFreeSlotTop() >= 0) Make(nullptr, "Crate", {1000, 1000, 1000});
    }
    // Built without a scene. Tests that need the scene's clock or actors build a game world and a
    // manager of their own instead.
    cLookupEnvironment mManager;
};

TEST_F(PropLookupTest, InstanceIdsWithBitThirtyGoToTheStreamedTableOnly) {
    cPropDefManager streamed;
    mManager.mStreamed = &streamed;
    cDynamicProp* slotted = Make();
    cDynamicProp* other = Make();
    // The first registration gets index 0, and the id is that index with bit 30 set: 0x40000000 |
    // 0.
    const int32_t streamedId = streamed.Register(other, nullptr, 0, -1);
    ASSERT_EQ(streamedId, 0x40000000);
    // A slot holding the same low bits is never the answer.
    slotted->mTransform->mInstanceId = 0;
    other->mTransform->mInstanceId = 0x40000000;
    EXPECT_EQ(mManager.GetPropByInstanceId(streamedId), other);
    EXPECT_EQ(mManager.GetPropByInstanceId(0x40000000 | 7), nullptr);
    // An index past the streamed table, as a peer's event could name, finds nothing.
    EXPECT_EQ(mManager.GetPropByInstanceId(0x40000000 | 0x3FFFFFFF), nullptr);
    EXPECT_EQ(mManager.GetPropByInstanceId(0), slotted);
    // As a bit pattern -1 has bit 30 set too, but it must still find nothing.
    EXPECT_EQ(mManager.GetPropByInstanceId(-1), nullptr);
    // Without a streamed table the lookup gives up on such an id. It does not fall back to the
    // slots, where the masked value 0 would match the first prop.
    mManager.mStreamed = nullptr;
    EXPECT_EQ(mManager.GetPropByInstanceId(streamedId), nullptr);
    // Both ends of the slot range are checked: the last slot is 2047, so 2048 is the first index
    // past it.
    EXPECT_EQ(mManager.GetPropInSlot(-1), nullptr);
    EXPECT_EQ(mManager.GetPropInSlot(2048), nullptr);
}

// A save or a peer may name any id as a child: a streamed static prop is not one and hangs nowhere.
TEST_F(PropLookupTest, AChildListNamingAStaticPropAttachesNothing) {
    gametest::cGameWorld world;
    cPropDefManager streamed;
    mManager.mStreamed = &streamed;
    tPropTransform record;
    cStaticProp still(&world.Scene(), &record);
    const uint32_t id = static_cast<uint32_t>(streamed.Register(&still, nullptr, 0, -1));
    // Proves that the id does resolve to the static prop, so the empty child slots at the end come
    // from its being refused as a child and not from a failed lookup.
    ASSERT_EQ(mManager.GetPropByInstanceId(static_cast<int32_t>(id)), &still);
    cDynamicProp* owner = Make();
    cTestGameObject object(owner, GAMEOBJECT_NONE, 2);
    owner->SetExtension(&object);
    // The id goes in low byte first, so 0x40000000 is stored as 00 00 00 40. The whole record is 1
    // + 4 + 4 = 9 bytes.
    uint8_t bytes[] = {1, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24), 3, 0, 0, 0};
    cAIMemoryStream stream(bytes, sizeof(bytes), true);
    uint32_t cursor = 0;
    EXPECT_TRUE(object.SerializeChildren(stream, cursor, 0));
    // The refused child's bytes are still consumed in full, so data that follows it in a longer
    // stream would be read from the right place.
    EXPECT_EQ(cursor, sizeof(bytes));
    for (const tParentLink& slot : object.mSlots) EXPECT_EQ(slot.mChild.GetProp(), nullptr);
    // The game object and the streamed table are locals that die before mManager does, so both
    // pointers are taken back here.
    owner->SetExtension(nullptr);
    mManager.mStreamed = nullptr;
}

TEST_F(PropLookupTest, NameLookupsTellThePropsNameFromItsDefinitionsName) {
    auto drill = MakeItem<cFoodItem>("PowerDrill");
    cDynamicProp* named = Make(nullptr, "PowerDrill");
    cDynamicProp* fromItem = Make(drill.get());
    // The prop made from the item carries the item's name too, so the own-name lookup finds the first.
    EXPECT_EQ(mManager.FindPropByNameString2("PowerDrill"), named);
    // The prop in the lower slot was made without an item and so has no definition to match. It is
    // passed over although its own name is the same.
    EXPECT_EQ(mManager.FindPropByNameString("PowerDrill"), fromItem);
    EXPECT_EQ(mManager.FindPropByDefinitionHash(HashName("Nothing")), nullptr);
    EXPECT_EQ(mManager.FindPropByNameString(nullptr), nullptr);

    // preferUnflagged: the first match without FLAG2 bit 25, else the last match.
    cDynamicProp* first = Make(nullptr, "Keg");
    cDynamicProp* second = Make(nullptr, "Keg");
    // With only the first one flagged the two modes differ: the plain search still returns it,
    // while the preferring search moves on to the second.
    first->mTransform->mFlag2 |= 0x2000000;
    EXPECT_EQ(mManager.FindPropByNameHash(HashName("Keg"), false), first);
    EXPECT_EQ(mManager.FindPropByNameHash(HashName("Keg"), true), second);
    // Now no match is preferred, and the fallback is the last match rather than the first one that
    // the plain search returns.
    second->mTransform->mFlag2 |= 0x2000000;
    EXPECT_EQ(mManager.FindPropByNameHash(HashName("Keg"), true), second);
    EXPECT_EQ(mManager.FindPropByNameHash(HashName("Nope"), true), nullptr);
}

// Starting at 2000, a hundred slots are 2000 to 2047 (48 of them) and then 0 to 51 (52 of them).
// Slot 52 is also inside the box but lies one past the end of the sweep, so four props are found
// and the last slot examined is 51.
TEST_F(PropLookupTest, BoxSweepExaminesAHundredSlotsWrappingAndStopsAtTheCount) {
    // All slots are filled far away first, so only the five props moved next can fall inside the
    // box.
    Fill();
    for (int32_t slot : {2000, 2047, 0, 51, 52}) mManager.GetPropInSlot(slot)->mTransform->mPosition = {1, 1, 1};
    // The minimum corner comes first and then the maximum. The moved props stand exactly on the
    // maximum corner, so they would be missed if the upper bounds were exclusive.
    const float box[6] = {0, 0, 0, 1, 1, 1};  // bounds inclusive
    cDynamicProp* found[8] = {};
    int32_t last = -1;
    EXPECT_EQ(mManager.FindPropsInBox(box, 2000, 8, found, &last), 4);
    EXPECT_EQ(last, 51);
    EXPECT_EQ(found[0]->GetSlot(), 2000);
    EXPECT_EQ(found[3]->GetSlot(), 51);
    // The count reached stops the sweep at the slot of the last find.
    EXPECT_EQ(mManager.FindPropsInBox(box, 2000, 2, found, &last), 2);
    EXPECT_EQ(last, 2047);
    // A negative start does not index outside the slots.
    EXPECT_EQ(mManager.FindPropsInBox(box, -5, 8, found, &last), 3);
    EXPECT_EQ(last, 99);
}

// The search is not a true nearest search: it walks the slots in order, keeps the best so far and
// stops as soon as one is close enough. The creation order of far, near, nearer is therefore what
// decides the results below.
TEST_F(PropLookupTest, NearestFreeSlotMachineStopsWhenNearEnough) {
    cDynamicProp* far = Make(nullptr, "Slot", {3, 0, 0});
    cDynamicProp* near = Make(nullptr, "Slot", {1, 0, 0});
    cDynamicProp* nearer = Make(nullptr, "Slot", {0.5f, 0, 0});
    // This prop stands right at the search point, but its game object is a door, so it must not
    // win by distance.
    cDynamicProp* plain = Make(nullptr, "Crate", {0, 0, 0});
    cTestGameObject farMachine(far, GAMEOBJECT_SLOT_MACHINE), nearMachine(near, GAMEOBJECT_SLOT_MACHINE),
        nearerMachine(nearer, GAMEOBJECT_SLOT_MACHINE), crate(plain, GAMEOBJECT_DOOR);
    far->SetExtension(&farMachine);
    near->SetExtension(&nearMachine);
    nearer->SetExtension(&nearerMachine);
    plain->SetExtension(&crate);
    // The one at distance squared 1.0 ends the scan before the nearer one is seen.
    EXPECT_EQ(static_cast<void*>(mManager.FindNearestFreeSlotMachine({0, 0, 0})), static_cast<void*>(&nearMachine));
    // A machine in use is skipped and cannot end the scan either, so the walk reaches the one at
    // distance squared 0.25.
    mManager.mBusy = &nearMachine;
    EXPECT_EQ(static_cast<void*>(mManager.FindNearestFreeSlotMachine({0, 0, 0})), static_cast<void*>(&nearerMachine));
    // From here the far machine is at distance squared 49 and the nearer one at 90.25, while the
    // one between them is still busy.
    EXPECT_EQ(static_cast<void*>(mManager.FindNearestFreeSlotMachine({10, 0, 0})), static_cast<void*>(&farMachine));
}

// The vehicle search takes the first vehicle in slot order within its radius, the boundary included,
// and passes over props that are not vehicles however near.
TEST_F(PropLookupTest, AVehicleIsFoundNearUpToItsRadiusInSlotOrder) {
    const float radius = cEnvironmentManager::VEHICLE_NEAR_RADIUS;
    EXPECT_FLOAT_EQ(radius, 6.096074f);
    cDynamicProp* crate = Make(nullptr, "Crate", {0, 0, 0});
    cTestGameObject door(crate, GAMEOBJECT_DOOR);
    crate->SetExtension(&door);
    cDynamicProp* edge = Make(nullptr, "Edge", {radius, 0, 0});
    // This lies about 0.00003 past the radius, so from the origin only the edge vehicle is in
    // range.
    cDynamicProp* beyond = Make(nullptr, "Beyond", {0, 0, -6.0961f});
    cVehicle edgeVehicle(edge), beyondVehicle(beyond);
    edge->SetExtension(&edgeVehicle);
    beyond->SetExtension(&beyondVehicle);
    EXPECT_EQ(mManager.FindVehicleNear({0, 0, 0}), &edgeVehicle) << "exactly at the radius counts";
    // The vehicles are about 4.28 and 4.34 away from this point, so both are in range.
    EXPECT_EQ(mManager.FindVehicleNear({radius / 2.0f, 0, -3.0f}), &edgeVehicle) << "both near: the lower slot wins";
    // Stepping back by 0.001 puts the edge vehicle just out of range as well, which leaves only
    // the crate, a thousandth of a unit away.
    EXPECT_EQ(mManager.FindVehicleNear({-0.001f, 0, 0}), nullptr) << "the crate is no vehicle";
    // The second vehicle is about 5.9 away from here and the first about 13.4.
    EXPECT_EQ(mManager.FindVehicleNear({0, 0, -12.0f}), &beyondVehicle);
    EXPECT_EQ(mManager.FindVehicleNear({0, 20, 0}), nullptr) << "the height counts too";
}

// A created prop's game object spawns its attachments with the event's value; a word that names none of
// the props and a prop without a game object are let be.
TEST_F(PropLookupTest, ACreatedPropsGameObjectSpawnsItsAttachmentsWithTheValue) {
    // Logs each value it is given, so a test sees both whether the spawn was asked for and with
    // which number.
    class cCountingObject : public cTestGameObject {
    public:
        using cTestGameObject::cTestGameObject;
        void SpawnAttachments(int32_t value) override { mValues.push_back(value); }
        std::vector<int32_t> mValues;
    };
    cDynamicProp* crate = Make();
    cCountingObject object(crate);
    crate->SetExtension(&object);
    // The event carries the prop as a plain word holding its address.
    mManager.OnPropCreated(reinterpret_cast<tAIWord>(crate), 5);
    EXPECT_EQ(object.mValues, std::vector<int32_t>{5});
    // The word has to be matched against the manager's own props before it is used as one. Here it
    // is the address of an integer, and treating that as a prop would read memory that is not a
    // prop.
    int32_t notAProp = 0;
    mManager.OnPropCreated(reinterpret_cast<tAIWord>(&notAProp), 6);
    mManager.OnPropCreated(0, 7);
    EXPECT_EQ(object.mValues, std::vector<int32_t>{5});
    cDynamicProp* bare = Make();
    // Nothing is checked afterwards: the call only has to return when the prop has no game object
    // to pass the value to.
    mManager.OnPropCreated(reinterpret_cast<tAIWord>(bare), 8);
}

TEST_F(PropLookupTest, CorpseAttractorsAreFoundOnlyWithinFourUnits) {
    auto attractor = MakeItem<cZombieLureItem>("Corpse_Attractor");
    attractor->mIsCorpseAttractor = true;
    auto lure = MakeItem<cZombieLureItem>("Lure");
    // This one is closest to the origin and of the same item class, but without the attractor flag
    // it does not count.
    Make(lure.get(), nullptr, {0, 0, 1});
    // It is 5 units from the origin, out of reach, but exactly 4 from the second search point,
    // where the limit is inclusive.
    cDynamicProp* distant = Make(attractor.get(), nullptr, {5, 0, 0});
    EXPECT_EQ(mManager.FindCorpseAttractorNear({0, 0, 0}), nullptr);
    EXPECT_EQ(mManager.FindCorpseAttractorNear({1, 0, 0}), distant);  // exactly 4 away
    cDynamicProp* close = Make(attractor.get(), nullptr, {0, 0, 3});
    EXPECT_EQ(mManager.FindCorpseAttractorNear({0, 0, 0}), close);
}

TEST_F(PropLookupTest, SharedDebrisLocalCopiesAndQueuedPropsAreNotSerialisable) {
    cDynamicProp* plain = Make();
    // The owner sits above the low 13 bits of the id and the number within that owner below them,
    // so this is number 5 of owner 1, or 8197.
    plain->mTransform->mInstanceId = (1 << 13) | 5;
    EXPECT_TRUE(IsPropSerialisable(plain, &mManager));
    EXPECT_FALSE(IsPropSerialisable(nullptr, &mManager));
    cDynamicProp* shared = Make();
    shared->mTransform->mInstanceId = (PROP_SHARED_OWNER << 13) | 5;
    EXPECT_FALSE(IsPropSerialisable(shared, &mManager));
    cDynamicProp* unowned = Make();
    // An id of -1 does not count as shared debris, and a prop that carries it is still written.
    unowned->mTransform->mInstanceId = -1;
    EXPECT_TRUE(IsPropSerialisable(unowned, nullptr));
    for (uint32_t bit : {0x200000u, 0x2000000u}) {
        cDynamicProp* flagged = Make();
        flagged->mTransform->mFlag2 |= bit;
        EXPECT_FALSE(IsPropSerialisable(flagged, nullptr)) << bit;
    }
    cDynamicProp* debris = Make();
    ASSERT_TRUE(mManager.GetDebris().Add(debris));
    EXPECT_FALSE(IsPropSerialisable(debris, &mManager));
    // The debris list belongs to the manager, so without one the same prop cannot be recognised as
    // debris and passes.
    EXPECT_TRUE(IsPropSerialisable(debris, nullptr));

    EXPECT_FALSE(mManager.IsPropInDestroyList(plain));
    // The request only queues the prop. It keeps its slot for now, which is why code walking the
    // slots has to ask about the list.
    ASSERT_TRUE(mManager.RequestDestroyProp(plain->GetSlot()));
    EXPECT_TRUE(mManager.IsPropInDestroyList(plain));
    EXPECT_FALSE(mManager.IsPropInDestroyList(shared));
}

TEST_F(PropLookupTest, ResetByIdNeedsAFullySetUpProp) {
    cDynamicProp* prop = Make();
    prop->mTransform->mInstanceId = 12;
    prop->mStateBits = 0xFF;
    EXPECT_FALSE(mManager.ResetPropByInstanceId(12, 0));
    // The same call was refused before these low four bits were set, although the id was found.
    prop->mTransform->mFlag |= 0xF;
    EXPECT_TRUE(mManager.ResetPropByInstanceId(12, 0));
    // The reset clears bit 3 and leaves the other state bits alone: 0xFF becomes 0xF7.
    EXPECT_EQ(prop->mStateBits, 0xF7);
    EXPECT_FALSE(mManager.ResetPropByInstanceId(13, 0));
}

TEST_F(PropLookupTest, ForgetProxyClearsEveryPropsHoldOnIt) {
    cDynamicProp* prop = Make();
    // An invented address with no object behind it. It works because the proxy is only compared
    // and must not be followed.
    auto* proxy = reinterpret_cast<cPhysicsObject*>(0x1000);
    prop->mPhysicsObject = proxy;
    mManager.ForgetProxy(proxy);
    EXPECT_EQ(prop->mPhysicsObject, nullptr);
}

// ---- The debris limiter ----

TEST_F(PropLookupTest, LimbsAtOneInstantMakeABurst) {
    gametest::cGameWorld world;
    // A burst is told by the scene's clock, so this test needs a manager with a scene, and the
    // time has to be set before each group of additions.
    cLookupEnvironment manager(&world.Scene());
    auto limb = MakeItem<cZombieLureItem>("explodable_arm");
    tDynamicPropParams params;
    params.mItem = limb.get();
    cDynamicProp* a = manager.CreateDynamicProp(params);
    cDynamicProp* b = manager.CreateDynamicProp(params);
    cDynamicProp* c = manager.CreateDynamicProp(params);
    params.mItem = nullptr;
    params.mName = "Plank";
    cDynamicProp* plank = manager.CreateDynamicProp(params);
    cDebrisLimiter& debris = manager.GetDebris();
    world.Scene().SetElapsedSeconds(3.0f);
    EXPECT_TRUE(debris.Add(a));
    EXPECT_TRUE(debris.Add(b));
    EXPECT_TRUE(debris.Add(plank));
    // The plank was added at the same instant but is no limb, so it takes a place without adding
    // to the burst.
    EXPECT_EQ(debris.mBurstCount, 2);
    EXPECT_NE(a->GetDynamicTransform()->mFlag3 & cDebrisLimiter::FLAG3_DEBRIS, 0u);
    world.Scene().SetElapsedSeconds(3.5f);
    EXPECT_TRUE(debris.Add(c));
    // At a new instant the count starts over with this limb instead of going on to 3.
    EXPECT_EQ(debris.mBurstCount, 1);
    EXPECT_FALSE(debris.Add(nullptr));
    // The two earlier limbs, the plank and the later limb are all still tracked; the refused null
    // took no place.
    EXPECT_EQ(debris.mLiveCount, 4);
    // Destroying a piece takes it out of the limiter.
    EXPECT_TRUE(manager.DestroyProp(b->GetSlot()));
    EXPECT_EQ(debris.mLiveCount, 3);
    EXPECT_FALSE(debris.Contains(b));
}

TEST_F(PropLookupTest, AFullLimiterKillsItsOldestPieceAndADoubleEntryCountsTwice) {
    cDebrisLimiter& debris = mManager.GetDebris();
    std::vector<cDynamicProp*> pieces;
    for (int32_t i = 0; i < cDebrisLimiter::MAX_DEBRIS; ++i) {
        pieces.push_back(Make());
        // The limiter judges age by this time, the lowest being the oldest. The values run from 10
        // upwards, so a piece set below 10 becomes the oldest wherever it sits.
        pieces.back()->mHighlightTime = 10.0f + static_cast<float>(i);
        ASSERT_TRUE(debris.Add(pieces.back()));
    }
    pieces[40]->mHighlightTime = 1.0f;
    cDynamicProp* newcomer = Make();
    EXPECT_TRUE(debris.Add(newcomer));
    EXPECT_EQ(debris.mLiveCount, 75);
    // The newcomer takes over the entry of the piece it replaces, so the count stays at 75 and the
    // other entries do not move.
    EXPECT_EQ(debris.GetEntry(40), newcomer);
    // The replaced piece dies now rather than living on untracked.
    ASSERT_EQ(mManager.mKilled.size(), 1u);
    EXPECT_EQ(mManager.mKilled[0].first, pieces[40]->GetSlot());
    EXPECT_FLOAT_EQ(mManager.mKilled[0].second, 0.0f);
    EXPECT_FALSE(debris.Contains(pieces[40]));
    // The newcomer now also sits in the oldest entry's place when it is replaced again.
    newcomer->mHighlightTime = 0.0f;
    // This frees a place, taking the count from 75 to 74. The next addition fills that gap instead
    // of replacing anything, and the newcomer is then listed twice because a repeated entry is not
    // refused.
    debris.Remove(pieces[0]);
    EXPECT_TRUE(debris.Add(newcomer));
    EXPECT_EQ(debris.mLiveCount, 75);
    // One removal clears both of its entries, which takes the count from 75 to 73.
    debris.Remove(newcomer);
    EXPECT_EQ(debris.mLiveCount, 73);
    debris.Reset();
    EXPECT_FALSE(debris.Contains(pieces[1]));
    EXPECT_EQ(debris.mLiveCount, 0);
}

// ---- Releasing what actors hold ----

TEST(PropReleaseTest, AnActorsPropsAreReleasedByTheirKind) {
    gametest::cGameWorld world;
    cLookupEnvironment manager(&world.Scene());
    cGameActor holder(&world.Scene());
    cGameActor other(&world.Scene());
    tDynamicPropParams params;
    params.mName = "Held";
    // Declared after the manager, so these objects are destroyed before it. That is why the
    // extensions are cleared at the end of the test.
    std::vector<std::unique_ptr<cTestGameObject>> objects;
    // Props are created in this order, so a kind's index is also its slot. The first five belong
    // to the holder, and the sixth is given to the other actor after the loop.
    const int32_t kinds[] = {GAMEOBJECT_VEHICLE, GAMEOBJECT_GUN,  GAMEOBJECT_PORTABLE_PROP,
                             GAMEOBJECT_CANNON,  GAMEOBJECT_DOOR, GAMEOBJECT_DOOR};
    for (int32_t kind : kinds) {
        cDynamicProp* prop = manager.CreateDynamicProp(params);
        objects.push_back(std::make_unique<cTestGameObject>(prop, kind));
        objects.back()->mParentLink.mParent.SetActor(&holder);
        prop->SetExtension(objects.back().get());
    }
    objects.back()->mParentLink.mParent.SetActor(&other);
    manager.ReleaseAttachmentsOf(&holder);
    using R = cEnvironmentManager;
    const std::vector<std::pair<int32_t, int32_t>> expected = {{R::RELEASE_VEHICLE, 0},
                                                               {R::RELEASE_PLAYER_WEAPON, 1},
                                                               {R::RELEASE_CARRIED, 2},
                                                               {R::RELEASE_CANNON, 3},
                                                               {R::RELEASE_GENERAL, 4}};
    EXPECT_EQ(manager.mReleased, expected);
    EXPECT_EQ(static_cast<cDynamicProp*>(manager.GetPropInSlot(0))->GetParentAsActor(), nullptr);
    // Without an actor every held prop goes.
    manager.mReleased.clear();
    // Five props were already let go by the first call, so only the one in slot 5, held by the
    // other actor, is left to release.
    manager.ReleaseAttachmentsOf(nullptr);
    ASSERT_EQ(manager.mReleased.size(), 1u);
    EXPECT_EQ(manager.mReleased[0].second, 5);
    for (int32_t slot = 0; slot < 6; ++slot)
        static_cast<cDynamicProp*>(manager.GetPropInSlot(slot))->SetExtension(nullptr);
}

// ---- Item class queries ----

TEST_F(PropLookupTest, ItemClassNamesMatchWholeAndDrinksAreFoodOfTypeZero) {
    auto drink = MakeItem<cFoodItem>("Soda");
    auto meal = MakeItem<cFoodItem>("Steak");
    // The drink keeps the default food type of 0, so this value alone sets the two items apart for
    // the drink query.
    meal->mFoodType = 2;
    auto gun = MakeItem<cFirearmItem>("HandGun");
    cDynamicProp* soda = Make(drink.get());
    cDynamicProp* steak = Make(meal.get());
    cDynamicProp* handgun = Make(gun.get());
    struct tCase {
        const char* mClass;
        cDynamicProp* mProp;
        bool mExpected;
    } cases[] = {
        {"cFoodItem", soda, true},    {"cFoodItem", steak, true},      {"cDrinkItem", soda, true},
        {"cDrinkItem", steak, false}, {"cFirearmItem", handgun, true}, {"cFirearmItem", soda, false},
        {"cfooditem", soda, false},   {"cPortableItem", soda, false},  {"cFoodItem", nullptr, false},
    };
    for (const tCase& c : cases) EXPECT_EQ(IsPropOfItemClass(c.mClass, c.mProp), c.mExpected) << c.mClass;
    EXPECT_TRUE(IsPortableItem(drink.get()));
    EXPECT_FALSE(IsZombieLureItem(drink.get()));
    EXPECT_FALSE(IsToolItem(nullptr));
}

TEST_F(PropLookupTest, AttachMasksBazookasAndTheNameTable) {
    EXPECT_EQ(GetItemNameHash(0), HashName("BaseballBat"));
    // A kind outside the table gives 0 and raises an assert, which the recorder catches so that
    // the test can look for it.
    EXPECT_EQ(GetItemNameHash(370), 0u);
    EXPECT_TRUE(cAssertRecorder::Saw("item kind out of range"));
    struct tCase {
        const char* mName;
        uint32_t mMask;
    } cases[] = {{"Pylon", 0x100},
                 {"Bucket", 0x100},
                 {"Barrel_Large", 0x30},
                 {"GiantStuffedBull_dmg", 0x30},
                 {"ZombieMask", 0x301},
                 {"FountainLizard", 0x301},
                 {"Crate", 0}};
    // These props are made without an item, so the mask can only come from the prop's name. A name
    // that is not listed gives 0.
    for (const tCase& c : cases) EXPECT_EQ(GetZombieAttachMask(Make(nullptr, c.mName)), c.mMask) << c.mName;
    EXPECT_EQ(GetZombieAttachMask(nullptr), 0u);
    // All of these are food items, so the answer rests on the name and not on the class. The full
    // name has to fit: merely containing the word, as the rocket below does, is not enough.
    for (const char* name : {"FireworksBazooka", "FireworksBazooka_reward", "FireworksBazooka_Bomber"})
        EXPECT_TRUE(IsFireworkBazookaItem(MakeItem<cFoodItem>(name).get())) << name;
    EXPECT_FALSE(IsFireworkBazookaItem(MakeItem<cFoodItem>("BazookaRocket").get()));
    auto spray = MakeItem<cSprayItem>("Spraypaint");
    // It has the same class as the spray can, which shows that the class alone does not make a
    // usable spray.
    auto guitar = MakeItem<cSprayItem>("PowerGuitar");
    EXPECT_TRUE(IsUsableSpray(Make(spray.get())));
    EXPECT_FALSE(IsUsableSpray(Make(guitar.get())));
    // A missing item or an unset name yields an empty string rather than null, so callers can
    // compare the result directly.
    EXPECT_STREQ(GetModelName(nullptr), "");
    EXPECT_STREQ(GetAudioName(spray.get()), "");
}

TEST_F(PropLookupTest, TheNameRecordTextIsTheMergedFilesNameShortOrLong) {
    auto item = MakeItem<cPhysicsItem>("Crate");
    // The asset's own filename is set to show that it does not stand in when the merged filename
    // is missing.
    item->mAssetFilename.Set("data/models/crate");
    EXPECT_STREQ(GetNameRecordText(item.get()), "") << "no such record";
    // The two texts lie on either side of the inline limit, one filling it exactly and the other a
    // character longer, so both ways of holding the text are read.
    const std::string shortName(cStringName::INLINE_LENGTH, 's');
    const std::string longName(cStringName::INLINE_LENGTH + 1, 'l');
    for (const std::string& text : {shortName, longName}) {
        cStringName record(text.c_str());
        item->mMergedFilename = &record;
        EXPECT_EQ(GetNameRecordText(item.get()), text) << text.size();
        // The record lives only for this pass of the loop, so the item must let go of it before
        // the pass ends.
        item->mMergedFilename = nullptr;
    }
    // Items that are not props have no such record.
    EXPECT_STREQ(GetNameRecordText(MakeItem<cWeaponInfoExtensionItem>("Info").get()), "");
    EXPECT_STREQ(GetNameRecordText(nullptr), "");
}

}  // namespace

namespace {

TEST_F(PropLookupTest, APropHeldByAZombieIsFoundByTheZombiesIdThroughItsPortablePart) {
    // This prop is in the lowest slot and is listed with zombie 7, but it has no game object. The
    // search has to go past it to reach the pipe.
    cDynamicProp* plain = Make(nullptr, "Crate");
    cDynamicProp* first = Make(nullptr, "Plank");
    cDynamicProp* second = Make(nullptr, "Pipe");
    // A player weapon counts as a portable part too, so this prop is found by its holder.
    cTestGameObject firstPart(first, GAMEOBJECT_PLAYER_WEAPON);
    cTestGameObject secondPart(second, GAMEOBJECT_PORTABLE_PROP);
    first->SetExtension(&firstPart);
    second->SetExtension(&secondPart);
    // Without a portable part the holder does not count.
    mManager.mZombieHolders = {{plain, 7}, {first, 3}, {second, 7}};
    EXPECT_EQ(mManager.FindPropHeldBy(7), second);
    EXPECT_EQ(mManager.FindPropHeldBy(3), first);
    EXPECT_EQ(mManager.FindPropHeldBy(5), nullptr);
    // -1 is the answer for a prop that nobody holds, so it must not be matched as if it were a
    // zombie's id.
    EXPECT_EQ(mManager.FindPropHeldBy(-1), nullptr);
}

}  // namespace
