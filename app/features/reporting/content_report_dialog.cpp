/*
 * Asks for a report reason and optional details in a popover, and sends them from inside the
 * dialog so that a failed attempt can be repeated. showContentReportDialog pushes the dialog as a
 * route and waits for that route's result; runSubmit pops it with true once the submit function
 * has completed, while a cancel pops it without a value. In between, two flags, one for a running
 * submit and one for a failed attempt, decide what the controls show, and refresh has to run after
 * either changes. Edits to the details pass through limitDetails, which enforces the length, then
 * fits the field's height and refreshes the counter.
 */
#include "features/reporting/content_report_dialog.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"
#include "features/reporting/reporting_texts.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/window_fitted_scroll_area.h"
#include "platform/desktop/desktop_popover_route.h"
#include "platform/navigation/app_navigator.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

// The width of the content alone; the constructor adds the side padding on top.
constexpr int kDialogWidth = 440;
// Counted in UTF-16 code units, as QString::size() does, so an emoji outside the basic plane uses
// up two.
constexpr int kMaxDetailsLength = 1000;
constexpr int kSpinnerSize = 20;
constexpr int kMinDetailsLines = 2;
constexpr int kMaxDetailsLines = 4;
// The window height the dialog leaves free around itself before its content scrolls.
constexpr int kWindowMargin = 160;

// Pairs the code that is sent with the member function that gives its label. Storing the function
// instead of a text keeps the table constexpr and lets the language be picked when a label is
// needed.
struct Reason
{
    const char16_t *code;
    QString (ReportingTexts::*label)() const;
};

// The order here is the order of the radio buttons and of contentReportReasonCodes(). The array
// size has to grow with a new entry, and a size larger than the list would leave entries with null
// pointers that the loops below dereference.
constexpr std::array<Reason, 7> kReasons{{
    {u"sexual_content", &ReportingTexts::reportReasonSexualContent},
    {u"hate_or_harassment", &ReportingTexts::reportReasonHateOrHarassment},
    {u"violence_or_dangerous", &ReportingTexts::reportReasonViolenceOrDangerous},
    {u"self_harm", &ReportingTexts::reportReasonSelfHarm},
    {u"misinformation_or_scam", &ReportingTexts::reportReasonMisinformationOrScam},
    {u"privacy_or_personal_data", &ReportingTexts::reportReasonPrivacyOrPersonalData},
    {u"other", &ReportingTexts::reportReasonOther},
}};

// text cut to at most limit code units, never between the two halves of a surrogate pair.
QString limited(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // With limit 1000 and a surrogate pair at indexes 999 and 1000, the cut moves back to 999 and
    // the whole character is dropped. Reading at(cut) is within range because the text is longer
    // than limit here.
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

// The dialog's content and its submit state. While m_submitting is set the inputs and both buttons
// are locked; after a failure they open again with the chosen reason and the typed text intact.
class ContentReportDialog : public QWidget
{
public:
    ContentReportDialog(ContentReportSubmit submit,
                        const QString &title,
                        const QString &description,
                        ReportingTexts texts)
        : m_submit(std::move(submit)), m_texts(texts)
    {
        setObjectName(u"content-report-dialog"_s);
        setFixedWidth(kDialogWidth + 2 * kPaddingXl);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, kPaddingS, 0);
        column->setSpacing(kPaddingS);

        m_title = new QLabel(title);
        m_title->setObjectName(u"content-report-title"_s);
        m_title->setWordWrap(true);
        column->addWidget(m_title);
        auto *descriptionLabel = new QLabel(description);
        descriptionLabel->setObjectName(u"content-report-description"_s);
        descriptionLabel->setWordWrap(true);
        descriptionLabel->setProperty("tone", u"muted"_s);
        column->addWidget(descriptionLabel);

        // No button is checked at first, so the submit button stays disabled until the user picks
        // a reason; being exclusive, the group then keeps exactly one checked.
        m_reasons = new QButtonGroup(this);
        m_reasons->setExclusive(true);
        for (const Reason &reason : kReasons) {
            auto *row = new QRadioButton((texts.*reason.label)());
            const QString code = QString::fromUtf16(reason.code);
            row->setObjectName(u"content-report-reason-"_s + code);
            row->setProperty("reasonCode", code);
            row->setMinimumHeight(kCompactControlHeight);
            m_reasons->addButton(row);
            column->addWidget(row);
        }
        // Switching from one reason to another toggles two buttons and so calls refresh twice,
        // which does no harm because it only derives the controls from the current state.
        connect(m_reasons, &QButtonGroup::buttonToggled, this, [this] { refresh(); });

        auto *detailsLabel = new QLabel(texts.reportDetailsLabel());
        column->addWidget(detailsLabel);
        m_details = new QPlainTextEdit;
        m_details->setObjectName(u"content-report-details"_s);
        m_details->setAccessibleName(detailsLabel->text());
        m_details->setTabChangesFocus(true);
        detailsLabel->setBuddy(m_details);
        column->addWidget(m_details);
        m_counter = new QLabel;
        m_counter->setObjectName(u"content-report-counter"_s);
        m_counter->setProperty("tone", u"muted"_s);
        m_counter->setAlignment(Qt::AlignRight);
        column->addWidget(m_counter);
        connect(m_details, &QPlainTextEdit::textChanged, this, [this] { limitDetails(); });

        m_error = new QLabel(texts.reportSubmitFailed());
        m_error->setObjectName(u"content-report-error"_s);
        m_error->setProperty("tone", u"error"_s);
        m_error->setWordWrap(true);
        m_error->hide();
        column->addWidget(m_error);
        column->addStretch();

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(kPaddingXl, kPaddingXl, kPaddingXl, kPaddingL);
        outer->setSpacing(kPaddingL);
        m_scroll = new WindowFittedScrollArea(body, kWindowMargin);
        outer->addWidget(m_scroll, 1);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(kPaddingS);
        actions->addStretch();
        m_cancel = new QPushButton(texts.reportCancelLabel());
        m_cancel->setObjectName(u"content-report-cancel"_s);
        m_cancel->setProperty("variant", u"text"_s);
        m_cancel->setMinimumSize(kControlHeight, kControlHeight);
        m_submitButton = new QPushButton;
        m_submitButton->setObjectName(u"content-report-submit"_s);
        m_submitButton->setMinimumSize(kControlHeight, kControlHeight);
        actions->addWidget(m_cancel);
        actions->addWidget(m_submitButton);
        outer->addLayout(actions);

        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (!m_submitting)
                AppNavigator::of(this)->pop();
        });
        connect(m_submitButton, &QPushButton::clicked, this, [this] {
            runDetached(runSubmit(), u"content report dialog"_s);
        });

        // One turn a second, repeated until stopped: the angle runs linearly from 0 to 360, so it
        // is 90 after 250 ms. Each step draws a new button icon, looking up the theme again so
        // that a change during a submit is picked up.
        m_spinner = new QVariantAnimation(this);
        m_spinner->setStartValue(0);
        m_spinner->setEndValue(360);
        m_spinner->setDuration(1000);
        m_spinner->setLoopCount(-1);
        connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &angle) {
            const VantleAppTheme &current = ThemeScope::of(this);
            m_submitButton->setIcon(
                ControlIcons::spinnerIcon(kSpinnerSize,
                                          kSpinnerSize,
                                          current.components.filledButton.foreground,
                                          2,
                                          angle.toInt(),
                                          devicePixelRatioF()));
        });
        // These come last because they use the widgets created above; refresh in particular
        // touches the scroll area, the buttons and the spinner without null checks.
        resizeDetails();
        refresh();
    }

    bool isSubmitting() const { return m_submitting; }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The theme in scope is known once the dialog sits in its route.
        m_title->setFont(ThemeScope::of(this).components.dialog.titleStyle.font(
            VantleTextScaleBoundary::of(this)));
        QWidget::showEvent(event);
    }

private:
    // Runs one attempt. The reason and details are copied before the wait, and the flag is set
    // before it too, so a second click arriving meanwhile returns at the first check.
    QCoro::Task<> runSubmit()
    {
        QAbstractButton *chosen = m_reasons->checkedButton();
        if (m_submitting || !chosen)
            co_return;
        const QString code = chosen->property("reasonCode").toString();
        const QString details = m_details->toPlainText();
        m_submitting = true;
        m_failed = false;
        refresh();
        const QPointer<ContentReportDialog> self(this);
        bool accepted = false;
        // A std::exception from submit, whether thrown at the call or during the wait, counts as a
        // failed attempt and is not passed on.
        try {
            QCoro::Task<> pending = m_submit(code, details);
            co_await std::move(pending);
            accepted = true;
        } catch (const std::exception &) {
            accepted = false;
        }
        // The dialog may have been deleted during the wait, so no member may be touched before
        // this check.
        if (!self)
            co_return;
        // m_submitting stays set on this path, which keeps the controls locked while the dialog
        // goes away.
        if (accepted) {
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pop(QVariant(true));
            co_return;
        }
        m_submitting = false;
        m_failed = true;
        refresh();
    }

    // With 1000 units accepted, typing one more restores the accepted text, so a character typed
    // in the middle does not push out the last one. With 990 accepted, pasting 20 gives 1010,
    // which is cut at the end to 1000.
    void limitDetails()
    {
        const QString text = m_details->toPlainText();
        if (text.size() > kMaxDetailsLength) {
            // As a length limit does: a text already at the limit stays as it was, anything
            // else is cut at the limit.
            const QString kept = m_accepted.size() >= kMaxDetailsLength
                                     ? m_accepted
                                     : limited(text, kMaxDetailsLength);
            // setPlainText moves the cursor to the start, so its position is saved first and
            // capped to the kept text: 1010 after a paste at the end becomes 1000.
            const int position = std::min<int>(m_details->textCursor().position(), kept.size());
            // Without the blocker setPlainText would emit textChanged and enter this method again.
            const QSignalBlocker blocker(m_details);
            m_details->setPlainText(kept);
            QTextCursor cursor = m_details->textCursor();
            cursor.setPosition(position);
            m_details->setTextCursor(cursor);
        }
        m_accepted = m_details->toPlainText();
        resizeDetails();
        refresh();
    }

    // The layout of a QPlainTextEdit reports its document height in lines, not pixels, wrapped
    // lines included. One line therefore still gives a field of two, and seven give a field of
    // four that scrolls inside.
    void resizeDetails()
    {
        const QFontMetrics metrics(m_details->font());
        const int lines =
            std::clamp(int(m_details->document()->documentLayout()->documentSize().height()),
                       kMinDetailsLines,
                       kMaxDetailsLines);
        const QMargins margins = m_details->contentsMargins();
        m_details->setFixedHeight(lines * metrics.lineSpacing() + margins.top() + margins.bottom() +
                                  2 * int(m_details->document()->documentMargin()) + kPaddingS);
        // The field's new height changes the content of the scroll area, so the outer layout has
        // to ask for the area's size again.
        if (m_scroll)
            m_scroll->updateGeometry();
    }

    // Derives the state of the controls from the two flags, the checked reason and the text. It
    // can be called at any time after construction and as often as needed.
    void refresh()
    {
        const bool chosen = m_reasons->checkedButton() != nullptr;
        for (QAbstractButton *row : m_reasons->buttons())
            row->setEnabled(!m_submitting);
        m_details->setReadOnly(m_submitting);
        m_details->setEnabled(!m_submitting);
        m_counter->setText(QString::number(m_details->toPlainText().size()) + u'/' +
                           QString::number(kMaxDetailsLength));
        // isVisibleTo ignores that the dialog itself may not be shown yet, which isVisible would
        // report as hidden. The comparison limits the new layout to real changes of the error
        // line.
        if (m_error->isVisibleTo(this) != m_failed) {
            m_error->setVisible(m_failed);
            m_scroll->updateGeometry();
        }
        m_cancel->setEnabled(!m_submitting);
        // A reason is required; the details may stay empty.
        m_submitButton->setEnabled(chosen && !m_submitting);
        if (m_submitting) {
            m_submitButton->setText({});
            m_submitButton->setIconSize(QSize(kSpinnerSize, kSpinnerSize));
            m_spinner->start();
        } else {
            // A spinner left running would put its icon back on the button at the next step.
            m_spinner->stop();
            m_submitButton->setIcon({});
            m_submitButton->setText(m_texts.reportSubmitLabel());
        }
    }

    // Kept for the dialog's whole life, since every new attempt calls the same function again.
    ContentReportSubmit m_submit;
    ReportingTexts m_texts;
    bool m_submitting = false;
    // Set by a failed attempt and cleared when the next one starts; editing the text or changing
    // the reason leaves the error line in place.
    bool m_failed = false;
    // The details as they last passed the limit, which limitDetails falls back to when a full text
    // would grow.
    QString m_accepted;
    QLabel *m_title = nullptr;
    QWidget *m_scroll = nullptr;
    QButtonGroup *m_reasons = nullptr;
    QPlainTextEdit *m_details = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submitButton = nullptr;
    QVariantAnimation *m_spinner = nullptr;
};

} // namespace

QStringList contentReportReasonCodes()
{
    QStringList codes;
    for (const Reason &reason : kReasons)
        codes.append(QString::fromUtf16(reason.code));
    return codes;
}

// The match is exact and case-sensitive, so a code missing from the table, such as "spam", comes
// back unchanged and can still be displayed.
QString contentReportReasonLabel(const QWidget *context, const QString &code)
{
    const ReportingTexts texts = ReportingTexts::of(context);
    for (const Reason &reason : kReasons) {
        if (code == QString::fromUtf16(reason.code))
            return (texts.*reason.label)();
    }
    return code;
}

QCoro::Task<bool> showContentReportDialog(QWidget *context,
                                          QString description,
                                          ContentReportSubmit submit,
                                          QString title)
{
    // Without a root navigator there is nowhere to show the dialog: the answer is false and submit
    // is never called.
    AppNavigator *navigator = AppNavigator::rootOf(context);
    if (!navigator)
        co_return false;
    auto *dialog =
        new ContentReportDialog(std::move(submit), title, description, ReportingTexts::of(context));
    DesktopPopoverOptions options;
    options.anchorToWindow = true;
    options.name = u"content-report-dialog"_s;
    AppRoute route = desktopPopoverRoute(navigator, context, dialog, options);
    // While a submit runs neither Escape nor a click beside the dialog closes it.
    const QPointer<ContentReportDialog> guard(dialog);
    // The route may ask after the dialog is gone; there is no submit left to protect then, so the
    // pop is allowed.
    route.allowPop = [guard] {
        return !guard || !guard->isSubmitting();
    };
    QCoro::Task<AppNavigator::Result> pending = navigator->push(std::move(route));
    const AppNavigator::Result result = co_await std::move(pending);
    // Closing without a value leaves the result empty and reads as false, so true comes from the
    // pop in runSubmit.
    co_return result && result->toBool();
}
