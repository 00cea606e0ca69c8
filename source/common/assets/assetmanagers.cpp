// The level asset managers hold no assets yet; their calls are announced for the frame-order checks.
#include "source/common/assets/assetmanagers.h"

#include "library/systemlib/common/debug.h"
#include "source/common/core/calltrace.h"

// Answers a level manager's reset and update by announcing the call under the manager's name. The
// minigames manager adds a state and a chosen arena level on top: its reset runs the base reset
// first, then goes back to idle with no level chosen. Its two lookups depend on nothing but their
// argument.
void cLevelAssetManager::Reset(uint32_t) { TraceServiceCall(mName); }

void cLevelAssetManager::Update(float) { TraceServiceCall(mName); }

void cMinigamesAssetManager::Reset(uint32_t flags) {
    cLevelAssetManager::Reset(flags);
    mState = STATE_IDLE;
    mChosenArenaLevel = LEVEL_NONE;
}

void cMinigamesAssetManager::SetState(int32_t state) {
    if (state == mState) return;
    dbLog("cMinigamesAssetManager::SetState - Old state:%d, New State:%d\n", mState, state);
    mState = state;
}

bool cMinigamesAssetManager::IsMinigameLevel(int32_t level) {
    switch (level) {
        case LEVEL_BOUNTYHUNTER:
        case LEVEL_LAWNMOWER:
        case LEVEL_MADHATTER:
        case LEVEL_ELKHORN:
        case LEVEL_PIKE:
        case LEVEL_HAMSTROBALL:
        case LEVEL_SHOOTINGGALLERY:
        case LEVEL_STICK_IT:
        case LEVEL_WHEELBARROW:
        case LEVEL_TANK:
            return true;
        default:
            return false;
    }
}

// An index outside the table gets the default mask instead of a read past its end: index 2 gives
// 0xFFFF0201, while -1 and 11 both give DEFAULT_ZONE_MASK.
uint32_t cMinigamesAssetManager::GetArenaZoneMask(int32_t minigameIndex) {
    static constexpr uint32_t MASKS[] = {0xFFFF0220u, 0xFFFF0210u, 0xFFFF0201u, 0xFFFF0204u, 0xFFFF0202u, 0xFFFF0210u,
                                         0xFFFF0A00u, 0xFFFF0240u, 0xFFFF0600u, 0xFFFF0280u, 0xFFFF2200u};
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(MASKS) / sizeof(MASKS[0]));
    return minigameIndex >= 0 && minigameIndex < COUNT ? MASKS[minigameIndex] : DEFAULT_ZONE_MASK;
}
