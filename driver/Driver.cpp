// The script commands.
#include "driver/Driver.h"

#include "driver/NodeDump.h"
#include "platform/app/ClassValues.h"
#include "platform/json/Record.h"
#include "platform/store/PreferenceStore.h"
#include "platform/sys/NumberText.h"
#include "service/Secrets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>

namespace driver {

using platform::Node;
using platform::NodeKind;

// Carriage returns go too, since getline removes only the line feed and a script with CRLF line
// ends would otherwise leave one on its last word. The result is a view into the caller's text and
// must not outlive it.
static std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Splits off the first word.
static std::string_view next_word(std::string_view& rest)
{
    rest = trim(rest);
    auto end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    // When no blank follows, end is npos, and substr(npos) would throw, so the rest becomes empty
    // instead. With "type  Name abc" the word is "type" and the rest is "Name abc", already
    // trimmed for the next call.
    rest = end == std::string_view::npos ? std::string_view {} : trim(rest.substr(end));
    return word;
}

// Bare text is taken as it stands after trimming; text that begins with a quote must be one
// complete JSON string, which is how a script writes outer spaces or escapes. A missing argument
// gives an empty string, not a failure, so "set NODE" empties the field. Null means a malformed
// quoted string, including one with words after its closing quote.
std::optional<std::string> parse_text_argument(std::string_view rest)
{
    rest = trim(rest);
    if (rest.empty() || rest.front() != '"')
        return std::string(rest);
    try {
        auto value = nlohmann::json::parse(rest);
        if (value.is_string())
            return value.get<std::string>();
    } catch (const nlohmann::json::exception&) { }
    return std::nullopt;
}

std::optional<platform::LocalTime> parse_clock_argument(std::string_view text)
{
    int y, mo, d, h, mi, s;
    char tail;
    std::string copy(trim(text));
    // The seventh conversion is there to catch leftovers: "2024-05-01 10:00:00" fills six fields,
    // while the same text followed by "x" fills seven and is refused, as is a shorter one.
    if (std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    using namespace std::chrono;
    year_month_day date { year(y), month(unsigned(mo)), day(unsigned(d)) };
    // sscanf checks only the form, so a day the month lacks, such as February 30, is caught by
    // date.ok(). A leap second (60) is refused.
    if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    // The fields are added up as local time with no zone applied: 1970-01-02 01:00:00 becomes 25
    // hours after the local epoch.
    return platform::LocalTime(local_days(date).time_since_epoch() + hours(h) + minutes(mi) + seconds(s));
}

static std::optional<double> parse_number(std::string_view text)
{
    return platform::parse_double(text);
}

// A whole number that fits the store's 32-bit integers; anything else is refused rather than cut down.
static std::optional<std::int32_t> parse_int32(std::string_view text)
{
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 with ptr short
    // of the end; the second test refuses it. "3000000000" sets ec because it is out of range.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

Driver::Driver(platform::Application& app, FrameRunner& runner, Output& out, const Secrets& secrets)
    : m_app(app), m_runner(runner), m_out(out), m_secrets(secrets)
{ }

// Runs lines until the script ends or the screen asks to quit. Asking ended() before getline keeps
// a line from being read after a quit. A script that simply runs out also reports "quit", and
// m_quit_reported, shared with ended(), keeps that line from appearing twice.
void Driver::run(std::istream& script)
{
    std::string line;
    while (!ended() && std::getline(script, line)) {
        if (!run_line(line))
            break;
    }
    if (!m_quit_reported) {
        m_quit_reported = true;
        m_out.line("quit");
    }
}

// Not a plain query: the first call that sees the quit request writes the "quit" line. Later calls
// only return true.
bool Driver::ended()
{
    if (!m_app.screen().quit_requested())
        return false;
    if (!m_quit_reported) {
        m_quit_reported = true;
        m_out.line("quit");
    }
    return true;
}

// Finds the node a script means, by "@field", by full path or by the trailing part of a path. Null
// comes with the reason in error; the caller writes it out with its command's name in front.
Node* Driver::resolve(const std::string& reference, std::string& error) const
{
    Node* root = m_app.screen().root();
    if (!root) {
        error = "no screen is loaded";
        return nullptr;
    }
    std::vector<Node*> matches;
    if (!reference.empty() && reference.front() == '@') {
        std::string field = reference.substr(1);
        // Several nodes may be bound to one field; the first one visited is taken, and this is not
        // treated as ambiguous as a path would be.
        root->for_each([&](Node& n) {
            if (matches.empty()
                && std::find(n.bound_fields.begin(), n.bound_fields.end(), field) != n.bound_fields.end())
                matches.push_back(&n);
        });
        if (matches.empty())
            error = "no node is bound to " + field;
        return matches.empty() ? nullptr : matches.front();
    }
    root->for_each([&](Node& n) {
        std::string path = n.path();
        // A full path beats partial matches whatever the visiting order: it replaces those found
        // before it, and the test below keeps later ones out.
        if (path == reference) {
            matches.assign(1, &n);
            return;
        }
        // The reference must cover whole path parts. For "A/B/Ok" and "Ok" the character at 6 - 2
        // - 1 = 3 is '/', so it matches; "A/B/NotOk" does not. The size test comes first so that
        // this index cannot go below zero.
        bool ends = path.size() > reference.size()
            && path.compare(path.size() - reference.size(), reference.size(), reference) == 0
            && path[path.size() - reference.size() - 1] == '/';
        if (ends && !(matches.size() == 1 && matches.front()->path() == reference))
            matches.push_back(&n);
    });
    if (matches.size() == 1)
        return matches.front();
    error = matches.empty() ? "no node \"" + reference + "\""
                            : "\"" + reference + "\" matches " + std::to_string(matches.size()) + " nodes";
    return nullptr;
}

// Each command by its name, with what it takes.
const Driver::Command Driver::commands[] = {
    { "quit", Shape::nothing, &Driver::quit },
    { "wait", Shape::seconds, &Driver::wait },
    { "frames", Shape::count, &Driver::frames },
    { "clock", Shape::date_time, &Driver::clock },
    { "type", Shape::node, &Driver::type },
    { "set", Shape::node, &Driver::set },
    { "tap", Shape::node, &Driver::tap },
    { "toggle", Shape::node, &Driver::toggle },
    { "dump", Shape::optional_node, &Driver::dump },
    { "tap-op", Shape::rest, &Driver::tap_op },
    { "back", Shape::nothing, &Driver::back },
    { "load", Shape::rest, &Driver::load },
    { "pref-set", Shape::rest, &Driver::pref_set },
    { "prefs", Shape::nothing, &Driver::prefs },
    { "state", Shape::nothing, &Driver::state },
    { "screenshot", Shape::rest, &Driver::screenshot },
};

// Returns whether the script may go on. Blank lines, comments, unknown commands and bad arguments
// do not stop it; an error is reported and the next line is taken.
bool Driver::run_line(std::string_view raw)
{
    std::string_view rest = trim(raw);
    if (rest.empty() || rest.front() == '#')
        return true;
    std::string_view name = next_word(rest);
    auto command
        = std::find_if(std::begin(commands), std::end(commands), [&](const Command& c) { return c.name == name; });
    if (command == std::end(commands)) {
        m_out.error("unknown command \"" + std::string(name) + "\"");
        return true;
    }
    if (auto arguments = read_arguments(*command, rest))
        (this->*command->run)(*arguments);
    // Asked after every known command and not just "quit", because any of them may have led the
    // screen to request a quit.
    return !ended();
}

// Turns the text after the command's name into what its shape calls for, so the handlers can rely
// on it: a Shape::node handler has a node that is not null, and number is not negative. On null
// the error line has already been written.
std::optional<Driver::Arguments> Driver::read_arguments(const Command& command, std::string_view rest)
{
    std::string name(command.name);
    Arguments arguments;
    arguments.rest = rest;
    switch (command.shape) {
    case Shape::nothing:
    case Shape::rest:
        return arguments;
    case Shape::seconds:
    case Shape::count: {
        // Frames come whole; a count past what an int holds would not be a count at all.
        std::optional<double> amount = parse_number(rest);
        // Replaces the looser parse, so "2.5" is accepted by wait and refused by frames.
        if (command.shape == Shape::count)
            amount = parse_int32(rest);
        if (!amount || *amount < 0) {
            m_out.error(name + ": expected a number, got \"" + std::string(rest) + "\"");
            return std::nullopt;
        }
        arguments.number = *amount;
        return arguments;
    }
    case Shape::date_time: {
        auto local = parse_clock_argument(rest);
        if (!local) {
            m_out.error(name + ": expected YYYY-MM-DD HH:MM:SS, got \"" + std::string(rest) + "\"");
            return std::nullopt;
        }
        arguments.local = *local;
        return arguments;
    }
    case Shape::node:
    case Shape::optional_node: {
        std::string reference(next_word(rest));
        // What follows the node's reference stays for the handler, such as the text of "type" or
        // the "on" of "toggle".
        arguments.rest = rest;
        // With no reference the node stays null, which dump() reads as the whole screen.
        if (command.shape == Shape::optional_node && reference.empty())
            return arguments;
        std::string error;
        arguments.node = resolve(reference, error);
        if (!arguments.node) {
            m_out.error(name + ": " + error);
            return std::nullopt;
        }
        return arguments;
    }
    }
    return std::nullopt;
}

void Driver::quit(const Arguments&)
{
    m_app.screen().request_quit();
}

void Driver::wait(const Arguments& arguments)
{
    m_runner.run_for(arguments.number);
}

void Driver::frames(const Arguments& arguments)
{
    // The cast loses nothing: the number came from parse_int32() and was checked not to be
    // negative, and a double holds each 32-bit integer exactly.
    m_runner.run_frames(static_cast<int>(arguments.number));
}

void Driver::clock(const Arguments& arguments)
{
    m_runner.set_local_time(arguments.local);
}

// Shared by type() and set(). The node is checked before the text's own failure is reported, so a
// line wrong in both ways gives one error, about the node.
std::optional<std::string> Driver::input_text(std::string_view command, Node& node, std::string_view rest)
{
    auto text = parse_text_argument(rest);
    if (node.kind() != NodeKind::input || !node.shown()) {
        m_out.error(std::string(command) + ": node \"" + node.path() + "\" is not a shown input");
        return std::nullopt;
    }
    if (!text)
        m_out.error(std::string(command) + ": bad text argument");
    return text;
}

void Driver::type(const Arguments& arguments)
{
    Node& node = *arguments.node;
    auto text = input_text("type", node, arguments.rest);
    if (!text)
        return;
    // One character at a time, as a keyboard delivers them (a UTF-8 character with its continuation bytes, so
    // no handler sees half a character); an integer-only input refuses anything but digits and a leading minus
    // sign.
    std::string typed = node.text();
    // Typing appends to what the node already holds, and each accepted character is handed over as
    // the whole text so far: "ab" typed after "x" sets "xa", then "xab".
    for (std::size_t at = 0; at < text->size();) {
        std::size_t end = at + 1;
        // UTF-8 continuation bytes have 10 as their top bits. For "é" (C3 A9), A9 & C0 is 80, so
        // both bytes go together.
        while (end < text->size() && (static_cast<unsigned char>((*text)[end]) & 0xC0) == 0x80)
            ++end;
        std::string_view character = std::string_view(*text).substr(at, end - at);
        at = end;
        bool digit = character.size() == 1 && character[0] >= '0' && character[0] <= '9';
        // A refused character is skipped and typing goes on: "1-2" in an empty integer-only input
        // leaves "12", and a minus is taken only while the text is empty.
        if (node.integer_only && !digit && !(character == "-" && typed.empty()))
            continue;
        typed += character;
        node.set_text(typed);
    }
}

void Driver::set(const Arguments& arguments)
{
    // The text is replaced in a single call, without the digit filter that type() applies.
    if (auto text = input_text("set", *arguments.node, arguments.rest))
        arguments.node->set_text(*text);
}

void Driver::tap(const Arguments& arguments)
{
    if (auto failure = m_app.screen().tap(*arguments.node))
        m_out.error("tap: " + *failure);
}

void Driver::toggle(const Arguments& arguments)
{
    Node& node = *arguments.node;
    if (node.kind() != NodeKind::toggle || !node.shown())
        m_out.error("toggle: node \"" + node.path() + "\" is not a shown toggle");
    else if (arguments.rest == "on" || arguments.rest == "off")
        node.set_on(arguments.rest == "on");
    else
        m_out.error("toggle: expected on or off");
}

void Driver::dump(const Arguments& arguments)
{
    // With no node named and no screen loaded, nothing is written and no error is reported.
    if (arguments.node)
        dump_tree(*arguments.node);
    else if (Node* root = m_app.screen().root())
        dump_tree(*root);
}

void Driver::dump_tree(Node& node)
{
    node.for_each([&](Node& n) { m_out.line("node", describe_node(n, m_secrets)); });
}

void Driver::tap_op(const Arguments& arguments)
{
    std::string_view rest = arguments.rest;
    std::string operation(next_word(rest));
    std::string where;
    if (!rest.empty()) {
        // Tapping outside the row the script named would run another test than the one written.
        std::string_view after = rest;
        // next_word() moves after past "in" before after.empty() is tested, so "in" with nothing
        // behind it is refused too. rest stays whole for the error text.
        if (next_word(after) != "in" || after.empty()) {
            m_out.error("tap-op: expected \"in NODE#K\", got \"" + std::string(rest) + "\"");
            return;
        }
        where = std::string(after);
    }
    Node* scope = m_app.screen().root();
    if (!where.empty()) {
        // "NODE#K": row K of the list container NODE.
        auto hash = where.rfind('#');
        std::string error;
        Node* list = hash == std::string::npos ? nullptr : resolve(where.substr(0, hash), error);
        auto row = hash == std::string::npos ? std::nullopt : parse_number(where.substr(hash + 1));
        if (!list || !row || *row < 0 || *row >= static_cast<double>(list->children().size())) {
            m_out.error("tap-op: no row \"" + where + "\"" + (error.empty() ? "" : " (" + error + ")"));
            return;
        }
        scope = list->children()[static_cast<std::size_t>(*row)].get();
    }
    Node* control = nullptr;
    scope->for_each([&](Node& n) {
        if (control || !n.shown())
            return;
        // The walk goes on after a match, so the control test above makes the first shown node
        // with this operation win.
        for (auto& op : n.operations) {
            if (op.qualified() == operation)
                control = &n;
        }
    });
    if (!control) {
        m_out.error("tap-op: no shown control runs " + operation);
        return;
    }
    if (auto error = m_app.screen().tap(*control))
        m_out.error("tap-op: " + *error);
}

void Driver::back(const Arguments&)
{
    m_app.screen().press_back();
}

void Driver::load(const Arguments& arguments)
{
    // A screen that fails to load becomes an error line instead of ending the run.
    try {
        m_app.screen().load(std::string(arguments.rest));
    } catch (const std::exception& e) {
        m_out.error(std::string("load: ") + e.what());
    }
}

// The value goes through parse_text_argument() for each kind, so numbers may be quoted as well.
// The store is saved after a successful set only; a refused line changes nothing.
void Driver::pref_set(const Arguments& arguments)
{
    std::string_view rest = arguments.rest;
    std::string key(next_word(rest));
    std::string kind(next_word(rest));
    auto value = parse_text_argument(rest);
    auto& store = m_app.store();
    if (kind == "string" && value) {
        store.set_string(key, *value);
    } else if (kind == "int" && value && parse_int32(*value)) {
        store.set_int(key, *parse_int32(*value));
    } else if (kind == "float" && value && parse_number(*value)) {
        store.set_float(key, static_cast<float>(*parse_number(*value)));
    } else {
        m_out.error("pref-set: expected KEY string|int|float VALUE");
        return;
    }
    store.save();
}

// A float entry as it was written: an amount (999999.99 is no float) as an amount; a float by its shortest text.
static nlohmann::ordered_json real_pref_value(double real)
{
    // The exact comparison tells an amount from a float. 999999.99 as a float would become
    // 1000000, since floats of that size lie 0.0625 apart.
    if (auto amount = platform::Amount::nearest(real); amount && amount->to_double() == real)
        return platform::json::write_value(*amount);
    // A float 0.1 held as a double is 0.10000000149..., and casting it back gives the short text
    // again. A value beyond the float range, such as 1e300, cannot be cast and is written as a
    // double.
    if (std::fabs(real) <= std::numeric_limits<float>::max())
        return platform::json::write_value(static_cast<float>(real));
    return nlohmann::ordered_json(real);
}

void Driver::prefs(const Arguments&)
{
    for (auto& entry : m_app.store().entries()) {
        nlohmann::ordered_json fields;
        fields["key"] = entry.key;
        switch (entry.kind) {
        case platform::PrefKind::text:
            fields["kind"] = "string";
            // Text entries whose key counts as secret are masked before they reach the output.
            fields["value"] = service::is_secret_pref(entry.key) ? m_secrets.mask(entry.text) : entry.text;
            break;
        case platform::PrefKind::integer:
            fields["kind"] = "int";
            fields["value"] = entry.integer;
            break;
        case platform::PrefKind::real:
            fields["kind"] = "float";
            fields["value"] = real_pref_value(entry.real);
            break;
        }
        m_out.line("pref", fields);
    }
}

void Driver::state(const Arguments&)
{
    m_out.line("state", platform::ClassValues::instance().report());
}

void Driver::screenshot(const Arguments& arguments)
{
    if (auto failure = m_runner.screenshot(std::string(arguments.rest)))
        m_out.error("screenshot: " + *failure);
}

}
