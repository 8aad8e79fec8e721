/*
 * Shows the marketplace's line and three number tiles under a painted band. The tiles start with
 * empty values; setCounts() fills them from countsOf() and reads the texts again. The positions 0,
 * 1 and 2 stand for catalogue, running and managed in countsOf(), m_values and m_labels alike, so
 * a change of order has to be made in all of them.
 */
#include "features/marketplace/page/marketplace_hero.h"

#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/controls/outlined_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The decorative band behind the hero's line: diagonal strokes over a soft gradient.
class HeroBackdrop : public QWidget
{
public:
    HeroBackdrop()
    {
        setObjectName(MarketplacePageKeys::kHeroArtwork);
        setFixedHeight(56);
    }

protected:
    // The colours are read on each paint, so a repaint is enough to show a changed theme.
    void paintEvent(QPaintEvent *) override
    {
        const VantleColorScheme &scheme = ThemeScope::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, scheme.surfaceContainerHigh);
        gradient.setColorAt(1, scheme.surfaceContainerLow);
        painter.fillRect(rect(), gradient);
        QColor stroke = scheme.outlineVariant;
        painter.setPen(QPen(stroke, 1));
        // Strokes rise at 45 degrees with their feet 18 apart. The first foot lies one height left
        // of the band so that the left corner is covered too: at height 56 the first stroke runs
        // from (-56, 56) to (0, 0), the next from (-38, 56) to (18, 0).
        for (int x = -height(); x < width(); x += 18)
            painter.drawLine(QPointF(x, height()), QPointF(x + height(), 0));
    }
};

} // namespace

MarketplaceHero::MarketplaceHero(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"marketplace-hero"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new OutlinedCard(u"marketplace-hero-card"_s, kPaddingL, kPaddingM);
    outer->addWidget(card);
    card->column()->addWidget(new HeroBackdrop);
    m_text = new QLabel;
    m_text->setObjectName(u"marketplace-hero-text"_s);
    m_text->setWordWrap(true);
    card->column()->addWidget(m_text);
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(kPaddingM);
    const QFont valueFont = [this] {
        QFont font = ThemeScope::of(parentWidget()).textTheme.headlineSmall.font();
        font.setBold(true);
        return font;
    }();
    // The index becomes part of the tile's object name, while the value and label names repeat in
    // all three tiles. Equal stretch shares the row's width evenly.
    for (int i = 0; i < 3; ++i) {
        auto *tile = new OutlinedCard(u"marketplace-metric-%1"_s.arg(i), kPaddingM, kPaddingXs);
        m_values[i] = new QLabel;
        m_values[i]->setObjectName(u"marketplace-metric-value"_s);
        m_values[i]->setFont(valueFont);
        m_labels[i] = new QLabel;
        m_labels[i]->setObjectName(u"marketplace-metric-label"_s);
        m_labels[i]->setProperty("tone", u"muted"_s);
        tile->column()->addWidget(m_values[i]);
        tile->column()->addWidget(m_labels[i]);
        metrics->addWidget(tile, 1);
    }
    card->column()->addLayout(metrics);
    refreshTexts();
}

// Desktop apps add to the first number alone. Ten apps, three running and four managed, with two
// desktop apps, give {12, 3, 4}; one app may count as both running and managed.
std::array<qsizetype, 3> MarketplaceHero::countsOf(const QList<MarketplaceApp> &apps,
                                                   qsizetype desktopAppCount)
{
    qsizetype running = 0;
    qsizetype managed = 0;
    for (const MarketplaceApp &app : apps) {
        running += app.isRunning();
        // The or makes a single 0 or 1, so an app that meets both conditions is still counted
        // once.
        managed += app.kind == MarketplaceAppKind::sharedApp || app.privateApp.has_value();
    }
    return {apps.size() + desktopAppCount, running, managed};
}

// Needs the full list, since the numbers are worked out anew from what is passed in and nothing is
// added up between calls.
void MarketplaceHero::setCounts(const QList<MarketplaceApp> &apps, qsizetype desktopAppCount)
{
    const std::array<qsizetype, 3> counts = countsOf(apps, desktopAppCount);
    for (int i = 0; i < 3; ++i)
        m_values[i]->setText(QString::number(counts[i]));
    refreshTexts();
}

void MarketplaceHero::refreshTexts()
{
    // The constructor allows a null parent, and then the widget itself is the starting point for
    // the lookup.
    const MarketplaceTexts texts = MarketplaceTexts::of(parentWidget() ? parentWidget() : this);
    m_text->setText(texts.pageHero());
    m_labels[0]->setText(texts.metricCatalog());
    m_labels[1]->setText(texts.metricRunning());
    m_labels[2]->setText(texts.metricManaged());
}
