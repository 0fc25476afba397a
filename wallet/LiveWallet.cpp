// The lobby's refresh control.
#include "wallet/LiveWallet.h"

#include "frame/LobbyHome.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/AllResonseData.h"
#include "service/Decode.h"
#include "service/Service.h"
#include "wallet/BalanceAge.h"
#include "wallet/Wallet.h"

// Turns one accepted tap into coroutines that run side by side: the icon's spin, the pause before
// another tap counts, and a chain that fetches the balances and asks two other controllers to
// reload. RotateImage closes the TimeOutOk gate and Timee opens it again, whether or not a reply
// has come. A successful reply overwrites the static balances in Wallet before LobbyHome is told
// to update its view.
MATKA_CONTROLLER(LiveWallet);

void LiveWallet::describe(platform::Describe<LiveWallet>& d)
{
    d.field("Image", &LiveWallet::Image);
    d.op("RotateImage", &LiveWallet::RotateImage);
}

void LiveWallet::set_up()
{
    TimeOutOk = true;
}

void LiveWallet::RotateImage(float /*speed*/)
{
    if (!TimeOutOk)
        return;
    start(Rotate());
    TimeOutOk = false;
    start(Timee(8));
    start(ApiCallAPI());
}

// Each pass turns the icon by the last frame's length, so the spin takes about a second at any
// frame rate: at 60 frames a second, 30 degrees on each of 60 frames.
platform::Routine LiveWallet::Rotate()
{
    constexpr double rate = 1800;   // degrees per second
    constexpr double length = 1800; // five turns
    double turned = 0;
    double frame_seconds = scope().scheduler().last_frame_seconds();
    for (;;) {
        const double angle = rate * frame_seconds;
        Image->rotation += static_cast<float>(angle);
        turned += angle;
        frame_seconds = co_await platform::next_frame();
        if (turned >= length)
            break;
    }
}

platform::Routine LiveWallet::Timee(float speed)
{
    co_await platform::wait_seconds(speed);
    TimeOutOk = true;
}

platform::Routine LiveWallet::ApiCallAPI()
{
    // Started, not awaited: the reloads below follow after 2 and 4 seconds even when the balances
    // are late or fail.
    start(ApiCall());
    co_await platform::wait_seconds(2);
    if (!screen().call("MarketGet", "CallPUI"))
        platform::log::warning("No MarketGet on this screen to reload the market list");
    co_await platform::wait_seconds(2);
    if (!screen().call("PannaGetAPi", "CallPUI"))
        platform::log::warning("No PannaGetAPi on this screen to reload the game types");
}

platform::Routine LiveWallet::ApiCall()
{
    auto request = service::post("livewallet.php", { { "verToken", service::stored_token() } });
    auto reply = co_await request;
    auto record = service::first_record<AllResonseData>(reply);
    if (!record) {
        LobbyHome::balance_refresh_failed();
        co_return;
    }
    if (record->status == 1) {
        Wallet::depositWallet = record->wallet;
        Wallet::winWallet = record->winamoiunt;
        Wallet::UnclearWallet = record->UnclearWallet;
        wallet::balances_confirmed();
        if (LobbyHome::Instance)
            LobbyHome::Instance->UserDataUpdateView();
    } else {
        // A refusal leaves the old balances in place, as a missing record does, but brings a
        // message to show.
        LobbyHome::balance_refresh_failed();
        LobbyHome::ErrorView(record->message, 1);
    }
}
