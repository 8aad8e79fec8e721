/*
 * Exercises the member quota dialog on two levels: its state object alone, then the widgets built
 * on it. A member is made from JSON, fields and switches are changed, and submit() turns them into
 * a MemberQuotaUpdate for a save action supplied by the test. That action records what it receives
 * and can refuse or stall, which shows what is sent and how the dialog behaves during and after a
 * save. Amounts are typed in credits and sent in dollars, at 100 credits to the dollar, while
 * storage keeps its unit.
 */
#include "features/account/member_quota_dialog.h"
#include "features/account/member_quota_dialog_state.h"

#include "core/app_exception.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"

#include "support/await_task.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Field = MemberQuotaDialogState::Field;
using Switch = MemberQuotaDialogState::Switch;
using Failure = MemberQuotaDialogState::Failure;

namespace {

// An absent value becomes "none", which keeps it apart from a JSON null, dumped as "null". Dumping
// also keeps number types apart: the integer 5 gives "5", the double 5 gives "5.0".
QString dumped(const std::optional<Json> &value)
{
    return value ? QString::fromStdString(value->dump()) : u"none"_s;
}

// A null config leaves the key out altogether, which stands for a member without stored limits.
// Any other text must be valid JSON, or the parse throws.
MemberQuotaMember memberWith(const char *config)
{
    Json json = {{"userId", "u1"}, {"display_name", "Ada"}};
    if (config)
        json["config"] = Json::parse(config);
    return MemberQuotaMember::fromJson(json);
}

// Records every update saved; fails them while failing is set.
struct SaveRecorder
{
    QList<MemberQuotaUpdate> updates;
    bool failing = false;

    // The returned function keeps a pointer to this recorder, so the recorder has to outlive the
    // state or dialog that holds the function. The tests declare it first for that reason.
    MemberQuotaDialogState::SaveAction action()
    {
        // This lambda is no coroutine itself: it records the update at once and hands on the task
        // from finish(). A refused save is therefore recorded too, and no coroutine frame depends
        // on the lambda's captures.
        return [this](MemberQuotaUpdate update) -> QCoro::Task<> {
            updates.append(update);
            return finish();
        };
    }

    QCoro::Task<> finish()
    {
        if (failing)
            throw AppException(u"refused"_s);
        // The co_return makes this function a coroutine, so the exception above is kept in the
        // task and reaches whoever awaits it instead of being thrown at the call.
        co_return;
    }
};

} // namespace

class TestMemberQuotaDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseNonNegative_data();
    void parseNonNegative();
    void opensWithTheStoredLimits();
    void savesEnteredLimits_data();
    void savesEnteredLimits();
    void unchangedFieldsSendTheStoredValues();
    void invalidNumbersSendNothing_data();
    void invalidNumbersSendNothing();
    void clearAllLimitsThenSave();
    void clearAllLimitsFollowsTheLastRebuild();
    void personalWorkspaceSendsItsTagsBack();
    void tagsOfOnlyCommasSendNone();
    void failureKeepsTheInput();
    void dialogDisablesEverythingWhileSaving();
    void dialogShowsPersonalWording();
};

void TestMemberQuotaDialog::parseNonNegative_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("value");

    // Blank text is valid and has no value, which is how a user removes a limit; the rejected rows
    // also have no value, so the valid flag alone tells the two apart.
    QTest::newRow("blank") << u"   "_s << true << u"none"_s;
    QTest::newRow("empty") << QString() << true << u"none"_s;
    QTest::newRow("integer") << u" 1250 "_s << true << u"1250"_s;
    QTest::newRow("zero") << u"0"_s << true << u"0"_s;
    QTest::newRow("plus sign") << u"+5"_s << true << u"5"_s;
    QTest::newRow("decimal") << u"2.5"_s << true << u"2.5"_s;
    QTest::newRow("leading point") << u".5"_s << true << u"0.5"_s;
    // An exponent yields a double even for a whole number, hence 1000.0, whereas plain digits such
    // as 1250 stay an integer.
    QTest::newRow("exponent") << u"1e3"_s << true << u"1000.0"_s;
    QTest::newRow("negative exponent") << u"25E-1"_s << true << u"2.5"_s;
    // Negative zero passes the sign check and loses its sign, so it dumps as a plain 0.
    QTest::newRow("negative zero") << u"-0"_s << true << u"0"_s;
    QTest::newRow("negative") << u"-1"_s << false << u"none"_s;
    QTest::newRow("grouping") << u"1,000"_s << false << u"none"_s;
    QTest::newRow("text") << u"lots"_s << false << u"none"_s;
    // The syntax is fine here, but the number is beyond the range of a double and would become
    // infinite, so it is rejected.
    QTest::newRow("infinite") << u"1e999"_s << false << u"none"_s;
    QTest::newRow("infinity word") << u"Infinity"_s << false << u"none"_s;
    QTest::newRow("not a number") << u"NaN"_s << false << u"none"_s;
    QTest::newRow("bare exponent") << u"1e"_s << false << u"none"_s;
    QTest::newRow("sign alone") << u"-"_s << false << u"none"_s;
    QTest::newRow("hex") << u"0x10"_s << false << u"none"_s;
}

void TestMemberQuotaDialog::parseNonNegative()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, value);
    const MemberQuotaDialogState::Parsed parsed = MemberQuotaDialogState::parseNonNegative(text);
    QCOMPARE(parsed.valid, valid);
    QCOMPARE(dumped(parsed.value), value);
}

void TestMemberQuotaDialog::opensWithTheStoredLimits()
{
    SaveRecorder saves;
    const MemberQuotaDialogState state(
        memberWith(R"({"quotaUsd": 12.5, "computeQuotaUsd": 0.123, "storageQuotaGb": 1.234,
                       "hardCap": true, "status": "frozen", "tags": ["a", "b"]})"),
        false,
        saves.action());
    // Dollars are shown as credits: 12.5 * 100 = 1250 and 0.123 * 100 = 12.3. Storage is not
    // scaled, only shortened to two decimals, so 1.234 reads 1.23.
    QCOMPARE(state.text(Field::quota), u"1250"_s);
    QCOMPARE(state.text(Field::computeQuota), u"12.3"_s);
    QCOMPARE(state.text(Field::storageQuota), u"1.23"_s);
    QCOMPARE(state.text(Field::tags), u"a, b"_s);
    QVERIFY(state.isOn(Switch::hardCap));
    QVERIFY(!state.isOn(Switch::computeHardCap));
    QVERIFY(state.isOn(Switch::frozen));
    const MemberQuotaDialogState empty(memberWith(nullptr), false, saves.action());
    QCOMPARE(empty.text(Field::quota), QString());
    QVERIFY(!empty.hasLimits());
}

void TestMemberQuotaDialog::savesEnteredLimits_data()
{
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("sentQuota");
    QTest::addColumn<QString>("sentStorage");

    // Typed credits are divided by 100, so 1250 is sent as 12.5 and 1e3 as 10.0.
    QTest::newRow("credits to dollars") << u"1250"_s << u""_s << u"12.5"_s << u"null"_s;
    QTest::newRow("exponent") << u"1e3"_s << u""_s << u"10.0"_s << u"null"_s;
    // Zero must arrive as a number and not as null, since null means no limit. The division makes
    // the quota a double, 0.0, while the storage value stays the integer 0.
    QTest::newRow("zero is a limit") << u"0"_s << u"0"_s << u"0.0"_s << u"0"_s;
    QTest::newRow("blank is none") << u"  "_s << u" "_s << u"null"_s << u"null"_s;
    QTest::newRow("storage as entered") << u""_s << u"2.5"_s << u"null"_s << u"2.5"_s;
    QTest::newRow("integer storage stays an integer") << u""_s << u"5"_s << u"null"_s << u"5"_s;
}

void TestMemberQuotaDialog::savesEnteredLimits()
{
    QFETCH(QString, quota);
    QFETCH(QString, storage);
    QFETCH(QString, sentQuota);
    QFETCH(QString, sentStorage);
    SaveRecorder saves;
    MemberQuotaDialogState state(memberWith(nullptr), false, saves.action());
    QSignalSpy saved(&state, &MemberQuotaDialogState::saved);
    state.setText(Field::quota, quota);
    state.setText(Field::storageQuota, storage);
    awaitTask(state.submit());
    QCOMPARE(saves.updates.size(), 1);
    // Going through toJson() checks the request body itself, where a missing limit is written as
    // an explicit null.
    const Json body = saves.updates[0].toJson();
    QCOMPARE(QString::fromStdString(body["quotaUsd"].dump()), sentQuota);
    QCOMPARE(QString::fromStdString(body["storageQuotaGb"].dump()), sentStorage);
    QCOMPARE(saved.size(), 1);
    QVERIFY(!state.isSaving());
}

// The fields show rounded text, so sending that text back would change limits nobody touched. A
// field that was not edited must send the stored value instead: storage of 0.004 reads "0" but
// still goes out as 0.004.
void TestMemberQuotaDialog::unchangedFieldsSendTheStoredValues()
{
    SaveRecorder saves;
    MemberQuotaDialogState state(
        memberWith(R"({"quotaUsd": 12.5, "computeQuotaUsd": 0.12345, "storageQuotaGb": 0.004})"),
        false,
        saves.action());
    // The storage field reads 0 from two decimals; only a switch changes.
    QCOMPARE(state.text(Field::storageQuota), u"0"_s);
    state.setOn(Switch::hardCap, true);
    awaitTask(state.submit());
    QCOMPARE(saves.updates.size(), 1);
    QCOMPARE(dumped(saves.updates[0].quotaUsd), u"12.5"_s);
    QCOMPARE(dumped(saves.updates[0].computeQuotaUsd), u"0.12345"_s);
    QCOMPARE(dumped(saves.updates[0].storageQuotaGb), u"0.004"_s);
    QVERIFY(saves.updates[0].hardCap);

    // An edited field sends what was typed.
    state.setText(Field::storageQuota, u"3"_s);
    // The same state accepts another submit after a completed save, which is why the second update
    // is found at index 1.
    awaitTask(state.submit());
    QCOMPARE(dumped(saves.updates[1].storageQuotaGb), u"3"_s);
}

void TestMemberQuotaDialog::invalidNumbersSendNothing_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    // The other fields stay blank, which is valid, so the one bad field is enough to stop the
    // whole save.
    QTest::newRow("negative LLM") << int(Field::quota) << u"-5"_s;
    QTest::newRow("grouped compute") << int(Field::computeQuota) << u"1,000"_s;
    QTest::newRow("text storage") << int(Field::storageQuota) << u"ten"_s;
}

void TestMemberQuotaDialog::invalidNumbersSendNothing()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    SaveRecorder saves;
    MemberQuotaDialogState state(memberWith(nullptr), false, saves.action());
    state.setText(Field(field), text);
    awaitTask(state.submit());
    QVERIFY(saves.updates.isEmpty());
    // The refusal is reported through failure() before the save action is called, and the state is
    // left ready for another attempt.
    QCOMPARE(state.failure(), Failure::invalidNumber);
    QVERIFY(!state.isSaving());
}

void TestMemberQuotaDialog::clearAllLimitsThenSave()
{
    SaveRecorder saves;
    MemberQuotaDialogState state(
        memberWith(R"({"quotaUsd": 10, "computeQuotaUsd": 5, "storageQuotaGb": 2,
                       "hardCap": true, "computeHardCap": true, "storageHardCap": true,
                       "status": "frozen", "tags": ["keep"]})"),
        false,
        saves.action());
    QVERIFY(state.hasLimits());
    // Clearing empties the three amounts, turns off their caps and lifts the freeze, but leaves
    // the tags alone because they are not limits.
    state.clearLimits();
    QVERIFY(!state.hasLimits());
    QCOMPARE(state.text(Field::tags), u"keep"_s);
    awaitTask(state.submit());
    QCOMPARE(saves.updates.size(), 1);
    // The whole body is compared as text, so the order of the keys counts as well as their values.
    // Cleared limits are sent as null and not left out, and the lifted freeze becomes the status
    // "active".
    QCOMPARE(
        QString::fromStdString(saves.updates[0].toJson().dump()),
        uR"({"quotaUsd":null,"hardCap":false,"computeQuotaUsd":null,"computeHardCap":false,)"
        uR"("storageQuotaGb":null,"storageHardCap":false,"status":"active","tags":["keep"]})"_s);
}

// hasLimits() gives the answer worked out at the last rebuild, not one for the current text.
// Typing 100 leaves it false, flipping a switch brings it up to date, and emptying the field then
// leaves it true until the next rebuild.
void TestMemberQuotaDialog::clearAllLimitsFollowsTheLastRebuild()
{
    SaveRecorder saves;
    MemberQuotaDialogState state(memberWith(nullptr), false, saves.action());
    QSignalSpy changed(&state, &MemberQuotaDialogState::changed);
    state.setText(Field::quota, u"100"_s);
    // Typing does not rebuild.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!state.hasLimits());
    state.setOn(Switch::storageHardCap, true);
    // The switch ends up off again, so only the typed 100 can account for the limit found next.
    state.setOn(Switch::storageHardCap, false);
    QVERIFY(state.hasLimits());
    state.setText(Field::quota, QString());
    QVERIFY(state.hasLimits());
}

// The true argument marks a personal workspace. Its stored tags are sent back untouched,
// duplicates included, whatever the tags field holds.
void TestMemberQuotaDialog::personalWorkspaceSendsItsTagsBack()
{
    SaveRecorder saves;
    MemberQuotaDialogState state(memberWith(R"({"tags": ["self", "self"]})"), true, saves.action());
    state.setText(Field::tags, u"ignored, typed"_s);
    awaitTask(state.submit());
    QCOMPARE(saves.updates[0].tags, (QStringList{u"self"_s, u"self"_s}));
}

void TestMemberQuotaDialog::tagsOfOnlyCommasSendNone()
{
    SaveRecorder saves;
    MemberQuotaDialogState state(memberWith(R"({"tags": ["old"]})"), false, saves.action());
    // Tags are split at commas and trimmed, and empty pieces are dropped, so this text gives an
    // empty list and replaces the stored tag.
    state.setText(Field::tags, u" , ,, "_s);
    awaitTask(state.submit());
    QVERIFY(saves.updates[0].tags.isEmpty());
    state.setText(Field::tags, u"b, a ,b"_s);
    awaitTask(state.submit());
    // Order and duplicates survive: "b, a ,b" becomes b, a, b.
    QCOMPARE(saves.updates[1].tags, (QStringList{u"b"_s, u"a"_s, u"b"_s}));
}

void TestMemberQuotaDialog::failureKeepsTheInput()
{
    SaveRecorder saves;
    saves.failing = true;
    AppStringsScope scope;
    auto *dialog = new MemberQuotaDialog(memberWith(nullptr), false, saves.action());
    scope.setChild(dialog);
    QSignalSpy saved(&dialog->state(), &MemberQuotaDialogState::saved);
    QTest::keyClicks(dialog->field(Field::quota), u"75"_s);
    dialog->switchFor(Switch::frozen)->click();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog->state().failure(), Failure::saveFailed);
    // The update did reach the save action, which records before it refuses; what must not follow
    // is the saved signal.
    QCOMPARE(saves.updates.size(), 1);
    QCOMPARE(saved.size(), 0);
    QCOMPARE(dialog->field(Field::quota)->text(), u"75"_s);
    QVERIFY(dialog->switchFor(Switch::frozen)->isChecked());
    QCOMPARE(dialog->errorLabel()->text(), u"Failed to save quota. Please try again."_s);
    QVERIFY(dialog->saveButton()->isEnabled());
}

void TestMemberQuotaDialog::dialogDisablesEverythingWhileSaving()
{
    QList<MemberQuotaUpdate> updates;
    // The flag is shared between the test and the waiting coroutine, so it stays alive for
    // whichever of them finishes last.
    auto release = std::make_shared<bool>(false);
    MemberQuotaDialogState::SaveAction slow = [&updates,
                                               release](MemberQuotaUpdate update) -> QCoro::Task<> {
        updates.append(update);
        // The flag is passed as a parameter because parameters are copied into the coroutine
        // frame. A capture would belong to this temporary lambda, which is gone by the time the
        // loop resumes.
        return [](std::shared_ptr<bool> released) -> QCoro::Task<> {
            while (!*released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }(release);
    };
    AppStringsScope scope;
    auto *dialog = new MemberQuotaDialog(memberWith(R"({"quotaUsd": 1})"), false, slow);
    scope.setChild(dialog);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog->state().isSaving());
    QVERIFY(!dialog->saveButton()->isEnabled());
    QVERIFY(!dialog->cancelButton()->isEnabled());
    QVERIFY(!dialog->field(Field::quota)->isEnabled());
    QVERIFY(!dialog->switchFor(Switch::hardCap)->isEnabled());
    QVERIFY(!dialog->clearButton()->isEnabled());
    // A second Save while saving does nothing.
    awaitTask(dialog->state().submit());
    // The second submit has to return without calling the action: the flag is not set until the
    // next step, so awaiting another slow save here would not finish.
    QCOMPARE(updates.size(), 1);
    *release = true;
    // The loop looks at the flag every 5 ms from the event loop, so the end of the save has to be
    // waited for.
    QTRY_VERIFY(!dialog->state().isSaving());
    QVERIFY(dialog->saveButton()->isEnabled());
}

void TestMemberQuotaDialog::dialogShowsPersonalWording()
{
    SaveRecorder saves;
    AppStringsScope scope;
    scope.setStrings(AppStrings::chinese());
    auto *dialog = new MemberQuotaDialog(memberWith(R"({"tags": ["x"]})"), true, saves.action());
    scope.setChild(dialog);
    scope.show();
    QCOMPARE(dialog->findChild<QLabel *>(u"member-quota-title"_s)->text(), u"设置我的额度"_s);
    // isHidden() tells whether the widget itself was hidden, independent of whether its parents
    // are on screen.
    QVERIFY(dialog->field(Field::tags)->isHidden());
    QCOMPARE(dialog->switchFor(Switch::frozen)->text(), u"暂停我的所有消费"_s);
    QVERIFY(dialog->clearButton()->isHidden());
}

QTEST_MAIN(TestMemberQuotaDialog)
#include "tst_member_quota_dialog.moc"
