#include "platform/render/GlBackend.h"

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace Engine {
namespace {

// One source for desktop and ES: only the header differs.
const char* MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uMainTexST;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
void main() {
    vec4 w = uModel * vec4(aPosition, 1.0);
    vWorldPos = w.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV * uMainTexST.xy + uMainTexST.zw;
    gl_Position = uViewProj * w;
}
)";

const char* LitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform float uMetallic;
uniform float uGlossiness;
uniform vec3 uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uMainTex, vUV) * uColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = normalize(-uLightDir);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(l + v);
    float ndl = max(dot(n, l), 0.0);
    float metal = clamp(uMetallic, 0.0, 1.0);
    float gloss = clamp(uGlossiness, 0.0, 1.0);
    vec3 diffuse = albedo.rgb * (1.0 - 0.85 * metal);
    vec3 specColor = mix(vec3(0.04), albedo.rgb, metal);
    float shininess = exp2(10.0 * gloss + 1.0);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
    // Sky above, darker bounce below: soft fill without a second light.
    vec3 ambient = uAmbient * mix(0.7, 1.15, n.y * 0.5 + 0.5);
    // Metals mirror a bright sky and the light, so a metallic finish reads at a glance.
    vec3 r = reflect(-v, n);
    vec3 env = uAmbient * mix(0.3, 1.7, clamp(r.y * 0.5 + 0.5, 0.0, 1.0)) + uLightColor * pow(max(dot(r, l), 0.0), 6.0) * 0.6;
    vec3 color = diffuse * (ambient + uLightColor * ndl) + specColor * uLightColor * highlight * ndl
               + env * specColor * metal * (0.4 + 0.6 * gloss) + uEmission;
    fragColor = vec4(color, albedo.a);
}
)";

const char* UnlitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
uniform sampler2D uMainTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUV) * uColor; }
)";

const char* QuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* QuadFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUV) * vColor; }
)";

struct Program {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, mainTexST = -1, mainTex = -1, color = -1, metallic = -1,
          glossiness = -1, emission = -1, lightDir = -1, lightColor = -1, ambient = -1, cameraPos = -1;
};

GLuint Compile(GLenum type, const std::string& source) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("GlBackend: shader does not compile: ") + log);
    }
    return s;
}

Program Link(const std::string& header, const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment);
    Program p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        glDeleteProgram(p.id);
        throw std::runtime_error(std::string("GlBackend: program does not link: ") + log);
    }
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = u("uModel");
    p.viewProj = u("uViewProj");
    p.normalMatrix = u("uNormalMatrix");
    p.mainTexST = u("uMainTexST");
    p.mainTex = u("uMainTex");
    p.color = u("uColor");
    p.metallic = u("uMetallic");
    p.glossiness = u("uGlossiness");
    p.emission = u("uEmission");
    p.lightDir = u("uLightDir");
    p.lightColor = u("uLightColor");
    p.ambient = u("uAmbient");
    p.cameraPos = u("uCameraPos");
    return p;
}

// GPU copies remember which backend made them: a new context needs new ones.
struct GpuTexture final : GpuResource {
    std::shared_ptr<bool> alive;
    GLuint id = 0;
    int32_t width = 0, height = 0;
    ~GpuTexture() override {
        if (*alive) glDeleteTextures(1, &id);
    }
};

struct GpuMesh final : GpuResource {
    std::shared_ptr<bool> alive;
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    std::vector<std::pair<size_t, GLsizei>> subMeshes; // byte offset, index count
    ~GpuMesh() override {
        if (!*alive) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
    }
};

struct QuadVertexData {
    float x, y, z, u, v, r, g, b, a;
};

} // namespace

struct GlBackend::Impl {
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Program lit, unlit, quad;
    GLuint quadVao = 0, quadVbo = 0;
    std::unique_ptr<Texture2D> white, dot, blob;
    std::vector<QuadVertexData> quads;

    GpuTexture& TextureOf(const Texture2D& t) {
        auto* g = dynamic_cast<GpuTexture*>(t.gpu().get());
        if (g && g->alive == alive && g->width == t.width() && g->height == t.height()) return *g;
        auto fresh = std::make_unique<GpuTexture>();
        fresh->alive = alive;
        fresh->width = t.width();
        fresh->height = t.height();
        glGenTextures(1, &fresh->id);
        glBindTexture(GL_TEXTURE_2D, fresh->id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
        // The mip chain lives on the CPU, so a paint stroke rebuilds and sends only the rows under it.
        t.BuildMipChain();
        for (int32_t level = 1; level < t.MipLevelCount(); ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, t.MipWidth(level), t.MipHeight(level), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t.MipRow(level, 0));
        }
        GpuTexture& out = *fresh;
        t.gpu() = std::move(fresh);
        return out;
    }

    void Bind(const Texture2D& t) {
        GpuTexture& g = TextureOf(t);
        glBindTexture(GL_TEXTURE_2D, g.id);
        const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.filterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filterLinear ? GL_LINEAR : GL_NEAREST);
    }

    GpuMesh& MeshOf(const Mesh& m) {
        auto* g = dynamic_cast<GpuMesh*>(m.gpu().get());
        if (g && g->alive == alive && g->version == m.version()) return *g;
        if (!g || g->alive != alive) {
            auto fresh = std::make_unique<GpuMesh>();
            fresh->alive = alive;
            glGenVertexArrays(1, &fresh->vao);
            glGenBuffers(1, &fresh->vbo);
            glGenBuffers(1, &fresh->ebo);
            g = fresh.get();
            m.gpu() = std::move(fresh);
        }
        const auto& v = m.vertices();
        const auto& n = m.normals();
        const auto& uv = m.uv();
        std::vector<float> data;
        data.reserve(v.size() * 8);
        for (size_t i = 0; i < v.size(); ++i) {
            const Vector3 nn = i < n.size() ? n[i] : Vector3(0, 1, 0);
            const Vector2 tt = i < uv.size() ? uv[i] : Vector2(0);
            data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y});
        }
        std::vector<uint32_t> indices;
        g->subMeshes.clear();
        for (int32_t s = 0; s < m.subMeshCount(); ++s) {
            const auto& tris = m.GetTriangles(s);
            g->subMeshes.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(tris.size()));
            for (int32_t i : tris) indices.push_back(static_cast<uint32_t>(i));
        }
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        g->version = m.version();
        return *g;
    }

    void DrawMesh(const RenderFrame& f, const RenderFrame::MeshDraw& d, bool transparentPass) {
        GpuMesh& g = MeshOf(*d.mesh);
        glBindVertexArray(g.vao);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        for (size_t s = 0; s < g.subMeshes.size(); ++s) {
            if (g.subMeshes[s].second == 0) continue;
            const Material* m = s < d.materials.size() ? d.materials[s] : nullptr;
            if ((m && m->IsTransparent()) != transparentPass) continue;
            const bool isLit = !m || m->shader().kind() == ShaderKind::Lit;
            const Program& p = isLit ? lit : unlit;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(f.projection * f.view));
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(d.model));
            glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            static const int32_t colorId = Shader::PropertyToID("_Color"), texId = Shader::PropertyToID("_MainTex"),
                                 stId = Shader::PropertyToID("_MainTex_ST"), metalId = Shader::PropertyToID("_Metallic"),
                                 glossId = Shader::PropertyToID("_Glossiness"),
                                 emissionId = Shader::PropertyToID("_EmissionColor");
            const Color c = m ? m->GetColor(colorId) : Color::White();
            glUniform4f(p.color, c.r, c.g, c.b, c.a);
            const Vector4 st = m ? m->GetVector(stId) : Vector4(1, 1, 0, 0);
            glUniform4f(p.mainTexST, st.x, st.y, st.z, st.w);
            glActiveTexture(GL_TEXTURE0);
            const Texture2D* tex = m ? m->GetTexture(texId).Get() : nullptr;
            Bind(tex ? *tex : *white);
            glUniform1i(p.mainTex, 0);
            if (isLit) {
                glUniform1f(p.metallic, m ? m->GetFloat(metalId) : 0.0f);
                glUniform1f(p.glossiness, m ? m->GetFloat(glossId) : 0.5f);
                const Color e = m ? m->GetColor(emissionId) : Color::Black();
                glUniform3f(p.emission, e.r, e.g, e.b);
                glUniform3f(p.lightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
                glUniform3f(p.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
                glUniform3f(p.ambient, f.ambientColor.r, f.ambientColor.g, f.ambientColor.b);
                glUniform3f(p.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
            }
            glDrawElements(GL_TRIANGLES, g.subMeshes[s].second, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(g.subMeshes[s].first));
        }
    }

    void AddQuad(const Vector3& c, const Vector3& right, const Vector3& up, const Color& col, bool flipU = false,
                 bool flipV = false) {
        const float u0 = flipU ? 1.f : 0.f, u1 = 1 - u0, v0 = flipV ? 1.f : 0.f, v1 = 1 - v0;
        const Vector3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int i : {0, 1, 2, 0, 2, 3}) quads.push_back({p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a});
    }

    void FlushQuads(const RenderFrame& f, const Texture2D& texture) {
        if (quads.empty()) return;
        glUseProgram(quad.id);
        glUniformMatrix4fv(quad.viewProj, 1, GL_FALSE, glm::value_ptr(f.projection * f.view));
        glActiveTexture(GL_TEXTURE0);
        Bind(texture);
        glUniform1i(quad.mainTex, 0);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertexData)), quads.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
        glBindVertexArray(0);
        quads.clear();
    }
};

namespace {
// A round falloff, white with alpha: particles' dot and blob shadows.
std::unique_ptr<Texture2D> RadialTexture(int32_t size, float power, const char* name) {
    auto t = std::make_unique<Texture2D>(size, size, Color::Clear(), name);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            t->SetPixel(x, y, {1, 1, 1, std::pow(1 - d, power)});
        }
    }
    t->repeat = false;
    return t;
}
} // namespace

GlBackend::GlBackend(bool gles) : impl_(std::make_unique<Impl>()) {
    const std::string header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    impl_->lit = Link(header, MeshVertex, LitFragment);
    impl_->unlit = Link(header, MeshVertex, UnlitFragment);
    impl_->quad = Link(header, QuadVertex, QuadFragment);
    glGenVertexArrays(1, &impl_->quadVao);
    glGenBuffers(1, &impl_->quadVbo);
    glBindVertexArray(impl_->quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl_->quadVbo);
    const GLsizei stride = sizeof(QuadVertexData);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    impl_->white = std::make_unique<Texture2D>(1, 1, Color::White(), "white");
    impl_->dot = RadialTexture(64, 1.5f, "particle-dot");
    impl_->blob = RadialTexture(64, 2.0f, "blob-shadow");
}

uint64_t GlBackend::TextureName(const Texture2D& texture) {
    auto* gpu = dynamic_cast<const GpuTexture*>(texture.gpu().get());
    return gpu && *gpu->alive ? gpu->id : 0;
}

GlBackend::~GlBackend() {
    impl_->white.reset();
    impl_->dot.reset();
    impl_->blob.reset();
    glDeleteProgram(impl_->lit.id);
    glDeleteProgram(impl_->unlit.id);
    glDeleteProgram(impl_->quad.id);
    glDeleteVertexArrays(1, &impl_->quadVao);
    glDeleteBuffers(1, &impl_->quadVbo);
    // Meshes and textures that outlive us must not free names of a context we no longer own.
    *impl_->alive = false;
}

void GlBackend::UploadTexture(const Texture2D& texture, const std::vector<RowSpan>& rows, bool updateMipmaps) {
    CountUpload(rows);
    auto* existing = dynamic_cast<GpuTexture*>(texture.gpu().get());
    const bool fresh = !existing || existing->alive != impl_->alive || existing->width != texture.width() ||
                       existing->height != texture.height();
    GpuTexture& g = impl_->TextureOf(texture); // a new one holds every row already
    if (fresh) return;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const RowSpan& r : rows) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r.first, texture.width(), r.count, GL_RGBA, GL_UNSIGNED_BYTE, texture.Row(r.first));
    }
    if (!updateMipmaps) return;
    for (int32_t level = 1; level < texture.MipLevelCount(); ++level) {
        for (const RowSpan& r : texture.LastMipSpans(level)) {
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, r.first, texture.MipWidth(level), r.count, GL_RGBA,
                            GL_UNSIGNED_BYTE, texture.MipRow(level, r.first));
        }
    }
}

void GlBackend::Draw(const RenderFrame& f) {
    Impl& im = *impl_;
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, f.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // clockwise front faces, seen through our left-handed camera
    glDisable(GL_BLEND);

    for (const auto& d : f.meshes) im.DrawMesh(f, d, false);

    // Blob shadows: flat on the receiver, blended over it without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    for (const auto& b : f.blobs) {
        im.AddQuad(b.center, {b.size.x * 0.5f, 0, 0}, {0, 0, b.size.y * 0.5f}, {0, 0, 0, 0.55f * b.strength});
    }
    im.FlushQuads(f, *im.blob);
    glDisable(GL_POLYGON_OFFSET_FILL);

    std::vector<const RenderFrame::MeshDraw*> blended;
    for (const auto& d : f.meshes) {
        if (d.transparent) blended.push_back(&d);
    }
    std::stable_sort(blended.begin(), blended.end(), [](auto* a, auto* b) { return a->viewDepth > b->viewDepth; });
    glEnable(GL_CULL_FACE);
    for (const auto* d : blended) im.DrawMesh(f, *d, true);
    glDisable(GL_CULL_FACE);

    for (const auto& s : f.sprites) {
        const Color c = s.sprite->color;
        im.AddQuad(Vector3(s.model[3]), Vector3(s.model[0]) * 0.5f, Vector3(s.model[1]) * 0.5f, c);
        im.FlushQuads(f, *s.sprite->sprite);
    }

    for (const ParticleSystem* p : f.particles) {
        glBlendFunc(GL_SRC_ALPHA, p->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        for (const Particle& q : p->particles()) {
            Color c = q.color;
            if (p->fadeOut) c.a *= 1 - q.age / q.lifetime;
            im.AddQuad(q.position, f.cameraRight * (q.size * 0.5f), f.cameraUp * (q.size * 0.5f), c);
        }
        const Texture2D* t = p->texture.Get();
        im.FlushQuads(f, t ? *t : *im.dot);
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

std::vector<uint8_t> GlBackend::ReadPixels(int32_t width, int32_t height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

} // namespace Engine
