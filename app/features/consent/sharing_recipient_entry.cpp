/*
 * Shows one recipient as a title, three labelled rows and two links. The constructor creates the
 * widgets in display order and leaves their wording to refresh(), which reads the kept JSON again
 * and combines it with the current texts, theme and text scale. The two links also refresh
 * themselves through their own scope followers.
 */
#include "features/consent/sharing_recipient_entry.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/consent/consent_texts.h"
#include "features/consent/privacy_policy_link.h"
#include "platform/desktop/desktop_divider.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Rich text is the default here because the rows show the markup made by line().
QLabel *wrappingLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Both parts are escaped because the result is shown as rich text; a value such as "R&D" then
// appears exactly as written.
QString line(const QString &label, const QString &value)
{
    return u"<b>%1</b>: %2"_s.arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

} // namespace

SharingRecipientEntry::SharingRecipientEntry(Json recipient, QWidget *parent)
    : QWidget(parent), m_recipient(std::move(recipient))
{
    setObjectName(u"sharing-recipient-entry"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = wrappingLabel(u"sharing-recipient-title"_s);
    // The title is joined from JSON strings without escaping, so it must be shown as plain text.
    m_title->setTextFormat(Qt::PlainText);
    column->addWidget(m_title);
    column->addSpacing(kPaddingS);
    m_data = wrappingLabel(u"sharing-recipient-data"_s);
    m_purpose = wrappingLabel(u"sharing-recipient-purpose"_s);
    m_protection = wrappingLabel(u"sharing-recipient-protection"_s);
    for (QLabel *label : {m_data, m_purpose, m_protection}) {
        column->addWidget(label);
        column->addSpacing(kPaddingS);
    }
    // The empty label is a present value, which keeps the link from falling back to its privacy
    // policy wording until refresh() supplies the website label.
    m_website = new PrivacyPolicyLink(JsonRead::string(m_recipient, "websiteUrl"), QString());
    m_website->setObjectName(u"sharing-recipient-website"_s);
    column->addWidget(m_website);
    // With no label given, this link uses its own default text and renews it itself, so no member
    // is kept for it.
    auto *privacy = new PrivacyPolicyLink(JsonRead::string(m_recipient, "privacyUrl"));
    privacy->setObjectName(u"sharing-recipient-privacy"_s);
    column->addWidget(privacy);
    column->addWidget(new DesktopDivider(Qt::Horizontal));
    // Needs the title, the three rows and the website link to exist, as it writes to them without
    // null checks.
    refresh();
}

void SharingRecipientEntry::refresh()
{
    const bool chinese = strings(this).isChinese();
    // Picks the key by language: text("dataEn", "dataZh") reads "dataZh" in Chinese and "dataEn"
    // otherwise.
    const auto text = [this, chinese](std::string_view english, std::string_view zh) {
        return JsonRead::string(m_recipient, chinese ? zh : english);
    };
    // The name and service have a single key each, so they stay the same in both languages.
    m_title->setText(JsonRead::string(m_recipient, "name") + u" · "_s +
                     JsonRead::string(m_recipient, "service"));
    m_title->setFont(ThemeScope::of(this)
                         .textTheme.titleSmall.withWeight(QFont::Bold)
                         .font(VantleTextScaleBoundary::of(this)));
    const ConsentTexts texts = ConsentTexts::of(this);
    m_data->setText(line(texts.recipientDataLabel(), text("dataEn", "dataZh")));
    m_purpose->setText(line(texts.recipientPurposeLabel(), text("purposeEn", "purposeZh")));
    m_protection->setText(
        line(texts.recipientProtectionLabel(), text("protectionEn", "protectionZh")));
    m_website->setLabel(texts.recipientWebsiteLabel());
}
