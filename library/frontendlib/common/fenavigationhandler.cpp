// The navigation over the two flow cursors.
#include "library/frontendlib/common/fenavigationhandler.h"

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {

// The sound hook is optional: without one, going back is silent. GoBack calls this only after its
// cursor has moved, so a refused request makes no sound.
void PlayBackSound() {
    if (cFEScreen::GetHooks().mPlaySound != nullptr) cFEScreen::GetHooks().mPlaySound("FEBack");
}

// The node's first back transition's target, 0 without one.
uint32_t BackTarget(const tFEFlowNode* node) {
    if (node == nullptr) return 0;
    // A back transition whose target is 0 is passed over and the search goes on to a later one.
    for (int32_t i = 0; i < node->mTransitionCount; ++i)
        if (node->mTransitions[i].mDirection == tFEFlowNode::BACK && node->mTransitions[i].mTarget != 0)
            return node->mTransitions[i].mTarget;
    return 0;
}

// The target of the node's forward transition of that key, 0 without one.
uint32_t ForwardTarget(const tFEFlowNode* node, uint32_t key) {
    if (node == nullptr) return 0;
    // Key and direction must both match, and the first match decides: its target is returned even
    // when it is 0, which the callers read as no transition.
    for (int32_t i = 0; i < node->mTransitionCount; ++i)
        if (node->mTransitions[i].mKey == key && node->mTransitions[i].mDirection == tFEFlowNode::FORWARD)
            return node->mTransitions[i].mTarget;
    return 0;
}

// The node's default: its first forward transition's target.
uint32_t DefaultTarget(const tFEFlowNode* node) {
    return ForwardTarget(node, cFEFlow::GetFirstForwardKey(node));
}

// The cursor moves to the target node: its layout, null when no node has that name (the cursor then
// stays where it was).
const char* Take(cFEFlow& cursor, uint32_t target) {
    // Both tests come before the move, because the callers go on to another cursor or give up when
    // this returns null and count on an unmoved cursor.
    if (target == 0 || cursor.GetNode(target) == nullptr) return nullptr;
    cursor.GoToNode(target);
    return cursor.GetCurrentLayout();
}

}  // namespace

// GoTo and FollowDefault run this first, so cursor A starts from the same place for each such
// request and not from where the last one left it. The manager's navigation target is read, not
// cleared.
void cFENavigationHandler::PlaceCursorA() {
    const uint32_t start = cFEManager::Instance() != nullptr ? cFEManager::Instance()->GetNavigationTarget() : 0;
    if (start != 0 && mCursorA.GetNode(start) != nullptr)
        mCursorA.GoToNode(start);
    else
        mCursorA.FindNode(0);
}

bool cFENavigationHandler::TransitionToCurrent(cFEFlow& cursor, const tFENavParams* params) {
    const tFEFlowNode* node = cursor.GetCurrentNode();
    if (node == nullptr) return false;
    return Transition(node->mFile, params, &cFEFlow::GetStyle(node));
}

// Both arguments are copied, so the wait may outlast the caller's own. Null parameters are kept as
// the defaults {4, 0}.
void cFENavigationHandler::SetPending(const char* layout, const tFENavParams* params) {
    mTransitionPending = true;
    SafeStrCopy(mPendingLayout, layout != nullptr ? layout : "", sizeof(mPendingLayout));
    mPendingParams = params != nullptr ? *params : tFENavParams();
}

void cFENavigationHandler::GoTo(uint32_t target, const tFENavParams* params) {
    // The parameters may live in the screen the transition destroys.
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    // Null stays null, so that Transition can still tell a request without parameters from one
    // that passes the defaults.
    const tFENavParams* given = params != nullptr ? &kept : nullptr;
    PlaceCursorA();
    // Cursor A is asked first: a key that both current nodes carry enters the secondary flow. The
    // active flag is set before the transition runs, so an override that asks for the active
    // cursor gets the one that moved.
    if (Take(mCursorA, ForwardTarget(mCursorA.GetCurrentNode(), target)) != nullptr) {
        mCursorAActive = true;
        TransitionToCurrent(mCursorA, given);
        return;
    }
    if (Take(mCursorB, ForwardTarget(mCursorB.GetCurrentNode(), target)) != nullptr) {
        mCursorAActive = false;
        TransitionToCurrent(mCursorB, given);
        return;
    }
    dbLog("[FE] No transition to %08x from the current node\n", target);
}

void cFENavigationHandler::FollowDefault(const tFENavParams* params) {
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    const tFENavParams* given = params != nullptr ? &kept : nullptr;
    PlaceCursorA();
    cFEFlow& cursor = GetActiveCursor();
    const tFEFlowNode* node = cursor.GetCurrentNode();
    const uint32_t target = DefaultTarget(node);
    // A default that leads to its own node would show the same screen again. A target of 0 is left
    // to Take, which refuses it.
    if (node == nullptr || target == node->mName) return;
    if (Take(cursor, target) != nullptr) TransitionToCurrent(cursor, given);
}

void cFENavigationHandler::GoBack(const tFENavParams* params) {
    const tFENavParams kept = params != nullptr ? *params : tFENavParams();
    const tFENavParams* given = params != nullptr ? &kept : nullptr;
    // The reference is bound before the flag is cleared below, so the last line still shows the
    // node of the cursor that moved, even when that was cursor A.
    cFEFlow& cursor = GetActiveCursor();
    if (Take(cursor, BackTarget(cursor.GetCurrentNode())) == nullptr) return;
    PlayBackSound();
    mCursorAActive = false;
    TransitionToCurrent(cursor, given);
}

void cFENavigationHandler::ExitScreen(cFEScreen* screen, int32_t code, int32_t value) {
    if (screen == nullptr) return;
    // Asked before the active flag may change, since the default GetExitTarget reads the active
    // cursor.
    const uint32_t exitTarget = GetExitTarget(screen);
    cFEScreen* top = GetTopScreen();
    cFEScreen* current = GetCurrentScreen();
    // With cursor A active no cursor moves; the current screen's origin decides whether A stays
    // active. Otherwise cursor B steps back, but only when the top screen is also the current one.
    if (mCursorAActive) {
        mCursorAActive = current != nullptr && current->mFromCursorA;
    } else if (top != nullptr && top == current && exitTarget != 0) {
        Take(mCursorB, exitTarget);
    }
    if (top != nullptr) top->RestoreFocus();
    if (screen->mNameHash == 0 || top == nullptr) return;
    // The screen that opened the exiting one: past the screens shown from the secondary flow.
    cFEScreen* receiver = top;
    // The walk stops before the first later screen marked mFromCursorA: in a chain of top, second
    // and a marked third, the second receives the result. With none marked it is the last of the
    // chain.
    for (cFEScreen* next = GetNextChainScreen(receiver); next != nullptr && !next->mFromCursorA;
         next = GetNextChainScreen(receiver))
        receiver = next;
    receiver->HandleEvent({tFEEventRecord::KIND_NAMED, screen->mNameHash, code, value}, 0);
}

bool cFENavigationHandler::CanGoTo(uint32_t target) {
    const tFEFlowNode* node = mCursorB.GetCurrentNode();
    if (target == 0) return HasDefault();
    // A question only: no cursor is placed or moved, and both are read where they stand.
    return ForwardTarget(node, target) != 0 || ForwardTarget(mCursorA.GetCurrentNode(), target) != 0;
}

cFEScreen* cFENavigationHandler::GetNextChainScreen(const cFEScreen* screen) const {
    return screen != nullptr ? static_cast<cFEScreen*>(screen->mNextSibling) : nullptr;
}

bool cFENavigationHandler::CanGoBack() { return BackTarget(mCursorB.GetCurrentNode()) != 0; }

bool cFENavigationHandler::HasDefault() { return DefaultTarget(mCursorB.GetCurrentNode()) != 0; }

// The base shows nothing; an owner overrides this to put the layout on screen.
bool cFENavigationHandler::Transition(const char*, const tFENavParams*, const cFETransitionStyle*) { return false; }

uint32_t cFENavigationHandler::GetExitTarget(cFEScreen*) { return BackTarget(GetActiveCursor().GetCurrentNode()); }
