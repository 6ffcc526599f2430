#include "engine/render/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/matrix.hpp>

#include "engine/render/GLApi.h"

namespace engine {
namespace {

bool SameVertices(std::span<const BatchVertex> a, const std::vector<BatchVertex>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

// An orthographic projection (the screen's interface): no perspective, so pixels map to pixels.
bool Flat(const glm::mat4& p) {
    return p[0][3] == 0 && p[1][3] == 0 && p[2][3] == 0 && p[3][3] == 1;
}

} // namespace

TextCache::~TextCache() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (drawing_) glDeleteRenderbuffers(1, &drawing_);
    if (texture_) glDeleteTextures(1, &texture_);
}

void TextCache::BeginFrame(const PixelRect& viewport) {
    ++frame_;
    viewport_ = viewport;
    pending_.clear();
    if (emptyNext_) {
        emptyNext_ = false;
        ++generation_;
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    if (frame_ % kForget != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto next = std::next(it);
        // A text made ready when its level or scene was built keeps its entry and storage while
        // hidden (a panel shown again, or first, later in play); another gives its storage back.
        if (!it->second.madeReady && it->second.seen + kForget < frame_)
            spare_.push_back(entries_.extract(it));
        it = next;
    }
}

TextCache::Entry& TextCache::Adopt(const void* owner, std::size_t vertices) {
    if (spare_.empty()) {
        Entry& made = entries_[owner];
        // Room for it when it is forgotten, and for its picture when it is drawn.
        spare_.reserve(entries_.size());
        pending_.reserve(entries_.size());
        return made;
    }
    // The smallest that holds the vertices, else the largest.
    std::size_t best = 0;
    for (std::size_t i = 1; i < spare_.size(); ++i) {
        const std::size_t room = spare_[i].mapped().vertices.capacity();
        const std::size_t bestRoom = spare_[best].mapped().vertices.capacity();
        if (room >= vertices ? (bestRoom < vertices || room < bestRoom)
                             : (bestRoom < vertices && room > bestRoom))
            best = i;
    }
    Entries::node_type node = std::move(spare_[best]);
    if (best + 1 != spare_.size()) spare_[best] = std::move(spare_.back());
    spare_.pop_back();
    node.key() = owner;
    Entry& e = node.mapped();
    e.vertices.clear();
    e.pieces.clear();
    e.same = 0;
    e.seen = 0;
    e.placedIn = 0;
    e.madeReady = false;
    return entries_.insert(std::move(node)).position->second;
}

void TextCache::MakeRoom(std::vector<Room>& texts) {
    std::sort(texts.begin(), texts.end(), [](const Room& a, const Room& b) { return a.owner < b.owner; });
    auto listed = [&](const void* owner) {
        const auto at = std::lower_bound(texts.begin(), texts.end(), owner,
                                         [](const Room& r, const void* o) { return r.owner < o; });
        return at != texts.end() && at->owner == owner;
    };
    spare_.reserve(spare_.size() + entries_.size());
    for (auto it = entries_.begin(); it != entries_.end();) {
        const auto next = std::next(it);
        if (!listed(it->first)) spare_.push_back(entries_.extract(it));
        it = next;
    }
    // The largest first, so that each takes the spare that fits it best.
    std::sort(texts.begin(), texts.end(),
              [](const Room& a, const Room& b) { return a.vertices > b.vertices; });
    entries_.reserve(texts.size());
    for (const Room& t : texts) {
        auto it = entries_.find(t.owner);
        Entry& e = it != entries_.end() ? it->second : Adopt(t.owner, t.vertices);
        e.madeReady = true;
        e.vertices.reserve(t.vertices);
        e.pieces.reserve(t.pieces);
    }
    // What no text needs is let go; what every entry may come to be kept in when forgotten is made.
    spare_.clear();
    spare_.shrink_to_fit();
    spare_.reserve(entries_.size());
    pending_.reserve(entries_.size());
}

bool TextCache::MakeTexture() {
    if (texture_) return true;
    if (failed_) return false;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Read pixel for pixel: the picture is aligned with the target's pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &drawing_);
    glBindRenderbuffer(GL_RENDERBUFFER, drawing_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawing_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (complete) return true;
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &drawing_);
    glDeleteTextures(1, &texture_);
    framebuffer_ = drawing_ = texture_ = 0;
    failed_ = true;
    return false;
}

bool TextCache::Place(Entry& e) {
    // Pictures start on even pixels, as their targets do: the glyphs' edges are worked out over
    // pairs of pixels, which must pair up alike.
    const int w = (e.target.width + 1) & ~1, h = (e.target.height + 1) & ~1;
    if (w > kSide || h > kSide) return false;
    if (shelfX_ + w > kSide) {
        shelfY_ += shelfHeight_;
        shelfX_ = shelfHeight_ = 0;
    }
    if (shelfY_ + h <= kSide) {
        e.atX = shelfX_;
        e.atY = shelfY_;
        shelfX_ += w;
        shelfHeight_ = std::max(shelfHeight_, h);
        e.placedIn = generation_;
        return true;
    }
    // Full: the pictures shown in this frame stay until it is drawn; the next frame starts with an
    // empty texture, and the texts still shown are drawn into it again as they come.
    emptyNext_ = true;
    return false;
}

bool TextCache::Find(const void* owner, std::span<const BatchVertex> vertices,
                     std::span<const SpriteBatch::Piece> pieces, const glm::mat4& projection,
                     BatchVertex (&quad)[4]) {
    if (vertices.empty() || !Flat(projection) || viewport_.width <= 0 || viewport_.height <= 0) return false;
    const auto found = entries_.find(owner);
    Entry& e = found != entries_.end() ? found->second : Adopt(owner, vertices.size());
    const bool again = e.seen == frame_;
    e.seen = frame_;
    if (e.same > 0 && e.projection == projection && e.viewport == viewport_ &&
        std::ranges::equal(pieces, e.pieces) && SameVertices(vertices, e.vertices)) {
        if (!again && e.same < 2) ++e.same; // twice alike is all it needs to know
    } else if (again) {
        // Drawn twice in one frame, otherwise: what the first drawing showed stays as it is.
        return false;
    } else {
        e.vertices.assign(vertices.begin(), vertices.end());
        e.pieces.assign(pieces.begin(), pieces.end());
        e.projection = projection;
        e.viewport = viewport_;
        e.same = 1;
        e.placedIn = 0;
    }
    if (e.same < 2 || !MakeTexture()) return false;

    if (e.placedIn != generation_) {
        // The framebuffer pixels the triangles touch, and one more around them.
        glm::vec2 lo(1e30f), hi(-1e30f);
        const glm::vec2 origin(viewport_.x, viewport_.y), size(viewport_.width, viewport_.height);
        for (const BatchVertex& v : vertices) {
            const glm::vec4 clip = projection * glm::vec4(v.position, 1.0f);
            const glm::vec2 pixel = origin + (glm::vec2(clip) + 1.0f) * 0.5f * size;
            lo = glm::min(lo, pixel);
            hi = glm::max(hi, pixel);
        }
        if (!(hi.x - lo.x < kSide && hi.y - lo.y < kSide)) return false;
        int x0 = static_cast<int>(std::floor(lo.x)) - 1, y0 = static_cast<int>(std::floor(lo.y)) - 1;
        x0 -= x0 & 1;
        y0 -= y0 & 1;
        e.target = {x0, y0, static_cast<int>(std::ceil(hi.x)) + 1 - x0,
                    static_cast<int>(std::ceil(hi.y)) + 1 - y0};
        if (!Place(e)) return false;
        pending_.push_back(&e);
    }

    // The rectangle over the target's pixels, in the batch's space, reading the picture's texels.
    const glm::mat4 back = glm::inverse(projection);
    const float z = (projection * glm::vec4(vertices[0].position, 1.0f)).z;
    auto corner = [&](int dx, int dy) {
        const glm::vec2 pixel(e.target.x + dx, e.target.y + dy);
        const glm::vec2 ndc = (pixel - glm::vec2(viewport_.x, viewport_.y)) /
                                  glm::vec2(viewport_.width, viewport_.height) * 2.0f -
                              1.0f;
        const glm::vec2 uv = glm::vec2(e.atX + dx, e.atY + dy) / static_cast<float>(kSide);
        return BatchVertex{glm::vec3(back * glm::vec4(ndc, z, 1.0f)), uv, glm::vec4(1.0f)};
    };
    quad[0] = corner(0, 0);
    quad[1] = corner(e.target.width, 0);
    quad[2] = corner(e.target.width, e.target.height);
    quad[3] = corner(0, e.target.height);
    ++hits_;
    return true;
}

void TextCache::DrawPending() {
    if (pending_.empty()) return;
    GLint bound = 0, viewport[4], scissor[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSide, kSide);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (const Entry* e : pending_) {
        if (e->placedIn != generation_) continue;
        glScissor(e->atX, e->atY, e->target.width, e->target.height);
        glClear(GL_COLOR_BUFFER_BIT);
        // The target's pixels moved onto the picture's: framebuffer pixel p lands on texel
        // p - target corner + picture corner.
        const glm::vec2 shift(e->atX - e->target.x, e->atY - e->target.y);
        const glm::vec2 scale = glm::vec2(viewport_.width, viewport_.height) / static_cast<float>(kSide);
        const glm::vec2 offset = (2.0f * (glm::vec2(viewport_.x, viewport_.y) + shift) +
                                  glm::vec2(viewport_.width, viewport_.height)) /
                                     static_cast<float>(kSide) -
                                 1.0f;
        glm::mat4 toPicture(1.0f);
        toPicture[0][0] = scale.x;
        toPicture[1][1] = scale.y;
        toPicture[3][0] = offset.x;
        toPicture[3][1] = offset.y;
        batch_.DrawNow(e->vertices, e->pieces, toPicture * e->projection);
    }
    // Copied into the texture that is read: a texture the renderer draws into as well costs a
    // software renderer a wait for everything drawn before it, in every frame that reads it.
    glBindTexture(GL_TEXTURE_2D, texture_);
    for (const Entry* e : pending_)
        if (e->placedIn == generation_)
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, e->atX, e->atY, e->atX, e->atY, e->target.width,
                                e->target.height);
    pending_.clear();

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissored) glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
}

} // namespace engine
