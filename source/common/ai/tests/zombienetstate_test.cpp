// The zombie's co-op state: the snapshot body on the wire, the sync classes, the writer and the
// following of received snapshots by a machine that does not own the zombie.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "source/common/ai/onlineai/zombiesync.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using tSnapshot = tZombieDeadReckonSnapshot;
using tInfo = tZombieDeadReckonInfo;

// The fields are shifted into place without masking, so each argument must fit its own width or it
// spills into its neighbour. The state sits in the lowest bits, and the target id shares the word
// here although it travels separately on the wire.
tSnapshot MakeSnapshot(int32_t state, int32_t kind, int32_t id, int32_t sequence, int32_t owner, int32_t ownership) {
    tSnapshot snapshot;
    // Four different bytes make a swapped byte order visible in the golden body.
    snapshot.mAnimation = 0x11223344;
    snapshot.mHeading = 0.0f;
    snapshot.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    snapshot.mPacked = static_cast<uint32_t>(state) | (static_cast<uint32_t>(owner) << tSnapshot::OWNER_SHIFT) |
                       (static_cast<uint32_t>(ownership) << tSnapshot::OWNERSHIP_KIND_SHIFT) |
                       (static_cast<uint32_t>(kind) << tSnapshot::TARGET_KIND_SHIFT) |
                       (static_cast<uint32_t>(sequence) << tSnapshot::SEQUENCE_SHIFT) |
                       (static_cast<uint32_t>(id) << tSnapshot::TARGET_ID_SHIFT);
    return snapshot;
}

// The buffer is larger than the largest body and prefilled with 0xEE, then cut to the count Write
// returns, so a body of the wrong length shows up as a size or content mismatch. A refused write,
// which returns 0, gives an empty vector.
std::vector<uint8_t> Bytes(const tSnapshot& snapshot, int32_t resourceId) {
    std::vector<uint8_t> out(tSnapshot::MAX_WIRE_SIZE + 4, 0xEE);
    const int32_t written = snapshot.Write(resourceId, out.data(), static_cast<int32_t>(out.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

}  // namespace

TEST(ZombieSnapshotPacket, GoldenBytesAndRoundTrip) {
    // State 57, kind 3, id 8191, sequence 63, owner 1, kind I; resource id 0x1ABC.
    const tSnapshot snapshot = MakeSnapshot(ZOMBIESTATE_NONE, 3, 8191, 63, 1, 2);
    // The wire word is 0x97CFFABC. From the low end it holds the resource id 0x1ABC in 13 bits,
    // sequence 63 and state 57 in six bits each, target kind 3 in three bits, owner 1 in two and
    // ownership kind 2 in the top two. The resource id takes the room that the target id has in
    // mPacked, so id 8191 follows as its own two bytes, 0x1F 0xFF.
    const std::vector<uint8_t> bytes = Bytes(snapshot, 0x1ABC);
    const std::vector<uint8_t> golden = {0x11, 0x22, 0x33, 0x44,                          // "mAnimation"
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // "mPosition"
                                         0x00, 0x00,                                      // "mHeading"
                                         0x97, 0xCF, 0xFA, 0xBC,                          // "mU32"
                                         0x1F, 0xFF};                                     // "mTargetId"
    EXPECT_EQ(bytes, golden);
    tSnapshot read;
    int32_t resource = -1;
    ASSERT_TRUE(read.Read(bytes.data(), static_cast<int32_t>(bytes.size()), &resource));
    // Equality here shows that the reader puts the target id back into mPacked and keeps the
    // resource id out of it.
    EXPECT_EQ(read.mPacked, snapshot.mPacked);
    EXPECT_EQ(read.mAnimation, snapshot.mAnimation);
    EXPECT_EQ(resource, 0x1ABC);

    // Without a target there is no "mTargetId"; only 13 bits of the resource id travel.
    tSnapshot moving = MakeSnapshot(ZOMBIESTATE_CHASE, 0, 0, 5, 0, 0);
    // Three coordinates share eight bytes and the heading has two, so values may come back
    // rounded. That is why they are compared with tolerances, the widest for the large z.
    moving.mPosition = COORD3(1.5f, -2.0f, 300.25f);
    moving.mHeading = 1.5f;
    const std::vector<uint8_t> short18 = Bytes(moving, 0x3FFF);
    // 4 bytes of animation, 8 of position, 2 of heading and 4 of packed word make 18; a target
    // adds 2 more.
    ASSERT_EQ(short18.size(), 18u);
    ASSERT_TRUE(read.Read(short18.data(), 18, &resource));
    EXPECT_EQ(resource, 0x1FFF);
    EXPECT_EQ(read.mPacked, moving.mPacked);
    EXPECT_NEAR(read.mPosition.x, 1.5f, 1e-3f);
    EXPECT_NEAR(read.mPosition.y, -2.0f, 1e-3f);
    EXPECT_NEAR(read.mPosition.z, 300.25f, 0.1f);
    EXPECT_NEAR(read.mHeading, 1.5f, 1e-3f);
}

TEST(ZombieSnapshotPacket, MalformedBodiesAreDroppedWhole) {
    // A target kind other than 0 is needed here, so that the body has the two id bytes which the
    // truncated case cuts into.
    const std::vector<uint8_t> good = Bytes(MakeSnapshot(ZOMBIESTATE_IDLE, 2, 12, 1, 1, 0), 7);
    ASSERT_EQ(good.size(), 20u);
    struct tCase {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    std::vector<tCase> cases = {{"empty", {}},
                                {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
                                {"target id cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
                                {"trailing byte", good}};
    // The last case starts as a copy of the good body and becomes 21 bytes long here. A reader
    // that only checked for a minimum length would accept it.
    cases.back().mBytes.push_back(0);
    tSnapshot kept = MakeSnapshot(ZOMBIESTATE_WANDER, 0, 0, 9, 0, 0);
    for (const tCase& c : cases) {
        // Starting from a known snapshot shows that a failed read leaves the packed word as it
        // was, so a caller can keep using its previous value. The null resource pointer is allowed
        // when the id is not wanted.
        tSnapshot read = kept;
        EXPECT_FALSE(read.Read(c.mBytes.data(), static_cast<int32_t>(c.mBytes.size()), nullptr)) << c.mName;
        EXPECT_EQ(read.mPacked, kept.mPacked) << c.mName;
    }
    // Kinds 5 to 7 carry an id field but name no target.
    std::vector<uint8_t> kind6 = good;
    // Byte 14 is the high byte of the packed word, after 4 + 8 + 2 bytes. Mask 0x0E covers the
    // three target kind bits, which go from 2 (0x04) to 6 (0x0C); bit 0 belongs to the state and
    // the high four bits to the owner and ownership kind, so they must survive.
    kind6[14] = static_cast<uint8_t>((kind6[14] & ~0x0E) | (6 << 1));
    tSnapshot read;
    // The body is still accepted, because its length agrees with a kind other than 0. Only the
    // target is dropped, with kind and id both reading as 0.
    ASSERT_TRUE(read.Read(kind6.data(), static_cast<int32_t>(kind6.size()), nullptr));
    EXPECT_EQ(read.GetTargetKind(), 0);
    EXPECT_EQ(read.GetTargetId(), 0);
    // The writer never sends a position or heading that is not a number.
    tSnapshot bad = kept;
    bad.mHeading = std::numeric_limits<float>::quiet_NaN();
    uint8_t out[tSnapshot::MAX_WIRE_SIZE];
    // A return of 0 means that nothing was written, the same result a caller gets for any refused
    // snapshot here.
    EXPECT_EQ(bad.Write(1, out, sizeof(out)), 0);
    bad = kept;
    bad.mPosition.y = std::numeric_limits<float>::infinity();
    EXPECT_EQ(bad.Write(1, out, sizeof(out)), 0);
    // The position setter refuses a NaN.
    bad = kept;
    bad.SetPosition(COORD3(std::nanf(""), 0.0f, 0.0f));
    EXPECT_EQ(bad.mPosition.x, 0.0f);
}

TEST(ZombieSnapshotPacket, SynchroniserUnitsCheckHeaderAndBody) {
    const tSnapshot snapshot = MakeSnapshot(ZOMBIESTATE_ATTACK, 1, 40, 3, 1, 1);
    uint8_t unit[MAX_ZOMBIE_DEAD_RECKON_UNIT];
    const int32_t length = WriteZombieDeadReckonUnit(321, snapshot, unit, sizeof(unit));
    // The snapshot has a target, so the body after the unit header takes the full 20 bytes.
    ASSERT_EQ(length, cDataUnit::GetHeaderLen() + 20);
    int32_t index = -1;
    tSnapshot read;
    ASSERT_TRUE(ReadZombieDeadReckonUnit(unit, length, &index, &read));
    EXPECT_EQ(index, 321);
    EXPECT_EQ(read.mPacked, snapshot.mPacked);
    // Index 8191 would still fit 13 bits, yet the unit writer refuses it, so the field's top value
    // is not a usable zombie index.
    EXPECT_EQ(WriteZombieDeadReckonUnit(8191, snapshot, unit, sizeof(unit)), 0);
    uint8_t altered[MAX_ZOMBIE_DEAD_RECKON_UNIT];
    // The unit header's kind and size; the zombie's id travels in the record's "mU32".
    const int32_t offsets[] = {1, 3};
    for (int32_t offset : offsets) {
        // A fresh copy for each offset keeps the changes apart: one flipped bit alone must be
        // enough to reject the unit.
        std::memcpy(altered, unit, sizeof(unit));
        altered[offset] ^= 0x01;
        EXPECT_FALSE(ReadZombieDeadReckonUnit(altered, length, &index, &read)) << offset;
    }
    EXPECT_FALSE(ReadZombieDeadReckonUnit(unit, length - 1, &index, &read)) << "a unit cut short";
}

TEST(ZombieNetworkState, SyncClassesByState) {
    const std::vector<int32_t> class2 = {12, 26, 27, 28, 39, 40, 43, 51};
    const std::vector<int32_t> class3 = {1, 4, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 46, 47, 49, 50};
    const std::vector<int32_t> class4 = {5, 45};
    // Class 1 is the default for states in none of the lists. The lists share no number, so the
    // order of the three inner loops does not matter; a state added to two of them would take the
    // class of the later loop.
    for (int32_t state = 0; state < ZOMBIESTATE_MAX; ++state) {
        int32_t expected = 1;
        for (int32_t s : class2) expected = s == state ? 2 : expected;
        for (int32_t s : class3) expected = s == state ? 3 : expected;
        for (int32_t s : class4) expected = s == state ? 4 : expected;
        EXPECT_EQ(cZombieInfo::GetStateSyncClass(state), expected) << state;
    }
}

namespace {

// A remote zombie of the test world: owned by player 1 while this machine is player 0, with a
// session client so that it follows what it receives.
class ZombieFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session layer is given a pointer to a member of this fixture, so TearDown has to
        // clear it before the client is destroyed.
        SetActiveSessionClient(&mClient);
        mWorld.SetLocalPlayer(0);
    }
    void TearDown() override { SetActiveSessionClient(nullptr); }

    cZombieInfo& Remote(int32_t index, int32_t state, int32_t bodyType = 0) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.SetOwner(1);
        zombie.GetPriorityCalcInfo()->SetState(state);
        // Current and desired state start out equal, so that a later difference in the desired
        // state comes from the followed snapshot.
        zombie.SetDesiredState(state, false);
        return zombie;
    }
    // A snapshot arrives: it becomes current and waits to be followed.
    void Receive(cZombieInfo& zombie, int32_t state, const COORD3& position, float heading, uint32_t key = 0) {
        // The snapshot is written straight into the record, without packing it for the wire.
        // Positions therefore keep full float precision and can be compared closely.
        tInfo& record = *zombie.GetDeadReckonInfo();
        tSnapshot& snapshot = record.GetCurrentSnapshot();
        snapshot = MakeSnapshot(state, 0, 0, 0, 1, 0);
        snapshot.mAnimation = key;
        snapshot.mPosition = position;
        snapshot.mHeading = heading;
        // Only this bit marks the snapshot as new. It is ORed in, so a blend or other flag already
        // on the record stays.
        record.mFlags |= tInfo::SNAPSHOT_WAITING;
    }
    bool Follow(cZombieInfo& zombie, int32_t* desired) {
        return cZombieInfo::FollowRemoteState(&zombie, &mWorld.Scene(), desired);
    }

    cP2PClient mClient;
    zombietest::cZombieTestWorld mWorld;
};

}  // namespace

TEST_F(ZombieFollowTest, PositiveDifferencesBeyondThreeJumpOthersBlendATenthAFrame) {
    struct tCase {
        COORD3 mReceived;
        int32_t mState;
        bool mJumps;
    };
    const tCase cases[] = {
        {COORD3(0.0f, 5.0f, 0.0f), ZOMBIESTATE_IDLE, true},   // 5.0 above
        {COORD3(0.0f, -5.0f, 0.0f), ZOMBIESTATE_IDLE, false},  // 5.0 below is blended
        {COORD3(2.0f, 0.0f, -2.0f), ZOMBIESTATE_IDLE, false},
        {COORD3(0.0f, 0.0f, 3.5f), ZOMBIESTATE_CHASE, true},
        {COORD3(-8.0f, 0.0f, 0.0f), ZOMBIESTATE_TAKINGDAMAGE, true},  // placed at once
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Remote(1, c.mState);
        // From the origin, the received position is also the difference that decides between a
        // jump and a blend. The comparison is signed: +5 jumps while -5 glides, and the -8 case is
        // placed at once because of its state, not its distance.
        zombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
        Receive(zombie, c.mState, c.mReceived, 0.0f);
        int32_t desired = zombie.GetState();
        EXPECT_TRUE(Follow(zombie, &desired));
        const COORD3 position = zombie.GetPosition();
        if (c.mJumps) {
            EXPECT_FLOAT_EQ(position.y, c.mReceived.y);
            EXPECT_FLOAT_EQ(position.x, c.mReceived.x);
            continue;
        }
        // The first frame makes a tenth; 29 more frames leave 0.9^30 of the way, under 5 %.
        EXPECT_NEAR(position.y, 0.1f * c.mReceived.y, 1e-5f);
        // No new snapshot arrives in these frames; the glide goes on towards the last one
        // received. Each frame covers a tenth of what is left, so after 30 frames a received -5
        // has reached about -4.79 and a received 2 about 1.92.
        for (int32_t frame = 1; frame < 30; ++frame) Follow(zombie, &desired);
        const COORD3 after = zombie.GetPosition();
        EXPECT_NEAR(after.x, c.mReceived.x * (1.0f - std::pow(0.9f, 30.0f)), 1e-3f);
        EXPECT_NEAR(after.y, c.mReceived.y * (1.0f - std::pow(0.9f, 30.0f)), 1e-3f);
        // A glide, not a jump: some of the way is still to go.
        EXPECT_GT(std::fabs(after.x - c.mReceived.x) + std::fabs(after.y - c.mReceived.y), 0.0f);
        // The blend bit stays set while some distance remains, which is what carries the glide on
        // after the snapshot itself has been consumed.
        EXPECT_NE(zombie.GetDeadReckonInfo()->mFlags & tInfo::POSITION_BLEND, 0u);
    }
    // The mercenary's taking damage leaves the position alone.
    cZombieInfo& mercenary = Remote(2, MERCSTATE_IDLE, BODYTYPE_FIRST_MERCENARY);
    mercenary.StorePosition(COORD3(1.0f, 0.0f, 1.0f));
    // The differences are 8, 9 and 8, all beyond three, so a jump would be plain to see. The body
    // type decides how the received state is treated.
    Receive(mercenary, MERCSTATE_TAKINGDAMAGE, COORD3(9.0f, 9.0f, 9.0f), 0.0f);
    // The desired state may be null when the caller does not want it.
    Follow(mercenary, nullptr);
    EXPECT_FLOAT_EQ(mercenary.GetPosition().x, 1.0f);
}

TEST_F(ZombieFollowTest, HeldRagdolledAndFondlingZombiesIgnoreSnapshots) {
    const int32_t states[] = {ZOMBIESTATE_HELDBYACTOR, ZOMBIESTATE_RAGDOLL, ZOMBIESTATE_SLOTFONDLING};
    for (int32_t state : states) {
        cZombieInfo& zombie = Remote(3, state);
        zombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
        // The difference of 9 would make a zombie in an ordinary state jump, and CHASE would
        // change its desired state, so either effect would show.
        Receive(zombie, ZOMBIESTATE_CHASE, COORD3(0.0f, 9.0f, 0.0f), 0.0f);
        int32_t desired = state;
        EXPECT_TRUE(Follow(zombie, &desired));
        EXPECT_EQ(desired, state);
        EXPECT_FLOAT_EQ(zombie.GetPosition().y, 0.0f);
        // The snapshot is left waiting instead of being consumed.
        EXPECT_NE(zombie.GetDeadReckonInfo()->mFlags & tInfo::SNAPSHOT_WAITING, 0u) << state;
    }
}

TEST_F(ZombieFollowTest, ReceivedStatesAndTargetsAreTakenOnlyWhenTheyResolve) {
    cZombieInfo& zombie = Remote(4, ZOMBIESTATE_IDLE);
    // Sending the zombie's own position back leaves the state as the only thing that can change.
    Receive(zombie, ZOMBIESTATE_WANDER, zombie.GetPosition(), 0.0f);
    int32_t desired = ZOMBIESTATE_IDLE;
    Follow(zombie, &desired);
    EXPECT_EQ(desired, ZOMBIESTATE_WANDER);
    // This is a reference to the live record, so the flag checks below see the effect of each
    // later Follow call.
    const tInfo& record = *zombie.GetDeadReckonInfo();
    EXPECT_EQ(record.mFlags & tInfo::SNAPSHOT_WAITING, 0u);
    EXPECT_NE(record.mFlags & tInfo::SNAPSHOT_APPLIED, 0u);
    // A number outside the states is ignored; nothing new clears the applied bit.
    Receive(zombie, 60, zombie.GetPosition(), 0.0f);
    desired = ZOMBIESTATE_IDLE;
    // State 60 still fits the six state bits, so it reaches the follower intact and is rejected
    // there. This call consumes the snapshot; the next one finds nothing waiting and clears the
    // applied bit.
    Follow(zombie, &desired);
    EXPECT_EQ(desired, ZOMBIESTATE_IDLE);
    Follow(zombie, &desired);
    EXPECT_EQ(record.mFlags & tInfo::SNAPSHOT_APPLIED, 0u);

    // Actor ids 4 to 9 and zombie ids of no record in use leave the target list as it is.
    const int32_t kinds[] = {tZombieTarget::KIND_ACTOR, tZombieTarget::KIND_ACTOR, tZombieTarget::KIND_ZOMBIE, 6};
    const int32_t ids[] = {5, 25, 9, 1};
    for (int32_t n = 0; n < 4; ++n) {
        Receive(zombie, ZOMBIESTATE_IDLE, zombie.GetPosition(), 0.0f);
        tSnapshot& snapshot = zombie.GetDeadReckonInfo()->GetCurrentSnapshot();
        // ORing is enough because Receive has just rebuilt the word with target kind and id 0.
        snapshot.mPacked |= (static_cast<uint32_t>(kinds[n]) << tSnapshot::TARGET_KIND_SHIFT) |
                            (static_cast<uint32_t>(ids[n]) << tSnapshot::TARGET_ID_SHIFT);
        Follow(zombie, &desired);
        EXPECT_EQ(zombie.GetUpdateInfo()->mNumTargets, 0) << n;
    }
}

TEST_F(ZombieFollowTest, TheIdleHandlerTakesTheOwnersStateThroughTheGamesStateServices) {
    // With null installed, GetZombieStateServices still returns a usable object, which the last
    // check of this test calls.
    SetZombieStateServices(nullptr);
    cZombieInfo& zombie = Remote(5, ZOMBIESTATE_IDLE);
    Receive(zombie, ZOMBIESTATE_WANDER, zombie.GetPosition(), 0.0f);
    // The handler is called directly, without the state machine around it, so the check is on the
    // desired state it leaves behind.
    gZombieStateHandlers.mUpdate[ZOMBIESTATE_IDLE](&zombie, &mWorld.Scene());
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_WANDER);
    EXPECT_NE(zombie.GetDeadReckonInfo()->mFlags & tInfo::SNAPSHOT_APPLIED, 0u);
    EXPECT_EQ(GetZombieStateServices().GetStateSyncClass(zombie, ZOMBIESTATE_ATTACK), 3);
}

TEST_F(ZombieFollowTest, WriterFillsOwnerKindHeadingAndOnlyFittingTargets) {
    cZombieInfo& zombie = mWorld.Spawn(5);
    zombie.SetOwner(1);
    // ORing in kind 2 gives the right value only while the kind bits are 0; over kind 1 it would
    // give 3.
    zombie.GetDeadReckonInfo()->mFlags |= 2u << tInfo::OWNERSHIP_KIND_SHIFT;
    zombie.StorePosition(COORD3(1.0f, 2.0f, 3.0f));
    // Heading and facing differ on purpose, so the sent value tells which one was read: the facing
    // for CHASE and WANDER, the heading for IDLE and TAKINGDAMAGE.
    zombie.mHeading = 0.5f;
    zombie.GetUpdateInfo()->mFacing = -1.0f;
    zombie.GetUpdateInfo()->mCurrentAnimation = 0xABCD;
    tZombieLocation location;
    // Cut to 13 bits, 9000 would become 808 and name a different location, so the writer has to
    // drop the target rather than truncate it.
    location.mValue = 9000;
    zombie.AddLocationTarget(&location);
    zombie.GetUpdateInfo()->mCurrentTarget = 0;
    struct tCase {
        int32_t mState;
        float mHeading;
    };
    const tCase cases[] = {{ZOMBIESTATE_IDLE, 0.5f}, {ZOMBIESTATE_CHASE, -1.0f}, {ZOMBIESTATE_WANDER, -1.0f},
                           {ZOMBIESTATE_TAKINGDAMAGE, 0.5f}};
    for (const tCase& c : cases) {
        tSnapshot snapshot;
        // The sequence belongs to the caller. The writer fills the other packed fields around it
        // and must leave the 12 in place.
        snapshot.SetSequence(12);
        cZombieInfo::WriteDeadReckonSnapshot(snapshot, c.mState, &zombie, &mWorld.Scene());
        EXPECT_EQ(snapshot.GetState(), c.mState);
        EXPECT_EQ(snapshot.GetSenderOwner(), 1);
        EXPECT_EQ(snapshot.GetSenderOwnershipKind(), 2);
        EXPECT_EQ(snapshot.GetSequence(), 12);
        EXPECT_EQ(snapshot.mAnimation, 0xABCDu);
        EXPECT_FLOAT_EQ(snapshot.mHeading, c.mHeading) << c.mState;
        EXPECT_FLOAT_EQ(snapshot.mPosition.z, 3.0f);
        // Location 9000 does not fit the 13-bit id: sent as no target.
        EXPECT_EQ(snapshot.GetTargetKind(), 0);
        EXPECT_EQ(snapshot.GetTargetId(), 0);
    }
    // 8191 is 2^13 - 1, the largest id that fits, so the same target is now sent. Only the stored
    // value changes; the current target index still points at entry 0.
    zombie.GetUpdateInfo()->mTargets[0].mLocationValue = 8191;
    tSnapshot snapshot;
    cZombieInfo::WriteDeadReckonSnapshot(snapshot, ZOMBIESTATE_IDLE, &zombie, &mWorld.Scene());
    EXPECT_EQ(snapshot.GetTargetKind(), tZombieTarget::KIND_LOCATION);
    EXPECT_EQ(snapshot.GetTargetId(), 8191);
}
