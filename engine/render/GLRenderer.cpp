#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/EventSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasProjection.h"
#include "engine/render/GLApi.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

const char* kMeshFragment = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform float uAmbient;
out vec4 outColor;
void main() {
    float len = length(vNormal);
    vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
    float direct = max(dot(n, uToLight), 0.0);
    // Faces turned to the sky catch a little more of the ambient light than those turned down.
    float sky = 0.8 + 0.2 * n.y;
    float light = uAmbient * sky + (1.0 - uAmbient) * direct;
    outColor = vec4(uColor.rgb * light, uColor.a);
}
)";

// The outline is the model's hull pushed out along its smoothed normals by a number of pixels on the
// screen, drawn from behind: only the rim around the model shows.
const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uWidth;
void main() {
    vec4 clip = uViewProjection * (uModel * vec4(aPosition, 1.0));
    vec4 clipNormal = uViewProjection * vec4(uNormalMatrix * aSmoothNormal, 0.0);
    vec2 dir = clipNormal.xy;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(0.0);
    clip.xy += dir * uWidth * clip.w;
    gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(
uniform vec4 uColor;
out vec4 outColor;
void main() {
    outColor = uColor;
}
)";

struct MeshFloat {
    glm::vec3 position, normal, smooth;
};

// Normals averaged over every face that shares a corner, so the outline's hull has no cracks.
std::vector<MeshFloat> Interleave(const Mesh& mesh) {
    auto key = [](const glm::vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    std::map<std::tuple<long, long, long>, glm::vec3> sums;
    for (const MeshVertex& v : mesh.vertices) sums[key(v.position)] += v.normal;
    std::vector<MeshFloat> out;
    out.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        glm::vec3 s = sums[key(v.position)];
        const float len = glm::length(s);
        s = len > 1e-6f ? s / len : v.normal;
        out.push_back({v.position, v.normal, s});
    }
    return out;
}

glm::mat3 NormalMatrix(const glm::mat4& model) {
    return glm::transpose(glm::inverse(glm::mat3(model)));
}

void SetFrontFace(const glm::mat4& model) {
    // A mirroring scale turns the winding over.
    glFrontFace(glm::determinant(glm::mat3(model)) < 0 ? GL_CCW : GL_CW);
}

void InterfaceState(bool depthTest) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

} // namespace

std::unique_ptr<GLRenderer> GLRenderer::Create(std::string& error) {
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    if (!r->Init(error)) return nullptr;
    return r;
}

bool GLRenderer::Init(std::string& error) {
    if (!meshProgram_.Build("mesh", kMeshVertex, kMeshFragment, error)) return false;
    if (!outlineProgram_.Build("outline", kOutlineVertex, kOutlineFragment, error)) return false;
    if (!batch_.Create(error)) return false;
    mesh_.model = meshProgram_.Uniform("uModel");
    mesh_.viewProjection = meshProgram_.Uniform("uViewProjection");
    mesh_.normalMatrix = meshProgram_.Uniform("uNormalMatrix");
    mesh_.color = meshProgram_.Uniform("uColor");
    mesh_.toLight = meshProgram_.Uniform("uToLight");
    mesh_.ambient = meshProgram_.Uniform("uAmbient");
    outline_.model = outlineProgram_.Uniform("uModel");
    outline_.viewProjection = outlineProgram_.Uniform("uViewProjection");
    outline_.normalMatrix = outlineProgram_.Uniform("uNormalMatrix");
    outline_.color = outlineProgram_.Uniform("uColor");
    outline_.width = outlineProgram_.Uniform("uWidth");
    canvas_ = std::make_unique<CanvasDrawer>(batch_);
    return true;
}

GLRenderer::~GLRenderer() {
    canvas_.reset();
    for (auto& [key, m] : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    FreeOffscreen();
}

const GLRenderer::GpuMesh& GLRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = meshes_.find(mesh.get()); it != meshes_.end()) return it->second;
    GpuMesh& m = meshes_[mesh.get()];
    m.mesh = mesh;
    const std::vector<MeshFloat> data = Interleave(*mesh);
    m.vertices = static_cast<int>(data.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(MeshFloat)), data.data(),
                 GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, sizeof(MeshFloat),
                              reinterpret_cast<void*>(a * sizeof(glm::vec3)));
    }
    glBindVertexArray(0);
    return m;
}

void GLRenderer::DrawFrame(unsigned framebuffer, glm::ivec2 targetSize, const PixelRect& picture) {
    counts_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, targetSize.x, targetSize.y);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (picture.width <= 0 || picture.height <= 0 || !Engine::HasCurrent()) return;

    Target target{targetSize, picture,
                  static_cast<float>(picture.height) / static_cast<float>(std::max(Screen::Height(), 1))};
    glViewport(picture.x, picture.y, picture.width, picture.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(picture.x, picture.y, picture.width, picture.height);

    // Positions moved during the frame (a coin flying to the counter) are laid out again first.
    LayoutAllCanvases();
    // This frame's canvases and cameras, copied into lists the renderer keeps from frame to frame.
    std::vector<Canvas*>& entries = entries_;
    entries.clear();
    if (auto* events = Engine::Current().FindService<EventSystem>()) entries = events->SortedCanvases();
    cameras_ = RenderWorld::Current().CamerasByDepth();

    std::vector<Canvas*>& world = world_;
    std::vector<Canvas*>& bound = bound_;
    for (Camera* camera : cameras_) {
        DrawCamera(*camera, target);
        world.clear();
        bound.clear();
        for (Canvas* e : entries) {
            const Canvas& root = e->RootCanvas();
            if (CanvasCamera(root) != camera) continue;
            (root.renderMode == RenderMode::WorldSpace ? world : bound).push_back(e);
        }
        const glm::mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
        if (!world.empty()) DrawCanvasEntries(world, viewProjection, true);
        if (!bound.empty()) {
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawCanvasEntries(bound,
                              glm::ortho(0.0f, static_cast<float>(Screen::Width()), 0.0f,
                                         static_cast<float>(Screen::Height()), -1e6f, 1e6f),
                              false);
        }
        ++counts_.cameras;
    }

    std::vector<Canvas*>& overlay = world_;
    overlay.clear();
    for (Canvas* e : entries)
        if (!CanvasCamera(e->RootCanvas())) overlay.push_back(e);
    DrawCanvasEntries(overlay,
                      glm::ortho(0.0f, static_cast<float>(Screen::Width()), 0.0f,
                                 static_cast<float>(Screen::Height()), -1e6f, 1e6f),
                      false);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
}

void GLRenderer::DrawCamera(Camera& camera, const Target& target) {
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    case CameraClearFlags::SolidColor: {
        const Color& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClearFlags::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    DrawMeshes(camera, viewProjection);
    DrawOutlines(camera, viewProjection, target);
    DrawParticles(camera, viewProjection);
}

void GLRenderer::DrawMeshes(const Camera& camera, const glm::mat4& viewProjection) {
    solid_.clear();
    seeThrough_.clear();
    const glm::vec3 eye = camera.transform().Position();
    const glm::vec3 forward = camera.transform().Forward();
    for (const MeshRenderer* r : RenderWorld::Current().Renderers()) {
        if (!r->IsActiveAndEnabled() || !camera.DrawsLayer(r->sceneObject().layer)) continue;
        const auto model = r->GetModel();
        if (!model) continue;
        const glm::mat4 placed = r->transform().LocalToWorld();
        for (const ModelPart& part : model->parts) {
            const glm::mat4 m = placed * part.localMatrix;
            // A part scaled to nothing has nothing to show (and no normals to light it by).
            if (std::abs(glm::determinant(glm::mat3(m))) < 1e-12f) continue;
            const Color color = r->DrawColor(part);
            if (color.a <= 0) continue;
            const GpuMesh& gpu = Upload(part.mesh);
            const float distance = glm::dot(glm::vec3(m[3]) - eye, forward);
            (color.a < 0.999f ? seeThrough_ : solid_).push_back({r, &gpu, m, color, distance});
        }
    }
    std::sort(seeThrough_.begin(), seeThrough_.end(),
              [](const Drawn& a, const Drawn& b) { return a.distance > b.distance; });

    meshProgram_.Use();
    glUniformMatrix4fv(mesh_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const glm::vec3 toLight = glm::normalize(kToLight);
    glUniform3f(mesh_.toLight, toLight.x, toLight.y, toLight.z);
    glUniform1f(mesh_.ambient, kAmbient);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    auto draw = [&](const Drawn& d) {
        SetFrontFace(d.model);
        glUniformMatrix4fv(mesh_.model, 1, GL_FALSE, glm::value_ptr(d.model));
        glUniformMatrix3fv(mesh_.normalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(d.model)));
        glUniform4f(mesh_.color, d.color.r, d.color.g, d.color.b, d.color.a);
        glBindVertexArray(d.gpu->vao);
        glDrawArrays(GL_TRIANGLES, 0, d.gpu->vertices);
        ++counts_.meshes;
        counts_.triangles += d.gpu->vertices / 3;
    };
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const Drawn& d : solid_) draw(d);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Drawn& d : seeThrough_) draw(d);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

void GLRenderer::DrawOutlines(const Camera& camera, const glm::mat4& viewProjection, const Target& target) {
    // Each highlight first marks where its renderers show in the stencil, then draws their pushed-out
    // hulls everywhere but there: only the rim around the whole object remains, whatever its parts
    // look like (see-through ones included).
    int mark = 0;
    for (const Highlight* h : RenderWorld::Current().Highlights()) {
        if (!h->IsActiveAndEnabled() || !h->outline || h->outlineWidth <= 0 || h->outlineColor.a <= 0)
            continue;
        std::vector<OutlinePart>& parts = outlineParts_;
        parts.clear();
        for (const auto& ref : h->Renderers()) {
            const MeshRenderer* r = ref.Get();
            if (!r || !r->IsActiveAndEnabled() || !camera.DrawsLayer(r->sceneObject().layer)) continue;
            const auto model = r->GetModel();
            if (!model) continue;
            const glm::mat4 placed = r->transform().LocalToWorld();
            for (const ModelPart& part : model->parts) {
                const glm::mat4 m = placed * part.localMatrix;
                if (std::abs(glm::determinant(glm::mat3(m))) < 1e-12f) continue;
                parts.push_back({&Upload(part.mesh), m});
            }
        }
        if (parts.empty()) continue;
        if (mark == 0 || mark == 255) {
            glStencilMask(0xFF);
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
            mark = 0;
        }
        ++mark;
        glEnable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);

        // The object's own pixels.
        outlineProgram_.Use();
        glUniformMatrix4fv(outline_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, mark, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glCullFace(GL_BACK);
        glUniform2f(outline_.width, 0, 0);
        auto drawParts = [&] {
            for (const OutlinePart& p : parts) {
                SetFrontFace(p.model);
                glUniformMatrix4fv(outline_.model, 1, GL_FALSE, glm::value_ptr(p.model));
                glUniformMatrix3fv(outline_.normalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(p.model)));
                glBindVertexArray(p.gpu->vao);
                glDrawArrays(GL_TRIANGLES, 0, p.gpu->vertices);
            }
        };
        drawParts();

        // The hulls around them, from behind.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, mark, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glCullFace(GL_FRONT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const float pixels = h->outlineWidth * target.pixelsPerScreenPixel;
        glUniform2f(outline_.width, 2.0f * pixels / static_cast<float>(target.picture.width),
                    2.0f * pixels / static_cast<float>(target.picture.height));
        const Color& c = h->outlineColor;
        glUniform4f(outline_.color, c.r, c.g, c.b, c.a);
        drawParts();
        counts_.outlines += static_cast<int>(parts.size());
    }
    if (mark > 0) {
        glDisable(GL_STENCIL_TEST);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }
}

void GLRenderer::DrawParticles(const Camera& camera, const glm::mat4& viewProjection) {
    const glm::vec3 right = camera.transform().Right();
    const glm::vec3 up = camera.transform().Up();
    bool started = false;
    for (const ParticleEffect* e : RenderWorld::Current().ParticleEffects()) {
        if (!e->IsActiveAndEnabled() || !camera.DrawsLayer(e->sceneObject().layer)) continue;
        for (const Particle& p : e->Particles()) {
            if (p.size <= 0 || p.color.a <= 0) continue;
            if (!started) {
                started = true;
                InterfaceState(true);
                batch_.Begin(viewProjection);
            }
            const glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const BatchVertex corners[4] = {{p.position - r - u, {0, 1}, p.color},
                                            {p.position + r - u, {1, 1}, p.color},
                                            {p.position + r + u, {1, 0}, p.color},
                                            {p.position - r + u, {0, 0}, p.color}};
            batch_.Quad(corners, batch_.SpotTexture());
            ++counts_.particles;
        }
    }
    if (started) batch_.End();
}

void GLRenderer::DrawCanvasEntries(const std::vector<Canvas*>& entries, const glm::mat4& projection,
                                   bool depthTest) {
    if (entries.empty()) return;
    InterfaceState(depthTest);
    batch_.ClearCount();
    batch_.Begin(projection);
    for (Canvas* e : entries) canvas_->DrawEntry(*e);
    batch_.End();
    counts_.interfaceTriangles += batch_.Triangles();
}

bool GLRenderer::MakeOffscreen(glm::ivec2 size, std::string& error) {
    if (offscreen_.drawFbo && offscreen_.size == size) return true;
    FreeOffscreen();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    for (int samples : {std::min(4, static_cast<int>(maxSamples)), 0}) {
        if (samples < 0) continue;
        Offscreen o;
        o.size = size;
        o.samples = samples;
        glGenFramebuffers(1, &o.drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, o.drawFbo);
        glGenRenderbuffers(1, &o.color);
        glBindRenderbuffer(GL_RENDERBUFFER, o.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.color);
        glGenRenderbuffers(1, &o.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete && samples > 0) {
            glGenFramebuffers(1, &o.readFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, o.readFbo);
            glGenRenderbuffers(1, &o.readColor);
            glBindRenderbuffer(GL_RENDERBUFFER, o.readColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.readColor);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        offscreen_ = o;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (complete) return true;
        FreeOffscreen();
    }
    error = "the driver cannot draw a " + std::to_string(size.x) + " x " + std::to_string(size.y) +
            " picture offscreen";
    return false;
}

void GLRenderer::FreeOffscreen() {
    Offscreen& o = offscreen_;
    if (o.drawFbo) glDeleteFramebuffers(1, &o.drawFbo);
    if (o.readFbo) glDeleteFramebuffers(1, &o.readFbo);
    if (o.color) glDeleteRenderbuffers(1, &o.color);
    if (o.depth) glDeleteRenderbuffers(1, &o.depth);
    if (o.readColor) glDeleteRenderbuffers(1, &o.readColor);
    o = Offscreen{};
}

std::optional<PixelImage> GLRenderer::Capture(std::string& error) {
    const glm::ivec2 size(std::max(Screen::Width(), 1), std::max(Screen::Height(), 1));
    if (!MakeOffscreen(size, error)) return std::nullopt;
    DrawFrame(offscreen_.drawFbo, size, {0, 0, size.x, size.y});
    if (offscreen_.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_.drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreen_.readFbo);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_.samples > 0 ? offscreen_.readFbo : offscreen_.drawFbo);
    PixelImage image;
    image.width = size.x;
    image.height = size.y;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL counts rows from the bottom; pictures from the top. The screen is opaque.
    image.rgba.resize(bottomUp.size());
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * rowBytes), rowBytes,
                    image.rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

} // namespace engine
