// The doors the deviant and pharmacy battles hold: each named door is sent its command and the open
// flag from the states the battle watches, a missing one is skipped, and a pharmacy door broken or
// forced in its open state is left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/battlemanager/battledeviant.h"
#include "source/common/ai/battlemanager/battlepharmacy.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Puts doors with chosen names and states into a game world, runs one battle update at a time and
// checks what became of each door. The placement service stands in for the level's lookup:
// MakeDoor registers a placement under its name's hash and then makes the prop that carries the
// door. The tests read a door's state from the door and its open flag from the owning prop,
// because the battles' decision to command it again depends on both. A separate test needs no
// world and checks how marked zones turn into volumes.
class cPlacementServices : public cDoorServices {
public:
    cGameActor* GetCurrentPlayer(cScene*) override { return nullptr; }
    cDoorPlacement* FindPlacement(cScene*, uint32_t nameHash) override {
        auto found = mPlacements.find(nameHash);
        return found != mPlacements.end() ? found->second : nullptr;
    }
    void SendInteraction(cDoor&, int32_t, cGameActor*, float) override {}
    void ShowHudMessage(cDoor&, int32_t) override {}
    // Borrowed pointers; the fixture's mPlacementStore owns the placements.
    std::map<uint32_t, cDoorPlacement*> mPlacements;
};

class BattleDoorsTest : public ::testing::Test {
protected:
    // The door services are set globally and point at a member of this fixture, so TearDown has to
    // clear them before that member is destroyed.
    void SetUp() override { SetDoorServices(&mServices); }
    void TearDown() override { SetDoorServices(nullptr); }
    // A ready door of that name in the given state.
    cDoor* MakeDoor(const char* name, int32_t state) {
        // Held through unique_ptr so that the addresses handed to mServices stay valid when the
        // vector grows.
        mPlacementStore.push_back(std::make_unique<cDoorPlacement>());
        cDoorPlacement& placement = *mPlacementStore.back();
        placement.SetName(name, static_cast<int32_t>(std::strlen(name)));
        placement.mInitialState = state;
        // Registered before the prop is made, so the placement and its initial state can already
        // be found by name while the door is set up.
        mServices.mPlacements[HashName(name)] = &placement;
        cDynamicProp* prop = mWorld.MakeProp(name, mItem.get());
        // Null means no prop or one without an extension; the tests assert on the result before
        // they use it.
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        return prop->GetExtension()->AsDoor();
    }
    template <class T>
    T Battle(const char* name, int32_t index) {
        tBattleRecord record;
        record.mScene = &mWorld.Scene();
        record.mName = name;
        record.mIndex = index;
        return T(record);
    }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cPlacementServices mServices;
    std::unique_ptr<cDoorItem> mItem = testsupport::MakeItem<cDoorItem>("door_wood");
    std::vector<std::unique_ptr<cDoorPlacement>> mPlacementStore;
};

bool Flagged(const cDoor& door) {
    // The flag is kept on the owning prop's transform and apart from the door's state, so a door
    // can be open and unflagged.
    return (door.GetOwner()->mTransform->mFlag & cDoor::FLAG_OPEN_OVERRIDE) != 0;
}

// The update looks for the doors each time: the first one finds none, and doors made after it are
// opened by the next. One door starts locked and the other closed, which covers both states the
// battle acts on.
TEST_F(BattleDoorsTest, TheChapelDoorsOpenOnlyFromLockedOrClosed) {
    cBattleDeviant deviant = Battle<cBattleDeviant>("Deviant", cBattleDeviant::INDEX);
    deviant.UpdateBattle(0.1f);  // no doors yet: skipped
    cDoor* chapel = MakeDoor("ChapelDoor", cDoor::STATE_LOCKED);
    cDoor* side = MakeDoor("ChapelDoor1", cDoor::STATE_CLOSED);
    ASSERT_NE(chapel, nullptr);
    ASSERT_NE(side, nullptr);
    deviant.UpdateBattle(0.1f);
    EXPECT_EQ(chapel->GetState(), cDoor::STATE_OPEN_NEGATIVE);
    EXPECT_EQ(side->GetState(), cDoor::STATE_OPEN_POSITIVE);
    EXPECT_TRUE(Flagged(*chapel));
    EXPECT_TRUE(Flagged(*side));
    // Opened, they are left as they are.
    chapel->SetState(cDoor::COMMAND_CLEAR_OPEN_FLAG);
    deviant.UpdateBattle(0.1f);
    // Another command would have set the flag again, so a flag that stays clear shows that none
    // was sent.
    EXPECT_FALSE(Flagged(*chapel));
}

TEST_F(BattleDoorsTest, TheStoreDoorsAreHeldUnlessBrokenOrForcedInTheirOpenState) {
    cBattlePharmacy pharmacy = Battle<cBattlePharmacy>("Pharmacy", cBattlePharmacy::INDEX);
    // The order of the rows matters, because IsLeftAlone takes the same index to find a door's
    // open state.
    struct tCase {
        const char* mName;
        int32_t mExpectedState;
    };
    const tCase cases[] = {
        {"RoysMart", cDoor::STATE_OPEN_POSITIVE},
        {"RoysMart1", cDoor::STATE_OPEN_NEGATIVE},
        {"RoysMart2", cDoor::STATE_OPEN_NEGATIVE},
        {"RoysMart3", cDoor::STATE_OPEN_POSITIVE},
    };
    cDoor* doors[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        doors[i] = MakeDoor(cases[i].mName, cDoor::STATE_CLOSED);
        ASSERT_NE(doors[i], nullptr);
    }
    pharmacy.UpdateBattle(0.1f);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].mName);
        EXPECT_EQ(doors[i]->GetState(), cases[i].mExpectedState);
        EXPECT_TRUE(Flagged(*doors[i]));
        EXPECT_TRUE(cBattlePharmacy::IsLeftAlone(*doors[i], i)) << "open and flagged";
    }
    // Open but neither broken nor forced: commanded again; forced: left alone; in another state: commanded.
    doors[0]->GetOwner()->mTransform->mFlag &= ~cDoor::FLAG_OPEN_OVERRIDE;
    EXPECT_FALSE(cBattlePharmacy::IsLeftAlone(*doors[0], 0));
    doors[0]->GetOwner()->mSpawnBits |= cBattlePharmacy::PROP_SPAWN_FORCED;
    EXPECT_TRUE(cBattlePharmacy::IsLeftAlone(*doors[0], 0));
    // The same door, open and forced, is held against row 1. Its state is the positive one and row
    // 1 wants the negative, so being forced is not enough by itself.
    EXPECT_FALSE(cBattlePharmacy::IsLeftAlone(*doors[0], 1)) << "RoysMart1's open state is 3";
    // Rows run from 0 to 3, so 4 is the first index past the table and must give false.
    EXPECT_FALSE(cBattlePharmacy::IsLeftAlone(*doors[0], 4)) << "no such row";
    // Door 1 is still in its open state but now neither flagged nor forced, so the next update has
    // to command it and the flag comes back.
    doors[1]->GetOwner()->mTransform->mFlag &= ~cDoor::FLAG_OPEN_OVERRIDE;
    pharmacy.UpdateBattle(0.1f);
    EXPECT_TRUE(Flagged(*doors[1])) << "commanded again";
}

// The pharmacy's zone nodes become its volumes: a circle zone by its radius round its first point, a
// four-corner zone by its corners, each with the band of its height above its first point (none at 0).
TEST(BattlePharmacyZonesTest, AZoneNodeBecomesAVolumeOfItsShape) {
    cMarkedZone circle;
    circle.mPoints[0] = COORD3(10.0f, 1.0f, 0.0f);
    circle.mCircleRadius = 2.0f;
    // A height of 3 above the first point's y 1 gives a band from 1 to 4, so y 2 is in while 0.5
    // and 4.5 are out.
    circle.mHeight = 3.0f;
    cMarkedZone quad;
    // The corners span x 0 to 4 and z 0 to 2. No height is set, so a point at y 50 still counts as
    // inside.
    const COORD3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}};
    for (int32_t i = 0; i < 4; ++i) quad.mPoints[i] = corners[i];
    const tBattleVolume round = cBattlePharmacy::VolumeOfZone(circle);
    const tBattleVolume square = cBattlePharmacy::VolumeOfZone(quad);
    struct tCase {
        const char* mWhat;
        const tBattleVolume* mVolume;
        COORD3 mPoint;
        bool mInside;
    };
    // The circle's edge belongs to it: x 12 is exactly 2 from the centre at 10, while x 12.5 is
    // 2.5 away and outside.
    const tCase cases[] = {
        {"circle centre", &round, {10, 2, 0}, true},
        {"circle edge", &round, {12, 2, 0}, true},
        {"beyond the radius", &round, {12.5f, 2, 0}, false},
        {"below the band", &round, {10, 0.5f, 0}, false},
        {"above the band", &round, {10, 4.5f, 0}, false},
        {"inside the corners", &square, {2, 0, 1}, true},
        {"outside the corners", &square, {5, 0, 1}, false},
        {"no band: any height", &square, {2, 50, 1}, true},
    };
    for (const tCase& c : cases) EXPECT_EQ(c.mVolume->Contains(c.mPoint), c.mInside) << c.mWhat;
    EXPECT_FALSE(tBattleVolume().Contains(COORD3(0, 0, 0))) << "an unused volume holds nothing";
}

}  // namespace
