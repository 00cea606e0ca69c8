// The battle link file's reader: pairs of decimal item numbers, each pair a link between two battle
// path nodes. The one place the file's text is checked.
#pragma once

#include <cstdint>

// Calls the sink with each pair of numbers that name two different items below the count; pairs
// outside the items or of one item are skipped and logged. The pairs handed on.
using tNodeLinkSink = void (*)(void* context, int32_t from, int32_t to);
int32_t ReadNodeLinkPairs(const char* text, int32_t itemCount, tNodeLinkSink sink, void* context);
