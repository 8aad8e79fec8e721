#pragma once

#include "platform/speech/speech_decoder.h"

#include <QString>

#include <memory>

struct ps_decoder_s;
struct cmd_ln_s;

// The PocketSphinx recogniser with its US English model (acoustic model, language model and
// pronunciation dictionary).
class PocketSphinxDecoder : public SpeechDecoder
{
public:
    // The model folder of the installed package, "<dir>/en-us/...".
    static QString defaultModelDirectory();
    // nullptr when the model is missing or does not load.
    static std::unique_ptr<PocketSphinxDecoder> create(const QString &modelDirectory);

    ~PocketSphinxDecoder() override;

    void beginUtterance() override;
    void process(const QByteArray &pcm) override;
    QString hypothesis() override;
    bool inSpeech() const override;
    QString endUtterance() override;

private:
    PocketSphinxDecoder(cmd_ln_s *config, ps_decoder_s *decoder);

    cmd_ln_s *m_config = nullptr;
    ps_decoder_s *m_decoder = nullptr;
    bool m_inUtterance = false;
    // Half a sample left over from an odd-sized piece of audio.
    QByteArray m_pending;
};
