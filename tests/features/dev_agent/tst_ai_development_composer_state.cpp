/*
 * Checks how the page state gathers a chat's attachments, whether attached directly, picked or
 * pasted, and how it refuses those beyond its limits on number and size. A test builds a state
 * with makeState(), opens a project folder with openChat() to have a workspace to attach to, and
 * puts its own coroutine in place of the picker or the clipboard. To test overlapping calls, that
 * coroutine waits on the manual clock until a cancel token lets it go on. Refusals are read from
 * the current toast, which is shared by the whole process and therefore hidden after each test.
 */
#include "core/cancel_token.h"
#include "core/detached_task.h"
#include "core/platform_channel_exception.h"
#include "core/preferences.h"
#include "development_page_fixture.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_workspace.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/app_toast_view.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace DevelopmentPageFixture;

// Stands in for the real preparation and answers at once with a single model, so loading the
// models needs no agent process.
QCoro::Task<DevelopmentAgent> catalogue(DevelopmentPreparation preparation)
{
    Q_UNUSED(preparation);
    DevelopmentAgent agent;
    agent.models = {{u"gpt"_s, u"GPT"_s}};
    agent.defaultModel = u"gpt"_s;
    co_return agent;
}

DevelopmentAttachment fileAttachment(const QString &path)
{
    DevelopmentAttachment attachment;
    attachment.path = path;
    // Without a slash lastIndexOf gives -1 and mid(0) keeps the whole path as the name.
    attachment.name = path.mid(path.lastIndexOf(u'/') + 1);
    return attachment;
}

// Built with the same path pattern a paste gets. The rows below use number 90, which cannot clash
// with "clipboard:1" from the paste under test; an equal path would replace the entry instead of
// adding one.
DevelopmentAttachment pastedImage(int number, qsizetype size)
{
    DevelopmentAttachment attachment;
    attachment.path = u"clipboard:%1"_s.arg(number);
    attachment.name = u"Pasted image %1.png"_s.arg(number);
    attachment.kind = DevelopmentAttachmentKind::image;
    attachment.bytes = QByteArray(size, 'x');
    return attachment;
}

// Keeps the order, so comparing two results checks positions as well as contents.
QStringList paths(const QList<DevelopmentAttachment> &attachments)
{
    QStringList result;
    for (const DevelopmentAttachment &attachment : attachments)
        result.append(attachment.path);
    return result;
}

// An empty result means that no toast is showing, which tests use to check that something happened
// silently.
QString toastText()
{
    return AppToast::current() ? AppToast::current()->message() : QString();
}

} // namespace

class TestAiDevelopmentComposerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void attachLimit();
    void attachNewFilesBeyondTheLimit();
    void pickedKinds_data();
    void pickedKinds();
    void pickDroppedAfterTheChatChanged();
    void pickerFailure();
    void secondPickDoesNothing();
    void pastedImageTotal_data();
    void pastedImageTotal();
    void pasteWithoutImagePastesText_data();
    void pasteWithoutImagePastesText();
    void secondPasteDuringOneDoesNothing();
    void pasteNumbering();
    void labelsAndExtensions();

private:
    std::unique_ptr<AiDevelopmentPageState> makeState();
    std::shared_ptr<ProjectWorkspace> openChat(AiDevelopmentPageState &state, const QString &name);
    void paste(AiDevelopmentPageState &state, const QByteArray &image, bool *fellBack = nullptr);

    // Lives for the whole run, unlike the members below, because XDG_DATA_HOME keeps pointing at
    // it.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<PageWindow> m_window;
};

void TestAiDevelopmentComposerState::initTestCase()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
}

// Runs before each data row too, so rows share neither project folders nor a session.
void TestAiDevelopmentComposerState::init()
{
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    m_session = signedInSession();
    m_window = std::make_unique<PageWindow>();
}

void TestAiDevelopmentComposerState::cleanup()
{
    // A toast left showing would be read by the next test's toastText().
    AppToast::hide();
    m_window.reset();
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

// The state is given the session's parts and the clock by reference, so the caller's state has to
// be gone before cleanup() resets them; a local variable in the test sees to that.
std::unique_ptr<AiDevelopmentPageState> TestAiDevelopmentComposerState::makeState()
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, *m_clock);
    state->setPrepare(catalogue);
    state->setViewContext(m_window->page);
    m_clock->advance(0ms);
    // QVERIFY contains a plain return and cannot be used in a function that returns a value. qFail
    // only records the failure, so the state is still returned and the test runs on.
    if (!QTest::qWaitFor([&state] { return !state->loadingModels(); }))
        QTest::qFail("the catalogue did not load", __FILE__, __LINE__);
    return state;
}

// Gives the workspace that is current once the opening has ended. Another name means another
// folder, and with it another workspace.
std::shared_ptr<ProjectWorkspace>
TestAiDevelopmentComposerState::openChat(AiDevelopmentPageState &state, const QString &name)
{
    const QString path = m_folders->filePath(name);
    QDir().mkpath(path);
    awaitTask(state.perform([&state, path]() { return state.openProject(path); }));
    return state.workspace();
}

// Pastes image into the current chat and waits for the end. fellBack is only ever set to true, so
// the caller has to start it at false.
void TestAiDevelopmentComposerState::paste(AiDevelopmentPageState &state,
                                           const QByteArray &image,
                                           bool *fellBack)
{
    // The image is held by the closure and not by the coroutine's frame, so the reader has to stay
    // alive until the paste is over.
    state.setReadClipboardImage(
        [image]() -> QCoro::Task<std::optional<QByteArray>> { co_return image; });
    std::function<void()> fallback = [fellBack]() {
        if (fellBack)
            *fellBack = true;
    };
    awaitTask(state.pasteAttachment(state.workspace(), std::move(fallback)));
}

void TestAiDevelopmentComposerState::attachLimit()
{
    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    QList<DevelopmentAttachment> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(fileAttachment(u"/work/f%1.txt"_s.arg(i)));
    QVERIFY(state->attach(chat, ten));
    QCOMPARE(chat->attachments.size(), 10);

    // The eleventh item is refused as a whole and the ten stay in their order.
    QVERIFY(!state->attach(chat, {fileAttachment(u"/work/new.txt"_s)}));
    QCOMPARE(toastText(), u"Attach up to 10 items."_s);
    QCOMPARE(paths(chat->attachments), paths(ten));

    // A known path replaces its entry where it stands.
    DevelopmentAttachment again = fileAttachment(u"/work/f3.txt"_s);
    again.name = u"renamed"_s;
    // Succeeds although the list is full, because replacing an entry leaves the count at ten.
    QVERIFY(state->attach(chat, {again}));
    QCOMPARE(chat->attachments.size(), 10);
    QCOMPARE(chat->attachments.at(3).name, u"renamed"_s);
    QCOMPARE(paths(chat->attachments), paths(ten));
}

void TestAiDevelopmentComposerState::attachNewFilesBeyondTheLimit()
{
    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    QList<DevelopmentAttachment> eight;
    for (int i = 0; i < 8; ++i)
        eight.append(fileAttachment(u"/work/f%1.txt"_s.arg(i)));
    QVERIFY(state->attach(chat, eight));

    // 8 attached and 3 picked make 11, one over the limit. None of the three is taken, although
    // two would still fit.
    state->setPickAttachments([](DevelopmentAttachmentKind, QString) -> QCoro::Task<QStringList> {
        co_return QStringList{u"/a/1.txt"_s, u"/a/2.txt"_s, u"/a/3.txt"_s};
    });
    awaitTask(state->addAttachments(DevelopmentAttachmentKind::file));
    QCOMPARE(chat->attachments.size(), 8);
    QCOMPARE(toastText(), u"Attach up to 10 items."_s);
    QVERIFY(!state->attaching());
}

void TestAiDevelopmentComposerState::pickedKinds_data()
{
    // "asked" is the kind the picker is opened for, "kind" the one the attachment must end up
    // with; they differ when an image is picked through files.
    QTest::addColumn<DevelopmentAttachmentKind>("asked");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<DevelopmentAttachmentKind>("kind");

    QTest::newRow("upper-case jpg through files")
        << DevelopmentAttachmentKind::file << u"/home/u/Photo.JPG"_s << u"Photo.JPG"_s
        << DevelopmentAttachmentKind::image;
    QTest::newRow("text file through files")
        << DevelopmentAttachmentKind::file << u"/home/u/notes.txt"_s << u"notes.txt"_s
        << DevelopmentAttachmentKind::file;
    QTest::newRow("webp through images") << DevelopmentAttachmentKind::image << u"/home/u/a.webp"_s
                                         << u"a.webp"_s << DevelopmentAttachmentKind::image;
    // Only the end of the name counts: "a.png.txt" ends in .txt and stays a file.
    QTest::newRow("png in the middle is no image")
        << DevelopmentAttachmentKind::file << u"/home/u/a.png.txt"_s << u"a.png.txt"_s
        << DevelopmentAttachmentKind::file;
    QTest::newRow("folder") << DevelopmentAttachmentKind::folder << u"/home/u/src"_s << u"src"_s
                            << DevelopmentAttachmentKind::folder;
    // The name leaves out the trailing slash, while the path is kept exactly as picked.
    QTest::newRow("folder with a trailing slash")
        << DevelopmentAttachmentKind::folder << u"/home/u/src/"_s << u"src"_s
        << DevelopmentAttachmentKind::folder;
    // No part is left once the slash is taken off, so the name is the slash itself.
    QTest::newRow("root folder") << DevelopmentAttachmentKind::folder << u"/"_s << u"/"_s
                                 << DevelopmentAttachmentKind::folder;
}

void TestAiDevelopmentComposerState::pickedKinds()
{
    QFETCH(DevelopmentAttachmentKind, asked);
    QFETCH(QString, picked);
    QFETCH(QString, name);
    QFETCH(DevelopmentAttachmentKind, kind);

    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    // An empty optional equals no kind, so the check below also fails when the picker was not
    // called.
    std::optional<DevelopmentAttachmentKind> askedKind;
    QString startFolder;
    state->setPickAttachments(
        [&askedKind, &startFolder, picked](DevelopmentAttachmentKind kind,
                                           QString folder) -> QCoro::Task<QStringList> {
            askedKind = kind;
            startFolder = folder;
            co_return QStringList{picked};
        });
    awaitTask(state->addAttachments(asked));
    QVERIFY(askedKind == asked);
    // The picker is told to start in the project's folder.
    QCOMPARE(startFolder, *state->projectPath());
    QCOMPARE(chat->attachments.size(), 1);
    QCOMPARE(chat->attachments.first().path, picked);
    QCOMPARE(chat->attachments.first().name, name);
    QVERIFY(chat->attachments.first().kind == kind);
    // A picked item carries just its path; content is held for pasted images.
    QVERIFY(!chat->attachments.first().bytes);
}

void TestAiDevelopmentComposerState::pickDroppedAfterTheChatChanged()
{
    auto state = makeState();
    auto first = openChat(*state, u"p"_s);
    auto release = CancelToken::create();
    ManualClock *clock = m_clock.get();
    state->setPickAttachments(
        [clock, release](DevelopmentAttachmentKind, QString) -> QCoro::Task<QStringList> {
            // The test does not advance the clock by this hour, so only release->cancel() ends the
            // wait, after which the picker answers normally.
            QCoro::Task<> held = clock->wait(1h, release);
            co_await std::move(held);
            co_return QStringList{u"/a/late.txt"_s};
        });
    bool ended = false;
    // State and flag are passed as parameters, which are copied into the coroutine's frame.
    // Captures would belong to the temporary closure, which is destroyed while the coroutine is
    // still waiting.
    runDetached([](AiDevelopmentPageState *state, bool *ended) -> QCoro::Task<> {
        co_await state->addAttachments(DevelopmentAttachmentKind::file);
        *ended = true;
    }(state.get(), &ended));
    // Already true here, since the call runs up to the picker's wait before runDetached returns.
    QVERIFY(state->attaching());
    auto second = openChat(*state, u"q"_s);
    QVERIFY(second != first);
    release->cancel();
    QTRY_VERIFY(ended);
    // The late file goes neither to the chat it was picked for nor to the one now open, and no
    // toast tells of it.
    QVERIFY(first->attachments.isEmpty());
    QVERIFY(second->attachments.isEmpty());
    QVERIFY(!state->attaching());
    QCOMPARE(toastText(), QString());
}

void TestAiDevelopmentComposerState::pickerFailure()
{
    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    state->setPickAttachments([](DevelopmentAttachmentKind, QString) -> QCoro::Task<QStringList> {
        throw PlatformChannelException(u"no_portal"_s, QString());
        // Not reached, but a co_return makes the lambda a coroutine; without it the exception
        // would leave the call itself and not the awaited task.
        co_return QStringList{};
    });
    awaitTask(state->addAttachments(DevelopmentAttachmentKind::image));
    QCOMPARE(toastText(), u"Could not open the file picker."_s);
    QVERIFY(chat->attachments.isEmpty());
    QVERIFY(!state->attaching());

    // Any other failure passes on, with the flag cleared.
    state->setPickAttachments([](DevelopmentAttachmentKind, QString) -> QCoro::Task<QStringList> {
        throw std::runtime_error("broken");
        co_return QStringList{};
    });
    // The exception is caught here so that the test can go on to check the flag.
    bool threw = false;
    try {
        awaitTask(state->addAttachments(DevelopmentAttachmentKind::file));
    } catch (const std::runtime_error &) {
        threw = true;
    }
    QVERIFY(threw);
    QVERIFY(!state->attaching());
}

void TestAiDevelopmentComposerState::secondPickDoesNothing()
{
    auto state = makeState();
    openChat(*state, u"p"_s);
    auto release = CancelToken::create();
    ManualClock *clock = m_clock.get();
    int picks = 0;
    state->setPickAttachments(
        [clock, release, &picks](DevelopmentAttachmentKind, QString) -> QCoro::Task<QStringList> {
            ++picks;
            QCoro::Task<> held = clock->wait(1h, release);
            co_await std::move(held);
            co_return QStringList{u"/a/one.txt"_s};
        });
    runDetached(state->addAttachments(DevelopmentAttachmentKind::file));
    // Has to end on its own: the first picker is released only further down, so waiting for it
    // here would never finish.
    awaitTask(state->addAttachments(DevelopmentAttachmentKind::folder));
    QCOMPARE(picks, 1);
    release->cancel();
    QTRY_VERIFY(!state->attaching());
    // Just the first call's file arrives; the folder request leaves no trace.
    QCOMPARE(paths(state->workspace()->attachments), QStringList{u"/a/one.txt"_s});
}

void TestAiDevelopmentComposerState::pastedImageTotal_data()
{
    QTest::addColumn<QList<DevelopmentAttachment>>("attached");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");

    const qsizetype limit = AiDevelopmentPageState::kPastedImagesLimit;
    QTest::newRow("exactly the limit alone") << QList<DevelopmentAttachment>{} << limit << true;
    QTest::newRow("one byte over alone") << QList<DevelopmentAttachment>{} << limit + 1 << false;
    // 1 byte attached plus the limit is one byte too many.
    QTest::newRow("the limit beside a pasted image")
        << QList<DevelopmentAttachment>{pastedImage(90, 1)} << limit << false;
    // 1000 + (limit - 1000) is exactly the limit, which is still allowed.
    QTest::newRow("filling the limit with a pasted image")
        << QList<DevelopmentAttachment>{pastedImage(90, 1000)} << limit - 1000 << true;
    // Only pasted bytes are summed; this attachment has none, whatever the size of the file on
    // disk.
    QTest::newRow("files and folders do not count")
        << QList<DevelopmentAttachment>{fileAttachment(u"/big.iso"_s)} << limit << true;
}

void TestAiDevelopmentComposerState::pastedImageTotal()
{
    QFETCH(QList<DevelopmentAttachment>, attached);
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);

    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    // The first rows pass an empty list, which attach() has to accept as well.
    QVERIFY(state->attach(chat, attached));
    bool fellBack = false;
    paste(*state, QByteArray(size, 'p'), &fellBack);
    // A refusal for size is not a missing image, so no text is pasted in its place.
    QVERIFY(!fellBack);
    QVERIFY(!state->pasting());
    QCOMPARE(chat->attachments.size(), attached.size() + (accepted ? 1 : 0));
    QCOMPARE(state->pasteCount(), accepted ? 1 : 0);
    QCOMPARE(toastText(), accepted ? QString() : u"Attachments may total up to 20 MB."_s);
}

void TestAiDevelopmentComposerState::pasteWithoutImagePastesText_data()
{
    QTest::addColumn<bool>("noImage");
    // The first row has the reader return no value, the second an image of zero bytes; both have
    // to lead to the text.
    QTest::newRow("no image") << true;
    QTest::newRow("empty image") << false;
}

void TestAiDevelopmentComposerState::pasteWithoutImagePastesText()
{
    QFETCH(bool, noImage);
    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    int fallbacks = 0;
    state->setReadClipboardImage([noImage]() -> QCoro::Task<std::optional<QByteArray>> {
        if (noImage)
            co_return std::nullopt;
        co_return QByteArray();
    });
    std::function<void()> fallback = [&fallbacks]() {
        ++fallbacks;
    };
    awaitTask(state->pasteAttachment(chat, fallback));
    QCOMPARE(fallbacks, 1);
    QVERIFY(chat->attachments.isEmpty());
    QCOMPARE(state->pasteCount(), 0);

    // A clipboard that fails to read also pastes text.
    state->setReadClipboardImage([]() -> QCoro::Task<std::optional<QByteArray>> {
        throw std::runtime_error("no clipboard");
        co_return std::nullopt;
    });
    // The reader's exception must not come out of pasteAttachment(), or awaitTask would fail the
    // test. The picker differs here, as it passes on a std::runtime_error.
    awaitTask(state->pasteAttachment(chat, fallback));
    QCOMPARE(fallbacks, 2);
}

void TestAiDevelopmentComposerState::secondPasteDuringOneDoesNothing()
{
    auto state = makeState();
    auto chat = openChat(*state, u"p"_s);
    auto release = CancelToken::create();
    ManualClock *clock = m_clock.get();
    int reads = 0;
    state->setReadClipboardImage(
        [clock, release, &reads]() -> QCoro::Task<std::optional<QByteArray>> {
            ++reads;
            QCoro::Task<> held = clock->wait(1h, release);
            co_await std::move(held);
            co_return QByteArray("png");
        });
    int fallbacks = 0;
    std::function<void()> fallback = [&fallbacks]() {
        ++fallbacks;
    };
    runDetached(state->pasteAttachment(chat, fallback));
    QVERIFY(state->pasting());
    // Ends without reading the clipboard again and without calling the fallback, so the second
    // paste does not turn into text while the first is under way.
    awaitTask(state->pasteAttachment(chat, fallback));
    QCOMPARE(reads, 1);
    QCOMPARE(fallbacks, 0);
    release->cancel();
    QTRY_VERIFY(!state->pasting());
    QCOMPARE(paths(chat->attachments), QStringList{u"clipboard:1"_s});
    QVERIFY(chat->attachments.first().bytes == QByteArray("png"));
}

// Numbers are counted by the state and not by the chat: "one" takes 1, "two" takes 2, the refused
// ninth-file neighbour takes 3 and "four" takes 4. As a known path replaces its entry, a number
// used twice could overwrite an earlier image.
void TestAiDevelopmentComposerState::pasteNumbering()
{
    auto state = makeState();
    auto first = openChat(*state, u"p"_s);
    paste(*state, "one");
    QCOMPARE(paths(first->attachments), QStringList{u"clipboard:1"_s});
    QCOMPARE(first->attachments.first().name, u"Pasted image 1.png"_s);
    QVERIFY(first->attachments.first().kind == DevelopmentAttachmentKind::image);

    // The count goes on in another chat.
    auto second = openChat(*state, u"q"_s);
    paste(*state, "two");
    QCOMPARE(paths(second->attachments), QStringList{u"clipboard:2"_s});

    // A refusal for size uses no number; one by the item limit does.
    paste(*state, QByteArray(AiDevelopmentPageState::kPastedImagesLimit, 'x'));
    QCOMPARE(state->pasteCount(), 2);
    QList<DevelopmentAttachment> nine;
    for (int i = 0; i < 9; ++i)
        nine.append(fileAttachment(u"/f%1"_s.arg(i)));
    // The pasted "two" and these nine make ten, so the next paste meets the item limit and not the
    // size limit.
    QVERIFY(state->attach(second, nine));
    paste(*state, "refused");
    QCOMPARE(state->pasteCount(), 3);
    QCOMPARE(second->attachments.size(), 10);
    QCOMPARE(toastText(), u"Attach up to 10 items."_s);
    // Frees one place, so the next paste is accepted and shows that number 3 was used up.
    second->attachments.removeLast();
    paste(*state, "four");
    QCOMPARE(second->attachments.last().path, u"clipboard:4"_s);
    QCOMPARE(second->attachments.last().name, u"Pasted image 4.png"_s);
}

void TestAiDevelopmentComposerState::labelsAndExtensions()
{
    auto state = makeState();
    QCOMPARE(state->attachmentLabel(DevelopmentAttachmentKind::file), u"Files"_s);
    QCOMPARE(state->attachmentLabel(DevelopmentAttachmentKind::image), u"Images"_s);
    QCOMPARE(state->attachmentLabel(DevelopmentAttachmentKind::folder), u"Folder"_s);
    // Upper and lower case are treated alike.
    for (const QString &name : {u"a.png"_s, u"b.JPEG"_s, u"c.jpg"_s, u"d.Gif"_s, u"e.webp"_s})
        QVERIFY2(AiDevelopmentPageState::hasImageExtension(name), qPrintable(name));
    // Near misses: another extension, a longer one, a name without a dot and one with a space at
    // the end.
    for (const QString &name : {u"a.svg"_s, u"b.jpgx"_s, u"png"_s, u"c.png "_s})
        QVERIFY2(!AiDevelopmentPageState::hasImageExtension(name), qPrintable(name));
}

// Q_OBJECT stands in a .cpp file, so the moc file has to be included after the class, or its
// meta-object would be missing when linking.
QTEST_MAIN(TestAiDevelopmentComposerState)
#include "tst_ai_development_composer_state.moc"
