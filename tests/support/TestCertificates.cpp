/*
 * Makes two EC key pairs and two certificates in memory with OpenSSL: an authority that signs
 * itself and a server certificate which that authority signs. Both pass to Qt as PEM text, a form
 * the two libraries share. shared() makes the set once, and the configuration methods pick from it
 * what a server or a client needs.
 */
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// 7 * 24 * 3600 = 604800 seconds, counted from the moment a certificate is made.
constexpr long kValidSeconds = 7L * 24 * 3600;

// `value` is OpenSSL's text form, where a leading "critical," sets the critical flag. `issuer`
// serves values taken from the signer; a self-signed certificate passes itself.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // The certificate gets a copy (-1: at the end), so the extension stays ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Issuer, extensions and signature are left to the caller, who must sign last: the signature
// covers all the rest.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    Certificate certificate(X509_new());
    // The field counts from zero: 2 means X.509 version 3, which has extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // An hour back, so that a clock slightly behind still finds the certificate valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return certificate;
}

QByteArray pem(X509* certificate) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    // `data` points into the BIO's own memory; the QByteArray copies it before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

QByteArray pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // Without a cipher the key is written unencrypted, so QSslKey needs no passphrase.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

TestCertificates make() {
    const Key authorityKey(EVP_EC_gen("P-256"));
    const Key serverKey(EVP_EC_gen("P-256"));

    const Certificate authority = makeCertificate(authorityKey.get(), "Quelvox Test Authority", 1);
    X509_set_issuer_name(authority.get(), X509_get_subject_name(authority.get()));
    addExtension(authority.get(), authority.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(authority.get(), authority.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed before the server certificate is made: its "keyid:always" takes this identifier from
    // the authority.
    addExtension(authority.get(), authority.get(), NID_subject_key_identifier, "hash");
    X509_sign(authority.get(), authorityKey.get(), EVP_sha256());

    const Certificate server = makeCertificate(serverKey.get(), "127.0.0.1", 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(authority.get()));
    addExtension(server.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), authority.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), authority.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:127.0.0.2");
    addExtension(server.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    X509_sign(server.get(), authorityKey.get(), EVP_sha256());

    TestCertificates certificates;
    certificates.authority = QSslCertificate(pem(authority.get()));
    certificates.server = QSslCertificate(pem(server.get()));
    certificates.serverKey = QSslKey(pem(serverKey.get()), QSsl::Ec);
    return certificates;
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates certificates = make();
    return certificates;
}

QSslConfiguration TestCertificates::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The server's own certificate comes first, then the one that signed it.
    configuration.setLocalCertificateChain({server, authority});
    configuration.setPrivateKey(serverKey);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QSslConfiguration TestCertificates::trustingConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default list instead of adding to it.
    configuration.setCaCertificates({authority});
    return configuration;
}

QSslConfiguration TestCertificates::untrustingConfiguration() {
    return QSslConfiguration::defaultConfiguration();
}
