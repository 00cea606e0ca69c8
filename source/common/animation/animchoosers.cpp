// The choosers' rules.
#include "source/common/animation/animchoosers.h"

#include <cmath>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/chooseractorquery.h"

namespace {

// One text shared by the linear, matrix and category choosers. RegisterProperties resets it and
// hands it to the reader, and Finish turns it into a code and resets it again. The two calls for
// one object must therefore not be interleaved with those of another chooser that uses the same
// text.
cStringName& ChooserTypeScratch() {
    static cStringName text;
    return text;
}

// The same arrangement for the random chooser's Dice property, kept apart from the ChooserType
// text.
cStringName& DiceScratch() {
    static cStringName text;
    return text;
}

constexpr float RADIANS_TO_DEGREES = 57.29578f;
float RadToDeg(float radians) { return radians * RADIANS_TO_DEGREES; }
float DegToRad(float degrees) { return degrees * 0.017453292f; }

bool IsEntry(const cStateGraphObject* child) { return child->GetCategory() == CATEGORY_CHOOSERENTRY; }

// Folds the letters a to z alone, without regard to locale. The loop stops at the shorter text's
// end, and the last comparison then tells a prefix from a full match: PERNPC against PERNPCS
// compares a terminator with S and fails.
bool SameLettersIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        const char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// The neutral query: no actor has any of the facts.
cChooserActorQuery gNeutralQuery;
// This pointer is never null: it starts at the neutral query, and SetChooserActorQuery puts that
// query back when given null. GetChooserActorQuery relies on this when it dereferences it.
cChooserActorQuery* gQuery = &gNeutralQuery;
tChooserTally gTally;

}  // namespace

// The position in this list is the category code that Finish stores and that ComputeValue switches
// on: LANDINGTYPE stands at 3 and is answered by case 3. Inserting, removing or moving a name
// shifts the codes after it, and the case numbers must then follow.
const char* const CHOOSER_CATEGORY_NAMES[NUM_CHOOSER_CATEGORIES] = {"NONE",
                                                                    "RIGHTFOOTDOWN",
                                                                    "PICKUPHEIGHT",
                                                                    "LANDINGTYPE",
                                                                    "HITREACTIONTYPE",
                                                                    "OBJECTHOLDTYPE",
                                                                    "ZOMBIERUNTYPE",
                                                                    "ZOMBIEDEATHPOSE",
                                                                    "DODGETYPE",
                                                                    "CHARACTERTYPE",
                                                                    "CARRYNPCTYPE",
                                                                    "SHOOTTYPE",
                                                                    "ENTERBEHINDWALLSIDE",
                                                                    "EXITBEHINDWALLSIDE",
                                                                    "RUNFWDORBWD",
                                                                    "FIREARMTYPE",
                                                                    "STRAFETYPE",
                                                                    "THROWTYPE",
                                                                    "QUICKTHROWTYPE",
                                                                    "IDLEAWARENESSTYPE",
                                                                    "PIVOTTYPE",
                                                                    "IDLEHOLDTYPE",
                                                                    "WALKRUNHOLDTYPE",
                                                                    "EATDRINKTYPE",
                                                                    "INPUSHABLETYPE",
                                                                    "PICKUPTYPE",
                                                                    "PUTDOWNTYPE",
                                                                    "HEIGHTATTACKTYPE",
                                                                    "SWINGTYPE",
                                                                    "SFATTACK",
                                                                    "CINEMATICS",
                                                                    "TERRAININTERACTIONTYPE",
                                                                    "JUMPHOLDTYPE",
                                                                    "ENHANCEDTYPE",
                                                                    "MOTIONSTATE",
                                                                    "ATTACKWEAPONTYPE",
                                                                    "USEMOMENTUMSTOP",
                                                                    "GETUP",
                                                                    "POSEVIEWER",
                                                                    "HANDTYPE",
                                                                    "FACETYPE",
                                                                    "LANDTOIDLERUNSPLAT",
                                                                    "SURVIVORATTACK",
                                                                    "CLIMBORHANG",
                                                                    "ZOMBIEGRAPPLE",
                                                                    "BOSSTYPE",
                                                                    "BOSSANIM",
                                                                    "BOSSANIM_SECONDARY",
                                                                    "DOORACTIONTYPE",
                                                                    "BOSSLOCOMOTION",
                                                                    "RIGHTFOOTSTOP",
                                                                    "WEAPONIMPACT",
                                                                    "ENTEREXITVEHICLETYPE",
                                                                    "VEHICLETYPE",
                                                                    "VEHICLEEXIT",
                                                                    "VEHICLESTEERING",
                                                                    "SPECIFICVEHICLE",
                                                                    "VEHICLEEJECTIONIMPACT",
                                                                    "SHOVESIDE",
                                                                    "INJURED",
                                                                    "SICK",
                                                                    "ELKHORN_MINIGAME_SWING_IDLE",
                                                                    "ELKHORN_MINIGAME_SWING_A",
                                                                    "ELKHORN_MINIGAME_SWING_B",
                                                                    "ELKHORN_MINIGAME_CHARGE",
                                                                    "PLANT_PIKE",
                                                                    "SKELETON",
                                                                    "SPRAY",
                                                                    "POKERSPECIALIDLE",
                                                                    "POKERACTION",
                                                                    "POKERWIN",
                                                                    "POKERLOSE",
                                                                    "POKERKNOCKEDOUT",
                                                                    "SURVIVORDISPOSITION",
                                                                    "SURVIVORCLASS",
                                                                    "SURVIVOR_HAS_ONE_HANDED_PROP",
                                                                    "SURVIVORMORALELEVEL",
                                                                    "SURVIVOREVENTREACTION",
                                                                    "SURVIVORREACTIONLEVEL",
                                                                    "SURVIVORPREJOIN",
                                                                    "SURVIVORCUSTOM",
                                                                    "SURVIVORTARGETDISTANCE",
                                                                    "SURVIVORSAFEHOUSE",
                                                                    "SURVIVORORHUMAN",
                                                                    "SURVIVORCUSTOMPREJOIN",
                                                                    "SURVIVORDEFECT",
                                                                    "FREEFALLING",
                                                                    "CLOTHING",
                                                                    "POKERIDLE",
                                                                    "WEAPONON",
                                                                    "HANDLINGSTYLE",
                                                                    "FREEFALLATTACKTYPE",
                                                                    "LANDTOIDLEORSPLAT",
                                                                    "SPRAYTURN",
                                                                    "PUSHABLESTATE",
                                                                    "BUTTONTYPE",
                                                                    "CANPLAYAMBIENTIDLES",
                                                                    "KXR_PLAYER_ID",
                                                                    "KICKATTACKTYPE",
                                                                    "RERODIHITANIM",
                                                                    "PUSHABLETYPE",
                                                                    "FACIALTEST",
                                                                    "GRABZOMBIEATTACKTYPE",
                                                                    "HUGPARENTCHILD",
                                                                    "MOVIETHEATRE_MOVIETYPE",
                                                                    "DETERMINE_CUSTOM_HITREACTION",
                                                                    "CUSTOM_HITREACTION",
                                                                    "DETERMINE_CUSTOM_DEATH_REACTION",
                                                                    "CUSTOM_DEATH_REACTION",
                                                                    "DETERMINE_CUSTOM_DEAD_REACTION",
                                                                    "CUSTOM_DEAD_REACTION",
                                                                    "PUSHABLEATTACHTYPE",
                                                                    "DETERMINE_CUSTOM_IDLE",
                                                                    "CUSTOM_IDLE",
                                                                    "ONBELLY",
                                                                    "ISMERMAID",
                                                                    "POKERSTRIP",
                                                                    "FITNESSBIKE_ENTERONSIDE",
                                                                    "PHONEJUMPHOLDTYPE",
                                                                    "DROPKICKLANDTYPE",
                                                                    "POKERREGULARIDLE",
                                                                    "WALKWITHZOMBIETYPE",
                                                                    "SPECIAL_MELEE_ATTACK",
                                                                    "SKATEBOARDRIDE",
                                                                    "SKATEBOARDJUMP",
                                                                    "CHARACTER_FACIAL",
                                                                    "RIDEABLERIDE",
                                                                    "RIDEABLEJUMP",
                                                                    "PLACEPROPSCOMBOSTATION",
                                                                    "PICKUPPROPCOMBOSTATION",
                                                                    "CATACTION",
                                                                    "CATLOCATION",
                                                                    "TRIGGERVOLUMETYPE",
                                                                    "MOURNINGSTYLE",
                                                                    "GRABZOMBIEATTACKSIDE",
                                                                    "TOSSOVERSHOULDER",
                                                                    "COMBINEPROPS",
                                                                    "SURVIVORENEMYAWARE",
                                                                    "PENDINGLANDREACTION",
                                                                    "GAMETIME_HRS",
                                                                    "GAMETIME_DAYNIGHT",
                                                                    "SAFEHOUSEIDLEMODE",
                                                                    "POKERIDLETOLEANBACK",
                                                                    "POKERLEANBACKIDLE",
                                                                    "POKERLEANBACKTOIDLE",
                                                                    "LEADERAHEAD",
                                                                    "RIDEABLE_GETOFF"};

// ---- The query seam ----

bool gSilenceChooserHashLog = false;
// While this is set, PickEntry ignores the weights of random choosers and takes the entry at the
// index below.
bool gRandomChooserOverride = false;
// Counts entries from 0, passing over children of other categories. An index that matches no
// entry, too large or negative, gives the last entry.
int32_t gRandomChooserOverrideIndex = 0;
int32_t gChooserDebugSFAttack = 0;
int32_t gChooserDebugPose = 0;
int32_t gChooserDebugFacial = 0;

// In these defaults false means that the actor lacks the fact, which is not the same as a fact
// whose value is 0. Rules that care about the difference ask cFacts::Has; the others take their
// fallback value.
bool cChooserActorQuery::HasActiveEvent(const cGameActor*, uint32_t) const { return false; }
bool cChooserActorQuery::HasPartnerEvent(const cGameActor*, uint32_t) const { return false; }
bool cChooserActorQuery::GetWord(const cGameActor*, eChooserWord, int32_t*) const { return false; }
bool cChooserActorQuery::GetFloat(const cGameActor*, eChooserFloat, float*) const { return false; }
bool cChooserActorQuery::GetObject(const cGameActor*, eChooserObject, tChooserObject*) const { return false; }
int32_t cChooserActorQuery::GetPikeTableWord(const cGameActor*, int32_t) const { return 0; }
bool cChooserActorQuery::IsAnimationLoaded(uint32_t) const { return false; }
int32_t cChooserActorQuery::ChooseBossLocomotion(cGameActor*) { return 0; }
void cChooserActorQuery::Apply(cGameActor*, eChooserChange) {}

cChooserActorQuery& GetChooserActorQuery() { return *gQuery; }
// The pointer is kept as given and is not deleted here, so the caller's query must outlive its
// use; passing null before destroying it brings back the neutral one.
void SetChooserActorQuery(cChooserActorQuery* query) { gQuery = query != nullptr ? query : &gNeutralQuery; }

const tChooserTally& GetChooserTally() { return gTally; }

// ---- Entries ----

void cChooserEntryInt::RegisterProperties() {
    cChooserEntry::RegisterProperties();
    RegisterAnimProperty("Value", ANIM_PROPERTY_INT, &mValue);
}

void cChooserEntry2DFloat::RegisterProperties() {
    cChooserEntry::RegisterProperties();
    RegisterAnimProperty("XValue", ANIM_PROPERTY_FLOAT, &mXValue);
    RegisterAnimProperty("YValue", ANIM_PROPERTY_FLOAT, &mYValue);
}

// Choosers accept entries of either number kind, so both types are tried. An entry that is
// neither, such as a 2D one, counts as 0, which in a random chooser means that it adds no weight.
float ChooserEntryFloatValue(const cStateGraphObject* entry) {
    if (const auto* f = dynamic_cast<const cChooserEntryFloat*>(entry)) return f->mValue;
    if (const auto* i = dynamic_cast<const cChooserEntryInt*>(entry)) return static_cast<float>(i->mValue);
    return 0.0f;
}

// A float entry is cut toward zero, so 2.9 is matched as 2 and -2.9 as -2.
int32_t ChooserEntryIntValue(const cStateGraphObject* entry) {
    if (const auto* i = dynamic_cast<const cChooserEntryInt*>(entry)) return i->mValue;
    if (const auto* f = dynamic_cast<const cChooserEntryFloat*>(entry)) return static_cast<int32_t>(f->mValue);
    return 0;
}

// The search starts at the chooser's next sibling, so a group must stand after the chooser under
// the same parent to be found. With two groups of one number the nearer one wins. Null means that
// the number is to be taken as an animation's own.
cAnimGroup* FindFollowingGroup(const cAnimChooser& chooser, int32_t number) {
    for (cStateGraphObject* sibling = chooser.mNextSibling; sibling != nullptr; sibling = sibling->mNextSibling)
        if (sibling->GetCategory() == CATEGORY_ANIMGROUP && sibling->mNameOrNumber == static_cast<uint32_t>(number))
            return static_cast<cAnimGroup*>(sibling);
    return nullptr;
}

// A group of the entry's number takes precedence over an animation of that number. The group is
// handed all the outputs and may fill them as it likes, while a plain animation sets output 0 with
// full weight and leaves the rest as they were.
void PlayChooserEntry(const cAnimChooser& chooser, const cChooserEntry& entry, cGameActor* actor,
                      tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) {
    if (cAnimGroup* group = FindFollowingGroup(chooser, entry.mAnim)) {
        group->Choose(actor, outputs, workspace, flag);
        return;
    }
    outputs[0] = {entry.mAnim, 1.0f};
}

// ---- Random ----

void cRandomChooser::RegisterProperties() {
    // Reset before registering, so that a chooser whose text has no Dice property does not inherit
    // the value read for an earlier one.
    DiceScratch().Set("");
    RegisterAnimProperty("Dice", ANIM_PROPERTY_STRING, &DiceScratch());
}

// The children must be attached by now, as the total weight is summed here from the entries.
bool cRandomChooser::Finish() {
    mPerNPC = SameLettersIgnoringCase(DiceScratch().GetText(), "PERNPC");
    DiceScratch().Set("");
    OnEntriesChanged();
    return true;
}

// Must run after any change to the entries or their values, because PickEntry scales its draw by
// this stored total and compares it with a sum taken afresh from the list. A negative sum is held
// at 0.
void cRandomChooser::OnEntriesChanged() {
    float sum = 0.0f;
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling)
        if (IsEntry(child)) sum += ChooserEntryFloatValue(child);
    mTotalWeight = sum > 0.0f ? sum : 0.0f;
}

// Walks the running sum of weights until it reaches r times the total. With weights 1, 2 and 1 and
// r at 0.5 the target is 2: the sums are 1, then 3, so the second entry is picked. When r or the
// total is 0 the first entry is taken if its weight is not negative. Null means that there is no
// entry or that the sum stayed below the target.
const cChooserEntry* cRandomChooser::PickEntry(float r) const {
    const float target = r * mTotalWeight;
    if (gRandomChooserOverride) {
        const cChooserEntry* last = nullptr;
        int32_t index = 0;
        for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
            if (!IsEntry(child)) continue;
            last = static_cast<const cChooserEntry*>(child);
            if (index++ == gRandomChooserOverrideIndex) return last;
        }
        return last;
    }
    float sum = 0.0f;
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEntry(child)) continue;
        sum += ChooserEntryFloatValue(child);
        // The slack of 0.01 keeps rounding in the sum from missing the last entry when the target
        // is near the total. It also moves each boundary slightly: with a first weight of 1, a
        // target of 1.005 still picks the first entry.
        if (sum >= target - 0.01f) return static_cast<const cChooserEntry*>(child);
    }
    return nullptr;
}

// With mPerNPC the fraction comes from the actor's own value and not from the generator, so the
// choice repeats for as long as that value stays the same; an actor without the value gets 0. When
// PickEntry finds nothing, the outputs are left as the caller passed them.
void cRandomChooser::Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) {
    ++gTally.mRandom;
    float r = 0.0f;
    if (mPerNPC) {
        if (!GetChooserActorQuery().GetFloat(actor, CHOOSER_FLOAT_FOLLOW_VALUE, &r)) r = 0.0f;
    } else {
        // A fraction of generator 0 below 1: the largest draw stays under the whole.
        r = static_cast<float>(static_cast<double>(Rand(0)) / (static_cast<double>(RandMax(0)) + 1.0));
    }
    if (const cChooserEntry* entry = PickEntry(r)) PlayChooserEntry(*this, *entry, actor, outputs, workspace, flag);
}

// ---- Linear ----

void cLinearChooser::RegisterProperties() {
    ChooserTypeScratch().Set("");
    RegisterAnimProperty("ChooserType", ANIM_PROPERTY_STRING, &ChooserTypeScratch());
    RegisterAnimProperty("Blend", ANIM_PROPERTY_BOOL, &mBlend);
}

// The comparison minds case. An unknown name leaves NUM_LINEAR_MEASURES, for which Measure answers
// 0, and the chooser is still accepted; a category chooser reports an unknown name as a failure
// instead.
bool cLinearChooser::Finish() {
    mMeasureType = NUM_LINEAR_MEASURES;
    for (int32_t i = 0; i < NUM_LINEAR_MEASURES; ++i)
        if (std::strcmp(ChooserTypeScratch().GetText(), LINEAR_MEASURE_NAMES[i]) == 0) mMeasureType = i;
    ChooserTypeScratch().Set("");
    return true;
}

// The result is in the unit the entries are written in, with one exception: the hit direction is
// passed on as the query gives it, and ChooseFor converts the entries for it. A missing fact reads
// as 0.
float cLinearChooser::Measure(const cGameActor* actor) const {
    const cChooserActorQuery& query = GetChooserActorQuery();
    float value = 0.0f;
    auto read = [&](eChooserFloat which) { return query.GetFloat(actor, which, &value) ? value : 0.0f; };
    switch (mMeasureType) {
        case LINEAR_RUNSPEED: return read(CHOOSER_FLOAT_TARGET_A_WEIGHT);
        case LINEAR_CPURUNSPEED: return read(CHOOSER_FLOAT_RUN_SPEED);
        case LINEAR_HITDIRECTION: return read(CHOOSER_FLOAT_LAST_HIT_DIRECTION);
        case LINEAR_ROLLABLESPEED: return read(CHOOSER_FLOAT_ROLLABLE_SPEED);
        case LINEAR_JUMPHEIGHT: return read(CHOOSER_FLOAT_JUMP_VALUE);
        case LINEAR_BIKELEAN: return read(CHOOSER_FLOAT_BIKE_LEAN);
        case LINEAR_STEERING: return read(CHOOSER_FLOAT_STEERING);
        case LINEAR_TURNDIRECTION: {
            int32_t partner = 0;
            // With an animation partner the turn is taken from the partner's events and not
            // measured, so the result is one of four fixed angles. The order decides when several
            // events are active, and -90 is the answer when none of the three is.
            if (query.GetWord(actor, CHOOSER_WORD_HAS_ANIM_PARTNER, &partner) && partner != 0) {
                if (query.HasPartnerEvent(actor, PARTNER_EVENT_RIGHT)) return 90.0f;
                if (query.HasPartnerEvent(actor, PARTNER_EVENT_BACK)) return 180.0f;
                if (query.HasPartnerEvent(actor, PARTNER_EVENT_BACK_LEFT)) return -180.0f;
                return -90.0f;
            }
            // The wanted turn is in radians and of the opposite sign to the entries, so 0.5
            // becomes about -28.6 degrees.
            return -RadToDeg(read(CHOOSER_FLOAT_WANTED_TURN));
        }
        case LINEAR_STRAFEDIRECTION: return read(CHOOSER_FLOAT_STRAFE_DIRECTION);
        case LINEAR_ACTORTORETICLE: return -RadToDeg(read(CHOOSER_FLOAT_RETICLE_TURN));
        default: return 0.0f;
    }
}

// Finds the nearest entry on each side of m, then blends the two or plays the nearer. Entries need
// not be sorted. Of two entries equally far away on one side the earlier in the list is kept,
// since the comparisons are strict. Without entries the outputs stay untouched.
void cLinearChooser::ChooseFor(float m, cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace,
                               bool flag) const {
    const cChooserEntry* below = nullptr;
    const cChooserEntry* above = nullptr;
    float belowDistance = 0.0f;
    float aboveDistance = 0.0f;
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEntry(child)) continue;
        const float e = ChooserEntryFloatValue(child);
        bool isBelow = false;
        float distance = 0.0f;
        // An angle has no plain order, so the side is the sign of the wrapped difference. For an
        // entry of 170 degrees (2.97) and a hit of -3.0 the difference 5.97 wraps to -0.32: the
        // entry is close by and below, where the unwrapped figure would have put it nearly a full
        // turn away above.
        if (mMeasureType == LINEAR_HITDIRECTION) {
            // Entries in degrees against a hit in radians, over the short way round.
            float d = DegToRad(e) - m;
            while (d > PI) d -= 2.0f * PI;
            while (d <= -PI) d += 2.0f * PI;
            isBelow = d < 0.0f;
            distance = std::fabs(d);
        } else {
            // An entry equal to m counts as below, at distance 0. In a blend it then gets the
            // whole weight, because g comes out as 0.
            isBelow = e <= m;
            distance = isBelow ? m - e : e - m;
        }
        const cChooserEntry* entry = static_cast<const cChooserEntry*>(child);
        if (isBelow) {
            if (below == nullptr || distance < belowDistance) below = entry, belowDistance = distance;
        } else if (above == nullptr || distance < aboveDistance) {
            above = entry, aboveDistance = distance;
        }
    }
    // The nearer entry gets the larger share and the two weights add up to 1. With entries 0 and
    // 90 and m at 30 the distances are 30 and 60, g is 1 - 60/90 = 0.33, and the outputs get 0.67
    // and 0.33. The blend writes the entries' numbers directly, without looking for groups.
    if (mBlend && below != nullptr && above != nullptr) {
        const float total = std::fabs(aboveDistance) + std::fabs(belowDistance);
        const float g = total > 0.0f ? 1.0f - std::fabs(aboveDistance) / total : 0.0f;
        outputs[0] = {below->mAnim, 1.0f - g};
        outputs[1] = {above->mAnim, g};
        return;
    }
    const cChooserEntry* pick = nullptr;
    // Reached without mBlend, or when all entries lie on one side of m. At equal distances the
    // lower entry is taken; beyond the ends of the range the outermost entry is played alone.
    if (below != nullptr && above != nullptr)
        pick = aboveDistance < belowDistance ? above : below;
    else
        pick = above != nullptr ? above : below;
    if (pick != nullptr) PlayChooserEntry(*this, *pick, actor, outputs, workspace, flag);
}

void cLinearChooser::Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) {
    ++gTally.mLinear;
    ChooseFor(Measure(actor), actor, outputs, workspace, flag);
}

// ---- Matrix ----

cMatrixChooser::~cMatrixChooser() { delete[] mCells; }

// Brings the cell table in line with the child list after children were added or removed. Only the
// count is compared to see whether there is anything to do. A child that was in the old table
// keeps its value, and a new one keeps the value a fresh tCell has.
void cMatrixChooser::OnEntriesChanged() {
    int32_t count = 0;
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) ++count;
    if (count == mChildCount) return;
    tCell* cells = count > 0 ? new (MAP_ANIMATION_STATEGRAPH, 0, MEM_PERM) tCell[count] : nullptr;
    if (count > 0 && cells == nullptr) return;  // the old table stays
    int32_t index = 0;
    for (cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling, ++index) {
        cells[index].mChild = child;
        // The old table is searched by pointer and not by position, since an inserted or removed
        // child shifts those after it. It must therefore be read before it is deleted below.
        for (int32_t old = 0; old < mChildCount; ++old)
            if (mCells[old].mChild == child) cells[index].mValue = mCells[old].mValue;
    }
    delete[] mCells;
    mCells = cells;
    mChildCount = count;
}

// Only counts the call: the outputs are not written, so what the caller put there remains.
void cMatrixChooser::Choose(cGameActor*, tChooserOutput*, cAnimStateWorkspace*, bool) { ++gTally.mMatrix; }

void cMatrixChooser::RegisterProperties() {
    ChooserTypeScratch().Set("");
    RegisterAnimProperty("ChooserType", ANIM_PROPERTY_STRING, &ChooserTypeScratch());
    RegisterAnimProperty("Blend", ANIM_PROPERTY_BOOL, &mBlend);
}

bool cMatrixChooser::Finish() {
    // NONE gives type 0, and any other text gives type 1, an unknown one included.
    mMatrixType = std::strcmp(ChooserTypeScratch().GetText(), "NONE") == 0 ? 0 : 1;
    ChooserTypeScratch().Set("");
    // Built once: a chooser read again keeps its first table.
    if (mCells != nullptr) return true;
    mChildCount = 0;
    // Cells are made for all children, not for entries alone, in list order. The first pass counts
    // them so that the array can be made in one piece.
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) ++mChildCount;
    if (mChildCount == 0) return true;
    mCells = new (MAP_ANIMATION_STATEGRAPH, 0, MEM_PERM) tCell[mChildCount];
    int32_t index = 0;
    for (cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling)
        mCells[index++] = {child, 999.0f};
    return true;
}

// ---- Category ----

int32_t FindChooserCategory(const char* name) {
    // The count of categories doubles as the code for not found, for a null name as for an unknown
    // one. The comparison minds case.
    if (name == nullptr) return NUM_CHOOSER_CATEGORIES;
    for (int32_t i = 0; i < NUM_CHOOSER_CATEGORIES; ++i)
        if (std::strcmp(name, CHOOSER_CATEGORY_NAMES[i]) == 0) return i;
    return NUM_CHOOSER_CATEGORIES;
}

void cCategoryChooser::RegisterProperties() {
    ChooserTypeScratch().Set("");
    RegisterAnimProperty("ChooserType", ANIM_PROPERTY_STRING, &ChooserTypeScratch());
}

bool cCategoryChooser::Finish() {
    mCategoryType = FindChooserCategory(ChooserTypeScratch().GetText());
    ChooserTypeScratch().Set("");
    // An unknown category is reported to the caller as a failure; its code would reach
    // ComputeValue's default and give 0.
    return mCategoryType != NUM_CHOOSER_CATEGORIES;
}

namespace {

const cStateGraphObject* WorkspaceState(const cAnimStateWorkspace* workspace) {
    return workspace != nullptr ? workspace->mStateNode : nullptr;
}

}  // namespace

// Here the entry's own value plays no part. Each entry's animation number is looked up among the
// animation references of the workspace's state, and the first whose reference carries the hash is
// chosen. On failure the outputs are left alone, which lets ChooseOutputs try a second hash.
bool cCategoryChooser::ChooseHash(uint32_t hash, tChooserOutput* outputs, const cAnimStateWorkspace* workspace) const {
    const cStateGraphObject* state = WorkspaceState(workspace);
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEntry(child)) continue;
        const int32_t number = static_cast<const cChooserEntry*>(child)->mAnim;
        const cAnimRef* ref = FindAnimRefById(state, static_cast<uint32_t>(number));
        if (ref != nullptr && ref->mAnimHash == hash) {
            outputs[0] = {number, 1.0f};
            return true;
        }
    }
    return false;
}

// The first entry of that value settles the matter: later entries of the same value are not tried,
// even when the animation of the first is not loaded. True means that something was chosen, and
// false tells ChooseOutputs to try the entry for 0.
bool cCategoryChooser::ChooseInt(int32_t value, cGameActor* actor, tChooserOutput* outputs,
                                 cAnimStateWorkspace* workspace, bool flag) const {
    for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEntry(child) || ChooserEntryIntValue(child) != value) continue;
        const cChooserEntry& entry = *static_cast<const cChooserEntry*>(child);
        // A group is played without a loaded test here, and the answer is true whatever the group
        // then puts in the outputs.
        if (cAnimGroup* group = FindFollowingGroup(*this, entry.mAnim)) {
            group->Choose(actor, outputs, workspace, flag);
            return true;
        }
        const cAnimRef* ref = FindAnimRefById(WorkspaceState(workspace), static_cast<uint32_t>(entry.mAnim));
        if (ref != nullptr && GetChooserActorQuery().IsAnimationLoaded(ref->mAnimHash)) {
            outputs[0] = {entry.mAnim, 1.0f};
            return true;
        }
        // Number 0 at full weight stands in for an animation that is not loaded. It remains the
        // result when the entry for 0 cannot replace it.
        outputs[0] = {0, 1.0f};
        return false;
    }
    return false;
}

// The tally is written after the choice, so the number recorded is the one finally given, after
// any fallback.
void cCategoryChooser::Choose(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace, bool flag) {
    ChooseOutputs(actor, outputs, workspace, flag);
    ++gTally.mCategory;
    gTally.mLastCategoryType = mCategoryType;
    gTally.mLastCategoryAnim = outputs[0].mAnim;
}

// Turns the category's value into outputs. The value is computed once and kept for both attempts,
// because some rules change the actor while computing it and would answer differently the second
// time.
void cCategoryChooser::ChooseOutputs(cGameActor* actor, tChooserOutput* outputs, cAnimStateWorkspace* workspace,
                                     bool flag) const {
    const tCategoryValue c = ComputeValue(actor, workspace);
    // All outputs are reset first, since a chosen animation fills output 0 alone and weights left
    // from an earlier choice would otherwise be blended in.
    for (int32_t i = 0; i < NUM_CHOOSER_OUTPUTS; ++i) outputs[i] = {};
    if (c.mHash) {
        if (ChooseHash(static_cast<uint32_t>(c.mValue), outputs, workspace)) return;
        if (!gSilenceChooserHashLog)
            dbLog(
                "Failed to find anim ref hashID%x look at the actors mCategory,and look for corresponding animation "
                "under the characters survivor item in brackwell and add that animation to the correct state with "
                "tallowin\n",
                static_cast<uint32_t>(c.mValue));
        for (int32_t i = 0; i < NUM_CHOOSER_OUTPUTS; ++i) outputs[i] = {};
        // When the state has no reference with the wanted hash, the common fallback hash is tried;
        // failing that, number 0 is given at full weight.
        if (!ChooseHash(FALLBACK_HASH, outputs, workspace)) outputs[0] = {0, 1.0f};
        return;
    }
    if (ChooseInt(c.mValue, actor, outputs, workspace, flag)) return;
    // A value without a playable entry falls back to the entry for 0: value 3 in a chooser with
    // entries 0, 1 and 2 plays entry 0. Value 0 itself is not tried again, as the answer would be
    // the same.
    if (c.mValue != 0) ChooseInt(0, actor, outputs, workspace, flag);
}

// ---- The category rules ----

namespace {

constexpr float QUARTER_TURN = 1.5707964f;

// The facts one rule reads, with the defaults of a missing source.
class cFacts {
public:
    // The query is fetched once here, so all facts of one rule come from the same source. The
    // parts live only for the computation and nothing is cached: each call asks the query again.
    cFacts(cGameActor* actor) : mActor(actor), mQuery(GetChooserActorQuery()) {}
    // The fallback is used when the query has no such fact; a fact that is there with the value 0
    // is returned as 0. Rules pass -1 or another impossible value where 0 would be a meaningful
    // answer.
    int32_t Word(eChooserWord word, int32_t fallback = 0) const {
        int32_t value = 0;
        return mQuery.GetWord(mActor, word, &value) ? value : fallback;
    }
    // Tells a missing fact from one that is 0, which Word with its usual fallback cannot do.
    bool Has(eChooserWord word) const {
        int32_t value = 0;
        return mQuery.GetWord(mActor, word, &value);
    }
    bool HasFloat(eChooserFloat which) const {
        float value = 0.0f;
        return mQuery.GetFloat(mActor, which, &value);
    }
    bool Flag(eChooserWord word) const { return Word(word) != 0; }
    float Float(eChooserFloat which, float fallback = 0.0f) const {
        float value = 0.0f;
        return mQuery.GetFloat(mActor, which, &value) ? value : fallback;
    }
    // The object is reset before the query is asked, so a failed call leaves default fields and
    // not those of an earlier object.
    bool Object(eChooserObject which, tChooserObject& object) const {
        object = tChooserObject{};
        return mQuery.GetObject(mActor, which, &object);
    }
    bool Event(uint32_t hash) const { return mQuery.HasActiveEvent(mActor, hash); }
    bool Loaded(uint32_t hash) const { return mQuery.IsAnimationLoaded(hash); }
    // The nine survivor animation words must stay consecutive in eChooserWord, as the entry is
    // added to the first. Entry 3 reads the fourth of them.
    int32_t SurvivorAnim(int32_t entry) const {
        if (entry < 0 || entry > 8) return 0;  // outside the table: the hash 0
        return Word(static_cast<eChooserWord>(CHOOSER_WORD_SURVIVOR_ANIM_0 + entry));
    }
    // Const for this class but not for the actor: the query may change the game's state. A rule
    // should read what it needs before calling this.
    void Apply(eChooserChange change) const { mQuery.Apply(mActor, change); }
    cGameActor* mActor;
    cChooserActorQuery& mQuery;
};

uint32_t NameHash(const char* name) { return HashName(name); }

// The four held objects the combo-station categories tell apart, hashed once at start-up.
const uint32_t HELD_UTILITY_CART_HASH = NameHash("UtilityCart");
const uint32_t HELD_WHEEL_CHAIR_HASH = NameHash("WheelChair");
const uint32_t HELD_LAWNMOWER_HASH = NameHash("Lawnmower");
const uint32_t HELD_BULL_SKULL_HASH = NameHash("BullSkull");

// The held item's value of one field; the default without a held object or item.
template <typename tField>
int32_t HeldItemValue(const cFacts& facts, tField field, int32_t fallback) {
    // The field is given as a pointer to member, so one function serves all the item's values.
    // With -1 as fallback an empty hand can have an entry of its own, and without such an entry
    // ChooseOutputs goes on to the entry for 0.
    tChooserObject held;
    if (!facts.Object(CHOOSER_OBJECT_HELD, held) || !held.mHasItem) return fallback;
    return held.*field;
}

// Value 1186 uses the same entry as 21; the others pass unchanged.
int32_t PokerValue(int32_t value) { return value == 1186 ? 21 : value; }

// 61 to 63: which side of the actor the swing target is.
int32_t SwingSide(const cFacts& facts) {
    // The target stays at the origin when the hero state is 5 or 6 or there is no entity to aim
    // at; the side is then worked out against that point.
    float tx = 0.0f;
    float tz = 0.0f;
    const int32_t hero = facts.Word(CHOOSER_WORD_VARDO_HERO_STATE);
    if (hero != 5 && hero != 6 && facts.Flag(CHOOSER_WORD_MINIGAME2_ENTITY)) {
        tx = facts.Float(CHOOSER_FLOAT_MINIGAME2_ENTITY_X);
        tz = facts.Float(CHOOSER_FLOAT_MINIGAME2_ENTITY_Z);
    }
    const float x = facts.Float(CHOOSER_FLOAT_POSITION_X);
    const float z = facts.Float(CHOOSER_FLOAT_POSITION_Z);
    const float a = AngleDifference(std::atan2(tx - x, tz - z), facts.Float(CHOOSER_FLOAT_HEADING));
    // A difference of exactly minus half a turn is the same direction as plus half a turn and is
    // counted with the positive side. So 0.5 gives 1, -0.5 gives 0 and -3.1415927 gives 1.
    return a <= -3.1415927f || a > 0.0f ? 1 : 0;
}

// Here h is the height of the jump less the actor's present height. The candidate w is worked out
// first but returned only near the end, when none of the stronger cases applies: recent contact, a
// deep or heavy fall, or h of 2.7 and more.
int32_t LandToIdleRunSplat(const cFacts& facts) {
    const float h = facts.Float(CHOOSER_FLOAT_JUMP_HEIGHT) - facts.Float(CHOOSER_FLOAT_HEIGHT);
    const bool warp = facts.Flag(CHOOSER_WORD_WARP_MOVE);
    int32_t w = 0;
    // The candidate needs target A within 135 degrees of the heading, and a warp move must also
    // have h below 1.5. With h at 0.2 and no warp w is 4, and an assist then lets the rule return
    // 4; without assist or warp the answer is 0.
    if (!(warp && h >= 1.5f) && facts.Flag(CHOOSER_WORD_HAS_TARGET_A) &&
        std::fabs(AngleDifference(facts.Float(CHOOSER_FLOAT_TARGET_A_HEADING), facts.Float(CHOOSER_FLOAT_HEADING))) <=
            2.3561945f)
        w = h >= 0.5f ? 1 : (warp ? 1 : 4);
    if (facts.Float(CHOOSER_FLOAT_SCENE_TIME) - facts.Float(CHOOSER_FLOAT_CONTACT_TIME) < 0.3f) return 1;
    if (h < -0.28f || facts.Flag(CHOOSER_WORD_HEAVY_FALL)) {
        // The code is settled before the landing flags are cleared, so that the clearing cannot
        // influence it.
        const int32_t c = facts.Flag(CHOOSER_WORD_SNAP_GROUND) ? 4 : 3;
        facts.Apply(CHOOSER_CHANGE_CLEAR_LANDING_FLAGS);
        return c;
    }
    if (h >= 2.7f) return 2;
    if (facts.Flag(CHOOSER_WORD_ASSIST)) return h < 1.5f ? w : 0;
    return warp ? w : 0;
}

int32_t DoorActionType(const cFacts& facts) {
    if (!facts.Flag(CHOOSER_WORD_SCRIPT_GOAL)) return 0;
    // Without a script target the linked object's type decides. The fallback of -1 sends an actor
    // with no linked object to 7, along with all types but 34.
    if (!facts.Flag(CHOOSER_WORD_SCRIPT_TARGET)) return facts.Word(CHOOSER_WORD_LINKED_OBJECT_TYPE, -1) == 34 ? 6 : 7;
    if (!facts.Has(CHOOSER_WORD_DOOR_TYPE)) return 0;
    // The next door state picks one of two codes for door types 1, 2, 3 and 6, and the pairs do
    // not run in the same direction: when it is 1, type 1 gives 3 over 2, but type 2 gives 4 over
    // 5. Types 4 and 5 ignore it.
    const bool s = facts.Word(CHOOSER_WORD_DOOR_STATE_NEXT) == 1;
    switch (facts.Word(CHOOSER_WORD_DOOR_TYPE)) {
        case 1:
        case 6: return s ? 3 : 2;
        case 2: return s ? 4 : 5;
        case 3: return s ? 0 : 1;
        case 4: return 6;
        case 5: return 7;
        default: return 0;
    }
}

// The steps override one another, so their order matters. An alarm of 40 makes the state 2, hence
// code 3, but group mode afterwards sets the state back to 0. The two conditions that give 4 come
// last and win over both.
int32_t SurvivorDisposition(const cFacts& facts, const cAnimStateWorkspace* workspace) {
    if (!facts.Flag(CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR)) return 0;
    int32_t s = facts.Word(CHOOSER_WORD_HEALTH_STATE);
    if (facts.Float(CHOOSER_FLOAT_ALARM) > 35.0f) s = 2;
    if (facts.Flag(CHOOSER_WORD_GROUP_MODE)) s = 0;
    int32_t c = s == 1 ? 1 : (s == 2 ? 3 : 0);
    const int32_t desired = facts.Word(CHOOSER_WORD_MAIN_DESIRED_STATE, -1);
    // A change to state 704 must be pending: once the current state is 704 as well, this condition
    // no longer holds.
    if (desired != facts.Word(CHOOSER_WORD_MAIN_CURRENT_STATE, -1) && desired == 704 &&
        facts.Flag(CHOOSER_WORD_CAN_BE_TARGETED))
        c = 4;
    if (workspace != nullptr && workspace->mState == 677 && facts.Flag(CHOOSER_WORD_PARTY_HOLD)) c = 4;
    return c;
}

// Returns the pending reaction and, for most values, clears it so that it is played once. Skeleton
// kind 9 gets 22 in place of any reaction but -1. A reaction of 5 is returned as 5 and cleared,
// and the next call sees what the clearing left.
int32_t SurvivorEventReaction(const cFacts& facts) {
    if (!facts.Has(CHOOSER_WORD_EVENT_REACTION)) return 0;
    const int32_t r = facts.Word(CHOOSER_WORD_EVENT_REACTION);
    int32_t c = facts.Word(CHOOSER_WORD_SKELETON_KIND, -1) == 9 ? 22 : r;
    if (r == -1) {
        c = 0;
        facts.Apply(CHOOSER_CHANGE_CLEAR_EVENT_REACTION);
    } else if ((c >= 14 && c <= 17) || c == 23) {
        // The reaction is left pending on purpose here, because type 80 still has to read it to
        // find its animation. The -1 returned matches an entry of that value if there is one, and
        // otherwise leads to the entry for 0.
        c = -1;  // a custom reaction: SURVIVORCUSTOM plays and clears it
    } else if (c >= 0) {
        facts.Apply(CHOOSER_CHANGE_CLEAR_EVENT_REACTION);
    }
    facts.Apply(CHOOSER_CHANGE_RESET_ANIM_REQUEST);
    return c;
}

// Codes 0 and 1 tell near from far, with a wider limit of 1.8 for skeleton kind 9 against 1.2 for
// the others. At a distance of 1.5 kind 9 gets 0 and the rest get 1.
int32_t SurvivorTargetDistance(const cFacts& facts) {
    if (!facts.Flag(CHOOSER_WORD_AI_TARGET)) return 0;
    const bool big = facts.Word(CHOOSER_WORD_SKELETON_KIND, -1) == 9;
    int32_t c = facts.Float(CHOOSER_FLOAT_TARGET_DISTANCE) > (big ? 1.8f : 1.2f) ? 1 : 0;
    if (big) {
        // For skeleton kind 9, a close target behind a point half a unit ahead replaces the
        // distance code. With the actor at the origin facing +z and the target at x 1, z 0, the
        // offset is (1, -0.5): the angle is about 2.03, beyond a quarter turn, and the squared
        // distance 1.25 is under 3.61 (1.9 squared). The sign of the angle then picks 3 or 2.
        const float fx = facts.Float(CHOOSER_FLOAT_FORWARD_X);
        const float fz = facts.Float(CHOOSER_FLOAT_FORWARD_Z);
        const float px = facts.Float(CHOOSER_FLOAT_POSITION_X) + 0.5f * fx;
        const float pz = facts.Float(CHOOSER_FLOAT_POSITION_Z) + 0.5f * fz;
        const float dx = facts.Float(CHOOSER_FLOAT_TARGET_X) - px;
        const float dz = facts.Float(CHOOSER_FLOAT_TARGET_Z) - pz;
        const float a = AngleDifference(std::atan2(dx, dz), std::atan2(fx, fz));
        if (std::fabs(a) > QUARTER_TURN && dx * dx + dz * dz < 3.61f) c = a > 0.0f ? 3 : 2;
    }
    return c;
}

// Each test can refuse, and the idle is allowed when all pass. Times that are missing read as 0,
// so their difference is 0 and the first test refuses. The order matters for the ambient block,
// whose change is applied only after the time and dialogue tests have passed.
int32_t CanPlayAmbientIdles(const cFacts& facts) {
    if (facts.Float(CHOOSER_FLOAT_SCENE_TIME) - facts.Float(CHOOSER_FLOAT_LAST_AMBIENT_TIME) < 10.0f) return 0;
    if (facts.Flag(CHOOSER_WORD_DIALOGUE_PENDING)) return 0;
    if (facts.Flag(CHOOSER_WORD_AMBIENT_BLOCK)) {
        facts.Apply(CHOOSER_CHANGE_SET_AMBIENT_COMPANION);
        return 0;
    }
    if (facts.Flag(CHOOSER_WORD_CHARACTER_NEAR)) return 0;
    tChooserObject held;
    if (facts.Object(CHOOSER_OBJECT_HELD, held) && held.mHasItem) {
        // With an item in hand the idles are allowed for styles 0, 3 and 4, and then only when its
        // part raises no objection.
        const int32_t style = held.mHandlingStyle;
        if ((style != 0 && style != 3 && style != 4) || held.mPartObjection) return 0;
    }
    return facts.Float(CHOOSER_FLOAT_IDLE_TIME) >= 3.0f ? 1 : 0;
}

// Exchanges the local slot with 0 and leaves the other indices alone, so that the local actor gets
// 0. With local slot 2, actor 2 gives 0, actor 0 gives 2 and actor 1 gives 1. A missing actor
// index comes out as -1.
int32_t KxrPlayerId(const cFacts& facts) {
    const int32_t p = facts.Word(CHOOSER_WORD_ONLINE_LOCAL_SLOT, 0);
    const int32_t i = facts.Word(CHOOSER_WORD_ACTOR_INDEX, -1);
    if (i == p) return 0;
    return i != 0 ? i : p;
}

// Adds the held object's style to the base of the kick stage: style 1 gives 2 in stage 0 and 22 in
// stage 2. An object in state 2 is treated like an empty hand. The offsets do not follow the order
// of the styles, as 6 gives 1.
int32_t HandlingKick(const cFacts& facts, int32_t base) {
    tChooserObject held;
    if (!facts.Object(CHOOSER_OBJECT_HELD, held) || held.mObjectState == 2) return base;
    switch (held.mHandlingStyle) {
        case 6: return base + 1;
        case 1: return base + 2;
        case 2: return base + 3;
        default: return base;
    }
}

// A player on the phone gets 99 before the stage is looked at. Stages 0 and 3 share one set of
// codes, and a missing stage reads as 0 and so joins them.
int32_t KickAttackType(const cFacts& facts) {
    if (facts.Flag(CHOOSER_WORD_IS_PLAYER) && facts.Flag(CHOOSER_WORD_ON_PHONE)) return 99;
    switch (facts.Word(CHOOSER_WORD_KICK_STAGE)) {
        case 1: return 10;
        case 0:
        case 3: return HandlingKick(facts, 0);
        case 2: return HandlingKick(facts, 20);
        default: return 0;
    }
}

// 105, 107 and 109: a custom survivor animation is there to play.
bool CustomSlotReady(const cFacts& facts, eChooserWord slotWord, int32_t entry) {
    // Slot 9 means that none is assigned, and it is also the fallback for a missing word. Two
    // entries are looked at: the slot's own must have a hash, and the fixed entry must be loaded.
    // That fixed entry must stay the one the companion type returns, as with entry 4 in types 105
    // and 106.
    const int32_t slot = facts.Word(slotWord, 9);
    return slot != 9 && facts.SurvivorAnim(slot) != 0 && facts.Loaded(static_cast<uint32_t>(facts.SurvivorAnim(entry)));
}

int32_t CustomDeath(const cFacts& facts, eChooserWord slotWord, int32_t entry) {
    if (!facts.Has(slotWord)) return 0;
    // A mermaid passes whatever her party state; any other actor must have neither the party state
    // nor the left-party fact set.
    const bool open = facts.Flag(CHOOSER_WORD_MERMAID) ||
                      (!facts.Flag(CHOOSER_WORD_PARTY_STATE) && !facts.Flag(CHOOSER_WORD_LEFT_PARTY));
    return open && CustomSlotReady(facts, slotWord, entry) ? 1 : 0;
}

int32_t PlacePropsComboStation(const cFacts& facts) {
    tChooserObject target;
    tChooserObject held;
    if (!facts.Object(CHOOSER_OBJECT_SCRIPT_TARGET, target) || !target.mComboStation) return 0;
    if (!facts.Object(CHOOSER_OBJECT_HELD, held) || !held.mHasPhysicsPart) return 0;
    // The item's put-down value is the starting point, and the four known part names override it
    // even when the object has no item.
    int32_t value = held.mHasItem ? held.mPutdown : 0;
    if (held.mPartNameHash == HELD_UTILITY_CART_HASH)
        value = 7;
    else if (held.mPartNameHash == HELD_WHEEL_CHAIR_HASH)
        value = 8;
    else if (held.mPartNameHash == HELD_LAWNMOWER_HASH)
        value = 9;
    else if (held.mPartNameHash == HELD_BULL_SKULL_HASH)
        value = 10;
    // Renumbers the value for this category. Raw 5 and 6 are refused here, while 6 is given for a
    // raw 11, so this test must come before the two renamings. A raw 12 becomes 3, and a wheel
    // chair's 8 passes unchanged.
    if (value == 5 || value == 6 || value > 12) return 0;
    if (value == 11) return 6;
    if (value == 12) return 3;
    return value;
}

int32_t PickupPropComboStation(const cFacts& facts) {
    tChooserObject offered;
    if (!facts.Object(CHOOSER_OBJECT_USE_TARGET, offered) || !offered.mComboStation) return 0;
    tChooserObject prop;
    if (!facts.Object(CHOOSER_OBJECT_COMBO_SLOT, prop)) return 0;
    // The name is tested before the item, so this prop gets 14 even without one.
    if (prop.mPartNameHash == HELD_BULL_SKULL_HASH) return 14;
    return prop.mHasItem ? prop.mPickup : 0;
}

}  // namespace

// Answers with a value to be matched against the entries, or with an animation hash when mHash is
// set; ChooseOutputs takes a different path for each. The case numbers are positions in
// CHOOSER_CATEGORY_NAMES. Types 41, 63, 77, 80 and 96 can also apply a change to the actor, so one
// choice should compute its value once.
tCategoryValue cCategoryChooser::ComputeValue(cGameActor* actor, const cAnimStateWorkspace* workspace) const {
    const cFacts f(actor);
    tChooserObject held;
    // The held object is fetched for all types, before the switch. Its fields mean something only
    // when hasHeld is true.
    const bool hasHeld = f.Object(CHOOSER_OBJECT_HELD, held);
    auto event = [&](uint32_t hash) { return tCategoryValue{f.Event(hash) ? 1 : 0, false}; };
    auto value = [](int32_t v) { return tCategoryValue{v, false}; };
    auto hash = [](int32_t v) { return tCategoryValue{v, true}; };
    auto npcWord = [&](eChooserWord word) { return value(f.Word(word)); };
    switch (mCategoryType) {
        case 1: return event(0xa22817e0u);
        case 2: return npcWord(CHOOSER_WORD_PICKUP_GOAL);
        case 3: {
            // Without a recorded start height the fall counts as none; a fallback of 0 would turn
            // the actor's height above the origin into a fall. Falling from 10 to 7.5 is a
            // distance of 2.5 and gives 1.
            if (!f.HasFloat(CHOOSER_FLOAT_FALL_START_HEIGHT)) return value(0);
            const float d = std::fabs(f.Float(CHOOSER_FLOAT_FALL_START_HEIGHT) - f.Float(CHOOSER_FLOAT_HEIGHT));
            return value(d < 1.5f ? 0 : (d < 3.0f ? 1 : 2));
        }
        case 4: {
            if (!f.Has(CHOOSER_WORD_HITREACTION_GOAL)) return value(0);
            switch (f.Word(CHOOSER_WORD_HITREACTION_GOAL)) {
                case 1:
                case 3:
                case 6:
                case 8: return value(1);
                case 2:
                case 7:
                case 9:
                case 15:
                case 18:
                case 19:
                case 20:
                case 21:
                case 22:
                case 23:
                case 24:
                case 27:
                case 35: return value(2);
                // These three goals count as 0 while a minigame runs and join the group of 2 at
                // other times.
                case 11:
                case 12:
                case 14: return value(f.Flag(CHOOSER_WORD_MINIGAME_RUNNING) ? 0 : 2);
                default: return value(0);
            }
        }
        case 5:
            if (f.Word(CHOOSER_WORD_FE_SCREEN, -1) == 74) return value(6);
            return value(f.Flag(CHOOSER_WORD_STATUS_TIMER_OR_TIMED) ? 4 : 0);
        case 8: return npcWord(CHOOSER_WORD_DODGE_GOAL);
        case 9: return npcWord(CHOOSER_WORD_NPC_ANIMATION_CHOOSER);
        case 10:
            switch (f.Word(CHOOSER_WORD_SUBJECT_ASSIST_TYPE)) {
                case 1: return value(4);
                case 2: return value(2);
                case 4: return value(5);
                case 5: return value(3);
                default: return value(0);
            }
        case 11: {
            // The same word serves type 16, which maps it differently: a 3 is passed through here
            // but gives 0 there, and a 6 gives 0 here but 3 there.
            const int32_t w = f.Word(CHOOSER_WORD_SHOOT_SECOND);
            return value(w >= 1 && w <= 5 ? w : 0);
        }
        case 12: return value(f.Word(CHOOSER_WORD_IDLE_SIDE) == 2 ? 1 : 0);
        case 13: return value(f.Word(CHOOSER_WORD_SHOOT_THIRD) == 2 ? 1 : 0);
        case 14:
            // Gives 1 when the actor faces more than a quarter turn away from the direction it
            // runs in, provided that a heading has been set for the run.
            return value(f.Flag(CHOOSER_WORD_RUN_SET_HEADING) &&
                                 std::fabs(AngleDifference(f.Float(CHOOSER_FLOAT_RUN_HEADING),
                                                           f.Float(CHOOSER_FLOAT_RUN_DIRECTION_HEADING))) > QUARTER_TURN
                             ? 1
                             : 0);
        case 15: {
            // Something in the hand decides alone, even if it is no firearm. The object about to
            // be picked up is considered only with empty hands, and only when state 458 is current
            // or wanted.
            if (hasHeld) return value(held.mHasFirearm ? held.mFirearmValue : 0);
            tChooserObject pickup;
            const bool pickingUp =
                f.Word(CHOOSER_WORD_MAIN_CURRENT_STATE) == 458 || f.Word(CHOOSER_WORD_MAIN_DESIRED_STATE) == 458;
            if (pickingUp && f.Object(CHOOSER_OBJECT_PICKUP_GOAL, pickup) && pickup.mHasFirearm)
                return value(pickup.mFirearmValue);
            return value(0);
        }
        case 16:
            switch (f.Word(CHOOSER_WORD_SHOOT_SECOND)) {
                case 1: return value(1);
                case 2: return value(2);
                case 6: return value(3);
                default: return value(0);
            }
        case 17:
        case 18: {
            // The held object must have an item before the theme owner is asked; the owner's throw
            // value then goes before the held item's own.
            if (!hasHeld || !held.mHasItem) return value(0);
            tChooserObject owner;
            if (f.Object(CHOOSER_OBJECT_THEME_OWNER, owner) && owner.mHasItem) return value(owner.mThrow);
            return value(held.mThrow);
        }
        case 19: return value(f.Flag(CHOOSER_WORD_BUMP_ZOMBIE) ? 1 : 0);
        case 20: return npcWord(CHOOSER_WORD_PIVOT_GOAL);
        case 21: return value(HeldItemValue(f, &tChooserObject::mIdle, -1));
        case 22: return value(HeldItemValue(f, &tChooserObject::mWalkRun, -1));
        case 23: return value(hasHeld && held.mHasFood ? held.mFoodValue : 0);
        case 24: return value(hasHeld && held.mInPushable ? 1 : 0);
        case 25: {
            tChooserObject pickup;
            return value(f.Object(CHOOSER_OBJECT_PICKUP_GOAL, pickup) && pickup.mHasItem ? pickup.mPickup : 0);
        }
        case 26: {
            if (!f.Flag(CHOOSER_WORD_PUTDOWN_GOAL)) return value(0);
            // A utility cart in the hand is judged by its own item, ahead of the object that the
            // goal names.
            if (hasHeld && held.mPartNameHash == HELD_UTILITY_CART_HASH)
                return value(held.mHasItem ? held.mPutdown : 0);
            tChooserObject object;
            return value(f.Object(CHOOSER_OBJECT_PUTDOWN_GOAL, object) && object.mHasItem ? object.mPutdown : 0);
        }
        case 28: {
            const uint32_t name = held.mPartNameHash;
            const bool hat =
                name == NameHash("BeerHat") || name == NameHash("HardHat") || name == NameHash("BeerHatOneCan");
            // Style 0 gives 1 except for the three hats. The hasHeld test keeps an empty hand,
            // whose fields are mere defaults, from being counted.
            return value(hasHeld && held.mHandlingStyle == 0 && !hat ? 1 : 0);
        }
        case 29: return value(gChooserDebugSFAttack != 0 ? 1 : 0);
        case 32: return value(HeldItemValue(f, &tChooserObject::mJump, 0));
        case 33:
            return value(f.Flag(CHOOSER_WORD_IS_PLAYER) && hasHeld && held.mHasItem &&
                                 f.Word(CHOOSER_WORD_ENHANCED_PAIR) == 1
                             ? held.mEnhanced
                             : 0);
        case 34:
            if (f.Flag(CHOOSER_WORD_IN_WALK_SET)) return value(1);
            return value(f.Flag(CHOOSER_WORD_IN_RUN_SET) ? 2 : 0);
        case 35:
            // An item action in progress outranks the rest, and an attached pushable hides the
            // held item's value.
            if (f.Flag(CHOOSER_WORD_HAS_ITEM_ACTION)) return npcWord(CHOOSER_WORD_ITEM_ACTION_VALUE);
            if (f.Flag(CHOOSER_WORD_ATTACHED_PUSHABLE)) return value(0);
            return value(HeldItemValue(f, &tChooserObject::mActionValue, 0));
        case 36: return event(0x56991ad3u);
        case 37:
        case 114: return event(0x3aaae6ffu);
        case 38: return value(gChooserDebugPose);
        case 39: {
            const int32_t forced = f.Word(CHOOSER_WORD_FORCED_HAND_TYPE, -1);
            // A forced value replaces the item's, and since -1 means not forced, a forced 0 still
            // takes effect.
            return value(forced != -1 ? forced : HeldItemValue(f, &tChooserObject::mHand, 0));
        }
        case 41: return value(LandToIdleRunSplat(f));
        case 42: return npcWord(CHOOSER_WORD_SURVIVOR_ATTACK_CHOOSER);
        // The fact must be there and be 0 to give 1, so an actor that lacks it altogether gets 0.
        case 43: return value(f.Has(CHOOSER_WORD_FALL_THIRD_BYTE) && !f.Flag(CHOOSER_WORD_FALL_THIRD_BYTE) ? 1 : 0);
        case 44: return npcWord(CHOOSER_WORD_GRAPPLE_STAGE);
        case 45: return npcWord(CHOOSER_WORD_BOSS_TYPE);
        case 46: return npcWord(CHOOSER_WORD_BOSS_ANIM);
        case 47: return npcWord(CHOOSER_WORD_BOSS_ANIM_SECONDARY);
        case 48: return value(DoorActionType(f));
        case 49: return value(f.mQuery.ChooseBossLocomotion(actor));
        case 50: return event(0xa21efecau);
        case 51: return npcWord(CHOOSER_WORD_WEAPON_IMPACT);
        case 52:
            // Without a vehicle the answer only separates survivor NPCs from others. For a bike
            // whose seat is not shared the side on which the actor stands decides, with 0 counted
            // as the negative side; in the remaining cases it is the seat.
            if (!f.Has(CHOOSER_WORD_VEHICLE_IS_BIKE)) return value(f.Flag(CHOOSER_WORD_IS_SURVIVOR_NPC) ? 1 : 0);
            if (f.Flag(CHOOSER_WORD_VEHICLE_IS_BIKE) && !f.Flag(CHOOSER_WORD_VEHICLE_SHARED_SEAT))
                return value(f.Float(CHOOSER_FLOAT_BIKE_SIDE) <= 0.0f ? 1 : 0);
            return npcWord(CHOOSER_WORD_VEHICLE_SEAT);
        case 53: {
            if (!f.Has(CHOOSER_WORD_VEHICLE_IS_BIKE)) return value(0);
            if (f.Flag(CHOOSER_WORD_VEHICLE_IS_BIKE)) return value(1);
            const int32_t category = f.Word(CHOOSER_WORD_VEHICLE_ANIM_CATEGORY);
            // A bike has already taken 1, so the other vehicles keep their categories 2 to 4 and
            // anything else becomes 0.
            return value(category >= 2 && category <= 4 ? category : 0);
        }
        case 54: return value(f.Word(CHOOSER_WORD_VEHICLE_EXIT) == 1 ? 0 : 1);
        case 55:
            if (!f.Has(CHOOSER_WORD_VEHICLE_IS_BIKE)) return value(0);
            if (f.Flag(CHOOSER_WORD_VEHICLE_SHARED_SEAT)) return value(1);
            return value(f.Float(CHOOSER_FLOAT_LEAN_INPUT) < 0.1f ? 1 : 0);
        case 56: return npcWord(CHOOSER_WORD_VEHICLE_BIKE_KIND);
        case 57: return value(f.Word(CHOOSER_WORD_EJECT_STATE) == 3 ? 1 : 0);
        case 58: return value(f.Flag(CHOOSER_WORD_SHOVE_SIDE) ? 1 : 0);
        case 59: return value(f.Flag(CHOOSER_WORD_STATUS_TIMER_OR_TIMED) ? 1 : 0);
        case 60: return value(f.Word(CHOOSER_WORD_TIMED_KIND, -1) == 2 ? 1 : 0);
        case 61:
        case 62: return value(SwingSide(f));
        case 63: {
            // The side is found before the repeat count is reset and is returned unchanged; apart
            // from that reset the type answers as 61 and 62 do.
            const int32_t c = SwingSide(f);
            f.Apply(CHOOSER_CHANGE_RESET_REPEAT_COUNT);
            return value(c);
        }
        case 64: return value(f.Event(0x4d27b65fu) ? 0 : 1);
        case 65: {
            // The table's own size bounds the actor's index: outside it the word is 0.
            const int32_t index = f.Word(CHOOSER_WORD_ACTOR_INDEX, -1);
            const int32_t size = f.Word(CHOOSER_WORD_PIKE_TABLE_SIZE, 0);
            return value(index >= 0 && index < size ? f.mQuery.GetPikeTableWord(actor, index) : 0);
        }
        case 66:
            // The kinds are renumbered and not passed on: kinds 1 and 2 change places, and so in
            // effect do 6 and 7, as 4 and 3. A missing kind reads as -1 and gives 0.
            switch (f.Word(CHOOSER_WORD_SKELETON_KIND, -1)) {
                case 1: return value(2);
                case 2: return value(1);
                case 6: return value(4);
                case 7: return value(3);
                case 8: return value(5);
                case 9: return value(6);
                default: return value(0);
            }
        case 68:
        case 69:
        case 70:
        case 71:
        case 72:
        case 116:
        case 120: return value(PokerValue(f.Word(CHOOSER_WORD_POKER_ACTION)));
        case 73: return value(SurvivorDisposition(f, workspace));
        case 74: {
            if (!f.Flag(CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR)) return value(0);
            if (f.Flag(CHOOSER_WORD_GROUP_MODE)) return value(5);
            const int32_t nature = f.Word(CHOOSER_WORD_NATURE);
            // Nature 0 turns into 3 while the actor still has turning to do or its search distance
            // is under 9. The huge fallback keeps an actor without a search distance from passing
            // as near.
            if (nature == 0 && (f.Float(CHOOSER_FLOAT_TURN_REMAINING) != 0.0f ||
                                f.Float(CHOOSER_FLOAT_SEARCH_DISTANCE, 3.3e33f) < 9.0f))
                return value(3);
            return value(nature);
        }
        case 75: return value(f.Flag(CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR) && hasHeld ? 1 : 0);
        case 76: return npcWord(CHOOSER_WORD_MORALE_LEVEL);
        case 77: return value(SurvivorEventReaction(f));
        case 78: {
            const int32_t level = f.Word(CHOOSER_WORD_REACTION_LEVEL);
            return value(level == 3 ? 0 : level);
        }
        case 79: {
            const int32_t slot = f.Word(CHOOSER_WORD_MISSION_SLOT, 9);
            // Answers with a hash, so the entry is found through the state's animation references.
            // Slot 9, no slot, gives the hash 0.
            return hash(slot == 9 ? 0 : f.SurvivorAnim(slot));
        }
        case 80: {
            if (!f.Has(CHOOSER_WORD_EVENT_REACTION)) return hash(0);
            const int32_t r = f.Word(CHOOSER_WORD_EVENT_REACTION);
            // Reactions 14 to 22 stand for survivor animations 0 to 8, so 16 reads entry 2; 23
            // shares entry 8 with 22. The reaction is cleared after it has been read, which ends
            // what type 77 left pending.
            const int32_t h = r >= 14 && r <= 22 ? f.SurvivorAnim(r - 14) : (r == 23 ? f.SurvivorAnim(8) : 0);
            f.Apply(CHOOSER_CHANGE_CLEAR_EVENT_REACTION);
            return hash(h);
        }
        case 81: return value(SurvivorTargetDistance(f));
        // The two zeros take different paths: the hash is looked up and ends at the fallback hash
        // when no reference matches, while the value plays the entry for 0.
        case 82: return f.Flag(CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR) ? hash(0) : value(0);
        case 83: return value(f.Flag(CHOOSER_WORD_IS_SURVIVOR_NPC) ? 1 : 0);
        case 84: {
            if (!f.Has(CHOOSER_WORD_MISSION_SLOT)) return value(0);
            const int32_t slot = f.Word(CHOOSER_WORD_MISSION_SLOT, 9);
            // Slot 9 means no slot. The slot's own animation must have a hash, while the loaded
            // test is made on entry 0.
            return value(!f.Flag(CHOOSER_WORD_LEFT_PARTY) && slot != 9 && f.SurvivorAnim(slot) != 0 &&
                                 f.Loaded(static_cast<uint32_t>(f.SurvivorAnim(0)))
                             ? 1
                             : 0);
        }
        case 85: {
            // The test for presence matters: a missing nature gives 0, while a nature that is
            // there with the value 0 falls to the default and gives 3.
            if (!f.Has(CHOOSER_WORD_NATURE)) return value(0);
            switch (f.Word(CHOOSER_WORD_NATURE)) {
                case 1:
                case 4: return value(2);
                case 2:
                case 5: return value(0);
                default: return value(3);
            }
        }
        case 86: return value(f.Flag(CHOOSER_WORD_FALLING) ? 1 : 0);
        case 87: {
            if (!f.Flag(CHOOSER_WORD_IS_PLAYER)) return value(1);
            const int32_t outfit = f.Word(CHOOSER_WORD_OUTFIT_VALUE, 1);
            // Outfits outside 0 to 12 are shown as 1, the same answer as for a missing value and
            // for anyone who is not a player.
            return value(outfit >= 0 && outfit <= 12 ? outfit : 1);
        }
        case 88: return value(PokerValue(f.Word(CHOOSER_WORD_POKER_IDLE)));
        case 89: return value(hasHeld && held.mWeaponOn ? 1 : 0);
        case 90: return value(hasHeld && held.mHasFirearm && held.mTwoHands ? 1 : 0);
        case 91: {
            if (f.Flag(CHOOSER_WORD_HAS_ITEM_ACTION)) return value(2);
            if (!f.Has(CHOOSER_WORD_FALL_KIND)) return value(0);
            const int32_t kind = f.Word(CHOOSER_WORD_FALL_KIND);
            return value(kind <= 2 ? kind : 0);
        }
        case 92: return value(f.Float(CHOOSER_FLOAT_JUMP_HEIGHT) - f.Float(CHOOSER_FLOAT_HEIGHT) >= 2.7f ? 1 : 0);
        case 93:
            if (!f.Flag(CHOOSER_WORD_AIMING)) return value(0);
            if (f.Flag(CHOOSER_WORD_AIM_LEFT_LIMIT)) return value(1);
            return value(f.Flag(CHOOSER_WORD_AIM_RIGHT_LIMIT) ? 2 : 0);
        case 94: return value(f.Flag(CHOOSER_WORD_IN_STATE_606) ? 1 : 0);
        case 95: {
            if (f.Word(CHOOSER_WORD_MINIGAME_INDEX, -1) != 2) return value(0);
            const int32_t state = f.Word(CHOOSER_WORD_MINIGAME_STATE);
            if (state != 3 && state != 4) return value(2);
            // The distance is squared, so the limit of 2 is about 1.41 units. A missing distance
            // falls back to a huge one and gives 3, the far case.
            return value(f.Float(CHOOSER_FLOAT_STATION_DISTANCE_SQ, 1.0e30f) < 2.0f ? 1 : 3);
        }
        case 96: return value(CanPlayAmbientIdles(f));
        case 97: return value(KxrPlayerId(f));
        case 98: return value(KickAttackType(f));
        case 99: return npcWord(CHOOSER_WORD_RERODI_HIT);
        case 100: return npcWord(CHOOSER_WORD_PUSHABLE_KIND);
        case 101: return value(gChooserDebugFacial);
        case 102: {
            const int32_t attack = f.Word(CHOOSER_WORD_GRAB_ZOMBIE_ATTACK);
            return value(attack == 10 ? 1 : (attack == 13 ? 2 : 0));
        }
        // Inverted: having a partner gives 0, and having none, or no such fact, gives 1.
        case 103: return value(f.Flag(CHOOSER_WORD_HAS_ANIM_PARTNER) ? 0 : 1);
        case 105: {
            if (!f.Has(CHOOSER_WORD_HIT_SLOT)) return value(0);
            // A mermaid with a hit slot gets 2 before the party facts and the loaded animation are
            // looked at.
            if (f.Flag(CHOOSER_WORD_MERMAID)) return value(2);
            const bool open = !f.Flag(CHOOSER_WORD_PARTY_STATE) && !f.Flag(CHOOSER_WORD_HOLD_BYTE) &&
                              !f.Flag(CHOOSER_WORD_LEFT_PARTY);
            return value(open && CustomSlotReady(f, CHOOSER_WORD_HIT_SLOT, 4) ? 1 : 0);
        }
        // Returns the entry that type 105 tested as loaded; types 108, 110 and 113 do the same for
        // 107, 109 and 112. The entry numbers of each pair must be changed together.
        case 106: return hash(f.SurvivorAnim(4));
        case 107: return value(CustomDeath(f, CHOOSER_WORD_DEATH_SLOT, 5));
        case 108: return hash(f.SurvivorAnim(5));
        case 109: return value(CustomDeath(f, CHOOSER_WORD_DEAD_SLOT, 6));
        case 110: return hash(f.SurvivorAnim(6));
        case 111:
            if (f.Flag(CHOOSER_WORD_PUSHABLE_IS_DOLLY)) return value(3);
            return npcWord(CHOOSER_WORD_PUSHABLE_KIND);
        case 112: return value(f.Has(CHOOSER_WORD_IDLE_SLOT) && CustomSlotReady(f, CHOOSER_WORD_IDLE_SLOT, 7) ? 1 : 0);
        case 113: return hash(f.SurvivorAnim(7));
        case 115: return value(f.Flag(CHOOSER_WORD_SUBJECT_MERMAID) ? 1 : 0);
        case 117:
            if (!f.Flag(CHOOSER_WORD_HAS_INTERACTION_PROP)) return value(0);
            return value(f.Float(CHOOSER_FLOAT_INTERACTION_SIDE) >= 0.0f ? 1 : 0);
        case 118:
            // Answers as type 22 does, except that a player on the phone gets 15 whatever is held.
            if (f.Flag(CHOOSER_WORD_IS_PLAYER) && f.Flag(CHOOSER_WORD_ON_PHONE)) return value(15);
            return value(HeldItemValue(f, &tChooserObject::mWalkRun, -1));
        case 119:
            return value(std::fabs(f.Float(CHOOSER_FLOAT_HEIGHT) - f.Float(CHOOSER_FLOAT_DROPKICK_HEIGHT)) > 1.5f ? 1
                                                                                                                  : 0);
        case 121:
            if (!hasHeld) return value(0);
            return value(held.mListedKind == 301 ? 1 : (held.mListedKind == 322 ? 2 : 0));
        case 122: return value(f.Flag(CHOOSER_WORD_SPECIAL_MELEE) ? 1 : 0);
        case 125: return value(f.Flag(CHOOSER_WORD_IS_RERODIPATH_NPC) && f.Word(CHOOSER_WORD_BOSS_TYPE) == 17 ? 1 : 0);
        case 128: return value(PlacePropsComboStation(f));
        case 129: return value(PickupPropComboStation(f));
        case 130:
            // The limit is on the squared distance, so it is passed at a little over 3.16 units.
            return value(f.Word(CHOOSER_WORD_ACTIVITY) == 2 && f.Float(CHOOSER_FLOAT_HOLD_DISTANCE_SQ) > 10.0f ? 1 : 0);
        case 131: {
            const int32_t level = f.Word(CHOOSER_WORD_LEVEL_ID, -1);
            return value(level == 18 || level == 40 ? 1 : 0);
        }
        case 132:
            if (f.Word(CHOOSER_WORD_LINKED_OBJECT_TYPE, -1) == 4) return npcWord(CHOOSER_WORD_LINKED_VOLUME_TYPE);
            return npcWord(CHOOSER_WORD_LOCAL_USER_WORD);
        case 133: return npcWord(CHOOSER_WORD_MOURNING_STYLE);
        case 134: return npcWord(CHOOSER_WORD_GRAB_ZOMBIE_ATTACK_SIDE);
        case 135: return value(f.Flag(CHOOSER_WORD_TOSS_OVER_SHOULDER) ? 1 : 0);
        case 136: return value(f.Flag(CHOOSER_WORD_ANIM_REQUEST_HELD) ? 0 : 1);
        case 137:
            // Three steps: an actor without a party state gets 0, so does a mermaid whose party
            // state is 0, and for the rest an AI target decides.
            if (!f.Has(CHOOSER_WORD_PARTY_STATE)) return value(0);
            if (!f.Flag(CHOOSER_WORD_PARTY_STATE) && f.Flag(CHOOSER_WORD_MERMAID)) return value(0);
            return value(f.Flag(CHOOSER_WORD_AI_TARGET) ? 1 : 0);
        case 138: return value(f.Flag(CHOOSER_WORD_PENDING_LAND_REACTION) ? 1 : 0);
        case 139: {
            // The hour is matched to the latest entry that has begun.
            const int32_t h = f.Word(CHOOSER_WORD_CLOCK_HOURS, 0);
            // With entries 6, 12 and 18 and the hour 14 the best is 12, and that entry's own value
            // is returned so that ChooseInt finds it exactly. At hour 3 none has begun: the -1
            // returned matches no such entry, and ChooseOutputs tries 0. The entries may stand in
            // any order.
            int32_t best = -1;
            bool found = false;
            for (const cStateGraphObject* child = mFirstChild; child != nullptr; child = child->mNextSibling) {
                if (!IsEntry(child)) continue;
                const int32_t e = ChooserEntryIntValue(child);
                if (e <= h && (!found || e > best)) best = e, found = true;
            }
            return value(found ? best : -1);
        }
        case 140: return value(f.Flag(CHOOSER_WORD_NIGHT) ? 1 : 0);
        case 141: return npcWord(CHOOSER_WORD_SAFEHOUSE_IDLE_MODE);
        // This type and the two after it pick between two codes 1000 apart, by whether the idle
        // value is below 1000. An idle of 22 gives 33 here and 1022 gives 1033; a missing idle
        // reads as 0 and takes the lower code.
        case 142: return value(f.Word(CHOOSER_WORD_POKER_IDLE) < 1000 ? 33 : 1033);
        case 143: return value(f.Word(CHOOSER_WORD_POKER_IDLE) < 1000 ? 22 : 1022);
        case 144: return value(f.Word(CHOOSER_WORD_POKER_IDLE) < 1000 ? 25 : 1025);
        case 145: return value(f.Flag(CHOOSER_WORD_IDLE_LEADER_AHEAD) ? 1 : 0);
        case 146: return value(f.Float(CHOOSER_FLOAT_RIDEABLE_VALUE) > 1.6f ? 1 : 0);
        // 0, the types that always give 0 (6, 7, 27, 30, 31, 40, 67, 104, 123, 124, 126, 127) and an unknown type.
        default: return value(0);
    }
}
