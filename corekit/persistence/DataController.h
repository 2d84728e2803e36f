// DataController<T>: the one holder per record type that saves, loads and deletes its record through
// a JSON or binary saver, chosen once with Initialize (JSON when used before that). The concurrent
// variants run the saver on a worker thread, wait for it, and raise its failure on the caller's
// thread. Not thread-safe: callers serialise their calls. Depends on the savers and the engine log.
#pragma once

#include <exception>
#include <memory>
#include <thread>

#include "corekit/persistence/BinarySaver.h"
#include "corekit/persistence/ISaver.h"
#include "corekit/persistence/JsonSaver.h"
#include "corekit/persistence/SaveType.h"
#include "platform/core/Log.h"

namespace CoreKit {

template <SavableRecord T> class DataController {
public:
    // Made on first use, for the rest of the run.
    static DataController& Instance() {
        static DataController instance;
        return instance;
    }

    DataController(const DataController&) = delete;
    DataController& operator=(const DataController&) = delete;

    // Once initialised, the saver stays; only ForceInitialize replaces it.
    void Initialize(SaveType saveType) {
        if (isInitialized_) {
            Engine::Log::Info("DataController is already initialized.");
            return;
        }
        isInitialized_ = true;
        InitSaver(saveType);
    }

    // Replaces the saver and leaves the initialised flag as it is.
    void ForceInitialize(SaveType saveType) { InitSaver(saveType); }

    // The saver's failures pass to the caller unchanged.
    void Save(const T* data) {
        InitializationCheck();
        if (ISaver<T>* saver = SaverOrLog()) saver->Save(data);
    }
    void Save(const T& data) { Save(&data); }

    T Load() {
        InitializationCheck();
        if (ISaver<T>* saver = SaverOrLog()) return saver->Load();
        return T{};
    }

    void Delete() {
        InitializationCheck();
        if (ISaver<T>* saver = SaverOrLog()) saver->Delete();
    }

    // Saves on a new worker thread and waits for it; a failure there is raised here after the join.
    void SaveConcurrent(const T* data) {
        InitializationCheck();
        if (ISaver<T>* saver = SaverOrLog()) OnWorker([saver, data] { saver->Save(data); });
    }
    void SaveConcurrent(const T& data) { SaveConcurrent(&data); }

    // Loads on a new worker thread and waits for it; a failure there is raised here after the join.
    T LoadConcurrent() {
        InitializationCheck();
        T result{};
        if (ISaver<T>* saver = SaverOrLog()) OnWorker([saver, &result] { result = saver->Load(); });
        return result;
    }

private:
    DataController() = default;

    // Runs `work` on a new thread and waits for it; what it throws is raised here after the join.
    template <class Work> static void OnWorker(Work&& work) {
        std::exception_ptr failure;
        std::thread worker([&work, &failure] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
        if (failure) std::rethrow_exception(failure);
    }

    void InitSaver(SaveType saveType) {
        switch (saveType) {
        case SaveType::Json:
            dataSaver_ = std::make_unique<JsonSaver<T>>();
            break;
        case SaveType::Binary:
            dataSaver_ = std::make_unique<BinarySaver<T>>();
            break;
        default:
            break; // any other value keeps the saver there is
        }
    }

    void InitializationCheck() {
        if (isInitialized_) return;
        Engine::Log::Info("DataController is not initialized, initializing with Json save type");
        Initialize(SaveType::Json);
    }

    // Initialised with a value that is no save type, a controller has no saver: that is misuse, reported once per call.
    ISaver<T>* SaverOrLog() {
        if (!dataSaver_) {
            Engine::Log::Error("DataController has no saver: initialize it with SaveType::Json or SaveType::Binary");
        }
        return dataSaver_.get();
    }

    std::unique_ptr<ISaver<T>> dataSaver_;
    bool isInitialized_ = false;
};

} // namespace CoreKit
