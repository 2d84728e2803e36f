// Random persons (a name and a gender) from two name lists, one of male and one of female
// names, loaded from two text files on disk or two text resources under assets/resources/.
// Process-wide state, for one thread (normally the engine's main thread); draws come from the
// engine's shared random source. Depends on platform/assets (Resources), Person and Gender.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/extensions/Gender.h"
#include "corekit/extensions/Person.h"

namespace CoreKit {

class PersonFactory {
public:
    PersonFactory() = delete;

    // Empties both lists, then fills them with every line of each file (UTF-8 unless the file opens
    // with another byte-order mark; a line ends at CR LF, LF or CR; a final line end adds no name).
    // A missing file is logged as the error "<path> is Empty. Male name Initialization Failed." (or
    // Female) and leaves its list empty; so is one refused (a folder, pipe or device, or more than
    // Resources::MaxBytes), after an error saying why. Initialised afterwards in any case.
    static void Initialize(std::string_view femaleNamePath, std::string_view maleNamePath);
    // The same from text resources (paths under assets/resources/ without extension), split at
    // every LF alone: a CR before it stays in the name, and a text ending in LF adds an empty name.
    static void InitializeWithResources(std::string_view femaleNamePath, std::string_view maleNamePath);

    // Before any load, each query below logs "Not initialized. Initialization required." and gives none.
    // A person of GetRandomGender(min, max).
    static std::optional<Person> GetRandomPerson(int32_t min = 0, int32_t max = 10);
    // An integer drawn in [min, max), both raised to at least 0, taken modulo 2: even is Male, odd Female.
    static CoreKit::Gender GetRandomGender(int32_t min, int32_t max);
    static std::optional<Person> GetPersonByGender(CoreKit::Gender gender);
    // A random name of the list of `gender` (Male, or Female for any other value). An empty list
    // gives none with a warning.
    static std::optional<std::string> GetNameByGender(CoreKit::Gender gender);
    static std::optional<std::string> GetRandomName(int32_t min = 0, int32_t max = 10);

    static const std::vector<std::string>& MaleNames();
    static const std::vector<std::string>& FemaleNames();
    static bool IsInitialized();
};

} // namespace CoreKit
