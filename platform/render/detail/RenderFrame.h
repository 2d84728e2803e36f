// Everything a backend needs to draw one frame, gathered by the Renderer from
// the scene: camera, light, mesh draws, sprites, particles and blob shadows.
// Depends on the engine math; the render components are only named.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Math.h"

namespace Engine {

class Material;
class Mesh;
class ParticleSystem;
class SpriteRenderer;

struct RenderFrame {
    struct MeshDraw {
        const Mesh* mesh;
        std::vector<const Material*> materials; // one per sub-mesh; null draws the default
        glm::mat4 model;
        float viewDepth; // for back-to-front blending
        bool transparent;
    };
    struct SpriteDraw {
        const SpriteRenderer* sprite;
        glm::mat4 model; // includes the sprite's size
        float viewDepth;
    };
    struct Blob {
        Vector3 center; // on the receiving surface
        Vector2 size;   // along X and Z
        float strength; // 0..1
    };

    int32_t width = 0, height = 0;
    Color clearColor;
    glm::mat4 view{1}, projection{1};
    Vector3 cameraPosition{0}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    Vector3 lightDirection{0, -1, 0}; // the way the light travels
    Color lightColor = Color::White();
    Color ambientColor = Color::Black();
    std::vector<MeshDraw> meshes;
    std::vector<SpriteDraw> sprites;
    std::vector<const ParticleSystem*> particles;
    std::vector<Blob> blobs;
};

} // namespace Engine
