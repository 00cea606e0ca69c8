// The battle of the players against Vodevida, who fights on the ground while his gunship circles the
// area and its barrages break the scenery. The battle flies the gunship on its orbit, finds the nodes
// and zones the boss logic reads, watches the breakable props whose blasts destroy scenery after a
// short delay, keeps the record of what was destroyed (replayed after a reload or for a late joiner),
// draws the barrage trails, keeps the boss in his area and reshapes the hits on and by him.
#pragma once

#include "source/common/ai/battlemanager/battlegunshipdestructionmanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/util/bossnodes.h"

class cMarkedZone;

class cBattleGunship : public cBattleInterface {
public:
    static constexpr int32_t NUM_ZONE_GROUP_ZONES = 6;
    static constexpr int32_t NUM_SMALL_GROUP_ZONES = 4;
    static constexpr int32_t NUM_BREAKABLES = 8;
    static constexpr int32_t BATTLE_INDEX = 15;
    static constexpr int32_t NUM_TRAILS = 8;
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t BOSS_KEY = 14;
    static constexpr int32_t WEAPON_GUNSHIP = 0;
    static constexpr int32_t WEAPON_HAND_GUN = 1;
    static constexpr int32_t WEAPON_FLARE = 2;
    static constexpr int32_t NUM_BOSS_WEAPONS = 8;
    static constexpr int32_t PARTNER_HAND_GUN = 1;
    static constexpr int32_t PARTNER_FLARE = 2;
    static constexpr int32_t MAX_NODES_LOOKED_AT = 80;
    static constexpr int32_t MAX_TYPE0_NODES = 8;
    static constexpr int32_t MAX_NODE_LIST = 80;
    static constexpr float ORBIT_START_ANGLE = -2.35621f;
    static constexpr float GUNSHIP_VISIBLE_DISTANCE = 2000.0f;
    static constexpr uint32_t GUNSHIP_FLAG_CLEARED_AT_END = 0x1000000u;
    static constexpr int32_t BLAST_EFFECT = 362;
    // The hit types the boss's rules read and give.
    static constexpr int32_t HIT_TYPE_BLOCKED = 13;
    static constexpr int32_t STATE_GROUP_VULNERABLE = 33;
    static constexpr int32_t STATE_GROUP_GUARDED = 6;
    static constexpr uint32_t IGNORE_HITS_ANIM_EVENT = 0xDB77FE17u;

    struct tBreakable {
        int32_t mPropId = -1;
        int32_t mBlastPoint = 0;
        float mTime = -1.0f;
    };
    struct tOrbit {
        float mAngle = ORBIT_START_ANGLE;
        float mHeading = 0.0f;
        float mBank = 0.0f;
        tPropHandle mProp;
    };
    // Where the gunship stands at an orbit angle, and how it is turned: its heading about the up axis,
    // then a roll by the bank about its forward axis.
    static COORD3 OrbitPosition(float angle);
    static QUAT OrbitRotation(float heading, float bank);

    explicit cBattleGunship(const tBattleRecord& record);
    ~cBattleGunship() override;

    void RegisterBosses() override;
    bool CheckRegistration() override;
    void OnWeaponRegistered(cDynamicProp* prop, int32_t index) override;
    void OnReadyHost() override;
    void OnEnd() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float value) override;
    // Start and resume (and a reload) replay the destruction record once the data is in.
    void OnStart() override;
    void PrepareData() override;
    void InitBattleState() override;
    void OnHit(tHitInfo& hit) override;
    // The base record, then the destruction record; a record read into the running battle is replayed.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    void OnStaticPropDestroyed(tAIWord prop, tAIWord collision, tAIWord render) override;

    // A watched breakable prop broke: its blast goes off now and its scenery goes after the delay.
    void OnBreakableBroken(int32_t propInstanceId);

    // ---- What the boss logic and the broadcast receiver ask ----
    // The blast points' numbers at their places, on the debug display.
    void DrawBlastPointLabels() const;
    COORD3 GetBlastPoint(int32_t point) const { return mDestruction.GetBlastPoint(point); }
    // The nearest point still to go off within the horizontal radius of (x, z); 0 for none.
    static int32_t NearestBlastPoint(const cBattleGunshipDestructionManager& manager, float x, float z, float radius);
    // True (out the point) inside the allowed area or without one; else out is the point clamped into
    // the area's corners' box in the battle's frame, at the point's height, and the answer is false.
    bool KeepInArea(const COORD3& point, COORD3& out) const;
    void KeepBossInArea();
    // The boss logic's zone tests, each false without its zones (a missing zone holds nothing): the
    // allowable zone, the two groups of six and the group of four. A zone with a radius is an upright
    // cylinder over its base, any other a four-corner zone, both with their height.
    bool IsInAllowableZone(const COORD3& point) const;
    bool IsInZoneGroup1(const COORD3& point) const;
    bool IsInZoneGroup2(const COORD3& point) const;
    bool IsInZoneGroup3(const COORD3& point) const;
    // As KeepInArea, but the point must lie in the allowable zone with its height to stand.
    bool ClampToAllowableZone(const COORD3& point, COORD3& out) const;
    // Whether the boss may land on the point: inside the allowable zone, or anywhere without one.
    bool IsOnPlatform(const COORD3& point) const;
    // The boss's hand gun and the flare he throws, the battle's weapons 1 and 2; null without them.
    cDynamicProp* GetWeaponProp() const { return GetWeapon(WEAPON_HAND_GUN); }
    cDynamicProp* GetFlareObject() const { return GetWeapon(WEAPON_FLARE); }
    // The gunship's orbit angle taken into 0 to 2 pi.
    float GetOrbitAngle() const;
    // The roof node (of the key-14 type-0 list) nearest the point; null without one.
    const cLevelBossNode* FindNearestRoofNode(const COORD3& point) const;
    // The flare's landing target: the watched breakable prop nearest the point within the radius; null
    // for none.
    cDynamicProp* FindFlareTarget(const COORD3& point, float radius) const;
    // Watches a breakable prop for the blast point; false when all eight are watched.
    bool WatchBreakable(int32_t propInstanceId, int32_t blastPoint);
    void Blast(int32_t point);
    void DestroyBlast(int32_t point);
    void StartTrail(const COORD3& start, const COORD3& end);
    cDynamicProp* GetGunship() const { return mOrbit.mProp.Get(); }
    // The actor the air strikes are made by, which owns their explosions: the boss, who calls them.
    cGameActor* GetGunshipActor() const { return GetBossActor(BOSS_SLOT); }
    // The gun the gunship's gunner fires: the gunship prop's own gun, else the gun its helicopter
    // mounts; null without either.
    cDynamicProp* GetGunnerProp() const;
    // A breakable piece of the roof (1 to 14) is still there while its blast has not gone off.
    bool IsBreakablePresent(int32_t index) const {
        return cBattleGunshipDestructionManager::IsBlastPoint(index) && mDestruction.mBlastPending[index] == 1;
    }
    // A shell's explosion that takes a breakable piece with it: the pair waits in the slot that already
    // holds the piece, else in the first free one; the slot, -1 when all eight are taken or the pair
    // names no piece or no prop.
    int32_t QueueGeoDestruction(int32_t index, int32_t propInstanceId);

    // ---- Fields ----
    tBreakable mBreakables[NUM_BREAKABLES];
    cBattleGunshipDestructionManager mDestruction{*this};
    tOrbit mOrbit;
    // The zones the battle's logic and its shells sort points by; null holders are no zone.
    tCylinderZone mBarrageZone;
    tCylinderZone mSafeZone;
    const cMarkedZone* mMeleeZone = nullptr;
    const cMarkedZone* mAllowableZone = nullptr;
    const cMarkedZone* mFirstZoneGroup[NUM_ZONE_GROUP_ZONES] = {};
    const cMarkedZone* mSecondZoneGroup[NUM_ZONE_GROUP_ZONES] = {};
    const cMarkedZone* mSmallZoneGroup[NUM_SMALL_GROUP_ZONES] = {};
    // The key-14 nodes: the first of types 0, 1, 4 and 2, every one of types 3, 5 and 6, and the lists
    // found by type (type 0 up to eight, one each of types 5, 11 and 1).
    cLevelBossNode* mFirstType0 = nullptr;
    cLevelBossNode* mFirstType1 = nullptr;
    cLevelBossNode* mFirstType4 = nullptr;
    cLevelBossNode* mFirstType2 = nullptr;
    cLevelBossNode* mType3Nodes[MAX_NODE_LIST] = {};
    int32_t mNumType3 = 0;
    cLevelBossNode* mType5Nodes[MAX_NODE_LIST] = {};
    int32_t mNumType5 = 0;
    cLevelBossNode* mType6Nodes[MAX_NODE_LIST] = {};
    int32_t mNumType6 = 0;
    cLevelBossNode* mType0List[MAX_TYPE0_NODES] = {};
    int32_t mNumType0List = 0;
    cLevelBossNode* mType5Node = nullptr;
    cLevelBossNode* mType11Node = nullptr;
    cLevelBossNode* mType1Node = nullptr;
    int32_t mTrailNext = 0;
    tBombFlyTrail mTrails[NUM_TRAILS];

protected:
    void ResetBattle() override;

private:
    void FindBattleNodes();
    void StepOrbit(float dt);
    void StepBreakables();
    void StepTrails(float dt);
    void StopTrail(tBombFlyTrail& trail);
    void OnHitOnBoss(tHitInfo& hit, cGameActor* boss);
    void OnHitByBoss(tHitInfo& hit, cGameActor* boss);
    // The whole second of the battle whose orbit was last logged.
    int32_t mOrbitLogged = -1;
};
