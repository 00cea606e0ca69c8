// The zombie attraction list: the players, survivors, enemies and thrown meat that draw the updating
// zombies near them, each with a squared radius and a cap on how many zombies it may draw. It is the
// first sub-manager of the zombie events manager, kept by the notifications that bring and take them.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/zombieinfo.h"

class cDynamicProp;
class cGameActor;
class cScene;

class cZombieAttractionList : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_SLOTS = 50;
    static constexpr int32_t MAX_ENTRIES = 49;
    // Entry kinds: what the entry is offered to the zombies as.
    static constexpr int32_t KIND_CHASED = 1;  // meat and actors whose item data draws zombies
    static constexpr int32_t KIND_HUMAN = 2;   // players and survivors
    static constexpr int32_t KIND_ENEMY = 3;   // looters and mercenaries
    static constexpr int32_t KIND_UNIQUE = 4;  // any other object, listed once
    // The fixed attractor values.
    static constexpr float MEAT_RADIUS_SQ = 56.25f;
    static constexpr int32_t MEAT_MAXIMUM = 3;
    static constexpr float BOOMSTEAK_RADIUS_SQ = 144.0f;
    static constexpr int32_t BOOMSTEAK_MAXIMUM = 10;
    static constexpr float ITEM_RADIUS_SQ = 400.0f;
    static constexpr int32_t ITEM_MAXIMUM = 5;
    static constexpr float SURVIVOR_RADIUS_SQ = 400.0f;
    static constexpr int32_t DEFAULT_SURVIVOR_MAXIMUM = 15;
    static constexpr float VICTIM_RADIUS_SQ = 25.0f;
    static constexpr int32_t VICTIM_MAXIMUM = 5;
    static constexpr float PLAYER_RADIUS_SQ = 10000.0f;
    static constexpr int32_t PLAYER_MAXIMUM = 100;
    static constexpr float ENEMY_RADIUS_SQ = 25.0f;
    static constexpr int32_t ENEMY_MAXIMUM = 1;
    static constexpr int32_t NUM_NPC_SLOTS = 10;

    struct tEntry {
        int32_t mFlag = 0;
        tZombieTarget mTarget;  // kind, object (not owned, held by its handle) and distance
        float mRadiusSq = 0.0f;
        int32_t mMaximum = 0;
        // Where a kind-4 entry draws zombies to.
        tZombieLocation mLocation;
    };

    explicit cZombieAttractionList(cScene* scene = nullptr) : cPlaceholderManager(scene) {}

    void Init() override;
    // The two switches, each frame.
    void Update(float dt) override;
    // The local player leaves the list while hidden from zombies or in ghost mode, and comes back after.
    void ApplyPlayerSwitch();
    // The NPCs leave the list while zombies ignore humans, and come back after; with no NPC about the
    // switch is tried again next frame.
    void ApplyNPCSwitch();
    // The notifications the list keeps itself by.
    void OnNotify23(cGameActor* actor, cProp* object) override;        // a pending pick-up
    void OnPropCreated(tAIWord prop, tAIWord flag) override;           // 182
    void OnNotify34(cZombieInfo* zombie, cProp* prop) override;        // a prop detached from a zombie
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;  // 13: an actor takes an object
    void OnNotify33(cZombieInfo* zombie, cProp* prop) override;        // a prop attached to a zombie
    void OnNotify183(void* object) override;                           // an object removed
    void OnCharacterRegistered(cGameActor* actor) override;                      // an actor registered
    void OnNotify116(cGameActor* actor) override;                      // an actor unregistered
    void OnNotify119(tAIWord killer, cGameActor* victim) override;     // an actor killed
    void OnLevelTransitionFinishing() override;                        // 140: the players reset
    void OnPlayerJoined(int32_t player) override;                      // 212
    void OnNotify214(int32_t player) override;                         // a player leaving
    void OnNotify217(cZombieInfo* zombie) override;                    // a zombie created

    // Kind 1: refused for an object already listed so, a player or NPC actor, or a full list.
    bool AddActor(const cDynamicProp* prop, float radiusSq, int32_t maximum, int32_t flag);
    bool AddActor(cGameActor* actor, float radiusSq, int32_t maximum, int32_t flag);
    // Kind 2: refused for an actor already listed so or a full list.
    bool Add(cGameActor* actor, float radiusSq, int32_t maximum, int32_t flag);
    // Kind 3: refused for a zombie already listed so or a full list.
    bool AddEnemy(cZombieInfo* zombie, float radiusSq, int32_t maximum, int32_t flag);
    // Kind 4 at the object's position: refused for an object with any entry or a full list.
    bool AddUnique(const void* object, const COORD3& position, float radiusSq, int32_t maximum, int32_t flag);
    // Later entries move one slot down; the freed last slot is cleared.
    void RemoveAt(int32_t index);
    // The object's first entry goes; false when it had none.
    bool RemoveObject(const void* object);
    // As RemoveObject; a prop that zombies must forget is also forgotten by every updating zombie.
    bool ReleaseTrackedProp(const void* object);
    // Whether the object has an entry of the kind (1 to 3), or any entry (other kinds).
    bool IsAttractor(int32_t kind, const void* object) const;
    // Every slot emptied.
    void Clear();
    // Every updating zombie (not a looter or mercenary) with an update info empties its target list.
    void ClearZombieTargets();
    // Every attractor within its radius of the zombie is offered to it (a prop only while fewer
    // updating zombies than its maximum pursue it); true when any was added. Looters and mercenaries
    // take none.
    bool OfferTargets(cZombieInfo* zombie);

    const tEntry* Find(const void* object) const;
    int32_t GetCount() const { return mCount; }
    const tEntry* GetEntry(int32_t n) const { return n >= 0 && n < mCount ? &mEntries[n] : nullptr; }
    bool IsGhostMode() const { return mGhostMode; }
    // The survivors' cap: an active mission tuning's, else the level tuning's, else 15.
    int32_t GetSurvivorMaximum() const;
    // Every registered character's cap (the survivors' entries) becomes the maximum.
    void SetSurvivorMaximums(int32_t maximum);

protected:
    // The updating zombies the list offers to; the scene's zombie manager unless a test gives its own.
    virtual int32_t GetUpdatingCount() const;
    virtual cZombieInfo* GetUpdatingZombie(int32_t n) const;
    virtual cGameActor* GetLocalPlayer() const;
    virtual cGameActor* GetPlayer(int32_t index) const;
    virtual cGameActor* GetNPC(int32_t slot) const;
    // Whether the local player is hidden from zombies by its status info. The player character
    // answers it; until then only the ghost-mode setting hides the player.
    virtual bool IsLocalPlayerHidden() const { return false; }

private:
    tEntry* TakeSlot();
    void OfferNewest();
    void AddPlayerIndex(int32_t player);
    bool AddMeat(const cProp* prop);
    bool AddChased(const tZombieTarget& target, float radiusSq, int32_t maximum, int32_t flag);
    void DropVanishedEntries();

    tEntry mEntries[NUM_SLOTS];
    int32_t mCount = 0;
    bool mSavedIgnoreHumans = false;
    bool mSavedHiddenState = false;
    bool mGhostMode = false;
};

// The attraction list of the scene's zombie events manager; null when the scene has none.
cZombieAttractionList* GetZombieAttractionList(const cScene* scene);
