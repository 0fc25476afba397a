// GetUpiQr: the operator's UPI details on the fund panel: the UPI id with its copy control, its QR code picture
// and the row of UPI entries, loaded from "GetUpi.php" when the lobby loads.
#pragma once

#include "platform/ui/Controller.h"

#include <cstdint>
#include <string>

class GetUpiQr : public platform::Controller {
public:
    platform::Node* Banner = nullptr;      // shows the QR code picture
    std::int32_t noticenumber = 0;         // the record whose id and QR code are shown
    platform::Node* upicopy = nullptr;     // the UPI id; what the copy control copies
    platform::Node* UpiTemplate = nullptr; // one UPI entry: two text labels
    platform::Node* container = nullptr;   // parent of the UPI entries

    static void describe(platform::Describe<GetUpiQr>& d);
    void set_up() override;

    void CopyText();
    void GetUpiShow(const std::string& jsonResponse);
    void NameEdit(const std::string& data);
    void nameChage(const std::string& name, int number);

private:
    platform::Routine GetUpi();
    platform::Routine DownloadImage(std::string url);
};
