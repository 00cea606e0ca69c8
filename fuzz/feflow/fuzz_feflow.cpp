// Fuzz target of the flow path file reader: any text parsed into a flow, then the transitions of the
// first nodes followed by key and by their first forward and back keys, each target gone to, and the
// flow cleared.
// A node never holds more than 64 transitions, and its texts stay terminated within their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/frontendlib/common/feflow.h"

namespace {

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    cFEFlow flow;
    flow.ParseFlow(text.data(), static_cast<int32_t>(size), 0, "fuzz");
    // A second parse appends to the nodes the first kept.
    flow.ParseFlow(text.data(), static_cast<int32_t>(size / 2), 0, "fuzz");
    int32_t nodes = 0;
    for (tFEFlowNode* node = flow.GetFirstNode(); node != nullptr; node = node->mNext, ++nodes) {
        Check(node->mTransitionCount >= 0 && node->mTransitionCount <= tFEFlowNode::MAX_TRANSITIONS);
        Check(std::memchr(node->mFile, 0, sizeof(node->mFile)) != nullptr);
        Check(std::memchr(node->mAssets, 0, sizeof(node->mAssets)) != nullptr);
        for (int32_t i = 0; i < node->mTransitionCount; ++i) {
            const tFEFlowNode::tTransition& transition = node->mTransitions[i];
            Check(transition.mDirection == tFEFlowNode::FORWARD || transition.mDirection == tFEFlowNode::BACK);
            if (nodes >= 256) continue;
            flow.GoToNode(cFEFlow::GetTarget(node, transition.mKey));
            Check(flow.GetCurrentNode() != nullptr);
        }
        flow.GoToNode(cFEFlow::GetTarget(node, cFEFlow::GetFirstForwardKey(node)));
        flow.GoToNode(cFEFlow::GetTarget(node, cFEFlow::GetFirstBackKey(node)));
        cFEFlow::GetStyle(node);
        Check(flow.GetCurrentLayout() != nullptr && flow.GetCurrentPack() != nullptr);
    }
    Check(nodes == flow.GetNodeCount());
    flow.ClearFlow();
    Check(flow.GetFirstNode() == nullptr && flow.GetCurrentNode() == nullptr);
    return 0;
}
