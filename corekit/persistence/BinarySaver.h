// BinarySaver<T>: keeps one record as an MS-NRBF object graph in "data.bin" (Assets/data.bin inside
// the editor), one file for every record type, its classes in the library T or the caller names.
// Bytes after the end-of-message record, which older saves that wrote over a longer file left behind,
// are not read. Depends on NrbfCodec, SaveLocation, AtomicFile and the engine log.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "corekit/persistence/AtomicFile.h"
#include "corekit/persistence/ISaver.h"
#include "corekit/persistence/NullDataError.h"
#include "corekit/persistence/SaveLocation.h"
#include "platform/core/Log.h"
#include "platform/serialization/NrbfCodec.h"

namespace CoreKit {

template <SavableRecord T>
class BinarySaver : public ISaver<T> {
public:
    using ISaver<T>::Save;

    // `library` is the one the file names for the record's classes (NrbfCodec::LibraryOf): another
    // program's, to read and write its files.
    explicit BinarySaver(std::string library = std::string(Engine::NrbfCodec::LibraryOf<T>()))
        : location_("data.bin"), library_(std::move(library)) {}

    const std::string& Library() const { return library_; }

    const std::string& EditorSavePath() const override { return location_.EditorPath(); }
    const std::string& BuildSavePath() const override { return location_.BuildPath(); }
    std::string GetPath() const override { return location_.Current(); }

    void Save(const T* data) override {
        if (!data) throw NullDataError();
        std::string bytes;
        try {
            bytes = Engine::NrbfCodec::Encode(*data, library_);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Serialization failed due to: ") + e.what());
            throw;
        }
        // Failing to work out the path or to open the file goes to the caller unlogged.
        const std::string path = GetPath();
        SaveLocation::MakeFolderFor(path);
        AtomicFile file(path);
        try {
            file.Write(bytes);
            file.Commit();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Serialization failed due to: ") + e.what());
            throw;
        }
    }

    // A file past SaveLocation::MaxBytes, or a pipe or device in its place, is refused and left as it is.
    T Load() override {
        const std::string path = GetPath();
        T fresh{};
        if (!SaveLocation::Exists(path)) {
            fresh.Init();
            Save(&fresh);
            return fresh;
        }
        bool opened = false;
        try {
            const std::string bytes = SaveLocation::Read(path, opened);
            Engine::NrbfCodec::Decode(bytes, Engine::FieldTypeOf<T>(), &fresh, library_);
            return fresh;
        } catch (const std::exception& e) {
            // A file that cannot be opened goes to the caller unlogged.
            if (opened) Engine::Log::Error(std::string("Deserialization failed due to: ") + e.what());
            throw;
        }
    }

    void Delete() override {
        const std::string path = GetPath();
        if (SaveLocation::Exists(path)) SaveLocation::Remove(path);
    }

private:
    SaveLocation location_;
    std::string library_;
};

} // namespace CoreKit
