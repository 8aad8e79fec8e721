/*
 * Builds the modal's column: a gap, the content in a box that may shrink, and the row with the
 * close button. Both boxes, the clipping and the scrolling one, report the content's full size as
 * their hint but a minimum height of 0, so when the sheet reaches its maximum height the layout
 * takes the missing space from them and not from the button. They watch the content for layout
 * requests to keep those hints current.
 */
#include "platform/desktop/app_modal_sheet.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/navigation/app_navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Holds content at its preferred height and cuts what the box has no room for, so that a tall
// content gives up its own space instead of squeezing the row below it.
class ClipBox : public QWidget
{
public:
    explicit ClipBox(QWidget *content, QWidget *parent = nullptr)
        : QWidget(parent), m_content(content)
    {
        // The content becomes a plain child outside any layout, so this box has to place it in
        // resizeEvent and pass its size changes on in eventFilter.
        content->setParent(this);
        content->installEventFilter(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return m_content ? m_content->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override
    {
        // The width is kept, as nothing here can reveal content cut at the side; the height of 0
        // is what lets the layout shrink the box.
        return {m_content ? m_content->minimumSizeHint().width() : 0, 0};
    }
    bool hasHeightForWidth() const override { return m_content && m_content->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return m_content ? m_content->heightForWidth(width) : 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // With no layout between the two, a change in the content's hints stops here unless
        // updateGeometry() tells the sheet's column to measure again.
        if (watched == m_content && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (!m_content)
            return;
        // Wrapped content is measured at the width it really has, since its plain hint assumes
        // another one.
        const int natural = m_content->hasHeightForWidth() ? m_content->heightForWidth(width())
                                                           : m_content->sizeHint().height();
        // Content that needs 900 in a box of 600 stays 900 high and loses its lowest 300; content
        // that needs 200 is stretched to 600.
        m_content->setGeometry(0, 0, width(), std::max(natural, height()));
    }

private:
    QPointer<QWidget> m_content;
};

// A scroll view that asks for the whole content's size; the sheet's height limit decides how
// much of it is seen. (QScrollArea's own hint stops at 24 lines.)
class ContentScrollArea : public QScrollArea
{
public:
    explicit ContentScrollArea(QWidget *content, QWidget *parent = nullptr) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The content follows the viewport's width, so text wraps to it and only the height is
        // left to scroll.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setWidget(content);
        // Must come after setWidget(), which turns the content's background fill on.
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        return content ? content->sizeHint() : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        const QWidget *content = widget();
        // As in ClipBox, a minimum height of 0 lets the sheet's limit shorten the view, and what
        // doesn't fit is scrolled.
        return {content ? content->minimumSizeHint().width() : 0, 0};
    }
    // Wrapped text is only as tall as the width it finally gets.
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return widget() ? widget()->heightForWidth(width) : 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The base class also filters the content's events to keep its scroll bars right, so they
        // have to reach it.
        return QScrollArea::eventFilter(watched, event);
    }
};

// The theme's text buttons are shorter than the touch target the modal promises; a style sheet
// overrides setMinimumSize on polish, so the target goes into the hint.
class TargetSizedButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        const QSize target(VantleToken::kControlHeight, VantleToken::kControlHeight);
        // expandedTo() takes the larger value for width and height separately, so a long label
        // still widens the button.
        return QPushButton::sizeHint().expandedTo(target);
    }
    // The same as the hint, so the layout cannot press the button below the target size when
    // height is short.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

AppModalSheet::AppModalSheet(QWidget *content,
                             const AppBoxConstraints &constraints,
                             bool scrollContent,
                             QWidget *parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(u"app-modal-sheet"_s);
    setMinimumSize(constraints.minWidth, constraints.minHeight);
    setMaximumSize(constraints.maxWidth, constraints.maxHeight);
    // An unlimited width leaves the preferred width at 0; otherwise sizeHint() would ask for
    // QWIDGETSIZE_MAX pixels.
    if (constraints.maxWidth < QWIDGETSIZE_MAX)
        m_preferredWidth = constraints.maxWidth;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(VantleToken::kPaddingL);
    // The stretch of 1 gives spare height to the content and keeps the button row at the bottom
    // edge.
    if (scrollContent)
        column->addWidget(new ContentScrollArea(content, this), 1);
    else
        column->addWidget(new ClipBox(content, this), 1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_close = new TargetSizedButton(this);
    m_close->setObjectName(u"app-modal-close"_s);
    m_close->setProperty("variant", u"text"_s);
    row->addWidget(m_close);
    column->addLayout(row);

    connect(m_close, &QPushButton::clicked, this, [this] {
        // pop() is not told which route to end, so it is called only while this sheet is the
        // current one.
        if (AppNavigator *navigator = AppNavigator::of(this);
            navigator && navigator->isCurrent(this))
            navigator->pop();
    });
    // Needs m_close, so it comes after the button is made.
    refreshTexts();
}

QSize AppModalSheet::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // With a maximum width of 560 and a layout hint of 320 the sheet asks for 560; without a
    // maximum it asks for 320.
    hint.setWidth(std::max(hint.width(), m_preferredWidth));
    return hint;
}

void AppModalSheet::refreshTexts()
{
    m_close->setText(strings(this).closeLabel());
    m_close->setAccessibleName(m_close->text());
}
