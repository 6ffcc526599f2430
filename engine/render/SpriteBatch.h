// Textured, coloured triangles gathered and drawn in as few calls as the textures allow: the interface,
// texts and particle billboards all go through it, in the order they are added.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/GLShader.h"

namespace engine {

struct BatchVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

class SpriteBatch {
public:
    // How a texture is read: as colours, as a glyph's distance picture (the colour's alpha follows
    // the glyph's outline, sharp at any size), or as colours already multiplied by their alpha (a
    // picture drawn by the batch into a transparent texture, which blends over the target as its
    // triangles would have).
    enum class Look { Picture, Distance, Premultiplied };
    // Consecutive triangles of one texture and look.
    struct Piece {
        unsigned texture;
        Look look;
        int vertices;

        bool operator==(const Piece&) const = default;
    };

    // Needs a current GL context; false with the reason when the shaders cannot be made.
    bool Create(std::string& error);
    ~SpriteBatch();

    // Room for runs of up to this many vertices (what a level's interface or particles may come to).
    void MakeRoom(std::size_t vertices);
    // Starts a run of triangles seen through `projection` (drawn with the GL state the caller set).
    void Begin(const glm::mat4& projection);
    // One triangle; texture 0 draws plain colour.
    void Triangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, unsigned texture,
                  Look look = Look::Picture);
    // A quad of corners in order around it (lower left, lower right, upper right, upper left).
    void Quad(const BatchVertex (&corners)[4], unsigned texture, Look look = Look::Picture);
    // Triangles, three vertices each.
    void Add(std::span<const BatchVertex> vertices, unsigned texture, Look look = Look::Picture);
    // The projection of the run being gathered.
    const glm::mat4& Projection() const { return projection_; }
    // Draws what was added since Begin: every triangle of the run in one upload, one call per stretch
    // of the same texture and look.
    void End();
    // Draws these triangles at once (pieces in order, over consecutive vertices) through `projection`,
    // into whatever target is bound, leaving the run being gathered as it is.
    void DrawNow(std::span<const BatchVertex> vertices, std::span<const Piece> pieces,
                 const glm::mat4& projection);

    // A white pixel, and a soft round spot for particles.
    unsigned WhiteTexture() const { return white_; }
    unsigned SpotTexture() const { return spot_; }
    // Triangles drawn since the counter was last cleared.
    long long Triangles() const { return triangles_; }
    void ClearCount() { triangles_ = 0; }
    // Calls drawn since the batch was made.
    long long DrawCalls() const { return drawCalls_; }

private:
    // The fragment programs: plain colour (no texture read), a picture, a glyph's distance picture.
    enum Program { kPlain, kPicture, kDistance, kPrograms };
    // Consecutive vertices drawn in one call.
    struct Stretch {
        unsigned texture;
        Program program;
        bool premultiplied;
        int first, count;
    };
    // The stretch of `count` vertices from `first` that draws a texture with a look.
    Stretch StretchOf(unsigned texture, Look look, int first, int count) const;
    void Use(unsigned texture, Look look);
    // Puts vertices in the buffer, ready to draw stretches of them.
    void Upload(std::span<const BatchVertex> vertices);
    // After drawing `vertices` uploaded: the caller's blending back, and the count.
    void Finish(bool premultiplied, std::size_t vertices);
    void Draw(const Stretch& s, const glm::mat4& projection, std::uint64_t projectionId, int& used,
              bool& premultiplied);

    struct {
        ShaderProgram program;
        int projectionAt = -1;
        std::uint64_t projectionSet = 0; // the Begin whose projection it holds; 0: none yet
    } programs_[kPrograms];
    unsigned vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0; // vertices the buffer holds
    unsigned white_ = 0, spot_ = 0;
    std::vector<BatchVertex> vertices_;
    std::vector<Stretch> stretches_;
    glm::mat4 projection_{1.0f};
    std::uint64_t begun_ = 0; // counts the runs begun
    long long triangles_ = 0;
    long long drawCalls_ = 0;
};

} // namespace engine
