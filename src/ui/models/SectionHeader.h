#pragma once

#include "ui/models/ModelCardContent.h"

#include <QWidget>

class ModelBadge;
class NoticeRow;
class TextLabel;

// The title of a section of the models page: the title and a coloured badge, then a subtitle, and under
// it, when given, a note that holds for every card of the section (said once there, not on each card).
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    SectionHeader(const QString& title, const QString& subtitle, const QString& badge, ModelPageColor badgeColor,
                  QWidget* parent = nullptr);

    void setHeader(const QString& title, const QString& subtitle, const QString& badge, ModelPageColor badgeColor);

    QString title() const;
    QString subtitle() const;
    // A note in one of the page's colours under the subtitle; an empty text hides it.
    void setNote(const QString& symbol, const QString& text, ModelPageColor color);
    QString noteText() const;
    QColor noteColour() const;
    ModelBadge* badge() const { return m_badge; }

protected:
    void changeEvent(QEvent* event) override;

private:
    TextLabel* m_title;
    ModelBadge* m_badge;
    TextLabel* m_subtitle;
    NoticeRow* m_note;
    ModelPageColor m_noteColor = ModelPageColor::orange;
};
