// The combo stations' recipe tables: one of each for the whole program, shared by every station.
// Until a table is loaded every record names "NONE" and holds identity rotations, so a lookup before
// loading finds no recipe.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/assets/assetfactoryobjects/item/itemdefqueries.h"

class cComboStationItem;
class cCreateCombinationPropBroadcastEvent;

struct tComboRecipe {
    uint32_t mResult = gNoneHash;
    uint32_t mIngredientA = gNoneHash;
    uint32_t mIngredientB = gNoneHash;
    QUAT mRotationA;  // identity
    QUAT mRotationB;
};

template <int32_t CAPACITY>
struct tComboRecipeTable {
    static constexpr int32_t MAX_RECIPES = CAPACITY;
    int32_t mCount = 0;
    bool mLoaded = false;
    tComboRecipe mRecipes[CAPACITY];

    // A table that is still unloaded goes back to its start state (a station reset does this).
    void ResetIfNotLoaded() {
        if (mLoaded) return;
        mCount = 0;
        for (tComboRecipe& recipe : mRecipes) recipe = tComboRecipe();
    }
};

constexpr int32_t COMBO_RECIPE_COUNT = 55;    // from the 50 combo cards: workbenches
constexpr int32_t JUICE_RECIPE_COUNT = 1830;  // from "data/datafile/combostation_juices.csv": blenders

extern tComboRecipeTable<COMBO_RECIPE_COUNT> gComboRecipeTable;
extern tComboRecipeTable<JUICE_RECIPE_COUNT> gJuiceRecipeTable;

constexpr int32_t COMBO_STATION_MAX_SLOTS = 5;
inline constexpr uint32_t gRandomizerJuiceHash = HashName("RandomizerJuice");
inline constexpr uint32_t gCondimentHash = HashName("Condiment");

// Reads the blender's recipe file: per line eleven fields (result, ingredient A and its rotation
// x y z w, ingredient B and its rotation) and a closing comma; "#" lines and "//" tails are comments.
// The first malformed row ends the read and keeps the rows before it. The text must be terminated;
// every skip stops at the terminator, so a file that ends inside a row ends the read there.
void ReadJuiceRecipes(const char* text, int32_t* count, int32_t capacity, tComboRecipe* table);

inline constexpr const char* JUICE_RECIPE_FILE = "data/datafile/combostation_juices.csv";
// Fills the juice table from its file once.
void LoadJuiceRecipeTable();

// The result of the unordered pair (a, b): the first record of the table that holds it, in either
// order; "RandomizerJuice" when none does.
uint32_t FindRecipeResult(const tComboRecipe* table, int32_t count, uint32_t a, uint32_t b);

// The highest empty slot below slotCount (bit i of occupied set when slot i holds a prop), -1 when
// every slot is taken.
int32_t FindFreeSlot(uint32_t occupied, int32_t slotCount);

// The heat glow of a pan with heatTime seconds of heating left: 0 when put on, 1 when done.
inline float PanHeatGlow(float heatTime) { return 1.0f - 0.25f * heatTime; }

// Where a vehicle or pushable made at a workbench is set down: 1.9812241 along the horizontal
// direction from the interact icon locator to the stand position locator, 0.6 up, turned to face
// along it. When the two locators coincide (a model without them) the station's forward axis serves.
struct tComboDropPlace {
    COORD3 mPosition;
    float mHeading = 0.0f;  // about the up axis
};
tComboDropPlace ComputeComboDropPlace(const COORD3& stand, const COORD3& icon, const COORD3& forward);

// What a combo card gives the workbench's table: name hashes (0 for an empty field) and the two
// ingredient rotations.
struct tComboCardRecipe {
    uint32_t mResult = 0;
    uint32_t mWeapon1 = 0;
    uint32_t mWeapon2 = 0;
    uint32_t mAltItem = 0;
    uint32_t mAltItem2 = 0;
    QUAT mRotation1;
    QUAT mRotation2;
};

// Fills the workbench table from the cards in order: a record per card with a result, and one per
// alternative first ingredient, stopping the whole build at the first record that does not fit. An
// alternative borrows the rotation of the first ordinary record using the same item (as ingredient
// A before B), else takes the rotation known for its name.
void BuildComboRecipes(const tComboCardRecipe* cards, int32_t cardCount, tComboRecipeTable<COMBO_RECIPE_COUNT>* table);

// The rotation of an item laid on a workbench: the first record naming it, A before B; identity
// when none does.
QUAT GetIngredientRotation(const tComboRecipeTable<COMBO_RECIPE_COUNT>& table, uint32_t name);

// What the loaded combo cards give the workbench's table, in card-index order: a card without a
// result item (the weapon definition it belongs to) gives no result. Answers how many were written.
int32_t CollectComboCards(tComboCardRecipe* cards, int32_t capacity);

// The station's marks on the props it handles. The ready bits, the in-world bit (19) and the
// station's own bits live in the second flag word; the interactive (14) and highlight (1) bits in the
// first; the on-station and station-result marks in the state byte.
inline constexpr uint32_t COMBO_FLAG_INTERACTIVE = 0x4000;       // mFlag bit 14
inline constexpr uint32_t COMBO_FLAG_HIGHLIGHT = 0x2;            // mFlag bit 1
inline constexpr uint32_t COMBO_FLAG2_PAN_ON_STOVE = 0x10000;    // mFlag2 bit 16
inline constexpr uint32_t COMBO_FLAG2_IN_WORLD = 0x80000;        // mFlag2 bit 19
inline constexpr uint32_t COMBO_FLAG2_STATION_BUSY = 0x4000000;  // mFlag2 bit 26
inline constexpr uint8_t COMBO_STATE_RESULT = 0x20;              // mStateBits bit 5
inline constexpr uint8_t COMBO_STATE_ON_STATION = 0x40;          // mStateBits bit 6

inline constexpr int32_t COMBO_TEXT_COMBINE = 12617;
inline constexpr int32_t COMBO_TEXT_PLACE = 50795;
inline constexpr float COMBO_PROMPT_DIMMED = 0.6f;
inline constexpr int32_t COMBO_ICON_COMBINE = 9;
inline constexpr int32_t COMBO_ICON_DEFAULT = 2;
inline constexpr int32_t COMBO_STOVE_EFFECT = 163;
inline constexpr int32_t COMBO_TUTORIAL_MESSAGE = 13;
// The prompt of a spray paint follows its sub type: 0 to 5.
int32_t GetSpraypaintPromptTextId(int32_t subType);

// What the station asks of the actors, the audio, the effects and the front end, which are not the
// environment manager's own; neutral answers until those exist, and tests install their own.
class cComboStationServices {
public:
    virtual ~cComboStationServices() = default;
    virtual cDynamicProp* GetHeldObject(cGameActor&) { return nullptr; }
    // The player of this machine that acts at stations (the game scene's local player index).
    virtual cGameActor* GetLocalPlayer();
    virtual int32_t GetLocalPlayerIndex();
    virtual cGameActor* GetPlayer(int32_t index);
    virtual bool IsLocal(const cGameActor&) { return true; }
    // An explosive's fire state (above 0 once lit), and its return to idle.
    virtual int32_t GetFireState(const cDynamicProp&) { return 0; }
    virtual void ResetFireState(cDynamicProp&) {}
    // A sound of the prop's audio: its name and bank as the station formed them.
    // neutral until game audio
    virtual void PlaySound(const cDynamicProp& at, const char* name, const char* bank, bool positioned) {
        (void)at, (void)name, (void)bank, (void)positioned;
    }
    virtual void PlayFrontEndSound(const char*) {}        // neutral until game audio
    // A voice line of the actor.
    virtual void PlaySpeech(cGameActor&, const char*) {}
    virtual void RequestTutorial(int32_t) {}
    virtual int32_t SpawnEffect(int32_t effect, cGameActor* actor, const COORD3& at) {
        (void)effect, (void)actor, (void)at;
        return -1;
    }
    virtual void StopEffect(int32_t) {}
    // The text of a front-end string id, "" without one.
    virtual const char* GetString(int32_t) { return ""; }
    virtual void AwardCookingPoints(cGameActor&, cDynamicProp&) {}
    // The actor's status: the station it remembers, its animation state, its animation request and
    // a pending hit; the AI manager's notice that a build started.
    virtual cDynamicProp* GetRememberedStation(cGameActor& actor);
    virtual void SetRememberedStation(cGameActor& actor, cDynamicProp* station);
    virtual bool IsInAnimState(const cGameActor&, int32_t) { return false; }
    virtual void ClearAnimRequest(cGameActor&) {}
    virtual void SetAnimRequest(cGameActor& actor, int32_t state, cDynamicProp* target, const COORD3& position,
                                float heading, int32_t flags) {
        (void)actor, (void)state, (void)target, (void)position, (void)heading, (void)flags;
    }
    // Moves the actor there, turned about the up axis by the heading.
    virtual void PlaceActor(cGameActor& actor, const COORD3& position, float heading) {
        (void)actor, (void)position, (void)heading;
    }
    virtual bool HasPendingHit(const cGameActor& actor);
    // The world ray from one point to another: true on a hit, with the fraction of the way it lies at.
    virtual bool CastRay(const COORD3& from, const COORD3& to, float* fraction);
    virtual void NotifyBuildStarted(cGameActor&, cDynamicProp&) {}
    // The time and length of the model animation the prop plays; false without one.
    virtual bool GetAnimationTimes(const cDynamicProp&, float* time, float* length) {
        (void)time, (void)length;
        return false;
    }
    // The card of a result: marked built unless it is card 49 or already unlocked.
    virtual void MarkComboCardBuilt(cGameActor&, cDynamicProp&) {}
    // The HUD icon kind of an item definition; 2 without one.
    virtual int32_t GetItemIconKind(const cBaseItem* item) {
        return item != nullptr ? GetHudIconKind(*item) : COMBO_ICON_DEFAULT;
    }
};
void SetComboStationServices(cComboStationServices* services);
cComboStationServices& GetComboStationServices();

// cComboStation: the game object of a workbench (Type 1, two slots), a blender (Type 2, two slots) or
// a stove (Type 3, one slot). Slot changes arrive as events, so both machines move items the same way;
// a slot index from a peer is checked by the handler before it reaches these operations.
class cComboStation : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cComboStation, cDynamicPropExtension, GAMEOBJECT_COMBO_STATION)

public:
    enum : int32_t { TYPE_WORKBENCH = 1, TYPE_BLENDER = 2, TYPE_STOVE = 3 };
    // Who may use the station.
    enum : int32_t { ACCESS_FREE = 0, ACCESS_REQUESTED = 1, ACCESS_LOCAL = 2, ACCESS_REMOTE = 3 };
    static constexpr float PAN_HEAT_SECONDS = 4.0f;
    static constexpr uint32_t BLENDER_MIX_ANIMATION = 3;
    // The mix is done this close to the end of the blender's animation.
    static constexpr float MIX_END_SECONDS = 0.35f;
    static constexpr int32_t ANIM_STATE_COMBINE = 74;  // "CombinePropsWorkbench"
    static constexpr int32_t ANIM_STATE_MIX = 438;     // "MixDrinks"
    static constexpr int32_t BUILD_REQUEST_FLAGS = 6;

    // The stand position, the item and the interact icon locators of a station model.
    static constexpr int32_t LOCATOR_STAND_POSITION = 24;
    static constexpr int32_t LOCATOR_ITEM = 18;
    static constexpr int32_t LOCATOR_INTERACT_ICON = 4;
    // The surface below a point is looked for from this far above it down to this far below that.
    static constexpr float SURFACE_RAY_RAISE = 0.15240185f;
    static constexpr float SURFACE_RAY_LENGTH = 3.048037f;
    // How far an item on a workbench sinks below the item locator.
    static constexpr float BENCH_ITEM_SINK = 0.06858084f;

    explicit cComboStation(cDynamicProp* owner);
    void Init();
    // Both recipe tables, each once: the workbench's from the combo cards, the blender's from its file.
    static void LoadRecipeTables();
    static void BuildComboRecipes();

    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "ComboStation"; }
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    int32_t GetNumAttachSlots() const override { return COMBO_STATION_MAX_SLOTS; }
    tParentLink* GetAttachSlots() override { return mSlots; }
    // A workbench lays its items at the item locator again; a blender instantiated while mixing plays
    // its mix again once the animation has run out.
    void OnModelReady() override;
    void AttachProp(int32_t slot, cDynamicProp* prop) override;
    void DetachProp(int32_t slot) override;

    // The definition's Type, 0 without a definition.
    int32_t GetStationType() const;
    int32_t GetSlotCount() const { return mSlotCount; }
    cDynamicProp* GetSlotProp(int32_t slot) const;
    int32_t CountItems() const;
    int32_t FindFreeSlot() const;
    // An item laid in a slot (event 50 action 0) by the actor (null: nobody in particular); a pan on
    // a stove starts heating, a heated pan its flame.
    void OnItemPlaced(cGameActor* actor, int32_t slot, cDynamicProp* item);
    void OnItemPlaced(int32_t slot, cDynamicProp* item);
    void ReleaseSlot(int32_t slot);
    void ReleaseAllSlots();
    // The stove's heating of a pan; true on the frame it finishes (the host then sends the event).
    bool UpdateStove(float seconds);
    float GetHeatTime() const { return mHeatTime; }
    // The pan's heat glow, 0 off the stove.
    float GetPanGlow() const { return mPanGlow; }

    // The player acts at the station; the access is free afterwards.
    void Combine(cGameActor* actor);
    // The placing operations send event 50 and leave the move to its handler; false when refused.
    bool PlaceItem(cGameActor* actor);
    bool AddIngredient(cGameActor* actor);
    bool PlacePan(cGameActor* actor);
    bool TakeBackItem(cGameActor* actor);
    void Reject(cGameActor* actor);
    bool IsComboItem(cDynamicProp* prop) const;
    bool CanCombineWith(cDynamicProp* prop) const;
    // Two items on the station make the creation event of their recipe's result.
    void MakeCombination(cGameActor* actor);
    // Event 46 action 0 made the result: the workbench starts building, the blender mixing.
    void OnCombinationCreated(cGameActor* actor, const cCreateCombinationPropBroadcastEvent& event,
                              cDynamicProp* result);
    int32_t GetBuildState() const { return mBuildState; }
    void SetBuildState(int32_t state) { mBuildState = state; }
    // Event 50 actions 2 and 3.
    void OnPanHeated();
    void OnMixComplete();
    void StartStoveEffect(cGameActor* actor);
    cDynamicProp* GetResult() const { return mResult.GetProp(); }
    // The workbench's build steps and the blender's end of mix, each frame while the prop is ready.
    void UpdateCombination();
    // Where the builder stands and a workbench's result is made: the stand position locator dropped
    // onto the surface below it.
    COORD3 GetResultDropPosition();
    COORD3 FindSurfaceBelow(const COORD3& point);
    // An item on a workbench: turned by its ingredient rotation on top of the station's and laid at
    // the item locator, its lowest point just below it. One without physics moves only when forced.
    void PositionItemOnBench(cDynamicProp* item, bool forced, bool withRotation);
    // A pan on a stove: at the item locator, a quarter turn about the up axis from the station.
    void PositionPanOnStove(cDynamicProp* item);
    // Each frame: the workbench's items with physics and the stove's pan stay where they belong.
    void KeepItemsOnStation();
    // The name of the held result's weapon definition (through a player weapon's owner); null without one.
    const char* GetResultWeaponName() const;
    // The cue of the prop's audio: "<sound prefix><cue>" in the prop's bank, "_p" for a secondary bank.
    void PlaySound(const char* cue, const cDynamicProp& prop, bool positioned);
    // The builder is done: the result goes to the player (event 46 action 1).
    void FinishCombination(cGameActor* player);
    // Event 46 action 1 gave the result to the actor: a vehicle or pushable is set down instead.
    void ReleaseResult(cGameActor* actor);
    // A builder who left: one ingredient stays on the bench, the rest and the result go.
    void CancelCombination();

    void UpdatePrompt();
    int32_t GetPromptTextId() const { return mPromptTextId; }
    float GetPromptAlpha() const { return mPromptAlpha; }
    const char* GetPromptText() const;
    int32_t GetHudIconKind() const;

    // The slot-0 prop (and a blender's busy byte) through a save or a peer's stream.
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;

    int32_t GetAccessState() const { return mAccessState; }
    // A free station holds no reservation: freeing it forgets whom it was held for.
    void SetAccessState(int32_t state) {
        mAccessState = state;
        if (state == ACCESS_FREE) mAccessOwner.Clear();
    }
    // The actor the station is requested by or held for; none while it is free or its actor is gone.
    cGameActor* GetAccessOwner() const { return mAccessOwner.Get(); }
    void SetAccessOwner(cGameActor* actor) { mAccessOwner = tActorHandle::Of(actor); }
    bool IsBusy() const { return mBusy; }
    void SetBusy(bool busy) { mBusy = busy; }

private:
    void AttachItem(int32_t slot, cDynamicProp* item);
    void SendInteract(int32_t action, cGameActor* actor, cDynamicProp* item, int32_t slot);
    void StopStoveEffect();
    void PlayMix();
    // The builder stands at the stand position facing the interact icon and plays the build.
    void PlaceBuilder(cGameActor& actor, cDynamicProp& result);
    // A prop action of kind 0: every machine removes the prop from its world.
    void RemoveFromWorld(cDynamicProp* prop);
    // A prop laid on the station by a save or a peer.
    void LayOnStation(cDynamicProp* prop);

    tParentLink mSlots[COMBO_STATION_MAX_SLOTS];
    tObjectReference mResult;
    float mPanGlow = 0.0f;
    const cComboStationItem* mDefinition = nullptr;
    bool mBusy = false;
    int32_t mBuildState = 0;
    int32_t mSlotCount = 2;
    int32_t mEffectHandle = -1;
    float mHeatTime = 0.0f;
    int32_t mPromptTextId = 0;
    float mPromptAlpha = 1.0f;
    int32_t mAccessState = ACCESS_FREE;
    tActorHandle mAccessOwner;
};
