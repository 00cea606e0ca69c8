// The layout's shapes: a small geometry library of areas in the horizontal plane (y up) that the
// zombie warehouse places zombies in and the environment and lighting code test points against. Each
// shape answers its centre, its bounding radius, a random point, whether it holds a point, and its area.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/assets/assetfactory.h"

// Whether P, projected onto the triangle's plane, lies strictly inside the triangle (A, B, C): its
// barycentric s and t are both above 0 and their sum below 1, so edges and corners are outside.
bool IsPointInTriangle(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p);
// One uniform draw of the random stream divided by the stream's maximum: 0 to 1.
float RandomUnit(int32_t generator);

// The two corners of a rectangle; no shape operations.
class cQuad : public cAssetFactoryObject {
public:
    static constexpr uint32_t TYPE = HashName("cQuad");
    cQuad() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "TopLeft", mTopLeft, COORD3());
        v(PROPERTY_VECTOR, "BottomRight", mBottomRight, COORD3());
    }

    COORD3 mTopLeft;
    COORD3 mBottomRight;
};

// The shape operations; shapes have no name of their own.
class cLayoutShape : public cAssetFactoryObject {
public:
    virtual COORD3 GetCenter() const = 0;
    // The largest distance from the centre to the shape's defining points.
    virtual float GetRadius() const = 0;
    // u and v run from 0 to 1; some shapes draw a further number from the generator.
    virtual COORD3 GetRandomPoint(float u, float v, int32_t generator) const = 0;
    virtual bool ContainsPoint(const COORD3& point, float tolerance) const = 0;
    virtual float GetArea() const = 0;
};

// Whether an object of the layout family is one of the five shapes.
const cLayoutShape* AsLayoutShape(const cAssetFactoryObject* object);

// A quadrilateral of four corners in order; its height is read and not used by the operations.
class cLineSegment : public cLayoutShape {
public:
    static constexpr uint32_t TYPE = HashName("cLineSegment");
    cLineSegment() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    COORD3 GetCenter() const override;
    float GetRadius() const override;
    COORD3 GetRandomPoint(float u, float v, int32_t generator) const override;
    bool ContainsPoint(const COORD3& point, float tolerance) const override;
    float GetArea() const override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Vertex1", mVertices[0], COORD3(-1.0f, 0.0f, 1.0f));
        v(PROPERTY_VECTOR, "Vertex2", mVertices[1], COORD3(1.0f, 0.0f, 1.0f));
        v(PROPERTY_VECTOR, "Vertex3", mVertices[2], COORD3(1.0f, 0.0f, -1.0f));
        v(PROPERTY_VECTOR, "Vertex4", mVertices[3], COORD3(-1.0f, 0.0f, -1.0f));
        v(PROPERTY_FLOAT, "Height", mHeight, 2.0f);
    }

    COORD3 mVertices[4];
    float mHeight = 0.0f;
};

// A disc in the horizontal plane.
class cCircle : public cLayoutShape {
public:
    static constexpr uint32_t TYPE = HashName("cCircle");
    cCircle() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    COORD3 GetCenter() const override { return mCenter; }
    float GetRadius() const override { return mRadius; }
    COORD3 GetRandomPoint(float u, float v, int32_t generator) const override;
    bool ContainsPoint(const COORD3& point, float tolerance) const override;
    float GetArea() const override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Center", mCenter, COORD3());
        v(PROPERTY_FLOAT, "Radius", mRadius, 1.0f);
    }

    COORD3 mCenter;
    float mRadius = 0.0f;
};

// An axis from Vertex1 to Vertex2 with a half width at each end.
class cTrapezoid : public cLayoutShape {
public:
    static constexpr uint32_t TYPE = HashName("cTrapezoid");
    cTrapezoid() { ApplyPropertyDefaults(*this); }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    COORD3 GetCenter() const override;
    float GetRadius() const override;
    COORD3 GetRandomPoint(float u, float v, int32_t generator) const override;
    bool ContainsPoint(const COORD3& point, float tolerance) const override;
    float GetArea() const override;
    // The unit side vector: the axis crossed with up, or (0, 0, 1) for a vertical or empty axis.
    COORD3 GetSideVector() const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Vertex1", mVertex1, COORD3());
        v(PROPERTY_VECTOR, "Vertex2", mVertex2, COORD3());
        v(PROPERTY_FLOAT, "Radius1", mRadius1, 0.0f);
        v(PROPERTY_FLOAT, "Radius2", mRadius2, 0.0f);
    }

    COORD3 mVertex1;
    COORD3 mVertex2;
    float mRadius1 = 0.0f;
    float mRadius2 = 0.0f;
};

// The triangles of a polygon's ear clipping, as vertex indices in emitted order.
struct tPolygonTriangles {
    static constexpr int32_t MAX_TRIANGLES = 84;
    int32_t mIndices[MAX_TRIANGLES][3] = {};
    int32_t mCount = 0;
};

// A simple polygon in the horizontal plane with a height above it; its first NumVertex vertices count.
class cPolygon : public cLayoutShape {
public:
    COORD3 GetCenter() const override;
    float GetRadius() const override;
    COORD3 GetRandomPoint(float u, float v, int32_t generator) const override;
    bool ContainsPoint(const COORD3& point, float tolerance) const override;
    float GetArea() const override;
    // The vertex at the index (of the whole array), or null outside it.
    const COORD3* GetVertex(int32_t index) const;
    const COORD3* GetVertices() const { return mVertices; }
    int32_t GetVertexCount() const { return mNumVertex; }
    // A NumVertex outside 0 to the array's size fails the block: no vertex past the array is read.
    bool Finalise() override;

    // Half the sum of x_i z_(i+1) - x_(i+1) z_i.
    float GetSignedArea() const;
    // Ear clipping in the x-z plane; false (no triangles) when it cannot finish.
    bool Triangulate(tPolygonTriangles& out) const;

    int32_t mText = 0;
    int32_t mLevelRegionText = 0;
    int32_t mNumVertex = 0;
    float mHeight = 0.0f;

protected:
    cPolygon(COORD3* vertices, int32_t capacity);
    // The shared declaration of both sizes: the numbered run covers the whole array.
    template <typename V, size_t N>
    void DeclarePolygon(V& v, COORD3 (&vertices)[N]) {
        v(PROPERTY_TEXT_NUMBER, "Text", mText, 0);
        v(PROPERTY_TEXT_NUMBER, "LevelRegionText", mLevelRegionText, 0);
        v(PROPERTY_INT, "NumVertex", mNumVertex, static_cast<int32_t>(N));
        v(PROPERTY_VECTOR, "Vertex", vertices, static_cast<int32_t>(N), COORD3());
        v(PROPERTY_FLOAT, "Height", mHeight, 2.0f);
    }
    void SetDefaultCorners();

private:
    // The vertex count the operations may read: NumVertex within the array.
    int32_t UsedCount() const;

    COORD3* mVertices;
    int32_t mCapacity;
};

// A polygon with room for N vertices, of the class whose name hashes to CLASS_TYPE.
template <int32_t N, uint32_t CLASS_TYPE>
class cPolygonOf : public cPolygon {
public:
    static constexpr uint32_t TYPE = CLASS_TYPE;
    static constexpr int32_t CAPACITY = N;
    cPolygonOf() : cPolygon(mVertexArray, CAPACITY) {
        ApplyPropertyDefaults(*this);
        SetDefaultCorners();
    }
    uint32_t GetType() const override { return TYPE; }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    template <typename V>
    void DeclareProperties(V& v) {
        DeclarePolygon(v, mVertexArray);
    }

    COORD3 mVertexArray[N];
};

using cPolygonLarge = cPolygonOf<30, HashName("cPolygonLarge")>;
using cPolygonSmall = cPolygonOf<12, HashName("cPolygonSmall")>;
