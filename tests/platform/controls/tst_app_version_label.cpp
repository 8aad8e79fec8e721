/*
 * Checks that a version label stays hidden until its version arrives. A coroutine held back by an
 * AsyncWakeup plays the slow read, a SharedTask wraps it, and the label waits on that task. Waking
 * the coroutine ends the read with either a version or an exception, and the label then shows its
 * text or remains hidden.
 */
#include "core/async_wakeup.h"
#include "platform/controls/app_version_label.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A version read that ends when the test says so.
QCoro::Task<AppVersionInfo> pendingVersion(AsyncWakeup *release, AppVersionInfo info, bool fail)
{
    // Info is taken by value and so lives in the coroutine frame across this wait. Release is only
    // a pointer, so the caller must keep it alive until the task has ended.
    co_await release->wait();
    if (fail)
        throw std::runtime_error("no package information");
    co_return info;
}

} // namespace

class TestAppVersionLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsLabelOnceKnown_data();
    void showsLabelOnceKnown();
};

void TestAppVersionLabel::showsLabelOnceKnown_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("expected");

    QTest::newRow("version and build") << u"1.2.0"_s << u"7"_s << false << u"1.2.0 (7)"_s;
    QTest::newRow("version only") << u"1.2.0"_s << QString() << false << u"1.2.0"_s;
    // A failed read leaves the text empty, although version and build were both filled in.
    QTest::newRow("failed") << u"1.2.0"_s << u"7"_s << true << QString();
}

void TestAppVersionLabel::showsLabelOnceKnown()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(bool, fail);
    QFETCH(QString, expected);

    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    // Declared before the task that waits on it, so it is destroyed later.
    AsyncWakeup release;
    AppVersionInfo info;
    info.version = version;
    info.buildNumber = build;
    SharedTask<AppVersionInfo> versionInfo(pendingVersion(&release, info, fail));
    auto *label = new AppVersionLabel(versionInfo);
    layout->addWidget(label);
    page.show();
    QSignalSpy loaded(label, &AppVersionLabel::loaded);

    // Gives the label a chance to react while the read is still pending. It must stay hidden even
    // though its page is shown.
    QApplication::processEvents();
    QVERIFY(!label->isVisible());
    QVERIFY(label->text().isEmpty());

    release.wake();
    QTRY_VERIFY(versionInfo.isFinished());
    // The task being finished does not mean the label has handled it yet, so pending events are
    // run once more before looking.
    QApplication::processEvents();
    QCOMPARE(label->text(), expected);
    QCOMPARE(label->isVisible(), !fail);
    QCOMPARE(loaded.count(), fail ? 0 : 1);
    if (!fail)
        QCOMPARE(label->accessibleName(), expected);
}

QTEST_MAIN(TestAppVersionLabel)
#include "tst_app_version_label.moc"
