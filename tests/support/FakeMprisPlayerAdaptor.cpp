#include "support/FakeMprisPlayerAdaptor.h"

#include "support/FakeMprisPlayer.h"

FakeMprisPlayerAdaptor::FakeMprisPlayerAdaptor(FakeMprisPlayer* player)
    : QDBusAbstractAdaptor(player), m_player(player) {}

QString FakeMprisPlayerAdaptor::playbackStatus() const {
    return m_player->playbackStatus();
}

void FakeMprisPlayerAdaptor::Play() {
    m_player->receivePlay();
}

void FakeMprisPlayerAdaptor::Pause() {
    m_player->receivePause();
}
