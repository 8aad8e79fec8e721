/*
 * Checks how a room member's model card is derived from JSON and how the widget then shows it.
 * Static calls do the deriving: busyParticipantsOf turns the room controls into a set of
 * participant ids, and contentFor combines member, controls, that set and two flags (page busy,
 * Chinese) into a plain Content value. Most checks read that value directly, without a widget. The
 * widget checks pass a Content to setContent inside a shown ThemeScope, then inspect labels,
 * geometry and the select.
 */
#include "features/chat/room_member_model_card.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// Only p1 has model options here, and the session model room-model is not among them. The two
// turns hold four runs, p2 to p5, each in a different status, so one fixture serves the busy
// checks as well as the model checks.
const char *kTeamControls = R"({"shape":"team","sessionModel":{"logicalModelId":"room-model",
    "displayName":"Room model"},
    "modelOptions":{"p1":[{"id":"gpt-4o","displayName":"GPT-4o"},{"id":"flux","displayName":"Flux"}]},
    "turns":[{"runs":[{"participantId":"p2","status":"running"},{"participantId":"p3","status":"completed"}]},
             {"runs":[{"participantId":"p4","status":"queued"},{"participantId":"p5","status":"cancel_requested"}]}]})";

// Folds the enabled flag into the text, so a single list comparison covers order, wording and
// state. A disabled option labelled Flux becomes "Flux [off]", an enabled one stays "Flux".
QStringList labelsOf(const QList<ModalSelectOption> &options)
{
    QStringList labels;
    for (const ModalSelectOption &option : options)
        labels.append(option.label + (option.enabled ? u""_s : u" [off]"_s));
    return labels;
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with its table by name:
// effectiveModel runs once per row of effectiveModel_data. Renaming one of a pair without the
// other leaves QFETCH with no data.
class TestRoomMemberModelCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void effectiveModel_data();
    void effectiveModel();
    void unofferedModelComesFirstDisabled_data();
    void unofferedModelComesFirstDisabled();
    void selectEnabled_data();
    void selectEnabled();
    void otherShapesShowARow_data();
    void otherShapesShowARow();
    void busyParticipants();
    void cardFollowsItsContent();
};

void TestRoomMemberModelCard::effectiveModel_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    // The member's own model wins: flux is expected although the agent is bound to gpt-4o.
    QTest::newRow("member model")
        << uR"({"participantId":"p1","memberModel":{"logicalModelId":"flux"},
        "agent":{"binding":{"modelPolicy":{"kind":"fixed_binding","model":{"logicalModelId":"gpt-4o"}}}}})"_s
        << u"flux"_s;
    QTest::newRow("fixed binding") << uR"({"participantId":"p1",
        "agent":{"binding":{"modelPolicy":{"kind":"fixed_binding","model":{"logicalModelId":"gpt-4o"}}}}})"_s
                                   << u"gpt-4o"_s;
    // The policy still names gpt-4o, but its kind is inherit, so that model is ignored and the
    // session model from the controls applies.
    QTest::newRow("room session model") << uR"({"participantId":"p1",
        "agent":{"binding":{"modelPolicy":{"kind":"inherit","model":{"logicalModelId":"gpt-4o"}}}}})"_s
                                        << u"room-model"_s;
    // A memberModel of the wrong type yields no value at all; it does not fall back to room-model.
    // The null QString in the value column stands for "no value expected".
    QTest::newRow("member model not an object")
        << uR"({"participantId":"p1","memberModel":"flux"})"_s << QString();
}

void TestRoomMemberModelCard::effectiveModel()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    const RoomMemberModelCard::Content content = RoomMemberModelCard::contentFor(
        Json::parse(member.toStdString()), j(kTeamControls), {}, false, false);
    QVERIFY(content.showsSelect);
    QCOMPARE(content.value.value_or(QString()), value);
    // The comparison above cannot tell a missing value from an empty string, since value_or maps
    // both to equal strings. This one does, using the null QString as the marker.
    QCOMPARE(content.value.has_value(), !value.isNull());
}

void TestRoomMemberModelCard::unofferedModelComesFirstDisabled_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("label");
    // The id retired is missing from p1's options, so the card has to add an entry for it ahead of
    // the two offered ones.
    const QString retired = uR"({"participantId":"p1","displayName":"Writer",
        "memberModel":{"logicalModelId":"retired","displayName":"Retired"}})"_s;
    QTest::newRow("english") << false << retired
                             << QStringList{u"Retired · Unavailable [off]"_s,
                                            u"GPT-4o"_s,
                                            u"Flux"_s}
                             << u"Model"_s;
    QTest::newRow("chinese") << true << retired
                             << QStringList{u"Retired · 已不可用 [off]"_s, u"GPT-4o"_s, u"Flux"_s}
                             << u"模型"_s;
    QTest::newRow("without a name the id")
        << false << uR"({"participantId":"p1","memberModel":{"logicalModelId":"retired"}})"_s
        << QStringList{u"retired · Unavailable [off]"_s, u"GPT-4o"_s, u"Flux"_s} << u"Model"_s;
    QTest::newRow("offered model")
        << false << uR"({"participantId":"p1","memberModel":{"logicalModelId":"flux"}})"_s
        << QStringList{u"GPT-4o"_s, u"Flux"_s} << u"Model"_s;
    // An empty memberModel object also stops the fallback: were room-model used, it would appear
    // as a third, unavailable entry, as it is not offered to p1.
    QTest::newRow("no current model") << false << uR"({"participantId":"p1","memberModel":{}})"_s
                                      << QStringList{u"GPT-4o"_s, u"Flux"_s} << u"Model"_s;
}

void TestRoomMemberModelCard::unofferedModelComesFirstDisabled()
{
    QFETCH(bool, chinese);
    QFETCH(QString, member);
    const RoomMemberModelCard::Content content = RoomMemberModelCard::contentFor(
        Json::parse(member.toStdString()), j(kTeamControls), {}, false, chinese);
    QTEST(labelsOf(content.options), "labels");
    QTEST(content.label, "label");
    // Three options means the current model was added to the two offered ones. The added entry
    // must carry the same value as the content, or the select could not show it as chosen.
    if (content.options.size() == 3)
        QCOMPARE(content.options[0].value.toString(), content.value.value_or(QString()));
}

void TestRoomMemberModelCard::selectEnabled_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("pageBusy");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("free") << uR"({"participantId":"p1","agent":{"readiness":{"status":"ready"}}})"_s
                          << false << true;
    // p1 has options and no run in the fixture, so the page flag alone accounts for the disabled
    // select.
    QTest::newRow("page saving") << uR"({"participantId":"p1"})"_s << true << false;
    QTest::newRow("running run") << uR"({"participantId":"p2"})"_s << false << false;
    QTest::newRow("queued run") << uR"({"participantId":"p4"})"_s << false << false;
    QTest::newRow("cancel requested") << uR"({"participantId":"p5"})"_s << false << false;
    QTest::newRow("completed run") << uR"({"participantId":"p3"})"_s << false << false;
    // p1 is neither busy nor short of options, and the page is idle, which leaves the agent's
    // readiness as the only cause.
    QTest::newRow("agent unavailable")
        << uR"({"participantId":"p1","agent":{"readiness":{"status":"unavailable"}}})"_s << false
        << false;
}

void TestRoomMemberModelCard::selectEnabled()
{
    QFETCH(QString, member);
    QFETCH(bool, pageBusy);
    const Json controls = j(kTeamControls);
    // The copy is changed while the original stays the source of p1's options. Giving p2, p4 and
    // p5 those options means that only their run status can disable the select.
    Json withOptions = controls;
    // p3 has no options of its own: that alone disables its select.
    for (const char *participant : {"p2", "p4", "p5"})
        withOptions["modelOptions"][participant] = controls["modelOptions"]["p1"];
    const RoomMemberModelCard::Content content =
        RoomMemberModelCard::contentFor(Json::parse(member.toStdString()),
                                        withOptions,
                                        RoomMemberModelCard::busyParticipantsOf(withOptions),
                                        pageBusy,
                                        false);
    QTEST(content.selectEnabled, "enabled");
}

// The subtitle falls back in steps: the model's display name, then its id, then a dash.
void TestRoomMemberModelCard::otherShapesShowARow_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("rowTitle");
    QTest::newRow("name")
        << uR"({"displayName":"Writer","memberModel":{"logicalModelId":"m","displayName":"Model M"}})"_s
        << u"Model M"_s << u"Writer"_s;
    QTest::newRow("id") << uR"({"displayName":"Writer","memberModel":{"logicalModelId":"m"}})"_s
                        << u"m"_s << u"Writer"_s;
    QTest::newRow("nothing") << uR"({"memberModel":{}})"_s << u"—"_s << QString();
}

void TestRoomMemberModelCard::otherShapesShowARow()
{
    QFETCH(QString, member);
    const RoomMemberModelCard::Content content = RoomMemberModelCard::contentFor(
        Json::parse(member.toStdString()), j(R"({"shape":"direct"})"), {}, false, false);
    QVERIFY(!content.showsSelect);
    QTEST(content.subtitle, "subtitle");
    QTEST(content.rowTitle, "rowTitle");
    QCOMPARE(content.title, content.rowTitle);
    QVERIFY(content.options.isEmpty());

    // The card shows its title and then the row, the row titled with the name too.
    ThemeScope scope;
    auto *card = new RoomMemberModelCard;
    scope.setChild(card);
    card->setContent(content, {});
    scope.resize(360, 200);
    scope.show();
    auto *title = card->findChild<QLabel *>(u"room-member-card-title"_s);
    auto *rowTitle = card->findChild<QLabel *>(u"room-member-card-row-title"_s);
    auto *rowSubtitle = card->findChild<QLabel *>(u"room-member-card-row-subtitle"_s);
    // findChild returns null when no label has that object name, so this must come before the
    // labels are used.
    QVERIFY(title && rowTitle && rowSubtitle);
    QTEST(title->text(), "rowTitle");
    QTEST(rowTitle->text(), "rowTitle");
    QTEST(rowSubtitle->text(), "subtitle");
    QVERIFY(rowTitle->isVisible() && rowSubtitle->isVisible());
    // Positions are mapped into the card because a label's own y is relative to its direct parent,
    // which may differ between labels. They are meaningful only after show has laid out the card.
    QVERIFY(rowTitle->mapTo(card, QPoint()).y() > title->mapTo(card, QPoint()).y());
    QVERIFY(rowSubtitle->mapTo(card, QPoint()).y() > rowTitle->mapTo(card, QPoint()).y());
}

void TestRoomMemberModelCard::busyParticipants()
{
    // Running, queued and cancel_requested count as busy, across both turns; p3 is left out
    // because its run is completed.
    QCOMPARE(RoomMemberModelCard::busyParticipantsOf(j(kTeamControls)),
             (QSet<QString>{u"p2"_s, u"p4"_s, u"p5"_s}));
    // Turns that are not an array give an empty set instead of a failure.
    QVERIFY(RoomMemberModelCard::busyParticipantsOf(j(R"({"turns":"x"})")).isEmpty());
}

void TestRoomMemberModelCard::cardFollowsItsContent()
{
    const Json controls = j(kTeamControls);
    for (const VantleBrightness brightness : {VantleBrightness::Light, VantleBrightness::Dark}) {
        ThemeScope scope(VantleAppTheme::standard(brightness));
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *team = new RoomMemberModelCard(page);
        auto *row = new RoomMemberModelCard(page);
        layout->addWidget(team);
        layout->addWidget(row);
        scope.setChild(page);
        team->setContent(
            RoomMemberModelCard::contentFor(j(R"({"participantId":"p1","displayName":"Writer",
                                   "memberModel":{"logicalModelId":"retired","displayName":"Retired"}})"),
                                            controls,
                                            {},
                                            false,
                                            false),
            [](const QString &) {});
        row->setContent(
            RoomMemberModelCard::contentFor(
                j(R"({"displayName":"Researcher","memberModel":{"displayName":"GPT-4o"}})"),
                j(R"({"shape":"direct"})"),
                {},
                false,
                false),
            {});
        scope.resize(360, 240);
        scope.show();
        QVERIFY(team->select()->isVisibleTo(&scope));
        // The current model is unavailable, yet the select stays usable so that the member can be
        // moved to an offered one.
        QVERIFY(team->select()->isInteractive());
        QVERIFY(!row->select()->isVisibleTo(&scope));
        QCOMPARE(team->select()->value().toString(), u"retired"_s);
        QCOMPARE(team->accessibleName(), u"Writer"_s);
        // The brightness is part of the file name, so the second pass does not overwrite the first
        // picture.
        scope.grab().save(u"/tmp/room_member_model_card_%1.png"_s.arg(
            brightness == VantleBrightness::Light ? u"light"_s : u"dark"_s));

        // A disabled select keeps its value and options but takes no choice.
        RoomMemberModelCard::Content busy = team->content();
        // Only this flag changes in the copied content, so any other difference after the second
        // setContent would come from the card itself.
        busy.selectEnabled = false;
        team->setContent(busy, [](const QString &) {});
        QVERIFY(!team->select()->isInteractive());
        // Three is the added retired entry plus GPT-4o and Flux.
        QCOMPARE(team->select()->options().size(), 3);
    }
}

// Supplies main with a QApplication, which the widgets need. The moc include must follow because
// the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestRoomMemberModelCard)
#include "tst_room_member_model_card.moc"
