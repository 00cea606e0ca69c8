// The guide arrow's draw: its marker through the dynamic renderer.
#include "library/renderlib/common/dynamicrenderer.h"

void cGuideArrow::Draw() {}
