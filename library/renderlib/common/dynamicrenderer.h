// The dynamic renderer: small models that game code builds at run time from its own vertices (markers,
// front-end widgets, the guide arrow, debug shapes), drawn any number of times with a matrix, a texture
// and a colour, and released by reference.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/refmanager.h"

// a << 24 | r << 16 | g << 8 | b: each component clamped to 0..1, times 255 and truncated.
uint32_t PackColourARGB(const COORD4& colour);

// One dynamic model: its buffer and declaration (-1 when released), how it is drawn and where its
// vertices are centred.
struct tDynamicModel : cRefCounted {
    int32_t mVertexBuffer = -1;
    int32_t mVertexDeclaration = -1;
    uint32_t mDrawStateA = 0;
    uint32_t mDrawStateB = 0;
    uint32_t mSortDepth = 0;
    int32_t mLayer = 0;
    uint32_t mShader = 0;
    int32_t mPass = 0;
    int32_t mVertexType = 0;
    int32_t mPrimitive = 0;
    COORD3 mCentre;
    int32_t mVertexCount = 0;
    // A 2D model's four-vertex buffer, which goes back to the renderer's spare buffers with its
    // declaration at the last release, and the shader archives' serial the declaration was found at.
    bool mSpareBuffer = false;
    uint32_t mDeclarationSerial = 0;
    // Whether a draw was recorded since it was made and the frame of the last one, and, once its last
    // release waits on the render object's dynamic model release list, the frame that release was asked in.
    bool mDrawn = false;
    bool mReleaseQueued = false;
    uint32_t mDrawFrame = 0;
    uint32_t mReleaseFrame = 0;
};

class cDynamicRenderer : public cRefManager<tDynamicModel> {
public:
    static constexpr const char* TABLE_NAME = "cDynamicRenderer";
    static constexpr const char* ADD_MODEL_NAME = "cDynamicRenderer::AddDynamicModel";
    static constexpr const char* ADD_2D_MODEL_NAME = "cDynamicRenderer::AddDynamic2DModel";
    static constexpr const char* SOURCE_PATH = "library/renderlib/common/dynamicrenderer";
    // Vertex types: position; position and texture coordinates; position and colour; position, colour
    // and texture coordinates.
    enum : int32_t {
        VERTEX_POSITION = 0,
        VERTEX_POSITION_UV = 1,
        VERTEX_POSITION_COLOUR = 2,
        VERTEX_POSITION_COLOUR_UV = 3,
        NUM_VERTEX_TYPES = 4
    };
    static constexpr int32_t VERTEX_TYPE_BYTES[NUM_VERTEX_TYPES] = {12, 20, 16, 24};
    // Sort keys are 28 bits with the low four kept for the layer's own order.
    static constexpr uint32_t MAX_SORT_DEPTH = 0xFFFFFF0u;

    explicit cDynamicRenderer(int32_t capacity);
    // Releases every model (as ReleaseAll).
    ~cDynamicRenderer() override;

    // One vertex of the type at the debug geometry cursor: texture coordinates are read for types 1 and
    // 3 (two floats), the colour for types 2 and 3.
    virtual void WriteVertex(int32_t vertexType, const COORD3& position, const float* uv, uint32_t colour);
    // Records one draw of the model: the matrix as the world matrix, the layer stack's top taking the
    // model's layer and the sort depth (capped at MAX_SORT_DEPTH), the texture on stage 0 with the texture
    // state, gDiffuseColour = the colour. A handle that names no model, or one whose last release is
    // listed already, draws nothing.
    virtual void Draw(int32_t handle, int32_t texture, int32_t textureState, const MATRIX44& matrix,
                      const COORD4& colour, uint32_t sortDepth);

    // The new handle with one reference, or -1 (nothing made) when the table is full, the vertex type is
    // outside 0..3, the count is not positive, the (shader, pass) declaration's vertex size is not the
    // type's, or no buffer could be made. Texture coordinates are two floats a vertex (null: 0, 0); the
    // colour form gives every vertex that colour and texture coordinates (0, 0).
    int32_t AddDynamicModel(const COORD3* positions, int32_t count, const float* uvs, uint32_t shader, int32_t pass,
                            int32_t vertexType, int32_t layer, uint32_t sortDepth, int32_t primitive,
                            uint32_t drawStateA, uint32_t drawStateB);
    int32_t AddDynamicModel(const COORD3* positions, int32_t count, const COORD4& colour, uint32_t shader, int32_t pass,
                            int32_t vertexType, int32_t layer, uint32_t sortDepth, int32_t primitive,
                            uint32_t drawStateA, uint32_t drawStateB);
    // A four-vertex triangle strip in the plane z = 0: (min x, min y), (min x, max y), (max x, min y),
    // (max x, max y), with the matching texture coordinates.
    int32_t AddDynamic2DModel(float minX, float minY, float maxX, float maxY, float uMin, float vMin, float uMax,
                              float vMax, uint32_t shader, int32_t pass, int32_t vertexType, int32_t layer,
                              uint32_t sortDepth, uint32_t drawStateA, uint32_t drawStateB);

    // One more reference (the new count; 0 for a handle that names no model).
    int32_t AddModelReference(int32_t handle);
    // Drops one reference; at the last the buffer and declaration go. While the draw side may still read
    // a drawn model (a draw in the frame being recorded, or frames not yet finished on the GPU), the last
    // release waits on the render object's dynamic model release list instead; when the list cannot take
    // it, it goes at once (logged). -1 and handles that name no model do nothing.
    void ReleaseDynamicModel(int32_t handle);
    // Releases models until none is in use, at once, and the spare four-vertex buffers with them: for
    // points where the draw thread is idle.
    void ReleaseAll();
    // The release list's flush: the last release of a queued model; false to keep it listed (asked for in
    // the frame still being recorded, unless immediate). Immediate flushes come only from waits for all
    // draws, which run between frames: no recorded draw of the model is left to replay.
    bool ReleaseQueuedModel(int32_t handle, bool immediate);

    // Draw forms, each with the model's own sort depth.
    // Diagonal = scale, translation = position, texture state 0.
    void DrawScaled(int32_t handle, int32_t texture, const COORD3& position, const COORD3& scale, const COORD4& colour);
    // Rotated about the model's centre, then moved to the position (translation = position + centre -
    // R centre), texture state 0.
    void DrawRotated(int32_t handle, int32_t texture, const COORD3& position, const COORD3& axis, float angle,
                     const COORD4& colour);
    void DrawWithMatrix(int32_t handle, int32_t texture, int32_t textureState, const COORD4& colour,
                        const MATRIX44& matrix);
    // Texture state 0 (the guide arrow, scene and front-end movie code use it).
    void DrawWithMatrixAndColour(int32_t handle, int32_t texture, const COORD4& colour, const MATRIX44& matrix);
    // The transform's matrix times the rotation about the centre times the scale about the centre,
    // texture state 0.
    void DrawTransformed(int32_t handle, int32_t texture, const TRANSFORM& transform, const COORD3& scale,
                         const COORD3& axis, float angle, const COORD4& colour);
    void SetSortDepth(uint32_t value, int32_t handle);

    // The model of a handle, or null when it names none in use.
    const tDynamicModel* GetModel(int32_t handle) const;
    // The front end makes a 2D model for every shape and bitmap it attaches and releases it with the
    // widget, hundreds a layout: the four-vertex buffers of released 2D models are kept, up to this many
    // of each vertex type, and written again for the next 2D model of that type instead of being freed
    // and made through the device each time. Each keeps its declaration's reference, which the next
    // model takes over when it has the same shader and pass.
    static constexpr int32_t MAX_SPARE_BUFFERS = 512;
    int32_t GetSpareBufferCount(int32_t vertexType) const;
    // The renderer's own lock, taken after the "Dynamic Model Release Mutex" where both are held. It is
    // held for a few table operations at a time, never across anything that comes back into the
    // renderer, so it is a spin lock: a cMutex cost as much as writing a quad. Not re-entrant.
    cSpinLock& GetLock() { return mLock; }

protected:
    void OnLastRelease(int32_t handle) override;

private:
    int32_t AddModel(const COORD3* positions, int32_t count, const float* uvs, uint32_t colour, uint32_t shader,
                     int32_t pass, int32_t vertexType, int32_t layer, uint32_t sortDepth, int32_t primitive,
                     uint32_t drawStateA, uint32_t drawStateB, const char* name, bool spareBuffer);
    // Under mLock: the (shader, pass) declaration with one more reference, or -1. The last few pairs
    // are kept with the shader archives' serial they were found at, so that a quad of a pair met before
    // takes its reference without looking the shader up.
    int32_t AcquireDeclaration(uint32_t shader, int32_t pass, uint32_t serial);
    uint32_t GetShaderSerial() const;
    void ReleaseSpareBuffers();
    uint32_t mDiffuseColourHash = 0;
    struct tSpareBuffer {
        int32_t mBuffer;
        int32_t mDeclaration;
        uint32_t mShader;
        int32_t mPass;
        uint32_t mSerial;
    };
    tSpareBuffer mSpareBuffers[NUM_VERTEX_TYPES][MAX_SPARE_BUFFERS];
    int32_t mSpareBufferCounts[NUM_VERTEX_TYPES] = {};
    struct tKeptDeclaration {
        uint32_t mShader = 0;
        int32_t mPass = 0;
        uint32_t mSerial = 0;
        int32_t mDeclaration = -1;
    };
    static constexpr int32_t KEPT_DECLARATIONS = 8;
    tKeptDeclaration mKeptDeclarations[KEPT_DECLARATIONS];
    int32_t mNextKeptDeclaration = 0;
    cSpinLock mLock;
};

// The guide arrow's marker: a 0.4 x 0.4 square of "bullseye.qzt" drawn with the dynamic renderer.
class cGuideArrow {
public:
    static constexpr const char* TEXTURE_PATH = "bullseye.qzt";
    static constexpr const char* SHADER_NAME = "FEDefault";
    static constexpr int32_t SHADER_PASS = 0;
    static constexpr int32_t MARKER_VERTICES = 6;
    static constexpr float MARKER_SIZE = 0.4f;
    static constexpr int32_t MARKER_LAYER = 3;
    static constexpr uint32_t MARKER_SORT_DEPTH = 0x7FFFFF0u;
    // Alpha blending (source alpha, inverse source alpha) with depth writes, all colour channels, no
    // culling, the depth test always passing, no alpha test.
    static constexpr uint32_t MARKER_DRAW_STATE_A = 0x0000F990u;
    static constexpr uint32_t MARKER_DRAW_STATE_B = 0x00000077u;

    // Loads the texture and adds the marker model (both -1 without a render object).
    cGuideArrow();
    // Releases the model, and the texture a frame later.
    virtual ~cGuideArrow();
    cGuideArrow(const cGuideArrow&) = delete;
    cGuideArrow& operator=(const cGuideArrow&) = delete;

    // Draws the marker at its position (nothing while hidden).
    virtual void Draw();

    void GetPosition(float* xyz) const;
    const COORD3& GetPosition() const { return mPosition; }
    void SetPosition(float x, float y, float z);
    // Also marks the position valid.
    void SetPosition(const COORD3& position);
    bool IsPositionValid() const { return mPositionValid; }
    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }
    // The turn about the vertical of the draw's up vector, in radians (0: the square's up along +x).
    void SetHeading(float heading) { mHeading = heading; }
    float GetHeading() const { return mHeading; }
    int32_t GetModel() const { return mModel; }
    int32_t GetTexture() const { return mTexture; }

    float mScale = 1.0f;

protected:
    int32_t mModel = -1;
    int32_t mTexture = -1;
    COORD3 mPosition;
    bool mPositionValid = false;
    bool mVisible = false;
    float mHeading = 0.0f;
};
