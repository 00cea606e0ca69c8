// The front-end manager's construction and global.
#include "library/frontendlib/common/femanager.h"

#include <new>

#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/frontendlib/common/feshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {
cFEManager* gFEManager = nullptr;
}

// Only the first call builds the manager; a later one returns the same object and ignores its
// words.
cFEManager* cFEManager::Create(const tFEStartupWords& words) {
    if (gFEManager != nullptr) return gFEManager;
    gFEManager = new (MAP_FE, words.mHeap, MEM_PERM) cFEManager(words);
    return gFEManager;
}

// Null before Create and from the start of Destroy, so callers must test it.
cFEManager* cFEManager::Instance() { return gFEManager; }

// The stored name is cut to SCREEN_NAME_LENGTH - 1 characters, but the jump hashes the full name.
// The request is counted even when it fails, and a null name empties the stored one.
bool cFEManager::GoToScreen(const char* name) {
    int32_t i = 0;
    for (; name != nullptr && name[i] != '\0' && i < SCREEN_NAME_LENGTH - 1; ++i) mScreenName[i] = name[i];
    mScreenName[i] = '\0';
    ++mScreenRequests;
    cFEScreenManagerBase* screens = cFEScreenManagerBase::Instance();
    if (screens == nullptr || name == nullptr) return false;
    const bool shown = screens->JumpToNode(HashName(name), nullptr);
    dbLog("[FE] Go to screen %s: %s\n", name, shown ? "shown" : "no node shows it");
    return shown;
}

bool cFEManager::GoToScreen(uint32_t nameHash, const tFENavParams* params) {
    // Only a hash is known here, so the name of an earlier request is emptied.
    mScreenName[0] = '\0';
    ++mScreenRequests;
    cFEScreenManagerBase* screens = cFEScreenManagerBase::Instance();
    if (screens == nullptr) return false;
    const bool shown = screens->JumpToNode(nameHash, params);
    dbLog("[FE] Go to screen %08x: %s\n", nameHash, shown ? "shown" : "no node shows it");
    return shown;
}

void cFEManager::Destroy() {
    cFEManager* manager = gFEManager;
    // Cleared before the delete, so Instance() already answers null while the destructor runs; a
    // second Destroy deletes null, which does nothing.
    gFEManager = nullptr;
    delete manager;
}

cFEManager::cFEManager(const tFEStartupWords& words) : mWords(words) {
    mDialogManager.SetHeap(words.mHeap, mAllocationMode);
}

void cFEManager::Attach(void* screenManager, void* screenFactory, void* soundPlayer, void* recordPool) {
    mScreenManager = screenManager;
    mScreenFactory = screenFactory;
    mSoundPlayer = soundPlayer;
    mRecordPool = recordPool;
    // The dialogs get the screen manager's own global instance, not the untyped pointer passed in,
    // so that instance should exist by now.
    mDialogManager.AttachScreenManager(cFEScreenManagerBase::Instance());
    cFEPackManager::InitBudgetRegions(mBudgetRegions);
    // The game's front end is set up: the materials its drawing uses are in the shader library.
    cFEShaderConstantManager::Instance().Start();
}

// With a render object, -1 is resolved once and the current number is stored. Without one, -1
// itself is stored, and GetViewport resolves it at each call once a render object exists.
void cFEManager::SetViewport(int32_t index) {
    mViewport = index == -1 && RenderObjectExists() ? cSubmitRender::Instance().GetCurrentViewportNumber() : index;
}

int32_t cFEManager::GetViewport() const {
    if (mViewport != -1 || !RenderObjectExists()) return mViewport;
    return cSubmitRender::Instance().GetCurrentViewportNumber();
}

// Screens update first, then dialogs, then at most one queued command. mTimeStep is valid only
// during the first two and is 0 when the command runs; mRealFrameTime keeps the frame's time.
void cFEManager::Update(float timeStep) {
    mTimeStep = timeStep;
    mRealFrameTime = timeStep;
    if (mScreenHooks.mUpdate != nullptr) mScreenHooks.mUpdate(timeStep, true);
    mDialogManager.Update(timeStep);
    mTimeStep = 0.0f;
    tFEDelayedCommand command;
    if (mCommandQueue != nullptr && mCommandQueue->Step(&command)) RunCommand(command);
}

void cFEManager::RunCommand(const tFEDelayedCommand& command) {
    switch (command.mType) {
        case tFEDelayedCommand::SEND_EVENT:
            SendEvent({EVENT_KIND_CUSTOM_ACTION, command.mTarget, command.mValue, 0});
            break;
        case tFEDelayedCommand::NAVIGATE:
            if (mScreenHooks.mNavigate != nullptr) mScreenHooks.mNavigate(command.mTarget);
            break;
        case tFEDelayedCommand::FOCUS_DIALOG_BUTTON: {
            const tFEDialogRequest* dialog = mDialogManager.FindActiveDialog(command.mTarget);
            // A dialog that has closed since the command was queued is no longer found, and the
            // command is dropped.
            if (dialog != nullptr && dialog->mScreen != nullptr)
                dialog->mScreen->FocusByName(
                    cFEDialogManager::GetButtonName(dialog->mButtonCount, command.mButtonIndex));
            break;
        }
        case tFEDelayedCommand::DIALOG_RESULT:
            mDialogManager.DialogResult(mDialogManager.FindActiveDialog(command.mTarget),
                                        static_cast<uint32_t>(command.mValue), command.mControllerOrSecondValue);
            break;
        default: break;
    }
}

// At least 1, because the indices are taken modulo the capacity, and at most MAX_CAPACITY.
cFEDelayedCommandQueue::cFEDelayedCommandQueue(int32_t capacity)
    : mCapacity(capacity < 1              ? 1
                : capacity > MAX_CAPACITY ? MAX_CAPACITY
                                          : capacity) {}

// A full queue refuses the command and keeps the older ones. With capacity 4, a write at index 3
// moves the next one to 0.
bool cFEDelayedCommandQueue::Push(const tFEDelayedCommand& command) {
    if (mCount >= mCapacity) return false;
    mCommands[mWrite] = command;
    mWrite = (mWrite + 1) % mCapacity;
    ++mCount;
    return true;
}

bool cFEDelayedCommandQueue::Step(tFEDelayedCommand* out) {
    if (mCount == 0) return false;
    // The countdown runs only while something is queued.
    if (--mCountdown > 0) return false;
    mLast = mCommands[mRead];
    mRead = (mRead + 1) % mCapacity;
    --mCount;
    // A command's delay holds back the one after it, not itself: after a delay of 3 the countdown
    // goes 2, 1, 0 and the third Step releases the next command. Delays of 0 and 1 both release it
    // at the next Step.
    mCountdown = mLast.mDelay;
    if (out != nullptr) *out = mLast;
    return true;
}
