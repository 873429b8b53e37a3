#pragma once

#include "ui/common/RoundedPanel.h"

#include <QString>

class TextLabel;

// One metric of the detail pane: a symbol and a title in small print over a large value.
class MetadataCard : public RoundedPanel {
    Q_OBJECT

public:
    static constexpr int kValuePixels = 20;

    MetadataCard(const QString& title, const QString& value, const QString& icon, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    void setValue(const QString& value);
    QString icon() const { return m_icon; }

private:
    QString m_icon;
    TextLabel* m_title;
    TextLabel* m_value;
};
