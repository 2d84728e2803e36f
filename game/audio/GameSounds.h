// The game's sounds on the game's events: the run's start, the belt's hum following the column's
// speed, each snap onto a base (a step higher per base filled), the win's jingle, the loss and button
// taps, read from the flow's state each frame; and a StationSound beside every station of the level.
// The sound toggle: the HUD's "Sound Button" (SND, or OFF when muted) and Muted/SetMuted, kept in the
// key-value store ("SOUND_OFF", cleared with the rest by the debug panel's reset). Sits on the GameManager's object;
// changes nothing in the scene, takes no random numbers. Depends on game/flow, game/assembly, game/stations, platform
// audio, ui and services.
#pragma once

#include <cstdint>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace Engine {
class Button;
}
class EndGame;
class UIManager;
class WoodManager;

class GameSounds : public Engine::Component {
public:
    static constexpr const char* Start = "sounds/start.ogg";
    static constexpr const char* BeltLoop = "sounds/belt-loop.ogg";
    static constexpr const char* Knife = "sounds/knife.ogg";
    static constexpr const char* SawLoop = "sounds/saw-loop.ogg";
    static constexpr const char* Sawdust = "sounds/sawdust.ogg";
    static constexpr const char* Chip = "sounds/chip.ogg";
    static constexpr const char* Press = "sounds/press.ogg";
    static constexpr const char* Discard = "sounds/discard.ogg";
    static constexpr const char* PaintLoop = "sounds/paint-loop.ogg";
    static constexpr const char* PolishLoop = "sounds/polish-loop.ogg";
    static constexpr const char* Door = "sounds/door.ogg";
    static constexpr const char* Snap = "sounds/snap.ogg";
    static constexpr const char* Win = "sounds/win.ogg";
    static constexpr const char* Lose = "sounds/lose.ogg";
    static constexpr const char* Tap = "sounds/tap.ogg";
    static constexpr const char* MutedKey = "SOUND_OFF";
    static constexpr const char* ToggleButton = "Sound Button"; // the HUD's, found by name
    // Loops sit under the one-shots.
    static constexpr float LoopVolume = 0.6f;

    float beltVolume = 0.35f;   // the hum at the column's starting speed
    float snapPitchStep = 0.1f; // each base filled plays the snap this much higher

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivate() override;

    // The toggle: also what the store holds across restarts.
    static bool Muted();
    static void SetMuted(bool muted);
    void ToggleSound();

    // Plays `clip` once on `source` at `volume` and `pitch` (a copy of the clip per distinct pitch).
    static void PlayOn(Engine::AudioSource& source, const char* clip, float volume = 1, float pitch = 1);
    // Adds a StationSound beside each station of the world that has none.
    static void HookStations();

private:
    int32_t Panel() const;
    void ShowToggle();

    Engine::Ref<Engine::AudioSource> belt_;
    Engine::Ref<Engine::AudioSource> shots_;
    Engine::Ref<UIManager> ui_;
    Engine::Ref<WoodManager> line_;
    Engine::Ref<EndGame> table_;
    Engine::Ref<Engine::Button> toggle_;
    int32_t panel_ = -1;
    int32_t snaps_ = 0;
};
