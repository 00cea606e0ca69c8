// Player attributes and the party event of attribute 14.
#include "source/common/core/playerattributes.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The value one level of each attribute is worth.
constexpr float kUnitValues[cPlayerAttributes::NUM_ATTRIBUTES] = {
    0.1f, 0.1f, 0.1f, 0.1f, 1.0f, 0.5f, 1.0f,  2.0f,  3.0f,  3.0f, 3.0f, 3.0f, 3.0f,
    3.0f, 1.0f, 0.5f, 3.0f, 3.0f, 3.0f, 0.25f, 0.25f, 0.25f, 0.1f, 0.1f, 0.1f,
};

// Valid indices run from 0 to 24; the callers answer any other index with zero or with no change.
bool IsValidAttribute(int32_t attribute) { return attribute >= 0 && attribute < cPlayerAttributes::NUM_ATTRIBUTES; }

// The announcement is optional: without a scene, an AI manager or a broadcast manager it is
// skipped, and the caller still changes the level.
void SendPartyBuff(cScene* scene, bool on, int32_t line) {
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    if (!broadcasts) return;
    cNPCPartyBroadcastEvent event;
    event.mRoutingMode = BROADCAST_NORMAL;
    event.SetPartyBuff(on);
    broadcasts->Broadcast(event, "source/Common/core/playerattributes", line);
}

}  // namespace

void cPlayerAttributes::Init() {
    mHeader = 0;
    for (int32_t& level : mLevels) level = 0;
}

int32_t cPlayerAttributes::GetLevel(int32_t attribute) const {
    return IsValidAttribute(attribute) ? mLevels[attribute] : 0;
}

// Stores the level as given, negative values included, and announces nothing.
void cPlayerAttributes::SetLevel(int32_t attribute, int32_t level) {
    if (IsValidAttribute(attribute)) mLevels[attribute] = level;
}

float cPlayerAttributes::GetScaledAttribute(int32_t attribute) const {
    if (!IsValidAttribute(attribute)) return 0.0f;
    int32_t level = mLevels[attribute];
    // Lifts the local copy, so mLevels keeps its real value. Attribute 7 at level 3 gives 2.0 x 3
    // = 6.0; at level 0 with everything unlocked it gives 2.0.
    if (gConfig.missions_everything_unlocked && level <= 0) level = 1;
    return kUnitValues[attribute] * static_cast<float>(level);
}

void cPlayerAttributes::OnAttributeRaised(int32_t attribute, cScene* scene) {
    if (attribute != PARTY_ATTRIBUTE || gConfig.missions_everything_unlocked) return;
    // Relies on the level not being added yet: going from 0 to 1 announces, going from 1 to 2 does
    // not.
    if (mLevels[PARTY_ATTRIBUTE] <= 0) SendPartyBuff(scene, true, 266);
}

void cPlayerAttributes::OnAttributeLowered(int32_t attribute, cScene* scene) {
    if (attribute != PARTY_ATTRIBUTE || gConfig.missions_everything_unlocked) return;
    // Relies on the level being removed already: going from 1 to 0 announces, going from 2 to 1
    // does not.
    if (mLevels[PARTY_ATTRIBUTE] <= 0) SendPartyBuff(scene, false, 284);
}

void RaisePlayerAttribute(cPlayerAttributes& attributes, int32_t attribute, cScene* scene) {
    if (!IsValidAttribute(attribute)) return;
    attributes.OnAttributeRaised(attribute, scene);
    ++attributes.mLevels[attribute];
}

void ResetPlayerAttributes(cPlayerAttributes& attributes, cScene* scene) {
    for (int32_t attribute = 0; attribute < cPlayerAttributes::NUM_ATTRIBUTES; ++attribute) {
        // Attribute 14 at level 3 passes 2 and 1 silently and sends one event at 0. A level that
        // starts at 0 or below sends none.
        while (attributes.mLevels[attribute] > 0) {
            --attributes.mLevels[attribute];
            attributes.OnAttributeLowered(attribute, scene);
        }
    }
}
