// The NPC manager: the registry of the level's NPCs, the survivor notifications it passes on to
// every behaviour of each registered survivor's definition, and the per-frame bookkeeping that is no
// decision making: the camera-seen meters, one occlusion test a frame and the mission-trigger test.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

class cBroadcastEvent;
class cSurvivorItem;

// What the manager's update asks of the world: the main camera, the physics world's rays, the mission
// that runs and the broadcast manager. The defaults ask the game; tests hand in their own.
class cNPCManagerWorld {
public:
    virtual ~cNPCManagerWorld() = default;
    // The main camera's position (viewport 14); false without one.
    virtual bool GetMainCameraPosition(cScene* scene, COORD3& out);
    virtual bool IsInMainCameraView(cScene* scene, const cGameActor& actor);
    // The world's line of sight between the points: the ray is cast both ways and neither is blocked.
    virtual bool IsLineOfSightClear(const COORD3& from, const COORD3& to);
    // Whether a ray through the physics world from one point to the other is blocked (the camera
    // kind of query, over the static world and the props).
    virtual bool IsRayBlocked(const COORD3& from, const COORD3& to);
    // The scene's mission manager: the slot of its current story mission, -1 for none.
    virtual int32_t GetCurrentMissionId(cScene* scene);
    virtual void Broadcast(cScene* scene, cBroadcastEvent& event, int32_t line);
};

class cNPCManager : public cPlaceholderManager {
public:
    // One entry per NPC slot of the actor manager.
    static constexpr int32_t MAX_ENTRIES = 10;
    static constexpr int32_t NUM_METERS = 10;  // one per NPC slot

    // The meters rise and fall by these a frame, within 0 to 1.
    static constexpr float SEEN_METER_RISE = 0.02f;
    static constexpr float SEEN_METER_FALL = 0.05f;
    // Past this squared distance from the camera an NPC counts as hidden without a ray.
    static constexpr float OCCLUSION_RANGE_SQUARED = 2500.0f;
    // The mission in which the four character ids below are never hidden.
    static constexpr int32_t OCCLUSION_MISSION = 29;
    static constexpr int32_t OCCLUSION_MISSION_CHARACTERS[4] = {50500, 50508, 50512, 50596};
    static constexpr int32_t NEVER_HIDDEN_CHARACTER = 50108;
    // The three army kinds and the train are always hidden.
    static constexpr int32_t ALWAYS_HIDDEN_BOSS_KINDS[4] = {22, 23, 24, 15};
    // An interaction weight strictly between 0 and this raises the mission trigger.
    static constexpr float TRIGGER_WEIGHT_LIMIT = 6.0f;
    static constexpr int32_t TRIGGER_SOURCE_LINE = 372;
    static constexpr int32_t RELEASE_SOURCE_LINE = 218;
    static constexpr const char* REFUSED_LOG = "[NPC] Registry full (%d), %s not registered\n";

    explicit cNPCManager(cScene* scene) : cPlaceholderManager(scene) {}

    // NPCs of this kind are looked for 5 higher; those of the other are seen outside two states.
    static constexpr int32_t RAISED_SIGHT_KIND = 2;
    static constexpr float RAISED_SIGHT_HEIGHT = 5.0f;
    static constexpr int32_t STATE_SEEN_KIND = 17;
    static constexpr int32_t UNSEEN_STATES[2] = {346, 347};

    void Init() override;
    // The camera-seen meter of every enabled NPC, one occlusion test and the mission-trigger test.
    void Update(float dt) override;
    // One frame of the NPC's camera-seen meter. An NPC that the player does not control in state 2
    // counts as seen; one in it is seen while the main camera has a line of sight to its kept
    // position, or (kind 17) while its controller is outside states 346 and 347. The meter rises or
    // falls within 0 to 1. The result of the line-of-sight test (false when none ran, and for an actor
    // without NPC status, whose meter is left alone).
    bool UpdateNPCCameraVisibility(cGameActor& npc, float rise, float fall);
    void UpdateOcclusion();
    void CheckPlayerProximity();
    // Tests hand in their world; null puts the game's back.
    void SetWorld(cNPCManagerWorld* world) { mWorld = world != nullptr ? world : &mGameWorld; }
    int32_t GetRoundRobinIndex() const { return mRoundRobinIndex; }
    // How much the main camera sees the NPC of a slot, 0 to 1 (0 outside the slots). The NPC part keeps
    // no meter of its own yet, so the manager keeps one per NPC slot; a registration starts it at 0.
    float GetSeenMeter(int32_t slot) const { return slot >= 0 && slot < NUM_METERS ? mSeenMeters[slot] : 0.0f; }
    void SetSeenMeter(int32_t slot, float value) {
        if (slot >= 0 && slot < NUM_METERS) mSeenMeters[slot] = value;
    }
    void OnCharacterRegistered(cGameActor* actor) override { RegisterNPC(actor); }
    void OnNotify116(cGameActor* actor) override { UnregisterNPC(actor); }
    void OnPlayerKnockedC(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType, tAIWord damage,
                          tAIWord hitDetails) override {
        ForwardNPCHitPlayer(attacker, victim, prop, attackType, damage, hitDetails);
    }
    void OnNotify117(tAIWord npc, tAIWord flag) override { ForwardPartyJoin(npc, flag); }
    void OnNotify119(tAIWord killer, cGameActor* npc) override { ForwardNPCDeath(killer, npc); }
    void OnNotify120(cGameActor* actor, int32_t npcName) override { ForwardPartyNotice(actor, npcName); }
    void OnLevelTransitionFinishing() override { OnLevelShutdown(); }
    void OnWeaponHitObjectA(tAIWord, tAIWord victim, tAIWord, tAIWord, tAIWord, tAIWord) override {
        OnActorHit(reinterpret_cast<cGameActor*>(victim));
    }
    void OnPlayerJoined(int32_t) override { ReleaseNPCAttachments(); }
    void OnNotify214(int32_t) override { RaiseSpawnNameEvents(); }

    // The survivor whose hold on her request a hit breaks, and the state she holds it in.
    static constexpr const char* HIT_DROPS_REQUEST_SURVIVOR = "cast_zaverud";
    static constexpr int32_t HIT_DROPS_REQUEST_STATE = 617;
    // The four survivors who react to a player's hit on any one of them as one group.
    static constexpr const char* HIT_GROUP[4] = {"srv_brian", "srv_curtis", "srv_john", "srv_kevin"};
    static constexpr const char* GROUP_REACTION_LOG = "[NPC] %s hit by a player: the pre-join of its group of %d ends\n";
    // A non-NPC's hit on an NPC that is no boss: only the registered NPCs are acted on. A survivor
    // whose definition ends its pre-join on a player's hit gives its group the group reaction.
    void OnActorHit(cGameActor* victim);
    // A single-player game turned session: each NPC carried by a holder is let go on every machine.
    void ReleaseNPCAttachments();

    // An actor already registered stays where it is; one more than the registry holds is refused.
    void RegisterNPC(cGameActor* actor);
    // The later entries and their flags move down to close the gap.
    void UnregisterNPC(cGameActor* actor);
    // Each goes, unchanged, to every behaviour of every registered survivor, in registry and then list
    // order; entries that are no survivor NPC are skipped.
    void ForwardNPCHitPlayer(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType, tAIWord damage,
                             tAIWord hitDetails);
    void ForwardPartyJoin(tAIWord npc, tAIWord flag);
    void ForwardNPCDeath(tAIWord killer, cGameActor* npc);
    void ForwardPartyNotice(cGameActor* actor, int32_t npcName);
    // Every registered actor rebuilds its surroundings on its next update, as after a spawn.
    void OnLevelShutdown();
    // A player left the session: every registered NPC that its spawn named is marked as announced
    // and joins the party again through the AI manager (event 117 with 1).
    void RaiseSpawnNameEvents();

    // The scene's NPC manager; null without an AI manager.
    static cNPCManager* Of(cScene* scene);
    int32_t GetCount() const { return mCount; }
    // The first registered NPC whose character definition has the name (compared as text); null for
    // none or no name.
    cGameActor* FindNPCByName(const char* name) const;
    cGameActor* GetEntry(int32_t index) const { return index >= 0 && index < MAX_ENTRIES ? mEntries[index] : nullptr; }
    // 1: the entry is treated as hidden from the main camera.
    uint8_t GetOcclusionFlag(int32_t index) const {
        return index >= 0 && index < MAX_ENTRIES ? mOcclusionFlags[index] : 0;
    }
    void SetOcclusionFlag(int32_t index, uint8_t flag) {
        if (index >= 0 && index < MAX_ENTRIES) mOcclusionFlags[index] = flag;
    }

private:
    template <typename tCall>
    void ForEachSurvivor(tCall call);

    cGameActor* mEntries[MAX_ENTRIES] = {};
    uint8_t mOcclusionFlags[MAX_ENTRIES] = {};
    int32_t mRoundRobinIndex = 0;
    int32_t mCount = 0;
    float mSeenMeters[NUM_METERS] = {};
    cNPCManagerWorld mGameWorld;
    cNPCManagerWorld* mWorld = &mGameWorld;
};

// The mission code's camera-seen meter: up by the rise while the main camera sees the NPC, down by the
// fall otherwise, within 0 to 1.
void UpdateCameraSeenMeter(float& meter, bool seen, float rise, float fall);
