/*
 * Makes a fresh Ed25519 key pair with OpenSSL and gives out its raw public key and one-shot
 * signatures. Each result is written into an array of the full fixed size, then cut to the length
 * OpenSSL reports.
 */
#include "support/Ed25519TestKey.h"

#include <openssl/evp.h>

void Ed25519TestKey::Free::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

Ed25519TestKey::Ed25519TestKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

Ed25519TestKey::~Ed25519TestKey() = default;

QByteArray Ed25519TestKey::publicKey() const {
    QByteArray raw(32, Qt::Uninitialized);
    std::size_t length = static_cast<std::size_t>(raw.size());
    EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
    raw.truncate(static_cast<qsizetype>(length));
    return raw;
}

QByteArray Ed25519TestKey::sign(const QByteArray& data) const {
    QByteArray signature(64, Qt::Uninitialized);
    std::size_t length = static_cast<std::size_t>(signature.size());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // No digest is named: Ed25519 hashes the message itself, and OpenSSL refuses a separate one
    // here.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key.get());
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size()));
    EVP_MD_CTX_free(context);
    signature.truncate(static_cast<qsizetype>(length));
    return signature;
}
