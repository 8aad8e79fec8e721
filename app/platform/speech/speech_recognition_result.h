#pragma once

#include <QString>

// One result of a listen: every word recognised since listening began.
struct SpeechRecognitionResult
{
    QString recognizedWords;
    // The last result of the listen; earlier ones are partial.
    bool finalResult = false;
};
