// The dynamic renderer's models, their draws and releases.
#include "library/renderlib/common/dynamicrenderer.h"

#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

namespace {
// What PackColourARGB makes of white, the colour of every vertex given none.
constexpr uint32_t WHITE_ARGB = 0xFFFFFFFFu;

// The matrix that applies the linear part about the centre: M p = L (p - c) + c.
MATRIX44 AboutCentre(const MATRIX44& linear, const COORD3& centre) {
    MATRIX44 result = linear;
    result.SetTranslation(centre - linear.TransformVector(centre));
    return result;
}
}  // namespace

uint32_t PackColourARGB(const COORD4& colour) { return PackColour(colour); }

cDynamicRenderer::cDynamicRenderer(int32_t capacity)
    : cRefManager<tDynamicModel>(capacity, MAP_RENDER, TABLE_NAME), mDiffuseColourHash(HashTextCrc("gDiffuseColour")) {}

cDynamicRenderer::~cDynamicRenderer() { ReleaseAll(); }

// ---- Creation ----

void cDynamicRenderer::WriteVertex(int32_t vertexType, const COORD3& position, const float* uv, uint32_t colour) {
    const float u = uv != nullptr ? uv[0] : 0.0f;
    const float v = uv != nullptr ? uv[1] : 0.0f;
    switch (vertexType) {
        case VERTEX_POSITION: WriteDebugVertexPosition(position); break;
        case VERTEX_POSITION_UV: AppendVertexPositionUV(position, u, v); break;
        case VERTEX_POSITION_COLOUR:
        case VERTEX_POSITION_COLOUR_UV: {
            uint8_t vertex[24];
            const float xyz[3] = {position.x, position.y, position.z};
            const float uvPair[2] = {u, v};
            std::memcpy(vertex, xyz, sizeof(xyz));
            std::memcpy(vertex + 12, &colour, sizeof(colour));
            std::memcpy(vertex + 16, uvPair, sizeof(uvPair));
            cGFX::WriteDebugGeometry(vertex, VERTEX_TYPE_BYTES[vertexType]);
            break;
        }
        default: break;
    }
}

int32_t cDynamicRenderer::AddModel(const COORD3* positions, int32_t count, const float* uvs, uint32_t colour,
                                   uint32_t shader, int32_t pass, int32_t vertexType, int32_t layer, uint32_t sortDepth,
                                   int32_t primitive, uint32_t drawStateA, uint32_t drawStateB, const char* name,
                                   bool spareBuffer) {
    // Every vertex is written by its type into a buffer sized by the declaration: a type the
    // declaration does not match would write past the buffer or leave it half filled.
    if (vertexType < 0 || vertexType >= NUM_VERTEX_TYPES) {
        dbPrintf("%s: vertex type %d refused\n", name, vertexType);
        return -1;
    }
    if (positions == nullptr || count <= 0) {
        dbPrintf("%s: %d vertices refused\n", name, count);
        return -1;
    }
    if (!RenderObjectExists()) return -1;
    cSubmitRender& render = cSubmitRender::Instance();
    // The table is shared with releases from other threads (which hold the lock): its handle is
    // taken, and on failure given back, under the same lock; so are the spare buffers and the kept
    // declarations.
    const uint32_t serial = GetShaderSerial();
    int32_t declaration = -1;
    int32_t vertexSize = 0;
    int32_t handle = -1;
    int32_t buffer = -1;
    {
        cSpinLockHold lock(mLock);
        const int32_t spares = spareBuffer ? mSpareBufferCounts[vertexType] : 0;
        tSpareBuffer* spare = spares > 0 ? &mSpareBuffers[vertexType][spares - 1] : nullptr;
        // The spare's declaration is the pair's while the archives have loaded nothing since it was found.
        cVertexDeclarationManager* declarations = render.GetVertexDeclarationManager();
        const bool sameDeclaration = spare != nullptr && spare->mShader == shader && spare->mPass == pass &&
                                     serial != 0 && spare->mSerial == serial && declarations != nullptr &&
                                     declarations->IsValid(spare->mDeclaration);
        declaration = sameDeclaration ? spare->mDeclaration : AcquireDeclaration(shader, pass, serial);
        vertexSize = render.GetVertexDeclarationSize(declaration);
        if (vertexSize != VERTEX_TYPE_BYTES[vertexType]) {
            dbPrintf("%s: shader 0x%08x pass %d has %d-byte vertices, vertex type %d writes %d\n", name, shader, pass,
                     vertexSize, vertexType, VERTEX_TYPE_BYTES[vertexType]);
            if (!sameDeclaration) render.ReleaseVertexDeclaration(&declaration);
            return -1;
        }
        handle = AllocateHandle();
        if (handle == -1) {
            dbPrintf("%s: all %d dynamic models are in use\n", name, GetCapacity());
            if (!sameDeclaration) render.ReleaseVertexDeclaration(&declaration);
            return -1;
        }
        // The model takes the spare's buffer, and its declaration's reference when it is the same.
        if (spare != nullptr) {
            --mSpareBufferCounts[vertexType];
            buffer = spare->mBuffer;
            if (!sameDeclaration) render.ReleaseVertexDeclaration(&spare->mDeclaration);
        }
    }
    tDynamicModel& model = mRecords[handle];
    model.mPrimitive = primitive;
    model.mVertexDeclaration = declaration;
    model.mDeclarationSerial = serial;
    // A spare buffer has this model's size and name already: it is written again as a new one would be.
    model.mVertexBuffer = buffer != -1 ? buffer
                                       : render.CreateVertexBufferForDeclaration(
                                             count, vertexSize, static_cast<int32_t>(MAP_RENDER), name, 0);
    model.mVertexCount = count;
    model.mSpareBuffer = false;
    cGFX::LockDebugGeometry();
    void* data = model.mVertexBuffer != -1 ? render.LockVertexBuffer(model.mVertexBuffer, 0, 0, 2) : nullptr;
    if (data == nullptr) {
        cGFX::UnlockDebugGeometry();
        // Without a buffer of its own the model would draw another's: it is given back whole, and a
        // buffer that would not lock is freed rather than kept.
        dbPrintf("%s: no vertex buffer for %d vertices\n", name, count);
        cSpinLockHold lock(mLock);
        Release(handle);
        return -1;
    }
    cGFX::SetDebugGeometryCursor(data, int64_t{count} * vertexSize);
    COORD3 sum;
    for (int32_t i = 0; i < count; ++i) {
        WriteVertex(vertexType, positions[i], uvs != nullptr ? &uvs[2 * i] : nullptr, colour);
        sum += positions[i];
    }
    cGFX::SetDebugGeometryCursor(nullptr, 0);
    cGFX::UnlockDebugGeometry();
    render.UnlockVertexBuffer(model.mVertexBuffer);
    model.mCentre = sum / static_cast<float>(count);
    model.mLayer = layer;
    model.mSortDepth = sortDepth;
    model.mVertexType = vertexType;
    model.mShader = shader;
    model.mPass = pass;
    model.mDrawStateA = drawStateA;
    model.mDrawStateB = drawStateB;
    model.mSpareBuffer = spareBuffer;
    model.mDrawn = false;
    model.mReleaseQueued = false;
    return handle;
}

uint32_t cDynamicRenderer::GetShaderSerial() const {
    const cShaderArchives* archives = cSubmitRender::Instance().GetShaderArchives();
    return archives != nullptr ? archives->GetLoadSerial() : 0;
}

int32_t cDynamicRenderer::AcquireDeclaration(uint32_t shader, int32_t pass, uint32_t serial) {
    cSubmitRender& render = cSubmitRender::Instance();
    cVertexDeclarationManager* declarations = render.GetVertexDeclarationManager();
    if (declarations == nullptr) return -1;
    // While the archives' serial holds, the pair's pass names the same vertex definition, which holds
    // its declaration.
    for (const tKeptDeclaration& kept : mKeptDeclarations) {
        if (kept.mDeclaration == -1 || kept.mShader != shader || kept.mPass != pass || kept.mSerial != serial) continue;
        if (!declarations->IsValid(kept.mDeclaration)) break;
        declarations->AddReference(kept.mDeclaration);
        return kept.mDeclaration;
    }
    const int32_t declaration = render.AcquireVertexDeclaration(shader, pass);
    if (declaration != -1 && serial != 0) {
        mKeptDeclarations[mNextKeptDeclaration] = {shader, pass, serial, declaration};
        mNextKeptDeclaration = (mNextKeptDeclaration + 1) % KEPT_DECLARATIONS;
    }
    return declaration;
}

void cDynamicRenderer::ReleaseSpareBuffers() {
    for (int32_t type = 0; type < NUM_VERTEX_TYPES; ++type) {
        if (RenderObjectExists()) {
            cSubmitRender& render = cSubmitRender::Instance();
            for (int32_t i = 0; i < mSpareBufferCounts[type]; ++i) {
                render.ReleaseVertexBuffer(&mSpareBuffers[type][i].mBuffer);
                render.ReleaseVertexDeclaration(&mSpareBuffers[type][i].mDeclaration);
            }
        }
        mSpareBufferCounts[type] = 0;
    }
}

int32_t cDynamicRenderer::GetSpareBufferCount(int32_t vertexType) const {
    return vertexType >= 0 && vertexType < NUM_VERTEX_TYPES ? mSpareBufferCounts[vertexType] : 0;
}

int32_t cDynamicRenderer::AddDynamicModel(const COORD3* positions, int32_t count, const float* uvs, uint32_t shader,
                                          int32_t pass, int32_t vertexType, int32_t layer, uint32_t sortDepth,
                                          int32_t primitive, uint32_t drawStateA, uint32_t drawStateB) {
    return AddModel(positions, count, uvs, WHITE_ARGB, shader, pass, vertexType, layer, sortDepth, primitive,
                    drawStateA, drawStateB, ADD_MODEL_NAME, false);
}

int32_t cDynamicRenderer::AddDynamicModel(const COORD3* positions, int32_t count, const COORD4& colour, uint32_t shader,
                                          int32_t pass, int32_t vertexType, int32_t layer, uint32_t sortDepth,
                                          int32_t primitive, uint32_t drawStateA, uint32_t drawStateB) {
    return AddModel(positions, count, nullptr, PackColourARGB(colour), shader, pass, vertexType, layer, sortDepth,
                    primitive, drawStateA, drawStateB, ADD_MODEL_NAME, false);
}

int32_t cDynamicRenderer::AddDynamic2DModel(float minX, float minY, float maxX, float maxY, float uMin, float vMin,
                                            float uMax, float vMax, uint32_t shader, int32_t pass, int32_t vertexType,
                                            int32_t layer, uint32_t sortDepth, uint32_t drawStateA,
                                            uint32_t drawStateB) {
    const COORD3 positions[4] = {{minX, minY, 0.0f}, {minX, maxY, 0.0f}, {maxX, minY, 0.0f}, {maxX, maxY, 0.0f}};
    const float uvs[8] = {uMin, vMin, uMin, vMax, uMax, vMin, uMax, vMax};
    return AddModel(positions, 4, uvs, WHITE_ARGB, shader, pass, vertexType, layer, sortDepth,
                    PRIM_TRIANGLE_STRIP, drawStateA, drawStateB, ADD_2D_MODEL_NAME, true);
}

// ---- References and releases ----

const tDynamicModel* cDynamicRenderer::GetModel(int32_t handle) const {
    const tDynamicModel* model = GetRecord(handle);
    return model != nullptr && model->GetRefCount() > 0 ? model : nullptr;
}

int32_t cDynamicRenderer::AddModelReference(int32_t handle) {
    const tDynamicModel* model = GetModel(handle);
    // A model whose last release is listed already is on its way out.
    if (model == nullptr || model->mReleaseQueued) return 0;
    return AddReference(handle);
}

void cDynamicRenderer::ReleaseDynamicModel(int32_t handle) {
    if (handle == -1) return;
    tDynamicModel* model = GetRecord(handle);
    // A handle outside the table or of a free model names nothing: no other model is released for it.
    if (model == nullptr || model->GetRefCount() <= 0) {
        dbPrintf("cDynamicRenderer::ReleaseDynamicModel: handle %d names no model\n", handle);
        return;
    }
    if (model->mReleaseQueued) return;
    if (model->GetRefCount() == 1 && model->mDrawn && RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        // The frame being recorded holds the draw's commands until it is drawn, even when every earlier
        // draw is finished (after start-up or a wait for all draws).
        const uint32_t frame = render.GetFrameNumber();
        if (model->mDrawFrame == frame || !cDrawRender::DrawInstance()->AreAllDrawsFinishedOnGPU()) {
            // The draw side may still read its buffer: the last release waits on the render object's
            // list, which is flushed once the frames that drew the model are done.
            model->mReleaseQueued = true;
            model->mReleaseFrame = frame;
            if (render.QueueDynamicModelRelease(handle)) return;
            // Left listed as queued it would never be freed: it goes now instead.
            dbPrintf("cDynamicRenderer::ReleaseDynamicModel: model %d could not be listed; released at once\n", handle);
            model->mReleaseQueued = false;
        }
    }
    cSpinLockHold lock(mLock);
    Release(handle);
}

bool cDynamicRenderer::ReleaseQueuedModel(int32_t handle, bool immediate) {
    tDynamicModel* model = GetRecord(handle);
    if (model == nullptr || model->GetRefCount() <= 0 || !model->mReleaseQueued) return true;
    // Asked for in the frame still being recorded: that frame's draws have not been drawn yet.
    if (!immediate && RenderObjectExists() && model->mReleaseFrame == cSubmitRender::Instance().GetFrameNumber())
        return false;
    model->mReleaseQueued = false;
    Release(handle);
    return true;
}

void cDynamicRenderer::ReleaseAll() {
    cSpinLockHold lock(mLock);
    cRefManager<tDynamicModel>::ReleaseAll();
    ReleaseSpareBuffers();
}

// Under mLock: every last release is (the release list's flush takes it too).
void cDynamicRenderer::OnLastRelease(int32_t handle) {
    tDynamicModel& model = mRecords[handle];
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        // The draw side is done with the buffer here, as it is when the buffer is freed.
        if (model.mSpareBuffer && model.mVertexBuffer != -1 && model.mVertexDeclaration != -1 &&
            mSpareBufferCounts[model.mVertexType] < MAX_SPARE_BUFFERS) {
            mSpareBuffers[model.mVertexType][mSpareBufferCounts[model.mVertexType]++] = {
                model.mVertexBuffer, model.mVertexDeclaration, model.mShader, model.mPass, model.mDeclarationSerial};
            model.mVertexBuffer = -1;
            model.mVertexDeclaration = -1;
        }
        render.ReleaseVertexBuffer(&model.mVertexBuffer);
        render.ReleaseVertexDeclaration(&model.mVertexDeclaration);
    }
    model.mVertexBuffer = -1;
    model.mVertexDeclaration = -1;
    model.mCentre = COORD3();
    model.mVertexCount = 0;
    model.mSpareBuffer = false;
    model.mDrawn = false;
    model.mReleaseQueued = false;
}

// ---- Drawing ----

void cDynamicRenderer::Draw(int32_t handle, int32_t texture, int32_t textureState, const MATRIX44& matrix,
                            const COORD4& colour, uint32_t sortDepth) {
    tDynamicModel* model = GetRecord(handle);
    if (model == nullptr || model->GetRefCount() <= 0 || model->mVertexBuffer == -1 || !RenderObjectExists()) return;
    // Its last release is listed: the flush after this frame would free the buffer this draw still reads.
    if (model->mReleaseQueued) return;
    cSubmitRender& render = cSubmitRender::Instance();
    COORD4* world = render.AllocateCOORD4s(4);
    if (world == nullptr) return;
    std::memcpy(world, matrix.m, sizeof(matrix.m));
    tDrawDescription& description = render.GetDrawDescription();
    const COORD4* previousMatrices = description.mWorldMatrices;
    const int32_t previousCount = description.mWorldMatrixCount;
    description.mWorldMatrices = world;
    description.mWorldMatrixCount = 1;

    // The top is changed in place and stays so after the draw.
    tLayerStackEntry& top = render.GetLayerStackTop();
    top.mLayer = model->mLayer;
    top.mSortKey = sortDepth > MAX_SORT_DEPTH ? MAX_SORT_DEPTH : sortDepth;

    render.SetStreamSource(0, model->mVertexBuffer);
    render.SetVertexDeclaration(model->mVertexDeclaration);
    render.SetTexture(0, texture);
    render.SetTextureState(0, textureState);

    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    bool pushed = false;
    if (stack != nullptr && names != nullptr) {
        stack->BeginSet(SOURCE_PATH, __LINE__);
        stack->SetConstantCopy(mDiffuseColourHash, names->GetConstantIndex(mDiffuseColourHash), 1, &colour);
        const int32_t set = stack->EndSet();
        // A refused push is not popped, which would take off the caller's set: the set goes with the frame.
        if (set != -1) pushed = PushedOnto(stack, [&] { stack->Push(set, SCSID_DYNAMIC_RENDERER); });
        if (set != -1 && !pushed) stack->ReleaseSet(set);
    }
    render.DrawPrimitives(model->mPrimitive, 0, model->mVertexCount, model->mDrawStateA, model->mDrawStateB,
                          static_cast<int32_t>(model->mShader), model->mPass, 0);
    if (pushed) stack->ReleaseSet(stack->Pop(SCSID_DYNAMIC_RENDERER));
    model->mDrawn = true;
    model->mDrawFrame = render.GetFrameNumber();

    description.mWorldMatrices = previousMatrices;
    description.mWorldMatrixCount = previousCount;
}

void cDynamicRenderer::DrawScaled(int32_t handle, int32_t texture, const COORD3& position, const COORD3& scale,
                                  const COORD4& colour) {
    const tDynamicModel* model = GetModel(handle);
    if (model == nullptr) return;
    MATRIX44 matrix = MATRIX44::MakeScale(scale);
    matrix.SetTranslation(position);
    Draw(handle, texture, 0, matrix, colour, model->mSortDepth);
}

void cDynamicRenderer::DrawRotated(int32_t handle, int32_t texture, const COORD3& position, const COORD3& axis,
                                   float angle, const COORD4& colour) {
    const tDynamicModel* model = GetModel(handle);
    if (model == nullptr) return;
    MATRIX44 matrix = AboutCentre(MatrixFromAxisAngle(axis, angle), model->mCentre);
    matrix.SetTranslation(matrix.GetTranslation() + position);
    Draw(handle, texture, 0, matrix, colour, model->mSortDepth);
}

void cDynamicRenderer::DrawWithMatrix(int32_t handle, int32_t texture, int32_t textureState, const COORD4& colour,
                                      const MATRIX44& matrix) {
    const tDynamicModel* model = GetModel(handle);
    if (model == nullptr) return;
    Draw(handle, texture, textureState, matrix, colour, model->mSortDepth);
}

void cDynamicRenderer::DrawWithMatrixAndColour(int32_t handle, int32_t texture, const COORD4& colour,
                                               const MATRIX44& matrix) {
    DrawWithMatrix(handle, texture, 0, colour, matrix);
}

void cDynamicRenderer::DrawTransformed(int32_t handle, int32_t texture, const TRANSFORM& transform, const COORD3& scale,
                                       const COORD3& axis, float angle, const COORD4& colour) {
    const tDynamicModel* model = GetModel(handle);
    if (model == nullptr) return;
    const MATRIX44 rotation = AboutCentre(MatrixFromAxisAngle(axis, angle), model->mCentre);
    const MATRIX44 scaling = AboutCentre(MATRIX44::MakeScale(scale), model->mCentre);
    MATRIX44 rotated;
    MATRIX44::Multiply(MATRIX44::FromTransform(transform), rotation, rotated);
    MATRIX44 matrix;
    MATRIX44::Multiply(rotated, scaling, matrix);
    Draw(handle, texture, 0, matrix, colour, model->mSortDepth);
}

void cDynamicRenderer::SetSortDepth(uint32_t value, int32_t handle) {
    tDynamicModel* model = GetRecord(handle);
    if (model != nullptr && model->GetRefCount() > 0) model->mSortDepth = value;
}
