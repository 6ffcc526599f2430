/*
 * Gathers triangles on the CPU and draws them in the order given, starting a new draw call only
 * where the texture, shader program or blending changes. Create must succeed before anything is
 * drawn. Begin then opens a run, Triangle, Quad and Add append vertices while Use opens or extends
 * the current stretch, and End uploads the run and draws it stretch by stretch. DrawNow takes the
 * same path through Upload, Draw and Finish with the caller's own vertices, so it can be called in
 * the middle of a run. Both expect straight alpha blending to be set on entry and leave it so.
 */
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GLApi.h"

namespace engine {
namespace {

// Locations 0, 1 and 2 must match the attribute pointers set up in Create.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

// One source for the three looks, told apart when the program is built: a plain colour reads no
// texture, a picture tints the texture's colours, a distance picture gives a glyph's outline.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec4 c = vColor;
#if LOOK == 2
    // 0.502 is the glyph's outline; the edge is blurred over about one pixel of the screen.
    float d = texture(uTexture, vUv).r;
    float w = max(fwidth(d) * 0.7, 1e-4);
    c.a *= smoothstep(0.502 - w, 0.502 + w, d);
#elif LOOK == 1
    c *= texture(uTexture, vUv);
#endif
    if (c.a <= 0.002) discard;
    outColor = c;
}
)";

// Expects tightly packed rows of four bytes a pixel, and leaves the new texture bound. No mipmaps
// are made, so the minifying filter has to be set: GL's default one needs them, and the texture
// would be incomplete.
unsigned MakeTexture(int w, int h, const std::uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Straight alpha blending, or for colours already multiplied by their alpha; the destination's alpha
// is blended alike either way.
void Blend(bool premultiplied) {
    // Half-transparent red is (1, 0, 0, 0.5) straight and (0.5, 0, 0, 0.5) premultiplied; both add
    // 0.5 red. Multiplying the second by its alpha again would add only 0.25.
    glBlendFuncSeparate(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

bool SpriteBatch::Create(std::string& error) {
    static constexpr const char* kNames[kPrograms] = {"interface colour", "interface picture",
                                                      "interface glyph"};
    for (int look = 0; look < kPrograms; ++look) {
        // The loop index is both LOOK in the shader and the Program value that picks the entry in
        // programs_, so the enum's order and the #if branches must change together.
        const std::string fragment = "#define LOOK " + std::to_string(look) + "\n" + kFragment;
        auto& p = programs_[look];
        if (!p.program.Build(kNames[look], kVertex, fragment.c_str(), error)) return false;
        p.projectionAt = p.program.Uniform("uProjection");
        // glUniform1i writes to the program in use, so this comes first. Unit 0 is the one Upload
        // makes active.
        p.program.Use();
        glUniform1i(p.program.Uniform("uTexture"), 0);
    }
    glUseProgram(0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so vbo_ must already be bound.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white);
    // A white spot whose edge fades out: particles look round and soft.
    constexpr int kSpot = 64;
    std::vector<std::uint8_t> spot(kSpot * kSpot * 4, 255);
    for (int y = 0; y < kSpot; ++y)
        for (int x = 0; x < kSpot; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSpot * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSpot * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Opaque up to 0.65 of the radius, then fading to nothing at the rim. At r = 0.825, a
            // is 0.5, and the smooth curve below gives 0.5 again, stored as 127.
            const float a = std::clamp((1.0f - r) / 0.35f, 0.0f, 1.0f);
            spot[(y * kSpot + x) * 4 + 3] = static_cast<std::uint8_t>(a * a * (3 - 2 * a) * 255.0f);
        }
    spot_ = MakeTexture(kSpot, kSpot, spot.data());
    return true;
}

void SpriteBatch::MakeRoom(std::size_t vertices) {
    vertices_.reserve(vertices);
    // A stretch starts at a change of texture or look: at most one a triangle.
    stretches_.reserve(vertices / 3 + 1);
}

SpriteBatch::~SpriteBatch() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
    if (spot_) glDeleteTextures(1, &spot_);
}

// What is left of the previous run is drawn first, while projection_ is still its own. The new
// number makes each program load the new matrix when it is next used.
void SpriteBatch::Begin(const glm::mat4& projection) {
    End();
    projection_ = projection;
    ++begun_;
}

// Texture 0 becomes the white texture with the plain program, so untextured triangles and
// white-textured ones that follow each other share a stretch.
SpriteBatch::Stretch SpriteBatch::StretchOf(unsigned texture, Look look, int first, int count) const {
    Stretch s{texture, look == Look::Distance ? kDistance : kPicture, look == Look::Premultiplied, first,
              count};
    // The white pixel tints nothing: reading it is left out.
    if (texture == 0 || (texture == white_ && !s.premultiplied)) {
        s.texture = white_;
        s.program = kPlain;
    }
    return s;
}

// Must run before the vertices are appended, as a new stretch starts at the current end of
// vertices_; the caller then raises its count. Only the last stretch is compared, because blending
// depends on order: textures A, B, A make three stretches.
void SpriteBatch::Use(unsigned texture, Look look) {
    const Stretch s = StretchOf(texture, look, static_cast<int>(vertices_.size()), 0);
    if (stretches_.empty() || stretches_.back().texture != s.texture ||
        stretches_.back().program != s.program || stretches_.back().premultiplied != s.premultiplied)
        stretches_.push_back(s);
}

void SpriteBatch::Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, unsigned texture,
                           Look look) {
    Use(texture, look);
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
    stretches_.back().count += 3;
}

// The count must be a multiple of three, or later triangles in the same stretch would be grouped
// wrongly. Empty input opens no stretch.
void SpriteBatch::Add(std::span<const BatchVertex> vertices, unsigned texture, Look look) {
    if (vertices.empty()) return;
    Use(texture, look);
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    stretches_.back().count += static_cast<int>(vertices.size());
}

void SpriteBatch::Quad(const BatchVertex (&q)[4], unsigned texture, Look look) {
    Use(texture, look);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    vertices_.insert(vertices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    stretches_.back().count += 6;
}

// `used` and `premultiplied` carry the GL state from one stretch to the next within a single pass,
// so unchanged state is not set again.
void SpriteBatch::Draw(const Stretch& s, const glm::mat4& projection, std::uint64_t projectionId, int& used,
                       bool& premultiplied) {
    if (s.count == 0) return;
    auto& p = programs_[s.program];
    if (s.program != used) {
        p.program.Use();
        used = s.program;
    }
    // A uniform stays with its program, so each one remembers whose matrix it holds. The check
    // follows Use because the upload goes to the current program.
    if (p.projectionSet != projectionId) {
        glUniformMatrix4fv(p.projectionAt, 1, GL_FALSE, glm::value_ptr(projection));
        p.projectionSet = projectionId;
    }
    if (s.premultiplied != premultiplied) {
        premultiplied = s.premultiplied;
        Blend(premultiplied);
    }
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glDrawArrays(GL_TRIANGLES, s.first, s.count);
    ++drawCalls_;
}

void SpriteBatch::Upload(std::span<const BatchVertex> vertices) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Grows at least twofold: from 100, a need for 150 gives 200, and a need for 500 gives 500.
    if (vertices.size() > capacity_) capacity_ = std::max(vertices.size(), capacity_ * 2);
    // A fresh store every time: the driver need not wait for the last draw to finish reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data());
    glActiveTexture(GL_TEXTURE0);
}

void SpriteBatch::Finish(bool premultiplied, std::size_t vertices) {
    if (premultiplied) Blend(false);
    glBindVertexArray(0);
    triangles_ += static_cast<long long>(vertices / 3);
}

void SpriteBatch::End() {
    if (vertices_.empty()) {
        stretches_.clear();
        return;
    }
    Upload(vertices_);
    // No program is assumed current, since other drawing may have come between runs.
    int used = -1;
    bool premultiplied = false; // the caller's blending: colours times their alpha
    for (const Stretch& s : stretches_) Draw(s, projection_, begun_, used, premultiplied);
    Finish(premultiplied, vertices_.size());
    vertices_.clear();
    stretches_.clear();
}

void SpriteBatch::DrawNow(std::span<const BatchVertex> vertices, std::span<const Piece> pieces,
                          const glm::mat4& projection) {
    if (vertices.empty()) return;
    Upload(vertices);
    // A projection of its own: every program takes it, and the run's again when it draws.
    const std::uint64_t id = ~begun_;
    // `first` is a running sum: pieces of 6, 12 and 3 vertices start at 0, 6 and 18.
    int used = -1, first = 0;
    bool premultiplied = false;
    for (const Piece& piece : pieces) {
        Draw(StretchOf(piece.texture, piece.look, first, piece.vertices), projection, id, used,
             premultiplied);
        first += piece.vertices;
    }
    // Two calls within one run share the same id but may bring different projections, as TextCache
    // does for each text. Without this reset the second would be drawn with the first one's
    // matrix.
    for (auto& p : programs_)
        if (p.projectionSet == id) p.projectionSet = 0;
    Finish(premultiplied, vertices.size());
}

} // namespace engine
