// The CPU skinner: skins the positions, or positions and normals, of one vertex buffer into another with
// an array of bone matrices, for work the vertex shaders cannot do. A source vertex is its destination
// vertex with four float weights and four bone index bytes inserted after the position.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// Bytes a source vertex has beyond its destination vertex.
constexpr int32_t SKINNER_SOURCE_EXTRA_BYTES = static_cast<int32_t>(sizeof(float) * 4 + sizeof(unsigned char) * 4);

// Skins as many vertices as both buffers hold (a handle outside the table stands for handle 0), with
// normals when asked; the strides come from the buffers.
void CPUSkinMesh(bool normals, int32_t sourceVertexBuffer, int32_t destinationVertexBuffer, const MATRIX44* matrices,
                 int32_t matrixCount);
// p' = sum over the four influences of weight x (M[index] p), the weights as stored. Refused (asserted)
// when the strides do not differ by the inserted bytes; an influence naming a matrix at or beyond the
// count is left out.
void SkinPositions(int32_t vertexCount, int32_t sourceStride, int32_t sourceVertexBuffer, int32_t destinationStride,
                   int32_t destinationVertexBuffer, const MATRIX44* matrices, int32_t matrixCount);
// Positions as above; normals by the inverse transposes of the matrices, not renormalised.
void SkinPositionsAndNormals(int32_t vertexCount, int32_t sourceStride, int32_t sourceVertexBuffer,
                             int32_t destinationStride, int32_t destinationVertexBuffer, const MATRIX44* matrices,
                             int32_t matrixCount);
