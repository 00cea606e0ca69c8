// Fuzz target of the navigation mesh loader and the battle link file reader; the first byte picks
// the reader (even: the mesh, odd: the link file). The rest as a level's mesh file, then point,
// nearest, line and portal searches over whatever loaded: what loads must keep the mesh's own limits,
// and a search never leaves the mesh's tables. Or the rest as a link file over a battle of as many
// nodes as the first byte says: every pair handed on names two different nodes of the battle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/nodelinks.h"

namespace {

using fuzzsupport::Check;

void Search(const cNavMesh& mesh) {
    const int32_t count = mesh.GetNumPolyhedra();
    const COORD3 probes[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f}, {-3.0f, 2.0f, 7.0f}, {50.0f, -1.0f, -20.0f}};
    for (const COORD3& point : probes) {
        const int32_t found = mesh.FindPolyhedron(point, 0xFF, false, cNavMesh::ANY_HEIGHT);
        Check(found >= -1 && found < count);
        const int32_t rated = mesh.FindPolyhedron(point, 0xFF, true, cNavMesh::ANY_HEIGHT);
        Check(rated >= -1 && rated < count);
        COORD3 nearest;
        const int32_t near = mesh.FindNearestPolyhedron(point, 0xFF, &nearest, 1.0f);
        Check(near >= -1 && near < count);
    }
    // From the first few polyhedra towards the probes and each other's centroids.
    for (int32_t i = 0; i < count && i < 8; ++i) {
        const cNavPolyhedron* p = mesh.GetPolyhedron(i);
        Check(p != nullptr && p->GetIndex() == i);
        for (int32_t l = 0; l < p->GetNumNeighbours(); ++l) {
            const cPathNode* neighbour = p->GetNeighbour(l);
            Check(neighbour == nullptr || (neighbour->GetIndex() >= 0 && neighbour->GetIndex() < count));
        }
        (void)p->IsBlocked();
        (void)mesh.GetPolyhedronNormal(i);
        for (const COORD3& point : probes) {
            int32_t last = -2;
            bool blocked = false;
            COORD3 exit;
            mesh.TraceLine(i, p->GetPosition(), -1, point, 0.1f, 0xFF, &last, &blocked, &exit);
            Check(last >= 0 && last < count);
            COORD3 crossing, normal;
            int32_t neighbour = -2;
            if (mesh.FindPortalCrossing(i, -1, p->GetPosition(), point, &crossing, &normal, &neighbour))
                Check(neighbour >= -1 && neighbour < count);
        }
    }
    Check(mesh.GetNumVertices() <= cNavMesh::MAX_VERTICES && count <= cNavMesh::MAX_POLYHEDRA &&
          mesh.GetNumLinks() <= cNavMesh::MAX_LINKS && mesh.GetNumCorners() <= cNavMesh::MAX_CORNERS &&
          mesh.GetNumIndexNodes() <= tPolyhedronIndex::MAX_NUM_NODES);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        fuzzsupport::QuietStart();
        started = true;
    }
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    ++data;
    --size;
    if ((pick & 1) != 0) {
        const int32_t items = pick >> 1;
        const std::vector<char> links = fuzzsupport::TerminatedText(data, size);
        int32_t seen = 0;
        struct tCheck {
            int32_t mItems;
            int32_t* mSeen;
        } check{items, &seen};
        const int32_t handed = ReadNodeLinkPairs(
            links.data(), items,
            [](void* context, int32_t from, int32_t to) {
                const auto* c = static_cast<const tCheck*>(context);
                Check(from >= 0 && to >= 0 && from < c->mItems && to < c->mItems && from != to);
                ++*c->mSeen;
            },
            &check);
        Check(handed == seen);
        return 0;
    }
    static std::unique_ptr<cNavMesh> mesh = std::make_unique<cNavMesh>();
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    mesh->LoadFromText("data/datafile/nav_mesh/nm_fuzz.txt", text.data());
    Search(*mesh);
    return 0;
}
