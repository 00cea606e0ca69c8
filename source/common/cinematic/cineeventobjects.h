// The cinematic events that move the picture, the lighting and the props: movies, placeholders, prop effects and
// transparency, screen tint, rim and key lights, fog, sky, fades, vignettes and mesh hiding. Each is
// made by the cinematic class table and filled from the cinematic's text file; values the file leaves
// out start at 0, so a missing line never leaves a field undefined.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicmanager.h"

class cProp;
class cGameActor;

// X(class): the event classes of this file, in the order of the cinematic class table's report.
#define GM_CINE_EVENT_OBJECT_CLASSES(X)                                                                              \
    X(cCineBackendMovieEvent)                                                                                        \
    X(cCinePlaceholder) X(cCinePropEvent) X(cCinePropTransparency) X(cCineStaticPropTransparency) X(cCineScreenTint) \
        X(cCineRimLight) X(cCineLightingEvent) X(cCineKeyShadowEvent) X(cCineParticleEvent) X(cCineHideMeshEvent)    \
            X(cCineFog) X(cCineSky) X(cCineFadeToBlack) X(cCineFadeOutOfBlack) X(cCinePropLight) X(cCineVignette) \
                X(cCineBright) X(cCineExposure) X(cCineLum) X(cCineDepthOfFieldEvent) X(cCineTimeOfDayEvent)  \
                    X(cCineTest) X(cCinePropAnim) X(cCineSpawnItemEvent) X(cCineHideItemEvent) X(cCineDoorEvent) \
                        X(cCineDoorPropEvent) X(cCineHideGeo) X(cCinePointLight)

// The construction and registration every class of this file shares: the base's "Time", "Duration" and
// "Annotation" first, then the class's own in declaration order.
#define GM_CINE_EVENT_PROPERTIES(cls)          \
    cls() { ApplyPropertyDefaults(*this); }    \
    void RegisterProperties() override {       \
        cCineEvent::RegisterProperties(); \
        RegisterDeclaredProperties(*this);     \
    }

// A start value, an end value and the share of the way between them.
inline float CineLerp(float start, float end, float fraction) { return start + (end - start) * fraction; }
inline COORD4 CineLerp(const COORD4& start, const COORD4& end, float fraction) {
    return COORD4(CineLerp(start.x, end.x, fraction), CineLerp(start.y, end.y, fraction),
                  CineLerp(start.z, end.z, fraction), CineLerp(start.w, end.w, fraction));
}
// Three components across the window, the fourth (which the file does not give) 1.
inline COORD4 CineLerp3(const COORD3& start, const COORD3& end, float fraction) {
    return COORD4(CineLerp(start.x, end.x, fraction), CineLerp(start.y, end.y, fraction),
                  CineLerp(start.z, end.z, fraction), 1.0f);
}

class cCineBackendMovieEvent : public cCineEvent {
public:
    static constexpr int32_t NO_MOVIE = -1;
    static constexpr const char* MOVIE_FOLDER = "data/movies/";
    // A movie name is a plain file name inside the movie folder: no folders, no drive, no parent.
    static constexpr int32_t MAX_MOVIE_NAME_LENGTH = 64;

    GM_CINE_EVENT_PROPERTIES(cCineBackendMovieEvent)
    // Checks the movie name; one that is not a plain name is logged and never opened.
    void OnLevelLoaded() override;
    void OnStart() override;
    void OnEnd() override;
    // The movie's file, "data/movies/" and the name; false (and nothing written) for a name that is not
    // plain or does not fit.
    bool GetMoviePath(char* buffer, size_t size) const;
    static bool IsPlainMovieName(const char* name);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "MovieName", mMovieName, "");
        v(PROPERTY_STRING, "TextureName", mTextureName, "");
        v(PROPERTY_INT, "TextureWidth", mTextureWidth, 0);
        v(PROPERTY_INT, "TextureHeight", mTextureHeight, 0);
    }

    cStringName mMovieName;
    cStringName mTextureName;
    int32_t mTextureWidth = 0;
    int32_t mTextureHeight = 0;
    int32_t mMovie = NO_MOVIE;
    bool mMovieNameValid = false;
};

class cCinePlaceholder : public cCineEvent {
public:
    static constexpr int32_t AV_EVENT_PLACEHOLDER = 106;
    static constexpr size_t MAX_TEXT_BYTES = 512;

    GM_CINE_EVENT_PROPERTIES(cCinePlaceholder)
    // The placeholder card: AV event 106 with 1, the title, the four texts joined (at most 512 bytes)
    // and the image.
    void OnStart() override;
    // The four texts one after the other, cut to fit the buffer and always terminated.
    void JoinTexts(char* buffer, size_t size) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Title", mTitle, "");
        v(PROPERTY_STRING, "Text1", mText1, "");
        v(PROPERTY_STRING, "Text2", mText2, "");
        v(PROPERTY_STRING, "Text3", mText3, "");
        v(PROPERTY_STRING, "Text4", mText4, "");
        v(PROPERTY_STRING, "Image", mImage, "");
    }

    cStringName mTitle, mText1, mText2, mText3, mText4, mImage;
};

class cCinePropEvent : public cCineEvent {
public:
    static constexpr int32_t NO_PROP_SLOT = -1;

    static constexpr int32_t NO_INSTANCE = -1;

    GM_CINE_EVENT_PROPERTIES(cCinePropEvent)
    void Reset() override { mInstanceId = NO_INSTANCE; }
    // The world prop named PropName is hidden and a copy of its item, named "%s_%s" of PropName and
    // UniqueNameID, spawned for the shared owner and put on the rig's slot PropBone - 1. A spawn that
    // gives no prop shows the world prop again.
    void OnLevelLoaded() override;
    // The copy is taken off its slot and destroyed, and the world prop shown again.
    void OnEnd() override;
    void GetCopyName(char* buffer, size_t size) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "UniqueNameID", mUniqueNameID, "");
        v(PROPERTY_STRING, "PropName", mPropName, "");
        v(PROPERTY_INT, "PropBone", mPropBone, 0);
    }

    cStringName mPropName;
    cStringName mUniqueNameID;
    int32_t mPropBone = 0;
    int32_t mPropSlot = NO_PROP_SLOT;
    int32_t mInstanceId = NO_INSTANCE;
};

// The copy a prop event made plays its keyed animation 3 for the window.
class cCinePropAnim : public cCinePropEvent {
public:
    cCinePropAnim() { ApplyPropertyDefaults(*this); }
    void OnLevelLoaded() override {}
    // Finds the copy by its name and plays its keyed animation; the id stays -1 when it cannot.
    void OnStart() override;
    // The copy's keyed animation flagged at its end.
    void OnEnd() override;
};

class cCinePropTransparency : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCinePropTransparency)
    // Finds the prop named PropName, "_" and UniqueNameID in the game scene.
    void OnStart() override;
    // The prop's fade factor moves from the start transparency to the end one.
    void Update(float fraction) override;
    void OnEnd() override { mProp.Clear(); }
    // The name the prop is found by; cut to the buffer.
    void GetPropInstanceName(char* buffer, size_t size) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "UniqueNameID", mUniqueNameID, "");
        v(PROPERTY_STRING, "PropName", mPropName, "");
        v(PROPERTY_FLOAT, "mTransparencyStart", mTransparencyStart, 0.0f);
        v(PROPERTY_FLOAT, "mTransparencyEnd", mTransparencyEnd, 0.0f);
    }

    cStringName mPropName;
    cStringName mUniqueNameID;
    float mTransparencyStart = 0.0f;
    float mTransparencyEnd = 0.0f;
    tPropHandle mProp;  // a handle: the prop copy it fades can be destroyed by its own event meanwhile
};

// A static prop of the streamed zones fades across the window and is fully opaque after it. The zone
// and instance are kept, and the prop looked up again each frame: zones stream in and out meanwhile.
class cCineStaticPropTransparency : public cCineEvent {
public:
    static constexpr int32_t NONE = -1;

    GM_CINE_EVENT_PROPERTIES(cCineStaticPropTransparency)
    // The first instance named StaticPropName (without regard to case), zone by zone.
    void OnStart() override;
    void Update(float fraction) override;
    // Opaque again, whatever the end value; forgotten.
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "StaticPropName", mStaticPropName, "");
        v(PROPERTY_FLOAT, "TransparencyStart", mTransparencyStart, 0.0f);
        v(PROPERTY_FLOAT, "TransparencyEnd", mTransparencyEnd, 0.0f);
    }

    cStringName mStaticPropName;
    float mTransparencyStart = 0.0f;
    float mTransparencyEnd = 0.0f;
    int32_t mZone = NONE;
    int32_t mInstance = NONE;

private:
    void SetAlpha(float alpha) const;
};

class cCineScreenTint : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineScreenTint)
    // The tint's colour moves from the start colour to the end one; its fourth value stays.
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FOUR_FLOATS, "StartColor", mStartColor, COORD4());
        v(PROPERTY_FOUR_FLOATS, "EndColor", mEndColor, COORD4());
    }

    COORD4 mStartColor;
    COORD4 mEndColor;
};

class cCineRimLight : public cCineEvent {
public:
    struct tRimGroup {
        COORD3 mColorRGB;
        float mDotThreshold = 0.0f;
    };
    GM_CINE_EVENT_PROPERTIES(cCineRimLight)

    template <typename V>
    void DeclareProperties(V& v) {
        static constexpr const char* NAMES[][2] = {
            {"CharCLOTHColorRGB", "CharCLOTHDotThreshold"},   {"CharSKINColorRGB", "CharSKINDotThreshold"},
            {"CharHAIRColorRGB", "CharHAIRDotThreshold"},     {"ZombieCLOTHColorRGB", "ZombieCLOTHDotThreshold"},
            {"ZombieSKINColorRGB", "ZombieSKINDotThreshold"},
        };
        for (int32_t i = 0; i < NUM_GROUPS; ++i) {
            v(PROPERTY_VECTOR, NAMES[i][0], mGroups[i].mColorRGB, COORD3(0.0f, 0.0f, 0.0f));
            v(PROPERTY_FLOAT, NAMES[i][1], mGroups[i].mDotThreshold, 0.0f);
        }
    }

    static constexpr int32_t NUM_GROUPS = 5;
    tRimGroup mGroups[NUM_GROUPS];
};

class cCineLightingEvent : public cCineEvent {
public:
    struct tLightingGroup {
        COORD3 mRGB;
        COORD3 mMinRGB;
        COORD3 mDirection;
        float mQuantScaleValue = 0.0f;
        float mMaxYHeight = 0.0f;
        COORD3 mAttenuation;
        COORD4 mDepthBias;
        float mFadePercent = 0.0f;
        COORD4 mCascadeDist;
        float mCascSliceOverlap = 0.0f;
        float mCascZeroNearPlane = 0.0f;
        float mNearPlaneCull = 0.0f;
    };
    GM_CINE_EVENT_PROPERTIES(cCineLightingEvent)
    // The cinematic takes the lighting over.
    void OnStart() override;
    // Both overrides raised: the key light's settings and the shadows' across the window.
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        DeclareGroup(v, mStart, true);
        DeclareGroup(v, mEnd, false);
    }

    tLightingGroup mStart;
    tLightingGroup mEnd;

private:
    template <typename V>
    static void DeclareGroup(V& v, tLightingGroup& g, bool start) {
        const COORD3 zero3(0.0f, 0.0f, 0.0f);
        v(PROPERTY_VECTOR, start ? "Start_RGB" : "End_RGB", g.mRGB, zero3);
        v(PROPERTY_VECTOR, start ? "Start_MinRGB" : "End_MinRGB", g.mMinRGB, zero3);
        v(PROPERTY_VECTOR, start ? "Start_Direction" : "End_Direction", g.mDirection, zero3);
        v(PROPERTY_FLOAT, start ? "Start_QuantScaleValue" : "End_QuantScaleValue", g.mQuantScaleValue, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_MaxYHeight" : "End_MaxYHeight", g.mMaxYHeight, 0.0f);
        v(PROPERTY_VECTOR, start ? "Start_Attenuation" : "End_Attenuation", g.mAttenuation, zero3);
        v(PROPERTY_FOUR_FLOATS, start ? "Start_DepthBias" : "End_DepthBias", g.mDepthBias, COORD4());
        v(PROPERTY_FLOAT, start ? "Start_FadePercent" : "End_FadePercent", g.mFadePercent, 0.0f);
        v(PROPERTY_FOUR_FLOATS, start ? "Start_CascadeDist" : "End_CascadeDist", g.mCascadeDist, COORD4());
        v(PROPERTY_FLOAT, start ? "Start_CascSliceOverlap" : "End_CascSliceOverlap", g.mCascSliceOverlap, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_CascZeroNearPlane" : "End_CascZeroNearPlane", g.mCascZeroNearPlane, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_NearPlaneCull" : "End_NearPlaneCull", g.mNearPlaneCull, 0.0f);
    }
};

class cCineKeyShadowEvent : public cCineEvent {
public:
    struct tKeyShadowGroup {
        COORD3 mKeyLightRGB;
        COORD3 mKeyLightDir;
        float mMaxYHeight = 0.0f;
        COORD3 mAttenuation;
        float mQuantScaleValue = 0.0f;
        COORD3 mDepthBias;  // three values here, where the lighting event has four
        float mFadePercent = 0.0f;
        COORD4 mCascadeDist;
        float mCascSliceOverlap = 0.0f;
        float mCascZeroNearPlane = 0.0f;
        float mNearPlaneCull = 0.0f;
    };
    GM_CINE_EVENT_PROPERTIES(cCineKeyShadowEvent)
    // The shadow override raised; the key light, attenuation, depth biases and cascades of the current
    // lighting values and the shadow settings across the window.
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        DeclareGroup(v, mStart, true);
        DeclareGroup(v, mEnd, false);
    }

    tKeyShadowGroup mStart;
    tKeyShadowGroup mEnd;

private:
    template <typename V>
    static void DeclareGroup(V& v, tKeyShadowGroup& g, bool start) {
        const COORD3 zero3(0.0f, 0.0f, 0.0f);
        v(PROPERTY_VECTOR, start ? "Start_KeyLightRGB" : "End_KeyLightRGB", g.mKeyLightRGB, zero3);
        v(PROPERTY_VECTOR, start ? "Start_KeyLightDir" : "End_KeyLightDir", g.mKeyLightDir, zero3);
        v(PROPERTY_FLOAT, start ? "Start_MaxYHeight" : "End_MaxYHeight", g.mMaxYHeight, 0.0f);
        v(PROPERTY_VECTOR, start ? "Start_Attenuation" : "End_Attenuation", g.mAttenuation, zero3);
        v(PROPERTY_FLOAT, start ? "Start_QuantScaleValue" : "End_QuantScaleValue", g.mQuantScaleValue, 0.0f);
        v(PROPERTY_VECTOR, start ? "Start_DepthBias" : "End_DepthBias", g.mDepthBias, zero3);
        v(PROPERTY_FLOAT, start ? "Start_FadePercent" : "End_FadePercent", g.mFadePercent, 0.0f);
        v(PROPERTY_FOUR_FLOATS, start ? "Start_CascadeDist" : "End_CascadeDist", g.mCascadeDist, COORD4());
        v(PROPERTY_FLOAT, start ? "Start_CascSliceOverlap" : "End_CascSliceOverlap", g.mCascSliceOverlap, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_CascZeroNearPlane" : "End_CascZeroNearPlane", g.mCascZeroNearPlane, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_NearPlaneCull" : "End_NearPlaneCull", g.mNearPlaneCull, 0.0f);
    }
};

class cCineParticleEvent : public cCineEvent {
public:
    static constexpr int32_t NO_BONE = -1;

    GM_CINE_EVENT_PROPERTIES(cCineParticleEvent)
    // Without a bone the effect starts at the world origin for the scene's player; with one, on the
    // rig's slot PropBone - 1.
    void OnStart() override;
    // Stopped the way it was started.
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Name", mEffectName, "");
        v(PROPERTY_INT, "PropBone", mPropBone, NO_BONE);
        v(PROPERTY_BOOL, "Loop", mLoop, false);
    }

    cStringName mEffectName;
    int32_t mPropBone = NO_BONE;
    bool mLoop = false;
    COORD3 mWorldPosition{0.0f, 0.0f, 0.0f};
    // The AI manager's effect handle without a bone, the rig's entry with one; -1 none.
    int32_t mHandle = -1;
};

// A mission item lent to the rig's slot PropBone - 1 for the window, then put back where it was.
class cCineSpawnItemEvent : public cCineEvent {
public:
    static constexpr int32_t NO_INSTANCE = -1;

    GM_CINE_EVENT_PROPERTIES(cCineSpawnItemEvent)
    void Reset() override { mInstanceId = NO_INSTANCE; }
    void OnStart() override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "MissionItemName", mMissionItemName, "");
        v(PROPERTY_INT, "PropBone", mPropBone, 0);
    }

    cStringName mMissionItemName;
    int32_t mPropBone = 0;
    int32_t mInstanceId = NO_INSTANCE;
    tPropHandle mItem;
    COORD3 mSavedPosition{0.0f, 0.0f, 0.0f};
    QUAT mSavedRotation;
};

// A mission item hidden for the window; shown after it, and a free physics prop simulated again.
class cCineHideItemEvent : public cCineEvent {
public:
    static constexpr int32_t NO_INSTANCE = -1;
    // The scene-object flag of a prop whose physics runs free.
    static constexpr uint32_t FREE_PHYSICS_FLAG = 0x10000;

    GM_CINE_EVENT_PROPERTIES(cCineHideItemEvent)
    void Reset() override { mInstanceId = NO_INSTANCE; }
    void OnStart() override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "MissionItemName", mMissionItemName, "");
    }

    cStringName mMissionItemName;
    int32_t mInstanceId = NO_INSTANCE;
};

// A door lent to the rig's slot PropBone - 1 (playing its keyed animation 3), then put back.
class cCineDoorEvent : public cCineEvent {
public:
    static constexpr int32_t NO_SLOT = -1;

    GM_CINE_EVENT_PROPERTIES(cCineDoorEvent)
    void Reset() override {
        mSlot = NO_SLOT;
        mDoor.Clear();
    }
    void OnStart() override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "DoorName", mDoorName, "");
        v(PROPERTY_INT, "PropBone", mPropBone, 0);
    }

    cStringName mDoorName;
    int32_t mPropBone = 0;
    int32_t mSlot = NO_SLOT;
    tPropHandle mDoor;
    COORD3 mSavedPosition{0.0f, 0.0f, 0.0f};
    QUAT mSavedRotation;
};

// The same as the door event under the other name the files use.
class cCineDoorPropEvent : public cCineDoorEvent {
public:
    cCineDoorPropEvent() { ApplyPropertyDefaults(*this); }
};

// The zone geometry entry named GeoName hidden for the window.
class cCineHideGeo : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineHideGeo)
    void OnStart() override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "GeoName", mGeoName, "");
    }

    cStringName mGeoName;
};

// A coloured point light on the rig's slot PropBone - 1, its colour across the window.
class cCinePointLight : public cCineEvent {
public:
    static constexpr int32_t NO_LIGHT = -1;
    static constexpr uint32_t APPLY_ENVIRONMENT = 1;
    static constexpr uint32_t APPLY_DYNAMIC_PROPS = 2;
    static constexpr uint32_t APPLY_CHARACTERS = 4;
    static constexpr uint32_t APPLY_EVERYTHING = 7;

    GM_CINE_EVENT_PROPERTIES(cCinePointLight)
    // The apply-to text as its mask, once the object is read.
    bool Finalise() override;
    static uint32_t ApplyToMask(const char* text);
    void OnStart() override;
    // The colour moved, and everything in the light's box lit again.
    void Update(float fraction) override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        const COORD3 zero3(0.0f, 0.0f, 0.0f);
        v(PROPERTY_INT, "PropBone", mPropBone, 0);
        v(PROPERTY_VECTOR, "StartColour", mStartColour, zero3);
        v(PROPERTY_VECTOR, "EndColour", mEndColour, zero3);
        v(PROPERTY_FLOAT, "AttentuationStartDistance", mAttenuationStart, 0.0f);
        v(PROPERTY_FLOAT, "AttentuationEndDistance", mAttenuationEnd, 0.0f);
        v(PROPERTY_STRING, "ApplyTo", mApplyTo, "");
    }

    int32_t mPropBone = 0;
    COORD3 mStartColour;
    COORD3 mEndColour;
    float mAttenuationStart = 0.0f;
    float mAttenuationEnd = 0.0f;
    cStringName mApplyTo;
    int32_t mLight = NO_LIGHT;
    uint32_t mApplyToMask = APPLY_EVERYTHING;
};

// Hides a mesh of an NPC's model (or shows it instead) while its window lasts, and reverses it after.
class cCineHideMeshEvent : public cCineEvent {
public:
    static constexpr int32_t NO_MESH = -1;

    GM_CINE_EVENT_PROPERTIES(cCineHideMeshEvent)
    void OnStart() override { Apply(); }
    // Until the mesh is found, the whole lookup again each frame.
    void Update(float fraction) override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Actor", mActor, "");
        v(PROPERTY_STRING, "Mesh", mMesh, "");
        v(PROPERTY_BOOL, "ShowMeshInstead", mShowMeshInstead, false);
    }

    cStringName mActor;
    cStringName mMesh;
    tActorHandle mFoundActor;
    int32_t mMeshIndex = NO_MESH;
    bool mShowMeshInstead = false;

private:
    void Apply();
};

class cCineFog : public cCineEvent {
public:
    struct tFogGroup {
        COORD4 mColour;
        float mNear = 0.0f;
        float mFar = 0.0f;
        float mMax = 0.0f;
    };
    GM_CINE_EVENT_PROPERTIES(cCineFog)
    // The fog of the current lighting values across the window.
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FOUR_FLOATS, "Start_Colour", mStart.mColour, COORD4());
        v(PROPERTY_FLOAT, "Start_Near", mStart.mNear, 0.0f);
        v(PROPERTY_FLOAT, "Start_Far", mStart.mFar, 0.0f);
        v(PROPERTY_FLOAT, "Start_Max", mStart.mMax, 0.0f);
        v(PROPERTY_FOUR_FLOATS, "End_Colour", mEnd.mColour, COORD4());
        v(PROPERTY_FLOAT, "End_Near", mEnd.mNear, 0.0f);
        v(PROPERTY_FLOAT, "End_Far", mEnd.mFar, 0.0f);
        v(PROPERTY_FLOAT, "End_Max", mEnd.mMax, 0.0f);
    }

    tFogGroup mStart;
    tFogGroup mEnd;
};

class cCineSky : public cCineEvent {
public:
    struct tSkyGroup {
        float mMidPoint = 0.0f;
        COORD3 mColour1, mColour2, mColour3;
    };
    GM_CINE_EVENT_PROPERTIES(cCineSky)
    // The sky's mid point and colours of the current lighting values across the window; the colours'
    // fourth components are 1.
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        const COORD3 zero3(0.0f, 0.0f, 0.0f);
        v(PROPERTY_FLOAT, "Start_MidPoint", mStart.mMidPoint, 0.0f);
        v(PROPERTY_VECTOR, "Start_Colour1", mStart.mColour1, zero3);
        v(PROPERTY_VECTOR, "Start_Colour2", mStart.mColour2, zero3);
        v(PROPERTY_VECTOR, "Start_Colour3", mStart.mColour3, zero3);
        v(PROPERTY_FLOAT, "End_MidPoint", mEnd.mMidPoint, 0.0f);
        v(PROPERTY_VECTOR, "End_Colour1", mEnd.mColour1, zero3);
        v(PROPERTY_VECTOR, "End_Colour2", mEnd.mColour2, zero3);
        v(PROPERTY_VECTOR, "End_Colour3", mEnd.mColour3, zero3);
    }

    tSkyGroup mStart;
    tSkyGroup mEnd;
};

class cCineBright : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineBright)
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "BrightThresholdStart", mThresholdStart, 0.0f);
        v(PROPERTY_FLOAT, "BrightThresholdEnd", mThresholdEnd, 0.0f);
        v(PROPERTY_FLOAT, "BrightOffsetStart", mOffsetStart, 0.0f);
        v(PROPERTY_FLOAT, "BrightOffsetEnd", mOffsetEnd, 0.0f);
        v(PROPERTY_FLOAT, "MiddleGrayStart", mMiddleGrayStart, 0.0f);
        v(PROPERTY_FLOAT, "MiddleGrayEnd", mMiddleGrayEnd, 0.0f);
    }

    float mThresholdStart = 0.0f, mThresholdEnd = 0.0f;
    float mOffsetStart = 0.0f, mOffsetEnd = 0.0f;
    float mMiddleGrayStart = 0.0f, mMiddleGrayEnd = 0.0f;
};

class cCineExposure : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineExposure)
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "Start_ExposureMinimum", mStartMinimum, 0.0f);
        v(PROPERTY_FLOAT, "Start_ExposureMaximum", mStartMaximum, 0.0f);
        v(PROPERTY_FLOAT, "End_ExposureMinimum", mEndMinimum, 0.0f);
        v(PROPERTY_FLOAT, "End_ExposureMaximum", mEndMaximum, 0.0f);
    }

    float mStartMinimum = 0.0f, mStartMaximum = 0.0f;
    float mEndMinimum = 0.0f, mEndMaximum = 0.0f;
};

// The luminance adaptation's values; the white point is left alone.
class cCineLum : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineLum)
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "LumScaleStart", mScaleStart, 0.0f);
        v(PROPERTY_FLOAT, "LumScaleEnd", mScaleEnd, 0.0f);
        v(PROPERTY_FLOAT, "MinLumStart", mMinStart, 0.0f);
        v(PROPERTY_FLOAT, "MinLumEnd", mMinEnd, 0.0f);
        v(PROPERTY_FLOAT, "AvgLumStart", mAvgStart, 0.0f);
        v(PROPERTY_FLOAT, "AvgLumEnd", mAvgEnd, 0.0f);
        v(PROPERTY_FLOAT, "MaxLumStart", mMaxStart, 0.0f);
        v(PROPERTY_FLOAT, "MaxLumEnd", mMaxEnd, 0.0f);
    }

    float mScaleStart = 0.0f, mScaleEnd = 0.0f;
    float mMinStart = 0.0f, mMinEnd = 0.0f;
    float mAvgStart = 0.0f, mAvgEnd = 0.0f;
    float mMaxStart = 0.0f, mMaxEnd = 0.0f;
};

// The depth of field switched on and held by the cinematic (the cameras leave it alone) across the
// window; the event never switches it off.
class cCineDepthOfFieldEvent : public cCineEvent {
public:
    struct tDepthGroup {
        float mNearBlurDepth = 0.0f;
        float mFocalPlaneDepth = 0.0f;
        float mFarBlurDepth = 0.0f;
        float mBlurCutOff = 0.0f;
        float mBlurWidth = 0.0f;
        float mBlurDeviation = 0.0f;
    };
    GM_CINE_EVENT_PROPERTIES(cCineDepthOfFieldEvent)
    void Update(float fraction) override;

    template <typename V>
    void DeclareProperties(V& v) {
        DeclareGroup(v, mStart, true);
        DeclareGroup(v, mEnd, false);
    }

    tDepthGroup mStart;
    tDepthGroup mEnd;

private:
    template <typename V>
    static void DeclareGroup(V& v, tDepthGroup& g, bool start) {
        v(PROPERTY_FLOAT, start ? "Start_Near_Blur_Depth" : "End_Near_Blur_Depth", g.mNearBlurDepth, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_Focal_Plane_Depth" : "End_Focal_Plane_Depth", g.mFocalPlaneDepth, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_Far_Blur_Depth" : "End_Far_Blur_Depth", g.mFarBlurDepth, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_Blur_CutOff" : "End_Blur_CutOff", g.mBlurCutOff, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_DOF_Blur_Width" : "End_DOF_Blur_Width", g.mBlurWidth, 0.0f);
        v(PROPERTY_FLOAT, start ? "Start_DOF_Blur_Deviation" : "End_DOF_Blur_Deviation", g.mBlurDeviation, 0.0f);
    }
};

// The hour of the lighting tables and the lighting context for the cinematic's shots.
class cCineTimeOfDayEvent : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineTimeOfDayEvent)
    // StartHour + 12 and the context whose name's CRC is Context; Update follows in the same frame.
    void OnStart() override;
    // The hour across the window, held within [0, 24].
    void Update(float fraction) override;
    // The hour Update sets at that fraction.
    float HourAt(float fraction) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "StartHour", mStartHour, 0);
        v(PROPERTY_INT, "EndHour", mEndHour, 0);
        v(PROPERTY_STRING, "Context", mContext, "");
    }

    int32_t mStartHour = 0;
    int32_t mEndHour = 0;
    cStringName mContext;
};

// The lighting's alternate tables for the window.
class cCineTest : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineTest)
    void OnStart() override;
    void OnEnd() override;

    template <typename V>
    void DeclareProperties(V&) {}
};

// The two fades: a vignette from one setting to another, fixed when the file is read; only
// "InstantFade" comes from the file.
class cCineFade : public cCineEvent {
public:
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "InstantFade", mInstantFade, false);
    }

    uint8_t mRunState = 0;
    bool mInstantFade = false;
    tVignetteSettings mStart{0.0f, 0.0f, COORD4()};
    tVignetteSettings mEnd{0.0f, 0.0f, COORD4()};
};

class cCineFadeToBlack : public cCineFade {
public:
    cCineFadeToBlack() { ApplyPropertyDefaults(*this); }
    // From the vignette in force (with no power) to black.
    void RegisterProperties() override;
    // The power and radius close over the first tenth of the window (ten times as fast, held at 0),
    // the colour follows the fraction, and the alpha too once both are 0; an instant fade is black.
    void Update(float fraction) override;
};

class cCineFadeOutOfBlack : public cCineFade {
public:
    cCineFadeOutOfBlack() { ApplyPropertyDefaults(*this); }
    // From black back to the vignette in force.
    void RegisterProperties() override;
    // The power and radius follow the fraction, the colour twice as fast (done at one half); an
    // instant fade is at its end.
    void Update(float fraction) override;
    // Leaves the vignette at the setting the fade came back to.
    void OnEnd() override { cCinematicManager::GetVignetteSettings() = mEnd; }
};

class cCinePropLight : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCinePropLight)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FOUR_FLOATS, "mPropSHScaleStart", mPropSHScaleStart, COORD4());
        v(PROPERTY_FOUR_FLOATS, "mPropSHScaleEnd", mPropSHScaleEnd, COORD4());
        v(PROPERTY_FOUR_FLOATS, "mPropLightDirectionStart", mPropLightDirectionStart, COORD4());
        v(PROPERTY_FOUR_FLOATS, "mPropLightDirectionEnd", mPropLightDirectionEnd, COORD4());
        v(PROPERTY_FOUR_FLOATS, "mPropLightColourStart", mPropLightColourStart, COORD4());
        v(PROPERTY_FOUR_FLOATS, "mPropLightColourEnd", mPropLightColourEnd, COORD4());
    }

    COORD4 mPropSHScaleStart, mPropSHScaleEnd;
    COORD4 mPropLightDirectionStart, mPropLightDirectionEnd;
    COORD4 mPropLightColourStart, mPropLightColourEnd;
};

class cCineVignette : public cCineEvent {
public:
    GM_CINE_EVENT_PROPERTIES(cCineVignette)
    // The vignette in force becomes the start setting.
    void OnStart() override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "StartVignettePower", mStart.mPower, 0.0f);
        v(PROPERTY_FLOAT, "StartVignetteRadius", mStart.mRadius, 0.0f);
        v(PROPERTY_FOUR_FLOATS, "StartVignetteColor", mStart.mColour, COORD4());
        v(PROPERTY_FLOAT, "EndVignettePower", mEnd.mPower, 0.0f);
        v(PROPERTY_FLOAT, "EndVignetteRadius", mEnd.mRadius, 0.0f);
        v(PROPERTY_FOUR_FLOATS, "EndVignetteColor", mEnd.mColour, COORD4());
    }

    tVignetteSettings mStart;
    tVignetteSettings mEnd;
};

// The creators the cinematic class table names.
#define GM_CINE_EVENT_CREATOR_DECLARATION(cls) cAssetFactoryObject* Create##cls();
GM_CINE_EVENT_OBJECT_CLASSES(GM_CINE_EVENT_CREATOR_DECLARATION)
#undef GM_CINE_EVENT_CREATOR_DECLARATION
