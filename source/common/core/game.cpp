// The game object's frame entry points and its viewport-suspend stack.
#include "source/common/core/game.h"

#include <cstring>
#include <new>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

cGame* cGame::mInstance = nullptr;

cGame::cGame() {}

void cGame::Create() {
    dbAssert((mInstance == 0));
    if (mInstance) return;
    mInstance = new (MAP_MISC, 0, MEM_PERM) cGame;
}

void cGame::Destroy() {
    delete mInstance;
    mInstance = nullptr;
}

void cGame::Update(tTicks) {
    // Completion callbacks of thread list 0 belong to the main loop.
    if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
    ++mFrameCount;
}

void cGame::Render(float) {}

void cGame::SuspendAllViewports(const char* callerName) {
    if (!callerName) callerName = "";
    dbLog("SUSPEND VIEWPORTS called by %s", callerName);
    if (mSuspendCount < SUSPEND_STACK_CAPACITY) {
        SafeStrCopy(mSuspendStack[mSuspendCount], callerName, SUSPEND_NAME_LENGTH);
        ++mSuspendCount;
        dbLog(" (%d)\n", mSuspendCount);
    } else {
        dbLog(" (stack full)\n");
    }
}

void cGame::ResumeAllViewports(const char* callerName) {
    if (!callerName) callerName = "";
    dbLog("RESUME VIEWPORTS called by %s", callerName);
    if (mSuspendCount == 0) {
        dbLog(" (stack empty)\n");
        return;
    }
    // The most recent request of this caller is the one it takes back.
    for (int32_t index = mSuspendCount - 1; index >= 0; --index) {
        if (std::strcmp(mSuspendStack[index], callerName) != 0) continue;
        for (int32_t next = index + 1; next < mSuspendCount; ++next) {
            std::memcpy(mSuspendStack[next - 1], mSuspendStack[next], SUSPEND_NAME_LENGTH);
        }
        --mSuspendCount;
        std::memset(mSuspendStack[mSuspendCount], 0, SUSPEND_NAME_LENGTH);
        dbLog(" (%d)\n", mSuspendCount);
        return;
    }
    dbLog(" (caller not found)\n");
}

const char* cGame::GetSuspendName(int32_t index) const {
    if (index < 0 || index >= mSuspendCount) return nullptr;
    return mSuspendStack[index];
}
