/*
 * Checks how a prompt becomes either an image request or a text request. keywordMode() judges the
 * wording alone, and resolve() weighs that against the selected model and the models on offer,
 * giving a mode, a model id and sometimes a notice. Small helpers classify models and pick the
 * defaults. Everything works on plain values, so the test runs without a GUI application.
 */
#include "features/chat/chat_generation_routing.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The category follows the type: "image" gives image and anything else gives general. A test that
// needs the two to disagree has to change one afterwards, as imageModelType() does.
ChatModelInfo model(const QString &id, const QString &type, bool isDefault = false)
{
    ChatModelInfo info;
    info.id = id;
    info.displayName = id.toUpper();
    info.modelType = type;
    info.category = type == u"image" ? u"image"_s : u"general"_s;
    info.isDefault = isDefault;
    return info;
}

} // namespace

// QTest columns store values by meta type, so the optionals are declared as well as the plain
// enum.
Q_DECLARE_METATYPE(std::optional<ChatGenerationMode>)
Q_DECLARE_METATYPE(std::optional<ChatRoutingNotice>)
Q_DECLARE_METATYPE(ChatGenerationMode)

class TestChatGenerationRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keywordMode_data();
    void keywordMode();
    void routing_data();
    void routing();
    void imageModelType();
};

void TestChatGenerationRouting::keywordMode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<ChatGenerationMode>>("mode");
    // Empty means that the wording decides nothing, which is not the same as text: routing then
    // goes by the selected model.
    const std::optional<ChatGenerationMode> none;
    const std::optional<ChatGenerationMode> image = ChatGenerationMode::image;
    const std::optional<ChatGenerationMode> text = ChatGenerationMode::text;

    QTest::newRow("draw a cat, Chinese") << u"画一只猫"_s << image;
    // The drawing word asks for an image and the question mark for text, so together they decide
    // nothing. The poster row below is the same case.
    QTest::newRow("draw a cat as a question") << u"画一只猫吗？"_s << none;
    // The wording makes this a question, even with no question mark.
    QTest::newRow("what is a logo") << u"what is a logo"_s << text;
    QTest::newRow("hello, Chinese") << u"你好！"_s << text;
    QTest::newRow("poster, may I") << u"帮我画一张海报，可以吗？"_s << none;
    // The capital letter must not matter for English words; the "PICTURE OF" row checks the same.
    QTest::newRow("draw a cat") << u"Draw a cat"_s << image;
    // "nice" stands between the verb and "image", so the words of a phrase need not be next to
    // each other.
    QTest::newRow("generate an image") << u"Please generate a nice image of a beach"_s << image;
    QTest::newRow("picture of") << u"a PICTURE OF the sea"_s << image;
    QTest::newRow("explain") << u"Explain recursion"_s << text;
    QTest::newRow("write code") << u"write a python function for sorting"_s << text;
    // With no drawing word beside it, a question mark is enough to settle on text.
    QTest::newRow("question mark") << u"Lunch at noon?"_s << text;
    // The full-width mark must count as well, even with a space before it.
    QTest::newRow("trailing full-width question") << u"这样行吗 ？"_s << text;
    QTest::newRow("no keyword") << u"a quiet afternoon"_s << none;
    QTest::newRow("blank") << u"   "_s << none;
    // "draw" has to match as a whole word, or "drawer" would ask for a picture.
    QTest::newRow("drawer is no draw") << u"the drawer is open"_s << none;
    QTest::newRow("case respected in Chinese list") << u"画出来"_s << image;
}

void TestChatGenerationRouting::keywordMode()
{
    QFETCH(QString, text);
    QFETCH(std::optional<ChatGenerationMode>, mode);
    QCOMPARE(ChatGenerationRouting::keywordMode(text), mode);
}

void TestChatGenerationRouting::routing_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("agentic");
    QTest::addColumn<bool>("withImageModel");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<ChatGenerationMode>("mode");
    QTest::addColumn<QString>("modelId");
    QTest::addColumn<std::optional<ChatRoutingNotice>>("notice");

    const std::optional<ChatRoutingNotice> none;
    // The wording wins over the selected text model: the prompt moves to flux, and the notice
    // reports the switch.
    QTest::newRow("draw on a text model")
        << u"Draw a cat"_s << false << true << u"gpt"_s << ChatGenerationMode::image << u"flux"_s
        << std::optional(ChatRoutingNotice::imageOnText);
    // With no image model to move to, the prompt stays on the selected model as text, and no
    // notice is given.
    QTest::newRow("draw without an image model") << u"Draw a cat"_s << false << false << u"gpt"_s
                                                 << ChatGenerationMode::text << u"gpt"_s << none;
    // Goes to gpt, the flagged default, and not to mini, which comes first in the list.
    QTest::newRow("question on an image model")
        << u"What is a logo?"_s << false << true << u"flux"_s << ChatGenerationMode::text
        << u"gpt"_s << std::optional(ChatRoutingNotice::textOnImage);
    // Wording that decides nothing leaves the selected model in charge: image on flux here, text
    // on gpt in the next row.
    QTest::newRow("no keyword on an image model")
        << u"a red fox in snow"_s << false << true << u"flux"_s << ChatGenerationMode::image
        << u"flux"_s << none;
    QTest::newRow("no keyword on a text model")
        << u"a red fox in snow"_s << false << true << u"gpt"_s << ChatGenerationMode::text
        << u"gpt"_s << none;
    QTest::newRow("agent chat is never routed") << u"draw a cat"_s << true << true << u"gpt"_s
                                                << ChatGenerationMode::text << u"gpt"_s << none;
    // "ghost" is not in the model list, and its id is passed through instead of being replaced by
    // a default.
    QTest::newRow("unknown selection keeps its id")
        << u"hello there"_s << false << false << u"ghost"_s << ChatGenerationMode::text
        << u"ghost"_s << none;
}

void TestChatGenerationRouting::routing()
{
    QFETCH(QString, prompt);
    QFETCH(bool, agentic);
    QFETCH(bool, withImageModel);
    QFETCH(QString, selected);
    QFETCH(ChatGenerationMode, mode);
    QFETCH(QString, modelId);
    QFETCH(std::optional<ChatRoutingNotice>, notice);

    QList<ChatModelInfo> models = {model(u"mini"_s, u"chat"_s), model(u"gpt"_s, u"chat"_s, true)};
    if (withImageModel)
        models.append(model(u"flux"_s, u"image"_s));
    else
        models.append([] {
            // The list still gets an image model, but one marked unavailable. Rows without an
            // image model thus also prove that such a model is passed over.
            ChatModelInfo gone = model(u"flux-old"_s, u"image"_s);
            gone.unavailable = true;
            return gone;
        }());
    const ChatGenerationRouting routing =
        ChatGenerationRouting::resolve(prompt, agentic, models, selected);
    QCOMPARE(routing.mode, mode);
    // A missing id turns into an empty string, which no row expects, so it fails the comparison.
    QCOMPARE(routing.modelId.value_or(QString()), modelId);
    QCOMPARE(routing.notice, notice);
}

void TestChatGenerationRouting::imageModelType()
{
    // A model type that is set wins over the category: a chat model in the image category is no
    // image model. The category counts once the type is missing, as the second model shows.
    ChatModelInfo typed = model(u"a"_s, u"chat"_s);
    typed.category = u"image"_s;
    QVERIFY(!isImageGenerationModel(typed));
    ChatModelInfo untyped = model(u"b"_s, u"chat"_s);
    untyped.modelType.reset();
    untyped.category = u"image"_s;
    QVERIFY(isImageGenerationModel(untyped));
    // The default text model is the flagged default, else the first available one.
    const QList<ChatModelInfo> models = {
        model(u"x"_s, u"image"_s), model(u"y"_s, u"chat"_s), model(u"z"_s, u"chat"_s, true)};
    // y is the first text model but z carries the flag, so z must win. x is picked for images
    // without any flag.
    QCOMPARE(defaultTextModel(models)->id, u"z"_s);
    QCOMPARE(defaultImageModel(models)->id, u"x"_s);
}

QTEST_GUILESS_MAIN(TestChatGenerationRouting)
#include "tst_chat_generation_routing.moc"
