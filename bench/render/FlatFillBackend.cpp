#include "bench/render/FlatFillBackend.h"

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"

using namespace Engine;

namespace {

// Meshes take their placement per instance; loose triangles (blobs, sprites, particles) come in
// world space with the placement attribute held at the identity.
const char* VertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (aModel * vec4(aPosition, 1.0)); }
)";

const char* FragmentSource = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.5, 0.5, 0.5, 1.0); }
)";

// A mat4 attribute fills four locations, one per column, so this covers 4 to 7. It must match the
// layout location of aModel in the vertex shader.
constexpr GLuint ModelAttribute = 4;

// Returns a shader the caller must delete. On failure it reads the log first, since deleting the
// shader discards it, then throws.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("FlatFillBackend: shader does not compile: ") + log);
    }
    return s;
}

struct MeshCopy {
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    std::vector<std::pair<size_t, GLsizei>> subMeshes; // byte offset, index count
};

} // namespace

struct FlatFillBackend::Impl {
    GLuint program = 0, instanceVbo = 0, looseVao = 0, looseVbo = 0;
    GLint viewProj = -1;
    std::unordered_map<uint64_t, MeshCopy> meshes; // by the mesh's instance id
    std::vector<glm::mat4> instances;
    std::vector<Vector3> loose;

    MeshCopy& CopyOf(const Mesh& m) {
        MeshCopy& c = meshes[m.InstanceId()];
        if (c.vao != 0 && c.version == m.version()) return c;
        if (c.vao == 0) {
            glGenVertexArrays(1, &c.vao);
            glGenBuffers(1, &c.vbo);
            glGenBuffers(1, &c.ebo);
        }
        glBindVertexArray(c.vao);
        glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(Vector3)),
                     m.vertices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
        std::vector<uint32_t> indices;
        c.subMeshes.clear();
        for (int32_t s = 0; s < m.subMeshCount(); ++s) {
            const auto& tris = m.GetTriangles(s);
            c.subMeshes.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(tris.size()));
            indices.insert(indices.end(), tris.begin(), tris.end());
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        for (GLuint a = ModelAttribute; a < ModelAttribute + 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        c.version = m.version();
        return c;
    }

    // Runs of one mesh and sub-mesh as one instanced call each, whatever their surfaces.
    void DrawMeshes(const std::vector<RenderFrame::MeshDraw>& draws, size_t first) {
        for (size_t i = 0; i < draws.size();) {
            const RenderFrame::MeshDraw& d = draws[i];
            size_t end = i + 1;
            while (end < draws.size() && draws[end].mesh == d.mesh && draws[end].subMesh == d.subMesh)
                ++end;
            MeshCopy& c = CopyOf(*d.mesh);
            const auto [offset, count] = c.subMeshes[static_cast<size_t>(d.subMesh)];
            glBindVertexArray(c.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            for (GLuint col = 0; col < 4; ++col) {
                glVertexAttribPointer(
                    ModelAttribute + col, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                    reinterpret_cast<void*>((first + i) * sizeof(glm::mat4) + col * sizeof(glm::vec4)));
            }
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset),
                                    static_cast<GLsizei>(end - i));
            i = end;
        }
        glBindVertexArray(0);
    }

    void AddQuad(const Vector3& c, const Vector3& right, const Vector3& up) {
        const Vector3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
        for (int i : {0, 1, 2, 0, 2, 3})
            loose.push_back(p[i]);
    }

    // In the same bounded draws as the real backend, which llvmpipe's clipping needs.
    void FlushLoose() {
        if (loose.empty()) return;
        glBindVertexArray(looseVao);
        glBindBuffer(GL_ARRAY_BUFFER, looseVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(loose.size() * sizeof(Vector3)), loose.data(),
                     GL_STREAM_DRAW);
        constexpr GLsizei Chunk = 768;
        const auto total = static_cast<GLsizei>(loose.size());
        for (GLsizei at = 0; at < total; at += Chunk)
            glDrawArrays(GL_TRIANGLES, at, std::min(Chunk, total - at));
        glBindVertexArray(0);
        loose.clear();
    }
};

FlatFillBackend::FlatFillBackend() : impl_(std::make_unique<Impl>()) {
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentSource);
    Impl& im = *impl_;
    im.program = glCreateProgram();
    glAttachShader(im.program, vs);
    glAttachShader(im.program, fs);
    glLinkProgram(im.program);
    // Attached shaders are only marked for deletion here and go when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(im.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(im.program);
        throw std::runtime_error("FlatFillBackend: program does not link");
    }
    im.viewProj = glGetUniformLocation(im.program, "uViewProj");
    glGenBuffers(1, &im.instanceVbo);
    glGenVertexArrays(1, &im.looseVao);
    glGenBuffers(1, &im.looseVbo);
    // Locations 4 to 7 stay disabled in this vertex array, so loose triangles read the constant
    // attribute values that Draw sets. Refilling looseVbo keeps its name, so the pointer recorded
    // here remains valid.
    glBindVertexArray(im.looseVao);
    glBindBuffer(GL_ARRAY_BUFFER, im.looseVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
    glBindVertexArray(0);
}

FlatFillBackend::~FlatFillBackend() {
    for (auto& [id, c] : impl_->meshes) {
        glDeleteVertexArrays(1, &c.vao);
        glDeleteBuffers(1, &c.vbo);
        glDeleteBuffers(1, &c.ebo);
    }
    glDeleteProgram(impl_->program);
    glDeleteBuffers(1, &impl_->instanceVbo);
    glDeleteVertexArrays(1, &impl_->looseVao);
    glDeleteBuffers(1, &impl_->looseVbo);
}

void FlatFillBackend::Draw(const RenderFrame& f) {
    Impl& im = *impl_;
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, f.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(im.program);
    const glm::mat4 viewProj = f.projection * f.view;
    glUniformMatrix4fv(im.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    // Loose triangles are already in world space.
    for (GLuint col = 0; col < 4; ++col) {
        glm::vec4 v(0);
        v[static_cast<glm::length_t>(col)] = 1;
        glVertexAttrib4f(ModelAttribute + col, v.x, v.y, v.z, v.w);
    }

    im.instances.clear();
    for (const auto* list : {&f.opaque, &f.transparent}) {
        for (const auto& d : *list)
            im.instances.push_back(f.objects[static_cast<size_t>(d.object)].model);
    }
    if (!im.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.instances.size() * sizeof(glm::mat4)),
                     im.instances.data(), GL_STREAM_DRAW);
    }
    im.DrawMeshes(f.opaque, 0);

    // Blob shadows: the same triangles on the receiver, without writing depth.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    constexpr float Root3 = 1.7320508f;
    const float corners[3][2] = {{0, 2}, {-Root3, -1}, {Root3, -1}};
    for (const auto& b : f.blobs) {
        const Vector3 right(b.size.x * 0.5f, 0, 0), up(0, 0, b.size.y * 0.5f);
        for (const auto& l : corners)
            im.loose.push_back(b.center + right * l[0] + up * l[1]);
    }
    im.FlushLoose();
    glDisable(GL_POLYGON_OFFSET_FILL);

    glEnable(GL_CULL_FACE);
    im.DrawMeshes(f.transparent, f.opaque.size());
    glDisable(GL_CULL_FACE);

    for (const auto& s : f.sprites)
        im.AddQuad(Vector3(s.model[3]), Vector3(s.model[0]) * 0.5f, Vector3(s.model[1]) * 0.5f);
    im.FlushLoose();
    for (const ParticleSystem* p : f.particles) {
        for (const Particle& q : p->particles())
            im.AddQuad(q.position, f.cameraRight * (q.size * 0.5f), f.cameraUp * (q.size * 0.5f));
    }
    im.FlushLoose();

    glDepthMask(GL_TRUE);
    glUseProgram(0);
}

std::vector<uint8_t> FlatFillBackend::ReadPixels(int32_t width, int32_t height) {
    // Four bytes per pixel, with rows from the bottom up as GL returns them. Widening width first
    // makes the whole product size_t.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}
