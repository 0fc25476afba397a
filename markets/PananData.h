// PananData: one game type as "getpanna.php" lists it for the game menu.
#pragma once

#include "platform/json/Record.h"

#include <cstdint>
#include <string>

struct PananData {
    std::int32_t status = 0; // sent by the service; not acted on
    std::int32_t id = 0;     // the game-type number of the catalogue
    std::string pannaname;   // the name the menu shows
    std::string message;     // sent by the service; not acted on
};
MATKA_RECORD(PananData, status, id, pannaname, message)
