// Loads the GL device's entry point table by name.
#include "platform/graphics/glfunctions.h"

namespace graphics {

// Expands the function list into one lookup per entry and goes on after a miss, so later entries
// are still assigned; the complete flag makes the reported name the first one missing.
bool tGlFunctions::Load(tLoader loader, const char** missing) {
    if (missing) *missing = nullptr;
    bool complete = true;
#define GM_GL_LOAD(type, name)                         \
    name = reinterpret_cast<type>(loader("gl" #name)); \
    if (!name && complete) {                           \
        complete = false;                              \
        if (missing) *missing = "gl" #name;            \
    }
    GM_GL_FUNCTIONS(GM_GL_LOAD)
#undef GM_GL_LOAD
    return complete;
}

}  // namespace graphics
