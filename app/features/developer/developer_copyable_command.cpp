/*
 * Draws one command in a box with a button that puts it on the clipboard. The constructor does all
 * the set-up; after that only the click handler runs, copying m_command, which is kept without the
 * prompt.
 */
#include "features/developer/developer_copyable_command.h"
#include "features/developer/developer_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_views.h"
#include "platform/desktop/app_toast.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 16;

} // namespace

DeveloperCopyableCommand::DeveloperCopyableCommand(const QString &command,
                                                   bool terminal,
                                                   const QWidget *scope,
                                                   QWidget *parent)
    : QWidget(parent), m_command(command)
{
    setObjectName(u"developer-cli-command"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Looked up from scope, not from this: a box made without a parent is not yet in the page, so
    // its own lookup could not reach the page's theme and language.
    const VantleAppTheme &theme = ThemeScope::of(scope);
    const DeveloperTexts texts = DeveloperTexts::of(scope);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingM, kPaddingXs, kPaddingXs, kPaddingXs);
    m_text = new QLabel(terminal ? u"$ "_s + command : command);
    m_text->setObjectName(u"developer-cli-command-text"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    row->addWidget(m_text, 1);
    m_copy = new QToolButton;
    m_copy->setObjectName(u"developer-cli-copy"_s);
    m_copy->setProperty("command", command);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(kIconSize, kIconSize));
    m_copy->setToolTip(texts.guideCopy());
    // Names the command too, so a screen reader can tell several copy buttons apart.
    m_copy->setAccessibleName(texts.guideCopy() + u' ' + command);
    // Light on the terminal's dark fill, the page's colours elsewhere.
    const QColor text =
        terminal ? QColor::fromRgba(VantlePrimitive::kNeutral200) : theme.scheme.onSurface;
    // In a terminal, an alpha of 20 out of 255 lays a thin white veil, about 8 percent, over the
    // panel's fill.
    const QColor fill = terminal ? QColor(255, 255, 255, 20) : theme.scheme.surfaceContainerHigh;
    m_copy->setIcon(DeveloperDocsViews::tintedIcon(u"#copy"_s, this, kIconSize, text));
    // The channels are written one by one because name() leaves out the alpha.
    setStyleSheet(
        u"#developer-cli-command { background: rgba(%1, %2, %3, %4); border-radius: %5px; }"
        " #developer-cli-command-text { color: %6; }"_s.arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alpha())
            .arg(kRadiusM)
            .arg(text.name()));
    row->addWidget(m_copy);
    connect(m_copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_command);
        // The copy happens either way; the toast needs a box on screen. By now the box sits in the
        // page, so this serves for the lookup.
        if (isVisible())
            AppToast::show(this, DeveloperTexts::of(this).guideCopied(), AppToastTone::success);
    });
}
