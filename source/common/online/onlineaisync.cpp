/*
 * Keeps actor pointers in a fixed table where a null entry is a free slot: adding takes the first
 * gap, removing leaves one for reuse, and the count of held actors follows both.
 */
#include "source/common/online/onlineaisync.h"

#include "library/systemlib/common/debug.h"

namespace {

// Only the low 32 bits of the pointer are kept, as a label for the log lines.
uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

void cOnlineAISync::AddActor(cGameActor* actor) {
    if (actor == nullptr || HasActor(actor)) return;
    for (cGameActor*& entry : mActors) {
        if (entry != nullptr) continue;
        entry = actor;
        ++mNumActors;
        ++mNumAdds;
        dbLog("[ONLINE] AI sync: actor 0x%08x added (%d synchronised)\n", AddressOf(actor), mNumActors);
        return;
    }
    dbLog("[ONLINE] AI sync: no room for actor 0x%08x (%d synchronised)\n", AddressOf(actor), mNumActors);
}

bool cOnlineAISync::RemoveActor(cGameActor* actor, int32_t flag) {
    // Null marks a free slot, so without this check a null actor would match one and lower the
    // count.
    if (actor == nullptr) return false;
    for (cGameActor*& entry : mActors) {
        if (entry != actor) continue;
        entry = nullptr;
        --mNumActors;
        ++mNumRemoves;
        dbLog("[ONLINE] AI sync: actor 0x%08x removed (flag %d, %d synchronised)\n", AddressOf(actor), flag,
              mNumActors);
        return true;
    }
    return false;
}

bool cOnlineAISync::HasActor(const cGameActor* actor) const {
    if (actor == nullptr) return false;
    for (const cGameActor* entry : mActors)
        if (entry == actor) return true;
    return false;
}

void cOnlineAISync::Clear() {
    for (cGameActor*& entry : mActors) entry = nullptr;
    // The add and remove totals run on across a clear.
    mNumActors = 0;
}
