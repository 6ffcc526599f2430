// vantro: the game. With no argument it opens a window and plays; --headless runs it without one.
#include <string>
#include <vector>

#include "app/Program.h"

int main(int argc, char** argv) {
    return RunVantro(std::vector<std::string>(argv + 1, argv + argc));
}
