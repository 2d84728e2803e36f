// IData: what a record type kept by a DataController provides besides its Reflect(Fields&): the
// values of a first run. Depends on the reflection types for the SavableRecord concept.
#pragma once

#include <concepts>

#include "platform/reflect/FieldType.h"

namespace CoreKit {

class IData {
public:
    virtual ~IData() = default;
    // Fills a freshly made record with its first-run values; called only when no saved file exists yet.
    virtual void Init() = 0;
};

// A record the savers can keep: an IData with a public parameterless constructor and one
// Reflect(Fields&) naming its saved fields.
template <class T>
concept SavableRecord = std::derived_from<T, IData> && std::default_initializable<T> && Engine::ReflectedRecord<T>;

} // namespace CoreKit
