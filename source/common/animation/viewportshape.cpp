// The viewport shape's properties.
#include "source/common/animation/viewportshape.h"

// Ties property names to the addresses of the shape's own float members, so a member's type and
// its tag must change together.
void cViewportShape::RegisterProperties() {
    RegisterAnimProperty("X", ANIM_PROPERTY_FLOAT, &mX);
    RegisterAnimProperty("Y", ANIM_PROPERTY_FLOAT, &mY);
    RegisterAnimProperty("Width", ANIM_PROPERTY_FLOAT, &mWidth);
    RegisterAnimProperty("Height", ANIM_PROPERTY_FLOAT, &mHeight);
    RegisterAnimProperty("Aspect", ANIM_PROPERTY_FLOAT, &mAspect);
}
