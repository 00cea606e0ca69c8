// A stream's playback: its files opened and read in packets, each file's header taken, packets
// submitted two at a time, stitching, loops and the drain to the end.
#include "library/audiolib/common/audiostream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiorequest.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/audiolib/xaudio2/hwformat.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwvoice.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/streamfilecache.h"
#include "library/systemlib/common/streamingsystem.h"

namespace {
// Reads complete on the audio thread's list.
constexpr int32_t AUDIO_THREAD_LIST = 1;

// The local starts at 0, so if the call writes nothing the packet size comes out as 0.
int32_t SegmentSize() {
    uint32_t segment = 0;
    HWGetStreamBufferSizes(&segment, nullptr);
    return static_cast<int32_t>(segment);
}

// Rounds toward zero to a multiple of unit: 1000 with unit 512 gives 512. A unit of zero or less
// returns the value unchanged, which also avoids a modulo by zero.
int32_t RoundDown(int32_t value, int32_t unit) { return unit > 0 ? value - value % unit : value; }

// Returns a pointer into name, dot included, starting at the last dot. A name without a dot gives
// "", so two names without an extension compare as equal.
const char* ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot : "";
}
}  // namespace

// ---- The rings ----

cStreamPacketRing::cStreamPacketRing() { mEntries = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tStreamPacket*[CAPACITY]; }

// Frees the array of pointers alone. The packets belong to the stream's pool.
cStreamPacketRing::~cStreamPacketRing() { delete[] mEntries; }

// The ring does no locking of its own; the stream's methods hold mLock around Push and Pop. mWrite
// keeps counting up and is reduced modulo CAPACITY for the slot index alone, so fullness is judged
// by the count and not by comparing slots.
bool cStreamPacketRing::Push(tStreamPacket* packet) {
    if (mEntries == nullptr || GetCount() >= CAPACITY) return false;
    mEntries[mWrite % CAPACITY] = packet;
    ++mWrite;
    return true;
}

// Hands out the oldest entry first. AsyncFileRequestComplete relies on that order to match a
// finished read with its packet, and the emptying loops in Stop and ReleaseInstance end on the
// null returned for an empty ring.
tStreamPacket* cStreamPacketRing::Pop() {
    if (mEntries == nullptr || IsEmpty()) return nullptr;
    tStreamPacket* packet = mEntries[mRead % CAPACITY];
    ++mRead;
    return packet;
}

// ---- The stream ----

cAudioStreamEx::cAudioStreamEx() {
    // The read callback finds its way back through this pointer, so it must be set before the
    // first read is issued.
    mCallback.mStream = this;
    mReadPacketSize = SegmentSize();
    mHalfPacketSize = RoundDown(mReadPacketSize / 2, READ_ALIGNMENT);
    // The spare room of two alignment units lets a read deliver its data a little way into the
    // buffer; AsyncFileRequestComplete then moves it to the front and bounds the move with the
    // same sum. The buffers are sized once, here, while QueuePlayback asks for the segment size
    // again, so that size must not grow during the stream's life.
    const size_t bytes = static_cast<size_t>(mReadPacketSize) + 2u * READ_ALIGNMENT;
    for (uint8_t*& buffer : mReadBuffers)
        buffer = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM, static_cast<uint32_t>(READ_ALIGNMENT)) uint8_t[bytes];
    mSegPool.Create(NUM_PACKETS, MAP_AUDIO, GetAudioHeap(), MEM_PERM);
}

cAudioStreamEx::~cAudioStreamEx() {
    // A read still in flight writes into the buffers and calls back: let it land first (bounded).
    if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) {
        // Completions run inside Update, which pops mPendingReads. At most 2000 turns are made,
        // sleeping 1 ms while something is still pending, so a read that never lands delays
        // destruction by about two seconds or somewhat more but cannot hang it.
        for (int32_t i = 0; i < 2000 && !mPendingReads.IsEmpty(); ++i) {
            callbacks->Update(AUDIO_THREAD_LIST, true);
            if (!mPendingReads.IsEmpty()) SleepMs(1, false);
        }
        // The same callback object serves every read of the stream, so it may be registered more
        // than once: removal repeats until a negative result says none is left. This has to come
        // before the buffers are deleted.
        while (callbacks->RemoveCallback(&mCallback, AUDIO_THREAD_LIST) >= 0) {
        }
    }
    for (uint8_t*& buffer : mReadBuffers) delete[] buffer;
    mSegPool.Destroy();
}

int32_t cAudioStreamEx::ReqID() const { return mInstance != nullptr ? mInstance->mReqID : -1; }

// A non-zero loop count of either sign asks for looping. Without an instance or a request the
// answer is no, so mInstance and its request must be set before a file is opened.
bool cAudioStreamEx::RequestLoops() const {
    const cAudioRequestState* request = mInstance != nullptr ? mInstance->mRequest : nullptr;
    return request != nullptr && request->mPlayParams.mLoopCount != 0;
}

// Just counts, under the lock. Update takes one off per call, so two buffers that end between two
// updates are both accounted for.
void cAudioStreamEx::BufferFinished() {
    cMutexLock hold(mLock);
    ++mBuffersFinished;
}

// Null names are stored as empty text. An empty archive name later selects the loose file path in
// QueueNextAsset, and an empty asset name makes the open fail.
void cAudioStreamEx::AddAsset(const char* assetName, const char* bigFileName) {
    if (mNumAssets + 1 >= MAX_ASSETS) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING, "cAudioStreamEx::AddAsset: Attempted to add too many assets!");
        return;
    }
    mAssetNames[mNumAssets].Set(assetName != nullptr ? assetName : "");
    mBigFileNames[mNumAssets].Set(bigFileName != nullptr ? bigFileName : "");
    ++mNumAssets;
}

// Validates the names, takes an instance, resets the playback state, then opens the first file,
// issues one read and asks for a voice. Any failure returns null with mInstance null again, except
// the first check, which leaves the running playback alone.
cAudioAssetInstance* cAudioStreamEx::QueuePlayback(cAudioRequestState* request) {
    const int32_t reqId = request != nullptr ? request->mReqID : -1;
    // mInstance doubles as the in-use mark: it stays set until ReleaseInstance, so a stopped
    // stream that was not released is refused as well.
    if (mInstance != nullptr) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                    "cAudioStreamEx::QueuePlayback - Attempt to QueuePlayback on a already active stream!");
        return nullptr;
    }
    // The voice is bound once, from the first file's header, so the files stitched after it must
    // share its extension. The comparison is case-sensitive: ".wav" and ".WAV" count as a
    // mismatch.
    const char* firstExtension = ExtensionOf(mAssetNames[0].GetText());
    for (int32_t i = 1; i < mNumAssets; ++i) {
        const char* name = mAssetNames[i].GetText();
        // Files after the first must name an archive. A loose file is accepted in the first
        // position alone, because this loop starts at 1.
        if (name[0] == '\0' || mBigFileNames[i].GetText()[0] == '\0') {
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamEx::QueuePlayback: Invalid asset names for ReqID = %d",
                        reqId);
            return nullptr;
        }
        if (std::strcmp(ExtensionOf(name), firstExtension) != 0) {
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                        "cAudioStreamEx::QueuePlayback: Format mismatch for stitched Asset - %s:%s, ReqID = %d",
                        mBigFileNames[i].GetText(), name, reqId);
            return nullptr;
        }
    }
    // Without its buffers or packets the stream cannot read at all.
    if (mReadBuffers[0] == nullptr || mReadBuffers[1] == nullptr || !mSegPool.Exists()) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamEx::QueuePlayback - No read buffers for ReqID = %d", reqId);
        return nullptr;
    }
    cAudioAssetInstance* instance = TakeAssetInstance(this);
    if (instance == nullptr) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::QueuePlayback - Cannot allocate instance for ReqID = %d",
                    reqId);
        return nullptr;
    }
    // Set before the first file is opened, since RequestLoops and the request id in the logs are
    // read through mInstance.
    mInstance = instance;
    instance->mRequest = request;
    instance->mReqID = reqId;
    if (request != nullptr) instance->mPlayParams = request->mPlayParams;
    mCurrentAsset = 0;
    mReadBufferIndex = 0;
    {
        cMutexLock hold(mLock);
        mBuffersFinished = 0;
    }
    // Two packets have to be submitted before the voice starts. QueueNextRead lowers this to 1 for
    // a stream that fits in one packet.
    mStartCountdown = 2;
    mVoiceReady = false;
    mLooped = false;
    mReadError = false;
    mFormatRefused = false;
    // ReadComplete may have shrunk both sizes to suit the block unit of the previous playback, so
    // they are taken afresh here.
    mReadPacketSize = SegmentSize();
    mHalfPacketSize = RoundDown(mReadPacketSize / 2, READ_ALIGNMENT);
    mLoopStart = mLoopEnd = NO_LOOP;
    if (QueueNextAsset() == 0) {
        // One allowance for each of the two read buffers. The first read is issued now; the second
        // waits for ReadComplete, when the header has given the block unit and the packet size has
        // been rounded to it.
        mReadsAllowed = 2;
        QueueNextRead();
        const uint16_t voice = HWQueuePlayback(request);
        if (voice != HW_NO_VOICE) {
            // The voice is reserved here but gets its format later, when the first packet's header
            // has been read. Until enough packets are submitted the instance stays in the waiting
            // state.
            instance->mVoice = voice;
            instance->mState = AUDIO_INSTANCE_WAITING;
            if (cAudioMixer* mixer = cAudioMixer::Instance(); mixer != nullptr && request != nullptr)
                mixer->AddPlayingInstance(request->GetMixerCategory());
            return instance;
        }
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                    "cAudioStreamEx::QueuePlayback - Problem within HWQueuePlayback for first asset = %s:%s, ReqID = %d",
                    mAssetNames[0].GetText(), mBigFileNames[0].GetText(), reqId);
        // The first read is in flight: it is dropped when it lands, and its file closed then.
        AbandonReads();
    }
    GiveBackAssetInstance(instance);
    mInstance = nullptr;
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamEx::QueuePlayback - Unable to queue first asset = %s:%s, ReqID = %d",
                mAssetNames[0].GetText(), mBigFileNames[0].GetText(), reqId);
    return nullptr;
}

// mCurrentAsset is the index of the next file to open. After a successful open it is one past the
// open file, which is why QueueNextRead tests for <= 1 to recognise the first file and ==
// mNumAssets for the last. A failed open leaves it where it was. Returns 0 on success and -1
// otherwise.
int32_t cAudioStreamEx::QueueNextAsset() {
    cAudioStore* store = cAudioStore::Instance();
    if (mCurrentAsset >= mNumAssets || store == nullptr) return -1;
    const char* name = mAssetNames[mCurrentAsset].GetText();
    if (name[0] == '\0') return -1;
    const char* archive = mBigFileNames[mCurrentAsset].GetText();
    char path[2 * AUDIO_ROOT_PATH_SIZE];
    bool opened = false;
    if (archive[0] != '\0') {
        // ".big" is appended when the archive name has no dot anywhere: "music" becomes
        // "music.big", while "music.dat" is used as it is.
        std::snprintf(path, sizeof(path), "%s%s%s", store->GetRootPath(), archive,
                      std::strchr(archive, '.') == nullptr ? ".big" : "");
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::QueueNextAsset: Opening Asset = %s:%s, ReqID = %d",
                    archive, name, ReqID());
        opened = OpenBigFile(name, path);
    } else {
        std::snprintf(path, sizeof(path), "%s%s", store->GetRootPath(), name);
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::QueueNextAsset: Opening Loose Asset = %s, ReqID = %d",
                    path, ReqID());
        opened = OpenLooseFile(path);
    }
    if (!opened) return -1;
    ++mCurrentAsset;
    return 0;
}

// Keeps a loop that satisfies 0 <= start < end <= file size, in bytes. With a file of 900 bytes, a
// loop of 0 to 1000 is dropped and the file plays through once. QueueNextRead relies on this when
// it trims reads to the loop end. Run again after the header, which can move both bounds.
void cAudioStreamEx::CheckLoop() {
    if (mLoopStart == NO_LOOP && mLoopEnd == NO_LOOP) return;
    if (mLoopStart >= 0 && mLoopEnd > mLoopStart && mLoopEnd <= mFileSize) return;
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING,
                "Warning: cAudioStreamEx - Loop %d to %d outside the file of %d bytes dropped : ReqID = %d", mLoopStart,
                mLoopEnd, mFileSize, ReqID());
    mLoopStart = mLoopEnd = NO_LOOP;
}

bool cAudioStreamEx::OpenBigFile(const char* assetName, const char* archivePath) {
    mIsLooseFile = false;
    cAudioStore* store = cAudioStore::Instance();
    if (store == nullptr) return false;
    tStreamMemberLocation location;
    const int32_t found = store->LocateStreamMember(assetName, archivePath, location);
    const char* warning = nullptr;
    if (found < 0)
        warning = "cAudioStreamEx::OpenBigFile: Could not get cache info for file = %s, big = %s, ReqID = %d";
    else if (location.mStoredSize == 0 || location.mStoredSize > 0x7FFFFFFFu || location.mDataOffset > 0x7FFFFFFFu)
        warning = "cAudioStreamEx::OpenBigFile: Cache file size is zero for file = %s, big = %s, ReqID = %d";
    else if (location.mHandle < 0)
        warning = "cAudioStreamEx::OpenBigFile: Cache instances exceeded for file = %s, big = %s, ReqID = %d";
    if (warning != nullptr) {
        // A lookup that succeeded has its handle returned even though the member is refused;
        // otherwise the handle would stay taken.
        if (found >= 0) store->ReleaseStreamReadHandle(location.mHandle);
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING, warning, assetName, archivePath, ReqID());
        return false;
    }
    mFileHandle = location.mHandle;
    // Where the member starts within the archive. Read positions and loop bounds are relative to
    // the member, and QueueNextRead adds this offset when it issues the read.
    mFileOffset = static_cast<int32_t>(location.mDataOffset);
    mFileSize = static_cast<int32_t>(location.mStoredSize);
    mReadCurrentByteOffset = 0;
    if (RequestLoops()) {
        // The first two format words hold the loop's start and end. 0xFFFFFFFF, also used when
        // there is no table entry, means not given: the loop then starts at 0 and ends at the
        // member's end.
        const uint32_t start = location.mEntry != nullptr ? location.mEntry->mFormat[0] : 0xFFFFFFFFu;
        const uint32_t end = location.mEntry != nullptr ? location.mEntry->mFormat[1] : 0xFFFFFFFFu;
        const cAudioRequestState* request = mInstance->mRequest;
        // This format gets no loop start, and the end below depends on one, so the table's loop
        // words are not used for it.
        if (tHWFormatHint{request->mFormatHint}.GetKind() == HWFORMAT_XWMA)
            mLoopStart = NO_LOOP;
        else
            mLoopStart = start == 0xFFFFFFFFu ? 0 : static_cast<int32_t>(std::min<uint32_t>(start, 0x7FFFFFFFu));
        if (mLoopStart != NO_LOOP && mLoopEnd == NO_LOOP)
            mLoopEnd = end == 0xFFFFFFFFu ? mFileSize : static_cast<int32_t>(std::min<uint32_t>(end, 0x7FFFFFFFu));
        // The format words come from the archive's table: checked against the member they describe.
        CheckLoop();
    }
    return true;
}

bool cAudioStreamEx::OpenLooseFile(const char* path) {
    mIsLooseFile = false;
    cAsyncFileSystem* files = GetAsyncFileSystem();
    // A loose file starts at offset 0 of itself, so nothing is added to its read positions.
    mFileOffset = mReadCurrentByteOffset = 0;
    mFileHandle = -1;
    if (files == nullptr) return false;
    const int32_t handle = files->OpenFile(path, cAsyncFileSystem::OPEN_MODE_READ);
    if (handle < 0) return false;
    // A read on a handle whose open has not been served would find no file behind it.
    files->WaitForOperation(handle, true);
    tAsyncFileOperation operation;
    const bool open = files->GetOperation(handle, &operation) && operation.mStatus == ASYNCFILESTATUS_DONE;
    // A failed open counts as size 0, so both cases share the clean-up below.
    const uint32_t size = open ? files->GetFileSizeByName(path) : 0;
    if (size < 1 || size > 0x7FFFFFFFu) {
        // The close is itself an asynchronous operation: it must finish before the handle is
        // released.
        if (files->CloseFile(handle)) files->WaitForOperation(handle, true);
        files->ReleaseHandle(handle);
        mFileSize = 0;
        return false;
    }
    mFileHandle = handle;
    mFileSize = static_cast<int32_t>(size);
    // A provisional loop over the whole file. The header, once read, either replaces it with its
    // own bounds or moves the start past the header bytes.
    if (RequestLoops()) mLoopStart = 0;
    if (mLoopStart != NO_LOOP && mLoopEnd == NO_LOOP) mLoopEnd = mFileSize;
    CheckLoop();
    // Set last, so that the flag describes a file that really opened; CloseFile uses it to choose
    // how the handle is given back.
    mIsLooseFile = true;
    return true;
}

// mIsLooseFile describes the file opened last, not the handle passed in. ReadComplete therefore
// closes the finished file before it calls QueueNextAsset. Negative handles are ignored.
void cAudioStreamEx::CloseFile(int32_t handle) {
    if (handle < 0) return;
    if (mIsLooseFile) {
        if (cAsyncFileSystem* files = GetAsyncFileSystem()) {
            // Any operation still running on the handle has to finish before the close is queued,
            // and the close before the handle is released.
            files->WaitForOperation(handle, true);
            if (files->CloseFile(handle)) files->WaitForOperation(handle, true);
            files->ReleaseHandle(handle);
        }
        if (mInstance != nullptr)
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::CloseFile: Released loose file Handle = %d, ReqID = %d",
                        handle, ReqID());
        return;
    }
    if (cAudioStore* store = cAudioStore::Instance()) store->ReleaseStreamReadHandle(handle);
    if (mInstance != nullptr)
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::CloseFile: Released cached file Handle = %d, ReqID = %d",
                    handle, ReqID());
}

// Issues at most one read at the current position. It sizes the read against the file and the
// loop, marks the packet with what it stands for (header, bind, loop bounds, end of file or
// stream), then spends one allowance. It does not test mReadsAllowed itself: callers see to that.
void cAudioStreamEx::QueueNextRead() {
    // -1 means no file is open or its last read has already been issued.
    if (mFileHandle == -1) return;
    const int32_t packetSize = mReadPacketSize;
    const int32_t pos = mReadCurrentByteOffset;
    int32_t count = std::min(packetSize, mFileSize - pos);
    if (mLoopEnd != NO_LOOP && count >= mLoopEnd - pos) count = mLoopEnd - pos;
    if (count == packetSize && mLoopStart != NO_LOOP && mLoopEnd != NO_LOOP) {
        // The read before the loop end is never followed by a tail shorter than half a packet.
        const int32_t tail = std::min(packetSize, mLoopEnd - pos - count);
        // Splits the remainder more evenly. With a packet of 1000 bytes and 1200 left before the
        // loop end, a full read would leave a tail of 200, so 500 are read now and 700 next time.
        if (tail > 0 && tail < packetSize / 2) count = mHalfPacketSize;
    }
    if (count <= 0) return;
    tStreamPacket* packet = mSegPool.Allocate();
    if (packet == nullptr) return;
    // A loop that starts at 0 brings the position back here; mLooped keeps that later packet from
    // being parsed as a header again.
    if (pos == 0 && !mLooped) {
        packet->mHeader = 1;
        // mCurrentAsset has already moved past the open file, so this is true for the first file
        // only. Stitched files have their header taken but do not bind the voice again.
        if (mCurrentAsset <= 1) {
            packet->mBind = 1;
            mStartCountdown = 2;
        }
    }
    if (pos == mLoopStart) packet->mLoopBegin = 1;
    // Copied now because mFileHandle is cleared below when this is the file's last read, while the
    // read itself still needs the handle.
    const int32_t handle = mFileHandle;
    // A looping file has no last packet: its reads wrap at the loop end, and the file stays open
    // until the stream is stopped, released or a read fails.
    if (pos + count == mFileSize && mLoopStart == NO_LOOP) {
        packet->mLastOfFile = 1;
        if (mCurrentAsset == mNumAssets) {
            packet->mEndOfStream = 1;
            // The whole stream fits in one packet, so a second submission would never come and the
            // voice must start after the first.
            if (pos == 0 && mNumAssets == 1) mStartCountdown = 1;
        }
        // Stops further reads of this file. From here on the packet carries the handle, and
        // whoever finishes the packet closes it.
        mFileHandle = -1;
    }
    if (mLoopEnd != NO_LOOP && pos + count == mLoopEnd) {
        packet->mLoopEnd = 1;
        mLooped = true;
        if (count < packetSize / 2)
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                        "cAudioStreamEx::QueueNextRead: Got small tail size! - Offset = %d, Amount = %d, ReqID = %d", pos,
                        count, ReqID());
    }
    uint8_t* buffer = mReadBuffers[mReadBufferIndex];
    // Alternates between buffers 0 and 1. A further read would write over data a voice may still
    // be playing, which is why new reads wait for a finished buffer.
    mReadBufferIndex ^= 1;
    packet->mData = buffer;
    packet->mFileHandle = handle;
    packet->mFileOffset = static_cast<uint32_t>(pos);
    packet->mSize = static_cast<uint32_t>(count);
    // Written at the front of the buffer before the read. If ReadComplete still finds it there,
    // the data never arrived.
    std::memcpy(buffer, MARKER, sizeof(MARKER));
    cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks();
    if (cAsyncFileSystem* files = GetAsyncFileSystem()) {
        const uint32_t sector = std::max<uint32_t>(files->GetSectorSize(), 1u);
        // Bytes needed to reach a sector boundary. With 2048-byte sectors, a count of 5000 leaves
        // 904 over and needs 1144, making 6144. The outer modulo turns an exact multiple into 0
        // rather than a full sector.
        packet->mSectorPadding = (sector - static_cast<uint32_t>(count) % sector) % sector;
    }
    const uint32_t offset = static_cast<uint32_t>(mFileOffset) + static_cast<uint32_t>(pos);
    const int32_t operation =
        callbacks != nullptr ? callbacks->ReadFromHandleInto(handle, offset, count, buffer, &mCallback, AUDIO_THREAD_LIST) : -1;
    // A read that could not start still ends as one completion in issue order (a failed one); when not
    // even that can be had, its file ends here. Completions run on this thread, after the packet is in.
    if (operation < 0 && (callbacks == nullptr || !callbacks->PostFailure(&mCallback, AUDIO_THREAD_LIST))) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamEx::QueueNextRead - Read could not be issued : ReqID = %d",
                    ReqID());
        // Undoes this read alone: the packet goes back, the file closes and no allowance is spent.
        // The packet was never put in mPendingReads, so no completion will look for it.
        GiveBackPacket(packet);
        CloseFile(handle);
        mFileHandle = -1;
        mReadError = true;
        return;
    }
    {
        cMutexLock hold(mLock);
        mPendingReads.Push(packet);
    }
    mReadCurrentByteOffset = pos + count;
    mReadError = false;
    // The next read continues at the loop start, so a loop is made by reading the same bytes
    // again.
    if (mLoopStart != NO_LOOP && mReadCurrentByteOffset == mLoopEnd) mReadCurrentByteOffset = mLoopStart;
    // Given back by Update when a submitted buffer has finished, or by EndFileAfterFailedRead when
    // the read produced nothing to submit.
    --mReadsAllowed;
}

// The stream handles the completion first, because it may still copy from the operation's buffer;
// the streaming asset is released after that. The handle is then set to -1 so that it is not
// released twice.
void cAudioStreamEx::cReadCallback::OnFinished(const tAsyncFileOperation& operation) {
    if (mStream != nullptr) mStream->AsyncFileRequestComplete(operation);
    if (mStreamingHandle != -1) {
        if (cStreamingSystem* streaming = GetAudioStreamingSystem())
            streaming->ReleaseAsset(mStreamingHandle);
        else
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "Error: Streaming System unavailable to release asset handle %d.",
                        mStreamingHandle);
        mStreamingHandle = -1;
    }
}

// Cleared before it is freed, so flags such as mDiscard or mLastOfFile do not turn up on the
// packet's next use. Callers must copy what they still need first.
void cAudioStreamEx::GiveBackPacket(tStreamPacket* packet) {
    if (packet == nullptr) return;
    packet->Clear();
    mSegPool.Free(packet);
}

// Takes one completion and pairs it with the oldest pending packet, so completions must arrive in
// the order the reads were issued. Successful reads go to mCompletedReads for Update to process;
// failed and discarded ones end here.
void cAudioStreamEx::AsyncFileRequestComplete(const tAsyncFileOperation& operation) {
    tStreamPacket* packet = nullptr;
    {
        cMutexLock hold(mLock);
        packet = mPendingReads.Pop();
    }
    // This is the handle of the read operation, released whatever the outcome. The file's own
    // handle is kept in the packet and is closed separately.
    if (cAsyncFileSystem* files = GetAsyncFileSystem(); files != nullptr && operation.mHandle >= 0)
        files->ReleaseHandle(operation.mHandle);
    if (packet == nullptr) return;
    // A read that delivers less than asked found the file shorter than its table or size said: it
    // fails like any other.
    const uint32_t delivered = std::min(operation.mSize, operation.mBytesDone);
    if (operation.mStatus != ASYNCFILESTATUS_DONE || delivered < packet->mSize) {
        EndFileAfterFailedRead(packet, operation.mStatus);
        return;
    }
    // Only delivered bytes inside the packet's own read buffer are moved.
    const uint8_t* data = static_cast<const uint8_t*>(operation.mBuffer);
    const size_t capacity = static_cast<size_t>(mReadPacketSize) + 2u * READ_ALIGNMENT;
    // Moves data that was delivered further into the packet's buffer to its front. Data already at
    // the front needs no move, and a pointer outside the buffer is left alone. The ranges can
    // overlap, hence memmove; room keeps the copy from running past the buffer's end.
    if (data != nullptr && packet->mData != nullptr && data > packet->mData && data < packet->mData + capacity) {
        const size_t room = capacity - static_cast<size_t>(data - packet->mData);
        const size_t count = std::min<size_t>({packet->mSize, delivered, room});
        std::memmove(packet->mData, data, count);
        packet->mSize = static_cast<uint32_t>(count);
    }
    if (packet->mDiscard) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::AsyncFileRequestComplete: Discarding packet. Handle = %d",
                    packet->mFileHandle);
        // A discarded packet may still carry the duty of closing its file, given to it by
        // AbandonReads or EndFileAfterFailedRead.
        if (packet->mLastOfFile) CloseFile(packet->mFileHandle);
        GiveBackPacket(packet);
        return;
    }
    cMutexLock hold(mLock);
    mCompletedReads.Push(packet);
}

void cAudioStreamEx::EndFileAfterFailedRead(tStreamPacket* packet, int32_t status) {
    // A failed read ends its file: the packet goes back, the file's other reads are dropped as they land
    // (the newest closes the file) and the stream goes on as after the file's last packet: the next
    // stitched file, or the drain to the end.
    mReadError = true;
    // Copied out before GiveBackPacket clears the packet.
    const int32_t handle = packet->mFileHandle;
    const bool discard = packet->mDiscard != 0;
    // True while the file is still being read, or when its final read is the one that failed.
    // Without this a late failure could open the next file a second time.
    const bool current = handle == mFileHandle || packet->mLastOfFile != 0;
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                "cAudioStreamEx::AsyncFileRequestComplete - Read failed (status %d), file ended : Handle = %d, ReqID = %d",
                status, handle, ReqID());
    GiveBackPacket(packet);
    bool closes = false;
    {
        cMutexLock hold(mLock);
        // Runs from newest to oldest, so the first match is the last read to land. That one gets
        // mLastOfFile, and the file stays open until no read uses it.
        for (int32_t i = mPendingReads.GetCount() - 1; i >= 0; --i) {
            tStreamPacket* other = mPendingReads.At(i);
            if (other->mFileHandle != handle) continue;
            other->mDiscard = 1;
            if (!closes) other->mLastOfFile = 1;
            closes = true;
        }
    }
    if (!closes) CloseFile(handle);
    if (handle == mFileHandle) mFileHandle = -1;
    if (discard || !current || mInstance == nullptr) return;
    // The failed read spent an allowance but will never become a submitted buffer, so no finished
    // buffer would return it.
    ++mReadsAllowed;
    QueueNextAsset();
    if (mReadsAllowed > 0) QueueNextRead();
}

// Runs from Update on one landed packet: takes the header if there is one, binds the voice on the
// stream's first packet, closes a finished file and opens the next, then issues another read if
// allowed. The packet becomes ready for submission last, once its data pointer and size are final.
void cAudioStreamEx::ReadComplete(tStreamPacket* packet) {
    if (packet == nullptr) return;
    if (packet->mSize >= sizeof(MARKER) && std::memcmp(packet->mData, MARKER, sizeof(MARKER)) == 0)
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamEx::ReadComplete: Buffer has not been filled in time. ReqID = %d",
                    ReqID());
    if (packet->mHeader) {
        int32_t unit = 0;
        int32_t headerStart = NO_LOOP;
        int32_t headerEnd = NO_LOOP;
        const int32_t offset = ExtractHeader(packet->mData, packet->mSize, &unit, &headerStart, &headerEnd);
        // The offset and the read unit come from the file: a unit that does not fit a packet, or wave
        // data that starts past the packet, leaves the stream without a format.
        const bool riff = packet->mSize >= 12 && std::memcmp(packet->mData, "RIFF", 4) == 0;
        // A RIFF file with data offset 0 is refused, because its header bytes would be played as
        // sound. Data without a RIFF tag may start at 0.
        const bool usable = unit > 0 && unit <= mReadPacketSize && offset >= 0 &&
                            static_cast<uint32_t>(offset) < packet->mSize && (offset > 0 || !riff);
        if (!usable) {
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                        "cAudioStreamEx::ReadComplete - Unusable header: ReadUnit = %d, DataOffset = %d : ReqID = %d",
                        unit, offset, ReqID());
            // With no valid format the bind step below fails and sets mFormatRefused, which makes
            // Update finish the instance.
            ClearFormat();
        } else {
            if (headerStart != NO_LOOP && RequestLoops()) {
                // Loop points in the header count from the start of the wave data, so the offset
                // turns them into file positions: 0 to 8000 with data at 44 becomes 44 to 8044.
                mLoopEnd = offset + headerEnd;
                mLoopStart = offset + headerStart;
            } else if (mLoopStart != NO_LOOP) {
                // The bounds set at opening place the start within the wave data. Moving it by the
                // offset keeps later passes from playing the header: 0 becomes 44.
                mLoopStart += offset;
            }
            CheckLoop();
            // Later reads must hold whole blocks. A packet of 4096 with a unit of 36 becomes 4068,
            // and its half, 2034, becomes 2016.
            mReadPacketSize = RoundDown(mReadPacketSize, unit);
            mHalfPacketSize = RoundDown(mReadPacketSize / 2, unit);
            if (offset > 0) {
                packet->mData += offset;
                packet->mSize -= static_cast<uint32_t>(offset);
                // The first read was sized before the unit was known. For 4096 bytes with data at
                // 44 and a unit of 36, 4052 remain and 20 are cut, leaving 4032. The read position
                // drops from 4096 to 4076, so the cut bytes open the next packet. The file's last
                // packet keeps its tail, as nothing follows it.
                const uint32_t cut = packet->mSize % static_cast<uint32_t>(unit);
                if (cut != 0 && !packet->mLastOfFile) {
                    packet->mSize -= cut;
                    // Read again with the next packet (unless the read position has wrapped to a loop).
                    if (mReadCurrentByteOffset == static_cast<int32_t>(packet->mFileOffset + packet->mSize + offset + cut))
                        mReadCurrentByteOffset -= static_cast<int32_t>(cut);
                }
            }
        }
        AudioLibLog(AUDIOLOG_STREAMS, 0,
                    "cAudioStreamEx::ReadComplete: Header Extract - ReqID = %d, BlockAlign = %d, DataOffset = %d, "
                    "mReadCurrentByteOffset = %d, mReadPacketSize = %d, LoopStart = %d, LoopEnd = %d",
                    ReqID(), unit, offset, mReadCurrentByteOffset, mReadPacketSize, mLoopStart, mLoopEnd);
    }
    if (packet->mBind && mInstance != nullptr && HasValidFormat() && mInstance->mVoice != HW_NO_VOICE) {
        cAudioPlayParams params;
        mInstance->MergeVoiceParams(params);
        // Marks every parameter as changed, so that the newly bound voice receives them all and
        // not just recent changes.
        params.mChangedFlags = ~0u;
        HWBindVoice(*mInstance, params);
        const cHWVoice* voice = cHWMixer::GetVoice(mInstance->mVoice);
        if (voice == nullptr || voice->GetState() == HWVOICE_ERROR) mFormatRefused = true;
    } else if (packet->mBind) {
        // Nothing can play without a format: the stream ends instead of waiting for a start.
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cHWAudioStream::HWBindVoice - Invalid stream format!");
        mFormatRefused = true;
    }
    if (packet->mLastOfFile) {
        CloseFile(packet->mFileHandle);
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::ReadComplete: File Closed - Handle = %d, ReqID = %d",
                    packet->mFileHandle, ReqID());
        QueueNextAsset();
    }
    // Comes after the next file is opened, so the remaining allowance can already go to that file.
    if (mReadsAllowed > 0) QueueNextRead();
    cMutexLock hold(mLock);
    mReadyPackets.Push(packet);
}

// One step of playback per call: at most one landed read is processed, one finished buffer counted
// and one packet submitted. The waiting state skips the voice update and goes straight to
// submission; paused, finished and idle instances stop at the state test.
void cAudioStreamEx::Update(cAudioAssetInstance* instance) {
    if (instance == nullptr) return;
    tStreamPacket* completed = nullptr;
    {
        cMutexLock hold(mLock);
        completed = mCompletedReads.Pop();
    }
    if (completed != nullptr) ReadComplete(completed);
    if (mFormatRefused && instance->mState != AUDIO_INSTANCE_FINISHED && instance->mState != AUDIO_INSTANCE_IDLE) {
        instance->mState = AUDIO_INSTANCE_FINISHED;
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                    "cAudioStreamEx::Update - HWGetPacketCount() == 0 - Status set to DONE : ReqID = %d, ReadPackets = %s",
                    instance->GetReqID(), "False");
        return;
    }
    const int32_t state = instance->mState;
    if (state != AUDIO_INSTANCE_WAITING) {
        if (state != AUDIO_INSTANCE_PLAYING && state != AUDIO_INSTANCE_FADING) return;
        cAudioPlayParams params;
        instance->MergeVoiceParams(params);
        if (HWUpdate(*instance, params) == HW_NO_VOICE) {
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::Update - HWUpdate return invalid reference : ReqID = %d",
                        instance->GetReqID());
            StopInstance(instance, false);
            return;
        }
        // A voice in error (refused at binding) plays nothing more: the stream ends as drained.
        const cHWVoice* voice = cHWMixer::GetVoice(instance->mVoice);
        if (voice != nullptr && voice->GetState() == HWVOICE_ERROR) {
            instance->mState = AUDIO_INSTANCE_FINISHED;
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                        "cAudioStreamEx::Update - HWGetPacketCount() == 0 - Status set to DONE : ReqID = %d, ReadPackets = %s",
                        instance->GetReqID(), "False");
            return;
        }
        bool ready = false;
        bool inFlight = false;
        bool finished = false;
        {
            cMutexLock hold(mLock);
            ready = !mReadyPackets.IsEmpty();
            inFlight = !mCompletedReads.IsEmpty() || !mPendingReads.IsEmpty();
            // One finished buffer per call; the others stay counted for later calls.
            if (mBuffersFinished > 0) {
                --mBuffersFinished;
                finished = true;
            }
        }
        if (finished) {
            // A submitted or ready packet means playback goes on, so the finished buffer frees one
            // read. With nothing submitted, ready or in flight the stream has drained. If a read
            // is still under way the voice has merely run dry, and the stream waits for it.
            if (HWGetPacketCount() != 0 || ready) {
                ++mReadsAllowed;
                QueueNextRead();
            } else if (!inFlight) {
                instance->mState = AUDIO_INSTANCE_FINISHED;
                AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                            "cAudioStreamEx::Update - HWGetPacketCount() == 0 - Status set to DONE : ReqID = %d, ReadPackets = %s",
                            instance->GetReqID(), "False");
            } else {
                AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::Update - HWGetPacketCount() == 0 - Stream starvation : ReqID = %d",
                            instance->GetReqID());
            }
        }
    }
    // No more than two packets are submitted at once, matching the two read buffers.
    if (HWGetPacketCount() >= 2) return;
    tStreamPacket* packet = nullptr;
    bool idle = false;
    {
        cMutexLock hold(mLock);
        packet = mReadyPackets.Pop();
        // Nothing ready, landed or in flight, and no file open: no more data can come.
        idle = packet == nullptr && mCompletedReads.IsEmpty() && mPendingReads.IsEmpty() && mFileHandle == -1;
    }
    if (packet == nullptr) {
        // Still waiting with nothing more to come (a file ended early): what was submitted starts, and a
        // stream with nothing at all is done.
        if (idle && instance->mState == AUDIO_INSTANCE_WAITING && mStartCountdown > 0) {
            if (HWGetPacketCount() > 0) {
                // Set to 1 so that the decrement in StartWhenReady reaches zero although just one
                // packet was submitted.
                mStartCountdown = 1;
                StartWhenReady(instance);
            } else {
                instance->mState = AUDIO_INSTANCE_FINISHED;
                AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO,
                            "cAudioStreamEx::Update - HWGetPacketCount() == 0 - Status set to DONE : ReqID = %d, ReadPackets = %s",
                            instance->GetReqID(), "False");
            }
        }
        return;
    }
    SubmitPacket(*instance, packet);
    if (mStartCountdown > 0) StartWhenReady(instance);
    // Its data stays in the read buffer the voice plays from.
    GiveBackPacket(packet);
}

// Called after a submission while the countdown is above zero; the voice starts when it reaches
// zero. For a paused request mVoiceReady is still set, so a later ResumeInstance can start the
// voice.
void cAudioStreamEx::StartWhenReady(cAudioAssetInstance* instance) {
    if (--mStartCountdown > 0) return;
    mVoiceReady = true;
    const cAudioRequestState* request = instance->mRequest;
    if (request == nullptr || !request->mIsPaused) {
        ResumeInstance(instance);
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::Update - Voice Started : ReqID = %d", instance->GetReqID());
    } else {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::Update - Voice Ready : ReqID = %d", instance->GetReqID());
    }
}

// Reads in flight are not cancelled, as they are still writing into the buffers. They are marked
// to be dropped when they land, and the file is closed by the newest of them.
void cAudioStreamEx::AbandonReads() {
    cMutexLock hold(mLock);
    const int32_t count = mPendingReads.GetCount();
    for (int32_t i = 0; i < count; ++i) mPendingReads.At(i)->mDiscard = 1;
    if (mFileHandle == -1) return;
    // The newest read on the open file closes it when it lands.
    for (int32_t i = count - 1; i >= 0; --i) {
        tStreamPacket* packet = mPendingReads.At(i);
        if (packet->mFileHandle == mFileHandle) {
            packet->mLastOfFile = 1;
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::Stop - Marked Async Read packet to be discarded : ReqID = %d",
                        ReqID());
            mFileHandle = -1;
            return;
        }
    }
    // No pending read uses the open file, so nothing would close it later: it is closed at once.
    CloseFile(mFileHandle);
    mFileHandle = -1;
}

int32_t cAudioStreamEx::Stop(cAudioAssetInstance* instance) {
    if (instance == nullptr) return 1;
    // Without a voice, or when already idle, pending reads are left as they are. QueuePlayback
    // calls AbandonReads itself when it gets no voice.
    if (instance->mVoice != HW_NO_VOICE && instance->mState != AUDIO_INSTANCE_IDLE) AbandonReads();
    {
        cMutexLock hold(mLock);
        while (tStreamPacket* packet = mReadyPackets.Pop()) GiveBackPacket(packet);
    }
    cHWAudioStream::Stop(*instance);
    switch (instance->mState) {
        // These states are counted in the mixer since QueuePlayback. The state becomes idle below,
        // so a second Stop does not remove the instance again.
        case AUDIO_INSTANCE_FINISHED:
        case AUDIO_INSTANCE_WAITING:
        case AUDIO_INSTANCE_PLAYING:
        case AUDIO_INSTANCE_PAUSED:
        case AUDIO_INSTANCE_FADING: {
            cAudioPlayParams params;
            instance->MergeVoiceParams(params);
            if (cAudioMixer* mixer = cAudioMixer::Instance()) mixer->RemovePlayingInstance(params.mMixerCategory);
            break;
        }
        default: break;
    }
    instance->mVoice = HW_NO_VOICE;
    instance->mState = AUDIO_INSTANCE_IDLE;
    return 1;
}

// Works on mInstance throughout; the argument is checked for null and logged, no more. Returns the
// packets, the voice, the file, the stream and the instance in that order, and clears mInstance
// last because Stop and the logs still read it.
void cAudioStreamEx::ReleaseInstance(cAudioAssetInstance* instance) {
    if (instance == nullptr)
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR, "cAudioStreamEx::ReleaseInstance - Passed in a NULL pointer for instance!");
    if (mInstance == nullptr) {
        AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_ERROR,
                    "cAudioStreamEx::ReleaseInstance - Attempt to ReleaseInstance on an already inactive stream!");
        return;
    }
    AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_INFO, "cAudioStreamEx::ReleaseInstance: ReqID = %d", ReqID());
    {
        cMutexLock hold(mLock);
        if (!mCompletedReads.IsEmpty() || !mReadyPackets.IsEmpty())
            AudioLibLog(AUDIOLOG_STREAMS, AUDIOLOG_WARNING, "Warning: cAudioStreamEx::ReleaseInstance: Non-empty packet Qs !! - ReqID = %d",
                        ReqID());
        // What a later owner would otherwise find: packets of this playback.
        while (tStreamPacket* packet = mCompletedReads.Pop()) {
            // ReadComplete would have closed this file. As the packet never gets there, its
            // closing duty is carried out here.
            if (packet->mLastOfFile) CloseFile(packet->mFileHandle);
            GiveBackPacket(packet);
        }
        while (tStreamPacket* packet = mReadyPackets.Pop()) GiveBackPacket(packet);
    }
    // A stream released without a stop (its voice still held) gives the voice back here.
    if (mInstance->mVoice != HW_NO_VOICE) Stop(mInstance);
    if (mFileHandle != -1) {
        CloseFile(mFileHandle);
        mFileHandle = -1;
    }
    ResetBuffers();
    if (cAudioStreamManager* manager = cAudioStreamManager::GetInstance()) manager->ReleaseStream(this);
    GiveBackAssetInstance(mInstance);
    mInstance = nullptr;
}

// Selector 0 is the only one served. The selector is tested before the pointer, so another
// selector with a null pointer reports not implemented.
int32_t cAudioStreamEx::GetChannelCountFloat(int32_t selector, float* count) {
    if (selector != 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    if (count == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *count = static_cast<float>(HWGetChannelCount());
    return AudioResult::SUCCESS;
}

int32_t cAudioStreamEx::GetChannelCount(int32_t selector, int32_t* count) {
    if (selector != 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    if (count == nullptr) return AudioResult::ERROR_BAD_PARAMETERS;
    *count = HWGetChannelCount();
    return AudioResult::SUCCESS;
}

// Does nothing until StartWhenReady has set mVoiceReady, so an early resume cannot start a voice
// that has too little data submitted.
void cAudioStreamEx::ResumeInstance(cAudioAssetInstance* instance) {
    if (instance == nullptr || !mVoiceReady || !HasValidFormat()) return;
    cAudioPlayParams params;
    instance->MergeVoiceParams(params);
    params.mChangedFlags = ~0u;
    HWPlay(*instance, params);
    instance->mState = AUDIO_INSTANCE_PLAYING;
}

// Acts on a playing instance that holds a voice. The voice is stopped, while mState, the packets
// and the open file are left as they are here.
void cAudioStreamEx::PauseInstance(cAudioAssetInstance* instance) {
    if (instance != nullptr && instance->mVoice != HW_NO_VOICE && instance->mState == AUDIO_INSTANCE_PLAYING)
        cHWMixer::StopVoice(instance->mVoice);
}
