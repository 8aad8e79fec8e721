/*
 * Builds the list of models to choose from and hands the chosen id back through the navigator. The
 * constructor lays out a fixed header and an empty scrolling column; rebuild() then fills in the
 * header's texts and icons and recreates every row from m_models. It runs again after a successful
 * reload() and when the scope follower calls it, so rows hold no state worth keeping. reload()
 * awaits the callback given by the page and may outlive the sheet, which is why it holds a guarded
 * pointer. The selected id is set once, at construction.
 */
#include "features/chat/view/chat_model_sheet.h"

#include "features/chat/chat_texts.h"
#include "features/chat/model_group.h"
#include "features/chat/view/chat_glyphs.h"
#include "features/chat/view/chat_provider_logo.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kRowHeight = 48;

// One model: logo, flagship mark, label and the check of the selected one.
class ModelRow : public QPushButton
{
public:
    ModelRow(const ChatModelInfo &model, bool selected, const QString &iconHost)
        : m_selected(selected)
    {
        // The model's id is part of the object name, which lets a single row be found by name.
        setObjectName(u"chat-page-model-option-"_s + model.id);
        setMinimumHeight(kRowHeight);
        setFlat(true);
        setCursor(model.unavailable ? Qt::ArrowCursor : Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kPaddingM, 0, kPaddingM, 0);
        row->setSpacing(0);
        auto *glyph = new ChatProviderGlyph(22);
        glyph->setProvider(model.providerKey, iconHost);
        row->addWidget(glyph);
        row->addSpacing(kPaddingM);
        if (model.flagship) {
            auto *mark = new QLabel;
            QColor tone = ThemeScope::of(this).scheme.onSurface;
            tone.setAlphaF(0.74);
            mark->setPixmap(
                ChatGlyphs::icon(ChatGlyphs::Glyph::sparkle, 14, tone, tone, this).pixmap(14, 14));
            row->addWidget(mark);
            row->addSpacing(6);
        }
        // A model without a display name is shown by its id, so a row is not left blank unless
        // both are empty.
        const QString name = model.displayName.isEmpty() ? model.id : model.displayName;
        const QString label = model.unavailable
                                  ? name + u" · "_s + ChatTexts::of(this).memberModelUnavailable()
                                  : name;
        auto *text = new QLabel(label);
        QFont bold = text->font();
        bold.setBold(true);
        text->setFont(bold);
        // The stretch gives the name all spare width and pushes the check to the right edge.
        row->addWidget(text, 1);
        row->addSpacing(10);
        auto *check = new QLabel;
        // The fixed size reserves the check's place in unselected rows too, so the names get the
        // same room in either case.
        check->setFixedSize(24, 24);
        if (selected)
            check->setPixmap(
                ChatGlyphs::themedIcon(ChatGlyphs::Glyph::check, 18, this).pixmap(18, 18));
        row->addWidget(check);
        // Has to come after the last addWidget(), since findChildren() sees only the widgets
        // already in the row. Without it the labels could take the mouse events meant for the
        // button.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(label);
        // A disabled button emits no clicked signal, so an unavailable model cannot be chosen.
        setEnabled(!model.unavailable);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Qt::transparent;
        // Selection wins over hover: the selected row keeps its primary tint under the mouse.
        if (m_selected) {
            fill = scheme.primary;
            fill.setAlphaF(0.12);
        } else if (underMouse() && isEnabled()) {
            fill = scheme.onSurface;
            fill.setAlphaF(kHoverOpacity);
        }
        painter.setPen(hasFocus() ? QPen(scheme.primary, 1) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusM, kRadiusM);
        if (!isEnabled())
            painter.fillRect(rect(), QColor(0, 0, 0, 0));
    }

private:
    bool m_selected = false;
};

} // namespace

ChatModelSheet::ChatModelSheet(QList<ChatModelInfo> models,
                               std::optional<QString> selectedId,
                               QString iconHost,
                               Refresh refresh,
                               QWidget *parent)
    : QWidget(parent)
    , m_models(std::move(models))
    , m_selectedId(std::move(selectedId))
    , m_iconHost(std::move(iconHost))
    , m_refresh(std::move(refresh))
{
    setObjectName(u"chat-page-model-sheet"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    auto *header = new QHBoxLayout;
    header->setSpacing(kPaddingS);
    auto *icon = new QLabel;
    // rebuild() finds the icon, title and reload button by these object names. Changing a name in
    // one place only would leave that widget without its text or icon, with no error.
    icon->setObjectName(u"chat-page-model-sheet-icon"_s);
    header->addWidget(icon);
    auto *title = new QLabel;
    title->setObjectName(u"chat-page-model-sheet-title"_s);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    title->setFont(bold);
    header->addWidget(title, 1);
    // Widgets have no pull-to-refresh: the header button reloads the list.
    auto *reloadButton = new QToolButton;
    reloadButton->setObjectName(u"chat-page-model-refresh"_s);
    reloadButton->setAutoRaise(true);
    header->addWidget(reloadButton);
    column->addLayout(header);
    auto *scroll = new QScrollArea;
    // Lets the rows follow the viewport's width, which matters because the horizontal scroll bar
    // is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    // The layout is installed before setWidget(), as QScrollArea requires for its content to show.
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    const QPointer<ChatModelSheet> self = this;
    // A click handler cannot await, so the task is handed to runDetached().
    connect(reloadButton, &QToolButton::clicked, this, [self] {
        if (self)
            runDetached(self->reload(), u"chat: reload models"_s);
    });
    // Needs m_rows and the named header widgets, so it comes after all of them are in place.
    rebuild();
}

// Matches the category exactly, case included; an unknown or empty one gets the general label, so
// a new category still has a heading.
QString ChatModelSheet::categoryLabel(const ChatTexts &texts, const QString &category)
{
    if (category == u"coding")
        return texts.categoryCoding();
    if (category == u"image")
        return texts.categoryImage();
    if (category == u"video")
        return texts.categoryVideo();
    if (category == u"audio")
        return texts.categoryAudio();
    if (category == u"embedding")
        return texts.categoryEmbedding();
    return texts.categoryGeneral();
}

QCoro::Task<> ChatModelSheet::reload()
{
    if (!m_refresh)
        co_return;
    // The sheet can be closed and deleted during the await. After it, members may be touched only
    // once this pointer has been found non-null.
    const QPointer<ChatModelSheet> self = this;
    QCoro::Task<QList<ChatModelInfo>> load = m_refresh();
    QList<ChatModelInfo> models;
    try {
        models = co_await std::move(load);
    } catch (...) {
        // The page shows its own error; the sheet keeps its list.
        co_return;
    }
    // A load that finishes after the sheet is gone is dropped here.
    if (!self)
        co_return;
    self->m_models = models;
    self->rebuild();
}

void ChatModelSheet::rebuild()
{
    const ChatTexts texts = ChatTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    if (auto *title = findChild<QLabel *>(u"chat-page-model-sheet-title"_s))
        title->setText(strings(this).modelLabel());
    if (auto *icon = findChild<QLabel *>(u"chat-page-model-sheet-icon"_s))
        icon->setPixmap(
            ChatGlyphs::icon(
                ChatGlyphs::Glyph::sparkle, 18, theme.scheme.primary, theme.scheme.primary, this)
                .pixmap(18, 18));
    if (auto *reloadButton = findChild<QToolButton *>(u"chat-page-model-refresh"_s)) {
        reloadButton->setIcon(ChatGlyphs::themedIcon(ChatGlyphs::Glyph::refresh, 16, this));
        reloadButton->setToolTip(strings(this).refreshLabel());
        reloadButton->setAccessibleName(strings(this).refreshLabel());
    }
    // Deleting a layout item does not delete its widget, so both are deleted; for a stretch
    // widget() is null and that delete does nothing. Rows die at once, not through deleteLater(),
    // so rebuild() must not be called from a row's own clicked handler.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An empty list shows one centred line in place of groups, and the early return leaves out the
    // headings.
    if (m_models.isEmpty()) {
        auto *empty = new QLabel(texts.defaultModel());
        empty->setObjectName(u"chat-page-model-sheet-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        empty->setProperty("tone", u"muted"_s);
        m_rows->addWidget(empty);
        m_rows->addStretch(1);
        return;
    }
    for (const ModelGroup &group : groupModels(m_models)) {
        auto *heading = new QLabel(categoryLabel(texts, group.category).toUpper());
        QFont small = theme.textTheme.labelSmall.font();
        small.setWeight(QFont::ExtraBold);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        heading->setFont(small);
        heading->setProperty("tone", u"muted"_s);
        heading->setContentsMargins(kPaddingS, kPaddingS, 0, kPaddingXs);
        m_rows->addWidget(heading);
        for (const ChatModelInfo &model : group.models) {
            // Without a selected id, or with one that no model has, no row is marked.
            auto *row = new ModelRow(model, m_selectedId && *m_selectedId == model.id, m_iconHost);
            // Copied because model is a reference that ends with the loop, while the click comes
            // later.
            const QString id = model.id;
            connect(row, &QPushButton::clicked, this, [this, id] {
                // The sheet does not change its own selection; the id travels to whoever opened it
                // as the result of pop(). With no navigator found, the click has no effect.
                if (AppNavigator *navigator = AppNavigator::of(this))
                    navigator->pop(QVariant(id));
            });
            m_rows->addWidget(row);
        }
    }
    // Takes the spare height below the last row, so a short list stays at the top instead of
    // spreading out.
    m_rows->addStretch(1);
}
