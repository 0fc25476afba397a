// The operator's command line: results, decisions on requests, unclear-wallet credits, markets, UPI records
// and the ledger audit. Each returns the text it prints; a refused command throws Refusal with the reason.
#pragma once

#include "refservice/Context.h"

#include <cstdint>
#include <string>

namespace refservice::operator_commands {

std::string markets(Context& context);
std::string add_market(Context& context, const std::string& name, const std::string& open, const std::string& close);
// `draw` is "open" or "close"; `date` is YYYY-MM-DD, empty for today.
std::string declare_result(
    Context& context, std::int64_t market, const std::string& draw, int pana, const std::string& date);
std::string pending(Context& context);
// What the operator decides about a pending deposit or withdrawal.
enum class Verdict { approve, reject };
std::string decide_deposit(Context& context, std::int64_t deposit, Verdict verdict);
std::string decide_withdrawal(Context& context, std::int64_t withdrawal, Verdict verdict);
std::string credit_unclear(Context& context, const std::string& mobile, std::int64_t market, const std::string& amount,
    int panna, std::int64_t number, const std::string& draw);
std::string add_upi(Context& context, const std::string& upi_id, const std::string& payee);

struct AuditOutcome {
    bool consistent = false;
    std::string text;
};
AuditOutcome audit(Context& context);

} // namespace refservice::operator_commands
