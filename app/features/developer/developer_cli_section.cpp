/*
 * Lays out a scrolling page of numbered steps for a command-line tool and keeps its last part in
 * line with the chosen tool. The constructor builds steps 1 and 2 once; from step 3 on, the steps
 * sit in a slot of their own. Turning a segment button on calls selectTool, which stores the tool,
 * swaps the old block for a new one from buildInstructions and fades it in unless motion is
 * reduced. buildInstructions reads m_tool, so the tool must be stored first. The helpers return
 * widgets without a parent, for the layouts to take over.
 */
#include "features/developer/developer_cli_section.h"
#include "features/developer/developer_texts.h"

#include "core/strings/app_strings.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"
#include "features/developer/developer_copyable_command.h"
#include "features/developer/developer_docs_views.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/desktop_divider.h"
#include "platform/reduced_motion.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// Also sets the indent of commands and notes: badge width plus the heading's spacing puts them
// under the step's text, not under its number.
constexpr int kBadgeSize = 24;
constexpr int kIconSize = 16;
constexpr int kContentMaxWidth = 880;

// Colours taken from fixed primitives instead of the scheme, so the panel keeps its dark look in
// whatever scheme the page has.
struct TerminalStyle
{
    QColor fill = QColor::fromRgba(VantlePrimitive::kNeutral900);
    QColor label = QColor::fromRgba(VantlePrimitive::kNeutral400);
};

// The colour is read once, when the label is made; a later change of theme needs a new label.
QLabel *mutedLabel(const QString &text, const VantleAppTheme &theme)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    label->setPalette(muted);
    return label;
}

QWidget *
stepHeading(int step, const QString &title, const QString &line, const VantleAppTheme &theme)
{
    auto *heading = new QWidget;
    heading->setObjectName(u"developer-cli-step-%1"_s.arg(step));
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPaddingM);
    auto *badge = new QLabel(QString::number(step));
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    badge->setAlignment(Qt::AlignCenter);
    // Half the badge's size as radius turns the square into a circle: 24 / 2 = 12.
    badge->setStyleSheet(u"background: %1; color: %2; border-radius: %3px;"_s
                             .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name())
                             .arg(kBadgeSize / 2));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(u"developer-cli-step-title"_s);
    titleLabel->setFont(theme.textTheme.titleSmall.font());
    texts->addWidget(titleLabel);
    texts->addWidget(mutedLabel(line, theme));
    row->addLayout(texts, 1);
    return heading;
}

// The left margin equals the one actionStep gives the command, so icon and command start at the
// same edge.
QWidget *note(const QString &text, const QWidget *context, const VantleAppTheme &theme)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kBadgeSize + kPaddingM, 0, 0, 0);
    auto *icon = new QLabel;
    icon->setPixmap(DeveloperDocsViews::sectionIcon(u"#info"_s, context, kIconSize)
                        .pixmap(kIconSize, kIconSize));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(mutedLabel(text, theme), 1);
    return row;
}

// The command box gets false for its terminal form, so it shows no prompt and takes the page's
// colours.
QWidget *actionStep(int step,
                    const QString &title,
                    const QString &line,
                    const QString &command,
                    const std::optional<QString> &noteText,
                    const QWidget *context,
                    const VantleAppTheme &theme)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);
    column->addWidget(stepHeading(step, title, line, theme));
    auto *indent = new QHBoxLayout;
    indent->setContentsMargins(kBadgeSize + kPaddingM, 0, 0, 0);
    indent->addWidget(new DeveloperCopyableCommand(command, false, context));
    column->addLayout(indent);
    if (noteText)
        column->addWidget(note(*noteText, context, theme));
    return block;
}

struct TerminalCommand
{
    QString label;
    QString command;
    std::optional<QString> note;
};

// The background is bound to the panel's object name, so the rule does not reach the labels and
// command boxes inside, which carry their own style sheets.
QWidget *terminalPanel(const QList<TerminalCommand> &commands,
                       const QWidget *context,
                       const VantleAppTheme &theme)
{
    const TerminalStyle style;
    auto *panel = new QWidget;
    panel->setObjectName(u"developer-cli-terminal"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        u"#developer-cli-terminal { background: %1; border-radius: %2px; }"_s.arg(style.fill.name())
            .arg(kRadiusM));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(kPaddingL, kPaddingM, kPaddingL, kPaddingM);
    column->setSpacing(kPaddingXs);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Plain text keeps characters such as < and & as they are instead of letting the label guess
    // at markup. style and mono are captured by reference, which holds because the lambda is not
    // used after this function returns.
    const auto grey = [&style, &mono](const QString &text) {
        auto *label = new QLabel(text);
        label->setFont(mono);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(u"color: %1;"_s.arg(style.label.name()));
        return label;
    };
    QLabel *heading = grey(u"KESTRIN CLI"_s);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    for (const TerminalCommand &command : commands) {
        column->addWidget(grey(u"# "_s + command.label));
        column->addWidget(new DeveloperCopyableCommand(command.command, true, context));
        if (command.note) {
            QLabel *small = grey(*command.note);
            small->setFont(theme.textTheme.bodySmall.font());
            column->addWidget(small);
        }
        column->addSpacing(kPaddingS);
    }
    return panel;
}

} // namespace

DeveloperCliSection::DeveloperCliSection(const AppConfig &config, QWidget *parent)
    : QWidget(parent), m_config(config)
{
    setObjectName(u"developer-cli-section"_s);
    const AppStrings &table = strings(parent ? parent : this);
    const DeveloperTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(parent ? parent : this);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"developer-cli-scroll"_s);
    // The content takes the viewport's width, so long lines wrap; with the horizontal bar off,
    // nothing could be scrolled sideways into view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(kPaddingXl, kPaddingL, kPaddingXl, kPaddingXl);
    auto *columnWidget = new QWidget;
    // The width stops growing at 880 and both sides share the rest: with 1000 between the margins,
    // 60 stay free left and right.
    columnWidget->setMaximumWidth(kContentMaxWidth);
    centring->addWidget(columnWidget);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingS);

    auto *title = new QLabel(texts.cliTitle());
    title->setObjectName(u"developer-cli-title"_s);
    title->setFont(theme.textTheme.titleLarge.font());
    column->addWidget(title);
    column->addWidget(mutedLabel(texts.cliNote(), theme));
    column->addSpacing(kPaddingS);

    auto *card = new OutlinedCard(u"developer-cli-card"_s, kPaddingL, kPaddingM);
    QVBoxLayout *inside = card->column();
    auto *pill = new QLabel(texts.cliPlatforms());
    pill->setObjectName(u"developer-cli-platforms"_s);
    pill->setStyleSheet(u"background: %1; color: %2; border-radius: 11px; padding: 2px 10px;"_s.arg(
        theme.scheme.secondaryContainer.name(), theme.scheme.onSecondaryContainer.name()));
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    inside->addWidget(pill, 0, Qt::AlignLeft);
    auto *heading = new QLabel(texts.cliHeading());
    heading->setFont(theme.textTheme.titleMedium.font());
    inside->addWidget(heading);
    inside->addWidget(mutedLabel(texts.cliLine(), theme));
    inside->addWidget(new DesktopDivider(Qt::Horizontal));
    inside->addWidget(stepHeading(1, texts.cliStepSetup(), texts.cliBrowserLogin(), theme));
    // The package depends on the API host the app is set up for: with the production host the
    // first command is npm install -g @kestrin/cli, with another host it names @kestrin-dev/cli.
    inside->addWidget(terminalPanel(
        {{texts.cliInstall(), u"npm install -g "_s + packageName(m_config), std::nullopt},
         {table.loginLabel(), u"kestrin login"_s, texts.cliBrowserLogin()}},
        this,
        theme));
    inside->addWidget(stepHeading(2, texts.cliStepChoose(), texts.cliLine(), theme));

    // No spacing and equal stretch join the three buttons into one bar.
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    const QList<std::tuple<Tool, QString, QString>> choices{
        {Tool::kestrin, u"KESTRIN CLI"_s, u"developer-kestrin-tool"_s},
        {Tool::claude, u"Claude Code"_s, u"developer-claude-tool"_s},
        {Tool::codex, u"Codex"_s, u"developer-codex-tool"_s},
    };
    for (const auto &[tool, label, name] : choices) {
        auto *choice = new QPushButton(label);
        choice->setObjectName(name);
        choice->setCheckable(true);
        // Set before the signal is connected, so marking the starting tool does not run the
        // handler.
        choice->setChecked(tool == m_tool);
        choice->setProperty("variant", u"outlined"_s);
        choice->setStyleSheet(
            u"QPushButton:checked { background: %1; color: %2; border-color: %3; }"_s.arg(
                theme.scheme.secondaryContainer.name(),
                theme.scheme.onSecondaryContainer.name(),
                theme.scheme.outline.name()));
        m_tools->addButton(choice);
        connect(choice, &QPushButton::toggled, this, [this, tool](bool on) {
            // In an exclusive group one click gives two toggles, off for the old button and on for
            // the new; only the one turned on names the tool to show.
            if (on)
                selectTool(tool);
        });
        segments->addWidget(choice, 1);
    }
    inside->addLayout(segments);
    inside->addWidget(new DesktopDivider(Qt::Horizontal));
    m_instructionsSlot = new QVBoxLayout;
    m_instructionsSlot->setContentsMargins(0, 0, 0, 0);
    inside->addLayout(m_instructionsSlot);
    column->addWidget(card);
    column->addStretch();
    scroll->setWidget(content);
    // setWidget turns automatic background filling on for the widget it is given, so it has to be
    // turned off again after that call.
    content->setAutoFillBackground(false);
    m_instructions = buildInstructions();
    m_instructionsSlot->addWidget(m_instructions);
}

// Compares hosts alone: scheme, port and path play no part, so the production host on another port
// still gives the production package.
QString DeveloperCliSection::packageName(const AppConfig &config)
{
    const QString production = envProdConfig().apiBaseUrl.host().toLower();
    return config.apiBaseUrl.host().toLower() == production ? u"@kestrin/cli"_s
                                                            : u"@kestrin-dev/cli"_s;
}

void DeveloperCliSection::selectTool(Tool tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    // Deleted once control is back in the event loop, not at once. The pointer is free to take the
    // new block straight away, and the layout drops the old one when it is destroyed.
    if (m_instructions)
        m_instructions->deleteLater();
    m_instructions = buildInstructions();
    m_instructionsSlot->addWidget(m_instructions);
    // Stopped before the check for reduced motion, so a fade under way ends in both cases.
    // Stopping also deletes it, since it was started with DeleteWhenStopped, and m_fade then goes
    // null by itself.
    if (m_fade)
        m_fade->stop();
    if (ReducedMotion::instance().isReduced())
        return;
    // The block owns the effect and is the parent of the animation, so both go with it if the tool
    // changes again. Opacity is 0 before the first paint, which avoids a flash of the finished
    // block.
    auto *effect = new QGraphicsOpacityEffect(m_instructions);
    effect->setOpacity(0);
    m_instructions->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", m_instructions);
    // Runs at an even pace: after 90 of the 180 ms the block is at opacity 0.5.
    fade->setDuration(kCrossFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Drawn without the effect once shown: text in an effect is not sharp.
    connect(fade, &QPropertyAnimation::finished, m_instructions, [target = m_instructions] {
        // Null if the block is gone by now. Setting no effect also deletes the old one.
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns a block without a parent; the caller must put it into the slot. Numbering starts at 3
// because the constructor has used 1 and 2. Tool::kestrin needs a single step, the other tools get
// steps 3 and 4 and a card with two more commands.
QWidget *DeveloperCliSection::buildInstructions()
{
    const AppStrings &table = strings(this);
    const DeveloperTexts texts(table);
    const VantleAppTheme &theme = ThemeScope::of(this);
    auto *block = new QWidget;
    block->setObjectName(u"developer-cli-instructions"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPaddingM);
    if (m_tool == Tool::kestrin) {
        column->addWidget(actionStep(3,
                                     texts.cliUseDirectly(),
                                     texts.cliDirectLine(),
                                     u"kestrin code"_s,
                                     std::nullopt,
                                     this,
                                     theme));
        return block;
    }
    // The word goes into the commands, the name into the texts. For Tool::codex the commands are
    // kestrin connect codex, codex, kestrin status codex and kestrin restore codex. Whatever is
    // not claude counts as codex here, so a further Tool value needs its own case.
    const QString word = m_tool == Tool::claude ? u"claude"_s : u"codex"_s;
    const QString name = m_tool == Tool::claude ? u"Claude Code"_s : u"Codex"_s;
    column->addWidget(actionStep(3,
                                 table.connectTool(name),
                                 texts.cliAuthorizeLine(),
                                 u"kestrin connect "_s + word,
                                 std::nullopt,
                                 this,
                                 theme));
    column->addWidget(actionStep(
        4, texts.cliLaunch(), texts.cliLaunchLine(), word, texts.cliLaunchLine(), this, theme));
    auto *panel = new OutlinedCard(u"developer-cli-protection"_s, kPaddingL, kPaddingS);
    auto *headingRow = new QHBoxLayout;
    auto *shield = new QLabel;
    shield->setPixmap(
        DeveloperDocsViews::tintedIcon(u"#check"_s, this, kIconSize, theme.scheme.primary)
            .pixmap(kIconSize, kIconSize));
    headingRow->addWidget(shield);
    auto *heading = new QLabel(texts.cliProtected());
    heading->setFont(theme.textTheme.titleSmall.font());
    headingRow->addWidget(heading, 1);
    panel->column()->addLayout(headingRow);
    panel->column()->addWidget(mutedLabel(texts.cliProtectedLine(), theme));
    panel->column()->addWidget(
        new DeveloperCopyableCommand(u"kestrin status "_s + word, false, this));
    panel->column()->addWidget(
        new DeveloperCopyableCommand(u"kestrin restore "_s + word, false, this));
    column->addWidget(panel);
    return block;
}
