// The render frame dump: one drawn frame written as text into "renderframedump_%03d.txt" in the
// working folder (render targets with their node counts, draw nodes with layer and sort key, and every
// command buffer the draw thread runs, nested buffers indented and draw states decoded). Command words
// are named by their references, never by addresses, so two runs of the same frame dump the same text.
// Draw thread only. While logging is silenced every operation does nothing and reports success.
#pragma once

#include <cstdint>

#include "library/renderlib/common/commandbuffer.h"

class cTextOutputFile;
struct tDrawNode;

constexpr int32_t MAX_FRAME_DUMP_FILES = 999;
constexpr int32_t MAX_FRAME_DUMP_LINE = 1023;

// Closes a dump still open, opens the first "renderframedump_%03d.txt" (000 to 998) that does not exist
// and logs "Dumping render frame into %s...\n"; false (nothing logged) when all are taken, and false with
// "Error: Unable to open %s for write.\n" when the file cannot be opened.
bool StartFrameDump();
// The folder the dumps go into (cut to fit; null or empty: the working folder again).
void SetFrameDumpFolder(const char* folder);
// Closes the dump and logs "Dump complete.\n"; false when none was open.
bool EndFrameDump();
bool IsFrameDumpOpen();

// Prints the commands of the buffer that starts at the reference, one line each, into the output (the
// log when null), indented by indent. Flow commands are followed as the executor follows them, and the
// print is bounded as the executor's run is (commands printed, call depth, the region's end); a print
// that is cut, or a flow command reached again straight after itself, ends with "Infinite loop
// detected!  Exiting.\n". True when it stopped at CMD_END or was cut, false at CMD_RET.
bool PrintCommandBuffer(uint32_t buffer, cTextOutputFile* output, int32_t indent,
                        uint32_t maxCommands = cCommandExecutor::MAX_COMMANDS);
// The executor's hook: the buffer into the open dump at indent 0 (nothing without one).
void DumpCommandBuffer(uint32_t buffer);
// "Layer %d, Sort key 0x%08x" of the node into the open dump.
void PrintDrawNode(const tDrawNode& node);
// A formatted text into the open dump (the render target pass's lines); nothing without one.
void WriteFrameDump(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The decoded draw state, one field a line, each prefixed by indent spaces: " Invalid state" alone when
// word A holds the none marker. Written into text (cut to size, always terminated); its length.
int32_t FormatDrawState(char* text, int32_t size, uint32_t wordA, uint32_t wordB, int32_t indent);
