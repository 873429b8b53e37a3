#include "QvTargetWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>
#include <chrono>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

QLineEdit* makeLine(const QString& name, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setAccessibleName(name);
    return line;
}

bool isPasteKey(const QKeyEvent* key, bool shifted) {
    const Qt::KeyboardModifiers wanted = shifted ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::ControlModifier;
    return key->key() == Qt::Key_V && (key->modifiers() & ~Qt::KeypadModifier) == wanted;
}

}  // namespace

QvTargetWindow::QvTargetWindow(Options options) : m_options(options) {
    setWindowTitle(QStringLiteral("qv-target"));
    auto* layout = new QVBoxLayout(this);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setAccessibleName(QStringLiteral("editor"));
    m_editor->setAcceptRichText(false);
    m_line = makeLine(QStringLiteral("line"), this);
    m_password = makeLine(QStringLiteral("password"), this);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(new QLabel(QStringLiteral("Editor"), this));
    layout->addWidget(m_editor);
    layout->addWidget(new QLabel(QStringLiteral("Line"), this));
    layout->addWidget(m_line);
    layout->addWidget(new QLabel(QStringLiteral("Password"), this));
    layout->addWidget(m_password);
    m_fields = {{QStringLiteral("editor"), m_editor},
                {QStringLiteral("line"), m_line},
                {QStringLiteral("password"), m_password}};
    for (QWidget* widget : std::as_const(m_fields)) {
        widget->installEventFilter(this);
    }
    const auto noteChange = [this] {
        m_changedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    };
    connect(m_editor, &QTextEdit::textChanged, this, noteChange);
    connect(m_line, &QLineEdit::textChanged, this, noteChange);
    connect(m_password, &QLineEdit::textChanged, this, noteChange);
    resize(480, 360);

    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, &QvTargetWindow::readCommands);
}

bool QvTargetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = isPasteKey(key, false);
    const bool shifted = isPasteKey(key, true);
    if (!plain && !shifted) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // keep the key for the field instead of any shortcut
        return true;
    }
    if (m_options.terminal && plain) {
        ++m_plainCtrlV;  // a terminal sends ^V to its program and pastes nothing
        return true;
    }
    if (!m_options.terminal && shifted) {
        return true;
    }
    ++m_pastes;
    auto* target = qobject_cast<QWidget*>(watched);
    QTimer::singleShot(m_options.slowPasteMs, target, [target] {
        if (auto* edit = qobject_cast<QTextEdit*>(target)) {
            edit->paste();
        } else if (auto* line = qobject_cast<QLineEdit*>(target)) {
            line->paste();
        }
    });
    return true;
}

void QvTargetWindow::readCommands() {
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        m_stdin->setEnabled(false);
        QCoreApplication::quit();  // the test went away
        return;
    }
    m_pending.append(buffer, got);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        handle(line);
    }
}

QWidget* QvTargetWindow::field(const QString& name) const {
    return m_fields.value(name);
}

QString QvTargetWindow::fieldText(const QString& name) const {
    if (name == QLatin1String("editor")) {
        return m_editor->toPlainText();
    }
    auto* line = qobject_cast<QLineEdit*>(field(name));
    return line != nullptr ? line->text() : QString();
}

void QvTargetWindow::handle(const QString& line) {
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    const QString name = rest.section(QLatin1Char(' '), 0, 0);
    const QString argument = rest.section(QLatin1Char(' '), 1);
    QJsonObject answer{{QStringLiteral("ok"), command}};

    if (command == QLatin1String("focus") && field(name) != nullptr) {
        activateWindow();
        raise();
        field(name)->setFocus(Qt::OtherFocusReason);
    } else if (command == QLatin1String("set") && field(name) != nullptr) {
        const QString text = QJsonDocument::fromJson("[" + argument.toUtf8() + "]").array().at(0).toString();
        if (name == QLatin1String("editor")) {
            m_editor->setPlainText(text);
            m_editor->moveCursor(QTextCursor::End);
        } else {
            qobject_cast<QLineEdit*>(field(name))->setText(text);
        }
    } else if ((command == QLatin1String("cursor") || command == QLatin1String("select")) && field(name) != nullptr) {
        const int start = argument.section(QLatin1Char(' '), 0, 0).toInt();
        const int end = command == QLatin1String("select") ? argument.section(QLatin1Char(' '), 1, 1).toInt() : start;
        if (name == QLatin1String("editor")) {
            QTextCursor cursor = m_editor->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            m_editor->setTextCursor(cursor);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(field(name));
            edit->setSelection(start, end - start);
            if (start == end) {
                edit->setCursorPosition(start);
            }
        }
    } else if (command == QLatin1String("print")) {
        for (const QString& each : m_fields.keys()) {
            answer.insert(each, fieldText(each));
        }
        QString focused;
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            if (it.value()->hasFocus()) {
                focused = it.key();
            }
        }
        answer.insert(QStringLiteral("focus"), focused);
        answer.insert(QStringLiteral("pastes"), m_pastes);
        answer.insert(QStringLiteral("changedNs"), m_changedNs);
        answer.insert(QStringLiteral("plainCtrlV"), m_plainCtrlV);
    } else if (command == QLatin1String("own-clipboard")) {
        const QJsonObject content = QJsonDocument::fromJson(rest.toUtf8()).object();
        auto* mime = new QMimeData;
        if (content.contains(QStringLiteral("text"))) {
            mime->setText(content.value(QStringLiteral("text")).toString());
        }
        if (content.contains(QStringLiteral("html"))) {
            mime->setHtml(content.value(QStringLiteral("html")).toString());
        }
        if (content.contains(QStringLiteral("png"))) {
            mime->setData(QStringLiteral("image/png"),
                          QByteArray::fromBase64(content.value(QStringLiteral("png")).toString().toLatin1()));
        }
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
#if defined(__SANITIZE_ADDRESS__)
        // Qt's Wayland clipboard does not free what it was given once another program took the clipboard.
        __lsan_ignore_object(mime);
#endif
    } else if (command == QLatin1String("window")) {
        answer.insert(QStringLiteral("window"), QString::number(winId()));
        answer.insert(QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid()));
    } else if (command == QLatin1String("quit")) {
        reply(answer);
        QCoreApplication::quit();
        return;
    } else {
        answer = {{QStringLiteral("error"), line}};
    }
    reply(answer);
}

void QvTargetWindow::reply(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
