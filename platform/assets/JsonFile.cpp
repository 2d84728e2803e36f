#include "platform/assets/JsonFile.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/JsonPrefetch.h"
#include "platform/core/RegularFile.h"

namespace Engine {

using nlohmann::json;

namespace {

// Builds the document from parser events, without recursion, keeping track of where it is
// so that a fault can be named by its JSON pointer.
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept moves check an invariant the check takes for a throw
class DocumentBuilder {
public:
    struct Fault {
        std::string pointer;
        std::string problem;
        std::optional<size_t> syntaxAt; // the byte offset, when the text is not JSON at all
    };

    json& document() { return root_; }
    const std::optional<Fault>& fault() const { return fault_; }

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(json::number_integer_t v) { return Put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Put(v); }
    bool string(json::string_t& v) { return Put(std::move(v)); }
    bool binary(json::binary_t& v) { return Put(json::binary_t(std::move(v))); }
    bool start_object(size_t) { return Open(json::object()); }
    bool start_array(size_t) { return Open(json::array()); }
    bool key(json::string_t& k) {
        levels_.back().key = std::move(k);
        levels_.back().hasKey = true;
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool parse_error(size_t byte, const std::string&, const nlohmann::detail::exception& e) {
        // The library's words without its "[json.exception...] " tag and its own position; a bad
        // token it quotes may be the rest of the file, so only its start is kept.
        std::string why = e.what();
        if (size_t tag = why.find("] "); tag != std::string::npos) why.erase(0, tag + 2);
        if (why.rfind("parse error", 0) == 0) {
            if (size_t colon = why.find(": "); colon != std::string::npos) why.erase(0, colon + 2);
        }
        constexpr size_t Quote = 160;
        if (why.size() > Quote) why = why.substr(0, Quote) + "...";
        fault_ = Fault{Here(), why, byte};
        return false;
    }

private:
    struct Level {
        json* value;
        std::string key; // the member being read, in an object
        bool hasKey = false;
    };

    // The pointer of the value being read: in an array its next element, in an object the member of the last key.
    std::string Here() const {
        json::json_pointer p;
        for (size_t i = 0; i < levels_.size(); ++i) {
            const Level& l = levels_[i];
            if (l.value->is_array()) {
                size_t open = i + 1 < levels_.size() ? 1 : 0; // an open inner value is already its last element
                p /= l.value->size() - open;
            } else if (l.hasKey) {
                p /= l.key;
            } else {
                break;
            }
        }
        return p.to_string();
    }

    json* Place(json&& v) {
        if (levels_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Level& top = levels_.back();
        if (top.value->is_array()) {
            top.value->push_back(std::move(v));
            return &top.value->back();
        }
        json& slot = (*top.value)[top.key];
        slot = std::move(v);
        return &slot;
    }

    bool Put(json&& v) {
        Place(std::move(v));
        return true;
    }

    bool Open(json&& container) {
        if (levels_.size() >= JsonFile::MaxDepth) {
            const std::string limit = std::to_string(JsonFile::MaxDepth);
            fault_ = Fault{Here(), "nested deeper than " + limit + " arrays and objects", std::nullopt};
            return false;
        }
        levels_.push_back({Place(std::move(container)), {}, false});
        return true;
    }

    bool Close() {
        levels_.pop_back();
        return true;
    }

    json root_;
    std::vector<Level> levels_;
    std::optional<Fault> fault_;
};

// Passes a DocumentBuilder the events of the first element of the top-level "objects" array only, and
// stops the parse once that element is whole.
// NOLINTNEXTLINE(bugprone-exception-escape): as for DocumentBuilder, which it holds
class FirstObjectFilter {
public:
    DocumentBuilder builder;
    bool whole = false;

    bool null() {
        return Value([&] { return builder.null(); });
    }
    bool boolean(bool v) {
        return Value([&] { return builder.boolean(v); });
    }
    bool number_integer(json::number_integer_t v) {
        return Value([&] { return builder.number_integer(v); });
    }
    bool number_unsigned(json::number_unsigned_t v) {
        return Value([&] { return builder.number_unsigned(v); });
    }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return Value([&] { return builder.number_float(v, s); });
    }
    bool string(json::string_t& v) {
        return Value([&] { return builder.string(v); });
    }
    bool binary(json::binary_t& v) {
        return Value([&] { return builder.binary(v); });
    }
    bool start_object(size_t n) {
        return Open([&] { return builder.start_object(n); });
    }
    bool start_array(size_t n) {
        if (depth_ == 1 && key_ == "objects") inObjects_ = true;
        return Open([&] { return builder.start_array(n); });
    }
    bool key(json::string_t& k) {
        if (capturing_) return builder.key(k);
        if (depth_ == 1) key_ = k;
        return true;
    }
    bool end_object() {
        return Close([&] { return builder.end_object(); });
    }
    bool end_array() {
        if (depth_ == 2 && inObjects_ && !capturing_) return false; // an empty list
        return Close([&] { return builder.end_array(); });
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Whether the value now starting is the element wanted.
    bool Starts() const { return !capturing_ && inObjects_ && depth_ == 2; }
    template <class F> bool Value(F&& put) {
        if (Starts()) {
            whole = put();
            return false;
        }
        return capturing_ ? put() : true;
    }
    template <class F> bool Open(F&& open) {
        if (Starts()) capturing_ = true;
        ++depth_;
        return capturing_ ? open() : true;
    }
    template <class F> bool Close(F&& close) {
        --depth_;
        if (!capturing_) return true;
        if (!close()) return false;
        if (depth_ == 2) {
            whole = true;
            return false;
        }
        return true;
    }

    size_t depth_ = 0;
    std::string key_; // the last member name of the file's own object
    bool inObjects_ = false;
    bool capturing_ = false;
};

// Line and column (both from 1) of the byte after `byte` bytes of `text`, as the parser counts them.
std::string Position(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(byte - lineStart);
}

} // namespace

json JsonFile::Read(const std::string& path) {
    try {
        if (auto document = JsonPrefetch::Take(AssetPaths::Resolve(path))) return std::move(*document);
    } catch (const std::invalid_argument&) {
        // ReadFromDisk names the fault
    }
    return ReadFromDisk(path);
}

json JsonFile::ReadFromDisk(const std::string& path) {
    std::filesystem::path file;
    try {
        file = AssetPaths::Resolve(path);
    } catch (const std::invalid_argument& e) {
        throw AssetError(path, "", e.what());
    }
    std::string text;
    try {
        text = RegularFile::Read(file, MaxBytes);
    } catch (const RegularFileError& e) {
        using Kind = RegularFileError::Kind;
        switch (e.kind()) {
        case Kind::Folder:
            throw AssetError(path, "", "is a folder, expected a JSON file");
        case Kind::TooLarge:
            throw AssetError(path, "",
                             "larger than " + std::to_string(MaxBytes >> 20) + " MiB, the most an asset file may have");
        case Kind::CannotOpen:
            throw AssetError(path, "", "cannot open " + file.string() + ": " + e.code().message());
        case Kind::NotRegular:
            throw AssetError(path, "", e.problem());
        case Kind::CannotRead:
            break;
        }
        throw AssetError(path, "", "cannot read " + file.string() + ": " + e.code().message());
    }
    return Parse(text, path);
}

std::optional<json> JsonFile::ReadFirstObject(const std::string& path) {
    std::string text;
    try {
        text = RegularFile::Read(AssetPaths::Resolve(path), MaxBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    FirstObjectFilter filter;
    json::sax_parse(text, &filter);
    if (!filter.whole || filter.builder.fault()) return std::nullopt;
    return std::move(filter.builder.document());
}

json JsonFile::Parse(const std::string& text, const std::string& file) {
    DocumentBuilder builder;
    json::sax_parse(text, &builder);
    if (const auto& f = builder.fault()) {
        if (!f->syntaxAt) throw AssetError(file, f->pointer, f->problem);
        throw AssetError(file, f->pointer, "not valid JSON at " + Position(text, *f->syntaxAt) + ": " + f->problem);
    }
    return std::move(builder.document());
}

std::optional<float> JsonFile::Float(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(d);
}

} // namespace Engine
