// The socket manager: the registry of the online side's sockets ("SockMan"), which makes them by type,
// polls their readiness without waiting, updates them once a frame and deletes the ones given back.
#pragma once

#include <cstdint>

#include "platform/sockets/sockets.h"
#include "source/common/online/on_core/namedregistry.h"
#include "source/common/online/on_resources/socket.h"

class cSocketManager : public cNamedRegistry {
public:
    static constexpr int32_t ID_BASE = 200;
    // Handles in one select set.
    static constexpr int32_t MAX_SELECT_HANDLES = 64;
    // The select of a group: the platform's, or a test's.
    using tSelect = int32_t (*)(sockets::tPollEntry* entries, int32_t count, uint32_t milliseconds);

    cSocketManager(int32_t heap, int32_t capacity, int32_t idBase, void* context);
    ~cSocketManager() override;

    bool IsReady() const override { return true; }
    // Closes and deletes every socket.
    void DeleteAll() override;
    // The frame's work without the elapsed time: sockets given back are closed and deleted.
    void Update() override { Update(0.0f); }
    // Sockets in use get their own update; sockets given back are closed and, once they may be, deleted.
    void Update(float seconds);

    // A socket of the type under the name and a fresh id: the system socket for types 3 and 4, the mock
    // for 5, a platform socket for the others. None when it cannot be made or registered.
    cSocket* CreateSocket(int32_t type, const char* name, const tNetSimRecord& simulation);
    // Gives the held socket back and clears the holder.
    void CloseSocket(cSocket** socket);
    // Refreshes the readiness flags of the platform group (types 0 to 2), then of the system group (3
    // and 4); false when a group's select fails, whose flags then stay as they were.
    bool PollSockets();

    void SetSelects(tSelect platformSelect, tSelect systemSelect);

private:
    bool PollGroup(int32_t firstType, int32_t lastType, tSelect select);
    void DeleteEntry(int32_t index);

    void* mContext;
    tSelect mPlatformSelect;
    tSelect mSystemSelect;
};
