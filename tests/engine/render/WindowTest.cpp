// The game's window: where the screen sits in it, how its pointer, touches and keys reach the game,
// and how haptic kinds feel on a controller.
#include "engine/platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/SdlServices.h"
#include "tests/support/TestGL.h"

using namespace engine;

TEST(Letterbox, TheScreenFillsAsMuchOfTheAreaAsItsShapeAllows) {
    const struct {
        glm::ivec2 area;
        PixelRect expected;
    } cases[] = {
        {{720, 1280}, {0, 0, 720, 1280}},    // exactly its shape
        {{1080, 1280}, {180, 0, 720, 1280}}, // wider: bands left and right
        {{720, 1600}, {0, 160, 720, 1280}},  // taller: bands above and below
        {{1440, 2560}, {0, 0, 1440, 2560}},  // a high-density drawing area
        {{0, 1280}, {}},                     // nothing to draw into
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitScreenInside(c.area.x, c.area.y, 720, 1280), c.expected) << c.area.x << "x" << c.area.y;
}

TEST(Letterbox, AWindowStartsScaledDownToFitASmallerDisplay) {
    const struct {
        glm::ivec2 screen, display, expected;
    } cases[] = {
        {{720, 1280}, {2560, 1600}, {720, 1280}}, // room enough: the screen's own size
        {{720, 1280}, {1920, 1080}, {546, 972}},  // 90 % of the display's height, shape kept
        {{720, 1280}, {1280, 1024}, {518, 921}},
        {{1280, 720}, {1024, 768}, {972, 547}}, // a wide screen is held by the display's width
        {{720, 1280}, {0, 0}, {720, 1280}},     // the display says nothing
    };
    for (const auto& c : cases) {
        const glm::ivec2 size = StartingWindowSize(c.screen, c.display);
        EXPECT_EQ(size, c.expected) << c.display.x << "x" << c.display.y;
        EXPECT_NEAR(static_cast<float>(size.x) / size.y, static_cast<float>(c.screen.x) / c.screen.y, 0.005f);
    }
}

TEST(Letterbox, WindowPointsBecomeScreenPixelsWithYUp) {
    // A 1080 × 1280 drawing area showing a 720 × 1280 screen between two 180-pixel bands.
    const PointerMap map({1080, 1280}, {180, 0, 720, 1280}, {720, 1280});
    EXPECT_EQ(map.ToScreen({180, 0}), glm::vec2(0, 1280)) << "the picture's upper left";
    EXPECT_EQ(map.ToScreen({900, 1280}), glm::vec2(720, 0)) << "its lower right";
    EXPECT_EQ(map.ToScreen({540, 320}), glm::vec2(360, 960));
    EXPECT_FALSE(map.OnScreen(map.ToScreen({100, 640}))) << "a band is off the screen";
    EXPECT_EQ(map.ClampToScreen(map.ToScreen({100, 640})), glm::vec2(0, 640));

    // Half the size: each window pixel is two screen pixels.
    const PointerMap half({360, 640}, {0, 0, 360, 640}, {720, 1280});
    EXPECT_EQ(half.ToScreen({90, 160}), glm::vec2(180, 960));
}

TEST(Rumble, HeavierKindsShakeHarderAndUnknownOnesNotAtAll) {
    const Rumble light = RumbleFor(4), medium = RumbleFor(5), heavy = RumbleFor(6);
    EXPECT_LT(light.low, medium.low);
    EXPECT_LT(medium.low, heavy.low);
    EXPECT_GT(RumbleFor(3).milliseconds, RumbleFor(0).milliseconds) << "a failure lasts longer than a tick";
    for (int kind = 0; kind <= 6; ++kind) EXPECT_GT(RumbleFor(kind).milliseconds, 0) << kind;
    for (int kind : {-1, 7, 100}) EXPECT_EQ(RumbleFor(kind).milliseconds, 0) << kind;
}

TEST(Window, AWindowToPlayInNeedsADisplayWhereAHiddenOneDoesNot) {
    if (display_test::HasDisplay() || std::getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "there is a display";
    std::string error;
    Window::Settings hidden;
    hidden.hidden = true;
    hidden.gl = test_gl::Dialect();
    auto drawing = Window::Open(hidden, error);
    EXPECT_TRUE(drawing) << "software GL without a display: " << error;
    // Not even the hidden window's offscreen driver makes a window anyone could see.
    Window::Settings shown;
    shown.gl = test_gl::Dialect();
    EXPECT_EQ(Window::Open(shown, error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

namespace {

// Events as the desktop would send them to the window.
void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

} // namespace

TEST(RealWindow, PointerTouchesAndKeysReachTheGameInScreenPixels) {
    VANTRO_NEEDS_DISPLAY();
    Engine engine;
    Input::Reset();
    std::string error;
    Window::Settings settings;
    settings.gl = test_gl::Dialect();
    auto window = Window::Open(settings, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->Context().dialect, settings.gl);
    int w = 0, h = 0;
    SDL_GetWindowSize(window->Handle(), &w, &h);
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);
    if (usable.h < 1280) {
        EXPECT_LT(h, 1280) << "a smaller display: the window starts smaller";
    }
    EXPECT_NEAR(static_cast<float>(w) / h, 720.0f / 1280.0f, 0.005f) << "portrait, 9:16";
    auto frame = [&] {
        window->PumpEvents();
        Input::BeginFrame();
    };
    // What the desktop says first (the window shown, the pointer where the server has it) goes by
    // before the test's own events.
    for (int i = 0; i < 5; ++i) {
        SDL_Delay(20);
        frame();
    }
    // The pointer is put where the button is pressed, as a real press always is.
    auto press = [&](int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_WarpMouseInWindow(window->Handle(), x, y);
        SDL_PumpEvents();
        Push(Mouse(SDL_MOUSEBUTTONDOWN, x, y, button));
    };

    // The mouse: pressed a quarter down the window, dragged to its middle, released.
    press(w / 2, h / 4);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::MousePosition().x, 360, 2);
    EXPECT_NEAR(Input::MousePosition().y, 960, 2) << "y up from the bottom";
    // Taken in one pump, the drag is held where it went for a frame, then released there.
    Push(Mouse(SDL_MOUSEMOTION, w / 2, h / 2));
    Push(Mouse(SDL_MOUSEBUTTONUP, w / 2, h / 2));
    frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_NEAR(Input::MousePosition().y, 640, 2);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_NEAR(Input::MousePosition().y, 640, 2);
    press(w / 2, h / 2, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1)) << "the right button is button 1";
    Push(Mouse(SDL_MOUSEBUTTONUP, w / 2, h / 2, SDL_BUTTON_RIGHT));
    frame();

    // A touch is the pointer too; a second finger meanwhile is not seen.
    Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::MousePosition().x, 180, 2);
    EXPECT_NEAR(Input::MousePosition().y, 320, 2);
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
    Push(Finger(SDL_FINGERMOTION, 8, 0.9f, 0.2f));
    frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_NEAR(Input::MousePosition().x, 180, 2);
    Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_NEAR(Input::MousePosition().y, 640, 2);

    // Keys: Space for the developer's coins.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    Push(key);
    frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));

    // A window made wider than the screen's shape: presses on the bands beside it are no presses.
    SDL_SetWindowSize(window->Handle(), h, h);
    for (int i = 0; i < 50; ++i) {
        SDL_PumpEvents();
        SDL_GetWindowSize(window->Handle(), &w, &h);
        if (w == h) break;
        SDL_Delay(10);
    }
    ASSERT_EQ(w, h) << "the window could not be resized";
    EXPECT_NEAR(window->Picture().width, window->Picture().height * 720.0f / 1280.0f, 1.0f);
    press(3, h / 2);
    frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "on the left band";
    Push(Mouse(SDL_MOUSEBUTTONUP, 3, h / 2));
    press(w / 2, h / 2);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::MousePosition().x, 360, 2);
    EXPECT_NEAR(Input::MousePosition().y, 640, 2);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    window->PumpEvents();
    EXPECT_TRUE(window->CloseRequested());
    Input::Reset();
}
