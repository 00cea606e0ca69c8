// The NPC AI: construction and level reset, the frame's logic pass and forwarding, the off-mesh
// recovery, the corner look-ahead, the AI event reactions and the voice lines.
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/npcai/npcai.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/commonai/assignments/aifalllogic.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/npcai/assignments/npcaibastienlogic.h"
#include "source/common/ai/npcai/assignments/npcaidivalogic.h"
#include "source/common/ai/npcai/assignments/npcaigrelllogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/assignments/npcaiaccompanylogic.h"
#include "source/common/ai/npcai/assignments/npcaidefaultlogic.h"
#include "source/common/ai/npcai/assignments/npcaihitreactionlogic.h"
#include "source/common/ai/npcai/assignments/npcaiminigamelogic.h"
#include "source/common/ai/npcai/assignments/npcaipokerlogic.h"
#include "source/common/ai/npcai/assignments/npcairescuewaitinglogic.h"
#include "source/common/ai/npcai/assignments/npcairidepushablelogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"
#include "source/common/ai/npcai/assignments/npcaihelicopterlogic.h"
#include "source/common/ai/npcai/assignments/npcaiarmylogic.h"
#include "source/common/ai/npcai/assignments/npcaiprotesterlogic.h"
#include "source/common/ai/npcai/assignments/npcaitundralogic.h"
#include "source/common/ai/npcai/assignments/npcaikclogic.h"
#include "source/common/ai/npcai/assignments/npcaihangmanlogic.h"
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"
#include "source/common/ai/npcai/assignments/npcaibomberlogic.h"
#include "source/common/ai/npcai/assignments/npcaichaserlogic.h"
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"
#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"
#include "source/common/ai/npcai/assignments/npcaimilitialogic.h"
#include "source/common/ai/npcai/assignments/npcaitwinsduallogic.h"
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"
#include "source/common/ai/npcai/assignments/npcaitrainlogic.h"
#include "source/common/ai/npcai/assignments/npcaithuglogic.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorgrapplelogic.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/npcai/assignments/npcaivehiclelogic.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "library/systemlib/common/timer.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderview.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/assets/assetmanager.h"

// Drives the NPCs: each frame one logic per NPC fills that slot's command, and the command is then
// forwarded to the actor's components. Update fixes the order: replay of remote NPCs, logic pass,
// scripted arrivals, forwarding, off-mesh recovery, each step building on the one before. The
// manager owns the logics, the work spaces, one navigation mesh and the two path finders that
// share it, while the obstacle phantom is a global it creates and destroys. Event reactions run
// outside that frame order and mostly write to an actor's status, which the logics can read on a
// later pass.
physics::cPhantom* gNPCAIObstaclePhantom = nullptr;

namespace {

// The survivors the level's props speak to.
constexpr const char* WALL_OF_FIRE_ITEM = "WallOfFire";
constexpr const char* WALL_OF_FIRE_SURVIVORS[] = {"srv_elrod", "srv_trixielynn"};
constexpr const char* SHOPPING_BOXES_ITEM = "LargeShoppingBoxes";
constexpr const char* SPECIAL_SURVIVOR = "srv_tammy";
// The items whose attack type 4 is a heavy hit.
constexpr uint32_t SHOTGUN_KIND_ITEMS[] = {HashName("Shotgun"), HashName("Barrett50Caliber"),
                                           HashName("PitchForkShotgun"), HashName("SBHC")};
// The knock-down states in which a damaging hit early in the animation is heavy.
constexpr int32_t KNOCKDOWN_STATES[] = {173, 672};
// The view kind of the first viewport's pass, the only one the manager's display draws in.
constexpr int32_t FIRST_VIEWPORT_KIND = 0;
constexpr float DEBUG_WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float DEBUG_CURSOR_SIZE = 0.25f;

// The macro expands to one case per entry of GM_NPC_LOGICS, so a logic added to that list is built
// here without another edit. The caller owns the new object. A slot outside the list gives null,
// which is why the users of mLogics test for it.
cNPCAIStandInLogic* MakeLogic(eNPCLogicSlot slot, cScene* scene) {
    switch (slot) {
#define GM_NPC_LOGIC_MAKE(name, logicClass, id) \
    case NPC_LOGIC_##name: return new logicClass(scene, id);
        GM_NPC_LOGICS(GM_NPC_LOGIC_MAKE)
#undef GM_NPC_LOGIC_MAKE
        default: return nullptr;
    }
}

bool IsBoss(const cGameActor& actor) { return actor.IsRerodipathNPC(); }

// An actor without a definition gets NUM_LOGIC_LISTENERS, one past the last kind the constructor
// builds a logic for, so it cannot be taken for a real kind such as 0.
int32_t BossKindOf(const cGameActor& actor) {
    const cNPCItem* definition = actor.GetCharacterDefinition();
    return definition != nullptr ? definition->mBossType : cNPCAI::NUM_LOGIC_LISTENERS;
}

// Null until the physics library has been set up, so a caller must test the result each time and
// must not keep it from an earlier null answer.
physics::cWorld* PhysicsWorld() {
    return gLibPhysics != nullptr && gLibPhysics->IsSetUp() ? physics::cWorld::Get() : nullptr;
}

// The phantom joins the world as soon as there is one: at construction, or at the first level reset
// after the physics world was set up.
void AddObstaclePhantomToWorld() {
    // Makes the call repeatable: the constructor, Init and later resets can all ask, and the
    // phantom is added once. With no world yet nothing happens, and the next Init tries again.
    if (gNPCAIObstaclePhantom == nullptr || physics::IsInWorld(gNPCAIObstaclePhantom)) return;
    if (physics::cWorld* world = PhysicsWorld()) world->AddPhantoms(&gNPCAIObstaclePhantom, 1);
}

cActorManager* Actors(cScene* scene) { return scene != nullptr ? scene->GetActorManager() : nullptr; }

cAIManager* AIManagerOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// The angle about the vertical axis, 0 along +z and growing towards +x: (0, 0, 1) gives 0 and (1,
// 0, 0) gives half of pi. The height is ignored.
float Heading(const COORD3& v) { return std::atan2(v.x, v.z); }

COORD3 Flat(const COORD3& v) { return COORD3(v.x, 0.0f, v.z); }

// The unit vector, or false for one too short to have a direction.
bool Unit(const COORD3& v, COORD3& out) {
    const float length = v.Length();
    // Written as a negated comparison so that a length that is not a number is refused as well as
    // a tiny one; out is left untouched in both cases.
    if (!(length > 1e-6f)) return false;
    out = v * (1.0f / length);
    return true;
}

bool IsInKnockdown(const cGameActor& victim) {
    const int32_t state = victim.GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    for (int32_t knockdown : KNOCKDOWN_STATES)
        if (state == knockdown) return true;
    return false;
}

// Without a main controller the time reads as 1, the end of an animation, so the caller's check
// for an early moment does not take the actor to be at the start of one.
float MainNormalizedTime(const cGameActor& actor) {
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    return main != nullptr ? main->GetNormalizedTime() : 1.0f;
}

}  // namespace

// Builds everything the manager owns. The mesh must exist before the finders are given it, the
// boss definitions must be loaded before the boss logics, and Init comes last because it resets
// the logics and the finders made above.
cNPCAI::cNPCAI(cScene* scene) : cPlaceholderManager(scene) {
    for (cWorkSpace*& space : mWorkSpaces) {
        space = new cWorkSpace();
        space->Init();
    }
    for (cWorkSpace*& space : mNPCWorkSpaces) {
        space = new cWorkSpace();
        space->Init();
    }
    for (eNPCLogicSlot slot : NPC_LOGIC_BUILD_ORDER) mLogics[slot] = MakeLogic(slot, scene);
    mPathFinders[PATH_FINDER_EVERYONE] = new cPathFinder("Everyone else", false);
    mPathFinders[PATH_FINDER_BOSSES] = new cPathFinder("Bosses", true);
    mNavMesh = new cNavMesh();
    // Both finders get the same mesh object. LoadNavMesh refills that object in place, so the
    // finders do not have to be given it again for a new level.
    for (cPathFinder* finder : mPathFinders) finder->SetWorld(scene, mNavMesh);
    if (!gFinal) LogMemoryReport();
    // The boss definition files are read once per run, before the first boss logic is built.
    LoadBossDefinitions();
    // One logic per kind, in kind order; each is unbound until a boss of its kind is added. The kinds
    // whose own states come later rest on the base in Idle.
    for (int32_t kind = 0; kind < NUM_LOGIC_LISTENERS; ++kind) {
        cNPCAIBossLogic*& logic = mBossLogics[kind];
        if (kind == cNPCAIBastienLogic::KIND)
            logic = new cNPCAIBastienLogic(scene);
        else if (kind == cNPCAIGrellLogic::KIND)
            logic = new cNPCAIGrellLogic(scene);
        else if (kind == cNPCAIDivaLogic::KIND)
            logic = new cNPCAIDivaLogic(scene);
        else if (kind == cNPCAIMechanicLogic::KIND_A || kind == cNPCAIMechanicLogic::KIND_B)
            logic = new cNPCAIMechanicLogic(scene);
        else if (kind == cNPCAITundraLogic::KIND)
            logic = new cNPCAITundraLogic(scene);
        else if (kind == cNPCAIHelicopterLogic::KIND)
            logic = new cNPCAIHelicopterLogic(scene);
        else if (cNPCAIArmyLogic::IsArmyKind(kind))
            logic = new cNPCAIArmyLogic(scene);
        else if (kind == cNPCAIProtesterLogic::KIND)
            logic = new cNPCAIProtesterLogic(scene);
        else if (kind == cNPCAIHangmanLogic::KIND)
            logic = new cNPCAIHangmanLogic(scene);
        else if (kind == cNPCAIMascotLogic::KIND)
            logic = new cNPCAIMascotLogic(scene);
        else if (kind == cNPCAIBomberLogic::KIND)
            logic = new cNPCAIBomberLogic(scene);
        else if (kind == cNPCAIChaserLogic::KIND)
            logic = new cNPCAIChaserLogic(scene);
        else if (kind == cNPCAIDeviantLogic::KIND)
            logic = new cNPCAIDeviantLogic(scene);
        else if (kind == cNPCAIPostmanLogic::KIND)
            logic = new cNPCAIPostmanLogic(scene);
        else if (kind == cNPCAIMilitiaLogic::KIND)
            logic = new cNPCAIMilitiaLogic(scene);
        else if (kind == cNPCAITwinsDualLogic::KIND_FIRST || kind == cNPCAITwinsDualLogic::KIND_SECOND)
            logic = new cNPCAITwinsDualLogic(scene);
        else if (kind == cNPCAIUltimateFanLogic::KIND)
            logic = new cNPCAIUltimateFanLogic(scene);
        else if (kind == cNPCAIVodevidaLogic::KIND)
            logic = new cNPCAIVodevidaLogic(scene);
        else if (kind == cNPCAITrainLogic::KIND)
            logic = new cNPCAITrainLogic(scene);
        else if (kind == cNPCAIThugLogic::KIND)
            logic = new cNPCAIThugLogic(scene);
        else if (kind == cNPCAIKCLogic::KIND)
            logic = new cNPCAIKCLogic(scene);
        else
            logic = new cNPCAIBossStandInLogic(scene);
    }
    // The path finders' obstacle volume: an empty box with the default collision filter information.
    if (gNPCAIObstaclePhantom == nullptr) gNPCAIObstaclePhantom = physics::CreateAabbPhantom({}, {}, nullptr, 0);
    // Adds nothing when the physics world is not set up yet; the phantom then exists outside any
    // world until a later Init adds it.
    AddObstaclePhantomToWorld();
    Init();
}

// Takes down what the constructor built. The logics and the finders go before the mesh, because
// the finders were given a pointer to it in the constructor. Pointers are nulled as they go, so
// the null tests used elsewhere in the class still tell the truth during destruction.
cNPCAI::~cNPCAI() {
    for (cNPCAIBossLogic*& logic : mBossLogics) {
        delete logic;
        logic = nullptr;
    }
    delete mPathFinders[PATH_FINDER_BOSSES];
    delete mPathFinders[PATH_FINDER_EVERYONE];
    mPathFinders[0] = mPathFinders[1] = nullptr;
    for (cNPCAIStandInLogic*& logic : mLogics) {
        delete logic;
        logic = nullptr;
    }
    if (gNPCAIObstaclePhantom != nullptr) {
        // The phantom has to leave the world before it is destroyed, or the world would keep a
        // pointer to freed memory. Membership is tested first because it may never have been
        // added. The global is nulled afterwards so that the next manager creates a new one.
        if (physics::IsInWorld(gNPCAIObstaclePhantom)) {
            if (physics::cWorld* world = PhysicsWorld()) world->RemovePhantoms(&gNPCAIObstaclePhantom, 1);
        }
        physics::DestroyPhantom(gNPCAIObstaclePhantom);
        gNPCAIObstaclePhantom = nullptr;
    }
    for (cWorkSpace*& space : mWorkSpaces) {
        if (space != nullptr) space->Release();
        delete space;
        space = nullptr;
    }
    for (cWorkSpace*& space : mNPCWorkSpaces) {
        delete space;
        space = nullptr;
    }
    delete mNavMesh;
    mNavMesh = nullptr;
}

// Writes the name, the size in kilobytes, in bytes, the count and the total in kilobytes. For 2048
// bytes and a count of 3 the values are 2.0, 2048, 3 and 6.0. The result is snprintf's: the length
// the whole line needs, which is capacity or more when the line was cut.
int32_t cNPCAI::FormatMemoryLine(char* buffer, int32_t capacity, const char* name, int32_t bytes, int32_t count) {
    const double kilobytes = static_cast<double>(bytes) * (1.0 / 1024.0);
    return std::snprintf(buffer, static_cast<size_t>(capacity), MEMORY_REPORT_LINE, name, kilobytes, bytes, count,
                         kilobytes * count);
}

// The sizes come from sizeof, so they cover the objects themselves and not memory they allocate.
// The counts are the ones named in the table, not a tally of live objects. The constructor calls
// this only when gFinal is off.
void cNPCAI::LogMemoryReport() const {
    char line[256];
    const int32_t finder = static_cast<int32_t>(sizeof(cPathFinder));
    std::snprintf(line, sizeof(line), MEMORY_REPORT_FINDER, static_cast<double>(finder) * (1.0 / 1024.0), finder);
    dbLog("%s", line);
    dbLog("%s", MEMORY_REPORT_HEADER);
    struct tEntry {
        const char* mName;
        int32_t mBytes;
        int32_t mCount;
    };
    const tEntry entries[] = {
        {"cPathFinder", finder, NUM_PATH_FINDERS},
        {"cNavMesh", static_cast<int32_t>(sizeof(cNavMesh)), 1},
        {"cWorkSpace", static_cast<int32_t>(sizeof(cWorkSpace)), NUM_REPORTED_WORK_SPACES},
        {"cNPCPathFollowingPlan", static_cast<int32_t>(sizeof(cNPCPathFollowingPlan)),
         gMaxUpdatingZombies + EXTRA_REPORTED_PLANS},
    };
    for (const tEntry& entry : entries) {
        FormatMemoryLine(line, sizeof(line), entry.mName, entry.mBytes, entry.mCount);
        dbLog("%s", line);
    }
}

// Returns the manager to its starting state without rebuilding anything. The slot logics are reset
// in their own order, which is separate from the build order. The mission records are not touched
// here; the level transition and the level restart clear those.
void cNPCAI::Init() {
    AddObstaclePhantomToWorld();
    for (eNPCLogicSlot slot : NPC_LOGIC_RESET_ORDER)
        if (mLogics[slot] != nullptr) mLogics[slot]->Reset();
    for (cNPCAIBossLogic* logic : mBossLogics)
        if (logic != nullptr) logic->Reset();
    for (cPathFinder* finder : mPathFinders)
        if (finder != nullptr) finder->ClearRequests();
    mRoundRobinIndex = 0;
}

// The order matters. Commands are emptied first, so an NPC that no logic claims forwards an empty
// command and not last frame's. Remote records are handed over before the logic pass, which then
// asks for the remote animation goal. Scripted arrivals come after the logics so that they can
// replace a command, and before ApplyCommands so that the replacement is what gets forwarded.
void cNPCAI::Update(float dt) {
    (void)dt;
    mPathFinders[PATH_FINDER_BOSSES]->UpdateNodeLinks(NODE_LINK_PROBE);
    for (tActorCommand& command : mCommands) command.Reset();
    ReplayRemoteNPCs();
    RunLogics();
    UpdateScriptedArrivals();
    ApplyCommands();
    RecoverOffMeshNPCs();
}

// Gives the record of the NPC's slot, making it the NPC's own first if it still belongs to an
// earlier occupant: the old contents, a scripted action included, are dropped for defaults. The
// pointer leads into mMissionLogic, so it shows another NPC's data once the slot is rebound. An
// actor outside the NPC slots gets null.
tNPCMissionLogic* cNPCAI::GetMissionLogic(cGameActor* npc) {
    const cActorManager* actors = Actors(GetScene());
    const int32_t slot = actors != nullptr && npc != nullptr ? actors->GetNPCIndex(npc) : -1;
    if (slot < 0 || slot >= NUM_NPC_SLOTS) return nullptr;
    tNPCMissionLogic& record = mMissionLogic[slot];
    if (!record.IsFor(npc)) {
        record = tNPCMissionLogic();
        record.mActor = tActorHandle::Of(npc);
    }
    return &record;
}

// The reading counterpart of GetMissionLogic: it searches by owner instead of by slot and does not
// rebind a record, so asking has no side effect. Null means that no record was made for this
// actor.
const tNPCMissionLogic* cNPCAI::FindMissionLogic(const cGameActor* npc) const {
    for (const tNPCMissionLogic& record : mMissionLogic)
        if (record.IsFor(npc)) return &record;
    return nullptr;
}

// Once an NPC with a scripted action is near its goto point, hands the moment to the action. The
// action either ends there or keeps the NPC under its control for this frame, with the command
// made by the logic pass thrown away.
void cNPCAI::UpdateScriptedArrivals() {
    cActorManager* actors = Actors(GetScene());

    if (actors == nullptr) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        tNPCMissionLogic& record = mMissionLogic[slot];
        cNPCActor* npc = actors->GetNPC(slot);
        // IsFor guards against a slot that has changed hands: the record of the earlier NPC must
        // not steer the new one. Remote NPCs are left out because another machine drives them.
        if (record.mScriptedAction == nullptr || npc == nullptr || !record.IsFor(npc) || npc->IsRemote()) continue;
        const COORD3 at = npc->GetPosition();
        const float dx = record.mGotoPoint.x - at.x, dz = record.mGotoPoint.z - at.z;
        const float radius = tNPCMissionLogic::SCRIPTED_ARRIVAL_RADIUS;
        // Horizontal distance only, compared as squares to avoid a root. An NPC exactly on the
        // radius has not arrived yet.
        if (dx * dx + dz * dz >= radius * radius) continue;
        cMissionSetNPCScriptedAction* action = record.mScriptedAction;
        // The nudge is cleared before the action is asked and read after it returns, so what it
        // holds then was written during the call. An action that writes none leaves the NPC where
        // it stands.
        record.mSteeringNudge = COORD3(0.0f, 0.0f, 0.0f);
        // True means that the action is finished: it is detached, so it is not asked again, and
        // the command from the logic pass goes through unchanged. False keeps it attached, and it
        // is asked again next frame while the NPC stays inside the radius.
        if (action->OnArrival(GetScene(), npc, record.mGotoPoint)) {
            record.mScriptedAction = nullptr;
            continue;
        }
        // Near its point the NPC stands while the nudge carries it there, whatever its own behaviours
        // would have it do.
        const COORD3& nudge = record.mSteeringNudge;
        // Reset before the type is set, so nothing the logic pass put in the command, its logic id
        // included, is forwarded with the idle goal.
        mCommands[slot].Reset();
        mCommands[slot].mType = GOAL_IDLE;
        npc->GetController().Warp(COORD3(at.x + nudge.x, at.y + nudge.y, at.z + nudge.z), npc->GetHeading());
    }
}

// Every player shares the one player work space, while each NPC has that of its slot, so two NPCs'
// searches do not overwrite each other. Null means no actor, or one that is neither a player nor
// in an NPC slot. The manager keeps ownership of what it returns.
cWorkSpace* cNPCAI::GetAgentWorkSpace(const cGameActor* actor) const {
    if (actor == nullptr) return nullptr;
    if (actor->IsPlayer()) return mWorkSpaces[PLAYER_WORK_SPACE];
    for (int32_t slot = 0; GetScene() != nullptr && slot < NUM_NPC_SLOTS; ++slot)
        if (GetScene()->GetNPC(slot) == actor) return mNPCWorkSpaces[slot];
    return nullptr;
}

// Walks the mesh's polyhedra from a random start and returns the position of the first one that is
// at least minimum from the starting point, at most maximum from centre, and has a path to it.
// Without a match it returns the last position tried, and for an empty mesh the origin, so only
// found tells a real answer from these. Each distance match costs a path search, so a tight
// maximum keeps the call cheaper.
COORD3 cNPCAI::FindReachablePointNear(const cGameActor* actor, const COORD3& from, float minimum,
                                      const COORD3& centre, float maximum, bool* found) {
    if (found != nullptr) *found = false;
    const int32_t count = mNavMesh->GetNumPolyhedra();
    cWorkSpace* space = GetAgentWorkSpace(actor);
    // An actor without a work space of its own, or no actor at all, searches in the shared one.
    if (space == nullptr) space = mWorkSpaces[SHARED_WORK_SPACE];
    COORD3 point(0.0f, 0.0f, 0.0f);
    if (count <= 0) return point;
    tPathRequest request = DefaultPathRequest();
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    const tAITarget agent = tAITarget::OfActor(const_cast<cGameActor*>(actor));
    // The random start spreads the answers over the mesh, and the wrap below still visits each
    // polyhedron once. With a count of 10 and a start of 7 the order is 7, 8, 9, 0 and on to 6.
    // The early return for an empty mesh is what keeps this from dividing by zero.
    const int32_t first = static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const cNavPolyhedron* polyhedron = mNavMesh->GetPolyhedron((first + k) % count);
        point = polyhedron->GetPosition();
        // These are full distances, height included, and both limits are allowed values. With a
        // minimum above zero the NPC is not sent to the spot it already stands on.
        if ((point - from).Length() < minimum || (point - centre).Length() > maximum) continue;
        // Declared inside the loop, so every candidate starts from a fresh plan and a failed
        // search leaves nothing for the next. The plan itself is discarded; only whether a path
        // was found counts.
        tPathRecord plan;
        if (FindPathForAgent(&agent, *mPathFinders[PATH_FINDER_EVERYONE], *space, from, point, request, &plan) ==
            cPathFinder::FOUND) {
            if (found != nullptr) *found = true;
            break;
        }
    }
    return point;
}

// The finders are reset before the mesh is replaced, so that what they keep from the old mesh is
// not used with the new one.
void cNPCAI::LoadNavMesh(const char* path) {
    for (cPathFinder* finder : mPathFinders)
        if (finder != nullptr) finder->Reset();
    mNavMesh->LoadFrom(path);
}

// Hands each NPC the animation record received for it from the other machine. It does nothing
// outside gameplay or without a connected, synced session. A record has to pass the parity,
// activity and script checks in turn; one that fails is dropped, since it has already been taken
// from the buffer.
void cNPCAI::ReplayRemoteNPCs() {
    const cFlow* flow = cFlow::Instance();
    if (flow == nullptr || !flow->IsGameplayFlowActive()) return;
    const cSessionSyncRecord* sync = GetSessionSyncRecord();
    if (sync == nullptr || !sync->mConnected || !sync->IsRemoteSynced()) return;
    cActorManager* actors = Actors(GetScene());
    if (actors == nullptr) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr) continue;
        tAnimGoalSync& goals = npc->mAnimGoalSync;
        // The take flips the buffer index even when the record is dropped below; the handed-over bit
        // is set only once the actor has it.
        const tAnimGoalRecord* received = goals.TakeReceived();
        if (received == nullptr) continue;
        // Cleared as soon as a new record is taken, so the flag speaks of this record and not of
        // the one applied before it. It is set again only when all the checks below have passed.
        goals.mFlags &= ~tAnimGoalSync::FLAG_APPLIED;
        // A record of another sync step is stale.
        const bool recordParity = (received->mGoalWord & tAnimGoalRecord::SESSION_BIT) != 0;
        // The record's session bit must equal the lowest bit of the session's step counter. With
        // mParity 5 the bit must be set, with 4 it must be clear. One bit tells neighbouring steps
        // apart, not steps that lie two apart.
        if (recordParity != ((sync->mParity & 1) != 0)) continue;
        if (npc->IsInactive()) {
            // A received record wakes an inactive NPC only if an enable is pending and it has a
            // definition. The pending mark is used up by that, so an NPC made inactive later is
            // not woken again by the records that follow.
            if (npc->GetCharacterDefinition() != nullptr && mEnablePending[slot]) {
                npc->SetInactive(false);
                mEnablePending[slot] = false;
            }
            // Asked again because the branch above may just have activated the NPC; one that is
            // still inactive gets no record.
            if (npc->IsInactive()) continue;
        }
        // A pending script request plays first; the record waits for the next one.
        if (npc->GetStatusInfo().HasAnimRequest()) continue;
        // Copied out of the receive buffer, so the actor is given a record that stays the same
        // even if the buffer is written again.
        const tAnimGoalRecord record = *received;
        goals.mFlags |= tAnimGoalSync::FLAG_APPLIED;
        npc->ApplyRemoteActorState(record);
    }
}

void cNPCAI::RunLogics() {
    cActorManager* actors = Actors(GetScene());
    if (actors == nullptr) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive()) continue;
        RunLogicPass(*npc, mCommands[slot]);
    }
}

// Picks the one logic that drives an NPC this frame. Logics are asked in order of priority and the
// first to accept fills the command; the rest are not asked. A remote NPC is settled first, then
// the companion logic, bosses, the shared interruptions, survivors, and last the minigame and
// default logics. Moving an entry changes which behaviour wins when two could apply.
void cNPCAI::RunLogicPass(cNPCActor& actor, tActorCommand& command) {
    // Another machine drives the NPC: it replays that machine's animation and runs no logic here.
    if (actor.IsRemote()) {
        // Even on a remote NPC a pending script request goes first. ReplayRemoteNPCs holds back
        // the received record in the same case, so the two do not compete.
        if (actor.GetStatusInfo().HasAnimRequest()) {
            actor.FillScriptCommand(&command);
        } else {
            // The remote animation goal replays the received record the status keeps.
            command.mType = GOAL_REMOTE_ANIM;
            command.mLogicId = NPC_LOGIC_IDS[NPC_LOGIC_DEFAULT];
        }
        return;
    }
    cNPCStatusInfo* npcStatus = actor.GetNPCStatusInfo();
    tNPCAIPart* part = npcStatus != nullptr ? &npcStatus->mAIPart : nullptr;
    // Lowered at the start of each local pass, so a value seen after it was set during this pass
    // and is not left from an earlier frame.
    if (part != nullptr) part->mLogicFlag = false;
    const bool boss = IsBoss(actor);
    const bool bossSuspended = part != nullptr && part->mBossLogicSuspended;
    const bool survivor = actor.IsSurvivorNPC();
    const bool survivorSuspended = part != nullptr && part->mSurvivorLogicSuspended;

    // Asks one logic and stamps its id on the command only if it accepts, so a refused command
    // keeps the id it had. A slot with no logic counts as a refusal, and the chain goes on.
    auto asks = [&](eNPCLogicSlot slot) {
        cNPCAIStandInLogic* logic = mLogics[slot];
        if (logic == nullptr || !logic->Execute(&actor, &command)) return false;
        command.mLogicId = NPC_LOGIC_IDS[slot];
        return true;
    };

    // Asked before the suspension checks, so a survivor whose own logic is suspended can still be
    // driven by the accompany logic.
    if (survivor && asks(NPC_LOGIC_ACCOMPANY)) return;
    if (boss && !bossSuspended) {
        // Every kind has its logic; a kind outside the table (a definition's bad "BossType") has none
        // and gets no command, as a logic answering false would.
        cNPCAIBossLogic* logic = GetBossLogic(BossKindOf(actor));
        // The return below stands outside this test: a boss whose logic refuses gets no command at
        // all and does not fall through to the default logic. Only a boss whose logic is suspended
        // goes on to the list below, like any other NPC.
        if (logic != nullptr && logic->Execute(&actor, &command)) command.mLogicId = NPC_LOGIC_ID_BOSS;
        return;
    }
    for (eNPCLogicSlot slot : {NPC_LOGIC_POKER, NPC_LOGIC_FALL, NPC_LOGIC_HIT_REACTION, NPC_LOGIC_RESCUE_WAITING,
                               NPC_LOGIC_SURVIVOR_GRAPPLE}) {
        // These interruptions outrank a survivor's own behaviour and the default one, and within
        // the list the earlier entry wins: a falling NPC that is also hit is asked for the fall
        // first.
        if (asks(slot)) return;
    }
    if (survivor && !survivorSuspended) {
        // Riding a pushable and using a vehicle come before the plain survivor logic. The return
        // that follows keeps a survivor out of the minigame and default logics, even if all three
        // refuse; a suspended survivor does reach them.
        if (!asks(NPC_LOGIC_RIDE_PUSHABLE) && !asks(NPC_LOGIC_VEHICLE)) asks(NPC_LOGIC_SURVIVOR);
        return;
    }
    if (!asks(NPC_LOGIC_MINIGAME)) asks(NPC_LOGIC_DEFAULT);
}

// Forwards every active NPC's command, also one that no logic filled; that one goes out as Update
// reset it. A logic's decision therefore takes effect in the same frame it was made.
void cNPCAI::ApplyCommands() {
    cActorManager* actors = Actors(GetScene());
    if (actors == nullptr) return;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive()) continue;
        cActorComponents* components = npc->GetComponents();
        // The record of the actor's own NPC index; an actor outside the ten slots has none.
        const tActorCommand* command = GetCommand(actors->GetNPCIndex(npc));
        if (components == nullptr || command == nullptr) continue;
        command->Forward(*components, GOAL_FWD_N);
    }
}

// Checks every NPC for having left the mesh, then marks one NPC for the heavy update. All marks
// are cleared before one is set, so at most one NPC carries it. It is set after this frame's logic
// pass, so the logics first see it in the next frame.
void cNPCAI::RecoverOffMeshNPCs() {
    cActorManager* actors = Actors(GetScene());
    for (int32_t slot = 0; actors != nullptr && slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr) continue;
        if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mAIPart.mHeavyUpdate = false;
        RecoverOffMesh(*npc);
    }
    if (cNPCActor* npc = actors != nullptr ? actors->GetNPC(mRoundRobinIndex) : nullptr) {
        if (cNPCStatusInfo* status = npc->GetNPCStatusInfo()) status->mAIPart.mHeavyUpdate = true;
    }
    // Advances also when the slot is empty, so a slot's turn comes at a fixed interval however
    // many NPCs there are. With ten slots the index runs 0 to 9 and back to 0, and each slot is
    // marked once in ten frames.
    mRoundRobinIndex = mRoundRobinIndex >= NUM_NPC_SLOTS - 1 ? 0 : mRoundRobinIndex + 1;
}

// Puts a local survivor that follows the party back in place after it has been off the mesh for
// longer than OFF_MESH_TIME. The checks run from cheap to costly: the status flags, the timer, the
// sphere cast, then the mesh search. The timer is only read here, not restarted.
void cNPCAI::RecoverOffMesh(cGameActor& actor) {
    if (!actor.IsSurvivorNPC() || actor.IsRemote()) return;
    cNPCStatusInfo* status = actor.GetNPCStatusInfo();
    if (status == nullptr || !status->mAIPart.mFollowingParty) return;
    const COORD3 position = actor.GetPosition();
    const tAITarget target = tAITarget::OfActor(&actor);
    if (!(status->mAIPart.mOffMeshTimer > OFF_MESH_TIME) || !target.IsValid()) return;
    tShapeCastHit blocked;
    // Start and end are the same point, so the cast tests the space the actor occupies. Its own
    // proxy is passed along, and a hit ends the recovery without moving the actor.
    if (WorldSphereCast(reinterpret_cast<cPhysicsObject*>(actor.mProxy), position, position, OFF_MESH_BLOCKED_RANGE,
                        &blocked))
        return;
    // The timer alone does not prove that the actor is off the mesh now. If a polyhedron the
    // survivors may use lies within the height limit, the actor has found its own way back and
    // stays put.
    if (mNavMesh->FindPolyhedron(position, gSurvivorNavigationMask, false, OFF_MESH_HEIGHT_LIMIT) !=
        cNavMesh::NO_POLYHEDRON)
        return;
    // The transform is written first because the sync on the next line takes the physics side from
    // it; in the reverse order the proxy would keep the old place. The heading is left as it was.
    actor.SetAnimFrame(target.PredictPosition(0), actor.GetHeading());
    actor.SyncPhysicsToTransform();
}

// Moves a path's corner point along the leg to the next point, so that a target already rounding
// the corner is led on instead of to the corner itself. The further the target has swung from the
// previous leg towards the next, the larger the step. Whenever the geometry does not fit, the
// corner is returned unchanged: on uneven height, a distant target, coincident points, legs nearly
// in line or nearly folded back, or a target outside the corner's wedge.
COORD3 cNPCAI::PredictCornerPoint(const COORD3& target, const COORD3& previous, const COORD3& current,
                                  const COORD3& next) {
    if (std::fabs(current.y - next.y) > CORNER_HEIGHT_TOLERANCE ||
        std::fabs(current.y - previous.y) > CORNER_HEIGHT_TOLERANCE)
        return current;
    if (Flat(target - current).Length() >= CORNER_TARGET_RANGE) return current;
    COORD3 u, v, w, b;
    // Coincident points have no direction: the corner does not apply.
    if (!Unit(previous - current, u) || !Unit(next - current, v)) return current;
    const float dot = Dot(u, v);
    // Both directions point away from the corner, so a dot near -1 is an almost straight path with
    // no corner to cut, and one near 1 a path that doubles back. The first case also matters for
    // the bisector, because u + v is then close to zero and has no steady direction.
    if (dot < -CORNER_STRAIGHT_DOT || dot > CORNER_STRAIGHT_DOT) return current;
    if (!Unit(u + v, b) || !Unit(target - current, w)) return current;
    // The angles below are measured from the bisector: t is the target's, p and n are those of the
    // two legs. A target inside the wedge has a t no larger than either of them.
    const float hb = Heading(b);
    const float t = std::fabs(AngleDifference(Heading(w), hb));
    const float p = std::fabs(AngleDifference(Heading(u), hb));
    const float n = std::fabs(AngleDifference(Heading(v), hb));
    // Example: with legs 90 degrees apart p and n are 45 degrees. A target at 30 degrees is
    // inside; one at 60 degrees is 15 past the leg and counts as outside when the tolerance is
    // less than that.
    const bool outsideByP = p > 0.0f && p < t && t - p > CORNER_ANGLE_TOLERANCE;
    const bool outsideByN = n > 0.0f && n < t && t - n > CORNER_ANGLE_TOLERANCE;
    if (outsideByP || outsideByN) return current;
    const float turn = std::fabs(AngleDifference(Heading(v), Heading(u)));
    // Guards the division below, and the negated form refuses a value that is not a number too.
    if (!(turn > 0.0f)) return current;
    // The target's share of the turn, counted from the next leg: 0 when it lies along that leg, 1
    // when it is still along the previous one. The clamp covers a target slightly outside the
    // wedge but within the tolerance.
    float s = std::fabs(AngleDifference(Heading(w), Heading(v))) / turn;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    // Turned round, so that the step grows as the target nears the next leg. The lower bound keeps
    // some look-ahead for a target that is still on the previous leg.
    const float k = 1.0f - s > CORNER_MIN_FACTOR ? 1.0f - s : CORNER_MIN_FACTOR;
    static const float sLookAheadCap = 6.9f;
    const float toNext = Flat(next - current).Length();
    // The step is at most the horizontal way to the next point, so that the look-ahead does not
    // run past it. Example: the next point is 10 away and the target halfway through the turn. d
    // is 6.9 and k is 0.5, if CORNER_MIN_FACTOR is not larger, so the result lies 3.45 along the
    // next leg.
    const float d = toNext < sLookAheadCap ? toNext : sLookAheadCap;
    return current + v * (d * k);
}

// ---- Event reactions ----

void cNPCAI::OnNotify46(cProp* prop) {
    const cBaseItem* item = GetPropItem(prop);
    if (item == nullptr) return;
    const uint32_t hash = item->GetNameHash();
    cAIManager* ai = AIManagerOf(GetScene());
    // For this prop the listed survivors are moved to their own state directly. One that is not in
    // the level, or has no NPC status, is passed over and the others are still handled.
    if (hash == HashName(WALL_OF_FIRE_ITEM)) {
        cNPCManager* npcs = ai != nullptr ? static_cast<cNPCManager*>(ai->GetMember(AI_MEMBER_NPC_MANAGER)) : nullptr;
        for (const char* name : WALL_OF_FIRE_SURVIVORS) {
            cGameActor* npc = npcs != nullptr ? npcs->FindNPCByName(name) : nullptr;
            cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
            if (status == nullptr) continue;
            status->mAIPart.mSurvivorState = SURVIVOR_STATE_WALL_OF_FIRE;
            status->mAIPart.mSurvivorStateFlag = false;
        }
        return;
    }
    // For the shopping boxes, clears the safe house flag only when no active player holds another
    // box of the same kind in any inventory slot. The first one found ends the search and keeps
    // the flag.
    if (hash != HashName(SHOPPING_BOXES_ITEM)) return;
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    cActorManager* actors = Actors(GetScene());
    for (int32_t player = 0; inventory != nullptr && actors != nullptr && player < cInventoryManager::NUM_PLAYERS;
         ++player) {
        const cGameActor* actor = actors->GetPlayer(player);
        if (actor == nullptr || !actor->IsActive()) continue;
        for (int32_t slot = 0; slot < cInventoryManager::NUM_SLOTS; ++slot) {
            const cInventoryManager::tSlot* entry = inventory->GetSlot(player, slot);
            const cDynamicProp* item = entry != nullptr ? entry->mItem.Get() : nullptr;
            // The prop the notice is about is left out, since it may still sit in a slot at this
            // moment and would otherwise count as another box.
            const cBaseItem* held = item != nullptr && item != prop ? GetPropItem(item) : nullptr;
            if (held != nullptr && held->GetNameHash() == hash) return;
        }
    }
    if (cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr)
        safeHouse->ClearShoppingBoxesFlag();
}

int32_t cNPCAI::WorkOutPendingHitKind(const cGameActor* attacker, const cGameActor* victim, const cProp* prop,
                                      int32_t attackType, float damage) {
    // A hit without a prop has no kind, and -1 tells SetPendingHitKind to leave the victim's
    // reaction as it is.
    if (prop == nullptr) return -1;
    int32_t kind = attackType;
    const cBaseItem* item = GetPropItem(prop);
    const bool hasUser = item != nullptr && attacker != nullptr && item->AnswerQuery(ITEM_QUERY_PLAYER_WEAPON) != nullptr;
    if (hasUser) {
        // The heavy action classes of the weapon's actions are read once the hit record carries them.
        if (attackType == SHOTGUN_ATTACK_TYPE) {
            // A weapon of one of these kinds, used with the shotgun attack type, turns the hit
            // heavy. The same attack type on another item keeps its own number as the kind.
            for (uint32_t shotgun : SHOTGUN_KIND_ITEMS)
                if (IsActorOfKind(prop, FindItemKind(shotgun))) kind = HIT_KIND_HEAVY;
        }
    }
    // Runs last, so it overrides the attack's own kind: a victim hit again shortly after being
    // knocked down takes a heavy hit whatever struck it. A hit without damage does not count, and
    // the check does not need an attacker.
    if (victim != nullptr && IsInKnockdown(*victim) && MainNormalizedTime(*victim) < KNOCKDOWN_GRACE_TIME &&
        damage > 0.0f)
        kind = HIT_KIND_HEAVY;
    return kind;
}

void cNPCAI::SetPendingHitKind(cGameActor* attacker, cGameActor* victim, cProp* prop, int32_t attackType,
                               float damage) {
    if (victim == nullptr) return;
    const int32_t kind = WorkOutPendingHitKind(attacker, victim, prop, attackType, damage);
    // Writes only a kind of 0 or more, so a reaction already requested survives a hit that gives
    // none. Of two hits before the request is read, the later one wins.
    if (kind >= 0) victim->GetStatusInfo().mRequestedReaction = kind;
}

void cNPCAI::OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* prop, int32_t attackType, float damage,
                              const COORD3*) {
    SetPendingHitKind(attacker, victim, prop, attackType, damage);
}

void cNPCAI::OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord prop, tAIWord attackType, tAIWord damage,
                                tAIWord) {
    // Raised with the same values as 64 and 66, the damage as its float's bits.
    const uint32_t damageBits = static_cast<uint32_t>(damage);
    float damageValue = 0.0f;
    // The bits are copied, not converted as a number: 0x3F800000 has to become 1.0, while a cast
    // from the integer would give 1065353216.0.
    std::memcpy(&damageValue, &damageBits, sizeof(damageValue));
    SetPendingHitKind(reinterpret_cast<cGameActor*>(attacker), reinterpret_cast<cGameActor*>(victim),
                      reinterpret_cast<cProp*>(prop), static_cast<int32_t>(attackType), damageValue);
}

void cNPCAI::OnNotify66(cGameActor* attacker, cGameActor* victim, cProp* prop, int32_t attackType, float damage,
                        const COORD3*) {
    SetPendingHitKind(attacker, victim, prop, attackType, damage);
}

// The filter keeps nothing of its own, so one serves every NPC AI and outlives the proxies that name it.
static cProxyContactFilter& NPCContactFilter() {
    static cNPCProxyContactFilter filter;
    return filter;
}

// Prepares a newly registered actor: the control state, the contact filter of an NPC's proxy, a
// fresh boss logic for its kind, and the special marks of a survivor.
void cNPCAI::OnCharacterRegistered(cGameActor* actor) {
    if (actor == nullptr) return;
    // Set at every registration, so a slot that held a boss gives its next NPC the plain state.
    if (actor->IsNPC()) actor->mControlState = IsBoss(*actor) ? CONTROL_STATE_BOSS : CONTROL_STATE_NPC;
    if (actor->IsNPC() && actor->mProxy != nullptr) actor->mProxy->mContactFilter = &NPCContactFilter();
    if (IsBoss(*actor)) {
        const int32_t kind = BossKindOf(*actor);
        if (cNPCAIBossLogic* logic = GetBossLogic(kind)) {
            // There is one logic per kind, so registering a second boss of the same kind clears
            // the state the first had built up. The reset comes before SetKind, so the kind is set
            // on a logic already in its starting state.
            logic->Reset();
            logic->SetKind(kind);
        } else {
            // The static is shared by all managers, so the message appears once per run, with the
            // first bad kind only, and not at each registration.
            static bool logged = false;
            if (!logged) dbLog("NPCAI: boss kind %d is none of 0 to 24; no boss logic drives it\n", kind);
            logged = true;
        }
        cAIManager* ai = AIManagerOf(GetScene());
        cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
        // Applies to bosses only, being inside their branch: without an active battle the survivor
        // set-up below is skipped. The control state, the filter and the logic reset above are
        // already done by then.
        if (battles == nullptr || battles->GetFirstActiveBattle() == nullptr) return;
    }
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    if (actor->IsSurvivorNPC() && status != nullptr) {
        // The survivors' proxy collision filter is the world physics' to give; the proxy keeps the
        // installed filter until it does.
        const cNPCItem* definition = actor->GetCharacterDefinition();
        const bool special = definition != nullptr && definition->GetNameHash() == HashName(SPECIAL_SURVIVOR);
        // mSpecial is written either way, so a reused status does not keep the mark of another
        // survivor. mSpecialSecond is only raised here; this method does not lower it again.
        status->mAIPart.mSpecial = special;
        if (special) status->mAIPart.mSpecialSecond = true;
    }
    // The proxy's two shape values from the type information belong to the character proxy set-up of
    // the world physics; the proxy keeps the ones it was built with.
}

// Resets the boss's logic and makes the boss let go of its held props. The logic is reset even
// when the boss has no NPC status, because that check comes after it.
void cNPCAI::OnNotify116(cGameActor* actor) {
    if (actor == nullptr || !IsBoss(*actor)) return;
    if (cNPCAIBossLogic* logic = GetBossLogic(BossKindOf(*actor))) logic->Reset();
    cNPCStatusInfo* status = actor->GetNPCStatusInfo();
    cAIManager* ai = AIManagerOf(GetScene());
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (status == nullptr) return;
    // The held-prop list is as long as it is; nothing past its end is read.
    bool held = false;
    for (int32_t& id : status->mAIPart.mHeldPropIds) {
        if (id == tNPCAIPart::NO_PROP_ID) continue;
        cDynamicProp* prop = environment != nullptr ? environment->GetDynamicPropByInstanceId(id) : nullptr;
        // The entry is emptied before the prop is tested, so an id whose prop no longer exists is
        // forgotten too and cannot match a later prop.
        id = tNPCAIPart::NO_PROP_ID;
        if (prop == nullptr) continue;
        // Only this one flag is taken off; the prop's other flags stay. The release itself follows
        // after the loop, and only if at least one id led to a prop.
        if (prop->mTransform != nullptr) prop->mTransform->mFlag &= ~cDynamicProp::FLAG_INSTANCED;
        held = true;
    }
    // The environment manager lets go of what the boss holds in one release.
    if (held && environment != nullptr) environment->ReleaseAttachmentsOf(actor);
}

void cNPCAI::OnNotify118(cGameActor* survivor, bool) {
    cActorManager* actors = Actors(GetScene());
    // The local player's index is asked from the scene only when there are actors, which also
    // means that there is a scene; taking it out of this expression would need a scene check of
    // its own.
    const cGameActor* player = actors != nullptr ? actors->GetPlayer(GetScene()->GetLocalUserPlayer()) : nullptr;
    if (survivor == nullptr || player == nullptr) return;
    const COORD3 offset = survivor->GetPosition() - player->GetPosition();
    const bool coincident = offset.x == 0.0f && offset.z == 0.0f;
    // The offset runs from the player to the survivor, so adding pi turns the survivor to face the
    // player. With the survivor 5 along +z from the player the angle is 0 and the heading becomes
    // pi, which looks back along -z. Two actors on the same spot have no direction and get pi
    // directly.
    survivor->SetHeading(coincident ? PI : WrapAngle(std::atan2(offset.x, offset.z) + PI));
    SurvivorStatusOf(survivor).SetActivity(0);
}

void cNPCAI::OnNotify119(tAIWord, cGameActor* npc) {
    if (npc == nullptr || npc->mProxy == nullptr) return;
    // The new mask is written first, because the update that follows is what carries it over to
    // the proxy's collision filter.
    npc->mProxy->mMask = DEAD_PROXY_COLLISION_FLAGS;
    npc->UpdateProxyCollisionFilter();
}

void cNPCAI::OnNotify214(int32_t player) {
    // Only a player of the session leaves it; any other index takes over nothing.
    if (player < 0 || player >= NUM_TAKE_OVER_PLAYERS) return;
    cScene* scene = GetScene();
    cActorManager* actors = Actors(scene);
    if (actors == nullptr) return;
    // The local player takes over the NPCs of the one who left. With no local player the remote
    // animation control is still reset below, but the owner stays the old index.
    const cGameActor* local = actors->GetPlayer(scene->GetLocalUserPlayer());
    cAIManager* ai = AIManagerOf(scene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive()) continue;
        // Ownership and partnership are looked at separately: an NPC owned by another player may
        // still have the leaving player as its partner, and the event below then goes out for it
        // as well.
        if (npc->GetOwnerIndex() == player) {
            npc->ResetRemoteAnimControl();
            if (local != nullptr) npc->SetOwner(*local);
        }
        cGameActor* holder = npc->GetStatusInfo().mPartner.Get();
        if (holder != nullptr && holder->GetPlayerIndex() == player && broadcasts != nullptr) {
            cAttachToNPCBroadcastEvent event;
            // Kept to this machine; the routing mode is set before the broadcast because the event
            // carries it.
            event.mRoutingMode = BROADCAST_LOCAL_ONLY;
            event.SetKind1(holder, npc);
            broadcasts->Broadcast(event, "npcai.cpp", __LINE__);
        }
    }
}

void cNPCAI::PlayVoice(const cGameActor* actor, const char* eventName) { PostActorAudio(actor, eventName); }

// ---- Further event reactions ----

cGameActor* cNPCAI::FindActorByWord(tAIWord word) const {
    // The word is compared with the addresses of the scene's actors and is not dereferenced, so a
    // stale pointer or one to another type of object simply finds no match. Zero gives null
    // without a search.
    cActorManager* actors = Actors(GetScene());
    for (int32_t i = 0; actors != nullptr && word != 0 && i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActor(i);
        if (actor != nullptr && reinterpret_cast<tAIWord>(actor) == word) return actor;
    }
    return nullptr;
}

void cNPCAI::OnNotify37(tAIWord actorWord, tAIWord pushableWord) {
    // Only an actor of the scene's slots is read, and only as the pusher of the pushable named: any
    // other object the word may name (a vehicle's exit raises the same slot) is never dereferenced.
    cGameActor* pusher = FindActorByWord(actorWord);
    if (pusher == nullptr) return;
    cDynamicProp* pushable = pusher->GetStatusInfo().mAttachedPushable.Get();
    // The pushable is converted to cProp before its address is compared, because the word names it
    // as a cProp and a base class may lie at another address than the whole object.
    if (pushable == nullptr || reinterpret_cast<tAIWord>(static_cast<cProp*>(pushable)) != pushableWord) return;
    // The riders are the other actors whose status names the same pushable, in slot order.
    cActorManager* actors = Actors(GetScene());
    int32_t riders = 0;
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActor(i);
        if (actor == nullptr || actor == pusher ||
            reinterpret_cast<tAIWord>(actor->GetStatusInfo().mRiddenPushable) != pushableWord)
            continue;
        // The first rider in slot order keeps its state and those after it are set as pushed. With
        // riders in slots 2, 5 and 7, the ones in 5 and 7 change.
        if (++riders > 1) actor->GetStatusInfo().mRidingState = RIDING_STATE_PUSHED;
    }
}

void cNPCAI::OnNotify120(cGameActor* actor, int32_t npcName) {
    (void)npcName;
    // The pointer from the notice is looked up among the scene's actors before use, so one that is
    // no longer there ends the reaction at the status check.
    cGameActor* npc = FindActorByWord(reinterpret_cast<tAIWord>(actor));
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr || !npc->IsActive() || status->mAIPart.mPartyNoticeMarked) return;
    tSurvivorStatus& survivor = SurvivorStatusOf(npc);
    survivor.mFollowTarget = nullptr;
    // The mark makes the reaction happen once: a repeated notice returns early and does not clear
    // a follow target or party state set since.
    status->mAIPart.mPartyNoticeMarked = true;
    survivor.mPartyState = 0;
}

// Clears what belongs to the old level: each boss logic is told, the NPCs' statuses and main
// animation controllers are reset, path requests are dropped, mission records emptied and an asset
// group unloaded. The finders only lose their requests here; their full reset comes with
// LoadNavMesh or OnNotify144.
void cNPCAI::OnLevelTransitionFinishing() {
    for (cNPCAIBossLogic* logic : mBossLogics)
        if (logic != nullptr) logic->OnLevelTransitionFinishing();
    if (cActorManager* actors = Actors(GetScene())) {
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
            cNPCActor* npc = actors->GetNPC(slot);
            if (npc == nullptr) continue;
            npc->GetStatusInfo().Reset();
            // The controller's reset leaves it to enter its initial state again.
            if (cAnimStateController* main = npc->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)) main->Reset();
        }
    }
    for (cPathFinder* finder : mPathFinders)
        if (finder != nullptr) finder->ClearRequests();
    // A scripted action belongs to the missions of the level it was given on: none outlives it.
    for (tNPCMissionLogic& record : mMissionLogic) record = tNPCMissionLogic();
    // Done last, after the statuses and controllers above have been reset. Without an asset
    // manager nothing is unloaded.
    if (cAssetManager* assets = cAssetManager::Instance()) assets->UnloadGroup(RESET_BANK_GROUP);
}

// Narrower than the level transition: the boss logics, the path finders and the assets are left
// alone, since the level stays the same. It resets all of an NPC's animation controllers, not just
// the main one, before its status.
void cNPCAI::OnLevelRestart() {
    cActorManager* actors = Actors(GetScene());
    for (int32_t slot = 0; actors != nullptr && slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        // A slot with no NPC in it keeps its actor dormant: reset, its status would read as a living
        // actor that the zombies' target search then weighs.
        if (npc == nullptr || npc->mDormant) continue;
        npc->ResetAnimControllers();
        npc->GetStatusInfo().Reset();
    }
    for (tNPCMissionLogic& record : mMissionLogic) record = tNPCMissionLogic();
}

// The boss logics hear the level-ready notice from the AI manager's list, where they stand right
// after the NPC AI; handing it on here as well would bring it to them twice.
void cNPCAI::OnNotify143() {
    for (cPathFinder* finder : mPathFinders)
        if (finder != nullptr) finder->OnLevelReady();
}

void cNPCAI::OnNotify144() {
    // Both finders lose their whole state, not just their waiting requests, as they do in
    // LoadNavMesh before a new mesh. The mesh itself is left as it is.
    mPathFinders[PATH_FINDER_BOSSES]->Reset();
    mPathFinders[PATH_FINDER_EVERYONE]->Reset();
}

void cNPCAI::OnNotify145() {
    for (cPathFinder* finder : mPathFinders)
        if (finder != nullptr) finder->OnLevelReady();
}

// ---- The debug display ----

void cNPCAI::DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) {
    // The display is offered once per view, and drawing in each would repeat the lines, so all
    // views but the first viewport's are passed over.
    if (viewKind != FIRST_VIEWPORT_KIND || cursor == nullptr) return;
    DebugDisplay(*cursor, step);
}

// Gives the point that the display marks with a cross. With the coordinate setting on it is where
// the camera looks, otherwise where the local player stands. If neither can be worked out it is
// the origin. The result is raised in every case.
COORD3 cNPCAI::GetDebugCursor() const {
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    COORD3 point(0.0f, 0.0f, 0.0f);
    if (gConfig.pathfinding_draw_navmesh_coordinate != 0 && view != nullptr) {
        const cCameraRecord& camera = view->GetCamera();
        COORD3 look;
        // A camera with no usable look vector looks along +z, so the ray still has a length and
        // the cast a meaning.
        if (!Unit(camera.mLook, look)) look = COORD3(0.0f, 0.0f, 1.0f);
        const COORD3 end = camera.mPosition + look * DEBUG_CURSOR_RANGE;
        cRayCastHit hit;
        // The fraction is the share of the ray before the hit: 0.25 puts the point a quarter of
        // the way to the end. A ray that hits nothing gives its far end.
        point = WorldRayCast(nullptr, camera.mPosition, end, &hit)
                    ? camera.mPosition + (end - camera.mPosition) * hit.mFraction
                    : end;
    } else {
        cActorManager* actors = Actors(GetScene());
        const cGameActor* player = actors != nullptr ? actors->GetPlayer(GetScene()->GetLocalUserPlayer()) : nullptr;
        if (player != nullptr) point = player->GetPosition();
    }
    return point + COORD3(0.0f, DEBUG_CURSOR_RAISE, 0.0f);
}

// Draws only when the build is not final, the debugger setting is on and there is a debug
// renderer; the result says whether it drew. The cursor is the caller's own and is moved down past
// the lines written, so text drawn afterwards does not cover them.
bool cNPCAI::DebugDisplay(tDebugTextCursor& at, float step) {
    cDebugRender* render = GetDebugRender();
    if (gFinal || gConfig.pathfinding_debugger == 0 || render == nullptr) return false;
    // Taken before anything is drawn, so that the log line at the end can give the number of texts
    // this call added and not those already in the block.
    const int32_t before = render->GetBlock(0).mTextCount;
    cActorManager* actors = Actors(GetScene());
    const cGameActor* player = actors != nullptr ? actors->GetPlayer(GetScene()->GetLocalUserPlayer()) : nullptr;
    mNavMesh->DebugDisplay(*render, gConfig.pathfinding_draw_navigation_mesh,
                           player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f), at.mX, at.mY, step);
    // Each line moves the cursor down by one step, so the order of the calls is the order on
    // screen, and a line added in between shifts the rest by itself.
    auto write = [&](const char* text) {
        render->DrawText(at.mX, at.mY, DEBUG_WHITE[0], DEBUG_WHITE[1], DEBUG_WHITE[2], DEBUG_WHITE[3], text, 0.0f,
                         false, 1.0f);
        at.mY += step;
    };
    write(DEBUG_TITLE);
    char line[64];
    for (int32_t i = 0; i < NUM_PATH_FINDERS; ++i) {
        const cPathFinder* finder = mPathFinders[i];
        std::snprintf(line, sizeof(line), DEBUG_FINDER_LINE, i, finder->GetUsedRequests(), finder->GetTotalRequests());
        write(line);
    }
    // The shared and the local player's work spaces, as the path finding settings ask.
    if (gConfig.pathfinding_draw_workspace != 0 || gConfig.pathfinding_display_workspace_debug_info != 0)
        for (const cWorkSpace* space : mWorkSpaces) space->DebugDisplay(at.mX, at.mY, step);
    render->SetLinesEnabled(true);
    render->DrawCross(GetDebugCursor(), DEBUG_CURSOR_SIZE, DEBUG_WHITE, 0.0f, 0);
    // Once a run, the log says the display drew, for the runs that only read the log.
    if (!mLoggedDebugDisplay) {
        dbLog("[NPCAI] Debug display: %d texts\n", render->GetBlock(0).mTextCount - before);
        mLoggedDebugDisplay = true;
    }
    return true;
}
