// The render object: the one renderer, its submit side on the main thread and its draw side on the
// draw thread, and the resource counts it is set up with.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelmanager.h"
#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/pc/hwrender.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"

struct tRenderFrameCycle;
class cShaderConstantSetManager;
class cShaderConstantSetStack;
class cShaderConstantNameRegistry;
class cShaderArchives;
class cShaderConstantManager;
class cRenderLibShaderConstantManager;
class cCompiledVertexShaderDefinition;
struct tParticleShaderPass;
class cDynamicTextureSetManager;
class cDynamicDrawNodeManager;
class cDynamicTextureSetBuilder;
class cTextureManager;
class cTextureSetManager;
class cTextureSet;
class cVertexDeclarationManager;
class cVertexBufferManager;
class cIndexBufferManager;
struct tBufferDescription;
struct tVelocitySkinningJob;
class cRenderCommandBuffer;
struct tCommandRuntimeState;
class cDeviceStateCache;
struct tDrawShaderState;
struct tDrawExecution;
class cCommandExecutor;

class cBigFile;
class cFontManager;
class cUtf8String;
struct tQztImage;
class cTextureRangeConstants;
class cHWInstanceManager;
class cDynamicRenderer;

namespace graphics {
class cDevice;
}

// The render capacity settings: graphics start-up writes them through the capacity setters before it
// creates the render object. Values are the render library's defaults.
struct tRenderCapacities {
    int32_t mRenderTargets = 0;
    int32_t mMaxCOORD4s = 65536;
    // As many words as a draw node's key can name: a frame of the full node pool (14000 nodes, the
    // smallest draw taking 18 words) fits.
    int32_t mCommandBufferWords = static_cast<int32_t>(DRAW_NODE_WORD_OFFSET_LIMIT);
    int32_t mTextGlyphs = 2048;
    int32_t mTempVertexBufferRequests = 128;
    int32_t mDeferredVertexBufferReleases = 512;
    int32_t mBoundShaderConstantSetHeapBytes = 0;
    int32_t mShaderConstantStackDepth = 18;
    int32_t mShaderConstantNames = 256;
    int32_t mDynamicTextureStackDepth = 8;
    int32_t mDynamicTextureSets = 128;
    int32_t mMirrorViews = 0;
    int32_t mModels = 256;
    int32_t mTextures = 1024;
    int32_t mTextureSets = 64;
    int32_t mFonts = 16;
    int32_t mTextureStates = 256;
    int32_t mVertexBuffers = 2304;
    int32_t mIndexBuffers = 1024;
    int32_t mDynamicRendererEntries = 1024;
    int32_t mCompiledShaderDefinitions = 128;
    int32_t mCompiledPixelShaderDefinitions = 420;
    int32_t mPixelShaders = 384;
    int32_t mDynamicDrawNodes = 128;
    int32_t mTemporaryVertexBuffers = 0;
};
extern tRenderCapacities gRenderCapacities;

// The render object: one instance, made by CreateRenderObject with its device, its events and its
// per-frame memory; null pointers and false when any of them could not be made.
bool CreateRenderObject();
// Joins the draw thread when it still runs, then frees what CreateRenderObject made.
void DestroyRenderObject();
bool RenderObjectExists();
// The program-wide identifier counter: start-up steps take consecutive identifiers from it (the first of
// them returned), which the passes then tell apart by.
int32_t ReserveRenderIdentifiers(int32_t count);

// The submit side as the game object uses it: the frame's draw list and camera block, and the frame
// counter.

struct tRenderCameraBlock {
    float mFieldOfView = 0.0f;
    float mCotHalfAngle = 0.0f;
    float mAspect = 0.0f;
    float mFarRatio = 0.0f;
};

// The render-lock, layer, sky, view-state and resource calls in the order they were made (the last
// MAX_CALLS of them).
enum class eSubmitCall : uint8_t {
    LockRender,
    UnlockRender,
    EnableRenderLayer,
    DisableRenderLayer,
    PushViewRenderState,
    PopViewRenderState,
    LoadModel,
    LoadTextureSet,
    ReleaseModel,
    ReleaseTextureSet,
    CreateModel,
    CreateTextureSet,
};

// What a holder's handle is, so that it knows which release the handle needs. Only models live in the
// submit side's resource table; texture sets and textures have managers of their own
// (cTextureSetManager, cTextureManager).
enum class eRenderResourceKind : uint8_t { None, Model, TextureSet, Texture };

// A model as the submit side was asked for it: the model record manager's record.
using tRenderResource = tModelRecord;

// The render library's allocation-context stack that texture memory comes from.
constexpr int32_t RENDER_TEXTURE_HEAP_STACK = 3;
// The current allocation heap: the resource heap stack the loaders allocate from (fonts load under it).
constexpr int32_t CURRENT_ALLOCATION_HEAP_STACK = 6;

struct tSubmitCall {
    eSubmitCall mCall = eSubmitCall::LockRender;
    uint32_t mBuffer = 0;  // the buffer, layer, level or view the call names
};

class cSubmitRender : public cHWRender {
public:
    static constexpr int32_t MAX_DRAW_VIEWS = 18;

    static cSubmitRender& Instance();

    // ---- Render targets (main thread) ----
    // Setters write the submit and the draw table; with submit-only set only the submit table. Writing
    // the draw table while the draw thread takes a frame over is asserted. Numbers, words, bytes and
    // faces out of range are refused.
    void SetRenderTargetInfo(int32_t renderTarget, int32_t word, int32_t value, bool submitOnly = false);
    int32_t GetRenderTargetValue(int32_t renderTarget, int32_t word) const;
    // Once for each render target used, before its viewports' SetViewportInfo.
    void InitRenderTarget(int32_t renderTarget, int32_t viewportCount, const char* name);
    void SetRenderTargetUserWord(int32_t renderTarget, int32_t value);
    void SetRenderTargetTexture(int32_t renderTarget, int32_t depthTexture);
    void SetRenderTargetFlag(int32_t renderTarget, bool active, bool submitOnly = false);
    void SetDrawRenderTargetActive(int32_t renderTarget, bool active);
    bool IsRenderTargetActive(int32_t renderTarget) const;
    void SetRenderTargetByte(int32_t renderTarget, int32_t index, uint8_t value);
    uint8_t GetRenderTargetByte(int32_t renderTarget, int32_t index) const;
    void SetRenderTargetOption(int32_t renderTarget, int32_t index, uint8_t value);
    void SetRenderTargetCubeFace(int32_t renderTarget, int32_t face);
    void SetRenderTargetClear(int32_t renderTarget, bool clearColour, bool clearDepth, const COORD4& colour,
                              float depth);
    void SetRenderTargetDepthClear(int32_t renderTarget, bool clearDepth, float depth);
    static void GetRenderTargetLabel(const tRenderTargetInfo& info, char* text, int32_t size);
    const tRenderTargetInfo* GetRenderTargetInfo(int32_t renderTarget) const;  // the submit table's
    int32_t GetRenderTargetDepth(int32_t renderTarget) const { return GetRenderTargetValue(renderTarget, 1); }
    // Viewports: both tables. The layer records, a sort-node record and its four pairs come from the pools.
    void SetViewportInfo(int32_t renderTarget, int32_t viewport, int32_t layerCount, const char* name);
    void SetViewport(int32_t renderTarget, int32_t viewport, bool clearColour, bool clearDepth, const COORD4& colour);
    void SetLayerSettings(int32_t renderTarget, int32_t viewport, int32_t layer, int32_t first, int32_t second);
    // The submit table's viewport, or null.
    cViewportInfo* GetViewportInfo(int32_t renderTarget, int32_t viewport);
    // Graphics start-up: the layer record pool, the draw nodes per frame (the arrays hold MAX_DRAW_NODES),
    // the sort-node record pool and the shader constant key-value pair pool.
    bool InitViewportPools(int32_t layerRecords, int32_t drawNodes, int32_t sortNodeRecords, int32_t pairs);
    // Width and height: the back buffer for colour -1; for -2 the depth target's; else the texture's.
    tTargetSize GetRenderTargetSize(int32_t renderTarget);
    tTargetSize GetInverseRenderTargetSize(int32_t renderTarget);
    // 1 when the viewport or the render target has no height.
    float GetViewportAspect(int32_t renderTarget, int32_t viewport);
    float GetAspectRatio() const;
    void SetRenderTargetRect(int32_t, int32_t, const float*, const float*) {}
    // A view's per-frame records in the submit table: the viewport's rectangle (left, top, right,
    // bottom as fractions), its camera (eye, direction, field of view) and the projection and view
    // matrices of one of its camera records (layers). False, nothing written, for a target, viewport
    // or camera record that does not exist.
    bool SetViewportRect(int32_t renderTarget, int32_t viewport, const float (&rect)[4]);
    bool SetViewportCamera(int32_t renderTarget, int32_t viewport, const COORD4& eye, const COORD4& direction,
                           float fieldOfView);
    bool SetCameraRecord(int32_t renderTarget, int32_t viewport, int32_t camera, const MATRIX44& projection,
                         const MATRIX44& view);
    void SetRenderTargetRectFlag(int32_t, bool) {}

    // ---- Render passes and stacks ----
    // A pass outside the render target's viewports or the viewport's layers is refused (logged): the
    // matrix accessors then give a fresh layer of their own and nothing is selected.
    bool SetRenderPass(int32_t renderTarget, int32_t viewport, int32_t layer, uint8_t stencil, uint8_t shadow,
                       uint8_t depth, const int32_t* passParameters, const cFrustum* frustum);
    void SetPassParameters(const int32_t* parameters);
    const int32_t* GetPassParameters() const;
    bool PushRenderState();
    void PopRenderState();
    bool PushLayer();
    void PopLayer();
    tLayerStackEntry& GetLayerStackTop();
    int32_t GetLayerStackDepth() const;
    int32_t GetCurrentRenderTargetNumber() const;
    // Only the current render target and viewport, as a render leaves them when it is done (84, 0); the
    // layer, the pass state bytes and the frustum stay.
    void SetCurrentRenderTarget(int32_t renderTarget, int32_t viewport);
    int32_t GetCurrentViewportNumber() const;
    uint8_t GetPassStateByte(int32_t index) const;
    // One of the three pass state bytes (in SetRenderPass's order); an index outside 0..2 is ignored.
    void SetPassStateByte(int32_t index, uint8_t value);
    MATRIX44* GetProjectionMatrix();
    MATRIX44* GetViewMatrix();
    // The view matrix of that camera record (layer) of the current render target's current viewport,
    // whatever layer the layer stack's top names; null for a record that does not exist.
    MATRIX44* GetCameraViewMatrix(int32_t camera);
    void SetCameraProjectionMatrix(const MATRIX44& matrix);
    void SetCameraViewMatrix(const MATRIX44& matrix);
    const cFrustum* GetFrustum() const;
    void SetFrustumOverride(const cFrustum* frustum);
    // Pushes only the current render target (with the render state stack's other entries unchanged);
    // the pop restores the render target and leaves the viewport as it is.
    bool PushRenderTarget();
    void PopRenderTarget();
    const cFrustum* GetSecondFrustum() const;
    const cRenderCamera* GetCullingCamera() const;
    void SetDuplicateViewRecord(const tDuplicateViewRecord* record);
    const tDuplicateViewRecord* GetDuplicateViewRecord() const;
    // A depth that is not a number is 1.
    float GetViewDepth(const COORD3& point);
    uint32_t GetDepthSortKey(const COORD3& point);
    // Texture states: push a copy of the top, change it and take its handle.
    tTextureState& PushTextureState();
    void PopTextureState();
    int32_t AcquireTextureState();
    int32_t AcquireTextureStateAndPop();
    const tTextureState* GetTextureState(int32_t handle) const;

    // ---- Configured render target, viewport and layer numbers (all -1 at construction) ----
    void SetConfiguredNumber(int32_t index, int32_t value);
    int32_t GetConfiguredNumber(int32_t index) const;

    // ---- Texture sets ----
    // Load flags: 2 = do not open the named file as an archive first; 4 = the caller keeps the archive
    // image (never freed here); 0x10 = upload through the GPU asset creation queue, the set not completed
    // until the queue has run (it holds a reference of its own until the frame after).
    static constexpr uint32_t TEXTURE_SET_NO_ARCHIVE_LOAD = 2;
    static constexpr uint32_t TEXTURE_SET_KEEP_IMAGE = 4;
    static constexpr uint32_t TEXTURE_SET_DEFERRED = 0x10;
    // A set per archive of .qzt images, named by the file's name without folders and extension; a set of
    // that name already loaded gets a reference instead (and the caller's image is freed unless kept).
    // -1 when no archive could be opened or no set is left. The image's size is the caller's block.
    int32_t LoadTextureSet(void* image, uint64_t imageSize, const char* name, eMemAnalysisPool pool, uint32_t category,
                           uint32_t flags);
    int32_t LoadTextureSetByName(const char* name, eMemAnalysisPool pool, uint32_t category, uint32_t flags);
    // Over an archive object the caller opened; the object is deleted at the end unless flag 4 is set.
    int32_t LoadTextureSetFromArchive(cBigFile* archive, const char* name, eMemAnalysisPool pool, uint32_t category,
                                      uint32_t flags);
    // -1 when none; with addReference a reference is added. The not-completed flag is reported when found.
    int32_t FindTextureSet(const char* name, bool addReference, bool* notCompleted);
    void AddTextureSetReference(int32_t handle);
    // The count left (0 for -1).
    int32_t ReleaseTextureSet(int32_t handle, bool takeTextureLock = true);
    // Frames of 2 or more: the handle release list (kind 4); else the texture set release list, run once
    // the draw thread has finished the frame.
    void ReleaseTextureSetDeferred(int32_t handle, int32_t frames);
    // A new set of every texture of the given sets, in order, each with one more reference.
    int32_t CreateCombinedTextureSet(const char* name, const int32_t* sets, int32_t count);
    // The textures of a set in archive order (-1 for an empty entry), and its reference count.
    int32_t GetTextureSetTextureCount(int32_t set) const;
    int32_t GetTextureSetTexture(int32_t set, int32_t n) const;
    int32_t GetTextureSetReferences(int32_t set) const;
    cTextureSetManager* GetTextureSetManager() const;
    // Drops a reference of the state and sets the handle to -1.
    void ReleaseTextureState(int32_t* handle);

    // ---- Render target textures ----
    static constexpr uint32_t FULL_MIP_CHAIN = 0x10000;
    static constexpr uint32_t CATEGORY_CUBE = 1u << 3;
    int32_t CreateRenderTarget(int32_t width, int32_t height, int32_t format, uint32_t mipLevels,
                               uint32_t categoryFlags, int32_t multiSampleLevel);
    int32_t CreateDepthStencilTarget(int32_t width, int32_t height, int32_t format, int32_t ignored,
                                     uint32_t categoryFlags, int32_t multiSampleLevel, const char* name);
    // The device objects the hardware words describe; false (logged) when they could not be made.
    bool CreateDeviceTextureResources(tHWTexture& hw_texture, const char* name);
    int32_t ReleaseRenderTargetTexture(int32_t* texture);
    void RegisterScreenRelativeTexture(int32_t texture, int32_t divisor, float widthFactor);
    void UnregisterScreenRelativeTexture(int32_t texture);
    // The reset handler's work: screen-relative textures follow the back buffer.
    void ResizeScreenRelativeTextures();

    // ---- Mirror views ----
    void AgeMirrorViews();
    // A mirror a model draw saw, placed by the 3 x 4 matrix: nothing when its box is culled by the
    // frustum or it weighs nothing from the current camera; else it takes the record of its identifier,
    // a free record, the first older than two renders, or the lightest when it outweighs that one.
    bool AddMirrorView(const tSceneMirror* mirror, const float* matrix);
    int32_t CountMirrorViews() const;
    // How many mirror view records the render object keeps (the capacity setting, copied at device start).
    int32_t GetMirrorViewLimit() const;
    int32_t FindMirrorView(int32_t n) const;
    // The n-th current mirror view: its own copy of the mirror record and its matrix (nulls past them).
    void GetMirrorView(int32_t n, const tSceneMirror** mirror, const float** matrix) const;
    // 0 when the point is at the mirror's centre or the camera has no field of view.
    float GetMirrorWeight(const tSceneMirror& mirror, const float* matrix, const COORD3& point);
    // At most 10 a frame; an 11th is refused (logged).
    bool AddFramePair(int32_t mirrorKey, int32_t texture);
    int32_t FindDrawFramePair(int32_t mirrorKey) const;  // the draw parity's texture or -1

    bool CanDraw() const { return mCanDraw; }
    void SetCanDraw(bool canDraw) { mCanDraw = canDraw; }
    bool AcceptFrame() const { return mCanDraw; }

    // The frame's draw list: views by index, restarted each update.
    void RestartViewList() { mViewCount = 0; }
    void PushView(int32_t viewIndex, float fieldOfView, float aspect, float nearDistance, float farDistance);
    int32_t GetViewCount() const { return mViewCount; }
    int32_t GetViewIndex(int32_t n) const { return n >= 0 && n < mViewCount ? mViews[n] : -1; }
    float GetViewFieldOfView(int32_t n) const { return n >= 0 && n < mViewCount ? mViewFieldOfView[n] : 0.0f; }
    int32_t GetSubmittedFrames() const { return mSubmittedFrames; }

    // ---- Capacity setters: before CreateRenderObject ----
    static void SetMaxRenderTargets(int32_t count) { gRenderCapacities.mRenderTargets = count; }
    static void SetMaxModels(int32_t count) { gRenderCapacities.mModels = count; }
    static void SetMaxTextures(int32_t count) { gRenderCapacities.mTextures = count; }
    static void SetMaxTextureSets(int32_t count) { gRenderCapacities.mTextureSets = count; }
    static void SetMaxFonts(int32_t count) { gRenderCapacities.mFonts = count; }
    static void SetMaxTextureStates(int32_t count) { gRenderCapacities.mTextureStates = count; }
    static void SetMaxVertexBuffers(int32_t count) { gRenderCapacities.mVertexBuffers = count; }
    static void SetMaxIndexBuffers(int32_t count) { gRenderCapacities.mIndexBuffers = count; }
    static void SetMaxTextGlyphs(int32_t count) { gRenderCapacities.mTextGlyphs = count; }
    static void SetMaxDynamicRendererEntries(int32_t count) { gRenderCapacities.mDynamicRendererEntries = count; }
    static void SetMaxCompiledShaderDefinitions(int32_t count) { gRenderCapacities.mCompiledShaderDefinitions = count; }
    static void SetMaxCompiledPixelShaderDefinitions(int32_t count) {
        gRenderCapacities.mCompiledPixelShaderDefinitions = count;
    }
    static void SetMaxPixelShaders(int32_t count) { gRenderCapacities.mPixelShaders = count; }
    static void SetMaxDynamicDrawNodes(int32_t count) { gRenderCapacities.mDynamicDrawNodes = count; }
    static void SetMaxTemporaryVertexBuffers(int32_t count) { gRenderCapacities.mTemporaryVertexBuffers = count; }
    static void SetBoundShaderConstantSetHeapSize(int32_t bytes) {
        gRenderCapacities.mBoundShaderConstantSetHeapBytes = bytes;
    }
    static void SetMaxMirrorViews(int32_t count) { gRenderCapacities.mMirrorViews = count; }

    // ---- The frame cycle ----
    // Starts the "Draw Thread" (after the device exists). Without it, EndFrame draws the frame itself on
    // the calling thread, so a frame is drawn whether or not the thread runs.
    bool Init();
    // Asks the draw thread to end and joins it; nothing of the object is freed under a drawing thread.
    void Shutdown();
    bool HasDrawThread() const;
    bool BeginFrame(float frameTime);
    // The movie hooks, both on the main thread: the first runs as a frame's submission begins (the
    // movies decode), the second just before the frame is handed to the draw thread (they present).
    // Null removes one.
    using tMovieHook = void (*)(void* context);
    void SetMovieHooks(tMovieHook update, tMovieHook present, void* context);
    // Hands the recorded frame to the draw thread.
    void EndFrame();
    // Waits until the draw thread has finished the previous frame.
    void WaitForDraw();
    uint32_t GetFrameNumber() const;
    void ResetFrameNumber();
    int32_t GetFrameParity() const;
    float GetFrameTime() const;
    graphics::cDevice* GetDevice() const;
    // The device the hardware layer created takes the place of the one made with the object (before the
    // draw thread starts).
    void AdoptDevice(graphics::cDevice* device);
    // The world loader's game mode code; nothing reads it.
    void SetGameMode(int32_t) {}
    // Flips at every BeginFrame (the submit frame parity flips at every EndFrame).
    int32_t GetRenderParity() const;
    // The profiler frame number (mFrameCounter) as EndFrame last handed it to the draw side.
    uint32_t GetDrawProfilerFrameNumber() const;

    // The submit side's draw description, reset at every BeginFrame.
    static void ResetDrawDescription(tDrawDescription& description);
    tDrawDescription& GetDrawDescription();

    // The managers the render object owns (null while no render object exists). The set stacks and
    // builders come in pairs that swap roles at every EndFrame: the main thread writes the submit one.
    cShaderConstantSetManager* GetShaderConstantSetManager() const;
    cShaderConstantSetStack* GetShaderConstantSetStack() const;
    cShaderConstantSetStack* GetDrawShaderConstantSetStack() const;
    cShaderConstantNameRegistry* GetShaderConstantNameRegistry() const;

    // ---- Shader archives ----
    // The seven archive names in the order sd, vd, pd, vs, ps, sc, ss, each cut to 255 characters;
    // graphics start-up gives them before the device is created, which loads them.
    static constexpr int32_t NUM_SHADER_ARCHIVE_NAMES = 7;
    void SetShaderArchiveNames(const char* const* names);
    bool HasShaderArchiveNames() const;
    // The loaders in their order (each opens its archive and stops at the first record it cannot read),
    // then the linking step; false when any of them failed.
    bool LoadShaderStringList();
    bool LoadCompiledShaderDefinitions();
    bool LoadCompiledVertexShaderDefinitions();
    bool LoadCompiledPixelShaderDefinitions();
    bool LoadVertexShaders();
    bool LoadPixelShaders();       // the particle shader pass table too
    bool LoadBoundConstantSets();  // only with a bound set heap larger than 0
    bool LoadShaderArchives(bool fixedFunction);
    // The bound sets a model archive brings and their release: taken is how many leading entries the
    // load took a reference for, and only those are dropped again.
    bool LoadBoundConstantSets(cBigFile& archive, int32_t* taken);
    void UnloadBoundConstantSets(cBigFile& archive, int32_t taken);
    // The pass index for a draw's shader context, or -1 (an unknown id logs the definition list).
    int32_t SelectShaderPass(uint32_t definitionId, uint32_t shaderContext, bool exactKind);
    // The n-th pass with bit 11 of its code set; 0 when none or for an unknown id.
    int32_t GetNthMarkedPass(uint32_t definitionId, int32_t n);
    // Null only when the vertex definition table holds no record 0 (callers then skip the draw).
    const cCompiledVertexShaderDefinition* GetVertexShaderDefinition(uint32_t definitionId, int32_t pass);
    // The particle shader pass table by feature flags: (-1, -1) when unset or out of range.
    const tParticleShaderPass& GetParticleShaderPass(int32_t flags) const;
    cShaderArchives* GetShaderArchives() const;
    // The render library's own sets (null while no render object exists), and two of them as the game
    // pushes them: six (u, v) pairs (twelve floats, null for zero), the handle queued or -1; the
    // transparency parameters, the new depth.
    cRenderLibShaderConstantManager* GetRenderLibShaderConstantManager() const;
    int32_t SetUVOffsets(const float* pairs);
    int32_t PushTransparencyParameters(const COORD4& parameters);
    // The persistent constant blocks (main thread): 2 x slotCount blocks of boneCount x 3 COORD4s made from
    // the heap; false when the area exists already or cannot be made. A block freed during a frame is
    // handed out again only after ReturnFreedConstantBlocks; freeing an address that is not a block in
    // use is logged and ignored.
    static constexpr int64_t MAX_CONSTANT_BLOCK_COORD4S = int64_t{1} << 24;
    bool CreateConstantBlockArea(int32_t heap, int32_t slotCount, int32_t boneCount);
    COORD4* AllocateConstantBlock();  // null when none is free
    void FreeConstantBlock(const COORD4* block);
    void ReturnFreedConstantBlocks();
    void DestroyConstantBlockArea();
    int32_t GetFreeConstantBlockCount() const;
    // Pops of the current submit stack; the ones that release queue the popped set for release (the UV
    // offsets' set was queued when it was pushed). Without a render object they do nothing.
    void PopUVOffsets();
    void PopAndReleaseTransparency();
    void PopAndReleaseDebugRect();
    void PopAndReleaseFinalGamma();
    // An emitter's three sets: each that is not -1 pushed in order under its shared id; the release
    // queues all three and sets them to -1.
    static constexpr int32_t NUM_EMITTER_SETS = 3;
    void PushEmitterSets(const int32_t* sets);
    void ReleaseEmitterSets(int32_t* sets);
    cDynamicTextureSetManager* GetDynamicTextureSetManager() const;
    // Run-time draw descriptions (null before the render object is built).
    cDynamicDrawNodeManager* GetDynamicDrawNodeManager() const;
    // Logs one line per reference-counted table the render object owns (name, record size, capacity,
    // high-water mark, total and never-used megabytes); nothing while logging is silenced.
    void PrintRefManagerStats();
    cDynamicTextureSetBuilder* GetDynamicTextureSetBuilder() const;
    cDynamicTextureSetBuilder* GetDrawDynamicTextureSetBuilder() const;
    // The texture the frame being drawn gives a sampler name at a dynamic texture stack node (the
    // draw builder's lookup); -1 when none.
    int32_t FindDynamicTexture(int32_t node, uint32_t samplerNameHash) const;
    cTextureManager* GetTextureManager() const;
    // The hardware instancing of models with instance sections (one per render object).
    cHWInstanceManager& GetHWInstanceManager() const;
    // Vertex declarations shared by their elements (-1: refused or none left); a release sets the
    // caller's handle to -1.
    cVertexDeclarationManager* GetVertexDeclarationManager() const;
    int32_t CreateVertexDeclaration(const graphics::tVertexElement* elements);
    void ReleaseVertexDeclaration(int32_t* handle);
    int32_t GetVertexDeclarationSize(int32_t handle) const;
    // The declaration of a (definition id, pass) pair's vertex shader definition with one more reference;
    // -1 for an id the shader tables do not hold.
    int32_t AcquireVertexDeclaration(uint32_t definitionId, int32_t pass);
    // The standard vertex formats: per slot a (definition id, pass) pair and its acquired declaration,
    // which graphics start-up fills from shaders it finds by name.
    static constexpr int32_t NUM_STANDARD_VERTEX_FORMATS = 15;
    struct tStandardVertexFormat {
        uint32_t mDefinitionId = 0;
        int32_t mPass = 0;
        int32_t mDeclaration = -1;
    };
    void SetStandardVertexFormat(int32_t slot, uint32_t definitionId, int32_t pass);
    const tStandardVertexFormat& GetStandardVertexFormat(int32_t slot) const;
    // The id of the shader definition of that name, ignoring case; 0 when none.
    uint32_t FindShaderDefinition(const char* name) const;
    // Vertex and index buffers by handle (-1 none). The pool and flags of a creation do not change
    // what is made; a from-data creation with this flag fills through the GPU asset creation queue.
    static constexpr uint32_t CREATE_FILL_QUEUED = 0x10;
    cVertexBufferManager* GetVertexBufferManager() const;
    cIndexBufferManager* GetIndexBufferManager() const;
    int32_t CreateVertexBufferForDeclaration(int32_t count, int32_t elementSize, int32_t pool, const char* name,
                                             uint32_t flags);
    // Always 0; the description's handle is written unless its element size is 0.
    int32_t CreateVertexBufferFromData(tBufferDescription& description, uint32_t flags);
    void FillVertexBuffer(const tBufferDescription& description);
    void* LockVertexBuffer(int32_t handle, int32_t first, int32_t count, int32_t mode);
    void UnlockVertexBuffer(int32_t handle);
    int32_t GetVertexBufferElementSize(int32_t handle) const;
    int32_t GetVertexBufferSize(int32_t handle) const;
    // The remaining count; the caller's handle becomes -1.
    int32_t ReleaseVertexBuffer(int32_t* handle);
    int32_t CreateIndexBuffer(int32_t count, int32_t indexSize, int32_t, const char* name);
    int32_t CreateIndexBufferFromData(tBufferDescription& description, uint32_t flags);
    void* LockIndexBuffer(int32_t handle);
    void UnlockIndexBuffer(int32_t handle);
    int32_t GetIndexBufferIndexSize(int32_t handle) const;
    int32_t GetIndexBufferCount(int32_t handle) const;
    int32_t GetIndexBufferSize(int32_t handle) const;
    int32_t ReleaseIndexBuffer(int32_t* handle);
    void PrintVertexBufferHandle(int32_t handle) const;
    void PrintIndexBufferHandle(int32_t handle) const;
    // The frame's two command buffers: the main thread writes the submit half.
    cRenderCommandBuffer* GetCommandBuffer() const;

    // Text glyphs of the frame: four vertices of TEXT_VERTEX_STRIDE bytes each (position, texture
    // coordinates) in the submit staging buffer, copied into one of three text vertex buffers by the draw
    // thread. Null when the frame's glyph capacity would be passed.
    static constexpr int32_t TEXT_VERTEX_STRIDE = 20;
    static constexpr int32_t NUM_TEXT_VERTEX_BUFFERS = 3;
    uint8_t* AllocateTextGlyphs(int32_t count);
    // The first free glyph of the submit staging buffer and the glyphs left (null and 0 when none):
    // written first, then taken with AllocateTextGlyphs.
    uint8_t* GetFreeTextGlyphs(int32_t* room);
    int32_t GetTextGlyphCount() const;
    uint32_t GetTextVertexBuffer(int32_t n) const;  // the device objects of the buffers Init made
    int32_t GetTextVertexBufferHandle(int32_t n) const;
    // The vertex buffer the draw thread fills with this frame's staged glyphs.
    int32_t GetSubmitTextVertexBuffer() const;

    // Draw nodes of the frame: the submit array, handed to the draw side at EndFrame and sorted there.
    static constexpr int32_t MAX_DRAW_NODES = 14000;
    bool PushDrawNode(const tDrawNode& node);
    int32_t GetDrawNodeCount() const;
    int32_t GetDrawSideNodeCount() const;
    const tDrawNode* GetDrawSideNodes() const;
    int32_t GetDrawNodeHighWaterMark() const;
    // The next node of the submit array, or null when it is full (nothing logged).
    tDrawNode* AllocateDrawNode();

    // ---- Draw submission (main thread) ----
    // The draw description's setters; a slot, stream or plane out of range is refused (logged).
    void SetTexture(int32_t slot, int32_t texture);
    void SetTextureState(int32_t slot, int32_t textureState);
    void SetStreamSource(int32_t stream, int32_t vertexBuffer);
    void SetVertexDeclaration(int32_t declaration);
    void SetIndexBuffer(int32_t indexBuffer);
    void SetDrawTag(uint32_t value);
    // The name the following draws announce to GPU debuggers (null: none). The text must outlive the
    // frame's recording; it is copied into each draw's commands.
    void SetNamedEvent(const char* name);
    // The name in force, so that a nested marker can give it back.
    const char* GetNamedEvent() const;
    void SetShaderContextFlag(uint32_t flag);  // stored as 1 for any non-zero flag
    void SetBaseDrawState(uint32_t word0, uint32_t word1, uint32_t word2);
    void ResetBaseDrawState();
    void SetUserClipPlane(int32_t index, const float* plane);
    void DisableUserClipPlane(int32_t index);
    void ResetPassParameters();
    // Every node added while entries are pending carries them; a 33rd is refused (logged).
    bool AddVertexOffsetOverride(int32_t drawIndex, int32_t stream, int32_t offset);
    // What node adders read besides the description; owners write the fields they own directly.
    tDrawSubmitSettings& GetDrawSubmitSettings();

    // Draw calls: the block, the node's constants, the node. A draw that does not fit the command buffer
    // is dropped whole (logged once a frame); nothing is written without a current render target.
    void DrawPrimitives(int32_t primitive, int32_t firstVertex, int32_t vertexCount, uint32_t drawStateA,
                        uint32_t drawStateB, int32_t shader, int32_t pass, int32_t attach);
    void DrawPrimitivesRuntimePass(int32_t primitive, int32_t firstVertex, int32_t vertexCount, uint32_t drawStateA,
                                   uint32_t drawStateB, int32_t shader, int32_t runtimePass, int32_t attach);
    void DrawDynamicPrimitives(int32_t primitive, int32_t firstVertex, int32_t vertexCount, uint32_t drawStateA,
                               uint32_t drawStateB, int32_t shader, int32_t pass, int32_t attach);
    void DrawIndexedPrimitives(int32_t primitive, int32_t baseVertex, int32_t minIndex, int32_t vertexCount,
                               int32_t firstIndex, int32_t indexCount, uint32_t drawStateA, uint32_t drawStateB,
                               int32_t shader, int32_t pass, int32_t attach);
    void DrawDynamicIndexedPrimitives(int32_t primitive, int32_t baseVertex, int32_t minIndex, int32_t vertexCount,
                                      int32_t firstIndex, int32_t indexCount, uint32_t drawStateA, uint32_t drawStateB,
                                      int32_t shader, int32_t pass, int32_t attach);
    // Stream offsets in vertices; frequencies of streams 1 to 3.
    void DrawInstancedIndexedPrimitives(int32_t primitive, const int32_t* streamOffsets, const int32_t* frequencies,
                                        int32_t vertexCount, int32_t indexCount, int32_t instanceCount,
                                        uint32_t drawStateA, uint32_t drawStateB, int32_t shader, int32_t pass,
                                        int32_t attach);
    void DrawInstancedPrimitives(int32_t primitive, const int32_t* streamOffsets, const int32_t* frequencies,
                                 int32_t vertexCount, int32_t instanceCount, uint32_t drawStateA, uint32_t drawStateB,
                                 int32_t shader, int32_t pass, int32_t attach);

    // Node adders: the node, or null without a current render target, a viewport record, room in the
    // command buffer or a free node (logged).
    static constexpr int32_t ATTACH_TO_LAST_NODE = 16;
    const tDrawNode* AddDrawNode(const tHWDrawInfo& info, int32_t attach, int32_t boundConstantSet);
    const tDrawNode* AddDrawNodeForBlock(const tHWDrawInfo& info, int32_t attach, int32_t boundConstantSet);
    const tDrawNode* AddClearNode(bool clearColour, bool clearDepth, bool clearStencil, const COORD4& colour);
    void ClearDepthOnce(int32_t layer, uint32_t sortKey);
    const tDrawNode* AddParticleEmitterDataNode(int32_t vertexBuffer, uint32_t elementIndex, uint32_t elementCount,
                                                const COORD3* values, bool fill);

    // The scene texture (-1 none): SET_TEXTURE and SET_TEXTURE_STATE of sampler 7 at the write position.
    void SetSceneTexture(int32_t texture);
    void EmitSceneTexture();
    // The stage 2 scene texture (-1 none) that scene rendering stores each frame.
    void SetSceneStage2Texture(int32_t texture);
    int32_t GetSceneStage2Texture() const;

    // Writers at the command buffer's write position. Addresses must lie in registered command regions
    // (frame constant memory, model data); false when a command is refused or does not fit.
    bool EmitVSConstants(int32_t skip, const COORD4* worldMatrices, int32_t matrixCount, const COORD4* secondMatrix);
    bool AddToDynamicVertexBuffer(int32_t vertexBuffer, uint32_t byteOffset, const void* source, uint32_t byteCount);
    bool CopyDynamicVertexBuffer(int32_t destination, int32_t source, uint32_t byteOffset, uint32_t byteCount);
    bool FillDynamicVertexBuffer(int32_t vertexBuffer, const void* source, uint32_t byteCount);
    bool FillDynamicIndexBuffer(int32_t indexBuffer, const void* source, uint32_t byteCount);
    bool EmitDynamicTextureAndState(int32_t sampler, uint32_t samplerNameHash, int32_t textureState);

    // Draw-thread temporary vertex buffers: the request's index in the submit parity's pool, or -1 when
    // the pool is full (asserted). The vertex size comes from the (shader, pass) pair's declaration.
    static constexpr int32_t TEMP_VERTEX_BUFFER_REQUEST_WORDS = 6;
    int32_t RequestDrawThreadTempVertexBuffer(uint32_t firstValue, int32_t shader, int32_t pass, uint32_t second,
                                              uint32_t third, uint32_t fourth);
    const uint32_t* GetDrawThreadTempVertexBufferRequest(int32_t parity, int32_t index) const;
    int32_t GetDrawThreadTempVertexBufferRequestCount(int32_t parity) const;
    // The draw side's vertex buffer made for a request (draw thread).
    void SetDrawThreadTempVertexBuffer(int32_t parity, int32_t index, int32_t handle);
    // The vertex size of a (shader, pass) pair, given by the shader archives; 0 until they are set.
    using tShaderVertexSize = int32_t (*)(int32_t shader, int32_t pass);
    void SetShaderVertexSizeLookup(tShaderVertexSize lookup);

    // The frame's scratch reservations (the velocity path's): a size rounded up to 4096 bytes plus 4096
    // more, granted only while the frame's total stays below the capacity less 32768 bytes. The total
    // starts again with each submit frame.
    static constexpr int32_t DEFAULT_FRAME_SCRATCH_BYTES = 0x400000;
    bool ReserveFrameScratch(int32_t bytes);
    int32_t GetFrameScratchUsed() const;
    void SetFrameScratchCapacity(int32_t bytes);
    // The two words the game gives the velocity path's vertex buffer requests, by frame number parity.
    uint32_t mVelocityRequestWords[2] = {};
    // A velocity skinning job for a request of the submit frame (velocityskinningjob.cpp): the kept
    // vertices of the source buffer skinned with the current and the previous matrices (matrixCount of
    // each from the strip's first). False, after the assertion, once the frame holds
    // MAX_VELOCITY_SKINNING_JOBS: the job is dropped.
    bool AddVelocitySkinningJob(int32_t sourceVertexBuffer, uint32_t value, int32_t request, int32_t vertexCount,
                                const COORD4* current, const COORD4* previous, int32_t matrixCount);
    // Job n of the submit frame's list, null outside it.
    const tVelocitySkinningJob* GetVelocitySkinningJob(int32_t n) const;
    int32_t GetVelocitySkinningJobCount() const;

    // Per-frame constant memory of the submit frame, valid until the draw thread has drawn that frame.
    // Null (logged once a frame) when the request does not fit.
    COORD4* AllocateCOORD4s(int32_t count);
    int32_t GetUsedCOORD4s() const;
    int32_t GetMaxCOORD4s() const;
    const COORD4* GetCOORD4Buffer(int32_t index) const;

    // ---- Deferred releases ----
    enum : int32_t {
        HANDLE_RELEASE_VERTEX_BUFFER = 1,
        HANDLE_RELEASE_INDEX_BUFFER = 2,
        HANDLE_RELEASE_MODEL = 3,
        HANDLE_RELEASE_TEXTURE_SET = 4,
        HANDLE_RELEASE_MEMORY = 5,
    };
    static constexpr int32_t HANDLE_RELEASE_LIST_SIZE = 4096;
    static constexpr int32_t RELEASE_LIST_SIZE = 4096;
    // Released once that many EndFrames have passed (a count below 1 counts as 1, after the assertion).
    // The caller's handle becomes -1.
    void QueueHandleRelease(int32_t kind, int32_t* handle, int32_t frameToDefer);
    // A block from new[] of bytes, freed with the next EndFrame.
    void QueueMemoryRelease(uint8_t* block);
    // One release of the texture manager's handle once that many frames have been presented.
    void QueueTextureRelease(int32_t texture, int32_t frames);
    // An object destroyed at the next EndFrame, once the draw thread has drawn the frames that used it.
    class cDeferredDelete {
    public:
        virtual ~cDeferredDelete() = default;
    };
    void QueueModelDelete(cDeferredDelete* object);
    // Memory that frames still read, on the handle release list: the object is destroyed once that many EndFrames
    // have passed. False when the list had no room; the caller still owns the object then.
    bool QueueMemoryRelease(cDeferredDelete* object, int32_t frames);
    void QueueModelRelease(int32_t model);
    void QueueTextureSetRelease(int32_t set);
    // False when the list could not take the model (nothing listed).
    bool QueueDynamicModelRelease(int32_t model);
    // The render object's dynamic renderer (null while no render object exists), made with the dynamic
    // renderer capacity.
    cDynamicRenderer* GetDynamicRenderer() const;
    // Releases the model at once and sets the caller's handle to -1.
    void ReleaseDynamicModelNow(int32_t* handle);
    // Every handle of the dynamic model release list, under the list's mutex and then the dynamic
    // renderer's lock; immediate releases even those asked for in the frame still being recorded.
    void FlushDynamicModelReleases(bool immediate);
    // ---- Material constants ----
    // The environment values of the shared preset sets, in their order, as exact floats: a value that
    // only rounds to one of them is not that preset.
    static constexpr int32_t NUM_PRESET_MATERIAL_SETS = 5;
    static constexpr COORD4 PRESET_MATERIAL_ENVIRONMENTS[NUM_PRESET_MATERIAL_SETS] = {
        {0.0f, 0.0f, 0.0f, 1.0f},
        {10.0f, 0.0f, 0.5f, 1.0f},
        {10.0f, 0.0f, 1.0f, 1.0f},
        {std::bit_cast<float>(0x4463C71Au), std::bit_cast<float>(0x3F333333u), 0.5f, 1.0f},
        {std::bit_cast<float>(0x49741780u), 0.0f, 0.0f, 1.0f},
    };
    // Builds the preset sets once (graphics start-up, after the shader archives); they are never
    // released by the renderer.
    void BuildPresetMaterialSets();
    // The preset's set, -1 before they are built or outside the table.
    int32_t GetPresetMaterialSet(int32_t preset) const;
    // A material whose environment set is built at the next EndFrame (or wait for all draws); a queued
    // material stays queued once.
    void QueueMaterialBuild(tHWMaterial* material);
    void BuildQueuedMaterials();
    // False when the material was not queued.
    bool RemoveQueuedMaterial(tHWMaterial* material);
    int32_t GetQueuedMaterialCount() const;
    // What the dynamic renderer's release does with a dynamic model handle (the dynamic renderer's own).
    using tDynamicModelRelease = void (*)(int32_t model);
    void SetDynamicModelRelease(tDynamicModelRelease release);
    int32_t GetHandleReleaseCount() const;
    int32_t GetTextureReleaseCount() const;
    int32_t GetPendingReleaseCount() const;  // every list together
    // The release steps of EndFrame as one call, immediately or counting down.
    void ProcessReleaseLists(bool immediate);
    // Every release list and the vertex buffer ring at once, for when nothing draws any more.
    void ReleaseAllQueued();

    static constexpr int32_t MAX_CALLS = 64;
    // The debug sphere every marker kind draws: 760 vertices of the debug vertex format (position and
    // an ARGB colour, 16 bytes), 19 triangle strips of 20 point pairs for 20 segments, grey 0x88888888,
    // centred at the origin, written through the buffer lock under the render lock. -1 when no buffer
    // could be made.
    static constexpr int32_t DEBUG_SPHERE_VERTICES = 760;
    static constexpr int32_t DEBUG_SPHERE_VERTEX_SIZE = 16;
    static constexpr int32_t DEBUG_SPHERE_SEGMENTS = 20;
    static constexpr uint32_t DEBUG_SPHERE_COLOUR = 0x88888888u;
    int32_t CreateDebugSphereBuffer(const char* name, float radius);

    // The renderer's buffer lock, held while buffers are filled outside the draw thread's reach.
    void LockRender();
    void UnlockRender();
    bool IsRenderLocked() const { return mRenderLockDepth > 0; }

    // Render layers: 32, all on at first.
    static constexpr int32_t NUM_RENDER_LAYERS = 32;
    void EnableRenderLayer(int32_t layer);
    void DisableRenderLayer(int32_t layer);
    bool IsRenderLayerEnabled(int32_t layer) const;
    // A view's render state set for the static world and put back after it.
    void PushViewRenderState(int32_t view);
    void PopViewRenderState();
    int32_t GetViewRenderStateDepth() const { return mViewStateDepth; }

    // ---- Textures: the texture manager's records, shared by base name and category ----
    // The path's base name: after the last "/" or "\\", before the next ".", at most 47 characters.
    static void GetFileBaseName(const char* path, char* name, int32_t size);
    // A loose file first, then the registered streamed-assets archive's entry of the path's file name;
    // the missing texture (with a reference) when neither is there or the image is refused.
    int32_t LoadTexture(const char* path, eMemAnalysisPool pool, uint32_t category, uint32_t flags);
    int32_t LoadTextureFromArchive(const cBigFile& archive, const char* path, eMemAnalysisPool pool, uint32_t category,
                                   uint32_t flags);
    // A .qzt image in memory; it must stay valid until its surfaces are uploaded (flag 0x10: until the
    // GPU asset creation queue has run). A refused image gives the missing texture, logged.
    int32_t CreateTextureFromFile(const void* image, size_t size, const char* name, eMemAnalysisPool pool,
                                  uint32_t category, uint32_t flags);
    // CreateTextureFromFile, then frees the image (a block of the game's allocator) unless flag 4 is set;
    // with flag 0x10 the free is queued behind the upload. A null image gives the missing texture.
    int32_t CreateTextureFromBuffer(void* image, size_t size, const char* name, eMemAnalysisPool pool,
                                    uint32_t category, uint32_t flags);
    // Fills the record's hardware words from the checked image, creates the device texture and uploads
    // its levels (flag 0x10: queued). False when the device texture could not be made.
    bool CreateDeviceTexture(int32_t handle, const tQztImage& image, eMemAnalysisPool pool, uint32_t flags);
    // Every level (and face) of the image into the texture's device object.
    void UploadTextureLevels(int32_t handle, const tQztImage& image);
    void AddTextureReference(int32_t handle);  // -1 ignored
    // Without adding a reference.
    int32_t FindTexture(const char* name, uint32_t mask, uint32_t value);
    // With frames above 0 through the texture release list, else now; the caller's handle becomes -1.
    int32_t ReleaseTexture(int32_t* handle, int32_t frames);
    // One release, a frame later, of the texture the path names; 0.
    int32_t ReleaseTextureByName(const char* path, uint32_t mask, uint32_t value);
    void ClearTextureNotCompleted(int32_t handle);
    // Finds or loads the named texture into the record; the missing texture is logged with the owner.
    void ResolveTextureReference(tTextureReference& reference, const char* ownerName);
    // Puts b's device object behind a's handle and a's behind b's (names, categories and counts stay).
    bool SwapTextureContents(int32_t a, int32_t b);
    // Blends source into destination at (x, y) where the mask's alpha is above 0, clipped to the
    // destination; 32-bit ARGB textures only.
    void BlendTextureRegion(int32_t destination, int32_t source, int32_t mask, int32_t x, int32_t y);

    // ---- Texture utilities: whole textures by handle (a handle outside the table names record 0) ----
    // Level 0 from the record; another level from the separate surface, else the device texture's level.
    // The format is the record's code. Outputs are left alone for a texture not in use.
    void GetTextureSize(int32_t texture, int32_t level, int32_t* width, int32_t* height, int32_t* format);
    // Bits per texel x width x height / 8, x 3 / 2 unless the record has exactly one level; 0 for a
    // format without a fixed texel size or a texture not in use.
    int64_t GetTextureMemorySize(int32_t texture);
    // Same format: every level of the source byte for byte. A8R8G8B8 and DXT1: level 0 converted (DXT1
    // encoded or decoded). Refused (logged, false, nothing written) unless both are two-dimensional
    // textures of one size, the destination has the source's levels, and a conversion is between those
    // two formats with sizes that are multiples of 4.
    bool CopyTexture(int32_t destination, int32_t source);
    // The image through a temporary texture "temp%d" copied in (the missing texture when the image is
    // refused), released a frame later.
    void ReplaceTextureFromImage(int32_t texture, const void* image, size_t size, eMemAnalysisPool pool,
                                 uint32_t category);
    // Makes the texture's device object again from the image. The whole image is checked first: a
    // refused one leaves the texture as it was (false). Waits for the draw thread before releasing.
    bool ReplaceTextureImage(int32_t texture, const void* image, size_t size, eMemAnalysisPool pool, uint32_t ignored,
                             int64_t* oldSize, int64_t* newSize);
    // For the device reset: default-pool textures, whose objects the lost device already gave up, made
    // again empty. It does not wait for draws, and a managed or file texture would lose its texels.
    bool RecreateTextureResources(int32_t texture);
    graphics::tObject GetDeviceTexture(int32_t texture);
    int32_t GetTextureLevelCount(int32_t texture);
    // Zeros over level 0.
    void ClearTexture(int32_t texture);
    // Different formats: CopyTexture of the whole textures. Same format: the source rectangle into the
    // destination rectangle at its top left, as much as both hold; refused when a rectangle leaves its
    // texture or (block formats) is not on whole blocks.
    bool CopyTextureRect(int32_t destination, const graphics::tRect& destinationRect, int32_t source,
                         const graphics::tRect& sourceRect);
    // A8R8G8B8 only: every level of the source over the destination's by the source alpha.
    void BlendTexture(int32_t destination, int32_t source);
    void FilterTexture(int32_t texture);
    // A8R8G8B8 only: each level's source texels to (x + column, y + row), skipping the key colour
    // (r, g, b, a in x, y, z, w); clipped to the destination.
    void CopyTextureKeyed(int32_t destination, int32_t source, const COORD4& key, int32_t x, int32_t y);
    void ReplaceTextureFromFile(int32_t texture, const char* path, eMemAnalysisPool pool, uint32_t category);
    bool ReplaceTextureImageFromFile(int32_t texture, const char* path, eMemAnalysisPool pool, uint32_t category,
                                     int64_t* oldSize, int64_t* newSize);
    // Entry i of the archive into texture i of the set, for the entries the set has; the set.
    int32_t ReplaceTextureSetFromArchive(const char* path, int32_t textureSet, eMemAnalysisPool pool,
                                         uint32_t category);
    // Level 0 (of each face of a cube map) cleared to the colour (r, g, b, a in x, y, z, w) as render
    // target 0 by the draw side at the start of its next frame; render target 0 is put back after.
    // A texture released before then is not cleared. False when the queue is full.
    static constexpr int32_t MAX_QUEUED_TEXTURE_CLEARS = 16;
    bool ClearTextureToColour(int32_t texture, const COORD4& colour, float depth, uint32_t stencil);
    // Main thread, at the frame hand-over while the draw side is idle: the clears queued so far go to
    // the draw side with what it needs of each texture.
    void HandOverQueuedTextureClears();
    // Draw side: the clears handed over; it reads no texture records.
    void RunQueuedTextureClears();
    // A8R8G8B8 only: the source, its colours shifted in hue, saturation and lightness (x, y, z), blended
    // by its alpha x strength into the destination at (x, y), clipped to the destination.
    void RecolourTexture(int32_t destination, int32_t source, const COORD3& shift, int32_t x, int32_t y,
                         float strength);
    // Handle 0: "data/system/missing.qzt", or a built-in texture when that file cannot be read.
    int32_t GetMissingTexture() const;
    // The system textures in their order: the missing texture, it again, trans100, trans50, trans25,
    // trans12, trans0.
    static constexpr int32_t NUM_SYSTEM_TEXTURES = 7;
    static constexpr int32_t WHITE_SYSTEM_TEXTURE = 2;  // "trans100": opaque white
    void LoadSystemTextures();
    void ReleaseSystemTextures();
    int32_t GetSystemTexture(int32_t index) const;
    // What stands for a texture that is not there yet (a shadow map before its target exists): white.
    int32_t GetDefaultTexture() const { return GetSystemTexture(WHITE_SYSTEM_TEXTURE); }
    // The texture record of a handle, or null when it is not in use.
    tTexture* GetTexture(int32_t handle);
    const tTexture* GetTexture(int32_t handle) const;
    cTextureRangeConstants& GetTextureRangeConstants();
    // Releases the surfaces and the device texture the words hold, and clears them.
    void ReleaseDeviceTextureObjects(tHWTexture& hardware);
    // A plain two-dimensional texture of the format code with that many levels: managed pool, usage 0,
    // no multisampling, its device texture made at once (the movie planes are one level of format 7).
    // -1 when no record is left or the device texture could not be made. The ignored words are the
    // callers'.
    int32_t CreateTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format, int32_t, int32_t,
                          const char* name, uint32_t category, int32_t = 0, int32_t = 0, int32_t = 0);
    // Locks one level of the texture's device texture, read-only when mode AND 3 is 1; the first byte,
    // or null. Rows are tight (width x bytes per texel, block rows for block formats) on both devices,
    // which is why no pitch is handed back. The level and mode are remembered for UnlockTexture.
    void* LockTexture(int32_t texture, int32_t level, int32_t mode);
    // Unlocks the level the last LockTexture locked.
    void UnlockTexture(int32_t texture);

    // ---- Fonts ----
    // The system font, loaded after the system textures with the "Render Font Heap" as the current
    // allocation heap; font -1 names it wherever a font is asked for.
    static constexpr const char* SYSTEM_FONT_PATH = "data/system/arial.qzf";
    cFontManager* GetFontManager() const;
    // -1 when the archive has no "_TEXTURE_" entry, its tables are malformed or no font is left.
    int32_t LoadFont(const char* path);
    // The remaining count; the caller's handle becomes -1.
    int32_t ReleaseFont(int32_t* handle);
    void LoadSystemFont();
    void ReleaseSystemFont();
    int32_t GetSystemFont() const { return mSystemFont; }

    // ---- Text drawing (main thread) ----
    // What a text draw hands on to its draw: the two draw-state words, the vertex shader key pair (its
    // declaration is acquired for the glyphs) and the attach word.
    struct tTextDrawArguments {
        uint32_t mDrawStateA = 0;
        uint32_t mDrawStateB = 0;
        int32_t mShader = -1;
        int32_t mPass = 0;
        int32_t mAttach = 0;
    };
    // A glyph vertex: position x, y, z (through the matrix), then the texture coordinates.
    static constexpr int32_t TEXT_VERTEX_FLOATS = 5;
    // Characters first..last of the text with the font (-1: the system font) into the frame's text
    // buffer, from the pen, whose x moves on; the colour is pushed as the transparency parameters. The
    // horizontal scale 0 is the current viewport's aspect (the system font always 1). A range outside
    // the text is cut to it; nothing is drawn once the frame's glyph capacity is reached.
    void DrawText(int32_t font, COORD3& pen, const float* colour, cUtf8String* text, int32_t first, int32_t last,
                  const tTextDrawArguments& arguments, float size, const MATRIX44& matrix, float horizontalScale);
    // All characters of a zero-terminated text, identity matrix.
    void DrawText(int32_t font, COORD3& pen, const float* colour, const char* text, const tTextDrawArguments& arguments,
                  float size, float horizontalScale);
    // The first count characters of a text, through the matrix.
    void DrawText(int32_t font, COORD3& pen, const float* colour, const char* text, int32_t count,
                  const tTextDrawArguments& arguments, float size, const MATRIX44& matrix, float horizontalScale);
    // The most glyphs one frame has held.
    int32_t GetTextGlyphHighWaterMark() const;

    // ---- Text measurement (main thread) ----
    // Width and height of characters first..last drawn with the font into the viewport, as fractions of
    // the render target's size, with the drawing's advance and kerning. A missing text or an empty range
    // leaves the output untouched.
    void MeasureText(int32_t renderTarget, int32_t viewport, int32_t font, cUtf8String* text, int32_t first,
                     int32_t last, const float* scale, float* output);
    void MeasureTextRange(int32_t renderTarget, int32_t viewport, int32_t font, cUtf8String* text, int32_t first,
                          int32_t last, float scale, float* output);
    void MeasureString(int32_t renderTarget, int32_t viewport, int32_t font, const char* text, int32_t length,
                       float scale, float* output);
    void MeasureStringScaled(int32_t renderTarget, int32_t viewport, int32_t font, const char* text, int32_t length,
                             const float* scale, float* output);
    void MeasureWholeString(int32_t renderTarget, int32_t viewport, int32_t font, const char* text, float scale,
                            float* output);

    // Models: handles are 0 and up, -1 when the file or entry is missing or no record is left.
    static constexpr int32_t MAX_RESOURCES = 1024;
    // From the archive's entry of that name when an archive is given, else from the file of that path;
    // -1 for a kind other than a model.
    int32_t LoadResource(eRenderResourceKind kind, const char* name, const cBigFile* archive, uint32_t flags);
    int32_t LoadModelByName(const char* path, uint32_t flags) {
        return LoadResource(eRenderResourceKind::Model, path, nullptr, flags);
    }
    int32_t LoadModel(const cBigFile& archive, const char* entry, uint32_t flags) {
        return LoadResource(eRenderResourceKind::Model, entry, &archive, flags);
    }
    // From a loaded buffer.
    int32_t CreateModel(const void* buffer, uint32_t size, const char* name, uint32_t creationFlags, uint32_t flags);
    // By name: the handle or -1, and whether its GPU creation is complete.
    int32_t FindModel(const char* name, bool* complete) const;
    // The same, adding a reference to a model found when asked, and whether it is still not completed.
    int32_t FindModel(const char* name, bool addReference, bool* notCompleted);
    // A new record for a model whose archive is open (its outer archive; "persistent.big" is read from
    // it), its texture slots renamed with the prefix (null: none). The archive's image stays the
    // caller's and must outlive the model. Never shared by name; -1 when no record is left.
    int32_t LoadModelFromArchive(cBigFile& archive, const char* texturePrefix, eMemAnalysisPool pool);
    // A plain instance with pose of a loaded model (null for a handle that holds none), charged to the
    // model's pool; the caller deletes it before the model's last release.
    cModel* CreateModelInstance(int32_t handle);
    void AddReference(int32_t handle);
    int32_t GetReferences(int32_t handle) const;
    // Raised while zone resources are created: what is made then is marked as zone-made.
    void SetCreationSwitch(bool raised) { mCreationSwitch = raised; }

    cModel* GetModel(int32_t handle);
    // Each release drops one reference; the last one frees the resource.
    void ReleaseModel(int32_t handle);
    // A release the draw thread may still need the model for: frames 0 or 1 at the end of this frame,
    // more through the handle release list.
    void ReleaseModelDeferred(int32_t handle, int32_t frames);
    // The loaded models (made on first use).
    cModelRecordManager& GetModelRecordManager();
    // Replaces a loaded model's data from a new image of its archive (the counts must match) and keys
    // the record to the archive's name; false when refused.
    bool ReloadModel(int32_t handle, cBigFile& archive);
    bool ReloadModelFromFile(int32_t handle, const char* path);
    const tRenderResource* GetResource(int32_t handle) const;
    // A release the draw side may still be reading for some frames: models and texture sets through
    // the handle release list (counting EndFrames), textures through the texture release list (counting
    // presented frames, as ReleaseTexture with frames does). 0 or less counts as 1.
    struct tDeferredRelease {
        eRenderResourceKind mKind = eRenderResourceKind::None;
        int32_t mHandle = -1;
        int32_t mFrames = 0;
    };
    void ReleaseDeferred(eRenderResourceKind kind, int32_t handle, int32_t frames);
    // The model, texture set (handle release list) and texture releases still queued, in the order they
    // were queued.
    int32_t GetDeferredReleaseCount() const;
    const tDeferredRelease* GetDeferredRelease(int32_t n) const;
    int32_t GetLiveResourceCount(eRenderResourceKind kind) const;
    // Models loaded from now on have a skeleton of that many bones (tests; 0 at the start).
    void SetScriptedModelNodes(int32_t count) { mScriptedModelNodes = count; }
    // ... and carry a copy of this skeleton channel description (the caller keeps the bytes; null: none).
    void SetScriptedModelChannelInfo(const uint8_t* description, uint32_t size) {
        mScriptedChannelInfo = description;
        mScriptedChannelInfoSize = description != nullptr ? size : 0;
    }

    // What the renderer is handed: the particle system's models and textures, the archive streamed
    // assets come from, and the eye reflection map.
    void SetParticleSystemArchive(int32_t model, int32_t textureSet) {
        mParticleModel = model;
        mParticleTextureSet = textureSet;
    }
    void SetStreamedAssetsArchive(const cBigFile* archive) { mStreamedAssetsArchive = archive; }
    void SetEyeReflectionMap(int32_t texture) { mEyeReflectionMap = texture; }
    int32_t GetParticleModel() const { return mParticleModel; }
    int32_t GetParticleTextureSet() const { return mParticleTextureSet; }
    const cBigFile* GetStreamedAssetsArchive() const { return mStreamedAssetsArchive; }
    int32_t GetEyeReflectionMap() const { return mEyeReflectionMap; }

    int32_t GetCallCount() const { return mCallCount; }
    const tSubmitCall* GetCall(int32_t n) const;
    int32_t CountCalls(eSubmitCall call) const;

    tRenderCameraBlock mCameraBlock;
    uint32_t mFrameCounter = 0;
    // The movie hooks belong to the program, not to one render object's state: a cleared object keeps them.
    static inline tMovieHook mMovieUpdateHook = nullptr;
    static inline tMovieHook mMoviePresentHook = nullptr;
    static inline void* mMovieHookContext = nullptr;
    // The two movie parameters the movie players' quads take: the "Movie" program and its pass.
    uint32_t mMovieQuadShader = 0;
    int32_t mMovieQuadPass = 0;
    // The shadow tuning values, by index: 0 to 2 the multi-view tuning the game sets, the others 0 until
    // something sets them (entry 5 goes into the scene's shadow constants).
    static constexpr int32_t NUM_SHADOW_TUNING = 6;
    float mShadowTuning[NUM_SHADOW_TUNING] = {};
    // What the scene's shader constants read of the render object: the cascaded and attenuated shadow
    // map textures (-2 until the game's shadow target sets them), the mirror matrix sent outside the
    // mirror pass, whether the mirror pass is being drawn, the second target the views of render target
    // 57 also draw into (-1 none) and the exposure texture the last view pushed (-1 none).
    int32_t mCascadedShadowMapTexture = -2;
    int32_t mAttenuatedShadowMapTexture = -2;
    // The frustum of the shadow view last entered into the frame's passes.
    cFrustum mShadowFrustum;
    MATRIX44 mDefaultMirrorMatrix;
    bool mDrawingMirrorPass = false;
    int32_t mSecondaryTarget57 = -1;
    int32_t mExposureTexture = -1;
    // The environment map's output cube the lit programs reflect (-1 while the view has none).
    int32_t mEnvironmentCubeTexture = -1;
    int32_t mSkinningHeaps[2] = {-1, -1};
    uint32_t mSkinningHeapSize = 0;

    // Back to a fresh device (tests).
    void Clear();

private:
    int32_t mViews[MAX_DRAW_VIEWS] = {};
    float mViewFieldOfView[MAX_DRAW_VIEWS] = {};
    int32_t mViewCount = 0;
    int32_t mSubmittedFrames = 0;
    bool mCanDraw = true;
    void RecordCall(eSubmitCall call, uint32_t buffer);
    int32_t mRenderLockDepth = 0;
    uint32_t mDisabledLayers = 0;
    int32_t mViewStateDepth = 0;
    int32_t AddResource(eRenderResourceKind kind, const char* name, uint32_t flags, bool fromArchive, eSubmitCall call);
    void ReleaseResource(eRenderResourceKind kind, int32_t handle, eSubmitCall call);
    // The record of a model file already loaded, with one more reference, or -1.
    int32_t ShareLoadedModel(const char* name, eSubmitCall call);
    void LoadModelData(int32_t handle, cBigFile& archive, bool opened, uint32_t flags);
    // A resource made from a buffer: its creation flags and whether the creation switch was raised.
    int32_t AddCreatedResource(eRenderResourceKind kind, const char* name, uint32_t creationFlags, uint32_t flags,
                               bool fromArchive, eSubmitCall call);
    static void OnTextureSetCompleted(void* render, void* handle);
    int32_t FindLoadedTextureSet(const char* name, void* ownImage);
    int32_t LoadTextureSetFromOpenArchive(cBigFile& archive, const char* name, eMemAnalysisPool pool, uint32_t category,
                                          uint32_t flags, void* ownImage);
    void AddArchiveTextures(cTextureSet& textures, cBigFile& archive, eMemAnalysisPool pool, uint32_t category,
                            uint32_t flags, bool deferred);
    std::unique_ptr<cModelRecordManager> mModels;
    static void OnModelCompleted(void* render, void* handle);
    bool mCreationSwitch = false;
    int32_t mParticleModel = -1;
    int32_t mParticleTextureSet = -1;
    const cBigFile* mStreamedAssetsArchive = nullptr;
    int32_t mEyeReflectionMap = -1;
    int32_t mScriptedModelNodes = 0;
    const uint8_t* mScriptedChannelInfo = nullptr;
    uint32_t mScriptedChannelInfoSize = 0;
    int32_t mMissingTexture = -1;
    int32_t mLockedTextureLevel = 0;
    int32_t mSystemTextures[NUM_SYSTEM_TEXTURES] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t mSystemFont = -1;
    int32_t LoadTextureFrom(const cBigFile* archive, const char* path, eMemAnalysisPool pool, uint32_t category,
                            uint32_t flags);
    tSubmitCall mCalls[MAX_CALLS];
    int32_t mCallCount = 0;
    tStandardVertexFormat mStandardVertexFormats[NUM_STANDARD_VERTEX_FORMATS];

protected:
    friend struct tRenderFrameCycle;
    void SwapFrame();
    void ReleaseDeferredVertexBuffers(int32_t slot);  // one frame's slot of the three-frame ring
    void DrawFrame();
    void RunTextureReleaseList(bool immediate, int32_t presents);
    void RunHandleReleaseList(bool immediate);
    void DropFrameCycleQueues();
    void SwapFrameConstantState();
    void DrawAllRenderTargets();
    void DrawRenderTarget(int32_t renderTarget);
    static uint32_t DrawThreadMain(void* render);
    // The frame cycle's state: it outlives Clear, which puts back only the recorded resources.
    tRenderFrameCycle* mCycle;

public:
    cSubmitRender();
};

// The draw side: it replays on the device what the submit side recorded, one frame behind.
// The view as a draw starts: the current layer's view matrix and the current frustum's depth range, so
// that depth keys of one draw agree whatever the draw changes.
class cViewSnapshot {
public:
    explicit cViewSnapshot(cSubmitRender& render);
    // (depth - near) / (far - near), not clamped; 0 for an empty range, 1 when it is not a number.
    float GetDepth(const COORD3& point) const;

private:
    MATRIX44 mView;
    float mNear = 0.0f;
    float mRange = 0.0f;
};

class cDrawRender : public cSubmitRender {
public:
    // The render object, or null while none exists.
    static cDrawRender* DrawInstance();
    // Makes the draw thread finish all GPU work and runs every deferred release at once. Without a draw
    // thread the releases run directly.
    static void WaitForAllDrawsFinished();

    bool IsReadyToRender(float) const { return true; }
    bool AreAllDrawsFinishedOnGPU() const;
    bool IsBetweenMTEndFrameAndMTBeginFrame() const;
    // The draw thread opens and closes its take-over window under this lock; a setter that writes both
    // tables holds it, so it never meets the window left open by a draw thread paused inside it.
    cMutex& GetTakeOverLock();
    int32_t GetDrawnFrames() const;

    // Textures whose level 0 the draw thread keeps locked while it takes the frame over (list 0 or 1,
    // at most 8 each: a 9th is refused).
    static constexpr int32_t MAX_TEXTURE_LOCKS = 8;
    bool AddTextureLock(int32_t texture, int32_t list);
    // The position it was found at, or the count when not found.
    int32_t RemoveTextureLock(int32_t texture, int32_t list);
    void* GetLockedTexturePointer(int32_t texture, int32_t list) const;
    int32_t GetTextureLockCount(int32_t list) const;

    // Substitute textures while one render target draws; a 17th is ignored.
    static constexpr int32_t MAX_TEXTURE_SUBSTITUTIONS = 16;
    void AddTextureSubstitution(int32_t texture, int32_t substitute, int32_t renderTarget);
    void RemoveTextureSubstitution(int32_t texture, int32_t substitute, int32_t renderTarget);
    int32_t GetTextureSubstitutionCount() const;

    // The draw table as the draw thread walks it: per render target its callbacks, whether it is active
    // and its texture (-2: never drawn), in the draw order.
    static constexpr int32_t NUM_RENDER_TARGETS = 85;
    static constexpr int32_t NO_DRAW_TEXTURE = -2;
    using tRenderTargetCallback = void (*)(int32_t renderTarget);
    void SetRenderTargetCallbacks(int32_t renderTarget, tRenderTargetCallback before, tRenderTargetCallback after);
    void SetDrawOrder(int32_t position, int32_t renderTarget);

    // Vertex buffers made for one frame: released by the third EndFrame after, when no frame in flight
    // can still read them.
    void QueueDeferredVertexBufferRelease(int32_t buffer);
    int32_t GetDeferredVertexBufferReleaseCount() const;

    // The draw side's device state: the cache, and what the trigger-wait round and every render target
    // pass put back (no textures, streams, indices, shaders, declaration or depth bias).
    void UnbindDeviceResources();
    void ResetCommandStateCache();  // the draw description's record only: nothing real matches it
    void ResetDrawSideState();
    const tDeviceStateCache& GetDeviceStateCache() const;

    // ---- Draw and stencil state (draw thread) ----
    // The device-side caches beneath the command cache, at their reset values (as at start-up and after
    // a device reset); the cull table stays as it is.
    void ResetDeviceStateCache();
    // Sets the render states of the fields that differ from the device-side cache; on the scene render
    // target (the fourteenth configured number) culling is forced clockwise while gForceBackfaceCulling
    // is set, or gForceZombieBackfaceCulling and the executing node renders bulk with its bulk byte set.
    void ApplyDrawState(uint32_t wordA, uint32_t wordB);
    void ApplyStencilState(uint32_t word0, uint32_t word1, uint32_t word2);
    // After device creation, after a reset and at the start of every frame: the device-side caches reset,
    // then texture stage 0, the draw state and the samplers' filtering from the scalability profile,
    // each read from the device first and set only when it differs.
    void RestoreDeviceDefaults();
    // BeginScene; when it succeeds, keeps render target 0 and the depth surface for the frame; restores
    // the device defaults either way. Whether BeginScene succeeded.
    bool BeginDeviceFrame();
    // Around a mirrored viewport's nodes: swaps the cull table's clockwise and counter-clockwise entries.
    void FlipMirrorCulling();
    // While a depth-only render target draws (its depth-only option set): no draw state writes colour.
    void SetColourWritesOff(bool off);
    // The executing node's runtime pass state, whose bulk flag and byte the forced culling reads; null
    // outside a node.
    void SetRuntimePassState(const tCommandRuntimeState* state);
    cDeviceStateCache& GetDeviceSideStateCache();

    // ---- Frame dump (draw thread) ----
    // Starts or ends a dump of the frame being drawn; the dumping flag follows.
    bool BeginFrameDump();
    void EndFrameDump();
    bool IsDumpingFrame() const;
    int32_t GetCurrentRenderTarget() const;  // -1 outside a render target's draw

    // The draw side's constant upload (null while no render object exists).
    cShaderConstantManager* GetShaderConstantManager() const;
    // The constants of a shader pass uploaded for the draws at a stack node (-1 none) with a bound set
    // (-1 none): its vertex definition's, then its pixel definition's. False for an unknown definition or
    // pass.
    bool ApplyShaderConstants(uint32_t definitionId, int32_t pass, int32_t node, int32_t boundSet);
    // Binds a texture's device texture to a pixel sampler, its range constants first when it is
    // residual-compressed; the texture already bound there does nothing. -1 or a texture without a
    // device texture unbinds the sampler.
    void SetSamplerTexture(uint32_t sampler, int32_t texture);
    bool AreRenderTargetsDone() const;

    // ---- Shader passes (draw thread) ----
    // The pass SET_SHADER_RUNTIME_PASS selects from a node's runtime pass state: the context's code with
    // its variant bits chosen, else code 0; -1 ("pass_index != -1" asserted) when neither finds one, and
    // nothing is then bound.
    int32_t SelectRuntimePass(uint32_t shader, uint32_t runtimePass, const tCommandRuntimeState& state);
    // Uploads a pass's constants at the constant node (-1 none) with the bound set (-1 none) and sets its
    // vertex and pixel shader, each only when the device holds another; the same four values again
    // within a frame do nothing. False, and nothing bound, for an unknown shader (its definition list
    // logged once per id) or a negative pass: the executor then draws nothing until a bind succeeds. A
    // pass at or beyond the count is pass 0.
    bool BindShaderPass(uint32_t shader, int32_t pass, int32_t node, int32_t boundSet);
    // Whether the last bind succeeded and the device still holds its shaders: draws are skipped while not.
    bool IsShaderPassBound() const;
    // A texture state record's sampler states on a sampler, each only when the device holds another.
    void ApplyTextureState(uint32_t sampler, int32_t textureState);
    // The cinematic player's flag: while it is set, runtime pass selection takes variant 0x20.
    void SetForceShaderVariant(bool force);
    const tDrawShaderState& GetDrawShaderState() const;
    tDrawShaderState& GetDrawShaderState();
    // The command cache, for draw-side code that changes the device outside the commands.
    tDeviceStateCache& GetDeviceStateCache();
    const cDeviceStateCache& GetDeviceSideStateCache() const;

    // ---- Remembered sampler ----
    // Scene code records a sampler and the texture to keep bound there (-1 and -1: none), and the job
    // (a job manager handle, -1 none) that must finish before the texture is sampled; main thread,
    // between frames.
    void SetRememberedSampler(int32_t sampler, int32_t texture);
    void SetRememberedSamplerJob(int32_t job);
    // The two callbacks the game registers with the draw side (draw thread): the first waits for and
    // releases the pending job, then binds the remembered texture with texture state 1 (0 when the
    // table holds one state); the second binds texture 0 there with texture state 0.
    static void RestoreRememberedSampler();
    static void ClearRememberedSampler();

    // ---- Velocity skinning (draw thread) ----
    // Before the velocity pass: a temporary vertex buffer for each job of the frame being drawn (stored in
    // its request), then the jobs started as one job of the job system (run here without one); the
    // frame's list starts empty again.
    void StartVelocitySkinning();
    // Until the started job has run (nothing when none runs); before its buffers are drawn.
    void WaitForVelocitySkinning();

    // ---- Node execution (draw thread) ----
    // Before a frame's first node: the previous node's flags all ones, the node array read from its start.
    void BeginDrawNodes();
    // The viewport's share of the sorted draw nodes, each with its layer's camera when the layer
    // changes, between two FlipMirrorCulling calls when the viewport is mirrored; counted under
    // "DrawNodes" of the "draw" chart and printed while the frame is dumped.
    void DrawNodes(const tRenderTargetInfo& renderTarget, const cViewportInfo& viewport);
    // Puts back what the previous node set and this one does not (every flagged state after or before a
    // node with bit 31), then runs the node's commands from the draw parity's command buffer.
    void ExecuteNode(const tDrawNode& node, const cViewportInfo& viewport, int32_t layer);
    // Runs commands from a word of a registered buffer until CMD_END (true) or CMD_RET (false); printed
    // first while the frame is dumped.
    bool ExecuteCommands(const uint32_t* words, uint32_t wordIndex);
    // Vertex constants c0-c3 = projection x view (4x4 matrices).
    void SetProjView(const MATRIX44& projection, const MATRIX44& view);
    // The device declaration of a handle (-1 none), set when the device holds another. (SetVertexDeclaration
    // is the submit side's description setter.)
    void SetDrawVertexDeclaration(int32_t declaration);
    // The draws of a command record (the command word, then its extra words) on the executor's cache.
    void DrawIndexed(const uint32_t* record);
    void DrawInstancedBulk(const uint32_t* record);
    void Draw(const uint32_t* record);
    // The executor over the draw side's cache, made for the current device (null without one).
    cCommandExecutor* GetCommandExecutor();
    tDrawExecution& GetDrawExecution();
};
