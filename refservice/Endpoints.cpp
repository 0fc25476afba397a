// The endpoint table and the refusal shapes.
#include "refservice/Endpoints.h"

namespace refservice {

// The table is built on the first call and the same object is returned from then on, so references
// into it stay valid while the program runs. Initialising a function-local static is thread-safe,
// so concurrent first calls need no lock.
const std::vector<Endpoint>& endpoints()
{
    using enum Method;
    using enum ReplyShape;
    // Rows follow the member order of Endpoint: name, method, fields, shape, handler. The using
    // enum lines let post or array stand unqualified. Field names are matched exactly by
    // Form::only, case included, so the differing spellings (verToken, tokenver, Token) must stay
    // as they are.
    static const std::vector<Endpoint> table = {
        { "validatetoken.php", post, { "token" }, array, validatetoken },
        { "loginpass.php", post, { "tokenver", "password" }, array, loginpass },
        { "register.php", post, { "usermobile", "promocode", "password" }, array, register_otp },
        { "registerotp.php", post, { "otpver", "tokenver" }, array, registerotp },
        { "registerpass.php", post, { "mobile", "password", "promocode" }, array, registerpass },
        { "forgetmobile.php", post, { "Forgetmobile" }, array, forgetmobile },
        { "forgetotp.php", post, { "Forgetmobile", "Forgetotp", "newpassword" }, array, forgetotp },
        { "playasguestlogin.php", get, {}, array, playasguestlogin },
        { "livewalletdata.php", post, { "verToken" }, array, livewalletdata },
        { "passwrodch.php", post, { "verToken", "oldPass", "NewPass" }, array, passwrodch },
        { "market.php", post, {}, array, market },
        { "betplace.php", post, { "verToken", "SelectBtn", "market", "amount", "panna", "opneclose" }, array,
            betplace },
        { "getpanna.php", post, { "Token" }, array, getpanna },
        { "livewallet.php", post, { "verToken" }, array, livewallet },
        { "depostierequest.php", post, { "verToken", "amount", "Trastiposn" }, array, depostierequest },
        { "GetUpi.php", post, {}, array, GetUpi },
        { "withrequest.php", post, { "verToken", "WithAMount", "type" }, array, withrequest },
        { "changebank.php", post, { "verToken", "AccountNumber", "IFSCCode", "BankHolder", "BankName" }, array,
            changebank },
        { "changeupid.php", post, { "verToken", "Upiholeder", "UPiId" }, array, changeupid },
        { "transferequest.php", post, { "verToken", "amount" }, array, transferequest },
        { "depostiehis.php", post, { "verToken", "page" }, deposit_history, depostiehis },
        { "withdrawlhis.php", post, { "verToken", "page" }, deposit_history, withdrawlhis },
        { "mybirds.php", post, { "verToken", "page" }, bet_history, mybirds },
        { "UnclearHistroy.php", post, { "verToken", "market" }, array, UnclearHistroy },
        { "calendar.php", post, { "verToken", "calendar" }, chart, calendar },
    };
    return table;
}

// Builds one status 0 record and wraps it to suit the shape. For deposit_history the result is
// {"Depositehistory":[{"status":0,"message":...}],"pagination":{...}}, so the message sits in the
// list where a history row would be.
Json refusal(ReplyShape shape, const std::string& message)
{
    Json record;
    record["status"] = 0;
    record["message"] = message;
    // Only the two history shapes use this; its zeros keep the pagination object present even when
    // there is nothing to page through.
    const Json pagination = { { "current_page", 0 }, { "total_pages", 0 }, { "total_records", 0 } };
    switch (shape) {
    case ReplyShape::array:
        return Json::array({ record });
    case ReplyShape::deposit_history:
        return Json { { "Depositehistory", Json::array({ record }) }, { "pagination", pagination } };
    case ReplyShape::bet_history:
        return Json { { "MarketdataHistroy", Json::array({ record }) }, { "pagination", pagination } };
    // A chart refusal is the bare record, with no array around it, so it leaves the switch for the
    // final return.
    case ReplyShape::chart:
        break;
    }
    return record;
}

} // namespace refservice
