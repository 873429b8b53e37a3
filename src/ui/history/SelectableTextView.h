#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DictionaryTextView;

// A transcript as read-only text that can be selected and copied, and whose context menu offers
// "Add to Dictionary…" for the selected words. It draws no background or border of its own, sets its
// text flush with its edges in the body font, and is exactly as tall as its text needs at its width.
class SelectableTextView : public QWidget {
    Q_OBJECT

public:
    // Width used to measure when the caller proposes none.
    static constexpr int kDefaultWidth = 300;

    SelectableTextView(const QString& text, std::function<void(const QString&)> onAddToDictionary,
                       QWidget* parent = nullptr);

    // Replaces the text only when it differs, so that a selection survives an unchanged update.
    void setText(const QString& text);
    QString text() const;
    void setOnAddToDictionary(std::function<void(const QString&)> callback);

    // The size the text needs at `width` (kDefaultWidth when none): laid out at least 1 pixel wide, the
    // width answered as proposed.
    QSize sizeThatFits(std::optional<int> width) const;

    DictionaryTextView* textView() const { return m_textView; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    DictionaryTextView* m_textView;
};
