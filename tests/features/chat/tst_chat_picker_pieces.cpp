/*
 * Checks the fixed data behind the chat pickers: the logo style of a model provider, the address
 * of its icon and the catalogue of sample prompts. The logo test is driven by a table, so Qt Test
 * runs providerLogo once for each row that providerLogo_data adds. The tests share no state and
 * need no chat service, so they can run in any order.
 */
#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_prompt_samples.h"
#include "features/chat/view/chat_provider_logo.h"

#include "core/strings/app_strings.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestChatPickerPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void providerLogo_data();
    void providerLogo();
    void iconUrl();
    void promptCatalogue();
};

void TestChatPickerPieces::providerLogo_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<bool>("bordered");
    // The blanks and capitals of " OpenAI " must not matter: the key is normalised before the
    // lookup and gives the slug "openai".
    QTest::newRow("trimmed and lower-cased")
        << u" OpenAI "_s << u"AI"_s << u"OpenAI"_s << u"openai"_s << false;
    QTest::newRow("border") << u"google"_s << u"G"_s << u"Google"_s << u"google"_s << true;
    QTest::newRow("no icon") << u"mulerun"_s << u"M"_s << u"MuleRun"_s << QString() << false;
    QTest::newRow("unknown") << u"acme"_s << u"\u2022"_s << u"Model"_s << QString() << false;
}

void TestChatPickerPieces::providerLogo()
{
    QFETCH(QString, key);
    QFETCH(QString, badge);
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QFETCH(bool, bordered);
    const ChatProviderLogoStyle style = ChatProviderLogoStyle::of(key);
    QCOMPARE(style.badge, badge);
    QCOMPARE(style.name, name);
    // A missing slug is folded into an empty string, so an empty slug column means that the
    // provider has no icon.
    QCOMPARE(style.iconSlug.value_or(QString()), slug);
    QCOMPARE(style.border.has_value(), bordered);
}

void TestChatPickerPieces::iconUrl()
{
    QCOMPARE(providerIconUrl(u"https://cdn.example/"_s, u"openai"_s),
             u"https://cdn.example/@lobehub/icons-static-svg@latest/icons/openai.svg"_s);
}

void TestChatPickerPieces::promptCatalogue()
{
    const QList<ChatPromptCategory> english =
        ChatPromptCategory::catalogue(ChatTexts(AppStrings::english()));
    const QList<ChatPromptCategory> chinese =
        ChatPromptCategory::catalogue(ChatTexts(AppStrings::chinese()));
    QCOMPARE(english.size(), 4);
    QCOMPARE(english.at(1).prompts.at(2), u"Write an FAQ based on the attached document"_s);
    // Ids must agree position by position in both languages, while titles must differ, which shows
    // that only the wording depends on the language.
    for (int i = 0; i < english.size(); ++i) {
        QCOMPARE(english.at(i).id, chinese.at(i).id);
        QCOMPARE(english.at(i).prompts.size(), 5);
        QVERIFY(english.at(i).title != chinese.at(i).title);
    }
    QCOMPARE(ChatPromptCategory::buttonKey(u"refine"_s), u"chat-page-refine-writing"_s);
    // An id without a button of its own falls back to the key for finding content.
    QCOMPARE(ChatPromptCategory::buttonKey(u"other"_s), u"chat-page-find-content"_s);
}

QTEST_MAIN(TestChatPickerPieces)
#include "tst_chat_picker_pieces.moc"
