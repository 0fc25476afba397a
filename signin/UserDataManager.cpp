// The lobby's home: labels, balance refresh, popup and contact links.
#include "signin/UserDataManager.h"

#include "platform/app/Application.h"
#include "platform/json/Record.h"
#include "platform/log/Log.h"
#include "platform/net/Http.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/SystemServices.h"
#include "service/Decode.h"
#include "service/Extras.h"
#include "service/Service.h"
#include "service/walletdataApi.h"
#include "signin/Login.h"
#include "wallet/BalanceAge.h"
#include "wallet/Wallet.h"

#include <algorithm>
#include <cstdio>

// Fills the lobby's labels from Wallet and the preference store, and refreshes Wallet from the
// service once the screen is set up. A good reply updates the balances and redraws; a failed one
// leaves them as they were, and a refused one also sends the player to the sign-in screen. The
// popup runs as a routine that hides itself after a delay, and the contact operations build their
// links from the stored profile.
MATKA_CONTROLLER(UserDataManager);

void UserDataManager::describe(platform::Describe<UserDataManager>& d)
{
    d.field("ErrorPanel", &UserDataManager::ErrorPanel);
    d.field("ErrorText", &UserDataManager::ErrorText);
    d.field("HomeMainWallet", &UserDataManager::HomeMainWallet);
    d.field("HomeLiveWallet", &UserDataManager::HomeLiveWallet);
    d.field("HomeUnclearWallet", &UserDataManager::HomeUnclearWallet);
    d.field("TranUnclearWallet", &UserDataManager::TranUnclearWallet);
    d.field("SildUserName", &UserDataManager::SildUserName);
    d.field("SildUseMobile", &UserDataManager::SildUseMobile);
    d.field("MainWalletaddfundsPanel1", &UserDataManager::MainWalletaddfundsPanel1);
    d.field("withdrawal_rules", &UserDataManager::withdrawal_rules);
    d.field("MainWalletaddfundsPanel", &UserDataManager::MainWalletaddfundsPanel);
    d.field("WinWalletaddfundsPanel", &UserDataManager::WinWalletaddfundsPanel);
    d.field("whatapp", &UserDataManager::whatapp);
    d.field("adminmobile", &UserDataManager::adminmobile);
    d.field("BalanceAsOf", &UserDataManager::BalanceAsOf, platform::Need::optional);
    d.op("errorHide", &UserDataManager::errorHide);
    d.op("OpenWhatsapp", &UserDataManager::OpenWhatsapp);
    d.op("CallAdmin", &UserDataManager::CallAdmin);
    d.op("OpenTelegram", &UserDataManager::OpenTelegram);
    d.op("UserDataUpdateView", &UserDataManager::UserDataUpdateView);
}

UserDataManager::~UserDataManager()
{
    // A duplicate that loaded() turned away never became Instance, so its destruction must not
    // clear the pointer to the one in use.
    if (Instance == this)
        Instance = nullptr;
}

void UserDataManager::loaded()
{
    // The first living instance stays and a later one removes itself. An Instance that is no
    // longer alive does not count, and the new one takes its place.
    if (Instance && Instance != this && Instance->alive()) {
        destroy_with_node();
        return;
    }
    Instance = this;
}

void UserDataManager::set_up()
{
    // MarketLoad redraws only after a reply with status 1, so this delayed call is what fills the
    // labels from stored values when the refresh fails.
    call_later(1, [this] { UserDataUpdateView(); });
    start(MarketLoad());
}

void UserDataManager::show_message(const std::string& message, int delay)
{
    start(ActiveMessage(message, delay));
}

// The text is taken by value because the routine goes on after show_message has returned, when a
// reference to the caller's string could dangle.
platform::Routine UserDataManager::ActiveMessage(std::string texts, int delay)
{
    ErrorPanel->set_active(true);
    ErrorText->set_text(texts);
    // Each message takes the next number. If message 1 is still waiting when message 2 appears,
    // the count is 2 when the first timer ends; 1 differs from 2, so it leaves the popup to the
    // second.
    const std::uint64_t mine = ++m_messages_shown;
    co_await platform::wait_seconds(delay);
    // A later message owns the popup now; its own timer hides it.
    if (mine != m_messages_shown)
        co_return;
    ErrorPanel->set_active(false);
    ErrorText->set_text("");
}

// Only copies what Wallet and the store hold now, without asking the service, so call it after
// changing either. The same balance goes to several labels, some with the rupee sign and some
// without.
void UserDataManager::UserDataUpdateView()
{
    auto& store = platform::store();
    MainWalletaddfundsPanel->set_text("₹" + Wallet::depositWallet.text());
    MainWalletaddfundsPanel1->set_text(Wallet::winWallet.text());
    HomeMainWallet->set_text(Wallet::depositWallet.text());
    HomeLiveWallet->set_text(Wallet::winWallet.text());
    WinWalletaddfundsPanel->set_text("₹" + Wallet::winWallet.text());
    HomeUnclearWallet->set_text(Wallet::UnclearWallet.text());
    TranUnclearWallet->set_text(Wallet::UnclearWallet.text());
    SildUserName->set_text(store.get_string("UserName"));
    SildUseMobile->set_text(store.get_string("mobile"));
    withdrawal_rules->set_text("Withdrawls time is " + store.get_string("withdrawal_rules"));
    whatapp->set_text(store.get_string("whatapp"));
    adminmobile->set_text(store.get_string("adminmobile"));
}

void UserDataManager::errorHide()
{
    ErrorPanel->set_active(false);
    ErrorText->set_text("");
}

platform::Routine UserDataManager::MarketLoad()
{
    auto request = service::post("livewalletdata.php", { { "verToken", service::stored_token() } });
    auto reply = co_await request;
    // A failed request, another HTTP status and a body that cannot be decoded all end the same
    // way: Wallet keeps its old amounts and the player stays in the lobby.
    if (!reply.succeeded || reply.status != 200) {
        balance_refresh_failed();
        co_return;
    }
    platform::log::info(reply.body);
    auto record = service::decode_first<walletdataApi>(reply.body);
    if (!record) {
        balance_refresh_failed();
        co_return;
    }
    if (record->status == 1) {
        // The amounts must be in place before UserDataUpdateView, which reads them back from
        // Wallet.
        Wallet::depositWallet = record->wallet;
        Wallet::winWallet = record->WinAmount;
        Wallet::UnclearWallet = record->UnclearWallet;
        wallet::balances_confirmed();
        UserDataUpdateView();
    } else {
        balance_refresh_failed();
        // Without this the sign-in screen would validate the same token into the lobby again, every 2 seconds.
        Login::refused_refresh = record->message.empty() ? "Token is invalid. Please log in again." : record->message;
        screen().request_switch("Login");
    }
}

void UserDataManager::confirm_balances()
{
    m_refresh_failed = false;
    show_balance_age();
}

void UserDataManager::fail_balance_refresh()
{
    m_refresh_failed = true;
    show_balance_age();
}

void UserDataManager::show_balance_age()
{
    // This label is described as optional, so a layout may lack it and the pointer stays null.
    if (!BalanceAsOf)
        return;
    // Both are needed: with the balance_age extra off, the label stays hidden even after a failed
    // refresh.
    const bool stale = m_refresh_failed && service::extras.balance_age;
    BalanceAsOf->set_active(stale);
    if (!stale) {
        BalanceAsOf->set_text("");
        return;
    }
    // Only a lobby loaded without a way in (the script driver's "load") has balances the service never sent.
    const std::optional<platform::LocalTime> confirmed = wallet::balances_confirmed_at();
    if (!confirmed) {
        BalanceAsOf->set_text("Not refreshed");
        return;
    }
    // Subtracting the midnight before leaves the time since midnight, which hh_mm_ss splits:
    // 14:07:30 gives 14 hours and 7 minutes, shown as "14:07".
    const auto time_of_day = std::chrono::hh_mm_ss(*confirmed - std::chrono::floor<std::chrono::days>(*confirmed));
    char as_of[8];
    std::snprintf(as_of, sizeof as_of, "%02d:%02d", static_cast<int>(time_of_day.hours().count()),
        static_cast<int>(time_of_day.minutes().count()));
    BalanceAsOf->set_text(std::string("Not refreshed · as of ") + as_of);
}

// The public link services of the two apps. What the service stored goes into the link's path escaped, so it
// cannot turn the link into another one.
static constexpr const char* whatsapp_link = "https://wa.me/";
static constexpr const char* telegram_link = "https://t.me/";

// Escapes what could end the path or start a query; a plus, as in an international number, stays as typed.
static std::string link_path(std::string_view text)
{
    // Characters are escaped one at a time so that a plus can pass by url_escape unchanged.
    std::string path;
    for (char c : text)
        path += c == '+' ? std::string(1, c) : platform::net::url_escape(std::string_view(&c, 1));
    return path;
}

void UserDataManager::OpenWhatsapp()
{
    // Read from the store rather than from the label, so the link does not depend on the labels
    // having been filled.
    std::string number = platform::store().get_string("whatapp");
    if (number.empty()) {
        platform::log::warning("WhatsApp number is not available");
        return;
    }
    platform::system_services().open_url(whatsapp_link + link_path(number));
}

void UserDataManager::CallAdmin()
{
    std::string number = platform::store().get_string("adminmobile");
    if (number.empty()) {
        platform::log::warning("Admin mobile number is not available");
        return;
    }
    platform::system_services().open_url("tel:" + link_path(number));
}

void UserDataManager::OpenTelegram()
{
    std::string telegram = platform::store().get_string("telegram");
    // Must come before the checks below: front() is undefined on an empty string, and all_of is
    // true for one.
    if (telegram.empty()) {
        platform::log::warning("Telegram info is not available");
        return;
    }
    // Three forms are accepted. "@matka" loses its sign and becomes "matka"; "9876543210" is taken
    // as a number without a country code and becomes "+919876543210"; anything else, such as a
    // plain name or a number that already has its plus, is used as stored.
    bool all_digits = std::all_of(telegram.begin(), telegram.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (telegram.front() == '@')
        platform::system_services().open_url(telegram_link + link_path(telegram.substr(1)));
    else if (all_digits)
        platform::system_services().open_url(telegram_link + link_path("+91" + telegram));
    else
        platform::system_services().open_url(telegram_link + link_path(telegram));
}
