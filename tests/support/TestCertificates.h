#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// A throwaway certificate authority and a server certificate it signed for 127.0.0.1 and 127.0.0.2,
// made with OpenSSL when a test first asks for them and never written anywhere: HTTPS tests run
// against real TLS without any key in the repository.
class TestCertificates {
public:
    static const TestCertificates& shared();

    // What a LoopbackHttpServer in TLS mode presents.
    QSslConfiguration serverConfiguration() const;
    // What a client that trusts the test authority (and nothing else) uses.
    QSslConfiguration trustingConfiguration() const;
    // What a client that does not know the test authority uses: the system's trust only.
    static QSslConfiguration untrustingConfiguration();

    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
};
