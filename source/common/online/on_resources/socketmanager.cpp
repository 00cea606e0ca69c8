// The socket manager's creation, readiness poll, update and teardown.
#include "source/common/online/on_resources/socketmanager.h"

#include "library/systemlib/common/memory.h"
#include "platform/online/service.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_resources/hwsocket.h"
#include "source/common/online/on_resources/mocksocket.h"

// Builds sockets by type, keeps them in the inherited registry and walks that registry by index
// for polling, updating and deleting. A socket enters through CreateSocket and leaves by one of
// two ways: Update removes it once its state reads safe to delete and Close agrees, while
// DeleteAll, which the destructor also runs, removes it whatever its state. PollSockets stores
// readiness in the sockets themselves, so callers read flags there and not from the manager. The
// two select functions start as the real ones and can be replaced through SetSelects.
cSocketManager::cSocketManager(int32_t heap, int32_t capacity, int32_t idBase, void* context)
    : cNamedRegistry(heap, capacity, idBase, context),
      mContext(context),
      mPlatformSelect(online::NetSelect),
      mSystemSelect(sockets::Select) {}

cSocketManager::~cSocketManager() { DeleteAll(); }

// A null argument puts the real select back for that group, so neither pointer is ever null when
// PollGroup calls it.
void cSocketManager::SetSelects(tSelect platformSelect, tSelect systemSelect) {
    mPlatformSelect = platformSelect != nullptr ? platformSelect : online::NetSelect;
    mSystemSelect = systemSelect != nullptr ? systemSelect : sockets::Select;
}

void cSocketManager::DeleteEntry(int32_t index) {
    cOnlineResource* object = GetObjectAt(index);
    Remove(object);
    cSocket* socket = static_cast<cSocket*>(object);
    if (socket == nullptr) return;
    // The answer of Close is not waited for here, unlike in Update: the socket is deleted either
    // way.
    socket->Close();
    delete socket;
}

void cSocketManager::DeleteAll() {
    while (GetNumUsed() > 0) DeleteEntry(0);
}

void cSocketManager::Update(float seconds) {
    for (int32_t index = 0; index < GetNumUsed();) {
        cSocket* socket = static_cast<cSocket*>(GetObjectAt(index));
        if (socket == nullptr || socket->GetState() != cOnlineResource::STATE_SAFE_TO_DELETE) {
            // A socket in any state other than these two is neither updated nor deleted; it just
            // keeps its entry.
            if (socket != nullptr && socket->GetState() == cOnlineResource::STATE_SAFE_TO_USE) socket->Update(seconds);
            ++index;
            continue;
        }
        cOnlineLog::Get().Print("SockMan: deleting socket (%d - %s)\n", socket->GetId(),
                                GetEntryName(socket->GetId()));
        // A socket that refuses to close stays registered, so a later Update can ask it again.
        if (!socket->Close()) {
            ++index;
            continue;
        }
        // The next socket moves into this entry: it is examined next.
        Remove(socket);
        delete socket;
    }
}

cSocket* cSocketManager::CreateSocket(int32_t type, const char* name, const tNetSimRecord& simulation) {
    tSocketCreation creation;
    creation.mHeap = GetHeap();
    creation.mAllocationMode = 2;
    // The id is chosen before the socket exists because the constructor receives it inside the
    // creation record.
    creation.mId = GetNextFreeId();
    creation.mContext = mContext;
    creation.mManager = this;
    creation.mType = type;
    creation.mWindowSeconds = 5.0f;
    creation.mSimulation = simulation;
    cSocket* socket = nullptr;
    if (type == SOCKET_TYPE_INSECURE_STREAM || type == SOCKET_TYPE_INSECURE_DGRAM) {
        socket = new (MAP_NETWORK, GetHeap(), MEM_PERM) cHwSocket(creation);
    } else if (type == SOCKET_TYPE_MOCK) {
        socket = new (MAP_NETWORK, GetHeap(), MEM_PERM) cMockSocket(creation);
    } else {
        // The platform's own sockets come with the platform socket layer.
        cOnlineLog::Get().Print("SockMan: no platform socket for type %d yet\n", type);
        return nullptr;
    }
    if (socket == nullptr) return nullptr;
    // An unregistered socket would be unreachable for Update and DeleteAll, so it is deleted at
    // once and the caller gets null.
    if (!Register(socket, name != nullptr ? name : "")) {
        delete socket;
        return nullptr;
    }
    return socket;
}

void cSocketManager::CloseSocket(cSocket** socket) { SafeRelease(socket); }

bool cSocketManager::PollSockets() {
    if (GetNumUsed() == 0) return true;
    // Both groups are polled before the results are combined, so a failed platform select does not
    // keep the system sockets from being refreshed. Mock sockets (type 5) belong to neither group.
    const bool platform = PollGroup(SOCKET_TYPE_STREAM, SOCKET_TYPE_VDP, mPlatformSelect);
    const bool system = PollGroup(SOCKET_TYPE_INSECURE_STREAM, SOCKET_TYPE_INSECURE_DGRAM, mSystemSelect);
    return system ? platform : false;
}

// Works in two passes over the registry: the first gathers the distinct handles of the group, the
// second copies each handle's result into its sockets. Nothing is added or removed in between, so
// an index means the same socket in both.
bool cSocketManager::PollGroup(int32_t firstType, int32_t lastType, tSelect select) {
    // One entry stands for the read, write and error sets of a handle.
    sockets::tPollEntry entries[MAX_SELECT_HANDLES];
    // The entry of each of the first sockets of the registry (-1: none), so that the flags need no search.
    constexpr int32_t REMEMBERED = 256;
    // An int8_t is enough, since entry numbers run from 0 to 63 and -1 stands for none.
    int8_t entryOf[REMEMBERED];
    int32_t count = 0;
    const int32_t used = GetNumUsed();
    auto findEntry = [&entries, &count](int32_t handle) {
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].mSocket == handle) return i;
        return -1;
    };
    for (int32_t index = 0; index < used; ++index) {
        const cSocket* socket = static_cast<const cSocket*>(GetObjectAt(index));
        int32_t entry = -1;
        if (socket != nullptr && socket->GetType() >= firstType && socket->GetType() <= lastType) {
            const tSocketEndpoint* endpoint = socket->GetEndpointRecord();
            const int32_t handle = endpoint != nullptr ? endpoint->mHandle : 0;
            // 0 and the none handle stand for no system socket.
            if (handle > 0) {
                // Sockets sharing a handle share one entry: handles 12, 15, 12 give count 2 and
                // the entries 0, 1, 0.
                entry = findEntry(handle);
                if (entry < 0 && count < MAX_SELECT_HANDLES) {
                    entry = count++;
                    entries[entry] = sockets::tPollEntry();
                    entries[entry].mSocket = handle;
                    entries[entry].mWantRead = true;
                    entries[entry].mWantWrite = true;
                }
            }
        }
        // Sockets outside the group are recorded too, as -1, which keeps this array in step with
        // the registry index.
        if (index < REMEMBERED) entryOf[index] = static_cast<int8_t>(entry);
    }
    // With no handle to ask about, the flags of the group's sockets stay as they were.
    if (count == 0) return true;
    if (select(entries, count, 0) == -1) return false;
    for (int32_t index = 0; index < used; ++index) {
        cSocket* socket = static_cast<cSocket*>(GetObjectAt(index));
        if (socket == nullptr || socket->GetType() < firstType || socket->GetType() > lastType) continue;
        int32_t entry = -1;
        // From the 257th socket on, the entry is searched again by handle.
        if (index < REMEMBERED) {
            entry = entryOf[index];
        } else if (const tSocketEndpoint* endpoint = socket->GetEndpointRecord()) {
            entry = endpoint->mHandle > 0 ? findEntry(endpoint->mHandle) : -1;
        }
        // A socket of the group without an entry ends up with no flags set, which clears what an
        // earlier poll left.
        uint32_t flags = 0;
        if (entry >= 0) {
            const sockets::tPollEntry& polled = entries[entry];
            // A failure hides readiness: the socket then shows the error flag alone, even if the
            // select also marked it readable or writable.
            if (polled.mFailed)
                flags = cSocket::FLAG_ERROR;
            else
                flags = (polled.mWritable ? cSocket::FLAG_WRITABLE : 0u) | (polled.mReadable ? cSocket::FLAG_READABLE : 0u);
        }
        socket->SetReadinessFlags(flags);
    }
    return true;
}
