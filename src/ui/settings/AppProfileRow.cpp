#include "ui/settings/AppProfileRow.h"

#include "ui/common/DisclosureChevron.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/settings/AppProfileEditor.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIconSide = 24;
constexpr qreal kIconRadius = 5.0;
constexpr int kChevronSize = 13;  // the design's, before it is sized to the name
constexpr qreal kTileOpacity = 0.18;
constexpr qreal kInitialShare = 0.55;  // the initial's size in its tile

// The header: the whole row reacts to a click and draws nothing of its own (a plain button).
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {  // keyboard focus only
            QPainter painter(this);
            painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(palette()), 0.5), 1.0));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
};

// The application's icon, clipped to a rounded square as large as the name beside it grows. An
// application that has none gets a tile with its initial: a plain outlined square would read as a check
// box nobody ticked.
class AppIconView : public QWidget {
public:
    AppIconView(const QIcon& icon, const QString& name, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_initial(name.trimmed().left(1).toUpper()) {
        const int side = TextStyles::scaled(kIconSide);
        setFixedSize(side, side);
        setObjectName(icon.isNull() ? QStringLiteral("appInitial") : QStringLiteral("appIcon"));
        if (!icon.isNull()) {
            m_rim = rimOf(icon.pixmap(QSize(kRimSample, kRimSample)).toImage());
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal radius = kIconRadius * width() / kIconSide;
        const bool edged = needsEdge();
        // The edge rings the tile on the card, where its contrast holds; the tile sits inside it.
        const QRect tile = edged ? rect().adjusted(1, 1, -1, -1) : rect();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(tile), radius - (edged ? 1 : 0), radius - (edged ? 1 : 0));
        if (!m_icon.isNull()) {
            painter.save();
            painter.setClipPath(clip);
            painter.drawPixmap(tile, m_icon.pixmap(tile.size(), devicePixelRatioF()));
            painter.restore();
        } else {
            const QColor ink = QVColors::tone(QVColors::Tone::secondary, palette());
            painter.fillPath(clip, QVColors::withAlpha(ink, kTileOpacity));
            QFont letter = font();
            letter.setPixelSize(qRound(height() * kInitialShare));
            letter.setWeight(QFont::DemiBold);
            painter.setFont(letter);
            painter.setPen(ink);
            painter.drawText(rect(), Qt::AlignCenter, m_initial);
        }
        if (edged) {
            painter.setPen(QPen(QVColors::controlEdge(palette()), 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        }
    }

private:
    static constexpr int kRimSample = 32;
    static constexpr float kGreyChroma = 0.12F;  // of 1: what the eye still takes for grey

    // The mean colour along the straight stretches of the edge of the icon's plate (what is opaque of it:
    // many icons leave a see-through margin), its opacity kept: what meets the card around the tile.
    static QColor rimOf(const QImage& picture) {
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QRect plate;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 127) {
                    plate |= QRect(x, y, 1, 1);
                }
            }
        }
        if (plate.width() < 4 || plate.height() < 4) {
            return QColor(0, 0, 0, 0);  // nothing of a plate: see-through, or a wisp
        }
        double red = 0, green = 0, blue = 0, alpha = 0;
        int samples = 0;
        const auto add = [&](const QPoint at) {
            const QRgb pixel = image.pixel(at);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            alpha += qAlpha(pixel);
            ++samples;
        };
        // One pixel in from the plate's edge, whose own pixels are often antialiased; clear of its corners.
        const QRect inner = plate.adjusted(1, 1, -1, -1);
        for (int x = plate.left() + plate.width() / 4; x < plate.right() - plate.width() / 4; ++x) {
            add({x, inner.top()});
            add({x, inner.bottom()});
        }
        for (int y = plate.top() + plate.height() / 4; y < plate.bottom() - plate.height() / 4; ++y) {
            add({inner.left(), y});
            add({inner.right(), y});
        }
        if (alpha <= 0 || samples == 0) {
            return QColor(0, 0, 0, 0);
        }
        // From premultiplied sums back to a plain colour and its mean opacity.
        return QColor::fromRgbF(static_cast<float>(red / alpha), static_cast<float>(green / alpha),
                                static_cast<float>(blue / alpha), static_cast<float>(alpha / (255.0 * samples)));
    }

    // A tile of a colour of its own is told from the card by its hue; a grey one (a dark terminal icon,
    // the initial's faint plate) only by its lightness, which a dark icon on a dark card lacks. Such a
    // tile gets the edge a control has wherever it would not stand out by itself.
    bool needsEdge() const {
        if (m_icon.isNull()) {
            return true;
        }
        if (!m_rim.isValid() || m_rim.alphaF() < 0.5F) {
            return false;  // no plate of its own: the icon's own shape is what shows
        }
        const float chroma = std::max({m_rim.redF(), m_rim.greenF(), m_rim.blueF()}) -
                              std::min({m_rim.redF(), m_rim.greenF(), m_rim.blueF()});
        if (chroma > kGreyChroma) {
            return false;
        }
        for (const QColor& surface : QVColors::cardSurfaces(palette())) {
            if (QVColors::contrast(QVColors::over(m_rim, surface), surface) < QVColors::kControlContrast) {
                return true;
            }
        }
        return false;
    }

    QIcon m_icon;
    QString m_initial;
    QColor m_rim;
};

}  // namespace

AppProfileRow::AppProfileRow(const DetectedApp& app, const std::optional<AppProfile>& profile,
                             AppProfileManager& manager, QWidget* parent)
    : QWidget(parent), m_app(app), m_profile(profile), m_manager(manager) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new PlainButton(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(12, 8, 12, 8);
    headerLayout->setSpacing(10);
    m_icon = new AppIconView(app.icon, app.displayName, m_header);
    headerLayout->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new TextLabel(app.displayName, TextStyle::headline, QVColors::Tone::primary, m_header);
    m_summary = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary, m_header);
    // A summary that names every override with its state may not fit one line beside the chevron.
    m_summary->setWordWrap(true);
    texts->addWidget(m_name);
    texts->addWidget(m_summary);
    headerLayout->addLayout(texts, 1);
    m_chevron = new DisclosureChevron(kChevronSize, kAnimationMs, m_header);
    sizeChevron();
    headerLayout->addWidget(m_chevron, 0, Qt::AlignVCenter);
    column->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this, &AppProfileRow::toggle);

    // The editor slides in from the top edge and fades in; the area's height is what moves.
    m_editorArea = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(m_editorArea);
    areaLayout->setContentsMargins(12, 0, 12, 10);
    m_editorArea->setMaximumHeight(0);
    m_editorArea->setVisible(false);
    auto* opacity = new QGraphicsOpacityEffect(m_editorArea);
    opacity->setOpacity(0.0);
    m_editorArea->setGraphicsEffect(opacity);
    column->addWidget(m_editorArea);

    m_transition = new QParallelAnimationGroup(this);
    auto* height = new QPropertyAnimation(m_editorArea, "maximumHeight", m_transition);
    auto* fade = new QPropertyAnimation(opacity, "opacity", m_transition);
    for (QPropertyAnimation* animation : {height, fade}) {
        animation->setDuration(kAnimationMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    connect(m_transition, &QAbstractAnimation::finished, this, [this] {
        if (m_expanded) {
            m_editorArea->setMaximumHeight(QWIDGETSIZE_MAX);  // the custom prompt may grow it later
        } else {
            finishCollapse();
        }
    });
    updateHeader();
}

namespace {

// A field the profile holds: its short name in the summary and the setting's name as the editor shows it,
// each with the state a flag is set to. A bare name would read as "on" for a flag set to off.
struct Override {
    QString shortName;
    QString setting;
};

Override flag(const QString& shortName, const QString& setting, bool on) {
    return {shortName + (on ? QStringLiteral(" on") : QStringLiteral(" off")),
            setting + (on ? QStringLiteral(" On") : QStringLiteral(" Off"))};
}

QList<Override> overridesOf(const AppProfile& profile) {
    QList<Override> present;
    if (profile.appendTrailingSpace) {
        present.append(flag(QStringLiteral("space after paste"), AppProfileEditor::addSpaceAfterPaste,
                            *profile.appendTrailingSpace));
    }
    if (profile.smartInsertEnabled) {
        present.append(
            flag(QStringLiteral("smart insert"), AppProfileEditor::smartInsertLabel, *profile.smartInsertEnabled));
    }
    if (profile.removeFillerWords) {
        // "filler words off" would read as filler words taken out, the opposite of the setting off.
        present.append(
            flag(QStringLiteral("filler removal"), AppProfileEditor::removeFillerWords, *profile.removeFillerWords));
    }
    if (profile.formattingPreset) {
        present.append({QStringLiteral("preset"), QStringLiteral("Formatting Preset")});
    }
    if (profile.transcriptionPrompt) {
        present.append({QStringLiteral("prompt"), AppProfileEditor::customPromptLabel});
    }
    return present;
}

}  // namespace

QString AppProfileRow::overrideSummary(const AppProfile& profile) {
    QStringList names;
    for (const Override& each : overridesOf(profile)) {
        names << each.shortName;
    }
    return QStringLiteral("Custom: ") + names.join(QStringLiteral(", "));
}

QString AppProfileRow::overrideDetail(const AppProfile& profile) {
    QStringList names;
    for (const Override& each : overridesOf(profile)) {
        names << each.setting;
    }
    return QStringLiteral("Set for this app: ") + names.join(QStringLiteral(", "));
}

QString AppProfileRow::summaryDetail() const {
    return m_summary->toolTip();
}

QString AppProfileRow::summaryText() const {
    return m_summary->text();
}

void AppProfileRow::updateHeader() {
    m_name->setText(m_app.displayName);
    if (m_profile && m_profile->hasOverrides()) {
        m_summary->setText(overrideSummary(*m_profile));
        m_summary->setToolTip(overrideDetail(*m_profile));
        m_summary->setColour(QVColors::hue(QVColors::Hue::blue, palette()));
    } else {
        m_summary->setText(QStringLiteral("Using defaults"));
        m_summary->setToolTip(QString());
        m_summary->setTone(QVColors::Tone::secondary);
    }
}

// The chevron is as tall as a line of the name beside it, at any desktop font: its box's height, which its
// stroke nearly fills, not the caption's size, which leaves a speck beside a large name.
void AppProfileRow::sizeChevron() {
    const int side = m_name->fontMetrics().height();
    m_chevron->setFixedSize(side, side);
}

void AppProfileRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        updateHeader();  // the blue of the summary has a light and a dark shade
    } else if (event->type() == QEvent::FontChange) {
        sizeChevron();
    }
    QWidget::changeEvent(event);
}

void AppProfileRow::setApp(const DetectedApp& app) {
    m_app = app;
    updateHeader();
}

void AppProfileRow::setProfile(const std::optional<AppProfile>& profile) {
    m_profile = profile;
    updateHeader();
}

void AppProfileRow::toggle() {
    setExpanded(!m_expanded);
}

void AppProfileRow::setExpanded(bool expanded, bool animated) {
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_transition->stop();
    m_chevron->setOpen(expanded, animated);
    auto* height = static_cast<QPropertyAnimation*>(m_transition->animationAt(0));
    auto* fade = static_cast<QPropertyAnimation*>(m_transition->animationAt(1));
    auto* opacity = static_cast<QGraphicsOpacityEffect*>(m_editorArea->graphicsEffect());
    if (expanded) {
        if (m_editor == nullptr) {
            m_editor = new AppProfileEditor(m_app, m_manager, m_editorArea);
            m_editorArea->layout()->addWidget(m_editor);
        }
        m_editorArea->setVisible(true);
        const int full = m_editorArea->sizeHint().height();
        if (!animated || !isVisible()) {
            m_editorArea->setMaximumHeight(QWIDGETSIZE_MAX);
            opacity->setOpacity(1.0);
        } else {
            height->setStartValue(m_editorArea->height());
            height->setEndValue(full);
            fade->setStartValue(opacity->opacity());
            fade->setEndValue(1.0);
            m_transition->start();
        }
    } else if (!animated || !isVisible()) {
        finishCollapse();
    } else {
        height->setStartValue(m_editorArea->height());
        height->setEndValue(0);
        fade->setStartValue(opacity->opacity());
        fade->setEndValue(0.0);
        m_transition->start();
    }
    Q_EMIT expandedChanged(expanded);
}

void AppProfileRow::finishCollapse() {
    m_editorArea->setMaximumHeight(0);
    m_editorArea->setVisible(false);
    static_cast<QGraphicsOpacityEffect*>(m_editorArea->graphicsEffect())->setOpacity(0.0);
    if (m_editor != nullptr) {
        // Unsaved edits go with the editor; the next opening shows what is stored.
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
}
