// Fuzz target of the state-graph readers. The first byte chooses the reader: 0 reads the rest as the
// main state graph into a fresh animation manager; then every object read is written back by the
// writer and the manager's lookups run over the states. Whatever was read must hold together: no
// class beyond its array, no child chain that loops, every written text within its buffer. 1 reads
// the rest as a peer's animation snapshots into a controller over a small loaded graph. 2 reads the
// rest as a downloaded state graph inserted into a small loaded graph: no list it reaches may loop,
// and every object it made goes back to the game object factory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/dlcstategraphmanager.h"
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

// A peer's snapshot records (the bytes whole as both records, then split in two) into a controller
// of a small graph; whatever reaches the remote workspaces must be in range and name the graph's own
// animation references.
void CheckSnapshots(cAnimStateController& controller, const uint8_t* data, size_t size) {
    const int32_t length = static_cast<int32_t>(std::min<size_t>(size, 4096));
    const int32_t half = length / 2;
    controller.ReadSnapshots(data, length, data, length, 0.5f);
    controller.ReadSnapshots(data, half, data + half, length - half, 0.25f);
    for (int32_t slot = 0; slot < cAnimStateController::NUM_SLOTS; ++slot) {
        const cAnimStateWorkspace& workspace = *controller.GetRemoteWorkspace(slot);
        Check(workspace.mLayerCount >= 0 && workspace.mLayerCount <= controller.GetLayerCapacity());
        Check(workspace.mTime >= 0.0f && workspace.mTime <= 1.0f);
        Check(workspace.mState >= 0 && workspace.mState <= ANIMSTATE_MAX);
        Check(workspace.mBlendWeight >= 0.0f && workspace.mBlendWeight <= 1.0f);
        for (int32_t i = 0; i < workspace.mLayerCount; ++i) {
            const cAnimRef* ref = workspace.mLayerRequests[i].mAnimRef;
            Check(ref != nullptr && ref->GetCategory() == CATEGORY_ANIMREF);
        }
    }
}

void ReadSnapshots(const uint8_t* data, size_t size) {
    cAnimationManager* manager = cAnimationManager::Create();
    Check(manager != nullptr);
    const std::string graph =
        "#cGenericAnimState 2\n#cAnimRef 2\n"
        "cGenericAnimState 10 { cAnimRef 1 { File = \"5\" Looping = \"true\" } }\n"
        "cGenericAnimState 11 { cAnimRef 1 { File = \"6\" } }\n";
    Check(manager->LoadStateGraphText(graph.c_str(), static_cast<uint32_t>(graph.size()), "fuzz.txt"));
    {
        cAnimStateController controller;
        CheckSnapshots(controller, data, size);
    }
    cAnimationManager::Destroy();
}

void ReadDownloadedStateGraph(const uint8_t* data, size_t size) {
    static cGameObjectFactory* const factory = cGameObjectFactory::CreateInstance();
    Check(factory != nullptr && factory->GetTotalNumUsed() == 0);
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    cAnimationManager* manager = cAnimationManager::Create();
    Check(manager != nullptr);
    const std::string graph =
        "#cGenericAnimState 2\n#cAnimRef 2\n#cCategoryChooser 1\n#cChooserEntryInt 1\n"
        "cGenericAnimState 10 { cAnimRef 1 { File = \"5\" }\n"
        "  cCategoryChooser ByOutfit { ChooserType = \"CLOTHING\" cChooserEntryInt Default { Anim = \"1\" } } }\n"
        "cGenericAnimState 11 { cAnimRef 1 { File = \"6\" } }\n";
    Check(manager->LoadStateGraphText(graph.c_str(), static_cast<uint32_t>(graph.size()), "fuzz.txt"));
    // Twice, as a package's file read by two managers.
    for (int32_t i = 0; i < 2; ++i) {
        cDLCStateGraphManager& downloaded = *manager->GetDLCStateGraphManager(i);
        const bool loaded = downloaded.LoadText(text.data(), static_cast<uint32_t>(size), "fuzz.txt");
        Check(loaded == downloaded.IsLoaded());
        Check(loaded || downloaded.GetObjectCount() == 0);
    }
    const int64_t limit = factory->GetTotalNumUsed() + 2;
    for (int32_t state : {10, 11}) {
        auto* node = static_cast<cAnimState*>(manager->GetStateNode(state));
        Check(node != nullptr);
        for (const cStateGraphObject* list : {node->mFirstChild, node->mChooser != nullptr ? node->mChooser->mFirstChild
                                                                                            : nullptr}) {
            int64_t count = 0;
            for (const cStateGraphObject* link = list; link != nullptr; link = link->mNextSibling)
                Check(++count <= limit);
        }
    }
    cAnimationManager::Destroy();
    Check(factory->GetTotalNumUsed() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    if (size < 1) return 0;
    switch (data[0]) {
        case 0: ReadStateGraph(data + 1, size - 1); break;
        case 1: ReadSnapshots(data + 1, size - 1); break;
        case 2: ReadDownloadedStateGraph(data + 1, size - 1); break;
        default: break;
    }
    return 0;
}
