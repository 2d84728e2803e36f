// Saving and loading a record of about 1 MB (10,000 small nested records) through each saver: saves
// against writing the same bytes with plain file calls (with the flush a safe save needs), loads
// against their floors (walking or validating the bytes, and building the record), beside a plain read.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "corekit/persistence/BinarySaver.h"
#include "corekit/persistence/JsonSaver.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/List.h"
#include "platform/serialization/NrbfCodec.h"
#include "platform/serialization/NrbfFormat.h"
#include "platform/serialization/RecordJson.h"
#include "platform/services/AppPaths.h"
#include "tests/common/ScratchDir.h"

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
    static const Engine::ScratchDir folder{"woodline-bench"};
    static const bool overridden = [] {
        Engine::AppPaths::SetDataDirOverride(folder);
        return true;
    }();
    (void)overridden;
    return folder.Path();
}

template <class Saver> void SaveThrough(benchmark::State& state) {
    Folder();
    Saver saver;
    for (auto _ : state)
        saver.Save(Record());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(saver.GetPath())));
}

template <class Saver> void LoadThrough(benchmark::State& state) {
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

// The bytes the saver writes, put in place the way a safe save must: a new temporary file beside the
// target, written, flushed to disk and closed, renamed over the target, and the folder flushed. That is
// the file work of AtomicFile, so the ratio leaves the saver's own work: encoding, paths, stale temporaries.
template <class Saver> void PlainWrite(benchmark::State& state) {
    Folder();
    Saver saver;
    saver.Save(Record());
    const std::string bytes(std::filesystem::file_size(saver.GetPath()), 'x');
    const std::string path = (Folder() / "plain.bin").string();
    const std::string temp = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("write");
        }
        ::fsync(fd);
        ::close(fd);
        if (::rename(temp.c_str(), path.c_str()) != 0) state.SkipWithError("rename");
        const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folder);
        ::close(folder);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The record encoded in memory, no file: the saver's own work, which a save adds to the plain write.
void BinaryEncode(benchmark::State& state) {
    const std::string library = Engine::NrbfCodec::LibraryOf<Ledger>();
    for (auto _ : state) {
        std::string bytes = Engine::NrbfCodec::Encode(Record(), library);
        benchmark::DoNotOptimize(bytes);
    }
}

// The saver's file read whole with open, read and close.
template <class Saver> void PlainRead(benchmark::State& state) {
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

// ---- Floors: the least any loader of these files must do, each against the same plain read ----

// The record built without parsing: each field assigned from a record already in memory, the names
// copied into strings of their own as a decoder must, the list sized once, and the record of the
// iteration before freed, as a caller replacing its record frees it. Any loader that hands back such
// a record pays this on top of reading the file.
void BuildFloor(benchmark::State& state) {
    const Ledger& source = Record();
    for (auto _ : state) {
        Ledger built;
        built.entries.resize(source.entries.size());
        for (size_t i = 0; i < source.entries.size(); ++i) {
            const BenchSaves::Entry& from = source.entries[i];
            BenchSaves::Entry& to = built.entries[i];
            to.id = from.id;
            to.name.assign(from.name.data(), from.name.size());
            to.value = from.value;
            to.weight = from.weight;
            to.active = from.active;
            to.stamp = from.stamp;
            to.spot = from.spot;
        }
        benchmark::DoNotOptimize(built);
    }
}

// The saved JSON text, in memory, checked to be strict JSON with valid UTF-8 strings and nothing more:
// no record, no member names looked up, no numbers stored.
void JsonValidateFloor(benchmark::State& state) {
    Folder();
    Json saver;
    saver.Save(Record());
    bool opened = false;
    const std::string text = CoreKit::SaveLocation::Read(saver.GetPath(), opened);
    for (auto _ : state) {
        if (!Engine::RecordJson::IsJson(text)) state.SkipWithError("not JSON");
    }
}

// Walks an MS-NRBF stream record by record, checking each length and count against the bytes left,
// and builds nothing: no table of objects, no references followed, no names compared, no text checked
// as UTF-8. The classes the stream declares are kept, for their member types say how long a later
// ClassWithId's values are; they are few. Throws std::runtime_error for data it cannot walk.
class NrbfWalk {
public:
    explicit NrbfWalk(std::string_view bytes) : bytes_(bytes) {}

    // The number of records up to the end-of-message record.
    int64_t Run() {
        if (U8() != 0) Bad();
        Skip(16); // root id, header id, version
        while (true) {
            const uint8_t r = U8();
            if (r == static_cast<uint8_t>(Record::MessageEnd)) return records_;
            Walk(r, 0);
        }
    }

private:
    using Binary = Engine::NrbfBinaryType;
    using Primitive = Engine::NrbfPrimitive;
    using Record = Engine::NrbfRecord;
    struct Class {
        int32_t id;
        std::vector<std::pair<Binary, Primitive>> members;
    };

    [[noreturn]] static void Bad() { throw std::runtime_error("not MS-NRBF data this walk knows"); }
    void Need(size_t n) const {
        if (n > bytes_.size() - pos_) Bad();
    }
    void Skip(size_t n) {
        Need(n);
        pos_ += n;
    }
    uint8_t U8() {
        Need(1);
        return static_cast<uint8_t>(bytes_[pos_++]);
    }
    int32_t I32() {
        Need(4);
        int32_t v;
        std::memcpy(&v, bytes_.data() + pos_, 4);
        pos_ += 4;
        return v;
    }
    size_t Count() {
        const int32_t n = I32();
        if (n < 0) Bad();
        return static_cast<size_t>(n);
    }
    void Text() {
        size_t length = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = U8();
            length |= static_cast<size_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
            if (i == 4) Bad();
        }
        Skip(length);
    }

    void Values(const Class& c, int depth) {
        for (const auto& [binary, primitive] : c.members) {
            if (binary == Binary::Primitive)
                Skip(Engine::NrbfPrimitiveSize(primitive));
            else
                Walk(U8(), depth + 1);
        }
    }

    void Elements(size_t length, int depth) {
        if (length > bytes_.size() - pos_) Bad(); // each element takes a byte at least
        size_t filled = 0;
        while (filled < length) {
            const uint8_t r = U8();
            if (r == static_cast<uint8_t>(Record::ObjectNullMultiple256))
                filled += U8();
            else if (r == static_cast<uint8_t>(Record::ObjectNullMultiple))
                filled += Count();
            else
                Walk(r, depth + 1), ++filled;
        }
        if (filled > length) Bad();
    }

    void Walk(uint8_t r, int depth) {
        if (depth > 64) Bad();
        ++records_;
        switch (static_cast<Record>(r)) {
        case Record::BinaryLibrary:
            Skip(4), Text();
            return;
        case Record::SystemClassWithMembersAndTypes:
        case Record::ClassWithMembersAndTypes: {
            Class& c = classes_.emplace_back(Class{I32(), {}});
            Text();
            const size_t n = Count();
            if (n > (bytes_.size() - pos_) / 2) Bad();
            for (size_t i = 0; i < n; ++i)
                Text();
            c.members.resize(n);
            for (auto& m : c.members)
                m.first = static_cast<Binary>(U8());
            for (auto& m : c.members) {
                if (m.first == Binary::Primitive || m.first == Binary::PrimitiveArray) {
                    m.second = static_cast<Primitive>(U8());
                    if (Engine::NrbfPrimitiveSize(m.second) == 0) Bad();
                } else if (m.first == Binary::SystemClass) {
                    Text();
                } else if (m.first == Binary::Class) {
                    Text(), Skip(4);
                }
            }
            if (r == static_cast<uint8_t>(Record::ClassWithMembersAndTypes)) Skip(4);
            Values(c, depth);
            return;
        }
        case Record::ClassWithId: {
            Skip(4);
            const int32_t meta = I32();
            for (const Class& c : classes_) {
                if (c.id == meta) return Values(c, depth);
            }
            Bad();
        }
        case Record::BinaryObjectString:
            Skip(4), Text();
            return;
        case Record::MemberReference:
            Skip(4);
            return;
        case Record::ObjectNull:
            return;
        case Record::ArraySinglePrimitive: {
            Skip(4);
            const size_t length = Count();
            const size_t size = Engine::NrbfPrimitiveSize(static_cast<Primitive>(U8()));
            if (size == 0 || length > (bytes_.size() - pos_) / size) Bad();
            pos_ += length * size;
            return;
        }
        case Record::ArraySingleObject:
        case Record::ArraySingleString:
            Skip(4), Elements(Count(), depth);
            return;
        case Record::BinaryArray: {
            Skip(4);
            if (U8() != 0 || I32() != 1) Bad(); // single-dimensional only
            const size_t length = Count();
            if (U8() != static_cast<uint8_t>(Binary::Class)) Bad();
            Text(), Skip(4);
            Elements(length, depth);
            return;
        }
        default:
            Bad();
        }
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    int64_t records_ = 0;
    std::deque<Class> classes_; // a class stays put while records nested in its values declare more
};

// The saved MS-NRBF bytes, in memory, walked by NrbfWalk.
void BinaryWalkFloor(benchmark::State& state) {
    Folder();
    Binary saver;
    saver.Save(Record());
    bool opened = false;
    const std::string bytes = CoreKit::SaveLocation::Read(saver.GetPath(), opened);
    for (auto _ : state) {
        const int64_t records = NrbfWalk(bytes).Run();
        if (records < Entries) state.SkipWithError("too few records");
        benchmark::DoNotOptimize(records);
    }
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_BinarySave(benchmark::State& s) { SaveThrough<Binary>(s); }
void BM_BinaryPlainWrite(benchmark::State& s) { PlainWrite<Binary>(s); }
void BM_BinaryEncode(benchmark::State& s) { BinaryEncode(s); }
void BM_BinaryLoad(benchmark::State& s) { LoadThrough<Binary>(s); }
void BM_BinaryPlainRead(benchmark::State& s) { PlainRead<Binary>(s); }
void BM_BinaryLoadFloorWalk(benchmark::State& s) { BinaryWalkFloor(s); }
void BM_LoadFloorBuild(benchmark::State& s) { BuildFloor(s); }
void BM_JsonSave(benchmark::State& s) { SaveThrough<Json>(s); }
void BM_JsonPlainWrite(benchmark::State& s) { PlainWrite<Json>(s); }
void BM_JsonLoad(benchmark::State& s) { LoadThrough<Json>(s); }
void BM_JsonPlainRead(benchmark::State& s) { PlainRead<Json>(s); }
void BM_JsonLoadFloorValidate(benchmark::State& s) { JsonValidateFloor(s); }

#define PERSISTENCE_BENCH(fn) BENCHMARK(fn)->UseRealTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min)
PERSISTENCE_BENCH(BM_BinarySave);
PERSISTENCE_BENCH(BM_BinaryPlainWrite);
PERSISTENCE_BENCH(BM_BinaryEncode);
PERSISTENCE_BENCH(BM_BinaryLoad);
PERSISTENCE_BENCH(BM_BinaryPlainRead);
PERSISTENCE_BENCH(BM_BinaryLoadFloorWalk);
PERSISTENCE_BENCH(BM_LoadFloorBuild);
PERSISTENCE_BENCH(BM_JsonSave);
PERSISTENCE_BENCH(BM_JsonPlainWrite);
PERSISTENCE_BENCH(BM_JsonLoad);
PERSISTENCE_BENCH(BM_JsonPlainRead);
PERSISTENCE_BENCH(BM_JsonLoadFloorValidate);

} // namespace

int main(int argc, char** argv) {
    // The validation's rate: the file's bytes over its time, bytes per ns being GB/s.
    double jsonBytes = 0;
    {
        Folder();
        Json saver;
        saver.Save(Record());
        jsonBytes = static_cast<double>(std::filesystem::file_size(saver.GetPath()));
    }
    constexpr const char* BinaryFloor = "BM_BinaryLoadFloorWalk/real_time + BM_LoadFloorBuild/real_time";
    constexpr const char* JsonFloor = "BM_JsonLoadFloorValidate/real_time + BM_LoadFloorBuild/real_time";
    constexpr const char* BinaryFloorName = "binary load floor: walk + build";
    constexpr const char* JsonFloorName = "JSON load floor: validate + build";
    constexpr double Ms = 1e-6; // a time in ms: scale * candidate ns / 1 ns
    const int code = Bench::RunWithRatios(
        argc, argv,
        {
            {"binary save", "BM_BinarySave/real_time", "BM_BinaryPlainWrite/real_time", 2.0},
            {.name = "binary encode (in memory)",
             .candidate = "BM_BinaryEncode/real_time",
             .baseline = "",
             .goal = std::nullopt,
             .scale = Ms,
             .unit = "ms"},
            {.name = "binary load / walk floor + build floor",
             .candidate = "BM_BinaryLoad/real_time",
             .baseline = BinaryFloor,
             .goal = 1.5,
             .floor = BinaryFloorName},
            {"JSON save", "BM_JsonSave/real_time", "BM_JsonPlainWrite/real_time", 4.0},
            {.name = "JSON load / validate floor + build floor",
             .candidate = "BM_JsonLoad/real_time",
             .baseline = JsonFloor,
             .goal = 1.3,
             .floor = JsonFloorName},
            {.name = "JSON validation alone",
             .candidate = "",
             .baseline = "BM_JsonLoadFloorValidate/real_time",
             .goal = 2.0,
             .bound = Bench::Bound::AtLeast,
             .scale = jsonBytes,
             .unit = "GB/s"},
            {.name = BinaryFloorName,
             .candidate = BinaryFloor,
             .baseline = "",
             .goal = std::nullopt,
             .scale = Ms,
             .unit = "ms"},
            {.name = JsonFloorName,
             .candidate = JsonFloor,
             .baseline = "",
             .goal = std::nullopt,
             .scale = Ms,
             .unit = "ms"},
            // Against the page-cache read, without a goal: what the floors leave of a load.
            {"binary load / plain read", "BM_BinaryLoad/real_time", "BM_BinaryPlainRead/real_time", std::nullopt},
            {"JSON load / plain read", "BM_JsonLoad/real_time", "BM_JsonPlainRead/real_time", std::nullopt},
            {"binary load floor: walk only", "BM_BinaryLoadFloorWalk/real_time", "BM_BinaryPlainRead/real_time",
             std::nullopt},
            {"binary load floor: build only", "BM_LoadFloorBuild/real_time", "BM_BinaryPlainRead/real_time",
             std::nullopt},
            {"JSON load floor: validate only", "BM_JsonLoadFloorValidate/real_time", "BM_JsonPlainRead/real_time",
             std::nullopt},
            {"JSON load floor: build only", "BM_LoadFloorBuild/real_time", "BM_JsonPlainRead/real_time", std::nullopt},
        });
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return code;
}
