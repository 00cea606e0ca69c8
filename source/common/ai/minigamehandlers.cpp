// The handlers of the minigames and of the minigame-like steps of the boss battles. Both machines run
// the same operation with the same fields in the same order; where a step draws random numbers the
// event carries the seeds, and the streams are seeded again before the step runs. An index a peer
// sends is checked against the table it names before any minigame sees it.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/zombietank.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace broadcasthandlers {

namespace {

using eStep = eMinigameStep;

// Zero is a real minigame here, so "none running" can't be tested as zero; AnyRunning compares
// with cMiniGameManager::MINIGAME_NONE instead.
constexpr int32_t MINIGAME_GALLERY = 0;
constexpr int32_t MINIGAME_LAWNMOWER = cMiniGameManager::MINIGAME_LAWNMOWER;
// The second id under which the lawnmower steps run. LawnmowerHandler falls back to it whenever
// the current minigame is not MINIGAME_LAWNMOWER, then still asks whether this one is running.
constexpr int32_t MINIGAME_LAWNMOWER_OTHER = 5;
constexpr int32_t MINIGAME_ELKHORN = 2;
constexpr int32_t MINIGAME_BALL = cMiniGameManager::MINIGAME_HAMSTROBALL;
constexpr int32_t MINIGAME_BOUNTY = 6;
constexpr int32_t MINIGAME_TANK = 7;
constexpr int32_t MINIGAME_PIKE = 9;
// A battle id, tested with IsBattleActive. It belongs to another numbering than the minigame ids
// above and must not be passed to Running.
constexpr int32_t BATTLE_GUNSHIP = 15;
constexpr int32_t ROLL_STREAM = 4;
// Used as a modulus, so a roll lies in 0 to 100, both ends included.
constexpr int32_t ROLL_RANGE = 101;
// The two streams that Reseed sets from an event's seeds. The roll's stream, 4, is not among them,
// so seeding for a wave leaves the rolls alone.
constexpr int32_t AI_STREAM = 0;
constexpr int32_t RENDER_STREAM = 1;
constexpr int32_t GALLERY_HIT_EFFECT = 330;
// The shift puts the effect id above bit 32 of the packed word, so the id has to be widened to 64
// bits before it is shifted.
constexpr int32_t HIGH_LEVEL_IMPACT_EFFECT_SHIFT = 33;
constexpr int32_t BOUNTY_HELD_PROP_ATTACK = 8;
constexpr float BOUNTY_EXPLODE_MAGNITUDE = 3.0f;
constexpr int32_t BOUNTY_EXPLODE_LIMBS = 7;
// The free zombie budget a wave may carry.
constexpr int32_t BOUNTY_MAX_WAVE = 138;
constexpr int32_t ELKHORN_PLAYERS = 4;
// The most zombies one batch may hold; 24 itself is accepted.
constexpr int32_t ELKHORN_PEN = 24;
// Serves twice in WheelbarrowCollisionHandler: as the highest animation state accepted from an
// event, and as the state handed on when fewer than two carts have a rider.
constexpr int32_t WHEELBARROW_NO_ANIM_STATE = 891;
constexpr int32_t AV_EVENT_KC_BUTTONS = 67;
constexpr int32_t AV_EVENT_KC_STARTED = 72;
constexpr int32_t AV_EVENT_KC_STOPPED = 73;
// The low three bits of a claims word hold the owner. Values 0 to 3 are players; from
// PROP_OWNER_NONE up there is no player whose claim could be looked up.
constexpr int32_t PROP_OWNER_MASK = 0x7;
constexpr int32_t PROP_OWNER_NONE = 4;
constexpr int32_t ARENA_PLAYERS = 4;
// The user that made a prop instance id: its bits 13 to 15 below the shared ids, else user 0.
constexpr int32_t SHARED_INSTANCE_IDS = 40960;
// Each user has a block of 8192 ids: 0 to 8191 gives user 0, 8192 to 16383 user 1, and 20000 >> 13
// gives user 2. A negative id or one from 40960 up falls to user 0, so for those only reports sent
// by user 0 pass the gallery's ownership test.
constexpr int32_t GalleryPropOwner(int32_t instanceId) {
    return instanceId >= 0 && instanceId < SHARED_INSTANCE_IDS ? (instanceId >> 13) & 7 : 0;
}

// Null when the scene has no AI manager, so callers test the result before they use it.
cMiniGameManager* Minigames(cScene* owner) {
    cAIManager* ai = AI(owner);
    return ai ? ai->GetMiniGameManager() : nullptr;
}

// A minigame is there when it is the one running.
bool Running(cScene* owner, int32_t minigame) {
    // False without services as well as when another minigame runs. The bounty, tank and pike
    // handlers lean on this: once Running has passed they use Services(owner) with no null test of
    // their own.
    cHandlerServices* services = Services(owner);
    return services && services->IsMinigameRunning(minigame);
}

// True for whichever minigame is current. A true result also means that Minigames(owner) is not
// null, which LawnmowerHandler relies on when it dereferences the manager right after this call.
bool AnyRunning(cScene* owner) {
    const cMiniGameManager* minigames = Minigames(owner);
    return minigames && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE;
}

// An index from a peer must name an entry of the table its step reaches.
bool InTable(cHandlerServices& services, eStep step, int32_t index, const char* what) {
    // Accepts 0 to size - 1, so an empty table refuses every index. The step only selects the
    // table and need not be the step that runs next: a tank shot is checked against TANK_SPAWN,
    // and a microgame level against MICROGAME_ANIM.
    if (index >= 0 && index < services.GetMinigameTableSize(step)) return true;
    dbPrintf("%s: index %d is outside its table, ignored\n", what, index);
    return false;
}

// The arguments come by value, so the scene can be stamped on this copy and callers need not fill
// it in. Without services the step is dropped silently.
void Run(cScene* owner, eStep step, tMinigameStepArgs args) {
    cHandlerServices* services = Services(owner);
    if (!services) return;
    args.mScene = owner;
    services->RunMinigameStep(step, args);
}

// Fills the value slots from the front and leaves the others as tMinigameStepArgs constructs them.
// The meaning of a slot depends on its position, so the order at each call must match what the
// step reads. Values beyond NUM_VALUES are dropped.
tMinigameStepArgs Values(std::initializer_list<int32_t> values) {
    tMinigameStepArgs args;
    int32_t i = 0;
    for (int32_t value : values)
        if (i < tMinigameStepArgs::NUM_VALUES) args.mValues[i++] = value;
    return args;
}

// The casts keep the bit pattern, so a seed of -1 becomes 0xFFFFFFFF on both machines. Call it
// directly before the step that draws: a draw in between would shift the sequence on one machine
// and the two would spawn different things.
void Reseed(int32_t aiSeed, int32_t renderSeed) {
    SeedRand(AI_STREAM, static_cast<uint32_t>(aiSeed));
    SeedRand(RENDER_STREAM, static_cast<uint32_t>(renderSeed));
}

// Counts a confirmation that is still awaited; RemovePendingSync takes it back. The pairs span two
// events: the end of a minigame adds and action 6 removes, pike kind 5 adds and pike kind 1
// removes. File and line only go to the log, to trace a count that does not come back down.
void AddPendingSync(cScene* owner, const char* file, int32_t line) {
    cMiniGameManager* minigames = Minigames(owner);
    if (!minigames) return;
    dbLog("AddPendingSync - %s: %d\n", file, line);
    minigames->AddPendingSync();
}

// The counterpart of AddPendingSync. The callers reach it only after their event has passed its
// checks, so a refused event does not change the count.
void RemovePendingSync(cScene* owner, const char* file, int32_t line) {
    cMiniGameManager* minigames = Minigames(owner);
    if (!minigames) return;
    dbLog("RemovePendingSync - %s: %d\n", file, line);
    minigames->RemovePendingSync();
}

// Sends prop action 0. It goes out local only because the handlers calling it run on both
// machines, and each makes its own. The actor may be null, as it is when a bounty zombie's held
// prop is acted on.
void SendPropAction(cScene* owner, cDynamicProp* prop, cGameActor* actor) {
    cPropActionBroadcastEvent action;
    action.mAction = 0;
    action.mProp = prop;
    action.mActor = actor;
    Send(owner, action, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

// ---- MinigameAction ----

}  // namespace

// The second test accepts this machine's own events while it is the host or plays offline,
// whatever GetSessionHostUser returns then. It needs the scene for the local player, so with a
// null owner only the first test counts. Defined outside the unnamed namespace, so other files can
// link to it.
bool IsSentByHost(cScene* owner, const cBroadcastEvent& event) {
    const int32_t sender = event.GetHeaderUser();
    return sender == GetSessionHostUser() ||
           (IsHostOrOffline() && owner != nullptr && sender == owner->GetLocalUserPlayer());
}

// With local user 0, host 0 and scorer 2, events from users 0 and 2 pass and one from user 1 is
// refused. The scorer is only compared here, not range checked, so a caller that indexes by it
// needs its own bound, as action 5 has.
bool IsOwnMinigameScore(int32_t senderUser, int32_t localUser, int32_t scorer) {
    // This machine's own events, the scorer's own machine, and the host, whose minigames decide some scores.
    return senderUser == localUser || senderUser == scorer || senderUser == GetSessionHostUser();
}

namespace {

// Tells the AI manager first and stops there when no minigame is current. Otherwise it counts a
// pending sync and announces action 6, whose handler removes that sync again. The count goes up
// before the Send, so that the removal can't run ahead of it.
void MinigameEnded(cScene* owner, cAIManager& ai, cHandlerServices& services) {
    ai.OnMinigameEnded();
    if (!AnyRunning(owner)) return;
    tMinigameStepArgs results;
    services.GetMinigameResults(&results.mValues[0], &results.mValues[1]);
    AddPendingSync(owner, __FILE__, __LINE__);
    // The machines confirm the end to each other; the two values stay with this machine's minigame.
    cMinigameActionBroadcastEvent ended;
    // Comes back through case 6 of MinigameActionHandler, which runs the end callback.
    ended.mAction = 6;
    Send(owner, ended, BROADCAST_NORMAL, __FILE__, __LINE__);
}

// Both resets come before the restart, so that the new round does not start on the session state
// of the last one.
void NextArenaRound(cScene* owner, cHandlerServices& services, int32_t roundIndex) {
    services.ResetOnlineSessionHelper();
    services.ResetSessionSyncRecords();
    // The arena's restart is the minigame manager's, the same as its own restart's.
    if (cMiniGameManager* minigames = Minigames(owner)) minigames->RestartArena(roundIndex, true);
}

void MinigameActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // IsFor has to pass before the static_cast below, since the cast itself checks nothing; the
    // handlers in this file all keep that order. There is no general test for a running minigame
    // here, because action 0 is what starts one; the cases that need one test for it themselves.
    if (!IsFor(envelope, event, cMinigameActionBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = AI(owner);
    cHandlerServices* services = Services(owner);
    if (!ai || !services) return;
    auto* action = static_cast<cMinigameActionBroadcastEvent*>(event);
    switch (action->mAction) {
        case 0:
            // The roll is stored before the minigame starts, so that a start which reads it finds
            // the new one. A draw of 205 gives 205 % 101 = 3.
            ai->SetMinigameRoll(static_cast<int32_t>(Rand(ROLL_STREAM) % ROLL_RANGE));
            if (cMiniGameManager* minigames = Minigames(owner)) minigames->StartMiniGame(action->mMinigame);
            // Runs after the manager's StartMiniGame, so the step sees the minigame that was just
            // made current.
            Run(owner, eStep::START, Values({action->mMinigame}));
            break;
        case 1: MinigameEnded(owner, *ai, *services); break;
        case 2: {
            cGameActor* player = owner->GetPlayer(owner->GetLocalUserPlayer());
            // Without a local player, or with no zombie holding it, the release is skipped, but
            // OnMinigamePlayerFreed below is still called.
            cZombieInfo* zombie = player ? services->GetHoldingZombie(player) : nullptr;
            if (zombie) {
                FreeActorFromZombie(owner, player, zombie);
                // The zombie is let go at its own position, read after the actor has been freed
                // from it.
                LetZombieGoAt(owner, player, zombie, services->GetZombiePosition(zombie));
            }
            ai->OnMinigamePlayerFreed();
            break;
        }
        case 3: NextArenaRound(owner, *services, action->mMinigameIndexForCurrentRound); break;
        case 4:
            // The step needs a current minigame to finish; the AI manager is told in either case.
            if (AnyRunning(owner)) Run(owner, eStep::SET_FINISHED, {});
            ai->OnMinigameFinished();
            break;
        case 5: {
            // The points event is nested in the action, so the sender is taken from the action's
            // own header below and not from the nested event.
            const cMinigamePointsChangeBroadcastEvent& points = action->mPointsChange;
            const int32_t scorer = points.mPlayerThatScored;
            if (!IsOwnMinigameScore(action->GetHeaderUser(), owner->GetLocalUserPlayer(), scorer)) {
                dbLog("MinigameAction: user %d may not report player %d's result, refused\n", action->GetHeaderUser(),
                      scorer);
                break;
            }
            // For another player's score a fresh points event is sent on this machine and handled
            // by MinigamePointsChangeHandler. The scorer's own machine skips this.
            if (scorer != owner->GetLocalUserPlayer()) {
                cMinigamePointsChangeBroadcastEvent copy;
                copy.Set(scorer, points.mTotalScore, points.mPointsScored);
                Send(owner, copy, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
            }
            // Only the host keeps these flags. The sender test does not bound the scorer, so the
            // range is tested here before it is used as an index.
            if (IsHostOrOffline() && scorer >= 0 && scorer < MAX_EVENT_PLAYERS) services->SetArenaPointsFlag(scorer);
            break;
        }
        case 6: {
            // MinigameEnded adds its sync only while a minigame is current, and this test mirrors
            // it: with none, neither the callback nor the removal runs.
            if (!AnyRunning(owner)) {
                dbPrintf("MinigameEnded_CALLBACK: current minigame is NULL!\n");
                break;
            }
            tMinigameStepArgs ended;
            ended.mEvent = action;
            // The order matters: the callback runs while the sync is still pending, then the sync
            // is removed, and only then is slot 0 read and finished, so the slot read here is the
            // one the callback left.
            Run(owner, eStep::END_CALLBACK, ended);
            RemovePendingSync(owner, __FILE__, __LINE__);
            Run(owner, eStep::FINISH_PLAYER_SLOT, Values({services->GetMinigamePlayerSlot(0)}));
            break;
        }
        default: break;
    }
}

void MinigamePointsChangeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // Points mean nothing without a current minigame, so late ones that arrive after its end are
    // dropped without a log line.
    if (!IsFor(envelope, event, cMinigamePointsChangeBroadcastEvent::TYPE) || !AnyRunning(owner)) return;
    const auto* points = static_cast<const cMinigamePointsChangeBroadcastEvent*>(event);
    const int32_t sender = points->GetHeaderUser();
    if (!IsOwnMinigameScore(sender, owner->GetLocalUserPlayer(), points->mPlayerThatScored)) {
        dbLog("MinigamePointsChange: user %d may not score for player %d, refused\n", sender,
              points->mPlayerThatScored);
        return;
    }
    // The step gets the player, the total and the points just scored, in that order, and also the
    // event itself by pointer. The event is not copied, so the pointer is good only as long as the
    // event lives.
    tMinigameStepArgs args = Values({points->mPlayerThatScored, points->mTotalScore, points->mPointsScored});
    args.mEvent = points;
    Run(owner, eStep::POINTS, args);
}

// ---- The arena's minigames ----

void ShootingGalleryHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cShootingGalleryBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    auto* gallery = static_cast<cShootingGalleryBroadcastEvent*>(event);
    if (!services) return;
    const int32_t type = gallery->mEventType;
    const int32_t sender = event->GetHeaderUser();
    // Target hits are handled before the test for a running gallery, so their effect and prop
    // action are played whether or not the gallery is on.
    if (type == cShootingGalleryBroadcastEvent::EVENT_TARGET) {
        cDynamicProp* prop = gallery->mProp;
        // The transform is needed as well as the prop, because the effect is placed at the prop's
        // position.
        if (!prop || !prop->mTransform) return;
        // A machine reports only the hits of its own projectiles.
        if (GalleryPropOwner(prop->GetInstanceId()) != sender) {
            dbPrintf("ShootingGalleryEvent: user %d reported a projectile it does not own, refused\n", sender);
            return;
        }
        cPlayHighLevelEffectsBroadcastEvent effects;
        effects.mImpactPosition = prop->mTransform->mPosition;
        // The cast comes before the shift: 330 << 33 sets bits up to 41, which a 32-bit int can't
        // hold.
        effects.mPackedDataU64 = static_cast<uint64_t>(GALLERY_HIT_EFFECT) << HIGH_LEVEL_IMPACT_EFFECT_SHIFT;
        Send(owner, effects, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        SendPropAction(owner, prop, gallery->mActor);
        return;
    }
    if (!Running(owner, MINIGAME_GALLERY)) return;
    // Bounds the kinds before the switch, whose default passes the kind straight on to a step.
    if (type < 0 || type > 7) return;
    // The host decides the stations and the specials; a freed gun counts only from its own machine.
    const bool fromHost = IsSentByHost(owner, *event);
    // For kind 7 mIDX is a player, and that player must be the sender: user 2 may report 2 but not
    // 3. The other kinds need the host, whatever mIDX says.
    if (type == 7 ? sender != gallery->mIDX : !fromHost) {
        dbPrintf("ShootingGalleryEvent: kind %d from user %d for %d refused\n", type, sender, gallery->mIDX);
        return;
    }
    // Here mIDX is a prop's instance id and not a table index, so this kind has to be handled
    // before the InTable test below, which would judge it by the wrong range.
    if (type == 5) {
        cAIManager* ai = AI(owner);
        cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
        cProp* prop = environment ? environment->GetPropByInstanceId(gallery->mIDX) : nullptr;
        // IsDynamic guards the downcast. An id that finds no prop, or one that is not dynamic, is
        // ignored.
        if (prop && prop->IsDynamic()) services->RestartKeyedTimer(static_cast<cDynamicProp*>(prop), 1);
        return;
    }
    if (!InTable(*services, eStep::GALLERY_INDEX, gallery->mIDX, "ShootingGalleryEvent")) return;
    // The jam, the jackpot, the auto shot and the freed gun name one of the four players.
    const bool namesPlayer = type == 3 || type == 4 || type == 6 || type == 7;
    // The gallery's table is not sized by players, so passing InTable is not enough for these
    // kinds; 4 and up is refused here.
    if (namesPlayer && gallery->mIDX >= ARENA_PLAYERS) {
        dbPrintf("ShootingGalleryEvent: kind %d names player %d, ignored\n", type, gallery->mIDX);
        return;
    }
    // The slots for a spawn are the index, the mark of kind 2, the kind, and the body type. With
    // index 6 and body type 3, kind 1 gives {6, 0, 1, 3} and kind 2 gives {6, 1, 0, 3}.
    tMinigameStepArgs args = Values({gallery->mIDX, 0, 0});
    switch (type) {
        case 0:
        case 1:
            args.mValues[2] = type;
            args.mValues[3] = gallery->mZombieBodyType;
            // Only kinds 0 and 1 hand over a prop; kind 2 spawns without one.
            args.mProps[0] = gallery->mProp;
            Run(owner, eStep::GALLERY_SPAWN_TARGET, args);
            break;
        case 2:
            args.mValues[1] = 1;
            args.mValues[3] = gallery->mZombieBodyType;
            Run(owner, eStep::GALLERY_SPAWN_TARGET, args);
            break;
        // Takes kinds 3, 4, 6 and 7. The kind comes first and the index second here, the other way
        // round from the spawn steps, where the index leads.
        default: Run(owner, eStep::GALLERY_INDEX, Values({type, gallery->mIDX})); break;
    }
}

void BountyHunterHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMinigameBountyHunterBroadcastEvent::TYPE) || !Running(owner, MINIGAME_BOUNTY)) return;
    cHandlerServices* services = Services(owner);
    const auto* bounty = static_cast<const cMinigameBountyHunterBroadcastEvent*>(event);
    // The host decides the waves, the pit and the jackpot; a jackpot hit comes from its hitter's machine.
    const int32_t sender = event->GetHeaderUser();
    const bool fromHost = IsSentByHost(owner, *event);
    // Kind 1 is in neither group: it passes the sender test and then falls to the switch's
    // default, where nothing happens.
    const bool hostKind = bounty->mType == 0 || bounty->mType == 2 || bounty->mType == 4;
    // The && binds tighter than the ?:, so this reads: a host kind must come from the host, and
    // otherwise kind 3 must come from the player it names.
    if (hostKind ? !fromHost : bounty->mType == 3 && sender != bounty->mIndex) {
        dbPrintf("MinigameBountyHunterEvent: kind %d from user %d refused\n", bounty->mType, sender);
        return;
    }
    // Both ends are allowed: 0 and 138 pass, -1 and 139 are refused. The test stands before the
    // streams are seeded, so a refused wave leaves them untouched.
    if (bounty->mType == 4 && (bounty->mNumZombies < 0 || bounty->mNumZombies > BOUNTY_MAX_WAVE)) {
        dbPrintf("MinigameBountyHunterEvent: a wave of %d zombies is outside its budget, ignored\n", bounty->mNumZombies);
        return;
    }
    switch (bounty->mType) {
        case 0: {
            if (!InTable(*services, eStep::BOUNTY_MARK, bounty->mIndex, "MinigameBountyHunterEvent")) return;
            // The mark is set before the zombie is looked up, so it is set even when the zombie
            // turns out to be gone and the rest is skipped.
            Run(owner, eStep::BOUNTY_MARK, Values({bounty->mIndex}));
            cZombieInfo* zombie = services->GetBountyZombie(bounty->mIndex);
            if (!zombie) {
                dbPrintf("MinigameBountyHunterEvent: zombie %d is gone\n", bounty->mIndex);
                return;
            }
            // The held prop gets its action before the zombie bursts, while the zombie still has
            // it.
            if (cDynamicProp* held = services->GetZombieHeldProp(zombie)) SendPropAction(owner, held, nullptr);
            // The push points from the minigame's centre to the zombie, flattened to the ground
            // and made unit length. A zombie 3 along x and 4 along z from the centre has length 5
            // and gives (0.6, 0, 0.8). Right on the centre the length is 0 and the vector stays
            // zero, which avoids a division by zero.
            COORD3 away = services->GetZombiePosition(zombie) - services->GetMinigameCentre(MINIGAME_BOUNTY);
            away.y = 0.0f;
            const float length = std::sqrt(away.x * away.x + away.z * away.z);
            if (length > 0.0f) away = away * (1.0f / length);
            cZombieExplodeLimbsBroadcastEvent explode;
            explode.Set(owner, BOUNTY_HELD_PROP_ATTACK, BOUNTY_EXPLODE_MAGNITUDE, away, BOUNTY_EXPLODE_LIMBS, zombie,
                        nullptr, nullptr);
            // Set after explode.Set, so that nothing Set writes can overwrite it.
            explode.mFlags[0] = true;
            Send(owner, explode, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
            break;
        }
        case 2: Run(owner, eStep::BOUNTY_RESET, {}); break;
        case 3:
            if (InTable(*services, eStep::BOUNTY_INDEX, bounty->mIndex, "MinigameBountyHunterEvent"))
                Run(owner, eStep::BOUNTY_INDEX, Values({bounty->mIndex}));
            break;
        case 4:
            // The seeds go in right before the spawn, so that both machines draw the same wave.
            Reseed(bounty->mAIRandomizerSeed, bounty->mRenderRandomizerSeed);
            Run(owner, eStep::BOUNTY_SPAWN_WAVE, Values({bounty->mNumZombies, bounty->mBarrierIndex}));
            break;
        default: break;
    }
}

// The bouncers, the zombies riding them and the carrier are the host's to decide: a peer's word on
// them counts only from the host, and only for a bouncer of the eleven and a player of the four or none.
bool IsBallDecision(cScene* owner, const cHamstroBallActionBroadcastEvent& ball) {
    constexpr int32_t NUM_BOUNCERS = 11;
    constexpr int32_t NO_CARRIER = 4;
    const int32_t sender = ball.GetHeaderUser();
    const bool fromHost = IsSentByHost(owner, ball);
    // Stays false for an action outside 2 to 4, which would therefore be refused.
    // HamstroBallHandler asks only about those three.
    bool valid = false;
    switch (ball.mAction) {
        case 2: valid = ball.mBumperInfoIndex >= 0 && ball.mBumperInfoIndex < NUM_BOUNCERS; break;
        case 3: valid = ball.mOtherBumperInfoIndex >= 0 && ball.mOtherBumperInfoIndex < NUM_BOUNCERS; break;
        // The upper bound is included here, unlike for the bouncers: 4 means no carrier and is a
        // legal answer, 5 is refused.
        case 4: valid = ball.mWinnerPlayerId >= 0 && ball.mWinnerPlayerId <= NO_CARRIER; break;
        default: break;
    }
    if (!fromHost || !valid) {
        dbPrintf("HamstroBallAction %d from user %d refused\n", ball.mAction, sender);
        return false;
    }
    return true;
}

void HamstroBallHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cHamstroBallActionBroadcastEvent::TYPE) || !Running(owner, MINIGAME_BALL)) return;
    const auto* ball = static_cast<const cHamstroBallActionBroadcastEvent*>(event);
    // Actions 0 and 1 skip this test. They are requests that any machine may send, and only the
    // host acts on them.
    if (ball->mAction >= 2 && ball->mAction <= 4 && !IsBallDecision(owner, *ball)) return;
    switch (ball->mAction) {
        case 0: {
            // Only the host scores a hit, so one bump isn't counted once per machine. The ball is
            // looked up by player on the host, and without one the hit is dropped.
            if (!IsHostOrOffline()) return;
            cHandlerServices* services = Services(owner);
            cDynamicProp* prop = services ? services->FindBallOfPlayer(ball->mPlayerId) : nullptr;
            if (!prop) return;
            tMinigameStepArgs args = Values({ball->mBumperHit, ball->mScoreAccumulator, ball->mPlayerId});
            args.mProps[0] = prop;
            Run(owner, eStep::BALL_SCORE, args);
            break;
        }
        case 1:
            // As with action 0, only the host takes this, and a client ignores it without a log
            // line.
            if (IsHostOrOffline())
                Run(owner, eStep::BALL_PLAYERS, Values({ball->mOffensePlayerId, ball->mDefensePlayerId}));
            break;
        case 2: {
            // The bouncer index was already bounded by IsBallDecision, so it can go straight to
            // the step.
            tMinigameStepArgs args = Values({ball->mBumperInfoIndex});
            args.mZombie = ball->mZombie;
            Run(owner, eStep::BALL_BUMPER_ZOMBIE, args);
            break;
        }
        case 3: Run(owner, eStep::BALL_BUMPER, Values({ball->mOtherBumperInfoIndex})); break;
        case 4: Run(owner, eStep::BALL_PLAYER, Values({ball->mWinnerPlayerId})); break;
        default: break;
    }
}

void MinigameHatPlacedHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMinigameHatPlacedBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* hats = static_cast<const cMinigameHatPlacedBroadcastEvent*>(event);
    // The count's player names the sound's colour: one of the four players only.
    if (hats->mPlayerId < 0 || hats->mPlayerId >= ARENA_PLAYERS) {
        dbPrintf("MinigameHatPlaced: player %d is none of the four, ignored\n", hats->mPlayerId);
        return;
    }
    // Only a sound is posted, and no minigame has to be running for it. The count goes out as it
    // came.
    if (services)
        services->PostAudioMessageWithValues("MinigameHatCountInc", "NumHats", hats->mNumHats, "minigamePlayer",
                                             hats->mPlayerId);
}

void ZombieTankHoseHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The number is written out because types 42 and 64 share one event class, so the class alone
    // can't tell a hose from a cannon. It must match the slot this handler gets in
    // RegisterMinigameHandlers.
    if (!IsFor(envelope, event, 42)) return;
    const auto* hose = static_cast<const cDynamicPropBitfieldBroadcastEvent*>(event);
    if (!hose->mProp) return;
    // A prop with no extension, or with one that is not a tank, skips only ReceiveHose; the step
    // below still runs with that prop.
    cDynamicPropExtension* extension = hose->mProp->GetExtension();
    if (cZombieTank* tank = extension != nullptr ? extension->AsZombieTank() : nullptr)
        tank->ReceiveHose(event->GetHeaderUser(), hose->mFlag);
    tMinigameStepArgs args = Values({hose->mFlag ? 1 : 0});
    args.mProps[0] = hose->mProp;
    Run(owner, eStep::TANK_HOSE, args);
}

void CannonSetActiveHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // Shares its event class with type 42; only this number marks the event as a cannon switch.
    if (!IsFor(envelope, event, 64)) return;
    const auto* cannon = static_cast<const cDynamicPropBitfieldBroadcastEvent*>(event);
    if (!cannon->mProp) return;
    // Only a cannon switches, and only when its owning player sent the switch.
    cDynamicPropExtension* extension = cannon->mProp->GetExtension();
    cCannon* target = extension != nullptr ? extension->AsCannon() : nullptr;
    // Unlike the hose handler, this one stops here: if the prop is no cannon, or the cannon turns
    // the sender down, the step does not run and nothing switches.
    if (target == nullptr || !target->ReceiveSetActive(event->GetHeaderUser(), cannon->mFlag)) return;
    tMinigameStepArgs args = Values({cannon->mFlag ? 1 : 0});
    args.mProps[0] = cannon->mProp;
    // Runs after ReceiveSetActive has taken the switch, so the cannon and the minigame step get
    // the same flag.
    Run(owner, eStep::CANNON_ACTIVE, args);
}

void MinigameTankActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMinigameTankActionBroadcastEvent::TYPE) || !Running(owner, MINIGAME_TANK)) return;
    cHandlerServices* services = Services(owner);
    const auto* tank = static_cast<const cMinigameTankActionBroadcastEvent*>(event);
    // The statues and the droppers are the host's to decide.
    const int32_t sender = event->GetHeaderUser();
    // The same rule as IsSentByHost, written out: the session host, or this machine itself while
    // it is host or offline.
    if (sender != GetSessionHostUser() && !(IsHostOrOffline() && sender == owner->GetLocalUserPlayer())) {
        dbPrintf("MinigameTankAction: action %d from user %d refused\n", tank->mAction, sender);
        return;
    }
    switch (tank->mAction) {
        case 0:
            // A negative old target means there is no statue to leave, so it is skipped before
            // InTable can log it. Leaving comes before taking, and the two indices are checked
            // apart: a bad old target does not stop the new one.
            if (tank->mOldTarget >= 0 &&
                InTable(*services, eStep::TANK_TAKE_TARGET, tank->mOldTarget, "MinigameTankAction"))
                Run(owner, eStep::TANK_LEAVE_TARGET, Values({tank->mOldTarget}));
            if (InTable(*services, eStep::TANK_TAKE_TARGET, tank->mNewTarget, "MinigameTankAction"))
                Run(owner, eStep::TANK_TAKE_TARGET, Values({tank->mNewTarget}));
            break;
        case 1:
        case 2:
            // One table bounds both actions, since the spawn and the shot name the same kind of
            // slot.
            if (!InTable(*services, eStep::TANK_SPAWN, tank->mIndex, "MinigameTankAction")) return;
            // Both actions are seeded, and only after the sender and the index have passed.
            Reseed(tank->mAIRandomizerSeed, tank->mRenderRandomizerSeed);
            Run(owner, tank->mAction == 1 ? eStep::TANK_SPAWN : eStep::TANK_FIRE, Values({tank->mIndex}));
            break;
        default: break;
    }
}

void PikeHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPikeBroadcastEvent::TYPE) || !Running(owner, MINIGAME_PIKE)) return;
    cHandlerServices* services = Services(owner);
    const auto* pike = static_cast<const cPikeBroadcastEvent*>(event);
    const int32_t type = pike->mEventType;
    // An unknown kind is dropped without a log line, before it could be sorted into the player's
    // kinds by the test below.
    if (type < 0 || type > 7) return;
    // The host's decisions (drops, verdicts, launches, closings) count only from the host; a player's
    // progress (joins, presses, final scores, ready) only from that player's own machine.
    const int32_t sender = event->GetHeaderUser();
    const bool fromHost = IsSentByHost(owner, *event);
    // Leaves kinds 2, 3, 6 and 7 to the players. A new kind must be placed here, or it will count
    // as a player's.
    const bool hostKind = type == 0 || type == 1 || type == 4 || type == 5;
    // The range test matters even though the sender must match, since it keeps the index to 0 to
    // 3: user 1 may report for player 1 only, and a user 5 for nobody.
    const bool fromPlayer = pike->mPlayerIndex >= 0 && pike->mPlayerIndex < 4 && sender == pike->mPlayerIndex;
    if (hostKind ? !fromHost : !fromPlayer) {
        dbPrintf("PikeEvent: kind %d from user %d for player %d refused\n", type, sender, pike->mPlayerIndex);
        return;
    }
    // Kinds 4 and 7 name no drop point, so their index field is not held against the table, where
    // a filler value could get them refused.
    const bool namesDropPoint = type != 4 && type != 7;
    if (namesDropPoint && !InTable(*services, eStep::PIKE, pike->mDropPointIndex, "PikeEvent")) return;
    // Kind 1 settles the sync that an earlier kind 5 counted. Both lines stand after the checks,
    // so a refused event can't throw the count off, and before the step, which sees the new count.
    if (type == 1) RemovePendingSync(owner, __FILE__, __LINE__);
    if (type == 5) AddPendingSync(owner, __FILE__, __LINE__);
    Run(owner, eStep::PIKE, Values({type, pike->mDropPointIndex, pike->mPlayerIndex, pike->mExtraData}));
}

void LawnmowerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cLawnmowerBroadcastEvent::TYPE) || !owner) return;
    const auto* mower = static_cast<const cLawnmowerBroadcastEvent*>(event);
    // The first two payload words: the seeds, or the time and the first score of kind 2.
    int32_t first = mower->mAIRandomizerSeed, second = mower->mRenderRandomizerSeed;
    if (mower->mType == 2) {
        // Copies the bytes of the time rather than its value, because the word is used as a seed:
        // 1.0f becomes 0x3F800000, where a cast would give 1. Both machines get the same word from
        // the same payload.
        std::memcpy(&first, &mower->mTimeRemain, sizeof(first));
        second = mower->mPlayerScore[0];
    }
    Reseed(first, second);
    // AnyRunning goes first, since it also makes sure that the manager is there to be asked. If
    // another minigame is current the fallback id is chosen, and the Running test in kinds 0 and 1
    // then turns the event away.
    const int32_t minigame = AnyRunning(owner) && Minigames(owner)->GetCurrentMiniGame() == MINIGAME_LAWNMOWER
                                 ? MINIGAME_LAWNMOWER
                                 : MINIGAME_LAWNMOWER_OTHER;
    switch (mower->mType) {
        case 0:
        case 1: {
            if (!Running(owner, minigame)) return;
            // The droppers are the host's to lower and to empty.
            const int32_t sender = event->GetHeaderUser();
            if (sender != GetSessionHostUser() && !(IsHostOrOffline() && sender == owner->GetLocalUserPlayer())) {
                dbPrintf("LawnmowerEvent: kind %d from user %d refused\n", mower->mType, sender);
                return;
            }
            cHandlerServices* services = Services(owner);
            if (!services || !InTable(*services, eStep::LAWNMOWER_INDEX, mower->mIndex, "LawnmowerEvent")) return;
            // The third value tells the step which of the two lawnmower ids is running.
            tMinigameStepArgs args = Values({mower->mType, mower->mIndex, minigame});
            Run(owner, eStep::LAWNMOWER_INDEX, args);
            break;
        }
        case 2: {
            // Only the host tells a joining machine to take over the running match.
            const int32_t sender = event->GetHeaderUser();
            if (sender != GetSessionHostUser() && !(IsHostOrOffline() && sender == owner->GetLocalUserPlayer())) {
                dbPrintf("LawnmowerEvent: kind 2 from user %d refused\n", sender);
                return;
            }
            // Kind 2 does not ask for a running lawnmower, because it is what brings a joining
            // machine into the match. The first mission step has to come before the second, which
            // carries the time and the scores.
            Run(owner, eStep::LAWNMOWER_MISSION_FIRST, {});
            tMinigameStepArgs args = Values(
                {1, mower->mPlayerScore[0], mower->mPlayerScore[1], mower->mPlayerScore[2], mower->mPlayerScore[3]});
            args.mFloat = mower->mTimeRemain;
            Run(owner, eStep::LAWNMOWER_MISSION_SECOND, args);
            break;
        }
        default: break;
    }
}

void ElkhornHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cElkhornBroadcastEvent::TYPE) || !Running(owner, MINIGAME_ELKHORN)) return;
    const auto* elkhorn = static_cast<const cElkhornBroadcastEvent*>(event);
    // A press and a batch come from their player's own machine, for one of the four pens.
    const int32_t sender = event->GetHeaderUser();
    // Kind 0 names its player in mIndex, the other kinds in mPlayerIDX, so the right field is
    // picked before the range and the sender are tested.
    const int32_t player = elkhorn->mType == 0 ? elkhorn->mIndex : elkhorn->mPlayerIDX;
    if (player < 0 || player >= ELKHORN_PLAYERS || sender != player) {
        dbPrintf("ElkhornEvent: kind %d for player %d from user %d refused\n", elkhorn->mType, player, sender);
        return;
    }
    const int32_t total = elkhorn->mNumZombiesInRing;
    // Tested for kind 1 only, as kind 0 carries no batch. The average and fat numbers are each
    // held against the total: 24 with 20 average and 4 fat passes, while a total of 25, or 11 fat
    // out of 10, is refused.
    if (elkhorn->mType == 1 && (total < 0 || total > ELKHORN_PEN || elkhorn->mNumAverageZombies < 0 ||
                                elkhorn->mNumAverageZombies > total || elkhorn->mNumFatZombies < 0 ||
                                elkhorn->mNumFatZombies > total)) {
        dbPrintf("ElkhornEvent: a batch of %d, %d average and %d fat is outside the pen, refused\n", total,
                 elkhorn->mNumAverageZombies, elkhorn->mNumFatZombies);
        return;
    }
    if (elkhorn->mType == 0) {
        Run(owner, eStep::ELKHORN_INDEX, Values({elkhorn->mIndex}));
    } else if (elkhorn->mType == 1) {
        // Seeding waits until the batch has been accepted, so a refused one does not disturb the
        // streams.
        Reseed(elkhorn->mAIRandomizerSeed, elkhorn->mRenderRandomizerSeed);
        Run(owner, eStep::ELKHORN_SPAWN_WAVE,
            Values({elkhorn->mPlayerIDX, elkhorn->mNumZombiesInRing, elkhorn->mNumAverageZombies,
                    elkhorn->mNumFatZombies}));
    }
}

// One class per zombie of the population, drawn by the running minigame, gathered in class order.
void ZombieFactoryCreateHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMinigameZombieFactoryCreateBroadcastEvent::TYPE) || !AnyRunning(owner)) return;
    cHandlerServices* services = Services(owner);
    const auto* factory = static_cast<const cMinigameZombieFactoryCreateBroadcastEvent*>(event);
    // A negative count is taken as 0. The loop then draws nothing, and the list goes out with no
    // entries.
    int32_t population = factory->mPopulationCount < 0 ? 0 : factory->mPopulationCount;
    // The population comes from the event, so it is capped by what this machine can hold: 50 asked
    // with room for 30 gives 30 draws.
    const int32_t capacity = services->GetZombieCount();
    if (population > capacity) {
        dbPrintf("MinigameZombieFactoryCreate: %d zombies asked, %d fit\n", population, capacity);
        population = capacity;
    }
    int32_t counts[tFactorySpawnList::NUM_CLASSES] = {};
    for (int32_t i = 0; i < population; ++i) {
        const int32_t zombieClass = services->DrawFactoryZombieClass();
        // A class outside the table is skipped and not drawn again, so the list can add up to
        // fewer zombies than the population.
        if (zombieClass >= 0 && zombieClass < tFactorySpawnList::NUM_CLASSES) ++counts[zombieClass];
    }
    char warehouse[cMinigameZombieFactoryCreateBroadcastEvent::NAME_LENGTH];
    // The copy is limited to the buffer's size. The buffer lives until the end of this function,
    // so it outlasts the list that is given it and the call that uses the list.
    SafeStrCopy(warehouse, factory->mWarehouseName, sizeof(warehouse));
    tFactorySpawnList list;
    list.mWarehouse = warehouse;
    // Turns the counts into a packed list in rising class order. Draws of 2, 0, 2 give the entries
    // {0, 1} and {2, 2}. There is at most one entry per class, so mNumEntries can't pass
    // NUM_CLASSES.
    for (int32_t zombieClass = 0; zombieClass < tFactorySpawnList::NUM_CLASSES; ++zombieClass) {
        if (counts[zombieClass] == 0) continue;
        list.mEntries[list.mNumEntries].mClass = zombieClass;
        list.mEntries[list.mNumEntries].mCount = counts[zombieClass];
        ++list.mNumEntries;
    }
    cMissionActionExecuteBroadcastEvent execute;
    // The event object is only a carrier for the player who asked; it is handed straight to the
    // services with the list and is not broadcast.
    execute.mPlayerId = factory->mCreatingPlayerId;
    services->ExecuteFactorySpawnList(execute, list);
}

// ---- Microgames ----

void MicroGameActivateHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMicroGameActivateBroadcastEvent::TYPE) || !owner) return;
    cHandlerServices* services = Services(owner);
    const auto* activate = static_cast<const cMicroGameActivateBroadcastEvent*>(event);
    cDynamicProp* prop = activate->mProp;
    // The handle is opaque here: it is tested for null and passed back to the services, nothing
    // more.
    void* microgame = prop && services ? services->GetMicroGame(prop) : nullptr;
    if (!microgame) return;
    cGameActor* actor = activate->mActor;
    // The two directions differ. A stop is carried out at once on the machine that handles it; a
    // start is only a request, which the host answers with a confirm event, and the booth starts
    // when that confirm is handled.
    if (!activate->mActivate) {
        // The player's claim on the booth drops to 1; without an actor every claim goes.
        if (actor)
            services->SetRenderLayerBits(prop, actor->mIndex, 1, false);
        else
            services->SetRenderLayerBits(prop, -1, 0, true);
        tMinigameStepArgs args;
        // The actor may be null here; the stop step runs all the same, for the prop alone.
        args.mActors[0] = actor;
        args.mProps[0] = prop;
        Run(owner, eStep::MICROGAME_STOP, args);
        if (actor) services->SetActorUpVector(actor);
        return;
    }
    // Only the host answers a start, so two players asking at once get their answers from one
    // place.
    if (!IsHostOrOffline()) return;
    // The booth's owner is the player its claims name; one playing it elsewhere keeps it.
    const uint32_t claims = prop->mControl != nullptr ? *prop->mControl : static_cast<uint32_t>(prop->mNetworkOwner);
    // The low three bits name the owner: claims ending in binary 010 mean player 2, and 4 or more
    // means nobody.
    const int32_t ownerBits = static_cast<int32_t>(claims) & PROP_OWNER_MASK;
    // A confirmed start sets the player's mark to 2 and a stop lowers it to 1, so a mark above 1
    // means the booth is in play. If player 2 has mark 2, the host at player 0 gives no answer and
    // player 2 keeps the booth; with mark 1 the request goes on. The host's own claim does not
    // block it.
    if (ownerBits < PROP_OWNER_NONE && GetControlMark(claims, ownerBits) > 1 && ownerBits != owner->GetLocalUserPlayer())
        return;
    if (!services->MicroGameHasScreen(microgame) || services->EconomyMicroGameQuery(microgame)) return;
    // Nothing is charged or started here. That waits for MicrogameActivateConfirmHandler, which
    // handles this event.
    cMicrogameActivateConfirmBroadcastEvent confirm(actor, prop);
    Send(owner, confirm, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void MicrogameActivateConfirmHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMicrogameActivateConfirmBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* confirm = static_cast<const cMicrogameActivateConfirmBroadcastEvent*>(event);
    void* microgame = confirm->mProp && services ? services->GetMicroGame(confirm->mProp) : nullptr;
    if (!microgame || !confirm->mActor) return;
    // A grant counts only from the host, and it is paid for only when the start goes ahead: a second
    // grant for a booth in use would take the price for nothing.
    if (confirm->GetHeaderUser() != GetSessionHostUser() || !services->IsMicroGameFree(microgame)) return;
    // Raises the player's claim to 2, the mark that makes MicroGameActivateHandler turn other
    // players' requests away until a stop lowers it again.
    services->SetRenderLayerBits(confirm->mProp, confirm->mActor->mIndex, 2, false);
    // The price is paid as a negative award: a value of 100 takes 100 from the player. It comes
    // after the test that the booth is free, and before the start.
    services->AwardPlayerMoney(confirm->mActor, -services->GetMicroGameValue(microgame), 0);
    tMinigameStepArgs args;
    args.mActors[0] = confirm->mActor;
    args.mProps[0] = confirm->mProp;
    Run(owner, eStep::MICROGAME_START, args);
}

void MicrogameAnimHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMicrogameAnimBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* anim = static_cast<const cMicrogameAnimBroadcastEvent*>(event);
    // Only the microgame type is an index into a table; the event and its argument go to the step
    // as they came.
    if (services && InTable(*services, eStep::MICROGAME_ANIM, anim->mMicrogameType, "MicrogameAnimEvent"))
        Run(owner, eStep::MICROGAME_ANIM, Values({anim->mMicrogameType, anim->mAnimEvent, anim->mArg}));
}

void MicroGameSetLevelHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMicroGameSetLevelBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* level = static_cast<const cMicroGameSetLevelBroadcastEvent*>(event);
    // Levels are kept per microgame type, so the index is checked against the same table as the
    // animations.
    if (services && InTable(*services, eStep::MICROGAME_ANIM, level->mMGT, "MicroGameSetLevel"))
        services->StoreMicroGameLevel(level->mMGT, level->mLevel);
}

// ---- The wheelbarrow race ----

// Each rider's machine applies the collision to its own cart; with no rider the host applies both.
void WheelbarrowCollisionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMinigameWheelbarrowCollisionArbitrationBroadcastEvent::TYPE) || !owner) return;
    cHandlerServices* services = Services(owner);
    const auto* hit = static_cast<const cMinigameWheelbarrowCollisionArbitrationBroadcastEvent*>(event);
    cDynamicProp* first = hit->mPushables[0];
    cDynamicProp* second = hit->mPushables[1];
    if (!services) return;
    // A peer's arbitration names two carts here, animation states of the state graph and finite
    // vectors; anything else is dropped before it moves a cart.
    const auto finite = [](const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // The upper bound is included, because 891, the value for no animation state, is a legal
    // answer.
    const auto inGraph = [](int32_t state) { return state >= 0 && state <= WHEELBARROW_NO_ANIM_STATE; };
    if (!first || !second || !inGraph(hit->mPushable1AnimState) || !inGraph(hit->mPushable2AnimState) ||
        !finite(hit->mPoint) || !finite(hit->mNormal) || !std::isfinite(hit->mDistance) ||
        !finite(hit->mPushable1Velocity) || !finite(hit->mPushable2Velocity)) {
        dbLog(
            "MinigameWheelbarrowCollisionArbitration: an arbitration naming no cart here or with values out of "
            "range is dropped\n");
        return;
    }
    // If either cart is busy the whole collision is dropped, so one cart can't be moved without
    // the other.
    if (services->IsPushableBusy(first) || services->IsPushableBusy(second)) return;
    tPushableCollision collision;
    collision.mPoint = hit->mPoint;
    collision.mNormal = hit->mNormal;
    collision.mDistance = hit->mDistance;
    collision.mVelocities[0] = hit->mPushable1Velocity;
    collision.mVelocities[1] = hit->mPushable2Velocity;
    // The collision as the second cart sees it: the same point and distance, the normal turned
    // round and the velocities swapped. A normal of (1, 0, 0) becomes (-1, 0, 0). Whichever cart
    // comes first in ApplyPushableCollision must get the version in which its own velocity is at
    // index 0.
    tPushableCollision mirrored = collision;
    mirrored.mNormal = collision.mNormal * -1.0f;
    mirrored.mVelocities[0] = collision.mVelocities[1];
    mirrored.mVelocities[1] = collision.mVelocities[0];
    const cGameActor* riders[2] = {services->GetPushableUser(first), services->GetPushableUser(second)};
    const int32_t local = owner->GetLocalUserPlayer();
    // IsPlayer is tested before the index, so that an actor which is no player but has the same
    // index is not taken for the local one.
    auto ridesHere = [&](const cGameActor* rider) { return rider && rider->IsPlayer() && rider->mIndex == local; };
    if (riders[0] && riders[1]) {
        if (ridesHere(riders[0])) {
            // With two riders each machine moves only its own cart, and passes the other cart's
            // animation state along with it.
            services->ApplyPushableCollision(first, second, collision, hit->mPushable2AnimState);
        }
        if (ridesHere(riders[1])) services->ApplyPushableCollision(second, first, mirrored, hit->mPushable1AnimState);
    } else {
        // With one rider, that rider's machine applies both halves. If only the second cart is
        // ridden, by player 1, then player 1's machine moves both carts and the host does nothing;
        // the host steps in only when both carts are empty.
        const cGameActor* rider = riders[0] ? riders[0] : riders[1];
        const bool goesOn = rider ? ridesHere(rider) : IsHostOrOffline();
        if (goesOn) {
            services->ApplyPushableCollision(first, second, collision, WHEELBARROW_NO_ANIM_STATE);
            services->ApplyPushableCollision(second, first, mirrored, WHEELBARROW_NO_ANIM_STATE);
        }
    }
    // Ended for both carts on each machine that gets this far, also on one that applied nothing,
    // so that neither cart is left waiting for an answer.
    services->EndPushableArbitration(first);
    services->EndPushableArbitration(second);
}

// ---- The battles' minigames ----

void KCHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cKCBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = AI(owner);
    cHandlerServices* services = Services(owner);
    if (!ai || !services) return;
    const auto* kc = static_cast<const cKCBroadcastEvent*>(event);
    // Action 0 is about a pair of actors and returns at the end of its block; action 1, below, is
    // about one actor and the timed button game.
    if (kc->mAction == 0) {
        cGameActor* first = kc->mActor;
        cGameActor* second = kc->mSecondActor;
        if (!first || !second) return;
        // Mind the order: the partner call and the AI manager's calls take the second actor first,
        // while SetPairing and LinkBattlePair take the first one first. The partner is set for
        // every state, also for one such as 2 that does nothing else.
        services->SetKCPartner(second, first);
        const int32_t state = kc->mMiniGameState;
        if (state == 1) {
            services->SetPairing(first, second, true);
            if (kc->mFlag) services->LinkBattlePair(first, second);
            ai->OnKCPairStarted(second, first);
        } else if (state >= 3 && state <= 5) {
            services->SetPairing(first, second, false);
            ai->OnKCPairEnded(second, first, state);
        } else if (state == 6 || state == 7) {
            // State 6 is passed on as 1 and state 7 as 0. The pairing is not touched here.
            ai->OnKCPairResult(second, first, state == 6 ? 1 : 0);
        }
        return;
    }
    if (kc->mAction != 1 || !kc->mTimedActor) return;
    cGameActor* actor = kc->mTimedActor;
    // Decides who gets the button display events below: the steps and the AI manager's calls run
    // for each actor, the AV events only on the actor's own machine.
    const bool local = actor->IsPlayer() && actor->mIndex == owner->GetLocalUserPlayer();
    tMinigameStepArgs args;
    args.mActors[0] = actor;
    switch (kc->mTimedMiniGameState) {
        case 1:
            Run(owner, eStep::KC_PROMPT, args);
            Run(owner, eStep::KC_BATTLE_CAMERA, args);
            break;
        case 2: {
            Run(owner, eStep::KC_BUTTON_START, args);
            ai->OnKCStarted(actor);
            if (local) {
                // The AV event takes a pointer to its values and their number, so the 1 needs a
                // variable to point at. Case 4 sends the same event with 0 to switch it off.
                const int32_t on = 1;
                services->DispatchAVEvent(AV_EVENT_KC_BUTTONS, &on, 1);
                services->DispatchAVEvent(AV_EVENT_KC_STARTED, nullptr, 0);
            }
            break;
        }
        // The cast cuts a fraction off instead of rounding, so 4.9 arrives as 4.
        case 3: ai->OnKCTimeLeft(actor, static_cast<int32_t>(kc->mTimeLeft)); break;
        case 4: {
            ai->OnKCStopped(actor);
            if (local) {
                const int32_t off = 0;
                services->DispatchAVEvent(AV_EVENT_KC_BUTTONS, &off, 1);
                services->DispatchAVEvent(AV_EVENT_KC_STOPPED, nullptr, 0);
            }
            // Undoes the battle camera that state 1 set, and does so after the stop events.
            Run(owner, eStep::CAMERA_DEFAULT, args);
            break;
        }
        case 5: Run(owner, eStep::KC_BUTTON_END, args); break;
        default: break;
    }
}

void DivaMinigameHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDivaMinigameBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* diva = static_cast<const cDivaMinigameBroadcastEvent*>(event);
    if (!ai) return;
    // The AI manager's hooks take plain words, so the actor travels as its address. It may be 0,
    // since the actor isn't tested here.
    const tAIWord actor = reinterpret_cast<tAIWord>(diva->mActor);
    const tAIWord state = diva->mMiniGameState;
    switch (diva->mAction) {
        case 0: ai->OnDivaMinigameAction0(actor, state); break;
        case 1: ai->OnDivaMinigameAction1(actor, state); break;
        case 2: ai->OnDivaMinigameAction2(actor, state); break;
        default: break;
    }
}

void KCFireworksHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cKCFireworksBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    auto* fireworks = static_cast<cKCFireworksBroadcastEvent*>(event);
    // Passes the address of a field inside the event, so it is valid only as long as the event is.
    // A receiver that needs the location later has to copy it.
    if (ai) ai->OnFireworks(fireworks->mFireworksType, reinterpret_cast<tAIWord>(&fireworks->mLocation));
}

void BossMinigameHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cBossMinigameBroadcastEvent::TYPE)) return;
    const auto* boss = static_cast<const cBossMinigameBroadcastEvent*>(event);
    // The second actor is the player the boss minigame is recorded on.
    if (boss->mBoss == nullptr || boss->mPlayer == nullptr || !boss->mPlayer->IsPlayer() ||
        !IsPeerAnimState(boss->mMiniGameState) || boss->mGameRuleWiggles < 0 ||
        boss->mGameRuleWiggles > PEER_MAX_WIGGLES || !std::isfinite(boss->mGameRuleTime)) {
        dbPrintf("BossMinigame: state %d, %d wiggles or its actors are out of bounds, ignored\n",
                 boss->mMiniGameState, boss->mGameRuleWiggles);
        return;
    }
    // Runs only after the test above has bounded the state, the wiggles and the time. The step
    // reads by position: state, first flag, wiggles, second flag, with the boss as actor 0 and the
    // player as actor 1.
    tMinigameStepArgs args =
        Values({boss->mMiniGameState, boss->mFlag ? 1 : 0, boss->mGameRuleWiggles, boss->mSecondFlag ? 1 : 0});
    args.mFloat = boss->mGameRuleTime;
    args.mActors[0] = boss->mBoss;
    args.mActors[1] = boss->mPlayer;
    Run(owner, eStep::BOSS_MINIGAME, args);
}

void StartTestOfStrengthHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cStartTestOfStrengthBroadcastEvent::TYPE)) return;
    const auto* test = static_cast<const cStartTestOfStrengthBroadcastEvent*>(event);
    tMinigameStepArgs args;
    args.mActors[0] = test->mActor;
    // The two props are told apart by slot only: the machine is 0 and the other prop is 1.
    args.mProps[0] = test->mMachine;
    args.mProps[1] = test->mProp;
    args.mVectors[0] = test->mContactPoint;
    Run(owner, eStep::TEST_OF_STRENGTH, args);
}

// The running battle's rope rig takes the action; without a battle that owns one nothing happens.
void HangmanNooseHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cHangmanNooseActionBroadcastEvent::TYPE) || owner == nullptr) return;
    const auto* noose = static_cast<const cHangmanNooseActionBroadcastEvent*>(event);
    cAIManager* ai = owner->GetAIManager();
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // Only the first active battle is asked. If that one has no rig the action is dropped, even if
    // another active battle has one.
    cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    cHangmanNooseRig* rig = battle != nullptr ? battle->GetNooseRig() : nullptr;
    if (rig == nullptr) return;
    rig->ApplyAction(noose->mAction, noose->mActors[0], noose->mActors[1], noose->mLaunchDirection,
                     noose->mLaunchSpeed);
}

void HangmanDisarmHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cHangmanDisarmBroadcastEvent::TYPE)) return;
    const auto* disarm = static_cast<const cHangmanDisarmBroadcastEvent*>(event);
    // The flag travels as 1 or 0 in the first value, as the value slots hold only integers.
    tMinigameStepArgs args = Values({disarm->mPlayEffect ? 1 : 0});
    args.mActors[0] = disarm->mActor;
    args.mVectors[0] = disarm->mImpulseVelocity;
    Run(owner, eStep::HANGMAN_DISARM, args);
}

void UltimateFanHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cUltimateFanActionBroadcastEvent::TYPE)) return;
    const auto* fan = static_cast<const cUltimateFanActionBroadcastEvent*>(event);
    // Action 0 is the only one handled; others are left without a log line, before the sender is
    // looked at.
    if (fan->mAction != 0) return;
    // Only the host judges the bike's crashes; an impact from any other machine is not taken.
    if (!IsSentByHost(owner, *event)) {
        dbLog("UltimateFanAction: an impact not sent by the host, dropped\n");
        return;
    }
    // The prop, points and damage come from a peer: an unknown prop, a point that is no number or a
    // damage that is none or negative is dropped.
    if (fan->mProp == nullptr || !IsFinitePoint(fan->mFirstPoint) || !IsFinitePoint(fan->mSecondPoint) ||
        !std::isfinite(fan->mDamage) || fan->mDamage < 0.0f) {
        dbLog("UltimateFanAction: an impact without its prop or with a point or damage out of range, dropped\n");
        return;
    }
    tMinigameStepArgs args;
    args.mProps[0] = fan->mProp;
    // The two points keep their order, first and second, since the step can tell them apart only
    // by slot.
    args.mVectors[0] = fan->mFirstPoint;
    args.mVectors[1] = fan->mSecondPoint;
    args.mFloat = fan->mDamage;
    Run(owner, eStep::FAN_HIT, args);
}

void GiantWheelSyncHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cGiantWheelSyncBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    // The whole event is handed over by reference, with no check of its fields here, so the callee
    // has to judge them.
    if (services) services->CallGiantWheelSync(*static_cast<const cGiantWheelSyncBroadcastEvent*>(event));
}

void GateHackSyncHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cGateHackSyncBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    // Passed on in the same way as the giant wheel's sync: type and services are tested here, the
    // contents are not.
    if (services) services->CallGateHackSync(*static_cast<const cGateHackSyncBroadcastEvent*>(event));
}

void GunshipDestroyGeoHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cGunshipDestroyGeoBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* gunship = static_cast<const cGunshipDestroyGeoBroadcastEvent*>(event);
    // Gated by an active battle and not by a running minigame, so BATTLE_GUNSHIP is compared with
    // battle ids.
    if (!services || !services->IsBattleActive(BATTLE_GUNSHIP)) return;
    // Only the host's gunship blasts, destroys and trails.
    if (!IsSentByHost(owner, *event)) {
        dbLog("GunshipDestroyGeo: an action from user %d, who is not the host; dropped\n", event->GetHeaderUser());
        return;
    }
    // Actions 0 and 1 name a piece of geometry and need the table check. Action 2 carries two
    // points and no index, so it has a check of its own.
    if (gunship->mAction == 0 || gunship->mAction == 1) {
        if (InTable(*services, eStep::GUNSHIP, gunship->mGeoIndex, "GunshipDestroyGeo"))
            Run(owner, eStep::GUNSHIP, Values({gunship->mAction, gunship->mGeoIndex}));
    } else if (gunship->mAction == 2) {
        // The trail's ends come from a peer: ends that are no numbers are dropped.
        const COORD3& a = gunship->mTrailBegin;
        const COORD3& b = gunship->mTrailEnd;
        // isfinite turns away infinities as well as NaN, in any of the six coordinates.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(b.x) ||
            !std::isfinite(b.y) || !std::isfinite(b.z)) {
            dbLog("GunshipDestroyGeo: a trail point is not a number, dropped\n");
            return;
        }
        // Only the action fills a value slot; the trail's ends go in the vector slots, begin
        // first.
        tMinigameStepArgs args = Values({2});
        args.mVectors[0] = gunship->mTrailBegin;
        args.mVectors[1] = gunship->mTrailEnd;
        Run(owner, eStep::GUNSHIP, args);
    }
}

}  // namespace

// The only way to the handlers above, which are private to this file. Each sits in the slot of the
// type that its own IsFor test expects: put in another slot, it would refuse what it is sent.
// Slots 42 and 64 are plain numbers because their two types share one event class. Slots not named
// here are left as they were.
void RegisterMinigameHandlers(tHandlerTable table) {
    table[cMinigameActionBroadcastEvent::TYPE] = MinigameActionHandler;
    table[cMinigamePointsChangeBroadcastEvent::TYPE] = MinigamePointsChangeHandler;
    table[cHamstroBallActionBroadcastEvent::TYPE] = HamstroBallHandler;
    table[cMinigameHatPlacedBroadcastEvent::TYPE] = MinigameHatPlacedHandler;
    table[42] = ZombieTankHoseHandler;
    table[cMinigameTankActionBroadcastEvent::TYPE] = MinigameTankActionHandler;
    table[cMinigameWheelbarrowCollisionArbitrationBroadcastEvent::TYPE] = WheelbarrowCollisionHandler;
    table[cMinigameBountyHunterBroadcastEvent::TYPE] = BountyHunterHandler;
    table[cKCBroadcastEvent::TYPE] = KCHandler;
    table[cDivaMinigameBroadcastEvent::TYPE] = DivaMinigameHandler;
    table[cKCFireworksBroadcastEvent::TYPE] = KCFireworksHandler;
    table[cBossMinigameBroadcastEvent::TYPE] = BossMinigameHandler;
    table[64] = CannonSetActiveHandler;
    table[cShootingGalleryBroadcastEvent::TYPE] = ShootingGalleryHandler;
    table[cPikeBroadcastEvent::TYPE] = PikeHandler;
    table[cLawnmowerBroadcastEvent::TYPE] = LawnmowerHandler;
    table[cMicroGameActivateBroadcastEvent::TYPE] = MicroGameActivateHandler;
    table[cStartTestOfStrengthBroadcastEvent::TYPE] = StartTestOfStrengthHandler;
    table[cHangmanNooseActionBroadcastEvent::TYPE] = HangmanNooseHandler;
    table[cHangmanDisarmBroadcastEvent::TYPE] = HangmanDisarmHandler;
    table[cUltimateFanActionBroadcastEvent::TYPE] = UltimateFanHandler;
    table[cMinigameZombieFactoryCreateBroadcastEvent::TYPE] = ZombieFactoryCreateHandler;
    table[cElkhornBroadcastEvent::TYPE] = ElkhornHandler;
    table[cGiantWheelSyncBroadcastEvent::TYPE] = GiantWheelSyncHandler;
    table[cGateHackSyncBroadcastEvent::TYPE] = GateHackSyncHandler;
    table[cMicrogameActivateConfirmBroadcastEvent::TYPE] = MicrogameActivateConfirmHandler;
    table[cMicrogameAnimBroadcastEvent::TYPE] = MicrogameAnimHandler;
    table[cGunshipDestroyGeoBroadcastEvent::TYPE] = GunshipDestroyGeoHandler;
    table[cMicroGameSetLevelBroadcastEvent::TYPE] = MicroGameSetLevelHandler;
}

}  // namespace broadcasthandlers
