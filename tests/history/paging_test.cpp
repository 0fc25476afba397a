// The paging of the three paged histories: the form, the page indicator, the forward and back controls at the
// ends, the empty list and what a failed page leaves.
#include "history/DepositeHistory.h"
#include "history/MyBirdsHistory.h"
#include "history/Withdrawlarecords.h"
#include "tests/history/HistoryFixture.h"

namespace {

using test_support::ok;

// One paged list as the tests drive it.
struct List {
    const char* part; // where it sits on the fixture screen
    const char* endpoint;
    const char* rows_key; // the key of its records in the reply
    const char* container;
};

// Runs the same checks over all three histories by describing each as a List, so a new paged
// history needs an entry in lists and, if its record type is new, a branch in call().
class Paging : public history_test::Histories {
protected:
    // A reply of one page holding one record, with the given number of pages; "" leaves pagination out.
    static std::string page(const List& list, const std::string& pages, int status = 1)
    {
        // The status belongs to the record, not to the reply; passing 0 makes a page that counts
        // as having nothing to show.
        std::string reply = std::string(R"({")") + list.rows_key + R"(": [{"status": )" + std::to_string(status) + "}]";
        // current_page stays 1 whatever was asked for, so an indicator such as "2/3" takes its
        // first number from the controller's own count and only the total from the reply.
        if (!pages.empty())
            reply += R"(, "pagination": {"current_page": 1, "total_pages": )" + pages + R"(, "total_records": 30})";
        return reply + "}";
    }
    void answer(const List& list, const std::string& body) { client.http.queue(list.endpoint, ok(body)); }

    // Runs one operation of the list's controller, then lets the reply arrive.
    void run(const List& list, const std::string& operation)
    {
        platform::Controller* controller = nullptr;
        // The controller is found by the name of its node, since deposits and withdrawals are
        // driven through the same base type and that type could not tell them apart.
        for (auto& c : client.app.screen().controllers()) {
            if (c->node().name() == list.part)
                controller = c.get();
        }
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_NE(controller, nullptr);
        if (operation == "GetMarketId") {
            call(controller, [](auto& l) { l.GetMarketId(); });
        } else if (operation == "NextPage") {
            call(controller, [](auto& l) { l.NextPage(); });
        } else {
            // Any operation name other than the two above ends up here, so a misspelt one steps
            // back.
            call(controller, [](auto& l) { l.BackPage(); });
        }
        client.frames(2);
    }
    // Deposits and withdrawals share one instantiation of PagedHistory and bets use another. The
    // two have no type in common that offers the paging methods, so the operation comes as a
    // generic lambda. A controller of neither type is silently left alone.
    template<class F>
    static void call(platform::Controller* controller, F f)
    {
        if (auto* deposits = dynamic_cast<PagedHistory<DepositeResponse>*>(controller))
            f(*deposits);
        else if (auto* bets = dynamic_cast<PagedHistory<MarketdataResponse>*>(controller))
            f(*bets);
    }
    std::string indicator(const List& list) { return in(list.part, "ShowPage").text(); }
};

// The order matters: tests use lists[1] for the withdrawals.
const List lists[] = {
    { "Deposits", "depostiehis.php", "Depositehistory", "DespositeConatiner" },
    { "Withdrawals", "withdrawlhis.php", "Depositehistory", "WithdrawlsConatiner" },
    { "Bets", "mybirds.php", "MarketdataHistroy", "MyBirdConatiner" },
};

TEST_F(Paging, StepsForwardAndBackWithinThePages)
{
    for (const List& list : lists) {
        SCOPED_TRACE(list.part);
        // The withdrawals ask for their first page during set-up, so load() is given a reply for
        // that request.
        load(page(lists[1], "1"));
        // Counts what set-up already sent, one request for the withdrawals and none for the
        // others, so those pages can be cut off before the comparison.
        const std::size_t before = client.http.requests_to(list.endpoint).size();
        answer(list, page(list, "3"));
        run(list, "GetMarketId");
        EXPECT_EQ(indicator(list), "1/3");
        run(list, "BackPage"); // on page 1: nothing is sent

        answer(list, page(list, "3"));
        run(list, "NextPage");
        EXPECT_EQ(indicator(list), "2/3");
        answer(list, page(list, "3"));
        run(list, "NextPage");
        EXPECT_EQ(indicator(list), "3/3");
        run(list, "NextPage"); // on the last page: nothing is sent
        answer(list, page(list, "3"));
        run(list, "BackPage");
        EXPECT_EQ(indicator(list), "2/3");

        std::vector<std::string> pages = pages_sent(list.endpoint);
        pages.erase(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(before));
        // Five steps and one opening leave four requests: the step back from page 1 and the step
        // forward from page 3 send nothing.
        EXPECT_EQ(pages, (std::vector<std::string> { "1", "2", "3", "2" }));
        const auto last = client.http.requests_to(list.endpoint).back();
        EXPECT_EQ(last.url, std::string("https://matka.test/api/") + list.endpoint);
        EXPECT_EQ(last.field_names(), (std::vector<std::string> { "verToken", "page" }));
        EXPECT_EQ(last.field("verToken"), "tok-1");
        EXPECT_TRUE(client.http.all_released());
    }
}

// The total comes from the latest reply and counts as 0 when pagination is missing. NextPage sends
// only while the page is below the total: 1 of 2 goes on, while 1 of 1 and 1 of 0 stay put.
TEST_F(Paging, IndicatorFollowsEveryReply)
{
    struct Case {
        const char* name;
        const char* pages; // "" for a reply without pagination
        const char* shown;
        bool next_sends;
    };
    const Case cases[] = {
        { "one page", "1", "1/1", false },
        { "no pagination", "", "1/0", false },
        { "zero pages", "0", "1/0", false },
        { "two pages", "2", "1/2", true },
    };
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.part) + ": " + c.name);
            load();
            answer(list, page(list, c.pages));
            run(list, "GetMarketId");
            EXPECT_EQ(indicator(list), c.shown);
            const std::size_t sent = client.http.requests_to(list.endpoint).size();
            // A reply is queued only if a request is expected; otherwise it would stay in the
            // queue for the next case to pick up.
            if (c.next_sends)
                answer(list, page(list, c.pages));
            run(list, "NextPage");
            EXPECT_EQ(client.http.requests_to(list.endpoint).size(), sent + (c.next_sends ? 1 : 0));
        }
    }
}

TEST_F(Paging, WithdrawalsLoadTheirFirstPageAtSetUp)
{
    // Four pages are used so that "1/4" can only have come from this reply.
    load(page(lists[1], "4"));
    EXPECT_EQ(pages_sent("withdrawlhis.php"), (std::vector<std::string> { "1" }));
    EXPECT_EQ(indicator(lists[1]), "1/4");
    EXPECT_EQ(in("Withdrawals", "WithdrawlsConatiner").children().size(), 1U);
    // The other lists wait until they are opened, showing nothing yet.
    EXPECT_TRUE(client.http.requests_to("depostiehis.php").empty());
    EXPECT_TRUE(client.http.requests_to("mybirds.php").empty());
}

TEST_F(Paging, NothingToShowEmptiesTheListWithANotice)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; the list
        // is passed in since the key of the records differs.
        std::string (*reply)(const List&);
    };
    const Case cases[] = {
        { "empty array",
            [](const List& l) {
                return std::string(R"({")") + l.rows_key + R"(": [], "pagination": {"total_pages": 1}})";
            } },
        { "no array", [](const List&) { return std::string(R"({"pagination": {"total_pages": 1}})"); } },
        { "first record not 1", [](const List& l) { return page(l, "1", 0); } },
    };
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.part) + ": " + c.name);
            load();
            // Two pages are announced so that NextPage has somewhere to go and really sends the
            // request that brings the empty reply.
            answer(list, page(list, "2"));
            run(list, "GetMarketId");
            ASSERT_EQ(in(list.part, list.container).children().size(), 1U);
            answer(list, c.reply(list));
            run(list, "NextPage");
            EXPECT_TRUE(in(list.part, list.container).children().empty());
            EXPECT_TRUE(in(list.part, "SHowErrorImage").active());
            EXPECT_EQ(in(list.part, "SHowError").text(), "Data not Found");
            // A page with data later leaves the notice up; only opening the list hides it.
            answer(list, page(list, "2"));
            // The empty reply cut the total to 1, but the controller is on page 2, so stepping
            // back is still allowed.
            run(list, "BackPage");
            EXPECT_EQ(in(list.part, list.container).children().size(), 1U);
            EXPECT_TRUE(in(list.part, "SHowErrorImage").active());
            answer(list, page(list, "2"));
            run(list, "GetMarketId");
            EXPECT_FALSE(in(list.part, "SHowErrorImage").active());
        }
    }
}

TEST_F(Paging, AFailedPageKeepsWhatIsShownAndItsNumber)
{
    struct Case {
        const char* name;
        platform::net::HttpOutcome outcome;
    };
    const Case cases[] = {
        { "no connection", test_support::no_connection() },
        { "server error", test_support::status(500, "oops") },
        { "no content", test_support::status(204, "") },
        { "not JSON", ok("<html>maintenance</html>") },
        { "rows not an array",
            ok(R"({"Depositehistory": 5, "MarketdataHistroy": 5, "pagination": {"total_pages": 9}})") },
    };
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.part) + ": " + c.name);
            load();
            answer(list, page(list, "3"));
            run(list, "GetMarketId");
            client.http.queue(list.endpoint, c.outcome);
            run(list, "NextPage");
            EXPECT_EQ(indicator(list), "1/3");
            EXPECT_EQ(in(list.part, list.container).children().size(), 1U);
            EXPECT_FALSE(in(list.part, "SHowErrorImage").active());
            // The page shown is still page 1: reopening asks for it, and the next step for page 2, none skipped.
            answer(list, page(list, "3"));
            run(list, "GetMarketId");
            EXPECT_EQ(pages_sent(list.endpoint).back(), "1");
            EXPECT_EQ(indicator(list), "1/3");
            answer(list, page(list, "3"));
            run(list, "NextPage");
            EXPECT_EQ(pages_sent(list.endpoint).back(), "2");
            EXPECT_EQ(indicator(list), "2/3");
        }
    }
}

}

namespace {

class PagingRace : public history_test::Histories { };

// Two page changes in quick succession send two requests, for the two pages stepped to. Only the reply to the page
// asked for last is shown, whichever order the replies come in, and the rows are always those of the page whose
// number the indicator shows.
TEST_F(PagingRace, OnlyThePageAskedForLastIsShownUnderItsNumber)
{
    struct Case {
        const char* order;
        int page_2_frames; // page 2's reply, against page 3's after 2 frames
    };
    const Case cases[] = { { "page 2 comes last", 4 }, { "page 2 comes first", 1 } };
    auto bets_page = [](const char* number) {
        return test_support::ok(std::string(R"({"MarketdataHistroy": [{"status": 1, "numberstring": "page )") + number
            + R"("}], "pagination": {"total_pages": 5}})");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        load();
        client.http.queue("mybirds.php", bets_page("1"));
        auto* bets = client.app.screen().find<MyBirdsHistory>();
        bets->GetMarketId();
        client.frames(2);
        client.http.queue("mybirds.php", bets_page("2"), test_support::after_frames(c.page_2_frames));
        client.http.queue("mybirds.php", bets_page("3"), test_support::after_frames(2));
        bets->NextPage();
        bets->NextPage();
        for (int frame = 0; frame < 5; ++frame) {
            client.frames(1);
            const std::string shown = in("Bets", "ShowPage").text();
            EXPECT_EQ(rows_of("Bets", "MyBirdConatiner").at(0).at(0), "page " + shown.substr(0, shown.find('/')))
                << "frame " << frame;
        }
        const std::vector<std::string> pages = pages_sent("mybirds.php");
        EXPECT_EQ(std::vector<std::string>(pages.end() - 3, pages.end()), (std::vector<std::string> { "1", "2", "3" }));
        EXPECT_EQ(rows_of("Bets", "MyBirdConatiner"),
            (std::vector<std::vector<std::string>> { { "page 3", "  (Close)", "", "0", "-0" } }));
        EXPECT_EQ(in("Bets", "ShowPage").text(), "3/5");
        EXPECT_TRUE(client.http.all_released());
    }
}

}
