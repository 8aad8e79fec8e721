#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_parts.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/json.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/outlined_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEpisodeTitleLimit = 120;

} // namespace

QWidget *TavviWorkspacePage::scriptStageCard(int index, const QString &key, const QString &label)
{
    const TavviStrings texts = TavviStrings::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    const TavviWorkspaceNavigation &navigation = m_state->navigation();
    if (index != 0)
        return tavviSectionCard(key, label, theme);

    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (!m_state->episodes().empty() && m_state->draft().contains("episodes")) {
        auto *title =
            new CountedTextField(CountedTextField::Counting::utf16Units, kEpisodeTitleLimit, 1, 1);
        title->setObjectName(u"episode-title:"_s + QString::number(navigation.revision) + u':' +
                             QString::number(m_state->episodeNumber()));
        title->setLabel(texts.deckEpisodeTitle());
        for (const Json &episode : m_state->episodes()) {
            if (JsonRead::integer(episode, "number") == m_state->episodeNumber())
                title->setText(JsonRead::string(episode, "title"));
        }
        title->setEnabled(!m_state->blocked());
        connect(title, &CountedTextField::textChanged, this, [this, title] {
            m_state->writeEpisodeTitle(title->text());
        });
        rows->addWidget(title);
        QLabel *shared = tavviPlainLabel();
        shared->setText(texts.deckShared());
        shared->setFont(theme.textTheme.bodySmall.font());
        rows->addWidget(shared);
        rows->addSpacing(12);
    }
    auto *card = tavviSectionCard(key, label, theme);
    auto *edit = new QPushButton(texts.frameEditScript());
    edit->setObjectName(u"tavvi-script-open-editor"_s);
    edit->setProperty("variant", u"outlined"_s);
    connect(edit, &QPushButton::clicked, this, [this] { m_state->setScriptEditorOpen(true); });
    card->column()->addWidget(edit, 0, Qt::AlignLeft);
    rows->addWidget(card);
    return column;
}
