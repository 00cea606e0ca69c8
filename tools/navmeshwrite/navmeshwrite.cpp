// The navigation mesh writer: grids and listed polygons into the game's mesh text.
#include "tools/navmeshwrite/navmeshwrite.h"

#include <cstdio>
#include <fstream>

namespace navmeshwrite {

namespace {
// Nine significant digits give back the same float when the text is read.
std::string Number(float value) {
    // The longest finite results, such as -1.17549435e-38, take 15 characters, so the buffer never
    // cuts one short.
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}
}  // namespace

// Searches every vertex so far and compares the floats exactly, so two points a rounding error
// apart stay two vertices. Vertices are only ever appended, which keeps numbers already handed out
// valid.
int32_t AddVertex(tMesh& mesh, const tVertex& vertex) {
    for (size_t i = 0; i < mesh.mVertices.size(); ++i)
        if (mesh.mVertices[i] == vertex) return static_cast<int32_t>(i);
    mesh.mVertices.push_back(vertex);
    return static_cast<int32_t>(mesh.mVertices.size() - 1);
}

// Corners go through AddVertex, so a polygon touching an earlier one reuses its vertex numbers.
int32_t AddPolygon(tMesh& mesh, const std::vector<tVertex>& points, int32_t mask) {
    tPolygon polygon;
    polygon.mMask = mask;
    for (const tVertex& point : points) polygon.mCorners.push_back(AddVertex(mesh, point));
    mesh.mPolygons.push_back(polygon);
    return static_cast<int32_t>(mesh.mPolygons.size() - 1);
}

void AddGrid(tMesh& mesh, float x, float z, float y, float cell, int32_t columns, int32_t rows, int32_t mask) {
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            // Corners are computed from the column and row, not summed up cell by cell, so
            // rounding errors do not pile up. Neighbours share vertices because one cell's x0 +
            // cell equals the next one's x0: from -10 with cells of 2, column 0 ends at -8, where
            // column 1 starts.
            const float x0 = x + cell * static_cast<float>(column), z0 = z + cell * static_cast<float>(row);
            AddPolygon(mesh, {{x0, y, z0}, {x0 + cell, y, z0}, {x0 + cell, y, z0 + cell}, {x0, y, z0 + cell}}, mask);
        }
}

// The vertices must come out in list order, as the corner numbers in the second list are positions
// in the first.
std::string MeshText(const tMesh& mesh) {
    std::string text = mesh.mHeading + "\n{\n";
    for (const tVertex& v : mesh.mVertices)
        text += "\t\"" + Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + "\"\n";
    text += "}\n{\n";
    for (const tPolygon& polygon : mesh.mPolygons) {
        const std::string quote = polygon.mQuotedNumbers ? "\"" : "";
        text += "\tPolyhedronEdges\n\t{\n";
        // Any negative mask leaves the entry out; 0 is written.
        if (polygon.mMask >= 0) text += "\t\tmask = " + quote + std::to_string(polygon.mMask) + quote + "\n";
        text += "\t\t";
        for (size_t k = 0; k < polygon.mCorners.size(); ++k)
            text += (k > 0 ? " " : "") + quote + std::to_string(polygon.mCorners[k]) + quote;
        text += "\n\t}\n";
    }
    text += "}\n";
    return text;
}

bool WriteMesh(const std::string& path, const tMesh& mesh) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string text = MeshText(mesh);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}

tMesh MakeSampleMesh() {
    tMesh mesh;
    mesh.mHeading = "nm_main_menu";
    // Ten cells of 2 from -10 end at 10: 100 polygons over 11 by 11, that is 121, shared vertices.
    AddGrid(mesh, -10.0f, -10.0f, 0.0f, 2.0f, 10, 10);
    return mesh;
}

tMesh MakeSampleBattleMesh() {
    tMesh mesh;
    mesh.mHeading = "nm_south_plaza";
    AddGrid(mesh, -10.0f, -10.0f, 0.0f, 2.0f, 10, 10);
    return mesh;
}

tMesh MakeSampleSafehouseMesh() {
    tMesh mesh;
    mesh.mHeading = "nm_safehouse";
    AddGrid(mesh, -10.0f, -10.0f, 0.0f, 2.0f, 10, 10);
    return mesh;
}

// Stops at the first file that fails; the ones written before it stay in the folder.
bool WriteSampleMesh(const std::string& folder) {
    return WriteMesh(folder + "/" + SAMPLE_FILE_NAME, MakeSampleMesh()) &&
           WriteMesh(folder + "/" + SAMPLE_BATTLE_FILE_NAME, MakeSampleBattleMesh()) &&
           WriteMesh(folder + "/" + SAMPLE_SAFEHOUSE_FILE_NAME, MakeSampleSafehouseMesh());
}

}  // namespace navmeshwrite
