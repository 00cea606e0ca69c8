// Names the game compares by hash, fixed before the game object exists, and the small game-core
// operations beside them: zombie dialogue contexts, the limb test, view bands, depth-state masks and
// the timed spheres.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"

// The "ContextInstance" values of a zombie's dialogue.
constexpr uint32_t HASH_MERC = HashName("Merc");
constexpr uint32_t HASH_LOOTER = HashName("Looter");
// A prop whose item is one of these is a severed limb.
constexpr uint32_t HASH_LEFT_ARM = HashName("LeftArm");
constexpr uint32_t HASH_RIGHT_ARM = HashName("RightArm");
constexpr uint32_t HASH_LEFT_LEG = HashName("LeftLeg");
constexpr uint32_t HASH_RIGHT_LEG = HashName("RightLeg");
constexpr uint32_t HASH_HEAD = HashName("Head");
// The dialog the video action shows, the trolley that gets an acetylene tank, the bike whose hits on
// zombies count, the combo garage's spray item.
constexpr uint32_t HASH_DLG_CONNECTING = HashName("DlgConnecting");
constexpr uint32_t HASH_DOLLY = HashName("Dolly");
constexpr uint32_t HASH_RABBIT_BIKE = HashName("RabbitBike");
constexpr uint32_t HASH_SPRAYPAINT = HashName("Spraypaint");
// Audio event names and the velocity field of an audio event.
constexpr uint32_t HASH_VOCAL_FX = HashName("VocalFX");
constexpr uint32_t HASH_COLLISION_EVENT = HashName("CollisionEvent");
constexpr uint32_t HASH_PROP_EVENT = HashName("PropEvent");
constexpr uint32_t HASH_VELOCITY = HashName("Velocity");
// Front-end dialogs of the negotiations and the tutorials.
constexpr uint32_t HASH_COMMIT_RESUME_GAME = HashName("CommitResumeGame");
constexpr uint32_t HASH_RESUME_GAME = HashName("ResumeGame");
constexpr uint32_t HASH_CLOST_TUT = HashName("ClostTut");

// "Looter" for zombie kind 22, "Merc" for kinds 23 and 24, 0 for any other kind.
uint32_t GetZombieDialogueContextHash(int32_t zombieKind);
bool IsSeveredLimbName(uint32_t itemNameHash);

// The band of the screen one view of the game object covers.
struct tViewBand {
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 1.0f;
    float mBottom = 1.0f;
    int32_t mIndex = 0;
};
// Left is the view's share of the width (1.0 once the index reaches the count), the band is one
// share wide and the whole height.
void SetViewBand(tViewBand& band, int32_t count);

// The three depth-state word pairs of the game object, derived from the default pair while the
// switch is on.
struct tDepthStates {
    static constexpr uint32_t CLEARED_FIRST = 0xFFFFFF;
    static constexpr uint32_t CLEARED_SECOND = 0xFFFFFFFFu;
    bool mOn = false;
    uint32_t mPairs[3][2] = {
        {CLEARED_FIRST, CLEARED_SECOND}, {CLEARED_FIRST, CLEARED_SECOND}, {CLEARED_FIRST, CLEARED_SECOND}};
};
// Only a change of the switch changes the pairs.
void SetDepthStates(tDepthStates& states, bool on, uint32_t defaultFirst, uint32_t defaultSecond);

struct tTimedSphere {
    COORD3 mCentre{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    float mExpiry = 0.0f;  // seconds
    int32_t mId = -1;
    uint8_t mActive = 0;
};
// The id of the last active, unexpired sphere in table order whose radius exceeds the point's
// distance from its centre; -1 when none.
int32_t FindSphereHit(const tTimedSphere* spheres, int32_t count, const COORD3& point, float now);

// The program-wide tuning value that the arena minigames and the camera behaviours answer from their
// shared tuning query; 1 at start.
extern float gBehaviourTuning;
