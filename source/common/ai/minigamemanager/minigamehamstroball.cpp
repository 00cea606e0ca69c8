// The hamstro ball's rules: the carrier and its announcements, the score accumulator, the balls'
// contacts with objects and with each other, the steals by ramming, the launch, the arena light and
// the bouncers' cycle of fire, throw and rise.
#include "source/common/ai/minigamemanager/minigamehamstroball.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/sequencer.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/minigamemanager/minigameservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Runs a round as a loop of messages: a contact seen on one machine becomes a broadcast action,
// the handlers below change the carrier, scores and bouncers when it arrives, and the frame update
// plays the result out over time. Rulings on steals and bouncer hits pass a host check before
// anything is sent. Reset has to run before Setup, because it gives each player entry its own
// index, and Setup fills in the bouncers the frame update works on. All access to the arena goes
// through this one shared pointer, which may be null, so its users test it first.
cHamstroBallWorld* gHamstroBallWorld = nullptr;

constexpr const char* WAREHOUSE = "hamstro_warehouse";
constexpr const char* LIGHT_NAME = "hamstrolight";
// Indexed by colour, 0 to 3; the names complete the level's prop names, such as HamsterBall_Red.
constexpr const char* COLOUR_NAMES[cMiniGameInterface::NUM_PLAYERS] = {"Red", "Blue", "Green", "Yellow"};
constexpr float LIGHT_PARAMETER = 1.4f;
constexpr float LIGHT_RANGE = 5.0f;
constexpr uint32_t LIGHT_KIND = 7;
constexpr float BALL_HEADING = 3.1415927f;
// Compared with a squared length, so an impulse of length 0.1 or less is not applied.
constexpr float MIN_IMPULSE_SQ = 0.01f;
constexpr int32_t LIMB_ATTACK_TYPE = 8;
constexpr int32_t LIMB_DRAW_RANGE = 1001;
// A draw modulo 1001 lies in 0 to 1000, so 751 to 1000 set a bit: 250 values of 1001, about one in
// four.
constexpr int32_t LIMB_DRAW_ABOVE = 750;
constexpr int32_t NUM_LIMB_BITS = 8;

// A missing scene or AI manager gives null, so callers need just one test before they use the
// result.
cAVManager* AVOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

void CrowdYeah(int32_t type) { cAudioManager::Instance().PostAudioEvent("CrowdYeah", "Type", type); }

// A colour outside 0 to 3 falls back to Red, which keeps the table lookup in range.
void BallName(char* out, size_t size, int32_t colour) {
    std::snprintf(out, size, "HamsterBall_%s", COLOUR_NAMES[colour >= 0 && colour < cMiniGameInterface::NUM_PLAYERS ? colour : 0]);
}

}  // namespace

// The pointer is stored as given; nothing here deletes it, so whoever installs a world must keep
// it alive or install null before it goes.
void SetHamstroBallWorld(cHamstroBallWorld* world) { gHamstroBallWorld = world; }
cHamstroBallWorld* GetHamstroBallWorld() { return gHamstroBallWorld; }

// ---- Pure rules ----

int32_t cMiniGameHamstroBall::LimbMask(const uint32_t draws[NUM_LIMB_BITS]) {
    // With draws[0] = 800 and draws[2] = 2000, and the rest low, bits 0 and 2 are set (2000 modulo
    // 1001 is 999) and the mask is 5. A draw of 1751 leaves 750, which just fails the test.
    int32_t mask = 0;
    for (int32_t bit = 0; bit < NUM_LIMB_BITS; ++bit)
        if (static_cast<int32_t>(draws[bit] % LIMB_DRAW_RANGE) > LIMB_DRAW_ABOVE) mask |= 1 << bit;
    // An empty mask becomes 128, the same value as bit 7 drawn alone, so a throw carries at least
    // one bit.
    return mask != 0 ? mask : NO_LIMBS_MASK;
}

// Projects the relative velocity on the line between the balls. The result has no sign, so balls
// moving apart at some speed measure the same as balls closing at it.
float cMiniGameHamstroBall::ApproachSpeed(const COORD3& carrierPosition, const COORD3& carrierVelocity,
                                          const COORD3& challengerPosition, const COORD3& challengerVelocity) {
    const COORD3 relative = carrierVelocity - challengerVelocity;
    const COORD3 axis = carrierPosition - challengerPosition;
    const float axisSq = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    // Balls at one point give no axis to ram along.
    if (!(axisSq > 0.0f)) return 0.0f;
    // Dividing by the squared distance here and multiplying by the distance below leaves a speed.
    // Relative velocity (3, 0, 4) with axis (2, 0, 0) gives 6 / 4 = 1.5, then 1.5 * 2 = 3; the
    // sideways 4 does not count.
    const float along = (relative.x * axis.x + relative.y * axis.y + relative.z * axis.z) / axisSq;
    return std::fabs(along) * std::sqrt(axisSq);
}

// ---- Lifecycle ----

void cMiniGameHamstroBall::Reset() {
    cMiniGameInterface::Reset();
    mScoreAccumulator = ACCUMULATOR_START;
    mPlayerCarryingSurvivor = NO_CARRIER;
    mChasingPlayer = NO_CARRIER;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        mPlayers[i] = tPlayerEntry{};
        // PlayerOfBall answers with this index, and a fresh entry holds 0, so without this line
        // every ball found would belong to player 0.
        mPlayers[i].mPlayerIndex = i;
    }
    mAnnouncementsLeft = 0;
    mStealCooldown = 0.0f;
    mStealSpeedThreshold = 0.0f;
    mArenaLight = -1;
    mLaunchDone = 0;
    for (tBouncer& bouncer : mBouncers) bouncer = tBouncer{};
}

// Prepares the arena, the bouncers and the local player's ball, then has the host name the first
// carrier. Without a world it stops early, leaving the time limit, light and bouncers unset.
void cMiniGameHamstroBall::Setup() {
    cScene* scene = GetScene();
    cMinigameZombieFactoryCreateBroadcastEvent create;
    create.Set(LocalPlayer(), WAREHOUSE, POPULATION);
    BroadcastMiniGameEvent(scene, create, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    // SetCarrier counts this down: the first announcement leaves glow and colours alone, the
    // second applies them with the power-up sound, and later ones bring the reaction to a change
    // of carrier.
    mAnnouncementsLeft = 2;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world == nullptr) {
        dbLog("[HamstroBall] no arena to play in\n");
        return;
    }
    mArenaLight = world->AddLight(scene, LIGHT_NAME, COORD3(0.0f, 0.0f, 0.0f), COORD4(3.0f, 3.0f, 3.0f, 1.0f),
                                  LIGHT_PARAMETER, LIGHT_RANGE, LIGHT_KIND);
    mTimeLimit = TIME_LIMIT;
    int32_t found = 0;
    for (int32_t i = 0; i < NUM_BOUNCERS; ++i) {
        char name[24];
        // Prop names count from 1, bouncer_1 to bouncer_11, while the array and the messages count
        // from 0.
        std::snprintf(name, sizeof(name), "bouncer_%i", i + 1);
        tBouncer& bouncer = mBouncers[i];
        // A bouncer not found in the level keeps -1 and its slot; later steps test for this
        // instead of closing the gap.
        bouncer.mBouncer = world->FindProp(scene, name);
        if (bouncer.mBouncer >= 0) {
            world->MarkBouncer(scene, bouncer.mBouncer);
            ++found;
        }
        // A timer that is not running, together with the need for a zombie set below, makes the
        // first bouncer update raise a zombie without firing first.
        bouncer.mFireTimer = -1.0f;
        bouncer.mZombie = -1;
        bouncer.mRise = 0.0f;
        bouncer.mNeedsZombie = 1;
        bouncer.mSendActivation = 0;
        bouncer.mConstrained = 0;
    }
    // The game-show player rolls towards the bouncers.
    mNumPoints = NUM_BOUNCERS;
    // A bouncer without a prop yields the origin as its point.
    for (int32_t i = 0; i < NUM_BOUNCERS; ++i) GetBouncerPosition(&mPoints[i], i);
    EnterBall();
    int32_t first = 0;
    const bool host = IsHostOrOffline();
    if (host && world->IsMeshConnected()) {
        // Drawn among the indices that a machine holds, so that the draw ends; none held: the local player.
        int32_t held[NUM_PLAYERS];
        int32_t count = 0;
        for (int32_t i = 0; i < NUM_PLAYERS; ++i)
            if (world->PeerHolds(scene, i)) held[count++] = i;
        // With players 0 and 2 held and a random value of 7, 7 modulo 2 is 1, so the entry at 1,
        // player 2, carries first.
        first = count > 0 ? held[world->TimeRandom() % static_cast<uint32_t>(count)] : LocalPlayer();
        for (int32_t colour = 0; colour < NUM_PLAYERS; ++colour) {
            char name[32];
            BallName(name, sizeof(name), colour);
            const int32_t ball = world->FindProp(scene, name);
            // A ball whose player index no machine holds is taken out of the arena, so only balls
            // that can have a rider remain.
            if (!world->PeerHolds(scene, colour)) {
                dbLog("%s does not have parents - kill\n", name);
                if (ball >= 0) world->RemoveProp(scene, ball);
            } else {
                dbLog("Player %d exists and owns %s\n", colour, name);
            }
        }
    }
    // Offline, or without a connected mesh, the first carrier is player 0. Other machines send
    // nothing and learn the carrier from the host's message.
    if (host) SendCarrier(first);
    // Colours repeat 0, 1, 2, 3 across the bouncers. The first carrier announcement does not
    // repaint them, so this mix stays until the second.
    for (int32_t i = 0; i < NUM_BOUNCERS; ++i)
        if (mBouncers[i].mBouncer >= 0) world->SetBouncerColour(scene, mBouncers[i].mBouncer, i & 3);
    dbLog("[HamstroBall] set up: %d bouncers, first carrier %d\n", found, first);
}

// Seats only the local player, in the ball of his display slot's colour. The entry's ball is not
// set here; that is left to SetAssociatedBall.
void cMiniGameHamstroBall::EnterBall() {
    cHamstroBallWorld* world = GetHamstroBallWorld();
    cScene* scene = GetScene();
    const int32_t local = LocalPlayer();
    cGameActor* actor = scene != nullptr ? scene->GetPlayer(local) : nullptr;
    // A player already in a mobile prop is left there, so a second call sends no second attach.
    if (world == nullptr || actor == nullptr || world->IsInMobileProp(scene, actor)) return;
    char name[32];
    BallName(name, sizeof(name), GetDisplaySlot(local));
    const int32_t ball = world->FindProp(scene, name);
    if (ball < 0 || !world->IsBallUsable(scene, ball)) {
        dbLog("[HamstroBall] no usable ball %s for player %d\n", name, local);
        return;
    }
    world->ApplyImpulse(scene, ball, COORD3(0.0f, 0.0f, -0.1f));
    world->SetHeading(actor, BALL_HEADING);
    world->SendAttach(scene, actor, ball, ATTACH_ENTER, BROADCAST_NORMAL);
    dbLog("[HamstroBall] player %d enters %s\n", local, name);
}

// Takes every player found in a rollable out of it, not just the local one, which is why the exit
// messages can stay local.
void cMiniGameHamstroBall::Stop() {
    cMiniGameInterface::Stop();
    cHamstroBallWorld* world = GetHamstroBallWorld();
    cScene* scene = GetScene();
    if (world == nullptr || scene == nullptr) return;
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        cGameActor* actor = scene->GetPlayer(player);
        const int32_t rollable = actor != nullptr ? world->RiddenRollable(scene, actor) : -1;
        if (rollable >= 0) world->SendAttach(scene, actor, rollable, ATTACH_EXIT, BROADCAST_LOCAL_ONLY);
    }
}

void cMiniGameHamstroBall::Cleanup() {
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world != nullptr && mArenaLight >= 0) world->RemoveLight(GetScene(), mArenaLight);
    // Forgetting the handle keeps a second Cleanup from removing the light twice and stops
    // UpdatePlay from moving it.
    mArenaLight = -1;
    // Cleared before the reaction below, so BouncerReaction finds no local carrier and passes no
    // actor.
    mPlayerCarryingSurvivor = NO_CARRIER;
    mChasingPlayer = NO_CARRIER;
    tBouncer& first = mBouncers[0];
    if (first.mZombie >= 0) {
        first.mFireTimer = FIRE_SECONDS;
        if (world != nullptr && first.mBouncer >= 0) world->FireBouncer(GetScene(), first.mBouncer);
        BouncerReaction(0);
    }
}

// Removes the leaver's ball and, on the host, passes on a carry he held. Player 0's heir is player
// 1; the heir of any other player is player 0.
void cMiniGameHamstroBall::RemovePlayer(int32_t player) {
    cMiniGameInterface::RemovePlayer(player);
    if (player < 0 || player >= NUM_PLAYERS) return;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world != nullptr) {
        char name[32];
        BallName(name, sizeof(name), player);
        const int32_t ball = world->FindProp(GetScene(), name);
        if (ball >= 0) world->RemoveProp(GetScene(), ball);
    }
    if (IsHostOrOffline() && mPlayerCarryingSurvivor == player) {
        // The carry goes to the other of the first two players only when he is there: an absent
        // carrier could never be rammed, and with nobody carrying the next object hit takes it.
        const int32_t heir = player == 0 ? 1 : 0;
        cScene* scene = GetScene();
        const cGameActor* heirActor = scene != nullptr ? scene->GetPlayer(heir) : nullptr;
        // An actor alone is not proof of a player in a network game, so with a connected mesh some
        // machine must also hold the index.
        const bool present = heirActor != nullptr && !heirActor->IsInactive() &&
                             (world == nullptr || !world->IsMeshConnected() || world->PeerHolds(scene, heir));
        SendCarrier(present ? heir : NO_CARRIER);
    }
    // Dropping the ball id makes later contacts of that ball count as nobody's, and clearing the
    // impulse keeps an old bounce from reaching a ball set afterwards.
    mPlayers[player].mAssociatedBall = -1;
    mPlayers[player].mPendingImpulse = COORD3(0.0f, 0.0f, 0.0f);
}

// Having no AV manager or sequencer counts as ready, so a scene without them does not hold up the
// intro.
bool cMiniGameHamstroBall::IsReadyForIntro() const {
    const cAVManager* av = AVOf(GetScene());
    const cSequencer* sequencer = av != nullptr ? av->GetSequencer() : nullptr;
    return sequencer == nullptr || sequencer->GetState() == cSequencer::STATE_IDLE;
}

void cMiniGameHamstroBall::PrepareIntro() {
    const cAVManager* av = AVOf(GetScene());
    if (cSequencer* sequencer = av != nullptr ? av->GetSequencer() : nullptr) sequencer->Reset();
}

// ---- Balls ----

void cMiniGameHamstroBall::SetAssociatedBall(int32_t player, int32_t ball) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    mPlayers[player].mAssociatedBall = ball;
}

int32_t cMiniGameHamstroBall::PlayerOfBall(int32_t ball) const {
    // Entries without a ball hold -1, so a lookup of -1 would otherwise match the first player who
    // has none.
    if (ball < 0) return -1;
    for (const tPlayerEntry& entry : mPlayers)
        if (entry.mAssociatedBall == ball) return entry.mPlayerIndex;
    return -1;
}

// Any failure yields the origin, so callers can use the result without a test of their own.
void cMiniGameHamstroBall::GetBouncerPosition(COORD3* out, int32_t bouncer) const {
    if (out == nullptr) return;
    *out = COORD3(0.0f, 0.0f, 0.0f);
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world == nullptr || bouncer < 0 || bouncer >= NUM_BOUNCERS || mBouncers[bouncer].mBouncer < 0) return;
    // The origin is written again because a failed call may have left something in the output.
    if (!world->GetPosition(GetScene(), mBouncers[bouncer].mBouncer, out)) *out = COORD3(0.0f, 0.0f, 0.0f);
}

// Counts only when the actor is this machine's player and he carries. Each machine keeps its own
// accumulator, and the bonus is paid out with the next scoring hit: 500 becomes 700.
void cMiniGameHamstroBall::AddCarrierBonus(cGameActor* actor) {
    cScene* scene = GetScene();
    const int32_t local = LocalPlayer();
    if (actor == nullptr || scene == nullptr || actor != scene->GetPlayer(local)) return;
    if (mPlayerCarryingSurvivor == local) mScoreAccumulator += CARRIER_BONUS;
}

void cMiniGameHamstroBall::OnObjectsCollided(tAIWord object, tAIWord other, tAIWord contact) {
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world == nullptr) return;
    const int32_t a = world->PropId(object);
    const int32_t b = world->PropId(other);
    const bool aBall = IsPlayersBall(a);
    const bool bBall = IsPlayersBall(b);
    if (aBall && bBall) {
        // Touches between balls stop counting once time is up, so the carry cannot be rammed away
        // after that.
        if (TimeLeft()) OnBallsTouched(a, b, contact);
        return;
    }
    // At most one of these two calls runs, because a pair of balls has returned above. The ball is
    // passed first whichever side of the contact it was on.
    if (aBall) OnBallHitObject(a, b);
    if (bBall) OnBallHitObject(b, a);
}

void cMiniGameHamstroBall::OnBallsTouched(int32_t a, int32_t b, tAIWord contact) {
    const int32_t offense = PlayerOfBall(a);
    const int32_t defense = PlayerOfBall(b);
    const int32_t local = LocalPlayer();
    // Only a machine whose own player is in the touch reports it. Both players' machines may do
    // so; once a steal succeeds, the host's cooldown discards the second report.
    if (offense < 0 || defense < 0 || (offense != local && defense != local)) return;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    COORD3 point(0.0f, 0.0f, 0.0f);
    // When the contact has no point, the effect plays at the first ball's position.
    if (world != nullptr && !world->ContactPoint(contact, &point)) world->GetPosition(GetScene(), a, &point);
    cPlayHighLevelEffectsBroadcastEvent effect;
    effect.mImpactPosition = point;
    // The effect id starts at bit 33 of the packed word. It is widened before the shift, since
    // shifting a 32-bit value by 33 is undefined.
    effect.mPackedDataU64 = static_cast<uint64_t>(CONTACT_EFFECT) << 33;
    BroadcastMiniGameEvent(GetScene(), effect, BROADCAST_NORMAL, __FILE__, __LINE__);
    cHamstroBallActionBroadcastEvent touched;
    touched.SetPlayers(offense, defense);
    BroadcastMiniGameEvent(GetScene(), touched, BROADCAST_NORMAL, __FILE__, __LINE__);
}

// Turns a ball's contact into a hit message and, for a bouncer, also into a bounce that UpdatePlay
// applies later.
void cMiniGameHamstroBall::OnBallHitObject(int32_t ball, int32_t object) {
    cHamstroBallWorld* world = GetHamstroBallWorld();
    cScene* scene = GetScene();
    const int32_t player = PlayerOfBall(ball);
    if (world == nullptr || player < 0 || object < 0) return;
    const int32_t kind = world->ObjectKind(scene, object);
    if (kind == 0 || kind == 1) {
        cHamstroBallActionBroadcastEvent hit;
        hit.SetScore(player, object, mScoreAccumulator);
        BroadcastMiniGameEvent(scene, hit, BROADCAST_NORMAL, __FILE__, __LINE__);
        return;
    }
    if (kind != KIND_BOUNCER) return;
    COORD3 at, from;
    // A ball at height 4 or more gets neither bounce nor score from the bouncer.
    if (!world->GetPosition(scene, ball, &at) || !world->GetPosition(scene, object, &from) || at.y >= BOUNCE_HEIGHT)
        return;
    // Points away from the bouncer on the ground plane with a slight lift. The fixed 0.1 also
    // keeps the length above zero when the ball is right over the bouncer's centre.
    COORD3 direction(at.x - from.x, 0.1f, at.z - from.z);
    const float length = direction.Length();
    if (length > 0.0f) direction = direction * (1.0f / length);
    const float fraction = static_cast<float>(Rand(BOUNCE_STREAM)) / static_cast<float>(RandMax(BOUNCE_STREAM));
    // The strength runs from 5 to 12; a fraction of 0.5 gives 8.5, cut to 1.7 when the local
    // player is not the carrier.
    float strength = BOUNCE_MIN + (BOUNCE_MAX - BOUNCE_MIN) * fraction;
    const int32_t local = LocalPlayer();
    if (mPlayerCarryingSurvivor != local) strength *= BOUNCE_NON_CARRIER;
    // Replaces an impulse still waiting instead of adding to it, so several contacts before the
    // next update give one bounce, the last.
    mPlayers[player].mPendingImpulse = direction * strength;
    // Every machine that sees the contact computes the bounce, but only the one whose player rides
    // the ball reports the hit.
    if (player != local) return;
    cHamstroBallActionBroadcastEvent hit;
    hit.SetScore(local, object, mScoreAccumulator);
    BroadcastMiniGameEvent(scene, hit, BROADCAST_NORMAL, __FILE__, __LINE__);
    // Reset after the send, since the message must carry the amount collected so far.
    mScoreAccumulator = ACCUMULATOR_START;
}

// ---- The host's decisions and what every machine applies ----

void cMiniGameHamstroBall::SendCarrier(int32_t player) const {
    cHamstroBallActionBroadcastEvent carrier;
    carrier.SetPlayer(player);
    BroadcastMiniGameEvent(GetScene(), carrier, BROADCAST_NORMAL, __FILE__, __LINE__);
}

void cMiniGameHamstroBall::ScorePoints(int32_t player, int32_t points) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    cMinigamePointsChangeBroadcastEvent change;
    // Carries the new total and the change: a score of 1000 with 700 points sends 1700 and 700.
    change.Set(player, GetScore(player) + points, points);
    BroadcastMiniGameEvent(GetScene(), change, BROADCAST_NORMAL, __FILE__, __LINE__);
    dbLog("[HamstroBall] player %d scores %d\n", player, points);
}

// The points come from the accumulator in the message, which is the hitter's own, and not from
// this machine's copy.
void cMiniGameHamstroBall::OnBumperHit(int32_t object, int32_t player, int32_t accumulator) {
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world == nullptr || player < 0 || player >= NUM_PLAYERS) return;
    const int32_t kind = world->ObjectKind(GetScene(), object);
    // With nobody carrying, an object of kind 0 pays the player and hands him the carry; while
    // someone carries, touching it does nothing here.
    if (kind == 0 && mPlayerCarryingSurvivor == NO_CARRIER) {
        ScorePoints(player, accumulator);
        mScoreAccumulator = ACCUMULATOR_START;
        SendCarrier(player);
        return;
    }
    // A bouncer pays only the current carrier, and only the host decides it, so a hit that arrives
    // after the carry has changed hands is worth nothing.
    if (kind != KIND_BOUNCER || player != mPlayerCarryingSurvivor || !IsHostOrOffline() || !TimeLeft()) return;
    for (int32_t i = 0; i < NUM_BOUNCERS; ++i) {
        tBouncer& bouncer = mBouncers[i];
        if (bouncer.mBouncer != object) continue;
        // A bouncer whose zombie is still due takes no second hit.
        if (bouncer.mNeedsZombie) return;
        bouncer.mNeedsZombie = 1;
        // The fire message goes out from the next UpdateBouncer call. Its handler,
        // ActivateBouncer, sets the timer to the full second again.
        bouncer.mSendActivation = 1;
        bouncer.mFireTimer = FIRE_SECONDS;
        ScorePoints(player, accumulator);
        dbLog("[HamstroBall] bouncer %d hit by carrier %d\n", i, player);
        return;
    }
}

// Decides on the host whether a touch between two balls is a steal. Either ball may be listed
// first; what matters is that exactly one of the two players carries.
void cMiniGameHamstroBall::OnBallContact(int32_t offense, int32_t defense) {
    const int32_t carrier = mPlayerCarryingSurvivor;
    // The cooldown gives a new carrier two seconds in which he cannot be rammed, so balls still in
    // contact do not pass the carry back and forth.
    if (!IsHostOrOffline() || carrier == NO_CARRIER || mStealCooldown > 0.0f) return;
    int32_t challenger;
    if (offense == carrier)
        challenger = defense;
    else if (defense == carrier)
        challenger = offense;
    else
        return;
    if (challenger < 0 || challenger >= NUM_PLAYERS || challenger == carrier) return;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    const int32_t carrierBall = mPlayers[carrier].mAssociatedBall;
    const int32_t challengerBall = mPlayers[challenger].mAssociatedBall;
    if (world == nullptr || carrierBall < 0 || challengerBall < 0) return;
    COORD3 carrierAt, challengerAt;
    if (!world->GetPosition(GetScene(), carrierBall, &carrierAt) ||
        !world->GetPosition(GetScene(), challengerBall, &challengerAt))
        return;
    const float speed = ApproachSpeed(carrierAt, world->GetVelocity(GetScene(), carrierBall), challengerAt,
                                      world->GetVelocity(GetScene(), challengerBall));
    // Written as a negated comparison so that a speed that is not a number is refused too. With
    // the threshold at 0 from Reset, any movement along the axis is enough.
    if (!(speed > mStealSpeedThreshold)) return;
    dbLog("[HamstroBall] player %d rams the carry from player %d\n", challenger, carrier);
    SendCarrier(challenger);
    // Set at once on the host, without waiting for the carrier message, so a second report of the
    // same touch is already refused.
    mStealCooldown = STEAL_COOLDOWN;
}

// Applies an announced carrier. The steps depend on the announcement count as it was on entry, so
// the count must go down last.
void cMiniGameHamstroBall::SetCarrier(int32_t player) {
    const int32_t previous = mPlayerCarryingSurvivor;
    mPlayerCarryingSurvivor = player;
    mChasingPlayer = player;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    cScene* scene = GetScene();
    // Glow is set on every known ball, on for the carrier and off for the rest, so the previous
    // carrier needs no separate step.
    if (mAnnouncementsLeft < 2) {
        for (const tPlayerEntry& entry : mPlayers) {
            if (entry.mAssociatedBall >= 0 && world != nullptr)
                world->SetCarrierGlow(scene, entry.mAssociatedBall, entry.mPlayerIndex == player);
        }
        if (player >= 0 && player < NUM_PLAYERS) {
            if (mPlayers[player].mAssociatedBall < 0)
                dbLog("[HAMSTROBALL] Warning: mAssociatedBall not set for player %d \n", player);
        } else {
            dbLog("[HAMSTROBALL] Warning: mPlayerCarryingSurvivor is invalid mPlayerCarryingSurvivor = %d \n", player);
        }
        for (const tBouncer& bouncer : mBouncers)
            if (bouncer.mBouncer >= 0 && world != nullptr) world->SetBouncerColour(scene, bouncer.mBouncer, player);
    }
    if (mAnnouncementsLeft == 0) CarrierReaction(previous, player);
    CrowdYeah(2);
    // Every change of carrier starts the accumulator at 500 again, so bonuses do not pass to the
    // next carrier.
    mScoreAccumulator = ACCUMULATOR_START;
    if (mAnnouncementsLeft == 1) cAudioManager::Instance().PostEventByName("InitialPowerUp");
    dbLog("[HamstroBall] carrier %d (was %d, announcements left %d)\n", player, previous, mAnnouncementsLeft);
    if (mAnnouncementsLeft > 0) --mAnnouncementsLeft;
}

void cMiniGameHamstroBall::CarrierReaction(int32_t previous, int32_t carrier) {
    cScene* scene = GetScene();
    cAVManager* av = AVOf(scene);
    if (av == nullptr || scene == nullptr) return;
    // Either actor may be null: NO_CARRIER is 4, outside the player range, when the carry was free
    // before or becomes free now.
    cGameActor* lost = previous >= 0 && previous < NUM_PLAYERS ? scene->GetPlayer(previous) : nullptr;
    cGameActor* gained = carrier >= 0 && carrier < NUM_PLAYERS ? scene->GetPlayer(carrier) : nullptr;
    av->HamstroBallContact(lost, gained);
    // In the last eight seconds the change of carrier is no longer announced by sound.
    if (mTimeLimit - mClock > OFFENSE_SECONDS)
        cAudioManager::Instance().PostAudioEvent("OffensePlayerChanged", "minigameHamstroballPlayerActive", carrier);
}

// A null zombie empties the bouncer. Clearing the constraint flag matters for a new one, which
// must be bound to the bouncer afresh.
void cMiniGameHamstroBall::SetBouncerZombie(int32_t bouncer, cZombieInfo* zombie) {
    if (bouncer < 0 || bouncer >= NUM_BOUNCERS) return;
    tBouncer& entry = mBouncers[bouncer];
    entry.mZombie = zombie != nullptr ? zombie->GetZombieIndex() : -1;
    entry.mConstrained = 0;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world != nullptr && entry.mZombie >= 0) world->SetZombieState(GetScene(), entry.mZombie, ZOMBIE_STATE_BOUNCER);
}

// Starts the one-second cycle that UpdateBouncer plays out; the throw and the effect follow from
// the timer and do not happen here.
void cMiniGameHamstroBall::ActivateBouncer(int32_t bouncer) {
    if (bouncer < 0 || bouncer >= NUM_BOUNCERS) return;
    tBouncer& entry = mBouncers[bouncer];
    entry.mFireTimer = FIRE_SECONDS;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    if (world != nullptr && entry.mBouncer >= 0) world->FireBouncer(GetScene(), entry.mBouncer);
    BouncerReaction(bouncer);
    CrowdYeah(1);
    dbLog("[HamstroBall] bouncer %d fires\n", bouncer);
}

void cMiniGameHamstroBall::BouncerReaction(int32_t i) {
    cScene* scene = GetScene();
    cAVManager* av = AVOf(scene);
    if (av == nullptr || scene == nullptr) return;
    COORD3 at;
    GetBouncerPosition(&at, i);
    const int32_t local = LocalPlayer();
    // The actor is passed only when the local player carries, so the reaction can tell his own hit
    // from someone else's.
    av->HamstroBallBouncerFired(mPlayerCarryingSurvivor == local ? scene->GetPlayer(local) : nullptr, at);
}

// ---- The frame ----

void cMiniGameHamstroBall::UpdatePlay() {
    cHamstroBallWorld* world = GetHamstroBallWorld();
    cScene* scene = GetScene();
    if (world != nullptr) {
        for (tPlayerEntry& entry : mPlayers) {
            const COORD3& impulse = entry.mPendingImpulse;
            // An impulse for a player without a ball stays pending and is applied once he has one.
            if (impulse.x * impulse.x + impulse.y * impulse.y + impulse.z * impulse.z <= MIN_IMPULSE_SQ ||
                entry.mAssociatedBall < 0)
                continue;
            world->ApplyImpulse(scene, entry.mAssociatedBall, impulse);
            entry.mPendingImpulse = COORD3(0.0f, 0.0f, 0.0f);
        }
        const int32_t localBall = mPlayers[LocalPlayer()].mAssociatedBall;
        // After ten seconds the local ball is pushed along negative z on each update until it is
        // found below height 3. If its position cannot be read, the push goes on.
        if (!mLaunchDone && localBall >= 0 && mClock > LAUNCH_SECONDS) {
            world->ApplyForce(scene, localBall, COORD3(0.0f, 0.0f, LAUNCH_FORCE));
            COORD3 at;
            if (world->GetPosition(scene, localBall, &at) && at.y < LAUNCH_HEIGHT) mLaunchDone = 1;
        }
        const int32_t carrier = mPlayerCarryingSurvivor;
        if (carrier >= 0 && carrier < NUM_PLAYERS && mPlayers[carrier].mAssociatedBall >= 0 && mArenaLight >= 0) {
            COORD3 at;
            // With nobody carrying, the light stays where the last carrier left it.
            if (world->GetPosition(scene, mPlayers[carrier].mAssociatedBall, &at)) world->MoveLight(scene, mArenaLight, at);
        }
    }
    if (mStealCooldown > 0.0f) mStealCooldown -= GetClockStep();
    UpdateBouncers();
}

// Also called during the results, so a cycle already under way finishes after play has ended.
void cMiniGameHamstroBall::UpdateBouncers() {
    const float dt = GetClockStep();
    for (int32_t i = 0; i < NUM_BOUNCERS; ++i) UpdateBouncer(i, dt);
}

// One bouncer's cycle: the timer runs from 1 to 0, passing the effect mark at 0.95 and the throw
// mark at 0.75, and then a new zombie is raised if one is due.
void cMiniGameHamstroBall::UpdateBouncer(int32_t i, float dt) {
    tBouncer& bouncer = mBouncers[i];
    cHamstroBallWorld* world = GetHamstroBallWorld();
    cScene* scene = GetScene();
    if (bouncer.mSendActivation) {
        cHamstroBallActionBroadcastEvent fired;
        fired.SetBumper(i);
        BroadcastMiniGameEvent(scene, fired, BROADCAST_NORMAL, __FILE__, __LINE__);
        bouncer.mSendActivation = 0;
    }
    if (world == nullptr) return;
    COORD3 at;
    GetBouncerPosition(&at, i);
    if (bouncer.mFireTimer > 0.0f) {
        const float before = bouncer.mFireTimer;
        bouncer.mFireTimer -= dt;
        const float after = bouncer.mFireTimer;
        // Testing the values before and after the step makes the throw happen once, however long
        // the frame: a step from 0.80 to 0.70 crosses 0.75, the next one does not.
        if (before >= THROW_MARK && after < THROW_MARK && IsHostOrOffline() && bouncer.mZombie >= 0) {
            uint32_t draws[NUM_LIMB_BITS];
            for (uint32_t& draw : draws) draw = Rand(LIMB_STREAM);
            const int32_t carrier = mPlayerCarryingSurvivor;
            const bool carried = carrier >= 0 && carrier < NUM_PLAYERS;
            world->ExplodeLimbs(scene, bouncer.mZombie, LimbMask(draws), carried && scene != nullptr ? scene->GetPlayer(carrier) : nullptr,
                                carried ? mPlayers[carrier].mAssociatedBall : -1);
            dbLog("[HamstroBall] bouncer %d throws zombie %d\n", i, bouncer.mZombie);
            // Letting go of the index stops the placement below from holding the thrown zombie and
            // leaves the bouncer free for a new one.
            bouncer.mZombie = -1;
        }
        if (before >= EFFECT_MARK && after < EFFECT_MARK) world->PlayEffect(scene, FIRE_EFFECT, at + COORD3(0.0f, RISE_TOP, 0.0f));
    } else {
        // The rise takes one second and stops at 1, since a larger value would lift the zombie
        // past the top.
        bouncer.mRise += dt;
        if (bouncer.mRise > 1.0f) bouncer.mRise = 1.0f;
        // No zombie is raised once the game has finished, though this update still runs then.
        if (bouncer.mZombie < 0 && bouncer.mNeedsZombie && mState != STATE_FINISHED) {
            if (IsHostOrOffline()) {
                const int32_t zombie = world->CreateZombie(scene, PickZombieBodyType(), at + COORD3(0.0f, RISE_BOTTOM, 0.0f));
                if (zombie >= 0) {
                    world->SetZombieState(scene, zombie, ZOMBIE_STATE_BOUNCER);
                    cHamstroBallActionBroadcastEvent raised;
                    raised.SetBumperZombie(i, world->GetZombie(scene, zombie));
                    BroadcastMiniGameEvent(scene, raised, BROADCAST_NORMAL, __FILE__, __LINE__);
                    dbLog("[HamstroBall] bouncer %d raises zombie %d\n", i, zombie);
                } else {
                    dbLog("[HamstroBall] bouncer %d raises no zombie\n", i);
                }
            }
            // Cleared even when creation failed, so there is no retry each frame: the bouncer
            // stays empty, can be hit again, and tries anew after that hit.
            bouncer.mNeedsZombie = 0;
            bouncer.mSendActivation = 0;
            bouncer.mRise = 0.0f;
        }
    }
    if (bouncer.mZombie < 0) return;
    // Binding fails while the zombie has no body, so it is tried on each update until it succeeds
    // once.
    if (!bouncer.mConstrained && bouncer.mBouncer >= 0 &&
        world->ConstrainZombie(scene, bouncer.mZombie, bouncer.mBouncer, CONSTRAINT_STRENGTH))
        bouncer.mConstrained = 1;
    // Blends from 3 below the bouncer's position to 2.1 above it: a rise of 0 gives -3, 0.5 gives
    // 1.05 - 1.5 = -0.45, and 1 gives 2.1.
    const float height = bouncer.mRise * RISE_TOP - (1.0f - bouncer.mRise) * RISE_BOTTOM;
    world->PlaceZombie(scene, bouncer.mZombie, at + COORD3(0.0f, height, 0.0f));
}

// The result lies in 0 to 3 even without a scene or with an index out of range, so callers index
// mPlayers with it unchecked. It therefore cannot equal NO_CARRIER.
int32_t cMiniGameHamstroBall::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
