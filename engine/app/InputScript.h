#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// Scripted input for headless runs: pointer presses, moves and releases at pixel positions, taps on
// interface objects by hierarchy path, swipes and key presses, each at a time in seconds of real time.
// The format is in docs/input-format.md.
class InputScript {
public:
    struct Event {
        enum class Kind { Down, Move, Up, Tap, Key };
        double time = 0;
        Kind kind = Kind::Down;
        glm::vec2 position{0};
        std::string text; // Tap: the object's hierarchy path; Key: the key's name
        int line = 0;
    };

    // Reads a script; on a fault, nothing, with the file, line and reason in `error`.
    static std::optional<InputScript> Parse(const std::string& text, const std::string& source, std::string& error);
    static std::optional<InputScript> Load(const std::string& file, std::string& error);

    const std::vector<Event>& Events() const { return events_; }

    // Feeds every event due by `realTime` into the input, in order. `locate` finds the screen point of
    // an interface object by its path (nothing when it is not on screen).
    void FeedDue(double realTime, const std::function<std::optional<glm::vec2>(const std::string&)>& locate);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

} // namespace engine
