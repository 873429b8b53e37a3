#include "cleanup/ExportedReplacement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTimeZone>

namespace {

const QString kOriginalTextKey = QStringLiteral("originalText");
const QString kReplacementTextKey = QStringLiteral("replacementText");
const QString kIsEnabledKey = QStringLiteral("isEnabled");
const QString kDateAddedKey = QStringLiteral("dateAdded");
const QString kSourceKey = QStringLiteral("source");

using DecodeError = ExportedReplacement::DecodeError;

bool isDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return !text.isEmpty();
}

// "YYYY-MM-DDTHH:MM:SS" at the start of the text, with nothing checked beyond its shape.
bool hasDateTimeShape(QStringView text) {
    if (text.size() < 19) {
        return false;
    }
    const auto at = [&](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    return isDigits(text.mid(0, 4)) && at(4, '-') && isDigits(text.mid(5, 2)) && at(7, '-') &&
           isDigits(text.mid(8, 2)) && at(10, 'T') && isDigits(text.mid(11, 2)) && at(13, ':') &&
           isDigits(text.mid(14, 2)) && at(16, ':') && isDigits(text.mid(17, 2));
}

// "Z", "+HH:MM" or "-HH:MM" as seconds east of UTC.
std::optional<int> zoneOffset(QStringView zone) {
    if (zone == u"Z") {
        return 0;
    }
    if (zone.size() != 6 || (zone.at(0) != QLatin1Char('+') && zone.at(0) != QLatin1Char('-')) ||
        !isDigits(zone.mid(1, 2)) || zone.at(3) != QLatin1Char(':') || !isDigits(zone.mid(4, 2))) {
        return std::nullopt;
    }
    const int hours = zone.mid(1, 2).toInt();
    const int minutes = zone.mid(4, 2).toInt();
    if (hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    const int offset = hours * 3600 + minutes * 60;
    return zone.at(0) == QLatin1Char('-') ? -offset : offset;
}

Result<QString, DecodeError> requiredText(const QJsonObject& object, const QString& key, qsizetype index) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return DecodeError{DecodeError::Kind::missingKey, index, key};
    }
    if (!value.isString()) {
        return DecodeError{DecodeError::Kind::wrongType, index, key};
    }
    return value.toString();
}

Result<ExportedReplacement, DecodeError> decodeRecord(const QJsonValue& element, qsizetype index) {
    if (!element.isObject()) {
        return DecodeError{DecodeError::Kind::notObject, index, {}};
    }
    const QJsonObject object = element.toObject();
    ExportedReplacement record;

    auto original = requiredText(object, kOriginalTextKey, index);
    if (!original) {
        return original.error();
    }
    record.originalText = original.value();

    auto replacement = requiredText(object, kReplacementTextKey, index);
    if (!replacement) {
        return replacement.error();
    }
    record.replacementText = replacement.value();

    const QJsonValue enabled = object.value(kIsEnabledKey);
    if (enabled.isUndefined() || enabled.isNull()) {
        return DecodeError{DecodeError::Kind::missingKey, index, kIsEnabledKey};
    }
    // A number is not a Boolean here: 1 and 0 are refused, as the record's type says.
    if (!enabled.isBool()) {
        return DecodeError{DecodeError::Kind::wrongType, index, kIsEnabledKey};
    }
    record.isEnabled = enabled.toBool();

    auto dateText = requiredText(object, kDateAddedKey, index);
    if (!dateText) {
        return dateText.error();
    }
    const auto date = ExportedReplacement::parseDate(dateText.value());
    if (!date) {
        return DecodeError{DecodeError::Kind::invalidDate, index, kDateAddedKey};
    }
    record.dateAdded = *date;

    const QJsonValue source = object.value(kSourceKey);
    if (!source.isUndefined() && !source.isNull()) {
        if (!source.isString()) {
            return DecodeError{DecodeError::Kind::wrongType, index, kSourceKey};
        }
        record.source = source.toString();
    }
    return record;
}

}  // namespace

QString ExportedReplacement::DecodeError::description() const {
    if (kind == Kind::missingKey) {
        return QStringLiteral("The data couldn’t be read because it is missing.");
    }
    return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
}

QString ExportedReplacement::DecodeError::location() const {
    QString where = index < 0 ? QStringLiteral("file") : QStringLiteral("entry %1").arg(index);
    if (!key.isEmpty()) {
        where += QStringLiteral(", key \"%1\"").arg(key);
    }
    return where;
}

Result<QList<ExportedReplacement>, DecodeError> ExportedReplacement::decodeArray(const QByteArray& json) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return DecodeError{DecodeError::Kind::notJson, -1, {}};
    }
    if (!document.isArray()) {
        return DecodeError{DecodeError::Kind::notArray, -1, {}};
    }
    const QJsonArray array = document.array();
    QList<ExportedReplacement> records;
    records.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto record = decodeRecord(array.at(i), i);
        if (!record) {
            return record.error();
        }
        records.push_back(std::move(record.value()));
    }
    return records;
}

std::optional<QByteArray> ExportedReplacement::encodeArray(const QList<ExportedReplacement>& records) {
    QJsonArray array;
    for (const ExportedReplacement& record : records) {
        if (!record.dateAdded.isValid()) {
            return std::nullopt;
        }
        // QJsonObject keeps its keys sorted, which is the order the files promise.
        QJsonObject object{
            {kOriginalTextKey, record.originalText},
            {kReplacementTextKey, record.replacementText},
            {kIsEnabledKey, record.isEnabled},
            {kDateAddedKey, dateText(record.dateAdded)},
        };
        if (record.source) {
            object.insert(kSourceKey, *record.source);
        }
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString ExportedReplacement::dateText(const QDateTime& date) {
    // Whole seconds: fractions are dropped, never rounded up into the next second.
    QDateTime utc = date.toUTC();
    utc = utc.addMSecs(-utc.time().msec());
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> ExportedReplacement::parseDate(const QString& text) {
    if (!hasDateTimeShape(text)) {
        return std::nullopt;
    }
    qsizetype zoneStart = 19;
    int msec = 0;
    if (zoneStart < text.size() && text.at(zoneStart) == QLatin1Char('.')) {
        qsizetype end = zoneStart + 1;
        while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) {
            ++end;
        }
        const QStringView fraction = QStringView(text).mid(zoneStart + 1, end - zoneStart - 1);
        if (fraction.isEmpty()) {
            return std::nullopt;
        }
        // Milliseconds are all a date keeps; further digits are cut off.
        msec = fraction.left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
        zoneStart = end;
    }
    const auto offset = zoneOffset(QStringView(text).mid(zoneStart));
    if (!offset) {
        return std::nullopt;
    }
    const QStringView digits(text);
    const QDate day(digits.mid(0, 4).toInt(), digits.mid(5, 2).toInt(), digits.mid(8, 2).toInt());
    const QTime time(digits.mid(11, 2).toInt(), digits.mid(14, 2).toInt(), digits.mid(17, 2).toInt(), msec);
    if (!day.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QDateTime date(day, time, QTimeZone(*offset));
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toUTC();
}
