// The decal manager: stains, prints, scorch marks and splats. World decals are projected onto the
// collision mesh of the object they land on, clipped by their box and written into rings of vertices and
// indices whose oldest entries are overwritten; screen decals are splats on the lens; the skinned
// projector queues texture projections onto characters. The scene owns one and updates it once a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "library/renderlib/common/particledecalhitlist.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"
#include "source/common/render/decalrecords.h"

class cGameActor;
class cPhysicsObject;
class cRenderView;
class cSubmitRender;
class cSkinnedDecalLayers;
class cDecalLayerModel;
class cZombieRenderer;
struct tZombieDecalProjector;
class cScene;
struct cRayCastHit;
class cPhysicsPhantomObject;
struct tCollisionMeshDesc;

constexpr float DECAL_FOREVER = 1e20f;

// Every decal type: name, family (the lightest of its light/medium/heavy set; -1 none, -2 never stepped
// in), search group, lifetime, world texture, screen texture and the effect it spawns.
#define DECAL_TYPE_TABLE(X)                                                                                            \
    X(EMITTERDECAL_BLOOD_LIGHT, 0, 0, DECAL_FOREVER, "Blood_light_decal", "BloodLight_ScreenDecal", "")       /* 0 */  \
    X(EMITTERDECAL_BLOOD_MEDIUM, 0, 0, DECAL_FOREVER, "Blood_medium_decal", "BloodMedium_ScreenDecal", "")    /* 1 */  \
    X(EMITTERDECAL_BLOOD_HEAVY, 0, 0, DECAL_FOREVER, "Blood_heavy_decal", "BloodHeavy_ScreenDecal", "")       /* 2 */  \
    X(EMITTERDECAL_ELECTRICITY, -1, 13, 0.0f, "", "", "")                                                     /* 3 */  \
    X(EMITTERDECAL_COOKING_OIL_LIGHT, 4, 1, DECAL_FOREVER, "light_decal", "", "")                             /* 4 */  \
    X(EMITTERDECAL_COOKING_OIL_MEDIUM, 4, 1, DECAL_FOREVER, "medium_decal", "", "")                           /* 5 */  \
    X(EMITTERDECAL_COOKING_OIL_HEAVY, 4, 1, DECAL_FOREVER, "heavy_decal", "", "")                             /* 6 */  \
    X(EMITTERDECAL_MOTOR_OIL_LIGHT, 7, 2, DECAL_FOREVER, "light_decal", "", "")                               /* 7 */  \
    X(EMITTERDECAL_MOTOR_OIL_MEDIUM, 7, 2, DECAL_FOREVER, "medium_decal", "", "")                             /* 8 */  \
    X(EMITTERDECAL_MOTOR_OIL_HEAVY, 7, 2, DECAL_FOREVER, "heavy_decal", "", "")                               /* 9 */  \
    X(EMITTERDECAL_SPAWN_FIRE_SPLASH, -1, 26, 0.0f, "", "", "fire_wpn_dc_3")                                  /* 10 */ \
    X(EMITTERDECAL_SPAWN_WATER_SPLASH, -1, 26, 0.0f, "", "", "watersplat_elm_bs_1")                           /* 11 */ \
    X(EMITTERDECAL_BUG_SQUASH, -2, 28, DECAL_FOREVER, "bug_squash", "", "")                                   /* 12 */ \
    X(EMITTERDECAL_MOLOTOV_COCKTAIL, -2, 3, 8.0f, "heavy_decal", "", "fire_wpn_dc_3")                         /* 13 */ \
    X(EMITTERDECAL_MUSTARD_LIGHT, 14, 4, DECAL_FOREVER, "light_decal", "", "")                                /* 14 */ \
    X(EMITTERDECAL_MUSTARD_MEDIUM, 14, 4, DECAL_FOREVER, "medium_decal", "", "")                              /* 15 */ \
    X(EMITTERDECAL_MUSTARD_HEAVY, 14, 4, DECAL_FOREVER, "heavy_decal", "", "")                                /* 16 */ \
    X(EMITTERDECAL_BEER_LIGHT, 17, 5, DECAL_FOREVER, "light_decal", "", "")                                   /* 17 */ \
    X(EMITTERDECAL_BEER_MEDIUM, 17, 5, DECAL_FOREVER, "medium_decal", "", "")                                 /* 18 */ \
    X(EMITTERDECAL_BEER_HEAVY, 17, 5, DECAL_FOREVER, "heavy_decal", "", "")                                   /* 19 */ \
    X(EMITTERDECAL_VOMIT_LIGHT, 20, 6, DECAL_FOREVER, "light_decal", "", "")                                  /* 20 */ \
    X(EMITTERDECAL_VOMIT_MEDIUM, 20, 6, DECAL_FOREVER, "medium_decal", "", "")                                /* 21 */ \
    X(EMITTERDECAL_VOMIT_HEAVY, 20, 6, DECAL_FOREVER, "heavy_decal", "", "")                                  /* 22 */ \
    X(EMITTERDECAL_PAINT_LIGHT, -1, 7, DECAL_FOREVER, "light_decal", "", "")                                  /* 23 */ \
    X(EMITTERDECAL_PAINT_MEDIUM, -1, 7, DECAL_FOREVER, "medium_decal", "", "")                                /* 24 */ \
    X(EMITTERDECAL_PAINT_HEAVY, -1, 7, DECAL_FOREVER, "heavy_decal", "", "")                                  /* 25 */ \
    X(EMITTERDECAL_GLUE_LIGHT, 26, 8, DECAL_FOREVER, "light_decal", "", "")                                   /* 26 */ \
    X(EMITTERDECAL_GLUE_MEDIUM, 26, 8, DECAL_FOREVER, "medium_decal", "", "")                                 /* 27 */ \
    X(EMITTERDECAL_GLUE_HEAVY, 26, 8, DECAL_FOREVER, "heavy_decal", "", "")                                   /* 28 */ \
    X(EMITTERDECAL_PAINTBALL_LIGHT, 29, 9, DECAL_FOREVER, "light_decal", "", "")                              /* 29 */ \
    X(EMITTERDECAL_PAINTBALL_MEDIUM, 29, 9, DECAL_FOREVER, "medium_decal", "", "")                            /* 30 */ \
    X(EMITTERDECAL_PAINTBALL_HEAVY, 29, 9, DECAL_FOREVER, "heavy_decal", "", "")                              /* 31 */ \
    X(EMITTERDECAL_SPAWN_WIND_SPLASH, -1, 26, 0.0f, "", "", "windblast_elm_c_2_unq")                          /* 32 */ \
    X(EMITTERDECAL_BULLET_HOLE_LIGHT, -2, 10, DECAL_FOREVER, "bullet_impact_decal", "", "")                   /* 33 */ \
    X(EMITTERDECAL_SHAMPOO_LIGHT, 34, 11, DECAL_FOREVER, "light_decal", "", "")                               /* 34 */ \
    X(EMITTERDECAL_SHAMPOO_MEDIUM, 34, 11, DECAL_FOREVER, "medium_decal", "", "")                             /* 35 */ \
    X(EMITTERDECAL_SHAMPOO_HEAVY, 34, 11, DECAL_FOREVER, "heavy_decal", "", "")                               /* 36 */ \
    X(EMITTERDECAL_COFFEE_LIGHT, 37, 12, DECAL_FOREVER, "light_decal", "", "")                                /* 37 */ \
    X(EMITTERDECAL_COFFEE_MEDIUM, 37, 12, DECAL_FOREVER, "medium_decal", "", "")                              /* 38 */ \
    X(EMITTERDECAL_COFFEE_HEAVY, 37, 12, DECAL_FOREVER, "heavy_decal", "", "")                                /* 39 */ \
    X(EMITTERDECAL_SHOEPRINT, -2, 27, DECAL_FOREVER, "shoeprint", "", "")                                     /* 40 */ \
    X(EMITTERDECAL_LSHOEPRINT, -2, 27, DECAL_FOREVER, "ladies_shoeprint", "", "")                             /* 41 */ \
    X(EMITTERDECAL_SNEAKERPRINT, -2, 27, DECAL_FOREVER, "sneakerprint", "", "")                               /* 42 */ \
    X(EMITTERDECAL_SANDALPRINT, -2, 27, DECAL_FOREVER, "sandalprint", "", "")                                 /* 43 */ \
    X(EMITTERDECAL_BAREFOOTPRINT, -2, 27, DECAL_FOREVER, "barefootprint", "", "")                             /* 44 */ \
    X(EMITTERDECAL_LAME_UNUSED, -1, 28, DECAL_FOREVER, "", "", "")                                            /* 45 */ \
    X(EMITTERDECAL_FIRE_IGNITE, -1, 3, 0.0f, "", "", "")                                                      /* 46 */ \
    X(EMITTERDECAL_GAS_ZOMBIE_BLOOD_PUKE, 0, 0, DECAL_FOREVER, "medium_decal", "BloodMedium_ScreenDecal", "") /* 47 */ \
    X(EMITTERDECAL_SPAWN_BEER_SPLASH, -1, 26, 0.0f, "", "", "beersplat_elm_bs_2")                             /* 48 */ \
    X(EMITTERDECAL_ELECTRICITY_THUNDER, -1, 13, 0.0f, "", "", "")                                             /* 49 */ \
    X(EMITTERDECAL_PERFUME_LIGHT, 50, 14, DECAL_FOREVER, "light_decal", "", "")                               /* 50 */ \
    X(EMITTERDECAL_PERFUME_MEDIUM, 50, 14, DECAL_FOREVER, "medium_decal", "", "")                             /* 51 */ \
    X(EMITTERDECAL_PERFUME_HEAVY, 50, 14, DECAL_FOREVER, "heavy_decal", "", "")                               /* 52 */ \
    X(EMITTERDECAL_BHC, -1, 15, 0.0f, "", "", "")                                                             /* 53 */ \
    X(EMITTERDECAL_EXPLOSION_MEDIUM, -2, 28, DECAL_FOREVER, "explosion_decal", "", "")                        /* 54 */ \
    X(EMITTERDECAL_FIRE_EXT_LIGHT, 55, 28, DECAL_FOREVER, "freeze_light", "", "")                             /* 55 */ \
    X(EMITTERDECAL_FIRE_EXT_MEDIUM, 55, 28, DECAL_FOREVER, "freeze_medium", "", "")                           /* 56 */ \
    X(EMITTERDECAL_SPAWN_HEAVY_BLOOD_SPLASH, -1, 26, 0.0f, "", "", "splash_bld_bs_3")                         /* 57 */ \
    X(EMITTERDECAL_SPAWN_POWER_GUITAR_SPLASH, -1, 26, 0.0f, "", "", "powerguitargrnd_wpn_c_1")                /* 58 */ \
    X(EMITTERDECAL_SBHC, -1, 15, 0.0f, "", "", "")                                                            /* 59 */ \
    X(EMITTERDECAL_ELECTRICITY_BURST, -1, 13, 0.0f, "", "", "")                                               /* 60 */ \
    X(EMITTERDECAL_SPAWN_MEDIUM_BLOOD_SPLASH, -1, 26, 0.0f, "", "", "splash_bld_bs_2")                        /* 61 */ \
    X(EMITTERDECAL_SPAWN_LIGHT_BLOOD_SPLASH, -1, 26, 0.0f, "", "", "splash_bld_bs_1")                         /* 62 */ \
    X(EMITTERDECAL_SPAWN_MEDIUM_VOMIT_SPLASH, -1, 26, 0.0f, "", "", "splashvomit_chr_bs_2")                   /* 63 */ \
    X(EMITTERDECAL_ZOMBIE_SLIP, -1, 16, DECAL_FOREVER, "", "", "")                                            /* 64 */ \
    X(EMITTERDECAL_PAINT_LIGHT_BLUE, -1, 7, DECAL_FOREVER, "light_decal", "", "")                             /* 65 */ \
    X(EMITTERDECAL_PAINT_MEDIUM_BLUE, -1, 7, DECAL_FOREVER, "medium_decal", "", "")                           /* 66 */ \
    X(EMITTERDECAL_PAINT_HEAVY_BLUE, -1, 7, DECAL_FOREVER, "heavy_decal", "", "")                             /* 67 */ \
    X(EMITTERDECAL_PAINT_LIGHT_RED, -1, 7, DECAL_FOREVER, "light_decal", "", "")                              /* 68 */ \
    X(EMITTERDECAL_PAINT_MEDIUM_RED, -1, 7, DECAL_FOREVER, "medium_decal", "", "")                            /* 69 */ \
    X(EMITTERDECAL_PAINT_HEAVY_RED, -1, 7, DECAL_FOREVER, "heavy_decal", "", "")                              /* 70 */ \
    X(EMITTERDECAL_PAINT_LIGHT_PURPLE, -1, 7, DECAL_FOREVER, "light_decal", "", "")                           /* 71 */ \
    X(EMITTERDECAL_PAINT_MEDIUM_PURPLE, -1, 7, DECAL_FOREVER, "medium_decal", "", "")                         /* 72 */ \
    X(EMITTERDECAL_PAINT_HEAVY_PURPLE, -1, 7, DECAL_FOREVER, "heavy_decal", "", "")                           /* 73 */ \
    X(EMITTERDECAL_PAINT_LIGHT_USA, -1, 7, DECAL_FOREVER, "light_decal", "", "")                              /* 74 */ \
    X(EMITTERDECAL_PAINT_MEDIUM_USA, -1, 7, DECAL_FOREVER, "medium_decal", "", "")                            /* 75 */ \
    X(EMITTERDECAL_PAINT_HEAVY_USA, -1, 7, DECAL_FOREVER, "heavy_decal", "", "")                              /* 76 */ \
    X(EMITTERDECAL_COLLISION_DEATH, -1, 28, DECAL_FOREVER, "", "", "")                                        /* 77 */ \
    X(EMITTERDECAL_BEER, -1, 5, DECAL_FOREVER, "beer_decal", "", "")                                          /* 78 */ \
    X(EMITTERDECAL_SPAWN_GLASS_BREAK, -1, 26, DECAL_FOREVER, "", "", "glassbounce_env_bl_3")                  /* 79 */ \
    X(EMITTERDECAL_SLIP_BLOB, -1, 17, DECAL_FOREVER, "", "", "")                                              /* 80 */ \
    X(EMITTERDECAL_AIR_HORN_BLOB, -1, 18, DECAL_FOREVER, "", "", "")                                          /* 81 */ \
    X(EMITTERDECAL_POWER_GUITAR_BLOB, -1, 19, DECAL_FOREVER, "", "", "")                                      /* 82 */ \
    X(EMITTERDECAL_MEATS_MEDIUM, 83, 20, 0.0f, "medium_decal", "", "")                                        /* 83 */ \
    X(EMITTERDECAL_MEATS_HEAVY, 83, 20, 0.0f, "heavy_decal", "", "")                                          /* 84 */ \
    X(EMITTERDECAL_CAKE_MEDIUM, 85, 21, 0.0f, "medium_decal", "", "")                                         /* 85 */ \
    X(EMITTERDECAL_CAKE_HEAVY, 85, 21, 0.0f, "heavy_decal", "", "")                                           /* 86 */ \
    X(EMITTERDECAL_RED_WINE_MEDIUM, 87, 22, DECAL_FOREVER, "medium_decal", "", "")                            /* 87 */ \
    X(EMITTERDECAL_RED_WINE_HEAVY, 87, 22, DECAL_FOREVER, "heavy_decal", "", "")                              /* 88 */ \
    X(EMITTERDECAL_CLEAR_LIQUID_MEDIUM, 89, 23, DECAL_FOREVER, "medium_decal", "", "")                        /* 89 */ \
    X(EMITTERDECAL_CLEAR_LIQUID_HEAVY, 89, 23, DECAL_FOREVER, "heavy_decal", "", "")                          /* 90 */ \
    X(EMITTERDECAL_WHIP_CREAM_LIGHT, 91, 24, DECAL_FOREVER, "light_decal", "", "")                            /* 91 */ \
    X(EMITTERDECAL_WHIP_CREAM_MEDIUM, 91, 24, DECAL_FOREVER, "medium_decal", "", "")                          /* 92 */ \
    X(EMITTERDECAL_WHIP_CREAM_HEAVY, 91, 24, DECAL_FOREVER, "heavy_decal", "", "")                            /* 93 */ \
    X(EMITTERDECAL_SPAWN_WINE_SPLASH, -1, 26, 0.0f, "", "", "splashwine_env_bs_1")                            /* 94 */ \
    X(EMITTERDECAL_SPAWN_WATER2_SPLASH, -1, 26, 0.0f, "", "", "splashwater_env_bs_1")                         /* 95 */ \
    X(EMITTERDECAL_SPAWN_MEATS_SPLASH, -1, 26, 0.0f, "", "", "splashmeats_env_bs_1")                          /* 96 */ \
    X(EMITTERDECAL_SPAWN_CREAM_SPLASH, -1, 26, 0.0f, "", "", "splashcream_env_bs_1")                          /* 97 */ \
    X(EMITTERDECAL_SPAWN_COFFEE_SPLASH, -1, 26, 0.0f, "", "", "splashcoffee_env_bs_1")                        /* 98 */ \
    X(EMITTERDECAL_SPAWN_BROWNCAKE_SPLASH, -1, 26, 0.0f, "", "", "splashbrowncake_env_bs_1")                  /* 99 */ \
    X(EMITTERDECAL_ATM_HACKER, -1, 13, 0.0f, "", "", "electrocuted_chr_c_1")              /* 100 */                    \
    X(EMITTERDECAL_SPAWN_SPLASHGAS_BS_1, -1, 26, 0.0f, "", "", "splashgas_cin_bs_1")      /* 101 */                    \
    X(EMITTERDECAL_FIREWORKS_DAMAGE, -1, 28, 0.0f, "", "", "")                            /* 102 */                    \
    X(EMITTERDECAL_SPAWN_FLAMEHIT_SPLASH, -1, 26, 0.0f, "", "", "flamehit_wpn_c_1")       /* 103 */                    \
    X(EMITTERDECAL_SPAWN_DROP_BLOOD_SPLASH, -1, 26, 0.0f, "", "", "splashdrop_bld_dbs_1") /* 104 */

enum eDecalType : int32_t {
#define DECAL_TYPE_ENUM(name, family, group, lifetime, world, screen, effect) name,
    DECAL_TYPE_TABLE(DECAL_TYPE_ENUM)
#undef DECAL_TYPE_ENUM
        NUM_DECAL_TYPES,
    NO_DECAL_TYPE = NUM_DECAL_TYPES,
};

struct tDecalTypeInfo {
    const char* mName;
    int32_t mFamily;
    int32_t mSearchGroup;
    float mLifetime;
    const char* mWorldTexture;
    const char* mScreenTexture;
    const char* mEffect;
};

// The row of a type; null outside 0..104.
const tDecalTypeInfo* GetDecalTypeInfo(int32_t type);
// The type's colour; types without an entry of their own share white.
const COORD4& GetDecalColour(int32_t type);
// Whether the type has a colour entry of its own (white-entry types draw without a colour set).
bool HasOwnDecalColour(int32_t type);
// The colour of a print stamped after stepping into the type.
COORD4 GetFootprintColour(int32_t type);

// The mesh a decal projects onto: the collision mesh the object was built from, or null.
const tCollisionMeshDesc* GetDecalTargetMesh(const cPhysicsObject* target);

class cDecalList {
public:
    static constexpr int32_t KIND_WORLD = 0;
    static constexpr int32_t KIND_SCREEN = 1;

    cDecalList(int32_t kind, int32_t capacity, float fadeTime);
    virtual ~cDecalList() = default;
    virtual void Clear();
    virtual int32_t AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up,
                             const COORD3& direction, const COORD3& forward, float size, int32_t type,
                             cPhysicsObject* target) = 0;
    // Grows a light or medium stain one size; anything else stays as it is.
    virtual void Promote(int32_t slot);
    virtual void RemoveDecal(int32_t slot);

    // Merges into a near decal of the same family, or adds a new one; -1 when merged or refused.
    int32_t AddFromParticleHit(const tParticleDecalHit& hit, const COORD3& point, const COORD3& normal, float time,
                               cPhysicsObject* target);

    int32_t GetKind() const { return mKind; }
    int32_t GetCapacity() const { return static_cast<int32_t>(mSlots.size()); }
    const tDecal& GetDecal(int32_t slot) const { return mSlots[slot]; }
    int32_t GetTypeCount(int32_t type) const { return type >= 0 && type < NUM_DECAL_TYPES ? mTypeCounts[type] : 0; }
    int32_t CountActive() const;

protected:
    // The head's slot, the oldest decal overwritten when it is still there.
    int32_t AllocateSlot();

    int32_t mKind;
    std::vector<tDecal> mSlots;
    int32_t mHead = 0;
    int32_t mTail = 0;
    int32_t mSlotsUsed = 0;  // one past the highest slot the ring has handed out since the last clear
    float mFadeTime;
    float mLifetimes[NUM_DECAL_TYPES] = {};
    int32_t mTypeCounts[NUM_DECAL_TYPES] = {};
};

struct tDecalSearchEntry {
    COORD3 mPosition;
    float mSize = 0.0f;
    int32_t mSlot = -1;
};

// A block of decal vertices in per-frame memory waiting for the draw thread's upload.
struct tDecalVertexUpload {
    const COORD4* mData = nullptr;
    int32_t mFirstVertex = 0;
    int32_t mVertexCount = 0;
};

// The rank of a type in the order world decals are drawn (earlier first); NUM_DECAL_TYPES outside 0..104.
int32_t GetDecalDrawOrder(int32_t type);

// The decals' program-wide draw switches, all on at start; the last skips the target-visibility test.
// The two debug modes are off at start: the wireframe (every decal in one draw of lines, nothing fading)
// and the batches drawn with the plain white texture.
struct tDecalDrawSwitches {
    bool mDecals = true;
    bool mScreenDecals = true;
    bool mDepthBias = true;
    bool mSkipVisibilityTest = true;
    bool mWireframe = false;
    bool mPlainBatches = false;
};
extern tDecalDrawSwitches gDecalDrawSwitches;

// One write of the upload rotation: a block of this frame into a stream, or the catch-up copy of a block
// of two frames ago from one stream into another.
struct tDecalStreamWrite {
    bool mCopy = false;
    int32_t mStream = -1;
    int32_t mSource = -1;
    int32_t mFirstVertex = 0;
    int32_t mVertexCount = 0;
};

// One draw of world decals: a run of one type and one light volume (a print is always drawn alone).
struct tDecalBatch {
    int32_t mType = -1;
    int32_t mLightVolume = -1;
    int32_t mFirstIndex = 0;
    int32_t mIndexCount = 0;
    int32_t mDecals = 0;
    const char* mShader = "";
    bool mColourSet = false;  // the type's own permanent colour set
    bool mOwnColour = false;  // a print's own colour, pushed for its draw
    bool mLines = false;      // the wireframe's one draw
    bool mPlain = false;      // drawn with the white texture
    COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    COORD3 mAmbient{1.0f, 1.0f, 1.0f};
};

// What the last collection of the world decals counted.
struct tDecalDrawCounts {
    int32_t mActive = 0;
    int32_t mDrawn = 0;
    int32_t mIndices = 0;
    int32_t mFading = 0;
    int32_t mSkipped = 0;  // decals left out by the index cap
    int32_t mActiveByType[NUM_DECAL_TYPES] = {};
    int32_t mDrawnByType[NUM_DECAL_TYPES] = {};
};

class cWorldDecalList : public cDecalList {
public:
    static constexpr int32_t NUM_SEARCH_LISTS = 25;
    static constexpr int32_t MAX_ADDS_PER_FRAME = 128;
    static constexpr int32_t NUM_BUFFERED_FRAMES = 2;

    cWorldDecalList(int32_t capacity, int32_t ringSize);
    void Clear() override;
    int32_t AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up, const COORD3& direction,
                     const COORD3& forward, float size, int32_t type, cPhysicsObject* target) override;
    void RemoveDecal(int32_t slot) override;

    // A new buffered frame: its adds count from zero and its uploads start empty.
    void BeginFrame();
    // Registers a decal made from a particle hit for the point query and expiry.
    void RegisterForSearch(int32_t slot, const COORD3& point, const COORD3& normal);
    // Removes every search-registered decal whose expiry is not after the time.
    void ExpireSearchable(float time);
    // The type of the last active decal whose circle holds the point; -1 none.
    int32_t FindTypeAt(const COORD3& point) const;
    void RemoveOnObject(const cPhysicsObject* target);

    const tDecalRenderInfo& GetRenderInfo(int32_t slot) const { return mInfos[slot]; }
    tDecalRenderInfo& GetRenderInfo(int32_t slot) { return mInfos[slot]; }
    int32_t GetSearchCount(int32_t group) const { return mSearchCounts[group]; }
    int32_t GetIndexWrite() const { return mIndexWrite; }
    int32_t GetVertexWrite() const { return mVertexWrite; }
    uint16_t GetRingIndex(int32_t n) const { return mIndexRing[n]; }
    int32_t GetAddedThisFrame() const { return mAddedThisFrame; }
    const std::vector<tDecalVertexUpload>& GetPendingUploads() const { return mUploads[mFrame]; }
    // The 32-byte vertices of the last add: position, normal, u, v as two COORD4s each.
    const COORD4* GetLastVertices() const { return mLastVertices; }
    int32_t GetLastVertexCount() const { return mLastVertexCount; }

    // ---- Drawing ----
    static constexpr int32_t NUM_STREAMS = 3;
    static constexpr int32_t VERTEX_BYTES = 32;
    static constexpr int32_t FOOTPRINT_FIRST = 40;
    static constexpr int32_t FOOTPRINT_LAST = 44;
    static constexpr float DEPTH_BIAS = -0.00003f;
    static constexpr float SLOPE_DEPTH_BIAS = -0.3f;
    // The three vertex and index streams; none without a render object.
    void CreateStreams();
    void ReleaseStreams();
    // The frame's upload rotation: the blocks of two frames ago copied into the stream drawn now, then
    // this frame's blocks written into it and the next one (a block past the ring's end in two pieces).
    // Returns the stream drawn; the writes are kept (GetStreamWrites).
    int32_t RotateStreams();
    // Collects the decals visible at the time, sorts them (light volume, draw order, fading first), copies
    // their indices into the list (room for that many) and cuts the batches. Returns the index count.
    int32_t BuildDrawList(float time, uint16_t* indices, int32_t room);
    // Uploads, collects and draws into the current view (the main view's).
    void Render(float time);
    const std::vector<tDecalStreamWrite>& GetStreamWrites() const { return mStreamWrites; }
    const std::vector<tDecalBatch>& GetBatches() const { return mBatches; }
    // The slots drawn, in draw order.
    const std::vector<uint16_t>& GetDrawList() const { return mDrawList; }
    const tDecalDrawCounts& GetDrawCounts() const { return mCounts; }
    int32_t GetCapLogs() const { return mCapLogs; }
    void CountRenderFrame() { ++mRenderFrames; }
    // With the target-visibility test switched on, whether a decal's target was drawn this frame; the
    // decal manager gives its own (none lets every decal through).
    using tTargetDrawnTest = bool (*)(const cPhysicsObject* target);
    void SetTargetDrawnTest(tTargetDrawnTest test) { mTargetDrawn = test; }

private:
    // Builds the clipped triangles of the mesh into the scratch arrays; false on bad mesh data.
    bool ClipMesh(const tCollisionMeshDesc& mesh, const COORD3& reference);
    void ClipPolygon(std::vector<COORD3>& polygon);
    void MakeRoom(int32_t indexCount);

    std::vector<tDecalRenderInfo> mInfos;
    std::vector<tDecalSearchEntry> mSearch[NUM_SEARCH_LISTS];
    int32_t mSearchCounts[NUM_SEARCH_LISTS] = {};
    std::vector<tDecalVertexUpload> mUploads[NUM_BUFFERED_FRAMES];
    int32_t mFrame = 0;
    int32_t mRingSize;
    std::vector<uint16_t> mIndexRing;
    int32_t mVertexWrite = 0;
    int32_t mIndexWrite = 0;
    COORD4 mPlanes[6];
    std::vector<COORD3> mScratchPositions;
    std::vector<COORD3> mScratchNormals;
    std::vector<COORD3> mClipScratch;
    int32_t mTriangleCount = 0;
    float mSmallestFacing = 1.0f;
    COORD3 mProjection;
    int32_t mAddedThisFrame = 0;
    const COORD4* mLastVertices = nullptr;
    int32_t mLastVertexCount = 0;

    // Stream writes of one block, split at the ring's end.
    void WriteBlock(bool copy, int32_t stream, int32_t source, const COORD4* data, int32_t first, int32_t count);
    void BuildColourSets();
    void DrawBatch(const tDecalBatch& batch, cSubmitRender& render);

    int32_t mVertexStreams[NUM_STREAMS] = {-1, -1, -1};
    int32_t mIndexStreams[NUM_STREAMS] = {-1, -1, -1};
    int32_t mDeclaration = -1;
    uint32_t mShaders[2] = {};  // "Decal", "DecalColouredTexture"
    int32_t mStreamDrawn = NUM_STREAMS - 1;
    // The blocks written in each of the last three frames (data pointers not kept: copies need none).
    std::vector<tDecalVertexUpload> mWritten[NUM_STREAMS];
    int32_t mWrittenList = 0;
    std::vector<tDecalStreamWrite> mStreamWrites;
    std::vector<uint16_t> mDrawList;
    std::vector<uint64_t> mSortKeys;
    std::vector<tDecalBatch> mBatches;
    tDecalDrawCounts mCounts;
    int32_t mColourSets[NUM_DECAL_TYPES];
    bool mColourSetsBuilt = false;
    int32_t mCapLoggedFrame = -1;
    int32_t mCapLogs = 0;
    int32_t mRenderFrames = 0;
    int32_t mLoggedBatches = -1;
    int32_t mLoggedIndices = -1;
    const int32_t* mWorldTextures = nullptr;
    tTargetDrawnTest mTargetDrawn = nullptr;

    friend class cDecalManager;
};

class cScreenDecalList : public cDecalList {
public:
    static constexpr float SCREEN_LIFETIME = 2.0f;

    explicit cScreenDecalList(int32_t capacity);
    void Clear() override;
    int32_t AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up, const COORD3& direction,
                     const COORD3& forward, float size, int32_t type, cPhysicsObject* target) override;
    void RemoveDecal(int32_t slot) override;
    const tScreenDecalInfo& GetInfo(int32_t slot) const { return mInfos[slot]; }
    // The alpha a splat shows at the time: its colour's, faded over its last second to 0 at expiry.
    float GetAlphaAt(int32_t slot, float time) const;
    // Draws the splats visible at the time before the camera whose view matrix is given; the count drawn.
    int32_t Render(float time, const MATRIX44& view, const int32_t* screenTextures);
    void CreateQuad();
    void ReleaseQuad();

private:
    std::vector<tScreenDecalInfo> mInfos;
    int32_t mQuad = -1;
    int32_t mDeclaration = -1;
    uint32_t mShader = 0;
};

class cSkinnedDecalProjector {
public:
    static constexpr int32_t NUM_TARGETS = 6;
    static constexpr int32_t NUM_LAYERS = 7;
    static constexpr int32_t MAX_PROJECTIONS = 20;
    static constexpr int32_t MAX_RENDER_TARGETS_PER_FRAME = 2;
    static constexpr float STALE_SECONDS = 10.0f;

    struct tTarget {
        const void* mModel = nullptr;
        tSkinnedDecalLayer mLayers[NUM_LAYERS];
        float mLastHit = 0.0f;
        // The hit before this frame's: what the layers showed when the new stains are baked in.
        float mBakeFrom = 0.0f;
        int32_t mRenderTarget = -1;
        COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    };
    struct tProjection {
        const void* mModel = nullptr;
        int32_t mTexture = -1;
        MATRIX44 mProjection;
        COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
    };

    // The queue and this frame's render targets emptied; the next frame's drawing fills them.
    void BeginFrame();
    // Queues a projection of the type's world texture onto the model; false when nothing was queued.
    bool QueueProjection(const void* model, const COORD3& point, const COORD3& direction, float size, int32_t type,
                         float time, int32_t texture);
    void Reset();

    const tTarget& GetTarget(int32_t n) const { return mTargets[n]; }
    tTarget& GetTarget(int32_t n) { return mTargets[n]; }
    // Whether a projection onto the model is queued this frame.
    bool HasProjectionFor(const void* model) const {
        for (int32_t n = 0; n < mQueueCount; ++n)
            if (mQueue[n].mModel == model) return true;
        return false;
    }
    int32_t GetQueueCount() const { return mQueueCount; }
    const tProjection& GetProjection(int32_t n) const { return mQueue[n]; }

private:
    tTarget mTargets[NUM_TARGETS];
    tProjection mQueue[MAX_PROJECTIONS];
    int32_t mQueueCount = 0;
    int32_t mRenderTargetsThisFrame = 0;
};

// What the decals ask of the gameplay that no other service answers.
class cDecalServices {
public:
    virtual ~cDecalServices() = default;
    // Whether particles may splat on the lens now: the camera mode's or the held item's say.
    virtual bool CanLensSplat() { return false; }
};

// The main view as the lens splats see it: its view matrix, near distance and projection scales.
struct tDecalView {
    MATRIX44 mView;
    float mNear = 0.1f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    bool mValid = false;
};

// Whether a decal's target was drawn this render frame: its model (a prop's or an actor's) marked
// found in a view or drawn untested. Static world geometry names no model: never.
bool IsDecalTargetDrawn(const cPhysicsObject* target);

// The print a player's footwear leaves; -1 for an actor that leaves none.
int32_t GetFootwearDecalType(const cGameActor* actor);

// The axis a decal's forward starts from, turned about the direction by a draw of random stream 1.
COORD3 RandomDecalAxis(const COORD3& direction);

class cDecalManager {
public:
    static constexpr int32_t NUM_FOOTPRINT_PLAYERS = 4;
    static constexpr int32_t FOOTPRINT_STEPS = 10;
    static constexpr float FOOTPRINT_SIZE = 0.25f;
    static constexpr int32_t MAX_CASTS_PER_FRAME = 32;
    // A body whose collision mask carries this bit takes decals and projections.
    static constexpr uint32_t DECAL_COLLISION_FLAG = 0x10000;
    static constexpr float LENS_SPLAT_SCALE = 0.4f;

    struct tFootprintState {
        COORD4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t mStepsLeft = 0;
        int32_t mSteppedType = -1;
    };

    // The world decals take the vertex and index rings of the given size.
    static cDecalManager* Create(int32_t vertices, int32_t worldDecals, int32_t screenDecals, int32_t phantoms);
    cDecalManager(int32_t vertices, int32_t worldDecals, int32_t screenDecals, int32_t phantoms);
    ~cDecalManager();
    cDecalManager(const cDecalManager&) = delete;
    cDecalManager& operator=(const cDecalManager&) = delete;

    int32_t AddDecal(float time, const COORD4& colour, const COORD3& centre, const COORD3& up, const COORD3& direction,
                     const COORD3& forward, float size, int32_t type, cPhysicsObject* target);
    // The world decal of a particle hit; -1 when merged, refused, or the cast reports kind 11.
    int32_t AddParticleDecal(bool castFlag, int32_t castKind, const tParticleDecalHit& hit, const COORD3& point,
                             const COORD3& normal, float time, cPhysicsObject* body);
    // Once a frame: expiry, the projector's frame, then the particles' decal hits cast and turned into
    // decals, splashes, fires, lens splats and projections.
    void Update(float time, cParticleDecalHitList* hits);
    // The scene whose AI manager answers the particle hits; none answers nothing.
    void SetScene(cScene* scene) { mScene = scene; }
    void SetServices(cDecalServices* services) { mServices = services ? services : &mOwnServices; }
    cDecalServices& GetServices() const { return *mServices; }
    void SetView(const tDecalView& view) { mView = view; }
    // The view's matrix, near distance and projection scales; an invalid view without one.
    void SetViewFrom(cRenderView* view);
    void ClearAll();
    void ResetTransientState();
    // A player's footstep: stepping into a stain starts a trail of fading prints.
    void PlaceFootprint(cGameActor* actor, const COORD3& foot, const COORD3& heading);
    int32_t FindDecalTypeAt(const COORD3& point) const { return mWorld.FindTypeAt(point); }
    void RemoveDecalsOnObject(const cPhysicsObject* target) { mWorld.RemoveOnObject(target); }
    // The draw side's manager and device callbacks: they only ask, and the next update clears both lists.
    void ManagerCallback(bool flag);
    void DeviceCallback();
    // The main view's decals: the world decals, their charts, then the screen decals; other views nothing.
    void Render(cRenderView& view);
    // The debug statistics of the world decals' last draw; the game draws them while the debug menu's
    // switch is on (off at start).
    void DrawStatistics();
    static inline bool sDrawStatistics = false;
    // The decal charts while "EnableDecalChartz" is on.
    void UpdateCharts();
    float GetTime() const { return mTime; }
    // The decal textures of a type, found by name in the shared decal texture set; -1 for none.
    int32_t GetWorldTexture(int32_t type) const { return type >= 0 && type < NUM_DECAL_TYPES ? mWorldTextures[type] : -1; }
    // Finds the types' textures once the shared set is loaded; true once they have been looked up.
    bool LookUpTextures();
    static constexpr int32_t DECAL_TEXTURE_RESOURCE = 5;

    // The layers the projections are baked into, and the zombie renderer's way to them: each frame the
    // renderer is given the projector's slots and the layer drawer.
    cSkinnedDecalLayers* GetLayers() { return mLayers; }
    void BindZombieLayers(cZombieRenderer* renderer);
    // The slot of the model's stains, with the ten-second rule: the search ends at a slot hit more than
    // ten seconds ago; -1 for none.
    int32_t FindLayerSlot(const void* modelKey) const;
    // A game actor's model drawn through the layers of the manager bound this frame (the main view's),
    // when its stains are in a slot under the ten-second rule; false (nothing drawn) otherwise.
    static bool DrawThroughFrameLayers(const void* modelKey, cDecalLayerModel& model);
    // A manager going away stops being the frame's.
    static void UnbindFrameLayers(const cDecalManager* manager);
    // A model's layers for its slot (-1: none) drawn at the manager's time.
    void DrawLayers(int32_t slot, const void* modelKey, cDecalLayerModel& model, bool direct, bool faceDecal);

    cWorldDecalList& GetWorldList() { return mWorld; }
    cScreenDecalList& GetScreenList() { return mScreen; }
    cSkinnedDecalProjector& GetProjector() { return mProjector; }
    int32_t GetPhantomCount() const { return static_cast<int32_t>(mPhantoms.size()); }

private:
    // A particle's path cast: the body, point and normal it hit; false for no target.
    bool CastParticle(const tParticleDecalHit& hit, int32_t cast, cRayCastHit& rayHit, COORD3& point,
                      COORD3& normal) const;
    bool IsMiniGameRunning() const;
    // A group's splash effect at the hit, along the travel reflected about the normal.
    void SpawnSplash(const tParticleDecalHit& hit, const COORD3& point, const COORD3& normal);
    // The particle's crossing of the plane two metres past the near one, as a screen splat; false for none.
    bool LensSplat(const tParticleDecalHit& hit, float time);
    void UpdateParticleHits(float time, cParticleDecalHitList& hits);

    cWorldDecalList mWorld;
    cScreenDecalList mScreen;
    cSkinnedDecalProjector mProjector;
    float mTime = 0.0f;
    MATRIX44 mPreviousView;
    tFootprintState mFootprints[NUM_FOOTPRINT_PLAYERS];
    int32_t mEffects[NUM_DECAL_TYPES] = {};
    int32_t mWorldTextures[NUM_DECAL_TYPES] = {};
    int32_t mScreenTextures[NUM_DECAL_TYPES] = {};
    bool mTexturesFound = false;
    std::vector<cPhysicsPhantomObject*> mPhantoms;
    cMutex mMutex{"DecalManager"};
    bool mClearRequested = false;
    int32_t mDecalsMade = 0;
    cScene* mScene = nullptr;
    cDecalServices mOwnServices;
    cDecalServices* mServices = &mOwnServices;
    tDecalView mView;
    bool mViewSaved = false;
    cSkinnedDecalLayers* mLayers = nullptr;
    tZombieDecalProjector* mZombieSlots = nullptr;
};
