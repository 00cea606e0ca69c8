// Fuzz target of the settings reader: arbitrary text parsed in prefix or exact mode into a small
// table, then read back through every getter and the system switches. No file system exists here, so
// includes exercise their path building and depth without opening anything.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/inifile.h"
#include "library/systemlib/common/memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the table's shape and the matching mode; the rest is the text.
    const uint8_t shape = data[0];
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');  // every text handed to the reader ends in a NUL
    cIniFile* settings = CreateSettings(MEM_TEMP, (shape & 1) ? 64 : 8, (shape & 2) ? 2512 : 4);
    if (settings == nullptr) return 0;
    settings->SetPrefixMatch((shape & 4) == 0);
    settings->SetIncludesAllowed((shape & 8) == 0);
    const char* cursor = text.data();
    settings->Parse((shape & 16) ? "data/sub/master.ini" : "master.ini", &cursor);
    if (cursor < text.data() || cursor > text.data() + text.size() - 1) __builtin_trap();  // stays in the text

    for (int32_t i = 0; i < settings->GetCount(); ++i) {
        const char* key = settings->GetKey(i);
        const char* value = settings->GetValueAt(i);
        if (key == nullptr || value == nullptr || std::strlen(value) >= static_cast<size_t>(settings->GetValueWidth()))
            __builtin_trap();
        settings->GetInt(key);
        settings->GetFloat(key);
        settings->GetBool(key);
        settings->FindKey(key, static_cast<int32_t>(std::strlen(key)));
    }
    settings->GetValue("");
    ReadSystemSwitches(*settings);
    settings->Clear();
    DestroySettings();
    return 0;
}
