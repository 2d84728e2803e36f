// The level check: the main scene goes through the engine's loader, which reads every template it uses
// (format faults read as the loader words them), then the levels are walked for what the conveyor, the
// stations and the table rely on. Depends on platform/assets, game/flow (the order in which counters pick
// templates) and nlohmann-json; stations are known by their type and field names.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/SceneLoader.h"

class LevelCheck {
public:
    struct Finding {
        std::string file;    // the file that holds the fault
        std::string pointer; // its JSON pointer in that file
        std::string problem; // what is wrong and what was expected
        std::string via;     // for an object copied from another template: the level file and pointer using it
        std::string Text() const;
    };

    explicit LevelCheck(Engine::SceneLoader& loader) : loader_(loader) {}

    // Checks the scene file at `mainScene` (a path under the assets folder) and every level it lists.
    std::vector<Finding> Run(const std::string& mainScene);
    size_t levelsChecked() const { return levelsChecked_; }

private:
    Engine::SceneLoader& loader_;
    size_t levelsChecked_ = 0;
};
