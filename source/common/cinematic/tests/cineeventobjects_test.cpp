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
#include "source/common/render/renderviewkinds.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/lightingmanager.h"

namespace {

// Drives cinematic event objects the way a definition file would: an object is created by class
// name, its properties are registered and set from text, and its callbacks are then called by hand
// with a fraction of the event's window instead of a clock. Results are read from the event's
// fields or from the shared state the events write: the screen settings of cCinematicManager and
// the global lighting, shadow and post-process values. The fixture owns the factory and the
// objects made from it, and clears the property table and the screen settings around a test. The
// global lighting, shadow and post-process values are outside its care, so a test that changes
// them saves and restores them itself.
class CineEventObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory has to exist before the first Make, because TearDown gives the objects back
        // to it.
        cGameObjectFactory::CreateInstance();
        ClearAssetProperties();
        // The screen settings are static and outlive a test. Fades copy the vignette in force, so
        // a leftover from another test would change their start or end values.
        cCinematicManager::ResetScreenSettings();
    }
    void TearDown() override {
        // The objects go back while the factory still exists; after DestroyInstance there would be
        // no instance to free them through.
        for (cAssetFactoryObject* object : mObjects) cGameObjectFactory::Instance()->Free(object);
        ClearAssetProperties();
        cGameObjectFactory::DestroyInstance();
        cCinematicManager::ResetScreenSettings();
    }
    // An object of the class from the cinematic class table, as the definition parser makes it.
    template <typename T>
    T* Make(const char* className) {
        // Stays null when the name is not in the class table or its entry has no creator, so a
        // caller that doubts the name must check the result.
        cAssetFactoryObject* object = nullptr;
        for (const tAssetClass& entry : CINEMATIC_CLASSES)
            if (std::strcmp(entry.mName, className) == 0 && entry.mCreator != nullptr) object = entry.mCreator();
        // Recorded for TearDown, which frees it; a test must not free the object itself. The
        // pointer stays good until the test ends.
        if (object != nullptr) mObjects.push_back(object);
        // The cast is unchecked: T must be the named class or one of its bases, or the test reads
        // fields that are not there.
        return static_cast<T*>(object);
    }
    // The property lines of a file block: registered first, then set by name.
    static void Read(cAssetFactoryObject* object, const std::vector<std::pair<std::string, std::string>>& lines) {
        // Setting by name takes no object, so the values go to the object registered last. Two
        // objects can therefore not be filled by turns without registering again, which is why
        // Read does both steps.
        RegisterObjectProperties(object);
        for (const auto& [name, value] : lines)
            SetAssetPropertyByName(name.c_str(), static_cast<int32_t>(name.size()), value.c_str(),
                                   static_cast<int32_t>(value.size()));
    }
    // The registered property name hashes, in order.
    static std::vector<uint32_t> Registered(cAssetFactoryObject* object) {
        // Registration starts the table afresh: a second object's list begins again with "Time"
        // instead of following the first object's entries. The tests that call this several times
        // in a row depend on it.
        RegisterObjectProperties(object);
        std::vector<uint32_t> hashes;
        for (int32_t i = 0; i < GetAssetPropertyCount(); ++i) hashes.push_back(GetAssetProperty(i)->mNameHash);
        return hashes;
    }
    // Builds the wanted list with the same case-blind hash the registry uses. Comparing whole
    // vectors checks names, order and count at once, but a mismatch prints hash numbers, not
    // names.
    static std::vector<uint32_t> Hashes(std::initializer_list<const char*> names) {
        std::vector<uint32_t> hashes;
        for (const char* name : names) hashes.push_back(HashNameNoCase(name));
        return hashes;
    }

    std::vector<cAssetFactoryObject*> mObjects;
};

TEST_F(CineEventObjectsTest, EveryClassIsBuiltAndReportsTheEventType) {
// Turns every class of the list macro into a quoted name with a comma, so a class added to the
// list is covered by the loop below without a change there.
#define GM_CINE_EVENT_CLASS_NAME(cls) #cls,
    const char* const names[] = {GM_CINE_EVENT_OBJECT_CLASSES(GM_CINE_EVENT_CLASS_NAME)};
#undef GM_CINE_EVENT_CLASS_NAME
    // Adding or removing an event class means changing this count as well.
    EXPECT_EQ(std::size(names), 30u);
    for (const char* name : names) {
        cAssetFactoryObject* event = Make<cAssetFactoryObject>(name);
        ASSERT_NE(event, nullptr) << name;
        // The type is the shared base name for all the classes, so GetType cannot tell one kind of
        // event from another.
        EXPECT_EQ(event->GetType(), HashName("cCineEvent")) << name;
        EXPECT_TRUE(event->ReservedQuery()) << name;
        const std::vector<uint32_t> registered = Registered(event);
        // Must stop the test when it fails: the next check reads up to begin() + 3, which is past
        // the end of a shorter list.
        ASSERT_GE(registered.size(), 3u) << name;
        EXPECT_EQ(std::vector<uint32_t>(registered.begin(), registered.begin() + 3),
                  Hashes({"Time", "Duration", "Annotation"}))
            << name;
        // Looks at the table as Registered left it for this event, so it has to come after that
        // call and before the next object is registered.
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
    // 24 own properties follow the 3 of the base: 12 for the start and the same number for the
    // end. Start_RGB is thus at index 3 and End_RGB at 3 + 12 = 15.
    const std::vector<uint32_t> lighting = Registered(Make<cCineLightingEvent>("cCineLightingEvent"));
    // Guards the two index reads below.
    ASSERT_EQ(lighting.size(), 3u + 24u);
    EXPECT_EQ(lighting[3], HashNameNoCase("Start_RGB"));
    EXPECT_EQ(lighting[15], HashNameNoCase("End_RGB"));
    EXPECT_EQ(Registered(Make<cCineRimLight>("cCineRimLight")).size(), 3u + 10u);
    EXPECT_EQ(Registered(Make<cCineKeyShadowEvent>("cCineKeyShadowEvent")).size(), 3u + 22u);
    EXPECT_EQ(Registered(Make<cCinePropAnim>("cCinePropAnim")),
              Hashes({"Time", "Duration", "Annotation", "UniqueNameID", "PropName", "PropBone"}));
    // The names are matched by hash, so their spelling must agree letter for letter with the
    // registered one; only the case is free.
    EXPECT_EQ(Registered(Make<cCinePointLight>("cCinePointLight")),
              Hashes({"Time", "Duration", "Annotation", "PropBone", "StartColour", "EndColour",
                      "AttentuationStartDistance", "AttentuationEndDistance", "ApplyTo"}));
    EXPECT_EQ(Registered(Make<cCineDoorPropEvent>("cCineDoorPropEvent")),
              Hashes({"Time", "Duration", "Annotation", "DoorName", "PropBone"}));
}

TEST_F(CineEventObjectsTest, ThePointLightsApplyToTextBecomesItsMaskWithoutRegardToCase) {
    // The three known targets have the bits 1, 2 and 4. Text that names none of them, such as
    // "Lamps", selects all three: 1 + 2 + 4 = 7.
    struct tCase {
        const char* mText;
        uint32_t mMask;
    };
    const tCase cases[] = {{"Environment", 1}, {"dynamic props", 2}, {"CHARACTERS", 4},
                           {"Everything", 7},  {"Lamps", 7},         {"", 7}};
    for (const tCase& c : cases) {
        // A new light for each text, so that no mask is carried over from the case before.
        auto* light = Make<cCinePointLight>("cCinePointLight");
        Read(light, {{"ApplyTo", c.mText}});
        // Reading stores just the text; Finalise derives the mask from it and so has to follow
        // Read.
        ASSERT_TRUE(light->Finalise());
        EXPECT_EQ(light->mApplyToMask, c.mMask) << c.mText;
        // Without a rig's light there is nothing to colour or remove.
        light->Update(0.5f);
        light->OnEnd();
        EXPECT_EQ(light->mLight, cCinePointLight::NO_LIGHT);
    }
}

TEST_F(CineEventObjectsTest, DepthBiasIsThreeFloatsForKeyShadowsAndFourForLighting) {
    auto* shadow = Make<cCineKeyShadowEvent>("cCineKeyShadowEvent");
    auto* lighting = Make<cCineLightingEvent>("cCineLightingEvent");
    Read(shadow, {{"Start_DepthBias", "1,2,3,4"}});
    // The key shadow's bias has three components, so the fourth number of the line is dropped
    // without upsetting the first three.
    EXPECT_EQ(shadow->mStart.mDepthBias, COORD3(1.0f, 2.0f, 3.0f));
    Read(lighting, {{"Start_DepthBias", "1,2,3,4"}, {"End_NearPlaneCull", "7"}});
    EXPECT_EQ(lighting->mStart.mDepthBias, COORD4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(lighting->mEnd.mNearPlaneCull, 7.0f);
}

TEST_F(CineEventObjectsTest, LinesAFileLeavesOutKeepTheirDefaults) {
    auto* particle = Make<cCineParticleEvent>("cCineParticleEvent");
    Read(particle, {{"Time", "2.5"}, {"Name", "sparks"}});
    // The default bone differs by class: -1 here, but 0 for cCinePropEvent further down.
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
    // With no prop name read there is nothing to look up, and the slot is -1 afterwards.
    prop->OnLevelLoaded();
    EXPECT_EQ(prop->mPropSlot, -1);
}

TEST_F(CineEventObjectsTest, FadesTakeTheVignetteInForceWhenTheFileIsRead) {
    auto* toBlack = Make<cCineFadeToBlack>("cCineFadeToBlack");
    Read(toBlack, {{"Time", "1"}, {"Duration", "2"}});
    // The start is the default vignette that SetUp put in force: power 0, radius 1.414, alpha 0.4.
    // The end is fixed: radius 0 and opaque black.
    EXPECT_EQ(toBlack->mStart.mPower, 0.0f);
    EXPECT_FLOAT_EQ(toBlack->mStart.mRadius, 1.414f);
    EXPECT_EQ(toBlack->mStart.mColour, COORD4(0.0f, 0.0f, 0.0f, 0.4f));
    EXPECT_EQ(toBlack->mEnd.mPower, 0.0f);
    EXPECT_EQ(toBlack->mEnd.mRadius, 0.0f);
    EXPECT_EQ(toBlack->mEnd.mColour, COORD4(0.0f, 0.0f, 0.0f, 1.0f));

    // Has to be set before the fade is made and read, since the fade keeps a copy as its end. The
    // reset further down shows that it is a copy: the fade still reaches power 2.
    cCinematicManager::GetVignetteSettings() = tVignetteSettings{2.0f, 0.8f, COORD4(0.1f, 0.2f, 0.3f, 0.5f)};
    auto* outOfBlack = Make<cCineFadeOutOfBlack>("cCineFadeOutOfBlack");
    Read(outOfBlack, {{"InstantFade", "true"}});
    EXPECT_TRUE(outOfBlack->mInstantFade);
    EXPECT_EQ(outOfBlack->mStart.mColour, COORD4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(outOfBlack->mStart.mRadius, 0.0f);
    EXPECT_EQ(outOfBlack->mEnd.mPower, 2.0f);
    EXPECT_EQ(outOfBlack->mEnd.mColour, COORD4(0.1f, 0.2f, 0.3f, 0.5f));

    // The instant fade is at its end at once.
    cCinematicManager::ResetScreenSettings();
    // The reset left the power at 0, so the 2 checked next can only come from this call. An
    // ordinary fade would be at 2 * 0.1 = 0.2 here.
    outOfBlack->Update(0.1f);
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mPower, 2.0f);
}

TEST_F(CineEventObjectsTest, TheFadesCloseInThenDarkenAndComeBackInHalfTheirWindow) {
    auto* toBlack = Make<cCineFadeToBlack>("cCineFadeToBlack");
    // Read while the default vignette is in force; the other fade is read after the change below.
    // The order of these steps gives the two fades different vignettes.
    Read(toBlack, {{"Duration", "2"}});
    cCinematicManager::GetVignetteSettings() = tVignetteSettings{2.0f, 0.8f, COORD4(0.1f, 0.2f, 0.3f, 0.5f)};
    auto* outOfBlack = Make<cCineFadeOutOfBlack>("cCineFadeOutOfBlack");
    Read(outOfBlack, {{"Duration", "2"}});
    // To black, the radius is 1.414 * (1 - 0.05 / 0.1) = 0.707 at 0.05. The alpha is 0.4 + 0.6 *
    // fraction from one tenth on, so it steps from 0.4 to 0.46 there. Out of black, power and
    // radius grow evenly over the whole window, while the colour uses twice the fraction up to 1:
    // at 0.25 its alpha is 1 - 0.5 * 0.5 = 0.75.
    struct tCase {
        cCineEvent* mFade;
        float mFraction;
        float mPower, mRadius;
        COORD4 mColour;
    };
    // The fade to black from the default vignette: the radius is 0 at one tenth, the alpha moves only
    // from then on. The fade out of black has its colour back at one half.
    const tCase cases[] = {
        {toBlack, 0.05f, 0.0f, 0.707f, COORD4(0.0f, 0.0f, 0.0f, 0.4f)},
        {toBlack, 0.1f, 0.0f, 0.0f, COORD4(0.0f, 0.0f, 0.0f, 0.46f)},
        {toBlack, 0.5f, 0.0f, 0.0f, COORD4(0.0f, 0.0f, 0.0f, 0.7f)},
        {toBlack, 1.0f, 0.0f, 0.0f, COORD4(0.0f, 0.0f, 0.0f, 1.0f)},
        {outOfBlack, 0.25f, 0.5f, 0.2f, COORD4(0.05f, 0.1f, 0.15f, 0.75f)},
        {outOfBlack, 0.5f, 1.0f, 0.4f, COORD4(0.1f, 0.2f, 0.3f, 0.5f)},
        {outOfBlack, 0.75f, 1.5f, 0.6f, COORD4(0.1f, 0.2f, 0.3f, 0.5f)},
    };
    for (const tCase& c : cases) {
        // Drops the vignette set for the other fade before the first row. Comparing floats with ==
        // works because both sides are the same literal, so a change to that row's fraction must
        // be made here too.
        if (c.mFade == toBlack && c.mFraction == 0.05f) cCinematicManager::ResetScreenSettings();
        c.mFade->Update(c.mFraction);
        const tVignetteSettings& vignette = cCinematicManager::GetVignetteSettings();
        const float f = c.mFraction;
        EXPECT_NEAR(vignette.mPower, c.mPower, 1e-5f) << f;
        EXPECT_NEAR(vignette.mRadius, c.mRadius, 1e-5f) << f;
        EXPECT_NEAR(vignette.mColour.x, c.mColour.x, 1e-5f) << f;
        EXPECT_NEAR(vignette.mColour.y, c.mColour.y, 1e-5f) << f;
        EXPECT_NEAR(vignette.mColour.z, c.mColour.z, 1e-5f) << f;
        EXPECT_NEAR(vignette.mColour.w, c.mColour.w, 1e-5f) << f;
    }
    // The end snaps to the vignette it came back to, whatever the last fraction was.
    outOfBlack->OnEnd();
    // The last row left power 1.5 and radius 0.6, so these values show that OnEnd writes the end
    // itself.
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mPower, 2.0f);
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mRadius, 0.8f);
}

TEST_F(CineEventObjectsTest, UpdatesMoveFromStartToEndByTheFraction) {
    auto* tint = Make<cCineScreenTint>("cCineScreenTint");
    Read(tint, {{"StartColor", "0,0.5,1,0.25"}, {"EndColor", "1,0.5,0,0.75"}});
    // A marker value: the file's alphas would give 0.25 + 0.5 * 0.25 = 0.375, so finding 0.9
    // afterwards shows that Update leaves the fourth component alone.
    cCinematicManager::GetScreenTint().w = 0.9f;
    tint->Update(0.25f);
    EXPECT_EQ(cCinematicManager::GetScreenTint(), COORD4(0.25f, 0.5f, 0.75f, 0.9f));

    auto* vignette = Make<cCineVignette>("cCineVignette");
    Read(vignette, {{"StartVignettePower", "3"}, {"StartVignetteRadius", "0.5"}, {"StartVignetteColor", "1,0,0,1"}});
    // OnStart alone puts the start values in force; no Update is needed for the first frame to
    // look right.
    vignette->OnStart();
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mPower, 3.0f);
    EXPECT_EQ(cCinematicManager::GetVignetteSettings().mColour, COORD4(1.0f, 0.0f, 0.0f, 1.0f));

    EXPECT_FLOAT_EQ(CineLerp(0.2f, 1.0f, 0.5f), 0.6f);
    // With no prop found the transparency event changes nothing.
    auto* transparency = Make<cCinePropTransparency>("cCinePropTransparency");
    Read(transparency, {{"PropName", "Crate"}, {"UniqueNameID", "07"}, {"mTransparencyEnd", "1"}});
    char name[32];
    transparency->GetPropInstanceName(name, sizeof(name));
    // Name and ID are joined with an underscore. The ID is kept as text, so its leading zero
    // survives: "07" does not become 7.
    EXPECT_STREQ(name, "Crate_07");
    transparency->OnStart();
    transparency->Update(0.5f);
    EXPECT_EQ(transparency->mProp.Get(), nullptr);
}

TEST_F(CineEventObjectsTest, SkyAndFogWriteTheCurrentLightingValuesAcrossTheirWindow) {
    // The lighting settings are global, and the copy is put back at the end. The checks between
    // are EXPECT ones on purpose of that: a failed ASSERT would leave the function before the
    // restore.
    const cLightingSettings saved = gCurrentLightingSettings;
    auto* sky = Make<cCineSky>("cCineSky");
    // Components may be parted by "x" or by commas, as the fog's lines show. Start_Colour1 is left
    // out and so starts at 0, which makes the red at one half 0.5.
    Read(sky, {{"End_Colour1", "1x0x0"}, {"Start_MidPoint", "0.2"}, {"End_MidPoint", "0.6"}});
    auto* fog = Make<cCineFog>("cCineFog");
    Read(fog, {{"Start_Colour", "0,0,0,0"}, {"End_Colour", "1,1,0,0.5"}, {"Start_Near", "10"}, {"End_Near", "30"},
               {"End_Far", "100"}, {"End_Max", "1"}});
    struct tCase {
        float mFraction;
        COORD4 mSky1, mFogColour;
        float mMidPoint, mFogNear, mFogFar;
    };
    // Fraction 0 must give the start values exactly and 1 the end values. Start_Far is not in the
    // file, so the far distance runs from 0 to 100 and is 50 halfway.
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

TEST_F(CineEventObjectsTest, LightingEventsWriteEachTargetAndLeaveTheirLastValues) {
    // Four globals are written below. These are copies, restored at the end of the test, and again
    // no ASSERT may stand between.
    const cLightingSettings savedLighting = gCurrentLightingSettings;
    const tCinematicLightOverride savedLight = gCinematicLightOverride;
    const tPostProcessTunables savedPost = gPostProcessTunables;
    const tShadowTunables savedTunables = gShadowTunables;
    cCinematicManager::ResetScreenSettings();
    // A marker: none of the events below may write the white point, so the 7 has to survive them.
    gCurrentLightingSettings.mLwhite = 7.0f;

    auto* bright = Make<cCineBright>("cCineBright");
    // Start lines left out are 0, so at one half the result is half the end value: middle gray 0.5
    // gives 0.25. Where both ends are given it is their mean, as for the exposure minimum: (1 + 3)
    // / 2 = 2.
    Read(bright, {{"BrightThresholdStart", "0"}, {"BrightThresholdEnd", "1"}, {"MiddleGrayEnd", "0.5"}});
    auto* exposure = Make<cCineExposure>("cCineExposure");
    Read(exposure, {{"Start_ExposureMinimum", "1"}, {"End_ExposureMinimum", "3"}, {"End_ExposureMaximum", "8"}});
    auto* lum = Make<cCineLum>("cCineLum");
    Read(lum, {{"LumScaleEnd", "2"}, {"MaxLumStart", "4"}, {"MaxLumEnd", "4"}});
    auto* tint = Make<cCineScreenTint>("cCineScreenTint");
    Read(tint, {{"StartColor", "0,0,0,0.3"}, {"EndColor", "1,0.5,0.25,0.9"}});
    auto* key = Make<cCineKeyShadowEvent>("cCineKeyShadowEvent");
    // Colours, bias and attenuation have three components here; the fourth one written to the
    // lighting settings is 1 whatever the fraction. The cascade distances have four, so the last
    // is 16 / 2 = 8.
    Read(key, {{"End_KeyLightRGB", "1x1x0"}, {"End_DepthBias", "0.2x0.4x0.6"}, {"End_Attenuation", "2x2x2"},
               {"End_CascadeDist", "4,8,12,16"}, {"End_CascSliceOverlap", "3"}});
    // Writes the light override, not the key light of the lighting settings. Its bias has a fourth
    // component of its own, so that one does blend: 4 / 2 = 2, where the key shadow event gives a
    // fixed 1.
    auto* lighting = Make<cCineLightingEvent>("cCineLightingEvent");
    Read(lighting, {{"End_RGB", "2x0x0"}, {"End_MinRGB", "0x2x0"}, {"End_DepthBias", "1,2,3,4"},
                    {"End_CascZeroNearPlane", "6"}});
    auto* dof = Make<cCineDepthOfFieldEvent>("cCineDepthOfFieldEvent");
    Read(dof, {{"Start_Near_Blur_Depth", "1"}, {"End_Near_Blur_Depth", "3"}, {"End_DOF_Blur_Width", "6"}});
    // The order of the list matters: the key shadow event alone would leave a slice overlap of 3 /
    // 2 = 1.5, and the lighting event after it writes its own 0 over that.
    for (cCineEvent* event : std::vector<cCineEvent*>{bright, exposure, lum, tint, key, lighting, dof})
        event->Update(0.5f);

    // A reference to the live settings, not a copy, so the table below reads what the updates just
    // wrote.
    const cLightingSettings& now = gCurrentLightingSettings;
    struct tCase {
        const char* mName;
        float mGot, mWant;
    };
    const tCase cases[] = {
        {"bright threshold", now.mBrightThreshold, 0.5f},
        {"middle gray", now.mMiddleGray, 0.25f},
        {"exposure minimum", now.mExposureMinimum, 2.0f},
        {"exposure maximum", now.mExposureMaximum, 4.0f},
        {"lum scale", now.mLumScale, 1.0f},
        {"max lum", now.mMaxLum, 4.0f},
        {"white point left alone", now.mLwhite, 7.0f},
        {"tint red", now.mTintColour.x, 0.5f},
        {"tint blue", now.mTintColour.z, 0.125f},
        {"key light green", now.mKeyLightColour.y, 0.5f},
        {"key light alpha", now.mKeyLightColour.w, 1.0f},
        {"depth bias z", now.mShadowDepthBiases.z, 0.3f},
        {"depth bias fourth", now.mShadowDepthBiases.w, 1.0f},
        {"attenuation fourth", now.mCSMAttenuationParameters.w, 1.0f},
        {"cascade four", now.mCascadedShadowDistances.w, 8.0f},
        {"override key red", gCinematicLightOverride.mKeyLightColour.x, 1.0f},
        {"override key alpha", gCinematicLightOverride.mKeyLightColour.w, 1.0f},
        {"override minimum green", gCinematicLightOverride.mKeyLightMinSpecularColour.y, 1.0f},
        {"override minimum alpha", gCinematicLightOverride.mKeyLightMinSpecularColour.w, 1.0f},
        {"override depth bias fourth", gCinematicLightOverride.mShadowDepthBiases.w, 2.0f},
        // The lighting event came after the key shadow event: its cascade values win.
        {"slice overlap", cCinematicManager::GetShadowSettings().mSliceOverlap, 0.0f},
        {"zero near plane", cCinematicManager::GetShadowSettings().mZeroNearPlane, 3.0f},
        {"tunables first cascade", gShadowTunables.mFirstCascadeStart, 3.0f},
        {"dof near", gPostProcessTunables.mDOFNear, 2.0f},
        {"dof blur width", gPostProcessTunables.mDOFBlurWidth, 3.0f},
    };
    for (const tCase& c : cases) EXPECT_FLOAT_EQ(c.mGot, c.mWant) << c.mName;
    EXPECT_EQ(cCinematicManager::GetScreenTint().w, 0.0f) << "the tint's fourth component is not used";
    EXPECT_TRUE(gCinematicLightOverride.mOn);
    EXPECT_TRUE(cCinematicManager::GetShadowSettings().mOverride);
    EXPECT_TRUE(gPostProcessTunables.mDepthOfField);
    EXPECT_TRUE(gPostProcessTunables.mDOFCinematicControl) << "the cameras leave the depth of field alone";
    // The depth of field stays on after the event's end, so turning it off is left to other code;
    // here the saved tunables do it.
    dof->OnEnd();
    EXPECT_TRUE(gPostProcessTunables.mDepthOfField) << "the event never clears its flags";

    // The time of day from 22 to 30 holds at 24 from a quarter of the way on.
    auto* day = Make<cCineTimeOfDayEvent>("cCineTimeOfDayEvent");
    // The hour is 22 + 8 * fraction, held at 24: 0.125 gives 23, 0.25 gives 24, and 0.5 would give
    // 26 but stays at 24. It does not wrap round to the morning.
    Read(day, {{"StartHour", "22"}, {"EndHour", "30"}, {"Context", "dusk"}});
    const float fractions[] = {0.0f, 0.125f, 0.25f, 0.5f, 1.0f};
    const float hours[] = {22.0f, 23.0f, 24.0f, 24.0f, 24.0f};
    for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(day->HourAt(fractions[i]), hours[i]) << fractions[i];
    EXPECT_STREQ(day->mContext.GetText(), "dusk");

    gCurrentLightingSettings = savedLighting;
    gCinematicLightOverride = savedLight;
    gPostProcessTunables = savedPost;
    gShadowTunables = savedTunables;
    cCinematicManager::ResetScreenSettings();
}

TEST_F(CineEventObjectsTest, MovieNamesArePlainFileNamesOfTheMovieFolder) {
    auto* movie = Make<cCineBackendMovieEvent>("cCineBackendMovieEvent");
    EXPECT_EQ(movie->mMovie, -1);
    char path[64];
    Read(movie, {{"MovieName", "intro.bik"}});
    ASSERT_TRUE(movie->GetMoviePath(path, sizeof(path)));
    EXPECT_STREQ(path, "data/movies/intro.bik");
    // The full path has 21 characters and needs 22 bytes with its terminator. A buffer that is too
    // small gives false, not a shortened path.
    EXPECT_FALSE(movie->GetMoviePath(path, 12));
    // A name may hold no folder part: either kind of slash, a step up with ".." and a drive
    // letter's colon are each refused, even where the path would stay below the movie folder, as
    // with "sub/intro.bik".
    for (const char* bad : {"", "../saves/profile", "sub/intro.bik", "..\\intro", "C:intro", "/etc/passwd"}) {
        Read(movie, {{"MovieName", bad}});
        EXPECT_FALSE(movie->GetMoviePath(path, sizeof(path))) << bad;
        // Keeps what the refusal may print out of the test's output. The captured text is not
        // needed, but it must be fetched: googletest allows one capture at a time, and the next
        // round starts another.
        testing::internal::CaptureStdout();
        movie->OnLevelLoaded();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(movie->mMovieNameValid) << bad;
        // A refused name must not get as far as opening a movie, so the handle keeps the -1 it had
        // after construction.
        EXPECT_EQ(movie->mMovie, -1);
    }
}

}  // namespace
