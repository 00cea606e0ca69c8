// Textured quads: aspect modes, the bitmap's masks and colour modes, the shape, and their quads made
// through the dynamic renderer once per size.
#include "library/frontendlib/common/widget/febitmap.h"

#include <cmath>
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/widget/fespingroup.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/nextgen/hwcompiledshaderdefinition.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"

namespace {

// Layout keys fill in fields and look up textures; Init then attaches the widget and makes its
// quad, and from there a new width or height makes the quad again. Draw hands the kept quad, a
// texture handle, the world matrix and the colour to the renderer. A handle of -1 means no
// texture, and any other handle a widget or a list entry keeps stands for one reference, to be
// released once. The bitmap list holds a reference per entry and has the bitmap beneath it take
// another for the one on show. Without a render object no quad is made, yet the settings are still
// kept.
constexpr uint32_t KEY_AR_MODE = HashName("ARMode");
constexpr uint32_t KEY_AR_WIDTH_ADJUSTMENT = HashName("ARWidthAdjustment");
constexpr uint32_t KEY_FILE = HashName("File");
constexpr uint32_t KEY_LEFT_MASK = HashName("LeftMask");
constexpr uint32_t KEY_RIGHT_MASK = HashName("RightMask");
constexpr uint32_t KEY_TOP_MASK = HashName("TopMask");
constexpr uint32_t KEY_BOTTOM_MASK = HashName("BottomMask");
constexpr uint32_t KEY_COLOUR_MODE = HashName("ColourMode");

// The position of a name is its eMode value, so the order here must stay that of the enum:
// "LockToTop" is at 4, which is LOCK_TO_TOP.
constexpr const char* AR_MODES[] = {"Normal",    "WidescreenOnly", "StandardOnly", "ForceFullScreen",
                                    "LockToTop", "LockToBottom",   "MakeLarger"};
// In the order of cFEBitmap::eColourMode, for the same reason.
constexpr const char* COLOUR_MODES[] = {"none", "opaque", "additive"};

// The index of the value among the names, or -1.
template <size_t N>
int32_t NameIndex(const cTextSpan& value, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (value.Equals(names[i])) return static_cast<int32_t>(i);
    return -1;
}

// The source counts by its alpha and what is behind it by the rest: alpha 0.25 gives a quarter of
// the quad and three quarters of the background. Nothing is culled, so a transform that mirrors
// the quad still shows it.
constexpr uint32_t BLENDED_DRAW_STATE_A =
    MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA, false, 0xF, CULL_NONE);

// The existence test comes before Instance() is touched. Callers must expect null, as widgets can
// be made, sized and destroyed with no render object.
cDynamicRenderer* Renderer() { return RenderObjectExists() ? cSubmitRender::Instance().GetDynamicRenderer() : nullptr; }

// The sort depth of a draw index: later widgets draw over earlier ones.
uint32_t SortDepth(int32_t drawIndex) {
    // Index 3 gives depth 48, leaving sixteen steps between neighbours. Zero and negative indices
    // share depth 0, and indices past the limit share MAX_SORT_DEPTH, so among those the depth no
    // longer tells the order.
    if (drawIndex <= 0) return 0;
    const uint32_t depth = static_cast<uint32_t>(drawIndex) << 4;
    return depth > cDynamicRenderer::MAX_SORT_DEPTH ? cDynamicRenderer::MAX_SORT_DEPTH : depth;
}

// A material's shader definition. The renderer finds one by walking every definition and comparing
// names, which was a third of the cost of making a quad; a layout's quads use two or three materials, so
// each material's id is kept, and used while the archives have loaded nothing since (archives loaded
// again may give the name to another shader, or to none).
uint32_t MaterialShader(const char* material) {
    constexpr int32_t NAME_LENGTH = cCompiledShaderDefinition::NAME_LENGTH;
    struct tEntry {
        char mMaterial[NAME_LENGTH] = {};
        uint32_t mId = 0;
        uint32_t mSerial = 0;
    };
    // Kept for the life of the program and shared by the quads of all widgets; next is the slot
    // the following new name will take.
    static tEntry cache[4];
    static int32_t next = 0;
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderArchives* archives = render.GetShaderArchives();
    if (archives == nullptr || material == nullptr) return 0;
    tEntry* entry = nullptr;
    for (tEntry& e : cache) {
        if (std::strncmp(e.mMaterial, material, NAME_LENGTH) == 0) {
            entry = &e;
            break;
        }
    }
    const uint32_t serial = archives->GetLoadSerial();
    // An id of 0 is not accepted from the cache, so a material that was not found is looked up
    // again at the next call, even when the serial has not moved.
    if (entry != nullptr && entry->mId != 0 && entry->mSerial == serial) return entry->mId;
    // A known name with an old serial is refreshed in its own slot. Only a new name takes one, in
    // turn: a fifth material replaces the first.
    if (entry == nullptr) {
        entry = &cache[next];
        next = (next + 1) % 4;
        SafeStrCopy(entry->mMaterial, material, NAME_LENGTH);
    }
    entry->mSerial = serial;
    entry->mId = render.FindShaderDefinition(material);
    return entry->mId;
}

}  // namespace

// ---- Aspect ratio ----

bool tFEAspectSettings::SetValue(const cTextKey& key, const cTextSpan& value) {
    // An unknown mode name falls back to NORMAL and still returns true: the key was recognised,
    // and the caller must not pass it on to the common keys.
    if (key.mHash == KEY_AR_MODE) {
        const int32_t mode = NameIndex(value, AR_MODES);
        mMode = mode >= 0 ? mode : NORMAL;
        return true;
    }
    if (key.mHash == KEY_AR_WIDTH_ADJUSTMENT) {
        mWidthAdjustment = value.ToFloat();
        return true;
    }
    return false;
}

// The result is always above zero, which ApplyAspectMode relies on when it divides by it.
float GetFEDisplayAspect() {
    const cFEManager* manager = cFEManager::Instance();
    const float aspect = manager != nullptr ? manager->GetDisplayAspect() : FE_SCREEN_ASPECT;
    return aspect > 0.0f ? aspect : FE_SCREEN_ASPECT;
}

// Narrower and wider displays both fail this: 4:3 is about 0.44 away and 21:9 about 0.56, so
// STANDARD_ONLY widgets show on either.
bool IsFEWidescreen() { return std::fabs(GetFEDisplayAspect() - FE_SCREEN_ASPECT) <= 0.01f; }

// On a 4:3 display the shift is (1.778 / 1.333 - 1) * 0.4, about 0.133, up for the top lock and
// down for the bottom one; on a display wider than 16:9 it is negative and both directions turn
// round. The shift is added to mY as it stands, so a second call would move the widget again.
// Modes without a case leave the widget unchanged here.
void ApplyAspectMode(const tFEAspectSettings& settings, cFEWidget* widget) {
    if (widget == nullptr) return;
    const float shift = (FE_SCREEN_ASPECT / GetFEDisplayAspect() - 1.0f) * 0.4f;
    switch (settings.mMode) {
        case tFEAspectSettings::WIDESCREEN_ONLY: widget->SetFlag(cFEWidget::VISIBLE, IsFEWidescreen()); break;
        case tFEAspectSettings::STANDARD_ONLY: widget->SetFlag(cFEWidget::VISIBLE, !IsFEWidescreen()); break;
        case tFEAspectSettings::LOCK_TO_TOP:
            widget->mY -= shift;
            widget->mFlags |= cFEWidget::TRANSFORM_DIRTY;
            break;
        case tFEAspectSettings::LOCK_TO_BOTTOM:
            widget->mY += shift;
            widget->mFlags |= cFEWidget::TRANSFORM_DIRTY;
            break;
        default: break;
    }
}

// ---- Quads and textures ----

bool cFEQuad::Make(const float corners[4], const float uvs[4], const char* material, int32_t drawIndex, bool opaque) {
    // The old instance goes first, since mInstance is about to be overwritten and nothing else
    // holds its number.
    Release();
    // Stored before the renderer is asked for, so GetCorners and GetUVs give the wanted shape even
    // when no quad could be made.
    for (int32_t i = 0; i < 4; ++i) {
        mCorners[i] = corners[i];
        mUVs[i] = uvs[i];
    }
    mOpaque = opaque;
    cDynamicRenderer* renderer = Renderer();
    if (renderer == nullptr) return false;
    const uint32_t shader = MaterialShader(material);
    mInstance =
        renderer->AddDynamic2DModel(corners[0], corners[1], corners[2], corners[3], uvs[0], uvs[1], uvs[2], uvs[3],
                                    shader, 0, cDynamicRenderer::VERTEX_POSITION_UV, LAYER, SortDepth(drawIndex),
                                    opaque ? OVERLAY_DRAW_STATE_A : BLENDED_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
    return mInstance != -1;
}

// Can be called repeatedly: the instance is -1 after the first call. With no renderer left the
// number is simply forgotten.
void cFEQuad::Release() {
    if (mInstance == -1) return;
    // The last release waits on the render object's list while the draw side may still read the quad.
    if (cDynamicRenderer* renderer = Renderer()) renderer->ReleaseDynamicModel(mInstance);
    mInstance = -1;
}

void cFEQuad::Draw(int32_t texture, const MATRIX44& world, const float colour[4]) const {
    if (mInstance == -1) return;
    cDynamicRenderer* renderer = Renderer();
    if (renderer == nullptr) return;
    renderer->DrawWithMatrix(mInstance, texture, 0, COORD4(colour[0], colour[1], colour[2], colour[3]), world);
}

// The handle found comes with a reference that the caller now owns and gives back through
// ReleaseFETexture.
int32_t FindFETexture(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    cFEPackManager* packs = cFEPackManager::Instance();
    return packs != nullptr ? packs->FindTexture(name) : -1;
}

// Takes the handle by address to set it to -1, so releasing the same variable twice gives up only
// one reference.
void ReleaseFETexture(int32_t* texture) {
    if (texture == nullptr || *texture == -1) return;
    // A frame's delay: the draw thread may still hold a draw of it.
    if (RenderObjectExists()) cSubmitRender::Instance().ReleaseTexture(texture, 1);
    *texture = -1;
}

// ---- cFEBitmap ----

cFEBitmap::~cFEBitmap() { ReleaseFETexture(&mTexture); }

void cFEBitmap::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    // The aspect keys are offered first; what neither they nor the tests below recognise goes to
    // the common widget keys. Masks and colour mode are only stored here, so a change after attach
    // shows when the quad is next made.
    if (mAspect.SetValue(key, value)) return;
    const uint32_t hash = key.mHash;
    if (hash == KEY_FILE) {
        char name[256];
        value.CopyTo(name, sizeof(name));
        // The reference to the earlier texture is given up before the new handle overwrites it; a
        // name that is not found leaves the bitmap without a texture.
        ReleaseFETexture(&mTexture);
        mTexture = FindFETexture(name);
    } else if (hash == KEY_LEFT_MASK) {
        mMasks[0] = value.ToFloat();
    } else if (hash == KEY_RIGHT_MASK) {
        mMasks[1] = value.ToFloat();
    } else if (hash == KEY_TOP_MASK) {
        mMasks[2] = value.ToFloat();
    } else if (hash == KEY_BOTTOM_MASK) {
        mMasks[3] = value.ToFloat();
    } else if (hash == KEY_COLOUR_MODE) {
        const int32_t mode = NameIndex(value, COLOUR_MODES);
        mColourMode = mode >= 0 ? mode : COLOUR_NONE;
    } else {
        cFEWidget::SetValueForKey(key, value);
    }
}

// The index is read when a quad is made, so it has no effect on a quad that already exists.
void cFEBitmap::AssignDrawOrder(int32_t* counter) {
    if (counter != nullptr) mDrawIndex = (*counter)++;
}

void cFEBitmap::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    // Aspect changes touch only the widget's visibility and place, not the quad's corners.
    ApplyAspectMode(mAspect, this);
    mAttached = true;
    MakeQuad();
}

// Each mask is the fraction cut from its side, taken from corners and texture coordinates alike,
// so the picture is cropped and not squeezed. With width 200, left 0.25 and right 0.1, x runs from
// 50 to 180 and u from 0.25 to 0.9.
void cFEBitmap::MakeQuad() {
    const float left = mMasks[0];
    const float right = mMasks[1];
    const float top = mMasks[2];
    const float bottom = mMasks[3];
    const float corners[4] = {left * mWidth, top * mHeight, mWidth * (1.0f - right), mHeight * (1.0f - bottom)};
    const float uvs[4] = {left, top, 1.0f - right, 1.0f - bottom};
    mQuad.Make(corners, uvs, MATERIAL, mDrawIndex, mColourMode == COLOUR_OPAQUE);
}

void cFEBitmap::SetWidth(float w) {
    cFEWidget::SetWidth(w);
    // Before Init the new size is only stored: masks, colour mode and draw index may still be to
    // come, and Init makes the quad from them all.
    if (mAttached) MakeQuad();
}

void cFEBitmap::SetHeight(float h) {
    cFEWidget::SetHeight(h);
    if (mAttached) MakeQuad();
}

void cFEBitmap::SetTexture(int32_t texture) {
    if (texture == mTexture) return;
    ReleaseFETexture(&mTexture);
    // The caller keeps its own reference, so the bitmap takes another; without it, the bitmap's
    // later release would use up the one a list entry holds.
    if (texture != -1 && RenderObjectExists()) cSubmitRender::Instance().AddTextureReference(texture);
    mTexture = texture;
}

void cFEBitmap::Draw(const MATRIX44& world, const float colour[4]) {
    if (mTexture == -1) return;
    mQuad.Draw(mTexture, world, colour);
}

// ---- cFEShape ----

cFEShape::~cFEShape() { ReleaseFETexture(&mTexture); }

void cFEShape::AssignDrawOrder(int32_t* counter) {
    if (counter != nullptr) mDrawIndex = (*counter)++;
}

void cFEShape::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    // Looked up only when there is none yet, so a repeated Init does not take a second reference.
    if (mTexture == -1) mTexture = FindFETexture(TEXTURE);
    mAttached = true;
    RebuildGeometry();
}

// Does nothing until Init has set mAttached, which is why Init sets it before calling here and the
// size setters need no test of their own. The quad is blended, so the alpha of the shape's colour
// counts.
void cFEShape::RebuildGeometry() {
    if (!mAttached) return;
    const float corners[4] = {0.0f, 0.0f, mWidth, mHeight};
    const float uvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    mQuad.Make(corners, uvs, MATERIAL, mDrawIndex, false);
    mFlags |= TRANSFORM_DIRTY;
}

void cFEShape::SetWidth(float w) {
    cFEWidget::SetWidth(w);
    RebuildGeometry();
}

void cFEShape::SetHeight(float h) {
    cFEWidget::SetHeight(h);
    RebuildGeometry();
}

void cFEShape::Draw(const MATRIX44& world, const float colour[4]) {
    // Without the packs' "blank" texture a shape draws nothing, as any widget without its texture.
    if (mTexture == -1) return;
    mQuad.Draw(mTexture, world, colour);
}

// ---- cFEBitmapList ----

namespace {
constexpr uint32_t KEY_FORMAT = HashName("Format");
}  // namespace

// Only the entries' references go here; the one for the texture on show goes afterwards in the
// bitmap's destructor.
cFEBitmapList::~cFEBitmapList() {
    for (int32_t i = 0; i < mEntryCount; ++i) ReleaseFETexture(&mEntries[i]);
    delete[] mEntries;
}

// Only ever grows: a smaller n succeeds and changes nothing. Going from 10 to 16, the ten handles
// move across with their references, neither added to nor released, and 10 to 15 become -1. On
// failure the old entries stay as they were.
bool cFEBitmapList::EnsureEntries(int32_t n) {
    if (n <= mEntryCount) return true;
    if (n > MAX_ENTRIES) {
        dbLog("[FE] Bitmap list 0x%08x: %d entries asked, at most %d are kept\n", mNameHash, n, MAX_ENTRIES);
        return false;
    }
    const cFEManager* manager = cFEManager::Instance();
    auto* entries = new (MAP_FE, manager != nullptr ? manager->GetHeap() : 0,
                         manager != nullptr ? manager->GetAllocationMode() : MEM_TEMP) int32_t[static_cast<size_t>(n)];
    if (entries == nullptr) return false;
    for (int32_t i = 0; i < n; ++i) entries[i] = i < mEntryCount ? mEntries[i] : -1;
    delete[] mEntries;
    mEntries = entries;
    mEntryCount = n;
    return true;
}

int32_t cFEBitmapList::GetEntry(int32_t index) const {
    return index >= 0 && index < mEntryCount ? mEntries[index] : -1;
}

// The bitmap's own reference keeps a replaced texture on show until ShowCurrent is called.
void cFEBitmapList::SetEntry(int32_t index, const char* name) {
    if (index < 0 || index >= mEntryCount) return;
    ReleaseFETexture(&mEntries[index]);
    mEntries[index] = FindFETexture(name);
}

void cFEBitmapList::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (mSelection.SetValue(key, value)) {
        if (mSelection.GetCount() > 0) EnsureEntries(mSelection.GetCount());
        return;
    }
    // The aspect keys, the masks, the colour mode and the common keys are the bitmap's.
    if (key.mHash == KEY_FILE) {
        // Files need somewhere to go, so the first one without a count settles it at the default.
        if (mSelection.GetCount() == 0) {
            mSelection.SetCount(DEFAULT_ENTRIES);
            EnsureEntries(DEFAULT_ENTRIES);
        }
        // Tested against both, because the two can differ: a count that EnsureEntries refused
        // leaves fewer entries, and a lowered count leaves more.
        if (mFileCursor < mSelection.GetCount() && mFileCursor < mEntryCount) {
            char name[256];
            value.CopyTo(name, sizeof(name));
            // The cursor moves on even when the name is not found, so later files keep their
            // positions.
            SetEntry(mFileCursor++, name);
        }
        return;
    }
    if (key.mHash == KEY_FORMAT) {
        value.CopyTo(mFormat, FORMAT_LENGTH);
        return;
    }
    cFEBitmap::SetValueForKey(key, value);
}

void cFEBitmapList::LoadFromFormat() {
    // Entries are indexed by the selection's own values, so a minimum of 2 with a count of 5 fills
    // 2, 3 and 4 and leaves 0 and 1 alone. A negative minimum starts at 0.
    const int32_t first = mSelection.GetMinimum() > 0 ? mSelection.GetMinimum() : 0;
    const int32_t end = mSelection.GetCount();
    if (end <= first || !EnsureEntries(end)) return;
    for (int32_t index = first; index < end; ++index) {
        const tFEDataValue value = mSelection.GetSourceValue(index);
        char name[256];
        if (value.mKind == tFEDataValue::TEXT) {
            SafeStrCopy(name, value.mText != nullptr ? value.mText : "", sizeof(name));
        } else {
            // The pattern is layout data: it takes one integer, and any other conversion stays text.
            FormatText(name, sizeof(name), mFormat, {value.mInteger});
        }
        // Replaces whatever a "File" line had put in this entry.
        SetEntry(index, name);
    }
}

void cFEBitmapList::Init(cFEScreen* screen, int32_t* drawCounter) {
    mSelection.Bind(this, screen);
    cFEBitmap::Init(screen, drawCounter);
    if (mFormat[0] != '\0') LoadFromFormat();
    // The index is brought into range after the names are loaded and before ShowCurrent reads it.
    mSelection.Clamp();
    ShowCurrent();
    if (cFESpinGroup* group = FindEnclosingSpinGroup(mParent)) group->AddSelection(&mSelection);
}

void cFEBitmapList::RefreshData(int32_t param) {
    cFEBitmap::RefreshData(param);
    mSelection.OnDataChanged();
}

void cFEBitmapList::OnSelectionChanged(cFESelection*) { ShowCurrent(); }

// An empty entry or an index past the entries gives -1, which drops the previous texture, so
// nothing is drawn instead of a stale picture.
void cFEBitmapList::ShowCurrent() { SetTexture(GetEntry(mSelection.GetIndex())); }
