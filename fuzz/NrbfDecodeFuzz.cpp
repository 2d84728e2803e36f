// libFuzzer target: untrusted bytes through the MS-NRBF decoder, as each record type the tests know.
// What decodes must encode, and its encoding must decode to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/serialization/NrbfCodec.h"
#include "tests/serialization/ShapeRecords.h"
#include "tests/serialization/VectorRecords.h"

namespace {

template <class T> void Try(std::string_view bytes, std::string_view library) {
    T first;
    try {
        first = Engine::NrbfCodec::Decode<T>(bytes, library);
    } catch (const Engine::NrbfError&) {
        return;
    }
    const std::string encoded = Engine::NrbfCodec::Encode(first, library);
    const T second = Engine::NrbfCodec::Decode<T>(encoded, library);
    if (Engine::NrbfCodec::Encode(second, library) != encoded) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Try<Demo::Settings>(bytes, Demo::VectorLibrary);
    Try<Demo::PlayerData>(bytes, Demo::VectorLibrary);
    Try<Demo::Inventory>(bytes, Demo::VectorLibrary);
    Try<Demo::TextRecord>(bytes, Demo::VectorLibrary);
    Try<Demo::Shapes>(bytes, Engine::NrbfCodec::DefaultLibrary());
    Try<Demo::Node>(bytes, Engine::NrbfCodec::DefaultLibrary());
    Try<Demo::Loadout>(bytes, Engine::NrbfCodec::DefaultLibrary());
    return 0;
}
