/*
 * Builds the content of an open select menu: a header, an optional search field and the option
 * list, stacked over a filtered model. Typed text is normalised and handed to the model, which
 * refilters, and is then announced to the outside. A click or an activation in the list ends in
 * choose, which reports a value at most once in the menu's life. Fonts, colours and the search
 * icon are applied apart from the construction, in refreshStyle, which the scope follower runs.
 */
#include "platform/desktop/modal_select_menu.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "platform/controls/control_icons.h"
#include "platform/desktop/modal_select_item_delegate.h"
#include "platform/desktop/modal_select_option_model.h"
#include "platform/desktop/modal_select_style.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ModalSelectMenu::ModalSelectMenu(const Setup &setup, QWidget *parent) : QWidget(parent)
{
    setObjectName(setup.optionsKey.isEmpty() ? u"modal-select-menu"_s : setup.optionsKey);
    setupContent(setup);
    // setup.size includes the panel's padding, so it comes off both sides: 320 wide with padding 8
    // leaves 304. A size smaller than its padding ends at 0 and not below.
    const int inner = qMax(0, setup.size.width() - 2 * setup.padding);
    setFixedWidth(inner);
    // The height is only capped, not fixed, so the menu can get lower as a search leaves fewer
    // rows.
    setMaximumHeight(qMax(0, setup.size.height() - 2 * setup.padding));
}

QSize ModalSelectMenu::menuSize(const QSize &windowSize, std::optional<qreal> compactWidth)
{
    const qreal width = qBound(qreal(0), compactWidth.value_or(kWidth), qreal(windowSize.width()));
    // The smaller of the window's share and kMaxHeight: a window 500 high gives 325, while one 800
    // high would give 520 and is held to 360.
    const qreal height =
        qBound(qreal(0), windowSize.height() * kMaxHeightFraction, qreal(kMaxHeight));
    return {qRound(width), qRound(height)};
}

// The model lower-cases its labels but takes the search text as it comes, so text must pass
// through here first: "xl" finds "XL wide", "XL" would not.
QString ModalSelectMenu::normalizedSearch(const QString &typed)
{
    return typed.trimmed().toLower();
}

void ModalSelectMenu::setupContent(const Setup &setup)
{
    const ModalSelectMenuStyle style = ModalSelectMenuStyle::standard(ThemeScope::of(this));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.itemPaddingY);

    m_header = new QLabel(setup.label, this);
    m_header->setObjectName(u"modal-select-menu-header"_s);
    m_header->setContentsMargins(style.headerPadding, style.itemPaddingY, style.headerPadding, 0);
    layout->addWidget(m_header);

    m_model = new ModalSelectOptionModel(setup.options, setup.chosen, this);
    if (setup.searchable) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(u"modal-select-menu-search"_s);
        m_search->setPlaceholderText(setup.searchHint);
        m_search->setAccessibleName(m_search->placeholderText());
        m_search->setClearButtonEnabled(false);
        // Set before textChanged is connected, so the starting text filters the model directly and
        // sends no searchTextChanged.
        m_search->setText(setup.searchText);
        m_model->setSearchText(normalizedSearch(setup.searchText));
        m_search->installEventFilter(this);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &typed) {
            const QString search = normalizedSearch(typed);
            // The model must refilter before updateGeometry, because sizeHint adds up the model's
            // rows. The signal carries the normalised text, so typing a trailing blank sends the
            // same text again.
            m_model->setSearchText(search);
            updateGeometry();
            Q_EMIT searchTextChanged(search);
        });
        layout->addWidget(m_search);
    }

    m_list = new QListView(this);
    m_list->setObjectName(u"modal-select-menu-options"_s);
    m_list->setAccessibleName(setup.label);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ModalSelectItemDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    m_list->setMinimumHeight(0);
    connect(m_list, &QListView::clicked, this, &ModalSelectMenu::choose);
    // Depending on the platform, one mouse click can send both clicked and activated; m_chosen
    // lets only the first through.
    connect(m_list, &QListView::activated, this, &ModalSelectMenu::choose);
    layout->addWidget(m_list, 1);

    // setup.chosen counts in the full option list while rows count only the matches, so the row is
    // found by its role. If the search hides the chosen option, no row becomes current.
    if (setup.chosen) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row);
            if (index.data(ModalSelectOptionModel::ChosenRole).toBool())
                m_list->setCurrentIndex(index);
        }
    }
}

void ModalSelectMenu::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const ModalSelectMenuStyle style = ModalSelectMenuStyle::standard(theme);
    const qreal scale = VantleTextScaleBoundary::of(this);
    m_header->setFont(style.headerStyle.font(scale));
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::WindowText, style.headerStyle.color);
    m_header->setPalette(headerPalette);
    if (m_search) {
        // This runs again on later style changes; without the removal each run would add one more
        // search icon.
        for (QAction *action : m_search->actions())
            m_search->removeAction(action);
        m_search->addAction(ControlIcons::icon(ControlIcons::Glyph::search,
                                               style.searchIconSize,
                                               theme.scheme.onSurfaceVariant,
                                               theme.scheme.onSurfaceVariant,
                                               devicePixelRatioF()),
                            QLineEdit::LeadingPosition);
    }
    m_list->viewport()->update();
}

void ModalSelectMenu::choose(const QModelIndex &index)
{
    if (m_chosen || !index.isValid() ||
        !index.data(ModalSelectOptionModel::OptionEnabledRole).toBool())
        return;
    // Set before the signal goes out, so a receiver that leads back into choose finds the choice
    // already made.
    m_chosen = true;
    Q_EMIT optionChosen(index.data(ModalSelectOptionModel::ValueRole));
}

// The full height of the matching rows, which may exceed the menu's maximum; the list then
// scrolls.
int ModalSelectMenu::listHeight() const
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_list->sizeHintForRow(row);
    return height;
}

QSize ModalSelectMenu::sizeHint() const
{
    const auto *box = static_cast<const QVBoxLayout *>(layout());
    // One spacing is added for each gap: header 20, search field 30, three rows of 40 and spacing
    // 6 give 20 + 120 + 36 + 6 = 182. With no matching row the gap above the list is left out.
    int height = m_header->sizeHint().height() + listHeight();
    if (m_search)
        height += m_search->sizeHint().height() + box->spacing();
    if (m_model->rowCount() > 0)
        height += box->spacing();
    return {width(), height};
}

bool ModalSelectMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the search field goes on to the options.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_model->rowCount() > 0) {
        m_list->setFocus(Qt::TabFocusReason);
        // A row that is already current, such as the chosen one, keeps its place; otherwise the
        // first match becomes current. With no matches the key stays with the search field.
        if (!m_list->currentIndex().isValid())
            m_list->setCurrentIndex(m_model->index(0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
