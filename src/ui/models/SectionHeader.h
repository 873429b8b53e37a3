#pragma once

#include "ui/models/ModelCardContent.h"

#include <QWidget>

class ModelBadge;
class TextLabel;

// The title of a section of the models page: the title and a coloured badge, then a subtitle.
class SectionHeader : public QWidget {
    Q_OBJECT

public:
    SectionHeader(const QString& title, const QString& subtitle, const QString& badge, ModelPageColor badgeColor,
                  QWidget* parent = nullptr);

    void setHeader(const QString& title, const QString& subtitle, const QString& badge, ModelPageColor badgeColor);

    QString title() const;
    QString subtitle() const;
    ModelBadge* badge() const { return m_badge; }

private:
    TextLabel* m_title;
    ModelBadge* m_badge;
    TextLabel* m_subtitle;
};
