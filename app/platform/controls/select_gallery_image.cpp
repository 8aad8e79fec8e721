#include "platform/controls/select_gallery_image.h"

#include "core/async_wakeup.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/vantle_tokens.h"
#include "platform/platform_texts.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Keeps the dialog centred in its window, within the dialog insets, as the window resizes.
class DialogPlacement : public QObject
{
public:
    explicit DialogPlacement(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->parentWidget()->installEventFilter(this);
        place();
    }

    void place()
    {
        const QWidget *window = m_dialog->parentWidget();
        const int inset = VantleToken::kPaddingXl;
        const QSize room = window->size().shrunkBy(QMargins(inset, inset, inset, inset));
        const QSize size = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
        const QSize fitted = size.boundedTo(room).expandedTo(QSize(0, 0));
        m_dialog->setGeometry(QRect(QPoint((window->width() - fitted.width()) / 2,
                                           (window->height() - fitted.height()) / 2),
                                    fitted));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog->parentWidget() && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    QWidget *m_dialog;
};

QCoro::Task<std::optional<QString>> pickWithDialog(QWidget *parent)
{
    struct Outcome
    {
        bool done = false;
        std::optional<QString> file;
    };

    QWidget *window = parent->window();
    const PlatformTexts texts = PlatformTexts::of(parent);
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();

    // Qt's own dialog rather than the desktop's: only a widget dialog can live inside the
    // window, as every dialog of the application does.
    QPointer<QFileDialog> dialog = new QFileDialog(window);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setObjectName(u"select-gallery-image-dialog"_s);
    dialog->setAutoFillBackground(true);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(texts.chooseImageTitle());
    dialog->setAccessibleName(dialog->windowTitle());
    dialog->setNameFilter(texts.imageFilesFilterName() +
                          u" (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif)"_s);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    new DialogPlacement(dialog);

    const auto wakeup = std::make_unique<AsyncWakeup>();
    const auto outcome = std::make_shared<Outcome>();
    AsyncWakeup *waker = wakeup.get();
    QObject::connect(dialog, &QDialog::finished, waker, [dialog, outcome, waker](int result) {
        if (result == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
            outcome->file = dialog->selectedFiles().constFirst();
        outcome->done = true;
        waker->wake();
    });
    const auto endWithout = [outcome, waker] {
        outcome->done = true;
        waker->wake();
    };
    QObject::connect(dialog, &QObject::destroyed, waker, endWithout);
    QObject::connect(parent, &QObject::destroyed, waker, endWithout);

    dialog->open();
    dialog->raise();
    dialog->setFocus(Qt::OtherFocusReason);

    while (!outcome->done)
        co_await wakeup->wait();

    if (dialog)
        dialog->deleteLater();
    if (focusBefore)
        focusBefore->setFocus(Qt::OtherFocusReason);
    const std::optional<QString> file = outcome->file;
    co_return file;
}

} // namespace

QCoro::Task<std::optional<QString>> selectGalleryImage(QWidget *parent, ImageSelector imageSelector)
{
    if (imageSelector) {
        QCoro::Task<std::optional<QString>> picking = imageSelector(ImageSource::gallery);
        const std::optional<QString> file = co_await std::move(picking);
        co_return file;
    }
    if (!parent)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> picking = pickWithDialog(parent);
    const std::optional<QString> file = co_await std::move(picking);
    co_return file;
}
