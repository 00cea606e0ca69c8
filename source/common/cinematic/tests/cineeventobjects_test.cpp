// The cinematic event objects: one type for every class, the registration order of their properties,
// the defaults a file that leaves lines out keeps, the fades' vignettes and the running updates.
#include "source/common/cinematic/cineeventobjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/render/lightingsettings.h"

namespace {

class CineEventObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        ClearAssetProperties();
        cCinematicManager::ResetScreenSettings();
    }
    void TearDown() override {
        for (cAssetFactoryObject* object : mObjects) cGameObjectFactory::Instance()->Free(object);
        ClearAssetProperties();
        cGameObjectFactory::DestroyInstance();
        cCinematicManager::ResetScreenSettings();
    }
    // An object of the class from the cinematic class table, as the definition parser makes it.
    template <typename T>
    T* Make(const char* className) {
        cAssetFactoryObject* object = nullptr;
        for (const tAssetClass& entry : CINEMATIC_CLASSES)
            if (std::strcmp(entry.mName, className) == 0 && entry.mCreator != nullptr) object = entry.mCreator();
        if (object != nullptr) mObjects.push_back(object);
        return static_cast<T*>(object);
    }
    // The property lines of a file block: registered first, then set by name.
    static void Read(cAssetFactoryObject* object, const std::vector<std::pair<std::string, std::string>>& lines) {
        RegisterObjectProperties(object);
        for (const auto& [name, value] : lines)
            SetAssetPropertyByName(name.c_str(), static_cast<int32_t>(name.size()), value.c_str(),
                                   static_cast<int32_t>(value.size()));
    }
    // The registered property name hashes, in order.
    static std::vector<uint32_t> Registered(cAssetFactoryObject* object) {
        RegisterObjectProperties(object);
        std::vector<uint32_t> hashes;
        for (int32_t i = 0; i < GetAssetPropertyCount(); ++i) hashes.push_back(GetAssetProperty(i)->mNameHash);
        return hashes;
    }
    static std::vector<uint32_t> Hashes(std::initializer_list<const char*> names) {
        std::vector<uint32_t> hashes;
        for (const char* name : names) hashes.push_back(HashNameNoCase(name));
        return hashes;
    }

    std::vector<cAssetFactoryObject*> mObjects;
};

TEST_F(CineEventObjectsTest, EveryClassIsBuiltAndReportsTheEventType) {
#define GM_CINE_EVENT_CLASS_NAME(cls) #cls,
    const char* const names[] = {GM_CINE_EVENT_OBJECT_CLASSES(GM_CINE_EVENT_CLASS_NAME)};
#undef GM_CINE_EVENT_CLASS_NAME
    EXPECT_EQ(std::size(names), 17u);
    for (const char* name : names) {
        cAssetFactoryObject* event = Make<cAssetFactoryObject>(name);
        ASSERT_NE(event, nullptr) << name;
        EXPECT_EQ(event->GetType(), HashName("cCineEvent")) << name;
        EXPECT_TRUE(event->ReservedQuery()) << name;
        const std::vector<uint32_t> registered = Registered(event);
        ASSERT_GE(registered.size(), 3u) << name;
        EXPECT_EQ(std::vector<uint32_t>(registered.begin(), registered.begin() + 3),
                  Hashes({"Time", "Duration", "Annotation"}))
            << name;
        EXPECT_EQ(CountRepeatedAssetProperties(), 0) << name;
    }
}

TEST_F(CineEventObjectsTest, OwnPropertiesFollowTheBaseInTableOrder) {
    EXPECT_EQ(Registered(Make<cCineFog>("cCineFog")),
              Hashes({"Time", "Duration", "Annotation", "Start_Colour", "Start_Near", "Start_Far", "Start_Max",
                      "End_Colour", "End_Near", "End_Far", "End_Max"}));
    EXPECT_EQ(Registered(Make<cCineHideMeshEvent>("cCineHideMeshEvent")),
              Hashes({"Time", "Duration", "Annotation", "Actor", "Mesh", "ShowMeshInstead"}));
    EXPECT_EQ(Registered(Make<cCineFadeToBlack>("cCineFadeToBlack")),
              Hashes({"Time", "Duration", "Annotation", "InstantFade"}));
    const std::vector<uint32_t> lighting = Registered(Make<cCineLightingEvent>("cCineLightingEvent"));
    ASSERT_EQ(lighting.size(), 3u + 24u);
    EXPECT_EQ(lighting[3], HashNameNoCase("Start_RGB"));
    EXPECT_EQ(lighting[15], HashNameNoCase("End_RGB"));
    EXPECT_EQ(Registered(Make<cCineRimLight>("cCineRimLight")).size(), 3u + 10u);
    EXPECT_EQ(Registered(Make<cCineKeyShadowEvent>("cCineKeyShadowEvent")).size(), 3u + 22u);
}

TEST_F(CineEventObjectsTest, DepthBiasIsThreeFloatsForKeyShadowsAndFourForLighting) {
    auto* shadow = Make<cCineKeyShadowEvent>("cCineKeyShadowEvent");
    auto* lighting = Make<cCineLightingEvent>("cCineLightingEvent");
    Read(shadow, {{"Start_DepthBias", "1,2,3,4"}});
    EXPECT_EQ(shadow->mStart.mDepthBias, COORD3(1.0f, 2.0f, 3.0f));
    Read(lighting, {{"Start_DepthBias", "1,2,3,4"}, {"End_NearPlaneCull", "7"}});
    EXPECT_EQ(lighting->mStart.mDepthBias, COORD4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(lighting->mEnd.mNearPlaneCull, 7.0f);
}

TEST_F(CineEventObjectsTest, LinesAFileLeavesOutKeepTheirDefaults) {
    auto* particle = Make<cCineParticleEvent>("cCineParticleEvent");
    Read(particle, {{"Time", "2.5"}, {"Name", "sparks"}});
    EXPECT_EQ(particle->mPropBone, -1);
    EXPECT_FALSE(particle->mLoop);
    EXPECT_FLOAT_EQ(particle->mTime, 2.5f);
    EXPECT_STREQ(particle->mEffectName.GetText(), "sparks");
    auto* hide = Make<cCineHideMeshEvent>("cCineHideMeshEvent");
    Read(hide, {{"Actor", "Frank"}});
    EXPECT_FALSE(hide->mShowMeshInstead);
    EXPECT_EQ(hide->mMeshIndex, -1);
    // What the construction leaves to the file starts at 0.
    auto* fog = Make<cCineFog>("cCineFog");
    EXPECT_EQ(fog->mTime, 0.0f);
    EXPECT_EQ(fog->mStart.mNear, 0.0f);
    EXPECT_EQ(fog->mEnd.mColour, COORD4());
    auto* prop = Make<cCinePropEvent>("cCinePropEvent");
    EXPECT_EQ(prop->mPropBone, 0);
    prop->OnLevelLoaded();
    EXPECT_EQ(prop->mPropSlot, -1);
}

TEST_F(CineEventObjectsTest, FadesTakeTheVignetteInForceWhenTheFileIsRead) {
    auto* toBlack = Make<cCineFadeToBlack>("cCineFadeToBlack");
    Read(toBlack, {{"Time", "1"}, {"Duration", "2"}});
    EXPECT_EQ(toBlack->mStart.mPower, 0.0f);
    EXPECT_FLOAT_EQ(toBlack->mStart.mRadius, 1.414f);
    EXPECT_EQ(toBlack->mStart.mColour, COORD4(0.0f, 0.0f, 0.0f, 0.4f));
    EXPECT_EQ(toBlack->mEnd.mPower, 0.0f);
    EXPECT_EQ(toBlack->mEnd.mRadius, 0.0f);
    EXPECT_EQ(toBlack->mEnd.mColour, COORD4(0.0f, 0.0f, 0.0f, 1.0f));

    cCinematicManager::GetVignetteSettings() = tVignetteSettings{2.0f, 0.8f, COORD4(0.1f, 0.2f, 0.3f, 0.5f)};
    auto* outOfBlack = Make<cCineFadeOutOfBlack>("cCineFadeOutOfBlack");
    Read(outOfBlack, {{"InstantFade", "true"}});
    EXPECT_TRUE(outOfBlack->mInstantFade);
    EXPECT_EQ(outOfBlack->mStart.mColour, COORD4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(outOfBlack->mStart.mRadius, 0.0f);
    EXPECT_EQ(outOfBlack->mEnd.mPower, 2.0f);
    EXPECT_EQ(outOfBlack->mEnd.mColour, COORD4(0.1f, 0.2f, 0.3f, 0.5f));

    // The fade to black, halfway, stands between the two settings.
    cCinematicManager::ResetScreenSettings();
    toBlack->Update(0.5f);
    const tVignetteSettings& vignette = cCinematicManager::GetVignetteSettings();
    EXPECT_FLOAT_EQ(vignette.mRadius, 0.707f);
    EXPECT_FLOAT_EQ(vignette.mColour.w, 0.7f);
}

TEST_F(CineEventObjectsTest, UpdatesMoveFromStartToEndByTheFraction) {
    auto* tint = Make<cCineScreenTint>("cCineScreenTint");
    Read(tint, {{"StartColor", "0,0.5,1,0.25"}, {"EndColor", "1,0.5,0,0.75"}});
    cCinematicManager::GetScreenTint().w = 0.9f;
    tint->Update(0.25f);
    EXPECT_EQ(cCinematicManager::GetScreenTint(), COORD4(0.25f, 0.5f, 0.75f, 0.9f));

    auto* vignette = Make<cCineVignette>("cCineVignette");
    Read(vignette, {{"StartVignettePower", "3"}, {"StartVignetteRadius", "0.5"}, {"StartVignetteColor", "1,0,0,1"}});
    vignette->OnStart();
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mPower, 3.0f);
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mColour, COORD4(1.0f, 0.0f, 0.0f, 1.0f));

    EXPECT_FLOAT_EQ(CineLerp(0.2f, 1.0f, 0.5f), 0.6f);
    // With no prop found the transparency event changes nothing.
    auto* transparency = Make<cCinePropTransparency>("cCinePropTransparency");
    Read(transparency, {{"PropName", "Crate"}, {"UniqueNameID", "07"}, {"mTransparencyEnd", "1"}});
    char name[32];
    transparency->GetPropInstanceName(name, sizeof(name));
    EXPECT_STREQ(name, "Crate_07");
    transparency->OnStart();
    transparency->Update(0.5f);
    EXPECT_EQ(transparency->mProp, nullptr);
}

TEST_F(CineEventObjectsTest, SkyAndFogWriteTheCurrentLightingValuesAcrossTheirWindow) {
    const cLightingSettings saved = gCurrentLightingSettings;
    auto* sky = Make<cCineSky>("cCineSky");
    Read(sky, {{"End_Colour1", "1x0x0"}, {"Start_MidPoint", "0.2"}, {"End_MidPoint", "0.6"}});
    auto* fog = Make<cCineFog>("cCineFog");
    Read(fog, {{"Start_Colour", "0,0,0,0"}, {"End_Colour", "1,1,0,0.5"}, {"Start_Near", "10"}, {"End_Near", "30"},
               {"End_Far", "100"}, {"End_Max", "1"}});
    struct tCase {
        float mFraction;
        COORD4 mSky1, mFogColour;
        float mMidPoint, mFogNear, mFogFar;
    };
    const tCase cases[] = {
        {0.0f, COORD4(0.0f, 0.0f, 0.0f, 1.0f), COORD4(0.0f, 0.0f, 0.0f, 0.0f), 0.2f, 10.0f, 0.0f},
        // The sky's colour has no fourth component in the file: it is 1.
        {0.5f, COORD4(0.5f, 0.0f, 0.0f, 1.0f), COORD4(0.5f, 0.5f, 0.0f, 0.25f), 0.4f, 20.0f, 50.0f},
        {1.0f, COORD4(1.0f, 0.0f, 0.0f, 1.0f), COORD4(1.0f, 1.0f, 0.0f, 0.5f), 0.6f, 30.0f, 100.0f},
    };
    for (const tCase& c : cases) {
        sky->Update(c.mFraction);
        fog->Update(c.mFraction);
        EXPECT_EQ(gCurrentLightingSettings.mSkyColor1, c.mSky1) << c.mFraction;
        EXPECT_FLOAT_EQ(gCurrentLightingSettings.mSkyMidPoint, c.mMidPoint) << c.mFraction;
        EXPECT_EQ(gCurrentLightingSettings.mFogColour, c.mFogColour) << c.mFraction;
        EXPECT_FLOAT_EQ(gCurrentLightingSettings.mFogStart, c.mFogNear) << c.mFraction;
        EXPECT_FLOAT_EQ(gCurrentLightingSettings.mFogEnd, c.mFogFar) << c.mFraction;
    }
    gCurrentLightingSettings = saved;
}

TEST_F(CineEventObjectsTest, MovieNamesArePlainFileNamesOfTheMovieFolder) {
    auto* movie = Make<cCineBackendMovieEvent>("cCineBackendMovieEvent");
    EXPECT_EQ(movie->mMovie, -1);
    char path[64];
    Read(movie, {{"MovieName", "intro.bik"}});
    ASSERT_TRUE(movie->GetMoviePath(path, sizeof(path)));
    EXPECT_STREQ(path, "data/movies/intro.bik");
    EXPECT_FALSE(movie->GetMoviePath(path, 12));
    for (const char* bad : {"", "../saves/profile", "sub/intro.bik", "..\\intro", "C:intro", "/etc/passwd"}) {
        Read(movie, {{"MovieName", bad}});
        EXPECT_FALSE(movie->GetMoviePath(path, sizeof(path))) << bad;
        testing::internal::CaptureStdout();
        movie->OnLevelLoaded();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(movie->mMovieNameValid) << bad;
        EXPECT_EQ(movie->mMovie, -1);
    }
}

}  // namespace
