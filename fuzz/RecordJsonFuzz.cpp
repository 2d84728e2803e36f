// libFuzzer target: untrusted text through the record JSON conversion that the JSON saver loads
// with, as each record type the tests know. What reads must write, and read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/serialization/RecordJson.h"
#include "tests/serialization/ShapeRecords.h"
#include "tests/serialization/VectorRecords.h"

namespace {

template <class T> void Try(std::string_view text) {
    T first;
    try {
        first = Engine::RecordJson::Read<T>(text);
    } catch (const Engine::RecordJsonError&) {
        return;
    }
    const std::string written = Engine::RecordJson::Write(first);
    const T second = Engine::RecordJson::Read<T>(written);
    if (Engine::RecordJson::Write(second) != written) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Try<Demo::Settings>(text);
    Try<Demo::PlayerData>(text);
    Try<Demo::Inventory>(text);
    Try<Demo::TextRecord>(text);
    Try<Demo::Shapes>(text);
    Try<Demo::Node>(text);
    return 0;
}
