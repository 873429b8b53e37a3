#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>

// Dates and times written the way the user's locale writes them, by ICU's date styles (the styles the
// desktop's own clocks and file managers use), in a given time zone. One formatter is made once and
// reused: opening an ICU formatter costs far more than formatting with it.
class DateFormatter {
public:
    enum class Style { none, shortStyle, medium, longStyle, full };

    DateFormatter(Style dateStyle, Style timeStyle, const QLocale& locale = QLocale(),
                  const QTimeZone& zone = QTimeZone::systemTimeZone());
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // Empty for an invalid date (or when ICU could not open the locale's patterns).
    QString string(const QDateTime& moment) const;

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};
