// Writes the seed corpus of the render fuzz target: with the command writer, flow control, draws, named
// events and constants, each block behind the reader byte 0; behind the reader byte 1, the zone code's
// occluder meshes of a box (the zone writer's) and a fan seen from several eyes, and a mesh past the
// limits; behind the reader byte 4, render debug variable texts of our own; behind 6, draw-state and
// stencil words; behind 7, the command blocks again for the frame dump's printer; behind 8, draw nodes
// over the state block; behind 9, mesh strip lists, single- and multi-section, with their block entry
// index first; behind 10, world volumes (boxes, a volume past the plane limit) with queries of them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/render/occludermesh.h"
#include "fuzz/render/worldvolumes.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/drawstate.h"
#include "platform/graphics/graphics.h"
#include "source/common/ai/zonemanager/zoneoccluder.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

bool Save(const std::string& folder, const char* name, const std::vector<uint32_t>& words, uint32_t used,
          uint8_t reader = 0) {
    return fuzzsupport::WriteSeed(folder + "/" + name, reader, words.data(), size_t{used} * 4);
}

bool SaveOccluder(const std::string& folder, const char* name, const tOccluderMesh& mesh, const COORD3& eye,
                  const COORD3& direction, int32_t viewIndex) {
    fuzzrender::tOccluderView view;
    view.mEye = eye;
    view.mDirection = direction;
    view.mViewIndex = viewIndex;
    const std::vector<uint8_t> bytes = fuzzrender::WriteOccluderInput(mesh, view);
    return fuzzsupport::WriteSeed(folder + "/" + name, 1, bytes.data(), bytes.size());
}

// A flat hexagon facing -z as six triangles about corner 0: six front faces at once.
tConvexVolume Fan() {
    tConvexVolume v{};
    const float ring[6][2] = {{1, 0}, {0.5f, 0.866f}, {-0.5f, 0.866f}, {-1, 0}, {-0.5f, -0.866f}, {0.5f, -0.866f}};
    for (int k = 0; k < 6; ++k) {
        v.mCorners[k + 1][0] = ring[k][0];
        v.mCorners[k + 1][1] = ring[k][1];
    }
    v.mFaceCount = 6;
    for (int k = 0; k < 6; ++k) {
        v.mFaces[k].mNormal[2] = -1.0f;
        v.mFaces[k].mCornerCount = 3;
        v.mFaces[k].mCorners[1] = (k + 1) % 6 + 1;
        v.mFaces[k].mCorners[2] = k + 1;
    }
    return v;
}

bool SaveOccluders(const std::string& folder) {
    tOccluderMesh box;
    MakeOccluderMesh(zonewrite::MakeBoxVolume(), &box);
    tOccluderMesh fan;
    MakeOccluderMesh(Fan(), &fan);
    const COORD3 ahead(0, 0, 1);
    bool ok = SaveOccluder(folder, "occluder_face_on", box, COORD3(0, 0, -10), ahead, 0);
    ok = SaveOccluder(folder, "occluder_edge", box, COORD3(-10, 0, -10), COORD3(0.7f, 0, 0.7f), 1) && ok;
    ok = SaveOccluder(folder, "occluder_corner", box, COORD3(-10, -10, -10), COORD3(0.58f, 0.58f, 0.58f), 5) && ok;
    ok = SaveOccluder(folder, "occluder_inside", box, COORD3(0.5f, 0, 0), ahead, 2) && ok;
    ok = SaveOccluder(folder, "occluder_fan", fan, COORD3(0, 0, -10), ahead, 3) && ok;
    tOccluderMesh crowded = box;
    crowded.mFaceCount = 16;
    for (int32_t f = 6; f < 16; ++f) crowded.mFaces[f] = box.mFaces[f % 6];
    ok = SaveOccluder(folder, "occluder_crowded", crowded, COORD3(0, 0, -10), ahead, 4) && ok;
    return ok;
}

bool SaveText(const std::string& folder, const char* name, const std::string& text) {
    return fuzzsupport::WriteSeed(folder + "/" + name, 4, text.data(), text.size());
}

// Reader 5: element lists as the shader and model loaders hand them over, behind the reader byte.
bool SaveDeclarations(const std::string& folder) {
    using namespace graphics;
    const tVertexElement skinned[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                      {0, 28, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                      {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                      {0, 44, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                      D3DDECL_END,
                                      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                      {1, 0, D3DDECLTYPE_DEC3N, 0, D3DDECLUSAGE_TANGENT, 0},
                                      D3DDECL_END,
                                      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                      {1, 0, D3DDECLTYPE_DEC3N, 0, D3DDECLUSAGE_TANGENT, 0},
                                      D3DDECL_END};
    return fuzzsupport::WriteSeed(folder + "/declarations", 5, skinned, sizeof(skinned));
}

bool SaveDebugVariableTexts(const std::string& folder) {
    bool ok = SaveText(folder, "debug_variables",
                       "gDrawText = true\ngDrawParticles = 0\ngForceLayer = 3\ngFinalGamma = 2.2\n"
                       "gBulkInstanceCount = -12\ngDumpRenderFrame = 1\r\ngDisableEndFrameFence = false\n"
                       "gNoSuchVariable = 1\n// a comment\n   gdrawaxes = 1\n");
    ok = SaveText(folder, "debug_variables_cut", "gDrawAxes = 1\ngFinalGamma =") && ok;
    return ok;
}

// Reader 6: records of a kind byte (bit 0 stencil, bit 1 forced culling, bit 2 a mirror flip) and three
// words: the defaults, the overlay, the blended overlay, an alpha-tested state, codes outside the tables
// and two-sided stencil states.
bool SaveDrawStates(const std::string& folder) {
    std::vector<uint8_t> bytes;
    auto add = [&](uint8_t kind, uint32_t a, uint32_t b, uint32_t c) {
        bytes.push_back(kind);
        for (uint32_t word : {a, b, c})
            for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    };
    add(0, DEFAULT_DRAW_STATE_A, DEFAULT_DRAW_STATE_B, 0);
    add(0, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B, 0);
    add(4, 0xF190u, 0x77u, 0);
    add(2, MakeDrawStateA(BLEND_MODE_OFF, 1, 0, true, 0xF, CULL_CLOCKWISE), MakeDrawStateB(3, 4, 0x80), 0);
    add(0, MakeDrawStateA(7, 13, 15, false, 0xF, 3, 3), MakeDrawStateB(11, 14, 0xFF), 0);
    add(4, DEFAULT_DRAW_STATE_A | DRAW_STATE_NONE, DEFAULT_DRAW_STATE_B, 0);
    const cDrawState stencil(1, STENCIL_REPLACE, STENCIL_KEEP, STENCIL_INCREMENT, COMPARE_EQUAL, 5, 255, 255, 1,
                             STENCIL_ZERO, STENCIL_KEEP, STENCIL_DECREMENT, COMPARE_NOT_EQUAL, 1, 2, 3);
    add(1, stencil.mWords[0], stencil.mWords[1], stencil.mWords[2]);
    add(1, stencil.mWords[0], stencil.mWords[1], 0);
    add(1, cDrawState{}.mWords[0], cDrawState{}.mWords[1], cDrawState{}.mWords[2]);
    add(1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    return fuzzsupport::WriteSeed(folder + "/draw_states", 6, bytes.data(), bytes.size());
}

// Reader 8: a frame's nodes over the state block as the draw half: resets after a node with bit 31, a
// second layer, samplers and streams the next node does not set, a node in the middle of the block.
bool SaveFrameNodes(const std::string& folder, const std::vector<uint32_t>& words) {
    const tDrawNode nodes[4] = {MakeDrawNode(0x209u | NODE_FLAG_CLIP_PLANES, 0, 0, 0, 1, 0),
                                MakeDrawNode(NODE_FLAG_RESET_ALL | 1u, 0, 0, 0, 2, 0),
                                MakeDrawNode(NODE_FLAG_STENCIL | NODE_FLAG_DEPTH_BIAS, 0, 0, 1, 3, 4),
                                MakeDrawNode(0, 0, 0, 1, 4, 20)};
    std::vector<uint8_t> bytes(1, 4);
    const uint8_t* node = reinterpret_cast<const uint8_t*>(nodes);
    bytes.insert(bytes.end(), node, node + sizeof(nodes));
    const uint8_t* block = reinterpret_cast<const uint8_t*>(words.data());
    bytes.insert(bytes.end(), block, block + words.size() * 4);
    return fuzzsupport::WriteSeed(folder + "/frame_nodes", 8, bytes.data(), bytes.size());
}

bool SaveMeshList(const std::string& folder, const char* name, uint32_t blockEntry, std::vector<uint32_t> list) {
    list.insert(list.begin(), blockEntry);
    return fuzzsupport::WriteSeed(folder + "/" + name, 9, list.data(), list.size() * 4);
}

// A strip's lists as the model writer makes them: declaration, buffers, texture and state, a draw.
bool SaveMeshLists(const std::string& folder) {
    const std::vector<uint32_t> main = {MakeCommand(SET_TEXTURE, 0),
                                        MakeCommand(SET_TEXTURE_STATE, 0),
                                        MakeCommand(SET_VERTEX_DECL, 0),
                                        (1u << 16) | (1u << 8) | SET_VERTEX_BUFFER,
                                        0x80000000u | (32u << 16) | SET_OFFSET_VERTEX_BUFFER,
                                        64,
                                        MakeCommand(SET_OFFSET_INDEX_BUFFER, 0x8000u | 32u),
                                        12,
                                        MakeCommand(SET_INDEX_BUFFER, 0),
                                        MakeCommand(CMD_DRAW_INDEXED, PRIM_TRIANGLE_LIST),
                                        0,
                                        0,
                                        4,
                                        0,
                                        6};
    std::vector<uint32_t> single = main;
    single.push_back(MakeCommand(CMD_RET, 0));
    // The block entry sets its own state, then leads back into the main entry's draw.
    std::vector<uint32_t> multi = main;
    multi.push_back(MakeCommand(CMD_END, 0));
    const uint32_t block = static_cast<uint32_t>(multi.size());
    multi.push_back(MakeCommand(SET_TEXTURE_STATE, 1));
    multi.push_back(MakeCommand(SET_STREAM_FREQ, 0));
    multi.push_back(1);
    multi.push_back(MakeCommand(CMD_REF, static_cast<uint32_t>(9 - static_cast<int32_t>(block)) & 0xFFFFFFu));
    return SaveMeshList(folder, "mesh_single", static_cast<uint32_t>(single.size() - 1), single) &&
           SaveMeshList(folder, "mesh_multi", block, multi);
}

// Axis-aligned boxes as the world builds them: each plane tests the corner furthest out along it.
tConvexVolumeRecord SeedBox(uint32_t key, float minimum, float maximum, uint32_t mask) {
    tConvexVolumeRecord volume;
    volume.mKey = key;
    volume.mMask = mask;
    volume.mPlaneCount = 6;
    for (int32_t axis = 0; axis < 3; ++axis) {
        volume.mPlanes[axis * 2][axis] = 1.0f;
        volume.mPlanes[axis * 2][3] = -maximum;
        volume.mPlanes[axis * 2 + 1][axis] = -1.0f;
        volume.mPlanes[axis * 2 + 1][3] = minimum;
        volume.mCornerSelectors[axis * 2][axis] = 1;
    }
    return volume;
}

bool SaveWorldVolumes(const std::string& folder) {
    fuzzrender::tVolumeQuery query;
    query.mListCount = 3;
    query.mLimit = 64;
    query.mMask = 0x00030003u;
    query.mRememberedKey = 30;
    query.mCachedIndex = 2;
    const float corners[2][3] = {{-1, -1, -1}, {1, 1, 1}};
    std::memcpy(query.mCorners, corners, sizeof(corners));
    query.mRadius = 2.0f;
    std::vector<tConvexVolumeRecord> volumes = {SeedBox(10, 100, 200, 0x00010001u), SeedBox(20, -50, 50, 0x00020002u),
                                                SeedBox(30, -10, 10, 0x00010002u)};
    std::vector<uint8_t> bytes = fuzzrender::WriteWorldVolumeInput(query, volumes);
    bool ok = fuzzsupport::WriteSeed(folder + "/volumes_boxes", 10, bytes.data(), bytes.size());
    volumes[1].mPlaneCount = 40;
    query.mListCount = 1000;
    query.mLimit = 2;
    bytes = fuzzrender::WriteWorldVolumeInput(query, volumes);
    ok = fuzzsupport::WriteSeed(folder + "/volumes_past_limits", 10, bytes.data(), bytes.size()) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_render_seeds");
    if (folder.empty()) return 2;
    std::vector<uint32_t> words(256, 0);
    const int32_t region = RegisterCommandRegion(words.data(), static_cast<uint32_t>(words.size()));
    bool ok = region == 0;

    cCommandWriter flow(words.data(), 256);
    flow.SetNamedEvent("Frame");
    flow.Call(20);
    flow.CallFar(&words[24]);
    flow.End();
    while (flow.GetPosition() < 20) flow.Write(CMD_NOP, 0);
    flow.Draw(PRIM_TRIANGLE_LIST, 0, 3);
    flow.Return();
    flow.Jump(-4);
    ok = Save(folder, "flow", words, flow.GetPosition()) && ok;
    ok = Save(folder, "dump_flow", words, flow.GetPosition(), 7) && ok;

    cCommandWriter draws(words.data(), 256);
    draws.Clear(7, 0xFF000000u);
    draws.SetTexture(0, 3, 1);
    draws.Draw(PRIM_QUAD_LIST, 0, 1200);
    draws.DrawIndexed(PRIM_TRIANGLE_STRIP, 0, 0, 100, 0, 120);
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    draws.SetVertexConstantsImmediate(4, constants, 2);
    draws.End();
    ok = Save(folder, "draws", words, draws.GetPosition()) && ok;
    ok = Save(folder, "dump_draws", words, draws.GetPosition(), 7) && ok;

    // Reader 2: state and resource commands on the target's buffers (vertex 0-3, index 0-1), their data
    // referred to inside the block itself.
    cCommandWriter states(words.data(), 256);
    const uint32_t data = MakeCommandReference(&words[192]);
    const uint32_t frequency = 2;
    const uint32_t bias[2] = {0x3F800000u, 0x40000000u};
    const uint32_t drawB = 0x71;
    const uint32_t stencil[2] = {1, 2};
    const uint32_t shader = 0x1234u;
    const uint32_t offsets[2] = {1, 3};
    const uint32_t vertexOffset = 2;
    const uint32_t indexOffset = 6;
    states.Write(SET_VERTEX_DECL, 1);
    states.SetTexture(2, 0, 1);
    states.Write(SET_STREAM_FREQ, 1, &frequency, 1);
    states.Write(SET_DEPTH_BIAS, 0, bias, 2);
    states.Write(SET_USER_CLIP_PLANES_ENABLED, 3);
    states.Write(SET_DRAW_STATE, 0xF80E, &drawB, 1);
    states.Write(CMD_SET_STENCIL, 5, stencil, 2);
    states.Write(SET_SHADER_CONTEXT, 0x25);
    states.Write(SET_SHADER_RUNTIME_PASS, 3, &shader, 1);
    states.Write(OVERRIDE_VB_OFFSET, 0, offsets, 2);
    states.Write(SET_OFFSET_VERTEX_BUFFER, PackSlotHandle(0, 3), &vertexOffset, 1);
    states.Write(SET_OFFSET_INDEX_BUFFER, 0, &indexOffset, 1);
    states.DrawIndexed(PRIM_TRIANGLE_LIST, 0, 0, 6, 0, 6);
    const uint32_t fill[2] = {32, data};
    states.Write(FILL_DYNAMIC_VERTEX_BUFFER, 1, fill, 2);
    const uint32_t add[3] = {16, 16, data};
    states.Write(ADD_TO_DYNAMIC_VERTEX_BUFFER, 3, add, 3);
    states.Write(FILL_DYNAMIC_INDEX_BUFFER, 0, fill, 2);
    const uint32_t copy[3] = {1, 0, 48};
    states.Write(COPY_DYNAMIC_VERTEX_BUFFER, 3, copy, 3);
    uint32_t particles[14] = {2, 0};
    states.Write(SET_PARTICLE_EMITTER_DATA, 1, particles, 14);
    particles[1] = 0x80000000u;
    states.Write(SET_PARTICLE_EMITTER_DATA, 0, particles, 14);
    const uint32_t camera[2] = {data, MakeCommandReference(&words[208])};
    states.Write(SET_PROJ_VIEW, 0, camera, 2);
    states.Write(SET_PS_CONST, PackRegisters(0, 4), &data, 1);
    const uint32_t bulk[4] = {1, 2, MakeCommandReference(&words[224]), 2};
    states.Write(OVERRIDE_DRAW_BULK_INSTANCES, 0, bulk, 4);
    states.DrawIndexed(PRIM_TRIANGLE_STRIP, 0, 0, 6, 0, 4);
    states.Write(SET_DYNAMIC_VERTEX_BUFFER, PackSlotHandle(0, 2));
    states.Draw(PRIM_QUAD_LIST, 0, 16);
    states.End();
    words[224] = data;
    words[227] = MakeCommandReference(&words[240]);
    ok = Save(folder, "states", words, 256, 2) && ok;
    ok = Save(folder, "dump_states", words, 256, 7) && ok;
    ok = SaveFrameNodes(folder, words) && ok;

    UnregisterCommandRegion(region);
    ok = SaveOccluders(folder) && ok;
    ok = SaveDebugVariableTexts(folder) && ok;
    ok = SaveDeclarations(folder) && ok;
    ok = SaveDrawStates(folder) && ok;
    ok = SaveMeshLists(folder) && ok;
    ok = SaveWorldVolumes(folder) && ok;
    return ok ? 0 : 1;
}
