// ISaver<T>: keeps one record of type T in one file; JsonSaver and BinarySaver implement it.
// Failures are logged by the saver and raised to the caller. Depends on IData.
#pragma once

#include <string>

#include "corekit/persistence/IData.h"

namespace CoreKit {

template <SavableRecord T> class ISaver {
public:
    virtual ~ISaver() = default;

    virtual const std::string& EditorSavePath() const = 0; // relative to the working folder
    virtual const std::string& BuildSavePath() const = 0;  // in the app's data folder
    // The editor path when the app runs inside the editor, else the build path; asked on every call.
    virtual std::string GetPath() const = 0;
    // Throws NullDataError for no record; a failed save leaves the previous file as it was.
    virtual void Save(const T* data) = 0;
    // A missing file is created holding a record as Init() leaves it, which is returned.
    virtual T Load() = 0;
    virtual void Delete() = 0;

    void Save(const T& data) { Save(&data); }
};

} // namespace CoreKit
