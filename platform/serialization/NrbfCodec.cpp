/*
 * Runs each call through a fresh writer or reader, so calls share no codec state.
 */
#include "platform/serialization/NrbfCodec.h"

#include "platform/serialization/detail/NrbfReader.h"
#include "platform/serialization/detail/NrbfWriter.h"

namespace Engine {

// `type` must describe the object at `record`; the void pointer hides a mismatch.
std::string NrbfCodec::Encode(const FieldType& type, const void* record, std::string_view library) {
    return detail::NrbfWriter(std::string(library)).Write(type, record);
}

void NrbfCodec::Decode(std::string_view bytes, const FieldType& type, void* record, std::string_view library) {
    detail::NrbfReader(bytes, std::string(library)).Read(type, record);
}

} // namespace Engine
