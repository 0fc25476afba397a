// The pana tables as the client starts with them, and as they stand once the number grid has sorted them.
#pragma once

#include "markets/Catalogue.h"
#include "numbers/Generators.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace numbers_test {

inline numbers::PanaTables start_tables()
{
    return { markets::singlepanna_start(), markets::doublepanna_start(), markets::triple_start() };
}

inline numbers::PanaTables sorted_tables()
{
    static const auto sorted = [](std::vector<std::int32_t> table) {
        std::ranges::sort(table);
        return table;
    };
    static const std::vector<std::int32_t> single = sorted(markets::singlepanna_start());
    static const std::vector<std::int32_t> doubles = sorted(markets::doublepanna_start());
    return { single, doubles, markets::triple_start() };
}

// The two orders a generator may find the tables in, as a test parameter.
enum class TableOrder { start, sorted };

inline numbers::PanaTables tables(TableOrder order)
{
    return order == TableOrder::start ? start_tables() : sorted_tables();
}

inline std::string order_name(TableOrder order)
{
    return order == TableOrder::start ? "start" : "sorted";
}

inline void PrintTo(TableOrder order, std::ostream* out)
{
    *out << order_name(order);
}

}
