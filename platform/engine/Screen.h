#pragma once
// The device screen's size in pixels: a setting of the run (the executable's window, a test's choice),
// read by cameras without a target image and by layout code. One per engine.
namespace platform {

class Screen {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Dpi() const { return dpi_; }
    // Sizes below one pixel are taken as one.
    void SetResolution(int width, int height) {
        width_ = width < 1 ? 1 : width;
        height_ = height < 1 ? 1 : height;
    }
    void SetDpi(float dpi) { dpi_ = dpi; }

private:
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 320;
};

}  // namespace platform
