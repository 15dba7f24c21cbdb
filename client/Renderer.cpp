/*
 * Draws one frame of the runtime's meshes, skinned characters and lines with OpenGL. Draw gathers
 * what the camera sees or what throws a shadow into batches, puts their instances into one buffer,
 * and then runs the shadow pass, the solid surfaces, the see-through ones and the lines, in that
 * order. Meshes and models are loaded and uploaded when first asked for and kept by name, failures
 * included. Shader variants are compiled on first use, and the program in use is remembered
 * between draws to skip repeated uniforms. Everything here needs the GL context to be current.
 */
#include "client/Renderer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "client/Meshes.h"
#include "client/Shaders.h"
#include "client/Textures.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/LineRenderer.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/quality/Quality.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"

namespace client {

using engine::Color;
using engine::Vector3;

namespace {

/// Shadow map sizes of the quality levels' shadow resolutions (Low .. VeryHigh).
constexpr int kShadowMapSizes[] = {512, 1024, 2048, 4096};
// The material keyword that switches a material's glow on; without it the emission colour is
// ignored, whatever its value.
constexpr const char* kEmission = "_EMISSION";

/// The lit vertex shader, after a "#define SKINNED 0 or 1" line: a skinned vertex is placed by
/// the weighted sum of its joints' matrices (bind space to world) before the instance's own.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
layout(location = 9) in vec4 aVertexColor;
#if SKINNED
layout(location = 10) in uvec4 aJoints;
layout(location = 11) in vec4 aWeights;
uniform mat4 uJoints[MAX_JOINTS];
#endif
#if NORMAL_MAP
layout(location = 12) in vec4 aTangent;
out vec4 vTangent;
#endif
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
#if !FLAT
out vec3 vNormal;
#endif
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLight;
#if PER_VERTEX
// See-through surfaces take the sun's light at their vertices, on either face (the fragment
// shader picks the one it sees); point lights and fog, which change within a large face, stay
// per pixel.
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vFrontLight;
out vec3 vBackLight;
#endif
void main() {
#if SKINNED
    mat4 model = aModel * (aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                           aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w]);
#else
    mat4 model = aModel;
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
#if !FLAT
    // A normal turns by the inverse transpose of the placement, which for a matrix without shear
    // is the matrix with each axis divided by its squared length: a stretched surface's normal
    // leans away from the stretch, not with it.
    vec3 axes = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                     dot(model[2].xyz, model[2].xyz));
    vNormal = mat3(model) * (aNormal / max(axes, vec3(1e-20)));
#endif
#if NORMAL_MAP
    vTangent = vec4(mat3(model) * aTangent.xyz, aTangent.w);
#endif
    vUv = aUv;
    vColor = aColor * aVertexColor;
    vEmission = aEmission.rgb;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
#if PER_VERTEX
    vec3 normal = normalize(vNormal);
    vFrontLight = uAmbient + uLightColor * max(dot(normal, -uLightDirection), 0.0);
    vBackLight = uAmbient + uLightColor * max(dot(-normal, -uLightDirection), 0.0);
#endif
}
)";

/// The lit fragment shader, compiled once per variant (see Renderer::LitProgram): a software
/// renderer runs both sides of a branch, so features a batch does not use are left out of its
/// program rather than switched off by a uniform.
const char* const kLitFragment = R"(
in vec3 vWorld;
#if !FLAT
in vec3 vNormal;
#endif
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLight;
#if NORMAL_MAP
in vec4 vTangent;
uniform sampler2D uNormalMap;
uniform float uNormalScale;
#endif
#if CUTOUT
uniform float uAlphaCutoff;
#endif
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
#if POINTS
// The frame's point lights: position, and colour times intensity with 1 / range in w.
uniform int uPointCount;
uniform vec3 uPointPosition[MAX_POINTS];
uniform vec4 uPointColor[MAX_POINTS];
#endif
uniform float uShadowTexel;
uniform float uShadowDistance;
#if PER_VERTEX
in vec3 vFrontLight;
in vec3 vBackLight;
#endif
out vec4 outColor;
float Lit(vec3 normal) {
#if SHADOWS == 0
    return 1.0;
#else
    if (distance(vWorld, uCamera) > uShadowDistance) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(normal, -uLightDirection)), 0.0008);
#if SHADOWS == 1
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
    // Soft: two filtered taps on a diagonal, each blending the four texels around it, so the
    // edge fades over about three texels (two taps cost a software renderer half of four).
    vec2 offset = vec2(0.75, 0.75) * uShadowTexel;
    return 0.5 * (texture(uShadowMap, vec3(p.xy + offset, p.z - bias)) +
                  texture(uShadowMap, vec3(p.xy - offset, p.z - bias)));
#endif
#endif
}
void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTexture, vUv);
#endif
#if CUTOUT
    if (base.a < uAlphaCutoff) discard;
    base.a = 1.0;
#endif
#if FLAT
    // A flat face's normal: between neighbouring pixels the world position moves within the
    // face's plane. Turned to the camera, as the face it sees.
    vec3 normal = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(normal, uCamera - vWorld) < 0.0) normal = -normal;
#elif !PER_VERTEX || POINTS
    vec3 normal = normalize(vNormal);
#endif
#if NORMAL_MAP
    // The map's normal in the surface's frame: x along the tangent (increasing u), y along
    // cross(normal, tangent) times the frame's handedness, z along the normal.
    vec3 tangent = normalize(vTangent.xyz - normal * dot(normal, vTangent.xyz));
    vec3 up = cross(normal, tangent) * vTangent.w;
    vec3 bump = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
    bump.xy *= uNormalScale;
    normal = normalize(tangent * bump.x + up * bump.y + normal * bump.z);
#endif
#if !FLAT && (!PER_VERTEX || POINTS)
    if (!gl_FrontFacing) normal = -normal;
#endif
#if PER_VERTEX
    vec3 light = gl_FrontFacing ? vFrontLight : vBackLight;
#else
    float facing = max(dot(normal, -uLightDirection), 0.0);
    vec3 light = uAmbient + uLightColor * facing * Lit(normal);
#endif
#if POINTS
    for (int i = 0; i < uPointCount; ++i) {
        // As Light::Attenuation: (1 - (d / range)^2)^2 within the range.
        vec3 toLight = uPointPosition[i] - vWorld;
        float d2 = dot(toLight, toLight);
        float fade = 1.0 - min(d2 * uPointColor[i].w * uPointColor[i].w, 1.0);
        float lambert = max(dot(normal, toLight), 0.0) * inversesqrt(max(d2, 1e-8));
        light += uPointColor[i].rgb * (lambert * fade * fade);
    }
#endif
    vec3 color = base.rgb * light + vEmission;
#if FOG
    float f = clamp((distance(vWorld, uCamera) - uFogStart) / max(uFogEnd - uFogStart, 0.001),
                    0.0, 1.0);
    color = mix(color, uFogColor, f);
#endif
    outColor = vec4(color, base.a);
}
)";

/// The shadow pass's vertex shader; a cut-out one (CUTOUT 1) also passes what its fragment
/// shader needs to leave out the cut parts (and reads the mesh as loaded; the others its vertices
/// welded by position, see GpuGeometry).
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
#if CUTOUT
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aColor;
layout(location = 9) in vec4 aVertexColor;
out vec2 vUv;
out float vAlpha;
#endif
#if SKINNED
layout(location = 10) in uvec4 aJoints;
layout(location = 11) in vec4 aWeights;
uniform mat4 uJoints[MAX_JOINTS];
#endif
uniform mat4 uViewProjection;
void main() {
#if SKINNED
    mat4 model = aModel * (aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                           aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w]);
#else
    mat4 model = aModel;
#endif
#if CUTOUT
    vUv = aUv;
    vAlpha = aColor.a * aVertexColor.a;
#endif
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

/// The head of a shader: its version, whether it skins, and the features of its variant.
std::string ShaderHead(bool skinned, bool normalMap = false, bool cutout = false) {
    // GLSL wants the version line ahead of everything else, so this text must come first when a
    // shader is put together. The flags are written as 1 or 0 because fmt prints a bool as a word,
    // which #if cannot test.
    return fmt::format(
        "#version 330 core\n#define SKINNED {}\n#define MAX_JOINTS {}\n"
        "#define NORMAL_MAP {}\n#define CUTOUT {}\n",
        skinned ? 1 : 0, Renderer::kMaxJoints, normalMap ? 1 : 0, cutout ? 1 : 0);
}

// Writes no colour, since the pass only fills a depth map. The cut-out test multiplies the same
// alphas as the lit shader, so the holes in a shadow match those in the surface.
const char* const kDepthFragment = R"(
#if CUTOUT
in vec2 vUv;
in float vAlpha;
uniform sampler2D uTexture;
uniform float uAlphaCutoff;
#endif
void main() {
#if CUTOUT
    if (vAlpha * texture(uTexture, vUv).a < uAlphaCutoff) discard;
#endif
}
)";

// Line vertices arrive in world space, so there is no model matrix; their colour passes through
// without light or fog.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)";

const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// Gives -1 for a uniform the linked program does not have, and GL ignores a value set at -1. That
// lets the callers set uniforms that only some variants read without asking which variant it is.
GLint At(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

/// The object's placement as a matrix (world position, rotation, scale).
glm::mat4 ModelMatrix(const engine::Transform& t) {
    // Read from the right: a point is scaled first, then rotated, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(m, t.lossyScale());
}

/// World to clip space for a camera. The world is left-handed (+z forward) and GL's view space
/// looks down -z: the view flips z, which also turns the winding of front faces to clockwise.
glm::mat4 ViewProjection(const engine::Camera& camera, float aspect) {
    const engine::Transform& t = camera.transform();
    // The camera's shake turns the picture only, on top of its object's rotation.
    const engine::Quaternion rotation = t.rotation() * engine::Euler(camera.shakeAngles);
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(rotation);
    // A point 5 units ahead of the camera has z = 5 in its space and z = -5 after the flip, in
    // front of the camera as the projection expects. The flip has to come after the inverse, in
    // the camera's own axes.
    glm::mat4 view = glm::scale(glm::mat4(1.0f), Vector3(1, 1, -1)) * glm::inverse(world);
    glm::mat4 projection = glm::perspective(glm::radians(camera.fieldOfView), aspect,
                                            camera.nearClipPlane, camera.farClipPlane);
    return projection * view;
}

/// The six planes of a clip-space volume (a camera's frustum, the shadow map's box), for telling
/// whether anything of a box or a sphere lies inside.
class Frustum {
  public:
    explicit Frustum(const glm::mat4& m) {
        // Each plane is the matrix's last row plus or minus one of the others (inside: >= 0).
        const glm::vec4 row[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
        // A point is inside when -w <= x <= w in clip space, and likewise for y and z. The first
        // pair is thus w + x >= 0 and w - x >= 0. The planes are not normalised, so their values
        // are distances times the normal's length.
        for (int i = 0; i < 3; ++i) {
            planes_[2 * i] = row[3] + row[i];
            planes_[2 * i + 1] = row[3] - row[i];
        }
    }
    /// Whether the box from `low` to `high`, placed by `model`, may reach inside (tested by its
    /// bounding box in the world, so a box just off a corner may count as inside).
    bool SeesBox(const glm::mat4& model, const Vector3& low, const Vector3& high) const {
        const Vector3 centre(model * glm::vec4((low + high) * 0.5f, 1.0f));
        const glm::mat3 axes(model);
        const Vector3 half = (high - low) * 0.5f;
        // The half size of the world-aligned box around the placed one: the absolute axes add up
        // each side's reach, whatever the rotation.
        const Vector3 extent =
            glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
        for (const glm::vec4& p : planes_) {
            const Vector3 n(p);
            // Adds the box's furthest reach along the plane's normal to its centre's value. If
            // even that is negative, the whole box is behind this plane.
            if (glm::dot(n, centre) + p.w + glm::dot(glm::abs(n), extent) < 0.0f) return false;
        }
        return true;
    }
    bool SeesSphere(const Vector3& centre, float radius) const {
        for (const glm::vec4& p : planes_) {
            const Vector3 n(p);
            // The radius is multiplied by the normal's length to match the planes' scale. The
            // sphere is outside once its centre lies more than a radius behind a plane.
            if (glm::dot(n, centre) + p.w < -radius * glm::length(n)) return false;
        }
        return true;
    }

  private:
    glm::vec4 planes_[6];
};

}  // namespace

// Compiles the four depth programs, skinned or not and cut-out or not, and the line program up
// front; lit programs wait for LitProgram. The instance buffer gets only its name here and its
// contents in Draw.
Renderer::Renderer(std::filesystem::path scenesDir, Textures& textures)
    : scenesDir_(std::move(scenesDir)), textures_(textures) {
    for (int skinned = 0; skinned < 2; ++skinned) {
        for (int cutout = 0; cutout < 2; ++cutout) {
            GLuint& program = depthPrograms_[skinned][cutout];
            program = LinkProgram(ShaderHead(skinned, false, cutout) + kDepthVertex,
                                  ShaderHead(skinned, false, cutout) + kDepthFragment);
            glUseProgram(program);
            // A sampler's unit is stored in the program, so setting it once is enough, but the
            // program must be in use at that moment.
            if (cutout) glUniform1i(At(program, "uTexture"), 0);
        }
    }
    glUseProgram(0);
    lineProgram_ = LinkProgram(kLineVertex, kLineFragment);
    glGenBuffers(1, &instanceBuffer_);

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    // A line vertex is seven floats, 28 bytes: the position, then the colour from byte 12. The
    // vertex array remembers lineBuffer_, so DrawLines can refill that buffer without setting this
    // up again.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

// Needs the context still current. The geometries are deleted through geometries_ alone, since
// meshes and models only point to them. Textures come from textures_ and are not deleted here.
Renderer::~Renderer() {
    for (const auto& geometry : geometries_) {
        const GLuint arrays[] = {geometry->vao, geometry->depthVao, geometry->weldedVao};
        const GLuint buffers[] = {geometry->vbo,      geometry->ebo,       geometry->depthVbo,
                                  geometry->depthEbo, geometry->weldedVbo, geometry->weldedEbo};
        glDeleteVertexArrays(3, arrays);
        glDeleteBuffers(6, buffers);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &lineBuffer_);
    glDeleteVertexArrays(1, &lineVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    for (auto& [variant, program] : litPrograms_)
        glDeleteProgram(program);
    for (auto& row : depthPrograms_) {
        for (GLuint program : row)
            glDeleteProgram(program);
    }
    glDeleteProgram(lineProgram_);
}

// Returns the uploaded mesh, or null when there is nothing to draw. A failure is stored as null as
// well, so a broken model is read and warned about once and not on each frame. The pointer stays
// valid as the map grows, which the batch keys rely on.
const Renderer::GpuMesh* Renderer::Mesh(const std::string& name) {
    auto found = meshes_.find(name);
    if (found != meshes_.end()) return found->second.get();
    MeshData data;
    bool model = !engine::MeshFilter::IsPrimitive(name);
    try {
        data = model ? LoadObj(scenesDir_, name) : Primitive(name);
    } catch (const std::exception& error) {
        // `data` stays empty after an error, so a failed load and an unknown primitive take the
        // same path below.
        engine::Log::Warning(error.what());
    }
    if (data.vertices.empty()) {
        meshes_[name] = nullptr;
        return nullptr;
    }
    auto mesh = std::make_unique<GpuMesh>();
    mesh->indexCount = static_cast<GLsizei>(data.indices.size());
    // Starting from a real vertex and not from zero keeps the box tight for a mesh that lies away
    // from its origin.
    mesh->boundsMin = mesh->boundsMax = data.vertices.front().position;
    for (const Vertex& v : data.vertices) {
        mesh->boundsMin = glm::min(mesh->boundsMin, v.position);
        mesh->boundsMax = glm::max(mesh->boundsMax, v.position);
    }
    // Model files come in either winding: draw both faces.
    mesh->doubleSided = model;
    std::vector<engine::ModelVertex> vertices(data.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].position = data.vertices[i].position;
        vertices[i].normal = data.vertices[i].normal;
        vertices[i].uv = data.vertices[i].uv;
    }
    // A renderer's material may give it any texture: its UVs are always kept.
    GeometryRange range{0, static_cast<uint32_t>(data.indices.size())};
    range.flat = FlatShaded(vertices, data.indices.data(), data.indices.size());
    // The mesh and its range must agree: Upload blanks the normals of a flat range, and UseLit
    // then has to choose a program that does without them.
    mesh->flat = range.flat;
    mesh->geometry = Upload(vertices, data.indices, {range}, false);
    const GpuMesh* out = mesh.get();
    meshes_[name] = std::move(mesh);
    return out;
}

// Points the bound vertex array at instance `first` of the shared buffer. GL 3.3 has no draw call
// that starts at a later instance, so the byte offset does that job. The caller binds the vertex
// array beforehand, because these pointers are stored in it.
void Renderer::BindInstanceAttributes(size_t first) {
    // Per-instance attributes read the shared instance buffer, filled once a frame with every
    // instance; each draw points them at its own.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t at = first * sizeof(Instance);
    // A matrix attribute takes four locations, one for each column, here 3 to 6; column 2 starts
    // 32 bytes into the matrix. The divisor of 1 moves on once per instance instead of once per
    // vertex.
    for (int column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(3 + column);
        glVertexAttribPointer(
            3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(at + offsetof(Instance, model) + sizeof(glm::vec4) * column));
        glVertexAttribDivisor(3 + column, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(at + offsetof(Instance, color)));
    glVertexAttribDivisor(7, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(at + offsetof(Instance, emission)));
    glVertexAttribDivisor(8, 1);
}

// Stores one mesh three times: as loaded, reduced to what the shadow pass reads, and welded for
// the colour pass. Welding keeps the number and order of the indices, so a part's firstIndex and
// indexCount hold in all three. geometries_ owns the result.
const Renderer::GpuGeometry* Renderer::Upload(const std::vector<engine::ModelVertex>& vertices,
                                              const std::vector<uint32_t>& indices,
                                              const std::vector<GeometryRange>& ranges,
                                              bool skinned) {
    using V = engine::ModelVertex;
    auto geometry = std::make_unique<GpuGeometry>();
    // Leaves the new vertex array and its vertex buffer bound, so the attribute calls that follow
    // are recorded there. The index buffer's binding belongs to the vertex array too, which is why
    // the array is bound first.
    auto buffers = [&](GLuint& vao, GLuint& vbo, GLuint& ebo, const void* data, size_t bytes,
                       const std::vector<uint32_t>& elements) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(elements.size() * sizeof(uint32_t)), elements.data(),
                     GL_STATIC_DRAW);
    };
    auto attribute = [](GLuint at, GLint size, size_t stride, size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(offset));
    };
    auto joints = [](size_t stride, size_t offset) {
        glEnableVertexAttribArray(10);
        glVertexAttribIPointer(10, 4, GL_UNSIGNED_SHORT, static_cast<GLsizei>(stride),
                               reinterpret_cast<void*>(offset));
    };
    auto everyAttribute = [&] {
        attribute(0, 3, sizeof(V), offsetof(V, position));
        attribute(1, 3, sizeof(V), offsetof(V, normal));
        attribute(2, 2, sizeof(V), offsetof(V, uv));
        attribute(9, 4, sizeof(V), offsetof(V, color));
        joints(sizeof(V), offsetof(V, joints));
        attribute(11, 4, sizeof(V), offsetof(V, weights));
        attribute(12, 4, sizeof(V), offsetof(V, tangent));
        BindInstanceAttributes();
    };
    // A key of some of a vertex's fields, word by word.
    std::vector<uint32_t> keys;
    // Appends a field's bits to the keys. A position adds three words and four 16-bit joints add
    // two; a field must be a multiple of four bytes long. Vertices must add the same fields in the
    // same order for the stride to hold.
    auto key = [&keys](const auto& field) {
        const size_t at = keys.size();
        keys.resize(at + sizeof(field) / sizeof(uint32_t));
        std::memcpy(keys.data() + at, &field, sizeof(field));
    };

    // As loaded.
    buffers(geometry->vao, geometry->vbo, geometry->ebo, vertices.data(),
            vertices.size() * sizeof(V), indices);
    everyAttribute();

    // The shadow pass's: what places a vertex, and nothing else.
    struct DepthVertex {
        Vector3 position;
        glm::u16vec4 joints;
        glm::vec4 weights;
    };
    for (const V& v : vertices) {
        key(v.position);
        // Two vertices at one point may follow different bones. Without joints and weights in the
        // key they would be merged, and one of them would move with the wrong bone.
        if (skinned) {
            key(v.joints);
            key(v.weights);
        }
    }
    // The stride is the key length of one vertex: 3 words for a rigid mesh and 9 for a skinned
    // one. The max only avoids dividing by zero when there are no vertices.
    const Welded depth =
        WeldVertices(indices, keys, keys.size() / std::max<size_t>(1, vertices.size()));
    std::vector<DepthVertex> depthVertices;
    depthVertices.reserve(depth.sources.size());
    for (uint32_t i : depth.sources)
        depthVertices.push_back({vertices[i].position, vertices[i].joints, vertices[i].weights});
    buffers(geometry->depthVao, geometry->depthVbo, geometry->depthEbo, depthVertices.data(),
            depthVertices.size() * sizeof(DepthVertex), depth.indices);
    attribute(0, 3, sizeof(DepthVertex), offsetof(DepthVertex, position));
    joints(sizeof(DepthVertex), offsetof(DepthVertex, joints));
    attribute(11, 4, sizeof(DepthVertex), offsetof(DepthVertex, weights));
    BindInstanceAttributes();

    // The colour pass's: each vertex without what none of its triangles read, then welded.
    enum Reads : uint8_t { kNormal = 1, kUv = 2, kTangent = 4 };
    // A vertex may be shared by several ranges, so the bits are combined: it keeps a field if one
    // of its ranges reads it.
    std::vector<uint8_t> reads(vertices.size(), 0);
    for (const GeometryRange& range : ranges) {
        const uint8_t read = (range.flat ? 0 : kNormal) | (range.textured ? kUv : 0) |
                             (range.normalMap ? kTangent : 0);
        for (uint32_t i = range.firstIndex; i < range.firstIndex + range.indexCount; ++i)
            reads[indices[i]] |= read;
    }
    std::vector<V> lit = vertices;
    keys.clear();
    for (size_t i = 0; i < lit.size(); ++i) {
        V& v = lit[i];
        // Fields nobody reads get one common value, so that they no longer keep vertices apart. A
        // flat cube without texture goes from 24 vertices to 8. This works on a copy; the array as
        // loaded keeps the true values.
        if (!(reads[i] & kNormal)) v.normal = Vector3(0.0f);
        if (!(reads[i] & kUv)) v.uv = engine::Vector2(0.0f);
        if (!(reads[i] & kTangent)) v.tangent = V{}.tangent;
        key(v.position);
        key(v.normal);
        key(v.uv);
        key(v.color);
        key(v.tangent);
        key(v.joints);
        key(v.weights);
    }
    const Welded welded =
        WeldVertices(indices, keys, keys.size() / std::max<size_t>(1, lit.size()));
    std::vector<V> weldedVertices;
    weldedVertices.reserve(welded.sources.size());
    for (uint32_t i : welded.sources)
        weldedVertices.push_back(lit[i]);
    buffers(geometry->weldedVao, geometry->weldedVbo, geometry->weldedEbo, weldedVertices.data(),
            weldedVertices.size() * sizeof(V), welded.indices);
    everyAttribute();
    // Unbound so that a later index buffer binding does not end up in this vertex array.
    glBindVertexArray(0);
    // The list holds pointers, so a geometry's address stays the same when the list grows, and
    // meshes can keep it.
    geometries_.push_back(std::move(geometry));
    return geometries_.back().get();
}

// Chooses among the three arrays Upload made. The welded one has no normals for a flat mesh, so
// only a program that derives them may draw it; the test here must stay in step with `flat` in
// UseLit.
GLuint Renderer::VertexArray(const GpuMesh& mesh, bool shadowPass, bool seeThrough) {
    const GpuGeometry& g = *mesh.geometry;
    // A cut-out's shadow reads its UVs and colours; a flat mesh drawn see-through is lit at its
    // vertices, by their normals.
    if (shadowPass) return mesh.alphaCutoff > 0.0f ? g.vao : g.depthVao;
    return mesh.flat && seeThrough ? g.vao : g.weldedVao;
}

// Turns a model mesh into parts that share one geometry, with the plain parts merged into the
// first. The result is kept by `source`; a model that cannot be found is kept as null, so the
// warning comes once.
const Renderer::GpuModel* Renderer::Model(engine::Runtime& runtime, const std::string& source) {
    auto found = models_.find(source);
    if (found != models_.end()) return found->second.get();
    engine::ModelMeshRef ref;
    try {
        ref = engine::FindModelMesh(runtime, source);
    } catch (const std::exception& error) {
        engine::Log::Warning(error.what());
        models_[source] = nullptr;
        return nullptr;
    }
    const engine::ModelMesh& data = *ref.mesh;
    // Parts in a plain opaque colour (no texture, no glow, one-sided) are drawn as one: their
    // colour goes into their vertices' colours, which the shader multiplies in anyway. A
    // character in half a dozen such materials is then one draw call, not six.
    std::vector<engine::ModelVertex> vertices = data.vertices;
    std::vector<uint32_t> plainIndices, otherIndices;
    std::vector<GpuPart> others;
    for (const engine::ModelMesh::Part& p : data.parts) {
        GpuPart part;
        if (p.material >= 0) {
            const engine::ModelMaterial& m =
                ref.model->materials()[static_cast<size_t>(p.material)];
            part.color = m.baseColor;
            part.emission = Color(m.emission, 1.0f);
            part.translucent = m.alphaMode == engine::ModelMaterial::AlphaMode::Blend;
            // A cut-off of 0 would keep every pixel: drawn as opaque then.
            if (m.alphaMode == engine::ModelMaterial::AlphaMode::Mask && m.alphaCutoff > 0.0f)
                part.mesh.alphaCutoff = m.alphaCutoff;
            part.material = m.name;
            part.mesh.doubleSided = m.doubleSided;
            if (m.texture >= 0) {
                const engine::ModelImage& image =
                    ref.model->images()[static_cast<size_t>(m.texture)];
                part.texture = textures_.FromPixels(
                    fmt::format("{}#image{}", ref.model->fileName(), m.texture), image.width,
                    image.height, image.rgba.data());
            }
            if (m.normalTexture >= 0) {
                const engine::ModelImage& image =
                    ref.model->images()[static_cast<size_t>(m.normalTexture)];
                part.mesh.normalMap = textures_.FromPixels(
                    fmt::format("{}#image{}", ref.model->fileName(), m.normalTexture), image.width,
                    image.height, image.rgba.data());
                part.mesh.normalScale = m.normalScale;
            }
        }
        // An opaque part ignores the alpha of its file's colour. Left in, an alpha of 0.5 would
        // reach the instance colour, by which the draw decides whether the part is see-through.
        if (!part.translucent && part.mesh.alphaCutoff <= 0.0f) part.color.a = 1.0f;
        const auto first = data.indices.begin() + p.firstIndex;
        // Only parts that need no state of their own may be merged: a texture, normal map,
        // cut-off, blending, glow or double-sided drawing would each need a separate draw.
        const bool plain = !part.translucent && !part.texture && !part.mesh.doubleSided &&
                           !part.mesh.normalMap && part.mesh.alphaCutoff <= 0.0f &&
                           Vector3(part.emission) == Vector3(0.0f);
        if (plain) {
            // A part's vertices are its own (each glTF primitive brings its own).
            for (auto i = first; i != first + p.indexCount; ++i)
                vertices[*i].color = data.vertices[*i].color * part.color;
            plainIndices.insert(plainIndices.end(), first, first + p.indexCount);
        } else {
            // Counted within otherIndices for now, as the number of plain indices is only known
            // after the loop; the plain ones are added further down.
            part.mesh.firstIndex = static_cast<GLuint>(otherIndices.size());
            part.mesh.indexCount = static_cast<GLsizei>(p.indexCount);
            otherIndices.insert(otherIndices.end(), first, first + p.indexCount);
            others.push_back(part);
        }
    }
    std::vector<uint32_t> indices = plainIndices;
    indices.insert(indices.end(), otherIndices.begin(), otherIndices.end());

    auto model = std::make_unique<GpuModel>();
    model->boundsMin = data.boundsMin;
    model->boundsMax = data.boundsMax;
    if (!plainIndices.empty()) {
        GpuPart plain;
        plain.mesh.indexCount = static_cast<GLsizei>(plainIndices.size());
        model->parts.push_back(plain);
    }
    for (GpuPart& part : others) {
        // With 300 plain indices in front, a part that started at 60 now starts at 360.
        part.mesh.firstIndex += static_cast<GLuint>(plainIndices.size());
        model->parts.push_back(part);
    }
    // Parts lit by their vertices' normals: see-through ones (lit at their vertices) and
    // normal-mapped ones (whose frame the normal is) never take their faces' normals.
    std::vector<GeometryRange> ranges;
    for (GpuPart& part : model->parts) {
        GpuMesh& m = part.mesh;
        GeometryRange range{m.firstIndex, static_cast<uint32_t>(m.indexCount)};
        range.flat = !part.translucent && !m.normalMap &&
                     FlatShaded(vertices, indices.data() + m.firstIndex, range.indexCount);
        // A normal map is looked up with the same texture coordinates, so they must be kept even
        // for a part without a colour texture.
        range.textured = part.texture || m.normalMap;
        range.normalMap = m.normalMap != 0;
        m.flat = range.flat;
        ranges.push_back(range);
    }
    // All parts go up in one call, and their geometry pointers can only be filled in afterwards.
    // The ranges stand in the order of the parts.
    const GpuGeometry* geometry = Upload(vertices, indices, ranges, data.skinned);
    for (GpuPart& part : model->parts)
        part.mesh.geometry = geometry;
    const GpuModel* out = model.get();
    models_[source] = std::move(model);
    return out;
}

void Renderer::Draw(engine::Runtime& runtime, int width, int height) {
    drawCalls_ = 0;
    const engine::Environment& environment = runtime.environment();
    const Color sky = environment.skyColor;
    glViewport(0, 0, width, height);
    // Cleared before the camera is looked for, so a scene without a camera still shows its sky
    // colour. The return below also keeps a height of zero out of the aspect ratio.
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine::Camera* camera = engine::Camera::main();
    if (!camera || width <= 0 || height <= 0) return;

    // The lights, the main one's shadows, and the camera.
    engine::Light* light = engine::Light::main();
    // Without a main light the direction is straight down and the colour black: the shaders still
    // get a unit vector, and the sun's term comes out as zero.
    Vector3 lightDirection = light ? glm::normalize(light->direction()) : Vector3(0, -1, 0);
    Vector3 lightColor =
        light ? Vector3(light->color) * light->intensity : Vector3(0.0f, 0.0f, 0.0f);
    const engine::QualityLevel& quality = runtime.ClassState<engine::QualityState>().current();
    const float shadowDistance = quality.shadowDistance;
    const int shadowSize =
        kShadowMapSizes[std::clamp(static_cast<int>(quality.shadowResolution), 0, 3)];
    // The light's shadows as far as the level allows them: 0 none, 1 hard, 2 soft.
    int shadowKind = light ? static_cast<int>(light->shadows) : 0;
    // The light asks for a kind of shadow and the quality level can only lower it: soft (2) under
    // HardOnly becomes hard (1), and a light with none stays at 0.
    if (quality.shadows == engine::ShadowQuality::Disable || shadowDistance <= 0.0f) shadowKind = 0;
    if (quality.shadows == engine::ShadowQuality::HardOnly) shadowKind = std::min(shadowKind, 1);
    const bool shadows = shadowKind > 0;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 viewProjection = ViewProjection(*camera, aspect);
    const Vector3 cameraPosition = camera->transform().position();
    glm::mat4 lightViewProjection(1.0f);
    if (shadows) {
        // A box around the part of the view within the shadow distance, seen from the light.
        const float radius = shadowDistance * 0.5f;
        Vector3 centre = cameraPosition + camera->forward() * radius;
        // For a light that shines almost straight up or down, the y axis would be nearly parallel
        // to the view direction and lookAt could not build its axes, so z takes its place.
        Vector3 up = std::abs(lightDirection.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        // With a shadow distance of 40 the radius is 20: the box is 40 wide, centred 20 ahead of
        // the camera, with the light's eye 80 back and depths from 0 to 160. Casters well outside
        // the view, towards the light, are thus still caught.
        glm::mat4 view = glm::lookAt(centre - lightDirection * (radius * 4.0f), centre, up);
        glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 8.0f);
        lightViewProjection = projection * view;
    }
    // What the camera sees, and what can throw a shadow into the shadow map.
    const Frustum seenBox(viewProjection), castingBox(lightViewProjection);
    // Whether any of a placed box lies within the shadow distance (the lit programs read no
    // shadow beyond it).
    auto WithinShadowDistance = [&](const glm::mat4& placement, const Vector3& low,
                                    const Vector3& high) {
        // Treats the box as a sphere around its centre, with half its diagonal times the largest
        // axis scale as radius. That can only overstate its size, so a box that reaches into the
        // distance is not missed.
        const Vector3 centre(placement * glm::vec4((low + high) * 0.5f, 1.0f));
        const float scale =
            std::max({glm::length(Vector3(placement[0])), glm::length(Vector3(placement[1])),
                      glm::length(Vector3(placement[2]))});
        return glm::distance(centre, cameraPosition) - glm::length(high - low) * 0.5f * scale <=
               shadowDistance;
    };

    // Gather every mesh the camera sees or whose shadow falls in the map into its batch.
    for (auto& [key, batch] : batches_)
        batch.instances.clear();
    const engine::LODVisibility lods(runtime, camera);
    using Casting = engine::MeshRenderer::ShadowCastingMode;
    for (engine::MeshRenderer* renderer : runtime.FindAll<engine::MeshRenderer>()) {
        if (!renderer->enabled() || !lods.Shows(*renderer)) continue;
        auto* filter = renderer->gameObject().GetComponent<engine::MeshFilter>();
        if (!filter) continue;
        const engine::Material* material = renderer->materialInUse().Get();
        const Casting casting = renderer->shadowCastingMode;
        const bool model = engine::MeshFilter::IsModelMesh(filter->mesh());
        const GpuModel* gpuModel = model ? Model(runtime, filter->mesh()) : nullptr;
        const GpuMesh* mesh = model ? nullptr : Mesh(filter->mesh());
        if (!gpuModel && !mesh) continue;
        const glm::mat4 placement = ModelMatrix(renderer->transform());
        const Vector3 low = gpuModel ? gpuModel->boundsMin : mesh->boundsMin;
        const Vector3 high = gpuModel ? gpuModel->boundsMax : mesh->boundsMax;
        const bool seen = casting != Casting::ShadowsOnly && seenBox.SeesBox(placement, low, high);
        // Without shadows castingBox is built from an identity matrix and means nothing, so
        // `shadows` has to be tested first.
        const bool inShadowBox = shadows && castingBox.SeesBox(placement, low, high);
        const bool casts = inShadowBox && casting != Casting::Off;
        // An object out of view stays if its shadow can fall into the map; it then gets a batch
        // that only the shadow pass draws.
        if (!seen && !casts) continue;
        // Based on the shadow box and not on `casts`, so an object that throws no shadow itself
        // can still have one fall on it.
        const bool receives = inShadowBox && WithinShadowDistance(placement, low, high);
        if (gpuModel) {
            // A model's parts in their own materials, tinted by the renderer's.
            const Color tint = material ? material->color : Color(1.0f);
            // The glow has alpha 0, so adding it changes a part's emission colour but not its
            // alpha.
            const Color glow = (material && material->IsKeywordEnabled(kEmission)
                                    ? Color(Vector3(material->emissionColor), 0.0f)
                                    : Color(0.0f)) +
                               Color(Vector3(renderer->highlight), 0.0f);
            for (const GpuPart& part : gpuModel->parts) {
                Instance instance{placement, part.color * tint, PartGlow(runtime, part) + glow};
                const bool seeThrough = part.SeeThrough(instance.color);
                // The key holds what must be the same for instances to share a draw call: mesh,
                // texture, passes and program. See-through instances are filed as not receiving
                // shadows, since UseLit gives them none, and so do not split into two batches.
                batches_[BatchKey{&part.mesh, part.texture, seeThrough, casts, seen,
                                  receives && !seeThrough}]
                    .instances.push_back(instance);
            }
            continue;
        }
        Instance instance{placement, Color(1.0f), Color(0, 0, 0, 1)};
        GLuint texture = 0;
        if (material) {
            instance.color = material->color;
            if (material->IsKeywordEnabled(kEmission)) instance.emission = material->emissionColor;
            texture = textures_.Get(material->texture);
        }
        instance.emission += Color(Vector3(renderer->highlight), 0.0f);
        // A tiny margin below 1 still counts as solid, so rounding in a colour does not move an
        // object to the blended pass.
        const bool seeThrough = instance.color.a < 0.999f;
        batches_[BatchKey{mesh, texture, seeThrough, casts, seen, receives && !seeThrough}]
            .instances.push_back(instance);
    }
    // Skinned renderers the camera sees (only those are posed), each with its bones' matrices of
    // this frame.
    skinnedCount_ = 0;
    for (engine::SkinnedMeshRenderer* renderer : runtime.FindAll<engine::SkinnedMeshRenderer>()) {
        if (!renderer->enabled() || !renderer->skin() || !lods.Shows(*renderer)) continue;
        const size_t joints = renderer->skin()->joints.size();
        // The shaders' joint array has kMaxJoints places, so a larger skin cannot be drawn; an
        // empty one would leave DrawSkinned without a first matrix.
        if (joints == 0 || joints > static_cast<size_t>(kMaxJoints)) continue;
        if (!renderer->IsSeenBy(*camera)) continue;
        const GpuModel* model = Model(runtime, renderer->mesh());
        if (!model) continue;
        Vector3 centre;
        float radius = 0.0f;
        renderer->BoundingSphere(centre, radius);
        const engine::Material* material = renderer->materialInUse().Get();
        const bool inShadowBox = shadows && castingBox.SeesSphere(centre, radius);
        if (skinnedCount_ == skinned_.size()) skinned_.emplace_back();
        // This reference holds only within this turn of the loop, as adding an entry may move the
        // whole list.
        SkinnedDraw& draw = skinned_[skinnedCount_++];
        draw.renderer = renderer;
        draw.model = model;
        draw.tint = material ? material->color : Color(1.0f);
        draw.glow = (material && material->IsKeywordEnabled(kEmission)
                         ? Color(Vector3(material->emissionColor), 0.0f)
                         : Color(0.0f)) +
                    Color(Vector3(renderer->highlight), 0.0f);
        draw.castsShadows = inShadowBox && renderer->shadowCastingMode != Casting::Off;
        draw.seen = renderer->shadowCastingMode != Casting::ShadowsOnly;
        draw.receivesShadows =
            inShadowBox && glm::distance(centre, cameraPosition) - radius <= shadowDistance;
        renderer->JointMatrices(draw.joints);
    }
    // The frame's instances in one upload, which both passes draw from: the batches' in order,
    // then one for each part of each skinned draw (posed by its joints, so placed nowhere else).
    frameInstances_.clear();
    for (auto& [key, batch] : batches_) {
        // `first` is where a batch starts in the shared buffer. Batches of 3 and 5 instances start
        // at 0 and 3, and a skinned draw with two parts then takes 8 and 9.
        batch.first = frameInstances_.size();
        frameInstances_.insert(frameInstances_.end(), batch.instances.begin(),
                               batch.instances.end());
    }
    for (size_t d = 0; d < skinnedCount_; ++d) {
        SkinnedDraw& draw = skinned_[d];
        // Part p of this draw finds its instance at firstInstance + p. DrawSkinned counts on that,
        // so every part gets an entry here, whether or not a pass draws it.
        draw.firstInstance = frameInstances_.size();
        for (const GpuPart& part : draw.model->parts)
            frameInstances_.push_back(Instance{glm::mat4(1.0f), part.color * draw.tint,
                                               PartGlow(runtime, part) + draw.glow});
    }
    // glBufferData gives the buffer new storage each frame, while its name, to which the vertex
    // arrays refer, stays the same. It must come before both passes.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frameInstances_.size() * sizeof(Instance)),
                 frameInstances_.data(), GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    // Meshes are wound counter-clockwise from outside, and the mirrored z of ViewProjection turns
    // that to clockwise on screen.
    glFrontFace(GL_CW);
    GLint target = 0;
    // The caller may be drawing into a framebuffer of its own. It is remembered here and bound
    // again after the shadow pass.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    if (shadows) {
        // A change of the quality level's resolution drops the old map; the zeroed names make the
        // next block build a new one.
        if (shadowFbo_ && shadowSize_ != shadowSize) {
            glDeleteFramebuffers(1, &shadowFbo_);
            glDeleteTextures(1, &shadowMap_);
            shadowFbo_ = shadowMap_ = 0;
        }
        if (!shadowFbo_) {
            shadowSize_ = shadowSize;
            glGenTextures(1, &shadowMap_);
            glBindTexture(GL_TEXTURE_2D, shadowMap_);
            // 32-bit float depths: the software renderer compares and filters them for every
            // lit pixel at less cost than 16-bit ones (about 1 ms of the match's frame at High).
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, shadowSize_, shadowSize_, 0,
                         GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // The shaders read the map through a shadow sampler, which compares depths instead of
            // returning them. With linear filtering on top, one lookup blends the results of
            // neighbouring texels.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glGenFramebuffers(1, &shadowFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_,
                                   0);
            // This framebuffer has no colour attachment, so drawing and reading colour are
            // switched off; GL 3.3 would otherwise call it incomplete.
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        shadowViewProjection_ = lightViewProjection;
        // Forgets last frame's program, so that the first UseDepth sends the new light matrix even
        // if it picks the same program again.
        currentDepth_ = 0;
        // The light's view is mirrored against the camera's (a right-handed look-at), so the faces
        // towards the light are the back ones by the camera's winding.
        glCullFace(GL_FRONT);
        // Only the solid surfaces are drawn into the map; see-through ones throw no shadow.
        DrawBatches(true, false);
        DrawSkinned(true, false);
        // Culling, target and viewport go back to what the colour pass needs; the viewport had
        // been set to the map's size.
        glCullFace(GL_BACK);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, width, height);
    }

    // The values a lit program needs for this frame, gathered once and sent by UseLitFrame to the
    // programs that get used. They are given by position, so their order matters. A texel of a
    // 2048 map is 1 / 2048 of its width.
    frame_ = LitFrame{viewProjection,
                      lightViewProjection,
                      lightDirection,
                      lightColor,
                      Vector3(environment.ambientColor),
                      cameraPosition,
                      environment.fog,
                      Vector3(environment.fogColor),
                      environment.fogStart,
                      environment.fogEnd,
                      shadowKind,
                      shadowSize_ ? 1.0f / static_cast<float>(shadowSize_) : 0.0f,
                      shadowDistance,
                      {},
                      {}};
    for (const engine::Light* point : engine::Light::PointLightsNear(cameraPosition)) {
        frame_.pointPositions.push_back(point->transform().position());
        // The shader wants 1 / range, to fade without dividing. For a range of 10 this is 0.1: at
        // distance 5 the squared ratio is 25 * 0.01 = 0.25, and the light keeps 0.75 * 0.75 =
        // 0.5625 of its strength.
        frame_.pointColors.emplace_back(Vector3(point->color) * point->intensity,
                                        1.0f / point->range);
    }
    // As with the depth programs, zero makes the first UseLit of the frame send the new values.
    currentLit_ = 0;
    glActiveTexture(GL_TEXTURE1);
    // The map stays on unit 1 for the whole colour pass. Unit 0 is made active again right after,
    // because UseLit binds colour textures to whichever unit is active.
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_ : 0);
    glActiveTexture(GL_TEXTURE0);

    DrawBatches(false, false);
    // The software renderer bins a whole frame's triangles on this thread before its drawing
    // threads shade any pixel of them; handing over the world's solid surfaces lets them shade
    // those while the characters and the see-through surfaces are still being set up here. A
    // second hand-over after the characters costs this thread more (waking the drawing threads)
    // than it saves them.
    glFlush();
    DrawSkinned(false, false);
    // See-through surfaces come after all solid ones, so there is something behind them to blend
    // with. They are tested against depth but do not write it, so one does not cut away another.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(false, true);
    DrawSkinned(false, true);
    DrawLines(runtime, viewProjection, cameraPosition);
    // The depth mask also governs glClear: left off, the next frame could not clear its depths.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Packs the features into a number, a bit for each switch with the shadow kind above them. Soft
// shadows with texture and fog give 2 * 256 + 2 + 1 = 515. A new feature needs a bit of its own,
// or two variants would share one program.
GLuint Renderer::LitProgram(int shadows, bool textured, bool fog, bool skinned, bool points,
                            bool normalMap, bool cutout, bool perVertex, bool flat) {
    const int variant = shadows * 256 + (flat ? 128 : 0) + (perVertex ? 64 : 0) +
                        (cutout ? 32 : 0) + (normalMap ? 16 : 0) + (points ? 8 : 0) +
                        (skinned ? 4 : 0) + (textured ? 2 : 0) + (fog ? 1 : 0);
    GLuint& program = litPrograms_[variant];
    if (!program) {
        const std::string head = ShaderHead(skinned, normalMap, cutout);
        const std::string defines = fmt::format(
            "#define SHADOWS {}\n#define TEXTURED {}\n#define FOG {}\n#define POINTS {}\n"
            "#define MAX_POINTS {}\n#define PER_VERTEX {}\n#define FLAT {}\n",
            shadows, textured ? 1 : 0, fog ? 1 : 0, points ? 1 : 0, engine::Light::kMaxPointLights,
            perVertex ? 1 : 0, flat ? 1 : 0);
        program = LinkProgram(head + defines + kLitVertex, head + defines + kLitFragment);
        // This puts a program in use without telling currentLit_. UseLit compares the two
        // afterwards and sends the frame's values to the new program.
        glUseProgram(program);
        // Colour texture, shadow map and normal map have fixed units 0, 1 and 2, matching the
        // bindings in Draw and UseLit.
        glUniform1i(At(program, "uTexture"), 0);
        glUniform1i(At(program, "uShadowMap"), 1);
        glUniform1i(At(program, "uNormalMap"), 2);
    }
    return program;
}

void Renderer::UseLit(const GpuMesh& mesh, GLuint texture, bool skinned, bool receivesShadows,
                      bool seeThrough) {
    const LitFrame& f = frame_;
    const GLsizei points = static_cast<GLsizei>(f.pointPositions.size());
    const bool normalMap = mesh.normalMap != 0, cutout = mesh.alphaCutoff > 0.0f;
    // See-through surfaces (without a normal map, which needs its pixels) are lit per vertex.
    const bool perVertex = seeThrough && !normalMap;
    // Flat solid surfaces take their faces' normals (see VertexArray).
    const bool flat = mesh.flat && !seeThrough;
    // A surface that receives no shadows gets the variant without shadow lookups, even while
    // shadows are on for the frame.
    GLuint program = LitProgram(receivesShadows && !seeThrough ? f.shadows : 0, texture != 0, f.fog,
                                skinned, points > 0, normalMap, cutout, perVertex, flat);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (normalMap) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, mesh.normalMap);
        // Back to unit 0, where the next colour texture is to be bound.
        glActiveTexture(GL_TEXTURE0);
    }
    const bool switched = program != currentLit_;
    if (switched) UseLitFrame(program);
    // Two meshes may share a program and still differ in these values, so they are set for each
    // mesh and not only when the program changes.
    if (normalMap) glUniform1f(At(program, "uNormalScale"), mesh.normalScale);
    if (cutout) glUniform1f(At(program, "uAlphaCutoff"), mesh.alphaCutoff);
}

// The shadow pass's counterpart of UseLit. The light's matrix is the same for the whole pass and
// is sent when the program changes; texture and cut-off belong to the mesh and are set each time,
// though only cut-outs read them.
void Renderer::UseDepth(const GpuMesh& mesh, GLuint texture, bool skinned) {
    const bool cutout = mesh.alphaCutoff > 0.0f;
    const GLuint program = depthPrograms_[skinned ? 1 : 0][cutout ? 1 : 0];
    if (program != currentDepth_) {
        currentDepth_ = program;
        glUseProgram(program);
        glUniformMatrix4fv(At(program, "uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(shadowViewProjection_));
    }
    if (cutout) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1f(At(program, "uAlphaCutoff"), mesh.alphaCutoff);
    }
}

// Puts a program in use and sends it the whole frame state. Only the latest program is remembered,
// so returning to an earlier one sends everything again.
void Renderer::UseLitFrame(GLuint program) {
    const LitFrame& f = frame_;
    const GLsizei points = static_cast<GLsizei>(f.pointPositions.size());
    currentLit_ = program;
    glUseProgram(program);
    glUniformMatrix4fv(At(program, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(f.viewProjection));
    glUniformMatrix4fv(At(program, "uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(f.lightViewProjection));
    glUniform3fv(At(program, "uLightDirection"), 1, glm::value_ptr(f.lightDirection));
    glUniform3fv(At(program, "uLightColor"), 1, glm::value_ptr(f.lightColor));
    glUniform3fv(At(program, "uAmbient"), 1, glm::value_ptr(f.ambient));
    glUniform3fv(At(program, "uCamera"), 1, glm::value_ptr(f.camera));
    glUniform3fv(At(program, "uFogColor"), 1, glm::value_ptr(f.fogColor));
    glUniform1f(At(program, "uFogStart"), f.fogStart);
    glUniform1f(At(program, "uFogEnd"), f.fogEnd);
    glUniform1f(At(program, "uShadowTexel"), f.shadowTexel);
    glUniform1f(At(program, "uShadowDistance"), f.shadowDistance);
    // With no point lights the lists are empty and have no first element to take an address from;
    // the chosen variant has no such uniforms then either.
    if (points > 0) {
        glUniform1i(At(program, "uPointCount"), points);
        glUniform3fv(At(program, "uPointPosition"), points,
                     glm::value_ptr(f.pointPositions.front()));
        glUniform4fv(At(program, "uPointColor"), points, glm::value_ptr(f.pointColors.front()));
    }
}

// Draws the batches that belong to a pass, one draw call for each. Draw calls it for the shadow
// map, the solid surfaces and the see-through ones.
void Renderer::DrawBatches(bool shadowPass, bool translucent) {
    for (const auto& [key, batch] : batches_) {
        // Batches outlive the frame in which they were made, so those that got no instance this
        // time are passed over.
        if (batch.instances.empty() || key.translucent != translucent) continue;
        if (shadowPass ? !key.castsShadows : !key.seen) continue;
        // Closed meshes cast with their faces towards the light: the map keeps the nearest depth
        // anyway, and the faces turned away cost triangle setup for nothing.
        if (key.mesh->doubleSided || translucent) {
            // See-through surfaces show their far side too, so both faces are drawn for them
            // whatever the mesh says.
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        if (shadowPass) {
            UseDepth(*key.mesh, key.texture, false);
        } else {
            UseLit(*key.mesh, key.texture, false, key.receivesShadows, key.translucent);
        }
        DrawElements(*key.mesh, VertexArray(*key.mesh, shadowPass, translucent), batch.first,
                     batch.instances.size());
    }
}

// Finds a part's glow anew each frame, so a change to the shared material shows at once. The
// file's own emission holds when the part names no material or none is found; a shared material
// with emission switched off gives black.
Color Renderer::PartGlow(engine::Runtime& runtime, const GpuPart& part) const {
    if (part.material.empty()) return part.emission;
    const engine::Material* shared =
        runtime.ClassState<engine::MaterialLibrary>().Find(part.material);
    if (!shared) return part.emission;
    if (!shared->IsKeywordEnabled(kEmission)) return Color(0, 0, 0, 1);
    // The shared material's colour when it has one, else the file's own.
    const Vector3 glow(shared->emissionColor);
    return glow == Vector3(0.0f) ? part.emission : Color(glow, 1.0f);
}

// Binding the vertex array must come first, since BindInstanceAttributes writes into the bound
// one. Index offsets are in bytes: a part that starts at index 360 begins at byte 1440.
void Renderer::DrawElements(const GpuMesh& mesh, GLuint vao, size_t first, size_t count) {
    glBindVertexArray(vao);
    BindInstanceAttributes(first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(sizeof(uint32_t) * mesh.firstIndex),
                            static_cast<GLsizei>(count));
    ++drawCalls_;
}

// Draws the posed characters part by part, each part with a single instance. A part belongs to the
// solid or the see-through call by its tinted colour, so one character can appear in both.
void Renderer::DrawSkinned(bool shadowPass, bool translucent) {
    for (size_t d = 0; d < skinnedCount_; ++d) {
        const SkinnedDraw& draw = skinned_[d];
        if (shadowPass ? !draw.castsShadows : !draw.seen) continue;
        // The joint matrices live in the program, so they are sent once per character and again
        // when its parts switch programs. Starting from zero makes the next character send its
        // own, even into the program already in use.
        GLuint program = 0;
        bool jointsSet = false;
        for (size_t p = 0; p < draw.model->parts.size(); ++p) {
            const GpuPart& part = draw.model->parts[p];
            const size_t instance = draw.firstInstance + p;
            if (part.SeeThrough(frameInstances_[instance].color) != translucent) continue;
            if (part.mesh.doubleSided || translucent) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
            }
            if (shadowPass) {
                UseDepth(part.mesh, part.texture, true);
            } else {
                UseLit(part.mesh, part.texture, true, draw.receivesShadows, translucent);
            }
            // UseDepth and UseLit record the program they chose; this reads it back to learn
            // whether it still holds this character's joints.
            const GLuint used = shadowPass ? currentDepth_ : currentLit_;
            if (used != program) jointsSet = false;
            program = used;
            if (!jointsSet) {
                glUniformMatrix4fv(At(program, "uJoints"), static_cast<GLsizei>(draw.joints.size()),
                                   GL_FALSE, glm::value_ptr(draw.joints.front()));
                jointsSet = true;
            }
            DrawElements(part.mesh, VertexArray(part.mesh, shadowPass, translucent), instance, 1);
        }
    }
}

// Turns each segment of a line into a flat strip that faces the camera, built afresh each frame.
// Draw calls it while blending is on and depth writing off, so lines are hidden by solid surfaces
// but hide nothing themselves.
void Renderer::DrawLines(engine::Runtime& runtime, const glm::mat4& viewProjection,
                         const Vector3& cameraPosition) {
    std::vector<float> vertices;
    auto push = [&](const Vector3& p, const Color& c) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
    };
    for (engine::LineRenderer* line : runtime.FindAll<engine::LineRenderer>()) {
        if (!line->enabled() || line->positionCount() < 2) continue;
        const engine::Material* material = line->materialInUse().Get();
        Color color = material ? material->color : Color(1.0f);
        // The line shader has no emission of its own, so the glow is added straight to the colour.
        if (material && material->IsKeywordEnabled(kEmission))
            color += Color(Vector3(material->emissionColor), 0.0f);
        std::vector<Vector3> points = line->positions();
        // Points given relative to the object are moved into world space, as the line program
        // applies no placement.
        if (!line->useWorldSpace) {
            for (Vector3& p : points)
                p = line->transform().TransformPoint(p);
        }
        const float half = line->width * 0.5f;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Vector3 a = points[i], b = points[i + 1];
            Vector3 along = b - a;
            Vector3 toCamera = cameraPosition - (a + b) * 0.5f;
            // At right angles to both the segment and the view towards it, so the strip shows its
            // full width. It is zero when the segment has no length or points straight at the
            // camera; such a segment is skipped, since it has no side to normalise.
            Vector3 side = glm::cross(along, toCamera);
            if (glm::length(side) < 1e-6f) continue;
            // Half the width goes to either side: a width of 0.2 moves the edges by 0.1 each.
            side = glm::normalize(side) * half;
            // Two triangles make the strip, so a segment adds 6 vertices of 7 floats. A line of
            // three points gives 2 segments, 12 vertices and 84 floats.
            push(a - side, color);
            push(a + side, color);
            push(b + side, color);
            push(a - side, color);
            push(b + side, color);
            push(b - side, color);
        }
    }
    if (vertices.empty()) return;
    glDisable(GL_CULL_FACE);
    // This bypasses currentLit_, which does no harm at this point: no lit draw follows in the
    // frame, and Draw resets it before the next.
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(At(lineProgram_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 7));
    ++drawCalls_;
}

}  // namespace client
