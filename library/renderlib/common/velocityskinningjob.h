// Velocity skinning: the velocity pass needs each skinned vertex where it is this frame and where it was
// last frame, so the kept CPU copy of a mesh's vertices is skinned on a job thread with both frames'
// skinning matrices into a vertex buffer the draw thread makes for that frame. The model draw queues the
// jobs on the main thread; the draw thread starts them as one job-system job and waits before the buffers
// are drawn.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cVertexBufferManager;
struct tJobTaskData;

// At most this many jobs per frame; more are dropped.
constexpr int32_t MAX_VELOCITY_SKINNING_JOBS = 100;

// The kept source vertex and the skinned output vertex.
constexpr int32_t VELOCITY_SOURCE_VERTEX_BYTES = 56;
constexpr int32_t VELOCITY_SOURCE_POSITION = 0;
constexpr int32_t VELOCITY_SOURCE_WEIGHTS = 20;  // four bytes, weight = byte / 255
constexpr int32_t VELOCITY_SOURCE_INDICES = 24;  // four bytes, three times the skinning matrix index
constexpr int32_t VELOCITY_SOURCE_NORMAL = 44;
constexpr int32_t VELOCITY_OUTPUT_VERTEX_BYTES = 36;  // current position, previous position, unit normal

struct tVelocitySkinningJob {
    int32_t mSourceVertexBuffer = -1;  // a mesh vertex buffer with its CPU copy kept
    uint32_t mValue = 0;               // passed through from the model draw
    int32_t mRequest = -1;             // the temporary vertex buffer request in the frame's list
    int32_t mVertexCount = 0;
    const COORD4* mCurrentMatrices = nullptr;   // skinning matrices (three COORD4 each) from the strip's first
    const COORD4* mPreviousMatrices = nullptr;  // last frame's, from the same first matrix
    // The matrices both arrays hold from the first: an influence naming a later one is left out.
    int32_t mNumMatrices = 0;
    // Set by the draw thread when it makes the request's buffer; -1 until then.
    int32_t mTempVertexBuffer = -1;
};

class cVelocitySkinningJob {
public:
    // Skins the job's vertices into its temporary buffer: as many as the job, the buffer and the kept copy
    // all hold. A temporary buffer that is not valid and in use gets nothing; a source without a kept copy
    // asserts and gets nothing.
    static void Run(const tVelocitySkinningJob& job, cVertexBufferManager& buffers);
};

// The job-system function: the task's user value is the job list, its items the jobs, run in order.
void VelocitySkinningJobFunction(const tJobTaskData* data);
