#pragma once

#include "platform/desktop/Accessibility.h"

// Accessibility over AT-SPI: an AtspiClient for the calls, the session bus for the switch.
class AtspiAccessibility final : public Accessibility {
public:
    void enableForSession() override;
    QFuture<FocusedElement> focusedElement(qint64 processIdentifier) override;
    QFuture<AccessibleField> readField(const AccessibleElementRef& element, qsizetype maxCharacters) override;

    // Converts a program's offset (UTF-16 units for Qt programs, code points for the others) into
    // characters of `text`; clamped to the text.
    static qsizetype characterOffset(const QString& text, long offset, bool offsetsInUtf16);
    static qsizetype characterCount(const QString& text);

private:
    bool m_enabled = false;
};
