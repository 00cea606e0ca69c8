// Navigation mesh files in the game's text form ("nm_<level>.txt" under data/datafile/nav_mesh/):
//
//   nm_<level>                 a heading: everything before the first double quote is skipped
//   {
//       "x y z"                one quoted vertex a line, three numbers, numbered from 0 in file order
//       ...
//   }                          the vertex list ends at the first lone closing brace
//   {                          the polyhedron list
//       PolyhedronEdges        one block a polyhedron: a keyword, then its body in braces
//       {
//           mask = 5           optional (a polyhedron without one gets 1), quoted or not
//           0 1 2 3            its corners: vertex numbers, quoted or not, in any order
//       }
//   }
//
// "//" starts a comment to the end of the line. The writer makes grids of square cells that share
// their edges, and polygons listed one by one, each with an optional mask.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace navmeshwrite {

using tVertex = std::array<float, 3>;

struct tPolygon {
    std::vector<int32_t> mCorners;  // vertex numbers
    int32_t mMask = -1;             // -1: no mask entry
    bool mQuotedNumbers = false;    // corners and mask written in quotes
};

struct tMesh {
    std::string mHeading = "nm_mesh";
    std::vector<tVertex> mVertices;
    std::vector<tPolygon> mPolygons;
};

// The vertex's number, a new one unless the same point is already in the mesh.
int32_t AddVertex(tMesh& mesh, const tVertex& vertex);
// A polygon of the points in the order given; its number.
int32_t AddPolygon(tMesh& mesh, const std::vector<tVertex>& points, int32_t mask = -1);
// Columns by rows of square cells from (x, z) at height y, the cells sharing their edges; each cell a
// polygon with the mask (-1: none). Cells are numbered row by row from the first corner.
void AddGrid(tMesh& mesh, float x, float z, float y, float cell, int32_t columns, int32_t rows, int32_t mask = -1);

std::string MeshText(const tMesh& mesh);
bool WriteMesh(const std::string& path, const tMesh& mesh);

// The main-menu level's mesh: a grid of 2-metre cells over its floor, from -10 to 10 in x and z.
constexpr const char* SAMPLE_FILE_NAME = "nm_main_menu.txt";
tMesh MakeSampleMesh();
// The hotel battle's level: the same grid under the battle's frame, for its path display.
constexpr const char* SAMPLE_BATTLE_FILE_NAME = "nm_south_plaza.txt";
tMesh MakeSampleBattleMesh();
// The safe house (SAFEHOUSE): the sample floor's grid under its own name, so that the hero walks there
// to the way back.
constexpr const char* SAMPLE_SAFEHOUSE_FILE_NAME = "nm_safehouse.txt";
tMesh MakeSampleSafehouseMesh();
// Writes the sample meshes into the folder; false when it cannot.
bool WriteSampleMesh(const std::string& folder);

}  // namespace navmeshwrite
