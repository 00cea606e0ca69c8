// The render frame dump's file, command printer, node line and draw-state decoder.
#include "library/renderlib/common/framedump.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/drawstate.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"

namespace {

// Owned here: StartFrameDump creates the object and EndFrameDump deletes it. Null means that no
// dump is open.
cTextOutputFile* gFrameDumpFile = nullptr;
// The flow command last followed: the same one again straight after it is a buffer jumping to itself.
uint32_t gLastFlowReference = NO_COMMAND_REFERENCE;
// Where the dumps go, with its separator; empty: the working folder.
char gFrameDumpFolder[512] = "";

// A command reference holds its region in the top 8 bits and a word offset in the low 24:
// 0x12000040 is word 0x40 of region 0x12000000.
constexpr uint32_t REGION_MASK = 0xFF000000u;
constexpr uint32_t OFFSET_MASK = 0xFFFFFFu;
constexpr char LOOP_MESSAGE[] = "Infinite loop detected!  Exiting.\n";

// With gFinal set, the entry points that return a result report true without doing anything, so
// callers carry on as after a success.
bool IsSilenced() { return gFinal != 0; }

// Without a file the length is not used, so the text must end in a zero. It is printed through
// "%s" so that percent signs in it are not taken as formats.
void Emit(cTextOutputFile* output, const char* text, int32_t length) {
    if (output)
        output->Write(text, static_cast<uint32_t>(length));
    else
        dbPrintf("%s", text);
}

// Appends to a line of at most MAX_FRAME_DUMP_LINE characters; the tail of a longer line is cut.
struct tLine {
    // The two extra characters are for the newline and the terminator that Print adds to a full
    // line.
    char mText[MAX_FRAME_DUMP_LINE + 2] = {};
    int32_t mLength = 0;
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (mLength >= MAX_FRAME_DUMP_LINE) return;
        va_list arguments;
        va_start(arguments, format);
        const int written =
            std::vsnprintf(mText + mLength, static_cast<size_t>(MAX_FRAME_DUMP_LINE - mLength) + 1, format, arguments);
        va_end(arguments);
        // vsnprintf returns the length it wanted, not what it stored: with 10 characters left and
        // 14 wanted, the length stops at the maximum.
        if (written > 0) mLength = written > MAX_FRAME_DUMP_LINE - mLength ? MAX_FRAME_DUMP_LINE : mLength + written;
    }
    void Print(cTextOutputFile* output) {
        mText[mLength] = '\n';
        mText[mLength + 1] = '\0';
        Emit(output, mText, mLength + 1);
    }
};

// One printer serves a whole dump, nested calls included, so mPrinted counts the commands of all
// levels against one limit.
struct tPrinter {
    cTextOutputFile* mOutput = nullptr;
    uint32_t mMaxCommands = 0;
    uint32_t mPrinted = 0;

    // Every early stop ends here with the same message, whether the depth, the command limit, a
    // repeated jump or an unresolved reference caused it. The true it returns makes all the outer
    // levels stop as well.
    bool Cut() {
        Emit(mOutput, LOOP_MESSAGE, static_cast<int32_t>(sizeof(LOOP_MESSAGE) - 1));
        gLastFlowReference = NO_COMMAND_REFERENCE;
        return true;
    }

    // As the executor reads: the buffer's region and the word its base is at; index counts from the
    // region's start.
    bool Print(uint32_t buffer, uint32_t index, int32_t indent, int32_t depth) {
        // True means that the whole dump is over, false that this buffer returned and its caller
        // goes on with its next command.
        if (depth >= cCommandExecutor::MAX_CALL_DEPTH) return Cut();
        uint32_t region = buffer & REGION_MASK;
        uint32_t base = buffer & OFFSET_MASK;
        for (;;) {
            // With a limit of 3 the fourth command is cut. An index above 24 bits would spill into
            // the region bits of the reference.
            if (++mPrinted > mMaxCommands || index > OFFSET_MASK) return Cut();
            const uint32_t at = region | index;
            // The first word is resolved alone because the command's length comes from it; the
            // full length is resolved before any further word is read.
            const uint32_t* head = static_cast<const uint32_t*>(ResolveCommandReference(at, 4));
            if (!head) return Cut();
            const uint32_t word = *head;
            const uint32_t length = GetCommandLength(word);
            if (!ResolveCommandReference(at, length * 4u)) return Cut();
            const uint32_t opcode = CommandOpcode(word);
            const uint32_t argument = CommandArgument(word);
            const bool flow = opcode >= CMD_CALL && opcode <= CMD_REF_FAR;
            // Only flow commands, an end or a return change the remembered reference. A jump back
            // over plain commands is therefore printed once, the commands it repeats are printed
            // twice, and the dump stops on meeting the jump again. Loops through several flow
            // commands are left to the command limit.
            if (flow && at == gLastFlowReference) return Cut();
            // A constant command of no registers is one word long, whatever its opcode's words.
            const uint32_t extraWords = std::min(GetCommandExtraWords(opcode), length - 1);
            tLine line;
            line.Append("0x%08x:  %*s%-32.32s  (0x%02x) 0x%06x", at, indent, "", GetCommandName(opcode), opcode,
                        argument);
            for (uint32_t i = 0; i < extraWords; ++i) line.Append(" 0x%08x", head[1 + i]);
            line.Print(mOutput);
            // The state's second half is in the word after the head, so a one-word command has
            // nothing to decode.
            if ((opcode == SET_DRAW_STATE || opcode == OVERRIDE_DRAW_STATE) && length > 1) {
                char text[1024];
                const int32_t written = FormatDrawState(text, sizeof(text), argument, head[1], indent + 20);
                Emit(mOutput, text, written);
            }
            // The index moves on before the switch, so after a call returns the loop continues
            // behind it; the jumps overwrite the index.
            index += length;
            if (flow) gLastFlowReference = at;
            switch (opcode) {
                case CMD_END:
                    Emit(mOutput, "\n", 1);
                    gLastFlowReference = NO_COMMAND_REFERENCE;
                    return true;
                case CMD_RET:
                    // Nested levels are indented by at least 4, so only a return at the outermost
                    // level adds the blank line.
                    if (indent == 0) Emit(mOutput, "\n", 1);
                    gLastFlowReference = NO_COMMAND_REFERENCE;
                    return false;
                case CMD_CALL:
                    // The target counts from the base, not from this command: base 0x100 and
                    // argument 0x40 give word 0x140. The called buffer keeps base 0x100 for its
                    // own calls and jumps.
                    if (Print(region | base, base + argument, indent + 4, depth + 1)) return true;
                    break;
                case CMD_CALL_FAR:
                    // A far call takes its target as the new base, so near references inside the
                    // called buffer count from there.
                    if (Print(head[1], head[1] & OFFSET_MASK, indent + 4, depth + 1)) return true;
                    break;
                case CMD_REF: {
                    // The sum is signed and 64 bits wide, so base 0x10 with argument -0x20 gives
                    // -0x10 and is cut instead of wrapping round.
                    const int64_t next = static_cast<int64_t>(base) + CommandSignedArgument(word);
                    if (next < 0 || next > static_cast<int64_t>(OFFSET_MASK)) return Cut();
                    index = static_cast<uint32_t>(next);
                    break;
                }
                case CMD_REF_FAR:
                    // A far jump moves region and base for the rest of this level; an outer level
                    // still has its own when this one returns.
                    region = head[1] & REGION_MASK;
                    base = index = head[1] & OFFSET_MASK;
                    break;
                default: break;
            }
        }
    }
};

}  // namespace

// Returns the characters stored, without the terminator, so the result can be passed on as a
// length. Text that does not fit is cut: a size of 16 gives at most 15.
int32_t FormatDrawState(char* text, int32_t size, uint32_t a, uint32_t b, int32_t indent) {
    if (!text || size <= 0) return 0;
    int written = 0;
    if (DrawStateIsNone(a)) {
        written = std::snprintf(text, static_cast<size_t>(size), "%*s Invalid state\n", indent, "");
    } else {
        written = std::snprintf(
            text, static_cast<size_t>(size),
            "%*s Blend op      = %s (%s, %s)\n%*s Z writes      = %s\n%*s Z compare     = %s\n%*s Alpha compare = "
            "%s\n%*s Alpha ref     = %d\n%*s Alpha to cvg  = %s\n%*s Cull mode     = %s\n%*s Colour writes = 0x%02x\n",
            indent, "", GetBlendModeName(DrawStateBlendMode(a)), GetBlendFactorName(DrawStateSourceBlend(a)),
            GetBlendFactorName(DrawStateDestinationBlend(a)), indent, "", DrawStateDepthWrite(a) ? "on" : "off", indent,
            "", GetCompareName(DrawStateDepthCompare(b)), indent, "", GetCompareName(DrawStateAlphaCompare(b)), indent,
            "", static_cast<int>(DrawStateAlphaReference(b)), indent, "",
            GetAlphaToCoverageName(DrawStateAlphaToCoverage(a)), indent, "", GetCullModeName(DrawStateCullMode(a)),
            indent, "", DrawStateColourWrites(a));
    }
    if (written < 0) {
        text[0] = '\0';
        return 0;
    }
    return written >= size ? size - 1 : written;
}

void SetFrameDumpFolder(const char* folder) {
    gFrameDumpFolder[0] = '\0';
    if (folder == nullptr || folder[0] == '\0') return;
    // The 32 characters kept free hold the file name, 23 characters with a three-digit number, and
    // its terminator. The folder with its separator may take up to 479.
    const int written = std::snprintf(gFrameDumpFolder, sizeof(gFrameDumpFolder), "%s/", folder);
    // A folder that does not fit with its separator and a name would name another one: none is kept.
    if (written < 0 || written + 32 >= static_cast<int>(sizeof(gFrameDumpFolder))) gFrameDumpFolder[0] = '\0';
}

bool StartFrameDump() {
    if (IsSilenced()) return true;
    // Only one dump is open at a time, so a running one is ended before the next file is chosen.
    if (gFrameDumpFile) EndFrameDump();
    char name[sizeof(gFrameDumpFolder) + 32];
    int32_t number = 0;
    // Takes the lowest free number, so earlier dumps are kept: with 000 and 002 on disk the new
    // file is 001.
    for (; number < MAX_FRAME_DUMP_FILES; ++number) {
        std::snprintf(name, sizeof(name), "%srenderframedump_%03d.txt", gFrameDumpFolder, number);
        if (!FileExistsOnDisk(name)) break;
    }
    if (number >= MAX_FRAME_DUMP_FILES) return false;
    cTextOutputFile* file = new cTextOutputFile;
    if (!file->Open(name)) {
        delete file;
        dbPrintf("Error: Unable to open %s for write.\n", name);
        return false;
    }
    // The global is set only once the file is open, so a failed start leaves no dump open.
    gFrameDumpFile = file;
    gLastFlowReference = NO_COMMAND_REFERENCE;
    dbPrintf("Dumping render frame into %s...\n", name);
    return true;
}

bool EndFrameDump() {
    if (IsSilenced()) return true;
    if (!gFrameDumpFile) return false;
    delete gFrameDumpFile;
    // Clearing the pointer makes later writes do nothing and a second call return false.
    gFrameDumpFile = nullptr;
    dbPrintf("Dump complete.\n");
    return true;
}

bool IsFrameDumpOpen() { return gFrameDumpFile != nullptr; }

bool PrintCommandBuffer(uint32_t buffer, cTextOutputFile* output, int32_t indent, uint32_t maxCommands) {
    if (IsSilenced()) return true;
    tPrinter printer;
    printer.mOutput = output;
    printer.mMaxCommands = maxCommands;
    // Printing starts at the word the reference names, which is also the first base. A negative
    // indent counts as 0.
    return printer.Print(buffer, buffer & OFFSET_MASK, indent < 0 ? 0 : indent, 0);
}

void DumpCommandBuffer(uint32_t buffer) {
    // The test matters because a null output would send the buffer to the debug print instead of
    // nowhere.
    if (gFrameDumpFile) PrintCommandBuffer(buffer, gFrameDumpFile, 0);
}

void PrintDrawNode(const tDrawNode& node) {
    WriteFrameDump("Layer %d, Sort key 0x%08x\n", static_cast<int>(DrawNodeLayer(node)), DrawNodeSortKey(node));
}

// The text goes out as formatted, with no newline added, so the caller's format must end the line.
void WriteFrameDump(const char* format, ...) {
    if (IsSilenced() || !gFrameDumpFile) return;
    char text[MAX_FRAME_DUMP_LINE + 1];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (written <= 0) return;
    // The returned length may exceed what the buffer holds, so it is limited to the characters
    // actually stored.
    if (written > MAX_FRAME_DUMP_LINE) written = MAX_FRAME_DUMP_LINE;
    gFrameDumpFile->Write(text, static_cast<uint32_t>(written));
}
