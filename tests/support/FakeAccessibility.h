#pragma once

#include "platform/desktop/Accessibility.h"

#include <QFuture>
#include <QHash>

// Fields of pretend programs: the focused element of each process and what reading it gives.
class FakeAccessibility final : public Accessibility {
public:
    class Element final : public AccessibleElement {};

    QHash<qint64, FocusedElement> focus;  // by process id
    QHash<const AccessibleElement*, AccessibleField> fields;
    int enableCalls = 0;
    int reads = 0;

    // A focused text field of `pid` holding `text` with the caret at `caret` characters.
    AccessibleElementRef addTextField(qint64 pid, const QString& text, qsizetype caret, const QString& role = "text") {
        auto element = std::make_shared<Element>();
        focus.insert(pid, {element, role, false, true, {}});
        setField(element, text, caret);
        return element;
    }
    void setField(const AccessibleElementRef& element, const QString& text, qsizetype caret) {
        AccessibleField field;
        field.readable = true;
        field.role = QStringLiteral("text");
        field.text = text;
        field.length = text.size();
        field.selectionStart = caret;
        fields.insert(element.get(), field);
    }

    void enableForSession() override { ++enableCalls; }
    QFuture<FocusedElement> focusedElement(qint64 pid) override { return QtFuture::makeReadyFuture(focus.value(pid)); }
    QFuture<AccessibleField> readField(const AccessibleElementRef& element, qsizetype) override {
        ++reads;
        AccessibleField none;
        none.error = QStringLiteral("gone");
        return QtFuture::makeReadyFuture(fields.value(element.get(), none));
    }
};
