// Record types the persistence tests keep: a first-run record with nested values, numbered copies so
// each controller test starts from a controller of its own (one controller per type), and records in
// the binary files of other programs.
// Depends on corekit/persistence IData and the reflection types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/persistence/IData.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/List.h"

namespace Saves {

struct Spot {
    float x = 0, y = 0;
    void Reflect(Engine::Fields& f) {
        f("x", x);
        f("y", y);
    }
    bool operator==(const Spot&) const = default;
};

struct Progress : CoreKit::IData {
    int32_t level = 0;
    std::string name;
    Engine::List<int32_t> unlocked;
    std::vector<Spot> spots;
    std::optional<Spot> checkpoint;

    void Init() override {
        level = 1;
        name = "first run";
        unlocked = {1};
    }
    void Reflect(Engine::Fields& f) {
        f("level", level);
        f("name", name);
        f("unlocked", unlocked);
        f("spots", spots);
        f("checkpoint", checkpoint);
    }
    bool operator==(const Progress& o) const {
        return level == o.level && name == o.name && unlocked == o.unlocked && spots == o.spots &&
               checkpoint == o.checkpoint;
    }
};

// A record of another type, sharing the savers' one file name with Progress.
struct Options : CoreKit::IData {
    bool music = true;
    void Init() override { music = false; }
    void Reflect(Engine::Fields& f) { f("music", music); }
};

// A record whose classes name a library of their own, as a client of the library names its program.
struct Branded : CoreKit::IData {
    static constexpr std::string_view NrbfLibrary = "Client, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
    int32_t level = 0;
    void Init() override { level = 1; }
    void Reflect(Engine::Fields& f) { f("level", level); }
};

// Distinct types for distinct controllers; binary files need plain names, so these are spelled out.
struct ProgressA : Progress {};
struct ProgressB : Progress {};
struct ProgressC : Progress {};
struct ProgressD : Progress {};
struct ProgressE : Progress {};
struct ProgressF : Progress {};
struct ProgressG : Progress {};
struct ProgressH : Progress {};

} // namespace Saves

// The record of a file another program wrote (the vector text-unicode.bin), declared as a client
// reading that program's files declares it: under the other program's class name.
namespace Demo {

inline constexpr std::string_view PeerLibrary = "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

struct TextRecord : CoreKit::IData {
    std::string text;
    std::string longText;
    std::string empty;
    void Init() override {}
    void Reflect(Engine::Fields& f) {
        f("text", text);
        f("longText", longText);
        f("empty", empty);
    }
};

} // namespace Demo
