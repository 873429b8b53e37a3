#include "platform/store/SqliteDatabase.h"

#include "platform/store/Predicate.h"

#include <QStringView>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace {

// The text searched for as the test compares it: each character folded as Qt folds it. Kept by SQLite for
// the statement's life (sqlite3_set_auxdata), so a search folds it once, not once per row.
struct FoldedNeedle {
    QString needle;
    // The folded needle in lower-case ASCII, when every folded character is ASCII.
    std::optional<QByteArray> ascii;

    explicit FoldedNeedle(QString text) : needle(std::move(text)) {
        QByteArray bytes;
        for (const char32_t c : QStringView(needle).toUcs4()) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded >= 0x80) {
                return;
            }
            bytes.append(static_cast<char>(folded));
        }
        ascii = bytes;
    }
};

bool isAscii(const unsigned char* text, int size) {
    for (int i = 0; i < size; ++i) {
        if (text[i] >= 0x80) {
            return false;
        }
    }
    return true;
}

unsigned char asciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool asciiContains(const unsigned char* text, int size, const QByteArray& lowerNeedle) {
    const int length = static_cast<int>(lowerNeedle.size());
    const auto* needle = reinterpret_cast<const unsigned char*>(lowerNeedle.constData());
    for (int start = 0; start + length <= size; ++start) {
        int i = 0;
        while (i < length && asciiLower(text[start + i]) == needle[i]) {
            ++i;
        }
        if (i == length) {
            return true;
        }
    }
    return false;
}

// quelvox_contains(haystack, needle): case-insensitive substring test with Unicode case folding, which
// LIKE and lower() lack (they fold ASCII only), and with no wildcard characters to escape. It answers as
// Predicate::textContains does. A text all in ASCII, as most are, is compared byte by byte: in it only
// ASCII letters can meet the folded needle, and only when the whole folded needle is ASCII.
void containsCaseInsensitive(sqlite3_context* context, int argumentCount, sqlite3_value** arguments) {
    if (argumentCount != 2 || sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto text = [](sqlite3_value* value) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QString::fromUtf8(data, sqlite3_value_bytes(value));
    };
    std::unique_ptr<FoldedNeedle> made;
    auto* needle = static_cast<FoldedNeedle*>(sqlite3_get_auxdata(context, 1));
    if (needle == nullptr) {
        made = std::make_unique<FoldedNeedle>(text(arguments[1]));
        needle = made.get();
    }
    const unsigned char* haystack = sqlite3_value_text(arguments[0]);
    const int size = sqlite3_value_bytes(arguments[0]);
    bool found = false;
    if (haystack != nullptr && isAscii(haystack, size)) {
        found = needle->ascii && asciiContains(haystack, size, *needle->ascii);
    } else {
        found = Predicate::textContains(text(arguments[0]), needle->needle);
    }
    sqlite3_result_int(context, found ? 1 : 0);
    if (made) {
        // SQLite may free it at once; it is not touched after this.
        sqlite3_set_auxdata(context, 1, made.release(), [](void* data) { delete static_cast<FoldedNeedle*>(data); });
    }
}

}  // namespace

QString SqliteDatabase::quotedIdentifier(const QString& identifier) {
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

ModelResult<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const QString& path, Access access) {
    sqlite3* handle = nullptr;
    const QByteArray location = path.isEmpty() ? QByteArrayLiteral(":memory:") : path.toUtf8();
    const int flags = (access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(location.constData(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        ModelError error{
            ModelError::Kind::openFailed,
            handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(result)),
            handle != nullptr ? sqlite3_extended_errcode(handle) : result};
        sqlite3_close_v2(handle);
        return error;
    }
    sqlite3_extended_result_codes(handle, 1);
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle));
    database->setBusyTimeout(kDefaultBusyTimeout);
    database->registerFunctions();
    return database;
}

SqliteDatabase::SqliteDatabase(sqlite3* handle) : m_handle(handle) {}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(m_handle);
}

void SqliteDatabase::registerFunctions() {
    sqlite3_create_function_v2(m_handle, "quelvox_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &containsCaseInsensitive, nullptr, nullptr, nullptr);
}

ModelResult<void> SqliteDatabase::execute(const QString& sql, ModelError::Kind failureKind) {
    auto statement = prepare(sql, failureKind);
    if (!statement) {
        return statement.error();
    }
    while (true) {
        switch (statement.value().step()) {
        case SqliteStatement::StepResult::row:
            continue;
        case SqliteStatement::StepResult::done:
            return {};
        case SqliteStatement::StepResult::failed:
            return errorFor(statement.value(), failureKind);
        }
    }
}

void SqliteDatabase::close() {
    if (m_closed) {
        return;
    }
    if (m_checkpointOnClose) {
        sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_close_v2(m_handle);
    // An empty private database stands in, so that the accessors below never touch a closed handle.
    m_handle = nullptr;
    sqlite3_open_v2(":memory:", &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    m_closed = true;
}

ModelResult<SqliteStatement> SqliteDatabase::prepare(const QString& sql, ModelError::Kind failureKind) {
    if (m_closed) {
        return ModelError{failureKind, QStringLiteral("The store is closed."), SQLITE_MISUSE};
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int result =
        sqlite3_prepare_v2(m_handle, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement);
        return lastError(failureKind);
    }
    return SqliteStatement(m_handle, statement);
}

ModelError SqliteDatabase::lastError(ModelError::Kind kind) const {
    return ModelError{kind, QString::fromUtf8(sqlite3_errmsg(m_handle)), sqlite3_extended_errcode(m_handle)};
}

ModelError SqliteDatabase::errorFor(const SqliteStatement& statement, ModelError::Kind kind) const {
    const int code = statement.errorCode();
    if (code != 0 && sqlite3_extended_errcode(m_handle) != code) {
        // A failed bind leaves no message on the connection.
        return ModelError{kind, QString::fromUtf8(sqlite3_errstr(code)), code};
    }
    return lastError(kind);
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout) {
    sqlite3_busy_timeout(m_handle, static_cast<int>(timeout.count()));
}

void SqliteDatabase::setCheckpointOnClose(bool enabled) {
    m_checkpointOnClose = enabled;
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr);
}

bool SqliteDatabase::isReadOnly() const {
    return sqlite3_db_readonly(m_handle, "main") == 1;
}

qint64 SqliteDatabase::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_handle);
}

qint64 SqliteDatabase::changes() const {
    return sqlite3_changes64(m_handle);
}

SqliteDatabase::Revision SqliteDatabase::revision() {
    auto statement = prepare(QStringLiteral("PRAGMA data_version"));
    if (!statement || statement.value().step() != SqliteStatement::StepResult::row) {
        return {};
    }
    return {sqlite3_total_changes64(m_handle), statement.value().integer(0)};
}

bool SqliteDatabase::inTransaction() const {
    return sqlite3_get_autocommit(m_handle) == 0;
}
