// The movie box over the front end's movie queue.
#include "library/frontendlib/common/widget/femoviebox.h"

#include "library/frontendlib/common/femanager.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"

namespace {

// Queues one movie per box when the widget is attached and draws a still image until that movie
// has started. The layout keys must arrive before Init, which builds the quad and hands the
// request to the movie queue. Draw and the destructor then ask IsMovieCurrent, which compares the
// queue's current path with the box's own.
constexpr uint32_t KEY_VIDEO_FILE = HashName("VideoFile");
constexpr uint32_t KEY_IMAGE_FILE = HashName("ImageFile");

// The queue keeps its paths with '\' for '/'.
bool SamePath(const char* queued, const char* ours) {
    // Both sides are mapped to '\', so "ui/a" equals "ui\a"; case still counts. A shorter path
    // fails where its terminator meets a character.
    for (;; ++queued, ++ours) {
        const char a = *queued == '/' ? '\\' : *queued;
        const char b = *ours == '/' ? '\\' : *ours;
        if (a != b) return false;
        if (a == '\0') return true;
    }
}

}  // namespace

cFEMovieBox::~cFEMovieBox() {
    // Passing false also catches a movie still loading. When another movie is current, the queue
    // is left alone.
    if (IsMovieCurrent(false)) cFrontendMovieManager::Instance()->StopAll();
    ReleaseFETexture(&mImage);
}

void cFEMovieBox::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (key.mHash == KEY_VIDEO_FILE) {
        value.CopyTo(mVideoFile, NAME_LENGTH);
    } else if (key.mHash == KEY_IMAGE_FILE) {
        char name[NAME_LENGTH];
        value.CopyTo(name, NAME_LENGTH);
        // The old image is released first, so a repeated key does not keep two textures.
        ReleaseFETexture(&mImage);
        mImage = FindFETexture(name);
    } else {
        cFEWidget::SetValueForKey(key, value);
    }
}

void cFEMovieBox::AssignDrawOrder(int32_t* counter) {
    if (counter != nullptr) mDrawIndex = (*counter)++;
}

void cFEMovieBox::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    const float corners[4] = {0.0f, 0.0f, mWidth, mHeight};
    const float uvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    mQuad.Make(corners, uvs, cFEBitmap::MATERIAL, mDrawIndex, false);
    // Queued once: a box attached again (a screen shown again) keeps its request.
    const cFEManager* manager = cFEManager::Instance();
    cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // An early return leaves mQueued false, so a later Init tries again.
    if (mQueued || mVideoFile[0] == '\0' || manager == nullptr || !manager->HasMoviePair() || movies == nullptr) return;
    tMovieRequest request;
    request.mPath = mVideoFile;
    request.mHeapA = manager->GetMovieHeap(0);
    request.mHeapB = manager->GetMovieHeap(1);
    request.mRectMin = {-1.0f, -1.0f};
    request.mRectMax = {1.0f, 1.0f};
    request.mVolume = VOLUME;
    request.mSkippable = 0;
    request.mBlendMode = 0;
    request.mLoop = 1;
    mQueued = movies->Queue(request);
}

bool cFEMovieBox::IsMovieCurrent(bool started) const {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    // The null test must come before GetName.
    if (!mQueued || movies == nullptr || !SamePath(movies->GetName(), mVideoFile)) return false;
    return started ? movies->HasStarted() : movies->IsPlaying();
}

void cFEMovieBox::Draw(const MATRIX44& world, const float colour[4]) {
    // The still image shows while the movie does not play.
    if (mImage == -1 || IsMovieCurrent(true)) return;
    mQuad.Draw(mImage, world, colour);
}
