// Vertex declarations: one shared record per distinct element list, with its device object, its vertex
// size and a twin without blend data for the fixed-function path.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/refmanager.h"
#include "platform/graphics/graphics.h"

// An element list, end marker included, has fewer entries than this.
constexpr int32_t MAX_NUM_VERTEX_ELEMENTS = 100;

struct tVertexDeclarationRecord : public cRefCounted {
    uint32_t mHash = 0;
    graphics::tObject mDeclaration = 0;
    int32_t mVertexSize = 0;
    // The elements as created, end marker included: a hash match is only a share when they are equal.
    int32_t mElementCount = 0;
    graphics::tVertexElement mElements[MAX_NUM_VERTEX_ELEMENTS] = {};
};

// What the fixed-function path draws a declaration with.
struct tVertexDeclRemap {
    static constexpr uint8_t HAS_NORMAL = 1u << 0;
    static constexpr uint8_t HAS_COLOUR = 1u << 1;
    int32_t mHandle = -1;
    int32_t mVertexSize = -1;  // -1 when the twin has no elements
    uint8_t mFlags = 0;
};

class cVertexDeclarationManager : public cRefManager<tVertexDeclarationRecord> {
public:
    static constexpr int32_t CAPACITY = 128;

    // The device may be null (tests): the records then keep no device object.
    explicit cVertexDeclarationManager(graphics::cDevice* device);
    ~cVertexDeclarationManager() override;
    // The device the hardware layer created replaces the render object's first one.
    void SetDevice(graphics::cDevice* device) { mDevice = device; }

    // The number of elements before the end marker, or -1 when the list is refused: no end marker
    // within MAX_NUM_VERTEX_ELEMENTS entries, an unknown type or usage (logged).
    static int32_t CountElements(const graphics::tVertexElement* elements);
    // The hash of the elements before the end marker.
    static uint32_t HashElements(const graphics::tVertexElement* elements, int32_t count);
    static int32_t ComputeVertexSize(const graphics::tVertexElement* elements, int32_t count);

    // The declaration with these elements, one reference counted; -1 when refused, the table is full or
    // the device made nothing. A new declaration gets its twin at once.
    int32_t CreateVertexDeclaration(const graphics::tVertexElement* elements);
    // Drops one reference and sets the handle to -1; -1 does nothing.
    void ReleaseVertexDeclaration(int32_t* handle);
    // Until every record is free, then every twin entry is cleared (shutdown).
    void ReleaseEverything();

    int32_t GetVertexSize(int32_t handle) const;
    graphics::tObject GetDeviceDeclaration(int32_t handle) const;
    const tVertexDeclRemap& GetRemap(int32_t handle) const;
    // The device object the fixed-function path sets: the twin's, else the declaration's own.
    graphics::tObject GetFixedFunctionDeclaration(int32_t handle) const;

private:
    void Remap(int32_t handle);
    int32_t FindMatch(uint32_t hash, const graphics::tVertexElement* elements, int32_t count) const;
    void OnLastRelease(int32_t handle) override;

    graphics::cDevice* mDevice;
    bool mReleasingAll = false;
    tVertexDeclRemap mRemaps[CAPACITY];
};
