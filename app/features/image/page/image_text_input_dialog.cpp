#include "features/image/page/image_text_input_dialog.h"

#include "core/theme/vantle_tokens.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/navigation/app_navigator.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

ImageTextInputDialog::ImageTextInputDialog(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"image-creation-text-input-dialog"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
    column->setSpacing(kPaddingM);
    m_title = new QLabel(m_options.title);
    m_title->setObjectName(u"image-creation-text-input-title"_s);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    QWidget *field = nullptr;
    if (m_options.maxLines <= 1) {
        m_line = new QLineEdit(m_options.initialText);
        m_line->setPlaceholderText(m_options.hint);
        m_line->setMaxLength(int(m_options.maxLength));
        connect(m_line, &QLineEdit::textChanged, this, [this] { updateCounter(); });
        connect(m_line, &QLineEdit::returnPressed, this, [this] { confirm(); });
        field = m_line;
    } else {
        m_lines = new QPlainTextEdit(m_options.initialText);
        m_lines->setPlaceholderText(m_options.hint);
        const int lineHeight = QFontMetrics(m_lines->font()).lineSpacing();
        const int frame = 2 * (m_lines->frameWidth() + int(m_lines->document()->documentMargin()));
        m_lines->setMinimumHeight(std::max(1, m_options.minLines) * lineHeight + frame);
        m_lines->setMaximumHeight(m_options.maxLines * lineHeight + frame);
        connect(m_lines, &QPlainTextEdit::textChanged, this, [this] {
            // The limit counts characters, as the counter shows them.
            const QString current = m_lines->toPlainText();
            if (current.size() > m_options.maxLength) {
                m_lines->setPlainText(current.left(m_options.maxLength));
                m_lines->moveCursor(QTextCursor::End);
            }
            updateCounter();
        });
        field = m_lines;
    }
    field->setObjectName(u"image-creation-text-input-field"_s);
    field->setAccessibleName(m_options.hint);
    column->addWidget(field);
    m_counter = new QLabel;
    m_counter->setObjectName(u"image-creation-text-input-counter"_s);
    m_counter->setProperty("tone", u"muted"_s);
    column->addWidget(m_counter, 0, Qt::AlignRight);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kPaddingS);
    actions->addStretch();
    m_cancel = new QPushButton(m_options.cancelLabel);
    m_cancel->setObjectName(u"image-creation-text-input-cancel"_s);
    m_cancel->setProperty("variant", u"text"_s);
    m_confirm = new QPushButton(m_options.confirmLabel);
    m_confirm->setObjectName(u"image-creation-text-input-confirm"_s);
    for (QPushButton *button : {m_cancel, m_confirm}) {
        button->setMinimumSize(kControlHeight, kControlHeight);
        actions->addWidget(button);
    }
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    updateCounter();
}

QCoro::Task<std::optional<QString>> ImageTextInputDialog::request(QWidget *context, Options options)
{
    auto *dialog = new ImageTextInputDialog(std::move(options));
    QCoro::Task<std::optional<QString>> shown = showAppDialog<QString>(context, dialog);
    co_return co_await std::move(shown);
}

QString ImageTextInputDialog::text() const
{
    return m_line ? m_line->text() : m_lines->toPlainText();
}

std::optional<QString> ImageTextInputDialog::confirm()
{
    const std::optional<QString> value =
        m_options.accept ? m_options.accept(text()) : std::optional<QString>(text());
    if (value)
        finish(value);
    return value;
}

void ImageTextInputDialog::finish(const std::optional<QString> &value)
{
    Q_EMIT finished(value);
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(value ? std::optional<QVariant>(QVariant(*value)) : std::nullopt);
}

void ImageTextInputDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focused at once, as the dialog opens.
    QWidget *field = m_line ? static_cast<QWidget *>(m_line) : m_lines;
    field->setFocus(Qt::PopupFocusReason);
}

void ImageTextInputDialog::updateCounter()
{
    m_counter->setText(u"%1/%2"_s.arg(text().size()).arg(m_options.maxLength));
}
