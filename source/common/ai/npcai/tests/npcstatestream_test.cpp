// The NPC state stream between two machines of a session: the host's NPCs come back on the client
// with their attachments and part states; a stream that a peer got wrong fails at its first bad read
// and applies nothing of the record it was in; and the client replays the host's animation records.
#include "source/common/ai/npcai/npcstatestream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/flow/flow.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using namespace handlertest;

// Keeps every event the reader hands on, then lets it run as the game would.
class cRecordingStreamWorld : public cNPCStreamWorld {
public:
    using cNPCStreamWorld::cNPCStreamWorld;
    // Notes the event before the base class runs it, so the lists show what the reader built, in
    // reading order. Each event must be routed locally only: it came out of a stream and is meant
    // for this machine's scene.
    void Dispatch(cBroadcastEvent& event, int32_t line) override {
        mTypes.push_back(event.mBroadcastType);
        if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
            const auto& attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event);
            mAttached.push_back({attach.mActor, attach.mProp, attach.mState, attach.mBitfield});
        }
        EXPECT_EQ(event.mRoutingMode, BROADCAST_LOCAL_ONLY);
        cNPCStreamWorld::Dispatch(event, line);
    }
    // The defaulted comparison compares the pointers themselves, so an expected entry has to name
    // the client's own actor and prop, not their counterparts on the host.
    struct tAttach {
        cGameActor* mActor;
        cDynamicProp* mProp;
        int32_t mState;
        int32_t mFlag;
        bool operator==(const tAttach&) const = default;
    };
    std::vector<int32_t> mTypes;
    std::vector<tAttach> mAttached;
};

// Carries the bytes from host to client by hand: Write runs the serialiser as the host, Read runs
// the same function as the client. Tests can therefore damage the bytes in between.
class NPCStateStream : public cHandlerWorld {
protected:
    void SetUp() override {
        cHandlerWorld::SetUp();
        // Both machines look the characters up by name and get the same object, so a test can
        // compare the client's spawn character with &mAnn. Removing a name from one machine makes
        // the character unknown there alone.
        for (int32_t machine : {HOST, CLIENT}) {
            mServices[machine].mDefinitions["srv_ann"] = &mAnn;
            mServices[machine].mDefinitions["srv_bea"] = &mBea;
        }
    }
    cActorManager& Actors(int32_t machine) { return *mSession.Scene(machine).GetActorManager(); }
    // Spawns on the host alone; the client gets its NPC by reading the stream, unless a test
    // spawns one there itself.
    cNPCActor* SpawnOnHost(cNPCItem& character, int32_t slot) {
        cNPCActor* npc = nullptr;
        mSession.As(HOST, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = &character;
            request.mRequestedSlot = slot;
            npc = Actors(HOST).SpawnNPC(request);
        });
        return npc;
    }
    // The host's stream.
    std::vector<uint8_t> Write() {
        // Larger than the streams these tests write. The cursor tells how much was used, and the
        // resize below cuts the rest, so the vector's size is the stream's exact length.
        std::vector<uint8_t> bytes(16384);
        uint32_t cursor = 0;
        mSession.As(HOST, [&] {
            cNPCStreamWorld world(&mSession.Scene(HOST));
            // The last argument picks the direction: false writes here, true reads in Read.
            cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
            EXPECT_TRUE(SerialiseNPCStateStream(world, stream, cursor));
        });
        bytes.resize(cursor);
        return bytes;
    }
    // Returns the reader's own verdict. Without a recorder a temporary one is used, so the routing
    // check in Dispatch holds for those reads as well.
    bool Read(const std::vector<uint8_t>& bytes, cRecordingStreamWorld* recorder = nullptr) {
        bool ok = false;
        mSession.As(CLIENT, [&] {
            cRecordingStreamWorld own(&mSession.Scene(CLIENT));
            cRecordingStreamWorld& world = recorder != nullptr ? *recorder : own;
            // The stream takes a mutable pointer, while callers read the same bytes more than
            // once, so it works on a copy. The copy's size is the limit the reader is given.
            std::vector<uint8_t> copy = bytes;
            cAIMemoryStream stream(copy.data(), static_cast<uint32_t>(copy.size()), true);
            uint32_t cursor = 0;
            ok = SerialiseNPCStateStream(world, stream, cursor);
        });
        return ok;
    }
    cCharacter mAnn{"srv_ann"};
    cCharacter mBea{"srv_bea"};
};

// The stream's fixed layout: the count, then per NPC its spawn event, the loading byte, the
// attachment count and events and the 110 (or 145) bytes of its part state.
uint32_t Word(const std::vector<uint8_t>& bytes, uint32_t at) {
    // Lowest byte first: 02 00 00 00 reads as 2. Each byte is widened before the shift, so a top
    // byte of 0x80 or more does not land in the sign bit of an int. The caller must make sure that
    // four bytes follow the offset.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
// Overwrites four bytes in place and leaves the length alone, so everything behind them keeps its
// offset. The value 5000, or 0x1388, is stored as 88 13 00 00.
void PutWord(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}
// Where the first NPC's part state starts in a stream of NPCs without attachments or loading: past the
// count, the spawn event (type, length, bytes), the loading byte and the zero attachment count.
uint32_t FirstPartState(const std::vector<uint8_t>& bytes) { return 4 + 8 + Word(bytes, 8) + 1 + 4; }

TEST_F(NPCStateStream, TheHostsNPCsComeBackOnTheClientWithTheirAttachmentsAndPartStates) {
    // Indexed by machine: the same prop has one object on the host and another on the client.
    cDynamicProp* crate[2] = {};
    cDynamicProp* bat[2] = {};
    CreateEverywhere("Crate", crate);
    CreateEverywhere("Bat", bat);
    // Slots 2 and 5 leave gaps, so the test notices if NPCs come back packed together instead of
    // in the slots they had on the host.
    cNPCActor* ann = SpawnOnHost(mAnn, 2);
    cNPCActor* bea = SpawnOnHost(mBea, 5);
    ASSERT_TRUE(ann && bea);
    ann->SetPosition(COORD3(4.0f, 0.5f, -3.0f));
    cNPCStatusInfo& a = *ann->GetNPCStatusInfo();
    // Two attachment entries that name props, one between them that names none.
    a.mAttachments.mEntries[0].mKind = tActorAttachments::KIND_PROP;
    // The handle names the host's crate; the attach event on the client has to name the client's
    // crate.
    a.mAttachments.mEntries[0].mProp = tPropHandle::Of(crate[HOST]);
    a.mAttachments.mEntries[1].mKind = tActorAttachments::KIND_ACTOR;
    // This entry must produce no attach event, and must not stop the reader from getting the bat
    // two entries further on.
    a.mAttachments.mEntries[1].mActor = tActorHandle::Of(Player(HOST, 0));
    a.mAttachments.mEntries[3].mKind = tActorAttachments::KIND_HELD_PROP;
    a.mAttachments.mEntries[3].mProp = tPropHandle::Of(bat[HOST]);
    a.mSurvivor.mActivity = 7;
    a.mSurvivor.mFollowTarget = Player(HOST, 1);
    a.mAIPart.mFollowingParty = true;
    a.mAIPart.mPartyNoticeMarked = true;
    a.mAIPart.mHeldPropIds[0] = crate[HOST]->GetInstanceId();
    a.mAIPart.mHeldPropIds[1] = 99999;  // a prop the client does not know
    a.SetHealth(42.5f);
    // A script request that names a state and bit 4 and nothing else travels.
    a.SetAnimRequest(300, nullptr, nullptr, 0, 1.0f, 2.0f, 3.0f, 0.25f, (1u << 4) | (1u << 0) | (1u << 5));
    // SetAnimRequest has no parameter for the second state, so it is written to the field
    // directly.
    a.mAnimRequest.mSecondState = 301;
    // One whose request names a target actor does not; its request is cleared on the client.
    cNPCStatusInfo& b = *bea->GetNPCStatusInfo();
    // Only the request stays behind. The health set next still has to arrive, which shows that the
    // rest of this NPC's state travels without it.
    b.SetAnimRequest(400, Player(HOST, 0), nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1u << 4);
    b.SetHealth(10.0f);

    const std::vector<uint8_t> bytes = Write();
    // The stream opens with the number of NPCs, here Ann and Bea.
    EXPECT_EQ(Word(bytes, 0), 2u);
    cNPCActor* clientBea = nullptr;
    mSession.As(CLIENT, [&] {
        // The client's own stale request of that NPC goes.
        tSpawnNPCRequest request;
        // Same character and same slot as on the host, so the stream meets an NPC that is already
        // there.
        request.mCharacter = &mBea;
        request.mRequestedSlot = 5;
        clientBea = Actors(CLIENT).SpawnNPC(request);
    });
    ASSERT_NE(clientBea, nullptr);
    // Value 3 and bit 9 are set so that the checks at the end can see both go back to 0; an NPC
    // with no request to begin with would prove nothing.
    clientBea->GetNPCStatusInfo()->SetAnimRequest(500, nullptr, nullptr, 3, 0.0f, 0.0f, 0.0f, 0.0f, 1u << 9);

    cRecordingStreamWorld recorder(&mSession.Scene(CLIENT));
    ASSERT_TRUE(Read(bytes, &recorder));
    cNPCActor* copy = Actors(CLIENT).GetNPC(2);
    ASSERT_EQ(copy->GetSpawnCharacter(), &mAnn);
    EXPECT_EQ(Actors(CLIENT).GetNPC(5)->GetSpawnCharacter(), &mBea);
    EXPECT_EQ(copy->GetPosition().x, 4.0f);
    // Ann's spawn, her two props, then Bea's spawn: an NPC's attachments are handled before the
    // next NPC is spawned, because an attach event needs its actor to exist.
    EXPECT_EQ(recorder.mTypes, (std::vector<int32_t>{cSpawnNPCBroadcastEvent::TYPE,
                                                     cPlayerAttachToObjectDataBroadcastEvent::TYPE,
                                                     cPlayerAttachToObjectDataBroadcastEvent::TYPE,
                                                     cSpawnNPCBroadcastEvent::TYPE}));
    const std::vector<cRecordingStreamWorld::tAttach> attached = {{copy, crate[CLIENT], 0, 1},
                                                                   {copy, bat[CLIENT], 0, 1}};
    EXPECT_EQ(recorder.mAttached, attached);

    const cNPCStatusInfo& c = *copy->GetNPCStatusInfo();
    EXPECT_EQ(c.mSurvivor.mActivity, 7);
    // Player 1 was named by the host's object and must come back as the client's own.
    EXPECT_EQ(c.mSurvivor.mFollowTarget, Player(CLIENT, 1));
    EXPECT_TRUE(c.mAIPart.mFollowingParty);
    EXPECT_TRUE(c.mAIPart.mPartyNoticeMarked);
    EXPECT_FLOAT_EQ(c.GetHealth(), 42.5f);
    // Only the prop the client knows joins the held list.
    EXPECT_EQ(c.mAIPart.mHeldPropIds[0], crate[CLIENT]->GetInstanceId());
    // The unknown id 99999 is skipped, so the second place stays empty.
    EXPECT_EQ(c.mAIPart.mHeldPropIds[1], tNPCAIPart::NO_PROP_ID);
    EXPECT_EQ(c.mAnimRequest.mState, 300);
    EXPECT_EQ(c.mAnimRequest.mSecondState, 301);
    EXPECT_EQ(c.mAnimRequest.mPosition.z, 3.0f);
    EXPECT_EQ(c.mAnimRequest.mHeading, 0.25f);
    EXPECT_EQ(c.mAnimRequest.mFlag, 1);
    EXPECT_EQ(c.mAnimRequest.mFlags[1], 1);  // bit 4
    EXPECT_EQ(c.mAnimRequest.mFlags[4], 1);  // bit 5
    const cNPCStatusInfo& d = *Actors(CLIENT).GetNPC(5)->GetNPCStatusInfo();
    // Bea's request on the host was for state 400 and the client's old one for state 500; neither
    // may be left.
    EXPECT_FALSE(d.HasAnimRequest());
    EXPECT_EQ(d.mAnimRequest.mValue, 0);
    EXPECT_EQ(d.mAnimRequest.mFlags[6], 0);  // bit 9
    EXPECT_FLOAT_EQ(d.GetHealth(), 10.0f);

    // Read twice, the held prop stays listed once.
    ASSERT_TRUE(Read(bytes));
    // A duplicate would have taken this second place, the first free one after the crate.
    EXPECT_EQ(copy->GetNPCStatusInfo()->mAIPart.mHeldPropIds[1], tNPCAIPart::NO_PROP_ID);
}

TEST_F(NPCStateStream, NoLiveNPCWritesOnlyACountOfZeroAndReadingItCreatesNothing) {
    cNPCActor* ann = SpawnOnHost(mAnn, 0);
    ASSERT_NE(ann, nullptr);
    // The NPC keeps its slot but is left out of the count as well as the records.
    ann->SetInactive(true);  // a disabled NPC does not travel
    const std::vector<uint8_t> bytes = Write();
    // These four bytes are the count word itself; nothing follows it.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    cRecordingStreamWorld recorder(&mSession.Scene(CLIENT));
    EXPECT_TRUE(Read(bytes, &recorder));
    EXPECT_TRUE(recorder.mTypes.empty());
}

TEST_F(NPCStateStream, AStreamAPeerGotWrongFailsAtItsFirstBadReadAndAppliesNothingOfThatRecord) {
    cNPCActor* ann = SpawnOnHost(mAnn, 1);
    ASSERT_NE(ann, nullptr);
    ann->GetNPCStatusInfo()->SetHealth(42.0f);
    // Differs from the value a fresh spawn has, so the client's activity later tells whether the
    // state was applied.
    ann->GetNPCStatusInfo()->mSurvivor.mActivity = 7;
    const std::vector<uint8_t> good = Write();
    // With a spawn event of L bytes this is L + 17: 4 for the count, 8 for type and length, L, 1
    // for loading and 4 for the attachment count. The attachment count is therefore the word at
    // part - 4.
    const uint32_t part = FirstPartState(good);
    // Ann has no script request, so the stream must end with her part state. If the layout
    // changes, this stops the test before it patches the wrong bytes.
    ASSERT_EQ(good.size(), part + NPC_PART_STATE_BYTES);
    const uint32_t health = part + 73;
    // Proves by bit pattern that offset 73 holds the health before the rows overwrite it.
    ASSERT_EQ(Word(good, health), std::bit_cast<uint32_t>(42.0f));

    struct tCase {
        const char* mWhat;
        uint32_t mAt;  // where the word goes
        uint32_t mWord;
        bool mReads;
        // A spawn leaves 14 and the state sets 7. So 14 means the spawn ran but the state was not
        // applied, 7 that both went through, and -1 that the count was refused before any spawn.
        int32_t mActivity;  // what the client's NPC has afterwards: the spawn's 14 or the state's 7 (-1: none)
    };
    const tCase cases[] = {
        {"eleven NPCs", 0, 11, false, -1},
        {"a huge count", 0, 0x80000000u, false, -1},
        {"an attachment count of 26", part - 4, 26, false, NPC_STREAM_SPAWN_VALUE},
        {"a negative attachment count", part - 4, 0xFFFFFFFFu, false, NPC_STREAM_SPAWN_VALUE},
        {"a health that is no number", health, std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()),
         false, NPC_STREAM_SPAWN_VALUE},
        {"an infinite health", health, std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity()), false,
         NPC_STREAM_SPAWN_VALUE},
        {"a party index of 9 reads as none", part, 9, true, 7},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Each row starts with an empty slot; otherwise the NPC of the row before could pass for
        // this one's.
        mSession.As(CLIENT, [&] { Actors(CLIENT).DespawnNPC(Actors(CLIENT).GetNPC(1), 0); });
        std::vector<uint8_t> bytes = good;
        PutWord(bytes, c.mAt, c.mWord);
        EXPECT_EQ(Read(bytes), c.mReads);
        cNPCActor* npc = Actors(CLIENT).GetNPC(1);
        // An empty slot still yields an actor, but one without a spawn character, so that is what
        // tells whether the NPC was created.
        const bool spawned = npc->GetSpawnCharacter() != nullptr;
        EXPECT_EQ(spawned, c.mActivity >= 0);
        if (spawned) {
            EXPECT_EQ(npc->GetNPCStatusInfo()->mSurvivor.mActivity, c.mActivity);
        }
        // Applies to the party index row, the one that reads well. The index 9 is the first word
        // of the part state and must end as no follow target, with the activity of 7 still
        // applied.
        if (spawned && c.mReads) {
            EXPECT_EQ(npc->GetNPCStatusInfo()->mSurvivor.mFollowTarget, nullptr);
        }
    }
    // Cut short anywhere, the read fails and never reaches past the bytes it has.
    for (size_t length = 0; length < good.size(); ++length) {
        // Built at exactly the shortened length, from 0 bytes up to one short of the whole, so the
        // stream's limit is the true end of the data. Only the result is checked; the NPC may
        // already exist from an earlier cut.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(Read(cut)) << length;
    }
}

TEST_F(NPCStateStream, ARequestStateOutsideTheTableReadsAsNoneAndAnUnknownNPCsStateIsDropped) {
    cNPCActor* ann = SpawnOnHost(mAnn, 1);
    ASSERT_NE(ann, nullptr);
    // A state and bit 4 without any target, which is a request that travels, so the stream gets
    // the extra request block behind the part state.
    ann->GetNPCStatusInfo()->SetAnimRequest(300, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1u << 4);
    std::vector<uint8_t> bytes = Write();
    const uint32_t part = FirstPartState(bytes);
    // Confirms that the request block directly follows the part state, so its first word, the
    // state, is the one patched below.
    ASSERT_EQ(bytes.size(), part + NPC_PART_STATE_BYTES + NPC_SCRIPT_REQUEST_BYTES);
    PutWord(bytes, part + NPC_PART_STATE_BYTES, 5000);
    // A bad state does not fail the read, unlike a bad count or health; the state alone is
    // replaced by the value for none.
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(Actors(CLIENT).GetNPC(1)->GetNPCStatusInfo()->mAnimRequest.mState, NPC_STREAM_NO_STATE);

    // The client knows no such character: no NPC is made, its state is read and dropped with a line.
    mServices[CLIENT].mDefinitions.erase("srv_ann");
    // The first read left Ann in slot 1, and with her still there the state would have an NPC to
    // go to.
    mSession.As(CLIENT, [&] { Actors(CLIENT).DespawnNPC(Actors(CLIENT).GetNPC(1), 0); });
    testing::internal::CaptureStdout();
    // Still a success: the state is read to its end although nobody receives it, so that the
    // stream stays in step for whatever follows.
    EXPECT_TRUE(Read(bytes));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("NPC stream: no NPC srv_ann was created; its state is dropped"), std::string::npos) << log;
}

// The client's replay of the host's newest animation record for each NPC.
class NPCReplay : public NPCStateStream {
protected:
    // The base set-up comes first because it registers the characters. Flow and sync record are
    // then made to satisfy the replay's conditions, and the NPC is spawned on the client alone,
    // with no stream involved.
    void SetUp() override {
        NPCStateStream::SetUp();
        // The flow instance is global, so the old one is kept for TearDown to put back.
        mSavedFlow = cFlow::Instance();
        mFlow.SetFlow(cFlow::FLOW_GAMEPLAY);
        cFlow::SetInstance(&mFlow);
        mSync.mConnected = mSync.mSynced = true;
        // The global now points into this fixture, so it has to be reset before the fixture is
        // destroyed.
        SetSessionSyncRecord(&mSync);
        mSession.As(CLIENT, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = &mAnn;
            request.mRequestedSlot = 3;
            mNPC = Actors(CLIENT).SpawnNPC(request);
        });
        ASSERT_NE(mNPC, nullptr);
        // Driven by the host's player.
        mNPC->SetOwner(*Player(CLIENT, 0));
        ASSERT_TRUE(mNPC->IsRemote());
    }
    // Takes both globals back off the fixture's members before the base class tears the machines
    // down.
    void TearDown() override {
        SetSessionSyncRecord(nullptr);
        cFlow::SetInstance(mSavedFlow);
        NPCStateStream::TearDown();
    }
    // A record from the host as the session stores it.
    void Receive(float x, bool parity) {
        // Sends the record through its wire form, as a received one would come. The x position
        // serves as its tag, so a test can tell which record was handed over. The parity chooses
        // the sync step: false is accepted in these tests, true makes the record stale.
        tAnimGoalRecord record;
        record.mPosition = COORD3(x, 0.0f, 0.0f);
        record.mGoalWord = 12u | (parity ? tAnimGoalRecord::SESSION_BIT : 0u);
        uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
        record.Write(bytes);
        ASSERT_TRUE(mNPC->StoreReceivedGoal(bytes, tAnimGoalRecord::WIRE_SIZE, 0));
    }
    // Runs a single update of the client's NPC AI. It has to run as the client, like everything
    // else that touches that machine's scene.
    void Replay() {
        mSession.As(CLIENT, [&] {
            static_cast<cNPCAI*>(mSession.Scene(CLIENT).GetAIManager()->GetMember(AI_MEMBER_NPC_AI))->Update(0.033f);
        });
    }
    uint32_t Flags() const { return mNPC->mAnimGoalSync.mFlags; }
    cFlow mFlow;
    cFlow* mSavedFlow = nullptr;
    cSessionSyncRecord mSync;
    cNPCAI& ClientAI() {
        return *static_cast<cNPCAI*>(mSession.Scene(CLIENT).GetAIManager()->GetMember(AI_MEMBER_NPC_AI));
    }
    cNPCActor* mNPC = nullptr;
};

TEST_F(NPCReplay, TheNewestRecordIsHandedOverAndAStaleOneDroppedWithTheBufferFlippedAllTheSame) {
    ASSERT_NE(mSession.Scene(CLIENT).GetAIManager()->GetMember(AI_MEMBER_NPC_AI), nullptr);
    Receive(5.0f, false);
    // Taken after the record is stored and before the replay, so the comparison below shows the
    // flip made by the replay alone.
    const uint32_t index = Flags() & tAnimGoalSync::FLAG_LAST_SENT;
    Replay();
    EXPECT_EQ(mNPC->GetStatusInfo().mReplicated.mReceivedGoal.mPosition.x, 5.0f);
    EXPECT_NE(Flags() & tAnimGoalSync::FLAG_APPLIED, 0u);
    // The record is used up; a second replay would find nothing to hand over.
    EXPECT_EQ(Flags() & tAnimGoalSync::FLAG_WAITING, 0u);
    EXPECT_NE(Flags() & tAnimGoalSync::FLAG_LAST_SENT, index);

    // A record of the other sync step: dropped, not handed over, but the index has flipped.
    Receive(9.0f, true);
    Replay();
    // Still the 5 of the first record; the 9 must not show up.
    EXPECT_EQ(mNPC->GetStatusInfo().mReplicated.mReceivedGoal.mPosition.x, 5.0f);
    EXPECT_EQ(Flags() & tAnimGoalSync::FLAG_APPLIED, 0u);
    // Two replays have flipped the index twice, so it is back where it started.
    EXPECT_EQ(Flags() & tAnimGoalSync::FLAG_LAST_SENT, index);
    // Nothing new: nothing happens.
    Replay();
    EXPECT_EQ(Flags() & tAnimGoalSync::FLAG_LAST_SENT, index);
}

// The first row meets every condition. The rows after it change one thing each, and the last adds
// a pending enable to the disabled NPC, which makes the replay work again.
TEST_F(NPCReplay, ReplayWaitsForTheFlowTheSyncAndAPendingRequestAndWakesADisabledNPC) {
    struct tCase {
        const char* mWhat;
        int32_t mFlow;
        bool mConnected, mSynced, mHost, mRequest, mDisabled, mEnablePending;
        bool mHanded;
    };
    const tCase cases[] = {
        {"served", cFlow::FLOW_GAMEPLAY, true, true, false, false, false, false, true},
        {"game show flow", cFlow::FLOW_GAME_SHOW, true, true, false, false, false, false, true},
        {"front end flow", cFlow::FLOW_FE, true, true, false, false, false, false, false},
        {"not connected", cFlow::FLOW_GAMEPLAY, false, true, false, false, false, false, false},
        {"not synced", cFlow::FLOW_GAMEPLAY, true, false, false, false, false, false, false},
        {"the host", cFlow::FLOW_GAMEPLAY, true, true, true, false, false, false, false},
        {"a pending request", cFlow::FLOW_GAMEPLAY, true, true, false, true, false, false, false},
        {"disabled", cFlow::FLOW_GAMEPLAY, true, true, false, false, true, false, false},
        {"disabled with an enable pending", cFlow::FLOW_GAMEPLAY, true, true, false, false, true, true, true},
    };
    // Raised before each row, so the records carry 2, 3 and so on up to 10, and a position left
    // from an earlier row cannot match.
    float x = 1.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mFlow.SetFlow(c.mFlow);
        mSync.mConnected = c.mConnected;
        mSync.mSynced = c.mSynced;
        mSync.mHost = c.mHost;
        // A request left by the row before would hold this one back.
        mNPC->GetStatusInfo().ClearAnimRequest();
        if (c.mRequest) mNPC->GetStatusInfo().SetAnimRequest(300, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
        mNPC->SetInactive(c.mDisabled);
        // Slot 3 is where SetUp spawned the NPC.
        if (c.mEnablePending) ClientAI().RequestEnable(3);
        mNPC->GetStatusInfo().mReplicated.mReceivedGoal.Reset();
        // The flag may still be set from a row that was served, and would then count for this one.
        mNPC->mAnimGoalSync.mFlags &= ~tAnimGoalSync::FLAG_APPLIED;
        x += 1.0f;
        Receive(x, false);
        Replay();
        // Compared as a truth value because both outcomes are expected: a row that is held back
        // must leave the reset position alone.
        EXPECT_EQ(mNPC->GetStatusInfo().mReplicated.mReceivedGoal.mPosition.x == x, c.mHanded);
        EXPECT_EQ((Flags() & tAnimGoalSync::FLAG_APPLIED) != 0, c.mHanded);
        if (c.mEnablePending) {
            // The same update both wakes the NPC and serves it, and uses up the pending enable in
            // doing so.
            EXPECT_FALSE(mNPC->IsInactive());
            EXPECT_FALSE(ClientAI().IsEnablePending(3));
        }
        // A row that was held back can leave its record waiting, and the next row must be judged
        // by its own record alone.
        mNPC->mAnimGoalSync.mFlags &= ~tAnimGoalSync::FLAG_WAITING;
    }
    mNPC->GetStatusInfo().ClearAnimRequest();
    mNPC->SetInactive(false);
}

}  // namespace
