// The OpenGL backend (3.3 core or ES 3.0, one code for both): draws one engine's world and interface
// into a window or a picture.
//
// A frame: every enabled camera in depth order clears as it says and draws the renderers of the
// layers it sees (flat shading, one directional light and a soft ambient; transparent materials after
// the solid ones), the highlight outlines, the particle billboards, the world-space canvases it shows
// and the camera-mode canvases bound to it; then the screen-space overlay canvases on top, by sort
// order, so the last of them (the scene's fade) covers everything. Hit flashes come with the
// renderers' colours. The screen (Screen::Width × Height) is drawn into a picture rectangle of the
// target at whatever size it has; the target outside the picture is black.
#pragma once
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/platform/Letterbox.h"
#include "engine/render/CanvasDrawer.h"
#include "engine/render/GLShader.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteBatch.h"

namespace engine {

class Camera;
class Canvas;
class Highlight;
class MeshRenderer;
struct Mesh;

class GLRenderer {
public:
    // The light: the direction it shines from (towards the light, world space) and how much of every
    // colour shows without it.
    static constexpr glm::vec3 kToLight{0.35f, 1.0f, -0.55f};
    static constexpr float kAmbient = 0.55f;

    // What the last frame drew.
    struct FrameCounts {
        int cameras = 0;
        int meshes = 0; // parts of renderers
        long long triangles = 0;
        int outlines = 0;
        int particles = 0;
        long long interfaceTriangles = 0;
        int keptTexts = 0; // texts shown from their kept pictures (TextCache)
        int drawCalls = 0; // every call that drew: meshes, outlines, particles and the interface

        // "24 draw calls, 244 mesh parts, 3104 triangles, 0 outlines, 0 particles, 412 interface
        // triangles, 5 kept texts", for the log.
        std::string Describe() const;
    };

    // Needs a current OpenGL 3.3 core or ES 3.0 context; null with the reason when the shaders cannot be
    // made.
    static std::unique_ptr<GLRenderer> Create(std::string& error);
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Draws the current engine's frame into a framebuffer (0: the window's) of `targetSize` pixels,
    // the screen going into `picture` (counted from the target's lower left).
    void DrawFrame(unsigned framebuffer, glm::ivec2 targetSize, const PixelRect& picture);
    // Draws the frame offscreen at the screen's own size and reads it back (rows from the top,
    // opaque). Nothing, with the reason, when the driver cannot make the offscreen picture.
    std::optional<PixelImage> Capture(std::string& error);
    // The same into a picture whose storage is kept from one capture to the next.
    bool Capture(PixelImage& image, std::string& error);

    // Samples of multisampling for the pictures Capture takes (0: none; at most what the driver
    // offers). Drawing into the window takes the window's own.
    void SetMultisampling(int samples) { multisampling_ = std::max(samples, 0); }

    const FrameCounts& LastFrame() const { return counts_; }
    CanvasDrawer& Canvases() { return *canvas_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0;
        int vertices = 0;
        std::shared_ptr<const Mesh> mesh; // kept so its address is never reused by another mesh
    };
    // What one drawn part gives the mesh shader, one per instance.
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct Target {
        glm::ivec2 size{0, 0};
        PixelRect picture;
        float pixelsPerScreenPixel = 1;
    };
    struct Offscreen {
        glm::ivec2 size{0, 0};
        int wanted = 0;                             // the samples asked for
        int samples = 0;                            // those the driver gave
        unsigned drawFbo = 0, color = 0, depth = 0; // where the frame is drawn (multisampled if it can be)
        unsigned readFbo = 0, readColor = 0;        // the resolved picture, when multisampled
    };

    GLRenderer() = default;
    bool Init(std::string& error);
    const GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
    // After something was built (a level's or a scene's start), before it is drawn: uploads the meshes
    // of every renderer there is, shown or not, makes ready what the interface's graphics need (see
    // CanvasDrawer::BeginRoom) and sizes the frame's lists for all of it, so that what first shows in
    // play (a tower bought, a pooled zombie, a panel) is drawn without allocating.
    void MakeRoom();
    void DrawCamera(Camera& camera, const Target& target);
    void DrawMeshes(const Camera& camera, const glm::mat4& viewProjection);
    void DrawOutlines(const Camera& camera, const glm::mat4& viewProjection, const Target& target);
    void DrawParticles(const Camera& camera, const glm::mat4& viewProjection);
    void DrawCanvasEntries(const std::vector<Canvas*>& entries, const glm::mat4& projection, bool depthTest);
    // A camera's depth clear waits until something of the frame tests the depth.
    void ClearDepthIfDue();
    bool MakeOffscreen(glm::ivec2 size, std::string& error);
    void FreeOffscreen();

    ShaderProgram meshProgram_, outlineProgram_;
    struct {
        int viewProjection = -1, toLight = -1, ambient = -1;
    } mesh_;
    struct {
        int viewProjection = -1, color = -1, width = -1;
    } outline_;
    SpriteBatch batch_;
    std::unique_ptr<CanvasDrawer> canvas_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    Offscreen offscreen_;
    int multisampling_ = 0;
    std::vector<std::uint8_t> readBack_; // rows as GL gives them, kept from capture to capture
    FrameCounts counts_;
    int stencilMark_ = 0;        // the last outline's mark in the stencil this frame
    bool depthClearDue_ = false; // a depth clear asked for and not yet needed
    std::uint64_t roomFor_ = 0;  // the builds the room was last made after (TemplateBuilder::Builds)

    struct Drawn {
        const GpuMesh* gpu;
        bool mirrored;  // a mirroring scale turns the winding over
        int order;      // in the renderers' order, to keep ties apart
        float distance; // from the camera, along its forward
        Instance instance;
    };
    // Parts drawn in one call: the same mesh and winding, consecutive in instances_.
    struct Run {
        const GpuMesh* gpu;
        bool mirrored;
        int first, count;
        float nearest;
    };
    // A highlight's runs in outlineRuns_.
    struct Outlined {
        const Highlight* highlight;
        int firstRun, runs, parts;
    };
    static void Upload(unsigned vbo, std::size_t& capacity, const std::vector<Instance>& instances);
    void DrawRuns(std::span<const Run> runs, unsigned vbo);
    std::vector<Drawn> solid_, seeThrough_, outlineParts_; // reused from frame to frame
    std::vector<Run> solidRuns_, seeThroughRuns_, outlineRuns_;
    std::vector<Instance> instances_, outlineInstances_;
    std::vector<Outlined> outlined_;
    unsigned instanceVbo_ = 0, outlineVbo_ = 0;
    std::size_t instanceCapacity_ = 0, outlineCapacity_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<Canvas*> entries_, world_, bound_;
};

} // namespace engine
