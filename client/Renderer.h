#pragma once
/// Draws the loaded scene with OpenGL 3.3: every MeshRenderer with the shape of its MeshFilter,
/// every LineRenderer, the main light with its shadows, the nearest point lights, ambient light,
/// fog and the sky colour.
///
/// Implemented:
/// - the built-in primitives, OBJ models and the meshes of glTF files (read once, kept on the
///   GPU), a glTF mesh part by part with its own material: base colour (times the vertex
///   colours), base-colour texture, normal map (in the frame of the file's tangents or of
///   tangents computed from the UVs), emission, and alpha mode (BLEND drawn see-through; MASK a
///   cut-out: pixels whose alpha is below the material's cut-off are left out, of the picture
///   and of the shadow map);
/// - skinned meshes (SkinnedMeshRenderer) bent on the GPU: each vertex by up to four of its
///   bones' matrices, which come from the bones' objects every frame; one draw call per part,
///   and none for a character the camera does not see;
/// - the renderer's material, over a model's own: its colour tints, its "_EMISSION" glows; a
///   model's material named as one of the run's shared materials (a character's "MariaGlow")
///   glows only while that material's "_EMISSION" keyword is on, in its emission colour;
/// - the material's colour, PNG texture and "_EMISSION" glow; see-through materials (alpha
///   below 1) drawn after the solid ones, both faces, without writing depth;
/// - one instanced draw call per mesh and material kind per pass;
/// - the main (directional) light's shadow map over the selected quality level's shadow
///   distance;
/// - up to Light::kMaxPointLights point lights, those nearest the camera, without shadows; the
///   lit programs of a frame without any leave them out;
/// - linear fog and the sky colour of the scene's environment;
/// - LineRenderers as camera-facing strips of their width, all in one draw call;
/// - renderers that a level-of-detail group does not show this frame are skipped, and so is a
///   renderer whose bounds lie outside the camera's view (in the shadow pass: outside the shadow
///   map's box);
/// - shadows are read only where they can fall: a solid object wholly outside the shadow map's
///   box or beyond the level's shadow distance is drawn with the lit program without shadows (the
///   same picture: every pixel of it would read "lit"), and see-through surfaces take no shadows
///   (their pixels blend over what lies behind them, whose own shadows show through);
/// - each mesh's vertices welded where a pass reads nothing that tells them apart: the shadow
///   pass draws from vertices shared by position (and skin), and flat-shaded solid surfaces are
///   lit by their faces' normals (from the screen-space derivatives of the world position) from
///   vertices shared once their normals are left out; the software renderer shades a vertex once
///   per draw however many triangles share it;
/// - see-through surfaces take the sun's light at their vertices (either face's, the pixel taking
///   the one it sees; point lights and fog stay per pixel): they cover much of the view at once
///   (the zone's walls hold the whole sky), and a light that does not change across a face costs
///   them nothing per pixel then.
/// Missing: spot lights, point lights' shadows, more than kMaxJoints bones a skin, sorting
/// see-through objects back to front, LineRenderer colour gradients and width curves.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "client/GL.h"
#include "engine/core/Math.h"
#include "engine/media/Model.h"

namespace engine {
class Runtime;
class SkinnedMeshRenderer;
}  // namespace engine

namespace client {

class Textures;

class Renderer {
  public:
    /// Needs the window's GL context to be current. Model and texture paths are relative to
    /// `scenesDir`.
    Renderer(std::filesystem::path scenesDir, Textures& textures);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws the running runtime's scene into the current framebuffer of `width` x `height`.
    void Draw(engine::Runtime& runtime, int width, int height);

    /// Draw calls issued by the last Draw.
    int drawCalls() const { return drawCalls_; }

    /// Bones a skin may have (the shader's array of joint matrices).
    static constexpr int kMaxJoints = 48;

  private:
    /// A mesh's buffers on the GPU in three forms, each with the same triangles in the same
    /// order (so a part's range of indices is the same in all three): as loaded; for the shadow
    /// pass, its vertices welded by position (and joints and weights); and for the colour pass,
    /// welded once the flat parts' normals (lit by their faces' instead) and the attributes no
    /// part reads are left out. The software renderer shades each distinct vertex of a draw once,
    /// so a flat-shaded mesh, whose faces share no vertex as loaded, is shaded at about a third of
    /// its vertices.
    struct GpuGeometry {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLuint depthVao = 0, depthVbo = 0, depthEbo = 0;
        GLuint weldedVao = 0, weldedVbo = 0, weldedEbo = 0;
    };
    /// What the colour pass's weld may leave out of a range of a mesh's triangles.
    struct GeometryRange {
        uint32_t firstIndex = 0, indexCount = 0;
        bool flat = false;       // lit by its faces' normals: the vertices' are not read
        bool textured = true;    // reads its UVs
        bool normalMap = false;  // reads its tangents
    };
    struct GpuMesh {
        const GpuGeometry* geometry = nullptr;
        GLsizei indexCount = 0;
        GLuint firstIndex = 0;
        bool doubleSided = false;
        /// Flat-shaded (see FlatShaded): drawn solid, lit by its faces' normals from the welded
        /// buffers; see-through (lit at its vertices) from the buffers as loaded.
        bool flat = false;
        engine::Vector3 boundsMin{0.0f}, boundsMax{0.0f};  // of its vertices, in its own space
        /// A model part's normal map (0: none) and its scale.
        GLuint normalMap = 0;
        float normalScale = 1.0f;
        /// A cut-out's alpha below which its pixels are left out, in both passes (0: not cut).
        float alphaCutoff = 0.0f;
    };
    /// A part of a model file's mesh: its range of the mesh's indices and its material.
    struct GpuPart {
        GpuMesh mesh;  // shares the model's buffers
        engine::Color color{1.0f};
        engine::Color emission{0.0f, 0.0f, 0.0f, 1.0f};
        GLuint texture = 0;
        bool translucent = false;
        /// The file's name for its material: a shared material of the run by that name switches
        /// the part's glow with its "_EMISSION" keyword.
        std::string material;
        /// Whether it is drawn see-through with this colour: a BLEND part, or a part that is not
        /// a cut-out in a colour of alpha below 1.
        bool SeeThrough(const engine::Color& c) const {
            return translucent || (mesh.alphaCutoff <= 0.0f && c.a < 0.999f);
        }
    };
    struct GpuModel {
        std::vector<GpuPart> parts;
        engine::Vector3 boundsMin{0.0f}, boundsMax{0.0f};  // of the whole mesh
    };
    /// A skinned renderer to draw this frame, with its joint matrices.
    struct SkinnedDraw {
        const engine::SkinnedMeshRenderer* renderer;
        const GpuModel* model;
        engine::Color tint, glow;
        bool castsShadows, seen, receivesShadows;
        std::vector<glm::mat4> joints;
        size_t firstInstance;  // its parts' instances in the frame's instance buffer, in order
    };
    struct Instance {
        glm::mat4 model;
        engine::Color color;
        engine::Color emission;
    };
    /// Objects drawn together: one mesh, one texture, solid or see-through, and whether they
    /// cast shadows, are seen, and may have a shadow fall on them.
    struct BatchKey {
        const GpuMesh* mesh;
        GLuint texture;
        bool translucent;
        bool castsShadows = true;
        bool seen = true;
        bool receivesShadows = true;
        bool operator<(const BatchKey& o) const {
            return std::tie(translucent, mesh, texture, castsShadows, seen, receivesShadows) <
                   std::tie(o.translucent, o.mesh, o.texture, o.castsShadows, o.seen,
                            o.receivesShadows);
        }
    };

    /// What every lit program of a frame is given.
    struct LitFrame {
        glm::mat4 viewProjection, lightViewProjection;
        engine::Vector3 lightDirection, lightColor, ambient, camera;
        bool fog;
        engine::Vector3 fogColor;
        float fogStart, fogEnd;
        int shadows;  // 0 none, 1 hard, 2 soft
        float shadowTexel, shadowDistance;
        /// The point lights drawn: positions, and colour times intensity with 1 / range in w.
        std::vector<engine::Vector3> pointPositions;
        std::vector<glm::vec4> pointColors;
    };

    const GpuMesh* Mesh(const std::string& name);
    /// Puts a mesh's vertices and triangles on the GPU in the three forms of GpuGeometry.
    const GpuGeometry* Upload(const std::vector<engine::ModelVertex>& vertices,
                              const std::vector<uint32_t>& indices,
                              const std::vector<GeometryRange>& ranges, bool skinned);
    /// The vertex array a mesh is drawn from in a pass.
    static GLuint VertexArray(const GpuMesh& mesh, bool shadowPass, bool seeThrough);
    /// Points a vertex array's instance attributes at the shared instance buffer, from the
    /// instance `first` on.
    void BindInstanceAttributes(size_t first = 0);
    /// The mesh of a glTF mesh source ("models/car.glb#Body"), nullptr when it cannot be drawn.
    const GpuModel* Model(engine::Runtime& runtime, const std::string& source);
    /// The lit program of a variant, compiled on first use.
    GLuint LitProgram(int shadows, bool textured, bool fog, bool skinned, bool points,
                      bool normalMap, bool cutout, bool perVertex, bool flat);
    /// Makes the frame's lit program for a batch current, with the frame's values; without
    /// `receivesShadows`, or `seeThrough`, the program that reads no shadow map, and for a
    /// see-through one the program that lights it per vertex.
    void UseLit(const GpuMesh& mesh, GLuint texture, bool skinned, bool receivesShadows,
                bool seeThrough);
    /// Gives a newly current lit program the frame's values.
    void UseLitFrame(GLuint program);
    /// Makes the shadow pass's program for a mesh current (a cut-out's with its texture).
    void UseDepth(const GpuMesh& mesh, GLuint texture, bool skinned);
    void DrawBatches(bool shadowPass, bool translucent);
    void DrawSkinned(bool shadowPass, bool translucent);
    /// Draws `count` instances of a mesh from the frame's instance buffer, from `first` on.
    void DrawElements(const GpuMesh& mesh, GLuint vao, size_t first, size_t count);
    /// A part's glow this frame: its file's, or as the shared material of its name says.
    engine::Color PartGlow(engine::Runtime& runtime, const GpuPart& part) const;
    void DrawLines(engine::Runtime& runtime, const glm::mat4& viewProjection,
                   const engine::Vector3& cameraPosition);

    std::filesystem::path scenesDir_;
    Textures& textures_;
    std::map<int, GLuint> litPrograms_;  // by variant
    GLuint depthPrograms_[2][2] = {};    // by skinned, cut-out
    GLuint lineProgram_ = 0;
    GLuint currentDepth_ = 0;
    glm::mat4 shadowViewProjection_{1.0f};
    LitFrame frame_{};
    GLuint currentLit_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint lineVao_ = 0, lineBuffer_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    int shadowSize_ = 0;
    std::vector<std::unique_ptr<GpuGeometry>> geometries_;
    std::map<std::string, std::unique_ptr<GpuMesh>> meshes_;   // nullptr: could not be read
    std::map<std::string, std::unique_ptr<GpuModel>> models_;  // nullptr: could not be read
    /// A batch's instances, and where they start in the frame's instance buffer.
    struct Batch {
        std::vector<Instance> instances;
        size_t first = 0;
    };
    std::map<BatchKey, Batch> batches_;
    // The skinned draws of this frame are the first skinnedCount_; the rest keep their joint
    // arrays for the next frames.
    std::vector<SkinnedDraw> skinned_;
    size_t skinnedCount_ = 0;
    // Every instance of the frame, batches then skinned parts, uploaded once for both passes.
    std::vector<Instance> frameInstances_;
    int drawCalls_ = 0;
};

}  // namespace client
