/*
 * Turns a table prop into a running poker game: it computes world points from the prop's position,
 * seats humans and opponents, and spawns cards, chips and chairs around them. RunPokerTableSetUp
 * enters through a replaceable function pointer, and SetUpPokerTable then drives everything
 * through cPokerTableServices, which reaches the scene, the managers and the broadcasts. The order
 * matters: the seat count and seat points must be in the game before anyone is seated, and humans
 * take the lowest seats before opponents fill the rest. Opponents are seated only by the host or
 * an offline game, while props are spawned by whichever machine runs the set-up. RestorePokerWorld
 * undoes part of this when play ends.
 */
#include "source/common/ai/environmentmanager/pokertablesetup.h"

#include <cmath>
#include <iterator>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Offsets from the table's position in world axes; ComputePokerTableLayout adds them without using
// the table's rotation.
constexpr COORD3 ANCHOR_OFFSETS[NUM_POKER_ANCHOR_POINTS] = {
    {0.75f, 0.4567f, 0.0f}, {0.5f, 0.4567f, -0.1f}, {0.4f, 0.4567f, -0.25f}, {0.25f, 0.4567f, -0.35f}};
// One point per seat, indexed like SEAT_PROPS, so a seat's player, chair and cards share the same
// row number in both tables.
constexpr COORD3 SEAT_OFFSETS[NUM_POKER_TABLE_SEATS] = {{0.901f, 0.4567f, -0.159f},
                                                        {0.862f, 0.4567f, 0.157f},
                                                        {0.25f, 0.4567f, 0.19f},
                                                        {-0.417f, 0.4567f, 0.205f},
                                                        {-1.069f, 0.4567f, 0.089f}};
// The props of one seat: offsets from the table for its two cards and its chair, plus what their
// rotations are built from.
struct tSeatProps {
    COORD3 mCards[2];
    COORD3 mChair;
    // Radians about the y axis; 3.14159 gives a half turn.
    float mChairHeading;
    // The x part of the cards' turning axis (x, 0, 1) before it is scaled to length one.
    float mCardAxis;
};
// Each row reads: both card offsets, chair offset, chair heading, card axis. The chair's y of
// -0.45 is not final, as POKER_CHAIR_RAISE is added to it later.
constexpr tSeatProps SEAT_PROPS[NUM_POKER_TABLE_SEATS] = {
    {{{0.98f, 0.425f, -0.27f}, {0.92f, 0.425f, -0.295f}}, {0.95f, -0.45f, -0.9f}, 6.06327f, 3.9f},
    {{{1.0f, 0.425f, 0.305f}, {0.94f, 0.425f, 0.315f}}, {1.15f, -0.45f, 0.7f}, 3.76991f, 0.3f},
    {{{0.3f, 0.425f, 0.36f}, {0.24f, 0.425f, 0.36f}}, {0.22f, -0.45f, 0.78f}, 3.14159f, 0.05f},
    {{{-0.5f, 0.425f, 0.365f}, {-0.56f, 0.425f, 0.355f}}, {-0.55f, -0.45f, 0.78f}, 2.92168f, 0.0f},
    {{{-1.2f, 0.425f, 0.15f}, {-1.23f, 0.425f, 0.115f}}, {-1.5f, -0.45f, 0.68f}, 2.45044f, 1.9f},
};
// Indexed by chip colour. The same four items serve the stacks at the seats and the stacks in the
// rows; only the attach kind tells them apart.
constexpr const char* CHIP_STACK_NAMES[NUM_POKER_CHIP_COLOURS] = {"poker_whitechipstack", "poker_redchipstack",
                                                                  "poker_greenchipstack", "poker_blackchipstack"};
// The attach kind decides what the three indices of an entry mean: a chair carries its seat, a
// card its seat and card number, the dealer button nothing.
constexpr int32_t ATTACH_CHAIR = 0;
constexpr int32_t ATTACH_CARD = 1;
constexpr int32_t ATTACH_DEALER_BUTTON = 2;
// Indices are seat, colour, row.
constexpr int32_t ATTACH_ROW_CHIPS = 3;
// Indices are colour, then seat, the reverse of the row chips' first two; swapping them would hand
// a stack to the wrong seat.
constexpr int32_t ATTACH_SEAT_CHIPS = 4;

COORD3 Add(const COORD3& a, const COORD3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Position and rotation keep the defaults of tPokerTablePropSpawn; the caller fills them in for
// the props it places itself. An index of -1 means the kind does not use it.
tPokerTablePropSpawn Entry(const char* name, int32_t kind, int32_t a, int32_t b, int32_t c) {
    tPokerTablePropSpawn entry;
    entry.mItemName = name;
    entry.mAttachKind = kind;
    entry.mIndices[0] = a;
    entry.mIndices[1] = b;
    entry.mIndices[2] = c;
    return entry;
}

// Reaction ids of event types 0 to 32, at both tables.
constexpr int32_t BASE_REACTIONS[33] = {21, 176, 176, 177, 177, 26, 26, 185, 185, 185, 185, 53, 53, 53, 53, 19, 17,
                                        14, 10,  10,  60,  184, 1,  1,  96,  96,  96,  96,  77, 77, 77, 77, 35};
// Stored for every event type from FIRST_STRIP_REACTION_TYPE up, at the strip table alone.
constexpr int32_t STRIP_REACTION = 178;
// Must equal the length of BASE_REACTIONS, since WritePokerReactions uses it as the bound when
// reading that table.
constexpr int32_t FIRST_STRIP_REACTION_TYPE = 33;

}  // namespace

// Derives every world point and rotation from the table's position alone, so the same position
// gives the same layout each time and nothing in the game is touched yet.
tPokerTableLayout ComputePokerTableLayout(const COORD3& table) {
    tPokerTableLayout layout;
    for (int32_t i = 0; i < NUM_POKER_ANCHOR_POINTS; ++i) layout.mAnchorPoints[i] = Add(table, ANCHOR_OFFSETS[i]);
    // The sine and cosine go straight into the quaternions, so POKER_CARD_TURN is half of the
    // angle the cards turn by.
    const float s = std::sin(POKER_CARD_TURN);
    const float c = std::cos(POKER_CARD_TURN);
    for (int32_t seat = 0; seat < NUM_POKER_TABLE_SEATS; ++seat) {
        const tSeatProps& props = SEAT_PROPS[seat];
        layout.mSeatPoints[seat] = Add(table, SEAT_OFFSETS[seat]);
        for (int32_t card = 0; card < 2; ++card) layout.mCardPoints[seat][card] = Add(table, props.mCards[card]);
        layout.mChairPoints[seat] = Add(table, props.mChair);
        layout.mChairPoints[seat].y += POKER_CHAIR_RAISE;
        // A quaternion holds the sine and cosine of half the angle. Heading 3.14159 gives half
        // 1.5708, so the rotation is about (0, 1, 0, 0), a half turn around y.
        const float half = props.mChairHeading * 0.5f;
        layout.mChairRotations[seat] = QUAT(0.0f, std::sin(half), 0.0f, std::cos(half));
        // The axis (h, 0, 1) is never zero: its z is 1.
        const float length = std::sqrt(props.mCardAxis * props.mCardAxis + 1.0f);
        // Dividing by the length keeps the quaternion at unit length. For the first seat, 3.9
        // gives a length of about 4.03 and an axis of about (0.97, 0, 0.25); an axis value of 0
        // leaves plain z.
        layout.mCardRotations[seat] = QUAT(props.mCardAxis / length * s, 0.0f, 1.0f / length * s, c);
    }
    return layout;
}

// Fills the list in a fixed order: dealer button, seat chips, then chair, cards and row chips seat
// by seat. The array size is part of the signature, so adding a prop here means raising
// NUM_POKER_TABLE_PROPS too, or the writes run past its end.
int32_t BuildPokerTableSpawnPlan(const tPokerTableLayout& layout, tPokerTablePropSpawn (&out)[NUM_POKER_TABLE_PROPS]) {
    int32_t n = 0;
    // The button and all chip stacks get neither position nor rotation here; only chairs and cards
    // are placed by the layout.
    out[n++] = Entry("poker_dealer_button", ATTACH_DEALER_BUTTON, -1, -1, -1);
    for (int32_t seat = 0; seat < NUM_POKER_TABLE_SEATS; ++seat)
        for (int32_t colour = 0; colour < NUM_POKER_CHIP_COLOURS; ++colour)
            out[n++] = Entry(CHIP_STACK_NAMES[colour], ATTACH_SEAT_CHIPS, colour, seat, -1);
    for (int32_t seat = 0; seat < NUM_POKER_TABLE_SEATS; ++seat) {
        // The chained assignment stores the entry first and then binds the reference to the array
        // element, so the lines below change the plan and not a temporary.
        tPokerTablePropSpawn& chair = out[n++] = Entry("Chair_8", ATTACH_CHAIR, seat, -1, -1);
        chair.mPosition = layout.mChairPoints[seat];
        chair.mRotation = layout.mChairRotations[seat];
        // Without this flag SpawnPokerTableProps ignores the rotation.
        chair.mRotated = true;
        for (int32_t card = 0; card < 2; ++card) {
            tPokerTablePropSpawn& entry = out[n++] = Entry("poker_card", ATTACH_CARD, seat, card, -1);
            entry.mPosition = layout.mCardPoints[seat][card];
            entry.mRotation = layout.mCardRotations[seat];
            entry.mRotated = true;
        }
        for (int32_t row = 0; row < NUM_POKER_CHIP_ROWS; ++row)
            for (int32_t colour = 0; colour < NUM_POKER_CHIP_COLOURS; ++colour)
                out[n++] = Entry(CHIP_STACK_NAMES[colour], ATTACH_ROW_CHIPS, seat, colour, row);
    }
    return n;
}

// More set flags give a higher value: none gives 55, two give 75. Counts outside 0 to 3 are
// clamped, so -1 also gives 55 and 7 gives 95.
int32_t GetPokerSkillValue(int32_t setFlagCount) {
    static constexpr int32_t VALUES[4] = {55, 63, 75, 95};
    return VALUES[setFlagCount < 0 ? 0 : setFlagCount > 3 ? 3 : setFlagCount];
}

// Writes one reaction if the event type fits the array and the id is acceptable; otherwise it
// answers false and leaves the array as it was.
bool StorePokerReaction(int32_t (&reactions)[NUM_POKER_REACTION_TYPES], int32_t eventType, int32_t reactionId) {
    if (eventType < 0 || eventType >= NUM_POKER_REACTION_TYPES) return false;
    // Strip event types skip the id check. Type 32 with id 0 is rejected, while type 33 with id 0
    // is stored.
    const bool anyId = eventType >= FIRST_STRIP_REACTION_TYPE;
    if (!anyId && (reactionId < 1 || reactionId > POKER_MAX_REACTION_ID)) return false;
    reactions[eventType] = reactionId;
    return true;
}

// Fills the reactions for a table kind by overwriting in place; it clears nothing beforehand.
void WritePokerReactions(int32_t (&reactions)[NUM_POKER_REACTION_TYPES], int32_t tableKind) {
    for (int32_t type = 0; type < FIRST_STRIP_REACTION_TYPE; ++type)
        StorePokerReaction(reactions, type, BASE_REACTIONS[type]);
    // At any other table, entries from type 33 up keep what the caller had in them.
    if (tableKind != POKER_TABLE_STRIP) return;
    for (int32_t type = FIRST_STRIP_REACTION_TYPE; type < NUM_POKER_REACTION_TYPES; ++type)
        StorePokerReaction(reactions, type, STRIP_REACTION);
}

// Walks every prop slot and puts out the explosives found. The result counts those whose PutOut
// answered true, not all explosives present.
int32_t PutOutExplosives(cEnvironmentManager& environment) {
    int32_t count = 0;
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cProp* prop = environment.GetPropInSlot(slot);
        if (prop == nullptr || !prop->IsDynamic()) continue;
        // The extension is asked by type id before the cast to cExplosive; a prop without an
        // extension, or one that answers null, is passed over.
        cDynamicPropExtension* extension = static_cast<cDynamicProp*>(prop)->GetExtension();
        auto* explosive =
            extension != nullptr ? static_cast<cExplosive*>(extension->AnswerQuery(cExplosive::TYPE_ID)) : nullptr;
        if (explosive != nullptr && explosive->PutOut()) ++count;
    }
    return count;
}

int32_t cPokerTableProps::RequestSpawn(const tPropSpawnRequest& request) {
    return mEnvironment.RequestSpawnProp(request, "environmentmanager", 5564);
}

// Null means the id is unknown or belongs to a prop that is not dynamic; the check makes the
// downcast valid.
cDynamicProp* cPokerTableProps::FindProp(int32_t instanceId) {
    cProp* prop = mEnvironment.GetPropByInstanceId(instanceId);
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

void cPokerTableProps::SetRotation(cDynamicProp& prop, const QUAT& rotation) { prop.SetRotation(rotation); }

namespace {

cAIManager* GetAI(cEnvironmentManager& environment) {
    cScene* scene = environment.GetScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// Does nothing when the scene, its AI manager or the broadcast manager is absent, so callers get
// no sign that an event went nowhere.
void BroadcastFromEnvironment(cEnvironmentManager& environment, cBroadcastEvent& event, int32_t line) {
    cAIManager* ai = GetAI(environment);
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, "environmentmanager", line);
}

}  // namespace

void cPokerTableProps::Announce(cPokerAttachPropBroadcastEvent& event) {
    BroadcastFromEnvironment(mEnvironment, event, 5564);
}

// Runs the plan entry by entry: request, look up, rotate, announce. A failed entry is skipped and
// the rest still go ahead, so the result can be lower than the plan's count.
int32_t SpawnPokerTableProps(const tPokerTableLayout& layout, cPokerTableProps& props) {
    cPropInstanceIds& ids = props.GetEnvironment();
    tPokerTablePropSpawn plan[NUM_POKER_TABLE_PROPS];
    const int32_t count = BuildPokerTableSpawnPlan(layout, plan);
    int32_t announced = 0;
    for (int32_t i = 0; i < count; ++i) {
        const tPokerTablePropSpawn& entry = plan[i];
        tPropSpawnRequest request;
        request.Set(entry.mItemName, entry.mPosition, 0, 0);
        // The id is peeked afresh for each entry, because every spawn request may use one up.
        request.SetInstanceId(PROP_SHARED_OWNER, ids.PeekNextInstanceId(PROP_SHARED_OWNER));
        const int32_t id = props.RequestSpawn(request);
        // A negative id means the request was turned down, so there is nothing to look up or
        // announce.
        if (id < 0) continue;
        cDynamicProp* prop = props.FindProp(id);
        if (prop == nullptr) continue;
        // The rotation is set before the announcement, so listeners receive a prop that already
        // faces the right way.
        if (entry.mRotated) props.SetRotation(*prop, entry.mRotation);
        cPokerAttachPropBroadcastEvent event;
        event.Set(prop, entry.mAttachKind, entry.mIndices[0], entry.mIndices[1], entry.mIndices[2]);
        // Every machine that runs the set-up spawns its own props, so the attachment is announced
        // on this machine only.
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        props.Announce(event);
        ++announced;
    }
    return announced;
}

// The position in this list is also the index of the survivor's poker flag, so reordering the
// names would tie them to the wrong flags.
const char* const HIGH_ROLLER_OPPONENTS[NUM_HIGH_ROLLER_OPPONENTS] = {"srv_nevada", "srv_jessica", "srv_jacob"};

// Copies the layout into the game and sits the players down; the result counts the seats where
// SitDown succeeded.
int32_t ApplyPokerSeats(cPokerGameManager& manager, const tPokerTableLayout& layout, int32_t seatCount) {
    cPokerGame& game = manager.GetTableGame();
    // All seat points are copied, even those beyond seatCount, because the spawn code reads points
    // from the game later.
    for (int32_t seat = 0; seat < NUM_POKER_TABLE_SEATS; ++seat) game.mSeatPoints[seat] = layout.mSeatPoints[seat];
    for (int32_t i = 0; i < NUM_POKER_ANCHOR_POINTS; ++i) game.mAnchorPoints[i] = layout.mAnchorPoints[i];
    int32_t seated = 0;
    for (int32_t seat = 0; seat < seatCount && seat < NUM_POKER_TABLE_SEATS; ++seat) {
        cPokerPlayer* player = manager.GetPokerPlayer(seat);
        // The first number counts down across the tells, from NUM_TELLS for the first to 1 for the
        // last; the second is 25 for each of them.
        for (int32_t j = 0; j < cPokerPlayer::NUM_TELLS; ++j) player->mTells[j] = {cPokerPlayer::NUM_TELLS - j, 25};
        if (game.SitDown(player, seat)) ++seated;
    }
    return seated;
}

// Takes away one seat for each candidate short of three. Four seats with two candidates become
// three; five seats with none become two, which leaves the humans of a co-op game. More than three
// candidates add no seats, and the result never drops below zero.
int32_t GetStripPokerSeatCount(int32_t seatCount, int32_t candidates) {
    if (candidates < 0) candidates = 0;
    const int32_t count = candidates <= 3 ? seatCount - (3 - candidates) : seatCount;
    return count < 0 ? 0 : count;
}

namespace {

// An entry counts while its poker record is neither unset nor done, and only if it is of the poker
// survivor kind.
bool IsPokerCandidate(const tSafehouseEntry& entry) {
    return entry.mKind == tSafehouseEntry::KIND_POKER_SURVIVOR &&
           entry.mPokerRecord != tSafehouseEntry::POKER_RECORD_UNSET &&
           entry.mPokerRecord != tSafehouseEntry::POKER_RECORD_DONE;
}

// Every entry of every record, in order, until the visitor answers false.
template <typename Visit>
void ForEachSafehouseEntry(const cSafehouseRecords& records, Visit visit) {
    for (int32_t index = 0; index < cSafehouseRecords::NUM_RECORDS; ++index) {
        const tSafehouseRecord* record = records.GetRecord(index);
        if (record == nullptr) continue;
        // The stored count is clamped to the array before use: -1 is read as 0, and anything above
        // MAX_ENTRIES as MAX_ENTRIES.
        const int32_t count = record->mCount < 0                               ? 0
                              : record->mCount > tSafehouseRecord::MAX_ENTRIES ? tSafehouseRecord::MAX_ENTRIES
                                                                               : record->mCount;
        for (int32_t i = 0; i < count; ++i)
            if (!visit(record->mEntries[i])) return;
    }
}

}  // namespace

// Counts every match and so always lets the walk go on; entries are not checked for a known name
// here.
int32_t CountPokerCandidates(const cSafehouseRecords& records) {
    int32_t count = 0;
    ForEachSafehouseEntry(records, [&](const tSafehouseEntry& entry) {
        if (IsPokerCandidate(entry)) ++count;
        return true;
    });
    return count;
}

// Takes the first candidates in record order, up to MAX_STRIP_OPPONENTS. An entry whose hash has
// no name in the table is passed over and uses no place, so fewer may be picked than
// CountPokerCandidates counts.
int32_t PickPokerOpponents(const cSafehouseRecords& records, const tCharacterNameTable& names,
                           tPokerOpponent (&out)[MAX_STRIP_OPPONENTS]) {
    int32_t picked = 0;
    ForEachSafehouseEntry(records, [&](const tSafehouseEntry& entry) {
        if (!IsPokerCandidate(entry)) return true;
        const char* name = FindCharacterNameByHash(names, entry.mNameHash);
        if (name == nullptr) return true;
        tPokerOpponent& opponent = out[picked++];
        // Resets the caller's element first, so an opponent without a strip survivor record keeps
        // default outfit parts and not leftovers.
        opponent = tPokerOpponent();
        opponent.mName = name;
        opponent.mProgress = entry.mPokerRecord;
        if (const tStripSurvivor* survivor = FindStripSurvivor(name))
            for (int32_t stage = 0; stage < tStripSurvivor::NUM_STAGES; ++stage)
                opponent.mOutfitParts[stage] = FindCharacterName(names, survivor->mStageModels[stage]);
        // The test comes after the write and stops the walk as soon as the array is full, which
        // keeps picked inside it.
        return picked < MAX_STRIP_OPPONENTS;
    });
    return picked;
}

// Without a safe house manager there are no candidates. The leading :: is needed because this
// method hides the free function of the same name.
int32_t cPokerTableServices::CountPokerCandidates() {
    cAIManager* ai = GetAI(mEnvironment);
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr ? ::CountPokerCandidates(safeHouse->GetRecords()) : 0;
}

int32_t cPokerTableServices::PickPokerOpponents(tPokerOpponent (&out)[MAX_STRIP_OPPONENTS]) {
    cAIManager* ai = GetAI(mEnvironment);
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr ? ::PickPokerOpponents(safeHouse->GetRecords(), GetCharacterNameTable(), out) : 0;
}

cPokerGameManager* cPokerTableServices::GetPokerGameManager() {
    cAIManager* ai = GetAI(mEnvironment);
    return ai != nullptr ? ai->GetPokerGameManager() : nullptr;
}

// Null entries are dropped, so the array is filled without gaps and only the first count elements
// are written. NPCs beyond max are left out.
int32_t cPokerTableServices::GetRegisteredNpcs(cGameActor** out, int32_t max) {
    const cNPCManager* npcs = cNPCManager::Of(mEnvironment.GetScene());
    if (npcs == nullptr || out == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < npcs->GetCount() && count < max; ++i)
        if (cGameActor* npc = npcs->GetEntry(i)) out[count++] = npc;
    return count;
}

void cPokerTableServices::TellMissions(const char* name) {
    cScene* scene = mEnvironment.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr) missions->SendEventToMissions(name);
}

// Asks the NPC manager first and falls back to the scene's actor manager, so an NPC known only
// there is found as well.
cGameActor* cPokerTableServices::FindNpcByName(const char* name) {
    cScene* scene = mEnvironment.GetScene();
    const cNPCManager* npcs = cNPCManager::Of(scene);
    if (cGameActor* npc = npcs != nullptr ? npcs->FindNPCByName(name) : nullptr) return npc;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr && name != nullptr ? actors->FindNPCByName(name, false) : nullptr;
}

// Switches both the survivor and the boss logic, whichever the NPC uses. The fields say suspended,
// hence the negation: active false sets both to true.
void cPokerTableServices::SetNpcActive(cGameActor* npc, bool active) {
    cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
    if (status == nullptr) return;
    status->mAIPart.mSurvivorLogicSuspended = !active;
    status->mAIPart.mBossLogicSuspended = !active;
}

bool cPokerTableServices::IsHostOrOffline() { return ::IsHostOrOffline(); }

int32_t cPokerTableServices::FindFreeNpcSlot() {
    cScene* scene = mEnvironment.GetScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->FindFreeNPCSlot() : -1;
}

// True for an NPC already seated at a table, and for one whose character can play strip poker.
// SeatStripOpponents relies on the second case to spare opponents who are not seated yet.
bool cPokerTableServices::IsPokerPlayer(cGameActor* npc) {
    if (npc == nullptr) return false;
    if (npc->GetStatusInfo().mPokerSeat.mTable != nullptr) return true;
    const cNPCItem* character = npc->GetCharacterDefinition();
    return character != nullptr &&
           (character->mStripPokerCharacter || FindStripSurvivor(character->GetName()) != nullptr);
}

// With no game data or tracker the flag reads as not set, so the survivor counts as still to be
// beaten.
bool cPokerTableServices::IsSurvivorPokerFlagSet(int32_t survivor) {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->GetPokerFlag(survivor);
}

// Finds the locator by the hash of its name and warps the actor there; an unknown locator is
// logged and the actor stays where it is.
void cPokerTableServices::MoveToLocator(cGameActor* actor, const char* locator) {
    const tWorldObjectEntry* entry =
        actor != nullptr && locator != nullptr ? mEnvironment.FindWorldLocator(HashName(locator)) : nullptr;
    if (entry == nullptr) {
        if (actor != nullptr) dbLog("[Poker] No locator %s to move to\n", locator != nullptr ? locator : "");
        return;
    }
    // A locator faces along its rotated +y.
    const COORD3 facing = entry->mRotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f));
    // The heading is measured from +z towards +x: a facing of (0, 0, 1) gives 0 and (1, 0, 0)
    // gives about 1.57.
    actor->GetController().Warp(entry->mPosition, std::atan2(facing.x, facing.z));
}

void cPokerTableServices::SetAnimState(cGameActor* actor, int32_t state, int32_t /*mode*/) {
    if (actor != nullptr) actor->RequestAnimState(state, cGameActor::MAIN_ANIM_CONTROLLER);
}

// The clothing manager does the switch and calls back for each variant name, which the poker game
// manager supplies. If either is absent, the outfit stays as it is.
void cPokerTableServices::SwitchPlayerOutfitToPoker() {
    cClothingManager* clothing = cClothingManager::Instance();
    const cPokerGameManager* poker = GetPokerGameManager();
    if (clothing == nullptr || poker == nullptr) return;
    clothing->SwitchLocalPlayerToPoker([poker](int32_t part, const char* suffix, char* variant, size_t size) {
        return poker->GetPokerVariant(part, suffix, variant, size);
    });
}

bool cPokerTableServices::IsCoopSession() {
    cAIManager* ai = GetAI(mEnvironment);
    return ai != nullptr && ai->GetHandlerServices().IsCoopSession();
}

bool cPokerTableServices::IsOnlineSession() { return IsNetworkGameConnected(); }

int32_t cPokerTableServices::GetLocalPlayer() {
    cScene* scene = mEnvironment.GetScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

// The index is checked before the scene is asked, so an invalid player gives null; callers treat
// that as an absent player.
cGameActor* cPokerTableServices::GetPlayerActor(int32_t player) {
    cScene* scene = mEnvironment.GetScene();
    return scene != nullptr && IsValidPlayerIndex(player) ? scene->GetPlayer(player) : nullptr;
}

// Handles only what the local player holds; PutOutExplosives covers the props in the environment's
// slots.
void cPokerTableServices::DefuseHeldExplosive() {
    cAIManager* ai = GetAI(mEnvironment);
    cGameActor* local = GetPlayerActor(GetLocalPlayer());
    if (ai == nullptr || local == nullptr) return;
    cProp* held = ai->GetHandlerServices().GetHeldObject(local);
    if (held == nullptr || !held->IsDynamic()) return;
    cDynamicPropExtension* extension = static_cast<cDynamicProp*>(held)->GetExtension();
    if (auto* explosive =
            extension != nullptr ? static_cast<cExplosive*>(extension->AnswerQuery(cExplosive::TYPE_ID)) : nullptr)
        explosive->PutOut();
}

// Starts from one human and three opponents, plus one seat in co-op. At the high roller table each
// beaten survivor removes a seat: co-op with two beaten gives 5 - 2 = 3. The strip table is
// reduced later by GetStripPokerSeatCount.
int32_t cPokerTableServices::GetPokerSeatCount(int32_t tableKind) {
    if (tableKind != POKER_TABLE_HIGH_ROLLER && tableKind != POKER_TABLE_STRIP) return 0;
    int32_t count = 4 + (IsCoopSession() ? 1 : 0);
    if (tableKind == POKER_TABLE_HIGH_ROLLER)
        for (int32_t i = 0; i < NUM_HIGH_ROLLER_OPPONENTS; ++i)
            if (IsSurvivorPokerFlagSet(i)) --count;
    return count;
}

void cPokerTableServices::SendEvent(cBroadcastEvent& event, int32_t line) {
    BroadcastFromEnvironment(mEnvironment, event, line);
}

namespace {

constexpr const char* DEFAULT_PLAYER_NAME = "Vardo";

// Offline, or when the online name is null or empty, the default name is used, so the result is
// never null.
const char* HumanName(cPokerTableServices& services, int32_t player) {
    const char* online = services.IsOnlineSession() ? services.GetOnlineUserName(player) : nullptr;
    return online != nullptr && online[0] != '\0' ? online : DEFAULT_PLAYER_NAME;
}

// Sets up the player data first and then ties the actor to the seat; the actor may be null if that
// player is absent.
void SeatHuman(cPokerTableServices& services, cPokerGameManager& manager, int32_t seat, int32_t player) {
    const int32_t skill = GetPokerSkillValue(services.CountSkillFlags(player));
    manager.SetUpHumanPlayer(seat, skill, HumanName(services, player));
    manager.GetTableGame().SetSeatActor(seat, services.GetPlayerActor(player));
}

// An opponent (not a part) takes the seat as its actor and plays it as the computer, under its name.
void AttachNpc(cPokerTableServices& services, cPokerGameManager& manager, cGameActor* npc, const char* name,
               int32_t seat, bool part, int32_t line) {
    cPokerAttachNpcBroadcastEvent event;
    if (part)
        event.SetKind1(npc, seat, false, false);
    else
        event.Set(npc, seat, false, false);
    services.SendEvent(event, line);
    // A part waits at the table's single spot as the seat's second actor; an opponent sits at its
    // seat, keeps its character's model and sits as high as the character's size asks.
    if (!manager.SeatActor(npc, seat, part, !part) || part) return;
    cPokerGame& game = manager.GetTableGame();
    dbLog("[Poker] Seat %d: model %s, size offset %.2f\n", seat, game.GetSeatModelName(seat),
          static_cast<double>(game.GetSizeOffset(seat)));
    // Reached only by an opponent whose seat was granted, so a part or a refused NPC never becomes
    // a computer player.
    manager.SetUpOpponentPlayer(seat, name, npc->GetCharacterDefinition());
}

// The strip opponent's stage models, named by the outfit parts (a part the character names do not
// hold leaves its stage without one), and the part value of each stage from its character's cameras.
void NameStripStages(cPokerGame& game, int32_t seat, const tPokerOpponent& opponent, const cNPCItem* character) {
    for (int32_t stage = 0; stage < tPokerSeat::NUM_STRIP_STAGES && stage < cPokerGame::NUM_OUTFIT_PARTS; ++stage) {
        const char* part = opponent.mOutfitParts[stage];
        if (part != nullptr && part[0] != '\0') game.SetStripStageModel(seat, stage, HashName(part));
        game.SetStripPartValue(seat, stage, character != nullptr ? character->GetStripPokerCamera(stage) : 0);
    }
}

// Clears the other NPCs away, then gives each picked opponent a seat and spawns its remaining
// outfit parts as NPCs of their own.
void SeatStripOpponents(cPokerTableServices& services, cPokerGameManager& manager, int32_t firstSeat,
                        int32_t seatCount) {
    tPokerOpponent opponents[MAX_STRIP_OPPONENTS];
    int32_t picked = services.PickPokerOpponents(opponents);
    if (picked > MAX_STRIP_OPPONENTS) picked = MAX_STRIP_OPPONENTS;
    cGameActor* npcs[cDestroyNPCBroadcastEvent::NUM_NPCS * 8] = {};
    // Works on a copy of the list, so destroying NPCs below cannot disturb the walk over them.
    const int32_t numNpcs = services.GetRegisteredNpcs(npcs, static_cast<int32_t>(std::size(npcs)));
    for (int32_t i = 0; i < numNpcs; ++i) {
        // Opponents and seated players must survive this, as FindNpcByName looks for them further
        // down.
        if (npcs[i] == nullptr || services.IsPokerPlayer(npcs[i])) continue;
        cDestroyNPCBroadcastEvent destroy;
        destroy.mAction = 0;
        destroy.AddNPC(npcs[i]);
        services.SendEvent(destroy, 483);
    }
    cPokerGame& game = manager.GetTableGame();
    for (int32_t i = 0; i < picked; ++i) {
        // The seat follows the pick order. With one human and four seats, picks 0, 1 and 2 take
        // seats 1, 2 and 3; an opponent who is not found leaves its seat empty, and the others do
        // not move up.
        const int32_t seat = firstSeat + i;
        if (seat >= seatCount) break;
        const tPokerOpponent& opponent = opponents[i];
        cGameActor* npc = opponent.mName != nullptr ? services.FindNpcByName(opponent.mName) : nullptr;
        if (npc == nullptr) continue;
        services.SetNpcActive(npc, false);
        AttachNpc(services, manager, npc, opponent.mName, seat, false, 545);
        game.SetOutfitParts(seat, opponent.mOutfitParts);
        NameStripStages(game, seat, opponent, npc->GetSpawnCharacter());
        // Parts below the recorded progress are not spawned: progress 2 starts at outfit part 2. A
        // negative progress starts at 0.
        const int32_t from = opponent.mProgress < 0 ? 0 : opponent.mProgress;
        for (int32_t part = from; part < cPokerGame::NUM_OUTFIT_PARTS; ++part) {
            const char* partName = opponent.mOutfitParts[part];
            if (partName == nullptr || partName[0] == '\0') continue;
            COORD3 point = game.mSeatPoints[seat];
            point.y += POKER_PART_SPAWN_RAISE;
            // Every machine spawns the part into the slot the host found free.
            const int32_t slot = services.FindFreeNpcSlot();
            if (slot < 0) {
                dbLog("[Poker] Seat %d: no free NPC slot for %s\n", seat, partName);
                continue;
            }
            cSpawnNPCBroadcastEvent spawn(partName, point, 0.0f, -1);
            spawn.mIndexToUse = slot;
            services.SendEvent(spawn, 574);
            // The part is looked up right after the event is sent, so it is attached only if the
            // spawn has already produced it by then.
            if (cGameActor* partNpc = services.FindNpcByName(partName))
                AttachNpc(services, manager, partNpc, partName, seat, true, 581);
        }
    }
    services.SwitchPlayerOutfitToPoker();
}

// Moves the registered NPCs out of the way instead of destroying them, then seats the survivors
// whose poker flag is not set.
void SeatHighRollerOpponents(cPokerTableServices& services, cPokerGameManager& manager, int32_t firstSeat,
                             int32_t seatCount) {
    services.TellMissions("DestroyPokerZombies");
    cGameActor* npcs[cDestroyNPCBroadcastEvent::NUM_NPCS * 8] = {};
    const int32_t numNpcs = services.GetRegisteredNpcs(npcs, static_cast<int32_t>(std::size(npcs)));
    for (int32_t i = 0; i < numNpcs; ++i) {
        if (npcs[i] == nullptr) continue;
        services.MoveToLocator(npcs[i], "FollowersDuringPoker");
        services.SetAnimState(npcs[i], POKER_SEATED_ANIMSTATE, POKER_SEATED_ANIMMODE);
        services.SetNpcActive(npcs[i], false);
    }
    for (int32_t i = 0; i < NUM_HIGH_ROLLER_OPPONENTS; ++i) {
        if (services.IsSurvivorPokerFlagSet(i)) continue;
        // The second search also reaches survivors whom only the actor manager knows and the loop
        // above therefore missed.
        if (cGameActor* survivor = services.FindNpcByName(HIGH_ROLLER_OPPONENTS[i]))
            services.SetNpcActive(survivor, false);
    }
    int32_t next = 0;
    // Seats and survivors advance separately. With the first survivor beaten and one human, there
    // are three seats, and seats 1 and 2 take the second and third survivor. A survivor who cannot
    // be found still uses up its seat.
    for (int32_t seat = firstSeat; seat < seatCount; ++seat) {
        while (next < NUM_HIGH_ROLLER_OPPONENTS && services.IsSurvivorPokerFlagSet(next)) ++next;
        if (next >= NUM_HIGH_ROLLER_OPPONENTS) break;
        const char* name = HIGH_ROLLER_OPPONENTS[next++];
        cGameActor* survivor = services.FindNpcByName(name);
        if (survivor == nullptr) continue;
        services.SetNpcActive(survivor, false);
        AttachNpc(services, manager, survivor, name, seat, false, 632);
    }
}

}  // namespace

// Prepares the world and, unless only a refresh is wanted, builds the whole table. False means
// that there is no poker game manager or that the table prop has no position.
bool SetUpPokerTable(cPokerTableServices& services, bool refreshOnly) {
    cPokerGameManager* manager = services.GetPokerGameManager();
    if (manager == nullptr) return false;
    gPokerTableInUse = true;
    services.DefuseHeldExplosive();
    PutOutExplosives(services.GetEnvironment());
    services.FlushDialogueQueue();
    // A refresh ends here: explosives are out and the dialogue queue is flushed, but seats, props
    // and camera stay untouched.
    if (refreshOnly) return true;
    cDynamicProp* table = manager->GetTable();
    if (table == nullptr || table->mTransform == nullptr) return false;

    for (int32_t player = 0; player < cPokerGameManager::NUM_PLAYERS; ++player)
        if (cGameActor* actor = services.GetPlayerActor(player))
            services.SetAnimState(actor, POKER_SEATED_ANIMSTATE, POKER_SEATED_ANIMMODE);

    const int32_t local = services.GetLocalPlayer();
    const int32_t partner = local == 0 ? 1 : 0;
    const bool coop = services.IsCoopSession();
    // This is null when no second player exists, which also replaces a partner from an earlier
    // game.
    manager->SetPartner(services.GetPlayerActor(partner));

    services.SetCameraMode(POKER_CAMERA_MODE);

    // The manager's game mode serves as the table kind, so it must be set before this function
    // runs.
    const int32_t kind = manager->GetGame().mGameMode;
    cPokerGame& game = manager->GetTableGame();
    game.SetTableKind(kind);
    int32_t seatCount = services.GetPokerSeatCount(kind);
    if (kind == POKER_TABLE_STRIP)
        seatCount = GetStripPokerSeatCount(seatCount, services.CountPokerCandidates());
    else
        services.PlayAudioEvent("HighRollerPokerEnter");
    const int32_t humans = coop ? 2 : 1;
    // Set before the seating, which reads the count back from the game instead of using the local
    // value.
    game.SetSeatCount(seatCount);
    game.SetGameState(cPokerGame::STATE_SEATING);

    // One layout feeds both the seat points and the props, which keeps the chairs and cards lined
    // up with the players.
    const tPokerTableLayout layout = ComputePokerTableLayout(table->mTransform->mPosition);
    ApplyPokerSeats(*manager, layout, game.GetSeatCount());

    if (coop) {
        // Both machines seat the host first, so the seats agree.
        const int32_t host = services.IsHostOrOffline() ? local : partner;
        SeatHuman(services, *manager, 0, host);
        SeatHuman(services, *manager, 1, host == local ? partner : local);
    } else {
        SeatHuman(services, *manager, 0, local);
        if (kind == POKER_TABLE_STRIP) services.PlayAudioEvent("StripPokerEnter");
    }

    // A client skips this, since the host's broadcasts bring it the opponents; running it twice
    // would spawn the parts twice.
    if (services.IsHostOrOffline()) {
        if (kind == POKER_TABLE_STRIP)
            SeatStripOpponents(services, *manager, humans, game.GetSeatCount());
        else
            SeatHighRollerOpponents(services, *manager, humans, game.GetSeatCount());
    }

    SpawnPokerTableProps(layout, services);
    // Comes last, so the session reports ready only once seats and props have been dealt with.
    if (services.IsOnlineSession()) services.SetSessionState(SESSION_STATE_POKER_READY);
    return true;
}

// Clears a pending close before the set-up, so that one left over from an earlier game does not
// carry into this one. A plain refresh leaves the flag alone.
bool OpenPokerTable(cPokerTableServices& services) {
    if (cPokerGameManager* manager = services.GetPokerGameManager()) manager->SetClosePending(false);
    return SetUpPokerTable(services, false);
}

namespace {

// The services object lives only for this call, so nothing may keep a reference to it afterwards.
bool PlainSetUp(cEnvironmentManager& environment, bool refreshOnly) {
    cPokerTableServices services(environment);
    return refreshOnly ? SetUpPokerTable(services, true) : OpenPokerTable(services);
}

tPokerTableSetUp gPokerTableSetUp = &PlainSetUp;

}  // namespace

// Null brings back the default, so the pointer is never null and RunPokerTableSetUp can call it
// without a check.
void SetPokerTableSetUp(tPokerTableSetUp setUp) { gPokerTableSetUp = setUp != nullptr ? setUp : &PlainSetUp; }

bool RunPokerTableSetUp(cEnvironmentManager& environment, bool refreshOnly) {
    return gPokerTableSetUp(environment, refreshOnly);
}

// Resets the players' animation and sends the local player to an exit, then treats the NPCs by
// table kind: logic switched back on at other tables, survivors moved to their locators at the
// strip table.
void RestorePokerWorld(cPokerTableServices& services, int32_t tableKind) {
    // In the order of the survivors' table: Cora, TrixieLynn, Kristin, Woodrow, Jack.
    constexpr const char* SURVIVOR_LOCATORS[NUM_STRIP_SURVIVORS] = {"PokerCora", "PokerTrixieLynn", "PokerKristin",
                                                                    "PokerWoodrow", "PokerJack"};
    for (int32_t player = 0; player < cPokerGameManager::NUM_PLAYERS; ++player)
        if (cGameActor* actor = services.GetPlayerActor(player)) actor->ResetAnimControllers();
    if (cGameActor* local = services.GetPlayerActor(services.GetLocalPlayer())) {
        // Host and client use different exits, so the two players do not land on the same spot.
        const char* exit = services.IsHostOrOffline() ? POKER_HOST_EXIT : POKER_CLIENT_EXIT;
        dbLog("[Poker] The local player leaves the table by %s\n", exit);
        services.MoveToLocator(local, exit);
    }
    cGameActor* npcs[cDestroyNPCBroadcastEvent::NUM_NPCS * 8] = {};
    const int32_t numNpcs = services.GetRegisteredNpcs(npcs, static_cast<int32_t>(std::size(npcs)));
    for (int32_t i = 0; i < numNpcs; ++i) {
        if (npcs[i] == nullptr) continue;
        if (tableKind != POKER_TABLE_STRIP) {
            services.SetNpcActive(npcs[i], true);
            continue;
        }
        const cNPCItem* character = npcs[i]->GetCharacterDefinition();
        const tStripSurvivor* survivor = character != nullptr ? FindStripSurvivor(character->GetName()) : nullptr;
        // The pointer difference is the survivor's index in STRIP_SURVIVORS: the third element
        // gives 2 and so the third locator. NPCs who are not strip survivors stay where they are.
        if (survivor != nullptr) services.MoveToLocator(npcs[i], SURVIVOR_LOCATORS[survivor - STRIP_SURVIVORS]);
    }
}
