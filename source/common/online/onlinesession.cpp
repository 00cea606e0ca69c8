// The session state the game core reads. No session layer runs yet, so the game is offline unless
// one publishes a connected mesh.
#include "source/common/online/onlinesession.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"

namespace {
bool gIsHostOrOffline = true;
cP2PConnMesh* gConnectedMesh = nullptr;
int32_t gDesyncReports = 0;
char gLastDesyncText[128] = {};
}  // namespace

bool IsHostOrOffline() { return gIsHostOrOffline; }

cP2PConnMesh* GetConnectedMesh() { return gConnectedMesh; }

bool DesyncAssert(const char* text, const char* sourceFile, int32_t line) {
    ++gDesyncReports;
    SafeStrCopy(gLastDesyncText, text, sizeof(gLastDesyncText));
    dbPrintf("*** DESYNC *** %s (%s:%d)\n", text ? text : "", sourceFile ? sourceFile : "", line);
    // Inside a connected session the report ends it; the session layer does that once it exists.
    return gConnectedMesh != nullptr;
}

void SetOnlineSessionState(bool isHostOrOffline, cP2PConnMesh* connectedMesh) {
    gIsHostOrOffline = isHostOrOffline;
    gConnectedMesh = connectedMesh;
}

int32_t GetDesyncReportCount() { return gDesyncReports; }

const char* GetLastDesyncText() { return gLastDesyncText; }
