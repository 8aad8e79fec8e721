/*
 * Hands the caller a fresh HttpClient to own and logs the transport used.
 */
#include "core/http/api_transport.h"

#include "core/debug_printer.h"

std::unique_ptr<HttpClient> createApiTransport()
{
    debugPrint(QStringLiteral("[api:transport] QNetworkAccessManager"));
    return std::make_unique<HttpClient>();
}
