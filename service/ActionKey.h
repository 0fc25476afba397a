// The key of one action of the player's that moves money or changes the account. Every try of that action carries
// it in the Idempotency-Key header, so that a service which knows the header carries the action out once however
// often it arrives: a player who taps again after no answer came sends the same key, and the next action gets a
// new one.
//
//     auto request = service::post_once("withrequest.php", { ... }, m_withdrawal);
//     auto reply = co_await request;
//     ... once the service's record has been read: m_withdrawal.settle();
#pragma once

#include "service/Service.h"

#include <string>
#include <string_view>

namespace service {

class ActionKey {
public:
    // The key for this request: the one kept while the same request has not been settled by a reply, a new one
    // for a request that differs (other inputs make another action).
    const std::string& key_for(std::string_view endpoint, const Form& form);
    // The service's reply was read: the action is over, and the next request is a new action.
    void settle();
    // Where the request of this action goes, for its log lines.
    const std::string& endpoint() const { return m_endpoint; }

private:
    std::string m_key;
    std::string m_endpoint;
    Form m_form;
};

// A form post to AppUrl followed by the endpoint name that carries the action's key; the transport never sends it
// twice on its own.
Request post_once(std::string_view endpoint, Form form, ActionKey& action);

}
