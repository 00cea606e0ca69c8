// The string tables tests install, and the file system their files are read through.
#include "library/frontendlib/testing/festringtesting.h"

#include <cstring>
#include <memory>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "tools/fedata/fedata.h"

namespace festringtesting {

namespace {
// Filled only when SetTable finds no active set, so a set created elsewhere is used but never
// owned or destroyed here.
std::unique_ptr<cFEStringTable> gOwnSet;
}  // namespace

bool SetTable(const tFEStringEntry* entries, int32_t count) {
    // Null entries mean removal: table 0 is unloaded while its set still exists, and only then is
    // an owned set released.
    if (entries == nullptr) {
        if (cFEStringTable* active = cFEStringTable::GetActive()) active->UnloadTable(0);
        gOwnSet.reset();
        return true;
    }
    fedata::tStrings strings;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].mText == nullptr) return false;
        strings.emplace_back(entries[i].mId, entries[i].mText);
    }
    fedata::tBytes image;
    // A negative count skips the loop and is refused here, before a set is created or a block
    // allocated.
    if (count < 0 || !fedata::MakeStringTable(strings, &image)) return false;
    if (cFEStringTable::GetActive() == nullptr) gOwnSet = std::make_unique<cFEStringTable>(0);
    uint8_t* block = static_cast<uint8_t*>(operator new[](image.size(), MAP_FE, 0, MEM_PERM, 16));
    if (block == nullptr) return false;
    // The image is a local that dies on return, so the table is handed a heap block instead.
    std::memcpy(block, image.data(), image.size());
    return cFEStringTable::GetActive()->InstallImage(0, block, static_cast<uint32_t>(image.size()));
}

cFileSystemScope::cFileSystemScope() {
    InitThreads();
    mReady = CreateAsyncFileSystem(288) != nullptr;
}

// Reverse of the constructor's order: the file system goes before the threads started ahead of it.
cFileSystemScope::~cFileSystemScope() {
    DestroyAsyncFileSystem();
    ShutdownThreads();
}

}  // namespace festringtesting
