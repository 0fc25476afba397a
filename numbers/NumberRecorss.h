// NumberRecorss: one number of digit entry's bet list, as a row shows it.
#pragma once

#include <string>
#include <utility>

class NumberRecorss {
public:
    explicit NumberRecorss(std::string value) : Value(std::move(value)) { }

    std::string Value; // the number as text

    // The text form of the record is its number.
    const std::string& text() const { return Value; }
};
