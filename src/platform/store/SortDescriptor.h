#pragma once

#include <QString>

// One sort key of a fetch. Absent values sort before present ones when ascending.
struct SortDescriptor {
    enum class Order { ascending, descending };

    QString field;
    Order order = Order::ascending;
};
