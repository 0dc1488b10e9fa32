#pragma once
// Frame time. Game time is slowed or sped up by the time scale; the real-time counter is not.

namespace platform {

class Time {
public:
    // Scaled seconds since start.
    double GameTime() const { return gameTime_; }
    // Scaled length of the current frame.
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Real seconds since start, not slowed by the time scale.
    double RealtimeSinceStartup() const { return realtime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    long FrameCount() const { return frameCount_; }

    // Called by the engine at the start of each frame.
    void Advance(double realSeconds) {
        unscaledDeltaTime_ = static_cast<float>(realSeconds);
        deltaTime_ = static_cast<float>(realSeconds * timeScale_);
        realtime_ += realSeconds;
        gameTime_ += realSeconds * timeScale_;
        ++frameCount_;
    }

private:
    double gameTime_ = 0;
    double realtime_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    long frameCount_ = 0;
};

}  // namespace platform
