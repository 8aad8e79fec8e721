/*
 * Turns one chat turn into widgets and rebuilds them only when the recorded state has changed.
 * show() stores the turn and compares a fresh Shown snapshot with the one from the last build; a
 * difference leads to rebuild(), which deletes the single content widget and lays out bubble, run
 * details and reply anew. While the turn's stopwatch runs, the live header updates the elapsed
 * time in place, outside that comparison. The expanded state is kept in the turn itself, the
 * opened activities in the row.
 */
#include "features/dev_agent/view/development_turn_row.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/view/development_activity_row.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_run_status.h"
#include "features/dev_agent/view/development_workspace_texts.h"
#include "platform/controls/live_elapsed_time.h"
#include "platform/desktop/desktop_divider.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;
using Glyph = DevelopmentWorkspaceGlyphs::Glyph;

namespace {

constexpr int kBubblePadding = 12;
constexpr int kBubbleRadius = 16;
constexpr int kImageMax = 240;
constexpr int kImageRadius = 10;
constexpr int kGap = 8;

// The user's message on the secondary container colour, as wide as its longest line allows.
class MessageBubble : public QWidget
{
public:
    MessageBubble(const QColor &fill, int naturalWidth, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_naturalWidth(naturalWidth)
    {}

    QSize sizeHint() const override
    {
        // The layout's own hint for a wrapping label can be narrower than the text needs, so the
        // measured width wins when it is larger, up to the cap. With a small layout hint, a
        // natural width of 300 gives 300 + 24 = 324, and one of 700 gives 724, cut to 640.
        const QSize hint = QWidget::sizeHint();
        return {std::min(DevelopmentTurnRow::kBubbleMaxWidth,
                         std::max(hint.width(), m_naturalWidth + 2 * kBubblePadding)),
                hint.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(rect(), kBubbleRadius, kBubbleRadius);
    }

private:
    QColor m_fill;
    int m_naturalWidth = 0;
};

// Shrinks a picture to fit a 240 by 240 square, keeping its proportions, and rounds its corners:
// 480 by 120 becomes 240 by 60. A picture that already fits keeps its size.
QPixmap roundedPicture(const QImage &image)
{
    const QImage scaled =
        image.width() > kImageMax || image.height() > kImageMax
            ? image.scaled(kImageMax, kImageMax, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    QPixmap rounded(scaled.size());
    // A new pixmap holds undefined pixels, and the corners outside the clip are not painted below,
    // so they have to be made transparent first.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), kImageRadius, kImageRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    return rounded;
}

// Gives a null image when the bytes cannot be read or a side exceeds 8192 pixels; buildBubble()
// tests for that. The size is checked before read() decodes the pixels.
QImage decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only pictures the bubble can show; a broken or huge one shows its name instead.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 8192 || size.height() > 8192)
        return {};
    return reader.read();
}

// Plain text keeps markup in a message or reply from being interpreted: an HTML tag in it is shown
// as typed.
QLabel *selectableText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The latest command: the running one of highest order, else the one of highest order.
const DevelopmentActivity *latestCommand(const DevelopmentTurn &turn)
{
    // Both pointers are overwritten as the loop goes, so the last match in the list wins. With
    // command 3 running and a later command 5 finished, the result is 3; with both finished it is
    // 5. Without a command the result is null, and the caller shows no shortcut.
    const DevelopmentActivity *latest = nullptr;
    const DevelopmentActivity *latestRunning = nullptr;
    for (const DevelopmentActivity &activity : turn.activities()) {
        if (activity.kind != DevelopmentActivityKind::command)
            continue;
        latest = &activity;
        if (activity.running)
            latestRunning = &activity;
    }
    return latestRunning ? latestRunning : latest;
}

} // namespace

// What the row was built from; a bind that finds the same skips the rebuild.
struct DevelopmentTurnRow::Shown
{
    // Serves only to tell turns apart. The row still holds the old turn when a new one is handed
    // to show(), so the two cannot have the same address.
    const DevelopmentTurn *turn = nullptr;
    bool current = false;
    bool done = false;
    bool interrupted = false;
    bool steered = false;
    bool expanded = false;
    bool running = false;
    bool trimmed = false;
    // Left at 0 while the stopwatch runs, so a passing second does not make the snapshots differ
    // and rebuild the row.
    qint64 seconds = 0;
    qsizetype reply = 0;
    std::optional<QString> gateway;
    // One entry per activity: order, title length, details length, running, failed.
    QList<std::tuple<qint64, qsizetype, qsizetype, bool, bool>> activities;

    static Shown of(const DevelopmentTurn &turn, bool current)
    {
        // Anything new in the row that depends on the turn's state needs a field here as well,
        // otherwise show() can find the snapshots equal and keep the old widgets.
        Shown shown{.turn = &turn,
                    .current = current,
                    .done = turn.done,
                    .interrupted = turn.interrupted,
                    .steered = turn.steered,
                    .expanded = turn.expanded,
                    .running = turn.stopwatchRunning(),
                    .trimmed = turn.activityTrimmed,
                    // A running turn's time lives in its header alone.
                    .seconds = turn.stopwatchRunning() ? 0 : turn.elapsedSeconds(),
                    .reply = turn.reply.size(),
                    .gateway = turn.gatewayModel};
        shown.activities.reserve(turn.activities().size());
        for (const DevelopmentActivity &activity : turn.activities()) {
            shown.activities.append({activity.order,
                                     activity.title.size(),
                                     activity.details.size(),
                                     activity.running,
                                     activity.failed});
        }
        return shown;
    }

    bool operator==(const Shown &) const = default;
};

DevelopmentTurnRow::DevelopmentTurnRow(AppClock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock)
{
    setObjectName(u"ai-development-turn"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
}

// Defined here because unique_ptr needs the complete Shown to delete it, and the header only
// declares that type.
DevelopmentTurnRow::~DevelopmentTurnRow() = default;

// Binds the row to a turn; a null turn empties it. The name hides QWidget::show(), so making the
// row itself visible takes setVisible() or a call through QWidget.
void DevelopmentTurnRow::show(const std::shared_ptr<DevelopmentTurn> &turn, bool current)
{
    // The set holds bare orders, which would open unrelated rows in another turn. Binding the same
    // turn again keeps them.
    if (turn != m_turn)
        m_openActivities.clear();
    m_turn = turn;
    m_current = current;
    if (m_turn && m_shown && *m_shown == Shown::of(*m_turn, current))
        return;
    rebuild();
}

DevelopmentDisclosureButton *DevelopmentTurnRow::summaryButton() const
{
    return qobject_cast<DevelopmentDisclosureButton *>(m_summary.data());
}

QString DevelopmentTurnRow::statusText() const
{
    return m_status;
}

int DevelopmentTurnRow::heightForWidth(int width) const
{
    return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width)
                                         : m_column->totalSizeHint().height();
}

void DevelopmentTurnRow::rebuild()
{
    // The bubble, details, summary, shortcut and live header are descendants of this widget and go
    // with it; their QPointers become null by themselves. On the first build the pointer is null
    // and the delete does nothing.
    delete m_content.data();
    m_shown.reset();
    if (!m_turn)
        return;
    m_shown = std::make_unique<Shown>(Shown::of(*m_turn, m_current));
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, kGap, 0, kGap);
    column->setSpacing(kGap);

    auto *bubbleLine = new QHBoxLayout;
    bubbleLine->setContentsMargins(0, 0, 0, 0);
    bubbleLine->addStretch(1);
    bubbleLine->addWidget(buildBubble(), 0, Qt::AlignRight);
    column->addLayout(bubbleLine);
    column->addWidget(buildDetails());
    if (!m_turn->reply.isEmpty()) {
        const VantleAppTheme &theme = ThemeScope::of(this);
        QLabel *reply = selectableText(m_turn->reply, m_content);
        reply->setObjectName(u"ai-development-reply"_s);
        reply->setFont(theme.textTheme.bodyMedium.font());
        setTextColor(reply, theme.scheme.onSurface);
        column->addWidget(reply);
    }
    m_column->addWidget(m_content);
    // A child added to a visible parent stays hidden until a later event shows it, and a layout
    // counts a hidden widget as empty. Showing it now lets heightForWidth() include the new
    // content at once.
    m_content->show();
    updateGeometry();
    Q_EMIT resized();
}

// Puts the task first, followed in the same label by the names of attachments without a preview,
// then the previews below it. With three attachments and previews for 0 and 2, only the name of 1
// joins the text.
QWidget *DevelopmentTurnRow::buildBubble()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const DevelopmentTurn &turn = *m_turn;
    const DevelopmentTurn::Previews previews =
        turn.imagePreviews.value_or(DevelopmentTurn::Previews());

    QStringList lines{turn.task};
    for (qsizetype index = 0; index < turn.attachmentNames.size(); ++index) {
        if (!previews.contains(int(index)))
            lines.append(turn.attachmentNames.at(index));
    }
    const QString text = lines.join(u'\n');
    const QFont font = theme.textTheme.bodyMedium.font();
    const QFontMetrics metrics(font);
    int natural = 0;
    for (const QString &line : lines)
        natural = std::max(natural, metrics.horizontalAdvance(line));
    // Rounding of the advances must not wrap a line that fits.
    natural += metrics.averageCharWidth();

    auto *bubble = new MessageBubble(theme.scheme.secondaryContainer, natural, m_content);
    bubble->setObjectName(u"ai-development-bubble"_s);
    bubble->setMaximumWidth(kBubbleMaxWidth);
    auto *stack = new QVBoxLayout(bubble);
    stack->setContentsMargins(kBubblePadding, kBubblePadding, kBubblePadding, kBubblePadding);
    stack->setSpacing(kGap);
    QLabel *message = selectableText(text, bubble);
    message->setObjectName(u"ai-development-bubble-text"_s);
    message->setFont(font);
    setTextColor(message, theme.scheme.onSecondaryContainer);
    // Filling the bubble: aligned, a wrapping label would take its own narrower guess.
    stack->addWidget(message);
    for (auto it = previews.cbegin(); it != previews.cend(); ++it) {
        const QString name = it.key() >= 0 && it.key() < turn.attachmentNames.size()
                                 ? turn.attachmentNames.at(it.key())
                                 : QString();
        const QImage image = decoded(it.value());
        // The name was left out of the text above because a preview exists, so it has to appear
        // here when the picture cannot be shown.
        if (image.isNull()) {
            QLabel *fallback = selectableText(name, bubble);
            fallback->setObjectName(u"ai-development-bubble-name"_s);
            fallback->setFont(font);
            setTextColor(fallback, theme.scheme.onSecondaryContainer);
            stack->addWidget(fallback);
            continue;
        }
        auto *picture = new QLabel(bubble);
        picture->setObjectName(u"ai-development-bubble-image"_s);
        picture->setPixmap(roundedPicture(image));
        picture->setAccessibleName(name);
        stack->addWidget(picture, 0, Qt::AlignLeft);
        natural = std::max(natural, picture->pixmap().width());
    }
    return bubble;
}

// Makes the control that carries the status line. Without activities there is nothing to unfold,
// so a plain label is enough. The first activity to arrive changes the Shown snapshot, and the
// rebuild that follows puts the button in its place.
QWidget *DevelopmentTurnRow::summaryControl(const QString &text, QWidget *parent)
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    if (m_turn->activities().isEmpty()) {
        auto *label = new QLabel(text, parent);
        label->setObjectName(u"ai-development-run-status"_s);
        label->setFont(theme.textTheme.labelLarge.font());
        setTextColor(label, theme.scheme.onSurfaceVariant);
        return label;
    }
    auto *button = new DevelopmentDisclosureButton(parent);
    button->setObjectName(u"ai-development-run-status"_s);
    button->setText(text);
    button->setTextFont(theme.textTheme.labelLarge.font());
    button->setColor(theme.scheme.onSurfaceVariant);
    button->setGlyph(m_turn->expanded ? Glyph::chevronDown : Glyph::chevronRight,
                     DevelopmentDisclosureButton::GlyphPlace::after);
    button->setExpandedState(m_turn->expanded);
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (m_turn)
            setExpanded(!m_turn->expanded);
    });
    return button;
}

// Stacks the status line, then the activity rows of an expanded turn or, while a collapsed turn
// runs, a shortcut to its latest command, and ends with a divider.
QWidget *DevelopmentTurnRow::buildDetails()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const DevelopmentTurn &turn = *m_turn;
    const bool running = turn.stopwatchRunning();

    auto *details = new QWidget(m_content);
    details->setObjectName(u"ai-development-run-details"_s);
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    m_status =
        DevelopmentRunStatus{
            .interrupted = turn.interrupted,
            .steered = turn.steered,
            .done = turn.done,
            .stopwatchRunning = running,
            .current = m_current,
            .elapsedSeconds = turn.elapsedSeconds(),
            .gatewayModel = turn.gatewayModel,
        }
            .text(texts);

    m_summary = nullptr;
    if (running) {
        // The header's callback must not keep a turn alive; once the turn is gone it reports 0
        // seconds.
        const std::weak_ptr<DevelopmentTurn> watched = m_turn;
        const QString status = m_status;
        m_live = new LiveElapsedTime(
            [watched] {
                const std::shared_ptr<DevelopmentTurn> turn = watched.lock();
                return turn ? turn->elapsedSeconds() : 0;
            },
            [this, status](const QString &elapsed) -> QWidget * {
                // The first call creates the control and later calls only change its text, so the
                // button keeps its focus and pressed state while time passes.
                QString text = status;
                text += kRunHeaderSeparator;
                text += strings(this).chatRunElapsed(elapsed);
                // Called first from the header's constructor, which adopts the control.
                if (!m_summary)
                    m_summary = summaryControl(text, nullptr);
                else if (auto *button = summaryButton())
                    button->setText(text);
                else if (auto *label = qobject_cast<QLabel *>(m_summary.data()))
                    label->setText(text);
                return m_summary;
            },
            details,
            m_clock);
        column->addWidget(m_live, 0, Qt::AlignLeft);
    } else {
        m_summary = summaryControl(m_status, details);
        column->addWidget(m_summary, 0, Qt::AlignLeft);
    }

    m_shortcut = nullptr;
    if (turn.expanded) {
        if (turn.activityTrimmed) {
            auto *note = new QLabel(texts.recentActivityOnly(), details);
            note->setObjectName(u"ai-development-activity-trimmed"_s);
            note->setFont(theme.textTheme.bodySmall.font());
            setTextColor(note, theme.scheme.onSurfaceVariant);
            column->addWidget(note);
        }
        for (const DevelopmentActivity &activity : turn.activities()) {
            // A rebuild makes new rows, so those the user had opened are opened again from the
            // stored orders.
            auto *row = new DevelopmentActivityRow(
                activity, m_openActivities.contains(activity.order), details);
            connect(row,
                    &DevelopmentActivityRow::expandedChanged,
                    this,
                    [this](qint64 order, bool expanded) {
                        if (expanded)
                            m_openActivities.insert(order);
                        else
                            m_openActivities.remove(order);
                        updateGeometry();
                        Q_EMIT resized();
                    });
            column->addWidget(row);
        }
    } else if (running) {
        if (const DevelopmentActivity *command = latestCommand(turn)) {
            m_shortcut = new DevelopmentDisclosureButton(details);
            m_shortcut->setObjectName(u"ai-development-latest-command"_s);
            // simplified() folds line breaks and runs of spaces, so a command of several lines
            // becomes one; the tooltip keeps the full title.
            m_shortcut->setText(command->title.simplified());
            m_shortcut->setToolTip(command->title);
            m_shortcut->setGlyph(Glyph::terminal, DevelopmentDisclosureButton::GlyphPlace::before);
            m_shortcut->setColor(theme.scheme.onSurfaceVariant);
            m_shortcut->setTextFont(theme.textTheme.bodyMedium.font());
            m_shortcut->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            m_shortcut->setExpandedState(false);
            connect(m_shortcut, &QAbstractButton::clicked, this, [this] { setExpanded(true); });
            column->addWidget(m_shortcut);
        }
    }

    auto *divider = new DesktopDivider(Qt::Horizontal, details);
    divider->setObjectName(u"ai-development-run-divider"_s);
    column->addSpacing(4);
    column->addWidget(divider);
    return details;
}

// Runs when the summary or the shortcut is clicked. If the row is destroyed before the queued call
// is delivered, Qt drops the call, as the row is its context.
void DevelopmentTurnRow::setExpanded(bool expanded)
{
    if (!m_turn)
        return;
    // Stored in the turn, so the state is still there when this row has shown another turn in
    // between.
    m_turn->expanded = expanded;
    // The button that asked is deleted with the old content: rebuild after it returned.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}
