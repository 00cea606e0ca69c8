// The sales region the game runs in: region bits and a content-variant flag, from the games rating
// system chosen in the parental controls or, when that cannot be read, from the locale's country.
#pragma once

#include <cstddef>
#include <cstdint>

// The parental-control query. This platform has no such service, so connecting always fails and
// detection falls through to the locale.
bool ConnectWmi(const char* nameSpace);
// The last instance's property value as text; false when not connected or nothing was read.
bool QueryWmiProperty(const char* className, const char* propertyName, char* value, size_t valueSize);
void DisconnectWmi();

class cRatingSystem {
public:
    enum : uint32_t {
        REGION_JAPAN = 1u << 0,
        REGION_NORTH_AMERICA = 1u << 1,
        REGION_SOUTH_AMERICA = 1u << 2,
        REGION_CANADA = 1u << 3,
        REGION_UK = 1u << 4,
        REGION_EUROPE = 1u << 5,
        REGION_EASTERN_EUROPE = 1u << 6,
        REGION_AUSTRALIA = 1u << 7,
        REGION_NEW_ZEALAND = 1u << 8,
        REGION_RUSSIA = 1u << 9,
        REGION_HONG_KONG = 1u << 10,
        REGION_TAIWAN = 1u << 11,
        REGION_SOUTHEAST_ASIA = 1u << 12,
        REGION_KOREA = 1u << 13,
        REGION_CHINA = 1u << 14,
        REGION_REST_OF_THE_WORLD = 1u << 31,
    };
    static constexpr int32_t NUM_REGIONS = 16;  // bits 0..14 and bit 31 as index 15
    static constexpr int32_t REST_OF_THE_WORLD_INDEX = 15;
    static constexpr int32_t RATING_SYSTEM_ID_LENGTH = 38;  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"

    // Clears the result, then sets it from the parental controls when they answer, else from the
    // country of the user's default locale.
    void Detect();
    // The two tables of Detect, one source each. An unknown identifier or country (or none) gives
    // Rest_of_the_World.
    void SetFromRatingSystem(const char* identifier);
    void SetFromCountry(const char* country);

    // First set bit in the order 0..14, then bit 31 as 15; 15 when none is set.
    int32_t GetIndex() const;
    bool GetContentVariant() const { return mContentVariant != 0; }
    uint32_t GetRegionBits() const { return mRegionBits; }
    // "Japan" .. "China", "Rest_of_the_World" for 15; null outside 0..15.
    static const char* GetRegionName(int32_t index);

private:
    uint32_t mRegionBits = 0;
    uint8_t mContentVariant = 0;
};
