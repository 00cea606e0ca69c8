// The control word of props and zombies: bits 0-2 the player the object belongs to (4: nobody),
// bits 3-10 one 2-bit mark per player (player p at bits 3 + 2p), bit 11 set once a player was
// assigned. The owner follows the marks: the lowest-numbered player with the highest mark.
#pragma once

#include <cstdint>

constexpr uint32_t CONTROL_OWNER_BITS = 0x7;
constexpr uint32_t CONTROL_MARK_BITS = 0x7F8;
constexpr uint32_t CONTROL_ASSIGNED = 0x800;
constexpr int32_t CONTROL_NOBODY_PLAYER = 4;

// Sets bits 0-2 from the marks (4 when every mark is 0); the bits that changed.
uint32_t RecomputeDominantPlayer(uint32_t& word);
// With clear, all four marks go first; a player 0..3 then gets the mark (0..3). Bits 0-2 are
// recomputed in every case; the bits that changed.
uint32_t SetRenderLayerBits(uint32_t& word, int32_t player, uint32_t mark, bool clear);
inline uint32_t GetControlMark(uint32_t word, int32_t player) {
    return player >= 0 && player < 4 ? (word >> (3 + 2 * player)) & 0x3u : 0u;
}

// What refreshes a player's highlight when an object's owner changes.
class cControlRenderLink {
public:
    virtual ~cControlRenderLink() = default;
    virtual void RefreshHighlight(int32_t player) = 0;
};

struct tControlRecord {
    uint32_t mWord = CONTROL_NOBODY_PLAYER;
    cControlRenderLink* mRenderLink = nullptr;
};

// Gives the object to player 0..4 and sets bit 11; another value (it may come from a peer) changes
// nothing and is refused.
bool SetControlOwnerPlayer(tControlRecord& record, int32_t player);
// The same without marking the record as assigned.
bool SetControlOwnerPlayerQuiet(tControlRecord& record, int32_t player);
