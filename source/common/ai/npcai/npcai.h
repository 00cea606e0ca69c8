// The NPC AI: the gameplay manager that drives the ten NPC slots. It owns the NPC logics, one boss
// logic per boss kind, one command record per slot, the two path finders with their work spaces and
// the navigation mesh. Each frame its logics fill every NPC's command in a fixed priority, and it
// hands the commands to the actors' goal blocks. Each boss logic listens to the AI events through an
// interface of its own, which the AI manager links into its list after the NPC AI.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/core/actormanager.h"

class cGameActor;
class cNPCActor;
class cNavMesh;
class cNPCAIStandInLogic;
class cPathFinder;
class cWorkSpace;
namespace physics {
class cPhantom;
}

// X(slot, class, id): the NPC logics by member, with the id the logic pass writes for each.
#define GM_NPC_LOGICS(X)                                                                                  \
    X(DEFAULT, cNPCAIDefaultLogic, 20) X(VEHICLE, cNPCAIVehicleLogic, 21)                                 \
    X(RIDE_PUSHABLE, cNPCAIRidePushableLogic, 21) X(FALL, cAIFallLogic, 22)                               \
    X(MINIGAME, cNPCAIMinigameLogic, 23) X(SURVIVOR, cNPCAISurvivorLogic, 24) X(POKER, cNPCAIPokerLogic, 25) \
    X(SURVIVOR_GRAPPLE, cNPCAISurvivorGrappleLogic, 26) X(ACCOMPANY, cNPCAIAccompanyLogic, 27)            \
    X(RESCUE_WAITING, cNPCAIRescueWaitingLogic, 28) X(HIT_REACTION, cNPCAIHitReactionLogic, 29)

enum eNPCLogicSlot : int32_t {
#define GM_NPC_LOGIC_SLOT(slot, logicClass, id) NPC_LOGIC_##slot,
    GM_NPC_LOGICS(GM_NPC_LOGIC_SLOT)
#undef GM_NPC_LOGIC_SLOT
        NUM_NPC_LOGICS
};
static_assert(NUM_NPC_LOGICS == 11);

constexpr int32_t NPC_LOGIC_IDS[NUM_NPC_LOGICS] = {
#define GM_NPC_LOGIC_ID(slot, logicClass, id) id,
    GM_NPC_LOGICS(GM_NPC_LOGIC_ID)
#undef GM_NPC_LOGIC_ID
};
// A command written by a boss logic.
constexpr int32_t NPC_LOGIC_ID_BOSS = 30;
// The order the logics are built in, and the order the level reset resets them in.
constexpr eNPCLogicSlot NPC_LOGIC_BUILD_ORDER[NUM_NPC_LOGICS] = {
    NPC_LOGIC_FALL,    NPC_LOGIC_DEFAULT, NPC_LOGIC_VEHICLE,          NPC_LOGIC_RIDE_PUSHABLE,
    NPC_LOGIC_MINIGAME, NPC_LOGIC_SURVIVOR, NPC_LOGIC_RESCUE_WAITING, NPC_LOGIC_POKER,
    NPC_LOGIC_SURVIVOR_GRAPPLE, NPC_LOGIC_ACCOMPANY, NPC_LOGIC_HIT_REACTION};
constexpr eNPCLogicSlot NPC_LOGIC_RESET_ORDER[NUM_NPC_LOGICS] = {
    NPC_LOGIC_FALL,    NPC_LOGIC_DEFAULT, NPC_LOGIC_VEHICLE, NPC_LOGIC_RIDE_PUSHABLE,   NPC_LOGIC_MINIGAME,
    NPC_LOGIC_SURVIVOR, NPC_LOGIC_POKER,  NPC_LOGIC_SURVIVOR_GRAPPLE, NPC_LOGIC_ACCOMPANY, NPC_LOGIC_HIT_REACTION,
    NPC_LOGIC_RESCUE_WAITING};

class cNPCAI : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_LOGIC_LISTENERS = 25;  // one boss logic per boss kind
    // The control state an NPC's AI logic reports: 2 for a boss its boss logic drives, which the
    // actor's IsPlayerControlState2 and the battles' boss registration read; 0 for every other NPC.
    static constexpr int32_t CONTROL_STATE_NPC = 0;
    static constexpr int32_t CONTROL_STATE_BOSS = 2;
    static constexpr int32_t NUM_COMMANDS = NUM_NPC_SLOTS;
    static constexpr int32_t NUM_PATH_FINDERS = 2;
    static constexpr int32_t PATH_FINDER_EVERYONE = 0;
    static constexpr int32_t PATH_FINDER_BOSSES = 1;
    static constexpr int32_t NUM_WORK_SPACES = 2;
    // The shared work space of zombies and objects, and the local player's; the NPCs have one each.
    static constexpr int32_t SHARED_WORK_SPACE = 0;
    static constexpr int32_t PLAYER_WORK_SPACE = 1;
    // How many work spaces and plans the game holds in all, for the memory report.
    static constexpr int32_t NUM_REPORTED_WORK_SPACES = 15;
    static constexpr int32_t EXTRA_REPORTED_PLANS = 122;
    static constexpr int32_t NODE_LINK_PROBE = 2;
    // The recovery of survivors that left the mesh.
    static constexpr float OFF_MESH_TIME = 0.3f;
    static constexpr float OFF_MESH_BLOCKED_RANGE = 2.0f;
    static constexpr float OFF_MESH_HEIGHT_LIMIT = 3.3e33f;
    // Half of the character height, taken off the proxy's first shape value at the set-up.
    static constexpr float HALF_CHARACTER_HEIGHT = 0.9144f;
    // A dead NPC's proxy collides with the world as a standing zombie does.
    static constexpr uint32_t DEAD_PROXY_COLLISION_FLAGS = 0x20A8C3u;
    // Pending hit kinds worked out for a hit on an NPC.
    static constexpr int32_t HIT_KIND_HEAVY = 2;
    static constexpr int32_t SHOTGUN_ATTACK_TYPE = 4;
    static constexpr float KNOCKDOWN_GRACE_TIME = 0.75f;
    static constexpr int32_t NUM_TAKE_OVER_PLAYERS = 4;
    static constexpr int32_t SURVIVOR_STATE_WALL_OF_FIRE = 9;
    // The corner look-ahead.
    static constexpr float CORNER_HEIGHT_TOLERANCE = 0.25f;
    static constexpr float CORNER_TARGET_RANGE = 7.0f;
    static constexpr float CORNER_STRAIGHT_DOT = 0.9f;
    static constexpr float CORNER_ANGLE_TOLERANCE = 0.08726647f;  // 5 degrees
    static constexpr float CORNER_MIN_FACTOR = 0.1f;

    explicit cNPCAI(cScene* scene);
    ~cNPCAI() override;
    cNPCAI(const cNPCAI&) = delete;
    cNPCAI& operator=(const cNPCAI&) = delete;

    // The level reset: the logics in their reset order, every boss logic, both finders' requests and
    // the round robin.
    void Init() override;
    // The frame's pass: node links, command reset, co-op replay, logics, forwarding, recovery.
    void Update(float dt) override;
    // The NPC state stream of co-op play, in the stream's direction (npcstatestream.h).
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    // A disabled NPC of the slot asked to come back: the co-op replay enables it before it hands it its
    // owner's record. The actor keeps no enable request of its own yet, so the NPC AI keeps it by slot.
    void RequestEnable(int32_t slot) {
        if (slot >= 0 && slot < NUM_NPC_SLOTS) mEnablePending[slot] = true;
    }
    bool IsEnablePending(int32_t slot) const { return slot >= 0 && slot < NUM_NPC_SLOTS && mEnablePending[slot]; }

    // An actor's voice line: the event named so, at the actor's head, told whether a peer plays the
    // actor. Nothing without an actor or a name.
    static void PlayVoice(const cGameActor* actor, const char* eventName);
    // The NPC logics' step before the physics, after the player AI's; their work is in the frame's pass.
    virtual void PrePhysicsUpdate(float dt) { (void)dt; }

    // ---- The AI events it reacts to ----
    void OnNotify46(cProp* prop) override;
    void OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* prop, int32_t attackType, float damage,
                          const COORD3* details) override;
    void OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType, tAIWord damage,
                            tAIWord details) override;
    void OnNotify66(cGameActor* attacker, cGameActor* victim, cProp* prop, int32_t attackType, float damage,
                    const COORD3* details) override;
    void OnCharacterRegistered(cGameActor* actor) override;
    void OnNotify116(cGameActor* actor) override;
    void OnNotify118(cGameActor* survivor, bool silent) override;
    void OnNotify119(tAIWord killer, cGameActor* npc) override;
    void OnNotify214(int32_t player) override;
    void OnNotify37(tAIWord actor, tAIWord pushable) override;
    void OnNotify120(cGameActor* actor, int32_t npcName) override;
    void OnLevelTransitionFinishing() override;
    void OnLevelRestart() override;
    void OnNotify143() override;
    void OnNotify144() override;
    void OnNotify145() override;

    // ---- The debug display ----
    // The AI manager's debug text pass reaches the display through here, once per view.
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override;
    // The manager's display in the first viewport while its switch ("pathfinding_debugger") is on:
    // the mesh's debug of the chosen mode, the title, one line per path finder and the debug cursor.
    // Nothing while logging is silenced. The text starts at the cursor, one step a line, and leaves the
    // cursor below it. Answers whether it drew.
    bool DebugDisplay(tDebugTextCursor& at, float step);
    // Where the debug cursor stands: the first local player, or with the camera switch the first hit
    // of a ray along the camera's view (50 ahead when nothing is hit), raised by DEBUG_CURSOR_RAISE.
    COORD3 GetDebugCursor() const;
    static constexpr const char* DEBUG_TITLE = "NPC AI Manager";
    static constexpr const char* DEBUG_FINDER_LINE = "Path Finder [%d] : %d / %d";
    static constexpr float DEBUG_CURSOR_RANGE = 50.0f;
    static constexpr float DEBUG_CURSOR_RAISE = 0.15f;
    // The rider state the pusher's further riders are given.
    static constexpr int32_t RIDING_STATE_PUSHED = 4;
    // The animation bank group a full gameplay reset lets go of.
    static constexpr int32_t RESET_BANK_GROUP = 6;

    // The pending hit kind a hit on an NPC leaves, or -1 when it leaves none (a hit without a prop).
    static int32_t WorkOutPendingHitKind(const cGameActor* attacker, const cGameActor* victim, const cProp* prop,
                                         int32_t attackType, float damage);
    // The corner look-ahead over three successive plan points: where a target walking the plan is
    // headed around the corner at current; current itself when the corner does not apply.
    static COORD3 PredictCornerPoint(const COORD3& target, const COORD3& previous, const COORD3& current,
                                     const COORD3& next);

    // ---- What other parts of the AI reach ----
    cAIInterface* GetLogicListener(int32_t index) const { return GetBossLogic(index); }
    cNPCAIBossLogic* GetBossLogic(int32_t kind) const {
        return kind >= 0 && kind < NUM_LOGIC_LISTENERS ? mBossLogics[kind] : nullptr;
    }
    cNPCAIStandInLogic* GetLogic(eNPCLogicSlot slot) const {
        return slot >= 0 && slot < NUM_NPC_LOGICS ? mLogics[slot] : nullptr;
    }
    // The command record of an NPC slot; null outside 0..9.
    tActorCommand* GetCommand(int32_t slot) { return slot >= 0 && slot < NUM_COMMANDS ? &mCommands[slot] : nullptr; }
    const tActorCommand* GetCommand(int32_t slot) const {
        return slot >= 0 && slot < NUM_COMMANDS ? &mCommands[slot] : nullptr;
    }
    // The logic that wrote the slot's command this frame: 20 to 30, 0 for none.
    int32_t GetCommandLogicId(int32_t slot) const {
        return slot >= 0 && slot < NUM_COMMANDS ? mCommands[slot].mLogicId : 0;
    }
    cPathFinder* GetPathFinder(int32_t index) const {
        return index >= 0 && index < NUM_PATH_FINDERS ? mPathFinders[index] : nullptr;
    }
    cNavMesh* GetNavMesh() const { return mNavMesh; }
    // The level's mesh from its file, as the level's load asks: both path finders drop what the last
    // level gave them first. A level without a file runs on an empty mesh.
    void LoadNavMesh(const char* path);
    cWorkSpace* GetWorkSpace(int32_t index) const {
        return index >= 0 && index < NUM_WORK_SPACES ? mWorkSpaces[index] : nullptr;
    }
    int32_t GetRoundRobinIndex() const { return mRoundRobinIndex; }
    // The work space of a human actor's searches: the local player's for a player, the NPC slot's own
    // for an NPC; null for an actor in neither.
    cWorkSpace* GetAgentWorkSpace(const cGameActor* actor) const;
    // A polyhedron centroid at least the minimum distance from the from point and at most the maximum
    // from the centre that the actor can reach: the polyhedra are visited from a random one on, and
    // the first reached ends the visit. The point is the last centroid visited (the origin for an
    // empty mesh); whether a path was found goes to the flag, so a caller may tell a point that
    // cannot be reached.
    COORD3 FindReachablePointNear(const cGameActor* actor, const COORD3& from, float minimum, const COORD3& centre,
                                  float maximum, bool* found = nullptr);

    // The memory report's lines, as the construction logs them.
    static constexpr const char* MEMORY_REPORT_FINDER = "[cNPCAI::cNPCAI] Size of path finder\t   : %3.2fKB ( %dB ) times 2 = \n";
    static constexpr const char* MEMORY_REPORT_HEADER = "[cNPCAI::cNPCAI] Object\tSize\tNum\tTotal\n";
    static constexpr const char* MEMORY_REPORT_LINE = "[%s]:\t\t%3.2fKB (%01dB)\t\ttimes\t%01d:\t%3.2fKB total.\n";
    // Writes one line of the report into the buffer; the text length, as snprintf answers it.
    static int32_t FormatMemoryLine(char* buffer, int32_t capacity, const char* name, int32_t bytes, int32_t count);

private:
    // The pass for one NPC.
    void RunLogicPass(cNPCActor& actor, tActorCommand& command);
    void RunLogics();
    void ApplyCommands();
    void RecoverOffMeshNPCs();
    void RecoverOffMesh(cGameActor& actor);
    void ReplayRemoteNPCs();
    void SetPendingHitKind(cGameActor* attacker, cGameActor* victim, cProp* prop, int32_t attackType, float damage);
    void LogMemoryReport() const;
    // The actor of the scene's actor slots at that address, or null: event words are checked before use.
    cGameActor* FindActorByWord(tAIWord word) const;
    bool mLoggedDebugDisplay = false;

    cNPCAIStandInLogic* mLogics[NUM_NPC_LOGICS] = {};
    cNPCAIBossLogic* mBossLogics[NUM_LOGIC_LISTENERS] = {};
    tActorCommand mCommands[NUM_COMMANDS];
    cPathFinder* mPathFinders[NUM_PATH_FINDERS] = {};
    cNavMesh* mNavMesh = nullptr;
    cWorkSpace* mWorkSpaces[NUM_WORK_SPACES] = {};
    cWorkSpace* mNPCWorkSpaces[NUM_NPC_SLOTS] = {};
    int32_t mRoundRobinIndex = 0;
    bool mEnablePending[NUM_NPC_SLOTS] = {};
    tNPCMissionLogic mMissionLogic[NUM_NPC_SLOTS];
    // The scripted goto's arrival, between the logic pass and the commands: while the NPC stands within
    // the radius of its point the action is told each frame, and the NPC stands while the nudge it
    // answers moves it on.
    void UpdateScriptedArrivals();

public:
    // The mission record of the NPC in that slot, made fresh for it when it held another's; none for
    // a slot outside the ten or no NPC.
    tNPCMissionLogic* GetMissionLogic(cGameActor* npc);
    const tNPCMissionLogic* FindMissionLogic(const cGameActor* npc) const;
};

// The path finders' obstacle phantom, in the physics world while the NPC AI exists; null otherwise.
extern physics::cPhantom* gNPCAIObstaclePhantom;
// The survivors' navigation mask for the mesh searches.
inline uint8_t gSurvivorNavigationMask = 1;
