/*
 * Makes the two halves of a PKCE exchange: a random verifier and the SHA-256 challenge derived
 * from it.
 */
#include "core/auth/hosted_auth_pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// 48 bytes give 64 characters, well inside the 43 to 128 the exchange allows.
constexpr int kVerifierWords = 12;

} // namespace

QString HostedAuthPkce::newVerifier()
{
    QByteArray bytes(kVerifierWords * int(sizeof(quint32)), Qt::Uninitialized);
    // The length counts 32-bit words, not bytes: 12 words fill the 48 bytes exactly.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          kVerifierWords);
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

QString HostedAuthPkce::challengeFor(const QString &verifier)
{
    // Latin-1 loses nothing here, as a verifier is plain ASCII. The 32-byte digest becomes 43
    // characters.
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kBase64Url));
}
