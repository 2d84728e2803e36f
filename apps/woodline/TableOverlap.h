// The level check's look at the assembly tables: in every level the discs of its bases and the
// pieces carried onto its "OldBase" markers must stand clear of each other. Depends on platform/assets
// (the loader's template objects, the files' JSON) and game/flow (which level a pair's first is).
#pragma once

#include <string>
#include <vector>

#include "LevelCheck.h"
#include "platform/assets/SceneLoader.h"

class TableOverlap {
public:
    // Height within which two footprints count as one surface: the tallest piece as the table lays it out.
    static constexpr float Clearance = 0.45f;

    explicit TableOverlap(Engine::SceneLoader& loader) : loader_(loader) {}

    // Appends a finding per base whose disc overlaps another base's or a marker's footprint, and per
    // pair of overlapping markers, in every level the main scene at `mainScene` lists. A marker's
    // footprint is the disc of the bases the level before it in the pair placed its pieces on.
    void Check(const std::string& mainScene, std::vector<LevelCheck::Finding>& out);

private:
    Engine::SceneLoader& loader_;
};
