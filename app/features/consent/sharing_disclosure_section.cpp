/*
 * Builds a titled column whose body is either the recipient list or a failure label, chosen once
 * in the constructor by whether the supplied loader returns or throws. refresh() then sets the
 * texts and title font, and can run again without reading the asset a second time.
 */
#include "features/consent/sharing_disclosure_section.h"

#include "core/debug_printer.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/consent/consent_texts.h"
#include "features/consent/sharing_recipient_disclosure.h"
#include "platform/desktop/desktop_divider.h"

#include <QLabel>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;
using namespace VantleToken;

SharingDisclosureSection::SharingDisclosureSection(std::function<Json()> load,
                                                   Texts texts,
                                                   bool leadingDivider,
                                                   QWidget *parent)
    : QWidget(parent), m_texts(texts)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (leadingDivider) {
        column->addSpacing(kGapSection / 2);
        column->addWidget(new DesktopDivider(Qt::Horizontal));
        column->addSpacing(kGapSection / 2);
    }
    m_title = new QLabel;
    m_title->setObjectName(u"sharing-section-title"_s);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(kPaddingL);
    // A std::exception from the loader is logged and goes no further. It leaves m_disclosure
    // empty, which selects the failure label below.
    try {
        m_disclosure = load();
    } catch (const std::exception &error) {
        debugPrint(u"[legal] disclosure asset: "_s + QString::fromUtf8(error.what()));
    }
    if (m_disclosure) {
        column->addWidget(new SharingRecipientDisclosure(*m_disclosure));
    } else {
        m_failure = new QLabel;
        m_failure->setObjectName(u"sharing-section-failure"_s);
        m_failure->setWordWrap(true);
        column->addWidget(m_failure);
    }
    refresh();
}

void SharingDisclosureSection::refresh()
{
    const ConsentTexts texts = ConsentTexts::of(this);
    // The member pointers are applied to freshly obtained texts, so the title follows the language
    // now in scope.
    m_title->setText((texts.*m_texts.title)());
    m_title->setFont(
        ThemeScope::of(this).textTheme.titleLarge.font(VantleTextScaleBoundary::of(this)));
    // The failure label exists only when loading failed.
    if (m_failure) {
        m_failure->setText((texts.*m_texts.failure)());
    }
}
