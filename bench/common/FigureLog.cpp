#include "bench/common/FigureLog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>

namespace Bench {
namespace {

std::string JsonNumber(const std::optional<double>& v) {
    if (!v || !std::isfinite(*v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", *v);
    return buf;
}

// The flat objects ToJson writes: string, number, true, false and null values, no nesting.
struct Value {
    enum class Kind : int32_t { Null, String, Number, Bool } kind = Kind::Null;
    std::string text;
    double number = 0;
};

class FlatObject {
public:
    explicit FlatObject(std::string_view s) : s_(s) {}

    bool Parse(std::map<std::string, Value>& out, std::string& error) {
        Space();
        if (!Eat('{')) return Fail("'{'", error);
        Space();
        if (Eat('}')) return End(error);
        for (;;) {
            std::string key;
            Space();
            if (!String(key)) return Fail("a quoted key", error);
            Space();
            if (!Eat(':')) return Fail("':' after \"" + key + "\"", error);
            Space();
            Value v;
            if (!Scalar(v)) return Fail("a string, number, true, false or null for \"" + key + "\"", error);
            out[key] = std::move(v);
            Space();
            if (Eat('}')) return End(error);
            if (!Eat(',')) return Fail("',' or '}'", error);
        }
    }

private:
    bool End(std::string& error) {
        Space();
        return pos_ == s_.size() || Fail("the end of the line", error);
    }
    bool Fail(const std::string& expected, std::string& error) {
        error = "expected " + expected + " at column " + std::to_string(pos_ + 1);
        return false;
    }
    void Space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool Eat(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool Word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    bool String(std::string& out) {
        if (!Eat('"')) return false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_++];
            if (e == 'u') {
                // Only control characters are written escaped, so one byte is enough.
                if (pos_ + 4 > s_.size()) return false;
                const std::string hex(s_.substr(pos_, 4));
                char* end = nullptr;
                const long code = std::strtol(hex.c_str(), &end, 16);
                if (end != hex.c_str() + 4 || code > 0x7f) return false;
                out += static_cast<char>(code);
                pos_ += 4;
            } else if (e == '"' || e == '\\' || e == '/') {
                out += e;
            } else {
                return false;
            }
        }
        return false;
    }
    bool Scalar(Value& v) {
        if (pos_ < s_.size() && s_[pos_] == '"') {
            v.kind = Value::Kind::String;
            return String(v.text);
        }
        if (Word("null")) return true;
        if (Word("true") || Word("false")) {
            v.kind = Value::Kind::Bool; // read but not used: Met is worked out again from the figures
            return true;
        }
        const std::string rest(s_.substr(pos_, 40));
        char* end = nullptr;
        errno = 0;
        v.number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str() || errno == ERANGE) return false;
        v.kind = Value::Kind::Number;
        pos_ += static_cast<size_t>(end - rest.c_str());
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

} // namespace

bool FigureLog::Append(const std::vector<Figure>& figures) {
    const char* path = std::getenv(PathVariable);
    if (!path || !*path) return true;
    std::ofstream out(path, std::ios::app);
    for (const Figure& f : figures)
        out << ToJson(f) << "\n";
    out.flush();
    if (!out) {
        std::cerr << "cannot append the figures to " << path << " (" << PathVariable << "): " << std::strerror(errno)
                  << "\n";
        return false;
    }
    return true;
}

std::string FigureLog::ToJson(const Figure& f) {
    const auto met = f.Met();
    return "{\"program\":" + FigureLog::Quote(f.program) + ",\"name\":" + FigureLog::Quote(f.name) +
           ",\"value\":" + JsonNumber(f.value) + ",\"unit\":" + FigureLog::Quote(f.unit) +
           ",\"goal\":" + JsonNumber(f.goal) + ",\"bound\":" + FigureLog::Quote(f.BoundText()) +
           ",\"floor_name\":" + FigureLog::Quote(f.floorName) + ",\"floor\":" + JsonNumber(f.floor) +
           ",\"floor_unit\":" + FigureLog::Quote(f.floorUnit) +
           ",\"met\":" + (met ? (*met ? "true" : "false") : "null") + "}";
}

bool FigureLog::FromJson(std::string_view line, Figure& out, std::string& error) {
    std::map<std::string, Value> fields;
    if (!FlatObject(line).Parse(fields, error)) return false;
    auto text = [&](const char* key, std::string& to, bool required) {
        auto it = fields.find(key);
        if (it == fields.end() && !required) return true;
        if (it == fields.end() || it->second.kind != Value::Kind::String) {
            error = std::string("expected a string for \"") + key + "\"";
            return false;
        }
        to = it->second.text;
        return true;
    };
    auto number = [&](const char* key, std::optional<double>& to) {
        auto it = fields.find(key);
        if (it == fields.end() || it->second.kind == Value::Kind::Null) return true;
        if (it->second.kind != Value::Kind::Number) {
            error = std::string("expected a number or null for \"") + key + "\"";
            return false;
        }
        to = it->second.number;
        return true;
    };
    Figure f;
    std::string bound = "<=";
    if (!text("program", f.program, true) || !text("name", f.name, true) || !text("unit", f.unit, false) ||
        !text("bound", bound, false) || !text("floor_name", f.floorName, false) ||
        !text("floor_unit", f.floorUnit, false) || !number("value", f.value) || !number("goal", f.goal) ||
        !number("floor", f.floor))
        return false;
    if (bound != "<=" && bound != ">=") {
        error = "expected \"<=\" or \">=\" for \"bound\", not \"" + bound + "\"";
        return false;
    }
    f.bound = bound == "<=" ? Bound::AtMost : Bound::AtLeast;
    out = std::move(f);
    return true;
}

bool FigureLog::Read(const std::string& path, std::vector<Figure>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Figure f;
        std::string why;
        if (!FromJson(line, f, why)) {
            error = path + ":" + std::to_string(n) + ": " + why;
            return false;
        }
        out.push_back(std::move(f));
    }
    return true;
}

std::string FigureLog::Format(double v, const std::string& unit) {
    char buf[64];
    // Ratios read best with two decimals; other units with three significant digits.
    if (unit == "x")
        std::snprintf(buf, sizeof buf,
                      std::fabs(v) >= 100   ? "%.0fx"
                      : std::fabs(v) >= 10  ? "%.1fx"
                      : std::fabs(v) >= 0.1 ? "%.2fx"
                                            : "%.3gx",
                      v);
    else
        std::snprintf(buf, sizeof buf, "%.3g %s", v, unit.c_str());
    return buf;
}

std::string FigureLog::Line(const Figure& f) {
    std::string s = f.name + ": " + (f.value ? Format(*f.value, f.unit) : std::string("not measured"));
    std::string notes;
    if (f.goal) notes = std::string("goal ") + f.BoundText() + " " + Format(*f.goal, f.unit);
    if (f.floor) notes += (notes.empty() ? "" : ", ") + f.floorName + " " + Format(*f.floor, f.floorUnit);
    if (!notes.empty()) s += " (" + notes + ")";
    if (f.Met() == false) s += " MISSED";
    return s;
}

std::string FigureLog::Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace Bench
