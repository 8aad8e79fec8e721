/*
 * Records from the default audio input and emits the raw PCM as samples(). start() opens a fresh
 * source and reads whenever its device has data, while stop() detaches and releases that source. A
 * start that fails leaves its reason in m_error, and an error after that stops the feed and emits
 * failed().
 */
#include "platform/speech/microphone_audio_feed.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

namespace {

QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(SpeechAudioFeed::kSampleRate);
    format.setChannelCount(1);
    // Two bytes per sample: at 16 kHz mono, a tenth of a second is 3200 bytes.
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

MicrophoneAudioFeed::MicrophoneAudioFeed(QObject *parent) : SpeechAudioFeed(parent)
{}

MicrophoneAudioFeed::~MicrophoneAudioFeed()
{
    stop();
}

bool MicrophoneAudioFeed::isAvailable() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool MicrophoneAudioFeed::start()
{
    // A second start() replaces the running source instead of leaving two recording.
    stop();
    m_error.clear();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        m_error = u"No microphone is connected"_s;
        return false;
    }
    const QAudioFormat format = speechFormat();
    if (!device.isFormatSupported(format)) {
        m_error = u"The microphone cannot record 16 kHz mono audio"_s;
        return false;
    }
    m_source = new QAudioSource(device, format, this);
    // About a tenth of a second per piece keeps partial results lively.
    m_source->setBufferSize(format.bytesForDuration(100'000));
    connect(m_source, &QAudioSource::stateChanged, this, &MicrophoneAudioFeed::handleStateChanged);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        stop();
        m_error = u"The microphone could not be opened"_s;
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, [this] {
        if (m_device) {
            const QByteArray pcm = m_device->readAll();
            if (!pcm.isEmpty())
                Q_EMIT samples(pcm);
        }
    });
    return true;
}

void MicrophoneAudioFeed::stop()
{
    if (!m_source)
        return;
    // Cleared before the source is stopped, so a nested stop() finds nothing left to do.
    QAudioSource *source = std::exchange(m_source, nullptr);
    // Disconnected first, so a deliberate stop does not come back through handleStateChanged().
    source->disconnect(this);
    if (m_device)
        m_device->disconnect(this);
    m_device = nullptr;
    source->stop();
    // Deletion is deferred because this may run inside the source's own stateChanged signal.
    source->deleteLater();
}

void MicrophoneAudioFeed::handleStateChanged(QAudio::State state)
{
    if (!m_source || state != QAudio::StoppedState || m_source->error() == QAudio::NoError)
        return;
    // Read before stop(), which sets m_source to null.
    const QAudio::Error error = m_source->error();
    stop();
    Q_EMIT failed(error == QAudio::OpenError ? u"The microphone could not be opened"_s
                                             : u"The microphone stopped delivering audio"_s);
}
