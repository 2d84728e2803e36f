// JsonSaver<T>: keeps one record as JSON text in "data.json" (Assets/data.json inside the editor),
// one file for every record type. Depends on RecordJson, SaveLocation, AtomicFile and the engine log.
#pragma once

#include <exception>
#include <string>

#include "corekit/persistence/AtomicFile.h"
#include "corekit/persistence/ISaver.h"
#include "corekit/persistence/NullDataError.h"
#include "corekit/persistence/SaveLocation.h"
#include "platform/core/Log.h"
#include "platform/serialization/RecordJson.h"

namespace CoreKit {

template <SavableRecord T>
class JsonSaver : public ISaver<T> {
public:
    using ISaver<T>::Save;

    JsonSaver() : location_("data.json") {}

    const std::string& EditorSavePath() const override { return location_.EditorPath(); }
    const std::string& BuildSavePath() const override { return location_.BuildPath(); }
    std::string GetPath() const override { return location_.Current(); }

    void Save(const T* data) override {
        if (!data) throw NullDataError();
        std::string text;
        try {
            text = Engine::RecordJson::Write(*data);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Serialization failed due to: ") + e.what());
            throw;
        }
        try {
            const std::string path = GetPath();
            SaveLocation::MakeFolderFor(path);
            AtomicFile file(path);
            file.Write(text);
            file.Commit();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("File save failed due to: ") + e.what());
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

    void Delete() override {
        const std::string path = GetPath();
        if (SaveLocation::Exists(path)) SaveLocation::Remove(path);
    }

private:
    SaveLocation location_;
};

} // namespace CoreKit
