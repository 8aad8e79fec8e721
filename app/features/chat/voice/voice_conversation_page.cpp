/*
 * Shows one voice conversation and turns clicks and typing into calls on its controller. Each
 * changed() signal marks the transcript as stale and runs render(), which copies the controller's
 * state into the widgets and rebuilds the turns when they are stale. New texts, theme colours,
 * sizes and reported content take the same way. The call starts from the event loop after
 * construction, hangUp() ends it and pops the page, and the destructor hands the controller to its
 * own background ending.
 */
#include "features/chat/voice/voice_conversation_page.h"

#include "features/chat/voice/voice_circle_button.h"
#include "features/chat/voice/voice_glyphs.h"
#include "features/chat/voice/voice_orb.h"
#include "features/chat/voice/voice_report_targets.h"
#include "features/chat/voice/voice_texts.h"
#include "features/reporting/content_report_button.h"

#include "platform/controls/normalize_assistant_brand.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/navigation/app_navigator.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_tokens.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The phases in which the agent is present and the orb pulses; connecting, ended and error leave
// it still.
bool isActivePhase(VoiceConversationPhase phase)
{
    return phase == VoiceConversationPhase::listening ||
           phase == VoiceConversationPhase::thinking || phase == VoiceConversationPhase::speaking;
}

// The high surface container, or a tone that stands out from the surface where the theme
// gives none of its own.
QColor raisedSurface(const VantleAppTheme &theme)
{
    const QColor high = theme.scheme.surfaceContainerHigh;
    if (high.isValid() && high != theme.scheme.surface)
        return high;
    return theme.scheme.surfaceVariant.isValid() ? theme.scheme.surfaceVariant
                                                 : theme.scheme.surface;
}

// Without a report controller around the widget, nothing counts as reported.
bool isReported(const QWidget *context, const ContentReportTarget &target)
{
    const ReportedContentController *reported = ContentReportScope::readController(context);
    return reported && reported->isHidden(target.visibilityKeys());
}

} // namespace

// The page takes the controller over: its destructor calls dispose(), after which the controller
// deletes itself, so the caller must not delete it or give it to a second page.
VoiceConversationPage::VoiceConversationPage(VoiceConversationController *controller,
                                             QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"voice-conversation-page"_s);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(0);

    m_orb = new VoiceOrb(body);
    column->addWidget(m_orb, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_status = new QLabel(body);
    m_status->setObjectName(u"voice-conversation-status"_s);
    m_status->setAlignment(Qt::AlignCenter);
    column->addWidget(m_status);
    m_error = new QLabel(body);
    m_error->setObjectName(u"voice-conversation-error"_s);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_error);
    // Why the microphone stays off, when the call could open none.
    m_notice = new QLabel(body);
    m_notice->setObjectName(u"voice-conversation-listen-only"_s);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    column->addWidget(m_notice);
    column->addSpacing(16);

    m_transcript = new QScrollArea(body);
    m_transcript->setObjectName(u"voice-conversation-transcript"_s);
    m_transcript->setWidgetResizable(true);
    m_transcript->setFrameShape(QFrame::NoFrame);
    m_transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The transcript lies on the page's surface, not on a panel of its own.
    m_transcript->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    m_transcript->viewport()->setAutoFillBackground(false);
    m_transcriptBody = new QWidget(m_transcript);
    m_transcriptBody->setObjectName(u"voice-conversation-transcript-body"_s);
    m_transcriptBody->setStyleSheet(
        u"#voice-conversation-transcript-body { background: transparent; }"_s);
    m_transcriptLayout = new QVBoxLayout(m_transcriptBody);
    m_transcriptLayout->setContentsMargins(0, 0, 0, 0);
    m_transcriptLayout->setSpacing(8);
    // This stretch stays the last item for the page's whole life. It pushes the turns to the top,
    // and renderTranscript() clears down to it and inserts in front of it.
    m_transcriptLayout->addStretch(1);
    m_transcript->setWidget(m_transcriptBody);
    column->addWidget(m_transcript, 1);
    m_emptyHint = new QLabel(body);
    m_emptyHint->setObjectName(u"voice-conversation-empty"_s);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    // Has the same stretch factor as the transcript. Just one of the two is visible at a time, so
    // either fills the same space.
    column->addWidget(m_emptyHint, 1);

    m_composer = new QWidget(body);
    m_composer->setObjectName(u"voice-conversation-composer-box"_s);
    // Lets the plain widget paint the background and rounded border from its style sheet.
    m_composer->setAttribute(Qt::WA_StyledBackground);
    auto *composerRow = new QHBoxLayout(m_composer);
    composerRow->setContentsMargins(14, 6, 6, 6);
    m_composerField = new QLineEdit(m_composer);
    m_composerField->setObjectName(u"voice-conversation-composer"_s);
    m_composerField->setFrame(false);
    m_send = new QToolButton(m_composer);
    m_send->setObjectName(u"voice-conversation-send"_s);
    m_send->setAutoRaise(true);
    m_send->setIconSize(QSize(18, 18));
    composerRow->addWidget(m_composerField, 1);
    composerRow->addWidget(m_send);
    column->addSpacing(8);
    column->addWidget(m_composer);
    column->addSpacing(12);

    auto *actions = new QHBoxLayout;
    m_mute = new VoiceCircleButton(body);
    m_mute->setObjectName(u"voice-conversation-mute"_s);
    m_keyboard = new VoiceCircleButton(body);
    m_keyboard->setObjectName(u"voice-conversation-keyboard"_s);
    m_keyboard->setGlyph(VoiceGlyphs::Glyph::keyboard);
    m_end = new VoiceCircleButton(body);
    m_end->setObjectName(u"voice-conversation-end"_s);
    m_end->setGlyph(VoiceGlyphs::Glyph::hangUp);
    m_end->setDestructive(true);
    actions->addStretch(1);
    actions->addWidget(m_mute);
    actions->addStretch(1);
    actions->addWidget(m_keyboard);
    actions->addStretch(1);
    actions->addWidget(m_end);
    actions->addStretch(1);
    column->addLayout(actions);

    m_appBar = new PageAppBar;
    m_appBar->setAutomaticallyImplyLeading(false);
    // Weak, because the callbacks given to the report buttons may be called when the page is gone.
    const QPointer<VoiceConversationPage> self = this;
    // The target is worked out when the first callback runs, so a report covers the turns of that
    // moment and not the empty list of the page's construction. The second callback hangs up the
    // call.
    m_reportCall = new ContentReportButton(
        [self] {
            return self && self->m_controller
                       ? VoiceReportTargets::forCall(self->m_controller->turns())
                       : ContentReportTarget{};
        },
        [self] {
            if (self)
                runDetached(self->hangUp(), u"voice: hang up"_s);
        });
    m_reportCall->setObjectName(u"voice-conversation-report"_s);
    m_appBar->addAction(m_reportCall);
    m_hangUpAction = new QToolButton;
    m_hangUpAction->setObjectName(u"voice-conversation-hang-up"_s);
    m_hangUpAction->setAutoRaise(true);
    m_hangUpAction->setIconSize(QSize(22, 22));
    m_appBar->addAction(m_hangUpAction);
    m_scaffold = new PageScaffold(m_appBar, body, this);
    m_scaffold->setObjectName(u"voice-conversation-surface"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scaffold);

    connect(m_hangUpAction, &QToolButton::clicked, this, [this] {
        runDetached(hangUp(), u"voice: hang up"_s);
    });
    connect(m_end, &QAbstractButton::clicked, this, [this] {
        runDetached(hangUp(), u"voice: hang up"_s);
    });
    // Asks for the opposite of the controller's state and leaves the button alone; its look
    // follows from the changed() signal.
    connect(m_mute, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            runDetached(m_controller->setMicrophoneEnabled(!m_controller->isMicrophoneEnabled()),
                        u"voice: microphone"_s);
    });
    connect(m_keyboard, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->setKeyboardVisible(!m_controller->isKeyboardVisible());
    });
    connect(m_send, &QToolButton::clicked, this, [this] {
        runDetached(sendComposerText(), u"voice: send"_s);
    });
    connect(m_composerField, &QLineEdit::returnPressed, this, [this] {
        runDetached(sendComposerText(), u"voice: send"_s);
    });
    // Hiding or showing a reported turn does not change the conversation, so the controller sends
    // no signal for it and the page has to listen here as well.
    if (ReportedContentController *reported = ContentReportScope::controllerOf(this))
        connect(reported, &ReportedContentController::changed, this, [this] {
            m_transcriptDirty = true;
            render();
        });

    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(int(kPulseDuration.count()));
    m_pulse.setEasingCurve(QEasingCurve::InOutSine);
    connect(&m_pulse, &QVariantAnimation::finished, this, [this] {
        // Forwards, then backwards, for as long as it runs.
        m_pulse.setDirection(m_pulse.direction() == QAbstractAnimation::Forward
                                 ? QAbstractAnimation::Backward
                                 : QAbstractAnimation::Forward);
        // A backward run starts from the end value, so the pulse goes 0 to 1 to 0 without a jump.
        // stop() in the middle of a run emits no finished(), which is how render() breaks the
        // cycle.
        m_pulse.start();
    });
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_orb->setPulse(value.toDouble());
    });

    // Any change marks the transcript as stale, even one of the microphone alone, because the
    // signal does not say what changed.
    if (m_controller)
        connect(m_controller, &VoiceConversationController::changed, this, [this] {
            m_transcriptDirty = true;
            render();
        });
    // Both calls end in render(), which touches nearly every widget, so they must come after the
    // whole tree is built.
    refreshTexts();
    refreshStyle();
    // The call starts after the first frame.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because the controller may be gone by the time the queued call runs.
            // The page is the call's context, so a page destroyed earlier drops it.
            if (m_controller)
                runDetached(m_controller->start(), u"voice: start"_s);
        },
        Qt::QueuedConnection);
}

VoiceConversationPage::~VoiceConversationPage()
{
    m_pulse.stop();
    if (m_controller) {
        // Cut before the disposal, so that no signal can run render() on a page that is being
        // taken down.
        disconnect(m_controller, nullptr, this, nullptr);
        // Ends the call in the background; the controller deletes itself afterwards.
        m_controller->dispose();
    }
}

bool VoiceConversationPage::isPulsing() const
{
    return m_pulse.state() == QAbstractAnimation::Running;
}

// Idle reads as connecting, since the call starts by itself right after the page is built.
QString VoiceConversationPage::statusLabel(VoiceConversationPhase phase, const VoiceTexts &texts)
{
    switch (phase) {
    case VoiceConversationPhase::idle:
    case VoiceConversationPhase::connecting:
        return texts.statusConnecting();
    case VoiceConversationPhase::listening:
        return texts.statusListening();
    case VoiceConversationPhase::thinking:
        return texts.statusThinking();
    case VoiceConversationPhase::speaking:
        return texts.statusSpeaking();
    case VoiceConversationPhase::ended:
        return texts.statusEnded();
    case VoiceConversationPhase::error:
        return texts.statusError();
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new phase is not handled.
    return texts.statusConnecting();
}

// Ends the call, waits for that ending and then leaves the page. The app bar action, the round
// button and the report buttons all come here.
QCoro::Task<> VoiceConversationPage::hangUp()
{
    // The flag is never cleared, so the first press wins and later ones return at once while the
    // ending runs.
    if (std::exchange(m_hangingUp, true))
        co_return;
    // The wait below can take seconds, and the page may be destroyed meanwhile. Both pointers live
    // in the coroutine's frame, and no member is touched until self has been checked.
    const QPointer<VoiceConversationPage> self = this;
    const QPointer<VoiceConversationController> controller = m_controller;
    // A call that has already ended goes straight to leaving the page, and so does a page whose
    // controller is gone.
    if (controller && controller->phase() != VoiceConversationPhase::ended) {
        QCoro::Task<> ending = controller->end();
        co_await std::move(ending);
    }
    if (!self)
        co_return;
    // Pops this page only, and only while it is on top.
    if (AppNavigator *navigator = AppNavigator::of(this); navigator && navigator->isCurrent(this))
        navigator->pop();
}

QCoro::Task<> VoiceConversationPage::sendComposerText()
{
    const QString text = m_composerField->text().trimmed();
    if (text.isEmpty() || !m_controller)
        co_return;
    // Cleared before the wait: a second Return finds an empty field and sends nothing, and words
    // typed while the first text is on its way are not wiped out.
    m_composerField->clear();
    QCoro::Task<> send = m_controller->sendText(text);
    co_await std::move(send);
}

// Sets the texts that do not depend on the call; those that do, such as the status and the
// microphone label, are set by render().
void VoiceConversationPage::refreshTexts()
{
    const VoiceTexts texts = VoiceTexts::of(this);
    const AppStrings &table = strings(this);
    m_appBar->setTitle(texts.title());
    m_hangUpAction->setToolTip(texts.endConversation());
    m_hangUpAction->setAccessibleName(texts.endConversation());
    m_end->setLabel(texts.endConversation());
    m_keyboard->setLabel(texts.keyboard());
    m_emptyHint->setText(texts.emptyHint());
    m_composerField->setPlaceholderText(table.trySpeakingHint());
    m_send->setToolTip(table.sendLabel());
    m_send->setAccessibleName(table.sendLabel());
    // The turn rows are made anew rather than relabelled, so new texts reach them only through a
    // rebuild.
    m_transcriptDirty = true;
    render();
}

void VoiceConversationPage::refreshStyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    QFont statusFont = font();
    statusFont.setPixelSize(16);
    statusFont.setWeight(QFont::Medium);
    m_status->setFont(statusFont);
    m_status->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurface.name()));
    m_error->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(theme.scheme.error.name()));
    m_notice->setStyleSheet(
        u"color: %1; font-size: 12px;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    QColor hint = theme.scheme.onSurface;
    hint.setAlphaF(0.56);
    // Written with its alpha, which plain name() would drop: 0.56 becomes the leading byte 8f.
    m_emptyHint->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(hint.name(QColor::HexArgb)));
    m_composer->setStyleSheet(u"#voice-conversation-composer-box { background: %1; border: 1px "
                              u"solid %2; border-radius: 22px; }"_s.arg(
                                  theme.scheme.surface.name(), theme.scheme.outlineVariant.name()));
    m_hangUpAction->setIcon(VoiceGlyphs::icon(
        VoiceGlyphs::Glyph::hangUp, 22, theme.scheme.onSurface, theme.colors.textDisabled, this));
    m_send->setIcon(VoiceGlyphs::icon(
        VoiceGlyphs::Glyph::send, 18, theme.scheme.onSurface, theme.colors.textDisabled, this));
    // The bubbles have their colours written into their style sheets when they are built, so a new
    // theme needs new bubbles.
    m_transcriptDirty = true;
    render();
}

// Safe to call at any time and as often as needed: it keeps no history and sets each widget from
// the controller's present state. Without a controller the widgets keep what they last showed.
void VoiceConversationPage::render()
{
    if (!m_controller)
        return;
    const VoiceConversationController &controller = *m_controller;
    const VoiceTexts texts = VoiceTexts::of(this);
    const VoiceConversationPhase phase = controller.phase();
    m_status->setText(statusLabel(phase, texts));
    const std::optional<QString> error = controller.errorMessage();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    // The notice gives way to an error, which matters more, and to the end of the call, when the
    // microphone no longer counts.
    m_notice->setVisible(controller.isListenOnly() && !error &&
                         phase != VoiceConversationPhase::ended);
    m_notice->setText(texts.listenOnly());
    const bool active = isActivePhase(phase);
    m_orb->setActive(active);
    // Acts only on a change between still and active: going from listening to thinking leaves the
    // running pulse alone, while going from speaking to error stops it.
    if (active && !isPulsing())
        m_pulse.start();
    else if (!active && isPulsing())
        m_pulse.stop();
    m_composer->setVisible(controller.isKeyboardVisible());
    m_keyboard->setSelected(controller.isKeyboardVisible());
    const bool microphone = controller.isMicrophoneEnabled();
    // The label names what a press will do, the glyph shows what is so now: with the microphone
    // on, the button says mute and shows an open microphone.
    m_mute->setLabel(microphone ? texts.muteMicrophone() : texts.unmuteMicrophone());
    m_mute->setGlyph(microphone ? VoiceGlyphs::Glyph::microphone
                                : VoiceGlyphs::Glyph::microphoneOff);
    if (m_transcriptDirty)
        renderTranscript();
}

void VoiceConversationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bubbles' widths follow the transcript's.
    m_transcriptDirty = true;
    render();
}

// Throws away all rows and builds them again from the controller's turns, so no row has to be
// matched to a turn that grew or changed. The caller must have checked m_controller, as render()
// does.
void VoiceConversationPage::renderTranscript()
{
    m_transcriptDirty = false;
    const QList<VoiceConversationTurn> turns = m_controller->turns();
    // Counted before reported turns are left out, so a call whose turns are all hidden shows a
    // bare transcript and not the hint for a call without words.
    const bool empty = turns.isEmpty();
    m_transcript->setVisible(!empty);
    m_emptyHint->setVisible(empty);
    // Stops at one item, the closing stretch. A layout item does not own its widget, so both are
    // deleted.
    while (m_transcriptLayout->count() > 1) {
        QLayoutItem *item = m_transcriptLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const VantleAppTheme &theme = ThemeScope::of(this);
    const QPointer<VoiceConversationPage> self = this;
    const int bubbleWidth = std::min(kBubbleMaxWidth, m_transcript->viewport()->width());
    for (const VoiceConversationTurn &turn : turns) {
        const ContentReportTarget target = VoiceReportTargets::forTurn(turn);
        // Only the agent's turns can be hidden; the user's own stay.
        if (!turn.isUser && isReported(this, target))
            continue;
        auto *row = new QWidget(m_transcriptBody);
        row->setObjectName(turn.isUser ? u"voice-conversation-user-turn"_s
                                       : u"voice-conversation-agent-turn"_s);
        row->setProperty("turnId", turn.id);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *bubble = new QWidget(row);
        bubble->setObjectName(u"voice-conversation-bubble"_s);
        bubble->setAttribute(Qt::WA_StyledBackground);
        bubble->setMaximumWidth(bubbleWidth);
        bubble->setStyleSheet(
            u"#voice-conversation-bubble { background: %1; border-radius: 16px; }"_s.arg(
                (turn.isUser ? theme.scheme.primaryContainer : raisedSurface(theme)).name()));
        auto *bubbleLayout = new QVBoxLayout(bubble);
        bubbleLayout->setContentsMargins(14, 10, 14, 10);
        // Only the agent's words are normalized; the user's are shown as the session gave them.
        auto *text =
            new QLabel(turn.isUser ? turn.text : normalizeAssistantBrand(turn.text), bubble);
        text->setObjectName(u"voice-conversation-turn-text"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(u"color: %1; font-size: 14px;"_s.arg(theme.scheme.onSurface.name()));
        // Wrapped labels ask for little width: short turns keep one line, long ones the
        // bubble's full width, which the transcript's own width bounds.
        const int padding = 28;
        QFont bubbleFont = text->font();
        // Must equal the 14px of the style sheet above, or the measured width does not fit the
        // drawn text.
        bubbleFont.setPixelSize(14);
        // The padding is the bubble's two side margins, 14 + 14. In a bubble of at most 300 px, a
        // text 60 px wide gets min(62, 272) = 62 and stays on one line, while one of 900 px gets
        // 272 and wraps.
        text->setMinimumWidth(std::min(QFontMetrics(bubbleFont).horizontalAdvance(text->text()) + 2,
                                       bubbleWidth - padding));
        bubbleLayout->addWidget(text);
        if (!turn.isUser && !turn.text.trimmed().isEmpty()) {
            // The target is captured by value, because the button lives on after this pass of the
            // loop.
            auto *report =
                new ContentReportButton([target] { return target; },
                                        [self] {
                                            if (self)
                                                runDetached(self->hangUp(), u"voice: hang up"_s);
                                        },
                                        bubble);
            report->setObjectName(u"voice-conversation-turn-report"_s);
            bubbleLayout->addWidget(report, 0, Qt::AlignLeft);
        }
        // The stretch fills the free side: the user's bubbles sit at the trailing edge, the
        // agent's at the leading one.
        if (turn.isUser) {
            rowLayout->addStretch(1);
            rowLayout->addWidget(bubble);
        } else {
            rowLayout->addWidget(bubble);
            rowLayout->addStretch(1);
        }
        // The index in front of the stretch keeps the turns in order: with two rows placed the
        // count is 3, so the next row goes in at 2.
        m_transcriptLayout->insertWidget(m_transcriptLayout->count() - 1, row);
    }
    m_shownTurns = turns;
    // Queued, because the new rows have no size until the layout has run; read now, the scroll
    // bar's maximum would still be that of the old content.
    QMetaObject::invokeMethod(
        m_transcript,
        [scroll = QPointer<QScrollArea>(m_transcript)] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        },
        Qt::QueuedConnection);
}
