/*
 * Shows a centred notice with a button that runs the callback given at construction. The
 * constructor builds the widgets and their layout once; refresh() fills in all that depends on
 * language or theme. It runs at the end of construction and again through the scope follower.
 */
#include "features/storage/storage_login_required.h"

#include "features/storage/storage_texts.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/lucide_glyphs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StorageLoginRequired::StorageLoginRequired(std::function<void()> openLogin, QWidget *parent)
    : QWidget(parent), m_openLogin(std::move(openLogin))
{
    setObjectName(u"storage-login-required"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // Together with the equal stretch after the button, this keeps the content vertically centred.
    column->addStretch(1);
    m_icon = new QLabel(this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    m_login = new QPushButton(this);
    m_login->setObjectName(u"storage-login"_s);
    m_login->setDefault(true);
    connect(m_login, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a callback the click does nothing.
        if (m_openLogin)
            m_openLogin();
    });
    column->addWidget(m_login, 0, Qt::AlignHCenter);
    column->addStretch(1);
    refresh();
}

void StorageLoginRequired::refresh()
{
    // Looked up afresh on each call; stored copies would keep the former language or colours after
    // a change.
    const StorageTexts texts = StorageTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_icon->setPixmap(
        LucideGlyphs::icon(LucideGlyphs::kLock, 40, theme.scheme.primary).pixmap(40, 40));
    m_title->setText(texts.loginRequiredTitle());
    m_title->setFont(theme.textTheme.titleLarge.font());
    m_text->setText(texts.loginRequiredText());
    m_login->setText(texts.loginButton());
    m_login->setIcon(LucideGlyphs::icon(LucideGlyphs::kLogin, 18, theme.scheme.onPrimary));
    // The style sheet holds the colours as plain text, so it has to be rebuilt whenever the theme
    // changes.
    m_login->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; "
                           "border-radius: 20px; padding: 10px 24px; }"_s.arg(
                               theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
}
