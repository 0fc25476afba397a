// ImageSlider: the banner, cycling through its pictures.
#pragma once

#include "platform/ui/Controller.h"

#include <cstdint>
#include <vector>

class ImageSlider : public platform::Controller {
public:
    platform::Node* displayImage = nullptr;
    std::vector<platform::PictureRef> images;
    float delay = 1; // seconds each picture stays
    std::int32_t currentIndex = 0;

    static void describe(platform::Describe<ImageSlider>& d);
    void loaded() override;
    void UpdateImage();

private:
    platform::Routine Cycle();
};
