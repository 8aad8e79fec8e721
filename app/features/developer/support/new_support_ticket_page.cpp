/*
 * Builds the form for a new support ticket and keeps it in step with its state object. Category
 * and screenshots live in the state, while subject and description stay in their fields until
 * submit passes them on. Each change signal from the state leads to showState, which sets values,
 * enabled flags and error lines anew and rebuilds the screenshot cards. When the state reports a
 * created ticket, the page opens it in place of the form.
 */
#include "features/developer/support/new_support_ticket_page.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "features/developer/support/new_support_ticket_page_state.h"
#include "features/developer/support/support_body.h"
#include "features/developer/support/support_service.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/outlined_card.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Side of the square preview, in device-independent pixels.
constexpr int kPreview = 64;

QLabel *errorLine(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setProperty("tone", u"error"_s);
    label->setWordWrap(true);
    return label;
}

// Takes the remove button ready made, since its click needs the page's state; adding it to the
// card's layout hands it to the card.
QWidget *screenshotCard(const SupportScreenshot &shot, int index, qreal ratio, QWidget *remove)
{
    auto *card = new OutlinedCard(u"support-screenshot-"_s + QString::number(index), 8, 0);
    auto *row = new QHBoxLayout;
    auto *preview = new QLabel;
    preview->setFixedSize(kPreview, kPreview);
    preview->setAlignment(Qt::AlignCenter);
    // Fitted, not cropped.
    QPixmap pixmap = QPixmap::fromImage(QImage::fromData(shot.bytes, "png")
                                            .scaled(QSize(kPreview, kPreview) * ratio,
                                                    Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation));
    // The image was scaled to physical pixels, and this maps it back to logical size. At ratio 2 a
    // 200x100 screenshot becomes 128x64 pixels and is drawn as 64x32 inside the 64x64 label.
    pixmap.setDevicePixelRatio(ratio);
    preview->setPixmap(pixmap);
    preview->setAccessibleName(shot.name);
    row->addWidget(preview);
    auto *name = new QLabel(shot.name);
    name->setWordWrap(true);
    row->addWidget(name, 1);
    row->addWidget(remove, 0, Qt::AlignTop);
    card->column()->addLayout(row);
    return card;
}

} // namespace

NewSupportTicketPage::NewSupportTicketPage(SupportContext support, QWidget *parent)
    : QWidget(parent), m_support(std::move(support))
{
    setObjectName(u"support-new-ticket-page"_s);
    const SupportCopy &copy = m_support.copy;
    // Picker and copy are captured by value, so the callback does not read them through the page.
    auto picker = m_support.picker;
    // The state keeps the callback, so it holds the page weakly and checks it at each call.
    QPointer<NewSupportTicketPage> self(this);
    m_state = new NewSupportTicketPageState(
        *m_support.service,
        *m_support.session,
        [self, picker, copy]() -> QCoro::Task<QStringList> {
            // Without a page there is no parent for a dialog, so the choice is an empty list, the
            // same as picking nothing. The inner lambda captures nothing, hence its coroutine does
            // not depend on the temporary closure.
            if (!self)
                return []() -> QCoro::Task<QStringList> {
                    co_return QStringList();
                }();
            // A picker supplied in the context replaces the standard file choice.
            return picker ? picker(self) : pickSupportScreenshots(self, copy);
        },
        this);

    auto *body = new SupportBody;
    QVBoxLayout *form = body->column();

    auto *categoryBox = new QWidget;
    auto *categoryLayout = new QVBoxLayout(categoryBox);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->setSpacing(4);
    m_category = new ModalSelectField;
    m_category->setObjectName(u"support-category"_s);
    m_category->setLabel(copy.categoryLabel());
    m_category->setOptionsKey(u"support-category-options"_s);
    QList<ModalSelectOption> options;
    // The raw value goes to the state and from there to the service; only the label is translated.
    for (const QString &value : {u"account"_s, u"plans"_s, u"billing"_s, u"other"_s})
        options.append(ModalSelectOption::of(value, copy.category(value)));
    m_category->setOptions(options);
    // Until the first submit no errors are shown while the user fills in the form. After that each
    // change checks again, so an error disappears as soon as its field is corrected.
    m_category->setOnChangedAs<QString>([this](const QString &value) {
        m_state->setCategory(value);
        if (m_validated)
            validate();
    });
    categoryLayout->addWidget(m_category);
    m_categoryError = errorLine(u"support-category-error"_s, copy.selectCategory());
    m_categoryError->hide();
    categoryLayout->addWidget(m_categoryError);
    form->addWidget(categoryBox);

    m_subject = new CountedTextField(SupportService::kMaxSubjectLength, 1, 1);
    m_subject->editor()->setObjectName(u"support-subject"_s);
    m_subject->setLabel(copy.subjectLabel());
    form->addWidget(m_subject);
    m_description = new CountedTextField(SupportService::kMaxTextLength, 5, 12);
    m_description->editor()->setObjectName(u"support-description"_s);
    m_description->setLabel(copy.descriptionLabel());
    form->addWidget(m_description);
    // The same rule as for the category: live checking starts with the first submit.
    for (CountedTextField *field : {m_subject, m_description}) {
        connect(field, &CountedTextField::textChanged, this, [this] {
            if (m_validated)
                validate();
        });
    }

    auto *notice = new QLabel(copy.privacyNotice());
    notice->setObjectName(u"support-privacy-notice"_s);
    notice->setWordWrap(true);
    form->addWidget(notice);
    m_add = new QPushButton;
    m_add->setObjectName(u"support-add-screenshots"_s);
    m_add->setProperty("variant", u"outlined"_s);
    connect(m_add, &QPushButton::clicked, this, [this] {
        runDetached(m_state->pick(), u"[support] pick screenshots"_s);
    });
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch();
    form->addLayout(addRow);
    auto *hint = new QLabel(copy.screenshotHint());
    hint->setWordWrap(true);
    form->addWidget(hint);
    m_picking = SupportBody::linearProgress(u"support-picking"_s);
    form->addWidget(m_picking);
    m_pickFailed = errorLine(u"support-pick-failed"_s, copy.pickFailed());
    form->addWidget(m_pickFailed);
    // Stays empty here; showScreenshots fills it.
    m_screenshots = new QVBoxLayout;
    m_screenshots->setSpacing(8);
    form->addLayout(m_screenshots);
    m_submitFailed = errorLine(u"support-submit-failed"_s, copy.writeFailed());
    form->addWidget(m_submitFailed);
    m_submit = new QPushButton;
    m_submit->setObjectName(u"support-submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &NewSupportTicketPage::submit);
    auto *submitRow = new QHBoxLayout;
    submitRow->addWidget(m_submit);
    submitRow->addStretch();
    form->addLayout(submitRow);
    form->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(new PageAppBar(copy.create()), body));
    // Connected only after all widgets exist, because showState touches nearly every one of them.
    connect(m_state, &NewSupportTicketPageState::changed, this, &NewSupportTicketPage::showState);
    connect(m_state, &NewSupportTicketPageState::created, this, [this](const QString &id) {
        runDetached(openCreated(id), u"[support] open created ticket"_s);
    });
    // The first call gives the add and submit buttons their texts and hides the progress bar and
    // failure lines that do not apply yet.
    showState();
}

// Checks every field without stopping at the first error, so all missing entries are marked at
// once. Also switches on live checking for later edits.
bool NewSupportTicketPage::validate()
{
    const SupportCopy &copy = m_support.copy;
    m_validated = true;
    const bool category = m_state->category().has_value();
    m_categoryError->setVisible(!category);
    bool valid = category;
    for (CountedTextField *field : {m_subject, m_description}) {
        // Text of blanks alone counts as empty: "   " trims to "" and gets the required message.
        const bool filled = !field->text().trimmed().isEmpty();
        field->setErrorText(filled ? QString() : copy.required());
        valid = valid && filled;
    }
    return valid;
}

void NewSupportTicketPage::submit()
{
    // The busy test comes first, so a call during a running operation does not touch the error
    // marks either.
    if (m_state->isBusy() || !validate())
        return;
    // The texts go out as typed; trimming serves only the check.
    runDetached(m_state->submit(m_subject->text(), m_description->text()),
                u"[support] submit ticket"_s);
}

QCoro::Task<> NewSupportTicketPage::openCreated(QString ticketId)
{
    // The ticket takes the form's place; the route that pushed the form sees it complete.
    QCoro::Task<AppNavigator::Result> shown =
        openSupportTicket(this, m_support, std::move(ticketId), true);
    co_await std::move(shown);
}

// Rebuilds all cards instead of patching them, because names and remove buttons carry the index.
// After removing card 0 of 3, the former cards 1 and 2 become 0 and 1.
void NewSupportTicketPage::showScreenshots()
{
    SupportBody::clearLayout(m_screenshots);
    const QList<SupportScreenshot> &shots = m_state->screenshots();
    for (int i = 0; i < shots.size(); ++i) {
        auto *remove = new QPushButton(u"✕"_s);
        remove->setObjectName(u"support-remove-screenshot-"_s + QString::number(i));
        remove->setToolTip(m_support.copy.removeScreenshot());
        remove->setAccessibleName(m_support.copy.removeScreenshot());
        remove->setProperty("variant", u"icon"_s);
        remove->setEnabled(!m_state->isBusy());
        // The captured index matches the state's list because each removal emits changed, which
        // rebuilds the cards with new indexes.
        connect(remove, &QPushButton::clicked, this, [this, i] { m_state->removeScreenshot(i); });
        // The current device pixel ratio is read at each rebuild, so new previews fit the screen
        // the page is on.
        m_screenshots->addWidget(screenshotCard(shots[i], i, devicePixelRatioF(), remove));
    }
}

// Derives the whole view from the state and keeps no memory of what was shown before, so it can
// run at any time after construction.
void NewSupportTicketPage::showState()
{
    const SupportCopy &copy = m_support.copy;
    const bool busy = m_state->isBusy();
    // An invalid QVariant stands for no category chosen yet.
    m_category->setValue(m_state->category() ? QVariant(*m_state->category()) : QVariant());
    m_category->setEnabled(!busy);
    m_subject->setEnabled(!busy);
    m_description->setEnabled(!busy);
    m_add->setText(u"+  "_s + copy.addScreenshots(int(m_state->screenshots().size())));
    // Has its own condition, since a full list of screenshots also blocks adding while the rest of
    // the form stays usable.
    m_add->setEnabled(m_state->canAddScreenshots());
    m_picking->setVisible(m_state->isPicking());
    m_pickFailed->setVisible(m_state->pickFailed());
    m_submitFailed->setVisible(m_state->submitFailed());
    m_submit->setText(m_state->isSubmitting() ? copy.sending() : copy.submit());
    m_submit->setEnabled(!busy);
    showScreenshots();
}
