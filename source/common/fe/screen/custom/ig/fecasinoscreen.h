// What the casino machines' screens share: the game they reach through one services interface (the
// casino state, the AV hub their machine's moves arrive on, the local player's money, luck and actor,
// the broadcast of a move, the giant machine's parts and the sounds), and the widget steps every
// machine screen takes on its layout.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cBroadcastEvent;
class cCasinoState;
class cFEWidget;

// seam interface
class cCasinoScreenServices {
public:
    virtual ~cCasinoScreenServices() = default;
    // The casino state of the scene the screen shows; null without one.
    virtual cCasinoState* GetCasinoState() = 0;
    // The listener joins the scene's AV hub; the answer names that hub for RemoveListener.
    virtual void* AddListener(cAVListener* listener) = 0;
    virtual void RemoveListener(void* hub, cAVListener* listener) = 0;
    // The local player's index 0..3, or -1 while the scene has no local player actor.
    virtual int32_t GetLocalPlayer() = 0;
    // The machines' luck, player attribute 2 of the local player: its flag, scaled value and level.
    virtual bool GetLuckFlag() = 0;
    virtual float GetLuckScaled() = 0;
    virtual int32_t GetLuckLevel() = 0;
    virtual int32_t GetPlayerMoney() = 0;
    // Pays (or takes) the local player's money.
    virtual void AwardPlayerMoney(int32_t amount) = 0;
    // The local player's actor plays an animation state.
    virtual void PlayPlayerAnimation(int32_t state) = 0;
    // Sends a move to every machine of the session, this one included.
    virtual void Broadcast(cBroadcastEvent& event) = 0;
    // The scene's clock in seconds.
    virtual float GetSceneSeconds() = 0;
    // The giant machine's display part is busy (its screen part smashed or blocked).
    virtual bool IsDisplayBusy() = 0;
    // One of the giant machine's parts: enabled, the function its press sends and its prompt string.
    virtual void SetPart(int32_t part, bool enabled, int32_t function, int32_t prompt) = 0;
    // The bank's play flag: a machine in use reopens its screen when play comes back.
    virtual void SetPlayFlag(bool on) = 0;
    virtual void PlayJackpotEffect() = 0;
    // A named sound with one integer variable set (none for a null variable).
    virtual void PostSound(const char* name, const char* variable, int32_t value) = 0;
    // A speech stream by name from an archive with a voice.
    virtual void PlayStream(const char* name, const char* archive, const char* voice) = 0;

    // The microgames' HUDs: a message to the running microgame of a kind, the local player's swing power
    // (the progress of the swing animation), the golf booth's difficulty 0..3 and whether the prompts show
    // keyboard keys.
    virtual void SendToMicroGame(int32_t kind, const char* name, int32_t value) = 0;
    virtual float GetSwingPower() = 0;
    virtual int32_t GetGolfDifficulty() = 0;
    virtual bool IsKeyboardPrompt() = 0;
};

// The services the screens use; null until the game installs them.
cCasinoScreenServices* GetCasinoScreenServices();
void SetCasinoScreenServices(cCasinoScreenServices* services);

// The widget terms of the machine layouts: trigger bits and display states.
namespace fecasino {
constexpr uint32_t TRIGGER_INCREASE = 0x10;
constexpr uint32_t TRIGGER_DECREASE = 0x20;
constexpr uint32_t TRIGGER_FULL = 0x40;
constexpr uint32_t TRIGGER = 0x80;
constexpr uint32_t STATE_NORMAL = 0x1;
constexpr uint32_t STATE_DISABLE = 0x8;
constexpr int32_t TEXT_LENGTH = 128;
}  // namespace fecasino

// The base of the machine screens: the listener of one AV event and the widget steps on the layout.
class cFEIGEMMachineScreen : public cFECustomScreen, public cAVListener {
public:
    ~cFEIGEMMachineScreen() override;

protected:
    // Joins the scene's AV hub (once).
    void Subscribe();
    void Unsubscribe();
    // The broadcast move an AV event of the id carries; null for another id.
    static const cBroadcastEvent* MoveOf(const tAVEvent* event, int32_t id);

    cFEWidget* Find(const char* name) const;
    static cFEWidget* Child(cFEWidget* parent, const char* name);
    static void Show(cFEWidget* widget, bool visible);
    static void SetTrigger(cFEWidget* widget, uint32_t bits);
    static void ClearTrigger(cFEWidget* widget, uint32_t bits);
    // Cleared and set again: the animations keyed to the bits start over.
    static void Restart(cFEWidget* widget, uint32_t bits);
    // A frame list's frame (its selection index).
    static void SetFrame(cFEWidget* widget, int32_t frame);
    static int32_t GetFrame(cFEWidget* widget);
    static void SetText(cFEWidget* widget, const char* text);

    // A draw of the casino's random stream: a fraction in [0, 1).
    static float RandomFraction();
    static cCasinoScreenServices* Services() { return GetCasinoScreenServices(); }

private:
    void* mHub = nullptr;
};
