#include "ui/settings/PolishSetupHelp.h"

#include "polish/LocalPolishService.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kLineSpacing = 6;
// Between the guide's blocks: the steps, the Ollama way, the tip.
constexpr int kGuideBlockSpacing = 12;
// A step's number stands in a column of its own, so the step's words (and a warning under it) line up.
constexpr int kGuideNumberWidth = 14;
constexpr int kGuideNumberGap = 6;
constexpr int kSpaceAboveContent = 4;
constexpr int kSymbolSize = 14;
constexpr int kChevronWidth = 12;
constexpr qreal kChevronHalf = 3.0;

// One run of a line: its text and whether it is bold.
using Run = std::pair<QString, bool>;

// Where a line stands: across the guide, as a numbered step, or under the step before it, in line with its
// words (a warning about that step).
enum class Place { across, step, underStep };

struct Line {
    std::vector<Run> runs;
    std::optional<QVColors::Hue> hue;  // a warning's bold lead; its words stay in the secondary tone
    bool secondary = false;
    Place place = Place::across;
    bool opensBlock = false;  // set apart from the lines above it
};

Line plain(std::vector<Run> runs) {
    return {std::move(runs), std::nullopt, false, Place::across, false};
}

Line step(std::vector<Run> runs) {
    return {std::move(runs), std::nullopt, false, Place::step, false};
}

// Only the warning's sign is orange, its bold lead in the colour of its words: the guide's two warnings
// stand out from the steps while the guide keeps to the one accent of its plate.
Line warning(std::vector<Run> runs) {
    return {std::move(runs), QVColors::Hue::orange, true, Place::underStep, false};
}

Line block(std::vector<Run> runs) {
    return {std::move(runs), std::nullopt, false, Place::across, true};
}

Line tip(std::vector<Run> runs) {
    return {std::move(runs), std::nullopt, true, Place::across, true};
}

const QString kQuote = QStringLiteral("\"");

std::vector<Line> helpLines() {
    return {
        // Linux has no built-in model for polish to use instead, so the guide is what polish needs.
        plain({{QStringLiteral("Polish runs on a local server of your own. To set one up:"), false}}),
        step({{QStringLiteral("1.  Install "), false},
              {QStringLiteral("LM Studio"), true},
              {QStringLiteral(" (https://lmstudio.ai), or Ollama."), false}}),
        step({{QStringLiteral("2.  Download "), false},
              {QStringLiteral("Llama 3.2 3B Instruct"), true},
              {QStringLiteral(" (") + PolishSetupHelp::recommendedDownloadText() +
                   QStringLiteral(") \u2014 the recommended model. In LM Studio, search ") + kQuote +
                   QStringLiteral("llama 3.2 3b") + kQuote + QStringLiteral(" and grab the Instruct build."),
               false}}),
        warning(
            {{QStringLiteral("\u26A0\uFE0F Load it with a small context: "), true},
             {QStringLiteral("in LM Studio's load dialog set Context Length to about 4096. Its much larger default "
                             "reserves ~9 GB and LM Studio refuses to load it on a 16 GB computer \u2014 polish then "
                             "silently does nothing."),
              false}}),
        step({{QStringLiteral("3.  In LM Studio, start the local server (127.0.0.1:1234)."), false}}),
        step({{QStringLiteral("4.  Press the refresh button above \u2014 your model appears in the list."), false}}),
        warning({{QStringLiteral("\u26A0\uFE0F Keep the model loaded: "), true},
                 {QStringLiteral("load your model manually in LM Studio (rather than letting it load on demand). "
                                 "A model you load yourself stays loaded, so polish never waits for it to load "
                                 "again."),
                  false}}),
        block({{QStringLiteral("Using Ollama instead? Run "), false},
               {QStringLiteral("ollama pull llama3.2:3b"), true},
               {QStringLiteral(" \u2014 keep ") + kQuote + QStringLiteral("Disable model thinking") + kQuote +
                    QStringLiteral(" on (the default; it shows above this guide once your model is found). Serves "
                                   "automatically on 127.0.0.1:11434."),
                false}}),
        tip({{QStringLiteral("Tip: LM Studio's model idle-timeout keeps the model warm for instant polish. Longer = "
                             "snappier; shorter = frees RAM between dictations."),
              false}}),
    };
}

// The group's label: a disclosure chevron, the book symbol and the title, all in the accent colour.
class DisclosureHeader : public QAbstractButton {
public:
    explicit DisclosureHeader(QWidget* parent) : QAbstractButton(parent) {
        setText(QStringLiteral("How to set up local polish"));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QFont face = TextStyles::font(TextStyle::subheadline);
        face.setWeight(QFont::DemiBold);
        setFont(face);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        const int symbol = TextStyles::scaled(kSymbolSize);
        return {TextStyles::scaled(kChevronWidth) + 4 + symbol + 6 + metrics.horizontalAdvance(text()) + 2,
                std::max(metrics.height(), symbol) + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = QVColors::accentForeground(palette());
        const qreal middle = height() / 2.0;

        // The chevron points right when closed and down when open; it grows with the title beside it.
        QPainterPath chevron;
        const qreal chevronWidth = TextStyles::scaled(kChevronWidth);
        const qreal half = kChevronHalf * TextStyles::scale();
        const qreal centreX = chevronWidth / 2.0;
        if (isChecked()) {
            chevron.moveTo(centreX - half, middle - half / 2);
            chevron.lineTo(centreX, middle + half / 2);
            chevron.lineTo(centreX + half, middle - half / 2);
        } else {
            chevron.moveTo(centreX - half / 2, middle - half);
            chevron.lineTo(centreX + half / 2, middle);
            chevron.lineTo(centreX - half / 2, middle + half);
        }
        painter.setPen(QPen(QVColors::tone(QVColors::Tone::secondary, palette()), 1.6, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawPath(chevron);

        // As large as the words, with the desktop's font.
        const int side = TextStyles::scaled(kSymbolSize);
        const QRectF symbol(chevronWidth + 4, middle - side / 2.0, side, side);
        Symbol::paint(painter, QStringLiteral("book.circle.fill"), symbol, accent);
        painter.setPen(accent);
        painter.setFont(font());
        painter.drawText(QRectF(symbol.right() + 6, 0, width() - symbol.right() - 6, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            const qreal ring = QuelvoxStyle::kFocusRingWidth;
            painter.setPen(QPen(QuelvoxStyle::focusRingColor(palette()), ring));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), 4, 4);
        }
    }
};

// A step's number ("1.") and its words, apart; no number for any other line.
std::pair<QString, std::vector<Run>> numbered(const Line& line) {
    std::vector<Run> runs = line.runs;
    if (line.place != Place::step || runs.empty()) {
        return {QString(), runs};
    }
    const qsizetype end = runs.front().first.indexOf(QLatin1Char(' '));
    const QString number = runs.front().first.left(end);
    runs.front().first = runs.front().first.mid(end).trimmed() + QLatin1Char(' ');
    return {number, runs};
}

// Where the warning sign's colour goes in a line's text: filled in with the palette's shade of the line's
// hue.
const QString kLeadColour = QStringLiteral("{lead}");
const QString kWarningSign = QStringLiteral("\u26A0\uFE0F");

QString html(const std::vector<Run>& runs, bool colouredLead) {
    QString out;
    for (const auto& [text, bold] : runs) {
        QString escaped = text.toHtmlEscaped();
        if (colouredLead && bold && text.startsWith(kWarningSign)) {
            escaped = QStringLiteral("<span style=\"color:%1\">").arg(kLeadColour) + kWarningSign +
                      QStringLiteral("</span>") + text.mid(kWarningSign.size()).toHtmlEscaped();
        }
        out += bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return out;
}

QLabel* lineLabel(const QString& text, const Line& line, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(label, TextStyle::caption);
    label->setProperty("hue", line.hue ? static_cast<int>(*line.hue) : -1);
    label->setProperty("secondary", line.secondary);
    label->setProperty("html", text);
    return label;
}

}  // namespace

QString PolishSetupHelp::recommendedDownloadText() {
    return LocalPolishService::diskSizeString(kRecommendedDownloadBytes);
}

PolishSetupHelp::PolishSetupHelp(QWidget* parent)
    : QWidget(parent), m_header(new DisclosureHeader(this)), m_content(new QWidget(this)) {
    setObjectName(QStringLiteral("polishSetupHelp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpaceAboveContent);
    layout->addWidget(m_header, 0, Qt::AlignLeft);
    layout->addWidget(m_content);

    auto* lines = new QVBoxLayout(m_content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(kLineSpacing);
    // Short steps a user follows one by one: each number in a column of its own, a step's warning under its
    // words, and the other way (Ollama) and the tip set apart.
    for (const Line& line : helpLines()) {
        if (line.opensBlock) {
            lines->addSpacing(kGuideBlockSpacing - kLineSpacing);
        }
        const auto [number, runs] = numbered(line);
        QLabel* words = lineLabel(html(runs, line.hue.has_value()), line, m_content);
        if (line.place == Place::across) {
            lines->addWidget(words);
            m_lines.append(QPair<QLabel*, QLabel*>(nullptr, words));
            continue;
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(TextStyles::scaled(kGuideNumberGap));
        QLabel* numberLabel = nullptr;
        if (line.place == Place::step) {
            numberLabel = lineLabel(number, line, m_content);
            numberLabel->setProperty("secondary", true);
            numberLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
            numberLabel->setFixedWidth(TextStyles::scaled(kGuideNumberWidth));
            row->addWidget(numberLabel, 0, Qt::AlignTop);
        } else {
            // A spacer takes no spacing after it: the gap is its own.
            row->addSpacing(TextStyles::scaled(kGuideNumberWidth) + TextStyles::scaled(kGuideNumberGap));
        }
        row->addWidget(words, 1, Qt::AlignTop);
        lines->addLayout(row);
        m_lines.append(QPair<QLabel*, QLabel*>(numberLabel, words));
    }

    m_header->setChecked(true);
    connect(m_header, &QAbstractButton::toggled, this, [this](bool open) {
        if (open != m_expanded) {
            m_expanded = open;
            m_content->setVisible(open);
            Q_EMIT expandedChanged(open);
        }
    });
    applyColours();
}

void PolishSetupHelp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColours();
    }
}

// The lines' colours follow the palette, so a switch between light and dark reaches them too.
void PolishSetupHelp::applyColours() {
    for (QLabel* label : m_content->findChildren<QLabel*>()) {
        const int hue = label->property("hue").toInt();
        if (hue >= 0) {
            const QColor lead = QVColors::hue(static_cast<QVColors::Hue>(hue), palette());
            label->setText(label->property("html").toString().replace(kLeadColour, lead.name()));
        }
        QColor colour = QVColors::tone(QVColors::Tone::primary, palette());
        if (label->property("secondary").toBool()) {
            colour = QVColors::tone(QVColors::Tone::secondary, palette());
        }
        QPalette own = palette();
        own.setColor(QPalette::WindowText, colour);
        label->setPalette(own);
    }
}

void PolishSetupHelp::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_header->setChecked(expanded);
    m_content->setVisible(expanded);
}

QStringList PolishSetupHelp::lines() const {
    QStringList texts;
    for (const auto& [number, words] : m_lines) {
        const QString plain = QTextDocumentFragment::fromHtml(words->text()).toPlainText();
        texts << (number != nullptr ? number->text() + QStringLiteral("  ") + plain : plain);
    }
    return texts;
}

void PolishSetupHelp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = QVColors::accent(palette());
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(plate, QVColors::withAlpha(accent, 0.08));
    painter.setPen(QPen(QVColors::withAlpha(accent, 0.25), 1));
    painter.drawPath(plate);
}
