// The record types of the MS-NRBF vectors in tests/serialization/vectors, declared as a client
// would declare them; shared by the codec's tests, its fuzz target and the persistence tests.
// Depends on the reflection types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Fields.h"
#include "platform/reflect/List.h"

namespace Demo {

inline constexpr std::string_view VectorLibrary = "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The numbers follow from the order, Easy 0 to Nightmare 3, and JSON texts carry them as integers.
// Reordering or inserting a name changes what existing texts mean.
enum class Difficulty : int32_t { Easy, Normal, Hard, Nightmare };

struct Settings {
    // The initial values here are what a reader leaves in place when a member is missing from the
    // text.
    int32_t quality = 0;
    float volume = 0;
    double sensitivity = 0;
    bool fullscreen = false;
    bool vsync = false;
    int64_t seed = 0;
    uint8_t brightness = 0;
    Difficulty difficulty = Difficulty::Easy;
    std::string language;
    // Null and an absent member both leave this without a value, which differs from an empty
    // string. The plain string above refuses null.
    std::optional<std::string> profile;

    // The strings are the member names in the text. The order of the calls is the order in which
    // members are written and in which an unknown-field message lists them, so it must match the
    // vectors.
    void Reflect(Engine::Fields& f) {
        f("quality", quality);
        f("volume", volume);
        f("sensitivity", sensitivity);
        f("fullscreen", fullscreen);
        f("vsync", vsync);
        f("seed", seed);
        f("brightness", brightness);
        f("difficulty", difficulty);
        f("language", language);
        f("profile", profile);
    }
    // Compares member by member, so a record holding NaN is not equal even to itself.
    bool operator==(const Settings&) const = default;
};

// Written as an object with named members, so a coordinate may be left out and stays 0.
struct Position {
    float x = 0, y = 0, z = 0;
    void Reflect(Engine::Fields& f) {
        f("x", x);
        f("y", y);
        f("z", z);
    }
    bool operator==(const Position&) const = default;
};

struct PlayerData {
    std::string name;
    int32_t level = 0;
    float health = 0;
    std::optional<Position> position;
    std::optional<Position> checkpoint;
    std::optional<Position> respawn;
    Engine::List<int32_t> unlocked;

    void Reflect(Engine::Fields& f) {
        f("name", name);
        f("level", level);
        f("health", health);
        f("position", position);
        f("checkpoint", checkpoint);
        f("respawn", respawn);
        f("unlocked", unlocked);
    }
    bool operator==(const PlayerData&) const = default;
};

struct Inventory {
    std::vector<int32_t> itemIds;
    std::vector<float> weights;
    // Each element may be null on its own, without affecting its neighbours.
    std::vector<std::optional<std::string>> tags;
    std::vector<int32_t> empty;

    void Reflect(Engine::Fields& f) {
        f("itemIds", itemIds);
        f("weights", weights);
        f("tags", tags);
        f("empty", empty);
    }
    bool operator==(const Inventory&) const = default;
};

struct TextRecord {
    std::string text;
    std::string longText;
    std::string empty;

    void Reflect(Engine::Fields& f) {
        f("text", text);
        f("longText", longText);
        f("empty", empty);
    }
    bool operator==(const TextRecord&) const = default;
};

} // namespace Demo
