// Record types beyond the vectors for the codecs' tests: every field form the codecs take, a
// recursive type for nesting limits and types with no file form. Depends on the reflection types.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Fields.h"
#include "platform/reflect/List.h"
#include "tests/serialization/VectorRecords.h"

namespace Demo {

struct Item {
    std::string name;
    int32_t count = 0;
    std::optional<Position> where;
    Difficulty rank = Difficulty::Easy;

    void Reflect(Engine::Fields& f) {
        f("name", name);
        f("count", count);
        f("where", where);
        f("rank", rank);
    }
    bool operator==(const Item&) const = default;
};

struct Shapes {
    Engine::List<Item> items;
    Engine::List<std::string> names;
    Engine::List<float> none;
    Engine::List<float> alsoNone;
    Engine::List<Difficulty> ranks;
    std::vector<Item> array;
    std::vector<std::optional<Item>> holes;
    std::vector<std::optional<std::string>> sparse;
    std::vector<glm::vec2> path;
    glm::vec3 at{0};
    glm::vec4 wide{0};
    glm::quat turn{1, 0, 0, 0};
    Engine::Color tint;
    glm::ivec2 cell{0};
    bool on = false;
    uint8_t small = 0;
    int64_t big = 0;
    double precise = 0;
    Item single;

    void Reflect(Engine::Fields& f) {
        f("items", items);
        f("names", names);
        f("none", none);
        f("alsoNone", alsoNone);
        f("ranks", ranks);
        f("array", array);
        f("holes", holes);
        f("sparse", sparse);
        f("path", path);
        f("at", at);
        f("wide", wide);
        f("turn", turn);
        f("tint", tint);
        f("cell", cell);
        f("on", on);
        f("small", small);
        f("big", big);
        f("precise", precise);
        f("single", single);
    }
    bool operator==(const Shapes& o) const {
        return items == o.items && names == o.names && none == o.none && alsoNone == o.alsoNone && ranks == o.ranks &&
               array == o.array && holes == o.holes && sparse == o.sparse && path == o.path && at == o.at &&
               wide == o.wide && turn == o.turn && tint == o.tint && cell == o.cell && on == o.on && small == o.small &&
               big == o.big && precise == o.precise && single == o.single;
    }
};

// A tree: the one way a record type can hold itself.
struct Node {
    int32_t value = 0;
    std::vector<Node> children;
    void Reflect(Engine::Fields& f) {
        f("value", value);
        f("children", children);
    }
};

// One array of texts that may be null.
struct Words {
    std::vector<std::optional<std::string>> words;
    void Reflect(Engine::Fields& f) { f("words", words); }
};

// Arrays and lists that may be null, as a field of the platform that was never assigned is.
struct Loadout {
    std::optional<std::vector<int32_t>> ids;
    std::optional<Engine::List<int32_t>> unlocked;
    std::optional<std::vector<std::string>> names;
    std::optional<std::vector<Position>> spots;
    int32_t level = 0;

    void Reflect(Engine::Fields& f) {
        f("ids", ids);
        f("unlocked", unlocked);
        f("names", names);
        f("spots", spots);
        f("level", level);
    }
    bool operator==(const Loadout&) const = default;
};

// A record whose classes name a library of their own.
struct Elsewhere {
    static constexpr std::string_view NrbfLibrary = "Elsewhere, Version=1.2.0.0, Culture=neutral, PublicKeyToken=null";
    Position at;
    void Reflect(Engine::Fields& f) { f("at", at); }
};

// A record whose field lives outside the instance: each instance reflects a field at another offset.
struct Boxed {
    std::shared_ptr<int32_t> value = std::make_shared<int32_t>(0);
    void Reflect(Engine::Fields& f) { f("value", *value); }
};

struct Boxes {
    std::vector<Boxed> boxes;
    void Reflect(Engine::Fields& f) { f("boxes", boxes); }
};

// Many records of every primitive kind, so most are written once the writer knows where their fields sit.
struct SettingsLog {
    Engine::List<Settings> entries;
    void Reflect(Engine::Fields& f) { f("entries", entries); }
    bool operator==(const SettingsLog&) const = default;
};

} // namespace Demo
