// The geometry of the AI manager's per-frame actor rules.
#include "source/common/ai/actorrules.h"

#include <algorithm>
#include <cmath>

namespace {

// A quarter turn is both the half-width of the front arc tested in ComputePushAside and the turn
// from a heading to its side direction.
constexpr float HALF_PI = PI * 0.5f;
constexpr float SIXTY_DEGREES = 1.0471976f;

// Heading 0 gives +z and HALF_PI gives +x. This matches atan2(d.x, d.z), so a bearing and a
// heading can be subtracted directly.
COORD3 HeadingVector(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }

}  // namespace

COORD3 ApplyZombieContact(const COORD3& position, const COORD3& velocity, const tZombieContact& contact) {
    COORD3 v = velocity;
    if (contact.mKind != tZombieContact::KIND_RIGID) return v;
    const COORD3 towards = contact.mOtherPosition - position;
    // The clamp keeps the loop inside mNormals; a negative count leaves the velocity unchanged.
    const int32_t points = std::clamp(contact.mPointCount, 0, tZombieContact::MAX_POINTS);
    for (int32_t i = 0; i < points; ++i) {
        // The test uses the velocity already cut by earlier points, so the remaining normals are
        // skipped once the body moves away.
        if (Dot(v, towards) < 0.0f) continue;
        const COORD3& n = contact.mNormals[i];
        // Assumes a unit normal. Velocity (1, 0, 1) against normal (-1, 0, 0) becomes (0, 0, 1):
        // the sliding part survives.
        v = v - n * Dot(v, n);
    }
    return v;
}

bool ComputePushAside(const COORD3& zombie, const tPusher& pusher, COORD3* push) {
    const COORD3 d = zombie - pusher.mPosition;
    if (d.x * d.x + d.z * d.z > pusher.mRadiusSquared || std::fabs(d.y) > 2.0f) return false;
    if (Dot(HeadingVector(pusher.mHeading), d) <= 0.0f) return false;
    // With heading 0 and d = (0.3, 0, 0.4), a is about 0.64, so the push is (1, 0, 0).
    const float a = WrapAngle(std::atan2(d.x, d.z) - pusher.mHeading);
    COORD3 direction(0.0f, 0.0f, 0.0f);
    if (a > -HALF_PI && a < 0.0f) {
        direction = HeadingVector(pusher.mHeading - HALF_PI);
    } else if (a > 0.0f && a < HALF_PI) {
        direction = HeadingVector(pusher.mHeading + HALF_PI);
    }
    *push = direction * 1.0f;
    return true;
}

tSeparation ComputeSurvivorSeparation(const tSeparationInput& input) {
    tSeparation result;
    const COORD3 forward = HeadingVector(input.mPlayerHeading);
    const COORD3 d = input.mSurvivor - input.mPlayer;
    const float r2 = d.x * d.x + d.z * d.z;
    const float inner = input.mSurvivorInWideStates ? 0.8f : 0.5f;
    const float outer = input.mSurvivorInWideStates ? 1.5f : 1.0f;
    // Set before the early return, so it is reported even when no push follows.
    result.mRefilterProxy = r2 < 1.5f && !input.mSurvivorInWideStates;
    if (input.mSurvivorDown || r2 >= outer || Dot(d, forward) < -0.1f || std::fabs(d.y) > 1.8f) return result;

    const float dist = std::sqrt(r2);
    const float bearing = std::atan2(d.x, d.z);
    const float a = WrapAngle(bearing - input.mPlayerHeading);
    const float length = std::sqrt(Dot(d, d));
    // Coinciding positions have no direction; the fallback avoids dividing by zero.
    COORD3 u = length > 0.0f ? d / length : COORD3(0.0f, 0.0f, 1.0f);
    if (input.mPlayerInShoveStates && !input.mSurvivorInWideStates && dist < 0.55f && !input.mSurvivorNeverFlinches) {
        result.mRequestReaction = true;
        result.mReactionAngle = bearing;
    }
    u = COORD3::RotateAroundAxis(u, COORD3(0.0f, 1.0f, 0.0f), a > 0.0f ? SIXTY_DEGREES : -SIXTY_DEGREES);
    // A survivor on top of the player is sent back the way the player faces from.
    if (dist < 0.1f) u = -forward;
    // With inner 0.5 and outer 1.0, a distance of 0.6 gives t = 0.2 and strength 0.8 * 0.3 * 5 =
    // 1.2.
    const float t = std::clamp((dist - inner) / (outer - inner), 0.0f, 1.0f);
    const float strength = (1.0f - t) * (0.9f - dist) * 5.0f;
    const float uLength = std::sqrt(Dot(u, u));
    result.mPush = true;
    result.mPushVector = uLength > 0.0f ? u * (strength / uLength) : COORD3(0.0f, 0.0f, 0.0f);
    return result;
}
