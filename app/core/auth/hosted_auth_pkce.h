#pragma once

#include <QString>

// The proof key of the PKCE code exchange.
namespace HostedAuthPkce {

// A fresh code verifier: 64 characters of the URL-safe Base64 alphabet, from the system's
// random source.
QString newVerifier();
// The S256 challenge of a verifier: Base64url of its SHA-256 digest, without padding.
QString challengeFor(const QString &verifier);

} // namespace HostedAuthPkce
