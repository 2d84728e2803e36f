// The game's shapes made in code, registered with RenderAssets as "generated/NAME": workpieces (unit box,
// drop-in for the cube), carved figures and shaped forms (true size, standing on y = 0), chips and station
// parts. Per process. Depends on platform/render (MeshBuilder, RenderAssets).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

class WoodMeshes {
public:
    // Every shape's path ("generated/plank", ...), in registration order.
    static const std::vector<std::string>& Names();
    // The shape at `path`, made now; null for a path that is not one of ours.
    static std::unique_ptr<Engine::Mesh> Make(const std::string& path);
    // Lets scene files name the shapes. Called with the game's registration; calling it again changes nothing.
    static void Register();
};
