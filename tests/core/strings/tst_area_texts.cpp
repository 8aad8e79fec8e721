/*
 * Checks an accessor that gives one set of texts in English or Chinese. The rows of the included
 * list are expanded through two macros: plain texts become members of SampleTexts, while texts
 * with values have hand-written members that pass their row and arguments to fill. The tests build
 * the accessor directly from an AppStrings, or through of(), which finds the language from the
 * scope widgets around a given widget. The rules for placeholders are checked by static_assert, so
 * breaking one stops the build before a test can run.
 */
#include "core/strings/area_texts.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An area accessor built exactly as the areas build theirs.
class SampleTexts : public AreaTexts<SampleTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Declared only: the bodies of greeting and farewell come from the included list, so a name
    // without a matching row there fails at link time.
    QString greeting() const;
    QString farewell() const;
    // The members with values are written by hand below, because their parameter types differ from
    // text to text.
    QString pageOf(qint64 page, qint64 pages) const;
    QString ownedBy(const QString &item, const QString &owner) const;
};

} // namespace

// clang-format off
#define KESTRIN_AREA_TEXT(name, english, chinese) \
    KESTRIN_AREA_TEXT_MEMBER(SampleTexts, name, english, chinese)
// Rows with placeholders take a separate macro. Both macros must be defined before the include,
// and they are undefined after it so the names can be reused.
#define KESTRIN_AREA_TEXT_WITH_VALUES(name, english, chinese) \
    KESTRIN_AREA_TEXT_ROW(name, english, chinese)
#include "core/strings/sample_area_texts.inc"
#undef KESTRIN_AREA_TEXT
#undef KESTRIN_AREA_TEXT_WITH_VALUES
// clang-format on

QString SampleTexts::pageOf(qint64 page, qint64 pages) const
{
    return fill(AreaTextRow::pageOf, page, pages);
}

// Placeholders are numbered, so each language may put the values in its own order: "Report owned
// by Ann" names the item first, "小安 的 报告" the owner.
QString SampleTexts::ownedBy(const QString &item, const QString &owner) const
{
    return fill(AreaTextRow::ownedBy, item, owner);
}

// The checks of a row run while compiling.
static_assert(AreaTextCheck::highestPlaceholder(u"%1 of %2", 8) == 2);
// A percent sign without a digit after it is ordinary text, so the highest number is 0.
static_assert(AreaTextCheck::highestPlaceholder(u"100% sure", 9) == 0);
// Consecutive digits form one number: 12, not 1 followed by a literal 2.
static_assert(AreaTextCheck::highestPlaceholder(u"item %12", 8) == 12);
// The size counts code units without a terminator: "Page" is 4, the space 1 and "%1" 2, which
// makes 7.
static_assert(areaText<true>(u"Page %1", u"第 %1 页").english.size() == 7);

class TestAreaTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowReadsBackBothLanguages_data();
    void rowReadsBackBothLanguages();
    void languageFollowsTheNearestScope();
    void textsWithValuesFillPlaceholders_data();
    void textsWithValuesFillPlaceholders();
};

void TestAreaTexts::rowReadsBackBothLanguages_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("farewell");
    QTest::newRow("English") << false << u"Hello"_s << u"Goodbye, see you"_s;
    QTest::newRow("Chinese") << true << u"你好"_s << u"再见，回头见"_s;
}

void TestAreaTexts::rowReadsBackBothLanguages()
{
    QFETCH(bool, chinese);
    QFETCH(QString, greeting);
    QFETCH(QString, farewell);
    const SampleTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    QCOMPARE(texts.isChinese(), chinese);
    QCOMPARE(texts.greeting(), greeting);
    QCOMPARE(texts.farewell(), farewell);
}

void TestAreaTexts::languageFollowsTheNearestScope()
{
    // The tree is outer (Chinese) > plain widget > inner (English) > plain widget > deep, with
    // besideInner directly under outer. The heap widgets all hang below outer and are deleted with
    // it.
    AppStringsScope outer(AppStrings::chinese());
    auto *inner = new AppStringsScope(AppStrings::english(), new QWidget(&outer));
    auto *deep = new QWidget(new QWidget(inner));
    auto *besideInner = new QWidget(&outer);
    QWidget outside;

    QCOMPARE(SampleTexts::of(deep).greeting(), u"Hello");
    QCOMPARE(SampleTexts::of(besideInner).greeting(), u"你好");
    // Without a scope above it, a widget reads English, and so does a null pointer.
    QCOMPARE(SampleTexts::of(&outside).greeting(), u"Hello");
    QCOMPARE(SampleTexts::of(nullptr).greeting(), u"Hello");

    // Looked up on every call, so a switch of the scope applies at once.
    inner->setStrings(AppStrings::chinese());
    QCOMPARE(SampleTexts::of(deep).greeting(), u"你好");
    outer.setStrings(AppStrings::english());
    QCOMPARE(SampleTexts::of(besideInner).greeting(), u"Hello");
    // deep still answers to inner, so the switch of outer does not reach it.
    QCOMPARE(SampleTexts::of(deep).greeting(), u"你好");
}

void TestAreaTexts::textsWithValuesFillPlaceholders_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<QString>("pageOf");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("ownedBy");
    QTest::newRow("English") << false << qint64(3) << qint64(12) << u"Page 3 of 12"_s << u"Report"_s
                             << u"Ann"_s << u"Report owned by Ann"_s;
    // Plain decimal: no group separators, a minus sign for negatives.
    QTest::newRow("large and negative numbers")
        << false << qint64(1234567) << qint64(-2) << u"Page 1234567 of -2"_s << u"a"_s << u"b"_s
        << u"a owned by b"_s;
    // The Chinese text places the values the other way round.
    QTest::newRow("Chinese") << true << qint64(3) << qint64(12) << u"第 3 / 12 页"_s << u"报告"_s
                             << u"小安"_s << u"小安 的 报告"_s;
    // One pass: a value holding a placeholder is inserted as it is.
    QTest::newRow("placeholder inside a value")
        << false << qint64(1) << qint64(1) << u"Page 1 of 1"_s << u"%2"_s << u"%1"_s
        << u"%2 owned by %1"_s;
}

void TestAreaTexts::textsWithValuesFillPlaceholders()
{
    QFETCH(bool, chinese);
    QFETCH(qint64, page);
    QFETCH(qint64, pages);
    QFETCH(QString, pageOf);
    QFETCH(QString, item);
    QFETCH(QString, owner);
    QFETCH(QString, ownedBy);
    const SampleTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    QCOMPARE(texts.pageOf(page, pages), pageOf);
    QCOMPARE(texts.ownedBy(item, owner), ownedBy);
}

QTEST_MAIN(TestAreaTexts)
#include "tst_area_texts.moc"
