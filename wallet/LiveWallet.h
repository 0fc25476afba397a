// LiveWallet: the refresh control of the lobby's top bar. A tap spins the icon, fetches the balances from
// "livewallet.php" and then reloads the market list and the game types; taps within 8 seconds of an accepted
// one do nothing.
#pragma once

#include "platform/ui/Controller.h"

class LiveWallet : public platform::Controller {
public:
    platform::Node* Image = nullptr; // the refresh icon that spins
    bool TimeOutOk = true;           // whether a tap may start a refresh

    static void describe(platform::Describe<LiveWallet>& d);
    void set_up() override;

    // Handler of the refresh control; speed is ignored.
    void RotateImage(float speed);

private:
    platform::Routine Rotate();
    platform::Routine Timee(float speed);
    platform::Routine ApiCallAPI();
    platform::Routine ApiCall();
};
