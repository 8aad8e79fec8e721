/*
 * Builds the help centre: a language field, a search line, quick-search and category chips, and
 * lists of videos and articles. The constructor creates the fixed widgets; applyLanguage fills
 * their texts and rebuilds the chips, then showLists rebuilds the videos and ends in showArticles.
 * Language, category and loaded lists are held in m_state, whose changed signal leads back to
 * showLists, while the search text stays in the line edit. The first language is chosen when the
 * page is first shown.
 */
#include "features/developer/support/help_center_page.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "features/developer/support/help_article_page.h"
#include "features/developer/support/help_center_page_state.h"
#include "features/developer/support/help_video_glyphs.h"
#include "features/developer/support/support_body.h"
#include "features/developer/support/support_error.h"
#include "features/developer/support/support_link_card.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_route.h"
#include "platform/scope_follower.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxSearch = 160;
// The position in this list is also the chip's id in the button group. The empty first entry
// stands for all categories, as an empty filter matches any article.
const QStringList kCategories{QString(), u"account"_s, u"plans"_s, u"billing"_s};

QLabel *heading(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = scaledFont(label->font(), 1.2);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

HelpCenterPage::HelpCenterPage(SupportContext support,
                               std::function<void()> onOpenDocumentation,
                               QWidget *parent)
    : QWidget(parent)
    , m_support(std::move(support))
    , m_openDocumentation(std::move(onOpenDocumentation))
{
    setObjectName(u"help-center-page"_s);
    // The service is taken from the member because the parameter has already been moved from. It
    // must not be null here.
    m_state = new HelpCenterPageState(*m_support.service, this);
    m_appBar = new PageAppBar;
    auto *body = new SupportBody;
    QVBoxLayout *column = body->column();

    m_intro = new QLabel;
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);

    auto *actions = new QHBoxLayout;
    m_create = new QPushButton;
    m_create->setObjectName(u"help-contact-support"_s);
    connect(m_create, &QPushButton::clicked, this, [this] {
        runDetached(openTickets(true), u"[help] new ticket"_s);
    });
    m_documentation = new QPushButton;
    m_documentation->setObjectName(u"help-documentation"_s);
    m_documentation->setProperty("variant", u"outlined"_s);
    // The callback may be empty, in which case the click does nothing.
    connect(m_documentation, &QPushButton::clicked, this, [this] {
        if (m_openDocumentation)
            m_openDocumentation();
    });
    m_tickets = new QPushButton;
    m_tickets->setObjectName(u"help-tickets"_s);
    m_tickets->setProperty("variant", u"outlined"_s);
    connect(m_tickets, &QPushButton::clicked, this, [this] {
        runDetached(openTickets(false), u"[help] tickets"_s);
    });
    for (QPushButton *button : {m_create, m_documentation, m_tickets})
        actions->addWidget(button);
    actions->addStretch();
    column->addLayout(actions);

    m_language = new ModalSelectField;
    m_language->setObjectName(u"help-language"_s);
    m_language->setOptionsKey(u"help-language-options"_s);
    m_language->setOptions({ModalSelectOption::of(u"zh"_s, u"\u4e2d\u6587"_s),
                            ModalSelectOption::of(u"en"_s, u"English"_s)});
    m_language->setOnChangedAs<QString>([this](const QString &code) { chooseLanguage(code); });
    column->addWidget(m_language);

    m_searchLabel = new QLabel;
    column->addWidget(m_searchLabel);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(u"help-search"_s);
    m_search->setMaxLength(kMaxSearch);
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                        QLineEdit::LeadingPosition);
    // Typing only filters the articles already loaded, so the videos are left alone and nothing is
    // requested.
    connect(m_search, &QLineEdit::textChanged, this, &HelpCenterPage::showArticles);
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(u"help-search-clear"_s);
    m_clear->setText(u"✕"_s);
    // Clearing changes the text, which filters the articles again through the connection above.
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);

    m_quickRow = new QHBoxLayout;
    column->addLayout(m_quickRow);
    m_categoryRow = new QHBoxLayout;
    column->addLayout(m_categoryRow);
    m_categories = new QButtonGroup(this);
    m_categories->setExclusive(true);
    // Checkable chips act on toggled, so a screen reader's toggle picks the category too.
    connect(m_categories, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // In an exclusive group the chip that loses its check reports a toggle as well; only the
        // newly checked one sets the category.
        if (checked)
            m_state->setCategory(kCategories.value(id));
    });

    m_videosHeading = heading(body);
    column->addWidget(m_videosHeading);
    m_videos = new QVBoxLayout;
    m_videos->setSpacing(SupportBody::kGap / 2);
    column->addLayout(m_videos);
    m_articlesHeading = heading(body);
    column->addWidget(m_articlesHeading);
    m_articles = new QVBoxLayout;
    m_articles->setSpacing(SupportBody::kGap / 2);
    column->addLayout(m_articles);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(m_appBar, body));
    // Connected before any language is chosen, so the first load can already report its results to
    // the lists.
    connect(m_state, &HelpCenterPageState::changed, this, &HelpCenterPage::showLists);
    // The play icons are drawn in a theme colour, so the cards have to be made again when the
    // style changes.
    m_scopes = std::make_unique<ScopeFollower>(this,
                                               ScopeFollower::style([this] { showLists(); }),
                                               ScopeFollower::Options{.onlyOnChange = true});
    // Fills the page from the copy passed in; the language itself is not chosen until the page is
    // shown.
    applyLanguage();
}

// Defined here, where ScopeFollower is a complete type, as destroying a std::unique_ptr to it
// requires.
HelpCenterPage::~HelpCenterPage() = default;

void HelpCenterPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The application's language, read once the page sits in its window.
    if (m_state->languageCode())
        return;
    const AppStrings *strings = AppStringsScope::maybeOf(this);
    // Without application strings in reach the page falls back to English.
    chooseLanguage(strings && strings->isChinese() ? u"zh"_s : u"en"_s);
}

// The copy is replaced before the load, so any rebuild the load sets off already finds the new
// language. applyLanguage comes last, since it also reads the language code from the state.
void HelpCenterPage::chooseLanguage(const QString &languageCode)
{
    m_support.copy = SupportCopy::of(this, languageCode);
    m_state->load(languageCode);
    applyLanguage();
}

// Sets the texts of the lasting widgets in place, but makes the chips anew, because their labels
// and the quick searches depend on the language. The search text and category carry over.
void HelpCenterPage::applyLanguage()
{
    const SupportCopy &copy = m_support.copy;
    m_appBar->setTitle(copy.help());
    m_intro->setText(copy.helpIntro());
    m_create->setText(copy.create());
    m_documentation->setText(copy.documentation());
    m_tickets->setText(copy.tickets());
    m_language->setLabel(copy.helpLanguage());
    // An invalid QVariant leaves the field without a selection until a language is set.
    m_language->setValue(m_state->languageCode() ? QVariant(*m_state->languageCode()) : QVariant());
    m_searchLabel->setText(copy.searchLabel());
    m_search->setPlaceholderText(copy.searchHint());
    m_search->setAccessibleName(copy.searchLabel());
    m_clear->setToolTip(copy.clearSearch());
    m_clear->setAccessibleName(copy.clearSearch());
    m_videosHeading->setText(copy.helpVideos());
    m_articlesHeading->setText(copy.helpArticles());

    SupportBody::clearLayout(m_quickRow);
    const QStringList quick = copy.quickSearches();
    for (int i = 0; i < quick.size(); ++i) {
        auto *chip = new QPushButton(quick[i]);
        chip->setObjectName(u"help-quick-search-"_s + QString::number(i));
        chip->setProperty("variant", u"outlined"_s);
        // The chip holds its own copy of the text, since the list ends with this method. Resetting
        // the category first lets the quick search cover all articles.
        connect(chip, &QPushButton::clicked, this, [this, text = quick[i]] {
            m_state->setCategory(QString());
            m_search->setText(text);
        });
        m_quickRow->addWidget(chip);
    }
    m_quickRow->addStretch();

    SupportBody::clearLayout(m_categoryRow);
    // The new chips reuse the ids from 0 up, so the old ones leave the group first; a lookup by id
    // could otherwise find a chip that is no longer in the row.
    for (QAbstractButton *old : m_categories->buttons())
        m_categories->removeButton(old);
    for (int i = 0; i < kCategories.size(); ++i) {
        const QString &value = kCategories[i];
        auto *chip = new QPushButton(value.isEmpty() ? copy.allCategories() : copy.category(value));
        chip->setObjectName(u"help-category-"_s + (value.isEmpty() ? u"all"_s : value));
        chip->setProperty("variant", u"outlined"_s);
        chip->setCheckable(true);
        // Checked before it joins the group, so restoring the current category is not reported as
        // a choice by the user.
        chip->setChecked(value == m_state->category());
        m_categories->addButton(chip, i);
        m_categoryRow->addWidget(chip);
    }
    m_categoryRow->addStretch();
    showLists();
}

// Rebuilds both lists from the state. It runs on each changed signal, after a language change and
// on a style change, so it must work in any loading state.
void HelpCenterPage::showLists()
{
    const SupportCopy &copy = m_support.copy;
    m_language->setValue(m_state->languageCode() ? QVariant(*m_state->languageCode()) : QVariant());
    const int selected = int(kCategories.indexOf(m_state->category()));
    // Carries over a category set elsewhere, such as the reset by a quick search. The exclusive
    // group unchecks the previous chip by itself.
    if (QAbstractButton *chip = m_categories->button(selected); chip && !chip->isChecked())
        chip->setChecked(true);

    SupportBody::clearLayout(m_videos);
    const auto &guides = m_state->guides();
    // The order matters: the failed flag is looked at only once loading has ended, and the items
    // only if it did not fail.
    if (!guides.loaded) {
        m_videos->addWidget(SupportBody::linearProgress(u"help-videos-progress"_s));
    } else if (guides.failed) {
        m_videos->addWidget(new SupportError(u"help-videos-error"_s, copy, [this] {
            runDetached(m_state->loadGuides(), u"[help] guides"_s);
        }));
    } else {
        for (const HelpGuide &guide : guides.items) {
            auto *card =
                new SupportLinkCard(u"help-video-"_s + guide.id, guide.title, guide.summary);
            card->setLeadingIcon(HelpVideoGlyphs::play(ThemeScope::of(this).scheme.primary));
            // The guide is captured by value, as the state's list may be replaced while the card
            // is still there. The language is read at the click.
            connect(card, &SupportLinkCard::clicked, this, [this, guide] {
                const QString language = m_state->languageCode().value_or(u"en"_s);
                runDetached(openHelpVideo(this, m_support, guide, language), u"[help] video"_s);
            });
            m_videos->addWidget(card);
        }
    }
    showArticles();
}

// Also called directly as the search text changes, so it clears and rebuilds only the article part
// of the page.
void HelpCenterPage::showArticles()
{
    const SupportCopy &copy = m_support.copy;
    SupportBody::clearLayout(m_articles);
    const auto &articles = m_state->articles();
    if (!articles.loaded) {
        m_articles->addWidget(SupportBody::linearProgress(u"help-articles-progress"_s));
        return;
    }
    if (articles.failed) {
        m_articles->addWidget(new SupportError(u"help-articles-error"_s, copy, [this] {
            runDetached(m_state->loadArticles(), u"[help] articles"_s);
        }));
        return;
    }
    int shown = 0;
    for (const HelpArticle &article : articles.items) {
        // Both filters apply together: the article must be in the chosen category and hold every
        // searched word.
        if (!article.matches(m_search->text(), m_state->category()))
            continue;
        ++shown;
        auto *card =
            new SupportLinkCard(u"help-article-"_s + article.slug, article.title, article.summary);
        connect(card, &SupportLinkCard::clicked, this, [this, article] {
            // The article page keeps this callback and might outlive the help centre, so it goes
            // through a QPointer, which turns null when this page is destroyed.
            const QPointer<HelpCenterPage> self(this);
            auto *page = new HelpArticlePage(article, m_support.copy, [self] {
                if (self)
                    runDetached(self->openTickets(true), u"[help] new ticket"_s);
            });
            // The new page has no parent, so without a navigator to push it to nothing would own
            // it and it is deleted here.
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->push(AppRoute::page(page, u"help-article"_s));
            else
                delete page;
        });
        m_articles->addWidget(card);
    }
    // Reached only after a successful load, so this text means that nothing matched or the list is
    // empty, not that loading is still under way.
    if (shown == 0) {
        auto *empty = new QLabel(copy.noMatchingArticles());
        empty->setObjectName(u"help-articles-empty"_s);
        empty->setWordWrap(true);
        m_articles->addWidget(empty);
    }
}

// Opens the form for a new ticket when create is true, else the list of tickets, and finishes when
// the opened task does. Callers run it detached.
QCoro::Task<> HelpCenterPage::openTickets(bool create)
{
    // A copy kept in the coroutine's frame, so a language change or the end of this page while the
    // task is suspended does not alter the context it was given.
    const SupportContext support = m_support;
    QCoro::Task<AppNavigator::Result> shown =
        create ? openNewSupportTicket(this, support) : openSupportTickets(this, support);
    co_await std::move(shown);
}
