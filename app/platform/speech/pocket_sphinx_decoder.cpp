/*
 * Passes 16-bit PCM to a PocketSphinx decoder one utterance at a time and turns its best guess
 * into text. create() checks the model files, builds the configuration and then the decoder, and
 * hands both to an instance that owns them until it is destroyed. m_inUtterance gates the calls:
 * audio is taken and partial words are given only between beginUtterance() and endUtterance().
 * m_pending carries an odd byte from one process() call to the next.
 */
#include "platform/speech/pocket_sphinx_decoder.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString hypothesisOf(ps_decoder_t *decoder)
{
    int32 score = 0;
    const char *words = ps_get_hyp(decoder, &score);
    // ps_get_hyp() gives null while nothing has been recognised, which becomes an empty string.
    // The text belongs to the decoder, so it is copied out here.
    return words ? QString::fromUtf8(words).simplified() : QString();
}

} // namespace

QString PocketSphinxDecoder::defaultModelDirectory()
{
    return QStringLiteral(KESTRIN_POCKETSPHINX_MODEL_DIR);
}

std::unique_ptr<PocketSphinxDecoder> PocketSphinxDecoder::create(const QString &modelDirectory)
{
    const QDir model(QDir(modelDirectory).filePath(u"en-us"_s));
    const QString acoustic = model.filePath(u"en-us"_s);
    const QString language = model.filePath(u"en-us.lm.bin"_s);
    const QString dictionary = model.filePath(u"cmudict-en-us.dict"_s);
    // The acoustic model is a folder, the other two are single files. For a modelDirectory of /m
    // they are /m/en-us/en-us, /m/en-us/en-us.lm.bin and /m/en-us/cmudict-en-us.dict.
    if (!QFileInfo(acoustic).isDir() || !QFileInfo::exists(language) ||
        !QFileInfo::exists(dictionary))
        return nullptr;

    // These arrays own the bytes behind the constData() pointers below, so they must outlive the
    // cmd_ln_init() call.
    const QByteArray acousticPath = QFile::encodeName(acoustic);
    const QByteArray languagePath = QFile::encodeName(language);
    const QByteArray dictionaryPath = QFile::encodeName(dictionary);
    // The library logs every step of its set-up to standard error unless told otherwise.
    cmd_ln_t *config = cmd_ln_init(nullptr,
                                   ps_args(),
                                   TRUE,
                                   "-hmm",
                                   acousticPath.constData(),
                                   "-lm",
                                   languagePath.constData(),
                                   "-dict",
                                   dictionaryPath.constData(),
                                   "-logfn",
                                   "/dev/null",
                                   static_cast<const char *>(nullptr));
    if (!config)
        return nullptr;
    ps_decoder_t *decoder = ps_init(config);
    if (!decoder) {
        // No instance has taken over the configuration yet, so it has to be released here.
        cmd_ln_free_r(config);
        return nullptr;
    }
    return std::unique_ptr<PocketSphinxDecoder>(new PocketSphinxDecoder(config, decoder));
}

PocketSphinxDecoder::PocketSphinxDecoder(cmd_ln_s *config, ps_decoder_s *decoder)
    : m_config(config), m_decoder(decoder)
{}

PocketSphinxDecoder::~PocketSphinxDecoder()
{
    if (m_inUtterance)
        ps_end_utt(m_decoder);
    // The decoder holds its own reference to the configuration; freeing it does not release the
    // one kept here.
    ps_free(m_decoder);
    cmd_ln_free_r(m_config);
}

void PocketSphinxDecoder::beginUtterance()
{
    // An utterance left open is closed first and its words are dropped, since PocketSphinx cannot
    // start one inside another.
    if (m_inUtterance)
        ps_end_utt(m_decoder);
    m_pending.clear();
    // When the start fails the flag stays false, so process() ignores audio and both hypothesis()
    // and endUtterance() return empty text.
    m_inUtterance = ps_start_utt(m_decoder) >= 0;
}

void PocketSphinxDecoder::process(const QByteArray &pcm)
{
    if (!m_inUtterance)
        return;
    m_pending.append(pcm);
    // Whole samples only: with 5 bytes pending, count is 2, 4 bytes are decoded and removed, and
    // the fifth becomes the first byte of the next piece.
    const qsizetype count = m_pending.size() / qsizetype(sizeof(int16));
    if (count == 0)
        return;
    std::vector<int16> samples(static_cast<size_t>(count));
    // Copied rather than cast, because the bytes need not be aligned for int16. The samples are
    // read in the machine's own byte order.
    std::memcpy(samples.data(), m_pending.constData(), samples.size() * sizeof(int16));
    m_pending.remove(0, count * qsizetype(sizeof(int16)));
    // The two FALSE arguments ask for the search to run now and say that this is not the whole
    // utterance.
    ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, FALSE);
}

QString PocketSphinxDecoder::hypothesis()
{
    return m_inUtterance ? hypothesisOf(m_decoder) : QString();
}

bool PocketSphinxDecoder::inSpeech() const
{
    return m_inUtterance && ps_get_in_speech(m_decoder) != 0;
}

QString PocketSphinxDecoder::endUtterance()
{
    if (!m_inUtterance)
        return {};
    ps_end_utt(m_decoder);
    m_inUtterance = false;
    m_pending.clear();
    // Read only after ps_end_utt() has completed the search, and directly, because hypothesis()
    // returns nothing once m_inUtterance is false.
    return hypothesisOf(m_decoder);
}
