// The clothing manager's record of dispensed clothing: which dispenser gave each worn part, the
// part group emotes, and the clothing part table's flags.
#include "source/common/ai/clothingmanager/clothingmanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The groups in the order their restored emote is chosen.
constexpr int32_t GROUP_OF_PART[cClothingManager::NUM_PARTS] = {
    cClothingManager::GROUP_HEADWEAR, cClothingManager::GROUP_HEAD, cClothingManager::GROUP_HEAD,
    cClothingManager::GROUP_BODY,     cClothingManager::GROUP_BODY, cClothingManager::GROUP_BODY,
    cClothingManager::GROUP_FEET};

bool TouchesGroup(const cClothingDispenserItem& part, int32_t group) {
    for (int32_t p = 0; p < cClothingManager::NUM_PARTS; ++p)
        if (GROUP_OF_PART[p] == group && part.mParts[p]) return true;
    return false;
}

}  // namespace

cClothingManager::cClothingManager(cScene* scene) : cPlaceholderManager(scene) {}

int32_t cClothingManager::GetGroupOfPart(int32_t part) {
    return part >= 0 && part < NUM_PARTS ? GROUP_OF_PART[part] : -1;
}

int32_t cClothingManager::GetEmote(int32_t player, int32_t group, bool previous) const {
    if (player < 0 || player >= NUM_PLAYERS || group < 0 || group >= NUM_GROUPS) return DEFAULT_EMOTE;
    return mEmotes[player][group][previous ? 1 : 0];
}

bool cClothingManager::IsWearing(const cClothingDispenserItem& part, int32_t player) const {
    if (player < 0 || player >= NUM_PLAYERS) return false;
    bool any = false, allFromIt = true;
    for (const tClothingSource& source : mSources[player]) {
        if (source.mGiver == nullptr) continue;
        const bool fromIt = source.mGiver == &part;
        any = any || fromIt;
        allFromIt = allFromIt && fromIt;
    }
    return part.mChangeEntireOutfit ? any && allFromIt : any;
}

int32_t cClothingManager::RecordClothingSources(cClothingDispenserItem* part, int32_t player) {
    if (part == nullptr || player < 0 || player >= NUM_PLAYERS) return DEFAULT_EMOTE;
    tClothingSource* sources = mSources[player];
    // The giver gets back the prompt it showed before its clothing went on.
    auto clear = [](tClothingSource& source) {
        if (source.mGiver != nullptr) source.mGiver->mPromptTextId = source.mPromptTextId;
        source = tClothingSource{};
    };
    if (part->mIsReturnToDefault) {
        for (int32_t p = 0; p < NUM_PARTS; ++p) clear(sources[p]);
        for (auto& group : mEmotes[player]) group[0] = DEFAULT_EMOTE;
        return DEFAULT_EMOTE;
    }
    const bool wearing = IsWearing(*part, player);
    int32_t emote = DEFAULT_EMOTE;
    bool chosen = false;
    for (int32_t group = 0; group < NUM_GROUPS; ++group) {
        if (!TouchesGroup(*part, group)) continue;
        int32_t* emotes = mEmotes[player][group];
        if (wearing) {
            for (int32_t p = 0; p < NUM_PARTS; ++p)
                if (GROUP_OF_PART[p] == group) clear(sources[p]);
            emotes[0] = emotes[1];
        } else {
            for (int32_t p = 0; p < NUM_PARTS; ++p) {
                if (GROUP_OF_PART[p] != group) continue;
                clear(sources[p]);
                sources[p].mPreviousName.Set(mPartNames[player][p].GetText());
                sources[p].mGiver = part;
                sources[p].mPromptTextId = part->mPromptTextId;
            }
            emotes[1] = emotes[0];
            emotes[0] = part->mClothingEmote;
        }
        if (!chosen) emote = emotes[0];
        chosen = true;
    }
    if (!wearing) part->mPromptTextId = WORN_PROMPT_TEXT_ID;
    return emote;
}

uint32_t cClothingManager::GetPartFlags(const char* partName) const {
    const uint32_t hash = HashNameNoCase(partName != nullptr ? partName : "");
    for (int32_t i = 0; i < mPartFlagCount; ++i)
        if (mPartFlags[i].mNameHash == hash) return mPartFlags[i].mFlags;
    return 0;
}

bool cClothingManager::SetPartFlags(const char* partName, uint32_t flags) {
    const uint32_t hash = HashNameNoCase(partName != nullptr ? partName : "");
    for (int32_t i = 0; i < mPartFlagCount; ++i)
        if (mPartFlags[i].mNameHash == hash) {
            mPartFlags[i].mFlags = flags;
            return true;
        }
    if (mPartFlagCount >= NUM_PART_FLAGS) return false;
    mPartFlags[mPartFlagCount++] = {hash, flags};
    return true;
}

int32_t cClothingManager::RegisterPlayerActor(const cGameActor* actor) {
    if (actor == nullptr) return -1;
    for (const cGameActor* registered : mPlayerActors)
        if (registered == actor) return -1;
    for (int32_t slot = 0; slot < NUM_PLAYERS; ++slot) {
        if (mPlayerActors[slot] != nullptr) continue;
        mPlayerActors[slot] = actor;
        return slot;
    }
    return -1;
}

void cClothingManager::UnregisterPlayerActor(const cGameActor* actor) {
    for (const cGameActor*& registered : mPlayerActors)
        if (registered == actor && actor != nullptr) registered = nullptr;
}

bool cClothingManager::RegisterPlayer(cGameActor* actor) {
    const int32_t slot = RegisterPlayerActor(actor);
    if (slot < 0) return false;
    // A part loaded before the actor came (a level restart keeps the slots) is the actor's too.
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        const char* name = mPartNames[slot][part].GetText();
        const size_t prefix = std::strlen(GetPartPrefix(part));
        if (std::strlen(name) <= prefix) continue;
        actor->GetStatusInfo().SetClothingPart(part, name + prefix, 0, GetFoleyType(name + prefix, part));
    }
    return true;
}

int32_t cClothingManager::GetPlayerSlotOfActor(const cGameActor* actor) const {
    // Offline every player wears the first slot's clothing.
    if (actor == nullptr || GetConnectedMesh() == nullptr) return 0;
    for (int32_t slot = 0; slot < NUM_PLAYERS; ++slot)
        if (mPlayerActors[slot] == actor) return slot;
    return 0;
}
