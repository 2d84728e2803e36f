// A carved figure dressed as the blank it replaced: on its first frame, before its own Wood copies
// the texture, it takes the look (wood, paint, sheen) of the piece the carver hid in the same holder.
// Placed before the Wood on figure templates. Depends on game/line (Wood) and platform/render.
#pragma once

#include "platform/core/Component.h"

class BlankLook : public Engine::Component {
public:
    void OnFirstFrame() override;
};
