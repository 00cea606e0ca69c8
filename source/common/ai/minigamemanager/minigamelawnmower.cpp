// The lawnmower's rules: the pens and their gates, the bonus round's droppers and the host's choice
// among them, the groups with their flowers, the kills' points and the ring of corpses that fade.
#include "source/common/ai/minigamemanager/minigamelawnmower.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"

namespace {

// The arena that the minigame's methods act on, installed through SetLawnmowerWorld. Nothing here
// deletes it, so whoever installs it must keep it alive while it is set. It may be null, and
// methods fetch it anew and test it before use.
cLawnmowerWorld* gLawnmowerWorld = nullptr;

constexpr const char* WAREHOUSE = "Lawnmower_Warehouse";
constexpr uint32_t DROPPER_PROP_FLAG = 0x80000000u;
constexpr uint32_t BIKE_PROP_FLAG = 0x10000u;
constexpr uint32_t BIKE_HIDDEN_FLAG = 0x100000u;
constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
constexpr uint32_t CONTROLLER_STATE_WAIT = 4;
constexpr int32_t ENTER_VEHICLE = 0;
constexpr int32_t LEAVE_VEHICLE = 1;
constexpr int32_t LEAVE_VEHICLE_DONE = 3;
constexpr int32_t AI_STREAM = 0;
constexpr int32_t RENDER_STREAM = 1;
// Turns a ridden speed into metres a second for TimeToReach: a speed of 36 becomes 10.24.
constexpr float SPEED_TO_METRES = 1024.0f / 3600.0f;
constexpr int32_t FLOWER_EFFECTS[cMiniGameInterface::NUM_PLAYERS] = {135, 136, 137, 138};
constexpr float GROUP_OFFSETS[3] = {-1.5f, -0.5f, 0.5f};

// Takes one draw from the AI stream per call, so adding, dropping or reordering calls shifts the
// later draws too. The 1.0 is added in double, which keeps a large RandMax from overflowing and
// the quotient below one before it is narrowed to float.
float Uniform() { return static_cast<float>(static_cast<double>(Rand(AI_STREAM)) / (double(RandMax(AI_STREAM)) + 1.0)); }

float Clamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

// Height is ignored, so a raised dropper measures the same as a lowered one. The result is
// squared, and the limits compared with it are squared too: NEAR_PLAYER_SQ of 324 means 18 units.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

void SetLawnmowerWorld(cLawnmowerWorld* world) { gLawnmowerWorld = world; }
cLawnmowerWorld* GetLawnmowerWorld() { return gLawnmowerWorld; }

// ---- Lifecycle ----

void cMiniGameLawnmower::Reset() {
    cMiniGameInterface::Reset();
    mStartDelay = 0.0f;
    for (tDropper& dropper : mDroppers) dropper = tDropper{};
    for (tPen& pen : mPens) pen = tPen{};
    // Prop ids use -1 for none because 0 can be a valid id.
    for (int32_t& bike : mBikes) bike = -1;
    mChoiceTimer = 0.0f;
    mBonusRoundStarted = false;
    mDroppersArmed = false;
    for (tCorpse& corpse : mCorpses) corpse = tCorpse{};
    mNextCorpse = 0;
    mFlowerChance = FIRST_FLOWER_CHANCE;
    // The two rotations differ only in their first and last components, so the slerp in UpdatePens
    // swings the gate about a single axis.
    mGateClosed = QUAT(0.324f, 0.0f, 0.0f, 0.952f);
    mGateOpen = QUAT(0.647f, 0.0f, 0.0f, 0.772f);
    mHoldValue = 0.0f;
}

// A missing scene, AI manager or minigame manager counts as not being in the tutorial.
bool cMiniGameLawnmower::IsBikeTutorialMode() const {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->IsBikeTutorialMode();
}

int32_t cMiniGameLawnmower::LocalPlayer() const { return GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0; }

// The slot number is the number in the prop's name, from zombiedropper00 to zombiedropper35, and
// also the index that the events carry. A prop that isn't found leaves -1, and the slot stays in
// the array so that the others keep their numbers.
void cMiniGameLawnmower::FindDroppers() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    for (int32_t i = 0; i < NUM_DROPPERS; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "zombiedropper%02d", i);
        mDroppers[i] = tDropper{};
        mDroppers[i].mProp = world != nullptr ? world->FindProp(GetScene(), name) : -1;
    }
}

// Gate names count from one, so pen 0 owns gate1. The whole pen is cleared here, its start delay
// included, so this has to run before StartPlay hands out the delays.
void cMiniGameLawnmower::FindGates() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    for (int32_t n = 0; n < NUM_PENS; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "gate%d", n + 1);
        mPens[n] = tPen{};
        mPens[n].mGate = world != nullptr ? world->FindProp(GetScene(), name) : -1;
    }
}

void cMiniGameLawnmower::PrepareBikes(bool boardAll) {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr) return;
    cScene* scene = GetScene();
    for (int32_t n = 0; n < NUM_PENS; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "ChainsawBike%d", n + 1);
        mBikes[n] = world->FindProp(scene, name);
        if (mBikes[n] < 0) continue;
        // The bike of an empty seat is hidden but keeps its id in mBikes, so Setup still counts it
        // in its log.
        if (!world->HasPlayer(scene, n)) {
            world->SetPropFlag(scene, mBikes[n], BIKE_HIDDEN_FLAG, true);
            continue;
        }
        world->SetPropFlag(scene, mBikes[n], BIKE_PROP_FLAG, true);
        // ScoreKill picks the flower effect from the same colour index, so a player's bike and his
        // flower pops match.
        world->SetPropColour(scene, mBikes[n], GetColourIndex(GetDisplaySlot(n)));
        // With boardAll set, the tutorial seats every present player on this machine. Otherwise
        // Setup seats just the local one.
        if (boardAll) world->EnterExitVehicle(scene, n, mBikes[n], ENTER_VEHICLE);
    }
}

void cMiniGameLawnmower::Setup() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    cScene* scene = GetScene();
    const bool tutorial = IsBikeTutorialMode();
    // Without an arena, Setup stops before it sets the time limit or looks up a prop.
    if (world == nullptr) {
        dbLog("[Lawnmower] no arena to play in\n");
        return;
    }
    if (!tutorial) world->CreatePopulation(scene, 0, WAREHOUSE, POPULATION);
    mTimeLimit = TIME_LIMIT;
    mMidgameMark = MIDGAME_MARK;
    FindDroppers();
    int32_t droppers = 0;
    for (tDropper& dropper : mDroppers) {
        if (dropper.mProp < 0) continue;
        ++droppers;
        COORD3 at;
        if (world->GetPropPosition(scene, dropper.mProp, &at)) {
            // The raise is relative to where the prop stands, which lifts the dropper out of the
            // way until the bonus round. ResetMiniGameObjects later replaces it with the fixed
            // UP_HEIGHT.
            at.y += STORED_RAISE;
            world->SetPropPosition(scene, dropper.mProp, at);
        }
        world->SetPropFlag(scene, dropper.mProp, DROPPER_PROP_FLAG, false);
        world->SetPropHidden(scene, dropper.mProp, gConfig.hide_droppers_in_bladecycles != 0);
    }
    FindGates();
    int32_t gates = 0;
    for (const tPen& pen : mPens) gates += pen.mGate >= 0 ? 1 : 0;
    // This fills mBikes, so it must come before the local player boards below.
    PrepareBikes(tutorial);
    int32_t bikes = 0;
    for (int32_t bike : mBikes) bikes += bike >= 0 ? 1 : 0;
    const int32_t local = LocalPlayer();
    if (!tutorial && local >= 0 && local < NUM_PENS && mBikes[local] >= 0)
        world->EnterExitVehicle(scene, local, mBikes[local], ENTER_VEHICLE);
    world->PrepareFlowers(scene);
    cAudioManager::Instance().PostEventByName("MinigameDialWelcome");
    cAudioManager::Instance().PostAudioEvent("MinigameGenericHudIntro", "fx_lawnmow", 0);
    mDroppersArmed = false;
    dbLog("[Lawnmower] set up: %d droppers, %d gates, %d bikes\n", droppers, gates, bikes);
}

void cMiniGameLawnmower::StartPlay() {
    mState = STATE_RUNNING;
    const cGameModeGameShow* show = MiniGameShowMode();
    // The game show's bonus of a player is his start delay in whole seconds.
    for (int32_t n = 0; n < NUM_PENS; ++n) {
        // Each pen counts down its own delay, so players with different bonuses leave at different
        // times. With a bonus of 3 the gate starts to open after 2 seconds, when GATE_OPENS_AT is
        // left. Without a game show the delay is 0 and the gate starts on the first update.
        mPens[n].mStartDelay = show != nullptr ? static_cast<float>(show->GetPlayerBonus(n)) : 0.0f;
        mPens[n].mState = GATE_CLOSED;
        mPens[n].mOpening = 0.0f;
    }
    const int32_t local = LocalPlayer();
    mStartDelay = local >= 0 && local < NUM_PENS ? mPens[local].mStartDelay : 0.0f;
    // The hold value is the time left until the local gate starts to open, not the whole delay: a
    // delay of 3 gives 2. UpdatePlay recomputes it by the same rule.
    mHoldValue = mStartDelay > GATE_OPENS_AT ? mStartDelay - GATE_OPENS_AT : 0.0f;
    if (mStartDelay > 0.0f) cController::SetState(CONTROLLER_STATE_WAIT);
}

void cMiniGameLawnmower::Stop() {
    // The state goes idle before the arena is tested, so play ends even when there is no arena.
    mState = STATE_IDLE;
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr) return;
    cScene* scene = GetScene();
    const int32_t local = LocalPlayer();
    // The exit takes two requests, the leaving and then its completion, before the player is put
    // on his feet.
    world->EnterExitVehicle(scene, local, -1, LEAVE_VEHICLE);
    world->EnterExitVehicle(scene, local, -1, LEAVE_VEHICLE_DONE);
    world->StandPlayer(scene, local);
}

void cMiniGameLawnmower::OnRestart() {
    if (cLawnmowerWorld* world = GetLawnmowerWorld()) world->EnterExitVehicle(GetScene(), LocalPlayer(), -1, LEAVE_VEHICLE_DONE);
}

// The bike is looked up again by name, so it is found even if mBikes never held it. Indexing
// mBikes by player relies on NUM_PLAYERS being no larger than NUM_PENS.
void cMiniGameLawnmower::RemovePlayer(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    cMiniGameInterface::RemovePlayer(player);
    cLawnmowerWorld* world = GetLawnmowerWorld();
    char name[32];
    std::snprintf(name, sizeof(name), "ChainsawBike%d", player + 1);
    const int32_t bike = world != nullptr ? world->FindProp(GetScene(), name) : -1;
    mBikes[player] = -1;
    // A bike of 0 or more can only have come from the arena's lookup, so world is not null here.
    if (bike >= 0) world->RemoveProp(GetScene(), bike);
}

void cMiniGameLawnmower::SetBikesVisible(bool visible) {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr) return;
    for (int32_t n = 0; n < NUM_PENS; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "ChainsawBike%d", n + 1);
        // The name lookup covers a call made before PrepareBikes has filled mBikes. The flag set
        // below means hidden, hence the inverted argument.
        const int32_t bike = mBikes[n] >= 0 ? mBikes[n] : world->FindProp(GetScene(), name);
        if (bike >= 0) world->SetPropFlag(GetScene(), bike, BIKE_HIDDEN_FLAG, !visible);
    }
}

void cMiniGameLawnmower::ResetMiniGameObjects() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr) return;
    for (tDropper& dropper : mDroppers) {
        if (dropper.mProp < 0) continue;
        COORD3 at;
        if (world->GetPropPosition(GetScene(), dropper.mProp, &at)) {
            // Only the height changes; x and z keep the values just read. The height is absolute,
            // so repeated calls leave the dropper in the same place.
            at.y = UP_HEIGHT;
            world->SetPropPosition(GetScene(), dropper.mProp, at);
        }
        // The droppers are shown here even if the config setting hid them during Setup.
        world->SetPropHidden(GetScene(), dropper.mProp, false);
    }
    mDroppersArmed = true;
}

// ---- Hits and kills ----

bool cMiniGameLawnmower::OnHit(tHitInfo& hit) {
    // Any damaging hit with an attacker is raised to KILL_DAMAGE, however weak it was. A hit
    // without an attacker, or one with no damage, keeps its value.
    if (hit.mAttacker != nullptr && hit.mDamage > 0.0f) hit.mDamage = KILL_DAMAGE;
    return false;
}

int32_t cMiniGameLawnmower::AdjustKillPoints(int32_t, int32_t points) { return points; }

// Slots are filled in turn, so the next slot holds the oldest entry still in the ring.
// UpdateCorpses empties slots without moving mNextCorpse. After slot 99 the index wraps to 0.
void cMiniGameLawnmower::AddCorpse(int32_t zombie) {
    tCorpse& slot = mCorpses[mNextCorpse];
    // The ring is full: the oldest corpse goes at once.
    if (slot.mZombie >= 0 && slot.mZombie != zombie) {
        if (cLawnmowerWorld* world = GetLawnmowerWorld()) world->FadeOut(GetScene(), slot.mZombie);
    }
    slot.mZombie = zombie;
    slot.mFade = CORPSE_SECONDS;
    mNextCorpse = (mNextCorpse + 1) % NUM_CORPSES;
}

// The corpse is recorded before the killer is tested, so a zombie that dies without a killer still
// fades but scores nothing. Kills after the time is up do neither, because the state is no longer
// running.
void cMiniGameLawnmower::OnZombieKilled(cGameActor* killer, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) {
    if (mState != STATE_RUNNING || zombie == nullptr) return;
    const int32_t index = zombie->GetZombieIndex();
    AddCorpse(index);
    if (killer == nullptr) return;
    ScoreKill(killer->GetPlayerIndex(), index);
}

void cMiniGameLawnmower::ScoreKill(int32_t killer, int32_t zombie) {
    if (killer < 0 || killer >= NUM_PLAYERS) return;
    cLawnmowerWorld* world = GetLawnmowerWorld();
    const int32_t flower = world != nullptr ? world->FindFlower(GetScene(), zombie) : -1;
    int32_t points = ZOMBIE_POINTS;
    if (flower >= 0) {
        // The flower's points replace the zombie's, so the kill is worth 500 and not 520.
        points = FLOWER_POINTS;
        world->PopFlower(GetScene(), flower, FLOWER_EFFECTS[GetColourIndex(GetDisplaySlot(killer)) & 3]);
    }
    // The flower has already popped by this point, so the effect shows on machines that don't
    // score the kill. Scoring just the local player keeps a kill from being counted once per
    // machine; in the tutorial the host scores for everyone.
    const bool scoresHere = killer == LocalPlayer() || (IsBikeTutorialMode() && IsHostOrOffline());
    if (!scoresHere) return;
    points = AdjustKillPoints(killer, points);
    // AddPoints takes the new total and then the gain: a flower at a score of 40 passes 540 and
    // 500.
    AddPoints(killer, GetScore(killer) + points, points);
}

// ---- The frame ----

float cMiniGameLawnmower::DropHeight(float t) { return UP_HEIGHT - DROP_DEPTH * Clamp01((DROP_SECONDS - t) * 4.0f); }

// The timer starts at RISE_SECONDS, 0.4, but the climb spans the last 0.25 seconds. Until then the
// clamp gives 0 and the dropper rests at -4.5; at t = 0.125 it is at -0.25, and at 0 it is back at
// 4.
float cMiniGameLawnmower::RiseHeight(float t) {
    return UP_HEIGHT - DROP_DEPTH * (1.0f - Clamp01((DROP_SECONDS - t) * 4.0f));
}

void cMiniGameLawnmower::UpdateCorpses() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    const float step = GetClockStep();
    for (tCorpse& corpse : mCorpses) {
        if (corpse.mZombie < 0) continue;
        // The index may no longer name a corpse, so the slot is freed without a fade. Fading it
        // anyway could hit whatever zombie has that index now.
        if (world == nullptr || !world->IsCorpse(GetScene(), corpse.mZombie)) {
            corpse = tCorpse{};
            continue;
        }
        corpse.mFade -= step;
        if (corpse.mFade <= 0.0f) {
            world->FadeOut(GetScene(), corpse.mZombie);
            corpse = tCorpse{};
        }
    }
}

void cMiniGameLawnmower::UpdatePens() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    const float step = GetClockStep();
    for (int32_t n = 0; n < NUM_PENS; ++n) {
        tPen& pen = mPens[n];
        switch (pen.mState) {
            case GATE_CLOSED:
                // The gates of all pens are timed on this machine from the delays StartPlay
                // stored, without an event.
                pen.mStartDelay -= step;
                if (pen.mStartDelay <= GATE_OPENS_AT) {
                    pen.mState = GATE_OPENING;
                    pen.mOpening = GATE_SECONDS;
                    dbLog("[Lawnmower] pen %d opens\n", n + 1);
                }
                break;
            case GATE_OPENING: {
                pen.mOpening -= step;
                // The factor 5 is 1 / GATE_SECONDS: with 0.1 seconds left the blend is 0.5. The
                // clamp stops a long frame from turning the gate past its open rotation.
                const float blend = Clamp01((GATE_SECONDS - pen.mOpening) * 5.0f);
                if (world != nullptr && pen.mGate >= 0)
                    world->SetPropRotation(GetScene(), pen.mGate, QUAT::Slerp(mGateClosed, mGateOpen, blend));
                // The state changes after the rotation is set, so the last step leaves the gate
                // fully open. A pen without a gate prop runs through the same states.
                if (blend >= 1.0f) pen.mState = GATE_OPEN;
                break;
            }
            default: break;
        }
    }
}

void cMiniGameLawnmower::UpdateDroppers() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    cScene* scene = GetScene();
    const float step = GetClockStep();
    for (int32_t i = 0; i < NUM_DROPPERS; ++i) {
        tDropper& dropper = mDroppers[i];
        // The count stops once it falls below zero, and ChooseDropper reads a negative value as
        // ready. A cooldown of exactly 0 still blocks the dropper for one more frame.
        if (dropper.mCooldown >= 0.0f) dropper.mCooldown -= step;
        COORD3 at;
        const bool placed = world != nullptr && dropper.mProp >= 0 && world->GetPropPosition(scene, dropper.mProp, &at);
        // Moves the dropper vertically, reusing the x and z read this frame. Without a prop or a
        // position it does nothing, while the timers and states go on.
        const auto place = [&](float height) {
            if (!placed) return;
            at.y = height;
            world->SetPropPosition(scene, dropper.mProp, at);
        };
        switch (dropper.mState) {
            case DROPPER_GOING_DOWN:
                dropper.mTimer -= step;
                if (dropper.mTimer > 0.0f) {
                    place(DropHeight(dropper.mTimer));
                    break;
                }
                dropper.mState = DROPPER_DOWN;
                dropper.mTimer = DOWN_SECONDS;
                // The exact bottom height is set here because the timer may have passed zero
                // between two frames.
                place(DOWN_HEIGHT);
                cAudioManager::Instance().PostEventByName("MinigameLawnmowBonusZombieSetter");
                // The group isn't made here. CreateGroup runs when this event reaches
                // OnLawnmowerEvent, and only the host sends it, so one landing doesn't ask for
                // several groups.
                if (IsHostOrOffline()) SendEvent(EVENT_DROPPER_DOWN, i);
                break;
            case DROPPER_DOWN:
                dropper.mTimer -= step;
                if (dropper.mTimer <= 0.0f) {
                    dropper.mState = DROPPER_GOING_UP;
                    dropper.mTimer = RISE_SECONDS;
                }
                break;
            case DROPPER_GOING_UP:
                dropper.mTimer -= step;
                if (dropper.mTimer > 0.0f) {
                    place(RiseHeight(dropper.mTimer));
                    break;
                }
                dropper.mState = DROPPER_UP;
                dropper.mTimer = -1.0f;
                place(UP_HEIGHT);
                break;
            default: break;
        }
    }
}

void cMiniGameLawnmower::UpdatePlay() {
    // Corpses are updated ahead of the state test, so those already in the ring go on fading after
    // play has ended.
    UpdateCorpses();
    // Gates and droppers keep moving once the time is up, so a dropper on its way finishes its
    // trip. LowerDropper refuses to start new ones in that state.
    if (mState != STATE_RUNNING && mState != STATE_TIME_UP) return;
    UpdatePens();
    UpdateDroppers();
    // This counts down in step with the local pen's own delay, so a longer delay ends, and the
    // controls return, in the same update in which that gate starts to open.
    if (mStartDelay > GATE_OPENS_AT) {
        mStartDelay -= GetClockStep();
        if (mStartDelay <= GATE_OPENS_AT) cController::SetState(CONTROLLER_STATE_PLAY);
    }
    mHoldValue = mStartDelay > GATE_OPENS_AT ? mStartDelay - GATE_OPENS_AT : 0.0f;
    if (IsHostOrOffline()) {
        if (mMidgameSent) {
            // The timer starts at 0, so the first choice comes on the host's first update with the
            // midgame flag set. That is before the droppers are lowered from storage further down,
            // which does no harm because the choice looks at x and z.
            mChoiceTimer -= GetClockStep();
            if (mChoiceTimer <= 0.0f) {
                // The full period is restored even when no dropper qualifies, so the next try is
                // 0.4 seconds later and not on the next frame.
                mChoiceTimer = CHOICE_PERIOD;
                const int32_t chosen = ChooseDropper();
                if (chosen >= 0) SendEvent(EVENT_LOWER_DROPPER, chosen);
            }
        } else {
            cLawnmowerWorld* world = GetLawnmowerWorld();
            // The arena is nearly empty: the midgame comes early, each frame until its flag arrives.
            if (world != nullptr && world->CountZombies(GetScene()) < EARLY_MIDGAME_ZOMBIES) {
                cMinigameActionBroadcastEvent midgame;
                midgame.mAction = 4;
                midgame.mMinigame = mKind;
                BroadcastMiniGameEvent(GetScene(), midgame, BROADCAST_NORMAL, __FILE__, __LINE__);
            }
        }
    }
    // This lies outside the host's branch, so each machine starts its own bonus round when it sees
    // the midgame flag. mBonusRoundStarted keeps the sound and the reset from repeating every
    // frame.
    if (mMidgameSent && !mBonusRoundStarted) {
        cAudioManager::Instance().PostAudioEvent("MinigameBonusRound", "minigameGameType", 1);
        ResetMiniGameObjects();
        mBonusRoundStarted = true;
        dbLog("[Lawnmower] the bonus round starts\n");
    }
}

// ---- The droppers ----

float cMiniGameLawnmower::TimeToReach(int32_t player, const COORD3& point) const {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    COORD3 at;
    float heading = 0.0f;
    if (world == nullptr || !world->GetPlayer(GetScene(), player, &at, &heading)) return NO_REACH_SECONDS;
    const float distanceSq = HorizontalDistanceSq(at, point);
    // A point within about 2.2 units counts as reached whatever the speed or heading, so this
    // comes before the vehicle is looked up.
    if (distanceSq <= AT_PLAYER_SQ) return 0.0f;
    float speed = 0.0f;
    if (!world->GetRiddenSpeed(GetScene(), player, &speed)) return NO_REACH_SECONDS;
    // Ahead: within 90 degrees either side of the heading (the heading's forward is +z turned by it).
    const float dx = point.x - at.x, dz = point.z - at.z;
    // This is the sign of the dot product of the offset and the forward direction. At heading 0
    // the forward is +z, so a point with a positive dz is ahead.
    const bool ahead = dx * std::sin(heading) + dz * std::cos(heading) >= 0.0f;
    // A standing or reversing bike reaches nothing in time.
    const float metres = speed * SPEED_TO_METRES;
    if (!ahead || !(metres > 0.0f)) return NO_REACH_SECONDS;
    // At a speed of 36, or 10.24 metres a second, a point 20 metres ahead takes about 1.95
    // seconds, just inside REACH_SECONDS.
    return std::sqrt(distanceSq) / metres;
}

// Among the raised, cooled-down droppers it takes the one whose nearest player is farthest away,
// leaving out those a player is close to or could reach soon and those that are crowded. If the
// nearest players are 20 and 30 units away, 400 and 900 are compared and the second dropper wins.
int32_t cMiniGameLawnmower::ChooseDropper() {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr) return -1;
    cScene* scene = GetScene();
    int32_t best = -1;
    float bestDistanceSq = -1.0f;
    for (int32_t i = 0; i < NUM_DROPPERS; ++i) {
        const tDropper& dropper = mDroppers[i];
        COORD3 at;
        if (dropper.mProp < 0 || dropper.mState != DROPPER_UP || dropper.mCooldown >= 0.0f ||
            !world->GetPropPosition(scene, dropper.mProp, &at))
            continue;
        // The value -1 means that no player has been measured yet; real squared distances are
        // never negative.
        float nearestSq = -1.0f;
        bool reachable = false;
        for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
            COORD3 player;
            float heading = 0.0f;
            if (!world->GetPlayer(scene, p, &player, &heading)) continue;
            const float distanceSq = HorizontalDistanceSq(player, at);
            if (nearestSq < 0.0f || distanceSq < nearestSq) nearestSq = distanceSq;
            if (TimeToReach(p, at) <= REACH_SECONDS) reachable = true;
        }
        if (reachable || (nearestSq >= 0.0f && nearestSq <= NEAR_PLAYER_SQ)) continue;
        // The limit equals the size of one group, so a dropper with nine zombies still standing
        // close by gets no more.
        if (world->CountZombiesNear(scene, at, CROWD_RANGE) >= CROWDED_DROPPER) continue;
        // With no players nearestSq stays -1, which doesn't beat the initial -1, so nothing is
        // chosen. On a tie the lower index is kept.
        if (nearestSq > bestDistanceSq) {
            bestDistanceSq = nearestSq;
            best = i;
        }
    }
    return best;
}

void cMiniGameLawnmower::SendEvent(int32_t kind, int32_t index) {
    cLawnmowerBroadcastEvent event;
    event.mType = kind;
    // The random states are read at the moment of sending and travel with the index, since
    // CreateGroup's placing and flowers depend on the draws that follow.
    event.mAIRandomizerSeed = static_cast<int32_t>(GetRandState(AI_STREAM));
    event.mRenderRandomizerSeed = static_cast<int32_t>(GetRandState(RENDER_STREAM));
    event.mIndex = index;
    BroadcastMiniGameEvent(GetScene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cMiniGameLawnmower::OnLawnmowerEvent(int32_t kind, int32_t index) {
    // The index is tested before the kind, so both handlers get a valid dropper. Other kinds,
    // EVENT_JOIN among them, fall through with no effect.
    if (index < 0 || index >= NUM_DROPPERS) return;
    if (kind == EVENT_DROPPER_DOWN) CreateGroup(index);
    if (kind == EVENT_LOWER_DROPPER) LowerDropper(index);
}

void cMiniGameLawnmower::LowerDropper(int32_t index) {
    if (mState == STATE_TIME_UP || mState == STATE_FINISHED || index < 0 || index >= NUM_DROPPERS) return;
    tDropper& dropper = mDroppers[index];
    // A dropper already on its way ignores the request, so a repeated event can't restart its drop
    // or its cooldown.
    if (dropper.mState != DROPPER_UP) return;
    dropper.mState = DROPPER_GOING_DOWN;
    dropper.mTimer = DROP_SECONDS;
    // The cooldown counts from the start of the descent. The trip down and up takes about 0.75
    // seconds, so the dropper then waits raised for some 14 more before it can be chosen again.
    dropper.mCooldown = DROPPER_COOLDOWN;
}

void cMiniGameLawnmower::CreateGroup(int32_t index) {
    cLawnmowerWorld* world = GetLawnmowerWorld();
    if (world == nullptr || index < 0 || index >= NUM_DROPPERS) return;
    cScene* scene = GetScene();
    COORD3 centre(0.0f, 0.0f, 0.0f);
    // Without a prop the group forms around the origin. Only x and z of the position are used,
    // since the zombies stand at the fixed GROUP_HEIGHT.
    if (mDroppers[index].mProp >= 0) world->GetPropPosition(scene, mDroppers[index].mProp, &centre);
    const bool flowerGroup = Uniform() < FLOWER_GROUP_CHANCE;
    const bool tutorial = IsBikeTutorialMode();
    // The draws alone decide the flowers, so every machine gives the same zombies theirs.
    int32_t made = 0, flowers = 0, attached = 0;
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            COORD3 at(centre.x + GROUP_OFFSETS[column], GROUP_HEIGHT, centre.z + GROUP_OFFSETS[row]);
            // The shift lies between -0.3 and 0.3; a draw of 0.75 gives 0.15. Grid places are 1
            // apart, so neighbours keep at least 0.4 between them along that axis. The order x, z,
            // heading must stay the same on every machine.
            at.x += -GROUP_JITTER + 2.0f * GROUP_JITTER * Uniform();
            at.z += -GROUP_JITTER + 2.0f * GROUP_JITTER * Uniform();
            const float heading = TWO_PI * Uniform();
            int32_t body = PickZombieBodyType();
            // The swap comes after the pick, so the pick itself is the same in and out of the
            // tutorial.
            if (body == 15 && tutorial) body = 2;
            const int32_t zombie = world->CreateZombie(scene, at, heading, body);
            if (zombie >= 0) ++made;
            // Once the cap is reached, or in a group without flowers, the flower draw is skipped.
            // The test must not look at whether the zombie was made, or a failure on one machine
            // would change how many draws it takes.
            if (!flowerGroup || flowers >= MAX_FLOWERS) continue;
            if (Uniform() < mFlowerChance) {
                // Each flower makes the next less likely and each miss makes it more likely: from
                // 0.5 a flower leads to 0.4 and a miss to 0.6. The chance carries over from one
                // group to the next until Reset.
                mFlowerChance = mFlowerChance - FLOWER_CHANCE_STEP < 0.0f ? 0.0f : mFlowerChance - FLOWER_CHANCE_STEP;
                // The flower is counted even if the zombie wasn't made, which keeps the cap in
                // step with the draws. The separate count of attached flowers serves the notice
                // and the log below.
                ++flowers;
                if (zombie >= 0 && world->AttachFlower(scene, zombie)) ++attached;
            } else {
                mFlowerChance = mFlowerChance + FLOWER_CHANCE_STEP > 1.0f ? 1.0f : mFlowerChance + FLOWER_CHANCE_STEP;
            }
        }
    }
    if (attached > 0) world->TellFlowerGroup(scene);
    dbLog("[Lawnmower] dropper %d sets down %d zombies, %d flowers\n", index, made, attached);
}
