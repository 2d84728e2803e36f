#include "game/GameComponents.h"

#include "game/assembly/EndGame.h"
#include "game/content/WoodTextures.h"
#include "game/flow/GameManager.h"
#include "game/flow/Hand.h"
#include "game/flow/Level.h"
#include "game/flow/ProgressBar.h"
#include "game/flow/UIManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "platform/reflect/ComponentRegistry.h"

void RegisterGameComponents() {
    WOODLINE_COMPONENT(EndGame);
    WOODLINE_COMPONENT(GameManager);
    WOODLINE_COMPONENT(Hand);
    WOODLINE_COMPONENT(Level);
    WOODLINE_COMPONENT(ProgressBar);
    WOODLINE_COMPONENT(UIManager);
    WOODLINE_COMPONENT(Wood);
    WOODLINE_COMPONENT(WoodManager);
    WoodTextures::Register();
}
