#include "platform/core/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Engine {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter; if it fails, the raw type
    // name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string out = status == 0 && name ? name.get() : type.name();
    if (out.rfind("Engine::", 0) == 0) out.erase(0, 8);
    return out;
}

void ThrowMissingReference(const std::type_info& type) {
    throw MissingReference("missing reference: the " + DemangledTypeName(type) +
                           " has been destroyed or was never set");
}

} // namespace Engine
