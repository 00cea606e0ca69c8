// The safe house's rooms: only the rooms where players stand show their seated survivors. The room
// a player walks into is filled, the one left is emptied, and the poker room seats its opponents.
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"

namespace {

// The position in this table is the area number, so the order must match the placement rows and
// AREA_POKER.
constexpr const char* AREA_VOLUMES[cSafeHouseManager::NUM_AREAS] = {"Upstairs", "Downstairs1", "Downstairs2", "Poker"};
// Indexed by the SEAT_ kinds. The first number is the area and the second the seat, as in
// Survivor_Room_Cot_1_7.
constexpr const char* SEAT_FORMATS[cSafeHouseManager::NUM_SEAT_KINDS] = {
    "Survivor_Room_%d_%d",      "Survivor_Room_Floor_%d_%d", "Survivor_Room_Chair_%d_%d",
    "Survivor_Room_Cot_%d_%d",  "Survivor_Room_Lean_%d_%d",  "Survivor_Room_Tammy_%d_%d"};
// How many survivors of one filling may take each kind before the next kind is tried. A limit of 0
// closes the kind until the bonus raises it.
constexpr int32_t DAY_LIMITS[cSafeHouseManager::NUM_SEAT_KINDS] = {5, 1, 1, 0, 0, 0};
constexpr int32_t NIGHT_LIMITS[cSafeHouseManager::NUM_SEAT_KINDS] = {3, 4, 1, 5, 0, 0};
// Holds each of 0 to 13 once and must stay so, otherwise two positions of an order would name the
// same seat.
constexpr int32_t SEAT_SEQUENCE[cSafeHouseManager::NUM_SEATS] = {6, 3, 8, 1, 12, 2, 13, 9, 10, 4, 0, 5, 7, 11};
constexpr int32_t ROTATION_WRAP = 10000;
constexpr const char* ALWAYS_GENERIC[] = {"srv_curtis", "srv_lashawndra", "srv_richard"};
constexpr const char* RESERVED_SURVIVOR = "srv_tammy";
constexpr const char* NEVER_SEATED = "srv_tundra";
// The reserved seat: area 0, seat 4.
constexpr int32_t RESERVED_AREA = 0;
constexpr int32_t RESERVED_SEAT = 4;

// The stem is the character name without its stage number, such as srv_jack for srv_jack_3.
struct tPokerSeat {
    const char* mStem;
    const char* mLocator;
    bool mBareNameSits;  // the stem without a number has the seat too
};
constexpr tPokerSeat POKER_SEATS[] = {
    {"srv_cora", "PokerCora", false},         {"srv_woodrow", "PokerWoodrow", true},
    {"srv_kristin", "PokerKristin", true},    {"srv_trixielynn", "PokerTrixieLynn", true},
    {"srv_jack", "PokerJack", false},
};

// 9999 becomes 10000 and 10000 becomes 0, which keeps the sums in SeatOrder small.
int32_t Advance(int32_t rotation) {
    ++rotation;
    return rotation > ROTATION_WRAP ? 0 : rotation;
}

}  // namespace

// ---- The rules ----

int32_t cSafeHouseManager::AreaOfVolume(const char* name) {
    for (int32_t area = 0; name != nullptr && area < NUM_AREAS; ++area)
        if (std::strcmp(name, AREA_VOLUMES[area]) == 0) return area;
    return AREA_NONE;
}

// By default the old room is emptied and the new one filled. With co-op rooms the partner's room
// is left as it is: with the partner in 1, a walk from 0 to 1 only empties 0; with the partner in
// 0, a walk from 0 to 2 only fills 2. The caller passes two different areas.
void cSafeHouseManager::ChooseAreaChange(bool coopRooms, int32_t otherArea, int32_t oldArea, int32_t newArea,
                                         int32_t* areaToEmpty, int32_t* areaToFill) {
    *areaToEmpty = oldArea;
    *areaToFill = newArea;
    if (coopRooms && otherArea == newArea) {
        *areaToFill = AREA_NONE;  // the partner's room is already shown
    } else if (coopRooms && otherArea == oldArea) {
        *areaToEmpty = AREA_NONE;  // the partner still stands there
    }
}

int32_t cSafeHouseManager::SeatOrder(int32_t cursor, int32_t rotation, int32_t kind, int32_t position) {
    // All four terms shift the same sequence. With cursor and rotation 0, position 0 gives entry 6
    // for kind 0 and entry 3 for kind 1. A negative sum leaves a negative remainder, which the
    // next line lifts into range.
    const int32_t index = (cursor + rotation + kind + position) % NUM_SEATS;
    return SEAT_SEQUENCE[index < 0 ? index + NUM_SEATS : index];
}

int32_t cSafeHouseManager::ChooseSeatKind(const tSeatChoice& choice, const int32_t (&counts)[NUM_SEAT_KINDS]) {
    const char* name = choice.mName != nullptr ? choice.mName : "";
    const uint32_t hash = HashName(name);
    if (hash == HashName(RESERVED_SURVIVOR)) return SEAT_RESERVED;
    int32_t kind = -1;
    // A health state of 1 takes a cot whatever the counts say.
    if (choice.mHealthState == 1) {
        kind = SEAT_COT;
    } else {
        // Kinds fill in their order. By day without a bonus the first five survivors sit generic,
        // the sixth on the floor and the seventh on a chair; the eighth finds each limit reached
        // and goes to the fallback below.
        for (int32_t k = 0; k < NUM_SEAT_KINDS && kind < 0; ++k) {
            if (k == SEAT_FLOOR && choice.mNotUpSkirtSafe) continue;
            const int32_t limit = (choice.mNight ? NIGHT_LIMITS[k] : DAY_LIMITS[k]) + choice.mBonus;
            if (counts[k] < limit) kind = k;
        }
    }
    // The fallback ignores the limits. It depends on the name's hash and sixth character, and on
    // the night and floor flags, so the same survivor gets the same answer under the same
    // conditions.
    if (kind < 0) {
        // A name too short for a sixth character counts as at or below "m".
        const bool late = std::strlen(name) > 5 && name[5] > 'm';
        // An odd hash with a late letter takes the floor if allowed. Otherwise it takes a chair by
        // day and, one kind further, a cot by night.
        if (hash & 1u)
            kind = late && !choice.mNotUpSkirtSafe ? SEAT_FLOOR : SEAT_CHAIR + (choice.mNight ? 1 : 0);
        else
            kind = late ? SEAT_CHAIR : SEAT_LEAN;
    }
    // Checked last, so that for these names the generic seat also overrides the cot of the health
    // state.
    for (const char* generic : ALWAYS_GENERIC)
        if (hash == HashName(generic)) return SEAT_GENERIC;
    return kind;
}

const char* cSafeHouseManager::PokerSeatOf(const char* name) {
    if (name == nullptr) return nullptr;
    // Needs its own test: the loop would match the stem srv_cora, find an l where the underscore
    // belongs, and give null.
    if (std::strcmp(name, "srv_coral") == 0) return "PokerCora";
    for (const tPokerSeat& seat : POKER_SEATS) {
        const size_t stem = std::strlen(seat.mStem);
        if (std::strncmp(name, seat.mStem, stem) != 0) continue;
        const char* rest = name + stem;
        if (rest[0] == '\0') return seat.mBareNameSits ? seat.mLocator : nullptr;
        // Exactly one digit from 0 to 5 may follow. srv_jack_3 has a seat, while srv_jack_12 and
        // the bare srv_jack have none.
        if (rest[0] == '_' && rest[1] >= '0' && rest[1] <= '5' && rest[2] == '\0') return seat.mLocator;
    }
    return nullptr;
}

// ---- Area tracking ----

void cSafeHouseManager::OnTriggerVolumeEntered(tAIWord actor, tAIWord volume) {
    cSafeHouseWorld* world = GetWorld();
    // While arrivals wait, the walk is ignored altogether, and the tracked area stays as it was.
    if (world == nullptr || !IsSafeHouseLevel() || mNoRoomLogic || mArrival.mCount > 0) return;
    const char* name = world->GetVolumeName(volume);
    if (name == nullptr || name[0] == '\0') return;
    cNPCPersistentInfo::SetName(mLastAreaName, name);
    const int32_t area = AreaOfVolume(name);
    if (area == AREA_NONE) return;
    // Any index other than 1 counts as player 0, which keeps both lookups inside the two-entry
    // array.
    const int32_t player = world->GetPlayerIndex(reinterpret_cast<cGameActor*>(actor)) == 1 ? 1 : 0;
    const int32_t old = mPlayerAreas[player];
    if (old != area) {
        int32_t toEmpty = AREA_NONE, toFill = AREA_NONE;
        // A capacity of 5, as OnSinglePlayerToMultiPlayer sets it, is the sign for co-op rooms.
        ChooseAreaChange(sRoomCapacity == 5, mPlayerAreas[1 - player], old, area, &toEmpty, &toFill);
        // The rooms are not changed here; the event makes every machine run SetAreaPopulation.
        if (toEmpty != AREA_NONE || toFill != AREA_NONE) world->SendAreaChange(player, toEmpty, toFill);
    }
    mPlayerAreas[player] = area;
}

void cSafeHouseManager::SetAreaPopulation(int32_t, int32_t areaToEmpty, int32_t areaToFill) {
    // A peer's event names areas 0 to 4; anything else is dropped.
    if (areaToEmpty < 0 || areaToEmpty > AREA_NONE || areaToFill < 0 || areaToFill > AREA_NONE) return;
    // Emptying comes first because it frees NPC slots, and FillSeats spawns nobody while ten NPCs
    // exist.
    if (areaToEmpty < AREA_NONE) EmptyArea(areaToEmpty);
    if (areaToFill < AREA_NONE) FillArea(areaToFill);
}

// ---- Emptying and filling ----

void cSafeHouseManager::DestroyNPCOfRecord(int32_t recordIndex) {
    cSafeHouseWorld* world = GetWorld();
    const cNPCPersistentInfo* record = recordIndex >= 0 && recordIndex < MAX_RECORDS ? &mRecords[recordIndex] : nullptr;
    const cNPCItem* alias = record != nullptr ? record->GetSurvivorAlias() : nullptr;
    if (alias == nullptr) return;
    if (cGameActor* npc = world->FindNPC(alias->GetName())) world->DestroyNPC(npc);
}

void cSafeHouseManager::EmptyArea(int32_t area) {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr || area < 0 || area >= NUM_AREAS) return;
    // Poker opponents are spawned under the name of their stage, not of their alias, so
    // DestroyNPCOfRecord could miss them. They are found by the flag of their item in the NPC
    // slots instead.
    if (area == AREA_POKER) {
        for (int32_t slot = 0; slot < ROOM_SEATS; ++slot) {
            cGameActor* npc = world->GetNPCSlot(slot);
            const cNPCItem* item = npc != nullptr ? world->GetCharacterItem(npc) : nullptr;
            if (item != nullptr && item->mStripPokerCharacter) world->DestroyNPC(npc);
        }
        for (int32_t& entry : mPokerPlacements) entry = -1;
        return;
    }
    if (area == 0) world->RemoveMissionNPCs();
    for (int32_t& entry : mRoomPlacements[area]) {
        if (entry == -1) continue;
        DestroyNPCOfRecord(entry);
        entry = -1;
    }
}

void cSafeHouseManager::FillArea(int32_t area) {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr || area < 0 || area >= NUM_AREAS) return;
    if (area == AREA_POKER) {
        // SeatPokerOpponents does not test the switch itself, unlike FillSeats.
        if (mRoomFillingEnabled) SeatPokerOpponents();
        return;
    }
    int32_t used = 0;
    // Survivors still seated count against the capacity, so a second call only tops the room up.
    for (int32_t entry : mRoomPlacements[area]) used += entry != -1 ? 1 : 0;
    if (area == 0) {
        world->RerunMissionSpawns();
        if (mNoFillingOfArea0) return;
        // With capacity 10, a reserve of 5 and 3 already seated, 2 more may sit. A count of 0 or
        // less seats nobody.
        FillSeats(0, sRoomCapacity - mArea0Reserve - used);
        return;
    }
    FillSeats(area, sRoomCapacity - used);
}

void cSafeHouseManager::CollectMissionSurvivors() {
    std::memset(mMissionSurvivors, 0, sizeof(mMissionSurvivors));
    cSafeHouseWorld* world = GetWorld();
    if (world != nullptr) world->GetMissionSurvivorNames(mMissionSurvivors, NUM_MISSION_SURVIVORS);
    // Guarantees an end to each name, as IsMissionSurvivor compares them as strings.
    for (auto& name : mMissionSurvivors) name[sizeof(name) - 1] = '\0';
}

bool cSafeHouseManager::IsMissionSurvivor(const char* name) const {
    for (const auto& entry : mMissionSurvivors)
        if (entry[0] != '\0' && std::strcmp(entry, name) == 0) return true;
    return false;
}

// Walks the records from mFillCursor and gives each suitable rescued survivor a seat kind, a
// locator and a hidden NPC. The cursor stays where the walk ended, so the next room continues with
// other survivors. The poker area is refused, as it has its own seating.
int32_t cSafeHouseManager::FillSeats(int32_t area, int32_t count) {
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr || !mRoomFillingEnabled || area < 0 || area >= AREA_POKER) return 0;
    // The kinds' seat orders, each kind a step further round.
    int32_t orders[NUM_SEAT_KINDS][NUM_SEATS];
    bool taken[NUM_SEAT_KINDS][NUM_SEATS] = {};
    int32_t counts[NUM_SEAT_KINDS] = {};
    // The orders use this fixed value, with the kind adding its own step. The member moves on by
    // six per filling, so the next one starts elsewhere in the sequence.
    const int32_t rotation = mSeatRotation;
    for (int32_t kind = 0; kind < NUM_SEAT_KINDS; ++kind) {
        for (int32_t j = 0; j < NUM_SEATS; ++j) orders[kind][j] = SeatOrder(mFillCursor, rotation, kind, j);
        mSeatRotation = Advance(mSeatRotation);
    }
    // Night runs from 19:00 up to 7:00, and the minigame arena counts as day.
    const bool night = !world->IsMinigameArena() && (world->GetClockHour() >= 19 || world->GetClockHour() < 7);
    // From day 2 on, each kind takes two more survivors.
    const int32_t bonus = world->GetClockDay() <= 1 ? 0 : 2;
    const int32_t start = mFillCursor;
    int32_t placed = 0;
    for (int32_t step = 0; step < MAX_RECORDS && placed < count && mFillCursor != mStopIndex; ++step) {
        const int32_t index = mFillCursor;
        // Moved on before the tests, so a survivor who is skipped is also behind the cursor.
        mFillCursor = (mFillCursor + 1) % MAX_RECORDS;
        const cNPCPersistentInfo& record = mRecords[index];
        const cNPCItem* alias = record.GetSurvivorAlias();
        // Strip poker characters belong to the poker room and mission survivors to the mission's
        // own spawns, so seating them here could double them.
        if (record.mState != cNPCPersistentInfo::STATE_RESCUED || alias == nullptr || alias->mStripPokerCharacter ||
            std::strcmp(alias->GetName(), NEVER_SEATED) == 0 || IsMissionSurvivor(alias->GetName()))
            continue;
        const cSurvivorItem* survivor = alias->As<cSurvivorItem>();
        tSeatChoice choice;
        choice.mName = alias->GetName();
        choice.mHealthState = GetSurvivorHealthState(alias, false);
        choice.mNotUpSkirtSafe = survivor != nullptr && survivor->mIsNOTUpSkirtSafe;
        choice.mNight = night;
        choice.mBonus = bonus;
        int32_t kind = ChooseSeatKind(choice, counts);
        char locatorName[64];
        tSafeHouseLocator seat;
        bool found = false;
        if (kind == SEAT_RESERVED) {
            std::snprintf(locatorName, sizeof(locatorName), SEAT_FORMATS[SEAT_RESERVED], RESERVED_AREA, RESERVED_SEAT);
            // The reserved seat exists in area 0 only; a filling of another area passes this
            // survivor over.
            found = area == RESERVED_AREA && world->FindLocator(locatorName, &seat);
        } else {
            // If the chosen kind has no free locator in this area, the second pass tries the
            // generic seats. kind then follows the seat really found, so the counts stay right.
            for (int32_t pass = 0; pass < 2 && !found; ++pass) {
                const int32_t k = pass == 0 ? kind : SEAT_GENERIC;
                for (int32_t j = 0; j < NUM_SEATS && !found; ++j) {
                    if (taken[k][j]) continue;
                    // The orders count from 0 and the locator names from 1, so entry 6 is seat 7.
                    std::snprintf(locatorName, sizeof(locatorName), SEAT_FORMATS[k], area, orders[k][j] + 1);
                    if (world->FindLocator(locatorName, &seat)) {
                        taken[k][j] = true;
                        kind = k;
                        found = true;
                    }
                }
            }
        }
        if (!found || world->FindNPC(alias->GetName()) != nullptr || world->CountNPCs() >= ROOM_SEATS) continue;
        // Spawned out of sight at height -100. MoveHiddenNPCsToSeats brings the NPC up later, to
        // the place SetSeat stores below.
        world->SpawnNPC(alias->GetName(), COORD3(0.0f, HIDDEN_HEIGHT, 0.0f), seat.mHeading, SAFEHOUSE_BEHAVIOUR);
        ++counts[kind];
        // Into a free place of the row, so every seated survivor stays tracked.
        for (int32_t& entry : mRoomPlacements[area]) {
            if (entry != -1) continue;
            entry = index;
            break;
        }
        ++placed;
        if (cGameActor* npc = world->FindNPC(alias->GetName())) world->SetSeat(npc, seat.mPosition, kind, seat.mHeading);
    }
    // The next filling stops where this one began, so it cannot reach the survivors just seated. A
    // walk from 0 to 12 sets 0, and the next covers 12 to 255. If the cursor did not move, the
    // stop goes one record back, as equal values would end the next walk at once.
    mStopIndex = mFillCursor != start ? start : (start + MAX_RECORDS - 1) % MAX_RECORDS;
    return placed;
}

void cSafeHouseManager::SeatPokerOpponents() {
    cSafeHouseWorld* world = GetWorld();
    int32_t placed = 0;
    for (int32_t j = 0; j < MAX_RECORDS; ++j) {
        const cNPCPersistentInfo& record = mRecords[j];
        const cNPCItem* alias = record.GetSurvivorAlias();
        if (alias == nullptr || !alias->mStripPokerCharacter || record.mState != cNPCPersistentInfo::STATE_RESCUED)
            continue;
        // Counts only opponents really seated, so those without a seat or locator use up no place.
        if (placed >= sRoomCapacity || placed >= ROOM_SEATS) return;
        const int32_t variant = world->GetPokerOpponentValue(alias->GetName());
        // A value outside the stages falls back to stage 0 and never indexes past the proxies.
        const int32_t stage = variant >= 0 && variant < cNPCItem::NUM_STRIP_POKER_STAGES ? variant : 0;
        const char* name = world->FindCharacterName(alias->mStripPokerProxies[stage]);
        const char* locatorName = PokerSeatOf(name);
        tSafeHouseLocator seat;
        if (locatorName == nullptr || !world->FindLocator(locatorName, &seat)) continue;
        // Unlike in FillSeats, the NPC appears directly in its seat, without the hidden wait.
        world->SpawnNPC(name, seat.mPosition, seat.mHeading, SAFEHOUSE_BEHAVIOUR);
        if (cGameActor* npc = world->FindNPC(name)) world->SetSeat(npc, seat.mPosition, SEAT_GENERIC, seat.mHeading);
        // Keeps the record's index, while the NPC itself goes by the stage's name.
        mPokerPlacements[placed++] = j;
    }
}

int32_t cSafeHouseManager::GetPokerPlacementCount() const {
    int32_t count = 0;
    for (int32_t entry : mPokerPlacements) count += entry != -1 ? 1 : 0;
    return count;
}

void cSafeHouseManager::OnSinglePlayerToMultiPlayer(int32_t) {
    // Set even without a world, and shared by all managers. From now on FillArea allows 5 in areas
    // 1 and 2, and with a reserve of 5 none in area 0.
    sRoomCapacity = 5;
    cSafeHouseWorld* world = GetWorld();
    if (world == nullptr) return;
    const int32_t player = world->GetPlayerIndex(world->GetLocalPlayer()) == 1 ? 1 : 0;
    const int32_t area = mPlayerAreas[player];
    // The poker room keeps its opponents, since its placements are held in a separate array.
    if (area < 0 || area > 2) return;
    for (int32_t i = ROOM_SEATS - 1; i >= 0; --i) {
        int32_t& entry = mRoomPlacements[area][i];
        if (entry == -1) continue;
        DestroyNPCOfRecord(entry);
        entry = -1;
    }
}
