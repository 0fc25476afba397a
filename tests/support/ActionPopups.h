// What the popup says when a request that moves money or changes the account gets no usable reply.
#pragma once

namespace test_support {

inline constexpr const char* not_sent_popup
    = "Could not reach the service: nothing was sent and nothing was done. Please try again.";
inline constexpr const char* unanswered_popup
    = "No answer from the service: this may have been done. Please look at your balance or history before trying "
      "again.";

}
