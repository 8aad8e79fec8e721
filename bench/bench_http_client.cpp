// Streaming throughput of the HTTP client on loopback, and the cost of the request log's
// redaction of a large JSON body.
#include "core/http/api_request_log.h"
#include "core/http/http_client.h"
#include "core/http/http_stream.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;
// Gives 3,200 chunks of 64 KiB. The size should stay a multiple of the chunk size, as the division
// below would drop a remainder.
constexpr qsizetype kStreamBytes = 200 * 1024 * 1024;

void benchStreaming()
{
    FakeService service;
    // One shared chunk repeated: the fake holds 64 KiB, not 200 MB.
    const QByteArray chunk(kChunkSize, 'k');
    service.route("GET",
                  "/stream",
                  FakeResponse::eventStream(QList<QByteArray>(kStreamBytes / kChunkSize, chunk)));
    HttpClient client;
    HttpRequestOptions options;
    options.path = service.url(u"/stream").toString();
    options.responseType = HttpResponseType::stream;

    QElapsedTimer clock;
    // Starts before the request, so connecting and waiting for the headers count towards the
    // throughput.
    clock.start();
    const HttpResponse response = awaitTask(client.request(options), 120000);
    qsizetype received = 0;
    int chunks = 0;
    // Ends when next() yields no value. The test is for presence, so an empty piece would be
    // counted and would not end the loop.
    while (const std::optional<QByteArray> piece = awaitTask(response.stream()->next(), 120000)) {
        received += piece->size();
        ++chunks;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The count is of pieces as the client returned them, which need not equal the 3,200 chunks
    // that were sent.
    std::printf("streamed %lld MB in %.2f s: %.0f MB/s (%d chunks handed out)\n",
                qlonglong(received / (1024 * 1024)),
                seconds,
                received / (1024.0 * 1024.0) / seconds,
                chunks);
}

void benchRedaction()
{
    Json items = Json::array();
    // Serialising the whole array just to learn its size is costly, so it is done once per 500
    // items. The body may therefore pass 1 MiB by up to one batch.
    for (int i = 0; items.dump().size() < 1024 * 1024; i += 500) {
        // Continues from the batch's start, so the ids and tokens stay distinct across batches.
        for (int j = i; j < i + 500; ++j) {
            // The token sits directly in the item and the key one level deeper, so the redaction
            // meets such fields at two depths.
            items.push_back({{"id", j},
                             {"name", "item " + std::to_string(j)},
                             {"access_token", "tok-" + std::to_string(j)},
                             {"meta", {{"apiKey", "k"}, {"tags", {"a", "b", "c"}}}}});
        }
    }
    const Json body = {{"items", items}};
    // Measures the unredacted body in compact form, outside the timed span; the printed characters
    // are counted apart.
    const double megabytes = body.dump().size() / (1024.0 * 1024.0);
    constexpr int kRounds = 20;
    QElapsedTimer clock;
    clock.start();
    // Summing the sizes makes use of each result; the total is divided by the rounds when printed.
    qsizetype printed = 0;
    for (int round = 0; round < kRounds; ++round)
        printed += ApiRequestLog::debugPayload(body).size();
    const double ms = clock.nsecsElapsed() / 1e6 / kRounds;
    std::printf("redacted a %.2f MB JSON body in %.1f ms (%.0f MB/s; %lld characters)\n",
                megabytes,
                ms,
                megabytes / (ms / 1000.0),
                qlonglong(printed / kRounds));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchStreaming();
    benchRedaction();
    return 0;
}
