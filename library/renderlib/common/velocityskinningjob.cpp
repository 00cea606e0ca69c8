#include "library/renderlib/common/velocityskinningjob.h"

#include <algorithm>
#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/submitrender_local.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/jobmanager.h"

namespace {

constexpr const char* TEMP_BUFFER_NAME = "CPUSkin4Velocity Draw Thread Temp VB";
constexpr const char* JOB_NAME = "VelocityCPUSkinning";
constexpr int32_t WRITE_DISCARD = 2;

// The job lists by frame parity: the submit parity's is filled on the main thread, the other read on
// the draw thread, never the same at once. The temporary buffers a drawn frame makes go to the render
// object's deferred vertex buffer releases, which free them once no frame in flight can read them.
struct tVelocitySkinningState {
    tVelocitySkinningJob mJobs[2][MAX_VELOCITY_SKINNING_JOBS];
    int32_t mJobCounts[2] = {};
    // The running job (draw thread only): its record and handle, -1 for none.
    int32_t mJob = -1;
    int32_t mHandle = -1;
};

tVelocitySkinningState& State() {
    static tVelocitySkinningState state;
    return state;
}

float ReadFloat(const uint8_t* bytes) {
    float value = 0.0f;
    std::memcpy(&value, bytes, 4);
    return value;
}
COORD3 ReadCoord3(const uint8_t* bytes) { return {ReadFloat(bytes), ReadFloat(bytes + 4), ReadFloat(bytes + 8)}; }
void WriteCoord3(uint8_t* bytes, const COORD3& v) {
    std::memcpy(bytes, &v.x, 4);
    std::memcpy(bytes + 4, &v.y, 4);
    std::memcpy(bytes + 8, &v.z, 4);
}

}  // namespace

// ---- The job ----

void cVelocitySkinningJob::Run(const tVelocitySkinningJob& job, cVertexBufferManager& buffers) {
    if (job.mCurrentMatrices == nullptr || job.mPreviousMatrices == nullptr || job.mVertexCount <= 0) return;
    const uint8_t* source = nullptr;
    int64_t vertices = job.mVertexCount;
    int32_t elementSize = 0;
    {
        // Both records are read under the manager's lock, so that neither is released halfway.
        cMutexLock lock(buffers.GetLock());
        const tVertexBufferRecord* temp = buffers.GetRecord(job.mTempVertexBuffer);
        if (!buffers.IsValid(job.mTempVertexBuffer) || temp == nullptr || temp->GetRefCount() <= 0) return;
        const tVertexBufferRecord& hw_vertex_buffer = buffers.GetObject(job.mSourceVertexBuffer);
        if (!hw_vertex_buffer.mSystemCopy) {
            // Nothing to skin from: the buffer is left as it is.
            dbAssertFailed(
                "hw_vertex_buffer.mData && \"Source mesh didn't have proper source data.  Must be marked as "
                "MDFLAG_KEEP_SOURCE_VB.\"",
                "library/renderlib/common/velocityskinningjob", __LINE__);
            return;
        }
        source = hw_vertex_buffer.mSystemCopy;
        // As many vertices as the job asks for, the buffer holds at 36 bytes and the copy at 56.
        const int64_t tempBytes = static_cast<int64_t>(temp->mCount) * temp->mElementSize;
        const int64_t sourceBytes = static_cast<int64_t>(hw_vertex_buffer.mCount) * hw_vertex_buffer.mElementSize;
        vertices =
            std::min({vertices, tempBytes / VELOCITY_OUTPUT_VERTEX_BYTES, sourceBytes / VELOCITY_SOURCE_VERTEX_BYTES});
        elementSize = temp->mElementSize;
    }
    if (vertices <= 0 || elementSize <= 0) return;
    // The whole elements the vertices cover.
    const int64_t elements = (vertices * VELOCITY_OUTPUT_VERTEX_BYTES + elementSize - 1) / elementSize;
    auto* out =
        static_cast<uint8_t*>(buffers.Lock(job.mTempVertexBuffer, 0, static_cast<int32_t>(elements), WRITE_DISCARD));
    if (out == nullptr) return;

    for (int64_t v = 0; v < vertices; ++v) {
        const uint8_t* in = source + v * VELOCITY_SOURCE_VERTEX_BYTES;
        const COORD3 position = ReadCoord3(in + VELOCITY_SOURCE_POSITION);
        const COORD3 normal = ReadCoord3(in + VELOCITY_SOURCE_NORMAL);
        COORD3 current, previous, blended;
        // All four influences, zero weights included.
        for (int32_t k = 0; k < 4; ++k) {
            const float weight = static_cast<float>(in[VELOCITY_SOURCE_WEIGHTS + k]) / 255.0f;
            const int32_t matrix = in[VELOCITY_SOURCE_INDICES + k] / 3;
            if (matrix >= job.mNumMatrices) continue;  // past the strip's matrices: nothing to read there
            const MATRIX44 now = MATRIX44::FromSkinningMatrix(&job.mCurrentMatrices[3 * matrix].x);
            const MATRIX44 before = MATRIX44::FromSkinningMatrix(&job.mPreviousMatrices[3 * matrix].x);
            current += now.TransformPoint(position) * weight;
            previous += before.TransformPoint(position) * weight;
            blended += now.TransformVector(normal) * weight;
        }
        COORD3 unit;
        blended.GetNormalized(unit);  // (0, 0, 1) for a zero normal
        uint8_t* vertex = out + v * VELOCITY_OUTPUT_VERTEX_BYTES;
        WriteCoord3(vertex, current);
        WriteCoord3(vertex + 12, previous);
        WriteCoord3(vertex + 24, unit);
    }
    buffers.Unlock(job.mTempVertexBuffer);
}

void VelocitySkinningJobFunction(const tJobTaskData* data) {
    if (data == nullptr || data->mUserValue == 0) return;
    const auto* jobs = reinterpret_cast<const tVelocitySkinningJob*>(data->mUserValue);
    cVertexBufferManager* buffers = cSubmitRender::Instance().GetVertexBufferManager();
    if (buffers == nullptr) return;
    for (int32_t i = 0; i < data->mItemCount; ++i) cVelocitySkinningJob::Run(jobs[data->mFirstItem + i], *buffers);
}

// ---- The job lists (main thread) ----

bool cSubmitRender::AddVelocitySkinningJob(int32_t sourceVertexBuffer, uint32_t value, int32_t request,
                                           int32_t vertexCount, const COORD4* current, const COORD4* previous,
                                           int32_t matrixCount) {
    tVelocitySkinningState& state = State();
    const int32_t frame_number = GetFrameParity() & 1;
    int32_t* mNumVelocitySkinningJobs = state.mJobCounts;
    dbAssert(mNumVelocitySkinningJobs[frame_number] < MAX_VELOCITY_SKINNING_JOBS);
    // A full list drops the job: its request is then never filled, and the caller does not draw it.
    if (state.mJobCounts[frame_number] >= MAX_VELOCITY_SKINNING_JOBS) return false;
    tVelocitySkinningJob& job = state.mJobs[frame_number][state.mJobCounts[frame_number]++];
    job = tVelocitySkinningJob{};
    job.mSourceVertexBuffer = sourceVertexBuffer;
    job.mValue = value;
    job.mRequest = request;
    job.mVertexCount = vertexCount;
    job.mCurrentMatrices = current;
    job.mPreviousMatrices = previous;
    job.mNumMatrices = matrixCount > 0 ? matrixCount : 0;
    return true;
}

const tVelocitySkinningJob* cSubmitRender::GetVelocitySkinningJob(int32_t n) const {
    const tVelocitySkinningState& state = State();
    const int32_t parity = GetFrameParity() & 1;
    return n >= 0 && n < state.mJobCounts[parity] ? &state.mJobs[parity][n] : nullptr;
}

int32_t cSubmitRender::GetVelocitySkinningJobCount() const { return State().mJobCounts[GetFrameParity() & 1]; }

void ResetVelocitySkinning() {
    // A fresh render object: the old one's buffers went with its manager, and no job may still run.
    tVelocitySkinningState& state = State();
    if (state.mHandle >= 0) {
        if (cJobManager* manager = GetJobManager()) {
            manager->Wait(state.mHandle);
            manager->Release(state.mHandle);
            manager->FreeJob(state.mJob);
        }
    }
    // The temporary buffers belong to the deferred releases, which hold every one made.
    state.mJobCounts[0] = state.mJobCounts[1] = 0;
    for (auto& jobs : state.mJobs)
        for (tVelocitySkinningJob& job : jobs) job.mTempVertexBuffer = -1;
    state.mJob = state.mHandle = -1;
}

void StartVelocitySkinningFrame(int32_t submitParity) {
    // Jobs the last frame of this parity queued and no draw started name requests that start again now.
    State().mJobCounts[submitParity & 1] = 0;
}

// ---- The draw side ----

void cDrawRender::StartVelocitySkinning() {
    tVelocitySkinningState& state = State();
    WaitForVelocitySkinning();
    // The frame being drawn was recorded under the parity before the last flip.
    const int32_t parity = (GetFrameParity() ^ 1) & 1;
    cVertexBufferManager* buffers = GetVertexBufferManager();
    const int32_t count = state.mJobCounts[parity];
    tVelocitySkinningJob* jobs = state.mJobs[parity];
    for (int32_t i = 0; i < count && buffers != nullptr; ++i) {
        tVelocitySkinningJob& job = jobs[i];
        const uint32_t* request = GetDrawThreadTempVertexBufferRequest(parity, job.mRequest);
        job.mTempVertexBuffer = -1;
        if (request == nullptr) continue;
        const int32_t handle = buffers->CreateVertexBuffer(static_cast<int32_t>(request[0]),
                                                           static_cast<int32_t>(request[1]), TEMP_BUFFER_NAME);
        SetDrawThreadTempVertexBuffer(parity, job.mRequest, handle);
        if (handle < 0) continue;
        job.mTempVertexBuffer = handle;
        QueueDeferredVertexBufferRelease(handle);
    }
    if (count > 0 && buffers != nullptr) {
        cJobManager* manager = GetJobManager();
        const int32_t slot = manager != nullptr ? manager->AllocateJob() : -1;
        cJob* record = slot >= 0 ? manager->GetJob(slot) : nullptr;
        int32_t handle = -1;
        if (record != nullptr && record->Init(JOB_NAME, 1, VelocitySkinningJobFunction, 0))
            handle = manager->Submit(slot, count, reinterpret_cast<uintptr_t>(jobs));
        if (handle >= 0) {
            state.mJob = slot;
            state.mHandle = handle;
        } else {
            // No job system to run it: the draw thread skins the frame itself.
            if (slot >= 0) manager->FreeJob(slot);
            tJobTaskData task;
            task.mItemCount = count;
            task.mUserValue = reinterpret_cast<uintptr_t>(jobs);
            VelocitySkinningJobFunction(&task);
        }
    }
    state.mJobCounts[parity] = 0;
}

void cDrawRender::WaitForVelocitySkinning() {
    tVelocitySkinningState& state = State();
    if (state.mHandle < 0) return;
    cJobManager* manager = GetJobManager();
    if (manager != nullptr) {
        manager->Wait(state.mHandle);
        manager->Release(state.mHandle);
        manager->FreeJob(state.mJob);
    }
    state.mHandle = state.mJob = -1;
}
