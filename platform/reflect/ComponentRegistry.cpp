#include "platform/reflect/ComponentRegistry.h"

#include <memory>
#include <stdexcept>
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

void ComponentRegistry::Add(ComponentInfo info) {
    auto& r = Get();
    // Tested before the name, so a type added twice does not clash with itself; its first record
    // stays.
    if (r.byType.count(info.type)) return;
    if (r.byName.count(info.name)) {
        // Scene files name types by this name alone, so a clash is a programming error.
        throw std::logic_error("two component types are registered as \"" + info.name + "\"");
    }
    // Each record has its own heap block, so the addresses in both maps stay valid when the list
    // grows.
    r.infos.push_back(std::make_unique<ComponentInfo>(std::move(info)));
    const ComponentInfo* p = r.infos.back().get();
    r.byName[p->name] = p;
    r.byType.emplace(p->type, p);
}

std::string ComponentRegistry::ShortName(std::string_view qualifiedName) {
    // For "Engine::BoxCollider" the last "::" is at 6, which gives "BoxCollider"; a name without
    // one is kept whole.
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
    for (auto& p : Get().infos)
        out.push_back(p.get());
    return out;
}

} // namespace Engine
