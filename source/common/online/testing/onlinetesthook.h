// The test hook of the online queries: publishes a session's state into the active user's client and
// the session's mesh, as the session layer will. Tests, the fuzz and bench targets and the harness
// session use it; the game's own code never does.
#pragma once

#include <cstdint>

#include "source/common/online/onlinesession.h"

// This machine is the host (or offline) and the mesh the session is connected to (none: offline). A
// connected mesh that goes away tells the lost-peer handler.
void SetOnlineSessionState(bool isHostOrOffline, cP2PConnMesh* connectedMesh);
// The client the active user plays with; without one the hook's own client carries the state while
// it is not the offline one.
void SetActiveSessionClient(cP2PClient* client);
// The player slot of the session's host.
void SetSessionHostUser(int32_t user);
// The machines of a connected session (2 until set; 1 to 4).
void SetSessionPlayerCount(int32_t players);
void SetSessionContextParity(int32_t parity);
void SetSessionClosing(bool closing);
void SetSessionLoadingPreviousGame(bool loading);
void SetSessionSyncRecord(const cSessionSyncRecord* record);
// Whether the active user is signed in, whether it has a session, and its network id.
void SetActiveOnlineUser(const tOnlineUser& user);
