#pragma once

#include <QObject>

#include <memory>

class SpeechAudioFeed;
class SpeechDecoder;

// Dictation's microphone (Qt Multimedia) and recogniser (PocketSphinx) live in a library of
// their own, loaded the first time dictation starts. Both throw AppException when that
// library cannot be loaded.
namespace SpeechLibrary {

// The default microphone.
SpeechAudioFeed *createMicrophoneFeed(QObject *parent = nullptr);
// The on-device recogniser with its installed model; none when no model is installed.
std::unique_ptr<SpeechDecoder> createDecoder();

} // namespace SpeechLibrary
