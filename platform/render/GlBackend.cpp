#include "platform/render/GlBackend.h"

#ifdef WOODLINE_GLES
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshShape.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace Engine {
namespace {

// One source for desktop and ES: only the header differs. The defines pick a program's
// variant: TEXTURED, METALLIC (a mirrored sky and tinted highlight), FLAT (meshes whose faces
// each have one normal: the face's light is worked out once per vertex, exactly) and ROUGH (flat
// and matte with a glossiness up to 0.2: the highlight is so broad and faint, a few levels of
// 255 at most, that it is worked out per vertex too, and a pixel only interpolates it).
// Every mesh draw is instanced: the colour, placement and normal matrix come per instance.
const char* MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uMainTexST;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec4 uSurface;
out vec3 vWorldPos;
#ifdef ROUGH
out float vHighlight;
#endif
#ifdef FLAT
flat out vec3 vNormal;
flat out vec4 vLight; // ambient fill plus direct light, and the light's cosine in w
out vec3 vToCamera;
out vec2 vFace; // the normal and the light direction dotted with vToCamera: linear across a face
#else
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUV;
#endif
flat out vec4 vColor;
void main() {
    vec4 w = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProj * w;
    vColor = aColor;
    vWorldPos = w.xyz;
#ifdef TEXTURED
    vUV = aUV * uMainTexST.xy + uMainTexST.zw;
#endif
#ifdef FLAT
    vec3 n = normalize(aNormalMatrix * aNormal);
    float ndl = max(dot(n, uLightDir), 0.0);
    vNormal = n;
    vLight = vec4(uAmbient * mix(0.7, 1.15, n.y * 0.5 + 0.5) + uLightColor * ndl, ndl);
    vToCamera = uCameraPos - w.xyz;
    vFace = vec2(dot(n, vToCamera), dot(uLightDir, vToCamera));
#ifdef ROUGH
    vec3 h = normalize(uLightDir + normalize(vToCamera));
    vHighlight = 0.04 * pow(max(dot(n, h), 0.0), uSurface.x) * uSurface.y * ndl;
#endif
#else
    vNormal = aNormalMatrix * aNormal;
#endif
}
)";

// Colour is albedo times diffuse light, plus a highlight, plus emission; the defines decide how
// much of that arrives from the vertex shader. The flat, non-metallic branch does not build the
// half vector: for unit l and v, the squared length of l + v is 2 + 2 dot(l, v), so the cosine
// follows from the two dot products in vFace. The 1e-12 floor keeps the inverse square root finite
// when l and v are opposite.
const char* LitFragment = R"(
in vec3 vWorldPos;
#ifdef ROUGH
in float vHighlight;
#endif
#ifdef FLAT
flat in vec3 vNormal;
flat in vec4 vLight;
in vec3 vToCamera;
in vec2 vFace;
#else
in vec3 vNormal;
#endif
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uMainTex;
#endif
flat in vec4 vColor;
uniform vec3 uLightDir; // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uEmission;
uniform vec4 uSurface; // shininess, its normalisation, metallic, weight of the mirrored sky
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uMainTex, vUV) * vColor;
#else
    vec4 albedo = vColor;
#endif
#ifdef ROUGH
    vec3 color = albedo.rgb * vLight.xyz + uLightColor * vHighlight;
#else
    vec3 l = uLightDir;
#ifdef FLAT
    // Back faces are culled for every mesh draw, so the face's own normal is the lit side.
    vec3 n = vNormal;
    vec3 light = vLight.xyz;
    float ndl = vLight.w;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, l), 0.0);
    // Sky above, darker bounce below: soft fill without a second light.
    vec3 light = uAmbient * mix(0.7, 1.15, n.y * 0.5 + 0.5) + uLightColor * ndl;
#endif
#if defined(FLAT) && !defined(METALLIC)
    // The half vector's cosine, normalize(l + v) with v = d / |d|, from terms linear across the face.
    float invDistance = inversesqrt(dot(vToCamera, vToCamera));
    float ndh = (dot(n, l) + vFace.x * invDistance) * inversesqrt(max(2.0 + 2.0 * vFace.y * invDistance, 1e-12));
#else
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(l + v);
    float ndh = dot(n, h);
#endif
    float highlight = pow(max(ndh, 0.0), uSurface.x) * uSurface.y;
#ifdef METALLIC
    // Metals mirror a bright sky and the light, so a metallic finish reads at a glance.
    float metal = uSurface.z;
    vec3 specColor = mix(vec3(0.04), albedo.rgb, metal);
    vec3 r = reflect(-v, n);
    vec3 env = uAmbient * mix(0.3, 1.7, clamp(r.y * 0.5 + 0.5, 0.0, 1.0)) + uLightColor * pow(max(dot(r, l), 0.0), 6.0) * 0.6;
    vec3 color = albedo.rgb * (1.0 - 0.85 * metal) * light + specColor * uLightColor * (highlight * ndl)
               + env * specColor * uSurface.w;
#else
    // Matte: the dielectric highlight only; the mirrored sky weighs nothing without metal.
    vec3 color = albedo.rgb * light + uLightColor * (0.04 * highlight * ndl);
#endif
#endif
    fragColor = vec4(color + uEmission, albedo.a);
}
)";

// Texture times instance colour, or the colour alone. Light and emission are not used in this
// variant, so their locations are -1 and the values DrawMeshes sends for them are ignored.
const char* UnlitFragment = R"(
flat in vec4 vColor;
out vec4 fragColor;
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uMainTex;
#endif
void main() {
#ifdef TEXTURED
    fragColor = texture(uMainTex, vUV) * vColor;
#else
    fragColor = vColor;
#endif
}
)";

// Positions arrive in world space, since AddQuad and AddBlob place the corners on the CPU, so
// there is no model matrix. Locations 0, 2 and 3 must match those the constructor sets on quadVao.
const char* QuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
flat out vec4 vColor; // one colour per quad or blob
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* QuadFragment = R"(
in vec2 vUV;
flat in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUV) * vColor; }
)";

// Blob shadows: the soft round falloff of the unit disc, worked out per pixel from the blob's own
// coordinates. A blob is one triangle around its disc: on a software rasteriser thousands of
// chips lay one each, and there a triangle costs more than the pixels it adds over a square.
const char* BlobFragment = R"(
in vec2 vUV;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    float edge = 1.0 - min(1.0, length(vUV));
    // Full in the middle, soft at the rim: the shade still shows around a caster's foot.
    fragColor = vec4(vColor.rgb, vColor.a * edge * edge * (3.0 - 2.0 * edge));
}
)";

// Far copies of a small box (chips) stand in as one screen rectangle each, around the placed box:
// a software rasteriser pays per vertex and triangle far more than for the few pixels a chip
// covers. Each pixel casts its ray through the box's three slabs in the box's own space, so
// coverage and depth are the box's own; the three faces it can show are lit once per copy here,
// as the flat-faced program lights a face (its highlight taken at the face's centre: a few levels
// of 255 at most across a face this small).
const char* ImpostorVertex = R"(
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform vec3 uBoxCenter; // the mesh's bounds
uniform vec3 uBoxExtent; // half its size
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmission;
uniform vec4 uSurface;
out vec3 vRay; // in the box's space, from the camera (t = 0) to this corner of the rectangle (t = 1)
out vec2 vClipZW; // of the rectangle's corner
flat out vec3 vLow; // per axis, where the ray crosses the box's low and high planes is t = low / ray
flat out vec3 vHigh;
flat out vec4 vFaceX; // the camera-side face across each axis, lit, with the copy's alpha
flat out vec4 vFaceY;
flat out vec4 vFaceZ;
vec4 Lit(vec3 objectNormal, vec3 objectPoint) {
    vec3 n = normalize(aNormalMatrix * objectNormal);
    vec3 w = (aModel * vec4(objectPoint, 1.0)).xyz;
    float ndl = max(dot(n, uLightDir), 0.0);
    vec3 light = uAmbient * mix(0.7, 1.15, n.y * 0.5 + 0.5) + uLightColor * ndl;
    vec3 h = normalize(uLightDir + normalize(uCameraPos - w));
    float highlight = pow(max(dot(n, h), 0.0), uSurface.x) * uSurface.y;
    return vec4(aColor.rgb * light + uLightColor * (0.04 * highlight * ndl) + uEmission, aColor.a);
}
void main() {
    // The screen rectangle around the placed box's corners, at the depth of the nearest one.
    mat4 toClip = uViewProj * aModel;
    vec2 lo = vec2(1e30), hi = vec2(-1e30);
    float nearest = 1.0;
    for (int i = 0; i < 8; ++i) {
        vec3 s = vec3(float(i & 1), float((i >> 1) & 1), float(i >> 2)) * 2.0 - 1.0;
        vec4 clip = toClip * vec4(uBoxCenter + uBoxExtent * s, 1.0);
        vec3 ndc = clip.xyz / clip.w;
        lo = min(lo, ndc.xy);
        hi = max(hi, ndc.xy);
        nearest = min(nearest, ndc.z);
    }
    vec2 k = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec4 corner = uInverseViewProj * vec4(mix(lo, hi, k), nearest, 1.0);
    vec3 p = corner.xyz / corner.w;
    gl_Position = uViewProj * vec4(p, 1.0);
    vClipZW = gl_Position.zw;
    mat3 toObject = transpose(aNormalMatrix); // the inverse of the placement's 3x3
    vec3 camera = toObject * (uCameraPos - aModel[3].xyz) - uBoxCenter;
    vRay = toObject * (p - uCameraPos);
    vLow = -uBoxExtent - camera;
    vHigh = uBoxExtent - camera;
    vec3 side = mix(vec3(-1.0), vec3(1.0), greaterThan(camera, vec3(0.0)));
    vFaceX = Lit(vec3(side.x, 0.0, 0.0), uBoxCenter + vec3(side.x * uBoxExtent.x, 0.0, 0.0));
    vFaceY = Lit(vec3(0.0, side.y, 0.0), uBoxCenter + vec3(0.0, side.y * uBoxExtent.y, 0.0));
    vFaceZ = Lit(vec3(0.0, 0.0, side.z), uBoxCenter + vec3(0.0, 0.0, side.z * uBoxExtent.z));
}
)";

const char* ImpostorFragment = R"(
in vec3 vRay;
in vec2 vClipZW;
flat in vec3 vLow;
flat in vec3 vHigh;
flat in vec4 vFaceX;
flat in vec4 vFaceY;
flat in vec4 vFaceZ;
uniform vec4 uCameraClip; // the camera's position through the view and projection
out vec4 fragColor;
void main() {
    vec3 toLow = vLow / vRay, toHigh = vHigh / vRay;
    vec3 enter = min(toLow, toHigh), leave = max(toLow, toHigh);
    float tNear = max(max(enter.x, enter.y), enter.z);
    if (tNear > min(min(leave.x, leave.y), leave.z)) discard;
    vec2 zw = uCameraClip.zw + tNear * (vClipZW - uCameraClip.zw);
    gl_FragDepth = zw.x / zw.y * 0.5 + 0.5;
    fragColor = tNear == enter.x ? vFaceX : (tNear == enter.y ? vFaceY : vFaceZ);
}
)";

// A scene drawn smaller than the screen, scaled up over it with one bilinear fetch per pixel.
const char* UpscaleVertex = R"(
out vec2 vUV;
void main() {
    vUV = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(vUV * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* UpscaleFragment = R"(
in vec2 vUV;
uniform sampler2D uMainTex;
out vec4 fragColor;
void main() { fragColor = texture(uMainTex, vUV); }
)";

struct Program {
    GLuint id = 0;
    GLint viewProj = -1, mainTexST = -1, mainTex = -1, surface = -1, emission = -1, lightDir = -1, lightColor = -1,
          ambient = -1, cameraPos = -1, inverseViewProj = -1, cameraClip = -1, boxCenter = -1, boxExtent = -1;
    // What this program was last given, so a frame sends each uniform once per change.
    uint64_t frame = 0;
    // An index into the current frame's surfaces, or -1 for none yet. The same index can mean
    // another surface in the next frame, so DrawMeshes resets it.
    int32_t lastSurface = -1;
};

// Returns a shader the caller must delete, or deletes it and throws with the driver's log.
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
    p.viewProj = u("uViewProj");
    p.mainTexST = u("uMainTexST");
    p.mainTex = u("uMainTex");
    p.surface = u("uSurface");
    p.emission = u("uEmission");
    p.lightDir = u("uLightDir");
    p.lightColor = u("uLightColor");
    p.ambient = u("uAmbient");
    p.cameraPos = u("uCameraPos");
    p.inverseViewProj = u("uInverseViewProj");
    p.boxCenter = u("uBoxCenter");
    p.boxExtent = u("uBoxExtent");
    p.cameraClip = u("uCameraClip");
    glUseProgram(p.id);
    glUniform1i(p.mainTex, 0);
    glUseProgram(0);
    return p;
}

// A VAO whose per-instance attributes point nowhere yet.
constexpr size_t NoInstances = SIZE_MAX;

// GPU copies remember which backend made them: a new context needs new ones.
struct GpuTexture final : GpuResource {
    std::shared_ptr<bool> alive;
    GLuint id = 0;
    int32_t width = 0, height = 0;
    // The sampling set on the texture object, sent again only when the texture's own flags change.
    bool paramsSet = false, repeat = false, filterLinear = false;
    ~GpuTexture() override {
        if (*alive) glDeleteTextures(1, &id);
    }
};

struct GpuMesh final : GpuResource {
    std::shared_ptr<bool> alive;
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    std::vector<std::pair<size_t, GLsizei>> subMeshes; // byte offset, index count
    bool flat = false;                                 // every triangle's corners share one normal
    bool box = false;                 // a closed box, its own bounds, with each face's normal its outward axis
    size_t instancesAt = NoInstances; // byte offset in the instance buffer the VAO's instance attributes point at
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

// One mesh draw's per-instance attributes, locations 3 to 10 of the mesh programs.
struct InstanceData {
    // Twenty-nine floats without padding, 116 bytes: colour at 0, model at 16, normalMatrix at 80.
    float color[4];
    float model[16];
    float normalMatrix[9];
};
// A matrix attribute takes one location per column: the model matrix fills 4 to 7 and the normal
// matrix 8 to 10, matching the layout lines in MeshVertex.
constexpr GLuint ColorAttribute = 3, ModelAttribute = 4, NormalMatrixAttribute = 8;

// Program variants of the mesh programs, by index. Lit: textured or not, each plain, metallic,
// flat, flat and metallic, or flat and rough; unlit: textured or not.
constexpr uint32_t Textured = 1, Metallic = 2, Flat = 4, Rough = 8, Unlit = 16;
constexpr size_t VariantCount = 18;
bool IsVariant(uint32_t v) {
    if (v & Unlit) return (v & ~(Unlit | Textured)) == 0;
    return !(v & Rough) || ((v & Flat) && !(v & Metallic));
}
constexpr float RoughGlossiness = 0.2f; // and below: a highlight too faint and broad to show its shape
// Radius on screen, in pixels, of the sphere around a placed box up to which it stands in as a rectangle.
constexpr float MaxStandInPixels = 16;

} // namespace

struct GlBackend::Impl {
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Program meshPrograms[VariantCount];
    Program impostor;
    Program quad, blobProgram, upscale;
    GLuint quadVao = 0, quadVbo = 0, instanceVbo = 0, impostorVao = 0, upscaleVao = 0;
    // The target a scene smaller than the screen is drawn into, made at its size when first needed.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int32_t sceneTargetWidth = 0, sceneTargetHeight = 0;
    // Per run of the opaque list, in order: how many of its instances (the first ones) are drawn as meshes.
    std::vector<size_t> runMeshes;
    std::vector<uint8_t> standsIn;
    std::unique_ptr<Texture2D> dot;
    std::vector<QuadVertexData> quads;
    std::vector<InstanceData> instances;
    std::vector<Texture2D::RowSource> rowSources; // a mip span's pieces as UploadTexture sends them
    uint64_t frameSerial = 0;
    const Texture2D* boundTexture = nullptr;  // on unit 0 by the mesh passes
    size_t impostorInstancesAt = NoInstances; // as GpuMesh::instancesAt, for the stand-ins' VAO
    int32_t meshCalls = 0;
    int64_t meshTriangles = 0, quadTriangles = 0;
    int32_t impostorCount = 0;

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
                         GL_UNSIGNED_BYTE, t.MipRows(level, 0, t.MipHeight(level)));
        }
        GpuTexture& out = *fresh;
        t.gpu() = std::move(fresh);
        return out;
    }

    // Binds the scene's target, (re)making its storage when the size changed.
    void BindSceneTarget(int32_t width, int32_t height) {
        if (sceneFbo == 0) {
            glGenFramebuffers(1, &sceneFbo);
            glGenTextures(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        if (width == sceneTargetWidth && height == sceneTargetHeight) return;
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            throw std::runtime_error("GlBackend: the scene target of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels is incomplete");
        }
        sceneTargetWidth = width;
        sceneTargetHeight = height;
    }

    // Scales the scene's target up over the screen and leaves the screen bound, for the GUI after it.
    void Upscale(const RenderFrame& f) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, f.width, f.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(upscale.id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glBindVertexArray(upscaleVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
    }

    void Bind(const Texture2D& t) {
        GpuTexture& g = TextureOf(t);
        glBindTexture(GL_TEXTURE_2D, g.id);
        if (g.paramsSet && g.repeat == t.repeat && g.filterLinear == t.filterLinear) return;
        g.paramsSet = true;
        g.repeat = t.repeat;
        g.filterLinear = t.filterLinear;
        const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Bilinear in the nearest mip level: half the texels of blending two levels, which a software
        // rasteriser pays for in every textured pixel; the level steps hide in the grain.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.filterLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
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
        static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Vector2) == 2 * sizeof(float));
        // Straight from the mesh's arrays, each into its own run of one buffer: a changed mesh (a cut,
        // a baked blend shape) is sent without building an interleaved copy first.
        const auto& v = m.vertices();
        const auto& n = m.normals();
        const auto& uv = m.uv();
        const bool hasNormals = n.size() >= v.size(), hasUv = uv.size() >= v.size();
        const size_t posBytes = v.size() * sizeof(Vector3), normalBytes = hasNormals ? v.size() * sizeof(Vector3) : 0,
                     uvBytes = hasUv ? v.size() * sizeof(Vector2) : 0;
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posBytes + normalBytes + uvBytes), nullptr,
                     GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(posBytes), v.data());
        if (hasNormals)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(posBytes), static_cast<GLsizeiptr>(normalBytes),
                            n.data());
        if (hasUv)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(posBytes + normalBytes),
                            static_cast<GLsizeiptr>(uvBytes), uv.data());
        size_t indexCount = 0;
        for (int32_t s = 0; s < m.subMeshCount(); ++s)
            indexCount += m.GetTriangles(s).size();
        g->subMeshes.clear();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), nullptr,
                     GL_STATIC_DRAW);
        size_t offset = 0;
        for (int32_t s = 0; s < m.subMeshCount(); ++s) {
            // Indices are checked non-negative on the way in, so int32 and uint32 share their bits.
            const auto& tris = m.GetTriangles(s);
            g->subMeshes.emplace_back(offset, static_cast<GLsizei>(tris.size()));
            if (!tris.empty())
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(tris.size() * sizeof(int32_t)), tris.data());
            offset += tris.size() * sizeof(uint32_t);
        }
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), reinterpret_cast<void*>(0));
        // A missing array reads one constant value for every vertex.
        if (hasNormals) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), reinterpret_cast<void*>(posBytes));
        } else {
            glDisableVertexAttribArray(1);
            glVertexAttrib3f(1, 0, 1, 0);
        }
        if (hasUv) {
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2),
                                  reinterpret_cast<void*>(posBytes + normalBytes));
        } else {
            glDisableVertexAttribArray(2);
            glVertexAttrib2f(2, 0, 0);
        }
        // Per-instance attributes: each batch points them at its run of the frame's instance buffer.
        for (GLuint a = ColorAttribute; a < NormalMatrixAttribute + 3; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        g->flat = MeshShape::FacesAreFlat(m);
        g->box = g->flat && MeshShape::IsOwnBoundsBox(m);
        g->version = m.version();
        return *g;
    }

    static void Put(float* out, const float* in, size_t n) { std::copy_n(in, n, out); }

    // Where a run of one mesh, sub-mesh and surface starting at `i` ends.
    static size_t RunEnd(const std::vector<RenderFrame::MeshDraw>& draws, size_t i) {
        size_t end = i + 1;
        while (end < draws.size() && draws[end].mesh == draws[i].mesh && draws[end].subMesh == draws[i].subMesh &&
               draws[end].surface == draws[i].surface) {
            ++end;
        }
        return end;
    }

    // Whether a run's copies may stand in as quads: a box, lit, matte and untextured (the list is
    // the opaque one).
    static bool CanStandIn(const GpuMesh& g, const RenderFrame::Surface& s) {
        return g.box && s.kind == ShaderKind::Lit && s.metallic <= 0 && !s.texture;
    }

    // A copy far and small enough that its quad costs less than its triangles, and the quad lies
    // wholly in front of the camera.
    static bool StandsIn(const RenderFrame& f, const glm::mat4& viewProj, const Bounds& b, const glm::mat4& model) {
        const glm::mat3 m(model);
        const Vector3 e = b.size() * 0.5f;
        float r2 = 0;
        for (const Vector3& diagonal : {e, Vector3(-e.x, e.y, e.z), Vector3(e.x, -e.y, e.z), Vector3(e.x, e.y, -e.z)}) {
            const Vector3 placed = m * diagonal;
            r2 = std::max(r2, glm::dot(placed, placed));
        }
        const float r = std::sqrt(r2);
        const float depth = (viewProj * (model * glm::vec4(b.center(), 1))).w;
        if (!(depth > 4 * r)) return false;
        // In the pixels the scene is drawn at, which may be fewer than the screen's.
        const float height = static_cast<float>(f.sceneHeight > 0 ? f.sceneHeight : f.height);
        return r * std::abs(f.projection[1][1]) * height * 0.5f <= MaxStandInPixels * depth;
    }

    // The instances of a list of draws, appended to the frame's buffer in the list's order; with
    // `standIns`, each run's copies drawn as meshes come first, then those drawn as quads.
    void AddInstances(const RenderFrame& f, const std::vector<RenderFrame::MeshDraw>& draws, bool standIns) {
        auto add = [&](const RenderFrame::MeshDraw& d) {
            const RenderFrame::Object& o = f.objects[static_cast<size_t>(d.object)];
            InstanceData& i = instances.emplace_back();
            const float c[4] = {d.color.r, d.color.g, d.color.b, d.color.a};
            Put(i.color, c, 4);
            Put(i.model, glm::value_ptr(o.model), 16);
            Put(i.normalMatrix, glm::value_ptr(o.normalMatrix), 9);
        };
        if (!standIns) {
            for (const auto& d : draws)
                add(d);
            return;
        }
        runMeshes.clear();
        const glm::mat4 viewProj = f.projection * f.view;
        for (size_t i = 0; i < draws.size();) {
            const size_t end = RunEnd(draws, i);
            const GpuMesh& g = MeshOf(*draws[i].mesh);
            if (!CanStandIn(g, f.surfaces[static_cast<size_t>(draws[i].surface)])) {
                for (size_t k = i; k < end; ++k)
                    add(draws[k]);
                runMeshes.push_back(end - i);
                i = end;
                continue;
            }
            standsIn.assign(end - i, 0);
            for (size_t k = i; k < end; ++k) {
                const glm::mat4& model = f.objects[static_cast<size_t>(draws[k].object)].model;
                standsIn[k - i] = StandsIn(f, viewProj, draws[i].mesh->bounds(), model);
            }
            size_t meshes = 0;
            for (size_t k = i; k < end; ++k) {
                if (!standsIn[k - i]) add(draws[k]), ++meshes;
            }
            for (size_t k = i; k < end; ++k) {
                if (standsIn[k - i]) add(draws[k]);
            }
            runMeshes.push_back(meshes);
            i = end;
        }
    }

    // Builds the variant index from the surface and the mesh. A lit, textured surface with
    // glossiness 0.1 on a flat mesh gives 1 + 4 + 8 = 13; with metallic above 0 it gives 1 + 2 + 4
    // = 7. Rough is added only without metal, as IsVariant demands.
    Program& ProgramFor(const RenderFrame::Surface& s, bool flat) {
        uint32_t v = s.texture ? Textured : 0;
        if (s.kind != ShaderKind::Lit) return meshPrograms[Unlit | v];
        if (s.metallic > 0) v |= Metallic;
        if (flat) v |= Flat;
        if (flat && s.metallic <= 0 && s.glossiness <= RoughGlossiness) v |= Rough;
        return meshPrograms[v];
    }

    // Makes `p` current with the frame's and the surface's uniforms, sending only what changed.
    void Use(Program& p, GLuint& current, const RenderFrame& f, int32_t surfaceIndex) {
        if (p.id != current) {
            glUseProgram(p.id);
            current = p.id;
        }
        const RenderFrame::Surface& surface = f.surfaces[static_cast<size_t>(surfaceIndex)];
        if (p.frame != frameSerial) {
            p.frame = frameSerial;
            p.lastSurface = -1;
            const glm::mat4 viewProj = f.projection * f.view;
            const Vector3 toLight = glm::normalize(-f.lightDirection);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            if (p.inverseViewProj >= 0) {
                glUniformMatrix4fv(p.inverseViewProj, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
                const glm::vec4 camera = viewProj * glm::vec4(f.cameraPosition, 1);
                glUniform4f(p.cameraClip, camera.x, camera.y, camera.z, camera.w);
            }
            glUniform3f(p.lightDir, toLight.x, toLight.y, toLight.z);
            glUniform3f(p.lightColor, f.lightColor.r, f.lightColor.g, f.lightColor.b);
            glUniform3f(p.ambient, f.ambientColor.r, f.ambientColor.g, f.ambientColor.b);
            glUniform3f(p.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
        }
        if (p.lastSurface != surfaceIndex) {
            p.lastSurface = surfaceIndex;
            const Vector4& st = surface.mainTexST;
            glUniform4f(p.mainTexST, st.x, st.y, st.z, st.w);
            const float shininess = std::exp2(10 * surface.glossiness + 1);
            glUniform4f(p.surface, shininess, (shininess + 8) / 25, surface.metallic,
                        surface.metallic * (0.4f + 0.6f * surface.glossiness));
            glUniform3f(p.emission, surface.emission.r, surface.emission.g, surface.emission.b);
        }
        if (surface.texture && surface.texture != boundTexture) {
            glActiveTexture(GL_TEXTURE0);
            Bind(*surface.texture);
            boundTexture = surface.texture;
        }
    }

    // Points the per-instance attributes of the bound VAO at the frame's instances from `first` on;
    // `at` is where they point now: the instance buffer keeps its name, so a run that starts where it
    // did last frame sends nothing.
    void PointInstances(size_t first, size_t& at) {
        const size_t base = first * sizeof(InstanceData);
        if (at == base) return;
        at = base;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = sizeof(InstanceData);
        auto field = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
        glVertexAttribPointer(ColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, field(offsetof(InstanceData, color)));
        for (GLuint c = 0; c < 4; ++c) {
            glVertexAttribPointer(ModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  field(offsetof(InstanceData, model) + c * 4 * sizeof(float)));
        }
        for (GLuint c = 0; c < 3; ++c) {
            glVertexAttribPointer(NormalMatrixAttribute + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  field(offsetof(InstanceData, normalMatrix) + c * 3 * sizeof(float)));
        }
    }

    // Draws runs of one mesh, sub-mesh and surface as one instanced call each, and the copies that
    // stand in as quads (as AddInstances laid them out, with `standIns`) as one more; `first` is the
    // list's first instance in the frame's instance buffer.
    void DrawMeshes(const RenderFrame& f, const std::vector<RenderFrame::MeshDraw>& draws, size_t first,
                    bool standIns) {
        GLuint current = 0;
        boundTexture = nullptr;
        size_t run = 0;
        for (size_t i = 0; i < draws.size(); ++run) {
            const RenderFrame::MeshDraw& d = draws[i];
            const size_t end = RunEnd(draws, i);
            const size_t meshes = standIns ? runMeshes[run] : end - i;
            GpuMesh& g = MeshOf(*d.mesh);
            const RenderFrame::Surface& surface = f.surfaces[static_cast<size_t>(d.surface)];
            if (meshes > 0) {
                const auto [offset, count] = g.subMeshes[static_cast<size_t>(d.subMesh)];
                Use(ProgramFor(surface, g.flat), current, f, d.surface);
                glBindVertexArray(g.vao);
                PointInstances(first + i, g.instancesAt);
                glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset),
                                        static_cast<GLsizei>(meshes));
                ++meshCalls;
                meshTriangles += static_cast<int64_t>(count / 3) * static_cast<int64_t>(meshes);
            }
            if (meshes < end - i) {
                Program& p = impostor;
                Use(p, current, f, d.surface);
                const Bounds& b = d.mesh->bounds();
                const Vector3 center = b.center(), extent = b.size() * 0.5f;
                glUniform3f(p.boxCenter, center.x, center.y, center.z);
                glUniform3f(p.boxExtent, extent.x, extent.y, extent.z);
                glBindVertexArray(impostorVao);
                PointInstances(first + i + meshes, impostorInstancesAt);
                glDisable(GL_CULL_FACE); // the rectangle winds counter-clockwise on screen
                glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - i - meshes));
                glEnable(GL_CULL_FACE);
                impostorCount += static_cast<int32_t>(end - i - meshes);
            }
            i = end;
        }
        glBindVertexArray(0);
    }

    void AddQuad(const Vector3& c, const Vector3& right, const Vector3& up, const Color& col, bool flipU = false,
                 bool flipV = false) {
        const float u0 = flipU ? 1.f : 0.f, u1 = 1 - u0, v0 = flipV ? 1.f : 0.f, v1 = 1 - v0;
        const Vector3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int i : {0, 1, 2, 0, 2, 3})
            quads.push_back({p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a});
    }

    // The triangle around the blob's disc: its centre, half sizes along two axes, and a colour. With a
    // hole (its corners in the disc's units), an octagon around the disc in the eight cells around the
    // hole instead: cells clipped in one order, so neighbours meet at the very same corners.
    void AddBlob(const Vector3& c, const Vector3& right, const Vector3& up, const Color& col, const Vector2& holeMin,
                 const Vector2& holeMax) {
        auto corner = [&](const Vector2& l) {
            const Vector3 p = c + right * l.x + up * l.y;
            quads.push_back({p.x, p.y, p.z, l.x, l.y, col.r, col.g, col.b, col.a});
        };
        if (holeMin.x < holeMax.x && holeMin.y < holeMax.y) {
            constexpr int Sides = 8;
            const float radius = 1 / std::cos(3.14159265f / Sides); // the edges touch the disc
            std::vector<Vector2> octagon;
            for (int i = 0; i < Sides; ++i) {
                const float a = (static_cast<float>(i) + 0.5f) * 6.2831853f / Sides;
                octagon.emplace_back(radius * std::cos(a), radius * std::sin(a));
            }
            constexpr float Far = 4; // beyond the octagon
            const float us[4] = {-Far, holeMin.x, holeMax.x, Far}, vs[4] = {-Far, holeMin.y, holeMax.y, Far};
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (row == 1 && col == 1) continue;
                    std::vector<Vector2> cell = octagon;
                    ClipAxis(cell, 0, us[col], us[col + 1]);
                    ClipAxis(cell, 1, vs[row], vs[row + 1]);
                    for (size_t k = 1; k + 1 < cell.size(); ++k) {
                        corner(cell[0]);
                        corner(cell[k]);
                        corner(cell[k + 1]);
                    }
                }
            }
            return;
        }
        constexpr float Root3 = 1.7320508f;
        const float local[3][2] = {{0, 2}, {-Root3, -1}, {Root3, -1}}; // the disc's inscribing triangle
        for (const auto& l : local)
            corner({l[0], l[1]});
    }

    // Keeps the part of a convex polygon with lo <= p[axis] <= hi; points on a cut take the cut's
    // value exactly.
    static void ClipAxis(std::vector<Vector2>& poly, int axis, float lo, float hi) {
        for (const bool keepBelow : {false, true}) {
            const float bound = keepBelow ? hi : lo;
            std::vector<Vector2> out;
            auto inside = [&](const Vector2& p) { return keepBelow ? p[axis] <= bound : p[axis] >= bound; };
            for (size_t i = 0; i < poly.size(); ++i) {
                const Vector2& a = poly[i];
                const Vector2& b = poly[(i + 1) % poly.size()];
                if (inside(a)) out.push_back(a);
                if (inside(a) != inside(b)) {
                    Vector2 cut = a + (b - a) * ((bound - a[axis]) / (b[axis] - a[axis]));
                    cut[axis] = bound;
                    out.push_back(cut);
                }
            }
            poly = std::move(out);
        }
    }

    // Draws the quads (or blobs) gathered so far, textured, or with the blob falloff when `texture` is null.
    void FlushQuads(const RenderFrame& f, const Texture2D* texture) {
        if (quads.empty()) return;
        const Program& p = texture ? quad : blobProgram;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(f.projection * f.view));
        if (texture) {
            glActiveTexture(GL_TEXTURE0);
            Bind(*texture);
            glUniform1i(p.mainTex, 0);
        }
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertexData)), quads.data(),
                     GL_STREAM_DRAW);
        // In bounded draws: a software rasteriser that must clip one triangle of a draw can walk all of
        // the draw's vertices again at each of its internal flushes, which thousands of blobs make quadratic.
        constexpr GLsizei Chunk = 768;
        const GLsizei total = static_cast<GLsizei>(quads.size());
        quadTriangles += total / 3;
        for (GLsizei at = 0; at < total; at += Chunk)
            glDrawArrays(GL_TRIANGLES, at, std::min(Chunk, total - at));
        glBindVertexArray(0);
        quads.clear();
    }
};

namespace {
// A round falloff, white with alpha: the particles' dot.
std::unique_ptr<Texture2D> RadialTexture(int32_t size, float power, const char* name) {
    auto t = std::make_unique<Texture2D>(size, size, Color::Clear(), name);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            // Capped at 1 so the corners, further out than the rim, get alpha 0; a negative base
            // with a power such as 1.5 would give NaN.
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
    for (uint32_t v = 0; v < VariantCount; ++v) {
        if (!IsVariant(v)) continue;
        std::string defines = header;
        if (v & Textured) defines += "#define TEXTURED\n";
        if (v & Metallic) defines += "#define METALLIC\n";
        if (v & Flat) defines += "#define FLAT\n";
        if (v & Rough) defines += "#define ROUGH\n";
        impl_->meshPrograms[v] = Link(defines, MeshVertex, (v & Unlit) ? UnlitFragment : LitFragment);
    }
    impl_->impostor = Link(header, ImpostorVertex, ImpostorFragment);
    impl_->quad = Link(header, QuadVertex, QuadFragment);
    impl_->blobProgram = Link(header, QuadVertex, BlobFragment);
    impl_->upscale = Link(header, UpscaleVertex, UpscaleFragment);
    glGenVertexArrays(1, &impl_->upscaleVao);
    glGenBuffers(1, &impl_->instanceVbo);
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
    // Stand-ins read only the per-instance attributes; each draw points them at its run.
    glGenVertexArrays(1, &impl_->impostorVao);
    glBindVertexArray(impl_->impostorVao);
    for (GLuint a = ColorAttribute; a < NormalMatrixAttribute + 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    impl_->dot = RadialTexture(64, 1.5f, "particle-dot");
}

// The GL name of a texture that a still existing backend has uploaded, otherwise 0, which GL does
// not hand out as a name. Asking does not upload the texture.
uint64_t GlBackend::TextureName(const Texture2D& texture) {
    auto* gpu = dynamic_cast<const GpuTexture*>(texture.gpu().get());
    return gpu && *gpu->alive ? gpu->id : 0;
}

GlBackend::~GlBackend() {
    impl_->dot.reset();
    for (const Program& p : impl_->meshPrograms)
        glDeleteProgram(p.id);
    glDeleteProgram(impl_->impostor.id);
    glDeleteProgram(impl_->quad.id);
    glDeleteVertexArrays(1, &impl_->impostorVao);
    glDeleteProgram(impl_->blobProgram.id);
    glDeleteProgram(impl_->upscale.id);
    glDeleteVertexArrays(1, &impl_->upscaleVao);
    if (impl_->sceneFbo != 0) {
        glDeleteFramebuffers(1, &impl_->sceneFbo);
        glDeleteTextures(1, &impl_->sceneColor);
        glDeleteRenderbuffers(1, &impl_->sceneDepth);
    }
    glDeleteVertexArrays(1, &impl_->quadVao);
    glDeleteBuffers(1, &impl_->quadVbo);
    glDeleteBuffers(1, &impl_->instanceVbo);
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
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, r.first, texture.width(), r.count, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture.Row(r.first));
    }
    if (!updateMipmaps) return;
    std::vector<Texture2D::RowSource>& sources = impl_->rowSources;
    GLint rowLength = 0; // the unpack row length set, 0 (rows end to end) outside this loop
    for (int32_t level = 1; level < texture.MipLevelCount(); ++level) {
        const int32_t w = texture.MipWidth(level);
        for (const RowSpan& r : texture.SendingMipSpans(level)) {
            texture.MipRowSources(level, r, sources);
            for (const Texture2D::RowSource& s : sources) {
                const GLint wanted = s.rowPixels == w ? 0 : s.rowPixels;
                if (wanted != rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength = wanted);
                glTexSubImage2D(GL_TEXTURE_2D, level, 0, s.first, w, s.count, GL_RGBA, GL_UNSIGNED_BYTE, s.data);
            }
        }
    }
    if (rowLength != 0) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlBackend::Draw(const RenderFrame& f) {
    Impl& im = *impl_;
    // A scene smaller than the screen is drawn into its own target, then scaled up over the screen.
    const bool scaled = f.sceneWidth > 0 && f.sceneHeight > 0 && (f.sceneWidth != f.width || f.sceneHeight != f.height);
    if (scaled) {
        im.BindSceneTarget(f.sceneWidth, f.sceneHeight);
        glViewport(0, 0, f.sceneWidth, f.sceneHeight);
    } else {
        glViewport(0, 0, f.width, f.height);
    }
    glDepthMask(GL_TRUE);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, f.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // clockwise front faces, seen through our left-handed camera
    glDisable(GL_BLEND);

    // One instance buffer for the frame: the opaque draws' instances, then the blended ones'.
    ++im.frameSerial;
    im.meshCalls = 0;
    im.meshTriangles = 0;
    im.quadTriangles = 0;
    im.instances.clear();
    im.impostorCount = 0;
    im.AddInstances(f, f.opaque, true);
    im.AddInstances(f, f.transparent, false);
    if (!im.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.instances.size() * sizeof(InstanceData)),
                     im.instances.data(), GL_STREAM_DRAW);
    }
    im.DrawMeshes(f, f.opaque, 0, true);

    // Blob shadows: flat on the receiver, blended over it without writing depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    for (const auto& b : f.blobs) {
        im.AddBlob(b.center, {b.size.x * 0.5f, 0, 0}, {0, 0, b.size.y * 0.5f}, {0, 0, 0, 0.55f * b.strength}, b.holeMin,
                   b.holeMax);
    }
    im.FlushQuads(f, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glEnable(GL_CULL_FACE);
    im.DrawMeshes(f, f.transparent, f.opaque.size(), false); // back to front; a run of one mesh keeps its order
    glDisable(GL_CULL_FACE);

    for (const auto& s : f.sprites) {
        const Texture2D* t = s.sprite->sprite.Get();
        if (!t) continue;
        im.AddQuad(Vector3(s.model[3]), Vector3(s.model[0]) * 0.5f, Vector3(s.model[1]) * 0.5f, s.sprite->color);
        im.FlushQuads(f, t);
    }

    for (const ParticleSystem* p : f.particles) {
        glBlendFunc(GL_SRC_ALPHA, p->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        for (const Particle& q : p->particles()) {
            Color c = q.color;
            if (p->fadeOut) c.a *= 1 - q.age / q.lifetime;
            im.AddQuad(q.position, f.cameraRight * (q.size * 0.5f), f.cameraUp * (q.size * 0.5f), c);
        }
        const Texture2D* t = p->texture.Get();
        im.FlushQuads(f, t ? t : im.dot.get());
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (scaled) im.Upscale(f);
    glUseProgram(0);
}

int32_t GlBackend::lastMeshCalls() const { return impl_->meshCalls; }
int64_t GlBackend::lastMeshTriangles() const { return impl_->meshTriangles; }
int64_t GlBackend::lastQuadTriangles() const { return impl_->quadTriangles; }
int32_t GlBackend::lastStandIns() const { return impl_->impostorCount; }

// Returns four bytes per pixel with the bottom row first, as GL reads them. Call it after Draw and
// before a buffer swap, which may leave the back buffer undefined.
std::vector<uint8_t> GlBackend::ReadPixels(int32_t width, int32_t height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

} // namespace Engine
