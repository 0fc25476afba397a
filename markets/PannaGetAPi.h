// PannaGetAPi: the entries of the game menu, loaded from "getpanna.php" when the lobby loads and again on every
// live refresh.
#pragma once

#include "markets/PananData.h"
#include "platform/ui/Controller.h"

#include <vector>

class PannaGetAPi : public platform::Controller {
public:
    platform::Node* Container = nullptr;     // the menu's entries
    platform::Node* PannaTemplate = nullptr; // one entry: at least two text labels and two image controls
    // The entries' pictures: entry i takes picture i + 1; picture 0 is never shown.
    std::vector<platform::PictureRef> PananImage;

    static void describe(platform::Describe<PannaGetAPi>& d);
    void set_up() override;

    void CallPUI();
    void SHowdata(const std::vector<PananData>& data);

private:
    platform::Routine PannGet();
};
