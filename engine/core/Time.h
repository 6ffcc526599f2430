#pragma once

namespace engine {

// The two clocks of the engine, read once per frame: real time, and game time = real time × time scale
// with a cap on one frame's length. Every part of a frame sees the same durations.
struct Clock {
    double realTime = 0;         // seconds of real time since the engine started
    double gameTime = 0;         // seconds of game time
    double fixedTime = 0;        // game time reached by the physics steps
    float realDelta = 0;         // this frame's real-time duration
    float gameDelta = 0;         // this frame's game-time duration
    float timeScale = 1;         // 0 pauses game time; real time goes on
    float maximumDelta = 1.0f / 3.0f; // cap on one frame's game-time length
    float fixedDelta = 0.02f;    // one physics step, seconds of game time
    long long frame = 0;         // frames run so far; the first frame is 1
    bool inFixedStep = false;
};

// Static view of the current engine's clock.
class Time {
public:
    // This frame's game-time duration; inside a physics step, the step's length.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static double GameTime();
    static double RealTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static long long FrameCount();
};

} // namespace engine
