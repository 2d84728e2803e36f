#include "platform/serialization/RecordJson.h"

#include <gmock/gmock.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/serialization/ShapeRecords.h"
#include "tests/serialization/TestFiles.h"
#include "tests/serialization/VectorRecords.h"

namespace Engine {
namespace {

using ::testing::HasSubstr;

// A run that throws nothing gives "(no error)", so a check for a fault's text fails with that in
// its output instead of passing unnoticed. Only RecordJsonError is caught; another exception type
// leaves the function and fails the test by itself.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const RecordJsonError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(RecordJson, WritesOneObjectInDeclarationOrder) {
    // The vector's values, written as the reference writes them: no spaces, no line breaks, floats shortest.
    const auto settings = RecordJson::Read<Demo::Settings>(VectorFile("settings-primitives.json"));
    std::string expected = VectorFile("settings-primitives.json");
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    EXPECT_EQ(RecordJson::Write(settings), expected);
}

TEST(RecordJson, WritesRealsInTheirShortestForm) {
    // Multiples of 2^-10 are written from their exact decimals, the rest by to_chars: either way the
    // text must be to_chars's, about the edges of the fixed form and of each type's digits.
    auto shortest = [](auto r) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, r).ptr);
    };
    std::vector<double> values = {0.001, 0.0009765625,     0.001953125, 0.0625,     0.5,       1,   10000, 20000,
                                  99999, 99999.9990234375, 100000,      12345.6789, 1234.5678, 0.1, 3.25,  1e-5};
    for (int i = 1; i < 4000; ++i) {
        values.push_back(i / 1024.0);
        values.push_back(i * 25.0009765625);
        values.push_back(99999 - i / 512.0);
    }
    for (const double v : values) {
        for (const double r : {v, -v}) {
            Demo::Settings s;
            s.volume = static_cast<float>(r);
            s.sensitivity = r;
            const std::string text = RecordJson::Write(s);
            SCOPED_TRACE(text);
            EXPECT_THAT(text, HasSubstr("\"volume\":" + shortest(s.volume) + ","));
            EXPECT_THAT(text, HasSubstr("\"sensitivity\":" + shortest(s.sensitivity) + ","));
        }
    }
}

TEST(RecordJson, RoundTripsEveryFieldForm) {
    Demo::Shapes in;
    // The name mixes a quote, a backslash and a line feed, which JSON allows in a string only as
    // escapes, with a character outside ASCII.
    in.items = {{"a\"\\\n\u00e9", 1, Demo::Position{1, 2, 3}, Demo::Difficulty::Hard}};
    in.names = {"x", ""};
    in.ranks = {Demo::Difficulty::Nightmare};
    // An absent item sits beside one made of defaults. The two must stay apart, so null may not
    // read back as an empty record, nor the reverse.
    in.holes = {std::nullopt, Demo::Item{}};
    in.sparse = {std::nullopt, "s"};
    in.path = {{0.1f, 1e-30f}};
    in.at = {1.5f, -2, 3e38f};
    in.turn = glm::quat(0.5f, 0.5f, -0.5f, 0.5f);
    in.tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    in.cell = {-7, 9};
    // The ends of the integer fields' ranges. INT64_MIN has no positive counterpart in int64_t, so
    // digits read as a positive int64_t and negated afterwards would overflow.
    in.small = 255;
    in.big = INT64_MIN;
    in.precise = -0.0;
    // 1e-45f rounds to the smallest float above zero, and 16777216 is 2^24, past which a float no
    // longer holds every whole number.
    in.wide = {-0.0f, 1e-45f, 16777216, -1e38f};
    const std::string text = RecordJson::Write(in);
    // The line feed inside the item's name must have been written as an escape, so no raw one may
    // be left in the text.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto out = RecordJson::Read<Demo::Shapes>(text);
    EXPECT_EQ(out, in);
    // Equality treats -0.0 and 0.0 as the same, so the comparison above cannot notice a lost sign.
    EXPECT_TRUE(std::signbit(out.precise) && std::signbit(out.wide.x)) << "negative zeros keep their sign";
}

TEST(RecordJson, MissingMembersKeepTheirDefaults) {
    const auto s = RecordJson::Read<Demo::Settings>(R"( {"quality": 3} )");
    EXPECT_EQ(s.quality, 3);
    EXPECT_EQ(s.language, "");
    EXPECT_FALSE(s.profile);
}

TEST(RecordJson, LaterInstancesOfATypeFillTheirOwnFields) {
    // Where a type's fields sit is learnt from its first two instances; the rest use the offsets, in any
    // member order, with members left out, and with their faults still named by path.
    const auto s = RecordJson::Read<Demo::Shapes>(R"({"items": [{"name": "a", "count": 1}, {"name": "b", "count": 2},
        {"count": 3, "where": {"z": 3, "x": 1}, "name": "c"}, {"rank": 2}, {"where": {"y": -1}, "count": 5}]})");
    // The third element gives z before x and leaves out y, so its position is {1, 0, 3}. The
    // fourth holds only rank 2, which is Hard because Easy counts as 0.
    const std::vector<Demo::Item> expected = {{"a", 1, std::nullopt, Demo::Difficulty::Easy},
                                              {"b", 2, std::nullopt, Demo::Difficulty::Easy},
                                              {"c", 3, Demo::Position{1, 0, 3}, Demo::Difficulty::Easy},
                                              {"", 0, std::nullopt, Demo::Difficulty::Hard},
                                              {"", 5, Demo::Position{0, -1, 0}, Demo::Difficulty::Easy}};
    EXPECT_EQ(std::vector<Demo::Item>(s.items.begin(), s.items.end()), expected);
    // Three empty items come first, so the faulty one has index 3 and lies beyond the two
    // instances from which the offsets are learnt.
    EXPECT_THAT(Message([] { RecordJson::Read<Demo::Shapes>(R"({"items": [{}, {}, {}, {"count": 1, "count": 2}]})"); }),
                HasSubstr("field /items/3/count: the member appears twice"));
    EXPECT_THAT(
        Message([] { RecordJson::Read<Demo::Shapes>(R"({"items": [{}, {}, {}, {"cout": 1}]})"); }),
        HasSubstr("field /items/3/cout: the record has no such field; its fields are: name, count, where, rank"));

    // Fields that live outside their instance move every time, so their type is reflected every time.
    Demo::Boxes in;
    // Four boxes, two more than it takes to learn offsets, with the distinct values 11, 22, 33 and
    // 44. A value stored through another box's address would therefore show up as a mismatch.
    for (int32_t i = 1; i <= 4; ++i) {
        in.boxes.emplace_back();
        *in.boxes.back().value = i * 11;
    }
    const auto out = RecordJson::Read<Demo::Boxes>(RecordJson::Write(in));
    ASSERT_EQ(out.boxes.size(), 4u);
    // The numbers are compared through the pointers, because comparing the shared pointers
    // themselves would compare addresses, which differ between the two sets of boxes.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(*out.boxes[i].value, *in.boxes[i].value);
}

TEST(RecordJson, RefusesTextThatDoesNotFitTheRecord) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "empty"},
        {"[1, 2]", "not a JSON object"},
        {"{\"quality\": 1,", "not valid JSON at byte"},
        {"{\"quality\": 1} trailing", "not valid JSON at byte"},
        {"{\"quality\": \"high\"}", "field /quality: expected an integer, got a string"},
        {"{\"quality\": 1.5}", "field /quality: expected an integer, got a number with a fraction"},
        {"{\"quality\": 2147483648}", "field /quality: the integer is out of range"},
        {"{\"brightness\": 256}", "field /brightness: the integer is out of range"},
        {"{\"volume\": 1e39}", "field /volume: the number is out of a float's range"},
        {"{\"volume\": \"loud\"}", "field /volume: expected a number, got a string"},
        {"{\"fullscreen\": 1}", "field /fullscreen: expected a boolean, got an integer"},
        {"{\"language\": null}", "field /language: expected a string, got null"},
        {"{\"qualty\": 1}", "field /qualty: the record has no such field; its fields are: quality, volume"},
        {"{\"quality\": 1, \"quality\": 2}", "field /quality: the member appears twice"},
        {"{\"profile\": 7}", "field /profile: expected a string or null, got an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT(Message([&] { RecordJson::Read<Demo::Settings>(c.text); }), HasSubstr(c.says));
    }
    EXPECT_THAT(Message([] { RecordJson::Read<Demo::PlayerData>(R"({"checkpoint": {"x": 1, "w": 2}})"); }),
                HasSubstr("field /checkpoint/w: the record has no such field"));
    EXPECT_THAT(Message([] { RecordJson::Read<Demo::Inventory>(R"({"tags": ["a", 3]})"); }),
                HasSubstr("field /tags/1: expected a string or null, got an integer"));
    EXPECT_THAT(Message([] { RecordJson::Read<Demo::Shapes>(R"({"at": [1, 2]})"); }),
                HasSubstr("field /at: expected an array of 3 numbers, got 2"));
}

TEST(RecordJson, FloatsTakeEveryNumberThatRoundsToAFiniteFloat) {
    // Rounded once, to the nearest float: through a double first, the numbers marked "twice" would land
    // on the midpoint above the largest float and round again, to infinity.
    constexpr float Max = std::numeric_limits<float>::max();
    constexpr float Tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* number;
        std::optional<float> want; // none: refused
    };
    const Case cases[] = {
        {"3.4028235e+38", Max}, // the largest float as it is written
        {"-3.4028235e+38", -Max},
        {"3.4028234663852886e38", Max},
        {"340282356779733661637539395458142568447", Max},          // twice; one below the midpoint
        {"3.4028235677973366e38", Max},                            // twice
        {"-3.4028235677973366e38", -Max},                          // twice
        {"340282356779733661637539395458142568448", std::nullopt}, // the midpoint: to even, infinity
        {"3.5e38", std::nullopt},
        {"-1e39", std::nullopt},
        {"1e-45", Tiny},
        {"1.401298464324817e-45", Tiny},
        {"8e-46", Tiny},
        {"-1e-45", -Tiny},
        {"1e-50", 0.0f},                                 // rounds to zero, which is a float
        {"7.0064923216240853e-46", 0.0f},                // just below the midpoint above zero
        {"7.0064923216240854e-46", Tiny},                // twice; just above it
        {"16777217", 16777216.0f},                       // a tie: to even
        {"1152921573326323713", 1152921642045800448.0f}, // 2^60 + 2^36 + 1: twice would give 2^60
        {"18446744073709551615", 18446744073709551616.0f},
        {"0.8", 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string field = std::string("{\"volume\": ") + c.number + "}";
        const std::string component = std::string("{\"at\": [0, ") + c.number + ", 0]}";
        if (!c.want) {
            EXPECT_THAT(Message([&] { RecordJson::Read<Demo::Settings>(field); }),
                        HasSubstr("field /volume: the number is out of a float's range"));
            EXPECT_THAT(Message([&] { RecordJson::Read<Demo::Shapes>(component); }),
                        HasSubstr("field /at/1: the number is out of a float's range"));
            continue;
        }
        const float got = RecordJson::Read<Demo::Settings>(field).volume;
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(*c.want)) << got;
        EXPECT_EQ(RecordJson::Read<Demo::Shapes>(component).at.y, *c.want);
    }
    // What the writer writes for the extremes reads back as them.
    Demo::Shapes in;
    in.at = {Max, -Max, Tiny};
    in.path = {{-Tiny, 1}};
    EXPECT_EQ(RecordJson::Read<Demo::Shapes>(RecordJson::Write(in)), in);
}

TEST(RecordJson, ReadsStrictJsonAsAJsonLibraryDoes) {
    // Accepted texts decode to what the library decodes; refused ones the library refuses too.
    const char* texts[] = {
        R"({"text": "a\u00e9\ud83d\ude00\n\/\\\"\t\b\f\r", "longText": "\u0000x"})",
        "{\"text\": \"\xc3\xa9\xf0\x9f\x98\x80\"}",
        " {\n\t\"text\" : \"x\" ,\r\n \"empty\":\"\"} ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto j = nlohmann::json::parse(text);
        const auto r = RecordJson::Read<Demo::TextRecord>(text);
        EXPECT_EQ(r.text, j.value("text", std::string()));
        EXPECT_EQ(r.longText, j.value("longText", std::string()));
        EXPECT_TRUE(RecordJson::IsJson(text));
    }
    const char* numbers[] = {"-9223372036854775808", "-9223372036854775809", "9223372036854775807",
                             "18446744073709551615", "18446744073709551616", "123456789012345678901234567890", "1e-400",
                             "4.9e-324", "1.7976931348623157e308", "-0.0", "2.5E+3", "0", "-0",
                             // Around where a decimal stops being one exact operation on doubles.
                             "9007199254740992.5", "900719925474099.3", "9007199254740993e-1", "1e22", "1e23", "3e-22",
                             "1e-23", "0.0000000000000000000001", "1234567890123456789e-3", "12345678901234567891e-3",
                             "0.30000000000000004", "1.00000000000000011102230246251565404236316680908203125",
                             "7309.269000000001", "-617.5", "4.94e+2"};
    std::vector<std::string> all(std::begin(numbers), std::end(numbers));
    // Doubles of every magnitude, written as shortest-form writers and as fixed-digit writers write them.
    uint64_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double d;
        const uint64_t fraction = (state >> 12) & ((uint64_t{1} << 52) - 1);
        const uint64_t bits = uint64_t(i % 2) << 63 | uint64_t(1023 - 40 + i % 80) << 52 | fraction; // +-2^-40..2^40
        std::memcpy(&d, &bits, sizeof d);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, i % 3 == 0 ? "%.17g" : i % 3 == 1 ? "%.6g" : "%.3f", d);
        all.emplace_back(buffer);
    }
    for (const std::string& n : all) {
        SCOPED_TRACE(n);
        // Near the end of the text and with more than 64 bytes after it: the scanner takes numbers
        // sixteen bytes at a time, and strings and numbers from windows of 64 bytes, where there are.
        for (const std::string& after :
             {std::string(), std::string(",\"language\":\"") + std::string(80, 'x') + "\""}) {
            const std::string text = "{\"sensitivity\": " + n + after + "}";
            const double want = nlohmann::json::parse(text)["sensitivity"].get<double>();
            const double got = RecordJson::Read<Demo::Settings>(text).sensitivity;
            EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << got << " vs " << want;
        }
    }
    EXPECT_EQ(RecordJson::Read<Demo::Settings>(R"({"seed": -9223372036854775808})").seed, INT64_MIN);
    EXPECT_THROW(RecordJson::Read<Demo::Settings>(R"({"quality\u0000x": 1})"), RecordJsonError) << "not 'quality'";
    EXPECT_THAT(Message([] { RecordJson::Read<Demo::Settings>(R"({"qualityx": 1})"); }),
                HasSubstr("has no such field"));
    const char* refused[] = {
        R"({"language": "\ud83d"})",
        R"({"language": "\ude00x"})",
        R"({"language": "\ud83d\u0041"})",
        R"({"language": "\x"})",
        R"({"language": "\u12g4"})",
        "{\"language\": \"a\x01\"}",
        "{\"language\": \"\xc3\"}",
        "{\"language\": \"\xed\xa0\x80\"}",
        R"({"language": "abc)",
        R"({"language": "abc\)",
        R"({"language": 'x'})",
        R"({"quality": 01})",
        R"({"quality": 1.})",
        R"({"quality": -})",
        R"({"quality": .5})",
        R"({"quality": 1e})",
        R"({"quality": +1})",
        R"({"quality": 1,})",
        R"({"quality" 1})",
        R"({quality: 1})",
        R"({"quality": tru})",
        R"({"quality": 1}})",
        R"({"quality": 1] )",
        R"({"quality": 1 /* note */})",
        R"({"quality": NaN})",
        R"({"quality": 0x10})",
        R"({"sensitivity": 1e999})",
        R"({"sensitivity": -1e999})",
        R"({"sensitivity": 000.5e1})",
    };
    for (const char* refusedText : refused) {
        // Also with a long member before it, so the fault sits in a window the scanner worked out ahead.
        for (const std::string& before : {std::string("{"), "{\"profile\":\"" + std::string(70, 'p') + "\", "}) {
            const std::string text = before + (refusedText + 1);
            SCOPED_TRACE(text);
            EXPECT_FALSE(nlohmann::json::accept(text)) << "the case itself is wrong";
            EXPECT_THAT(Message([&] { RecordJson::Read<Demo::Settings>(text); }), HasSubstr("not valid JSON at byte"));
            EXPECT_FALSE(RecordJson::IsJson(text));
        }
    }
    // The check alone takes any JSON value, not only an object of fields.
    EXPECT_TRUE(RecordJson::IsJson(R"([1, "two", {"three": null}])"));
    EXPECT_FALSE(RecordJson::IsJson(""));
    EXPECT_THAT(Message([] { RecordJson::Read<Demo::Settings>(R"({"sensitivity": 1e999})"); }),
                HasSubstr("number overflow"));
}

TEST(RecordJson, TextInTheWritersFormReadsAsAnyOtherText) {
    // Text as the writer writes it (no space, every member in declaration order) is read straight into
    // the record; with a space after it, the same text goes through the scanner's events. Both must give
    // the same record, or the same refusal.
    auto text = [](const std::string& quality, const std::string& volume, const std::string& sensitivity,
                   const std::string& seed, const std::string& brightness, const std::string& language) {
        return R"({"quality":)" + quality + R"(,"volume":)" + volume + R"(,"sensitivity":)" + sensitivity +
               R"(,"fullscreen":true,"vsync":false,"seed":)" + seed + R"(,"brightness":)" + brightness +
               R"(,"difficulty":2,"language":)" + language + R"(,"profile":null})";
    };
    const std::string texts[] = {
        text("5", "0.8", "0.1", "81985529216486895", "200", R"("en-GB")"),
        text("-2147483648", "3.4028235e38", "1.7976931348623157e308", "-9223372036854775808", "255",
             R"("\u00e9\n\"\ud83d\ude00")"),
        text("2147483647", "16777217", "18446744073709551615", "9223372036854775807", "0", "\"\xc3\xa9\""),
        text("0", "1.00000005960464477539062500000001", "-0.0", "0", "1", R"("")"),
        text("0", "-0.0", "123456789012345678901234567890", "0", "1", R"("x")"),
        text("0", "1e-50", "1e-400", "0", "1", R"("x")"),
        text("0", "0.30000000000000004", "7309.269000000001", "1700000000000", "1", R"("x")"),
        // 2^53 + 2^29 + 1: rounded to a float at once, not through the double it is nearest to.
        text("0", "9007199791611905", "0", "0", "1", R"("x")"),
        // The plain numbers' edges: digits either side of the dot, a sign on zero, a float's 2^24.
        text("-0", "-0", "-0", "-0", "0", R"("x")"),
        text("0", "0.1234567", "0.12345678", "1234567890123456", "1", R"("x")"),
        text("0", "16777216.5", "1234567890123456.5", "12345678901234567", "1", R"("x")"),
        text("0", "16777217.5", "9007199254740993", "-1234567890123456", "1", R"("x")"),
        text("-2147483647", "1.6777217", "900719925474099.3", "0", "1", R"("x")"),
        text("0", "0.0000001", "-0.0000001", "0", "1", R"("x")"),
        text("-2147483649", "0", "0", "0", "0", R"("x")"),
        text("0", "00.5", "0", "0", "0", R"("x")"),
        text("0", "1.", "0", "0", "0", R"("x")"),
        text("0", "0", "-.5", "0", "0", R"("x")"),
        text("0", "0", "0", "1.0", "0", R"("x")"),
        [&] {
            std::string t = text("0", "0", "0", "0", "0", R"("x")");
            return t.replace(t.find("true"), 4, "tru");
        }(),
        // Refused, by either reader.
        text("2147483648", "0", "0", "0", "0", R"("x")"),
        text("1.5", "0", "0", "0", "0", R"("x")"),
        text("1e2", "0", "0", "0", "0", R"("x")"),
        text("0", "1e39", "0", "0", "0", R"("x")"),
        text("0", "0", "1e999", "0", "0", R"("x")"),
        text("0", "0", "0", "9223372036854775808", "0", R"("x")"),
        text("0", "0", "0", "0", "256", R"("x")"),
        text("0", "0", "0", "0", "-1", R"("x")"),
        text("0", "0", "0", "0", "0", "\"\xc3\""),
        text("0", "0", "0", "0", "0", R"("\x")"),
        text("0", "0", "0", "0", "0", "null"),
        text("01", "0", "0", "0", "0", R"("x")"),
        R"({"quality":1,"quality":2})",
        R"({"quality":1})",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        Demo::Settings straight;
        Demo::Settings spaced;
        const std::string refused = Message([&] { straight = RecordJson::Read<Demo::Settings>(t); });
        EXPECT_EQ(Message([&] { spaced = RecordJson::Read<Demo::Settings>(t + " "); }), refused);
        EXPECT_EQ(straight, spaced);
        EXPECT_EQ(std::bit_cast<uint32_t>(straight.volume), std::bit_cast<uint32_t>(spaced.volume));
        EXPECT_EQ(std::bit_cast<uint64_t>(straight.sensitivity), std::bit_cast<uint64_t>(spaced.sensitivity));
    }
    // Optional records, a list of numbers.
    const std::string player =
        R"({"name":"P","level":3,"health":87.5,"position":{"x":1.5,"y":-2.25,"z":1000},"checkpoint":null,)"
        R"("respawn":{"x":0,"y":0.1,"z":-0.0},"unlocked":[3,1,4,1,5]})";
    EXPECT_EQ(RecordJson::Read<Demo::PlayerData>(player), RecordJson::Read<Demo::PlayerData>(player + " "));
    EXPECT_EQ(RecordJson::Read<Demo::PlayerData>(player).unlocked, (List<int32_t>{3, 1, 4, 1, 5}));
}

TEST(RecordJson, NamesTheByteAndWhyTheTextIsNotJson) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"quality": 01})", "not valid JSON at byte 14: expected ',' or '}' after a member"},
        {R"({"quality": 1.})", "not valid JSON at byte 15: expected a digit after '.'"},
        {R"({"quality": -x})", "not valid JSON at byte 14: expected a digit after '-'"},
        {R"({"quality": 1e+})", "not valid JSON at byte 16: expected a digit in the exponent"},
        {R"({"fullscreen": tru})", "not valid JSON at byte 16: invalid literal"},
        {R"({"quality": 1,})", "not valid JSON at byte 15: expected a member name"},
        {R"({"quality" 1})", "not valid JSON at byte 12: expected ':' after a member name"},
        {R"({"quality": 1}})", "not valid JSON at byte 15: text after the value"},
        {R"({"quality": 1 ])", "not valid JSON at byte 15: expected ',' or '}' after a member"},
        {R"({"quality": 1)", "not valid JSON at byte 14: unexpected end of input"},
        {R"({"language": "abc)", "not valid JSON at byte 18: unexpected end of input inside a string"},
        {"{\"language\": \"a\x01\"}", "not valid JSON at byte 16: a control character inside a string must be escaped"},
        {"{\"language\": \"ab\xc3\"}", "not valid JSON at byte 15: invalid UTF-8 in a string"},
        {R"({"language": "\ud83d"})", "not valid JSON at byte 21: a high surrogate without a low one after it"},
        {R"({"language": "\q"})", "not valid JSON at byte 17: an invalid escape in a string"},
        {R"({"sensitivity": -1e999})", "not valid JSON at byte 17: number overflow"},
        {R"({"language": "x", "quality": 2 3})", "not valid JSON at byte 32: expected ',' or '}' after a member"},
    };
    // The same after a long member: the fault then sits in a window of 64 bytes the scanner worked out ahead.
    const std::string before = "{\"profile\":\"" + std::string(70, 'p') + "\", ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Message([&] { RecordJson::Read<Demo::Settings>(c.text); }), c.message);
        const std::string message = c.message;
        const size_t number = std::string("not valid JSON at byte ").size();
        const size_t colon = message.find(':');
        const std::string moved =
            message.substr(0, number) +
            std::to_string(std::stoul(message.substr(number, colon - number)) + before.size() - 1) +
            message.substr(colon);
        EXPECT_EQ(Message([&] { RecordJson::Read<Demo::Settings>(before + c.text.substr(1)); }), moved);
    }
}

TEST(RecordJson, ReadsLongStringsAsAJsonLibraryDoes) {
    // Strings are scanned a word of eight bytes at a time: each kind of byte that needs care, at each
    // place in and around a word, is accepted or refused as the library does it.
    const std::string specials[] = {
        "\xc3\xa9", "\xe2\x9c\x93", "\xf0\x9f\x98\x80", "\xc3", "\xff", "\xed\xa0\x80", "\x01", "\x1f",
        "\x7f",     "\\n",          "\\u00e9",          "\\",   "\""};
    // Near the end of the text, and with more than 64 bytes after the string (windows of 64 bytes).
    const std::string after = ",\"longText\":\"" + std::string(80, 'y') + "\"";
    for (const std::string& special : specials) {
        for (size_t at = 0; at <= 80; at += at < 17 ? 1 : 7) {
            std::string value(at < 17 ? 17 : 80, 'a');
            value.insert(at, special);
            const std::string text = "{\"text\": \"" + value + "\"" + (at % 2 ? after : "") + "}";
            SCOPED_TRACE(text);
            if (nlohmann::json::accept(text)) {
                EXPECT_EQ(RecordJson::Read<Demo::TextRecord>(text).text,
                          nlohmann::json::parse(text)["text"].get<std::string>());
            } else {
                EXPECT_THAT(Message([&] { RecordJson::Read<Demo::TextRecord>(text); }),
                            HasSubstr("not valid JSON at byte"));
            }
        }
    }
}

TEST(RecordJson, LimitsNesting) {
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "{\"children\":[";
    EXPECT_THAT(Message([&] { RecordJson::Read<Demo::Node>(deep); }), HasSubstr("nested deeper than 64"));
}

TEST(RecordJson, RefusesValuesWithNoJsonForm) {
    Demo::Settings s;
    s.volume = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THAT(Message([&] { RecordJson::Write(s); }), HasSubstr("field /volume: NaN"));
    Demo::TextRecord t;
    // A lead byte that promises one more byte, which never comes. Write must refuse it, since Read
    // would not accept the result.
    t.longText = "\xc3";
    EXPECT_THAT(Message([&] { RecordJson::Write(t); }), HasSubstr("field /longText: the text is not valid UTF-8"));
}

} // namespace
} // namespace Engine
