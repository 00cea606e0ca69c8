// The co-op snapshot of a controller's two workspaces as it travels between peers: a presence word,
// then per present workspace a 12-byte header, 8 bytes per layer and 4 bytes per pose-warper
// reference, all little-endian. What a peer sends is validated here once, before any field is used.
#pragma once

#include <cstdint>

#include "source/common/animation/animstateworkspace.h"

// Both workspaces of a controller, slot 0 then slot 1, as their snapshots.
struct tWireSnapshot {
    static constexpr int32_t MAX_BYTES =
        4 + 2 * (12 + cAnimStateWorkspace::MAX_LAYERS * 8 + MAX_WORKSPACE_POSE_WARPERS * 4);
    tAnimWorkspaceSnapshot mWorkspaces[2];
};

// The packed header word: weight in bits 0-15, layers 16-18, references 19-21, pose block 22.
constexpr uint32_t SNAPSHOT_POSE_BLOCK_BIT = 1u << 22;
constexpr float SNAPSHOT_WEIGHT_SCALE = 65535.0f;
constexpr float SNAPSHOT_WEIGHT_DECODE = 0.000015259022f;
constexpr float SNAPSHOT_HEADING_SCALE = 10430.21875f;
constexpr float SNAPSHOT_HEADING_DECODE = 0.000095875264f;

// The 16-bit code of a heading offset, and the heading a code stands for.
uint32_t EncodeSnapshotHeading(float heading);
float DecodeSnapshotHeading(uint32_t code);

// Writes the snapshot; the bytes written (at most MAX_BYTES), -1 when the buffer is too small. A
// workspace without layers is marked absent and writes nothing more.
int32_t EncodeSnapshot(const tWireSnapshot& snapshot, uint8_t* buffer, int32_t capacity);
// Reads a peer's snapshot. An absent workspace reads as no layers, weight 0, no pose-warper references
// and a cleared pose summary. False, with a log line naming what was wrong and *snapshot untouched,
// for a record that is cut short, names a state outside 0 to 891, more layers than layerCapacity,
// more than four pose-warper references, a time that is not a number in 0 to 1, or a pose block.
bool DecodeSnapshot(const uint8_t* data, int32_t size, int32_t layerCapacity, tWireSnapshot* snapshot);
