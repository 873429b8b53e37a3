#pragma once

#include "ui/models/DownloadProgressFigures.h"

#include <QMap>
#include <QWidget>

#include <functional>

class ModelButton;
class ProgressTrack;
class TextLabel;

// The progress of one model download: what is being fetched, a thin bar and the percentage under its
// end, followed by a small Cancel button. Fed the controller's whole progress table; it picks out
// this model's entries.
class DownloadProgressView : public QWidget {
    Q_OBJECT

public:
    DownloadProgressView(const QString& modelName, const QString& displayName, bool hasEncoderPart,
                         std::function<void()> onCancel, QWidget* parent = nullptr);

    void setDownloadProgress(const QMap<QString, double>& downloadProgress);

    const DownloadProgressFigures& figures() const { return m_figures; }
    QString phaseText() const;
    QString percentText() const;
    // The bar's fill as a fraction of the track, where the animation is now.
    double shownFill() const;
    ModelButton* cancelButton() const { return m_cancel; }

private:
    QString m_modelName;
    QString m_displayName;
    bool m_hasEncoderPart;
    DownloadProgressFigures m_figures;
    TextLabel* m_phase;
    ProgressTrack* m_track;
    TextLabel* m_percent;
    ModelButton* m_cancel;
};
