/*
 * Shows the first waiting import piece and reports what the user decides about it. The constructor
 * builds the widgets once, without texts; refresh then writes every text, the category options and
 * the enabled state from its arguments, so it has to run before the card is of use. Presses and
 * choices leave only as signals, and the card changes neither the queue nor the category by
 * itself. The one thing it remembers between refreshes is the text its preview was made from.
 */
#include "features/studio/tavvi/tavvi_import_queue_card.h"

#include "features/studio/tavvi/tavvi_workspace_page_parts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/wrap_layout.h"
#include "platform/desktop/modal_select_field.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TavviImportQueueCard::TavviImportQueueCard(QWidget *parent)
    : OutlinedCard(u"tavvi-import-queue"_s, 16, 8, parent)
{
    // The child widgets are created without a parent; adding them to the layouts gives them one.
    QVBoxLayout *column = this->column();
    m_title = tavviPlainLabel(u"tavvi-import-queue-name"_s);
    m_count = tavviPlainLabel(u"tavvi-import-queue-count"_s);
    m_hint = tavviPlainLabel(u"tavvi-import-queue-hint"_s);
    m_toggle = new QToolButton;
    m_toggle->setObjectName(u"tavvi-import-preview"_s);
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_preview = tavviPlainLabel(u"tavvi-import-preview-text"_s);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Hidden explicitly, so that showing the card does not show the preview with it; from here on
    // only the toggle decides.
    m_preview->hide();
    connect(m_toggle, &QToolButton::toggled, this, [this](bool open) {
        m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_preview->setVisible(open);
    });
    // toggled fires only on a change, so the arrow of the initial closed state is set by hand.
    m_toggle->setArrowType(Qt::RightArrow);
    m_category = new ModalSelectField;
    m_category->setObjectName(u"tavvi-import-file-category"_s);
    // The category is captured as a QString of its own, because the value reference need not
    // outlive this callback if the emit runs after it.
    m_category->setOnChanged([this](const QVariant &value) {
        const QString category = value.toString();
        tavviAfterChoice(this, [this, category] { Q_EMIT categoryChosen(category); });
    });
    m_skip = new QPushButton;
    m_skip->setObjectName(u"tavvi-import-skip"_s);
    m_skip->setProperty("variant", u"text"_s);
    connect(m_skip, &QPushButton::clicked, this, &TavviImportQueueCard::skipRequested);
    m_assign = new QPushButton;
    m_assign->setObjectName(u"tavvi-import-assign"_s);
    connect(m_assign, &QPushButton::clicked, this, &TavviImportQueueCard::assignRequested);
    auto *buttons = new QWidget;
    auto *row = new WrapLayout(8, buttons);
    row->addWidget(m_skip);
    row->addWidget(m_assign);
    // The casts give the braced list one element type, which the loop needs. The order here is the
    // order from top to bottom.
    for (QWidget *widget : {static_cast<QWidget *>(m_title),
                            static_cast<QWidget *>(m_count),
                            static_cast<QWidget *>(m_hint),
                            static_cast<QWidget *>(m_toggle),
                            static_cast<QWidget *>(m_preview),
                            static_cast<QWidget *>(m_category),
                            buttons})
        column->addWidget(widget);
}

// Lengths are UTF-16 units. A text of 2000 units comes back whole, while one of 2001 gives its
// first 2000 and the ellipsis. If unit 2000 is the first half of a pair, the cut moves to 1999 and
// the whole character is dropped.
QString TavviImportQueueCard::preview(const QString &text)
{
    if (text.size() <= kPreviewLength)
        return text;
    qsizetype cut = kPreviewLength;
    // Never half of a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + u"…"_s;
}

void TavviImportQueueCard::refresh(const TavviStrings &texts,
                                   const TavviImportPageState::Piece &piece,
                                   qsizetype queued,
                                   const std::optional<QString> &category,
                                   bool replaces)
{
    m_title->setText(piece.name);
    m_title->setFont(ThemeScope::of(this).textTheme.titleSmall.font());
    m_count->setText(texts.importQueueCount(qint64(queued)));
    // The count is of interest only while more pieces wait behind this one.
    m_count->setVisible(queued > 1);
    m_hint->setText(replaces ? texts.importQueueReplace() : texts.importQueueChoose());
    m_toggle->setText(texts.importPreview());
    // The text is long; it is copied into the label only when the piece changes.
    if (m_previewOf != piece.text || m_preview->text().isEmpty()) {
        // Holds the full text rather than the shortened one, so two long pieces that differ only
        // after the cut still count as different.
        m_previewOf = piece.text;
        m_preview->setText(preview(piece.text));
    }
    QList<ModalSelectOption> options;
    for (const QString &key : TavviImportPageState::categories())
        options.append(ModalSelectOption::of(key, TavviImportPageState::label(texts, key)));
    m_category->setLabel(texts.importFileCategory());
    m_category->setOptions(options);
    // An invalid QVariant stands for no choice yet. The options go in first, so the value is set
    // against the current list.
    m_category->setValue(category ? QVariant(*category) : QVariant());
    m_skip->setText(tavviButtonText(texts.importSkip()));
    m_assign->setText(
        tavviButtonText(replaces ? texts.importReplace() : texts.importConfirmCategory()));
    // Assigning needs a category, while skipping does not and stays enabled.
    m_assign->setEnabled(category.has_value());
}
