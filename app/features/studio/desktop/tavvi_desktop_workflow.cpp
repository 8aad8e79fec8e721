/*
 * Shows a card editor between an index list on the left and an actions panel on the right, and
 * adapts to the size by hiding side panels and moving two widgets. setDeck() pushes the caller's
 * state into both the list and the select field; a choice in either goes through choose() to the
 * change callback. relayout() sorts the size into a width class and moves the same header and
 * footer widgets between three columns, so their state survives. m_syncing keeps updates made by
 * setDeck() from being reported as choices.
 */
#include "features/studio/desktop/tavvi_desktop_workflow.h"

#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/desktop/modal_select_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace {

// Hands back two things: the scroll area, still without a parent, and through column the layout
// inside it, to which the caller adds its widgets.
QScrollArea *scrollingColumn(QVBoxLayout *&column, const QString &name)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable: the bar's room is kept whether the content fits or not.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    area->setWidget(content);
    // The page's surface shows through; setWidget() turns the fill on.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

// The header, cards and footer must not be null: they are moved between layouts and asked for
// their parents without a check. Every panel and column is created here once, and relayout() comes
// last because it touches nearly all of them.
TavviDesktopWorkflow::TavviDesktopWorkflow(
    ScrollMemory memory, QWidget *header, QWidget *cards, QWidget *footer, QWidget *parent)
    : QWidget(parent)
    , m_memory(std::move(memory))
    , m_header(header)
    , m_cards(cards)
    , m_footer(footer)
{
    setObjectName(u"tavvi-desktop-workflow"_s);
    m_index = new QWidget;
    m_index->setObjectName(u"tavvi-desktop-card-index"_s);
    auto *indexColumn = new QVBoxLayout(m_index);
    indexColumn->setContentsMargins(8, 12, 8, 8);
    indexColumn->setSpacing(8);
    m_indexTitle = new QLabel;
    m_indexTitle->setTextFormat(Qt::PlainText);
    m_indexTitle->setContentsMargins(8, 0, 8, 0);
    indexColumn->addWidget(m_indexTitle);
    m_indexModel = new QStringListModel(this);
    m_indexList = new QListView;
    m_indexList->setObjectName(u"tavvi-desktop-index"_s);
    m_indexList->setModel(m_indexModel);
    m_indexList->setFrameShape(QFrame::NoFrame);
    m_indexList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long labels wrap within the column instead of scrolling it sideways.
    m_indexList->setWordWrap(true);
    m_indexList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_indexList->setResizeMode(QListView::Adjust);
    m_indexList->setSpacing(2);
    m_indexList->viewport()->setAutoFillBackground(false);
    indexColumn->addWidget(m_indexList, 1);
    // The list is handed over once under a constant key, while the editor's scroll area is handed
    // over in setDeck() whenever the storage key changes.
    if (m_memory)
        m_memory(m_indexList, u"tavvi-desktop-index"_s);
    connect(m_indexList->selectionModel(),
            &QItemSelectionModel::currentChanged,
            this,
            [this](const QModelIndex &current) {
                // setCurrentIndex() in setDeck() also emits this signal, so changes made while
                // syncing are skipped. An invalid index means that no row is current, and there is
                // nothing to choose.
                if (!m_syncing && current.isValid())
                    choose(current.row());
            });
    m_indexDivider = new DesktopDivider(Qt::Vertical);

    auto *editor = new QWidget;
    editor->setObjectName(u"tavvi-desktop-editor"_s);
    auto *editorOuter = new QVBoxLayout(editor);
    editorOuter->setContentsMargins(0, 0, 0, 0);
    editorOuter->setSpacing(0);
    m_select = new ModalSelectField;
    m_select->setObjectName(u"tavvi-desktop-card-select"_s);
    m_select->setOnChangedAs<int>([this](const int &position) { choose(position); });
    auto *selectRow = new QHBoxLayout;
    selectRow->setContentsMargins(16, 12, 16, 0);
    selectRow->addWidget(m_select);
    editorOuter->addLayout(selectRow);
    m_editorScroll = scrollingColumn(m_editorColumn, u"tavvi-desktop-editor-scroll"_s);
    editorOuter->addWidget(m_editorScroll, 1);
    auto *fixed = new QWidget;
    fixed->setObjectName(u"tavvi-desktop-fixed-footer"_s);
    m_fixedSlot = new QVBoxLayout(fixed);
    m_fixedSlot->setContentsMargins(16, 8, 16, 12);
    editorOuter->addWidget(fixed);

    m_rightDivider = new DesktopDivider(Qt::Vertical);
    m_right = scrollingColumn(m_rightColumn, u"tavvi-desktop-actions"_s);
    m_right->setFixedWidth(kRightPanelWidth);
    m_rightHeading = new QLabel;
    m_rightHeading->setObjectName(u"tavvi-desktop-actions-heading"_s);
    m_rightColumn->addWidget(m_rightHeading);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_index);
    row->addWidget(m_indexDivider);
    row->addWidget(editor, 1);
    row->addWidget(m_rightDivider);
    row->addWidget(m_right);

    // This order, header 0, cards 1, footer 2, then the stretch, is what the insert positions in
    // relayout() rely on.
    m_editorColumn->addWidget(m_header);
    m_editorColumn->addWidget(m_cards);
    m_editorColumn->addWidget(m_footer);
    m_editorColumn->addStretch(1);
    refreshTexts();
    relayout();
}

void TavviDesktopWorkflow::setDeck(const Deck &deck)
{
    // Has to be compared before m_deck is overwritten, or the keys would always match.
    const bool sameKey = deck.storageKey == m_deck.storageKey;
    m_deck = deck;
    m_syncing = true;
    // Setting the list resets the model and drops the current row, so equal labels are left alone.
    if (m_indexModel->stringList() != deck.labels)
        m_indexModel->setStringList(deck.labels);
    // An index outside the labels yields an invalid model index, which leaves no row current.
    m_indexList->setCurrentIndex(m_indexModel->index(deck.index));
    m_indexTitle->setText(deck.title);
    m_select->setLabel(deck.title);
    QList<ModalSelectOption> options;
    // Each option's value is its position, so the select field and the list rows give choose() the
    // same numbers.
    for (int i = 0; i < deck.labels.size(); ++i)
        options.append(ModalSelectOption::of(i, deck.labels.at(i)));
    m_select->setOptions(options);
    m_select->setValue(deck.index);
    m_syncing = false;
    // Runs after the new contents are in place, and only for a different key, so refreshing the
    // same deck does not disturb the editor's scroll position from here.
    if (!sameKey && m_memory)
        m_memory(m_editorScroll, deck.storageKey);
}

void TavviDesktopWorkflow::choose(int index)
{
    // Picking the card that is already shown is not reported. A new choice is only passed on:
    // m_deck.index stays as it is until setDeck() brings the new deck.
    if (m_syncing || index == m_deck.index || !m_onChanged)
        return;
    m_onChanged(index);
}

int TavviDesktopWorkflow::indexWidth() const
{
    // isVisibleTo() tells whether the panel would show if this widget were shown, so the answer is
    // right even before the window opens.
    return m_index->isVisibleTo(this) ? m_index->width() : 0;
}

int TavviDesktopWorkflow::rightPanelWidth() const
{
    return m_right->isVisibleTo(this) ? m_right->width() : 0;
}

QWidget *TavviDesktopWorkflow::footerParent() const
{
    return m_footer->parentWidget();
}

QWidget *TavviDesktopWorkflow::headerParent() const
{
    return m_header->parentWidget();
}

void TavviDesktopWorkflow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TavviDesktopWorkflow::relayout()
{
    const int w = width();
    const WidthClass wanted = w >= kWideFrom     ? WidthClass::wide
                              : w >= kMediumFrom ? WidthClass::medium
                                                 : WidthClass::narrow;
    // The footer is pinned only when there is enough height to spare for it; in the wide class it
    // sits in the right panel, so fixed is false there whatever the height.
    const bool fixed = wanted != WidthClass::wide && height() >= kFixedFooterFrom;
    // Most resizes change neither value and need no rebuilding. m_laidOut forces the first pass,
    // in which the initial members could happen to equal the wanted ones.
    if (m_laidOut && wanted == m_class && fixed == m_fixed)
        return;
    m_laidOut = true;
    m_class = wanted;
    m_fixed = fixed;
    const bool wide = wanted == WidthClass::wide;
    m_index->setVisible(wanted != WidthClass::narrow);
    m_indexDivider->setVisible(wanted != WidthClass::narrow);
    m_index->setFixedWidth(wide ? kWideIndexWidth : kMediumIndexWidth);
    m_select->setVisible(wanted == WidthClass::narrow);
    m_rightDivider->setVisible(wide);
    m_right->setVisible(wide);

    // The header above the card unless wide; the footer in the right panel when wide, under
    // the scrolling area when fixed, else after the card.
    for (QVBoxLayout *column : {m_editorColumn, m_rightColumn, m_fixedSlot}) {
        // Removing a widget from a layout that does not hold it does nothing, so clearing all
        // three columns spares tracking where the two were before.
        column->removeWidget(m_header);
        column->removeWidget(m_footer);
    }
    if (wide) {
        // The heading keeps position 0, so the panel reads heading, header, footer, stretch. The
        // stretch cannot pile up: a wide layout is entered only from another class, whose branch
        // removes it, or on the first pass.
        m_rightColumn->insertWidget(1, m_header);
        m_rightColumn->insertWidget(2, m_footer);
        m_rightColumn->addStretch(1);
    } else {
        for (int i = m_rightColumn->count() - 1; i >= 0; --i) {
            // Counts down because taking an item shifts the ones after it. takeAt() passes
            // ownership to the caller, so the spacer is deleted here.
            if (m_rightColumn->itemAt(i)->spacerItem())
                delete m_rightColumn->takeAt(i);
        }
        // At this point the column holds the cards and the stretch. The header goes to 0 and moves
        // the cards to 1, so a footer that is not pinned goes to 2, before the stretch.
        m_editorColumn->insertWidget(0, m_header);
        if (fixed)
            m_fixedSlot->addWidget(m_footer);
        else
            m_editorColumn->insertWidget(2, m_footer);
    }
    // Hides the whole strip when it is not used; otherwise its margins alone, 8 above and 12
    // below, would still take 20 of height.
    m_fixedSlot->parentWidget()->setVisible(fixed);
}

void TavviDesktopWorkflow::setActionsHeadings(const QString &english, const QString &chinese)
{
    m_headingEnglish = english;
    m_headingChinese = chinese;
    refreshTexts();
}

void TavviDesktopWorkflow::refreshTexts()
{
    // The heading follows the view's own locale, not the string table.
    const bool chinese = locale().language() == QLocale::Chinese;
    m_rightHeading->setText(chinese ? m_headingChinese : m_headingEnglish);
    m_rightHeading->setFont(ThemeScope::of(this).textTheme.titleSmall.font());
}
