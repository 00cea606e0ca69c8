// Small game-core operations: zombie dialogue contexts, the limb test, view bands, depth states and
// timed spheres.
#include "source/common/core/gamecoreops.h"

#include <initializer_list>

uint32_t GetZombieDialogueContextHash(int32_t zombieKind) {
    if (zombieKind == 22) return HASH_LOOTER;
    if (zombieKind == 23 || zombieKind == 24) return HASH_MERC;
    return 0;
}

bool IsSeveredLimbName(uint32_t itemNameHash) {
    for (uint32_t limb : {HASH_LEFT_ARM, HASH_RIGHT_ARM, HASH_LEFT_LEG, HASH_RIGHT_LEG, HASH_HEAD}) {
        if (itemNameHash == limb) return true;
    }
    return false;
}

// An index of 1 with a count of 4 gives left 0.25 and right 0.5. An index at or past the count
// gives left 1.0 and a right edge beyond 1.0, so the band lies off the screen.
void SetViewBand(tViewBand& band, int32_t count) {
    if (count <= 0) count = 1;
    band.mLeft = band.mIndex < count ? static_cast<float>(band.mIndex) / static_cast<float>(count) : 1.0f;
    band.mTop = 0.0f;
    band.mRight = band.mLeft + 1.0f / static_cast<float>(count);
    band.mBottom = 1.0f;
}

void SetDepthStates(tDepthStates& states, bool on, uint32_t d, uint32_t e) {
    // While the switch stays on, new values of d and e are ignored; they are taken up only when it
    // goes off and on again.
    if (states.mOn == on) return;
    states.mOn = on;
    if (!on) {
        for (auto& pair : states.mPairs) {
            pair[0] = tDepthStates::CLEARED_FIRST;
            pair[1] = tDepthStates::CLEARED_SECOND;
        }
        return;
    }
    // Each word keeps the default's bits inside the mask, loses those outside it and has the
    // second constant's bits forced on: d = 0x1234 gives 0x80 here and 0x1190 in the second pair.
    states.mPairs[0][0] = (d & 0xFFFF0880u) | 0x80u;
    states.mPairs[0][1] = (e & 0xFFFFFF23u) | 0xFF23u;
    states.mPairs[1][0] = (d & 0xFFFFF190u) | 0x190u;
    states.mPairs[1][1] = (e & 0xFFFF0042u) | 0x42u;
    states.mPairs[2][0] = (d & 0xFFFFF990u) | 0x190u;
    states.mPairs[2][1] = (e & 0xFFFF0041u) | 0x41u;
}

int32_t FindSphereHit(const tTimedSphere* spheres, int32_t count, const COORD3& point, float now) {
    int32_t hit = -1;
    for (int32_t i = 0; spheres && i < count; ++i) {
        const tTimedSphere& sphere = spheres[i];
        if (!sphere.mActive || now >= sphere.mExpiry) continue;
        const float dx = point.x - sphere.mCentre.x;
        const float dy = point.y - sphere.mCentre.y;
        const float dz = point.z - sphere.mCentre.z;
        // Comparing squares spares a square root, but a radius of -2 would then pass for 2, hence
        // the separate sign test. A point exactly on the surface misses. The loop runs on after a
        // hit so that a later sphere replaces an earlier one.
        if (sphere.mRadius * sphere.mRadius > dx * dx + dy * dy + dz * dz && sphere.mRadius > 0.0f) hit = sphere.mId;
    }
    return hit;
}

float gBehaviourTuning = 1.0f;
