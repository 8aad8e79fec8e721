#include "features/legal/legal_consent_screen.h"
#include "features/legal/legal_texts.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/markdown_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kSegmentPaddingV = 2;

QColor segmentFill(const VantleColorScheme &scheme)
{
    return scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest
                                                    : scheme.surface;
}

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

    m_segments = new QWidget;
    m_segments->setObjectName(u"legal-consent-selector"_s);
    m_segmentLayout = new QHBoxLayout(m_segments);
    m_segmentLayout->setContentsMargins(0, 0, 0, 0);
    m_segmentLayout->setSpacing(0);
    m_segmentGroup = new QButtonGroup(this);
    m_segmentGroup->setExclusive(true);
    column->addWidget(m_segments);
    column->addSpacing(kSpace8);

    // No link handler: the links of a legal text are shown, never followed.
    m_document = new MarkdownView(kSpace16);
    m_document->setObjectName(u"legal-consent-document"_s);
    column->addWidget(m_document, 1);
    // Focus lands on the document when the screen comes up.
    setFocusProxy(m_document);

    m_hint = wrappingLabel(u"legal-consent-open-each"_s);
    m_hint->setProperty("tone", u"muted"_s);
    column->addWidget(m_hint);

    m_agree = new QCheckBox;
    m_agree->setObjectName(u"legal-consent-agree"_s);
    connect(m_agree, &QCheckBox::toggled, this, [this](bool checked) {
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

void LegalConsentScreen::rebuildSegments()
{
    const bool chinese = strings(this).isChinese();
    if (m_segmentKeys == m_view.outstanding && m_segmentsChinese == chinese)
        return;
    m_segmentKeys = m_view.outstanding;
    m_segmentsChinese = chinese;
    for (QAbstractButton *button : m_segmentGroup->buttons()) {
        m_segmentGroup->removeButton(button);
        button->hide();
        button->deleteLater();
    }
    for (const QString &key : m_segmentKeys) {
        auto *segment = new QPushButton(documentName(key, chinese));
        segment->setObjectName(u"legal-consent-segment-"_s + key);
        segment->setCheckable(true);
        segment->setProperty("documentKey", key);
        const qsizetype index = m_segmentKeys.indexOf(key);
        segment->setProperty("segment",
                             m_segmentKeys.size() == 1           ? u"only"_s
                             : index == 0                        ? u"first"_s
                             : index == m_segmentKeys.size() - 1 ? u"last"_s
                                                                 : u"middle"_s);
        // On the checked state, not the click: a screen reader's toggle action chooses the
        // document just as a click or the keyboard does.
        connect(segment, &QPushButton::toggled, this, [this, key](bool checked) {
            if (!checked || m_refreshing)
                return;
            if (!m_view.saving && key != m_view.selected)
                Q_EMIT documentChosen(key);
            else
                refresh(); // the selection follows the gate's state, not the button
        });
        m_segmentGroup->addButton(segment);
        m_segmentLayout->addWidget(segment, 1);
    }
    applyTheme();
}

void LegalConsentScreen::refresh()
{
    const AppStrings &texts = strings(this);
    const bool chinese = texts.isChinese();
    m_title->setText(LegalTexts(texts).legalConsentTitle());
    m_intro->setText(LegalTexts(texts).legalConsentIntro());
    rebuildSegments();
    {
        const QScopedValueRollback refreshing(m_refreshing, true);
        for (QAbstractButton *segment : m_segmentGroup->buttons()) {
            segment->setChecked(segment->property("documentKey").toString() == m_view.selected);
            segment->setEnabled(!m_view.saving);
        }
    }
    // Rebuilt from its start only when the document or its language changes.
    const QString markdown = chinese ? m_view.markdownZh : m_view.markdownEn;
    if (markdown != m_document->markdownText() ||
        m_document->property("documentKey") != QVariant(m_view.selected)) {
        m_document->setProperty("documentKey", m_view.selected);
        m_document->setMarkdownText(markdown);
    }
    m_hint->setText(LegalTexts(texts).legalConsentOpenEachHint());
    m_hint->setVisible(!m_view.allOpened);
    m_agree->setText(LegalTexts(texts).legalConsentAgreeCheckbox());
    {
        const QSignalBlocker blocker(m_agree);
        m_agree->setChecked(m_view.agreed);
    }
    m_agree->setEnabled(m_view.allOpened && !m_view.saving);
    m_failed->setText(LegalTexts(texts).legalConsentSaveFailed());
    m_failed->setVisible(m_view.saveFailed);
    m_accept->setText(m_view.saving ? LegalTexts(texts).legalConsentSavingLabel()
                                    : LegalTexts(texts).legalConsentAgreeButton());
    m_accept->setEnabled(m_view.allOpened && m_view.agreed && !m_view.saving);
}

void LegalConsentScreen::applyTheme()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scheme.surface);
    setPalette(palette);
    m_title->setFont(theme.textTheme.headlineSmall.font(scale));
    m_intro->setFont(theme.textTheme.bodyMedium.font(scale));
    m_hint->setFont(theme.textTheme.bodySmall.font(scale));
    m_failed->setFont(theme.textTheme.bodySmall.font(scale));
    const QString on = theme.scheme.onPrimary.name(QColor::HexArgb);
    const QString selected = theme.scheme.primary.name(QColor::HexArgb);
    const QString off = segmentFill(theme.scheme).name(QColor::HexArgb);
    const QString offText = theme.scheme.onSurface.name(QColor::HexArgb);
    const QString border = theme.scheme.outlineVariant.name(QColor::HexArgb);
    m_segments->setStyleSheet(
        uR"(QPushButton { background: %1; color: %2; border: 1px solid %5; border-radius: 0;
               min-height: %6px; padding: %7px %8px; }
            QPushButton:checked { background: %3; color: %4; border-color: %3; }
            QPushButton[segment="first"], QPushButton[segment="first"]:checked {
                border-top-left-radius: %9px; border-bottom-left-radius: %9px; }
            QPushButton[segment="last"], QPushButton[segment="last"]:checked {
                border-top-right-radius: %9px; border-bottom-right-radius: %9px; }
            QPushButton[segment="only"], QPushButton[segment="only"]:checked {
                border-radius: %9px; })"_s.arg(off, offText, selected, on, border)
            .arg(kControlHeight - 2 - 2 * kSegmentPaddingV)
            .arg(kSegmentPaddingV)
            .arg(kPaddingS)
            .arg(kRadiusM));
}
