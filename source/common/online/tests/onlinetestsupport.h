// What the online side's tests share: a log target that keeps every line, and a clock the test sets.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/kernel/kernel.h"
#include "source/common/online/on_core/onlinelog.h"

namespace onlinetest {

// Attached at a place of the online log while it lives; the place is emptied after.
class cRecordingSink : public cOnlineLogSink {
public:
    explicit cRecordingSink(int32_t place = 1) : mPlace(place) { cOnlineLog::Get().AttachTarget(this, mPlace); }
    ~cRecordingSink() override {
        if (cOnlineLog::Get().GetTarget(mPlace) == this) cOnlineLog::Get().DetachTarget(mPlace);
    }
    bool IsEnabled() const override { return mEnabled; }
    bool PrintV(const char* format, va_list arguments) override {
        char line[2048];
        std::vsnprintf(line, sizeof(line), format, arguments);
        mText += line;
        return mEnabled;
    }
    void Disable() override { mEnabled = false; }
    void Render(float seconds) override {
        ++mRenders;
        mSeconds = seconds;
    }
    bool Saw(const std::string& text) const { return mText.find(text) != std::string::npos; }

    std::string mText;
    bool mEnabled = true;
    int32_t mRenders = 0;
    float mSeconds = 0.0f;

private:
    int32_t mPlace;
};

// The performance counter stands at the millisecond the test sets (64 bits, so a test can go past the
// 32-bit tick's wrap) while the clock lives.
class cTestClock {
public:
    cTestClock() { kernel::SetPerformanceCounterSource(Read); }
    ~cTestClock() { kernel::SetPerformanceCounterSource(nullptr); }
    void SetMilliseconds(int64_t milliseconds) {
        Counter() = milliseconds * (kernel::GetPerformanceFrequency() / 1000);
    }

private:
    static int64_t& Counter() {
        static int64_t counter = 0;
        return counter;
    }
    static int64_t Read() { return Counter(); }
};

}  // namespace onlinetest
