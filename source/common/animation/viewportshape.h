// The named screen layouts of the game's views ("MainView_16x9" ...), read from
// "data/datafile/viewport.txt" into the animation manager's objects; the render view copies the one it
// is given by name.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/stategraphobjects.h"

class cViewportShape : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_VIEWPORT; }
    void RegisterProperties() override;
    bool HasName() const override { return true; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* text, int32_t length) override { mName.Set(text, length); }

    // Fractions of the screen, and the layout's aspect ratio.
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mAspect = 0.0f;
    cStringName mName;
};
