// Everything a backend needs to draw one frame, gathered by the Renderer: camera, light, objects
// and their sub-mesh draws in drawing order, sprites, particles and blob shadows.
// Depends on the engine math and ShaderKind; the other render types are only named.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Math.h"
#include "platform/render/Shader.h"

namespace Engine {

class Mesh;
class ParticleSystem;
class SpriteRenderer;
class Texture2D;

struct RenderFrame {
    // One renderer's placement, shared by the draws of its sub-meshes.
    struct Object {
        glm::mat4 model;
        glm::mat3 normalMatrix; // inverse transpose of the model's 3x3, made once per object
    };
    // What a material asks of the program, except its colour, which each draw carries:
    // draws of one mesh with equal surfaces can go in one instanced call.
    struct Surface {
        ShaderKind kind;          // Lit or Unlit
        const Texture2D* texture; // null: untextured (white)
        Vector4 mainTexST;
        float metallic;   // 0..1
        float glossiness; // 0..1
        Color emission;
        friend bool operator==(const Surface&, const Surface&) = default;
    };
    struct MeshDraw {
        const Mesh* mesh;
        int32_t subMesh;
        int32_t object;  // into objects
        int32_t surface; // into surfaces
        Color color;
        float viewDepth;     // of the object's bounds centre along the camera's forward axis
        int32_t rank = 0;    // the surface's place in drawing order, set when sorting
        uint64_t meshId = 0; // set when sorting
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
        // A rectangle of the blob that its caster hides from the camera (a box over the receiver), left
        // undrawn: its corners in the blob's own units (its half sizes are 1). None when empty.
        Vector2 holeMin{0}, holeMax{0};
    };

    int32_t width = 0, height = 0; // of the screen
    // What the 3D scene is drawn at before it is scaled up to the screen: the Renderer's scene scale.
    int32_t sceneWidth = 0, sceneHeight = 0;
    Color clearColor;
    glm::mat4 view{1}, projection{1};
    Vector3 cameraPosition{0}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    Vector3 lightDirection{0, -1, 0}; // the way the light travels
    Color lightColor = Color::White();
    Color ambientColor = Color::Black();
    std::vector<Object> objects;
    std::vector<Surface> surfaces;
    // Grouped by program and surface (nearest group first), then by mesh, then front to back:
    // few state changes, runs of one mesh for instancing, and early depth rejection.
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent; // back to front
    std::vector<SpriteDraw> sprites;
    std::vector<const ParticleSystem*> particles;
    std::vector<Blob> blobs;

    // Empties the lists and keeps their storage, for a frame built every frame.
    void Clear() {
        objects.clear();
        surfaces.clear();
        opaque.clear();
        transparent.clear();
        sprites.clear();
        particles.clear();
        blobs.clear();
    }
};

} // namespace Engine
