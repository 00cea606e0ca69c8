// The tank's rules: the statues the host opens and closes, the droppers it sends down away from the players
// and the groups every machine makes from the transmitted random-stream states, the local player's hits on
// open statues, the bounces of tanks that ram each other, and the tank's camera and zombie ranges.
#include "source/common/ai/minigamemanager/minigametank.h"

#include <cfloat>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Plays the tank game by keeping decisions apart from their effects. The host, or a machine
// playing offline, picks statues and droppers in StartIntro and UpdatePlay and broadcasts each
// pick through SendStatue or SendDropper. OnStatueAction, OnDropperDown and OnDropperGroup are the
// steps that carry a pick out. Each machine moves its droppers by its own clock and scores only
// its own player's hits. Setup has to come before play, since it finds the local player's shooter
// and saves the zombie ranges that Cleanup puts back.
cTankWorld* gTankWorld = nullptr;

constexpr const char* WAREHOUSE = "hamstro_warehouse";
constexpr int32_t STATUE_STREAM = 3;
constexpr int32_t AI_STREAM = 0;
constexpr int32_t RENDER_STREAM = 1;
constexpr uint32_t PHYSICS_FLAG_MINIGAME = 0x400;
constexpr uint32_t PROP_FLAG_STATUE = 0x10000;
constexpr uint32_t PROP_FLAG_DROPPER_HIDDEN = 0x80000000u;
constexpr int32_t TEXTURE_OPEN = 1;
constexpr int32_t TEXTURE_CLOSED = 0;
constexpr int32_t ANIMATION_MODE_FORWARD = 0;
constexpr int32_t ANIMATION_MODE_BACK = 1;
constexpr float STATUE_MIN_SECONDS = 8.0f;
constexpr float STATUE_EXTRA_SECONDS = 4.0f;
// Compared with a squared distance, so a player within about 2.24 counts as already there.
constexpr float NEAR_SQ = 5.0f;
constexpr float FAR_SECONDS = 8.0f;
constexpr float KMH_TO_SPEED = 1024.0f / 3600.0f;
constexpr float MIN_SECONDS_AWAY = 2.0f;
// Squared too: the nearest player has to be more than 8 away from a dropper.
constexpr float MIN_DISTANCE_SQ = 64.0f;
constexpr float CROWD_RANGE = 3.0f;
constexpr float GROUP_SPACING = 2.0f;
constexpr float GROUP_FIRST_OFFSET = -3.0f;
constexpr float GROUP_HEIGHT = -2.3f;
constexpr float FULL_TURN = 6.2831853f;
constexpr float BOUNCE_UP = 150.0f;
constexpr float BOUNCE_APART = 1000.0f;

// A uniform draw in [0, 1) of the stream.
float Unit(int32_t stream) {
    // The 1 is added as a double, so it cannot wrap round even if the stream's maximum is the
    // largest value of its integer type.
    return static_cast<float>(static_cast<double>(Rand(stream)) / (static_cast<double>(RandMax(stream)) + 1.0));
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Height is left out, so how far a dropper has come down does not change its distance to a player.
// The result is squared and has to be compared with squared limits.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Guards the choices that must be made once for the whole session; the other machines act only on
// what is broadcast.
bool Decides() { return IsHostOrOffline(); }

}  // namespace

void SetTankWorld(cTankWorld* world) { gTankWorld = world; }
cTankWorld* GetTankWorld() { return gTankWorld; }

// ---- Lifecycle ----

void cMiniGameTank::Reset() {
    cMiniGameInterface::Reset();
    mLocalShooter = nullptr;
    for (tStatue& statue : mStatues) statue = tStatue{};
    for (tDropper& dropper : mDroppers) dropper = tDropper{};
    // Starts at a full period, so the first dropper is chosen one period into play and not on its
    // first frame.
    mDropperChoiceTimer = DROPPER_CHOICE_PERIOD;
    for (float& cooldown : mCollisionCooldowns) cooldown = 0.0f;
}

void cMiniGameTank::Setup() {
    cTankWorld* world = GetTankWorld();
    if (world == nullptr) {
        dbLog("[Tank] no arena to play in\n");
        return;
    }
    cScene* scene = GetScene();
    world->CreateZombies(scene, WAREHOUSE, POPULATION);
    int32_t statues = 0, droppers = 0, tanks = 0;
    mNumCorners = 0;
    for (int32_t i = 0; i < NUM_STATUES; ++i) {
        for (cTankWorld::ePart part : {cTankWorld::PART_STATUE, cTankWorld::PART_STATUE_BODY}) {
            if (!world->HasProp(scene, part, i)) continue;
            world->SetPhysicsFlag(scene, part, i, PHYSICS_FLAG_MINIGAME);
            if (part == cTankWorld::PART_STATUE) {
                world->SetPropFlag(scene, part, i, PROP_FLAG_STATUE, true);
                ++statues;
            }
        }
        mStatues[i] = tStatue{};
        // The game-show player aims at the statues.
        COORD3 at;
        // Only positions that were found are stored, so the corners stay packed and a corner's
        // index need not be its statue's.
        if (world->GetPosition(scene, cTankWorld::PART_STATUE, i, &at)) mCorners[mNumCorners++] = at;
    }
    for (int32_t d = 0; d < NUM_DROPPERS; ++d) {
        if (!world->HasProp(scene, cTankWorld::PART_DROPPER, d)) continue;
        world->SetPhysicsFlag(scene, cTankWorld::PART_DROPPER, d, PHYSICS_FLAG_MINIGAME);
        ++droppers;
    }
    const int32_t local = LocalPlayer();
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        // Tanks go by display slot, while GetPlayer and BoardTank take the player index. Mixing
        // the two up would paint or board another player's tank.
        const int32_t slot = GetDisplaySlot(player);
        if (!world->HasProp(scene, cTankWorld::PART_TANK, slot)) continue;
        ++tanks;
        world->LoadTextureSet(scene, cTankWorld::PART_TANK, slot, GetColourIndex(slot));
        tTankPlayer seen;
        // A tank with no player keeps its colours but is neither animated nor boarded.
        if (!world->GetPlayer(scene, player, &seen)) continue;
        world->PlayAnimation(scene, cTankWorld::PART_TANK, slot, 1, ANIMATION_MODE_FORWARD);
        if (player != local) continue;
        // OnPropStruck compares against this shooter. While it is null, no hit on a statue scores.
        mLocalShooter = world->TankShooter(scene, slot);
        world->BoardTank(scene, player, slot);
    }
    if (cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr) camera->SetMinigameCamera(TYPE);
    // The old ranges are read before they are overwritten, since Cleanup has nowhere else to get
    // them from.
    for (int32_t which = 0; which < 2; ++which) {
        mSavedZombieRanges[which] = world->GetZombieRange(which);
        world->SetZombieRange(which, ZOMBIE_RANGE);
    }
    mZombieRangesSaved = true;
    dbLog("[Tank] set up: %d statues, %d droppers, %d tanks\n", statues, droppers, tanks);
}

void cMiniGameTank::Cleanup() {
    cTankWorld* world = GetTankWorld();
    // The flag makes a second Cleanup do nothing, and keeps one that follows a Setup without a
    // world from writing ranges that were never read.
    if (world == nullptr || !mZombieRangesSaved) return;
    for (int32_t which = 0; which < 2; ++which) world->SetZombieRange(which, mSavedZombieRanges[which]);
    mZombieRangesSaved = false;
}

void cMiniGameTank::StartIntro() {
    if (mState == STATE_INTRO) return;
    mState = STATE_INTRO;
    cTankWorld* world = GetTankWorld();
    if (world == nullptr) return;
    for (int32_t d = 0; d < NUM_DROPPERS; ++d)
        world->SetPropFlag(GetScene(), cTankWorld::PART_DROPPER, d, PROP_FLAG_DROPPER_HIDDEN, false);
    if (!Decides()) return;
    // The first statue is kept out of the second draw even before its opening comes back.
    const int32_t first = DrawStatue(-1);
    // An old statue of -1 means that none closes, so the two sends leave two statues open to begin
    // with.
    SendStatue(first, -1);
    SendStatue(DrawStatue(first), -1);
}

void cMiniGameTank::Stop() {
    mState = STATE_IDLE;
    cTankWorld* world = GetTankWorld();
    if (world == nullptr) return;
    world->SetZombieMinigameFlag(GetScene());
    world->LeaveTank(GetScene(), LocalPlayer());
}

void cMiniGameTank::RemovePlayer(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    cMiniGameInterface::RemovePlayer(player);
    // The base class is told first; then the tank is taken out by the player's display slot.
    if (cTankWorld* world = GetTankWorld()) world->RemoveProp(GetScene(), cTankWorld::PART_TANK, GetDisplaySlot(player));
}

void cMiniGameTank::OnZombieCreated(cZombieInfo* zombie) {
    cTankWorld* world = GetTankWorld();
    if (world != nullptr && zombie != nullptr) world->HoldZombie(GetScene(), zombie);
}

// ---- The frame ----

void cMiniGameTank::UpdatePlay() {
    const float dt = GetClockStep();
    // Runs ahead of the choice, so a dropper whose cooldown ends in this frame can be chosen in
    // the same frame.
    UpdateDroppers(dt);
    if (Decides()) {
        mDropperChoiceTimer -= dt;
        if (mDropperChoiceTimer <= 0.0f) {
            // Adding the period, not setting it, carries the overrun into the next wait: a timer
            // at -0.01 waits 0.01 less, and the choices do not drift with the frame rate.
            mDropperChoiceTimer += DROPPER_CHOICE_PERIOD;
            const int32_t chosen = ChooseDropper();
            if (chosen >= 0) SendDropper(ACTION_DROPPER_DOWN, chosen);
        }
        UpdateStatues(dt);
    }
    for (float& cooldown : mCollisionCooldowns)
        if (cooldown > 0.0f) cooldown -= dt;
}

void cMiniGameTank::UpdateDroppers(float dt) {
    for (int32_t d = 0; d < NUM_DROPPERS; ++d) {
        tDropper& dropper = mDroppers[d];
        // Counts until it falls below zero and then rests there. ChooseDropper asks only whether
        // it is above zero.
        if (dropper.mCooldown >= 0.0f) dropper.mCooldown -= dt;
        switch (dropper.mState) {
            case DROPPER_GOING_DOWN:
                dropper.mTimer -= dt;
                if (dropper.mTimer > 0.0f) {
                    // The factor 4 packs the whole travel into the first 0.25 of the fall time.
                    // After 0.125 the dropper is halfway, and from 0.25 on it waits at full travel
                    // until the timer runs out.
                    SetDropperHeight(d, DROPPER_TOP - DROPPER_TRAVEL * Clamp01((DROPPER_FALL_SECONDS - dropper.mTimer) * 4.0f));
                    break;
                }
                dropper.mState = DROPPER_DOWN;
                dropper.mTimer = DROPPER_DOWN_SECONDS;
                SetDropperHeight(d, DROPPER_BOTTOM);
                cAudioManager::Instance().PostEventByName("MinigameLawnmowBonusZombieSetter");
                // Each machine gets here by its own clock, but only the deciding one asks for the
                // group. Without this test every machine would send one and the zombies would be
                // made several times over.
                if (Decides()) SendDropper(ACTION_GROUP, d);
                break;
            case DROPPER_DOWN:
                dropper.mTimer -= dt;
                if (dropper.mTimer > 0.0f) break;
                dropper.mState = DROPPER_GOING_UP;
                dropper.mTimer = DROPPER_RISE_SECONDS;
                break;
            case DROPPER_GOING_UP:
                dropper.mTimer -= dt;
                if (dropper.mTimer > 0.0f) {
                    SetDropperHeight(d, DROPPER_TOP - DROPPER_TRAVEL * (1.0f - Clamp01((DROPPER_FALL_SECONDS - dropper.mTimer) * 4.0f)));
                    break;
                }
                SetDropperHeight(d, DROPPER_TOP);
                dropper.mState = DROPPER_UP;
                dropper.mTimer = -1.0f;
                break;
            default: break;
        }
    }
}

void cMiniGameTank::UpdateStatues(float dt) {
    for (int32_t i = 0; i < NUM_STATUES; ++i) {
        tStatue& statue = mStatues[i];
        if (!statue.mOpen) {
            // Called each frame, but SetStatueTexture loads nothing while the set is unchanged.
            SetStatueTexture(i, TEXTURE_CLOSED);
            continue;
        }
        SetStatueTexture(i, TEXTURE_OPEN);
        statue.mTimeLeft -= dt;
        if (statue.mTimeLeft > 0.0f) continue;
        const int32_t next = DrawStatue(i);
        // With no closed statue to take over, this one stays open past its time and tries again
        // next frame.
        if (next < 0) continue;
        SendStatue(next, i);
        // At most one statue changes a frame.
        return;
    }
}

int32_t cMiniGameTank::CountOpenStatues() const {
    int32_t open = 0;
    for (const tStatue& statue : mStatues) open += statue.mOpen ? 1 : 0;
    return open;
}

// Draws again until it hits a closed statue other than the excluded one; -1 excludes none. With
// statues 0 and 2 open and 0 excluded, draws of 0 and 2 are thrown away and a 1 is returned. The
// result is -1 when nothing can be drawn, which callers have to expect.
int32_t cMiniGameTank::DrawStatue(int32_t excluded) {
    bool any = false;
    for (int32_t i = 0; i < NUM_STATUES; ++i) any = any || (i != excluded && !mStatues[i].mOpen);
    // With every other statue open no draw could end.
    if (!any) return -1;
    int32_t drawn = static_cast<int32_t>(Rand(STATUE_STREAM) % NUM_STATUES);
    while (drawn == excluded || mStatues[drawn].mOpen) drawn = static_cast<int32_t>(Rand(STATUE_STREAM) % NUM_STATUES);
    return drawn;
}

void cMiniGameTank::SendStatue(int32_t newStatue, int32_t oldStatue) {
    // Takes the -1 of a failed DrawStatue, so callers can pass a draw on unchecked. Nothing is
    // sent then, and the old statue is not closed either.
    if (newStatue < 0) return;
    cMinigameTankActionBroadcastEvent event;
    event.Set(newStatue, oldStatue);
    BroadcastMiniGameEvent(GetScene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cMiniGameTank::SendDropper(int32_t action, int32_t dropper) {
    cMinigameTankActionBroadcastEvent event;
    // The states are read at the moment of sending and travel with the event, so that the group
    // can be drawn from the same numbers on each machine.
    const int32_t aiSeed = static_cast<int32_t>(GetRandState(AI_STREAM));
    const int32_t renderSeed = static_cast<int32_t>(GetRandState(RENDER_STREAM));
    if (action == ACTION_DROPPER_DOWN)
        event.SetKind1(aiSeed, renderSeed, dropper);
    else
        event.SetKind2(aiSeed, renderSeed, dropper);
    BroadcastMiniGameEvent(GetScene(), event, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cMiniGameTank::SetStatueTexture(int32_t statue, int32_t set) {
    tStatue& record = mStatues[statue];
    // Spares the load when the set is already shown, which matters because UpdateStatues asks for
    // it every frame.
    if (record.mTextureSet == set) return;
    record.mTextureSet = set;
    cTankWorld* world = GetTankWorld();
    if (world == nullptr) return;
    for (cTankWorld::ePart part : {cTankWorld::PART_STATUE, cTankWorld::PART_STATUE_BODY})
        world->LoadTextureSet(GetScene(), part, statue, set);
}

void cMiniGameTank::SetDropperHeight(int32_t dropper, float height) {
    if (cTankWorld* world = GetTankWorld()) world->SetHeight(GetScene(), cTankWorld::PART_DROPPER, dropper, height);
}

// ---- The dropper choice ----

float cMiniGameTank::TimeToReach(const tTankPlayer& player, const COORD3& point) {
    const float distanceSq = HorizontalDistanceSq(player.mPosition, point);
    if (distanceSq <= NEAR_SQ) return 0.0f;
    const float dx = point.x - player.mPosition.x, dz = point.z - player.mPosition.z;
    const bool ahead = dx * player.mForward.x + dz * player.mForward.z > 0.0f;
    // A vehicle standing still or backing gives no time: the player is taken to be far.
    if (!ahead || player.mVehicleSpeed <= 0.0f) return FAR_SECONDS;
    // A speed of 36 becomes 10.24 a second, so a point 20.48 ahead is 2 seconds away. The speed is
    // above zero here, which the test before has made sure of.
    return std::sqrt(distanceSq) / (player.mVehicleSpeed * KMH_TO_SPEED);
}

// Picks the dropper whose nearest player is farthest off, among those that are cooled down, out of
// the players' reach and not crowded. Returns -1 when none qualifies or the arena is full.
int32_t cMiniGameTank::ChooseDropper() {
    cTankWorld* world = GetTankWorld();
    cScene* scene = GetScene();
    // Looks at the count before the group is made, not at whether a whole group still fits.
    if (world == nullptr || world->CountZombies(scene) >= POPULATION) return -1;
    tTankPlayer players[NUM_PLAYERS];
    int32_t present = 0;
    // Players found are packed to the front: a failed read leaves its place to the next player,
    // and only the first present entries are valid.
    for (int32_t player = 0; player < NUM_PLAYERS; ++player)
        if (world->GetPlayer(scene, player, &players[present])) ++present;
    int32_t best = -1;
    float bestDistanceSq = -1.0f;
    for (int32_t d = 0; d < NUM_DROPPERS; ++d) {
        COORD3 at;
        if (mDroppers[d].mCooldown > 0.0f || !world->GetPosition(scene, cTankWorld::PART_DROPPER, d, &at)) continue;
        // With no players present this stays at its maximum, so no dropper is ruled out for being
        // near anyone.
        float nearestSq = FLT_MAX;
        bool reachable = false;
        for (int32_t p = 0; p < present; ++p) {
            const float distanceSq = HorizontalDistanceSq(players[p].mPosition, at);
            if (distanceSq < nearestSq) nearestSq = distanceSq;
            reachable = reachable || TimeToReach(players[p], at) <= MIN_SECONDS_AWAY;
        }
        // Both tests are needed. A player 10 away who drives off is no threat by time but passes
        // the distance; one 15 away at speed 36 passes the distance but arrives in about 1.5
        // seconds, which is too soon.
        if (reachable || nearestSq <= MIN_DISTANCE_SQ) continue;
        if (world->CountZombiesNear(scene, at, CROWD_RANGE) >= GROUP_SIZE) continue;
        // Strictly greater, so of two equally distant droppers the one with the lower number wins.
        if (nearestSq > bestDistanceSq) {
            bestDistanceSq = nearestSq;
            best = d;
        }
    }
    return best;
}

// ---- The handlers' steps ----

void cMiniGameTank::OnStatueAction(int32_t newStatue, int32_t oldStatue) {
    cTankWorld* world = GetTankWorld();
    cScene* scene = GetScene();
    // The closing comes before the opening, and each index is checked by itself, so an event may
    // do either one alone.
    if (oldStatue >= 0 && oldStatue < NUM_STATUES) {
        tStatue& closing = mStatues[oldStatue];
        closing.mOpen = false;
        closing.mTimeLeft = 0.0f;
        if (world != nullptr) {
            world->PlayAnimation(scene, cTankWorld::PART_STATUE, oldStatue, 0, ANIMATION_MODE_BACK);
            world->RestartKeyedTimer(scene, cTankWorld::PART_STATUE, oldStatue, false);
        }
        SetStatueTexture(oldStatue, TEXTURE_CLOSED);
        cAudioManager::Instance().PostEventByName("MgZombieStatueCloseMouth");
        dbLog("[Tank] statue %d closes\n", oldStatue);
    }
    if (newStatue < 0 || newStatue >= NUM_STATUES) return;
    tStatue& opening = mStatues[newStatue];
    opening.mOpen = true;
    // Gives 8 to 12 seconds; a draw of 0.5 gives 10. Only the deciding machine counts this down,
    // in UpdateStatues, so a different draw elsewhere would not close the statue at another time.
    opening.mTimeLeft = Unit(STATUE_STREAM) * STATUE_EXTRA_SECONDS + STATUE_MIN_SECONDS;
    if (world != nullptr) {
        world->PlayAnimation(scene, cTankWorld::PART_STATUE, newStatue, 0, ANIMATION_MODE_FORWARD);
        world->RestartKeyedTimer(scene, cTankWorld::PART_STATUE, newStatue, true);
    }
    SetStatueTexture(newStatue, TEXTURE_OPEN);
    cAudioManager::Instance().PostEventByName("MgZombieStatueOpenMouth");
    dbLog("[Tank] statue %d opens for %.2f s\n", newStatue, static_cast<double>(opening.mTimeLeft));
}

void cMiniGameTank::OnDropperDown(int32_t dropper) {
    // An order that arrives once time is up is dropped, as is a number outside the array.
    if (mState == STATE_TIME_UP || mState == STATE_FINISHED || dropper < 0 || dropper >= NUM_DROPPERS) return;
    tDropper& record = mDroppers[dropper];
    // A dropper already on its way keeps its timers; a repeated order must not start the fall
    // again from the top.
    if (record.mState != DROPPER_UP) return;
    record.mState = DROPPER_GOING_DOWN;
    record.mTimer = DROPPER_FALL_SECONDS;
    // The cooldown runs from the start of the fall, so the way down, the stay and the way up all
    // count towards it.
    record.mCooldown = DROPPER_COOLDOWN;
    dbLog("[Tank] dropper %d goes down\n", dropper);
}

// Makes the three by three group around the dropper. The draws have to come in the same number and
// order on each machine, as they share the stream state that was sent; one draw more, fewer or
// moved would put the zombies in different places.
void cMiniGameTank::OnDropperGroup(int32_t dropper) {
    cTankWorld* world = GetTankWorld();
    COORD3 at;
    if (world == nullptr || dropper < 0 || dropper >= NUM_DROPPERS ||
        !world->GetPosition(GetScene(), cTankWorld::PART_DROPPER, dropper, &at))
        return;
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            COORD3 place = at;
            // Rows lie at -3, -1 and +1 from the dropper, each shifted by up to 1 either way: row
            // 1 with a draw of 0.75 gives -1 + 0.5 = -0.5.
            place.x += GROUP_FIRST_OFFSET + GROUP_SPACING * static_cast<float>(row) + (Unit(AI_STREAM) * 2.0f - 1.0f);
            place.z += GROUP_FIRST_OFFSET + GROUP_SPACING * static_cast<float>(column) + (Unit(AI_STREAM) * 2.0f - 1.0f);
            place.y = GROUP_HEIGHT;
            // Drawn in a statement of its own, so it comes before PickZombieBodyType whatever
            // order the call's arguments are evaluated in.
            const float heading = Unit(AI_STREAM) * FULL_TURN;
            world->CreateZombie(GetScene(), place, heading, PickZombieBodyType());
        }
    }
    dbLog("[Tank] dropper %d sets down a group of %d\n", dropper, GROUP_SIZE);
}

// ---- Hits and bounces ----

void cMiniGameTank::OnPropStruck(tAIWord word) {
    // The prop hit record names the struck prop and, as the striking prop, the one that fired.
    const auto* record = reinterpret_cast<const tPropHitRecord*>(word);
    cTankWorld* world = GetTankWorld();
    if (record == nullptr || world == nullptr || mLocalShooter == nullptr) return;
    // Only shots from the local player's tank go on, so a hit seen on several machines scores on
    // the shooter's alone.
    if (world->ShooterOf(GetScene(), record->mAttackerId) != mLocalShooter) return;
    const int32_t statue = world->StatueOf(GetScene(), record->mVictim);
    // Being open is the only condition on the statue. Nothing here closes or marks it, so further
    // hits while it is open score again.
    if (statue < 0 || statue >= NUM_STATUES || !mStatues[statue].mOpen) return;
    const int32_t local = LocalPlayer();
    AddPoints(local, GetScore(local) + STATUE_POINTS, STATUE_POINTS);
    dbLog("[Tank] statue %d hit\n", statue);
}

void cMiniGameTank::OnObjectsImpact(tAIWord object, tAIWord other, tAIWord record) {
    cTankWorld* world = GetTankWorld();
    cScene* scene = GetScene();
    if (world == nullptr) return;
    const int32_t first = world->TankOf(scene, object), second = world->TankOf(scene, other);
    if (first < 0 || second < 0 || first >= NUM_PLAYERS || second >= NUM_PLAYERS || first == second) return;
    // The smaller slot goes first, so a ram reported as 2 into 0 and as 0 into 2 finds the same
    // cooldown and bounces once.
    const int32_t a = first < second ? first : second, b = first < second ? second : first;
    float& cooldown = mCollisionCooldowns[PairIndex(a, b)];
    if (cooldown > 0.0f) return;
    COORD3 atA, atB;
    if (!world->GetPosition(scene, cTankWorld::PART_TANK, a, &atA) || !world->GetPosition(scene, cTankWorld::PART_TANK, b, &atB))
        return;
    // From b to a; tanks at one point part along z rather than by a direction of no length.
    COORD3 apart = atA - atB;
    // With a at (3, 0, 0) and b at (0, 0, 4) the difference is (3, 0, -4) and its length 5. The
    // direction becomes (0.6, 0, -0.8), so a is pushed by (600, 0, -800) and b by the opposite.
    const float length = std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
    apart = length > 0.0f ? apart * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 up(0.0f, BOUNCE_UP, 0.0f);
    world->ApplyImpulse(scene, cTankWorld::PART_TANK, a, up);
    world->ApplyImpulse(scene, cTankWorld::PART_TANK, a, apart * BOUNCE_APART);
    world->ApplyImpulse(scene, cTankWorld::PART_TANK, b, up);
    world->ApplyImpulse(scene, cTankWorld::PART_TANK, b, apart * -BOUNCE_APART);
    // Set only after the bounce: a contact given up for want of a position does not block the next
    // one.
    cooldown = COLLISION_COOLDOWN;
    // Without a contact record the tanks still bounce and only the crowd stays silent. The speed
    // loses its fraction, so 12.9 is passed as 12.
    if (record != 0)
        cAudioManager::Instance().PostAudioEvent("CrowdYeah", "IcegrinderSpeed", static_cast<int32_t>(world->ContactSpeed(record)));
    dbLog("[Tank] tanks %d and %d bounce\n", a, b);
}

int32_t cMiniGameTank::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    // Falls back to 0 without a scene or for a number out of range, so that callers can use the
    // result as a player index unchecked.
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
