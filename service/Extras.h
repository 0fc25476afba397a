// The client's additions beyond the usual screens: countdowns to the cut-offs, the bet slip, play limits and the
// age of a balance that could not be refreshed. Each is on unless the settings turn it off.
#pragma once

namespace service {

struct Extras {
    bool countdowns = true;
    bool bet_slip = true;
    bool play_limits = true;
    bool balance_age = true;
};

inline Extras extras;

}
