/*
 * Builds both forms of a row once, in the constructor, and lets setContent choose which one is
 * visible. The click handlers read their callbacks from m_content at the moment of the click, so a
 * row can be given another episode without reconnecting a button. Each setContent call replaces
 * the whole content first and then derives visibility, texts and enabled states from it.
 */
#include "features/studio/tavvi/tavvi_episode_card.h"

#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/elided_lines.h"
#include "platform/controls/lucide_glyphs.h"
#include "platform/controls/outlined_card.h"
#include "platform/controls/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kScriptLines = 5;
// The stages an episode card opens directly.
constexpr int kStages[] = {0, 2, 3, 4};

// Plain text keeps a title or script that contains markup from being drawn as rich text.
QLabel *line(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *outlined(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setProperty("variant", u"outlined"_s);
    return button;
}

} // namespace

TavviEpisodeCard::TavviEpisodeCard(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    m_save = outlined(this);
    m_save->setObjectName(u"tavvi-save-episodes"_s);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so the handler checks it even though setContent
        // disables the button.
        if (m_content.save)
            m_content.save();
    });
    column->addWidget(m_save, 0, Qt::AlignLeft);

    auto *card = new OutlinedCard(u"tavvi-episode-card"_s, 16, 8, this);
    m_card = card;
    m_name = line(card);
    m_figures = line(card);
    auto *topRow = new QWidget(card);
    auto *topLayout = new QHBoxLayout(topRow);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_name, 1);
    topLayout->addWidget(m_figures);
    card->column()->addWidget(topRow);
    m_progress = line(card);
    card->column()->addWidget(m_progress);
    m_script = line(card);
    m_script->setWordWrap(true);
    card->column()->addWidget(m_script);
    auto *buttons = new QWidget(card);
    auto *wrap = new WrapLayout(8, buttons);
    for (int i = 0; i < 5; ++i) {
        QPushButton *button = outlined(buttons);
        // Button 0 passes no stage and button i passes kStages[i - 1], so button 1 opens stage 0
        // and button 4 opens stage 4.
        const std::optional<int> stage =
            i == 0 ? std::nullopt : std::optional<int>(kStages[std::size_t(i - 1)]);
        connect(button, &QPushButton::clicked, this, [this, stage] {
            if (m_content.open)
                m_content.open(stage);
        });
        wrap->addWidget(button);
        m_buttons.append(button);
    }
    card->column()->addWidget(buttons);
    column->addWidget(card);
}

void TavviEpisodeCard::setContent(Content content)
{
    m_content = std::move(content);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_save->setVisible(m_content.saveRow);
    m_card->setVisible(!m_content.saveRow);
    m_save->setText(m_content.saveLabel);
    m_save->setEnabled(bool(m_content.save));
    // On a save row the hidden card keeps its earlier texts; the next episode content overwrites
    // them.
    if (m_content.saveRow)
        return;
    m_name->setText(m_content.name);
    m_name->setFont(theme.textTheme.titleSmall.font());
    m_figures->setText(m_content.figures);
    m_progress->setText(m_content.progress);
    // The script is cut for the width the row has now, so the cut follows a resize only when
    // setContent runs again. Rows narrower than 154 are cut as if 120 were available.
    const int width = qMax(120, this->width() - 34);
    m_script->setText(elidedLines(m_content.script, m_script->font(), width, kScriptLines));
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton *button = m_buttons.at(i);
        // value() gives an empty string past the end, so a short stageLabels list leaves blank
        // buttons.
        QString label = i == 0 ? m_content.openLabel : m_content.stageLabels.value(i - 1);
        // "&" is shown, not taken as a mnemonic.
        button->setText(label.replace(u'&', u"&&"_s));
        // replace() changed label in place, so the accessible name is read from the content again,
        // with its single "&".
        button->setAccessibleName(i == 0 ? m_content.openLabel
                                         : m_content.stageLabels.value(i - 1));
        button->setEnabled(bool(m_content.open));
    }
    m_buttons.constFirst()->setIcon(LucideGlyphs::icon(
        LucideGlyphs::kOpenSource, 16, theme.scheme.primary, devicePixelRatioF()));
}
