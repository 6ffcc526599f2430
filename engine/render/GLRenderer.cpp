/*
 * Draws the current engine's frame into a framebuffer: camera by camera the solid parts,
 * see-through parts, outlines, particles and that camera's canvases, then the canvases that have
 * no camera. Parts are gathered into lists, sorted and cut into runs of one mesh and winding; a
 * run is one instanced call reading its stretch of a buffer uploaded once for the pass. Clearing
 * the depth may be put off by a flag, which the passes that test depth settle just before drawing.
 * A capture draws the same frame into an offscreen target and reads it back.
 */
#include "engine/render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>
#include <typeinfo>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasLayout.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Image.h"
#include "engine/canvas/Text.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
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

// The inverse transpose of a model matrix's upper 3 × 3, which turns normals: its cofactors over its
// determinant. Parts scaled to nothing are never drawn, so the determinant is never zero.
const char* kNormalMatrix = R"(
mat3 NormalMatrix(mat4 model) {
    mat3 m = mat3(model);
    vec3 c0 = cross(m[1], m[2]);
    vec3 c1 = cross(m[2], m[0]);
    vec3 c2 = cross(m[0], m[1]);
    return mat3(c0, c1, c2) / dot(m[0], c0);
}
)";

// Every instance of a mesh in one call: each brings its model matrix and colour.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vNormal = NormalMatrix(aModel) * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

// The sky term runs from 0.6 for a face turned straight down to 1.0 for one turned straight up.
// With an ambient of 0.5, a downward face away from the light keeps 0.5 × 0.6 = 0.3 of its colour.
// uToLight must have unit length; the normal is brought to it here, and one without length counts
// as pointing up.
const char* kMeshFragment = R"(
in vec3 vNormal;
flat in vec4 vColor;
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
    outColor = vec4(vColor.rgb * light, vColor.a);
}
)";

// The outline is the model's hull pushed out along its smoothed normals by a number of pixels on the
// screen, drawn from behind: only the rim around the model shows.
const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aSmoothNormal;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec2 uWidth;
void main() {
    vec4 clip = uViewProjection * (aModel * vec4(aPosition, 1.0));
    vec4 clipNormal = uViewProjection * vec4(NormalMatrix(aModel) * aSmoothNormal, 0.0);
    vec2 dir = clipNormal.xy;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(0.0);
    clip.xy += dir * uWidth * clip.w;
    gl_Position = clip;
}
)";

// Serves both outline steps: while the stencil is marked the colour writes are off, so uColor
// matters only for the rim.
const char* kOutlineFragment = R"(
uniform vec4 uColor;
out vec4 outColor;
void main() {
    outColor = uColor;
}
)";

// The vertex layout on the GPU: three packed vectors, read as attributes 0, 1 and 2 at bytes 0, 12
// and 24. Upload works the offsets out from this order, so a field added or moved here has to be
// followed there and in the shaders.
struct MeshFloat {
    glm::vec3 position, normal, smooth;
};

// Normals averaged over every face that shares a corner, so the outline's hull has no cracks.
std::vector<MeshFloat> Interleave(const Mesh& mesh) {
    // Corners count as shared when they agree after rounding to 1/10000 of a unit, as equal
    // corners may differ in their last bits: 0.12341 and 0.12344 both give 1234.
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
        // Opposite normals can cancel out, as on a sheet with two sides; the vertex then keeps its
        // own normal.
        s = len > 1e-6f ? s / len : v.normal;
        out.push_back({v.position, v.normal, s});
    }
    return out;
}

// Front faces wind clockwise here, the reverse of GL's default. The mesh and outline passes put
// GL_CW back when they end.
void SetFrontFace(bool mirrored) {
    // A mirroring scale turns the winding over.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

// The per-instance attributes: the model matrix's four columns and the colour.
constexpr GLuint kModelAttribute = 3, kColorAttribute = 7;

// The state for particles and canvases: blended, seen from both sides and without depth writes, so
// they never hide one another by depth. With the depth test on, the solids in front still cover
// them.
void InterfaceState(bool depthTest) {
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that the target's coverage adds up: half-transparent over
    // opaque gives 0.5 + 1 × 0.5 = 1, where the colour's factors would leave 0.75.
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

std::string GLRenderer::FrameCounts::Describe() const {
    return std::to_string(drawCalls) + " draw calls, " + std::to_string(meshes) + " mesh parts, " +
           std::to_string(triangles) + " triangles, " + std::to_string(outlines) + " outlined parts, " +
           std::to_string(particles) + " particles, " + std::to_string(interfaceTriangles) +
           " interface triangles, " + std::to_string(keptTexts) + " kept texts";
}

// Hands out a renderer only once Init has succeeded; otherwise the destructor frees what was made
// so far. Init has to come before the uploads, because a mesh's vertex array refers to the
// instance buffer made there.
std::unique_ptr<GLRenderer> GLRenderer::Create(std::string& error) {
    std::unique_ptr<GLRenderer> r(new GLRenderer());
    if (!r->Init(error)) return nullptr;
    // The primitives, which any renderer may show, also one built and kept outside the scenes (a
    // tower's bullets), which MakeRoom does not see.
    for (const auto& [name, type] : EnumEntries(PrimitiveType{})) r->Upload(PrimitiveMesh(type));
    return r;
}

// Does its work only when the template builder's count has changed since the last time, so an
// ordinary frame pays for one comparison. It uploads the meshes of both scenes and reserves the
// lists, so that later frames seldom have to allocate.
void GLRenderer::MakeRoom() {
    if (roomFor_ == TemplateBuilder::Builds()) return;
    roomFor_ = TemplateBuilder::Builds();
    // mostParts starts at 1 so that renderers outside the scenes still get room when no model was
    // found.
    std::size_t parts = 0, renderers = 0, mostParts = 1, particles = 0;
    // The fields that name sprites, by class of component.
    std::unordered_map<const std::type_info*, std::vector<const FieldInfo*>> spriteFields;
    canvas_->BeginRoom();
    Engine& engine = Engine::Current();
    for (const Scene* scene : {&engine.Scenes().ActiveScene(), &engine.Scenes().PersistentScene()})
        for (const auto& root : scene->Roots())
            root->ForEachComponentInChildren<Component>(
                [&](Component& c) {
                    if (const auto* r = ComponentCast<MeshRenderer>(&c)) {
                        ++renderers;
                        if (const auto model = r->GetModel()) {
                            for (const ModelPart& part : model->parts) Upload(part.mesh);
                            parts += model->parts.size();
                            mostParts = std::max(mostParts, model->parts.size());
                        }
                    } else if (const auto* image = ComponentCast<Image>(&c)) {
                        canvas_->Room(*image);
                    } else if (const auto* text = ComponentCast<Text>(&c)) {
                        canvas_->Room(*text);
                    } else if (const auto* effect = ComponentCast<ParticleEffect>(&c)) {
                        particles += static_cast<std::size_t>(std::max(effect->Capacity(), 0));
                    }
                    const std::type_info* type = &typeid(c);
                    // The search through a class's fields is made for its first component only. A
                    // class that is unknown or names no sprites keeps an empty list, which ends
                    // the visit early for the rest of its components.
                    auto [named, fresh] = spriteFields.try_emplace(type);
                    if (fresh)
                        if (const ComponentType* t = TypeRegistry::Get().Find(*type))
                            for (const FieldInfo& f : t->fields->fields)
                                if (f.FindAttribute<SpriteField>()) named->second.push_back(&f);
                    if (named->second.empty()) return;
                    // Not null here: the list has entries only if this same look-up succeeded
                    // before.
                    const ComponentType* t = TypeRegistry::Get().Find(*type);
                    // Writing the field out as JSON reads it whatever the component's class; a
                    // value that is not a string names no sprite.
                    for (const FieldInfo* f : named->second)
                        if (const json value = f->write(t->fieldsObject(&c), WriteContext{});
                            value.is_string())
                            canvas_->RoomForSprite(value.get<std::string>());
                },
                true);
    const std::size_t interfaceVertices = canvas_->EndRoom();
    // Renderers not in a scene yet (built for later) may have as many parts as the largest model.
    const std::size_t room =
        parts + (MeshRenderer::Existing() - std::min(renderers, MeshRenderer::Existing())) * mostParts;
    // With 10 renderers existing, 8 of them seen with 20 parts together and at most 5 in one, the
    // room is 20 + 2 × 5 = 30. The smaller of the two counts is subtracted because the numbers are
    // unsigned and would wrap round below zero.
    for (auto* list : {&solid_, &seeThrough_, &outlineParts_}) list->reserve(room);
    for (auto* runs : {&solidRuns_, &seeThroughRuns_, &outlineRuns_}) runs->reserve(room);
    for (auto* instances : {&instances_, &outlineInstances_}) instances->reserve(room);
    outlined_.reserve(Highlight::Existing());
    cameras_.reserve(Camera::Existing());
    for (auto* canvases : {&entries_, &world_, &bound_}) canvases->reserve(Canvas::Existing());
    // A particle is a square of two triangles, so six vertices. Particles and canvases go through
    // the batch one after the other, so the larger need is enough and not the sum.
    batch_.MakeRoom(std::max(interfaceVertices, 6 * particles));
}

bool GLRenderer::Init(std::string& error) {
    // Both vertex shaders call NormalMatrix, and GLSL wants a function declared before its use, so
    // the shared source goes in front.
    const std::string meshVertex = std::string(kNormalMatrix) + kMeshVertex;
    const std::string outlineVertex = std::string(kNormalMatrix) + kOutlineVertex;
    if (!meshProgram_.Build("mesh", meshVertex.c_str(), kMeshFragment, error)) return false;
    if (!outlineProgram_.Build("outline", outlineVertex.c_str(), kOutlineFragment, error)) return false;
    if (!batch_.Create(error)) return false;
    mesh_.viewProjection = meshProgram_.Uniform("uViewProjection");
    mesh_.toLight = meshProgram_.Uniform("uToLight");
    mesh_.ambient = meshProgram_.Uniform("uAmbient");
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &outlineVbo_);
    outline_.viewProjection = outlineProgram_.Uniform("uViewProjection");
    outline_.color = outlineProgram_.Uniform("uColor");
    outline_.width = outlineProgram_.Uniform("uWidth");
    canvas_ = std::make_unique<CanvasDrawer>(batch_);
    return true;
}

GLRenderer::~GLRenderer() {
    // Let go by hand before the members are destroyed, so the drawer is gone before the batch it
    // draws through, whatever order the members are declared in.
    canvas_.reset();
    for (auto& [key, m] : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (outlineVbo_) glDeleteBuffers(1, &outlineVbo_);
    FreeOffscreen();
}

const GLRenderer::GpuMesh& GLRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    // The key is the bare address, so a mesh must not be freed while its entry stands: a new mesh
    // at the same address would be drawn with the old vertices. The draw lists hold pointers to
    // entries while further meshes are uploaded, so the container must not move its entries when
    // one is added.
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
    // The instance attributes read the shared instance buffer, one step per instance; where in it
    // each call starts is set when it draws.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A matrix takes four attribute locations, 3 to 6, and the colour follows at 7, so the loop
    // sets up five vectors of four floats.
    for (GLuint a = kModelAttribute; a <= kColorAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return m;
}

// Clears the whole target but draws inside `picture` only, so the margins around it stay black.
// When there is no picture area or no engine, the cleared target is the result and the counts are
// zero.
void GLRenderer::DrawFrame(unsigned framebuffer, glm::ivec2 targetSize, const PixelRect& picture) {
    counts_ = {};
    // These counters run on from frame to frame; the frame's share is the difference taken at the
    // end.
    const long long batchCalls = batch_.DrawCalls();
    const long long keptTexts = canvas_->Texts().Hits();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // glClear obeys the scissor and the write masks, so whatever earlier drawing left in them is
    // undone first; otherwise parts of the old picture, depth or stencil would remain.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, targetSize.x, targetSize.y);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The stencil is clear: the outlines' marks start here and go on from camera to camera.
    stencilMark_ = 0;
    depthClearDue_ = false;
    if (picture.width <= 0 || picture.height <= 0 || !Engine::HasCurrent()) return;
    MakeRoom();

    // The last value turns widths given in screen pixels into target pixels: a screen 720 high
    // shown 1440 high gives 2, so an outline of 3 is drawn 6 wide. The lower bound of 1 avoids a
    // division by zero.
    Target target{targetSize, picture,
                  static_cast<float>(picture.height) / static_cast<float>(std::max(Screen::Height(), 1))};
    glViewport(picture.x, picture.y, picture.width, picture.height);
    // The viewport alone is not enough: glClear ignores it, and a camera's background colour would
    // fill the margins too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(picture.x, picture.y, picture.width, picture.height);

    canvas_->BeginFrame(picture);
    // Positions moved during the frame (a coin flying to the counter) are laid out again first.
    LayoutAllCanvases();
    // This frame's canvases and cameras, copied into lists the renderer keeps from frame to frame.
    std::vector<Canvas*>& entries = entries_;
    entries.clear();
    // Without an event system the list stays empty and no canvas is drawn, while the cameras still
    // are.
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
            // Compared by the root, so nested entries go with the camera of the canvas they belong
            // to. An overlay canvas has no camera and matches none in this loop.
            if (CanvasCamera(root) != camera) continue;
            (root.renderMode == RenderMode::WorldSpace ? world : bound).push_back(e);
        }
        const glm::mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
        if (!world.empty()) {
            // These canvases test against the camera's solids, so a clear still due must happen
            // before they are drawn.
            ClearDepthIfDue();
            DrawCanvasEntries(world, viewProjection, true);
        }
        if (!bound.empty()) {
            // Drawn on top of the camera's world, and nothing after it meets what the world left.
            depthClearDue_ = true;
            // One unit is one screen pixel, with the origin at the bottom left. The wide depth
            // range keeps elements with a z of their own from being clipped; as the depth is not
            // tested, the order of the entries decides what covers what.
            DrawCanvasEntries(bound,
                              glm::ortho(0.0f, static_cast<float>(Screen::Width()), 0.0f,
                                         static_cast<float>(Screen::Height()), -1e6f, 1e6f),
                              false);
        }
        ++counts_.cameras;
    }

    // The cameras are done with this list, so its storage serves the overlay entries.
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
    // Added to what DrawRuns has counted already, since mesh and outline calls do not go through
    // the batch.
    counts_.drawCalls += static_cast<int>(batch_.DrawCalls() - batchCalls);
    counts_.keptTexts = static_cast<int>(canvas_->Texts().Hits() - keptTexts);
}

void GLRenderer::DrawCamera(Camera& camera, const Target& target) {
    // The canvases of the camera before leave depth writes off, and a depth clear with the mask
    // off does nothing.
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    case CameraClearFlags::SolidColor: {
        const Color& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        // The stencil is left out on purpose: highlights are told apart by their marks, which go
        // on counting across cameras.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // This clear also settles one still due from an earlier camera.
        depthClearDue_ = false;
        break;
    }
    case CameraClearFlags::DepthOnly:
        // Cleared when something of this frame tests the depth: a camera that draws nothing (the
        // interface camera on most frames) costs no pass over the picture.
        depthClearDue_ = true;
        break;
    // A depth clear put off by an earlier camera stays due.
    case CameraClearFlags::Nothing:
        break;
    }
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    DrawMeshes(camera, viewProjection);
    DrawOutlines(camera, viewProjection, target);
    DrawParticles(camera, viewProjection);
}

// Sorts the visible parts into solids and see-through ones, writes the instances of both into one
// buffer and draws the solids first, as the see-through parts blend over them and test against
// their depth.
void GLRenderer::DrawMeshes(const Camera& camera, const glm::mat4& viewProjection) {
    solid_.clear();
    seeThrough_.clear();
    const glm::vec3 eye = camera.transform().Position();
    const glm::vec3 forward = camera.transform().Forward();
    int order = 0;
    for (const MeshRenderer* r : RenderWorld::Current().Renderers()) {
        if (!r->IsActiveAndEnabled() || !camera.DrawsLayer(r->sceneObject().layer)) continue;
        const auto model = r->GetModel();
        if (!model) continue;
        const glm::mat4 placed = r->transform().LocalToWorld();
        for (const ModelPart& part : model->parts) {
            const glm::mat4 m = placed * part.localMatrix;
            // A part scaled to nothing has nothing to show (and no normals to light it by).
            const float determinant = glm::determinant(glm::mat3(m));
            // The determinant is the change in volume: a scale of 0.001 on each axis gives 1e-9
            // and is drawn, 0.00001 gives 1e-15 and is not. Flattening a single axis to zero is
            // enough to skip a part. The shader's normal matrix divides by this number.
            if (std::abs(determinant) < 1e-12f) continue;
            const Color color = r->DrawColor(part);
            // Alpha picks the list: zero or less is skipped, below 0.999 is see-through, and the
            // rest is drawn as solid without blending.
            if (color.a <= 0) continue;
            const GpuMesh& gpu = Upload(part.mesh);
            // Measured along the view direction to the part's origin, the matrix's fourth column,
            // and not to its nearest surface. It is negative for an origin behind the eye.
            const float distance = glm::dot(glm::vec3(m[3]) - eye, forward);
            (color.a < 0.999f ? seeThrough_ : solid_)
                .push_back({&gpu, determinant < 0, order++, distance, {m, glm::vec4(color)}});
        }
    }

    // Solids: one call per mesh and winding, every instance of it at once, nearest first (what is
    // hidden behind them then fails the depth test before it is shaded), the calls in the order of
    // their nearest part.
    std::sort(solid_.begin(), solid_.end(), [](const Drawn& a, const Drawn& b) {
        // Comparing addresses only brings equal meshes together; which mesh comes first is settled
        // by the sort of the runs below. The gathering order breaks ties, so parts at equal
        // distance do not swap places between frames while the renderers come in the same order.
        if (a.gpu != b.gpu) return a.gpu < b.gpu;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.order < b.order;
    });
    solidRuns_.clear();
    // Cuts the sorted list where mesh or winding changes: A, A, mirrored A, B gives runs of 2, 1
    // and 1. A run's first part is its nearest, so that part's distance stands for the run.
    for (int i = 0; i < static_cast<int>(solid_.size()); ++i) {
        const Drawn& d = solid_[i];
        if (solidRuns_.empty() || solidRuns_.back().gpu != d.gpu || solidRuns_.back().mirrored != d.mirrored)
            solidRuns_.push_back({d.gpu, d.mirrored, i, 0, d.distance});
        ++solidRuns_.back().count;
    }
    std::sort(solidRuns_.begin(), solidRuns_.end(), [](const Run& a, const Run& b) {
        if (a.nearest != b.nearest) return a.nearest < b.nearest;
        return a.first < b.first;
    });
    // See-through parts blend over what is behind them: back to front, one after the other (parts of
    // the same mesh next to each other in that order still share a call).
    std::sort(seeThrough_.begin(), seeThrough_.end(), [](const Drawn& a, const Drawn& b) {
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.order < b.order;
    });

    // The instances in drawing order, in one upload.
    instances_.clear();
    // Until here `first` counts in solid_, afterwards in instances_. The two differ once the runs
    // are sorted: a run of 2 that began at 4 but is now drawn first gets 0.
    for (Run& run : solidRuns_) {
        const int first = static_cast<int>(instances_.size());
        for (int i = run.first; i < run.first + run.count; ++i) instances_.push_back(solid_[i].instance);
        run.first = first;
    }
    seeThroughRuns_.clear();
    // Joins a part only to the run just before it. A, A, B, A stays three runs, as moving the last
    // A up to the others would draw it before B and break the back-to-front order.
    for (const Drawn& d : seeThrough_) {
        Run* last = seeThroughRuns_.empty() ? nullptr : &seeThroughRuns_.back();
        if (last && last->gpu == d.gpu && last->mirrored == d.mirrored)
            ++last->count;
        else
            seeThroughRuns_.push_back(
                {d.gpu, d.mirrored, static_cast<int>(instances_.size()), 1, d.distance});
        instances_.push_back(d.instance);
    }
    // Nothing to draw, so a depth clear that is due is left to a later pass.
    if (instances_.empty()) return;
    Upload(instanceVbo_, instanceCapacity_, instances_);
    ClearDepthIfDue();

    meshProgram_.Use();
    glUniformMatrix4fv(mesh_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const glm::vec3 toLight = glm::normalize(kToLight);
    glUniform3f(mesh_.toLight, toLight.x, toLight.y, toLight.z);
    glUniform1f(mesh_.ambient, kAmbient);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawRuns(solidRuns_, instanceVbo_);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through parts are hidden by solids but write no depth, so they do not cut away the
    // see-through parts and particles drawn after them.
    glDepthMask(GL_FALSE);
    DrawRuns(seeThroughRuns_, instanceVbo_);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

void GLRenderer::Upload(unsigned vbo, std::size_t& capacity, const std::vector<Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Capacity counts instances and at least doubles when outgrown, so a number creeping upwards
    // does not ask for a new size each time: 101 instances in room for 100 give 200, while 500
    // give 500.
    if (instances.size() > capacity) capacity = std::max(instances.size(), capacity * 2);
    // A fresh store every time: the driver need not wait for the last calls to finish reading the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                    instances.data());
}

// ES 3.0 cannot start an instanced call at a chosen instance, so each run moves the attribute
// pointers to its first instance instead. Runs must therefore index the buffer uploaded last into
// `vbo`.
void GLRenderer::DrawRuns(std::span<const Run> runs, unsigned vbo) {
    for (const Run& run : runs) {
        SetFrontFace(run.mirrored);
        // The order counts: glVertexAttribPointer stores the buffer bound at that moment in the
        // vertex array bound at that moment. This also lets one vertex array per mesh serve both
        // the mesh and the outline buffer.
        glBindVertexArray(run.gpu->vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // With instances of 80 bytes, a matrix and a colour, a run starting at 3 begins at byte
        // 240, and its matrix columns at 240, 256, 272 and 288.
        const std::size_t at = static_cast<std::size_t>(run.first) * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(at + c * sizeof(glm::vec4)));
        glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(at + offsetof(Instance, color)));
        glDrawArraysInstanced(GL_TRIANGLES, 0, run.gpu->vertices, run.count);
        ++counts_.drawCalls;
        counts_.meshes += run.count;
        counts_.triangles += static_cast<long long>(run.gpu->vertices / 3) * run.count;
    }
}

// Gathers the runs of all visible highlights first, so that their instances go up in one upload,
// and then draws each highlight's runs twice, for the mark and for the rim.
void GLRenderer::DrawOutlines(const Camera& camera, const glm::mat4& viewProjection, const Target& target) {
    // Each highlight first marks where its renderers show in the stencil, then draws their pushed-out
    // hulls everywhere but there: only the rim around the whole object remains, whatever its parts
    // look like (see-through ones included). A highlight's parts of one mesh go in one call.
    outlined_.clear();
    outlineRuns_.clear();
    outlineInstances_.clear();
    for (const Highlight* h : RenderWorld::Current().Highlights()) {
        if (!h->IsActiveAndEnabled() || !h->outline || h->outlineWidth <= 0 || h->outlineColor.a <= 0)
            continue;
        std::vector<Drawn>& parts = outlineParts_;
        parts.clear();
        int order = 0;
        for (const auto& ref : h->Renderers()) {
            const MeshRenderer* r = ref.Get();
            if (!r || !r->IsActiveAndEnabled() || !camera.DrawsLayer(r->sceneObject().layer)) continue;
            const auto model = r->GetModel();
            if (!model) continue;
            const glm::mat4 placed = r->transform().LocalToWorld();
            for (const ModelPart& part : model->parts) {
                const glm::mat4 m = placed * part.localMatrix;
                const float determinant = glm::determinant(glm::mat3(m));
                if (std::abs(determinant) < 1e-12f) continue;
                // The outline shader reads no instance colour and the order needs no distance, so
                // both are left at zero.
                parts.push_back({&Upload(part.mesh), determinant < 0, order++, 0, {m, glm::vec4(0)}});
            }
        }
        if (parts.empty()) continue;
        std::sort(parts.begin(), parts.end(), [](const Drawn& a, const Drawn& b) {
            if (a.gpu != b.gpu) return a.gpu < b.gpu;
            if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
            return a.order < b.order;
        });
        // Remembers its runs by index and not by pointer, as outlineRuns_ may still move while
        // later highlights add to it.
        Outlined entry{h, static_cast<int>(outlineRuns_.size()), 0, static_cast<int>(parts.size())};
        for (const Drawn& d : parts) {
            // A highlight's first part opens a run even when the run before has the same mesh:
            // that one belongs to another highlight, with its own mark, colour and width.
            if (entry.runs == 0 || outlineRuns_.back().gpu != d.gpu ||
                outlineRuns_.back().mirrored != d.mirrored) {
                outlineRuns_.push_back({d.gpu, d.mirrored, static_cast<int>(outlineInstances_.size()), 0, 0});
                ++entry.runs;
            }
            ++outlineRuns_.back().count;
            outlineInstances_.push_back(d.instance);
        }
        outlined_.push_back(entry);
    }
    if (outlined_.empty()) return;
    Upload(outlineVbo_, outlineCapacity_, outlineInstances_);
    ClearDepthIfDue();

    const int drawnBefore = counts_.meshes;
    const long long trianglesBefore = counts_.triangles;
    for (const Outlined& o : outlined_) {
        const std::span<const Run> runs(outlineRuns_.data() + o.firstRun, static_cast<std::size_t>(o.runs));
        // Every highlight has a mark of its own; the stencil is cleared again only when they run out.
        if (stencilMark_ == 255) {
            glStencilMask(0xFF);
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
            stencilMark_ = 0;
        }
        // Marks go from 1 to 255, what eight stencil bits can hold, and 0 means unmarked. The
        // 256th highlight of a frame finds the stencil cleared and gets 1 again.
        const int mark = ++stencilMark_;
        glEnable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        // Solid parts have already written their own depth, so an equal depth has to pass or their
        // pixels would get no mark.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);

        // The object's own pixels.
        outlineProgram_.Use();
        glUniformMatrix4fv(outline_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, mark, 0xFF);
        // The mark is written only where the depth test passes too, so pixels hidden behind
        // something else stay unmarked.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glCullFace(GL_BACK);
        // With no width the hull is the model itself, so the marks cover its own shape.
        glUniform2f(outline_.width, 0, 0);
        DrawRuns(runs, outlineVbo_);

        // The hulls around them, from behind.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, mark, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // Only the hull's far side is drawn.
        glCullFace(GL_FRONT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const float pixels = o.highlight->outlineWidth * target.pixelsPerScreenPixel;
        // The picture spans 2 units of clip space, so 3 pixels on a width of 1200 are 2 × 3 / 1200
        // = 0.005. The shader multiplies by w, which the perspective division takes out again, so
        // the rim is equally wide at every distance.
        glUniform2f(outline_.width, 2.0f * pixels / static_cast<float>(target.picture.width),
                    2.0f * pixels / static_cast<float>(target.picture.height));
        const Color& c = o.highlight->outlineColor;
        glUniform4f(outline_.color, c.r, c.g, c.b, c.a);
        DrawRuns(runs, outlineVbo_);
        counts_.outlines += o.parts;
    }
    // Outlines count as outlined parts, not as drawn mesh parts.
    counts_.meshes = drawnBefore;
    counts_.triangles = trianglesBefore;
    // Left on, the test would go on cutting the particles and canvases that follow by the last
    // highlight's mark.
    glDisable(GL_STENCIL_TEST);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GLRenderer::DrawParticles(const Camera& camera, const glm::mat4& viewProjection) {
    // Particles are squares spanned by the camera's own right and up directions, so they face it
    // however it is turned.
    const glm::vec3 right = camera.transform().Right();
    const glm::vec3 up = camera.transform().Up();
    bool started = false;
    for (const ParticleEffect* e : RenderWorld::Current().ParticleEffects()) {
        if (!e->IsActiveAndEnabled() || !camera.DrawsLayer(e->sceneObject().layer)) continue;
        for (const Particle& p : e->Particles()) {
            if (p.size <= 0 || p.color.a <= 0) continue;
            // Set up at the first particle that shows, so a camera without particles costs neither
            // a depth clear nor a batch. The clear comes before InterfaceState because it turns
            // depth writes on, which that state turns off again.
            if (!started) {
                started = true;
                ClearDepthIfDue();
                InterfaceState(true);
                batch_.Begin(viewProjection);
            }
            const glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            // Goes round from the bottom left. The texture's v runs downwards, so the lower
            // corners have 1 and the upper ones 0.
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

// Draws the entries as one batch in the order given, so later entries cover earlier ones where the
// depth does not decide. The caller settles a due depth clear beforehand when `depthTest` is on.
void GLRenderer::DrawCanvasEntries(const std::vector<Canvas*>& entries, const glm::mat4& projection,
                                   bool depthTest) {
    if (entries.empty()) return;
    InterfaceState(depthTest);
    // Starts the triangle count at zero so that the number added below is this batch's own,
    // without the particles drawn before.
    batch_.ClearCount();
    batch_.Begin(projection);
    for (Canvas* e : entries) canvas_->DrawEntry(*e);
    // Has to stand between the two: drawing the entries finds out which text pictures are needed,
    // and the batch shows those pictures when it ends.
    canvas_->DrawPendingTexts();
    batch_.End();
    counts_.interfaceTriangles += batch_.Triangles();
}

// To be called before a pass sets its own depth mask, as it leaves depth writes on when it clears.
void GLRenderer::ClearDepthIfDue() {
    if (!depthClearDue_) return;
    depthClearDue_ = false;
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

bool GLRenderer::MakeOffscreen(glm::ivec2 size, std::string& error) {
    // Compares the sampling asked for and not the one obtained: a driver that offers less would
    // otherwise have the target rebuilt for each capture.
    if (offscreen_.drawFbo && offscreen_.size == size && offscreen_.wanted == multisampling_) return true;
    FreeOffscreen();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Tries the wanted sampling within the driver's limit, then none: 8 wanted with a limit of 4
    // tries 4, then 0.
    for (int samples : {std::min(multisampling_, static_cast<int>(maxSamples)), 0}) {
        if (samples < 0) continue;
        Offscreen o;
        o.size = size;
        o.wanted = multisampling_;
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
        // glReadPixels cannot read a multisampled framebuffer, so a second, plain one takes the
        // resolved colours. It needs no depth, as nothing is drawn into it but the copy.
        if (complete && samples > 0) {
            glGenFramebuffers(1, &o.readFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, o.readFbo);
            glGenRenderbuffers(1, &o.readColor);
            glBindRenderbuffer(GL_RENDERBUFFER, o.readColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.readColor);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // Kept before the outcome is looked at, so that FreeOffscreen can also delete an attempt
        // that failed.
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
    // Back to zero names, so freeing twice does nothing and the next request builds a new target.
    o = Offscreen{};
}

std::optional<PixelImage> GLRenderer::Capture(std::string& error) {
    PixelImage image;
    if (!Capture(image, error)) return std::nullopt;
    return image;
}

// Draws at the screen's size, at least 1 × 1, into the kept offscreen target and leaves
// framebuffer 0 bound. The image's storage is reused when the caller passes the same one again.
bool GLRenderer::Capture(PixelImage& image, std::string& error) {
    const glm::ivec2 size(std::max(Screen::Width(), 1), std::max(Screen::Height(), 1));
    if (!MakeOffscreen(size, error)) return false;
    DrawFrame(offscreen_.drawFbo, size, {0, 0, size.x, size.y});
    if (offscreen_.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_.drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreen_.readFbo);
        // Resolving samples needs rectangles of the same size, so nothing is scaled and the filter
        // has no effect.
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_.samples > 0 ? offscreen_.readFbo : offscreen_.drawFbo);
    image.width = size.x;
    image.height = size.y;
    std::vector<std::uint8_t>& bottomUp = readBack_;
    bottomUp.resize(static_cast<std::size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL counts rows from the bottom; pictures from the top. The screen is opaque.
    image.rgba.resize(bottomUp.size());
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
    // Turns the rows over: in a picture 3 rows high, row 0 is taken from GL's row 2.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * rowBytes), rowBytes,
                    image.rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return true;
}

} // namespace engine
