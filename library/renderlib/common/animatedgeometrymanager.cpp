// Animated geometry: the model loader hands each record here once, where it is checked before anything
// is built from it; playback then runs from the manager's own time, shared by all of the model's instances.
#include "library/renderlib/common/animatedgeometrymanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/debug.h"

using namespace animatedgeometry;

namespace {

constexpr const char* SOURCE = "library/renderlib/common/animatedgeometrymanager";
constexpr int32_t STREAM_ASSERT_LINE = 412;
constexpr uint32_t MAX_PATCH_STREAMS = 4;  // what a SET_OFFSET_VERTEX_BUFFER may name
constexpr int32_t MIN_COLOUR_USAGE_INDEX = 4;

// Gives null for a count of zero or less as well as for a refused allocation, so a caller that
// accepts empty arrays has to look at the count too. Plain element types come back uninitialised.
template <typename T>
T* NewArray(int32_t count) {
    return count > 0 ? new (MAP_RENDER, 0, MEM_PERM, 16) T[static_cast<size_t>(count)] : nullptr;
}

// The whole frames elapsed since start at the playback rate, cut to a range no frame count overflows.
int64_t ElapsedFrames(float time, float start) {
    const float frames = (time - start) * static_cast<float>(FRAMES_PER_SECOND);
    // Converting a NaN or an infinity to an integer is undefined, so such times count as no frames
    // elapsed.
    if (!std::isfinite(frames)) return 0;
    constexpr float LIMIT = 4.0e15f;
    // Rounds toward zero, and a start that lies ahead of the time gives a negative count, which
    // GetVertexAnimationFrame turns into frame 0. The limit also leaves room in 64 bits for the
    // random value added there.
    return static_cast<int64_t>(std::trunc(std::clamp(frames, -LIMIT, LIMIT)));
}

MATRIX44 KeyMatrix(const tNodeAnimationKey& key) {
    return MATRIX44::FromScaleQuatTranslation(key.mScale, key.mRotation, key.mTranslation);
}

void ApplySwapTexture(cModel& instance, const tTextureSwapEvent& event, int32_t slot, int32_t texture) {
    // A texture of -1 means that none was resolved; the strip then keeps the one it has.
    if (texture != -1) instance.SetStripTexture(event.mMesh, event.mStrip, slot, texture);
}

// The strip's command words, writable (the mesh's lists lie in the model's persistent image), or null.
uint32_t* StripWords(const cNextGenMesh& mesh, int32_t strip, uint32_t* count) {
    // What is written through the result changes the mesh's own list, and so every draw that uses
    // it. The count is set before the reference is resolved, so callers must test the pointer and
    // not the count.
    const tHWDrawInfo* info = mesh.GetDrawInfo(strip);
    const tCommandListShape* shape = mesh.GetStripShape(strip);
    if (info == nullptr || shape == nullptr) return nullptr;
    *count = shape->mWords;
    return static_cast<uint32_t*>(const_cast<void*>(ResolveCommandReference(info->mCommands, shape->mWords * 4u)));
}

}  // namespace

// ---- Element flags and the extended declaration ----

int32_t animatedgeometry::GetElementStride(uint32_t flags) {
    // Bytes of one vertex in the animated stream: position, normal and colour together take 12 +
    // 12 + 4 = 28. No known flag gives 0, which LoadVertexAnimData refuses.
    return ((flags & ELEMENT_POSITION) ? 12 : 0) + ((flags & ELEMENT_NORMAL) ? 12 : 0) +
           ((flags & ELEMENT_COLOUR) ? 4 : 0) + ((flags & ELEMENT_EXTRA) ? 8 : 0);
}

// Copies a declaration and appends elements for one more stream that holds the animated data.
// Returns the number of elements without the end marker, or -1 when the result cannot be
// expressed. The output needs room for MAX_DECLARATION_ELEMENTS + 4 entries: the full input, three
// additions and the end marker.
int32_t animatedgeometry::BuildExtendedElements(const graphics::tVertexElement* elements, uint32_t flags,
                                                graphics::tVertexElement* out) {
    using namespace graphics;
    if (elements == nullptr || out == nullptr) return -1;
    int32_t count = 0;
    int32_t highestStream = -1;
    int32_t highestColour = -1;
    for (; count < MAX_DECLARATION_ELEMENTS && !IsDeclarationEnd(elements[count]); ++count) {
        out[count] = elements[count];
        highestStream = std::max<int32_t>(highestStream, elements[count].mStream);
        if (elements[count].mUsage == D3DDECLUSAGE_COLOR)
            highestColour = std::max<int32_t>(highestColour, elements[count].mUsageIndex);
    }
    // The loop also stops at the size limit, so a list of exactly that many elements is accepted
    // only if its end marker comes next.
    if (count == MAX_DECLARATION_ELEMENTS && !IsDeclarationEnd(elements[count])) return -1;
    // The animated data takes the first stream above those in use: streams 0 and 1 give 2. The
    // colour index likewise goes past the highest present but never below 4: with no colour it is
    // 4, with 5 taken it is 6. It must fit the element's 8-bit usage index.
    const int32_t stream = highestStream + 1;
    const int32_t colour = std::max(MIN_COLOUR_USAGE_INDEX, highestColour + 1);
    if (stream >= tDrawDescription::NUM_STREAMS || colour > 0xFF) return -1;
    const uint16_t newStream = static_cast<uint16_t>(stream);
    uint16_t offset = 0;
    if (flags & ELEMENT_POSITION) {
        out[count++] = {newStream, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
        offset = static_cast<uint16_t>(offset + 12);
    }
    if (flags & ELEMENT_NORMAL) {
        out[count++] = {newStream, offset, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0};
        offset = static_cast<uint16_t>(offset + 12);
    }
    // The colour follows whatever came before it: at byte 24 after a position and a normal, at 0
    // when alone. ELEMENT_EXTRA counts in the stride but gets no element here.
    if (flags & ELEMENT_COLOUR)
        out[count++] = {newStream, offset, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, static_cast<uint8_t>(colour)};
    out[count] = D3DDECL_END;
    return count;
}

// ---- Construction ----

cAnimatedGeometryManager::cAnimatedGeometryManager(cModel* model, int32_t nodeCapacity, int32_t swapCapacity,
                                                   int32_t vertexCapacity)
    : mModel(model) {
    mNodeCapacity = std::max(nodeCapacity, 0);
    mSwapCapacity = std::max(swapCapacity, 0);
    mVertexCapacity = std::max(vertexCapacity, 0);
    // The five node arrays run in parallel: one index names the same animation in the first four,
    // and mOrder holds such indices. They therefore share one capacity, which falls to 0 if any of
    // them could not be allocated.
    mNodeAnimations = NewArray<tNodeAnimation>(mNodeCapacity);
    mNodeStates = NewArray<tNodeAnimationState>(mNodeCapacity);
    mStartTimes = NewArray<float>(mNodeCapacity);
    mApplied = NewArray<uint8_t>(mNodeCapacity);
    mOrder = NewArray<int32_t>(mNodeCapacity);
    mTextureSwaps = NewArray<tTextureSwapItem>(mSwapCapacity);
    mVertexAnimations = NewArray<tVertexAnimation*>(mVertexCapacity);
    // Storage refused by the heap leaves no room of that kind.
    if (!mNodeAnimations || !mNodeStates || !mStartTimes || !mApplied || !mOrder) mNodeCapacity = 0;
    if (!mTextureSwaps) mSwapCapacity = 0;
    if (!mVertexAnimations) mVertexCapacity = 0;
    for (int32_t i = 0; i < mNodeCapacity; ++i) {
        // A negative start time means not started. It is written by hand because the array comes
        // back uninitialised.
        mStartTimes[i] = -1.0f;
        mApplied[i] = 0;
    }
    for (int32_t i = 0; i < mVertexCapacity; ++i) mVertexAnimations[i] = nullptr;
}

// Only entries below the counts were ever filled, so key and event arrays are freed up to those
// counts and not up to the capacities.
cAnimatedGeometryManager::~cAnimatedGeometryManager() {
    for (int32_t i = 0; i < mNumNodeAnimations; ++i) delete[] mNodeAnimations[i].mKeys;
    delete[] mNodeAnimations;
    delete[] mNodeStates;
    delete[] mStartTimes;
    delete[] mApplied;
    delete[] mOrder;
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) delete[] mTextureSwaps[i].mEvents;
    delete[] mTextureSwaps;
    for (int32_t i = 0; i < mNumVertexAnimations; ++i) {
        if (mVertexAnimations[i] == nullptr) continue;
        // The render handles go back first, since they are read from mBuffers, which is deleted
        // right after.
        ReleaseVertexAnimation(*mVertexAnimations[i]);
        delete[] mVertexAnimations[i]->mBuffers;
        delete[] mVertexAnimations[i]->mPatches;
        delete mVertexAnimations[i];
    }
    delete[] mVertexAnimations;
}

// Returns the vertex buffers and declarations the animation made; the arrays that hold the handles
// stay with the destructor. A buffer entry of -1 was never filled.
void cAnimatedGeometryManager::ReleaseVertexAnimation(tVertexAnimation& animation) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < animation.mNumVertexBuffers && animation.mBuffers != nullptr; ++i)
        if (animation.mBuffers[i] != -1) render.ReleaseVertexBuffer(&animation.mBuffers[i]);
    for (int32_t i = 0; i < animation.mNumDeclarations; ++i)
        render.ReleaseVertexDeclaration(&animation.mDeclarations[i]);
    // With the count at 0, a further call finds no declaration to release twice.
    animation.mNumDeclarations = 0;
}

// Decodes one record into the next free slot. The record starts with node, duration, key count and
// two key words; after the header each key holds three scale, four rotation and three translation
// floats. A refused record leaves the manager as it was, because every check runs before anything
// is stored.
bool cAnimatedGeometryManager::AddNodeAnimation(const tModelEntry& record, int32_t numNodes) {
    if (mNumNodeAnimations >= mNodeCapacity) return false;
    const auto refuse = [](const char* why) {
        dbPrintf("cAnimatedGeometryManager: a node animation is refused: %s\n", why);
        return false;
    };
    if (!record.Holds(NODE_ANIMATION_HEADER_BYTES)) return refuse("its record is short");
    const int32_t node = record.Int(0);
    const float duration = record.Float(4);
    const int32_t keys = record.Int(8);
    // Playback divides by the duration and interpolates between keys: neither may be missing.
    if (keys < 1) return refuse("it has no keys");
    if (!std::isfinite(duration) || duration <= 0.0f) return refuse("its duration is not above 0");
    // The size is worked out in 64 bits, so a huge key count cannot wrap round to a small one that
    // seems to fit.
    if (!record.Holds(NODE_ANIMATION_HEADER_BYTES + static_cast<uint64_t>(keys) * NODE_KEY_BYTES))
        return refuse("its keys lie outside the record");
    // A node count of 0 is treated as 1, so a record for node 0 is still accepted.
    if (node < 0 || node >= std::max(numNodes, 1)) return refuse("its node is not the model's");
    // Keys are blended as whole matrices, where a single NaN would spread into the node's rows
    // and, through Placement, into its children.
    for (uint64_t word = 0; word < static_cast<uint64_t>(keys) * (NODE_KEY_BYTES / 4); ++word)
        if (!std::isfinite(record.Float(NODE_ANIMATION_HEADER_BYTES + 4 * word))) return refuse("a key is not finite");
    tNodeAnimationKey* decoded = NewArray<tNodeAnimationKey>(keys);
    if (decoded == nullptr) return false;
    for (int32_t k = 0; k < keys; ++k) {
        const uint64_t at = NODE_ANIMATION_HEADER_BYTES + static_cast<uint64_t>(k) * NODE_KEY_BYTES;
        decoded[k].mScale = {record.Float(at), record.Float(at + 4), record.Float(at + 8)};
        decoded[k].mRotation = {record.Float(at + 12), record.Float(at + 16), record.Float(at + 20),
                                record.Float(at + 24)};
        decoded[k].mTranslation = {record.Float(at + 28), record.Float(at + 32), record.Float(at + 36)};
    }
    // Nothing can fail from here on, so the count and all parallel entries change together. Both
    // segments end at the key count at first; a caller that wants a real second segment lowers
    // mEndFrames[0] through GetNodeAnimationState.
    const int32_t index = mNumNodeAnimations++;
    mNodeAnimations[index] = {node, duration, keys, record.Word(12), record.Word(16), decoded};
    mNodeStates[index] = tNodeAnimationState{};
    mNodeStates[index].mEndFrames[0] = keys;
    // Segment 1 runs from where segment 0 ends to the last frame the keys reach; left at 0 it would
    // never interpolate.
    mNodeStates[index].mEndFrames[1] = keys;
    mStartTimes[index] = -1.0f;
    mApplied[index] = 0;
    return true;
}

// Works in two passes: the first counts the pairs worth keeping so that the event array has the
// exact size, the second fills it. The item takes up a slot even when no pair is kept; it then has
// no events.
bool cAnimatedGeometryManager::AddTextureSwap(const tModelEntry& record, int32_t numMeshes) {
    if (mNumTextureSwaps >= mSwapCapacity) return false;
    if (!record.Holds(TEXTURE_SWAP_HEADER_BYTES)) {
        dbPrintf("cAnimatedGeometryManager: a texture swap record is short and is refused\n");
        return false;
    }
    const int32_t pairs = record.Int(100);
    // The pairs are read from the record itself, so they must all lie inside it.
    if (pairs < 0 ||
        !record.Holds(TEXTURE_SWAP_HEADER_BYTES + static_cast<uint64_t>(pairs) * TEXTURE_SWAP_PAIR_BYTES)) {
        dbPrintf("cAnimatedGeometryManager: a texture swap's %d pairs lie outside its record; refused\n", pairs);
        return false;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < pairs; ++i) {
        const uint64_t at = TEXTURE_SWAP_HEADER_BYTES + static_cast<uint64_t>(i) * TEXTURE_SWAP_PAIR_BYTES;
        const int32_t mesh = record.Int(at);
        // A pair with a negative key is passed over silently, while one with a bad mesh is
        // reported.
        if (record.Int(at + 4) < 0) continue;
        if (mesh < 0 || mesh >= numMeshes) {
            dbPrintf("cAnimatedGeometryManager: a texture swap event names mesh %d of %d; left out\n", mesh, numMeshes);
            continue;
        }
        ++kept;
    }
    tTextureSwapEvent* events = NewArray<tTextureSwapEvent>(kept);
    if (kept > 0 && events == nullptr) return false;
    tTextureSwapItem& item = mTextureSwaps[mNumTextureSwaps++];
    item = tTextureSwapItem{};
    // One byte less than the field is copied, so the last byte keeps the zero from the reset above
    // and ends the name even if the record fills the whole field.
    std::memcpy(item.mBeforeName, record.mData, NAME_LENGTH - 1);
    std::memcpy(item.mAfterName, record.mData + NAME_LENGTH, NAME_LENGTH - 1);
    item.mValue = record.Word(96);
    item.mSlot = record.Int(104);
    item.mEvents = events;
    for (int32_t i = 0; i < pairs; ++i) {
        const uint64_t at = TEXTURE_SWAP_HEADER_BYTES + static_cast<uint64_t>(i) * TEXTURE_SWAP_PAIR_BYTES;
        const int32_t mesh = record.Int(at);
        const int32_t key = record.Int(at + 4);
        // This must be the same test as in the counting pass: the array holds exactly the counted
        // events, and one more accepted here would be written past its end.
        if (key < 0 || mesh < 0 || mesh >= numMeshes) continue;
        tTextureSwapEvent& event = events[item.mNumEvents++];
        event = tTextureSwapEvent{};
        event.mMesh = mesh;
        event.mKey = key;
    }
    return true;
}

// Returns false for a record that gets no slot. True means only that it has one: a mesh with too
// many strips or without vertex buffers is stored as well, but its mHasVertexAnimation is not
// raised and playback passes it by. The mesh pointer is kept, not owned, and PatchCommandBuffers
// uses it later, so the mesh has to live until then.
bool cAnimatedGeometryManager::AddVertexAnimation(const tModelEntry& record, cNextGenMesh* const* meshes,
                                                  int32_t numMeshes) {
    if (!record.Holds(VERTEX_ANIMATION_RECORD_BYTES) || record.Word(16) != 1) return false;
    if (mNumVertexAnimations >= mVertexCapacity) return false;
    const int32_t mesh = record.Int(0);
    if (mesh < 0 || mesh >= numMeshes || meshes == nullptr || meshes[mesh] == nullptr) {
        dbPrintf("cAnimatedGeometryManager: a vertex animation names mesh %d of %d; refused\n", mesh, numMeshes);
        return false;
    }
    cNextGenMesh& render = *meshes[mesh];
    auto* animation = new (MAP_RENDER, 0, MEM_PERM, 16) tVertexAnimation;
    if (animation == nullptr) return false;
    animation->mMesh = mesh;
    animation->mRenderMesh = &render;
    animation->mNumStrips = render.GetStripCount();
    animation->mNumVertexBuffers = render.GetHeader().mNumVertexBuffers;
    animation->mValue = record.Word(8);
    animation->mKey = record.Word(12);
    // -1 marks a strip that binds no animated buffer; AddVertexAnimationOffsets skips those.
    std::fill(std::begin(animation->mStripBuffers), std::end(animation->mStripBuffers), -1);
    animation->mBuffers = NewArray<int32_t>(animation->mNumVertexBuffers);
    for (int32_t i = 0; i < animation->mNumVertexBuffers && animation->mBuffers; ++i) animation->mBuffers[i] = -1;
    if (animation->mNumStrips > MAX_ANIMATED_STRIPS) {
        // The per-strip table holds ten strips: a larger mesh stays as it is.
        dbPrintf("cAnimatedGeometryManager: mesh %d has %d strips, more than %d; it gets no vertex animation\n", mesh,
                 animation->mNumStrips, MAX_ANIMATED_STRIPS);
    } else if (animation->mBuffers == nullptr) {
        dbPrintf("cAnimatedGeometryManager: mesh %d has no vertex buffer; it gets no vertex animation\n", mesh);
    } else {
        // This allocation may fail and leave null, which PatchCommandBuffers and
        // AddVertexAnimationOffsets test before they use the table.
        animation->mPatches = NewArray<tVertexAnimationStripPatch>(animation->mNumStrips);
        animation->mAnimation = record.Int(4);
        animation->mHasVertexAnimation = 1;
    }
    mVertexAnimations[mNumVertexAnimations++] = animation;
    return true;
}

// Packs all frames of an animation one after another into a single vertex buffer, so that a draw
// picks a frame by its first vertex alone. With 100 vertices of 28 bytes and 3 frames the buffer
// holds 300 vertices in 8400 bytes, and frame 2 starts at vertex 200. It has to run after the
// records are added and before the first Update, which patches the command lists just once.
void cAnimatedGeometryManager::LoadVertexAnimData(cBigFile& outer) {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < mNumVertexAnimations; ++i) {
        tVertexAnimation& animation = *mVertexAnimations[i];
        if (!animation.mHasVertexAnimation) continue;
        const int32_t id = animation.mAnimation;
        // Clearing the flag takes this one animation out of patching and drawing; the loop goes on
        // with the others.
        const auto refuse = [&](const char* why) {
            dbPrintf("cAnimatedGeometryManager: vertex animation %d is not loaded: %s\n", id, why);
            animation.mHasVertexAnimation = 0;
        };
        char name[64];
        std::snprintf(name, sizeof(name), "_VERTEXANIM_%d_", id);
        const tModelEntry header = FindModelEntry(outer, name);
        const int32_t frameCount = header.Holds(4) ? header.Int(0) : 0;
        if (frameCount <= 0) {
            refuse("it has no frames");
            continue;
        }
        std::snprintf(name, sizeof(name), "ANIM_%d_FRAME_0_", id);
        const tModelEntry first = FindModelEntry(outer, name);
        if (!first.Holds(8)) {
            refuse("its first frame is missing");
            continue;
        }
        // How several streams share one entry is not settled by the format: only one is read.
        if (first.Int(0) < 1 || first.Int(4) != 1) {
            refuse("its frames are not one stream of its buffers");
            continue;
        }
        // Every frame is checked before the buffer is made: the frames that load are those before the
        // first that is missing, short or of another vertex count or layout.
        uint32_t flags = 0;
        int32_t vertexCount = 0, stride = 0, loaded = 0;
        for (int32_t frame = 0; frame < frameCount; ++frame) {
            std::snprintf(name, sizeof(name), "ANIM_%d_FRAME_%d_", id, frame);
            const tModelEntry entry = FindModelEntry(outer, name);
            if (!entry.Holds(FRAME_ENTRY_HEADER_BYTES)) break;
            const uint32_t frameFlags = entry.Word(8);
            const int32_t frameVertices = entry.Int(12);
            if (frame == 0) {
                flags = frameFlags;
                vertexCount = frameVertices;
                stride = GetElementStride(flags);
                // Leaving the loop here keeps loaded at 0, which is refused below.
                if (vertexCount <= 0 || stride <= 0) break;
            } else if (frameVertices != vertexCount || GetElementStride(frameFlags) != stride) {
                break;
            }
            if (!entry.Holds(FRAME_ENTRY_HEADER_BYTES + static_cast<uint64_t>(vertexCount) * stride)) break;
            // Raised only after the frame has passed every check, so on any break it is the number
            // of usable frames at the front.
            loaded = frame + 1;
        }
        const uint64_t elements = static_cast<uint64_t>(vertexCount) * static_cast<uint64_t>(loaded);
        // The buffer must stay within a signed 32-bit byte count. This also keeps the vertex count
        // passed to the buffer call, and later the draw offsets, inside an int32_t.
        if (loaded == 0 || elements * static_cast<uint64_t>(stride) > 0x7FFFFFFFull) {
            refuse(loaded == 0 ? "its first frame holds no vertices" : "its frames are too large");
            continue;
        }
        if (loaded < frameCount)
            dbPrintf("cAnimatedGeometryManager: vertex animation %d keeps %d of its %d frames\n", id, loaded,
                     frameCount);
        int32_t handle = render.CreateVertexBufferForDeclaration(static_cast<int32_t>(elements), stride, 0,
                                                                 "cAnimatedGeometryManager::LoadVertexAnimData", 0);
        // The cursor is null both when no buffer was made and when it could not be locked; in the
        // second case the buffer has to be given back.
        auto* cursor = handle != -1 ? static_cast<uint8_t*>(render.LockVertexBuffer(handle, 0, 0, 0)) : nullptr;
        if (cursor == nullptr) {
            render.ReleaseVertexBuffer(&handle);
            refuse("no vertex buffer could be made");
            continue;
        }
        const size_t frameBytes = static_cast<size_t>(vertexCount) * static_cast<size_t>(stride);
        // Looks up the same entries again, without new checks, because the first loop went through
        // exactly these frames. The copy therefore relies on the archive not changing in between.
        for (int32_t frame = 0; frame < loaded; ++frame) {
            std::snprintf(name, sizeof(name), "ANIM_%d_FRAME_%d_", id, frame);
            const tModelEntry entry = FindModelEntry(outer, name);
            std::memcpy(cursor, entry.mData + FRAME_ENTRY_HEADER_BYTES, frameBytes);
            cursor += frameBytes;
        }
        render.UnlockVertexBuffer(handle);
        // Only the first buffer receives frames. The index exists because the flag is raised only
        // for a mesh with at least one vertex buffer; the other entries stay -1, and PatchStrip
        // leaves bindings to them alone.
        animation.mBuffers[0] = handle;
        animation.mNumFrames = loaded;
        animation.mElementFlags = flags;
        animation.mVertexCount = vertexCount;
        animation.mStride = stride;
    }
}

// Makes a copy of a declaration with the animated stream added and returns its handle, or -1 if
// that is not possible. The handle is noted in the animation so that ReleaseVertexAnimation can
// give it back. The limit counts per animation, over all of its strips.
int32_t cAnimatedGeometryManager::ExtendedDeclaration(tVertexAnimation& animation, int32_t declaration) {
    cSubmitRender& render = cSubmitRender::Instance();
    cVertexDeclarationManager* declarations = render.GetVertexDeclarationManager();
    const tVertexDeclarationRecord* record = declarations != nullptr ? declarations->GetRecord(declaration) : nullptr;
    if (record == nullptr || record->GetRefCount() <= 0 || animation.mNumDeclarations >= MAX_STRIP_DECLARATIONS)
        return -1;
    graphics::tVertexElement elements[MAX_DECLARATION_ELEMENTS + 4];
    if (BuildExtendedElements(record->mElements, animation.mElementFlags, elements) < 0) {
        dbPrintf("cAnimatedGeometryManager: declaration %d cannot take an animated stream\n", declaration);
        return -1;
    }
    const int32_t extended = render.CreateVertexDeclaration(elements);
    if (extended != -1) animation.mDeclarations[animation.mNumDeclarations++] = extended;
    return extended;
}

// Rewrites a strip's command list in place: one walk redirects the vertex buffer bindings to the
// animated buffer and collects the declaration commands, which are replaced afterwards. It must
// run once per strip, as a second run would extend declarations that already carry the added
// stream.
void cAnimatedGeometryManager::PatchStrip(tVertexAnimation& animation, int32_t strip) {
    uint32_t count = 0;
    uint32_t* words = StripWords(*animation.mRenderMesh, strip, &count);
    if (words == nullptr) return;
    int32_t buffer = -1;
    // Held in 64 bits so that the starting value of -1 differs from every unsigned handle and the
    // first binding always counts as new.
    int64_t previous = -1;
    // The declarations are extended only once the strip binds the animated stream: a declaration naming
    // a stream nothing binds would break the draw.
    uint32_t* declarations[MAX_STRIP_DECLARATIONS] = {};
    int32_t numDeclarations = 0;
    bool rewritten = false;
    for (uint32_t at = 0; at < count;) {
        uint32_t& word = words[at];
        const uint32_t opcode = CommandOpcode(word);
        const uint32_t length = GetCommandLength(word);
        // Stops at the end of the list, and also at a command whose arguments would reach past the
        // words, so that neither reading nor writing leaves the strip.
        if (opcode == CMD_END || opcode == CMD_RET || static_cast<uint64_t>(at) + length > count) break;
        if (opcode == SET_VERTEX_DECL) {
            if (numDeclarations < MAX_STRIP_DECLARATIONS) declarations[numDeclarations++] = &word;
        } else if (opcode == SET_OFFSET_VERTEX_BUFFER) {
            const uint32_t stream = CommandSlot(word);
            if (stream >= MAX_PATCH_STREAMS) {
                // Streams above 3 do not exist for the offset binding: the word stays as it is.
                dbAssertFailed("(Index < (unsigned int)MAX_VERTEX_STREAMS)", SOURCE, STREAM_ASSERT_LINE);
            } else {
                const uint32_t source = CommandSlotHandle(word);
                // Buffers are numbered by change of handle along the list: bindings to handles 7,
                // 7, 9 get the numbers 0, 0, 1. The original handle is taken before the word is
                // overwritten, or the next comparison would be against the new one.
                if (static_cast<int64_t>(source) != previous) {
                    previous = source;
                    ++buffer;
                }
                const int32_t handle = buffer < animation.mNumVertexBuffers ? animation.mBuffers[buffer] : -1;
                // A buffer the frames did not fill is not bound: the strip keeps its own.
                if (handle >= 0 && handle < 0xFFFF) {
                    animation.mStripBuffers[strip] = buffer;
                    // The handle fills the upper 16 bits, the stream starts at bit 8 and the
                    // opcode lies below it. Handle 0x12 on stream 1 gives 0x00120100 plus the
                    // opcode, which is why the handle has to be below 0xFFFF.
                    word = (static_cast<uint32_t>(handle) << 16) | (stream << 8) | SET_OFFSET_VERTEX_BUFFER;
                    // One entry per strip: if several bindings are redirected, the last one is
                    // what AddVertexAnimationOffsets will move.
                    animation.mPatches[strip] = {static_cast<int32_t>(stream), &word};
                    rewritten = true;
                } else {
                    dbPrintf("cAnimatedGeometryManager: strip %d reads vertex buffer %d, which has no frames\n", strip,
                             buffer);
                }
            }
        }
        at += length;
    }
    if (!rewritten) return;
    for (int32_t i = 0; i < numDeclarations; ++i) {
        uint32_t& word = *declarations[i];
        const int32_t extended = ExtendedDeclaration(animation, CommandHandle(CommandArgument(word)));
        if (extended != -1) word = MakeCommand(SET_VERTEX_DECL, static_cast<uint32_t>(extended));
    }
}

// Runs its work on the first call only, and the mark is set even if nothing was ready. Frames
// loaded after the first Update would therefore never reach the command lists.
void cAnimatedGeometryManager::PatchCommandBuffers() {
    if (mPatched) return;
    mPatched = 1;
    for (int32_t i = 0; i < mNumVertexAnimations; ++i) {
        tVertexAnimation& animation = *mVertexAnimations[i];
        if (!animation.mHasVertexAnimation || animation.mNumFrames <= 0 || animation.mPatches == nullptr) continue;
        // The strips walked are those below the record's vertex buffer count, and never past the mesh's.
        const int32_t strips = std::min(animation.mNumStrips, animation.mNumVertexBuffers);
        for (int32_t strip = 0; strip < strips; ++strip) PatchStrip(animation, strip);
    }
}

// ---- Playback ----

MATRIX44 cAnimatedGeometryManager::Placement(const COORD4* renderMatrices, int32_t count, int32_t node) const {
    // A key takes the place of the node's own transform under its parent: the parent's rows hold where
    // the instance put the parent (and carry the parent's own key when an earlier record moved it).
    const tModelNode* record = mModel != nullptr ? mModel->GetNode(node) : nullptr;
    const int32_t parent = record != nullptr ? record->mParent : -1;
    if (parent >= 0 && parent < count && parent != node)
        return MATRIX44::FromSkinningMatrix(&renderMatrices[3 * parent].x);
    // A node without a parent: its own rows without its rest transform.
    const MATRIX44 own = MATRIX44::FromSkinningMatrix(&renderMatrices[3 * node].x);
    if (record == nullptr) return own;
    // For a root, own = placement * rest, so multiplying by the inverse of rest leaves the
    // instance's placement. If the rest pose is a shift of (0, 2, 0) and the node stands at (5, 2,
    // 0), the placement is (5, 0, 0).
    MATRIX44 rest = MATRIX44::FromScaleQuatTranslation(record->mScale, record->mBindRotation, record->mBindTranslation);
    const float determinant = rest.Invert();
    // A rest transform with a scale of 0 has no inverse; the node's own rows then serve as they
    // are.
    if (determinant == 0.0f || !std::isfinite(determinant)) return own;
    MATRIX44 placement;
    MATRIX44::Multiply(own, rest, placement);
    return placement;
}

// Multiplies the key under its placement and stores the top three rows, as each node takes three
// rows in the render matrices.
void cAnimatedGeometryManager::WritePlaced(COORD4* rows, const MATRIX44& placement, const MATRIX44& key) {
    MATRIX44 placed;
    MATRIX44::Multiply(placement, key, placed);
    for (int32_t row = 0; row < 3; ++row)
        rows[row] = {placed.At(row, 0), placed.At(row, 1), placed.At(row, 2), placed.At(row, 3)};
}

// The animation loops for ever from its start time. With 10 frames and 23 elapsed it shows frame
// 3; a random value of 4 shifts that to 27 % 10 = 7, which lets instances sharing one clock run
// out of step. A time before the start, or an animation without frames, gives 0.
int32_t cAnimatedGeometryManager::GetVertexAnimationFrame(int32_t index, uint32_t randomValue,
                                                          bool withRandomValue) const {
    const tVertexAnimation* animation = GetVertexAnimation(index);
    if (animation == nullptr || !animation->mHasVertexAnimation || animation->mNumFrames <= 0) return 0;
    // The random value (up to 0x7FFFFFFE) plus the frames elapsed is taken in 64 bits before the modulo.
    const int64_t frame =
        ElapsedFrames(mTime, animation->mStartTime) + (withRandomValue ? static_cast<int64_t>(randomValue) : 0);
    return frame < 0 ? 0 : static_cast<int32_t>(frame % animation->mNumFrames);
}

// Counts the steps up to the root, which has depth 0. The node count bounds the walk, so parents
// that form a loop cannot keep it going for ever.
int32_t cAnimatedGeometryManager::NodeDepth(int32_t node) const {
    int32_t depth = 0;
    const int32_t limit = mModel != nullptr ? mModel->GetNumNodes() : 0;
    for (const tModelNode* record = mModel != nullptr ? mModel->GetNode(node) : nullptr;
         record != nullptr && record->mParent >= 0 && depth < limit; record = mModel->GetNode(record->mParent))
        ++depth;
    return depth;
}

// Rebuilds mOrder with the shallowest nodes first. Placement reads the parent's rows, so an
// animated parent has to be written before its children. Depths 2, 0, 1 give the order 1, 2, 0.
void cAnimatedGeometryManager::SortByDepth() {
    // A few records: an insertion sort that keeps the records' own order among nodes of one depth.
    for (int32_t i = 0; i < mNumNodeAnimations; ++i) {
        const int32_t index = i;
        const int32_t depth = NodeDepth(mNodeAnimations[index].mNode);
        int32_t at = i;
        while (at > 0 && NodeDepth(mNodeAnimations[mOrder[at - 1]].mNode) > depth) {
            mOrder[at] = mOrder[at - 1];
            --at;
        }
        mOrder[at] = index;
    }
}

// Advances nothing itself: it applies the state that belongs to the current mTime. Node keys go
// into the render matrices, three rows per node, and texture swaps go into the given instance.
// With null matrices the node part only keeps its marks up to date.
void cAnimatedGeometryManager::Update(COORD4* renderMatrices, int32_t count, cModel& instance) {
    PatchCommandBuffers();
    SortByDepth();
    for (int32_t k = 0; k < mNumNodeAnimations; ++k) {
        const int32_t i = mOrder[k];
        const tNodeAnimation& animation = mNodeAnimations[i];
        const tNodeAnimationState& state = mNodeStates[i];
        const float start = mStartTimes[i];
        // AddNodeAnimation refused negative nodes, so the upper bound is all that is left to test
        // here.
        COORD4* rows =
            renderMatrices != nullptr && animation.mNode < count ? renderMatrices + 3 * animation.mNode : nullptr;
        // Taken before the rows are overwritten, because a node without a parent derives its
        // placement from them.
        const MATRIX44 placement = rows != nullptr ? Placement(renderMatrices, count, animation.mNode) : MATRIX44{};
        if (start >= 0.0f) {
            // The position is counted in keys. With a duration of 2, 10 keys and 0.5 elapsed it is
            // 2.5, halfway between keys 2 and 3.
            const float position = (mTime - start) / animation.mDuration * static_cast<float>(animation.mNumKeys);
            // A segment never ends past the last key, so both keys read lie inside the animation.
            const int32_t end = std::min(state.mEndFrames[state.mSegment == 1 ? 1 : 0], animation.mNumKeys);
            if (position > 0.0f && position < static_cast<float>(end)) {
                const int32_t key = static_cast<int32_t>(position);
                const float fraction = position - static_cast<float>(key);
                // Past the last key there is nothing to blend toward, so it is blended with
                // itself: position 9.5 of 10 keys holds key 9.
                const int32_t next = key + 1 == animation.mNumKeys ? key : key + 1;
                MATRIX44 from = KeyMatrix(animation.mKeys[key]);
                MATRIX44 to = KeyMatrix(animation.mKeys[next]);
                // A weighted sum of matrices, not a turn between rotations. Keys that lie close
                // together blend well, while widely turned ones give an in-between that is no
                // longer a pure rotation.
                from.Scale(1.0f - fraction);
                to.Scale(fraction);
                from.AddInPlace(to);
                if (rows != nullptr) WritePlaced(rows, placement, from);
                mApplied[i] = 1;
                continue;
            }
        }
        // Reached while the animation is not playing. If it had moved the node, and was either
        // stopped or asked to reset, the first key is written this one time; after that the
        // caller's rows stand untouched.
        if (mApplied[i] && (start < 0.0f || state.mResetOnStop)) {
            if (rows != nullptr) WritePlaced(rows, placement, KeyMatrix(animation.mKeys[0]));
            mApplied[i] = 0;
        }
    }
    // The vertex animations' frames are not written into the strips' command words, which the draw
    // thread may be reading for the frame before: each draw carries its frame's offset in its own frame's
    // commands (AddVertexAnimationOffsets).
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) {
        const tTextureSwapItem& item = mTextureSwaps[i];
        for (int32_t e = 0; e < item.mNumEvents; ++e) {
            tTextureSwapEvent& event = item.mEvents[e];
            if (!event.mEnabled) continue;
            // The two tests mirror each other, so a clock set back undoes a swap. An event at time
            // 2 shows the after texture at 2.5 and the before texture again at 1.5, and mFired
            // keeps each change from being repeated on every update.
            if (mTime > event.mTime && !event.mFired) {
                ApplySwapTexture(instance, event, item.mSlot, item.mAfter);
                event.mFired = 1;
            } else if (mTime < event.mTime && event.mFired) {
                ApplySwapTexture(instance, event, item.mSlot, item.mBefore);
                event.mFired = 0;
            }
        }
    }
}

// Queues, for each patched strip, the vertex at which the current frame starts. A negative mesh
// means every animated mesh. Update must have run before, since the strips and streams used here
// are noted during patching.
void cAnimatedGeometryManager::AddVertexAnimationOffsets(uint32_t randomValue, int32_t mesh) const {
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < mNumVertexAnimations; ++i) {
        const tVertexAnimation& animation = *mVertexAnimations[i];
        if (!animation.mHasVertexAnimation || animation.mNumFrames <= 0 || animation.mPatches == nullptr) continue;
        // Only the mesh being drawn: another mesh's lists may bind those streams with offsets of their own.
        if (mesh >= 0 && animation.mMesh != mesh) continue;
        // Frames lie one after another in the buffer, so frame 3 of an animation with 120 vertices
        // starts at vertex 360.
        const int32_t offset = GetVertexAnimationFrame(i, randomValue, true) * animation.mVertexCount;
        for (int32_t strip = 0; strip < animation.mNumStrips; ++strip)
            if (animation.mStripBuffers[strip] >= 0 && animation.mPatches[strip].mStream >= 0)
                render.AddVertexOffsetOverride(strip, animation.mPatches[strip].mStream, offset);
    }
}

// The first record that names the node decides the answer; a later one for the same node is not
// looked at.
bool cAnimatedGeometryManager::IsNodeAnimated(int32_t node) const {
    for (int32_t i = 0; i < mNumNodeAnimations; ++i) {
        if (mNodeAnimations[i].mNode != node) continue;
        const float elapsed = mTime - mStartTimes[i];
        return mStartTimes[i] > 0.0f && elapsed > 0.0f && elapsed < mNodeAnimations[i].mDuration;
    }
    return false;
}

// Switches between the two stretches of an animation: segment 0 runs up to mEndFrames[0], segment
// 1 from there to mEndFrames[1]. An unknown index or segment is ignored.
void cAnimatedGeometryManager::SetNodeAnimationSegment(int32_t index, int32_t segment) {
    if (index < 0 || index >= mNumNodeAnimations || (segment != 0 && segment != 1)) return;
    const tNodeAnimation& animation = mNodeAnimations[index];
    tNodeAnimationState& state = mNodeStates[index];
    float& start = mStartTimes[index];
    if (segment == 1) {
        // The position now becomes the end of the segment that plays.
        const float end = static_cast<float>(state.mEndFrames[state.mSegment == 1 ? 1 : 0]);
        // Moves the start back so that playback stands exactly at that end. With a duration of 2,
        // 10 keys and an end of 4 the start is 0.8 ago, and Update finds position 0.8 / 2 * 10 =
        // 4.
        start = mTime - end / static_cast<float>(animation.mNumKeys) * animation.mDuration;
    } else if (start < 0.0f || mTime - start > animation.mDuration) {
        // Segment 0 starts over only if the animation never began or has run out; one in mid-play
        // keeps its time.
        start = mTime;
    }
    // Stored last, because the end frame above is chosen by the segment that was playing until
    // now.
    state.mSegment = segment;
}

// Node animations are matched by their second key here, while RestartByKey goes by the first.
// Vertex animations have no segments: whatever the segment is, a matching one begins again once
// more frames have elapsed than it holds.
void cAnimatedGeometryManager::SetSegmentsByKey(uint32_t key, int32_t segment) {
    for (int32_t i = 0; i < mNumNodeAnimations; ++i)
        if (mNodeAnimations[i].mSecondKey == key) SetNodeAnimationSegment(i, segment);
    for (int32_t i = 0; i < mNumVertexAnimations; ++i) {
        tVertexAnimation& animation = *mVertexAnimations[i];
        if (animation.mKey == key && ElapsedFrames(mTime, animation.mStartTime) > animation.mNumFrames)
            animation.mStartTime = mTime;
    }
}

// Starts matching animations that are idle or finished. One still playing keeps its time and only
// returns to segment 0.
void cAnimatedGeometryManager::RestartByKey(uint32_t key) {
    for (int32_t i = 0; i < mNumNodeAnimations; ++i) {
        if (mNodeAnimations[i].mKey != key) continue;
        if (mStartTimes[i] < 0.0f || mTime - mStartTimes[i] > mNodeAnimations[i].mDuration) mStartTimes[i] = mTime;
        mNodeStates[i].mSegment = 0;
    }
}

void cAnimatedGeometryManager::SetResetOnStop(uint32_t key, uint8_t value) {
    for (int32_t i = 0; i < mNumNodeAnimations; ++i) {
        if (mNodeAnimations[i].mSecondKey != key) continue;
        mNodeStates[i].mResetOnStop = value;
        // Only the first animation with this second key is changed.
        return;
    }
}

// Turns the stored names into texture handles, with the renderer's missing texture standing in for
// a name that is not found. It must run before FindSwapStrips, which searches for the before
// handle.
void cAnimatedGeometryManager::ResolveSwapTextures(const cModel& model) {
    cSubmitRender& render = cSubmitRender::Instance();
    const auto find = [&](const char* name) {
        const int32_t texture = render.FindTexture(name, 0, 0);
        return texture != -1 ? texture : render.GetMissingTexture();
    };
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) {
        tTextureSwapItem& item = mTextureSwaps[i];
        item.mBefore = find(item.mBeforeName);
        item.mAfter = find(item.mAfterName);
        for (int32_t e = 0; e < item.mNumEvents; ++e)
            item.mEvents[e].mStripPosition = model.GetFirstStripOfMesh(item.mEvents[e].mMesh);
    }
}

// Finds for each event the first strip of its mesh that sets the before texture in the item's
// slot. If no strip does, the event's mStrip is left as it was.
void cAnimatedGeometryManager::FindSwapStrips(const cModel& model) {
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) {
        const tTextureSwapItem& item = mTextureSwaps[i];
        for (int32_t e = 0; e < item.mNumEvents; ++e) {
            tTextureSwapEvent& event = item.mEvents[e];
            const cNextGenMesh* mesh = model.GetDrawMesh(event.mMesh);
            bool found = false;
            for (int32_t strip = 0; mesh != nullptr && strip < mesh->GetStripCount() && !found; ++strip) {
                uint32_t count = 0;
                const uint32_t* words = StripWords(*mesh, strip, &count);
                for (uint32_t at = 0; words != nullptr && at < count;) {
                    const uint32_t word = words[at];
                    const uint32_t opcode = CommandOpcode(word);
                    if (opcode == CMD_END || opcode == CMD_RET) break;
                    if (opcode == SET_TEXTURE && static_cast<int32_t>(CommandSlot(word)) == item.mSlot &&
                        item.mBefore >= 0 &&
                        CommandSlotHandle(word) == (static_cast<uint32_t>(item.mBefore) & 0xFFFFu)) {
                        event.mStrip = strip;
                        found = true;
                        break;
                    }
                    // Steps over whole commands; going word by word would take arguments for
                    // opcodes.
                    at += GetCommandLength(word);
                }
            }
        }
    }
}

void cAnimatedGeometryManager::TriggerSwapByKey(cModel& instance, int32_t key, float time) {
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) {
        const tTextureSwapItem& item = mTextureSwaps[i];
        for (int32_t e = 0; e < item.mNumEvents; ++e) {
            tTextureSwapEvent& event = item.mEvents[e];
            // An event that is already enabled keeps its first time, so repeated triggers do not
            // postpone it.
            if (event.mKey != key || event.mEnabled) continue;
            event.mEnabled = 1;
            event.mTime = time;
            if (time < mTime) continue;  // the next Update applies it
            ApplySwapTexture(instance, event, item.mSlot, item.mAfter);
            event.mFired = 1;
        }
    }
}

// Puts the before texture back for every event with this key, including those that never fired,
// and leaves them ready for a new trigger.
void cAnimatedGeometryManager::ResetSwapByKey(cModel& instance, int32_t key) {
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) {
        const tTextureSwapItem& item = mTextureSwaps[i];
        for (int32_t e = 0; e < item.mNumEvents; ++e) {
            tTextureSwapEvent& event = item.mEvents[e];
            if (event.mKey != key) continue;
            ApplySwapTexture(instance, event, item.mSlot, item.mBefore);
            event.mEnabled = 0;
            // A fired mark left over would keep a later trigger's after texture from being applied.
            event.mFired = 0;
        }
    }
}

// Unlike ResetSwapByKey this touches only enabled events, so strips whose swap was never triggered
// keep whatever texture they have.
void cAnimatedGeometryManager::ResetAllSwaps(cModel& instance) {
    for (int32_t i = 0; i < mNumTextureSwaps; ++i) {
        const tTextureSwapItem& item = mTextureSwaps[i];
        for (int32_t e = 0; e < item.mNumEvents; ++e) {
            tTextureSwapEvent& event = item.mEvents[e];
            if (!event.mEnabled) continue;
            ApplySwapTexture(instance, event, item.mSlot, item.mBefore);
            event.mFired = 0;
            event.mTime = -1.0f;
            event.mEnabled = 0;
        }
    }
}

// Stops the node animations and winds the clock back to 0. The applied marks are left set on
// purpose of the next Update, which sees the negative start times and writes the first key once
// for each node that had been moved.
void cAnimatedGeometryManager::ResetAnimations(cModel& instance) {
    for (int32_t i = 0; i < mNumNodeAnimations; ++i) mStartTimes[i] = -1.0f;
    for (int32_t i = 0; i < mNumVertexAnimations; ++i) mVertexAnimations[i]->mStartTime = -1.0f;
    ResetAllSwaps(instance);
    mTime = 0.0f;
}

// ---- Accessors ----

const tNodeAnimation* cAnimatedGeometryManager::GetNodeAnimation(int32_t index) const {
    return index >= 0 && index < mNumNodeAnimations ? &mNodeAnimations[index] : nullptr;
}
// The state can be changed through this pointer. Update limits the end frames to the key count, so
// a value set too high does no harm there.
tNodeAnimationState* cAnimatedGeometryManager::GetNodeAnimationState(int32_t index) {
    return index >= 0 && index < mNumNodeAnimations ? &mNodeStates[index] : nullptr;
}
float cAnimatedGeometryManager::GetNodeAnimationStartTime(int32_t index) const {
    // -1 stands both for an animation that has not started and for an index out of range.
    return index >= 0 && index < mNumNodeAnimations ? mStartTimes[index] : -1.0f;
}
// A negative time stops the animation, and the next Update then returns a moved node to its first
// key.
void cAnimatedGeometryManager::SetNodeAnimationStartTime(int32_t index, float time) {
    if (index >= 0 && index < mNumNodeAnimations) mStartTimes[index] = time;
}
const tTextureSwapItem* cAnimatedGeometryManager::GetTextureSwap(int32_t index) const {
    return index >= 0 && index < mNumTextureSwaps ? &mTextureSwaps[index] : nullptr;
}
tTextureSwapItem* cAnimatedGeometryManager::GetTextureSwap(int32_t index) {
    return index >= 0 && index < mNumTextureSwaps ? &mTextureSwaps[index] : nullptr;
}
const tVertexAnimation* cAnimatedGeometryManager::GetVertexAnimation(int32_t index) const {
    return index >= 0 && index < mNumVertexAnimations ? mVertexAnimations[index] : nullptr;
}
void cAnimatedGeometryManager::SetVertexAnimationStartTime(int32_t index, float time) {
    if (index >= 0 && index < mNumVertexAnimations) mVertexAnimations[index]->mStartTime = time;
}

// ---- Pool ----

cAnimatedGeometryManager* CreateAnimatedGeometryManager(cModel* model, int32_t nodeCount, int32_t swapCount,
                                                        int32_t vertexCount) {
    static_assert(sizeof(cAnimatedGeometryManager) <= ANIMATED_GEOMETRY_POOL_BYTES, "a manager fits the pool's object");
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimatedGeometry);
    // A pool with no room at all has not been set up yet, which is different from one that is
    // full: a full pool gives null here and does not fall back to the heap.
    if (pool.GetMaxCount() > 0) {
        void* storage = pool.Allocate();  // an empty pool reports and asserts
        return storage != nullptr ? new (storage) cAnimatedGeometryManager(model, nodeCount, swapCount, vertexCount)
                                  : nullptr;
    }
    // Before the render library's start-up (tools, tests) managers come from the heap.
    return new (MAP_RENDER, 0, MEM_PERM) cAnimatedGeometryManager(model, nodeCount, swapCount, vertexCount);
}

// Accepts null, and clears the caller's pointer so that it cannot be released twice through the
// same variable.
void ReleaseAnimatedGeometryManager(cAnimatedGeometryManager*& manager) {
    if (manager == nullptr) return;
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimatedGeometry);
    // The address itself tells where the manager came from. One made on the heap before the pool
    // existed is therefore still deleted correctly once the pool is there.
    if (pool.InStorage(manager)) {
        // The pool only takes back raw storage, so the destructor has to be called by hand first
        // to free the arrays and render handles.
        manager->~cAnimatedGeometryManager();
        void* storage = manager;
        pool.Free(storage);
    } else {
        delete manager;
    }
    manager = nullptr;
}
