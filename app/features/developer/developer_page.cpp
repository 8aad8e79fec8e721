/*
 * Lays out the developer hub: a title bar with a documentation button, an introduction and a slot
 * that holds one section at a time. A press on a side tab goes to DeveloperPageState, whose
 * sectionChanged signal schedules a rebuild, and rebuildSection replaces the widget in the slot.
 * The state belongs to the page and not to a section, so the selection and the catalogue outlast
 * each replacement. A language or theme change takes the same route through refreshTexts, but
 * without the delay.
 */
#include "features/developer/developer_page.h"
#include "features/developer/developer_texts.h"

#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/api_keys_page.h"
#include "features/developer/developer_cli_section.h"
#include "features/developer/developer_docs_views.h"
#include "features/developer/developer_models_section.h"
#include "features/developer/developer_page_state.h"
#include "platform/desktop/desktop_section_layout.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 20;
constexpr int kTabIconSize = DesktopSectionTab::kIconSize;

} // namespace

DeveloperPage::DeveloperPage(const AppConfig &config,
                             AuthSessionController &session,
                             ApiKeyService &keys,
                             DeveloperService &developer,
                             AppClock &clock,
                             std::function<void()> openDocs,
                             std::function<void()> login,
                             QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_session(session)
    , m_keys(keys)
    , m_clock(clock)
    , m_openDocs(std::move(openDocs))
    , m_login(std::move(login))
    , m_state(new DeveloperPageState(developer, this))
{
    setObjectName(u"developer-page"_s);
    auto *bar = new PageAppBar;
    m_docsButton = new QToolButton;
    m_docsButton->setObjectName(u"developer-docs-button"_s);
    m_docsButton->setAutoRaise(true);
    m_docsButton->setIconSize(QSize(kIconSize, kIconSize));
    // The opener is optional: calling an empty std::function would throw.
    connect(m_docsButton, &QToolButton::clicked, this, [this] {
        if (m_openDocs)
            m_openDocs();
    });
    bar->addAction(m_docsButton);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_intro = new QLabel;
    m_intro->setObjectName(u"developer-intro"_s);
    m_intro->setWordWrap(true);
    m_intro->setContentsMargins(kPaddingXl, kPaddingS, kPaddingXl, kPaddingM);
    column->addWidget(m_intro);
    m_sectionSlot = new QVBoxLayout;
    m_sectionSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_sectionSlot, 1);
    m_scaffold = new PageScaffold(bar, body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);

    // Connected before the first build, yet that build does not depend on it: refreshTexts below
    // makes the initial section directly.
    connect(m_state, &DeveloperPageState::sectionChanged, this, [this] { scheduleRebuild(); });
    refreshTexts();
}

DeveloperPage::~DeveloperPage() = default;

// Makes a new set of tabs on each call, because the tabs are handed to the section being built and
// go with it. The checked one is fixed at creation from the state, so a selection shows only after
// a rebuild.
QList<QWidget *> DeveloperPage::sectionTabs()
{
    const AppStrings &table = strings(this);
    const DeveloperTexts texts(table);
    using Section = DeveloperPageState::Section;
    // The order here is the order of the tabs; each entry holds the section, its label, the object
    // name and the icon.
    const QList<std::tuple<Section, QString, QString, QString>> tabs{
        {Section::cli, texts.hubTabCli(), u"developer-cli-tab"_s, u"#terminal"_s},
        {Section::apiKeys, texts.keysTitle(), u"developer-api-keys-tab"_s, u"api-key"_s},
        {Section::models, texts.guideAvailableModels(), u"developer-models-tab"_s, u"#models"_s},
    };
    QList<QWidget *> widgets;
    for (const auto &[section, label, name, glyph] : tabs) {
        auto *tab = new DesktopSectionTab(
            label,
            section == m_state->section(),
            [this, section] { m_state->selectSection(section); },
            DeveloperDocsViews::sectionIcon(glyph, this, kTabIconSize));
        tab->setObjectName(name);
        widgets.append(tab);
    }
    return widgets;
}

void DeveloperPage::scheduleRebuild()
{
    // A tab's press starts the switch: the tab goes with the old section, so not from inside
    // its own handler.
    if (m_rebuildScheduled)
        return;
    // Several changes before the timer fires share one rebuild, which reads the section selected
    // by then.
    m_rebuildScheduled = true;
    // A zero timer fires once control is back in the event loop, after the tab's handler has
    // returned. With this as its context it is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change arriving during it can schedule another.
        m_rebuildScheduled = false;
        rebuildSection();
    });
}

void DeveloperPage::rebuildSection()
{
    // Null on the first build. Later the old section is hidden at once, since deleteLater removes
    // it only from the event loop and both would otherwise share the slot until then.
    if (m_section) {
        m_section->hide();
        m_section->deleteLater();
    }
    using Section = DeveloperPageState::Section;
    QWidget *section = nullptr;
    switch (m_state->section()) {
    case Section::apiKeys:
        // The keys page takes the side tabs itself, where the other two sections are wrapped in a
        // DesktopSectionLayout.
        section = new ApiKeysPage(m_session, m_keys, m_clock, m_login, sectionTabs(), this);
        break;
    case Section::models: {
        // Usually requested already by selectSection, in which case this does nothing. It comes
        // before the section is made, so the section's first drawing finds the request under way.
        m_state->ensureModels();
        auto *body = new DeveloperModelsSection(*m_state, this);
        section = new DesktopSectionLayout(u"developer-side-column"_s, sectionTabs(), body, this);
        break;
    }
    case Section::cli: {
        auto *body = new DeveloperCliSection(m_config, this);
        section = new DesktopSectionLayout(u"developer-side-column"_s, sectionTabs(), body, this);
        break;
    }
    }
    m_section = section;
    m_sectionSlot->addWidget(section);
}

void DeveloperPage::refreshTexts()
{
    const DeveloperTexts texts = DeveloperTexts::of(this);
    m_scaffold->appBar()->setTitle(texts.hubTitle());
    m_docsButton->setToolTip(texts.docsIntegrationGuideTitle());
    m_docsButton->setAccessibleName(texts.docsIntegrationGuideTitle());
    m_docsButton->setIcon(DeveloperDocsViews::sectionIcon(u"#book"_s, this, kIconSize));
    m_intro->setText(texts.hubIntro());
    QPalette muted = m_intro->palette();
    // Only the text colour is replaced in a copy of the label's palette; the other roles stay as
    // they were.
    muted.setColor(QPalette::WindowText, ThemeScope::of(this).scheme.onSurfaceVariant);
    m_intro->setPalette(muted);
    // The sections are made with the texts in force; a language or theme change makes the one
    // shown again.
    rebuildSection();
}
