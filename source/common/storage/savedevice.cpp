// The save-file back end. A write never touches the existing save until the new file is complete:
// the container goes to a temporary file beside it, is flushed, and is renamed over the old one, so a
// failure at any point leaves the previous save as it was.
#include "source/common/storage/savedevice.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "platform/files/files.h"
#include "platform/kernel/kernel.h"
#include "platform/online/protect.h"
#include "platform/shell/shell.h"

namespace {

// Begin calls record one pending operation in the single device instance, and Update, called once
// a frame, carries out its next step and passes the resulting status to the listener. BeginRead
// loads the whole container at once and leaves the checking to Verify; BeginWrite seals the
// container in memory, StartWrite issues the write and FinishWrite completes it on a later Update.
// Create and AllocateBuffer must come before a read or write, and the payload must be filled
// before BeginWrite. There is one pending slot and one buffer, so let an operation finish before
// beginning another.
constexpr int32_t PATH_LENGTH = cSaveDevice::PATH_LENGTH;
// Room for a path once its bytes above 0x7F take two bytes each.
constexpr int32_t ENCODED_PATH_LENGTH = PATH_LENGTH * 2;
// Appended to the complete path, which keeps the temporary file in the save's own folder. A
// leftover such as "gravemarch2.sav.tmp" fails the exact name comparison in List.
constexpr const char* TEMPORARY_SUFFIX = ".tmp";

// The kinds' texts the string table answers; these stand in for a text the tables do not hold, and for an
// extension or file name that is not a plain file name (a downloaded table must not steer where saves go).
constexpr const char* SAVE_KIND_STRINGS[cSaveDevice::NUM_SAVE_KINDS * 3] = {"sav",
                                                                            "gss",
                                                                            "prf",  // extensions
                                                                            "gravemarch2.sav",
                                                                            "gameshow.gss",
                                                                            "profile.prf",  // file names
                                                                            "Story Save",
                                                                            "Game Show Save",
                                                                            "Player Profile"};  // display names

// These settings live outside the instance, so they can be set before Create and survive Destroy.
// gSaveRoot is only the starting point; gSaveFolder is what reads, writes and listings use, and it
// changes in CreateSaveFolder.
char gSaveRoot[PATH_LENGTH] = "saves/";
char gSaveFolder[PATH_LENGTH] = "saves/";
char gEnteredText[cSaveDevice::ENTERED_TEXT_LENGTH] = {};
int32_t gBufferHeap = 0;

// Every path byte keeps its code point: bytes 0x80..0xFF become the two-byte form of U+0080..U+00FF.
// The read, the write, the folders and the listing all use this one mapping. False when it does not fit.
bool EncodePath(const char* path, char* encoded, size_t size) {
    // Byte 0xE9, for example, becomes 0xC3 0xA9: the top two bits go into the first byte and the
    // low six into the second.
    size_t used = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p != 0; ++p) {
        const size_t need = *p < 0x80 ? 1 : 2;
        // Using >= keeps one byte free for the terminator. A path that does not fit is refused
        // rather than cut short, because a shortened path would name another file.
        if (used + need >= size) return false;
        if (*p < 0x80) {
            encoded[used++] = char(*p);
        } else {
            encoded[used++] = char(0xC0 | (*p >> 6));
            encoded[used++] = char(0x80 | (*p & 0x3F));
        }
    }
    encoded[used] = '\0';
    return true;
}

// A listed name back to one byte per character: the low byte of each character's code point.
void DecodeName(const char* name, char* decoded, size_t size) {
    size_t used = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    while (*p != 0 && used + 1 < size) {
        uint32_t code = *p++;
        if (code >= 0xC0) {
            // The lead byte gives the number of continuation bytes, and 0x3F >> more keeps just
            // its payload bits: 0x1F, 0x0F or 0x07. For 0xC3 0xA9 that is 3, then (3 << 6) | 0x29
            // = 0xE9, which undoes EncodePath.
            const int32_t more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : 1;
            code &= 0x3F >> more;
            // The continuation test also stops at the terminator, so a sequence cut off at the end
            // of the name does not read beyond it.
            for (int32_t i = 0; i < more && (*p & 0xC0) == 0x80; ++i) code = (code << 6) | (*p++ & 0x3F);
        }
        decoded[used++] = char(code & 0xFF);
    }
    decoded[used] = '\0';
}

// A user name becomes one folder name: anything but letters, digits, spaces, '-', '_' and bytes above
// 0x7F is replaced, so no name can leave the save folder or name a special entry.
void SanitiseUserName(const char* name, char* safe, size_t size) {
    // Each input byte gives one output byte, so "a/b.c" becomes "a_b_c" and ".." becomes "__". A
    // name too long for the buffer is cut to size - 1 bytes.
    size_t used = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0 && used + 1 < size; ++p) {
        const bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                           *p == ' ' || *p == '-' || *p == '_' || *p >= 0x80;
        safe[used++] = plain ? char(*p) : '_';
    }
    safe[used] = '\0';
}

uint32_t MakeFolder(const char* path) {
    char encoded[ENCODED_PATH_LENGTH];
    if (!EncodePath(path, encoded, sizeof(encoded))) return files::ERROR_FILENAME_TOO_LONG;
    return shell::CreateFolder(encoded);
}

// The folder must end in its own separator, since none is inserted here, and out must hold
// PATH_LENGTH bytes. snprintf returns the length the full text needs, so a result of PATH_LENGTH
// or more means the path was cut and is rejected.
bool JoinPath(char* out, const char* folder, const char* name) {
    const int written = std::snprintf(out, PATH_LENGTH, "%s%s", folder, name);
    return written > 0 && written < PATH_LENGTH;
}

// Assembles the word lowest byte first whatever the machine's byte order, matching WriteWord.
// Version 109 is stored as 6D 00 00 00.
uint32_t ReadWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void WriteWord(uint8_t* bytes, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

}  // namespace

struct tSaveDeviceData {
    files::cFile* mFile = nullptr;
    char mPath[PATH_LENGTH] = {};
    // The longest mPath has 259 characters; with the four of the suffix and the terminator that
    // makes 264 bytes, within the 268 here.
    char mTemporaryPath[PATH_LENGTH + 8] = {};
    uint8_t* mBuffer = nullptr;
    int32_t mTotal = 0;
    // Receives the protected checksum before BeginWrite copies it to both ends of mBuffer. It
    // holds mProtectedSize bytes.
    uint8_t* mChecksumCopy = nullptr;
    int32_t mProtectedSize = 0;
    // The write in flight: set by its completion, which runs on this thread.
    bool mWriteInFlight = false;
    bool mWriteDone = false;
    uint32_t mWriteError = 0;
    uint32_t mWriteBytes = 0;
    char mFoundNames[cSaveDevice::MAX_FOUND_FILES][PATH_LENGTH] = {};
    int32_t mFoundCount = 0;
    char mExtension[cSaveDevice::EXTENSION_LENGTH] = {};
    uint8_t mLoadVerified = 0;
    uint8_t mLoadProtectionFlag = 0;
    int32_t mVersion = cSaveDevice::VERSION;
    uint8_t mVersionMatches = 0;
};

cSaveDevice* cSaveDevice::mInstance = nullptr;

namespace {

// Records the outcome and nothing more; closing, flushing and renaming are left to FinishWrite.
// The context is the device's data block, which therefore has to outlive the write.
void WriteCompleted(uint32_t error, uint32_t bytes, void* context) {
    tSaveDeviceData* data = static_cast<tSaveDeviceData*>(context);
    data->mWriteError = error;
    data->mWriteBytes = bytes;
    data->mWriteDone = true;
}

// Runs the write's completion, which the file layer has queued to this thread.
void WaitForWrite(tSaveDeviceData* data) {
    while (data->mWriteInFlight && !data->mWriteDone) kernel::Sleep(0, true);
}

void DiscardTemporary(tSaveDeviceData* data) {
    char encoded[ENCODED_PATH_LENGTH];
    if (EncodePath(data->mTemporaryPath, encoded, sizeof(encoded))) files::DeleteFile(encoded);
}

// Separates a full disk from other errors, which are all reported as refused: 0x70005 for a full
// disk, 0x70002 for the rest.
uint32_t WriteFailureStatus(uint32_t error) {
    return cSaveDevice::Status(cSaveDevice::OP_WRITE, error == files::ERROR_DISK_FULL ? cSaveDevice::RESULT_DISK_FULL
                                                                                      : cSaveDevice::RESULT_REFUSED);
}

}  // namespace

cSaveDevice::cSaveDevice() { mData = new (MAP_MISC, 0, MEM_PERM) tSaveDeviceData; }

cSaveDevice::~cSaveDevice() {
    if (mData == nullptr) return;
    // The wait comes first because the pending write still uses the file and the data block. If
    // mWriteInFlight is still set afterwards, FinishWrite never ran, so the temporary file is
    // closed and then deleted.
    WaitForWrite(mData);
    if (mData->mFile != nullptr) files::Close(mData->mFile);
    if (mData->mWriteInFlight) DiscardTemporary(mData);
    delete mData;
}

void cSaveDevice::Create() {
    if (mInstance != nullptr) return;
    mInstance = new (MAP_MISC, 0, MEM_PERM) cSaveDevice;
}

void cSaveDevice::Destroy() {
    if (mInstance == nullptr) return;
    // FreeBuffers finds the buffers through mInstance, so it has to run before the pointer is
    // cleared.
    FreeBuffers();
    delete mInstance;
    mInstance = nullptr;
}

namespace {

// Letters, digits, "_", "-" and ".", not starting with "." and at most 63 characters.
bool IsPlainFileName(const char* text) {
    if (text == nullptr || text[0] == '\0' || text[0] == '.') return false;
    size_t length = 0;
    for (const char* c = text; *c != '\0'; ++c, ++length) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '-' || *c == '.';
        if (!plain || length >= 63) return false;
    }
    return true;
}

}  // namespace

const char* cSaveDevice::GetSaveKindString(int32_t stringId) {
    // The table is three groups of three: extensions, file names, display names. Id 31904 gives
    // index 4, the file name of kind 1, "gameshow.gss".
    const int32_t index = stringId - FIRST_SAVE_STRING_ID;
    if (index < 0 || index >= NUM_SAVE_KINDS * 3) return nullptr;
    const char* text = cFEStringTable::GetString(stringId);
    const bool held = std::strcmp(text, cFEStringTable::NO_TEXT) != 0;
    const bool isDisplayName = index >= NUM_SAVE_KINDS * 2;
    // Extensions and file names must pass the plain-name check because they are compared with
    // names on disk and can become part of paths. Display names are exempt, so they may contain
    // spaces and other characters.
    return held && (isDisplayName || IsPlainFileName(text)) ? text : SAVE_KIND_STRINGS[index];
}

void cSaveDevice::SetRootFolder(const char* root) {
    // The root needs a trailing separator, because CreateSaveFolder appends "saves\" directly to
    // it. The new root has no effect on gSaveFolder until CreateSaveFolder runs again.
    SafeStrCopy(gSaveRoot, (root != nullptr && root[0] != '\0') ? root : "saves/", sizeof(gSaveRoot));
}

const char* cSaveDevice::GetSaveFolder() { return gSaveFolder; }

void cSaveDevice::SetBufferHeap(int32_t heap) { gBufferHeap = heap > 0 ? heap : 0; }

void cSaveDevice::SetListener(cSaveDeviceListener* listener) {
    // Without an instance the listener is dropped, so call this after Create.
    if (mInstance != nullptr) mInstance->mListener = listener;
}

int32_t cSaveDevice::CreateSaveFolder() {
    char folder[PATH_LENGTH];
    if (!JoinPath(folder, gSaveRoot, "saves\\")) return int32_t(files::ERROR_FILENAME_TOO_LONG);
    uint32_t error = MakeFolder(folder);
    if (error != 0 && error != shell::ERROR_ALREADY_EXISTS) return int32_t(error);
    // The shared folder takes effect before the user's own folder is tried. With nobody signed in,
    // or if a later step fails, saves go straight into it.
    SafeStrCopy(gSaveFolder, folder, sizeof(gSaveFolder));

    char name[online::MAX_USER_NAME] = {};
    if (!online::IsUserSignedIn(0) || !online::GetUserName(0, name, sizeof(name))) return 1;
    name[sizeof(name) - 1] = '\0';
    char safeName[online::MAX_USER_NAME];
    SanitiseUserName(name, safeName, sizeof(safeName));
    // An empty name would only add a second separator to the shared folder, so that folder is kept
    // as it is.
    if (safeName[0] == '\0') return 1;
    char userFolder[PATH_LENGTH];
    const int written = std::snprintf(userFolder, sizeof(userFolder), "%s%s\\", folder, safeName);
    if (written <= 0 || written >= PATH_LENGTH) return int32_t(files::ERROR_FILENAME_TOO_LONG);
    error = MakeFolder(userFolder);
    if (error != 0 && error != shell::ERROR_ALREADY_EXISTS) return int32_t(error);
    SafeStrCopy(gSaveFolder, userFolder, sizeof(gSaveFolder));
    return 1;
}

bool cSaveDevice::SelectDevice() {
    dbAssert(mInstance != nullptr);
    if (mInstance == nullptr) return false;
    mInstance->mStatus = Status(OP_SELECT, RESULT_IN_PROGRESS);
    // Selecting has no work of its own; the next Update reports it done. The in-progress status is
    // stored without telling the listener, as in the other Begin calls.
    mInstance->mPending = OP_SELECT << 16;
    return true;
}

bool cSaveDevice::BeginEnumerate(uint8_t, const char* extension) {
    dbAssert(mInstance != nullptr && extension != nullptr);
    if (mInstance == nullptr || extension == nullptr) return false;
    mInstance->mStatus = Status(OP_ENUMERATE, RESULT_IN_PROGRESS);
    mInstance->mPending = OP_ENUMERATE << 16;
    // The result is ignored on purpose of the flow: if the folder is missing, List finds nothing
    // and still reports done with a count of zero.
    MakeFolder(gSaveFolder);
    // Copied because List runs in a later Update, when the caller's string may be gone.
    SafeStrCopy(mInstance->mData->mExtension, extension, sizeof(mInstance->mData->mExtension));
    return true;
}

bool cSaveDevice::BeginRead(const char* fileName) {
    dbAssert(mInstance != nullptr && fileName != nullptr);
    if (mInstance == nullptr || fileName == nullptr) return false;
    cSaveDevice& device = *mInstance;
    tSaveDeviceData& data = *device.mData;
    device.mStatus = Status(OP_READ, RESULT_IN_PROGRESS);
    device.mPending = OP_READ << 16;
    data.mLoadVerified = 0;
    char encoded[ENCODED_PATH_LENGTH];
    files::tFileInfo info = {};
    std::FILE* file = nullptr;
    bool read = false;
    // The file must be exactly mTotal bytes, so AllocateBuffer has to be called first with the
    // payload size the save was written with. The size is compared before opening, so a file of
    // another size leaves the buffer as it was.
    if (data.mBuffer != nullptr && JoinPath(data.mPath, gSaveFolder, fileName) &&
        EncodePath(data.mPath, encoded, sizeof(encoded)) && files::GetInfo(encoded, &info) && !info.mIsDirectory &&
        info.mSize == uint64_t(data.mTotal) && (file = files::OpenStream(encoded, "rb")) != nullptr) {
        // The whole container in one read; a file that changed size since it was measured fails.
        read = std::fread(data.mBuffer, 1, size_t(data.mTotal), file) == size_t(data.mTotal) && std::fgetc(file) == EOF;
    }
    if (file != nullptr) std::fclose(file);
    if (!read) {
        // This failure is returned and stored in the status, but the listener is not called, since
        // no Update step publishes it.
        device.mStatus = Status(OP_READ, RESULT_FAILED);
        device.mPending = 0;
        return false;
    }
    return true;
}

bool cSaveDevice::BeginWrite(const char* fileName) {
    dbAssert(mInstance != nullptr && fileName != nullptr);
    if (mInstance == nullptr || fileName == nullptr) return false;
    cSaveDevice& device = *mInstance;
    tSaveDeviceData& data = *device.mData;
    dbAssert(!data.mWriteInFlight);
    device.mStatus = Status(OP_WRITE, RESULT_IN_PROGRESS);
    device.mPending = OP_WRITE << 16;
    MakeFolder(gSaveFolder);
    if (data.mBuffer == nullptr || data.mWriteInFlight || !JoinPath(data.mPath, gSaveFolder, fileName)) {
        device.mStatus = Status(OP_WRITE, RESULT_REFUSED);
        device.mPending = 0;
        return false;
    }
    const int32_t n = data.mProtectedSize;
    // The version goes in before the checksum is computed, because the checksum covers it. The
    // range starts after the first protected copy and stops before the last: with n = 100 and a
    // payload of 1000, mTotal is 1204 and 1004 bytes are covered.
    WriteWord(data.mBuffer + n, uint32_t(data.mVersion));
    const uint32_t checksum = HashDataCrc(data.mBuffer + n, size_t(data.mTotal - 2 * n));
    online::tSigninInfo signin = {};
    // The flag is 0 only when the sign-in information can be read and its state is exactly 1. On
    // loading, Verify turns a clear bit 0 into a protection flag of 1.
    const uint32_t flags = (!online::GetSigninInfo(0, 1, &signin) || signin.mSigninState != 1) ? 1u : 0u;
    uint8_t value[4];
    WriteWord(value, checksum);
    size_t made = 0;
    // The result must be exactly n bytes, because both copies sit at fixed offsets worked out from
    // the size AllocateBuffer obtained.
    if (!online::ProtectData(flags, value, sizeof(value), data.mChecksumCopy, size_t(n), &made) || made != size_t(n)) {
        dbLog("Save: the checksum could not be protected\n");
        device.mStatus = Status(OP_WRITE, RESULT_REFUSED);
        device.mPending = 0;
        return false;
    }
    // The container is now sealed. Changing the payload between here and the write's completion
    // would leave it out of step with its checksum, and the save would fail verification when
    // read.
    std::memcpy(data.mBuffer, data.mChecksumCopy, size_t(n));
    std::memcpy(data.mBuffer + data.mTotal - n, data.mChecksumCopy, size_t(n));
    return true;
}

uint32_t cSaveDevice::GetStatus() { return mInstance != nullptr ? mInstance->mStatus : 0; }

void cSaveDevice::Publish(uint32_t status) {
    // The status is stored before the listener is called, so GetStatus already agrees inside the
    // callback. Update reads the instance again afterwards, so a listener must not destroy the
    // device from there.
    mStatus = status;
    if (mListener != nullptr) mListener->OnSaveDeviceStatus(status);
}

uint32_t cSaveDevice::Update() {
    dbAssert(mInstance != nullptr);
    if (mInstance == nullptr) return 0;
    cSaveDevice& device = *mInstance;
    // Each call runs at most one step, so a write needs at least two: StartWrite, then
    // FinishWrite. With nothing pending, the last status is returned again.
    switch (device.mPending >> 16) {
        case OP_SELECT:
            device.mPending = 0;
            device.Publish(Status(OP_SELECT, RESULT_DONE));
            break;
        case OP_ENUMERATE: device.List(); break;
        case OP_READ: device.Verify(); break;
        case OP_WRITE: device.StartWrite(); break;
        case OP_FINISH_WRITE: device.FinishWrite(); break;
        default: break;
    }
    return device.mStatus;
}

void cSaveDevice::List() {
    tSaveDeviceData& data = *mData;
    data.mFoundCount = 0;
    char pattern[PATH_LENGTH];
    char encoded[ENCODED_PATH_LENGTH];
    const int written = std::snprintf(pattern, sizeof(pattern), "%s*.%s", gSaveFolder, data.mExtension);
    files::cFind* find = nullptr;
    files::tFindData found = {};
    if (written > 0 && written < PATH_LENGTH && EncodePath(pattern, encoded, sizeof(encoded)))
        find = files::FindFirst(encoded, &found);
    for (bool more = find != nullptr; more && data.mFoundCount < MAX_FOUND_FILES;
         more = files::FindNext(find, &found)) {
        if (found.mIsDirectory) continue;
        // The name is decoded into the next free slot but counts only once mFoundCount moves on; a
        // name that does not match is overwritten by the next one. With the built-in texts, "sav"
        // accepts "gravemarch2.sav" and no other .sav file.
        char* slot = data.mFoundNames[data.mFoundCount];
        DecodeName(found.mName, slot, PATH_LENGTH);
        for (int32_t kind = 0; kind < NUM_SAVE_KINDS; ++kind) {
            if (std::strcmp(data.mExtension, GetSaveKindString(FIRST_SAVE_STRING_ID + kind)) == 0 &&
                std::strcmp(slot, GetSaveKindString(FIRST_SAVE_STRING_ID + NUM_SAVE_KINDS + kind)) == 0) {
                ++data.mFoundCount;
                // Leaving the loop at the first match keeps one file from being counted twice if
                // two kinds share the same texts.
                break;
            }
        }
    }
    if (find != nullptr) files::FindClose(find);
    if (data.mFile != nullptr) {
        files::Close(data.mFile);
        data.mFile = nullptr;
    }
    // Cleared before publishing, so an operation the listener begins from its callback is not
    // wiped out.
    mPending = 0;
    Publish(Status(OP_ENUMERATE, RESULT_DONE));
}

// Checks the container BeginRead left in the buffer, which must still be allocated. A failed check
// does not clear the payload, so callers should consult IsLoadVerified before using it.
void cSaveDevice::Verify() {
    tSaveDeviceData& data = *mData;
    const int32_t n = data.mProtectedSize;
    data.mVersionMatches = int32_t(ReadWord(data.mBuffer + n)) == data.mVersion;
    uint32_t copies[2] = {0, 0};
    bool unprotected[2] = {false, false};
    data.mLoadProtectionFlag = 0;
    const uint8_t* sources[2] = {data.mBuffer, data.mBuffer + data.mTotal - n};
    for (int32_t i = 0; i < 2; ++i) {
        uint8_t value[4];
        uint32_t flags = 0;
        unprotected[i] = online::UnprotectData(sources[i], size_t(n), value, sizeof(value), &flags);
        if (!unprotected[i]) continue;
        copies[i] = ReadWord(value);
        // If both copies can be unprotected, the flag comes from the second; if neither can, it
        // stays 0.
        data.mLoadProtectionFlag = (flags & 1u) == 0 ? 1 : 0;
    }
    const uint32_t checksum = HashDataCrc(data.mBuffer + n, size_t(data.mTotal - 2 * n));
    // A copy that cannot be unprotected counts as 0; it must not pass merely because the data's
    // checksum happens to be 0.
    const bool good =
        unprotected[0] && unprotected[1] && checksum == copies[0] && checksum == copies[1] && data.mVersionMatches;
    data.mLoadVerified = good ? 1 : 0;
    if (!good) dbLog("Save: \"%s\" failed verification\n", data.mPath);
    mPending = 0;
    Publish(Status(OP_READ, good ? RESULT_DONE : RESULT_FAILED));
}

void cSaveDevice::StartWrite() {
    tSaveDeviceData& data = *mData;
    mPending = 0;
    char encoded[ENCODED_PATH_LENGTH];
    const int written =
        std::snprintf(data.mTemporaryPath, sizeof(data.mTemporaryPath), "%s%s", data.mPath, TEMPORARY_SUFFIX);
    // The suffix itself fits, but a path with many bytes above 0x7F can still exceed the encoded
    // buffer. The failure is published as refused.
    if (written <= 0 || size_t(written) >= sizeof(data.mTemporaryPath) ||
        !EncodePath(data.mTemporaryPath, encoded, sizeof(encoded))) {
        Publish(WriteFailureStatus(files::ERROR_FILENAME_TOO_LONG));
        return;
    }
    uint32_t error = 0;
    data.mFile = files::Open(encoded, files::OPEN_WRITE, &error);
    if (data.mFile == nullptr) {
        dbLog("Save: \"%s\" could not be created (%u)\n", data.mTemporaryPath, error);
        Publish(WriteFailureStatus(error));
        return;
    }
    // Both flags are set before the call, since resetting mWriteDone after it could erase a
    // completion that had already arrived.
    data.mWriteInFlight = true;
    data.mWriteDone = false;
    if (!files::WriteAt(data.mFile, 0, data.mBuffer, uint32_t(data.mTotal), WriteCompleted, &data, &error)) {
        // Cleared because a refused write brings no completion to wait for; left set, it would
        // keep WaitForWrite looping forever.
        data.mWriteInFlight = false;
        files::Close(data.mFile);
        data.mFile = nullptr;
        DiscardTemporary(&data);
        dbLog("Save: the write of \"%s\" was refused (%u)\n", data.mTemporaryPath, error);
        Publish(WriteFailureStatus(error));
        return;
    }
    // Set before publishing so that the next Update goes to FinishWrite. From here the status
    // carries OP_FINISH_WRITE, not OP_WRITE.
    mPending = OP_FINISH_WRITE << 16;
    Publish(Status(OP_FINISH_WRITE, RESULT_IN_PROGRESS));
}

void cSaveDevice::FinishWrite() {
    tSaveDeviceData& data = *mData;
    // Completions run in this thread's alertable waits; one that has not come yet is seen next frame.
    kernel::Sleep(0, true);
    // mPending is left alone, so the next Update comes back here.
    if (!data.mWriteDone) return;
    data.mWriteInFlight = false;
    mPending = 0;
    uint32_t error = data.mWriteError;
    // A write that reports success but stored fewer bytes than the container holds is treated as a
    // full disk.
    if (error == 0 && data.mWriteBytes != uint32_t(data.mTotal)) error = files::ERROR_DISK_FULL;
    // The flush precedes the rename so that the save's name is not given to data still waiting to
    // reach the disk. The file is closed whether or not the flush succeeded.
    if (error == 0) files::FlushFile(data.mFile, &error);
    files::Close(data.mFile);
    data.mFile = nullptr;
    char from[ENCODED_PATH_LENGTH];
    char to[ENCODED_PATH_LENGTH];
    if (error == 0 && (!EncodePath(data.mTemporaryPath, from, sizeof(from)) || !EncodePath(data.mPath, to, sizeof(to))))
        error = files::ERROR_FILENAME_TOO_LONG;
    if (error == 0) files::ReplaceFile(from, to, &error);
    if (error != 0) {
        // The previous save is untouched: only the temporary file goes.
        DiscardTemporary(&data);
        dbLog("Save: writing \"%s\" failed (%u); the previous save is kept\n", data.mPath, error);
        // Failure is published under OP_WRITE while success below uses OP_FINISH_WRITE, so a
        // listener has to handle both codes.
        Publish(WriteFailureStatus(error));
        return;
    }
    Publish(Status(OP_FINISH_WRITE, RESULT_DONE));
}

// Returns nothing, so callers learn of a failure from GetPayload returning null. An existing
// buffer is released first, and pointers obtained from GetPayload become invalid.
void cSaveDevice::AllocateBuffer(int32_t payloadSize) {
    dbAssert(mInstance != nullptr && payloadSize >= 0 && payloadSize <= MAX_PAYLOAD_SIZE);
    if (mInstance == nullptr || payloadSize < 0 || payloadSize > MAX_PAYLOAD_SIZE) return;
    FreeBuffers();
    tSaveDeviceData& data = *mInstance->mData;
    size_t n = 0;
    // With no output buffer this call only asks how large the protected form of a four-byte
    // checksum is.
    online::ProtectData(0, nullptr, 4, nullptr, 0, &n);
    // The front end's heap takes both: the primary heap refuses lasting blocks while a level plays.
    data.mChecksumCopy = static_cast<uint8_t*>(operator new[](n, MAP_AI, gBufferHeap, MEM_PERM, 128));
    // Two protected copies, the four-byte version and the payload: with n = 100, a payload of
    // 303000 needs 303204 bytes.
    const size_t total = size_t(payloadSize) + 2 * n + 4;
    data.mBuffer = static_cast<uint8_t*>(operator new[](total, MAP_FE, gBufferHeap, MEM_PERM, 128));
    if (data.mChecksumCopy == nullptr || data.mBuffer == nullptr) {
        dbLog("Save: no memory for a container of %zu bytes\n", total);
        FreeBuffers();
        return;
    }
    data.mProtectedSize = int32_t(n);
    data.mTotal = int32_t(total);
    std::memset(data.mBuffer, 0, total);
}

void cSaveDevice::FreeBuffers() {
    if (mInstance == nullptr) return;
    tSaveDeviceData& data = *mInstance->mData;
    // The write in flight reads the buffer until its completion has run.
    WaitForWrite(&data);
    operator delete[](data.mBuffer);
    operator delete[](data.mChecksumCopy);
    // Resetting the pointers and sizes makes a second call harmless and lets GetPayload and
    // GetPayloadSize answer null and 0.
    data.mBuffer = nullptr;
    data.mChecksumCopy = nullptr;
    data.mTotal = 0;
    data.mProtectedSize = 0;
}

void cSaveDevice::ClearBuffer() {
    if (mInstance == nullptr || mInstance->mData->mBuffer == nullptr) return;
    // Clears the version and both protected copies along with the payload; BeginWrite fills those
    // in again.
    std::memset(mInstance->mData->mBuffer, 0, size_t(mInstance->mData->mTotal));
}

uint8_t* cSaveDevice::GetPayload(int32_t offset) {
    if (mInstance == nullptr || mInstance->mData->mBuffer == nullptr) return nullptr;
    const tSaveDeviceData& data = *mInstance->mData;
    dbAssert(offset >= 0 && offset <= GetPayloadSize());
    // An offset equal to the payload size is accepted and gives the end pointer, where nothing may
    // be read or written. Only the start is checked, so the caller must keep its own length within
    // GetPayloadSize.
    if (offset < 0 || offset > GetPayloadSize()) return nullptr;
    return data.mBuffer + data.mProtectedSize + 4 + offset;
}

int32_t cSaveDevice::GetPayloadSize() {
    if (mInstance == nullptr || mInstance->mData->mBuffer == nullptr) return 0;
    // Reverses the sum in AllocateBuffer: 303204 - 200 - 4 = 303000 when n is 100.
    return mInstance->mData->mTotal - 2 * mInstance->mData->mProtectedSize - 4;
}

int32_t cSaveDevice::GetProtectedSize() { return mInstance != nullptr ? mInstance->mData->mProtectedSize : 0; }
int32_t cSaveDevice::GetFileCount() { return mInstance != nullptr ? mInstance->mData->mFoundCount : 0; }

const char* cSaveDevice::GetFoundName(int32_t index) {
    if (mInstance == nullptr || index < 0 || index >= mInstance->mData->mFoundCount) return nullptr;
    // Points into the device's own storage, so the name lasts only until the next listing or
    // Destroy.
    return mInstance->mData->mFoundNames[index];
}

bool cSaveDevice::IsLoadVerified() { return mInstance != nullptr && mInstance->mData->mLoadVerified != 0; }
bool cSaveDevice::GetLoadProtectionFlag() { return mInstance != nullptr && mInstance->mData->mLoadProtectionFlag != 0; }

void cSaveDevice::ClearLoadFlags() {
    if (mInstance == nullptr) return;
    mInstance->mData->mLoadVerified = 0;
    mInstance->mData->mLoadProtectionFlag = 0;
}

const char* cSaveDevice::GetEnteredText() { return gEnteredText; }

void cSaveDevice::SetEnteredText(const char* text) {
    SafeStrCopy(gEnteredText, text ? text : "", sizeof(gEnteredText));
}
