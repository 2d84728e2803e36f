// Shape checks for meshes made in code: closed, wound outwards, uv in range, v following the height.
// Header-only, shared by the render and game tests. Depends on GoogleTest and the render Mesh.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/Mesh.h"

namespace MeshChecks {

// Positions welded on a fine grid, so uv seams and hard edges (split vertices) do not open the surface.
inline std::tuple<long, long, long> Key(const Engine::Vector3& p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Every edge is met by exactly two triangles that run it in opposite directions (closed and consistently wound).
inline testing::AssertionResult Closed(const Engine::Mesh& mesh) {
    std::map<std::tuple<long, long, long>, int> ids;
    std::vector<Engine::Vector3> at; // a position per welded id, for the message
    auto id = [&](int32_t v) {
        auto [it, added] = ids.try_emplace(Key(mesh.vertices()[v]), static_cast<int>(ids.size()));
        if (added) at.push_back(mesh.vertices()[v]);
        return it->second;
    };
    std::map<std::pair<int, int>, int> directed;
    const std::vector<int32_t> t = mesh.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        const int a = id(t[i]), b = id(t[i + 1]), c = id(t[i + 2]);
        if (a == b || b == c || a == c) continue; // a flat sliver adds no edge of its own
        ++directed[{a, b}], ++directed[{b, c}], ++directed[{c, a}];
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1) {
            const Engine::Vector3 a = at[edge.first], b = at[edge.second];
            return testing::AssertionFailure() << "edge (" << a.x << ", " << a.y << ", " << a.z << ")-(" << b.x << ", "
                                               << b.y << ", " << b.z << ") is used " << count << " times and reversed "
                                               << (back == directed.end() ? 0 : back->second) << " times";
        }
    }
    return t.empty() ? testing::AssertionFailure() << "no triangles" : testing::AssertionSuccess();
}

// The volume enclosed, positive when faces wind outwards the engine's way.
inline double SignedVolume(const Engine::Mesh& mesh) {
    const std::vector<int32_t> t = mesh.triangles();
    const auto& v = mesh.vertices();
    double sum = 0;
    for (size_t i = 0; i < t.size(); i += 3)
        sum += glm::dot(v[t[i]], glm::cross(v[t[i + 1]], v[t[i + 2]]));
    return sum / 6;
}

// Vertex normals on the front side of every face they belong to.
inline testing::AssertionResult NormalsFollowFaces(const Engine::Mesh& mesh) {
    const std::vector<int32_t> t = mesh.triangles();
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    if (n.size() != v.size()) return testing::AssertionFailure() << "normal count differs from vertex count";
    for (size_t i = 0; i < t.size(); i += 3) {
        const Engine::Vector3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        if (glm::length(face) < 1e-9f) continue;
        for (int k = 0; k < 3; ++k) {
            if (glm::dot(face, n[t[i + k]]) <= 0)
                return testing::AssertionFailure() << "triangle " << i / 3 << " faces against its normals";
        }
    }
    return testing::AssertionSuccess();
}

// uv inside the unit square, and v a non-decreasing function of the height (equal heights, equal v).
inline testing::AssertionResult VFollowsHeight(const Engine::Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& uv = mesh.uv();
    if (uv.size() != v.size()) return testing::AssertionFailure() << "uv count differs from vertex count";
    std::vector<std::pair<float, float>> byHeight;
    for (size_t i = 0; i < v.size(); ++i) {
        if (uv[i].x < 0 || uv[i].x > 1 || uv[i].y < 0 || uv[i].y > 1) {
            return testing::AssertionFailure() << "uv (" << uv[i].x << ", " << uv[i].y << ") outside [0, 1]";
        }
        byHeight.push_back({v[i].y, uv[i].y});
    }
    std::sort(byHeight.begin(), byHeight.end());
    for (size_t i = 1; i < byHeight.size(); ++i) {
        const bool sameHeight = byHeight[i].first - byHeight[i - 1].first < 1e-5f;
        if (sameHeight ? std::abs(byHeight[i].second - byHeight[i - 1].second) > 1e-5f
                       : byHeight[i].second < byHeight[i - 1].second - 1e-6f) {
            return testing::AssertionFailure()
                   << "v " << byHeight[i].second << " at height " << byHeight[i].first << " after v "
                   << byHeight[i - 1].second << " at height " << byHeight[i - 1].first;
        }
    }
    return testing::AssertionSuccess();
}

} // namespace MeshChecks
