// The widgets that draw textured quads: the bitmap with its masks and colour modes, the shape tinted by
// its colour, and the bitmap list that shows one texture of several; the aspect-ratio settings they
// share with the lock box.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/feselection.h"

// "ARMode" and "ARWidthAdjustment": how a widget authored for 16:9 shows on another display.
struct tFEAspectSettings {
    enum eMode : int32_t {
        NORMAL = 0,
        WIDESCREEN_ONLY = 1,
        STANDARD_ONLY = 2,
        FORCE_FULL_SCREEN = 3,
        LOCK_TO_TOP = 4,
        LOCK_TO_BOTTOM = 5,
        MAKE_LARGER = 6,
    };
    int32_t mMode = NORMAL;
    float mWidthAdjustment = 1.2f;

    // The two keys; false for any other.
    bool SetValue(const cTextKey& key, const cTextSpan& value);
};

// Whether the display counts as 16:9 (within 0.01), and its aspect (the front-end manager's, else 16:9).
float GetFEDisplayAspect();
bool IsFEWidescreen();
// Shows or hides the widget for the display, or moves it up or down by (16/9 / aspect - 1) * 0.4.
void ApplyAspectMode(const tFEAspectSettings& settings, cFEWidget* widget);

// A widget's quad of the dynamic renderer: made once per size, drawn with the widget's transform, colour
// and a texture, released with the widget.
class cFEQuad {
public:
    static constexpr int32_t LAYER = 0;
    cFEQuad() = default;
    ~cFEQuad() { Release(); }
    cFEQuad(const cFEQuad&) = delete;
    cFEQuad& operator=(const cFEQuad&) = delete;

    // The quad from (minX, minY) to (maxX, maxY) in the widget's space with those texture coordinates,
    // replacing any made before; false (no quad) without a renderer or its material.
    bool Make(const float corners[4], const float uvs[4], const char* material, int32_t drawIndex, bool opaque);
    void Release();
    void Draw(int32_t texture, const MATRIX44& world, const float colour[4]) const;
    int32_t GetInstance() const { return mInstance; }
    // As last made: min x, min y, max x, max y; and u, v at the minimum and at the maximum.
    const float* GetCorners() const { return mCorners; }
    const float* GetUVs() const { return mUVs; }
    bool IsOpaque() const { return mOpaque; }

private:
    int32_t mInstance = -1;
    float mCorners[4] = {};
    float mUVs[4] = {};
    bool mOpaque = false;
};

// A texture handle the widget holds one reference of: FindTexture's (-1 for a name no pack holds) and
// released through the renderer after the draw thread is done with it.
int32_t FindFETexture(const char* name);
void ReleaseFETexture(int32_t* texture);

class cFEBitmap : public cFEWidget {
public:
    enum eColourMode : int32_t { COLOUR_NONE = 0, COLOUR_OPAQUE = 1, COLOUR_ADDITIVE = 2 };
    static constexpr const char* MATERIAL = "FEBitmap";

    cFEBitmap() : cFEBitmap(FE_TYPE_BITMAP) {}
    ~cFEBitmap() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void AssignDrawOrder(int32_t* counter) override;
    int32_t GetDrawOrder() const override { return mDrawIndex; }
    void SetWidth(float w) override;
    void SetHeight(float h) override;

    // The old texture's reference goes, the new one gains one; the same handle again does nothing.
    void SetTexture(int32_t texture);
    int32_t GetTexture() const { return mTexture; }
    const cFEQuad& GetQuad() const { return mQuad; }
    int32_t GetColourMode() const { return mColourMode; }
    const tFEAspectSettings& GetAspect() const { return mAspect; }

protected:
    explicit cFEBitmap(int32_t type) : cFEWidget(type) {}
    void MakeQuad();

private:
    tFEAspectSettings mAspect;
    cFEQuad mQuad;
    int32_t mTexture = -1;
    int32_t mDrawIndex = 0;
    float mMasks[4] = {};  // left, right, top, bottom
    int32_t mColourMode = COLOUR_NONE;
    bool mAttached = false;
};

class cFEShape : public cFEWidget {
public:
    static constexpr const char* MATERIAL = "FEBitmap";
    static constexpr const char* TEXTURE = "blank";

    cFEShape() : cFEWidget(FE_TYPE_SHAPE) {}
    ~cFEShape() override;

    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void AssignDrawOrder(int32_t* counter) override;
    int32_t GetDrawOrder() const override { return mDrawIndex; }
    void SetWidth(float w) override;
    void SetHeight(float h) override;
    void RebuildGeometry() override;

    int32_t GetTexture() const { return mTexture; }
    const cFEQuad& GetQuad() const { return mQuad; }

private:
    cFEQuad mQuad;
    int32_t mTexture = -1;
    int32_t mDrawIndex = 0;
    bool mAttached = false;
};

// A bitmap showing one texture of several, chosen by its selection: "File" lines fill the entries in
// order (ten when no "Size" came first), or "Format" makes their names from numbers at attach.
class cFEBitmapList : public cFEBitmap, public cFESelectionOwner {
public:
    static constexpr int32_t DEFAULT_ENTRIES = 10;
    // A layout's "Size" is outside input: a list never holds more textures than this.
    static constexpr int32_t MAX_ENTRIES = 1024;
    static constexpr int32_t FORMAT_LENGTH = 256;

    cFEBitmapList() : cFEBitmap(FE_TYPE_BITMAP_LIST), mSelection(this) {}
    ~cFEBitmapList() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void RefreshData(int32_t param) override;
    void OnSelectionChanged(cFESelection* selection) override;

    cFESelection& GetSelection() { return mSelection; }
    int32_t GetEntryCount() const { return mEntryCount; }
    // The texture of an entry; -1 past the entries.
    int32_t GetEntry(int32_t index) const;
    const char* GetFormat() const { return mFormat; }

private:
    // Grows the entries to n, the new ones -1; false (logged past MAX_ENTRIES) when there is no room.
    bool EnsureEntries(int32_t n);
    void SetEntry(int32_t index, const char* name);
    void LoadFromFormat();
    void ShowCurrent();

    cFESelection mSelection;
    int32_t* mEntries = nullptr;
    int32_t mEntryCount = 0;
    // Where the next "File" line goes.
    int32_t mFileCursor = 0;
    char mFormat[FORMAT_LENGTH] = {};
};
