#include "game/GameComponents.h"

#include "game/assembly/EndGame.h"
#include "game/assembly/SnapPop.h"
#include "game/audio/GameSounds.h"
#include "game/audio/StationSound.h"
#include "game/content/BeltTexture.h"
#include "game/content/WoodMeshes.h"
#include "game/content/WoodTextures.h"
#include "game/debug/DebugManager.h"
#include "game/debug/DebugValues.h"
#include "game/debug/FPSCounter.h"
#include "game/debug/GizmoOutline.h"
#include "game/debug/SceneReloader.h"
#include "game/flow/Confetti.h"
#include "game/flow/GameManager.h"
#include "game/flow/GoalReadout.h"
#include "game/flow/Hand.h"
#include "game/flow/Level.h"
#include "game/flow/LevelGoal.h"
#include "game/flow/PanelIntro.h"
#include "game/flow/ProgressBar.h"
#include "game/flow/ScoreCountUp.h"
#include "game/flow/SwipeDemo.h"
#include "game/flow/TableHint.h"
#include "game/flow/UIManager.h"
#include "game/flow/WinBurst.h"
#include "game/line/BeltRest.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "game/stations/BlankLook.h"
#include "game/stations/Carver.h"
#include "game/stations/CarverPointTrigger.h"
#include "game/stations/ClearView.h"
#include "game/stations/Knife.h"
#include "game/stations/Painter.h"
#include "game/stations/PainterTrigger.h"
#include "game/stations/Polish.h"
#include "game/stations/RotationDoor.h"
#include "game/stations/Saw.h"
#include "game/stations/ShapeShifter.h"
#include "game/stations/ShaperAnimation.h"
#include "game/stations/Slice.h"
#include "platform/audio/AudioComponents.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/slicer/SlicerComponents.h"

void RegisterGameComponents() {
    using CoreKit::FPSCounter; // registered under its own name, as scene files write it
    WOODLINE_COMPONENT(BeltRest);
    WOODLINE_COMPONENT(BlankLook);
    WOODLINE_COMPONENT(Carver);
    WOODLINE_COMPONENT(GameSounds);
    WOODLINE_COMPONENT(StationSound);
    WOODLINE_COMPONENT(ClearView);
    WOODLINE_COMPONENT(CarverPointTrigger);
    WOODLINE_COMPONENT(Confetti);
    WOODLINE_COMPONENT(DebugManager);
    WOODLINE_COMPONENT(DebugValues);
    WOODLINE_COMPONENT(EndGame);
    WOODLINE_COMPONENT(FPSCounter);
    WOODLINE_COMPONENT(GameManager);
    WOODLINE_COMPONENT(GizmoOutline);
    WOODLINE_COMPONENT(GoalReadout);
    WOODLINE_COMPONENT(Hand);
    WOODLINE_COMPONENT(Knife);
    WOODLINE_COMPONENT(Level);
    WOODLINE_COMPONENT(LevelGoal);
    WOODLINE_COMPONENT(Painter);
    WOODLINE_COMPONENT(PainterTrigger);
    WOODLINE_COMPONENT(PanelIntro);
    WOODLINE_COMPONENT(Polish);
    WOODLINE_COMPONENT(ProgressBar);
    WOODLINE_COMPONENT(RotationDoor);
    WOODLINE_COMPONENT(Saw);
    WOODLINE_COMPONENT(SceneReloader);
    WOODLINE_COMPONENT(ScoreCountUp);
    WOODLINE_COMPONENT(ShapeShifter);
    WOODLINE_COMPONENT(ShaperAnimation);
    WOODLINE_COMPONENT(Slice);
    WOODLINE_COMPONENT(SnapPop);
    WOODLINE_COMPONENT(SwipeDemo);
    WOODLINE_COMPONENT(TableHint);
    WOODLINE_COMPONENT(UIManager);
    WOODLINE_COMPONENT(WinBurst);
    WOODLINE_COMPONENT(Wood);
    WOODLINE_COMPONENT(WoodManager);
    WoodTextures::Register();
    // The knife's pieces carry the slicer's components once cut.
    Engine::RegisterSlicerComponents();
    WoodMeshes::Register();
    BeltTexture::Register();
    // The game's sounds play through AudioSources it adds to its objects.
    Engine::RegisterAudioComponents();
}
