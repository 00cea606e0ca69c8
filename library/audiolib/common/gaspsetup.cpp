/*
 * Brings speech up in a fixed order, dispatcher, archive, then global parameter reader, and keeps
 * the first two in file-level pointers that show what is already made. The archive pointer is set
 * only after a successful load, so a failed set-up can be called again and a repeated one returns
 * early. Shutdown nulls both pointers, after which set-up can start afresh.
 */
#include "library/audiolib/common/gaspsetup.h"

#include <cstdio>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioparams.h"
#include "library/audiolib/common/gaspdispatcher.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/memory.h"

namespace {
cGaspDispatcherEx* gGaspDispatcher = nullptr;
cBigFile* gGaspArchive = nullptr;
}  // namespace

cGaspDispatcherEx* GetGaspDispatcher() { return gGaspDispatcher; }

cGaspDispatcherEx* GetOrCreateGaspDispatcher(int32_t heap) {
    if (gGaspDispatcher == nullptr) gGaspDispatcher = new (MAP_AUDIO, heap, MEM_PERM) cGaspDispatcherEx;
    return gGaspDispatcher;
}

bool GaspSetup(const char* root, int32_t heap) {
    GetOrCreateGaspDispatcher(heap);
    if (gGaspArchive != nullptr) return true;
    char path[256];
    // The root must end in its own separator: "audio/" gives "audio/gasp.big". A null root gives
    // the bare name.
    std::snprintf(path, sizeof(path), "%sgasp.big", root != nullptr ? root : "");
    cBigFile* archive = new (MAP_AUDIO, heap, MEM_PERM) cBigFile;
    if (archive == nullptr) return false;
    if (!archive->Load(path, MAP_AUDIO, heap, MEM_PERM)) {
        delete archive;
        AudioLibLog(AUDIOLOG_GASP, AUDIOLOG_WARNING, "[AUDIO] %s could not be read: no speech", path);
        return false;
    }
    gGaspArchive = archive;
    // Conditions read global parameters through this reader; it is bound to the scene graph's store
    // once the scene graph has loaded.
    if (cAudioGlobalParams::Instance() == nullptr) new (MAP_AUDIO, heap, MEM_PERM) cAudioGlobalParams;
    return true;
}

void GaspShutdown() {
    delete cAudioGlobalParams::Instance();
    delete gGaspDispatcher;
    gGaspDispatcher = nullptr;
    delete gGaspArchive;
    gGaspArchive = nullptr;
}
