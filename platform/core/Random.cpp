#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and identical on every platform.
struct Source {
    uint64_t s[4];
    explicit Source(uint64_t seed) { Seed(seed); }
    void Seed(uint64_t seed) {
        for (auto& v : s) {
            seed += 0x9e3779b97f4a7c15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            v = z ^ (z >> 31);
        }
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Source& Shared() {
    static Source source(0x5eed);
    return source;
}

// Uniform in [0, 1] with both ends reachable.
double Unit() { return static_cast<double>(Shared().Next() >> 11) / static_cast<double>((1ull << 53) - 1); }

} // namespace

void Random::InitState(uint64_t seed) { Shared().Seed(seed); }

float Random::Value() { return static_cast<float>(Unit()); }

float Random::Range(float min, float max) {
    return static_cast<float>(min + (static_cast<double>(max) - min) * Unit());
}

int32_t Random::Range(int32_t min, int32_t max) {
    // Equal or reversed bounds consume no draw, and span can't be zero in the modulo below.
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the draw unbiased.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // With span 10 the limit is 18446744073709551610, so the top six draws are thrown away and
    // each remainder stays equally likely.
    uint64_t r;
    do {
        r = Shared().Next();
    } while (r >= limit);
    return static_cast<int32_t>(min + static_cast<int64_t>(r % span));
}

Vector2 Random::InsideUnitCircle() {
    // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.25
    // gives radius 0.5.
    double r = std::sqrt(Unit());
    double a = Unit() * 2.0 * 3.14159265358979323846;
    return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
}

Vector3 Random::OnUnitSphere() {
    // Bands of equal height on a sphere have equal area, so a uniform z avoids crowding at the
    // poles.
    double z = Unit() * 2.0 - 1.0;
    double a = Unit() * 2.0 * 3.14159265358979323846;
    double r = std::sqrt(std::max(0.0, 1.0 - z * z));
    return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), static_cast<float>(z)};
}

// Volume grows with the cube of the radius: a draw of 0.125 gives radius 0.5.
Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * static_cast<float>(std::cbrt(Unit())); }

Quaternion Random::Rotation() {
    // Shoemake's method: uniform over SO(3).
    double u1 = Unit(), u2 = Unit() * 2.0 * 3.14159265358979323846, u3 = Unit() * 2.0 * 3.14159265358979323846;
    double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
    Quaternion q(static_cast<float>(b * std::cos(u3)), static_cast<float>(a * std::sin(u2)),
                 static_cast<float>(a * std::cos(u2)), static_cast<float>(b * std::sin(u3)));
    return glm::normalize(q);
}

} // namespace Engine
