// What the player is told when a request that moves money gets no usable reply.
#include "frame/ActionReply.h"

#include "frame/LobbyHome.h"
#include "platform/log/Log.h"

// Separates a request that never left from one whose outcome is unknown, so the popup says that
// nothing was done only when delivery is not_sent.
void tell_request_failure(const service::ActionKey& action, const platform::net::HttpOutcome& reply)
{
    if (reply.delivery == platform::net::Delivery::not_sent) {
        platform::log::warning(action.endpoint() + " was not sent: " + reply.error);
        LobbyHome::ErrorView(
            "Could not reach the service: nothing was sent and nothing was done. Please try again.", 3);
        return;
    }
    // Every other delivery state lands here, so a doubtful one warns against a blind retry.
    platform::log::warning(action.endpoint() + " was sent but no usable reply came: " + reply.error);
    LobbyHome::ErrorView("No answer from the service: this may have been done. Please look at your balance or history "
                         "before trying again.",
        3);
}
