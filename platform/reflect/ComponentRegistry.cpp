#include "platform/reflect/ComponentRegistry.h"

#include <cstdio>
#include <memory>
#include <unordered_map>

namespace Engine {
namespace {

struct Registry {
    std::vector<std::unique_ptr<ComponentInfo>> infos;
    std::unordered_map<std::string, const ComponentInfo*> byName;
    std::unordered_map<std::type_index, const ComponentInfo*> byType;
};

Registry& Get() {
    static Registry r;
    return r;
}

} // namespace

bool ComponentRegistry::Add(ComponentInfo info) {
    auto& r = Get();
    if (r.byType.count(info.type)) return true;
    if (r.byName.count(info.name)) {
        // Runs during static initialisation, before the log can be relied on.
        std::fprintf(stderr, "[error] two component types are registered as \"%s\"\n", info.name.c_str());
        return false;
    }
    r.infos.push_back(std::make_unique<ComponentInfo>(std::move(info)));
    const ComponentInfo* p = r.infos.back().get();
    r.byName[p->name] = p;
    r.byType.emplace(p->type, p);
    return true;
}

std::string ComponentRegistry::ShortName(std::string_view qualifiedName) {
    auto pos = qualifiedName.rfind("::");
    return std::string(pos == std::string_view::npos ? qualifiedName : qualifiedName.substr(pos + 2));
}

const ComponentInfo* ComponentRegistry::Find(std::string_view name) {
    auto& r = Get();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentInfo* ComponentRegistry::Find(const std::type_info& type) {
    auto& r = Get();
    auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ComponentInfo*> ComponentRegistry::All() {
    std::vector<const ComponentInfo*> out;
    for (auto& p : Get().infos) out.push_back(p.get());
    return out;
}

} // namespace Engine
