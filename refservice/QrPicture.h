// QR code pictures of the UPI records, drawn by libqrencode and written as PNG by libpng.
#pragma once

#include <string>

namespace refservice {

// The PNG file of a QR code holding `text`: black modules on white, with the standard four-module margin.
std::string qr_png(const std::string& text);

// The UPI payment link a QR code carries.
std::string upi_link(const std::string& upi_id, const std::string& payee);

} // namespace refservice
