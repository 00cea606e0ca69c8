// What the minigames ask of the neighbours that are not built yet: the audio variables of game audio,
// the game-show screens of the front end and the session's minigame records. The minigame manager
// keeps one; tests hand in their own to record what a minigame asks.
#pragma once

#include <cstdint>

// seam interface
class cMiniGameServices {
public:
    virtual ~cMiniGameServices() = default;

    // A global variable of the game's audio ("minigameLeadingPlayer", "minigameLosingPlayer").
    virtual void SetAudioVariable(const char*, int32_t) {}  // neutral until game audio
    // The front end opens the named screen ("GSWrapper").
    virtual void GoToScreen(const char*) {}
    // The session's minigame flag: the game show plays over the network.
    virtual bool IsSessionMinigame() { return false; }  // neutral until online sessions
    // Every player of the session has reported the minigame's result.
    virtual bool HaveAllPlayersReported() { return true; }  // neutral until online sessions
    // The session's minigame data transfer is over.
    virtual void EndMinigameDataTransfer() {}  // neutral until online sessions
    // The session's list of minigame objects still to be made is emptied.
    virtual void ClearPendingMinigameObjects() {}  // neutral until online sessions
    // The network name of the player in that slot; false when no peer holds it.
    virtual bool GetNetPlayerName(int32_t, char*, int32_t) { return false; }  // neutral until online sessions
    // The localised text of a string id.
    virtual const char* GetLocalisedText(int32_t) { return ""; }
};
