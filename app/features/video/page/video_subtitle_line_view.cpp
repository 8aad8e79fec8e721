/*
 * Edits one subtitle line of the page state together with its overlay: a text field with a remove
 * button, a switch, a style button and a preview of the overlay text. The handlers write to the
 * state by line index, and refresh() copies the state back into the widgets. The two directions
 * are kept from feeding each other by comparing values and blocking signals. A resize may move the
 * overlay controls and also runs refresh(), since the preview is cut to the width.
 */
#include "features/video/page/video_subtitle_line_view.h"

#include "core/theme/scaled_font.h"
#include "features/video/page/video_creation_page_keys.h"
#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_text_model.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "platform/controls/elided_lines.h"
#include "platform/controls/outlined_card.h"
#include "platform/scope_follower.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadding = 12;
constexpr int kSpacing = 8;

} // namespace

VideoSubtitleLineView::VideoSubtitleLineView(VideoCreationPageState &state,
                                             int index,
                                             QWidget *parent)
    : QWidget(parent), m_state(state), m_index(index)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    m_fieldLabel = new QLabel(this);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(VideoCreationPageKeys::subtitleLine(index));
    // Tab moves on to the next control instead of typing a tab character into the subtitle.
    m_field->setTabChangesFocus(true);
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    // Two visible lines; longer text scrolls inside the field.
    m_field->setFixedHeight(lineHeight * 2 + 2 * int(m_field->document()->documentMargin()) + 16);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_remove = new QToolButton(this);
    m_remove->setText(u"\u2715"_s);
    m_remove->setAutoRaise(true);
    auto *fieldRow = new QHBoxLayout;
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    fieldColumn->addWidget(m_fieldLabel);
    fieldColumn->addWidget(m_field);
    fieldRow->addLayout(fieldColumn, 1);
    fieldRow->addWidget(m_remove, 0, Qt::AlignTop);
    column->addLayout(fieldRow);

    m_overlaySwitch = new QCheckBox(this);
    m_overlaySwitch->setObjectName(VideoCreationPageKeys::overlayEnabled(index));
    m_editStyle = new QPushButton(this);
    m_editStyle->setObjectName(VideoCreationPageKeys::overlayEdit(index));
    m_editStyle->setFlat(true);
    m_overlayRow = new QGridLayout;
    m_overlayRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_overlayRow);
    m_overlayText = new QLabel(this);
    QFont small = m_overlayText->font();
    small = scaledFont(small, 0.9);
    m_overlayText->setFont(small);
    m_overlayText->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_overlayText);
    // Needed once here, because resizeEvent() places the controls again only when the narrow flag
    // changes.
    placeOverlayControls();

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // The view can still exist after its line is gone from the state, so the index is checked
        // before use. Text set by refresh() also arrives here and merely writes the same text
        // back.
        if (m_index < m_state.subtitleLineCount())
            m_state.subtitleLine(m_index).setText(m_field->toPlainText());
    });
    connect(m_remove, &QToolButton::clicked, this, [this] { m_state.removeSubtitleLine(m_index); });
    // A screen reader's toggle, the keyboard and the mouse all arrive here.
    connect(m_overlaySwitch, &QCheckBox::toggled, this, [this](bool on) {
        const VideoStudio::VideoTextOverlayDraft draft = m_state.overlayDraftForLine(m_index);
        // Only a real difference is written, so a toggle that agrees with the draft causes no
        // update.
        if (draft.enabled != on)
            m_state.updateOverlay(m_index, draft.copyWith(on));
    });
    connect(m_editStyle, &QPushButton::clicked, this, [this] {
        runDetached(m_state.openOverlayEditor(m_index, m_state.overlayDraftForLine(m_index)),
                    u"video overlay editor"_s);
    });
    // New strings only set the texts again, and a new style only needs a repaint of the card
    // frame.
    new ScopeFollower(this,
                      ScopeFollower::Callbacks{.texts = [this] { refreshTexts(); },
                                               .style = [this] { update(); },
                                               .any = {}});
    refresh();
}

void VideoSubtitleLineView::setEditingEnabled(bool enabled)
{
    // The flag is stored because refresh() applies it again each time and combines it with the
    // line count for the remove button.
    m_enabled = enabled;
    refresh();
}

void VideoSubtitleLineView::refreshTexts()
{
    // The local variable hides the function of the same name from its own declaration on, so the
    // call needs the leading colons.
    const AppStrings &strings = ::strings(this);
    const VideoTexts texts = VideoTexts(strings);
    m_fieldLabel->setText(strings.subtitleLine(m_index + 1));
    m_field->setAccessibleName(strings.subtitleLine(m_index + 1));
    m_remove->setToolTip(texts.removeSubtitleTooltip());
    m_remove->setAccessibleName(texts.removeSubtitleTooltip());
    m_overlaySwitch->setText(texts.showAdvertisingTextLabel());
    m_editStyle->setText(texts.editStyleLabel());
}

void VideoSubtitleLineView::refresh()
{
    refreshTexts();
    if (m_index < m_state.subtitleLineCount()) {
        const QString text = m_state.subtitleLine(m_index).text();
        // setPlainText() resets the cursor and the undo history. While the user types, the state
        // already holds the same text, so the field is left alone.
        if (m_field->toPlainText() != text)
            m_field->setPlainText(text);
    }
    m_field->setEnabled(m_enabled);
    // The last remaining line cannot be removed: with two lines the button is enabled, with one it
    // is not.
    m_remove->setEnabled(m_enabled && m_state.subtitleLineCount() > 1);
    const VideoStudio::VideoTextOverlayDraft draft = m_state.overlayDraftForLine(m_index);
    {
        // Showing the state's value must not count as the user flipping the switch. The block ends
        // with these braces.
        const QSignalBlocker quiet(m_overlaySwitch);
        m_overlaySwitch->setChecked(draft.enabled);
    }
    m_overlaySwitch->setEnabled(m_enabled);
    m_editStyle->setEnabled(m_enabled);
    m_overlayText->setVisible(draft.enabled);
    // The padding comes off both sides, with a floor of 40: a width of 300 leaves 276, while a
    // width of 50 would leave 26 and gets 40.
    const int width = std::max(40, this->width() - 2 * kPadding);
    m_overlayText->setText(elidedLines(draft.text, m_overlayText->font(), width, 2));
}

void VideoSubtitleLineView::placeOverlayControls()
{
    // removeWidget() takes a control out of the grid without deleting or hiding it. The narrow
    // form then stacks the two in rows 0 and 1; the wide form puts them side by side in columns 0
    // and 1.
    m_overlayRow->removeWidget(m_overlaySwitch);
    m_overlayRow->removeWidget(m_editStyle);
    if (m_narrow) {
        m_overlayRow->addWidget(m_overlaySwitch, 0, 0, Qt::AlignLeft);
        m_overlayRow->addWidget(m_editStyle, 1, 0, Qt::AlignRight);
    } else {
        m_overlayRow->addWidget(m_overlaySwitch, 0, 0, Qt::AlignLeft);
        m_overlayRow->addWidget(m_editStyle, 0, 1, Qt::AlignRight);
    }
}

void VideoSubtitleLineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of exactly kNarrowWidth still counts as wide.
    const bool narrow = width() < kNarrowWidth;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        placeOverlayControls();
    }
    // Runs on every resize, not just when the form changes, because the overlay text is elided for
    // the current width.
    refresh();
}

void VideoSubtitleLineView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    OutlinedCard::paintCard(painter, this, rect());
}
