// The lookup of animation states by name.
#include "source/common/animation/animstatenames.h"

#include "library/systemlib/common/textscan.h"

// Tests the table's names in id order until one matches, so a miss costs 891 comparisons; null
// text matches nothing.
int32_t FindAnimStateNoCase(const char* text) {
    if (text == nullptr || text[0] == '\0') return ANIMSTATE_MAX;
    for (int32_t id = 0; id < ANIMSTATE_MAX; ++id)
        if (CompareTextNoCase(text, ANIMSTATE_NAMES[id], 0) == 0) return id;
    return ANIMSTATE_MAX;
}
