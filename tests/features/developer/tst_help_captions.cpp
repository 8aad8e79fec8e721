/*
 * Checks the WebVTT caption parser and its lookup by time. Table rows give a small file as text,
 * the number of cues that should survive, and moments in milliseconds with the caption due at
 * each. A second table holds files that must be refused as a whole, which is different from a
 * valid file whose bad blocks are skipped. A last test reads a real caption file and compares its
 * cues in full.
 */
#include "features/developer/support/help_captions.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A moment and the caption due then. An empty caption means that nothing is shown; a null QString
// compares equal to an empty one.
struct Probe
{
    qint64 ms = 0;
    QString caption;
};

using Probes = QList<Probe>;

} // namespace

// Lets a list of probes be a column of a test table. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Probes)

class TestHelpCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionAt_data();
    void captionAt();
    void refusesFilesWithoutSignature_data();
    void refusesFilesWithoutSignature();
    void readsEnglishFixture();
};

void TestHelpCaptions::captionAt_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cueCount");
    QTest::addColumn<Probes>("probes");

    // A cue includes its start and excludes its end: it shows from 1000 to 1999 and is gone at
    // 2000.
    QTest::newRow("boundaries") << u"WEBVTT\n\n00:01.000 --> 00:02.000\nHello\n"_s << 1
                                << Probes{{999, {}},
                                          {1000, u"Hello"_s},
                                          {1999, u"Hello"_s},
                                          {2000, {}}};
    // One byte order mark is allowed, and so is text after the signature once a tab separates it.
    // The last cue needs no line end.
    QTest::newRow("bom and header text")
        << u"\uFEFFWEBVTT\tKestrin\nKind: captions\n\n00:00.000 --> 00:00.500\nA"_s << 1
        << Probes{{0, u"A"_s}, {499, u"A"_s}, {500, {}}};
    // CR and LF together count as one line break, and the lines of a cue are joined with a single
    // LF.
    QTest::newRow("crlf line ends")
        << u"WEBVTT\r\n\r\n00:00.000 --> 00:01.000\r\nOne\r\nTwo\r\n"_s << 1
        << Probes{{0, u"One\nTwo"_s}, {999, u"One\nTwo"_s}, {1000, {}}};
    QTest::newRow("cr line ends")
        << u"WEBVTT\r\r00:00.000 --> 00:01.000\rOne\rTwo\r\r00:01.000 --> 00:02.000\rThree"_s << 2
        << Probes{{999, u"One\nTwo"_s}, {1000, u"Three"_s}, {2000, {}}};
    QTest::newRow("identifiers")
        << u"WEBVTT\n\nfirst\n00:00.000 --> 00:01.000\nA\n\n2\n00:01.000 --> 00:02.000\nB\n"_s << 2
        << Probes{{0, u"A"_s}, {999, u"A"_s}, {1000, u"B"_s}, {2000, {}}};
    // One hour and 250 ms is 3600250 ms. Hours may have more than two digits: 100 hours is
    // 360000000 ms, and that cue lasts a single millisecond.
    QTest::newRow("hours")
        << u"WEBVTT\n\n01:00:00.250 --> 01:00:01.000\nLate\n\n100:00:00.000 --> 100:00:00.001\nHundred"_s
        << 2
        << Probes{{3600249, {}},
                  {3600250, u"Late"_s},
                  {3600999, u"Late"_s},
                  {3601000, {}},
                  {360000000, u"Hundred"_s},
                  {360000001, {}}};
    QTest::newRow("cue settings ignored")
        << u"WEBVTT\n\n00:00.000 --> 00:01.000 align:start line:10% position:20%\nA"_s << 1
        << Probes{{0, u"A"_s}, {999, u"A"_s}, {1000, {}}};
    QTest::newRow("note style region skipped")
        << u"WEBVTT\n\nSTYLE\n::cue { color: red }\n\nREGION\nid:r1\n\nNOTE a remark\nover two "
           u"lines\n\n"
           u"00:00.000 --> 00:01.000\nA\n\nNOTE\nlater remark\n"_s
        << 1 << Probes{{0, u"A"_s}, {999, u"A"_s}, {1000, {}}};
    // Tags go but the text inside them stays, ruby text included, so "base" and "top" run
    // together. The time tag does not hold back the word after it: "late" is already there at 500.
    QTest::newRow("tags stripped")
        << u"WEBVTT\n\n00:00.000 --> 00:01.000\n<v Ann>Hi</v> <b>bold</b> <i>it</i> <u>u</u> "
           u"<c.loud>c</c> "
           u"<lang en>en</lang> <ruby>base<rt>top</rt></ruby> <00:00:00.500>late"_s
        << 1 << Probes{{500, u"Hi bold it u c en basetop late"_s}, {1000, {}}};
    // Decoded brackets stay as text, so &lt;b&gt; comes out as <b> and is not removed as a tag.
    // The codes 65, 0x42 and 0x43 give ABC, while an unknown entity and a lone ampersand are left
    // as written.
    QTest::newRow("entities decoded")
        << u"WEBVTT\n\n00:00.000 --> 00:01.000\n&amp; &lt;b&gt; a&nbsp;b &lrm;&rlm; &#65;&#x42;&#X43; &bogus; & x"_s
        << 1 << Probes{{0, u"& <b> a\u00A0b \u200E\u200F ABC &bogus; & x"_s}};
    // Each bad block is dropped by itself, even behind an identifier, and reading goes on with the
    // next one. Seconds end at 59, so 00:60.000 is no time.
    QTest::newRow("malformed timing skips its block")
        << u"WEBVTT\n\n00:00.000 -> 00:01.000\nBad arrow\n\nid\n0:00.000 --> 00:01.000\nShort "
           u"minutes\n\n"
           u"00:00.00 --> 00:01.000\nShort fraction\n\n00:60.000 --> 00:61.000\nBad seconds\n\n"
           u"00:01.000 --> 00:02.000\nGood"_s
        << 1 << Probes{{0, {}}, {999, {}}, {1000, u"Good"_s}, {1999, u"Good"_s}, {2000, {}}};
    QTest::newRow("end not after start dropped")
        << u"WEBVTT\n\n00:02.000 --> 00:01.000\nBackwards\n\n00:01.000 --> 00:01.000\nEmpty\n\n"
           u"00:01.000 --> 00:01.001\nKept"_s
        << 1 << Probes{{1000, u"Kept"_s}, {1001, {}}};
    // Cues shown together are joined in the order of the file and not by start: at 1000 the cue
    // that began at 1000 stands above the one that began at 0.
    QTest::newRow("overlaps in file order")
        << u"WEBVTT\n\n00:01.000 --> 00:03.000\nSecond starts first\n\n00:00.000 --> 00:02.000\nWide\n"_s
        << 2
        << Probes{{0, u"Wide"_s},
                  {1000, u"Second starts first\nWide"_s},
                  {1999, u"Second starts first\nWide"_s},
                  {2000, u"Second starts first"_s},
                  {3000, {}}};
    // A file with no cues is still valid, so parse() returns a value here, unlike for the files
    // refused below.
    QTest::newRow("signature only") << u"WEBVTT"_s << 0 << Probes{{0, {}}};
}

void TestHelpCaptions::captionAt()
{
    QFETCH(QString, file);
    QFETCH(int, cueCount);
    QFETCH(Probes, probes);

    const std::optional<HelpCaptions> captions = HelpCaptions::parse(file);
    QVERIFY(captions.has_value());
    QCOMPARE(captions->cues().size(), cueCount);
    for (const Probe &probe : probes) {
        const QString caption = captions->captionAt(probe.ms);
        // QCOMPARE reports just the two texts, so the moment is printed first to tell which probe
        // failed.
        if (caption != probe.caption)
            qWarning("at %lld ms", probe.ms);
        QCOMPARE(caption, probe.caption);
    }
}

void TestHelpCaptions::refusesFilesWithoutSignature_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("empty") << QString();
    QTest::newRow("no signature") << u"00:00.000 --> 00:01.000\nA"_s;
    QTest::newRow("lower case") << u"webvtt\n\n00:00.000 --> 00:01.000\nA"_s;
    QTest::newRow("signature glued to text") << u"WEBVTTX\n\n00:00.000 --> 00:01.000\nA"_s;
    QTest::newRow("leading blank line") << u"\nWEBVTT\n\n00:00.000 --> 00:01.000\nA"_s;
    // One mark is taken off; the second then stands before the signature and the file is refused.
    QTest::newRow("two byte order marks") << u"\uFEFF\uFEFFWEBVTT\n\n00:00.000 --> 00:01.000\nA"_s;
}

void TestHelpCaptions::refusesFilesWithoutSignature()
{
    QFETCH(QString, file);
    QVERIFY(!HelpCaptions::parse(file).has_value());
}

void TestHelpCaptions::readsEnglishFixture()
{
    QFile file(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES
                                 "/support/captions/sign-up-personal.en.vtt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<HelpCaptions> captions =
        HelpCaptions::parse(QString::fromUtf8(file.readAll()));
    QVERIFY(captions.has_value());

    // Each cue starts where the one before it ends, so the lookups below find a change of caption
    // between 1499 and 1500 with no gap.
    const QList<HelpCaptions::Cue> expected{
        {0, 1500, u"Welcome to Kestrin."_s},
        {1500, 3200, u"Choose Personal to sign up\nfor yourself."_s},
        {3200, 5000, u"Then confirm your e-mail & you are done."_s},
    };
    QCOMPARE(captions->cues(), expected);
    QCOMPARE(captions->captionAt(1499), expected.at(0).text);
    QCOMPARE(captions->captionAt(1500), expected.at(1).text);
    QCOMPARE(captions->captionAt(4999), expected.at(2).text);
    QCOMPARE(captions->captionAt(5000), QString());
}

// Parsing needs no event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestHelpCaptions)

#include "tst_help_captions.moc"
