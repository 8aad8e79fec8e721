/*
 * Builds the scanner's layers over a camera preview and keeps them in step with
 * ObjectScannerState. Clicks on the torch, retry and shutter buttons start tasks on the state, and
 * its changed signal leads back to render(), which reads the state afresh. Camera frames take a
 * shorter way: followController() connects the current controller straight to the preview. The
 * widgets must exist before refreshTexts() runs, since it ends in render(), and the state starts
 * last. A tapped label opens its details in a modal sheet.
 */
#include "features/chat/scanner/object_scanner_page.h"

#include "features/chat/scanner/object_recognition_details_sheet.h"
#include "features/chat/scanner/object_recognition_labels_overlay.h"
#include "features/chat/scanner/scanner_glyphs.h"

#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/control_icons.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_toast.h"
#include "platform/navigation/app_navigator.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// The scanner is a camera view: black and white whatever the theme.
constexpr QColor kGuideIdle{255, 255, 255, 179};
constexpr QColor kGuideReady{0x5e, 0xe4, 0x97};
constexpr int kIconButton = 48;
constexpr int kShutter = 68;

// Mixes each channel, alpha included, and truncates. Nothing is clamped, so t has to lie within 0
// and 1. Halfway from kGuideIdle to kGuideReady, red is 174 and alpha 217.
QColor blend(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](int a, int b) {
        return int(a + (b - a) * t);
    };
    return QColor(mix(from.red(), to.red()),
                  mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()),
                  mix(from.alpha(), to.alpha()));
}

// The newest camera frame, scaled to cover the area.
class ScannerPreview : public QWidget
{
public:
    using QWidget::QWidget;
    void setFrame(QImage frame)
    {
        m_frame = std::move(frame);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // Expanding keeps the proportions and lets the longer side overhang, split evenly by the
        // negative offset. A 640 by 480 frame in a 400 by 600 area becomes 800 by 600, drawn from
        // x -200.
        const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                           scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

// The frame the object should fill: 82 % by 54 %, its outline greener as readiness grows.
class ScannerGuide : public QWidget
{
public:
    explicit ScannerGuide(QWidget *parent) : QWidget(parent)
    {
        // The guide spans the whole page, so without this it would take the clicks meant for
        // widgets below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF box(width() * 0.82, height() * 0.54);
        const QRectF frame(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2),
                           box);
        painter.setPen(QPen(blend(kGuideIdle, kGuideReady, m_progress), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 24, 24);
    }

private:
    double m_progress = 0;
};

// 210 by 4, rounded: the readiness value, or a sweep without one.
class ReadinessBar : public QWidget
{
public:
    explicit ReadinessBar(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(210, 4);
        m_sweep.setStartValue(0.0);
        m_sweep.setEndValue(1.0);
        m_sweep.setDuration(1400);
        m_sweep.setLoopCount(-1);
        connect(&m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // An empty value switches to the sweep, a number back to the bar. The sweep runs only while
    // the bar is visible: a call on a hidden bar leaves the start to showEvent(). Repeated calls
    // without a value don't restart it, as start() does nothing on a running animation.
    void setValue(std::optional<double> value)
    {
        m_value = value;
        setAccessibleDescription(value ? QString::number(int(*value * 100)) + u'%' : QString());
        if (!value && isVisible())
            m_sweep.start();
        else if (value)
            m_sweep.stop();
        update();
    }
    bool isIndeterminate() const { return !m_value; }
    std::optional<double> value() const { return m_value; }

protected:
    void showEvent(QShowEvent *) override
    {
        if (!m_value)
            m_sweep.start();
    }
    void hideEvent(QHideEvent *) override { m_sweep.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 61));
        painter.drawRoundedRect(rect(), 2, 2);
        painter.setBrush(Qt::white);
        if (m_value) {
            painter.drawRoundedRect(QRectF(0, 0, width() * *m_value, height()), 2, 2);
            return;
        }
        const double at = m_sweep.currentValue().toDouble();
        const double span = width() * 0.3;
        // The segment starts just left of the bar and ends just past its right edge, so its 63 px
        // slide fully in and out; the intersection trims the overhang. Halfway, left is 273 * 0.5
        // - 63 = 73.5.
        const double left = (width() + span) * at - span;
        painter.drawRoundedRect(QRectF(left, 0, span, height()).intersected(QRectF(rect())), 2, 2);
    }

private:
    // Starts as a number, so no sweep runs until a call to setValue() without one.
    std::optional<double> m_value = 0.0;
    QVariantAnimation m_sweep;
};

// The white disc that takes a photo; a spinner while one is taken.
class ShutterButton : public QAbstractButton
{
public:
    explicit ShutterButton(QWidget *parent) : QAbstractButton(parent)
    {
        // The extra 12 leaves 6 on each side of the disc, room for the shadow drawn 3 lower.
        setFixedSize(kShutter + 12, kShutter + 12);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setBusy(bool busy)
    {
        m_busy = busy;
        // A disabled button gives no clicks, so the shutter can't ask for a second photo while one
        // is being taken.
        setEnabled(!busy);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(6, 6, kShutter, kShutter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 97));
        painter.drawEllipse(disc.translated(0, 3));
        painter.setBrush(isDown() ? QColor(230, 230, 230) : QColor(Qt::white));
        painter.setPen(QPen(QColor(255, 255, 255, 179), 5));
        // The inset is half the 5 px pen, so the ring's outer edge lies on the disc's own outline.
        painter.drawEllipse(disc.adjusted(2.5, 2.5, -2.5, -2.5));
        if (hasFocus()) {
            painter.setPen(QPen(Qt::black, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(disc.adjusted(8, 8, -8, -8));
        }
        if (m_busy)
            ControlIcons::paintSpinner(painter, disc.adjusted(20, 20, -20, -20), Qt::black, 2, 0);
    }

private:
    bool m_busy = false;
};

QToolButton *scannerIconButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kIconButton, kIconButton);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    // The radius is half of kIconButton, which makes the square a circle; the two have to change
    // together.
    button->setStyleSheet(
        u"QToolButton { background: rgba(0, 0, 0, 117); border: none; "
        u"border-radius: 24px; } QToolButton:focus { border: 2px solid white; }"_s);
    return button;
}

} // namespace

ObjectScannerPage::ObjectScannerPage(CameraBackend &backend,
                                     ObjectScannerState::RecognizeObject recognizeObject,
                                     AppLifecycle &lifecycle,
                                     QWidget *parent)
    : QWidget(parent)
    , m_state(new ObjectScannerState(backend, std::move(recognizeObject), lifecycle, this))
{
    setObjectName(u"object-scanner-page"_s);
    setAutoFillBackground(false);

    auto *preview = new ScannerPreview(this);
    preview->setObjectName(u"object-scanner-preview"_s);
    // ScannerPreview is local to this source, so the member keeps only a base type.
    // followController() casts it back, as render() does with the guide, the bar and the shutter;
    // those casts rely on exactly these objects being assigned.
    m_preview = preview;
    m_spinner = new CircularProgressIndicator(this);
    m_spinner->setObjectName(u"object-scanner-spinner"_s);

    m_errorView = new QWidget(this);
    m_errorView->setObjectName(u"object-scanner-error"_s);
    auto *errorLayout = new QVBoxLayout(m_errorView);
    errorLayout->setAlignment(Qt::AlignCenter);
    m_errorIcon = new QLabel(m_errorView);
    m_errorIcon->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(m_errorView);
    m_errorText->setObjectName(u"object-scanner-error-text"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(u"color: white; font-size: 15px;"_s);
    m_retry = new QPushButton(m_errorView);
    m_retry->setObjectName(u"object-scanner-retry"_s);
    m_retry->setStyleSheet(u"QPushButton { color: white; background: transparent; border: 1px "
                           u"solid rgba(255, 255, 255, 138); border-radius: 18px; padding: 8px "
                           u"18px; } QPushButton:focus { border-color: white; }"_s);
    m_retry->setIcon(
        ScannerGlyphs::icon(ScannerGlyphs::Glyph::retry, 18, Qt::white, Qt::gray, this));
    errorLayout->addWidget(m_errorIcon);
    errorLayout->addSpacing(16);
    errorLayout->addWidget(m_errorText);
    errorLayout->addSpacing(18);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);

    m_guide = new ScannerGuide(this);

    m_close = scannerIconButton(u"object-scanner-close"_s, this);
    m_close->setIcon(ScannerGlyphs::icon(
        ScannerGlyphs::Glyph::close, 22, Qt::white, QColor(255, 255, 255, 77), this));
    m_title = new QLabel(this);
    m_title->setObjectName(u"object-scanner-title"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(u"color: white; font-size: 16px; font-weight: 800;"_s);
    m_torch = scannerIconButton(u"object-scanner-flashlight"_s, this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"object-scanner-capture-panel"_s);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background on the panel itself; a bare rule would also apply to
    // the children.
    m_panel->setStyleSheet(u"#object-scanner-capture-panel { background: rgba(0, 0, 0, 140); }"_s);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(16, 14, 16, 18);
    panelLayout->setSpacing(0);
    m_status = new QLabel(m_panel);
    m_status->setObjectName(u"object-scanner-status"_s);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(u"color: white; font-weight: 700;"_s);
    auto *bar = new ReadinessBar(m_panel);
    bar->setObjectName(u"object-scanner-progress"_s);
    m_progress = bar;
    auto *shutter = new ShutterButton(m_panel);
    shutter->setObjectName(u"object-scanner-manual-capture"_s);
    m_shutter = shutter;
    panelLayout->addWidget(m_status);
    panelLayout->addSpacing(12);
    panelLayout->addWidget(m_progress, 0, Qt::AlignHCenter);
    panelLayout->addSpacing(16);
    panelLayout->addWidget(m_shutter, 0, Qt::AlignHCenter);

    m_labels = new ObjectRecognitionLabelsOverlay(this);
    m_labels->hide();

    const QPointer<ObjectScannerPage> self = this;
    // pop() isn't told which page to remove, so the check keeps a click from popping something
    // opened above this page.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this);
            navigator && navigator->isCurrent(this))
            navigator->pop();
    });
    connect(m_torch, &QToolButton::clicked, this, [this] {
        runDetached(m_state->toggleTorch(), u"scanner: flashlight"_s);
    });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        runDetached(m_state->initializeCamera(), u"scanner: open the camera"_s);
    });
    connect(shutter, &QAbstractButton::clicked, this, [this] {
        runDetached(m_state->takePicture(), u"scanner: take a photo"_s);
    });
    connect(m_labels,
            &ObjectRecognitionLabelsOverlay::openDetails,
            this,
            [this](const ObjectRecognitionLabelEntry &entry) {
                runDetached(showRecognitionDetails(entry), u"scanner: details"_s);
            });
    connect(m_state, &ObjectScannerState::changed, this, [this] { render(); });
    connect(m_state, &ObjectScannerState::toastRequested, this, [this](const QString &message) {
        AppToast::show(this, message, AppToastTone::error);
    });

    refreshTexts();
    m_state->start();
}

ObjectScannerPage::~ObjectScannerPage()
{
    // The state goes first, so no signal of it reaches a half-destroyed page.
    disconnect(m_frameConnection);
    // The member is already null while the state is destroyed, so a render() or refreshTexts() in
    // that time returns at its first check.
    delete std::exchange(m_state, nullptr);
}

// Hands the strings to the state before rendering, because render() takes the status and error
// texts from there. Ending in render() also renews the labels' hint.
void ObjectScannerPage::refreshTexts()
{
    if (!m_state)
        return;
    const ScannerTexts texts = ScannerTexts::of(this);
    const AppStrings &table = strings(this);
    m_state->setStrings(table);
    m_title->setText(texts.title());
    m_close->setToolTip(table.closeLabel());
    m_close->setAccessibleName(table.closeLabel());
    m_torch->setToolTip(texts.flashlight());
    m_torch->setAccessibleName(texts.flashlight());
    m_retry->setText(table.retryLabel());
    m_shutter->setAccessibleName(texts.takePhotoManually());
    m_shutter->setToolTip(texts.takePhotoManually());
    render();
}

// Runs on every render, but does its work only when the state holds a different controller. The
// old connection is cut first, so late frames of the old camera can't overwrite the new one's.
void ObjectScannerPage::followController()
{
    CameraController *controller = m_state->controller();
    if (controller == m_followedController)
        return;
    disconnect(m_frameConnection);
    m_followedController = controller;
    auto *preview = static_cast<ScannerPreview *>(m_preview);
    // Shows the frame the controller already has instead of waiting for the next; without a
    // controller, a null image clears the last picture to black.
    preview->setFrame(controller ? controller->previewFrame() : QImage());
    // The controller is the sender and the preview the context, so the connection ends when either
    // is destroyed and the lambda never meets a dead pointer.
    if (controller)
        m_frameConnection = connect(
            controller, &CameraController::previewFrameChanged, preview, [preview, controller] {
                preview->setFrame(controller->previewFrame());
            });
}

void ObjectScannerPage::render()
{
    if (!m_state)
        return;
    const ObjectScannerState &state = *m_state;
    followController();
    const std::optional<QString> error = state.errorMessage();
    // Three cases: an error shows the error view, a live camera the preview, and anything else the
    // spinner. The guide stays up in the last two, so it's already visible while the camera opens.
    const bool live = !error && !state.isInitializing() && state.hasInitializedCamera();
    m_errorView->setVisible(error.has_value());
    if (error)
        m_errorText->setText(*error);
    m_errorIcon->setPixmap(
        ScannerGlyphs::icon(ScannerGlyphs::Glyph::cameraOff, 42, Qt::white, Qt::gray, this)
            .pixmap(42, 42));
    m_spinner->setVisible(!error && !live);
    m_preview->setVisible(live);
    m_guide->setVisible(!error);
    static_cast<ScannerGuide *>(m_guide)->setProgress(state.readinessProgress());

    m_torch->setEnabled(state.controller() != nullptr);
    const ScannerGlyphs::Glyph torchGlyph =
        state.isTorchEnabled() ? ScannerGlyphs::Glyph::flashOn : ScannerGlyphs::Glyph::flashOff;
    m_torch->setIcon(
        ScannerGlyphs::icon(torchGlyph, 22, Qt::white, QColor(255, 255, 255, 77), this));
    m_torch->setProperty("torchOn", state.isTorchEnabled());

    m_status->setText(state.statusText());
    static_cast<ReadinessBar *>(m_progress)
        ->setValue(state.automaticCaptureUnavailable() ? std::nullopt
                                                       : std::optional(state.readinessProgress()));
    static_cast<ShutterButton *>(m_shutter)->setBusy(state.isCapturing());

    const ObjectRecognitionLabelSlots &slots = state.labelSlots();
    m_labelsEmpty = slots.isEmpty();
    m_labels->setVisible(!m_labelsEmpty);
    // setEntries() deletes and rebuilds the chips, so it's skipped for empty slots; the overlay is
    // hidden then.
    if (!m_labelsEmpty)
        m_labels->setEntries(slots.values(), ScannerTexts::of(this).tapForDetails());
    // Has to follow the new status text and chips, because the panel's size hint and
    // contentHeight() depend on them.
    layoutLayers();
    // layoutLayers() raises the controls and the panel, so this has to come after it for the
    // labels to end up on top.
    m_labels->raise();
}

void ObjectScannerPage::resizeEvent(QResizeEvent *)
{
    layoutLayers();
}

void ObjectScannerPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void ObjectScannerPage::layoutLayers()
{
    const QRect area = rect();
    m_preview->setGeometry(area);
    m_guide->setGeometry(area);
    m_spinner->move(area.center() - QPoint(m_spinner->width() / 2, m_spinner->height() / 2));
    m_spinner->resize(m_spinner->sizeHint());
    const int errorWidth = std::min(area.width() - 48, 420);
    m_errorView->setGeometry(
        (area.width() - errorWidth) / 2, area.height() / 2 - 110, errorWidth, 220);
    constexpr int kMargin = 12;
    m_close->move(kMargin, kMargin);
    m_torch->move(area.width() - kMargin - kIconButton, kMargin);
    // Equal room is kept on both sides for the buttons, so the centred title sits in the middle of
    // the page: at 400 wide it runs from 60 to 340.
    m_title->setGeometry(
        kMargin + kIconButton, kMargin, area.width() - 2 * (kMargin + kIconButton), kIconButton);
    const int panelHeight = m_panel->sizeHint().height();
    m_panel->setGeometry(0, area.height() - panelHeight, area.width(), panelHeight);
    const int labelsTop = kMargin + kIconButton + 16;
    // The overlay is only as high as its chips: 52 for one, 52 + 12 + 52 = 116 for two, starting
    // at y 76.
    m_labels->setGeometry(16, labelsTop, area.width() - 32, m_labels->contentHeight());
    // Each raise() puts its widget above those before, so the order here is the stacking order,
    // with the panel above the others raised here and the preview and guide below.
    m_spinner->raise();
    m_errorView->raise();
    m_close->raise();
    m_title->raise();
    m_torch->raise();
    m_panel->raise();
}

// The entry comes by value because the coroutine goes on after the signal returns; the signal's
// reference points into the overlay's entries, which the next render() may replace.
QCoro::Task<> ObjectScannerPage::showRecognitionDetails(ObjectRecognitionLabelEntry entry)
{
    // Scan another closes the sheet, as its close button does.
    const auto sheetHolder = std::make_shared<QPointer<QWidget>>();
    // The callback is needed before the sheet it closes exists, so it shares a holder that is
    // filled right after. The QPointer in it turns null when the sheet is destroyed, and the
    // callback then does nothing. The isCurrent() check keeps pop() from removing something opened
    // above the sheet.
    auto *sheet = new ObjectRecognitionDetailsSheet(entry.result, entry.image.bytes, [sheetHolder] {
        QWidget *shown = *sheetHolder;
        AppNavigator *navigator = shown ? AppNavigator::of(shown) : nullptr;
        if (navigator && navigator->isCurrent(shown))
            navigator->pop();
    });
    *sheetHolder = sheet;
    AppModalOptions options;
    options.desktopConstraints = AppBoxConstraints{420, 620, 0, 720};
    QCoro::Task<std::optional<QVariant>> modal = showAppModal(this, sheet, options);
    co_await std::move(modal);
}
