// PagedHistory: what the three paged history lists share. The client asks for a page, the service answers with
// that page and the number of pages, and two controls step forwards and backwards. Each list names its endpoint
// and fills its own rows.
#pragma once

#include "history/RowTexts.h"
#include "platform/log/Log.h"
#include "platform/ui/Controller.h"
#include "platform/ui/ScreenHost.h"
#include "service/Decode.h"
#include "service/Service.h"

#include <cstdint>
#include <string>
#include <vector>

template<class Response>
class PagedHistory : public platform::Controller {
public:
    using Row = typename Response::Row;

    std::int32_t current_Page = 1;            // the page asked for
    std::int32_t Total_page = 1;              // the number of pages of the last reply
    platform::Node* ShowPage = nullptr;       // page indicator, "2/5"
    platform::Node* SHowError = nullptr;      // "Data not Found" when there is nothing to show
    platform::Node* SHowErrorImage = nullptr; // holds the empty-list message

    // Opens the list at the page shown last (reopening a list does not go back to page 1).
    void GetMarketId()
    {
        SHowErrorImage->set_active(false);
        start(MarketLoadHostroy());
    }

    void NextPage()
    {
        if (current_Page < Total_page) {
            ++current_Page;
            start(MarketLoadHostroy());
        }
    }

    void BackPage()
    {
        if (current_Page > 1) {
            --current_Page;
            start(MarketLoadHostroy());
        }
    }

    virtual void MarketShow(const std::vector<Row>& data) = 0;

protected:
    // The bindings every paged list has; the list adds its container and row template.
    template<class C>
    static void describe_paging(platform::Describe<C>& d)
    {
        d.field("ShowPage", &C::ShowPage);
        d.field("SHowError", &C::SHowError);
        d.field("SHowErrorImage", &C::SHowErrorImage);
        d.op("GetMarketId", &C::GetMarketId);
        d.op("NextPage", &C::NextPage);
        d.op("BackPage", &C::BackPage);
    }

    virtual const char* endpoint() const = 0;
    virtual platform::Node& container() const = 0;

    std::string page_text() const { return std::to_string(current_Page) + "/" + std::to_string(Total_page); }

    platform::Routine MarketLoadHostroy()
    {
        auto request = service::post(
            endpoint(), { { "verToken", service::stored_token() }, { "page", std::to_string(current_Page) } });
        auto reply = co_await request;
        if (!reply.succeeded || reply.status != 200)
            co_return;
        platform::log::info("Response: " + reply.body);
        auto response = service::decode_object<Response>(reply.body);
        if (!response)
            co_return;
        Total_page = response->pagination.total_pages;
        ShowPage->set_text(page_text());
        const std::vector<Row>& data = response->rows();
        if (!data.empty() && data.front().status == 1) {
            MarketShow(data);
        } else {
            history::remove_rows(screen(), container());
            SHowErrorImage->set_active(true);
            SHowError->set_text("Data not Found");
        }
    }
};
