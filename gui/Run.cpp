// The window front end (being built): for now the client can run headless only.
#include "gui/Run.h"

#include <iostream>

namespace gui {

int run(const Options&, platform::PreferenceStore&, platform::net::HttpTransport&)
{
    std::cerr << "matka: the window front end is not built yet; use --headless\n";
    return 1;
}

}
