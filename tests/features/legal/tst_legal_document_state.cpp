/*
 * Overlaps two loads of one legal document, the first answered late, and checks the texts, the
 * loading flag and the change signal for traces of the slower answer.
 */
#include "features/legal/legal_document_state.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kDocuments = LegalDocumentState::kDocumentsPath;

Json documents(const char *english)
{
    return {{"terms", {{"en", english}, {"zh", "# 条款"}}}};
}

} // namespace

class TestLegalDocumentState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staleAnswerIsDropped();
};

// A retry started while the first load still runs wins, even when the first answer comes
// last.
void TestLegalDocumentState::staleAnswerIsDropped()
{
    SessionFixture session;
    session.signIn();
    session.service.route("GET", kDocuments, FakeResponse::json(documents("Old")).withDelay(400));
    LegalDocumentState state(*session.controller, u"terms"_s);
    QCoro::Task<> first = state.load();
    // The first request must be recorded before the route changes, or both loads could be answered
    // with "New".
    QTRY_COMPARE(session.service.requests("GET", kDocuments).size(), 1);

    session.service.route("GET", kDocuments, FakeResponse::json(documents("New")));
    awaitTask(state.load());
    QCOMPARE(state.documentText(false), std::optional(u"New"_s));
    // Created after the second load has finished, so a count above zero could only come from the
    // first load ending.
    QSignalSpy changed(&state, &LegalDocumentState::changed);
    awaitTask(std::move(first));

    QCOMPARE(changed.count(), 0);
    QVERIFY(!state.isLoading());
    QCOMPARE(state.documentText(false), std::optional(u"New"_s));
    // The argument selects Chinese, which both answers contain alike; only the English text tells
    // them apart.
    QCOMPARE(state.documentText(true), std::optional(u"# 条款"_s));
}

QTEST_MAIN(TestLegalDocumentState)
#include "tst_legal_document_state.moc"
