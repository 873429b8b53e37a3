#pragma once

#include <QByteArray>

#include <memory>

struct evp_pkey_st;

// An Ed25519 key pair made for one test: its raw public key, and signatures over whole files, as the
// release signing (`openssl pkeyutl -sign -rawin`) makes them.
class Ed25519TestKey {
public:
    Ed25519TestKey();
    ~Ed25519TestKey();
    Ed25519TestKey(const Ed25519TestKey&) = delete;
    Ed25519TestKey& operator=(const Ed25519TestKey&) = delete;

    // The 32 raw bytes.
    QByteArray publicKey() const;
    // The 64-byte signature of `data`.
    QByteArray sign(const QByteArray& data) const;

private:
    struct Free {
        void operator()(evp_pkey_st* key) const;
    };
    std::unique_ptr<evp_pkey_st, Free> m_key;
};
