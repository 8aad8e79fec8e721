/*
 * Opens the overlay editor in a small window of its own and checks what it hands back after
 * typing, switching, choosing from menus, applying a suggestion or closing. EditorWindow builds
 * the surroundings, starts the editor as a coroutine and records its answer once it ends. A test
 * normally calls open(), acts on controls found by key, then calls save() or waits for the result.
 * The colour fields are read only when saving, whereas switches, menus and suggestions act on the
 * open editor at once, so tests look at both the editor and the saved draft.
 */
#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_text_overlay_editor.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

QString key(const QString &control)
{
    return VideoCreationPageKeys::overlayEditor(control);
}

// The usual starting point. The banner style brings white text, "#FFFFFF", and "#111827" for both
// outline and background, which are the values that invalid input falls back to in the colour
// tests.
VideoTextOverlayDraft bannerDraft()
{
    return VideoTextOverlayDraft{
        .enabled = true, .text = u"Warm light"_s, .style = VideoTextOverlayStyle::banner()};
}

// Badge style with another font, so that applying the suggestion can be told apart from choosing
// the Badge preset, which leaves the font alone. The line break in the text lets a test compare
// the full tooltip with the one-line chip.
VideoTextOverlaySuggestion benefitSuggestion()
{
    VideoTextOverlayStyle style = VideoTextOverlayStyle::badge();
    style.fontFamily = u"mono"_s;
    return VideoTextOverlaySuggestion{.labelZh = u"\u5356\u70b9"_s,
                                      .labelEn = u"Benefit"_s,
                                      .text = u"Bright\nand warm"_s,
                                      .style = style};
}

// Strings, theme and a navigator whose page opens the editor, as the page does.
struct EditorWindow
{
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    QWidget *page = new QWidget;
    // Shared with the awaiting task, which may finish as the window goes.
    std::shared_ptr<std::optional<std::optional<VideoTextOverlayDraft>>> outcome =
        std::make_shared<std::optional<std::optional<VideoTextOverlayDraft>>>();
    // Two levels tell three cases apart: the outer optional is empty while the editor is open, the
    // inner one is empty when it closed without saving, and a draft is there after Save. It must
    // be declared after outcome, because members are initialised in declaration order and this
    // reference binds to what outcome points to.
    std::optional<std::optional<VideoTextOverlayDraft>> &result = *outcome;

    // Nests strings, theme, navigator and page, in that order, so that the editor opened from the
    // page finds all of them above it. Language and brightness are fixed here, so a test needing
    // another combination builds another window. The window has to be exposed before simulated
    // mouse and key events are sent to it.
    explicit EditorWindow(const AppStrings &texts = AppStrings::english(), bool dark = false)
        : window(texts)
    {
        auto *theme = new ThemeScope(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
        window.setChild(theme);
        theme->setChild(navigator);
        new QVBoxLayout(page);
        navigator->push(AppRoute::page(page, u"home"_s));
        window.resize(800, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Starts the editor without awaiting it: a QCoro task begins to run when called and carries on
    // after its handle is dropped. The test then waits until the editor appears in the widget tree
    // and gets null if it does not, which is why callers wrap this in QVERIFY.
    VideoTextOverlayEditor *open(VideoTextOverlayDraft draft,
                                 QList<VideoTextOverlaySuggestion> suggestions = {})
    {
        runEditor(page, outcome, std::move(draft), std::move(suggestions));
        if (!QTest::qWaitFor([this] { return editor() != nullptr; }))
            return nullptr;
        return editor();
    }

    // Looks the editor up on each call instead of keeping a pointer, since the widget goes away
    // when the sheet closes.
    VideoTextOverlayEditor *editor() const { return window.findChild<VideoTextOverlayEditor *>(); }

    template <class T> T *find(const QString &control) const
    {
        return window.findChild<T *>(key(control));
    }

    // The old text is deleted explicitly because typing an empty string sends no keys: with a
    // selection alone, the "empty" rows would leave the previous colour in the field.
    void typeInto(const QString &control, const QString &text) const
    {
        auto *field = find<QLineEdit>(control);
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
    }

    // Opens the select field's menu and clicks the option labelled label.
    bool choose(const QString &control, const QString &label) const
    {
        // Gives false when the menu does not open, when it does not carry the shared selection
        // key, or when no row shows exactly the wanted label, so a failed choice stops the test at
        // its QVERIFY.
        auto *field = find<ModalSelectField>(control);
        QTest::mouseClick(field, Qt::LeftButton);
        if (!QTest::qWaitFor([field] { return field->menu() != nullptr; }))
            return false;
        if (field->menu()->objectName() != VideoCreationPageKeys::selectionModal())
            return false;
        QListView *list = field->menu()->optionList();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() != label)
                continue;
            // A row outside the visible part has a rectangle outside the viewport, so it must be
            // scrolled into view before its centre can be clicked.
            list->scrollTo(index);
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            // Waits for the menu to close, so the next step does not act while it still covers the
            // editor.
            return QTest::qWaitFor([field] { return !field->isMenuOpen(); });
        }
        return false;
    }

    // Saves and answers what the editor handed back.
    std::optional<VideoTextOverlayDraft> save()
    {
        // Waits for the outer optional, then returns the inner one. A timeout and a close without
        // a draft both come back empty, so callers check the returned value before reading it.
        QTest::mouseClick(find<QPushButton>(u"save"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return result.has_value(); }))
            return std::nullopt;
        return *result;
    }

private:
    // Static, with everything passed by value: the coroutine frame then holds its own share of the
    // outcome and its own draft, and does not touch the EditorWindow, which may be gone when the
    // editor ends. The page is a plain pointer and is used only to open the editor.
    static QCoro::Task<>
    runEditor(QWidget *page,
              std::shared_ptr<std::optional<std::optional<VideoTextOverlayDraft>>> outcome,
              VideoTextOverlayDraft draft,
              QList<VideoTextOverlaySuggestion> suggestions)
    {
        QCoro::Task<std::optional<VideoTextOverlayDraft>> shown =
            VideoTextOverlayEditor::open(page, std::move(draft), std::move(suggestions));
        *outcome = co_await std::move(shown);
    }
};

} // namespace

// The overlay editor opened as the page opens it, and driven as a user would: typing colours,
// the switches, the select menus, a suggestion chip, and every way of closing.
class TestVideoTextOverlayEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validHex_data();
    void validHex();
    void typedColours_data();
    void typedColours();
    void backgroundSwitch_data();
    void backgroundSwitch();
    void cleanPresetHidesTheBackgroundAndKeepsItsText();
    void presetKeepsTheChosenFont();
    void suggestionSwitchesTheOverlayOn();
    void textIsLimitedAndTrimmed();
    void closingOtherwiseGivesNothing_data();
    void closingOtherwiseGivesNothing();
    void rowsInOrderWithTheirTexts_data();
    void rowsInOrderWithTheirTexts();
    void assistiveActions();
    void screenshots();
};

// Only a hash followed by exactly six hex digits is accepted, after trimming, and is returned in
// upper case. Anything else yields the fallback as given: it stays in lower case here, so it is
// not normalised.
void TestVideoTextOverlayEditor::validHex_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaces and lower case") << u"  #ff00aa "_s << u"#FF00AA"_s;
    QTest::newRow("upper case") << u"#12AB34"_s << u"#12AB34"_s;
    QTest::newRow("five digits") << u"#12AB3"_s << u"fallback"_s;
    QTest::newRow("eight digits") << u"#12AB34FF"_s << u"fallback"_s;
    QTest::newRow("a word") << u"red"_s << u"fallback"_s;
    QTest::newRow("no hash") << u"12AB34"_s << u"fallback"_s;
    QTest::newRow("nothing") << QString() << u"fallback"_s;
}

void TestVideoTextOverlayEditor::validHex()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(VideoTextOverlayEditor::validHex(value, u"fallback"_s), expected);
}

// Five inputs for each of three colour fields give fifteen rows. The expected value for a rejected
// input is the colour that the banner style already had in that field.
void TestVideoTextOverlayEditor::typedColours_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    for (const QString &control : {u"text-color"_s, u"outline-color"_s, u"background-color"_s}) {
        const QString previous = control == u"text-color"_s ? u"#FFFFFF"_s : u"#111827"_s;
        // Builds names such as "text-color valid". The returned byte array is a temporary that
        // lives to the end of the newRow statement, long enough for Qt Test to copy the name.
        const auto row = [&control](const char *name) {
            return (control + u" "_s + QLatin1String(name)).toUtf8();
        };
        QTest::newRow(row("valid").constData()) << control << u" #ff00aa "_s << u"#FF00AA"_s;
        QTest::newRow(row("short").constData()) << control << u"#12AB3"_s << previous;
        QTest::newRow(row("long").constData()) << control << u"#12AB34FF"_s << previous;
        QTest::newRow(row("word").constData()) << control << u"red"_s << previous;
        QTest::newRow(row("empty").constData()) << control << QString() << previous;
    }
}

// A rejected colour does not block saving: the earlier colour is kept for that field, and text and
// switch come through unchanged.
void TestVideoTextOverlayEditor::typedColours()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    EditorWindow window;
    QVERIFY(window.open(bannerDraft()));
    window.typeInto(control, typed);
    // Typing changes only the field; the style is read at Save.
    QCOMPARE(window.editor()->style(), VideoTextOverlayStyle::banner());
    const std::optional<VideoTextOverlayDraft> saved = window.save();
    QVERIFY(saved);
    const VideoTextOverlayStyle &style = saved->style;
    // The background is optional in the style. Reading a missing one as an empty string makes the
    // comparison fail instead of dereferencing nothing.
    const QString actual = control == u"text-color"_s      ? style.color
                           : control == u"outline-color"_s ? style.outlineColor
                                                           : style.backgroundColor.value_or(u""_s);
    QCOMPARE(actual, expected);
    QCOMPARE(saved->text, u"Warm light"_s);
    QVERIFY(saved->enabled);
}

// The row names tell what the switch does, so "off" rows start with a background and "on" rows
// start without one.
void TestVideoTextOverlayEditor::backgroundSwitch_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("startsWithBackground");
    for (const QString &way : ButtonDrive::ways()) {
        QTest::newRow(qPrintable(way + u" off"_s)) << way << true;
        QTest::newRow(qPrintable(way + u" on"_s)) << way << false;
    }
}

// Covers both directions in one body: the field's visibility must follow the switch, and the saved
// background depends on the switch first and on the field second.
void TestVideoTextOverlayEditor::backgroundSwitch()
{
    QFETCH(QString, way);
    QFETCH(bool, startsWithBackground);
    EditorWindow window;
    VideoTextOverlayDraft draft = bannerDraft();
    // The clean style has no background, so its field starts hidden, yet it already holds
    // "#111827", ready for when the switch goes on.
    if (!startsWithBackground)
        draft.style = VideoTextOverlayStyle::clean();
    QVERIFY(window.open(draft));
    auto *field = window.find<QLineEdit>(u"background-color"_s);
    QCOMPARE(field->isVisible(), startsWithBackground);
    QCOMPARE(field->text(), u"#111827"_s);
    // A valid colour is typed before switching off, so that a leak from the hidden field into the
    // saved draft would be noticed.
    if (startsWithBackground)
        window.typeInto(u"background-color"_s, u"#ABCDEF"_s);
    QVERIFY(ButtonDrive::drive(window.find<QCheckBox>(u"background"_s), way));
    QCOMPARE(window.editor()->isBackgroundEnabled(), !startsWithBackground);
    QCOMPARE(field->isVisible(), !startsWithBackground);
    // Typed only now, because the field has just become visible, and invalid on purpose to reach
    // the default colour.
    if (!startsWithBackground)
        window.typeInto(u"background-color"_s, u"blue"_s);
    const std::optional<VideoTextOverlayDraft> saved = window.save();
    QVERIFY(saved);
    // Off: no background whatever the field holds; on with an invalid field: the default.
    if (startsWithBackground)
        QCOMPARE(saved->style.backgroundColor, std::nullopt);
    else
        QCOMPARE(saved->style.backgroundColor, std::optional<QString>(u"#111827"_s));
}

// Clean has no background colour to put in the field, so choosing it turns the switch off and
// hides the field without overwriting it. Switching on again brings back the typed "#223344",
// which is then saved instead of the default.
void TestVideoTextOverlayEditor::cleanPresetHidesTheBackgroundAndKeepsItsText()
{
    EditorWindow window;
    QVERIFY(window.open(bannerDraft()));
    window.typeInto(u"background-color"_s, u"#223344"_s);
    QVERIFY(window.choose(u"preset"_s, u"Clean"_s));
    QVERIFY(!window.editor()->isBackgroundEnabled());
    auto *field = window.find<QLineEdit>(u"background-color"_s);
    QVERIFY(!field->isVisible());
    QCOMPARE(window.editor()->style().preset, u"clean"_s);
    QVERIFY(ButtonDrive::drive(window.find<QCheckBox>(u"background"_s), u"click"_s));
    QVERIFY(field->isVisible());
    QCOMPARE(field->text(), u"#223344"_s);
    const std::optional<VideoTextOverlayDraft> saved = window.save();
    QVERIFY(saved);
    QCOMPARE(saved->style.backgroundColor, std::optional<QString>(u"#223344"_s));
}

// Shows which values a preset replaces. Badge sets size 48, left alignment, the "pop" animation
// and the background field, but leaves the chosen serif font and the typed outline "#445566" as
// they were.
void TestVideoTextOverlayEditor::presetKeepsTheChosenFont()
{
    EditorWindow window;
    QVERIFY(window.open(bannerDraft()));
    window.typeInto(u"outline-color"_s, u"#445566"_s);
    QVERIFY(window.choose(u"font"_s, u"Serif"_s));
    QCOMPARE(window.editor()->style().fontFamily, u"serif"_s);
    QVERIFY(window.choose(u"preset"_s, u"Badge"_s));
    const VideoTextOverlayStyle &style = window.editor()->style();
    QCOMPARE(style.fontFamily, u"serif"_s);
    QCOMPARE(style.fontSize, 48);
    QCOMPARE(style.align, u"left"_s);
    QCOMPARE(style.animation, u"pop"_s);
    QCOMPARE(window.find<QLineEdit>(u"outline-color"_s)->text(), u"#445566"_s);
    QCOMPARE(window.find<QLineEdit>(u"background-color"_s)->text(), u"#0F766E"_s);
    // Later choices refine the preset without unseating it: size becomes 72 and position "center",
    // while the saved preset name is still "badge".
    QVERIFY(window.choose(u"size"_s, u"72 px"_s));
    QVERIFY(window.choose(u"position"_s, u"Center"_s));
    const std::optional<VideoTextOverlayDraft> saved = window.save();
    QVERIFY(saved);
    QCOMPARE(saved->style.outlineColor, u"#445566"_s);
    QCOMPARE(saved->style.fontSize, 72);
    QCOMPARE(saved->style.position, u"center"_s);
    QCOMPARE(saved->style.preset, u"badge"_s);
}

// A suggestion goes further than a preset: it switches the overlay on, replaces the text, and
// takes over the complete style, font and outline field included. The saved style can therefore be
// compared as a whole.
void TestVideoTextOverlayEditor::suggestionSwitchesTheOverlayOn()
{
    EditorWindow window;
    VideoTextOverlayDraft draft = bannerDraft();
    draft.enabled = false;
    QVERIFY(window.open(draft, {benefitSuggestion()}));
    auto *chip = window.find<QToolButton>(u"suggestion-0"_s);
    QVERIFY(chip);
    QCOMPARE(chip->toolTip(), u"Bright\nand warm"_s);
    // The chip has a single line, so the break in the text is shown as " / " after the label,
    // while the tooltip keeps the real line break.
    QCOMPARE(chip->text(), u"Benefit \u00b7 Bright / and warm"_s);
    QTest::mouseClick(chip, Qt::LeftButton);
    QVERIFY(window.find<QCheckBox>(u"enabled"_s)->isChecked());
    QCOMPARE(window.find<QPlainTextEdit>(u"text"_s)->toPlainText(), u"Bright\nand warm"_s);
    QCOMPARE(window.find<QLineEdit>(u"outline-color"_s)->text(), u"#0F766E"_s);
    const std::optional<VideoTextOverlayDraft> saved = window.save();
    QVERIFY(saved);
    QVERIFY(saved->enabled);
    QCOMPARE(saved->style, benefitSuggestion().style);
    QCOMPARE(saved->text, u"Bright\nand warm"_s);
}

// The limit applies while typing and counts leading spaces, whereas trimming happens on saving. Of
// the 92 typed characters 80 stay, two spaces and 78 letters, so the saved text has 78 letters.
void TestVideoTextOverlayEditor::textIsLimitedAndTrimmed()
{
    EditorWindow window;
    QVERIFY(window.open(bannerDraft()));
    auto *text = window.find<QPlainTextEdit>(u"text"_s);
    text->selectAll();
    QTest::keyClicks(text, u"  "_s + QString(90, u'x'));
    QCOMPARE(text->toPlainText().size(), VideoTextOverlayEditor::kMaxTextLength);
    const std::optional<VideoTextOverlayDraft> saved = window.save();
    QVERIFY(saved);
    QCOMPARE(saved->text, QString(78, u'x'));
}

void TestVideoTextOverlayEditor::closingOtherwiseGivesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close icon") << u"close-icon"_s;
    QTest::newRow("close button") << u"close"_s;
    QTest::newRow("escape") << u"escape"_s;
}

// A colour is changed first, so there is something to discard. Every way of closing must still end
// the awaiting task: the outer optional is filled and the inner one is empty.
void TestVideoTextOverlayEditor::closingOtherwiseGivesNothing()
{
    QFETCH(QString, way);
    EditorWindow window;
    QVERIFY(window.open(bannerDraft()));
    window.typeInto(u"text-color"_s, u"#000000"_s);
    // The key goes to the line edit being edited, so Escape has to get past that field to close
    // the sheet. The other rows look up a QAbstractButton, which covers both kinds of button used
    // for closing.
    if (way == u"escape"_s)
        QTest::keyClick(window.find<QLineEdit>(u"text-color"_s), Qt::Key_Escape);
    else
        QTest::mouseClick(window.find<QAbstractButton>(way), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&window] { return window.result.has_value(); }));
    QCOMPARE(*window.result, std::nullopt);
}

// The labels are listed in the same order as the select fields in the test body, because they are
// compared by index.
void TestVideoTextOverlayEditor::rowsInOrderWithTheirTexts_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("en") << false
                        << QStringList{u"Text preset"_s,
                                       u"Font"_s,
                                       u"Text size"_s,
                                       u"Position"_s,
                                       u"Alignment"_s,
                                       u"Animation"_s};
    QTest::newRow("zh") << true
                        << QStringList{u"\u6587\u5b57\u6837\u5f0f"_s,
                                       u"\u5b57\u4f53"_s,
                                       u"\u5b57\u53f7"_s,
                                       u"\u4f4d\u7f6e"_s,
                                       u"\u5bf9\u9f50\u65b9\u5f0f"_s,
                                       u"\u5165\u573a\u52a8\u753b"_s};
}

// Walks the controls in reading order and requires that none begins above the one before it. It
// then checks the labels, the position options and the button texts in the chosen language.
void TestVideoTextOverlayEditor::rowsInOrderWithTheirTexts()
{
    QFETCH(bool, chinese);
    QFETCH(QStringList, labels);
    EditorWindow window(chinese ? AppStrings::chinese() : AppStrings::english());
    QVERIFY(window.open(bannerDraft(), {benefitSuggestion()}));
    const QStringList controls{u"close-icon"_s,
                               u"enabled"_s,
                               u"text"_s,
                               u"suggestion-0"_s,
                               u"preset"_s,
                               u"font"_s,
                               u"size"_s,
                               u"position"_s,
                               u"align"_s,
                               u"animation"_s,
                               u"text-color"_s,
                               u"outline-color"_s,
                               u"background"_s,
                               u"background-color"_s,
                               u"bold"_s,
                               u"close"_s,
                               u"save"_s};
    int previousTop = -1;
    for (const QString &control : controls) {
        QWidget *widget = window.find<QWidget>(control);
        QVERIFY2(widget, qPrintable(control));
        // The controls may sit in different parents, so their tops are mapped into the editor's
        // coordinates before being compared.
        const int top = widget->mapTo(window.editor(), QPoint(0, 0)).y();
        // Equal tops are allowed, since neighbours may share a row, as long as the order never
        // goes back up. Starting from -1 lets the first control sit at 0.
        QVERIFY2(top >= previousTop, qPrintable(control));
        previousTop = top;
    }
    const QStringList selects{
        u"preset"_s, u"font"_s, u"size"_s, u"position"_s, u"align"_s, u"animation"_s};
    for (int i = 0; i < selects.size(); ++i)
        QCOMPARE(window.find<ModalSelectField>(selects.at(i))->label(), labels.at(i));
    auto *position = window.find<ModalSelectField>(u"position"_s);
    QCOMPARE(position->options().size(), 3);
    QCOMPARE(position->options().at(2).label,
             chinese ? u"\u5e95\u90e8\uff08\u4f1a\u4e0e\u5b57\u5e55\u51b2\u7a81\uff09"_s
                     : u"Bottom (subtitle conflict)"_s);
    // Takes the part before the separator, which is the label in the current language; the
    // suggestion's own text after it has no translation.
    QCOMPARE(window.find<QToolButton>(u"suggestion-0"_s)->text().section(u" \u00b7 "_s, 0, 0),
             chinese ? u"\u5356\u70b9"_s : u"Benefit"_s);
    QCOMPARE(window.find<QPushButton>(u"save"_s)->text(), chinese ? u"\u4fdd\u5b58"_s : u"Save"_s);
}

// Works the editor through the accessibility interface instead of mouse or keys. The bold switch
// changes the editor's style at once, without waiting for Save, and the suggestion pressed
// afterwards overrides that change with its complete style.
void TestVideoTextOverlayEditor::assistiveActions()
{
    EditorWindow window;
    VideoTextOverlayDraft draft = bannerDraft();
    draft.enabled = false;
    QVERIFY(window.open(draft, {benefitSuggestion()}));
    QVERIFY(ButtonDrive::drive(window.find<QCheckBox>(u"enabled"_s), u"toggle action"_s));
    QVERIFY(window.editor()->isOverlayEnabled());
    QVERIFY(ButtonDrive::drive(window.find<QCheckBox>(u"bold"_s), u"toggle action"_s));
    QVERIFY(!window.editor()->style().bold);
    // Answers false when the control has no accessible interface, no actions or no press action,
    // so the enclosing QVERIFY reports it before anything is dereferenced.
    const auto press = [&window](const QString &control) {
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(window.find<QWidget>(control));
        QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    };
    QVERIFY(press(u"suggestion-0"_s));
    QCOMPARE(window.editor()->style(), benefitSuggestion().style);
    QVERIFY(press(u"save"_s));
    QVERIFY(QTest::qWaitFor([&window] { return window.result.has_value(); }));
    // The outer value only says that the editor ended; this checks that it ended with a draft.
    QVERIFY(window.result->has_value());
    QCOMPARE((*window.result)->style, benefitSuggestion().style);
}

// Saves one picture per pairing of brightness and language, such as "overlay_editor_dark_zh.png",
// and checks only that the file could be written. Each pairing gets a new window, which closes at
// the end of the loop body.
void TestVideoTextOverlayEditor::screenshots()
{
    const QString folder = u"/tmp/shots/video"_s;
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            EditorWindow window(chinese ? AppStrings::chinese() : AppStrings::english(), dark);
            window.window.resize(760, 900);
            QVERIFY(window.open(bannerDraft(), {benefitSuggestion()}));
            // Leaves time for the sheet to settle after it was found, since open() returns as soon
            // as the editor exists and not when it is fully drawn.
            QTest::qWait(300);
            const QString name = u"%1/overlay_editor_%2_%3.png"_s.arg(
                folder, dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            QVERIFY(window.window.grab().save(name));
        }
    }
}

// As the Q_OBJECT class is declared in this .cpp, its .moc is included after it.
QTEST_MAIN(TestVideoTextOverlayEditor)
#include "tst_video_text_overlay_editor.moc"
