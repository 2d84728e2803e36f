#include "StateHash.h"

#include <cstdio>
#include <cstring>

using namespace Engine;

namespace {
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
};

void Walk(Fnv& f, const Transform& t) {
    f.Text(t.sceneObject().name());
    f.Text(t.sceneObject().tag());
    f.Value(t.sceneObject().activeSelf());
    Vector3 p = t.localPosition(), s = t.localScale();
    Quaternion q = t.localRotation();
    f.Value(p);
    f.Value(q);
    f.Value(s);
    for (Transform* c : t.children())
        Walk(f, *c);
}
} // namespace

uint64_t StateHash::Of(const World& world, int32_t score, int32_t storedLevel) {
    Fnv f;
    auto& w = const_cast<World&>(world);
    for (Scene* scene : {&w.ActiveScene(), &w.KeptScene()}) {
        for (auto& root : world.RootObjects(*scene))
            Walk(f, root->transform());
    }
    f.Value(score);
    f.Value(storedLevel);
    return f.h;
}

std::string StateHash::Hex(uint64_t hash) {
    // Sixteen digits plus the terminator; leading zeros stay, so 255 ends in 00ff.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}
