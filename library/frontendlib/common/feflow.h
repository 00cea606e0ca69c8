// Which screen follows which: a flow path file lists the screens of one part of the front end as named
// nodes, each with its layout file, its pack, its transition style and its transitions by key to other
// nodes ("<Name" back, ">Name" or "Name" forward). The flow holds the nodes in file order and a current
// and previous node, and answers the navigation's queries over them.
#pragma once

#include <cstdint>

struct tFEFlowNode {
    static constexpr int32_t MAX_TRANSITIONS = 64;
    static constexpr int32_t TEXT_LENGTH = 64;
    enum eDirection : int32_t { FORWARD = 0, BACK = 1 };
    struct tTransition {
        uint32_t mKey = 0;
        uint32_t mTarget = 0;
        int32_t mDirection = FORWARD;
    };

    tFEFlowNode* mNext = nullptr;
    int32_t mTransitionCount = 0;
    tTransition mTransitions[MAX_TRANSITIONS];
    bool mPackLoaded = false;
    char mFile[TEXT_LENGTH] = {};
    char mAssets[TEXT_LENGTH] = {};
    uint32_t mName = 0;
    uint32_t mMode = 0;
};

// A transition style: how the navigation swaps the old screen for the new one. "Normal" replaces the
// screens at once; "Animate" keeps the old screen while it plays its exit and the new one enters.
// Neither opens its screen as a dialog.
class cFETransitionStyle {
public:
    constexpr explicit cFETransitionStyle(bool waitsForExit) : mWaitsForExit(waitsForExit) {}
    bool ReplacesScreens() const { return !mWaitsForExit; }
    // Whether the old screen stays shown and updated until its exit has played.
    bool KeepsOldScreen() const { return mWaitsForExit; }
    bool WaitsForExit() const { return mWaitsForExit; }
    bool OpensAsDialog() const { return false; }

private:
    bool mWaitsForExit;
};

class cFEFlow {
public:
    cFEFlow() = default;
    ~cFEFlow() { ClearFlow(); }
    cFEFlow(const cFEFlow&) = delete;
    cFEFlow& operator=(const cFEFlow&) = delete;

    // Appends the nodes of a flow file's text (terminated at or after length) to the flow, allocated
    // on the heap. False on a syntax error or an unterminated node, logged with the name given: the
    // complete nodes before it stay.
    bool ParseFlow(const char* text, int32_t length, int32_t heap, const char* name = "flow");
    // The whole file read into the heap and parsed, then the current node placed as after any load:
    // on the navigation target's node when one is set and named, else on the first. False when the
    // file is missing or does not parse.
    bool LoadFile(const char* path, int32_t heap, uint32_t navigationTarget);
    // The node of that name becomes current: true. Without one the first node becomes current: false.
    bool FindNode(uint32_t nameHash);
    // The current node becomes the previous one, then FindNode.
    bool GoToNode(uint32_t nameHash);
    tFEFlowNode* GetNode(uint32_t nameHash) const;
    tFEFlowNode* GetFirstNode() const { return mHead; }
    tFEFlowNode* GetCurrentNode() const { return mCurrent; }
    tFEFlowNode* GetPreviousNode() const { return mPrevious; }
    int32_t GetNodeCount() const;

    // The node's first transition with that key, either direction; 0 when none (or no node).
    static uint32_t GetTarget(const tFEFlowNode* node, uint32_t key);
    static bool HasForwardTransition(const tFEFlowNode* node, uint32_t key);
    static uint32_t GetFirstForwardKey(const tFEFlowNode* node);
    static uint32_t GetFirstBackKey(const tFEFlowNode* node);
    // The current node's layout file and pack; "" without a current node.
    const char* GetCurrentLayout() const { return mCurrent != nullptr ? mCurrent->mFile : ""; }
    const char* GetCurrentPack() const { return mCurrent != nullptr ? mCurrent->mAssets : ""; }
    // The style the node's "Mode" selects: "Animate", else "Normal".
    static const cFETransitionStyle& GetStyle(const tFEFlowNode* node);
    static const cFETransitionStyle& NormalStyle();
    static const cFETransitionStyle& AnimateStyle();

    // The node's pack through the pack manager (texture set asynchronously), marked loaded; its unload
    // when it was. False when nothing was loaded (no pack, no manager).
    static bool LoadNodePack(tFEFlowNode* node);
    static void UnloadNodePack(tFEFlowNode* node);
    // Destroys every node, each releasing the pack it loaded.
    void ClearFlow();

private:
    void Append(tFEFlowNode* node);

    tFEFlowNode* mHead = nullptr;
    tFEFlowNode* mTail = nullptr;
    tFEFlowNode* mCurrent = nullptr;
    tFEFlowNode* mPrevious = nullptr;
};
