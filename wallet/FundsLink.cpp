// Coming back to the client by its address.
#include "wallet/FundsLink.h"

#include "frame/PopupController.h"
#include "platform/log/Log.h"
#include "wallet/LiveWallet.h"

namespace wallet {

bool open_app_link(platform::ScreenHost& screen, const std::string& link)
{
    if (screen.screen_name() != "Lobby")
        return false;
    if (link != "matka://funds" && link != "matka://funds/") {
        platform::log::warning("The client has no place at " + link);
        return true;
    }
    platform::Node* funds = screen.root()->find("FundPanel");
    auto* popup = screen.find<PopupController>();
    if (!funds || !popup)
        return true;
    // The funds sheet itself, not the deposit sheet the player paid from: the sheets it opens are closed.
    funds->for_each([&](platform::Node& node) {
        for (const platform::OpBinding& op : node.operations) {
            if (op.qualified() != "PopupController.ModelOpenLobby")
                continue;
            if (platform::Node* sheet = screen.root()->find(op.argument.node_path))
                sheet->set_active(false);
        }
    });
    popup->ModelOpenSilder(funds);
    // A payment made on the page shows in the balances only once they are fetched again.
    if (auto* refresh = screen.find<LiveWallet>())
        refresh->RotateImage(0);
    return true;
}

}
