// The environment manager: the scene's props in their 2048 slots, the ids every machine names them
// by, the debris they break into, and the level's fixed world objects in their registries.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/factory.h"
#include "source/common/ai/environmentmanager/bulletowner.h"
#include "source/common/ai/environmentmanager/debrislimiter.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentframe.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propslifehandler.h"
#include "source/common/ai/placeholdermanager.h"

class cBullet;
class cZombieDamageCollector;
class cIconGroupManager;
class cChartzCounter;
class cPropCreationRequestBroadcastEvent;
class cPhysicsObject;
class cGameActor;
class cZombieInfo;
class cPropDefManager;
class cPropRenderTarget;
struct tPassLight;
struct tPropSpawnRequest;
struct tLevelPlacementSource;
struct tPropHitRecord;
struct tStuckPropList;

class cAssetFactoryObject;
class cTriggerVolumeProp;
class cLevelGameObject;
class cWaypoint;

// One registered world object: the definition it came from, found again by its name hash.
struct tWorldObjectEntry {
    const cAssetFactoryObject* mDefinition = nullptr;
    uint32_t mNameHash = 0;
    COORD3 mPosition;
    const cAssetFactoryObject* mLink = nullptr;  // a grappling point's connected point
    // A waypoint's neighbours, one per connection its definition names.
    static constexpr int32_t NUM_NEIGHBOURS = 3;
    const cAssetFactoryObject* mNeighbours[NUM_NEIGHBOURS] = {};
    int32_t mIndex = -1;       // its own index in its registry
    bool mRegistered = false;  // waypoints, locators, grappling points and acoustics
    QUAT mRotation;            // a world locator's
    COORD3 mValues{0.0f, 0.0f, 0.0f};
    uint32_t mFlags = 0;
    static constexpr uint32_t VOLUME_FLAGS = 0x1 | 0x2;  // a registered environment volume's flag word
    // The game object made for the entry (acoustics, volumes and audio materials), the factory's.
    cLevelGameObject* mObject = nullptr;
};

// A fixed registry of world objects; an entry without a definition is empty.
template <int32_t CAPACITY>
struct tWorldObjectTable {
    static constexpr int32_t SIZE = CAPACITY;
    tWorldObjectEntry mEntries[CAPACITY];

    // The index the object went to, or CAPACITY when every entry is taken.
    int32_t Add(const cAssetFactoryObject* definition, uint32_t nameHash, const COORD3& position) {
        for (int32_t i = 0; i < CAPACITY; ++i) {
            if (mEntries[i].mDefinition != nullptr) continue;
            mEntries[i] = tWorldObjectEntry();
            mEntries[i].mDefinition = definition;
            mEntries[i].mNameHash = nameHash;
            mEntries[i].mPosition = position;
            mEntries[i].mIndex = i;
            return i;
        }
        return CAPACITY;
    }
    // Empties the first entry of that name hash; false when none has it.
    bool Remove(uint32_t nameHash) {
        for (tWorldObjectEntry& entry : mEntries) {
            if (entry.mDefinition == nullptr || entry.mNameHash != nameHash) continue;
            entry = tWorldObjectEntry();
            return true;
        }
        return false;
    }
    const tWorldObjectEntry* Find(uint32_t nameHash) const {
        for (const tWorldObjectEntry& entry : mEntries)
            if (entry.mDefinition != nullptr && entry.mNameHash == nameHash) return &entry;
        return nullptr;
    }
    int32_t Count() const {
        int32_t count = 0;
        for (const tWorldObjectEntry& entry : mEntries) count += entry.mDefinition != nullptr ? 1 : 0;
        return count;
    }
    void Clear() {
        for (tWorldObjectEntry& entry : mEntries) entry = tWorldObjectEntry();
    }
};

// A spherical-harmonics lighting matrix of the render side's pool.
struct tSHMatrix {
    float mValues[48] = {};
};

// What a dynamic prop is created from.
struct tDynamicPropParams {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    // The turn of the placement's orientation about its axis, 2 acos(w).
    float GetQuaternionAngle() const {
        COORD3 axis;
        float angle = 0.0f;
        mRotation.ToAxisAngle(axis, angle);
        return angle;
    }
    int32_t mParent = 0;
    const cBaseItem* mItem = nullptr;
    const char* mName = nullptr;
    int32_t mInstanceId = -1;  // -1: the prop is finished later
    int32_t mNetworkOwner = 4;
    int32_t mControllingPlayer = 4;
    int32_t mIdFlags = 0;
    float mVisibleDistance = 0.0f;
    bool mHighlight = false;
    bool mSecondFlagWordBit = false;  // FLAG bit 26
    uint32_t mCreationFlags = 0;      // bit 0: keep the physics dynamic and the vehicle's spawn area; bit 2: protected
    bool mGameObjectFlag = false;
    bool mPassThrough = false;
};

class cEnvironmentManager : public cPlaceholderManager, public cPropInstanceIds {
public:
    static constexpr int32_t NUM_PROP_SLOTS = 2048;
    static constexpr int32_t MAX_DYNAMIC_PROP_OBJECTS = 2048;
    static constexpr int32_t MAX_DYNAMICPROPDESTROYLIST = 750;
    // The per-frame trim destroys down to this many queued props.
    static constexpr int32_t DESTROY_LIST_KEEP = 99;
    static constexpr int32_t MAX_DOORS = 80;
    static constexpr int32_t MAX_DISPENSED_ITEMS = 32;
    static constexpr int32_t MAX_PRELOADED_PROPS = 16;
    static constexpr uint32_t CONTROL_NOBODY = 4;
    // The view kind of the scene's main pass.
    static constexpr int32_t MAIN_SCENE_VIEW = 14;
    static constexpr int32_t MAX_WAYPOINTS = 200;
    static constexpr int32_t MAX_WORLD_LOCATORS = 15;
    static constexpr int32_t MAX_ENVIRONMENT_ACOUSTICS = 20;
    static constexpr int32_t MAX_ENVIRONMENT_VOLUMES = 378;
    static constexpr int32_t MAX_AUDIO_MATERIALS = 16;
    static constexpr int32_t MAX_GRAPPLING_POINTS = 128;
    static constexpr int32_t MAX_ITEM_DEFINITIONS = 75;
    static constexpr int32_t MAX_TRIGGER_VOLUMES = 75;

    // The prop callbacks of kinds 1 to 3: the first registration of a kind wins (false for a later
    // one, and for kind 0 or above 3). Process wide, as the game's registration is.
    static constexpr int32_t NUM_PROP_CALLBACKS = 3;
    using tPropCallback = void (*)(cDynamicProp&);
    static bool RegisterPropCallback(int32_t kind, tPropCallback callback);
    static tPropCallback GetPropCallback(int32_t kind);
    static void ClearPropCallbacks();

    explicit cEnvironmentManager(cScene* scene);
    ~cEnvironmentManager() override;
    cEnvironmentManager(const cEnvironmentManager&) = delete;
    cEnvironmentManager& operator=(const cEnvironmentManager&) = delete;

    // Resets the id state (the local player index comes from the scene, 0 without one), the destroy
    // list, the free slot stack (2047 down to 0, so slot 0 is taken first), doors, dispensed and
    // preloaded props.
    void Init() override;
    // The frame's prop work, in this order: the frame list's entries are cleared, the props updated
    // (the destroy list trimmed first), the timed-prop list run, the frame list's sub-manager updated,
    // then the prop table's end-of-frame step.
    void Update(float seconds) override;
    // The frame's prop pass: the props that take part in activation wake within the frame's radius of
    // the view (or always, unless hidden, by their flags) and run their frame; the local player's
    // proximity notices; every prop's streaming priority, timed into its chart; then the bullets fly and
    // the damage collector applies what they did to zombies.
    void UpdateDynamicProps(float seconds);
    // How many props the last pass updated.
    int32_t GetNumUpdatingProps() const { return mNumUpdatingProps; }
    // The marked props the last pass counted, and the one marked longest ago (null for none); props
    // with the fixed streaming priority are counted but never remembered.
    int32_t GetNumMarkedProps() const { return mNumMarkedProps; }
    cProp* GetOldestMarkedProp() const {
        return mOldestMarkedSlot >= 0 && mOldestMarkedSlot < NUM_PROP_SLOTS ? mProps[mOldestMarkedSlot] : nullptr;
    }
    // Dying props and the collision-ignore pairs move on; then the theatre sign.
    void EndOfFrame();
    tEnvironmentFrameList& GetFrameList() { return mFrameList; }
    cTimedPropList& GetTimedProps() { return mTimedProps; }
    // The join-in-progress stream of the props (propjoinstream.h), in the stream's direction.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // 1 while Serialise runs: prop game objects send no events of their own then.
    int32_t mSerialising = 0;
    // The id of the zombie holding the prop, -1 for none.
    int32_t GetPropHolderZombieId(const cDynamicProp& prop) const { return GetHoldingZombieId(prop); }
    // The theatre sign's prompt from the story clock.
    void UpdateTheatreSign();
    // Dying props fade and, at their end time, are removed on every machine; loose props are bounded.
    void UpdatePropLives();
    cPropsLifeHandler& GetLifeHandler() { return mLifeHandler; }
    // Times itself into "cEnvironmentManager::Render(ms)" of "submit", drawing only in the main pass
    // while the render switch is on.
    void Render(int32_t viewKind) override;
    // The game-show intro turns the render switch on as it hands over to the event.
    static void SetRenderSwitch(bool on) { sRenderEnvironment = on; }
    // One render pass of the scene: its dynamic props through the prop render walk, timed into the same
    // counter as Render. Nothing while the render switch is off. The bullets' trails move once a frame,
    // in Render's main pass, not again for every pass.
    void RenderPass(cPropRenderTarget& pass, const tPassLight* lights, int32_t lightCount);
    // Empties the slots and rebuilds every transform record; control words back to 4.
    void Reset();
    // Destroys every prop at once.
    void DestroyAllObjects();
    // A level restart shuts the level's streaming down first, then destroys every prop without
    // reporting their ids.
    void LevelRestart();
    void OnLevelTransitionFinishing() override { LevelRestart(); }  // 140: the level restart

    // ---- The dynamic prop pool ----
    // Null (after the assertion) when every slot is taken.
    cDynamicProp* CreateDynamicProp(const tDynamicPropParams& params);
    // Gives the prop (or, for none, the prop of the instance id) its owner, controller, parent and
    // stored id; null when neither names a prop.
    cDynamicProp* FinishDynamicProp(cDynamicProp* prop, int32_t instanceId, int32_t networkOwner,
                                    int32_t controllingPlayer, int32_t parent, int32_t storedId, int32_t iconIndex,
                                    bool useIcon);
    // Immediate; false for a slot outside 0 to 2047.
    bool DestroyProp(int32_t slot);
    // Deferred to the frame's trim (immediate while DestroyAllObjects runs); false for a slot outside
    // 0 to 2047 or a full list.
    bool RequestDestroyProp(int32_t slot);
    bool DestroyPropByPointer(const cProp* prop);
    void DestroyPropsNamed(const char* name);
    // The props life handler's kill, for the game objects that end props they own.
    void RequestKillProp(cDynamicProp* prop, float delay, bool fade, bool breakage) {
        KillProp(prop, delay, fade, breakage);
    }
    // The level's item and door placements that are due, sent once each as prop creation requests;
    // the number sent (levelplacements.h).
    int32_t SpawnLevelPlacements(const tLevelPlacementSource& source, int32_t mode);
    // The spawn lookup and the creation request, for the managers that make props of their own.
    cBaseItem* FindItemToSpawn(const char* name) const { return FindSpawnItem(name); }
    void SendCreationRequest(cPropCreationRequestBroadcastEvent& event, const char* sourceFile, int32_t line) {
        SendPropCreationRequest(event, sourceFile, line);
    }
    void TrimDestroyList();
    int32_t GetNumDestroyRequests() const { return mNumDynamicPropDestroy; }
    int32_t GetFreeSlotTop() const { return mFreeDynamicPropTop; }
    // The props being steered towards what their owners sent.
    cPropSyncList& GetPropSyncList() { return mPropSyncList; }
    // The network step of every frame in a session: each prop this machine owns sends its motion when
    // it must, each other prop takes what its owner sent, and the steered props close on their targets.
    void UpdatePropNetwork();
    uint32_t GetControlWord(int32_t slot) const {
        return slot >= 0 && slot < NUM_PROP_SLOTS ? mDynamicPropControl[slot] : 0;
    }
    int32_t GetNumDoors() const { return mNumDoors; }

    // ---- Dispensed and preloaded props ----
    void AddDispensedItem(cDynamicProp* prop);
    void RemoveDispensedItem(cDynamicProp* prop, bool kill);
    int32_t GetNumDispensedItems() const { return mNumDispensedItems; }
    // A prop made only to load its assets, with its instance id; a 17th is ignored.
    bool AddPreloadedProp(int32_t instanceId);
    void DestroyPreloadedProps();
    int32_t GetNumPreloadedProps() const { return mNumPreloadedProps; }
    // The minigame arena loaded its layout and waypoints: their props are created from now on.
    void OnArenaAssetsLoaded();

    // ---- Item creation and banned item classes ----
    // The handler of a PropCreationRequest: claims the request's id and creates and finishes the prop,
    // listing it as dispensed when the request asks. Null when a prop already has the id or none could
    // be made.
    cDynamicProp* HandleItemCreationRequestEx(const cPropCreationRequestBroadcastEvent& request);

    // ---- Streamed prop definitions ----
    // The level's streamed prop definitions; null without a level that streams.
    cPropDefManager* GetStreamedPropDefinitions() const;
    // A made prop streams its model and textures through the level's streaming loader under a
    // definition id, which it keeps; with load-now the loads are issued at once. Nothing without a
    // level that streams, or when every id is taken.
    void RegisterStreamedProp(cDynamicProp* prop, int32_t value, bool loadNow);
    // The prop leaves the streaming lists and its definition is freed.
    void ReleaseStreamedProp(cDynamicProp* prop);
    // The value kept with the prop's definition (its sub type or texture variant); -1 without one.
    int32_t GetStreamedPropValue(const cProp& prop) const;
    // Request flags of a PropCreationRequest read when the prop is made.
    static constexpr uint32_t REQUEST_NO_FADE_IN = 0x1;
    static constexpr uint32_t REQUEST_STATE_0X20 = 0x1000;
    static constexpr uint32_t REQUEST_LAUNCHED = 0x4000;
    static constexpr uint32_t REQUEST_NO_DAMAGE = 0x8000;
    static constexpr uint32_t REQUEST_WAKES_ON_MOMENTUM = 0x10000;
    static constexpr uint32_t REQUEST_DISPENSED = 0x20000;
    static constexpr uint32_t REQUEST_HIDDEN = 0x40000;
    // Bit 26 of a prop's context word: hidden because it hangs on another prop.
    static constexpr uint32_t NET_CONTEXT_LINKED_HIDDEN = 0x4000000;
    // Whether a received request may name the owner of its instance id: a peer (sender 0 to 3) only its
    // own or the shared one; a request made here (sender -1) any (the creation refuses owners above 4).
    static bool IsCreationOwnerAllowed(int32_t instanceId, int32_t senderUser);
    // The local road for a prop hanging on the reference prop: made at once on this machine, not sent,
    // hidden and frozen at the reference. Nothing (out unchanged) for an unknown item name.
    cDynamicProp* SpawnReplacementProp(cDynamicProp*& out, const char* itemName, cDynamicProp* reference,
                                       bool sameOwner, bool noFadeIn);
    // Sends the creation event of a spawn request: the id the prop will have, or -1 (nothing sent, no
    // id used) for an unknown item. The source file and line go with the event into the trace.
    int32_t RequestSpawnProp(const tPropSpawnRequest& request, const char* sourceFile, int32_t line);
    // Props of a banned class ("cFoodItem", "cDrinkItem" or "cFirearmItem") are removed for that player,
    // or, for an entry of a level, on that level while it is the current one. A name of 64 characters
    // or more is not stored; false when nothing was stored.
    static constexpr int32_t ANY_LEVEL = -1;
    static constexpr int32_t ANY_PLAYER = -1;
    bool AddBannedItemClass(const char* className, int32_t player, int32_t level = ANY_LEVEL);
    void RemoveBannedItemClass(const char* className, int32_t player, int32_t level = ANY_LEVEL);
    int32_t GetNumBannedItemClasses() const;
    // True when the new prop matched a ban of the active player and was killed.
    bool KillBannedProp(cDynamicProp* prop);
    void KillBannedProps(const char* className);

    // A thrown prop hit a zombie: a bouncable nobody holds springs on from it (true); false for any
    // other prop, or without a prop or zombie.
    bool OnThrownPropHitZombie(cGameActor* thrower, cDynamicProp* prop, cZombieInfo* zombie);

    // Set by the scene while the AI manager hears of the end of the level.
    void SetLevelUnloading(bool unloading) { mLevelUnloading = unloading; }
    bool IsLevelUnloading() const { return mLevelUnloading; }

    // The 1024 spherical-harmonics matrices the render side takes for lit props.
    static constexpr int32_t NUM_SH_MATRICES = 1024;
    cFactory<tSHMatrix>& GetSHMatrixFactory() { return mSHMatrixFactory; }

    void SetNoBanCheck(bool on) { mNoBanCheck = on; }

    // The generation of a slot, which its every destroyed prop moves on; a handle resolves only to
    // the prop of the generation it was taken in.
    uint32_t GetSlotGeneration(int32_t slot) const {
        return slot >= 0 && slot < NUM_PROP_SLOTS ? mSlotGenerations[slot] : 0;
    }
    cDynamicProp* ResolveProp(const tPropHandle& handle) const;
    // The prop whose game object holds the child in an attachment slot, or null.
    cDynamicProp* FindAttachOwner(const cDynamicProp& child) const;
    static bool IsSpawnOfAttachmentsOff() { return sNoAttachmentSpawn; }

    // The prop in a slot, null for an empty slot or one outside 0 to 2047.
    cProp* GetPropInSlot(int32_t slot) const { return slot >= 0 && slot < NUM_PROP_SLOTS ? mProps[slot] : nullptr; }
    // The first prop whose transform record holds the id; an id with bit 30 names an entry of the
    // streamed prop table instead. Null for -1 or no such prop.
    cProp* GetPropByInstanceId(int32_t id) const;
    // The same lookup kept to dynamic props: a streamed or static prop the id names answers none.
    cDynamicProp* GetDynamicPropByInstanceId(int32_t id) const;
    // The owner step of the explosion and combination events: the event's prop takes the owner of the
    // prop its instance id names (the player of a user index below 4 in the source's low three
    // ownership bits, else the source's owner actor), then runs its event reaction. A source that is
    // the prop itself changes nothing and answers true.
    struct tPropOwnerEvent {
        cDynamicProp* mProp = nullptr;
        int32_t mType = 0;
        int32_t mInstanceId = -1;
    };
    bool InheritPropOwner(const tPropOwnerEvent& event);
    // ---- Lookups over the slots (first match is the lowest slot) ----
    cDynamicProp* FindPropByName(uint32_t nameHash) const;
    cDynamicProp* FindPropByNameString2(const char* name) const;
    // By the name of the prop's item definition.
    cDynamicProp* FindPropByDefinitionHash(uint32_t nameHash) const;
    cDynamicProp* FindPropByNameString(const char* name) const;
    // The first vehicle (in slot order) whose prop stands within 6.096074 m of the position, the
    // boundary included; none without one.
    static constexpr float VEHICLE_NEAR_RADIUS = 6.096074f;
    cVehicle* FindVehicleNear(const COORD3& position) const;
    // With preferUnflagged, the first match not created as a local copy (FLAG2 bit 25 clear), else
    // the last match.
    cDynamicProp* FindPropByNameHash(uint32_t nameHash, bool preferUnflagged) const;
    // The first prop whose portable part a zombie of that id holds; null for -1 and for none.
    cDynamicProp* FindPropHeldBy(int32_t holderId) const;
    bool IsPropInDestroyList(const cProp* prop) const;
    // Puts a fully set-up prop back into a state; false when there is none or it is not set up.
    bool ResetPropByInstanceId(int32_t id, int32_t state);
    // Up to maxCount props inside the box (min x, y, z, max x, y, z; bounds inclusive) among the 100
    // slots from startSlot on, wrapping past 2047; lastSlot gets the slot examined last, where the
    // next call of a sweep starts.
    int32_t FindPropsInBox(const float box[6], int32_t startSlot, int32_t maxCount, cDynamicProp** outProps,
                           int32_t* outLastSlot) const;
    cSlotMachine* FindNearestFreeSlotMachine(const COORD3& point) const;
    // A corpse-attracting lure within 4 units, the first in slot order.
    cDynamicProp* FindCorpseAttractorNear(const COORD3& point) const;
    // ---- Props around an exclusive cinematic ----
    // Every shown moving prop is hidden and marked (bit 7 of its physics record); the number hidden.
    int32_t HideMovingProps();
    // Every hidden prop with the mark, other than the kept one (the local player's held item), loses
    // it and is shown; the number shown.
    int32_t ShowMovingProps(const cDynamicProp* kept);
    // Every shown prop that is hideable for cinematics is hidden; their instance ids go into ids (at
    // most capacity). The number hidden.
    int32_t HideCinematicHideableProps(int32_t* ids, int32_t capacity);
    // How the attachment manager lets a held prop go, by what the prop is.
    enum eAttachmentRelease : int32_t {
        RELEASE_VEHICLE,
        RELEASE_PLAYER_WEAPON,
        RELEASE_CARRIED,
        RELEASE_CANNON,
        RELEASE_GENERAL
    };
    // Every prop an actor holds (any actor's, for none) is let go.
    void ReleaseAttachmentsOf(const cGameActor* actor);
    // A despawning actor's physics proxy: no prop may keep it once it is released.
    void ForgetProxy(const cPhysicsObject* proxy);
    static constexpr int32_t BOX_SWEEP_SLOTS = 100;
    // The instance id of a prop this manager holds; -1 for any other pointer, which is never read.
    int32_t GetInstanceIdOfProp(const cProp* prop) const;
    // Over the prop slots: the raw ids of the props whose id has that owner, summed.
    int32_t SumRawInstanceIds(int32_t owner) const;

    cDebrisLimiter& GetDebris() { return mDebris; }
    const cDebrisLimiter& GetDebrisLimiter() const { return mDebris; }
    // The free dynamic prop slots (the debris test reads them; tests may set the figure).
    int32_t GetFreePropSlots() const { return mFreePropSlots; }
    void SetFreePropSlots(int32_t count) { mFreePropSlots = count; }

    // The breakable table takes the cells of "breakable.csv" one by one, in file order; only their
    // number is kept until the props that break read it.
    static void AddBreakableCell(const char*) { ++mBreakableCellCount; }
    static int32_t GetBreakableCellCount() { return mBreakableCellCount; }
    static void ClearBreakableTable() { mBreakableCellCount = 0; }

    // ---- The props of placements ----
    // A new instance id for a prop this machine creates: the local player's next one.
    int32_t NewPropInstanceId() { return AllocateLocalInstanceId(); }
    // Removes the prop spawned for a placement.
    void RemovePlacementProp(const void* placement) {
        (void)placement;
        ++mRemovedPlacementProps;
    }
    // Links the spawned waypoints (level waypoint objects) that name connections to the waypoints they name.
    void LinkSpawnedWaypoints(void* const* waypoints, int32_t count);
    // For each definition with connections, the definitions of the same list its connection hashes
    // name become the neighbours of its registered waypoint (the last match of a hash wins).
    void LinkWaypoints(cWaypoint* const* definitions, int32_t count);
    // The neighbour a registered waypoint was linked to in a connection slot; null for none.
    const cAssetFactoryObject* GetWaypointNeighbour(const cAssetFactoryObject* waypoint, int32_t slot) const;
    int32_t GetRemovedPlacementProps() const { return mRemovedPlacementProps; }
    int32_t GetLinkedWaypointCount() const { return mLinkedWaypointCount; }

    // ---- The level's world objects, registered as its world file loads ----
    // A waypoint of Type 0 is not placed; false too when all 200 are taken.
    bool RegisterWaypoint(const cAssetFactoryObject* definition, int32_t type, const COORD3& location);
    bool RegisterWorldLocator(const cAssetFactoryObject* definition, const COORD3& location,
                              const QUAT& rotation = QUAT());
    bool RegisterGrapplingPoint(const cAssetFactoryObject* definition, const COORD3& location);
    // Links a registered grappling point to the point it names; false when the first is not registered.
    bool LinkGrapplingPoint(const cAssetFactoryObject* point, const cAssetFactoryObject* connected);
    bool RegisterEnvironmentAcoustics(cAssetFactoryObject* definition);
    // The index of the volume, MAX_ENVIRONMENT_VOLUMES when full.
    int32_t RegisterEnvironmentVolume(cAssetFactoryObject* definition);
    bool RegisterAudioMaterial(cAssetFactoryObject* definition);
    // The trigger volumes and bank machines the environment's cache serves as item definitions.
    bool RegisterItemDefinition(const cAssetFactoryObject* definition);
    const cAssetFactoryObject* FindItemDefinitionByHash(uint32_t nameHash) const;
    // Empties the entry of that name hash in the waypoint, acoustics, volume and audio material
    // tables; false when none held it.
    bool UnregisterWorldObject(uint32_t nameHash);
    // Empties every world object table (the level's world objects are cleared).
    void ClearWorldObjects();
    // A trigger volume object of the game object factory, active, named after the definition and
    // standing at the level's placement of that name (the definition's own position without one).
    // Its registry index, or -1 when the registry is full (the object then goes back) or no object
    // could be made.
    int32_t RegisterTriggerVolume(const cAssetFactoryObject* definition, const COORD3& definitionPosition,
                                  const COORD3* placementPosition);
    cTriggerVolumeProp* GetTriggerVolume(int32_t index) const;
    cTriggerVolumeProp* FindTriggerVolumeByHash(uint32_t nameHash) const;
    // Compared as text, so two names of one hash are told apart.
    cTriggerVolumeProp* FindTriggerVolume(const char* name) const;
    // The entry of index 0..377, or of the first volume made from the definition; null for none.
    const tWorldObjectEntry* GetEnvironmentVolume(int32_t index) const;
    const tWorldObjectEntry* FindEnvironmentVolume(const cAssetFactoryObject* definition) const;
    const tWorldObjectEntry* FindWorldLocator(uint32_t nameHash) const;
    // The registered world locator nearest to the position whose key (its name hash) is the key, any
    // locator for key 0; null for none. The squared distance goes out, 99999 without a locator.
    const tWorldObjectEntry* FindNearestLocator(const COORD3& position, float& outDistanceSq, uint32_t key) const;
    // The registered trigger volumes counted and their state checksummed, so that two machines can
    // see that theirs agree.
    void GetTriggerVolumeReport(int32_t& outActive, int32_t& outTotal, uint32_t& outChecksum) const;

    // ---- Reactions to props struck, blasts and items used ----
    void ReactToPropHit(const tPropHitRecord& hit);
    // Two props touching: a helicopter among them (the first asked first) is struck by the other; the
    // helicopter's answer, false without one.
    bool OnPropContact(cDynamicProp* first, cDynamicProp* second, const COORD3& point);
    // Hits that break a static prop's struck part.
    void ReactToStaticPartHit(const tPropHitRecord& hit);
    // The blast of the exploding prop, thrown by thrower (may be none), on the props in its reach.
    void ReactToExplosion(cGameActor* thrower, cDynamicProp* exploding);
    // drop false: the current inventory item goes back into the actor's hands; true: what it holds
    // is dropped.
    void ReactToItemUse(cGameActor* actor, bool drop);
    // The prop goes away; an actor holding exactly it lets go first.
    void DiscardHeldProp(cGameActor* actor, cDynamicProp* prop);
    // A prop dropped, thrown or knocked away (the actor may be none): with the flag byte clear a fully
    // created prop is reported to the audio-visual side; a prop with a model plays its hit animation;
    // its holder lets go of it and it stays released for the seconds given (at least the rest of the
    // actor's move while the actor holds it), keeping the flag word and the actor. The prop a weapon
    // carries with it is released the same way.
    void OnPropHit(cGameActor* actor, cDynamicProp* prop, float seconds, int32_t flags, int32_t flagByte);
    // The throw kind of a released prop (bit 0x400000 of its second flag word).
    static constexpr int32_t RELEASED_STATE = 2;
    // Takes the prop off the list (a prop that dies on release dies now) and clears its stuck mark.
    void RemoveStuckProp(tStuckPropList& list, cDynamicProp* prop);

    // ---- The AI's notifications the manager answers (environmenthandlers.cpp) ----
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    // A prop stuck into or held by a zombie, and a prop leaving one: the zombie's list follows.
    void OnNotify20(cGameActor* actor, cProp* prop, cZombieInfo* zombie) override;
    void OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) override;
    // A zombie that died or slipped sheds its attached props (all, or the loosely attached ones).
    void OnZombieShedProps(cZombieInfo* zombie, tAIWord all) override;
    // A decal ray's hit on a prop and on static geometry: the prop hit record.
    void OnNotify109(tAIWord hit) override;
    // A physics contact the AI manager queued: turned into the collision notification of its pair of
    // objects (prop and prop, prop and static world, vehicle and prop, vehicle and vehicle).
    void OnNotify147(cPhysicsObject* first, cPhysicsObject* second, const tPhysicsContact* contact) override;
    // How many contacts were handed on, by kind of pair; the first of each kind is logged, so a run shows
    // its props met the world and each other.
    enum eContactKind : int32_t {
        CONTACT_WORLD,
        CONTACT_PROPS,
        CONTACT_PROP_VEHICLE,
        CONTACT_VEHICLES,
        NUM_CONTACT_KINDS
    };
    void OnNotify110(tAIWord hit) override;
    void OnActorTookObject(tAIWord actor, tAIWord prop) override;
    // An explosion: the thrower and the exploding game object.
    void OnNotify132(tAIWord thrower, tAIWord gameObject) override;
    // Item use: the actor and whether what it holds is dropped.
    void OnRopeAttach(tAIWord actor, bool drop) override;
    // A player was removed from the game.
    void OnNotify214(int32_t player) override;
    // ---- The bullet pool (worldregistries.cpp) ----
    static constexpr int32_t NUM_BULLETS = 32;
    // Every empty entry gets a bullet of the game object factory; FreeBulletPool gives them all back.
    void CreateBulletPool();
    void FreeBulletPool();
    // The first free bullet (id -1 and not flying), reset with the manager's damage collector; null when
    // all are in use.
    cBullet* AllocateBullet();
    // The bullets' step of the frame: the collector empties, every bullet flies (and lands), then the
    // collector applies one hit per zombie it gathered.
    void UpdateBullets(float seconds);
    // The one damage collector every pooled bullet hands its zombie hits to.
    cZombieDamageCollector* GetDamageCollector() const { return mDamageCollector; }
    // The streamed textures' groups: 256 groups over every texture handle the render back end hands out.
    cIconGroupManager* GetIconGroupManager() const { return mIconGroups; }
    // Every bullet back to free, with the owner record.
    void ResetBullets();
    // Each bullet in flight moves its trail on, or ends its effects once the trail is done.
    void DrawBullets();
    // Every bullet that flies at the object or that it fired goes back to free.
    void ResetBulletsAimedBy(const void* object);
    // An object left the scene: bullets forget it, and when it is one of the props, so does every list.
    void OnNotify183(void* object) override;
    // A requested prop was made: it sets itself up (a word that names none of the props is ignored).
    void OnPropCreated(tAIWord prop, tAIWord value) override;
    cBullet* GetBullet(int32_t index) const { return index >= 0 && index < NUM_BULLETS ? mBullets[index] : nullptr; }
    // Set while every prop is being reset.
    bool mResettingAllProps = false;
    // The movie being watched, set when an actor goes in and cleared by EndMovie.
    tTheatreVisit mTheatre;

private:
    cBullet* mBullets[NUM_BULLETS] = {};
    tBulletOwner mBulletOwner;
    cZombieDamageCollector* mDamageCollector = nullptr;
    cIconGroupManager* mIconGroups = nullptr;
    int32_t mNumUpdatingProps = 0;
    int32_t mNumMarkedProps = 0;
    int32_t mOldestMarkedSlot = -1;

public:
    const tWorldObjectTable<MAX_WAYPOINTS>& GetWaypoints() const { return mWaypoints; }
    const tWorldObjectTable<MAX_WORLD_LOCATORS>& GetWorldLocators() const { return mWorldLocators; }
    const tWorldObjectTable<MAX_ENVIRONMENT_ACOUSTICS>& GetEnvironmentAcoustics() const { return mAcoustics; }
    const tWorldObjectTable<MAX_ENVIRONMENT_VOLUMES>& GetEnvironmentVolumes() const { return mVolumes; }
    const tWorldObjectTable<MAX_AUDIO_MATERIALS>& GetAudioMaterials() const { return mAudioMaterials; }
    const tWorldObjectTable<MAX_GRAPPLING_POINTS>& GetGrapplingPoints() const { return mGrapplingPoints; }

    // The PropAction removal of a dying prop (or one its zombie takes along); false when it could not
    // be sent.
    virtual bool SendPropRemoval(cDynamicProp& prop);
protected:
    void SendPropIDFreed(int32_t action, int32_t id, int32_t routingMode) override;
    bool HasPropWithInstanceId(int32_t id) override { return GetPropByInstanceId(id) != nullptr; }
    int32_t GetSessionPlayers() override;
    void ReportDesync(const char* text) override;
    // What the pool asks of the rest of the game; the defaults stand in until those parts exist.
    // Whether any player carries the prop in the inventory.
    virtual bool IsInAnyInventory(const cDynamicProp* prop);
    // The props life handler's kill: the breakage reaction (when allowed), keyed animation 3, the
    // prop dying after the delay (fading over its end when asked), and the prop let go by its parent.
    virtual void KillProp(cDynamicProp* prop, float delay, bool fade, bool breakage);
    // The item definition of that name from the item manager; null when there is none.
    virtual cBaseItem* FindSpawnItem(const char* name) const;
    // Through the broadcast manager; without one this machine handles its own event at once.
    virtual void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char* sourceFile,
                                         int32_t line);
    // The streaming world's table of streamed props, which ids with bit 30 index; null without a level.
    virtual cPropDefManager* GetStreamedPropTable() const;
    // Whether one of the live bullets has the prop as its target.
    virtual bool IsPropTargetedByBullet(const cDynamicProp* prop) const;
    virtual float GetLifeClock() const;
    // The slot machine's in-use field; an extension that is no slot machine is never in use.
    virtual bool IsSlotMachineInUse(const cDynamicPropExtension& machine) const;
    // The index of the zombie holding the prop's portable part, -1 when none does.
    virtual int32_t GetHoldingZombieId(const cDynamicProp& prop) const;
    // The instanced group of an item name when the level has that group loaded, else -1.
    int32_t FindLoadedInstancedGroup(uint32_t nameHash) const;
    // The attachment manager's release of a prop an actor holds, by what the prop is; until it exists
    // the prop's holder link is cleared.
    virtual void ReleaseAttachment(eAttachmentRelease kind, const cGameActor* actor, cDynamicProp& prop);
    // A new vehicle clears the zombies off its spawn area.
    virtual void ClearVehicleSpawnArea(const COORD3& position) { (void)position; }

    cProp* mProps[NUM_PROP_SLOTS] = {};

private:
    tWorldObjectTable<MAX_WAYPOINTS> mWaypoints;
    tWorldObjectTable<MAX_WORLD_LOCATORS> mWorldLocators;
    tWorldObjectTable<MAX_ENVIRONMENT_ACOUSTICS> mAcoustics;
    tWorldObjectTable<MAX_ENVIRONMENT_VOLUMES> mVolumes;
    tWorldObjectTable<MAX_AUDIO_MATERIALS> mAudioMaterials;
    tWorldObjectTable<MAX_GRAPPLING_POINTS> mGrapplingPoints;
    tWorldObjectTable<MAX_ITEM_DEFINITIONS> mItemDefinitions;
    cTriggerVolumeProp* mTriggerVolumes[MAX_TRIGGER_VOLUMES] = {};
    int32_t PopFreeSlot();
    void PushFreeSlot(int32_t slot);
    void RebuildFreeSlots();
    void Unqueue(int32_t slot);
    // The lists a prop going away leaves: bullets, the other props' links, the debris and the
    // dispensed items.
    void ForgetRemovedProp(cDynamicProp* prop);
    // The goals of the four players and ten NPCs let go of a prop that goes.
    void ForgetPropInActorGoals(const cProp* prop);
    // How the attachment manager lets go of a prop with that game object.
    static eAttachmentRelease GetReleaseKind(cDynamicPropExtension& extension);
    void ReleaseProp(cGameActor* actor, cDynamicProp& prop, float seconds, int32_t flags, int32_t flagByte,
                     bool carried);
    // The prop's holder lets go of it.
    void LetGoOfHolder(cDynamicProp& prop);
    void RemoveDestroyEntry(int32_t index);

    uint8_t* mDynamicPropPool = nullptr;  // MAX_DYNAMIC_PROP_OBJECTS cDynamicProp objects
    tDynamicPropTransform* mTransforms = nullptr;
    uint32_t mSlotGenerations[NUM_PROP_SLOTS] = {};
    uint32_t mDynamicPropControl[NUM_PROP_SLOTS] = {};
    cPropSyncList mPropSyncList;
    tPropSendTracking mSendTracking[NUM_PROP_SLOTS];
    int16_t mFreeDynamicPropSlots[NUM_PROP_SLOTS] = {};
    int16_t mFreeDynamicPropTop = -1;
    int32_t mDynamicPropDestroyList[MAX_DYNAMICPROPDESTROYLIST] = {};
    int32_t mNumDynamicPropDestroy = 0;
    int32_t mDestroyingAll = 0;
    cDynamicProp* mDoors[MAX_DOORS] = {};
    int16_t mNumDoors = 0;
    cDynamicProp* mDispensedItems[MAX_DISPENSED_ITEMS] = {};
    int32_t mNumDispensedItems = 0;
    int32_t mDispensedCursor = 0;
    int32_t mPreloadedProps[MAX_PRELOADED_PROPS] = {};
    int32_t mNumPreloadedProps = 0;
    bool mNoBanCheck = false;
    bool mLevelUnloading = false;
    struct tBannedItemClass {
        char mClassName[64];
        int32_t mPlayer;
        int32_t mLevel;  // ANY_LEVEL: a player's ban
    };
    // Whether the entry applies to a prop made here now.
    bool IsBanInForce(const tBannedItemClass& record) const;
    static constexpr int32_t MAX_BANNED_ITEM_CLASSES = 32;
    tBannedItemClass mBannedItemClasses[MAX_BANNED_ITEM_CLASSES] = {};
    cChartzCounter* mRenderCounter = nullptr;
    cFactory<tSHMatrix> mSHMatrixFactory{"mSHMatrixFactory"};
    static inline bool sRenderEnvironment = true;
    static inline bool sBanSwitch = false;
    static inline bool sNoAttachmentSpawn = false;

    // The limiter's owner: the scene clock, and a replaced piece dies now.
    class cDebrisOwner : public cDebrisLimiter::cOwner {
    public:
        explicit cDebrisOwner(cEnvironmentManager* manager) : mManager(manager) {}
        float GetDebrisClock() const override;
        void ExpireDebris(cProp& piece) override;

    private:
        cEnvironmentManager* mManager;
    };
    cPropsLifeHandler mLifeHandler;
    tEnvironmentFrameList mFrameList;
    cTimedPropList mTimedProps;
    cDebrisOwner mDebrisOwner{this};
    cDebrisLimiter mDebris{&mDebrisOwner};
    int32_t mRemovedPlacementProps = 0;
    int32_t mContactCounts[NUM_CONTACT_KINDS] = {};
    int32_t mLinkedWaypointCount = -1;
    int32_t mFreePropSlots = NUM_PROP_SLOTS;
    static inline int32_t mBreakableCellCount = 0;
};

// Whether the prop travels in the world stream a joining player gets: not shared debris, not a local
// copy, not in the manager's debris list and not queued for destruction.
bool IsPropSerialisable(const cProp* prop, const cEnvironmentManager* manager);
