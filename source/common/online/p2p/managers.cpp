// The traffic, data buffer and connection managers.
#include "source/common/online/p2p/managers.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_resources/socket.h"
#include "source/common/online/p2p/connectiongameclient.h"
#include "source/common/online/p2p/traffic.h"

namespace {

// Deletes every entry given back since the last update; the entry that moves into a freed place is
// looked at next.
template <typename tObject>
void DeleteReleased(cNamedRegistry& registry) {
    // GetNumUsed is read anew on each pass because Remove shrinks the registry during the walk.
    // Null entries and objects in other states are stepped over and stay registered.
    for (int32_t index = 0; index < registry.GetNumUsed();) {
        cOnlineResource* object = registry.GetObjectAt(index);
        if (object == nullptr || object->GetState() != cOnlineResource::STATE_SAFE_TO_DELETE) {
            ++index;
            continue;
        }
        // Remove comes before delete so that the registry never holds a pointer to a freed object.
        // The cast is unchecked: a registry passed here must hold nothing but tObject.
        registry.Remove(object);
        delete static_cast<tObject*>(object);
    }
}

// Empties the registry whatever state its objects are in. It takes entry 0 each time and ends
// because Remove lowers the used count.
template <typename tObject>
void DeleteEvery(cNamedRegistry& registry) {
    while (registry.GetNumUsed() > 0) {
        cOnlineResource* object = registry.GetObjectAt(0);
        registry.Remove(object);
        delete static_cast<tObject*>(object);
    }
}

}  // namespace

// ---- Traffic ----

void cTrafficManager::DeleteAll() { DeleteEvery<cTraffic2>(*this); }

// Frees the traffic objects given back since the last call; the traffic in use gets no work done
// here.
void cTrafficManager::Update() { DeleteReleased<cTraffic2>(*this); }

// The id is taken first because the object's constructor needs it, while the object enters the
// registry only once it has been made. The caller gets null for an unknown type, a failed
// allocation or a failed registration.
cTraffic2* cTrafficManager::CreateTraffic(int32_t type, const char* name) {
    const int32_t id = GetNextFreeId();
    cTraffic2* traffic = nullptr;
    switch (type) {
        case cTraffic2::TYPE_RELIABLE:
            traffic = new (MAP_NETWORK, GetHeap(), MEM_PERM) cTrafficTelme(GetHeap(), id, GetOwner(), name);
            break;
        case cTraffic2::TYPE_QUEUED:
            traffic = new (MAP_NETWORK, GetHeap(), MEM_PERM) cTrafficQueued(GetHeap(), id, GetOwner(), name);
            break;
        // Asking for the gameplay traffic here is a caller's error: it is logged and asserted, and
        // null comes back where the assert lets the code go on.
        case cTraffic2::TYPE_P2P:
            cOnlineLog::Get().Print("cTrafficManager::CreateTraffic TYPE_P2P is deprecated: its connection makes it\n");
            dbAssertFailed("TYPE_P2P traffic is made by its connection", __FILE__, __LINE__);
            return nullptr;
        default: return nullptr;
    }
    // An object the registry refuses would have no owner to delete it later, so it is deleted here
    // and null is returned.
    if (traffic != nullptr && !Register(traffic, name)) {
        delete traffic;
        traffic = nullptr;
    }
    return traffic;
}

// ---- Data buffers ----

cDataBufferManager::~cDataBufferManager() {
    // The placeholder must outlive this call: DeleteAll unregisters it and compares pointers with
    // it but leaves it undeleted, so the next line frees it. The class name is written out because
    // a destructor does not dispatch to a derived override.
    cDataBufferManager::DeleteAll();
    delete mPlaceholder;
}

void cDataBufferManager::DeleteAll() {
    while (GetNumUsed() > 0) {
        cOnlineResource* object = GetObjectAt(0);
        Remove(object);
        if (object != mPlaceholder) delete static_cast<cDataBuffer*>(object);
    }
}

void cDataBufferManager::Update() {
    for (int32_t index = 0; index < GetNumUsed();) {
        cOnlineResource* object = GetObjectAt(index);
        // The placeholder is shared by every stream that asks for one: it stays with the manager.
        if (object == nullptr || object == mPlaceholder ||
            object->GetState() != cOnlineResource::STATE_SAFE_TO_DELETE) {
            ++index;
            continue;
        }
        Remove(object);
        delete static_cast<cDataBuffer*>(object);
    }
}

// For the placeholder type each call returns the same object, and the init words count only on the
// call that makes it. The other types get a new buffer per call, owned by this manager until its
// state is STATE_SAFE_TO_DELETE and Update frees it.
cDataBuffer* cDataBufferManager::CreateDataBuffer(int32_t type, const tDataBufferInitInfo& init, const char* name) {
    tDataBufferCreateInfo info;
    info.mHeap = GetHeap();
    info.mBufferType = type;
    // snprintf cuts a name that is too long and still ends it with a null; without a name the
    // field keeps its default.
    if (name != nullptr) std::snprintf(info.mName, sizeof(info.mName), "%s", name);
    if (type == cDataBuffer::TYPE_PLACEHOLDER) {
        if (mPlaceholder == nullptr) {
            info.mId = GetNextFreeId();
            mPlaceholder = new (MAP_NETWORK, GetHeap(), MEM_PERM) cDataBufferPlaceholder(info, GetOwner());
            if (mPlaceholder == nullptr) return nullptr;
            mPlaceholder->Init(init);
            Register(mPlaceholder, name);
        }
        return mPlaceholder;
    }
    info.mId = GetNextFreeId();
    cDataBuffer* buffer = nullptr;
    if (type == cDataBuffer::TYPE_STREAM)
        buffer = new (MAP_NETWORK, GetHeap(), MEM_PERM) cDataBufferStream(info, GetOwner());
    else if (type == cDataBuffer::TYPE_RING)
        buffer = new (MAP_NETWORK, GetHeap(), MEM_PERM) cDataBufferRing(info, GetOwner());
    // Null here means either a failed allocation or a type that matched neither branch above.
    if (buffer == nullptr) return nullptr;
    // Init runs first and a failure skips Register, so a buffer that could not be set up is never
    // in the registry and can simply be deleted.
    if (!buffer->Init(init) || !Register(buffer, name)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

// ---- Connections ----

cConnection::cConnection(const tConnectionCreateInfo& info)
    : cOnlineResource(info.mId, info.mContext), mCreateInfo(info) {
    // The create info is copied as the caller filled it, so the last byte is forced to null before
    // anyone prints the name.
    mCreateInfo.mName[tConnectionCreateInfo::NAME_SIZE - 1] = '\0';
    SetState(STATE_UNSAFE_TO_USE);
}

cConnectionManager::cConnectionManager(cSocketManager* sockets, cEventBroadcaster* broadcaster,
                                       cTrafficManager* traffic, cDataBufferManager* buffers, cEndPointPool* pool,
                                       int32_t heap, int32_t idBase, int32_t capacity, void* context)
    : cNamedRegistry(heap, capacity, idBase, context),
      mSocketManager(sockets),
      mEventBroadcaster(broadcaster),
      mTrafficManager(traffic),
      mDataBufferManager(buffers),
      mEndPointPool(pool),
      mContext(context) {}

void cConnectionManager::DeleteAll() { DeleteEvery<cConnection>(*this); }

// A connection that becomes ready for deletion during its own Update is deleted on the next call,
// because the index has already moved past it. The index stays put after a Remove, so the entry
// that takes the freed place is not missed.
void cConnectionManager::Update(float seconds) {
    for (int32_t index = 0; index < GetNumUsed();) {
        cConnection* connection = static_cast<cConnection*>(GetObjectAt(index));
        if (connection == nullptr) {
            ++index;
            continue;
        }
        // The states are compared by order: anything below STATE_SAFE_TO_DELETE still gets its
        // update, and that state or a later one is deleted.
        if (connection->GetState() < cOnlineResource::STATE_SAFE_TO_DELETE) {
            connection->Update(seconds);
            ++index;
            continue;
        }
        // The name is looked up in the registry by id, so the line must be printed before Remove
        // takes the entry out.
        cOnlineLog::Get().Print("ConnMan: deleting connection (%d - %s)\n", connection->GetId(),
                                GetEntryName(connection->GetId()));
        Remove(connection);
        delete connection;
    }
}

cConnection* cConnectionManager::CreateGameClient(int32_t flag, const char* name, cP2PBuffer* buffer,
                                                  const tUnitAddress& address) {
    tConnectionCreateInfo info;
    info.mHeap = GetHeap();
    info.mId = GetNextFreeId();
    // Kind 2 is the game kind. The call is virtual: with flag 1 the base class gives 2, while the
    // PC manager gives SOCKET_TYPE_VDP.
    info.mSocketType = GetSocketType(flag, 2);
    info.mSocketManager = mSocketManager;
    info.mContext = mContext;
    info.mEventBroadcaster = mEventBroadcaster;
    info.mEndPointPool = mEndPointPool;
    if (name != nullptr) std::snprintf(info.mName, sizeof(info.mName), "%s", name);
    info.mP2PBuffer = buffer;
    info.mAddress = address;
    cConnectionGameClient* connection = new (MAP_NETWORK, GetHeap(), MEM_PERM) cConnectionGameClient(info);
    if (connection == nullptr) return nullptr;
    // As with the other registries, a connection that was not registered would never be updated or
    // freed, so it is deleted at once.
    if (!Register(connection, name)) {
        delete connection;
        return nullptr;
    }
    return connection;
}

int32_t cConnectionManagerPC::GetSocketType(int32_t flag, int32_t kind) const {
    if (flag != 1) return 0;
    switch (kind) {
        case 0: return SOCKET_TYPE_INSECURE_STREAM;
        case 1: return SOCKET_TYPE_INSECURE_DGRAM;
        case 2: return SOCKET_TYPE_VDP;
        default: return 0;
    }
}
