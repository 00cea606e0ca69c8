/*
 * Two routes lead to the owner in bits 0-2. SetRenderLayerBits writes the marks and has
 * RecomputeDominantPlayer derive the owner from them, while SetOwner writes the owner directly. A
 * directly set owner is not written into the marks, so the next recompute replaces it with
 * whatever they say. Only the direct route calls the render link; the other hands its caller the
 * changed bits.
 */
#include "source/common/ai/environmentmanager/propcontrolword.h"

#include "library/systemlib/common/debug.h"

namespace {
// Owner 4 takes the low bit of player 3's mark with it.
constexpr uint32_t NOBODY_CLEARS = 0x200;

bool SetOwner(tControlRecord& record, int32_t player, bool assign) {
    if (player < 0 || player > CONTROL_NOBODY_PLAYER) {
        dbLog("SetControlOwnerPlayer: player %d names no player; the owner stays\n", player);
        return false;
    }
    const uint32_t owner = static_cast<uint32_t>(player);
    // The link is called only when the owner differs, after the new one is stored; repeating an
    // owner can still set bit 11 below.
    if ((record.mWord & CONTROL_OWNER_BITS) != owner) {
        record.mWord = (record.mWord & ~CONTROL_OWNER_BITS) | owner;
        if (record.mRenderLink != nullptr) record.mRenderLink->RefreshHighlight(player);
    }
    if (player == CONTROL_NOBODY_PLAYER) record.mWord &= ~NOBODY_CLEARS;
    if (assign) record.mWord |= CONTROL_ASSIGNED;
    return true;
}
}  // namespace

uint32_t RecomputeDominantPlayer(uint32_t& word) {
    const uint32_t before = word;
    uint32_t owner = CONTROL_NOBODY_PLAYER;
    uint32_t best = 0;
    for (int32_t player = 0; player < 4; ++player) {
        const uint32_t mark = GetControlMark(word, player);
        // Strictly greater, so a tie stays with the lower player: marks 1, 3, 3, 0 give player 1.
        if (mark > best) {
            best = mark;
            owner = static_cast<uint32_t>(player);
        }
    }
    word = (word & ~CONTROL_OWNER_BITS) | owner;
    return before ^ word;
}

uint32_t SetRenderLayerBits(uint32_t& word, int32_t player, uint32_t mark, bool clear) {
    const uint32_t before = word;
    if (clear) word &= ~CONTROL_MARK_BITS;
    if (player >= 0 && player < 4) {
        const int32_t shift = 3 + 2 * player;
        word = (word & ~(0x3u << shift)) | ((mark & 0x3u) << shift);
    }
    RecomputeDominantPlayer(word);
    return before ^ word;
}

bool SetControlOwnerPlayer(tControlRecord& record, int32_t player) { return SetOwner(record, player, true); }

bool SetControlOwnerPlayerQuiet(tControlRecord& record, int32_t player) { return SetOwner(record, player, false); }
