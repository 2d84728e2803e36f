#include "platform/serialization/NrbfCodec.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/serialization/RecordJson.h"
#include "platform/serialization/detail/NrbfReader.h"
#include "tests/serialization/ShapeRecords.h"
#include "tests/serialization/TestFiles.h"
#include "tests/serialization/VectorRecords.h"

namespace Engine {
namespace {

using Demo::VectorLibrary;
using ::testing::HasSubstr;

// One vector, its record type hidden behind functions so a table can hold all five.
struct Vector {
    std::string file;
    size_t messageBytes; // up to and with the end-of-message record
    std::function<std::string(std::string_view)> decodeToJson;
    std::function<std::string(std::string_view)> reencode;
    std::function<bool(std::string_view, std::string_view)> equalsJson; // decoded bytes == the .json values
    std::function<void(std::string_view)> readsDirectly;                // ExpectReadDirectly
};

// Data laid out as writers lay it out is read straight into the record, to the values the reader that
// builds the object table first gives.
template <class T>
void ExpectReadDirectly(std::string_view bytes, std::string_view library = NrbfCodec::LibraryOf<T>()) {
    T direct{};
    EXPECT_TRUE(detail::NrbfReader(bytes, std::string(library)).ReadDirect(FieldTypeOf<T>(), &direct));
    T table{};
    detail::NrbfReader(bytes, std::string(library)).Read(FieldTypeOf<T>(), &table);
    EXPECT_TRUE(direct == table);
}

template <class T> Vector Make(const std::string& file, size_t messageBytes) {
    Vector v{file, messageBytes, {}, {}, {}, {}};
    v.readsDirectly = [](std::string_view bytes) { ExpectReadDirectly<T>(bytes, VectorLibrary); };
    v.decodeToJson = [](std::string_view bytes) {
        return RecordJson::Write(NrbfCodec::Decode<T>(bytes, VectorLibrary));
    };
    v.reencode = [](std::string_view bytes) {
        return NrbfCodec::Encode(NrbfCodec::Decode<T>(bytes, VectorLibrary), VectorLibrary);
    };
    v.equalsJson = [](std::string_view bytes, std::string_view json) {
        return NrbfCodec::Decode<T>(bytes, VectorLibrary) == RecordJson::Read<T>(json);
    };
    return v;
}

const std::vector<Vector>& Vectors() {
    static const std::vector<Vector> all = {
        Make<Demo::Settings>("settings-primitives", 321),        Make<Demo::PlayerData>("player-nested-list", 692),
        Make<Demo::Inventory>("inventory-arrays", 270),          Make<Demo::TextRecord>("text-unicode", 303),
        Make<Demo::PlayerData>("overwrite-big-then-small", 671),
    };
    return all;
}

// Runs `f` and returns the text of the NrbfError it throws. Another kind of exception passes
// through and fails the test, and the fixed text for no error matches none of the expected
// phrases.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const NrbfError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Nrbf, DecodesEveryVectorToTheValuesItsReferenceReaderSees) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.file);
        const std::string bytes = VectorFile(v.file + ".bin");
        std::string json = VectorFile(v.file + ".json");
        while (!json.empty() && (json.back() == '\n' || json.back() == '\r'))
            json.pop_back();
        EXPECT_TRUE(v.equalsJson(bytes, json));
        // Our JSON conversion writes the values as the reference reader printed them, to the letter.
        EXPECT_EQ(v.decodeToJson(bytes), json);
    }
}

TEST(Nrbf, ReadsWhatWritersWriteStraightIntoTheRecord) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.file);
        v.readsDirectly(VectorFile(v.file + ".bin"));
    }
    Demo::Shapes shapes;
    shapes.items = {{"a", 1, Demo::Position{1, 2, 3}, Demo::Difficulty::Hard}, {"b", 2, std::nullopt, {}}};
    shapes.names = {"a", "b", "a"};
    shapes.none = {1.5f};
    shapes.ranks = {Demo::Difficulty::Nightmare};
    shapes.array = {{"x", -1, Demo::Position{}, Demo::Difficulty::Easy}};
    shapes.holes.resize(600);
    shapes.holes[599] = Demo::Item{"last", 0, std::nullopt, Demo::Difficulty::Easy};
    shapes.sparse = {std::nullopt, "", std::nullopt};
    shapes.path = {{1, 2}, {3, 4}};
    shapes.on = true;
    shapes.single = {"solo", 3, Demo::Position{4, 5, 6}, Demo::Difficulty::Hard};
    {
        SCOPED_TRACE("every field form");
        ExpectReadDirectly<Demo::Shapes>(NrbfCodec::Encode(shapes));
    }
    // Fields that sit outside their record: found by reflecting each instance.
    Demo::Boxes boxes;
    for (int32_t i = 1; i <= 3; ++i) {
        boxes.boxes.emplace_back();
        *boxes.boxes.back().value = i * 11;
    }
    const std::string bytes = NrbfCodec::Encode(boxes);
    Demo::Boxes out;
    ASSERT_TRUE(
        detail::NrbfReader(bytes, NrbfCodec::LibraryOf<Demo::Boxes>()).ReadDirect(FieldTypeOf<Demo::Boxes>(), &out));
    ASSERT_EQ(out.boxes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(*out.boxes[i].value, *boxes.boxes[i].value);
}

TEST(Nrbf, DecodedValuesAreExact) {
    // Checked by hand as well, so a fault shared by both readers cannot hide.
    const auto s = NrbfCodec::Decode<Demo::Settings>(VectorFile("settings-primitives.bin"), VectorLibrary);
    // The top bit is set, so the stored value is the negative number -2023406815; a reader that
    // widened it unsigned would be caught.
    EXPECT_EQ(s.quality, static_cast<int32_t>(0x87654321u));
    EXPECT_EQ(s.seed, 0x0123456789ABCDEF);
    // Exact equality is right here: the literal names the very float that must be stored, with no
    // arithmetic in between.
    EXPECT_EQ(s.volume, 0.8f);
    EXPECT_EQ(s.sensitivity, 0.1);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.brightness, 200);
    EXPECT_EQ(s.difficulty, Demo::Difficulty::Hard);
    EXPECT_EQ(s.language, "en-GB");
    EXPECT_FALSE(s.profile);

    const auto p = NrbfCodec::Decode<Demo::PlayerData>(VectorFile("player-nested-list.bin"), VectorLibrary);
    EXPECT_EQ(p.name, "Player One");
    ASSERT_TRUE(p.position && p.checkpoint);
    EXPECT_EQ(*p.checkpoint, (Demo::Position{10, 20.5f, -30}));
    EXPECT_FALSE(p.respawn);
    EXPECT_EQ(p.unlocked, (List<int32_t>{3, 1, 4, 1, 5}));

    const auto inv = NrbfCodec::Decode<Demo::Inventory>(VectorFile("inventory-arrays.bin"), VectorLibrary);
    using Tag = std::optional<std::string>;
    // Nulls keep their places in the array, and the text that occurs twice comes back in both.
    EXPECT_EQ(inv.tags, (std::vector<Tag>{"sword", std::nullopt, std::nullopt, "sword", "potion"}));
    EXPECT_TRUE(inv.empty.empty());

    const auto t = NrbfCodec::Decode<Demo::TextRecord>(VectorFile("text-unicode.bin"), VectorLibrary);
    EXPECT_EQ(t.longText, std::string(120, 'x') + "\u2713\u2713\U0001D11E");
    // Counts UTF-8 bytes: 120 + 3 + 3 + 4 = 130. Being over 127, the length needs a second byte in
    // its 7-bit prefix.
    EXPECT_EQ(t.longText.size(), 130u);
    EXPECT_EQ(t.empty, "");

    const auto small = NrbfCodec::Decode<Demo::PlayerData>(VectorFile("overwrite-big-then-small.bin"), VectorLibrary);
    EXPECT_EQ(small.name, "Small");
    EXPECT_EQ(small.unlocked, (List<int32_t>{7}));
}

TEST(Nrbf, EncodesTheVectorsRecordsByteForByte) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.file);
        const std::string bytes = VectorFile(v.file + ".bin");
        // Compares up to the end-of-message record, since what may follow it in a file is not part
        // of the record.
        EXPECT_EQ(v.reencode(bytes), bytes.substr(0, v.messageBytes));
    }
}

TEST(Nrbf, RoundTripsEveryFieldForm) {
    Demo::Shapes in;
    in.items = {{"a", 1, Demo::Position{1, 2, 3}, Demo::Difficulty::Hard},
                {"b", 2, std::nullopt, Demo::Difficulty::Easy}};
    for (int i = 0; i < 5; ++i)
        in.items.push_back({"a", i, std::nullopt, Demo::Difficulty::Normal});
    in.names = {"a", "b", "a"};
    in.ranks = {Demo::Difficulty::Nightmare, Demo::Difficulty::Normal};
    in.array = {{"x", -1, Demo::Position{}, Demo::Difficulty::Easy}};
    in.holes.resize(600);
    in.holes[0] = Demo::Item{"first", 0, std::nullopt, Demo::Difficulty::Easy};
    in.holes[599] = Demo::Item{"last", 0, std::nullopt, Demo::Difficulty::Easy};
    in.sparse = {std::nullopt, "", std::nullopt};
    in.path = {{1, 2}, {3, 4}};
    in.at = {1.5f, -2, 3};
    in.wide = {1, 2, 3, 4};
    in.turn = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);
    in.tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    in.cell = {-7, 9};
    in.on = true;
    in.small = 255;
    in.big = INT64_MIN;
    in.precise = 1.0 / 3;
    in.single = {"solo", 3, Demo::Position{4, 5, 6}, Demo::Difficulty::Hard};

    const std::string bytes = NrbfCodec::Encode(in);
    EXPECT_EQ(NrbfCodec::Decode<Demo::Shapes>(bytes), in);
    // Encoding is a function of the record: the same bytes on every run.
    EXPECT_EQ(NrbfCodec::Encode(NrbfCodec::Decode<Demo::Shapes>(bytes)), bytes);
}

TEST(Nrbf, RecordsWhoseFieldsSitOutsideThemRoundTrip) {
    // The writer learns where a type's fields sit from its first instances; these move every time.
    Demo::Boxes in;
    for (int32_t i = 1; i <= 4; ++i) {
        in.boxes.emplace_back();
        *in.boxes.back().value = i * 11;
    }
    const Demo::Boxes out = NrbfCodec::Decode<Demo::Boxes>(NrbfCodec::Encode(in));
    ASSERT_EQ(out.boxes.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(*out.boxes[i].value, *in.boxes[i].value);
}

TEST(Nrbf, ManyRecordsOfOneTypeRoundTrip) {
    // The first instances are reflected, the rest written from where their fields sit: both must agree.
    Demo::SettingsLog in;
    for (int32_t i = 0; i < 6; ++i) {
        Demo::Settings& s = in.entries.emplace_back();
        s.quality = -i;
        s.volume = 0.25f * static_cast<float>(i);
        s.sensitivity = 1.0 / (i + 3);
        s.fullscreen = i % 2 == 1;
        s.vsync = i % 3 == 0;
        s.seed = INT64_MIN + i;
        s.brightness = static_cast<uint8_t>(250 + i % 6);
        s.difficulty = static_cast<Demo::Difficulty>(i % 4);
        s.language = i % 2 ? "en" : "fr-" + std::to_string(i); // repeated and new texts
        if (i % 3) s.profile = "p";
    }
    const std::string bytes = NrbfCodec::Encode(in);
    EXPECT_EQ(NrbfCodec::Decode<Demo::SettingsLog>(bytes), in);
    EXPECT_EQ(NrbfCodec::Encode(NrbfCodec::Decode<Demo::SettingsLog>(bytes)), bytes);
}

TEST(Nrbf, EmptyListsShareOneBackingArray) {
    // A new list of the platform refers to one shared empty array; two empty lists of one type refer to one object.
    Demo::Shapes empty;
    const std::string bytes = NrbfCodec::Encode(empty);
    size_t arrays = 0;
    for (size_t i = 0; i + 10 <= bytes.size(); ++i) {
        if (bytes[i] == 0x0f && bytes.compare(i + 5, 5, std::string("\0\0\0\0\x0b", 5)) == 0)
            ++arrays; // length 0, Single
    }
    EXPECT_EQ(arrays, 1u);
    EXPECT_EQ(NrbfCodec::Decode<Demo::Shapes>(bytes), empty);
}

TEST(Nrbf, RefusesEveryTruncation) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.file);
        const std::string bytes = VectorFile(v.file + ".bin");
        // The longest cut still lacks the end-of-message record, so even a message whose values
        // are complete must be refused.
        for (size_t n = 0; n < v.messageBytes; ++n) {
            EXPECT_THROW(v.decodeToJson(std::string_view(bytes).substr(0, n)), NrbfError) << "first " << n << " bytes";
        }
        EXPECT_NO_THROW(v.decodeToJson(std::string_view(bytes).substr(0, v.messageBytes)));
    }
}

// A vector with some bytes replaced, and what the error must say.
struct Patch {
    const char* label;
    const char* file;
    // Position in the .bin file. The new bytes overwrite as many old ones, so what follows keeps
    // its place.
    size_t offset;
    std::string bytes;
    const char* says;
};

// Copies the number as it lies in memory, which gives little-endian order on a little-endian host.
// The length argument keeps zero bytes, and negative numbers go in as two's complement, -1 as
// 0xFFFFFFFF.
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(Nrbf, RefusesHostileLengthsAndValues) {
    const Patch patches[] = {
        {"array length 2^31-1", "inventory-arrays", 173, Le32(0x7FFFFFFF), "longer than the bytes left"},
        {"array length 2^31", "inventory-arrays", 173, Le32(0x80000000), "negative"},
        {"string array length 2^31-1", "inventory-arrays", 225, Le32(0x7FFFFFFF), "cannot stand for a member value"},
        {"member count 2^31-1", "settings-primitives", 105, Le32(0x7FFFFFFF), "more than the bytes left"},
        {"text length 2^31 in 5 bytes", "settings-primitives", 22, "\x80\x80\x80\x80\x08", "does not fit 31 bits"},
        {"text length 2^31-1", "settings-primitives", 22, "\xFF\xFF\xFF\xFF\x07", "ends inside"},
        {"text length in 6 bytes", "settings-primitives", 22, "\x80\x80\x80\x80\x80\x01", "does not fit 31 bits"},
        {"nulls overrunning their array", "inventory-arrays", 241, "\xFF", "overrun"},
        {"list size beyond its items", "player-nested-list", 641, Le32(9), "in an array of 8"},
        {"negative list size", "player-nested-list", 641, Le32(0xFFFFFFFF), "list of -1"},
        {"boolean of value 2", "settings-primitives", 254, "\x02", "boolean of value 2"},
        {"reference to nothing", "player-nested-list", 385, Le32(77), "object 77"},
        {"object that holds itself", "player-nested-list", 385, Le32(1), "contains itself"},
        {"unknown record type", "settings-primitives", 320, "\x20", "unknown record type 32"},
        {"method call record", "settings-primitives", 320, "\x15", "MethodCall"},
        {"class of another name", "player-nested-list", 406, "Demo.Pos1tion", "'Demo.Pos1tion'"},
        {"member of another name", "settings-primitives", 0x6e, "qualitx", "'qualitx'"},
        {"member of another type", "settings-primitives", 0xcf, "\x0b", "declared Primitive(System.Single)"},
        {"class of another library", "settings-primitives", 0x20, "W", "from library"},
        {"version 2.0", "settings-primitives", 9, Le32(2), "version 2.0"},
        {"ClassWithMembers without types", "settings-primitives", 86, "\x03", "not supported"},
        {"ClassWithId before its class", "player-nested-list", 456, Le32(99), "has not been declared"},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.label);
        std::string bytes = VectorFile(std::string(p.file) + ".bin");
        bytes.replace(p.offset, p.bytes.size(), p.bytes);
        const Vector& v =
            *std::find_if(Vectors().begin(), Vectors().end(), [&](const Vector& x) { return x.file == p.file; });
        EXPECT_THAT(Message([&] { v.decodeToJson(bytes); }), HasSubstr(p.says));
    }
}

// The vector's Demo.Settings class written again with its members as a table, so cases can reorder,
// drop, add and retype them: each member's name, binary type, type information and value bytes.
struct SettingsMember {
    std::string name;
    std::string binary;
    std::string info;
    std::string value;
};

std::vector<SettingsMember> SettingsMembers() {
    const std::string v = VectorFile("settings-primitives.bin");
    const std::string lib = Le32(2);
    const std::string primitive(1, '\0');
    return {
        {"quality", primitive, "\x08", v.substr(238, 4)},
        {"volume", primitive, "\x0b", v.substr(242, 4)},
        {"sensitivity", primitive, "\x06", v.substr(246, 8)},
        {"fullscreen", primitive, "\x01", v.substr(254, 1)},
        {"vsync", primitive, "\x01", v.substr(255, 1)},
        {"seed", primitive, "\x09", v.substr(256, 8)},
        {"brightness", primitive, "\x02", v.substr(264, 1)},
        {"difficulty", "\x04",
         "\x0f"
         "Demo.Difficulty" +
             lib,
         v.substr(265, 43)}, // the enum, inline
        {"language", "\x01", "", v.substr(308, 11)},
        {"profile", "\x01", "", v.substr(319, 1)},
    };
}

std::string SettingsFile(const std::vector<SettingsMember>& members) {
    std::string out = VectorFile("settings-primitives.bin").substr(0, 86); // the header and the library
    out += "\x05" + Le32(1) +
           "\x0d"
           "Demo.Settings" +
           Le32(static_cast<uint32_t>(members.size()));
    for (const SettingsMember& m : members)
        out += static_cast<char>(m.name.size()) + m.name;
    for (const SettingsMember& m : members)
        out += m.binary;
    for (const SettingsMember& m : members)
        out += m.info;
    out += Le32(2);
    for (const SettingsMember& m : members)
        out += m.value;
    return out + "\x0b";
}

TEST(Nrbf, MatchesMembersByName) {
    const auto expected = NrbfCodec::Decode<Demo::Settings>(VectorFile("settings-primitives.bin"), VectorLibrary);
    ASSERT_EQ(SettingsFile(SettingsMembers()), VectorFile("settings-primitives.bin")) << "the table is the vector";
    std::vector<SettingsMember> reversed = SettingsMembers();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(NrbfCodec::Decode<Demo::Settings>(SettingsFile(reversed), VectorLibrary), expected);
    std::vector<SettingsMember> rotated = SettingsMembers();
    std::rotate(rotated.begin(), rotated.begin() + 7, rotated.end());
    EXPECT_EQ(NrbfCodec::Decode<Demo::Settings>(SettingsFile(rotated), VectorLibrary), expected);

    // A class of value members in another order: the vector's positions with x and z swapped by name.
    std::string player = VectorFile("player-nested-list.bin");
    player[424] = 'z';
    player[428] = 'x';
    const auto p = NrbfCodec::Decode<Demo::PlayerData>(player, VectorLibrary);
    EXPECT_EQ(*p.position, (Demo::Position{1000, -2.25f, 1.5f}));
    EXPECT_EQ(*p.checkpoint, (Demo::Position{-30, 20.5f, 10})) << "a ClassWithId takes the order of its class";

    // A list's members in another order: its size before its items.
    Demo::PlayerData list;
    list.unlocked = {4, 5, 6};
    std::string bytes = NrbfCodec::Encode(list);
    const std::string names = "\x06_items\x05_size\x08_version";
    const size_t at = bytes.find(names);
    ASSERT_NE(at, std::string::npos);
    const size_t values = at + names.size() + 6; // after three binary types and three primitive types
    const std::string items = bytes.substr(values, 5), size = bytes.substr(values + 5, 4);
    bytes.replace(at, names.size(), "\x05_size\x06_items\x08_version");
    bytes.replace(at + names.size(), 3, std::string("\0\x07\0", 3));
    bytes.replace(values, 9, size + items);
    EXPECT_EQ(NrbfCodec::Decode<Demo::PlayerData>(bytes).unlocked, list.unlocked);
}

TEST(Nrbf, RefusesUnknownMissingAndMistypedMembers) {
    struct Case {
        const char* label;
        std::function<void(std::vector<SettingsMember>&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"an unknown member",
         [](auto& m) {
             m.push_back({"bonus", std::string(1, '\0'), "\x08", Le32(1)});
         },
         "class 'Demo.Settings' has a member 'bonus', which the record has no field for"},
        {"a member of another name", [](auto& m) { m[6].name = "brightnes"; }, "member 'brightnes'"},
        {"a missing member", [](auto& m) { m.erase(m.begin() + 2); },
         "class 'Demo.Settings' has no member 'sensitivity'"},
        {"a member twice", [](auto& m) { m[1] = m[0]; }, "class 'Demo.Settings' has member 'quality' twice"},
        {"a primitive of another type", [](auto& m) { m[1].info = "\x08"; },
         "member 'volume' of class 'Demo.Settings' is declared Primitive(System.Int32), expected "
         "Primitive(System.Single)"},
        {"a text where a number was",
         [](auto& m) {
             m[0].binary = "\x01";
             m[0].info = "";
             m[0].value = "\x0a";
         },
         "member 'quality' of class 'Demo.Settings' is declared String, expected Primitive(System.Int32)"},
        {"a class of another name",
         [](auto& m) {
             m[7].info = "\x0f"
                         "Demo.Diffic0lty" +
                         Le32(2);
         },
         "member 'difficulty' of class 'Demo.Settings' is declared Class('Demo.Diffic0lty')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<SettingsMember> members = SettingsMembers();
        c.change(members);
        EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Settings>(SettingsFile(members), VectorLibrary); }),
                    HasSubstr(c.says));
    }
}

TEST(Nrbf, NullArraysAndListsAreEmptyOptionals) {
    // What the platform writes for a record whose arrays and list were never assigned: each member declared
    // with its type as usual, its value one ObjectNull record.
    const std::string lib(NrbfCodec::DefaultLibrary());
    const std::string listOfInt = "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
                                  "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
    const std::string nulls = VectorFile("settings-primitives.bin").substr(0, 17) + "\x0c" + Le32(2) +
                              static_cast<char>(lib.size()) + lib + "\x05" + Le32(1) +
                              "\x0c"
                              "Demo.Loadout" +
                              Le32(5) +
                              "\x03ids"
                              "\x08unlocked"
                              "\x05names"
                              "\x05spots"
                              "\x05level" +
                              "\x07\x03\x06\x04" + std::string(1, '\0') + "\x08" + static_cast<char>(listOfInt.size()) +
                              listOfInt +
                              "\x0f"
                              "Demo.Position[]" +
                              Le32(2) + "\x08" + Le32(2) + "\x0a\x0a\x0a\x0a" + Le32(7) + "\x0b";
    const auto none = NrbfCodec::Decode<Demo::Loadout>(nulls);
    EXPECT_FALSE(none.ids || none.unlocked || none.names || none.spots);
    EXPECT_EQ(none.level, 7);
    EXPECT_EQ(NrbfCodec::Encode(none), nulls);

    // Present, even when empty, they are arrays and lists as ever.
    Demo::Loadout some;
    some.ids.emplace();
    some.unlocked = Engine::List<int32_t>{1, 2};
    some.names = std::vector<std::string>{"a", "a"};
    some.spots = std::vector<Demo::Position>{{1, 2, 3}};
    EXPECT_EQ(NrbfCodec::Decode<Demo::Loadout>(NrbfCodec::Encode(some)), some);
    EXPECT_EQ(RecordJson::Read<Demo::Loadout>(RecordJson::Write(some)), some);
    EXPECT_EQ(RecordJson::Write(none), R"({"ids":null,"unlocked":null,"names":null,"spots":null,"level":7})");

    // A field that is not optional still takes no null.
    std::string inventory = VectorFile("inventory-arrays.bin");
    inventory.replace(148, 5, "\x0a");
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Inventory>(inventory, VectorLibrary); }),
                HasSubstr("member 'itemIds' is null, and its field cannot be"));
}

TEST(Nrbf, RecordsNameTheirLibrary) {
    const std::string bytes = NrbfCodec::Encode(Demo::Elsewhere{{1, 2, 3}});
    EXPECT_NE(bytes.find(std::string(Demo::Elsewhere::NrbfLibrary)), std::string::npos);
    EXPECT_EQ(bytes.find("Woodline"), std::string::npos);
    EXPECT_EQ(NrbfCodec::Decode<Demo::Elsewhere>(bytes).at, (Demo::Position{1, 2, 3}));
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Elsewhere>(bytes, NrbfCodec::DefaultLibrary()); }),
                HasSubstr("from library 'Elsewhere, Version=1.2.0.0"));
    // Told another library, the codec writes and reads that one.
    const std::string other = NrbfCodec::Encode(Demo::Elsewhere{}, VectorLibrary);
    EXPECT_NE(other.find(std::string(VectorLibrary)), std::string::npos);
    EXPECT_NO_THROW(NrbfCodec::Decode<Demo::Elsewhere>(other, VectorLibrary));
}

TEST(Nrbf, RefusesClassesItWasNotAskedFor) {
    const std::string settings = VectorFile("settings-primitives.bin");
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::PlayerData>(settings, VectorLibrary); }),
                HasSubstr("is of class 'Demo.Settings', expected 'Demo.PlayerData'"));
    // Our own library name is not the vectors'.
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Settings>(settings); }), HasSubstr("from library 'NrbfPeer"));

    // An object the record has no place for is refused, not skipped.
    std::string extra = settings.substr(0, 320) + "\x06" + Le32(9) + "\x03" + "odd" + "\x0b";
    // The bytes up to 320 leave out the end record. A text object with id 9 is put in its place,
    // then a new end record, so the message is well formed and the stray object is its one flaw.
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Settings>(extra, VectorLibrary); }),
                HasSubstr("object 9 is not part of the record"));
}

TEST(Nrbf, RefusesNestingTenThousandDeep) {
    // By references: a tree 10,000 levels deep, which the writer lays out flat.
    Demo::Node root;
    Demo::Node* at = &root;
    for (int i = 0; i < 10000; ++i) {
        at->children.resize(1);
        at = &at->children[0];
    }
    const std::string byReference = NrbfCodec::Encode(root);
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Node>(byReference); }), HasSubstr("nest deeper than 64"));

    // Inline: each class record holds the next in its member's place.
    std::string inlined = byReference.substr(0, 17); // the header
    const std::string lib(NrbfCodec::DefaultLibrary());
    inlined += "\x0c" + Le32(2) + static_cast<char>(lib.size()) + lib;
    const std::string cls = "Demo.Node";
    inlined += "\x05" + Le32(1) + static_cast<char>(cls.size()) + cls + Le32(1) + "\x04next" + "\x04" +
               static_cast<char>(cls.size()) + cls + Le32(2) + Le32(2);
    for (int i = 0; i < 10000; ++i)
        inlined += "\x01" + Le32(static_cast<uint32_t>(-(i + 3))) + Le32(1);
    inlined += "\x0a\x0b";
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Node>(inlined); }), HasSubstr("records nest deeper than 64"));
}

TEST(Nrbf, SharedObjectsCannotBlowUp) {
    // Each level's two children are one object: 2^25 nodes from a few hundred bytes.
    std::string bytes = VectorFile("settings-primitives.bin").substr(0, 17);
    const std::string lib(NrbfCodec::DefaultLibrary());
    bytes += "\x0c" + Le32(100000) + static_cast<char>(lib.size()) + lib;
    const std::string cls = "Demo.Node";
    const std::string arrayOfNodes = "Demo.Node[]";
    auto array = [&](int32_t id, int32_t length) {
        return "\x07" + Le32(id) + std::string("\x00", 1) + Le32(1) + Le32(length) + "\x04" +
               static_cast<char>(cls.size()) + cls + Le32(100000);
    };
    int32_t id = 1;
    for (int level = 0; level < 25; ++level, id += 2) {
        if (level == 0) {
            bytes += "\x05" + Le32(id) + static_cast<char>(cls.size()) + cls + Le32(2) + "\x05value" + "\x08" +
                     "children" + std::string("\x00\x04\x08", 3) + static_cast<char>(arrayOfNodes.size()) +
                     arrayOfNodes + Le32(100000) + Le32(100000);
        } else {
            bytes += "\x01" + Le32(id) + Le32(1);
        }
        bytes += Le32(0) + "\x09" + Le32(id + 1);
        bytes += array(id + 1, 2) + "\x09" + Le32(id + 2) + "\x09" + Le32(id + 2); // the next node twice
    }
    bytes += "\x01" + Le32(id) + Le32(1) + Le32(0) + "\x09" + Le32(id + 1) + array(id + 1, 0) + "\x0b";
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Node>(bytes); }), HasSubstr("would expand"));
}

TEST(Nrbf, ReadsWhateverItWrites) {
    // Equal texts are one object and runs of nulls one record, so a file can stand for far more than its
    // bytes; what the writer writes stays within what the reader takes from that many bytes.
    struct Case {
        const char* label;
        std::function<void(Demo::Shapes&)> fill;
    };
    const Case cases[] = {
        {"one long text many times", [](Demo::Shapes& s) { s.names.assign(50000, std::string(2000, 't')); }},
        {"two long texts in turn",
         [](Demo::Shapes& s) {
             for (int i = 0; i < 40000; ++i)
                 s.names.push_back(std::string(3000, i % 2 ? 'a' : 'b'));
         }},
        {"a long run of nulls", [](Demo::Shapes& s) { s.sparse.resize(3000000); }},
        {"runs of nulls between texts",
         [](Demo::Shapes& s) {
             for (int i = 0; i < 100; ++i) {
                 s.sparse.emplace_back("x");
                 s.sparse.resize(s.sparse.size() + 20000);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Demo::Shapes in;
        c.fill(in);
        const std::string bytes = NrbfCodec::Encode(in);
        Demo::Shapes out;
        EXPECT_EQ(Message([&] { out = NrbfCodec::Decode<Demo::Shapes>(bytes); }), "(no error)");
        EXPECT_TRUE(out == in);
    }
}

TEST(Nrbf, SharedTextAndRunsOfNullsCannotBlowUp) {
    // A record of one array of texts, its elements after the array's header.
    auto words = [](int32_t length, const std::string& elements) {
        const std::string lib(NrbfCodec::DefaultLibrary());
        return VectorFile("settings-primitives.bin").substr(0, 17) + "\x0c" + Le32(2) + static_cast<char>(lib.size()) +
               lib + "\x05" + Le32(1) + "\x0a" + "Demo.Words" + Le32(1) + "\x05" + "words" + "\x06" + Le32(2) + "\x09" +
               Le32(3) + "\x11" + Le32(3) + Le32(length) + elements + "\x0b";
    };
    // A megabyte of text that a million elements refer to: a terabyte from five megabytes.
    std::string shared = "\x06" + Le32(4) + "\x80\x80\x40" + std::string(size_t{1} << 20, 'x');
    for (int i = 1; i < 1000000; ++i)
        shared += "\x09" + Le32(4);
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Words>(words(1000000, shared)); }),
                HasSubstr("bytes of text; refusing it"));
    // Two billion nulls in five bytes.
    EXPECT_THAT(Message([&] { NrbfCodec::Decode<Demo::Words>(words(0x7FFFFFFF, "\x0e" + Le32(0x7FFFFFFF))); }),
                HasSubstr("values; refusing it"));
    // Both within bounds read.
    EXPECT_EQ(NrbfCodec::Decode<Demo::Words>(words(3, "\x0d\x02\x06" + Le32(4) + "\x01z")).words,
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, "z"}));
}

namespace {
// Its number field could be encoded; what must stop it is the lack of a class name to write.
struct Anonymous {
    int32_t x = 0;
    void Reflect(Fields& f) { f("x", x); }
};
} // namespace

} // namespace
} // namespace Engine

namespace Demo {
// Sits in Demo like the other records, so the refusal concerns its field and not a missing class
// name.
struct WithReference {
    Engine::Ref<Engine::Transform> target;
    void Reflect(Engine::Fields& f) { f("target", target); }
};
// A number is stored in place as a plain value, which leaves no way to write that there is none;
// text and records can be null.
struct WithOptionalNumber {
    std::optional<int32_t> maybe;
    void Reflect(Engine::Fields& f) { f("maybe", maybe); }
};
} // namespace Demo

namespace Engine {
namespace {

TEST(Nrbf, RefusesRecordsTheFormatCannotHold) {
    EXPECT_THAT(Message([] { NrbfCodec::Encode(Demo::WithReference{}); }), HasSubstr("scene object"));
    EXPECT_THAT(
        Message([] { NrbfCodec::Encode(Demo::WithOptionalNumber{}); }),
        HasSubstr("only text, records, arrays and lists can be null in MS-NRBF; this optional holds an integer"));
    EXPECT_THAT(Message([] { NrbfCodec::Encode(Anonymous{}); }), HasSubstr("no class name"));
    Demo::TextRecord bad;
    bad.text = "\xff";
    EXPECT_THAT(Message([&] { NrbfCodec::Encode(bad); }), HasSubstr("not valid UTF-8"));
    EXPECT_THAT(Message([&] { NrbfCodec::Encode(Demo::Position{}, "\xff"); }), HasSubstr("library name"));
}

} // namespace
} // namespace Engine
