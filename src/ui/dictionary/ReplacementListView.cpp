#include "ui/dictionary/ReplacementListView.h"

#include "ui/common/Card.h"
#include "ui/dictionary/ReplacementListModel.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

namespace {
using Area = ReplacementRowDelegate::Area;
}  // namespace

ReplacementListView::ReplacementListView(QWidget* parent, ReplacementRowDelegate::Presentation presentation)
    : ActionListView(parent),
      m_model(new ReplacementListModel(this)),
      m_delegate(new ReplacementRowDelegate(this, presentation)),
      m_reveal(new QVariantAnimation(this)),
      m_hoverIn(new QVariantAnimation(this)),
      m_hoverOut(new QVariantAnimation(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    viewport()->setAttribute(Qt::WA_Hover);

    m_reveal->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_reveal->state() == QAbstractAnimation::Running) {
            m_model->setReveal(m_revealingKey, value.toReal());
        }
    });
    connect(m_reveal, &QVariantAnimation::finished, this,
            [this] { m_model->setReveal(m_revealingKey, m_reveal->endValue().toReal()); });
    QEasingCurve spring;
    spring.setCustomType(&Card::springCurve);
    for (QVariantAnimation* fade : {m_hoverIn, m_hoverOut}) {
        fade->setEasingCurve(spring);
        fade->setDuration(Card::kSpringMilliseconds);
    }
    connect(m_hoverIn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoveredProgress = value.toReal();
        updateRowWithShadow(m_hovered);
    });
    connect(m_hoverOut, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_leavingProgress = value.toReal();
        updateRowWithShadow(m_leaving);
    });
    // A new set of rows starts with its sections as they are stored; a reveal under way has nothing left
    // to reveal, and no row is hovered until the pointer moves.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_reveal->stop();
        m_hoverIn->stop();
        m_hoverOut->stop();
        m_hovered = QPersistentModelIndex();
        m_leaving = QPersistentModelIndex();
        m_hoveredProgress = 0.0;
        m_leavingProgress = 0.0;
    });
}

ReplacementListView::~ReplacementListView() = default;

ReplacementRowDelegate::RowGeometry ReplacementListView::rowGeometry(int row) const {
    const QModelIndex index = m_model->index(row);
    return m_delegate->rowGeometry(visualRect(index), index);
}

QRect ReplacementListView::headerRect(const QString& sectionKey) const {
    const int row = m_model->headerRow(sectionKey);
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

void ReplacementListView::animateReveal(const QString& sectionKey) {
    const DictionarySection* section = m_model->section(sectionKey);
    if (section == nullptr) {
        return;
    }
    finishAnimation();
    const qreal target = section->isExpanded ? 1.0 : 0.0;
    const qreal start = m_model->reveal(sectionKey);
    if (!isVisible() || start == target) {
        m_model->setReveal(sectionKey, target);
        return;
    }
    m_revealingKey = sectionKey;
    m_reveal->setStartValue(start);
    m_reveal->setEndValue(target);
    m_reveal->setDuration(std::max(1, static_cast<int>(std::lround(kRevealMilliseconds * std::abs(target - start)))));
    m_reveal->start();
}

bool ReplacementListView::isAnimating() const {
    return m_reveal->state() == QAbstractAnimation::Running;
}

void ReplacementListView::finishAnimation() {
    if (isAnimating()) {
        m_reveal->stop();
        m_model->setReveal(m_revealingKey, m_reveal->endValue().toReal());
    }
    m_hoverIn->stop();
    m_hoverOut->stop();
    m_hoveredProgress = m_hovered.isValid() ? 1.0 : 0.0;
    m_leavingProgress = 0.0;
    viewport()->update();
}

qreal ReplacementListView::hoverProgress(const QModelIndex& index) const {
    if (index.isValid() && index == m_hovered) {
        return m_hoveredProgress;
    }
    if (index.isValid() && index == m_leaving) {
        return m_leavingProgress;
    }
    return 0.0;
}

void ReplacementListView::setHovered(const QModelIndex& index) {
    if (QPersistentModelIndex(index) == m_hovered) {
        return;
    }
    updateRowWithShadow(m_hovered);
    m_hoverOut->stop();
    updateRowWithShadow(m_leaving);
    m_leaving = m_hovered;
    m_leavingProgress = m_hoveredProgress;
    m_hovered = index;
    m_hoveredProgress = 0.0;
    // Nothing to watch on a hidden list: no timer runs.
    if (!isVisible()) {
        m_hoveredProgress = m_hovered.isValid() ? 1.0 : 0.0;
        m_leavingProgress = 0.0;
        return;
    }
    if (m_leaving.isValid()) {
        m_hoverOut->setStartValue(m_leavingProgress);
        m_hoverOut->setEndValue(0.0);
        m_hoverOut->start();
    }
    m_hoverIn->stop();
    if (m_hovered.isValid()) {
        m_hoverIn->setStartValue(0.0);
        m_hoverIn->setEndValue(1.0);
        m_hoverIn->start();
    }
    updateRowWithShadow(m_hovered);
}

int ReplacementListView::controlAt(const QPoint& point, int& row) const {
    const QModelIndex index = indexAt(point);
    row = index.isValid() ? index.row() : -1;
    return index.isValid() ? static_cast<int>(m_delegate->areaAt(visualRect(index), index, point)) : 0;
}

void ReplacementListView::activate(int control, int row) {
    const auto area = static_cast<Area>(control);
    if (area == Area::sectionHeader) {
        if (const DictionarySection* section = m_model->sectionAt(row)) {
            Q_EMIT sectionClicked(section->key);
        }
        return;
    }
    WordReplacement* rule = m_model->ruleAt(row);
    if (rule == nullptr) {
        return;
    }
    switch (area) {
    case Area::toggle:
        Q_EMIT toggleRequested(rule);
        break;
    case Area::edit:
        Q_EMIT editRequested(rule);
        break;
    case Area::remove:
        Q_EMIT deleteRequested(rule);
        break;
    case Area::none:
    case Area::sectionHeader:
        break;
    }
}

int ReplacementListView::controlForKey(int key, int row) const {
    switch (m_model->kindAt(row)) {
    case ReplacementListModel::Kind::rule:
        switch (key) {
        case Qt::Key_Space:
            return static_cast<int>(Area::toggle);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return static_cast<int>(Area::edit);
        case Qt::Key_Delete:
            // Not Backspace: a user who thinks the search field still has the focus would lose a rule.
            return static_cast<int>(Area::remove);
        default:
            return 0;
        }
    case ReplacementListModel::Kind::sectionHeader: {
        const DictionarySection* section = m_model->sectionAt(row);
        const bool expanded = section != nullptr && section->isExpanded;
        const bool folds = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                           (key == Qt::Key_Left && expanded) || (key == Qt::Key_Right && !expanded);
        return folds ? static_cast<int>(Area::sectionHeader) : 0;
    }
    case ReplacementListModel::Kind::sectionEnd:
        break;
    }
    return 0;
}

bool ReplacementListView::takesFocus(int row) const {
    switch (m_model->kindAt(row)) {
    case ReplacementListModel::Kind::sectionHeader:
        return true;
    case ReplacementListModel::Kind::rule: {
        // Not the rows of a section that is folding away.
        const DictionarySection* section = m_model->sectionAt(row);
        return section == nullptr || section->isExpanded;
    }
    case ReplacementListModel::Kind::sectionEnd:
        break;
    }
    return false;
}

QVariant ReplacementListView::rowIdentity(int row) const {
    return m_model->identityAt(row);
}

bool ReplacementListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? m_delegate->toolTipAt(visualRect(index), index, help->pos()) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        }
        return true;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        const QModelIndex now = event->type() == QEvent::HoverLeave
                                    ? QModelIndex()
                                    : indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        setHovered(now);
        break;
    }
    default:
        break;
    }
    return ActionListView::viewportEvent(event);
}

void ReplacementListView::updateRowWithShadow(const QModelIndex& index) {
    if (index.isValid()) {
        viewport()->update(visualRect(index).adjusted(0, -Card::kShadowReach, 0, Card::kShadowReach));
    }
}

void ReplacementListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles) {
    ActionListView::dataChanged(topLeft, bottomRight, roles);
    if (roles.contains(ReplacementListModel::RevealRole)) {
        // Revealed rows change height: the rows below move.
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
}
