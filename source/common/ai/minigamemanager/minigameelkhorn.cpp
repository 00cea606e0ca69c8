// The elkhorn's rules: the local player's tracked pen, the four droppers' cycles with their crush, the
// four spring scales and their dips, the seeded batches every machine creates alike and the spawn
// button's press.
#include "source/common/ai/minigamemanager/minigameelkhorn.h"

#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// The result points into the record's own vector, so it holds until mPoints is resized or
// destroyed. Index 1 starts at float 3. Floats that do not fill a triple are not reachable: seven
// floats make two points.
const float* GetGatePoint(const tMiniGameGateRecord& record, int32_t index) {
    if (index < 0 || index >= record.GetNumPoints()) return nullptr;
    return &record.mPoints[static_cast<size_t>(index) * 3];
}

namespace {

// Null until a world is installed, and this code never deletes it. The methods fetch it through
// GetElkhornWorld and test it for null before use.
cElkhornWorld* gElkhornWorld = nullptr;

// SpawnBatch draws kind, heading and value from this one stream, so another draw from it in the
// middle of a batch would change the zombies that follow.
constexpr int32_t BATCH_STREAM = 0;
constexpr float FULL_TURN = 6.28318531f;
// These two numbers must match the mBodyType column of KINDS, because RequestBatch counts the pen
// by body type. The light kind's 15 has no constant and shows up in the total alone.
constexpr int32_t FAT_BODY_TYPE = 0;
constexpr int32_t AVERAGE_BODY_TYPE = 2;
constexpr int32_t STATE_RAGDOLL = 2;
constexpr int32_t STATE_DEAD = 6;
// The draw adds 0 to 9 to the kind's base value, so an average zombie is worth 180 to 189.
constexpr int32_t VALUE_SPREAD = 10;
constexpr const char* COLOURS[4] = {"Red", "Blue", "Green", "Yellow"};

// A draw of stream 0 in [0, 1].
float Uniform() { return static_cast<float>(static_cast<double>(Rand(BATCH_STREAM)) / RandMax(BATCH_STREAM)); }

// Both bounds are strict, so a zombie exactly on the box's edge is outside.
bool Inside(float x, float low, float high) { return x > low && x < high; }

}  // namespace

void SetElkhornWorld(cElkhornWorld* world) { gElkhornWorld = world; }
cElkhornWorld* GetElkhornWorld() { return gElkhornWorld; }

// Half a sine wave below the rest height. With rest 2.0 and dip 1.5 the height is 2.0 at t = 0,
// about 0.94 at 0.25, 0.5 at 0.5 and 2.0 again at 1.
float cMiniGameElkhorn::tSpringCurve::At(float t) const {
    if (t <= 0.0f || t >= 1.0f) return mRest;
    return mRest - mDip * std::sin(3.14159265f * t);
}

// ---- Lifecycle ----

void cMiniGameElkhorn::Reset() {
    cMiniGameInterface::Reset();
    for (auto& player : mTracked)
        for (tTracked& entry : player) entry = tTracked{};
    for (tDropper& dropper : mDroppers) dropper = tDropper{};
    for (tScale& scale : mScales) scale = tScale{};
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        // The positions behind these flags keep their old values, so a reader has to test the flag
        // first.
        mHasDropArea[p] = mHasAimVolume[p] = mHasButton[p] = false;
        mHasPlayerPoint[p] = false;
    }
    // Clearing this makes the next press count as a first press again in OnButtonPressed.
    mBatchRequested = false;
    mButtonAllowed = false;
}

void cMiniGameElkhorn::Setup() {
    mButtonAllowed = false;
    // The tuning values are global, so they are saved before being overwritten and Cleanup puts
    // them back. A second Setup without a Cleanup between them would save the elkhorn's own
    // values.
    mSavedGetUpDistance = gZombieTuningValues.mGetUpDistance;
    mSavedDeadBodySwitch = gZombieTuningValues.mDeadBodySwitch;
    cElkhornWorld* world = GetElkhornWorld();
    // The tuning is changed even without an arena, so Cleanup has the same pair of values to
    // restore on both paths.
    if (world == nullptr) {
        dbLog("[Elkhorn] no arena to play in\n");
        gZombieTuningValues.mGetUpDistance = GET_UP_DISTANCE;
        gZombieTuningValues.mDeadBodySwitch = true;
        return;
    }
    cScene* scene = GetScene();
    int32_t areas = 0, droppers = 0, scales = 0;
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        mHasDropArea[p] = world->FindDropArea(scene, p, mDropAreas[p]);
        mHasAimVolume[p] = world->FindAimVolume(scene, p, &mAimVolumes[p]);
        mHasButton[p] = world->FindButton(scene, p, &mButtons[p]);
        areas += mHasDropArea[p] ? 1 : 0;
        tDropper& dropper = mDroppers[p];
        // A dropper in mid-cycle is put back to idle here, with its new start position as its rest
        // position.
        dropper = tDropper{};
        dropper.mFound = world->FindDropper(scene, p, &dropper.mStart);
        if (!dropper.mFound) dropper.mStart = COORD3(0.0f, 0.0f, 0.0f);
        dropper.mPosition = dropper.mStart;
        droppers += dropper.mFound ? 1 : 0;
    }
    for (auto& player : mTracked)
        for (tTracked& entry : player) entry = tTracked{};
    char item[32];
    // The mask keeps the colour index within 0..3, and the longest name, with "Yellow", takes 22
    // bytes with its terminator.
    std::snprintf(item, sizeof(item), "MinigameElkHorn%s", COLOURS[GetDisplaySlot(LocalPlayer()) & 3]);
    if (!world->Dress(scene, item)) dbLog("[Elkhorn] no \"%s\" to dress the player\n", item);
    gZombieTuningValues.mGetUpDistance = GET_UP_DISTANCE;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        tScale& scale = mScales[i];
        scale = tScale{};
        for (int32_t part = 0; part < 2; ++part) {
            COORD3 at;
            scale.mFound[part] = world->PrepareScale(scene, i, part, &at);
            // The height found here is the one the part returns to after each dip, so the part
            // must stand at rest when Setup runs.
            scale.mRest[part] = scale.mFound[part] ? at.y : 0.0f;
            // A dip of 0 makes the curve flat, so it yields the rest height until DipScale
            // replaces it.
            scale.mCurves[part] = tSpringCurve{scale.mRest[part], 0.0f};
            // The game-show player charges towards the player's own scale.
            if (part == cElkhornWorld::PLATE && scale.mFound[part]) {
                mHasPlayerPoint[i] = true;
                mPlayerPoints[i] = at;
            }
        }
        scales += scale.mFound[0] ? 1 : 0;
    }
    gZombieTuningValues.mDeadBodySwitch = true;
    dbLog("[Elkhorn] set up: %d drop areas, %d droppers, %d scales\n", areas, droppers, scales);
}

void cMiniGameElkhorn::Cleanup() {
    // This relies on an earlier Setup; without one the saved members still hold their defaults, 0
    // and false.
    gZombieTuningValues.mGetUpDistance = mSavedGetUpDistance;
    gZombieTuningValues.mDeadBodySwitch = mSavedDeadBodySwitch;
}

void cMiniGameElkhorn::StartIntro() {
    mState = STATE_INTRO;
    if (cElkhornWorld* world = GetElkhornWorld()) world->PlayPlayerAnimation(GetScene(), ANIM_INTRO);
}

// ---- The frame ----

void cMiniGameElkhorn::UpdateIntro() {
    // The pen table is not swept during the intro, so mButtonAllowed is not recomputed until play
    // starts.
    const float dt = GetClockStep();
    UpdateDroppers(dt);
    UpdateScales(dt);
}

void cMiniGameElkhorn::UpdatePlay() {
    const float dt = GetClockStep();
    // The sweep runs before the droppers move, so it sees their state from the frame before. A
    // dropper that comes to rest in this frame can open the button in the next one at the
    // earliest.
    UpdateTracked();
    UpdateDroppers(dt);
    UpdateScales(dt);
}

// Drops entries whose zombie is gone or has fallen low, counts the rest that are not dead, and
// derives the button's permission from that count.
void cMiniGameElkhorn::UpdateTracked() {
    cElkhornWorld* world = GetElkhornWorld();
    const int32_t local = LocalPlayer();
    int32_t standing = 0;
    for (tTracked& entry : mTracked[local]) {
        if (entry.mKind == KIND_EMPTY) continue;
        cElkhornWorld::tZombieView zombie;
        // A zombie gone from the manager leaves its entry too.
        if (world == nullptr || !world->GetZombie(GetScene(), entry.mZombie, &zombie)) {
            entry = tTracked{};
            continue;
        }
        // A ragdoll's body can lie far from the zombie's own position, so its height is tested
        // too. Either one below 0.5 ends the tracking.
        const bool low = zombie.mPosition.y < LOW_HEIGHT ||
                         (zombie.mState == STATE_RAGDOLL && zombie.mHasRagdoll && zombie.mRagdollHeight < LOW_HEIGHT);
        if (low) {
            entry = tTracked{};
            continue;
        }
        // A dead zombie keeps its entry and still fills a place in RequestBatch's total, but it
        // does not hold the button back.
        if (zombie.mState != STATE_DEAD) ++standing;
    }
    // Seven standing zombies allow a press and eight do not. The flag is rebuilt on each sweep, so
    // a value set elsewhere lasts until the next one.
    mButtonAllowed = mBatchRequested && standing < BUTTON_LIMIT && !mDroppers[local].mActive;
}

// Runs the cycle that OnSpawnButton starts: slam 0.2 s, bounce up 0.3 s, bounce down 0.3 s, wait
// 0.5 s, lift 1 s, about 2.3 s in all. A state ends on the first frame that reaches its limit, and
// the time left over is dropped, so long frames stretch the cycle.
void cMiniGameElkhorn::UpdateDroppers(float dt) {
    cElkhornWorld* world = GetElkhornWorld();
    cScene* scene = GetScene();
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        tDropper& dropper = mDroppers[p];
        // Without its prop a dropper neither moves nor crushes.
        if (!dropper.mActive || !dropper.mFound) continue;
        dropper.mTime += dt;
        // The bottom of the travel. The moves are summed frame by frame and drift with the frame
        // length, so the states snap to this point or to mStart when they end.
        const COORD3 low(dropper.mStart.x, dropper.mStart.y - DROP, dropper.mStart.z);
        switch (dropper.mState) {
            case DROPPER_SLAM:
                if (dropper.mTime < SLAM_SECONDS) {
                    dropper.mPosition.y -= SLAM_SPEED * dt;
                    // The crush comes halfway through the slam, and mCrushed keeps later frames of
                    // the same cycle from repeating it.
                    if (dropper.mTime > CRUSH_SECONDS && !dropper.mCrushed) {
                        dropper.mCrushed = true;
                        Crush(p);
                    }
                } else {
                    dropper.mState = DROPPER_BOUNCE_UP;
                    dropper.mTime = 0.0f;
                    dropper.mPosition = low;
                }
                break;
            case DROPPER_BOUNCE_UP:
                if (dropper.mTime < BOUNCE_SECONDS) {
                    dropper.mPosition.y += BOUNCE_SPEED * dt;
                    // Catches a slam whose frames jumped over its crush window. With frames of
                    // 0.25 s the slam ends at once without a crush, and the next frame, at 0.25 s
                    // into the bounce, does it here.
                    if (dropper.mTime > CRUSH_SECONDS && !dropper.mCrushed) {
                        dropper.mCrushed = true;
                        Crush(p);
                    }
                } else {
                    dropper.mState = DROPPER_BOUNCE_DOWN;
                    dropper.mTime = 0.0f;
                }
                break;
            case DROPPER_BOUNCE_DOWN:
                if (dropper.mTime < BOUNCE_SECONDS) {
                    // Undoes the rise of about 1.63, a third of the drop, that the bounce up made
                    // at the same speed.
                    dropper.mPosition.y -= BOUNCE_SPEED * dt;
                } else {
                    dropper.mState = DROPPER_WAIT;
                    dropper.mTime = 0.0f;
                    dropper.mPosition = low;
                }
                break;
            case DROPPER_WAIT:
                if (dropper.mTime < WAIT_SECONDS) break;
                // Each machine runs all four droppers, so without this test one cycle would bring
                // a request from every machine. By now the crush has emptied its entries, and the
                // request counts the survivors.
                if (p == LocalPlayer()) RequestBatch();
                dropper.mState = DROPPER_LIFT;
                dropper.mTime = 0.0f;
                break;
            case DROPPER_LIFT:
                if (dropper.mTime < LIFT_SECONDS) {
                    dropper.mPosition.y += LIFT_SPEED * dt;
                } else {
                    // The lift covers 4.9 in its second; the snap removes what the frame steps
                    // added or missed.
                    dropper.mPosition = dropper.mStart;
                    // From here OnSpawnButton accepts a new cycle, and UpdateTracked may allow the
                    // button again.
                    dropper.mActive = false;
                    dropper.mCrushed = false;
                    dropper.mState = DROPPER_IDLE;
                    dbLog("[Elkhorn] dropper %d back at rest\n", p + 1);
                }
                break;
            default: break;
        }
        // This also runs in the frame that ends the cycle, so the prop receives its exact rest
        // position before the updates stop.
        if (world != nullptr) world->PlaceDropper(scene, p, dropper.mPosition);
    }
}

// Steers the parts by speed instead of setting their height: each frame it asks for the speed that
// closes the gap to the curve, or to the rest height when no dip runs.
void cMiniGameElkhorn::UpdateScales(float dt) {
    cElkhornWorld* world = GetElkhornWorld();
    if (world == nullptr) return;
    cScene* scene = GetScene();
    const float step = dt > 0.0f ? dt : 0.0f;
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        tScale& scale = mScales[i];
        const bool dipping = scale.mDipTimer > 0.0f;
        // Turns the time left into the curve's run: 0.3 s left gives 0, 0.15 s gives 0.5, the
        // deepest point, and 0 s gives 1.
        const float t = (DIP_SECONDS - scale.mDipTimer) * DIP_RATE;
        for (int32_t part = 0; part < 2; ++part) {
            if (!scale.mFound[part]) continue;
            const float target = dipping ? scale.mCurves[part].At(t) : scale.mRest[part];
            const float now = world->GetScaleHeight(scene, i, part);
            // The body reaches the height within the frame; a frame of no time stands still.
            world->DriveScale(scene, i, part, step > 0.0f ? (target - now) / step : 0.0f);
        }
        // Counted down after both parts, so plate and collision read the same point of the dip.
        if (dipping) scale.mDipTimer -= dt;
    }
}

// ---- The crush and the batches ----

void cMiniGameElkhorn::Crush(int32_t player) {
    cElkhornWorld* world = GetElkhornWorld();
    if (world == nullptr || !mDroppers[player].mFound) return;
    cScene* scene = GetScene();
    COORD3 min, max;
    if (!world->GetDropperBox(scene, player, &min, &max)) return;
    int32_t crushed = 0;
    // The local pen is crushed through its table, so that the entries are freed with the zombies.
    // Other players' rows are never filled on this machine, so their zombies come from the world's
    // pool.
    if (player == LocalPlayer()) {
        for (tTracked& entry : mTracked[player]) {
            if (entry.mKind == KIND_EMPTY) continue;
            cElkhornWorld::tZombieView zombie;
            if (!world->GetZombie(scene, entry.mZombie, &zombie)) {
                entry = tTracked{};
                continue;
            }
            // Height is ignored: a zombie anywhere above or below the box counts as under the
            // dropper.
            if (Inside(zombie.mPosition.x, min.x, max.x) && Inside(zombie.mPosition.z, min.z, max.z)) {
                world->CrushZombie(scene, entry.mZombie);
                entry = tTracked{};
                ++crushed;
            } else if (zombie.mState == STATE_DEAD) {
                entry = tTracked{};
            }
        }
    } else {
        int32_t pool[NUM_TRACKED * 4];
        const int32_t n = world->GetPoolZombies(scene, player, pool, NUM_TRACKED * 4);
        for (int32_t i = 0; i < n; ++i) {
            cElkhornWorld::tZombieView zombie;
            if (!world->GetZombie(scene, pool[i], &zombie)) continue;
            if (!Inside(zombie.mPosition.x, min.x, max.x) || !Inside(zombie.mPosition.z, min.z, max.z)) continue;
            world->CrushZombie(scene, pool[i]);
            ++crushed;
        }
    }
    world->DrawBox(scene, COORD3(min.x, min.y - 1.0f, min.z), COORD3(max.x, max.y + 1.0f, max.z));
    dbLog("[Elkhorn] dropper %d crushes %d zombies\n", player + 1, crushed);
}

// Light zombies are counted in the total only, since ChooseKind needs just the average and fat
// counts.
bool cMiniGameElkhorn::RequestBatch() {
    const int32_t local = LocalPlayer();
    int32_t total = 0, fat = 0, average = 0;
    for (const tTracked& entry : mTracked[local]) {
        if (entry.mKind == KIND_EMPTY) continue;
        ++total;
        fat += KINDS[entry.mKind].mBodyType == FAT_BODY_TYPE ? 1 : 0;
        average += KINDS[entry.mKind].mBodyType == AVERAGE_BODY_TYPE ? 1 : 0;
    }
    // A refusal leaves mBatchRequested as it was. The limit is the pen's 24 places, not the
    // table's 48 entries.
    if (total >= PEN_SIZE) return false;
    cElkhornBroadcastEvent batch;
    // The states of both random streams travel with the counts, so that each machine can start the
    // batch from the same point and choose the same kinds.
    batch.SetRing(static_cast<int32_t>(GetRandState(0)), static_cast<int32_t>(GetRandState(1)), local, total, average,
                  fat);
    mBatchRequested = true;
    BroadcastMiniGameEvent(GetScene(), batch, BROADCAST_NORMAL, __FILE__, __LINE__);
    return true;
}

// Fills minimums first: fat up to two, then average up to three, then by the draw. From an empty
// pen, draws of 0.3 give fat, fat, average, average, average, then light. A draw of 0.8 or more
// gives fat whatever the counts.
int32_t cMiniGameElkhorn::ChooseKind(float r, int32_t* average, int32_t* fat) {
    if (*average > 2 && *fat > 1 && r < KINDS[KIND_LIGHT].mThreshold) return KIND_LIGHT;
    if (*fat > 1 && r < KINDS[KIND_AVERAGE].mThreshold) {
        ++*average;
        return KIND_AVERAGE;
    }
    ++*fat;
    return KIND_FAT;
}

// corners[0] is the origin, corners[1] ends the columns and corners[2] ends the rows. The halves
// put a zombie in the middle of its cell: n = 8 is column 2, row 1, so u = 2.5 / 6 and v = 1.5 /
// 4.
COORD3 cMiniGameElkhorn::GridPosition(const COORD3 corners[3], int32_t n) {
    const float u = (static_cast<float>(n % GRID_COLUMNS) + 0.5f) / static_cast<float>(GRID_COLUMNS);
    const float v = (static_cast<float>(n / GRID_COLUMNS) + 0.5f) / static_cast<float>(GRID_ROWS);
    return corners[0] + (corners[1] - corners[0]) * u + (corners[2] - corners[0]) * v;
}

// Tops the pen up to 24: a total of 20 makes four zombies, on cells 3 down to 0, and a total of 24
// makes none. The counts are copies that ChooseKind raises as the batch grows.
void cMiniGameElkhorn::SpawnBatch(int32_t player, int32_t total, int32_t average, int32_t fat) {
    // The handler took the player within 0..3 and the counts within the pen.
    if (player < 0 || player >= NUM_PLAYERS || total < 0 || total > PEN_SIZE) return;
    cAudioManager::Instance().PostEventByName("MinigameMooseGateOpen");
    cElkhornWorld* world = GetElkhornWorld();
    if (world == nullptr || !mHasDropArea[player]) {
        dbLog("[Elkhorn] no drop area for player %d's batch\n", player);
        return;
    }
    cScene* scene = GetScene();
    const bool own = player == LocalPlayer();
    int32_t made = 0;
    for (int32_t n = PEN_SIZE - total - 1; n >= 0; --n) {
        // Kind, heading and value are drawn in this order, one draw each. Reordering them, or
        // skipping one on some machines, would make the batches differ.
        const int32_t kind = ChooseKind(Uniform(), &average, &fat);
        const float heading = Uniform() * FULL_TURN;
        // Every machine draws the value, so the streams stay alike for the next zombie.
        const int32_t value = KINDS[kind].mValue + static_cast<int32_t>(Rand(BATCH_STREAM) % VALUE_SPREAD);
        const int32_t zombie = world->CreateZombie(scene, KINDS[kind].mBodyType, GridPosition(mDropAreas[player], n), heading);
        // A failed creation is skipped after all three draws, so the zombies after it still match
        // the other machines.
        if (zombie < 0) continue;
        ++made;
        if (!own) continue;
        // Takes the first empty entry. If there were none, the zombie would still exist but would
        // neither score nor count towards the pen.
        for (tTracked& entry : mTracked[player]) {
            if (entry.mKind != KIND_EMPTY) continue;
            entry.mKind = kind;
            entry.mZombie = zombie;
            entry.mValue = value;
            break;
        }
    }
    dbLog("[Elkhorn] batch of %d for player %d%s\n", made, player, own ? " in the local pen" : "");
}

// ---- The spawn button ----

bool cMiniGameElkhorn::OnButtonPressed(cGameActor* actor) {
    cScene* scene = GetScene();
    // Another player's actor is turned away here; his press reaches this machine as an event
    // instead.
    if (actor == nullptr || scene == nullptr || actor != scene->GetPlayer(LocalPlayer())) return false;
    // The moose head animation's first press starts the first cycle, which asks for the first batch:
    // the button is not allowed before it, or no batch would ever come.
    const bool firstPress = !mBatchRequested && !mDroppers[LocalPlayer()].mActive;
    if (!mButtonAllowed && !firstPress) {
        dbLog("[Elkhorn] the spawn button is refused\n");
        return false;
    }
    // Closes the button at once instead of waiting for the next sweep. The dropper does not start
    // here but in OnSpawnButton.
    mButtonAllowed = false;
    cElkhornBroadcastEvent press;
    press.mType = EVENT_BUTTON;
    press.mIndex = LocalPlayer();
    BroadcastMiniGameEvent(scene, press, BROADCAST_NORMAL, __FILE__, __LINE__);
    return true;
}

void cMiniGameElkhorn::OnSpawnButton(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    cElkhornWorld* world = GetElkhornWorld();
    cScene* scene = GetScene();
    // The animation plays even when the dropper is already busy; the test below then keeps the
    // running cycle from starting over.
    if (world != nullptr) world->PlayDropperAnimation(scene, player);
    tDropper& dropper = mDroppers[player];
    if (dropper.mActive) return;
    dropper.mActive = true;
    dropper.mCrushed = false;
    dropper.mState = DROPPER_SLAM;
    dropper.mTime = 0.0f;
    if (world != nullptr) {
        world->PlaySound(scene, "MinigameMooseButtonPress", mButtons[player]);
        world->PlaySound(scene, "MinigameMooseDropperActivated", dropper.mPosition);
    }
    dbLog("[Elkhorn] dropper %d slams down\n", player + 1);
}

// A player without a button, or out of range, gets the origin, so the result alone does not tell
// whether a button exists.
void cMiniGameElkhorn::GetObjectPosition(COORD3* out, int32_t player) const {
    if (out == nullptr) return;
    *out = player >= 0 && player < NUM_PLAYERS && mHasButton[player] ? mButtons[player] : COORD3(0.0f, 0.0f, 0.0f);
}

// On false the output is left untouched.
bool cMiniGameElkhorn::GetAimVolume(int32_t player, COORD3* out) const {
    if (player < 0 || player >= NUM_PLAYERS || !mHasAimVolume[player] || out == nullptr) return false;
    *out = mAimVolumes[player];
    return true;
}

// ---- The scales ----

void cMiniGameElkhorn::OnZombieTouchedProp(tAIWord zombie, tAIWord object, tAIWord, tAIWord contact) {
    cElkhornWorld* world = GetElkhornWorld();
    cElkhornWorld::tTouch touch;
    if (world == nullptr || !world->ReadTouch(GetScene(), zombie, object, contact, &touch)) return;
    OnScaleTouch(touch);
}

// Does two separate jobs: it scores the zombie if it is in the local pen, then dips the touched
// plate whoever owns the zombie, so that all machines show the dip.
void cMiniGameElkhorn::OnScaleTouch(const cElkhornWorld::tTouch& touch) {
    if (touch.mState != STATE_RAGDOLL || !touch.mScaleBase || touch.mZombie < 0) return;
    cElkhornWorld* world = GetElkhornWorld();
    cScene* scene = GetScene();
    const int32_t local = LocalPlayer();
    for (tTracked& entry : mTracked[local]) {
        if (entry.mKind == KIND_EMPTY || entry.mZombie != touch.mZombie) continue;
        // AddPoints takes the new score and the gain: from 1000, a zombie worth 357 passes 1357
        // and 357.
        AddPoints(local, GetScore(local) + entry.mValue, entry.mValue);
        if (world != nullptr) world->SetZombieHeld(scene, touch.mZombie, true);
        dbLog("[Elkhorn] zombie %d scores %d on the scale\n", touch.mZombie, entry.mValue);
        // Emptying the entry is what makes a zombie score once, as its next touch finds no match.
        // It must come after the last use of mValue.
        entry = tTracked{};
        break;
    }
    if (!touch.mHasRagdoll || touch.mScale < 0 || touch.mScale >= NUM_PLAYERS) return;
    tScale& scale = mScales[touch.mScale];
    // An impact counts as a negative speed. The first body's is taken if it is negative, otherwise
    // the second's, and DipScale ignores the result if it is too slow.
    float speed = touch.mSpeeds[0] < 0.0f ? touch.mSpeeds[0] : touch.mSpeeds[1];
    bool known = false;
    for (int32_t i = 0; i < scale.mNumZombies && !known; ++i) known = scale.mZombies[i] == touch.mZombie;
    if (known) {
        // A zombie that has hit this scale before pushes half as hard, -6 becoming -3, so a body
        // bouncing on the plate dips it less.
        speed *= 0.5f;
    } else if (scale.mNumZombies < MAX_SCALE_ZOMBIES) {
        scale.mZombies[scale.mNumZombies++] = touch.mZombie;
        if (world != nullptr) {
            world->MarkOnScale(scene, touch.mZombie);
            COORD3 at(0.0f, scale.mRest[0], 0.0f);
            if (mHasPlayerPoint[touch.mScale]) at = mPlayerPoints[touch.mScale];
            world->PlaySound(scene, "MinigameElkhornBodyHitScale", at);
        }
    }
    cElkhornWorld::tZombieView view;
    // Without a view of the zombie the type is -1, which matches no factor in DipScale.
    const int32_t bodyType = world != nullptr && world->GetZombie(scene, touch.mZombie, &view) ? view.mBodyType : -1;
    DipScale(touch.mScale, speed, bodyType);
}

// A fat zombie at -4 gives 4 * 2.5 / 7, a dip of about 1.43; at -5 it would be 1.79 and is cut to
// 1.5. Speeds from -2 upwards do nothing.
void cMiniGameElkhorn::DipScale(int32_t index, float speed, int32_t bodyType) {
    if (index < 0 || index >= NUM_PLAYERS || speed >= SLOW_IMPACT) return;
    tScale& scale = mScales[index];
    float x = -speed;
    if (bodyType == FAT_BODY_TYPE) x *= FAT_FACTOR;
    // The range test comes first because the type indexes the tuning array and may be -1.
    if (bodyType >= 0 && bodyType < tZombieTuningValues::NUM_BODY_TYPES && gZombieTuningValues.mHalfImpactTypes[bodyType])
        x *= 0.5f;
    float dip = x / IMPACT_DIVISOR;
    if (dip > MAX_DIP) dip = MAX_DIP;
    const bool running = scale.mDipTimer > 0.0f;
    cElkhornWorld* world = GetElkhornWorld();
    const float plate = world != nullptr && scale.mFound[0] ? world->GetScaleHeight(GetScene(), index, cElkhornWorld::PLATE)
                                                            : scale.mRest[0];
    // Plate and collision get the same dip, each from its own rest height, so they move together.
    for (int32_t part = 0; part < 2; ++part) scale.mCurves[part] = tSpringCurve{scale.mRest[part], dip};
    if (!running) {
        scale.mDipTimer = DIP_SECONDS;
        return;
    }
    // The new dip takes over from where the plate stands now.
    float t = 0.0f;
    while (t < DIP_SEARCH && scale.mCurves[0].At(t) > plate) t += DIP_STEP;
    // With rest 2.0, dip 1.5 and the plate at 1.25, the search stops near t = 0.17 and leaves
    // about 0.25 s. It looks at the downward half alone, so a plate already below the new dip's
    // lowest point starts near t = 0.5 with about 0.15 s left.
    scale.mDipTimer = DIP_SECONDS - DIP_SECONDS * t;
}

void cMiniGameElkhorn::OnZombieCreated(cZombieInfo* zombie) {
    cElkhornWorld* world = GetElkhornWorld();
    if (zombie == nullptr || world == nullptr) return;
    // The class is set for each zombie created; the flag limits just the message. Reset does not
    // clear it, so the message appears once in the object's life.
    if (!world->SetElkhornClass(GetScene(), zombie) && !mClassMissingLogged) {
        mClassMissingLogged = true;
        dbLog("[Elkhorn] no zombie class \"ElkhornZombie\"\n");
    }
}

// Dead zombies still in the table are counted, unlike in UpdateTracked's standing count.
int32_t cMiniGameElkhorn::CountTracked() const {
    int32_t n = 0;
    for (const tTracked& entry : mTracked[LocalPlayer()]) n += entry.mKind != KIND_EMPTY ? 1 : 0;
    return n;
}

bool cMiniGameElkhorn::IsTracked(int32_t zombie) const {
    // Empty entries hold -1, the same number that stands for no zombie, so negative indices are
    // refused outright.
    if (zombie < 0) return false;
    for (const tTracked& entry : mTracked[LocalPlayer()])
        if (entry.mKind != KIND_EMPTY && entry.mZombie == zombie) return true;
    return false;
}

// Falls back to 0 without a scene or for a number outside 0..3, so callers can index the player
// arrays with the result unchecked.
int32_t cMiniGameElkhorn::LocalPlayer() const {
    const int32_t local = GetScene() != nullptr ? GetScene()->GetLocalUserPlayer() : 0;
    return local >= 0 && local < NUM_PLAYERS ? local : 0;
}
