/*
 * Connects the library's state object to its widgets. The state does the loading, uploading and
 * editing and announces each change; refresh then rewrites the texts and visibility and ends in
 * syncCards, which fits the cards to the image list. Presses go the other way, from buttons and
 * cards into the state, and show up only through its next change. A change of scope runs the same
 * refresh.
 */
#include "features/studio/tavvi/tavvi_library.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_library_card.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/detached_task.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSpacing = 8;
constexpr int kProgressHeight = 3;

QLabel *textLine(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Qt takes a single "&" in a button's text as a mnemonic mark; doubled, it is shown, so "Crop &
// Save" is passed as "Crop && Save".
QString buttonText(QString label)
{
    return label.replace(u'&', u"&&"_s);
}

} // namespace

TavviLibrary::TavviLibrary(TavviAuthoringService authoring,
                           TavviLibraryInputs inputs,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"tavvi-library"_s);
    // Has to exist before setFilePicker, which passes the picker straight on to it.
    m_state = new TavviLibraryState(std::move(authoring), std::move(inputs), this);
    // The dialog's parent is held through a QPointer, which turns null if the library is destroyed
    // before the picker is called.
    setFilePicker([guard = QPointer<QWidget>(this)](FileDialogOptions options) {
        return FileDialogs::openFile(guard, std::move(options));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    m_heading = textLine(u"tavvi-library-heading"_s, this);
    column->addWidget(m_heading);
    m_explanation = textLine(u"tavvi-library-explanation"_s, this);
    m_explanation->setProperty("tone", u"muted"_s);
    column->addWidget(m_explanation);
    m_upload = new QPushButton(this);
    m_upload->setObjectName(u"tavvi-library-upload"_s);
    m_upload->setProperty("variant", u"outlined"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] {
        runDetached(m_state->upload(), u"tavvi library upload"_s);
    });
    column->addWidget(m_upload, 0, Qt::AlignLeft);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"tavvi-library-progress"_s);
    // Equal minimum and maximum make a busy bar, which shows activity without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(kProgressHeight);
    column->addWidget(m_progress);
    m_error = textLine(u"tavvi-library-error"_s, this);
    m_error->setProperty("tone", u"error"_s);
    column->addWidget(m_error);
    m_reload = new QPushButton(this);
    m_reload->setObjectName(u"tavvi-library-reload"_s);
    m_reload->setProperty("variant", u"text"_s);
    connect(m_reload, &QPushButton::clicked, this, [this] {
        runDetached(m_state->load(), u"tavvi library load"_s);
    });
    column->addWidget(m_reload, 0, Qt::AlignLeft);
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(kSpacing);
    column->addLayout(m_cardColumn);

    // Connected before start, so that no change raised by start is missed. The refresh in between
    // needs all the widgets above and gives them their texts and visibility before any loading
    // begins.
    connect(m_state, &TavviLibraryState::changed, this, [this] { refresh(); });
    refresh();
    m_state->start();
}

void TavviLibrary::setInputs(TavviLibraryInputs inputs)
{
    m_state->setInputs(std::move(inputs));
}

void TavviLibrary::setFilePicker(TavviLibraryState::Picker picker)
{
    m_state->setPicker(std::move(picker));
}

// Can run at any time and as often as needed, since it derives everything from the state and the
// current scope.
void TavviLibrary::refresh()
{
    const TavviStrings texts = TavviStrings::of(this);
    m_heading->setText(texts.libraryTitle());
    m_heading->setFont(ThemeScope::of(this).textTheme.titleSmall.font());
    m_explanation->setText(texts.libraryExplanation());
    m_upload->setText(buttonText(texts.libraryUpload()));
    // The accessible name takes the plain label, as a doubled "&" belongs only in the button's
    // text.
    m_upload->setAccessibleName(texts.libraryUpload());
    m_upload->setEnabled(m_state->canUpload());
    m_progress->setVisible(m_state->uploading());
    const std::optional<QString> &error = m_state->error();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    // Reload is offered only next to an error, and both go once the state holds none.
    m_reload->setVisible(error.has_value());
    m_reload->setText(buttonText(texts.libraryReload()));
    m_reload->setAccessibleName(texts.libraryReload());
    syncCards();
}

// Cards are matched to images by position, not by key, and are reused. When the second of four
// images goes, cards two and three take over the contents of the third and fourth image, and the
// last card is dropped.
void TavviLibrary::syncCards()
{
    const TavviStrings texts = TavviStrings::of(this);
    const Json images = m_state->images();
    const QString cover = m_state->coverKey();
    const bool locked = m_state->inputs().locked;
    while (m_cards.size() > qsizetype(images.size())) {
        // Later: the press that removed the image may come from this very card.
        TavviLibraryCard *gone = m_cards.takeLast();
        // The card has already left m_cards, so it no longer counts, but it lives until the event
        // loop deletes it; hiding it takes it off the screen at once.
        gone->hide();
        gone->deleteLater();
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (qsizetype(i) == m_cards.size()) {
            // The callbacks share a guarded pointer and do nothing once the state is gone. They
            // get the key with each call instead of capturing one, because a card's image can
            // change.
            const QPointer<TavviLibraryState> state = m_state;
            auto *card = new TavviLibraryCard(
                [state](const QString &key) {
                    if (state)
                        state->open(key);
                },
                [state](const QString &key) {
                    if (state)
                        state->setCover(key);
                },
                [state](const QString &key) {
                    if (state)
                        state->remove(key);
                },
                this);
            m_cardColumn->addWidget(card);
            m_cards.append(card);
        }
        const Json &image = images[i];
        const Json &key = tavviAt(image, "key");
        const Json &name = tavviAt(image, "name");
        TavviLibraryCard::Content content;
        // A key or name that is not a string becomes empty.
        content.key = key.is_string() ? key.get<QString>() : QString();
        content.name = name.is_string() ? name.get<QString>() : QString();
        content.url = m_state->urlOf(content.key);
        content.cover = content.key == cover;
        content.locked = locked;
        content.coverLabel = content.cover ? texts.libraryCurrentCover() : texts.librarySetCover();
        content.removeLabel = texts.libraryRemove();
        // The index is valid here, because the loop has just appended a card wherever one was
        // lacking.
        m_cards[qsizetype(i)]->setContent(content);
    }
}
