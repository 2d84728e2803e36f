// BinarySaver<T>: keeps one record as an MS-NRBF object graph in "data.bin" (Assets/data.bin inside
// the editor), one file for every record type, its classes in the library T or the caller names.
// Bytes after the end-of-message record, which older saves that wrote over a longer file left behind,
// are not read. Depends on FileSaver and NrbfCodec.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "corekit/persistence/FileSaver.h"
#include "platform/core/Log.h"
#include "platform/serialization/NrbfCodec.h"

namespace CoreKit {

template <SavableRecord T> class BinarySaver : public FileSaver<T> {
public:
    // `library` is the one the file names for the record's classes (NrbfCodec::LibraryOf): another
    // program's, to read and write its files.
    explicit BinarySaver(std::string library = std::string(Engine::NrbfCodec::LibraryOf<T>()))
        : FileSaver<T>("data.bin"), library_(std::move(library)) {}

    const std::string& Library() const { return library_; }

private:
    std::string Encode(const T& data) const override { return Engine::NrbfCodec::Encode(data, library_); }

    void Store(const std::string& bytes) override {
        // Failing to work out the path or to open the file goes to the caller unlogged.
        const std::string path = this->GetPath();
        SaveLocation::MakeFolderFor(path);
        AtomicFile file(path);
        try {
            this->WriteAtomically(file, bytes);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Serialization failed due to: ") + e.what());
            throw;
        }
    }

    T Read(const std::string& path) override {
        T record{};
        bool opened = false;
        try {
            const std::string bytes = SaveLocation::Read(path, opened);
            Engine::NrbfCodec::Decode(bytes, Engine::FieldTypeOf<T>(), &record, library_);
            return record;
        } catch (const std::exception& e) {
            // A file that cannot be opened goes to the caller unlogged.
            if (opened) Engine::Log::Error(std::string("Deserialization failed due to: ") + e.what());
            throw;
        }
    }

    std::string library_;
};

} // namespace CoreKit
