// The referral link's QR preview reads back with a scanner for every link length.
#include "features/referral/referral_qr_preview.h"

#include "support/qr_scanner.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReferralQrPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBack_data();
    void readsBack();
};

void TestReferralQrPreview::readsBack_data()
{
    QTest::addColumn<QString>("link");
    // Longer text needs more modules in a QR code, so the lengths step through denser codes.
    for (int length : {20, 140, 190, 400})
        QTest::addRow("%d characters", length) << QrScanner::sampleLink(length);
}

void TestReferralQrPreview::readsBack()
{
    QFETCH(QString, link);
    if (QrScanner::program().isEmpty())
        QSKIP("zbarimg is not installed");
    ReferralQrPreview preview(link);
    // The widget is never shown or laid out, so it takes its preferred size here, and grab()
    // renders it at that size.
    preview.resize(preview.sizeHint());
    QCOMPARE(QrScanner::read(preview.grab().toImage()), link);
}

QTEST_MAIN(TestReferralQrPreview)
#include "tst_referral_qr_preview.moc"
