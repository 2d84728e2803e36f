// Saving and loading a record of about 1 MB (10,000 small nested records) through each saver,
// against writing (with the flush a safe save needs) and reading the same bytes with plain file calls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/common/RatioReporter.h"
#include "corekit/persistence/BinarySaver.h"
#include "corekit/persistence/JsonSaver.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/List.h"
#include "platform/services/AppPaths.h"

namespace BenchSaves {

struct Spot {
    float x = 0, y = 0, z = 0;
    void Reflect(Engine::Fields& f) {
        f("x", x);
        f("y", y);
        f("z", z);
    }
};

struct Entry {
    int32_t id = 0;
    std::string name;
    double value = 0;
    float weight = 0;
    bool active = false;
    int64_t stamp = 0;
    Spot spot;
    void Reflect(Engine::Fields& f) {
        f("id", id);
        f("name", name);
        f("value", value);
        f("weight", weight);
        f("active", active);
        f("stamp", stamp);
        f("spot", spot);
    }
};

struct Ledger : CoreKit::IData {
    Engine::List<Entry> entries;
    void Init() override {}
    void Reflect(Engine::Fields& f) { f("entries", entries); }
};

} // namespace BenchSaves

namespace {

using BenchSaves::Ledger;

constexpr int Entries = 10000;

const Ledger& Record() {
    static const Ledger ledger = [] {
        Ledger l;
        for (int i = 0; i < Entries; ++i) {
            BenchSaves::Entry e;
            e.id = i * 7919;
            e.name = "entry-" + std::to_string(100000 + i) + "-oak-plank";
            e.value = i * 0.731;
            e.weight = static_cast<float>(i % 97) * 0.25f;
            e.active = i % 3 == 0;
            e.stamp = 1700000000000 + i;
            e.spot = {static_cast<float>(i), -0.5f * static_cast<float>(i), 3.25f};
            l.entries.push_back(std::move(e));
        }
        return l;
    }();
    return ledger;
}

// The data folder of the run: a fresh folder beside the system's temporary files.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "woodline-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        Engine::AppPaths::SetDataDirOverride(pattern);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

template <class Saver>
void SaveThrough(benchmark::State& state) {
    Folder();
    Saver saver;
    for (auto _ : state) saver.Save(Record());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(saver.GetPath())));
}

template <class Saver>
void LoadThrough(benchmark::State& state) {
    Folder();
    Saver saver;
    saver.Save(Record());
    for (auto _ : state) {
        Ledger loaded = saver.Load();
        if (loaded.entries.size() != static_cast<size_t>(Entries)) state.SkipWithError("short load");
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(saver.GetPath())));
}

// The bytes the saver writes, written with open, write, fsync and close.
template <class Saver>
void PlainWrite(benchmark::State& state) {
    Folder();
    Saver saver;
    saver.Save(Record());
    const std::string bytes(std::filesystem::file_size(saver.GetPath()), 'x');
    const std::string path = (Folder() / "plain.bin").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The saver's file read whole with open, read and close.
template <class Saver>
void PlainRead(benchmark::State& state) {
    Folder();
    Saver saver;
    saver.Save(Record());
    const std::string path = saver.GetPath();
    const size_t size = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::string in(size, '\0');
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (::read(fd, in.data(), size) != static_cast<ssize_t>(size)) state.SkipWithError("read");
        ::close(fd);
        benchmark::DoNotOptimize(in);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

using Binary = CoreKit::BinarySaver<Ledger>;
using Json = CoreKit::JsonSaver<Ledger>;

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_BinarySave(benchmark::State& s) { SaveThrough<Binary>(s); }
void BM_BinaryPlainWrite(benchmark::State& s) { PlainWrite<Binary>(s); }
void BM_BinaryLoad(benchmark::State& s) { LoadThrough<Binary>(s); }
void BM_BinaryPlainRead(benchmark::State& s) { PlainRead<Binary>(s); }
void BM_JsonSave(benchmark::State& s) { SaveThrough<Json>(s); }
void BM_JsonPlainWrite(benchmark::State& s) { PlainWrite<Json>(s); }
void BM_JsonLoad(benchmark::State& s) { LoadThrough<Json>(s); }
void BM_JsonPlainRead(benchmark::State& s) { PlainRead<Json>(s); }

#define PERSISTENCE_BENCH(fn) BENCHMARK(fn)->UseRealTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min)
PERSISTENCE_BENCH(BM_BinarySave);
PERSISTENCE_BENCH(BM_BinaryPlainWrite);
PERSISTENCE_BENCH(BM_BinaryLoad);
PERSISTENCE_BENCH(BM_BinaryPlainRead);
PERSISTENCE_BENCH(BM_JsonSave);
PERSISTENCE_BENCH(BM_JsonPlainWrite);
PERSISTENCE_BENCH(BM_JsonLoad);
PERSISTENCE_BENCH(BM_JsonPlainRead);

} // namespace

int main(int argc, char** argv) {
    const int code = Bench::RunWithRatios(argc, argv,
                                          {
                                              {"binary save", "BM_BinarySave/real_time", "BM_BinaryPlainWrite/real_time", 2.0},
                                              {"binary load", "BM_BinaryLoad/real_time", "BM_BinaryPlainRead/real_time", 2.0},
                                              {"JSON save", "BM_JsonSave/real_time", "BM_JsonPlainWrite/real_time", 4.0},
                                              {"JSON load", "BM_JsonLoad/real_time", "BM_JsonPlainRead/real_time", 4.0},
                                          });
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return code;
}
