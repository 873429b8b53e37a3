#include "platform/base/UserDefaults.h"

#include "platform/base/FreeName.h"
#include "platform/base/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

QUELVOX_LOGGING_CATEGORY(lcUserDefaults, "UserDefaults")

namespace {

const QString kDataMarker = QStringLiteral("$data");
const QString kDateMarker = QStringLiteral("$date");

// The text of a {"<marker>": "<text>"} member, the encoding of the types JSON lacks.
std::optional<QString> markedText(const QJsonValue& value, const QString& marker) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue text = object.value(marker);
    if (object.size() != 1 || !text.isString()) {
        return std::nullopt;
    }
    return text.toString();
}

bool meansRemoval(const QVariant& value) {
    return !value.isValid() || (value.metaType().id() == QMetaType::QDateTime && !value.toDateTime().isValid());
}

std::optional<QJsonValue> encode(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return QJsonValue(static_cast<qint64>(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        // JSON has no NaN or infinity: it would come back as null after a restart.
        const double number = value.toDouble();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        return QJsonValue(number);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    case QMetaType::QVariantList: {
        QJsonArray strings;
        for (const QVariant& element : value.toList()) {
            if (element.metaType().id() != QMetaType::QString) {
                return std::nullopt;
            }
            strings.append(element.toString());
        }
        return strings;
    }
    case QMetaType::QByteArray:
        return QJsonObject{{kDataMarker, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        return QJsonObject{{kDateMarker, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    default:
        return std::nullopt;
    }
}

std::optional<bool> decodeBool(const QJsonValue& value) {
    if (!value.isBool()) {
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<qint64> decodeInteger(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // QJsonValue keeps integers exactly (beyond 2^53 too); only true doubles go through truncation.
    const QVariant number = value.toVariant();
    if (number.metaType().id() == QMetaType::LongLong) {
        return number.toLongLong();
    }
    const double real = value.toDouble();
    const double limit = -static_cast<double>(std::numeric_limits<qint64>::min());  // 2^63, exact
    if (!std::isfinite(real) || real < -limit || real >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(real);  // truncates toward zero
}

std::optional<double> decodeDouble(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<QString> decodeString(const QJsonValue& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// What a list read left out to stay within the limits.
struct ListTrim {
    qsizetype beyondCount = 0;
    qsizetype tooLong = 0;
    bool any() const { return beyondCount > 0 || tooLong > 0; }
};

std::optional<QStringList> decodeStringList(const QJsonValue& value, ListTrim* trim = nullptr) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QStringList strings;
    for (const QJsonValue element : array) {
        if (!element.isString()) {
            return std::nullopt;
        }
        if (strings.size() == UserDefaults::kMaxListEntries) {
            if (trim) {
                trim->beyondCount = array.size() - strings.size() - trim->tooLong;
            }
            break;
        }
        QString text = element.toString();
        if (text.size() > UserDefaults::kMaxListValueLength) {
            if (trim) {
                ++trim->tooLong;
            }
            continue;
        }
        strings.append(std::move(text));
    }
    return strings;
}

std::optional<QByteArray> decodeData(const QJsonValue& value) {
    const std::optional<QString> text = markedText(value, kDataMarker);
    if (!text) {
        return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        return std::nullopt;
    }
    return std::move(decoded.decoded);
}

std::optional<QDateTime> decodeDate(const QJsonValue& value) {
    const std::optional<QString> text = markedText(value, kDateMarker);
    if (!text) {
        return std::nullopt;
    }
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toUTC();
}

QVariant toVariant(const QJsonValue& value) {
    if (value.isDouble()) {
        return value.toVariant();  // qint64 for integers, double otherwise
    }
    if (auto strings = decodeStringList(value)) {
        return *strings;
    }
    if (auto bytes = decodeData(value)) {
        return *bytes;
    }
    if (auto date = decodeDate(value)) {
        return *date;
    }
    return value.toVariant();
}

}  // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent) : QObject(parent), m_filePath(filePath) {
    load();
}

UserDefaults& UserDefaults::standard() {
    static auto* defaults = [] {
        auto* store = new UserDefaults(defaultFilePath());
        if (auto* app = QCoreApplication::instance()) {
            store->moveToThread(app->thread());
        }
        return store;
    }();
    return *defaults;
}

QString UserDefaults::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.quelvox.app/defaults.json");
}

QString UserDefaults::filePath() const {
    return m_filePath;
}

std::optional<UserDefaults::SetAside> UserDefaults::setAside() const {
    QMutexLocker lock(&m_mutex);
    return m_setAside;
}

void UserDefaults::load() {
    QFile file(m_filePath);
    if (const int lookup = FreeName::lookUp(m_filePath); lookup == ENOENT) {
        qCDebug(lcUserDefaults) << "No settings file yet at" << m_filePath;
        return;
    } else if (lookup != 0) {
        // The folder refuses the lookup (no permission, not a folder, a loop of links): the file may well
        // be there, whole. Nothing is written over it, and the user is told as of a file not read.
        m_mayWrite = false;
        m_setAside = SetAside{
            QStringLiteral("its folder cannot be looked into (%1)").arg(QString::fromLocal8Bit(std::strerror(lookup))),
            QString()};
        qCWarning(lcUserDefaults).noquote()
            << QStringLiteral(
                   "Settings file %1 cannot be looked at (%2); starting from the defaults, changes "
                   "will not be saved this session")
                   .arg(m_filePath, QString::fromLocal8Bit(std::strerror(lookup)));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        moveAside(file.errorString());
        return;
    }
    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        moveAside(QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        return;
    }
    if (!document.isObject()) {
        moveAside(QStringLiteral("not a JSON object"));
        return;
    }
    m_values = document.object();
    qCDebug(lcUserDefaults) << "Loaded" << m_values.size() << "keys from" << m_filePath;
}

void UserDefaults::moveAside(const QString& reason) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const FreeName::Found found = FreeName::beside(m_filePath + QStringLiteral(".corrupt-") + stamp);
    const QString& aside = found.name;
    QFile file(m_filePath);
    if (!aside.isEmpty() && file.rename(aside)) {
        m_setAside = SetAside{reason, aside};
        qCWarning(lcUserDefaults).noquote()
            << QStringLiteral("Settings file %1 is unusable (%2); kept it as %3 and starting from the defaults")
                   .arg(m_filePath, reason, aside);
        return;
    }
    // Whatever is in there may be the user's only copy of their settings: never replace it.
    m_mayWrite = false;
    m_setAside = SetAside{reason, QString()};
    qCWarning(lcUserDefaults).noquote()
        << QStringLiteral(
               "Settings file %1 is unusable (%2) and could not be kept aside as %3 (%4); starting from "
               "the defaults, changes will not be saved this session")
               .arg(m_filePath, reason, aside,
                    aside.isEmpty() ? QString::fromLocal8Bit(std::strerror(found.error)) : file.errorString());
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (meansRemoval(it.value())) {
            m_defaults.remove(it.key());
        } else if (const std::optional<QJsonValue> json = encode(it.value())) {
            m_defaults.insert(it.key(), *json);
        } else {
            qCWarning(lcUserDefaults) << "Cannot register a default of type" << it.value().metaType().name()
                                      << "for key" << it.key();
        }
    }
}

bool UserDefaults::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QVariant UserDefaults::object(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    if (const auto stored = m_values.constFind(key); stored != m_values.constEnd()) {
        return toVariant(*stored);
    }
    if (const auto registered = m_defaults.constFind(key); registered != m_defaults.constEnd()) {
        return toVariant(*registered);
    }
    return {};
}

template <typename T, typename Decode>
std::optional<T> UserDefaults::read(const QString& key, Decode decode) const {
    QMutexLocker lock(&m_mutex);
    if (const auto stored = m_values.constFind(key); stored != m_values.constEnd()) {
        if (std::optional<T> value = decode(*stored)) {
            return value;
        }
    }
    if (const auto registered = m_defaults.constFind(key); registered != m_defaults.constEnd()) {
        return decode(*registered);
    }
    return std::nullopt;
}

bool UserDefaults::boolValue(const QString& key, bool fallback) const {
    return read<bool>(key, decodeBool).value_or(fallback);
}

qint64 UserDefaults::integer(const QString& key, qint64 fallback) const {
    return read<qint64>(key, decodeInteger).value_or(fallback);
}

double UserDefaults::doubleValue(const QString& key, double fallback) const {
    return read<double>(key, decodeDouble).value_or(fallback);
}

QString UserDefaults::string(const QString& key, const QString& fallback) const {
    return read<QString>(key, decodeString).value_or(fallback);
}

QStringList UserDefaults::stringList(const QString& key, const QStringList& fallback) const {
    ListTrim trim;
    std::optional<QStringList> list =
        read<QStringList>(key, [&trim](const QJsonValue& value) { return decodeStringList(value, &trim); });
    if (trim.any()) {
        QMutexLocker lock(&m_mutex);
        if (!m_trimmedKeys.contains(key)) {
            m_trimmedKeys.insert(key);
            qCWarning(lcUserDefaults).noquote()
                << QStringLiteral("The list %1 is read up to %2 entries of up to %3 characters; ignored %4 more "
                                  "entries and %5 longer ones")
                       .arg(key)
                       .arg(kMaxListEntries)
                       .arg(kMaxListValueLength)
                       .arg(trim.beyondCount)
                       .arg(trim.tooLong);
        }
    }
    return list.value_or(fallback);
}

QByteArray UserDefaults::data(const QString& key, const QByteArray& fallback) const {
    return read<QByteArray>(key, decodeData).value_or(fallback);
}

std::optional<QDateTime> UserDefaults::date(const QString& key, const std::optional<QDateTime>& fallback) const {
    if (std::optional<QDateTime> value = read<QDateTime>(key, decodeDate)) {
        return value;
    }
    return fallback;
}

void UserDefaults::set(const QString& key, const QVariant& value) {
    if (meansRemoval(value)) {
        store(key, std::nullopt);
        return;
    }
    const std::optional<QJsonValue> json = encode(value);
    if (!json) {
        qCWarning(lcUserDefaults) << "Cannot store a value of type" << value.metaType().name() << "for key" << key;
        return;
    }
    store(key, json);
}

void UserDefaults::setValues(const QVariantMap& values) {
    std::vector<std::pair<QString, std::optional<QJsonValue>>> changes;
    changes.reserve(static_cast<std::size_t>(values.size()));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (meansRemoval(it.value())) {
            changes.emplace_back(it.key(), std::nullopt);
            continue;
        }
        std::optional<QJsonValue> json = encode(it.value());
        if (!json) {
            qCWarning(lcUserDefaults) << "Cannot store a value of type" << it.value().metaType().name() << "for key"
                                      << it.key() << "- none of the" << values.size() << "values was stored";
            return;
        }
        changes.emplace_back(it.key(), std::move(json));
    }
    storeAll(changes);
}

void UserDefaults::setBool(const QString& key, bool value) {
    set(key, QVariant(value));
}

void UserDefaults::setInteger(const QString& key, qint64 value) {
    set(key, QVariant(value));
}

void UserDefaults::setDouble(const QString& key, double value) {
    set(key, QVariant(value));
}

void UserDefaults::setString(const QString& key, const QString& value) {
    set(key, QVariant(value));
}

void UserDefaults::setStringList(const QString& key, const QStringList& value) {
    set(key, QVariant(value));
}

void UserDefaults::setData(const QString& key, const QByteArray& value) {
    set(key, QVariant(value));
}

void UserDefaults::setDate(const QString& key, const QDateTime& value) {
    set(key, QVariant(value));
}

void UserDefaults::remove(const QString& key) {
    store(key, std::nullopt);
}

void UserDefaults::store(const QString& key, const std::optional<QJsonValue>& value) {
    storeAll({{key, value}});
}

void UserDefaults::storeAll(const std::vector<std::pair<QString, std::optional<QJsonValue>>>& changes) {
    QMutexLocker writeLock(&m_writeMutex);
    QByteArray document;
    bool save = false;
    QStringList changed;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& [key, value] : changes) {
            const auto existing = m_values.constFind(key);
            if (value) {
                if (existing != m_values.constEnd() && *existing == *value) {
                    continue;
                }
                m_values.insert(key, *value);
            } else {
                if (existing == m_values.constEnd()) {
                    continue;
                }
                m_values.remove(key);
            }
            changed << key;
        }
        if (changed.isEmpty()) {
            return;
        }
        save = m_mayWrite;
        if (save) {
            document = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
        }
    }
    if (save) {
        write(document);
    }
    // Observers may change settings themselves.
    writeLock.unlock();
    for (const QString& key : changed) {
        Q_EMIT valueChanged(key);
    }
}

void UserDefaults::write(const QByteArray& document) {
    const QString folder = QFileInfo(m_filePath).absolutePath();
    QSaveFile file(m_filePath);
    const bool written = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
                         file.write(document) == document.size() && file.commit();
    if (!written) {
        if (!m_writeFailing) {
            qCWarning(lcUserDefaults) << "Cannot save settings to" << m_filePath << ":" << file.errorString()
                                      << "- changes are kept in memory until a save succeeds";
        }
        m_writeFailing = true;
        return;
    }
    if (m_writeFailing) {
        qCInfo(lcUserDefaults) << "Saved settings to" << m_filePath << "again";
    }
    m_writeFailing = false;
}

bool UserDefaults::removePersistentDomain() {
    QMutexLocker writeLock(&m_writeMutex);
    QStringList removed;
    {
        QMutexLocker lock(&m_mutex);
        removed = m_values.keys();
        m_values = QJsonObject();
        m_mayWrite = false;
    }
    QFile file(m_filePath);
    const bool deleted = !file.exists() || file.remove();
    if (deleted) {
        qCInfo(lcUserDefaults) << "Removed every setting (" << removed.size() << "keys ) and" << m_filePath;
    } else {
        qCWarning(lcUserDefaults) << "Cleared every setting but could not delete" << m_filePath << ":"
                                  << file.errorString();
    }
    writeLock.unlock();
    for (const QString& key : removed) {
        Q_EMIT valueChanged(key);
    }
    return deleted;
}

QMetaObject::Connection UserDefaults::observe(const QString& key, QObject* context, std::function<void()> callback) {
    return connect(this, &UserDefaults::valueChanged, context ? context : this,
                   [key, callback = std::move(callback)](const QString& changed) {
                       if (changed == key) {
                           callback();
                       }
                   });
}
