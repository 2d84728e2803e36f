#include "game/content/WoodTextureCache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/TempFiles.h"

using Engine::Texture2D;
namespace fs = std::filesystem;

namespace {

// The file: this header, then the pixels as RGBA rows, bottom row first. Numbers are little-endian;
// the checksum covers the header before it and every pixel byte.
constexpr char Magic[8] = {'W', 'L', 'G', 'R', 'A', 'I', 'N', '\0'};
constexpr size_t HeaderSize = 48;
// The checksum fills the header's last eight bytes, 40 to 47, so it covers bytes 0 to 39 and never
// itself.
constexpr size_t ChecksumAt = 40;

struct Key {
    uint32_t species, size, seed;
};

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// Eight bytes a step; every step is invertible, so a change confined to one word always shows.
uint64_t Checksum(const uint8_t* p, size_t n, uint64_t h) {
    constexpr uint64_t K = 0x9e3779b97f4a7c15ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // K is odd, so multiplying by it modulo 2^64 can be undone, as can the xor with the
        // shifted value below.
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    // The tail goes byte by byte. A 3-pixel-wide texture has 36 bytes: four whole words, then four
    // single steps.
    for (; i < n; ++i) {
        h = (h ^ p[i]) * K;
        h ^= h >> 29;
    }
    return h;
}

uint64_t ChecksumOf(const uint8_t* header, const uint8_t* pixels, size_t pixelBytes) {
    // The header's hash seeds the pixels' hash, so one number ties the two together.
    return Checksum(pixels, pixelBytes, Checksum(header, ChecksumAt, 0x5157a1f0d3c2b4e6ull));
}

std::array<uint8_t, HeaderSize> HeaderFor(const Key& key, const uint8_t* pixels, size_t pixelBytes) {
    // Zeroed first because bytes 28 to 31 are never set, yet the checksum covers them.
    std::array<uint8_t, HeaderSize> h{};
    std::memcpy(h.data(), Magic, sizeof Magic);
    PutU32(&h[8], WoodTextureCache::FormatVersion);
    PutU32(&h[12], WoodGrain::Version);
    PutU32(&h[16], key.species);
    PutU32(&h[20], key.size);
    PutU32(&h[24], key.seed);
    PutU64(&h[32], pixelBytes);
    // Has to come last: it hashes the fields written above.
    PutU64(&h[ChecksumAt], ChecksumOf(h.data(), pixels, pixelBytes));
    return h;
}

// A name FileOf gives.
bool IsCacheFile(std::string_view name) { return name.starts_with("wood-") && name.ends_with(".grain"); }

// Why the file cannot be used, or empty when it can; `pixels` then holds its pixels.
std::string Read(const fs::path& file, const Key& key, std::vector<uint8_t>& pixels) {
    const size_t pixelBytes = static_cast<size_t>(key.size) * key.size * 4;
    std::array<uint8_t, HeaderSize> header{};
    try {
        Engine::RegularFile in(file);
        if (in.size() != HeaderSize + pixelBytes) {
            return "holds " + std::to_string(in.size()) + " bytes, expected " + std::to_string(HeaderSize + pixelBytes);
        }
        pixels.resize(pixelBytes);
        const bool whole = in.ReadSome(header.data(), HeaderSize) == HeaderSize &&
                           in.ReadSome(pixels.data(), pixelBytes) == pixelBytes;
        if (!whole) return "cannot be read";
    } catch (const Engine::RegularFileError& e) {
        return e.problem();
    }
    if (std::memcmp(header.data(), Magic, sizeof Magic) != 0) return "is not a wood grain cache file";
    if (GetU32(&header[8]) != WoodTextureCache::FormatVersion || GetU32(&header[12]) != WoodGrain::Version) {
        return "was written by another version";
    }
    if (GetU32(&header[16]) != key.species || GetU32(&header[20]) != key.size || GetU32(&header[24]) != key.seed ||
        GetU64(&header[32]) != pixelBytes) {
        return "holds another texture";
    }
    if (GetU64(&header[ChecksumAt]) != ChecksumOf(header.data(), pixels.data(), pixelBytes)) {
        return "fails its checksum";
    }
    return {};
}

// Why the file could not be written, or empty. Readers see the old file or the whole new one.
std::string Write(const fs::path& file, const Key& key, const std::vector<uint8_t>& pixels) {
    const size_t pixelBytes = pixels.size();
    const auto header = HeaderFor(key, pixels.data(), pixelBytes);
    const fs::path temp = Engine::TempFiles::NameFor(file.string());
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), HeaderSize);
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixelBytes));
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return "cannot write " + temp.string();
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "cannot rename " + temp.string() + " to it (" + ec.message() + ")";
    }
    return {};
}

} // namespace

WoodTextureCache::WoodTextureCache(fs::path folder) : folder_(std::move(folder)) {}

fs::path WoodTextureCache::FileOf(WoodKind species, int32_t size, uint32_t seed) const {
    // Both versions are in the name, so raising either leads to a new file and leaves the old one
    // untouched.
    return folder_ / ("wood-" + std::string(WoodGrain::Name(species)) + "-" + std::to_string(size) + "-seed" +
                      std::to_string(seed) + "-v" + std::to_string(FormatVersion) + "." +
                      std::to_string(WoodGrain::Version) + ".grain");
}

std::unique_ptr<Texture2D> WoodTextureCache::Load(WoodKind species, int32_t size, uint32_t seed) {
    return WoodGrain::Wrap(species, size, LoadPixels(species, size, seed));
}

std::vector<uint8_t> WoodTextureCache::LoadPixels(WoodKind species, int32_t size, uint32_t seed) {
    if (auto pixels = ReadPixels(species, size, seed)) return std::move(*pixels);
    std::vector<uint8_t> pixels = WoodGrain::Pixels(species, size, seed);
    Keep(species, size, seed, pixels);
    return pixels;
}

std::optional<std::vector<uint8_t>> WoodTextureCache::ReadPixels(WoodKind species, int32_t size, uint32_t seed) {
    size = std::max(size, 1);
    const Key key{static_cast<uint32_t>(species), static_cast<uint32_t>(size), seed};
    const fs::path file = FileOf(species, size, seed);
    // Set up front, so each early return below already reports a miss.
    lastSource_ = Source::Generated;
    std::error_code ec;
    // A file not made yet is the normal first run, so it gives no warning.
    if (!fs::exists(file, ec)) return std::nullopt;
    std::vector<uint8_t> pixels;
    const std::string fault = Read(file, key, pixels);
    if (!fault.empty()) {
        Engine::Log::Warning("wood grain cache: " + file.string() + " " + fault + "; generating the texture again");
        return std::nullopt;
    }
    lastSource_ = Source::File;
    return pixels;
}

void WoodTextureCache::Keep(WoodKind species, int32_t size, uint32_t seed, const std::vector<uint8_t>& pixels) {
    size = std::max(size, 1);
    const Key key{static_cast<uint32_t>(species), static_cast<uint32_t>(size), seed};
    const fs::path file = FileOf(species, size, seed);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // What a start killed while writing left behind.
    if (!ec) Engine::TempFiles::RemoveStale(folder_, [](std::string_view name) { return IsCacheFile(name); });
    const std::string fault = ec ? "cannot create the folder (" + ec.message() + ")" : Write(file, key, pixels);
    if (!fault.empty()) {
        Engine::Log::Warning("wood grain cache: " + file.string() + ": " + fault + "; the texture is not kept");
    }
}
