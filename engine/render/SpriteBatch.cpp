#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GLApi.h"

namespace engine {
namespace {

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

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uDistance;
out vec4 outColor;
void main() {
    vec4 c = vColor;
    if (uDistance == 1) {
        // 0.502 is the glyph's outline; the edge is blurred over about one pixel of the screen.
        float d = texture(uTexture, vUv).r;
        float w = max(fwidth(d) * 0.7, 1e-4);
        c.a *= smoothstep(0.502 - w, 0.502 + w, d);
    } else {
        c *= texture(uTexture, vUv);
    }
    if (c.a <= 0.002) discard;
    outColor = c;
}
)";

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

} // namespace

bool SpriteBatch::Create(std::string& error) {
    if (!program_.Build("interface", kVertex, kFragment, error)) return false;
    projectionAt_ = program_.Uniform("uProjection");
    distanceAt_ = program_.Uniform("uDistance");
    textureAt_ = program_.Uniform("uTexture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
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
            const float a = std::clamp((1.0f - r) / 0.35f, 0.0f, 1.0f);
            spot[(y * kSpot + x) * 4 + 3] = static_cast<std::uint8_t>(a * a * (3 - 2 * a) * 255.0f);
        }
    spot_ = MakeTexture(kSpot, kSpot, spot.data());
    vertices_.reserve(6 * 1024);
    return true;
}

SpriteBatch::~SpriteBatch() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
    if (spot_) glDeleteTextures(1, &spot_);
}

void SpriteBatch::Begin(const glm::mat4& projection) {
    Flush();
    projection_ = projection;
}

void SpriteBatch::Use(unsigned texture, Look look) {
    if (texture == 0) {
        texture = white_;
        look = Look::Picture;
    }
    if (!vertices_.empty() && (texture != texture_ || look != look_)) Flush();
    texture_ = texture;
    look_ = look;
}

void SpriteBatch::Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, unsigned texture,
                           Look look) {
    Use(texture, look);
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void SpriteBatch::Quad(const BatchVertex (&q)[4], unsigned texture, Look look) {
    Use(texture, look);
    vertices_.insert(vertices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

void SpriteBatch::Flush() {
    if (vertices_.empty()) return;
    program_.Use();
    glUniformMatrix4fv(projectionAt_, 1, GL_FALSE, glm::value_ptr(projection_));
    glUniform1i(distanceAt_, look_ == Look::Distance ? 1 : 0);
    glUniform1i(textureAt_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(BatchVertex);
    if (vertices_.size() > capacity_) capacity_ = std::max(vertices_.size(), capacity_ * 2);
    // A fresh store every time: the driver need not wait for the last draw to finish reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(BatchVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    triangles_ += static_cast<long long>(vertices_.size() / 3);
    ++drawCalls_;
    vertices_.clear();
}

} // namespace engine
