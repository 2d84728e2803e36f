#include "platform/serialization/NrbfCodec.h"

#include <mutex>
#include <stdexcept>

#include "platform/serialization/detail/NrbfReader.h"
#include "platform/serialization/detail/NrbfWriter.h"

#ifndef ENGINE_APP_NAME
#error "ENGINE_APP_NAME (the default application name) is set by platform/serialization/CMakeLists.txt"
#endif

namespace Engine {
namespace {

struct LibraryState {
    std::mutex mutex;
    std::string library = ENGINE_APP_NAME ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
};

LibraryState& Library() {
    static LibraryState state;
    return state;
}

} // namespace

std::string NrbfCodec::DefaultLibrary() {
    auto& s = Library();
    std::lock_guard lock(s.mutex);
    return s.library;
}

void NrbfCodec::SetDefaultLibrary(std::string library) {
    if (library.empty()) throw std::invalid_argument("NrbfCodec: the default library name is empty");
    auto& s = Library();
    std::lock_guard lock(s.mutex);
    s.library = std::move(library);
}

// `type` must describe the object at `record`; the void pointer hides a mismatch.
std::string NrbfCodec::Encode(const FieldType& type, const void* record, std::string_view library) {
    return detail::NrbfWriter(std::string(library)).Write(type, record);
}

void NrbfCodec::Decode(std::string_view bytes, const FieldType& type, void* record, std::string_view library) {
    // Most data is read straight into the record; the rest, and every fault, by the reader that builds
    // the object table first, on a reader of its own.
    if (detail::NrbfReader(bytes, std::string(library)).ReadDirect(type, record)) return;
    detail::NrbfReader(bytes, std::string(library)).Read(type, record);
}

} // namespace Engine
