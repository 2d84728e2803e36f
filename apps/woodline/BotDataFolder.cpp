#include "BotDataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

BotDataFolder::BotDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "woodline-bot-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder in " + pattern);
    path_ = pattern;
}

BotDataFolder::~BotDataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
