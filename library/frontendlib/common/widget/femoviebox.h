// The movie box: queues its movie through the front end's movie queue when it is attached and shows its
// still image on its quad while its movie is not playing.
#pragma once

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/febitmap.h"

class cFEMovieBox : public cFEWidget {
public:
    static constexpr int32_t NAME_LENGTH = 256;
    static constexpr float VOLUME = 0.25f;

    cFEMovieBox() : cFEWidget(FE_TYPE_MOVIE_BOX) {}
    // Its texture and quad go, and its movie stops when it is the one queued or playing.
    ~cFEMovieBox() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void AssignDrawOrder(int32_t* counter) override;
    int32_t GetDrawOrder() const override { return mDrawIndex; }

    const char* GetVideoFile() const { return mVideoFile; }
    int32_t GetImage() const { return mImage; }
    bool IsQueued() const { return mQueued; }
    // Whether the movie queue's current entry is this box's movie: playing, or with started false also
    // still loading.
    bool IsMovieCurrent(bool started) const;
    const cFEQuad& GetQuad() const { return mQuad; }

private:
    char mVideoFile[NAME_LENGTH] = {};
    int32_t mImage = -1;
    int32_t mDrawIndex = 0;
    cFEQuad mQuad;
    bool mQueued = false;
};
