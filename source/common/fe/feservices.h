// Small services the front end's screens share: the name shown for the session's other player, the
// machine's rating restriction, and the front end's game-side state flag that the story clock clears.
#pragma once

#include <cstdint>

// What these services ask of the online session: the co-op client's peer names by session slot.
class cFEServicesWorld {
public:
    virtual ~cFEServicesWorld() = default;
    // The name of the session peer in that slot; null when the client has none there.
    virtual const char* GetSessionPeerName(int32_t) { return nullptr; }  // neutral until online sessions
};

namespace feservices {

// The world the services read; null puts back the neutral one (no peers).
void SetWorld(cFEServicesWorld* world);

// The peer of slot 1 (slot 0 with the flag) when the co-op client has one and its name is shorter than
// the maximum; "Player" otherwise, so a name that would not fit is never shown cut.
constexpr const char* DEFAULT_PEER_NAME = "Player";
const char* GetPeerDisplayName(int32_t maxLength, bool firstSlot);

// The restriction byte of the machine's game-rating system; false without one.
bool IsRatingRestricted();

// One byte of the front end's game-side state: the story clock clears it when a game ends outside a
// network game; the in-game screens set it and read it.
void SetGameStateFlag(bool on);
bool IsGameStateFlagSet();

}  // namespace feservices
