// The built-in player's own data folder when none is given, so its progress never lands in the
// player's saves: a fresh temporary folder, removed when this goes. Depends on the standard library.
#pragma once

#include <string>

class BotDataFolder {
public:
    // Throws std::runtime_error when no temporary folder can be made.
    BotDataFolder();
    ~BotDataFolder();
    BotDataFolder(const BotDataFolder&) = delete;
    BotDataFolder& operator=(const BotDataFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
