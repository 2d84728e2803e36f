// A made-up person: a name and a gender, as PersonFactory makes them.
// Depends on Gender.
#pragma once

#include <string>

#include "corekit/extensions/Gender.h"

namespace CoreKit {

class Person {
public:
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    CoreKit::Gender Gender() const { return gender_; }
    void SetGender(CoreKit::Gender gender) { gender_ = gender; }

    // "Name: Oak, Gender: Female".
    std::string ToString() const;

private:
    std::string name_;
    CoreKit::Gender gender_ = CoreKit::Gender::Male;
};

} // namespace CoreKit
