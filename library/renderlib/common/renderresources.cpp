// The working blocks are reserved when the draw side first needs them; none is held yet.
#include "library/renderlib/common/renderresources.h"

void FreeRenderResourceBlocks() {}
