// The data units: every kind's wire form in golden bytes, the destination bookkeeping of reliable
// units, and the refusal of received units whose sizes or counts disagree with their bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

using tBytes = std::vector<uint8_t>;

// Checks the wire form of data units in both directions: units are packed and compared with fixed
// bytes, and bytes are read back into units. The helpers carry most cases: PackFor writes a unit,
// Receive rebuilds one in storage owned by tReceived, and Repack writes a received unit again. The
// tests then go on to payload sizes, reuse of a unit, the destination table, refused input,
// walking several units in a row and text output. Multi-byte values on the wire are big-endian,
// behind a header of six bytes: flag, kind, a two-byte size and a two-byte sequence number.
const tUnitAddress PEER{0x7F000002u, 40001};
const tUnitAddress OTHER{0x7F000003u, 40002};

// The first word packs the type, the data length and the no-position flag. Type 0x25 with length 3
// and no position gives 0x01002503, the first four payload bytes of the golden event.
tBroadcastMessage MakeEnvelope(int32_t type, int32_t length, bool position) {
    tBroadcastMessage message;
    message.mFlags = (static_cast<uint32_t>(type) << tBroadcastMessage::TYPE_SHIFT) | static_cast<uint32_t>(length) |
                     (position ? 0u : tBroadcastMessage::FLAG_NO_POSITION);
    message.mWord = 0x01020304;
    return message;
}

tZombieDeadReckonSnapshot MakeRecord(int32_t targetKind) {
    tZombieDeadReckonSnapshot record;
    record.mAnimation = 0x11223344;
    // State 5 and target id 9 are fixed; the target kind decides whether the id travels. Kind 0
    // gives an 18-byte record, another kind 20.
    record.mPacked = 5u | (static_cast<uint32_t>(targetKind) << tZombieDeadReckonSnapshot::TARGET_KIND_SHIFT) |
                     (9u << tZombieDeadReckonSnapshot::TARGET_ID_SHIFT);
    return record;
}

// Packs a unit for PEER into a fresh buffer of its total size.
tBytes PackFor(cDataUnit& unit, const tUnitAddress& to = PEER) {
    // The 0xEE fill makes a byte that Pack counts but does not write show up in a comparison with
    // golden bytes.
    tBytes bytes(static_cast<size_t>(unit.GetTotalSize()), 0xEE);
    const int32_t written = unit.Pack(to, bytes.data(), static_cast<int32_t>(bytes.size()));
    // A refused pack becomes an empty vector, which matches no golden form.
    if (written < 0) return {};
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

// Owns both the storage and the unit built inside it, so the unit is destroyed before its bytes go
// away. After a refused Receive the pointer is still null. Use a new one for each Receive, as the
// storage holds a single unit.
struct tReceived {
    tReceivedUnitStorage mStorage;
    cDataUnit* mUnit = nullptr;
    ~tReceived() { cDataUnit::Destroy(mUnit); }
};

// Rebuilds a unit from received bytes, as the transport does.
bool Receive(const tBytes& bytes, tReceived& into) {
    tDataUnitHeader header;
    if (!header.Read(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
    // The six header bytes hold no address, so the sender has to be filled in by whoever received
    // them.
    header.mSender = PEER;
    into.mUnit = cDataUnit::Create(header, bytes.data(), static_cast<int32_t>(bytes.size()), into.mStorage.mBytes,
                                   sizeof(into.mStorage.mBytes));
    return into.mUnit != nullptr;
}

// A received unit written again for PEER with the sequence number it came with: the same bytes.
tBytes Repack(cDataUnit& unit, uint16_t sequence) {
    // A received file segment has its own class, which wraps the unit, so its fields are copied
    // into a sending unit. The other kinds can be addressed and packed again directly.
    if (unit.GetType() == DATA_UNIT_NFS) {
        const cDataUnitNFS& inner = static_cast<cDataUnitNFSRecv&>(unit).GetUnit();
        cDataUnitNFS copy;
        copy.SetHeaderAndAddrs(&PEER, 1, inner.GetSize(), DATA_UNIT_NFS);
        copy.SetSegment(inner.GetHeaderWord(), inner.GetTotalTransferSize(), inner.GetSegmentData());
        copy.SetSequenceNum(PEER, sequence);
        return PackFor(copy);
    }
    // A received unit has to be given PEER as a destination before a number can be set for it and
    // before it can be packed for PEER.
    unit.SetHeaderAndAddrs(&PEER, 1, unit.GetSize(), unit.GetType());
    unit.SetSequenceNum(PEER, sequence);
    return PackFor(unit);
}

}  // namespace

// Packing is compared with the golden bytes, and reading starts from those same bytes and not from
// the packer's output. A mistake made alike in writer and reader therefore still fails.
TEST(DataUnits, EveryKindPacksItsGoldenBytesAndReadsBackToThem) {
    struct tCase {
        const char* mName;
        std::function<void(cDataUnit*&, tReceivedUnitStorage&)> mMake;
        tBytes mGolden;
    };
    const uint8_t eventData[] = {0xAA, 0xBB, 0xCC};
    const uint8_t segment[] = {1, 2, 3, 4};
    const uint8_t propState[] = {9, 8, 7};
    const uint8_t voice[] = {'h', 'i'};
    tPlayerUnitState still;
    // These floats travel as two-byte halves: 1.0 is 3C 00, 0.5 is 38 00 and 2.0 is 40 00, as seen
    // in the golden player.
    still.mRotation = 1.0f;
    still.mAnimHashName = 0xDEADBEEF;
    still.mFrameTime = 0.5f;
    still.mCurRunSpeedScale = 2.0f;
    still.mAnimationSpeedScale = 1.0f;
    const tCase cases[] = {
        {"event",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             // Built in the caller's storage so that the unit outlives this lambda; the loop below
             // destroys it.
             auto* event = new (storage.mBytes) cDataUnitEvent;
             event->SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_EVENT);
             // The header was given size 0; SetEvent fills in the real one, 4 + 4 + 3 = 11 or
             // 0x0B. If this assertion fails it leaves only the lambda, with unit still null, and
             // the null check in the loop ends the test.
             ASSERT_TRUE(event->SetEvent(MakeEnvelope(BROADCAST_TYPE_CREATE_ZOMBIE, 3, false), eventData, 3));
             event->SetSequenceNum(PEER, 0x1234);
             unit = event;
         },
         {0x01, 0x00, 0x00, 0x0B, 0x12, 0x34, 0x01, 0x00, 0x25, 0x03, 0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC}},
        {"nfs",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             auto* nfs = new (storage.mBytes) cDataUnitNFS;
             nfs->SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_NFS);
             // Segment 3 of handle 5, 4 bytes, not metadata.
             nfs->SetSegment((3u << 20) | (4u << 9) | 5u, 1000, segment);
             nfs->SetSequenceNum(PEER, 7);
             unit = nfs;
         },
         {0x01, 0x01, 0x00, 0x0C, 0x00, 0x07, 0x00, 0x30, 0x08, 0x05, 0x00, 0x00, 0x03, 0xE8, 1, 2, 3, 4}},
        {"player",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             auto* player = new (storage.mBytes) cDataUnitPlayer;
             // Unreliable kinds take no destinations, and their sequence number stays at the fill
             // value A9 A9.
             player->SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PLAYER);
             player->SetPlayer(1, still);
             unit = player;
         },
         {0x00, 0x02, 0x00, 0x1E, 0xA9, 0xA9, 0,    0,    0,    1,    0x3C, 0x00, 0,    0,    0,    0,    0,    0,
          0,    0,    0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x38, 0x00, 0x40, 0x00, 0x3C, 0x00}},
        {"prop",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             auto* prop = new (storage.mBytes) cDataUnitProp;
             prop->SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PROP);
             // The first payload word holds the 2 in its low three bits and the data size above
             // them: 2 + (3 << 3) = 26, or 0x1A. The second argument follows in four bytes, then
             // the data.
             ASSERT_TRUE(prop->SetProp(2, 0x102, propState, 3));
             unit = prop;
         },
         {0x00, 0x03, 0x00, 0x09, 0xA9, 0xA9, 0x00, 0x1A, 0x00, 0x00, 0x01, 0x02, 9, 8, 7}},
        {"zombie",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             auto* zombie = new (storage.mBytes) cDataUnitZombie;
             zombie->SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_ZOMBIE);
             // State 5 shifted by 19 is 0x280000; with id 0x123 the last word becomes 0x00280123.
             zombie->SetZombie(0x123, MakeRecord(0));
             unit = zombie;
         },
         // "mU32": the id, then the state in bits 19-24.
         {0x00, 0x04, 0x00, 0x12, 0xA9, 0xA9, 0x11, 0x22, 0x33, 0x44, 0,    0,
          0,    0,    0,    0,    0,    0,    0x00, 0x00, 0x00, 0x28, 0x01, 0x23}},
        {"padding",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             auto* padding = new (storage.mBytes) cDataUnitPadding;
             // Padding has no content setter, so its size is passed here, and the three payload
             // bytes are written as zeros.
             padding->SetHeaderAndAddrs(nullptr, 0, 3, DATA_UNIT_PADDING);
             unit = padding;
         },
         {0x00, 0x05, 0x00, 0x03, 0xA9, 0xA9, 0, 0, 0}},
        {"voice",
         [&](cDataUnit*& unit, tReceivedUnitStorage& storage) {
             auto* unitVoice = new (storage.mBytes) cDataUnitVoice;
             unitVoice->SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_VOICE);
             const uint64_t muster[3] = {1, 2, 3};
             // The payload is 8 bytes for the first value, 24 for the three muster words and 2 of
             // voice: 34, or 0x22.
             ASSERT_TRUE(unitVoice->SetVoice(0x0102030405060708ull, muster, voice, 2));
             unit = unitVoice;
         },
         {0x00, 0x06, 0x00, 0x22, 0xA9, 0xA9, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0,   0,
          0,    1,    0,    0,    0,    0,    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 'h', 'i'}},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        tReceivedUnitStorage storage;
        cDataUnit* unit = nullptr;
        test.mMake(unit, storage);
        // Stops here when a maker's own assertion failed and it never set the unit.
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(PackFor(*unit), test.mGolden);
        cDataUnit::Destroy(unit);

        tReceived received;
        ASSERT_TRUE(Receive(test.mGolden, received));
        EXPECT_EQ(received.mUnit->GetTotalSize(), static_cast<int32_t>(test.mGolden.size()));
        EXPECT_EQ(received.mUnit->GetResourceKind(), 13);
        // Bytes 4 and 5 are joined high byte first: 0x12 and 0x34 give 0x1234. For unreliable
        // kinds this is simply the fill value, handed back so that the bytes match.
        const uint16_t sequence = static_cast<uint16_t>((test.mGolden[4] << 8) | test.mGolden[5]);
        EXPECT_EQ(Repack(*received.mUnit, sequence), test.mGolden);
    }
    // The received event keeps its sender and is marked received.
    tReceived event;
    // Case 0 has to stay the event, since the unit is cast to the event class below.
    ASSERT_TRUE(Receive(cases[0].mGolden, event));
    const auto& received = static_cast<const cDataUnitEvent&>(*event.mUnit);
    EXPECT_TRUE(received.IsReceived());
    EXPECT_EQ(received.GetSender(), PEER);
}

TEST(DataUnits, PayloadSizesFollowTheFlagsAndTheTarget) {
    tPlayerUnitState state;
    // With this flag set the velocity is left out, which gives the smallest player payload, 30
    // bytes.
    state.mPackedInfo = tPlayerUnitState::LINEAR_VELOCITY_ZERO;
    cDataUnitPlayer player;
    player.SetPlayer(0, state);
    EXPECT_EQ(player.GetPayloadSize(), 30);
    // Every optional part: the velocity (bit 21 clear), both target flags, the rotation axis, the turn
    // warper, the set-up state, the upper body and both extra flag bytes with all their fields.
    state.mPackedInfo = tPlayerUnitState::TARGET_FLAG_A | tPlayerUnitState::TARGET_FLAG_B |
                        tPlayerUnitState::ROTATION_AXIS | tPlayerUnitState::TURN_WARPER | tPlayerUnitState::UPPER_BODY |
                        tPlayerUnitState::EXTRA_FLAGS1 | tPlayerUnitState::EXTRA_FLAGS2 | tPlayerUnitState::SETUP_STATE;
    state.mExtraFlags1 = 0xFF;
    state.mExtraFlags2 = 0x01;
    // The low two bits are the target's class, 1 for an actor, and the id sits above them: (3 <<
    // 2) | 1 = 13.
    state.mTrackingTurnWarperInfo = (3u << 2) | 1u;  // actor 3
    player.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PLAYER);
    // Slot 13 is accepted here, while the refusal test below shows that 14 is not.
    player.SetPlayer(13, state);
    EXPECT_EQ(player.GetPayloadSize(), 136);
    const tBytes full = PackFor(player);
    // The 136 payload bytes plus the six-byte header.
    ASSERT_EQ(full.size(), 142u);
    tReceived back;
    ASSERT_TRUE(Receive(full, back));
    const auto& read = static_cast<const cDataUnitPlayer&>(*back.mUnit);
    EXPECT_EQ(read.GetPlayerId(), 13);
    EXPECT_EQ(read.GetState().mTrackingTurnWarperInfo, state.mTrackingTurnWarperInfo);
    EXPECT_EQ(read.GetState().mExtraFlags1, 0xFF);

    // A zombie record without a target is 18 bytes, with one 20.
    cDataUnitZombie zombie;
    zombie.SetZombie(4, MakeRecord(0));
    EXPECT_EQ(zombie.GetSize(), 18);
    zombie.SetZombie(4, MakeRecord(2));
    EXPECT_EQ(zombie.GetSize(), 20);

    // An event's payload is at most 256 bytes: 248 data bytes without a position fit, 249 do not.
    const std::vector<uint8_t> data(249, 0x5A);
    cDataUnitEvent event;
    // Flags and word take 8 bytes, so 248 data bytes reach the limit of 256 exactly and 249 would
    // make 257.
    EXPECT_TRUE(event.SetEvent(MakeEnvelope(BROADCAST_TYPE_DEBUG, 248, false), data.data(), 248));
    EXPECT_EQ(event.GetSize(), 256);
    // Cleared just before the refused call, so the count of 1 belongs to that call.
    testsupport::cAssertRecorder::Clear();
    EXPECT_FALSE(event.SetEvent(MakeEnvelope(BROADCAST_TYPE_DEBUG, 249, false), data.data(), 249));
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    EXPECT_EQ(event.GetSize(), 256) << "a refused event keeps what the unit held";
}

// Every field of two player states, the hand-IK blocks included.
bool SamePlayerState(const tPlayerUnitState& a, const tPlayerUnitState& b) {
    // Compares bits, not float values: two equal NaN patterns match, and 0.0 differs from -0.0.
    // Fields are compared one at a time because padding bytes inside a whole struct may differ
    // between equal states.
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    bool hands = true;
    for (int32_t n = 0; n < 2; ++n) {
        const tPlayerUnitState::tHandIK &p = a.mHandIK[n], &q = b.mHandIK[n];
        hands = hands && same(p.mPosition, q.mPosition) && same(p.mAimDirection, q.mAimDirection) &&
                same(p.mBlendValue, q.mBlendValue) && same(p.mRelativeXZAimDirection, q.mRelativeXZAimDirection) &&
                same(p.mRelativeYAimDirection, q.mRelativeYAimDirection) &&
                same(p.mRelativeGunOrientation, q.mRelativeGunOrientation);
    }
    return hands && same(a.mRotation, b.mRotation) && same(a.mPosition, b.mPosition) &&
           same(a.mDesiredHeading, b.mDesiredHeading) && a.mPackedInfo == b.mPackedInfo &&
           a.mUpperBody == b.mUpperBody && a.mUpperAnimHashName == b.mUpperAnimHashName &&
           same(a.mUpperFrameTime, b.mUpperFrameTime) && a.mExtraFlags1 == b.mExtraFlags1 &&
           a.mExtraFlags2 == b.mExtraFlags2 && a.mAnimHashName == b.mAnimHashName && same(a.mFrameTime, b.mFrameTime) &&
           same(a.mLinearVelocity, b.mLinearVelocity) && same(a.mRotationAxis, b.mRotationAxis) &&
           same(a.mCurRunSpeedScale, b.mCurRunSpeedScale) && same(a.mTargetPos, b.mTargetPos) &&
           a.mTrackingTurnWarperInfo == b.mTrackingTurnWarperInfo && same(a.mAnimationSpeedScale, b.mAnimationSpeedScale) &&
           same(a.mSetupIdealStartRot, b.mSetupIdealStartRot) && same(a.mSetupPosError, b.mSetupPosError) &&
           same(a.mLedgingReferenceHeight, b.mLedgingReferenceHeight) && same(a.mTurnWarpSpeed, b.mTurnWarpSpeed) &&
           same(a.mMinTurnAngle, b.mMinTurnAngle) && same(a.mRotStart, b.mRotStart) && same(a.mRotEnd, b.mRotEnd) &&
           same(a.mDesFaceAngle, b.mDesFaceAngle) && same(a.mTarFaceAngle, b.mTarFaceAngle);
}

// The reader sets only the fields that travel, over a state it first sets to its defaults: a unit
// unpacked again from a smaller state keeps nothing of the fuller one, and reads as a fresh unit.
TEST(DataUnits, APlayerUnitUnpackedAgainKeepsNothingOfItsLastState) {
    using S = tPlayerUnitState;
    S full;
    // These flags make the optional blocks travel, so the first unpack fills fields that the
    // second packet does not mention.
    full.mPackedInfo = S::TARGET_FLAG_A | S::ROTATION_AXIS | S::TURN_WARPER | S::UPPER_BODY | S::EXTRA_FLAGS1 |
                       S::EXTRA_FLAGS2 | S::SETUP_STATE;
    full.mExtraFlags1 = 0xFF;
    full.mExtraFlags2 = 0x01;
    full.mTrackingTurnWarperInfo = (2u << 2) | 1u;
    // Every float a value that survives its form, so that a field left behind shows.
    float* const floats[] = {&full.mRotation, &full.mPosition[1], &full.mDesiredHeading, &full.mUpperFrameTime,
                             &full.mFrameTime, &full.mLinearVelocity[0], &full.mRotationAxis[2],
                             &full.mCurRunSpeedScale, &full.mTargetPos[0], &full.mAnimationSpeedScale,
                             &full.mSetupIdealStartRot, &full.mSetupPosError[2], &full.mLedgingReferenceHeight,
                             &full.mTurnWarpSpeed, &full.mMinTurnAngle, &full.mHandIK[0].mPosition[0],
                             &full.mHandIK[1].mAimDirection[1], &full.mHandIK[1].mBlendValue,
                             &full.mHandIK[0].mRelativeGunOrientation, &full.mRotStart, &full.mRotEnd,
                             &full.mDesFaceAngle, &full.mTarFaceAngle};
    // 2.0 is exact as a half float too, so it arrives unchanged and differs from the value a
    // cleared field would have.
    for (float* value : floats) *value = 2.0f;
    full.mUpperBody = 7;
    full.mUpperAnimHashName = 0x1234;
    full.mAnimHashName = 0x5678;
    cDataUnitPlayer sender;
    sender.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PLAYER);
    sender.SetPlayer(3, full);
    const tBytes fuller = PackFor(sender);
    S small;
    small.mRotation = 1.0f;
    small.mAnimHashName = 0x9ABC;
    // The same sender is used again; the size check below shows that its size shrinks with the
    // state, to 6 + 30 bytes.
    sender.SetPlayer(3, small);
    const tBytes smaller = PackFor(sender);
    ASSERT_EQ(smaller.size(), 36u);

    // Calls Unpack on an existing unit, where Receive would build a new one. The header check is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    const auto unpack = [](cDataUnitPlayer& unit, const tBytes& bytes) {
        tDataUnitHeader header;
        EXPECT_TRUE(header.Read(bytes.data(), static_cast<int32_t>(bytes.size())));
        return unit.Unpack(header, bytes.data(), static_cast<int32_t>(bytes.size()), sizeof(unit));
    };
    cDataUnitPlayer reused;
    ASSERT_EQ(unpack(reused, fuller), static_cast<int32_t>(fuller.size()));
    // Shows that the fuller state really landed; without this the comparison after the second
    // unpack could pass with nothing to clear.
    EXPECT_EQ(reused.GetState().mHandIK[1].mBlendValue, 2.0f);
    ASSERT_EQ(unpack(reused, smaller), 36);
    tReceived fresh;
    ASSERT_TRUE(Receive(smaller, fresh));
    const S& expected = static_cast<const cDataUnitPlayer&>(*fresh.mUnit).GetState();
    // First the reused unit against a fresh one, then the fresh one against the plain defaults.
    // The second comparison catches the case where both are wrong in the same way.
    EXPECT_TRUE(SamePlayerState(reused.GetState(), expected));
    S defaults;
    // Rotation travels as a half float, so the expected value takes the same trip through that
    // form.
    defaults.mRotation = HalfToFloat(FloatToHalf(1.0f));
    defaults.mAnimHashName = 0x9ABC;
    EXPECT_TRUE(SamePlayerState(expected, defaults));
}

TEST(DataUnits, ReliableUnitsKeepTheirDestinationsNumbersAndFlags) {
    // Must exist before the calls whose log lines are checked further down.
    onlinetest::cRecordingSink log;
    const tUnitAddress both[2] = {PEER, OTHER};
    const uint8_t data[] = {1};
    cDataUnitEvent event;
    event.SetHeaderAndAddrs(both, 2, 0, DATA_UNIT_EVENT);
    ASSERT_TRUE(event.SetEvent(MakeEnvelope(BROADCAST_TYPE_DEBUG, 1, true), data, 1));
    EXPECT_TRUE(event.IsReliable());
    // A destination that is not in the table: -1, nothing written, nothing marked.
    tBytes buffer(64, 0xEE);
    // An unknown destination must fail before anything is written: the 0xEE bytes stay, and
    // neither real destination is marked as packed.
    EXPECT_EQ(event.Pack({0x7F000009u, 1}, buffer.data(), 64), -1);
    EXPECT_EQ(buffer, tBytes(64, 0xEE));
    EXPECT_FALSE(event.IsPackedFor(PEER));
    EXPECT_FALSE(event.IsPackedFor(OTHER));
    EXPECT_EQ(event.GetSequenceNum({0x7F000009u, 1}), 0);
    // Too small a buffer writes nothing.
    EXPECT_EQ(event.Pack(PEER, buffer.data(), 6), -1);

    // Numbers per destination; a number set again after packing is logged and the new one kept.
    event.SetSequenceNum(PEER, 10);
    event.SetSequenceNum(OTHER, 20);
    // Header 6, flags and word 8, position 8 and one data byte: 23. PackFor packs for PEER, so
    // only that entry is marked as packed.
    ASSERT_EQ(PackFor(event).size(), 6u + 8u + 8u + 1u);
    EXPECT_TRUE(event.IsPackedFor(PEER));
    // The numbers given before packing raise no such line; only replacing one that was already
    // packed does.
    EXPECT_FALSE(log.Saw("getting stomped"));
    event.SetSequenceNum(PEER, 11);
    EXPECT_TRUE(log.Saw("cDataUnitReliable::SetSequenceNum the seq# getting stomped is 10\n"));
    EXPECT_EQ(event.GetSequenceNum(PEER), 11);
    // Replacing the number for PEER leaves the one for OTHER alone.
    EXPECT_EQ(event.GetSequenceNum(OTHER), 20);
    EXPECT_TRUE(log.Saw("To Net "));

    // Queued and fake-acknowledged destinations.
    EXPECT_FALSE(event.IsQueuedToAny());
    // The result is the destination's place in the table: OTHER was given second, so 1. An address
    // that is not there gives -1.
    EXPECT_EQ(event.MarkQueued(OTHER), 1);
    EXPECT_EQ(event.MarkQueued({0x7F000009u, 1}), -1);
    EXPECT_TRUE(event.IsQueuedToAny());
    // OTHER was never packed for, yet a fake acknowledgement marks it as packed and counts it,
    // giving 1 of 2.
    event.FakeAck(OTHER);
    EXPECT_EQ(event.GetAckCount(), 1);
    EXPECT_TRUE(event.IsPackedFor(OTHER));
    EXPECT_TRUE(log.Saw("cDataUnitEvent::FakeAck # ack/addr (1/2) \n"));

    // Removing destinations: the last one leaves a count of 0 and the unit keeps its other fields.
    EXPECT_TRUE(event.RemoveAddr(OTHER));
    EXPECT_FALSE(event.IsQueuedToAny()) << "a removed entry is queued nowhere";
    EXPECT_FALSE(event.RemoveAddr(OTHER));
    EXPECT_TRUE(event.RemoveAddr(PEER));
    EXPECT_EQ(event.GetNumAddrs(), 0);
    // Removing from an empty table returns false and the count stays at 0, not below.
    EXPECT_FALSE(event.RemoveAddr(PEER));
    EXPECT_EQ(event.GetNumAddrs(), 0);
    // The payload size is independent of the destinations: 8 + 8 + 1 = 17 bytes, without the
    // header.
    EXPECT_EQ(event.GetSize(), 17);
    EXPECT_EQ(event.GetMessage().GetType(), BROADCAST_TYPE_DEBUG);

    // A unit is made as its Reset leaves it: a fresh reliable unit's numbers are the fill value.
    cDataUnitNFS fresh;
    EXPECT_EQ(fresh.GetSize(), 0xA9A9);
    // Naming a destination does not assign a number; that entry keeps the fill value until
    // SetSequenceNum.
    fresh.SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_NFS);
    EXPECT_EQ(fresh.GetSequenceNum(PEER), 0xA9A9);

    // Reset by class: the reliable table is cleared, a zombie keeps its record.
    event.Reset();
    EXPECT_EQ(event.GetAckCount(), 0);
    EXPECT_EQ(event.GetSize(), 0xA9A9);
    cDataUnitZombie zombie;
    zombie.SetZombie(77, MakeRecord(0));
    // Only the id goes back to NO_ZOMBIE; the animation set earlier is still readable, so a reset
    // zombie unit must not be taken for an empty one.
    zombie.Reset();
    EXPECT_EQ(zombie.GetZombieId(), cDataUnitZombie::NO_ZOMBIE);
    EXPECT_EQ(zombie.GetRecord().mAnimation, 0x11223344u);
}

// Each case spoils one thing in a unit and expects both a refusal and the log line of the check
// that should catch it.
TEST(DataUnits, ReceivedUnitsThatDisagreeWithTheirBytesAreDroppedWithALine) {
    // Each case: a unit header (kind, size) and the payload behind it.
    struct tCase {
        const char* mName;
        int32_t mKind;
        int32_t mSize;
        tBytes mPayload;
        const char* mLine;
    };
    // Bytes 14 to 17 are the packed word 0x00280123: state 5, id 0x123 and no target. The cases
    // below derive from these bytes.
    const tBytes zombie18 = {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x28, 0x01, 0x23};
    tBytes zombieTargeted = zombie18;
    // Sets bit 26 of that word, so the record promises a two-byte target id and a size of 20 while
    // only 18 bytes are present.
    zombieTargeted[14] |= 0x04;  // target kind 2, and no target id behind it
    // One byte short of the 32-byte voice header; the next payload has a full header and one data
    // byte more than the 1340 allowed.
    tBytes voice31(31, 0);
    tBytes voiceLong(32 + 1341, 0);
    // The word 0x00000A00 is 5 << 9, a segment size of 5, with four data bytes behind it.
    tBytes nfsLying = {0x00, 0x00, 0x0A, 0x00, 0, 0, 0, 0, 1, 2, 3, 4};  // segment of 5 in 4
    // Here size and bytes agree, so it is the limit of 1264 that refuses it.
    tBytes nfsHuge(8 + 1265, 0);
    nfsHuge[1] = 0x09;
    nfsHuge[2] = 0xE2;                                                      // 1265 << 9 = 0x9E200
    // The word 0x0020 is 4 << 3, a data size of 4 in the form the golden prop uses.
    tBytes propLying = {0x00, 0x20, 0, 0, 0, 1, 9, 8, 7};                   // four data bytes claimed, three present
    tBytes event = {0x01, 0x00, 0x25, 0x04, 0, 0, 0, 1, 0xAA, 0xBB, 0xCC};  // length byte 4, three bytes
    tBytes eventUnknown = {0x01, 0x00, 0xFF, 0x01, 0, 0, 0, 1, 0xAA};       // event type 255
    // A still player: 30 bytes; as slot 14, or with a velocity it does not carry.
    tBytes player(30, 0);
    player[17] = 0x20;  // "mPackedInfo" bit 21
    tBytes playerSlot = player;
    // The player id is the first four payload bytes, high byte first, so byte 3 holds its low
    // part.
    playerSlot[3] = 14;
    tBytes playerShort = player;
    // Clearing bit 21 says that a velocity follows, so the flags now ask for more than the 30
    // bytes present.
    playerShort[17] = 0x00;
    // A turn warper target: actor 14, a zombie with no zombie table, and a class that is neither.
    auto warped = [&player](uint16_t info) {
        tBytes bytes = player;
        bytes[17] |= 0x80;  // bit 23
        // The two-byte target goes in before the last field of the still player, the animation
        // speed scale at bytes 28 and 29, and makes the payload 32 bytes.
        bytes.insert(bytes.begin() + 28, {static_cast<uint8_t>(info >> 8), static_cast<uint8_t>(info)});
        return bytes;
    };
    tBytes playerNaN = player;
    playerNaN[18] = 0x02;
    playerNaN[19] = 0x95;  // the set-up state, whose block carries four-byte floats
    // The first float is 0x7FC00000, a quiet NaN. The block adds 16 bytes to the 30, so the size
    // of 46 is right and only the value is refused.
    const tBytes setupBlock = {0x7F, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    playerNaN.insert(playerNaN.end(), setupBlock.begin(), setupBlock.end());
    // The size is stated apart from the payload so that a case can claim one that its bytes do not
    // bear out, such as 40 over 18.
    const tCase cases[] = {
        {"kind 7", 7, 18, zombie18, "names no kind"},
        {"size past the bytes", DATA_UNIT_ZOMBIE, 40, zombie18, "claims 40 bytes of 18"},
        {"truncated zombie", DATA_UNIT_ZOMBIE, 17, tBytes(zombie18.begin(), zombie18.end() - 1), "18 or 20 bytes"},
        {"zombie target without its id", DATA_UNIT_ZOMBIE, 18, zombieTargeted, "does not read"},
        {"event length byte", DATA_UNIT_EVENT, 11, event, "length byte disagrees"},
        {"event of an unknown type", DATA_UNIT_EVENT, 9, eventUnknown, "does not read"},
        {"event above 256", DATA_UNIT_EVENT, 257, tBytes(257, 0), "larger than an event"},
        {"nfs segment size", DATA_UNIT_NFS, 12, nfsLying, "segment size disagrees"},
        {"nfs above 1264", DATA_UNIT_NFS, 8 + 1265, nfsHuge, "segment size disagrees"},
        {"prop data size", DATA_UNIT_PROP, 9, propLying, "data size disagrees"},
        {"player slot 14", DATA_UNIT_PLAYER, 30, playerSlot, "no actor slot"},
        {"player flags imply more", DATA_UNIT_PLAYER, 30, playerShort, "imply another size"},
        {"turn warper actor 14", DATA_UNIT_PLAYER, 32, warped((14u << 2) | 1u), "actor is no actor slot"},
        {"turn warper zombie", DATA_UNIT_PLAYER, 32, warped((5u << 2) | 3u), "zombie is not held"},
        {"turn warper class 2", DATA_UNIT_PLAYER, 32, warped((5u << 2) | 2u), "is no target"},
        {"player float not a number", DATA_UNIT_PLAYER, 46, playerNaN, "not a number"},
        {"voice header", DATA_UNIT_VOICE, 31, voice31, "shorter than a voice header"},
        {"voice data above 1340", DATA_UNIT_VOICE, 32 + 1341, voiceLong, "more voice data"},
    };
    for (const tCase& test : cases) {
        SCOPED_TRACE(test.mName);
        tBytes bytes = {0x00,
                        static_cast<uint8_t>(test.mKind),
                        static_cast<uint8_t>(test.mSize >> 8),
                        static_cast<uint8_t>(test.mSize),
                        0xA9,
                        0xA9};
        // Gives reliable kinds the flag byte of their golden form, so that it adds no second
        // disagreement to the case.
        if (IsDataUnitKindReliable(test.mKind)) bytes[0] = 0x01;
        bytes.insert(bytes.end(), test.mPayload.begin(), test.mPayload.end());
        tReceived received;
        // The refusal line goes to standard output. The capture has to be ended by
        // GetCapturedStdout before the next round starts another.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Receive(bytes, received));
        const std::string output = testing::internal::GetCapturedStdout();
        // Checks the reason as well as the refusal; otherwise a case could pass because some other
        // check dropped it.
        EXPECT_NE(output.find(test.mLine), std::string::npos) << output;
    }
    // The honest forms of the same units read.
    tReceived accepted;
    tBytes honest = {0x00, 0x02, 0x00, 0x20, 0xA9, 0xA9};
    // Actor 3 is a valid slot. 0x7FFF is the value for no target: its low bits read as a zombie,
    // yet it is accepted where zombie 5 was refused.
    const tBytes actor = warped((3u << 2) | 1u), none = warped(0x7FFF);
    honest.insert(honest.end(), actor.begin(), actor.end());
    EXPECT_TRUE(Receive(honest, accepted));
    // Keeps the six header bytes, which fit the second payload too, as both are 32 bytes long.
    honest.resize(6);
    honest.insert(honest.end(), none.begin(), none.end());
    tReceived nobody;
    EXPECT_TRUE(Receive(honest, nobody));
}

TEST(DataUnits, AWalkStopsAtTheFirstUnitThatFailsAndDropsTheRestOfItsPart) {
    tBytes part;
    for (int32_t id : {1, 2, 3}) {
        cDataUnitZombie zombie;
        zombie.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_ZOMBIE);
        // The middle unit gets a target and is 20 bytes, not 18. The units take 24, 26 and 24
        // bytes with their headers, so the walk has to advance by each unit's own size.
        zombie.SetZombie(id, MakeRecord(id == 2 ? 1 : 0));
        const tBytes bytes = PackFor(zombie);
        part.insert(part.end(), bytes.begin(), bytes.end());
    }
    {
        cDataUnitWalker walk(part.data(), static_cast<int32_t>(part.size()), PEER);
        std::vector<int32_t> ids;
        while (cDataUnit* unit = walk.Next()) ids.push_back(static_cast<cDataUnitZombie*>(unit)->GetZombieId());
        EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
        // Reaching the end of the bytes is not a failure; Next returns null in both cases, and
        // Failed tells them apart.
        EXPECT_FALSE(walk.Failed());
    }
    // The second unit claims 21 bytes: it fails, and the third goes with it.
    part[24 + 3] = 21;
    // Captured around the whole walk, because the line is printed while Next reads the second
    // unit.
    testing::internal::CaptureStdout();
    cDataUnitWalker walk(part.data(), static_cast<int32_t>(part.size()), PEER);
    std::vector<int32_t> ids;
    while (cDataUnit* unit = walk.Next()) ids.push_back(static_cast<cDataUnitZombie*>(unit)->GetZombieId());
    const std::string output = testing::internal::GetCapturedStdout();
    // The first unit is still delivered. The third is intact but is given up, as the end of a
    // refused unit cannot be relied on to find the next one.
    EXPECT_EQ(ids, (std::vector<int32_t>{1}));
    EXPECT_TRUE(walk.Failed());
    EXPECT_NE(output.find("18 or 20 bytes"), std::string::npos) << output;
}

TEST(DataUnits, TextsOfEventsFilesAndVoice) {
    const uint8_t data[] = {7, 7};
    cDataUnitEvent event;
    event.SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_EVENT);
    ASSERT_TRUE(event.SetEvent(MakeEnvelope(BROADCAST_TYPE_CREATE_ZOMBIE, 2, true), data, 2));
    const tBytes eventBytes = PackFor(event);
    char text[128];
    const std::string expected =
        std::string(cBroadcastEvent::GetTypeName(BROADCAST_TYPE_CREATE_ZOMBIE)) + ", data size 2";
    // The return value is the length of the text without its terminator. The data size in the text
    // counts the two data bytes and leaves out the envelope and the position.
    ASSERT_EQ(DecipherEvent(eventBytes.data(), static_cast<int32_t>(eventBytes.size()), text, sizeof(text)),
              static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(text), expected);

    const uint8_t segment[] = {1, 2};
    cDataUnitNFS nfs;
    nfs.SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_NFS);
    // Id 9, the metadata bit, size 2 and handle 4 share one word; the text below takes each of
    // them out again.
    nfs.SetSegment((9u << 20) | cDataUnitNFS::METADATA_BIT | (2u << 9) | 4u, 77, segment);
    const tBytes nfsBytes = PackFor(nfs);
    ASSERT_GT(DecipherEvent(nfsBytes.data(), static_cast<int32_t>(nfsBytes.size()), text, sizeof(text)), 0);
    EXPECT_STREQ(text, "id 9, is metadata, size 2, handle 4, total size 77");

    // Other kinds and nothing at all have no text.
    cDataUnitZombie zombie;
    zombie.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_ZOMBIE);
    zombie.SetZombie(1, MakeRecord(0));
    const tBytes zombieBytes = PackFor(zombie);
    // Kinds without a text give -1, as does a null pointer even when the length given with it is
    // 10.
    EXPECT_EQ(DecipherEvent(zombieBytes.data(), static_cast<int32_t>(zombieBytes.size()), text, sizeof(text)), -1);
    EXPECT_EQ(DecipherEvent(nullptr, 10, text, sizeof(text)), -1);
    EXPECT_EQ(zombie.ToString(text, sizeof(text)), -1);

    const uint8_t words[] = {'h', 'e', 'y'};
    cDataUnitVoice voice;
    // No muster words are given, yet their 24 bytes still count: 8 + 24 + 3 is the 35 in the text.
    ASSERT_TRUE(voice.SetVoice(1, nullptr, words, 3));
    ASSERT_GT(voice.ToString(text, sizeof(text)), 0);
    EXPECT_STREQ(text, "hey data size 35");
    EXPECT_STREQ(GetDataUnitKindName(6), "Voice");
    // Kind 7 is one past the last kind, voice, and gets a fixed name where a table read would go
    // out of range.
    EXPECT_STREQ(GetDataUnitKindName(7), "invalid");
    EXPECT_STREQ(GetTrafficClassName(1), "Reliable");
}
