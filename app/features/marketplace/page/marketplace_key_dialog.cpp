/*
 * Shows a key in a read-only box, with one button that copies it and one that closes the dialog.
 * show() builds the dialog, opens it as a route and waits for that route to end; no value comes
 * back. Copying goes through the clipboard object handed in and is confirmed with a toast.
 */
#include "features/marketplace/page/marketplace_key_dialog.h"

#include "features/marketplace/controls/marketplace_glyphs.h"
#include "features/marketplace/page/marketplace_clipboard.h"
#include "features/marketplace/page/marketplace_dialog_frame.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/navigation/app_navigator.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIcon = 18;
constexpr int kKeyLines = 2;

} // namespace

// The clipboard is not owned: the copy handler keeps its address, so it must outlive the dialog.
// The key is held both by the text box and by that handler.
MarketplaceKeyDialog::MarketplaceKeyDialog(const QString &key,
                                           MarketplaceClipboard &clipboard,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"marketplace-key-dialog"_s);
    const AppStrings &shared = strings(parent);
    const MarketplaceTexts texts(shared);
    const VantleAppTheme &theme = ThemeScope::of(parent);
    QVBoxLayout *outer =
        MarketplaceDialogFrame::column(this, parent, texts.keyTitle(), u"marketplace-key-title"_s);
    auto *warning = new QLabel(texts.keyWarning());
    warning->setObjectName(u"marketplace-key-warning"_s);
    warning->setWordWrap(true);
    warning->setProperty("tone", u"muted"_s);
    outer->addWidget(warning);
    // Read-only and wrapped anywhere: a key has no words, and must stay whole when copied.
    m_key = new QPlainTextEdit(key);
    m_key->setObjectName(u"marketplace-key-text"_s);
    m_key->setReadOnly(true);
    // Set after setReadOnly(), which changes these flags itself; this keeps selection by mouse and
    // by keyboard.
    m_key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_key->setWordWrapMode(QTextOption::WrapAnywhere);
    m_key->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_key->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Comes after setFont(), since the line spacing is that of the fixed font. With a spacing of
    // 17, a document margin of 4 and a frame of 1, the height is 34 + 8 + 2 = 44, plus twice
    // kPaddingS.
    m_key->setFixedHeight(m_key->fontMetrics().lineSpacing() * kKeyLines + 2 * kPaddingS +
                          2 * int(m_key->document()->documentMargin()) + 2 * m_key->frameWidth());
    m_key->setAccessibleName(texts.keyTitle());
    outer->addWidget(m_key);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    actions->addStretch(1);
    m_copy = MarketplaceDialogFrame::button(texts.keyCopy(), u"marketplace-key-copy"_s, true);
    m_copy->setIcon(MarketplaceGlyphs::icon(
        MarketplaceGlyphs::Glyph::copy, kIcon, theme.scheme.primary, parent));
    MarketplaceClipboard *target = &clipboard;
    // Read now and captured by value, because texts is a local that ends with the constructor.
    const QString copied = texts.keyCopied();
    connect(m_copy, &QPushButton::clicked, this, [this, target, key, copied] {
        // Guards against the dialog being destroyed during setText(). The pointer is tested before
        // isVisible(), which would otherwise be called on a dead object.
        const QPointer<MarketplaceKeyDialog> self(this);
        // Copies the captured key and not the box's text or selection, so the wrapping on screen
        // and a partial selection play no part.
        target->setText(key);
        // Only while the dialog is still shown.
        if (self && isVisible())
            AppToast::show(this, copied, AppToastTone::success);
    });
    actions->addWidget(m_copy);
    m_close =
        MarketplaceDialogFrame::button(shared.closeLabel(), u"marketplace-key-close"_s, false);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Without a navigator the press does nothing.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    actions->addWidget(m_close);
    outer->addLayout(actions);
}

// The key is taken by value, so the coroutine has its own copy. The clipboard is a reference and
// has to stay valid until the dialog is gone.
QCoro::Task<>
MarketplaceKeyDialog::show(QWidget *context, QString key, MarketplaceClipboard &clipboard)
{
    auto *dialog = new MarketplaceKeyDialog(key, clipboard, context);
    AppDialogOptions options;
    options.name = u"marketplace-key"_s;
    QCoro::Task<std::optional<QVariant>> shown = showAppDialog(context, dialog, std::move(options));
    // The result is dropped: the caller learns that the dialog has closed, not how.
    co_await std::move(shown);
}
