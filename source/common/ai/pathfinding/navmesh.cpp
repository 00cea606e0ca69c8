// The navigation mesh: the level file's reader (the one place its text is checked), the polyhedra,
// their links and the two builds of the quadtree, and the searches over them.
#include "source/common/ai/pathfinding/navmesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/textscan.h"
#include "library/systemlib/common/timer.h"

namespace {

constexpr const char* LOG_LOAD_FAILED = "[cNavMesh::LoadFrom] Failed to load %s\n";
// The precision pair prints a token by pointer and length, so the token needs no terminator of its
// own; the length argument has to be an int.
constexpr const char* LOG_MALFORMED = "[cNavMesh::LoadFrom] %s: %s at \"%.*s\"; the navigation mesh stays empty\n";
constexpr const char* LOG_OUT_OF_ROOM = "[cNavMesh::Push] out of room\n";
constexpr const char* LOG_OUT_OF_NODES = "[cNavMesh::RegisterPolyhedron] out of nodes\n";
constexpr const char* LOG_OUT_OF_LINKS =
    "[cNavMesh::BuildLinks] out of links: polyhedron %d and the later ones keep none\n";
constexpr const char* LOG_INDEX_FULL = "[cNavMesh::RebuildIndex] index node %d keeps %d of %d polyhedra\n";
constexpr const char* LOG_NO_INDEX_NODE = "[cNavMesh::RebuildIndex] no index node is left for %d polyhedra\n";
constexpr const char* LOG_REBUILD = "Rebuild navmesh index took:%.3f seconds\n";
constexpr const char* LOG_SIZE = "[cNPCAI::cNPCAI] Size of navigation mesh : %3.2fKB ( %dB )\n";
constexpr const char* LOG_NODE_SIZE = "[cNPCAI::cNPCAI] navigation mesh index nodes : %3.2fKB ( %dB ) times %01d\n";

// A coordinate farther out than any level reaches: sums and products of such numbers stay finite.
constexpr float MAX_COORDINATE = 1.0e6f;
// The longest number a vertex or corner token may hold.
constexpr int32_t MAX_NUMBER_TEXT = 127;
// A squared length of 1e-20 is a length of 1e-10. HasArea uses it to tell corners that coincide,
// GetPolyhedronNormal to skip edges that have no direction.
constexpr float MIN_EDGE_LENGTH_SQUARED = 1e-20f;
// Some corner of a block must stand at least this far (a millimetre, squared) off the line of the others.
constexpr float MIN_OFF_LINE_SQUARED = 1e-6f;
// CollectNeighbours grows its list by doubling, 4 to 8 to 16, so this must stay above zero.
constexpr int32_t FIRST_LINK_CAPACITY = 4;
// The debug drawing's reach: outlines and links within 40 units, labels within 10.
constexpr float DEBUG_OUTLINE_RANGE = 40.0f;
constexpr float DEBUG_LABEL_RANGE = 10.0f;
constexpr float DEBUG_TEXT[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float DEBUG_OUTLINE[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float DEBUG_BLOCKED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float DEBUG_LINK[4] = {0.0f, 0.5f, 1.0f, 1.0f};
// Lines and arrows are lifted by this much so that they do not coincide with the surface they
// trace.
constexpr float DEBUG_RAISE = 0.05f;

// The angle is measured from +z towards +x, within -pi to pi: +z gives 0, +x gives pi/2, -x gives
// -pi/2. The corner order, and with it the direction of EdgeNormal and of the polyhedron normals,
// follows from this choice.
float Heading(const COORD3& v) { return std::atan2(v.x, v.z); }

// Boxes that merely touch count as overlapping. Two neighbours that share one edge may have boxes
// with nothing but that edge in common, and a strict test would lose their link.
bool BoxesOverlap(const cNavPolyhedron& a, const cNavPolyhedron& b) {
    return !(a.mBoxMax.x < b.mBoxMin.x || b.mBoxMax.x < a.mBoxMin.x || a.mBoxMax.y < b.mBoxMin.y ||
             b.mBoxMax.y < a.mBoxMin.y || a.mBoxMax.z < b.mBoxMin.z || b.mBoxMax.z < a.mBoxMin.z);
}

// The bounds are inclusive, so a point on the border of two blocks lies within both boxes.
bool WithinBoxXZ(const cNavPolyhedron& p, const COORD3& point) {
    return point.x >= p.mBoxMin.x && point.x <= p.mBoxMax.x && point.z >= p.mBoxMin.z && point.z <= p.mBoxMax.z;
}

// A quick refusal before the costlier polygon test. The height range includes the margin that Push
// adds.
bool WithinBox(const cNavPolyhedron& p, const COORD3& point) {
    return WithinBoxXZ(p, point) && point.y >= p.mBoxMin.y && point.y <= p.mBoxMax.y;
}

// The ground-plane segments a0-a1 and b0-b1 cross, parameters within 0 to 1 inclusive; the point on a.
bool GroundSegmentsCross(const COORD3& a0, const COORD3& a1, const COORD3& b0, const COORD3& b1, COORD3* point) {
    // The 2D routine works in x and y, so z travels in the y slot and is moved back below. The
    // point returned has height 0; GetExitPoint works out the real height itself.
    COORD3 crossing;
    const int result = IntersectSegments2D(COORD3(a0.x, a0.z, 0.0f), COORD3(a1.x, a1.z, 0.0f), COORD3(b0.x, b0.z, 0.0f),
                                           COORD3(b1.x, b1.z, 0.0f), &crossing);
    // Any other outcome counts as no crossing.
    if (result != SEGMENTS_INTERSECT) return false;
    if (point != nullptr) *point = COORD3(crossing.x, 0.0f, crossing.y);
    return true;
}

// The edge's horizontal normal, pointing out of a polygon whose corners run in ascending heading.
COORD3 EdgeNormal(const COORD3& edge) { return COORD3(-edge.z, 0.0f, edge.x); }

}  // namespace

// ---- Polyhedra ----

cPathNode* cNavPolyhedron::GetNeighbour(int32_t i) const {
    // A polyhedron outside a mesh has no link table to look in, so it has no neighbours. Null also
    // answers an index out of range and a link that leads nowhere, so a caller can loop over
    // indices and skip the nulls.
    if (mMesh == nullptr || i < 0 || i >= mNumLinks) return nullptr;
    const tNavLink* link = mMesh->GetLink(*this, i);
    if (link == nullptr || link->mNeighbour == cNavMesh::NO_POLYHEDRON) return nullptr;
    return const_cast<cNavPolyhedron*>(mMesh->GetPolyhedron(link->mNeighbour));
}

// Two independent reasons block a polyhedron: the bit in its mask, or a slope that Push found too
// steep. The slope counts only for a polyhedron that belongs to a mesh.
bool cNavPolyhedron::IsBlocked() const {
    return (mMask & BLOCKED_MASK_BIT) != 0 || (mMesh != nullptr && mSteep);
}

// The index is the distance from the start of the mesh's array, so it is meaningful only for an
// element of that array and not for a copy held elsewhere.
int32_t cNavPolyhedron::GetIndex() const {
    return mMesh != nullptr ? static_cast<int32_t>(this - mMesh->mPolyhedra) : cNavMesh::NO_POLYHEDRON;
}

// Bit 0 of the result is the x side and bit 1 the z side; height plays no part. With a split at x
// 10, z 20, the point (12, 5) falls in quadrant 1 and the point (10, 20) in quadrant 3.
int32_t NavMeshQuadrant(const COORD3& split, float x, float z) {
    // Equal to the split counts as beyond it.
    return (split.x > x ? 0 : 1) + (split.z > z ? 0 : 2);
}

// Testing four corners is enough: each quadrant is unbounded outwards, so a box that reaches into
// it has a corner there. With the split at the origin, a box from x -1 to 1 and z 2 to 3 overlaps
// quadrants 2 and 3. The builds and the searches must share this rule, or a search would walk past
// a polyhedron filed elsewhere.
bool NavMeshBoxOverlapsQuadrant(const COORD3& split, const COORD3& boxMin, const COORD3& boxMax, int32_t quadrant) {
    return NavMeshQuadrant(split, boxMin.x, boxMin.z) == quadrant ||
           NavMeshQuadrant(split, boxMax.x, boxMin.z) == quadrant ||
           NavMeshQuadrant(split, boxMin.x, boxMax.z) == quadrant ||
           NavMeshQuadrant(split, boxMax.x, boxMax.z) == quadrant;
}

// ---- The store ----

cNavMesh::cNavMesh() {
    for (COORD3& vertex : mVertices) vertex = COORD3(0.0f, 0.0f, 0.0f);
    // The back pointer is set once for the whole array; neither ResetStore nor Push touches it
    // afterwards.
    for (cNavPolyhedron& polyhedron : mPolyhedra) polyhedron.mMesh = this;
    Clear();
}

// Only the counts and the index are reset. Old vertices, polyhedra and links stay in their arrays
// but are out of reach, since the accessors check against the counts.
void cNavMesh::ResetStore() {
    mNumVertices = 0;
    mNumPolyhedra = 0;
    mNumLinks = 0;
    mNumCorners = 0;
    mLoggedLinksFull = false;
    // Node 0 is the root and is in use from the start, so the first split takes its children from
    // node 1 on.
    mPolyhedronIndex.mNextAvailableNode = 1;
    for (tPolyhedronIndex::tNode& node : mPolyhedronIndex.mNodes) {
        node.mCount = 0;
        node.mSplit = COORD3(0.0f, 0.0f, 0.0f);
        // A child of -1 means there is none.
        for (int32_t& child : node.mChildren) child = -1;
    }
}

// The sizes are those of the types, fixed at build time, so the figures are the same however many
// polyhedra are loaded.
void cNavMesh::LogStoreSize() const {
    if (gFinal) return;
    const int32_t bytes = static_cast<int32_t>(sizeof(cNavMesh));
    const int32_t nodeBytes = static_cast<int32_t>(sizeof(tPolyhedronIndex::tNode));
    dbPrintf(LOG_SIZE, static_cast<double>(bytes) / 1024.0, bytes);
    dbPrintf(LOG_NODE_SIZE, static_cast<double>(nodeBytes) / 1024.0, nodeBytes, tPolyhedronIndex::MAX_NUM_NODES);
}

// LoadFromText calls ResetStore rather than this, so that a load through LoadFrom logs the sizes
// once.
void cNavMesh::Clear() {
    ResetStore();
    LogStoreSize();
}

// The check is against the number in use, not the array's capacity, so an index kept from a larger
// mesh gives null.
cNavPolyhedron* cNavMesh::GetPolyhedron(int32_t i) { return i >= 0 && i < mNumPolyhedra ? &mPolyhedra[i] : nullptr; }

const cNavPolyhedron* cNavMesh::GetPolyhedron(int32_t i) const {
    return i >= 0 && i < mNumPolyhedra ? &mPolyhedra[i] : nullptr;
}

// An index out of range gives the origin, which cannot be told from a real corner there; callers
// must stay below mNumCorners.
COORD3 cNavMesh::GetCorner(const cNavPolyhedron& polyhedron, int32_t k) const {
    if (k < 0 || k >= polyhedron.mNumCorners) return COORD3(0.0f, 0.0f, 0.0f);
    return GetVertex(mCorners[polyhedron.mFirstCorner + k]);
}

// Both the polyhedron's own count and the filled part of the table are checked. A range that
// reaches beyond the table gives null, at which the searches stop their loops.
const tNavLink* cNavMesh::GetLink(const cNavPolyhedron& polyhedron, int32_t i) const {
    if (i < 0 || i >= polyhedron.mNumLinks) return nullptr;
    const int32_t at = polyhedron.mFirstLink + i;
    return at >= 0 && at < mNumLinks ? &mLinks[at] : nullptr;
}

// ---- Loading ----

// The reader over the file's tokens. Every check of the file's text is here: what passes can be stored
// as it is.
struct cNavMesh::tParser {
    const char* mPath = "";
    const char* mCursor = nullptr;
    const char* mToken = "";
    int32_t mLength = 0;
    const char* mError = nullptr;

    // A length of zero is the sign for the end of the text; the skipping loops of LoadFromText
    // test mLength directly to tell the end from an unwanted token.
    bool Next() {
        mCursor = NextToken(mCursor, &mToken, &mLength);
        return mLength > 0;
    }
    bool Is(const char* literal) const { return CompareToken(mToken, mLength, literal) == 0; }
    // Returns false so that a caller can record the error and clear its own flag in one
    // assignment. The pointer is kept, not the text, so pass literals.
    bool Fail(const char* error) {
        mError = error;
        return false;
    }
    // The token without its quotes, into a terminated buffer; false when it is too long for a number.
    bool Inner(char (&buffer)[MAX_NUMBER_TEXT + 1]) const {
        // A closing quote is removed only after an opening one, and its absence is accepted. A
        // lone quote becomes an empty string, which both number readers then refuse.
        const char* start = mToken;
        int32_t length = mLength;
        if (length > 0 && start[0] == '"') {
            ++start;
            --length;
            if (length > 0 && start[length - 1] == '"') --length;
        }
        if (length > MAX_NUMBER_TEXT) return false;
        // The copy exists for its terminator: strtof and the digit loop run until they meet a
        // character that does not belong, and must not run on into the next token.
        std::memcpy(buffer, start, static_cast<size_t>(length));
        buffer[length] = '\0';
        return true;
    }
    // Three finite numbers within the level's reach, separated by blanks, and nothing else.
    bool Vertex(COORD3& out) const {
        char buffer[MAX_NUMBER_TEXT + 1];
        if (!Inner(buffer)) return false;
        const char* at = buffer;
        float values[3];
        for (float& value : values) {
            char* end = nullptr;
            value = std::strtof(at, &end);
            // The first test catches text that is no number. The second is needed because strtof
            // also accepts the words for infinity and not-a-number, and the third keeps later sums
            // and products finite.
            if (end == at || !std::isfinite(value) || std::fabs(value) > MAX_COORDINATE) return false;
            at = end;
        }
        // A fourth number or stray text after the third refuses the whole vertex.
        if (*SkipWhitespace(at) != '\0') return false;
        // Written only on success, so a refused token leaves the caller's vertex slot as it was.
        out = COORD3(values[0], values[1], values[2]);
        return true;
    }
    // A decimal number of digits only, at most the limit.
    bool Decimal(int32_t limit, int32_t& out) const {
        char buffer[MAX_NUMBER_TEXT + 1];
        if (!Inner(buffer)) return false;
        const char* at = SkipWhitespace(buffer);
        // The value is compared with the limit after every digit, so it can never grow past ten
        // times the limit plus nine. With a limit of 255, "256" goes 2, 25, 256 and is refused at
        // the last digit; "007" is read as 7.
        int64_t value = 0;
        int32_t digits = 0;
        for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
            value = value * 10 + (*at - '0');
            if (value > limit) return false;
        }
        // A sign is not a digit, so "-1" fails here with no digits read.
        if (digits == 0 || *SkipWhitespace(at) != '\0') return false;
        out = static_cast<int32_t>(value);
        return true;
    }
};

namespace {
// Some corner stands off the line through the first corner and the one farthest from it: the block then
// has a plane and a normal, whatever order its corners come in. An upright block is a wall, not a fault.
bool HasArea(const COORD3* vertices, const int16_t* corners, int32_t count) {
    // Needs at least one corner; the caller has already refused blocks of fewer than three.
    const COORD3& first = vertices[corners[0]];
    int32_t far = 0;
    float farthest = 0.0f;
    for (int32_t k = 1; k < count; ++k) {
        const float squared = (vertices[corners[k]] - first).LengthSquared();
        if (squared > farthest) {
            farthest = squared;
            far = k;
        }
    }
    // Every corner coincides with the first, so there is no line to measure from.
    if (!(farthest > MIN_EDGE_LENGTH_SQUARED)) return false;
    const COORD3 line = vertices[corners[far]] - first;
    for (int32_t k = 1; k < count; ++k) {
        const COORD3 d = vertices[corners[k]] - first;
        // Take the first corner at the origin and the farthest at (10, 0, 0). A corner at (5, 0,
        // 0.01) gives a cross product of length 0.1, squared 0.01, above the limit of 1e-6 times
        // 100, so the block has area. At 0.0005 off the line the square is 0.000025 and the corner
        // does not count.
        const COORD3 cross(line.y * d.z - line.z * d.y, line.z * d.x - line.x * d.z, line.x * d.y - line.y * d.x);
        // The cross product's length is the line's length times the corner's distance off it.
        if (cross.LengthSquared() > MIN_OFF_LINE_SQUARED * farthest) return true;
    }
    return false;
}
}  // namespace

void cNavMesh::LoadFrom(const char* path) {
    // The old mesh is dropped before the file is looked for, so a failed load leaves an empty mesh
    // and not the previous level's.
    Clear();
    // A null pointer must not reach the %s of the log, so an empty name stands in for it.
    const char* name = path != nullptr ? path : "";
    char* text = nullptr;
    if (path != nullptr && cDataFileManager::HasInstance() && cDataFileManager::Instance()->FileExists(path))
        text = cDataFileManager::Instance()->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) {
        dbLog(LOG_LOAD_FAILED, name);
        return;
    }
    LoadFromText(name, text);
    // The text is released only now because the parse prints the offending token when it fails.
    operator delete[](text);
}

// Reads vertices up to the first closing brace, skips to the next opening brace, then reads blocks
// of the form word, brace, entries, brace until a closing brace ends the list. A malformed token
// anywhere empties the store again, while running out of room keeps what was added. Links and the
// final index are built once all polyhedra are in.
void cNavMesh::LoadFromText(const char* path, const char* text) {
    ResetStore();
    tParser parser;
    parser.mPath = path != nullptr ? path : "";
    // Everything before the first quote is a heading.
    const char* first = text != nullptr ? std::strchr(text, '"') : nullptr;
    parser.mCursor = first;
    bool ok = first != nullptr || parser.Fail("no vertex list");
    // The vertices, up to a closing brace.
    while (ok) {
        if (!parser.Next()) {
            ok = parser.Fail("the text ends inside the vertex list");
        } else if (parser.Is("}")) {
            // The brace is looked for before the capacity test, so a list of exactly MAX_VERTICES
            // vertices is still accepted.
            break;
        } else if (mNumVertices >= MAX_VERTICES) {
            // The limits in these messages are plain text and do not follow the constants.
            ok = parser.Fail("more than 4000 vertices");
        } else if (!parser.Vertex(mVertices[mNumVertices])) {
            ok = parser.Fail("a vertex that is not three numbers");
        } else {
            ++mNumVertices;
        }
    }
    // Whatever stands before the polyhedron list's opening brace.
    while (ok && !(parser.Next() && parser.Is("{")))
        if (parser.mLength == 0) ok = parser.Fail("no polyhedron list");
    int16_t corners[MAX_BLOCK_CORNERS];
    float headings[MAX_BLOCK_CORNERS];
    // Turns false at the first polyhedron that Push refuses, which is not an error of the file.
    bool pushing = true;
    while (ok) {
        if (!parser.Next()) {
            ok = parser.Fail("the text ends inside the polyhedron list");
            break;
        }
        if (parser.Is("}")) break;
        // The block's keyword: any word is taken, the level files hold only PolyhedronEdges blocks.
        while (ok && !(parser.Next() && parser.Is("{")))
            if (parser.mLength == 0) ok = parser.Fail("the text ends before a block's body");
        // A block without a mask entry belongs to bit 0. A mask of 0 is accepted too, but such a
        // polyhedron shares no bit with any search mask, so the searches pass over it.
        uint8_t mask = 1;
        int32_t count = 0;
        while (ok) {
            if (!parser.Next()) {
                ok = parser.Fail("the text ends inside a block");
            } else if (parser.Is("}")) {
                break;
            } else if (parser.Is(MASK_KEYWORD)) {
                int32_t value = 0;
                // The separator, then the value.
                if (!parser.Next() || !parser.Next())
                    ok = parser.Fail("the text ends inside a mask entry");
                else if (!parser.Decimal(0xFF, value))
                    ok = parser.Fail("a mask that is not a number from 0 to 255");
                else
                    mask = static_cast<uint8_t>(value);
            } else {
                int32_t vertex = 0;
                // The first part only bounds the number; the second is the real rule. All vertices
                // have been read by now, so a corner can be checked against the final count at
                // once, and the narrowing to 16 bits below happens only for a vertex that exists.
                if (!parser.Decimal(MAX_VERTICES, vertex) || vertex >= mNumVertices) {
                    ok = parser.Fail("a corner that names no vertex read");
                } else if (std::find(corners, corners + count, static_cast<int16_t>(vertex)) == corners + count) {
                    // A vertex already listed is skipped, so the entries 0 1 1 2 2 0 give the
                    // corners 0, 1, 2 and the limit counts distinct corners only.
                    if (count >= MAX_BLOCK_CORNERS)
                        ok = parser.Fail("a block of more than 512 corners");
                    else
                        corners[count++] = static_cast<int16_t>(vertex);
                }
            }
        }
        // Tested ahead of the general minimum so that an empty block gets its own message. Both
        // tests come before HasArea, which reads the first corner unasked.
        if (ok && count == 0) ok = parser.Fail("a block without corners");
        // A block's normal and its searches need a plane: three corners, not all on one line.
        if (ok && count < 3) ok = parser.Fail("a block of fewer than three corners");
        if (ok && !HasArea(mVertices, corners, count)) ok = parser.Fail("a block whose corners lie on one line");
        // After an error the continue ends the loop, whose condition is the same flag. When only
        // the room has run out, reading goes on, and an error further down still empties the mesh.
        if (!ok || !pushing) continue;
        // Corners in ascending heading around their mean.
        COORD3 centroid(0.0f, 0.0f, 0.0f);
        for (int32_t k = 0; k < count; ++k) centroid += mVertices[corners[k]];
        centroid *= 1.0f / static_cast<float>(count);
        int32_t order[MAX_BLOCK_CORNERS];
        for (int32_t k = 0; k < count; ++k) {
            order[k] = k;
            // The direction is taken from the mean of the corners, seen from above; height does
            // not matter.
            headings[k] = Heading(mVertices[corners[k]] - centroid);
        }
        // The file may list corners in any order. As (x, z) pairs, (0,0) (1,1) (1,0) (0,1) have
        // headings of -135, 45, 135 and -45 degrees and become the ring (0,0) (0,1) (1,1) (1,0).
        // All rings turn the same way, so two neighbours run along their shared edge in opposite
        // directions, which CollectNeighbours relies on.
        std::stable_sort(order, order + count, [&](int32_t a, int32_t b) { return headings[a] < headings[b]; });
        int16_t sorted[MAX_BLOCK_CORNERS];
        for (int32_t k = 0; k < count; ++k) sorted[k] = corners[order[k]];
        // After the first refusal the rest of the file is read but no longer added.
        pushing = Push(sorted, count, nullptr, 0, mask);
    }
    if (!ok) {
        // At most 32 characters of the token are quoted, so an unclosed quote cannot flood the
        // log.
        const int32_t shown = std::min(parser.mLength, 32);
        dbLog(LOG_MALFORMED, parser.mPath, parser.mError, shown, parser.mToken);
        ResetStore();
        return;
    }
    // The links come first because they are looked up through the provisional tree that Push
    // filled. RebuildIndex discards that tree, and the final one may leave polyhedra out when it
    // runs short of nodes, which would cost them their links.
    BuildLinks();
    RebuildIndex();
}

// All room and corner checks come before the first write, so a refusal by them leaves the store
// unchanged. The corners must already run in ascending heading; they are stored in the order
// given. The links may be null when their number is zero.
bool cNavMesh::Push(const int16_t* corners, int32_t numCorners, const tNavLink* links, int32_t numLinks, uint8_t mask) {
    if (mNumPolyhedra >= MAX_POLYHEDRA || numLinks < 0 || mNumLinks + numLinks > MAX_LINKS || numCorners < 0 ||
        mNumCorners + numCorners > MAX_CORNERS) {
        dbLog("%s", LOG_OUT_OF_ROOM);
        return false;
    }
    for (int32_t k = 0; k < numCorners; ++k)
        if (corners[k] < 0 || corners[k] >= mNumVertices) {
            dbLog("%s", LOG_OUT_OF_ROOM);
            return false;
        }
    cNavPolyhedron& polyhedron = mPolyhedra[mNumPolyhedra];
    polyhedron.mCentroid = COORD3(0.0f, 0.0f, 0.0f);
    for (int32_t k = 0; k < numCorners; ++k) polyhedron.mCentroid += mVertices[corners[k]];
    // Without corners the centroid stays at the origin, and the division by zero is avoided.
    if (numCorners > 0) polyhedron.mCentroid *= 1.0f / static_cast<float>(numCorners);
    polyhedron.mBoxMin = polyhedron.mBoxMax = COORD3(0.0f, 0.0f, 0.0f);
    if (numCorners >= 2) {
        polyhedron.mBoxMin = polyhedron.mBoxMax = mVertices[corners[0]];
        // The margin is vertical only. It gives a level block a box with some height; with a flat
        // box, WithinBox would admit just the points at exactly the floor's level.
        const COORD3 margin(0.0f, BOX_HEIGHT_MARGIN, 0.0f);
        for (int32_t k = 1; k < numCorners; ++k) {
            const COORD3& corner = mVertices[corners[k]];
            ComponentMin(polyhedron.mBoxMin, polyhedron.mBoxMin, corner - margin);
            ComponentMax(polyhedron.mBoxMax, polyhedron.mBoxMax, corner + margin);
        }
    }
    // Corners and links live in tables shared by all polyhedra; each polyhedron holds only the
    // start and length of its own stretch.
    polyhedron.mFirstCorner = mNumCorners;
    polyhedron.mNumCorners = static_cast<uint16_t>(numCorners);
    polyhedron.mFirstLink = mNumLinks;
    polyhedron.mNumLinks = static_cast<uint16_t>(numLinks);
    polyhedron.mMask = mask;
    std::memcpy(&mCorners[mNumCorners], corners, sizeof(int16_t) * static_cast<size_t>(numCorners));
    if (numLinks > 0) std::memcpy(&mLinks[mNumLinks], links, sizeof(tNavLink) * static_cast<size_t>(numLinks));
    mNumCorners = static_cast<int16_t>(mNumCorners + numCorners);
    mNumLinks = static_cast<int16_t>(mNumLinks + numLinks);
    // Counted before the slope is computed, because GetPolyhedronNormal goes through
    // GetPolyhedron, which gives null for an index not yet below the count; the answer would then
    // be straight up for every slope. The corners must be in the table by now as well.
    const int32_t index = mNumPolyhedra++;
    // The path finder asks every neighbour it reaches whether it is blocked: its slope is worked out once.
    polyhedron.mSteep = GetPolyhedronNormal(index).y < cNavPolyhedron::MIN_WALKABLE_NORMAL_Y;
    // A false result here means the tree ran out of nodes. The polyhedron itself is stored and
    // counted, so it still takes part in BuildLinks and RebuildIndex.
    return RegisterPolyhedron(index, 0);
}

// ---- The provisional index, while loading ----

bool cNavMesh::RegisterPolyhedron(int32_t polyhedron, int32_t n) {
    tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[n];
    const cNavPolyhedron& p = mPolyhedra[polyhedron];
    // A node's own list is filled first, even after the node has split, so polyhedra are found at
    // inner nodes as well as at leaves. A search has to look at every node on its way down.
    if (node.mCount < tPolyhedronIndex::MAX_POLYHEDRA_PER_NODE) {
        node.mPolyhedra[node.mCount++] = polyhedron;
        return true;
    }
    // The list is full and children exist, so the polyhedron goes into each quadrant its box
    // overlaps and may be listed several times. If one child fails, the children before it keep
    // their entry.
    if (node.mChildren[0] != -1) {
        for (int32_t q = 0; q < 4; ++q)
            if (NavMeshBoxOverlapsQuadrant(node.mSplit, p.mBoxMin, p.mBoxMax, q) &&
                !RegisterPolyhedron(polyhedron, node.mChildren[q]))
                return false;
        return true;
    }
    // A split needs four nodes at once. The test comes before anything is changed, so a failure
    // leaves this node's list intact.
    if (mPolyhedronIndex.mNextAvailableNode + 4 > tPolyhedronIndex::MAX_NUM_NODES) {
        dbLog("%s", LOG_OUT_OF_NODES);
        return false;
    }
    for (int32_t q = 0; q < 4; ++q) {
        dbAssert(mPolyhedronIndex.mNextAvailableNode != tPolyhedronIndex::MAX_NUM_NODES);
        const int32_t child = mPolyhedronIndex.mNextAvailableNode++;
        tPolyhedronIndex::tNode& made = mPolyhedronIndex.mNodes[child];
        made.mCount = 0;
        made.mSplit = COORD3(0.0f, 0.0f, 0.0f);
        for (int32_t& grandChild : made.mChildren) grandChild = -1;
        node.mChildren[q] = child;
    }
    // This point is reached only with a full list, so exactly FULL entries can be copied and
    // sorted.
    constexpr int32_t FULL = tPolyhedronIndex::MAX_POLYHEDRA_PER_NODE;
    int32_t byX[FULL], byZ[FULL];
    std::memcpy(byX, node.mPolyhedra, sizeof(byX));
    std::memcpy(byZ, node.mPolyhedra, sizeof(byZ));
    std::stable_sort(byX, byX + FULL,
                     [&](int32_t a, int32_t b) { return mPolyhedra[a].mCentroid.x < mPolyhedra[b].mCentroid.x; });
    std::stable_sort(byZ, byZ + FULL,
                     [&](int32_t a, int32_t b) { return mPolyhedra[a].mCentroid.z < mPolyhedra[b].mCentroid.z; });
    // The split is the median centroid on each axis, taken independently, so it need not be the
    // centroid of any one polyhedron.
    node.mSplit = COORD3(mPolyhedra[byX[FULL / 2]].mCentroid.x, 0.0f, mPolyhedra[byZ[FULL / 2]].mCentroid.z);
    for (int32_t i = 0; i < FULL; ++i) {
        const cNavPolyhedron& listed = mPolyhedra[node.mPolyhedra[i]];
        for (int32_t q = 0; q < 4; ++q)
            if (NavMeshBoxOverlapsQuadrant(node.mSplit, listed.mBoxMin, listed.mBoxMax, q)) {
                tPolyhedronIndex::tNode& child = mPolyhedronIndex.mNodes[node.mChildren[q]];
                // No child can overflow: it starts empty and receives at most the FULL entries of
                // its parent, each once.
                child.mPolyhedra[child.mCount++] = node.mPolyhedra[i];
            }
    }
    // The old entries now live in the children, so the node starts over with the new polyhedron
    // alone and has room again for later ones.
    node.mCount = 1;
    node.mPolyhedra[0] = polyhedron;
    return true;
}

// ---- Links ----

void cNavMesh::CollectNeighbours(int32_t polyhedron, int32_t n, tNavLink*& list, int32_t& count, int32_t& capacity) {
    // Gathers the links of one polyhedron from this node and then from each child whose quadrant
    // its box overlaps. The list, its count and its capacity are references because the list may
    // be replaced while growing, and the caller must free the latest one.
    const tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[n];
    const cNavPolyhedron& p = mPolyhedra[polyhedron];
    for (int32_t i = 0; i < node.mCount; ++i) {
        const int32_t other = node.mPolyhedra[i];
        const cNavPolyhedron& q = mPolyhedra[other];
        // The polyhedron meets itself here too. A ring of three or more distinct corners never
        // holds an edge in both directions, so it gains no link to itself.
        if (!BoxesOverlap(p, q)) continue;
        for (int32_t j = 0; j < q.mNumCorners; ++j) {
            const int16_t a = mCorners[q.mFirstCorner + j];
            const int16_t b = mCorners[q.mFirstCorner + (j + 1) % q.mNumCorners];
            for (int32_t k = 0; k < p.mNumCorners; ++k) {
                const int16_t c = mCorners[p.mFirstCorner + k];
                const int16_t d = mCorners[p.mFirstCorner + (k + 1) % p.mNumCorners];
                // A shared edge runs the opposite way in the other ring: 4 to 7 here matches 7 to
                // 4 there. Vertex numbers are compared, not positions, so two vertices at the same
                // spot do not connect their blocks.
                if (a != d || b != c) continue;
                // A polyhedron listed in several nodes is met more than once. The edge is part of
                // the comparison, so a neighbour that shares two edges still gets two links.
                bool known = false;
                for (int32_t l = 0; l < count && !known; ++l)
                    known = list[l].mNeighbour == other && list[l].mEdgeStart == c && list[l].mEdgeEnd == d;
                if (known) continue;
                if (count == capacity) {
                    tNavLink* grown = new (std::nothrow) tNavLink[static_cast<size_t>(capacity) * 2];
                    // The links gathered so far stay valid and in the caller's list; the rest are
                    // missing.
                    if (grown == nullptr) return;
                    std::copy(list, list + count, grown);
                    delete[] list;
                    list = grown;
                    capacity *= 2;
                }
                // The edge is kept in this polyhedron's own direction, so EdgeNormal of a link
                // points out of the polyhedron that owns it.
                list[count++] = tNavLink{static_cast<int16_t>(other), c, d};
            }
        }
    }
    for (int32_t q = 0; q < 4; ++q)
        if (node.mChildren[q] != -1 && NavMeshBoxOverlapsQuadrant(node.mSplit, p.mBoxMin, p.mBoxMax, q))
            CollectNeighbours(polyhedron, node.mChildren[q], list, count, capacity);
}

void cNavMesh::BuildLinks() {
    // Links handed to Push are dropped here; the table is filled again from the shared edges
    // alone.
    mNumLinks = 0;
    int32_t capacity = FIRST_LINK_CAPACITY;
    tNavLink* list = new (std::nothrow) tNavLink[static_cast<size_t>(capacity)];
    bool full = list == nullptr;
    for (int32_t i = 0; i < mNumPolyhedra; ++i) {
        cNavPolyhedron& p = mPolyhedra[i];
        // Set even for a polyhedron that ends up without links, so that its stretch is an empty
        // one within the table and not a stale one.
        p.mFirstLink = mNumLinks;
        p.mNumLinks = 0;
        if (full) continue;
        int32_t count = 0;
        CollectNeighbours(i, 0, list, count, capacity);
        // Links are taken all or none. Earlier polyhedra keep their links to this one, so a link
        // need not have a counterpart leading back.
        if (mNumLinks + count > MAX_LINKS) {
            // The table is full: this polyhedron and every later one keep no links.
            full = true;
            if (!mLoggedLinksFull) dbLog(LOG_OUT_OF_LINKS, i);
            mLoggedLinksFull = true;
            continue;
        }
        std::copy(list, list + count, &mLinks[mNumLinks]);
        p.mNumLinks = static_cast<uint16_t>(count);
        mNumLinks = static_cast<int16_t>(mNumLinks + count);
    }
    delete[] list;
}

// ---- The final index ----

void cNavMesh::RebuildIndex() {
    const tTicks start = ReadTimer();
    // Starts at 0 and not at 1 as in ResetStore, since BuildIndexNode takes the root's number
    // itself. The root must come out as node 0, where the searches begin.
    mPolyhedronIndex.mNextAvailableNode = 0;
    for (tPolyhedronIndex::tNode& node : mPolyhedronIndex.mNodes) {
        node.mCount = 0;
        node.mSplit = COORD3(0.0f, 0.0f, 0.0f);
        for (int32_t& child : node.mChildren) child = -1;
    }
    int32_t* all = new (std::nothrow) int32_t[static_cast<size_t>(std::max<int32_t>(mNumPolyhedra, 1))];
    // Without memory the tree stays blank, and point searches find nothing although the polyhedra
    // are there.
    if (all != nullptr) {
        for (int32_t i = 0; i < mNumPolyhedra; ++i) all[i] = i;
        BuildIndexNode(all, mNumPolyhedra);
        delete[] all;
    }
    dbLog(LOG_REBUILD, static_cast<double>(TimerDeltaSeconds(start, ReadTimer())));
}

// Unlike RegisterPolyhedron, this sees the whole list at once. A node that splits keeps the
// polyhedra that reach into all four quadrants and hands the others down. The result is the node's
// number, or -1 for an empty list or when no node is left.
int32_t cNavMesh::BuildIndexNode(const int32_t* list, int32_t count) {
    if (count < 1) return -1;
    if (mPolyhedronIndex.mNextAvailableNode >= tPolyhedronIndex::MAX_NUM_NODES) {
        dbLog(LOG_NO_INDEX_NODE, count);
        return -1;
    }
    // The number is taken before any child is built, so children always get higher numbers than
    // their parent, a rule the searches use to end their walks.
    const int32_t index = mPolyhedronIndex.mNextAvailableNode++;
    constexpr int32_t FULL = tPolyhedronIndex::MAX_POLYHEDRA_PER_NODE;
    auto keepFirst = [&](int32_t kept) {
        tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[index];
        node.mCount = kept;
        std::copy(list, list + kept, node.mPolyhedra);
    };
    if (count <= FULL) {
        keepFirst(count);
        return index;
    }
    // One block in five equal parts: a copy for sorting and a list for each quadrant, each as long
    // as the input because a polyhedron may go into several. For 100 polyhedra the quadrant lists
    // start at 100, 200, 300 and 400.
    int32_t* sorted = new (std::nothrow) int32_t[static_cast<size_t>(count) * 5];
    if (sorted == nullptr) {
        keepFirst(FULL);
        dbLog(LOG_INDEX_FULL, index, FULL, count);
        return index;
    }
    std::copy(list, list + count, sorted);
    std::stable_sort(sorted, sorted + count,
                     [&](int32_t a, int32_t b) { return mPolyhedra[a].mCentroid.x < mPolyhedra[b].mCentroid.x; });
    // The upper median: of 5 centroids the third, of 6 the fourth. One equal to the split belongs
    // to the far side.
    const float splitX = mPolyhedra[sorted[count / 2]].mCentroid.x;
    std::stable_sort(sorted, sorted + count,
                     [&](int32_t a, int32_t b) { return mPolyhedra[a].mCentroid.z < mPolyhedra[b].mCentroid.z; });
    const float splitZ = mPolyhedra[sorted[count / 2]].mCentroid.z;
    tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[index];
    node.mSplit = COORD3(splitX, 0.0f, splitZ);
    node.mCount = 0;
    int32_t* children[4] = {sorted + count, sorted + 2 * count, sorted + 3 * count, sorted + 4 * count};
    int32_t childCounts[4] = {};
    for (int32_t i = 0; i < count; ++i) {
        const cNavPolyhedron& p = mPolyhedra[list[i]];
        bool in[4];
        for (int32_t q = 0; q < 4; ++q) in[q] = NavMeshBoxOverlapsQuadrant(node.mSplit, p.mBoxMin, p.mBoxMax, q);
        // Such a polyhedron would be copied into all four children, so one entry here saves four
        // below. Once this node is full, that copying is what happens.
        if (in[0] && in[1] && in[2] && in[3] && node.mCount < FULL) {
            node.mPolyhedra[node.mCount++] = list[i];
            continue;
        }
        for (int32_t q = 0; q < 4; ++q)
            if (in[q]) children[q][childCounts[q]++] = list[i];
    }
    // A split that leaves a child as long as its parent, or more children than nodes are left, would
    // only multiply the lists: the node keeps what it can and the rest are left out, logged.
    int32_t wanted = 0;
    bool useless = false;
    for (int32_t q = 0; q < 4; ++q) {
        wanted += childCounts[q] > 0 ? 1 : 0;
        // Each list passed down is therefore shorter than its parent's, which is what ends the
        // recursion.
        useless = useless || childCounts[q] >= count;
    }
    // This counts the direct children only. Deeper levels may still run out, and BuildIndexNode
    // then logs it and returns -1 for that branch.
    if (useless || mPolyhedronIndex.mNextAvailableNode + wanted > tPolyhedronIndex::MAX_NUM_NODES) {
        // Overwrites the entries gathered above with the first of the whole list; the children
        // stay at -1, so the node is a leaf.
        keepFirst(FULL);
        dbLog(LOG_INDEX_FULL, index, FULL, count);
    } else {
        for (int32_t q = 0; q < 4; ++q) {
            const int32_t child = BuildIndexNode(children[q], childCounts[q]);
            mPolyhedronIndex.mNodes[index].mChildren[q] = child;
        }
    }
    // The children's lists lie inside this block, so it can go only after all four calls have
    // returned.
    delete[] sorted;
    return index;
}

// ---- Point location ----

bool cNavMesh::InOrOverPolyhedron(const cNavPolyhedron& polyhedron, const COORD3& point, bool upperBound,
                                  float* height) const {
    // Each pass runs a line through the point along one ground axis and notes on which side each
    // edge it meets lies. Edges on both sides mean the point is within the outline, and its height
    // is then measured against a plane through both edges. The pass whose edges face the point
    // more squarely gives the answer.
    bool met[2] = {false, false};
    bool result[2] = {false, false};
    float quality[2] = {0.0f, 0.0f};
    float heights[2] = {0.0f, 0.0f};
    const int32_t n = polyhedron.mNumCorners;
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Pass 0 works in (x, z), pass 1 in (z, x).
        auto u = [pass](const COORD3& c) { return pass == 0 ? c.x : c.z; };
        auto v = [pass](const COORD3& c) { return pass == 0 ? c.z : c.x; };
        bool seen[2] = {false, false};
        int32_t remembered = -1;
        for (int32_t e = 0; e < n; ++e) {
            const COORD3 f = GetCorner(polyhedron, e);
            const COORD3 g = GetCorner(polyhedron, (e + 1) % n);
            const float pu = u(point), pv = v(point);
            // An edge that does not span the point in this pass's direction is not met by the
            // line. The ends are inclusive.
            if (pu < std::min(u(f), u(g)) || pu > std::max(u(f), u(g))) continue;
            const float du = u(g) - u(f);
            // Where the line meets the edge. For an edge from (0, 0) to (4, 2) and a point at u 1,
            // v is 0 + 1 / 4 * 2 = 0.5. An edge along the line has no single meeting point, and
            // its start stands for it.
            float edgeV = du != 0.0f ? v(f) + (pu - u(f)) / du * (v(g) - v(f)) : v(f);
            // Rounding in the division can carry the result slightly past the end of the edge.
            edgeV = std::clamp(edgeV, std::min(v(f), v(g)), std::max(v(f), v(g)));
            const int32_t side = edgeV > pv ? 1 : 0;
            // How squarely the point faces the edge: the pass's quality, averaged over its edges.
            float dirU = du, dirV = v(g) - v(f);
            float toU = pu - (u(f) + u(g)) * 0.5f, toV = pv - (v(f) + v(g)) * 0.5f;
            const float dirLength = std::sqrt(dirU * dirU + dirV * dirV);
            const float toLength = std::sqrt(toU * toU + toV * toV);
            // An edge or offset of zero length has no direction; a fixed one replaces it so that
            // nothing is divided by zero.
            if (dirLength > 0.0f) {
                dirU /= dirLength;
                dirV /= dirLength;
            } else {
                dirU = 0.0f;
                dirV = 1.0f;
            }
            if (toLength > 0.0f) {
                toU /= toLength;
                toV /= toLength;
            } else {
                toU = 0.0f;
                toV = 1.0f;
            }
            // The value is 0 when the point is straight out from the middle of the edge and 1 when
            // it lies along it, so lower is better. The average is a running one: 0.2 then 0.6
            // gives 0.4, and a following 0 gives 0.2, so later edges weigh more.
            const float cosine = std::fabs(dirU * toU + dirV * toV);
            quality[pass] = met[pass] ? (quality[pass] + cosine) * 0.5f : cosine;
            met[pass] = true;
            if (!seen[1 - side]) {
                if (seen[side]) {
                    result[pass] = false;
                } else {
                    seen[side] = true;
                    remembered = e;
                }
            } else if (e != remembered) {
                const int32_t rememberedStart = mCorners[polyhedron.mFirstCorner + remembered];
                const int32_t rememberedEnd = mCorners[polyhedron.mFirstCorner + (remembered + 1) % n];
                const int32_t thisStart = mCorners[polyhedron.mFirstCorner + e];
                const int32_t thisEnd = mCorners[polyhedron.mFirstCorner + (e + 1) % n];
                // The two edges may share a corner, and the plane needs one that is not on this
                // edge. With this edge 5 to 9 and the remembered one 9 to 2, corner 9 is shared
                // and 2 is taken.
                const int32_t third =
                    (rememberedStart != thisStart && rememberedStart != thisEnd) ? rememberedStart : rememberedEnd;
                const COORD3 G = GetVertex(third);
                // The normal enters the height twice, so it does not matter which way it points.
                // On a level floor the height is the plain vertical distance; a point 1 above a 45
                // degree slope gets 0.5, since its projection lies to the side.
                const COORD3 normal = Cross(g - f, G - f);
                const float lengthSquared = normal.LengthSquared();
                // The point's height over its orthogonal projection onto the plane of f, g and G; over
                // the edge itself when the three lie on one line.
                const float h =
                    lengthSquared > 0.0f ? normal.y * Dot(point - f, normal) / lengthSquared : point.y - f.y;
                heights[pass] = h;
                // Without the upper bound, a point any distance above the plane is accepted.
                result[pass] = h > BELOW_PLANE_LIMIT && (!upperBound || h < ABOVE_PLANE_LIMIT);
            }
        }
    }
    int32_t chosen = -1;
    if (met[0] && met[1])
        chosen = quality[0] < quality[1] ? 0 : 1;
    else if (met[0])
        chosen = 0;
    else if (met[1])
        chosen = 1;
    if (chosen < 0) return false;
    // Written whenever some edge was met, even if the answer is no, and left alone otherwise; use
    // it only after a true result.
    if (height != nullptr) *height = heights[chosen];
    return result[chosen];
}

bool cNavMesh::IsPointInPolyhedron(int32_t polyhedron, const COORD3& point) const {
    const cNavPolyhedron* p = GetPolyhedron(polyhedron);
    return p != nullptr && InOrOverPolyhedron(*p, point, true, nullptr);
}

bool cNavMesh::IsPointOverPolyhedron(int32_t polyhedron, const COORD3& point, float* height) const {
    const cNavPolyhedron* p = GetPolyhedron(polyhedron);
    return p != nullptr && InOrOverPolyhedron(*p, point, false, height);
}

int32_t cNavMesh::FindPolyhedron(const COORD3& point, uint8_t mask, bool nearest, float heightLimit) const {
    // An empty mesh has nothing to walk.
    if (mNumPolyhedra == 0) return NO_POLYHEDRON;
    int32_t best = NO_POLYHEDRON;
    float bestRating = 0.0f;
    // Children are always numbered after their parent, so the walk ends.
    for (int32_t n = 0; n >= 0 && n < tPolyhedronIndex::MAX_NUM_NODES;) {
        const tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[n];
        for (int32_t i = 0; i < node.mCount; ++i) {
            const int32_t index = node.mPolyhedra[i];
            const cNavPolyhedron& p = mPolyhedra[index];
            // One common bit is enough to match.
            if ((p.mMask & mask) == 0) continue;
            if (nearest) {
                // This skips the containment test as well: in a nearest search, a polyhedron whose
                // centroid is above the limit is not returned even if the point lies in it.
                // Without nearest the limit has no effect.
                if (p.mCentroid.y > heightLimit) continue;
                // Within the footprint the rating is the plain height difference, elsewhere the
                // squared distance to the box's diagonal. A block 3 below rates 3, one whose
                // diagonal is 2 away rates 4.
                const float rating = WithinBoxXZ(p, point) ? std::fabs(point.y - p.mCentroid.y)
                                                           : DistancePointSegmentSquared(point, p.mBoxMin, p.mBoxMax);
                if (best == NO_POLYHEDRON || rating < bestRating) {
                    best = index;
                    bestRating = rating;
                }
            }
            // A polyhedron that holds the point ends the search at once, whatever the best rating
            // so far.
            if (WithinBox(p, point) && InOrOverPolyhedron(p, point, true, nullptr)) return index;
        }
        // Only the point's own quadrant is followed. That is enough for containment, as a
        // polyhedron is filed under each quadrant its box overlaps; the nearest one is likewise
        // chosen among the nodes on this path.
        const int32_t next = node.mChildren[NavMeshQuadrant(node.mSplit, point.x, point.z)];
        // A missing child is -1 and fails the comparison too, which ends the loop.
        n = next > n ? next : -1;
    }
    return nearest ? best : NO_POLYHEDRON;
}

void cNavMesh::NearestInNode(int32_t start, const COORD3& point, uint8_t mask, float weight, int32_t& best,
                             float& bestRating, COORD3& bestPoint) const {
    // The walk down the point's own path comes first, so that bestRating has a value by the time
    // it bounds the search of the other quadrants below.
    for (int32_t n = start; n >= 0 && n < tPolyhedronIndex::MAX_NUM_NODES;) {
        const tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[n];
        for (int32_t i = 0; i < node.mCount; ++i) {
            const int32_t index = node.mPolyhedra[i];
            const cNavPolyhedron& p = mPolyhedra[index];
            if ((p.mMask & mask) == 0 || p.mNumCorners < 2) continue;
            float height = 0.0f;
            // The height is used only when the test holds, which is the case where it is the
            // distance to the plane under the point.
            const bool over = WithinBoxXZ(p, point) && InOrOverPolyhedron(p, point, false, &height);
            COORD3 candidate;
            float rating = 0.0f;
            if (over) {
                // Straight down onto the surface; a slightly negative height moves the point up
                // instead.
                candidate = point - COORD3(0.0f, height, 0.0f);
                rating = height * height;
            } else {
                // With a weight of zero or less, only polyhedra under the point qualify, and the
                // division below is never reached.
                if (!(weight > 0.0f)) continue;
                float closest = 0.0f;
                for (int32_t e = 0; e < p.mNumCorners; ++e) {
                    COORD3 on;
                    const float d =
                        DistancePointSegmentClosest(point, GetCorner(p, e), GetCorner(p, (e + 1) % p.mNumCorners), on);
                    if (e == 0 || d * d < closest) {
                        closest = d * d;
                        candidate = on;
                    }
                }
                // A larger weight makes an edge count as nearer: 2 away with a weight of 4 rates 4
                // / 4 = 1, the same as a height of 1 over a surface.
                rating = closest / weight;
            }
            if (best == NO_POLYHEDRON || rating < bestRating) {
                best = index;
                bestRating = rating;
                bestPoint = candidate;
            }
        }
        const int32_t next = node.mChildren[NavMeshQuadrant(node.mSplit, point.x, point.z)];
        n = next > n ? next : -1;
    }
    const tPolyhedronIndex::tNode& node = mPolyhedronIndex.mNodes[start];
    // The best rating sets how far to each side of the point a quadrant may lie and still be
    // entered.
    const COORD3 low = point - COORD3(bestRating, 0.0f, bestRating);
    const COORD3 high = point + COORD3(bestRating, 0.0f, bestRating);
    // Requiring a number above the start leaves out missing children and keeps the recursion going
    // downwards only.
    for (int32_t q = 0; q < 4; ++q)
        if (node.mChildren[q] > start && NavMeshBoxOverlapsQuadrant(node.mSplit, low, high, q))
            NearestInNode(node.mChildren[q], point, mask, weight, best, bestRating, bestPoint);
}

int32_t cNavMesh::FindNearestPolyhedron(const COORD3& point, uint8_t mask, COORD3* nearest, float weight) const {
    if (mNumPolyhedra == 0) return NO_POLYHEDRON;
    int32_t best = NO_POLYHEDRON;
    // The first candidate is taken whatever this holds, but if the first walk finds none, this
    // value sets how wide the other quadrants are searched.
    float bestRating = ANY_HEIGHT;
    COORD3 bestPoint = point;
    NearestInNode(0, point, mask, weight, best, bestRating, bestPoint);
    // The caller's point stays untouched when nothing matches.
    if (best != NO_POLYHEDRON && nearest != nullptr) *nearest = bestPoint;
    return best;
}

// ---- Lines and portals ----

bool cNavMesh::TraceLine(int32_t start, const COORD3& from, int32_t goal, const COORD3& to, float margin, uint8_t mask,
                         int32_t* lastPolyhedron, bool* crossedBlocked, COORD3* exitPoint) const {
    (void)goal;
    // Cleared before the start is checked, so it holds a value even when the start does not exist.
    if (crossedBlocked != nullptr) *crossedBlocked = false;
    const cNavPolyhedron* p = GetPolyhedron(start);
    if (p == nullptr) return false;
    for (int32_t visited = 1;; ++visited) {
        // Updated at each step, so after a failure it names the last polyhedron the line reached.
        if (lastPolyhedron != nullptr) *lastPolyhedron = p->GetIndex();
        // The start counts too. A blocked polyhedron is reported but does not stop the line; only
        // the mask does that.
        if (crossedBlocked != nullptr && p->IsBlocked()) *crossedBlocked = true;
        // Bounds the walk even if the links lead in a circle. In this case no exit point is
        // written.
        if (visited == MAX_TRACE_POLYHEDRA) return false;
        // The height is tested as well, so a goal on a floor above or below the line's polyhedra
        // is not taken as reached.
        if (WithinBoxXZ(*p, to) && InOrOverPolyhedron(*p, to, true, nullptr)) return true;
        const cNavPolyhedron* next = GetNextPolyhedronAlongLine(*p, from, to, margin, mask);
        if (next == nullptr) {
            if (exitPoint != nullptr) *exitPoint = GetExitPoint(*p, to, from);
            return false;
        }
        p = next;
    }
}

const cNavPolyhedron* cNavMesh::GetNextPolyhedronAlongLine(const cNavPolyhedron& polyhedron, const COORD3& from,
                                                           const COORD3& to, float margin, uint8_t mask) const {
    const COORD3 line = to - from;
    for (int32_t i = 0; i < polyhedron.mNumLinks; ++i) {
        const tNavLink* link = GetLink(polyhedron, i);
        if (link == nullptr) break;
        const COORD3 a = GetVertex(link->mEdgeStart), b = GetVertex(link->mEdgeEnd);
        COORD3 direction;
        (b - a).GetNormalized(direction);
        // The margin narrows the opening at both ends, so a line that passes close to a corner
        // does not get through. An edge of length 4 with a margin of 0.5 leaves 3. On an edge
        // shorter than twice the margin the two ends change places, which turns the normal around,
        // and the next test refuses a line that leaves there.
        const COORD3 shrunkStart = a + direction * margin, shrunkEnd = b - direction * margin;
        // Keeps only edges the line leaves through. Without it the walk could turn back through
        // the edge it came in by.
        if (!(Dot(EdgeNormal(shrunkEnd - shrunkStart), line) > 0.0f)) continue;
        if (!GroundSegmentsCross(shrunkStart, shrunkEnd, from, to, nullptr)) continue;
        const cNavPolyhedron* neighbour = GetPolyhedron(link->mNeighbour);
        // The first edge crossed decides. If the mask excludes the neighbour behind it, the line
        // ends here and no other link is tried.
        return neighbour != nullptr && (neighbour->mMask & mask) != 0 ? neighbour : nullptr;
    }
    return nullptr;
}

COORD3 cNavMesh::GetExitPoint(const cNavPolyhedron& polyhedron, const COORD3& to, const COORD3& from) const {
    const int32_t n = polyhedron.mNumCorners;
    for (int32_t e = 0; e < n; ++e) {
        const COORD3 f = GetCorner(polyhedron, e), g = GetCorner(polyhedron, (e + 1) % n);
        COORD3 crossing;
        if (!GroundSegmentsCross(to, from, f, g, &crossing)) continue;
        // The height along the edge, by its longer ground extent.
        const float dx = g.x - f.x, dz = g.z - f.z;
        float t = 0.0f;
        // Dividing by the longer extent avoids a zero or tiny divisor. For an edge from (0, 1, 0)
        // to (4, 3, 1) crossed at x 2, t is 0.5 and the height 2. An edge without ground extent
        // keeps t at 0, the height of its first corner.
        if (std::fabs(dx) > std::fabs(dz))
            t = (crossing.x - f.x) / dx;
        else if (dz != 0.0f)
            t = (crossing.z - f.z) / dz;
        crossing.y = f.y + (g.y - f.y) * t;
        return crossing;
    }
    // No edge is crossed, so the start of the line is handed back.
    return from;
}

bool cNavMesh::FindPortalCrossing(int32_t a, int32_t b, const COORD3& from, const COORD3& to, COORD3* crossing,
                                  COORD3* edgeNormal, int32_t* neighbour) const {
    const cNavPolyhedron* p = GetPolyhedron(a);
    if (p == nullptr) return false;
    bool found = false;
    float bestScore = 0.0f;
    COORD3 bestPoint, bestNormal;
    int32_t bestNeighbour = NO_POLYHEDRON;
    for (int32_t i = 0; i < p->mNumLinks; ++i) {
        const tNavLink* link = GetLink(*p, i);
        if (link == nullptr) break;
        // NO_POLYHEDRON as the target accepts a portal to any neighbour.
        if (b != NO_POLYHEDRON && link->mNeighbour != b) continue;
        const COORD3 start = GetVertex(link->mEdgeStart), end = GetVertex(link->mEdgeEnd);
        float s = 0.0f, t = 0.0f;
        ClosestPointsOfSegments(from, to, start, end, s, t);
        const float length = (end - start).Length();
        // Keeps the crossing away from the ends of the portal. An edge four margins long allows t
        // from 0.25 to 0.75; one shorter than two margins leaves just its middle. The cap at 0.5
        // also keeps the lower bound of the clamp from passing the upper one, which std::clamp
        // does not permit.
        const float keep = length > 0.0f ? std::min(PORTAL_END_MARGIN / length, 0.5f) : 0.5f;
        t = std::clamp(t, keep, 1.0f - keep);
        const COORD3 point = start + (end - start) * t;
        // The lower product wins: distances of 2 and 5 give 10 and beat 3 and 4 with 12. On a tie
        // the earlier link stays.
        const float score = (to - point).Length() * (from - point).Length();
        if (found && !(score < bestScore)) continue;
        found = true;
        bestScore = score;
        bestPoint = point;
        EdgeNormal(end - start).GetNormalized(bestNormal);
        bestNeighbour = link->mNeighbour;
    }
    if (!found) return false;
    // The outputs are optional and written only when a portal was found.
    if (crossing != nullptr) *crossing = bestPoint;
    if (edgeNormal != nullptr) *edgeNormal = bestNormal;
    if (neighbour != nullptr) *neighbour = bestNeighbour;
    return true;
}

bool cNavMesh::GetLinkEdge(int32_t a, int32_t b, COORD3* start, COORD3* end, COORD3* normal) const {
    const cNavPolyhedron* p = GetPolyhedron(a);
    if (p == nullptr) return false;
    for (int32_t i = 0; i < p->mNumLinks; ++i) {
        const tNavLink* link = GetLink(*p, i);
        if (link == nullptr) break;
        // The first link to that neighbour is used; further edges shared with it are not looked
        // at.
        if (link->mNeighbour != b) continue;
        const COORD3 s = GetVertex(link->mEdgeStart), e = GetVertex(link->mEdgeEnd);
        if (start != nullptr) *start = s;
        if (end != nullptr) *end = e;
        if (normal != nullptr) {
            const COORD3 edge = e - s;
            COORD3 n(-edge.z, 0.0f, edge.x);
            // An edge without ground extent has no horizontal normal, and +z is returned instead
            // of dividing by zero.
            const float length = n.Length();
            *normal = length > 0.0f ? n * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
        }
        return true;
    }
    return false;
}

COORD3 cNavMesh::GetPolyhedronNormal(int32_t polyhedron) const {
    const cNavPolyhedron* p = GetPolyhedron(polyhedron);
    // Straight up stands for an unknown polyhedron, and below for one with no usable edge, so
    // callers get a unit vector in both cases.
    if (p == nullptr) return COORD3(0.0f, 1.0f, 0.0f);
    COORD3 sum(0.0f, 0.0f, 0.0f);
    bool any = false;
    for (int32_t e = 0; e < p->mNumCorners; ++e) {
        const COORD3 f = GetCorner(*p, e), g = GetCorner(*p, (e + 1) % p->mNumCorners);
        if ((g - f).LengthSquared() < MIN_EDGE_LENGTH_SQUARED) continue;
        any = true;
        // A fan of triangles around the centroid. Each cross product is as long as twice its
        // triangle's area, so large triangles weigh more and a slightly bent block gets a sensible
        // average. Corners in ascending heading make the sum point up: (0, 0, 1) and (1, 0, 0)
        // around the origin give (0, 1, 0). Push depends on that sign for the slope test.
        sum += Cross(f - p->mCentroid, g - p->mCentroid);
    }
    if (!any) return COORD3(0.0f, 1.0f, 0.0f);
    COORD3 normal;
    sum.GetNormalized(normal);
    return normal;
}

// ---- Debug drawing ----

void cNavMesh::DebugDisplay(cDebugRender& render, int32_t mode, const COORD3& viewer, float x, float& y,
                            float step) const {
    // Any other mode draws everything.
    if (mode == 0) return;
    char line[96];
    render.DrawText(x, y, DEBUG_TEXT[0], DEBUG_TEXT[1], DEBUG_TEXT[2], DEBUG_TEXT[3], "Navigation Mesh :", 0.0f, false,
                    1.0f);
    // The caller's y moves down with each line of text, so that its next text starts below this
    // one.
    y += step;
    // The mask 0xFF matches any polyhedron with at least one bit set. As nearest is off, the
    // number is that of a polyhedron really holding the viewer, or NO_POLYHEDRON.
    std::snprintf(line, sizeof(line), "Current Navmesh Polyhedron For Local Player : %d",
                  FindPolyhedron(viewer, 0xFF, false, ANY_HEIGHT));
    render.DrawText(x, y, DEBUG_TEXT[0], DEBUG_TEXT[1], DEBUG_TEXT[2], DEBUG_TEXT[3], line, 0.0f, false, 1.0f);
    y += step;
    render.SetLinesEnabled(true);
    const COORD3 raise(0.0f, DEBUG_RAISE, 0.0f);
    for (int32_t v = 0; v < mNumVertices; ++v) {
        if ((mVertices[v] - viewer).LengthSquared() >= DEBUG_LABEL_RANGE * DEBUG_LABEL_RANGE) continue;
        std::snprintf(line, sizeof(line), " [%3.2f, %3.2f, %3.2f]", static_cast<double>(mVertices[v].x),
                      static_cast<double>(mVertices[v].y), static_cast<double>(mVertices[v].z));
        render.DrawText3D(line, mVertices[v].x, mVertices[v].y, mVertices[v].z, DEBUG_TEXT[0], DEBUG_TEXT[1],
                          DEBUG_TEXT[2], DEBUG_TEXT[3], nullptr);
    }
    for (int32_t i = 0; i < mNumPolyhedra; ++i) {
        const cNavPolyhedron& p = mPolyhedra[i];
        // This is a squared distance, so it is compared with squared ranges here and below.
        const float distance = (p.mCentroid - viewer).LengthSquared();
        if (distance >= DEBUG_OUTLINE_RANGE * DEBUG_OUTLINE_RANGE) continue;
        const float* colour = p.IsBlocked() ? DEBUG_BLOCKED : DEBUG_OUTLINE;
        for (int32_t e = 0; e < p.mNumCorners; ++e)
            render.DrawLine(GetCorner(p, e) + raise, GetCorner(p, (e + 1) % p.mNumCorners) + raise, colour, colour,
                            0.0f, 0);
        for (int32_t l = 0; l < p.mNumLinks; ++l) {
            const tNavLink* link = GetLink(p, l);
            const cNavPolyhedron* other = link != nullptr ? GetPolyhedron(link->mNeighbour) : nullptr;
            // One arrow per link, from centroid to centroid, so a link without a counterpart shows
            // as a single arrowhead.
            if (other != nullptr) render.DrawArrow(p.mCentroid + raise, other->mCentroid + raise, DEBUG_LINK, 0.0f, 0);
        }
        // The label's range is the shorter one, so outlines and links are already drawn when a
        // distant block is skipped.
        if (distance >= DEBUG_LABEL_RANGE * DEBUG_LABEL_RANGE) continue;
        std::snprintf(line, sizeof(line), "%d\n%s", i, p.IsBlocked() ? "blocked" : "");
        render.DrawText3D(line, p.mCentroid.x, p.mCentroid.y, p.mCentroid.z, DEBUG_TEXT[0], DEBUG_TEXT[1],
                          DEBUG_TEXT[2], DEBUG_TEXT[3], nullptr);
    }
}
