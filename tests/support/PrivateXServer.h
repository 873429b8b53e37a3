#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// An X server of the test's own (Xvfb), optionally with a window manager (openbox), for what the shared
// session display cannot show: a desktop with EWMH, or one whose focus nobody else moves.
class PrivateXServer {
public:
    explicit PrivateXServer(bool withWindowManager);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N"
    QByteArray display() const { return m_display; }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_display;
};
