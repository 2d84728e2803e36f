#include "corekit/extensions/Person.h"

namespace CoreKit {

namespace {
// The enumeration's own name, or the number of a value outside it.
std::string GenderName(CoreKit::Gender gender) {
    switch (gender) {
    case CoreKit::Gender::Male:
        return "Male";
    case CoreKit::Gender::Female:
        return "Female";
    }
    return std::to_string(static_cast<int32_t>(gender));
}
} // namespace

std::string Person::ToString() const { return "Name: " + name_ + ", Gender: " + GenderName(gender_); }

} // namespace CoreKit
