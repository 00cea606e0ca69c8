// The named registry every manager of the online side is built on: up to its capacity of entries
// {id, object, name}, ids handed out from a base, the used entries always the first ones, and a text
// dump of the table.
#pragma once

#include <cstdint>

class cOnlineResource;

class cNamedRegistry {
public:
    static constexpr int32_t NAME_SIZE = 32;  // 31 characters and the terminator
    static constexpr int32_t DUMP_SIZE = 1024;

    struct tEntry {
        int32_t mId = -1;
        cOnlineResource* mObject = nullptr;
        char mName[NAME_SIZE] = "Unused";
    };

    // The entries come from the heap; when they cannot be had the registry holds none.
    cNamedRegistry(int32_t heap, int32_t capacity, int32_t idBase, void* owner);
    virtual ~cNamedRegistry();
    cNamedRegistry(const cNamedRegistry&) = delete;
    cNamedRegistry& operator=(const cNamedRegistry&) = delete;

    virtual bool IsReady() const = 0;
    virtual void DeleteAll() = 0;
    virtual void Update() = 0;
    // "base id:%d, max resources:%d, num used:%d\r\n", then "\t<%d, %s>\r\n" for every entry, appended to
    // what the buffer holds and cut at its size.
    virtual void Dump(char* buffer, int32_t size) const;

    cOnlineResource* Find(int32_t id) const;
    // The object of the used entry at the index; none past the used entries.
    cOnlineResource* GetObjectAt(int32_t index) const;
    // The name of the entry holding the id; "" when none does.
    const char* GetEntryName(int32_t id) const;
    // From the base on, the first id no used entry holds, trying at most capacity ids; an id past the
    // range is logged with the table and returned all the same.
    int32_t GetNextFreeId() const;
    // Enters the object under its id and the name (cut at 31 characters). A full registry refuses it,
    // logged with the table: false, and the object is not registered.
    bool Register(cOnlineResource* object, const char* name);
    // Takes the object's entry out and moves the later entries down; nothing for an object not held.
    void Remove(cOnlineResource* object);

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetIdBase() const { return mIdBase; }
    int32_t GetNumUsed() const { return mNumUsed; }
    void* GetOwner() const { return mOwner; }
    int32_t GetHeap() const { return mHeap; }

private:
    // Ids at or past the end of the range are logged with the table; ids below the base are not checked.
    void CheckBounds(int32_t id) const;
    void LogTable(const char* headline) const;

    int32_t mHeap;
    int32_t mCapacity;
    int32_t mIdBase;
    void* mOwner;
    int32_t mNumUsed = 0;
    tEntry* mEntries = nullptr;
};
