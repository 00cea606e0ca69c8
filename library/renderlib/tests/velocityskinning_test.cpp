// Velocity skinning and the CPU skinner on the null device: the frame's job list and its limit, the
// skinning of kept vertices with two frames' matrices into a draw-thread buffer (influences, normals,
// lengths and refusals), the whole path from the model draw's job to the draw thread's job-system job,
// and positions and normals skinned from one buffer into another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/velocityskinningjob.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/pc/skinner.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"

namespace {

using testsupport::cAssertRecorder;

constexpr int32_t VELOCITY_SHADER = 0x7777;

// A source vertex of the velocity layout.
struct tSourceVertex {
    COORD3 mPosition;
    uint8_t mWeights[4];
    uint8_t mIndices[4];
    COORD3 mNormal;
};

std::vector<uint8_t> SourceBytes(const std::vector<tSourceVertex>& vertices) {
    std::vector<uint8_t> bytes(vertices.size() * VELOCITY_SOURCE_VERTEX_BYTES, 0xEE);
    for (size_t i = 0; i < vertices.size(); ++i) {
        uint8_t* v = bytes.data() + i * VELOCITY_SOURCE_VERTEX_BYTES;
        std::memcpy(v + VELOCITY_SOURCE_POSITION, &vertices[i].mPosition, 12);
        std::memcpy(v + VELOCITY_SOURCE_WEIGHTS, vertices[i].mWeights, 4);
        std::memcpy(v + VELOCITY_SOURCE_INDICES, vertices[i].mIndices, 4);
        std::memcpy(v + VELOCITY_SOURCE_NORMAL, &vertices[i].mNormal, 12);
    }
    return bytes;
}

COORD3 Read3(const std::vector<uint8_t>& bytes, size_t offset) {
    COORD3 v;
    std::memcpy(&v, bytes.data() + offset, 12);
    return v;
}

void ExpectNear(const COORD3& actual, const COORD3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Skinning matrices (three COORD4 each) of 4x4 matrices.
std::vector<COORD4> SkinningRows(const std::vector<MATRIX44>& matrices) {
    std::vector<COORD4> rows(3 * matrices.size());
    for (size_t i = 0; i < matrices.size(); ++i) matrices[i].ToSkinningMatrix(&rows[3 * i].x);
    return rows;
}

MATRIX44 Placed(const COORD3& axis, float angle, const COORD3& translation) {
    MATRIX44 m = MatrixFromAxisAngle(COORD3::SafeNormalize(axis), angle);
    m.SetTranslation(translation);
    return m;
}

int32_t Int32(uint32_t word) { return static_cast<int32_t>(word); }

class VelocitySkinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 480, &mRender));
        mRender->SetShaderVertexSizeLookup(
            [](int32_t shader, int32_t) { return shader == VELOCITY_SHADER ? VELOCITY_OUTPUT_VERTEX_BYTES : 0; });
        mBuffers = mRender->GetVertexBufferManager();
        ASSERT_NE(mBuffers, nullptr);
        mCurrent = {Placed({0, 1, 0}, 0.3f, {1, 0, 0}), Placed({1, 0, 0}, -0.4f, {0, 2, 0}),
                    Placed({0, 0, 1}, 0.9f, {0, 0, 3})};
        mPrevious = {Placed({0, 1, 0}, 0.1f, {1, 1, 0}), Placed({1, 1, 0}, 0.2f, {0, 2, 1}),
                     Placed({1, 0, 1}, 0.5f, {-1, 0, 3})};
        mCurrentRows = SkinningRows(mCurrent);
        mPreviousRows = SkinningRows(mPrevious);
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // A buffer of the bytes (element size as given), with the bytes kept as its CPU copy when asked.
    int32_t Buffer(const std::vector<uint8_t>& bytes, int32_t elementSize, bool keepCopy) {
        const int32_t count = static_cast<int32_t>(bytes.size()) / elementSize;
        const int32_t handle = mBuffers->CreateVertexBuffer(count, elementSize, "test");
        EXPECT_GE(handle, 0);
        if (handle < 0) return handle;
        if (void* data = mBuffers->Lock(handle, 0, 0, 2)) {
            std::memcpy(data, bytes.data(), bytes.size());
            mBuffers->Unlock(handle);
        }
        if (keepCopy) {
            uint8_t* copy = new uint8_t[bytes.size()];
            std::memcpy(copy, bytes.data(), bytes.size());
            mBuffers->GetRecord(handle)->mSystemCopy = copy;  // freed with the buffer
        }
        return handle;
    }
    tVelocitySkinningJob Job(int32_t source, int32_t temp, int32_t vertices) const {
        tVelocitySkinningJob job;
        job.mSourceVertexBuffer = source;
        job.mTempVertexBuffer = temp;
        job.mVertexCount = vertices;
        job.mCurrentMatrices = mCurrentRows.data();
        job.mPreviousMatrices = mPreviousRows.data();
        job.mNumMatrices = static_cast<int32_t>(mCurrent.size());
        return job;
    }
    // What a vertex becomes: the weighted sums of both frames' matrices and the blended, unit normal.
    void ExpectSkinned(const std::vector<uint8_t>& out, size_t n, const tSourceVertex& in, int32_t matrixCount,
                       const std::string& what) const {
        COORD3 current, previous, normal;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t m = in.mIndices[k] / 3;
            if (m >= matrixCount) continue;
            const float w = in.mWeights[k] / 255.0f;
            current += mCurrent[m].TransformPoint(in.mPosition) * w;
            previous += mPrevious[m].TransformPoint(in.mPosition) * w;
            normal += mCurrent[m].TransformVector(in.mNormal) * w;
        }
        COORD3 unit;
        normal.GetNormalized(unit);
        const size_t at = n * VELOCITY_OUTPUT_VERTEX_BYTES;
        ExpectNear(Read3(out, at), current, what + " current");
        ExpectNear(Read3(out, at + 12), previous, what + " previous");
        ExpectNear(Read3(out, at + 24), unit, what + " normal");
    }

    cDrawRender* mRender = nullptr;
    cVertexBufferManager* mBuffers = nullptr;
    std::vector<MATRIX44> mCurrent, mPrevious;
    std::vector<COORD4> mCurrentRows, mPreviousRows;
};

TEST_F(VelocitySkinningTest, TheHundredthJobIsTakenTheNextIsAssertedAndDropped) {
    const COORD4 rows[3] = {};
    for (int32_t i = 0; i < MAX_VELOCITY_SKINNING_JOBS; ++i)
        ASSERT_TRUE(mRender->AddVelocitySkinningJob(4, 7u, i, 10 + i, rows, rows, 1));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_FALSE(mRender->AddVelocitySkinningJob(4, 7u, 100, 3, rows, rows, 1));
    EXPECT_TRUE(cAssertRecorder::Saw("mNumVelocitySkinningJobs[frame_number] < MAX_VELOCITY_SKINNING_JOBS"));
    cAssertRecorder::Clear();
    EXPECT_EQ(mRender->GetVelocitySkinningJobCount(), MAX_VELOCITY_SKINNING_JOBS);
    const tVelocitySkinningJob* last = mRender->GetVelocitySkinningJob(99);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->mRequest, 99);
    EXPECT_EQ(last->mVertexCount, 109);
    EXPECT_EQ(last->mValue, 7u);
    EXPECT_EQ(mRender->GetVelocitySkinningJob(100), nullptr);
}

TEST_F(VelocitySkinningTest, KeptVerticesAreSkinnedWithBothFramesMatrices) {
    const std::vector<tSourceVertex> vertices = {
        // Weight 1 on index byte 6: skinning matrix 2 alone.
        {{0.5f, 1.0f, -0.5f}, {255, 0, 0, 0}, {6, 0, 0, 0}, {0.0f, 1.0f, 0.0f}},
        // Two influences; the zero weights of the others still count (as nothing).
        {{1.0f, 2.0f, 3.0f}, {128, 127, 0, 0}, {0, 3, 6, 6}, {1.0f, 0.0f, 0.0f}},
        // A zero normal gives (0, 0, 1).
        {{2.0f, 0.0f, 1.0f}, {255, 0, 0, 0}, {3, 0, 0, 0}, {0.0f, 0.0f, 0.0f}},
        // An influence past the strip's matrices (byte 30: matrix 10) is left out.
        {{1.0f, 1.0f, 1.0f}, {100, 155, 0, 0}, {30, 3, 0, 0}, {0.0f, 0.0f, 1.0f}},
    };
    const int32_t source = Buffer(SourceBytes(vertices), VELOCITY_SOURCE_VERTEX_BYTES, true);
    const int32_t temp = Buffer(std::vector<uint8_t>(4 * VELOCITY_OUTPUT_VERTEX_BYTES, 0xCD), 36, false);
    cVelocitySkinningJob::Run(Job(source, temp, 4), *mBuffers);
    const std::vector<uint8_t> out = rendertesting::ReadVertexBuffer(temp).mBytes;
    ASSERT_EQ(out.size(), 4u * VELOCITY_OUTPUT_VERTEX_BYTES);
    for (size_t i = 0; i < vertices.size(); ++i) ExpectSkinned(out, i, vertices[i], 3, "vertex " + std::to_string(i));
    ExpectNear(Read3(out, 0), mCurrent[2].TransformPoint(vertices[0].mPosition), "matrix 2 at weight 1");
    ExpectNear(Read3(out, 2 * 36 + 24), {0.0f, 0.0f, 1.0f}, "zero normal");
}

TEST_F(VelocitySkinningTest, JobsWriteOnlyWhereTheyMay) {
    const tSourceVertex vertex{{0.5f, 1.0f, -0.5f}, {255, 0, 0, 0}, {3, 0, 0, 0}, {0.0f, 1.0f, 0.0f}};
    const std::vector<uint8_t> untouched(3 * VELOCITY_OUTPUT_VERTEX_BYTES, 0xCD);
    const int32_t source = Buffer(SourceBytes({vertex, vertex, vertex}), VELOCITY_SOURCE_VERTEX_BYTES, true);
    const int32_t bare = Buffer(SourceBytes({vertex, vertex, vertex}), VELOCITY_SOURCE_VERTEX_BYTES, false);

    // No temporary buffer, or one released since: nothing is written anywhere.
    int32_t released = Buffer(untouched, 36, false);
    const int32_t stale = released;
    mRender->ReleaseVertexBuffer(&released);
    cVelocitySkinningJob::Run(Job(source, stale, 3), *mBuffers);
    cVelocitySkinningJob::Run(Job(source, -1, 3), *mBuffers);
    cVelocitySkinningJob::Run(Job(source, 77, 3), *mBuffers);
    const int32_t temp = Buffer(untouched, 36, false);
    // A source without its kept copy asserts and writes nothing.
    cVelocitySkinningJob::Run(Job(bare, temp, 3), *mBuffers);
    EXPECT_TRUE(cAssertRecorder::Saw("Must be marked as MDFLAG_KEEP_SOURCE_VB."));
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    EXPECT_EQ(rendertesting::ReadVertexBuffer(temp).mBytes, untouched);

    // Lengths: as many vertices as the job, the buffer and the copy all hold.
    const int32_t two = Buffer(std::vector<uint8_t>(2 * VELOCITY_OUTPUT_VERTEX_BYTES, 0xCD), 36, false);
    cVelocitySkinningJob::Run(Job(source, two, 50), *mBuffers);
    std::vector<uint8_t> out = rendertesting::ReadVertexBuffer(two).mBytes;
    ASSERT_EQ(out.size(), 2u * VELOCITY_OUTPUT_VERTEX_BYTES);
    ExpectSkinned(out, 1, vertex, 3, "second of two");
    const int32_t one = Buffer(SourceBytes({vertex}), VELOCITY_SOURCE_VERTEX_BYTES, true);
    cVelocitySkinningJob::Run(Job(one, temp, 3), *mBuffers);
    out = rendertesting::ReadVertexBuffer(temp).mBytes;
    ExpectSkinned(out, 0, vertex, 3, "the copy's one vertex");
    EXPECT_TRUE(std::equal(out.begin() + 36, out.end(), untouched.begin() + 36));
}

TEST_F(VelocitySkinningTest, TheDrawThreadSkinsTheFrameOnAJobThread) {
    InitThreads();
    CreateJobManager(2, 4, 1);
    cJobManager& jobs = *GetJobManager();
    const int32_t thread = jobs.AddThread(0, "JobThread0");
    ASSERT_EQ(jobs.AddQueue(1, &thread, 4), 0);
    jobs.StartThreads();

    const std::vector<tSourceVertex> vertices = {
        {{0.5f, 1.0f, -0.5f}, {255, 0, 0, 0}, {6, 0, 0, 0}, {0.0f, 1.0f, 0.0f}},
        {{1.0f, 2.0f, 3.0f}, {128, 127, 0, 0}, {0, 3, 6, 6}, {1.0f, 0.0f, 0.0f}},
    };
    const int32_t source = Buffer(SourceBytes(vertices), VELOCITY_SOURCE_VERTEX_BYTES, true);
    mRender->BeginFrame(0.0f);
    const int32_t parity = mRender->GetFrameParity() & 1;
    const int32_t request = mRender->RequestDrawThreadTempVertexBuffer(2, VELOCITY_SHADER, 0, 0, 0, 0);
    ASSERT_GE(request, 0);
    ASSERT_TRUE(mRender->AddVelocitySkinningJob(source, 0u, request, 2, mCurrentRows.data(), mPreviousRows.data(), 3));
    // The frame is drawn at its end (no draw thread here): the buffer is made, skinned and waited for.
    mRender->EndFrame();
    const int32_t temp = Int32(mRender->GetDrawThreadTempVertexBufferRequest(parity, request)[5]);
    const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(temp);
    ASSERT_TRUE(buffer.mValid);
    EXPECT_EQ(buffer.mName, std::string("CPUSkin4Velocity Draw Thread Temp VB").substr(0, 31));
    EXPECT_EQ(buffer.mCount, 2);
    EXPECT_EQ(buffer.mElementSize, VELOCITY_OUTPUT_VERTEX_BYTES);
    for (size_t i = 0; i < vertices.size(); ++i)
        ExpectSkinned(buffer.mBytes, i, vertices[i], 3, "vertex " + std::to_string(i));
    EXPECT_EQ(jobs.GetTasksInUse(), 0);
    EXPECT_EQ(mRender->GetVelocitySkinningJobCount(), 0);

    // The buffer goes to the render object's deferred vertex buffer releases and lives while any frame
    // in flight may read it: two more frames, released at the third.
    EXPECT_EQ(mRender->GetDeferredVertexBufferReleaseCount(), 1);
    for (int32_t frame = 0; frame < 2; ++frame) {
        mRender->BeginFrame(0.0f);
        mRender->EndFrame();
        EXPECT_TRUE(mBuffers->IsValid(temp)) << "frame " << frame;
    }
    mRender->BeginFrame(0.0f);
    mRender->EndFrame();
    EXPECT_FALSE(mBuffers->IsValid(temp));
    EXPECT_EQ(mRender->GetDeferredVertexBufferReleaseCount(), 0);

    DestroyJobManager();
    ShutdownThreads();
}

// ---- The CPU skinner ----

// A source vertex of the skinner: position, four float weights, four index bytes, then the
// destination's fields after its position.
std::vector<uint8_t> SkinnerSource(const COORD3& p, const float (&weights)[4], const uint8_t (&indices)[4],
                                   const std::vector<float>& rest) {
    std::vector<uint8_t> bytes(12 + 16 + 4 + 4 * rest.size());
    std::memcpy(bytes.data(), &p, 12);
    std::memcpy(bytes.data() + 12, weights, 16);
    std::memcpy(bytes.data() + 28, indices, 4);
    if (!rest.empty()) std::memcpy(bytes.data() + 32, rest.data(), 4 * rest.size());
    return bytes;
}

TEST_F(VelocitySkinningTest, TheCpuSkinnerSkinsPositionsAndNormals) {
    const std::vector<MATRIX44> matrices = {Placed({0, 1, 0}, 0.5f, {1, 2, 3}), MATRIX44::MakeScale({2, 1, 1})};
    const float weights[4] = {0.25f, 0.75f, 0.5f, 0.0f};  // used as stored: they need not sum to 1
    const uint8_t indices[4] = {0, 1, 9, 0};              // index 9 names no matrix
    const COORD3 p{1.0f, -1.0f, 2.0f};
    const COORD3 n{1.0f, 1.0f, 0.0f};
    std::vector<uint8_t> source = SkinnerSource(p, weights, indices, {n.x, n.y, n.z, 7.0f});
    const std::vector<uint8_t> second = SkinnerSource(n, weights, indices, {p.x, p.y, p.z, 8.0f});
    source.insert(source.end(), second.begin(), second.end());
    const COORD3 expected = matrices[0].TransformPoint(p) * 0.25f + matrices[1].TransformPoint(p) * 0.75f;
    // The inverse transpose of a scale by (2, 1, 1) scales normals by (0.5, 1, 1).
    const COORD3 normal = matrices[0].TransformVector(n) * 0.25f + COORD3(0.5f, 1.0f, 0.0f) * 0.75f;

    // Positions only: the destination's other fields stay.
    const int32_t in = Buffer(source, 48, false);
    const int32_t out = Buffer(std::vector<uint8_t>(2 * 28, 0), 28, false);
    CPUSkinMesh(false, in, out, matrices.data(), 2);
    std::vector<uint8_t> bytes = rendertesting::ReadVertexBuffer(out).mBytes;
    ExpectNear(Read3(bytes, 0), expected, "position");
    ExpectNear(Read3(bytes, 12), {0.0f, 0.0f, 0.0f}, "normal untouched");

    CPUSkinMesh(true, in, out, matrices.data(), 2);
    bytes = rendertesting::ReadVertexBuffer(out).mBytes;
    ExpectNear(Read3(bytes, 0), expected, "position");
    ExpectNear(Read3(bytes, 12), normal, "normal, not renormalised");
    ExpectNear(Read3(bytes, 28), matrices[0].TransformPoint(n) * 0.25f + matrices[1].TransformPoint(n) * 0.75f,
               "second vertex");

    // Strides that do not differ by the inserted bytes are refused.
    const std::vector<uint8_t> before = rendertesting::ReadVertexBuffer(out).mBytes;
    SkinPositions(2, 40, in, 28, out, matrices.data(), 2);
    EXPECT_TRUE(cAssertRecorder::Saw("src_stride == dest_stride + sizeof( float ) * 4 + sizeof( unsigned char ) * 4"));
    EXPECT_EQ(cAssertRecorder::Take().size(), 1u);
    // More vertices asked for than the buffers hold: only theirs.
    SkinPositionsAndNormals(50, 48, in, 28, out, matrices.data(), 2);
    EXPECT_EQ(rendertesting::ReadVertexBuffer(out).mBytes, before);
}

}  // namespace
