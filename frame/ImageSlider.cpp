// The banner.
#include "frame/ImageSlider.h"

#include "platform/log/Log.h"

MATKA_CONTROLLER(ImageSlider);

void ImageSlider::describe(platform::Describe<ImageSlider>& d)
{
    d.field("displayImage", &ImageSlider::displayImage);
    d.field("images", &ImageSlider::images, platform::Need::optional);
    d.op("UpdateImage", &ImageSlider::UpdateImage);
}

void ImageSlider::loaded()
{
    UpdateImage();
}

void ImageSlider::UpdateImage()
{
    // Also reached as an operation of a control, so the check lives here: with no pictures the cycle has
    // nothing to show and no modulus to take.
    if (images.empty()) {
        platform::log::warning("No images assigned to the ImageSlider.");
        return;
    }
    start(Cycle());
}

platform::Routine ImageSlider::Cycle()
{
    for (;;) {
        displayImage->set_picture(images[static_cast<std::size_t>(currentIndex)]);
        currentIndex = (currentIndex + 1) % static_cast<std::int32_t>(images.size());
        co_await platform::wait_seconds(delay);
    }
}
