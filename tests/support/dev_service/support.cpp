/*
 * Answers the support ticket and help endpoints of a FakeService from data built in memory, apart
 * from help videos and captions, which are read from disk. The ticket handlers share one
 * process-wide Desk, filled on first use; each takes its lock before it searches or changes the
 * tickets and holds it until the reply is built. Created tickets and replies therefore show up in
 * later list and conversation requests. Help articles and guides are rebuilt for each request from
 * the locale and keep no state.
 */
#include "dev_service/support.h"

#include "fake_service.h"
#include "test_paths.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A value of another type becomes an empty string, because get<std::string>() throws on anything
// but a JSON string. Callers can thus treat null, a number and an absent field alike.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

const QString kTickets = u"/api/support/tickets"_s;
// The 120 seeded tickets fill two pages of 50 and one of 20, so a client has to raise the offset
// to reach the oldest.
constexpr int kPageSize = 50;

// The list shows summary, and the conversation repeats it under "ticket". attachments holds the id
// and name of each file while files holds the bytes under the same id, so both must be filled
// together; a listed file without bytes ends as 404 on download.
struct Ticket
{
    Json summary;
    Json messages = Json::array();
    Json attachments = Json::array();
    QHash<QString, QByteArray> files;
};

// The tickets are kept newest first: the seed appends ever older ones and createTicket() prepends.
struct Desk
{
    std::mutex lock;
    QList<Ticket> tickets;
    // Leads from a client's request id to the id of the ticket it produced, so a retried creation
    // finds the first ticket.
    QHash<QString, QString> byRequestId;
    // Continues the seeded numbers, which end at 120; a lower start would give two tickets the
    // same id.
    int next = 121;
};

// Paints a mock window, a blue bar with the caption above a white panel with a red outlined box,
// and returns it as PNG bytes. Drawing text relies on Qt's fonts, so a QGuiApplication has to
// exist when this runs.
QByteArray screenshotPng(const QString &caption)
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 249));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 640, 48), QColor(36, 99, 235));
    painter.fillRect(QRect(24, 80, 280, 24), QColor(203, 213, 225));
    painter.fillRect(QRect(24, 120, 592, 200), Qt::white);
    painter.setPen(QColor(220, 38, 38));
    painter.drawRect(QRect(40, 140, 240, 60));
    painter.setPen(Qt::white);
    painter.drawText(QRect(16, 0, 600, 48), Qt::AlignVCenter, caption);
    // Painting is finished before the image is read for encoding, so no drawing is still pending
    // on it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Counts back from the moment of the call, days and hours together: isoDaysAgo(1, 3) is 27 hours
// ago. The seed uses the hours to place a ticket's creation three hours before the operator's
// answer.
QString isoDaysAgo(int days, int hours = 0)
{
    return QDateTime::currentDateTimeUtc()
        .addDays(-days)
        .addSecs(-3600 * hours)
        .toString(Qt::ISODate);
}

// The lambda runs once, on the first call, and C++ makes concurrent first calls wait for it, so
// seeding needs no lock. The object is never deleted and serves the whole process, so a ticket
// created through one service is also seen through another. Callers must take Desk::lock before
// they touch the content.
Desk &desk()
{
    static Desk *instance = [] {
        auto *made = new Desk;
        static const char *statuses[] = {"pending", "in_progress", "resolved"};
        static const char *categories[] = {"account", "plans", "billing", "other"};
        static const char *subjects[] = {"Cannot sign in on a second computer",
                                         "Upgrade to the team plan",
                                         "Credits missing after a top-up",
                                         "Export of a long conversation fails",
                                         "Invoice address is wrong"};
        // Remainders pick the variants: ticket 1 is T-0001, "plans", "Upgrade to the team plan
        // (#1)" and "in_progress". As 3 and 4 share no factor, each pairing of status and category
        // turns up within twelve tickets.
        for (int i = 1; i <= 120; ++i) {
            Ticket ticket;
            const QString id = u"T-%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            const QString created = isoDaysAgo(i, 3);
            // last_reply_at is null for even numbers, in step with the messages below, where only
            // odd tickets get an operator's answer. Both branches are wrapped in Json because the
            // conditional operator needs a common type.
            ticket.summary =
                Json{{"id", utf8(id)},
                     {"category", categories[i % 4]},
                     {"subject", utf8(QString::fromUtf8(subjects[i % 5]) + u" (#%1)"_s.arg(i))},
                     {"status", statuses[i % 3]},
                     {"created_at", utf8(created)},
                     {"last_reply_at", i % 2 ? Json(utf8(isoDaysAgo(i))) : Json(nullptr)}};
            ticket.messages.push_back(Json{{"author_kind", "user"},
                                           {"body", "It happens every time since yesterday."},
                                           {"created_at", utf8(created)}});
            if (i % 2) {
                ticket.messages.push_back(
                    Json{{"author_kind", "operator"},
                         {"body",
                          "Thanks for the details. Could you try again with the latest "
                          "version and tell us whether the error is the same?"},
                         {"created_at", utf8(isoDaysAgo(i))}});
            }
            // Of the seeded tickets only the newest has a file. The id "a1" must match in both
            // places: the client learns it from the attachment entry, and getTicket() looks up the
            // bytes by it.
            if (i == 1) {
                ticket.attachments.push_back(Json{{"id", "a1"}, {"name", "error-dialog.png"}});
                ticket.files.insert(u"a1"_s, screenshotPng(u"Sign-in failed"_s));
            }
            made->tickets.append(std::move(ticket));
        }
        return made;
    }();
    return *instance;
}

// The ticket named by the path after "/api/support/tickets/", and what follows it.
Ticket *ticketOf(Desk &desk, const QString &path, QString *rest = nullptr)
{
    // The extra character drops the slash after kTickets.
    // "/api/support/tickets/T-0001/attachments/a1" gives the id "T-0001" and the rest
    // "attachments/a1"; with no further slash the rest is empty.
    const QString tail = path.mid(kTickets.size() + 1);
    const qsizetype slash = tail.indexOf(u'/');
    const QString id = slash < 0 ? tail : tail.left(slash);
    if (rest)
        *rest = slash < 0 ? QString() : tail.mid(slash + 1);
    // The pointer returned leads into desk.tickets. The caller must hold the lock while using it
    // and must not add tickets meanwhile, as that can move the elements.
    for (Ticket &ticket : desk.tickets) {
        if (textOf(ticket.summary["id"]) == id)
            return &ticket;
    }
    return nullptr;
}

FakeResponse notFound()
{
    return FakeResponse::error(404, u"not_found"_s, u"Ticket not found"_s);
}

FakeResponse listTickets(const RecordedRequest &request)
{
    Desk &d = desk();
    const std::lock_guard lock(d.lock);
    // A non-numeric offset reads as 0 and a negative one is raised to 0. With the seed alone,
    // offset 100 yields the last 20 tickets, and an offset past the end yields an empty page
    // rather than an error.
    const int offset = std::max(0, request.queryValue(u"offset").toInt());
    Json page = Json::array();
    for (qsizetype i = offset; i < d.tickets.size() && page.size() < kPageSize; ++i)
        page.push_back(d.tickets[i].summary);
    return FakeResponse::json({{"tickets", page}});
}

// One wildcard route covers both the conversation and its files, so the part of the path after the
// ticket id decides which is served.
FakeResponse getTicket(const RecordedRequest &request)
{
    Desk &d = desk();
    const std::lock_guard lock(d.lock);
    QString rest;
    Ticket *ticket = ticketOf(d, request.path, &rest);
    if (!ticket)
        return notFound();
    // The 12 characters dropped are "attachments/", which leaves a file id such as "a1". value()
    // returns empty bytes for an unknown id, so that case and a file without content both end as
    // 404.
    if (rest.startsWith(u"attachments/"_s)) {
        const QByteArray bytes = ticket->files.value(rest.mid(12));
        return bytes.isEmpty() ? notFound() : FakeResponse::bytes(bytes, "image/png");
    }
    // Without this check "T-0001/other" would be answered with the conversation.
    if (!rest.isEmpty())
        return notFound();
    return FakeResponse::json({{"ticket", ticket->summary},
                               {"messages", ticket->messages},
                               {"attachments", ticket->attachments}});
}

FakeResponse replyToTicket(const RecordedRequest &request)
{
    Desk &d = desk();
    const std::lock_guard lock(d.lock);
    QString rest;
    Ticket *ticket = ticketOf(d, request.path, &rest);
    if (!ticket || !rest.isEmpty())
        return notFound();
    // With exceptions switched off, malformed JSON parses to a discarded value, which is not an
    // object. It then counts as a missing message and ends as 422 instead of throwing.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const QString message = body.is_object() ? textOf(body.value("message", Json())) : QString();
    // Trimming serves this check only: a message of blanks is refused, while an accepted one is
    // stored with its outer spaces and line breaks.
    if (message.trimmed().isEmpty())
        return FakeResponse::error(422, u"invalid_reply"_s, u"A reply needs a message"_s);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    ticket->messages.push_back(
        Json{{"author_kind", "user"}, {"body", utf8(message)}, {"created_at", utf8(now)}});
    // The list is built from summary alone, so the time of the reply has to be recorded here as
    // well as in the message.
    ticket->summary["last_reply_at"] = utf8(now);
    // A reply reopens a resolved ticket; "in_progress" is left as it is.
    if (ticket->summary["status"] == "resolved")
        ticket->summary["status"] = "pending";
    return FakeResponse::json(Json{{"ok", true}});
}

// Collects the form parts, looks for a retry, then validates. The ticket is assembled locally and
// joins the desk only at the end, so a refused request changes nothing.
FakeResponse createTicket(const RecordedRequest &request)
{
    Desk &d = desk();
    const std::lock_guard lock(d.lock);
    QHash<QString, QString> fields;
    Ticket ticket;
    for (const RecordedRequest::FormPart &part : request.formParts) {
        // A part without a file name is a text field, and a repeated name keeps its last value.
        // Files sent under a name other than "screenshots" are dropped.
        if (part.fileName.isEmpty()) {
            fields.insert(part.name, QString::fromUtf8(part.content));
        } else if (part.name == u"screenshots"_s) {
            // Ids count up within the ticket, s1, s2 and so on, so the size has to be read before
            // the file is inserted.
            const QString id = u"s%1"_s.arg(ticket.files.size() + 1);
            ticket.attachments.push_back(Json{{"id", utf8(id)}, {"name", utf8(part.fileName)}});
            ticket.files.insert(id, part.content);
        }
    }
    // A repeated request id is the same ticket, as the real service treats a retry.
    const QString requestId = fields.value(u"clientRequestId"_s);
    // Checked ahead of the required fields, so a retry gets the first ticket's id whatever else it
    // carries, and the parts just collected are discarded.
    if (d.byRequestId.contains(requestId))
        return FakeResponse::json({{"id", utf8(d.byRequestId.value(requestId))}});
    if (fields.value(u"subject"_s).isEmpty() || fields.value(u"description"_s).isEmpty())
        return FakeResponse::error(
            422, u"invalid_ticket"_s, u"Subject and description are required"_s);
    // The number is taken only after validation, so refused requests leave no gaps. The first
    // ticket created becomes T-0121.
    const QString id = u"T-%1"_s.arg(d.next++, 4, 10, QLatin1Char('0'));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    ticket.summary = Json{{"id", utf8(id)},
                          {"category", utf8(fields.value(u"category"_s))},
                          {"subject", utf8(fields.value(u"subject"_s))},
                          {"status", "pending"},
                          {"created_at", utf8(now)},
                          {"last_reply_at", nullptr}};
    ticket.messages.push_back(Json{{"author_kind", "user"},
                                   {"body", utf8(fields.value(u"description"_s))},
                                   {"created_at", utf8(now)}});
    // At the front, so the new ticket heads the first page; the offsets of all older tickets shift
    // by one.
    d.tickets.prepend(std::move(ticket));
    d.byRequestId.insert(requestId, id);
    return FakeResponse::json({{"id", utf8(id)}});
}

// Only the exact locale "zh" selects the Chinese texts; other values, "zh-CN" and an empty one
// included, get English. Slugs, categories and dates do not depend on the locale.
Json helpArticles(const QString &locale)
{
    const bool zh = locale == u"zh"_s;
    const auto step = [](const char *text) {
        return Json{{"text", text}};
    };
    Json articles = Json::array();
    articles.push_back(Json{
        {"slug", "verify-email"},
        {"category", "account"},
        {"title", zh ? "没有收到验证邮件" : "The verification email did not arrive"},
        {"summary",
         zh ? "检查垃圾邮件箱，或重新发送验证邮件。"
            : "Check the spam folder or send the email again."},
        {"updated_at", "2026-11-02T09:30:00Z"},
        {"prerequisites",
         zh ? "需要能访问注册时使用的邮箱。"
            : "You need access to the mailbox you signed up with."},
        {"steps",
         Json::array(
             {step(zh ? "打开邮箱的垃圾邮件文件夹。" : "Open the spam folder of your mailbox."),
              step(zh ? "在登录页点击“重新发送验证邮件”。"
                      : "On the sign-in page, choose to send the verification email again."),
              step(zh ? "十分钟内仍未收到时，请联系支持。"
                      : "Still nothing after ten minutes? Contact support.")})}});
    articles.push_back(Json{
        {"slug", "missing-credits"},
        {"category", "billing"},
        {"title", zh ? "充值后积分未到账" : "Credits missing after a top-up"},
        {"summary",
         zh ? "付款成功后积分通常在一分钟内到账。"
            : "Credits usually arrive within a minute of a successful payment."},
        {"updated_at", "2026-12-01T12:00:00Z"},
        {"prerequisites", ""},
        {"steps",
         Json::array(
             {step(zh ? "在计费中心刷新余额。" : "Refresh the balance in the Billing Center."),
              step(zh ? "查看付款记录中的状态。" : "Check the status in the payment history.")})}});
    // updated_at is no date here, and the last article leaves it out, so a client meets both a
    // value it cannot parse and a missing one.
    articles.push_back(Json{
        {"slug", "change-plan"},
        {"category", "plans"},
        {"title", zh ? "更换订阅套餐" : "Change your subscription plan"},
        {"summary",
         zh ? "升级立即生效，降级在本期结束时生效。"
            : "Upgrades apply at once; downgrades at the end of the period."},
        {"updated_at", "soon"},
        {"prerequisites",
         zh ? "需要组织管理员权限。" : "You need to be an admin of the organisation."},
        {"steps",
         Json::array({step(zh ? "打开计费中心。" : "Open the Billing Center."),
                      step(zh ? "选择新的套餐并确认。" : "Pick the new plan and confirm.")})}});
    articles.push_back(
        Json{{"slug", "invoice-address"},
             {"category", "billing"},
             {"title", zh ? "修改账单地址" : "Change the invoice address"},
             {"summary",
              zh ? "新地址用于之后开具的账单。" : "The new address is used for later invoices."},
             {"prerequisites", ""},
             {"steps",
              Json::array({step(zh ? "在计费中心编辑账单信息。"
                                   : "Edit the billing details in the Billing Center.")})}});
    return articles;
}

Json helpGuides(const QString &locale)
{
    const bool zh = locale == u"zh"_s;
    const auto chapter = [](const char *title, double seconds) {
        return Json{{"title", title}, {"seconds", seconds}};
    };
    // Both paths follow from the id: "personal" gives "/help/videos/sign-up-personal.mp4" and a
    // caption path ending in ".en.vtt", whatever the locale. A new id also needs its file name
    // added to the check in the video route, or the clip is a 404.
    const auto recording = [](const char *id, Json chapters) {
        return Json{{"id", id},
                    {"source", std::string("/help/videos/sign-up-") + id + ".mp4"},
                    {"captions", std::string("/help/captions/sign-up-") + id + ".en.vtt"},
                    {"chapters", std::move(chapters)}};
    };
    Json guides = Json::array();
    guides.push_back(
        Json{{"id", "sign-up"},
             {"title", zh ? "注册并验证邮箱" : "Sign up and verify your email"},
             {"summary",
              zh ? "从注册到第一次登录的完整流程。" : "From signing up to the first sign-in."},
             {"recordings",
              Json::array(
                  {recording("personal",
                             Json::array({chapter(zh ? "填写邮箱" : "Enter your email", 0),
                                          chapter(zh ? "验证邮箱" : "Verify the email", 2.5)})),
                   recording("organization",
                             Json::array({chapter(zh ? "创建组织" : "Create the organisation", 0),
                                          chapter(zh ? "邀请成员" : "Invite members", 3)}))})}});
    // Reuses the "personal" clip of the sign-up guide, since recording() puts "sign-up-" before
    // each id.
    guides.push_back(
        Json{{"id", "top-up"},
             {"title", zh ? "充值积分" : "Top up credits"},
             {"summary", zh ? "选择充值包并完成付款。" : "Pick a credit pack and pay."},
             {"recordings",
              Json::array({recording(
                  "personal", Json::array({chapter(zh ? "打开计费中心" : "Open billing", 0)}))})}});
    return guides;
}

// A help asset as a file: the clip made at build time, or a caption file of the fixtures.
FakeResponse helpFile(const QString &path, const QByteArray &contentType)
{
    // Opened and read whole on each request, so a replaced file is served without a restart, and
    // one that cannot be opened gives 404.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FakeResponse::error(404, u"not_found"_s, u"Help asset not found"_s);
    FakeResponse response = FakeResponse::bytes(file.readAll(), contentType);
    // Media players ask for parts of a file when seeking, so the response is marked as one that
    // may be served in ranges.
    response.byteRanges = true;
    return response;
}

// The last segment of a help path, when it is a plain file name.
QString helpName(const QString &path, const QString &folder)
{
    // The folder must end with a slash and the path must start with it, as in the routes below.
    // "sign-up-personal.en.vtt" passes, while "../x.vtt" contains a slash and comes back empty.
    const QString name = path.mid(folder.size());
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        return {};
    return name;
}

} // namespace

// The handlers are plain functions and lambdas without captures, so nothing local has to outlive
// this call; the ticket state sits in desk().
void registerSupportDevService(FakeService &service, const DevServiceFixtures &)
{
    service.route("GET", kTickets, listTickets);
    service.route("GET", kTickets + u"/*"_s, getTicket);
    service.route("PATCH", kTickets + u"/*"_s, replyToTicket);
    service.route("POST", kTickets, createTicket);
    service.route("GET", "/api/public/help/articles", [](const RecordedRequest &request) {
        return FakeResponse::json({{"articles", helpArticles(request.queryValue(u"locale"))}});
    });
    service.route("GET", "/api/public/help/guides", [](const RecordedRequest &request) {
        return FakeResponse::json({{"guides", helpGuides(request.queryValue(u"locale"))}});
    });
    // Every recording plays the one development clip; the captions are written for it.
    service.route("GET", "/help/videos/*", [](const RecordedRequest &request) {
        // A path that helpName() rejects comes back empty, matches neither name and so ends as
        // 404.
        const QString name = helpName(request.path, u"/help/videos/"_s);
        if (name != u"sign-up-personal.mp4"_s && name != u"sign-up-organization.mp4"_s)
            return FakeResponse::error(404, u"not_found"_s, u"Help asset not found"_s);
        return helpFile(TestPaths::build(KESTRIN_HELP_CLIP), "video/mp4");
    });
    service.route("GET", "/help/captions/*", [](const RecordedRequest &request) {
        // An empty name fails the suffix test too, so a rejected path never gets as far as the
        // captions folder.
        const QString name = helpName(request.path, u"/help/captions/"_s);
        if (!name.endsWith(u".vtt"_s))
            return FakeResponse::error(404, u"not_found"_s, u"Help asset not found"_s);
        return helpFile(QDir(TestPaths::source(KESTRIN_HELP_CAPTIONS)).filePath(name),
                        "text/vtt; charset=utf-8");
    });
}
