#include "ui/main/ViewType.h"

#include <array>

namespace ViewTypes {

namespace {

struct Row {
    ViewType view;
    const char* raw;
    const char* symbol;
};

constexpr std::array<Row, 5> kRows = {{
    {ViewType::metrics, "Dashboard", "chart.bar.fill"},
    {ViewType::history, "History", "clock.fill"},
    {ViewType::models, "Models", "cpu.fill"},
    {ViewType::dictionary, "Dictionary", "text.book.closed.fill"},
    {ViewType::settings, "Settings", "gearshape.fill"},
}};

const Row& row(ViewType view) {
    return kRows[static_cast<std::size_t>(view)];
}

}  // namespace

QList<ViewType> allCases() {
    QList<ViewType> result;
    for (const Row& entry : kRows) {
        result << entry.view;
    }
    return result;
}

QString rawValue(ViewType view) {
    return QString::fromLatin1(row(view).raw);
}

QString title(ViewType view) {
    return rawValue(view);
}

QString symbolName(ViewType view) {
    return QString::fromLatin1(row(view).symbol);
}

std::optional<ViewType> fromRawValue(const QString& text) {
    for (const Row& entry : kRows) {
        if (text == QLatin1String(entry.raw)) {
            return entry.view;
        }
    }
    return std::nullopt;
}

}  // namespace ViewTypes
