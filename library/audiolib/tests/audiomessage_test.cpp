// Audio messages: fields, copy-on-write sharing, the messaging pools, replies, object URLs, pooled
// strings, and the kind and result tables.
#include "library/audiolib/common/audiomessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

namespace {

// A list is taken from the pool only when the first field is written. Until then readers return
// the caller's default.
TEST(AudioMessageTest, AMessageNeverWrittenHasNoListAndAnswersDefaults) {
    cAudioMessagingScope scope;
    cAudioMessage message(AUDIOMSG_PLAY);
    EXPECT_EQ(message.GetFieldList(), nullptr);
    EXPECT_EQ(message.GetReqID(), -1);
    // The request id is stored in the field list, not in the message. Without a list the call has
    // no effect, so the id must be set after the first field.
    message.SetReqID(7);
    EXPECT_EQ(message.GetReqID(), -1);
    EXPECT_EQ(message.GetInt("Volume", 3), 3);
    EXPECT_EQ(message.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_TRUE(message.GetBool("Loop", true));
    char text[tAudioStringRecord::TEXT_SIZE];
    message.GetString(text, "AssetName", "none");
    EXPECT_STREQ(text, "none");
    cAudioVariant variant;
    EXPECT_FALSE(message.FindVariant("Volume", variant));
    EXPECT_FALSE(message.IsReplied());
}

TEST(AudioMessageTest, WritersAppendAndReadersSeeOnlyTheirType) {
    cAudioMessagingScope scope;
    cAudioMessage message(AUDIOMSG_PLAY);
    // Writing the same name twice adds a second field instead of replacing the first. Readers
    // choose between them by occurrence: 0 gives 1, 1 gives 2, and 2 does not exist and gives the
    // default.
    message.SetInt("LoopCount", 1);
    message.SetInt("LoopCount", 2);
    message.SetFloat("Volume", -3.0f);
    int object = 0;
    message.SetInt("Emitter", 5);
    EXPECT_EQ(message.GetInt("LoopCount", 0, 0), 1);
    EXPECT_EQ(message.GetInt("LoopCount", 0, 1), 2);
    EXPECT_EQ(message.GetInt("LoopCount", 0, 2), 0);
    EXPECT_EQ(message.GetInt("Volume", 9), 9);  // a float field is not an integer
    cAudioVariant variant;
    // FindVariant matches by name alone and so finds the integer, whereas FindObject below passes
    // it over because of its type.
    ASSERT_TRUE(message.FindVariant("Emitter", variant));
    EXPECT_EQ(variant.GetType(), AUDIO_TYPE_INT);
    // Filled in beforehand so that a failed search can be seen to leave the caller's pointer
    // alone.
    void* pointer = &object;
    EXPECT_FALSE(message.FindObject("Emitter", &pointer));
    EXPECT_EQ(pointer, &object);  // untouched
    // There are now two Emitter fields, an integer and an object. The object reader skips the
    // first and finds the second.
    message.SetObject("Emitter", &object);
    ASSERT_TRUE(message.FindObject("Emitter", &pointer));
    EXPECT_EQ(pointer, &object);
    uint32_t hash = 0;
    message.SetHash(HashName("Bank"), 42u);
    ASSERT_TRUE(message.FindHash("Bank", &hash));
    EXPECT_EQ(hash, 42u);
}

TEST(AudioMessageTest, GetFieldAtWalksTheListInInsertionOrder) {
    cAudioMessagingScope scope;
    cAudioMessage message;
    message.SetInt("A", 1);
    message.SetString("B", "text");
    message.SetCoord3("C", COORD3(1, 2, 3));
    uint32_t key = 0;
    cAudioVariant value;
    // Positions count from 0 over all fields whatever their type, so 2 is the third write and 3 is
    // past the end.
    ASSERT_TRUE(message.GetFieldAt(2, &key, &value));
    EXPECT_EQ(key, HashName("C"));
    EXPECT_EQ(value.GetType(), AUDIO_TYPE_COORD3);
    EXPECT_EQ(value.AsVector().z, 3.0f);
    EXPECT_FALSE(message.GetFieldAt(3, &key, &value));
}

TEST(AudioMessageTest, AWrittenCopyGetsItsOwnListAndTheOriginalStaysAsItWas) {
    cAudioMessagingScope scope;
    cAudioMessage original(AUDIOMSG_PLAY);
    original.SetInt("LoopCount", 1);
    original.SetString("AssetName", "door");
    original.SetReqID(12);
    // Copying a message only raises the reference count of the list; no field is duplicated until
    // one of the two is written.
    cAudioMessage copy(original);
    EXPECT_EQ(copy.GetFieldList(), original.GetFieldList());
    EXPECT_EQ(original.GetFieldList()->mRefCount.load(), 2);
    // The list is shared, so the copy first gets a list of its own and only then appends. It then
    // holds LoopCount 1 and 5, while the original keeps its single 1.
    copy.SetInt("LoopCount", 5);
    EXPECT_NE(copy.GetFieldList(), original.GetFieldList());
    EXPECT_EQ(original.GetFieldList()->mRefCount.load(), 1);
    EXPECT_EQ(original.GetInt("LoopCount", 0, 1), 0);
    EXPECT_EQ(copy.GetInt("LoopCount", 0, 1), 5);
    // Splitting the list does not carry the request id over: the written copy is back at -1 and
    // only the original keeps 12.
    EXPECT_EQ(copy.GetReqID(), -1);
    EXPECT_EQ(original.GetReqID(), 12);
    // The string was copied into a record of its own.
    char text[tAudioStringRecord::TEXT_SIZE];
    copy.GetString(text, "AssetName", "");
    EXPECT_STREQ(text, "door");
    // Each list owns its string records, so the same text now occupies two of them.
    EXPECT_EQ(GetMessageStringPool()->GetLiveCount(), 2);
    // Each message now holds the last reference to its list, so releasing both must return every
    // list, field and string record to the pools.
    copy.ReleaseFields();
    original.ReleaseFields();
    EXPECT_EQ(GetFieldListPool()->GetLiveCount(), 0);
    EXPECT_EQ(GetFieldPool()->GetLiveCount(), 0);
    EXPECT_EQ(GetMessageStringPool()->GetLiveCount(), 0);
}

TEST(AudioMessageTest, ASharedListThatCannotBeCopiedIsNeverWritten) {
    tAudioTestPools pools;
    // Two of the three fields go to the original, leaving one. A private copy would need two more
    // before the new field could even be added.
    pools.mFields = 3;
    cAudioMessagingScope scope(pools);
    cAudioMessage original;
    original.SetInt("A", 1);
    original.SetInt("B", 2);
    cAudioMessage copy(original);
    // One field is left: the copy of two fields cannot be had, so the write is dropped.
    copy.SetInt("C", 3);
    EXPECT_EQ(scope.Log().CountOf("Warning: Message deep copy failed.  Increase field count?"), 1);
    EXPECT_EQ(scope.Log().LevelOf("Warning: Message deep copy failed.  Increase field count?"), 2);
    // The failed write leaves the copy attached to the shared list, so it still reads the
    // original's fields. The live count of 2 shows that no field taken during the attempt was
    // lost.
    EXPECT_EQ(copy.GetFieldList(), original.GetFieldList());
    EXPECT_EQ(original.GetInt("C", -1), -1);
    EXPECT_EQ(GetFieldPool()->GetLiveCount(), 2);
}

TEST(AudioMessageTest, EmptyPoolsLeaveWritersWithoutEffect) {
    tAudioTestPools pools;
    pools.mLists = 1;
    pools.mFields = 1;
    pools.mStrings = 1;
    cAudioMessagingScope scope(pools);
    cAudioMessage first, second;
    // This takes the only list, field and string record. The text is longer than a record can hold
    // and is cut to 63 characters.
    first.SetString("Name", "a string of seventy characters, which is longer than sixty-three of them");
    char text[tAudioStringRecord::TEXT_SIZE];
    first.GetString(text, "Name", "");
    EXPECT_EQ(std::strlen(text), 63u);
    second.SetInt("A", 1);  // no list left: nothing, and nothing logged
    EXPECT_EQ(second.GetFieldList(), nullptr);
    first.SetInt("A", 1);  // no field left
    EXPECT_EQ(first.GetInt("A", -1), -1);
    EXPECT_TRUE(scope.Log().Lines().empty());
    // Gives the single list and field back; without this the third message below could not be
    // written at all.
    first.ReleaseFields();

    // With the string pool empty, a string field has no record and reads as the default.
    tAudioStringRecord* taken = GetMessageStringPool()->Allocate();
    ASSERT_NE(taken, nullptr);
    cAudioMessage third;
    third.SetString("Name", "text");
    third.GetString(text, "Name", "default");
    EXPECT_STREQ(text, "default");
    // The two readers differ for a field without a record: GetString falls back to the default,
    // whereas FindString reports the field as found and yields an empty text.
    EXPECT_TRUE(third.FindString("Name", text));
    EXPECT_STREQ(text, "");
    GetMessageStringPool()->Free(taken);
}

TEST(AudioMessageTest, AWaitingWriterTriesThirtyThreeTimes) {
    tAudioTestPools pools;
    pools.mFields = 1;
    cAudioMessagingScope scope(pools);
    cAudioMessage message;
    message.SetInt("A", 1);
    const float start = GetSecondsSinceStart();
    // The last argument asks the writer to wait for a free field. The single one is held by this
    // same message and never comes back, so all the tries are used up and the write is dropped.
    message.SetInt("B", 2, true);
    // 32 sleeps of 1 ms at least.
    EXPECT_GE(GetSecondsSinceStart() - start, 0.030f);
    EXPECT_EQ(message.GetInt("B", -1), -1);
}

TEST(AudioMessageTest, CopyFieldsAppendsEveryFieldOfTheOther) {
    cAudioMessagingScope scope;
    cAudioMessage source, target;
    source.SetInt("A", 1);
    source.SetString("B", "bee");
    target.SetFloat("Z", 1.0f);
    // The copied fields go after the one already there: Z stays at 0, A lands at 1 and B at 2.
    // Copying from an empty message afterwards adds nothing.
    target.CopyFields(source);
    uint32_t key = 0;
    cAudioVariant value;
    ASSERT_TRUE(target.GetFieldAt(2, &key, &value));
    EXPECT_EQ(key, HashName("B"));
    EXPECT_STREQ(value.GetText(), "bee");
    target.CopyFields(cAudioMessage());
    EXPECT_FALSE(target.GetFieldAt(3, &key, &value));
}

TEST(AudioMessagePoolsTest, CreatedOnceAndAgainAfterTheirDestruction) {
    tAudioTestPools pools;
    // Keeps the scope from making the pools itself, because the test has to see the result and the
    // log line of the first creation.
    pools.mMake = false;
    cAudioMessagingScope scope(pools);
    const int32_t bytes = CreateMessagePools(0, 64, 256, 32);
    const std::string line = "Total memory used by messaging system = " + std::to_string(bytes) + " bytes.";
    EXPECT_EQ(bytes, GetFieldListPool()->GetStorageSize() + GetFieldPool()->GetStorageSize() +
                         GetMessageStringPool()->GetStorageSize());
    EXPECT_GE(GetMessageStringPool()->GetStorageSize(), 32 * 64);
    EXPECT_EQ(scope.Log().CountOf(line), 1);
    EXPECT_EQ(scope.Log().LevelOf(line), 3);
    // While pools exist a second call changes nothing and returns 0, so the list pool keeps its 64
    // records instead of 8.
    EXPECT_EQ(CreateMessagePools(0, 8, 8, 8), 0);
    EXPECT_EQ(GetFieldListPool()->GetCount(), 64);
    DestroyMessagePools();
    EXPECT_EQ(GetFieldListPool(), nullptr);
    EXPECT_EQ(GetMessageStringPool(), nullptr);
    EXPECT_EQ(CreateMessagePools(0, 64, 256, 32), bytes);
    // The line is logged once for each creation that took place; the refused call in between added
    // none.
    EXPECT_EQ(scope.Log().CountOf(line), 2);
}

TEST(AudioMessagePoolsTest, ASecondFreeOfARecordChangesNothing) {
    cAudioMessagingScope scope;
    cAudioPool<int32_t> pool;
    ASSERT_TRUE(pool.Create(3, MAP_AUDIO, 0, MEM_PERM));
    int32_t* a = pool.Allocate();
    int32_t* b = pool.Allocate();
    EXPECT_EQ(pool.GetLiveCount(), 2);
    pool.Free(a);
    // The record is already free, so the count stays at 1. Counting it down twice would make it
    // disagree with the records in use.
    pool.Free(a);
    EXPECT_EQ(pool.GetLiveCount(), 1);
    // Next fit: the cursor is past b, so the third record comes before a again.
    int32_t* c = pool.Allocate();
    EXPECT_EQ(pool.IndexOf(c), 2);
    // After the last record the search wraps round to the start and finds the freed one. All three
    // are then taken, so the next request returns null.
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetHighWaterMark(), 3);
    int32_t outside = 0;
    // A pointer that does not belong to the pool is ignored and the count stays at 3.
    pool.Free(&outside);
    EXPECT_EQ(pool.GetLiveCount(), 3);
    (void)b;
}

TEST(AudioMessageTest, RepliesGoToTheTargetOnlyWhileOneIsSet) {
    cAudioMessagingScope scope;
    cAudioMessage posted(AUDIOMSG_SYNCHRONISE);
    posted.ReplyComplete();  // no list: nothing
    cAudioMessage reply(HashName("wait_sync"));
    // Setting a target creates the field list if there is none, because the reply state is kept
    // there. That is why the ReplyComplete above, made without a list, did nothing.
    posted.SetReplyTarget(&reply);
    ASSERT_NE(posted.GetFieldList(), nullptr);
    EXPECT_FALSE(posted.IsReplied());
    cAudioMessage answer(77);
    answer.SetInt("Result", 3);
    // The answer's kind and fields are put into the target message, which must still exist at this
    // point, and the posted message is marked as replied.
    posted.Reply(answer);
    EXPECT_TRUE(posted.IsReplied());
    EXPECT_EQ(reply.GetKind(), 77u);
    EXPECT_EQ(reply.GetInt("Result", 0), 3);
    // Without a target the next reply goes nowhere, so the earlier answer with kind 77 stays as it
    // was.
    posted.ClearReplyTarget();
    posted.ReplyComplete();
    EXPECT_EQ(reply.GetKind(), 77u);
    posted.SetReplyTarget(&reply);
    // Completion replaces the whole earlier answer: the kind becomes the hash of "complete" and
    // the Result field is gone.
    posted.ReplyComplete();
    EXPECT_EQ(reply.GetKind(), HashName("complete"));
    EXPECT_FALSE(reply.HasFields());
}

TEST(AudioMessageTest, ObjectURLKeepsSixteenPartsOfItsField) {
    tAudioTestPools pools;
    // Each of the twenty parts takes a string record, so the pool must hold at least that many for
    // the limit of sixteen to be the one that shows.
    pools.mStrings = 32;
    cAudioMessagingScope scope(pools);
    cAudioMessage message;
    for (int32_t i = 0; i < 20; ++i) message.SetString("ObjectURL", ("part" + std::to_string(i)).c_str());
    tAudioObjectURL url;
    // The parts are the occurrences of one field name in the order written, each stored as a hash.
    // Parts 16 to 19 are dropped silently.
    url.SetFromMessage(message, "ObjectURL");
    EXPECT_EQ(url.mCount, 16);
    EXPECT_EQ(url.mHashes[0], HashName("part0"));
    EXPECT_EQ(url.mHashes[15], HashName("part15"));
    // Reading a field the message does not have also clears what the object held before: the count
    // drops to 0 and each slot returns to 0xFFFFFFFF.
    url.SetFromMessage(message, "HandlerURL");
    EXPECT_EQ(url.mCount, 0);
    for (uint32_t hash : url.mHashes) EXPECT_EQ(hash, 0xFFFFFFFFu);
}

TEST(AudioMessageTest, PooledStringsTakeAndGiveBackTheirRecords) {
    tAudioTestPools pools;
    // With a single record the second string must go without one, which brings out the warning and
    // the empty text.
    pools.mStringPool = 1;
    cAudioMessagingScope scope(pools);
    tAudioStringPool& strings = *GetStringPool();
    {
        cPooledAudioString name("door_slam");
        EXPECT_STREQ(name.GetText(), "door_slam");
        EXPECT_EQ(strings.GetLiveCount(), 1);
        cPooledAudioString second("other");  // the pool is empty
        EXPECT_FALSE(second.HasRecord());
        EXPECT_STREQ(second.GetText(), "");
        EXPECT_EQ(scope.Log().CountOf("cPooledAudioString: Out of strings. Increase pool size!"), 1);
        EXPECT_EQ(scope.Log().LevelOf("cPooledAudioString: Out of strings. Increase pool size!"), 1);
        // The target gives its own record back, so the pool's only record is free again for the
        // Set calls below.
        name = second;  // an empty source leaves no record
        EXPECT_FALSE(name.HasRecord());
        EXPECT_EQ(strings.GetLiveCount(), 0);
        // The length limits what is taken: three characters of "abcdef" leave "abc".
        name.Set("abcdef", 3);
        EXPECT_STREQ(name.GetText(), "abc");
        name.Set("");
        EXPECT_EQ(strings.GetLiveCount(), 0);
        // Left set on purpose, so that the end of the block must return the record through the
        // destructor.
        name.Set("kept");
    }
    EXPECT_EQ(strings.GetLiveCount(), 0);
}

TEST(AudioMessageKindsTest, KindNamesAndResultNamesFollowTheirTables) {
    // The order is that of the table, not of the numbers: 263 stands before 262. Numbers in the
    // gaps, such as 259, have no name and give null.
    const uint32_t order[] = {256, 257, 258, 263, 262, 272, 273, 274, 275, 336, 337, 2048, 2049};
    const char* names[] = {"Play",
                           "Modify",
                           "Stop",
                           "InitPlaybackPosition",
                           "GetPlaybackPosition",
                           "StopCategory",
                           "Flush",
                           "FlushAssets",
                           "FlushBank",
                           "ReqFinished",
                           "ReqFailed",
                           "EditRequestObjectField",
                           "AddParameterWatch"};
    ASSERT_EQ(GetAudioMessageKindNameCount(), 13);
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(GetAudioMessageKindAt(i), order[i]);
        EXPECT_STREQ(AudioMessageKindName(order[i]), names[i]);
    }
    EXPECT_EQ(AudioMessageKindName(259), nullptr);
    EXPECT_EQ(AudioMessageKindName(2304), nullptr);

    // Unlike kinds, result codes without a name give the text "Unknown" and not null. Names exist
    // from -2 down to -22; 0, -1 and -23 lie outside.
    EXPECT_STREQ(AudioResultName(-1), "Unknown");
    EXPECT_STREQ(AudioResultName(0), "Unknown");
    EXPECT_STREQ(AudioResultName(-23), "Unknown");
    EXPECT_STREQ(AudioResultName(-9), "ERROR_REQUEST_EXPIRED");
    EXPECT_STREQ(AudioResultName(-10), "ERROR_MSG_TIMEOUT");
    EXPECT_STREQ(AudioResultName(-2), "ERROR_RESOURCE_LOCKED");
    EXPECT_STREQ(AudioResultName(-16), "ERROR_EXCEEDED_INSTANCE_LIMIT_REQUEUE");
    EXPECT_STREQ(AudioResultName(-22), "ERROR_FAILED_CONDITION");
    for (int32_t code = -22; code <= -2; ++code) EXPECT_STRNE(AudioResultName(code), "Unknown") << code;

    struct {
        int32_t mCode;
        const char* mName;
    } shortNames[] = {{-15, "no_voices"}, {-14, "limit"},   {-9, "expire"},
                      {-7, "error"},      {-10, "Unknown"}, {0, "Unknown"}};
    for (const auto& entry : shortNames) EXPECT_STREQ(AudioResultShortName(entry.mCode), entry.mName) << entry.mCode;
}

}  // namespace
