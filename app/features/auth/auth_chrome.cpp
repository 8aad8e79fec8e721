/*
 * Builds the frame that holds an authentication form and keeps its look and its back button in
 * step with the window it sits in. The constructor creates the widgets once, fills the content and
 * footer slots and gives everything first values. After that event() calls followWindow, which
 * looks up the window chrome, the navigator and the theme scope again, connects refreshBack to the
 * first two and restyles the page when the scope is a new one. refreshStyle and refreshBack can
 * run any number of times, since they set properties and create no widgets. The column keeps the
 * order header, content, footer, on which setContent relies.
 */
#include "features/auth/auth_chrome.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/auth/auth_glyphs.h"
#include "platform/controls/tech_background.h"
#include "platform/controls/tech_panel.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/page_tooltip_gate.h"
#include "platform/navigation/app_navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kLogoSize = 26;
// Used both for the button's icon size and for drawing the glyph in refreshStyle, so that the icon
// is not scaled.
constexpr int kBackIconSize = 20;
constexpr int kDecorationSize = 22;

// The logo on the surface-container colour, bordered like the tech panels.
class BrandTile : public QWidget
{
public:
    // The SVG is loaded once here; paintEvent only renders it.
    explicit BrandTile(QWidget *parent) : QWidget(parent), m_logo(AuthChrome::kLogoAsset)
    {
        setObjectName(u"auth-brand-tile"_s);
        setFixedSize(AuthChrome::kBrandTile, AuthChrome::kBrandTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Looked up on every paint, so a repaint is enough to show a changed theme.
        const VantleAppTheme &theme = ThemeScope::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A scheme may leave surfaceContainer unset, which is an invalid QColor; the plain surface
        // colour then stands in.
        const QColor fill = theme.scheme.surfaceContainer.isValid() ? theme.scheme.surfaceContainer
                                                                    : theme.scheme.surface;
        painter.setPen(QPen(ThemeScope::techTokens(this).panelBorder(), 1));
        painter.setBrush(fill);
        // The pen is 1 wide and centred on the path. On the 40 wide tile the path runs from 0.5 to
        // 39.5, so the stroke covers 0 to 1 and 39 to 40; without the inset its outer half would
        // be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadiusM, kRadiusM);
        // (40 - 26) / 2.0 = 7, so the logo is drawn from 7 to 33 on both axes. The division by 2.0
        // keeps the half pixel should the difference become odd.
        const qreal inset = (AuthChrome::kBrandTile - kLogoSize) / 2.0;
        m_logo.render(&painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    QSvgRenderer m_logo;
};

// The trailing ornament of the header, in the primary colour.
class HeaderDecoration : public QWidget
{
public:
    explicit HeaderDecoration(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kDecorationSize, kDecorationSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color = ThemeScope::of(this).scheme.primary;
        color.setAlphaF(VantleScale::kOpacity72);
        AuthGlyphs::paint(painter, AuthGlyphs::Glyph::radar, QRectF(rect()), color);
    }
};

QLabel *wrappingLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Without this QLabel guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

AuthChrome::AuthChrome(const QString &title,
                       const QString &subtitle,
                       QWidget *content,
                       QWidget *footer,
                       Options options,
                       QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"auth-chrome"_s);
    PageTooltipGate::install();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"auth-scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets centre grow to the viewport's height, which gives the stretches above and below the
    // panel room to centre it. When the column is taller than the viewport, the area scrolls
    // instead.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A filled viewport would cover the background.
    scroll->viewport()->setAutoFillBackground(false);
    auto *background = new TechBackground(scroll, this);
    outer->addWidget(background);

    auto *centre = new QWidget;
    centre->setAutoFillBackground(false);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(kPaddingL, kPaddingL, kPaddingL, kPaddingL);
    centreLayout->addStretch(1);

    m_column = new QWidget;
    m_column->setObjectName(u"auth-panel-content"_s);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(kPaddingXl);

    auto *header = new QWidget(m_column);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(kPaddingS);
    auto *row = new QHBoxLayout;
    row->setSpacing(kPaddingM);
    m_back = new QToolButton(header);
    // The key is copied into objectName only here, so it has to be in the options at construction.
    if (!m_options.backButtonKey.isEmpty())
        m_back->setObjectName(m_options.backButtonKey);
    m_back->setIconSize(QSize(kBackIconSize, kBackIconSize));
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, &AuthChrome::goBack);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    row->addWidget(new BrandTile(header), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    m_brand = wrappingLabel(header, u"auth-brand-name"_s);
    m_brand->setText(kBrandName);
    m_brand->setWordWrap(false);
    m_tagline = wrappingLabel(header, u"auth-brand-tagline"_s);
    m_tagline->setWordWrap(false);
    names->addWidget(m_brand);
    names->addWidget(m_tagline);
    row->addLayout(names, 1);
    row->addWidget(new HeaderDecoration(header), 0, Qt::AlignVCenter);
    headerLayout->addLayout(row);
    headerLayout->addSpacing(kPaddingS);
    m_title = wrappingLabel(header, u"auth-title"_s);
    m_title->setText(title);
    m_subtitle = wrappingLabel(header, u"auth-subtitle"_s);
    m_subtitle->setText(subtitle);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_subtitle);
    // The header must stay the first item: setContent inserts at index 1, directly below it.
    m_columnLayout->addWidget(header);

    m_panel = new TechPanel(m_column, centre);
    m_panel->setObjectName(u"auth-panel"_s);
    m_panel->setPadding(QMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingXl));
    m_panel->setMargin(QMargins(kPaddingS, kPaddingS, kPaddingS, kPaddingXl));
    m_panel->setMaximumBoxWidth(kMaxPanelWidth);
    // The panel takes the width it may have, up to its maximum; the stretches share the rest.
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *across = new QHBoxLayout;
    across->setContentsMargins(0, 0, 0, 0);
    across->addStretch(1);
    // With stretches of 1, 1000 and 1 the panel gets 1000 of 1002 parts of the width, so a narrow
    // window loses almost nothing at the sides. The equal outer stretches keep the panel centred
    // once it has reached its maximum.
    across->addWidget(m_panel, 1000);
    across->addStretch(1);
    centreLayout->addLayout(across);
    centreLayout->addStretch(1);
    scroll->setWidget(centre);
    // QScrollArea::setWidget turns autoFillBackground on, so it has to be switched off again after
    // that call.
    centre->setAutoFillBackground(false);

    // These four come last because they use the column layout with its header, the labels and the
    // back button.
    setContent(content);
    setFooter(footer);
    refreshStyle();
    refreshBack();
}

AuthChrome::~AuthChrome()
{
    // Qt would drop these connections only in ~QObject, after the members of this class are gone.
    // Disconnecting here keeps a late signal from reaching refreshBack in between.
    for (const auto &connection : std::as_const(m_windowConnections))
        disconnect(connection);
}

void AuthChrome::setTitle(const QString &title)
{
    m_title->setText(title);
}

void AuthChrome::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

QString AuthChrome::title() const
{
    return m_title->text();
}

QString AuthChrome::subtitle() const
{
    return m_subtitle->text();
}

void AuthChrome::setContent(QWidget *content)
{
    // Passing the current widget again must not delete it. m_content is a QPointer, so a content
    // destroyed elsewhere reads as null and the delete below does nothing.
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    // Index 1 lies between the header and the footer, whether or not a footer is there. With null
    // the slot stays empty.
    if (content)
        m_columnLayout->insertWidget(1, content);
}

void AuthChrome::setFooter(QWidget *footer)
{
    if (footer == m_footer)
        return;
    delete m_footer;
    m_footer = footer;
    // Appending is enough, since setContent puts its widget in front of the footer.
    if (footer)
        m_columnLayout->addWidget(footer);
}

// ParentChange reaches a widget only when its own parent changes. Show also covers a page whose
// ancestor was placed in a window later. The event is still passed on to QWidget.
bool AuthChrome::event(QEvent *event)
{
    // The navigator, the window chrome and the scopes are only known once the page is placed.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followWindow();
    return QWidget::event(event);
}

void AuthChrome::followWindow()
{
    // followWindow runs on every show, so the earlier connections go first; otherwise refreshBack
    // would be called once more per signal after each show.
    for (const auto &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    if (auto *chrome = DesktopWindowChrome::of(this)) {
        m_windowConnections.append(connect(
            chrome, &DesktopWindowChrome::nativeBackChanged, this, &AuthChrome::refreshBack));
    }
    if (auto *navigator = AppNavigator::of(this)) {
        m_windowConnections.append(
            connect(navigator, &AppNavigator::changed, this, &AuthChrome::refreshBack));
    }
    // Built before it sat below the theme's style sheet, the page keeps the palette it was
    // first polished with until it is polished again, as the theme scope does on a change.
    if (ThemeScope *scope = ThemeScope::scopeOf(this); scope && scope != m_themeScope) {
        // Remembering the scope limits the costly repolish to once per scope, not once per show.
        m_themeScope = scope;
        for (QWidget *widget : findChildren<QWidget *>()) {
            widget->style()->unpolish(widget);
            // parentWidget() is not null here, because findChildren returns descendants of this
            // page.
            widget->setPalette(widget->parentWidget()->palette());
            widget->style()->polish(widget);
        }
        refreshStyle();
    }
    // Outside the scope test, because the navigator or the window chrome may have changed while
    // the theme scope stayed the same.
    refreshBack();
}

// Also run through m_scopes. It sets the tagline and the back label again from the current
// strings, while the title and subtitle keep the caller's text and only get new fonts.
void AuthChrome::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const AppStrings &texts = strings(this);
    m_brand->setFont(theme.textTheme.titleLarge.font(scale));
    m_tagline->setText(texts.neuralWorkspaceLabel());
    m_tagline->setFont(theme.textTheme.labelLarge.withWeight(QFont::Bold).font(scale));
    // Below the theme's style sheet a palette is not inherited, so the colour is a rule.
    m_tagline->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.primary.name(QColor::HexArgb)));
    m_title->setFont(theme.textTheme.headlineMedium.font(scale));
    m_subtitle->setFont(theme.textTheme.bodyMedium.font(scale));
    m_subtitle->setProperty("tone", u"muted"_s);
    m_back->setToolTip(texts.backLabel());
    m_back->setAccessibleName(texts.backLabel());
    // The colours and the pixel ratio go into the icon when it is made, so it has to be made again
    // for a new theme.
    m_back->setIcon(AuthGlyphs::icon(AuthGlyphs::Glyph::back,
                                     kBackIconSize,
                                     theme.scheme.onSurface,
                                     theme.colors.textDisabled,
                                     devicePixelRatioF()));
}

// When the route can be left and the window has a native back button, the page's button is hidden,
// even with alwaysShowBack. When the route cannot be left, alwaysShowBack alone decides. Without a
// navigator canGoBack is false.
void AuthChrome::refreshBack()
{
    const AppNavigator *navigator = AppNavigator::of(this);
    const bool canGoBack = navigator && navigator->canPop();
    const bool shown = canGoBack && DesktopWindowChrome::hasNativeBack(this)
                           ? false
                           : m_options.alwaysShowBack || canGoBack;
    m_back->setVisible(shown);
}

void AuthChrome::goBack()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    // With alwaysShowBack the button can be visible on a route that may not be left; a click then
    // does nothing.
    const std::optional<AppRoute> route = navigator->currentRoute();
    if (route && route->allowsPop())
        navigator->pop();
}
