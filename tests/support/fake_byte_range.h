#pragma once

#include "fake_response.h"

#include <QByteArrayView>

// The answer to a request with this Range header (empty when it had none) for a body that
// answers byte ranges: 206 with the part asked for and its Content-Range, 416 with
// "Content-Range: bytes */SIZE" when the range starts past the end, the whole body with 200
// when there is no range or one this fake does not serve (several ranges, another unit). Every
// answer says "Accept-Ranges: bytes". Answers other than a plain 200 body go out unchanged.
FakeResponse answerByteRange(const FakeResponse &whole, QByteArrayView rangeHeader);
