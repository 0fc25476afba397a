// The endpoint table: each endpoint's name, method, the form fields it takes (no others), the shape of its
// reply (so that a refusal comes in the shape the client decodes) and its handler.
#pragma once

#include "refservice/Accounts.h"
#include "refservice/Context.h"
#include "refservice/Form.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace refservice {

enum class ReplyShape {
    array,           // a JSON array of records; a refusal is [{"status":0,"message":...}]
    deposit_history, // {"Depositehistory":[...],"pagination":{...}}
    bet_history,     // {"MarketdataHistroy":[...],"pagination":{...}}
    chart,           // {"data":[...]}; a refusal carries no "data"
};

enum class Method { get, post };

using Handler = Json (*)(Context&, const Form&);

struct Endpoint {
    std::string name;
    Method method;
    std::vector<std::string> fields;
    ReplyShape shape;
    Handler handler;
};

const std::vector<Endpoint>& endpoints();

// The refusal in an endpoint's reply shape.
Json refusal(ReplyShape shape, const std::string& message);

// Signing in and the account.
Json validatetoken(Context&, const Form&);
Json loginpass(Context&, const Form&);
Json register_otp(Context&, const Form&);
Json registerotp(Context&, const Form&);
Json registerpass(Context&, const Form&);
Json forgetmobile(Context&, const Form&);
Json forgetotp(Context&, const Form&);
Json playasguestlogin(Context&, const Form&);
Json passwrodch(Context&, const Form&);
Json livewalletdata(Context&, const Form&);
Json livewallet(Context&, const Form&);

// Markets and bets.
Json market(Context&, const Form&);
Json getpanna(Context&, const Form&);
Json betplace(Context&, const Form&);
Json calendar(Context&, const Form&);

// Money.
Json depostierequest(Context&, const Form&);
Json GetUpi(Context&, const Form&);
Json withrequest(Context&, const Form&);
Json changebank(Context&, const Form&);
Json changeupid(Context&, const Form&);
Json transferequest(Context&, const Form&);

// Histories.
Json depostiehis(Context&, const Form&);
Json withdrawlhis(Context&, const Form&);
Json mybirds(Context&, const Form&);
Json UnclearHistroy(Context&, const Form&);

} // namespace refservice
