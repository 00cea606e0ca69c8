// Stack walking and symbol names for crash reports. Both calls are usable inside a crash signal
// handler: nothing is allocated once Prepare has run, and the symbol table is read under a spin lock
// that is only tried, never waited on for ever.
#pragma once

#include <cstddef>
#include <cstdint>

namespace debughelp {

// Loads what the stack walker needs ahead of any crash, so that the first walk allocates nothing.
void Prepare();

// The return addresses of the calling thread's stack, innermost first, after skipping `skip` frames of
// the caller's own; at most `limit`. Returns the count.
int32_t CaptureStack(uint64_t* frames, int32_t limit, int32_t skip);

// The name of the symbol holding the address and the distance from its start. Addresses without an
// exported symbol are named by their module file and offset ("libname+0x1234" form via the
// displacement). False, writing an empty name, when the address is in no loaded module or the symbol
// lock stays busy.
bool LookupSymbol(uint64_t address, char* name, size_t size, uint64_t* displacement);

}  // namespace debughelp
