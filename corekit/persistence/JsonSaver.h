// JsonSaver<T>: keeps one record as JSON text in "data.json" (Assets/data.json inside the editor),
// one file for every record type. Depends on FileSaver and RecordJson.
#pragma once

#include <exception>
#include <string>

#include "corekit/persistence/FileSaver.h"
#include "platform/core/Log.h"
#include "platform/serialization/RecordJson.h"

namespace CoreKit {

template <SavableRecord T> class JsonSaver : public FileSaver<T> {
public:
    JsonSaver() : FileSaver<T>("data.json") {}

private:
    std::string Encode(const T& data) const override { return Engine::RecordJson::Write(data); }

    void Store(const std::string& text) override {
        try {
            const std::string path = this->GetPath();
            SaveLocation::MakeFolderFor(path);
            AtomicFile file(path);
            this->WriteAtomically(file, text);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("File save failed due to: ") + e.what());
            throw;
        }
    }

    T Read(const std::string& path) override {
        std::string text;
        try {
            bool opened = false;
            text = SaveLocation::Read(path, opened);
        } catch (const std::exception& e) {
            Engine::Log::Error("Couldn't read data from " + path + " due to: " + e.what());
            throw;
        }
        try {
            return Engine::RecordJson::Read<T>(text);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Deserialization failed due to: ") + e.what());
            throw;
        }
    }
};

} // namespace CoreKit
