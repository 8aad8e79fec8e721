/*
 * Draws the payments as rows of equal height inside a single widget, with no child widget per
 * payment. restyle() derives the line and row heights from the theme's fonts, and painting, hit
 * testing, scrolling and the size hint all compute positions from them. Mouse, keyboard and focus
 * handling share one current row, changed through setCurrentRow(), which also repaints, scrolls
 * and informs assistive tools. A row's link leaves the widget as the linkActivated() signal;
 * nothing is opened here.
 */
#include "features/billing/billing_payment_list.h"

#include "features/billing/billing_format.h"
#include "features/billing/billing_payment_list_accessible.h"
#include "features/billing/texts/billing_texts.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VantleToken;

namespace {

constexpr int kRowPadding = 12;
// From the top: date and amount, title, chips with the payment method, then the discount with the
// link button. Lines without content keep their space, so that the row height stays uniform.
constexpr int kLines = 4;
constexpr int kChipPadding = 8;

QString sourceLabel(const QString &source, const BillingTexts &texts)
{
    if (source == u"stripe"_s)
        return texts.billingSourceOnline();
    if (source == u"offline"_s || source == u"admin"_s)
        return texts.billingSourceOffline();
    // An unknown source gives an empty text, and paintEvent() then draws no chip for it.
    return {};
}

QString discountLabel(const QString &kind, const BillingTexts &texts)
{
    if (kind == u"agency"_s)
        return texts.billingDiscountAgency();
    if (kind == u"referral"_s)
        return texts.billingDiscountReferral();
    if (kind == u"coupon"_s)
        return texts.billingDiscountCoupon();
    // Other kinds get the general label, so a discount line is never without a name.
    return texts.billingDiscountPayment();
}

QString dateOf(const PaymentRecord &payment)
{
    return payment.created ? BillingFormat::formatDate(*payment.created) : QString();
}

QString titleOf(const PaymentRecord &payment, const BillingTexts &texts)
{
    return payment.ledgerKind == u"aws_ou_budget"_s ? texts.billingPaymentAws()
                                                    : texts.billingPaymentTopup();
}

QString amountOf(const PaymentRecord &payment)
{
    return BillingFormat::money(payment.amount, payment.currency);
}

} // namespace

BillingPaymentList::BillingPaymentList(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"billing-payments-list"_s);
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent() could
    // not change the cursor on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    BillingPaymentListAccessible::install();
    // The fixed policy makes the size hint the exact height, so each change of the row count or
    // row height has to call updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    restyle();
}

void BillingPaymentList::setPayments(QList<PaymentRecord> payments)
{
    m_payments = std::move(payments);
    // The index is kept, not the payment it pointed to. With row 7 current, a new list of 3 moves
    // it to 2 and an empty list to -1, which stands for no row.
    if (m_currentRow >= m_payments.size())
        m_currentRow = m_payments.isEmpty() ? -1 : int(m_payments.size()) - 1;
    // Tells assistive tools that the set of rows has changed, as there are no child widgets whose
    // coming and going would show it.
    QAccessibleEvent reset(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reset);
    updateGeometry();
    update();
}

std::optional<QString> BillingPaymentList::linkOf(const PaymentRecord &payment)
{
    // The invoice wins when both exist. linkText() chooses its label in the same order, so the two
    // must change together.
    if (payment.invoiceUrl)
        return payment.invoiceUrl;
    return payment.receiptUrl;
}

void BillingPaymentList::restyle()
{
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    // The tallest of the three fonts sets the line; the small label gets 6 more because its chip
    // has a box around the text. Font heights of 20, 19 and 16 give 22, plus the spacing.
    m_lineHeight = std::max({QFontMetrics(theme.textTheme.titleSmall.font(scale)).height(),
                             QFontMetrics(theme.textTheme.bodyMedium.font(scale)).height(),
                             QFontMetrics(theme.textTheme.labelSmall.font(scale)).height() + 6}) +
                   kSpace4;
    // A line height of 24 gives 4 * 24 + 2 * 12 = 120.
    m_rowHeight = kLines * m_lineHeight + 2 * kRowPadding;
    updateGeometry();
    update();
}

QSize BillingPaymentList::sizeHint() const
{
    return {200, std::max(1, int(m_payments.size()) * m_rowHeight)};
}

int BillingPaymentList::rowAt(int y) const
{
    // Negative positions are refused before the division, which rounds towards zero: -5 / 120 is 0
    // and would hit the first row.
    if (m_rowHeight <= 0 || y < 0)
        return -1;
    const int row = y / m_rowHeight;
    return row < m_payments.size() ? row : -1;
}

QRect BillingPaymentList::rowRect(int row) const
{
    // The empty rectangle lets callers pass row -1 to update(), which then repaints nothing.
    if (row < 0 || row >= m_payments.size())
        return {};
    return {0, row * m_rowHeight, width(), m_rowHeight};
}

QString BillingPaymentList::rowName(int row) const
{
    if (row < 0 || row >= m_payments.size())
        return {};
    const PaymentRecord &payment = m_payments[row];
    QStringList parts;
    if (const QString date = dateOf(payment); !date.isEmpty())
        parts << date;
    parts << titleOf(payment, BillingTexts::of(this)) << amountOf(payment);
    return parts.join(u", "_s);
}

QString BillingPaymentList::linkText(int row) const
{
    if (row < 0 || row >= m_payments.size() || !linkOf(m_payments[row]))
        return {};
    const BillingTexts texts = BillingTexts::of(this);
    return m_payments[row].invoiceUrl ? texts.billingDownloadInvoice() : texts.billingViewReceipt();
}

void BillingPaymentList::setCurrentRow(int row)
{
    // Clamping here lets the key handler pass any sum: with 5 rows, row 4 plus a page of 3 asks
    // for 7 and stays on 4. Up with no current row asks for -2 and lands on 0.
    row = m_payments.isEmpty() ? -1 : std::clamp(row, 0, int(m_payments.size()) - 1);
    if (row == m_currentRow)
        return;
    // Both rows need repainting, the old one to lose its focus ring and the new one to gain it.
    update(rowRect(m_currentRow));
    m_currentRow = row;
    update(rowRect(m_currentRow));
    // The list lives in the page's scroll area; keep the row the keyboard is on in view.
    for (QWidget *up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget()) {
            const QRect shown = rowRect(row);
            // ensureVisible() expects coordinates of the scrolled widget, not of this list, which
            // may sit further down inside it.
            const QPoint centre = mapTo(area->widget(), shown.center());
            // The margin of half a row and one pixel around the centre brings the whole row into
            // view: for a height of 120, 61 pixels above and below.
            area->ensureVisible(centre.x(), centre.y(), 0, shown.height() / 2 + 1);
            break;
        }
    }
    // Without focus nothing is announced; focusInEvent() does it when the focus arrives. The child
    // index is the row number, so accessible children must keep the row order.
    if (row >= 0 && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
}

QRect BillingPaymentList::linkRect(int row) const
{
    // linkText() is empty for a row out of range too, so the result of rowAt() can be passed in
    // without a check.
    const QString text = linkText(row);
    if (text.isEmpty())
        return {};
    const QFontMetrics metrics(
        ThemeScope::of(this).textTheme.labelLarge.font(VantleTextScaleBoundary::of(this)));
    // The button sits at the right edge: in a list 600 wide, a text of 80 gives a width of 96 and
    // a left edge at 504.
    const int width = metrics.horizontalAdvance(text) + 2 * kChipPadding;
    // Three lines down puts the button on the row's last line. With 24-pixel lines and 120-pixel
    // rows, row 2 gives 240 + 12 + 72 = 324.
    const int top = row * m_rowHeight + kRowPadding + 3 * m_lineHeight;
    return {this->width() - width, top, width, m_lineHeight};
}

void BillingPaymentList::activateLink(int row)
{
    if (row < 0 || row >= m_payments.size())
        return;
    if (const std::optional<QString> link = linkOf(m_payments[row]))
        Q_EMIT linkActivated(*link);
}

void BillingPaymentList::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // A left press anywhere in a row makes it current, and the link is tested afterwards, so
    // clicking a link also moves the keyboard's row there.
    if (event->button() == Qt::LeftButton && row >= 0)
        setCurrentRow(row);
    if (event->button() == Qt::LeftButton && linkRect(row).contains(event->position().toPoint()))
        activateLink(row);
    else
        QWidget::mousePressEvent(event);
}

void BillingPaymentList::keyPressEvent(QKeyEvent *event)
{
    // The list is as tall as all its rows together, so its own height would make a page the whole
    // list; the parent's height is used instead. A parent of 500 with rows of 120 gives 4 rows,
    // and the result is at least 1.
    const int page = std::max(
        1, (parentWidget() ? parentWidget()->height() : height()) / std::max(1, m_rowHeight));
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(m_currentRow - 1);
        break;
    case Qt::Key_Down:
        setCurrentRow(m_currentRow + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(m_currentRow - page);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(m_currentRow + page);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(int(m_payments.size()) - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a link to open, the key goes to the base class, which leaves it for the parent
        // widgets to handle.
        if (m_currentRow < 0 || !linkOf(m_payments[m_currentRow])) {
            QWidget::keyPressEvent(event);
            return;
        }
        activateLink(m_currentRow);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BillingPaymentList::focusInEvent(QFocusEvent *event)
{
    // The first focus picks row 0, so that the ring and the keys have a row to start from; later
    // focus returns to the row last used.
    if (m_currentRow < 0 && !m_payments.isEmpty())
        setCurrentRow(0);
    else
        update(rowRect(m_currentRow));
    if (m_currentRow >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(m_currentRow);
        QAccessible::updateAccessibility(&focus);
    }
    QWidget::focusInEvent(event);
}

void BillingPaymentList::focusOutEvent(QFocusEvent *event)
{
    // The ring is drawn only while the list has focus, so the row must be repainted when it
    // leaves.
    update(rowRect(m_currentRow));
    QWidget::focusOutEvent(event);
}

void BillingPaymentList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    setCursor(linkRect(rowAt(at.y())).contains(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void BillingPaymentList::paintEvent(QPaintEvent *event)
{
    // Also protects the divisions by m_rowHeight below.
    if (m_payments.isEmpty() || m_rowHeight <= 0)
        return;
    const VantleAppTheme &theme = ThemeScope::of(this);
    const qreal scale = VantleTextScaleBoundary::of(this);
    const BillingTexts texts = BillingTexts::of(this);
    const QFont small = theme.textTheme.bodySmall.font(scale);
    const QFont body = theme.textTheme.bodyMedium.font(scale);
    const QFont amountFont = theme.textTheme.titleSmall.font(scale);
    const QFont chipFont = theme.textTheme.labelSmall.font(scale);
    const QFont linkFont = theme.textTheme.labelLarge.font(scale);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rows the exposed area touches.
    const int first = std::max(0, event->rect().top() / m_rowHeight);
    // An exposed area from y 130 to 370 with rows of 120 draws rows 1 to 3.
    const int last = std::min(int(m_payments.size()) - 1, event->rect().bottom() / m_rowHeight);
    const int w = width();
    for (int row = first; row <= last; ++row) {
        const PaymentRecord &payment = m_payments[row];
        const int top = row * m_rowHeight + kRowPadding;
        // Each line spans the full width, so a left-aligned and a right-aligned text can share it.
        auto line = [&](int index) {
            return QRect(0, top + index * m_lineHeight, w, m_lineHeight);
        };
        if (row > 0) {
            painter.setPen(theme.colors.strokeSubtle);
            painter.drawLine(0, row * m_rowHeight, w, row * m_rowHeight);
        }
        painter.setFont(small);
        painter.setPen(theme.colors.textMuted);
        painter.drawText(line(0), Qt::AlignLeft | Qt::AlignVCenter, dateOf(payment));
        // A copy, so that the strike-out of a refunded payment does not carry over to the rows
        // after it.
        QFont amount = amountFont;
        amount.setStrikeOut(payment.refunded);
        painter.setFont(amount);
        painter.setPen(theme.colors.textPrimary);
        painter.drawText(line(0), Qt::AlignRight | Qt::AlignVCenter, amountOf(payment));
        painter.setFont(body);
        painter.drawText(line(1), Qt::AlignLeft | Qt::AlignVCenter, titleOf(payment, texts));
        QStringList chips;
        if (const QString source = sourceLabel(payment.source, texts); !source.isEmpty())
            chips << source;
        if (payment.refunded)
            chips << texts.billingRefunded();
        if (payment.discount && payment.discount->kind == u"coupon"_s)
            chips << texts.billingCouponApplied();
        int x = 0;
        painter.setFont(chipFont);
        const QFontMetrics chipMetrics(chipFont);
        const QRect chipLine = line(2);
        for (const QString &chip : std::as_const(chips)) {
            const int chipWidth = chipMetrics.horizontalAdvance(chip) + 2 * kChipPadding;
            const QRectF box(x, chipLine.top() + 2, chipWidth, chipLine.height() - kSpace4);
            painter.setPen(theme.colors.stroke);
            painter.setBrush(theme.scheme.surfaceContainerHigh);
            painter.drawRoundedRect(box, kRadiusM, kRadiusM);
            painter.setPen(theme.colors.textPrimary);
            painter.drawText(box, Qt::AlignCenter, chip);
            // After the last chip, x is where the payment method starts; without chips it stays 0
            // and the method begins at the left edge.
            x += chipWidth + kSpace8;
        }
        QStringList method;
        if (!payment.paymentMethod.isEmpty())
            method << payment.paymentMethod;
        if (!payment.paymentReference.isEmpty())
            method << payment.paymentReference;
        if (!method.isEmpty()) {
            painter.setFont(small);
            painter.setPen(theme.colors.textMuted);
            const QRect rest = chipLine.adjusted(x, 0, 0, 0);
            painter.drawText(rest,
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(small).elidedText(
                                 method.join(u" · "_s), Qt::ElideRight, rest.width()));
        }
        // A coupon whose discount is zero still shows its chip above but gets no line here.
        if (payment.discount && payment.discount->amountUsd > 0) {
            painter.setFont(small);
            painter.setPen(theme.scheme.primary);
            painter.drawText(line(3),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             strings(this).billingPaymentDiscount(
                                 discountLabel(payment.discount->kind, texts),
                                 BillingFormat::money(payment.discount->amountUsd)));
        }
        if (const QRect link = linkRect(row); !link.isEmpty()) {
            painter.setFont(linkFont);
            painter.setPen(theme.scheme.primary);
            painter.drawText(link, Qt::AlignCenter, linkText(row));
            if (row == m_currentRow && hasFocus()) {
                // The keyboard's row shows where Enter goes: a ring round its link button.
                painter.setPen(QPen(theme.scheme.primary, 2));
                // The brush is still the chips' fill colour when chips were drawn, and the ring
                // would paint over the link text with it.
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(QRectF(link).adjusted(1, 1, -1, -1), kRadiusM, kRadiusM);
            }
        }
        // A row without a link has no button to ring, so the whole row is framed. The inset of 1
        // keeps the 2-pixel pen inside the row's rectangle, the area repainted when the current
        // row changes.
        if (row == m_currentRow && hasFocus() && linkRect(row).isEmpty()) {
            painter.setPen(QPen(theme.scheme.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rowRect(row)).adjusted(1, 1, -1, -1));
        }
    }
}
