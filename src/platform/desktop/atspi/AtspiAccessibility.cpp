/*
 * Translates between AtspiClient, which answers through callbacks with UTF-8 strings and offsets
 * in the program's own units, and callers that want QFutures, QStrings and offsets in characters
 * as a reader sees them (grapheme clusters). focusedElement wraps the client's element reference
 * in an AtspiElement, and readField unwraps it to read the same element. Both share a QPromise
 * with their callback, which fills and finishes it. enableForSession stands apart and asks the
 * session's accessibility bus once to switch itself on.
 */
#include "platform/desktop/atspi/AtspiAccessibility.h"

#include "platform/base/Logging.h"
#include "platform/desktop/atspi/AtspiClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPromise>
#include <QTextBoundaryFinder>

QUELVOX_LOGGING_CATEGORY(lcAccessibility, "Accessibility")

namespace {

// Carries the client's reference behind the general element type, so callers can hold it and pass
// it back without knowing AT-SPI.
class AtspiElement final : public AccessibleElement {
public:
    explicit AtspiElement(AtspiClient::ElementRef element) : m_element(std::move(element)) {}
    const AtspiClient::ElementRef& element() const { return m_element; }

private:
    AtspiClient::ElementRef m_element;
};

QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

qsizetype AtspiAccessibility::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and stops once after each cluster, the end included: "e" with a
    // combining accent has its only stop at 2 and counts as one character. Empty text gives 0.
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

// Counts the characters that end at or before the offset, so an offset inside a character rounds
// down. Take an emoji of one surrogate pair followed by "a": offset 1 in code points is 2 units
// and gives 1 character, while offset 1 in UTF-16 falls inside the pair and gives 0. Offsets below
// zero give 0, and those past the end give the full count.
qsizetype AtspiAccessibility::characterOffset(const QString& text, long offset, bool offsetsInUtf16) {
    if (offset <= 0) {
        return 0;
    }
    qsizetype units = 0;  // the offset in UTF-16 units of `text`
    if (offsetsInUtf16) {
        units = std::min<qsizetype>(offset, text.size());
    } else {
        long codePoints = 0;
        while (units < text.size() && codePoints < offset) {
            // A high surrogate that ends the text counts as one unit, so `units` cannot pass the
            // text's size.
            units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
            ++codePoints;
        }
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    // The test for -1 must come first: past the last boundary position() is -1 too, which is below
    // any `units` and would keep the loop going.
    while (finder.toNextBoundary() != -1 && finder.position() <= units) {
        ++characters;
    }
    return characters;
}

void AtspiAccessibility::enableForSession() {
    if (m_enabled) {
        return;
    }
    // Set before the message is sent, so a failed attempt is not repeated by later calls.
    m_enabled = true;
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    // send() does not wait for an answer: false means that the message could not be sent, and a
    // refusal by the receiver is not seen here.
    if (!QDBusConnection::sessionBus().send(set)) {
        qCInfo(lcAccessibility) << "could not switch on accessibility for the session";
    } else {
        qCInfo(lcAccessibility) << "accessibility switched on for the session";
    }
}

QFuture<FocusedElement> AtspiAccessibility::focusedElement(qint64 processIdentifier) {
    // A QPromise cannot be copied; sharing it lets the callback be copied and keeps the promise
    // alive until the answer comes.
    auto promise = std::make_shared<QPromise<FocusedElement>>();
    QFuture<FocusedElement> future = promise->future();
    promise->start();
    AtspiClient::shared().focusedElement(static_cast<long>(processIdentifier), [promise](AtspiClient::Focus focus) {
        FocusedElement result;
        // Without an element the pointer stays null, but the role, flags and steps are still
        // passed on.
        if (focus.element) {
            result.element = std::make_shared<AtspiElement>(std::move(focus.element));
        }
        result.role = fromStd(focus.role);
        result.isPassword = focus.isPassword;
        result.hasText = focus.hasText;
        for (const std::string& step : focus.steps) {
            result.steps << fromStd(step);
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

QFuture<AccessibleField> AtspiAccessibility::readField(const AccessibleElementRef& element, qsizetype maxCharacters) {
    auto promise = std::make_shared<QPromise<AccessibleField>>();
    QFuture<AccessibleField> future = promise->future();
    promise->start();
    const auto* atspi = dynamic_cast<const AtspiElement*>(element.get());
    // A null reference and an element of another implementation both end up here; the future is
    // already finished when it is returned.
    if (atspi == nullptr) {
        AccessibleField none;
        none.error = QStringLiteral("no element");
        promise->addResult(none);
        promise->finish();
        return future;
    }
    // A character is at most two UTF-16 units or one code point in the program's count, so this many
    // units hold any field within the limit; the exact count in characters is taken after reading.
    const long maxUnits = static_cast<long>(std::min<qsizetype>(maxCharacters, 1 << 28)) * 2;
    // Capping at 1 << 28 before doubling keeps maxUnits at no more than 2^29, which fits a 32-bit
    // long. A limit of 1000 characters asks for up to 2000 units.
    AtspiClient::shared().readField(atspi->element(), maxUnits, [promise, maxCharacters](AtspiClient::Field read) {
        AccessibleField field;
        field.readable = read.readable;
        field.role = fromStd(read.role);
        field.isPassword = read.isPassword;
        field.error = fromStd(read.error);
        if (read.readable && read.text) {
            const QString text = fromStd(*read.text);
            field.length = characterCount(text);
            // A text over the limit reports only its length; neither the text nor a position is
            // filled in.
            if (field.length <= maxCharacters) {
                field.text = text;
                // The ends of a selection may come in either order, so the smaller is its start: 9
                // and 4 give 4. A negative selectionStart means that the caret is used, and if
                // that is negative too, the field keeps its default position.
                const long start =
                    read.selectionStart >= 0 ? std::min(read.selectionStart, read.selectionEnd) : read.caretOffset;
                if (start >= 0) {
                    field.selectionStart = characterOffset(text, start, read.offsetsInUtf16);
                }
            }
        } else if (read.readable) {
            field.length = read.characterCount;  // beyond the limit: not read, counted in the program's units
        }
        promise->addResult(std::move(field));
        promise->finish();
    });
    return future;
}
