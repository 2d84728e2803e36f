#include "corekit/gui/GUIDebugSettings.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetError.h"
#include "platform/assets/JsonFile.h"
#include "platform/core/Log.h"

using Engine::AssetError;
using nlohmann::json;

namespace CoreKit {

namespace {

// Reads one asset file; every fault names the file and the JSON pointer of the value.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    void Object(const json& v, const std::string& at, std::initializer_list<const char*> known) const {
        if (!v.is_object()) Fail(at, "expected an object");
        for (const auto& [key, _] : v.items()) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || key == k;
            if (!ok) Fail(at + "/" + key, "unknown field");
        }
    }
    void Number(const json& v, const std::string& at, const char* key, float& out) const {
        if (!v.contains(key)) return;
        auto f = Engine::JsonFile::Float(v[key]);
        if (!f || *f < 0) Fail(at + "/" + key, "expected a number of pixels, 0 or more");
        out = *f;
    }
    void Integer(const json& v, const std::string& at, const char* key, int32_t& out) const {
        if (!v.contains(key)) return;
        const json& n = v[key];
        if (!n.is_number_integer() || n.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            n.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            Fail(at + "/" + key, "expected a 32-bit integer");
        }
        out = static_cast<int32_t>(n.get<int64_t>());
    }
    void Offset(const json& v, const std::string& at, const char* key, Engine::RectOffset& out) const {
        if (!v.contains(key)) return;
        const std::string here = at + "/" + key;
        const json& o = v[key];
        Object(o, here, {"left", "right", "top", "bottom"});
        Integer(o, here, "left", out.left);
        Integer(o, here, "right", out.right);
        Integer(o, here, "top", out.top);
        Integer(o, here, "bottom", out.bottom);
    }
    [[noreturn]] void Fail(const std::string& at, const std::string& problem) const {
        throw AssetError(file_, at, problem);
    }

private:
    std::string file_;
};

} // namespace

GUIDebugSettings GUIDebugSettings::Load(const std::string& name) {
    const std::string file = "resources/" + name + ".json";
    GUIDebugSettings read;
    try {
        const json root = Engine::JsonFile::Read(file);
        const Reader r(file);
        r.Object(root, "", {"guiItemHeight", "guiItemWidth", "guiStyle"});
        r.Number(root, "", "guiItemHeight", read.guiItemHeight);
        r.Number(root, "", "guiItemWidth", read.guiItemWidth);
        if (root.contains("guiStyle")) {
            const json& style = root["guiStyle"];
            r.Object(style, "/guiStyle", {"fontSize", "border", "padding", "margin", "overflow"});
            r.Integer(style, "/guiStyle", "fontSize", read.guiStyle.fontSize);
            r.Offset(style, "/guiStyle", "border", read.guiStyle.border);
            r.Offset(style, "/guiStyle", "padding", read.guiStyle.padding);
            r.Offset(style, "/guiStyle", "margin", read.guiStyle.margin);
            r.Offset(style, "/guiStyle", "overflow", read.guiStyle.overflow);
        }
    } catch (const std::exception& ex) {
        // A value debugger that cannot draw helps nobody: say why once and draw in the default style.
        Engine::Log::Error(std::string("GUIDebugSettings \"") + name +
                           "\" not loaded, using the default style: " + ex.what());
        return GUIDebugSettings{};
    }
    return read;
}

} // namespace CoreKit
