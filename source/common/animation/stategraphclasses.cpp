// The factory's class table, made once from the class list and checked by the compiler.
#include "source/common/animation/stategraphclasses.h"

#include <new>
#include <type_traits>

#include "library/systemlib/common/hash.h"
#include "source/common/animation/actiontreatment.h"
#include "source/common/animation/animblenders.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animtransitioners.h"
#include "source/common/animation/viewportshape.h"

namespace {

// Builds the objects in storage the caller provides. The class index is written after the
// constructors have run, so it replaces whatever they set. That matters where several classes
// share a type: cClimbWarper and cAttackTurnWarper are both plain cPositionWarper objects and
// differ only in this index.
template <typename tObject>
void ConstructObjects(void* elements, int32_t count, int32_t classIndex) {
    tObject* objects = static_cast<tObject*>(elements);
    for (int32_t i = 0; i < count; ++i) new (&objects[i]) tObject();
    for (int32_t i = 0; i < count; ++i) objects[i].mClassIndex = classIndex;
}

// Ends the objects' lives but frees no memory; the storage stays with whoever allocated it.
template <typename tObject>
void DestroyObjects(void* elements, int32_t count) {
    tObject* objects = static_cast<tObject*>(elements);
    for (int32_t i = 0; i < count; ++i) objects[i].~tObject();
}

// The index is applied to the real type, so the stride is right. The conversion to the base
// pointer happens last.
template <typename tObject>
cStateGraphObject* ObjectAt(void* elements, int32_t index) {
    return &static_cast<tObject*>(elements)[index];
}

// Fills a table entry from the class's type, so that size, alignment and the three functions
// cannot disagree with one another. Being constexpr, it lets the checks below run while compiling.
template <typename tObject>
constexpr tStateGraphClass MakeClass(const char* name, int32_t lookup, int32_t category) {
    return {name,
            lookup,
            category,
            HashName(name),
            sizeof(tObject),
            alignof(tObject),
            &ConstructObjects<tObject>,
            &DestroyObjects<tObject>,
            &ObjectAt<tObject>};
}

// The entries come from the same list as the class indices, which is why CLASSES[i] describes the
// class whose index is i.
constexpr tStateGraphClass CLASSES[] = {
#define STATE_GRAPH_CLASS_ENTRY(name, lookup, category, type) MakeClass<type>(#name, lookup, category),
    STATE_GRAPH_CLASSES(STATE_GRAPH_CLASS_ENTRY)
#undef STATE_GRAPH_CLASS_ENTRY
};

// Both ends of the range are included.
constexpr int32_t CountClasses(int32_t first, int32_t last, int32_t category) {
    int32_t count = 0;
    for (int32_t i = first; i <= last; ++i) count += CLASSES[i].mCategory == category ? 1 : 0;
    return count;
}

constexpr bool HashesAreDistinct() {
    for (int32_t a = 0; a < NUM_STATE_GRAPH_CLASSES; ++a)
        for (int32_t b = a + 1; b < NUM_STATE_GRAPH_CLASSES; ++b)
            if (CLASSES[a].mNameHash == CLASSES[b].mNameHash) return false;
    return true;
}

// The class lookup turns away words that do not begin with "c".
constexpr bool NamesBeginWithC() {
    for (const tStateGraphClass& entry : CLASSES)
        if (entry.mName[0] != 'c') return false;
    return true;
}

// Only the two chooser warpers are looked up in another category than the one they report.
constexpr bool OnlyTheChooserWarpersReportAnotherCategory() {
    for (int32_t i = 0; i < NUM_STATE_GRAPH_CLASSES; ++i) {
        const bool differs = CLASSES[i].mLookupCategory != CLASSES[i].mCategory;
        const bool chooserWarper = i == CLASS_cBikeLeanChooserWarper || i == CLASS_cRideableChooserWarper;
        if (differs != chooserWarper) return false;
        if (chooserWarper && CLASSES[i].mCategory != CATEGORY_TIMEWARPER) return false;
    }
    return true;
}

// The render view and the camera read every object of these lists as the one class that reports it.
constexpr bool OneClassReports(int32_t category, int32_t classIndex) {
    // Demands a match in both directions: the given class reports the category and no other class
    // does.
    for (int32_t i = 0; i < NUM_STATE_GRAPH_CLASSES; ++i)
        if ((CLASSES[i].mCategory == category) != (i == classIndex)) return false;
    return true;
}

static_assert(sizeof(CLASSES) / sizeof(CLASSES[0]) == 157, "the factory knows 157 classes");
static_assert(HashesAreDistinct(), "class lookups compare hashes first, so no two names may share one");
static_assert(NamesBeginWithC());
static_assert(OnlyTheChooserWarpersReportAnotherCategory());
// The range 0 to 156 is written out, so a class added to the list needs these bounds and the
// expected counts changed with it.
static_assert(CountClasses(0, 156, CATEGORY_ANIMSTATE) == 5, "five state classes");
// The 84 are cAnimEvent at index 7 and the 83 classes from 74 to 156.
static_assert(CountClasses(0, 156, CATEGORY_ANIMEVENT) + CountClasses(0, 156, CATEGORY_AUDIOEVENT) +
                      CountClasses(0, 156, CATEGORY_HASHAUDIOEVENT) ==
                  84,
              "84 event classes");
// These pin the places where the list's blocks begin and end. An entry inserted or moved ahead of
// one of them shifts its index and stops the build.
static_assert(CLASS_cSwapShapeEvent == 74 && CLASS_cAwardPPEvent == 156 && CLASS_cAnimEvent == 7);
static_assert(CLASS_cRunSyncWarper == 28 && CLASS_cRideableChooserWarper == 73, "46 warper classes");
static_assert(CountClasses(28, 73, CATEGORY_TIMEWARPER) + CountClasses(28, 73, CATEGORY_POSITIONWARPER) +
                      CountClasses(28, 73, CATEGORY_POSEWARPER) ==
                  46,
              "every warper reports a warper category");
// States, warpers, choosers and their entries, transitioners, blenders and events are reached through
// their family's base by the category they report, so each class must derive from it.
template <typename tObject>
constexpr bool DerivesFromItsFamily(int32_t category) {
    switch (category) {
        case CATEGORY_ANIMREF: return std::is_base_of_v<cAnimRef, tObject>;
        case CATEGORY_ANIMSTATE: return std::is_base_of_v<cAnimState, tObject>;
        case CATEGORY_ANIMGROUP: return std::is_base_of_v<cAnimGroup, tObject>;
        case CATEGORY_ANIMEVENT:
        case CATEGORY_AUDIOEVENT:
        case CATEGORY_HASHAUDIOEVENT: return std::is_base_of_v<cAnimEvent, tObject>;
        case CATEGORY_TRANSITIONER: return std::is_base_of_v<cAnimStateTransitioner, tObject>;
        case CATEGORY_BLENDER: return std::is_base_of_v<cAnimStateBlender, tObject>;
        case CATEGORY_TRANSITIONHINT: return std::is_base_of_v<cTransitionHint, tObject>;
        case CATEGORY_TIMEWARPER: return std::is_base_of_v<cTimeWarper, tObject>;
        case CATEGORY_POSITIONWARPER: return std::is_base_of_v<cPositionWarper, tObject>;
        case CATEGORY_POSEWARPER: return std::is_base_of_v<cPoseWarper, tObject>;
        case CATEGORY_CHOOSER: return std::is_base_of_v<cAnimChooser, tObject>;
        case CATEGORY_CHOOSERENTRY: return std::is_base_of_v<cChooserEntry, tObject>;
        // Categories without a family base here, such as the viewport and the action treatment,
        // pass; the two checks after the list cover those.
        default: return true;
    }
}
#define STATE_GRAPH_CLASS_FAMILY(name, lookup, category, type) \
    static_assert(DerivesFromItsFamily<type>(category), #name " derives from its family's base");
// Expands to one assertion per class, so a failure names the class that is at fault.
STATE_GRAPH_CLASSES(STATE_GRAPH_CLASS_FAMILY)
#undef STATE_GRAPH_CLASS_FAMILY

static_assert(OneClassReports(CATEGORY_VIEWPORT, CLASS_cViewportShape));
static_assert(OneClassReports(CATEGORY_ACTIONTREATMENT, CLASS_cActionTreatment));

}  // namespace

// The index is checked at both ends, so a negative or unknown one gives null and not a read
// outside the table. The entry returned is static and must not be freed.
const tStateGraphClass* GetStateGraphClass(int32_t classIndex) {
    return classIndex >= 0 && classIndex < NUM_STATE_GRAPH_CLASSES ? &CLASSES[classIndex] : nullptr;
}

const char* GetStateGraphClassName(int32_t classIndex) {
    const tStateGraphClass* entry = GetStateGraphClass(classIndex);
    return entry != nullptr ? entry->mName : nullptr;
}
