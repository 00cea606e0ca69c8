// The registries that make the online side's traffic objects, data buffers and connections by type, give
// them ids and names, update them once a frame and delete the ones given back.
#pragma once

#include <cstdint>

#include "source/common/online/on_core/namedregistry.h"
#include "source/common/online/on_core/onlineresource.h"
#include "source/common/online/on_resources/databuffer.h"
#include "source/common/online/on_resources/dataunit.h"

class cDataBufferPlaceholder;
class cEndPointPool;
class cEventBroadcaster;
class cP2PBuffer;
class cSocketManager;
class cTraffic2;

class cTrafficManager : public cNamedRegistry {
public:
    static constexpr int32_t ID_BASE = 500;

    cTrafficManager(int32_t heap, int32_t capacity, int32_t idBase, void* context)
        : cNamedRegistry(heap, capacity, idBase, context) {}
    ~cTrafficManager() override { cTrafficManager::DeleteAll(); }

    bool IsReady() const override { return true; }
    void DeleteAll() override;
    void Update() override;
    // Type 1 the stream traffic, 3 the queued traffic, registered under the next free id; the gameplay
    // traffic (type 2) is made by its connection, never here. None for another type or a full registry.
    cTraffic2* CreateTraffic(int32_t type, const char* name);
};

class cDataBufferManager : public cNamedRegistry {
public:
    static constexpr int32_t ID_BASE = 600;

    cDataBufferManager(int32_t heap, int32_t capacity, int32_t idBase, void* context)
        : cNamedRegistry(heap, capacity, idBase, context) {}
    ~cDataBufferManager() override;

    bool IsReady() const override { return true; }
    void DeleteAll() override;
    void Update() override;
    // Type 1 the one placeholder (made on first use and kept here), 2 a stream buffer, 3 a multi-reader
    // ring, initialised with the five words; none for another type or a buffer that cannot be made.
    cDataBuffer* CreateDataBuffer(int32_t type, const tDataBufferInitInfo& init, const char* name);

private:
    cDataBufferPlaceholder* mPlaceholder = nullptr;
};

// What a connection is made from.
struct tConnectionCreateInfo {
    static constexpr int32_t NAME_SIZE = 32;
    int32_t mHeap = 0;
    int32_t mId = -1;
    int32_t mSocketType = 0;
    cSocketManager* mSocketManager = nullptr;
    void* mContext = nullptr;
    cEventBroadcaster* mEventBroadcaster = nullptr;
    // The online object's reliable-layer system: the pool its layers borrow endpoints from.
    cEndPointPool* mEndPointPool = nullptr;
    char mName[NAME_SIZE] = {};
    cP2PBuffer* mP2PBuffer = nullptr;
    tUnitAddress mAddress;
};

// The base of every connection: a managed object the connection manager updates once a frame.
class cConnection : public cOnlineResource {
public:
    static constexpr int32_t RESOURCE_KIND = 13;
    enum eType : int32_t { TYPE_STREAM_CLIENT = 3, TYPE_STREAM_HOST = 5, TYPE_GAME_CLIENT = 7 };

    explicit cConnection(const tConnectionCreateInfo& info);
    int32_t GetResourceKind() const override { return RESOURCE_KIND; }
    virtual int32_t GetConnectionType() const = 0;
    virtual void Update(float seconds) = 0;
    const tConnectionCreateInfo& GetCreateInfo() const { return mCreateInfo; }

protected:
    using cOnlineResource::SetState;
    tConnectionCreateInfo mCreateInfo;
};

class cConnectionManager : public cNamedRegistry {
public:
    static constexpr int32_t ID_BASE = 400;

    cConnectionManager(cSocketManager* sockets, cEventBroadcaster* broadcaster, cTrafficManager* traffic,
                       cDataBufferManager* buffers, cEndPointPool* pool, int32_t heap, int32_t idBase, int32_t capacity,
                       void* context);
    ~cConnectionManager() override { cConnectionManager::DeleteAll(); }

    bool IsReady() const override { return true; }
    void DeleteAll() override;
    void Update() override { Update(0.0f); }
    // Connections in use get their update; those given back are logged, unregistered and deleted.
    void Update(float seconds);
    // A game client over a socket of GetSocketType (flag, 2) with the P2P buffer, registered; none when it
    // cannot be made or registered.
    virtual cConnection* CreateGameClient(int32_t flag, const char* name, cP2PBuffer* buffer,
                                          const tUnitAddress& address);
    // The socket type for a kind of connection (0 stream, 1 datagram, 2 game): the kind itself here.
    virtual int32_t GetSocketType(int32_t flag, int32_t kind) const {
        (void)flag;
        return kind;
    }

    cTrafficManager* GetTrafficManager() const { return mTrafficManager; }
    cDataBufferManager* GetDataBufferManager() const { return mDataBufferManager; }

private:
    cSocketManager* mSocketManager;
    cEventBroadcaster* mEventBroadcaster;
    cTrafficManager* mTrafficManager;
    cDataBufferManager* mDataBufferManager;
    cEndPointPool* mEndPointPool;
    void* mContext;
};

// The platform's connection manager: its own socket types.
class cConnectionManagerPC : public cConnectionManager {
public:
    using cConnectionManager::cConnectionManager;
    // Flag 1: stream kinds get an insecure stream, datagram kinds an insecure datagram, games the vdp
    // socket; any other flag 0.
    int32_t GetSocketType(int32_t flag, int32_t kind) const override;
};
