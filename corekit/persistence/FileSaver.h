// FileSaver<T>: what both savers share: the file's place (SaveLocation), the null check, the encode
// step and its log line, the first load that creates the file, and Delete. A saver supplies the
// encoding, the atomic write with its own failure wording, and the read. Depends on ISaver,
// SaveLocation, AtomicFile and the engine log.
#pragma once

#include <exception>
#include <string>

#include "corekit/persistence/AtomicFile.h"
#include "corekit/persistence/ISaver.h"
#include "corekit/persistence/NullDataError.h"
#include "corekit/persistence/SaveLocation.h"
#include "platform/core/Log.h"

namespace CoreKit {

template <SavableRecord T> class FileSaver : public ISaver<T> {
public:
    using ISaver<T>::Save;

    const std::string& EditorSavePath() const override { return location_.EditorPath(); }
    const std::string& BuildSavePath() const override { return location_.BuildPath(); }
    std::string GetPath() const override { return location_.Current(); }

    void Save(const T* data) override {
        if (!data) throw NullDataError();
        std::string bytes;
        try {
            bytes = Encode(*data);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Serialization failed due to: ") + e.what());
            throw;
        }
        Store(bytes);
    }

    // A file past SaveLocation::MaxBytes, or a pipe or device in its place, is refused and left as it is.
    T Load() override {
        const std::string path = GetPath();
        if (!SaveLocation::Exists(path)) {
            T fresh{};
            fresh.Init();
            Save(&fresh);
            return fresh;
        }
        return Read(path);
    }

    void Delete() override {
        const std::string path = GetPath();
        if (SaveLocation::Exists(path)) SaveLocation::Remove(path);
    }

protected:
    explicit FileSaver(const std::string& fileName) : location_(fileName) {}

    virtual std::string Encode(const T& data) const = 0;
    // Puts `bytes` in the file at once (WriteAtomically), logging a failure in the saver's words.
    virtual void Store(const std::string& bytes) = 0;
    // The record in the existing file at `path`, logging a failure in the saver's words.
    virtual T Read(const std::string& path) = 0;

    static void WriteAtomically(AtomicFile& file, const std::string& bytes) {
        file.Write(bytes);
        file.Commit();
    }

private:
    SaveLocation location_;
};

} // namespace CoreKit
