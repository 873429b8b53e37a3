#include "platform/base/DateFormatter.h"

#include "platform/base/Logging.h"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <array>

QUELVOX_LOGGING_CATEGORY(lcDateFormatter, "DateFormatter")

namespace {

UDateFormatStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::none:
        return UDAT_NONE;
    case DateFormatter::Style::shortStyle:
        return UDAT_SHORT;
    case DateFormatter::Style::medium:
        return UDAT_MEDIUM;
    case DateFormatter::Style::longStyle:
        return UDAT_LONG;
    case DateFormatter::Style::full:
        return UDAT_FULL;
    }
    return UDAT_NONE;
}

}  // namespace

struct DateFormatter::Icu {
    UDateFormat* format = nullptr;
    ~Icu() {
        if (format != nullptr) {
            udat_close(format);
        }
    }
};

DateFormatter::DateFormatter(Style dateStyle, Style timeStyle, const QLocale& locale, const QTimeZone& zone)
    : m_icu(std::make_unique<Icu>()) {
    // ICU names locales like Qt ("de_DE"); the zone by its IANA id.
    const QByteArray localeId = locale.name().toUtf8();
    const QString zoneId = QString::fromUtf8(zone.isValid() ? zone.id() : QTimeZone::systemTimeZoneId());
    UErrorCode status = U_ZERO_ERROR;
    m_icu->format = udat_open(icuStyle(timeStyle), icuStyle(dateStyle), localeId.constData(),
                              reinterpret_cast<const UChar*>(zoneId.utf16()), static_cast<int32_t>(zoneId.size()),
                              nullptr, -1, &status);
    if (U_FAILURE(status)) {
        qCWarning(lcDateFormatter) << "No date format for" << locale.name() << "-" << u_errorName(status);
        if (m_icu->format != nullptr) {
            udat_close(m_icu->format);
        }
        m_icu->format = nullptr;
    }
}

DateFormatter::~DateFormatter() = default;

QString DateFormatter::string(const QDateTime& moment) const {
    if (m_icu->format == nullptr || !moment.isValid()) {
        return {};
    }
    const auto millis = static_cast<UDate>(moment.toMSecsSinceEpoch());
    std::array<UChar, 128> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        udat_format(m_icu->format, millis, buffer.data(), static_cast<int32_t>(buffer.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        QString text(length, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        length = udat_format(m_icu->format, millis, reinterpret_cast<UChar*>(text.data()), length, nullptr, &status);
        return U_FAILURE(status) ? QString() : text;
    }
    if (U_FAILURE(status)) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}
