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
    if (images.empty()) {
        platform::log::warning("No images assigned to the ImageSlider.");
        return;
    }
    UpdateImage();
}

void ImageSlider::UpdateImage()
{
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
