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
#include <optional>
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
        start(MarketLoadHostroy(current_Page));
    }

    // The page number changes only with the reply that brings the page, so a page that failed to load is not
    // skipped. A step taken while a page is on its way steps on from that page.
    void NextPage()
    {
        const std::int32_t from = m_page_waiting.value_or(current_Page);
        if (from < Total_page)
            start(MarketLoadHostroy(from + 1));
    }

    void BackPage()
    {
        const std::int32_t from = m_page_waiting.value_or(current_Page);
        if (from > 1)
            start(MarketLoadHostroy(from - 1));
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

    platform::Routine MarketLoadHostroy(std::int32_t page)
    {
        const std::uint64_t mine = ++m_requests;
        m_page_waiting = page;
        auto request
            = service::post(endpoint(), { { "verToken", service::stored_token() }, { "page", std::to_string(page) } });
        auto reply = co_await request;
        // A page asked for since is the one to show: this reply is not for the list any more.
        if (mine != m_requests)
            co_return;
        m_page_waiting.reset();
        if (!reply.succeeded || reply.status != 200)
            co_return;
        platform::log::info("Response: " + reply.body);
        auto response = service::decode_object<Response>(reply.body);
        if (!response)
            co_return;
        current_Page = page;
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

private:
    std::uint64_t m_requests = 0;               // counts the pages asked for, so a reply knows whether it is the last
    std::optional<std::int32_t> m_page_waiting; // the page asked for last, while its reply is awaited
};
