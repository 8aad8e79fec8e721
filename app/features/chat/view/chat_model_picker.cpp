/*
 * Draws the model button and derives its whole look from the state last given to setState(). That
 * method stores the models, flags and matched id, then refresh() recomputes text, colours, icons
 * and interactivity from them; the scope follower calls refresh() as well, so nothing it needs may
 * live only in setState()'s arguments. paintEvent() adds just the pill behind the child labels.
 * setIconHost() only stores its value, so it should be called before the setState() that is to use
 * it.
 */
#include "features/chat/view/chat_model_picker.h"

#include "features/chat/chat_attachment.h"
#include "features/chat/chat_texts.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/chat/view/chat_provider_logo.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/control_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kHeight = 36;
constexpr int kCompactLength = 12;
constexpr int kWideLength = 24;
constexpr int kWideLabel = 220;
constexpr int kCompactFlagshipLabel = 99;
constexpr int kCompactLabel = 118;
constexpr qreal kIconOpacity = 0.68;
constexpr qreal kDimmedOpacity = 0.54;
constexpr qreal kDimmedBorder = 0.62;

} // namespace

ChatModelPicker::ChatModelPicker(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(u"chat-page-model-picker"_s);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingM, 0, kPaddingS, 0);
    row->setSpacing(0);
    m_glyph = new ChatProviderGlyph(20);
    m_leading = new QLabel;
    m_flagship = new QLabel;
    m_label = new QLabel;
    m_trailing = new QLabel;
    m_trailing->setFixedSize(16, 16);
    // The children cover much of the button; letting mouse events pass through them makes a press
    // on the logo or label count as a press on the button.
    for (QWidget *part : {static_cast<QWidget *>(m_glyph),
                          static_cast<QWidget *>(m_leading),
                          static_cast<QWidget *>(m_flagship),
                          static_cast<QWidget *>(m_label),
                          static_cast<QWidget *>(m_trailing)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_leading);
    row->addWidget(m_glyph);
    row->addSpacing(6);
    row->addWidget(m_flagship);
    row->addSpacing(kPaddingS);
    row->addWidget(m_label);
    row->addSpacing(kPaddingXs);
    row->addWidget(m_trailing);
    setFixedHeight(kHeight);
    // Runs last because refresh() uses the glyph and all four labels. By now the layout has made
    // them children of the button, so setVisible() cannot open them as windows of their own.
    refresh();
}

void ChatModelPicker::setState(const QList<ChatModelInfo> &models,
                               const std::optional<QString> &selectedId,
                               bool busy,
                               bool enabled,
                               bool compact)
{
    m_models = models;
    // Cleared first, so a selected id that no model carries leaves nothing shown and the label
    // falls back to the default model text.
    m_shownId.reset();
    for (const ChatModelInfo &model : models) {
        if (selectedId && model.id == *selectedId)
            m_shownId = model.id;
    }
    m_busy = busy;
    m_allowed = enabled;
    m_compact = compact;
    refresh();
}

QString ChatModelPicker::label() const
{
    // The tooltip holds the text before it is cut to the pixel limit, whereas the label's own text
    // may end in an ellipsis. A long name has already been shortened by character count in both.
    return m_label->toolTip();
}

void ChatModelPicker::refresh()
{
    const ChatTexts texts = ChatTexts::of(this);
    const AppStrings &shared = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    std::optional<ChatModelInfo> shown;
    for (const ChatModelInfo &model : std::as_const(m_models)) {
        if (m_shownId && model.id == *m_shownId)
            shown = model;
    }
    QString text;
    // The loading text appears only while there is no model to name; a reload with models present
    // keeps the label and shows just the spinner.
    if (m_busy && m_models.isEmpty())
        text = shared.loadingModelsLabel();
    else if (shown)
        text = middleEllipsize(shown->displayName.isEmpty() ? shown->id : shown->displayName,
                               m_compact ? kCompactLength : kWideLength);
    else
        text = texts.defaultModel();
    // Busy blocks presses even when the page allows them. paintEvent() reads this same flag for
    // its border and hover fill.
    m_interactive = m_allowed && !m_busy;
    setEnabled(m_interactive);
    setAccessibleName(shared.modelLabel());
    setToolTip(shared.modelLabel());

    QColor labelColor = theme.scheme.onSurface;
    if (!m_interactive)
        labelColor.setAlphaF(kDimmedOpacity);
    QColor iconColor = labelColor;
    iconColor.setAlphaF(m_interactive ? kIconOpacity : kDimmedOpacity);
    QFont bold = theme.textTheme.labelLarge.font();
    bold.setBold(true);
    m_label->setFont(bold);
    // Second limit, in pixels, after the one in characters: twelve wide letters can still be too
    // broad. The compact flagship label gets 99 instead of 118, as its mark takes up room too.
    const int limit = !m_compact                 ? kWideLabel
                      : shown && shown->flagship ? kCompactFlagshipLabel
                                                 : kCompactLabel;
    const QFontMetrics metrics(bold);
    m_label->setText(metrics.elidedText(text, Qt::ElideRight, limit));
    // The label is no wider than its text needs: in compact mode without a flagship mark, a text
    // of 80 pixels gets 81, and one of 150 is elided and gets 118.
    m_label->setFixedWidth(qMin(limit, metrics.horizontalAdvance(text) + 1));
    m_label->setToolTip(text);
    QPalette colors = m_label->palette();
    colors.setColor(QPalette::WindowText, labelColor);
    m_label->setPalette(colors);

    // The provider logo and the leading sparkle exclude each other: the sparkle stands in when no
    // model is shown.
    m_glyph->setVisible(shown.has_value());
    m_leading->setVisible(!shown);
    m_flagship->setVisible(shown && shown->flagship);
    if (shown)
        m_glyph->setProvider(shown->providerKey, m_iconHost);
    m_leading->setPixmap(
        ChatGlyphs::icon(ChatGlyphs::Glyph::sparkle, 16, iconColor, iconColor, this)
            .pixmap(16, 16));
    m_flagship->setPixmap(
        ChatGlyphs::icon(ChatGlyphs::Glyph::sparkle, 13, iconColor, iconColor, this)
            .pixmap(13, 13));
    m_trailing->setPixmap(
        m_busy
            ? ControlIcons::spinnerIcon(16, 14, iconColor, 2, 0, devicePixelRatioF()).pixmap(16, 16)
            : ChatGlyphs::icon(ChatGlyphs::Glyph::chevronDown, 16, iconColor, iconColor, this)
                  .pixmap(16, 16));
    // The label's width may have changed, so the parent layout has to ask sizeHint() again.
    updateGeometry();
    update();
}

QSize ChatModelPicker::sizeHint() const
{
    return {layout()->sizeHint().width(), kHeight};
}

void ChatModelPicker::paintEvent(QPaintEvent *)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = theme.scheme.outlineVariant;
    if (!m_interactive)
        border.setAlphaF(kDimmedBorder);
    painter.setPen(QPen(hasFocus() ? theme.scheme.primary : border, 1));
    painter.setBrush(underMouse() && m_interactive ? theme.scheme.surfaceContainerHigh
                                                   : theme.scheme.surface);
    // The half-pixel inset centres the one-pixel pen on whole pixels and keeps the outline inside
    // the widget.
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kHeight / 2.0, kHeight / 2.0);
}
