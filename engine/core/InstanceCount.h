#pragma once
#include <cstddef>

namespace engine {

// How many objects of a class exist in the process, wherever they are: in a scene, built and kept
// outside the scenes for later (a tower's bullets), enabled or not. A service that lists them as they
// are enabled sizes its lists from it, so that one enabled for the first time in play finds room.
// Every engine of the process counts together, which only ever asks for more room.
template <class T> class InstanceCount {
public:
    static std::size_t Existing() { return count_; }

protected:
    InstanceCount() { ++count_; }
    InstanceCount(const InstanceCount&) { ++count_; }
    InstanceCount& operator=(const InstanceCount&) = default;
    ~InstanceCount() { --count_; }

private:
    static inline std::size_t count_ = 0;
};

} // namespace engine
