/*
 * Shows the integration guide as three stacked panes: progress, retry, and the content with its
 * model buttons, tab chips and snippet. Choices go round through the state: a click calls it, it
 * emits changed, and refresh() redraws from what it holds. refresh() rebuilds the model buttons
 * only for new data or new texts and otherwise updates marks and text in place. refreshTexts() and
 * refreshStyle() apply the strings and the theme. buildContent() must have run before any of
 * these, since they use its widgets unchecked.
 */
#include "features/developer/developer_docs_integration_guide.h"
#include "features/developer/developer_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings.h"
#include "core/theme/scaled_font.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_docs_integration_guide_state.h"
#include "features/developer/developer_docs_views.h"
#include "features/developer/guide/developer_docs_snippet_set.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/app_toast.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kIconSize = 18;
constexpr int kLineHeightPercent = 135;

QFont monospaceFont(const QWidget *widget)
{
    return sizedLike(QFontDatabase::systemFont(QFontDatabase::FixedFont),
                     ThemeScope::of(widget).textTheme.bodyMedium.font());
}

QLabel *transparentLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    // The labels lie on a model button, and mouse events pass through them to it, so the whole
    // face answers as one button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

DeveloperDocsIntegrationGuide::DeveloperDocsIntegrationGuide(const QUrl &apiBase,
                                                             DeveloperDocsGuideService &service,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_apiBase(apiBase)
    , m_state(new DeveloperDocsIntegrationGuideState(service, this))
{
    setObjectName(u"developer-docs-guide"_s);
    m_stack = new QStackedLayout(this);
    m_progress = DeveloperDocsViews::progressPane(u"developer-docs-guide-progress"_s);
    m_stack->addWidget(m_progress);

    m_retryPane = new QWidget;
    m_retryPane->setObjectName(u"developer-docs-guide-error"_s);
    auto *retryLayout = new QVBoxLayout(m_retryPane);
    m_retry = new QPushButton;
    m_retry->setObjectName(u"developer-docs-guide-retry"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(reload(), u"[developer] guide retry"_s);
    });
    retryLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    m_stack->addWidget(m_retryPane);

    buildContent();
    m_stack->addWidget(m_content);

    // Connected before the first load, because the state's reload() emits changed before its first
    // await. Texts and styles are also set by then, so the pane that shows is complete.
    connect(m_state, &DeveloperDocsIntegrationGuideState::changed, this, [this] { refresh(); });
    refreshTexts();
    refreshStyle();
    runDetached(reload(), u"[developer] guide load"_s);
}

DeveloperDocsIntegrationGuide::~DeveloperDocsIntegrationGuide() = default;

// The ids tie the parts together: the state stores one as the current tab, each chip carries one
// in its object name, and forTab() picks the example by it. The chips appear in the order of this
// list.
const QList<std::pair<QString, QString>> &DeveloperDocsIntegrationGuide::tabs()
{
    static const QList<std::pair<QString, QString>> kTabs{
        {u"curl"_s, u"cURL"_s},
        {u"python"_s, u"Python"_s},
        {u"node"_s, u"Node"_s},
        {u"qoder"_s, u"Qoder"_s},
        {u"trae"_s, u"Trae"_s},
        {u"codeBuddy"_s, u"CodeBuddy"_s},
    };
    return kTabs;
}

QString DeveloperDocsIntegrationGuide::modelSubtitle(const AppStrings &strings,
                                                     const DeveloperDocsGuideModel &model)
{
    const DeveloperTexts texts(strings);
    QString type;
    if (model.type == u"image")
        type = texts.guideImageModel();
    else if (model.type == u"video")
        type = texts.guideVideoModel();
    else
        type = strings.planModelTypeLabel(model.type);
    QString subtitle = model.provider + u" \u2022 "_s + type;
    // A maxTokens of 8192 adds " • 8192 tokens", without digit grouping; 0 or a negative figure
    // adds nothing, not even the separator.
    if (model.maxTokens >= 1)
        subtitle += u" \u2022 "_s + QString::number(model.maxTokens) + u" tokens"_s;
    return subtitle;
}

bool DeveloperDocsIntegrationGuide::isSideBySide() const
{
    return m_split->direction() == QBoxLayout::LeftToRight;
}

QString DeveloperDocsIntegrationGuide::shownSnippet() const
{
    return m_snippet->toPlainText();
}

QCoro::Task<> DeveloperDocsIntegrationGuide::reload()
{
    return m_state->reload();
}

void DeveloperDocsIntegrationGuide::copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    if (isVisible())
        AppToast::show(this, DeveloperTexts::of(this).guideCopied(), AppToastTone::success);
}

void DeveloperDocsIntegrationGuide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followWidth();
}

// Needs the split and the selector, so buildContent() calls it at its end, and each resize calls
// it again. At 900 px the selector is fixed to 280 px and the examples take the rest; at 899 px
// the two stack.
void DeveloperDocsIntegrationGuide::followWidth()
{
    const bool wide = width() >= kSideBySideWidth;
    m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_selector->setFixedWidth(kSelectorWidth);
    } else {
        // setFixedWidth() sets both the minimum and the maximum, so both limits must be lifted, or
        // the stacked selector would stay 280 px wide.
        m_selector->setMinimumWidth(0);
        m_selector->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void DeveloperDocsIntegrationGuide::buildContent()
{
    m_content = new QWidget;
    m_content->setObjectName(u"developer-docs-guide-content"_s);
    m_split = new QBoxLayout(QBoxLayout::TopToBottom, m_content);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(kSplitGap);

    m_selector = new OutlinedCard(u"developer-docs-guide-models"_s, kPaddingL, kPaddingS);
    m_selectorTitle = new QLabel;
    m_selector->column()->addWidget(m_selectorTitle);
    m_modelColumn = new QVBoxLayout;
    m_modelColumn->setSpacing(kPaddingS);
    m_selector->column()->addLayout(m_modelColumn);
    m_noModels = new QLabel;
    m_noModels->setObjectName(u"developer-docs-guide-no-models"_s);
    m_selector->column()->addWidget(m_noModels);
    m_selector->column()->addStretch();
    m_split->addWidget(m_selector, 0, Qt::AlignTop);

    m_examples = new OutlinedCard(u"developer-docs-guide-examples"_s, kPaddingL, kPaddingM);
    QVBoxLayout *column = m_examples->column();
    m_exampleTitle = new QLabel;
    column->addWidget(m_exampleTitle);
    m_keyBox = new QLabel;
    m_keyBox->setObjectName(u"developer-docs-guide-key"_s);
    // Plain text is set outright, since a label's automatic mode could read a key or a model name
    // as markup.
    m_keyBox->setTextFormat(Qt::PlainText);
    m_keyBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_keyBox);
    m_modelTitle = new QLabel;
    m_modelTitle->setObjectName(u"developer-docs-guide-model-title"_s);
    m_modelTitle->setTextFormat(Qt::PlainText);
    column->addWidget(m_modelTitle);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(kPaddingS);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    for (const auto &[id, label] : tabs()) {
        auto *chip = new QPushButton(label);
        chip->setObjectName(u"developer-docs-guide-tab-"_s + id);
        chip->setCheckable(true);
        chip->setProperty("variant", u"outlined"_s);
        chip->setProperty("guideChip", true);
        m_chips->addButton(chip);
        connect(chip, &QPushButton::toggled, this, [this, tabId = id](bool on) {
            // A switch toggles two chips, one off and one on; only the one turned on may choose
            // the tab.
            if (on)
                m_state->selectTab(tabId);
        });
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);

    auto *card = new QWidget;
    card->setObjectName(u"developer-docs-guide-snippet-card"_s);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingM);
    cardLayout->setSpacing(kPaddingXs);
    m_copy = new QToolButton;
    m_copy->setObjectName(u"developer-docs-guide-copy"_s);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(kIconSize, kIconSize));
    connect(m_copy, &QToolButton::clicked, this, [this] { copy(shownSnippet()); });
    cardLayout->addWidget(m_copy, 0, Qt::AlignRight);
    m_snippet = new QTextEdit;
    m_snippet->setObjectName(u"developer-docs-guide-snippet"_s);
    m_snippet->setReadOnly(true);
    m_snippet->setAcceptRichText(false);
    m_snippet->setLineWrapMode(QTextEdit::NoWrap);
    // refresh() sets the height to fit all the lines, so no vertical bar is needed; long lines
    // scroll sideways instead of wrapping.
    m_snippet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_snippet->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_snippet->setFrameShape(QFrame::NoFrame);
    m_snippet->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // As tall as its lines: the card must not grow with the panel.
    m_snippet->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cardLayout->addWidget(m_snippet);
    column->addWidget(card);
    column->addStretch();
    m_split->addWidget(m_examples, 1, Qt::AlignTop);
    followWidth();
}

// Makes one button per model in the order of the data, because refresh() pairs button i with model
// i. Picking a model does not raise the state's revision, so a click does not lead here and no
// button is deleted inside its own signal.
void DeveloperDocsIntegrationGuide::rebuildModels()
{
    // Deleting a button also takes it out of m_modelColumn and deletes its layout and labels, so
    // nothing else has to be cleared.
    qDeleteAll(m_modelButtons);
    m_modelButtons.clear();
    const std::optional<DeveloperDocsGuideData> &data = m_state->data();
    const QList<DeveloperDocsGuideModel> models =
        data ? data->models : QList<DeveloperDocsGuideModel>();
    const AppStrings &table = strings(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    for (qsizetype i = 0; i < models.size(); ++i) {
        const DeveloperDocsGuideModel &model = models.at(i);
        auto *button = new QPushButton;
        button->setObjectName(u"developer-docs-guide-model-%1"_s.arg(i));
        button->setProperty("variant", u"outlined"_s);
        auto *lines = new QVBoxLayout(button);
        lines->setContentsMargins(kPaddingM, kPaddingS, kPaddingM, kPaddingS);
        lines->setSpacing(2);
        QLabel *name = transparentLabel(u"developer-docs-guide-model-name"_s);
        name->setTextFormat(Qt::PlainText);
        QFont bold = theme.textTheme.titleSmall.font();
        bold.setBold(true);
        name->setFont(bold);
        // Identifiers do not wrap: a long one ends in an ellipsis, the tooltip has it whole.
        name->setText(QFontMetrics(bold).elidedText(
            model.displayName, Qt::ElideRight, kSelectorWidth - 2 * kPaddingL - 2 * kPaddingM));
        QLabel *subtitle = transparentLabel(u"developer-docs-guide-model-subtitle"_s);
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        subtitle->setText(modelSubtitle(table, model));
        subtitle->setFont(theme.textTheme.bodySmall.font());
        lines->addWidget(name);
        lines->addWidget(subtitle);
        button->setAccessibleName(model.displayName);
        button->setAccessibleDescription(subtitle->text());
        button->setToolTip(model.name);
        // Captures a copy of the model, since the reference points into a list that ends with this
        // method.
        connect(
            button, &QPushButton::clicked, this, [this, model] { m_state->selectModel(model); });
        m_modelColumn->addWidget(button);
        m_modelButtons.append(button);
    }
}

void DeveloperDocsIntegrationGuide::refresh()
{
    const std::optional<DeveloperDocsGuideData> &data = m_state->data();
    if (!data) {
        // With neither a load running nor a failure, the progress shows. A retry shows it too,
        // because loading is tested before the failure. Data already loaded skips this branch, so
        // it stays on screen during a reload until the state replaces or drops it.
        m_stack->setCurrentWidget(m_state->isLoading() || !m_state->hasFailed() ? m_progress
                                                                                : m_retryPane);
        return;
    }
    // The revision catches new data of the same length, the count catches buttons that do not
    // match the list. After this block button i belongs to model i, which the loop below relies
    // on.
    if (m_shownRevision != m_state->revision() || m_modelButtons.size() != data->models.size()) {
        m_shownRevision = m_state->revision();
        rebuildModels();
        // Must come before the height is measured below, which depends on the snippet's font; it
        // also colours the labels of the new buttons.
        refreshStyle();
    }
    m_noModels->setVisible(data->models.isEmpty());
    const std::optional<DeveloperDocsGuideModel> selected = m_state->selected();
    for (qsizetype i = 0; i < m_modelButtons.size(); ++i) {
        // If equal models stand at 1 and 3, indexOf() gives 1, so only the first of them is
        // marked.
        const bool chosen = selected && data->models.at(i).name == selected->name &&
                            data->models.indexOf(*selected) == i;
        m_modelButtons.at(i)->setProperty("guideSelected", chosen);
        // The style evaluates property selectors when it polishes a widget, so a changed
        // guideSelected shows only after polishing again.
        m_modelButtons.at(i)->style()->unpolish(m_modelButtons.at(i));
        m_modelButtons.at(i)->style()->polish(m_modelButtons.at(i));
    }
    m_keyBox->setText(data->maskedKey);
    m_modelTitle->setVisible(selected.has_value());
    m_modelTitle->setText(selected ? selected->name : QString());
    // Brings the chips in line with the state. setChecked() reaches selectTab() through the
    // toggled signal, which returns at once because that tab is already current, so refresh() does
    // not recurse.
    for (QAbstractButton *chip : m_chips->buttons()) {
        if (chip->objectName() == u"developer-docs-guide-tab-"_s + m_state->tab() &&
            !chip->isChecked())
            chip->setChecked(true);
    }
    const DeveloperDocsSnippetSet snippets = buildDeveloperDocsSnippets(
        data->maskedKey, trimTrailingSlash(m_apiBase.toString()), selected);
    const QString text = snippets.forTab(m_state->tab());
    // setPlainText() drops the reader's selection, so unchanged text is left alone. The line
    // height belongs to the text blocks, not the widget, and must be merged into each new text.
    if (m_snippet->toPlainText() != text) {
        m_snippet->setPlainText(text);
        QTextCursor cursor(m_snippet->document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(format);
    }
    // Room for the horizontal bar is kept even while it is hidden, so it does not cover the last
    // line when it appears. A document 120.4 px high, with no frame and a 14 px bar, gives 121 + 0
    // + 14 = 135 px.
    const int bar = m_snippet->horizontalScrollBar()->sizeHint().height();
    m_snippet->setFixedHeight(qCeil(m_snippet->document()->size().height()) +
                              2 * m_snippet->frameWidth() + bar);
    m_stack->setCurrentWidget(m_content);
}

void DeveloperDocsIntegrationGuide::refreshTexts()
{
    const DeveloperTexts texts = DeveloperTexts::of(this);
    m_retry->setText(strings(this).retryLabel());
    m_selectorTitle->setText(texts.guideAvailableModels());
    m_noModels->setText(texts.guideNoModels());
    m_exampleTitle->setText(texts.guideApiKeyExample());
    m_copy->setToolTip(texts.guideCopy());
    m_copy->setAccessibleName(texts.guideCopy());
    // The model subtitles carry translated words, so the shown revision is forgotten to make
    // refresh() build the buttons again.
    m_shownRevision = 0;
    refresh();
}

void DeveloperDocsIntegrationGuide::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_retry->setIcon(DeveloperDocsViews::sectionIcon(u"#refresh"_s, this, kIconSize));
    m_copy->setIcon(DeveloperDocsViews::sectionIcon(u"#copy"_s, this, kIconSize));
    m_selectorTitle->setFont(theme.textTheme.titleMedium.font());
    m_exampleTitle->setFont(theme.textTheme.titleMedium.font());
    m_modelTitle->setFont(theme.textTheme.titleSmall.font());
    const QFont mono = monospaceFont(this);
    m_keyBox->setFont(mono);
    m_snippet->setFont(mono);
    const VantleColorScheme &scheme = theme.scheme;
    // The arg() with three strings fills %1 to %3 in one pass; each later arg() takes the lowest
    // marker left, so radius, vertical and horizontal padding must stay in this order.
    m_keyBox->setStyleSheet(u"QLabel { background: %1; color: %2; border: 1px solid %3;"
                            " border-radius: %4px; padding: %5px %6px; }"_s
                                .arg(scheme.surfaceContainerHigh.name(),
                                     scheme.onSurface.name(),
                                     scheme.outlineVariant.name())
                                .arg(kRadiusM)
                                .arg(kPaddingXs)
                                .arg(kPaddingS));
    // The card and its text share one fill, so the example reads as one block.
    m_content->findChild<QWidget *>(u"developer-docs-guide-snippet-card"_s)
        ->setStyleSheet(
            u"#developer-docs-guide-snippet-card { background: %1; border-radius: %2px; }"
            " QTextEdit { background: %1; color: %3; border: none; padding: 0; }"_s
                .arg(scheme.surfaceContainerHigh.name())
                .arg(kRadiusM)
                .arg(scheme.onSurface.name()));
    // Set on the content, so one sheet reaches the model buttons and the chips alike. Model
    // buttons match through guideSelected, which refresh() sets, and chips through their own
    // checked state.
    const QString selectedRule =
        u"QPushButton[guideSelected=\"true\"] { border: 1px solid %1; background: %2; }"
        " QPushButton[guideChip=\"true\"]:checked { border: 1px solid %1; background: %2; color: %3; }"_s
            .arg(scheme.primary.name(),
                 scheme.primaryContainer.name(),
                 scheme.onPrimaryContainer.name());
    m_content->setStyleSheet(selectedRule);
    for (QPushButton *button : std::as_const(m_modelButtons)) {
        const QList<QLabel *> labels = button->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            // The labels are widgets of their own and do not take the button's text colour, so
            // each gets a palette. The object names given in rebuildModels() tell the subtitle
            // from the name.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText,
                             label->objectName().endsWith(u"subtitle") ? scheme.onSurfaceVariant
                                                                       : scheme.onSurface);
            label->setPalette(palette);
        }
    }
}
