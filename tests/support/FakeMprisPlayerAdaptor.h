#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>

class FakeMprisPlayer;

// The org.mpris.MediaPlayer2.Player interface of a FakeMprisPlayer, as much of it as the app uses.
class FakeMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)

public:
    explicit FakeMprisPlayerAdaptor(FakeMprisPlayer* player);

    QString playbackStatus() const;

public Q_SLOTS:
    void Play();
    void Pause();

private:
    FakeMprisPlayer* m_player;
};
