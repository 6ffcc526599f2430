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
#include <memory>
#include <optional>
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

    const FrameCounts& LastFrame() const { return counts_; }
    CanvasDrawer& Canvases() { return *canvas_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0;
        int vertices = 0;
        std::shared_ptr<const Mesh> mesh; // kept so its address is never reused by another mesh
    };
    struct Target {
        glm::ivec2 size{0, 0};
        PixelRect picture;
        float pixelsPerScreenPixel = 1;
    };
    struct Offscreen {
        glm::ivec2 size{0, 0};
        int samples = 0;
        unsigned drawFbo = 0, color = 0, depth = 0; // where the frame is drawn (multisampled if it can be)
        unsigned readFbo = 0, readColor = 0;        // the resolved picture, when multisampled
    };

    GLRenderer() = default;
    bool Init(std::string& error);
    const GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
    void DrawCamera(Camera& camera, const Target& target);
    void DrawMeshes(const Camera& camera, const glm::mat4& viewProjection);
    void DrawOutlines(const Camera& camera, const glm::mat4& viewProjection, const Target& target);
    void DrawParticles(const Camera& camera, const glm::mat4& viewProjection);
    void DrawCanvasEntries(const std::vector<Canvas*>& entries, const glm::mat4& projection, bool depthTest);
    bool MakeOffscreen(glm::ivec2 size, std::string& error);
    void FreeOffscreen();

    ShaderProgram meshProgram_, outlineProgram_;
    struct {
        int model = -1, viewProjection = -1, normalMatrix = -1, color = -1, toLight = -1, ambient = -1;
    } mesh_;
    struct {
        int model = -1, viewProjection = -1, normalMatrix = -1, color = -1, width = -1;
    } outline_;
    SpriteBatch batch_;
    std::unique_ptr<CanvasDrawer> canvas_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    Offscreen offscreen_;
    FrameCounts counts_;

    struct Drawn {
        const MeshRenderer* renderer;
        const GpuMesh* gpu;
        glm::mat4 model;
        Color color;
        float distance; // from the camera, for drawing see-through parts back to front
    };
    std::vector<Drawn> solid_, seeThrough_; // reused from frame to frame
    struct OutlinePart {
        const GpuMesh* gpu;
        glm::mat4 model;
    };
    std::vector<OutlinePart> outlineParts_;
    std::vector<Camera*> cameras_;
    std::vector<Canvas*> entries_, world_, bound_;
};

} // namespace engine
