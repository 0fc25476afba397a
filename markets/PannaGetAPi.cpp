// The game menu's entries.
#include "markets/PannaGetAPi.h"

#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Service.h"

// Fills the game menu from the service. Both set_up and CallPUI start the routine PannGet, which
// posts the stored token, waits for the reply and decodes it; only a decoded list reaches
// SHowdata, which rebuilds the entries from the template.
MATKA_CONTROLLER(PannaGetAPi);

void PannaGetAPi::describe(platform::Describe<PannaGetAPi>& d)
{
    d.field("Container", &PannaGetAPi::Container);
    d.field("PannaTemplate", &PannaGetAPi::PannaTemplate);
    d.field("PananImage", &PannaGetAPi::PananImage);
    d.op("CallPUI", &PannaGetAPi::CallPUI);
}

void PannaGetAPi::set_up()
{
    start(PannGet());
}

void PannaGetAPi::CallPUI()
{
    start(PannGet());
}

platform::Routine PannaGetAPi::PannGet()
{
    auto request = service::post("getpanna.php", { { "Token", service::stored_token() } });
    auto reply = co_await request;
    // Leaving here, or after a failed decode below, skips SHowdata, so the entries already in the
    // menu stay as they are.
    if (!reply.succeeded || reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    auto data = service::decode_array<PananData>(reply.body);
    if (!data)
        co_return;
    platform::log::info("PananData[]");
    SHowdata(*data);
}

static void collect_images(platform::Node& entry, std::vector<platform::Node*>& images)
{
    entry.for_each([&](platform::Node& node) {
        if (node.kind() == platform::NodeKind::image)
            images.push_back(&node);
    });
}

void PannaGetAPi::SHowdata(const std::vector<PananData>& data)
{
    // Clearing first makes a refresh replace the entries instead of appending to them; an empty
    // list leaves the menu empty.
    screen().remove_children(*Container);
    for (std::size_t i = 0; i < data.size(); ++i) {
        platform::Node& entry = screen().add_row(*Container, *PannaTemplate);
        std::vector<platform::Node*> images;
        collect_images(entry, images);
        // With five pictures, entries 0 to 3 take pictures 1 to 4, and entry 4 keeps the
        // template's picture and logs the warning.
        if (images.size() >= 2 && i + 1 < PananImage.size())
            images[1]->set_picture(PananImage[i + 1]);
        else
            platform::log::warning("No picture for game menu entry " + std::to_string(i));
        std::vector<platform::Node*> labels = entry.text_labels();
        // The row has already been added by now, so a skipped entry stays in the menu with the
        // template's texts.
        if (labels.size() < 2) {
            platform::log::warning("Game menu entry template has fewer than two text labels");
            continue;
        }
        labels[0]->set_text(data[i].pannaname);
        labels[1]->set_text(std::to_string(data[i].id));
    }
}
