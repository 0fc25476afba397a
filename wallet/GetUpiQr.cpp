// The operator's UPI details and QR code.
#include "wallet/GetUpiQr.h"

#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Service.h"
#include "wallet/EditNotice.h"

MATKA_CONTROLLER(GetUpiQr);

// The copy label is the only optional field, so it alone is tested for null before use.
void GetUpiQr::describe(platform::Describe<GetUpiQr>& d)
{
    d.field("Banner", &GetUpiQr::Banner);
    d.field("upicopy", &GetUpiQr::upicopy, platform::Need::optional);
    d.field("UpiTemplate", &GetUpiQr::UpiTemplate);
    d.field("container", &GetUpiQr::container);
    d.op("CopyText", &GetUpiQr::CopyText);
}

// The index is reset before the request starts, because GetUpiShow picks its record by it when the
// reply arrives.
void GetUpiQr::set_up()
{
    noticenumber = 0;
    start(GetUpi());
}

// One reply feeds two steps that each decode it for themselves: GetUpiShow for the chosen id and
// its picture, NameEdit for the row of entries. A failed request or a status other than 200 leaves
// the panel as it is.
platform::Routine GetUpiQr::GetUpi()
{
    auto request = service::post("GetUpi.php", {});
    auto reply = co_await request;
    if (!reply.succeeded || reply.status != 200)
        co_return;
    platform::log::info(reply.body);
    GetUpiShow(reply.body);
    NameEdit(reply.body);
}

void GetUpiQr::GetUpiShow(const std::string& jsonResponse)
{
    std::vector<EditNotice> records;
    try {
        records = JsonHelper::FromJson<EditNotice>(jsonResponse);
    } catch (const platform::json::DecodeError&) {
        platform::log::error("Invalid response format or empty response");
        return;
    }
    // An empty array shows nothing, as a record past its end would.
    if (noticenumber < 0 || static_cast<std::size_t>(noticenumber) >= records.size())
        return;
    // The index has been checked against both ends here. The test for a negative value comes
    // before the cast, which would turn -1 into a huge unsigned number.
    const EditNotice& shown = records[static_cast<std::size_t>(noticenumber)];
    if (upicopy)
        upicopy->set_text(shown.name);
    platform::log::info(shown.name);
    // The download runs on its own, so the id is shown without waiting for the picture. The path
    // is appended to the base as it stands, with no separator added.
    start(DownloadImage(service::AppUrl1 + shown.image));
}

// The address is taken by value because the caller passes a temporary, which is gone by the time
// the reply arrives. On failure the banner keeps what it showed before.
platform::Routine GetUpiQr::DownloadImage(std::string url)
{
    platform::log::info(url + "Url");
    auto request = service::get_url(url);
    auto reply = co_await request;
    if (!reply.succeeded) {
        platform::log::error(reply.error);
        co_return;
    }
    auto picture = platform::decode_picture(reply.body, url);
    if (!picture) {
        platform::log::error("The picture at " + url + " cannot be read");
        co_return;
    }
    Banner->set_picture(std::move(picture));
}

// Adds one entry per record, in the order of the reply. Earlier entries are not removed, so a
// second call appends another set at the same positions.
void GetUpiQr::NameEdit(const std::string& data)
{
    auto records = service::decode_array<EditNotice>(data);
    if (!records)
        return;
    for (std::size_t index = 0; index < records->size(); ++index)
        nameChage((*records)[index].name, static_cast<int>(index));
}

// The entry shows only its place in the list, not the id. Number 2 is placed at x = 200 and
// labelled "UPI 3" and "2".
void GetUpiQr::nameChage(const std::string& /*name*/, int number)
{
    platform::Node& entry = screen().add_row(*container, *UpiTemplate);
    entry.position = { static_cast<float>(number) * 100, 0 };
    // The labels are counted after the row has been added, so a template with fewer than two
    // leaves an entry whose text is not set.
    std::vector<platform::Node*> labels = entry.text_labels();
    if (labels.size() < 2) {
        platform::log::warning("UPI entry template has fewer than two text labels");
        return;
    }
    labels[0]->set_text("UPI " + std::to_string(number + 1));
    labels[1]->set_text(std::to_string(number));
}

// Copies what the label shows at that moment rather than a stored record, so the clipboard matches
// the screen.
void GetUpiQr::CopyText()
{
    if (!upicopy) {
        platform::log::warning("No UPI id label to copy from");
        return;
    }
    platform::system_services().set_clipboard(upicopy->text());
    platform::log::info("Text copied to clipboard: " + upicopy->text());
}
