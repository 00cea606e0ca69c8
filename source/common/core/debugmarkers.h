// The scene's debug markers: up to 32 points or rays (a pair of points, or a box between two corners),
// each with a colour and a label stamped with the scene time, that the ejection and clearance steps
// record for the debug display. A full list starts again from empty rather than refusing a marker.
#pragma once

#include <cstdint>
#include <cstdio>

#include "library/systemlib/common/math.h"

struct tDebugMarker {
    static constexpr int32_t LABEL_SIZE = 64;
    COORD3 mPoints[2]{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // Two points: a ray, or with mBox a box between the two corners.
    bool mTwoPoints = false;
    bool mBox = false;
    uint32_t mColour = 0;
    char mLabel[LABEL_SIZE] = {};
    bool mUsed = false;
};

class cDebugMarkerList {
public:
    static constexpr int32_t NUM_MARKERS = 32;

    // One point, a ray, or a box; the label is "<text> frame<seconds>" cut to 63 characters.
    void AddPoint(const COORD3& point, uint32_t colour, const char* text, float seconds) {
        Add(point, point, false, false, colour, text, seconds);
    }
    void AddRay(const COORD3& from, const COORD3& to, uint32_t colour, const char* text, float seconds) {
        Add(from, to, true, false, colour, text, seconds);
    }
    void AddBox(const COORD3& min, const COORD3& max, uint32_t colour, const char* text, float seconds) {
        Add(min, max, true, true, colour, text, seconds);
    }
    void Clear() {
        for (tDebugMarker& marker : mMarkers) marker = tDebugMarker{};
    }
    int32_t GetCount() const {
        int32_t count = 0;
        for (const tDebugMarker& marker : mMarkers) count += marker.mUsed ? 1 : 0;
        return count;
    }
    const tDebugMarker& Get(int32_t index) const { return mMarkers[index >= 0 && index < NUM_MARKERS ? index : 0]; }

private:
    void Add(const COORD3& a, const COORD3& b, bool twoPoints, bool box, uint32_t colour, const char* text,
             float seconds) {
        tDebugMarker* free = FirstFree();
        if (free == nullptr) {
            Clear();
            free = &mMarkers[0];
        }
        free->mPoints[0] = a;
        free->mPoints[1] = b;
        free->mTwoPoints = twoPoints;
        free->mBox = box;
        free->mColour = colour;
        std::snprintf(free->mLabel, sizeof(free->mLabel), "%s frame<%.2f>", text != nullptr ? text : "",
                      static_cast<double>(seconds));
        free->mUsed = true;
    }
    tDebugMarker* FirstFree() {
        for (tDebugMarker& marker : mMarkers)
            if (!marker.mUsed) return &marker;
        return nullptr;
    }

    tDebugMarker mMarkers[NUM_MARKERS];
};
