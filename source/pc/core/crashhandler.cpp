// The crash report, formatted by hand so that nothing inside the signal handler locks or allocates.
#include "source/pc/core/crashhandler.h"

#include <cstring>
#include <ctime>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/debughelp/debughelp.h"
#include "platform/shell/crashhooks.h"
#include "source/common/core/config.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/telemetry.h"

// Set by the first crash and not cleared in this code, so a crash inside the handler takes the
// short path in CrashHandler.
uint8_t gCrashHandling = 0;

namespace {

// The local time's offset from UTC, taken at installation: the time-zone functions lock.
int64_t gLocalOffsetSeconds = 0;
// Negative while no report is open; CrashPrint then skips the file.
int gReportFile = -1;

struct tExceptionName {
    uint32_t mCode;
    const char* mName;
};
constexpr tExceptionName EXCEPTION_NAMES[] = {
    {0x80000001u, "Guard Page"},
    {0x80000002u, "Datatype Misalignment"},
    {0x80000003u, "Breakpoint"},
    {0x80000004u, "Single Step"},
    {0xC0000005u, "Access Violation"},
    {0xC0000006u, "In-page error"},
    {0xC0000008u, "Invalid Handle"},
    {0xC000001Du, "Illegal instruction"},
    {0xC0000025u, "Non-continuable exception"},
    {0xC0000026u, "Invalid Disposition"},
    {0xC000008Cu, "Array bounds exceeded"},
    {0xC000008Du, "FLT: denormal operand"},
    {0xC000008Eu, "FLT: divide by zero"},
    {0xC000008Fu, "FLT: inexact result"},
    {0xC0000090u, "FLT: invalid operation"},
    {0xC0000091u, "FLT: overflow"},
    {0xC0000092u, "FLT: stack check"},
    {0xC0000093u, "FLT: underflow"},
    {0xC0000094u, "INT: divide by zero"},
    {0xC0000095u, "INT: overflow"},
    {0xC0000096u, "Private Instruction"},
    {0xC00000FDu, "Stack Overflow"},
};

// A line of the report, built without the formatting functions of the C library.
class cCrashLine {
public:
    // Null adds nothing. Text that does not fit is cut: the line holds at most CRASH_LINE_SIZE - 1
    // characters, 999, and stays terminated.
    cCrashLine& Text(const char* text) {
        while (text && *text && mLength + 1 < sizeof(mText)) mText[mLength++] = *text++;
        mText[mLength] = '\0';
        return *this;
    }
    // Exactly `digits` hexadecimal digits (at most 16): addresses are 64-bit here.
    cCrashLine& Hex(uint64_t value, int32_t digits) {
        char buffer[17];
        if (digits < 1) digits = 1;
        if (digits > 16) digits = 16;
        // Filled from the last digit back, so short values get leading zeros and digits beyond the
        // count are lost: 0x1f with 4 digits gives 001f.
        for (int32_t i = digits - 1; i >= 0; --i, value >>= 4) buffer[i] = "0123456789abcdef"[value & 15];
        buffer[digits] = '\0';
        return Text(buffer);
    }
    cCrashLine& Decimal(int64_t value) {
        // The longest value, the smallest int64_t, takes 20 characters with its sign, plus the
        // terminator.
        char buffer[24];
        int32_t at = 23;
        buffer[at] = '\0';
        const bool negative = value < 0;
        // Negated as unsigned, because the smallest int64_t has no positive counterpart in its own
        // type.
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        // The body runs once before the test, so that 0 prints as "0" and not as nothing.
        do {
            buffer[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative) buffer[--at] = '-';
        return Text(buffer + at);
    }
    const char* Get() const { return mText; }
    size_t Length() const { return mLength; }
    void Clear() {
        mLength = 0;
        mText[0] = '\0';
    }

private:
    char mText[CRASH_LINE_SIZE] = {};
    size_t mLength = 0;
};

// To the log (stderr, where the debugger output goes) unless gFinal is on, and to the report.
void CrashPrint(const cCrashLine& line) {
    if (!gFinal) shell::CrashWrite(2, line.Get(), line.Length());
    if (gReportFile >= 0) shell::CrashWrite(gReportFile, line.Get(), line.Length());
}

// Writes the last two decimal digits and no terminator, so it can fill fields inside a longer
// text: 7 gives 07.
void TwoDigits(char* out, int64_t value) {
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
}

void OpenCrashReport() {
    char name[32];
    FormatCrashReportName(static_cast<int64_t>(std::time(nullptr)) + gLocalOffsetSeconds, name, sizeof(name));
    // If the file cannot be opened the handler goes on, and its lines reach only the log.
    gReportFile = shell::CrashOpenReport(name);
}

void CloseCrashReport() {
    if (gReportFile >= 0) shell::CrashCloseReport(gReportFile);
    // Makes a second close, or a print after the close, do nothing to the file.
    gReportFile = -1;
}

// The crash post's query, escaped as the telemetry queue's fields are.
class cCrashQuery {
public:
    // The first field starts with "?" and later ones with "&". One buffer serves the name and then
    // the value, so the name has to be appended before the value is escaped.
    void Field(const char* name, const char* value) {
        char escaped[TELEMETRY_ESCAPED_SIZE];
        mLine.Text(mFirst ? "?" : "&");
        mFirst = false;
        EscapeUrlText(name, escaped);
        mLine.Text(escaped).Text("=");
        EscapeUrlText(value, escaped);
        mLine.Text(escaped);
    }
    const char* Get() const { return mLine.Get(); }

private:
    cCrashLine mLine;
    bool mFirst = true;
};

void OnCrash(const shell::tCrashInfo& info) { CrashHandler(info); }

}  // namespace

const char* GetExceptionName(uint32_t code) {
    for (const tExceptionName& entry : EXCEPTION_NAMES)
        if (entry.mCode == code) return entry.mName;
    return "unknown exception";
}

void FormatCrashReportName(int64_t localSeconds, char* name, int32_t size) {
    // Civil date from days since 1970 (proleptic Gregorian calendar).
    int64_t days = localSeconds / 86400;
    int64_t seconds = localSeconds % 86400;
    // Division rounds toward zero, so times before 1970 are moved to the day before: -1 becomes
    // day -1 with 86399 seconds, which is 23:59:59 on 31 December.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Shifts the count to start at 1 March of year 0. With years starting in March the leap day is
    // the last of its year and needs no special case.
    days += 719468;
    // An era is 400 years, 146097 days. Subtracting 146096 first makes the division round down for
    // negative days.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 0 of 1970 has dayOfYear 306, which gives index 10, month 1
    // and day 1.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // The digits are placeholders at fixed offsets: month at 6, day at 8, then hour, minute and
    // second at 11, 13 and 15.
    char text[] = "crash_0000_000000.txt";
    TwoDigits(text + 6, month);
    TwoDigits(text + 8, day);
    TwoDigits(text + 11, seconds / 3600);
    TwoDigits(text + 13, seconds / 60 % 60);
    TwoDigits(text + 15, seconds % 60);
    if (!name || size <= 0) return;
    int32_t i = 0;
    // A small buffer gets a shortened name, still terminated.
    for (; text[i] && i + 1 < size; ++i) name[i] = text[i];
    name[i] = '\0';
}

bool InstallCrashHandler(bool force) {
    // Done now, ahead of any crash, because CrashHandler later captures the stack and looks up
    // symbols through the same library.
    debughelp::Prepare();
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    // If the local time cannot be had the offset stays 0 and report names are in UTC.
    if (localtime_r(&now, &local)) gLocalOffsetSeconds = local.tm_gmtoff;
    return shell::InstallCrashHooks(OnCrash, force) == shell::eCrashHooks::Installed;
}

void CrashHandler(const shell::tCrashInfo& info) {
    cCrashLine line;
    // A crash while the first one is being handled lands here. It prints one line and closes the
    // file, without walking the stack or posting again, either of which may be what crashed.
    if (gCrashHandling) {
        if (gSilentExitOnCrash) shell::CrashExit(-1);
        line.Text("Already handled exception - halting. (new exception = ")
            .Text(GetExceptionName(info.mCode))
            .Text(")\n");
        CrashPrint(line);
        CloseCrashReport();
        return;
    }
    // Set before any other work, so that a crash in any later step is recognised as the second
    // one.
    gCrashHandling = 1;
    // A handler stuck on a lock that the crashed program held must not keep the process alive.
    shell::ArmCrashWatchdog(CRASH_POST_WAIT_MS / 1000 + 10);
    OpenCrashReport();

    // Decided once and used throughout, so the query is either built in full or left empty.
    // Without a game instance nothing is posted.
    const bool post = cGame::Instance() && (gConfig.soak_test_timer_expired_DONT_USE || IsTelemetryEnabled());
    cCrashQuery query;
    if (post) {
        query.Field("cl", cTelemetry::GetChangeList());
        query.Field("sessionid", "0");
    }

    line.Clear();
    // The date and time are those of compiling this source, not of the crash.
    line.Text("Exception Handler (").Text(__DATE__).Text(", ").Text(__TIME__).Text(")\n");
    CrashPrint(line);

    // The walk starts at the faulting frame, or else just past the signal handler's own frames.
    uint64_t frames[CRASH_MAX_FRAMES + 16];
    // 16 more than the 25 reported, to leave room for the handler's own frames, which are skipped
    // below.
    int32_t captured = debughelp::CaptureStack(frames, CRASH_MAX_FRAMES + 16, 0);
    int32_t first = 0;
    for (int32_t i = 0; i < captured; ++i) {
        if (info.mAddress && frames[i] == info.mAddress) {
            first = i;
            break;
        }
        // No break here: the faulting address may still follow and takes precedence. With the
        // handler's return at index 3 the walk starts at 4, and with neither found it starts at 0.
        if (info.mHandlerReturn && frames[i] == info.mHandlerReturn) first = i + 1;
    }
    int32_t frameCount = captured - first;
    if (frameCount > CRASH_MAX_FRAMES) frameCount = CRASH_MAX_FRAMES;

    line.Clear();
    CrashPrint(line.Text("\nCallstack:\n"));
    {
        cCrashLine count;
        count.Decimal(frameCount);
        if (post) query.Field("framecount", count.Get());
    }
    char symbol[256];
    for (int32_t i = 0; i < frameCount; ++i) {
        const uint64_t address = frames[first + i];
        line.Clear();
        if (debughelp::LookupSymbol(address, symbol, sizeof(symbol), nullptr)) {
            line.Text("\t0x").Hex(address, 16).Text(": ").Text(symbol).Text("\n");
            CrashPrint(line);
            if (post) {
                // Fields are numbered from the first reported frame, so the top one is frame0
                // whatever was skipped. A frame without a symbol is left out of the query but
                // still counts in framecount.
                cCrashLine name, value;
                name.Text("frame").Decimal(i);
                value.Text("0x").Hex(address, 16).Text(":").Text(symbol);
                query.Field(name.Get(), value.Get());
            }
        } else {
            line.Text("SymFromAddr returned error : ").Decimal(0).Text("\n");
            CrashPrint(line);
        }
    }

    const char* name = GetExceptionName(info.mCode);
    line.Clear();
    // The number in parentheses is the address, not the exception's code.
    line.Text("\nException: ").Text(name).Text(" (0x").Hex(info.mAddress, 16).Text(")\n");
    CrashPrint(line);
    if (post) {
        cCrashLine address;
        address.Text("0x").Hex(info.mAddress, 16);
        query.Field("exception", name);
        query.Field("exceptionaddress", address.Get());
    }

    if (frameCount > 0) {
        uint64_t displacement = 0;
        line.Clear();
        // Unlike the walk above, this lookup asks for the distance from the symbol's start, so the
        // line reads as name+16 for an address 16 bytes in.
        if (debughelp::LookupSymbol(info.mAddress, symbol, sizeof(symbol), &displacement)) {
            line.Text("\t>0x")
                .Hex(info.mAddress, 16)
                .Text(": ")
                .Text(symbol)
                .Text("+")
                .Decimal(static_cast<int64_t>(displacement));
            line.Text("\n");
            CrashPrint(line);
            if (post) {
                cCrashLine function;
                function.Text(symbol).Text("+").Decimal(static_cast<int64_t>(displacement));
                query.Field("function", function.Get());
            }
        } else {
            line.Text("SymFromAddr returned error : ").Decimal(0).Text("\n");
            CrashPrint(line);
        }
    }

    line.Clear();
    // A first heap of size 0 means that the memory system is not up, so there are no figures to
    // ask for.
    if (cMemSystem::GetHeapSize(0) != 0) {
        CrashPrint(line.Text("\nMemory:\n"));
        for (int32_t heap = 0; heap < 3; ++heap) {
            line.Clear();
            line.Text("\tHeap(").Decimal(heap).Text("): C ");
            // Shifting by 10 turns bytes into KB, so 1048576 prints as 1024. C is the present
            // total free and largest free block, W the worst recorded of each.
            line.Decimal(cMemSystem::GetTotalFree(heap) >> 10).Text(" / ");
            line.Decimal(cMemSystem::GetLargestFree(heap, 4) >> 10).Text("  W ");
            line.Decimal(cMemSystem::GetWorstTotalFree(heap) >> 10).Text(" / ");
            line.Decimal(cMemSystem::GetWorstLargestFree(heap) >> 10).Text("\n");
            CrashPrint(line);
        }
    } else {
        CrashPrint(line.Text("\nMemory uninitialized!\n"));
    }
    // The report is closed before the post is tried, so it is complete on disk whatever the
    // network side does.
    CloseCrashReport();

    // A queue held by the crashed code is skipped rather than waited on.
    if (post && cTelemetry::TryReport("gravemarch/crashes.php", query.Get(), 100))
        shell::CrashSleep(CRASH_POST_WAIT_MS);
    // Placed last so that a silent exit still leaves the report and the post behind.
    if (gSilentExitOnCrash) shell::CrashExit(-1);
}
