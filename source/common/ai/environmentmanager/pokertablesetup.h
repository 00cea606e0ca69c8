// Setting up a poker table's props: where the seats, cards and chairs stand around the table prop,
// the 136 props every machine spawns under ids of the shared owner, the player's reaction table and
// the skill value from the player's three attribute flags.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cBroadcastEvent;
class cPokerGameManager;
class cPokerAttachPropBroadcastEvent;
class cSafehouseRecords;
struct tCharacterNameTable;
struct tPropSpawnRequest;

constexpr int32_t POKER_TABLE_HIGH_ROLLER = 0;
constexpr int32_t POKER_TABLE_STRIP = 1;
constexpr int32_t NUM_POKER_TABLE_SEATS = 5;
constexpr int32_t NUM_POKER_ANCHOR_POINTS = 4;
constexpr int32_t NUM_POKER_CHIP_COLOURS = 4;
constexpr int32_t NUM_POKER_CHIP_ROWS = 5;
// 1 dealer button, 4 chip stacks per seat, and per seat a chair, 2 cards and 5 x 4 chip stacks.
constexpr int32_t NUM_POKER_TABLE_PROPS =
    1 + NUM_POKER_TABLE_SEATS * (NUM_POKER_CHIP_COLOURS + 1 + 2 + NUM_POKER_CHIP_ROWS * NUM_POKER_CHIP_COLOURS);
// The table height correction added to every chair point.
constexpr float POKER_CHAIR_RAISE = 0.16f;
// The angle whose sine and cosine make a card's half turn, kept at its single-precision value.
constexpr float POKER_CARD_TURN = 1.5707963705f;

struct tPokerTableLayout {
    COORD3 mAnchorPoints[NUM_POKER_ANCHOR_POINTS];
    COORD3 mSeatPoints[NUM_POKER_TABLE_SEATS];
    COORD3 mCardPoints[NUM_POKER_TABLE_SEATS][2];
    COORD3 mChairPoints[NUM_POKER_TABLE_SEATS];
    QUAT mChairRotations[NUM_POKER_TABLE_SEATS];
    QUAT mCardRotations[NUM_POKER_TABLE_SEATS];
};
tPokerTableLayout ComputePokerTableLayout(const COORD3& tablePosition);

// One prop of the table: its item, PokerAttachProp kind and indices (-1 unused), where it starts and
// the rotation it is given once found (chairs and cards only).
struct tPokerTablePropSpawn {
    const char* mItemName = nullptr;
    int32_t mAttachKind = -1;
    int32_t mIndices[3] = {-1, -1, -1};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool mRotated = false;
};
// The props in spawn order; answers NUM_POKER_TABLE_PROPS.
int32_t BuildPokerTableSpawnPlan(const tPokerTableLayout& layout, tPokerTablePropSpawn (&out)[NUM_POKER_TABLE_PROPS]);

// 55, 63, 75 or 95 for 0 to 3 set flags (counts outside clamp).
int32_t GetPokerSkillValue(int32_t setFlagCount);

// The player's seat record: one reaction id per poker event type 0 to 38 (0: none).
constexpr int32_t NUM_POKER_REACTION_TYPES = 39;
constexpr int32_t POKER_MAX_REACTION_ID = 1186;
// The id is stored for types 0 to 38 when it lies in 1 to 1186, and for types 33 to 38 whatever it is.
bool StorePokerReaction(int32_t (&reactions)[NUM_POKER_REACTION_TYPES], int32_t eventType, int32_t reactionId);
// Fills the table's reactions: types 0 to 32 at both tables, 33 to 38 (178) at the strip table.
void WritePokerReactions(int32_t (&reactions)[NUM_POKER_REACTION_TYPES], int32_t tableKind);

// Step one of the set-up: every explosive in the world that is idle or lit here is put out. Answers
// how many.
int32_t PutOutExplosives(cEnvironmentManager& environment);

// What the spawning step needs of the world; the defaults go through the environment manager.
class cPokerTableProps {
public:
    explicit cPokerTableProps(cEnvironmentManager& environment) : mEnvironment(environment) {}
    virtual ~cPokerTableProps() = default;
    // The id the prop will have, or -1.
    virtual int32_t RequestSpawn(const tPropSpawnRequest& request);
    virtual cDynamicProp* FindProp(int32_t instanceId);
    virtual void SetRotation(cDynamicProp& prop, const QUAT& rotation);
    virtual void Announce(cPokerAttachPropBroadcastEvent& event);
    cEnvironmentManager& GetEnvironment() { return mEnvironment; }

protected:
    cEnvironmentManager& mEnvironment;
};

// Step ten of the set-up: every table prop spawned Local-only with owner 4 and the next raw id of the
// shared counter (wrapping from 8191 to 0), found by its id, rotated where it is a chair or a card and
// announced with PokerAttachProp. A prop whose spawn fails is skipped. Answers the props announced.
int32_t SpawnPokerTableProps(const tPokerTableLayout& layout, cPokerTableProps& props);

// The seat layout of the table game: each of the first seatCount seats gets the tells (5 - j, 25) for
// j = 0 to 4 and sits down in its seat; the seats' and anchors' points are stored with the game.
// Answers the seats filled.
int32_t ApplyPokerSeats(cPokerGameManager& manager, const tPokerTableLayout& layout, int32_t seatCount);

// The strip table opens fewer seats when fewer than three survivors can play: 3 - candidates fewer
// (none at 3 or more).
int32_t GetStripPokerSeatCount(int32_t seatCount, int32_t candidates);

// The opponent survivors of the high-roller table, in the order their seats take them.
constexpr int32_t NUM_HIGH_ROLLER_OPPONENTS = 3;
extern const char* const HIGH_ROLLER_OPPONENTS[NUM_HIGH_ROLLER_OPPONENTS];
constexpr int32_t MAX_STRIP_OPPONENTS = 5;
// How high above its seat point an opponent's outfit part is spawned.
constexpr float POKER_PART_SPAWN_RAISE = 8.0f;
constexpr int32_t POKER_SEATED_ANIMSTATE = 536;
constexpr int32_t POKER_SEATED_ANIMMODE = 3;
// The camera director's poker mode, whose cameras the poker reactions set.
constexpr int32_t POKER_CAMERA_MODE = 24;
constexpr int32_t SESSION_STATE_POKER_READY = 6;

// An opponent of the strip table as the pick leaves it: the survivor's name, its six outfit parts and
// the progress value from which outfit part on part NPCs are spawned.
struct tPokerOpponent {
    const char* mName = nullptr;
    const char* mOutfitParts[6] = {};
    int32_t mProgress = 0;
};

// The rescued survivors who may sit at the strip table: those of kind 5 whose poker record is set and
// not yet 5, over every entry of the 256 safe-house records.
int32_t CountPokerCandidates(const cSafehouseRecords& records);
// Up to five opponents for the strip table from the candidates, in record order: each named by its
// character name (a candidate whose name the table does not know is passed over), with the strip
// stage models its survivor has in the table (null for a stage the table lacks) and its stored stage.
int32_t PickPokerOpponents(const cSafehouseRecords& records, const tCharacterNameTable& names,
                           tPokerOpponent (&out)[MAX_STRIP_OPPONENTS]);

// What the rest of the set-up needs of the game: the session, the players, camera, dialogue, audio,
// the survivors and the NPCs. The operations with answers ask the scene's managers; the neutral ones
// stand for the cameras (camera mode, viewport), the dialogue manager's delivery of queued lines, game
// audio, the player data tracker and the missions (skill and survivor flags, their notices), the online
// session (user names, session state), the NPC AI (registered NPCs, their activity, locators), the
// game actor's animation states and the player's clothing. Tests hand in recording services.
class cPokerTableServices : public cPokerTableProps {
public:
    using cPokerTableProps::cPokerTableProps;
    // The scene's poker game manager.
    virtual cPokerGameManager* GetPokerGameManager();
    virtual bool IsHostOrOffline();
    virtual bool IsCoopSession();
    virtual bool IsOnlineSession();
    virtual int32_t GetLocalPlayer();
    // The player actor 0 to 3, null when it does not exist.
    virtual cGameActor* GetPlayerActor(int32_t player);
    // The local player's held explosive is defused.
    virtual void DefuseHeldExplosive();
    virtual void FlushDialogueQueue() {}
    // The actor asks its main animation controller for the state (the mode is the request's kind, which
    // the controller's one request covers).
    virtual void SetAnimState(cGameActor* actor, int32_t state, int32_t mode);
    virtual void SetCameraMode(int32_t) {}
    virtual void PlayAudioEvent(const char*) {}            // neutral until game audio
    // How many of the player's three skill flags are set.
    virtual int32_t CountSkillFlags(int32_t) { return 0; }
    virtual const char* GetOnlineUserName(int32_t) { return nullptr; }  // neutral until online sessions
    // Over the safe-house manager's records and the character name table.
    virtual int32_t CountPokerCandidates();
    virtual int32_t PickPokerOpponents(tPokerOpponent (&out)[MAX_STRIP_OPPONENTS]);
    // The registered NPCs (at most max into out); their number.
    // The NPC manager's registry, in its order.
    virtual int32_t GetRegisteredNpcs(cGameActor** out, int32_t max);
    // The first NPC slot free for a spawn, -1 when none is.
    virtual int32_t FindFreeNpcSlot();
    // An NPC the strip table keeps: a strip survivor by its character, or one already at a poker table.
    virtual bool IsPokerPlayer(cGameActor* npc);
    // The registered NPC of that name, else the actor manager's NPC of that name (one still loading
    // is registered once its model is in).
    virtual cGameActor* FindNpcByName(const char* name);
    // An NPC set inactive has its survivor and boss logics held back, so only the table's logic drives it.
    virtual void SetNpcActive(cGameActor* npc, bool active);
    // The tracker's poker flag of the high-roller survivor (0..2).
    virtual bool IsSurvivorPokerFlagSet(int32_t survivor);
    // The seats the table opens for its kind: 4, one more in a co-op session, one fewer at the
    // high-roller table for each survivor whose poker flag is set; none for another kind.
    virtual int32_t GetPokerSeatCount(int32_t tableKind);
    // The scene's missions take the event.
    virtual void TellMissions(const char* name);
    // The actor warps to the level's world locator of that name, facing its way; nothing without one.
    virtual void MoveToLocator(cGameActor* actor, const char* locator);
    // The local player's outfit parts that are not default ones (part 4 aside) take their poker variants,
    // through the clothing manager.
    virtual void SwitchPlayerOutfitToPoker();
    virtual void SendEvent(cBroadcastEvent& event, int32_t line);
    virtual void SetSessionState(int32_t) {}  // neutral until online sessions
};

// Sitting down at the table: with refreshOnly only the explosives are put out and the dialogue
// delivered; otherwise the players and opponents are seated, the camera set, the props spawned and
// an online session told the table is ready. False without a poker game manager or a table prop.
bool SetUpPokerTable(cPokerTableServices& services, bool refreshOnly);
// Clears the pending close and sets the table up anew.
bool OpenPokerTable(cPokerTableServices& services);

// Leaving the table, the set-up undone: every player actor back in its normal states, the local player
// at "PokerHostExit" (host) or "PokerClientExit"; after the strip table the strip survivors at their own
// locators ("PokerCora", "PokerTrixieLynn", "PokerKristin", "PokerWoodrow", "PokerJack"), after the
// high-roller table every registered NPC active again.
void RestorePokerWorld(cPokerTableServices& services, int32_t tableKind);
constexpr const char* POKER_HOST_EXIT = "PokerHostExit";
constexpr const char* POKER_CLIENT_EXIT = "PokerClientExit";

// The set-up over a scene's environment manager with the services the game installs (the plain ones
// until it does): OpenPokerTable, or with refreshOnly the refresh alone.
using tPokerTableSetUp = bool (*)(cEnvironmentManager& environment, bool refreshOnly);
void SetPokerTableSetUp(tPokerTableSetUp setUp);
bool RunPokerTableSetUp(cEnvironmentManager& environment, bool refreshOnly);
