// Types into the material import's script area, offscreen, over a text of 1,000 and of
// 1,000,000 characters in lines of 80: a keystroke costs about the same whatever the text's
// size, since the field counts from the document and cuts only what comes in.

#include "features/studio/tavvi/tavvi_import_page_state.h"

#include "platform/controls/counted_text_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeystrokes = 2000;
constexpr int kLine = 80;

QString textOf(int characters)
{
    QString text;
    text.reserve(characters);
    while (text.size() < characters) {
        const int line = std::min(kLine, int(characters - text.size()));
        text += QString(line - 1, QLatin1Char('a'));
        text += QLatin1Char('\n');
    }
    return text;
}

void key(QWidget *editor, Qt::Key code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
}

// Nanoseconds per keystroke: a letter, then Backspace, in the middle of the text, each
// followed by the event loop (layout and painting).
double keystroke(int characters)
{
    const qsizetype limit = TavviImportPageState::limit(QStringLiteral("script"));
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    // One character of room, so that each letter is taken and the next Backspace frees it.
    document.setPlainText(textOf(std::min<int>(characters, int(limit) - 1)));
    CountedTextField field(CountedTextField::Counting::utf16Units, int(limit), 10, 20);
    field.setDocument(&document);
    field.resize(900, 600);
    field.show();
    auto *editor = qobject_cast<QPlainTextEdit *>(field.editor());
    QTextCursor middle(&document);
    middle.setPosition(int(document.characterCount() / 2));
    editor->setTextCursor(middle);
    editor->setFocus();
    QApplication::processEvents();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kKeystrokes; ++i) {
        key(editor, Qt::Key_A, QStringLiteral("a"));
        QApplication::processEvents();
        key(editor, Qt::Key_Backspace, QString());
        QApplication::processEvents();
    }
    const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return elapsed / (2.0 * kKeystrokes);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double small = keystroke(1000);
    const double large = keystroke(1000000);
    std::printf("import script keystroke %8d: %11.1f ns  %8d: %11.1f ns  ratio %.2f (goal at "
                "most 3)\n",
                1000,
                small,
                1000000,
                large,
                large / small);
    return 0;
}
