#include "game/audio/GameSounds.h"

#include <algorithm>

#include "game/assembly/EndGame.h"
#include "game/audio/StationSound.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/line/WoodManager.h"
#include "game/stations/Carver.h"
#include "game/stations/Knife.h"
#include "game/stations/PainterTrigger.h"
#include "game/stations/Polish.h"
#include "game/stations/RotationDoor.h"
#include "game/stations/Saw.h"
#include "game/stations/ShapeShifter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

using namespace Engine;

namespace {

template <class Station> void Hook(StationSound::Kind kind) {
    for (Ref<Station>& s : FindAll<Station>()) {
        if (s->template GetComponent<StationSound>()) continue;
        s->sceneObject().template AddComponent<StationSound>().kind = kind;
    }
}

} // namespace

void GameSounds::Reflect(Fields& f) {
    f("beltVolume", beltVolume);
    f("snapPitchStep", snapPitchStep);
    f.Operation("ToggleSound", [this] { ToggleSound(); });
}

bool GameSounds::Muted() { return KeyValueStore::GetInt(MutedKey, 0) != 0; }

void GameSounds::SetMuted(bool muted) {
    KeyValueStore::SetInt(MutedKey, muted ? 1 : 0);
    AudioSystem::Of(World::Current()).SetMuted(muted);
}

void GameSounds::ToggleSound() {
    SetMuted(!Muted());
    ShowToggle();
}

void GameSounds::PlayOn(AudioSource& source, const char* clip, float volume, float pitch) {
    // A one-shot keeps the source's own loop going; pitch needs the source's own play.
    if (pitch == 1) {
        source.PlayOneShot(AudioSystem::Of(source.world()).LoadClip(clip), volume);
        return;
    }
    source.clip = AudioSystem::Of(source.world()).LoadClip(clip);
    source.loop = false;
    source.volume = volume;
    source.pitch = pitch;
    source.Play();
}

void GameSounds::HookStations() {
    Hook<Saw>(StationSound::Kind::Saw);
    Hook<::Knife>(StationSound::Kind::Knife);
    Hook<Carver>(StationSound::Kind::Carver);
    Hook<ShapeShifter>(StationSound::Kind::Shaper);
    Hook<PainterTrigger>(StationSound::Kind::Painter);
    Hook<Polish>(StationSound::Kind::Polisher);
    Hook<RotationDoor>(StationSound::Kind::Door);
}

void GameSounds::OnFirstFrame() {
    AudioSystem& audio = AudioSystem::Of(world());
    audio.SetMuted(Muted());
    belt_ = Ref<AudioSource>(&sceneObject().AddComponent<AudioSource>());
    belt_->clip = audio.LoadClip(BeltLoop);
    belt_->loop = true;
    shots_ = Ref<AudioSource>(&sceneObject().AddComponent<AudioSource>());
    // Decoded while the level starts, not in the frame that first plays them (the run's first one).
    for (const char* clip : {Start, Snap, Win, Lose, Tap})
        audio.Prepare(clip);
    ui_ = world().FindFirst<UIManager>();
    line_ = GetComponent<GameManager>() ? GetComponent<GameManager>()->woodManager : Ref<WoodManager>();
    if (!line_) line_ = world().FindFirst<WoodManager>();
    table_ = world().FindFirst<EndGame>();
    HookStations();
    // Every button taps, the ones on hidden panels too.
    std::vector<Ref<Button>> buttons = world().FindAll<Button>();
    if (ui_) {
        for (Ref<SceneObject>& panel : ui_->generalPanels) {
            if (!panel) continue;
            for (Ref<Button>& b : panel->GetComponentsInSubtree<Button>(true))
                buttons.push_back(b);
        }
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const Ref<Button>& a, const Ref<Button>& b) { return a.Get() < b.Get(); });
    buttons.erase(std::unique(buttons.begin(), buttons.end()), buttons.end());
    Ref<GameSounds> self(this);
    for (Ref<Button>& b : buttons) {
        b->onClick.AddListener(*this, [self] {
            if (self && self->shots_) PlayOn(*self->shots_, Tap);
        });
    }
    // The HUD's speaker button: toggles, and says which way it is.
    if (Ref<SceneObject> toggle = world().FindByName(ToggleButton)) {
        if (Ref<Button> button = toggle->GetComponent<Button>()) {
            toggle_ = button;
            button->onClick.AddListener(*this, [self] {
                if (self) self->ToggleSound();
            });
        }
    }
    ShowToggle();
    panel_ = Panel();
}

void GameSounds::ShowToggle() {
    if (!toggle_) return;
    const bool muted = Muted();
    for (Ref<TextLabel>& label : toggle_->sceneObject().GetComponentsInSubtree<TextLabel>(true))
        label->SetText(muted ? "OFF" : "SND");
    if (Ref<Image> plate = toggle_->GetComponent<Image>()) plate->color.a = muted ? 0.3f : 0.55f;
}

int32_t GameSounds::Panel() const {
    if (!ui_) return UIManager::NoPanel;
    for (int32_t i = 0; i < static_cast<int32_t>(ui_->generalPanels.size()); ++i) {
        const Ref<SceneObject>& p = ui_->generalPanels[static_cast<size_t>(i)];
        if (p && p->activeSelf()) return i;
    }
    return UIManager::NoPanel;
}

void GameSounds::OnFrame() {
    if (!belt_ || !shots_) return;
    // The last snap comes before the jingle it brings on.
    if (table_ && table_->doneCount != snaps_) {
        if (table_->doneCount > snaps_)
            PlayOn(*shots_, Snap, 1, 1 + snapPitchStep * static_cast<float>(table_->doneCount - 1));
        snaps_ = table_->doneCount;
    }
    const int32_t panel = Panel();
    if (panel != panel_) {
        if (panel == UIManager::InGamePanel && panel_ == UIManager::StartPanel) {
            PlayOn(*shots_, Start);
            belt_->Play();
        }
        if (panel == UIManager::WinPanel || panel == UIManager::LosePanel) {
            belt_->Stop();
            PlayOn(*shots_, panel == UIManager::WinPanel ? Win : Lose);
        }
        panel_ = panel;
    }
    if (line_ && line_->firstSpeed > 0) {
        belt_->volume = beltVolume * std::clamp(line_->speed.y / line_->firstSpeed, 0.3f, 1.2f);
    }
}

void GameSounds::OnDeactivate() {
    if (belt_) belt_->Stop();
}
