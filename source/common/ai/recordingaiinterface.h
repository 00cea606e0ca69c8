// A listener for tests that overrides every operation of the AI interface and records each call with
// its slot and arguments, so that deliveries and orders can be compared with what the game expects.
// With a trace name, each call also announces that name through the service-call trace.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "source/common/ai/aiinterface.h"
#include "source/common/core/calltrace.h"

// One argument as recorded: pointers by address, integers and flags by value, floats by their bits.
template <typename T>
uint64_t AIArgumentWord(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<uint32_t>(value);
    } else {
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    }
}

struct tAIRecordedCall {
    int32_t mSlot = -1;
    int32_t mArgumentCount = 0;
    uint64_t mArguments[8] = {};
};

#define AI_RECORD_DESTRUCTOR(slot, name, ...)
#define AI_RECORD_PURE(slot, name, ...) AI_RECORD_VOID(slot, name, __VA_ARGS__)
#define AI_RECORD_NOTHING(slot, name, ...) AI_RECORD_VOID(slot, name, __VA_ARGS__)
#define AI_RECORD_VOID(slot, name, ...) \
    void name(AI_PARAMETERS(__VA_ARGS__)) override { Record(slot __VA_OPT__(, AI_ARGUMENTS(__VA_ARGS__))); }
#define AI_RECORD_RETURNS_TRUE(slot, name, ...)               \
    bool name(AI_PARAMETERS(__VA_ARGS__)) override {          \
        Record(slot __VA_OPT__(, AI_ARGUMENTS(__VA_ARGS__))); \
        return mResults[slot];                                \
    }
#define AI_RECORD_SLOT(slot, name, def, delivery, ...) AI_RECORD_##def(slot, name, __VA_ARGS__)

class cRecordingAIInterface : public cAIInterface {
public:
    explicit cRecordingAIInterface(const char* traceName = nullptr) : mTraceName(traceName) {
        for (bool& result : mResults) result = true;
    }

    AI_INTERFACE_SLOTS(AI_RECORD_SLOT)

    // What the serialisers (slots 6 to 8) answer; true unless a test says otherwise.
    void SetResult(int32_t slot, bool result) {
        if (slot >= 0 && slot < AI_SLOT_COUNT) mResults[slot] = result;
    }

    const std::vector<tAIRecordedCall>& Calls() const { return mCalls; }
    int32_t CountCalls(int32_t slot) const {
        int32_t count = 0;
        for (const tAIRecordedCall& call : mCalls) count += call.mSlot == slot ? 1 : 0;
        return count;
    }
    void ClearCalls() { mCalls.clear(); }

private:
    template <typename... T>
    void Record(int32_t slot, T... arguments) {
        tAIRecordedCall call;
        call.mSlot = slot;
        call.mArgumentCount = static_cast<int32_t>(sizeof...(T));
        [[maybe_unused]] int32_t n = 0;
        ((call.mArguments[n++] = AIArgumentWord(arguments)), ...);
        mCalls.push_back(call);
        if (mTraceName) TraceServiceCall(mTraceName);
    }

    const char* mTraceName;
    bool mResults[AI_SLOT_COUNT];
    std::vector<tAIRecordedCall> mCalls;
};

#undef AI_RECORD_SLOT
#undef AI_RECORD_RETURNS_TRUE
#undef AI_RECORD_VOID
#undef AI_RECORD_NOTHING
#undef AI_RECORD_PURE
#undef AI_RECORD_DESTRUCTOR
