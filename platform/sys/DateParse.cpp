// A small cursor-driven parser for the date and time forms players' devices show.
#include "platform/sys/DateParse.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <string>

namespace platform {
namespace {

// Reads a date, a time or both from left to right through one shared cursor, then insists that
// nothing but spaces is left over. The year-first form is tried before the day-first form, and
// each puts the cursor back when it fails, so the next attempt starts at the same character. If
// neither finds a date, the same characters are read as a time on the given day. The time and zone
// readers may stop midway on failure, so their caller must rewind or give up.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) { }

    bool at_end() const { return m_pos >= m_text.size(); }
    char peek(std::size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }
    std::size_t position() const { return m_pos; }
    void rewind(std::size_t pos) { m_pos = pos; }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool take_any(std::string_view chars, char& taken)
    {
        if (at_end() || chars.find(peek()) == std::string_view::npos)
            return false;
        taken = m_text[m_pos++];
        return true;
    }

    std::size_t skip_spaces()
    {
        std::size_t start = m_pos;
        while (!at_end() && std::isspace(static_cast<unsigned char>(peek())))
            ++m_pos;
        return m_pos - start;
    }

    // Between min_digits and max_digits decimal digits, and no more.
    std::optional<int> number(std::size_t min_digits, std::size_t max_digits)
    {
        // The end of the digits matters as much as their count: a digit still waiting after
        // max_digits fails the whole number and restores the position. So number(1, 2) on "2026"
        // gives nothing instead of 20, which keeps a year from being read as a day. With the
        // limits used here, nine digits at most, the value fits an int.
        std::size_t start = m_pos;
        int value = 0;
        while (!at_end() && std::isdigit(static_cast<unsigned char>(peek())) && m_pos - start < max_digits)
            value = value * 10 + (m_text[m_pos++] - '0');
        std::size_t count = m_pos - start;
        if (count < min_digits || std::isdigit(static_cast<unsigned char>(peek()))) {
            m_pos = start;
            return std::nullopt;
        }
        return value;
    }

    std::string letters()
    {
        std::string word;
        while (!at_end() && std::isalpha(static_cast<unsigned char>(peek())))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[m_pos++])));
        return word;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

std::optional<unsigned> month_from_name(const std::string& word)
{
    // Matches the full name or exactly its first three letters, so "dec" and "december" give 12
    // while "dece" gives nothing; "sept" is the one four-letter short form. The word must already
    // be lower case, as Cursor::letters() returns it.
    static constexpr std::array<std::string_view, 12> names = { "january", "february", "march", "april", "may", "june",
        "july", "august", "september", "october", "november", "december" };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (word == names[i] || (word.size() >= 3 && names[i].substr(0, 3) == word) || (word == "sept" && i == 8))
            return static_cast<unsigned>(i + 1);
    }
    return std::nullopt;
}

std::optional<std::chrono::local_days> make_date(int year, unsigned month, int day)
{
    std::chrono::year_month_day date { std::chrono::year { year }, std::chrono::month { month },
        std::chrono::day { static_cast<unsigned>(day) } };
    // Rejects days the calendar lacks, such as 29 February 2026 or month 13, before the conversion
    // to a day count, which would otherwise yield some other day.
    if (!date.ok())
        return std::nullopt;
    return std::chrono::local_days { date };
}

// Year first: 2026-12-22 or 2026/12/22.
std::optional<std::chrono::local_days> year_first_date(Cursor& in)
{
    std::size_t start = in.position();
    auto year = in.number(4, 4);
    char separator = 0;
    // The separator found here is required again after the month, so "2026-12/22" is not a date.
    if (year && in.take_any("-/", separator)) {
        auto month = in.number(1, 2);
        if (month && in.take(separator)) {
            auto day = in.number(1, 2);
            if (auto date = day ? make_date(*year, static_cast<unsigned>(*month), *day) : std::nullopt)
                return date;
        }
    }
    in.rewind(start);
    return std::nullopt;
}

// Day first: 22-12-2026, 22/12/2026, 22.12.2026, 22 Dec 2026, 22-Dec-2026.
std::optional<std::chrono::local_days> day_first_date(Cursor& in)
{
    // A text such as "10 AM" gets some way in here: 10 passes as a day, "am" is no month, and the
    // rewind lets time_of_day() read the 10 again as an hour.
    std::size_t start = in.position();
    auto day = in.number(1, 2);
    if (day) {
        char separator = 0;
        std::optional<int> month;
        if (in.take_any("-/. ", separator)) {
            // take_any() has consumed one space, so further ones are skipped before the month; the
            // same is done before the year.
            if (separator == ' ')
                in.skip_spaces();
            month = in.number(1, 2);
            if (!month) {
                if (auto by_name = month_from_name(in.letters()))
                    month = static_cast<int>(*by_name);
            }
        }
        if (month && in.take(separator)) {
            if (separator == ' ')
                in.skip_spaces();
            auto year = in.number(4, 4);
            if (auto date = year ? make_date(*year, static_cast<unsigned>(*month), *day) : std::nullopt)
                return date;
        }
    }
    in.rewind(start);
    return std::nullopt;
}

// AM or PM after optional spaces turns a twelve-hour hour (1 to 12 only) into a day's hour.
std::optional<int> twelve_hour(Cursor& in, int hour, bool& found)
{
    std::size_t before = in.position();
    in.skip_spaces();
    std::string marker = in.letters();
    found = marker == "am" || marker == "pm";
    if (!found) {
        // Goes back to before the spaces, because the letters may belong to what follows: in
        // "22:30Z" the "z" read here must be left for zone().
        in.rewind(before);
        return hour;
    }
    if (hour < 1 || hour > 12)
        return std::nullopt;
    // The remainder turns 12 into 0 first: 12 AM gives 0, 12 PM gives 12 and 9 PM gives 21.
    return hour % 12 + (marker == "pm" ? 12 : 0);
}

// h:mm[:ss[.fff]] with an optional AM or PM, or an hour alone with AM or PM ("10 AM").
std::optional<std::chrono::seconds> time_of_day(Cursor& in)
{
    auto hour = in.number(1, 2);
    if (!hour)
        return std::nullopt;
    int minute = 0;
    int second = 0;
    bool has_minutes = in.take(':');
    if (has_minutes) {
        auto minutes = in.number(2, 2);
        if (!minutes || *minutes > 59)
            return std::nullopt;
        minute = *minutes;
        if (in.take(':')) {
            auto seconds = in.number(2, 2);
            if (!seconds || *seconds > 59)
                return std::nullopt;
            second = *seconds;
            // The fraction is checked for one to nine digits, but its value is not kept.
            if (in.take('.') && !in.number(1, 9))
                return std::nullopt;
        }
    }

    bool twelve = false;
    auto day_hour = twelve_hour(in, *hour, twelve);
    // A bare number is not a time: "10" fails, "10 AM" and "10:00" pass. The upper limit matters
    // for hours without a marker, such as "24:00".
    if (!day_hour || (!twelve && !has_minutes) || *day_hour > 23)
        return std::nullopt;
    return std::chrono::hours { *day_hour } + std::chrono::minutes { minute } + std::chrono::seconds { second };
}

// "Z", "+05:30", "+0530" or "-08": read so that an ISO 8601 text parses, then ignored.
bool zone(Cursor& in)
{
    in.skip_spaces();
    if (in.take('Z') || in.take('z'))
        return true;
    char sign = 0;
    if (!in.take_any("+-", sign))
        return false;
    // Takes "0530" whole or just "05"; a colon after it must be followed by exactly two digits.
    if (!in.number(2, 4))
        return false;
    if (in.take(':'))
        return in.number(2, 2).has_value();
    return true;
}

}

std::optional<LocalTime> parse_local_datetime(std::string_view text, std::chrono::local_days today)
{
    Cursor in(text);
    in.skip_spaces();

    auto date = year_first_date(in);
    if (!date)
        date = day_first_date(in);

    std::chrono::seconds time { 0 };
    if (date) {
        std::size_t spaces = in.skip_spaces();
        // A "T" counts only directly after the date and promises a time, so "2026-12-22T" fails.
        // Spaces promise nothing, since they may simply trail the date.
        bool has_t = spaces == 0 && (in.take('T') || in.take('t'));
        if (spaces > 0 || has_t) {
            std::size_t before_time = in.position();
            if (auto parsed = time_of_day(in))
                time = *parsed;
            else if (has_t)
                return std::nullopt;
            else
                in.rewind(before_time);
        }
    } else {
        auto parsed = time_of_day(in);
        if (!parsed)
            return std::nullopt;
        date = today;
        time = *parsed;
    }

    std::size_t before_zone = in.position();
    if (!zone(in))
        in.rewind(before_zone);
    in.skip_spaces();
    // Catches whatever the optional parts left unread: in "2026-12-22 25:00" the time fails and is
    // rewound, and the remaining "25:00" rejects the whole text here.
    if (!in.at_end())
        return std::nullopt;
    return LocalTime { *date } + time;
}

}
