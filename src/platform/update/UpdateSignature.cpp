/*
 * Checks an archive's Ed25519 signature against a raw public key. verify() first refuses inputs of
 * the wrong size or kind, then maps the file and hands OpenSSL the whole content in one call; each
 * failure returns a Problem with its own text. The mapping and the OpenSSL objects are released by
 * their owners on each way out, while the descriptor stays the caller's.
 */
#include "platform/update/UpdateSignature.h"

#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <memory>

namespace UpdateSignature {

namespace {

constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The file mapped for reading, unmapped when it goes.
class Mapping {
public:
    // mmap() refuses a length of zero, so such a file is not mapped and data() stays null, as
    // after a failure.
    Mapping(int fd, std::size_t size) : m_size(size) {
        if (size > 0) {
            void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            // mmap() reports failure as MAP_FAILED, which is not null; it is turned into null so
            // that one test serves data() and the destructor.
            m_data = address == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(address);
        }
    }
    ~Mapping() {
        if (m_data != nullptr) {
            ::munmap(const_cast<unsigned char*>(m_data), m_size);
        }
    }
    // A copy would unmap the same pages twice.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    const unsigned char* data() const { return m_data; }

private:
    const unsigned char* m_data = nullptr;
    std::size_t m_size;
};

}  // namespace

QByteArray publicKeyFromBase64(const QByteArray& base64) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty result makes verify() stop at its key size check.
    return decoded && decoded.decoded.size() == kKeyBytes ? decoded.decoded : QByteArray();
}

Result<void, Problem> verify(int fd, const QByteArray& signature, const QByteArray& publicKey) {
    if (publicKey.size() != kKeyBytes) {
        return Problem{QStringLiteral("no key to check updates with")};
    }
    if (signature.size() != kSignatureBytes) {
        return Problem{QStringLiteral("the signature is not 64 bytes")};
    }
    struct stat info {};
    // Only a regular file has a size that describes its content; a pipe or a device is turned away
    // here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return Problem{QStringLiteral("the archive is not a file with content")};
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // The mapping starts at offset 0 whatever the descriptor's position, so a file just written
    // through `fd` needs no rewinding.
    const Mapping mapping(fd, size);
    if (mapping.data() == nullptr) {
        return Problem{QStringLiteral("the archive cannot be read")};
    }
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()),
                                    static_cast<std::size_t>(publicKey.size())));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses an
    // explicit digest here.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return Problem{QStringLiteral("the key cannot be used")};
    }
    const int verdict = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                         static_cast<std::size_t>(signature.size()), mapping.data(), size);
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, so a test for nonzero would accept an error.
    if (verdict != 1) {
        return Problem{QStringLiteral("the archive is not signed by Quelvox’s key")};
    }
    return {};
}

}  // namespace UpdateSignature
