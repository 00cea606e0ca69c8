// The elkhorn minigame: every player wears a moose head and charges the zombies of his own pen against
// the base of his spring scale, each own zombie that hits it scoring its value while the plate dips.
// The spawn button slams the player's dropper on the pen, crushing what lies under it, and brings a new
// batch of zombies. Every machine runs all four droppers and scales; each tracks and scores its own
// player's zombies and asks for its batches, which every machine creates from the transmitted random
// streams. What the elkhorn asks of the arena goes through the elkhorn world, which the game installs.
#pragma once

#include <cstdint>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// A gate record of the arena: six header words, then its points of three floats each, one after
// another. The elkhorn reads points 0 and 1.
struct tMiniGameGateRecord {
    static constexpr int32_t NUM_HEADER_WORDS = 6;
    int32_t mHeader[NUM_HEADER_WORDS] = {};
    std::vector<float> mPoints;  // three floats a point
    int32_t GetNumPoints() const { return static_cast<int32_t>(mPoints.size() / 3); }
};
// The index-th point's three floats; none for an index outside the record's points.
const float* GetGatePoint(const tMiniGameGateRecord& record, int32_t index);

// What the elkhorn needs of the arena. Zombies are named by their index in the zombie manager's array,
// -1 for none; players 0..3 (their objects are numbered 1..4 in the level); a scale's parts are its plate
// (0) and its collision (1).
class cElkhornWorld {
public:
    static constexpr int32_t PLATE = 0;
    static constexpr int32_t COLLISION = 1;
    // What the elkhorn reads of a zombie.
    struct tZombieView {
        COORD3 mPosition;
        int32_t mState = 0;
        int32_t mBodyType = 0;
        bool mHasRagdoll = false;
        float mRagdollHeight = 0.0f;
    };
    // A zombie's touch of a prop: the zombie, its state, whether the prop is a scale base, which plate
    // (-1 for none) and the contact's first and second body speeds.
    struct tTouch {
        int32_t mZombie = -1;
        int32_t mState = 0;
        bool mScaleBase = false;
        int32_t mScale = -1;
        bool mHasRagdoll = false;
        float mSpeeds[2] = {};
    };
    virtual ~cElkhornWorld() = default;
    // The drop area "zombiedrop%d": false without one, else its three corner points.
    virtual bool FindDropArea(cScene* scene, int32_t player, COORD3 corners[3]) = 0;
    // The volume "aimvolume%d": false without one, else its position.
    virtual bool FindAimVolume(cScene* scene, int32_t player, COORD3* position) = 0;
    // The prop "spawn_button%d" (its body flagged 0x400): false without one, else its position.
    virtual bool FindButton(cScene* scene, int32_t player, COORD3* position) = 0;
    // The prop "dropper%d": false without one, else its position.
    virtual bool FindDropper(cScene* scene, int32_t player, COORD3* position) = 0;
    virtual void PlaceDropper(cScene* scene, int32_t player, const COORD3& position) = 0;
    virtual void PlayDropperAnimation(cScene* scene, int32_t player) = 0;
    // The world box of the dropper's collision: false without one.
    virtual bool GetDropperBox(cScene* scene, int32_t player, COORD3* min, COORD3* max) = 0;
    virtual void DrawBox(cScene* scene, const COORD3& min, const COORD3& max) = 0;
    // The local player's moose head of the item; false without it.
    virtual bool Dress(cScene* scene, const char* item) = 0;
    // The local player's animation request at its position and heading.
    virtual void PlayPlayerAnimation(cScene* scene, int32_t request) = 0;
    // The scale's part, keyframed: false without the prop, else its position.
    virtual bool PrepareScale(cScene* scene, int32_t scale, int32_t part, COORD3* position) = 0;
    virtual float GetScaleHeight(cScene* scene, int32_t scale, int32_t part) = 0;
    // The part's body moves vertically at the speed, with no turn.
    virtual void DriveScale(cScene* scene, int32_t scale, int32_t part, float verticalSpeed) = 0;
    virtual void PlaySound(cScene* scene, const char* name, const COORD3& at) = 0;
    // A zombie made on this machine only; -1 when none comes back.
    virtual int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) = 0;
    virtual bool GetZombie(cScene* scene, int32_t zombie, tZombieView* out) = 0;
    // The zombie's effect on this machine, and its release to the zombie manager.
    virtual void CrushZombie(cScene* scene, int32_t zombie) = 0;
    // The zombies of the player's pool; their count.
    virtual int32_t GetPoolZombies(cScene* scene, int32_t player, int32_t* out, int32_t capacity) = 0;
    virtual void SetZombieHeld(cScene* scene, int32_t zombie, bool held) = 0;
    // The zombie's ragdoll body takes the scale's block flag.
    virtual void MarkOnScale(cScene* scene, int32_t zombie) = 0;
    // The zombie takes the class "ElkhornZombie"; false when the class is missing.
    virtual bool SetElkhornClass(cScene* scene, cZombieInfo* zombie) = 0;
    // What a touch of the zombie on the object (the touch's point with it) says; false when it is no
    // zombie's.
    virtual bool ReadTouch(cScene* scene, tAIWord zombie, tAIWord object, tAIWord contact, tTouch* out) = 0;
};
void SetElkhornWorld(cElkhornWorld* world);
cElkhornWorld* GetElkhornWorld();

class cMiniGameElkhorn : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 2;
    static constexpr int32_t NUM_TRACKED = 48;
    static constexpr int32_t PEN_SIZE = 24;
    static constexpr int32_t GRID_COLUMNS = 6;
    static constexpr int32_t GRID_ROWS = 4;
    static constexpr int32_t MAX_SCALE_ZOMBIES = 200;
    static constexpr int32_t BUTTON_LIMIT = 8;
    static constexpr int32_t ANIM_INTRO = 312;
    static constexpr float GET_UP_DISTANCE = 0.2f;
    static constexpr float LOW_HEIGHT = 0.5f;
    // The dropper's travel and speeds.
    static constexpr float DROP = 4.9f;
    static constexpr float SLAM_SPEED = 4.9f * 5.0f;
    static constexpr float SLAM_SECONDS = 0.2f;
    static constexpr float CRUSH_SECONDS = 0.1f;
    static constexpr float BOUNCE_SPEED = 1.6333333f * 3.3333333f;
    static constexpr float BOUNCE_SECONDS = 0.3f;
    static constexpr float WAIT_SECONDS = 0.5f;
    static constexpr float LIFT_SPEED = 4.9f;
    static constexpr float LIFT_SECONDS = 1.0f;
    // The scales' dip.
    static constexpr float SLOW_IMPACT = -2.0f;
    static constexpr float FAT_FACTOR = 2.5f;
    static constexpr float IMPACT_DIVISOR = 7.0f;
    static constexpr float MAX_DIP = 1.5f;
    static constexpr float DIP_SECONDS = 0.3f;
    static constexpr float DIP_RATE = 3.3333333f;
    static constexpr float DIP_STEP = 0.01f;
    static constexpr float DIP_SEARCH = 0.5f;
    enum : int32_t { KIND_LIGHT = 0, KIND_AVERAGE = 1, KIND_FAT = 2, KIND_EMPTY = 3 };
    enum : int32_t { DROPPER_SLAM = 0, DROPPER_BOUNCE_UP = 1, DROPPER_BOUNCE_DOWN = 2, DROPPER_WAIT = 3,
                     DROPPER_LIFT = 4, DROPPER_IDLE = 5 };
    enum : int32_t { EVENT_BUTTON = 0, EVENT_BATCH = 1 };
    struct tKind {
        float mThreshold;
        int32_t mValue;
        int32_t mBodyType;
    };
    static constexpr tKind KINDS[3] = {{0.5f, 120, 15}, {0.8f, 180, 2}, {1.0f, 350, 0}};

    struct tTracked {
        int32_t mKind = KIND_EMPTY;
        int32_t mZombie = -1;
        int32_t mValue = 0;
    };
    struct tDropper {
        bool mFound = false;
        bool mActive = false;
        bool mCrushed = false;
        COORD3 mStart;
        COORD3 mPosition;
        int32_t mState = DROPPER_IDLE;
        float mTime = 0.0f;
    };
    // A dip from the rest height and back over a run of 0 to 1.
    struct tSpringCurve {
        float mRest = 0.0f;
        float mDip = 0.0f;
        float At(float t) const;
    };
    struct tScale {
        bool mFound[2] = {};
        tSpringCurve mCurves[2];
        float mRest[2] = {};
        float mDipTimer = -1.0f;
        int32_t mNumZombies = 0;
        int32_t mZombies[MAX_SCALE_ZOMBIES] = {};
    };

    cMiniGameElkhorn(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashElkhorn"); }
    int32_t GetTitleStringId() const override { return 13018; }
    const char* GetIntroMovieName() const override { return "gsintro_two.bik"; }
    float GetScaleFactor() const override { return 0.2f; }
    void SetExtraTime() override { mExtraTime = 6.0f; }
    void Reset() override;
    void Setup() override;
    void Cleanup() override;
    void StartIntro() override;
    void UpdateIntro() override;
    void UpdatePlay() override;
    void Render(int32_t) override {}
    bool OnHit(tHitInfo&) override { return false; }
    void OnZombieTouchedProp(tAIWord zombie, tAIWord object, tAIWord value, tAIWord contact) override;
    void OnZombieCreated(cZombieInfo* zombie) override;
    // The player's spawn button.
    void GetObjectPosition(COORD3* out, int32_t player) const override;
    // The player's aim volume, which the over-shoulder camera turns away from; false without one.
    bool GetAimVolume(int32_t player, COORD3* out) const;

    // ---- The press and the events of every machine ----
    // The local player's press from his button animation: false when refused.
    bool OnButtonPressed(cGameActor* actor);
    // The player's spawn button was pressed: the dropper starts its cycle.
    void OnSpawnButton(int32_t player);
    // A batch for the player topping his pen up from the total, average and fat counts.
    void SpawnBatch(int32_t player, int32_t total, int32_t average, int32_t fat);
    // The kind of a draw with the pen's counts; the counts of the kind drawn go up.
    static int32_t ChooseKind(float r, int32_t* average, int32_t* fat);
    // Zombie n's place on the drop area's six by four grid.
    static COORD3 GridPosition(const COORD3 corners[3], int32_t n);
    // The impact of a zombie on the scale, which dips.
    void DipScale(int32_t scale, float speed, int32_t bodyType);
    // The zombie hit a scale base.
    void OnScaleTouch(const cElkhornWorld::tTouch& touch);
    // The local player's batch request: false when the pen is full.
    bool RequestBatch();
    void Crush(int32_t player);
    int32_t CountTracked() const;
    // The zombie is in the local player's pen table.
    bool IsTracked(int32_t zombie) const;
    const tTracked& GetTracked(int32_t player, int32_t n) const { return mTracked[player][n]; }
    const tDropper& GetDropper(int32_t player) const { return mDroppers[player]; }
    const tScale& GetScale(int32_t scale) const { return mScales[scale]; }

    tTracked mTracked[NUM_PLAYERS][NUM_TRACKED];
    tDropper mDroppers[NUM_PLAYERS];
    tScale mScales[NUM_PLAYERS];
    bool mHasDropArea[NUM_PLAYERS] = {};
    COORD3 mDropAreas[NUM_PLAYERS][3];
    bool mHasAimVolume[NUM_PLAYERS] = {};
    COORD3 mAimVolumes[NUM_PLAYERS];
    bool mHasButton[NUM_PLAYERS] = {};
    COORD3 mButtons[NUM_PLAYERS];
    float mSavedGetUpDistance = 0.0f;
    bool mSavedDeadBodySwitch = false;
    uint32_t mScaleBaseType = HashName("elkhorn_scale_base");
    bool mBatchRequested = false;
    bool mButtonAllowed = false;
    bool mClassMissingLogged = false;

private:
    void UpdateDroppers(float dt);
    void UpdateScales(float dt);
    void UpdateTracked();
    int32_t LocalPlayer() const;
};
