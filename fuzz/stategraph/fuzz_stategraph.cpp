// Fuzz target of the state-graph readers. The first byte chooses the reader: 0 reads the rest as the
// main state graph into a fresh animation manager; then every object read is written back by the
// writer and the manager's lookups run over the states. Whatever was read must hold together: no
// class beyond its array, no child chain that loops, every written text within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/stategraphfile.h"

namespace {

using fuzzsupport::Check;

void CheckObjects(const cAnimationManager& manager) {
    const int64_t total = manager.GetObjectCount();
    char text[16384];
    for (int32_t classIndex = 0; classIndex < NUM_STATE_GRAPH_CLASSES; ++classIndex) {
        const int32_t used = manager.GetClassUsedCount(classIndex);
        Check(used >= 0 && used <= manager.GetClassArrayCount(classIndex));
        for (int32_t i = 0; i < used; ++i) {
            cStateGraphObject* object = manager.GetClassObject(classIndex, i);
            Check(object != nullptr && object->mClassIndex == classIndex);
            Check(object->GetCategory() >= 0 && object->GetCategory() < NUM_STATE_GRAPH_CATEGORIES);
            int64_t children = 0;
            for (const cStateGraphObject* child = object->mFirstChild; child != nullptr; child = child->mNextSibling)
                Check(++children <= total);
            const int32_t length = FormatStateGraphObject(*object, text, sizeof(text));
            Check(length < static_cast<int32_t>(sizeof(text)));
            if (length >= 0) Check(std::strlen(text) == static_cast<size_t>(length));
        }
    }
}

void ReadStateGraph(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    cAnimationManager* manager = cAnimationManager::Create();
    Check(manager != nullptr);
    manager->LoadStateGraphText(text.data(), static_cast<uint32_t>(size), "fuzz.txt");
    CheckObjects(*manager);
    for (int32_t state = -1; state <= ANIMSTATE_MAX; ++state) {
        const cStateGraphObject* node = manager->GetStateNode(state);
        Check(node == nullptr || node->mNameOrNumber == static_cast<uint32_t>(state));
        if (node == nullptr) continue;
        const tTransitionerList list = manager->GetTransitioners(state, 0);
        Check(list.mCount >= 1 && list.mCount <= tTransitionerList::MAX_TRANSITIONERS);
        Check(manager->FindBlender(state, 0) != nullptr);
    }
    cAnimationManager::Destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    if (size < 1) return 0;
    switch (data[0]) {
        case 0: ReadStateGraph(data + 1, size - 1); break;
        default: break;  // the downloadable reader and the controller snapshots join here
    }
    return 0;
}
