// The snapshot's wire form: packing, and the one validating reader of what peers send.
#include "source/common/animation/animsnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"

namespace {

// Packs a snapshot of two workspaces into bytes and reads it back. The form is a presence word,
// then for each workspace present its time, its state, a word packing weight and counts, 8 bytes a
// layer and 4 a pose-warper reference. PutU32 and ReadU32 both work lowest byte first, so the
// bytes don't depend on the machine. The encoder clamps counts, while the decoder refuses the
// whole record at the first bad field.
void PutU32(uint8_t* at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Clamping comes before the cast because converting a negative float to unsigned is undefined. The
// fraction is dropped, not rounded.
uint32_t WeightCode(float weight) {
    return static_cast<uint32_t>(std::clamp(weight, 0.0f, 1.0f) * SNAPSHOT_WEIGHT_SCALE);
}

// The mask lets callers pass a whole packed word, whose upper half holds other fields.
float DecodeWeight(uint32_t code) {
    return std::clamp(static_cast<float>(code & 0xffffu) * SNAPSHOT_WEIGHT_DECODE, 0.0f, 1.0f);
}

// Reads a peer's bytes: every read first checks that the bytes are there.
class cRecordReader {
public:
    cRecordReader(const uint8_t* data, int32_t size) : mData(data), mSize(data != nullptr && size > 0 ? size : 0) {}
    bool ReadU32(uint32_t* value) {
        // Comparing the bytes left, not a sum, cannot overflow: mPosition never passes mSize. A
        // failed read leaves the position and the output as they were.
        if (mSize - mPosition < 4) return false;
        uint32_t word = 0;
        for (int32_t i = 0; i < 4; ++i) word |= static_cast<uint32_t>(mData[mPosition + i]) << (8 * i);
        mPosition += 4;
        *value = word;
        return true;
    }
    // Any bit pattern comes through, including infinities and NaN, so the caller has to check the
    // value.
    bool ReadFloat(float* value) {
        uint32_t bits = 0;
        if (!ReadU32(&bits)) return false;
        std::memcpy(value, &bits, sizeof(bits));
        return true;
    }

private:
    const uint8_t* mData;
    int32_t mSize;
    int32_t mPosition = 0;
};

// Returns false so that a caller can log and fail in one statement.
bool Refuse(const char* what) {
    dbLog("[ANIM] A peer's animation snapshot was dropped: %s\n", what);
    return false;
}

// A refusal can leave the workspace partly filled, which is why DecodeSnapshot passes one of its
// own local copies.
bool DecodeWorkspace(cRecordReader& reader, int32_t layerCapacity, tAnimWorkspaceSnapshot* workspace) {
    uint32_t packed = 0;
    if (!reader.ReadFloat(&workspace->mTime) || !reader.ReadU32(reinterpret_cast<uint32_t*>(&workspace->mState)) ||
        !reader.ReadU32(&packed))
        return Refuse("the header is cut short");
    if (!std::isfinite(workspace->mTime) || workspace->mTime < 0.0f || workspace->mTime > 1.0f)
        return Refuse("its time is not within 0 to 1");
    // The state was read as raw bits, so a word with its top bit set arrives negative and is
    // refused here. ANIMSTATE_MAX itself passes.
    if (workspace->mState < 0 || workspace->mState > ANIMSTATE_MAX) return Refuse("it names no state");
    if ((packed & SNAPSHOT_POSE_BLOCK_BIT) != 0) return Refuse("it carries a pose block");
    workspace->mBlendWeight = DecodeWeight(packed);
    // Bits 0 to 15 hold the weight, 16 to 18 the layer count and 19 to 21 the pose-warper count: 3
    // layers and 2 references add 0x130000. Three bits can say 7, so both counts are checked
    // before the loops write to the arrays.
    workspace->mLayerCount = static_cast<int32_t>((packed >> 16) & 7u);
    workspace->mPoseWarperCount = static_cast<int32_t>((packed >> 19) & 7u);
    if (workspace->mLayerCount > layerCapacity || workspace->mLayerCount > cAnimStateWorkspace::MAX_LAYERS)
        return Refuse("it has more layers than the workspace");
    if (workspace->mPoseWarperCount > MAX_WORKSPACE_POSE_WARPERS)
        return Refuse("it has more than four pose-warper references");
    for (int32_t i = 0; i < workspace->mLayerCount; ++i) {
        tAnimWorkspaceSnapshot::tLayer& layer = workspace->mLayers[i];
        uint32_t word = 0;
        if (!reader.ReadU32(&word) || !reader.ReadU32(&layer.mAnimRef)) return Refuse("a layer is cut short");
        layer.mWeight = DecodeWeight(word);
        layer.mHeading = DecodeSnapshotHeading(word >> 16);
    }
    for (int32_t i = 0; i < workspace->mPoseWarperCount; ++i) {
        if (!reader.ReadU32(&workspace->mPoseWarpers[i])) return Refuse("a pose-warper reference is cut short");
    }
    return true;
}

}  // namespace

uint32_t EncodeSnapshotHeading(float heading) {
    const float turns = heading * 0.15915494f;
    float f = -(turns - std::trunc(turns));
    // With whole turns dropped, f lies between -1 and 1, so one step brings it within half a turn:
    // -0.75 becomes 0.25. Adding PI below then lands in 0 to TWO_PI.
    if (f > 0.5f) f -= 1.0f;
    if (f < -0.5f) f += 1.0f;
    // The clamp lets NaN through, so the finite test after it still catches a bad heading before
    // the cast.
    const float angle = std::clamp(f * TWO_PI + PI, 0.0f, TWO_PI);
    // A heading that is not a number gives the middle code, no turn.
    if (!std::isfinite(angle)) return static_cast<uint32_t>(PI * SNAPSHOT_HEADING_SCALE);
    return std::min(static_cast<uint32_t>(angle * SNAPSHOT_HEADING_SCALE), 0xffffu);
}

float DecodeSnapshotHeading(uint32_t code) {
    return std::clamp(static_cast<float>(code & 0xffffu) * SNAPSHOT_HEADING_DECODE, 0.0f, TWO_PI) - PI;
}

// Builds the record in a local array and copies it only when it fits, so the buffer is untouched
// when -1 is returned. One workspace with 2 layers and 1 pose-warper reference takes 4 + 12 + 16 +
// 4 = 36 bytes.
int32_t EncodeSnapshot(const tWireSnapshot& snapshot, uint8_t* buffer, int32_t capacity) {
    uint8_t bytes[tWireSnapshot::MAX_BYTES] = {};
    int32_t size = 4;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const tAnimWorkspaceSnapshot& workspace = snapshot.mWorkspaces[slot];
        const int32_t layers = std::clamp(workspace.mLayerCount, 0, cAnimStateWorkspace::MAX_LAYERS);
        // A workspace without layers is left out entirely: its time, state and references are not
        // sent and its presence byte stays 0.
        if (layers == 0) continue;
        bytes[slot] = 1;
        const int32_t warpers = std::clamp(workspace.mPoseWarperCount, 0, MAX_WORKSPACE_POSE_WARPERS);
        uint32_t timeBits = 0;
        std::memcpy(&timeBits, &workspace.mTime, sizeof(timeBits));
        PutU32(bytes + size, timeBits);
        PutU32(bytes + size + 4, static_cast<uint32_t>(workspace.mState));
        // The weight is truncated as it is, unlike the layer weights, which are clamped first.
        const float weight = workspace.mBlendWeight * SNAPSHOT_WEIGHT_SCALE;
        // A weight that is negative or NaN fails the comparison and gives 0. The upper limit keeps
        // the code in 16 bits, or it would spill into the layer count.
        const uint32_t weightCode = weight > 0.0f ? static_cast<uint32_t>(std::min(weight, 65535.0f)) : 0u;
        PutU32(bytes + size + 8,
               weightCode | static_cast<uint32_t>(layers) << 16 | static_cast<uint32_t>(warpers) << 19);
        size += 12;
        for (int32_t i = 0; i < layers; ++i) {
            const tAnimWorkspaceSnapshot::tLayer& layer = workspace.mLayers[i];
            PutU32(bytes + size, WeightCode(layer.mWeight) | EncodeSnapshotHeading(layer.mHeading) << 16);
            PutU32(bytes + size + 4, layer.mAnimRef);
            size += 8;
        }
        for (int32_t i = 0; i < warpers; ++i, size += 4) PutU32(bytes + size, workspace.mPoseWarpers[i]);
    }
    if (buffer == nullptr || capacity < size) return -1;
    std::memcpy(buffer, bytes, static_cast<size_t>(size));
    return size;
}

// Decodes into a local snapshot and assigns the caller's only after both workspaces pass, so a
// refused record changes nothing there. Bytes after the last field are ignored.
bool DecodeSnapshot(const uint8_t* data, int32_t size, int32_t layerCapacity, tWireSnapshot* snapshot) {
    cRecordReader reader(data, size);
    uint32_t presence = 0;
    if (!reader.ReadU32(&presence)) return Refuse("the presence word is cut short");
    tWireSnapshot decoded;
    for (int32_t slot = 0; slot < 2; ++slot) {
        // An absent workspace comes out with no blend weight; for a present one DecodeWorkspace
        // overwrites this.
        decoded.mWorkspaces[slot].mBlendWeight = 0.0f;
        // Any nonzero byte marks the slot as present, not just the 1 that EncodeSnapshot writes.
        if (((presence >> (8 * slot)) & 0xffu) == 0) continue;
        if (!DecodeWorkspace(reader, layerCapacity, &decoded.mWorkspaces[slot])) return false;
    }
    *snapshot = decoded;
    return true;
}
