// The deposit sheet: the manual report with its checks and replies, the online payment page, the preset amounts
// and the operator's UPI details with their QR code.
#include "tests/wallet/MoneyLobby.h"
#include "wallet/Depostie.h"

#include <fstream>
#include <sstream>

namespace wallet_test {
namespace {

using test_support::no_connection;
using test_support::status;

// Exercises the deposit sheet and the operator's UPI details in the real lobby, with scripted
// replies in place of the service. Most tests walk a table of cases through one fixture, so stored
// values, sent requests, opened pages and log lines carry over from row to row unless the loop
// resets or counts them. Each row acts through the bound fields and controls, reads the popup, and
// then lets virtual time pass until the popup is gone. Deposit loads the lobby before the test
// body, while UpiDetails leaves that to the test.
class Deposit : public MoneyLobby {
protected:
    void SetUp() override { load(); }
    // The assertion inside ends only this helper, not the calling test; the failure is still
    // recorded.
    void report(const std::string& amount, const std::string& reference)
    {
        type("Depostie.AmountInput", amount);
        type("Depostie.TranstionInput", reference);
        ASSERT_TRUE(tap_on_sheet("Depostie.RequestDeposite", "DepositPanel"));
    }
};

// Each row stores a limit, reports a deposit and checks both the popup and the request. The popup
// is read before any frame has run, so it comes from the sheet's own checks and not from the
// service's reply.
TEST_F(Deposit, ManualReportChecksAmountThenReference)
{
    struct Case {
        const char* what;
        const char* limit; // the stored "Depostielimit", or null for none
        const char* amount;
        const char* reference;
        const char* popup; // shown for 2 seconds
        const char* sent;  // the "amount" sent, or null for no request
    };
    // The rows sit on both sides of each edge: 499 against 500 for the limit, 8 against 9
    // characters for the reference. 16777217 is 2 to the 24th plus 1, the first whole number a
    // float cannot hold; an amount kept as a float would go out as 16777216.
    const Case cases[] = {
        { "below the limit", "500", "499", "123456789", "Depostie Limit 500", nullptr },
        { "at the limit", "500", "500", "123456789", "", "500" },
        { "reference of 8 characters", "500", "500", "12345678", "invalid transaction id", nullptr },
        { "reference of 9 characters beyond ASCII", "500", "500", "१२३४५६७८९", "", "500" },
        { "no stored limit, nothing paid", nullptr, "0", "123456789", "", "0" },
        { "a fraction", "99.5", "99.5", "123456789", "", "99.5" },
        { "fractional limit in the message", "99.5", "99", "123456789", "Depostie Limit 99.5", nullptr },
        { "not a number", "500", "abc", "123456789", "", nullptr },
        { "a negative amount is no deposit", nullptr, "-500", "123456789", "", nullptr },
        { "to the paisa", nullptr, "999999.99", "123456789", "", "999999.99" },
        { "beyond a float's digits", nullptr, "16777217", "123456789", "", "16777217" },
        { "a fraction of a paisa is no amount", nullptr, "99.999", "123456789", "", nullptr },
    };
    // The accepting reply has an empty message, so accepted rows expect an empty popup throughout.
    t.http.set_default("depostierequest.php", ok(R"([{"status":1,"message":""}])"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the removal, a row meant to have no limit would run under the previous row's.
        if (c.limit)
            t.store->set_float("Depostielimit", std::stof(c.limit));
        else
            t.store->remove("Depostielimit");
        // Requests pile up over the rows, so a row is judged by how many it adds: none when
        // refused, exactly one when accepted.
        const std::size_t before = sent("depostierequest.php").size();
        report(c.amount, c.reference);
        EXPECT_EQ(popup(), c.popup);
        auto requests = sent("depostierequest.php");
        if (!c.sent) {
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_EQ(requests.size(), before + 1);
            // Compared as a list of pairs, so the names, the values and their order must all
            // match.
            const std::vector<std::pair<std::string, std::string>> expected { { "verToken", "tok-1" },
                { "amount", c.sent }, { "Trastiposn", c.reference } };
            EXPECT_EQ(form_of(requests.back()), expected);
        }
        // Outlasts the 2 seconds a refusal stays up and gives the queued reply time to arrive, so
        // the next row starts with no popup.
        t.advance(2.1);
        EXPECT_EQ(popup(), "");
        EXPECT_EQ(field("Depostie.AmountInput").text(), c.amount) << "the inputs keep their text";
    }
}

// Covers what the player sees once the reply is in. Only a readable record shows the service's own
// sentence; a failed connection or a missing answer shows the client's text.
TEST_F(Deposit, ManualReportShowsTheServiceSentence)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome outcome;
        const char* popup;
        double seconds; // how long it stays
    };
    // The 500 row carries a body that would read as accepted, yet the unanswered text is expected:
    // the HTTP status outweighs the body. Status 204, an HTML page and an empty array all leave
    // the popup closed.
    const std::vector<Case> cases = {
        { "accepted", ok(R"([{"status":1,"message":"Deposit request sent"}])"), "Deposit request sent", 3 },
        { "refused", ok(R"([{"status":0,"message":"Reference already used"}])"), "Reference already used", 1 },
        { "no connection", no_connection(), not_sent_popup, 3 },
        { "no answer", no_answer(), unanswered_popup, 3 },
        { "status 204", status(204), "", 0 },
        { "status 500", status(500, R"([{"status":1,"message":"x"}])"), unanswered_popup, 3 },
        { "an HTML page", ok("<html>oops</html>"), "", 0 },
        { "empty array", ok("[]"), "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.http.queue("depostierequest.php", c.outcome);
        report("500", "123456789012");
        // One frame pumps the transport, which delivers the reply queued for this row.
        t.frames(1);
        EXPECT_EQ(popup(), c.popup);
        // Checks the display time from both sides. For 3 seconds the popup must still be there
        // after 2.9 and be gone after 3.1; rows with 0 skip the first step, which would otherwise
        // be negative.
        if (c.seconds > 0) {
            t.advance(c.seconds - 0.1);
            EXPECT_EQ(popup(), c.popup);
        }
        t.advance(0.2);
        EXPECT_EQ(popup(), "");
        EXPECT_EQ(Wallet::depositWallet, platform::Amount {}) << "a report changes no balance";
    }
}

TEST_F(Deposit, OnlineDepositOpensThePaymentPageOrSaysWhy)
{
    // The page opens outside the client: the player is told so, and how the balance catches up.
    const char* opened = "The payment page opened in your browser. Once you have paid, tap \"Back to the app\" there: "
                         "your balance refreshes when you come back.";
    struct Case {
        const char* what;
        float limit;
        const char* amount;
        const char* popup; // shown for 3 seconds
        const char* url;   // the page opened, or null
    };
    // An empty field, a text that is no number and an amount below the limit each have their own
    // message. The limit itself is accepted: 499 is refused and 500 opens the page. 250.005 is
    // refused even with a limit of 0, because it has a fraction of a paisa.
    const Case cases[] = {
        { "empty", 500, "", "Please enter a valid amount. Minimum Amount is 500", nullptr },
        { "not a number", 500, "abc", "Invalid amount entered.", nullptr },
        { "negative, even with no limit", 0, "-250", "Invalid amount entered.", nullptr },
        { "below the limit", 500, "499", "Minimum Amount is 500", nullptr },
        { "a fraction", 0, "250.5", opened,
            "https://matka.test/api/getway/index.php?amount=250.5&token=tok%2B1%2F2%3D%263" },
        { "at the limit", 500, "500", opened,
            "https://matka.test/api/getway/index.php?amount=500&token=tok%2B1%2F2%3D%263" },
        { "to the paisa", 500, "999999.99", opened,
            "https://matka.test/api/getway/index.php?amount=999999.99&token=tok%2B1%2F2%3D%263" },
        { "a fraction of a paisa", 0, "250.005", "Invalid amount entered.", nullptr },
    };
    // Each of the four signs means something in a URL and must arrive escaped: + as %2B, / as %2F,
    // = as %3D and & as %26. Unescaped, the & would end the token and begin another parameter.
    t.store->set_string("Token", "tok+1/2=&3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.store->set_float("Depostielimit", c.limit);
        // The recorder keeps earlier pages, so without this a refused row would see the page of
        // the row before it.
        t.system.opened.clear();
        type("Depostie.AmountInputonline", c.amount);
        ASSERT_TRUE(tap_on_sheet("Depostie.OnlineDeposit", "DepositPanel"));
        EXPECT_EQ(popup(), c.popup);
        if (c.url) {
            EXPECT_EQ(t.system.opened, std::vector<std::string> { c.url });
        } else {
            EXPECT_TRUE(t.system.opened.empty());
        }
        t.advance(3.1);
        EXPECT_EQ(popup(), "");
    }
    // Looks for both spellings of the token, as stored and as escaped in the URL.
    EXPECT_FALSE(logged_containing("tok+1")) << "the payment URL is never logged";
    EXPECT_FALSE(logged_containing("tok%2B1"));
}

TEST_F(Deposit, PresetFillsTheOnlineAmountAndIsTheOnlyOneSelected)
{
    t.node("DepositPanel").set_active(true);
    t.node("FundPanel").set_active(true);
    // Two presets in a row show that the second replaces the first: the field must read 1000, and
    // Preset500 must lose its selected colours.
    t.tap("Preset500");
    t.tap("Preset1000");
    EXPECT_EQ(field("Depostie.AmountInputonline").text(), "1000");
    EXPECT_TRUE(t.logged("Setting input to: 1000"));
    // The names do not match the shades: white is a light grey and black a violet. A selected
    // button has the violet behind light text, and the others have the two swapped.
    const platform::Color white { 0.898f, 0.906f, 0.922f, 1 };
    const platform::Color black { 0.486f, 0.227f, 0.929f, 1 };
    for (platform::Node* button : t.app.screen().find<Depostie>()->Btns) {
        SCOPED_TRACE(button->name());
        const bool selected = button->name() == "Preset1000";
        EXPECT_EQ(button->style.background, selected ? black : white);
        EXPECT_EQ(button->text_labels().front()->color, selected ? white : black);
    }
}

// Read in binary so that no byte of the PNG is translated. A file that cannot be opened gives an
// empty string and no error here.
std::string picture_bytes()
{
    std::ifstream in(std::string(MATKA_SOURCE_DIR) + "/tests/frame/pictures/red.png", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Has no SetUp that loads the lobby: the UPI details are requested during the load, so each test
// must queue its replies first.
class UpiDetails : public MoneyLobby { };

TEST_F(UpiDetails, EntriesIdAndQrCodeOfTheFirstRecord)
{
    t.http.queue("GetUpi.php",
        ok(R"([{"name":"pay@okbank","image":"qr/1.png"},{"name":"two@upi","image":"qr/2.png"},{"name":"three@upi","image":"qr/3.png"}])"));
    // Only the first record's picture gets a reply, and the test expects exactly one request for
    // it.
    t.http.queue("1.png", ok(picture_bytes()));
    load();
    auto gets = sent("1.png");
    ASSERT_EQ(gets.size(), 1U);
    // The relative path qr/1.png is joined to the site's root, not to the /api/ folder the other
    // requests use.
    EXPECT_EQ(gets[0].url, "https://matka.test/qr/1.png");
    EXPECT_EQ(gets[0].method, platform::net::Method::get);
    EXPECT_TRUE(sent("GetUpi.php").at(0).form.empty()) << "no token is sent";
    EXPECT_EQ(field("GetUpiQr.upicopy").text(), "pay@okbank");
    ASSERT_TRUE(field("GetUpiQr.Banner").picture());
    EXPECT_EQ(field("GetUpiQr.Banner").picture()->source, "https://matka.test/qr/1.png");
    EXPECT_TRUE(t.logged("https://matka.test/qr/1.pngUrl"));
    auto& rows = field("GetUpiQr.container").children();
    // Stops here on a wrong count, since the loop below relies on one row per record.
    ASSERT_EQ(rows.size(), 3U);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Rows stand 100 units apart, at 0, 100 and 200. The first label counts from 1 and the
        // second holds the index from 0, so the last row reads "UPI 3" and "2".
        EXPECT_EQ(rows[k]->position.x, 100.0f * static_cast<float>(k));
        EXPECT_EQ(rows[k]->text_labels().at(0)->text(), "UPI " + std::to_string(k + 1));
        EXPECT_EQ(rows[k]->text_labels().at(1)->text(), std::to_string(k));
    }

    // The copy button sits on a closed sheet and would refuse the tap until both panels are
    // active.
    t.node("DepositPanel").set_active(true);
    t.node("FundPanel").set_active(true);
    ASSERT_TRUE(tap("GetUpiQr.CopyText"));
    EXPECT_EQ(t.system.clipboard, "pay@okbank");
    EXPECT_TRUE(t.logged("Text copied to clipboard: pay@okbank"));
}

TEST_F(UpiDetails, BadRepliesAndPicturesShowNothing)
{
    struct Case {
        const char* what;
        platform::net::HttpOutcome reply;
        platform::net::HttpOutcome picture;
        const char* error; // logged at error level, or ""
        std::size_t entries;
        const char* upi;
    };
    // The first three rows yield no record, so the list and the id stay empty. In the last two
    // only the picture fails: the entry and its id still appear, and the banner alone stays blank.
    const std::vector<Case> cases = {
        { "empty array", ok("[]"), ok(""), "", 0, "" },
        { "an object, not an array", ok(R"({"name":"x"})"), ok(""), "Invalid response format or empty response", 0,
            "" },
        { "no connection", no_connection(), ok(""), "", 0, "" },
        { "picture not fetched", ok(R"([{"name":"pay@okbank","image":"qr/1.png"}])"),
            no_connection("Connection refused"), "Connection refused", 1, "pay@okbank" },
        { "picture that is no picture", ok(R"([{"name":"pay@okbank","image":"qr/1.png"}])"), ok("<html>"),
            "The picture at https://matka.test/qr/1.png cannot be read", 1, "pay@okbank" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.http.queue("GetUpi.php", c.reply);
        // Queued only where a record leads to a fetch; in the other rows the reply would stay in
        // the queue and could answer a later row's request.
        if (c.entries > 0)
            t.http.queue("1.png", c.picture);
        // Cleared before the load, so the error found below was logged by this row.
        t.log.lines.clear();
        // Loading the lobby again asks for the UPI details anew, which takes the reply queued
        // above.
        load();
        EXPECT_EQ(field("GetUpiQr.container").children().size(), c.entries);
        EXPECT_EQ(field("GetUpiQr.upicopy").text(), c.upi);
        EXPECT_FALSE(field("GetUpiQr.Banner").picture());
        if (*c.error) {
            EXPECT_TRUE(t.logged(c.error));
        }
    }
}

}
}
