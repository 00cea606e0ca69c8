// The base of every managed object of the online side (timers now; sockets, connections, traffic and
// data buffers join it): its state, its id in its manager's registry, the manager's owner as its
// context, and the object's log lines.
#pragma once

#include <cstdint>

class cOnlineResource {
public:
    enum eResourceState : int32_t {
        STATE_SAFE_TO_USE = 0,
        STATE_UNSAFE_TO_USE = 1,
        STATE_MARKED_FOR_DEATH = 2,
        STATE_SAFE_TO_DELETE = 3,
    };
    static constexpr int32_t DESCRIPTION_SIZE = 128;

    cOnlineResource(int32_t id, void* context) : mId(id), mContext(context) {}
    virtual ~cOnlineResource() = default;
    cOnlineResource(const cOnlineResource&) = delete;
    cOnlineResource& operator=(const cOnlineResource&) = delete;

    virtual int32_t GetResourceKind() const = 0;
    // A short tag for the object's log lines, into size bytes: "(Resource %d)" with the id.
    virtual void Describe(char* text, int32_t size) const;
    virtual int32_t GetId() const { return mId; }
    // Gives the object back: its manager deletes it at its next update.
    virtual void Release() { SetState(STATE_SAFE_TO_DELETE); }
    virtual void* GetContext() const { return mContext; }

    int32_t GetState() const { return mState; }
    // "Safe To Use", "Unsafe To Use", "Marked For Death", "Safe To Delete"; "Unknown" for another value.
    static const char* GetStateName(int32_t state);

    // The object's lines: its description, then the message. The levelled form drops levels above 5.
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void LogLevel(int32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

protected:
    // Every change is logged with both states' names.
    void SetState(int32_t state);

private:
    int32_t mState = STATE_SAFE_TO_USE;
    int32_t mId;
    void* mContext;
};

// Gives the object back and clears the holder's pointer; nothing when it holds none.
template <typename tResource>
void SafeRelease(tResource** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    tResource* object = *holder;
    *holder = nullptr;
    object->Release();
}
