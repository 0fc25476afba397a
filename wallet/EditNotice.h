// EditNotice: one UPI payment detail of the operator, as "GetUpi.php" sends it.
#pragma once

#include "platform/json/Record.h"

#include <string>

struct EditNotice {
    std::string name;  // the UPI id to pay to
    std::string image; // path of the QR code picture, relative to AppUrl1
};
MATKA_RECORD(EditNotice, name, image)
