// The save-file back end: the one object through which save files reach the disk. It keeps one
// container buffer (a protected checksum, the version, the payload, the protected checksum again),
// lists the saves of a kind, reads and verifies one, and writes one; each operation is started by a
// call and advanced by Update once a frame, publishing a status word (operation << 16 | result).
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/timer.h"

// Told of every status word an Update step publishes.
class cSaveDeviceListener {
public:
    virtual ~cSaveDeviceListener() = default;
    virtual void OnSaveDeviceStatus(uint32_t status) = 0;
};

struct tSaveDeviceData;

class cSaveDevice {
public:
    // Operation codes (high half of the status word) and results (low half).
    static constexpr uint32_t OP_SELECT = 2;
    static constexpr uint32_t OP_ENUMERATE = 4;
    static constexpr uint32_t OP_READ = 5;
    static constexpr uint32_t OP_FINISH_WRITE = 6;
    static constexpr uint32_t OP_WRITE = 7;
    static constexpr uint32_t RESULT_DONE = 0;
    static constexpr uint32_t RESULT_IN_PROGRESS = 1;
    static constexpr uint32_t RESULT_REFUSED = 2;
    static constexpr uint32_t RESULT_FAILED = 3;
    static constexpr uint32_t RESULT_DISK_FULL = 5;
    static constexpr uint32_t Status(uint32_t operation, uint32_t result) { return (operation << 16) | result; }

    static constexpr int32_t VERSION = 109;
    static constexpr int32_t MAX_FOUND_FILES = 4;
    static constexpr int32_t PATH_LENGTH = 260;
    static constexpr int32_t EXTENSION_LENGTH = 16;
    static constexpr int32_t MAX_ENTRY_LENGTH = 255;
    static constexpr int32_t ENTERED_TEXT_LENGTH = 256;
    // The payload the front end uses: its sections and three game slots.
    static constexpr int32_t FRONT_END_PAYLOAD_SIZE = 303000;
    // No payload of the game comes near this; a larger request is a caller's fault.
    static constexpr int32_t MAX_PAYLOAD_SIZE = 16 * 1024 * 1024;

    // The three save kinds: their extension, file name and display name texts (front-end string ids
    // 31900 + kind, 31903 + kind and 31906 + kind).
    static constexpr int32_t NUM_SAVE_KINDS = 3;
    static constexpr int32_t FIRST_SAVE_STRING_ID = 31900;
    static const char* GetSaveKindString(int32_t stringId);  // null for an id outside 31900..31908

    static void Create();  // a second call does nothing
    static void Destroy();

    // The root computed at process start-up (the documents folder's game folder, or "saves/").
    static void SetRootFolder(const char* root);
    static const char* GetSaveFolder();

    static void SetListener(cSaveDeviceListener* listener);  // not owned; null clears
    // The heap the container buffers come from (the front end's once it exists; 0 before).
    static void SetBufferHeap(int32_t heap);
    // Rebuilds and creates the save folder; a system error code when a folder can neither be made nor
    // already exists (the previous folder is kept), else a positive value.
    static int32_t CreateSaveFolder();
    static bool SelectDevice();
    static bool BeginEnumerate(uint8_t ignored, const char* extension);
    static bool BeginRead(const char* fileName);
    static bool BeginWrite(const char* fileName);
    static uint32_t Update();
    static uint32_t GetStatus();

    static void AllocateBuffer(int32_t payloadSize);
    static void FreeBuffers();
    static void ClearBuffer();
    static uint8_t* GetPayload(int32_t offset);  // null without a buffer or past the payload
    static int32_t GetPayloadSize();             // 0 without a buffer
    static int32_t GetProtectedSize();           // N, 0 until a buffer is allocated
    static int32_t GetFileCount();
    static const char* GetFoundName(int32_t index);  // null out of range
    static bool IsLoadVerified();
    static bool GetLoadProtectionFlag();
    static void ClearLoadFlags();
    static const char* GetEnteredText();
    static void SetEnteredText(const char* text);

    virtual ~cSaveDevice();

private:
    cSaveDevice();
    void Publish(uint32_t status);
    void List();
    void Verify();
    void StartWrite();
    void FinishWrite();

    static cSaveDevice* mInstance;
    uint32_t mStatus = 0;
    uint32_t mPending = 0;
    int32_t mMaxEntryLength = MAX_ENTRY_LENGTH;
    cTimeStamp mTimeStamp;
    tSaveDeviceData* mData = nullptr;
    cSaveDeviceListener* mListener = nullptr;
};
