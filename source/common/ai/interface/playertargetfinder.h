// The target finder: the first of the scene's player-interface objects. Every frame it chooses what the
// local player would act on with the use and pick-up buttons (a prop, a usable object or an NPC),
// scoring each candidate by the object's own scoring operation, checking angle and line of sight, and
// announces a change through the AI manager's OnInteractionTargetChanged (actor, prop, object).
// Only the local player has a target. What the finder reads of the world goes through the protected
// readers below: the game's answer the environment manager, the actors and the world queries; tests
// and benchmarks script them.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/interface/playerdebugmenus.h"
#include "source/common/ai/playerinterface.h"

class cBattleAssetManager;
class cEnvironmentManager;
class cGameActor;
class cScene;
class cTriggerVolumeProp;
struct cRayCastHit;

class cPlayerTargetFinder : public cInterface {
public:
    static constexpr int32_t OBJECT_INDEX = 0;
    static constexpr int32_t MAX_ENTRIES = 20;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_PROP_SLOTS = 2048;
    static constexpr int32_t NUM_USABLE_SLOTS = 75;
    // The scene's own usable objects after the environment's slots: the running battle's spawned
    // trigger volumes, numbered on from NUM_USABLE_SLOTS.
    static constexpr int32_t NUM_SCENE_USABLES = 25;
    // The trigger volume of a usable slot in that numbering: the environment's below NUM_USABLE_SLOTS,
    // then the battle's spawned list; none for a negative slot or one past either list. Every reader
    // of a player's trigger-volume index resolves it here, so an index the finder gave names the same
    // volume everywhere.
    static cTriggerVolumeProp* GetUsableVolume(const cEnvironmentManager* environment,
                                               const cBattleAssetManager* battle, int32_t slot);
    static constexpr int32_t NUM_NPC_SLOTS = 10;
    static constexpr int32_t MAX_COOLDOWN = 10;
    // The reach point ahead of the actor, the margin of its proxy box, and the two points that bound
    // the in-front test.
    static constexpr float REACH_AHEAD = 0.914411f;
    static constexpr float PROXY_MARGIN = 0.05f;
    static constexpr float BOUND_AHEAD = 0.785589f;
    static constexpr float BOUND_BEHIND = 0.7144111f;
    // NPCs: within 4.5 of the reach point, their raised proxy centre within 10 and in clear sight.
    static constexpr float ACTOR_REACH = 4.5f;
    static constexpr float ACTOR_RAISE = 1.5f;
    static constexpr float ACTOR_SIGHT_RANGE_SQ = 100.0f;
    static constexpr float SIGHT_RAY_HEIGHT = 1.7f;
    static constexpr float WIDE_ANGLE = 1.5707964f;     // 90 degrees
    static constexpr float DEFAULT_ANGLE = 1.0471976f;  // 60 degrees
    static constexpr float PROP_CLOSE_MARGIN = 0.6f;
    static constexpr float PROP_VALUE_NUMERATOR = 157.91368f;
    static constexpr float PUSHABLE_REFUSED_SCORE = -100.0f;
    static constexpr int32_t EAT_DRINK_STATE = 136;
    // The model node whose world position is a prop's reference point.
    static constexpr int32_t REACH_NODE_TYPE = 4;
    // A prop whose position is more than this above the player's counts as above it.
    static constexpr float ABOVE_PLAYER = 0.1f;
    // The usable-object types the finder tells apart.
    static constexpr int32_t TYPE_LEVEL_CHANGE = 3;
    static constexpr int32_t TYPE_SHORTCUT = 23;
    static constexpr int32_t TYPE_OWN_ANGLE = 29;
    static constexpr int32_t TYPE_SIGHT_RAY = 39;

    enum eKind : int32_t { KIND_NONE = 0, KIND_PROP = 1, KIND_USABLE = 2, KIND_ACTOR = 3 };

    // What the finder reads of the local player.
    struct tPlayerView {
        cGameActor* mActor = nullptr;
        int32_t mPlayerIndex = 0;
        bool mHasInterfaceSlot = false;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
        // The status asks for the reach point ahead; else the proxy box centre is the reach point.
        bool mReachAhead = false;
        COORD3 mProxyCentre{0.0f, 0.0f, 0.0f};
        // A prop, a second object or a compound prop in the hands.
        bool mHoldingProp = false;
        const void* mHeldObject = nullptr;
        bool mHoldingZombie = false;
        bool mInWatchMode = false;
        bool mCarriesActor = false;
        bool mInEatDrinkState = false;
        // The object the actor carries (none: nothing carried).
        const void* mCarriedObject = nullptr;
        // The status info's current target.
        const void* mCurrentProp = nullptr;
        const void* mCurrentObject = nullptr;
    };
    // What the finder reads of one prop slot.
    struct tPropView {
        const void* mObject = nullptr;
        // Ready (the four readiness bits), not being removed, usable with a held prop while the player
        // holds one, and not refused by the prop's own test for this player.
        bool mEligible = false;
        COORD3 mReference{0.0f, 0.0f, 0.0f};
        float mPickupRadius = 0.0f;
        uint32_t mNameHash = 0;
        bool mCarriesPushable = false;
        bool mPushableUsable = true;
        float mScore = -1.0f;
        bool mPickupCandidate = false;
        // Whether the actor could hold it in its current hold slots.
        bool mHoldable = true;
        // Whether this player may target the prop, and the prop's second answer when it may not:
        // a prop that refuses both loses its targeted bit 0x100 and is told so.
        bool mTargetable = true;
        bool mKeepsTargeted = false;
        bool mUsableKind = false;
        // The type's query refuses the value choice among props.
        bool mTypeRefusesChoice = false;
        bool mAcceptsPlayer = true;
        // The behaviour answers kind 1, or there is none: it may replace a carried object.
        bool mReplacesCarried = true;
    };
    // What the finder reads of one usable-object slot.
    struct tUsableView {
        const void* mObject = nullptr;
        bool mLive = false;
        bool mInteractive = false;
        float mScore = -1.0f;
        int32_t mType = 0;
        bool mNeedsSight = false;
        float mAngleLimit = DEFAULT_ANGLE;
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
        uint32_t mNameHash = 0;
        bool mShortcutOpen = false;
    };
    // What the finder reads of one NPC slot.
    struct tActorView {
        const void* mObject = nullptr;
        // Exists, is active, has an undowned status and is not the linked partner.
        bool mEligible = false;
        COORD3 mProxyCentre{0.0f, 0.0f, 0.0f};
    };
    // The target tracker's candidate: an NPC the player can lead or talk to.
    struct tTrackedView {
        cGameActor* mActor = nullptr;
        float mWeight = 0.0f;
        float mAngle = 0.0f;
        bool mCanLead = false;
        bool mCanInteract = false;
        bool mFree = false;
        bool mAnswersQuery = false;
    };
    struct tEntry {
        const void* mObject = nullptr;
        float mScore = 0.0f;
        float mValue = 0.0f;
        int32_t mKind = KIND_NONE;
        int32_t mSlot = -1;
        // The entry's view among this frame's views of its kind.
        int32_t mView = -1;
    };
    // A candidate list of one frame; a 21st entry is refused.
    struct tList {
        tEntry mEntries[MAX_ENTRIES];
        int32_t mCount = 0;
        bool mRefusalLogged = false;
        void Clear() {
            mCount = 0;
            mRefusalLogged = false;
        }
        bool Add(const tEntry& entry, const char* name);
        void SortByScore();
    };

    explicit cPlayerTargetFinder(cScene* scene);
    void Init();
    void Update(float dt) override;
    void FindTargets();

    // ---- Rules the frame combines (public for their tests) ----
    // Frames an object that scored negative is skipped: min(10, -score / 2) plus the frame counter
    // modulo 4; the listed usable types clear their cooldown instead (0).
    static int32_t CooldownAfter(float score, uint32_t frame);
    static bool ClearsCooldownOnRefusal(int32_t type);
    // Strictly inside the pick-up radius.
    static bool IsWithinPickupRadius(float distanceSq, float radius) { return distanceSq < radius * radius; }
    // The value of a prop in the final choice: 157.91368 / (d² a²). A zero denominator (a prop
    // straight ahead, or a score of 0) is the best value of all; *best tells it apart.
    static float PropChoiceValue(float score, float angle, bool* best);
    static bool IsNeverAnnouncedProp(uint32_t nameHash);
    // Whether the point lies in front of the player: on the far side of the plane midway between the
    // backward and forward bound points.
    static bool IsInFrontOf(const COORD3& position, float heading, const COORD3& point);
    // The horizontal angle between the heading and the direction to the point, 0 to pi.
    static float AngleTo(const COORD3& position, float heading, const COORD3& point);

    const tList& GetList(int32_t kind) const { return mLists[kind >= KIND_PROP && kind <= KIND_ACTOR ? kind - 1 : 0]; }
    int32_t GetPropCooldown(int32_t player, int32_t slot) const;
    int32_t GetUsableCooldown(int32_t player, int32_t slot) const;
    // The current prop target and the number of prop candidates of the last frame.
    const void* GetCurrentProp() const { return mCurrentProp; }
    // How many frames have run FindTargets.
    uint32_t GetSearchCount() const { return mSearchCount; }
    // A prop the test interpreter holds as the local player's target: while set, each search announces
    // it in place of its own choice. Null lets the search choose again.
    void HoldScriptedTarget(const void* prop) { mScriptedTarget = prop; }
    const void* GetScriptedTarget() const { return mScriptedTarget; }
    // The material probe, a debug visualiser run at the end of each update while enabled.
    cMaterialProbe& GetMaterialProbe() { return mProbe; }

protected:
    // ---- What the finder reads and does; the game's answers, tests script them ----
    virtual bool IsSearchAllowed() const;
    virtual bool ReadPlayer(tPlayerView& out) const;
    virtual bool ReadProp(int32_t slot, const tPlayerView& player, const COORD3& reach, tPropView& out) const;
    virtual bool ReadUsable(int32_t slot, const tPlayerView& player, tUsableView& out) const;
    virtual bool ReadActor(int32_t slot, const tPlayerView& player, tActorView& out) const;
    // The target tracker's candidate; false with none.
    virtual bool ReadTracked(const tPlayerView& player, tTrackedView& out) const;
    // The tracker's ring steps back one entry (never below an empty ring).
    virtual void StepTrackerBack();
    virtual void SetInteractionActor(const tPlayerView& player, cGameActor* actor);
    // Whether nothing stops a ray between the points.
    virtual bool IsRayFree(const COORD3& from, const COORD3& to) const;
    // Whether the ray meets the actor's own proxy before anything else.
    virtual bool RayReachesActor(const COORD3& from, const COORD3& to, const void* actor) const;
    virtual void Announce(cGameActor* actor, const void* prop, const void* object);
    // Whether the prop is still one of the environment's props.
    virtual bool IsLiveProp(const void* prop) const;
    // The chosen prop may not be targeted by this player: its targeted bit 0x100 is cleared and it is
    // told that it is no longer targeted.
    virtual void ReleaseTargeted(const void* prop);
    // Where the material probe casts from and the direction its fan turns about: the local player's
    // position raised by 1.5 facing +z, or the main view's camera. False: no probe this frame.
    virtual bool ReadProbeOrigin(bool fromCamera, COORD3& origin, COORD3& forward) const;
    // One probe ray through query set 1 (what actors stand on), 2 (what the camera meets) or any
    // other value (everything, with materials).
    virtual bool CastProbeRay(int32_t querySet, const COORD3& from, const COORD3& to, cRayCastHit& hit) const;

    cScene* mScene;

private:
    bool IsTargetAcceptable(const tPlayerView& player, const tEntry& entry) const;
    bool IsActorReachable(const COORD3& reach, const tActorView& actor) const;
    void GatherProps(const tPlayerView& player, const COORD3& reach);
    void GatherActors(const tPlayerView& player, const COORD3& reach);
    void GatherUsables(const tPlayerView& player);
    void CommitTarget(const tPlayerView& player, const tEntry* candidate);
    // Nothing while the probe is off or gFinal is on.
    void UpdateMaterialProbe(float dt);
    const tUsableView* UsableOf(const tEntry& entry) const;
    const tPropView* PropOf(const tEntry& entry) const;

    tList mLists[3];
    // The views of this frame's listed entries, by list position.
    tPropView mPropViews[MAX_ENTRIES];
    tUsableView mUsableViews[MAX_ENTRIES];
    uint8_t mPropCooldowns[NUM_PLAYERS][NUM_PROP_SLOTS] = {};
    uint8_t mUsableCooldowns[NUM_PLAYERS][NUM_USABLE_SLOTS + NUM_SCENE_USABLES] = {};
    uint32_t mFrameCounter = 0;
    uint32_t mSearchCount = 0;
    float mAngleOffsetDegrees = 0.0f;
    const void* mCurrentProp = nullptr;
    const void* mCurrentObject = nullptr;
    const void* mScriptedTarget = nullptr;
    cMaterialProbe mProbe;
};
