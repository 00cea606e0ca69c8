// The gunship's barrage: up to eight shells laid out round a target (one shell, a line or a triangle).
// Each shell shows a warning trail for a moment, then explodes where the ray from the gunship through its
// aim point meets the world, and may take one breakable piece of the roof with it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cBattleGunship;
class cBattleInterface;
class cGameActor;
class cScene;

// What the gunship's controllers ask of the world beyond the battle and its actors; the game answers
// with the defaults, tests install a stand-in.
class cGunshipServices {
public:
    virtual ~cGunshipServices() = default;
    // The game scene the gunship block keeps, none without a game.
    virtual cScene* GetGameScene();
    // The heading of the main view's look direction (viewport 14): the layouts turn with the camera.
    virtual float GetViewHeading();
    // The world's ray from one point to another; true on a hit, with the hit's fraction along the ray.
    virtual bool CastRay(const COORD3& from, const COORD3& to, float& fraction);
    virtual bool IsHostOrOffline();
};
void SetGunshipServices(cGunshipServices* services);
cGunshipServices& GetGunshipServices();

// The running battle, seen by the actor's scene; null without an actor or a running battle.
cBattleInterface* FindRunningBattle(const cGameActor* actor);
// The gunship battle when that is the battle given; null otherwise.
cBattleGunship* AsGunshipBattle(cBattleInterface* battle);

// The boss code's mark of an unset point.
constexpr COORD3 GUNSHIP_INVALID_POSITION{1.0e20f, 1.0e20f, 1.0e20f};

// What a barrage is asked to fire; it keeps a copy while it fires.
struct tGunshipBarrageRequest {
    int32_t mCount = 0;       // shells of a line
    int32_t mBreakables = 0;  // shells of this barrage that may still take a breakable piece
    float mMaxBetween = 0.0f;
    float mMinBetween = 0.0f;
    float mMinMissRadius = 0.0f;
    float mMaxMissRadius = 0.0f;
    int32_t mMode = 0;
    tActorHandle mOwner;
    tActorHandle mTargetActor;
    COORD3 mTargetPosition = GUNSHIP_INVALID_POSITION;
};

struct tGunshipShell {
    COORD3 mAimPoint = GUNSHIP_INVALID_POSITION;
    // Scene seconds of the explosion; -1 idle, above 0 pending.
    float mImpactTime = -1.0f;
    bool mStarted = false;
    // The scene whose clock times the shell; null while the shell is free.
    cScene* mScene = nullptr;
    tActorHandle mOwner;
    cBattleInterface* mBattle = nullptr;
    COORD3 mTrailStart = GUNSHIP_INVALID_POSITION;
    COORD3 mOrigin = GUNSHIP_INVALID_POSITION;
    COORD3 mImpactPoint = GUNSHIP_INVALID_POSITION;
    float mElapsed = 0.0f;  // seconds since the trail window opened
    bool mEventSent = false;
    int32_t mBreakableIndex = 0;  // 0 none, else the piece (1 to 14) the explosion destroys
};

class cGunshipBarrage {
public:
    static constexpr int32_t NUM_SHELLS = 8;
    enum : int32_t { MODE_SINGLE = 1, MODE_LINE = 2, MODE_TRIANGLE = 3 };
    // The layouts' fixed figures: feet become metres; the triangle is in world units.
    static constexpr float SINGLE_SHELL_DISTANCE_FEET = 30.0f;
    static constexpr float LINE_SPACING_FEET = 5.0f;
    static constexpr float TRIANGLE_TIME_STEP = 2.0f;
    static constexpr float TRIANGLE_TURN_STEP = 0.2617994f;  // 15 degrees
    static constexpr int32_t TRIANGLE_TURNS = 24;            // a whole turn in steps
    static constexpr float RAY_BEYOND = 1000.0f;
    static constexpr float RAY_BACK_OFF = 0.001f;
    static constexpr int32_t NUM_BREAKABLE_CANDIDATES = 15;
    static const COORD3 TRIANGLE_OFFSETS[3];
    // Candidate 0 is the battle's origin, which stands for no piece; 1 to 14 are the pieces.
    static const COORD3 BREAKABLE_OFFSETS[NUM_BREAKABLE_CANDIDATES];
    static constexpr const char* MAJOR_EXPLOSION = "GunshipMajorExplosion";
    static constexpr const char* MINOR_EXPLOSION = "GunshipMinorExplosion";

    cGunshipBarrage();
    void Reset();

    // Lays the shells out, then delays every pending one by the extra seconds and restarts its trail.
    void Fire(const tGunshipBarrageRequest& request, float extraDelay);
    // Steps every shell; the barrage that has just finished notes its end time and forgets its request.
    void Update(float seconds);
    // Some shell is pending.
    bool HasScheduledShot() const;
    // The running battle, seen through the request's owner; null without an owner.
    cBattleInterface* GetActiveBattle() const;

    // The trail starts "barrage_trail_length" feet from the impact point towards the gunship (along z
    // when the two coincide); nothing for a shell whose impact time is below 0.
    static void StartShotTrail(tGunshipShell& shell);
    // The impact time is above 0 and the shell's clock has passed it.
    static bool IsShotDue(const tGunshipShell& shell);

    bool IsIdle() const { return mRequest.mOwner.Get() == nullptr; }
    const tGunshipShell& GetShell(int32_t i) const { return mShells[i]; }

    tGunshipBarrageRequest mRequest;
    float mEndTime = 0.0f;  // scene seconds when the last barrage's last shell was done
    tGunshipShell mShells[NUM_SHELLS];

private:
    void Layout(const tGunshipBarrageRequest& request);
    void LayoutLine(cBattleGunship& battle, cScene* scene, float now);
    // The first free shell taking the point at the time; null when all eight are taken.
    tGunshipShell* PlaceShell(const COORD3& point, float time, cScene* scene, cBattleInterface* battle);
    void StepShell(tGunshipShell& shell, float seconds);
    // The ray from the gunship through the aim point; false (the impact point invalid) on a miss.
    static bool FindImpact(tGunshipShell& shell, const cBattleGunship& battle);
    int32_t TakeBreakable(const COORD3& impact, const cBattleGunship& battle);
    void Explode(tGunshipShell& shell);
    static void FreeShell(tGunshipShell& shell);
};
