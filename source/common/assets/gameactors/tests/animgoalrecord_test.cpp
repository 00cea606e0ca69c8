// The animation goal record: its wire layout and reading of peer input, the send rules of the owner,
// and the receiving replica's store and application.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

// Builds the word byte by byte, so the result depends neither on the host's byte order nor on
// alignment. The casts come before the shifts because a byte would otherwise be promoted to a
// signed int, which a high byte shifted by 24 can overflow. Bytes D4 C3 B2 A1 read as 0xA1B2C3D4.
uint32_t WordAt(const uint8_t* bytes, int32_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
// Compares floats by their exact bits, which also tells apart values that == cannot, such as NaN
// patterns. The copy avoids reading a float through a pointer of another type.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// The reverse of WordAt: byte i takes bits 8 * i to 8 * i + 7, and the cast drops the rest. It is
// used to damage one word of an otherwise good record.
void PutWord(uint8_t* bytes, int32_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A record with a distinct value in every field.
tAnimGoalRecord FilledRecord() {
    tAnimGoalRecord r;
    r.mHeading = 1.5f;
    r.mPosition = COORD3(2.0f, 3.0f, 4.0f);
    r.mUp = COORD3(0.0f, 0.5f, 0.5f);
    r.mVelocity = COORD3(5.0f, 6.0f, 7.0f);
    r.mWord = 17;
    // The low ten bits hold the main state, here 62; the 9 sits in the bits just above, and the
    // session bit is added on top. State readers must mask, or they would see a number far over
    // 1023.
    r.mGoalWord = 62 | (9u << 10) | tAnimGoalRecord::SESSION_BIT;
    r.mGoalWordAfter = 0xA1B2C3D4u;
    r.mGoalTime = 0.25f;
    r.mSecondGoalWord = 450;
    r.mSecondGoalWordAfter = 0x11223344u;
    r.mSecondGoalTime = 0.75f;
    r.mDesiredHeading = -1.25f;
    r.mStatusValue = 8.0f;
    r.mStatusFlags[0] = 0x12;
    r.mStatusFlags[1] = 0x34;
    r.mStatusVector = COORD3(9.0f, 10.0f, 11.0f);
    r.mStatusValue2 = 12.0f;
    r.mStatusFlags2[0] = 0x56;
    r.mStatusFlags2[1] = 0x78;
    r.mStatusFlags2[2] = 0x9A;
    // Slot 13 is the highest actor slot that Read accepts, so the good record also covers the
    // upper limit.
    r.mTarget = tAnimGoalTarget{13, tAnimGoalTarget::KIND_ACTOR, 1};
    r.mSubRecord.mStartTime = 2.5f;
    r.mSubRecord.mCount = 3;
    for (int32_t i = 0; i < tReplicatedSubRecord::NUM_NPC_VALUES; ++i) r.mSubRecord.mNPCValues[i] = 20.0f + i;
    r.mSubRecord.mLedgeHeight = 1.75f;
    for (int32_t i = 0; i < tReplicatedSubRecord::NUM_CARRIED_WORDS; ++i) r.mSubRecord.mWords[i] = 100u + i;
    r.mNPCValue = -7;
    r.mStatusValue3 = 13.0f;
    r.mHasRerodipath = 1;
    for (int32_t i = 0; i < tRerodipathBlock::NUM_VALUES; ++i) r.mRerodipath.mValues[i] = 30.0f + i;
    for (int32_t p = 0; p < 2; ++p) {
        tPartnerTarget& t = r.mRerodipath.mPartners[p];
        t.mActive = 1;
        t.mRoll = 40.0f + p;
        t.mHeading = 42.0f + p;
        t.mPitch = 44.0f + p;
        t.mWeight = 0.5f;
        t.mPosition = COORD3(46.0f + p, 48.0f, 50.0f);
        for (int32_t i = 0; i < tPartnerTarget::NUM_CARRIED_WORDS; ++i) t.mWords[i] = 200u + 10u * p + i;
    }
    r.mRerodipath.mByte = 0xEE;
    // Runs after the last field is set, so that it sees the whole record.
    r.ComputePresence();
    return r;
}

TEST(AnimGoalRecordWire, EveryFieldSitsAtItsOffsetLittleEndianAndReadsBack) {
    const tAnimGoalRecord r = FilledRecord();
    uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
    r.Write(bytes);
    struct tCase {
        int32_t mAt;
        uint32_t mWord;
    };
    // The offsets add up from the four-byte fields: one heading and three vectors take 40 bytes,
    // so the first plain word is at 40. Byte fields are padded with zeros to a full word, as in
    // 0x3412 at 76 and 0x9A7856 at 96. A partner target takes 44 bytes, which puts the second at
    // 200 + 44 = 244 and its last carried word at 284.
    const tCase cases[] = {
        {0, Bits(1.5f)},       {4, Bits(2.0f)},       {12, Bits(4.0f)},       {16, Bits(0.0f)},
        {20, Bits(0.5f)},      {28, Bits(5.0f)},      {36, Bits(7.0f)},       {40, 17u},
        {44, r.mGoalWord},     {48, 0xA1B2C3D4u},     {52, Bits(0.25f)},      {56, 450u},
        {60, 0x11223344u},     {64, Bits(0.75f)},     {68, Bits(-1.25f)},     {72, Bits(8.0f)},
        {76, 0x3412u},         {80, Bits(9.0f)},      {88, Bits(11.0f)},      {92, Bits(12.0f)},
        {96, 0x9A7856u},       {100, 13u},            {104, 0u},              {108, 1u},
        // The sub-record: start time, count, the NPC values, the ledge height, the carried words.
        {112, Bits(2.5f)},     {116, 3u},             {120, Bits(20.0f)},     {136, Bits(24.0f)},
        {140, Bits(1.75f)},    {144, 100u},           {176, 108u},            {180, static_cast<uint32_t>(-7)},
        {184, Bits(13.0f)},    {188, 1u},
        // The rerodipath block: values 0 and 1, the partner targets, values 2 to 5 and the byte.
        {192, Bits(30.0f)},    {196, Bits(31.0f)},    {200, 1u},              {204, Bits(40.0f)},
        {208, Bits(42.0f)},    {212, Bits(44.0f)},    {216, Bits(0.5f)},      {220, Bits(46.0f)},
        {232, 200u},           {244, 1u},             {248, Bits(41.0f)},     {264, Bits(47.0f)},
        {284, 212u},           {288, Bits(32.0f)},    {300, Bits(35.0f)},     {304, 0xEEu},
        {308, 0xFu},           {312, 3u},
    };
    for (const tCase& c : cases) EXPECT_EQ(WordAt(bytes, c.mAt), c.mWord) << "offset " << c.mAt;

    // The table leaves out some words, such as the one at 8. Writing the record read back and
    // comparing the bytes covers those as well. Neither buffer is initialized, so Write has to
    // fill all 316 bytes, padding included, for the comparison to hold.
    tAnimGoalRecord back;
    ASSERT_TRUE(back.Read(bytes, tAnimGoalRecord::WIRE_SIZE));
    uint8_t again[tAnimGoalRecord::WIRE_SIZE];
    back.Write(again);
    EXPECT_EQ(std::memcmp(bytes, again, sizeof(bytes)), 0);
}

TEST(AnimGoalRecordWire, AFreshRecordHasNoTargetAndItsSubRecordStartValues) {
    uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
    tAnimGoalRecord{}.Write(bytes);
    EXPECT_EQ(WordAt(bytes, 104), 2u);
    EXPECT_EQ(WordAt(bytes, 112), Bits(-1.0f));
    EXPECT_EQ(WordAt(bytes, 116), 1u);
    // The mask leaves just the main state. 891 is the first number past the valid states and
    // stands for no state.
    EXPECT_EQ(WordAt(bytes, 44) & 0x3FFu, 891u);
    EXPECT_EQ(WordAt(bytes, 20), Bits(1.0f));
}

TEST(AnimGoalRecordWire, PeerRecordsAreDroppedWhenMalformedAndMadeSafeOtherwise) {
    uint8_t good[tAnimGoalRecord::WIRE_SIZE];
    FilledRecord().Write(good);
    tAnimGoalRecord r;
    // The length has to match exactly. The buffer holds only 316 bytes, so the call with 1000 must
    // be refused on the length alone, before any byte is read.
    for (int32_t length : {0, 1, 315, 317, 1000}) EXPECT_FALSE(r.Read(good, length)) << length;
    EXPECT_FALSE(r.Read(nullptr, tAnimGoalRecord::WIRE_SIZE));
    // Any float that is not finite drops the record and leaves the target untouched.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Samples the floats from the front of the record through the sub-record and the rerodipath
    // block to its last value, so a check that stops early would show.
    for (int32_t at : {0, 4, 8, 16, 28, 52, 64, 68, 80, 112, 140, 184, 192, 220, 300}) {
        for (float f : bad) {
            uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
            std::memcpy(bytes, good, sizeof(bytes));
            PutWord(bytes, at, Bits(f));
            tAnimGoalRecord kept;
            // The wire holds heading 1.5, so 9 can survive only if nothing was stored. With the
            // bad float at 300 the heading comes long before the fault, which means Read must
            // check the whole record before it changes the target.
            kept.mHeading = 9.0f;
            EXPECT_FALSE(kept.Read(bytes, tAnimGoalRecord::WIRE_SIZE)) << at;
            EXPECT_EQ(kept.mHeading, 9.0f);
        }
    }
    struct tCase {
        int32_t mAt;
        uint32_t mValue;
        int32_t mMainState;
        int32_t mTargetKind;
        int32_t mTargetValid;
    };
    // Each row changes one word of the good record, which otherwise gives state 62, an actor
    // target and valid 1. Such values are corrected and the record is still accepted. In the first
    // row the low ten bits are 1023, which becomes 891 although the bits above are in use.
    const tCase cases[] = {
        {44, 1023u | (5u << 10), 891, 0, 1},  // states 891 and above are no state
        {44, 891u, 891, 0, 1},
        {44, 890u, 890, 0, 1},
        {104, 1u, 62, 1, 1},  // a zombie by id
        {104, 2u, 62, 2, 0},  // no target
        {104, 7u, 62, 2, 0},  // any other kind: no target
        {104, 0xFFFFFFFFu, 62, 2, 0},
        {100, 14u, 62, 2, 0},  // actor slots are 0 to 13
        {100, 0xFFFFFFFFu, 62, 2, 0},
        {108, 5u, 62, 0, 1},  // any set valid word reads as set
    };
    for (const tCase& c : cases) {
        uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
        // Starts from the good bytes each time, so that the changes of earlier rows do not add up.
        std::memcpy(bytes, good, sizeof(bytes));
        PutWord(bytes, c.mAt, c.mValue);
        ASSERT_TRUE(r.Read(bytes, tAnimGoalRecord::WIRE_SIZE)) << c.mAt;
        EXPECT_EQ(r.MainState(), c.mMainState) << c.mAt << " " << c.mValue;
        EXPECT_EQ(r.mTarget.mKind, c.mTargetKind) << c.mAt << " " << c.mValue;
        EXPECT_EQ(r.mTarget.mValid, c.mTargetValid) << c.mAt << " " << c.mValue;
    }
    // A zero up axis reads as straight up.
    uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
    std::memcpy(bytes, good, sizeof(bytes));
    // A zero vector has no direction to stand along, so it is replaced. Other axes are kept as
    // sent: the (0, 0.5, 0.5) of the good record comes through the round trip without being
    // normalized.
    for (int32_t at : {16, 20, 24}) PutWord(bytes, at, 0);
    ASSERT_TRUE(r.Read(bytes, tAnimGoalRecord::WIRE_SIZE));
    EXPECT_EQ(r.mUp, COORD3(0.0f, 1.0f, 0.0f));
}

TEST(AnimGoalRecordWire, TargetKindsMapToTheNPCTargetKindsBothWays) {
    EXPECT_EQ(AITargetKindFromWire(0), AI_TARGET_KIND_ACTOR);
    EXPECT_EQ(AITargetKindFromWire(1), AI_TARGET_KIND_ZOMBIE);
    for (int32_t other : {-1, 2, 3}) EXPECT_EQ(AITargetKindFromWire(other), AI_TARGET_KIND_NONE);
    EXPECT_EQ(WireKindFromAITarget(AI_TARGET_KIND_ACTOR), 0);
    EXPECT_EQ(WireKindFromAITarget(AI_TARGET_KIND_ZOMBIE), 1);
    // The two numberings differ, so a kind must not be passed across unconverted: 0 is the actor
    // on the wire, but as an AI target kind it maps to no target.
    for (int32_t other : {0, 3, -1}) EXPECT_EQ(WireKindFromAITarget(other), tAnimGoalTarget::KIND_NONE);
}

// ---- Send rules ----

tAnimGoalRecord Standing(int32_t state = 62) {
    // All fields but the goal word keep their start values, so two such records differ only in
    // what a test sets afterwards.
    tAnimGoalRecord r;
    r.mGoalWord = static_cast<uint32_t>(state);
    return r;
}

TEST(AnimGoalSend, AStillActorIsSentOnExpiryAtIntervalsOneAndAHalfTimesLongerUpToOneSecond) {
    tAnimGoalSync sync;
    // The stored record gets the same state as the one offered. A fresh one holds 891, and the
    // step to 62 could count as a change and send early.
    sync.Current() = Standing();
    // Drifting by less than a unit is no change.
    tAnimGoalRecord still = Standing();
    still.mPosition.x = 0.5f;
    // The interval in force after each send. Each is 1.5 times the one before until 0.759375 * 1.5
    // = 1.139 is cut to 1.
    const float expected[] = {0.1f, 0.15f, 0.225f, 0.3375f, 0.50625f, 0.759375f, 1.0f, 1.0f};
    int32_t frames = 0;
    for (float interval : expected) {
        // Frames of 0.05 s until the timer is due.
        tAnimGoalSync::eSend send = tAnimGoalSync::SEND_NONE;
        // The limit of 100 frames is 5 s, well past the longest interval, so a timer that never
        // runs out fails the check below instead of hanging the test.
        for (int32_t guard = 0; guard < 100 && send == tAnimGoalSync::SEND_NONE; ++guard, ++frames)
            send = sync.DecideSend(still, false, 0.05f);
        EXPECT_EQ(send, tAnimGoalSync::SEND_EXPIRED);
        EXPECT_NEAR(sync.mSendRate, interval, 1e-5f);
        EXPECT_NEAR(sync.mSendTimer, interval, 1e-5f);
    }
    // Expiry sends are not stored: the current record is still the fresh one.
    EXPECT_EQ(sync.Current().mPosition.x, 0.0f);
    // Sending on every frame would need just 8 frames for the 8 sends; this shows that the waits
    // really happened.
    EXPECT_GT(frames, 20);
}

TEST(AnimGoalSend, ChangesSendEarlyAndHalveTheIntervalUnlessHeldBack) {
    struct tCase {
        const char* mName;
        bool mRequestPending;
        int32_t mState;
        tAnimGoalSync::eSend mExpected;
        float mInterval;
    };
    // A change halves the interval, 0.8 to 0.4, and restarts the timer with it. The rows held back
    // keep 0.8 and merely count down, 0.5 - 0.1, so for states below 891 both ways leave 0.4 in
    // the timer; the interval and the return value tell them apart.
    const tCase cases[] = {
        {"change", false, 62, tAnimGoalSync::SEND_CHANGED, 0.4f},
        {"pending request", true, 62, tAnimGoalSync::SEND_NONE, 0.8f},
        {"feeding", false, 150, tAnimGoalSync::SEND_NONE, 0.8f},
        {"revival", false, 627, tAnimGoalSync::SEND_NONE, 0.8f},
        {"no state", false, 891, tAnimGoalSync::SEND_NONE, 0.8f},
        {"state out of range", false, 1000, tAnimGoalSync::SEND_NONE, 0.8f},
    };
    for (const tCase& c : cases) {
        tAnimGoalSync sync;
        sync.mSendRate = 0.8f;
        sync.mSendTimer = 0.5f;
        tAnimGoalRecord moved = Standing(c.mState);
        moved.mPosition.x = 1.0f;
        EXPECT_EQ(sync.DecideSend(moved, c.mRequestPending, 0.1f), c.mExpected) << c.mName;
        EXPECT_NEAR(sync.mSendRate, c.mInterval, 1e-6f) << c.mName;
        if (c.mExpected == tAnimGoalSync::SEND_CHANGED) {
            EXPECT_EQ(sync.mSendTimer, c.mInterval) << c.mName;
            EXPECT_EQ(sync.Current().mPosition.x, 1.0f) << c.mName;
        } else if (c.mState < 891) {
            EXPECT_NEAR(sync.mSendTimer, 0.4f, 1e-6f) << c.mName;  // counted down by the frame
        }
    }
    // Halving stops at 0.1; the timer counts down to 0, not below.
    tAnimGoalSync sync;
    // Half of 0.15 would be 0.075, so the lower limit applies and the timer restarts at 0.1.
    sync.mSendRate = 0.15f;
    sync.mSendTimer = 0.5f;
    tAnimGoalRecord r = Standing();
    r.mHeading = 0.2f;
    EXPECT_EQ(sync.DecideSend(r, false, 0.0f), tAnimGoalSync::SEND_CHANGED);
    EXPECT_FLOAT_EQ(sync.mSendRate, 0.1f);
    // The record equals the one just stored, so it is no change. The timer is tested before the
    // frame is taken off: this call brings it to 0 and sends nothing, and the next one sends.
    EXPECT_EQ(sync.DecideSend(r, false, 0.5f), tAnimGoalSync::SEND_NONE);
    EXPECT_EQ(sync.mSendTimer, 0.0f);
    // A pending request holds back early sends for changes, but not the send on expiry.
    EXPECT_EQ(sync.DecideSend(r, true, 0.0f), tAnimGoalSync::SEND_EXPIRED);
}

TEST(AnimGoalSend, TheSequenceRunsModuloThirtyTwoInBitsThirteenToSeventeen) {
    tAnimGoalSync sync;
    // With all the neighbouring bits set and the five sequence bits clear, a carry out of bit 17
    // on the step from 31 to 0 would show in the final check. The 33rd step gives 1 again.
    sync.mFlags = 0xFFFC1FFFu;  // everything but the sequence
    for (int32_t i = 1; i <= 33; ++i) {
        sync.IncrementAnimGoalSequence();
        EXPECT_EQ(sync.GetSequence(), i % 32);
    }
    EXPECT_EQ(sync.mFlags & ~tAnimGoalSync::PEER_VALUE_MASK, 0xFFFC1FFFu);
}

// ---- Receiving ----

struct tReplica {
    // A remote player actor, the kind that takes received records. The tests pass 1 as the sender
    // for the records it accepts; 0 is refused.
    tReplica() : mActor(nullptr, 0, 1) {
        mActor.mRole = ROLE_PLAYER;
        mActor.MarkRemote();
    }
    cPlayerActor mActor;
};

std::vector<uint8_t> WireOf(const tAnimGoalRecord& r) {
    std::vector<uint8_t> bytes(tAnimGoalRecord::WIRE_SIZE);
    uint8_t raw[tAnimGoalRecord::WIRE_SIZE];
    r.Write(raw);
    std::memcpy(bytes.data(), raw, sizeof(raw));
    return bytes;
}

TEST(RemoteActorState, OnlyWholeSoundRecordsFromTheOwnerAreStoredAndTheyAlternateBuffers) {
    tReplica replica;
    cPlayerActor& actor = replica.mActor;
    tAnimGoalRecord r = Standing();
    r.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> bytes = WireOf(r);
    // Another machine's user, a short record: dropped.
    EXPECT_FALSE(actor.StoreReceivedGoal(bytes.data(), tAnimGoalRecord::WIRE_SIZE, 0));
    EXPECT_FALSE(actor.StoreReceivedGoal(bytes.data(), tAnimGoalRecord::WIRE_SIZE - 1, 1));
    EXPECT_EQ(actor.mAnimGoalSync.mFlags & tAnimGoalSync::FLAG_WAITING, 0u);
    // Nothing was stored, so there is nothing waiting and applying reports false.
    EXPECT_FALSE(actor.ApplyReceivedGoal());
    // A local actor takes no records at all.
    cPlayerActor local(nullptr, 0, 1);
    EXPECT_FALSE(local.StoreReceivedGoal(bytes.data(), tAnimGoalRecord::WIRE_SIZE, 1));

    // Bit 12 clear: the second buffer; applying flips it, so that the controller reads what was applied.
    ASSERT_TRUE(actor.StoreReceivedGoal(bytes.data(), tAnimGoalRecord::WIRE_SIZE, 1));
    EXPECT_NE(actor.mAnimGoalSync.mFlags & tAnimGoalSync::FLAG_WAITING, 0u);
    EXPECT_EQ(actor.mAnimGoalSync.mRecords[1].mPosition, r.mPosition);
    EXPECT_TRUE(actor.ApplyReceivedGoal());
    const uint32_t flags = actor.mAnimGoalSync.mFlags;
    // Checks three flags at once: the waiting flag is cleared, the applied flag is set, and the
    // buffer bit now selects record 1, the one just applied.
    EXPECT_EQ(flags & (tAnimGoalSync::FLAG_WAITING | tAnimGoalSync::FLAG_APPLIED | tAnimGoalSync::FLAG_LAST_SENT),
              tAnimGoalSync::FLAG_APPLIED | tAnimGoalSync::FLAG_LAST_SENT);
    EXPECT_EQ(actor.GetStatusInfo().mReplicated.mRemoteState, 62);
    r.mPosition.x = 4.0f;
    const std::vector<uint8_t> next = WireOf(r);
    ASSERT_TRUE(actor.StoreReceivedGoal(next.data(), tAnimGoalRecord::WIRE_SIZE, 1));
    // The buffer bit is set now, so the new record goes to buffer 0. The applied record in buffer
    // 1 stays whole for its readers until the next apply.
    EXPECT_EQ(actor.mAnimGoalSync.mRecords[0].mPosition.x, 4.0f);
    EXPECT_EQ(actor.mAnimGoalSync.mRecords[1].mPosition.x, 1.0f);
}

TEST(RemoteActorState, ThePositionSnapsEasesOrStaysByHorizontalDistanceAndTakesTheHeight) {
    // Moving (a run state) the distances count once; standing idle, pivoting or turning five times.
    struct tCase {
        int32_t mState;
        float mDx;
        float mExpectedX;
    };
    // Running, the actor stays put up to 0.15, covers a tenth of the way at 0.18 and 0.2, and
    // snaps at 0.3. In the other states the distance limits are five times wider: 0.9 corresponds
    // to 0.18 and eases to 0.09, while 1.1 corresponds to 0.22 and snaps.
    const tCase cases[] = {{300, 0.1f, 0.0f},   {300, 0.15f, 0.0f},  {300, 0.18f, 0.018f}, {300, 0.2f, 0.02f},
                           {300, 0.3f, 0.3f},   {300, -0.3f, -0.3f}, {62, 0.5f, 0.0f},     {62, 0.9f, 0.09f},
                           {62, 1.1f, 1.1f},    {467, 0.9f, 0.09f},  {611, 0.5f, 0.0f},    {611, 0.9f, 0.09f},
                           {611, 1.1f, 1.1f}};
    for (const tCase& c : cases) {
        tReplica replica;
        cPlayerActor& actor = replica.mActor;
        ASSERT_NE(actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER), nullptr);
        // The limits follow the state the actor itself is playing. The record sent below has state
        // 62 in every row, so it cannot be what separates the rows.
        PutInAnimState(actor, c.mState);
        actor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        tAnimGoalRecord r = Standing();
        r.mPosition = COORD3(c.mDx, 2.5f, 0.0f);
        actor.ApplyRemoteActorState(r);
        EXPECT_NEAR(actor.GetPosition().x, c.mExpectedX, 1e-6f) << c.mState << " " << c.mDx;
        // The height is taken whole even when the actor stays put, and it does not count as
        // distance: a difference of 2.5 would otherwise make every row snap.
        EXPECT_EQ(actor.GetPosition().y, 2.5f) << c.mDx;
    }
}

TEST(RemoteActorState, APendingSnapOrRequestChangesHowTheTransformIsTakenButTheDataAlwaysApplies) {
    tAnimGoalRecord r = Standing(300);
    // The horizontal distance from the origin is about 0.11, small enough that the actor would
    // normally stay where it is. Ending up at this position therefore proves the snap.
    r.mPosition = COORD3(0.1f, 1.0f, 0.05f);
    r.mHeading = 1.0f;
    r.mUp = COORD3(0.0f, 0.8f, 0.6f);
    r.mWord = 21;
    r.mStatusValue = 4.0f;
    {
        // A snap left pending by a hold event: heading and position are taken whole.
        tReplica replica;
        cPlayerActor& actor = replica.mActor;
        actor.GetStatusInfo().mRemoteSnapPending = true;
        actor.ApplyRemoteActorState(r);
        // The pending snap is used up by one record; later ones go by distance again.
        EXPECT_FALSE(actor.GetStatusInfo().mRemoteSnapPending);
        EXPECT_EQ(actor.GetPosition(), r.mPosition);
        EXPECT_NEAR(actor.GetHeading(), 1.0f, 1e-6f);
        EXPECT_EQ(actor.GetUpAxis(), r.mUp);
    }
    {
        // A pending animation request keeps the transform; the status values still come.
        tReplica replica;
        cPlayerActor& actor = replica.mActor;
        actor.SetPosition(COORD3(5.0f, 0.0f, 0.0f));
        actor.GetStatusInfo().mAnimRequest.mState = 62;
        actor.ApplyRemoteActorState(r);
        // The height is held back as well: the record has 1, and the actor keeps 0.
        EXPECT_EQ(actor.GetPosition(), COORD3(5.0f, 0.0f, 0.0f));
        EXPECT_NEAR(actor.GetHeading(), 0.0f, 1e-6f);
        // These come from the same record whose transform was refused. Skipping the whole record
        // would leave the replica's status values, remote state and sequence behind the owner's.
        EXPECT_EQ(actor.GetStatusInfo().mReplicated.mValue, 4.0f);
        EXPECT_EQ(actor.GetStatusInfo().mReplicated.mRemoteState, 300);
        EXPECT_EQ(actor.mAnimGoalSync.GetSequence(), 21);
    }
}

}  // namespace
