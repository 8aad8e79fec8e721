/*
 * Draws the consent form from one View value and holds no decisions of its own. setView() stores
 * the value and refresh() writes it into the widgets, so a click or tick only emits a signal and
 * lasts if the next View confirms it. Texts come from the strings scope and colours and fonts from
 * the theme scope, which m_scopes follows through refresh() and applyTheme().
 */
#include "features/legal/legal_consent_screen.h"
#include "features/legal/legal_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/markdown_view.h"
#include "platform/controls/segmented_selector.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

QLabel *wrappingLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

LegalConsentScreen::LegalConsentScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"legal-consent-screen"_s);
    // The background is filled with the palette's Window colour, which applyTheme() sets to the
    // theme's surface.
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSpace24, kSpace16, kSpace24, kSpace16);
    column->setSpacing(0);

    m_title = wrappingLabel(u"legal-consent-title"_s);
    column->addWidget(m_title);
    column->addSpacing(kSpace12);
    m_intro = wrappingLabel(u"legal-consent-intro"_s);
    column->addWidget(m_intro);
    column->addSpacing(kSpace16);

    m_segments = new SegmentedSelector(u"legal-consent-segment-"_s);
    m_segments->setObjectName(u"legal-consent-selector"_s);
    // The selection follows the gate's state, not the button.
    connect(m_segments, &SegmentedSelector::chosen, this, &LegalConsentScreen::documentChosen);
    column->addWidget(m_segments);
    column->addSpacing(kSpace8);

    // No link handler: the links of a legal text are shown, never followed.
    m_document = new MarkdownView(kSpace16);
    m_document->setObjectName(u"legal-consent-document"_s);
    // The stretch of 1 gives the document the spare height, while the other rows keep the height
    // they need.
    column->addWidget(m_document, 1);
    // Focus lands on the document when the screen comes up.
    setFocusProxy(m_document);

    m_hint = wrappingLabel(u"legal-consent-open-each"_s);
    m_hint->setProperty("tone", u"muted"_s);
    column->addWidget(m_hint);

    m_agree = new QCheckBox;
    m_agree->setObjectName(u"legal-consent-agree"_s);
    connect(m_agree, &QCheckBox::toggled, this, [this](bool checked) {
        // Reports only a tick that differs from the view. If the owner refuses it and sends the
        // old view again, refresh() puts the box back.
        if (checked != m_view.agreed)
            Q_EMIT agreementToggled(checked);
    });
    column->addWidget(m_agree);

    m_failed = wrappingLabel(u"legal-consent-save-failed"_s);
    m_failed->setProperty("tone", u"error"_s);
    column->addWidget(m_failed);
    column->addSpacing(kSpace8);

    m_accept = new QPushButton;
    m_accept->setObjectName(u"legal-consent-accept"_s);
    connect(m_accept, &QPushButton::clicked, this, &LegalConsentScreen::acceptRequested);
    column->addWidget(m_accept);

    // Fills in the texts for the default View, in which nothing is outstanding and the accept
    // button is disabled.
    refresh();
}

QString LegalConsentScreen::documentName(const QString &key, bool chinese)
{
    const LegalTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    return key == u"terms" ? texts.legalConsentTermsName() : texts.legalConsentPrivacyName();
}

void LegalConsentScreen::setView(const View &view)
{
    m_view = view;
    refresh();
}

void LegalConsentScreen::showSegments()
{
    const bool chinese = strings(this).isChinese();
    QList<SegmentedSelector::Segment> segments;
    // Segments follow the order of the outstanding list, and their labels follow the language in
    // force, so a language change has to come through here again.
    for (const QString &key : m_view.outstanding)
        segments.append({.key = key, .label = documentName(key, chinese), .accessibleName = {}});
    m_segments->setSegments(segments);
    for (const QString &key : m_view.outstanding) {
        // Each button carries its document's key as a property; a key for which the selector has
        // no button is skipped.
        if (QPushButton *button = m_segments->button(key))
            button->setProperty("documentKey", key);
    }
    // While the acceptance is being saved the user cannot move to another document.
    m_segments->setChoosingEnabled(!m_view.saving);
    // Set after the segments, so that the key refers to one that exists.
    m_segments->setSelected(m_view.selected);
}

void LegalConsentScreen::refresh()
{
    const AppStrings &texts = strings(this);
    const bool chinese = texts.isChinese();
    m_title->setText(LegalTexts(texts).legalConsentTitle());
    m_intro->setText(LegalTexts(texts).legalConsentIntro());
    showSegments();
    // Rebuilt from its start only when the document or its language changes.
    const QString markdown = chinese ? m_view.markdownZh : m_view.markdownEn;
    // The key is compared as well as the text, so choosing another document starts at its top even
    // if both read the same. Other updates, such as ticking the box, leave the reader's place
    // alone.
    if (markdown != m_document->markdownText() ||
        m_document->property("documentKey") != QVariant(m_view.selected)) {
        m_document->setProperty("documentKey", m_view.selected);
        m_document->setMarkdownText(markdown);
    }
    m_hint->setText(LegalTexts(texts).legalConsentOpenEachHint());
    m_hint->setVisible(!m_view.allOpened);
    m_agree->setText(LegalTexts(texts).legalConsentAgreeCheckbox());
    {
        // This change comes from the view and not from the user, so toggled is held back while the
        // box is set.
        const QSignalBlocker blocker(m_agree);
        m_agree->setChecked(m_view.agreed);
    }
    // The box opens up once every outstanding document has been opened and locks again while
    // saving, in step with what LegalConsentState accepts.
    m_agree->setEnabled(m_view.allOpened && !m_view.saving);
    m_failed->setText(LegalTexts(texts).legalConsentSaveFailed());
    m_failed->setVisible(m_view.saveFailed);
    m_accept->setText(m_view.saving ? LegalTexts(texts).legalConsentSavingLabel()
                                    : LegalTexts(texts).legalConsentAgreeButton());
    // Needs all three conditions: with both documents opened but no tick, or during a save, the
    // button stays disabled.
    m_accept->setEnabled(m_view.allOpened && m_view.agreed && !m_view.saving);
}

void LegalConsentScreen::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    // Working on a copy of the current palette changes the Window colour and keeps the other
    // roles.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scheme.surface);
    setPalette(palette);
    // The fonts are built with the text scale in force, so a new scale needs another run. Only the
    // four labels are set here.
    m_title->setFont(theme.textTheme.headlineSmall.font(scale));
    m_intro->setFont(theme.textTheme.bodyMedium.font(scale));
    m_hint->setFont(theme.textTheme.bodySmall.font(scale));
    m_failed->setFont(theme.textTheme.bodySmall.font(scale));
}
