#include "platform/controls/counted_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// The counted field in its two ways of counting.
class TstCountedTextField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limitsAndCounts_data();
    void limitsAndCounts();
};

void TstCountedTextField::limitsAndCounts_data()
{
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("counter");

    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString a119 = QString(119, u'a');
    QTest::newRow("units: a pair past the limit is left out whole")
        << true << a119 + face << a119 << u"119/120"_s;
    QTest::newRow("units: a pair that fits counts two")
        << true << QString(118, u'a') + face << QString(118, u'a') + face << u"120/120"_s;
    QTest::newRow("graphemes: the pair counts one")
        << false << a119 + face << a119 + face << u"120/120"_s;
}

void TstCountedTextField::limitsAndCounts()
{
    QFETCH(bool, utf16);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, counter);
    CountedTextField field(utf16 ? CountedTextField::Counting::utf16Units
                                 : CountedTextField::Counting::graphemes,
                           120,
                           1,
                           1);
    auto *line = qobject_cast<QLineEdit *>(field.editor());
    QVERIFY(line);
    line->setText(typed);
    QCOMPARE(field.text(), kept);
    QCOMPARE(field.findChild<QLabel *>(u"counted-text-field-counter"_s)->text(), counter);
}

QTEST_MAIN(TstCountedTextField)
#include "tst_counted_text_field.moc"
