// A dynamic prop's network and save state: ownership by claims, the wire form of a state and what a
// receiver refuses, when the owner sends, snapping and steering on the receiver, and the record
// saves keep.
#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using testsupport::MakeItem;

constexpr float PI = 3.14159265f;

// A game object whose velocities are what the test sets, as a physics body's would be.
class cMovingObject : public testsupport::cTestGameObject {
public:
    using cTestGameObject::cTestGameObject;
    COORD3 GetLinearVelocity() const override { return mLinear; }
    void SetLinearVelocity(const COORD3& v) override { mLinear = v; }
    COORD3 GetAngularVelocity() const override { return mAngular; }
    void SetAngularVelocity(const COORD3& v) override { mAngular = v; }
    // Getters and setters share these fields, so a velocity the prop's own code writes replaces
    // the one the test set.
    COORD3 mLinear{0.0f, 0.0f, 0.0f};
    COORD3 mAngular{0.0f, 0.0f, 0.0f};
};

// Stands in for the network and the level camera. It keeps what a prop sends, so a test can parse
// the bytes again as a receiver would.
class cRecordingNetServices : public cPropNetServices {
public:
    // Copies the bytes, since the buffer is the caller's and may be reused after the call.
    // Returning true reports the unit as sent, and the kind and size kept are those of the latest
    // call only.
    bool SendPropState(const uint8_t* bytes, int32_t length, int32_t kind, int32_t size) override {
        mUnits.emplace_back(bytes, bytes + length);
        mKind = kind;
        mSize = size;
        return true;
    }
    COORD3 GetLevelCameraPosition() override { return mCamera; }
    std::vector<std::vector<uint8_t>> mUnits;
    int32_t mKind = -1;
    int32_t mSize = -1;
    // Tests move this to put a prop inside or outside the streaming radius; at the origin it sits
    // where new props start.
    COORD3 mCamera{0.0f, 0.0f, 0.0f};
};

// Gives the session a mesh to point at, which Connect needs, and drops every broadcast so that
// nothing leaves the test.
class cSilentMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

// The scene's frame time, which only a frame sets.
struct cFrameClock : cSceneBase {
    // Naming CountFrame through cFrameClock is allowed to a derived class even where the member is
    // protected. The resulting pointer still belongs to cSceneBase, so it can be called on a scene
    // that is not a cFrameClock.
    static void Set(cSceneBase& scene, float dt) { (scene.*(&cFrameClock::CountFrame))(dt); }
};

// Turns about the vertical axis, in radians. Tests that think in degrees convert first: 29 degrees
// is about 0.506.
QUAT Yaw(float radians) { return QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), radians, false); }

// Holds everything one test needs. Members are destroyed in reverse order, so mWorld, declared
// first, outlives the manager that was given a pointer to its scene.
class PropNetState : public ::testing::Test {
protected:
    void SetUp() override {
        // The net services are set before the manager exists, so no prop can be created without
        // them.
        SetPropNetServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mCrate = MakeItem<cPhysicsItem>("Crate");
        // This maximum is what the save tests measure against: a durability equal to it is left
        // out of the record, and loaded values are clamped to it.
        mCrate->mDurability = 50.0f;
    }
    void TearDown() override {
        // Props hold raw pointers to objects owned by mObjects. They are detached while the
        // manager and its props still exist, so that destroying a prop does not meet an extension;
        // empty slots come back null and are skipped.
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot)
            if (auto* prop = static_cast<cDynamicProp*>(mManager->GetPropInSlot(slot))) prop->SetExtension(nullptr);
        mManager.reset();
        // These globals point at members of the fixture, which die after TearDown. Left set, they
        // would dangle into the next test.
        SetPropNetServices(nullptr);
        SetActiveSessionClient(nullptr);
        SetSessionContextParity(0);
        SetOnlineSessionState(true, nullptr);
    }
    // Creates a prop the way the manager does, then fills in by hand what the tests rely on: the
    // ready flag, a known instance id for lookups, and the item's full durability. A null item
    // makes a prop known by name only, with durability 0. With moving set, the prop also gets a
    // cMovingObject as its extension, owned by mObjects.
    cDynamicProp* Make(const cBaseItem* item, int32_t id, bool moving = false) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item != nullptr ? nullptr : "Crate";
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mTransform->mInstanceId = id;
        prop->mDurability = item != nullptr && item->As<cPhysicsItem>() ? item->As<cPhysicsItem>()->mDurability : 0.0f;
        if (moving) {
            mObjects.push_back(std::make_unique<cMovingObject>(prop));
            prop->SetExtension(mObjects.back().get());
        }
        return prop;
    }
    // Valid only for props made with moving set to true. The cast is unchecked, and other props
    // have no cMovingObject behind the pointer.
    cMovingObject& Motion(cDynamicProp* prop) { return *static_cast<cMovingObject*>(prop->GetExtension()); }
    // Brings up all that sending asks for: a session with a mesh and a ready, active client. Tests
    // that leave this out run without a session.
    void Connect() {
        SetOnlineSessionState(true, &mMesh);
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
    }

    gametest::cGameWorld mWorld;
    cRecordingNetServices mServices;
    cSilentMesh mMesh;
    cP2PClient mClient;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cPhysicsItem> mCrate;
    std::vector<std::unique_ptr<cMovingObject>> mObjects;
};

// Covers ties as well as plain wins. With claims 0, 2, 0, 2 players 1 and 3 are level and player 1
// owns, so the lowest index wins a tie. With all claims at 0 the answer is 4, the shared owner,
// one past the last player.
TEST_F(PropNetState, TheHighestClaimOwnsAndNoClaimMeansTheSharedOwner) {
    struct tCase {
        uint32_t mClaims[4];
        int32_t mOwner;
    } cases[] = {
        {{0, 2, 0, 2}, 1}, {{0, 0, 0, 0}, 4}, {{0, 0, 1, 0}, 2}, {{1, 1, 3, 2}, 2}, {{3, 0, 0, 3}, 0},
    };
    for (const tCase& c : cases) {
        uint32_t word = CONTROL_NOBODY_PLAYER;
        // Despite its name, SetRenderLayerBits is what writes a player's claim into the control
        // word here; GetControlMark reads the same claim back.
        for (int32_t player = 0; player < 4; ++player) SetRenderLayerBits(word, player, c.mClaims[player], false);
        EXPECT_EQ(GetPropContextOwner(word), c.mOwner);
    }
}

TEST_F(PropNetState, AReceivedStateIsCheckedAgainstTheContextWord) {
    cPropNetState state;
    // Player 2 has just raised its claim above player 0's: the claim is recorded first, so it owns.
    uint32_t word = CONTROL_NOBODY_PLAYER;
    SetRenderLayerBits(word, 0, 2, false);
    // Fill takes owner, claim, sequence and parity before the motion. Here player 2 claims 3
    // against player 0's 2, with sequence 17 and parity 1, which matches the parity passed to the
    // check.
    state.Fill(2, 3, 17, 1, COORD3(), QUAT(), COORD3(), COORD3());
    EXPECT_TRUE(CheckPropNetContext(word, state, 1, 7, "Crate"));
    EXPECT_EQ(GetPropContextOwner(word), 2);
    EXPECT_EQ(GetControlMark(word, 2), 3u);
    EXPECT_EQ(GetPropReceivedSequence(word), 17);
    // A lower claim is recorded but the prop stays its owner's.
    state.Fill(1, 1, 18, 1, COORD3(), QUAT(), COORD3(), COORD3());
    EXPECT_FALSE(CheckPropNetContext(word, state, 1, 7, "Crate"));
    EXPECT_EQ(GetControlMark(word, 1), 1u);
    EXPECT_EQ(GetPropContextOwner(word), 2);
    // Another session generation's state changes nothing.
    const uint32_t before = word;
    // Parity 0 does not match the 1 passed below. Recording this state's claim of 0 would strip
    // player 2 of the prop and hand it to player 0, whose claim is still 2, so the word must stay
    // as it was.
    state.Fill(2, 0, 19, 0, COORD3(), QUAT(), COORD3(), COORD3());
    EXPECT_FALSE(CheckPropNetContext(word, state, 1, 7, "Crate"));
    EXPECT_EQ(word, before);
    // The shared owner takes any state.
    uint32_t shared = CONTROL_NOBODY_PLAYER;
    state.Fill(4, 0, 1, 0, COORD3(), QUAT(), COORD3(), COORD3());
    EXPECT_TRUE(CheckPropNetContext(shared, state, 0, 7, "Crate"));
}

// The last argument of the check, 0, is the host's player number. A state for owner 4 is therefore
// accepted from player 0 and refused from player 1, while for owners 0 to 3 the sender must be the
// owner.
TEST_F(PropNetState, APeerSpeaksOnlyForItselfAndTheHostForTheSharedOwner) {
    struct tCase {
        int32_t mOwner, mSender;
        bool mAllowed;
    } cases[] = {{1, 1, true}, {0, 1, false}, {4, 0, true}, {4, 1, false}, {3, 3, true}};
    for (const tCase& c : cases) {
        cPropNetState state;
        state.Fill(c.mOwner, 1, 0, 0, COORD3(), QUAT(), COORD3(), COORD3());
        EXPECT_EQ(IsPropNetSenderAllowed(state, c.mSender, 0), c.mAllowed) << c.mOwner << " from " << c.mSender;
    }
}

TEST_F(PropNetState, TheWireFormRoundTripsAndRefusesWhatABodyCannotTake) {
    cPropNetState sent;
    sent.mWord = 0xF800;  // bits the fill leaves alone
    sent.Fill(3, 2, 21, 1, COORD3(1.0f, 2.0f, 3.0f), Yaw(0.5f), COORD3(4.0f, 5.0f, 6.0f), COORD3(7.0f, 8.0f, 9.0f));
    // The word packs the owner in bits 0 to 2, the claim in 3 to 4, the sequence in 5 to 9 and the
    // parity in bit 10. Here 3 + 16 + 672 + 1024 is 0x6B3, and with the untouched top bits the
    // word is 0xFEB3.
    EXPECT_EQ(sent.mWord, 0xF800 | 3 | (2 << 3) | (21 << 5) | (1 << 10));
    uint8_t bytes[cPropNetState::FULL_WIRE_SIZE];
    ASSERT_EQ(sent.Write(bytes, sizeof(bytes)), cPropNetState::FULL_WIRE_SIZE);
    cPropNetState read;
    ASSERT_TRUE(read.Read(bytes, sizeof(bytes)));
    EXPECT_EQ(read.mWord, sent.mWord);
    EXPECT_FLOAT_EQ(read.mPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(read.mRotation.y, sent.mRotation.y);
    EXPECT_FLOAT_EQ(read.mAngularVelocity.x, 7.0f);
    // One byte too few is refused in both directions: Read returns false, and Write returns -1
    // instead of a length.
    EXPECT_FALSE(read.Read(bytes, sizeof(bytes) - 1));
    EXPECT_EQ(sent.Write(bytes, sizeof(bytes) - 1), -1);

    // The short form is chosen at construction, and Write then reports the smaller size even
    // though the buffer has room for the full one.
    cPropNetState shortForm(true);
    shortForm.Fill(1, 0, 0, 0, COORD3(1.0f, 1.0f, 1.0f), Yaw(1.0f), COORD3(), COORD3());
    EXPECT_EQ(shortForm.Write(bytes, sizeof(bytes)), cPropNetState::SHORT_WIRE_SIZE);

    struct tCase {
        const char* mName;
        // Byte offset into the wire form. The word takes 2 bytes, so position starts at 2; three
        // floats later, at 14, comes a velocity, and three more later, at 26, the rotation.
        int32_t mOffset;
        float mValue;
    } cases[] = {
        {"a position that is not finite", 2, std::numeric_limits<float>::infinity()},
        {"a velocity that is not a number", 14, std::numeric_limits<float>::quiet_NaN()},
        {"a rotation that is not finite", 26, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        uint8_t bad[cPropNetState::FULL_WIRE_SIZE];
        sent.Write(bad, sizeof(bad));
        std::memcpy(bad + c.mOffset, &c.mValue, 4);
        cPropNetState target;
        EXPECT_FALSE(target.Read(bad, sizeof(bad)));
        // A refused read must not leave half a state behind. The bytes carry a word that is not 0,
        // so a 0 here shows that nothing was stored before the check failed.
        EXPECT_EQ(target.mWord, 0);
    }
    cPropNetState noRotation;
    // A quaternion of length 0 has no direction and cannot be normalised, so Read refuses it.
    noRotation.mRotation = QUAT(0.0f, 0.0f, 0.0f, 0.0f);
    noRotation.Write(bytes, sizeof(bytes));
    EXPECT_FALSE(read.Read(bytes, sizeof(bytes)));
    cPropNetState badOwner;
    // Owners run from 0 to 4, with 4 the shared owner. Three bits can also hold 5, which names
    // nobody.
    badOwner.mWord = 5;
    badOwner.Write(bytes, sizeof(bytes));
    EXPECT_FALSE(read.Read(bytes, sizeof(bytes)));
    cPropNetState longRotation;
    // A wrong but usable length is repaired, not refused: length 2 is scaled back to 1 on reading.
    longRotation.mRotation = QUAT(0.0f, 0.0f, 0.0f, 2.0f);
    longRotation.Write(bytes, sizeof(bytes));
    ASSERT_TRUE(read.Read(bytes, sizeof(bytes)));
    EXPECT_FLOAT_EQ(read.mRotation.w, 1.0f);
}

// Next marks a state as pending and hands out the buffer at mIndex; Take clears the mark and moves
// mIndex to the other buffer. A state just taken is thus not overwritten when the next one
// arrives.
TEST_F(PropNetState, TheReceiveBuffersAlternate) {
    tPropNetBuffers buffers;
    buffers.Next().mWord = 1;
    EXPECT_EQ(buffers.mPending, 1);
    EXPECT_EQ(buffers.Take().mWord, 1);
    EXPECT_EQ(buffers.mPending, 0);
    EXPECT_EQ(buffers.mIndex, 1);
    buffers.Next().mWord = 2;
    EXPECT_EQ(&buffers.Take(), &buffers.mBuffers[1]);
    EXPECT_EQ(buffers.mIndex, 0);
}

TEST_F(PropNetState, AVelocityChangeSendsPastItsLimit) {
    cDynamicProp* prop = Make(mCrate.get(), 0x10, true);
    struct tCase {
        COORD3 mLinear, mAngular;
        bool mSends;
    } cases[] = {
        {COORD3(0.3f, 0.0f, 0.0f), COORD3(), false},
        {COORD3(0.0f, 0.0f, 0.4f), COORD3(), true},
        {COORD3(), COORD3(0.44f, 0.0f, 0.0f), false},
        {COORD3(), COORD3(0.0f, 0.45f, 0.0f), true},
    };
    for (const tCase& c : cases) {
        tPropSendTracking record;
        // Matches the sent position to the current one, so only the velocity can be a reason to
        // send. The fresh record has no sent velocity, which makes each case's velocity the whole
        // change: the linear limit lies between 0.3 and 0.4, the angular one between 0.44 and
        // 0.45.
        record.mSentPosition = prop->mTransform->mPosition;
        Motion(prop).mLinear = c.mLinear;
        Motion(prop).mAngular = c.mAngular;
        EXPECT_EQ(prop->NeedsNetUpdate(record, false), c.mSends);
    }
    tPropSendTracking forced;
    forced.mForce = true;
    EXPECT_TRUE(prop->NeedsNetUpdate(forced, false));
    // The request is used up by the check that answers it, so one force does not keep causing
    // sends.
    EXPECT_FALSE(forced.mForce);
    tPropSendTracking late;
    late.mTime = -1.0f;
    EXPECT_TRUE(prop->NeedsNetUpdate(late, false));
}

// With no extension to give velocities, the prop is compared with where the last sent motion would
// have put it. Two seconds at 1 m/s from x = 0 predicts x = 2: at 2.19 the drift of 0.19 is
// tolerated, at 2.21 it is not. The turn limit likewise lies between 29 and 31 degrees.
TEST_F(PropNetState, APropWithoutPhysicsSendsWhenDeadReckoningDrifts) {
    cDynamicProp* prop = Make(mCrate.get(), 0x11);
    tPropSendTracking record;
    record.mTime = 2.0f;
    record.mSentPosition = COORD3(0.0f, 0.0f, 0.0f);
    record.mSentLinearVelocity = COORD3(1.0f, 0.0f, 0.0f);
    // Where the sent motion takes it: nothing to send, however far it went.
    prop->SetPosition(COORD3(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(prop->NeedsNetUpdate(record, false));
    prop->SetPosition(COORD3(2.19f, 0.0f, 0.0f));
    EXPECT_FALSE(prop->NeedsNetUpdate(record, false));
    prop->SetPosition(COORD3(2.21f, 0.0f, 0.0f));
    EXPECT_TRUE(prop->NeedsNetUpdate(record, false));
    prop->SetPosition(COORD3(2.0f, 0.0f, 0.0f));
    prop->SetRotation(Yaw(29.0f * PI / 180.0f));
    EXPECT_FALSE(prop->NeedsNetUpdate(record, false));
    prop->SetRotation(Yaw(31.0f * PI / 180.0f));
    EXPECT_TRUE(prop->NeedsNetUpdate(record, false));
    // A turn the sent spin predicts is no drift.
    record.mSentAngularVelocity = COORD3(0.0f, 0.25f, 0.0f);
    prop->SetRotation(Yaw(0.5f));
    EXPECT_FALSE(prop->NeedsNetUpdate(record, false));
}

TEST_F(PropNetState, TheOwnerSendsItsStateWithTheNextSequenceOnlyInAnActiveSession) {
    cDynamicProp* prop = Make(mCrate.get(), 0x12, true);
    // Gives player 0 the highest claim, so the prop belongs to the local player and is his to
    // send.
    SetRenderLayerBits(*prop->mControl, 0, 2, false);
    cFrameClock::Set(mWorld.Scene(), 0.25f);
    tPropSendTracking record;
    // A send is asked for outright, so the empty mUnits below is due to the missing session and
    // not to a lack of change.
    record.mForce = true;
    EXPECT_FALSE(prop->FillNetUpdate(record, false));
    EXPECT_TRUE(mServices.mUnits.empty());

    Connect();
    SetSessionContextParity(1);
    prop->SetPosition(COORD3(5.0f, 0.0f, 1.0f));
    Motion(prop).mLinear = COORD3(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(prop->FillNetUpdate(record, false));
    ASSERT_EQ(mServices.mUnits.size(), 1u);
    EXPECT_EQ(mServices.mKind, 2);
    EXPECT_EQ(mServices.mSize, 64);
    EXPECT_EQ(GetPropSendSequence(*prop->mControl), 1);
    // Sending restarts the record: time goes back to 0 and the sent position becomes the current
    // one, the base for later drift checks.
    EXPECT_FLOAT_EQ(record.mTime, 0.0f);
    EXPECT_FLOAT_EQ(record.mSentPosition.x, 5.0f);
    const std::vector<uint8_t>& unit = mServices.mUnits[0];
    tPropNetHeader header;
    ASSERT_TRUE(header.Read(unit.data(), static_cast<int32_t>(unit.size())));
    EXPECT_EQ(header.mKind, 2);
    EXPECT_EQ(header.mInstanceId, 0x12);
    cPropNetState state;
    // The state follows directly after the header in the unit, so reading starts at the header's
    // wire size and gets only the bytes that remain.
    ASSERT_TRUE(state.Read(unit.data() + tPropNetHeader::WIRE_SIZE,
                           static_cast<int32_t>(unit.size()) - tPropNetHeader::WIRE_SIZE));
    EXPECT_EQ(state.GetOwner(), 0);
    EXPECT_EQ(state.GetContext(), 2);
    EXPECT_EQ(state.GetSequence(), 1);
    EXPECT_EQ(state.GetParity(), 1);
    EXPECT_FLOAT_EQ(state.mLinearVelocity.x, 1.0f);

    // Nothing changed: the time since the send grows by the frame.
    EXPECT_FALSE(prop->FillNetUpdate(record, false));
    EXPECT_EQ(mServices.mUnits.size(), 1u);
    EXPECT_FLOAT_EQ(record.mTime, 0.25f);
    // A closing session sends nothing.
    SetSessionClosing(true);
    record.mForce = true;
    EXPECT_FALSE(prop->FillNetUpdate(record, false));
    // TearDown does not reset this flag. Left on, it would stop sends in whatever test runs next.
    SetSessionClosing(false);
}

// A received state either places the prop at once or files an entry in the sync list to steer by.
// The 5 m case does both, while the 3 m case leaves the prop at x = 0 until ApplyNetMotion runs.
// With the camera 500 m off, the prop is placed with no entry to follow.
TEST_F(PropNetState, AFarStateSnapsAndANearOneIsSteered) {
    cPropSyncList& list = mManager->GetPropSyncList();
    struct tCase {
        const char* mName;
        float mDistance;
        COORD3 mCamera;
        bool mSnapped, mEntry;
    } cases[] = {
        {"5 m away snaps", 5.0f, COORD3(), true, true},
        {"3 m away is steered", 3.0f, COORD3(), false, true},
        {"beyond the streaming radius snaps without an entry", 3.0f, COORD3(500.0f, 0.0f, 0.0f), true, false},
    };
    int32_t id = 0x20;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new prop and id for each case, so that Find cannot pick up an entry left by the case
        // before.
        cDynamicProp* prop = Make(mCrate.get(), ++id);
        mServices.mCamera = c.mCamera;
        cPropNetState state;
        // The shared owner with parity 0 matches a prop nobody has claimed, so the ownership check
        // passes and only distance decides.
        state.Fill(4, 0, 0, 0, COORD3(c.mDistance, 0.0f, 0.0f), Yaw(0.3f), COORD3(0.5f, 0.0f, 0.0f), COORD3());
        EXPECT_TRUE(prop->ReceiveNetState(state, list));
        EXPECT_FLOAT_EQ(prop->mTransform->mPosition.x, c.mSnapped ? c.mDistance : 0.0f);
        EXPECT_EQ(list.Find(id) != nullptr, c.mEntry);
    }
}

TEST_F(PropNetState, SteeringIsLimitedByTheTargetsSpeedAndEndsOnTheTarget) {
    cPropSyncList& list = mManager->GetPropSyncList();
    cDynamicProp* prop = Make(mCrate.get(), 0x30);
    cFrameClock::Set(mWorld.Scene(), 0.5f);
    tPropSyncEntry* entry = list.Add(0x30);
    ASSERT_NE(entry, nullptr);
    entry->mPosition = COORD3(3.0f, 0.0f, 0.0f);
    entry->mRotation = Yaw(0.2f);
    entry->mLinearVelocity = COORD3(0.0f, 0.0f, 2.0f);  // 2 m/s: 1 m in this frame
    prop->ApplyNetMotion(*entry, false, list);
    // The target's speed limits how far the prop moves, not which way: the velocity points along
    // z, yet the prop goes 1 m along x towards the target.
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.x, 1.0f);
    // The error kept is the squared distance before the move: 3 m gives 9.
    EXPECT_FLOAT_EQ(entry->mLastError, 9.0f);
    // At rest and close: placed exactly, and no longer steered.
    entry->mLinearVelocity = COORD3();
    prop->SetPosition(COORD3(2.95f, 0.0f, 0.0f));
    prop->ApplyNetMotion(*entry, false, list);
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.x, 3.0f);
    // Finishing removes the entry from the list, so the entry pointer must not be used after this
    // call.
    EXPECT_EQ(list.Find(0x30), nullptr);
}

TEST_F(PropNetState, AUnitIsTakenOnlyFromThePeerItNames) {
    Connect();
    cDynamicProp* prop = Make(mCrate.get(), 0x40);
    cPropNetState state;
    state.Fill(1, 2, 3, 0, COORD3(9.0f, 0.0f, 0.0f), QUAT(), COORD3(), COORD3());
    uint8_t unit[NET_UNIT_CAPACITY];
    tPropNetHeader header;
    header.mKind = 2;
    header.mInstanceId = 0x40;
    // The state is written right behind the header, so 12 must stay equal to
    // tPropNetHeader::WIRE_SIZE.
    const int32_t length = header.Write(unit, sizeof(unit)) + state.Write(unit + 12, sizeof(unit) - 12);
    // Each refusal below spoils one thing in an otherwise good unit: sender, length, kind, then
    // instance id. The header is rewritten each time because the unit holds bytes, not the header
    // object.
    EXPECT_FALSE(ReceivePropNetUnit(*mManager, unit, length, 0)) << "player 0 speaking for player 1";
    EXPECT_FALSE(ReceivePropNetUnit(*mManager, unit, length - 1, 1)) << "a short unit";
    header.mKind = 3;
    header.Write(unit, sizeof(unit));
    EXPECT_FALSE(ReceivePropNetUnit(*mManager, unit, length, 1)) << "another net kind";
    header.mKind = 2;
    header.mInstanceId = 0x41;
    header.Write(unit, sizeof(unit));
    EXPECT_FALSE(ReceivePropNetUnit(*mManager, unit, length, 1)) << "no such prop";
    EXPECT_EQ(prop->mNetBuffers.mPending, 0);

    header.mInstanceId = 0x40;
    header.Write(unit, sizeof(unit));
    ASSERT_TRUE(ReceivePropNetUnit(*mManager, unit, length, 1));
    EXPECT_EQ(prop->mNetBuffers.mPending, 1);
    // The accepted unit has only been left pending. This call takes it from the buffer, records
    // player 1's claim of 2 and places the prop, which at 9 m is too far off to be steered.
    prop->SendNetState(false);
    EXPECT_EQ(GetPropContextOwner(*prop->mControl), 1);
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.x, 9.0f);
}

// ---- The persistent record ----

std::vector<uint8_t> Save(cDynamicProp& prop) {
    // Serialize moves the cursor by what it writes, so the cursor ends as the record's length and
    // the unused rest of the area is cut off.
    uint8_t area[64];
    cSaveStream stream = cSaveStream::Writing(area, sizeof(area));
    uint32_t cursor = 0;
    EXPECT_TRUE(prop.Serialize(stream, cursor, 0));
    return std::vector<uint8_t>(area, area + cursor);
}

// Uses the same Serialize as Save; only the direction of the stream differs. The result is handed
// back unchecked because several tests expect a refusal.
bool Load(cDynamicProp& prop, const std::vector<uint8_t>& bytes) {
    cSaveStream stream = cSaveStream::Reading(bytes.data(), bytes.size());
    uint32_t cursor = 0;
    return prop.Serialize(stream, cursor, 0);
}

// Only what differs from the default follows the flag byte. Durability is still the item's 50 and
// so is not written, and being interactive is a flag with no value behind it.
TEST_F(PropNetState, APlainPropSavesOneZeroByte) {
    cDynamicProp* prop = Make(mCrate.get(), 0x50);
    prop->mTransform->mFlag &= ~cDynamicProp::FLAG_INTERACTIVE;
    EXPECT_EQ(Save(*prop), std::vector<uint8_t>{0});
    prop->mTransform->mFlag |= cDynamicProp::FLAG_INTERACTIVE;
    EXPECT_EQ(Save(*prop), std::vector<uint8_t>{PROP_SAVE_INTERACTIVE});
}

TEST_F(PropNetState, TheSavedRecordRoundTripsItsFlaggedValues) {
    auto spray = MakeItem<cSprayItem>("Spray");
    spray->mDurability = 50.0f;
    cDynamicProp* prop = Make(spray.get(), 0x51);
    const int32_t kind = 7;
    cDynamicProp* alternate = Make(nullptr, 0x52);
    // The record names the alternate by kind as well as by id, so this prop must bear the name of
    // kind 7 to be accepted. The prop at 0x54 keeps the name Crate and fails that check.
    alternate->SetName(GetItemKindName(kind));
    cDynamicProp* wrongKind = Make(nullptr, 0x54);
    prop->mDurability = 12.5f;
    prop->mUses = 40.0f;
    prop->mReaction = 0x2A5 | (3u << 10);
    prop->mLinkedId = kind;
    prop->SetLinked(alternate);
    prop->mTransform->mFlag |= cDynamicProp::FLAG_DAMAGED_STATE;
    prop->mTransform->mFlag &= ~cDynamicProp::FLAG_INTERACTIVE;
    prop->SetPosition(COORD3(4.0f, 5.0f, 6.0f));
    const std::vector<uint8_t> bytes = Save(*prop);
    // One flag byte, 4 for durability, 4 for uses, 8 for the link's kind and id, and 2 for money,
    // 19 in all.
    ASSERT_EQ(bytes.size(), 1u + 4 + 4 + 8 + 2);
    EXPECT_EQ(bytes[0], PROP_SAVE_DURABILITY | PROP_SAVE_USES | PROP_SAVE_LINK | PROP_SAVE_MONEY | PROP_SAVE_DAMAGED);

    cDynamicProp* copy = Make(spray.get(), 0x53);
    // Set so that its removal can be seen: the record lacks PROP_SAVE_INTERACTIVE, and loading has
    // to clear the flag.
    copy->mTransform->mFlag |= cDynamicProp::FLAG_INTERACTIVE;
    // The copy already has the bits from 10 up, so the comparison at the end turns on the low ten,
    // 0x2A5, arriving from the record.
    copy->mReaction = 3u << 10;
    copy->SetPosition(COORD3(4.0f, 5.0f, 6.0f));
    // The alternate must be of the kind the record names: another prop is not hidden and frozen.
    std::vector<uint8_t> wrong = bytes;
    // The link starts at byte 9, after flags, durability and uses. Its kind fills 9 to 12, so 13
    // is the low byte of the id, and 0x52 becomes 0x54.
    wrong[13] = 0x54;
    // Durability comes before the link in the stream and is valid here. It must be held back until
    // the link has been checked, or a refused record would leave the prop half loaded.
    EXPECT_FALSE(Load(*copy, wrong));
    EXPECT_FLOAT_EQ(copy->mDurability, 50.0f) << "nothing changes before the record is whole";
    EXPECT_FALSE(wrongKind->IsHidden());
    ASSERT_TRUE(Load(*copy, bytes));
    EXPECT_EQ(copy->GetLinked(), alternate);
    EXPECT_TRUE(alternate->IsHidden());
    // The record has no position; the test placed the copy at y = 5, and the alternate is expected
    // there too.
    EXPECT_FLOAT_EQ(alternate->mTransform->mPosition.y, 5.0f);
    EXPECT_NE(*alternate->mControl & PROP_CONTEXT_LINKED_HIDDEN, 0u);
    EXPECT_FLOAT_EQ(copy->mDurability, 12.5f);
    EXPECT_FLOAT_EQ(copy->mUses, 40.0f);
    EXPECT_EQ(copy->mReaction, 0x2A5u | (3u << 10));
    EXPECT_NE(copy->mTransform->mFlag & cDynamicProp::FLAG_DAMAGED_STATE, 0u);
    EXPECT_EQ(copy->mTransform->mFlag & cDynamicProp::FLAG_INTERACTIVE, 0u);
}

TEST_F(PropNetState, ASavedRecordIsCheckedBeforeThePropChanges) {
    cDynamicProp* prop = Make(mCrate.get(), 0x60);
    cDynamicProp* other = Make(nullptr, 0x61);
    (void)other;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Builds a record by hand: the flag byte, then each word with its lowest byte first. For a
    // link the words are the kind and then the id.
    auto record = [](uint8_t flags, std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> bytes{flags};
        for (uint32_t word : words)
            for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        return bytes;
    };
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct tCase {
        const char* mName;
        std::vector<uint8_t> mBytes;
    } refused[] = {
        {"an empty stream", {}},
        {"durability that is not a number", record(PROP_SAVE_DURABILITY, {nanBits})},
        {"a short durability", {PROP_SAVE_DURABILITY, 0, 0}},
        {"the prop as its own alternate", record(PROP_SAVE_LINK, {0, 0x60})},
        {"a missing alternate", record(PROP_SAVE_LINK, {0, 0x99})},
        {"no alternate", record(PROP_SAVE_LINK, {0, 0xFFFFFFFFu})},
        {"a short money value", {PROP_SAVE_MONEY, 1}},
    };
    for (const tCase& c : refused) {
        SCOPED_TRACE(c.mName);
        // Reset for each case to a value that is neither the item's 50 nor 0, so that a fallback
        // to either limit would show as a change.
        prop->mDurability = 20.0f;
        EXPECT_FALSE(Load(*prop, c.mBytes));
        EXPECT_FLOAT_EQ(prop->mDurability, 20.0f);
        EXPECT_EQ(prop->GetLinked(), nullptr);
    }
    // Durability beyond the item's maximum, or below 0, is clamped.
    const float above = 1e9f, below = -3.0f;
    uint32_t aboveBits, belowBits;
    std::memcpy(&aboveBits, &above, 4);
    std::memcpy(&belowBits, &below, 4);
    ASSERT_TRUE(Load(*prop, record(PROP_SAVE_DURABILITY, {aboveBits})));
    EXPECT_FLOAT_EQ(prop->mDurability, 50.0f);
    ASSERT_TRUE(Load(*prop, record(PROP_SAVE_DURABILITY, {belowBits})));
    EXPECT_FLOAT_EQ(prop->mDurability, 0.0f);
}

}  // namespace
