// The AI interface: its slot table and delivery policy, the defaults, the recording listener and the
// debug-draw buffer shared by all interfaces.
#include "source/common/ai/aiinterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "platform/graphics/graphics.h"
#include "source/common/ai/recordingaiinterface.h"

namespace {

// The number of 32-bit arguments after the object, slot by slot.
constexpr int32_t EXPECTED_ARGUMENT_COUNTS[AI_SLOT_COUNT] = {
    0, 0, 1, 1, 3, 0, 3, 3, 4, 3,  // 0-9
    3, 3, 2, 2, 2, 2, 2, 2, 2, 2,  // 10-19
    3, 3, 2, 2, 2, 2, 2, 2, 2, 2,  // 20-29
    2, 2, 2, 2, 2, 2, 2, 2, 3, 1,  // 30-39
    2, 2, 2, 2, 2, 2, 1, 1, 2, 4,  // 40-49
    3, 6, 5, 3, 3, 3, 5, 1, 2, 6,  // 50-59
    6, 5, 3, 4, 6, 6, 6, 6, 6, 2,  // 60-69
    6, 6, 5, 3, 3, 3, 3, 3, 2, 1,  // 70-79
    1, 2, 2, 3, 3, 2, 2, 2, 2, 2,  // 80-89
    3, 3, 2, 2, 3, 2, 2, 2, 2, 1,  // 90-99
    2, 8, 6, 6, 5, 3, 4, 1, 1, 1,  // 100-109
    1, 1, 1, 2, 4, 1, 1, 2, 2, 2,  // 110-119
    2, 1, 4, 4, 2, 2, 2, 4, 1, 5,  // 120-129
    2, 2, 2, 2, 2, 1, 1, 2, 2, 0,  // 130-139
    0, 0, 0, 0, 0, 0, 3, 3, 4, 4,  // 140-149
    3, 3, 3, 4, 3, 3, 4, 3, 2, 2,  // 150-159
    2, 2, 2, 2, 3, 1, 1, 1, 3, 2,  // 160-169
    2, 0, 0, 0, 0, 1, 3, 1, 2, 2,  // 170-179
    1, 1, 2, 1, 2, 3, 1, 2, 2, 3,  // 180-189
    2, 2, 2, 1, 1, 3, 2, 2, 1, 2,  // 190-199
    2, 2, 1, 1, 1, 1, 1, 1, 1, 1,  // 200-209
    1, 0, 1, 1, 1, 1, 1, 1, 7, 3,  // 210-219
    0,                             // 220-220
};

// Compares the slot table with a second list written out by hand, so a changed argument count has
// to be changed in both places. The three checks after the loop name single slots and hold even if
// the same mistake were made in both lists.
TEST(AIInterfaceSlots, ArgumentCountsFollowTheSlotTable) {
    for (int32_t slot = 0; slot < AI_SLOT_COUNT; ++slot) {
        EXPECT_EQ(AI_SLOTS[slot].mArgumentCount, EXPECTED_ARGUMENT_COUNTS[slot]) << "slot " << slot;
    }
    EXPECT_EQ(AI_SLOTS[49].mArgumentCount, 4);
    EXPECT_EQ(AI_SLOTS[101].mArgumentCount, 8);
    EXPECT_EQ(AI_SLOTS[218].mArgumentCount, 7);
}

TEST(AIInterfaceSlots, DefaultsArePureForInitAndUpdateAndTrueForTheSerialisers) {
    for (int32_t slot = 0; slot < AI_SLOT_COUNT; ++slot) {
        // Slots that none of the conditions below picks out are expected to do nothing by default.
        eAIDefault expected = eAIDefault::NOTHING;
        if (slot == 0) expected = eAIDefault::DESTRUCTOR;
        if (slot == 1 || slot == 2) expected = eAIDefault::PURE;
        if (slot >= 6 && slot <= 8) expected = eAIDefault::RETURNS_TRUE;
        EXPECT_EQ(AI_SLOTS[slot].mDefault, expected) << "slot " << slot;
    }
}

TEST(AIInterfaceSlots, NamesComeFromTheGameOrFromTheSlotNumber) {
    const struct {
        int32_t mSlot;
        const char* mName;
    } cases[] = {
        {0, "~cAIInterface"},
        {1, "Init"},
        {2, "Update"},
        {3, "Render"},
        {6, "Serialise"},
        {13, "OnPlayerTookObject"},
        {53, "OnActorKilled"},
        {87, "OnDivaMinigameAction2"},
        {140, "OnLevelTransitionFinishing"},
        {210, "OnCinematicInterrupt"},
        {5, "OnLevelReady"},
        {218, "OnNotify218"},
    };
    // Compares the text and not the pointers, since equal string literals need not share an
    // address.
    for (const auto& c : cases) EXPECT_STREQ(AI_SLOTS[c.mSlot].mName, c.mName) << "slot " << c.mSlot;
}

// The table lists the exceptions only. A slot that gets a rule of its own in AIDelivery fails here
// until it has a row too.
TEST(AIInterfaceSlots, DeliveryThroughTheAIManagerFollowsEachSlotsRule) {
    struct tCase {
        int32_t mSlot;
        eAIDelivery mDelivery;
    };
    const tCase special[] = {
        {0, eAIDelivery::OwnDestructor},     {2, eAIDelivery::FixedOrderUpdate},
        {3, eAIDelivery::FixedOrderRender},  {4, eAIDelivery::NotForwarded},
        {6, eAIDelivery::StopsAtFirstFalse}, {7, eAIDelivery::SectionedSave},
        {8, eAIDelivery::JoinData},          {9, eAIDelivery::GuardThrottled},
        {13, eAIDelivery::FixedOrder},       {23, eAIDelivery::PropReleased},
        {76, eAIDelivery::NotForwarded},     {92, eAIDelivery::FanOutWithSteps},
        {134, eAIDelivery::FanOutWithSteps}, {137, eAIDelivery::NotForwarded},
        {138, eAIDelivery::NotForwarded},    {140, eAIDelivery::FixedOrder},
        {141, eAIDelivery::FanOutWithSteps}, {142, eAIDelivery::FixedOrder},
        {143, eAIDelivery::FanOutWithSteps}, {147, eAIDelivery::Queued},
        {181, eAIDelivery::FanOutWithSteps}, {184, eAIDelivery::NotForwarded},
        {185, eAIDelivery::NotForwarded},    {187, eAIDelivery::NotForwarded},
        {207, eAIDelivery::Throttled},       {208, eAIDelivery::Throttled},
        {209, eAIDelivery::Throttled},       {210, eAIDelivery::Throttled},
        {212, eAIDelivery::FanOutWithSteps}, {213, eAIDelivery::MinigameManagerOnly},
        {214, eAIDelivery::FanOutWithSteps},
    };
    // Every other slot goes to every listener in list order.
    eAIDelivery expected[AI_SLOT_COUNT];
    // Fills in the common rule first and then overwrites the exceptions. The other way round, the
    // fill would wipe them out.
    for (eAIDelivery& delivery : expected) delivery = eAIDelivery::FanOut;
    for (const tCase& c : special) expected[c.mSlot] = c.mDelivery;
    for (int32_t slot = 0; slot < AI_SLOT_COUNT; ++slot) {
        EXPECT_EQ(AIDelivery(slot), expected[slot]) << "slot " << slot;
    }
    // Both ends just outside the table, -1 and 221, must be answered without reading the table.
    EXPECT_EQ(AIDelivery(-1), eAIDelivery::NotForwarded);
    EXPECT_EQ(AIDelivery(AI_SLOT_COUNT), eAIDelivery::NotForwarded);
}

TEST(AIInterfaceSlots, ThrottledNotificationsShareTheirStampInPairs) {
    // Stops the test if the number of pairs is wrong, because the lines below index them directly.
    ASSERT_EQ(std::size(AI_THROTTLE_PAIRS), 2u);
    EXPECT_EQ(AI_THROTTLE_PAIRS[0].mFirst, 207);
    EXPECT_EQ(AI_THROTTLE_PAIRS[0].mSecond, 208);
    EXPECT_EQ(AI_THROTTLE_PAIRS[1].mFirst, 209);
    EXPECT_EQ(AI_THROTTLE_PAIRS[1].mSecond, 210);
    // A pair is of use only if both of its slots really are delivered through the throttle.
    for (const tAIThrottlePair& pair : AI_THROTTLE_PAIRS) {
        EXPECT_EQ(AIDelivery(pair.mFirst), eAIDelivery::Throttled);
        EXPECT_EQ(AIDelivery(pair.mSecond), eAIDelivery::Throttled);
    }
}

// A distinct value for each slot and argument position, so that a call that lands in the wrong slot
// or passes its arguments in the wrong order shows.
template <typename T>
T TestValue(int32_t slot, size_t position) {
    // Sixteen numbers per slot leave room for the longest argument list, which has eight, so no
    // two slots share a number. Slot 2 position 0 gives 33, and slot 3 starts at 49.
    const int64_t word = slot * 16 + static_cast<int64_t>(position) + 1;
    if constexpr (std::is_pointer_v<T>) {
        // Just an address to recognise, such as 2112 for the word 33. Nothing stands there, so a
        // listener under test may store or compare it but not read through it.
        return reinterpret_cast<T>(static_cast<uintptr_t>(word * 64));
    } else if constexpr (std::is_same_v<T, float>) {
        // The quarter can be held exactly in a float, so the recorded bits can be compared for
        // equality, and a float turned into an integer on the way would lose it.
        return static_cast<float>(word) + 0.25f;
    } else if constexpr (std::is_same_v<T, bool>) {
        // A bool has only two values, so it alternates by position. It can show swapped neighbours
        // but not a wrong slot.
        return position % 2 == 0;
    } else {
        return static_cast<T>(word);
    }
}

template <typename R, typename... T, size_t... I>
R CallWithTestValues(cAIInterface& target, R (cAIInterface::*operation)(T...), [[maybe_unused]] int32_t slot,
                     std::index_sequence<I...>) {
    return (target.*operation)(TestValue<T>(slot, I)...);
}

// Builds the same values as the call does and turns each into the word form that the recorder
// stores, so the two can be compared directly. T has to be given by the caller, since no parameter
// carries it.
template <typename... T, size_t... I>
std::vector<uint64_t> TestWords([[maybe_unused]] int32_t slot, std::index_sequence<I...>) {
    return {AIArgumentWord(TestValue<T>(slot, I))...};
}

// Raises one slot on the target through the interface and reports what the slot answered (true for
// the operations without a result).
struct tSlotCaller {
    cAIInterface& mTarget;
    // Holds the words of the latest call only. Every Call overwrites them, so a test has to copy
    // them before the next one.
    std::vector<uint64_t> mExpectedWords;

    template <typename R, typename... T>
    bool Call(int32_t slot, R (cAIInterface::*operation)(T...)) {
        mExpectedWords = TestWords<T...>(slot, std::index_sequence_for<T...>{});
        // Only the operations that return bool have an answer to pass on. Without the compile-time
        // branch, the return would not compile for those that return void.
        if constexpr (std::is_same_v<R, bool>) {
            return CallWithTestValues(mTarget, operation, slot, std::index_sequence_for<T...>{});
        } else {
            CallWithTestValues(mTarget, operation, slot, std::index_sequence_for<T...>{});
            return true;
        }
    }
};

// Expands to nothing, as a destructor's address cannot be taken. This is why the walk below starts
// at slot 1.
#define AI_TEST_CALL_DESTRUCTOR(slot, name)
#define AI_TEST_CALL_PURE(slot, name) visit(slot, &cAIInterface::name);
#define AI_TEST_CALL_RETURNS_TRUE(slot, name) visit(slot, &cAIInterface::name);
#define AI_TEST_CALL_NOTHING(slot, name) visit(slot, &cAIInterface::name);
// Pastes the row's default kind onto the macro name to choose one of the four above. A row with a
// new kind does not compile until a macro for it is added here.
#define AI_TEST_CALL(slot, name, def, delivery, ...) AI_TEST_CALL_##def(slot, name)

// Every operation from 1 to 220, in slot order.
template <typename F>
void ForEachOperation(F visit) {
    // Each row of the slot list becomes a call of visit with the slot number and the member
    // pointer. The macros use the parameter by name, so it has to stay visit.
    AI_INTERFACE_SLOTS(AI_TEST_CALL)
}

// Overrides just the two pure operations, so that every other call lands in the interface's own
// default.
class cInitAndUpdateOnly : public cAIInterface {
public:
    void Init() override { ++mInits; }
    void Update(float) override { ++mUpdates; }
    int32_t mInits = 0;
    int32_t mUpdates = 0;
};

TEST(AIInterfaceDefaults, AManagerWithOnlyInitAndUpdateIgnoresEveryNotification) {
    cInitAndUpdateOnly manager;
    tSlotCaller caller{manager, {}};
    int32_t called = 0;
    // The lambda takes the operation as auto because the member pointers differ in type from slot
    // to slot.
    ForEachOperation([&](int32_t slot, auto operation) {
        ++called;
        const bool result = caller.Call(slot, operation);
        // The serialisers answer true; every other default simply returns.
        EXPECT_TRUE(result) << "slot " << slot;
    });
    // All slots but the destructor were visited: 220 of the 221.
    EXPECT_EQ(called, AI_SLOT_COUNT - 1);
    // Init and Update are visited like the rest, once each, and no default calls them a second
    // time.
    EXPECT_EQ(manager.mInits, 1);
    EXPECT_EQ(manager.mUpdates, 1);
    EXPECT_EQ(manager.mNext, nullptr);
}

TEST(AIInterfaceRecording, RecordsEverySlotWithItsArgumentsInOrder) {
    cRecordingAIInterface listener;
    // One serialiser is told to answer false, which shows that the answer is kept per slot and
    // that slots 6 and 8 still say true.
    listener.SetResult(7, false);
    tSlotCaller caller{listener, {}};
    std::vector<std::vector<uint64_t>> expected;
    ForEachOperation([&](int32_t slot, auto operation) {
        const bool result = caller.Call(slot, operation);
        EXPECT_EQ(result, slot != 7) << "slot " << slot;
        expected.push_back(caller.mExpectedWords);
    });
    // Has to stop the test on failure, as the loop below indexes the calls. Slot 1 is the first
    // one raised, so the call for a slot is found at slot - 1.
    ASSERT_EQ(listener.Calls().size(), static_cast<size_t>(AI_SLOT_COUNT - 1));
    for (int32_t slot = 1; slot < AI_SLOT_COUNT; ++slot) {
        const tAIRecordedCall& call = listener.Calls()[slot - 1];
        EXPECT_EQ(call.mSlot, slot);
        // Also an assertion that stops: the count bounds the loop over the expected words of this
        // slot.
        ASSERT_EQ(call.mArgumentCount, EXPECTED_ARGUMENT_COUNTS[slot]) << "slot " << slot;
        for (int32_t n = 0; n < call.mArgumentCount; ++n) {
            EXPECT_EQ(call.mArguments[n], expected[slot - 1][n]) << "slot " << slot << " argument " << n;
        }
    }
    EXPECT_EQ(listener.CountCalls(49), 1);
    // Clearing empties the list itself, so a test may start counting afresh on the same listener.
    listener.ClearCalls();
    EXPECT_TRUE(listener.Calls().empty());
}

// ---- The shared debug-draw buffer ----

class AIInterfaceDebugBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        // No interface outlives its test, and the last one gone took the buffer with it.
        ASSERT_EQ(cAIInterface::GetDebugDrawBufferSize(), 0u);
        ASSERT_TRUE(mRenderObject.IsCreated());
        // Empties the list of submitted calls, since a test below expects to find exactly the lock
        // and the unlock in it.
        Render().Clear();
        // Both starting counts are taken after the render object exists, so that whatever it made
        // for itself is not counted as the interface's.
        mCreatedBefore = Device().CountCalls(graphics::eCall::CreateVertexBuffer);
        mBuffersBefore = Render().GetVertexBufferManager()->GetCount();
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
    graphics::cNullDevice& Device() { return mRenderObject.Device(); }
    // Counts creations and so never falls, unlike LiveBuffers below, which goes down again on
    // release. Together they tell a kept buffer from one that was released and made anew.
    int32_t Created() { return Device().CountCalls(graphics::eCall::CreateVertexBuffer) - mCreatedBefore; }
    int32_t LiveBuffers() { return Render().GetVertexBufferManager()->GetCount() - mBuffersBefore; }
    rendertesting::cNullRenderObject mRenderObject;
    int32_t mCreatedBefore = 0;
    int32_t mBuffersBefore = 0;
};

TEST_F(AIInterfaceDebugBuffer, FirstConstructionFillsTheBufferUnderTheRenderLock) {
    cRecordingAIInterface first;
    const int32_t handle = cAIInterface::GetDebugDrawBuffer();
    ASSERT_NE(handle, -1);
    EXPECT_EQ(cAIInterface::GetDebugDrawBufferSize(), 760u);
    rendertesting::ExpectDebugSphere(handle, "cAIInterface", 1.0f);
    // Made, then locked, written and unlocked on the device once, all inside the one render lock.
    const graphics::tObject object = rendertesting::ReadVertexBuffer(handle).mObject;
    // The device's calls on this one object, in order. A second lock or a second write would make
    // the list longer.
    EXPECT_EQ(rendertesting::CallsOn(object),
              (std::vector<graphics::eCall>{graphics::eCall::CreateVertexBuffer, graphics::eCall::LockBuffer,
                                            graphics::eCall::UnlockBuffer}));
    EXPECT_FALSE(Render().IsRenderLocked());
    const eSubmitCall order[] = {eSubmitCall::LockRender, eSubmitCall::UnlockRender};
    // The count has to match before the loop, which indexes the order array by call number.
    ASSERT_EQ(Render().GetCallCount(), static_cast<int32_t>(std::size(order)));
    for (int32_t n = 0; n < Render().GetCallCount(); ++n) EXPECT_EQ(Render().GetCall(n)->mCall, order[n]) << n;
    EXPECT_EQ(first.mNext, nullptr);

    cRecordingAIInterface second;
    // Still one creation: the second interface uses the buffer it finds, under the same handle.
    EXPECT_EQ(Created(), 1);
    EXPECT_EQ(cAIInterface::GetDebugDrawBuffer(), handle);
    EXPECT_EQ(LiveBuffers(), 1);
}

TEST_F(AIInterfaceDebugBuffer, AnyDestructionReleasesTheBufferAndTheNextConstructionMakesItAgain) {
    cRecordingAIInterface survivor;
    // Kept outside the inner block so that the device can be asked about the buffer after the
    // interface in the block has gone.
    graphics::tObject object = 0;
    {
        cRecordingAIInterface zone;
        EXPECT_NE(cAIInterface::GetDebugDrawBuffer(), -1);
        object = rendertesting::ReadVertexBuffer(cAIInterface::GetDebugDrawBuffer()).mObject;
        ASSERT_TRUE(Device().IsLive(object));
    }
    // Releasing does not wait for the last interface: the survivor is still alive when the shared
    // buffer goes.
    EXPECT_FALSE(Device().IsLive(object));
    EXPECT_EQ(LiveBuffers(), 0);
    EXPECT_EQ(cAIInterface::GetDebugDrawBufferSize(), 0u);
    // The interface that lives on finds no buffer to draw with, rather than a released one.
    EXPECT_EQ(cAIInterface::GetDebugDrawBuffer(), -1);

    {
        cRecordingAIInterface next;
        // One creation for the survivor and one for this interface, as the buffer had been
        // released in between.
        EXPECT_EQ(Created(), 2);
        EXPECT_NE(cAIInterface::GetDebugDrawBuffer(), -1);
        EXPECT_EQ(cAIInterface::GetDebugDrawBufferSize(), 760u);
        object = rendertesting::ReadVertexBuffer(cAIInterface::GetDebugDrawBuffer()).mObject;
    }
    EXPECT_FALSE(Device().IsLive(object));
    EXPECT_EQ(LiveBuffers(), 0);
    // The survivor's own destruction finds nothing left to release.
}

TEST_F(AIInterfaceDebugBuffer, ABufferThatCannotBeMadeIsTriedAgainByTheNextConstruction) {
    // Exactly one creation fails, so the first interface gets no buffer and the second attempt
    // succeeds.
    Device().ScriptCreationFailures(1);
    {
        cRecordingAIInterface starved;
        EXPECT_EQ(cAIInterface::GetDebugDrawBufferSize(), 0u);
        EXPECT_EQ(cAIInterface::GetDebugDrawBuffer(), -1);
        // The render lock is taken only once there is a buffer to fill, so a failed creation
        // leaves no lock behind.
        EXPECT_EQ(Render().CountCalls(eSubmitCall::LockRender), 0);
        EXPECT_EQ(LiveBuffers(), 0);
        // Made while the starved interface is still alive: the missing buffer, and not the number
        // of interfaces, decides whether one is created.
        cRecordingAIInterface later;
        EXPECT_EQ(cAIInterface::GetDebugDrawBufferSize(), 760u);
        EXPECT_EQ(LiveBuffers(), 1);
    }
    // Both interfaces are gone by now. The second one to be destroyed finds no buffer, and the
    // count still ends at zero rather than below it.
    EXPECT_EQ(cAIInterface::GetDebugDrawBufferSize(), 0u);
    EXPECT_EQ(LiveBuffers(), 0);
}

}  // namespace
